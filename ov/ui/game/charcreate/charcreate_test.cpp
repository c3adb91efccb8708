/*
 * Opens the character creation window under a logging parent frame, with a fake pregame frame
 * beside it, then feeds it notifications, broadcasts, mouse events and records and checks the
 * outcome. The two frame procedures log to file-scope vectors, while CrWinDoubles keeps a list of
 * calls, sounds and boxes. Open must run before a test uses a child or the context. Creation goes
 * in two stages: a request answered by a created or failed message, then, after an accepted
 * created message, a play request with its own result. Three tests without the fixture check slot
 * orders and strip vertices on plain data.
 */
#include "ov/ui/game/charcreate/charcreate.h"

#include <gtest/gtest.h>

#include "engine/controls/controls.h"
#include "engine/agent/agent.h"
#include "ov/char/charcli.h"
#include "ov/item/itemcli.h"
#include "ov/mission/missioncli.h"
#include "ov/net/cli/gcmap.h"
#include "ov/ui/char/charlist.h"
#include "ov/ui/game/charcreate/crcontext.h"
#include "ov/ui/game/charcreate/crstatebar.h"
#include "ov/ui/game/charcreate/testing/crwin_doubles.h"
#include "ov/ui/testing/uiframetest.h"
#include "ov/ui/uigame.h"

namespace {

#include "ov/ui/game/charcreate/testdata/crwin_cases.inc"

using CrWinDoubles::Called;
using CrWinDoubles::Count;

// One child notification as ParentProc received it. The result stays zeroed unless the
// notification was CHAR_CREATE_NOTIFY_CREATED and carried data.
struct Note {
  int32_t          childCode;
  uint32_t         notifyId;
  CharCreateResult result;
};
// These logs are at file scope because the frame procedures are plain functions, created here
// without a pointer to the fixture.
std::vector<Note>     s_notes;
std::vector<uint32_t> s_framings;
// The slot PregameProc hands out. Saved orders hold the slot plus one, so 4 appears in them as
// byte 5 and zero stays free as the end mark.
uint32_t              s_slot = 4;

int ParentProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // The message id is tested first, so data is read as a notify record only when it is one. Ids
  // below 6 fall through to the next procedure and are not logged.
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY && static_cast<const FrameNotifyRecord*>(data)->notifyId >= 6) {
    const FrameNotifyRecord* n    = static_cast<const FrameNotifyRecord*>(data);
    Note                     note = {n->childCode, n->notifyId, {}};
    // The result is copied by value, so a test can still examine it after the notification has
    // returned.
    if (n->notifyId == CHAR_CREATE_NOTIFY_CREATED && n->data)
      note.result = *static_cast<const CharCreateResult*>(n->data);
    s_notes.push_back(note);
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

// The pregame screen: the new character's slot, the camera framings.
int PregameProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Without a result pointer there is nowhere to write the slot, and the message goes on to the
  // next procedure.
  if (hdr->msgId == 77 && result) {
    *static_cast<uint32_t*>(result) = s_slot;
    return 1;
  }
  if (hdr->msgId == CR_PREGAME_MSG_CAMERA) {
    // The framing number travels in the data pointer itself, so it is cast and not dereferenced.
    s_framings.push_back((uint32_t)(uintptr_t)data);
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

TEST(CharCreateSlotOrder, NewCharacterEntersAtItsPlaceByName) {
  for (const SlotCase& c : kSlotCases) {
    SCOPED_TRACE(c.title);
    std::vector<CharacterInfo> records;
    for (uint32_t i = 0; i < c.count; ++i)
      records.push_back(CrWinDoubles::Character(c.names[i], c.pending[i]));
    CArray<uint8_t> saved;
    for (uint32_t i = 0; i < c.oldCount; ++i)
      saved.Add(c.old[i]);
    // An order ends with a zero byte that counts towards its size. That is why the checks below
    // expect expectedCount + 1 bytes and a zero in the last one.
    saved.Add(0);
    EXPECT_EQ(c.stored, CharListOrderAfterCreate(records.data(), c.count, c.name, c.slot, &saved));
    // This has to be an ASSERT: with a shorter array the loop below would read past its end.
    ASSERT_EQ(c.expectedCount + 1, saved.Count());
    for (uint32_t i = 0; i < c.expectedCount; ++i)
      EXPECT_EQ(c.expected[i], saved[i]) << i;
    EXPECT_EQ(0, saved[c.expectedCount]);
  }
}

// The 255 names run from "NAa" to "NJu" (254 / 26 is 9, remainder 20), so they are already in
// alphabetical order. "Ada" sorts before all of them and "Zed" after.
TEST(CharCreateSlotOrder, NeverMoreThan255Bytes) {
  std::vector<CharacterInfo> records;
  std::vector<std::wstring>  names;
  for (uint32_t i = 0; i < 255; ++i)
    names.push_back(std::wstring(L"N") + (wchar_t)(L'A' + i / 26) + (wchar_t)(L'a' + i % 26));
  // The records are made in a second loop, when names no longer grows and its strings cannot move.
  for (const std::wstring& n : names)
    records.push_back(CrWinDoubles::Character(n.c_str(), 0));
  // A full order: 255 bytes of 1 to 255.
  for (const wchar_t* name : {L"Ada", L"Zed"}) {
    CArray<uint8_t> saved;
    for (uint32_t i = 0; i < 255; ++i)
      saved.Add((uint8_t)(i + 1));
    saved.Add(0);
    // Slot 9 would be stored as byte 10. The call returns true for both names, even for the one
    // that finds no room.
    ASSERT_TRUE(CharListOrderAfterCreate(records.data(), 255, name, 9, &saved));
    // 255 order bytes and the end mark: the size has not grown from the full order that went in.
    ASSERT_EQ(256u, saved.Count());
    if (name[0] == L'A') {  // first by name: its byte, then the first 254 old ones
      EXPECT_EQ(10, saved[0]);
      EXPECT_EQ(1, saved[1]);
      EXPECT_EQ(254, saved[254]);
    } else {  // last by name: no room left for it
      // The last byte is still the old 255, so the order is unchanged at its end and byte 10 was
      // not put there.
      EXPECT_EQ(255, saved[254]);
    }
  }
}

// Each of the eight vertices has five floats; all forty are compared with the kStrip table, and a
// mismatch prints its vertex and component.
TEST(CharCreateStateBar, StripVertices) {
  float v[8][5];
  CrStateBarStrip(kStripLabel, kStripWidth, kStripHeight, v);
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 5; ++j)
      EXPECT_FLOAT_EQ(kStrip[i][j], v[i][j]) << i << " " << j;
}

// Holds the three frames a test works with and the helpers that play the part of the user, the
// server and the game root. A test may restart the fixture halfway by calling TearDown and SetUp
// itself, after which it must call Open again.
class CharCreateTest : public UiFrameTest {
 protected:
  CharCreateTest() : UiFrameTest(L"ov_charcreate_test.dat") {}
  void ResetDoubles() override {
    CrWinDoubles::Reset();
    // The vectors and s_slot outlive a test, so without this a test would also see the notes and
    // framings of the one before.
    s_notes.clear();
    s_framings.clear();
    s_slot = 4;
  }
  // Parent and pregame are separate root frames. The window is a child of the first, which
  // therefore gets its notifications, and knows the second only through the creation parameter.
  FrameId Open(uint32_t pvp = 0) {
    parent               = FrameCreate(0, FRAME_STYLE_FILL_PARENT, 1, ParentProc, 0, nullptr);
    pregame              = FrameCreate(0, 0, 2, PregameProc, 0, nullptr);
    CharCreateCreateParam p = {pvp, pregame};
    window               = FrameCreate(parent, FRAME_STYLE_FILL_PARENT, UI_GAME_CHILD_CHAR_CREATE, CharCreateProc,
                                       (uintptr_t)&p, nullptr);
    // Gives the new frames their rectangles before the test goes on.
    FrameLayoutPass();
    return window;
  }
  // Valid only while a window is open, since the context is created along with it. Do not keep the
  // reference across a TearDown.
  static CrContext& Ctx() { return *CrWinDoubles::Get().context; }
  FrameId Child(int32_t code) { return FrameGetChild(window, code); }
  // A child that was not made counts as not shown, so callers need no separate check for pages
  // that are built later.
  bool    Shown(int32_t code) { return Child(code) && FrameIsShown(Child(code)); }
  // Sends the notification straight from the child without any mouse input, so it also works on a
  // hidden or disabled child. Some tests use this to imitate a late click.
  void    Press(int32_t code, uint32_t notify = 6) { FrameNotify(Child(code), notify, 0, nullptr); }
  // Keeps the order of arrival, so comparing the vector checks both which notifications came and
  // in what sequence.
  std::vector<uint32_t> NotesOf(int32_t code) {
    std::vector<uint32_t> out;
    for (const Note& n : s_notes)
      if (n.childCode == code)
        out.push_back(n.notifyId);
    return out;
  }
  std::wstring Title() {
    CArray<wchar_t> coded;
    CtlTextGetCodedText(Child(CHAR_CREATE_CHILD_TITLE), &coded);
    return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
  }
  // To state 5 with a valid name.
  void ToName(const wchar_t* name) {
    CrWinDoubles::Get().name = name;
    // The order matters: the Create button belongs to the name state, and the broadcast carries no
    // data, so the flag must be set before it is sent.
    CrContextSetState(&Ctx(), CREATE_STATE_NAME);
    Ctx().canCreate = true;
    FrameBroadcastMessage(CR_MSG_CAN_CREATE_CHANGED, nullptr, nullptr);
  }
  void CreatedAnswer(const wchar_t* name, uint32_t summaryBytes) {
    // The array is longer than the largest size passed in, 65, so the refused case still points at
    // real bytes. Bytes after the first four are zero.
    static const uint8_t summary[80] = {6, 1, 2, 3};
    MissionCliCharCreated msg = {{0xA, 0xB, 0xC, 0xD}, name, 77, summaryBytes, summary};
    FrameBroadcastMessage(UI_MSG_CHAR_CREATED, &msg, nullptr);
  }
  static void Failed(uint32_t code) { FrameBroadcastMessage(UI_MSG_CHAR_CREATE_FAILED, &code, nullptr); }
  static void PlayResult(uint32_t code) {
    // The result code is the first byte of the record, cut to 8 bits; the other 63 bytes are zero.
    uint8_t record[64] = {(uint8_t)code};
    FrameOnAppEvent(GC_RECORD_SELECT, 0, sizeof record, record);
  }
  static uint32_t Ask(uint32_t msg) {
    // Starts at zero, so a query nobody answers reads as "no" and a test expecting 1 proves that
    // the window wrote it.
    uint32_t answer = 0;
    FrameBroadcastMessage(msg, &answer, nullptr);
    return answer;
  }
  FrameId parent = 0, pregame = 0, window = 0;
};

TEST_F(CharCreateTest, BuildsTheFirstStateAndTearsDown) {
  Open(1);
  EXPECT_TRUE(Ctx().pvp);
  // The whole list is compared, so the order counts and an extra call fails too. Of the pages,
  // just the doll and the chapter page are built on opening.
  EXPECT_EQ((std::vector<std::string>{"UiIconCreateSkillOverlays", "CrContextCreate", "CrContextSetPvp",
                                      "page Doll context", "page Chapter context"}),
            CrWinDoubles::Get().calls);
  for (int32_t code : {CHAR_CREATE_CHILD_CHAPTER, CHAR_CREATE_CHILD_STATE, CHAR_CREATE_CHILD_CANCEL,
                       CHAR_CREATE_CHILD_NEXT, CHAR_CREATE_CHILD_TITLE})
    EXPECT_TRUE(Shown(code)) << code;
  // The doll exists from the start but belongs to states 3 to 5.
  ASSERT_TRUE(Child(CHAR_CREATE_CHILD_DOLL));
  EXPECT_FALSE(FrameIsShown(Child(CHAR_CREATE_CHILD_DOLL)));
  // These rows are not merely hidden: they do not exist until a state needs them.
  for (int32_t code : {CHAR_CREATE_CHILD_PREV, CHAR_CREATE_CHILD_CREATE, CHAR_CREATE_CHILD_NAME})
    EXPECT_FALSE(Child(code)) << code;
  EXPECT_EQ(std::wstring(TextEncode(362)), Title());
  EXPECT_EQ(2, FrameGetLayer(Child(CHAR_CREATE_CHILD_NEXT)));
  EXPECT_EQ(1, FrameGetLayer(Child(CHAR_CREATE_CHILD_TITLE)));
  // Ticks reach the context.
  Run(1, 16);
  EXPECT_TRUE(Called("CrContextTick"));
  // Drops the calls made so far, so that the list below holds the teardown alone, with the context
  // destroyed last.
  CrWinDoubles::Get().calls.clear();
  FrameDestroy(window);
  EXPECT_EQ((std::vector<std::string>{"CompositeTextureCacheClear", "UiIconShutdown", "CrContextDestroy"}),
            CrWinDoubles::Get().calls);
}

TEST_F(CharCreateTest, NavigationTable) {
  Open();
  EXPECT_FALSE(Ctx().pvp);
  // Back in state 0 does nothing (the Cancel row is the only way out).
  ASSERT_FALSE(Child(CHAR_CREATE_CHILD_PREV));
  // Each step begins where the one before ended: up from state 0 to 5, then back down to 0. The
  // ASSERT on before stops the walk at the first wrong turn.
  struct Step {
    int32_t  child;
    uint32_t notify, before, after;
  } steps[] = {
      {CHAR_CREATE_CHILD_NEXT, 7, 0, 0},  // only notification 6 counts
      {CHAR_CREATE_CHILD_CHAPTER, 6, 0, 1},     {CHAR_CREATE_CHILD_PROFESSION, 6, 1, 2},
      {CHAR_CREATE_CHILD_SEX, 6, 2, 3},         {CHAR_CREATE_CHILD_NEXT, 6, 3, 4},
      {CHAR_CREATE_CHILD_NEXT, 6, 4, 5},        {CHAR_CREATE_CHILD_PREV, 6, 5, 4},
      {CHAR_CREATE_CHILD_PREV, 6, 4, 3},        {CHAR_CREATE_CHILD_PREV, 6, 3, 2},
      {CHAR_CREATE_CHILD_PREV, 6, 2, 1},        {CHAR_CREATE_CHILD_PREV, 6, 1, 0},
  };
  // The expected running total. It grows by one for each notification 6, so the first step, with
  // 7, leaves it at 0 and the walk ends at 10.
  uint32_t sounds = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.child << " in " << s.before);
    ASSERT_EQ(s.before, Ctx().state);
    ASSERT_TRUE(Child(s.child));
    // The state bar's click would do the same; here the page or button.
    FrameNotify(Child(s.child), s.notify, 0, nullptr);
    EXPECT_EQ(s.after, Ctx().state);
    sounds += s.notify == 6;
    EXPECT_EQ(sounds, CrWinDoubles::Get().sounds);
  }
  // Next in state 5: a stale Next still notifying does nothing but the sound.
  CrContextSetState(&Ctx(), CREATE_STATE_NAME);
  FrameId next = Child(CHAR_CREATE_CHILD_NEXT);
  EXPECT_FALSE(FrameIsShown(next));
  FrameNotify(next, 6, 0, nullptr);
  EXPECT_EQ((uint32_t)CREATE_STATE_NAME, Ctx().state);
  // Back in state 0 likewise.
  CrContextSetState(&Ctx(), CREATE_STATE_CHAPTER);
  Press(CHAR_CREATE_CHILD_PREV);
  EXPECT_EQ((uint32_t)CREATE_STATE_CHAPTER, Ctx().state);

  // Rows shown per state; Cancel only in 0, the title's text per state.
  const int32_t  rows[]   = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  // Bit n stands for the child with code n. 0x5608 has bits 3, 9, 10, 12 and 14 set, so state 0
  // shows exactly those five children.
  const uint32_t shown[6] = {0x5608, 0x7280, 0x7300, 0x7211, 0x7232, 0x6A54};
  const uint32_t titles[] = {362, 364, 366, 360, 361, 365};
  for (uint32_t state = 0; state < 6; ++state) {
    CrContextSetState(&Ctx(), state);
    uint32_t got = 0;
    for (int32_t code : rows)
      got |= (Shown(code) ? 1u : 0u) << code;
    EXPECT_EQ(shown[state], got) << state;
    EXPECT_EQ(std::wstring(TextEncode(titles[state])), Title()) << state;
  }
  // Every page got the context; each was made once.
  for (const char* page : {"Appearance", "BodyScale", "Chapter", "Doll", "ItemColor", "Name", "Profession", "Sex"})
    EXPECT_EQ(1u, Count(std::string("page ") + page + " context")) << page;

  // Cancel: notification 7 to the game root; the query answers it.
  EXPECT_EQ(0u, Ask(UI_MSG_CHAR_CREATE_IS_CANCELLED));
  // Cancel is shown in state 0 alone, so the window goes back there before the press.
  CrContextSetState(&Ctx(), CREATE_STATE_CHAPTER);
  Press(CHAR_CREATE_CHILD_CANCEL);
  // The parent sees the window itself as the sender, so the note is filed under the window's code
  // and not under the Cancel button's.
  EXPECT_EQ((std::vector<uint32_t>{7}), NotesOf(UI_GAME_CHILD_CHAR_CREATE));
  EXPECT_EQ(1u, Ask(UI_MSG_CHAR_CREATE_IS_CANCELLED));
  EXPECT_EQ(0u, Ask(UI_MSG_CHAR_CREATE_IS_COMMITTING));
}

TEST_F(CharCreateTest, NameAndSexRowsTakeTheFocusOnEveryPass) {
  Open();
  // The dialog rows hand the focus on to their first tab stop.
  for (int32_t code : {CHAR_CREATE_CHILD_SEX, CHAR_CREATE_CHILD_NAME}) {
    const uint32_t state = code == CHAR_CREATE_CHILD_SEX ? CREATE_STATE_SEX : CREATE_STATE_NAME;
    CrContextSetState(&Ctx(), state);
    ASSERT_TRUE(Child(code));
    EXPECT_TRUE(FrameIsAncestorOf(Child(code), FrameGetFocus())) << code;
    // The focus is taken away and the same state is set again. The row must win it back although
    // its page already exists and the state has not changed.
    FrameSetFocus(0);
    CrContextSetState(&Ctx(), state);
    EXPECT_TRUE(FrameIsAncestorOf(Child(code), FrameGetFocus())) << code;
  }
  // Other rows leave the focus alone.
  FrameSetFocus(0);
  CrContextSetState(&Ctx(), CREATE_STATE_BODY);
  EXPECT_EQ(0u, FrameGetFocus());
}

TEST_F(CharCreateTest, CreateIsEnabledExactlyWhenTheContextSaysSo) {
  Open();
  CrContextSetState(&Ctx(), CREATE_STATE_NAME);
  FrameId create = Child(CHAR_CREATE_CHILD_CREATE);
  ASSERT_TRUE(create);
  EXPECT_FALSE(FrameIsEnabled(create));  // made disabled
  Ctx().canCreate = true;
  FrameBroadcastMessage(CR_MSG_CAN_CREATE_CHANGED, nullptr, nullptr);
  EXPECT_TRUE(FrameIsEnabled(create));
  Ctx().canCreate = false;
  FrameBroadcastMessage(CR_MSG_CAN_CREATE_CHANGED, nullptr, nullptr);
  EXPECT_FALSE(FrameIsEnabled(create));
  // Made while creation is possible: enabled from the start.
  CharCreateTest::TearDown();
  CharCreateTest::SetUp();
  Open();
  // The flag is set before the state that makes the button, and no broadcast follows, so only the
  // creation itself can enable it.
  Ctx().canCreate = true;
  CrContextSetState(&Ctx(), CREATE_STATE_NAME);
  EXPECT_TRUE(FrameIsEnabled(Child(CHAR_CREATE_CHILD_CREATE)));
}

TEST_F(CharCreateTest, ServerMessagesReachTheContext) {
  Open();
  // Two agents send their professions, and a single "profession 6" is expected: the message of
  // agent 7 counts, while the 5 of agent 3 leaves no trace.
  AgentProfessions other = {3, 5, 0}, player = {7, 6, 2};
  FrameBroadcastMessage(UI_MSG_AGENT_PROFESSIONS, &other, nullptr);
  FrameBroadcastMessage(UI_MSG_AGENT_PROFESSIONS, &player, nullptr);
  // Added and removed carry {agent, item, bag slot, slot}, changed {item}.
  uint32_t placed[4] = {7, 41, 2, 3}, item = 42;
  FrameBroadcastMessage(UI_MSG_ITEM_ADDED, placed, nullptr);
  FrameBroadcastMessage(UI_MSG_ITEM_REMOVED, placed, nullptr);
  FrameBroadcastMessage(UI_MSG_ITEM_CHANGED, &item, nullptr);
  std::vector<std::string> calls;
  // rfind with position 0 is a "starts with" test. It leaves out the calls made while the window
  // opened.
  for (const std::string& c : CrWinDoubles::Get().calls)
    if (c.rfind("profession", 0) == 0 || c.rfind("item", 0) == 0)
      calls.push_back(c);
  // A changed item reaches the context as a removal followed by an addition, here for item 42.
  EXPECT_EQ((std::vector<std::string>{"profession 6", "item added 41", "item removed 41", "item removed 42",
                                      "item added 42"}),
            calls);
}

TEST_F(CharCreateTest, StateBarFramingAndClicks) {
  Open();
  FrameId bar = Child(CHAR_CREATE_CHILD_STATE);
  ASSERT_TRUE(bar);
  for (int32_t i = 0; i < 6; ++i)
    ASSERT_TRUE(FrameGetChild(bar, i)) << i;
  // Framings sent while the window opened are dropped, so that the comparison covers the walk
  // alone.
  s_framings.clear();
  for (uint32_t state : kWalkStates)
    CrContextSetState(&Ctx(), state);
  EXPECT_EQ(std::vector<uint32_t>(std::begin(kWalkFramings), std::end(kWalkFramings)), s_framings);
  // The current state's frame is wider by its label; the others are icons.
  FrameSetRectOrigin(bar, FramePoint{112, 600}, FramePoint{800, 40});
  CrContextSetState(&Ctx(), CREATE_STATE_SEX);
  TextDouble::CompleteAll();
  FrameLayoutPass();
  for (int32_t i = 0; i < 6; ++i) {
    MathRect r;
    FrameGetRect(&r, FrameGetChild(bar, i));
    EXPECT_FLOAT_EQ(32, r.y1 - r.y0) << i;
    if (i == 2)
      EXPECT_GT(r.x1 - r.x0, 32) << i;
    else
      EXPECT_FLOAT_EQ(32, r.x1 - r.x0) << i;
  }
  // A left click on an icon jumps there with the sound; a right click does
  // nothing.
  MathRect icon;
  FrameGetRect(&icon, FrameGetChild(bar, 4));
  FramePoint screen;
  FrameGetScreenSize(&screen);
  // The icon's centre in screen units. The mouse events take fractions of the screen, hence the
  // division by its size below.
  const FramePoint at = {(icon.x0 + icon.x1) / 2, (icon.y0 + icon.y1) / 2};  // on the screen
  const uint32_t sounds = CrWinDoubles::Get().sounds;
  // The right button (2) goes first, while the state is still SEX, so an unwanted jump would be
  // noticed. The left button (0) then moves to BODY. The mask 1u << button gives 4 and 1.
  for (uint32_t button : {2u, 0u}) {
    EventMouse down = {button, 0, at.x / screen.x, at.y / screen.y, 1u << button, 0};
    Dispatch(EVENT_MOUSE_DOWN, &down, sizeof down);
    EventMouse up = {button, 0, at.x / screen.x, at.y / screen.y, 0, 0};
    Dispatch(EVENT_MOUSE_UP, &up, sizeof up);
    EXPECT_EQ(button ? (uint32_t)CREATE_STATE_SEX : (uint32_t)CREATE_STATE_BODY, Ctx().state) << button;
  }
  // Two clicks but one sound: the ignored right click makes none.
  EXPECT_EQ(sounds + 1, CrWinDoubles::Get().sounds);
}

TEST_F(CharCreateTest, CreationRequestAndTheFirstAndSecondStage) {
  // The saved order lists bytes 3 and 1. The new character's byte 5, slot 4 plus one, is expected
  // between them.
  CrWinDoubles::Get().characters = {CrWinDoubles::Character(L"Bea", 0), CrWinDoubles::Character(L"Ann", 1),
                                    CrWinDoubles::Character(L"Dan", 0)};
  CrWinDoubles::Get().slotOrder  = L"\x3\x1";
  Open();
  ToName(L"Cid");
  Ctx().appearance = 0x12345678;
  Press(CHAR_CREATE_CHILD_CREATE);
  EXPECT_TRUE(Called("create Cid 12345678 0"));
  // The order is already saved when the request goes out, before any answer; a refusal has to take
  // the byte out again.
  EXPECT_EQ(std::wstring(L"\x3\x5\x1"), CrWinDoubles::Get().slotOrder);
  EXPECT_FALSE(FrameIsEnabled(Child(CHAR_CREATE_CHILD_STATE)));
  EXPECT_FALSE(FrameIsEnabled(Child(CHAR_CREATE_CHILD_CREATE)));
  // The context's news keeps Create disabled while the request is in flight.
  FrameBroadcastMessage(CR_MSG_CAN_CREATE_CHANGED, nullptr, nullptr);
  EXPECT_FALSE(FrameIsEnabled(Child(CHAR_CREATE_CHILD_CREATE)));

  // The accepted answer opens the second stage: the window asks to play the character and counts
  // as committing until the play result arrives.
  CreatedAnswer(L"Cid", 4);
  EXPECT_EQ(std::wstring(L"Cid"), CrWinDoubles::Get().security);
  EXPECT_TRUE(Ctx().created);
  EXPECT_TRUE(Child(CHAR_CREATE_CHILD_NET_CANCEL));
  EXPECT_TRUE(Called("play Cid"));
  EXPECT_EQ(1u, Ask(UI_MSG_CHAR_CREATE_IS_COMMITTING));
  FrameBroadcastMessage(CR_MSG_CAN_CREATE_CHANGED, nullptr, nullptr);
  EXPECT_FALSE(FrameIsEnabled(Child(CHAR_CREATE_CHILD_CREATE)));
  // A second answer, or a late failure, changes nothing.
  CreatedAnswer(L"Cid", 4);
  Failed(25);
  EXPECT_EQ(1u, Count("play "));
  EXPECT_EQ(0u, Count("box "));
  EXPECT_FALSE(FrameIsEnabled(Child(CHAR_CREATE_CHILD_STATE)));
  // One log line for the repeated answer and one for the late failure.
  EXPECT_EQ(2u, Logged(L"without a request in flight"));
  // Another record is not the play's.
  uint8_t other[8] = {};
  FrameOnAppEvent(GC_RECORD_SELECT + 1, 0, sizeof other, other);
  EXPECT_EQ(1u, Ask(UI_MSG_CHAR_CREATE_IS_COMMITTING));

  PlayResult(0);
  EXPECT_EQ(0u, Ask(UI_MSG_CHAR_CREATE_IS_COMMITTING));
  EXPECT_FALSE(Child(CHAR_CREATE_CHILD_NET_CANCEL));
  // Asserted before the first note is taken by reference. The later PlayResult could grow the
  // vector, so n is not used after it.
  ASSERT_EQ(1u, s_notes.size());
  const Note& n = s_notes[0];
  EXPECT_EQ((uint32_t)CHAR_CREATE_NOTIFY_CREATED, n.notifyId);
  EXPECT_EQ(std::wstring(L"Cid"), std::wstring(n.result.name));
  EXPECT_EQ(0xDu, n.result.key[3]);
  EXPECT_EQ(77u, n.result.mapId);
  EXPECT_EQ(4u, n.result.summaryBytes);
  EXPECT_EQ(3, n.result.summary[3]);
  EXPECT_EQ(0, n.result.summary[4]);
  // A late play result is not taken again.
  PlayResult(0);
  EXPECT_EQ(1u, s_notes.size());
}

TEST_F(CharCreateTest, PlayResultsOtherThanSuccess) {
  Open();
  ToName(L"Cid");
  Press(CHAR_CREATE_CHILD_CREATE);
  CreatedAnswer(L"Cid", 0);
  PlayResult(1);
  // Result 1 brings up no box to press: the parent gets notification 6 at once.
  EXPECT_EQ((std::vector<uint32_t>{6}), NotesOf(UI_GAME_CHILD_CHAR_CREATE));
  s_notes.clear();

  CharCreateTest::TearDown();
  CharCreateTest::SetUp();
  Open();
  ToName(L"Cid");
  Press(CHAR_CREATE_CHILD_CREATE);
  CreatedAnswer(L"Cid", 0);
  PlayResult(9);
  // Result 9 first shows a box, and the parent hears nothing until that box is pressed.
  EXPECT_TRUE(Called("box 18 kind 35"));
  EXPECT_TRUE(s_notes.empty());
  Press(CHAR_CREATE_CHILD_PLAY_ERROR);
  EXPECT_EQ((std::vector<uint32_t>{6}), NotesOf(UI_GAME_CHILD_CHAR_CREATE));
}

TEST_F(CharCreateTest, FailureShowsItsBoxAndARetryResends) {
  CrWinDoubles::Get().slotOrder = L"\x1";
  CrWinDoubles::Get().characters = {CrWinDoubles::Character(L"Bea", 0)};
  Open();
  ToName(L"Tess");
  // No request in flight: ignored.
  Failed(31);
  EXPECT_EQ(0u, Count("box "));
  Press(CHAR_CREATE_CHILD_CREATE);
  EXPECT_EQ(std::wstring(L"\x1\x5"), CrWinDoubles::Get().slotOrder);
  Failed(104);
  EXPECT_TRUE(Called("box 17 code 104 Tess"));
  // The refused character keeps no slot; the window is enabled again.
  EXPECT_EQ(std::wstring(L"\x1"), CrWinDoubles::Get().slotOrder);
  EXPECT_TRUE(FrameIsEnabled(Child(CHAR_CREATE_CHILD_STATE)));
  EXPECT_TRUE(FrameIsEnabled(Child(CHAR_CREATE_CHILD_CREATE)));
  // The box's second button (code 104) sends the request again.
  Press(CHAR_CREATE_CHILD_CREATE_ERROR, 7);
  EXPECT_EQ(2u, Count("create Tess"));
  EXPECT_EQ(std::wstring(L"\x1\x5"), CrWinDoubles::Get().slotOrder);
  EXPECT_FALSE(FrameIsEnabled(Child(CHAR_CREATE_CHILD_STATE)));
  // The second failure is dismissed with button 6: the window is enabled again, but the number of
  // requests stays at 2.
  Failed(25);
  EXPECT_TRUE(Called("box 17 code 25 Tess"));
  Press(CHAR_CREATE_CHILD_CREATE_ERROR, 6);
  EXPECT_TRUE(FrameIsEnabled(Child(CHAR_CREATE_CHILD_STATE)));
  EXPECT_EQ(2u, Count("create Tess"));
  // A summary beyond 64 bytes is a failure, logged; nothing is played.
  Press(CHAR_CREATE_CHILD_CREATE);
  // 65 is one byte over the limit. The box carries code 0 here, as no failure message supplied
  // one.
  CreatedAnswer(L"Tess", 65);
  EXPECT_EQ(1u, Logged(L"summary of 65 bytes refused"));
  EXPECT_EQ(0u, Count("play "));
  EXPECT_TRUE(Called("box 17 code 0 Tess"));
  EXPECT_EQ(0u, Ask(UI_MSG_CHAR_CREATE_IS_COMMITTING));
  EXPECT_TRUE(FrameIsEnabled(Child(CHAR_CREATE_CHILD_STATE)));
}

TEST_F(CharCreateTest, CameraHelpInStateFive) {
  Open();
  CrContextSetState(&Ctx(), CREATE_STATE_NAME);
  FrameId help = Child(CHAR_CREATE_CHILD_CAMERA_HELP);
  ASSERT_TRUE(help);
  FrameId text = FrameGetChild(help, 0);
  ASSERT_TRUE(text);
  CArray<wchar_t> coded;
  CtlTextGetCodedText(text, &coded);
  EXPECT_EQ(std::wstring(TextEncode(438)), std::wstring(coded.Ptr()));
  // Starts at a value other than the expected one, so an unanswered message cannot pass the check.
  uint32_t color = 0;
  FrameSendMessage(text, CTLTEXT_MSG_GET_COLOR, nullptr, &color);
  EXPECT_EQ(0xFFFFFFFFu, color);
  EXPECT_TRUE(FrameGetChild(help, 1));
}

}  // namespace
