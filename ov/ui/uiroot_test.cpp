#include "base/os/ostime.h"
#include "base/rtl/time.h"
#include "ov/ui/testing/uitest.h"

namespace {

enum : uint32_t {
  FLAG_WARN_URL_GENERIC = 67,
  FLAG_WARN_URL_WIKI = 68,
};

struct UiRootTest : UiTest {
  bool CreateRootAtStart() override { return false; }
  FrameId RootChild(int32_t code) { return FrameGetChild(root, code); }
  size_t  Samples(const char* graph) { return Calls((std::string("sample ") + graph).c_str()); }
  void    OpenUrl(const char* url) { Broadcast(UI_MSG_OPEN_URL, const_cast<char*>(url)); }
};

TEST_F(UiRootTest, TitleButtonsShowWhereTheWindowHasNoFrame) {
  struct Case {
    uint32_t mode, borderless;
    bool     shown;
  } cases[] = {{0, 0, true}, {2, 0, false}, {2, 1, true}};
  for (const Case& c : cases) {
    OsSetAppInfo("", 7);
    D().deviceMode = c.mode;
    GrDeviceSetMetric(nullptr, c.mode, 16, c.borderless);
    CreateRoot();
    for (int32_t code : {UI_ROOT_CHILD_BTN_EXIT, UI_ROOT_CHILD_BTN_RESTORE, UI_ROOT_CHILD_BTN_MIN}) {
      ASSERT_TRUE(RootChild(code));
      EXPECT_EQ(c.shown, FrameIsShown(RootChild(code))) << c.mode << " " << c.borderless;
    }
    EXPECT_EQ(c.mode == 2 ? 1u : 0u, D().flags[46]);
    EXPECT_STREQ("Orvanta", OsGetAppName());
    EXPECT_EQ(0u, OsGetAppFlags());  // archive file 4 is absent
    FrameDestroy(root);
  }
}

// A root whose screen's form start-up could not load shows an error box
// with the form file's id; with its form, none.
TEST_F(UiRootTest, MissingScreenFormShowsAnErrorBox) {
  for (bool missing : {false, true}) {
    D().formsMissing = missing;
    size_t before = Calls("UiErrorCreateText 11");
    CreateRoot();
    EXPECT_EQ(Calls("UiErrorCreateText 11") - before, missing ? 1u : 0u);
    EXPECT_EQ(RootChild(UI_ROOT_CHILD_FORM_ERROR) != 0, missing);
    EXPECT_TRUE(RootChild(UI_ROOT_CHILD_GAME));
    FrameDestroy(root);
  }
  D().formsMissing = false;
}

TEST_F(UiRootTest, TitleButtons) {
  D().deviceMode = 0;
  CreateRoot();
  // Restore in fullscreen goes to the window; in a borderless window, to a
  // framed one, which hides the buttons.
  Notify(RootChild(UI_ROOT_CHILD_BTN_RESTORE), 6);
  EXPECT_TRUE(UiDoubles::Called("GrDeviceSetMode 2"));
  GrDeviceSetMetric(nullptr, 2, 16, 1);
  Notify(RootChild(UI_ROOT_CHILD_BTN_RESTORE), 6);
  EXPECT_EQ(0u, GrDeviceGetModeMetric(nullptr, 2, 16));
  EXPECT_FALSE(FrameIsShown(RootChild(UI_ROOT_CHILD_BTN_EXIT)));
  Notify(RootChild(UI_ROOT_CHILD_BTN_MIN), 6);
  EXPECT_EQ(1u, Calls("OsWindowMinimize"));
}

TEST_F(UiRootTest, KeyCommands) {
  CreateRoot();
  // Shift+F10 (raw key 41): the network graph and the performance display.
  Key(UI_KEY_GRAPHS, 0);
  EXPECT_FALSE(UiRootGraphsOn());
  Key(UI_KEY_GRAPHS, MODIFIER_SHIFT);
  EXPECT_TRUE(UiRootGraphsOn());
  EXPECT_TRUE(UiDoubles::Called("GrDeviceSetDebugMode 1"));
  EXPECT_TRUE(UiDoubles::Called("graph Network Traffic 2 FFCDCD00 FF00CDCD 2000"));
  EXPECT_FALSE(UiDoubles::Called("graph Ping"));
  // Ctrl+Shift+72 hides the UI and shows it again.
  Key(UI_KEY_HIDE_UI, MODIFIER_SHIFT);
  EXPECT_TRUE(FrameIsUiShown());
  Key(UI_KEY_HIDE_UI, MODIFIER_CTRL | MODIFIER_SHIFT);
  EXPECT_FALSE(FrameIsUiShown());
  EXPECT_TRUE(UiDoubles::Called("AvActivate"));
  Key(UI_KEY_HIDE_UI, MODIFIER_CTRL | MODIFIER_SHIFT);
  EXPECT_TRUE(FrameIsUiShown());
  EXPECT_TRUE(UiDoubles::Called("AvDeactivate"));
  // The screenshot, with and without the UI, taken after the render.
  Key(UI_KEY_SCREENSHOT, 0);
  Key(UI_KEY_SCREENSHOT, MODIFIER_SHIFT);
  EXPECT_EQ(1u, Calls("UiScreenshotRequest 1"));
  EXPECT_EQ(1u, Calls("UiScreenshotRequest 0"));
  Run(2, 16);
  EXPECT_EQ(1u, Calls("UiScreenshotTake"));
  // The alternate language while the key is held.
  Key(UI_KEY_ALT_LANGUAGE, 0);
  EXPECT_EQ(1u, Calls("UiLanguageUseAlternate"));
  EXPECT_EQ(1u, Calls("UiLanguageRestore"));
}

TEST_F(UiRootTest, GraphTimerRunsOnceASecond) {
  D().gameMaster  = true;
  D().accountType = 1;
  CreateRoot();
  Key(UI_KEY_GRAPHS, MODIFIER_SHIFT);
  EXPECT_TRUE(UiDoubles::Called("graph Ping (ms) 2 FF00CDCD FFFFFF00 1000"));
  EXPECT_TRUE(UiDoubles::Called("graph Srv Context Cpu 2 FFCDCD00 FF00C8E1 100"));
  Run(1, 10);
  EXPECT_EQ(1u, Samples("Network Traffic 100 200"));
  EXPECT_EQ(1u, Samples("Ping (ms) 40 30"));
  EXPECT_EQ(1u, Samples("Srv Context Cpu 25 10"));
  // Off and on again: the graphs stay, the timer is not doubled.
  Key(UI_KEY_GRAPHS, MODIFIER_SHIFT);
  EXPECT_TRUE(UiDoubles::Called("GrDeviceSetDebugMode 0"));
  Key(UI_KEY_GRAPHS, MODIFIER_SHIFT);
  EXPECT_EQ(1u, Calls("graph Network"));
  UiDoubles::Calls().clear();
  Run(100, 50);  // five seconds
  EXPECT_GE(Samples("Network"), 5u);
  EXPECT_LE(Samples("Network"), 6u);
  FrameDestroy(root);
  EXPECT_EQ(3u, Calls("graph released"));
  UiDoubles::Calls().clear();
  Run(50, 50);
  EXPECT_EQ(0u, Samples("Network"));
}

TEST_F(UiRootTest, WindowMovesAreStoredWhileTheRootLives) {
  CreateRoot();
  GrDeviceSetMetric(nullptr, 2, 6, 120);
  uint32_t moved[2] = {};
  Dispatch(34, moved, sizeof(moved));
  EXPECT_EQ(120u, D().values[30]);
  FrameDestroy(root);
  UiDoubles::Calls().clear();
  Dispatch(34, moved, sizeof(moved));
  EXPECT_FALSE(UiDoubles::Called("PrefSetValue"));
}

TEST_F(UiRootTest, WebLinks) {
  D().deviceMode = 0;
  CreateRoot();
  // No warning asked for: opened at once, the window minimised first.
  OpenUrl("https://orvanta.example/news");
  EXPECT_EQ((std::vector<std::string>{"OsWindowMinimize", "UrlOpenAddressA https://orvanta.example/news"}),
            std::vector<std::string>(UiDoubles::Calls().end() - 2, UiDoubles::Calls().end()));
  // Only http and https links reach the browser.
  for (const char* url : {"", "http://", "file:///etc/passwd", "javascript:alert(1)", "C:\\Windows\\x.exe"})
    OpenUrl(url);
  UiRootOpenUrl("ftp://orvanta.example/");
  UiRootOpenUrl(nullptr);
  EXPECT_EQ(1u, Calls("UrlOpenAddressA"));
  EXPECT_EQ(7u, Logged(L"link refused"));

  // A wiki link asks when its warning is on; ticking the box clears that
  // warning only.
  D().flags[FLAG_WARN_URL_WIKI]    = 1;
  D().flags[FLAG_WARN_URL_GENERIC] = 0;
  OpenUrl("http://wiki.orvanta.example/Skill");
  EXPECT_EQ(1u, Calls("UrlOpenAddressA"));
  FrameId dialog = RootChild(UI_ROOT_CHILD_WEB_LINK);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(1u, Calls("msgdlg msg 74"));
  EXPECT_EQ(1u, Calls("msgdlg msg 75"));
  // A second link replaces the question.
  OpenUrl("http://wiki.orvanta.example/Other");
  EXPECT_FALSE(FrameIsValid(dialog) && !FrameIsDestroying(dialog));
  dialog = RootChild(UI_ROOT_CHILD_WEB_LINK);
  D().checkBox = 1;
  Notify(dialog, 10);
  EXPECT_TRUE(UiDoubles::Called("UrlOpenAddressA http://wiki.orvanta.example/Other"));
  EXPECT_EQ(0u, D().flags[FLAG_WARN_URL_WIKI]);
  EXPECT_FALSE(UiDoubles::Called("PrefSetFlag 67"));
  FrameDestroy(dialog);
  // Declined: the root says so; the address goes with the dialog.
  D().flags[FLAG_WARN_URL_GENERIC] = 1;
  OpenUrl("https://orvanta.example/store");
  Notify(RootChild(UI_ROOT_CHILD_WEB_LINK), 7);
  EXPECT_EQ(2u, Calls("UrlOpenAddressA"));
  FrameDestroy(RootChild(UI_ROOT_CHILD_WEB_LINK));
  // A question left open when the root goes is freed with it.
  OpenUrl("https://orvanta.example/left-open");
}

TEST_F(UiRootTest, HousekeepingUntilTheGameViewTakesOver) {
  CreateRoot();
  UiDoubles::Calls().clear();
  Run(2, 16);
  EXPECT_EQ(2u, Calls("DownloadPump"));
  EXPECT_EQ(2u, Calls("GcFlushInterval 16"));
  EXPECT_EQ(2u, Calls("SndUpdate"));
  Broadcast(UI_MSG_AGENT_VIEW_READY);
  UiDoubles::Calls().clear();
  Run(2, 16);
  EXPECT_EQ(0u, Calls("SndUpdate"));
  UiMsgLeaveGame leave = {1, 1};
  Broadcast(UI_MSG_LEAVE_GAME, &leave);
  EXPECT_EQ(1u, Calls("MissionCliDisconnect"));
  Run(1, 16);
  EXPECT_EQ(1u, Calls("SndUpdate"));
}

TEST_F(UiRootTest, UiScaleFollowsTheDisplaySize) {
  D().enums[6] = 2;
  CreateRoot();
  struct Case {
    uint32_t width, height;
    int32_t  scale;
  } cases[] = {{800, 600, -1}, {801, 601, 2}, {1024, 600, -1}, {800, 768, -1}};
  for (const Case& c : cases) {
    GrDeviceSetMetric(nullptr, 2, 10, c.width);
    GrDeviceSetMetric(nullptr, 2, 11, c.height);
    IFrame::Send(IFrame::Get(root), FRAME_MSG_ROOT_RELAYOUT, nullptr, nullptr);
    EXPECT_EQ(c.scale, FrameGetUiScaleSetting()) << c.width << "x" << c.height;
  }
}

TEST_F(UiRootTest, QuitQuestion) {
  CreateRoot();
  Key(UI_KEY_QUIT, 0);
  FrameId question = RootChild(UI_ROOT_CHILD_QUIT);
  ASSERT_TRUE(question);
  Notify(question, 7);
  EXPECT_FALSE(RootChild(UI_ROOT_CHILD_QUIT));
  Key(UI_KEY_OPTIONS, 0);
  EXPECT_TRUE(RootChild(UI_ROOT_CHILD_OPTIONS));
  Key(UI_KEY_QUIT, 0);
  Notify(RootChild(UI_ROOT_CHILD_QUIT), 11);
  EXPECT_FALSE(RootChild(UI_ROOT_CHILD_QUIT));
  EXPECT_FALSE(RootChild(UI_ROOT_CHILD_OPTIONS));
  EXPECT_EQ(UI_GAME_FLAG_QUIT | UI_GAME_FLAG_LEAVING, UiGameGetFlagsForTest());
  // The options key toggles the dialog.
  Key(UI_KEY_OPTIONS, 0);
  Key(UI_KEY_OPTIONS, 0);
  EXPECT_FALSE(RootChild(UI_ROOT_CHILD_OPTIONS));
}

TEST_F(UiRootTest, PlayTimeReminder) {
  CreateRoot();
  UiMsgFriendState online = {1, 0};
  Broadcast(UI_MSG_FRIEND_STATE, &online);
  EXPECT_EQ(1u, Calls("ChatStart"));
  // The timer fires every 5 minutes; the reminder comes once an hour.
  UiContext* context          = UiContextGet();
  context->startMinute        = TimeGetMinutes() - 50;
  context->lastReminderMinute = TimeGetMinutes() - 50;
  Run(300, 1000);
  EXPECT_EQ(0u, Calls("CommCliPostCoded"));
  Run(300, 1000);
  EXPECT_EQ(1u, Calls("CommCliPostCoded 2"));
  EXPECT_EQ(TimeGetMinutes(), context->lastReminderMinute);
  Run(3300, 1000);
  EXPECT_EQ(1u, Calls("CommCliPostCoded 2"));
  Run(300, 1000);
  EXPECT_EQ(2u, Calls("CommCliPostCoded 2"));
  UiMsgChatLine line = {3, L"\x0150"};
  Broadcast(UI_MSG_CHAT_LINE, &line);
  EXPECT_EQ(1u, Calls("ChatLogAddLine 3"));
}

// Sender and tag of a chat line come from outside: cleaned into literal
// parameters; a message as deep as strings go is still wrapped.
TEST_F(UiRootTest, ChatLinesCleanTheirSenderAndTag) {
  CreateRoot();
  UiMsgFriendState online = {1, 0};
  Broadcast(UI_MSG_FRIEND_STATE, &online);
  const wchar_t*   message = TextEncode(5);
  UiMsgChatMessage tagged  = {4, message, L"Al\tice", L"T\x01g"};
  Broadcast(UI_MSG_CHAT_TAGGED, &tagged);
  EXPECT_EQ(std::wstring(TextEncodeF(1643, TEXT_PARAM_SEG1, TextEncodeF(2067, TEXT_PARAM_STR1, L"Al ice",
                                                                        TEXT_PARAM_STR1 + 1, L"T?g", 0),
                                     TEXT_PARAM_SEG1 + 1, message, 0)),
            UiDoubles::Get().chatLine);
  UiMsgChatMessage plain = {4, message, L"Bob\r\n", nullptr};
  Broadcast(UI_MSG_CHAT_TAGGED, &plain);
  EXPECT_EQ(std::wstring(TextEncodeF(1643, TEXT_PARAM_STR1, L"Bob?\n", TEXT_PARAM_SEG1 + 1, message, 0)),
            UiDoubles::Get().chatLine);
  const wchar_t* deep = TextEncode(5);
  for (int i = 0; i < TEXT_MAX_NESTING; ++i)
    deep = TextEncodeF(1, TEXT_PARAM_SEG1, deep, 0);
  ASSERT_TRUE(TextValidateCoded(deep));
  UiMsgChatMessage deepest = {4, deep, L"Eve", L"x"};
  Broadcast(UI_MSG_CHAT_TAGGED, &deepest);
  EXPECT_TRUE(TextValidateCoded(UiDoubles::Get().chatLine.c_str()));
  EXPECT_EQ(3u, Calls("ChatLogAddLine 4"));
}

TEST_F(UiRootTest, LeaveGameQuestion) {
  CreateRoot();
  uint32_t ask = 0;
  Broadcast(UI_MSG_LEAVE_GAME_ASK, &ask);
  EXPECT_FALSE(RootChild(UI_ROOT_CHILD_LEAVE_GAME));
  ask = 1;
  Broadcast(UI_MSG_LEAVE_GAME_ASK, &ask);
  Broadcast(UI_MSG_LEAVE_GAME_ASK, &ask);
  EXPECT_EQ(2u, Calls("create msgdlg 9"));
  ASSERT_TRUE(RootChild(UI_ROOT_CHILD_LEAVE_GAME));
  Notify(RootChild(UI_ROOT_CHILD_LEAVE_GAME), 10);
  EXPECT_EQ(UI_GAME_FLAG_LEAVING, UiGameGetFlagsForTest());
}

TEST_F(UiRootTest, RatingNotice) {
  D().homeTerritory = 1;
  D().flags[18]     = 1;
  CreateRoot();
  Broadcast(UI_MSG_RATING_START);
  Broadcast(UI_MSG_RATING_START);
  Run(60, 20);
  FrameId notice = RootChild(UI_ROOT_CHILD_RATING);
  ASSERT_TRUE(notice);
  EXPECT_EQ(1, FrameGetLayer(notice));
  // Entering the pregame stops the timer: no second notice an hour later.
  FrameDestroy(notice);
  Broadcast(UI_MSG_PREGAME_ENTERED);
  Run(3700, 1000);
  EXPECT_FALSE(RootChild(UI_ROOT_CHILD_RATING));
  // Another territory shows none.
  D().homeTerritory = 0;
  Broadcast(UI_MSG_RATING_START);
  Run(60, 20);
  EXPECT_FALSE(RootChild(UI_ROOT_CHILD_RATING));
}

}  // namespace
