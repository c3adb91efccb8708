// The attributes window, its pages and the attribute list on the frame
// system over the recording graphics back end and the coded-text double,
// with doubles of the character and mission clients and the tables defined
// here. Tooltip texts are read from the sources the frames hand to
// FrameSetTip (recorded by the double below); expected texts are built with
// the text encoder.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/char/chardata.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charrequest.h"
#include "ov/char/cli/charstat.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/attributes/attributes.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/testing/gmframes.h"
#include "ov/ui/uitip.h"

namespace {

struct Title {
  uint32_t     words[CHAR_TITLE_WORDS];
  std::wstring text1, text2;
};
struct Tier {
  uint32_t     flags, value;
  std::wstring name;
};
// The whole state the doubles answer from. A test writes its fields before opening a frame, or
// changes them and then broadcasts the matching message. The doubles append the requests they
// receive to calls, in order, for the test to compare.
struct World {
  int32_t                                  stats[CHAR_STATS] = {};
  uint32_t                                 caps[4]           = {};
  std::map<uint32_t, Title>                titles;
  std::map<uint32_t, Tier>                 tiers;
  // The default is no key of tiers in these tests, so no title counts as the displayed one until a
  // test sets it.
  uint32_t                                 shownTier = 0xFFFFFFFF;
  std::map<uint32_t, CharCliAttribRecord>  attribs;  // of agent 7
  int32_t                                  points    = 0;
  uint32_t                                 map       = MISSION_MAP_OUTPOST;
  bool                                     buildChange = true;
  uint32_t                                 missionFlags = 0;
  uint32_t                                 world = 0;
  uint32_t                                 stepStart = 0, stepTerm = 1000;
  std::vector<std::string>                 calls;
};
World& W() {
  static World w;
  return w;
}
const uint32_t kAgent = 7, kPlayer = 3;

// The tips the frames set: owner -> the factory's parameter bytes.
std::map<FrameId, std::vector<uint8_t>>& Tips() {
  static std::map<FrameId, std::vector<uint8_t>> tips;
  return tips;
}

}  // namespace

// ---- the frame system's tips, recorded ----
void FrameSetTip(FrameId frameId, uint32_t, FrameProc, const void* createParam, uint32_t createBytes) {
  // The parameter block is copied byte by byte, because TipText runs the factory only later.
  // Pointers inside the block are copied as they are. A second tip for the same frame replaces the
  // first.
  const uint8_t* p = static_cast<const uint8_t*>(createParam);
  Tips()[frameId]  = std::vector<uint8_t>(p, p + createBytes);
}
void FrameSetTipParams(FrameId, uint32_t, uint32_t, const FramePoint&) {}

// ---- the character client ----
int32_t  CharCliGetStat(uint32_t stat) { return stat < CHAR_STATS ? W().stats[stat] : 0; }
uint32_t CharCliGetFactionValue(uint32_t n) { return n < 4 ? W().caps[n] : 0; }
// The index is a cursor over title ids, not a position: lower_bound finds the next id at or above
// it, so gaps are skipped. With titles 4, 5 and 6, an index of 0 returns 4 and becomes 5.
// 0xFFFFFFFF ends the enumeration and leaves the index as it was.
uint32_t CharCliEnumTitles(uint32_t* index) {
  auto it = W().titles.lower_bound(*index);
  if (it == W().titles.end())
    return 0xFFFFFFFF;
  *index = it->first + 1;
  return it->first;
}
// An unknown id gets a block of zero words instead of null, so the result can be indexed without a
// check.
const uint32_t* CharCliGetTitle(uint32_t id) {
  static const uint32_t none[CHAR_TITLE_WORDS] = {};
  auto                  it = W().titles.find(id);
  return it == W().titles.end() ? none : it->second.words;
}
const wchar_t* CharCliGetTitleText1(uint32_t id) {
  auto it = W().titles.find(id);
  return it == W().titles.end() ? L"" : it->second.text1.c_str();
}
const wchar_t* CharCliGetTitleText2(uint32_t id) {
  auto it = W().titles.find(id);
  return it == W().titles.end() ? L"" : it->second.text2.c_str();
}
// The name handed out points into the tiers map and lasts only as long as that entry keeps its
// string. An unknown index clears the output to an empty name and returns false.
bool CharCliGetTitleTier(uint32_t index, CharCliTitleTier* out) {
  auto it = W().tiers.find(index);
  if (it == W().tiers.end()) {
    *out = {0, 0, L""};
    return false;
  }
  *out = {it->second.flags, it->second.value, it->second.name.c_str()};
  return true;
}
const wchar_t* CharCliFormatTierValue(uint32_t flags, uint32_t value) {
  return TextEncodeF(flags & 1 ? 33145 : 4, TEXT_PARAM_NUM1, value, 0);
}
const wchar_t* CharCliFormatTier(uint32_t index, bool, bool) {
  CharCliTitleTier t;
  // The return value can be ignored, since a failed lookup has already set an empty name. The name
  // lives in the map or in a literal, so it outlives the local struct.
  CharCliGetTitleTier(index, &t);
  return t.name;
}
uint32_t CharCliAppearanceUnpack(uint32_t, uint32_t) { return 0; }
uint32_t CharCliGetAgentPackedAppearance(uint32_t) { return 0; }
uint32_t CharCliAgentGetControlled() { return kAgent; }
uint32_t CharCliGetPlayerValue(uint32_t player) { return player == kPlayer ? W().shownTier : 0; }
const wchar_t* CharCliGetPlayerName(uint32_t) { return L""; }
// The title requests are logged by number, 86 with the title id and 87 without one; the check box
// test compares these strings.
void     CharCliTitleRequest(uint32_t title) { W().calls.push_back("86 " + std::to_string(title)); }
void     CharCliTitleRequestAll() { W().calls.push_back("87"); }
uint32_t CharCliGetPrimaryProfession(uint32_t) { return 1; }
uint32_t CharCliGetSecondaryProfession(uint32_t) { return 0; }
const CharCliAccountName* CharCliGetAccountNameData() { return nullptr; }
void CharDataGetSkillExperienceBounds(uint32_t, uint32_t* lower, uint32_t* upper) {
  *lower = W().stepStart;
  *upper = W().stepTerm;
}
const CharCliAttribRecord* CharCliGetAttrib(uint32_t agent, uint32_t attrib) {
  auto it = W().attribs.find(attrib);
  return agent == kAgent && it != W().attribs.end() ? &it->second : nullptr;
}
// Here the index is a position in the map, unlike the id cursor of CharCliEnumTitles. With
// attributes 3, 9 and 10, index 1 gives the record of 9 and becomes 2. The record pointer stays
// good while others are added, as std::map does not move its nodes, but not after its own entry is
// erased.
const CharCliAttribRecord* CharCliEnumAttribs(uint32_t agent, uint32_t* index) {
  if (agent != kAgent)
    return nullptr;
  auto it = W().attribs.begin();
  // The step count is capped at the map's size, since advancing past the end is undefined; an
  // index too large lands on end() and gives null.
  std::advance(it, std::min<size_t>(*index, W().attribs.size()));
  if (it == W().attribs.end())
    return nullptr;
  ++*index;
  return &it->second;
}
int32_t CharCliGetAttribPointsAvail(uint32_t agent) { return agent == kAgent ? W().points : 0; }
// The client's answer at once: the record and the points change, then its
// two UI messages.
void Answer(uint32_t attrib, int32_t delta) {
  // The points change by the old cost or refund, so this must come before the two are worked out
  // again. Raising rank 5 at cost 6 with 10 points leaves 4 points, rank 6, a refund of 6 and a
  // next cost of 7; lowering it then returns 6 points, back to 10.
  CharCliAttribRecord& r = W().attribs[attrib];
  if (delta > 0)
    W().points -= r.pointsCost;
  else
    W().points += r.pointsRefund;
  r.baseValue += delta;
  r.value += delta;
  r.pointsRefund = r.baseValue ? r.baseValue : 0;
  // A rank costs its own number in points here, and from rank 12 on the cost is -1, which the list
  // takes as no further rank to buy.
  r.pointsCost   = r.baseValue >= 12 ? -1 : r.baseValue + 1;
  // Both messages go out after the record and the points are final, so a handler of the first one
  // that asks the client for either already reads the new values.
  const CharCliAttribPairMsg points = {kAgent, (uint32_t)W().points};
  FrameBroadcastMessage(CHAR_UI_ATTRIB_POINTS, const_cast<CharCliAttribPairMsg*>(&points), nullptr);
  const CharCliAttribMsg changed = {kAgent, &r};
  FrameBroadcastMessage(CHAR_UI_ATTRIB_CHANGED, const_cast<CharCliAttribMsg*>(&changed), nullptr);
}
void CharCliAttribRaise(uint32_t agent, uint32_t attrib) {
  W().calls.push_back("raise " + std::to_string(agent) + " " + std::to_string(attrib));
  Answer(attrib, 1);
}
void CharCliAttribLower(uint32_t agent, uint32_t attrib) {
  W().calls.push_back("lower " + std::to_string(agent) + " " + std::to_string(attrib));
  Answer(attrib, -1);
}
// ---- the mission client and the tables ----
uint32_t MissionCliGetMap() { return W().map; }
bool     MissionCliAllowsBuildChange() { return W().buildChange; }
uint32_t MissionCliGetMissionFlags() { return W().missionFlags; }
uint32_t MissionCliGetMissionId() { return 5; }
uint32_t MissionCliGetPlayerId() { return kPlayer; }
const ConstMission* ConstMissionGetClientData(uint32_t) {
  static ConstMission row = {};
  // One static row serves any mission id, and its world is refreshed from World at each call, so a
  // test can change the world between two windows.
  row.world               = W().world;
  return &row;
}
const ConstTitle* ConstTitleGetClientData(uint32_t title) {
  static ConstTitle row = {};
  // The text ids are derived from the title, so expected texts can be worked out: title 4 has the
  // name 904.
  row                   = {title, 900 + title};
  return &row;
}
const ConstAttrib* ConstAttribFind(uint32_t attribute) {
  static ConstAttrib row = {};
  if (attribute >= CHAR_ATTRIBS)
    return nullptr;
  // The one static row is overwritten by each successful call, so a returned pointer holds its
  // attribute only until the next lookup. Attribute 3 gets the name text 1003, which the raise tip
  // test expects.
  row = {1, attribute, 1000 + attribute, 2000 + attribute, 0};
  return &row;
}
uint32_t ConstCharGetFactionName(uint32_t faction) { return 500 + faction; }
uint32_t ConstCharGetProfessionName(uint32_t profession) { return 600 + profession; }
// Coded text must begin with a character of at least 0x100 other than 0xFFFF. The tests' tier
// names, 0x0150 and 0x0151, pass; null and the empty string do not.
bool     TextValidateCoded(const wchar_t* text) { return text && text[0] >= 0x100 && text[0] != 0xFFFF; }
// ---- neighbours of the window's frames ----
int GmAgentDollProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
int UiCtlPanelBorderProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return FrameCallNextProc(hdr, data, result);
}

namespace {

std::vector<std::string>* s_log;
// The sink is a plain function, so it reaches the running test's lines through s_log and drops
// text while that is null. Characters are cut to one byte, which is enough for the ASCII parts the
// tests look for.
void Sink(int, const wchar_t* text) {
  if (!s_log)
    return;
  std::string narrow;
  for (const wchar_t* p = text; *p; ++p)
    narrow += (char)*p;
  s_log->push_back(narrow);
}

std::wstring Num(uint32_t v) { return TextEncodeF(4, TEXT_PARAM_NUM1, v, 0); }

// Gives each test a fresh World, no recorded tips, a new frame system and its own log, with
// helpers that open the attribute list and read what its frames show.
class AttribWndTest : public testing::Test {
 protected:
  void SetUp() override {
    W()    = World();
    Tips().clear();
    m_root = gmframes::Start(&m_prop);
    // The target is set before the sink is registered, so no line arrives without a place to go.
    // Lines logged while the frame system starts are not recorded.
    s_log  = &m_log;
    LogSinkRegister(Sink);
  }
  void TearDown() override {
    // The frames go down while the sink and m_log are still in place; only then is the sink
    // removed and the pointer cleared, before m_log is destroyed with the fixture.
    gmframes::Stop(m_prop);
    LogSinkUnregister(Sink);
    s_log = nullptr;
  }
  static std::wstring TipText(FrameId owner) {
    auto it = Tips().find(owner);
    if (it == Tips().end())
      return L"(none)";
    const UiTipSourceParam* p = reinterpret_cast<const UiTipSourceParam*>(it->second.data());
    // The factory makes a new source that the caller must delete. Its text is built now, not when
    // the tip was set, so it can reflect World values changed since then.
    CUiTipSource*           s = p->factory(p);
    std::wstring            text = s->GetText();
    delete s;
    return text;
  }
  static std::wstring Coded(FrameId text) {
    CArray<wchar_t> coded;
    CtlTextGetCodedText(text, &coded);
    return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
  }
  static uint32_t Color(FrameId text) {
    uint32_t color = 0;
    FrameSendMessage(text, CTLTEXT_MSG_GET_COLOR, nullptr, &color);
    return color;
  }
  // Creates the list, gives it the agent and runs layout before asking the view in child 0 for its
  // page, the frame list that holds the rows. Tests that open several lists in turn destroy m_wnd
  // first, since each is created under code 40.
  FrameId OpenList() {
    m_wnd = FrameCreate(m_root, 0, 40, AttribListProc, 0, nullptr);
    FrameSetRectOrigin(m_wnd, FramePoint{0, 0}, FramePoint{400, 400});
    FrameSendMessage(m_wnd, ATTRIB_LIST_MSG_SET_AGENT, reinterpret_cast<void*>((uintptr_t)kAgent), nullptr);
    FrameLayoutPass();
    FrameId list = 0;
    FrameSendMessage(FrameGetChild(m_wnd, 0), CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
    return list;
  }
  static FrameId Row(FrameId list, uint32_t attrib) {
    FrameId row = 0;
    // Rows are found by attribute or title id, which is their item code. Without such an item the
    // result stays 0, which is what the tests check for a missing row.
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, reinterpret_cast<void*>((intptr_t)attrib), &row);
    return row;
  }
  static void Attrib(uint32_t id, int32_t base, int32_t value, int32_t refund, int32_t cost) {
    W().attribs[id] = {id, base, value, refund, cost};
  }
  bool Logged(const std::string& part) const {
    for (const std::string& line : m_log)
      if (line.find(part) != std::string::npos)
        return true;
    return false;
  }
  size_t LogCount(const std::string& part) const {
    // Counts the lines that contain the part, not its occurrences, so a line that has it twice
    // adds 1.
    size_t n = 0;
    for (const std::string& line : m_log)
      n += line.find(part) != std::string::npos;
    return n;
  }

  PropContext*             m_prop = nullptr;
  FrameId                  m_root = 0, m_wnd = 0;
  std::vector<std::string> m_log;
};

// ---------------------------------------------------------------------------
// The attribute list.

TEST_F(AttribWndTest, ListAddsRemovesAndRebuildsRows) {
  Attrib(3, 2, 2, 2, 3);
  Attrib(4, 0, 0, 0, 1);
  const FrameId list = OpenList();
  ASSERT_TRUE(list);
  EXPECT_TRUE(Row(list, 3));
  EXPECT_TRUE(Row(list, 4));
  // 0x10000030 for a new attribute of the shown agent adds its row; for
  // another agent nothing.
  Attrib(9, 1, 1, 1, 2);
  CharCliAttribMsg added = {kAgent, &W().attribs[9]};
  FrameBroadcastMessage(CHAR_UI_ATTRIB_CHANGED, &added, nullptr);
  EXPECT_TRUE(Row(list, 9));
  Attrib(10, 1, 1, 1, 2);
  // The message names agent 8, though World's record 10 belongs to agent 7. The list must ignore
  // the message, yet the rebuild below finds the record and adds the row.
  CharCliAttribMsg other = {kAgent + 1, &W().attribs[10]};
  FrameBroadcastMessage(CHAR_UI_ATTRIB_CHANGED, &other, nullptr);
  EXPECT_FALSE(Row(list, 10));
  // 0x1000002D drops the row.
  CharCliAttribPairMsg left = {kAgent, 4};
  FrameBroadcastMessage(CHAR_UI_ATTRIB_LEFT, &left, nullptr);
  EXPECT_FALSE(Row(list, 4));
  EXPECT_TRUE(Row(list, 3));
  // 0x1000004E rebuilds from the client's list.
  W().attribs.erase(3);
  uint32_t agent = kAgent;
  FrameBroadcastMessage(ATTRIB_UI_ATTRIBS_REPLACED, &agent, nullptr);
  EXPECT_FALSE(Row(list, 3));
  EXPECT_TRUE(Row(list, 9));
  EXPECT_TRUE(Row(list, 10)) << "the rebuild lists every attribute the client has";
}

TEST_F(AttribWndTest, AnAttributeBeyondTheTablesGetsNoRow) {
  Attrib(3, 2, 2, 2, 3);
  const FrameId list = OpenList();
  // The record is never put into World, so only the message could bring a row for it. The list
  // must log it, skip it and keep the row it already has.
  CharCliAttribRecord bad = {51, 1, 1, 1, 2};
  CharCliAttribMsg    msg = {kAgent, &bad};
  FrameBroadcastMessage(CHAR_UI_ATTRIB_CHANGED, &msg, nullptr);
  EXPECT_FALSE(Row(list, 51));
  EXPECT_TRUE(Logged("attribute 51 of agent 7 skipped"));
  EXPECT_TRUE(Row(list, 3));
}

TEST_F(AttribWndTest, ButtonsFollowRanksPointsAndMaps) {
  struct Case {
    const char* what;
    int32_t     base, cost, points;
    uint32_t    map;
    bool        buildChange;
    uint32_t    flags;
    bool        decShown, decEnabled, incShown, incEnabled;
  };
  // The first two cases sit on either side of the price: 3 points leave the raise button shown but
  // disabled, 4 enable it. Rank 12 hides raising and rank 0 hides lowering. On a game map,
  // forbidding build changes disables lowering alone, while flag 0x40000 disables raising alone.
  const Case cases[] = {
      {"3 of 4 points", 5, 4, 3, MISSION_MAP_OUTPOST, true, 0, true, true, true, false},
      {"4 of 4 points", 5, 4, 4, MISSION_MAP_OUTPOST, true, 0, true, true, true, true},
      {"top rank", 12, -1, 50, MISSION_MAP_OUTPOST, true, 0, true, true, false, false},
      {"base rank 0", 0, 1, 50, MISSION_MAP_OUTPOST, true, 0, false, true, true, true},
      {"game map without build changes", 5, 4, 50, MISSION_MAP_GAME, false, 0, true, false, true, true},
      {"game map with build changes", 5, 4, 50, MISSION_MAP_GAME, true, 0, true, true, true, true},
      {"game map flagged 0x40000", 5, 4, 50, MISSION_MAP_GAME, true, 0x40000, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    W().attribs.clear();
    // The refund is 5 for any rank above 0 and 0 otherwise; the cost comes from the case, not from
    // the formula in Answer.
    Attrib(3, c.base, c.base, c.base ? 5 : 0, c.cost);
    W().points       = c.points;
    W().map          = c.map;
    W().buildChange  = c.buildChange;
    W().missionFlags = c.flags;
    const FrameId list = OpenList();
    const FrameId row  = Row(list, 3);
    ASSERT_TRUE(row);
    const FrameId dec = FrameGetChild(row, 0), inc = FrameGetChild(row, 1);
    // Visibility is read from the row's button frame, but the enabled state from that frame's
    // first child, where the click notification also comes from in the raise test.
    EXPECT_EQ(c.decShown, FrameIsVisible(dec));
    EXPECT_EQ(c.incShown, FrameIsVisible(inc));
    EXPECT_EQ(c.decEnabled, FrameIsEnabled(FrameGetChild(dec, 0)));
    // A hidden raise button's enabled state is left unchecked, so incEnabled has no effect in the
    // top rank case.
    if (c.incShown) {
      EXPECT_EQ(c.incEnabled, FrameIsEnabled(FrameGetChild(inc, 0)));
    }
    // The list must go before the next case opens its own under the same root and code.
    FrameDestroy(m_wnd);
  }
}

TEST_F(AttribWndTest, RaisingShowsTheNewRankAndPointsAtOnce) {
  Attrib(3, 5, 5, 5, 6);
  W().points         = 10;
  const FrameId list = OpenList();
  const FrameId row  = Row(list, 3);
  const FrameId inc  = FrameGetChild(row, 1);
  const FrameId level = FrameGetChild(FrameGetChild(row, 2), 0);
  EXPECT_EQ(Num(5), Coded(level));
  FrameNotify(FrameGetChild(inc, 0), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  EXPECT_EQ(std::vector<std::string>{"raise 7 3"}, W().calls);
  EXPECT_EQ(Num(6), Coded(level)) << "the client's answer shows before the server's";
  // 4 points left, the next rank costs 7: disabled, its tip names 3 missing.
  EXPECT_FALSE(FrameIsEnabled(FrameGetChild(inc, 0)));
  const std::wstring name = TextEncode(1003);
  // Raising took 6 of the 10 points, so 4 are left at rank 6. Rank 7 costs 7, and 7 - 4 gives the
  // 3 missing points of text 712, which is appended to the raise text 711.
  std::wstring expect = TextEncodeF(711, 1, 7u, 2, 6u, 3, 7u, TEXT_PARAM_SEG1, name.c_str(), 0);
  expect = TextConcatCoded(expect.c_str(), TextEncodeF(712, 1, 3u, 2, 0u, 3, 0u, TEXT_PARAM_SEG1, name.c_str(), 0));
  EXPECT_EQ(expect, TipText(inc));
  // Lowering names the refund.
  const FrameId dec = FrameGetChild(row, 0);
  // Answer refunds the 6 points paid, so the rank is 5 again and the points are back at 10.
  FrameNotify(FrameGetChild(dec, 0), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  EXPECT_EQ("lower 7 3", W().calls.back());
  EXPECT_EQ(Num(5), Coded(level));
}

TEST_F(AttribWndTest, RankColours) {
  struct Case {
    int32_t  base, value;
    uint32_t color;
    uint32_t shown;
  };
  // The colour follows the value against the base rank: one for lower, one for higher, one for
  // equal. In the last case the value -2 is below its base of 1, so it takes the lower colour, and
  // the number shown stops at 0.
  const Case cases[] = {{5, 3, 0xFFE65046, 3}, {5, 8, 0xFF4BB3F6, 8}, {5, 5, 0xFFF0F0F0, 5}, {1, -2, 0xFFE65046, 0}};
  for (const Case& c : cases) {
    W().attribs.clear();
    Attrib(3, c.base, c.value, 1, 2);
    const FrameId list  = OpenList();
    const FrameId level = FrameGetChild(FrameGetChild(Row(list, 3), 2), 0);
    EXPECT_EQ(c.color, Color(level)) << c.base << " " << c.value;
    EXPECT_EQ(Num(c.shown), Coded(level));
    FrameDestroy(m_wnd);
  }
}

// ---------------------------------------------------------------------------
// The window and its pages.

class AttribPagesTest : public AttribWndTest {
 protected:
  // Opens the whole window under code 41. Its child 0 holds the statistics and its child 2 the
  // pages: 1 has the factions and 2 the titles.
  FrameId Open() {
    m_wnd = FrameCreate(m_root, 0, 41, GmAttributesProc, 0, L"Attributes");
    FrameSetRectOrigin(m_wnd, FramePoint{0, 0}, FramePoint{400, 480});
    FrameLayoutPass();
    return m_wnd;
  }
  FrameId Page(int32_t code) const { return CtlPageGetPageFrame(FrameGetChild(m_wnd, 2), code); }
  static FrameId ListIn(FrameId page) {
    FrameId list = 0;
    FrameSendMessage(FrameGetChild(page, 0), CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
    return list;
  }
  // Differs from Row in that an item can exist and still be hidden; the faction rows are checked
  // this way. An unanswered message leaves 0, which reads as hidden.
  static bool Shown(FrameId list, uint32_t code) {
    uint32_t shown = 0;
    FrameSendMessage(list, CTL_FRAMELIST_MSG_IS_SHOWN, reinterpret_cast<void*>((intptr_t)code), &shown);
    return shown != 0;
  }
  static void AddTitle(uint32_t id, uint32_t flags, uint32_t points, uint32_t tier, uint32_t start, uint32_t nextTier,
                       uint32_t next, uint32_t first) {
    // The order of the braces is the order of the title's words, so a value put elsewhere would be
    // read as another one. Word 6 stays 0, and both texts are empty.
    W().titles[id] = {{flags, points, tier, start, nextTier, next, 0, first}, L"", L""};
  }
};

TEST_F(AttribPagesTest, TheWindowRemembersItsPage) {
  Open();
  int32_t page = -1;
  // Message 73 writes the current page through the result pointer, while 77 selects the page given
  // as its parameter.
  FrameSendMessage(FrameGetChild(m_wnd, 2), 73, nullptr, &page);
  EXPECT_EQ(0, page);
  FrameSendMessage(FrameGetChild(m_wnd, 2), 77, reinterpret_cast<void*>((intptr_t)2), nullptr);
  FrameDestroy(m_wnd);
  // Read after the window is destroyed, so the page must be kept outside it; the second window
  // then opens on page 2.
  EXPECT_EQ(2, AttribGetRememberedPage());
  Open();
  FrameSendMessage(FrameGetChild(m_wnd, 2), 73, nullptr, &page);
  EXPECT_EQ(2, page);
  // Page 0 is selected again before the window goes, so the remembered page ends where the first
  // check of this test expects it.
  FrameSendMessage(FrameGetChild(m_wnd, 2), 77, reinterpret_cast<void*>((intptr_t)0), nullptr);
  FrameDestroy(m_wnd);
}

TEST_F(AttribPagesTest, FactionRowsFollowStatistics246) {
  Open();
  const FrameId list = ListIn(Page(1));
  ASSERT_TRUE(list);
  // With the statistics at 0 and the mission in world 0, faction 2 is the only row shown.
  EXPECT_TRUE(Shown(list, 2));
  for (uint32_t f : {0u, 1u, 3u})
    EXPECT_FALSE(Shown(list, f)) << f;
  // Statistic 6 changes the rule too.
  W().stats[6] = 4;
  // The broadcast carries a pointer to the statistic's number, not its value; the page has to ask
  // the client for the value, so World is changed first.
  uint32_t stat = 6;
  FrameBroadcastMessage(CHAR_UI_STAT, &stat, nullptr);
  for (uint32_t f : {0u, 1u, 2u, 3u})
    EXPECT_TRUE(Shown(list, f)) << f;
  FrameId first = 0;
  int32_t code  = -1;
  // The answer comes back through the pointers inside the struct. The code starts at -1, so a list
  // that writes nothing fails the check.
  CtlFrameListRelative rel = {2, 0, &first, &code};
  FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE_SHOWN, &rel, nullptr);
  EXPECT_EQ(2, code) << "faction 2 comes first";
  // A mission of world 2 shows them all.
  FrameDestroy(m_wnd);
  // Statistic 6 is cleared again, so that the mission's world alone can account for all four rows
  // in the new window.
  W().stats[6] = 0;
  W().world    = 2;
  Open();
  for (uint32_t f : {0u, 1u, 2u, 3u})
    EXPECT_TRUE(Shown(ListIn(Page(1)), f)) << f;
}

TEST_F(AttribPagesTest, TitleCheckBoxSends86And87) {
  W().tiers[1] = {0, 1, L"\x0150"};
  W().tiers[2] = {0, 2, L"\x0151"};
  // 150 points lie halfway through tier 1, which starts at 100, with tier 2 following at 200.
  AddTitle(4, 0, 150, 1, 100, 2, 200, 0);
  Open();
  FrameSendMessage(FrameGetChild(m_wnd, 2), 77, reinterpret_cast<void*>((intptr_t)2), nullptr);
  const FrameId row = Row(ListIn(Page(2)), 4);
  ASSERT_TRUE(row);
  const FrameId check = FrameGetChild(row, 0);
  EXPECT_TRUE(FrameIsVisible(check));
  // The first click checks the box and requests title 4; the second unchecks it and sends the
  // request that names no title.
  FrameSendMessage(check, CTL_BTN_MSG_CLICK, nullptr, nullptr);
  FrameSendMessage(check, CTL_BTN_MSG_CLICK, nullptr, nullptr);
  EXPECT_EQ((std::vector<std::string>{"86 4", "87"}), W().calls);
  // The displayed tier checks the box.
  W().shownTier = 1;
  uint32_t msg[2] = {kPlayer, 1};
  FrameBroadcastMessage(ATTRIB_UI_TITLE_SHOWN, msg, nullptr);
  uint32_t checked = 0;
  FrameSendMessage(check, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
  EXPECT_EQ(1u, checked);
  FrameSendMessage(FrameGetChild(m_wnd, 2), 77, reinterpret_cast<void*>((intptr_t)0), nullptr);
  FrameDestroy(m_wnd);
}

TEST_F(AttribPagesTest, TitleTooltipAndBarStaySoundOnServerValues) {
  W().tiers[1] = {0, 1, L"\x0150"};
  W().tiers[2] = {0, 2, L"\x0151"};
  // A next tier the client does not know: the top tier's text stands in.
  AddTitle(4, 0, 150, 1, 100, 77, 200, 0);
  // A step of no length and one below its first displayable tier.
  AddTitle(5, 0, 150, 1, 300, 2, 300, 0);
  // Title 6 is at tier 1 while its first displayable tier is 2, so its check box must stay hidden.
  AddTitle(6, 0, 10, 1, 5, 2, 20, 2);
  Open();
  const FrameId list = ListIn(Page(2));
  const FrameId r4 = Row(list, 4), r5 = Row(list, 5), r6 = Row(list, 6);
  ASSERT_TRUE(r4 && r5 && r6);
  // 904 is 900 plus the title id, as the title table double derives it.
  const std::wstring constant = TextEncode(904);
  EXPECT_EQ(std::wstring(TextEncodeF(27531, TEXT_PARAM_SEG1, L"\x0150", TEXT_PARAM_SEG1 + 1, constant.c_str(), 0)),
            TipText(r4));
  EXPECT_TRUE(Logged("title 4 names no next tier 77"));
  uint32_t max = 0, cur = 0;
  FrameSendMessage(FrameGetChild(r5, 2), CTL_PROGRESS_MSG_GET_MAX, nullptr, &max);
  FrameSendMessage(FrameGetChild(r5, 2), CTL_PROGRESS_MSG_GET_CURRENT, nullptr, &cur);
  // Title 5's step runs from 300 to 300, a length of 0. The bar must use 1 as its maximum instead
  // and show as full, even though the title's 150 points lie below the start.
  EXPECT_EQ(1u, max);
  EXPECT_EQ(1u, cur);
  EXPECT_FALSE(FrameIsVisible(FrameGetChild(r6, 0))) << "below the first displayable tier: no check box";
}

TEST_F(AttribPagesTest, StatControlsAndTheExperienceBar) {
  W().stats[0]  = 5000;  // outside its step 100..300
  W().stepStart = 100;
  W().stepTerm  = 300;
  Open();
  const FrameId stats = FrameGetChild(m_wnd, 0);
  uint32_t      max = 0, cur = 0;
  FrameSendMessage(FrameGetChild(stats, 0), CTL_PROGRESS_MSG_GET_MAX, nullptr, &max);
  FrameSendMessage(FrameGetChild(stats, 0), CTL_PROGRESS_MSG_GET_CURRENT, nullptr, &cur);
  // The bar counts from the step's start: its length is 300 - 100 = 200, and the 5000 - 100 = 4900
  // points into the step are cut to that length.
  EXPECT_EQ(200u, max);
  EXPECT_EQ(200u, cur) << "held at the step's end";
  EXPECT_TRUE(Logged("experience 5000 outside its step 100..300"));
  // None of the window's own controls may log a missing name, so the counts below belong to the
  // extra control for statistic 4 alone.
  EXPECT_EQ(0u, LogCount("GmCharStat has no name"));
  FrameId other = FrameCreate(m_root, 0, 50, GmCharStatProc, 4, nullptr);
  EXPECT_EQ(1u, LogCount("GmCharStat has no name for stat 4."));
  EXPECT_EQ(std::wstring(TextEncode(3)), TipText(other));
  uint32_t stat = 4;
  // The broadcast makes the control update once more, and the count must stay at 1. Its tip above
  // falls back to text 3.
  FrameBroadcastMessage(CHAR_UI_STAT, &stat, nullptr);
  EXPECT_EQ(1u, LogCount("GmCharStat has no name for stat 4.")) << "logged once";
  // No message follows these two changes; the tip must read them when its text is built. It names
  // the difference, 10 - 3 = 7, and then the 10 itself.
  W().stats[13] = 3;
  W().stats[14] = 10;
  EXPECT_EQ(std::wstring(TextEncodeF(773, TEXT_PARAM_NUM1, 7u, TEXT_PARAM_NUM1 + 1, 10u, 0)),
            TipText(FrameGetChild(stats, 2)));
}

}  // namespace
