#pragma once
// The friend list: the player's friends and other named people in five
// categories, their online status, location and character names, and the
// player's own online status. One program-wide table; categories 1 and 2
// are kept by the authentication server (requests go out as game-server
// client transactions, answers and notices come back as event 35 records),
// categories 3 and 4 only here. Game thread only.

#include <cstdint>

#include "base/rtl/hash.h"

enum : uint32_t {
  FRIEND_CATEGORIES = 5,
  FRIEND_CATEGORY_NONE = 0,  // sent: removes a server entry
  FRIEND_STATUSES = 4,       // 0 to 3; 4 stands for not set
  FRIEND_STATUS_UNSET = 4,
  FRIEND_NAME_CHARS = 20,
  FRIEND_ENTRIES_MAX = 1024,  // further entries are dropped, logged
};

enum : uint32_t {
  UI_MSG_FRIEND_ADDED = 0x10000085,    // const FriendEntry*
  UI_MSG_FRIEND_ERROR = 0x10000086,    // none: an error notice was shown
  UI_MSG_FRIEND_REMOVED = 0x10000087,  // const uint32_t*, the friend id
  UI_MSG_FRIEND_RENAMED = 0x10000088,  // const FriendRenameMsg*
  UI_MSG_FRIEND_CHANGED = 0x10000089,  // const FriendChangedMsg*
};

struct FriendEntry {
  uint32_t  category;  // below FRIEND_CATEGORIES
  uint32_t  status;    // 0 to 3, FRIEND_STATUS_UNSET
  uint8_t   key[16];   // the user key; zero for local entries
  wchar_t   friendName[FRIEND_NAME_CHARS];
  wchar_t   characterName[FRIEND_NAME_CHARS];  // the friend name when none is given
  uint32_t  friendId;
  uint32_t  location;  // the mission id of the friend's map, 0 when unknown
  CHashLink characterLink, nameLink, keyLink;
  bool      keyHashed;
};

struct FriendRenameMsg {
  const wchar_t* name;
  uint32_t       result;
};
struct FriendChangedMsg {
  const FriendEntry* entry;
  uint32_t           oldCategory;
  uint32_t           oldStatus;
};

// Start and stop bracket the game session: the table emptied, the event 35
// handler registered; stopping also sends the own status 0.
void FriendCliStart();
void FriendCliStop();
// Removes every entry; the own status becomes not set (before each login).
void FriendClear();

// Categories 0 to 2 go to the server (answered by notice 38); 3 and 4 make
// a local entry, or return the one of that friend name. Both names must be
// non-empty. Null for a server request.
const FriendEntry* FriendAdd(const wchar_t* characterName, const wchar_t* friendName, uint32_t category);
void               FriendRemove(uint32_t friendId);
void               FriendMove(uint32_t friendId, uint32_t category);
void               FriendRename(uint32_t friendId, const wchar_t* name);  // categories 1 and 2 only

void     FriendSetStatus(uint32_t status);  // below FRIEND_STATUSES; sent to the server
uint32_t FriendGetStatus();

uint32_t           FriendGetCategoryCount(uint32_t category);
const FriendEntry* FriendGet(uint32_t friendId);
// The next entry at or after *index (advanced past it), null at the end.
const FriendEntry* FriendEnum(uint32_t* index);
const FriendEntry* FriendFindByCharacter(const wchar_t* characterName);
const FriendEntry* FriendFindByName(const wchar_t* friendName);
const FriendEntry* FriendFindByKey(const uint8_t key[16]);
// True when the character's entry is in category 2 (its chat is dropped).
bool               FriendIsCategory2(const wchar_t* characterName);

// An event 35 record (codes 38, 39, 40 and 44 are the friend list's).
void FriendOnRecord(uint32_t code, uint32_t bytes, const uint8_t* data);
// Tests and the fuzz target: the ids, counters and hashes agree.
bool FriendCheckTables();
