// The feats board on the frame system over the recording graphics back end
// and the coded-text double, with doubles of the mission client's feats and
// the tables defined here.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/game/feat/featboard.h"
#include "ov/ui/game/feat/featrules.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/testing/gmframes.h"

namespace {

// Runs the real board on a frame system and replaces what lies around it: feats, requests,
// mission, agents and the feats table are doubles backed by one shared World. A test puts entries
// into the World, broadcasts the set and ready messages as the client would, and then looks at the
// frames, the recorded requests or the captured log. The fixture empties the World before each
// test, so nothing carries over. Time moves just when a test steps it, which makes the refresh
// timer exact.
struct World {
  std::map<uint32_t, std::vector<MissionCliFeatEntry>> pages;  // set * 3 + page
  std::vector<std::string>                             requests;
};
World& W() {
  static World w;
  return w;
}
const wchar_t kName[] = L"\x0141\x0142";
const wchar_t* kNames[8] = {L"Ann", L"Bob", L"Cy", L"Di", L"Ed", L"Flo", L"Gus", L"Hal"};

}  // namespace

// ---- the mission client, agents and tables ----
const MissionCliFeatEntry* MissionCliFeatGetEntry(uint32_t board, uint32_t group, uint32_t index) {
  // Null past the last entry is what ends the board's fill loop, so this double must keep that
  // rule.
  auto it = W().pages.find(board * 3 + group);
  return it != W().pages.end() && index < it->second.size() ? &it->second[index] : nullptr;
}
void MissionCliFeatRequest(uint32_t board, uint32_t group) {
  W().requests.push_back(std::to_string(board) + " " + std::to_string(group));
}
uint32_t MissionCliGetMissionId() { return 5; }
const ConstMission* ConstMissionGetClientData(uint32_t) {
  static ConstMission row = {};
  row.name                = 600;
  return &row;
}
const ConstFeat* ConstFeatGet(uint32_t index) {
  static ConstFeat row = {};
  // Set 13 has no row, in line with FEAT_SETS; each call overwrites the same static row, so a
  // caller must use it before asking again.
  row                  = {index, 0, 700 + index, 0};
  return index < 13 ? &row : nullptr;
}
bool           AgentIsValid(uint32_t agent) { return agent == 7; }
const wchar_t* CharCliGetCharacterName(uint32_t) { return kName; }
// Accepts kName, whose first character 0x0141 is above 0x100, and refuses plain ASCII text.
bool           TextValidateCoded(const wchar_t* text) { return text && text[0] >= 0x100 && text[0] != 0xFFFF; }

namespace {

std::vector<std::string>* s_log;
// Narrows character by character, which is enough for the ASCII messages that the tests search
// for.
void Sink(int, const wchar_t* text) {
  if (!s_log)
    return;
  std::string narrow;
  for (const wchar_t* p = text; *p; ++p)
    narrow += (char)*p;
  s_log->push_back(narrow);
}

class FeatBoardTest : public testing::Test {
 protected:
  void SetUp() override {
    W()    = World();
    m_root = gmframes::Start(&m_prop);
    // The log pointer is set before the sink is registered and the board created, so messages from
    // creation on are captured.
    s_log  = &m_log;
    LogSinkRegister(Sink);
    m_board = FrameCreate(m_root, 0, 40, GmFeatBoardProc, 0, L"FeatBoard");
    FrameSetRectOrigin(m_board, FramePoint{0, 0}, FramePoint{600, 400});
    FrameLayoutPass();
  }
  void TearDown() override {
    // The frames go first, while the sink still works; clearing s_log last keeps it from pointing
    // into a fixture that no longer exists.
    gmframes::Stop(m_prop);
    LogSinkUnregister(Sink);
    s_log = nullptr;
  }
  static void Entry(uint32_t set, uint32_t page, uint32_t level, uint32_t number, uint32_t names) {
    // The second value decides whether the entry gets a tip, so passing 0 names makes an entry
    // without one. The level and the number are separate: the level picks the look, the number is
    // shown.
    MissionCliFeatEntry e = {set, names ? 1u : 0u, page, level, number, TextEncode(800 + number), names, {}};
    for (uint32_t k = 0; k < names && k < 8; ++k)
      e.names[k] = kNames[k];
    W().pages[set * 3 + page].push_back(e);
  }
  static void Set(uint32_t agent, uint32_t set) {
    uint32_t msg[2] = {agent, set};
    FrameBroadcastMessage(UI_MSG_FEAT_SET, msg, nullptr);
  }
  static void Ready(uint32_t set, uint32_t page) {
    uint32_t msg[2] = {set, page};
    FrameBroadcastMessage(UI_MSG_FEAT_GROUP_READY, msg, nullptr);
  }
  // Follows the same path as the board's Fill: page control, view, panel, then the panel's list,
  // which has child code 1.
  FrameId List(int32_t page) const {
    FrameId view = CtlPageGetPageFrame(FrameGetChild(m_board, 1), page), panel = 0;
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &panel);
    return FrameGetChild(panel, 1);
  }
  static FrameId Item(FrameId list, int32_t code) {
    FrameId item = 0;
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, reinterpret_cast<void*>((intptr_t)code), &item);
    return item;
  }
  // Steps one second at a time, each with a frame event, so that a timer that falls due midway can
  // fire and be started again.
  static void Seconds(uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
      FrameOnUpdateEvent(1000);
      uint32_t sample[2] = {};
      FrameOnFrameEvent(sample);
    }
  }
  bool Logged(const std::string& part) const {
    for (const std::string& line : m_log)
      if (line.find(part) != std::string::npos)
        return true;
    return false;
  }

  PropContext*             m_prop = nullptr;
  FrameId                  m_root = 0, m_board = 0;
  std::vector<std::string> m_log;
};

// The first request is at 0 s; 29 s bring none and 31 s have passed the deadline at 30. The tab is
// clicked at 51 s, so nothing comes at 71 s although the old timer would have fired at 60, and the
// next request falls at 81 s, before the check at 82.
TEST_F(FeatBoardTest, ASetRequestsItsPageAndRefreshesEvery30Seconds) {
  Set(7, 2);
  EXPECT_EQ(std::vector<std::string>{"2 0"}, W().requests);
  Seconds(29);
  EXPECT_EQ(1u, W().requests.size());
  Seconds(2);
  EXPECT_EQ((std::vector<std::string>{"2 0", "2 0"}), W().requests);
  // A tab change asks at once and starts the 30 s again.
  Seconds(20);
  // The button of tab 1 has the complement of the page's code, ~1, as its own child code.
  FrameSendMessage(FrameGetChild(FrameGetChild(m_board, 1), ~1), CTL_BTN_MSG_CLICK, nullptr, nullptr);
  ASSERT_EQ(3u, W().requests.size());
  EXPECT_EQ("2 1", W().requests.back());
  Seconds(20);
  EXPECT_EQ(3u, W().requests.size()) << "restarted by the tab change";
  Seconds(11);
  EXPECT_EQ(4u, W().requests.size());
}

// Three entries share level 5, so codes drawn from the level would clash; codes by position run
// from 1 to 4.
TEST_F(FeatBoardTest, EntriesOfOneLevelGetCodesOfTheirOwn) {
  Set(7, 1);
  for (uint32_t n = 0; n < 3; ++n)
    Entry(1, 0, 5, 10 + n, 0);
  Entry(1, 0, 2, 20, 0);
  Ready(1, 0);
  const FrameId list = List(0);
  for (int32_t code = 1; code <= 4; ++code)
    EXPECT_TRUE(Item(list, code)) << code;
  // The rank text for level 5 names 6; level 2 shows medal 2.
  const FrameId rank = FrameGetChild(Item(list, 1), 0);
  CArray<wchar_t> coded;
  CtlTextGetCodedText(rank, &coded);
  EXPECT_EQ(std::wstring(TextEncodeF(27505, TEXT_PARAM_NUM1, 6u, 0)), std::wstring(coded.Ptr()));
  EXPECT_FALSE(FrameGetChild(Item(list, 1), 3));
  const FrameId medal = FrameGetChild(Item(list, 4), 3);
  ASSERT_TRUE(medal);
  CtlImageListImage image = {};
  CtlImageListGetImage(medal, &image);
  EXPECT_EQ(2u, image.index);
  // Another set's feats are ignored; a refill replaces the entries.
  Entry(2, 0, 0, 1, 0);
  Ready(2, 0);
  EXPECT_TRUE(Item(list, 4));
  // Key 3 is set 1, page 0 (1 * 3 + 0). Cutting it to one entry shows that the refill removes the
  // old items as well as adding new ones.
  W().pages[3].resize(1);
  Ready(1, 0);
  EXPECT_TRUE(Item(list, 1));
  EXPECT_FALSE(Item(list, 2));
}

TEST_F(FeatBoardTest, ServerIndicesOutsideTheTablesAreIgnored) {
  // 13 is the first value outside the table, the edge of the check. It also leaves the board
  // without a set, hence no request.
  Set(7, 13);
  EXPECT_TRUE(Logged("set 13 ignored"));
  EXPECT_TRUE(W().requests.empty());
  Set(7, 1);
  Ready(1, 3);
  EXPECT_TRUE(Logged("page 3 of set 1 ignored"));
  // The largest unsigned value must be refused as well, and not pass as -1 in a signed comparison.
  Ready(1, 0xFFFFFFFF);
  EXPECT_TRUE(FrameIsValid(m_board));
}

TEST_F(FeatBoardTest, TheDetailLaysOutEightNamesAtMost) {
  Set(7, 1);
  Entry(1, 0, 7, 3, 8);
  W().pages[3][0].nameCount = 12;  // the server's count beyond the names kept
  Ready(1, 0);
  const FrameId entry = Item(List(0), 1);
  ASSERT_TRUE(entry);
  ASSERT_TRUE(FrameHasTip(entry));
  // The detail's frame as the tip makes it.
  struct {
    // Must match FeatDetailParam field for field, because the detail reads these bytes as one.
    uint32_t set, type, index;
  } tip = {1, 0, 0};
  FrameId detail = FrameCreate(m_root, 0, 60, FeatDetailProc, (uintptr_t)&tip, nullptr);
  ASSERT_TRUE(detail);
  EXPECT_TRUE(Logged("12 names of a feat, 8 shown"));
  for (int32_t k = 1; k <= 8; ++k)
    EXPECT_TRUE(FrameGetChild(detail, 2 + k)) << k;
  // Seven bullets take the codes 11 to 17, so 18 would be the bullet of a ninth name.
  for (int32_t k = 1; k <= 7; ++k)
    EXPECT_TRUE(FrameGetChild(detail, 10 + k)) << k;
  EXPECT_FALSE(FrameGetChild(detail, 18));
  CtlImageListImage image = {};
  CtlImageListGetImage(FrameGetChild(detail, 0), &image);
  EXPECT_EQ(3u, image.index) << "level 7 shows medal 3";
}

}  // namespace
