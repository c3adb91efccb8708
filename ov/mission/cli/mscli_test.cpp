// The mission client on its doubles: game types, chapter masks, the clock,
// the reconnect record, travel (transfer, connect, redirects, map entry,
// the connection's end and the cleanup order), the notify text, the
// game-result line and the faults of server data. Expected values of the
// tables and records come from testdata/gen_mission_vectors.py.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/os/addr.h"
#include "base/rtl/propctx.h"
#include "base/rtl/time.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/const/const.h"
#include "ov/mission/cli/mscliint.h"
#include "ov/mission/cli/testing/mscli_doubles.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/uigame.h"
#include "mission_vectors.inc"

using namespace mscli_doubles;

namespace {

// A message as the message layer unpacks it, built field by field.
class Msg {
 public:
  // The id must have a row in kMissionInRows, since the row's descriptors size the buffer and
  // steer the fields that follow. The buffer starts zeroed, so fields a test leaves off read as 0.
  // The id fills the first 4 bytes, which is why m_field starts at 1.
  explicit Msg(uint32_t id) {
    for (const auto& r : gamemsgdesc::kMissionInRows)
      if (r.desc[0] == id)
        m_row = &r;
    EXPECT_TRUE(m_row);
    m_b.assign(MsgDescSize(m_row->desc, m_row->count, MSG_FIELD_LIMIT_LARGE), 0);
    Put(&id, 4);
  }
  // Next() is called for its side effect: it steps past this field's descriptor so that a later
  // Text or Bytes reads its own. Fields therefore have to be added in the descriptors' order.
  Msg& U(uint32_t v) {
    Next();
    return Put(&v, 4);
  }
  // Two floats belong to one descriptor, hence a single Next() for two writes.
  Msg& F2(float x, float y) {
    Next();
    Put(&x, 4);
    return Put(&y, 4);
  }
  // Writes the field at its full width from the descriptor, filling with zeros and cutting long
  // text so that the last unit is a terminator. In a field of 4 units, "Time" would become T, i,
  // m, 0.
  Msg& Text(const std::wstring& t) {
    const uint32_t units = MSG_FIELD_COUNT_GET(Next());
    for (uint32_t i = 0; i < units; ++i) {
      const uint16_t u = i < t.size() && i + 1 < units ? (uint16_t)t[i] : 0;
      Put(&u, 2);
    }
    return *this;
  }
  // A counted byte array: the count, then room for all its elements.
  Msg& Bytes(const std::vector<uint8_t>& bytes) {
    // The capacity comes from the first of the two descriptors, the count's; the second is only
    // stepped over.
    const MsgDesc count = Next();
    const uint32_t n    = (uint32_t)bytes.size();
    Put(&n, 4);
    Next();
    memcpy(m_b.data() + m_at, bytes.data(), n);
    // Moves on by the whole capacity, not by n, so the next field lands at its fixed offset. The
    // bytes passed in must fit that capacity.
    m_at += MSG_FIELD_COUNT_GET(count) << MSG_FIELD_INDEX_GET(count);
    return *this;
  }
  Msg& Raw(const void* data, uint32_t bytes) {
    Next();
    return Put(data, bytes);
  }
  const void* P() const { return m_b.data(); }
  // Hands the buffer straight to the client's handler, so its effects can be checked as soon as
  // this returns.
  uint32_t    Handle() { return MissionCliHandleMessage(m_b.data(), nullptr); }

 private:
  MsgDesc Next() { return m_row->desc[m_field++]; }
  Msg&    Put(const void* d, uint32_t n) {
    // Packs fields back to back without alignment padding; callers must stay within the size the
    // descriptors gave.
    memcpy(m_b.data() + m_at, d, n);
    m_at += n;
    return *this;
  }
  const MsgSendRow*    m_row = nullptr;
  std::vector<uint8_t> m_b;
  uint32_t             m_at = 0, m_field = 1;
};

// The cast comes before the multiplications so that they run in 64 bits; a file time does not fit
// in 32.
constexpr uint64_t kFileTime = (uint64_t)(vectors::kMinute + TIME_EPOCH_MINUTES) * 60 * TIME_FILETIME_PER_SECOND;
const uint32_t     kKey[4]   = {1, 2, 3, 4};

// The first mission of a kind; MISSIONS when none.
uint32_t MissionOfKind(uint32_t kind) {
  // Ids without a row are skipped, so the table may have gaps. Callers compare the result with
  // MISSIONS before using it as an id.
  for (uint32_t m = 0; m < MISSIONS; ++m)
    if (const ConstMission* row = ConstMissionFind(m))
      if (row->type == kind)
        return m;
  return MISSIONS;
}

// Builds the 84-byte reply to a transfer, posted as code 29: result at 0, game type at 4, mission
// at 8, value at 12, address at 56 to 79 and connect value at 80. Bytes 16 to 55 stay zero.
std::vector<uint8_t> Record(uint32_t result, uint32_t gameType, uint32_t mission, uint32_t value,
                            const uint8_t address[24], uint32_t connectValue) {
  std::vector<uint8_t> r(84, 0);
  memcpy(r.data(), &result, 4);
  memcpy(r.data() + 4, &gameType, 4);
  memcpy(r.data() + 8, &mission, 4);
  memcpy(r.data() + 12, &value, 4);
  memcpy(r.data() + 56, address, 24);
  memcpy(r.data() + 80, &connectValue, 4);
  return r;
}
// The 48-byte reply to a connect, posted as code 30: result at 0 and address at 12 to 35, the rest
// zero.
std::vector<uint8_t> ConnectReply(uint32_t result, const uint8_t address[24]) {
  std::vector<uint8_t> r(48, 0);
  memcpy(r.data(), &result, 4);
  memcpy(r.data() + 12, address, 24);
  return r;
}
// Passes the record's true size. Tests of short records call MissionCliOnRecord themselves with a
// smaller one.
void Post(uint32_t code, const std::vector<uint8_t>& r) { MissionCliOnRecord(code, (uint32_t)r.size(), r.data()); }
// Code 31 is the connection's end, with the reason as its 4-byte body.
void PostReason(uint32_t reason) {
  std::vector<uint8_t> r(4);
  memcpy(r.data(), &reason, 4);
  Post(31, r);
}

class MissionCli : public ::testing::Test {
 protected:
  // The property context is made current before the clock is started in it. Time then moves only
  // by TimeContextAdvance, which makes exact millisecond and record checks possible. Tests with
  // several cases call TearDown and SetUp themselves to begin each one afresh.
  void SetUp() override {
    Reset();
    m_prop = PropContextCreate(0);
    PropContextSet(m_prop);
    TimeSourceSetContext();
    TimeContextStart(kFileTime, 100000);
  }
  // The context is taken out of use before it is destroyed, so nothing current points at freed
  // memory, and the platform clock is put back for tests outside this fixture.
  void TearDown() override {
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
    TimeSourceSetPlatform();
  }
  // TearDown and SetUp with a chosen start time, for a case where now must lie before a stored
  // stamp.
  void Restart(uint64_t fileTime) {
    TearDown();
    Reset();
    m_prop = PropContextCreate(0);
    PropContextSet(m_prop);
    TimeSourceSetContext();
    TimeContextStart(fileTime, 100000);
  }
  // The way into a game: transfer, connect and location.
  void Connected(uint32_t mission = 120, uint32_t gameType = 4) {
    // Key and name go in before the request because the transfer carries them. The reply's 0x55
    // returns as the 85 in the recorded connect call. No location is sent, so tests that need one
    // call Located afterwards.
    MissionCliSetCharKey(kKey);
    MissionCliSetName(L"Aria");
    MissionCliRequestRedirect(gameType, mission, -3, 0, 0xFFFFFFFF);
    Post(29, Record(0, gameType, mission, 0, vectors::kAddress, 0x55));
    Post(30, ConnectReply(0, vectors::kAddress));
  }
  // Message 408 in field order: player 9, mission, map, district value 3, language 2, observing.
  // The getters are checked against these numbers.
  void Located(uint32_t mission, uint32_t map, uint32_t observing = 0) {
    Msg(408).U(9).U(mission).U(map).U(3).U(2).U(observing).Handle();
  }
  PropContext* m_prop = nullptr;
};

TEST_F(MissionCli, GameTypesByKindAndDestination) {
  for (const auto& c : vectors::kGameTypes)
    EXPECT_EQ(c.type, MissionCliGameTypeForKind(c.kind, c.game)) << "kind " << c.kind << " flag " << c.game;
  // The cases the table singles out.
  EXPECT_EQ(16u, MissionCliGameTypeForKind(20, true));
  // Kind 20 is the case where the flag decides: 16 with it, 17 without.
  EXPECT_EQ(17u, MissionCliGameTypeForKind(20, false));
  EXPECT_EQ(0u, MissionCliGameTypeForKind(13, false));
  // Through the mission rows.
  for (uint32_t kind : {0u, 2u, 4u, 19u})
    for (bool game : {false, true})
      if (MissionOfKind(kind) != MISSIONS) {
        // Both sides take the same kind, one directly and one through a mission's row, so a
        // mismatch points at the row lookup. Kinds without a mission are passed over.
        EXPECT_EQ(MissionCliGameTypeForKind(kind, game), MissionCliGetGameType(MissionOfKind(kind), game));
      }
  // MISSION_GAME_TYPES, the count, stands for no game type; 0 could not, as it is a valid answer
  // in the table.
  EXPECT_EQ((uint32_t)MISSION_GAME_TYPES, MissionCliGetGameType(MISSION_NONE, false));
  EXPECT_EQ((uint32_t)MISSION_GAME_TYPES, MissionCliGetGameType(5000, true));
}

TEST_F(MissionCli, ChapterMasksFromAccessMasks) {
  for (const auto& c : vectors::kChapters) {
    S().access      = c.access;
    S().extraAccess = c.extra;
    // Needed on each turn, because the masks of the previous pair would otherwise still be in
    // force.
    MissionCliResetChapterMasks();
    EXPECT_EQ(c.roleplay, MissionCliGetRoleplayChapterMask()) << std::hex << c.access << " " << c.extra;
    EXPECT_EQ(c.pvp, MissionCliGetPvpChapterMask()) << std::hex << c.access << " " << c.extra;
    EXPECT_EQ(c.roleplay | c.third, MissionCliGetChapterMask()) << std::hex << c.access << " " << c.extra;
  }
  // Computed once: later access changes count only after a reset; 379
  // replaces the masks and tells the UI.
  S().access = 1;
  MissionCliResetChapterMasks();
  EXPECT_EQ(3u, MissionCliGetChapterMask());
  S().access = 0;
  EXPECT_EQ(3u, MissionCliGetChapterMask());
  // Roleplay 3, PvP 5, third part 0x10. The full mask joins the first and third, 3 | 0x10 = 0x13,
  // and leaves PvP out.
  Msg(379).U(3).U(5).U(0x10).U(0).Handle();
  EXPECT_EQ(3u, MissionCliGetRoleplayChapterMask());
  EXPECT_EQ(5u, MissionCliGetPvpChapterMask());
  EXPECT_EQ(0x13u, MissionCliGetChapterMask());
  EXPECT_EQ(std::vector<uint32_t>{UI_MSG_CHAPTER_MASKS}, BroadcastIds());
}

TEST_F(MissionCli, ClockCountsDownToZeroAndUp) {
  // Starts at 1 so that the 0 written by the failing call can be seen.
  uint32_t ms = 1;
  EXPECT_FALSE(MissionCliGetClock(&ms));
  EXPECT_EQ(0u, ms);
  // 2000 ms of 10000 have already run, so 8000 remain; 7999 later exactly 1 is left.
  Msg(383).Text(L"Time").U(3).U(2000).U(10000).Handle();
  ASSERT_TRUE(MissionCliGetClock(&ms));
  EXPECT_EQ(8000u, ms);
  TimeContextAdvance(7999);
  MissionCliGetClock(&ms);
  EXPECT_EQ(1u, ms);
  TimeContextAdvance(5000);  // past its end: 0, not wrapped
  MissionCliGetClock(&ms);
  EXPECT_EQ(0u, ms);
  // A counting clock; a second start replaces the first.
  Msg(383).Text(L"Up").U(0).U(500).U(0).Handle();
  TimeContextAdvance(250);
  MissionCliGetClock(&ms);
  EXPECT_EQ(750u, ms);
  // Replacing a running clock announces its removal before the new one. Reading the clock, or
  // letting it run out, announces nothing.
  EXPECT_EQ((std::vector<uint32_t>{UI_MSG_CLOCK_CHANGED, UI_MSG_CLOCK_REMOVED, UI_MSG_CLOCK_CHANGED}),
            BroadcastIds());
  EXPECT_EQ(L"Up", S().broadcasts.back().text);
  // Stopped: the value stands; removed: none.
  Msg(384).U(4000).Handle();
  // A clock stopped at 4000 must not follow the time, so the second that passes here leaves the
  // value alone.
  TimeContextAdvance(1000);
  MissionCliGetClock(&ms);
  EXPECT_EQ(4000u, ms);
  Msg(381).Handle();
  EXPECT_FALSE(MissionCliGetClock(&ms));
}

TEST_F(MissionCli, ClockCorrectionsOnlyMoveTheStartLater) {
  uint32_t ms = 0;
  Msg(383).Text(L"T").U(0).U(5000).U(0).Handle();
  // Drops the announcement of the start, so that the emptiness check below speaks for the
  // correction alone.
  S().broadcasts.clear();
  Msg(382).U(6000).Handle();  // more elapsed than counted: ignored
  MissionCliGetClock(&ms);
  EXPECT_EQ(5000u, ms);
  EXPECT_TRUE(S().broadcasts.empty());
  // The clock has counted 5000; taking 4000 moves its start one second later. The 6000 before it
  // would have moved the start earlier.
  Msg(382).U(4000).Handle();  // less: taken
  MissionCliGetClock(&ms);
  EXPECT_EQ(4000u, ms);
  EXPECT_EQ(std::vector<uint32_t>{UI_MSG_CLOCK_CHANGED}, BroadcastIds());
  // Text and display bit.
  Msg(385).Text(L"New").U(1).Handle();
  EXPECT_EQ(L"New", S().broadcasts.back().text);
  EXPECT_EQ((std::vector<uint32_t>{1, 0}), S().broadcasts.back().words);
  // Without a clock nothing happens.
  Msg(381).Handle();
  // Cleared after the removal, so that whatever 381 announced does not hide a reaction to the
  // three messages that follow.
  S().broadcasts.clear();
  Msg(382).U(1).Handle();
  Msg(384).U(1).Handle();
  Msg(385).Text(L"x").U(1).Handle();
  EXPECT_TRUE(S().broadcasts.empty());
}

TEST_F(MissionCli, ReconnectRecordWrittenAndChecked) {
  // Mission 6 is of kind 2, a game destination.
  ASSERT_TRUE(MissionCliIsGameDestination(6));
  Connected(6);
  Located(6, MISSION_MAP_GAME);
  Msg(397).Handle();
  ASSERT_EQ(1u, S().files.count(MISSION_RECONNECT_FILE));
  // The whole 73-byte file is compared. That works because the clock stands at kFileTime, so the
  // stamp inside the record is always the same.
  EXPECT_EQ(std::vector<uint8_t>(vectors::kRecord, vectors::kRecord + 73), S().files[MISSION_RECONNECT_FILE]);
  EXPECT_TRUE(MissionCliHasReconnect(kKey));
  // Rewritten by the timer's minute; an outpost destination keeps none.
  EXPECT_EQ(std::vector<std::string>{"timer 60"}, Calls("timer 60"));
  TearDown();
  SetUp();
  ASSERT_FALSE(MissionCliIsGameDestination(120));
  // Planted so that the count of 0 below proves a deletion and not merely that nothing was
  // written.
  S().files[MISSION_RECONNECT_FILE] = {1};
  Connected(120);
  Located(120, MISSION_MAP_OUTPOST);
  Msg(397).Handle();
  EXPECT_EQ(0u, S().files.count(MISSION_RECONNECT_FILE));
  EXPECT_EQ(std::vector<std::string>{"resume manifest"}, Calls("resume"));
}

TEST_F(MissionCli, ReconnectRecordValidity) {
  struct Case {
    const char* name;
    // Ten minutes is the last age accepted; at eleven the record no longer counts.
    uint32_t    advanceMinutes;
    int         changeByte;  // -1: none
    bool        otherBuild;
    bool        valid;
  } cases[] = {
      {"now", 0, -1, false, true},         {"ten minutes", 10, -1, false, true},
      {"eleven minutes", 11, -1, false, false}, {"another build", 0, -1, true, false},
      {"a byte changed", 0, 30, false, false},  {"the CRC changed", 0, 70, false, false},
  };
  // Differs from kKey only in its last word, so a check of the first words alone would wrongly
  // match.
  const uint32_t other[4] = {1, 2, 3, 5};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint8_t* src = c.otherBuild ? vectors::kRecordOtherBuild : vectors::kRecord;
    S().files[MISSION_RECONNECT_FILE].assign(src, src + 73);
    // Flips a single bit, at byte 30 in the body or byte 70 in the checksum; either must make the
    // record invalid.
    if (c.changeByte >= 0)
      S().files[MISSION_RECONNECT_FILE][c.changeByte] ^= 0x40;
    TimeContextAdvance(c.advanceMinutes * 60000);
    uint8_t address[24];
    MissionCliGetRecordAddress(address);
    EXPECT_EQ(c.valid, MissionCliHasReconnect(kKey));
    EXPECT_FALSE(MissionCliHasReconnect(other));
    uint8_t zero[24] = {};
    // An invalid record yields an all-zero address, not the stored one, so callers never get an
    // address from a record that failed its checks.
    EXPECT_EQ(0, memcmp(address, c.valid ? vectors::kAddress : zero, 24));
    TearDown();
    SetUp();
  }
  // A record of another length is no record.
  S().files[MISSION_RECONNECT_FILE].assign(vectors::kRecord, vectors::kRecord + 72);
  EXPECT_FALSE(MissionCliHasReconnect(kKey));
  // A stamp later than now is no record either.
  Restart(kFileTime - 60 * TIME_FILETIME_PER_SECOND);
  S().files[MISSION_RECONNECT_FILE].assign(vectors::kRecord, vectors::kRecord + 73);
  EXPECT_FALSE(MissionCliHasReconnect(kKey));
}

TEST_F(MissionCli, TravelTransferConnectAndLocate) {
  // These two preferences are the values sent with message 143 once the location is known: 3
  // passes through, 6 becomes 0.
  S().prefs[10] = 3;
  S().prefs[11] = 6;  // not a second language: 0
  Connected();
  // The complete call list is compared, so order counts too: the transfer, then the connect from
  // its reply, then the steps that follow a successful connect. The final -1 of the transfer is
  // the 0xFFFFFFFF given to MissionCliRequestRedirect.
  EXPECT_EQ((std::vector<std::string>{"transfer 4 120 0 -3 Aria 1 0 -1", "map id 120", "GuildCliClearOwnGuild",
                                      "connect 4 120 2.127 85 77 0", "AccountCliGameConnected", "skill files"}),
            S().calls);
  EXPECT_EQ((std::vector<uint32_t>{UI_MSG_LOADING_START, UI_MSG_TRAVEL_RESULT}), BroadcastIds());
  EXPECT_EQ(120u, S().broadcasts[0].words[0]);
  EXPECT_TRUE(MissionCliIsConnected());
  EXPECT_TRUE(MissionCliTravelsWithParty());
  EXPECT_FALSE(MissionCliIsTravelling());
  EXPECT_TRUE(S().sent.empty());  // the location is not known yet
  Located(120, MISSION_MAP_OUTPOST);
  EXPECT_EQ((std::vector<std::vector<uint32_t>>{{143, 3, 0}}), S().sent);
  EXPECT_EQ(120u, MissionCliGetMissionId());
  EXPECT_EQ(120u, MissionCliGetLocalMissionId());
  EXPECT_EQ(3u, MissionCliGetDistrictValue());
  EXPECT_EQ(2u, MissionCliGetDistrictLanguage());
  EXPECT_EQ(9u, MissionCliGetPlayerId());
  ExeAddr addr;
  MissionCliGetServerAddress(&addr);
  // All 24 bytes are compared here because the recorded connect call shows only a short form,
  // 2.127.
  EXPECT_EQ(0, memcmp(&addr, vectors::kAddress, 24));
}

TEST_F(MissionCli, BuildChangeSends135AndKeepsNoRecord) {
  Connected();
  Msg(392).Handle();
  EXPECT_EQ(std::vector<uint32_t>{135}, SentIds());
  EXPECT_TRUE(MissionCliAllowsBuildChange());
  // A file planted after the build change must be gone after 397.
  S().files[MISSION_RECONNECT_FILE] = {1};
  Msg(397).Handle();
  EXPECT_EQ(0u, S().files.count(MISSION_RECONNECT_FILE));
}

TEST_F(MissionCli, TransferFailuresAndTheFallback) {
  MissionCliTravelToKey(2, kKey);
  Post(29, Record(20, 0, 0, 0, vectors::kAddress, 0));  // no such destination: once to the default place
  EXPECT_EQ((std::vector<std::string>{"transfer 2 0 0 -3  0 1 -1", "transfer 1 0 0 -3  0 0 -1"}), Calls("transfer"));
  Post(29, Record(20, 0, 0, 0, vectors::kAddress, 0));  // the default place's 20 is a failure
  // Still two transfers: the fallback happens once per request, otherwise a default place that
  // keeps answering 20 would loop for ever.
  EXPECT_EQ(2u, Calls("transfer").size());
  ASSERT_EQ(std::vector<uint32_t>{UI_MSG_TRAVEL_RESULT}, BroadcastIds());
  EXPECT_EQ(20u, S().broadcasts[0].words[0]);
  // Cancelled: nothing; a short reply is a failure.
  S().broadcasts.clear();
  Post(29, Record(1, 0, 0, 0, vectors::kAddress, 0));
  EXPECT_TRUE(S().broadcasts.empty());
  // The record itself says success, result 0, but only 40 of its 84 bytes are declared. The
  // failure code must come from the client and be non-zero.
  MissionCliOnRecord(29, 40, Record(0, 4, 120, 0, vectors::kAddress, 0).data());
  ASSERT_EQ(std::vector<uint32_t>{UI_MSG_TRAVEL_RESULT}, BroadcastIds());
  EXPECT_NE(0u, S().broadcasts[0].words[0]);
  EXPECT_TRUE(Calls("connect").empty());
  // Retry repeats the stored request; cancel cancels once.
  MissionCliRetryTravel();
  // The stored request is now the fallback, so retry repeats type 1 without the key and not the
  // first request of type 2.
  EXPECT_EQ("transfer 1 0 0 -3  0 0 -1", Calls("transfer").back());
  MissionCliCancelTravel();
  MissionCliCancelTravel();
  EXPECT_EQ(std::vector<std::string>{"cancel 15"}, Calls("cancel"));
}

TEST_F(MissionCli, ShortConnectRecordsAreFailures) {
  MissionCliRequestRedirect(4, 120, -3, 0, 0xFFFFFFFF);
  Post(29, Record(0, 4, 120, 0, vectors::kAddress, 0x55));
  // Three bytes cannot hold the 4-byte result, so the connect counts as failed even though the
  // data behind them says 0.
  MissionCliOnRecord(30, 3, ConnectReply(0, vectors::kAddress).data());
  EXPECT_FALSE(MissionCliIsConnected());
  EXPECT_NE(0u, S().broadcasts.back().words[0]);
  // The data holds reason 7, but with 2 bytes declared it must not be read. The end is still
  // announced, with reason 0.
  MissionCliOnRecord(31, 2, ConnectReply(7, vectors::kAddress).data());
  EXPECT_EQ(UI_MSG_GAME_DISCONNECTED, S().broadcasts.back().id);
  EXPECT_EQ(0u, S().broadcasts.back().words[0]);
}

TEST_F(MissionCli, EnterMapFrom419AndFrom404) {
  Connected();
  uint8_t time[8];
  // Five seconds ahead of the local clock, so the server time read back can only have come from
  // the message.
  const uint64_t server = kFileTime + 5 * TIME_FILETIME_PER_SECOND;
  memcpy(time, &server, 8);
  Msg(419).U(9).U(120).U(0).U(1).U(0).U(0).U(600001).F2(10.0f, -20.0f).U(0).U(255).U(7).Text(L"Aria Two").Raw(time, 8)
      .Handle();
  ASSERT_EQ(UI_MSG_ENTER_MAP, S().broadcasts.back().id);
  const std::vector<uint32_t>& w = S().broadcasts.back().words;
  EXPECT_EQ(600001u, w[0]);
  EXPECT_EQ(120u, w[1]);
  EXPECT_EQ((uint32_t)MISSION_MAP_OUTPOST, w[2]);
  float x, y, facing;
  // The broadcast's words are 32-bit integers; the floats travel in them as bit patterns and are
  // copied out, not converted.
  memcpy(&x, &w[3], 4);
  memcpy(&y, &w[4], 4);
  memcpy(&facing, &w[5], 4);
  EXPECT_EQ(10.0f, x);
  EXPECT_EQ(-20.0f, y);
  // The facing arrives as a byte in which 255 is a full turn, hence 2 pi for the 255 sent above.
  EXPECT_FLOAT_EQ(2.0f * 3.1415927f, facing);
  EXPECT_EQ(7u, w[6]);
  EXPECT_EQ(0u, w[7]);  // preset: not loaded
  EXPECT_EQ(std::wstring(L"Aria Two"), MissionCliGetCharName());
  EXPECT_EQ(server, MissionCliGetServerTime());
  EXPECT_TRUE(S().sent.empty() || S().sent.back()[0] != 138);
  // 404 loaded: 142 with the client id.
  for (uint32_t i = 0; i < 16; ++i)
    S().clientId[i] = (uint8_t)(i + 1);
  S().sent.clear();
  Msg(404).U(600002).F2(1, 2).U(0).U(0).U(0).Raw(time, 8).Handle();
  ASSERT_EQ(1u, S().sent.size());
  // The 16 id bytes go out as four little-endian words: 1, 2, 3, 4 become 0x04030201.
  EXPECT_EQ((std::vector<uint32_t>{142, 0x04030201, 0x08070605, 0x0C0B0A09, 0x100F0E0D}), S().sent[0]);
}

TEST_F(MissionCli, MapNotLoadedCostsItsFilesAndSends138) {
  Connected();
  S().mapLoaded       = 0;
  // The map's file stands for two files here, and both must be deleted, not just the one named in
  // the message.
  S().ranges[600001] = {600001, 600003};
  uint8_t time[8]    = {};
  Msg(419).U(9).U(120).U(0).U(1).U(0).U(0).U(600001).F2(0, 0).U(0).U(0).U(0).Text(L"A").Raw(time, 8).Handle();
  EXPECT_EQ((std::vector<std::string>{"delete 600001", "delete 600003"}), Calls("delete"));
  EXPECT_EQ(138u, S().sent.back()[0]);
  // 404 not loaded: 138 too, no 142.
  S().sent.clear();
  Msg(404).U(600001).F2(0, 0).U(0).U(0).U(0).Raw(time, 8).Handle();
  EXPECT_EQ(std::vector<uint32_t>{138}, SentIds());
  // Map file 0: not loaded, nothing deleted, nothing announced.
  S().sent.clear();
  S().calls.clear();
  S().broadcasts.clear();
  // Maps count as loaded again, so the 138 that follows is due to file number 0 alone.
  S().mapLoaded = 1;
  Msg(404).U(0).F2(0, 0).U(0).U(0).U(0).Raw(time, 8).Handle();
  EXPECT_EQ(std::vector<uint32_t>{138}, SentIds());
  EXPECT_TRUE(Calls("delete").empty());
  EXPECT_TRUE(S().broadcasts.empty());
}

TEST_F(MissionCli, ConnectionEndKeepsTheRecordOnlyForReason7) {
  for (uint32_t reason : {7u, 1u, 5u}) {
    SCOPED_TRACE(reason);
    Connected(6);
    Located(6, MISSION_MAP_GAME);
    Msg(397).Handle();
    // One byte is planted to tell the outcomes apart: 73 bytes afterwards mean the record was
    // written anew, none that it was deleted, and 1 that it was left alone.
    S().files[MISSION_RECONNECT_FILE] = {9};  // the last one written
    PostReason(reason);
    if (reason == 7)
      EXPECT_EQ(73u, S().files[MISSION_RECONNECT_FILE].size());
    else
      EXPECT_EQ(0u, S().files.count(MISSION_RECONNECT_FILE));
    EXPECT_FALSE(MissionCliIsConnected());
    EXPECT_EQ((uint32_t)MISSION_NONE, MissionCliGetMissionId());
    // The end clears the current mission but not the local one, so the two getters differ from
    // here on.
    EXPECT_EQ(6u, MissionCliGetLocalMissionId());  // kept
    TearDown();
    SetUp();
  }
}

TEST_F(MissionCli, CleanupOrder) {
  Connected();
  // Leaves only the calls made by the connection's end in the list.
  S().calls.clear();
  PostReason(1);
  // These eleven resets are compared in order. Adding or removing one also changes the 11 that
  // other tests here count.
  EXPECT_EQ((std::vector<std::string>{"reset manifest", "reset more", "reset account", "reset cinematic", "reset comm",
                                      "reset party", "reset char", "reset item", "reset guild map", "reset trade", "reset composite textures"}),
            Calls("reset"));
  // A second end notice without a connection cleans nothing.
  S().calls.clear();
  PostReason(1);
  EXPECT_TRUE(Calls("reset").empty());
}

TEST_F(MissionCli, RedirectDuringConnectRunsAfterTheReply) {
  for (uint32_t result : {0u, 5u}) {
    SCOPED_TRACE(result);
    MissionCliRequestRedirect(4, 120, -3, 0, 0xFFFFFFFF);
    Post(29, Record(0, 4, 120, 0, vectors::kAddress, 0x55));
    uint8_t other[24] = {2, 0, 0, 1, 127, 0, 0, 3};
    // District 0xFE is read as a signed byte, -2. The 9 at the end is the connect value that tells
    // this connect from the first.
    Msg(420).Raw(other, 24).U(6).U(0xFE).U(121).U(1).U(9).Handle();
    EXPECT_EQ(1u, Calls("connect").size());
    EXPECT_EQ(std::vector<std::string>{"district -2"}, Calls("district"));
    Post(30, ConnectReply(result, vectors::kAddress));
    // The waiting redirect runs whether the first connect succeeded (0) or failed (5); neither
    // result may lose it.
    ASSERT_EQ(2u, Calls("connect").size());
    // Both addresses shorten to 2.127, so type 6, mission 121 and value 9 are what show that the
    // redirect's own data was used.
    EXPECT_EQ("connect 6 121 2.127 9 77 0", Calls("connect")[1]);
    EXPECT_TRUE(MissionCliIsTravelling());
    TearDown();
    SetUp();
  }
}

TEST_F(MissionCli, ConnectedAgainWhileConnectedCleansUpFirst) {
  Connected();
  Located(120, MISSION_MAP_GAME);
  uint8_t other[24] = {2, 0, 0, 1, 127, 0, 0, 3};
  Msg(420).Raw(other, 24).U(6).U(0xFD).U(121).U(1).U(9).Handle();
  // With no connect pending, the redirect connects at once, while the old connection is still up.
  EXPECT_EQ("connect 6 121 2.127 9 77 0", Calls("connect").back());
  S().calls.clear();
  // The new connection's reply arrives first, so the client must clean up the old game itself
  // before taking over the new address.
  Post(30, ConnectReply(0, other));  // before the old connection's end notice
  EXPECT_EQ(11u, Calls("reset").size());
  EXPECT_TRUE(MissionCliIsConnected());
  ExeAddr addr;
  MissionCliGetServerAddress(&addr);
  EXPECT_EQ(0, memcmp(&addr, other, 24));
  // Its end notice cleans up once more.
  S().calls.clear();
  PostReason(1);
  EXPECT_EQ(11u, Calls("reset").size());
}

TEST_F(MissionCli, ObservingKeepsTheLocalMission) {
  Connected();
  Located(120, MISSION_MAP_OUTPOST);
  // The last field, 1, marks observing: the current mission moves to 130 while the local one stays
  // at 120.
  Located(130, MISSION_MAP_GAME, 1);
  EXPECT_TRUE(MissionCliIsObserver());
  EXPECT_EQ(130u, MissionCliGetMissionId());
  EXPECT_EQ(120u, MissionCliGetLocalMissionId());
  EXPECT_EQ((uint32_t)MISSION_MAP_GAME, MissionCliGetMap());
}

TEST_F(MissionCli, MissionIdsOutOfRangeAreNone) {
  // Before a location arrives the getters give their "none" values, which callers must check
  // before using them as table indexes.
  EXPECT_EQ((uint32_t)MISSION_NONE, MissionCliGetMissionId());
  EXPECT_EQ(0u, MissionCliGetMissionFlags());
  EXPECT_EQ((uint32_t)MISSION_KIND_NONE, MissionCliGetMissionKind());
  EXPECT_EQ((uint32_t)WORLDS, MissionCliGetWorld());
  EXPECT_FALSE(MissionCliIsChapter5Map());
  Located(900, MISSION_MAP_GAME);
  EXPECT_EQ((uint32_t)MISSION_NONE, MissionCliGetMissionId());
  EXPECT_EQ((uint32_t)MISSION_KIND_NONE, MissionCliGetMissionKind());
  // 400 for no mission or a mission without a game type: dropped.
  Msg(400).U(877).Handle();
  Msg(400).U(65535).Handle();
  EXPECT_TRUE(Calls("transfer").empty());
  // 419 and 420 store none too.
  uint8_t time[8] = {};
  Msg(419).U(9).U(65535).U(1).U(1).U(0).U(0).U(600001).F2(0, 0).U(0).U(0).U(0).Text(L"A").Raw(time, 8).Handle();
  EXPECT_EQ((uint32_t)MISSION_NONE, MissionCliGetMissionId());
  EXPECT_EQ((uint32_t)MISSION_NONE, S().broadcasts.back().words[1]);
  Msg(420).Raw(vectors::kAddress, 24).U(4).U(0).U(900).U(1).U(0).Handle();
  // The 900 of the redirect goes out as 877, the value of MISSION_NONE, so an out-of-range id does
  // not travel on.
  EXPECT_EQ("connect 4 877 2.127 0 77 0", Calls("connect").back());
  // 432 beyond the missions asks for the current one.
  Msg(432).U(900).U(1).U(5).Handle();
  EXPECT_EQ((std::vector<uint32_t>{877, 1, 5}), S().broadcasts.back().words);
}

TEST_F(MissionCli, ErrorRedirectToAMissionWithAGameType) {
  const uint32_t mission = MissionOfKind(0);
  // Stops here if the table has no mission of this kind; otherwise the count MISSIONS would be
  // sent as if it were an id.
  ASSERT_NE(MISSIONS, mission);
  Msg(400).U(mission).Handle();
  ASSERT_EQ(1u, Calls("transfer").size());
  EXPECT_EQ("transfer 5 " + std::to_string(mission) + " 0 -3  0 0 -1", Calls("transfer")[0]);
  // Kind 17 has no row: dropped, logged.
  const uint32_t kind17 = MissionOfKind(17);
  ASSERT_NE(MISSIONS, kind17);
  Msg(400).U(kind17).Handle();
  // The count includes the transfer from the first half, so 1 means that this message added none.
  EXPECT_EQ(1u, Calls("transfer").size());
}

TEST_F(MissionCli, NotifyTextCollectsAndShowsOnce) {
  Msg(430).Text(L"Hello, ").Handle();
  Msg(430).Text(L"world").Handle();
  Msg(378).Handle();
  ASSERT_EQ(std::vector<uint32_t>{UI_MSG_MISSION_TEXT}, BroadcastIds());
  EXPECT_EQ(L"Hello, world", S().broadcasts[0].text);
  // Nothing collected: nothing shown.
  Msg(378).Handle();
  Msg(377).U(1).Handle();
  // Still the one broadcast from before: 378 emptied the buffer, and neither message shows an
  // empty text.
  EXPECT_EQ(1u, S().broadcasts.size());
  // 377: a line, green when good.
  Msg(430).Text(L"Won").Handle();
  Msg(377).U(1).Handle();
  EXPECT_EQ(L"Won", S().broadcasts.back().text);
  // Word 2 is the line's colour as ARGB: opaque green for 1, opaque red for 0.
  EXPECT_EQ(0xFF00FF00u, S().broadcasts.back().words[2]);
  Msg(430).Text(L"Lost").Handle();
  Msg(377).U(0).Handle();
  EXPECT_EQ(0xFFFF0000u, S().broadcasts.back().words[2]);
}

// The answers that end an observe request: a message line (the refusal's
// text), a location and a redirect; other messages do not.
TEST_F(MissionCli, ObserveRequestEndsWithTheServersAnswer) {
  const uint8_t time[8] = {};
  // Neither showing nor collecting text is an answer, so the count must still be 0 after these
  // two.
  Msg(378).Handle();
  Msg(430).Text(L"x").Handle();
  EXPECT_EQ(0u, Calls("observe answered").size());
  Msg(377).U(0).Handle();
  // The calls are not cleared between the steps, so the counts run on from 1 to 4, one for each
  // answer.
  EXPECT_EQ(1u, Calls("observe answered").size());
  Msg(408).U(9).U(120).U(1).U(3).U(2).U(1).Handle();
  EXPECT_EQ(2u, Calls("observe answered").size());
  Msg(419).U(9).U(120).U(1).U(1).U(0).U(1).U(600001).F2(0, 0).U(0).U(0).U(0).Text(L"A").Raw(time, 8).Handle();
  EXPECT_EQ(3u, Calls("observe answered").size());
  Msg(420).Raw(vectors::kAddress, 24).U(4).U(0).U(120).U(1).U(0).Handle();
  EXPECT_EQ(4u, Calls("observe answered").size());
}

TEST_F(MissionCli, NotifyTextIsCapped) {
  // Forty fragments of 121 characters offer 4840 in all, more than the buffer takes; the text must
  // stop at MISSION_TEXT_UNITS.
  const std::wstring fragment(121, L'x');
  for (int i = 0; i < 40; ++i)
    Msg(430).Text(fragment).Handle();
  Msg(378).Handle();
  EXPECT_EQ((size_t)MISSION_TEXT_UNITS, S().broadcasts.back().text.size());
  // After the show the buffer starts again.
  Msg(430).Text(L"ok").Handle();
  Msg(378).Handle();
  EXPECT_EQ(L"ok", S().broadcasts.back().text);
}

TEST_F(MissionCli, GameResultLines) {
  // Teams: party 10 of token 5 (colour 1), party 11 of token 6 (colour 2).
  // N stands for the coded name of the team's colour; colour 0 for the
  // team's own colour.
  struct Case {
    const char*    name;
    uint32_t       kind;
    uint32_t       token;
    bool           observing;
    bool           ownTeam;
    const wchar_t* text;  // empty: nothing
    uint32_t       colour;
  } cases[] = {
      {"kind 0 own", 0, 5, false, true, L"T2628", 0xFFFF0000},
      {"kind 0 other", 0, 5, false, false, L"", 0},
      {"kind 0 observing", 0, 5, true, true, L"", 0},
      {"kind 2 own", 2, 5, false, true, L"T2630", 0xFF00FF00},
      {"kind 2 other", 2, 5, false, false, L"T2631", 0xFFFF0000},
      {"kind 2 observing", 2, 5, true, false, L"T2632(N)", 0},
      {"kind 4 player", 4, 6, false, false, L"T2638(N)", 0xFFFF0000},
      {"kind 4 observer", 4, 6, true, false, L"T2638(N)", 0},
      {"kind 7", 7, 5, false, false, L"T2641", 0xFFFFFFFF},
      {"kind 13", 13, 5, false, true, L"", 0},
      {"kind 18", 18, 5, false, true, L"", 0},
      {"token 0", 2, 0, false, false, L"T2631", 0xFFFF0000},
      {"token 0 observing", 2, 0, true, false, L"T2632(T3)", 0xFF00FF00},
      {"unknown token", 2, 99, false, true, L"", 0},
      {"kind 11 observing", 11, 5, true, false, L"T54747(N)", 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each team is party, token, colour. Message 399 names a team by its token, while the player's
    // side is found by party, so both must be set.
    S().teams    = {{10, 5, 1}, {11, 6, 2}};
    // Party 12 is in neither team, which makes the player belong to the other side in each case
    // without ownTeam.
    S().ownParty = c.ownTeam ? (c.token == 6 ? 11 : 10) : 12;
    // Observing is client state set by a location message, so it is set up through 408 and undone
    // by the restart at the end of the loop.
    if (c.observing)
      Located(120, MISSION_MAP_GAME, 1);
    S().broadcasts.clear();
    Msg(399).U(c.kind).U(c.token).Handle();
    // An empty text means that no line may be shown at all, not that an empty one is.
    if (!*c.text) {
      EXPECT_TRUE(S().broadcasts.empty());
    } else {
      ASSERT_EQ(1u, S().broadcasts.size());
      const uint32_t colourId = c.token == 6 ? 2 : 1;
      std::wstring   text     = c.text;
      const size_t   at       = text.find(L"(N)");
      // For token 6 the colour is 2, so T2638(N) becomes T2638 with the coded name of colour 2 in
      // the brackets. The name comes from the constants, so the table above need not repeat it.
      if (at != std::wstring::npos)
        text.replace(at, 3, L"(T" + std::to_wstring(ConstColorGetName(colourId)) + L")");
      EXPECT_EQ(text, S().broadcasts[0].text);
      EXPECT_EQ(c.colour ? c.colour : ConstColorGetArgbAlt(colourId), S().broadcasts[0].words[2]);
    }
    TearDown();
    SetUp();
  }
}

TEST_F(MissionCli, ForwardedAndSmallMessages) {
  Msg(393).Handle();
  EXPECT_EQ(std::vector<uint32_t>{136}, SentIds());
  Msg(394).U(42).Handle();
  EXPECT_EQ((std::vector<uint32_t>{42}), S().broadcasts.back().words);
  uint8_t key[16] = {1, 0, 0, 0, 2};
  // The 16 key bytes read as the words 1, 2, 0, 0; then follow 33 and the number of bytes, 3.
  Msg(391).Raw(key, 16).Text(L"Nova").U(33).Bytes({1, 2, 3}).Handle();
  EXPECT_EQ(UI_MSG_CHAR_CREATED, S().broadcasts.back().id);
  EXPECT_EQ((std::vector<uint32_t>{1, 2, 0, 0, 33, 3}), S().broadcasts.back().words);
  EXPECT_EQ(L"Nova", S().broadcasts.back().text);
  Msg(431).U(12).Handle();
  EXPECT_EQ((std::vector<uint32_t>{12}), S().broadcasts.back().words);
  Msg(426).U(0xABC).Handle();
  EXPECT_EQ(0xABCu, MissionCliGetLocationTag());
  // 6 has two bits set, and both questions below must answer true from it.
  Msg(365).U(6).Handle();
  EXPECT_TRUE(MissionCliIsGameMaster());
  EXPECT_TRUE(MissionCliIsPrivileged());
  Msg(380).Text(L"Renamed").Handle();
  EXPECT_EQ(std::wstring(L"Renamed"), MissionCliGetCharName());
  // Messages of the other services go on.
  Msg(421).U(1).U(0).U(0).Text(L"").U(0).Text(L"").U(0).U(0).U(0).Handle();
  EXPECT_EQ(std::vector<std::string>{"more 421"}, Calls("more"));
}

TEST_F(MissionCli, LanguagesGoOutOnlyWhileConnected) {
  // Set before connecting: nothing is sent, yet this change is one of the three counted at the
  // end.
  MissionCliSetTextLanguage(3);
  EXPECT_TRUE(S().sent.empty());
  Connected();
  MissionCliSetTextLanguage(3);
  MissionCliSetAudioLanguage(11);  // beyond 10: ignored
  MissionCliSetAudioLanguage(2);
  // Text goes out as 146 and audio as 147. The text language is sent although it was already 3,
  // and the refused 11 appears nowhere.
  EXPECT_EQ((std::vector<std::vector<uint32_t>>{{146, 3}, {147, 2}}), S().sent);
  // Connected or not, a taken change forgets the seen missions.
  EXPECT_EQ(std::vector<std::string>(3, "forget seen"), Calls("forget"));
}

TEST_F(MissionCli, DetachCleansUpAndDeletesTheRecord) {
  // Attached first so that the detach below has its counterpart.
  MissionCliAttach();
  Connected();
  S().files[MISSION_RECONNECT_FILE] = {1};
  S().calls.clear();
  // Detaching while connected does the same eleven resets as a connection's end, and it deletes
  // the record instead of keeping it as reason 7 does.
  MissionCliDetach();
  EXPECT_EQ(11u, Calls("reset").size());
  EXPECT_EQ(0u, S().files.count(MISSION_RECONNECT_FILE));
  EXPECT_FALSE(MissionCliIsConnected());
}

}  // namespace
