// Professions and attributes: pending raises and lowers against the
// server's values and acknowledgements, costs, and the attribute lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/charskill.h"
#include "ov/char/testing/agentdouble.h"
#include "ov/char/testing/sendtap.h"
#include "ov/const/const.h"

namespace {
// One recorded broadcast. For a changed attribute the value is the attribute id, for the other
// messages the second word of the pair.
struct Ui {
  uint32_t id, agent, value;
};
std::vector<Ui>           s_ui;
std::vector<std::wstring> s_log;
// Keeps only the four attribute messages, whose ids are consecutive; secondary bits and
// professions fall outside the range.
void                      OnBroadcast(uint32_t id, const void* data) {
  if (id < CHAR_UI_ATTRIB_LEFT || id > CHAR_UI_ATTRIB_CHANGED)
    return;
  Ui ui{id, 0, 0};
  // Both message structs start with the agent, so it can be read before the kind is known. The
  // second member is a pointer in one and a number in the other, hence the two branches.
  memcpy(&ui.agent, data, 4);
  if (id == CHAR_UI_ATTRIB_CHANGED)
    ui.value = static_cast<const CharCliAttribMsg*>(data)->record->attrib;
  else
    memcpy(&ui.value, static_cast<const uint8_t*>(data) + 4, 4);
  s_ui.push_back(ui);
}
void LogSink(int severity, const wchar_t* text) {
  // The attribute code logs dropped messages with severity 2, so counting these lines counts the
  // drops.
  if (severity >= 2)
    s_log.push_back(text);
}

constexpr uint32_t kControlled = 5, kHero = 9;
// The cost of raising from each level (the attribute point table).
constexpr int32_t kCost[] = {1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16, 20, -1};

// The attributes of a profession from the table.
std::vector<uint32_t> AttribsOf(uint32_t profession) {
  // Uses the same enumerator as the code under test, so the expected lists follow the attribute
  // table instead of fixed ids.
  std::vector<uint32_t> out;
  uint32_t              position = 0;
  for (uint32_t a; (a = ConstAttribEnumProfession(profession, &position)) < CHAR_ATTRIBS;)
    out.push_back(a);
  return out;
}
// The attribute list is sorted by id.
std::vector<uint32_t> SortedAttribsOf(uint32_t profession) {
  std::vector<uint32_t> out = AttribsOf(profession);
  std::sort(out.begin(), out.end());
  return out;
}

// Each test gets its own property context and character context, with agent 5 as the player's own.
// Tests on agent 9 avoid the chapter masks, which apply only to the controlled agent.
class CharAttrib : public testing::Test {
 protected:
  void SetUp() override {
    agentdouble::Reset();
    agentdouble::g_onBroadcast = OnBroadcast;
    sendtap::Open();
    s_ui.clear();
    s_log.clear();
    LogSinkRegister(LogSink);
    m_prop = PropContextCreate(PROP_CONTEXT_NO_HOOKS);
    // The property context has to be current before PropSet puts the character context into its
    // slot.
    PropContextSet(m_prop);
    PropSet(PROP_SLOT_CHAR, CharCliContextCreate());
    agentdouble::g_localPlayerId = 7;
    const uint32_t words[8]      = {};
    CharCliOnPlayer(7, kControlled, words, L"Aria");
    // A profession with attributes, one of them not primary-only.
    for (uint32_t p = 1; p < 11 && !m_prof; ++p)
      if (AttribsOf(p).size() >= 2)
        m_prof = p;
    // Stays 0 if no profession in the table has two attributes; the tests need a second one beside
    // m_attrib.
    ASSERT_TRUE(m_prof);
    m_attrib = AttribsOf(m_prof)[0];
  }
  void TearDown() override {
    // Taken down in reverse: the character context is destroyed while its slot can still be read,
    // and the property context goes once it is no longer current.
    CharCliContextDestroy(PropGet(PROP_SLOT_CHAR));
    PropSet(PROP_SLOT_CHAR, nullptr);
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
    LogSinkUnregister(LogSink);
    sendtap::Close();
  }
  // A hero with a state and the profession.
  void Hero(uint32_t points = 200) {
    CharCliOnAttribCreate(kHero, points, points);
    CharCliOnProfessions(kHero, m_prof, 0, 0);
    s_ui.clear();
  }
  // Dereferences without a check, so the agent must have a state first, for example through
  // Hero().
  const CharCliAttribRecord& R(uint32_t agent = kHero) { return *CharCliAttribGet(agent, m_attrib); }
  std::vector<uint32_t> Listed(uint32_t agent) {
    std::vector<uint32_t>      out;
    uint32_t                   index = 0;
    while (const CharCliAttribRecord* r = CharCliAttribEnum(agent, &index))
      out.push_back(r->attrib);
    return out;
  }

  PropContext* m_prop   = nullptr;
  uint32_t     m_prof   = 0;
  uint32_t     m_attrib = 0;
};

TEST_F(CharAttrib, Professions) {
  EXPECT_EQ(CharCliGetPrimaryProfession(kHero), 11u);
  EXPECT_EQ(CharCliGetSecondaryProfession(kHero), 11u);
  // No professions message came before, so the bits are dropped with one log line and the next 182
  // starts them at 0.
  CharCliOnSecondaryBits(kHero, 5);
  EXPECT_EQ(s_log.size(), 1u);
  CharCliOnProfessions(kHero, 3, 4, 1);
  EXPECT_EQ(CharCliGetSecondaryBits(kHero), 0u);
  CharCliOnSecondaryBits(kHero, 5);
  EXPECT_EQ(CharCliGetSecondaryBits(kHero), 5u);
  EXPECT_EQ(CharCliGetProfessionFlags(kHero), 1u);
  EXPECT_TRUE(CharCliHasProfession(kHero, 4));
  EXPECT_FALSE(CharCliHasProfession(kHero, 5));
  CharCliRemoveAgent(kHero);
  EXPECT_EQ(CharCliGetPrimaryProfession(kHero), 11u);
}

TEST_F(CharAttrib, CostsByLevel) {
  Hero(1000);
  EXPECT_EQ(Listed(kHero), SortedAttribsOf(m_prof));
  // The refund at a level is the cost of the step that led to it: at base 3 the next raise costs 4
  // and a lower returns 3.
  for (int32_t base = 0; base <= 12; ++base) {
    CharCliOnAttribSetOne(kHero, m_attrib, (uint32_t)base, (uint32_t)base);
    EXPECT_EQ(R().pointsCost, kCost[base]) << base;
    EXPECT_EQ(R().pointsRefund, base ? kCost[base - 1] : 0) << base;
  }
  // At 12 nothing happens; lowering from 12 returns 20.
  sendtap::Take();
  CharCliAttribRaise(kHero, m_attrib);
  EXPECT_TRUE(sendtap::Take().empty());
  CharCliAttribLower(kHero, m_attrib);
  // 1000 points plus the 20 paid for the step from 11 to 12. The messages in the loop set levels
  // without touching the points.
  EXPECT_EQ(CharCliAttribGetPointsAvail(kHero), 1020);
  EXPECT_EQ(R().baseValue, 11);
  auto sent = sendtap::Take();
  ASSERT_EQ(sent.size(), 1u);
  // The words are the message number, the agent, sequence 0 as the first one taken, and the
  // attribute.
  EXPECT_EQ(std::vector<uint32_t>(sent[0].begin(), sent[0].begin() + 4), (std::vector<uint32_t>{12, kHero, 0, m_attrib}));
  // Another profession's attribute cannot be raised.
  const uint32_t other = AttribsOf(m_prof % 10 + 1)[0];
  // The profession above is the next one, with 10 wrapping round to 1. Its attribute is empty and
  // leaves the list again, but CharCliAttribGet still reads the record by id.
  CharCliOnAttribSetOne(kHero, other, 0, 0);
  EXPECT_EQ(CharCliAttribGet(kHero, other)->pointsCost, -1);
}

TEST_F(CharAttrib, RaiseThenServerValuesThenAcknowledgement) {
  Hero(10);
  CharCliAttribRaise(kHero, m_attrib);
  EXPECT_EQ(R().baseValue, 1);
  EXPECT_EQ(R().value, 1);
  EXPECT_EQ(CharCliAttribGetPointsAvail(kHero), 9);
  auto sent = sendtap::Take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(std::vector<uint32_t>(sent[0].begin(), sent[0].begin() + 4), (std::vector<uint32_t>{13, kHero, 0, m_attrib}));
  // 56 while the raise is pending: the received points minus its cost.
  CharCliOnAttribPointsAvail(kHero, 9);
  EXPECT_EQ(CharCliAttribGetPointsAvail(kHero), 8);
  // The server's new values, then its acknowledgement.
  CharCliOnAttribSetOne(kHero, m_attrib, 1, 3);
  // The server's base 1 plus the pending raise. The value is 3 + 1 = 4 at this moment, and the
  // acknowledgement brings it back to 3.
  EXPECT_EQ(R().baseValue, 2);
  CharCliOnAttribAck(kHero, 0);
  EXPECT_EQ(R().baseValue, 1);
  EXPECT_EQ(R().value, 3);
  // The 8 shown while pending plus the 1 the raise had taken, which is the number the server sent.
  EXPECT_EQ(CharCliAttribGetPointsAvail(kHero), 9);
  EXPECT_EQ(R().pointsCost, 2);
}

TEST_F(CharAttrib, SequenceNumbersAreReusedLastFreedFirst) {
  Hero(100);
  const uint32_t second = AttribsOf(m_prof)[1];
  CharCliAttribRaise(kHero, m_attrib);
  CharCliAttribRaise(kHero, second);
  // Frees 0 first and then 1, so 1 lies on top of the stack. The third raise below finds it empty
  // and takes the new number 2.
  CharCliOnAttribAck(kHero, 0);
  CharCliOnAttribAck(kHero, 1);
  sendtap::Take();
  CharCliAttribRaise(kHero, m_attrib);
  CharCliAttribRaise(kHero, m_attrib);
  CharCliAttribRaise(kHero, m_attrib);
  auto sent = sendtap::Take();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0][2], 1u);
  EXPECT_EQ(sent[1][2], 0u);
  EXPECT_EQ(sent[2][2], 2u);
}

// Faults from the server: ids and bases beyond the tables, a second 55 and
// an acknowledgement out of order.
TEST_F(CharAttrib, MalformedMessagesAreDropped) {
  Hero(10);
  CharCliAttribRaise(kHero, m_attrib);
  s_ui.clear();
  s_log.clear();
  CharCliOnAttribSetOne(kHero, 51, 1, 1);
  CharCliOnAttribSetOne(kHero, 255, 1, 1);
  CharCliOnAttribSetOne(kHero, m_attrib, 13, 13);
  // The first entry is valid and only the second is not, which shows that nothing is stored before
  // the whole message has been checked.
  const uint32_t attribs[] = {m_attrib, 60}, bases[] = {2, 2}, values[] = {2, 2};
  CharCliOnAttribSetAll(kHero, 2, attribs, bases, values);
  const uint32_t bases13[] = {2, 13};
  const uint32_t attribs2[] = {m_attrib, AttribsOf(m_prof)[1]};
  CharCliOnAttribSetAll(kHero, 2, attribs2, bases13, values);
  // One line for each of the five messages: the check stops at the first bad entry.
  EXPECT_EQ(s_log.size(), 5u);
  EXPECT_TRUE(s_ui.empty());
  // The pending raise from the start is still in place; none of the dropped messages undid it.
  EXPECT_EQ(R().baseValue, 1);
  // An acknowledgement that is not the oldest pending one changes nothing.
  CharCliOnAttribAck(kHero, 7);
  EXPECT_EQ(R().baseValue, 1);
  EXPECT_EQ(CharCliAttribGetPointsAvail(kHero), 9);
  CharCliOnAttribAck(kHero, 0);
  CharCliOnAttribAck(kHero, 0);  // none pending
  EXPECT_EQ(R().baseValue, 0);
  EXPECT_EQ(CharCliAttribGetPointsAvail(kHero), 10);
  // A second 55 replaces the points, keeping one state.
  CharCliOnAttribCreate(kHero, 30, 40);
  EXPECT_EQ(CharCliAttribGetPointsAvail(kHero), 30);
  EXPECT_EQ(CharCliAttribGetPointsTotal(kHero), 40u);
  // The second creation must not empty the list or add a second entry for the agent.
  EXPECT_EQ(Listed(kHero), SortedAttribsOf(m_prof));
}

TEST_F(CharAttrib, SetAllDropsPendingChanges) {
  Hero(100);
  CharCliAttribRaise(kHero, m_attrib);
  const uint32_t attribs[] = {m_attrib}, bases[] = {4}, values[] = {6};
  CharCliOnAttribSetAll(kHero, 1, attribs, bases, values);
  EXPECT_EQ(R().baseValue, 4);
  EXPECT_EQ(R().value, 6);
  // The raise took 1 of the 100 points and the message undoes it. The base is 4 and not 5 because
  // the raise isn't replayed.
  EXPECT_EQ(CharCliAttribGetPointsAvail(kHero), 100);
  CharCliOnAttribAck(kHero, 0);  // dropped already
  EXPECT_EQ(R().baseValue, 4);
}

TEST_F(CharAttrib, ListFollowsProfessionsAndChapters) {
  Hero();
  const uint32_t second = AttribsOf(m_prof)[1];
  // Gives one attribute a level so that it outlives the loss of its profession below.
  CharCliOnAttribSetOne(kHero, second, 2, 2);
  s_ui.clear();
  // The profession lost: base-0 attributes leave, the raised one stays.
  CharCliOnProfessions(kHero, 0, 0, 0);
  EXPECT_EQ(Listed(kHero), std::vector<uint32_t>{second});
  size_t left = 0;
  for (const Ui& u : s_ui)
    left += u.id == CHAR_UI_ATTRIB_LEFT;
  // One message for each attribute at 0; only the one at level 2 stays.
  EXPECT_EQ(left, AttribsOf(m_prof).size() - 1);
  // The controlled agent: professions of chapters closed to the account
  // join no list; the open ones do.
  CharCliOnAttribCreate(kControlled, 10, 10);
  // No chapter bit is set, so the controlled agent's own primary profession adds nothing.
  agentdouble::g_chapterMask = 0;
  CharCliOnProfessions(kControlled, m_prof, 0, 0);
  EXPECT_TRUE(Listed(kControlled).empty());
  // Opens just the chapter of m_prof. Sending the same professions again is enough to rebuild the
  // list.
  agentdouble::g_chapterMask = 1u << ConstCharGetProfessionChapter(m_prof);
  CharCliOnProfessions(kControlled, m_prof, 0, 0);
  EXPECT_EQ(Listed(kControlled), SortedAttribsOf(m_prof));
  // A PvP character uses the PvP mask.
  agentdouble::g_pvpChapterMask = 0;
  // The last argument sets the PvP flag. The normal mask is still open, so the list can only empty
  // if the PvP mask is the one used.
  CharCliOnProfessions(kControlled, m_prof, 0, 1);
  EXPECT_TRUE(Listed(kControlled).empty());
}
}  // namespace
