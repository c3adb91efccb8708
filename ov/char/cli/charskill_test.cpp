// Skill bars and the skill inventory on the agent double, with every UI
// payload and sent message read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "base/rtl/time.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/charskill.h"
#include "ov/char/testing/agentdouble.h"
#include "ov/char/testing/sendtap.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"

namespace {
using agentdouble::g_calls;

// One captured broadcast. The payload is kept as raw 32-bit words, so floats and integers are
// compared the same way, floats through Bits().
struct Ui {
  uint32_t              id;
  std::vector<uint32_t> words;
};
// File-wide because the double's broadcast hook and the log sink are plain functions with no user
// pointer. SetUp empties both, so nothing carries over from one test to the next.
std::vector<Ui>           s_ui;
std::vector<std::wstring> s_log;

// The number of words OnBroadcast copies out of a payload. It must agree with the layouts listed
// beside the message ids in charskill.h: a larger number would read past the sender's struct, a
// smaller one would hide fields from the comparisons. Ids without an entry give 0 and are recorded
// without words.
uint32_t PayloadWords(uint32_t id) {
  switch (id) {
    case CHAR_UI_SKILL_COPY_ADDED: return 3;
    case CHAR_UI_ADRENALINE_GAIN: return 2;
    case CHAR_UI_ADRENALINE:
    case CHAR_UI_SKILL_BAR: return 1;
    case CHAR_UI_HOTKEY_FLAG: return 3;
    case CHAR_UI_SKILL_PENDING:
    case CHAR_UI_HOTKEY_ACTIVE: return 4;
    case CHAR_UI_RECHARGE: return 5;
    case CHAR_UI_SKILL_COPY_REMOVED: return 2;
    default: return 0;
  }
}
void OnBroadcast(uint32_t id, const void* data) {
  Ui ui{id, {}};
  // For this id the data pointer is itself the target skill and not an address, so it is converted
  // and must not reach the memcpy below.
  if (id == CHAR_UI_SUBSTITUTED)
    ui.words.push_back((uint32_t)(uintptr_t)data);
  else if (uint32_t n = PayloadWords(id)) {
    // The words are copied here, during the call, so a record does not depend on how long the
    // sender's payload lives.
    ui.words.resize(n);
    memcpy(ui.words.data(), data, 4 * n);
  }
  s_ui.push_back(ui);
}
// Keeps texts of severity 2 and up, so the tests that count log lines are not disturbed by lower
// severities.
void LogSink(int severity, const wchar_t* text) {
  if (severity >= 2)
    s_log.push_back(text);
}
// The bit pattern of a float, taken with memcpy because a pointer cast would break the aliasing
// rules. For example, 25.0f gives 0x41C80000.
uint32_t Bits(float f) {
  uint32_t w;
  memcpy(&w, &f, 4);
  return w;
}

// SetUp makes kAgent the controlled agent; kHero stands for another agent, which has no bar until
// a test sends a creating one.
constexpr uint32_t kAgent = 5, kHero = 9;

// Skills of the table with and without adrenaline (the table is the oracle).
uint32_t SkillWithAdrenaline(uint32_t nth) {
  // nth goes down just on rows that qualify, because && stops before it on the others. With nth 1
  // the first match compares 1 with 0, fails and leaves 0; the second match is returned. Skill 0
  // is skipped, so 0 is free to mean "none found".
  for (uint32_t s = 1; s < SKILLS; ++s)
    if (const ConstSkill* row = ConstSkillFind(s); row && row->adrenaline >= 50 && nth-- == 0)
      return s;
  return 0;
}
uint32_t SkillWithoutAdrenaline() {
  for (uint32_t s = 1; s < SKILLS; ++s)
    if (const ConstSkill* row = ConstSkillFind(s); row && !row->adrenaline)
      return s;
  return 0;
}

// Builds a fresh property context, clock and char context for each test, then plays in the local
// player, so a test starts with a controlled agent that has no skill bar yet.
class CharSkill : public testing::Test {
 protected:
  void SetUp() override {
    agentdouble::Reset();
    agentdouble::g_onBroadcast = OnBroadcast;
    sendtap::Open();
    s_ui.clear();
    s_log.clear();
    LogSinkRegister(LogSink);
    // The new property context must be current before the PropSet calls below, which name a slot
    // but no context. The char context likewise goes into its slot before CharCliGetContext
    // fetches it.
    m_prop = PropContextCreate(PROP_CONTEXT_NO_HOOKS);
    PropContextSet(m_prop);
    PropSet(PROP_SLOT_CLOCK, &m_clock);
    TimeSourceSetContext();
    PropSet(PROP_SLOT_CHAR, CharCliContextCreate());
    ctx = CharCliGetContext();
    // The controlled agent: the local player 7's agent.
    agentdouble::g_localPlayerId = 7;
    // The local player id is set before this player message arrives, so that player 7's agent is
    // taken as the controlled one. The pending test relies on it: message 227 is treated
    // differently for that agent.
    const uint32_t words[8]      = {};
    CharCliOnPlayer(7, kAgent, words, L"Aria");
    // The player message may leave broadcasts and calls behind. Dropping them lets the tests count
    // from zero.
    s_ui.clear();
    g_calls.clear();
  }
  // Undoes SetUp from the inside out: the char context is destroyed while its property context is
  // still current, and the property context is made non-current before it is destroyed.
  void TearDown() override {
    CharCliContextDestroy(PropGet(PROP_SLOT_CHAR));
    PropSet(PROP_SLOT_CHAR, nullptr);
    PropSet(PROP_SLOT_CLOCK, nullptr);
    TimeSourceSetPlatform();
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
    LogSinkUnregister(LogSink);
    sendtap::Close();
  }
  // Feeds message 217 and drops its broadcasts, but leaves g_calls alone. The count comes from
  // skills alone, so copies must hold at least as many entries.
  void Bar(uint32_t agent, std::vector<uint32_t> skills, std::vector<uint32_t> copies, uint32_t create = 1) {
    CharCliOnSkillBar(agent, (uint32_t)skills.size(), skills.data(), copies.data(), create);
    s_ui.clear();
  }
  // The whole bar as one comparable list, with the skill in the high half and the copy in the low
  // half. Skill 23 copy 1 becomes 23 << 16 | 1, and an empty hot key reads as 0.
  std::vector<uint32_t> Skills(uint32_t agent) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < CHAR_SKILL_HOTKEYS; ++i) {
      uint32_t s, c;
      CharCliHotKeyGetSkill(agent, i, &s, &c);
      out.push_back(s << 16 | c);
    }
    return out;
  }
  void SetNow(uint32_t ms) { m_clock.ms = ms; }

  // The property context holds a pointer to this member, so TearDown clears the slot before the
  // fixture goes away.
  TimeContextClock m_clock  = {1, 1000};
  PropContext*     m_prop   = nullptr;
  CharCliContext*  ctx      = nullptr;
};

TEST_F(CharSkill, OnlyACreatingBarMakesAState) {
  // The agent has no bar and create is 0, so the message is dropped. The hot key flag that follows
  // finds no bar either: no broadcast, and the reader gives its neutral value.
  CharCliOnSkillBar(kHero, 0, nullptr, nullptr, 0);
  CharCliOnHotKeyFlag(kHero, 1, 1);
  EXPECT_TRUE(s_ui.empty());
  EXPECT_FALSE(CharCliHotKeyGetFlag(kHero, 1));
  const uint32_t skills[] = {11, 12}, copies[] = {0, 3};
  CharCliOnSkillBar(kHero, 2, skills, copies, 1);
  ASSERT_EQ(s_ui.size(), 1u);
  EXPECT_EQ(s_ui[0].id, CHAR_UI_SKILL_BAR);
  EXPECT_EQ(s_ui[0].words, std::vector<uint32_t>{kHero});
  EXPECT_EQ(Skills(kHero), (std::vector<uint32_t>{11 << 16, 12 << 16 | 3, 0, 0, 0, 0, 0, 0}));
  // 247: the bar goes.
  CharCliRemoveAgent(kHero);
  EXPECT_EQ(Skills(kHero), std::vector<uint32_t>(8, 0));
}

// 217 without create keeps adrenaline and recharge of each pair still on
// the bar, wherever it moved; new pairs start empty.
TEST_F(CharSkill, ServerBarKeepsStateOfPairsThatStay) {
  Bar(kAgent, {21, 22, 23}, {0, 0, 1});
  CharCliOnAdrenalineSet(kAgent, 22, 0, 40);
  CharCliOnRechargeDisabled(kAgent, 23, 1);
  // Mask 0x7 sets the flags of hot keys 0 to 2, all three of which are refilled below, so a flag
  // that survived would show.
  CharCliOnHotKeyFlags(kAgent, 0x7);
  CharCliOnHotKeyActive(kAgent, 21, 0);
  // Pair 23/1 moves from hot key 2 to 0 and takes its endless recharge along; pair 22/0 moves from
  // 1 to 2 with its adrenaline of 40; 30 is new. Flags and the active mark are not carried over.
  Bar(kAgent, {23, 30, 22}, {1, 0, 0}, 0);
  EXPECT_EQ(Skills(kAgent), (std::vector<uint32_t>{23 << 16 | 1, 30 << 16, 22 << 16, 0, 0, 0, 0, 0}));
  EXPECT_EQ(CharCliHotKeyGetAdrenaline(kAgent, 2), 40u);
  EXPECT_EQ(CharCliHotKeyGetRecharge(kAgent, 0), (uint32_t)CHAR_RECHARGE_ENDLESS_REMAINING);
  EXPECT_EQ(CharCliHotKeyGetRecharge(kAgent, 1), 0u);
  EXPECT_FALSE(CharCliHotKeyGetFlag(kAgent, 0));
  EXPECT_FALSE(CharCliHotKeyIsActive(kAgent, 0));
}

TEST_F(CharSkill, FlagsAndActiveHotKey) {
  Bar(kAgent, {21, 22}, {0, 0});
  CharCliOnHotKeyFlag(kAgent, 3, 1);
  ASSERT_EQ(s_ui.size(), 1u);
  EXPECT_EQ(s_ui[0].words, (std::vector<uint32_t>{kAgent, 3, 1}));
  // 100: one message per changed bit, in index order; unchanged: none.
  s_ui.clear();
  // 0x81 is bits 0 and 7, while hot key 3 is still on from above. Bits 0, 3 and 7 therefore
  // differ, and 3 is reported as switched off.
  CharCliOnHotKeyFlags(kAgent, 0x81);
  ASSERT_EQ(s_ui.size(), 3u);
  EXPECT_EQ(s_ui[0].words, (std::vector<uint32_t>{kAgent, 0, 1}));
  EXPECT_EQ(s_ui[1].words, (std::vector<uint32_t>{kAgent, 3, 0}));
  EXPECT_EQ(s_ui[2].words, (std::vector<uint32_t>{kAgent, 7, 1}));
  s_ui.clear();
  CharCliOnHotKeyFlags(kAgent, 0x81);
  EXPECT_TRUE(s_ui.empty());
  // 103 and 104.
  CharCliOnHotKeyActive(kAgent, 21, 0);
  CharCliOnHotKeyActive(kAgent, 21, 0);  // already active: nothing
  CharCliOnHotKeyActive(kAgent, 99, 0);  // held by none: nothing
  // Activating 22 first reports 21 as inactive, then 22 as active. With 21's own activation before
  // it and one deactivation after it, that makes four messages; the second deactivation finds
  // nothing active.
  CharCliOnHotKeyActive(kAgent, 22, 0);
  CharCliOnHotKeyInactive(kAgent);
  CharCliOnHotKeyInactive(kAgent);
  ASSERT_EQ(s_ui.size(), 4u);
  EXPECT_EQ(s_ui[0].words, (std::vector<uint32_t>{kAgent, 21, 0, 1}));
  EXPECT_EQ(s_ui[1].words, (std::vector<uint32_t>{kAgent, 21, 0, 0}));
  EXPECT_EQ(s_ui[2].words, (std::vector<uint32_t>{kAgent, 22, 0, 1}));
  EXPECT_EQ(s_ui[3].words, (std::vector<uint32_t>{kAgent, 22, 0, 0}));
}

// A hot key index above 7 from the server is logged and ignored.
TEST_F(CharSkill, HotKeyIndexBeyondTheBarIsIgnored) {
  Bar(kAgent, {21}, {0});
  // 8 is the first index past the bar and also the value of CHAR_HOTKEY_NONE. Three indices
  // through two handlers give the six log lines expected below.
  for (uint32_t hotKey : {8u, 200u, 255u}) {
    CharCliOnHotKeyFlag(kAgent, hotKey, 1);
    CharCliOnHotKeySet(kAgent, hotKey, 44, 0);
  }
  EXPECT_TRUE(s_ui.empty());
  EXPECT_EQ(s_log.size(), 6u);
  EXPECT_EQ(Skills(kAgent), (std::vector<uint32_t>{21 << 16, 0, 0, 0, 0, 0, 0, 0}));
  CharCliOnHotKeySet(kAgent, 7, 44, 2);
  EXPECT_EQ(Skills(kAgent)[7], 44u << 16 | 2);
}

TEST_F(CharSkill, AdrenalineGainsCommitFirstInFirstOut) {
  const uint32_t a = SkillWithAdrenaline(0), b = SkillWithAdrenaline(1), none = SkillWithoutAdrenaline();
  ASSERT_TRUE(a && b && none);
  // The row's requirement is the cap on shown adrenaline. The helper picks rows that need at least
  // 50, so the gains of 10 and 7 below stay under it.
  const uint32_t reqA = ConstSkillFind(a)->adrenaline;
  Bar(kAgent, {a, b, none, a}, {0, 0, 0, 1});
  Bar(kHero, {b}, {0});
  CharCliOnRechargeStart(kAgent, b, 0, 5);  // recharging: untouched
  s_ui.clear();
  CharCliOnAdrenalineGain(kAgent, 10);
  CharCliOnAdrenalineGain(kHero, 7);
  ASSERT_EQ(s_ui.size(), 2u);
  EXPECT_EQ(s_ui[0].id, CHAR_UI_ADRENALINE_GAIN);
  // The payload carries a fixed 25.0f, not the 10 that was gained.
  EXPECT_EQ(s_ui[0].words, (std::vector<uint32_t>{kAgent, Bits(25.0f)}));
  // Not shown before the commit; commits run in arrival order.
  EXPECT_EQ(CharCliHotKeyGetAdrenaline(kAgent, 0), 0u);
  ASSERT_EQ(agentdouble::ViewQueueLength(), 2u);
  s_ui.clear();
  agentdouble::RunViewQueue();
  ASSERT_EQ(s_ui.size(), 2u);
  EXPECT_EQ(s_ui[0].words, std::vector<uint32_t>{kAgent});
  EXPECT_EQ(s_ui[1].words, std::vector<uint32_t>{kHero});
  EXPECT_EQ(CharCliHotKeyGetAdrenaline(kAgent, 0), 10u);
  EXPECT_EQ(CharCliHotKeyGetAdrenaline(kAgent, 1), 0u);
  EXPECT_EQ(CharCliHotKeyGetAdrenaline(kAgent, 2), 0u);
  EXPECT_EQ(CharCliHotKeyGetAdrenaline(kAgent, 3), 10u);
  EXPECT_EQ(CharCliHotKeyGetAdrenaline(kHero, 0), 7u);
  // Never beyond the requirement; a gain that would wrap saturates.
  CharCliOnAdrenalineGain(kAgent, 0xFFFFFFF0u);
  agentdouble::RunViewQueue();
  EXPECT_EQ(CharCliHotKeyGetAdrenaline(kAgent, 0), reqA);
  // A bar with nothing qualifying queues nothing.
  Bar(kHero, {none}, {0}, 0);
  CharCliOnAdrenalineGain(kHero, 5);
  EXPECT_EQ(agentdouble::ViewQueueLength(), 0u);
  // A commit with an empty queue does nothing.
  s_ui.clear();
  CharCliSkillBarCommit();
  EXPECT_TRUE(s_ui.empty());
}

TEST_F(CharSkill, SpendingLowersTheOthersBy25) {
  Bar(kAgent, {21, 22, 23, 24}, {0, 0, 0, 0});
  // Once 21 is spent, the others go 26 to 1, 25 to 0 and 3 to 0: the subtraction stops at 0 and
  // does not wrap.
  const uint32_t values[] = {50, 26, 25, 3};
  for (uint32_t i = 0; i < 4; ++i)
    CharCliOnAdrenalineSet(kAgent, 21 + i, 0, values[i]);
  s_ui.clear();
  CharCliOnAdrenalineSpent(kAgent, 21, 0);
  const uint32_t expected[] = {0, 1, 0, 0};
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(CharCliHotKeyGetAdrenaline(kAgent, i), expected[i]) << i;
  // One message covers the whole bar, however many hot keys changed.
  ASSERT_EQ(s_ui.size(), 1u);
  EXPECT_EQ(s_ui[0].id, CHAR_UI_ADRENALINE);
  // A pair no hot key holds: nothing.
  s_ui.clear();
  CharCliOnAdrenalineSpent(kAgent, 99, 0);
  CharCliOnAdrenalineSet(kAgent, 99, 0, 5);
  EXPECT_TRUE(s_ui.empty());
}

TEST_F(CharSkill, Recharges) {
  Bar(kAgent, {21, 22}, {0, 0});
  // Adrenaline is shown on this hot key, so the recharge start below announces CHAR_UI_ADRENALINE
  // before its own message.
  CharCliOnAdrenalineSet(kAgent, 21, 0, 30);
  s_ui.clear();
  SetNow(5000);
  // Three seconds from 5000 end at 8000, so the reading at 7999 is 1.
  CharCliOnRechargeStart(kAgent, 21, 0, 3);
  ASSERT_EQ(s_ui.size(), 2u);
  EXPECT_EQ(s_ui[0].id, CHAR_UI_ADRENALINE);
  EXPECT_EQ(s_ui[1].words, (std::vector<uint32_t>{kAgent, 21, 0, Bits(3.0f), Bits(3.0f)}));
  EXPECT_EQ(CharCliHotKeyGetRecharge(kAgent, 0), 3000u);
  SetNow(7999);
  EXPECT_EQ(CharCliHotKeyGetRecharge(kAgent, 0), 1u);
  SetNow(9000);  // past the end: 1 until the server clears it
  EXPECT_EQ(CharCliHotKeyGetRecharge(kAgent, 0), 1u);
  CharCliOnRechargeClear(kAgent, 21, 0);
  EXPECT_EQ(CharCliHotKeyGetRecharge(kAgent, 0), 0u);
  // An end that would land on 0 or 0xFFFFFFFF moves on.
  SetNow(0xFFFFFFFFu - 1000 + 1);
  CharCliOnRechargeStart(kAgent, 21, 0, 1);
  SetNow(0);
  EXPECT_EQ(CharCliHotKeyGetRecharge(kAgent, 0), 1u);
  // Here two seconds would end on 0xFFFFFFFF, the value of CHAR_RECHARGE_NEVER. The end skips that
  // and 0 as well and lands on 1, which is 2002 ms away.
  SetNow(0xFFFFFFFFu - 2000);
  CharCliOnRechargeStart(kAgent, 21, 0, 2);
  EXPECT_EQ(CharCliHotKeyGetRecharge(kAgent, 0), 2002u);  // past 0xFFFFFFFF and 0
  // Across the clock's wrap, a long recharge still reads as running.
  SetNow(0xFFFFF000u);
  CharCliOnRechargeStart(kAgent, 21, 0, 100);
  // From 0xFFFFF000 to 0x1000 the clock advances 0x2000, or 8192 ms, leaving 91808 of the 100000.
  // A plain comparison of end and now could misjudge this, since the clock has wrapped.
  SetNow(0x00001000u);
  EXPECT_EQ(CharCliHotKeyGetRecharge(kAgent, 0), 100000u - 0x2000u);
  // Seconds whose product wraps 32 bits: clamped, not short.
  SetNow(1000);
  // 5,000,000 s are 5,000,000,000 ms, which in 32 bits would wrap to 705,032,704. That is below
  // 0x70000000, so the bound tells a clamped product from a wrapped one.
  CharCliOnRechargeStart(kAgent, 21, 0, 5000000);
  EXPECT_GT(CharCliHotKeyGetRecharge(kAgent, 0), 0x70000000u);
  // 231: remaining seconds, clamped beyond the conversion's 4,194 s.
  s_ui.clear();
  // The message gives the total before the remaining time, while the UI payload has the remaining
  // time first.
  CharCliOnRecharge(kAgent, 22, 0, 20, Bits(12.5f));
  EXPECT_EQ(CharCliHotKeyGetRecharge(kAgent, 1), 12500u);
  ASSERT_EQ(s_ui.size(), 1u);
  EXPECT_EQ(s_ui[0].words, (std::vector<uint32_t>{kAgent, 22, 0, Bits(12.5f), Bits(20.0f)}));
  CharCliOnRecharge(kAgent, 22, 0, 99999, Bits(10000.0f));
  EXPECT_EQ(CharCliHotKeyGetRecharge(kAgent, 1), 4194303u);
  // A remaining time that is not a number reads as 1, like a recharge past its end, whereas 0.0
  // makes the hot key ready.
  CharCliOnRecharge(kAgent, 22, 0, 20, Bits(NAN));
  EXPECT_EQ(CharCliHotKeyGetRecharge(kAgent, 1), 1u);
  CharCliOnRecharge(kAgent, 22, 0, 20, Bits(0.0f));
  EXPECT_EQ(CharCliHotKeyGetRecharge(kAgent, 1), 0u);
  // 230: endless.
  s_ui.clear();
  CharCliOnRechargeDisabled(kAgent, 22, 0);
  ASSERT_EQ(s_ui.size(), 1u);  // no adrenaline was shown
  EXPECT_EQ(s_ui[0].words, (std::vector<uint32_t>{kAgent, 22, 0, Bits(INFINITY), Bits(INFINITY)}));
}

TEST_F(CharSkill, PendingEntriesAreCounted) {
  Bar(kAgent, {21}, {0});
  Bar(kHero, {21}, {0});
  CharCliSkillBarAddPending(kAgent, 21, 0);
  // The second add for the same pair raises its count without a message, so two releases are
  // needed before the entry goes.
  CharCliSkillBarAddPending(kAgent, 21, 0);
  ASSERT_EQ(s_ui.size(), 1u);
  EXPECT_EQ(s_ui[0].words, (std::vector<uint32_t>{kAgent, 21, 0, 1}));
  EXPECT_TRUE(CharCliHotKeyIsPending(kAgent, 0));
  // 227 for the controlled agent changes nothing; for a hero it adds.
  CharCliOnSkillPending(kAgent, 21, 0);
  CharCliOnSkillPending(kHero, 21, 0);
  EXPECT_TRUE(CharCliHotKeyIsPending(kHero, 0));
  s_ui.clear();
  CharCliOnSkillRelease(kAgent, 21, 0);
  EXPECT_TRUE(s_ui.empty());
  EXPECT_TRUE(CharCliHotKeyIsPending(kAgent, 0));
  CharCliOnSkillRelease(kAgent, 21, 0);
  ASSERT_EQ(s_ui.size(), 1u);
  EXPECT_EQ(s_ui[0].words, (std::vector<uint32_t>{kAgent, 21, 0, 0}));
  EXPECT_FALSE(CharCliHotKeyIsPending(kAgent, 0));
  s_log.clear();
  // The count is used up, so a further release finds no entry and is logged.
  CharCliOnSkillRelease(kAgent, 21, 0);
  ASSERT_EQ(s_log.size(), 1u);
  EXPECT_EQ(s_log[0], L"Pending skill 21 copy 0 not found");
}

TEST_F(CharSkill, Inventory) {
  // Bit n of word w stands for skill 32 * w + n: 0x6 has bits 1 and 2, and bit 0 of word 2 is
  // skill 64.
  const uint32_t words[] = {0x6, 0, 0x1};  // skills 1, 2 and 64
  CharCliOnSkillBits(3, words);
  ASSERT_EQ(s_ui.size(), 1u);
  EXPECT_EQ(s_ui[0].id, CHAR_UI_SKILL_BITS);
  // The 3 is the new total, not an addition to the one copy already held. Copies count from 0, so
  // the highest is 2, and the -1 reads back as 0xFFFFFFFF.
  CharCliOnSkillAdd(2, 3);
  EXPECT_EQ(s_ui[1].words, (std::vector<uint32_t>{2, 2, 0xFFFFFFFF}));
  std::vector<uint32_t> listed;
  uint32_t              index = 0, skill, copies;
  // The enumeration moves index on by itself, so it must start at 0 and be left alone between
  // calls. The failing last call sets skill to 0, as checked below.
  while (CharCliSkillEnum(&index, &skill, &copies))
    listed.push_back(skill << 16 | copies);
  EXPECT_EQ(listed, (std::vector<uint32_t>{1 << 16 | 1, 2 << 16 | 3, 64 << 16 | 1}));
  EXPECT_EQ(skill, 0u);
  // 220: 0 clears, below 2 drops the count, 2 or more stores it.
  CharCliOnSkillCopies(2, 1);
  EXPECT_EQ(CharCliSkillGetCopies(2), 1u);
  // Skill 70 was not in the inventory; a count of 2 or more brings it in.
  CharCliOnSkillCopies(70, 4);
  EXPECT_EQ(CharCliSkillGetCopies(70), 4u);
  CharCliOnSkillCopies(1, 0);
  EXPECT_EQ(CharCliSkillGetCopies(1), 0u);
  // 221: one message per copy, the highest first.
  s_ui.clear();
  CharCliOnSkillRemove(70);
  ASSERT_EQ(s_ui.size(), 4u);
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(s_ui[i].words, (std::vector<uint32_t>{70, 3 - i}));
  EXPECT_EQ(CharCliSkillGetCopies(70), 0u);
  // Counts no removal could walk are refused.
  s_ui.clear();
  CharCliOnSkillAdd(80, 0xFFFFFFFF);
  CharCliOnSkillAdd(80, 0);
  EXPECT_TRUE(s_ui.empty());
  EXPECT_EQ(CharCliSkillGetCopies(80), 0u);
}

TEST_F(CharSkill, Substitution) {
  CharCliOnSkillAdd(21, 2);
  Bar(kAgent, {21, 21, 5}, {0, 1, 0});
  s_ui.clear();
  // 21/0 becomes 30/0 on hot key 0. One copy of 21 remains, and copies are numbered from 0, so the
  // former 21/1 on hot key 1 is renumbered to 21/0.
  CharCliOnSkillSubstitute(30, 21, 0);
  EXPECT_EQ(Skills(kAgent), (std::vector<uint32_t>{30 << 16, 21 << 16, 5 << 16, 0, 0, 0, 0, 0}));
  EXPECT_EQ(CharCliSkillGetCopies(21), 1u);
  EXPECT_EQ(CharCliSkillGetCopies(30), 1u);
  // The order is fixed: target added, source copy removed, the bar, and last the substitution
  // itself.
  ASSERT_EQ(s_ui.size(), 4u);
  EXPECT_EQ(s_ui[0].words, (std::vector<uint32_t>{30, 0, 0xFFFFFFFF}));
  EXPECT_EQ(s_ui[1].words, (std::vector<uint32_t>{21, 0}));
  EXPECT_EQ(s_ui[2].words, std::vector<uint32_t>{kAgent});
  EXPECT_EQ(s_ui[3].id, CHAR_UI_SUBSTITUTED);
  EXPECT_EQ(s_ui[3].words, std::vector<uint32_t>{30});
  // The last copy: the bit goes.
  CharCliOnSkillSubstitute(31, 21, 0);
  EXPECT_EQ(CharCliSkillGetCopies(21), 0u);
  EXPECT_EQ(Skills(kAgent)[1], 31u << 16);
  // Against the preconditions: logged and ignored, nothing changes.
  CharCliOnSkillAdd(40, 2);
  CharCliOnSkillAdd(41, 1);
  s_ui.clear();
  s_log.clear();
  CharCliOnSkillSubstitute(40, 40, 0);  // target is the source
  CharCliOnSkillSubstitute(40, 41, 0);  // target holds a count entry
  CharCliOnSkillSubstitute(42, 41, 1);  // copy not below the copies
  CharCliOnSkillSubstitute(42, 43, 0);  // source not in the inventory
  EXPECT_TRUE(s_ui.empty());
  EXPECT_EQ(s_log.size(), 4u);
  EXPECT_EQ(CharCliSkillGetCopies(40), 2u);
  EXPECT_EQ(CharCliSkillGetCopies(41), 1u);
  EXPECT_EQ(CharCliSkillGetCopies(42), 0u);
}

TEST_F(CharSkill, SkillsBeyondTheTable) {
  // SKILLS is the first id without a table row, and 0xFFFF lies further out. Such ids may sit on a
  // bar and in the inventory, so code that looks up their row must cope with finding none.
  Bar(kAgent, {SKILLS, 0xFFFF}, {0, 0});
  // On a game map setting a hot key also goes through the skill's effects to preload models, so
  // the next call covers that lookup for an id without a row.
  agentdouble::g_map = MISSION_MAP_GAME;
  CharCliOnHotKeySet(kAgent, 2, 0xFFFF, 1);
  CharCliOnAdrenalineGain(kAgent, 50);
  EXPECT_EQ(agentdouble::ViewQueueLength(), 0u);
  CharCliOnSkillAdd(0xFFFF, 1);
  CharCliOnSkillSubstitute(SKILLS + 1, 0xFFFF, 0);
  EXPECT_EQ(CharCliSkillGetCopies(SKILLS + 1), 1u);
}

TEST_F(CharSkill, EffectModelsPreloadOnGameMaps) {
  // A skill whose effects have models (the table is the oracle).
  uint32_t                 skill = 0;
  std::vector<std::string> expected;
  for (uint32_t s = 1; s < SKILLS && !skill; ++s) {
    const ConstSkill* row = ConstSkillFind(s);
    expected.clear();
    // An effect contributes a call when its id is below EFFECT_NONE and its file id is not 0.
    // Repeated effects are listed again, in the order of the row.
    for (uint32_t e : row->effects)
      if (e < EFFECT_NONE && ConstEffectGet(e)->fileId)
        expected.push_back("ModelPreload " + std::to_string(ConstEffectGet(e)->fileId));
    if (!expected.empty())
      skill = s;
  }
  ASSERT_TRUE(skill);
  Bar(kAgent, {skill}, {0});
  // Comparing the list with one made of its own last entry checks that it holds exactly one call.
  EXPECT_EQ(g_calls, std::vector<std::string>{g_calls.back()});  // an outpost: the broadcast only
  g_calls.clear();
  agentdouble::g_map = MISSION_MAP_GAME;
  CharCliOnHotKeySet(kAgent, 1, skill, 0);
  // The preload calls come first, in effect order, and the broadcast follows them.
  EXPECT_EQ(g_calls.size(), expected.size() + 1);  // and the broadcast
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(g_calls[i], expected[i]);
}

TEST_F(CharSkill, PlayerEditsAndTheirMessages) {
  Bar(kAgent, {21, 22}, {0, 0});
  // All flags are switched on so that the edits below can be seen clearing them: setting one hot
  // key clears its own flag, setting the whole bar clears the rest.
  CharCliOnHotKeyFlags(kAgent, 0xFF);
  sendtap::Take();
  s_ui.clear();
  // Outpost: allowed.
  EXPECT_EQ(CharCliSkillBarSetHotKey(kAgent, 1, 40, 2), 0u);
  EXPECT_FALSE(CharCliHotKeyGetFlag(kAgent, 1));
  EXPECT_TRUE(CharCliHotKeyGetFlag(kAgent, 0));
  // The caller passes no copies. Repeats of a skill are numbered in order, so the three 7s become
  // copies 0, 1 and 2, and hot keys 4 to 7 end up empty.
  const uint32_t bar[] = {7, 8, 7, 7};
  EXPECT_EQ(CharCliSkillBarSet(kAgent, 4, bar), 0u);
  EXPECT_EQ(Skills(kAgent), (std::vector<uint32_t>{7 << 16, 8 << 16, 7 << 16 | 1, 7 << 16 | 2, 0, 0, 0, 0}));
  EXPECT_FALSE(CharCliHotKeyGetFlag(kAgent, 0));
  auto sent = sendtap::Take();
  ASSERT_EQ(sent.size(), 2u);
  // Word 0 is the message number and the arguments follow. Just the leading words are compared.
  EXPECT_EQ(std::vector<uint32_t>(sent[0].begin(), sent[0].begin() + 5), (std::vector<uint32_t>{90, kAgent, 1, 40, 2}));
  EXPECT_EQ(sent[1][0], 91u);
  // Swaps: both occupied 92; one 93 naming the empty hot key; none nothing.
  CharCliOnHotKeyFlag(kAgent, 1, 1);
  // Message 92 names the two pairs, 8/0 and 7/1, not the hot key indices. The flag set on hot key
  // 1 travels with its skill to hot key 2.
  CharCliSkillBarSwapHotKeys(kAgent, 1, 2);
  // Hot key 6 is empty, so message 93 carries pair 7/0 and its destination, 6.
  CharCliSkillBarSwapHotKeys(kAgent, 0, 6);
  CharCliSkillBarSwapHotKeys(kAgent, 5, 7);
  sent = sendtap::Take();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(std::vector<uint32_t>(sent[0].begin(), sent[0].begin() + 6), (std::vector<uint32_t>{92, kAgent, 8, 0, 7, 1}));
  EXPECT_EQ(std::vector<uint32_t>(sent[1].begin(), sent[1].begin() + 5), (std::vector<uint32_t>{93, kAgent, 7, 0, 6}));
  EXPECT_TRUE(CharCliHotKeyGetFlag(kAgent, 2));
  EXPECT_FALSE(CharCliHotKeyGetFlag(kAgent, 1));
  EXPECT_EQ(Skills(kAgent)[6], 7u << 16);
  // A game map refuses build changes with the map kind; hero skills go out.
  agentdouble::g_map = MISSION_MAP_GAME;
  s_ui.clear();
  EXPECT_EQ(CharCliSkillBarSetHotKey(kAgent, 1, 40, 0), (uint32_t)MISSION_MAP_GAME);
  EXPECT_EQ(CharCliSkillBarSet(kAgent, 1, bar), (uint32_t)MISSION_MAP_GAME);
  EXPECT_TRUE(s_ui.empty());
  // Synthetic mode lifts the refusal even though the map is still a game map.
  ctx->clientFlags = CHAR_CLIENT_FLAG_SYNTH;
  EXPECT_EQ(CharCliSkillBarSetHotKey(kAgent, 4, 40, 0), 0u);
  sendtap::Take();
  // The message carries the pair found on the hot key, 40/0, and then the target; the cancel
  // message has the pair but no target.
  CharCliSkillBarUseSkill(kAgent, 4, 77);
  CharCliSkillBarCancelSkill(kAgent, 4);
  sent = sendtap::Take();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(std::vector<uint32_t>(sent[0].begin(), sent[0].begin() + 5), (std::vector<uint32_t>{26, kAgent, 40, 0, 77}));
  EXPECT_EQ(std::vector<uint32_t>(sent[1].begin(), sent[1].begin() + 4), (std::vector<uint32_t>{27, kAgent, 40, 0}));
  // Synthetic mode is still on and hot key 4 still holds a skill, so it is the map kind alone that
  // keeps the use from being sent.
  agentdouble::g_map = MISSION_MAP_OUTPOST;
  CharCliSkillBarUseSkill(kAgent, 4, 77);
  EXPECT_TRUE(sendtap::Take().empty());
}
}  // namespace
