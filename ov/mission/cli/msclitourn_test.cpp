// Tournaments on the mission client's doubles: batches, the tables by id,
// the party list, brackets, refresh requests and the next-match notice.
// Expected texts and times follow the notice's rules: text ids with their
// parameters as the text double writes them, seconds from the start times
// the test chose.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/propctx.h"
#include "base/rtl/time.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/const/const.h"
#include "ov/mission/cli/mscliint.h"
#include "ov/mission/cli/testing/mscli_doubles.h"
#include "ov/mission/missioncli.h"

using namespace mscli_doubles;

namespace {

// A message in the unpacked layout: 32-bit fields and texts of `units`.
class In {
 public:
  explicit In(uint32_t id) { U(id); }
  In& U(uint32_t v) {
    const size_t at = b.size();
    b.resize(at + 4);
    memcpy(b.data() + at, &v, 4);
    return *this;
  }
  In& T(uint32_t units, const std::string& text) {
    for (uint32_t i = 0; i < units; ++i) {
      const uint16_t unit = i + 1 < units && i < text.size() ? (uint8_t)text[i] : 0;
      b.push_back((uint8_t)unit);
      b.push_back((uint8_t)(unit >> 8));
    }
    return *this;
  }
  void Go() {
    b.resize(b.size() + 256);
    EXPECT_EQ(MissionCliHandleMessage(b.data(), nullptr), 1u);
  }
  std::vector<uint8_t> b;
};

void Msg(std::initializer_list<uint32_t> words) {
  In m(*words.begin());
  for (auto w = words.begin() + 1; w != words.end(); ++w)
    m.U(*w);
  m.Go();
}
// 368 (or 371): a tournament of a type and period starting `ahead` seconds
// after the server's now (the server's clock = the local clock here).
void Tournament(uint32_t id, uint32_t type, uint32_t period, int32_t ahead, uint32_t msg = 368) {
  const uint32_t now = TimeGetSeconds();
  In(msg).U(id).U(type).U(500).U(100298).U(now).U(0).U(0).U(now + ahead)
      .U(1).U(2).U(3).U(1).U(4).U(1).U(2).U(3).U(4).U(5).U(0).U(1).U(2).U(0).U(period).Go();
}
void PartyEntry(uint32_t msg, uint32_t key, uint32_t value, uint32_t type, const std::string& name = "Party") {
  In(msg).U(key).U(value).U(type).T(64, name).Go();
}
void Bracket(uint32_t party, uint32_t opponent) {
  In m(375);
  m.U(party).T(64, "Entry").T(6, "TAG").U(opponent);
  for (uint32_t i = 0; i < 4; ++i)
    m.U(i);
  m.U(20).U(21);
  for (uint32_t i = 0; i < 4; ++i)
    m.U(i);
  m.U(22).U(23).U(7).U(8).U(9).U(1);
  m.Go();
}

uint32_t MissionOfKind(uint32_t kind) {
  for (uint32_t m = 0; m < MISSIONS; ++m)
    if (const ConstMission* row = ConstMissionFind(m))
      if (row->type == kind)
        return m;
  return MISSIONS;
}

size_t Count(uint32_t id) {
  size_t n = 0;
  for (const auto& b : S().broadcasts)
    n += b.id == id;
  return n;
}
const Broadcast* Last(uint32_t id) {
  for (auto it = S().broadcasts.rbegin(); it != S().broadcasts.rend(); ++it)
    if (it->id == id)
      return &*it;
  return nullptr;
}

class MissionTourn : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    m_prop = PropContextCreate(0);
    PropContextSet(m_prop);
    TimeSourceSetContext();
    TimeContextStart(130000000000000000ull, 100000);
  }
  void TearDown() override {
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
    TimeSourceSetPlatform();
  }
  // A map of a mission kind (4: type-1 notices, 15: type-0 notices).
  void OnKind(uint32_t kind) {
    const uint32_t mission = MissionOfKind(kind);
    ASSERT_LT(mission, (uint32_t)MISSIONS);
    Msg({408, 9, mission, 0, 1, 0, 0});
  }
  PropContext* m_prop = nullptr;
};

TEST_F(MissionTourn, BatchAnnouncesTheListOnlyAtItsEnd) {
  Tournament(5, 1, 1, 60);
  EXPECT_EQ(Count(UI_MSG_TOURN_LIST), 1u);
  S().broadcasts.clear();
  Msg({366});
  Tournament(9, 1, 1, 60);
  Tournament(0xFFFFFFF0u, 0, 1, 60);  // a large id costs one entry
  PartyEntry(372, 9, 3, 1);
  EXPECT_EQ(Count(UI_MSG_TOURN_LIST), 0u);
  EXPECT_EQ(Count(0x10000114), 1u);
  // The live table is unchanged until the batch ends.
  EXPECT_EQ(MissionCliTournCount(), 1u);
  EXPECT_NE(MissionCliGetTournament(5), nullptr);
  Msg({367});
  EXPECT_EQ(Count(UI_MSG_TOURN_LIST), 1u);
  EXPECT_EQ(S().broadcasts.back().id, (uint32_t)UI_MSG_TOURN_LIST);
  EXPECT_EQ(MissionCliTournCount(), 2u);
  EXPECT_EQ(MissionCliGetTournament(5), nullptr);
  uint32_t index = 0;
  EXPECT_EQ(MissionCliTournNext(&index)->id, 9u);
  EXPECT_EQ(MissionCliTournNext(&index)->id, 0xFFFFFFF0u);
  EXPECT_EQ(MissionCliTournNext(&index), nullptr);
  EXPECT_EQ(MissionCliTournGetPartyValue(9), 3u);
}

TEST_F(MissionTourn, OutOfOrderAndUnknownAreIgnored) {
  Msg({367});  // outside a batch
  Msg({366});
  Msg({366});  // inside one
  Tournament(3, 1, 1, 60);
  Msg({367});
  EXPECT_EQ(MissionCliTournCount(), 1u);
  S().broadcasts.clear();
  Msg({369, 4});
  Msg({370, 4});
  Tournament(4, 1, 1, 60, 371);
  EXPECT_TRUE(S().broadcasts.empty());
  EXPECT_EQ(MissionCliTournCount(), 1u);
  Tournament(3, 0, 2, 60, 371);
  EXPECT_EQ(MissionCliGetTournament(3)->type, 0u);
  Msg({369, 3});
  EXPECT_EQ(MissionCliTournCount(), 0u);
}

TEST_F(MissionTourn, PartyListAndPendingEntriesAreBounded) {
  for (uint32_t i = 0; i < 300; ++i)
    PartyEntry(372, i, 1, 1);
  EXPECT_EQ(MissionCliTournGetPartyValue(255), 1u);
  EXPECT_EQ(MissionCliTournGetPartyValue(256), 0u);
  Tournament(2, 1, 1, 60);
  for (uint32_t i = 0; i < 300; ++i)
    Bracket(i, 0xFFFF);
  Msg({376, 2, 1, 4});
  EXPECT_EQ(MissionCliTournGetEntryCount(2, 1), 256u);
  const MissionCliTournEntry* e = MissionCliTournGetEntry(2, 1, 255);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->number, 256u);
  EXPECT_EQ(e->opponent, -1);
  EXPECT_EQ(e->wordsA[0], 21u);  // the 16-bit pairs swapped
  EXPECT_EQ(e->wordsB[1], 22u);
  EXPECT_EQ(std::wstring(e->tag), L"TAG");
  EXPECT_EQ((std::vector<uint32_t>{2, 1}), Last(UI_MSG_TOURN_INSTANCE)->words);
  // A commit without entries empties the instance; one for an unknown
  // tournament drops the pending entries.
  Msg({376, 2, 1, 4});
  EXPECT_EQ(MissionCliTournGetEntryCount(2, 1), 0u);
  Bracket(1, 0);
  Msg({376, 8, 1, 4});
  Msg({376, 2, 3, 4});
  EXPECT_EQ(MissionCliTournGetEntryCount(2, 3), 0u);
}

TEST_F(MissionTourn, RefreshRequestsAreSpaced) {
  Tournament(2, 1, 1, 60);
  EXPECT_EQ(MissionCliTournRequestInstance(2, 1), 0u);  // no instance yet: value 0
  Bracket(1, 0);
  Msg({376, 2, 1, 9});
  S().sent.clear();
  TimeContextAdvance(1500);
  EXPECT_EQ(MissionCliTournRequestInstance(2, 1), 1500u);
  EXPECT_TRUE(S().sent.empty());
  TimeContextAdvance(600);
  EXPECT_EQ(MissionCliTournRequestInstance(2, 1), 0u);
  TimeContextAdvance(70000);
  EXPECT_EQ(MissionCliTournRequestInstance(2, 1), 0u);
  EXPECT_EQ((std::vector<std::vector<uint32_t>>{{148, 2, 1, 9}, {148, 2, 1, 0}}), S().sent);
  EXPECT_EQ(MissionCliTournRequestInstance(7, 1), 0u);  // unknown: nothing
  EXPECT_EQ(S().sent.size(), 2u);
}

TEST_F(MissionTourn, NoticeOfTheNextMatch) {
  OnKind(4);
  Tournament(2, 1, 1, 600);
  Tournament(3, 1, 1, 100);
  EXPECT_EQ(Last(UI_MSG_TOURN_NOTICE), nullptr);  // no party entered
  PartyEntry(372, 2, 1, 1);
  const Broadcast* n = Last(UI_MSG_TOURN_NOTICE);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ((std::vector<uint32_t>{4, 2, 600}), n->words);
  EXPECT_EQ(L"T59884(T500)", n->text);
  // A party-list entry of type 2 gives no notice.
  PartyEntry(372, 3, 1, 2);
  EXPECT_EQ(2u, Last(UI_MSG_TOURN_NOTICE)->words[1]);
  // A start that has passed counts 0 and wins.
  Tournament(4, 1, 3, -50);
  PartyEntry(372, 4, 1, 4, "Ours");
  n = Last(UI_MSG_TOURN_NOTICE);
  EXPECT_EQ((std::vector<uint32_t>{4, 4, 0}), n->words);
  EXPECT_EQ(L"T59901(T500)(T73499(3)(4))", n->text.substr(0, 26));
  // Period 2 while the party waits and leads: code 6.
  S().tournamentWait = S().partyWaiting = S().partyLeader = true;
  Tournament(4, 1, 2, -50, 371);
  PartyEntry(372, 4, 1, 4, "Ours");
  EXPECT_EQ((std::vector<uint32_t>{6, 4, 0}), Last(UI_MSG_TOURN_NOTICE)->words);
  EXPECT_EQ(0u, Last(UI_MSG_TOURN_NOTICE)->text.find(L"T59885"));
  // Types other than 0 and 1 give none; with none left the notice goes.
  Msg({369, 2});
  Msg({369, 3});
  Msg({369, 4});
  Tournament(6, 7, 1, 10);
  PartyEntry(372, 6, 1, 1);
  EXPECT_EQ((std::vector<uint32_t>{0, 0, 0}), Last(UI_MSG_TOURN_NOTICE)->words);
  EXPECT_EQ(7u, MissionCliGetTournament(6)->type);  // kept as sent
  // A type-0 tournament shows on maps of kind 15 only (the mission table
  // has none of that kind).
  const size_t before = Count(UI_MSG_TOURN_NOTICE);
  Tournament(8, 0, 1, 10);
  PartyEntry(372, 8, 1, 1);
  EXPECT_EQ(before, Count(UI_MSG_TOURN_NOTICE));
}

}  // namespace
