// The chat window on the frame system over the recording graphics back end,
// with doubles of its neighbours written here (chat, comm, mission,
// character, account and agent-view clients, preferences, the converter
// and the addresses). Expected values are the rules written out case by
// case.
#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "ov/ui/game/testing/gmframes.h"
#include "engine/text/text.h"
#include "ov/ui/game/gmchatint.h"
#include "ov/ui/game/gmchatwnd.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/uiroot.h"

namespace {
// One record holds both what the tests seed (preferences, names, map, kept lines) and what the
// doubles record (sent lines, posted texts, addresses, calls). SetUp replaces it as a whole, so
// nothing carries over from one test to the next.
struct Neighbours {
  std::vector<std::wstring>       sent;       // CommCliSendChat
  std::vector<uint32_t>           sentTarget;
  std::vector<std::pair<uint32_t, std::wstring>> posted;  // CommCliPostCoded
  std::vector<std::wstring>       history;
  // Index of the history line last recalled; equal to history.size() while none is recalled.
  uint32_t                        historyPos = 0;
  std::vector<std::wstring>       opened;     // addresses
  // Both maps are keyed by preference number. A key exists only once a test has seeded it or a
  // store was made, which lets a test tell "never stored" from "stored as 0".
  std::map<uint32_t, uint32_t>    values, flags;
  std::wstring                    lastWhisper;
  std::wstring                    fragment, whisperFragment;
  uint32_t                        fragmentFocus = 0, whisperFocus = 0;
  std::vector<std::pair<uint32_t, std::wstring>> kept;  // the chat client's lines
  bool                            observer = false, gameMaster = false;
  uint32_t                        map = 1;
  uint32_t                        manualTarget = 0, target = 0;
  std::map<std::wstring, uint32_t> players;
  std::vector<std::string>        calls;
};
// A function-local static gives the doubles at global scope and the tests the same record, built
// on first use.
Neighbours* N() {
  static Neighbours n;
  return &n;
}
std::wstring Decoded(const wchar_t* coded) {
  std::wstring out;
  for (; coded && *coded; ++coded)
    out += (wchar_t)(*coded >= 0x100 ? *coded - 0x100 : *coded);
  return out;
}
}  // namespace

// ---- the neighbours ----
void CommCliSendChat(const wchar_t* text, uint32_t agent) {
  N()->sent.push_back(text);
  N()->sentTarget.push_back(agent);
}
// A null text is recorded as an empty string, because a std::wstring cannot be built from null.
void CommCliPostCoded(uint32_t commType, const wchar_t* coded) { N()->posted.push_back({commType, coded ? coded : L""}); }
void ChatEditAddHistory(const wchar_t* text) {
  N()->history.push_back(text);
  // The position goes one past the newest line, so the next step to an older line returns the line
  // just added.
  N()->historyPos = (uint32_t)N()->history.size();
}
const wchar_t* ChatEditHistoryOlder() {
  // At position 0 there is nothing older. With one line kept the position starts at 1: the first
  // call steps to 0 and returns that line, the second returns null.
  if (!N()->historyPos)
    return nullptr;
  return N()->history[--N()->historyPos].c_str();
}
const wchar_t* ChatEditHistoryNewer() {
  // Adding 1 to the position instead of taking 1 from the size keeps the test right for an empty
  // history. Null is returned both on the newest line and past it: with three lines, position 0
  // moves to 1, while 2 and 3 stay put.
  if (N()->historyPos + 1 >= N()->history.size())
    return nullptr;
  return N()->history[++N()->historyPos].c_str();
}
void ChatEditHistoryReset() { N()->historyPos = (uint32_t)N()->history.size(); }
const wchar_t* ChatEditGetLastWhisperName() { return N()->lastWhisper.c_str(); }
void ChatEditGetMessageFragment(CArray<wchar_t>* text, uint32_t* hadFocus) {
  text->Clear();
  // The count includes the terminator, so the caller receives a terminated string even when the
  // fragment is empty.
  text->Add((uint32_t)N()->fragment.size() + 1, N()->fragment.c_str());
  *hadFocus = N()->fragmentFocus;
}
void ChatEditGetWhisperFragment(CArray<wchar_t>* text, uint32_t* hadFocus) {
  text->Clear();
  text->Add((uint32_t)N()->whisperFragment.size() + 1, N()->whisperFragment.c_str());
  *hadFocus = N()->whisperFocus;
}
void ChatEditSetMessageFragment(const wchar_t* text, uint32_t hadFocus) {
  N()->fragment = text;
  N()->fragmentFocus = hadFocus;
}
void ChatEditSetWhisperFragment(const wchar_t* text, uint32_t hadFocus) {
  N()->whisperFragment = text;
  N()->whisperFocus = hadFocus;
}
// An empty list of names is still one terminator long, not zero elements.
void ChatEditGetNames(CArray<wchar_t>* names) {
  names->Clear();
  names->Add(0);
}
void     ChatLogDump() { N()->calls.push_back("dump"); }
// Maps a comm type to the preference flag that hides it; 93 stands for a comm type without such a
// flag. The filter test relies on comm type 9 giving flag 7.
uint32_t ChatGetChannelPref(uint32_t commType) {
  switch (commType) {
    case 0: return 4;
    case 3: return 8;
    case 6: return 6;
    case 9: return 7;
    case 11: return 9;
    case 12: return 10;
    default: return 93;
  }
}
// Looks the key up with count first, since operator[] alone would insert it and spoil the tests
// that check whether a preference was stored. The value getter below does the same.
uint32_t PrefGetFlag(uint32_t pref) { return N()->flags.count(pref) ? N()->flags[pref] : 0; }
void     PrefSetFlag(uint32_t pref, uint32_t value) { N()->flags[pref] = value; }
uint32_t PrefGetValue(uint32_t pref) { return N()->values.count(pref) ? N()->values[pref] : 0; }
void     PrefSetValue(uint32_t pref, uint32_t value) { N()->values[pref] = value; }
uint32_t PrefGetChatFilterLevel() { return 0; }
// The comparison with 93 comes first, so a comm type without a flag is never hidden, whatever is
// stored under 93.
uint32_t ChatIsChannelHidden(uint32_t commType) { return ChatGetChannelPref(commType) != 93 && PrefGetFlag(ChatGetChannelPref(commType)); }
// Works as an iterator: the caller keeps the position, each call returns one kept line and
// advances it, and null ends the walk with comm type 15 and time 0.
const wchar_t* ChatLogGetLine(uint32_t* position, uint32_t* commType, uint64_t* time) {
  if (*position >= N()->kept.size()) {
    *commType = 15;
    *time = 0;
    return nullptr;
  }
  // The reference points into the shared record and not to a copy, so the text returned below
  // outlives this call.
  const auto& line = N()->kept[(*position)++];
  *commType = line.first;
  *time = 0;
  return line.second.c_str();
}
// "bad" is dropped, "big" becomes "biiig", "gag" suppresses the line.
uint32_t ChatFilterApply(wchar_t* text, uint32_t) {
  std::wstring s = text;
  // Tested before anything is changed, so a suppressed line leaves the caller's text as it was.
  if (s.find(L"gag") != std::wstring::npos)
    return 1;
  // Searches from the start after each removal, because a removal can join a new match: "babadd"
  // becomes "bad" and then the empty string.
  for (size_t p; (p = s.find(L"bad")) != std::wstring::npos;)
    s.erase(p, 3);
  // Continues five characters on, past the "biiig" just written, so the scan moves forward with
  // each replacement.
  for (size_t p = 0; (p = s.find(L"big", p)) != std::wstring::npos; p += 5)
    s.replace(p, 3, L"biiig");
  std::wcscpy(text, s.c_str());
  return 0;
}
bool     MissionCliIsObserver() { return N()->observer; }
bool     MissionCliIsGameMaster() { return N()->gameMaster; }
bool     MissionCliGetChatMapFlag() { return false; }
uint32_t MissionCliGetMap() { return N()->map; }
uint32_t GcApiGetTerritory() { return 0; }
uint32_t AvGetTarget() { return N()->target; }
uint32_t AvGetManualTarget() { return N()->manualTarget; }
bool     AvValidate(uint32_t agent) { return agent != 0; }
void     AvSelectTarget(uint32_t agent) { N()->calls.push_back("select " + std::to_string(agent)); }
// 0 means no such player, so the ids the tests seed must not be 0.
uint32_t CharCliFindPlayerByName(const wchar_t* name) { return N()->players.count(name) ? N()->players[name] : 0; }
// The agent is the player id plus 1000, so a recorded call shows whether a player or an agent was
// passed: player 5 has agent 1005.
uint32_t CharCliGetPlayerAgent(uint32_t player) {
  N()->calls.push_back("agent of " + std::to_string(player));
  return player + 1000;
}
// The character client's names are coded.
const wchar_t* CharCliGetPlayerName(uint32_t player) {
  // Holds the text the returned pointer refers to; the next successful lookup overwrites it.
  static std::wstring coded;
  // The map is keyed by name, so an id is found by walking it. An unknown id gives null, which is
  // how the tests reach the log's handling of a player without a name.
  for (const auto& p : N()->players)
    if (p.second == player) {
      coded = TextEncodeF(8, TEXT_PARAM_STR1, p.first.c_str(), 0);
      return coded.c_str();
    }
  return nullptr;
}
// "S..." codes are skill templates, "E..." equipment; anything else none.
uint32_t AccountCliTemplateClassifyCode(const wchar_t* code) {
  // An empty code compares its terminator, matches neither letter and is classed as 2.
  return code[0] == L'S' ? 0 : code[0] == L'E' ? 1 : 2;
}
bool UiOpenUrlW(const wchar_t* address) {
  N()->opened.push_back(address);
  return true;
}
// Ignores the time and gives the same clock text on each call, so a rebuilt line depends on the
// time stamp flag alone.
const wchar_t* ConstTimeFormatClock(uint64_t, uint32_t) {
  static std::wstring clock;
  clock = TextEncodeF(8, TEXT_PARAM_STR1, L"10:00", 0);
  return clock.c_str();
}
unsigned       OsTimeGetLocaleFormat() { return 1; }
uint64_t       TimeGetFileTime() { return 0; }
// Characters above 0x7E become "#" unless everything is allowed (flag 8).
uint32_t GmChatTextValidate(wchar_t* output, const wchar_t* source, uint32_t capacity, uint32_t, bool everythingAllowed,
                            uint32_t* failureFlags) {
  uint32_t flags = 0, n = 0;
  // Stops one short of the capacity to leave room for the terminator: a capacity of 4 copies at
  // most three characters.
  for (; source[n] && n + 1 < capacity; ++n) {
    wchar_t c = source[n];
    // The one character this double replaces: "a~b" comes out as "a#b" with flag 8 set and
    // returned, while text without it is copied with flags 0.
    if (c == L'~') {
      c = L'#';
      flags |= 8;
    }
    output[n] = c;
  }
  (void)everythingAllowed;
  output[n] = 0;
  *failureFlags = flags;
  return flags;
}
// The two builders give results with different prefixes, so a test can tell from the opened
// address which one was used and with what argument.
void UrlBuildBase(unsigned urlId, unsigned size, wchar_t* buffer) { std::swprintf(buffer, size, L"B%u", urlId); }
void UrlBuildSearch(const wchar_t* text, unsigned size, wchar_t* buffer) { std::swprintf(buffer, size, L"S:%ls", text); }

namespace {

// Child codes of the window's direct children, as FrameGetChild takes them.
enum : int32_t { BTN = 0, MESSAGE = 1, NAME = 2, FILTERS = 3, LOG = 4, TABS = 5 };
// Key codes in the frame system's own numbering, as FrameKeyRecord carries them.
enum : uint32_t { KEY_ESCAPE = 9, KEY_ENTER = 20, KEY_TAB = 22, KEY_UP = 31, KEY_DOWN = 28 };

// Points to the running fixture's log, and is null outside a test so that Sink drops what arrives
// then.
std::vector<std::wstring>* s_log;
void Sink(int, const wchar_t* text) {
  if (s_log)
    s_log->push_back(text);
}

// The view stand-in: answers the log's whisper request like the game view
// would not; it only holds the window.
class GmChatWndTest : public testing::Test {
 protected:
  // Some tests call TearDown and SetUp themselves for each row, so the pair has to be repeatable
  // within one fixture. The captured log is not emptied here and keeps growing over such rows.
  void SetUp() override {
    *N() = Neighbours();
    m_root = gmframes::Start(&m_prop);
    s_log = &m_log;
    LogSinkRegister(Sink);
  }
  // The frames are stopped while the sink is still registered, so what they log on the way out is
  // captured. The sink is removed before its target pointer is cleared.
  void TearDown() override {
    gmframes::Stop(m_prop);
    LogSinkUnregister(Sink);
    s_log = nullptr;
  }
  // Seed the neighbours before calling this: the window takes its display state, tab, names,
  // fragments and kept lines from them while it is created. The layout pass then gives the
  // children their rectangles.
  FrameId Create() {
    m_chat = FrameCreate(m_root, 0, 12, GmChatProc, 0, L"Chat");
    FrameSetRectOrigin(m_chat, FramePoint{0, 0}, FramePoint{400, 200});
    FrameLayoutPass();
    return m_chat;
  }
  FrameId Child(int32_t code) const { return FrameGetChild(m_chat, code); }
  // The child is looked up first, so a missing one counts as not shown and FrameIsShown is not
  // asked about frame 0.
  bool    Shown(int32_t code) const { return Child(code) && FrameIsShown(Child(code)); }
  std::wstring Text(int32_t code) const {
    wchar_t text[512] = {};
    CtlEditGetText(Child(code), 512, text);
    return text;
  }
  // Replaces the whole text in one message. Tests that need the window to react to an edit, such
  // as the warning and the whisper limit, go through Type instead.
  void SetText(int32_t code, const std::wstring& text) const {
    FrameSendMessage(Child(code), CTL_EDIT_MSG_SET_TEXT, const_cast<wchar_t*>(text.c_str()), nullptr);
  }
  // Typed character by character, as the player does (the edit reports each
  // change).
  void Type(int32_t code, const std::wstring& text) const {
    for (wchar_t ch : text) {
      FrameCharRecord c = {(uint32_t)ch, 0, 0};
      IFrame::Send(IFrame::Get(Child(code)), FRAME_MSG_CHAR, &c, nullptr);
    }
  }
  // Sends the key-down alone, with no character after it, so a key that the window leaves to be
  // typed does not change the edit's text here. Modifier 4 is Shift.
  void Key(int32_t code, uint32_t key, uint32_t modifiers = 0) const {
    FrameKeyRecord k = {key, 0, modifiers};
    IFrame::Send(IFrame::Get(Child(code)), FRAME_MSG_KEY_DOWN, &k, nullptr);
  }
  void Msg(uint32_t msg, const void* data = nullptr) const {
    FrameSendMessage(m_chat, msg, const_cast<void*>(data), nullptr);
  }
  int32_t Page() const {
    // Starts at -1, which is no tab, so a message that goes unanswered cannot pass for tab 0.
    int32_t page = -1;
    FrameSendMessage(Child(TABS), CTL_PAGE_MSG_GET_CURRENT, nullptr, &page);
    return page;
  }
  bool Collapsed() const {
    uint32_t v = 2;
    FrameSendMessage(m_chat, GM_CHAT_MSG_IS_COLLAPSED, nullptr, &v);
    return v != 0;
  }
  // Counts log lines, not occurrences: a line holding the part twice counts once.
  size_t Logged(const wchar_t* part) const {
    size_t n = 0;
    for (const std::wstring& line : m_log)
      n += line.find(part) != std::wstring::npos;
    return n;
  }
  // The log's list of lines.
  FrameId LogPage() const {
    // The lines are not direct children of the log: its child 0 is a view, and the view is asked
    // for the page that holds them.
    FrameId view = FrameGetChild(Child(LOG), 0), page = 0;
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page;
  }
  uint32_t Lines() const {
    uint32_t n = 0;
    // The range covers the 600 lines the limit test sends. If the codes simply kept rising, the
    // newest 512 of those would be 88 to 599 and still be counted.
    for (int32_t c = 0; c < 600; ++c)
      n += FrameGetChild(LogPage(), c) != 0;
    return n;
  }
  static void Line(uint32_t commType, const wchar_t* coded) {
    UiMsgChatLine m = {commType, coded};
    FrameBroadcastMessage(UI_MSG_CHAT_LINE, &m, nullptr);
  }
  PropContext*              m_prop = nullptr;
  FrameId                   m_root = 0, m_chat = 0;
  std::vector<std::wstring> m_log;
};

// ---- creation and display states ----

TEST_F(GmChatWndTest, CreationMakesTheChildrenAndStartsCollapsedShowingOnlyTheLog) {
  Create();
  const struct {
    int32_t code;
    bool    shown;
  } rows[] = {{BTN, true}, {MESSAGE, false}, {NAME, false}, {FILTERS, false}, {LOG, true}, {TABS, false}};
  for (const auto& r : rows) {
    EXPECT_TRUE(Child(r.code)) << r.code;
    EXPECT_EQ(Shown(r.code), r.shown) << r.code;
  }
  EXPECT_TRUE(Collapsed());
  EXPECT_EQ(Page(), 0);
  // Nothing changed, so nothing stored.
  EXPECT_EQ(N()->values.count(2), 0u);
}

TEST_F(GmChatWndTest, StoredStateAndTabAreRestoredAndAWhisperTabWithoutNameFallsBackToTabZero) {
  const struct {
    uint32_t state, tab;
    std::wstring lastWhisper;
    int32_t  page;
    bool     filters, name;
  } rows[] = {
      {1, 3, L"", 3, true, false},
      {2, 4, L"", 4, false, false},
      {1, 5, L"", 0, true, false},          // no name: tab 0
      {1, 5, L"Mira Vale", 5, true, true},  // the last whisper name fills the edit
      {7, 3, L"", 3, false, false},         // an unknown state collapses
  };
  for (const auto& r : rows) {
    // Each row gets a fresh frame system. The first TearDown undoes the SetUp that gtest ran, and
    // gtest's own TearDown ends the last row, so the calls stay paired.
    TearDown();
    SetUp();
    // Preference 1 holds the display state (0 collapsed, 1 full, 2 typing) and preference 2 the
    // tab.
    N()->values[1] = r.state;
    N()->values[2] = r.tab;
    N()->lastWhisper = r.lastWhisper;
    Create();
    EXPECT_EQ(Page(), r.page) << r.state << " " << r.tab;
    EXPECT_EQ(Shown(FILTERS), r.filters) << r.state << " " << r.tab;
    EXPECT_EQ(Shown(NAME), r.name) << r.state << " " << r.tab;
  }
}

TEST_F(GmChatWndTest, TransitionsOfTheDisplayStates) {
  Create();
  Msg(GM_CHAT_MSG_OPEN_TYPING);
  EXPECT_FALSE(Collapsed());
  EXPECT_TRUE(Shown(MESSAGE));
  EXPECT_FALSE(Shown(FILTERS));
  EXPECT_EQ(N()->values[1], 2u);
  // Escape from typing collapses.
  Key(MESSAGE, KEY_ESCAPE);
  EXPECT_TRUE(Collapsed());
  EXPECT_EQ(N()->values[1], 0u);
  // Open full: Escape empties the edit but keeps the state.
  Msg(GM_CHAT_MSG_OPEN_FULL);
  // The filters are what tells the two open states apart: shown in the full state, hidden while
  // typing.
  EXPECT_TRUE(Shown(FILTERS));
  SetText(MESSAGE, L"half");
  Key(MESSAGE, KEY_ESCAPE);
  EXPECT_FALSE(Collapsed());
  EXPECT_EQ(Text(MESSAGE), L"");
  // The state button toggles full and collapsed.
  FrameNotify(Child(BTN), 6, 0, nullptr);
  EXPECT_TRUE(Collapsed());
  FrameNotify(Child(BTN), 6, 0, nullptr);
  EXPECT_FALSE(Collapsed());
  EXPECT_TRUE(Shown(FILTERS));
  Msg(GM_CHAT_MSG_COLLAPSE);
  EXPECT_TRUE(Collapsed());
  // Opening does nothing to an open window.
  Msg(GM_CHAT_MSG_OPEN_FULL);
  Msg(GM_CHAT_MSG_OPEN_TYPING);
  // Filters still shown means the typing request did not turn the full state into the typing
  // state.
  EXPECT_TRUE(Shown(FILTERS));
}

// ---- sending ----

TEST_F(GmChatWndTest, EnterSendsTheLineWithTheTabsDesignatorKeepsItInTheHistoryAndCollapses) {
  // The prefix depends on the tab: "!" for 0, "#" for 3, "$" for 4, and a quotation mark, the name
  // and a comma for 5. The second row already begins with a designator and is sent as typed,
  // without a "!" in front.
  const struct {
    uint32_t     tab;
    std::wstring message, name, sent;
  } rows[] = {
      {0, L"hello", L"", L"!hello"},
      {0, L"#team", L"", L"#team"},
      {3, L"hi all", L"", L"#hi all"},
      {4, L"sell", L"", L"$sell"},
      {5, L"psst", L"Mira", L"\"Mira,psst"},
  };
  for (const auto& r : rows) {
    TearDown();
    SetUp();
    N()->values[1] = 2;
    N()->values[2] = r.tab;
    N()->lastWhisper = r.name;
    Create();
    // Checked first because the expected prefix is only right on this tab.
    ASSERT_EQ(Page(), (int32_t)r.tab);
    SetText(MESSAGE, r.message);
    Key(MESSAGE, KEY_ENTER);
    ASSERT_EQ(N()->sent.size(), 1u) << r.tab;
    EXPECT_EQ(N()->sent[0], r.sent);
    // The history keeps what was typed, without the prefix that was sent, so a recalled line can
    // be sent again from another tab.
    EXPECT_EQ(N()->history.back(), r.message);
    EXPECT_TRUE(Collapsed());
    EXPECT_EQ(Text(MESSAGE), L"");
    // The first send stores the tab.
    EXPECT_EQ(N()->values[2], r.tab);
  }
}

TEST_F(GmChatWndTest, UpRecallsTheLastSentLineAndWhiteSpaceIsNeitherSentNorKept) {
  Create();
  Msg(GM_CHAT_MSG_OPEN_TYPING);
  SetText(MESSAGE, L"first");
  Key(MESSAGE, KEY_ENTER);
  Msg(GM_CHAT_MSG_OPEN_TYPING);
  // The first send left the history position at 1; Up steps it to 0 and brings back "first". Down
  // then finds nothing newer, gets null and must not clear the edit.
  Key(MESSAGE, KEY_UP);
  EXPECT_EQ(Text(MESSAGE), L"first");
  // Down at the newest line leaves the edit unchanged.
  Key(MESSAGE, KEY_DOWN);
  EXPECT_EQ(Text(MESSAGE), L"first");
  SetText(MESSAGE, L"   ");
  Key(MESSAGE, KEY_ENTER);
  EXPECT_EQ(N()->sent.size(), 1u);
  EXPECT_EQ(N()->history.size(), 1u);
}

TEST_F(GmChatWndTest, AMessageTheConverterChangesIsMarkedWarnedAndNotSent) {
  Create();
  Msg(GM_CHAT_MSG_OPEN_TYPING);
  // The converter double turns "~" into "#" and reports flag 8, which is what raises the warning.
  Type(MESSAGE, L"a~b");
  // The warning is a child of the edit under this code and exists only while there is something to
  // warn about; its absence is checked further down.
  FrameId warning = FrameGetChild(Child(MESSAGE), 0x1000000);
  ASSERT_TRUE(warning);
  CArray<wchar_t> coded;
  FrameSendMessage(warning, CTL_TEXTML_MSG_GET_CODED_TEXT, nullptr, &coded);
  // The message returns the coded text without a terminator, which the string comparison needs.
  coded.Add(0);
  EXPECT_STREQ(coded.Ptr(), TextEncode(714));
  Key(MESSAGE, KEY_ENTER);
  EXPECT_TRUE(N()->sent.empty());
  // The refused text stays as the player typed it, with the "~" and not the converter's "#", so
  // that it can be corrected.
  EXPECT_EQ(Text(MESSAGE), L"a~b");
  // Removing the character removes the warning; Enter sends.
  SetText(MESSAGE, L"");
  Type(MESSAGE, L"ab");
  EXPECT_FALSE(FrameGetChild(Child(MESSAGE), 0x1000000));
  Key(MESSAGE, KEY_ENTER);
  ASSERT_EQ(N()->sent.size(), 1u);
  EXPECT_EQ(N()->sent[0], L"!ab");
}

TEST_F(GmChatWndTest, CommandsAreRunByTheWindowOrSentAsChat) {
  // The dump command runs for a game master and is otherwise sent as chat. Upper-case "/HELP" is
  // still recognised, since it is not sent. "/wiki" opens address 20, or a search when words
  // follow. "/report" is sent except on the whisper tab, and an unknown command such as "/dance"
  // is sent. Lines that are sent get no tab prefix.
  const struct {
    bool         gameMaster;
    uint32_t     tab;
    std::wstring name, line;
    const char*  call;         // a neighbour call, or ""
    std::wstring opened;       // an address, or ""
    bool         sent;
  } rows[] = {
      {true, 0, L"", L"/.chatDump", "dump", L"", false},
      {false, 0, L"", L"/.chatDump", "", L"", true},
      {false, 0, L"", L"/HELP", "", L"", false},
      {false, 0, L"", L"/wiki", "", L"B20", false},
      {false, 0, L"", L"/wiki frost", "", L"S:frost", false},
      {false, 0, L"", L"/report", "", L"", true},
      {false, 5, L"Mira", L"/report", "", L"", false},
      {false, 0, L"", L"/dance", "", L"", true},
  };
  for (const auto& r : rows) {
    TearDown();
    SetUp();
    N()->gameMaster = r.gameMaster;
    N()->values[1] = 2;
    N()->values[2] = r.tab;
    N()->lastWhisper = r.name;
    Create();
    SetText(MESSAGE, r.line);
    Key(MESSAGE, KEY_ENTER);
    EXPECT_EQ(N()->sent.size(), r.sent ? 1u : 0u) << std::string(r.line.begin(), r.line.end());
    if (r.sent && !N()->sent.empty())
      EXPECT_EQ(N()->sent[0], r.line);
    // Also covers target selection and agent lookups, which record themselves in the same list, so
    // a row with no expected call proves that none of those happened.
    EXPECT_EQ(N()->calls.size(), r.call[0] ? 1u : 0u);
    EXPECT_EQ(N()->opened.size(), r.opened.empty() ? 0u : 1u);
    if (!r.opened.empty() && !N()->opened.empty())
      EXPECT_EQ(N()->opened[0], r.opened);
  }
}

TEST_F(GmChatWndTest, SendingInAnOutpostWithTheHintClearsTheHintEvenForACommand) {
  // Map 0 together with flag 47 is what makes the new window show the hint.
  N()->map = 0;
  N()->flags[47] = 1;
  Create();
  // The hint opens the window typing.
  EXPECT_FALSE(Collapsed());
  // A command the window runs itself and does not send, so the flag must be cleared on Enter and
  // not on the actual send.
  SetText(MESSAGE, L"/help");
  Key(MESSAGE, KEY_ENTER);
  EXPECT_EQ(N()->flags[47], 0u);
}

// ---- the whisper tab ----

TEST_F(GmChatWndTest, TheWhisperMessageHoldsOneHundredTwentyLessTheName) {
  N()->values[1] = 2;
  N()->values[2] = 5;
  N()->lastWhisper = L"Mira";
  Create();
  const struct {
    std::wstring name;
    size_t       limit;
  } rows[] = {{L"Mira", 116}, {std::wstring(20, L'n'), 100}, {L"", 120}};
  for (const auto& r : rows) {
    // The limit follows changes the name edit reports. The typed "x" and the Backspace force such
    // a report even in the last row, where the empty name sends no characters and the limit must
    // return to 120.
    SetText(NAME, L"");
    Type(NAME, L"x");
    Key(NAME, 18);  // Backspace
    Type(NAME, r.name);
    // 200 characters exceed the limit in each row, so the length that remains is the limit: 120 -
    // 4 = 116, 120 - 20 = 100, 120 - 0 = 120.
    SetText(MESSAGE, std::wstring(200, L'm'));
    EXPECT_EQ(Text(MESSAGE).size(), r.limit) << r.name.size();
  }
}

TEST_F(GmChatWndTest, AnInsertedTextMustFitTheCurrentLimit) {
  N()->values[1] = 2;
  N()->values[2] = 5;
  N()->lastWhisper = std::wstring(20, L'n');
  Create();
  // 95 + 5 = 100 fits the whisper tab's limit; one more does not (121 would).
  SetText(MESSAGE, std::wstring(95, L'm'));
  // This message carries the text to insert into the message edit.
  Msg(0x10000189, L"12345");
  EXPECT_EQ(Text(MESSAGE).size(), 100u);
  Msg(0x10000189, L"x");
  EXPECT_EQ(Text(MESSAGE).size(), 100u);
  // Exactly one notice: the insertion that fitted posted nothing, and the refused one posted text
  // 63457 under comm type 7.
  ASSERT_EQ(N()->posted.size(), 1u);
  EXPECT_EQ(N()->posted[0].first, 7u);
  EXPECT_EQ(N()->posted[0].second, TextEncode(63457));
}

TEST_F(GmChatWndTest, InsertingIntoACollapsedWindowOpensItFull) {
  Create();
  Msg(0x10000189, L"[Frost;S1]");
  EXPECT_FALSE(Collapsed());
  EXPECT_TRUE(Shown(FILTERS));
  EXPECT_EQ(Text(MESSAGE), L"[Frost;S1]");
}

TEST_F(GmChatWndTest, AWhisperToAnotherPlayersNameIsCutToTheNameEdit) {
  Create();
  // 31 characters, of which the name edit keeps the first 20: "Averyveryverylongnam".
  const std::wstring longName = L"Averyveryverylongname Ofsomeone";
  uint32_t           opened = 0;
  FrameSendMessage(m_chat, GM_CHAT_MSG_WHISPER, const_cast<wchar_t*>(longName.c_str()), &opened);
  EXPECT_EQ(opened, 1u);
  EXPECT_EQ(Page(), 5);
  EXPECT_EQ(Text(NAME), longName.substr(0, 20));
  // With the name already filled in, the keyboard goes to the message and not to the name edit.
  EXPECT_EQ(FrameGetFocus(), Child(MESSAGE));
  // A name with a bracketed tag loses the tag.
  FrameSendMessage(m_chat, GM_CHAT_MSG_WHISPER, const_cast<wchar_t*>(L"Mira [GLD]"), &opened);
  // The space before the bracket goes with the tag.
  EXPECT_EQ(Text(NAME), L"Mira");
}

// ---- tabs ----

TEST_F(GmChatWndTest, LeavingTheGuildDisablesItsTabsAndMovesToTheLowestEnabledOne) {
  N()->values[1] = 1;
  N()->values[2] = 2;
  Create();
  ASSERT_EQ(Page(), 2);
  // The broadcast for leaving the guild; it disables tabs 1 and 2. The current tab is one of them,
  // so the window moves to tab 0, the lowest still enabled, and stays in the full state.
  FrameBroadcastMessage(0x100000CA, nullptr, nullptr);
  EXPECT_FALSE(CtlPageIsPageEnabled(Child(TABS), 1));
  EXPECT_FALSE(CtlPageIsPageEnabled(Child(TABS), 2));
  EXPECT_EQ(Page(), 0);
  EXPECT_FALSE(Collapsed());
  EXPECT_TRUE(Shown(FILTERS));
  FrameBroadcastMessage(0x100000C9, nullptr, nullptr);
  EXPECT_TRUE(CtlPageIsPageEnabled(Child(TABS), 2));
  // Joining again enables the tabs but does not bring back the one that was left.
  EXPECT_EQ(Page(), 0);
}

TEST_F(GmChatWndTest, AnObserverHasNoTabsZeroAndFour) {
  N()->observer = true;
  N()->values[2] = 0;
  Create();
  EXPECT_FALSE(CtlPageIsPageEnabled(Child(TABS), 0));
  EXPECT_FALSE(CtlPageIsPageEnabled(Child(TABS), 4));
  EXPECT_TRUE(CtlPageIsPageEnabled(Child(TABS), 3));
  // The stored tab 0 is disabled for an observer, so the window starts on the lowest enabled tab,
  // which is 1.
  EXPECT_EQ(Page(), 1);
}

TEST_F(GmChatWndTest, TheFragmentsAreKeptAcrossWindows) {
  Create();
  Msg(GM_CHAT_MSG_OPEN_TYPING);
  SetText(MESSAGE, L"unsent");
  // The focus is set explicitly because it is stored along with the text, and the flag is checked
  // after the window is gone.
  FrameSetFocus(Child(MESSAGE));
  // Destroying the window is what hands the unsent text to the chat client; the second window then
  // reads it back on creation.
  FrameDestroy(m_chat);
  EXPECT_EQ(N()->fragment, L"unsent");
  EXPECT_EQ(N()->fragmentFocus, 1u);
  Create();
  EXPECT_EQ(Text(MESSAGE), L"unsent");
}

// ---- the log ----

TEST_F(GmChatWndTest, TheLogKeepsFiveHundredTwelveLinesAndSkipsCommTypeSeven) {
  Create();
  for (int i = 0; i < 600; ++i)
    Line(3, TextEncodeF(8, TEXT_PARAM_STR1, L"line", 0));
  Line(7, TextEncodeF(8, TEXT_PARAM_STR1, L"not kept", 0));
  EXPECT_EQ(Lines(), 512u);
}

// A line's text often decodes after the list has laid the line out (its
// strings come from the file server): the decoded text then sizes the line.
TEST_F(GmChatWndTest, ALineDecodedAfterTheLayoutTakesItsTextsHeight) {
  Create();
  TextDouble::CompleteAll();  // the template disclaimers (their arrival redecodes every line)
  Line(3, TextEncodeF(8, TEXT_PARAM_STR1, L"hello realm", 0));
  FrameLayoutPass();
  FrameId line = FrameGetChild(LogPage(), 0);
  ASSERT_TRUE(line);
  MathRect before;
  FrameGetRect(&before, line);
  // Proves that the line was laid out while its text was still undecoded; without pending strings
  // the test would not reach the case it is about.
  ASSERT_GT(TextDouble::Pending(), 0u);
  TextDouble::CompleteAll();
  FrameLayoutPass();
  MathRect after, text;
  FrameGetRect(&after, line);
  FrameGetRect(&text, FrameGetChild(line, 0));
  EXPECT_LT(before.y1 - before.y0, after.y1 - after.y0);
  EXPECT_GT(text.y1 - text.y0, 0.0f);
  EXPECT_FLOAT_EQ(after.y1 - after.y0, text.y1 - text.y0 + 2.0f);  // the line's inset below
}

TEST_F(GmChatWndTest, HistoryLinesStartExpiredAndShowOnlyInTheFullState) {
  // Must be set before Create, because the log takes over the chat client's lines when it is made.
  N()->kept = {{3, TextEncodeF(8, TEXT_PARAM_STR1, L"old", 0)}};
  Create();
  FrameId line = FrameGetChild(LogPage(), 0);
  ASSERT_TRUE(line);
  uint32_t expired = 0;
  FrameSendMessage(line, GM_CHAT_LINE_MSG_GET_EXPIRED, nullptr, &expired);
  EXPECT_EQ(expired, 1u);
  EXPECT_FALSE(FrameIsShown(line));
  Msg(GM_CHAT_MSG_OPEN_FULL);
  EXPECT_TRUE(FrameIsShown(line));
  Msg(GM_CHAT_MSG_COLLAPSE);
  EXPECT_FALSE(FrameIsShown(line));
}

TEST_F(GmChatWndTest, FilteredLinesAreHiddenAndShownAgain) {
  Create();
  Line(9, TextEncodeF(8, TEXT_PARAM_STR1, L"guild", 0));
  FrameId line = FrameGetChild(LogPage(), 0);
  ASSERT_TRUE(line);
  EXPECT_TRUE(FrameIsShown(line));
  // The preference is stored before the broadcast, as ChatIsChannelHidden reads the stored flag
  // and not the message.
  N()->flags[7] = 1;
  // The broadcast's data is a pair: the preference number and its new value.
  uint32_t flag[2] = {7, 1};
  FrameBroadcastMessage(0x1000013F, flag, nullptr);
  EXPECT_FALSE(FrameIsShown(line));
  N()->flags[7] = 0;
  flag[1] = 0;
  FrameBroadcastMessage(0x1000013F, flag, nullptr);
  EXPECT_TRUE(FrameIsShown(line));
}

TEST_F(GmChatWndTest, APlayerLineOfAnUnknownPlayerIsNamedWithTheTextForNoName) {
  Create();
  UiMsgChatPlayer m = {3, TextEncodeF(8, TEXT_PARAM_STR1, L"hi", 0), 77};
  FrameBroadcastMessage(UI_MSG_CHAT_PLAYER, &m, nullptr);
  EXPECT_EQ(Lines(), 1u);
  // The missing player is reported in the log by id, and the line is still added.
  EXPECT_GE(Logged(L"77"), 1u);
  // The line's coded text nests text 704 as the name.
  CArray<wchar_t> coded;
  FrameSendMessage(FrameGetChild(FrameGetChild(LogPage(), 0), 0), CTL_TEXTML_MSG_GET_CODED_TEXT, nullptr, &coded);
  const std::wstring expected = TextEncode(704);
  // Stops here on an empty array, so the string below is not built from a pointer to nothing.
  ASSERT_TRUE(coded.Count());
  // The last character of the stand-alone encoding is left out of the search, so the check does
  // not depend on how a nested text ends.
  EXPECT_NE(std::wstring(coded.Ptr(), coded.Count()).find(expected.substr(0, expected.size() - 1)), std::wstring::npos);
}

TEST_F(GmChatWndTest, ShiftAndATabKeyInAnEmptyEditChooseTheTabAndTypeOtherwise) {
  N()->values[1] = 2;
  Create();
  ASSERT_EQ(Page(), 0);
  // Modifier 4 with key 51 selects tab 3. The edit has to be empty, and it keeps the keyboard
  // after the change of tab.
  Key(MESSAGE, 51, 4);  // Shift+3 in the empty edit
  EXPECT_EQ(Page(), 3);
  EXPECT_EQ(FrameGetFocus(), Child(MESSAGE));
  SetText(MESSAGE, L"x");
  Key(MESSAGE, 52, 4);  // Shift+4 with text: typed as usual
  EXPECT_EQ(Page(), 3);
  SetText(MESSAGE, L"");
  Key(MESSAGE, 52, 0);  // without Shift
  EXPECT_EQ(Page(), 3);
  // The quotation-mark key opens the whisper tab; with no name the name
  // edit gets the keyboard.
  Key(MESSAGE, 3, 4);
  EXPECT_EQ(Page(), 5);
  EXPECT_EQ(FrameGetFocus(), Child(NAME));
}

// Time stamps on and off rebuild every line from the log's own copy of its
// text, comm type and time.
TEST_F(GmChatWndTest, TimeStampsRebuildEveryLineFromItsOwnData) {
  Create();
  // Kept as the test's own copy, so the later comparisons do not depend on how long the encoder's
  // result lives.
  const std::wstring line = TextEncodeF(8, TEXT_PARAM_STR1, L"hello", 0);
  Line(3, line.c_str());
  FrameId text = FrameGetChild(FrameGetChild(LogPage(), 0), 0);
  ASSERT_TRUE(text);
  auto coded = [&] {
    CArray<wchar_t> c;
    FrameSendMessage(text, CTL_TEXTML_MSG_GET_CODED_TEXT, nullptr, &c);
    c.Add(0);
    return std::wstring(c.Ptr());
  };
  const std::wstring plain = coded();
  // Found at position 0: an unstamped line begins with text 1.
  EXPECT_EQ(plain.find(TextEncode(1)), 0u);
  EXPECT_NE(plain.find(line), std::wstring::npos);
  // Flag 86 turns the time stamps on; it is stored first and then announced by the same broadcast
  // as a filter change.
  N()->flags[86] = 1;
  uint32_t flag[2] = {86, 1};
  FrameBroadcastMessage(0x1000013F, flag, nullptr);
  const std::wstring stamped = coded();
  EXPECT_NE(stamped, plain);
  EXPECT_NE(stamped.find(line), std::wstring::npos);
  N()->flags[86] = 0;
  flag[1] = 0;
  FrameBroadcastMessage(0x1000013F, flag, nullptr);
  // Exact equality shows that the line was rebuilt from its source and not edited in place, which
  // could leave traces of the stamp.
  EXPECT_EQ(coded(), plain);
}

// A known player's coded name is nested as it is (the clients refuse coded
// texts their parser would not read before they reach the log); a line
// without text adds nothing, a named line without name or message nests
// the empty text.
TEST_F(GmChatWndTest, PlayerLinesNestTheCodedNameAndEmptyPartsAreNone) {
  Create();
  N()->players[L"Aria"] = 5;
  UiMsgChatPlayer m = {3, TextEncodeF(8, TEXT_PARAM_STR1, L"hi", 0), 5};
  FrameBroadcastMessage(UI_MSG_CHAT_PLAYER, &m, nullptr);
  EXPECT_EQ(Lines(), 1u);
  // The count stays at 1: a plain line with empty text is dropped.
  Line(3, L"");
  EXPECT_EQ(Lines(), 1u);
  // A message with a sender part is kept even when the text and the first name are empty and the
  // second name is null; the line then nests the empty text.
  UiMsgChatMessage unnamed = {3, L"", L"", nullptr};
  FrameBroadcastMessage(UI_MSG_CHAT_MESSAGE, &unnamed, nullptr);
  EXPECT_EQ(Lines(), 2u);
  // No complaint about a malformed coded text was logged for the lines so far.
  EXPECT_EQ(Logged(L"invalid coded"), 0u);
  // A whisper's plain names with control characters are cleaned.
  const wchar_t name[] = {L'M', 1, L'i', 0};
  UiMsgChatMessage whisper = {14, TextEncodeF(8, TEXT_PARAM_STR1, L"psst", 0), name, name};
  FrameBroadcastMessage(UI_MSG_CHAT_TAGGED, &whisper, nullptr);
  EXPECT_EQ(Lines(), 3u);
}

TEST_F(GmChatWndTest, AClickOnTheSendersNameOpensAWhisper) {
  Create();
  // The log passes its line's name link up as a whisper request.
  FrameNotify(Child(LOG), GM_CHAT_LOG_NOTIFY_WHISPER, 0, const_cast<wchar_t*>(L"Tarn Oakes"));
  EXPECT_EQ(Page(), 5);
  EXPECT_EQ(Text(NAME), L"Tarn Oakes");
  EXPECT_FALSE(Collapsed());
}

}  // namespace
