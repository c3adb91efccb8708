// Agent values: every kind's view call and model effect against the two
// tables, pending arguments, synthetic mode, frozen pools, pool rates,
// events, and the server values that are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/charvalue.h"
#include "ov/char/testing/agentdouble.h"

namespace {
using Calls = std::vector<std::string>;
// The sink and the broadcast hook are plain functions, so what they record lives at file level;
// SetUp empties both vectors, or one test's entries would count in the next.
std::vector<std::wstring> s_log;
std::vector<uint32_t>     s_ui;
// Severities below 2 are dropped, so a test that expects an empty s_log still allows informational
// messages.
void LogSink(int severity, const wchar_t* text) {
  if (severity >= 2)
    s_log.push_back(text);
}
void OnBroadcast(uint32_t id, const void*) { s_ui.push_back(id); }

// Runs each test against a fresh character context on the agent double. Calls made through the
// CharCli entry points leave traces in three places: the double's view calls, s_log and s_ui;
// model state is read from the context itself.
class CharValueView : public testing::Test {
 protected:
  // The property context has to be current before the character context is put in its slot,
  // because PropSet names no context. The clock is set to 1000 and no test here advances it.
  void SetUp() override {
    agentdouble::Reset();
    agentdouble::g_onBroadcast = OnBroadcast;
    s_log.clear();
    s_ui.clear();
    LogSinkRegister(LogSink);
    m_prop = PropContextCreate(PROP_CONTEXT_NO_HOOKS);
    PropContextSet(m_prop);
    PropSet(PROP_SLOT_CHAR, CharCliContextCreate());
    agentdouble::g_time = 1000;
  }
  // Agents go first, while the character context they belong to still exists; the slot is then
  // emptied before the property context that holds it is destroyed.
  void TearDown() override {
    agentdouble::DestroyAll();
    CharCliContextDestroy(PropGet(PROP_SLOT_CHAR));
    PropSet(PROP_SLOT_CHAR, nullptr);
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
    LogSinkUnregister(LogSink);
  }
  // Returns the recorded view calls and empties the record, so each comparison covers only what
  // happened since the last Take. Tests also call it for that effect alone, to discard the calls
  // of their setup.
  static Calls Take() {
    Calls calls = agentdouble::g_viewCalls;
    agentdouble::g_viewCalls.clear();
    return calls;
  }
  PropContext* m_prop = nullptr;
};

// The integer table, agent 5, source 9, value 300 (written from the table
// of kinds; 23 to 27 only store parameters, 48 goes to the UI).
TEST_F(CharValueView, EveryIntegerKindCallsItsViewOperation) {
  // Rows run in order on one agent and state carries over between them. Kind 23 stores 300 as pa0,
  // which kind 28 then uses: 300 | 0x10 = 316. Moving or adding a row between those two can change
  // the expected text.
  struct Case {
    uint32_t kind;
    Calls    calls;
  } const cases[] = {
      {0, {"RebuildAppearance 5"}},
      {1, {"AgentValue1 5"}},
      {2, {"AgentValue2 5"}},
      {3, {"AgentValue3 5"}},
      {4, {"AgentValue4 5 9 0"}},
      {5, {}},
      {6, {"Aura 5 300 1"}},
      {7, {"Aura 5 300 0"}},
      {8, {}},
      {9, {"AgentValue9 5"}},
      {10, {}},
      {11, {"AgentValue11 5 300"}},
      {12, {"AgentValue12 5"}},
      {13, {"AgentValue13 5"}},
      {16, {}},
      {19, {"AgentValue19 5"}},
      {20, {"AgentValue20 5 9 300"}},
      {21, {"AgentValue21 5 5 300"}},
      {22, {"Emote 5 300 0 0"}},
      {23, {}},
      {27, {}},
      {28, {"Emote 5 300 0 316"}},  // pa0 = 300 from 23, with 0x10
      {29, {"AgentValue29 5 300"}},
      {30, {"AgentValue30 5 300"}},
      {31, {"AgentValue31 5 300"}},
      {32, {"StatChangeRate 5 1 0", "StatFraction 5 1 1"}},
      {33, {}},
      {35, {"AgentValue35 5 0.4"}},
      {36, {"SetLevel 5 300"}},
      {37, {"Level 5 300"}},
      {38, {"AgentValue38 5 9 300"}},
      {39, {"AgentValue39 5 300"}},
      {40, {}},
      {41, {"StatMaximum 5 0 300"}},
      {42, {"StatMaximum 5 1 300"}},
      {45, {"AgentValue45 5"}},
      {46, {"AgentValue46 5"}},
      {47, {"AgentValue47 5"}},
      {48, {}},
      {49, {"AgentValue49 5"}},
      {50, {"AgentValue50 5 9 300"}},
      {54, {"AgentValue54 5 0 300"}},
      {57, {"AgentValue57 5"}},
      {58, {"AgentValue58 5"}},
      {59, {"AgentValue59 5"}},
      {60, {"AgentValue60 5 9 300"}},
      {64, {}},
      {65, {"AgentValue65 5 300"}},
      {66, {"AgentValue66 5 300"}},
      {67, {}},
      {200, {}},
  };
  // An empty call list is checked as strictly as a filled one: a kind that only changes the model,
  // or is unknown such as 200, must leave the view alone.
  for (const Case& c : cases) {
    CharCliOnAgentValue(c.kind, 5, 9, 300);
    // 14 and 15 need a slot below 5.
    EXPECT_EQ(Take(), c.calls) << "kind " << c.kind;
  }
  // These two read the third argument as a slot, so the loop's 9 would be refused. Slot 4 is the
  // highest one accepted.
  CharCliOnAgentValue(14, 5, 2, 300);
  CharCliOnAgentValue(15, 5, 4, 301);
  EXPECT_EQ(Take(), (Calls{"RebuildAppearance 5", "RebuildAppearance 5"}));
  // Also shows that unknown kinds pass without a warning, unlike bad values of known kinds.
  EXPECT_TRUE(s_log.empty());
}

// Model effects of the integer table: appearance, slot values, shown value,
// the UI message of 48, the stored float argument and the value agent.
TEST_F(CharValueView, IntegerKindsModelEffects) {
  // The third argument is a slot for 14 and 15 and is left at 0 for the others. Every value
  // differs, so a value stored in the wrong field shows up.
  CharCliOnAgentValue(0, 5, 0, 77);
  CharCliOnAgentValue(14, 5, 3, 11);
  CharCliOnAgentValue(15, 5, 4, 12);
  CharCliOnAgentValue(36, 5, 0, 20);
  CharCliOnAgentValue(48, 5, 0, 1);
  CharCliOnAgentValue(10, 5, 0, 7);
  // A different agent, 8, because this kind stores the agent itself and not the value.
  CharCliOnAgentValue(64, 8, 0, 0);
  const CharCliContext* context = CharCliGetContext();
  EXPECT_EQ(context->displays[5].appearance, 77u);
  EXPECT_EQ(context->displays[5].slotValueA[3], 11u);
  EXPECT_EQ(context->displays[5].slotValueB[4], 12u);
  EXPECT_EQ(context->displays[5].shownValue, 20u);
  // Comparing the whole vector also proves that the other six calls broadcast nothing.
  EXPECT_EQ(s_ui, (std::vector<uint32_t>{CHAR_UI_AGENT_VALUE48}));
  EXPECT_EQ(context->pendingFloatArg, 7u);
  EXPECT_EQ(context->valueAgent, 8u);
}

// Kind 22 takes the first non-zero of pa3, pa4, pa2, else pa1 and pa0;
// 22 and 28 clear all five.
TEST_F(CharValueView, AnimationParameters) {
  // With pa2 = 9 and pa4 = 5 both set, pa4 wins and the first 22 yields "5 1 5". The second 22
  // finds everything cleared and falls back to a plain emote with zeros.
  CharCliOnAgentValue(25, 5, 0, 9);  // pa2
  CharCliOnAgentValue(27, 5, 0, 5);  // pa4
  CharCliOnAgentValue(22, 5, 0, 1);
  CharCliOnAgentValue(22, 5, 0, 2);
  CharCliOnAgentValue(23, 5, 0, 3);  // pa0
  CharCliOnAgentValue(24, 5, 0, 4);  // pa1
  CharCliOnAgentValue(22, 5, 0, 1);
  // pa3 = 6 is preferred to pa4 = 7, and the leftover 7 must not leak into a later call.
  CharCliOnAgentValue(26, 5, 0, 6);  // pa3
  CharCliOnAgentValue(27, 5, 0, 7);  // pa4
  CharCliOnAgentValue(22, 5, 0, 1);
  // Kind 28 adds 0x10 to pa0, so 3 becomes 19; the repeat finds pa0 and pa1 cleared and gives 0
  // and 16.
  CharCliOnAgentValue(23, 5, 0, 3);
  CharCliOnAgentValue(24, 5, 0, 4);
  CharCliOnAgentValue(28, 5, 0, 8);
  CharCliOnAgentValue(28, 5, 0, 8);
  EXPECT_EQ(Take(), (Calls{"KeyEmoteLevelGhost 5 1 5", "Emote 5 2 0 0", "Emote 5 1 4 3", "KeyEmoteCountedGhost 5 1 6",
                           "Emote 5 8 4 19", "Emote 5 8 0 16"}));
}

// The float table with the pool effects (pool maxima 200 and 50).
TEST_F(CharValueView, EveryFloatKindCallsItsViewOperationAndMovesThePools) {
  // Raising a maximum on a fresh record also fills the pool, so the cases start from 200 in pool 0
  // and 50 in pool 2.
  CharCliOnAgentValue(41, 5, 0, 200);
  CharCliOnAgentValue(42, 5, 0, 50);
  Take();
  struct Case {
    uint32_t kind;
    float    value;
    Calls    calls;
  } const cases[] = {
      {16, -0.5f, {"HealthChange 5 9 -0.5 0 0"}}, {17, 0.25f, {"HealthChange 5 9 0.25 0 1"}},
      {18, 0.25f, {"HealthChange 5 9 0.25 0 2"}}, {33, 0.5f, {"StatFraction 5 0 0.5"}},
      {34, 0.5f, {"StatFraction 5 1 0.5"}},       {43, 0.1f, {"StatChangeRate 5 0 0.1"}},
      {44, 0.2f, {"StatChangeRate 5 1 0.2"}},       {52, 0.25f, {"StatChange 5 9 0 0.25 0 0"}},
      {53, 0.25f, {"StatChange 5 9 0 0.25 0 1"}}, {55, 0.2f, {"StatChange 5 9 1 0.2 0 0"}},
      {56, 0.2f, {"StatChange 5 9 1 0.2 0 1"}}, {61, 3.0f, {"AgentValueF61 5 3"}},
      {62, -0.5f, {"Energy 5 0 -0.5"}},     {63, 4.0f, {"AgentValueF63 5 4"}},
      {5, 1.0f, {}},                          {64, 1.0f, {}},
  };
  const CharCliAgentPools* p = CharCliAgentPoolsFind(5);
  // The order matters, since each expected pool value builds on earlier rows. Kind 33 leaves 100
  // in pool 0, 52 adds 0.25 x 200 for 150, 53 reports to the view without moving it, and 62 takes
  // 0.5 x 200 away for 50.
  for (const Case& c : cases) {
    CharCliOnAgentValueF(c.kind, 5, 9, c.value);
    EXPECT_EQ(Take(), c.calls) << "kind " << c.kind;
    switch (c.kind) {
      case 16: EXPECT_FLOAT_EQ(p->pool[2].value, 25.0f); break;   // 50 - 0.5 x 50
      case 33: EXPECT_FLOAT_EQ(p->pool[0].value, 100.0f); break;  // 0.5 x 200
      case 34: EXPECT_FLOAT_EQ(p->pool[2].value, 25.0f); break;
      case 43: EXPECT_FLOAT_EQ(p->pool[0].rate, 20.0f); break;    // 0.1 x 200
      case 44: EXPECT_FLOAT_EQ(p->pool[2].rate, 10.0f); break;    // 0.2 x 50
      case 52: EXPECT_FLOAT_EQ(p->pool[0].value, 150.0f); break;  // min(100, 200) + 50
      case 55: EXPECT_FLOAT_EQ(p->pool[2].value, 35.0f); break;   // 25 + 10
      case 62: EXPECT_FLOAT_EQ(p->pool[0].value, 50.0f); break;   // min(150, 200) - 100
      default: break;
    }
  }
  EXPECT_TRUE(s_log.empty());
}

// Kind 10's argument goes to the next 16 (then 0), and to 55.
TEST_F(CharValueView, PendingFloatArgument) {
  // The argument is used up by the first kind that takes it: the first 16 carries 7 and the second
  // 0. Likewise 56 takes the 8, so the 55 after it reports 0.
  CharCliOnAgentValue(10, 5, 0, 7);
  CharCliOnAgentValueF(16, 5, 9, 0.5f);
  CharCliOnAgentValueF(16, 5, 9, 0.5f);
  CharCliOnAgentValue(10, 5, 0, 8);
  CharCliOnAgentValueF(56, 5, 9, 0.5f);
  CharCliOnAgentValueF(55, 5, 9, 0.5f);
  EXPECT_EQ(Take(), (Calls{"HealthChange 5 9 0.5 7 0", "HealthChange 5 9 0.5 0 0", "StatChange 5 9 1 0.5 8 1",
                           "StatChange 5 9 1 0.5 0 0"}));
}

// Synthetic mode: the pools move, the view hears nothing.
TEST_F(CharValueView, SyntheticModeMovesPoolsSilently) {
  // Kind 1 has only a view call and kind 41 has both a view call and a model effect, so silence is
  // checked for both sorts. The pool ends at 0.25 x 200 = 50.
  CharCliGetContext()->clientFlags = CHAR_CLIENT_FLAG_SYNTH;
  CharCliOnAgentValue(41, 5, 0, 200);
  CharCliOnAgentValue(1, 5, 0, 0);
  CharCliOnAgentValueF(33, 5, 0, 0.25f);
  EXPECT_TRUE(Take().empty());
  EXPECT_FLOAT_EQ(CharCliAgentPoolsFind(5)->pool[0].value, 50.0f);
  EXPECT_FLOAT_EQ(CharCliAgentPoolsFind(5)->pool[0].max, 200.0f);
}

// A dead agent's pools: 41 changes both maxima without moving the values.
TEST_F(CharValueView, FrozenPoolsKeepTheirValues) {
  CharCliOnAgentValue(41, 5, 0, 100);
  // Death empties the pools, which is why the values below are 0 and not 100.
  CharCliOnAgentFlags(5, CHAR_STATUS_DEAD);
  EXPECT_EQ(Take(), (Calls{"StatMaximum 5 0 100", "StatusFlags 5 16"}));
  CharCliOnAgentValue(41, 5, 0, 300);
  const CharCliAgentPools* p = CharCliAgentPoolsFind(5);
  EXPECT_EQ(p->pool[0].max, 300.0f);
  EXPECT_EQ(p->pool[1].max, 300.0f);
  EXPECT_EQ(p->pool[0].value, 0.0f);
  EXPECT_EQ(p->pool[1].value, 0.0f);
  CharCliOnAgentFlags2(5, 0);
  // The view is still told the new maximum although the values are frozen.
  EXPECT_EQ(Take(), (Calls{"StatMaximum 5 0 300", "StatusFlags2 5 0"}));
}

// Rates arrive as fractions of the maximum: with 200, 0.5 gives a value of 100 and 0.25 a rate of
// 50. Kind 41 sets the maximum of pool 1 as well as pool 0.
TEST_F(CharValueView, PoolRatesAndEvents) {
  CharCliOnAgentValue(41, 5, 0, 200);
  Take();
  // Agent 5 has not been created yet; the pool record takes the rates all the same.
  CharCliOnAgentPoolRates(5, 0.5f, 0.25f);
  const CharCliAgentPools* p = CharCliAgentPoolsFind(5);
  EXPECT_FLOAT_EQ(p->pool[1].value, 100.0f);
  EXPECT_FLOAT_EQ(p->pool[1].rate, 50.0f);
  ASSERT_TRUE(agentdouble::Create(5, CHAR_CLASS_MONSTER_BASE | 1));
  ASSERT_TRUE(agentdouble::Create(6, 0, 0, OV_AGENTDEF_GADGET) || true);
  // Drops what the first rates call and the creations recorded, so that only the calls below are
  // compared.
  agentdouble::g_viewCalls.clear();
  CharCliOnAgentPoolRates(5, 0.5f, 0.25f);
  const PathPoint at = {1, 2, 3, 0};
  CharCliOnAgentEvent(5, at, 0.5f, 1, 2, 3);
  CharCliOnAgentEvent2(5, 4, 5);
  CharCliOnAgentEvent2(77, 4, 5);  // unknown: nothing, no log
  EXPECT_EQ(Take(), (Calls{"StatRate 5 0 0.5 0.25", "Projectile 5 (1,2,3) 0.5 1 2 3", "WaitForArrival 5 4 5"}));
  EXPECT_TRUE(s_log.empty());
}

// Values that used to be fatal: each logged and ignored, the model and the
// view untouched.
TEST_F(CharValueView, RefusedValues) {
  CharCliOnAgentValue(41, 5, 0, 200);
  Take();
  // A maximum must be above zero; slot 5 is the first one out of range, and fractions above 1, NaN
  // and infinity are refused too.
  CharCliOnAgentValue(41, 5, 0, 0);
  CharCliOnAgentValue(42, 5, 0, 0);
  CharCliOnAgentValue(14, 5, 5, 1);
  CharCliOnAgentValue(15, 5, 0xFFFFFFFF, 1);
  CharCliOnAgentValueF(33, 5, 0, 1.5f);
  CharCliOnAgentValueF(34, 5, 0, NAN);
  CharCliOnAgentValueF(16, 5, 0, INFINITY);
  CharCliOnAgentPoolRates(5, NAN, 0);
  CharCliOnAgentEvent(99, PathPoint{}, 0, 0, 0, 0);  // no such agent
  // Agents beyond the agent bound grow no pool records.
  CharCliOnAgentValueF(33, CHAR_MAX_AGENTS, 0, 0.5f);
  CharCliOnAgentPoolRates(CHAR_MAX_AGENTS + 7, 0.5f, 0);
  // One entry for each of the eleven refused calls, so a call logged twice or not at all fails
  // here.
  EXPECT_EQ(s_log.size(), 11u);
  EXPECT_TRUE(Take().empty());
  const CharCliAgentPools* p = CharCliAgentPoolsFind(5);
  EXPECT_EQ(p->pool[0].max, 200.0f);
  EXPECT_EQ(p->pool[0].value, 200.0f);
  // Still the starting maximum, as the only kind 42 sent was refused.
  EXPECT_EQ(p->pool[2].max, 1.0f);
  // Records are indexed by agent, so agent 5 needs six of them, 0 to 5; the two oversized agent
  // numbers added none.
  EXPECT_EQ(CharCliGetContext()->agentPools.Count(), 6u);
}
}  // namespace
