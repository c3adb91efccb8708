// The player's requests: preconditions, local changes and the messages sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/rtl/propctx.h"
#include "base/rtl/time.h"
#include "engine/map/map.h"
#include "engine/map/testing/pathworld.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/charhero.h"
#include "ov/char/cli/charrequest.h"
#include "ov/char/cli/charskill.h"
#include "ov/char/cli/charwalk.h"
#include "ov/char/testing/agentdouble.h"
#include "ov/char/testing/sendtap.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"

// The open map's rectangle.
void MapGetRect(MathRect* out) { *out = MathRect{0, 0, 1000, 1000}; }

namespace {
using agentdouble::g_calls;
using Records = std::vector<std::vector<uint32_t>>;

// SetUp makes this agent the controlled character, and the expectations on sent coordinates rest
// on its starting place.
constexpr uint32_t kAgent = 5;  // at (50, 20)

// Keeps the first word of each sent record, the message number, so a test can compare which
// messages went out and in what order without their arguments. It reads r[0], so a record must
// hold at least one word.
std::vector<uint32_t> Ids(const Records& records) {
  std::vector<uint32_t> ids;
  for (const auto& r : records)
    ids.push_back(r[0]);
  return ids;
}

// Drives the real request functions against doubles: agentdouble plays the agent side and logs
// calls as text in g_calls, sendtap gathers outgoing messages as word records, and pathworld
// supplies the walkable map. A test calls a request, then reads Take() for what was sent and
// Called() for the local effects. Take() also empties the tap, so a bare call to it discards what
// earlier steps sent.
class CharRequest : public testing::Test {
 protected:
  // The order matters: the prop context must be current before its slots are filled, the character
  // context must be in its slot before CharCliGetContext, and the own player's id must be known
  // before the player and its agent appear, since that pairing is what makes the agent the
  // controlled character.
  void SetUp() override {
    agentdouble::Reset();
    sendtap::Open();
    m_prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE | PROP_CONTEXT_NO_HOOKS);  // the map core loads
    PropContextSet(m_prop);
    ASSERT_TRUE(pathworld::Open("open"));
    PropSet(PROP_SLOT_CLOCK, &m_clock);
    TimeSourceSetContext();
    PropSet(PROP_SLOT_CHAR, CharCliContextCreate());
    ctx                          = CharCliGetContext();
    ctx->ownPlayerId             = 7;
    // The context and the agent double each keep the own player's id, so both get the same 7 that
    // OnPlayer and the agent's class use below.
    agentdouble::g_localPlayerId = 7;
    agentdouble::g_map           = MISSION_MAP_GAME;
    const uint32_t words[8]      = {};
    CharCliOnPlayer(7, kAgent, words, L"Aria");
    agentdouble::Create(kAgent, CHAR_CLASS_PLAYER_BASE + 7);
    c = CharCliCharFind(kAgent);
    ASSERT_EQ(ctx->playerControlledChar, c);
    // Setting up logs calls too; they are dropped so that Called() sees the test's own calls.
    g_calls.clear();
  }
  // Takes things down from the inside out: the agents go while the character context is still in
  // its slot, the slots are emptied before the prop context is destroyed, and the clock slot lets
  // go of m_clock, which is a member and ends with the fixture.
  void TearDown() override {
    agentdouble::DestroyAll();
    CharCliContextDestroy(PropGet(PROP_SLOT_CHAR));
    PropSet(PROP_SLOT_CHAR, nullptr);
    PropSet(PROP_SLOT_CLOCK, nullptr);
    TimeSourceSetPlatform();
    pathworld::Close();
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
    sendtap::Close();
  }
  // Matches the whole text of a call against everything logged since g_calls was last cleared, so
  // a test that judges one step alone has to clear the log just before it.
  bool Called(const std::string& call) const { return std::find(g_calls.begin(), g_calls.end(), call) != g_calls.end(); }

  TimeContextClock m_clock = {1, 1000};
  PropContext*     m_prop  = nullptr;
  CharCliContext*  ctx     = nullptr;
  CharCliChar*     c       = nullptr;
};

// Each request with its precondition: it sends with the condition met and
// nothing once the condition is broken.
TEST_F(CharRequest, Preconditions) {
  // One row runs twice: id is the message expected while the condition holds, and breakCondition
  // changes the one piece of state that should silence the request.
  struct Case {
    const char*           what;
    uint32_t              id;
    std::function<void()> request;
    std::function<void()> breakCondition;
  };
  auto dead    = [this] { c->m_status = CHAR_STATUS_DEAD; };
  auto noCtrl  = [this] { ctx->playerControlledChar = nullptr; };
  auto outpost = [] { agentdouble::g_map = MISSION_MAP_OUTPOST; };
  auto game    = [] { agentdouble::g_map = MISSION_MAP_GAME; };
  const PathPoint p = {100, 200, 0, 0};
  // World action 0 has two rows because it depends on both a controlled character and the map
  // type, and a row breaks one condition only. The two hero rows that use an outpost are broken by
  // the game map, the reverse of the flag rows.
  const Case cases[] = {
      {"core 38", 38, [] { CharCliCoreRequest38(); }, dead},
      {"effect 39", 39, [] { CharCliEffectRequest39(3); }, noCtrl},
      {"world 0 ctrl", 36, [] { CharCliWorldAction0(9, 1); }, noCtrl},
      {"world 0 map", 36, [] { CharCliWorldAction0(9, 1); }, outpost},
      {"world 1", 49, [] { CharCliWorldAction1(9); }, dead},
      {"world 2", 55, [] { CharCliWorldAction2(9, 0); }, dead},
      {"world 3", 61, [] { CharCliWorldAction3(9, 0); }, dead},
      {"world 5", 79, [] { CharCliWorldAction5(9, 0); }, dead},
      {"view 71", 71, [] { CharCliViewAction71(9); }, dead},
      {"view 80", 80, [] { CharCliViewAction80(9, 2); }, dead},
      {"place 58", 58, [] { CharCliSkillPlaceRequest(4); }, dead},
      {"npc 81", 81, [] { CharCliNpcChoice(4); }, dead},
      {"flag hero", 24, [p] { CharCliFlagHero(9, p); }, outpost},
      {"flag all", 25, [p] { CharCliFlagAll(p); }, outpost},
      {"view 42", 42, [] { CharCliViewRequest42(3); }, outpost},
      {"view 42 ex", 42, [] { CharCliViewRequest42Ex(3, 4); }, outpost},
      {"add hero", 28, [] { CharCliAddHero(HEROES - 1); }, game},
      {"kick all heroes", 29, [] { CharCliKickHero(HEROES); }, game},
      {"move to point", 70, [p] { CharCliMoveToPoint(p); }, dead},
      {"walk to point", 60, [p] { CharCliWalkToPoint(p); }, dead},
      {"walk to point without ctrl", 60, [p] { CharCliWalkToPoint(p); }, noCtrl},
  };
  for (const Case& k : cases) {
    for (int broken = 0; broken < 2; ++broken) {
      // The state is rebuilt on both passes, so what one row broke cannot silence the next.
      c->m_status               = 0;
      ctx->playerControlledChar = c;
      // Adding and kicking heroes (28 and 29) work in an outpost, while the other rows start from
      // a game map.
      agentdouble::g_map        = k.id == 28 || k.id == 29 ? MISSION_MAP_OUTPOST : MISSION_MAP_GAME;
      sendtap::Take();
      if (broken)
        k.breakCondition();
      k.request();
      const Records sent = sendtap::Take();
      if (broken) {
        EXPECT_TRUE(sent.empty()) << k.what;
      } else {
        ASSERT_FALSE(sent.empty()) << k.what;
        // The last record is compared, so a message that the request sends ahead of its own does
        // not fail the row.
        EXPECT_EQ(sent.back()[0], k.id) << k.what;
      }
    }
  }
  // Points outside the map's rectangle are not walked to.
  CharCliWalkToPoint(PathPoint{1001, 5, 0, 0});
  CharCliMoveToPoint(PathPoint{5, -1, 0, 0});
  EXPECT_TRUE(sendtap::Take().empty());
}

TEST_F(CharRequest, StopBeforeTheActionIsSent) {
  // World action 1 leaves two traces in the log: the broadcast that ends walking and the stop of
  // agent 5 on the agent side.
  CharCliWorldAction1(9);
  EXPECT_TRUE(Called("Broadcast 0x1000004f 0"));
  EXPECT_TRUE(Called("AgentStop 5 0"));
}

TEST_F(CharRequest, KeyWalkingCodesAndMessage59) {
  // The sign of forward picks the group (1 to 3 ahead, 4 to 6 back, 7 and 8 sideways only) and
  // strafe the place in it: none, negative, positive. So forward -1 with strafe 1 gives 6. With
  // both at zero the code is 1, the same as straight ahead.
  struct Case {
    float    forward, strafe;
    uint32_t code;
  } cases[] = {{1, 0, 1}, {1, -1, 2}, {1, 1, 3}, {-1, 0, 4}, {-1, -1, 5}, {-1, 1, 6}, {0, 0, 1}, {0, -1, 7}, {0, 1, 8}};
  for (const Case& k : cases) {
    sendtap::Take();
    // The direction (0, 1) times the scale 30 gives the velocity (0, 30), which is why word 5 of
    // the record, velocity y, must read 30.
    CharCliWalkDirection(AgentVec2{0, 1}, 30, k.forward, k.strafe, 1);
    Records sent = sendtap::Take();
    ASSERT_EQ(sent.size(), 1u);
    // {59, x, y, plane, velocity x, y, code}
    EXPECT_EQ(sent[0][0], 59u);
    // Coordinates travel as float bits in 32-bit words; F turns such a word back into a float.
    EXPECT_EQ(sendtap::F(sent[0][1]), 50.0f);
    EXPECT_EQ(sendtap::F(sent[0][5]), 30.0f);
    EXPECT_EQ(sent[0][6], k.code) << k.forward << " " << k.strafe;
    // The character keeps the code that was sent, so the local model and the message agree.
    EXPECT_EQ(c->directionCode, k.code);
  }
  // Without send: the walk, no message.
  CharCliWalkDirection(AgentVec2{0, 1}, 30, 1, 0, 0);
  EXPECT_TRUE(sendtap::Take().empty());
}

TEST_F(CharRequest, RefusedWalkStopsAndRefreshesOffTheWalkableArea) {
  // Too short a move: refused, the walk stops.
  CharCliWalkDirection(AgentVec2{0, 1}, 0.5f, 1, 0, 0);
  // A unit direction times 0.5 asks for a velocity of length 0.5, which is refused. On walkable
  // ground the refusal ends the walk locally and leaves the agents where they are.
  EXPECT_TRUE(Called("Broadcast 0x1000004f 0"));
  EXPECT_FALSE(Called("AgentsRefreshAll"));
  // Standing inside a wall, beyond the location's reach of its edges: the
  // agents go back to the server's places.
  ASSERT_TRUE(pathworld::Open("wall"));
  // The direction and the scale stay as in the first walk; only the map and the agent's place
  // differ, so the refresh depends on where the agent stands.
  agentdouble::Find(kAgent)->position = PathPoint{150, 190, 0, 0};
  g_calls.clear();
  CharCliWalkDirection(AgentVec2{0, 1}, 0.5f, 1, 0, 0);
  EXPECT_TRUE(Called("AgentsRefreshAll"));
}

TEST_F(CharRequest, PositionReportThresholds) {
  // A reference into the double, so that writing a.position moves the agent as the requests see
  // it.
  agentdouble::Agent& a = *agentdouble::Find(kAgent);
  CharCliReportPosition();  // the last reported position is unknown
  Records sent = sendtap::Take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0][0], 69u);
  EXPECT_TRUE(Called("AgentStop 5 0"));
  // The axes are compared one by one, not as a distance: (0.99, -0.99) is about 1.4 away and still
  // goes unreported. Exactly 1.0 on one axis is enough, in either direction, and a change of plane
  // reports without any movement.
  struct Case {
    float    dx, dy;
    uint32_t plane;
    bool     sent;
  } cases[] = {{0.5f, 0.5f, 0, false}, {0.99f, -0.99f, 0, false}, {1.0f, 0, 0, true}, {0, -1.5f, 0, true}, {0, 0, 1, true}};
  for (const Case& k : cases) {
    // Read afresh for each case, because a sent report moves it. From (50, 20) the first two cases
    // leave it alone, the third moves it to (51, 20), and the fourth therefore puts the agent at
    // (51, 18.5).
    const PathPoint last = ctx->lastReportedPosition;
    a.position           = PathPoint{last.x + k.dx, last.y + k.dy, k.plane, 0};
    CharCliReportPosition();
    EXPECT_EQ(sendtap::Take().size(), k.sent ? 1u : 0u) << k.dx << " " << k.dy << " " << k.plane;
  }
}

// Walking's stop ends the walk and reports the position once; its turn rate
// reaches the character, and neither does anything without one.
TEST_F(CharRequest, WalkingStopAndTurnRate) {
  agentdouble::Agent& a = *agentdouble::Find(kAgent);
  // The first stop reports although the agent has not moved, since no position has been reported
  // yet.
  CharCliStop();
  Records sent = sendtap::Take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0][0], 69u);
  CharCliStop();  // not moved since: no report
  EXPECT_TRUE(sendtap::Take().empty());
  // The plane is kept, so the 5 in x alone brings the next report.
  a.position = PathPoint{a.position.x + 5, a.position.y, a.position.map, 0};
  CharCliStop();
  EXPECT_EQ(sendtap::Take().size(), 1u);
  CharCliSetTurnRate(0.425f);
  // The character stores the rate as it was given, without scaling, so the exact comparison holds.
  EXPECT_EQ(c->turnInput, 0.425f);
  CharCliSetTurnRate(0);
  EXPECT_EQ(c->turnInput, 0.0f);
  ctx->playerControlledChar = nullptr;
  sendtap::Take();
  CharCliStop();
  // Neither call may touch a character now, and the stop must not send a report either.
  CharCliSetTurnRate(1);
  EXPECT_TRUE(sendtap::Take().empty());
  ctx->playerControlledChar = c;
}

TEST_F(CharRequest, TurningAndFacing) {
  CharCliSetFacingRotation(0.5f);
  Records sent = sendtap::Take();
  ASSERT_EQ(sent.size(), 1u);
  // Setting the rotation sends message 62 at once.
  EXPECT_EQ(sent[0][0], 62u);
  CharCliSetControlledFacing(AgentVec2{0, 1});
  AgentVec2 facing;
  CharCliGetControlledFacing(&facing);
  EXPECT_EQ(facing.y, 1.0f);
  ctx->playerControlledChar = nullptr;
  // facing.y still holds 1 from the read before, so the zeros show that the getter writes its
  // output even without a controlled character.
  CharCliGetControlledFacing(&facing);
  EXPECT_EQ(facing.x, 0.0f);
  EXPECT_EQ(facing.y, 0.0f);
}

// Skill use: the hot key's skill, its recharge, the chapter masks with the
// sealed-deck and 721 to 725 exceptions, unusable types, walking types,
// the pending entry and the message by type.
TEST_F(CharRequest, UseSkillSteps) {
  // Returns the first skill from 1 up whose row satisfies the predicate, or 0 when there is none.
  // Chapters of 32 and above are passed over because bit() below shifts a 32-bit 1 by the chapter.
  auto find = [](auto pred) {
    for (uint32_t s = 1; s < SKILLS; ++s)
      if (const ConstSkill* row = ConstSkillFind(s); row && row->chapter < 32 && pred(*row))
        return s;
    return 0u;
  };
  // Type 14 is the one sent as message 37. It is kept out of the walking and plain picks so that
  // those two must produce 68.
  const uint32_t direct  = find([](const ConstSkill& r) { return r.type == 14; });
  const uint32_t walking = find([](const ConstSkill& r) { return ConstSkillTypeAllowsWalking(r.type) && r.type != 14; });
  const uint32_t plain   = find([](const ConstSkill& r) {
    return r.type != 0 && r.type != 14 && r.type != 17 && !ConstSkillTypeAllowsWalking(r.type) && !(r.flags & 0x800000);
  });
  const uint32_t unusable = find([](const ConstSkill& r) { return r.type == 0 || r.type == 17; });
  // The picks come from the constant table, so a table without one of these kinds fails here and
  // not in some later step.
  ASSERT_TRUE(direct && walking && plain && unusable);
  // The index in these arrays is the hot key. The plain skill at hot key 2 has copy 2, so a wrong
  // copy in its message would show; hot key 4 stays empty.
  const uint32_t skills[] = {direct, walking, plain, unusable}, copies[] = {0, 0, 2, 0};
  CharCliOnSkillBar(kAgent, 4, skills, copies, 1);
  auto bit = [](uint32_t skill) { return 1u << ConstSkillFind(skill)->chapter; };
  // All four chapters are open at first, so none of the early uses is refused for its chapter.
  agentdouble::g_chapterMask = bit(direct) | bit(walking) | bit(plain) | bit(unusable);
  g_calls.clear();

  CharCliUseSkill(kAgent, 0, 77, 1);
  Records sent = sendtap::Take();
  ASSERT_EQ(sent.size(), 1u);
  // The record starts with message, skill, copy, target and flag. Only these five words are
  // compared.
  EXPECT_EQ(std::vector<uint32_t>(sent[0].begin(), sent[0].begin() + 5), (std::vector<uint32_t>{37, direct, 0, 77, 1}));
  // The pending entry is made locally on sending, before any answer from the server.
  EXPECT_TRUE(CharCliHotKeyIsPending(kAgent, 0));
  // The log is emptied so that the missing broadcast below is judged for the walking skill alone.
  g_calls.clear();
  CharCliUseSkill(kAgent, 1, 77, 0);
  EXPECT_EQ(Ids(sendtap::Take()), std::vector<uint32_t>{68});
  EXPECT_FALSE(Called("Broadcast 0x1000004f 0"));  // walking types keep walking
  CharCliUseSkill(kAgent, 2, 77, 0);
  sent = sendtap::Take();
  // The third word is the copy from the skill bar, 2, and not the hot key's target.
  EXPECT_EQ(std::vector<uint32_t>(sent[0].begin(), sent[0].begin() + 3), (std::vector<uint32_t>{68, plain, 2}));
  EXPECT_TRUE(Called("Broadcast 0x1000004f 0"));
  CharCliUseSkill(kAgent, 3, 77, 0);  // type 0 or 17
  CharCliUseSkill(kAgent, 4, 77, 0);  // empty hot key
  EXPECT_TRUE(sendtap::Take().empty());
  // Recharging: nothing.
  CharCliOnRechargeStart(kAgent, plain, 2, 10);
  CharCliUseSkill(kAgent, 2, 77, 0);
  EXPECT_TRUE(sendtap::Take().empty());
  // Cleared with the same skill and copy that started it, so that the refusals that follow come
  // from the chapter mask and not from the recharge.
  CharCliOnRechargeClear(kAgent, plain, 2);
  // The chapter closed to the account: nothing, except in missions 721 to
  // 725 and sealed-deck missions.
  agentdouble::g_chapterMask = ~bit(plain);
  // The inverted mask closes the plain skill's chapter and leaves the others open.
  CharCliUseSkill(kAgent, 2, 77, 0);
  EXPECT_TRUE(sendtap::Take().empty());
  // 721 and 725 are the two ends of the exempt range; 796 lies outside it and passes as the
  // sealed-deck case.
  for (uint32_t mission : {721u, 725u, 796u}) {
    agentdouble::g_missionId = mission;
    CharCliUseSkill(kAgent, 2, 77, 0);
    EXPECT_EQ(sendtap::Take().size(), 1u) << mission;
  }
  // One below the range, so the closed chapter counts again.
  agentdouble::g_missionId = 720;
  CharCliUseSkill(kAgent, 2, 77, 0);
  EXPECT_TRUE(sendtap::Take().empty());
  // A PvP character uses the PvP mask.
  uint32_t words[8] = {};
  // This bit of word 4 marks the player as PvP. The ordinary mask still closes the chapter and the
  // mission is still 720, so the use can succeed through the PvP mask only.
  words[4]          = 0x800;
  CharCliOnPlayer(7, kAgent, words, L"Aria");
  agentdouble::g_pvpChapterMask = bit(plain);
  CharCliUseSkill(kAgent, 2, 77, 0);
  EXPECT_EQ(sendtap::Take().size(), 1u);
  // Outposts and the dead: nothing.
  agentdouble::g_map = MISSION_MAP_OUTPOST;
  CharCliUseSkill(kAgent, 2, 77, 0);
  // The game map is put back before the character dies, so death alone refuses the second use. The
  // empty tap at the end covers both attempts.
  agentdouble::g_map = MISSION_MAP_GAME;
  c->m_status        = CHAR_STATUS_DEAD;
  CharCliUseSkill(kAgent, 2, 77, 0);
  EXPECT_TRUE(sendtap::Take().empty());
}
}  // namespace

namespace {
// The requests of character creation, preferences, bundles and mercenaries.
TEST_F(CharRequest, PrefsBundlesCreationAndMercenaries) {
  // 94 needs nothing; 67 a controlled character.
  CharCliCreateRequest94(3, 5);
  const uint8_t prefs[3] = {1, 2, 3};
  CharCliSendCharPrefs(3, prefs);
  Records sent = sendtap::Take();
  // Both requests arrive in the order of the calls, 94 first, with its two arguments as plain
  // words.
  ASSERT_EQ(Ids(sent), (std::vector<uint32_t>{94, 67}));
  EXPECT_EQ(sent[0], (std::vector<uint32_t>{94, 3, 5}));
  ctx->playerControlledChar = nullptr;
  CharCliSendCharPrefs(3, prefs);
  EXPECT_TRUE(sendtap::Take().empty());
  ctx->playerControlledChar = c;
  // The block the server sends back (180) goes to the preferences as it is.
  CharCliOnAccountPrefs(3, prefs);
  EXPECT_TRUE(Called("PrefLoadCharacter 3 1"));

  // 44 only while the held item (slot 0) is a bundle.
  const struct {
    // The same item 12 is tried with two weapon types: with 2 nothing is sent, with 6 it counts as
    // a bundle. An empty hand, item 0, sends nothing.
    uint32_t item, weaponType;
    bool     sent;
  } bundles[] = {{0, CHAR_WEAPON_TYPE_NONE, false}, {12, 2, false}, {12, 6, true}};
  for (const auto& b : bundles) {
    c->equipment[0] = b.item;
    c->weaponType   = b.weaponType;
    CharCliDropHeldBundle();
    EXPECT_EQ(Ids(sendtap::Take()), b.sent ? std::vector<uint32_t>{44} : std::vector<uint32_t>{}) << b.weaponType;
  }
  ctx->playerControlledChar = nullptr;
  CharCliDropHeldBundle();
  EXPECT_TRUE(sendtap::Take().empty());
  ctx->playerControlledChar = c;

  // Mercenaries: the kick (29) in an outpost only, then 84 with the look
  // + 1, or 0 to dismiss.
  const uint32_t items[5] = {}, colors[5] = {};
  // Hero 4 needs a data entry first, since the test reads its named word back through
  // CharCliHeroDataFind.
  CharCliOnHeroDataAdd(4, 1, 0, 0, 0, 0, 0, 0, items, colors, 0, nullptr);
  agentdouble::g_map = MISSION_MAP_OUTPOST;
  agentdouble::g_hasSummary = true;
  agentdouble::g_summaryWord = 0x77;
  CharCliSetMercenaryLook(4, 2);
  sent = sendtap::Take();
  ASSERT_EQ(Ids(sent), (std::vector<uint32_t>{29, 84}));
  // Look 2 travels as 3, because 0 is taken by the dismissal; look 0 would travel as 1.
  EXPECT_EQ(sent[1], (std::vector<uint32_t>{84, 4, 3}));
  EXPECT_EQ(CharCliHeroDataFind(4)->named, 0x77u);  // the summary's word
  agentdouble::g_map = MISSION_MAP_GAME;
  CharCliDismissMercenary(4);
  // On a game map the kick is left out and 84 goes alone.
  sent = sendtap::Take();
  ASSERT_EQ(Ids(sent), (std::vector<uint32_t>{84}));
  EXPECT_EQ(sent[0], (std::vector<uint32_t>{84, 4, 0}));
  EXPECT_EQ(CharCliHeroDataFind(4)->named, 0u);
  // A player without a composite summary gives the word 0: the look clears.
  CharCliSetMercenaryLook(4, 2);
  // The call just before has set the hero's word to 0x77 again, so the 0 below can come only from
  // the missing summary.
  agentdouble::g_hasSummary = false;
  CharCliSetMercenaryLook(4, 0);
  EXPECT_EQ(CharCliHeroDataFind(4)->named, 0u);
  // The message goes out both times: a missing summary changes the local word, not the request.
  EXPECT_EQ(Ids(sendtap::Take()), (std::vector<uint32_t>{84, 84}));
}

// Chapter, secondary profession and level of the controlled agent; the
// walk flag and the recent hit.
TEST_F(CharRequest, ControlledReadersAndFlags) {
  // Both start at 9, a value none of the expectations uses, so an output left unwritten would
  // show.
  uint32_t secondary = 9, level = 9;
  CharCliGetSecondaryAndLevel(&secondary, &level);
  EXPECT_EQ(secondary, 11u);  // no profession entry: "none"
  EXPECT_EQ(level, 0u);
  EXPECT_EQ(CharCliGetChapter(), 0u);
  CharCliOnProfessions(kAgent, 4, 2, 0);
  CharCliOnAgentPackedAppearance(kAgent, 0);  // the agent's display record
  // The level is read from shownValue of the agent's display record, which the appearance message
  // above has created.
  ctx->displays[kAgent].shownValue = 17;
  CharCliGetSecondaryAndLevel(&secondary, &level);
  EXPECT_EQ(secondary, 2u);
  EXPECT_EQ(level, 17u);
  // The chapter follows the primary profession, 4, and not the secondary, 2.
  EXPECT_EQ(CharCliGetChapter(), ConstCharGetProfessionChapter(4));
  // Professions outside 1..10 have no chapter.
  for (uint32_t primary : {0u, 11u, 200u}) {
    CharCliOnProfessions(kAgent, primary, 2, 0);
    EXPECT_EQ(CharCliGetChapter(), 0u) << primary;
  }
  // Without a controlled agent: 0 and 0.
  agentdouble::g_localPlayerId = 0;
  // The variables still hold 2 and 17, so the zeros are written by this call. A missing agent
  // gives secondary 0, unlike a missing profession entry, which gives 11.
  CharCliGetSecondaryAndLevel(&secondary, &level);
  EXPECT_EQ(secondary, 0u);
  EXPECT_EQ(level, 0u);
  EXPECT_EQ(CharCliGetChapter(), 0u);

  // The server position (102) and the display flags (238, masked).
  PathPoint server;
  CharCliGetServerPosition(&server);
  // Until the server's position arrives, x is infinite, which marks it as unknown.
  EXPECT_TRUE(std::isinf(server.x));
  CharCliOnServerPosition(PathPoint{3, 4, 1, 0});
  CharCliGetServerPosition(&server);
  EXPECT_EQ(server.x, 3.0f);
  EXPECT_EQ(server.map, 1u);
  EXPECT_TRUE(Called("Broadcast 0x1000009f 0"));
  CharCliOnDisplayFlags(0x51, 0xFF);
  // The second argument names the bits to drop and the first the bits to add: 0x51 without 0x11
  // leaves 0x40, and 0x02 makes it 0x42.
  CharCliOnDisplayFlags(0x02, 0x11);
  EXPECT_EQ(CharCliGetDisplayFlags(), 0x42u);

  // One bit serves both readers: setting auto-run also makes the character count as busy.
  CharCliSetAutoRun(true);
  EXPECT_EQ(CharCliGetWalkFlag(), 1u);
  EXPECT_TRUE(CharCliControlledIsBusy());
  CharCliSetAutoRun(false);
  EXPECT_EQ(CharCliGetWalkFlag(), 0u);
  EXPECT_FALSE(CharCliControlledIsBusy());
  // The bit is set again before the character is taken away, so the 0 comes from the missing
  // character and not from a cleared bit.
  CharCliSetAutoRun(true);
  ctx->playerControlledChar = nullptr;
  EXPECT_EQ(CharCliGetWalkFlag(), 0u);
  EXPECT_FALSE(CharCliControlledIsBusy());
  EXPECT_FALSE(CharCliIsRecentlyHit());
  ctx->playerControlledChar = c;

  // A hit less than 2.5 s ago, also across the clock's wrap.
  const struct {
    uint32_t hit, now;
    bool     recent;
  } hits[] = {{0, 100, false},          {1000, 1000, true},       {1000, 3499, true},
              {1000, 3500, false},      {0xFFFFFF00u, 0x100, true}, {0xFFFFFF00u, 0x1000, false}};
  for (const auto& h : hits) {
    // The hit time is kept in snapshotTime.
    c->snapshotTime       = h.hit;
    agentdouble::g_time   = h.now;
    EXPECT_EQ(CharCliIsRecentlyHit(), h.recent) << h.hit << " " << h.now;
  }
}
}  // namespace
