#pragma once
// The start menu: its 17 items with their actions, availability flags,
// names, icons and window preferences (gmstartmenubase.cpp); the button on
// the heads-up display with its pop-up list (gmstartmenu.cpp); the item
// icon of the list and of the screen (gmstartmenuicon.cpp). Game thread
// only.
#include <cstdint>

#include "engine/frame/frame.h"
#include "ov/pref/pref.h"

enum : uint32_t {
  START_MENU_ITEMS        = 17,
  START_MENU_NONE         = 17,  // no item; a separator in the list order
  START_MENU_LIST_SLOTS   = 20,
  START_MENU_KEY_NONE     = 117,
  START_MENU_ICON_CODE0   = 114,  // the game view's child code of item 0's screen icon
  START_MENU_ITEM_PARTY_SEARCH = 14,
};

// What the availability rules look at.
struct StartMenuFacts {
  uint32_t map;           // MISSION_MAP_OUTPOST, MISSION_MAP_GAME or none
  uint32_t missionKind;
  uint32_t missionFlags;
  bool     observer;
  bool     privileged;
  bool     gameMaster;
  bool     chapter5;
  bool     hasScore;      // the character has a score series
  uint32_t ownParty;      // the player's party id (0: none)
};
void StartMenuGatherFacts(StartMenuFacts* out);

// ---- item table ----
uint32_t StartMenuItemGetAction(uint32_t item);
uint32_t StartMenuItemGetIcon(uint32_t item);
uint32_t StartMenuItemGetPref(uint32_t item);
uint32_t StartMenuItemGetTextFor(uint32_t item, bool chapter5);
uint32_t StartMenuItemGetText(uint32_t item);
bool     StartMenuItemIsListedFor(uint32_t item, const StartMenuFacts& facts);
bool     StartMenuItemIsEnabledFor(uint32_t item, const StartMenuFacts& facts);
bool     StartMenuItemIsAvailableFor(uint32_t item, const StartMenuFacts& facts);
bool     StartMenuItemIsListed(uint32_t item);
bool     StartMenuItemIsEnabled(uint32_t item);
// StartMenuItemIsAvailable is declared with the game view's windows.
// The item's action and the first OS key mapped to it (117: none).
void     StartMenuItemGetKey(uint32_t item, uint32_t* action, uint32_t* osKey);
bool     StartMenuItemHasIcon(uint32_t item);
// The occurrence-th item (counted from 0, advanced) whose action matches;
// START_MENU_NONE when no further item does.
uint32_t StartMenuFindItemByKey(uint32_t action, uint32_t* occurrence);
// The list's slots in order (START_MENU_NONE: a separator).
extern const uint32_t kStartMenuListOrder[START_MENU_LIST_SLOTS];

// ---- screen icon preferences ----
enum : uint32_t {
  START_MENU_PREF_STORED  = 0x1,
  START_MENU_PREF_NO_ICON = 0x2,
};
void StartMenuPrefToPlacement(const PrefWindow& pref, FramePlacement* out);
void StartMenuPlacementToPref(const FramePlacement& placement, PrefWindow* out);
// A screen icon laid out at (x, y) (its place comes back from the server's
// preference blocks): the position that keeps the w x h icon on the W x H
// screen (a position that is not finite becomes the centre); false when it
// is on the screen already.
bool StartMenuIconKeepOnScreen(float x, float y, float w, float h, float parentW, float parentH, FramePoint* pos);
// The tip of an icon at (x, y) of w x h in a W x H parent opens toward the
// screen's centre: the icon's point it hangs from and the tip's own point
// (TIP_ANCHOR_* flags).
void StartMenuIconTipFlags(float x, float y, float w, float h, float parentW, float parentH, uint32_t* anchor,
                           uint32_t* tip);
// The anchor of one axis for a frame at pos of size in a parent of extent:
// the near (nearFlag) or far edge (farFlag), whichever is nearer, unless the
// centre is nearer still (0).
uint32_t StartMenuIconAnchor(float pos, float size, float extent, uint32_t nearFlag, uint32_t farFlag);

// ---- frames ----
int  StartMenuBarProc(const FrameMsgHdr* hdr, void* data, void* result);
int  StartMenuButtonProc(const FrameMsgHdr* hdr, void* data, void* result);
int  StartMenuListProc(const FrameMsgHdr* hdr, void* data, void* result);
int  StartMenuEntryProc(const FrameMsgHdr* hdr, void* data, void* result);
// The icon's create parameter is its caption (none); the item is set after.
int  StartMenuIconProc(const FrameMsgHdr* hdr, void* data, void* result);
void StartMenuIconSetItem(FrameId icon, uint32_t item);
void StartMenuToggle(FrameId bar);
void StartMenuIconCreate(uint32_t item, FrameId parent, int32_t childCode);
void StartMenuIconPlace(uint32_t item, FrameId parent, int32_t childCode, const FramePoint& point);
void StartMenuIconRemove(uint32_t item, FrameId parent, int32_t childCode);
// A quad of icon image n at 0.875 of the size, placed at minus the offset,
// in grey at half strength (the caller closes it); none before any icon.
HGrModel StartMenuIconBuildDragModel(uint32_t image, const FramePoint& size, const FramePoint& offset);
