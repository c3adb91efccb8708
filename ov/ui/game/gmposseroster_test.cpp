// The posse roster on the frame system over the recording graphics back
// end, with the agent dolls, the mission, character and party clients as
// doubles: places for three and nine agents, the dolls' messages, the
// selection shared by two rosters, clicks and hover (also with the frame
// system's mouse: its hover flag is no pointer), heroes joining and
// leaving (the selected one too), the layout, and the faults: no
// controlled agent yet, a hero reported twice, an id beyond the dolls'
// codes, a departing hero without a doll.
#include <algorithm>
#include <map>
#include <vector>

#include "ov/party/partycli.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/game/gmagentdoll.h"
#include "ov/ui/game/gmposseroster.h"
#include "ov/ui/game/gmwindows.h"

namespace {
constexpr uint32_t kPlayer = 3, kPlayerAgent = 103;
uint32_t                     g_controlled;
std::vector<PartyHero>       g_heroes;
// The messages each doll heard: frame -> (message, first word).
std::map<FrameId, std::vector<std::pair<uint32_t, uint32_t>>> g_dolls;
}  // namespace

uint32_t         MissionCliGetPlayerId() { return kPlayer; }
uint32_t         CharCliGetPlayerAgent(uint32_t player) { return player == kPlayer && g_controlled ? kPlayerAgent : 0; }
uint32_t         CharCliAgentGetControlled() { return g_controlled; }
uint32_t         PartyCliGetOwnPartyId() { return 7; }
uint32_t         PartyCliGetHeroCount(uint32_t party) { return party == 7 ? (uint32_t)g_heroes.size() : 0; }
const PartyHero* PartyCliGetHeroEntry(uint32_t party, uint32_t index) {
  return party == 7 && index < g_heroes.size() ? &g_heroes[index] : nullptr;
}
int GmAgentDollProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId >= AGENT_DOLL_MSG_AGENT && hdr->msgId <= AGENT_DOLL_MSG_FRAMING) {
    uint32_t word = (uint32_t)(uintptr_t)data;
    if (hdr->msgId == AGENT_DOLL_MSG_BACKGROUND || hdr->msgId == AGENT_DOLL_MSG_CONTROLS ||
        hdr->msgId == AGENT_DOLL_MSG_FRAMING)
      word = *static_cast<const uint32_t*>(data);
    g_dolls[hdr->frameId].push_back({hdr->msgId, word});
    return 1;
  }
  // The mouse's press and hover go to the roster as the real doll passes
  // them on: the frame system's data untouched (a mouse record, the hover
  // flag itself).
  if (hdr->msgId == FRAME_MSG_MOUSE_DOWN)
    FrameNotify(hdr->frameId, AGENT_DOLL_NOTIFY_CLICK, 0, data);
  else if (hdr->msgId == FRAME_MSG_MOUSE_HOVER)
    FrameNotify(hdr->frameId, AGENT_DOLL_NOTIFY_HOVER, 0, data);
  return FrameCallNextProc(hdr, data, result);
}

namespace {

struct Heard {
  FrameId  roster;
  uint32_t agent;
};
std::vector<Heard> g_heard;

int WindowProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
    const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
    if (n->notifyId == POSSE_NOTIFY_SELECTED)
      g_heard.push_back({n->childId, n->value});
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

using Msgs = std::vector<std::pair<uint32_t, uint32_t>>;

class GmPosseRosterTest : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    g_controlled = kPlayerAgent;
    g_heroes     = {{201, kPlayer, 1, {}, 0}, {202, 9, 2, {}, 0}, {203, kPlayer, 3, {}, 0}, {204, kPlayer, 4, {}, 0}};
    g_dolls.clear();
    g_heard.clear();
    window = FrameCreate(0, 0, 0, WindowProc, 0, nullptr);
    FrameSetRectOrigin(window, FramePoint{0, 0}, FramePoint{800, 600});
  }
  FrameId Roster(int32_t code = 1) {
    FrameId r = FrameCreate(window, 0, code, GmPosseRosterProc, 0, nullptr);
    FrameSetRectOrigin(r, FramePoint{0, 0}, FramePoint{400, 80});
    return r;
  }
  static FrameId Doll(FrameId roster, uint32_t agent) {
    return FrameGetChild(roster, (int32_t)(POSSE_CHILD_DOLL_FIRST + agent));
  }
  static uint32_t Placeholders(FrameId roster) {
    uint32_t n = 0;
    for (int32_t i = 0; i < 8; ++i)
      n += FrameGetChild(roster, i) ? 1 : 0;
    return n;
  }
  static uint32_t Selected(FrameId roster) {
    uint32_t agent = 99;
    FrameSendMessage(roster, POSSE_MSG_GET_SELECTED, nullptr, &agent);
    return agent;
  }
  static void Joined(uint32_t party, uint32_t agent, uint32_t owner) {
    static PartyHero hero;
    hero             = {agent, owner, 9, {}, 0};
    PartyMsgHero msg = {party, &hero};
    FrameBroadcastMessage(UI_MSG_PARTY_HERO_ADD, &msg, nullptr);
  }
  static void Left(uint32_t party, uint32_t agent, uint32_t owner) {
    PartyMsgHeroRemoved msg = {party, agent, owner, 9};
    FrameBroadcastMessage(UI_MSG_PARTY_HERO_REMOVE, &msg, nullptr);
  }
  FrameId window = 0;
};

TEST_F(GmPosseRosterTest, PlacesAndTheDollsMessages) {
  // Three heroes of the player's (202 is another player's): four dolls, four
  // placeholders.
  FrameId r = Roster();
  for (uint32_t agent : {kPlayerAgent, 201u, 203u, 204u})
    EXPECT_TRUE(Doll(r, agent)) << agent;
  EXPECT_FALSE(Doll(r, 202));
  EXPECT_EQ(Placeholders(r), 4u);
  EXPECT_EQ(Selected(r), kPlayerAgent);
  EXPECT_EQ(g_dolls[Doll(r, 201)], (Msgs{{84, 201}, {88, 0}, {90, 3}, {85, POSSE_COLOR_NORMAL}}));
  EXPECT_EQ(g_dolls[Doll(r, kPlayerAgent)], (Msgs{{84, kPlayerAgent}, {88, 0}, {90, 3}, {85, POSSE_COLOR_NORMAL},
                                                  {85, POSSE_COLOR_SELECTED}, {87, 1}}));
  EXPECT_EQ(g_dolls[FrameGetChild(r, 0)], (Msgs{{88, 0}, {85, POSSE_COLOR_PLACEHOLDER}}));

  // The layout: eight places of 45 x 67.5 from the left; narrower, equally
  // smaller.
  Run();
  MathRect rect = {};
  FrameGetRect(&rect, Doll(r, 203));
  EXPECT_FLOAT_EQ(rect.x0, 2 * 45);
  EXPECT_FLOAT_EQ(rect.x1 - rect.x0, 45);
  EXPECT_FLOAT_EQ(rect.y1 - rect.y0, 67.5f);
  FrameGetRect(&rect, FrameGetChild(r, 3));
  EXPECT_FLOAT_EQ(rect.x0, 7 * 45);
  FramePoint size = {};
  FrameMeasure(&size, r, FramePoint{200, 100});
  EXPECT_FLOAT_EQ(size.x, 200);
  EXPECT_FLOAT_EQ(size.y, 37.5f);

  // Nine agents: no placeholder.
  g_heroes.clear();
  for (uint32_t i = 0; i < 8; ++i)
    g_heroes.push_back({301 + i, kPlayer, i, {}, 0});
  FrameBroadcastMessage(UI_MSG_PARTY_OWN, nullptr, nullptr);
  EXPECT_EQ(Placeholders(r), 0u);
  EXPECT_FALSE(Doll(r, 201));
  EXPECT_TRUE(Doll(r, 308));
}

TEST_F(GmPosseRosterTest, TheSelectionIsShared) {
  FrameId a = Roster(1), b = Roster(2);
  FrameSendMessage(a, POSSE_MSG_SELECT, (void*)(uintptr_t)203, nullptr);
  EXPECT_EQ(Selected(a), 203u);
  EXPECT_EQ(Selected(b), 203u);
  ASSERT_EQ(g_heard.size(), 2u);
  EXPECT_EQ(g_heard[0].roster, a);
  EXPECT_EQ(g_heard[0].agent, 203u);
  EXPECT_EQ(g_heard[1].roster, b);
  Msgs& old = g_dolls[Doll(a, kPlayerAgent)];
  EXPECT_EQ(Msgs(old.end() - 2, old.end()), (Msgs{{85, POSSE_COLOR_NORMAL}, {87, 0}}));

  // A click on a doll (first word 0) selects it; other words do not; hover
  // (its flag itself, no pointer) goes back to the doll, on and off.
  g_heard.clear();
  const uint32_t other[1] = {1}, click[1] = {0};
  FrameNotify(Doll(b, 201), AGENT_DOLL_NOTIFY_CLICK, 0, (void*)other);
  EXPECT_EQ(Selected(b), 203u);
  FrameNotify(Doll(b, 201), AGENT_DOLL_NOTIFY_CLICK, 0, (void*)click);
  EXPECT_EQ(Selected(a), 201u);
  EXPECT_EQ(g_heard.size(), 2u);
  FrameNotify(Doll(b, 204), AGENT_DOLL_NOTIFY_HOVER, 0, (void*)1);
  EXPECT_EQ(g_dolls[Doll(b, 204)].back(), (std::pair<uint32_t, uint32_t>{86, 1}));
  FrameNotify(Doll(b, 204), AGENT_DOLL_NOTIFY_HOVER, 0, nullptr);
  EXPECT_EQ(g_dolls[Doll(b, 204)].back(), (std::pair<uint32_t, uint32_t>{86, 0}));

  // The selected hero leaves: both fall back to the player's character.
  g_heard.clear();
  Left(0, 201, kPlayer);
  EXPECT_FALSE(Doll(a, 201));
  EXPECT_EQ(Selected(a), kPlayerAgent);
  EXPECT_EQ(Selected(b), kPlayerAgent);
  EXPECT_EQ(Placeholders(a), 5u);
  EXPECT_EQ(g_heard.size(), 2u);
  // One joins: its doll takes a placeholder's place.
  Joined(0, 205, kPlayer);
  EXPECT_TRUE(Doll(b, 205));
  EXPECT_EQ(Placeholders(b), 4u);
  // Another party's or another player's heroes are not the roster's.
  Joined(5, 206, kPlayer);
  Joined(0, 207, 9);
  EXPECT_FALSE(Doll(a, 206));
  EXPECT_FALSE(Doll(a, 207));

  // The last roster gone forgets the selection.
  FrameDestroy(a);
  FrameDestroy(b);
  g_controlled = 0;
  FrameId c    = Roster(3);
  EXPECT_EQ(Selected(c), 0u);
}

TEST_F(GmPosseRosterTest, ReportsThatCannotBeTrusted) {
  // No controlled agent yet (observing, between maps): no selection, no
  // doll of the player, no assertion.
  g_controlled = 0;
  FrameId r    = Roster();
  EXPECT_EQ(Selected(r), 0u);
  EXPECT_FALSE(Doll(r, kPlayerAgent));
  EXPECT_EQ(Placeholders(r), 5u);
  FrameDestroy(r);

  g_controlled = kPlayerAgent;
  r            = Roster();
  // A hero reported twice, an id beyond the dolls' codes, a departing hero
  // without a doll: ignored.
  Joined(0, 201, kPlayer);
  Joined(0, 0x1000000, kPlayer);
  Joined(0, 0, kPlayer);
  Left(0, 999, kPlayer);
  Left(0, 0, kPlayer);
  EXPECT_EQ(Placeholders(r), 4u);
  // Selecting an agent without a doll changes nothing.
  FrameSendMessage(r, POSSE_MSG_SELECT, (void*)(uintptr_t)999, nullptr);
  EXPECT_EQ(Selected(r), kPlayerAgent);
  EXPECT_TRUE(g_heard.empty());
}

// The system's mouse over a hero's doll and pressed there: the frame
// system's hover flag (once a pointer read as a word: an access violation)
// lights the doll and leaving it clears it; the left press selects the hero,
// the right one does not.
TEST_F(GmPosseRosterTest, TheSystemsMouseOnADoll) {
  const FrameId r = Roster();
  Run();
  const FrameId hero = Doll(r, 203), player = Doll(r, kPlayerAgent);
  for (FrameId doll : {hero, player})
    FrameSetMouseFlags(doll, FRAME_MOUSE_LEFT | FRAME_MOUSE_RIGHT | FRAME_MOUSE_HOVER, 0);
  auto middle = [](FrameId f) {
    MathRect rect;
    FrameGetRect(&rect, f);
    return FramePoint{(rect.x0 + rect.x1) / 2, (rect.y0 + rect.y1) / 2};
  };
  const FramePoint at = middle(hero), away = middle(player);
  using Heard = std::pair<uint32_t, uint32_t>;
  MoveTo(at.x, at.y);
  EXPECT_EQ(g_dolls[hero].back(), (Heard{AGENT_DOLL_MSG_HOVER, 1}));
  for (uint32_t id : {EVENT_MOUSE_DOWN, EVENT_MOUSE_UP}) {
    const EventMouse right = {2, 0, at.x / screen.x, at.y / screen.y, id == EVENT_MOUSE_DOWN ? 4u : 0u, 0};
    Dispatch(id, &right, sizeof(right));
  }
  EXPECT_EQ(Selected(r), kPlayerAgent);
  PressAt(at.x, at.y);
  ReleaseAt(at.x, at.y);
  EXPECT_EQ(Selected(r), 203u);
  ASSERT_EQ(g_heard.size(), 1u);
  EXPECT_EQ(g_heard[0].agent, 203u);
  MoveTo(away.x, away.y);
  const Msgs& told = g_dolls[hero];
  EXPECT_NE(std::find(told.begin(), told.end(), Heard{AGENT_DOLL_MSG_HOVER, 0}), told.end());
  EXPECT_EQ(g_dolls[player].back(), (Heard{AGENT_DOLL_MSG_HOVER, 1}));
}

}  // namespace
