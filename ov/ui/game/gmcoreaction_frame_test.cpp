// The core action menu on the frame system with the real drop menu and
// doubles of the agent view and the clients (in this file): the menu
// filled as it opens, a choice run, the default and world action runs of
// the game view, and agents that the server removed in between; the agent
// status dots following an agent's flags and combo state, and their places.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "engine/agent/agent.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "ov/ui/game/testing/gmframes.h"
#include "engine/map/path.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charequip.h"
#include "ov/char/cli/charrequest.h"
#include "ov/item/itemcli.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmagentstatusdot.h"
#include "ov/ui/game/gmbundle.h"
#include "ov/ui/game/gmcoreaction.h"
#include "ov/ui/game/gmwalk.h"

// Runs the core action menu, the status dots, the damage flash overlay and the bundle button on a
// test frame system, with the agent view and client functions replaced by doubles. The doubles
// read one shared State, and those that stand for requests append a line to its call list, so a
// test sets the state, sends a message or mouse event and compares the recorded lines. The fixture
// resets that state before it starts the frames and builds the menu. Menu tests set a target
// first, then open the list, then choose, because the entries are filled as the list opens.
void IFrameBroadcast(uint32_t msgId, void* data, void* result);

namespace {
// The world that the doubles answer from. SetUp assigns a fresh State, so the initialisers here
// are the starting values of each fixture test: agent 1 controlled, no weapon, no bundle, a game
// map.
struct State {
  std::set<uint32_t>           known;
  // The doubles read these maps with operator[], so an agent without an entry reads as 0, except
  // for allegiance, which falls back to 7.
  std::map<uint32_t, uint32_t> kind, flags, allegiance, player, combo;
  uint32_t                     controlled = 1, autoTarget = 0, map = MISSION_MAP_GAME, weapon = 0, bundle = 0;
  bool                         observer = false, announceKey = false;
  ItemCliData                  weaponData{};
  std::vector<std::string>     calls, logs;
};
// A function-local static, so the free functions below reach the state without a fixture pointer.
State& S() {
  static State s;
  return s;
}
void Call(const std::string& c) { S().calls.push_back(c); }
}  // namespace

// Only membership in known counts here. An erased agent keeps its kind and allegiance entries, so
// it turns unknown without its other data changing.
bool     AvValidate(uint32_t agent) { return S().known.count(agent) != 0; }
uint32_t AvGetKind(uint32_t agent) { return S().kind[agent]; }
uint32_t AvGetCharFlags(uint32_t agent) { return S().flags[agent]; }
// An agent without an entry gets 7, outside the known range 1..6, so the rules treat it as of
// unknown allegiance. The gadget relies on this.
uint32_t AvGetAllegiance(uint32_t agent) { return S().allegiance.count(agent) ? S().allegiance[agent] : 7; }
uint32_t AvGetPlayerId(uint32_t agent) { return S().player[agent]; }
uint32_t AvGetAutoTarget() { return S().autoTarget; }
uint32_t AvGetComboState(uint32_t agent) { return S().combo[agent]; }
void     AvSelectTarget(uint32_t agent) { Call("SelectTarget " + std::to_string(agent)); }
uint32_t CharCliAgentGetControlled() { return S().controlled; }
// One zeroed record for every id; it is static so that the returned pointer stays valid.
const CharCliClassRecord* CharCliGetClassRecord(uint32_t) {
  static const CharCliClassRecord r = {};
  return &r;
}
// Only the controlled agent can hold the bundle, so the same query for another agent gives 0.
uint32_t           CharCliGetHeldItem(uint32_t agent) { return agent == S().controlled ? S().bundle : 0; }
void               CharCliDropHeldBundle() { Call("DropHeldBundle"); }
uint32_t           ItemCliGetInventoryAgent() { return S().controlled; }
// Only slot 0 is filled, the slot whose item decides whether an attack is possible.
uint32_t           ItemCliGetEquippedItem(uint32_t, uint32_t slot, uint32_t*) { return slot == 0 ? S().weapon : 0; }
// The test for a non-zero item is needed because weapon is 0 when nothing is equipped: without it
// item 0 would match and return data.
const ItemCliData* ItemCliGetData(uint32_t item) { return item && item == S().weapon ? &S().weaponData : nullptr; }
uint32_t           MissionCliGetMap() { return S().map; }
bool               MissionCliIsObserver() { return S().observer; }
bool               GmChatIsAnnounceKeyHeld() { return S().announceKey; }
void CharCliAnnounce(uint32_t kind, uint32_t id) { Call("Announce " + std::to_string(kind) + " " + std::to_string(id)); }
void CharCliWorldAction0(uint32_t agent, uint32_t call) {
  Call("World0 " + std::to_string(agent) + " " + std::to_string(call));
}
void CharCliWorldAction1(uint32_t agent) { Call("World1 " + std::to_string(agent)); }
void CharCliWorldAction2(uint32_t agent, uint32_t call) {
  Call("World2 " + std::to_string(agent) + " " + std::to_string(call));
}
void CharCliWorldAction3(uint32_t agent, uint32_t call) {
  Call("World3 " + std::to_string(agent) + " " + std::to_string(call));
}
void CharCliWorldAction5(uint32_t agent, uint32_t call) {
  Call("World5 " + std::to_string(agent) + " " + std::to_string(call));
}
// The position is derived from the id so that a walk shows whose position was used: agent 22
// stands at x 220, which the tests expect back as "Walk 220 7 2".
void AgentGetPosition(PathPoint* out, uint32_t agent) { *out = PathPoint{float(agent) * 10, 7, 2, 3}; }
// Coordinates are cut to whole numbers, which keeps the recorded text free of decimals. The test
// positions are whole, so nothing is lost.
void WalkMoveToPoint(const WalkPoint& p) {
  Call("Walk " + std::to_string(int(p.x)) + " " + std::to_string(int(p.y)) + " " + std::to_string(p.plane));
}

namespace {

// Agent 1 is the controlled one, so these ids stay clear of it. kGone is left out of the known set
// in SetUp.
constexpr uint32_t kEnemy = 20, kAlly = 21, kGadget = 22, kGone = 23, kPlayer = 24;

// Narrows each wide character by a cast, which is enough for the plain ASCII parts that the tests
// search for.
void Sink(int, const wchar_t* text) {
  std::string s;
  for (const wchar_t* p = text; *p; ++p)
    s += char(*p);
  S().logs.push_back(s);
}

// Records the trade broadcasts.
int Watcher(const FrameMsgHdr* hdr, void* data, void* result) {
  // The trade message carries a pointer to the agent's id, which is read during the broadcast. The
  // message is then passed on like any other.
  if (hdr->msgId == UI_MSG_TRADE_WITH_AGENT)
    Call("Trade " + std::to_string(*static_cast<const uint32_t*>(data)));
  return FrameCallNextProc(hdr, data, result);
}

class GmCoreActionTest : public testing::Test {
 protected:
  void SetUp() override {
    // Comes before any frame is created, since frame procedures may query the doubles as soon as
    // they run.
    S()    = State();
    LogSinkRegister(Sink);
    m_root = gmframes::Start(&m_prop);
    // The watcher has to be registered for the trade message, or the broadcast would not reach it
    // and no "Trade" line would be recorded.
    FrameRegisterMessage(FrameCreate(m_root, 0, 99, Watcher, 0, nullptr), UI_MSG_TRADE_WITH_AGENT);
    S().known = {1, kEnemy, kAlly, kGadget, kPlayer};
    // The gadget has kind 512 and no allegiance entry. Only kPlayer has a player id, which is what
    // makes trade fit it and not the ally.
    S().kind  = {{1, 219}, {kEnemy, 219}, {kAlly, 219}, {kGadget, 512}, {kPlayer, 219}};
    S().allegiance = {{1, 1}, {kEnemy, 3}, {kAlly, 6}, {kPlayer, 1}};
    S().player     = {{kPlayer, 55}};
    m_menu = FrameCreate(m_root, 0x100, 5, GmCoreActionProc, 0, nullptr);
    FrameSetRectOrigin(m_menu, FramePoint{10, 10}, FramePoint{16, 16});
  }
  void TearDown() override {
    // The frames stop while the sink is still registered, so anything they log on the way down is
    // still recorded.
    gmframes::Stop(m_prop);
    LogSinkUnregister(Sink);
  }
  FrameId Drop() const { return FrameGetChild(m_menu, 0); }
  // The list is a child of the drop menu only while it is open, so a zero id doubles as the test
  // for a closed menu.
  FrameId List() const { return FrameGetChild(Drop(), 1); }
  FrameId Button() const {
    // Starts at 0, so a drop menu that does not answer yields no button instead of an
    // indeterminate id.
    FrameId button = 0;
    FrameSendMessage(Drop(), UI_DROPMENU_MSG_GET_BUTTON, nullptr, &button);
    return button;
  }
  // Opens the list by a press on the button; the listed values and whether
  // each is enabled.
  std::vector<std::pair<uint32_t, bool>> Open() {
    // A frame passes first: a list closed in this frame is not reopened.
    FrameTickRecord tick = {};
    IFrame::Send(IFrame::Get(Drop()), FRAME_MSG_TICK, &tick, nullptr);
    FrameMouseMsg m = {0, 0, 5, 5, 1, 1, 0};
    IFrame::Send(IFrame::Get(Button()), FRAME_MSG_MOUSE_DOWN, &m, nullptr);
    std::vector<std::pair<uint32_t, bool>> entries;
    // Siblings are walked from the first to the last, and the tests compare the result as the
    // display order. A list that did not open gives an empty vector, which differs from the one
    // disabled entry of an empty menu.
    if (FrameId list = List())
      for (FrameId item = FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0); item;
           item = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, item))
        entries.push_back({uint32_t(FrameGetUserData(item)), FrameIsEnabled(item)});
    return entries;
  }
  // Chooses the open list's entry of the value.
  void Choose(uint32_t value) {
    // A fatal assertion leaves only this helper; the calling test goes on and its own checks then
    // fail.
    ASSERT_TRUE(List());
    for (FrameId item = FrameGetRelative(List(), FRAME_REL_CHILD_FIRST, 0); item;
         item = FrameGetRelative(List(), FRAME_REL_CHILD_NEXT, item))
      if (FrameGetUserData(item) == value) {
        FrameMouseMsg m = {0, 0, 1, 1, 1, 0, 0};
        IFrame::Send(IFrame::Get(item), FRAME_MSG_MOUSE_UP, &m, nullptr);
        // Leaves before the loop asks for the next sibling: a choice closes the list, so the item
        // may no longer exist.
        return;
      }
    FAIL() << "no entry " << value;
  }
  // The agent id travels in the pointer value itself, not behind it; 0 would mean no agent.
  void Target(uint32_t agent) {
    FrameSendMessage(m_menu, GM_CORE_ACTION_MSG_AGENT, reinterpret_cast<void*>(uintptr_t(agent)), nullptr);
  }
  // Matches a part of a line, so the tests do not depend on the rest of the log text.
  bool Logged(const std::string& part) const {
    for (const std::string& l : S().logs)
      if (l.find(part) != std::string::npos)
        return true;
    return false;
  }
  PropContext* m_prop = nullptr;
  FrameId      m_root = 0, m_menu = 0;
};

using Entries = std::vector<std::pair<uint32_t, bool>>;

TEST_F(GmCoreActionTest, MenuListsTheTargetsActionsAndRunsTheChoice) {
  S().weapon = 77;
  // Bit 25 makes the weapon one that attacks. The enemy has allegiance 3, so its default is world
  // action 0, listed as 24 + 0 = 24, then 25 to go there, then announce.
  S().weaponData.flags = 1u << 25;
  Target(kEnemy);
  EXPECT_EQ((Entries{{24, true}, {25, true}, {3, true}}), Open());
  // Set after the list is open and before the choice: the key's state is read when the action
  // runs, and it becomes the second number of "World0 20 1".
  S().announceKey = true;
  Choose(24);
  EXPECT_FALSE(List());
  EXPECT_EQ((std::vector<std::string>{"World0 20 1"}), S().calls);

  S().calls.clear();
  S().announceKey = false;
  Target(kPlayer);
  // Allegiance 1 outside an outpost gives default 1, so 25 leads. The player id adds trade, 24 + 4
  // = 28, and announce closes the list.
  EXPECT_EQ((Entries{{25, true}, {28, true}, {3, true}}), Open());
  Choose(28);
  EXPECT_EQ((std::vector<std::string>{"Trade 24"}), S().calls);

  S().calls.clear();
  Target(kGadget);
  EXPECT_EQ((Entries{{29, true}, {25, true}, {3, true}}), Open());
  // For a gadget, world action 1 walks to its position instead of making the World1 request that a
  // character gets.
  Choose(25);
  EXPECT_EQ((std::vector<std::string>{"Walk 220 7 2"}), S().calls);

  S().calls.clear();
  Target(kAlly);
  // Allegiance 6 makes world action 2 the default, so 26 is listed before 25 although its number
  // is higher.
  EXPECT_EQ((Entries{{26, true}, {25, true}, {3, true}}), Open());
  Choose(3);
  EXPECT_EQ((std::vector<std::string>{"Announce 10 21"}), S().calls);
}

TEST_F(GmCoreActionTest, EmptyListShowsTheDisabledEntry) {
  // No target has been set yet, so the list has no actions and shows the placeholder 31, which
  // cannot be chosen.
  EXPECT_EQ((Entries{{31, false}}), Open());
  // The disabled entry offers no choice that would close the list, so it is destroyed by hand
  // before the menu is opened again.
  FrameDestroy(List());
  S().observer = true;
  Target(kEnemy);
  // Removed only after Target, so the menu accepted the agent as known and meets the missing agent
  // when it fills the list.
  S().known.erase(kEnemy);  // nothing known either way
  EXPECT_EQ((Entries{{31, false}}), Open());
}

// The agent leaves while the menu is open: the choice runs nothing.
TEST_F(GmCoreActionTest, AgentRemovedWhileOpenRunsNothing) {
  Target(kAlly);
  EXPECT_EQ((Entries{{26, true}, {25, true}, {3, true}}), Open());
  // The entries stay on screen from the earlier fill, so the agent has to be checked again when
  // the choice runs.
  S().known.erase(kAlly);
  Choose(26);
  Open();
  // The agent is known again before the calls are checked, so the test also covers that the
  // earlier choice was dropped and not merely delayed.
  S().known.insert(kAlly);
  EXPECT_TRUE(S().calls.empty());
  EXPECT_TRUE(Logged("agent 21 is gone"));
}

// A target the agent view does not know is no target.
TEST_F(GmCoreActionTest, UnknownTargetIsNoTarget) {
  Target(kGone);
  // Logged when the target is set, before the list is opened.
  EXPECT_TRUE(Logged("agent 23 unknown"));
  EXPECT_EQ((Entries{{31, false}}), Open());
}

// Names of 20 characters or more are cut to 19; the same cut name again
// changes nothing.
TEST_F(GmCoreActionTest, LongNameIsCut) {
  // The limit of 20 includes the terminator, so 40 characters keep the first 19.
  const std::wstring name(40, L'n');
  FrameSendMessage(m_menu, GM_CORE_ACTION_MSG_NAME, const_cast<wchar_t*>(name.c_str()), nullptr);
  EXPECT_TRUE(Logged("a name of 40 characters cut to 19"));
  S().logs.clear();
  const std::wstring cut(19, L'n');
  FrameSendMessage(m_menu, GM_CORE_ACTION_MSG_NAME, const_cast<wchar_t*>(cut.c_str()), nullptr);
  // A name of exactly 19 characters fits, so no cut is logged for it.
  EXPECT_TRUE(S().logs.empty());
  FrameSendMessage(m_menu, GM_CORE_ACTION_MSG_NAME, nullptr, nullptr);
  // A name target lists no action of an agent.
  EXPECT_EQ((Entries{{31, false}}), Open());
}

TEST_F(GmCoreActionTest, GameViewDefaultsAndRuns) {
  struct {
    uint32_t    agent;
    // No weapon is set, so the enemy's default is 1 (go there) and not 0 (attack). The unknown
    // agent gives 6, no action.
    uint32_t    expected;
  } defaults[] = {{kEnemy, 1}, {kAlly, 2}, {kGadget, 5}, {kPlayer, 1}, {kGone, GM_CORE_ACTION_NONE}};
  for (const auto& d : defaults)
    EXPECT_EQ(GmCoreActionGetDefault(d.agent), d.expected) << d.agent;
  EXPECT_TRUE(Logged("agent 23 unknown to the agent view; no default"));

  // The key is held for every run, so the last argument alone decides the announcement: with
  // suppress false World0 gets a 1, with suppress true World2 gets a 0. World1 has no such
  // argument, so its announcement is a separate "Announce 3 21" after it.
  S().announceKey = true;
  // With the enemy as auto target, the first run expects it to be selected before the attack
  // request goes out. The second run shows that an attack in an outpost makes no call.
  S().autoTarget  = kEnemy;
  struct {
    uint32_t                 action, agent;
    bool                     suppress;
    uint32_t                 map;
    std::vector<std::string> calls;
  } runs[] = {
      {0, kEnemy, false, MISSION_MAP_GAME, {"SelectTarget 20", "World0 20 1"}},
      {0, kEnemy, true, MISSION_MAP_OUTPOST, {}},
      {1, kAlly, true, MISSION_MAP_GAME, {"World1 21"}},
      {1, kAlly, false, MISSION_MAP_GAME, {"World1 21", "Announce 3 21"}},
      {1, kGadget, true, MISSION_MAP_GAME, {"Walk 220 7 2"}},
      {2, kAlly, true, MISSION_MAP_GAME, {"World2 21 0"}},
      {3, kGadget, false, MISSION_MAP_GAME, {"World3 22 1"}},
      {4, kPlayer, false, MISSION_MAP_GAME, {"Trade 24"}},
      {5, kGadget, false, MISSION_MAP_GAME, {"World5 22 1"}},
      {2, kGone, false, MISSION_MAP_GAME, {}},
      {6, kAlly, false, MISSION_MAP_GAME, {}},
  };
  for (const auto& r : runs) {
    // Only the calls are cleared for each run. The log lines are kept because the two checks after
    // the loop look for lines from the last two runs.
    S().calls.clear();
    S().map = r.map;
    GmCoreActionRunWorld(r.action, r.agent, r.suppress);
    EXPECT_EQ(S().calls, r.calls) << r.action << " " << r.agent;
  }
  EXPECT_TRUE(Logged("agent 23 unknown to the agent view; world action 2 not run"));
  EXPECT_TRUE(Logged("world action 6 refused"));
}

// ---- the agent status dots ----

TEST(GmAgentStatusDot, ShownAndArranged) {
  struct {
    const char* what;
    uint32_t    flags;
    bool        combo;
    float       width, height;
    // The total width taken by the shown dots. It is not limited to the bar: five dots of 16 use
    // 80 in a bar 50 wide, and the leftmost starts at 50 - 80 = -30.
    float       used;
    // Dots are squares as high as the bar but at most 16, centred vertically and placed from the
    // right edge in child order. In a bar 100 x 24 the top is (24 - 16) / 2 = 4, the first shown
    // child spans 84..100 and the next 68..84.
    MathRect    places[GM_DOT_CHILDREN];  // empty: hidden
  } cases[] = {
      {"0x8002 from right to left: child 2 then child 4", 0x8002, false, 100, 24, 32,
       {{0, 0, 0, 0}, {0, 0, 0, 0}, {84, 4, 100, 20}, {0, 0, 0, 0}, {68, 4, 84, 20}}},
      {"a bar 10 high: 10 x 10", 0x8002, false, 100, 10, 20,
       {{0, 0, 0, 0}, {0, 0, 0, 0}, {90, 0, 100, 10}, {0, 0, 0, 0}, {80, 0, 90, 10}}},
      {"the combo at the right edge, every dot left of it", 0x8882, true, 50, 16, 80,
       {{34, 0, 50, 16}, {18, 0, 34, 16}, {2, 0, 18, 16}, {-14, 0, 2, 16}, {-30, 0, -14, 16}}},
      {"unwatched flags show nothing", 0x7FFF & ~0x882, false, 50, 16, 0, {}},
  };
  for (const auto& c : cases) {
    bool shown[GM_DOT_CHILDREN];
    // Flags 0x80, 0x2, 0x800 and 0x8000 belong to children 1 to 4. The last case leaves out these
    // four bits and expects nothing shown.
    GmAgentStatusDotShown(c.flags, shown);
    // Child 0 follows the combo state and not a flag, so it is set after the call, replacing
    // whatever the flags gave there.
    shown[0] = c.combo;
    MathRect places[GM_DOT_CHILDREN];
    // Exact comparison is fine because the sizes and places in the cases are whole numbers, which
    // a float holds exactly.
    EXPECT_EQ(GmAgentStatusDotArrange(shown, c.width, c.height, places), c.used) << c.what;
    for (uint32_t i = 0; i < GM_DOT_CHILDREN; ++i) {
      EXPECT_EQ(places[i].x0, c.places[i].x0) << c.what << " child " << i;
      EXPECT_EQ(places[i].y0, c.places[i].y0) << c.what << " child " << i;
      EXPECT_EQ(places[i].x1, c.places[i].x1) << c.what << " child " << i;
      EXPECT_EQ(places[i].y1, c.places[i].y1) << c.what << " child " << i;
    }
  }
}

// Builds on the menu fixture for its agents and running frames; the menu itself plays no part in
// these tests.
class GmAgentStatusDotTest : public GmCoreActionTest {
 protected:
  FrameId Dots(uint32_t agent) {
    // The agent is given as the creation parameter, so the dots take its state at once without a
    // message.
    FrameId dots = FrameCreate(m_root, 0x100, 6, GmAgentStatusDotProc, agent, nullptr);
    FrameSetRectOrigin(dots, FramePoint{10, 10}, FramePoint{64, 16});
    return dots;
  }
  static std::string Shown(FrameId dots) {
    std::string s;
    for (int32_t code = 0; code < (int32_t)GM_DOT_CHILDREN; ++code) {
      FrameId child = FrameGetChild(dots, code);
      // A missing child is written as '-', which keeps a creation failure apart from a dot that is
      // merely hidden.
      s += !child ? '-' : FrameIsShown(child) ? '1' : '0';
    }
    return s;
  }
  static void Flags(uint32_t agent, uint32_t flags, uint32_t mask) {
    // The words live on the stack, which is enough because the broadcast is handled before it
    // returns; the tests read the dots right after it.
    uint32_t w[3] = {agent, flags, mask};
    IFrameBroadcast(UI_MSG_AGENT_CHAR_FLAGS, w, nullptr);
  }
  static void Combo(uint32_t agent, uint32_t state) {
    uint32_t w[2] = {agent, state};
    IFrameBroadcast(UI_MSG_AGENT_COMBO_STATE, w, nullptr);
  }
};

TEST_F(GmAgentStatusDotTest, FollowsTheAgentsFlagsAndCombo) {
  // Set before the frame is created, since the first state is read from the agent view and not
  // from a broadcast. Flags 0x8002 show children 2 and 4, combo 2 shows child 0: "10101".
  S().flags[kEnemy] = 0x8002;
  S().combo[kEnemy] = 2;
  const FrameId dots = Dots(kEnemy);
  ASSERT_TRUE(FrameGetChild(dots, 0));
  EXPECT_EQ("10101", Shown(dots));
  // The new flags replace the old ones as a whole: children 2 and 4 go out although their bits are
  // not in the mask. The combo dot is untouched, giving "11000".
  Flags(kEnemy, 0x80, 0x80);
  EXPECT_EQ("11000", Shown(dots));
  // A mask without the watched bits changes nothing.
  Flags(kEnemy, 0x8802, 0x10);
  EXPECT_EQ("11000", Shown(dots));
  // Another agent's flags do nothing.
  Flags(kAlly, 0x8802, 0x8802);
  EXPECT_EQ("11000", Shown(dots));
  // A non-character or unknown agent shows no icon.
  FrameSendMessage(dots, GM_DOT_MSG_AGENT, reinterpret_cast<void*>(uintptr_t(kGadget)), nullptr);
  EXPECT_EQ("00000", Shown(dots));
  FrameSendMessage(dots, GM_DOT_MSG_AGENT, reinterpret_cast<void*>(uintptr_t(kGone)), nullptr);
  EXPECT_EQ("00000", Shown(dots));
}

TEST_F(GmAgentStatusDotTest, ComboStatesAndOtherAgents) {
  // The combo stages 1..3 show the indicator, 0 hides it, another agent's
  // change hides it; a state beyond the stages hides it, logged.
  S().flags[kEnemy] = 0;
  const FrameId dots = Dots(kEnemy);
  ASSERT_TRUE(FrameGetChild(dots, 0));
  struct {
    uint32_t agent, state;
    char     shown;
    bool     logged;
  } steps[] = {{kEnemy, 1, '1', false}, {kEnemy, 0, '0', false}, {kEnemy, 3, '1', false},
               {kAlly, 1, '0', false},  {kEnemy, 2, '1', false}, {kEnemy, 4, '0', true},
               {kEnemy, 3, '1', false}, {kEnemy, 0xFFFFFFFF, '0', true}};
  for (const auto& s : steps) {
    // Cleared at each step so that the log check sees only the message of this step.
    S().logs.clear();
    // The state is compared as an unsigned number, so 0xFFFFFFFF is a value beyond the stages and
    // gets logged, unlike 0, which hides the indicator silently.
    Combo(s.agent, s.state);
    EXPECT_EQ(s.shown, Shown(dots)[0]) << s.agent << " " << s.state;
    EXPECT_EQ(s.logged, Logged("is no stage")) << s.agent << " " << s.state;
  }
}

// ---- the damage flash ----

// The game view's flash: the overlay at half opacity at once, gone 0.25 s
// later; its quad covers the content rectangle in the flash's colour.
TEST_F(GmCoreActionTest, DamageFlashCoversTheViewAndFades) {
  // The first word is the flash's colour. The address of the array is handed over as the creation
  // parameter, so the array has to live through the creation.
  uint32_t      payload[2] = {0xFFFF8080, 1};
  const FrameId overlay    = FrameCreate(m_root, 0x80, 9, GmOverlayProc, reinterpret_cast<uintptr_t>(payload), nullptr);
  ASSERT_TRUE(overlay);
  FrameFadeOpacity(overlay, 0.5f, 0.0f, 0.25f, 5);
  EXPECT_FLOAT_EQ(0.5f, FrameGetOpacity(overlay));
  // The quad fills the view, whatever its size.
  FrameLayoutPass();
  IFrame::ContentStep(0.0f);
  CArray<HGrModel>& models = FrameGetRecord(overlay)->content.layers[8];
  ASSERT_EQ(1u, models.Count());
  // Starts as an inverted box, so the first vertex sets both corners. A model without vertices
  // would leave these values and fail the checks.
  float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
  for (HGrGeoset geoset : GrDouble::Model(models[0]).geosets) {
    const std::vector<float>& v = GrDouble::Geoset(geoset).vertices;
    // A vertex takes five floats, of which the first two are x and y. The bound i + 5 keeps the
    // loop from reading a partial vertex at the end.
    for (size_t i = 0; i + 5 <= v.size(); i += 5)
      for (int k = 0; k < 2; ++k) {
        lo[k] = std::min(lo[k], v[i + k]);
        hi[k] = std::max(hi[k], v[i + k]);
      }
  }
  EXPECT_EQ(0.0f, lo[0]);
  EXPECT_EQ(0.0f, lo[1]);
  EXPECT_EQ(1000.0f, hi[0]);
  EXPECT_EQ(500.0f, hi[1]);
  const GrDouble::MaterialInfo& material = GrDouble::Material(GrDouble::Model(models[0]).materials[0]);
  ASSERT_EQ(1u, material.textures.size());
  // The flash's colour: the same texture data as the engine's solid colour
  // texture of 0xFFFF8080 has.
  HGrTexture                    expected = GrTextureCreateSolidColor(0xFFFF8080, 0);
  const GrDouble::TextureInfo&  made     = GrDouble::Texture(material.textures[0]);
  const GrDouble::TextureInfo&  want     = GrDouble::Texture(expected);
  EXPECT_EQ(4u, made.dims.width);
  EXPECT_EQ(want.format, made.format);
  EXPECT_EQ(want.argb, made.argb);
  EXPECT_EQ(want.dxt1, made.dxt1);
  EXPECT_EQ(want.dxt5, made.dxt5);
  // Released only after the comparisons, because want refers to the data kept for this texture.
  HandleRelease(expected);
  EXPECT_EQ(7u, material.textureOps[0]);
  // The three steps add up to the fade's length: at 0.1 and 0.2 s the overlay must still exist,
  // and 0.05 more reaches 0.25 s.
  IFrame::ContentStep(0.1f);
  EXPECT_TRUE(FrameIsValid(overlay));
  EXPECT_LT(FrameGetOpacity(overlay), 0.5f);
  IFrame::ContentStep(0.1f);
  // A step of no time here proves that the extra step alone does not remove a frame whose fade is
  // still running.
  IFrame::ContentStep(0.0f);
  EXPECT_TRUE(FrameIsValid(overlay));
  IFrame::ContentStep(0.05f);
  IFrame::ContentStep(0.0f);  // the frame of an ended fade goes at the next step
  EXPECT_FALSE(FrameIsValid(overlay));
}

// ---- the bundle button ----

TEST(GmBundle, States) {
  struct {
    uint32_t held, item, bundle;
    // 1 shows the button, -1 hides it, 0 leaves it as it is. Swapping bundle 7 for 8 changes the
    // stored bundle but gives 0, since the button is already up.
    int32_t  show;
  } cases[] = {{0, 0, 0, 0}, {0, 7, 7, 1}, {7, 0, 0, -1}, {7, 8, 8, 0}, {7, 7, 7, 0}};
  for (const auto& c : cases) {
    const GmBundleStep s = GmBundleSet(c.held, c.item);
    EXPECT_EQ(s.bundle, c.bundle) << c.held << " " << c.item;
    EXPECT_EQ(s.show, c.show) << c.held << " " << c.item;
  }
}

// The button follows the controlled agent's bundle only; a press asks for
// the drop (44) and the button goes when the drop is reported.
TEST_F(GmCoreActionTest, BundleButtonFollowsTheControlledAgent) {
  S().bundle         = 0;
  const FrameId pane = FrameCreate(m_root, 0, 11, GmBundleProc, 0, nullptr);
  const FrameId button = FrameGetChild(pane, 0);
  ASSERT_TRUE(button);
  EXPECT_FALSE(FrameIsEnabled(button));
  // While no bundle is held the button still exists, disabled and fully transparent.
  EXPECT_EQ(0.0f, FrameGetOpacity(button));
  // Agent 21 is not the controlled one, so its bundle must leave the button alone.
  CharCliBundleMsg other = {kAlly, 55};
  IFrameBroadcast(CHAR_UI_BUNDLE_HELD, &other, nullptr);
  EXPECT_FALSE(FrameIsEnabled(button));
  CharCliBundleMsg own = {1, 55};
  IFrameBroadcast(CHAR_UI_BUNDLE_HELD, &own, nullptr);
  EXPECT_TRUE(FrameIsEnabled(button));
  // The button is enabled at once, but its opacity is a fade that needs time; 0.2 s is enough to
  // complete it.
  IFrame::ContentStep(0.2f);
  EXPECT_EQ(1.0f, FrameGetOpacity(button));
  FrameNotify(button, CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  EXPECT_EQ((std::vector<std::string>{"DropHeldBundle"}), S().calls);
  // The click only sends the request. The button stays until a drop is reported, so a drop that
  // does not happen leaves it usable.
  EXPECT_TRUE(FrameIsEnabled(button));
  // First another agent's drop, which must be ignored, then the same message for agent 1.
  uint32_t dropped[1] = {kAlly};
  IFrameBroadcast(CHAR_UI_BUNDLE_DROPPED, dropped, nullptr);
  EXPECT_TRUE(FrameIsEnabled(button));
  dropped[0] = 1;
  IFrameBroadcast(CHAR_UI_BUNDLE_DROPPED, dropped, nullptr);
  EXPECT_FALSE(FrameIsEnabled(button));
  IFrame::ContentStep(0.2f);
  EXPECT_EQ(0.0f, FrameGetOpacity(button));
  // A pane made while a bundle is held shows the button at once.
  S().bundle          = 56;
  // Child code 12 lets the second pane stand beside the first, which still exists under the same
  // parent.
  const FrameId again = FrameCreate(m_root, 0, 12, GmBundleProc, 0, nullptr);
  EXPECT_TRUE(FrameIsEnabled(FrameGetChild(again, 0)));
}

}  // namespace
