// Effects per agent: order, duplicates, the log texts, extension, removal
// and the UI messages with their payloads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "base/rtl/time.h"
#include "ov/char/cli/charbuff.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/charskill.h"
#include "ov/char/testing/agentdouble.h"

// The UI payloads: field count and order.
static_assert(sizeof(BuffSource) == 16 && offsetof(BuffSource, skill) == 0 && offsetof(BuffSource, value) == 4 &&
              offsetof(BuffSource, buffId) == 8 && offsetof(BuffSource, targetAgent) == 12);
static_assert(sizeof(BuffTarget) == 24 && offsetof(BuffTarget, sourceAgent) == 12 &&
              offsetof(BuffTarget, duration) == 16 && offsetof(BuffTarget, startTime) == 20);
// The pointer's alignment sets the layout: with 8-byte pointers, four bytes of padding follow
// agent and the size is 16.
static_assert(offsetof(CharCliBuffSourceMsg, agent) == 0 && offsetof(CharCliBuffSourceMsg, source) == sizeof(void*) &&
              sizeof(CharCliBuffSourceMsg) == 2 * sizeof(void*));
static_assert(offsetof(CharCliBuffTargetMsg, agent) == 0 && offsetof(CharCliBuffTargetMsg, target) == sizeof(void*));
// This payload and the next hold no pointers, so OnBroadcast can copy them as three and two plain
// words.
static_assert(sizeof(CharCliBuffExtendMsg) == 12 && offsetof(CharCliBuffExtendMsg, value) == 4 &&
              offsetof(CharCliBuffExtendMsg, duration) == 8);
static_assert(sizeof(CharCliBuffRemovedMsg) == 8 && offsetof(CharCliBuffRemovedMsg, buffId) == 4);

namespace {
// One recorded broadcast. Which fields are filled depends on id; the others stay zero.
struct Ui {
  uint32_t   id;
  uint32_t   agent;
  // Entries are copied, because the pointers in the messages lead into lists that later calls
  // change.
  BuffSource source;
  BuffTarget target;
  uint32_t   words[3];
};
std::vector<Ui>           s_ui;
std::vector<std::wstring> s_log;
// Stands in for the UI: it decodes each effect message by its id and appends it to s_ui in the
// order of arrival.
void                      OnBroadcast(uint32_t id, const void* data) {
  Ui ui = {id, 0, {}, {}, {}};
  switch (id) {
    case CHAR_UI_BUFF_SOURCE_ADDED: {
      const auto* m = static_cast<const CharCliBuffSourceMsg*>(data);
      ui.agent = m->agent, ui.source = *m->source;
      break;
    }
    case CHAR_UI_BUFF_TARGET_ADDED: {
      const auto* m = static_cast<const CharCliBuffTargetMsg*>(data);
      ui.agent = m->agent, ui.target = *m->target;
      break;
    }
    case CHAR_UI_BUFF_TARGET_EXTENDED:
    // An extension fills the words with buff id, value and duration bits. A source removal carries
    // only 8 bytes, agent and buff id, so the third word stays 0.
    case CHAR_UI_BUFF_SOURCE_REMOVED: memcpy(ui.words, data, id == CHAR_UI_BUFF_SOURCE_REMOVED ? 8 : 12); break;
    // Here data is the buff id itself, not an address.
    case CHAR_UI_BUFF_TARGET_REMOVED: ui.words[0] = (uint32_t)(uintptr_t)data; break;
    // Other broadcasts are not recorded, so the size checks on s_ui count effect messages only.
    default: return;
  }
  s_ui.push_back(ui);
}
void LogSink(int severity, const wchar_t* text) {
  // The effect code logs its refusals with severity 2; lower severities would disturb the exact
  // comparisons of s_log.
  if (severity >= 2)
    s_log.push_back(text);
}
// The inverse of the conversion in the entry points, so that tests can pass durations the way the
// messages carry them.
uint32_t Bits(float f) {
  uint32_t b;
  memcpy(&b, &f, 4);
  return b;
}

// Gives each test its own property context with a fresh character context and a clock that moves
// only when the test advances it.
class CharBuff : public testing::Test {
 protected:
  void SetUp() override {
    agentdouble::Reset();
    agentdouble::g_onBroadcast = OnBroadcast;
    // The two records are globals that outlive a fixture, so they are emptied before each test.
    s_ui.clear();
    s_log.clear();
    LogSinkRegister(LogSink);
    m_prop = PropContextCreate(PROP_CONTEXT_NO_HOOKS);
    // PropSet takes no context argument, so the new context must be current before the slots are
    // filled.
    PropContextSet(m_prop);
    PropSet(PROP_SLOT_CHAR, CharCliContextCreate());
    // The context's clock (a context without hooks has none of its own).
    m_clock = {TIME_EPOCH_FILETIME, 10000};
    PropSet(PROP_SLOT_CLOCK, &m_clock);
    TimeSourceSetContext();
  }
  void TearDown() override {
    // The time source leaves the context clock before the slot is emptied, as m_clock dies with
    // the fixture. The character context is destroyed while its property context is still current.
    TimeSourceSetPlatform();
    PropSet(PROP_SLOT_CLOCK, nullptr);
    CharCliContextDestroy(PropGet(PROP_SLOT_CHAR));
    PropSet(PROP_SLOT_CHAR, nullptr);
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
    LogSinkUnregister(LogSink);
  }
  // Collects ids through the public enumeration, so the result shows the stored order as well as
  // the content.
  static std::vector<uint32_t> TargetIds(uint32_t agent) {
    std::vector<uint32_t> ids;
    uint32_t              i = 0;
    while (const BuffTarget* t = CharCliEnumBuffTargets(agent, &i))
      ids.push_back(t->buffId);
    return ids;
  }
  static std::vector<uint32_t> SourceIds(uint32_t agent) {
    std::vector<uint32_t> ids;
    uint32_t              i = 0;
    while (const BuffSource* s = CharCliEnumBuffSources(agent, &i))
      ids.push_back(s->buffId);
    return ids;
  }
  PropContext*     m_prop = nullptr;
  TimeContextClock m_clock{};
};

TEST_F(CharBuff, AddsKeepBuffIdOrderAndReportTheNewEntry) {
  // The ids arrive as 30, 20, 10 and must enumerate as 10, 20, 30.
  CharCliOnBuffTargetAdd(5, 9, 100, 1, 30);
  CharCliOnBuffTargetAddTimed(5, 101, 2, 20, Bits(12.5f));
  CharCliOnBuffTargetAdd(5, 9, 102, 3, 10);
  CharCliOnBuffSourceAdd(7, 5, 200, 4, 20);  // the same id on the other list
  EXPECT_EQ(TargetIds(5), (std::vector<uint32_t>{10, 20, 30}));
  EXPECT_EQ(SourceIds(5), (std::vector<uint32_t>{20}));
  ASSERT_EQ(s_ui.size(), 4u);
  EXPECT_EQ(s_ui[0].id, CHAR_UI_BUFF_TARGET_ADDED);
  EXPECT_EQ(s_ui[0].agent, 5u);
  EXPECT_EQ(s_ui[0].target.skill, 100u);
  EXPECT_EQ(s_ui[0].target.sourceAgent, 9u);
  EXPECT_EQ(s_ui[0].target.duration, 0.0f);
  // Both time fields are zero for an upheld effect, even though the clock stands at 10000.
  EXPECT_EQ(s_ui[0].target.startTime, 0u);
  EXPECT_EQ(s_ui[1].target.sourceAgent, 0u);
  EXPECT_EQ(s_ui[1].target.duration, 12.5f);
  // The start time is the fixture's clock value, in milliseconds.
  EXPECT_EQ(s_ui[1].target.startTime, 10000u);
  EXPECT_EQ(s_ui[3].id, CHAR_UI_BUFF_SOURCE_ADDED);
  EXPECT_EQ(s_ui[3].source.targetAgent, 7u);
  EXPECT_EQ(s_ui[3].source.value, 4u);
  // Unknown agents enumerate nothing.
  uint32_t i = 0;
  // Agent 6 never had an add, so it has no state. Enumerating it must neither create one nor log.
  EXPECT_FALSE(CharCliEnumBuffTargets(6, &i));
  EXPECT_TRUE(s_log.empty());
}

// Each failure's text, and no UI message for any of them.
TEST_F(CharBuff, FailuresAreLoggedWithTheirTexts) {
  CharCliOnBuffSourceAdd(7, 5, 200, 4, 20);
  CharCliOnBuffTargetAdd(5, 9, 100, 1, 30);
  // Drops the messages of the two valid adds, so whatever is in s_ui at the end came from a
  // failing call.
  s_ui.clear();
  CharCliOnBuffSourceAdd(8, 5, 201, 6, 20);
  // Agent 6 has no state, while agent 5 in the next call has one without id 21; the two cases log
  // different texts.
  CharCliOnBuffSourceRemove(6, 20);
  CharCliOnBuffSourceRemove(5, 21);
  CharCliOnBuffTargetAdd(5, 3, 101, 2, 30);
  // The timed overload finds the duplicate by its own test, yet must log the same text as the
  // upheld one.
  CharCliOnBuffTargetAddTimed(5, 102, 2, 30, Bits(1.0f));
  CharCliOnBuffTargetExtend(6, 1, 30, Bits(1.0f));
  CharCliOnBuffTargetExtend(5, 1, 31, Bits(1.0f));
  CharCliOnBuffTargetRemove(6, 30);
  CharCliOnBuffTargetRemove(5, 31);
  const std::vector<std::wstring> expected = {
      L"BuffSourceAdd (agent 5, skill 201): BuffId exists on agent already",
      L"BuffSourceRemove (agent 6, buffId 20): No BuffState exists for agent",
      L"BuffSourceRemove (agent 5, buffId 21): BuffId is not on agent",
      L"BuffTargetAdd (agent 5, skill 101, buffId 30): BuffId exists on agent already",
      L"BuffTargetAdd (agent 5, skill 102, buffId 30): BuffId exists on agent already",
      L"BuffTargetExtendTimed (agent 6, buffId 30): No BuffState exists for agent",
      L"BuffTargetExtendTimed (agent 5, buffId 31): BuffId not found for agent",
      L"BuffTargetRemove (agent 6, buffId 30): No BuffState exists for agent",
      L"BuffTargetRemove (agent 5, buffId 31): BuffId is not on agent",
  };
  EXPECT_EQ(s_log, expected);
  EXPECT_TRUE(s_ui.empty());
  // The first entries keep their fields.
  uint32_t i = 0;
  // Skill 201 and target 8 came with the refused duplicate; the target is still the 7 of the first
  // add.
  EXPECT_EQ(CharCliEnumBuffSources(5, &i)->targetAgent, 7u);
  i = 0;
  EXPECT_EQ(CharCliEnumBuffTargets(5, &i)->skill, 100u);
}

TEST_F(CharBuff, ExtendingRestartsATimedEffectAndKeepsItsValue) {
  CharCliOnBuffTargetAddTimed(5, 101, 2, 20, Bits(12.5f));
  // Moves the clock from 10000 to 14000 ms, so a restarted effect can be told from one that kept
  // its old start.
  TimeContextAdvance(4000);
  s_ui.clear();
  // The value 77 differs from the stored 2 to show that it reaches the message but not the entry.
  CharCliOnBuffTargetExtend(5, 77, 20, Bits(30.0f));
  uint32_t          i = 0;
  const BuffTarget* t = CharCliEnumBuffTargets(5, &i);
  EXPECT_EQ(t->duration, 30.0f);
  EXPECT_EQ(t->startTime, 14000u);
  EXPECT_EQ(t->value, 2u);
  ASSERT_EQ(s_ui.size(), 1u);
  EXPECT_EQ(s_ui[0].id, CHAR_UI_BUFF_TARGET_EXTENDED);
  EXPECT_EQ(s_ui[0].words[0], 20u);
  EXPECT_EQ(s_ui[0].words[1], 77u);
  // Compared as bits, since the recorder copied the float into an integer word.
  EXPECT_EQ(s_ui[0].words[2], Bits(30.0f));
}

// An extension naming an effect upheld by an agent is logged and changes
// nothing: it does not become timed.
TEST_F(CharBuff, ExtendingAnUpheldEffectChangesNothing) {
  CharCliOnBuffTargetAdd(5, 9, 100, 1, 30);
  s_ui.clear();
  // The duration is valid and the id exists, so the refusal can only come from the source agent 9.
  CharCliOnBuffTargetExtend(5, 1, 30, Bits(8.0f));
  uint32_t          i = 0;
  const BuffTarget* t = CharCliEnumBuffTargets(5, &i);
  EXPECT_EQ(t->sourceAgent, 9u);
  EXPECT_EQ(t->duration, 0.0f);
  EXPECT_EQ(t->startTime, 0u);
  EXPECT_TRUE(s_ui.empty());
  EXPECT_EQ(s_log.size(), 1u);
}

// Durations that no reader can use are stored as 0, logged.
TEST_F(CharBuff, DurationsThatAreNotFiniteOrNegativeAreStoredAsZero) {
  const float bad[] = {NAN, INFINITY, -INFINITY, -1.0f};
  uint32_t    id    = 1;
  for (float d : bad) {
    s_log.clear();
    CharCliOnBuffTargetAddTimed(5, 100, 0, id, Bits(d));
    CharCliOnBuffTargetExtend(5, 0, id, Bits(d));
    // Ids rise from 1 and each round adds one entry, so id n stands at position n - 1: in the
    // third round, id 3 is at index 2.
    uint32_t i = id - 1;
    EXPECT_EQ(CharCliEnumBuffTargets(5, &i)->duration, 0.0f) << d;
    // One line comes from the add and one from the extension, as each checks its duration itself.
    EXPECT_EQ(s_log.size(), 2u) << d;
    ++id;
  }
  // Zero itself is a valid duration. By now id is 5, behind the four entries of the loop.
  CharCliOnBuffTargetAddTimed(5, 100, 0, id, Bits(0.0f));
  uint32_t i = id - 1;
  EXPECT_EQ(CharCliEnumBuffTargets(5, &i)->duration, 0.0f);
}

TEST_F(CharBuff, RemovalLeavesTheStateAndAgentRemovalDropsItSilently) {
  CharCliOnBuffTargetAdd(5, 9, 100, 1, 30);
  CharCliOnBuffTargetAdd(5, 9, 100, 1, 40);
  CharCliOnBuffSourceAdd(7, 5, 200, 4, 20);
  s_ui.clear();
  CharCliOnBuffTargetRemove(5, 30);
  CharCliOnBuffSourceRemove(5, 20);
  ASSERT_EQ(s_ui.size(), 2u);
  EXPECT_EQ(s_ui[0].id, CHAR_UI_BUFF_TARGET_REMOVED);
  EXPECT_EQ(s_ui[0].words[0], 30u);
  EXPECT_EQ(s_ui[1].id, CHAR_UI_BUFF_SOURCE_REMOVED);
  // A source removal names the agent and then the buff, whereas the target removal above carries
  // the buff id alone.
  EXPECT_EQ(s_ui[1].words[0], 5u);
  EXPECT_EQ(s_ui[1].words[1], 20u);
  EXPECT_EQ(TargetIds(5), (std::vector<uint32_t>{40}));
  CharCliOnBuffTargetRemove(5, 40);
  // The empty state stays: a remove logs "not on agent", not "no state".
  s_log.clear();
  CharCliOnBuffTargetRemove(5, 40);
  ASSERT_EQ(s_log.size(), 1u);
  EXPECT_NE(s_log[0].find(L"BuffId is not on agent"), std::wstring::npos);
  // The emptied state takes new effects like a fresh one.
  CharCliOnBuffTargetAdd(5, 9, 100, 1, 50);
  EXPECT_EQ(TargetIds(5), (std::vector<uint32_t>{50}));
  // Message 247's removal: both lists go at once, no UI message.
  CharCliOnBuffSourceAdd(7, 5, 200, 4, 20);
  s_ui.clear();
  // Agent 5 has one effect in each list at this point, so the checks below cover both.
  CharCliRemoveAgent(5);
  EXPECT_TRUE(s_ui.empty());
  uint32_t i = 0;
  EXPECT_FALSE(CharCliEnumBuffSources(5, &i));
  s_log.clear();
  // The text now says that no state exists, which shows the state itself went and not just its
  // entries.
  CharCliOnBuffTargetRemove(5, 50);
  ASSERT_EQ(s_log.size(), 1u);
  EXPECT_NE(s_log[0].find(L"No BuffState exists"), std::wstring::npos);
  // The reset empties every agent's effects.
  CharCliOnBuffTargetAdd(8, 9, 100, 1, 50);
  CharCliReset();
  i = 0;
  EXPECT_FALSE(CharCliEnumBuffTargets(8, &i));
}

// Agents beyond the agent bound get no effects (memory stays bounded).
TEST_F(CharBuff, AgentsBeyondTheBoundAreRefused) {
  // CHAR_MAX_AGENTS is itself the first refused id, since the bound is exclusive.
  CharCliOnBuffTargetAdd(CHAR_MAX_AGENTS, 9, 100, 1, 30);
  uint32_t i = 0;
  EXPECT_FALSE(CharCliEnumBuffTargets(CHAR_MAX_AGENTS, &i));
  EXPECT_TRUE(s_ui.empty());
  // The single line comes from the add; the enumeration of an unknown agent logs nothing.
  EXPECT_EQ(s_log.size(), 1u);
}
}  // namespace
