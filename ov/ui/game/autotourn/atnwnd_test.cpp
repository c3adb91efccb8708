// The tournament window's frames on the frame system over the recording
// graphics back end and the coded-text double, with doubles of the mission
// client's tournament tables, the preferences and the constant tables
// (testing/atn_doubles.cpp).
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "engine/controls/controls.h"
#include "engine/frame/testing/doubles.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/autotourn/atnwnd.h"
#include "ov/ui/game/autotourn/testing/atn_doubles.h"
#include "ov/ui/game/gmwindows.h"

namespace {

using namespace atn_doubles;

// The sink is a plain function without a context argument, so it reaches the running test's log
// through this pointer. It is null outside SetUp and TearDown.
std::vector<std::string>* s_log;
// Each wide character is cut to one byte. That is enough for matching ASCII fragments with Logged,
// but other characters would not survive it.
void Sink(int, const wchar_t* text) {
  if (!s_log)
    return;
  std::string narrow;
  for (const wchar_t* p = text; *p; ++p)
    narrow += (char)*p;
  s_log->push_back(narrow);
}

// Hears the window's open and close broadcast.
int ListenerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // A broadcast without data is not recorded, so shownBroadcasts holds only real 1 or 0 values, in
  // the order they arrived.
  if (hdr->msgId == ATN_UI_SHOWN && data)
    W().shownBroadcasts.push_back(*static_cast<const uint32_t*>(data));
  return FrameCallNextProc(hdr, data, result);
}

// Each test fills the doubles' world through W(), opens the window, drives it with notifications,
// messages and broadcasts, then reads the resulting frame tree, requests, preferences and log.
// Frames are looked up by child code on every call, so the helpers follow m_window when a test
// destroys the window and opens another.
class AtnWndTest : public testing::Test {
 protected:
  void SetUp() override {
    m_prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(m_prop);
    // The world and both doubles are emptied before the frame system starts, so nothing left by an
    // earlier test is counted.
    ClearWorld();
    GrDouble::Reset();
    TextDouble::Reset();
    FrameInit(GrDouble::Device());
    FrameOnSizeEvent(1000, 800);
    m_root = FrameCreate(0, 0, 0, nullptr, 0, nullptr);
    FrameSetRectOrigin(m_root, FramePoint{0, 0}, FramePoint{1000, 800});
    // The listener exists before any window is opened; otherwise the opening broadcast would be
    // missed.
    m_listener = FrameCreate(m_root, 0, 90, ListenerProc, 0, nullptr);
    FrameRegisterMessage(m_listener, ATN_UI_SHOWN);
    s_log = &m_log;
    LogSinkRegister(Sink);
    AtnContextCreate();
  }
  void TearDown() override {
    // Teardown keeps the log sink and the world until the frames are gone. A window still open is
    // closed by the shutdown, and what it logs or broadcasts then still has somewhere to go.
    AtnContextDestroy();
    FrameShutdown();
    LogSinkUnregister(Sink);
    s_log = nullptr;
    TextFreeScratch();
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
    ClearWorld();
  }
  // Overwrites m_window, so a test that opens several windows destroys each one before the next
  // call. The default height leaves room for the detail pane.
  void Open(float height = 700) {
    m_window = FrameCreate(m_root, 0x20, 55, GmAutoTournProc, 0, L"AutoTourn");
    FrameSetRectOrigin(m_window, FramePoint{0, 0}, FramePoint{600, height});
    Settle();
  }
  // Text completion and layout alternate, so text first requested during one layout pass is
  // completed and laid out in a later round. The count is fixed at three; a longer chain of
  // dependent changes would need more rounds.
  void Settle() {
    for (int i = 0; i < 3; ++i) {
      TextDouble::CompleteAll();
      FrameLayoutPass();
    }
  }
  // Rendered frames over the given milliseconds, 100 ms apart.
  void Elapse(uint32_t ms) {
    // Time moves in whole steps, so a value that is not a multiple of 100 is rounded up: 150 runs
    // two steps, 200 ms in all.
    for (uint32_t t = 0; t < ms; t += 100) {
      FrameOnUpdateEvent(100);
      FrameOnFrameEvent(m_sample);
    }
  }
  // Gives 0 for a null view or one that does not answer, which lets Rows and Categories chain
  // lookups; Items then turns the 0 into an empty list.
  static FrameId Page(FrameId view) {
    FrameId page = 0;
    if (view)
      FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page;
  }
  // Lists the children of a frame list in display order as {code, frame}. It asks for the first
  // item, then repeatedly for the one after the last code seen.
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
      // The current code goes in as the anchor and the same variable receives the next item's
      // code. Because next starts at 0, a request past the last item ends the loop.
      CtlFrameListRelative after = {CTL_FRAMELIST_AFTER, code, &next, &code};
      FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &after, nullptr);
      item = next;
    }
    return out;
  }
  FrameId ListPane() const { return FrameGetChild(m_window, 1); }
  FrameId PartiesPane() const { return FrameGetChild(m_window, 0); }
  FrameId TournList() const { return FrameGetChild(ListPane(), 3); }
  FrameId Rows() const { return Page(FrameGetChild(TournList(), 0)); }
  // A row's code is its tournament id, so the string shows both which rows exist and their order.
  std::string RowCodes() const {
    std::string out;
    for (auto& r : Items(Rows()))
      out += (out.empty() ? "" : ",") + std::to_string(r.first);
    return out;
  }
  // Returns -1 when no row is selected.
  int32_t Selected() const {
    int32_t code = -1;
    return CtlFrameListGetSelection(Rows(), &code) ? code : -1;
  }
  FrameId Categories() const { return Page(FrameGetChild(FrameGetChild(PartiesPane(), 6), 0)); }
  // The party rows as "category:mode,mode|category:..." (modes 0..4).
  std::string Listing() const {
    std::string out;
    for (auto& c : Items(Categories())) {
      out += (out.empty() ? "" : "|") + std::to_string(c.first) + ":";
      bool first = true;
      // Child 1 of a category holds its rows; child 0 is its header.
      for (auto& r : Items(FrameGetChild(c.second, 1))) {
        // 9 lies outside the valid modes, so a row that fails to answer shows up in the listing
        // instead of passing as mode 0.
        uint32_t mode = 9;
        FrameSendMessage(r.second, ATN_PROW_MSG_GET_MODE, nullptr, &mode);
        out += (first ? "" : ",") + std::to_string(mode);
        first = false;
      }
    }
    return out;
  }
  // Sends the button's click notification directly, without mouse input, and settles so that
  // callers can check the result at once.
  void Click(FrameId pane, int32_t button) {
    FrameNotify(FrameGetChild(pane, button), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
    Settle();
  }
  // The game view's message 70: the record {tournament id}.
  void ShowOn(uint32_t id) {
    const uint32_t record[1] = {id};
    FrameSendMessage(m_window, ATN_WND_MSG_SHOW_TOURNAMENT, const_cast<uint32_t*>(record), nullptr);
  }
  // Does not settle. Tests that depend on new text or layout call Settle afterwards.
  static void Broadcast(uint32_t id, const uint32_t* words = nullptr) {
    FrameBroadcastMessage(id, const_cast<uint32_t*>(words), nullptr);
  }
  // Searches every line since SetUp, so a match may come from an earlier step of the same test.
  bool Logged(const std::string& part) const {
    for (const std::string& line : m_log)
      if (line.find(part) != std::string::npos)
        return true;
    return false;
  }

  PropContext*             m_prop = nullptr;
  FrameId                  m_root = 0, m_window = 0, m_listener = 0;
  uint32_t                 m_sample[2] = {};
  std::vector<std::string> m_log;
};

TEST_F(AtnWndTest, RebuildSelectsTheFirstRowOnceAndDropsRemovedTournaments) {
  // The arguments are id, start, period, total, done and number of instances. Here 12 and 30 share
  // start 500 and are ordered by id, while 7 starts at 900 and comes last despite its lower id.
  AddTourn(30, 500, 0, 4, 0, 2);
  AddTourn(7, 900, 0, 4, 0, 2);
  AddTourn(12, 500, 0, 4, 0, 2);
  // Maps a tournament to the instance the player's own party is entered in.
  W().own[30] = 2;
  Open();
  // Earliest start first, ties by id; the first row selected.
  EXPECT_EQ("12,30,7", RowCodes());
  // The player's party is entered in tournament 30: its row's marker.
  for (auto& row : Items(Rows()))
    EXPECT_EQ(row.first == 30, FrameGetChild(row.second, 2) != 0) << row.first;
  W().own.clear();
  Broadcast(ATN_UI_ENTRIES_CHANGED);
  for (auto& row : Items(Rows()))
    EXPECT_FALSE(FrameGetChild(row.second, 2)) << row.first;
  EXPECT_EQ(12, Selected());
  EXPECT_TRUE(FrameIsEnabled(FrameGetChild(ListPane(), 1))) << "the view button";
  // Selecting a row other than the first makes the later check meaningful: a rebuild that
  // reselected the first row would give 40, not 7.
  CtlFrameListSelectItem(Rows(), 7);
  Settle();
  // A removed tournament loses its row; the selection stays.
  RemoveTourn(30);
  AddTourn(40, 100, 0, 4, 0, 2);
  Broadcast(ATN_UI_TOURNAMENTS_CHANGED);
  Settle();
  EXPECT_EQ("40,12,7", RowCodes());
  EXPECT_EQ(7, Selected());
  // The count and the enumeration disagree, a record has id 0: skipped.
  AddTourn(0, 50, 0, 4, 0, 2);
  // Makes the reported count differ from what the enumeration yields. The id 0 record has start
  // 50, so it would head the list if it were accepted.
  W().countDelta = 3;
  Broadcast(ATN_UI_TOURNAMENTS_CHANGED);
  Settle();
  EXPECT_EQ("40,12,7", RowCodes());
  EXPECT_TRUE(Logged("has no record"));
  EXPECT_TRUE(Logged("id 0"));
  // An empty table removes every row; nothing is selected again.
  for (auto& t : W().tourns)
    delete t.second;
  // The map holds raw pointers, so the records are deleted before the entries are cleared.
  W().tourns.clear();
  W().countDelta = 0;
  Broadcast(ATN_UI_TOURNAMENTS_CHANGED);
  Settle();
  EXPECT_EQ("", RowCodes());
  AddTourn(5, 10, 0, 4, 0, 2);
  Broadcast(ATN_UI_TOURNAMENTS_CHANGED);
  Settle();
  EXPECT_EQ(5, Selected()) << "the list was empty: its first row is selected";
}

TEST_F(AtnWndTest, DetailHiddenWhenTallerThanHalfTheList) {
  AddTourn(3, 500, 0, 4, 0, 2);
  struct Case {
    float height;
    bool  shown;
  } const cases[] = {{700, true}, {120, false}};
  // Only the window height differs between the cases: at 700 the detail fits within half of the
  // list, at 120 it does not.
  for (const Case& c : cases) {
    Open(c.height);
    EXPECT_EQ(c.shown, FrameIsShown(FrameGetChild(TournList(), 1))) << c.height;
    FrameDestroy(m_window);
  }
}

TEST_F(AtnWndTest, TinyWindowsLayOutWithoutFault) {
  AddTourn(3, 500, 0, 4, 2, 1);
  W().entries[{3, 1}] = {Entry(L"A", 1, 1, 1), Entry(L"B", 0, 1, 1)};
  const FramePoint sizes[] = {{40, 30}, {600, 40}, {30, 700}, {0, 0}};
  for (const FramePoint& s : sizes) {
    Open();
    // The window opens at full size and is then shrunk, so an existing layout has to cope with
    // sizes down to 0 by 0. The click that follows puts the parties pane through the same.
    FrameSetRectOrigin(m_window, FramePoint{0, 0}, s);
    Settle();
    Click(ListPane(), 1);
    EXPECT_TRUE(FrameIsShown(PartiesPane())) << s.x << "x" << s.y;
    FrameDestroy(m_window);
  }
}

TEST_F(AtnWndTest, ViewingATournamentRequestsItsPartiesEveryFiveSeconds) {
  AddTourn(3, 500, 0, 4, 0, 3);
  W().own[3] = 2;
  Open();
  EXPECT_TRUE(W().requests.empty()) << "no request in the list";
  Click(ListPane(), 1);
  EXPECT_TRUE(FrameIsShown(PartiesPane()));
  EXPECT_FALSE(FrameIsShown(ListPane()));
  // The player's own instance; the drop list offers instances 1..3.
  EXPECT_EQ((std::vector<std::string>{"3/2"}), W().requests);
  FrameId drop = FrameGetChild(PartiesPane(), 4);
  uint32_t count = 0;
  FrameSendMessage(drop, CTL_DROPLIST_MSG_GET_COUNT, nullptr, &count);
  EXPECT_EQ(3u, count);
  // The drop list counts from 0, so index 1 is instance 2, the player's own.
  EXPECT_EQ(1, CtlDropListGetSelection(drop));
  // The timer repeats the request after 5 s.
  Elapse(5100);
  EXPECT_EQ(2u, W().requests.size());
  // A party list arriving restarts it.
  Elapse(4000);
  const uint32_t arrived[2] = {3, 2};
  Broadcast(ATN_UI_PARTIES_ARRIVED, arrived);
  Elapse(4000);
  // 8100 ms have passed since the last request, more than the 5 s interval. The count stays at 2
  // only because the arrival at 4100 ms restarted the timer.
  EXPECT_EQ(2u, W().requests.size());
  Elapse(1100);
  EXPECT_EQ(3u, W().requests.size());
  // Another instance's list changes nothing.
  const uint32_t other[2] = {3, 1};
  Elapse(4000);
  Broadcast(ATN_UI_PARTIES_ARRIVED, other);
  Elapse(1100);
  // The timer had run 4100 ms when the list of instance 1 arrived. Had that restarted it, only
  // 1100 ms would have passed by now and there would be no fourth request.
  EXPECT_EQ(4u, W().requests.size());
  // Choosing instance 3 asks for it and is remembered.
  FrameNotify(drop, CTL_DROPLIST_NOTIFY_SELECTED, 2, nullptr);
  // The notification's value 2 is an index from 0, hence instance 3.
  EXPECT_EQ("3/3", W().requests.back());
  Click(PartiesPane(), 1);  // back
  EXPECT_TRUE(FrameIsShown(ListPane()));
  Click(ListPane(), 1);
  EXPECT_EQ("3/3", W().requests.back()) << "the last instance is remembered";
  // Until the game UI context is reset.
  AtnContextReset();
  // With the remembered instance gone, viewing falls back to the player's own instance, 2.
  Click(PartiesPane(), 1);
  Click(ListPane(), 1);
  EXPECT_EQ("3/2", W().requests.back());
}

TEST_F(AtnWndTest, OrderMenuAndPairedRows) {
  // With period 0 the state follows from done against total: 0 of 4 is state 1, 2 of 4 is state 2
  // and 4 of 4 is state 3. Period 1 gives state 0 whatever the order preference.
  struct Case {
    uint32_t    period, total, done, order;
    bool        menu;
    std::string listing;
  } const cases[] = {
      {1, 4, 0, 0, false, "0:4,4,4,4,4,4"},           // state 0: server order, every party, no menu
      {0, 4, 0, 0, true, "1:0,1,2,3,4"},              // state 1 paired; kind 2 not in category 1
      {0, 4, 0, 1, true, "1:4,4,4,4,4"},              // server order
      {0, 4, 2, 0, true, "1:0,1,2,3,4|2:4,4,4,4,4,4"},  // state 2: every party again in category 2
      {0, 4, 4, 0, true, "2:0,1,2,3,4,4"},            // state 3: kind 2 included
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.period << " " << c.done << " " << c.order);
    AddTourn(3, 500, c.period, c.total, c.done, 1);
    W().values[ATN_PREF_PARTY_SORT] = c.order;
    // The second argument is the index of the partner. A and B name each other, as do C and D,
    // giving modes 0,1 and 2,3. E names B, but B names A, so E is listed as a single, mode 4. F
    // has no partner, and its last argument of 0 keeps it out of category 1.
    W().entries[{3, 1}] = {Entry(L"A", 1, 1, 1), Entry(L"B", 0, 1, 1), Entry(L"C", 3, 1, 1), Entry(L"D", 2, 1, 1),
                           Entry(L"E", 1, 1, 1), Entry(L"F", -1, 1, 0)};
    Open();
    ShowOn(3);
    Settle();
    EXPECT_EQ(c.menu, FrameIsShown(FrameGetChild(PartiesPane(), 5)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(PartiesPane(), 1))) << "opened on a tournament: no back button";
    EXPECT_EQ(c.listing, Listing());
    FrameDestroy(m_window);
  }
  // Choosing an order stores it and lists again.
  AddTourn(3, 500, 0, 4, 0, 1);
  // Starts from server order so that choosing pairs below is a visible change.
  W().values[ATN_PREF_PARTY_SORT] = 1;
  Open();
  Click(ListPane(), 1);
  EXPECT_EQ("1:4,4,4,4,4", Listing());
  // The menu opened by its button offers server order (1), then pairs (0).
  FrameId menu = FrameGetChild(PartiesPane(), 5), button = 0;
  FrameSendMessage(menu, UI_DROPMENU_MSG_GET_BUTTON, nullptr, &button);
  ASSERT_TRUE(button);
  // This notification from the menu's button opens the menu; its entries can be read only
  // afterwards. Each entry carries its order value as user data.
  FrameNotify(button, FRAME_NOTIFY_EX + 1, 0, nullptr);
  std::vector<uint32_t> offered;
  for (auto& entry : Items(FrameGetChild(menu, 1)))
    offered.push_back(FrameGetUserData(entry.second));
  EXPECT_EQ((std::vector<uint32_t>{1, 0}), offered);
  // The value is the order itself, not a position in the menu: 0 means pairs although that entry
  // is listed second.
  FrameNotify(menu, UI_DROPMENU_NOTIFY_CHOSEN, 0, nullptr);
  Settle();
  EXPECT_EQ(0u, W().values[ATN_PREF_PARTY_SORT]);
  EXPECT_EQ("1:0,1,2,3,4", Listing());
  // The first row of each pair shades both rows, A then B, and draws the
  // bracket; singles draw nothing.
  GrDouble::Reset();
  Elapse(100);
  // Paired rows keep 11 units at x0 and 4 toward their partner.
  {
    auto cats = Items(Categories());
    ASSERT_EQ(1u, cats.size());
    const float want[5][2] = {{11, 4}, {11, 4}, {11, 4}, {11, 4}, {0, 0}};  // {x0, y1 or y0}
    auto rows = Items(FrameGetChild(cats[0].second, 1));
    ASSERT_EQ(5u, rows.size());
    for (uint32_t i = 0; i < 5; ++i) {
      // Preset to 9, a value no row is expected to have, so insets that were never filled in fail
      // the check.
      MathRect insets = {9, 9, 9, 9};
      FrameGetInsets(&insets, rows[i].second);
      EXPECT_EQ(want[i][0], insets.x0) << i;
      // Even rows come first in their pair and keep the gap below, odd rows keep it above. The
      // fifth row is a single and has neither.
      EXPECT_EQ(want[i][1], i % 2 == 0 ? insets.y1 : insets.y0) << i;
    }
  }
  // Collects just the two shade colours, in drawing order. Two pairs in the one frame rendered
  // since the reset give one of each; a second frame would repeat them.
  std::vector<uint32_t> shades;
  for (auto& call : GrDouble::RenderCalls())
    for (const GrDouble::ModelInfo* m : call)
      for (HGrMaterial material : m->materials) {
        const uint32_t c = GrDouble::Material(material).spriteColor;
        if (c == 0x40FFFFFFu || c == 0x20FFFFFFu)
          shades.push_back(c);
      }
  EXPECT_EQ((std::vector<uint32_t>{0x40FFFFFFu, 0x20FFFFFFu}), shades);
  wchar_t bracket[3];
  // The graphics double counts texture loads by file name, so the numeric id is converted first.
  FileIdToName(294240, bracket);
  EXPECT_GE(GrDouble::TextureLoads(bracket), 1u);
}

TEST_F(AtnWndTest, CollapsedCategoryIsStoredAndSurvivesARefresh) {
  // With 2 of 4 done, both categories are listed, so one can be collapsed while the other serves
  // as the control.
  AddTourn(3, 500, 0, 4, 2, 1);
  W().values[ATN_PREF_PARTY_SORT] = 1;
  W().entries[{3, 1}] = {Entry(L"A", -1, 1, 1), Entry(L"B", -1, 1, 1)};
  Open();
  Click(ListPane(), 1);
  auto cats = Items(Categories());
  ASSERT_EQ(2u, cats.size());
  FrameNotify(FrameGetChild(cats[1].second, 0), UI_GROUP_HEADER_NOTIFY_OPEN, 0, nullptr);
  // The flag means collapsed, the reverse of the notification's value: open 0 stores 1 and open 1
  // stores 0. Category n uses flag n - 1.
  EXPECT_EQ(1u, W().flags[1]) << "category 2 keeps flag preference 1";
  EXPECT_EQ(0u, W().flags[0]);
  const uint32_t arrived[2] = {3, 1};
  Broadcast(ATN_UI_PARTIES_ARRIVED, arrived);
  Settle();
  // Fetched again because frame ids taken before the refresh may no longer be valid.
  cats = Items(Categories());
  ASSERT_EQ(2u, cats.size());
  EXPECT_TRUE(FrameIsShown(FrameGetChild(cats[0].second, 1)));
  EXPECT_FALSE(FrameIsShown(FrameGetChild(cats[1].second, 1)));
  FrameNotify(FrameGetChild(cats[1].second, 0), UI_GROUP_HEADER_NOTIFY_OPEN, 1, nullptr);
  EXPECT_EQ(0u, W().flags[1]);
}

TEST_F(AtnWndTest, VanishedTournamentGoesBackOrCloses) {
  // How the parties pane was reached decides the outcome. Coming from the list, the window returns
  // to it; opened directly through ShowOn, it has no list to return to and closes.
  AddTourn(3, 500, 0, 4, 0, 1);
  Open();
  Click(ListPane(), 1);
  ASSERT_TRUE(FrameIsShown(PartiesPane()));
  RemoveTourn(3);
  Broadcast(ATN_UI_TOURNAMENTS_CHANGED);
  Settle();
  ASSERT_TRUE(FrameIsValid(m_window));
  EXPECT_TRUE(FrameIsShown(ListPane()));
  EXPECT_FALSE(FrameIsShown(PartiesPane()));
  // Opened on the tournament: the window closes.
  AddTourn(3, 500, 0, 4, 0, 1);
  Broadcast(ATN_UI_TOURNAMENTS_CHANGED);
  ShowOn(3);
  Settle();
  RemoveTourn(3);
  Broadcast(ATN_UI_TOURNAMENTS_CHANGED);
  // Checked without settling: the window is already gone when the broadcast returns.
  EXPECT_FALSE(FrameIsValid(m_window));
}

TEST_F(AtnWndTest, AnswersWhetherItIsShownAndBroadcastsItsOpening) {
  uint32_t answer = 0;
  FrameBroadcastMessage(ATN_UI_QUERY_SHOWN, nullptr, &answer);
  // With no window open nobody writes the result word, so it keeps its initial 0.
  EXPECT_EQ(0u, answer);
  Open();
  FrameBroadcastMessage(ATN_UI_QUERY_SHOWN, nullptr, &answer);
  EXPECT_EQ(1u, answer);
  // Without a result word: logged, no crash.
  FrameBroadcastMessage(ATN_UI_QUERY_SHOWN, nullptr, nullptr);
  EXPECT_TRUE(Logged("without a result word"));
  FrameSendMessage(m_window, ATN_WND_MSG_SHOW_TOURNAMENT, nullptr, nullptr);
  EXPECT_TRUE(Logged("without a record"));
  FrameDestroy(m_window);
  // Must be cleared by hand, since after the window is destroyed nothing would overwrite the
  // earlier 1.
  answer = 0;
  FrameBroadcastMessage(ATN_UI_QUERY_SHOWN, nullptr, &answer);
  EXPECT_EQ(0u, answer);
  EXPECT_EQ((std::vector<uint32_t>{1, 0}), W().shownBroadcasts);
}

TEST_F(AtnWndTest, UnknownTypesAndPeriodsLeaveTheirLinesEmpty) {
  // The pointer is kept so that the record can be changed in place later. The tournament is the
  // only row and is therefore selected on opening, which fills the detail pane.
  MissionCliTournament* t = AddTourn(3, 500, 9, 4, 0, 1);
  t->type = 7;
  Open();
  FrameId detail = FrameGetChild(TournList(), 1);
  // Every line keeps 2 units above and below.
  for (int32_t code = 0; code < 6; ++code) {
    MathRect insets = {9, 9, 9, 9};
    FrameGetInsets(&insets, FrameGetChild(detail, code));
    EXPECT_EQ(0, insets.x0) << code;
    EXPECT_EQ(2, insets.y0) << code;
    EXPECT_EQ(2, insets.y1) << code;
  }
  EXPECT_FALSE(FrameIsShown(FrameGetChild(detail, 4))) << "size line";
  EXPECT_FALSE(FrameIsShown(FrameGetChild(detail, 5))) << "time line";
  EXPECT_TRUE(Logged("type 7 is unknown"));
  EXPECT_TRUE(Logged("period 9 is unknown"));
  t->type = 0;
  t->period = 5;
  // The broadcast makes the window read the altered record again; with a known type and period the
  // two hidden lines return.
  Broadcast(ATN_UI_TOURNAMENTS_CHANGED);
  Settle();
  EXPECT_TRUE(FrameIsShown(FrameGetChild(detail, 4)));
  EXPECT_TRUE(FrameIsShown(FrameGetChild(detail, 5)));
}

}  // namespace
