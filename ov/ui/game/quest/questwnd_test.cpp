// The quest log window on the frame system over the recording graphics back
// end and the coded-text double, with doubles of the character and mission
// clients defined here (a quest table, mission entries, the requests made).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/text/text.h"
#include "engine/frame/testing/doubles.h"
#include "ov/char/cli/charquest.h"
#include "ov/char/cli/charstat.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/quest/quest.h"
#include "ov/ui/uitip.h"

namespace {

// A literal as the server's coded text (names are nested and checked).
std::wstring Literal(const std::wstring& text) { return TextEncodeF(8, TEXT_PARAM_STR1, text.c_str(), 0); }
// Coded text as the text double decodes it back: each unit raised by 0x100
// (objectives only go to the decoder).
std::wstring Coded(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text)
    out += (wchar_t)(c + 0x100);
  return out;
}

struct Quest {
  std::wstring name, category;  // coded
  uint32_t     flags;
  bool         details;
  std::wstring description, objectives, location;
  uint32_t     mission;
};
struct Objective {
  std::wstring text;
  uint32_t     flags;
};
struct World {
  std::map<uint32_t, Quest>     quests;
  std::map<uint32_t, Objective> objectives;
  uint32_t                      active = 0;
  bool                          haveActive = false;
  uint32_t                      map = MISSION_MAP_OUTPOST;
  std::vector<std::string>      calls;
};
World& W() {
  static World w;
  return w;
}

}  // namespace

// ---- the character client ----
uint32_t CharCliEnumQuests(uint32_t* index) {
  auto it = W().quests.begin();
  std::advance(it, std::min<size_t>(*index, W().quests.size()));
  if (it == W().quests.end())
    return CHAR_QUEST_NONE;
  ++*index;
  return it->first;
}
bool CharCliGetQuestInfo(uint32_t questId, CharCliQuestInfo* out) {
  auto it = W().quests.find(questId);
  if (it == W().quests.end()) {
    *out = {L"", L"", 0};
    return false;
  }
  *out = {it->second.name.c_str(), it->second.category.c_str(), it->second.flags | (it->second.details ? 1u : 0u)};
  return true;
}
bool CharCliGetQuestDetails(uint32_t questId, CharCliQuestDetails* out) {
  auto it = W().quests.find(questId);
  if (it == W().quests.end() || !it->second.details) {
    *out = {L"", L"", L"", 0};
    return false;
  }
  const Quest& q = it->second;
  *out           = {q.description.c_str(), q.objectives.c_str(), q.location.c_str(), q.mission};
  return true;
}
bool CharCliGetActiveQuestMarker(uint32_t* questId, PathPoint* marker, uint32_t* mapId) {
  if (questId)
    *questId = W().haveActive ? W().active : 0;
  if (marker)
    *marker = PathPoint{INFINITY, INFINITY, 0, 0};
  if (mapId)
    *mapId = CHAR_QUEST_NO_MAP;
  return W().haveActive;
}
void CharCliSetActiveQuest(uint32_t questId) {
  W().active     = questId;
  W().haveActive = true;
  W().calls.push_back("set " + std::to_string(questId));
}
void CharCliClearActiveQuest() {
  W().haveActive = false;
  W().calls.push_back("clear");
}
void CharCliQuestCommand(uint32_t questId) { W().calls.push_back("abandon " + std::to_string(questId)); }
void CharCliRequestChallengeText(uint32_t questId) { W().calls.push_back("details " + std::to_string(questId)); }
uint32_t CharCliEnumMissionEntries(uint32_t* index) {
  auto it = W().objectives.begin();
  std::advance(it, std::min<size_t>(*index, W().objectives.size()));
  if (it == W().objectives.end())
    return 0xFFFFFFFFu;
  ++*index;
  return it->first;
}
bool CharCliGetMissionEntry(uint32_t entryId, const wchar_t** text, uint32_t* flags) {
  auto it = W().objectives.find(entryId);
  *text   = it == W().objectives.end() ? L"" : it->second.text.c_str();
  *flags  = it == W().objectives.end() ? 0 : it->second.flags;
  return it != W().objectives.end();
}
// ---- the mission client and the tables ----
uint32_t MissionCliGetMap() { return W().map; }
uint32_t MissionCliGetMissionId() { return MISSION_NONE; }
const ConstMission* ConstMissionGetClientData(uint32_t) {
  static ConstMission row = {};
  row.name                = 600;
  return &row;
}
// ---- the coded-text check: the text double's coded texts (units from
// 0x100) and the encoder's pass, anything else fails ----
bool TextValidateCoded(const wchar_t* text) { return text && text[0] >= 0x100 && text[0] != 0xFFFF; }
// ---- neighbours of the window's frames ----
int UiTipTextProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
int GmCtlSelectionProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return FrameCallNextProc(hdr, data, result);
}

namespace {

std::vector<std::string>* s_log;
void Sink(int, const wchar_t* text) {
  if (!s_log)
    return;
  std::string narrow;
  for (const wchar_t* p = text; *p; ++p)
    narrow += (char)*p;
  s_log->push_back(narrow);
}

enum : uint32_t { LIST_SELECT = 73, GROUP_SORT = 76, ENTRY_TAG = 74, PAGE_TAG = 70 };

class QuestWndTest : public testing::Test {
 protected:
  void SetUp() override {
    m_prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(m_prop);
    W() = World();
    GrDouble::Reset();
    TextDouble::Reset();
    FrameInit(GrDouble::Device());
    FrameOnSizeEvent(1000, 800);
    m_root = FrameCreate(0, 0, 0, nullptr, 0, nullptr);
    FrameSetRectOrigin(m_root, FramePoint{0, 0}, FramePoint{1000, 800});
    s_log = &m_log;
    LogSinkRegister(Sink);
  }
  void TearDown() override {
    FrameShutdown();
    LogSinkUnregister(Sink);
    s_log = nullptr;
    TextFreeScratch();
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
  }
  // Categories nest in the group's name, which the real encoder checks: the
  // quests here have none (all of sort 2 or 3 share the empty category).
  static void AddQuest(uint32_t id, uint32_t flags, const std::wstring& name) {
    W().quests[id] = Quest{Literal(name), L"", flags, false, {}, {}, {}, 877};
  }
  void Open() {
    m_window = FrameCreate(m_root, 0x20, 57, GmQuestProc, 0, L"Quest");
    FrameSetRectOrigin(m_window, FramePoint{0, 0}, FramePoint{500, 600});
    Settle();
  }
  void Settle() {
    for (int i = 0; i < 3; ++i) {
      TextDouble::CompleteAll();
      FrameLayoutPass();
    }
  }
  FrameId ListPage() const {
    FrameId page = 0;
    FrameSendMessage(FrameGetChild(m_window, 3), CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page;
  }
  FrameId DetailPage() const {
    FrameId page = 0;
    FrameSendMessage(FrameGetChild(m_window, 6), CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page;
  }
  static std::vector<FrameId> Items(FrameId list) {
    std::vector<FrameId> out;
    FrameId              item = 0;
    int32_t              code = 0;
    CtlFrameListRelative r    = {CTL_FRAMELIST_FIRST, 0, &item, &code};
    if (list)
      FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &r, nullptr);
    while (item) {
      out.push_back(item);
      FrameId              next  = 0;
      CtlFrameListRelative after = {CTL_FRAMELIST_AFTER, code, &next, &code};
      FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &after, nullptr);
      item = next;
    }
    return out;
  }
  // The list as "sort:tag,tag|sort:tag" with tags as quest ids or "m".
  std::string Listing() const {
    std::string out;
    for (FrameId group : Items(FrameGetChild(ListPage(), 0))) {
      uint32_t sort = 0;
      FrameSendMessage(group, GROUP_SORT, nullptr, &sort);
      out += (out.empty() ? "" : "|") + std::to_string(sort) + ":";
      bool first = true;
      for (FrameId entry : Items(FrameGetChild(group, 1))) {
        QuestTag tag = {2, 0};
        FrameSendMessage(entry, ENTRY_TAG, nullptr, &tag);
        out += (first ? "" : ",") + (tag.questType == 1 ? std::string("m") : std::to_string(tag.challengeCode));
        first = false;
      }
    }
    return out;
  }
  void Select(QuestTag tag) {
    FrameSendMessage(ListPage(), LIST_SELECT, &tag, nullptr);
    Settle();
  }
  QuestTag Shown() const {
    QuestTag tag = {9, 9};
    FrameSendMessage(DetailPage(), PAGE_TAG, nullptr, &tag);
    return tag;
  }
  bool Logged(const std::string& part) const {
    for (const std::string& line : m_log)
      if (line.find(part) != std::string::npos)
        return true;
    return false;
  }
  static void Broadcast(uint32_t id, uint32_t word) { FrameBroadcastMessage(id, &word, nullptr); }

  PropContext*             m_prop = nullptr;
  FrameId                  m_root = 0, m_window = 0;
  std::vector<std::string> m_log;
};

TEST_F(QuestWndTest, GroupsOrderAndTheOpeningChoice) {
  AddQuest(7, 0, L"Alpha");
  AddQuest(3, QUEST_FLAG_GUIDE, L"Zed");
  AddQuest(40, QUEST_FLAG_GROUP2, L"Bounty");  // groups 2 and 3 of one category share a group
  AddQuest(20, QUEST_FLAG_GROUP1, L"Call");
  AddQuest(25, QUEST_FLAG_MISSION, L"Inside");
  AddQuest(0x7FFFFFFF, 0, L"Beyond");
  W().objectives[1] = {Literal(L"Hold"), 1};
  W().active        = 7;
  W().haveActive    = true;  // its marker is unknown while objectives exist
  Open();
  // The mission group (the mission entry and the quest of flag 0x10), group
  // 1, then the category: the guide quest first, then by name.
  const std::string listing = Listing();
  EXPECT_EQ(0u, listing.find("0:")) << listing;
  EXPECT_NE(std::string::npos, listing.find("25")) << listing;
  EXPECT_NE(std::string::npos, listing.find("|1:20|3:3,7,40")) << listing;
  EXPECT_TRUE(Logged("out of range")) << "the quest id 0x7FFFFFFF is left out";
  // The mission is shown, and selecting it cleared the active quest.
  EXPECT_EQ(1u, Shown().questType);
  EXPECT_EQ((std::vector<std::string>{"clear"}), W().calls);
}

TEST_F(QuestWndTest, SelectionSetsAndClearsTheActiveQuest) {
  AddQuest(7, 0, L"Alpha");
  AddQuest(8, 0, L"Beta");
  W().objectives[1] = {Literal(L"Hold"), 1};
  W().active        = 7;
  W().haveActive    = true;
  Open();
  W().calls.clear();
  Select({0, 8});
  Select({0, 8});  // already the active one: nothing
  Select({1, 0xFFFFFFFFu});
  // The page first (its details asked for), then the active quest.
  EXPECT_EQ((std::vector<std::string>{"details 8", "set 8", "clear"}), W().calls);
  EXPECT_EQ(1u, Shown().questType);
}

TEST_F(QuestWndTest, AbandonButton) {
  AddQuest(7, 0, L"Alpha");
  AddQuest(12, QUEST_FLAG_NO_ABANDON, L"Kept");
  AddQuest(25, QUEST_FLAG_MISSION, L"Inside");
  struct Case {
    uint32_t quest, map;
    bool     shown, enabled, tip;
  } const kCases[] = {
      {7, MISSION_MAP_OUTPOST, true, true, false},
      {7, MISSION_MAP_GAME, true, false, true},       // tip 1119
      {12, MISSION_MAP_OUTPOST, true, false, true},   // tip 73947
      {25, MISSION_MAP_OUTPOST, false, false, false},
  };
  for (const Case& c : kCases) {
    W().map = c.map;
    Open();
    Select({0, c.quest});
    FrameId button = FrameGetChild(m_window, 0);
    EXPECT_EQ(c.shown, FrameIsShown(button)) << c.quest << " " << c.map;
    EXPECT_EQ(c.enabled, FrameIsEnabled(button)) << c.quest << " " << c.map;
    EXPECT_EQ(c.tip, FrameHasTip(button)) << c.quest << " " << c.map;
    FrameDestroy(m_window);
  }
}

TEST_F(QuestWndTest, AbandonConfirmedAndTheRemovals) {
  AddQuest(7, 0, L"Alpha");
  AddQuest(9, 0, L"Gamma");
  Open();
  Select({0, 7});
  FrameNotify(FrameGetChild(m_window, 0), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  ASSERT_TRUE(FrameGetChild(m_window, 1)) << "the confirmation";
  FrameNotify(FrameGetChild(m_window, 1), DLG_MSG_NOTIFY_OK, 0, nullptr);
  EXPECT_FALSE(FrameGetChild(m_window, 1));
  EXPECT_EQ("abandon 7", W().calls.back());
  // The server's removal takes the entry; a removal of the quest an open
  // confirmation asks about closes it; the last entry takes its group.
  W().quests.erase(7);
  Broadcast(0x1000014D, 7);
  Settle();
  EXPECT_EQ("3:9", Listing());
  Select({0, 9});
  FrameNotify(FrameGetChild(m_window, 0), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  ASSERT_TRUE(FrameGetChild(m_window, 1));
  W().quests.erase(9);
  Broadcast(0x1000014D, 9);
  Settle();
  EXPECT_FALSE(FrameGetChild(m_window, 1));
  EXPECT_EQ("", Listing());
}

TEST_F(QuestWndTest, UnknownQuestsAndObjectivesAreIgnored) {
  AddQuest(7, 0, L"Alpha");
  W().objectives[1] = {Literal(L"Hold"), 1};
  Open();
  const QuestTag before = Shown();
  // Made active or located while the list does not hold it.
  Broadcast(0x1000014E, 99);
  Broadcast(0x1000014F, 99);
  Settle();
  EXPECT_TRUE(Logged("no group holds quest 99"));
  EXPECT_EQ(before.questType, Shown().questType);
  // The mission page: changes of an objective it never listed, and an
  // objective without text.
  ASSERT_EQ(1u, Shown().questType);
  Broadcast(0x10000156, 77);
  Broadcast(0x10000157, 77);
  EXPECT_TRUE(Logged("objective 77 is not on the mission page"));
  W().objectives[2]               = {L"", 0};
  const CharCliMissionEntryMsg m = {2, L"", 0};
  FrameBroadcastMessage(0x10000155, const_cast<CharCliMissionEntryMsg*>(&m), nullptr);
  Settle();
  EXPECT_TRUE(Logged("a task without text shows text 1"));
}

TEST_F(QuestWndTest, MissionPageMeasuresToItsObjectives) {
  // The detail view sizes its page by the page's measure: a mission page
  // measuring nothing showed none of its objectives.
  W().objectives[1] = {Literal(L"Hold"), 1};
  W().objectives[2] = {Literal(L"Keep"), 3};
  Open();
  ASSERT_EQ(1u, Shown().questType);
  FramePoint one = {0, 0}, three = {0, 0};
  FrameMeasure(&one, DetailPage(), FramePoint{300, 400});
  EXPECT_GT(one.y, 0.0f);
  W().objectives[3] = {Literal(L"Report"), 1};
  const CharCliMissionEntryMsg m = {3, W().objectives[3].text.c_str(), 1};
  FrameBroadcastMessage(0x10000155, const_cast<CharCliMissionEntryMsg*>(&m), nullptr);
  Settle();
  FrameMeasure(&three, DetailPage(), FramePoint{300, 400});
  EXPECT_GT(three.y, one.y) << "a third objective adds its height";
}

TEST_F(QuestWndTest, QuestPageAsksOnceAndFillsWhenTheDetailsCome) {
  AddQuest(7, 0, L"Alpha");
  Open();
  Select({0, 7});
  EXPECT_EQ((std::vector<std::string>{"details 7", "set 7"}), W().calls);
  // Announced but not there: the page stays empty.
  Broadcast(0x1000014A, 7);
  EXPECT_TRUE(Logged("announced but not there"));
  FrameId page = DetailPage();
  EXPECT_FALSE(FrameIsShown(FrameGetChild(page, 2)));
  Quest& q      = W().quests[7];
  q.details     = true;
  q.description = Literal(L"Desc");
  q.objectives  = Coded(L"Lead{s}one{sc}two");
  q.location    = Literal(L"Quarry");
  Broadcast(0x1000014A, 7);
  Settle();
  EXPECT_TRUE(FrameIsShown(FrameGetChild(page, 2))) << "the location line";
  EXPECT_EQ(3u, Items(FrameGetChild(page, 0)).size()) << "leading text, an open and a completed task";
  EXPECT_EQ(2u, W().calls.size()) << "details asked for once";
}

TEST_F(QuestWndTest, CollapsedGroupStaysCollapsedAfterReopening) {
  AddQuest(7, QUEST_FLAG_GROUP1, L"Alpha");
  Open();
  std::vector<FrameId> groups = Items(FrameGetChild(ListPage(), 0));
  ASSERT_EQ(1u, groups.size());
  EXPECT_TRUE(FrameIsShown(FrameGetChild(groups[0], 1)));
  FrameNotify(FrameGetChild(groups[0], 0), UI_GROUP_HEADER_NOTIFY_OPEN, 0, nullptr);
  FrameDestroy(m_window);
  Open();
  groups = Items(FrameGetChild(ListPage(), 0));
  ASSERT_EQ(1u, groups.size());
  EXPECT_FALSE(FrameIsShown(FrameGetChild(groups[0], 1)));
}

}  // namespace
