/*
 * Drives the game root frame with broadcast messages and child notifications while recording
 * doubles stand in for the engine and client calls. A test usually sets the doubles' answers
 * through D(), triggers a step, then compares the child screens, the UI state, the module's flags
 * word, the log and the recorded calls. Call counts add up until Calls().clear(), so an expected
 * count covers everything since the last clear, and steps within a test build on the screens left
 * by earlier ones. A notification number has meaning only together with its sender: 7 from the
 * cancel dialog drops a request, while 7 from the pregame opens account management.
 */
#include <cstring>

#include "ov/ui/testing/uitest.h"
#include "ov/main/main.h"
#include "ov/ui/game/charcreate/charcreate.h"
#include "ov/ui/uierror.h"
#include "ov/ui/uipregame.h"
#include "engine/frame/frameint.h"

namespace {

// The state bit is a negative one, so the result is inverted: true means the bit is clear and the
// frame's client area is drawn.
bool RendersClient(FrameId frame) { return !(IFrame::Get(frame)->state & FRAME_STATE_NO_CLIENT_RENDER); }

// Adds shortcuts for the triggers that several tests share. The pregame and character creation run
// their real procedures here, because the game root queries them and they react to its messages;
// the other screens are doubles.
struct UiGameTest : UiTest {
  // Replaces the game root's children with frames of the given codes.
  void Screens(std::initializer_list<int32_t> codes) {
    // The old children go first, so a test that calls this in the middle starts from exactly the
    // listed screens, created in list order. The module's flags word is not written here; a test
    // that depends on it sets it separately.
    FrameDestroyChildren(game);
    for (int32_t code : codes)
      FrameCreate(game, 0, code,
                  code == UI_GAME_CHILD_PREGAME       ? UiPregameProc
                  : code == UI_GAME_CHILD_CHAR_CREATE ? CharCreateProc
                                                      : UiDoubles::ScreenProc,
                  0, nullptr);
  }
  // Pregame notification 14: a character-creation request with a record.
  void RequestCharCreate() {
    // Static, so the pointer handed over with the notification stays valid after this helper
    // returns.
    static uint32_t record = 1;
    Notify(Child(UI_GAME_CHILD_PREGAME), 14, &record);
  }
  // Pregame notification 12: the player chose the character "Hero" with mission 0, friend status 2
  // and 6 bytes of summary data.
  void Play() {
    static const uint32_t key[4] = {0x51, 0, 0, 0};
    static UiGameCharRecord chosen;
    // The record is static but filled again on each call, so a change made to it by an earlier
    // call cannot carry over.
    chosen = {{key[0], key[1], key[2], key[3]}, L"Hero", 0, 2, 6, "summary"};
    Notify(Child(UI_GAME_CHILD_PREGAME), 12, &chosen);
  }
  void Loading() {
    UiMsgLoading loading = {1, 2, 3};
    Broadcast(UI_MSG_LOADING_START, &loading);
  }
  // The payload is a pointer to the result code, here the helper's own parameter, so it is valid
  // only while the broadcast runs. Code 0 means the map was left without an error.
  void MapLeft(uint32_t result) { Broadcast(UI_MSG_MISSION_ENDED, &result); }
  // The travel requests made since the last clear.
  std::vector<std::string> Travels() {
    // Keeps the calls in the order they were made, so a test can compare the whole list. rfind
    // with position 0 matches only at the start of the text. Cancel, retry, resume and the
    // character-creation map request have other prefixes and are left out.
    std::vector<std::string> out;
    for (const std::string& call : UiDoubles::Calls())
      if (call.rfind("MissionCliRequestRedirect", 0) == 0 || call.rfind("MissionCliTravelToKey", 0) == 0 ||
          call.rfind("PartyCli", 0) == 0)
        out.push_back(call);
    return out;
  }
};

TEST_F(UiGameTest, StateFollowsTheScreensThatExist) {
  // Most rows pair two screens to fix which one wins: character creation and the store beat the
  // game view, the game view beats loading, loading beats account management, and that beats the
  // pregame even when the pregame answers. Account creation and the reconnect question give no
  // state of their own.
  struct Case {
    std::initializer_list<int32_t> screens;
    uint32_t                       flags;
    // What the pregame double replies to the state query; -1 stands for no reply.
    int32_t                        pregameAnswer;
    int                            state;
  } cases[] = {
      {{UI_GAME_CHILD_CHAR_CREATE, CONTROL_GAME_VIEW}, 0, -1, UI_STATE_CHAR_CREATE},
      {{UI_GAME_CHILD_STORE, CONTROL_GAME_VIEW}, 0, -1, UI_STATE_STORE},
      {{CONTROL_GAME_VIEW, UI_GAME_CHILD_LOADING}, 0, -1, UI_STATE_GAME},
      {{CONTROL_GAME_VIEW}, UI_GAME_FLAG_LEAVING, -1, UI_STATE_GAME_LEAVING},
      {{UI_GAME_CHILD_LOADING, UI_GAME_CHILD_ACCOUNT_MANAGE}, 0, -1, UI_STATE_LOADING},
      {{UI_GAME_CHILD_ACCOUNT_MANAGE, UI_GAME_CHILD_PREGAME}, 0, 2, UI_STATE_ACCOUNT},
      {{UI_GAME_CHILD_PREGAME}, 0, UI_STATE_PREGAME_LOGIN, UI_STATE_PREGAME_LOGIN},
      {{UI_GAME_CHILD_PREGAME}, 0, UI_STATE_PREGAME_CHAR_SELECT, UI_STATE_PREGAME_CHAR_SELECT},
      {{UI_GAME_CHILD_PREGAME}, 0, UI_STATE_PREGAME_CHAR_CREATE_PREPARE, UI_STATE_PREGAME_CHAR_CREATE_PREPARE},
      // A pregame screen that does not answer is the plain pregame.
      {{UI_GAME_CHILD_PREGAME}, 0, -1, UI_STATE_PREGAME},
      {{UI_GAME_CHILD_ACCOUNT_CREATE, UI_GAME_CHILD_RECONNECT}, 0, -1, UI_STATE_NONE},
  };
  for (const Case& c : cases) {
    Screens(c.screens);
    // Written for each row, so the leaving flag of one row does not change the state expected in
    // the next.
    UiGameSetFlagsForTest(c.flags);
    D().pregameState = c.pregameAnswer;
    EXPECT_EQ(c.state, UiGetState()) << c.state;
  }
  // With the root gone no frame is left to answer the query, and the result must fall back to
  // none.
  FrameDestroy(root);
  EXPECT_EQ(UI_STATE_NONE, UiGetState());
}

TEST_F(UiGameTest, DownloadModeChangesOnTheSecondElapsedMessage) {
  // The first elapsed message after a change only lets the request wait; the second one applies
  // it. Three more messages must not apply it again.
  Run(1, 16);
  EXPECT_FALSE(UiDoubles::Called("DownloadSetMode"));
  Run(1, 16);
  EXPECT_EQ(1u, Calls("DownloadSetMode 1"));
  EXPECT_EQ(1u, Calls("DownloadRequestManifest1"));
  Run(3, 16);
  EXPECT_EQ(1u, Calls("DownloadSetMode"));
  // The loading screen asks for mode 3, again one frame late.
  Loading();
  Run(1, 16);
  // The count without a mode number matches a call for any mode. It is still 1 from mode 1, which
  // shows that mode 3 has not been set yet.
  EXPECT_EQ(1u, Calls("DownloadSetMode"));
  Run(1, 16);
  EXPECT_EQ(1u, Calls("DownloadSetMode 3"));
}

TEST_F(UiGameTest, AutomaticLoginNeedsAddressPasswordAndCharacterName) {
  // The accessor returns a const record; the cast lets the test fill in the startup values before
  // the root is built.
  MainStartupRecord* startup = const_cast<MainStartupRecord*>(UiGetStartupRecord());
  wcscpy(startup->email, L"a@b.c");
  wcscpy(startup->password, L"secret");
  for (const wchar_t* name : {L"", L"Hero"}) {
    wcscpy(startup->securityCharacterName, name);
    // The automatic login is sent while the root is created, so the root is rebuilt for each name.
    // Clearing the calls makes the count belong to that one creation: 0 for the empty name, 1 for
    // "Hero".
    FrameDestroy(root);
    UiDoubles::Calls().clear();
    CreateRoot();
    EXPECT_EQ(name[0] ? 1u : 0u, Calls("pregame msg 79"));
  }
}

TEST_F(UiGameTest, CharacterCreationRequestAndCancel) {
  D().pregameState = UI_STATE_PREGAME_CHAR_CREATE_PREPARE;
  RequestCharCreate();
  ASSERT_TRUE(Child(UI_GAME_CHILD_CREATE_CANCEL));
  EXPECT_FALSE(FrameIsEnabled(Child(UI_GAME_CHILD_PREGAME)));
  // 3 is UI_GAME_FLAG_CREATE_PENDING (1) plus UI_GAME_FLAG_CREATE_RECORD (2).
  EXPECT_EQ(3u, UiGameGetFlagsForTest());
  EXPECT_TRUE(UiDoubles::Called("MissionCliRequestCharCreateMap 1"));
  // The player cancels: the request no longer waits for its map.
  Notify(Child(UI_GAME_CHILD_CREATE_CANCEL), 7);
  EXPECT_FALSE(Child(UI_GAME_CHILD_CREATE_CANCEL));
  EXPECT_TRUE(FrameIsEnabled(Child(UI_GAME_CHILD_PREGAME)));
  EXPECT_EQ(0u, UiGameGetFlagsForTest());
  EXPECT_TRUE(UiDoubles::Called("MissionCliCancelTravel"));
  // A map can still arrive after the cancel. With the pending flag cleared it must open nothing
  // and only leave a log line.
  Broadcast(UI_MSG_CHAR_CREATE_MAP);
  EXPECT_FALSE(Child(UI_GAME_CHILD_CHAR_CREATE));
  EXPECT_EQ(1u, Logged(L"without a pending request"));

  // The PvP page's choice as the value: PvP carries the flag, roleplaying not.
  for (uint32_t choice : {1u, 0u}) {
    // Here the choice travels in the value argument and the data pointer is null, unlike in
    // RequestCharCreate. Choice 1 gives flags 3 and choice 0 gives flags 1. The cancel at the end
    // of each pass clears the request before the next one.
    FrameNotify(Child(UI_GAME_CHILD_PREGAME), 14, choice, nullptr);
    EXPECT_EQ(choice ? 3u : 1u, UiGameGetFlagsForTest()) << choice;
    Notify(Child(UI_GAME_CHILD_CREATE_CANCEL), 7);
  }

  // A map for a pending request opens character creation, unless the
  // pregame is not preparing it.
  RequestCharCreate();
  // The refused map takes the wait dialog away but leaves the request pending: once the pregame
  // answers that it is preparing, the next map opens the window without a new request.
  D().pregameState = UI_STATE_PREGAME_CHAR_SELECT;
  Broadcast(UI_MSG_CHAR_CREATE_MAP);
  EXPECT_FALSE(Child(UI_GAME_CHILD_CHAR_CREATE));
  EXPECT_FALSE(Child(UI_GAME_CHILD_CREATE_CANCEL));
  D().pregameState = UI_STATE_PREGAME_CHAR_CREATE_PREPARE;
  Broadcast(UI_MSG_CHAR_CREATE_MAP);
  ASSERT_TRUE(Child(UI_GAME_CHILD_CHAR_CREATE));
  EXPECT_TRUE(UiDoubles::Called("pregame msg 71"));
  EXPECT_EQ(UI_STATE_CHAR_CREATE, UiGetState());
  Broadcast(UI_MSG_CHAR_CREATE_MAP);  // twice: logged, the window stays
  // One line comes from the map refused during character selection, the other from the repeated
  // map.
  EXPECT_EQ(2u, Logged(L"character-creation map in UI state"));
  EXPECT_EQ(UI_STATE_CHAR_CREATE, UiGetState());

  // The created character (notification 8) enters the game.
  UiDoubles::Calls().clear();
  // The name has exactly 20 characters, the longest the game root keeps for a character record,
  // and must arrive uncut. The key's first word 0xA shows up in the call log in hex, as "a".
  CharCreateResult created = {{0xA, 0, 0, 0}, L"Abcdefghijklmnopqrst", 7, 3, {6, 1, 2}};
  Notify(Child(UI_GAME_CHILD_CHAR_CREATE), 8, &created);
  EXPECT_TRUE(UiDoubles::Called("MissionCliSetCharKey a"));
  EXPECT_TRUE(UiDoubles::Called("MissionCliSetName Abcdefghijklmnopqrst"));
  EXPECT_EQ(0u, UiGameGetFlagsForTest() & UI_GAME_FLAG_CREATE_PENDING);
  EXPECT_FALSE(Travels().empty());
}

TEST_F(UiGameTest, PlayLoadEnterAndLeaveTheGame) {
  Play();
  EXPECT_TRUE(UiDoubles::Called("MissionCliSetName Hero"));
  ASSERT_TRUE(Child(UI_GAME_CHILD_TRAVEL_CANCEL));
  // The summary's mission 0 in the default district.
  EXPECT_EQ((std::vector<std::string>{"MissionCliRequestRedirect 0 0 2 0 3"}), Travels());
  Loading();
  EXPECT_TRUE(Child(UI_GAME_CHILD_LOADING));
  EXPECT_FALSE(Child(UI_GAME_CHILD_PREGAME));
  EXPECT_EQ(UI_STATE_LOADING, UiGetState());
  UiDoubles::Calls().clear();
  Broadcast(UI_MSG_CHAR_RESET);
  ASSERT_TRUE(Child(CONTROL_GAME_VIEW));
  EXPECT_EQ(1u, Calls("loading msg 70"));
  EXPECT_EQ(UI_STATE_GAME, UiGetState());
  // Server order: the view again, or the agent view's report, changes nothing.
  FrameId view = Child(CONTROL_GAME_VIEW);
  Broadcast(UI_MSG_CHAR_RESET);
  Broadcast(UI_MSG_AGENT_VIEW_READY);
  EXPECT_EQ(view, Child(CONTROL_GAME_VIEW));
  EXPECT_EQ(1u, Logged(L"game view requested twice"));
  EXPECT_EQ(1u, Calls("create gameview"));

  // The leave message changes only the reported state; the view stays until the map is reported
  // left, which then brings the pregame back without a logout or an error box.
  UiMsgLeaveGame leave = {1, 1};
  Broadcast(UI_MSG_LEAVE_GAME, &leave);
  EXPECT_EQ(UI_STATE_GAME_LEAVING, UiGetState());
  UiDoubles::Calls().clear();
  MapLeft(0);
  EXPECT_FALSE(Child(CONTROL_GAME_VIEW));
  EXPECT_TRUE(Child(UI_GAME_CHILD_PREGAME));
  EXPECT_TRUE(UiDoubles::Called("FriendSetStatus 0"));
  EXPECT_FALSE(UiDoubles::Called("GcApiLogout"));
  EXPECT_FALSE(UiDoubles::Called("UiErrorCreateBox"));
  // A second report of the map left shows the pregame again, with the
  // error of its code.
  MapLeft(5);
  EXPECT_TRUE(Child(UI_GAME_CHILD_PREGAME));
  EXPECT_TRUE(UiDoubles::Called("UiErrorCreateBox 17 kind 31 code 5"));
}

TEST_F(UiGameTest, ServerOrderThatDoesNotFitIsLoggedAndIgnored) {
  // A view without a loading screen: created, logged.
  Broadcast(UI_MSG_CHAR_RESET);
  EXPECT_TRUE(Child(CONTROL_GAME_VIEW));
  EXPECT_EQ(1u, Logged(L"while there was no load screen"));
  // While a character-creation request runs, the view is not made.
  Screens({UI_GAME_CHILD_PREGAME});
  RequestCharCreate();
  Broadcast(UI_MSG_CHAR_RESET);
  Broadcast(UI_MSG_AGENT_VIEW_READY);
  EXPECT_FALSE(Child(CONTROL_GAME_VIEW));
  // One line for each of the two messages, since both the character reset and the agent view's
  // report would otherwise create the view.
  EXPECT_EQ(2u, Logged(L"while a character-creation request runs"));
  // The map left after the player cancelled creation: back to the pregame;
  // a second report finds no creation window and returns to the pregame.
  Screens({UI_GAME_CHILD_PREGAME, UI_GAME_CHILD_CHAR_CREATE});
  FrameCreate(game, 0, CONTROL_GAME_VIEW, UiDoubles::ScreenProc, 0, nullptr);
  // Makes the creation window's side report a cancelled creation, so the map left closes that
  // window and tells the pregame with message 70 instead of ending a normal game.
  D().createCancelled = 1;
  UiDoubles::Calls().clear();
  MapLeft(0);
  EXPECT_FALSE(Child(UI_GAME_CHILD_CHAR_CREATE));
  EXPECT_EQ(1u, Calls("pregame msg 70"));
  MapLeft(0);
  EXPECT_EQ(UI_STATE_PREGAME, UiGetState());
  // An answer without a creation window is logged.
  FrameCreate(root, 0, 20, UiDoubles::AnswersProc, 0, nullptr);
  MapLeft(0);
  EXPECT_EQ(1u, Logged(L"map left after a cancelled creation"));
  EXPECT_EQ(UI_STATE_PREGAME, UiGetState());
}

TEST_F(UiGameTest, DestinationOfAChosenCharacter) {
  // Finds the first mission whose map kind is 21 in the constant table instead of fixing an id.
  // UI_GAME_MISSIONS doubles as "not found", and the assertion after the loop stops the test in
  // that case.
  uint32_t kind21 = UI_GAME_MISSIONS;
  for (uint32_t m = 0; m < UI_GAME_MISSIONS && kind21 == UI_GAME_MISSIONS; ++m)
    if (UiGameGetMapKind(m) == 21)
      kind21 = m;
  ASSERT_LT(kind21, UI_GAME_MISSIONS);
  static const uint32_t key[4] = {0xA, 0, 0, 0};
  // Rows fix the order of choice. A mission other than 877 wins, even over a key; next comes the
  // caller's key, then the map reset, which gives mission 0. After that the summary decides, its
  // key before its mission, and an unreadable summary or mission 900 gives mission 0. The redirect
  // text lists a map number, mission, territory, district and language: "14 7 2 0 3" is mission 7
  // in territory 2, any district, language 3, while -3 and -1 mean the current territory and any
  // language.
  struct Case {
    uint32_t    mission;
    // The first flag says whether the caller passes a key; the others set the doubles' answers.
    // When canPlay is false, summary mission 7 is still the destination, but without the default
    // district.
    bool        key, resetMap, decodes, summaryKey, canPlay;
    uint32_t    summaryMission;
    const char* travel;
  } cases[] = {
      {33, true, true, true, true, true, 7, "MissionCliRequestRedirect 66 33 -3 0 -1"},
      {900, false, false, true, false, true, 7, "MissionCliRequestRedirect 0 0 -3 0 -1"},  // out of range: mission 0
      {kind21, false, false, true, false, true, 7, "MissionCliRequestRedirect 0 0 -3 0 -1"},
      {877, true, true, true, false, true, 7, "MissionCliTravelToKey 2 a"},
      {877, false, true, true, true, true, 7, "MissionCliRequestRedirect 0 0 -3 0 -1"},
      {877, false, false, false, true, true, 7, "MissionCliRequestRedirect 0 0 -3 0 -1"},
      {877, false, false, true, false, true, 7, "MissionCliRequestRedirect 14 7 2 0 3"},
      {877, false, false, true, false, false, 7, "MissionCliRequestRedirect 14 7 -3 0 -1"},
      {877, false, false, true, false, true, 900, "MissionCliRequestRedirect 0 0 -3 0 -1"},
      {877, false, false, true, true, true, 7, "MissionCliTravelToKey 2 b"},
  };
  for (const Case& c : cases) {
    UiDoubles::Calls().clear();
    D().defaultTerritory = 2;
    D().resetMap       = c.resetMap;
    D().summaryDecodes = c.decodes;
    D().summaryHasKey  = c.summaryKey;
    // Differs from the caller's 0xA, so the call log shows which key was used: "2 a" for the
    // caller's, "2 b" for the summary's.
    D().summaryKey[0]  = 0xB;
    D().canPlay        = c.canPlay;
    D().summaryMission = c.summaryMission;
    UiGameEnterGame(game, c.mission, c.key ? key : nullptr, 4, 6, "x");
    EXPECT_EQ(std::vector<std::string>{c.travel}, Travels()) << c.mission << " " << c.travel;
    EXPECT_TRUE(UiDoubles::Called("FriendSetStatus 1"));
  }
  // A default territory outside 0..6 and -2 chooses no district.
  UiDoubles::Calls().clear();
  D().summaryHasKey    = false;
  D().summaryMission   = 7;
  // Same summary mission 7 as in the table, but territory 9 is refused, so the request falls back
  // from "2 0 3" to "-3 0 -1" and the refusal is logged.
  D().defaultTerritory = 9;
  UiGameEnterGame(game, 877, nullptr, 0, 6, "x");
  EXPECT_EQ((std::vector<std::string>{"MissionCliRequestRedirect 14 7 -3 0 -1"}), Travels());
  EXPECT_EQ(1u, Logged(L"unknown territory 9"));
}

TEST_F(UiGameTest, TravelThroughThePartyMakesNoWaitDialog) {
  D().travelsWithParty = true;
  Broadcast(UI_MSG_TRAVEL_HOME);
  Broadcast(UI_MSG_TRAVEL_DEFAULT);
  EXPECT_FALSE(Child(UI_GAME_CHILD_TRAVEL_CANCEL));
  EXPECT_EQ((std::vector<std::string>{"PartyCliJoinByLocation 549 1", "PartyCliJoinOther 1"}), Travels());
  // An observer travels alone even though travelsWithParty is still set, so the wait dialog is
  // back.
  D().observer = true;
  UiDoubles::Calls().clear();
  // The payload order is mission, territory, language, district, while the recorded call has the
  // district before the language: {12, 2, 3, 4} becomes "24 12 2 4 3".
  UiMsgTravelDistrict district = {12, 2, 3, 4};
  Broadcast(UI_MSG_TRAVEL_DISTRICT, &district);
  EXPECT_TRUE(Child(UI_GAME_CHILD_TRAVEL_CANCEL));
  EXPECT_EQ((std::vector<std::string>{"MissionCliRequestRedirect 24 12 2 4 3"}), Travels());
}

TEST_F(UiGameTest, TravelResults) {
  // All zero, and code 0 is success: the wait dialog closes and the pregame is enabled again.
  UiMsgTravelResult result = {};
  Broadcast(UI_MSG_TRAVEL_HOME);
  ASSERT_TRUE(Child(UI_GAME_CHILD_TRAVEL_CANCEL));
  Broadcast(UI_MSG_TRAVEL_RESULT, &result);
  EXPECT_FALSE(Child(UI_GAME_CHILD_TRAVEL_CANCEL));
  EXPECT_TRUE(FrameIsEnabled(Child(UI_GAME_CHILD_PREGAME)));

  // A plain failure opens the error box as child 16 and passes on code, flags and address; the
  // reconnect record is dropped as well.
  result.code       = 19;
  result.flags      = 1;
  result.address[0] = 2;
  Broadcast(UI_MSG_TRAVEL_RESULT, &result);
  EXPECT_TRUE(UiDoubles::Called("UiErrorCreateBox 16 kind 29 code 19 flags 1 address 2 bytes 84"));
  EXPECT_TRUE(UiDoubles::Called("MissionCliDeleteReconnect"));
  // Retry from the error box: the wait dialog again.
  Notify(Child(UI_GAME_CHILD_TRAVEL_ERROR), 7);
  EXPECT_TRUE(UiDoubles::Called("MissionCliRetryTravel"));
  EXPECT_TRUE(Child(UI_GAME_CHILD_TRAVEL_CANCEL));

  // Only the code changes from here on; flags and address keep their earlier values. Code 106
  // leads to account management with the error text beside it.
  result.code = 106;
  Broadcast(UI_MSG_TRAVEL_RESULT, &result);
  EXPECT_TRUE(Child(UI_GAME_CHILD_ACCOUNT_MANAGE));
  EXPECT_TRUE(UiDoubles::Called("UiErrorCreateText 14"));
  EXPECT_EQ(UI_STATE_ACCOUNT, UiGetState());

  // Code 187 together with a matching reconnect record asks the player whether to reconnect.
  D().reconnectMatches = true;
  result.code          = 187;
  Broadcast(UI_MSG_TRAVEL_RESULT, &result);
  EXPECT_TRUE(Child(UI_GAME_CHILD_RECONNECT));

  UiDoubles::Calls().clear();
  D().reconnectMatches = false;
  // Code 1 logs the player out, which also takes away the account management screen opened by code
  // 106.
  result.code          = 1;
  Broadcast(UI_MSG_TRAVEL_RESULT, &result);
  EXPECT_TRUE(UiDoubles::Called("GcApiLogout"));
  EXPECT_FALSE(Child(UI_GAME_CHILD_ACCOUNT_MANAGE));
}

TEST_F(UiGameTest, RepeatedDialogsReplaceTheirChild) {
  Broadcast(UI_MSG_DIALOG, (void*)L"\x0161");
  Broadcast(UI_MSG_DIALOG, (void*)L"\x0162");
  UiMsgQuestion question = {0, L"\x0163"};
  Broadcast(UI_MSG_QUESTION, &question);
  Broadcast(UI_MSG_QUESTION, &question);
  // A replaced frame may still be in the child list while it is being destroyed, so such frames
  // are not counted.
  uint32_t dialogs = 0, questions = 0;
  for (FrameId c = FrameGetRelative(game, FRAME_REL_CHILD_FIRST, 0); c; c = FrameGetRelative(game, FRAME_REL_CHILD_NEXT, c)) {
    dialogs += FrameGetChildCode(c) == UI_GAME_CHILD_DIALOG && !FrameIsDestroying(c);
    questions += FrameGetChildCode(c) == UI_GAME_CHILD_QUESTION && !FrameIsDestroying(c);
  }
  EXPECT_EQ(1u, dialogs);
  EXPECT_EQ(1u, questions);
  // The question's yes repeats the last travel request.
  Broadcast(UI_MSG_TRAVEL_HOME);
  UiDoubles::Calls().clear();
  Notify(Child(UI_GAME_CHILD_QUESTION), 11);
  EXPECT_EQ((std::vector<std::string>{"MissionCliRequestRedirect 1098 549 -3 0 -1"}), Travels());
}

TEST_F(UiGameTest, LoginComplete) {
  // The address is stored as UTF-16 from offset 4, so its characters begin at bytes 4 and 6. The
  // zero bytes around them complete the units and end the text after "x@".
  uint8_t login[UI_LOGIN_RECORD_BYTES] = {};
  login[UI_LOGIN_RECORD_EMAIL]     = 'x';
  login[UI_LOGIN_RECORD_EMAIL + 2] = '@';
  D().homeTerritory                = (uint32_t)-1;
  D().languageAllowed              = false;
  D().languageReason               = 1;
  D().reconnectMatches             = true;
  D().flags[37]                    = 1;
  // A second login must not stack up screens. The calls made per login are expected twice, but the
  // language error only once.
  for (int i = 0; i < 2; ++i)
    Notify(Child(UI_GAME_CHILD_PREGAME), 11, login);
  EXPECT_EQ(L"x@", std::wstring(UiDoubles::Get().email));
  EXPECT_TRUE(Child(UI_GAME_CHILD_ACCOUNT_MANAGE));  // the account must be completed
  EXPECT_TRUE(UiDoubles::Called("InSetTerritory -1"));
  EXPECT_EQ(2u, Calls("UiLanguageReset"));
  EXPECT_TRUE(Child(UI_GAME_CHILD_RECONNECT_LOGIN));
  EXPECT_TRUE(Child(UI_GAME_CHILD_SKILL_OFFER));
  EXPECT_EQ(2u, Calls("pregame msg 80"));
  EXPECT_EQ(2u, Calls("PrefLoadServer 1"));
  // The language error beside the options: one child 0 of the root.
  uint32_t errors = 0;
  for (FrameId c = FrameGetRelative(root, FRAME_REL_CHILD_FIRST, 0); c; c = FrameGetRelative(root, FRAME_REL_CHILD_NEXT, c))
    errors += FrameGetChildCode(c) == UI_ROOT_CHILD_OPTIONS && !FrameIsDestroying(c);
  EXPECT_EQ(1u, errors);
  // A character identity in the record: no account completion.
  FrameDestroy(Child(UI_GAME_CHILD_ACCOUNT_MANAGE));
  // One non-zero byte is enough to count as an identity; here it is the sixth of the 16, at offset
  // 236 + 5 = 241.
  login[UI_LOGIN_RECORD_CHAR_KEY + 5] = 1;
  Notify(Child(UI_GAME_CHILD_PREGAME), 11, login);
  EXPECT_FALSE(Child(UI_GAME_CHILD_ACCOUNT_MANAGE));
}

TEST_F(UiGameTest, DistrictOfAnOutpostIsRemembered) {
  // Language 17 with territory -2 is accepted and stores two values, language 3 with territory 2
  // stores four. Language 18 and the territories 7 and -1 are refused and store nothing.
  struct Case {
    uint32_t language;
    int32_t  territory;
    size_t   stored;
  } cases[] = {{3, 2, 4}, {17, -2, 2}, {18, 2, 0}, {3, 7, 0}, {3, -1, 0}};
  D().map = 0;
  for (const Case& c : cases) {
    // A fresh loading screen for each row removes the previous row's game view; otherwise the
    // character reset would be taken for a repeated request.
    Screens({UI_GAME_CHILD_LOADING});
    UiDoubles::Calls().clear();
    D().districtLanguage  = c.language;
    D().districtTerritory = c.territory;
    Broadcast(UI_MSG_CHAR_RESET);
    EXPECT_EQ(c.stored, Calls("PrefSetValue")) << c.language << " " << c.territory;
  }
  // One line for each of the three refused rows. Clearing the recorded calls inside the loop does
  // not clear the log.
  EXPECT_EQ(3u, Logged(L"unknown district"));
}

TEST_F(UiGameTest, CharacterSummaryIsCheckedBeforeItIsSent) {
  D().hasComposite = true;
  D().missionId    = 12;
  D().missionKind  = 1;
  D().map          = 0;
  // Mission 877 stands for none, so the summary is built for the current mission, 12.
  UiMsgCheckSummary check = {877, 0, 0};
  Broadcast(UI_MSG_CHECK_SUMMARY, &check);
  EXPECT_TRUE(UiDoubles::Called("CharSummarySet map 12 tag 5 valid 1 items 0"));
  EXPECT_EQ(1u, Calls("GcApiUpdateCharacterSummary 12"));
  D().profession = 11;
  Broadcast(UI_MSG_CHECK_SUMMARY, &check);
  // Back to an accepted profession, so that the next refusal comes from the items: first two items
  // with id 0, then six items.
  D().profession = 1;
  D().itemCount  = 2;
  D().itemId     = 0;
  Broadcast(UI_MSG_CHECK_SUMMARY, &check);
  D().itemCount = 6;
  Broadcast(UI_MSG_CHECK_SUMMARY, &check);
  // The calls are not cleared in this test, so the 1 is still the first summary; the three later
  // broadcasts appear only as log lines.
  EXPECT_EQ(1u, Calls("GcApiUpdateCharacterSummary"));
  EXPECT_EQ(3u, Logged(L"not sent"));
}

TEST_F(UiGameTest, MapOpenWarmsTheMapUp) {
  // Starts at 7 so that the expected 1 can only have been written by the handler.
  uint32_t     result = 7;
  UiMsgMapOpen open   = {40, 41, 0, 1, 2, 0.5f, 1, &result};
  UiDoubles::Calls().clear();
  Broadcast(UI_MSG_MAP_OPEN, &open);
  EXPECT_EQ(1u, result);
  // The complete call log in order. Download mode 4 is set within the broadcast itself, without
  // the delay that modes 1 and 3 have. The first map render runs between switching synchronous
  // textures on and off, and the device is flushed last.
  EXPECT_EQ((std::vector<std::string>{"DownloadSetMode 4", "SndStopAll 500", "MapOpen 40", "MapSetMissionId 41",
                                      "SndSetMapId 41", "SndMusicSetMode 1", "AgentSetWorldBounds", "AvInit",
                                      "MapUpdate 0", "ModelPushSyncTextures 1", "MapRenderReflection 0 0",
                                      "ModelSetView -0 -1 -0", "MapRender 0 1", "ModelPushSyncTextures 0",
                                      "GrDeviceFlush"}),
            UiDoubles::Calls());
  // Connect flag 0 set: the loading screen ends with the cinematic.
  Loading();
  Broadcast(UI_MSG_CHAR_RESET);
  // With the connect flag set, the game view alone does not end the loading screen; message 70
  // waits for the cinematic to start. Without the flag it is sent as soon as the view is created.
  EXPECT_EQ(0u, Calls("loading msg 70"));
  Broadcast(UI_MSG_CINEMATIC_START);
  EXPECT_EQ(1u, Calls("loading msg 70"));
}

TEST_F(UiGameTest, ScreensThePregameAsksFor) {
  Notify(Child(UI_GAME_CHILD_PREGAME), 6);
  ASSERT_TRUE(Child(UI_GAME_CHILD_ACCOUNT_CREATE));
  Notify(Child(UI_GAME_CHILD_ACCOUNT_CREATE), 6);
  EXPECT_EQ(2u, Calls("pregame msg 83"));
  Notify(Child(UI_GAME_CHILD_PREGAME), 7);
  EXPECT_EQ(UI_STATE_ACCOUNT, UiGetState());
  Notify(Child(UI_GAME_CHILD_ACCOUNT_MANAGE), 7);
  EXPECT_TRUE(UiDoubles::Called("UiOpenUrlById 48"));
  FrameDestroy(Child(UI_GAME_CHILD_ACCOUNT_MANAGE));

  UiGameStoreRequest store = {1, 2, 3};
  Notify(Child(UI_GAME_CHILD_PREGAME), 10, &store);
  EXPECT_EQ(UI_STATE_STORE, UiGetState());
  // The pregame's client area is drawn while the store is open over it, and no longer after the
  // store's notification 6.
  EXPECT_TRUE(RendersClient(Child(UI_GAME_CHILD_PREGAME)));
  Notify(Child(UI_GAME_CHILD_STORE), 6);
  EXPECT_FALSE(RendersClient(Child(UI_GAME_CHILD_PREGAME)));
  EXPECT_TRUE(UiDoubles::Called("pregame msg 82"));
  // Opened directly, the store takes the same road.
  FrameDestroy(Child(UI_GAME_CHILD_STORE));
  UiGameCreateStore(game, UiGameStoreRequest{4, 5, 6});
  EXPECT_EQ(UI_STATE_STORE, UiGetState());
  EXPECT_TRUE(Child(UI_GAME_CHILD_STORE));
  EXPECT_TRUE(RendersClient(Child(UI_GAME_CHILD_PREGAME)));
  Notify(Child(UI_GAME_CHILD_STORE), 6);
  EXPECT_FALSE(RendersClient(Child(UI_GAME_CHILD_PREGAME)));

  // Notification 13 carries a new account address as wide text, which must replace the stored one.
  Notify(Child(UI_GAME_CHILD_PREGAME), 13, (void*)L"new@mail");
  EXPECT_EQ(L"new@mail", D().email);
}

TEST_F(UiGameTest, ReconnectQuestions) {
  // The map left with the reconnect record of this character: asked.
  Screens({CONTROL_GAME_VIEW});
  // A matching record makes the game root ask before it shows the pregame, although the map was
  // left with error code 7.
  D().reconnectMatches = true;
  MapLeft(7);
  ASSERT_TRUE(Child(UI_GAME_CHILD_RECONNECT));
  EXPECT_FALSE(Child(UI_GAME_CHILD_PREGAME));
  // Yes, but the reconnect fails: logged out, with its error text.
  Notify(Child(UI_GAME_CHILD_RECONNECT), 6);
  EXPECT_TRUE(UiDoubles::Called("MissionCliResumeFromRecord"));
  EXPECT_TRUE(UiDoubles::Called("GcApiLogout"));
  EXPECT_TRUE(Child(UI_GAME_CHILD_PREGAME));
  EXPECT_TRUE(UiDoubles::Called("UiErrorCreateText 17"));
  // No: the record is dropped and the player logged out.
  MapLeft(7);
  UiDoubles::Calls().clear();
  Notify(Child(UI_GAME_CHILD_RECONNECT), 7);
  EXPECT_TRUE(UiDoubles::Called("MissionCliDeleteReconnect"));
  EXPECT_TRUE(UiDoubles::Called("GcApiLogout"));
  // The offer after a login: yes reconnects as the character played last.
  uint8_t login[UI_LOGIN_RECORD_BYTES] = {};
  Notify(Child(UI_GAME_CHILD_PREGAME), 11, login);
  ASSERT_TRUE(Child(UI_GAME_CHILD_RECONNECT_LOGIN));
  UiDoubles::Calls().clear();
  D().reconnectOk = true;
  Notify(Child(UI_GAME_CHILD_RECONNECT_LOGIN), 6);
  EXPECT_FALSE(Child(UI_GAME_CHILD_RECONNECT_LOGIN));
  // The online state starts the root's chat log.
  EXPECT_EQ((std::vector<std::string>{"MissionCliSetCharKey 44", "MissionCliSetName ", "CommCliReset",
                                      "ChatStart", "FriendSetStatus 1", "MissionCliResumeFromRecord"}),
            UiDoubles::Calls());
}

}  // namespace
