// The help guide's frames on the frame system over the recording graphics
// back end and the coded-text double, with the real UI controls and doubles
// of the character, mission and guild clients, the constant tables and the
// browser (below).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/services/url.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charquest.h"
#include "ov/char/cli/charstat.h"
#include "ov/const/const.h"
#include "ov/guild/guildcli.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/helpguide/helpguidewnd.h"
#include "ov/ui/game/testing/gmframes.h"
#include "ov/ui/ui.h"

namespace {

struct World {
  uint32_t                                      controlled = 7, primary = 2, secondary = 0;
  uint32_t                                      bar[8]     = {};
  std::vector<std::pair<uint32_t, std::wstring>> quests;
  uint32_t                                      objectives = 0;
  uint32_t                                      mission = 877, map = 2;
  std::vector<std::wstring>                     alliance, names;
  std::map<uint32_t, uint32_t>                  kinds;  // mission kind by mission; 0 otherwise
  std::vector<std::string>                      opened;
};
World& W() {
  static World w;
  return w;
}

}  // namespace

// ---- the character client ----
uint32_t CharCliEnumQuests(uint32_t* index) {
  // The caller's index is the cursor: it is advanced past the id returned and left alone at the
  // end, where 0xFFFFFFFF is the answer. With quests 3 and 1439, index 0 gives 3 and becomes 1.
  return *index < W().quests.size() ? W().quests[(*index)++].first : 0xFFFFFFFFu;
}
// The name points into W().quests, so it dangles once a test adds to or clears that vector. An
// unknown id leaves the output untouched and answers false.
bool CharCliGetQuestInfo(uint32_t questId, CharCliQuestInfo* out) {
  for (auto& q : W().quests)
    if (q.first == questId) {
      *out = {q.second.c_str(), L"", 0};
      return true;
    }
  return false;
}
// Yields the ids 1 to objectives, since the index is incremented before it is returned. With
// objectives at 1 the first call gives 1 and the second the end mark; at 0 the enumeration is
// empty.
uint32_t CharCliEnumMissionEntries(uint32_t* index) { return *index < W().objectives ? ++*index : 0xFFFFFFFFu; }
uint32_t CharCliAgentGetControlled() { return W().controlled; }
uint32_t CharCliGetPrimaryProfession(uint32_t) { return W().primary; }
uint32_t CharCliGetSecondaryProfession(uint32_t) { return W().secondary; }
// Only the controlled agent has a bar, with slots 0 to 7. Other agents and slots read as skill 0,
// an empty slot.
void     CharCliGetHotKeySkill(uint32_t agent, uint32_t hotKey, uint32_t* skill, uint32_t* copy) {
  *skill = agent == W().controlled && hotKey < 8 ? W().bar[hotKey] : 0;
  *copy  = 0;
}
// ---- the mission and guild clients ----
uint32_t MissionCliGetMissionId() { return W().mission; }
uint32_t MissionCliGetMap() { return W().map; }
// Walks the alliance by pointer: the position of the previous entry in the static array gives the
// next one, so the argument must be null or a pointer this function returned. After &entries[0]
// comes entries[1] with guildIndex 2. The array's size caps the walk at 8 guilds.
const GuildCliAllianceEntry* GuildCliEnumAlliance(const GuildCliAllianceEntry* previous) {
  static GuildCliAllianceEntry entries[8];
  const uint32_t               n    = (uint32_t)std::min<size_t>(W().alliance.size(), 8);
  uint32_t                     next = previous ? (uint32_t)(previous - entries) + 1 : 0;
  if (next >= n)
    return nullptr;
  entries[next]            = {};
  entries[next].guildIndex = next + 1;
  return &entries[next];
}
// Guild indexes start at 1, matching guildIndex above, so index 1 reads alliance[0]. Index 0 and
// indexes past the end give null.
const wchar_t* GuildCliGetGuildName(uint32_t guildIndex) {
  return guildIndex && guildIndex <= W().alliance.size() ? W().alliance[guildIndex - 1].c_str() : nullptr;
}
// The cursor holds a plain number dressed as a pointer and is never dereferenced: null starts at
// name 0, and each call stores the next position. At the end it is left unchanged and null is
// returned.
const wchar_t* GuildCliNameNext(const void** cursor) {
  uintptr_t at = reinterpret_cast<uintptr_t>(*cursor);
  if (at >= W().names.size())
    return nullptr;
  *cursor = reinterpret_cast<const void*>(at + 1);
  return W().names[at].c_str();
}
// ---- the tables: skill n is named 20000 + n, mission m 30000 + m ----
uint32_t          ConstCharGetProfessionName(uint32_t profession) { return 100 + profession; }
// One static row is refilled by each successful call, so a second lookup overwrites what an
// earlier result points to. Skill 40 gets the name 20040; ids from SKILLS up have no row.
const ConstSkill* ConstSkillFind(uint32_t skill) {
  static ConstSkill row;
  if (skill >= SKILLS)
    return nullptr;
  row      = {};
  row.id   = skill;
  row.name = 20000 + skill;
  return &row;
}
// Shares the single-row scheme of ConstSkillFind: a result holds only until the next lookup.
// Mission 12 gets the name 30012.
const ConstMission* ConstMissionFind(uint32_t mission) {
  static ConstMission row;
  if (mission >= MISSIONS)
    return nullptr;
  row      = {};
  // Looked up with find rather than operator[], so that asking about a mission does not add it to
  // the map. Missions a test has not listed get type 0.
  auto it  = W().kinds.find(mission);
  row.type = it == W().kinds.end() ? 0 : it->second;
  row.name = 30000 + mission;
  return &row;
}
// Answers with the same static row as ConstMissionFind, so a call to either function replaces the
// other's result.
const ConstMission* ConstMissionGetClientData(uint32_t mission) { return ConstMissionFind(mission); }
// ---- the browser ----
bool UiOpenUrlW(const wchar_t* address) {
  // Cuts each wide character to one char, as Narrow does, so that a recorded address compares
  // equal to a narrowed expected one. That keeps ASCII text intact.
  std::string narrow;
  for (const wchar_t* p = address; *p; ++p)
    narrow += (char)*p;
  W().opened.push_back(narrow);
  return true;
}
// Records the address and reports success without starting a browser; both variants add to the
// same list, so its order is the order of the calls.
bool UiOpenUrl(const char* address) {
  W().opened.push_back(address);
  return true;
}

namespace {

// Points at the running fixture's m_log, and is null outside a test so that Sink drops the line
// instead of writing to a destroyed vector.
std::vector<std::string>* s_log;
// Ignores the level and keeps the text, one vector element per log call, for Logged to search.
void Sink(int, const wchar_t* text) {
  if (!s_log)
    return;
  std::string narrow;
  for (const wchar_t* p = text; *p; ++p)
    narrow += (char)*p;
  s_log->push_back(narrow);
}

// Counters outside the fixture, because ListenerProc is a plain function with no access to it;
// SetUp zeroes them.
uint32_t s_missionBroadcasts, s_skillBroadcasts;
// Counts the two history broadcasts and passes each message on, so the frame otherwise behaves as
// the base procedure decides.
int ListenerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == UI_MSG_HELP_MISSIONS)
    ++s_missionBroadcasts;
  if (hdr->msgId == UI_MSG_HELP_SKILLS)
    ++s_skillBroadcasts;
  return FrameCallNextProc(hdr, data, result);
}

std::string Narrow(const wchar_t* w) {
  std::string out;
  for (; *w; ++w)
    out += (char)*w;
  return out;
}

// Holds the frame system, a listening frame and, after Open, the guide window. The accessors ask
// the frames anew on each call, since refilling or reopening can replace the frames they returned
// before.
class HelpGuideWndTest : public testing::Test {
 protected:
  void SetUp() override {
    // Comes before the frames and the context are created, so that whatever they ask for is
    // answered from the defaults.
    W()  = World();
    m_root = gmframes::Start(&m_prop);
    m_listener = FrameCreate(m_root, 0, 90, ListenerProc, 0, nullptr);
    // Broadcasts are delivered to registered frames; without these two calls the counters would
    // stay at 0.
    FrameRegisterMessage(m_listener, UI_MSG_HELP_MISSIONS);
    FrameRegisterMessage(m_listener, UI_MSG_HELP_SKILLS);
    s_missionBroadcasts = s_skillBroadcasts = 0;
    s_log = &m_log;
    LogSinkRegister(Sink);
    // Fixes the language before addresses are built, so that those of the entries and those the
    // tests build for comparison agree.
    UrlSetLanguage(0);
    // The histories live in this context, not in the window, which lets tests add skills and
    // missions before Open.
    HelpGuideContextCreate();
  }
  // The log pointer is cleared last, so that messages written while the context and the frames go
  // down still land in m_log, which is alive until the fixture itself is destroyed.
  void TearDown() override {
    HelpGuideContextDestroy();
    gmframes::Stop(m_prop);
    LogSinkUnregister(Sink);
    s_log = nullptr;
  }
  // The rectangle starts at 0, 0 and is 400 by 480, the numbers the Layout test relies on. Entries
  // can be read right away because Open settles the frames.
  void Open() {
    m_window = FrameCreate(m_root, 0x20, 34, GmHelpGuideProc, 0, L"HelpGuide");
    FrameSetRectOrigin(m_window, FramePoint{0, 0}, FramePoint{400, 480});
    Settle();
  }
  // Destroying the window takes the group frames with it, which the tests on reset open states and
  // surviving histories depend on. The id is zeroed so that it does not name a dead frame.
  void Close() {
    FrameDestroy(m_window);
    m_window = 0;
    Settle();
  }
  void Settle() {
    // Several rounds, because one step can feed the other: a decoded text can change a sort order
    // or a size, and the layout pass after it may lead to more texts.
    for (int i = 0; i < 3; ++i) {
      TextDouble::CompleteAll();
      FrameLayoutPass();
    }
  }
  // The page belongs to the scrolling view, not to the window directly, so it is asked for by
  // message. Without a view the answer is 0.
  FrameId Content() const {
    FrameId page = 0;
    if (FrameId view = FrameGetChild(m_window, HELP_CHILD_VIEW))
      FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page;
  }
  // The general group sits in a list of its own; the other groups share the topics list.
  FrameId GroupList(uint32_t type) const {
    return FrameGetChild(Content(), type == HELP_GROUP_GENERAL ? HELP_CONTENT_LIST_GENERAL : HELP_CONTENT_LIST_TOPICS);
  }
  // A group's item code in its list is its type, so no search is needed. The result stays 0 if the
  // list is missing or does not answer.
  FrameId Group(uint32_t type) const {
    FrameId group = 0;
    if (FrameId list = GroupList(type))
      FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, reinterpret_cast<void*>((uintptr_t)type), &group);
    return group;
  }
  // Separate from whether the group exists: a group without entries keeps its frame in the list
  // but is not shown. No answer counts as hidden.
  bool GroupShown(uint32_t type) const {
    uint32_t shown = 0;
    FrameSendMessage(GroupList(type), CTL_FRAMELIST_MSG_IS_SHOWN, reinterpret_cast<void*>((uintptr_t)type), &shown);
    return shown != 0;
  }
  // Collects the items in list order, hidden ones included, as pairs of code and frame. A null
  // list gives an empty result.
  static std::vector<std::pair<int32_t, FrameId>> Items(FrameId list) {
    std::vector<std::pair<int32_t, FrameId>> out;
    FrameId              item = 0;
    int32_t              code = 0;
    CtlFrameListRelative r    = {CTL_FRAMELIST_FIRST, 0, &item, &code};
    if (list)
      FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &r, nullptr);
    while (item) {
      out.push_back({code, item});
      FrameId              next  = 0;
      // The current code goes in by value while the same variable receives the next one. The next
      // frame starts at 0, so a request past the last item leaves it 0 and ends the loop.
      CtlFrameListRelative after = {CTL_FRAMELIST_AFTER, code, &next, &code};
      FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &after, nullptr);
      item = next;
    }
    return out;
  }
  // A group's entries as the pages they link to, after the base address
  // ("Game_link:Skill_12", "#4" for a page of the URL table), "-" marking a
  // hidden one.
  std::vector<std::string> Links(uint32_t type) const {
    std::vector<std::string> out;
    FrameId                  list = FrameGetChild(Group(type), HELP_GROUP_CHILD_LIST);
    for (auto& item : Items(list)) {
      char address[512];
      UiCtlWebLinkFormat(item.second, address, sizeof address);
      std::string s = address;
      // Links to wiki pages are cut down to start at their marker. The general entries carry
      // neither marker and fall through to the comparison with the URL table.
      size_t      at = s.find("Game_link:");
      if (at == std::string::npos)
        at = s.find("Guild:");
      if (at != std::string::npos)
        s = s.substr(at);
      else
        for (uint32_t id = 1; id < URL_IDS; ++id) {
          // Rebuilds the base address of each id and compares it whole; the lowest matching id
          // wins. An address that matches none stays in full, which makes a failed expectation
          // readable.
          wchar_t base[512];
          UrlBuildBase(id, 512, base);
          if (Narrow(base) == s) {
            s = "#" + std::to_string(id);
            break;
          }
        }
      // Hidden entries stay in the list, so they are marked rather than dropped; a test can then
      // tell a hidden entry from a missing one.
      uint32_t shown = 0;
      FrameSendMessage(list, CTL_FRAMELIST_MSG_IS_SHOWN, reinterpret_cast<void*>((uintptr_t)item.first), &shown);
      out.push_back(shown ? s : "-" + s);
    }
    return out;
  }
  // Counts hidden entries too, in the order Links reports them; a position past the end gives 0.
  FrameId Entry(uint32_t type, size_t n) const {
    auto items = Items(FrameGetChild(Group(type), HELP_GROUP_CHILD_LIST));
    return n < items.size() ? items[n].second : 0;
  }
  // Matches part of a line anywhere in the log kept since SetUp, so a check may pass on a message
  // from any earlier step of the same test.
  bool Logged(const std::string& part) const {
    for (auto& line : m_log)
      if (line.find(part) != std::string::npos)
        return true;
    return false;
  }

  PropContext*             m_prop = nullptr;
  FrameId                  m_root = 0, m_listener = 0, m_window = 0;
  std::vector<std::string> m_log;
};

using Strings = std::vector<std::string>;

// Follows the broadcast count as the mission history fills: a repeat of the newest visit is
// silent, whereas a new visit or a reordering is announced.
TEST_F(HelpGuideWndTest, TheSameMissionTwiceBroadcastsOnceAndSixKeepFive) {
  Open();
  EXPECT_FALSE(GroupShown(HELP_GROUP_MISSIONS));  // nothing visited yet
  // Map 0 leads to an Outpost link and map 1 to a Mission link, so the two numbers together
  // identify a visit.
  HelpGuideAddMission(10, 0);
  HelpGuideAddMission(10, 0);
  EXPECT_EQ(s_missionBroadcasts, 1u);
  Settle();
  EXPECT_TRUE(GroupShown(HELP_GROUP_MISSIONS));
  EXPECT_EQ(Links(HELP_GROUP_MISSIONS), Strings{"Game_link:Outpost_10"});
  // The same mission on its game map is another visit.
  HelpGuideAddMission(10, 1);
  EXPECT_EQ(s_missionBroadcasts, 2u);
  for (uint32_t m = 11; m <= 15; ++m)
    HelpGuideAddMission(m, 1);
  Settle();
  // Two visits of mission 10 plus missions 11 to 15 make 7 broadcasts. With five kept, both visits
  // of 10 have dropped out.
  EXPECT_EQ(s_missionBroadcasts, 7u);
  EXPECT_EQ(Links(HELP_GROUP_MISSIONS), (Strings{"Game_link:Mission_15", "Game_link:Mission_14", "Game_link:Mission_13",
                                                 "Game_link:Mission_12", "Game_link:Mission_11"}));
  // An older visit again moves to the front.
  HelpGuideAddMission(12, 1);
  Settle();
  // The set of missions is unchanged, but the new order is broadcast as well. The count of 5 after
  // reopening shows that 12 was moved, not added twice.
  EXPECT_EQ(s_missionBroadcasts, 8u);
  EXPECT_EQ(Links(HELP_GROUP_MISSIONS)[0], "Game_link:Mission_12");
  // The history outlives the window.
  Close();
  Open();
  EXPECT_EQ(Links(HELP_GROUP_MISSIONS).size(), 5u);
  // A new character empties it.
  HelpGuideContextReset();
  // Reopening builds the groups from the history after the reset, so the check does not depend on
  // an open window noticing it.
  Close();
  Open();
  EXPECT_FALSE(GroupShown(HELP_GROUP_MISSIONS));
}

// A skill on the bar is listed under the character and filtered out of the recent skills, though
// it stays in the history.
TEST_F(HelpGuideWndTest, ASeenSkillMovedToTheBarLeavesRecentSkillsForMyCharacter) {
  W().secondary = 5;
  W().bar[0]    = 40;
  Open();
  for (uint32_t s : {40u, 41u, 42u})
    HelpGuideAddSkill(s);
  HelpGuideAddSkill(42);
  // Skills 40, 41 and 42 make three broadcasts; the second 42 is already the newest and adds none.
  // Skill 40 is recorded too, even though the bar keeps it out of the recent list.
  EXPECT_EQ(s_skillBroadcasts, 3u);
  Settle();
  EXPECT_EQ(Links(HELP_GROUP_SKILLS), (Strings{"Game_link:Skill_42", "Game_link:Skill_41"}));
  EXPECT_EQ(Links(HELP_GROUP_CHARACTER),
            (Strings{"Game_link:Skills_for_profession_2", "Game_link:Skills_for_profession_5", "Game_link:Skill_40"}));
  W().bar[3] = 41;
  uint32_t agent = 7;
  // Changing World's bar does nothing by itself. This message names the agent whose bar changed,
  // and the groups refill because 7 is the controlled agent.
  FrameBroadcastMessage(0x1000005E, &agent, nullptr);
  Settle();
  EXPECT_EQ(Links(HELP_GROUP_SKILLS), Strings{"Game_link:Skill_42"});
  EXPECT_EQ(Links(HELP_GROUP_CHARACTER), (Strings{"Game_link:Skills_for_profession_2",
                                                  "Game_link:Skills_for_profession_5", "Game_link:Skill_40",
                                                  "Game_link:Skill_41"}));
  // Another agent's bar is not the player's.
  W().bar[4] = 42;
  // Slot 4 already holds skill 42 when this is sent, so a refill would remove 42 from the recent
  // skills. The unchanged list shows that the message for agent 8 was ignored.
  agent      = 8;
  FrameBroadcastMessage(0x1000005E, &agent, nullptr);
  Settle();
  EXPECT_EQ(Links(HELP_GROUP_SKILLS), Strings{"Game_link:Skill_42"});
  // At most ten recent skills are listed of the eighteen kept.
  W().bar[4] = 0;
  // Twenty skills, 100 to 119, overflow the history: 119 down to 102 are kept, and the list shows
  // 119 to 110.
  for (uint32_t s = 100; s < 120; ++s)
    HelpGuideAddSkill(s);
  Settle();
  EXPECT_EQ(Links(HELP_GROUP_SKILLS).size(), 10u);
  EXPECT_EQ(Links(HELP_GROUP_SKILLS)[0], "Game_link:Skill_119");
}

TEST_F(HelpGuideWndTest, GeneralPagesAndTheGroupsOrder) {
  Open();
  EXPECT_EQ(Links(HELP_GROUP_GENERAL), (Strings{"#4", "#5", "#19", "#3", "#39"}));
  std::vector<int32_t> order;
  // Reads the codes in list order; they are group types, so the expected sequence shows that the
  // display order is not the numeric one.
  for (auto& item : Items(GroupList(HELP_GROUP_QUESTS)))
    order.push_back(item.first);
  EXPECT_EQ(order, (std::vector<int32_t>{0, 4, 3, 2, 1}));
  // The general group has no header; the others have theirs.
  EXPECT_EQ(FrameGetChild(Group(HELP_GROUP_GENERAL), HELP_GROUP_CHILD_HEADER), 0u);
  EXPECT_NE(FrameGetChild(Group(HELP_GROUP_GUILDS), HELP_GROUP_CHILD_HEADER), 0u);
  // Groups without entries are hidden; my character has its profession.
  EXPECT_FALSE(GroupShown(HELP_GROUP_QUESTS));
  EXPECT_FALSE(GroupShown(HELP_GROUP_GUILDS));
  // Holds with an empty bar, since the primary profession alone gives the group an entry.
  EXPECT_TRUE(GroupShown(HELP_GROUP_CHARACTER));
}

// Entries that report their pages unavailable hide, and so does their group
// when none is left; a repeated report counts once.
TEST_F(HelpGuideWndTest, HiddenGroupsReappearAndRepeatedReportsCountOnce) {
  // Added before Open, so the group is filled from the history when it is created rather than by a
  // broadcast.
  HelpGuideAddSkill(50);
  HelpGuideAddSkill(51);
  Open();
  ASSERT_TRUE(GroupShown(HELP_GROUP_SKILLS));
  FrameId a = Entry(HELP_GROUP_SKILLS, 0), b = Entry(HELP_GROUP_SKILLS, 1);
  ASSERT_TRUE(a && b);
  // Sent in the entry's own name, with 0 for a page that is unavailable. Two entries start out
  // available, so the first report leaves one; if the repeats counted as well, the group would
  // vanish while the other entry still had its page.
  FrameNotify(a, UI_WEBLINK_NOTIFY_AVAILABLE, 0, nullptr);
  FrameNotify(a, UI_WEBLINK_NOTIFY_AVAILABLE, 0, nullptr);  // once only
  FrameNotify(a, UI_WEBLINK_NOTIFY_AVAILABLE, 0, nullptr);
  Settle();
  EXPECT_TRUE(GroupShown(HELP_GROUP_SKILLS));
  EXPECT_EQ(Links(HELP_GROUP_SKILLS), (Strings{"-Game_link:Skill_51", "Game_link:Skill_50"}));
  FrameNotify(b, UI_WEBLINK_NOTIFY_AVAILABLE, 0, nullptr);
  Settle();
  EXPECT_FALSE(GroupShown(HELP_GROUP_SKILLS));
  // The count goes from 0 to 1 and has to stay there on the repeat. Otherwise the single
  // withdrawal below would leave 1 and the group would remain visible.
  FrameNotify(b, UI_WEBLINK_NOTIFY_AVAILABLE, 1, nullptr);
  FrameNotify(b, UI_WEBLINK_NOTIFY_AVAILABLE, 1, nullptr);
  Settle();
  EXPECT_TRUE(GroupShown(HELP_GROUP_SKILLS));
  FrameNotify(b, UI_WEBLINK_NOTIFY_AVAILABLE, 0, nullptr);
  Settle();
  EXPECT_FALSE(GroupShown(HELP_GROUP_SKILLS));
  // Refilling counts the new entries afresh.
  HelpGuideAddSkill(52);
  Settle();
  EXPECT_TRUE(GroupShown(HELP_GROUP_SKILLS));
  // Skills 52, 51 and 50 are listed anew, including the two whose pages were reported unavailable
  // before the refill.
  EXPECT_EQ(Links(HELP_GROUP_SKILLS).size(), 3u);
}

TEST_F(HelpGuideWndTest, SearchOpensTheWikiSearchOrItsMainPage) {
  Open();
  FrameId button = FrameGetChild(m_window, HELP_CHILD_SEARCH);
  FrameId edit   = FrameGetChild(m_window, HELP_CHILD_EDIT);
  ASSERT_TRUE(button && edit);
  // The box is still empty here, so the click opens the main page, entry 20 of the URL table,
  // instead of a search.
  FrameNotify(button, CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  wchar_t main[256];
  UrlBuildBase(20, 256, main);
  ASSERT_EQ(W().opened.size(), 1u);
  EXPECT_EQ(W().opened[0], Narrow(main));
  // The message takes a plain void pointer, hence the cast. The space in the text makes the
  // comparison cover how the search address encodes it.
  FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, const_cast<wchar_t*>(L"fire storm"), nullptr);
  // Enter in the box presses the button.
  FrameNotify(edit, CTL_EDIT_NOTIFY_ENTER, 0, nullptr);
  wchar_t search[256];
  UrlBuildSearch(L"fire storm", 256, search);
  ASSERT_EQ(W().opened.size(), 2u);
  EXPECT_EQ(W().opened[1], Narrow(search));
}

TEST_F(HelpGuideWndTest, TheOpenBitsResetWithTheLastGroup) {
  // One guild gives the group an entry; without it the group would be hidden and its list could
  // not be seen opening and closing.
  W().alliance = {L"Knights"};
  Open();
  FrameId header = FrameGetChild(Group(HELP_GROUP_GUILDS), HELP_GROUP_CHILD_HEADER);
  ASSERT_TRUE(header);
  // Value 0 from the header closes the group. The state is kept by type, so the quests group stays
  // open.
  FrameNotify(header, UI_GROUP_HEADER_NOTIFY_OPEN, 0, nullptr);
  Settle();
  EXPECT_FALSE(FrameIsShown(FrameGetChild(Group(HELP_GROUP_GUILDS), HELP_GROUP_CHILD_LIST)));
  EXPECT_FALSE(HelpGuideGroupIsOpen(HELP_GROUP_GUILDS));
  EXPECT_TRUE(HelpGuideGroupIsOpen(HELP_GROUP_QUESTS));
  Close();
  Open();
  // Closing the window destroyed the last group frame and with it the remembered state, so the
  // guilds group starts open again.
  EXPECT_TRUE(HelpGuideGroupIsOpen(HELP_GROUP_GUILDS));
  EXPECT_TRUE(FrameIsShown(FrameGetChild(Group(HELP_GROUP_GUILDS), HELP_GROUP_CHILD_LIST)));
  // Reopening a group shows its list again.
  header = FrameGetChild(Group(HELP_GROUP_GUILDS), HELP_GROUP_CHILD_HEADER);
  // Needs the header just fetched, because the earlier one went with the first window. Closing and
  // then opening checks both directions on one frame.
  FrameNotify(header, UI_GROUP_HEADER_NOTIFY_OPEN, 0, nullptr);
  FrameNotify(header, UI_GROUP_HEADER_NOTIFY_OPEN, 1, nullptr);
  EXPECT_TRUE(HelpGuideGroupIsOpen(HELP_GROUP_GUILDS));
  EXPECT_TRUE(FrameIsShown(FrameGetChild(Group(HELP_GROUP_GUILDS), HELP_GROUP_CHILD_LIST)));
}

// A guild listed by the alliance and the name table is listed once.
TEST_F(HelpGuideWndTest, AGuildNameAlreadyListedIsSkipped) {
  W().alliance = {L"Knights", L"Owls"};
  // Owls and Knights repeat the alliance, Bears repeats itself and the empty name is skipped,
  // which leaves three guilds of the seven names offered.
  W().names    = {L"Owls", L"Bears", L"Knights", L"Bears", L""};
  Open();
  // Sorted by their texts once decoded.
  EXPECT_EQ(Links(HELP_GROUP_GUILDS), (Strings{"Guild:Bears", "Guild:Knights", "Guild:Owls"}));
  // The guild client's news refill the group.
  W().names.push_back(L"Crows");
  // The added name is picked up only when this message makes the group read the table again; Crows
  // is the fourth guild.
  FrameBroadcastMessage(0x100000C6, nullptr, nullptr);
  Settle();
  EXPECT_EQ(Links(HELP_GROUP_GUILDS).size(), 4u);
}

TEST_F(HelpGuideWndTest, QuestsThenTheCurrentMission) {
  // The ids lie on both sides of the limit: 1439 is the last with a page and 1440 the first
  // without. Each quest's name is its id as a coded text.
  for (uint32_t q : {3u, 1439u, 1440u, 99999u})
    W().quests.push_back({q, TextEncodeF(8, TEXT_PARAM_STR1, std::to_wstring(q).c_str(), 0)});
  W().objectives = 1;
  W().mission    = 12;
  W().map        = 1;
  Open();
  Strings links = Links(HELP_GROUP_QUESTS);
  // Sorted here because the group orders entries by their decoded texts, and this test is about
  // which entries exist.
  std::sort(links.begin(), links.end());
  // Quest ids of 1,440 or more have no page: skipped, logged.
  EXPECT_EQ(links, (Strings{"Game_link:Mission_12", "Game_link:Quest_1439", "Game_link:Quest_3"}));
  EXPECT_TRUE(Logged("quest 1440 has no page"));
  // Without objectives the current mission is not listed; a quest's news
  // refill the group.
  W().objectives = 0;
  FrameBroadcastMessage(0x10000149, nullptr, nullptr);
  Settle();
  // Quests 3 and 1439 remain; the mission link is gone because the objectives are.
  EXPECT_EQ(Links(HELP_GROUP_QUESTS).size(), 2u);
}

// The current mission on no map (kind 2) has no entry.
TEST_F(HelpGuideWndTest, TheCurrentMissionWithoutAMapHasNoEntry) {
  // Objectives are present, so the map kind is the only reason for the missing entry.
  W().objectives = 2;
  W().mission    = 12;
  W().map        = 2;
  Open();
  EXPECT_TRUE(Links(HELP_GROUP_QUESTS).empty());
  EXPECT_FALSE(GroupShown(HELP_GROUP_QUESTS));
  EXPECT_TRUE(Logged("current mission 12 on map kind 2 has no entry"));
}

// Ids beyond the tables and visits without a map are not recorded.
TEST_F(HelpGuideWndTest, OutOfRangeVisitsAreNotRecorded) {
  struct Case {
    uint32_t mission, map;
  };
  // 877 and 5000 are refused for the mission id, although their maps would do; mission 12 is a
  // valid id and is refused for map kinds 2 and 9.
  for (Case c : {Case{877, 0}, Case{5000, 1}, Case{12, 2}, Case{12, 9}})
    HelpGuideAddMission(c.mission, c.map);
  HelpGuideAddSkill(3433);
  HelpGuideAddSkill(0xFFFFFFFFu);
  EXPECT_EQ(s_missionBroadcasts, 0u);
  EXPECT_EQ(s_skillBroadcasts, 0u);
  // Left uninitialized on purpose of the check: only the returned counts are read, and with a
  // count of 0 no element is meaningful.
  uint32_t ids[HELP_MISSIONS_KEPT], maps[HELP_MISSIONS_KEPT], skills[HELP_SKILLS_KEPT];
  EXPECT_EQ(HelpGuideGetMissions(ids, maps), 0u);
  EXPECT_EQ(HelpGuideGetSkills(skills), 0u);
  EXPECT_TRUE(Logged("mission 877 on map kind 0 not recorded"));
  EXPECT_TRUE(Logged("skill 3433 not recorded"));
  // The highest id accepted, next to the refused 3433, which pins the limit from both sides.
  HelpGuideAddSkill(3432);
  EXPECT_EQ(s_skillBroadcasts, 1u);
  // Without a context nothing is kept.
  HelpGuideContextDestroy();
  HelpGuideAddMission(5, 0);
  HelpGuideAddSkill(5);
  EXPECT_EQ(s_missionBroadcasts, 0u);
  // TearDown destroys the context, so one has to exist again when the test ends.
  HelpGuideContextCreate();
}

// A kind without a text there is logged and shows text 3.
TEST_F(HelpGuideWndTest, AMissingKindTextIsLoggedAndReplaced) {
  W().kinds[30] = 4;   // a guild hall: outposts only
  W().kinds[31] = 20;  // text 3 on game maps, unlogged
  // Mission 31 is visited first and so ends up second in the list, newest first.
  HelpGuideAddMission(31, 1);
  HelpGuideAddMission(30, 1);
  Open();
  EXPECT_EQ(Links(HELP_GROUP_MISSIONS), (Strings{"Game_link:Mission_30", "Game_link:Mission_31"}));
  EXPECT_TRUE(Logged("no type string for mission 30 and mission map 1"));
  // The fragment matches the wording of the message checked above, with 31 in place of 30. Type 20
  // leads to text 3 as a regular choice, so no message is expected.
  EXPECT_FALSE(Logged("mission 31 and"));
}

// The search row at the bottom (the button at the right, at least 100
// wide, the box 3 units left of it), the hint above it, the view filling
// the rest; the page stacked from the top.
TEST_F(HelpGuideWndTest, Layout) {
  // Gives the skills group an entry, so that it is shown and takes part in the layout measured
  // below.
  HelpGuideAddSkill(1);
  Open();
  auto rect = [](FrameId f) {
    MathRect r = {0, 0, 0, 0};
    FrameGetRect(&r, f);
    return r;
  };
  const MathRect button = rect(FrameGetChild(m_window, HELP_CHILD_SEARCH));
  const MathRect edit   = rect(FrameGetChild(m_window, HELP_CHILD_EDIT));
  const MathRect hint   = rect(FrameGetChild(m_window, HELP_CHILD_HINT));
  const MathRect view   = rect(FrameGetChild(m_window, HELP_CHILD_VIEW));
  EXPECT_EQ(button.x1, 400);
  // The y axis runs upwards: y0 is a frame's lower edge, and 0 is the bottom of the window.
  EXPECT_EQ(button.y0, 0);
  EXPECT_GE(button.x1 - button.x0, 100);
  EXPECT_FLOAT_EQ(edit.x1, button.x0 - 3);
  // Compares the centres, since the box and the button may differ in height.
  EXPECT_FLOAT_EQ((edit.y0 + edit.y1) / 2, (button.y0 + button.y1) / 2);
  EXPECT_FLOAT_EQ(hint.y0, button.y1);
  EXPECT_FLOAT_EQ(view.y0, hint.y1);
  EXPECT_FLOAT_EQ(view.y1, 480);
  // Top down: the general title, its list, a 12-unit gap, the topics' title
  // and list.
  const FrameId page = Content();
  const MathRect t0 = rect(FrameGetChild(page, HELP_CONTENT_TEXT_GENERAL));
  const MathRect l0 = rect(FrameGetChild(page, HELP_CONTENT_LIST_GENERAL));
  const MathRect t1 = rect(FrameGetChild(page, HELP_CONTENT_TEXT_TOPICS));
  const MathRect l1 = rect(FrameGetChild(page, HELP_CONTENT_LIST_TOPICS));
  EXPECT_FLOAT_EQ(t0.y0, l0.y1);
  // The list's lower edge minus the gap is the upper edge of the next title, again because y grows
  // upwards.
  EXPECT_FLOAT_EQ(l0.y0 - 12, t1.y1);
  EXPECT_FLOAT_EQ(t1.y0, l1.y1);
  // Keeps the edge checks from passing on an empty list of zero height.
  EXPECT_GT(l0.y1 - l0.y0, 0);
  // A group's entries are indented by 18 units.
  const MathRect entries = rect(FrameGetChild(Group(HELP_GROUP_SKILLS), HELP_GROUP_CHILD_LIST));
  // Both rectangles are in the same coordinates, so the group's own left edge is subtracted to
  // leave only the indent.
  EXPECT_FLOAT_EQ(entries.x0 - rect(Group(HELP_GROUP_SKILLS)).x0, 18);
}

}  // namespace
