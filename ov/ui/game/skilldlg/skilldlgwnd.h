#pragma once
// The skill dialogs' frames: the skill capture ("DlgSkillCapture",
// `GmDlgSkillCaptureProc`) and the skill tome ("SkillTome",
// `GmSkillTomeProc`), declared in gmwindows.h.
#include <cstdint>

// The capture's children.
enum : int32_t {
  CAPTURE_CHILD_TAKE = 0,
  CAPTURE_CHILD_CANCEL = 1,
  CAPTURE_CHILD_BOSSES = 2,
  CAPTURE_CHILD_SKILLS = 3,
  CAPTURE_CHILD_TITLE = 4,
  CAPTURE_CHILD_INFO = 5,
};
// The tome's children.
enum : int32_t { TOME_CHILD_LEARN = 0, TOME_CHILD_CANCEL = 1, TOME_CHILD_SKILLS = 2, TOME_CHILD_TEXT = 3 };
// The capture's create parameter (the character client's payload of
// 0x10000052): the bosses' agents and the capturable skills.
struct SkdlgCaptureParam {
  uint32_t        bossCount;
  const uint32_t* bosses;
  uint32_t        skillCount;
  const uint32_t* skills;
};
// The tome's create parameter: the tome item, its profession and elite flag.
struct SkdlgTomeParam {
  uint32_t item, profession, elite;
};
enum : uint32_t {
  SKDLG_UI_SKILL_LEARNED  = 0x10000051,  // {skill, ...}
  SKDLG_UI_CAPTURE_CLOSE  = 0x10000053,
  SKDLG_UI_PROFESSIONS    = 0x1000004E,  // {agent, primary, secondary}
  SKDLG_UI_SKILL_BITS     = 0x1000005F,
  SKDLG_UI_SKILL_REMOVED  = 0x10000060,
  SKDLG_UI_UNLOCKED_SKILL = 0x100000C1,
  SKDLG_UI_UNLOCKED       = 0x100000C2,
  SKDLG_UI_ITEM_GONE      = 0x100000EF,  // {.., item}
};

// The skill placement ("DlgSkillPlace", `GmDlgSkillPlaceProc`): its
// children by code; slots 9 to 16 are the bar's slots 0 to 7.
enum : int32_t {
  PLACE_CHILD_TITLE = 0,
  PLACE_CHILD_LEARNED = 1,
  PLACE_CHILD_CARD = 2,
  PLACE_CHILD_NO_ROOM = 3,
  PLACE_CHILD_LATER = 4,
  PLACE_CHILD_EQUIP = 5,
  PLACE_CHILD_CANCEL = 6,
  PLACE_CHILD_BORDER = 7,
  PLACE_CHILD_NEW = 8,
  PLACE_CHILD_SLOT0 = 9,
};
// Its create parameter (the character client's payload of 0x100000A3).
struct SkdlgPlaceParam {
  uint32_t skill, value, owned;
};
enum : uint32_t { PLACE_SLOT_NONE = 0xFFFFFFFF, SKDLG_UI_SKILL_BAR = 0x1000005E };
// A slot of the placement: a skill image with the skill's tooltip, raised
// while the pointer is over it.
int GmSkPlaceSlotProc(const FrameMsgHdr* hdr, void* data, void* result);

// The mission selection ("SelectMission", `GmSelectMissionProc`): a foe
// option and the create parameter the party window hands over.
struct SkdlgFoeOption {
  uint32_t value, name, description;
};
struct SkdlgMissionParam {
  const uint32_t*       missions;
  uint32_t              missionCount;
  const SkdlgFoeOption* foes;
  uint32_t              foeCount;
};
// The choice notified to the parent (notification 6).
struct SkdlgMissionChoice {
  uint32_t mission, foeValue;
};
enum : int32_t {
  SELECT_CHILD_OK = 0,
  SELECT_CHILD_CANCEL = 1,
  SELECT_CHILD_LIST = 2,  // a scrolling view whose page is the entries' list
  SELECT_CHILD_FOE = 3,
  FOE_CHILD_LIST = 0,
  FOE_CHILD_VIEW = 1,
  FOE_CHILD_LABEL = 2,
  FOE_CHILD_NAME = 3,
  ENTRY_CHILD_SELECTION = 0,
  ENTRY_CHILD_VIEW = 1,
  ENTRY_CHILD_NAME = 2,
};
enum : uint32_t {
  SELECT_NOTIFY_CHOSEN = 6,   // data: const SkdlgMissionChoice*
  FOE_MSG_GET_VALUE    = 70,  // result: uint32_t; answers 0 when there is no option
  FOE_MSG_SET_MISSION  = 71,  // data: the mission itself
  ENTRY_NOTIFY_SELECT  = 7,
  ENTRY_NOTIFY_ACTIVATE = 8,
};
int GmSelectMissionEntryProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmSelectMissionFoeProc(const FrameMsgHdr* hdr, void* data, void* result);
