// Character actions and effects over the doubles, the triggers scripted by
// the agent view's clock: the queue's hold and release, catching up,
// congestion, deferred calls and the flush; attack timing; casts,
// projectiles and emotes; the effect queue's binding to actions; damage
// numbers, hit reactions, death and resurrection; and the server's odd
// values. Expected timings and numbers from testdata/gen_action_cases.py.
#include <cmath>
#include <string>

#include "ov/agentview/avchar.h"
#include "ov/agentview/avcharaction.h"
#include "ov/agentview/avcharactint.h"
#include "ov/agentview/avghost.h"
#include "ov/agentview/avint.h"
#include "ov/agentview/avprojectile.h"
#include "engine/agent/avcharops.h"
#include "ov/agentview/avcharmodel.h"
#include "ov/agentview/testing/avgadgetdoubles.h"
#include "ov/agentview/testing/avtestview.h"
#include "ov/const/const.h"
#include "engine/sound/testing/snddouble.h"

using namespace avdouble;

namespace {

// Animation keys (of the animation table) and their search keys in the
// style of a character without weapons (style 0, letter u).
constexpr uint32_t K_IDLE = 0x33e46f23, K_READY = 0x3712868a, K_41 = 0x337c96c1, K_42 = 0x3001dcfe,
                   K_44 = 0x34d2901f, K_53 = 0x338019b5, K_DYING = 0x30213bc4, K_RAISE = 0x33d7112b,
                   K_CAST48 = 0x30398267, K_LEAD36 = 0x30321b82;
uint32_t Key(uint32_t k) { return AvAnimSearchKey(AvLetterIndex(AV_STYLE_LETTERS[0]), k); }

std::wstring Name(uint32_t id) {
  wchar_t name[3];
  FileIdToName(id, name);
  return name;
}
std::string CreatedName(uint32_t id) {
  wchar_t name[3];
  FileIdToName(id, name);
  std::string n;
  for (const wchar_t* p = name; *p; ++p)
    n += (char)*p;
  return "create " + n;
}

size_t Count(const std::vector<std::string>& log, const std::string& prefix) {
  size_t n = 0;
  for (const std::string& l : log)
    n += l.compare(0, prefix.size(), prefix) == 0;
  return n;
}

size_t LogCount(const wchar_t* part) {
  size_t n = 0;
  for (auto& l : AvLogCapture::Lines())
    n += l.find(part) != std::wstring::npos;
  return n;
}

struct AvActionTest : AvFixture {
  // A character view whose model has the sequences of the keys (sorted,
  // as a model's are); events: the hit (key 1) of each sequence.
  AvCharView* Make(uint32_t agent, uint32_t player = 0, std::vector<uint32_t> keys = {}, float hit = 0.3f,
                   float length = 1.5f) {
    g_classFlags[0x30000100] = 0;
    g_agents[agent].position = {50.0f + (float)agent, 0, 0, 0};
    if (keys.empty())
      keys = {K_IDLE, K_READY, K_41, K_42, K_44, K_53, K_DYING, K_RAISE};
    std::vector<uint32_t> ids;
    for (uint32_t k : keys)
      ids.push_back(Key(k));
    std::sort(ids.begin(), ids.end());
    NextModel()           = Model{};
    NextModel().sequenceIds = ids;
    NextModel().length      = length;
    for (uint32_t i = 0; i < ids.size(); ++i)
      if (hit >= 0)
        NextModel().events[i] = {{1u, hit}};
    AvCharCreateView(agent, 0x30000100, player);
    NextModel() = Model{};
    return AvCharViewFind(agent);
  }
  void Frames(int n, float seconds) {
    for (int i = 0; i < n; ++i)
      AvUpdate(seconds);
  }
};

// Three attacks within 0.1 s: the first plays, its hit wait holds the queue
// until trigger 6 releases it at the hit; then the next plays.
TEST_F(AvActionTest, AttacksHeldUntilTheRelease) {
  AvCharView* v = Make(10);
  ASSERT_TRUE(v && v->Model());
  v->SetAttackSpeed(0.5f, 1);  // hit at 0.25 s, the sequence sped up
  for (int i = 0; i < 3; ++i) {
    v->QueueAttack(11, 0);
    v->QueueHitWait(ACT_HIT_WAIT);
    AvTriggerUpdate(0.03f);
  }
  AvUpdate(0.001f);
  EXPECT_EQ(v->Animation(), 41u);
  EXPECT_EQ(v->SidelineCount(), 1u);
  EXPECT_EQ(v->ActionCount(), 4u);
  EXPECT_TRUE(v->AnimFlags() & AV_CHAR_ANIM_HOLD);
  Frames(10, 0.02f);  // 0.2 s: the hit has come, not the release
  EXPECT_EQ(v->ActionCount(), 4u);
  Frames(3, 0.02f);
  EXPECT_EQ(v->Animation(), 44u);  // the second, unmarked after an attack
  EXPECT_EQ(v->ActionCount(), 2u);
  Frames(20, 0.02f);
  EXPECT_EQ(v->ActionCount(), 0u);
  Frames(20, 0.02f);
  EXPECT_EQ(v->SidelineCount(), 0u);
  EXPECT_FALSE(v->AnimFlags() & AV_CHAR_ANIM_HOLD);
}

// A head 3 s old: every pending moment fires and every action older than
// 0.05 s plays in the one frame.
TEST_F(AvActionTest, FallenBehindCatchesUp) {
  AvCharView* v = Make(12);
  v->SetAttackSpeed(0.5f, 1);
  for (int i = 0; i < 3; ++i) {
    v->QueueAttack(11, 0);
    v->QueueHitWait(ACT_HIT_WAIT);
  }
  AvTriggerUpdate(3.0f);
  v->PumpActions();
  EXPECT_EQ(v->ActionCount(), 0u);
  EXPECT_TRUE(v->Animation() == 41u || v->Animation() == 44u);
}

// A hold that lasts: after 6 s the congestion is logged once and the queue
// plays on.
TEST_F(AvActionTest, CongestionLoggedOnce) {
  AvCharView* v = Make(13);
  v->SetAttackSpeed(20, 1);  // the hit at 10 s
  v->QueueAttack(11, 0);
  v->QueueHitWait(ACT_HIT_WAIT);
  v->QueueAttack(11, 0);
  AvLogCapture log;
  Frames(12, 0.5f);  // 6 s
  EXPECT_EQ(v->ActionCount(), 1u);
  EXPECT_EQ(LogCount(L"ActionChar queue congestion"), 0u);
  Frames(2, 0.5f);
  EXPECT_EQ(LogCount(L"ActionChar queue congestion"), 1u);
  EXPECT_EQ(v->ActionCount(), 0u);
  Frames(4, 0.5f);
  EXPECT_EQ(LogCount(L"ActionChar queue congestion"), 1u);
}

int  s_calls;
void Called() { ++s_calls; }

// DeferCall: at once without queued actions, else after the last earlier
// action is freed.
TEST_F(AvActionTest, DeferredCalls) {
  s_calls = 0;
  DeferCall(Called);
  EXPECT_EQ(s_calls, 1);
  AvCharView* v = Make(14);
  v->SetAttackSpeed(0.5f, 1);
  v->QueueAttack(11, 0);
  v->QueueEquip(2, 777);
  DeferCall(Called);
  v->QueueAttack(11, 0);  // later: not waited for
  EXPECT_EQ(s_calls, 1);
  EXPECT_EQ(AvCharActionOrderCount(), 4u);
  AvLogCapture log;
  AvUpdate(0.001f);  // both earlier actions play, then the call runs
  EXPECT_EQ(s_calls, 2);
  EXPECT_TRUE(log.Has(L"equipped unreported item #777"));
  EXPECT_EQ(avdouble::g_unknownItemQueries, 0u);  // the item client is not asked about it
}

// A flush cancels the fidget (9) and footstep (10) triggers, fires the
// release (6) with its skill end wait (UI message 0x10000024) and leaves
// the three lists empty.
TEST_F(AvActionTest, FlushSettlesTheTriggers) {
  AvCharView* v = Make(15);
  EXPECT_EQ(v->PendingTriggers(CT_FIDGET), 1u);
  v->ActAddTrigger(5, CT_FOOTSTEP, 1, 0);
  EXPECT_TRUE(v->AnimFlags() & 0x80);
  v->SetAttackSpeed(4, 1);
  v->QueueAttack(11, 0);
  v->QueueHitWait(ACT_SKILL_END_WAIT);
  v->QueueEquip(3, 0);
  AvUpdate(0.001f);
  EXPECT_EQ(v->SidelineCount(), 1u);
  g_broadcasts.clear();
  size_t plays = Count(ModelLog(), "play");
  AvLogCapture log;
  v->Flush();
  EXPECT_FALSE(log.Has(L"flush passes"));
  for (uint32_t code = 0; code <= 21; ++code)
    EXPECT_EQ(v->PendingTriggers(code), 0u) << code;
  EXPECT_EQ(v->ActionCount() + v->SidelineCount(), 0u);
  EXPECT_EQ(Broadcasts(AV_MSG_SKILL_RELEASE).size(), 1u);
  EXPECT_FALSE(v->AnimFlags() & 0x80);
  // The attack's start (trigger 4) fired; the fidget did not.
  EXPECT_GE(Count(ModelLog(), "play"), plays);
  EXPECT_NE(v->Animation(), 6u);
}

// Attack timing: the ready pose and a delayed start, or a speed-up; the
// hit (8), release (6) and reaction (7) moments.
TEST_F(AvActionTest, AttackTiming) {
  struct Case {
    float duration, hitEvent;
    bool  marked;
    float length;
    bool  ready;
    float start, scale, hit, release, reaction;
  } cases[] = {
      // testdata/gen_action_cases.py
      {2.0f, 0.5f, false, 1.5f, true, 0.5f, 1.0f, 0.949999988f, 1.0f, INFINITY},
      {0.8f, 0.6f, false, 1.5f, false, 0.0f, 1.50000012f, 0.349999994f, 0.400000006f, INFINITY},
      {1.0f, 0.0f, false, 1.5f, true, 0.499000013f, 1.0f, 0.449999988f, 0.5f, INFINITY},
      {1.0f, -1.0f, false, 1.5f, true, 0.499000013f, 1.0f, 0.449999988f, 0.5f, INFINITY},
      {1.25f, 0.3f, true, 1.0f, true, 0.199999988f, 1.0f, 0.449999988f, 0.5f, 1.07500005f},
      {0.5f, 0.4f, true, 1.2f, false, 0.0f, 2.0f, 0.150000006f, 0.200000003f, 0.175000012f},
  };
  uint32_t agent = 30;
  for (const Case& c : cases) {
    AvCharView* v = Make(agent, 0, {}, c.hitEvent, c.length);
    ASSERT_TRUE(v);
    v->SetAttackSpeed(c.marked ? c.duration / 1.25f : c.duration, 1);
    if (c.marked)
      AvCharMarkNextAttack();
    v->QueueAttack(0, 0);
    double t0 = AvTriggerClock();
    v->PumpActions();
    SCOPED_TRACE(c.duration);
    if (c.ready) {
      EXPECT_EQ(v->Animation(), 35u);
      EXPECT_NEAR(v->TriggerDue(CT_ATTACK_START) - t0, c.start, 1e-6);
    } else {
      EXPECT_EQ(v->Animation(), c.marked ? 42u : 41u);
      EXPECT_EQ(v->PendingTriggers(CT_ATTACK_START), 0u);
      EXPECT_NEAR(v->TimeScale(), c.scale, 1e-5);
    }
    EXPECT_NEAR(v->TriggerDue(CT_HIT) - t0, c.hit, 1e-6);
    EXPECT_NEAR(v->TriggerDue(CT_RELEASE) - t0, c.release, 1e-6);
    if (std::isinf(c.reaction))
      EXPECT_EQ(v->PendingTriggers(CT_RELEASE_REACTION), 0u);
    else
      EXPECT_NEAR(v->TriggerDue(CT_RELEASE_REACTION) - t0, c.reaction, 1e-6);
    if (c.ready) {  // the attack starts at its natural speed
      AvUpdate(c.start + 0.001f);
      EXPECT_EQ(v->Animation(), c.marked ? 42u : 41u);
      EXPECT_EQ(v->TimeScale(), 1.0f);
    }
    ++agent;
  }
}

// An attack speed of 0 or not finite is ignored (logged); an attack before
// any speed plays at the sequence's own length.
TEST_F(AvActionTest, AttackSpeedOfTheServer) {
  AvCharView* v = Make(40, 0, {}, 0.9f, 1.5f);
  AvLogCapture log;
  v->SetAttackSpeed(0, 1);
  v->SetAttackSpeed(1, NAN);
  v->SetAttackSpeed(INFINITY, 1);
  EXPECT_EQ(LogCount(L"attack speed"), 3u);
  v->QueueAttack(0, 0);
  double t0 = AvTriggerClock();
  v->PumpActions();
  // 1.5 s: the hit at 0.75 s, after the sequence's own hit at 0.9 s: sped up.
  EXPECT_EQ(v->Animation(), 41u);
  EXPECT_NEAR(v->TriggerDue(CT_RELEASE) - t0, 0.75, 1e-6);
}

// A skill id with a small activation: the pending activation time makes it
// 0.05 s (no animation, trigger 6 and the UI message) or 3 s (the lead-in
// for 2 s, then the cast at its natural speed).
TEST_F(AvActionTest, Casts) {
  uint32_t skill = 0;
  for (uint32_t s = 1; s < SKILLS && !skill; ++s)
    if (const ConstSkill* row = ConstSkillFind(s))
      if (!(row->flags & 0x100) && row->type != 14 && row->type != 27 && row->useValue[0] == 0 && row->useValue[1] == 0)
        skill = s;
  ASSERT_NE(skill, 0u);
  std::vector<uint32_t> keys = {K_IDLE, K_READY, K_41, K_CAST48, K_LEAD36};
  AvCharView*           v    = Make(41, 0, keys, 1.0f, 1.5f);
  uint32_t              anim = v->Animation();
  v->QueueNextActivation(0.05f);
  v->QueueSkillActivation(v->Agent(), skill);
  double t0 = AvTriggerClock();
  v->PumpActions();
  EXPECT_EQ(v->Animation(), anim);
  EXPECT_NEAR(v->TriggerDue(CT_RELEASE) - t0, 0.05, 1e-6);
  auto msgs = Broadcasts(AV_MSG_SKILL_START);
  ASSERT_EQ(msgs.size(), 1u);
  struct {
    uint32_t agent, skill;
    float    activation, length;
  } m = Payload<decltype(m)>(msgs[0]);
  EXPECT_EQ(m.skill, skill);
  EXPECT_FLOAT_EQ(m.activation, 0.05f);
  AvUpdate(0.1f);
  v->QueueNextActivation(3.0f);
  v->QueueSkillActivation(v->Agent(), skill);
  t0 = AvTriggerClock();
  v->PumpActions();
  EXPECT_EQ(v->Animation(), 36u);
  EXPECT_NEAR(v->TriggerDue(CT_CAST_START) - t0, 2.0, 1e-6);
  EXPECT_NEAR(v->TriggerDue(CT_RELEASE) - t0, 3.0, 1e-6);
  AvUpdate(2.001f);
  EXPECT_EQ(v->Animation(), 48u);
  EXPECT_EQ(v->TimeScale(), 1.0f);
  EXPECT_EQ(AvCharPendingActivation(), INFINITY);
}

// Projectiles launch at the release; a style-4 character's flight of more
// than 0.25 s sounds, of 0.2 s not. Arrival releases the wait of its key.
TEST_F(AvActionTest, Projectiles) {
  uint32_t type = 0;
  for (uint32_t t = 0; t < 47 && !type; ++t)
    if (AvCharWeaponStyle(t, 46, false, 0).style == 4)
      type = t;
  ASSERT_NE(type, 0u);
  g_itemTypes[500] = type;
  AvCharView* v    = Make(42);
  v->SetWeapons(500, 0);
  ASSERT_EQ(v->Style(), 4u);
  for (float flight : {0.2f, 0.5f}) {
    Order().clear();
    SndDouble::Reset();
    AvProjectileShutdown();
    v->QueueProjectile(7, flight, 1, 300, 0, 0);
    v->QueueArrivalWait(7, 0);
    AvUpdate(0.001f);
    AvUpdate(0.001f);
    size_t sounds = 0, launches = 0;
    for (auto& c : SndDouble::Calls())
      sounds += c.what == "play3d" && c.name == Name(301114);
    launches = AvProjectileCount();
    EXPECT_EQ(sounds, flight > 0.25f ? 1u : 0u) << flight;
    EXPECT_EQ(launches, ConstEffectGet(1) && ConstEffectGet(1)->fileId ? 1u : 0u);
    EXPECT_EQ(v->PendingTriggers(CT_ARRIVAL), 1u);
    EXPECT_EQ(v->SidelineCount(), 1u);  // the arrival wait
    AvUpdate(flight);
    EXPECT_EQ(v->SidelineCount(), 0u);
  }
}

// Key emote 7's ghost by count: (number - 3) / 3 in signed arithmetic
// limited to 0..4, so 0 to 2 give the first; the level ghost's number 1..12.
TEST_F(AvActionTest, KeyEmoteGhosts) {
  AvCharView* v = Make(43);
  struct Case {
    uint32_t code, number, file;
  } cases[] = {{ACT_KEY_EMOTE_COUNT, 0, 143808}, {ACT_KEY_EMOTE_COUNT, 2, 143808}, {ACT_KEY_EMOTE_COUNT, 6, 143811},
               {ACT_KEY_EMOTE_COUNT, 100, 345363}, {ACT_KEY_EMOTE_LEVEL, 1, 344776}, {ACT_KEY_EMOTE_LEVEL, 40, 344825}};
  for (const Case& c : cases) {
    ModelLog().clear();
    v->QueueEmote(c.code, 0x1234, c.number, 0);
    AvUpdate(0.001f);
    EXPECT_EQ(Count(ModelLog(), CreatedName(c.file)), 1u) << c.number;
  }
}

// A dancer (a class of profession 7 dancing with flags bit 0x2) gets its
// ghost; when its model cannot be made: no ghost, the key not kept, logged.
// An effect model that cannot be made is not shown, logged.
TEST_F(AvActionTest, DancerAndEffectModelsThatCannotBeMade) {
  g_classProfessions[0x30000100] = 7;
  AvCharView* v                  = Make(44);
  uint32_t before = AvGhostActiveCount();
  v->QueueEmote(ACT_EMOTE, 0x43394f1d, 0x2, 0);
  AvUpdate(0.001f);
  EXPECT_TRUE(v->ViewFlags() & AV_CHAR_VIEW_DANCER);
  EXPECT_EQ(AvGhostActiveCount(), before + 1);
  // The next emote without flags bit 0x8 ends the dancer.
  v->QueueEmote(ACT_EMOTE, 0x1234, 0, 0);
  Frames(2, 0.01f);
  EXPECT_FALSE(v->ViewFlags() & AV_CHAR_VIEW_DANCER);
  EXPECT_EQ(AvGhostActiveCount(), before);
  AvCharView* w = Make(46);
  wchar_t     name[3];
  FileIdToName(193187, name);
  g_missingModels.push_back(name);
  AvLogCapture log;
  w->QueueEmote(ACT_EMOTE, 0x43394f1d, 0x2, 0);
  AvUpdate(0.001f);
  EXPECT_FALSE(w->ViewFlags() & AV_CHAR_VIEW_DANCER);
  EXPECT_TRUE(log.Has(L"the dancer model 193187 cannot be made"));
  FileIdToName(9190, name);
  g_missingModels.push_back(name);
  uint32_t ghosts = AvGhostActiveCount();
  AvCharQueueLevel(46, 3);
  AvUpdate(0.001f);
  EXPECT_TRUE(log.Has(L"effect model 9190 cannot be made"));
  EXPECT_EQ(AvGhostActiveCount(), ghosts);
}

// A burst of 600 equip actions: 500 in the frame (logged), the rest in the
// next.
TEST_F(AvActionTest, BurstSpreadOverFrames) {
  AvCharView* v   = Make(45);
  g_itemTypes[88] = 2;
  for (int i = 0; i < 600; ++i)
    v->QueueEquip(3, 88);
  AvLogCapture log;
  AvUpdate(0.001f);
  EXPECT_EQ(v->ActionCount(), 100u);
  EXPECT_TRUE(log.Has(L"the rest waits for the next frame"));
  AvUpdate(0.001f);
  EXPECT_EQ(v->ActionCount(), 0u);
  // The flush frees what a hold keeps.
  for (int i = 0; i < 300; ++i) {
    v->QueueHitWait(ACT_RELEASE_WAIT);
    v->QueueEquip(3, 88);
  }
  v->Flush();
  EXPECT_EQ(v->ActionCount() + v->SidelineCount(), 0u);
  EXPECT_EQ(AvCharActionOrderCount(), 0u);
}

// ---- effects, damage, death ----

// The attack's damage shows at the hit, not before; the visible health
// waits; a damage alone shows in the next frame. -0.3 of 500 is 150 for
// the own character.
TEST_F(AvActionTest, DamageAtTheHit) {
  AvCharView* a = Make(50);
  AvCharView* t = Make(51, 1);  // the own character
  ASSERT_TRUE(t->ViewFlags() & AV_CHAR_VIEW_OWN);
  AvCharQueueStatMaximum(51, AV_CHAR_STAT_HEALTH, 500);
  AvUpdate(0.001f);
  a->SetAttackSpeed(1, 1);  // the hit at 0.5 s
  a->QueueAttack(51, 0);
  a->QueueHitWait(ACT_HIT_WAIT);
  AvCharQueueDamage(51, 50, -0.3f, 0, 0);
  g_broadcasts.clear();
  Frames(20, 0.02f);  // 0.4 s
  EXPECT_TRUE(Broadcasts(AV_MSG_DAMAGE_NUMBER).empty());
  EXPECT_EQ(t->Visible().m_stats[AV_CHAR_STAT_HEALTH].Shown(), 1.0f);
  EXPECT_FLOAT_EQ(AvCharDataFind(51)->m_stats[AV_CHAR_STAT_HEALTH].Shown(), 0.7f);
  Frames(10, 0.02f);
  auto msgs = Broadcasts(AV_MSG_DAMAGE_NUMBER);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(Payload<uint32_t>(msgs[0]), 150u);
  EXPECT_FLOAT_EQ(t->Visible().m_stats[AV_CHAR_STAT_HEALTH].Shown(), 0.7f);
  // Alone (no action of the source queued): the next frame.
  g_broadcasts.clear();
  AvCharQueueDamage(51, 50, -0.1f, 0, 0);
  EXPECT_TRUE(Broadcasts(AV_MSG_DAMAGE_NUMBER).empty());
  AvUpdate(0.001f);
  ASSERT_EQ(Broadcasts(AV_MSG_DAMAGE_NUMBER).size(), 1u);
  EXPECT_EQ(Payload<uint32_t>(Broadcasts(AV_MSG_DAMAGE_NUMBER)[0]), 50u);
}

// The damage numbers: rounded to the nearest integer, halves to even; a 0
// heal sends nothing, a 0 damage sends 0.
TEST_F(AvActionTest, DamageNumbers) {
  struct Case {
    float    amount;
    uint32_t maximum;
    int32_t  points;
  } cases[] = {
      // testdata/gen_action_cases.py
      {-0.300000012f, 500, -150}, {-0.00100000005f, 500, 0}, {-0.00300000003f, 500, -2},
      {-0.00499999989f, 500, -2}, {-1.0f, 480, -480},
      // beyond 32 bits (a huge maximum of the server's): the nearest that fits
      {-1.0f, 4000000000u, -2147483647},
  };
  AvCharView* t = Make(52, 1);
  for (const Case& c : cases) {
    t->VisibleMut().m_stats[AV_CHAR_STAT_HEALTH].maximum = c.maximum;
    g_broadcasts.clear();
    t->ShowDamageNumber(0, c.amount, 0, 0, 0);
    auto msgs = Broadcasts(AV_MSG_DAMAGE_NUMBER);
    ASSERT_EQ(msgs.size(), 1u) << c.amount;
    EXPECT_EQ((int32_t)Payload<uint32_t>(msgs[0]), -c.points);
  }
  g_broadcasts.clear();
  t->ShowDamageNumber(0, 0, 0, 0, 2);
  EXPECT_TRUE(Broadcasts(AV_MSG_DAMAGE_NUMBER).empty());
  t->ShowDamageNumber(0, 0, 0, 0, 0);
  EXPECT_EQ(Broadcasts(AV_MSG_DAMAGE_NUMBER).size(), 1u);
}

// Another player's character hit by a monster: no number, the bar drops.
TEST_F(AvActionTest, OthersShowNoNumber) {
  AvCharView* p = Make(53, 2);
  Make(54);
  AvCharQueueStatMaximum(53, AV_CHAR_STAT_HEALTH, 400);
  AvUpdate(0.001f);
  g_broadcasts.clear();
  AvCharQueueDamage(53, 54, -0.25f, 0, 0);
  AvUpdate(0.001f);
  EXPECT_TRUE(Broadcasts(AV_MSG_DAMAGE_NUMBER).empty());
  EXPECT_FLOAT_EQ(p->Visible().m_stats[AV_CHAR_STAT_HEALTH].Shown(), 0.75f);
}

// Two damages and a death bound to one hit: the later damage is the killing
// blow (no hit reaction); the earlier one still reacts at the release.
TEST_F(AvActionTest, KillingBlowHasNoReaction) {
  AvCharView* a = Make(55);
  AvCharView* t = Make(56);
  Draw();  // the attacker drawn: its hit shares out the damage
  a->SetAttackSpeed(1, 1);
  a->QueueAttack(56, 0);
  a->QueueHitWait(ACT_HIT_WAIT);
  AvCharQueueDamage(56, 55, -0.2f, 0, 0);
  AvCharQueueDamage(56, 55, -0.9f, 0, 0);
  AvCharQueueStatus(56, CHAR_STATUS_DEAD, true);
  ModelLog().clear();
  Order().clear();
  SndDouble::Reset();
  Frames(30, 0.02f);
  EXPECT_EQ(Count(ModelLog(), "overlay"), 1u);
  size_t killing = 0;
  for (auto& c : SndDouble::Calls())
    killing += c.what == "var" && c.flags == 0xD204D98E && c.value == 1;
  EXPECT_GE(killing, 1u);
  EXPECT_TRUE(t->Visible().m_status & CHAR_STATUS_DEAD);
  Frames(2, 0.02f);
  EXPECT_EQ(t->Animation(), 62u);  // dying
  EXPECT_TRUE(t->ViewFlags() & AV_CHAR_VIEW_DEAD);
}

// A marker value 0 clears at once, even while earlier effects wait; the
// level ghost and message when played, the message alone without a view.
TEST_F(AvActionTest, MarkerAndLevel) {
  AvCharView* a = Make(57);
  Make(58);
  a->SetAttackSpeed(1, 1);
  a->QueueAttack(58, 0);
  a->QueueHitWait(ACT_HIT_WAIT);
  AvCharQueueDamage(58, 57, -0.1f, 0, 0);
  g_broadcasts.clear();
  AvCharQueueMarker(58, 0);
  ASSERT_EQ(Broadcasts(AV_MSG_MARKER).size(), 1u);
  AvCharQueueLevel(58, 9);
  AvCharQueueLevel(99, 4);  // no view
  ASSERT_EQ(Broadcasts(AV_MSG_CHAR_LEVEL).size(), 1u);
  ModelLog().clear();
  Frames(40, 0.02f);
  ASSERT_EQ(Broadcasts(AV_MSG_CHAR_LEVEL).size(), 2u);
  EXPECT_EQ(Count(ModelLog(), CreatedName(9190)), 1u);
}

// Death drops a monster's weapons; resurrection re-equips them from the
// character client (an unknown off hand logged) and plays 34.
TEST_F(AvActionTest, DeathAndResurrection) {
  g_itemTypes[61] = 3;  // style 0 like the keys
  AvCharView* m   = Make(59);
  m->Equip(0, 61);
  g_agentWeapons[59] = {61, 62};  // 62: not known to the item client
  ModelLog().clear();
  AvCharQueueStatus(59, CHAR_STATUS_DEAD, false);
  Frames(2, 0.01f);
  EXPECT_EQ(m->Animation(), 62u);
  EXPECT_EQ(Count(ModelLog(), "slot 0 0"), 1u);  // the weapon dropped
  AvLogCapture log;
  ModelLog().clear();
  AvCharQueueStatus(59, 0, false);
  AvUpdate(0.01f);
  EXPECT_GE(Count(ModelLog(), "slot 0 61"), 1u);  // and taken again
  EXPECT_EQ(m->Animation(), 34u);
  EXPECT_FALSE(m->ViewFlags() & AV_CHAR_VIEW_DEAD);
  EXPECT_TRUE(log.Has(L"(AgentId=59) equipped unreported item #62"));
  EXPECT_EQ(avdouble::g_unknownItemQueries, 0u);  // the item client is not asked about it
  EXPECT_TRUE(log.Has(L"Health non-zero on resurrect") == false);
}

// Stat changes (the server's health and energy changes with a ghost): the
// damage ghost for lost health with the hit flash and, unless flags bit 0,
// the number; the heal ghost for gained health and for energy, without a
// damage number; each ghost follows the character, scaled to its height.
TEST_F(AvActionTest, StatChangesPlaceTheirGhosts) {
  struct Case {
    uint32_t stat;
    float    amount;
    uint32_t flags, ghost, numbers;
    bool     flash;
  } cases[] = {
      {AV_CHAR_STAT_HEALTH, -0.3f, 0, 9182, 1, true},  {AV_CHAR_STAT_HEALTH, -0.3f, 1, 9182, 0, true},
      {AV_CHAR_STAT_HEALTH, 0.2f, 0, 9185, 0, false},  {AV_CHAR_STAT_ENERGY, -0.1f, 0, 9185, 0, false},
  };
  uint32_t agent = 80;
  for (const Case& c : cases) {
    AvCharView* t = Make(agent, 1);  // the own character
    AvCharQueueStatMaximum(agent, AV_CHAR_STAT_HEALTH, 500);
    AvUpdate(0.001f);
    ASSERT_GT(t->Height(), 0.0f);
    g_broadcasts.clear();
    ModelLog().clear();
    AvCharQueueStatChange(agent, 0, c.stat, c.amount, 0, c.flags);
    AvUpdate(0.001f);
    EXPECT_EQ(Count(ModelLog(), CreatedName(c.ghost)), 1u) << c.amount;
    EXPECT_EQ(Count(ModelLog(), CreatedName(c.ghost == 9182 ? 9185 : 9182)), 0u) << c.amount;
    uint32_t following = 0;
    for (uint32_t i = 0; CGhost* g = AvGhostActiveAt(i); ++i)
      following += g->followAgent == agent;
    EXPECT_EQ(following, 1u) << c.amount;
    EXPECT_EQ(Count(ModelLog(), "scale "), 1u) << c.amount;
    auto numbers = Broadcasts(AV_MSG_DAMAGE_NUMBER);
    ASSERT_EQ(numbers.size(), c.numbers) << c.amount;
    if (c.numbers)
      EXPECT_EQ(Payload<uint32_t>(numbers[0]), 150u);
    EXPECT_EQ((t->ViewFlags() & AV_CHAR_VIEW_HIT_FLASH) != 0, c.flash) << c.amount;
    AvRemoveCharView(agent++);
  }
}

// The world pack's animation set (tools/worldgen/models/anim.py) in death
// and resurrection: dying plays the fall once (flags 4) and a character
// made dead starts it at its end, lying, and holds there (flags 7); the
// resurrection plays the getting up once; in every style of the set.
TEST_F(AvActionTest, WorldPackDeathPoses) {
#include "animset.inc"
  (void)kAnimSetFallbacks;
  enum { DYING_STRETCH = 4, GETUP_STRETCH = 5 };
  std::vector<uint32_t> ids;
  for (const auto& q : kAnimSetSequences)
    ids.push_back(q[0]);
  auto stretch = [&](int32_t index) { return index >= 0 ? (int)kAnimSetSequences[index][1] : -1; };
  auto played  = [&](int32_t index, uint32_t flags) {
    return Count(ModelLog(), "play " + std::to_string(index) + " " + std::to_string(flags));
  };
  for (const auto& row : kAnimSetLookups) {
    if (row[1] == 61 || row[1] == 62) {
      EXPECT_EQ(stretch((int32_t)row[3]), DYING_STRETCH) << row[0] << " " << row[1];
    }
    if (row[1] == 34) {
      EXPECT_EQ(stretch((int32_t)row[3]), GETUP_STRETCH) << row[0];
    }
  }
  g_classFlags[0x30000100] = 0;
  for (uint32_t agent : {70u, 71u}) {
    g_agents[agent].position = {50.0f + (float)agent, 0, 0, 0};
    if (agent == 71)
      AvCharQueueStatus(agent, CHAR_STATUS_DEAD, false);  // the record dead before the view
    NextModel()             = Model{};
    NextModel().sequenceIds = ids;
    ModelLog().clear();
    AvCharCreateView(agent, 0x30000100, 0);
    NextModel()   = Model{};
    AvCharView* v = AvCharViewFind(agent);
    ASSERT_TRUE(v);
    if (agent == 70) {
      AvCharQueueStatus(agent, CHAR_STATUS_DEAD, false);
      Frames(2, 0.01f);
      ASSERT_EQ(v->Animation(), 62u);
      EXPECT_EQ(stretch(v->SequenceIndex()), DYING_STRETCH);
      EXPECT_EQ(played(v->SequenceIndex(), 4), 1u);
    } else {
      Frames(1, 0.01f);
      ASSERT_EQ(v->Animation(), 61u);
      EXPECT_EQ(stretch(v->SequenceIndex()), DYING_STRETCH);
      EXPECT_EQ(played(v->SequenceIndex(), 7), 1u);
    }
    ModelLog().clear();
    AvCharQueueStatus(agent, 0, false);
    Frames(1, 0.01f);
    ASSERT_EQ(v->Animation(), 34u);
    EXPECT_EQ(stretch(v->SequenceIndex()), GETUP_STRETCH);
    EXPECT_EQ(played(v->SequenceIndex(), 4), 1u);
    AvRemoveCharView(agent);
  }
}

// The players' marker of missions of type 3 and 19 (link kind 2, file
// 14930) goes at death and comes back at resurrection; not on other
// missions, nor for monsters.
TEST_F(AvActionTest, ResurrectionGivesPlayersTheirMissionMarker) {
  struct Row {
    uint32_t type, player, markers;
  };
  const Row rows[] = {{3, 7, 1}, {19, 7, 1}, {4, 7, 0}, {0, 7, 0}, {3, 0, 0}};
  uint32_t  agent = 80;
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "type " << r.type << " player " << r.player);
    g_missionType = r.type;
    AvMapInit();
    AvCharView* v = Make(agent, r.player);
    ASSERT_TRUE(v && v->Model());
    AvCharQueueStatus(agent, CHAR_STATUS_DEAD, false);
    Frames(2, 0.01f);
    ASSERT_TRUE(v->ViewFlags() & AV_CHAR_VIEW_DEAD);
    ModelLog().clear();
    AvCharQueueStatus(agent, 0, false);
    AvUpdate(0.01f);
    EXPECT_EQ(v->LinkCount(2, false), r.markers);
    EXPECT_EQ(Count(ModelLog(), CreatedName(14930)), r.markers);
    // Dead again: the marker goes with the other links.
    AvCharQueueStatus(agent, CHAR_STATUS_DEAD, false);
    Frames(2, 0.01f);
    EXPECT_EQ(v->LinkCount(2, false), 0u);
    ++agent;
  }
}

// The server's odd values: positive damage taken as 0; ids past their
// tables and stats above 1 refused, logged.
TEST_F(AvActionTest, OddValuesRefused) {
  AvCharView* v = Make(60);
  AvLogCapture log;
  AvCharQueueDamage(60, 0, 0.5f, 0, 0);
  EXPECT_TRUE(log.Has(L"taken as 0"));
  EXPECT_EQ(AvCharDataFind(60)->m_stats[AV_CHAR_STAT_HEALTH].localValue, 1.0f);
  uint32_t effects = AvCharEffectsAlive();
  AvCharQueueEffectModel(60, 0, CONST_EFFECTS);
  AvCharQueueAura(60, CONST_AURAS, true);
  AvCharQueueStatChange(60, 0, 2, -0.1f, 0, 0);
  AvCharQueueStatValue(60, 5, 0.5f, 0);
  AvCharQueueStatMaximum(60, 3, 100);
  AvCharQueueEnergy(60, 1, 0.2f);
  AvCharQueueGroundEffect(0, 5000, 1, 1, 0, 1, 0);
  EXPECT_EQ(AvCharEffectsAlive(), effects);
  EXPECT_EQ(LogCount(L"ignored"), 7u);
  v->QueueSkillUse(0, SKILLS);
  v->QueueSkillActivation(0, 0xFFFFFFFF);
  AvUpdate(0.001f);
  EXPECT_EQ(LogCount(L"is not in the skill table"), 2u);
  EXPECT_EQ(v->ActionCount(), 0u);
}

// A ground effect's tint byte tints its ghost: the model's blit texture 0
// is asked for and shifted; without a tint it is left alone.
TEST_F(AvActionTest, GroundEffectTint) {
  uint32_t effect = 1;
  while (effect < CONST_EFFECTS && !(ConstEffectGet(effect) && ConstEffectGet(effect)->fileId))
    ++effect;
  ASSERT_LT(effect, CONST_EFFECTS);
  Make(85);
  avgdouble::g_blitIds = {0};
  for (uint32_t tint : {3u, 0u, 9u}) {
    SCOPED_TRACE(tint);
    avgdouble::Calls().clear();
    ModelLog().clear();
    AvCharQueueGroundEffect(0, effect, 10, 20, 0, 2, tint);
    AvUpdate(0.001f);
    EXPECT_EQ(Count(ModelLog(), CreatedName(ConstEffectGet(effect)->fileId)), 1u);
    size_t blits = 0;
    for (const std::string& c : avgdouble::Calls())
      blits += c == "blit 0";
    EXPECT_EQ(blits, tint ? 1u : 0u);
  }
  avgdouble::g_blitIds.clear();
}

// Effect models whose files never arrive: at most 256 wait, the oldest
// dropped; after 60 s they go.
TEST_F(AvActionTest, PendingGhostsBounded) {
  AvCharView* v = Make(61);
  Preloaded()   = false;
  AvLogCapture log;
  for (int i = 0; i < 300; ++i)
    AvCharQueueLevel(61, 5);
  AvUpdate(0.001f);
  EXPECT_EQ(AvActPendingGhostCount(), 256u);
  EXPECT_TRUE(log.Has(L"the oldest dropped"));
  Frames(5, 10.0f);
  EXPECT_EQ(AvActPendingGhostCount(), 256u);
  Frames(3, 10.0f);
  EXPECT_EQ(AvActPendingGhostCount(), 0u);
  Preloaded() = true;
  (void)v;
}

// Views going with their actions and effects: nothing is left.
TEST_F(AvActionTest, RemovalFreesEverything) {
  AvCharView* a = Make(62);
  Make(63);
  a->SetAttackSpeed(1, 1);
  a->QueueAttack(63, 0);
  a->QueueHitWait(ACT_HIT_WAIT);
  AvCharQueueDamage(63, 62, -0.1f, 0, 0);
  AvUpdate(0.001f);
  AvRemoveCharView(62);
  AvUpdate(0.001f);  // the damage's action went: the effect with it
  AvRemoveCharView(63);
  EXPECT_EQ(AvCharActionsAlive(), 0u);
  EXPECT_EQ(AvCharEffectsAlive(), 0u);
}

}  // namespace

namespace {

// The character client's operations reach the queues while the character
// views run: an attack (agent value 4), its damage (value 16), the death and
// the full health of a resurrection.
TEST_F(AvActionTest, CharacterClientOperations) {
  AvCharView* a = Make(70);
  AvCharView* t = Make(71, 1);
  const AvCharViewOps* ops = AvGetCharViewOps();
  ASSERT_TRUE(ops->AgentValue4 && ops->HealthChange && ops->StatMaximum && ops->StatusFlags);
  ops->StatMaximum(71, AV_CHAR_STAT_HEALTH, 200);
  ops->AgentValue4(70, 71, 0);
  EXPECT_EQ(a->ActionCount(), 1u);
  ops->HealthChange(71, 70, -0.5f, 0, 0);
  EXPECT_EQ(t->EffectCount(), 2u);
  g_broadcasts.clear();
  AvUpdate(0.001f);
  ASSERT_EQ(Broadcasts(AV_MSG_DAMAGE_NUMBER).size(), 1u);
  EXPECT_EQ(Payload<uint32_t>(Broadcasts(AV_MSG_DAMAGE_NUMBER)[0]), 100u);
  EXPECT_TRUE(a->Animation() == 41u || a->Animation() == 35u);
  ops->StatusFlags(71, CHAR_STATUS_DEAD);
  AvUpdate(0.001f);
  AvUpdate(0.001f);
  EXPECT_EQ(t->Animation(), 62u);
  // Raised to full health (agent value 34): the view's record and its shown
  // copy at once; an agent without a view keeps it in its record.
  ops->StatusFlags(71, 0);
  ops->StatFraction(71, AV_CHAR_STAT_HEALTH, 1.0f);
  EXPECT_FLOAT_EQ(t->Visible().m_stats[AV_CHAR_STAT_HEALTH].Shown(), 1.0f);
  ops->StatFraction(72, AV_CHAR_STAT_HEALTH, 0.25f);
  ASSERT_TRUE(AvCharDataFind(72));
  EXPECT_FLOAT_EQ(AvCharDataFind(72)->m_stats[AV_CHAR_STAT_HEALTH].Shown(), 0.25f);
  AvShutdown();
  EXPECT_FALSE(AvGetCharViewOps()->AgentValue4);
  EXPECT_FALSE(AvGetCharViewOps()->StatFraction);
  AvInit();  // for the fixture's own shut-down
}

}  // namespace
