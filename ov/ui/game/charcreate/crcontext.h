#pragma once
// The model behind the character-creation wizard: every choice the player
// makes, mirrored one request at a time onto the server's creation
// character. Pages learn of changes through the wizard's UI messages.
#include <cstdint>

#include "engine/frame/frame.h"
#include "ov/const/const.h"  // CHAR_APPEARANCES and the pickers' properties

enum : uint32_t {
  CREATE_STATE_CHAPTER    = 0,
  CREATE_STATE_PROFESSION = 1,
  CREATE_STATE_SEX        = 2,
  CREATE_STATE_APPEARANCE = 3,
  CREATE_STATE_BODY       = 4,
  CREATE_STATE_NAME       = 5,
  CREATE_STATES           = 6,  // also "no state yet"
};

// Properties of the packed appearance word: the constant tables' face (0),
// hair colour (1), hair style (2) and skin colour (7), and these.
enum : uint32_t {
  CHAR_APPEARANCE_PROFESSION  = 3,
  CHAR_APPEARANCE_RACE        = 4,
  CHAR_APPEARANCE_BODY_SCALE  = 5,
  CHAR_APPEARANCE_SEX         = 6,
};

enum : uint32_t {
  EQUIPMENT_SLOTS     = 9,   // colour slots
  CR_EQUIP_SLOT_NONE  = 9,   // a colour slot without an equipment slot
  CR_PROFESSION_NONE  = 11,  // no profession queued
  CR_PROFESSIONS      = 11,  // rows of the per-profession tables, 0..10
  CR_RACES            = 3,
};

// m_displayFlags.
enum : uint32_t {
  CR_DISPLAY_HEADGEAR = 1u << 0,
  CR_DISPLAY_PVP      = 1u << 1,
};

// The wizard's UI messages, broadcast to the frames that registered.
enum : uint32_t {
  CR_MSG_APPEARANCE_CHANGED    = 0x20000000,  // data: uint32_t property
  CR_MSG_SEX_CHANGED           = 0x20000001,
  CR_MSG_CHAPTER_CHANGED       = 0x20000002,  // data: uint32_t chapter
  CR_MSG_CAN_CREATE_CHANGED    = 0x20000003,
  CR_MSG_SLOT_ITEM_CHANGED     = 0x20000004,  // data: uint32_t colour slot
  CR_MSG_DISPLAY_FLAGS_CHANGED = 0x20000005,
  CR_MSG_PROFESSION_CHANGED    = 0x20000006,
  CR_MSG_STATE_CHANGED         = 0x20000008,
};

struct CrContext;

CrContext* CrContextCreate(FrameId pregameFrame);
void       CrContextDestroy(CrContext* ctx);

void     CrContextSetPvp(CrContext* ctx);
void     CrContextSetRoleplay(CrContext* ctx);
bool     CrContextIsPvp(const CrContext* ctx);
uint32_t CrContextGetState(const CrContext* ctx);
void     CrContextSetState(CrContext* ctx, uint32_t state);
uint32_t CrContextGetChapter(const CrContext* ctx);
void     CrContextSetChapter(CrContext* ctx, uint32_t chapter);
uint32_t CrContextGetRace(const CrContext* ctx);
uint32_t CrContextGetSex(const CrContext* ctx);
void     CrContextSetSex(CrContext* ctx, uint32_t sex);
uint32_t CrContextGetProfession(const CrContext* ctx);
FrameId  CrContextGetPregameFrame(const CrContext* ctx);

uint32_t CrContextGetAppearance(const CrContext* ctx);
uint32_t CrContextGetAppearanceForSex(const CrContext* ctx, uint32_t sex);
// The unpacked value of one property of the current word; the body scale
// comes back sign-extended (-8..7).
int32_t  CrContextGetAppearanceValue(const CrContext* ctx, uint32_t property);
// choice: a picker's choice index, or the body scale -8..7 for property 5.
void     CrContextSetAppearance(CrContext* ctx, uint32_t property, int32_t choice);

bool     CrContextIsProfessionAllowed(const CrContext* ctx, uint32_t profession);
void     CrContextRequestProfession(CrContext* ctx, uint32_t profession);
void     CrContextOnProfessionChanged(CrContext* ctx, uint32_t profession);

uint32_t CrContextGetSlotColor(const CrContext* ctx, uint32_t slot);
void     CrContextSetSlotColor(CrContext* ctx, uint32_t slot, uint32_t color);
bool     CrContextIsSlotBusy(const CrContext* ctx, uint32_t slot);
void     CrContextOnItemAdded(CrContext* ctx, uint32_t item);
void     CrContextOnItemRemoved(CrContext* ctx, uint32_t item);

void     CrContextSetDisplayFlags(CrContext* ctx, uint32_t mask);
void     CrContextClearDisplayFlags(CrContext* ctx, uint32_t mask);
bool     CrContextTestDisplayFlags(const CrContext* ctx, uint32_t mask);

void     CrContextSetNameValid(CrContext* ctx, bool valid);
bool     CrContextCanCreate(const CrContext* ctx);
void     CrContextSetCreated(CrContext* ctx);
// Sends what is due; the window calls it on every frame tick.
void     CrContextTick(CrContext* ctx);

// Appearance choices of a race (chapter - 1), sex and profession.
uint32_t CrAppearanceChoiceCount(uint32_t race, uint32_t sex, uint32_t profession, uint32_t property);
uint32_t CrAppearanceValue(uint32_t property, uint32_t choice, uint32_t race, uint32_t sex, uint32_t profession);
uint32_t CrAppearanceIndex(uint32_t property, uint32_t value, uint32_t race, uint32_t sex, uint32_t profession);

// Colour slots: the equipment slot a colour slot stands for
// (CR_EQUIP_SLOT_NONE for slots 7 and 8) and the player's item in it (0: none).
uint32_t CrSlotGetEquipSlot(uint32_t slot);
uint32_t CrSlotGetEquippedItem(uint32_t slot);
