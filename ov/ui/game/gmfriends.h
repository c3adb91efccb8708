#pragma once
// The friends list window's rules that need no frame: which of the five
// groups shows a friend, the category a group adds to, the add boxes'
// limits, when a group shows, the own status list, an entry's text and the
// actions on an entry. The window (not built yet) applies them.

#include <cstdint>

#include "base/rtl/array.h"

enum : uint32_t {
  FRIENDS_GROUPS        = 5,
  FRIENDS_GROUP_NONE    = 5,    // category 0: not shown
  FRIENDS_FRIENDS_MAX   = 100,  // category 1's add box closes at this many
  FRIENDS_IGNORED_MAX   = 20,   // category 2's
  FRIENDS_STATUS_ITEMS  = 4,
  FRIENDS_TEXT_NAMES    = 489,  // friend name (7) and character name (8)
  FRIENDS_TEXT_NAME     = 8,    // the name (7)
  FRIENDS_TEXT_LOCATION = 2067, // appended: the map's name (11)
};

// The group of a friend by its category and status: online friends 0,
// offline ones (status 0 or 4) 1, categories 2, 3, 4 the groups 2, 3, 4.
uint32_t GmFriendsGroupOf(uint32_t category, uint32_t status);
// The category a name typed into a group's box goes to (0 for none).
uint32_t GmFriendsGroupCategory(uint32_t group);
// The group's flags: 0x01 a double click whispers, 0x3F the actions its
// entries offer, 0x40 and 0x80 its two add boxes.
uint32_t GmFriendsGroupFlags(uint32_t group);
// Whether a group's add box takes names, by the entries of categories 1
// and 2.
bool     GmFriendsAddBoxEnabled(uint32_t group, uint32_t friends, uint32_t ignored);
// A group shows while it has entries or an enabled add box.
bool     GmFriendsGroupShown(uint32_t entries, bool addBoxEnabled);
// The own status list: the status an item stands for, the item showing a
// status (FRIENDS_STATUS_ITEMS for none).
uint32_t GmFriendsStatusOfItem(uint32_t item);
uint32_t GmFriendsItemOfStatus(uint32_t status);

// An entry's coded text: the friend's name, with the character's when it
// differs (not in the offline and ignore groups), and the map it is on.
// A map id the tables do not know (877 or more, from the server) shows no
// map, logged.
const wchar_t* GmFriendsEntryText(uint32_t group, const wchar_t* friendName, const wchar_t* characterName,
                                  uint32_t location);

// An entry's action on the friend it names (the friend list's id: records
// go and come as the list changes). What it asks of the friend list, or of
// the chat (a whisper to the character's name); a friend that is gone
// meanwhile gets nothing.
enum GmFriendsActionResult : uint32_t {
  FRIENDS_ACTION_NONE,
  FRIENDS_ACTION_WHISPER,
  FRIENDS_ACTION_MOVED,
  FRIENDS_ACTION_REMOVED,
  FRIENDS_ACTION_RENAME,  // the window opens its rename dialog
};
enum : uint32_t { UI_MSG_FRIENDS_WHISPER = 0x10000090 };  // data: the character name
GmFriendsActionResult GmFriendsDoAction(uint32_t friendId, uint32_t action);

// ---- the window's frames ----
#include "engine/frame/frame.h"
// The window is the game view's GmFriendsProc (gmwindows.h): the friends
// panel while the authentication connection is ready, else the
// re-authentication panel, switched on its record (event 35, code 43).
int GmFriendsPanelProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmFriendsStatusProc(const FrameMsgHdr* hdr, void* data, void* result);
// Create parameter: the group index. Messages: 70 {friend id} adds an
// entry, 71 {on} the add boxes, 72 {friend id} removes an entry, 73 {clear}
// resets the add boxes.
int GmFriendsGroupProc(const FrameMsgHdr* hdr, void* data, void* result);
// Create parameter: the friend id (the record is looked up when needed).
int GmFriendEntryProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---- the rename dialog ----
enum : uint32_t {
  FRIENDS_RENAME_OK        = 0,
  FRIENDS_RENAME_INVALID   = 715,   // the name breaks the naming rules
  FRIENDS_RENAME_FILTERED  = 1275,  // the chat filter changes it
};
// A typed new name: FRIENDS_RENAME_OK when neither the normaliser nor the
// chat filter changes it, else the warning's text; the characters that
// differ are marked (1) in `marks`, one word per typed character.
uint32_t GmFriendsRenameCheck(const wchar_t* typed, uint32_t territory, uint32_t filterLevel, CArray<uint32_t>* marks);
// Create parameter: the friend id (its name and key are copied).
int GmFriendRenameProc(const FrameMsgHdr* hdr, void* data, void* result);
