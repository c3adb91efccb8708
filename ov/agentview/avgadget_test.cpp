// Gadget views over the doubles: scale, state sequences and their fall-back,
// the chest that drops its items as it opens, selection, marker styles, the
// launch with its projectiles and arrivals, team colours, and the server
// values handled soundly (scale 0, launches without animation, effects past
// the table, teams without a party, calls for agents without a view).
#include "ov/agentview/avgadget.h"
#include "ov/agentview/avchar.h"
#include "ov/agentview/avitem.h"
#include "ov/agentview/avprojectile.h"
#include "ov/agentview/testing/avgadgetdoubles.h"
#include "ov/agentview/testing/avtestview.h"
#include "ov/const/const.h"
#include "engine/agent/avcharops.h"

#include <cstdio>
#include <set>
#include <string>

using namespace avdouble;
using avgdouble::Called;

namespace {

constexpr uint32_t CHEST = 3, CHEST_MODEL = 6001;

// A line of the model double's log.
std::string Line(const char* format, double a, double b = 0) {
  char line[96];
  std::snprintf(line, sizeof(line), format, a, b);
  return line;
}

struct AvGadgetTest : AvFixture {
  void TearDown() override {
    AvProjectileShutdown();
    AvFixture::TearDown();
  }
  // A gadget type and a gadget agent at (x, y) with its view.
  AvGadgetView* Gadget(uint32_t agent, uint32_t scale = 100, uint32_t flags = 0x2, float x = 100, float y = 0) {
    avgdouble::g_gadgets[CHEST] = {CHEST_MODEL, flags, scale, L"Chest"};
    g_agents[agent].position    = {x, y, 0, 0};
    AvCreateGadgetView(agent, CHEST);
    return AvGadgetFind(agent);
  }
  static bool Logged(const std::string& line) {
    for (const std::string& l : ModelLog())
      if (l == line)
        return true;
    return false;
  }
  static void Step(float seconds) { AvUpdate(seconds); }
};

// The scale byte is a percentage: 100 keeps the model's scale, 50 halves
// the model and its bounds; 0 (which the model layer would refuse) counts
// as 100, logged.
TEST_F(AvGadgetTest, ScaleByte) {
  struct Case {
    uint32_t byte;
    bool     scaled;
    float    scale, radius;
    bool     logged;
  } cases[] = {
      {100, false, 1.0f, 10.0f, false},
      {50, true, 0.5f, 5.0f, false},
      {200, true, 2.0f, 20.0f, false},
      {0, false, 1.0f, 10.0f, true},
  };
  uint32_t agent = 10;
  for (const Case& c : cases) {
    AvLogCapture log;
    ModelLog().clear();
    AvGadgetView* v = Gadget(++agent, c.byte);
    ASSERT_TRUE(v && v->Model()) << c.byte;
    EXPECT_EQ(Logged(Line("scale %g", c.scale)), c.scaled) << c.byte;
    EXPECT_FLOAT_EQ(v->Scale(), c.scale) << c.byte;
    EXPECT_FLOAT_EQ(v->Radius(), c.radius) << c.byte;
    EXPECT_EQ(log.Has(L"scale 0"), c.logged) << c.byte;
    // Render flags 3 and the idle key as its standing action, flags 7.
    EXPECT_TRUE(Logged("renderflags 3"));
    EXPECT_TRUE(Logged(Line("action %g %g", AV_GADGET_IDLE, 7)));
  }
}

// The idle key's sequence, else key 0's; none only leaves the active state.
// The flags: 4 unless bit 3, plus 3 unless bit 2 (idle) or bit 1 (active).
TEST_F(AvGadgetTest, StateSequences) {
  struct Case {
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> actions;
    bool        active;
    uint32_t    flags;
    std::string played;  // empty: nothing
  } cases[] = {
      {{{AV_GADGET_IDLE, {1, 5}}, {0, {1, 3}}}, false, 0, "play 5 7"},
      {{{0, {1, 3}}}, false, 0, "play 3 7"},
      {{{0, {1, 3}}}, false, 0x4, "play 3 4"},
      {{{0, {1, 3}}}, false, 0x8, "play 3 3"},
      {{{0, {1, 3}}}, false, 0xC, "play 3 0"},
      {{{7, {1, 3}}}, false, 0, ""},
      {{{AV_GADGET_ACTIVE, {1, 2}}}, true, 0, "play 2 7"},
      {{{AV_GADGET_ACTIVE, {1, 2}}}, true, 0x2, "play 2 4"},
      {{{AV_GADGET_ACTIVE, {1, 2}}}, true, 0xA, "play 2 0"},
      {{{0, {1, 3}}}, true, 0, ""},
  };
  uint32_t agent = 10;
  for (const Case& c : cases) {
    NextModel().actions = c.actions;
    AvGadgetView* v     = Gadget(++agent);
    ASSERT_TRUE(v);
    v->SetActive(0x2);  // the active state first
    ModelLog().clear();
    if (c.active)
      v->SetActive(c.flags);
    else
      v->SetIdle(c.flags);
    std::vector<std::string> plays;
    for (const std::string& l : ModelLog())
      if (l.rfind("play ", 0) == 0)
        plays.push_back(l);
    EXPECT_EQ(plays, c.played.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.played})
        << agent;
    EXPECT_EQ((v->Flags() & AV_GADGET_SHOWN) != 0, c.active) << agent;
  }
}

// A chest that opens drops the items paired with it when its active
// sequence reaches event 1; until then they stay hidden. An item created
// normally shows at once.
TEST_F(AvGadgetTest, OpeningChestDropsItsItems) {
  NextModel().actions = {{AV_GADGET_ACTIVE, {1, 4}}, {AV_GADGET_IDLE, {1, 0}}};
  NextModel().events  = {{4, {{1, 0.5f}}}};
  AvGadgetView* chest = Gadget(10);
  NextModel()         = Model{};
  avgdouble::g_items[501] = ItemCliData{7001, 20, 0, 0, 0, 0, 0};
  avgdouble::g_items[502] = ItemCliData{7002, 4, 0, 0, 0, 0, 0};
  for (uint32_t a : {20u, 21u, 22u})
    g_agents[a].position = {110, 0, 0, 0};
  AvAttachToAgent(20, 10);
  AvAttachToAgent(21, 10);
  EXPECT_EQ(AvGadgetDropPairCount(), 2u);
  AvCreateItemView(20, 501);
  AvCreateItemView(21, 502);
  AvCreateItemView(22, 501);
  for (uint32_t a : {20u, 21u})
    EXPECT_FALSE(AvItemFind(a)->Flags() & AV_ITEM_SHOWN) << a;
  EXPECT_TRUE(AvItemFind(22)->Flags() & AV_ITEM_SHOWN);
  chest->SetActive(0);
  Step(0.4f);
  EXPECT_FALSE(AvItemFind(20)->Flags() & AV_ITEM_SHOWN);
  EXPECT_FALSE(AvItemFind(20)->DropModel());
  Step(0.2f);
  for (uint32_t a : {20u, 21u}) {
    EXPECT_TRUE(AvItemFind(a)->Flags() & AV_ITEM_SHOWN) << a;
    EXPECT_TRUE(AvItemFind(a)->DropModel()) << a;
    EXPECT_FALSE(AvItemFind(a)->MarkerModel()) << a;
  }
  EXPECT_EQ(AvGadgetDropPairCount(), 0u);
  // The drop animation's end (its sequence of 1.5 s) lays them down.
  Step(1.6f);
  for (uint32_t a : {20u, 21u}) {
    EXPECT_FALSE(AvItemFind(a)->DropModel()) << a;
    EXPECT_TRUE(AvItemFind(a)->MarkerModel()) << a;
  }
}

// A gadget matches a mask with its kind only when its flags have bit 0x2 or
// 0x4 and it is not disabled; disabling also drops the target marks.
TEST_F(AvGadgetTest, Selection) {
  struct Case {
    uint32_t flags, mask;
    bool     disabled, matches;
  } cases[] = {
      {0x2, AV_KIND_GADGET, false, true},   {0x4, AV_KIND_GADGET | AV_KIND_ITEM, false, true},
      {0x1, AV_KIND_GADGET, false, false},  {0x0, AV_KIND_GADGET, false, false},
      {0x2, AV_KIND_ITEM, false, false},    {0x2, AV_KIND_GADGET, true, false},
      {0x6, 0xFFFFFFFF, true, false},
  };
  uint32_t agent = 10;
  for (const Case& c : cases) {
    AvGadgetView* v = Gadget(++agent, 100, c.flags);
    v->SetTarget(true);
    if (c.disabled) {
      AvGadgetSetHidden(agent, true);
      EXPECT_FALSE(v->Flags() & AV_VIEW_TARGET);
    }
    EXPECT_EQ(AvMatchKind(agent, c.mask), c.matches) << agent;
    AvGadgetSetHidden(agent, false);
    EXPECT_EQ(AvMatchKind(agent, c.mask), (c.mask & AV_KIND_GADGET) && (c.flags & 6)) << agent;
  }
}

// Marker styles (shared with the item views) and the name tag.
TEST_F(AvGadgetTest, MarkerAndName) {
  AvGadgetView* v = Gadget(10);
  AvMarkerStyle s{};
  v->GetMarkerStyle(true, &s);
  EXPECT_EQ(s.color, 0xff00ff00u);
  EXPECT_EQ(s.art, 1u);
  v->GetMarkerStyle(false, &s);
  EXPECT_EQ(s.color, 0x6000ff00u);
  EXPECT_EQ(s.art, 1u);
  AvNameTag first{}, second{L"x", 1, 1, 1, 1};
  EXPECT_FALSE(v->GetNameTag(&first, &second));
  avgdouble::g_gadgetNames[10] = L"Old chest";
  ASSERT_TRUE(v->GetNameTag(&first, &second));
  EXPECT_EQ(std::wstring(first.text), L"Old chest");
  EXPECT_EQ(first.full, 0u);
  EXPECT_EQ(first.color, 0xffffff00u);
  EXPECT_EQ(first.compactColor, 0xc0ffff00u);
  EXPECT_EQ(second.text, nullptr);
}

// The first effect of the table with a model file.
uint32_t EffectWithFile() {
  for (uint32_t i = 0; i < CONST_EFFECTS; ++i)
    if (const ConstEffect* e = ConstEffectGet(i); e && e->fileId)
      return i;
  return 0;
}

// The launch's execute moment (event 1 of the launch sequence) sends the
// queued projectile from action point 0x884e to the target on the ground;
// its arrival releases the shared character view's wait of the key.
TEST_F(AvGadgetTest, LaunchAndArrival) {
  const uint32_t effect = EffectWithFile();
  ASSERT_NE(ConstEffectGet(effect)->fileId, 0u);
  NextModel().actions = {{AV_GADGET_LAUNCH, {1, 6}}};
  NextModel().events  = {{6, {{1, 0.25f}}}};
  NextModel().points  = {{AV_GADGET_LAUNCH_POINT, {GrPoint3{104, 2, -40}}}};
  AvGadgetView* v     = Gadget(10);
  NextModel()         = Model{};
  Draw();  // the view becomes precise: its action points count
  ASSERT_TRUE(v->Flags() & AV_VIEW_PRECISE);
  ModelLog().clear();
  AvGadgetActivate(10);
  EXPECT_TRUE(Logged("play 6 4"));
  EXPECT_EQ(v->PendingTriggers(GT_LAUNCH), 1u);
  // The character client's row reaches the view.
  AvGetCharViewOps()->QueueProjectile(10, PathPoint{400, 0, 0, 0}, 1.0f, effect, 7, 0);
  EXPECT_EQ(v->ActionCount(), 1u);
  Step(0.2f);
  EXPECT_EQ(AvProjectileCount(), 0u);
  Step(0.1f);
  ASSERT_EQ(AvProjectileCount(), 1u);
  AvProjectileInfo info{};
  ASSERT_TRUE(AvProjectileGetInfo(0, &info));
  EXPECT_FLOAT_EQ(info.start.x, 104);
  EXPECT_FLOAT_EQ(info.start.y, 2);
  EXPECT_FLOAT_EQ(info.start.z, -40);
  EXPECT_FLOAT_EQ(info.end.x, 400);
  EXPECT_FLOAT_EQ(info.flight, 1.0f);
  EXPECT_EQ(v->ActionCount(), 0u);
  EXPECT_EQ(v->PendingTriggers(GT_ARRIVAL), 1u);
  // The wait joins the pending arrival; the shared view holds it till then.
  AvCharView* shared = AvCharGetShared();
  ASSERT_TRUE(shared);
  uint32_t before = shared->ActionCount();
  AvGetCharViewOps()->QueueArrival(10, 7, 99);
  EXPECT_EQ(shared->ActionCount(), before + 1);
  EXPECT_EQ(v->PendingTriggers(GT_ARRIVAL), 1u);
  Step(0.5f);
  EXPECT_EQ(shared->ActionCount(), before + 1);
  Step(0.6f);
  EXPECT_EQ(shared->ActionCount(), before);
  EXPECT_EQ(v->ActionCount(), 0u);
}

// A model without the launch sequence (or without its event 1) launches at
// once, logged; effect ids past the table launch nothing, logged.
TEST_F(AvGadgetTest, LaunchFaults) {
  struct Case {
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> actions;
    const wchar_t* line;
  } cases[] = {
      {{{0, {1, 0}}}, L"Gadget lacks launch animation"},
      {{{AV_GADGET_LAUNCH, {1, 2}}}, L"Gadget launch animation lacks execute trigger"},
  };
  uint32_t agent = 10;
  for (const Case& c : cases) {
    AvLogCapture log;
    NextModel().actions = c.actions;
    AvGadgetView* v     = Gadget(++agent);
    ModelLog().clear();
    v->Launch();
    EXPECT_TRUE(log.Has(c.line)) << agent;
    std::vector<std::string> plays;
    for (const std::string& l : ModelLog())
      if (l.rfind("play ", 0) == 0)
        plays.push_back(l);
    EXPECT_EQ(plays.size(), c.actions.count(AV_GADGET_LAUNCH)) << agent;
    v->QueueProjectile(1, 1.0f, EffectWithFile(), PathPoint{400, 0, 0, 0});
    Step(0.01f);
    EXPECT_EQ(AvProjectileCount(), 1u) << agent;
    AvProjectileShutdown();
  }
  AvLogCapture  log;
  AvGadgetView* v = Gadget(20);
  v->Launch();
  for (uint32_t effect : {(uint32_t)CONST_EFFECTS, 0xFFFFFFFFu})
    v->QueueProjectile(1, 1.0f, effect, PathPoint{400, 0, 0, 0});
  Step(0.01f);
  EXPECT_EQ(AvProjectileCount(), 0u);
  EXPECT_TRUE(log.Has(L"not in the effect table"));
  EXPECT_EQ(v->ActionCount(), 0u);
}

// Colours: blit texture 2, else 1, restored and filled with the colour (0:
// restored only). The team's tabard is painted on texture 2 when its party
// has one; a team without a party gets no party's colour, logged.
TEST_F(AvGadgetTest, TeamColours) {
  // The fill of a team colour: its shift from the colour table.
  auto Fill = [](uint32_t colorId) {
    ConstColorShift shift;
    ConstColorGetFillParams(colorId, &shift);
    const float params[5] = {shift.brightness, shift.contrast, shift.hue, shift.saturation, shift.lightness};
    return avgdouble::FillCall(params);
  };
  struct Case {
    std::set<uint32_t>       blits;
    uint32_t                 team;
    std::vector<std::string> calls;
    bool                     logged;
  } cases[] = {
      {{1, 2}, 0x54454D31, {"blit 2", "blit clear 2", "tabard 9 colour 5"}, false},
      {{1, 2}, 0x54454D32, {"blit 2", "blit clear 2", "blit 2", "blit clear 2", Fill(6)}, false},
      {{1}, 0x54454D31, {"blit 1", "blit clear 1", Fill(5)}, false},
      {{}, 0x54454D31, {}, false},
      {{1, 2}, 0x54454D33, {"blit 2", "blit clear 2", "blit 2", "blit clear 2"}, true},
  };
  uint32_t agent = 10;
  for (const Case& c : cases) {
    ASSERT_NE(Gadget(++agent), nullptr);
    avgdouble::g_teamParties[0x54454D31]    = 40;
    avgdouble::g_teamParties[0x54454D32]    = 41;
    avgdouble::g_partyColors[40]            = 5;
    avgdouble::g_partyColors[41]            = 6;
    avgdouble::g_partyTabards[40]           = {9, 1, 2, 0, 0, 0, 0};
    avgdouble::g_blitIds                    = c.blits;
    avgdouble::Calls().clear();
    AvLogCapture log;
    AvGadgetSetTeam(agent, c.team);
    EXPECT_EQ(avgdouble::Calls(), c.calls) << agent;
    EXPECT_EQ(log.Has(L"has no party"), c.logged) << agent;
  }
  avgdouble::Calls().clear();
  AvGadgetSetValue(agent, 0);
  EXPECT_EQ(avgdouble::Calls(), (std::vector<std::string>{"blit 2", "blit clear 2"}));
}

// The gadget client's calls name agents from the server: without a gadget
// view they are logged and do nothing; a second view of an agent is refused.
TEST_F(AvGadgetTest, CallsWithoutAView) {
  AvLogCapture log;
  AvGadgetSetActive(50, 1);
  AvGadgetSetIdle(50, 0);
  AvGadgetSetHidden(50, true);
  AvGadgetSetTeam(50, 1);
  AvGadgetSetValue(50, 1);
  AvGadgetActivate(50);
  AvRemoveAgentView(50);
  EXPECT_TRUE(log.Has(L"without a gadget view"));
  Add(51, 0, 0);
  AvCreateGadgetView(51, CHEST);
  EXPECT_EQ(AvGetKind(51), AV_KIND_TEST);
  AvGadgetActivate(51);
  // An unknown type: a view without a model.
  g_agents[52].position = {0, 0, 0, 0};
  AvCreateGadgetView(52, 99);
  ASSERT_TRUE(AvGadgetFind(52));
  EXPECT_FALSE(AvGadgetFind(52)->Model());
  AvGadgetFind(52)->Launch();
  AvGadgetFind(52)->SetActive(0);
  AvGadgetFind(52)->SetIdle(0);
  AvGadgetFind(52)->SetColor(3);
  Step(0.1f);
  AvRemoveAgentView(52);
  EXPECT_FALSE(AvGadgetFind(52));
}

// A flush fires the pending launch (its projectiles leave) and frees every
// action; removing a view with pending triggers leaves nothing behind.
TEST_F(AvGadgetTest, FlushAndRemoval) {
  const uint32_t effect = EffectWithFile();
  NextModel().actions   = {{AV_GADGET_LAUNCH, {1, 6}}};
  NextModel().events    = {{6, {{1, 5.0f}}}};
  AvGadgetView* v       = Gadget(10);
  v->Launch();
  v->QueueProjectile(1, 1.0f, effect, PathPoint{400, 0, 0, 0});
  v->QueueArrival(1, 0);
  EXPECT_EQ(v->ActionCount(), 2u);
  v->Flush();
  EXPECT_EQ(AvProjectileCount(), 1u);
  EXPECT_EQ(v->ActionCount(), 0u);
  EXPECT_EQ(v->PendingTriggers(GT_LAUNCH) + v->PendingTriggers(GT_ARRIVAL), 0u);
  v->Launch();
  v->QueueProjectile(1, 1.0f, effect, PathPoint{400, 0, 0, 0});
  uint32_t triggers = AvTriggerCount();
  AvRemoveAgentView(10);
  EXPECT_EQ(AvTriggerCount(), triggers - 1);
  Step(6);
}

}  // namespace
