// The hero pool, active heroes and pets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/charhero.h"
#include "ov/char/cli/charskill.h"
#include "ov/char/testing/agentdouble.h"

namespace {
struct Ui {
  uint32_t          id;
  CharCliActiveHero hero;  // for the hero messages that carry one
  uint32_t          words[2];
};
std::vector<Ui>           s_ui;
std::vector<std::wstring> s_log;
void                      OnBroadcast(uint32_t id, const void* data) {
  Ui ui = {id, {}, {}};
  if (id == CHAR_UI_HERO_ACTIVATED || id == CHAR_UI_HERO_DEACTIVATED || id == CHAR_UI_HERO_AI_MODE ||
      id == CHAR_UI_HERO_TARGET)
    ui.hero = *static_cast<const CharCliActiveHero*>(data);
  else if (id == CHAR_UI_PET_AI_MODE || id == CHAR_UI_PET_TARGET || id == CHAR_UI_PET_ADDED)
    memcpy(ui.words, data, 8);
  else if (id == CHAR_UI_PET_REMOVED)
    ui.words[0] = (uint32_t)(uintptr_t)data;
  else if (id < 0x10000038 || id > 0x100000AB)
    return;
  s_ui.push_back(ui);
}
void LogSink(int severity, const wchar_t* text) {
  if (severity >= 2)
    s_log.push_back(text);
}

class CharHero : public testing::Test {
 protected:
  void SetUp() override {
    agentdouble::Reset();
    agentdouble::g_onBroadcast = OnBroadcast;
    s_ui.clear();
    s_log.clear();
    LogSinkRegister(LogSink);
    m_prop = PropContextCreate(PROP_CONTEXT_NO_HOOKS);
    PropContextSet(m_prop);
    PropSet(PROP_SLOT_CHAR, CharCliContextCreate());
  }
  void TearDown() override {
    CharCliContextDestroy(PropGet(PROP_SLOT_CHAR));
    PropSet(PROP_SLOT_CHAR, nullptr);
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
    LogSinkUnregister(LogSink);
  }
  void Add(uint32_t hero, const wchar_t* name = nullptr, uint32_t named = 0) {
    const uint32_t items[5] = {1, 2, 3, 4, 5}, colors[5] = {6, 7, 8, 9, 10};
    CharCliOnHeroDataAdd(hero, 3, 1, 2, 3, 4, 5, 0, items, colors, named, name);
  }
  PropContext* m_prop = nullptr;
};

TEST_F(CharHero, PoolAndNames) {
  Add(4, L"A name of twenty-four ch", 1);
  const CharCliHeroData* h = CharCliHeroDataFind(4);
  ASSERT_TRUE(h);
  EXPECT_EQ(std::wstring(h->name), L"A name of twenty-fo");  // 19 characters
  EXPECT_EQ(h->lookItems[4], 5u);
  // A second add for the hero changes nothing, even with a name.
  Add(4, L"Other", 1);
  EXPECT_EQ(std::wstring(CharCliHeroDataFind(4)->name), L"A name of twenty-fo");
  EXPECT_EQ(s_log.size(), 1u);
  Add(5, L"Unnamed", 0);
  EXPECT_EQ(CharCliHeroDataFind(5)->name[0], 0);
  CharCliOnHeroDisable(5);
  EXPECT_EQ(CharCliHeroIsDisabled(5), 1u);
  CharCliOnHeroEnable(5);
  EXPECT_EQ(CharCliHeroIsDisabled(5), 0u);
  CharCliOnHeroValue(5, 77);
  EXPECT_EQ(CharCliHeroDataFind(5)->values32[1], 77u);
  s_log.clear();
  CharCliOnHeroDisable(6);
  CharCliOnHeroEnable(6);
  CharCliOnHeroValue(6, 1);
  ASSERT_EQ(s_log.size(), 3u);
  EXPECT_EQ(s_log[2], L"HeroEnable (hero 6): Hero not in hero pool");
}

TEST_F(CharHero, ActivationAndDeactivation) {
  Add(4);
  CharCliOnHeroActivate(4, 30, 8, 1);
  EXPECT_EQ(CharCliHeroDataFind(4)->agent, 30u);
  EXPECT_EQ(CharCliActiveHeroCount(), 1u);
  EXPECT_TRUE(std::isinf(CharCliActiveHeroFind(30)->movePoint.x));
  CharCliHeroSetLevel(30, 12);
  EXPECT_EQ(CharCliHeroDataFind(4)->level, 12u);
  // A hero without hero data, or a second activation: logged, ignored.
  s_log.clear();
  CharCliOnHeroActivate(9, 31, 8, 1);
  CharCliOnHeroActivate(4, 30, 8, 1);
  EXPECT_EQ(s_log.size(), 2u);
  EXPECT_EQ(CharCliActiveHeroCount(), 1u);
  CharCliHeroSetLevel(31, 5);  // not a hero: nothing
  // Move orders.
  CharCliOnHeroMovePoint(30, PathPoint{1, 2, 3, 9});
  EXPECT_EQ(CharCliActiveHeroFind(30)->movePoint.trapezoid, 0u);
  CharCliOnHeroMovePoint(31, PathPoint{1, 2, 3, 9});
  EXPECT_EQ(s_log.size(), 3u);
  // The deactivation's copy outlives the record.
  s_ui.clear();
  CharCliOnHeroDeactivate(30);
  ASSERT_EQ(s_ui.size(), 1u);
  EXPECT_EQ(s_ui[0].id, CHAR_UI_HERO_DEACTIVATED);
  EXPECT_EQ(s_ui[0].hero.hero, 4u);
  EXPECT_EQ(s_ui[0].hero.inventoryId, 8u);
  EXPECT_EQ(CharCliHeroDataFind(4)->agent, 0u);
  EXPECT_FALSE(CharCliActiveHeroFind(30));
  CharCliOnHeroDeactivate(30);
  EXPECT_EQ(s_log.back(), L"HeroDeactivate (agent 30): Hero not activated");
}

TEST_F(CharHero, AiModeAndTargetReachHeroesAndPets) {
  Add(4);
  CharCliOnHeroActivate(4, 30, 8, 0);
  CharCliOnPetAdd(30, 2, L"Rex", 1, 2, 0);
  s_ui.clear();
  CharCliOnAiMode(30, 2);
  ASSERT_EQ(s_ui.size(), 2u);
  EXPECT_EQ(s_ui[0].id, CHAR_UI_HERO_AI_MODE);
  EXPECT_EQ(s_ui[0].hero.aiMode, 2u);
  EXPECT_EQ(s_ui[1].id, CHAR_UI_PET_AI_MODE);
  EXPECT_EQ(s_ui[1].words[1], 2u);
  CharCliOnTargetAgent(30, 44);
  EXPECT_EQ(CharCliActiveHeroFind(30)->targetAgent, 44u);
  s_ui.clear();
  CharCliOnAiMode(99, 1);
  CharCliOnTargetAgent(99, 1);
  EXPECT_TRUE(s_ui.empty());
}

TEST_F(CharHero, PetsAndAgentRemoval) {
  CharCliOnPetAdd(40, 2, L"Rex", 1, 2, 1);
  CharCliOnPetAdd(40, 2, L"Max", 1, 2, 1);
  CharCliOnPetRename(40, L"Fang");
  uint32_t       owner, mode, target;
  const wchar_t* name;
  ASSERT_TRUE(CharCliPetGet(40, &owner, &name, &mode, &target));
  EXPECT_EQ(std::wstring(name), L"Fang");
  CharCliOnPetRename(41, L"X");
  CharCliOnPetRemove(41);
  EXPECT_EQ(s_log.size(), 3u);
  // 247: the pet and the active hero go, with their messages.
  Add(4);
  CharCliOnHeroActivate(4, 40, 8, 0);
  s_ui.clear();
  CharCliRemoveAgent(40);
  ASSERT_EQ(s_ui.size(), 2u);
  EXPECT_EQ(s_ui[0].id, CHAR_UI_HERO_DEACTIVATED);
  EXPECT_EQ(s_ui[1].id, CHAR_UI_PET_REMOVED);
  EXPECT_EQ(s_ui[1].words[0], 40u);
  EXPECT_FALSE(CharCliPetGet(40, &owner, &name, &mode, &target));
  EXPECT_EQ(CharCliActiveHeroCount(), 0u);
  EXPECT_EQ(CharCliHeroDataFind(4)->agent, 0u);
}
}  // namespace
