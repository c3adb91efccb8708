// The skill capture and tome dialogs on the frame system over the recording
// graphics back end and the coded-text double, with the real skill list
// (testing/gmctl_doubles.cpp for its neighbours) and doubles of the
// character, mission, item and account clients and the tables.
#include <gtest/gtest.h>

#include <cwchar>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frameint.h"
#include "engine/text/text.h"
#include "ov/account/acctcli.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charrequest.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/controls/testing/gmctl_doubles.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/skilldlg/skilldlg.h"
#include "ov/ui/game/skilldlg/skilldlgwnd.h"
#include "ov/ui/game/testing/gmframes.h"

namespace {

using GmCtlDoubles::S;

// What the doubles below read and record for one test. The clients' answers come from here and the
// requests the dialogs send are appended to calls as text in sending order, so a test can compare
// the whole list and also catch a request too many. SetUp makes a new one, so nothing carries over
// between tests.
struct World {
  std::set<uint32_t>       learned;
  // The two lowest bits are set. The tests count on chapter 1 being open and chapter 4, which
  // skills 25 to 29 get, being closed under this mask.
  uint32_t                 chapterMask = 0x3;
  uint32_t                 primary = 2, secondary = 0;
  CArray<uint32_t>         unlocked;
  std::vector<std::string> calls;
  uint32_t                 bar[8] = {10, 0, 12, 0, 0, 0, 0, 17};
};
World* s_world;
// Dereferences s_world unchecked, so the doubles may run only while a fixture is between SetUp and
// TearDown.
World& Wd() { return *s_world; }

}  // namespace

uint32_t       CharCliIsSkillLearned(uint32_t skill) { return Wd().learned.count(skill) ? 1 : 0; }
uint32_t       MissionCliGetChapterMask() { return Wd().chapterMask; }
uint32_t       MissionCliGetMissionId() { return 5; }
uint32_t       CharCliGetPrimaryProfession(uint32_t) { return Wd().primary; }
uint32_t       CharCliGetSecondaryProfession(uint32_t) { return Wd().secondary; }
uint32_t       ConstCharGetProfessionName(uint32_t profession) { return 1000 + profession; }
uint32_t       ConstChapterGetName(uint32_t chapter) { return 2000 + chapter; }
// The returned pointer is to one static string that the next call overwrites, so a caller naming
// several bosses has to use or copy a name before asking for the next. Agent 666 is the one
// without a name.
const wchar_t* CharCliGetCharacterName(uint32_t agent) {
  static std::wstring name;
  name = TextEncodeF(8, TEXT_PARAM_STR1, (L"Boss " + std::to_wstring(agent)).c_str(), 0);
  return agent == 666 ? nullptr : name.c_str();
}
// The slot is logged as a signed number so that PLACE_SLOT_NONE reads "place -1".
void CharCliSkillPlaceRequest(uint32_t slot) { Wd().calls.push_back("place " + std::to_string((int32_t)slot)); }
// The literal 100 is the PLAYER declared further down; change them together. Another agent, or a
// key from 8 on, gets skill 0, the same as an unfilled slot of the bar.
void CharCliGetHotKeySkill(uint32_t agent, uint32_t hotKey, uint32_t* skill, uint32_t* copy) {
  *skill = agent == 100 && hotKey < 8 ? Wd().bar[hotKey] : 0;
  *copy  = 0;
}
void CharCliSkillCaptureRequest() { Wd().calls.push_back("capture cancel"); }
void CharCliSkillCaptureChoose(uint32_t skill) { Wd().calls.push_back("capture " + std::to_string(skill)); }
void ItemCliUseTome(uint32_t item, uint32_t skill) {
  Wd().calls.push_back("tome " + std::to_string(item) + " " + std::to_string(skill));
}
// Hands out the world's own array, not a copy, so a test has to fill it before the dialog asks.
void     AccountCliGetUnlockedSkills(const CArray<uint32_t>** bits) { *bits = &Wd().unlocked; }
// The context's generator: a scripted series.
std::vector<uint32_t> s_random;
// Takes values from the front, so what is left in s_random tells a test how many draws were made;
// an empty series answers 0. The series lies outside World and SetUp does not clear it:
// ChosenMissionAndFoe ends with 99 still queued. A test that scripts draws therefore assigns the
// whole list.
uint32_t              RandGet() {
  if (s_random.empty())
    return 0;
  const uint32_t v = s_random.front();
  s_random.erase(s_random.begin());
  return v;
}
// One static row is rewritten for each mission found, so a pointer from an earlier call shows the
// latest mission's ids. Null from MISSIONS on is what lets ServerListsAreChecked offer missions
// beyond the table.
const ConstMission* ConstMissionFind(uint32_t mission) {
  static ConstMission row;
  if (mission >= MISSIONS)
    return nullptr;
  row             = {};
  row.name        = 30000 + mission;
  row.description = 31000 + mission;
  return &row;
}
uint32_t PrefGetFlag(uint32_t) { return 0; }
uint32_t PrefGetValue(uint32_t) { return 0; }
void     PrefSetFlag(uint32_t, uint32_t) {}
void     PrefSetValue(uint32_t, uint32_t) {}

namespace {

std::vector<std::string>* s_log;
// Narrows by a plain cast per character, which is enough for the ASCII parts the tests search for
// with Logged.
void Sink(int, const wchar_t* text) {
  if (!s_log)
    return;
  std::string narrow;
  for (const wchar_t* p = text; *p; ++p)
    narrow += (char)*p;
  s_log->push_back(narrow);
}

enum : uint32_t { PLAYER = 100 };

class SkillDlgTest : public testing::Test {
 protected:
  // The world and the controlled agent are in place before the frame system starts, since the
  // doubles answer from them. The log sink comes last, so m_log holds what the dialogs wrote and
  // nothing from the start.
  void SetUp() override {
    m_world = new World;
    s_world = m_world;
    GmCtlDoubles::Reset();
    S().controlled = PLAYER;
    m_root         = gmframes::Start(&m_prop);
    s_log          = &m_log;
    LogSinkRegister(Sink);
    // Skills 10 to 29: profession 3, chapter 1; 20 to 24 elite; 25 to 29 of
    // chapter 4.
    for (uint32_t s = 10; s < 30; ++s) {
      ConstSkill& row  = S().skills[s];
      // Clears the row first, so the fields not set below are zero.
      row              = ConstSkill{};
      row.id           = s;
      row.profession   = 3;
      row.chapter      = s >= 25 ? 4 : 1;
      row.flags        = s >= 20 && s < 25 ? SKDLG_SKILL_ELITE : 0;
      row.title        = 48;
      // SKILLS is the first id past the table, so none of these rows points at a related skill
      // inside it.
      row.relatedSkill = SKILLS;
      row.name         = 20000 + s;
    }
  }
  // The frames stop first: a dialog still open may call the doubles while it is destroyed, and
  // those need s_world. s_log is cleared because m_log dies with the fixture.
  void TearDown() override {
    gmframes::Stop(m_prop);
    LogSinkUnregister(Sink);
    s_log   = nullptr;
    s_world = nullptr;
    delete m_world;
  }
  // The parameter's address travels as the create parameter. A procedure that refuses it leaves an
  // id that is not valid, which is turned into 0 here, so EXPECT_FALSE(Open(...)) tests a refusal.
  // m_window keeps the raw id, and Child and the later validity checks go by it.
  FrameId Open(FrameProc proc, const void* param) {
    m_window = FrameCreate(m_root, 0x20, 61, proc, reinterpret_cast<uintptr_t>(param), nullptr);
    if (FrameIsValid(m_window))
      FrameSetRectOrigin(m_window, FramePoint{0, 0}, FramePoint{400, 400});
    Settle();
    return FrameIsValid(m_window) ? m_window : 0;
  }
  // Each round completes the pending texts and then lays out with them. Repeating it lets a text
  // asked for during one layout pass be completed and laid out in a later round.
  void Settle() {
    for (int i = 0; i < 3; ++i) {
      TextDouble::CompleteAll();
      FrameLayoutPass();
    }
  }
  FrameId Child(int32_t code) const { return FrameGetChild(m_window, code); }
  // count starts at 0, so a list that does not answer reads as not holding the skill.
  uint32_t Copies(FrameId list, uint32_t skill) const {
    GmSkEntryParam e     = {skill, 0};
    uint32_t       count = 0;
    FrameSendMessage(list, GM_SK_LIST_MSG_COPY_COUNT, &e, &count);
    return count;
  }
  // Selects through the list's own message, so the dialog hears of it as it would of a player's
  // choice; the tests check the buttons straight afterwards, without a Settle.
  void Select(FrameId list, uint32_t skill) {
    GmSkEntryParam e = {skill, 0};
    FrameSendMessage(list, GM_SK_LIST_MSG_SELECT, &e, nullptr);
  }
  bool Logged(const std::string& part) const {
    for (auto& line : m_log)
      if (line.find(part) != std::string::npos)
        return true;
    return false;
  }

  World*                   m_world = nullptr;
  PropContext*             m_prop  = nullptr;
  FrameId                  m_root = 0, m_window = 0;
  std::vector<std::string> m_log;
};

// The information line by what is offered: 865, 866 every skill learned,
// 867 none; learned skills listed as learned.
TEST_F(SkillDlgTest, CaptureTextsAndEntries) {
  struct Case {
    std::vector<uint32_t> skills;
    std::set<uint32_t>    learned;
    uint32_t              text;
  };
  // The last case offers 5000, which is not in the table, beside the learned 10. It expects 866
  // and not 865: an unknown skill must not count as one still to be learned.
  const Case cases[] = {{{10, 11}, {}, 865}, {{10, 11}, {10}, 865}, {{10, 11}, {10, 11}, 866}, {{}, {}, 867},
                        {{5000, 10}, {10}, 866}};
  for (const Case& c : cases) {
    Wd().learned              = c.learned;
    const uint32_t     boss[] = {7};
    // For the case without skills the count is 0 and data() may be null, so the dialog has to go
    // by the count.
    SkdlgCaptureParam  p      = {1, boss, (uint32_t)c.skills.size(), c.skills.data()};
    // Cleared for each case, so the check after the loop sees the log of the last one, which is
    // the case that offers skill 5000.
    m_log.clear();
    ASSERT_TRUE(Open(GmDlgSkillCaptureProc, &p));
    // The information text: its id through the coded text the line got.
    CArray<wchar_t> got;
    FrameSendMessage(Child(CAPTURE_CHILD_INFO), CTL_TEXTML_MSG_GET_CODED_TEXT, nullptr, &got);
    // Stays 0 when the line has no text or another one. No case expects 0, so both fail the
    // comparison.
    uint32_t shown = 0;
    for (uint32_t id : {865u, 866u, 867u}) {
      CArray<wchar_t> want;
      TextEncodeTo(&want, id);
      if (got.Count() && !wcscmp(got.Ptr(), want.Ptr()))
        shown = id;
    }
    EXPECT_EQ(shown, c.text);
    for (uint32_t s : c.skills)
      if (s < SKILLS)
        EXPECT_EQ(Copies(Child(CAPTURE_CHILD_SKILLS), s), 1u);
    // The next case opens under the same parent with the same child code, so this dialog has to go
    // first.
    FrameDestroy(m_window);
  }
  EXPECT_TRUE(Logged("skill 5000 is not in the table"));
}

// Take is enabled for a selected skill not learned of an open chapter; a
// closed chapter disables it with the chapter's tooltip (71304).
TEST_F(SkillDlgTest, CaptureTakeButtonAndChapterTooltip) {
  Wd().learned                  = {11};
  const uint32_t    boss[]      = {7, 8};
  // One skill for each state of the button: 10 can be taken, 11 is already learned, and 25 is not
  // learned but belongs to the closed chapter 4.
  const uint32_t    skills[]    = {10, 11, 25};
  SkdlgCaptureParam p           = {2, boss, 3, skills};
  ASSERT_TRUE(Open(GmDlgSkillCaptureProc, &p));
  FrameId take = Child(CAPTURE_CHILD_TAKE), list = Child(CAPTURE_CHILD_SKILLS);
  EXPECT_FALSE(FrameIsEnabled(take));  // nothing selected
  Select(list, 10);
  EXPECT_TRUE(FrameIsEnabled(take));
  EXPECT_FALSE(FrameHasTip(take));
  Select(list, 11);
  EXPECT_FALSE(FrameIsEnabled(take));
  Select(list, 25);
  EXPECT_FALSE(FrameIsEnabled(take));
  EXPECT_TRUE(FrameHasTip(take));
  // The chapter opens as the skill of 0x10000051 is learned.
  Select(list, 10);
  // Wd().learned still holds just 11, so the double goes on reporting 10 as not learned. That the
  // button is disabled afterwards shows the news was taken from this message's data.
  uint32_t learned[3] = {10, 1, 0xFFFFFFFF};
  FrameBroadcastMessage(SKDLG_UI_SKILL_LEARNED, learned, nullptr);
  Select(list, 10);
  EXPECT_FALSE(FrameIsEnabled(take));
  // Both bosses named.
  uint32_t empty = 1;
  // empty starts at 1, so a message nobody answers fails the check.
  FrameSendMessage(Child(CAPTURE_CHILD_BOSSES), CTL_FRAMELIST_MSG_IS_EMPTY, nullptr, &empty);
  EXPECT_EQ(empty, 0u);
}

TEST_F(SkillDlgTest, CaptureTakesCancelsAndCloses) {
  const uint32_t    boss[]   = {7};
  const uint32_t    skills[] = {10, 12};
  SkdlgCaptureParam p        = {1, boss, 2, skills};
  ASSERT_TRUE(Open(GmDlgSkillCaptureProc, &p));
  Select(Child(CAPTURE_CHILD_SKILLS), 12);
  FrameNotify(Child(CAPTURE_CHILD_TAKE), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  EXPECT_FALSE(FrameIsValid(m_window));
  // Comparing the whole list also shows that closing after a take does not send a cancel as well.
  EXPECT_EQ(Wd().calls, std::vector<std::string>{"capture 12"});
  ASSERT_TRUE(Open(GmDlgSkillCaptureProc, &p));
  FrameNotify(Child(CAPTURE_CHILD_CANCEL), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  EXPECT_FALSE(FrameIsValid(m_window));
  EXPECT_EQ(Wd().calls.back(), "capture cancel");
  // The server's close.
  ASSERT_TRUE(Open(GmDlgSkillCaptureProc, &p));
  FrameBroadcastMessage(SKDLG_UI_CAPTURE_CLOSE, nullptr, nullptr);
  EXPECT_FALSE(FrameIsValid(m_window));
}

// An offer without bosses, or none at all, is not opened.
TEST_F(SkillDlgTest, CaptureWithoutBossesIsNotOpened) {
  const uint32_t    skills[] = {10};
  SkdlgCaptureParam p        = {0, nullptr, 1, skills};
  EXPECT_FALSE(Open(GmDlgSkillCaptureProc, &p));
  EXPECT_FALSE(Open(GmDlgSkillCaptureProc, nullptr));
  EXPECT_TRUE(Logged("without bosses is not opened"));
  // A refused dialog sends nothing, not even the cancel request.
  EXPECT_TRUE(Wd().calls.empty());
}

// The tome lists the unlocked skills of its profession, elite flag and open
// chapters; learning uses the tome; learned skills cannot be chosen.
TEST_F(SkillDlgTest, TomeListsAndLearns) {
  Wd().unlocked.SetCount(1);
  // Bit n of the first word stands for skill n; the ten low bits, 0x3FF, are clear, so skills 0 to
  // 9 stay locked.
  Wd().unlocked[0] = 0xFFFFFC00u;  // 10 to 31
  Wd().learned     = {12};
  // Moves skill 13 to another profession, so that it is unlocked, not elite and of an open
  // chapter, and can be left out for its profession alone.
  ConstSkill& other = S().skills[13];
  other.profession  = 4;
  SkdlgTomeParam p  = {555, 3, 0};
  ASSERT_TRUE(Open(GmSkillTomeProc, &p));
  FrameId list = Child(TOME_CHILD_SKILLS);
  // Of 10 to 29, the elite flag drops 20 to 24, the closed chapter 25 to 29 and the profession 13.
  // The learned 12 stays listed; it just cannot be chosen.
  for (uint32_t s = 10; s < 30; ++s)
    EXPECT_EQ(Copies(list, s), (s < 20 && s != 13) ? 1u : 0u) << s;
  FrameId learn = Child(TOME_CHILD_LEARN);
  EXPECT_FALSE(FrameIsEnabled(learn));
  Select(list, 12);
  EXPECT_FALSE(FrameIsEnabled(learn));
  Select(list, 14);
  EXPECT_TRUE(FrameIsEnabled(learn));
  // A refill keeps the selection.
  FrameBroadcastMessage(SKDLG_UI_UNLOCKED, nullptr, nullptr);
  GmSkEntryParam sel = {0, 0};
  FrameSendMessage(list, GM_SK_LIST_MSG_SELECTION, nullptr, &sel);
  EXPECT_EQ(sel.skill, 14u);
  FrameNotify(learn, CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  EXPECT_EQ(Wd().calls, std::vector<std::string>{"tome 555 14"});
  EXPECT_FALSE(FrameIsValid(m_window));
  // The elite tome.
  SkdlgTomeParam elite = {556, 3, 1};
  ASSERT_TRUE(Open(GmSkillTomeProc, &elite));
  for (uint32_t s = 10; s < 30; ++s)
    EXPECT_EQ(Copies(Child(TOME_CHILD_SKILLS), s), (s >= 20 && s < 25) ? 1u : 0u) << s;
}

// A tome closes itself when its item goes or the player's professions
// change away from the tome's.
TEST_F(SkillDlgTest, TomeClosesWhenItsItemGoesOrTheProfessionsChange) {
  SkdlgTomeParam p = {555, 3, 0};
  ASSERT_TRUE(Open(GmSkillTomeProc, &p));
  // The item is the second value of the message, so 554 here must leave the tome of item 555 open.
  uint32_t other[4] = {0, 554, 0, 0};
  FrameBroadcastMessage(SKDLG_UI_ITEM_GONE, other, nullptr);
  EXPECT_TRUE(FrameIsValid(m_window));
  uint32_t gone[4] = {0, 555, 0, 0};
  FrameBroadcastMessage(SKDLG_UI_ITEM_GONE, gone, nullptr);
  EXPECT_FALSE(FrameIsValid(m_window));
  ASSERT_TRUE(Open(GmSkillTomeProc, &p));
  // The tome's profession 3 is now the secondary one, which is enough to keep it open. The next
  // two messages both lack 3: the one about another agent is ignored, the one about the player
  // closes the tome.
  uint32_t keep[3] = {PLAYER, 5, 3};
  FrameBroadcastMessage(SKDLG_UI_PROFESSIONS, keep, nullptr);
  EXPECT_TRUE(FrameIsValid(m_window));
  uint32_t someone[3] = {PLAYER + 1, 5, 6};
  FrameBroadcastMessage(SKDLG_UI_PROFESSIONS, someone, nullptr);
  EXPECT_TRUE(FrameIsValid(m_window));
  uint32_t away[3] = {PLAYER, 5, 6};
  FrameBroadcastMessage(SKDLG_UI_PROFESSIONS, away, nullptr);
  EXPECT_FALSE(FrameIsValid(m_window));
  EXPECT_TRUE(Wd().calls.empty());
}

// A tome without an item or of a profession beyond the table is not opened.
TEST_F(SkillDlgTest, TomeOfNoItemOrProfessionIsNotOpened) {
  // 0xFFFFFFFF is tried beside 11 because it would be -1 as a signed number and slip under an
  // upper bound.
  for (SkdlgTomeParam p : {SkdlgTomeParam{0, 3, 0}, SkdlgTomeParam{555, 11, 0}, SkdlgTomeParam{555, 0xFFFFFFFF, 1}})
    EXPECT_FALSE(Open(GmSkillTomeProc, &p));
  EXPECT_FALSE(Open(GmSkillTomeProc, nullptr));
  EXPECT_TRUE(Logged("of profession 11 is not opened"));
}

// A click on a child as the frame system reports it to the parent.
void ClickNotify(FrameId child) {
  FrameNotifyRecord note = {child, FrameGetChildCode(child), FRAME_NOTIFY_CLICK, 0, nullptr};
  IFrame::Send(IFrame::Get(FrameGetParent(child)), FRAME_MSG_CHILD_NOTIFY, &note, nullptr);
}

// The slots' highlight messages, recorded by a class over each slot.
std::vector<std::string>* s_marks;
// Writes "slot=flag" with the slot counted from 0, so "2=1" is child PLACE_CHILD_SLOT0 + 2 being
// marked. The message is passed on, so the slot still behaves as usual.
int MarkSpyProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == GM_SKILL_IMAGE_MSG_HIGHLIGHT && s_marks)
    s_marks->push_back(std::to_string(FrameGetChildCode(hdr->frameId) - PLACE_CHILD_SLOT0) + "=" +
                       std::to_string((uintptr_t)data));
  return FrameCallNextProc(hdr, data, result);
}

// Choosing a slot marks it and shows the new skill above it; the same slot
// again changes nothing; another moves the image and unmarks the first.
TEST_F(SkillDlgTest, PlacementChoosesASlot) {
  SkdlgPlaceParam p = {15, 0, 1};
  ASSERT_TRUE(Open(GmDlgSkillPlaceProc, &p));
  std::vector<std::string> marks;
  s_marks = &marks;
  for (int32_t i = 0; i < 8; ++i) {
    FrameId slot = Child(PLACE_CHILD_SLOT0 + i);
    ASSERT_TRUE(slot);
    FrameSubclass(slot, MarkSpyProc, 0);
    // Gives the slots distinct places, 32 wide and 40 apart: slot 2 starts at 10 + 80 = 90 and
    // slot 5 at 10 + 200 = 210. The new image's position then tells which slot it belongs to.
    FrameSetRectOrigin(slot, FramePoint{10.0f + 40 * i, 20}, FramePoint{32, 32});
  }
  Settle();
  FrameId added = Child(PLACE_CHILD_NEW), equip = Child(PLACE_CHILD_EQUIP);
  EXPECT_FALSE(FrameIsShown(added));
  EXPECT_FALSE(FrameIsEnabled(equip));
  EXPECT_NE(Child(PLACE_CHILD_LATER), 0u);  // owned
  ClickNotify(Child(PLACE_CHILD_SLOT0 + 2));
  Settle();
  EXPECT_TRUE(FrameIsShown(added));
  EXPECT_TRUE(FrameIsEnabled(equip));
  MathRect slot, image;
  FrameGetRect(&slot, Child(PLACE_CHILD_SLOT0 + 2));
  FrameGetRect(&image, added);
  EXPECT_FLOAT_EQ(image.x0, slot.x0);
  EXPECT_FLOAT_EQ(image.y0, slot.y1 + 2);
  EXPECT_FLOAT_EQ(image.x1 - image.x0, 32);
  EXPECT_EQ(marks, std::vector<std::string>{"2=1"});
  ClickNotify(Child(PLACE_CHILD_SLOT0 + 2));
  EXPECT_EQ(marks, std::vector<std::string>{"2=1"});
  ClickNotify(Child(PLACE_CHILD_SLOT0 + 5));
  // The order counts too: the new slot is marked before the old one is unmarked.
  EXPECT_EQ(marks, (std::vector<std::string>{"2=1", "5=1", "2=0"}));
  Settle();
  FrameGetRect(&slot, Child(PLACE_CHILD_SLOT0 + 5));
  FrameGetRect(&image, added);
  EXPECT_FLOAT_EQ(image.x0, slot.x0);
  // marks is a local of this test and the spies stay on the slots, so recording ends before the
  // dialog closes.
  s_marks = nullptr;
  FrameNotify(equip, CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  EXPECT_EQ(Wd().calls, std::vector<std::string>{"place 5"});
  EXPECT_FALSE(FrameIsValid(m_window));
}

TEST_F(SkillDlgTest, PlacementCancelAndRefusal) {
  SkdlgPlaceParam p = {15, 0, 0};
  ASSERT_TRUE(Open(GmDlgSkillPlaceProc, &p));
  EXPECT_EQ(Child(PLACE_CHILD_LATER), 0u);  // not owned
  // Equip without a slot sends nothing.
  FrameNotify(Child(PLACE_CHILD_EQUIP), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  EXPECT_TRUE(Wd().calls.empty());
  FrameNotify(Child(PLACE_CHILD_CANCEL), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  // Cancelling is sent too, as a placement with PLACE_SLOT_NONE, whereas Equip without a slot sent
  // nothing and left the dialog open.
  EXPECT_EQ(Wd().calls, std::vector<std::string>{"place -1"});
  EXPECT_FALSE(FrameIsValid(m_window));
  for (SkdlgPlaceParam bad : {SkdlgPlaceParam{0, 0, 1}, SkdlgPlaceParam{3433, 0, 1}})
    EXPECT_FALSE(Open(GmDlgSkillPlaceProc, &bad));
  EXPECT_FALSE(Open(GmDlgSkillPlaceProc, nullptr));
  EXPECT_TRUE(Logged("skill 3433 is not opened"));
}

// Hears the selection's choice.
std::vector<SkdlgMissionChoice> s_choices;
// Stands in for the party window as the dialog's parent. The choice is copied because the record
// just points at it, and the data need not outlive the notification.
int ChoiceListenerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
    const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
    if (n->notifyId == SELECT_NOTIFY_CHOSEN && n->data)
      s_choices.push_back(*static_cast<const SkdlgMissionChoice*>(n->data));
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

class SelectMissionTest : public SkillDlgTest {
 protected:
  // The dialog becomes a child of the listener, since its choice goes to its parent. s_choices is
  // emptied first, so the counts in a test refer to the latest dialog opened.
  FrameId OpenSelect(const SkdlgMissionParam* p) {
    s_choices.clear();
    m_parent = FrameCreate(m_root, 0, 62, ChoiceListenerProc, 0, nullptr);
    FrameSetRectOrigin(m_parent, FramePoint{0, 0}, FramePoint{600, 500});
    m_window = FrameCreate(m_parent, 0x20, 0, GmSelectMissionProc, reinterpret_cast<uintptr_t>(p), nullptr);
    if (FrameIsValid(m_window))
      FrameSetRectOrigin(m_window, FramePoint{0, 0}, FramePoint{500, 480});
    Settle();
    return FrameIsValid(m_window) ? m_window : 0;
  }
  // The list of entries is the page inside the scrolling view, not a direct child of the dialog,
  // so it has to be asked for.
  FrameId Entries() const {
    FrameId page = 0;
    FrameSendMessage(Child(SELECT_CHILD_LIST), CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page;
  }
  FrameId m_parent = 0;
};

// The random entry and the random foe each take the context's generator.
TEST_F(SelectMissionTest, RandomMissionAndRandomFoe) {
  const uint32_t       missions[] = {11, 12, 13};
  const SkdlgFoeOption foes[]     = {{501, 601, 701}, {502, 602, 702}};
  SkdlgMissionParam    p          = {missions, 3, foes, 2};
  ASSERT_TRUE(OpenSelect(&p));
  std::vector<int32_t> codes;
  FrameId              item = 0;
  int32_t              code = 0;
  CtlFrameListRelative r    = {CTL_FRAMELIST_FIRST, 0, &item, &code};
  FrameSendMessage(Entries(), CTL_FRAMELIST_MSG_GET_RELATIVE, &r, nullptr);
  while (item) {
    codes.push_back(code);
    FrameId              next  = 0;
    // The current code is copied into the request before the answer overwrites it through the
    // pointer. next starts at 0 each round, so the loop ends when no entry follows.
    CtlFrameListRelative after = {CTL_FRAMELIST_AFTER, code, &next, &code};
    FrameSendMessage(Entries(), CTL_FRAMELIST_MSG_GET_RELATIVE, &after, nullptr);
    item = next;
  }
  // An entry's code is its mission number, and 0 is the random entry, placed first.
  EXPECT_EQ(codes, (std::vector<int32_t>{0, 11, 12, 13}));
  CtlFrameListSelectItem(Entries(), 0);
  s_random = {7, 5};  // 7 % 3 = 1: mission 12; 5 % 2 = 1: option 502
  FrameNotify(Child(SELECT_CHILD_OK), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  ASSERT_EQ(s_choices.size(), 1u);
  EXPECT_EQ(s_choices[0].mission, 12u);
  EXPECT_EQ(s_choices[0].foeValue, 502u);
  EXPECT_FALSE(FrameIsValid(m_window));
  EXPECT_TRUE(s_random.empty());
}

TEST_F(SelectMissionTest, ChosenMissionAndFoe) {
  const uint32_t       missions[] = {11, 12, 13};
  const SkdlgFoeOption foes[]     = {{501, 601, 701}, {502, 602, 702}};
  SkdlgMissionParam    p          = {missions, 3, foes, 2};
  ASSERT_TRUE(OpenSelect(&p));
  CtlFrameListSelectItem(Entries(), 13);
  FrameId drop = FrameGetChild(Child(SELECT_CHILD_FOE), FOE_CHILD_LIST);
  // Index 0 of the drop list is the random foe, so the option at i sits at i + 1: selection 1 is
  // foes[0], value 501.
  CtlDropListSetSelection(drop, 1);
  s_random = {99};
  FrameNotify(Child(SELECT_CHILD_OK), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  ASSERT_EQ(s_choices.size(), 1u);
  EXPECT_EQ(s_choices[0].mission, 13u);
  EXPECT_EQ(s_choices[0].foeValue, 501u);
  EXPECT_EQ(s_random.size(), 1u);  // nothing drawn
  // Cancel sends nothing.
  ASSERT_TRUE(OpenSelect(&p));
  FrameNotify(Child(SELECT_CHILD_CANCEL), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  EXPECT_FALSE(FrameIsValid(m_window));
  EXPECT_TRUE(s_choices.empty());
}

// A press selects an entry (its name in the foe pane), a double click
// chooses it; the foe list shows each option's description.
TEST_F(SelectMissionTest, EntriesSelectAndActivate) {
  const uint32_t       missions[] = {11, 12};
  const SkdlgFoeOption foes[]     = {{501, 601, 701}, {502, 602, 702}};
  SkdlgMissionParam    p          = {missions, 2, foes, 2};
  ASSERT_TRUE(OpenSelect(&p));
  FrameId entry = 0;
  // Entries are looked up by code, here mission 12, carried in the data pointer itself.
  FrameSendMessage(Entries(), CTL_FRAMELIST_MSG_GET_ITEM, reinterpret_cast<void*>((uintptr_t)12), &entry);
  ASSERT_TRUE(entry);
  FrameNotify(entry, ENTRY_NOTIFY_SELECT, 0, nullptr);
  int32_t selected = -1;
  EXPECT_TRUE(CtlFrameListGetSelection(Entries(), &selected));
  EXPECT_EQ(selected, 12);
  // A line without text gives an empty string, so the comparison fails instead of reading through
  // a null pointer.
  auto coded = [](FrameId text) {
    CArray<wchar_t> got;
    FrameSendMessage(text, CTL_TEXTML_MSG_GET_CODED_TEXT, nullptr, &got);
    return std::wstring(got.Count() ? got.Ptr() : L"");
  };
  FrameId pane = Child(SELECT_CHILD_FOE), view = FrameGetChild(pane, FOE_CHILD_VIEW), page = 0;
  FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  EXPECT_EQ(coded(page), std::wstring(TextEncode(839)));
  // The value 2 is the second option, foes[1], hence its description 702; before a choice the pane
  // shows text 839.
  FrameNotify(FrameGetChild(pane, FOE_CHILD_LIST), CTL_DROPLIST_NOTIFY_SELECTED, 2, nullptr);
  EXPECT_EQ(coded(page), std::wstring(TextEncode(702)));
  // The notification above told the pane alone. The drop list's own selection is set here, so that
  // the choice carries 502.
  CtlDropListSetSelection(FrameGetChild(pane, FOE_CHILD_LIST), 2);
  FrameNotify(entry, ENTRY_NOTIFY_ACTIVATE, 0, nullptr);
  ASSERT_EQ(s_choices.size(), 1u);
  EXPECT_EQ(s_choices[0].mission, 12u);
  EXPECT_EQ(s_choices[0].foeValue, 502u);
  EXPECT_FALSE(FrameIsValid(m_window));
}

// Missions beyond the table are left out; none left, the dialog is not
// opened; no foe options: the random foe is not offered (no division).
TEST_F(SelectMissionTest, ServerListsAreChecked) {
  const uint32_t    bad[] = {877, 5000};
  SkdlgMissionParam none  = {bad, 2, nullptr, 0};
  EXPECT_FALSE(OpenSelect(&none));
  EXPECT_TRUE(Logged("no mission to choose; not opened"));
  EXPECT_FALSE(OpenSelect(nullptr));
  // 877 is dropped and 14 stays, so one unknown mission does not cost the whole offer.
  const uint32_t    some[] = {877, 14};
  SkdlgMissionParam noFoes = {some, 2, nullptr, 0};
  ASSERT_TRUE(OpenSelect(&noFoes));
  // Starts at 9 so that an unanswered message cannot pass for an empty list.
  uint32_t count = 9;
  FrameSendMessage(FrameGetChild(Child(SELECT_CHILD_FOE), FOE_CHILD_LIST), CTL_DROPLIST_MSG_GET_COUNT, nullptr, &count);
  EXPECT_EQ(count, 0u);
  CtlFrameListSelectItem(Entries(), 0);
  // The random entry draws among the missions kept: 3 % 1 = 0, which is 14. With no foe options
  // the choice carries 0, and a remainder by their count of 0 must not be taken.
  s_random = {3};
  FrameNotify(Child(SELECT_CHILD_OK), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  ASSERT_EQ(s_choices.size(), 1u);
  EXPECT_EQ(s_choices[0].mission, 14u);
  EXPECT_EQ(s_choices[0].foeValue, 0u);
}

}  // namespace
