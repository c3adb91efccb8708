// The agent doll on the frame system over the recording graphics back end,
// with the 3-D doll, the character, guild, mission and item clients as
// doubles: what the doll is told for each kind of agent, showing the same
// agent twice, the default look without an agent, equipment changes, the
// tabard and display flags, drops of items and storage gold, and the
// faults: the 3-D doll's messages sent to it, an active hero whose hero
// data is gone.
#include <algorithm>
#include <map>
#include <vector>

#include "ov/char/charcli.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charhero.h"
#include "ov/composite/composite.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "engine/frame/frameint.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/game/controls/gmdoll.h"
#include "ov/ui/game/gmagentdoll.h"
#include "ov/ui/game/gmwindows.h"

namespace {
constexpr uint32_t kPlayer = 10, kHero = 20, kGoneHero = 21, kOther = 30;
using Msgs = std::vector<std::pair<uint32_t, uint32_t>>;  // message, first word (or the value)
Msgs                         g_doll;
// The inventories (ids unlike their agents') and their worn items.
constexpr uint32_t kPlayerBag = 110, kHeroBag = 120;
std::map<uint32_t, std::map<uint32_t, uint32_t>> g_equipped;  // inventory -> slot -> item
uint32_t                     g_gold, g_storage, g_displayFlags, g_mapKind;
CharCliActiveHero            g_hero = {3, kHero, 7, 0, {}, 0}, g_goneHero = {4, kGoneHero, 8, 0, {}, 0};
CharCliHeroData              g_heroData = {};
std::vector<std::pair<uint32_t, uint32_t>> g_equips;
}  // namespace

int GmDollProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId >= 70 && hdr->msgId <= 83) {
    uint32_t word = (uint32_t)(uintptr_t)data;
    if (hdr->msgId == DOLL_MSG_SET_ITEM || hdr->msgId == DOLL_MSG_SET_OPTIONS || hdr->msgId == DOLL_MSG_SET_BACKGROUND_COLOR ||
        hdr->msgId == DOLL_MSG_SET_CONTROLS || hdr->msgId == DOLL_MSG_SET_FRAMING)
      word = static_cast<const uint32_t*>(data)[hdr->msgId == DOLL_MSG_SET_OPTIONS ? 1 : 0];
    if (hdr->msgId == DOLL_MSG_SET_COMPOSITE || hdr->msgId == DOLL_MSG_SET_COMPOSITE_ALT)
      word = *static_cast<HandleRec* const*>(data) ? 1 : 0;
    if (hdr->msgId == DOLL_MSG_SET_EMBLEM)
      word = data ? static_cast<const ConstTabard*>(data)->emblem : 0xFFFF;
    g_doll.push_back({hdr->msgId, word});
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}
int UiCtlPanelBorderProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
uint32_t CharCliAgentGetControlled() { return kPlayer; }
const CharCliActiveHero* CharCliGetActiveHero(uint32_t agent) {
  return agent == kHero ? &g_hero : agent == kGoneHero ? &g_goneHero : nullptr;
}
const CharCliHeroData* CharCliGetHeroData(uint32_t hero) { return hero == 3 ? &g_heroData : nullptr; }
bool CharCliGetPetInfo(uint32_t, CharCliPetInfo*) { return false; }
bool CharCliGetAgentAppearance(uint32_t, CharCliFixedAppearance*) { return false; }
bool CharCliGetHeroFiles(uint32_t hero, uint32_t* model, uint32_t* geometry) {
  *model = 100 + hero, *geometry = 0;
  return true;
}
bool     CharCliGetPetFiles(uint32_t, uint32_t*, uint32_t*) { return false; }
void*    AvGetAgentModel(uint32_t) { return nullptr; }
// The agent view's item rows (the item client's objects name them).
void AvCreateItemView(uint32_t, uint32_t) {}
void AvItemRelease(uint32_t) {}
void AvItemRefresh(uint32_t) {}
void AvItemMoveToAgent(uint32_t, uint32_t) {}
void AvSetItemState(uint32_t, uint32_t) {}
void AvAttachToAgent(uint32_t, uint32_t) {}
HComposite CompositeCreate(uint32_t, uint32_t, const GrPoint3&, HModel*, float*) { return nullptr; }
bool     CompositeGetSummary(HandleRec*, CompositeSummary* s) {
  *s            = {};
  s->appearance = 0x1234;
  return true;
}
uint32_t CharCliAppearancePack(uint32_t property, uint32_t value, uint32_t) { return property * 16 + value; }
uint32_t CharCliGetDisplayFlags() { return g_displayFlags; }
uint32_t MissionCliGetMap() { return g_mapKind; }
uint32_t MissionCliGetMissionFlags() { return 0; }
uint32_t GuildCliGetOwnGuildIndex() { return 1; }
const ConstTabard* GuildCliGetGuildTabard(uint32_t) {
  static ConstTabard guild = {0, 0, 0, 0, 0, 42, 0};
  return &guild;
}
const wchar_t* CharCliGetCharacterName(uint32_t) { return nullptr; }
uint32_t GmItemGetAgentBag(uint32_t agent);
uint32_t ItemCliGetEquippedItem(uint32_t inventory, uint32_t slot, uint32_t* visible) {
  // The item client asserts a known inventory (asked by an agent's id, it
  // finds none).
  EXPECT_TRUE(inventory == kPlayerBag || inventory == kHeroBag) << "equipment asked of inventory " << inventory;
  *visible = 1;
  return g_equipped.count(inventory) && g_equipped[inventory].count(slot) ? g_equipped[inventory][slot] : 0;
}
uint32_t GmItemGetAgentBag(uint32_t agent) { return agent == kPlayer ? kPlayerBag : agent == kHero ? kHeroBag : 0; }
bool     ItemCliValidate(uint32_t item) { return item == 61 || item == 62; }
bool     ItemCliIsEquippable(uint32_t item) { return item == 61 || item == 62; }
uint32_t ItemCliGetEquipSlotMask(uint32_t item) { return item == 61 ? 0x1 : 0x10; }  // a weapon, armour
uint32_t ItemCliGetGold() { return g_gold; }
uint32_t ItemCliGetStorageGold() { return g_storage; }
uint32_t ItemCliHasInventory() { return 1; }
// The item moves' other neighbours, never reached here.
const CharCliActiveHero* CharCliEnumActiveHeroes(uint32_t*) { return nullptr; }
void CharCliUseItem(uint32_t) {}
void CharCliUseItemOn(uint32_t, uint32_t) {}
void CharCliItemRequest77(uint32_t, uint32_t, uint32_t) {}
void CharCliItemRequest78(uint32_t, uint32_t, uint32_t, uint32_t) {}
void DownloadRemoveCallback(void (*)()) {}
void DownloadRequestFiles(uint32_t, const uint32_t*, uint32_t) {}
void DownloadAddCallback(void (*)(), bool) {}

namespace {

int Receiver(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == UI_MSG_AGENT_DOLL_EQUIP) {
    const uint32_t* w = static_cast<const uint32_t*>(data);
    g_equips.push_back({w[0], w[1]});
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

class GmAgentDollTest : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    g_doll.clear();
    g_equipped = {{kPlayerBag, {{0, 51}, {3, 53}}}, {kHeroBag, {{1, 72}}}};
    g_gold = 500, g_storage = 2000, g_displayFlags = 0, g_mapKind = 0;
    g_equips.clear();
    receiver = FrameCreate(0, 0, 0, Receiver, 0, nullptr);
    FrameRegisterMessage(receiver, UI_MSG_AGENT_DOLL_EQUIP);
  }
  FrameId Doll(uint32_t styles = AGENT_DOLL_STYLE_BACKGROUND) { return FrameCreate(0, styles, 1, GmAgentDollProc, 0, nullptr); }
  static void Show(FrameId doll, uint32_t agent) {
    FrameSendMessage(doll, AGENT_DOLL_MSG_AGENT, (void*)(uintptr_t)agent, nullptr);
  }
  static uint32_t Drag(FrameId doll, uint32_t kind, uint32_t item) {
    uint32_t     answer = 0;
    FrameDragMsg m      = {0, 0, kind, &item, (uintptr_t)&answer, 0, 0};
    IFrame::Send(IFrame::Get(doll), FRAME_MSG_DRAG_OVER, &m, nullptr);
    return answer;
  }
  FrameId receiver = 0;
};

TEST_F(GmAgentDollTest, WhatTheDollIsTold) {
  FrameId doll = Doll();
  Show(doll, kPlayer);
  // Slots emptied, the player's composite, the guild's tabard, the display
  // flags of a town (all four without character flags), the worn items.
  const Msgs expected = {{76, 0},  {76, 0},     {76, 0},  {76, 0},      {76, 0}, {76, 0}, {76, 0}, {76, 0},
                         {76, 0},  {74, 0},     {71, 0x1234}, {79, 42}, {81, 0xF}, {76, 51}, {76, 0}, {76, 0},
                         {76, 53}, {76, 0},     {76, 0},  {76, 0},      {76, 0}, {76, 0}};
  EXPECT_EQ(g_doll, expected);
  // The same agent again: nothing.
  g_doll.clear();
  Show(doll, kPlayer);
  EXPECT_TRUE(g_doll.empty());
  // An equipment change of the shown agent's inventory, and of others (an
  // inventory whose id is the shown agent's id is not its inventory).
  uint32_t equipped[4] = {kPlayerBag, 57, 4, 1}, other[4] = {kHeroBag, 58, 4, 1}, byAgent[4] = {kPlayer, 59, 4, 1},
           off[3] = {kPlayerBag, 57, 4};
  FrameBroadcastMessage(0x100000ED, equipped, nullptr);
  FrameBroadcastMessage(0x100000ED, other, nullptr);
  FrameBroadcastMessage(0x100000ED, byAgent, nullptr);
  FrameBroadcastMessage(0x100000F0, off, nullptr);
  EXPECT_EQ(g_doll, (Msgs{{76, 57}, {76, 0}}));
  // A tabard shown instead of the guild's: bit 0 off, bits 2 and 3 on.
  g_doll.clear();
  const ConstTabard shown = {0, 0, 0, 0, 0, 7, 0};
  FrameSendMessage(doll, AGENT_DOLL_MSG_TABARD, (void*)&shown, nullptr);
  EXPECT_EQ(g_doll, (Msgs{{79, 7}, {81, 0xE}}));

  // A hero: a composite of its files, the items of its own inventory; a
  // hero whose data is gone: nothing.
  g_doll.clear();
  Show(doll, kHero);
  EXPECT_EQ(std::count(g_doll.begin(), g_doll.end(), std::pair<uint32_t, uint32_t>{74, 0}), 1);
  EXPECT_EQ(std::count(g_doll.begin(), g_doll.end(), std::pair<uint32_t, uint32_t>{76, 72}), 1);
  EXPECT_EQ(std::count(g_doll.begin(), g_doll.end(), std::pair<uint32_t, uint32_t>{76, 51}), 0);
  // The hero's inventory changes; the player's does not concern it.
  g_doll.clear();
  uint32_t heroWears[4] = {kHeroBag, 73, 2, 1}, playerOff[3] = {kPlayerBag, 51, 0}, heroOff[3] = {kHeroBag, 72, 1};
  FrameBroadcastMessage(0x100000ED, heroWears, nullptr);
  FrameBroadcastMessage(0x100000F0, playerOff, nullptr);
  FrameBroadcastMessage(0x100000F0, heroOff, nullptr);
  EXPECT_EQ(g_doll, (Msgs{{76, 73}, {76, 0}}));
  g_doll.clear();
  Show(doll, kGoneHero);
  EXPECT_EQ(std::count(g_doll.begin(), g_doll.end(), std::pair<uint32_t, uint32_t>{74, 0}), 1);
  EXPECT_EQ(std::count(g_doll.begin(), g_doll.end(), std::pair<uint32_t, uint32_t>{71, 0x1234}), 0);
  // Another agent (a pet, an NPC): no inventory to ask, nothing worn.
  g_doll.clear();
  Show(doll, kOther);
  EXPECT_EQ(std::count_if(g_doll.begin(), g_doll.end(), [](const auto& m) { return m.first == 81; }), 1);

  // No agent: with a background, the default look and all parts.
  FrameId empty = Doll();
  g_doll.clear();
  const uint32_t background[2] = {0xFF100060, 1};
  FrameSendMessage(empty, AGENT_DOLL_MSG_BACKGROUND, (void*)background, nullptr);
  EXPECT_EQ(g_doll, (Msgs{{72, 0xFF100060}, {71, 3 * 16 + 1}, {73, 0xFFFFFFFF}}));
  // Without the background style the background is refused; the 3-D
  // doll's own messages sent here are ignored.
  FrameId plain = Doll(0);
  g_doll.clear();
  FrameSendMessage(plain, AGENT_DOLL_MSG_BACKGROUND, (void*)background, nullptr);
  FrameSendMessage(plain, 76, (void*)background, nullptr);
  EXPECT_TRUE(g_doll.empty());
  const uint32_t framing[2] = {3, 1};
  FrameSendMessage(plain, AGENT_DOLL_MSG_FRAMING, (void*)framing, nullptr);
  EXPECT_EQ(g_doll, (Msgs{{82, 3}, {73, 0xFF70}}));
}

TEST_F(GmAgentDollTest, Drops) {
  FrameId player = Doll(), hero = Doll();
  Show(player, kPlayer);
  Show(hero, kHero);
  // Items: a hero takes only items of the first equipment slots.
  EXPECT_EQ(Drag(player, DOLL_DRAG_ITEM, 62), (uint32_t)DOLL_DROP_EQUIP);
  EXPECT_EQ(Drag(hero, DOLL_DRAG_ITEM, 62), 0u);
  EXPECT_EQ(Drag(hero, DOLL_DRAG_ITEM, 61), (uint32_t)DOLL_DROP_EQUIP);
  EXPECT_EQ(Drag(player, DOLL_DRAG_ITEM, 99), 0u);
  // Storage gold: only on the player's figure, while the character can
  // carry some.
  EXPECT_EQ(Drag(player, DOLL_DRAG_STORAGE_GOLD, 0), (uint32_t)DOLL_DROP_GOLD);
  EXPECT_EQ(Drag(hero, DOLL_DRAG_STORAGE_GOLD, 0), 0u);
  g_gold = 100000;
  EXPECT_EQ(Drag(player, DOLL_DRAG_STORAGE_GOLD, 0), 0u);
  // A dropped item is equipped through the game view.
  uint32_t     item   = 61, answer = 0;
  FrameDragMsg m      = {0, 0, DOLL_DRAG_ITEM, &item, (uintptr_t)&answer, 0, 0};
  IFrame::Send(IFrame::Get(hero), FRAME_MSG_DROP, &m, nullptr);
  EXPECT_EQ(g_equips, (std::vector<std::pair<uint32_t, uint32_t>>{{61, kHero}}));
}

}  // namespace
