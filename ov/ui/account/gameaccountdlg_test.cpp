/*
 * Drives the game account chooser and the secondary authentication dialog through real frames,
 * with the session's data and calls supplied by the fixture's doubles. Each test fills the doubles
 * first, because the chooser reads the accounts while it is created, then opens a dialog, clicks
 * its children by number and looks at the notifications and calls that result. The child numbers 0
 * to 6 and the ids 6, 7 and 72 repeat values private to the dialogs' source, so they have to
 * follow changes there.
 */
#include <gtest/gtest.h>

#include "engine/controls/controls.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/account/account.h"
#include "ov/ui/account/testing/followup_doubles.h"
#include "ov/ui/testing/ctllooks_doubles.h"

namespace {

class GameAccountDlgTest : public FollowupTest {
 protected:
  static FrameId List(FrameId dlg) {
    FrameId list = 0;
    FrameSendMessage(FrameGetChild(dlg, 1), CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
    return list;
  }
  static std::wstring Name(FrameId item) {
    wchar_t name[64] = {};
    FrameSendMessage(item, 72, nullptr, name);
    return name;
  }
};

TEST_F(GameAccountDlgTest, ListsSortedSelectsTheFirstAndChoosesOnce) {
  // Given out of order on purpose: codes 0, 1, 2 go to twinB, twinA, other, and sorting puts other
  // first.
  D().accounts = {L"twinB", L"twinA", L"other"};
  FrameId dlg = Open(GameAccountChooseProc, 0);
  FrameId list = List(dlg);
  ASSERT_TRUE(list);
  int32_t selected = -1;
  ASSERT_TRUE(CtlFrameListGetSelection(list, &selected));
  FrameId item = FrameGetChild(list, selected);
  EXPECT_EQ(Name(item), L"other");
  EXPECT_EQ(FrameGetUserData(FrameGetChild(item, 0)), 1u);  // its highlight is on
  FrameId choose = FrameGetChild(dlg, 3);
  EXPECT_TRUE(FrameIsEnabled(choose));
  // The list's highlight subclass draws the selected look around it.
  CtlLooksDoubles::Highlights().clear();
  IFrame::ContentStep(0.02f);
  bool drawn = false;
  for (const auto& h : CtlLooksDoubles::Highlights())
    drawn |= h.frameId == list && h.selected;
  EXPECT_TRUE(drawn);
  // Code 1 is twinA by its place in the offered list, which the chosen text below confirms.
  CtlFrameListSelectItem(list, 1);
  EXPECT_EQ(FrameGetUserData(FrameGetChild(item, 0)), 0u);
  Click(choose);
  // The second click must add nothing: one notification is expected for two clicks.
  Click(choose);
  auto chosen = NotesOf(6);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].text, L"twinA");
  EXPECT_FALSE(FrameIsEnabled(choose));
  // Cancel still reports after a choice has been issued.
  Click(FrameGetChild(dlg, 2));
  EXPECT_EQ(NotesOf(7).size(), 1u);
}

TEST_F(GameAccountDlgTest, TheKnownAccountCannotBeChosenAgain) {
  D().accounts = {L"twinA"};
  D().email = L"twinA";
  FrameId dlg = Open(GameAccountChooseProc, 0);
  EXPECT_FALSE(FrameIsEnabled(FrameGetChild(dlg, 3)));
  FrameDestroy(parent);
  // Second half: with no accounts and no e-mail there is no selection, and Choose is disabled for
  // that reason alone.
  D().accounts.clear();
  D().email.clear();
  dlg = Open(GameAccountChooseProc, 0);
  EXPECT_FALSE(FrameIsEnabled(FrameGetChild(dlg, 3)));
}

TEST_F(GameAccountDlgTest, SecondaryCodeAndItsEnds) {
  FrameId dlg = Open(GameAccountSecondaryAuthProc, 4);
  FrameSendMessage(FrameGetChild(dlg, 3), CTL_EDIT_MSG_SET_TEXT, (void*)L"123456", nullptr);
  Click(FrameGetChild(dlg, 5));
  // The trailing 1 is the remember box, which starts checked and was not touched.
  EXPECT_EQ(D().calls, (std::vector<std::string>{"secondary 123456 1"}));
  EXPECT_FALSE(FrameIsEnabled(FrameGetChild(dlg, 5)));
  // A login result ends it without the cancel the login frame gives 6,
  // handing on the result.
  uint8_t record[304] = {7};
  App(GC_RECORD_LOGIN, record, sizeof(record));
  EXPECT_TRUE(NotesOf(SECONDARY_AUTH_NOTIFY_CANCEL).empty());
  ASSERT_EQ(NotesOf(SECONDARY_AUTH_NOTIFY_FINISHED).size(), 1u);
  EXPECT_EQ(NotesOf(SECONDARY_AUTH_NOTIFY_FINISHED)[0].value, 7u);
  // The dialog stopped listening at the first record, so the count stays at one.
  App(GC_RECORD_LOGIN, record, sizeof(record));
  EXPECT_EQ(NotesOf(SECONDARY_AUTH_NOTIFY_FINISHED).size(), 1u);
  Click(FrameGetChild(dlg, 6));
  EXPECT_EQ(NotesOf(SECONDARY_AUTH_NOTIFY_CANCEL).size(), 1u);
  EXPECT_FALSE(FrameIsEnabled(FrameGetChild(dlg, 6)));
}

// Without a form of its own the dialog takes its measured size in the
// middle of its parent.
TEST_F(GameAccountDlgTest, SecondaryCodeDialogSitsInTheMiddle) {
  Open(GameAccountSecondaryAuthProc, 4);
  // Created directly under the parent, so only the dialog's own placement can centre it; equal
  // sums of opposite edges mean equal centres.
  FrameId dlg = FrameCreate(parent, 0, 101, GameAccountSecondaryAuthProc, 4, nullptr);
  FrameLayoutPass();
  MathRect p, d;
  FrameGetRect(&p, parent);
  FrameGetRect(&d, dlg);
  ASSERT_GT(p.x1 - p.x0, 400.0f);
  EXPECT_FLOAT_EQ(d.x1 - d.x0, 400.0f);
  EXPECT_FLOAT_EQ(d.y1 - d.y0, 200.0f);
  EXPECT_FLOAT_EQ(d.x0 + d.x1, p.x0 + p.x1);
  EXPECT_FLOAT_EQ(d.y0 + d.y1, p.y0 + p.y1);
}

}  // namespace
