// The team table and score records, with the map kind, the time, the UI
// broadcast and the coded texts doubled.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "base/rtl/time.h"
#include "engine/text/text.h"
#include "ov/mission/missioncli.h"
#include "ov/mission/msteam.h"

namespace {
uint32_t s_map = 1;
struct Broadcast {
  uint32_t msg;
  uint32_t index;
  uint32_t flags, limit, value2, values[3];
  std::wstring text1, text2;
};
std::vector<Broadcast> s_broadcasts;
std::vector<std::wstring> s_logs;
// One buffer serves both text doubles, so a returned pointer holds its text just until the next
// call; the tests copy it into a wstring at once.
std::wstring s_text;
void Sink(int, const wchar_t* text) { s_logs.push_back(text); }
}  // namespace

uint32_t MissionCliGetMap() { return s_map; }
void FrameBroadcastMessage(uint32_t msgId, void* data, void*) {
  Broadcast b = {msgId, 0, 0, 0, 0, {0, 0, 0}, L"", L""};
  if (msgId == UI_MSG_SCORE_SET) {
    const UiMsgScoreSet* m = static_cast<const UiMsgScoreSet*>(data);
    b.index = m->index;
    b.flags = m->score->flags;
    b.limit = m->score->limit;
    b.value2 = m->score->value2;
    for (int i = 0; i < 3; ++i)
      b.values[i] = m->score->values[i];
    // Copied into a wstring because the message and its score live on the sender's stack and are
    // gone after the broadcast.
    b.text1 = m->score->text1;
    b.text2 = m->score->text2;
  } else if (msgId == UI_MSG_SCORE_REMOVED) {
    b.index = *static_cast<const uint32_t*>(data);
  }
  s_broadcasts.push_back(b);
}
// The coded texts as "id(param,param)".
const wchar_t* TextEncode(uint32_t textId) {
  s_text = std::to_wstring(textId) + L"()";
  return s_text.c_str();
}
const wchar_t* TextEncodeF(uint32_t textId, ...) {
  va_list args;
  va_start(args, textId);
  s_text = std::to_wstring(textId) + L"(";
  for (bool first = true;; first = false) {
    // Parameters come in pairs of kind and string, and a kind of 0 ends the list. A guild name
    // gives "2654(7:Guild name,8:TAG)".
    uint32_t kind = va_arg(args, uint32_t);
    if (!kind)
      break;
    s_text += (first ? L"" : L",") + std::to_wstring(kind) + L":" + va_arg(args, const wchar_t*);
  }
  va_end(args);
  s_text += L")";
  return s_text.c_str();
}

namespace {

class MissionTeamTest : public testing::Test {
 protected:
  void SetUp() override {
    s_map = 1;
    s_broadcasts.clear();
    s_logs.clear();
    LogSinkRegister(Sink);
    m_context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(m_context);
    // Starts the clock at a fixed point, so elapsed times in the tests come from
    // TimeContextAdvance and not from real waiting.
    TimeContextStart(TIME_EPOCH_FILETIME + 1000 * TIME_FILETIME_PER_SECOND, 100000);
    TimeSourceSetContext();
  }
  void TearDown() override {
    // Also clears the logged-once flag, without which the test of queries outside a game map could
    // find its line already spent.
    MsnTeamReset();
    MsnScoreReset();
    TimeSourceSetPlatform();
    PropContextDestroy(m_context);
    LogSinkUnregister(Sink);
  }
  size_t Logged(const wchar_t* part) {
    size_t n = 0;
    for (const std::wstring& line : s_logs)
      n += line.find(part) != std::string::npos;
    return n;
  }
  PropContext* m_context;
};

TEST_F(MissionTeamTest, TwoPartiesOfOneTokenFormOneTeam) {
  // The ids are out of numeric order on purpose of the checks below: results must follow arrival,
  // 4, 9, 6, and not id.
  MsnTeamAddParty(4, 0x77, 0, 2, 9, L"Reds");
  MsnTeamAddParty(9, 0x55, 0, 3, 1, L"Blues");
  MsnTeamAddParty(6, 0x77, 0, 2, 5, L"Reds two");
  EXPECT_EQ(MissionCliTeamGetPartyCount(), 3u);
  EXPECT_EQ(MissionCliTeamGetParty(0x77, 0), 4u);
  EXPECT_EQ(MissionCliTeamGetParty(0x77, 1), 6u);
  // Only two parties carry 0x77, so position 2 runs off the end and answers 0.
  EXPECT_EQ(MissionCliTeamGetParty(0x77, 2), 0u);
  EXPECT_EQ(MissionCliTeamGetParty(0x12, 0), 0u);
  CArray<uint32_t> tokens;
  MissionCliTeamListTokens(&tokens);
  EXPECT_EQ(std::vector<uint32_t>(tokens.begin(), tokens.end()), (std::vector<uint32_t>{0x77, 0x55, 0x77}));
  EXPECT_TRUE(MissionCliValidateTeam(0x55));
  EXPECT_FALSE(MissionCliValidateTeam(0x56));
  EXPECT_EQ(MissionCliPartyGetColor(9), 3u);
  EXPECT_EQ(MissionCliTeamGetPartyExtra(6), 5u);
  // Party 7 falls inside the id array, which reaches 9, but its slot is null; the 7 expected is
  // the no-party answer and not the id.
  EXPECT_EQ(MissionCliTeamGetPartyExtra(7), 7u);
  // An id far beyond the array must be turned away by the bounds check in Find.
  EXPECT_EQ(MissionCliPartyGetColor(70000), 0u);
}

TEST_F(MissionTeamTest, NamesValuesAndTabardByFlags) {
  const uint32_t tabard[7] = {1, 2, 3, 4, 5, 0x1234, 7};
  MsnTeamAddParty(1, 10, 0, 1, 0, L"Own name");
  // The party name differs from the account name set next, so the name check shows which of the
  // two was used.
  MsnTeamAddParty(2, 10, TEAM_PARTY_FLAG_ACCOUNT, 1, 0, L"Acc");
  MsnTeamSetAccount(2, 11, 12, L"Account name");
  MsnTeamAddParty(3, 20, TEAM_PARTY_FLAG_GUILD | TEAM_PARTY_FLAG_TABARD, 2, 0, L"Gld");
  MsnTeamSetGuild(3, tabard, 21, 22, L"Guild name", L"TAG");
  MsnTeamAddParty(4, 20, TEAM_PARTY_FLAG_GUILD, 2, 0, L"Untabarded");
  MsnTeamSetGuild(4, tabard, 31, 32, L"Other guild", L"OG");
  EXPECT_EQ(std::wstring(MissionCliTeamGetPartyName(1)), L"2656(7:Own name)");
  EXPECT_EQ(std::wstring(MissionCliTeamGetPartyName(2)), L"8(7:Account name)");
  EXPECT_EQ(std::wstring(MissionCliTeamGetPartyName(3)), L"2654(7:Guild name,8:TAG)");
  EXPECT_EQ(std::wstring(MissionCliTeamGetPartyName(5)), L"3()");
  EXPECT_EQ(MissionCliTeamGetPartyValue(2), 11u);
  EXPECT_EQ(MissionCliTeamGetPartyValue2(2), 12u);
  EXPECT_EQ(MissionCliTeamGetPartyValue(3), 21u);
  EXPECT_EQ(MissionCliTeamGetPartyValue2(3), 22u);
  // With neither flag set, no record is consulted and the value is 0.
  EXPECT_EQ(MissionCliTeamGetPartyValue(1), 0u);
  ASSERT_TRUE(MissionCliPartyGetTabard(3));
  EXPECT_EQ(MissionCliPartyGetTabard(3)[5], 0x1234u);
  // Party 4 has a guild record with a tabard in it, but lacks the tabard flag, so the query still
  // answers null.
  EXPECT_FALSE(MissionCliPartyGetTabard(4));
  EXPECT_FALSE(MissionCliPartyGetTabard(1));
  // Names are cut to their fields.
  MsnTeamAddParty(8, 1, 0, 0, 0, L"A name much longer than nineteen");
  // The field holds 20 units, which leaves 19 characters and the terminator; the cut falls just
  // after the space following "longer".
  EXPECT_EQ(std::wstring(MsnTeamGet(8)->name), L"A name much longer ");
}

// Faults: a second party of one id replaces the first; account or guild
// records for unknown parties or parties without the flag are ignored; a
// promised record that has not come reads 0.
TEST_F(MissionTeamTest, FaultyServerRecordsAreReplacedOrIgnored) {
  MsnTeamAddParty(5, 1, TEAM_PARTY_FLAG_ACCOUNT, 1, 3, L"First");
  EXPECT_EQ(MissionCliTeamGetPartyValue(5), 0u);  // no 427 yet
  MsnTeamAddParty(5, 2, 0, 4, 6, L"Second");
  EXPECT_EQ(MissionCliTeamGetPartyCount(), 1u);
  EXPECT_EQ(MsnTeamGet(5)->teamToken, 2u);
  // Token 1 belonged to the replaced party, so finding nothing shows that the old entry left the
  // arrival list as well.
  EXPECT_EQ(MissionCliTeamGetParty(1, 0), 0u);
  EXPECT_EQ(Logged(L"added again"), 1u);
  const uint32_t tabard[7] = {};
  MsnTeamSetAccount(5, 1, 2, L"x");  // no account flag
  MsnTeamSetGuild(5, tabard, 1, 2, L"g", L"t");
  MsnTeamSetAccount(77, 1, 2, L"x");  // unknown
  MsnTeamSetGuild(77, tabard, 1, 2, L"g", L"t");
  EXPECT_FALSE(MsnTeamGet(5)->accountInfo);
  EXPECT_FALSE(MsnTeamGet(5)->guildInfo);
  // Two calls for party 5 without the flags and two for the unknown party 77 each log one line.
  EXPECT_EQ(Logged(L"ignored"), 4u);
}

TEST_F(MissionTeamTest, QueriesOutsideGameMapsAnswerNoneLoggedOnce) {
  MsnTeamAddParty(1, 10, 0, 3, 4, L"P");
  // Maps on both sides of the game map's value 1 are tried, with the party still in the table
  // throughout.
  for (uint32_t map : {0u, 2u}) {
    s_map = map;
    EXPECT_EQ(std::wstring(MissionCliTeamGetPartyName(1)), L"3()");
    EXPECT_EQ(MissionCliPartyGetColor(1), 0u);
    EXPECT_EQ(MissionCliTeamGetPartyExtra(1), 7u);
    EXPECT_EQ(MissionCliTeamGetPartyCount(), 0u);
    EXPECT_EQ(MissionCliTeamGetParty(10, 0), 0u);
    CArray<uint32_t> tokens;
    MissionCliTeamListTokens(&tokens);
    EXPECT_EQ(tokens.Count(), 0u);
    // These two answer on every map.
    EXPECT_TRUE(MissionCliValidateTeam(10));
    EXPECT_TRUE(MsnTeamGet(1));
  }
  // Six guarded queries on each of two maps make twelve refusals, yet one line is logged.
  EXPECT_EQ(Logged(L"outside a game map"), 1u);
}

TEST_F(MissionTeamTest, ScoreTimerCountsDownStopsAndResumes) {
  const uint32_t values[3] = {7, 8, 9};
  // Flag value 2 is the has-timer bit, and the timer starts running at once with a limit of 5000.
  MsnScoreSet(3, 2, 5000, L"Left", 44, L"", values);
  ASSERT_EQ(s_broadcasts.size(), 1u);
  EXPECT_EQ(s_broadcasts[0].msg, UI_MSG_SCORE_SET);
  EXPECT_EQ(s_broadcasts[0].index, 3u);
  EXPECT_EQ(s_broadcasts[0].text1, L"Left");
  EXPECT_EQ(s_broadcasts[0].values[2], 9u);
  EXPECT_EQ(MissionCliScoreGetTimer(3), 5000u);
  TimeContextAdvance(1000);
  EXPECT_EQ(MissionCliScoreGetTimer(3), 4000u);
  // The elapsed time given here replaces the local count: 1000 ms had passed, but 3000 is stored,
  // leaving 5000 - 3000 = 2000.
  MsnScoreStop(3, 3000);
  EXPECT_EQ(MissionCliScoreGetTimer(3), 2000u);
  TimeContextAdvance(1500);
  EXPECT_EQ(MissionCliScoreGetTimer(3), 2000u);
  MsnScoreStop(3, 100);  // stopped already: nothing
  EXPECT_EQ(MissionCliScoreGetTimer(3), 2000u);
  MsnScoreResume(3);
  TimeContextAdvance(500);
  // 3000 stored plus 500 since resuming leaves 1500; the 1500 ms spent stopped don't count.
  EXPECT_EQ(MissionCliScoreGetTimer(3), 1500u);
  MsnScoreResume(3);  // running: left alone
  TimeContextAdvance(3000);
  // Elapsed is now 6500 against a limit of 5000, so the reading is held at 0.
  EXPECT_EQ(MissionCliScoreGetTimer(3), 0u);
}

TEST_F(MissionTeamTest, ScoresWithoutTimerCountUpOrNothing) {
  const uint32_t values[3] = {};
  MsnScoreSet(0, 0, 0, L"No timer", 0, L"b", values);
  // A timer with limit 0 counts up, so it reads the elapsed time itself.
  MsnScoreSet(1, 2, 0, L"Up", 0, L"", values);
  TimeContextAdvance(1234);
  EXPECT_EQ(MissionCliScoreGetTimer(0), 0u);
  EXPECT_EQ(MissionCliScoreGetTimer(1), 1234u);
  EXPECT_EQ(MissionCliScoreGetTimer(200), 0u);
  // Resuming and stopping an index without a record must return quietly.
  MsnScoreResume(50);
  MsnScoreStop(50, 1);
  MsnScoreSet(1, 0, 0, L"Replaced", 0, L"", values);
  // The new record has no timer bit, so nothing of the old running timer shows through.
  EXPECT_EQ(MissionCliScoreGetTimer(1), 0u);
  s_broadcasts.clear();
  MsnScoreRemove(1);
  MsnScoreRemove(200);  // unknown: the broadcast alone
  ASSERT_EQ(s_broadcasts.size(), 2u);
  EXPECT_EQ(s_broadcasts[1].msg, UI_MSG_SCORE_REMOVED);
  EXPECT_EQ(s_broadcasts[1].index, 200u);
  EXPECT_EQ(MissionCliScoreGetTimer(1), 0u);
}

}  // namespace
