// The game view's key commands and floating dialogs on the frame system
// over the recording graphics back end, with doubles of its neighbours
// (testing/gm_doubles.cpp). The dialog table, the start menu and the key
// lists are checked against gen_gmview_tables.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "ov/ui/game/testing/gmframes.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/charchat.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/char/cli/charequip.h"
#include "ov/friend/friendcli.h"
#include "ov/guild/guildcli.h"
#include "ov/party/partycli.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmcam.h"
#include "ov/ui/game/gmselect.h"
#include "ov/ui/game/gmview.h"
#include "ov/ui/game/gmitemhelpers.h"
#include "ov/ui/game/gmviewint.h"
#include "ov/ui/game/testing/gm_doubles.h"
#include "ov/ui/uiplace.h"

#include "gmview_tables.inc"

namespace {
using GmDoubles::Count;
using GmDoubles::Find;
using GmDoubles::S;

// Points at the running test's m_log. It is null between tests, so a line that reaches Sink then
// is dropped instead of being written to a fixture that no longer exists.
std::vector<std::wstring>* s_log;
// The log sink is a plain function without a context argument, so it finds the current test's
// lines through s_log.
void Sink(int, const wchar_t* text) {
  if (s_log)
    s_log->push_back(text);
}

// Agent ids as the tests use them. The doubles print agents in decimal ("AvSelectTarget 20" is
// kFoe) but target masks in hex ("AvTargetNearest 2000001"), so an expected string has to follow
// the right base for its call.
constexpr uint32_t kMission = 100, kOwn = 10, kFoe = 20, kNpc = 21, kHeroAgent = 40;

// Receives the template windows' UI messages: answers "shown" with s_shown.
uint32_t                                 s_shown;
std::vector<std::vector<uint32_t>>       s_received;
// Records each template message as {message, word 0, word 1} and returns 1 without calling the
// next procedure. Word 1 is read only for 0x100001b6 and 0x100001b8; for the others a 0 is stored,
// because their payload may be a single word, as the close message 0x100001b4 is when a test sends
// it.
int ReceiverProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId >= 0x100001b4 && hdr->msgId <= 0x100001b8) {
    const uint32_t* words = static_cast<const uint32_t*>(data);
    s_received.push_back({hdr->msgId, words[0], hdr->msgId == 0x100001b6 || hdr->msgId == 0x100001b8 ? words[1] : 0});
    // The save window reads a record of up to 50 words after the two (the
    // address sanitizer checks that the payload holds them); it is empty.
    if (hdr->msgId == 0x100001b8)
      for (uint32_t i = 2; i < 52; ++i)
        EXPECT_EQ(words[i], 0u) << i;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

// Each test runs against a fresh frame system, a fresh game context and doubles in a known state.
// A test usually sets up S() first, then calls Create(), then sends keys, notifications or
// broadcasts and looks at the view's children, at the calls in S().calls and at the log lines.
// State that the view reads at creation, such as remembered windows, has to be set before
// Create().
class GmViewCmdTest : public testing::Test {
 protected:
  // The doubles are reset before the frame system starts, so nothing left by the previous test is
  // seen. The defaults describe an outpost (map 0) with a living player who may use everything;
  // tests change only what they are about.
  void SetUp() override {
    GmDoubles::Reset();
    m_root = gmframes::Start(&m_prop);
    ConstMission row = {};
    row.world = 2;
    row.type  = 2;
    S().missions[kMission] = row;
    S().controlled = kOwn;
    // Gives the agents that the tests refer to a kind, including 50 and 51, the party members of
    // PartySelectionAndCycling. Agent 99 is left out on purpose in several tests to stand for one
    // that does not exist.
    S().kindOf     = {{kOwn, 219}, {kFoe, 219}, {kNpc, 219}, {kHeroAgent, 219}, {50, 219}, {51, 219}};
    // Only kOwn (player 1) and kFoe (player 7) are players. kNpc has no player number, which is
    // why whispering to it does nothing until a test gives it one.
    S().playerOf   = {{kOwn, 1}, {kFoe, 7}};
    S().allegiance = {{kOwn, 1}, {kFoe, 1}, {kNpc, 1}};
    // The automatic target is agent 20 unless a test changes it, so commands that act on the
    // target show "20" in their recorded call.
    S().autoTarget = kFoe;
    // Makes items 0 to 16 available. Without this the keys that belong to a start-menu item would
    // be dropped before they reach their command.
    for (uint32_t item = 0; item < 17; ++item)
      S().startMenuItems.insert(item);
    GmContextCreate();
    m_log.clear();
    // s_log is set before the sink is registered, so lines logged from here on, including those of
    // Create(), land in m_log.
    s_log = &m_log;
    LogSinkRegister(Sink);
    s_shown = 0;
    s_received.clear();
  }
  // Takes things down in the reverse direction: the view while the frame system and the game
  // context still exist, then the frame system, then the context. The sink stays registered until
  // after both, so s_log must not be cleared earlier.
  void TearDown() override {
    // Tests that loop over cases destroy the view themselves, and m_view then still holds the old
    // id. The validity check keeps it from being destroyed twice.
    if (m_view && FrameIsValid(m_view))
      FrameDestroy(m_view);
    FrameShutdown();
    GmContextDestroy();
    LogSinkUnregister(Sink);
    s_log = nullptr;
    TextFreeScratch();
    // The property context is made non-current before it is destroyed, so no current pointer is
    // left to freed memory.
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
  }
  // Creates the view under the root as child 6, runs one layout pass and forgets the calls made so
  // far, so Find and Count see only what a test triggers afterwards. S().keys and m_log are not
  // cleared. m_view holds just the newest view, so a test that calls this again destroys the
  // earlier one first.
  FrameId Create() {
    m_view = FrameCreate(m_root, FRAME_STYLE_FILL_PARENT, 6, GmViewProc, 0, nullptr);
    FrameLayoutPass();
    S().calls.clear();
    return m_view;
  }
  // True for a child that exists, even if it is hidden; Shown() also asks for visibility. A
  // floating dialog's child code is its dialog number plus 18, so DLG_NPC_INTERACT, dialog 25, is
  // child 43.
  bool Has(uint32_t code) { return FrameGetChild(m_view, (int32_t)code) != 0; }
  bool Shown(uint32_t code) {
    FrameId child = FrameGetChild(m_view, (int32_t)code);
    return child && FrameIsShown(child);
  }
  // Counts the lines that contain the text; a line counts once even if the text occurs in it
  // twice. Comparing with 1 therefore also catches a message that is logged repeatedly.
  size_t Logged(const wchar_t* part) {
    size_t n = 0;
    for (const std::wstring& line : m_log)
      n += line.find(part) != std::wstring::npos;
    return n;
  }
  // Sends the key straight to the view, past focus and key registration, so a key reaches the view
  // even if it was not registered. In modifiers 2 is Ctrl and 4 is Shift, so 6 means both.
  void Key(uint32_t key, uint32_t modifiers = 0) {
    FrameKeyRecord record = {key, 0, modifiers};
    IFrame::Send(IFrame::Get(m_view), FRAME_MSG_KEY_DOWN, &record, nullptr);
  }
  void KeyUp(uint32_t key) {
    FrameKeyRecord record = {key, 0, 0};
    IFrame::Send(IFrame::Get(m_view), FRAME_MSG_KEY_UP, &record, nullptr);
  }
  // Sends a notification in the name of a child. If no child has that code the record carries
  // frame 0 but keeps the code, so a test can check the view's reaction without opening the child
  // first.
  void Notify(uint32_t code, uint32_t id, void* data = nullptr) {
    FrameNotifyRecord note = {FrameGetChild(m_view, (int32_t)code), (int32_t)code, id, 0, data};
    IFrame::Send(IFrame::Get(m_view), FRAME_MSG_CHILD_NOTIFY, &note, nullptr);
  }
  // Rendered frames of 100 ms each.
  void Frames(unsigned count) {
    // A frame is an update event of 100 ms followed by a frame event, so Frames(4) moves timers
    // and fades on by 400 ms.
    uint32_t sample[2] = {};
    for (unsigned i = 0; i < count; ++i) {
      FrameOnUpdateEvent(100);
      FrameOnFrameEvent(sample);
    }
  }
  // Appends a commander record to the game context. The order of calls matters, because the view
  // searches the records from the front.
  void AddCommander(uint32_t hero, uint32_t slot) { *GmContextGet()->heroCommanders.New() = {hero, 0, slot}; }
  PropContext*              m_prop = nullptr;
  FrameId                   m_root = 0, m_view = 0;
  std::vector<std::wstring> m_log;
};

// ---- the table ----

TEST_F(GmViewCmdTest, DialogTableEqualsTheScripts) {
  // Compares every row field by field with the generated table. An index that fails the null check
  // ends the test at once, since the lines after it read through the pointer.
  for (uint32_t i = 0; i < GM_DIALOGS; ++i) {
    const GmDialogRow*       row = GmViewGetDialogRow(i);
    const ExpectedDialogRow& e   = kExpectedDialogs[i];
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->name, e.name) << i;
    EXPECT_EQ(row->dlgStyle, e.dlgStyle) << i;
    EXPECT_EQ(row->createStyle, e.createStyle) << i;
    EXPECT_EQ(row->flags, e.flags) << i;
    EXPECT_EQ(row->title, e.title) << i;
    EXPECT_EQ(row->key, e.key) << i;
    EXPECT_EQ(row->menu, e.menu) << i;
    EXPECT_EQ(row->pref, e.pref) << i;
    // The generated table cannot hold function addresses, so it gives each window procedure a
    // group number. Two rows must share a procedure exactly when they share a group, which is
    // checked for every pair.
    for (uint32_t j = 0; j < GM_DIALOGS; ++j)
      EXPECT_EQ(row->proc == GmViewGetDialogRow(j)->proc, e.procGroup == kExpectedDialogs[j].procGroup) << i << " " << j;
  }
  // GM_DIALOGS, which is 57, is one past the last row and must give null rather than a row.
  EXPECT_EQ(GmViewGetDialogRow(GM_DIALOGS), nullptr);
  // The template window kinds.
  const uint32_t templates[7] = {46, 47, 48, 49, 50, 51, 52};
  // Kinds 0 to 6 map to dialogs 46 to 52, which become children 64 to 70. Kind 7 is out of range
  // and gives GM_DIALOGS, which serves as "no dialog".
  for (uint32_t kind = 0; kind < 7; ++kind)
    EXPECT_EQ(GmViewTemplateDialog(kind), templates[kind]);
  EXPECT_EQ(GmViewTemplateDialog(7), (uint32_t)GM_DIALOGS);
}

TEST_F(GmViewCmdTest, StartMenuItemsToggleTheirDialogs) {
  Create();
  for (uint32_t item = 0; item < 17; ++item) {
    const int32_t key = kExpectedStartMenu[item][0], dialog = kExpectedStartMenu[item][1];
    // A key can belong to several items, so the lookup returns a bit mask with bit n for item n,
    // and the test asks only that this item's bit is set.
    EXPECT_TRUE(GmViewStartMenuItemsOfKey((uint32_t)key) & (1u << item)) << item;
    // A negative dialog marks an item that does something other than toggle a floating dialog;
    // those are tried after the loop.
    if (dialog < 0)
      continue;
    GmViewActivateStartMenuItem(m_view, item);
    EXPECT_TRUE(Has((uint32_t)dialog + 18)) << item;
    GmViewActivateStartMenuItem(m_view, item);
    EXPECT_FALSE(Has((uint32_t)dialog + 18)) << item;
    // An item that is not available does nothing.
    S().startMenuItems.erase(item);
    // The dialog is closed at this point, so an item that wrongly still acted would open it and be
    // noticed.
    GmViewActivateStartMenuItem(m_view, item);
    EXPECT_FALSE(Has((uint32_t)dialog + 18)) << item;
  }
  // The other actions.
  S().startMenuItems = {8, 11, 13};
  GmViewActivateStartMenuItem(m_view, 8);
  EXPECT_TRUE(Has(GM_CHILD_WORLD_MAP));
  GmViewActivateStartMenuItem(m_view, 11);
  EXPECT_GE(Find("create UiCtlMsgDlgProc 87"), 0);
  EXPECT_GE(Find("UiCtlMsgDlgProc 78"), 0);
  EXPECT_GE(Find("UiCtlMsgDlgProc 76"), 0);
  // Items run from 0 to 16, so 17 is the first number out of range. It must be refused with a log
  // line.
  GmViewActivateStartMenuItem(m_view, 17);
  EXPECT_EQ(Logged(L"start-menu item 17 refused"), 1u);
}

// Covers the four combinations of observer and game master. Players get the player keys and the
// common ones, observers only the common ones, and a game master gets the additional keys in
// either role.
TEST_F(GmViewCmdTest, KeysRegisteredForPlayersObserversAndGameMasters) {
  for (bool observer : {false, true}) {
    for (bool master : {false, true}) {
      S().observer   = observer;
      S().gameMaster = master;
      // Create() clears the recorded calls but not the keys, so the list of the previous round has
      // to be emptied here, before the new view registers its own.
      S().keys.clear();
      Create();
      // Multisets, so that a key registered twice makes the comparison fail; plain sets would hide
      // it.
      std::multiset<uint32_t> got, want;
      for (auto& [key, flags] : S().keys) {
        got.insert(key);
        // The registration flags depend on the kind of key: 41 for the game master's keys and 4
        // for the rest.
        const bool gm = std::find(std::begin(kExpectedGameMasterKeys), std::end(kExpectedGameMasterKeys), key) !=
                        std::end(kExpectedGameMasterKeys);
        EXPECT_EQ(flags, gm ? 41u : 4u) << key;
      }
      if (!observer)
        want.insert(std::begin(kExpectedPlayerKeys), std::end(kExpectedPlayerKeys));
      want.insert(std::begin(kExpectedCommonKeys), std::end(kExpectedCommonKeys));
      if (master)
        want.insert(std::begin(kExpectedGameMasterKeys), std::end(kExpectedGameMasterKeys));
      EXPECT_EQ(got, want) << observer << master;
      FrameDestroy(m_view);
    }
  }
}

// ---- the press order ----

TEST_F(GmViewCmdTest, GameMasterKeysOnlyWithExactlyCtrlAndShift) {
  S().gameMaster = true;
  Create();
  Key(41, 6);
  EXPECT_EQ(Count("chat /.write"), 1u);
  // 7 carries one more modifier than Ctrl and Shift, and 2 lacks Shift. Neither may trigger the
  // command, so the count stays at the 1 from the press before.
  Key(41, 7);
  Key(41, 2);
  EXPECT_EQ(Count("chat /.write"), 1u);
  for (uint32_t key : {33u, 65u, 75u, 90u})
    Key(key, 6);
  for (const char* call : {"MapResetVisibility", "AvLogSaved", "MapFlushTerrain", "chat /.hotkey 1 4"})
    EXPECT_GE(Find(call), 0) << call;
  // The walkable area, the character views, and forced detail flipped on
  // and off again (a count of the model system's: each push is undone).
  S().calls.clear();
  for (uint32_t key : {79u, 83u, 34u, 34u})
    Key(key, 6);
  const std::vector<std::string> debug = {"MapShowWalkableArea", "AvRefreshAllCharViews", "ModelPushMaxDetail 1",
                                          "ModelPushRenderMode 1", "ModelPushMaxDetail 0", "ModelPushRenderMode 0"};
  // Compares the whole call list, so both the order and the absence of further calls are checked.
  // The second press of key 34 has to undo both pushes of the first, or the model system would
  // keep one count too many.
  EXPECT_EQ(S().calls, debug);
  // Not a game master: nothing.
  S().calls.clear();
  // The view was created for a game master and has registered the keys. Clearing the flag
  // afterwards shows that the role is checked again at each press.
  S().gameMaster = false;
  Key(90, 6);
  EXPECT_EQ(Count("chat"), 0u);
}

TEST_F(GmViewCmdTest, StartPointsStepWithWrapAndAMapWithoutNoneDoesNothing) {
  S().gameMaster = true;
  Create();
  // Without start points neither key moves anybody, and the stored position does not change
  // either: the first step after points appear goes to point 1.
  Key(27, 6);
  Key(26, 6);
  EXPECT_EQ(Count("WalkMoveToMapPoint"), 0u);
  // The doubles place point i at x = 10 * i. From index 0, key 27 steps to 1, 2 and then wraps to
  // 0 (x 10, 20, 0); key 26 wraps back to 2 and steps to 1 (x 20, 10).
  S().startPoints = 3;
  for (uint32_t key : {27u, 27u, 27u, 26u, 26u})
    Key(key, 6);
  const char* expected[] = {"WalkMoveToMapPoint 10 1", "WalkMoveToMapPoint 20 1", "WalkMoveToMapPoint 0 1",
                            "WalkMoveToMapPoint 20 1", "WalkMoveToMapPoint 10 1"};
  std::vector<std::string> walks;
  for (const std::string& call : S().calls)
    if (call.rfind("WalkMoveToMapPoint", 0) == 0)
      walks.push_back(call);
  ASSERT_EQ(walks.size(), 5u);
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(walks[i], expected[i]);
}

TEST_F(GmViewCmdTest, ConciseSkillQuickToggleIsHeldUntilRelease) {
  S().gameMaster = true;
  // The preference starts off, so the press must turn it on and the release must turn it off
  // again.
  S().prefFlags[50] = false;
  Create();
  Key(68, 6);
  EXPECT_GE(Find("PrefSetFlag 50 1"), 0);
  // While the key is held its registration changes from flags 41 to flags 5, and the release
  // changes it back. S().keys.back() is the newest registration, so it shows which of the two is
  // in force.
  EXPECT_GE(Find("unregister key 68 41"), 0);
  EXPECT_EQ(S().keys.back(), std::make_pair(68u, 5u));
  Key(68, 6);  // already held
  EXPECT_EQ(Count("PrefSetFlag 50"), 1u);
  S().calls.clear();
  // The release is sent without modifiers. It still has to end the toggle, since a player may let
  // go of Ctrl or Shift before the key itself.
  KeyUp(68);
  EXPECT_GE(Find("PrefSetFlag 50 0"), 0);
  EXPECT_GE(Find("unregister key 68 5"), 0);
  EXPECT_EQ(S().keys.back(), std::make_pair(68u, 41u));
  // That release goes no further.
  EXPECT_EQ(Count("GmCamFlyKeyUp"), 0u);
  EXPECT_EQ(Logged(L"Engaging quick-toggle"), 1u);
  EXPECT_EQ(Logged(L"Disengaging quick-toggle"), 1u);
}

// Walks through the stages a key press passes, in order: free camera, cinematic, start-menu
// availability, walking, and last the view's own command. At each stage the key is taken or
// dropped, which shows in a dialog that fails to open; key 138 would open child 26 and key 139
// child 35.
TEST_F(GmViewCmdTest, PressOrder) {
  Create();
  // The free camera takes its keys first.
  S().camModes[GM_CAM_MODE_FREE] = true;
  S().flyKeys = {138};
  Key(138);
  EXPECT_FALSE(Has(26));
  S().camModes[GM_CAM_MODE_FREE] = false;
  // A cinematic swallows every key.
  S().cinematic = true;
  Key(138);
  EXPECT_FALSE(Has(26));
  S().cinematic = false;
  // A start-menu key whose items are all unavailable is dropped, even with a
  // view command; 194 belongs to two items.
  S().startMenuItems = {11};
  Key(138);
  EXPECT_FALSE(Has(26));
  // One available item out of the two is enough for the key to go on to its command, which opens
  // child 44.
  Key(194);
  EXPECT_TRUE(Has(44));
  S().startMenuItems.clear();
  // With neither item available the press is dropped, so the window opened by the press before
  // stays as it is.
  Key(194);
  EXPECT_TRUE(Has(44));
  Key(136);  // no start-menu item: the chat opens
  EXPECT_GE(Find("GmChatProc 71"), 0);
  // Walking takes its keys and closes the agent-bound dialogs.
  S().startMenuItems = {1, 7};
  // Puts an agent-bound dialog, child 43, on screen so that its closing can be seen when the
  // walking code takes the next key.
  GmViewOpenDialog(m_view, DLG_NPC_INTERACT, true, 0);
  S().walkKeys = {139};
  Key(139);
  EXPECT_FALSE(Has(35));
  EXPECT_FALSE(Has(43));
  S().walkKeys.clear();
  // The same key opens the inventory once walking no longer claims it, which shows that it was the
  // walking code that held it back before.
  Key(139);
  EXPECT_TRUE(Has(35));
}

// The map frame's user data is its state: 0 while it opens, 2 when it is fully shown and 1 while
// it closes. The view's shown flag and the blocking of other keys belong to state 2 alone.
TEST_F(GmViewCmdTest, OnlyTheWorldMapKeyWhileTheMapIsFullyShown) {
  Create();
  Key(140);
  FrameId map = FrameGetChild(m_view, GM_CHILD_WORLD_MAP);
  ASSERT_NE(map, 0u);
  EXPECT_EQ(FrameGetUserData(map), 0u);
  // 400 ms are enough to finish the opening fade and reach state 2.
  Frames(4);
  EXPECT_EQ(FrameGetUserData(map), 2u);
  EXPECT_TRUE(GmViewGetState().flags & GM_VIEW_WORLD_MAP_SHOWN);
  Key(139);
  Key(138);
  EXPECT_FALSE(Has(35));
  EXPECT_FALSE(Has(26));
  // The flag is cleared and the chat is back as soon as closing starts, while the map frame itself
  // lives on until its fade is over, here within another 500 ms.
  Key(140);
  EXPECT_EQ(FrameGetUserData(map), 1u);
  EXPECT_FALSE(GmViewGetState().flags & GM_VIEW_WORLD_MAP_SHOWN);
  EXPECT_TRUE(Shown(GM_CHILD_CHAT));
  Frames(5);
  EXPECT_FALSE(FrameIsValid(map));
  Key(139);
  EXPECT_TRUE(Has(35));
}

// Closing after 100 ms interrupts the opening fade. What is left of that fade must not set the
// shown flag later, because the map would be gone while the view still held other keys back and
// hid the chat. So the flag and the chat are checked after each frame until the map has
// disappeared.
TEST_F(GmViewCmdTest, WorldMapClosedWithinItsFadeNeverCountsAsShown) {
  Create();
  Key(140);
  Frames(1);
  Key(140);
  FrameId map = FrameGetChild(m_view, GM_CHILD_WORLD_MAP);
  EXPECT_EQ(FrameGetUserData(map), 1u);
  for (int i = 0; i < 6; ++i) {
    Frames(1);
    EXPECT_FALSE(GmViewGetState().flags & GM_VIEW_WORLD_MAP_SHOWN);
    EXPECT_TRUE(Shown(GM_CHILD_CHAT));
  }
  EXPECT_FALSE(Has(GM_CHILD_WORLD_MAP));
  // A closing map is replaced by a new one when opened again.
  Key(140);
  // One frame is not enough to finish opening, so the next press closes a map still in its fade.
  // The press after that must not revive the closing frame: a new map in state 0 takes its place
  // and reaches the shown state normally.
  Frames(1);
  Key(140);
  Key(140);
  map = FrameGetChild(m_view, GM_CHILD_WORLD_MAP);
  EXPECT_EQ(FrameGetUserData(map), 0u);
  Frames(4);
  EXPECT_TRUE(GmViewGetState().flags & GM_VIEW_WORLD_MAP_SHOWN);
}

// ---- the command switch ----

TEST_F(GmViewCmdTest, EveryCommandOfTheSwitch) {
  // One row is a key press and one call it must cause. Map 0 is an outpost and 1 a game map; they
  // differ in the target masks, as key 147 shows with 2000001 against 2008. A key that causes
  // several calls has several rows, such as 175. Modifier 4 reverses stepping keys: 149 goes from
  // next to previous, 158 from previous to next.
  struct Case {
    uint32_t    key, modifiers, map;
    const char* expected;
  };
  // Outposts unless said otherwise; the target is agent 20 (a player's, 7).
  const Case cases[] = {
      {128, 0, 0, "GmCoreActionGetDefault 20"},
      {129, 0, 0, "GmWeaponBarProc 70 0"},
      {132, 0, 0, "GmWeaponBarProc 70 3"},
      {134, 0, 0, "GmWeaponBarProc 71 1"},
      {134, 4, 0, "GmWeaponBarProc 71 0"},
      {136, 0, 0, "GmChatProc 71"},
      {136, 2, 0, "GmChatProc 75"},
      {138, 0, 0, "create GmAttributesProc 26"},
      {139, 0, 0, "create InventoryProc 35"},
      {142, 0, 0, "create GmQuestProc 57"},
      {143, 0, 0, "create GmDeckBuilderProc 28"},
      {144, 0, 0, "GmCamSetLookBehind 1"},
      {147, 0, 0, "AvTargetNearest 2000001"},
      {147, 0, 1, "AvTargetNearest 2008"},
      {149, 0, 0, "AvTargetNext 2000001"},
      {149, 4, 0, "AvTargetPrevious 2000001"},
      {158, 0, 1, "AvTargetPrevious 2008"},
      {158, 4, 1, "AvTargetNext 2008"},
      {160, 0, 0, "AvSelectTarget 10"},
      {161, 0, 0, "GmChatProc 70"},
      {164, 0, 0, "GmSkUseHotkey 10 0"},
      {171, 0, 0, "GmSkUseHotkey 10 7"},
      {175, 0, 0, "CharCliCancelAction"},
      {175, 0, 0, "WalkStop"},
      {175, 0, 0, "WalkSetAutoRun 0"},
      {175, 0, 0, "CompassProc 74 8"},
      {176, 0, 0, "GmCamSetFreeLook 1"},
      {178, 0, 0, "InventoryProc 72 0"},
      {181, 0, 0, "InventoryProc 72 3"},
      {182, 0, 0, "create GmMapWindowProc 41"},
      {184, 0, 0, "create GmInvAggregateProc 37"},
      {185, 0, 0, "create GmFriendsProc 31"},
      {186, 0, 0, "create GmGuildProc 32"},
      {188, 0, 0, "AvTargetNearest a0"},
      {188, 0, 1, "AvTargetNearest a000093"},
      {189, 0, 0, "create GmScoreChartProc 59"},
      {190, 0, 0, "GmChatProc 75"},
      {191, 0, 0, "create GmPartySearchProc 47"},
      {191, 0, 1, "create PtFrameProc 89"},
      {194, 0, 0, "create GmObserveSelectProc 44"},
      {195, 0, 0, "AvTargetNearest 1000600"},
      {196, 0, 0, "AvTargetNext 1000600"},
      {196, 4, 0, "AvTargetPrevious 1000600"},
      {197, 0, 0, "AvTargetPrevious 1000600"},
      {204, 0, 0, "GmCoreActionGetDefault 20"},
      {205, 0, 0, "CharCliDropHeldBundle"},
      {206, 0, 0, "GmCamZoomInput 1"},
      {207, 0, 0, "GmCamZoomInput -1"},
      {214, 0, 0, "CompassProc 74 0"},
      {217, 0, 0, "CompassProc 74 3"},
      {258, 0, 0, "CompassProc 74 4"},
      {261, 0, 0, "CompassProc 74 7"},
      {219, 0, 0, "CompassProc 75 0"},
      {227, 0, 0, "AvSelectTarget 0"},
      {228, 0, 0, "create GmHelpGuideProc 34"},
      {253, 0, 0, "create GmPartyMinionsProc 46"},
      {300, 0, 0, "AvTargetNearest 2000001"},
      {301, 0, 0, "GmCamSetTargetAgent 20"},
      {303, 0, 0, "StartMenuOpen"},
      {305, 0, 0, "AvTargetRight 2000001"},
      {306, 0, 0, "AvTargetLeft 2000001"},
  };
  for (const Case& c : cases) {
    S().map = c.map;
    // Opening a dialog stores it as shown. Without this the next Create() would reopen it, the key
    // would then close it, and the expected "create" call would be missing.
    S().windowShown.clear();  // nothing reopens
    Create();
    Key(c.key, c.modifiers);
    // The streamed text is evaluated only when the check fails, and the call list may well be
    // empty then, hence the guard around back().
    EXPECT_GE(Find(c.expected), 0) << c.key << " " << c.expected << " " << (S().calls.empty() ? "" : S().calls.back());
    FrameDestroy(m_view);
  }
}

TEST_F(GmViewCmdTest, CodesOutsideTheSwitchDoNothing) {
  Create();
  for (uint32_t key : {135u, 141u, 145u, 146u, 162u, 163u, 172u, 173u, 174u, 177u, 183u, 187u, 192u, 193u, 298u,
                       299u, 307u, 400u}) {
    // Cleared for each key, so a failure names the key that caused the call.
    S().calls.clear();
    Key(key);
    // front() is safe to name here because gtest evaluates the streamed part only on failure, and
    // failure means the list is not empty.
    EXPECT_TRUE(S().calls.empty()) << key << " " << S().calls.front();
  }
}

TEST_F(GmViewCmdTest, TargetKeysThatDependOnTheTargets) {
  Create();
  // 300: a manual foe cycles; an automatic foe becomes manual.
  S().foes = {kFoe};
  // Key 300 looks at the manual target first. With agent 20 manual it goes on to the next foe;
  // with only an automatic target it selects agent 20. When there is no foe at all it falls back
  // to the nearest, which is the case covered by the command table.
  S().manualTarget = kFoe;
  Key(300);
  EXPECT_GE(Find("AvTargetNext 2000001"), 0);
  S().manualTarget = 0;
  S().calls.clear();
  Key(300);
  EXPECT_GE(Find("AvSelectTarget 20"), 0);
  // 301: the automatic target becomes manual, the camera looks at it.
  S().calls.clear();
  Key(301);
  // Find returns the position in the call list, so the comparison checks that the target is
  // selected before the camera turns to it.
  EXPECT_LT(Find("AvSelectTarget 20"), Find("GmCamSetTargetAgent 20"));
  // 159: the newest assist entry.
  S().calls.clear();
  // An empty assist list selects nothing. Afterwards the list has two entries and the first, agent
  // 20, is selected, so the newest entry stands at the front.
  Key(159);
  EXPECT_EQ(Count("AvSelectTarget"), 0u);
  S().assist = {{7, kFoe}, {1, kOwn}};
  Key(159);
  EXPECT_GE(Find("AvSelectTarget 20"), 0);
  // 136 with Ctrl: only a player's agent with a whisper name.
  S().calls.clear();
  // kNpc has no player number and therefore no name to whisper to, so the chat must not be opened
  // at all.
  S().autoTarget = kNpc;
  Key(136, 2);
  EXPECT_EQ(Count("GmChatProc"), 0u);
}

// One press does one thing. While there is a manual target the key only resets targeting and
// leaves the Attributes dialog open; the next press, without a manual target, closes the dialogs.
// Trade, child 71, is exempt.
TEST_F(GmViewCmdTest, KeyThreeOhTwoResetsTargetingThenClosesDialogs) {
  Create();
  GmViewOpenDialog(m_view, DLG_ATTRIBUTES, true, 0);
  GmViewOpenDialog(m_view, DLG_TRADE, true, 0);
  S().manualTarget = kFoe;
  Key(302);
  EXPECT_GE(Find("AvTargetReset"), 0);
  EXPECT_TRUE(Has(26));
  S().manualTarget = 0;
  Key(302);
  EXPECT_FALSE(Has(26));
  EXPECT_TRUE(Has(71));  // trade stays
  EXPECT_GE(Find("GmChatProc 70"), 0);
}

TEST_F(GmViewCmdTest, HeldNameLabelKeysAndTheirReleases) {
  // Keys 137 and 148 invert the preference of their own kind while held. With both preferences on,
  // the labels are 0x2000001 | 0x6A0 = 0x20006A1; holding 137 leaves 0x2000001 and holding 148
  // leaves 0x6A0. With both off, the held key adds just its kind. Key 304 shows both kinds
  // whatever the preferences are, and each release returns to what the preferences say.
  struct Case {
    bool        pref;
    uint32_t    key;
    const char *down, *up;
  };
  // Outposts: the first kind adds 0x6A0, the second is 0x2000001.
  const Case cases[] = {
      {true, 137, "AvSetAlwaysNamed 2000001", "AvSetAlwaysNamed 20006a1"},
      {false, 137, "AvSetAlwaysNamed 6a0", "AvSetAlwaysNamed 0"},
      {true, 148, "AvSetAlwaysNamed 6a0", "AvSetAlwaysNamed 20006a1"},
      {false, 148, "AvSetAlwaysNamed 2000001", "AvSetAlwaysNamed 0"},
      {false, 304, "AvSetAlwaysNamed 20006a1", "AvSetAlwaysNamed 0"},
      {true, 304, "AvSetAlwaysNamed 20006a1", "AvSetAlwaysNamed 20006a1"},
  };
  for (const Case& c : cases) {
    S().prefFlags[89] = S().prefFlags[90] = c.pref;
    Create();
    Key(c.key);
    // The press must end with this call, so the last one recorded is compared; the release only
    // has to contain the expected call.
    EXPECT_EQ(S().calls.back(), c.down) << c.key << c.pref;
    KeyUp(c.key);
    EXPECT_GE(Find(c.up), 0) << c.key << c.pref;
    FrameDestroy(m_view);
  }
  // Observers in a game map.
  S().observer = true;
  S().map      = 1;
  S().prefFlags[89] = S().prefFlags[90] = false;
  Create();
  Key(304);
  EXPECT_EQ(S().calls.back(), "AvSetAlwaysNamed 800269b");  // 0x2008 | 0x8000693
}

TEST_F(GmViewCmdTest, OtherHeldKeysAndReleasesReachCameraAndWalking) {
  Create();
  // Key 208 suppresses actions only as long as it is held, so the flag must be gone after the
  // release. HeroSkillKeys uses the same flag to get skill toggles in an outpost.
  Key(208);
  EXPECT_TRUE(GmViewGetState().flags & GM_VIEW_ACTIONS_OFF);
  KeyUp(208);
  EXPECT_FALSE(GmViewGetState().flags & GM_VIEW_ACTIONS_OFF);
  KeyUp(144);
  KeyUp(176);
  EXPECT_GE(Find("GmCamSetLookBehind 0"), 0);
  EXPECT_GE(Find("GmCamSetFreeLook 0"), 0);
  // The three releases, 208, 144 and 176, each also go on to the fly camera and to walking. An
  // observer does not walk, so for the second view the walking call must not appear.
  EXPECT_EQ(Count("GmCamFlyKeyUp"), 3u);
  EXPECT_EQ(Count("WalkOnActionUp"), 3u);
  FrameDestroy(m_view);
  S().observer = true;
  Create();
  KeyUp(144);
  EXPECT_EQ(Count("WalkOnActionUp"), 0u);
}

TEST_F(GmViewCmdTest, HeroSkillKeys) {
  // Hero 5 sits in slot 1, whose eight skills are on keys 237 to 244: 238 reaches skill 1 and 244
  // skill 7. The commander record gives the slot, S().heroes the agent and hotKeySkill whether
  // there is a skill to use.
  AddCommander(5, 1);
  S().heroes            = {{5, kHeroAgent}};
  S().hotKeySkill       = {{kHeroAgent, 99}};
  Create();
  // Outposts: nothing unless actions are suppressed, then toggled.
  Key(237);
  EXPECT_EQ(Count("hero skill"), 0u);
  // Key 208 is not released, so actions are still suppressed when 238 arrives, and the skill is
  // toggled instead of used.
  Key(208);
  Key(238);
  EXPECT_GE(Find("hero skill toggle 40 1"), 0);
  FrameDestroy(m_view);
  S().map = 1;
  Create();
  Key(244);
  EXPECT_GE(Find("hero skill use 40 7 20"), 0);
  // When the hero is already using the skill, the same key cancels it.
  S().heroUsing = {kHeroAgent};
  Key(244);
  EXPECT_GE(Find("hero skill cancel 40 7"), 0);
  // Other slots have no hero; a slot without a skill does nothing.
  S().calls.clear();
  Key(229);
  Key(286);
  S().hotKeySkill.clear();
  Key(237);
  EXPECT_EQ(Count("hero skill"), 0u);
  // A record of hero 38 ends the search.
  GmContextGet()->heroCommanders.SetCount(0);
  AddCommander(38, 0);
  // Hero 5 comes after the record of hero 38. It is in a valid slot with an active agent and a
  // skill, so the key would work if the search did not stop at the earlier record.
  AddCommander(5, 1);
  S().hotKeySkill = {{kHeroAgent, 99}};
  Key(237);
  EXPECT_EQ(Count("hero skill"), 0u);
}

TEST_F(GmViewCmdTest, PartySelectionAndCycling) {
  // The entries resolve to agents 10, 50 and 51: the first is a player number, looked up in
  // playerOf, the other two are agent ids. Keys 150 and 151 select the first and second entry; 157
  // would be the eighth and finds none.
  S().members = {{0, 1}, {1, 50}, {1, 51}};
  Create();
  Key(150);
  EXPECT_GE(Find("AvSelectTarget 10"), 0);
  Key(151);
  EXPECT_GE(Find("AvSelectTarget 50"), 0);
  S().calls.clear();
  Key(157);  // no member 8
  Key(201);
  EXPECT_EQ(Count("AvSelectTarget"), 0u);
  // Forward from the target (entry 1), backward from it, and wrapping.
  struct Case {
    uint32_t target, key, modifiers, selected;
  };
  // With the order 10, 50, 51, key 202 goes forward and 203 backward, both wrapping; modifier 4
  // turns 202 backward. A target outside the party, 99, has no place in the list, so forward
  // starts at the first entry (10) and backward at the last (51).
  const Case cases[] = {{50, 202, 0, 51}, {50, 203, 0, 10}, {51, 202, 0, 10}, {10, 203, 0, 51}, {50, 202, 4, 10},
                        {99, 202, 0, 10}, {99, 203, 0, 51}};
  for (const Case& c : cases) {
    S().calls.clear();
    S().autoTarget = c.target;
    Key(c.key, c.modifiers);
    char line[40];
    snprintf(line, sizeof(line), "AvSelectTarget %u", c.selected);
    EXPECT_EQ(Count("AvSelectTarget"), 1u) << c.target << " " << c.key;
    EXPECT_GE(Find(line), 0) << c.target << " " << c.key;
  }
  // The party changed after counting: the missing entry is skipped.
  S().memberMissing = {false, false, true};
  S().calls.clear();
  S().autoTarget = 50;
  // From 50 the next entry would be 51, but it cannot be fetched any more, so the step goes on and
  // wraps to 10.
  Key(202);
  EXPECT_GE(Find("AvSelectTarget 10"), 0);
  // Dead: the focus agent is the reference and the first entry taken is selected.
  S().charFlags[kOwn] = 0x10;
  S().memberMissing.clear();
  S().calls.clear();
  Key(202);
  EXPECT_GE(Find("AvSelectTarget 50"), 0);
}

TEST_F(GmViewCmdTest, TemplateKeysOpenAndCloseTheirWindows) {
  // The receiver is a sibling of the view and registers the five messages itself, so it sees what
  // the view broadcasts when a template key is pressed.
  FrameId receiver = FrameCreate(m_root, 0, 50, ReceiverProc, 0, nullptr);
  for (uint32_t msg = 0x100001b4; msg <= 0x100001b8; ++msg)
    FrameRegisterMessage(receiver, msg);
  // Template keys 209 and 212 are for equipment and need a PvP character, so this has to be set
  // for the whole table to pass.
  S().pvp = true;
  Create();
  struct Case {
    uint32_t key, window;
    std::vector<std::vector<uint32_t>> opening;
  };
  // The view answers whether the window of the kind is open, then opens it
  // (load and save: {equipment, controlled agent}; the manager: 2).
  const Case cases[] = {
      {209, 66, {{0x100001b5, 2, 0}, {0x100001b6, 1, kOwn}}},
      {210, 67, {{0x100001b5, 3, 0}, {0x100001b6, 0, kOwn}}},
      {211, 68, {{0x100001b5, 4, 0}, {0x100001b7, 2, 0}}},
      {212, 69, {{0x100001b5, 5, 0}, {0x100001b8, 1, kOwn}}},
      {213, 70, {{0x100001b5, 6, 0}, {0x100001b8, 0, kOwn}}},
  };
  // The first press sends the state message 0x100001b5 and then the opening one; the second press
  // sends the state again and then 0x100001b4 to close. The window is child 64 plus the kind, so
  // key 209 with kind 2 gives child 66.
  for (const Case& c : cases) {
    s_received.clear();
    Key(c.key);
    EXPECT_EQ(s_received, c.opening) << c.key;
    EXPECT_TRUE(Has(c.window)) << c.key;
    s_received.clear();
    Key(c.key);
    EXPECT_EQ(s_received.size(), 2u);
    EXPECT_EQ(s_received.back()[0], 0x100001b4u) << c.key;
    EXPECT_FALSE(Has(c.window)) << c.key;
  }
  // Equipment templates only for PvP characters; loading not in game maps.
  S().pvp = false;
  s_received.clear();
  Key(209);
  Key(212);
  EXPECT_TRUE(s_received.empty());
  FrameDestroy(m_view);
  // Only loading is barred in a game map. Key 210 (load) opens nothing there, while key 213 (save)
  // still opens child 70.
  S().map = 1;
  Create();
  Key(210);
  EXPECT_FALSE(Has(67));
  Key(213);
  EXPECT_TRUE(Has(70));
}

// Template windows: a manager already open comes to the front, a window
// closed before its close message arrives is left alone.
TEST_F(GmViewCmdTest, TemplateWindowsOpenTwiceOrClosedTwice) {
  Create();
  uint32_t manage = 2;
  FrameBroadcastMessage(0x100001b7, &manage, nullptr);
  FrameId manager = FrameGetChild(m_view, 68);
  ASSERT_NE(manager, 0u);
  // Another dialog is opened in between, so the manager is no longer the newest window when it is
  // asked for again. It must keep its frame rather than be built anew.
  GmViewOpenDialog(m_view, DLG_ATTRIBUTES, true, 0);
  FrameBroadcastMessage(0x100001b7, &manage, nullptr);
  EXPECT_EQ(FrameGetChild(m_view, 68), manager);
  uint32_t kind = 3;
  FrameBroadcastMessage(0x100001b4, &kind, nullptr);
  EXPECT_EQ(Logged(L"template window 3 is not open"), 1u);
  // Kind 3 above is valid but its window is not open; kind 7 is not a kind at all. The two cases
  // are logged with different messages.
  kind = 7;
  FrameBroadcastMessage(0x100001b4, &kind, nullptr);
  EXPECT_EQ(Logged(L"template window kind 7 refused"), 1u);
  // The code windows are rebuilt.
  uint32_t code[2] = {0, 1};
  FrameBroadcastMessage(0x100001b9, code, nullptr);
  FrameId first = FrameGetChild(m_view, 64);
  ASSERT_NE(first, 0u);
  FrameBroadcastMessage(0x100001b9, code, nullptr);
  EXPECT_NE(FrameGetChild(m_view, 64), first);
}

TEST_F(GmViewCmdTest, CommanderAndPetKeysBroadcastTheirToggles) {
  // Hero 5 in slot 4 gets child 18 + 4 = 22 for its commander window. The pet windows follow a
  // similar rule: the player's own pet is child 48 and the pet of the hero in slot 4 is child 49 +
  // 4 = 53.
  AddCommander(5, 4);
  S().heroes   = {{5, kHeroAgent}};
  S().petOwner = {{60, kOwn}, {61, kHeroAgent}};
  Create();
  Key(295);  // slot 4
  EXPECT_TRUE(Has(22));
  EXPECT_GE(Find("GmAgentCommanderProc 70 40"), 0);
  Key(295);
  EXPECT_FALSE(Has(22));
  Key(220);  // slot 0: no hero
  EXPECT_FALSE(Has(18));
  Key(223);
  EXPECT_TRUE(Has(48));
  Key(223);
  EXPECT_FALSE(Has(48));
  Key(255);  // the pet of the hero in slot 4
  EXPECT_TRUE(Has(53));
}
}  // namespace

namespace {
// ---- the floating dialogs ----

TEST_F(GmViewCmdTest, OpenWithAndWithoutAParameter) {
  Create();
  FrameId attributes = GmViewOpenDialog(m_view, DLG_ATTRIBUTES, true, 0);
  ASSERT_NE(attributes, 0u);
  EXPECT_GE(Find("UiCtlDlgProc 26"), 0);
  EXPECT_GE(Find("PrefSetWindowShown 54 1"), 0);
  // The user data serves as a marker: it survives as long as the frame is kept and is lost if the
  // window is rebuilt.
  FrameSetUserData(attributes, 77);
  // Open again without a parameter: the same window, its content kept.
  EXPECT_EQ(GmViewOpenDialog(m_view, DLG_ATTRIBUTES, true, 0), attributes);
  EXPECT_EQ(FrameGetUserData(attributes), 77u);
  // With a parameter: rebuilt.
  FrameId rebuilt = GmViewOpenDialog(m_view, DLG_ATTRIBUTES, true, 5);
  EXPECT_FALSE(FrameIsValid(attributes));
  EXPECT_EQ(FrameGetChild(m_view, 26), rebuilt);
  EXPECT_EQ(GmViewOpenDialog(m_view, GM_DIALOGS, true, 0), 0u);
  EXPECT_EQ(Logged(L"dialog 57 refused"), 1u);
}

TEST_F(GmViewCmdTest, ClosingAnUnopenedRememberedDialogStoresItHidden) {
  // Goes through all dialogs without opening one. Bit 0 of the row's flags means that the dialog's
  // visibility is remembered; for such a dialog a close must store "hidden" even if there was no
  // window to destroy, and for the others nothing may be stored.
  Create();
  for (uint32_t dialog = 0; dialog < GM_DIALOGS; ++dialog) {
    S().calls.clear();
    GmViewOpenDialog(m_view, dialog, false, 0);
    const bool remembered = kExpectedDialogs[dialog].flags & 1;
    char line[48];
    snprintf(line, sizeof(line), "PrefSetWindowShown %u 0", kExpectedDialogs[dialog].pref);
    EXPECT_EQ(Count("PrefSetWindowShown"), remembered ? 1u : 0u) << dialog;
    if (remembered)
      EXPECT_GE(Find(line), 0) << dialog;
  }
}

TEST_F(GmViewCmdTest, DialogsReopenAtCreation) {
  // Remembered shown: Attributes (item 1), PartyMinions (no item, reopens
  // always), Inventory (item 7, unavailable), AgentCommander0 (no item).
  S().windowShown    = {{54, true}, {93, true}, {62, true}, {51, true}, {58, false}};
  S().startMenuItems = {1, 4};
  Create();
  EXPECT_TRUE(Has(26));
  EXPECT_TRUE(Has(46));
  EXPECT_FALSE(Has(35));
  EXPECT_FALSE(Has(18));
  EXPECT_FALSE(Has(31));  // Friends: available but not shown
  EXPECT_FALSE(Has(30));  // FeatBoard never
}

TEST_F(GmViewCmdTest, DialogCreatedHiddenUnderItsShowByte) {
  Create();
  // The dialog is opened while its group is hidden. It must exist but stay invisible, and it has
  // to appear when the group is shown again without being opened a second time.
  GmViewSetShowType(m_view, GM_SHOW_CINEMATIC, false);
  FrameId quest = GmViewOpenDialog(m_view, DLG_QUEST, true, 0);
  EXPECT_FALSE(FrameIsShown(quest));
  GmViewSetShowType(m_view, GM_SHOW_CINEMATIC, true);
  EXPECT_TRUE(FrameIsShown(quest));
}

TEST_F(GmViewCmdTest, HotKeyTextFromTheFirstMappedKey) {
  // Starts as the identity map and then sends the physical keys 73 and 74 to the inventory key
  // 139. The label must name 73, the lower of the two.
  uint32_t table[FRAME_KEYS];
  for (uint32_t i = 0; i < FRAME_KEYS; ++i)
    table[i] = i;
  table[73] = 139;  // I
  table[74] = 139;
  FrameSetKeyRemapTable(FRAME_KEYS, table);
  Create();
  GmViewOpenDialog(m_view, DLG_INVENTORY, true, 0);
  GmViewOpenDialog(m_view, DLG_ANNOUNCEMENT, true, 0);  // no key
  EXPECT_EQ(Count("hotkey"), 1u);
  EXPECT_GE(Find("hotkey 35 key73"), 0);
  // Again after a remap.
  IFrame::Send(IFrame::Get(m_view), FRAME_MSG_KEY_REMAP, nullptr, nullptr);
  EXPECT_EQ(Count("hotkey 35 key73"), 2u);
}

TEST_F(GmViewCmdTest, MerchantWindowSmallThenBig) {
  Create();
  // Kinds 3 and 8 share child 72, in its small form (user data 0) and its big form (1). Kind 6
  // goes to child 73 instead.
  GmVendorRecord small = {3, kNpc, 0, 0}, big = {8, kNpc, 0, 0}, merchant = {6, kNpc, 0, 1};
  FrameBroadcastMessage(0x100000b3, &small, nullptr);
  FrameId vendor = FrameGetChild(m_view, 72);
  ASSERT_NE(vendor, 0u);
  EXPECT_EQ(FrameGetUserData(vendor), 0u);
  EXPECT_GE(Find("Vendor 70 3"), 0);
  // The existing window is enlarged in place: the frame stays the same, its user data changes to
  // 1, and the new kind is passed on to it.
  FrameBroadcastMessage(0x100000b3, &big, nullptr);
  EXPECT_EQ(FrameGetChild(m_view, 72), vendor);
  EXPECT_EQ(FrameGetUserData(vendor), 1u);
  EXPECT_GE(Find("Vendor 70 8"), 0);
  // Small after big only refreshes.
  FrameBroadcastMessage(0x100000b3, &small, nullptr);
  EXPECT_EQ(FrameGetUserData(vendor), 1u);
  // The merchant of kind 6 closes the agent-bound dialogs first.
  GmViewOpenDialog(m_view, DLG_NPC_INTERACT, true, 0);
  FrameBroadcastMessage(0x100000b3, &merchant, nullptr);
  EXPECT_FALSE(Has(43));
  EXPECT_TRUE(Has(73));
  EXPECT_EQ(GmViewGetState().lastDialogAgent, kNpc);
  // A big request opens the big window at once.
  FrameDestroy(vendor);
  FrameBroadcastMessage(0x100000b3, &big, nullptr);
  EXPECT_EQ(FrameGetUserData(FrameGetChild(m_view, 72)), 1u);
}

TEST_F(GmViewCmdTest, HeroAndPetCommandersIgnoreUnknownOnes) {
  AddCommander(5, 2);
  AddCommander(6, 9);  // a slot beyond the commanders
  S().heroes   = {{5, kHeroAgent}};
  S().petOwner = {{60, kOwn}, {61, kHeroAgent}, {62, 99}};
  Create();
  uint32_t hero = 5;
  FrameBroadcastMessage(0x10000198, &hero, nullptr);
  EXPECT_TRUE(Has(20));
  EXPECT_GE(Find("GmAgentCommanderProc 70 40"), 0);
  FrameBroadcastMessage(0x10000197, &hero, nullptr);
  EXPECT_FALSE(Has(20));
  // Hero 6 has a record whose slot, 9, lies beyond the commanders; hero 7 has no record. Both have
  // to be refused by the opening message 0x10000198 and by 0x10000199, hence two log lines for
  // each.
  for (uint32_t unknown : {6u, 7u}) {
    FrameBroadcastMessage(0x10000198, &unknown, nullptr);
    FrameBroadcastMessage(0x10000199, &unknown, nullptr);
  }
  EXPECT_EQ(Logged(L"no commander for hero 6"), 2u);
  EXPECT_EQ(Logged(L"no commander for hero 7"), 2u);
  // A commander whose hero is not active opens nothing.
  S().heroes.clear();
  FrameBroadcastMessage(0x10000198, &hero, nullptr);
  EXPECT_FALSE(Has(20));
  EXPECT_EQ(Logged(L"hero 5 is not active"), 1u);
  S().heroes = {{5, kHeroAgent}};
  // Pets: the controlled agent's in dialog 30, a hero's in 31 + its slot.
  uint32_t pet = 60;
  FrameBroadcastMessage(0x100001ad, &pet, nullptr);
  EXPECT_TRUE(Has(48));
  // Pet 61 belongs to agent 40, the hero in slot 2, so its window is dialog 31 + 2 = 33, child 51.
  pet = 61;
  FrameBroadcastMessage(0x100001ad, &pet, nullptr);
  EXPECT_TRUE(Has(51));
  FrameBroadcastMessage(0x100001aa, &pet, nullptr);
  EXPECT_FALSE(Has(51));
  EXPECT_TRUE(Has(48));
  // Pet 62 has an owner, 99, that is neither the player nor a hero; pet 63 has no owner on record.
  // Each stops at a different step and gets its own log line.
  for (uint32_t unknown : {62u, 63u})
    FrameBroadcastMessage(0x100001ad, &unknown, nullptr);
  EXPECT_EQ(Logged(L"owner 99 of pet 62"), 1u);
  EXPECT_EQ(Logged(L"pet 63 unknown"), 1u);
}

TEST_F(GmViewCmdTest, DialogNotifications) {
  S().pvp = true;
  Create();
  // Any dialog: 1 closes (and remembers it closed).
  GmViewOpenDialog(m_view, DLG_QUEST, true, 0);
  Notify(57, 1);
  EXPECT_FALSE(Has(57));
  EXPECT_GE(Find("PrefSetWindowShown 79 0"), 0);
  // The inventory's: the aggregate window, equipment sets, PvP items.
  GmViewOpenDialog(m_view, DLG_INVENTORY, true, 0);
  // Starts at 5, a value that is neither answer, so the 0 shows that the view wrote to it. The
  // answer is 1 once the aggregate window, child 37, is open.
  uint32_t reply = 5;
  Notify(35, 8, &reply);
  EXPECT_EQ(reply, 0u);
  GmViewOpenDialog(m_view, DLG_INV_AGGREGATE, true, 0);
  Notify(35, 8, &reply);
  EXPECT_EQ(reply, 1u);
  S().calls.clear();
  Notify(35, 7);
  EXPECT_FALSE(Has(37));
  EXPECT_GE(Find("PrefSetWindowShown 64 0"), 0);
  Notify(35, 9);
  EXPECT_TRUE(Has(39));
  Notify(35, 10);
  EXPECT_TRUE(Has(56));
  // The aggregate window talks to the inventory, the map window to the compass.
  GmViewOpenDialog(m_view, DLG_INV_AGGREGATE, true, 0);
  Notify(37, 2);
  Notify(37, 3);
  EXPECT_GE(Find("InventoryProc 70"), 0);
  EXPECT_GE(Find("InventoryProc 71"), 0);
  uint32_t compass[2] = {9, 8};
  Notify(41, 6, compass);
  EXPECT_GE(Find("CompassProc 71 9"), 0);
  // Trade: the button, the prompt time, the inventory with the trade form.
  S().autoTarget = kFoe;
  Notify(71, 3);
  EXPECT_TRUE(Shown(GM_CHILD_BTN_TRADE));
  // Notification 3 makes the view decide anew whether the trade button is shown. It is for a
  // target of allegiance 1 and is not for 3, with the target otherwise unchanged.
  S().allegiance[kFoe] = 3;
  Notify(71, 3);
  EXPECT_FALSE(Shown(GM_CHILD_BTN_TRADE));
  Notify(71, 6);
  EXPECT_EQ(GmViewGetState().lastTradePrompt, 1000000u);
  // The inventory is closed and the button brought back first, so that notification 7 has both of
  // its effects to show.
  GmViewOpenDialog(m_view, DLG_INVENTORY, false, 0);
  S().allegiance[kFoe] = 1;
  Notify(71, 3);
  Notify(71, 7);
  EXPECT_TRUE(Has(35));
  EXPECT_FALSE(Shown(GM_CHILD_BTN_TRADE));
}

// A stand-in for the split dialog of an item move: keeps {bag 4, slot 2}.
int SplitStandInProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Without a result pointer there is nowhere to put the answer, so the message is passed on like
  // any other.
  if (hdr->msgId == ITEM_SPLIT_MSG_GET_TARGET && result) {
    *static_cast<GmItemSplitTarget*>(result) = GmItemSplitTarget{4, 2};
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

TEST_F(GmViewCmdTest, SplitOfAnItemMove) {
  Create();
  FrameCreate(m_view, 0, GM_CHILD_SPLIT_MOVE, SplitStandInProc, 0, nullptr);
  S().calls.clear();
  // The confirmation says item 5, count 3; the place comes from the dialog, which answers bag 4,
  // slot 2. Together they give "GmItemMove 5 4 2 3". Another notification id or a missing record
  // must move nothing.
  GmItemSplitResult confirmed = {5, 3};
  Notify(GM_CHILD_SPLIT_MOVE, 7, &confirmed);  // not the confirmation
  Notify(GM_CHILD_SPLIT_MOVE, ITEM_SPLIT_NOTIFY_OK, nullptr);
  EXPECT_EQ(Count("GmItemMove"), 0u);
  Notify(GM_CHILD_SPLIT_MOVE, ITEM_SPLIT_NOTIFY_OK, &confirmed);
  EXPECT_GE(Find("GmItemMove 5 4 2 3"), 0);
}

TEST_F(GmViewCmdTest, PlacementMemory) {
  Create();
  for (uint32_t dialog = 0; dialog < GM_DIALOGS; ++dialog) {
    FrameId window = GmViewOpenDialog(m_view, dialog, true, 0);
    ASSERT_NE(window, 0u);
    S().calls.clear();
    // This message carries the frame id in the data pointer itself, not a pointer to it.
    FrameBroadcastMessage(UI_MSG_DLG_MOVED, reinterpret_cast<void*>(uintptr_t{window}), nullptr);
    // The vendor dialog stores its place under preference 92 instead of the one in its table row.
    // A preference number of 102 or more means that the place is not stored.
    const uint32_t pref = dialog == DLG_VENDOR ? 92 : kExpectedDialogs[dialog].pref;
    char           line[32];
    snprintf(line, sizeof(line), "PrefSetWindow %u", pref);
    // The space after the name keeps PrefSetWindowShown calls out of the count.
    EXPECT_EQ(Count("PrefSetWindow "), pref < 102 ? 1u : 0u) << dialog;
    if (pref < 102)
      EXPECT_GE(Find(line), 0) << dialog;
  }
  // The party window; a frame of another parent is ignored.
  S().map = 1;
  GmViewShowPartyWindow(m_view, true);
  FrameId party = FrameGetChild(m_view, GM_CHILD_PARTY_MAIN);
  ASSERT_NE(party, 0u);
  S().calls.clear();
  FrameBroadcastMessage(UI_MSG_DLG_MOVED, reinterpret_cast<void*>(uintptr_t{party}), nullptr);
  // The root's parent is not the view, so its move must not be stored; the count of 1 covers both
  // broadcasts.
  FrameBroadcastMessage(UI_MSG_DLG_MOVED, reinterpret_cast<void*>(uintptr_t{m_root}), nullptr);
  EXPECT_EQ(Count("PrefSetWindow "), 1u);
  EXPECT_GE(Find("PrefSetWindow 72"), 0);
}

TEST_F(GmViewCmdTest, ObserverPartyWindowsFollowTheirKey) {
  S().observer      = true;
  S().observedParty = 3;
  S().map           = 1;
  Create();
  // Stands for a party window that was torn off. It exists before the key is pressed, while the
  // main party window does not.
  FrameId spawned = FrameCreate(m_view, 32, GM_CHILD_PARTY_SPAWNED, nullptr, 0, nullptr);
  Key(191);  // hides what is shown: no window yet, the torn-off one hides
  EXPECT_FALSE(Has(GM_CHILD_PARTY_MAIN));
  EXPECT_GE(Find("PrefSetFlag 36 0"), 0);
  EXPECT_FALSE(FrameIsShown(spawned));
  // The second press turns preference 36 on again, shows the torn-off window and creates the main
  // one, which did not exist until now.
  Key(191);
  EXPECT_GE(Find("PrefSetFlag 36 1"), 0);
  EXPECT_TRUE(FrameIsShown(spawned));
  EXPECT_TRUE(Shown(GM_CHILD_PARTY_MAIN));
  EXPECT_GE(Find("create PtFrameProc 89"), 0);
}
}  // namespace

namespace {
// ---- UI messages ----

std::set<uint32_t> s_seen;
// Notes the UI messages, those from 0x10000000 up, and lets every message continue, so the view
// behaves as it would without the recorder.
int RecorderProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId >= 0x10000000)
    s_seen.insert(hdr->msgId);
  return FrameCallNextProc(hdr, data, result);
}

TEST_F(GmViewCmdTest, RegisteredUiMessagesEqualTheScripts) {
  for (bool observer : {false, true}) {
    S().observer = observer;
    Create();
    FrameSubclass(m_view, RecorderProc, 0);
    // Emptied after creation, so that only the broadcasts below are counted.
    s_seen.clear();
    // The expected set includes the messages that are registered but have no effect. One message
    // depends on the role: 0x10000129 for observers and 0x10000112 for players.
    std::set<uint32_t> want(std::begin(kExpectedMessages), std::end(kExpectedMessages));
    want.insert(std::begin(kExpectedNoEffect), std::end(kExpectedNoEffect));
    want.insert(observer ? 0x10000129 : 0x10000112);
    for (uint32_t msg = 0x10000000; msg < 0x10000200; ++msg) {
      // A fresh, zeroed payload for each message. It is long enough for the longest record read in
      // these tests, and nothing that a handler wrote is carried into the next broadcast.
      uint32_t words[64] = {};
      FrameBroadcastMessage(msg, words, nullptr);
      if (!FrameIsValid(m_view))
        break;
    }
    EXPECT_EQ(s_seen, want) << observer;
    FrameDestroy(m_view);
  }
}

struct MsgCase {
  uint32_t                msg;
  // The leading words of the payload; the test fills the rest of its 64 words with 0, so a row
  // lists only what matters.
  std::vector<uint32_t>   words;
  const char*             expected;  // a recorded call, "child N", "no child N", "log ..." or "-"
  uint32_t                map = 0;
};

TEST_F(GmViewCmdTest, EveryRegisteredMessage) {
  const uint32_t two = 0x40000000;  // 2.0f
  // Agent-bound children are coded as a range base plus the agent: 16777236 is 0x1000000 + 20,
  // 33554452 is 0x2000000 + 20 and 50331668 is 0x3000000 + 20. A row with "-" expects no
  // particular effect, only that the message is handled without a complaint about its data.
  const MsgCase  cases[] = {
      {0x10000001, {3}, "notice 10"},
      {0x10000001, {132}, "log account feature 132 refused"},
      {0x10000008, {20}, "GmCamOnAgentRemoved 20"},
      {0x10000009, {20, 0, 0xFFFFFFFF}, "-"},
      {0x1000000d, {20}, "child 16777236"},
      {0x1000000f, {20}, "child 16777236"},
      {0x10000011, {20}, "child 16777236"},
      {0x1000000e, {20}, "no child 16777236"},
      {0x10000017, {20}, "child 33554452"},
      {0x10000018, {20}, "no child 33554452"},
      {0x10000019, {20}, "child 50331668"},
      {0x1000001a, {20}, "no child 50331668"},
      {0x1000001b, {20}, "-"},
      {0x1000001f, {1}, "child 9"},
      {0x10000020, {20, 1, 0, 0, 0, 1}, "GmCamSetTargetAgent 0"},
      {0x10000022, {20}, "GmCamSetAgent 20"},
      {0x10000028, {1}, "child 25"},
      {0x1000006f, {4}, "GmCamFollowMarker 4"},
      {0x10000070, {two, two}, "GmCamShake 2 2"},
      {0x10000071, {two, two, two}, "GmCamShakeSmooth 2 2 2"},
      {0x1000003a, {21, 0, 2}, "notice 11"},
      {0x1000003a, {21, 0, 3}, "log hero behaviour 3 refused"},
      {0x10000040, {1}, "child 36"},
      {0x10000041, {1}, "child 27"},
      {0x10000042, {1}, "child 30"},
      {0x10000043, {}, "child 33"},
      {0x10000044, {}, "child 42"},
      {0x1000004f, {}, "WalkStop"},
      {0x10000052, {1}, "child 61"},
      {0x10000055, {10, 7}, "GmCamEffectAdded 7"},
      {0x10000055, {20, 7}, "-"},
      {0x1000006d, {1, 2}, "child 74"},
      {0x10000075, {}, "AvDeactivate"},
      {0x10000079, {}, "AvActivate"},
      {0x1000007e, {7, 0}, "SndPlay 230194 0"},
      {0x1000007e, {5, 0}, "no child 4"},
      {0x10000083, {0}, "-"},
      {0x1000008a, {}, "unregister all keys"},
      {0x1000008b, {}, "SndPlay 265625 65"},
      {0x1000008c, {}, "SndPlay 265626 65"},
      {0x10000090, {1}, "GmChatProc 75 1"},
      {0x10000097, {3}, "GmCreditsProc 70 3"},
      {0x100000a0, {42}, "GmNotifyTextQueue 42"},
      {0x100000a3, {1, 21}, "child 62"},
      {0x100000b3, {3, 21, 0, 0}, "child 72"},
      {0x100000bc, {1, 0}, "child 97"},
      {0x100000be, {1, 0}, "child 97"},
      {0x100000c0, {1, 1}, "child 97"},
      {0x100000c0, {1, 0}, "no child 97"},
      {0x100000c1, {1, 0}, "child 97"},
      {0x100000df, {1, 2}, "create GmHintProc 1"},
      {0x100000e0, {1}, "-"},
      {0x10000048, {7}, "-"},
      {0x10000045, {}, "-"},
      {0x100000c9, {}, "-"},
      {0x100000ca, {}, "-"},
      {0x100000d3, {}, "notice 10"},
      {0x100000f4, {5}, "PrefSetFlag 48 0"},
      {0x100000fc, {}, "-"},
      {0x100000ef, {20, 5, 1, 0}, "UiIconForgetItem 5"},
      {0x100000f7, {5}, "UiIconForgetItem 5"},
      {0x10000104, {5}, "UiIconInvalidateItem 5"},
      {0x10000105, {5}, "UiIconInvalidateItem 5"},
      {0x10000029, {1}, "GmMapLabelShowRecord"},
      {0x100000e1, {0, 40}, "PrefSetFlag 40 1"},
      {0x100000e1, {0, 93}, "-"},
      {0x10000108, {}, "-"},
      {0x10000116, {0}, "-"},
      {0x1000011d, {0, 0, 1, 5}, "-"},
      {0x1000012e, {0}, "-"},
      {0x10000169, {}, "-"},
      {0x10000191, {}, "-"},
      {0x10000192, {}, "-"},
      {0x1000019b, {5}, "-"},
      {0x100001a1, {0, 1, 2, 3}, "-"},
      {0x10000106, {0, 4}, "-"},
      {0x100001a3, {1}, "no child 45"},
      {0x100001b5, {2, 5}, "-"},
      {0x100000f2, {1}, "BookProc 70 1"},
      {0x100000fe, {}, "ItemCliContinuePendingUse"},
      {0x100000ff, {}, "ItemCliContinuePendingUse"},
      {0x10000100, {10, 3}, "-"},
      {0x10000101, {5, 1, 2}, "child 63"},
      {0x10000107, {}, "child 40"},
      {0x10000117, {}, "-"},
      {0x10000128, {1}, "PrefSetWindowShown 73 0"},
      {0x1000012d, {}, "child 90"},
      {0x10000135, {4}, "log searched party 4 is gone"},
      {0x1000013f, {23, 0}, "-"},
      {0x10000141, {4}, "-"},
      {0x10000144, {1}, "child 270"},
      {0x10000145, {1}, "child 270"},
      {0x10000146, {1}, "child 270"},
      {0x10000149, {8}, "GmNotifyTextQueue"},
      {0x10000149, {9}, "-"},
      {0x10000150, {1}, "GmQuestCompleteProc 0x10000150"},
      {0x10000158, {1}, "child 100"},
      {0x1000016a, {}, "child 27"},
      {0x1000016b, {}, "GmCreditsProc 70 5"},
      {0x10000185, {20}, "AvSetHover 20"},
      {0x10000187, {1}, "GmAutoTournProc 70 1"},
      {0x1000018d, {3}, "child 28"},
      {0x10000190, {1}, "child 29"},
      {0x10000193, {}, "child 33"},
      {0x10000196, {}, "child 34"},
      {0x1000019d, {5, 20}, "CharCliUseItemOn 20 5"},
      {0x1000019d, {0, 20}, "log item use 0 on agent 20 refused"},
      {0x1000019e, {5, 2, 255, 0}, "GmItemMove 5 2 255 1"},
      {0x1000019e, {5, 2, 255, 1}, "GmViewSplitItem 5 2 255"},
      {0x100001a0, {20}, "CharCliRequestTrade 20"},
      {0x100001a0, {99}, "log trade request with agent 99 refused"},
      {0x100001a8, {}, "child 47"},
      {0x100001b6, {1, 10}, "child 66"},
      {0x100001b7, {2}, "child 68"},
      {0x100001b8, {0, 10}, "child 70"},
      {0x100001b9, {0, 1}, "child 64"},
      {0x10000112, {5}, "GmHeroCommanderRebuild"},
      {0x10000160, {0, 7}, "FriendAdd 4"},
      {0x10000160, {1, 7}, "SndPlay 134899 0"},
      {0x10000160, {0, 8}, "no child 71"},
  };
  S().featureState  = 1;
  S().districtValue = 5;
  // Only quest 8 has a text, which separates the two rows of message 0x10000149: quest 8 queues a
  // notice, quest 9 is merely survived.
  S().quests[8]     = TextEncodeF(8, TEXT_PARAM_STR1, L"The quest", 0);
  for (const MsgCase& c : cases) {
    S().map = c.map;
    // Dialogs opened by an earlier row were stored as shown and would come back with the next
    // view, which would spoil the "no child" rows.
    S().windowShown.clear();
    Create();
    m_log.clear();
    uint32_t words[64] = {};
    for (size_t i = 0; i < c.words.size(); ++i)
      words[i] = c.words[i];
    FrameBroadcastMessage(c.msg, words, nullptr);
    const std::string e = c.expected;
    char              trace[64];
    snprintf(trace, sizeof(trace), "0x%x %s", c.msg, c.expected);
    // rfind with position 0 matches only at the start of the string, so "no child 4" is not taken
    // for a "child" row.
    if (e.rfind("child ", 0) == 0) {
      EXPECT_TRUE(Has((uint32_t)std::stoul(e.substr(6)))) << trace;
    } else if (e.rfind("no child ", 0) == 0) {
      EXPECT_FALSE(Has((uint32_t)std::stoul(e.substr(9)))) << trace;
    } else if (e.rfind("log ", 0) == 0) {
      // Widens the text character by character, which is enough because the expected messages are
      // plain ASCII.
      const std::wstring part(e.begin() + 4, e.end());
      EXPECT_EQ(Logged(part.c_str()), 1u) << trace;
    } else if (e.rfind("GmQuestCompleteProc", 0) == 0) {
      // The recorded call is not compared for these rows; the quest-complete window is recognised
      // by its child code, 8.
      EXPECT_TRUE(Has(8)) << trace;
    } else if (e != "-") {
      EXPECT_GE(Find(e), 0) << trace;
    }
    EXPECT_EQ(Logged(L"without data"), 0u) << trace;
    FrameDestroy(m_view);
  }
}
}  // namespace

namespace {
// The item icon messages: the item word of each payload, the icon dropped
// (an item gone) or made again with its holders told (an item changed), and
// no item (0) touching nothing.
// Friends' and guild members' status changes: a crossing between offline
// and online is reported, other changes (a first unknown status, a move
// between online states, the player's own member line, a member not in the
// roster, a non-friend category) are not.
TEST_F(GmViewCmdTest, StatusChangesBecomePersonReports) {
  // Status 0 is offline and 1 to 3 are online. 4 counts as not online: 4 to 2 is reported as
  // coming online, while 4 to 0, 0 to 4 and 2 to 4 are silent. Only category 1 is reported.
  struct FriendCase {
    uint32_t    category, oldStatus, status;
    const char* expected;  // the report, or nullptr
  };
  const FriendCase friends[] = {
      {1, 0, 1, "GmPersonFriendOnline Fay Fay Char"},
      {1, 4, 2, "GmPersonFriendOnline Fay Fay Char"},
      {1, 3, 0, "GmPersonFriendOffline Fay Fay Char"},
      {1, 1, 3, nullptr},
      {1, 4, 0, nullptr},
      {1, 0, 4, nullptr},
      {1, 2, 4, nullptr},
      {2, 0, 1, nullptr},
  };
  Create();
  for (const FriendCase& c : friends) {
    S().calls.clear();
    FriendEntry entry{};
    entry.category = c.category;
    entry.status   = c.status;
    wcscpy(entry.friendName, L"Fay");
    wcscpy(entry.characterName, L"Fay Char");
    // The message points at the entry on this stack frame, which is enough because the reports are
    // checked right after the broadcast returns.
    const FriendChangedMsg m = {&entry, c.category, c.oldStatus};
    FrameBroadcastMessage(UI_MSG_FRIEND_CHANGED, const_cast<FriendChangedMsg*>(&m), nullptr);
    const std::string trace = std::to_string(c.oldStatus) + " -> " + std::to_string(c.status);
    EXPECT_EQ(Count("GmPersonFriend"), c.expected ? 1u : 0u) << trace;
    if (c.expected) {
      EXPECT_GE(Find(c.expected), 0) << trace;
    }
  }

  // The last value is the member's present status. The message brings only the old one, so the
  // view has to look up the new status, and the character name, in this roster.
  S().guildMembers  = {{L"Gus", L"Gus Char", 1}, {L"Own", L"Own Char", 1}, {L"Ida", L"Ida Char", 0}};
  S().ownMemberName = L"Own";
  struct GuildCase {
    const wchar_t* name;
    uint32_t       oldM3;
    const char*    expected;
  };
  // Gus is at 1 now, so old 0 means he came online and old 3 means nothing new; Ida is at 0, so
  // old 2 means she went offline. "gus" shows that the lookup ignores case and that the report
  // uses the roster's spelling.
  const GuildCase members[] = {
      {L"Gus", 0, "GmPersonGuildMemberOnline Gus Gus Char"},
      {L"gus", 0, "GmPersonGuildMemberOnline Gus Gus Char"},
      {L"Ida", 2, "GmPersonGuildMemberOffline Ida Ida Char"},
      {L"Gus", 3, nullptr},
      {L"Ida", 0, nullptr},
      {L"Own", 0, nullptr},
      {L"Nobody", 0, nullptr},
  };
  for (const GuildCase& c : members) {
    S().calls.clear();
    const GuildCliMemberChangedMsg m = {c.name, 0, c.oldM3};
    FrameBroadcastMessage(UI_MSG_GUILD_MEMBER_CHANGED, const_cast<GuildCliMemberChangedMsg*>(&m), nullptr);
    EXPECT_EQ(Count("GmPersonGuildMember"), c.expected ? 1u : 0u) << c.oldM3;
    if (c.expected) {
      EXPECT_GE(Find(c.expected), 0) << c.oldM3;
    }
  }
  FrameDestroy(m_view);
}

TEST_F(GmViewCmdTest, ItemIconsAreDroppedOrRefreshed) {
  struct Case {
    uint32_t              msg;
    std::vector<uint32_t> words;
    const char*           expected;  // the one icon call, or nullptr for none
  };
  // In 0x100000ef the item is the second word, in the other three the first. The row {5, 0, 1, 2}
  // catches a handler that reads the wrong word: it would drop the icon of item 5 although there
  // is no item.
  const Case cases[] = {
      {0x100000ef, {20, 5, 1, 2}, "UiIconForgetItem 5"},
      {0x100000ef, {5, 0, 1, 2}, nullptr},
      {0x100000f7, {6, 9}, "UiIconForgetItem 6"},
      {0x100000f7, {0, 9}, nullptr},
      {0x10000104, {7, 9}, "UiIconInvalidateItem 7"},
      {0x10000104, {0, 9}, nullptr},
      {0x10000105, {8, 9}, "UiIconInvalidateItem 8"},
      {0x10000105, {0, 9}, nullptr},
  };
  Create();
  for (const Case& c : cases) {
    S().calls.clear();
    uint32_t words[4] = {};
    for (size_t i = 0; i < c.words.size(); ++i)
      words[i] = c.words[i];
    FrameBroadcastMessage(c.msg, words, nullptr);
    const size_t icons = Count("UiIconForgetItem") + Count("UiIconInvalidateItem");
    if (c.expected) {
      EXPECT_EQ(icons, 1u) << std::hex << c.msg;
      EXPECT_GE(Find(c.expected), 0) << c.expected;
    } else {
      EXPECT_EQ(icons, 0u) << std::hex << c.msg;
    }
  }
  // Without a payload: refused, logged.
  m_log.clear();
  FrameBroadcastMessage(0x10000104, nullptr, nullptr);
  EXPECT_EQ(Logged(L"without data"), 1u);
}

TEST_F(GmViewCmdTest, KeysRegisteredAgainRebuildMissingIcons) {
  // Item n's icon is child 114 + n, so at first only 117 exists. Item 4 becomes available later,
  // and registering the keys again must add icon 118 without a new view.
  S().startMenuItems = {3};
  Create();
  EXPECT_TRUE(Has(117));
  EXPECT_FALSE(Has(118));
  S().startMenuItems = {3, 4};
  S().keys.clear();
  FrameBroadcastMessage(0x1000008a, nullptr, nullptr);
  EXPECT_TRUE(Has(118));
  EXPECT_FALSE(S().keys.empty());
}

// The character and mission clients pass some words as the data pointer
// itself; the agent view points at its agent.
TEST_F(GmViewCmdTest, WordsPassedAsTheDataPointer) {
  S().districtValue = 5;
  S().stat9         = 2;
  Create();
  // Packs a small number into the pointer. Such a value must not be dereferenced by the handler.
  auto word = [](uint32_t value) { return reinterpret_cast<void*>((uintptr_t)value); };
  FrameBroadcastMessage(0x10000066, word(1), nullptr);
  EXPECT_FALSE(Has(28));
  FrameBroadcastMessage(0x10000066, word(9), nullptr);
  EXPECT_TRUE(Has(28));
  FrameBroadcastMessage(0x100000c3, word(6), nullptr);
  EXPECT_GE(Find("GmDistrictProc 70 100"), 0);
  FrameBroadcastMessage(0x10000021, word(1), nullptr);
  EXPECT_GE(Find("WalkEnable 1"), 0);
  // 0 arrives as a null pointer and is still a valid value here. The same message with a real
  // pointer, sent next, must yield the word behind it, 77.
  FrameBroadcastMessage(0x10000057, word(0), nullptr);
  EXPECT_GE(Find("GmCamEffectRemoved 0"), 0);
  uint32_t buff = 77;
  FrameBroadcastMessage(0x10000057, &buff, nullptr);
  EXPECT_GE(Find("GmCamEffectRemoved 77"), 0);
  // Agent 20 is sent both through a pointer and as the pointer itself; the handler has to cope
  // with either form.
  uint32_t agent = kFoe;
  FrameBroadcastMessage(0x10000007, &agent, nullptr);
  FrameBroadcastMessage(0x10000007, word(kFoe), nullptr);
  FrameBroadcastMessage(0x10000048, word(7), nullptr);
  // The NPC dialogue: its text decides.
  CharCliDialogTextMsg line = {1, kNpc, L"Hello"};
  FrameBroadcastMessage(0x100000a4, &line, nullptr);
  EXPECT_TRUE(Has(43));
  EXPECT_EQ(GmViewGetState().lastDialogAgent, kNpc);
  // The same message without a text ends the dialogue and closes child 43.
  line.text = nullptr;
  FrameBroadcastMessage(0x100000a4, &line, nullptr);
  EXPECT_FALSE(Has(43));
}

TEST_F(GmViewCmdTest, PartyRecordsOfPlayersAndHeroes) {
  Create();
  PartyPlayer    other = {7, kFoe, 0}, own = {1, kOwn, 0};
  PartyMsgPlayer added = {5, &other};
  FrameBroadcastMessage(0x10000121, &added, nullptr);
  EXPECT_EQ(Count("FriendAdd 3"), 1u);
  // Neither the player's own record nor a null one may add a friend entry, so the count stays at
  // the 1 caused by player 7.
  added.player = &own;
  FrameBroadcastMessage(0x10000121, &added, nullptr);
  added.player = nullptr;
  FrameBroadcastMessage(0x10000121, &added, nullptr);
  EXPECT_EQ(Count("FriendAdd 3"), 1u);
  PartyHero    hero = {kHeroAgent, 1, 5};
  PartyMsgHero heroAdded = {5, &hero};
  FrameBroadcastMessage(0x1000011c, &heroAdded, nullptr);
  EXPECT_GE(Find("SkillListContextRefresh 40 1"), 0);
  // Attribute changes reach the skill lists' context.
  const uint32_t left[2] = {kHeroAgent, 7};
  FrameBroadcastMessage(CHAR_UI_ATTRIB_LEFT, const_cast<uint32_t*>(left), nullptr);
  EXPECT_GE(Find("SkillListContextUpdateAttribute 40 7"), 0);
  CharCliAttribRecord record = {9, 3, 3, 0, 1};
  CharCliAttribMsg    changed = {kHeroAgent, &record};
  FrameBroadcastMessage(CHAR_UI_ATTRIB_CHANGED, &changed, nullptr);
  EXPECT_GE(Find("SkillListContextUpdateAttribute 40 9"), 0);
  // A change without a record is ignored; the count of 2 comes from the two updates before it.
  changed.record = nullptr;
  FrameBroadcastMessage(CHAR_UI_ATTRIB_CHANGED, &changed, nullptr);
  EXPECT_EQ(Count("SkillListContextUpdateAttribute"), 2u);
  EXPECT_GE(Find("GmHeroCommanderRefresh 5"), 0);
  PartyMsgHeroRemoved removed = {5, kHeroAgent, 1, 5};
  FrameBroadcastMessage(0x1000011d, &removed, nullptr);
  EXPECT_GE(Find("GmHeroCommanderForget 5"), 0);
  // The join notice of a leader shows at child 6.
  S().leader = true;
  PartyMsgJoinNotice notice = {80, PARTY_JOIN_NOTICE, TextEncode(12)};
  FrameBroadcastMessage(0x10000138, &notice, nullptr);
  EXPECT_GE(Find("GmViewErrorText 1"), 0);
}

TEST_F(GmViewCmdTest, ShakeFromAnAgentOrAPointFadesWithDistance) {
  S().positions = {{kOwn, {0, 0, 0}}, {kFoe, {300, 400, 0}}};
  Create();
  // The payload holds floats as raw 32-bit words, so the constants are the bit patterns of 2.0 and
  // 1.0.
  const uint32_t strength2 = 0x40000000, one = 0x3F800000;  // 2.0, 1.0
  // 500 away: 2 - 1.6 = 0.4 remains.
  uint32_t agent[3] = {strength2, one, kFoe};
  FrameBroadcastMessage(0x10000072, agent, nullptr);
  EXPECT_GE(Find("GmCamShake 0.4"), 0);
  // Beyond strength / 0.0032 (625) nothing.
  S().positions[kFoe] = {0, 626, 0};
  S().calls.clear();
  FrameBroadcastMessage(0x10000072, agent, nullptr);
  EXPECT_EQ(Count("GmCamShake"), 0u);
  // A point: 2-D distance; the height does not count.
  S().positions[kOwn] = {0, 0, 900};
  // With the player 900 high, a 3-D distance would be about 1030, beyond the 625 limit, and there
  // would be no shake. The expected 0.4 results only from the flat distance of 500.
  float    x = 300, y = 400;
  uint32_t point[4] = {strength2, one, 0, 0};
  memcpy(&point[2], &x, 4);
  memcpy(&point[3], &y, 4);
  FrameBroadcastMessage(0x10000073, point, nullptr);
  EXPECT_GE(Find("GmCamShake 0.4"), 0);
  // An invalid source agent: nothing.
  S().calls.clear();
  agent[2] = 99;
  FrameBroadcastMessage(0x10000072, agent, nullptr);
  EXPECT_EQ(Count("GmCamShake"), 0u);
}

// The pop-up queues: the notice blurb is the Blurb queue's one panel from
// the start; an unlock blurb is queued; a hint id already queued is not
// queued again.
TEST_F(GmViewCmdTest, PopupQueues) {
  Create();
  const FrameId notices = FrameGetChild(FrameGetChild(m_view, GM_CHILD_BLURB), 0);
  ASSERT_TRUE(notices);
  EXPECT_TRUE(FrameHasClass(notices, GmBlurbProc));
  // The mission status pane, its queue's lasting item, stays shown and never
  // takes the queued frames' turn: done with the notices, no queued frame
  // is next (the pane is none).
  const FrameId status = FrameGetChild(FrameGetChild(m_view, GM_CHILD_MISSION_STATUS), 0);
  ASSERT_TRUE(status);
  EXPECT_EQ(UiFrameQueueGetActive(), notices);
  // Reports the notice panel as done to hand on its turn. The answer must then be 0 and not the
  // status pane, which shows that the pane is not treated as a queued frame.
  FrameNotify(notices, UI_QUEUE_NOTIFY_DONE, 0, nullptr);
  EXPECT_EQ(UiFrameQueueGetActive(), 0u);
  EXPECT_TRUE(FrameIsShown(status));
  const uint32_t skill[2] = {44, 0};
  FrameBroadcastMessage(0x100000c1, const_cast<uint32_t*>(skill), nullptr);
  EXPECT_EQ(Count("create UnlockBlurbProc 0"), 1u);
  const std::wstring text = TextEncode(15);
  CharCliHintMsg     hint = {7, text.c_str(), 0, 3000, 18};
  FrameBroadcastMessage(0x100000df, &hint, nullptr);
  // The second hint 7 finds the first still queued and is dropped; hint 8 afterwards shows that
  // only the id decides, as the text is the same.
  FrameBroadcastMessage(0x100000df, &hint, nullptr);
  EXPECT_EQ(Count("create GmHintProc 7"), 1u);
  hint.hintId = 8;
  FrameBroadcastMessage(0x100000df, &hint, nullptr);
  EXPECT_EQ(Count("create GmHintProc 8"), 1u);
}

TEST_F(GmViewCmdTest, NpcLinesGoToTheChatWhenTheirPaneIsHiddenOrMissing) {
  // NpcDialogue2 (window preference 1) hidden by the player.
  S().windowFlags[1] = 0;
  Create();
  const wchar_t*       text = TextEncode(12);
  CharCliAgentSpeakMsg line = {kNpc, TextEncode(13), 0, 0, text};
  FrameBroadcastMessage(0x1000000c, &line, nullptr);
  EXPECT_TRUE(Has(GM_RANGE_SPEECH + kNpc));  // the chat's line comes back as a bubble
  EXPECT_EQ(Count("create GmSpeechProc"), 0u);
  // NpcDialogue1 is shown: the line is queued there.
  line.kind = 1;
  FrameBroadcastMessage(0x1000000c, &line, nullptr);
  EXPECT_EQ(Count("create GmSpeechProc"), 1u);
  FrameDestroy(m_view);
  // Observers have no panes.
  S().observer = true;
  Create();
  FrameBroadcastMessage(0x1000000c, &line, nullptr);
  EXPECT_TRUE(Has(GM_RANGE_SPEECH + kNpc));
  // In game maps of missions with flag 0x40000 no bubble.
  FrameDestroy(m_view);
  S().map = 1;
  S().missions[kMission].flags = 0x40000;
  Create();
  FrameBroadcastMessage(0x1000000c, &line, nullptr);
  EXPECT_FALSE(Has(GM_RANGE_SPEECH + kNpc));
}

TEST_F(GmViewCmdTest, ChatLinesMakeSpeechBubbles) {
  Create();
  const wchar_t*      text  = TextEncode(12);
  CharCliChatNamedMsg named = {1, text, nullptr, kNpc, 0};
  // The cases that must not make a bubble come first, because a bubble stays once it exists. A
  // non-zero value in this field suppresses it, and so does channel 5; channel 11 is let through.
  named.zero = 1;
  FrameBroadcastMessage(0x1000007f, &named, nullptr);
  EXPECT_FALSE(Has(GM_RANGE_SPEECH + kNpc));
  named.zero    = 0;
  named.channel = 5;
  FrameBroadcastMessage(0x1000007f, &named, nullptr);
  EXPECT_FALSE(Has(GM_RANGE_SPEECH + kNpc));
  named.channel = 11;
  FrameBroadcastMessage(0x1000007f, &named, nullptr);
  EXPECT_TRUE(Has(GM_RANGE_SPEECH + kNpc));
  // This message names a player, not an agent: player 7 resolves to agent 20, whose bubble
  // appears. The next one has no text and must make none for player 1, agent 10.
  CharCliChatPlayerMsg player = {3, text, 7};
  FrameBroadcastMessage(0x10000081, &player, nullptr);
  EXPECT_TRUE(Has(GM_RANGE_SPEECH + kFoe));
  player = {3, nullptr, 1};
  FrameBroadcastMessage(0x10000081, &player, nullptr);
  EXPECT_FALSE(Has(GM_RANGE_SPEECH + kOwn));
}

TEST_F(GmViewCmdTest, TradeBeginsOnceAndRequestsGoToTheirPartner) {
  // Makes agent 21 a player too, so that it can serve as a second trade partner.
  S().playerOf[kNpc] = 8;
  Create();
  uint32_t begin[2] = {0, 7};
  FrameBroadcastMessage(0x10000160, begin, nullptr);
  FrameId trade = FrameGetChild(m_view, 71);
  ASSERT_NE(trade, 0u);
  EXPECT_TRUE(Has(35));  // the inventory opens with it
  // A second one: the open window comes to the front.
  FrameBroadcastMessage(0x10000160, begin, nullptr);
  EXPECT_EQ(FrameGetChild(m_view, 71), trade);
  EXPECT_EQ(Logged(L"trade window is already open"), 1u);
  // A request to the current partner only refreshes the window.
  uint32_t agent = kFoe;
  FrameBroadcastMessage(0x100001a0, &agent, nullptr);
  EXPECT_GE(Find("GmDlgTradeProc 70 20"), 0);
  EXPECT_EQ(Count("CharCliRequestTrade"), 0u);
  // Another partner: the trade is cancelled and a new one requested.
  agent = kNpc;
  FrameBroadcastMessage(0x100001a0, &agent, nullptr);
  EXPECT_FALSE(FrameIsValid(trade));
  // The cancel has to go out before the new request, because a trade is still running when the
  // other partner is asked.
  EXPECT_LT(Find("TradeCliCancel"), Find("CharCliRequestTrade 21"));
  // Gone agents, and agents that are no players, are refused.
  GmViewOpenDialog(m_view, DLG_TRADE, true, 0);
  // Agent 51 exists but has no player number, so this is refused for a different reason than the
  // missing agent 99 in the message table.
  agent = 51;
  FrameBroadcastMessage(0x100001a0, &agent, nullptr);
  EXPECT_EQ(Logged(L"that is no player refused"), 1u);
}

TEST_F(GmViewCmdTest, ToolUseOnItems) {
  struct Case {
    uint32_t    flags, formula, tool;
    bool        known;
    const char* expected;
  };
  // The tool kind decides first: kind 3 asks in child 98 for flags 0x420000, while kind 1 goes to
  // salvage. Formula 1498 is rejected with notice 7 unless flag 0x10000 is set, which opens the
  // salvage window instead. An unknown item cancels the pending use, so the use does not stay
  // pending.
  const Case cases[] = {
      {0, 0, 3, true, "ItemCliContinuePendingUse"},
      {0x420000, 0, 3, true, "create UiCtlMsgDlgProc 98"},
      {0x1100, 0, 1, true, "notice 7"},
      {0x1100, 0, 1, true, "ItemCliCancelPendingUse"},
      {0, 1498, 1, true, "notice 7"},
      {0x10000, 1498, 1, true, "create GmSalvageProc 58"},
      {0x800000, 0, 1, true, "create UiCtlMsgDlgProc 99"},
      {0x20000, 0, 1, true, "create GmSalvageProc 58"},
      {0, 0, 1, true, "ItemCliContinuePendingUse"},
      {0, 0, 1, false, "ItemCliCancelPendingUse"},
  };
  for (const Case& c : cases) {
    S().itemFlags   = c.flags;
    S().itemFormula = c.formula;
    S().toolKind    = c.tool;
    S().itemKnown   = c.known;
    Create();
    uint32_t use[5] = {0, 5, 1, 2, 3};
    FrameBroadcastMessage(0x100000fb, use, nullptr);
    EXPECT_GE(Find(c.expected), 0) << c.flags << " " << c.expected;
    FrameDestroy(m_view);
  }
}

TEST_F(GmViewCmdTest, HudNotifications) {
  // Both are set before creation: the start-menu icons, the entering state and the leader's rights
  // are read by the notifications below.
  S().leader = S().entering = true;
  Create();
  // Start-menu icons: 6 performs the item, 9 and 11 rebuild.
  FrameId icon = FrameGetChild(m_view, 114 + 7);
  ASSERT_NE(icon, 0u);
  Notify(121, 6);
  EXPECT_TRUE(Has(35));
  // Notification 9 destroys the icon and rebuilds it with 0; notification 11 brings data and
  // passes on 1. The bar, child 110, takes the item from word 0 of the data instead, so item 2 is
  // performed and rebuilt there.
  Notify(121, 9);
  EXPECT_FALSE(FrameIsValid(icon));
  EXPECT_GE(Find("StartMenuRebuildIcon 7 0"), 0);
  uint32_t data[3] = {2, 1, 1};
  Notify(121, 11, data);
  EXPECT_GE(Find("StartMenuRebuildIcon 7 1"), 0);
  // The start menu bar: 10 performs item w0, 9 rebuilds icon w0.
  Notify(110, 10, data);
  EXPECT_TRUE(Has(28));
  Notify(110, 9, data);
  EXPECT_GE(Find("StartMenuRebuildIcon 2 1"), 0);
  // Child 6 while entering a mission; LevelProgress; the leave confirmation.
  Notify(6, 6);
  EXPECT_TRUE(Has(45));
  Notify(79, 6);
  Notify(87, 11);
  Notify(96, 11);
  EXPECT_GE(Find("EventQuit"), 0);
  // The trade button asks for a trade with the current target.
  Notify(112, 6);
  EXPECT_GE(Find("CharCliRequestTrade 20"), 0);
  // The world map asks to close.
  Key(140);
  // The map is asked to close through its state, so its frame is still there and has user data 1.
  Notify(133, 6);
  EXPECT_EQ(FrameGetUserData(FrameGetChild(m_view, GM_CHILD_WORLD_MAP)), 1u);
  // Item use confirmations.
  Notify(98, 11);
  Notify(99, 9);
  EXPECT_GE(Find("ItemCliContinuePendingUse"), 0);
  EXPECT_GE(Find("ItemCliCancelPendingUse"), 0);
  // The party window asks for the mission selection; a torn-off one may not.
  S().map = 1;
  GmViewShowPartyWindow(m_view, true);
  Notify(89, 8);
  EXPECT_TRUE(Has(60));
  // Closed first, so that child 60 could only come back through the notification of the torn-off
  // window, 134, which has to be refused.
  GmViewOpenDialog(m_view, DLG_SELECT_MISSION, false, 0);
  Notify(134, 8);
  EXPECT_FALSE(Has(60));
  EXPECT_EQ(Logged(L"torn-off party window refused"), 1u);
}
}  // namespace
