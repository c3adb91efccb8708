// The friend list: entries by friend id with their name and key hashes, the
// requests to the authentication server and the event 35 notices.
#include <cstring>

#include "base/rtl/array.h"
#include "base/rtl/hashbytes.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/comm/commcli.h"
#include "ov/friend/friendcli.h"
#include "ov/net/cli/gcsocial.h"

namespace {

// The one store behind all functions here. A live entry sits in array at its friendId and in both
// name tables, and in friendUserGuidTable only while its key is nonzero, which keyHashed records.
// freeId holds the ids of emptied slots, so array is either empty or holds 1 + live + free slots.
// FriendCheckTables tests these rules.
struct Table {
  CArray<FriendEntry*>                                       array{64};  // by friend id; 0 unused
  CArray<uint32_t>                                           freeId{64};
  uint32_t                                                   categoryCount[FRIEND_CATEGORIES] = {};
  CHashTable<FriendEntry, &FriendEntry::characterLink>       characterTable;
  CHashTable<FriendEntry, &FriendEntry::nameLink>            friendTable;
  CHashTable<FriendEntry, &FriendEntry::keyLink>             friendUserGuidTable;
  uint32_t                                                   status = FRIEND_STATUS_UNSET;
  uint32_t                                                   entries = 0;
  bool                                                       capLogged = false;

  ~Table();
};
Table s_table;

uint32_t NameHash(const wchar_t* name) { return CHashStrKey(name).Hash(); }
bool     KeyIsZero(const uint8_t key[16]) {
  for (int i = 0; i < 16; ++i)
    if (key[i])
      return false;
  return true;
}

void Broadcast(uint32_t msg, const void* data) { FrameBroadcastMessage(msg, const_cast<void*>(data), nullptr); }

// Null gives an empty text, and a longer name is cut to FRIEND_NAME_CHARS - 1 characters, so the
// result is terminated in each case.
void Copy(wchar_t (&out)[FRIEND_NAME_CHARS], const wchar_t* text) {
  uint32_t i = 0;
  for (; text && text[i] && i + 1 < FRIEND_NAME_CHARS; ++i)
    out[i] = text[i];
  out[i] = 0;
}

FriendEntry* FindByName(const wchar_t* name) {
  for (FriendEntry* f = s_table.friendTable.FindFirst(NameHash(name)); f; f = s_table.friendTable.FindNext(f))
    if (!StrCmpI(f->friendName, name))
      return f;
  return nullptr;
}
// Character names, unlike friend names, may be shared by several entries; the first match in the
// table is returned.
FriendEntry* FindByCharacter(const wchar_t* name) {
  for (FriendEntry* f = s_table.characterTable.FindFirst(NameHash(name)); f; f = s_table.characterTable.FindNext(f))
    if (!StrCmpI(f->characterName, name))
      return f;
  return nullptr;
}
FriendEntry* FindByKey(const uint8_t key[16]) {
  for (FriendEntry* f = s_table.friendUserGuidTable.FindFirst(HashBytes(key, 16)); f;
       f = s_table.friendUserGuidTable.FindNext(f))
    if (!memcmp(f->key, key, 16))
      return f;
  return nullptr;
}

// Must follow each change of f->key. The old link is dropped first, and a zero key is left out, so
// entries without a key are not found by one.
void HashKey(FriendEntry* f) {
  if (f->keyHashed) {
    s_table.friendUserGuidTable.Remove(f);
    f->keyHashed = false;
  }
  if (!KeyIsZero(f->key)) {
    s_table.friendUserGuidTable.Add(f, HashBytes(f->key, 16));
    f->keyHashed = true;
  }
}

// The entry leaves the table before its text changes and returns under the new hash. A null or
// empty name falls back to the friend name, which therefore has to be set first.
void SetCharacterName(FriendEntry* f, const wchar_t* name) {
  s_table.characterTable.Remove(f);
  Copy(f->characterName, name && *name ? name : f->friendName);
  s_table.characterTable.Add(f, NameHash(f->characterName));
}

void SetFriendName(FriendEntry* f, const wchar_t* name) {
  s_table.friendTable.Remove(f);
  Copy(f->friendName, name);
  s_table.friendTable.Add(f, NameHash(f->friendName));
}

// The id goes to the free list, the slot is nulled, the counters and hashes
// drop the entry; announced when asked.
void Remove(FriendEntry* f, bool announce) {
  // Copied out because f is deleted before the broadcast; listeners get a pointer to the id, not
  // the entry.
  const uint32_t id     = f->friendId;
  s_table.array[id]     = nullptr;
  s_table.freeId.Add(id);
  --s_table.categoryCount[f->category];
  --s_table.entries;
  s_table.characterTable.Remove(f);
  s_table.friendTable.Remove(f);
  if (f->keyHashed)
    s_table.friendUserGuidTable.Remove(f);
  delete f;
  if (announce)
    Broadcast(UI_MSG_FRIEND_REMOVED, &id);
}

// A new entry; one of the same friend name is removed first, announced
// (windows hold it by its id, which is reused at once).
FriendEntry* Create(uint32_t category, uint32_t status, const uint8_t key[16], const wchar_t* friendName,
                    const wchar_t* characterName) {
  // Going before the limit check, a replacement still fits in a full list. The old entry is
  // deleted before the arguments are copied, so neither the names nor the key may point into it.
  if (FriendEntry* old = FindByName(friendName))
    Remove(old, true);
  if (s_table.entries >= FRIEND_ENTRIES_MAX) {
    if (!s_table.capLogged) {
      s_table.capLogged = true;
      LogMsg(2, "FriendCli: more than %u entries: further entries dropped", FRIEND_ENTRIES_MAX);
    }
    return nullptr;
  }
  uint32_t id;
  // The id freed last is reused first. In an empty list the first entry gets id 1, as slot 0 is
  // filled with null before it.
  if (s_table.freeId.Count()) {
    id = *s_table.freeId.Top();
    s_table.freeId.Remove(s_table.freeId.Count() - 1);
  } else {
    if (!s_table.array.Count())
      s_table.array.Add(nullptr);  // id 0 is never used
    id = s_table.array.Count();
    s_table.array.Add(nullptr);
  }
  FriendEntry* f = new FriendEntry();
  // The links are set up before the setters below, which start by removing the entry from its
  // tables.
  HashLinkInit(&f->characterLink);
  HashLinkInit(&f->nameLink);
  HashLinkInit(&f->keyLink);
  f->category = category;
  f->status   = status;
  memcpy(f->key, key, 16);
  f->friendId = id;
  s_table.array[id] = f;
  ++s_table.categoryCount[category];
  ++s_table.entries;
  SetFriendName(f, friendName);
  SetCharacterName(f, characterName);
  HashKey(f);
  return f;
}

// Remove nulls slots without resizing the array, so the loop over it stays valid. Nothing is
// announced, and clearing both arrays makes the ids start at 1 again.
void RemoveAll() {
  for (FriendEntry* f : s_table.array)
    if (f)
      Remove(f, false);
  s_table.array.Clear();
  s_table.freeId.Clear();
}

// RemoveAll works on s_table, not on this, so the destructor fits that single instance only. It
// runs while the member tables still exist.
Table::~Table() {
  RemoveAll();
  ASSERTMSG(array.Count() == 1 + freeId.Count() || !array.Count(), "m_array.Count() == (1 + m_freeId.Count())");
  for (uint32_t count : categoryCount)
    ASSERTMSG(!count, "!m_categoryCount[index]");
  ASSERTMSG(!characterTable.Head(), "!m_characterTable.Head()");
  ASSERTMSG(!friendTable.Head(), "!m_friendTable.Head()");
  ASSERTMSG(!friendUserGuidTable.Head(), "!m_friendUserGuidTable.Head()");
}

void Changed(const FriendEntry* f, uint32_t oldCategory, uint32_t oldStatus) {
  const FriendChangedMsg m = {f, oldCategory, oldStatus};
  Broadcast(UI_MSG_FRIEND_CHANGED, &m);
}

// The categories from 3 up are told apart only in this list; the server requests carry 3 for all
// of them.
uint32_t SentCategory(uint32_t category) { return category > 2 ? 3 : category; }

// Reads of a notice at its built offsets.
uint32_t Word(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
// Builds 16-bit characters from byte pairs, low byte first, so the data needs no alignment.
// Reading ends at a zero or after FRIEND_NAME_CHARS - 1 characters, so a name without an end mark
// does not run on.
void     Name(const uint8_t* p, wchar_t (&out)[FRIEND_NAME_CHARS]) {
  uint32_t i = 0;
  for (; i + 1 < FRIEND_NAME_CHARS; ++i) {
    const wchar_t ch = (wchar_t)(p[2 * i] | p[2 * i + 1] << 8);
    if (!ch)
      break;
    out[i] = ch;
  }
  out[i] = 0;
}

// A refused request's text, with the friend name, on the chat's system
// channel (where the chat commands' results show too).
constexpr uint32_t kErrorChannel = 10;
// An error without a text shows nothing. The name goes through TextCleanLiteral before it is put
// into the coded text, and the result is posted only if it validates.
void ShowError(uint32_t error, const wchar_t* friendName) {
  const uint32_t textId = CommCliGetErrorText(error);
  if (!textId)
    return;
  const wchar_t* coded = TextEncodeF(textId, TEXT_PARAM_STR1, TextCleanLiteral(friendName), 0);
  if (!TextValidateCoded(coded)) {
    LogMsg(2, "FriendCli: the text of error %u is not a valid coded text, not shown", error);
    return;
  }
  CommCliPostCoded(kErrorChannel, coded);
}

// Layout: error at 0, category at 4, key at 8, character name at 24, friend name at 64. A refusal
// changes no entry. Otherwise the friend name selects the entry to create, update or remove.
void OnFriendAnswer(const uint8_t* d) {
  const uint32_t error    = Word(d);
  const uint32_t category = Word(d + 4);
  const uint8_t* key      = d + 8;
  wchar_t        characterName[FRIEND_NAME_CHARS], friendName[FRIEND_NAME_CHARS];
  Name(d + 24, characterName);
  Name(d + 64, friendName);
  if (error) {
    LogMsg(2, "FriendCli: friend request refused (error %u)", error);
    ShowError(error, friendName);
    Broadcast(UI_MSG_FRIEND_ERROR, nullptr);
    return;
  }
  if (!friendName[0]) {
    LogMsg(2, "FriendCli: friend answer without a name, ignored");
    return;
  }
  FriendEntry* f = FindByName(friendName);
  if (!f) {
    // An answer for an unknown name creates an entry only in category 1 or 2; a removal has
    // nothing to do here.
    if (category == 1 || category == 2) {
      if (const FriendEntry* created = Create(category, FRIEND_STATUS_UNSET, key, friendName, characterName))
        Broadcast(UI_MSG_FRIEND_ADDED, created);
    }
    return;
  }
  const uint32_t oldCategory = f->category, oldStatus = f->status;
  // An empty name in the answer keeps the present one, while OnStatus lets an empty name reset it
  // to the friend name.
  if (characterName[0] && StrCmp(characterName, f->characterName))
    SetCharacterName(f, characterName);
  if (!KeyIsZero(key)) {
    memcpy(f->key, key, 16);
    HashKey(f);
  }
  if (category == 0) {
    Remove(f, true);
    return;
  }
  // Both counters move with the category, or FriendGetCategoryCount would drift. Other values keep
  // the category, yet the change is still announced.
  if (category == 1 || category == 2) {
    --s_table.categoryCount[f->category];
    f->category = category;
    ++s_table.categoryCount[f->category];
  }
  Changed(f, oldCategory, oldStatus);
}

// Layout: result at 0, key at 4, new name at 20. The entry is found by key because its friend name
// is what changes. UI_MSG_FRIEND_RENAMED goes out after success and failure alike, with the result
// for the listener to check.
void OnRenameAnswer(const uint8_t* d) {
  const uint32_t result = Word(d);
  wchar_t        name[FRIEND_NAME_CHARS];
  Name(d + 20, name);
  if (!result) {
    FriendEntry* f = FindByKey(d + 4);
    if (!f || !name[0]) {
      LogMsg(2, "FriendCli: rename of an unknown entry or to no name, ignored");
    } else {
      // Two entries never share a friend name: another of the new name goes.
      FriendEntry* other = FindByName(name);
      if (other && other != f)
        Remove(other, true);
      const uint32_t oldCategory = f->category, oldStatus = f->status;
      SetFriendName(f, name);
      Changed(f, oldCategory, oldStatus);
    }
  }
  const FriendRenameMsg m = {name, result};
  Broadcast(UI_MSG_FRIEND_RENAMED, &m);
}

// The friend name is at 0; of the word at 44 only the low 16 bits are kept. A name not in the list
// is ignored.
void OnLocation(const uint8_t* d) {
  wchar_t name[FRIEND_NAME_CHARS];
  Name(d, name);
  FriendEntry* f = FindByName(name);
  if (!f)
    return;
  const uint32_t oldCategory = f->category, oldStatus = f->status;
  f->location                = Word(d + 44) & 0xFFFF;
  Changed(f, oldCategory, oldStatus);
}

// Layout: key at 0, friend name at 16, character name at 56, status at 96. A status above 3 is
// stored as FRIEND_STATUS_UNSET.
void OnStatus(const uint8_t* d) {
  wchar_t friendName[FRIEND_NAME_CHARS], characterName[FRIEND_NAME_CHARS];
  Name(d + 16, friendName);
  Name(d + 56, characterName);
  FriendEntry* f = FindByName(friendName);
  if (!f)
    return;
  const uint32_t oldCategory = f->category, oldStatus = f->status;
  const uint32_t status      = Word(d + 96);
  f->status                  = status > 3 ? FRIEND_STATUS_UNSET : status;
  SetCharacterName(f, characterName);
  if (!KeyIsZero(d)) {
    memcpy(f->key, d, 16);
    HashKey(f);
  }
  Changed(f, oldCategory, oldStatus);
}

void OnAppEvent(const EventHdr* hdr, const void* data) {
  if (hdr->bytes < sizeof(EventAppHead))
    return;
  EventAppHead head;
  memcpy(&head, data, sizeof(head));
  const uint32_t avail = hdr->bytes - (uint32_t)sizeof(head);
  // The smaller of the stated and the delivered size is passed on: a head that states 100 bytes
  // with 60 behind it gives 60.
  FriendOnRecord(head.code, head.bytes < avail ? head.bytes : avail,
                 static_cast<const uint8_t*>(data) + sizeof(head));
}

// Needs the id of a live entry: slot 0 and freed slots hold null and trip the second assertion.
FriendEntry* Get(uint32_t friendId) {
  ASSERTMSG(friendId < s_table.array.Count(), "friendId < m_array.Count()");
  FriendEntry* f = s_table.array[friendId];
  ASSERTMSG(f, "data");
  return f;
}

}  // namespace

// The handlers read at fixed offsets without checks, so the size test here is what keeps them
// inside the data. A new code needs a case in both switches, since the default of the second one
// is GC_RECORD_NOTICE_NAMES.
void FriendOnRecord(uint32_t code, uint32_t bytes, const uint8_t* data) {
  uint32_t need;
  switch (code) {
    case GC_RECORD_FRIEND: need = GC_FRIEND_BYTES; break;
    case GC_RECORD_FRIEND_NAME: need = GC_FRIEND_NAME_BYTES; break;
    case GC_RECORD_FRIEND_STATUS: need = GC_FRIEND_STATUS_BYTES; break;
    case GC_RECORD_NOTICE_NAMES: need = GC_NOTICE_NAMES_BYTES; break;
    default: return;
  }
  if (bytes < need) {
    LogMsg(2, "FriendCli: notice %u of %u bytes (%u needed), ignored", code, bytes, need);
    return;
  }
  switch (code) {
    case GC_RECORD_FRIEND: OnFriendAnswer(data); break;
    case GC_RECORD_FRIEND_NAME: OnRenameAnswer(data); break;
    case GC_RECORD_FRIEND_STATUS: OnLocation(data); break;
    default: OnStatus(data); break;
  }
}

void FriendCliStart() {
  RemoveAll();
  s_table.status = FRIEND_STATUS_UNSET;
  EventSetHandler(EVENT_APP, OnAppEvent, 0);
}

void FriendCliStop() {
  s_table.status = 0;
  GcApiSetOnlineStatus(0);
  // The handler goes before the entries do, so no notice can refill the list after it is emptied.
  EventRemoveHandler(EVENT_APP, OnAppEvent);
  RemoveAll();
}

void FriendClear() {
  RemoveAll();
  s_table.status = FRIEND_STATUS_UNSET;
}

// Categories 3 and 4 live in this list only and are created at once, with status 1 and a zero key.
// The others return null, and the entry appears when OnFriendAnswer handles the reply. An existing
// friend name returns its entry unchanged, whatever its category; null also comes back when the
// list is full.
const FriendEntry* FriendAdd(const wchar_t* characterName, const wchar_t* friendName, uint32_t category) {
  ASSERTMSG(characterName && *characterName, "characterName && *characterName");
  ASSERTMSG(friendName && *friendName, "friendName && *friendName");
  if (category != 3 && category != 4) {
    GcApiFriendAdd(characterName, friendName, category <= 2 ? category : 3);
    return nullptr;
  }
  if (FriendEntry* f = FindByName(friendName))
    return f;
  static const uint8_t kZero[16] = {};
  FriendEntry*         f = Create(category, 1, kZero, friendName, characterName);
  if (f)
    Broadcast(UI_MSG_FRIEND_ADDED, f);
  return f;
}

// Below category 3 this only sends a request; the entry stays until an answer with category 0
// removes it.
void FriendRemove(uint32_t friendId) {
  FriendEntry* f = Get(friendId);
  if (f->category >= 3)
    Remove(f, true);
  else
    GcApiFriendAddByGuid(f->key, f->friendName, FRIEND_CATEGORY_NONE);
}

void FriendMove(uint32_t friendId, uint32_t category) {
  FriendEntry* f = Get(friendId);
  if (category == 2)
    f->location = 0;
  if (f->category >= 3) {
    // The request goes out before Remove, which deletes the entry that owns both names. The entry
    // returns, under an id that may differ, once the server answers.
    GcApiFriendAdd(f->characterName, f->friendName, SentCategory(category));
    Remove(f, true);
  } else {
    GcApiFriendAddByGuid(f->key, f->friendName, SentCategory(category));
  }
}

// The list is not touched here; OnRenameAnswer applies the new name. Entries of other categories
// are passed over silently.
void FriendRename(uint32_t friendId, const wchar_t* name) {
  const FriendEntry* f = Get(friendId);
  if (f->category == 1 || f->category == 2)
    GcApiFriendSetName(f->key, name);
}

void FriendSetStatus(uint32_t status) {
  ASSERTMSG(status < FRIEND_STATUSES, "status < FRIEND_STATUSES");
  s_table.status = status;
  GcApiSetOnlineStatus(status);
}

uint32_t FriendGetStatus() { return s_table.status; }

uint32_t FriendGetCategoryCount(uint32_t category) {
  ASSERTMSG(category < FRIEND_CATEGORIES, "category < FRIEND_CATEGORIES");
  return s_table.categoryCount[category];
}

const FriendEntry* FriendGet(uint32_t friendId) { return Get(friendId); }

// The caller starts *index at 0 and calls until null. The index is left one past the returned id,
// so that entry may be removed between calls. With ids 1 and 3 live it goes 0, 2, 4.
const FriendEntry* FriendEnum(uint32_t* index) {
  for (; *index < s_table.array.Count(); ++*index) {
    if (const FriendEntry* f = s_table.array[*index]) {
      ++*index;
      return f;
    }
  }
  return nullptr;
}

const FriendEntry* FriendFindByCharacter(const wchar_t* characterName) { return FindByCharacter(characterName); }
const FriendEntry* FriendFindByName(const wchar_t* friendName) { return FindByName(friendName); }
const FriendEntry* FriendFindByKey(const uint8_t key[16]) { return FindByKey(key); }

bool FriendIsCategory2(const wchar_t* characterName) {
  const FriendEntry* f = characterName ? FindByCharacter(characterName) : nullptr;
  return f && f->category == 2;
}

bool FriendCheckTables() {
  uint32_t live = 0, keyed = 0, counts[FRIEND_CATEGORIES] = {};
  for (uint32_t id = 0; id < s_table.array.Count(); ++id) {
    const FriendEntry* f = s_table.array[id];
    if (!f)
      continue;
    // A second entry with the same friend name shows up here, as the lookup finds one of the two
    // for both.
    if (f->friendId != id || f->category >= FRIEND_CATEGORIES || FindByName(f->friendName) != f)
      return false;
    bool byCharacter = false;
    // Walks all matches because character names may repeat, and FindByCharacter could return
    // another entry.
    for (FriendEntry* h = s_table.characterTable.FindFirst(NameHash(f->characterName)); h;
         h = s_table.characterTable.FindNext(h))
      byCharacter |= h == f;
    // keyHashed has to be the opposite of KeyIsZero, so equal values mean a broken link state.
    if (!byCharacter || f->keyHashed == KeyIsZero(f->key))
      return false;
    ++live;
    keyed += f->keyHashed;
    ++counts[f->category];
  }
  if (live != s_table.entries || memcmp(counts, s_table.categoryCount, sizeof(counts)))
    return false;
  // The 1 is the unused slot 0: 3 live entries and 2 free ids need 6 slots.
  if (s_table.array.Count() && s_table.array.Count() != 1 + live + s_table.freeId.Count())
    return false;
  // The loop above finds entries missing from a table; these totals find links left over in one.
  uint32_t hashed[3] = {};
  for (FriendEntry* h = s_table.characterTable.Head(); h; h = s_table.characterTable.Next(h))
    ++hashed[0];
  for (FriendEntry* h = s_table.friendTable.Head(); h; h = s_table.friendTable.Next(h))
    ++hashed[1];
  for (FriendEntry* h = s_table.friendUserGuidTable.Head(); h; h = s_table.friendUserGuidTable.Next(h))
    ++hashed[2];
  return hashed[0] == live && hashed[1] == live && hashed[2] == keyed;
}
