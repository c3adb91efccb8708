// The agent name plate on the frame system over the recording graphics back
// end, with the agent view, the character, gadget and item clients as
// doubles: the name by kind of agent and for a player, the profession text
// with and without level, freezing, the agent's changes followed (and
// another agent's not), the texts set directly, and the layout.
#include <map>
#include <string>

#include "base/rtl/array.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/agentview/avchar.h"
#include "ov/char/charcli.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/game/gmposseroster.h"
#include "ov/ui/game/gmwindows.h"

namespace {
// Drives GmAgentNamePlateProc through frame messages and compares the coded texts of its two
// children with texts encoded here. The doubles answer from g_agents, g_names and g_itemOf, which
// SetUp refills before each test, so a test changes an agent by writing to the maps and then
// broadcasting the message that announces it. Writing to the maps alone does not touch a plate.
// Expected and actual texts are compared in coded form, so no string table has to resolve them.
struct Agent {
  uint32_t kind, primary, secondary, level;
};
std::map<uint32_t, Agent>        g_agents;
std::map<uint32_t, std::wstring> g_names;  // agent -> character or gadget name
uint32_t                         g_itemOf = 0;
}  // namespace

// An agent that is not in the map has kind 0, which matches none of the kinds the plate looks up
// names for.
uint32_t AvGetKind(uint32_t agent) { return g_agents.count(agent) ? g_agents[agent].kind : 0; }
bool     AvGetProfessions(uint32_t agent, uint32_t* primary, uint32_t* secondary) {
  // The outputs stay untouched on failure, so the caller has to supply its own values.
  if (!g_agents.count(agent))
    return false;
  *primary   = g_agents[agent].primary;
  *secondary = g_agents[agent].secondary;
  return true;
}
// 255 is the value GmAgentProfessionText takes for "no level reported".
uint32_t       AvGetLevel(uint32_t agent) { return g_agents.count(agent) ? g_agents[agent].level : 255; }
uint32_t       AvGetItemAgentItem(uint32_t) { return g_itemOf; }
// Player 7 therefore stands for agent 107, which SetUp gives profession 1 and level 3.
uint32_t       CharCliGetPlayerAgent(uint32_t player) { return player + 100; }
// Only player 7 has a name; null for the others checks that the plate keeps its empty text.
const wchar_t* CharCliGetPlayerName(uint32_t player) {
  return player == 7 ? TextEncodeF(7, TEXT_PARAM_STR1, L"Player Seven", 0) : nullptr;
}
const wchar_t* CharCliGetCharacterName(uint32_t agent) {
  return g_names.count(agent) ? TextEncodeF(7, TEXT_PARAM_STR1, g_names[agent].c_str(), 0) : nullptr;
}
const wchar_t* GadgetCliGetName(uint32_t agent) { return CharCliGetCharacterName(agent); }
// Both the item and the flags end up in the text: item 42 with flags 255 gives text 442 with the
// number 255, so the test sees that the plate passed both on.
const wchar_t* ItemCliComposeName(uint32_t item, uint32_t flags, uint32_t) {
  return TextEncodeF(400 + item, TEXT_PARAM_NUM1, flags, 0);
}

namespace {

int OwnerProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }

std::wstring Literal(const wchar_t* s) { return TextEncodeF(7, TEXT_PARAM_STR1, s, 0); }
std::wstring Ab(uint32_t profession) { return TextEncode(ConstCharGetProfessionAbbrev(profession)); }
std::wstring Empty() { return TextEncode(1); }

class GmNamePlateTest : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    // Agents 10 and 11 differ in having a second profession, 12 and 13 report no level, and 14 has
    // a kind without a name lookup but still has professions, so that the character style has
    // something to show.
    g_agents = {{10, {219, 3, 5, 20}}, {11, {219, 3, 0, 20}}, {12, {512, 0, 0, 255}},
                {13, {1024, 0, 0, 255}}, {14, {0, 2, 0, 4}},   {107, {219, 1, 0, 3}}};
    g_names  = {{10, L"Hero Ten"}, {11, L"Eleven"}, {12, L"Chest"}, {14, L"Other"}};
    g_itemOf = 42;
    owner    = FrameCreate(0, 0, 0, OwnerProc, 0, nullptr);
    FrameSetRectOrigin(owner, FramePoint{0, 0}, FramePoint{800, 600});
  }
  FrameId Plate(uint32_t styles) { return FrameCreate(owner, styles, 1, GmAgentNamePlateProc, 0, nullptr); }
  // Returns the coded text a child holds. A child that does not exist gives a marker instead, so
  // that a missing control and an empty text cannot be confused.
  static std::wstring Coded(FrameId plate, int32_t child) {
    const FrameId text = FrameGetChild(plate, child);
    if (!text)
      return L"<none>";
    CArray<wchar_t> coded;
    FrameSendMessage(text, CTL_TEXTML_MSG_GET_CODED_TEXT, nullptr, &coded);
    return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
  }
  // The agent id travels in the data pointer itself, not behind it.
  static void Agent(FrameId plate, uint32_t agent) {
    FrameSendMessage(plate, NAME_PLATE_MSG_AGENT, (void*)(uintptr_t)agent, nullptr);
  }
  FrameId owner = 0;
};

TEST_F(GmNamePlateTest, NameAndProfessionsByKind) {
  const struct {
    uint32_t     styles, agent, player;
    std::wstring name, professions;
  } cases[] = {
      {0, 10, 0, Literal(L"Hero Ten"), TextEncodeF(826, 10, Ab(3).c_str(), 11, Ab(5).c_str(), 1, 20u, 0)},
      // A level-20 character with only a primary profession.
      {0, 11, 0, Literal(L"Eleven"), TextEncodeF(825, 10, Ab(3).c_str(), 1, 20u, 0)},
      {NAME_PLATE_STYLE_NO_LEVEL, 11, 0, Literal(L"Eleven"), TextEncodeF(825, 10, Ab(3).c_str(), 0)},
      {0, 12, 0, Literal(L"Chest"), Empty()},                        // a gadget
      {0, 13, 0, TextEncodeF(442, 1, 255u, 0), Empty()},             // an item on the ground
      {0, 14, 0, Empty(), Empty()},                                   // another kind: no name
      {NAME_PLATE_STYLE_CHARACTER, 14, 0, Literal(L"Other"), TextEncodeF(825, 10, Ab(2).c_str(), 1, 4u, 0)},
      {0, 0, 7, Literal(L"Player Seven"), TextEncodeF(825, 10, Ab(1).c_str(), 1, 3u, 0)},  // agent 107
      {0, 0, 8, Empty(), Empty()},                                    // an unknown player
      {NAME_PLATE_STYLE_NO_NAME, 10, 0, L"<none>", TextEncodeF(826, 10, Ab(3).c_str(), 11, Ab(5).c_str(), 1, 20u, 0)},
  };
  for (const auto& c : cases) {
    // Each case gets a new plate, so no text or flag of the previous case can carry over.
    FrameId plate = Plate(c.styles);
    // A case with a player sends the player message; the agent column is then unused.
    FrameSendMessage(plate, c.player ? NAME_PLATE_MSG_PLAYER : NAME_PLATE_MSG_AGENT,
                     (void*)(uintptr_t)(c.player ? c.player : c.agent), nullptr);
    EXPECT_EQ(Coded(plate, NAME_PLATE_CHILD_NAME), c.name) << c.agent << " " << c.player;
    EXPECT_EQ(Coded(plate, NAME_PLATE_CHILD_PROFESSION), c.professions) << c.agent << " " << c.player;
    FrameDestroy(plate);
  }
}

TEST_F(GmNamePlateTest, FollowsItsAgentUnlessFrozen) {
  FrameId plate = Plate(0);
  // Agent 11 is shown with level 20 before the map is changed.
  Agent(plate, 11);
  // Another agent's level changes: nothing; its own: both texts again.
  g_agents[11].level = 21;
  g_names[11]        = L"Renamed";
  // The first word of the payload is the agent the message is about. Here it is 10 while the plate
  // shows 11, so the text must still say 20 although the map already says 21.
  uint32_t other[2]  = {10, 21};
  FrameBroadcastMessage(AV_MSG_CHAR_LEVEL, other, nullptr);
  EXPECT_EQ(Coded(plate, NAME_PLATE_CHILD_PROFESSION), TextEncodeF(825, 10, Ab(3).c_str(), 1, 20u, 0));
  uint32_t own[2] = {11, 21};
  FrameBroadcastMessage(AV_MSG_CHAR_LEVEL, own, nullptr);
  EXPECT_EQ(Coded(plate, NAME_PLATE_CHILD_PROFESSION), TextEncodeF(825, 10, Ab(3).c_str(), 1, 21u, 0));
  // The name was changed without a message of its own; the level message refreshes both texts.
  EXPECT_EQ(Coded(plate, NAME_PLATE_CHILD_NAME), Literal(L"Renamed"));

  // Frozen: changes wait until updates are on again.
  FrameSendMessage(plate, NAME_PLATE_MSG_UPDATES, nullptr, nullptr);
  g_agents[11].secondary = 5;
  g_names[11]            = L"Again";
  uint32_t profs[3]      = {11, 3, 5};
  FrameBroadcastMessage(AV_MSG_CHAR_PROFESSIONS, profs, nullptr);
  // The name message is followed separately from the profession message, so both are sent to check
  // that freezing holds back either.
  uint32_t named[2] = {11, 0};
  FrameBroadcastMessage(CHAR_UI_NPC_NAME, named, nullptr);
  EXPECT_EQ(Coded(plate, NAME_PLATE_CHILD_NAME), Literal(L"Renamed"));
  // Switching updates on reads the agent again at once; no further broadcast is needed to catch
  // up.
  FrameSendMessage(plate, NAME_PLATE_MSG_UPDATES, (void*)(uintptr_t)1, nullptr);
  EXPECT_EQ(Coded(plate, NAME_PLATE_CHILD_NAME), Literal(L"Again"));
  EXPECT_EQ(Coded(plate, NAME_PLATE_CHILD_PROFESSION),
            TextEncodeF(826, 10, Ab(3).c_str(), 11, Ab(5).c_str(), 1, 21u, 0));

  // A new agent unfreezes and starts from empty texts.
  FrameSendMessage(plate, NAME_PLATE_MSG_UPDATES, nullptr, nullptr);
  // The plate is still frozen at this point, so the name can only appear if showing an agent
  // clears the flag.
  Agent(plate, 12);
  EXPECT_EQ(Coded(plate, NAME_PLATE_CHILD_NAME), Literal(L"Chest"));
  EXPECT_EQ(Coded(plate, NAME_PLATE_CHILD_PROFESSION), Empty());

  // Set directly.
  const uint32_t direct[3] = {3, 0, (uint32_t)-1};
  FrameSendMessage(plate, NAME_PLATE_MSG_PROFESSIONS, (void*)direct, nullptr);
  // Level -1 gives the form of text 825 without a number.
  EXPECT_EQ(Coded(plate, NAME_PLATE_CHILD_PROFESSION), TextEncodeF(825, 10, Ab(3).c_str(), 0));
  const std::wstring coded = Literal(L"Given");
  FrameSendMessage(plate, NAME_PLATE_MSG_NAME, (void*)coded.c_str(), nullptr);
  EXPECT_EQ(Coded(plate, NAME_PLATE_CHILD_NAME), coded);
}

TEST_F(GmNamePlateTest, ProfessionsLeftOfTheName) {
  FrameId plate = Plate(0);
  Agent(plate, 10);
  FrameSetRectOrigin(plate, FramePoint{0, 0}, FramePoint{400, 40});
  // Lets the frames arrange themselves before their rectangles are read.
  Run(3);
  FramePoint size = {}, prof = {}, name = {};
  FrameMeasure(&size, plate, FramePoint{800, 100});
  FrameMeasure(&prof, FrameGetChild(plate, NAME_PLATE_CHILD_PROFESSION), FramePoint{800, 100});
  FrameMeasure(&name, FrameGetChild(plate, NAME_PLATE_CHILD_NAME), FramePoint{800, 100});
  // The expected 6 is the gap between the two texts; the plate is as high as the taller of them.
  EXPECT_FLOAT_EQ(size.x, prof.x + 6 + name.x);
  EXPECT_FLOAT_EQ(size.y, prof.y > name.y ? prof.y : name.y);
  MathRect p = {}, n = {};
  FrameGetRect(&p, FrameGetChild(plate, NAME_PLATE_CHILD_PROFESSION));
  FrameGetRect(&n, FrameGetChild(plate, NAME_PLATE_CHILD_NAME));
  EXPECT_FLOAT_EQ(p.x0, 0);
  // The profession text starts at the left edge and the name follows its right edge after the gap.
  EXPECT_FLOAT_EQ(n.x0, p.x1 + 6);
}

}  // namespace
