// The mission client's context, its queries, chapter masks, game types,
// server time, the mission clock and the reconnect record.
#include <cstring>
#include <new>

#include "base/os/addr.h"
#include "base/rtl/cmdline.h"
#include "base/rtl/crc32.h"
#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "base/rtl/time.h"
#include "engine/frame/frame.h"
#include "ov/const/const.h"
#include "ov/mission/cli/mscliint.h"
#include "ov/mission/missioncli.h"
#include "ov/net/cli/gcsession.h"

namespace {

// {game type, outpost flag, mission kind}, first match wins.
constexpr uint32_t kGameTypes[][3] = {
    {5, 1, 1},   {5, 1, 0},   {5, 1, 6},   {5, 1, 7},   {5, 1, 15}, {15, 1, 19}, {0, 1, 13}, {3, 1, 5},
    {3, 1, 8},   {3, 1, 9},   {3, 1, 10},  {3, 1, 11},  {3, 1, 13}, {2, 1, 4},   {7, 1, 12}, {16, 0, 20},
    {6, 0, 16},  {6, 0, 1},   {6, 0, 0},   {6, 0, 6},   {6, 0, 7},  {4, 0, 5},   {4, 0, 8},  {4, 0, 9},
    {4, 0, 11},  {1, 0, 2},   {1, 0, 14},  {1, 0, 18},  {10, 0, 3}, {8, 0, 12},
};
static_assert(sizeof(kGameTypes) / sizeof(kGameTypes[0]) == 30);

// Chapter words {a, b, c, d} by chapter (1..5) and mask (roleplay, PvP,
// third, fourth).
struct ChapterWords {
  // a and b are tested against the low and high half of the access mask, c and d against the low
  // and high half of the extra access mask.
  uint32_t a, b, c, d;
};
// Each PvP entry contains the bits of the roleplay entry beside it, so roleplay access to a
// chapter also yields PvP access. Chapter 5 has no third or fourth words and so cannot appear in
// those masks.
constexpr ChapterWords kChapterWords[5][4] = {
    {{0x1, 0, 0, 0}, {0x9, 0, 0, 0}, {0x100000, 0, 0, 0}, {0, 0x100, 0, 0}},
    {{0x2, 0, 0, 0}, {0x12, 0, 0, 0}, {0x200000, 0, 0, 0}, {0, 0x200, 0, 0}},
    {{0x4, 0, 0, 0}, {0x24, 0, 0, 0}, {0x400000, 0, 0, 0}, {0, 0x400, 0, 0}},
    {{0, 0, 0x20000, 0}, {0, 0, 0x20000, 0x1}, {0, 0, 0x40000, 0}, {0, 0, 0x40000, 0}},
    {{0, 0, 0, 0x2}, {0, 0, 0, 0x2}, {0, 0, 0, 0}, {0, 0, 0, 0}},
};

// Clearing the pointer matters as much as the delete: the clock functions take null to mean that
// no clock exists. Nothing is broadcast here; MissionCliClockRemove does that.
void ClockFree(MissionCliContext* c) {
  delete c->clock;
  c->clock = nullptr;
}

// Fills the location with out-of-range markers. A context reset passes keepLocal so that the local
// mission and map survive it, while a new context has nothing to keep.
void InitLocation(MissionCliLocation* l, bool keepLocal) {
  l->district         = -1;
  l->districtLanguage = MISSION_LANGUAGE_NONE;
  l->missionId        = MISSION_NONE;
  l->map              = MISSION_MAPS;
  if (!keepLocal) {
    l->localMissionId = MISSION_NONE;
    l->localMap       = MISSION_MAPS;
  }
}

// The static instance registers the hooks before main code runs, so the property slot knows how to
// create and destroy its context.
struct Registrar {
  Registrar() {
    PropRegisterCreateHook(PROP_SLOT_MISSION, MissionCliContextCreate);
    PropRegisterDestroyHook(PROP_SLOT_MISSION, MissionCliContextDestroy);
  }
} s_registrar;

// Writes the low byte first whatever the host order: 0x01020304 becomes 04 03 02 01. Working
// bytewise also allows the record's unaligned offsets.
void PutU32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
  p[2] = (uint8_t)(v >> 16);
  p[3] = (uint8_t)(v >> 24);
}
// The top byte is widened to unsigned first, because shifting a promoted int by 24 could run into
// the sign bit.
uint32_t GetU32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

}  // namespace

void* MissionCliContextCreate() {
  MissionCliContext* c = new MissionCliContext();
  // Unknown masks make the first chapter query compute them from the account's access.
  c->chapterThird = c->chapterFourth = c->chapterRoleplay = c->chapterPvp = MISSION_CHAPTER_UNKNOWN;
  InitLocation(&c->location, false);
  return c;
}

void MissionCliContextDestroy(void* context) {
  MissionCliContext* c = static_cast<MissionCliContext*>(context);
  if (!c)
    return;
  // The other parts' state is shared, not held per context, so it is reset only when the current
  // context goes away. The slot is cleared after that reset, so a lookup made during it would
  // still find this context instead of creating another.
  if (PropGet(PROP_SLOT_MISSION) == c) {
    MissionCliResetMore();
    PropSet(PROP_SLOT_MISSION, nullptr);
  }
  ClockFree(c);
  MissionCliTournFree(c->tourn);
  delete c;
}

// Creates the context on first use, so callers need no null check. Even a plain query can
// therefore bring a context into being.
MissionCliContext* MissionCliContextGet() {
  MissionCliContext* c = static_cast<MissionCliContext*>(PropGet(PROP_SLOT_MISSION));
  if (!c) {
    c = static_cast<MissionCliContext*>(MissionCliContextCreate());
    PropSet(PROP_SLOT_MISSION, c);
  }
  return c;
}

// Returns the session state to its start while keeping the context itself. The character key,
// account name, player id, connect record, chapter masks and local location are left as they are.
// The clock disappears without a removal message.
void MissionCliContextReset(MissionCliContext* c) {
  ClockFree(c);
  c->charName[0] = 0;
  c->flags       = 0;
  InitLocation(&c->location, true);
  c->playerFlags      = 0;
  c->serverTimeOffset = 0;
  c->summaryValue     = 0;
  c->resultParam      = 0;
  c->text.Clear();
  c->textCapLogged = false;
  MissionCliTournFree(c->tourn);
  // Must be cleared after the free, or the next reset or the destruction would free it a second
  // time.
  c->tourn = nullptr;
  MissionCliResetMore();
}

// Ids from MISSION_NONE upward give null without a lookup, so callers can pass the current mission
// id even when there is none and fall back on a null row.
const ConstMission* MissionCliMissionRow(uint32_t missionId) {
  if (missionId >= MISSION_NONE)
    return nullptr;
  return ConstMissionFind(missionId);
}

// ---------------------------------------------------------------------------
// Queries

uint32_t MissionCliGetMap() { return MissionCliContextGet()->location.map; }
uint32_t MissionCliGetMissionId() { return MissionCliContextGet()->location.missionId; }
uint32_t MissionCliGetLocalMissionId() { return MissionCliContextGet()->location.localMissionId; }
// With no district the stored -1 comes back as 0xFFFFFFFF.
uint32_t MissionCliGetDistrictValue() { return (uint32_t)MissionCliContextGet()->location.district; }
uint32_t MissionCliGetDistrictLanguage() { return MissionCliContextGet()->location.districtLanguage; }
int32_t  MissionCliGetDistrictTerritory() { return (int32_t)GcApiGetTerritory(); }
uint32_t MissionCliGetPlayerId() { return MissionCliContextGet()->playerId; }
bool     MissionCliIsConnected() { return MissionCliContextGet()->playerFlags & PLAYER_FLAG_CONNECTED; }
bool     MissionCliIsPrivileged() { return MissionCliContextGet()->playerFlags & PLAYER_FLAG_PRIVILEGED; }
bool     MissionCliIsGameMaster() { return MissionCliContextGet()->playerFlags & PLAYER_FLAG_GAME_MASTER; }
bool     MissionCliIsObserver() { return MissionCliContextGet()->playerFlags & PLAYER_FLAG_OBSERVER; }
bool     MissionCliAllowsBuildChange() { return MissionCliContextGet()->flags & MISSION_FLAG_BUILD_CHANGE; }
bool     MissionCliIsTravelling() {
  return MissionCliContextGet()->flags & (MISSION_FLAG_CONNECTING | MISSION_FLAG_TRANSFERRING);
}
bool     MissionCliTravelsWithParty() { return MissionCliIsConnected(); }
uint32_t MissionCliGetSummaryValue() { return MissionCliContextGet()->summaryValue; }
uint32_t MissionCliGetLocationTag() { return MissionCliContextGet()->summaryValue; }

uint64_t MissionCliGetServerTime() {
  // The offset is in the units of TimeGetFileTime. Unsigned addition wraps, so a negative offset
  // moves the time back, and after a reset the local time is returned unchanged.
  return TimeGetFileTime() + (uint64_t)MissionCliContextGet()->serverTimeOffset;
}

// Without a duration the clock counts up and yields the elapsed time; with one it counts down and
// stays at 0. A duration of 60000 with 45000 elapsed gives 15000, and with 70000 elapsed gives 0.
// The return value tells an expired clock from a missing one.
bool MissionCliGetClock(uint32_t* ms) {
  const MissionClock* clock = MissionCliContextGet()->clock;
  if (!clock) {
    *ms = 0;
    return false;
  }
  // Flag 4 means running, and then time holds the start tick; on a stopped clock time is the
  // elapsed value itself. The unsigned difference stays right when the millisecond counter wraps.
  const uint32_t elapsed = (clock->flags & 4) ? TimeGetMs() - clock->time : clock->time;
  if (!clock->duration)
    *ms = elapsed;
  else
    *ms = elapsed >= clock->duration ? 0 : clock->duration - elapsed;
  return true;
}

uint32_t MissionCliGetMissionFlags() {
  const ConstMission* row = MissionCliMissionRow(MissionCliGetMissionId());
  return row ? row->flags : 0;
}
uint32_t MissionCliGetMissionKind() {
  const ConstMission* row = MissionCliMissionRow(MissionCliGetMissionId());
  return row ? row->type : MISSION_KIND_NONE;
}
uint32_t MissionCliGetWorld() {
  const ConstMission* row = MissionCliMissionRow(MissionCliGetMissionId());
  // WORLDS, one of the out-of-range markers, stands for no world when the mission has no row.
  return row ? row->world : WORLDS;
}
bool MissionCliIsChapter5Map() {
  const ConstMission* row = MissionCliMissionRow(MissionCliGetMissionId());
  return row && row->chapter == 5;
}
bool MissionCliGetChatMapFlag() {
  const ConstMission* row = MissionCliMissionRow(MissionCliGetMissionId());
  if (row && row->type == 4)
    return true;
  if ((int32_t)GcApiGetTerritory() == -2)
    return true;
  // The row test guards the flags and type reads, since the earlier checks let a null row through.
  return MissionCliGetMap() == MISSION_MAP_GAME && row && ((row->flags & 0x40000) || row->type == 6);
}
bool MissionCliIsAltContentTerritory() {
  const uint32_t home = GcApiGetHomeTerritory();
  return home == 5 || home == 6;
}

bool MissionCliIsGameDestination(uint32_t missionId) {
  const ConstMission* row = MissionCliMissionRow(missionId);
  // These are the three kinds that kGameTypes maps to game type 1.
  return row && (row->type == 2 || row->type == 14 || row->type == 18);
}

// The table's outpost flag is the inverse of destinationIsGame. Kind 5 gives 3 for an outpost
// destination and 4 for a game. Kind 13 as an outpost occurs twice and gives 0, the earlier row. A
// pair without a row gives MISSION_GAME_TYPES, which callers must treat as no type.
uint32_t MissionCliGameTypeForKind(uint32_t kind, bool destinationIsGame) {
  const uint32_t outpost = destinationIsGame ? 0 : 1;
  for (const auto& r : kGameTypes)
    if (r[1] == outpost && r[2] == kind)
      return r[0];
  return MISSION_GAME_TYPES;
}

uint32_t MissionCliGetGameType(uint32_t missionId, bool destinationIsGame) {
  const ConstMission* row = MissionCliMissionRow(missionId);
  return row ? MissionCliGameTypeForKind(row->type, destinationIsGame) : (uint32_t)MISSION_GAME_TYPES;
}

namespace {
void ComputeChapterMasks(MissionCliContext* c) {
  // The masks are cached, but a single unknown one recomputes all four and overwrites the others.
  if (c->chapterRoleplay != MISSION_CHAPTER_UNKNOWN && c->chapterPvp != MISSION_CHAPTER_UNKNOWN &&
      c->chapterThird != MISSION_CHAPTER_UNKNOWN && c->chapterFourth != MISSION_CHAPTER_UNKNOWN)
    return;
  const uint64_t a = GcApiGetAccessMask(1), x = GcApiGetExtraAccessMask(1);
  const uint32_t aLow = (uint32_t)a, aHigh = (uint32_t)(a >> 32), xLow = (uint32_t)x, xHigh = (uint32_t)(x >> 32);
  uint32_t masks[4] = {};
  for (uint32_t chapter = 1; chapter <= 5; ++chapter)
    for (uint32_t m = 0; m < 4; ++m) {
      const ChapterWords& w = kChapterWords[chapter - 1][m];
      // The constants limit each word to the bits used in kChapterWords. One matching bit in any
      // of the four words is enough.
      if ((aLow & w.a & 0x70003F) | (aHigh & w.b & 0x700) | (xLow & w.c & 0x60000) | (xHigh & w.d & 0x3))
        masks[m] |= 1u << chapter | 1u;
    }
  c->chapterRoleplay = masks[0];
  c->chapterPvp      = masks[1];
  c->chapterThird    = masks[2];
  c->chapterFourth   = masks[3];
}
}  // namespace

uint32_t MissionCliGetChapterMask() {
  MissionCliContext* c = MissionCliContextGet();
  ComputeChapterMasks(c);
  return c->chapterRoleplay | c->chapterThird;
}
uint32_t MissionCliGetRoleplayChapterMask() {
  MissionCliContext* c = MissionCliContextGet();
  ComputeChapterMasks(c);
  return c->chapterRoleplay;
}
uint32_t MissionCliGetPvpChapterMask() {
  MissionCliContext* c = MissionCliContextGet();
  ComputeChapterMasks(c);
  return c->chapterPvp;
}
// Discards the cached masks so that the next query reads the access masks again.
void MissionCliResetChapterMasks() {
  MissionCliContext* c = MissionCliContextGet();
  c->chapterRoleplay = c->chapterPvp = c->chapterThird = c->chapterFourth = MISSION_CHAPTER_UNKNOWN;
}
// Explicit masks replace the computed ones and stay until the next MissionCliResetChapterMasks,
// provided that none of them is MISSION_CHAPTER_UNKNOWN.
void MissionCliSetChapterMasks(uint32_t roleplay, uint32_t pvp, uint32_t third, uint32_t fourth) {
  MissionCliContext* c = MissionCliContextGet();
  c->chapterRoleplay   = roleplay;
  c->chapterPvp        = pvp;
  c->chapterThird      = third;
  c->chapterFourth     = fourth;
  FrameBroadcastMessage(UI_MSG_CHAPTER_MASKS, nullptr, nullptr);
}

void MissionCliGetCharKey(uint32_t key[4]) { memcpy(key, MissionCliContextGet()->charKey, 16); }
const wchar_t* MissionCliGetCharName() { return MissionCliContextGet()->charName; }
const wchar_t* MissionCliGetAccountName() { return MissionCliContextGet()->accountName; }

// A null key clears the stored one to zeros.
void MissionCliSetCharKey(const uint32_t key[4]) {
  MissionCliContext* c = MissionCliContextGet();
  if (key)
    memcpy(c->charKey, key, 16);
  else
    memset(c->charKey, 0, 16);
}

namespace {
// Cuts the name to units - 1 characters and terminates it in every case; a null name gives an
// empty string. units must be at least 1.
void CopyName(wchar_t* out, uint32_t units, const wchar_t* name) {
  uint32_t i = 0;
  for (; name && name[i] && i + 1 < units; ++i)
    out[i] = name[i];
  out[i] = 0;
}
}  // namespace

void MissionCliSetName(const wchar_t* name) { CopyName(MissionCliContextGet()->charName, MISSION_NAME_UNITS, name); }
void MissionCliSetAccountName(const wchar_t* name) {
  CopyName(MissionCliContextGet()->accountName, MISSION_ACCOUNT_UNITS, name);
}

void MissionCliGetServerAddress(ExeAddr* addr) {
  // The address is copied as 24 raw bytes, so a change in the size of ExeAddr must stop the build.
  static_assert(sizeof(ExeAddr) == 24);
  memcpy(addr, MissionCliContextGet()->connect.address, 24);
}

// ---------------------------------------------------------------------------
// The mission clock

void MissionCliClockRemove() {
  MissionCliContext* c = MissionCliContextGet();
  ClockFree(c);
  // Sent even if there was no clock to remove.
  FrameBroadcastMessage(UI_MSG_CLOCK_REMOVED, nullptr, nullptr);
}

namespace {
void ClockChanged(const MissionClock* clock) {
  // The message carries flag bits 0 and 1 as separate values and points at the clock's own text,
  // so the pointer is good only while that text stays unchanged.
  MissionCliClockMsg m = {clock->flags & 1, clock->flags >> 1 & 1, clock->text.Ptr()};
  FrameBroadcastMessage(UI_MSG_CLOCK_CHANGED, &m, nullptr);
}
void ClockSetText(MissionClock* clock, const wchar_t* text) {
  clock->text.SetCount(0);
  for (uint32_t i = 0; text && text[i]; ++i)
    clock->text.Add(text[i]);
  // The terminator is added even for a null text, so Ptr() gives a valid empty string.
  clock->text.Add(L'\0');
}
}  // namespace

void MissionCliClockStart(const wchar_t* text, uint32_t flags, uint32_t elapsed, uint32_t duration) {
  MissionCliContext* c = MissionCliContextGet();
  // A running or stopped clock is replaced, and listeners get the removal message before the
  // change message.
  if (c->clock)
    MissionCliClockRemove();
  MissionClock* clock = new MissionClock();
  clock->duration     = duration;
  clock->flags        = flags | 4;
  // Backdates the start: with 5000 elapsed at tick 100000 the start is 95000, so a query at once
  // reads 5000.
  clock->time         = TimeGetMs() - elapsed;
  ClockSetText(clock, text);
  c->clock = clock;
  ClockChanged(clock);
}

// value is the elapsed time. Listeners are told only when the stored time really changes.
void MissionCliClockCorrect(uint32_t value) {
  MissionClock* clock = MissionCliContextGet()->clock;
  if (!clock)
    return;
  if (clock->flags & 4) {
    const uint32_t start = TimeGetMs() - value;
    // A running clock's start only moves later, so its elapsed time is only ever reduced. At tick
    // 100000 with a start of 90000, a value of 8000 moves the start to 92000, while 12000 would
    // give 88000 and is ignored.
    if (start <= clock->time)
      return;
    clock->time = start;
  } else {
    if (value == clock->time)
      return;
    clock->time = value;
  }
  ClockChanged(clock);
}

void MissionCliClockStop(uint32_t value) {
  MissionClock* clock = MissionCliContextGet()->clock;
  if (!clock)
    return;
  // From here on time means elapsed milliseconds instead of a start tick, so flag and time must
  // change together.
  clock->flags &= ~4u;
  clock->time = value;
}

void MissionCliClockText(const wchar_t* text, uint32_t flag) {
  MissionClock* clock = MissionCliContextGet()->clock;
  if (!clock)
    return;
  // Changes only bit 0; the running flag and the time are kept, so the clock goes on undisturbed.
  clock->flags = flag ? clock->flags | 1 : clock->flags & ~1u;
  ClockSetText(clock, text);
  ClockChanged(clock);
}

// ---------------------------------------------------------------------------
// The reconnect record

void MissionCliRecordBuild(const MissionConnectRecord& connect, const uint32_t key[4], uint32_t build,
                           uint32_t minute, uint8_t out[73]) {
  // The record is a fixed 73-byte layout: a format byte, four numbers from 1, the address at 17,
  // two numbers at 41, the key at 49, the minute at 65 and the checksum at 69.
  // MissionCliRecordCheck and the readers below use the same offsets, so they must change
  // together.
  out[0] = 1;
  PutU32(out + 1, build);
  PutU32(out + 5, connect.gameType);
  PutU32(out + 9, connect.missionId);
  PutU32(out + 13, connect.destinationIsGame);
  memcpy(out + 17, connect.address, 24);
  PutU32(out + 41, connect.connectValue);
  PutU32(out + 45, connect.furtherValue);
  for (uint32_t i = 0; i < 4; ++i)
    PutU32(out + 49 + 4 * i, key[i]);
  PutU32(out + 65, minute);
  // Computed last, because it covers all 69 bytes before it.
  PutU32(out + 69, CrcCompute(0, out, 69));
}

bool MissionCliRecordCheck(const uint8_t* bytes, uint32_t count, uint32_t build, uint32_t minute) {
  // The length is tested first, so the later reads stay within the bytes. A record from another
  // build is refused.
  if (count != MISSION_RECONNECT_BYTES || bytes[0] != 1 || GetU32(bytes + 1) != build)
    return false;
  if (GetU32(bytes + 69) != CrcCompute(0, bytes, 69))
    return false;
  const uint32_t written = GetU32(bytes + 65);
  // A record is good for 10 minutes: one written at minute 1000 passes at 1010 and fails at 1011.
  // The first comparison rejects a later stamp and keeps the unsigned difference from wrapping.
  return written <= minute && minute - written <= 10;
}

namespace {
// The valid record, or false (the out bytes zero).
bool ReadRecord(uint8_t out[73]) {
  // Zeroed before anything can fail, since MissionCliGetRecordAddress uses the bytes without
  // looking at the result.
  memset(out, 0, 73);
  CArray<uint8_t> bytes;
  if (!MissionCliFileRead(MISSION_RECONNECT_FILE, &bytes))
    return false;
  if (!MissionCliRecordCheck(bytes.Ptr(), bytes.Count(), BuildGetNumber(), TimeGetMinutes()))
    return false;
  memcpy(out, bytes.Ptr(), 73);
  return true;
}
}  // namespace

void MissionCliGetRecordAddress(uint8_t out[24]) {
  uint8_t record[73];
  // Without a valid record the address comes out as 24 zero bytes.
  ReadRecord(record);
  memcpy(out, record + 17, 24);
}

// True only if the valid record was written for this same character key; a null key never matches.
bool MissionCliHasReconnect(const uint32_t key[4]) {
  uint8_t record[73];
  if (!ReadRecord(record) || !key)
    return false;
  for (uint32_t i = 0; i < 4; ++i)
    if (GetU32(record + 49 + 4 * i) != key[i])
      return false;
  return true;
}

void MissionCliDeleteReconnect() { MissionCliFileDelete(MISSION_RECONNECT_FILE); }

// Reads the valid record's connect fields; false without one.
bool MissionCliRecordRead(MissionConnectRecord* connect) {
  uint8_t record[73];
  // On failure the caller's connect is left untouched.
  if (!ReadRecord(record))
    return false;
  *connect                   = {};
  connect->gameType          = GetU32(record + 5);
  connect->missionId         = GetU32(record + 9);
  connect->destinationIsGame = GetU32(record + 13);
  memcpy(connect->address, record + 17, 24);
  connect->connectValue = GetU32(record + 41);
  connect->furtherValue = GetU32(record + 45);
  return true;
}

void MissionCliRecordWrite() {
  MissionCliContext* c = MissionCliContextGet();
  // Only a game can be rejoined, so any other destination, or a pending build change, removes the
  // old record instead of leaving it to be found.
  if (!c->connect.destinationIsGame || (c->flags & MISSION_FLAG_BUILD_CHANGE)) {
    MissionCliDeleteReconnect();
    return;
  }
  uint8_t record[73];
  MissionCliRecordBuild(c->connect, c->charKey, BuildGetNumber(), TimeGetMinutes(), record);
  if (!MissionCliFileWrite(MISSION_RECONNECT_FILE, record, sizeof(record)))
    LogMsg(2, "MissionCli: the reconnect record could not be written");
}
