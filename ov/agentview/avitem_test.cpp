// Dropped-item views over the doubles: the waiting list and the drop, the
// sounds by item type, reservations (name tag, suppression, selection),
// pick-ups by the focus agent and by others, removal during a pick-up,
// models of unknown, composite and dyed items, markers, picking and the
// suspended agent view; mannequins and agent flags.
#include "ov/agentview/avitem.h"
#include "ov/agentview/avchar.h"
#include "ov/agentview/avcharaction.h"
#include "ov/agentview/avflag.h"
#include "ov/agentview/avghost.h"
#include "ov/agentview/mannequin.h"
#include "ov/agentview/testing/avgadgetdoubles.h"
#include "ov/agentview/testing/avtestview.h"
#include "engine/agent/avcharops.h"
#include "engine/sound/testing/snddouble.h"

#include <cstdio>
#include <set>
#include <string>

#include "gadgetitem.inc"

using namespace avdouble;

namespace {

std::wstring Name(uint32_t id) {
  wchar_t name[3];
  FileIdToName(id, name);
  return name;
}

struct AvItemTest : AvFixture {
  void SetUp() override {
    AvFixture::SetUp();
    SndDouble::Reset();
  }
  // An item known to the item client.
  static void Item(uint32_t id, uint32_t type, uint32_t flags = 0, uint32_t packed = 0, uint32_t model = 7001) {
    avgdouble::g_items[id] = ItemCliData{model, (uint8_t)type, 3, (uint16_t)packed, 0, flags, 0};
  }
  static AvItemView* Make(uint32_t agent, uint32_t item, float x = 100, float y = 0) {
    g_agents[agent].position = {x, y, 0, 0};
    AvCreateItemView(agent, item);
    return AvItemFind(agent);
  }
  // A player character with a view (named "Aria" by the double).
  AvCharView* Character(uint32_t agent, float x = 120, float y = 0) {
    g_agents[agent].position    = {x, y, 0, 0};
    avgdouble::g_agentKinds[agent] = 1;
    AvCreatePlayerView(agent, 0x30000004, agent);
    return static_cast<AvCharView*>(ManagerFindKind(agent, AV_KIND_CHAR));
  }
  static std::vector<std::wstring> Played() {
    std::vector<std::wstring> out;
    for (auto& c : SndDouble::Calls())
      if (c.what == "play3d")
        out.push_back(c.name);
    return out;
  }
};

// The drop and pick-up sounds of every item type (the table of the item
// views: pairs of files by type, others 91607 and 91614).
TEST_F(AvItemTest, SoundsByType) {
  const std::map<uint32_t, std::pair<uint32_t, uint32_t>> rows = {
      {0, {91602, 91603}},  {19, {91602, 91603}}, {2, {91612, 91613}},  {15, {91612, 91613}},
      {16, {91612, 91613}}, {24, {91612, 91613}}, {4, {91617, 91618}},  {13, {91617, 91618}},
      {27, {91617, 91618}}, {32, {91617, 91618}}, {5, {91626, 91627}},  {26, {91626, 91627}},
      {7, {91604, 91605}},  {10, {91619, 91620}}, {20, {91606, 91611}},
  };
  for (uint32_t type = 0; type < 256; ++type) {
    auto     it     = rows.find(type);
    uint32_t drop   = it == rows.end() ? 91607 : it->second.first;
    uint32_t pickUp = it == rows.end() ? 91614 : it->second.second;
    EXPECT_EQ(AvItemDropSound(type), drop) << type;
    EXPECT_EQ(AvItemPickUpSound(type), pickUp) << type;
  }
}

// The world pack holds every sound the views ask for, and no other.
TEST_F(AvItemTest, WorldPackHoldsTheSoundsOfEveryType) {
  std::set<uint32_t> asked;
  for (uint32_t type = 0; type < 256; ++type) {
    asked.insert(AvItemDropSound(type));
    asked.insert(AvItemPickUpSound(type));
  }
  const std::set<uint32_t> packed(std::begin(kItemSounds), std::end(kItemSounds));
  EXPECT_EQ(asked, packed);
}

// An item whose agent waits for its drop shows nothing until its owner's
// drop; one created normally shows at once with its marker and drop sound.
TEST_F(AvItemTest, WaitingListAndDrop) {
  Item(501, 20);
  AvItemExpectDrop(30);
  EXPECT_TRUE(AvItemIsExpected(30));
  AvItemView* hidden = Make(30, 501);
  EXPECT_FALSE(AvItemIsExpected(30));
  EXPECT_FALSE(hidden->Flags() & AV_ITEM_SHOWN);
  EXPECT_FALSE(hidden->MarkerModel());
  EXPECT_TRUE(Played().empty());
  CArray<HGrModel> list;
  EXPECT_FALSE(hidden->Render(false, 0.01f, &list));
  EXPECT_EQ(list.Count(), 0u);
  float d = 0;
  EXPECT_FALSE(hidden->RayTest({100, -100, -10}, {0, 1, 0}, &d));

  AvItemView* shown = Make(31, 501);
  EXPECT_TRUE(shown->Flags() & AV_ITEM_SHOWN);
  EXPECT_TRUE(shown->MarkerModel());
  EXPECT_EQ(Played(), std::vector<std::wstring>{Name(91606)});
  EXPECT_TRUE(shown->Render(false, 0.01f, &list));
  EXPECT_EQ(list.Count(), 2u);  // the item and its marker
  EXPECT_TRUE(shown->Flags() & AV_VIEW_PRECISE);

  // A character's death drops the items paired with it.
  Character(40);
  AvAttachToAgent(32, 40);
  AvItemView* carried = Make(32, 501);
  EXPECT_FALSE(carried->Flags() & AV_ITEM_SHOWN);
  SndDouble::Reset();
  AvCharQueueStatus(40, CHAR_STATUS_DEAD, false);
  AvUpdate(0.01f);
  AvUpdate(0.01f);
  EXPECT_TRUE(carried->Flags() & AV_ITEM_SHOWN);
  EXPECT_TRUE(carried->DropModel());
  EXPECT_TRUE(Played().empty());  // the sound when it lands
  AvUpdate(1.6f);
  EXPECT_FALSE(carried->DropModel());
  EXPECT_EQ(Played(), std::vector<std::wstring>{Name(91606)});
  // Without animation it lands at once.
  AvItemExpectDrop(33);
  AvItemView* plain = Make(33, 501);
  plain->Drop(false);
  EXPECT_FALSE(plain->DropModel());
  EXPECT_TRUE(plain->MarkerModel());
  // An owner's drop before its item's agent came: the item shows at once.
  AvAttachToAgent(34, 40);
  AvItemOwnerDrops(40);
  EXPECT_TRUE(Make(34, 501)->Flags() & AV_ITEM_SHOWN);
  // A pairing with an agent that is no character or gadget does nothing.
  AvAttachToAgent(35, 77);
  EXPECT_FALSE(AvItemIsExpected(35));
}

// An item reserved for another player: its name in 0xff808080 in the
// reserved form, the second line the plain name with text 2502 and that
// player's name, no name tag for nearness alone, and no match under mask
// bit 0x1000000. Reserved for the focus agent or a vanished one: as any.
TEST_F(AvItemTest, Reservations) {
  Item(501, 0);
  Character(1, 90, 0);
  Character(2, 200, 0);
  AvSetFocusAgent(1);
  AvSetNearNamed(AV_KIND_ITEM);
  AvItemView* v = Make(30, 501);
  AvItemView* w = Make(31, 501, 105, 0);
  AvSetItemState(30, 2);
  AvUpdate(0.01f);
  EXPECT_EQ(v->ReservedFor(), 2u);
  AvNameTag first{}, second{};
  ASSERT_TRUE(v->GetNameTag(&first, &second));
  EXPECT_EQ(std::wstring(first.text), L"item 501 form 2");
  EXPECT_EQ(first.full, 1u);
  EXPECT_EQ(first.color, 0xff808080u);
  EXPECT_EQ(std::wstring(second.text), L"item 501 form 2 + text 2502 Aria");
  EXPECT_EQ(second.color, 0u);
  EXPECT_TRUE(v->Flags() & AV_VIEW_NAME_SUPPRESSED);
  EXPECT_TRUE(v->Flags() & AV_VIEW_NEAR);
  EXPECT_FALSE(v->HasNameTag());
  EXPECT_TRUE(w->HasNameTag());
  EXPECT_FALSE(AvMatchKind(30, AV_KIND_ITEM | AV_ITEM_RESERVED_MASK));
  EXPECT_TRUE(AvMatchKind(30, AV_KIND_ITEM));
  EXPECT_TRUE(AvMatchKind(31, AV_KIND_ITEM | AV_ITEM_RESERVED_MASK));
  // Hovered, it shows its name after all.
  v->SetHover(true);
  EXPECT_TRUE(v->HasNameTag());
  v->SetHover(false);
  // The focus moves to the player it is reserved for.
  AvSetFocusAgent(2);
  EXPECT_FALSE(v->Flags() & AV_VIEW_NAME_SUPPRESSED);
  EXPECT_TRUE(AvMatchKind(30, AV_KIND_ITEM | AV_ITEM_RESERVED_MASK));
  ASSERT_TRUE(v->GetNameTag(&first, &second));
  EXPECT_EQ(std::wstring(first.text), L"item 501 form 3");
  EXPECT_EQ(first.color, 0u);
  AvSetFocusAgent(1);
  // The agent vanishes: the reservation is cleared by the name tag.
  g_agents.erase(2);
  EXPECT_TRUE(AvMatchKind(30, AV_KIND_ITEM | AV_ITEM_RESERVED_MASK));
  ASSERT_TRUE(v->GetNameTag(&first, &second));
  EXPECT_EQ(v->ReservedFor(), 0u);
  EXPECT_EQ(first.color, 0u);
  EXPECT_EQ(std::wstring(second.text), L"item 501 form 2");
  // An item the item client marks unavailable: suppressed too.
  Item(502, 0, 0x8);
  EXPECT_TRUE(Make(32, 502)->Flags() & AV_VIEW_NAME_SUPPRESSED);
}

// A pick-up by another character removes the item silently; one by the
// focus agent plays the pick-up sound and sends 0x100000f4 with the item.
// Both come at the picking character's pick-up moment (its trigger 16).
TEST_F(AvItemTest, PickUps) {
  Item(501, 7);
  Character(1, 90, 0);
  Character(2, 200, 0);
  AvSetFocusAgent(1);
  struct Case {
    uint32_t picker;
    bool     sound;
  } cases[] = {{2, false}, {1, true}};
  uint32_t agent = 30;
  for (const Case& c : cases) {
    AvItemView* v = Make(++agent, 501);
    SndDouble::Reset();
    g_broadcasts.clear();
    AvItemMoveToAgent(agent, c.picker);
    EXPECT_TRUE(v->Flags() & AV_ITEM_PICKING_UP);
    EXPECT_FALSE(AvMatchKind(agent, AV_KIND_ITEM));
    EXPECT_EQ(AvItemPickUpCount(), 1u);
    for (int i = 0; i < 10 && AvItemFind(agent); ++i)
      AvUpdate(0.1f);
    EXPECT_FALSE(AvItemFind(agent)) << c.picker;
    EXPECT_EQ(AvItemPickUpCount(), 0u);
    EXPECT_EQ(Played(), c.sound ? std::vector<std::wstring>{Name(91605)} : std::vector<std::wstring>{});
    auto sent = Broadcasts(AV_MSG_ITEM_PICKED_UP);
    ASSERT_EQ(sent.size(), c.sound ? 1u : 0u);
    if (c.sound)
      EXPECT_EQ(Payload<uint32_t>(sent[0]), 501u);
  }
  // To an agent without a character view: the item goes at once.
  Make(40, 501);
  AvItemMoveToAgent(40, 77);
  EXPECT_FALSE(AvItemFind(40));
}

// Remove during a pick-up waits for it; a view destroyed while being picked
// up leaves no pick-up behind.
TEST_F(AvItemTest, RemoveDuringPickUp) {
  Item(501, 7);
  Make(30, 501)->StartPickUp(2);
  AvItemRelease(30);
  EXPECT_TRUE(AvItemFind(30));
  AvItemCompletePickUps(3);
  EXPECT_TRUE(AvItemFind(30));
  AvItemCompletePickUps(2);
  EXPECT_FALSE(AvItemFind(30));
  Make(31, 501)->StartPickUp(2);
  AvCreateItemView(31, 501);  // replaced
  EXPECT_EQ(AvItemPickUpCount(), 0u);
  AvItemRelease(31);
  EXPECT_FALSE(AvItemFind(31));
}

// An item the item client does not know has no model (and no name) until
// Rebuild finds it; composite items use the composite layer's model; dyed
// items recolour blit texture 1; flag 0x2000 has no marker.
TEST_F(AvItemTest, Models) {
  AvLogCapture log;
  AvItemView*  v = Make(30, 600);
  EXPECT_TRUE(log.Has(L"is not known"));
  EXPECT_FALSE(v->Model());
  AvNameTag first{L"x", 1, 1, 1, 1}, second{L"y", 1, 1, 1, 1};
  EXPECT_FALSE(v->GetNameTag(&first, &second));
  EXPECT_EQ(first.text, nullptr);
  EXPECT_EQ(second.text, nullptr);
  CArray<HGrModel> list;
  EXPECT_TRUE(v->Render(false, 0.01f, &list));  // only its marker
  EXPECT_EQ(list.Count(), 1u);
  Item(600, 2);
  ModelLog().clear();
  AvItemRefresh(30);
  ASSERT_TRUE(v->Model());
  char line[64];
  std::snprintf(line, sizeof(line), "action %g %g", (double)AV_ITEM_STAND, 3.0);
  EXPECT_NE(std::find(ModelLog().begin(), ModelLog().end(), line), ModelLog().end());

  Item(601, 2, ITEM_FLAG_COMPOSITE);
  avgdouble::Calls().clear();
  EXPECT_TRUE(Make(31, 601)->Model());
  EXPECT_TRUE(avgdouble::Called("composite item 601"));

  avgdouble::g_blitIds = {1};
  Item(602, 2, 0, 0x12);
  avgdouble::Calls().clear();
  Make(32, 602);
  // The dye's shift (the double's {0, 1, 0, 1, 1}) fills blit texture 1.
  EXPECT_EQ(avgdouble::Calls(), (std::vector<std::string>{"blit 1", "item colour 18 3", "fill 0 1 0 1 1"}));
  Item(603, 2, 0x2000);
  avgdouble::Calls().clear();
  EXPECT_FALSE(Make(33, 603)->MarkerModel());
  EXPECT_TRUE(avgdouble::Calls().empty());  // undyed
  // Known without its details (only its general information came): a
  // model, but no name yet.
  Item(604, 2);
  avgdouble::g_undetailed.insert(604);
  AvItemView* plain = Make(34, 604);
  EXPECT_TRUE(plain->Model());
  EXPECT_FALSE(plain->GetNameTag(&first, &second));
  EXPECT_EQ(first.text, nullptr);
}

// A view of another kind is replaced, logged; picking is a vertical
// cylinder of 1.5 x the radius, at least 25 units high; while the agent view
// is suspended only items of types 6 and 21 are drawn.
TEST_F(AvItemTest, ReplacementPickingAndSuspension) {
  Item(501, 2);
  Item(502, 21);
  Add(30, 100, 0);
  AvLogCapture log;
  AvItemView*  v = Make(30, 501);
  EXPECT_TRUE(log.Has(L"Agentview type 2048 replaced by item"));
  EXPECT_EQ(AvGetKind(30), AV_KIND_ITEM);
  float d = 100;
  EXPECT_TRUE(v->RayTest({114, -100, -60}, {0, 1, 0}, &d));
  EXPECT_FLOAT_EQ(d, 100 - std::sqrt(15.0f * 15 - 14.0f * 14));
  d = 100;
  EXPECT_FALSE(v->RayTest({116, -100, -60}, {0, 1, 0}, &d));
  EXPECT_FALSE(v->RayTest({100, -100, -80}, {0, 1, 0}, &d));
  NextModel().top[1] = 10;  // a flat item: 25 units high
  AvItemView* flat   = Make(31, 501, 300, 0);
  NextModel()        = Model{};
  d                  = 100;
  EXPECT_TRUE(flat->RayTest({300, -100, -20}, {0, 1, 0}, &d));
  AvItemView*      rune = Make(32, 502, 120, 0);
  CArray<HGrModel> list;
  AvSuspend();
  EXPECT_FALSE(v->Render(false, 0.01f, &list));
  EXPECT_TRUE(rune->Render(false, 0.01f, &list));
  AvResume();
  EXPECT_TRUE(v->Render(false, 0.01f, &list));
}

// The item an agent's view shows (the name plate names it): the view's
// item; none without a view, for a view of another kind, or once removed.
TEST_F(AvItemTest, ItemOfAnAgent) {
  Item(501, 2);
  Make(40, 501);
  Character(41);
  EXPECT_EQ(AvGetItemAgentItem(40), 501u);
  EXPECT_EQ(AvGetItemAgentItem(41), 0u);
  EXPECT_EQ(AvGetItemAgentItem(42), 0u);
  EXPECT_EQ(AvGetItemAgentItem(0), 0u);
  AvItemRelease(40);
  EXPECT_EQ(AvGetItemAgentItem(40), 0u);
}

// ---- mannequins ----

struct MannequinTest : AvItemTest {
  static void Build(uint32_t index, uint32_t appearance, std::vector<uint32_t> items) {
    std::vector<uint32_t> colours(items.size(), 4), dyes(items.size(), 5);
    AvGetCharViewOps()->MannequinBuild(index, appearance, (uint32_t)items.size(), items.data(), colours.data(),
                                       dyes.data());
  }
};

// Index 63 builds, 64 is refused (logged): the preview messages' indices
// come from the server.
TEST_F(MannequinTest, Indices) {
  Build(63, 1, {});
  EXPECT_TRUE(MannequinModel(63));
  AvLogCapture log;
  ModelLog().clear();
  Build(64, 1, {});
  Build(0xFFFFFFFF, 1, {});
  float p[3] = {1, 2, 3}, f[2] = {0, 1};
  AvGetCharViewOps()->MannequinPlace(64, p, f);
  AvGetCharViewOps()->MannequinRelease(64);
  EXPECT_TRUE(log.Has(L"index 64 refused"));
  EXPECT_TRUE(ModelLog().empty());
  EXPECT_FALSE(MannequinModel(64));
}

// Rebuilding releases the previous composite (its model freed) before the
// new one is made; the items (cut at nine, logged) with their colours and
// dyes; their files asked for at priority 16; 2.5 times the size, standing.
TEST_F(MannequinTest, Build) {
  Build(2, 7, {1, 2});
  unsigned live = ModelsLive();
  ModelLog().clear();
  avgdouble::Calls().clear();
  AvLogCapture log;
  Build(2, 8, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22});
  EXPECT_TRUE(log.Has(L"12 items for mannequin 2"));
  auto at = [](const std::string& line) {
    return std::find(ModelLog().begin(), ModelLog().end(), line) - ModelLog().begin();
  };
  EXPECT_LT(at("free"), at("composite player 2 8"));
  EXPECT_LT(at("composite player 2 8"), (long)ModelLog().size());
  EXPECT_EQ(ModelsLive(), live);
  std::vector<std::string> calls;
  for (uint32_t i = 11; i <= 19; ++i)
    calls.push_back("composite set " + std::to_string(i) + " 4 5");
  calls.push_back("download 18 first 110 flags 16");
  EXPECT_EQ(avgdouble::Calls(), calls);
  char line[64];
  std::snprintf(line, sizeof(line), "action %g %g", (double)MANNEQUIN_STAND, 0.0);
  EXPECT_LT(at(line), (long)ModelLog().size());
  EXPECT_LT(at("scale 2.5"), (long)ModelLog().size());
  AvGetCharViewOps()->MannequinRelease(2);
  EXPECT_FALSE(MannequinModel(2));
  EXPECT_EQ(ModelsLive(), live - 1);
}

// A mannequin 4,999 units from the point is drawn, one at 5,000 is not; a
// place given before the build is kept for it.
TEST_F(MannequinTest, PlaceAndRender) {
  float p[3] = {4999, 0, 0}, f[2] = {0, 2};
  AvGetCharViewOps()->MannequinPlace(1, p, f);
  Build(1, 1, {});
  Model* m = Find(MannequinModel(1));
  ASSERT_TRUE(m);
  EXPECT_FLOAT_EQ(m->position.x, 4999);
  EXPECT_FLOAT_EQ(m->forward.x, 0);
  EXPECT_FLOAT_EQ(m->forward.y, 1);
  float q[3] = {5000, 0, 0};
  AvGetCharViewOps()->MannequinPlace(2, q, f);
  Build(2, 1, {});
  CArray<HGrModel> list;
  MannequinRender({0, 0, 0}, &list);
  EXPECT_EQ(list.Count(), 1u);
  // The drawing pass lets them add their models.
  CArray<HGrModel> all;
  EXPECT_EQ(AvRenderCollect(0.01f, {0, 0, 0}, &all), 1u);
  EXPECT_EQ(all.Count(), 1u);
  for (HGrModel g : all)
    HandleClose(g);
  // Points that are not finite are refused, logged.
  AvLogCapture log;
  float bad[3] = {NAN, 0, 0};
  AvGetCharViewOps()->MannequinPlace(1, bad, f);
  EXPECT_TRUE(log.Has(L"not finite"));
}

// ---- agent flags ----

struct AvFlagTest : AvItemTest {};

// Setting flag 2 twice replaces its ghost; a set while the agent view is
// not enabled removes the old ghost and shows nothing; clearing removes it.
// The flags' model files.
TEST_F(AvFlagTest, SetAndClear) {
  const uint32_t files[AV_FLAGS] = {254690, 254695, 254696, 254697, 254695, 254695, 254695, 254695};
  for (uint32_t i = 0; i < AV_FLAGS; ++i)
    EXPECT_EQ(AvFlagModelFile(i), files[i]) << i;
  AvFlagSet(2, 100, 50, 0);
  CGhost* first = AvFlagGhost(2);
  ASSERT_TRUE(first);
  EXPECT_EQ(Find(first->model)->file, Name(254696));
  EXPECT_FLOAT_EQ(first->position.x, 100);
  EXPECT_EQ(AvGhostActiveCount(), 1u);
  AvFlagSet(2, 200, 50, 0);
  ASSERT_TRUE(AvFlagGhost(2));
  EXPECT_FLOAT_EQ(AvFlagGhost(2)->position.x, 200);
  EXPECT_EQ(AvGhostActiveCount(), 1u);
  AvDeactivate();
  AvFlagSet(2, 300, 50, 0);
  EXPECT_FALSE(AvFlagGhost(2));
  EXPECT_EQ(AvGhostActiveCount(), 0u);
  AvActivate();
  AvFlagSet(0, 1, 1, 0);
  AvFlagSet(7, 1, 1, 0);
  EXPECT_EQ(AvGhostActiveCount(), 2u);
  AvFlagClear(7);
  AvFlagClear(5);
  AvFlagClear(100);
  EXPECT_EQ(AvGhostActiveCount(), 1u);
  // A ghost that ends on its own leaves its slot.
  AvGhostEnd(AvFlagGhost(0), 0);
  AvUpdate(0.1f);
  EXPECT_FALSE(AvFlagGhost(0));
}

// A flag model still downloading gives no ghost (logged); the next set
// tries again.
TEST_F(AvFlagTest, MissingModelAndBadFlag) {
  g_missingModels.push_back(Name(254695));
  AvLogCapture log;
  AvFlagSet(1, 10, 10, 0);
  EXPECT_FALSE(AvFlagGhost(1));
  EXPECT_TRUE(log.Has(L"not there yet"));
  g_missingModels.clear();
  AvFlagSet(1, 10, 10, 0);
  EXPECT_TRUE(AvFlagGhost(1));
}

// Flag 8 stays a caller's fault. (No fixture: under Windows the death
// test's child runs the test again, and the fixture's archive is the
// parent's while it lives.)
TEST(AvFlagDeathTest, FlagPastTheTableIsACallersFault) {
  EXPECT_DEATH(AvFlagSet(8, 0, 0, 0), "flag < AV_FLAGS");
}

}  // namespace
