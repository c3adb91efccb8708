// Delayed writing of preferences: a change marks its location dirty and a
// timer of the game context writes it a while after the location's first
// unwritten change. The local location goes to a profile file in the
// archive, the account block to the authentication server, the character
// block to the character client.
#include <cstring>
#include <initializer_list>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "base/services/profile.h"
#include "engine/event/event.h"
#include "ov/char/charcli.h"
#include "ov/net/cli/gcsession.h"
#include "ov/param/param.h"
#include "ov/pref/printernal.h"

namespace {

// As the largest uint32_t, a location with no wait kept loses the minimum in PrefMarkDirty, so the
// new change's own wait is taken.
constexpr uint32_t NONE = 0xFFFFFFFFu;
// Milliseconds, indexed by the delay class.
constexpr uint32_t kDelayMs[] = {3000, 30000};
constexpr uint32_t kLocalFileId = 3;
const wchar_t kSection[] = L"Prefs";

uint32_t s_dirtyFlags;
// A set bit means s_firstChange holds the time of the location's first unwritten change; with the
// bit clear that time is ignored.
uint32_t s_pendingFlags;
uint32_t s_firstChange[PREF_LOCATION_COUNT];
// The wait last armed, in milliseconds. It does not count down as time passes.
uint32_t s_flushDelay[PREF_LOCATION_COUNT];

void FlushProc(const EventHdr*, const void* data);

// Leaves the timer armed: if it still fires, Flush finds the dirty bit clear and returns.
void ClearLocation(uint32_t location) {
  s_flushDelay[location] = NONE;
  s_firstChange[location] = TimeGetMs();
  s_dirtyFlags &= ~(1u << location);
  s_pendingFlags &= ~(1u << location);
}

void LocalFileName(wchar_t name[3]) { FileIdToName(kLocalFileId, name); }

void Flush(uint32_t location) {
  uint32_t bit = 1u << location;
  if (!(s_dirtyFlags & bit))
    return;
  switch (location) {
    case PREF_LOCATION_ACCT:
    case PREF_LOCATION_CHAR:
      PrefSendServer(location);
      break;
    case PREF_LOCATION_LOCAL:
      if (!PrefWriteLocal()) {
        // The changes stay unwritten: try again later and at quit.
        ClearLocation(location);
        // ClearLocation has to come first. With the old first change kept, a 30 s delay would
        // already be used up, the wait would be 0 and the write would be retried at once.
        PrefMarkDirty(location, PREF_DELAY_LONG);
        return;
      }
      break;
    default:
      ASSERT_NO_DEFAULT(location);
  }
  // The server blocks count as written once handed over. A failed account store reported later
  // comes back through OnAuthDataResult, which marks the location again.
  ClearLocation(location);
}

void FlushProc(const EventHdr*, const void* data) {
  EventTimer timer;
  memcpy(&timer, data, sizeof(timer));
  // The tag is the location given to EventSetTimer; the check keeps it in range for the shift and
  // the arrays.
  if (timer.tag < PREF_LOCATION_COUNT)
    Flush(timer.tag);
}

// A store of the account block failed: while logged in, send it again later.
void OnAuthDataResult(uint32_t result) {
  if (!result || !PrefIsInitialized())
    return;
  LogMsg(2, "Pref: storing the account preferences failed (%u); retrying", result);
  PrefMarkDirty(PREF_LOCATION_ACCT, PREF_DELAY_SHORT);
}

}  // namespace

// Arms the location's timer with the shorter of the kept wait and what is left of this class's
// delay since the first unwritten change. A 30 s change at 0 s and another at 20 s give min(30,
// 10), so the write stays at 30 s. A 3 s change at 28 s has nothing left and writes at once. A 3 s
// change at 0 s followed by a 30 s one at 1 s gives min(3, 29), so the write moves to 4 s.
void PrefMarkDirty(uint32_t location, uint32_t delayClass) {
  ASSERTMSG(location < PREF_LOCATION_COUNT, "location < PREF_LOCATION_COUNT");
  ASSERTMSG(delayClass < arrsize(kDelayMs), "volatility < arrsize(s_delay)");
  if (EventIsPlayback())
    return;
  uint32_t now = TimeGetMs();
  uint32_t bit = 1u << location;
  uint32_t elapsed = 0;
  if (!(s_pendingFlags & bit)) {
    s_pendingFlags |= bit;
    s_firstChange[location] = now;
  } else {
    // Unsigned subtraction stays right when the millisecond clock wraps past zero.
    elapsed = now - s_firstChange[location];
  }
  // Stops at 0, since an overdue change would otherwise underflow to a huge wait.
  uint32_t remaining = elapsed < kDelayMs[delayClass] ? kDelayMs[delayClass] - elapsed : 0;
  // The kept wait restarts from this change, so it may move the write back.
  uint32_t wait = s_flushDelay[location] < remaining ? s_flushDelay[location] : remaining;
  EventKillTimer(FlushProc, location);
  EventSetTimer((float)wait / 1000.0f, FlushProc, location);
  s_dirtyFlags |= bit;
  s_flushDelay[location] = wait;
}

uint32_t PrefGetDirtyFlags() { return s_dirtyFlags; }

void PrefStoreInit() {
  // Needed before the first change: the statics start as 0, and a kept wait of 0 would make that
  // change write at once.
  for (uint32_t i = 0; i < PREF_LOCATION_COUNT; ++i)
    ClearLocation(i);
  GcApiSetAuthDataResultProc(OnAuthDataResult);
}

void PrefStoreResetForTest() {
  // s_firstChange may stay stale, because the next change sets it again while the pending bit is
  // clear.
  s_dirtyFlags = s_pendingFlags = 0;
  for (uint32_t i = 0; i < PREF_LOCATION_COUNT; ++i)
    s_flushDelay[i] = NONE;
  GcApiSetAuthDataResultProc(nullptr);
}

// Expects the defaults to be in place already, as each current value serves as the fallback for a
// missing key. The quiet setters leave the location clean, so loading does not cause a write.
void PrefLoadLocal() {
  if (ParamGetFlag(PARAM_FLAG_PREFRESETLOCAL))
    return;
  wchar_t name[3];
  LocalFileName(name);
  HFile file = FileOpenPath(name, FILE_OPEN_READ, nullptr);
  if (!file)
    return;  // none yet: the defaults stand
  // The file is untrusted: an empty (or corrupt) one, a value that does not
  // parse or is out of its range is logged and the preference keeps its
  // default, so that a later write puts a sound value back.
  uint32_t bytes = 0;
  const void* data = FileReadAllZ(file, &bytes);
  HProfile profile = ProfileCreate();
  bool read = data && bytes > 2 && ProfileAddBytes(profile, bytes, data);
  if (data)
    FileFreeBuffer(file, data);
  FileClose(file);
  if (!read) {
    LogMsg(2, "Pref: local preferences file %#x is empty or unreadable; the defaults stand", kLocalFileId);
    HandleClose(profile);
    return;
  }
  HProfKeyEnum keys = ProfileKeyEnumCreate(profile, kSection);
  // One key is enough to know that the section has content. Without any, the loops below still run
  // and set each preference to the value it has.
  bool any = ProfileKeyEnumNext(keys) != nullptr;
  HandleClose(keys);
  if (!any)
    LogMsgW(2, L"Pref: local preferences file %#x has no section [%s]; the defaults stand", kLocalFileId, kSection);
  auto bad = [](const wchar_t* key, uint32_t value, const wchar_t* what, uint32_t kept) {
    LogMsgW(2, L"Pref: local preferences file %#x: %s = %u is %s; kept the default %u", kLocalFileId, key, value,
            what, kept);
  };
  for (uint32_t i = 0; i < PREF_FLAGS; ++i) {
    const PrefFlagInfo* info = PrefGetFlagInfo(i);
    if (info->location != PREF_LOCATION_LOCAL)
      continue;
    uint32_t value = ProfileGetUnsigned(profile, kSection, info->name, PrefGetFlag(i));
    if (value > 1)
      bad(info->name, value, L"neither 0 nor 1", PrefGetFlag(i));
    else
      PrefSetFlagQuiet(i, value, false);
  }
  for (uint32_t i = 0; i < PREF_ENUMS; ++i) {
    const PrefEnumInfo* info = PrefGetEnumInfo(i);
    // Enums have no location test here or in PrefWriteLocal: all of them belong to the local file,
    // stored as table index. With four values, 0 to 3 pass and 4 is logged.
    uint32_t index = ProfileGetUnsigned(profile, kSection, info->name, PrefGetEnumIndex(i));
    if (index >= info->valueCount)
      bad(info->name, index, L"past the enum's values", PrefGetEnumIndex(i));
    else
      PrefSetEnumIndexQuiet(i, index, false);
  }
  for (uint32_t i = 0; i < PREF_VALUES; ++i) {
    const PrefValueInfo* info = PrefGetValueInfo(i);
    if (info->location != PREF_LOCATION_LOCAL)
      continue;
    // Values are checked and set in their stored form, the same form PrefWriteLocal saves.
    uint32_t stored = ProfileGetUnsigned(profile, kSection, info->name, PrefGetValueStored(i));
    if (!PrefStoredIsValid(i, stored))
      bad(info->name, stored, L"out of range", PrefGetValueStored(i));
    else
      PrefSetValueByStored(i, stored, false);
  }
  for (uint32_t i = 0; i < PREF_STRINGS; ++i) {
    const PrefStringInfo* info = PrefGetStringInfo(i);
    if (info->location == PREF_LOCATION_LOCAL)
      PrefSetStringQuiet(i, ProfileGetString(profile, kSection, info->name, PrefGetString(i)), false);
  }
  HandleClose(profile);
}

// Builds the profile anew from the current preferences and leaves the dirty state alone. The
// callers clear the location only on true, so a failed write stays due.
bool PrefWriteLocal() {
  HProfile profile = ProfileCreate();
  for (uint32_t i = 0; i < PREF_FLAGS; ++i) {
    const PrefFlagInfo* info = PrefGetFlagInfo(i);
    // Written as exactly 0 or 1, the two values PrefLoadLocal accepts.
    if (info->location == PREF_LOCATION_LOCAL)
      ProfileSetUnsigned(profile, kSection, info->name, PrefGetFlag(i) ? 1 : 0);
  }
  for (uint32_t i = 0; i < PREF_ENUMS; ++i)
    ProfileSetUnsigned(profile, kSection, PrefGetEnumInfo(i)->name, PrefGetEnumIndex(i));
  for (uint32_t i = 0; i < PREF_VALUES; ++i) {
    const PrefValueInfo* info = PrefGetValueInfo(i);
    if (info->location == PREF_LOCATION_LOCAL)
      ProfileSetUnsigned(profile, kSection, info->name, PrefGetValueStored(i));
  }
  for (uint32_t i = 0; i < PREF_STRINGS; ++i) {
    const PrefStringInfo* info = PrefGetStringInfo(i);
    if (info->location == PREF_LOCATION_LOCAL)
      ProfileSetString(profile, kSection, info->name, PrefGetString(i));
  }
  wchar_t name[3];
  LocalFileName(name);
  bool written = ProfileSave(profile, name);
  if (!written)
    LogMsgW(2, L"Failed to write preferences file to archive.");
  HandleClose(profile);
  return written;
}

void PrefSendServer(uint32_t location) {
  ASSERTMSG(location == PREF_LOCATION_ACCT || location == PREF_LOCATION_CHAR,
            "location == PREF_LOCATION_ACCT || location == PREF_LOCATION_CHAR");
  CArray<uint8_t> block;
  // The block is built at sending time, so it carries every change made up to now, not just the
  // one that armed the timer.
  PrefBuildData(location, &block);
  // The two senders take pointer and count in opposite order.
  if (location == PREF_LOCATION_ACCT)
    GcApiSetAuthData(block.Ptr(), block.Count());
  else
    CharCliSendCharPrefs(block.Count(), block.Ptr());
}

// Writes without waiting for the timers. A local write that fails, or an account block with no
// open connection, keeps its dirty bit.
void PrefSave() {
  if (!PrefIsInitialized() || EventIsPlayback())
    return;
  if (s_dirtyFlags & (1u << PREF_LOCATION_LOCAL)) {
    if (PrefWriteLocal())
      ClearLocation(PREF_LOCATION_LOCAL);
  }
  // Changes made within the write delay before quitting are not lost.
  if ((s_dirtyFlags & (1u << PREF_LOCATION_ACCT)) && GcApiIsAuthOpen()) {
    PrefSendServer(PREF_LOCATION_ACCT);
    ClearLocation(PREF_LOCATION_ACCT);
  }
  if (s_dirtyFlags & (1u << PREF_LOCATION_CHAR)) {
    PrefSendServer(PREF_LOCATION_CHAR);
    ClearLocation(PREF_LOCATION_CHAR);
  }
}

void PrefResetServer() {
  ASSERTMSG(PrefIsInitialized(), "s_initialized");
  // Unwritten server changes are dropped before the defaults go in; otherwise a waiting timer
  // would send a block built from those defaults. The local location keeps its pending write.
  for (uint32_t location : {PREF_LOCATION_ACCT, PREF_LOCATION_CHAR}) {
    ClearLocation(location);
    EventKillTimer(FlushProc, location);
  }
  PrefApplyServerDefaults();
}

void PrefLoadServer(uint32_t bytes, const void* data) {
  if (!data)
    bytes = 0;
  PrefLoadData(PREF_LOCATION_ACCT, bytes, data);
  // Comes after the load so that the table is set from the key map as the load left it.
  PrefSetKeyRemapTable(PrefGetKeyMap());
}

void PrefLoadCharacter(uint32_t bytes, const void* data) {
  if (!data)
    bytes = 0;
  const uint32_t kCharWindow = 93;
  PrefWindow w;
  PrefGetWindow(kCharWindow, &w);
  // Clears only the shown bit and keeps the rest of the record. This precedes the load, so it
  // cannot undo anything the character's block sets.
  if (w.flags & PREF_WINDOW_SHOWN) {
    w.flags &= ~PREF_WINDOW_SHOWN;
    PrefSetWindowQuiet(kCharWindow, w, false);
  }
  PrefLoadData(PREF_LOCATION_CHAR, bytes, data);
}
