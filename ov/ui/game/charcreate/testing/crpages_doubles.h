#pragma once
// Doubles for the appearance, doll, body-scale and colour pages' tests: a
// recording creation context (its appearance word packed by the real field
// table), the appearance tables, the colour slots, the game view's doll,
// item image and colour picker, the item client, the composite manifest,
// the data download, the archive's file reads and the UI sounds.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/frame/frame.h"
#include "ov/ui/game/charcreate/crcontext.h"

struct CrContext {
  uint32_t appearance = 0;
  uint32_t sex = 0, profession = 1, race = 0, state = CREATE_STATE_APPEARANCE;
  uint32_t displayFlags = 0;
  uint32_t slotColor[EQUIPMENT_SLOTS] = {};
  uint32_t busyMask = 0;
  FrameId  pregame = 0;
};

namespace CrPagesDoubles {

void Reset();
// Every call of note, in order: "set <property> <choice>", "color <slot>
// <colour>", "flags set <mask>", "flags clear <mask>", "download <file>
// <flags>", "sound <file id>".
std::vector<std::string>& Calls();
std::vector<std::string>  CallsStarting(const char* prefix);

// Choices per property (CrAppearanceChoiceCount). A choice's stored value is
// the choice plus the race; a value without a choice maps to itself.
uint32_t* ChoiceCounts();

// Colour slots: the item in each (CrSlotGetEquippedItem).
uint32_t* SlotItems();

// Messages sent to the game view's doll, item image and colour picker
// doubles: {frame, message, word} (word: the value, the first word of a
// record, or a float's bits).
struct GmMsg {
  FrameId  frame;
  uint32_t msg;
  uint32_t word;
  float    f;
};
std::vector<GmMsg>& GmMsgs();
std::vector<GmMsg>  GmMsgsOf(FrameId frame, uint32_t msg);

// Items the item client knows: profession, model file, flags.
struct Item {
  uint32_t profession;
  uint32_t modelFile;
  uint32_t flags;
};
std::map<uint32_t, Item>& Items();
// Composite ids and their manifests.
std::map<uint32_t, std::vector<uint32_t>>& Manifests();
// Archive files whose read has completed; files absent from the archive.
std::set<uint32_t>& ReadyFiles();
std::set<uint32_t>& MissingFiles();
// Answer of UI_MSG_CHAR_CREATE_IS_COMMITTING.
bool& Committing();

// Packs and unpacks like the character client.
uint32_t Pack(uint32_t property, uint32_t value, uint32_t word);
uint32_t Unpack(uint32_t property, uint32_t word);

}  // namespace CrPagesDoubles
