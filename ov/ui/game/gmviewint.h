#pragma once
// What the game view's files share: its one module state.
#include <cstdint>

#include "engine/frame/frame.h"
#include "engine/gr/gr.h"
#include "ov/ui/game/gmview.h"

struct GmViewState {
  uint32_t flags;
  uint8_t  show[GM_CHILD_DIRECT_TERM];
  GrPoint3 eye, target;
  float    fov;
  float    mouse[2];
  GrPoint2 size;
  uint32_t lastDialogAgent;
  uint32_t spawnedParties;
  uint32_t lastTradePrompt;
  uint32_t nameMask;  // the secondary name-label mask
  float    examine;   // examine counter
  uint32_t postParam; // the clear colour the map answered
  // The mission row read at creation.
  uint32_t missionId, mapKind, world, missionType, missionKind, missionFlags;
  bool     observer;
  // The inventory the tools act in and the upgrade being made {A, B, C, D}.
  uint32_t inventoryAgent, inventoryBag;
  uint32_t upgrade[4];
};
GmViewState& GmViewGetState();

void GmViewResetState(FrameId frame);
void GmViewCreateHud(FrameId frame, bool observer);
bool GmViewChildIsCustomHidden(uint32_t childCode);

// Mouse, selection and the per-frame work (gmviewmouse.cpp).
int  GmViewOnMouse(FrameId frame, uint32_t msgId, void* data, void* result);
void GmViewOnSelect(uint32_t msgId, const void* data);
void GmViewSelect(uint32_t agent, bool interact, uint32_t selectFlags);
void GmViewOnTick(FrameId frame, const FrameTickRecord* tick, void* result);
void GmViewOnElapsed(const FrameElapsedRecord* record);
void GmViewRender(FrameId frame, float elapsed);
void GmViewPostProcess(FrameId frame);
void GmViewOnMove16(const float* values);

// The floating dialogs (gmviewdlg.cpp): dialog n is the view's child n + 18.
enum : uint32_t {
  GM_DIALOGS           = 57,
  GM_DIALOG_CODE0      = 18,
  GM_DLG_NO_TITLE      = 100298,
  GM_DLG_NO_KEY        = 298,
  GM_DLG_NO_MENU       = 17,
  GM_DLG_NO_PREF       = 102,
  GM_DLG_REMEMBERED    = 1,  // the shown state lives in the window preference
  GM_DLG_REOPEN_ALWAYS = 2,  // reopened at start without a start-menu item
  DLG_AGENT_COMMANDERS = 7,
  DLG_ANNOUNCEMENT     = 7,
  DLG_ATTRIBUTES       = 8,
  DLG_AUTO_TOURN       = 9,
  DLG_DECK_BUILDER     = 10,
  DLG_DYE              = 11,
  DLG_FEAT_BOARD       = 12,
  DLG_FRIENDS          = 13,
  DLG_GUILD            = 14,
  DLG_HAIR_STYLE       = 15,
  DLG_HELP_GUIDE       = 16,
  DLG_INVENTORY        = 17,
  DLG_INV_ACCOUNT      = 18,
  DLG_INV_AGGREGATE    = 19,
  DLG_INV_EQUIP_SET    = 21,
  DLG_INV_UPGRADE      = 22,
  DLG_MAP_WINDOW       = 23,
  DLG_MERCENARY_ROSTER = 24,
  DLG_NPC_INTERACT     = 25,
  DLG_OBSERVE_SELECT   = 26,
  DLG_PARTY_BATTLE     = 27,
  DLG_PARTY_MINIONS    = 28,
  DLG_PARTY_SEARCH     = 29,
  DLG_PET_COMMANDER_PLAYER = 30,
  DLG_PET_COMMANDER_HERO0  = 31,
  DLG_PVP_ITEM_CREATE  = 38,
  DLG_QUEST            = 39,
  DLG_SALVAGE          = 40,
  DLG_SCORE_CHART      = 41,
  DLG_SELECT_MISSION   = 42,
  DLG_SKILL_CAPTURE    = 43,
  DLG_SKILL_PLACE      = 44,
  DLG_SKILL_TOME       = 45,
  DLG_TEMPLATES_MANAGE = 50,
  DLG_TRADE            = 53,
  DLG_VENDOR           = 54,
  DLG_MERCHANT         = 55,
  DLG_VOTE             = 56,
  GM_TEMPLATE_KINDS    = 7,
  GM_CHILD_DEV_SOUND   = 16,
  GM_CHILD_DEV_TEXT    = 17,
  GM_CHILD_LEAVE       = 87,
};
struct GmDialogRow {
  FrameProc      proc;
  const wchar_t* name;
  uint32_t       dlgStyle, createStyle, flags, title, key, menu, pref;
};
// Row n of the table; null (logged) for n of GM_DIALOGS or more.
const GmDialogRow* GmViewGetDialogRow(uint32_t dialog);
// The dialog of a template window kind; GM_DIALOGS (logged) for kind 7 or more.
uint32_t GmViewTemplateDialog(uint32_t kind);
FrameId  GmViewGetDialog(FrameId frame, uint32_t dialog);
FrameId  GmViewOpenDialog(FrameId frame, uint32_t dialog, bool open, uintptr_t createParam);
void     GmViewToggleDialog(FrameId frame, uint32_t dialog, uintptr_t createParam);
void     GmViewCloseAgentDialogs(FrameId frame);
void     GmViewCloseAllDialogs(FrameId frame);
void     GmViewActivateStartMenuItem(FrameId frame, uint32_t item);
// The start-menu items whose key command is the key (bit n: item n).
uint32_t GmViewStartMenuItemsOfKey(uint32_t key);
void     GmViewReopenDialogs(FrameId frame);
void     GmViewShowPartyWindow(FrameId frame, bool show);
void     GmViewTogglePartyWindow(FrameId frame);
FrameId  GmViewOpenWorldMap(FrameId frame, bool open);
void     GmViewToggleWorldMap(FrameId frame);
bool     GmViewWorldMapShown(FrameId frame);
// The merchant's request: {kind, agent, data, close-first flag}.
struct GmVendorRecord {
  uint32_t kind, agent, data, closeFirst;
};
void     GmViewOpenVendor(FrameId frame, const GmVendorRecord* record);
void     GmViewHeroCommander(FrameId frame, uint32_t hero, int open);  // 0 close, 1 open, -1 toggle
void     GmViewPetCommander(FrameId frame, uint32_t pet, int open);
void     GmViewOnDialogNotify(FrameId frame, const FrameNotifyRecord* note);
void     GmViewOnDialogMoved(FrameId frame, FrameId moved);
// Titles and hot-key texts again after a key remap.
void     GmViewRetitleDialogs(FrameId frame);

// UI messages and HUD notifications (gmviewmsg.cpp).
void GmViewRegisterMessages(FrameId frame);
void GmViewUnregisterMessages(FrameId frame);
// False for a message the view does not handle.
bool GmViewOnUiMessage(FrameId frame, uint32_t msg, void* data, void* result);
void GmViewOnHudNotify(FrameId frame, const FrameNotifyRecord* note);

// Key commands (gmviewkeys.cpp).
void GmViewRegisterKeys(FrameId frame);
void GmViewOnKey(FrameId frame, const FrameKeyRecord* key);
void GmViewOnKeyUp(FrameId frame, const FrameKeyRecord* key);
void GmViewApplyNameLabels();
void GmViewApplySecondaryLabels();
void GmViewUseHeroSkill(uint32_t heroSlot, uint32_t skillSlot);
void GmViewSelectPartyMember(uint32_t index);
void GmViewCyclePartyMember(bool forward);
