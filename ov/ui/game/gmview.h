#pragma once
// The game view: the frame in which the player plays. The game root makes
// it as its child 6 on entering a map (create parameter bit 0: the view
// starts inside a cinematic); it draws the world through the game camera,
// owns the heads-up display and turns the player's mouse input into camera
// control, selection, interaction and walking. Game thread only.

#include <cstdint>

#include "engine/frame/frame.h"
#include "engine/gr/gr.h"

int GmViewProc(const FrameMsgHdr* hdr, void* data, void* result);

// The view size of the last arrange (0, 0 after destruction).
GrPoint2 GmViewGetSize();

// Child codes and show types.
enum : uint32_t {
  GM_CHILD_CINE_FX        = 1,
  GM_CHILD_POPUP_TEXT     = 4,
  GM_CHILD_PERF           = 7,
  GM_CHILD_BUNDLE         = 11,
  GM_CHILD_CHAT           = 12,
  GM_CHILD_COMPASS        = 13,
  GM_CHILD_DAMAGE_MONITOR = 14,
  GM_CHILD_CLOCK          = 15,
  GM_CHILD_EFFECTS        = 75,
  GM_CHILD_DISTRICT       = 76,
  GM_CHILD_DNSTAT         = 77,
  GM_CHILD_LEVEL_PROGRESS = 79,
  GM_CHILD_MISSION_PROGRESS = 84,
  GM_CHILD_MISSION_STATUS = 85,
  GM_CHILD_OBSERVE_AUTO   = 86,
  GM_CHILD_OBSERVED_PARTIES = 88,
  GM_CHILD_PARTY_MAIN     = 89,
  GM_CHILD_NPC_DIALOGUE1  = 92,
  GM_CHILD_NPC_DIALOGUE2  = 93,
  GM_CHILD_BLURB          = 94,
  GM_CHILD_HINT           = 95,
  GM_CHILD_NOTIFY_TEXT    = 96,
  GM_CHILD_SCORE_SUMMARY  = 100,
  GM_CHILD_SKILL_BAR      = 101,
  GM_CHILD_SKILL_MONITOR  = 102,
  GM_CHILD_SKILL_UPKEEP   = 103,
  GM_CHILD_SKILL_WARMUP   = 104,
  GM_CHILD_SPLIT_MOVE     = 107,  // the split dialog of an item move
  GM_CHILD_STAT_ENERGY    = 108,
  GM_CHILD_STAT_HEALTH    = 109,
  GM_CHILD_START_MENU_BAR = 110,
  GM_CHILD_TARGET         = 111,
  GM_CHILD_BTN_TRADE      = 112,
  GM_CHILD_WEAPON_BAR     = 113,
  GM_CHILD_START_MENU_ICON0 = 114,  // icon n at 114 + n, n < 17
  GM_CHILD_WORLD_MAP      = 133,
  GM_CHILD_DIRECT_TERM    = 134,  // the codes with a show byte
  GM_CHILD_PARTY_SPAWNED  = 134,
  GM_START_MENU_ITEMS     = 17,

  GM_SHOW_LOGIC     = 0,
  GM_SHOW_CINEMATIC = 1,
  GM_SHOW_WORLD_MAP = 2,
  GM_SHOW_CUSTOM    = 3,
  GM_SHOW_TYPES     = 4,

  // Child code ranges of floating texts and tags: 0x1000000 codes each.
  GM_RANGE_FLOATERS    = 0x1000000,
  GM_RANGE_SPEECH      = 0x2000000,
  GM_RANGE_FOLLOWERS   = 0x3000000,
  GM_RANGE_PARTY_TAGS  = 0x4000000,
};

// View flags.
enum : uint32_t {
  GM_VIEW_MOUSE_MOVED       = 0x1,
  GM_VIEW_HOVER_REQUESTED   = 0x2,
  GM_VIEW_ROSTER_OFFERED    = 0x10,
  GM_VIEW_LABEL_OWED        = 0x20,
  GM_VIEW_NO_LABEL          = 0x40,
  GM_VIEW_CLICK_NO_INTERACT = 0x80,
  GM_VIEW_MOUSE_OVER        = 0x100,
  GM_VIEW_DRAG_ITEMS        = 0x200,
  GM_VIEW_NO_CLICK_MOVE     = 0x400,
  GM_VIEW_REFLECT_MODELS    = 0x800,
  GM_VIEW_POST_WANTED       = 0x1000,
  GM_VIEW_NAMES_FIRST       = 0x4000,
  GM_VIEW_NAMES_SECOND      = 0x8000,
  GM_VIEW_ACTIONS_OFF       = 0x10000,
  GM_VIEW_ENTRY_CINEMATIC   = 0x40000,
  GM_VIEW_WORLD_MAP_SHOWN   = 0x80000,
};

// A child's show bit for a show type; the child is shown only while its
// byte is 0. Codes of GM_CHILD_DIRECT_TERM and beyond, or show types of
// GM_SHOW_TYPES and beyond, are refused (logged).
void GmViewSetChildShown(FrameId frame, uint32_t childCode, bool shown, uint32_t showType);
// Show type 1 covers children 10..133, show type 2 children 11..131.
void GmViewSetShowType(FrameId frame, uint32_t showType, bool shown);
// The customisable HUD child of the list entry placed by its preference.
void GmViewPlaceCustomHud(FrameId frame, uint32_t index);
void GmViewApplyPlacement(FrameId child, bool resizableWidth, bool resizableHeight, uint32_t prefSlot);
void GmViewStorePlacement(FrameId child, uint32_t prefSlot);
struct GmCustomHudList {
  FrameId         frame;
  uint32_t        count;
  const uint32_t* codes;
  const uint8_t*  alwaysShown;
  const uint32_t* prefSlots;
  uint32_t        term;  // 135
};
void GmViewGetCustomHudList(FrameId frame, GmCustomHudList* out);
// The camera applied to the frame; a frustum out of bounds is logged.
void GmViewApplyPerspective(FrameId frame, const GrPoint3& eye, const GrPoint3& target, float fov);
// The child code of an offset in a range of floating texts or tags; 0 (and
// a log line) for an offset that is no agent (65,536 or more).
uint32_t GmViewRangeCode(uint32_t rangeBegin, uint32_t offset);
// A party tag above another player (outposts only).
void GmViewAddPartyTag(FrameId frame, uint32_t playerId);
