// The hero pool, active heroes and pets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/charhero.h"
#include "ov/char/cli/charskill.h"
#include "ov/char/testing/agentdouble.h"
#include "ov/const/const.h"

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

namespace {
// The player's equipment for the mercenary look: items 100 + slot in slots
// 2 to 6 (file id 1000 + slot, second type byte slot, colour 0x40 + slot).
void EquipPlayer(uint32_t owner) {
  agentdouble::g_inventoryAgent = owner;
  for (uint32_t slot = 2; slot <= 6; ++slot) {
    agentdouble::g_items[100 + slot]     = {1000 + slot, 3, (uint8_t)slot, (uint16_t)(0x40 + slot)};
    agentdouble::g_equipped[{owner, slot}] = 100 + slot;
  }
}
}  // namespace

// The look a hero takes from the player: the five worn items, then the
// costume body and hat when the display flags show them, and the name.
TEST_F(CharHero, MercenaryLookFromItemsAndCostumes) {
  constexpr uint32_t kOwner = 5;
  const uint32_t     words[8] = {};
  agentdouble::g_localPlayerId = 7;
  CharCliOnPlayer(7, kOwner, words, L"A player's name that is long");
  CharCliOnProfessions(kOwner, 3, 0, 0);
  Add(4);
  EquipPlayer(kOwner);
  HeroSetPlayerLook(4, 1);
  const CharCliHeroData* h = CharCliHeroDataFind(4);
  EXPECT_EQ(h->named, 1u);
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(h->lookItems[i], (1000 + 2 + i) | (2 + i) << 16) << i;
    EXPECT_EQ(h->lookColors[i], 0x40 + 2 + i) << i;
  }
  EXPECT_EQ(std::wstring(h->name), L"A player's name tha");

  // Costumes in slots 7 and 8: the set found by the costume item's file id
  // (profession 3 is index 2 of the tables) gives bodies 3, 1, 0, 2 to
  // look items 0, 1, 3, 4 and the hat to look item 2.
  const uint32_t p       = 2;
  const uint32_t bodySet = 5, hatSet = 9;
  agentdouble::g_items[200] = {ConstCostumeGetBody(bodySet, 1, p), 3, 0x21, 0x1234};
  agentdouble::g_items[201] = {ConstCostumeGetHat(hatSet, p), 3, 0x22, 0x5678};
  agentdouble::g_equipped[{kOwner, 7}] = 200;
  agentdouble::g_equipped[{kOwner, 8}] = 201;
  // Flags off: the worn items only.
  HeroSetPlayerLook(4, 1);
  EXPECT_EQ(h->lookItems[0], 1002u | 2u << 16);
  CharCliOnDisplayFlags(0x50, 0x50);
  EXPECT_EQ(CharCliGetDisplayFlags(), 0x50u);
  HeroSetPlayerLook(4, 1);
  const uint32_t set = ConstCostumeFindBodySet(ConstCostumeGetBody(bodySet, 1, p), p);
  ASSERT_NE(set, 0u);
  const uint32_t bodyOfLook[5] = {3, 1, 99, 0, 2};
  for (uint32_t i : {0u, 1u, 3u, 4u}) {
    EXPECT_EQ(h->lookItems[i], ConstCostumeGetBody(set, bodyOfLook[i], p) | 0x21u << 16) << i;
    EXPECT_EQ(h->lookColors[i], 0x1234u) << i;
  }
  const uint32_t hat = ConstCostumeFindHatSet(ConstCostumeGetHat(hatSet, p), p);
  EXPECT_EQ(h->lookItems[2], ConstCostumeGetHat(hat, p) | 0x22u << 16);
  EXPECT_EQ(h->lookColors[2], 0x5678u);

  // Without a profession (11, "none") or with profession 0 the costume
  // tables are not read: the worn items stay.
  for (uint32_t primary : {0u, 11u}) {
    CharCliOnProfessions(kOwner, primary, 0, 0);
    HeroSetPlayerLook(4, 1);
    EXPECT_EQ(h->lookItems[0], 1002u | 2u << 16) << primary;
    EXPECT_EQ(h->lookItems[2], 1004u | 4u << 16) << primary;
  }

  // Enable 0 clears the look and the name flag; an unknown hero is logged.
  HeroSetPlayerLook(4, 0);
  EXPECT_EQ(h->named, 0u);
  EXPECT_EQ(h->lookItems[3], 0u);
  EXPECT_EQ(h->lookColors[3], 0u);
  s_log.clear();
  HeroSetPlayerLook(6, 1);
  ASSERT_EQ(s_log.size(), 1u);
  EXPECT_EQ(s_log[0], L"HeroEnable (hero 6): Hero not in hero pool");
  // Without an inventory agent only the name flag is taken.
  agentdouble::g_inventoryAgent = 0;
  HeroSetPlayerLook(4, 1);
  EXPECT_EQ(h->named, 1u);
  EXPECT_EQ(h->lookItems[0], 0u);
}
