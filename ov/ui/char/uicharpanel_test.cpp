// Character select's info panel and its delete and rename dialogs on the
// frame system's graphics and text doubles, with the game-server client,
// the error boxes and the name creator doubled. The panel's texts, the
// typed-name check and the button states come from
// testdata/gen_charpanel_cases.py.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/controls/controls.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/text/text.h"
#include "ov/net/cli/gcchar.h"
#include "ov/ui/char/uicharpanel.h"
#include "ov/ui/testing/charpanel_doubles.h"
#include "ov/ui/testing/ctlcore_doubles.h"
#include "ov/ui/testing/uiframetest.h"
#include "ov/ui/ui.h"

namespace {

#include "ov/ui/char/testdata/charpanel_cases.inc"

using CharPanelDoubles::S;

// Holds copies, since a dialog destroys itself after notifying and its data must not be read
// later. Fields a notification does not carry stay empty.
struct Note {
  uint32_t     notifyId;
  std::wstring name;     // delete: the name
  std::wstring oldName;  // renames
  std::wstring newName;
};
std::vector<Note> s_notes;
// Set it before opening a dialog: ParentProc picks the type of notification 6's data by it, and a
// wrong value would read a CharRenameNote as a string or the other way round. ResetDoubles leaves
// it alone.
uint32_t          s_dialogProc;  // 0 delete, 1 rename, 2 paid rename

// A full 20-unit name fills a CharRenameNote array without a terminator, so the copy stops at n or
// at the first zero, whichever comes first.
std::wstring Bounded(const wchar_t* p, size_t n) {
  std::wstring s;
  for (size_t i = 0; i < n && p[i]; ++i)
    s += p[i];
  return s;
}

// Parent of whatever Open creates; it records notifications 6 and 7 of child 100, the code Open
// gives. Other child notifications are answered without being recorded.
int ParentProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
    const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
    if (n->childCode != 100 || (n->notifyId != 6 && n->notifyId != 7))
      return 1;
    Note note = {n->notifyId, L"", L"", L""};
    if (n->notifyId == 6 && s_dialogProc == 0)
      note.name = static_cast<const wchar_t*>(n->data);
    if (n->notifyId == 6 && s_dialogProc != 0) {
      const CharRenameNote* r = static_cast<const CharRenameNote*>(n->data);
      note.oldName = Bounded(r->oldName, CHAR_NAME_CHARS);
      note.newName = Bounded(r->newName, CHAR_NAME_CHARS);
    }
    s_notes.push_back(note);
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

// Runs the real panel and dialogs under a parent that records notifications. A test first adds
// characters or sets s_dialogProc, then calls Open; Cleared, and so ExpectPanel, needs the parent
// Open makes.
class CharPanelTest : public UiFrameTest {
 protected:
  CharPanelTest() : UiFrameTest(L"ov_uicharpanel_test.dat") {}
  void ResetDoubles() override {
    CharPanelDoubles::Reset();
    CtlCoreDoubles::Reset();
    s_notes.clear();
  }
  // Passes name by pointer as the create parameter, and lays out before returning. Each call
  // replaces parent, so a test that wants the former one gone destroys it first.
  FrameId Open(FrameProc proc, const wchar_t* name) {
    parent = FrameCreate(0, FRAME_STYLE_FILL_PARENT, 1, ParentProc, 0, nullptr);
    FrameId f = FrameCreate(parent, 48, 100, proc, (uintptr_t)name, nullptr);
    FrameLayoutPass();
    return f;
  }
  // At most 20 units are copied; the zeroed record ends a shorter name. An empty summary leaves
  // summaryBytes 0. A second call with the same name replaces the record.
  static void AddCharacter(const wchar_t* name, const std::vector<uint8_t>& summary, uint32_t status = 0) {
    CharacterInfo info = {};
    memcpy(info.characterName, name, std::min<size_t>(wcslen(name), 20) * sizeof(wchar_t));
    info.summaryBytes = (uint32_t)summary.size();
    if (!summary.empty())
      memcpy(info.summary, summary.data(), summary.size());
    info.status = status;
    S().characters[name] = info;
  }
  // The terminating zero is kept in the result, so an expected list has to end in 0 as well.
  static std::vector<uint16_t> Coded(FrameId text) {
    CArray<wchar_t> coded;
    FrameSendMessage(text, CTLTEXT_MSG_GET_CODED, nullptr, &coded);
    std::vector<uint16_t> words;
    for (uint32_t i = 0; i < coded.Count(); ++i) {
      words.push_back((uint16_t)coded[i]);
      if (!coded[i])
        break;
    }
    return words;
  }
  // The odd start value makes an unanswered query stand out instead of passing as 0 or -1.
  static int32_t Query(FrameId panel, uint32_t msg) {
    int32_t out = 12345;
    FrameSendMessage(panel, msg, nullptr, &out);
    return out;
  }
  // What a text control holds once emptied.
  std::vector<uint16_t> Cleared() {
    // Asking a fresh control avoids spelling out how an empty text is coded. It is the parent's
    // child 50, outside the panel, and is gone again before the rows are checked.
    FrameId t = FrameCreate(parent, 0x300, 50, CtlTextProc, 0, nullptr);
    CtlTextSetText(t, L"");
    std::vector<uint16_t> words = Coded(t);
    FrameDestroy(t);
    return words;
  }
  // Checks the queries, then each row. A row flagged neither INFO_CODED nor INFO_CLEARED is
  // checked for visibility alone, since a hidden row may keep an old text. A missing child ends
  // this helper, not the calling test.
  void ExpectPanel(FrameId panel, const InfoCase& c) {
    EXPECT_EQ(c.valid, Query(panel, UI_CHAR_INFO_MSG_GET_SUMMARY_VALID) != 0);
    EXPECT_EQ(c.chapter, Query(panel, UI_CHAR_INFO_MSG_GET_CHAPTER));
    EXPECT_EQ(c.pvp, Query(panel, UI_CHAR_INFO_MSG_GET_PVP));
    EXPECT_EQ(c.primary, Query(panel, UI_CHAR_INFO_MSG_GET_PRIMARY));
    EXPECT_EQ(c.secondary, Query(panel, UI_CHAR_INFO_MSG_GET_SECONDARY));
    const std::vector<uint16_t> cleared = Cleared();
    for (int32_t code = 0; code < 7; ++code) {
      SCOPED_TRACE(code);
      FrameId child = FrameGetChild(panel, code);
      ASSERT_TRUE(child);
      EXPECT_EQ((c.children[code].flags & INFO_SHOWN) != 0, FrameIsShown(child));
      if (c.children[code].flags & INFO_CODED) {
        EXPECT_EQ(c.children[code].words, Coded(child));
      }
      if (c.children[code].flags & INFO_CLEARED) {
        EXPECT_EQ(cleared, Coded(child));
      }
    }
  }
  // Notifies directly, so it reaches the dialog even when the button is disabled; the delete test
  // relies on that.
  static void Click(FrameId button) { FrameNotify(button, CTL_BTN_NOTIFY_CLICK, 0, nullptr); }
  static void Type(FrameId edit, const wchar_t* text) {
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, (void*)text, nullptr);
    FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
  }
  // The creator is a double: its answer must be in place before the notification that makes the
  // dialog read it.
  static void NewName(FrameId creator, const wchar_t* text, bool valid) {
    S().creatorText = text;
    S().creatorValid = valid;
    FrameNotify(creator, UI_NAME_NOTIFY_CHANGED, 0, nullptr);
  }
  static void Result(uint32_t code, uint32_t result, const wchar_t* newName, const wchar_t* oldName,
                     uint32_t bytes = GC_RECORD_CHAR_RENAME_BYTES) {
    // The result sits at byte 0, the new name at 4 and the old name at 44, since 20 units take 40
    // bytes. Only low bytes are written, enough for ASCII names; the zeroed buffer supplies the
    // rest. The bytes argument may claim less than the full buffer to imitate a short record.
    std::vector<uint8_t> r(GC_RECORD_CHAR_RENAME_BYTES);
    memcpy(r.data(), &result, 4);
    for (size_t i = 0; i < 20 && newName[i]; ++i)
      r[4 + 2 * i] = (uint8_t)newName[i];
    for (size_t i = 0; i < 20 && oldName[i]; ++i)
      r[44 + 2 * i] = (uint8_t)oldName[i];
    FrameOnAppEvent(code, 0, bytes, r.data());
  }
  FrameId parent = 0;
};

// ---------------------------------------------------------------------------
// Info panel

TEST_F(CharPanelTest, PanelShowsEachCharacterFromItsSummary) {
  // All records are present at once, so the panel has to pick the right one. Cases without a
  // record are opened too, which covers the missing one.
  for (const InfoCase& c : kInfoCases)
    if (c.hasRecord)
      AddCharacter(c.name, c.summary);
  for (const InfoCase& c : kInfoCases) {
    SCOPED_TRACE(c.label);
    FrameId panel = Open(UiCharInfoProc, c.name);
    ExpectPanel(panel, c);
    FrameDestroy(parent);
  }
}

// One panel shown each character in turn keeps nothing of the one before:
// a character without a place or chapter has those texts cleared.
TEST_F(CharPanelTest, PanelReusedForAnotherCharacterClearsStaleTexts) {
  for (const InfoCase& c : kInfoCases)
    if (c.hasRecord)
      AddCharacter(c.name, c.summary);
  // The first round shows case 0 over itself; from then on each case meets the rows, hidden or
  // filled, that the previous one left.
  FrameId panel = Open(UiCharInfoProc, kInfoCases[0].name);
  for (const InfoCase& c : kInfoCases) {
    SCOPED_TRACE(c.label);
    FrameSendMessage(panel, UI_CHAR_INFO_MSG_SHOW, (void*)c.name, nullptr);
    ExpectPanel(panel, c);
  }
}

// The server may remove or rename the character while it is shown.
TEST_F(CharPanelTest, PanelTreatsAVanishedRecordAsAnInvalidSummary) {
  const InfoCase& guildHall = kInfoCases[0];
  AddCharacter(guildHall.name, guildHall.summary);
  FrameId panel = Open(UiCharInfoProc, guildHall.name);
  EXPECT_EQ(1, Query(panel, UI_CHAR_INFO_MSG_GET_SUMMARY_VALID));
  S().characters.clear();
  // The remaining record has a summary that decoded a moment ago, so only its name can make the
  // panel refuse it.
  AddCharacter(L"Someone Else", guildHall.summary);
  FrameSendMessage(panel, UI_CHAR_INFO_MSG_SHOW, (void*)guildHall.name, nullptr);
  EXPECT_EQ(0, Query(panel, UI_CHAR_INFO_MSG_GET_SUMMARY_VALID));
  EXPECT_EQ(-1, Query(panel, UI_CHAR_INFO_MSG_GET_CHAPTER));
  EXPECT_TRUE(FrameIsShown(FrameGetChild(panel, 5)));
  EXPECT_FALSE(FrameIsShown(FrameGetChild(panel, 2)));
  EXPECT_GE(Logged(L"no record of the character"), 1u);
}

TEST_F(CharPanelTest, PanelMeasuresAtLeastItsMinimumAndPlacesShownRowsDownward) {
  AddCharacter(kInfoCases[1].name, kInfoCases[1].summary);
  FrameId    panel = Open(UiCharInfoProc, kInfoCases[1].name);
  FramePoint size = {0, 0};
  // An available size of 0 by 0 means unlimited to the panel, so the minimum alone bounds the
  // result from below.
  FrameMeasure(&size, panel, FramePoint{0, 0});
  EXPECT_GE(size.x, 256.0f);
  EXPECT_GE(size.y, 140.0f);
  FrameSetRectOrigin(panel, FramePoint{0, 0}, FramePoint{300, 400});
  FrameLayoutPass();
  MathRect rect, name, kind;
  FrameGetRect(&rect, panel);
  FrameGetRect(&name, FrameGetChild(panel, 3));
  FrameGetRect(&kind, FrameGetChild(panel, 6));
  EXPECT_FLOAT_EQ(15.0f, name.x0 - rect.x0);
  // y grows upward, so y1 is a row's top edge: the kind's top may not lie above the name's bottom.
  // The 0.01 allows for float rounding.
  EXPECT_LT(kind.y1, name.y0 + 0.01f);
}

// ---------------------------------------------------------------------------
// Rules

TEST_F(CharPanelTest, DeleteNeedsTheNormalisedTypedNameExactly) {
  for (const DeleteCase& c : kDeleteCases)
    EXPECT_EQ(c.matches, CharDeleteNameMatches(c.typed, c.name)) << std::string(c.typed, c.typed + wcslen(c.typed));
}

TEST_F(CharPanelTest, RenameButtonsFollowTheNamesAndThePaidRenamesLeft) {
  for (size_t i = 0; i < sizeof(kRenameCases) / sizeof(kRenameCases[0]); ++i) {
    const RenameCase& c = kRenameCases[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(c.rename, CharRenameEnabled(c.enabled, c.valid, c.newName, c.oldName));
    EXPECT_EQ(c.paid, CharPaidRenameEnabled(c.enabled, c.typed, c.valid, c.newName, c.oldName, c.bought, c.used));
    EXPECT_EQ(c.available, CharPaidRenamesAvailable(c.bought, c.used));
  }
}

// ---------------------------------------------------------------------------
// Delete dialog

TEST_F(CharPanelTest, DeleteDialogAsksForTheTypedNameThenReportsIt) {
  s_dialogProc = 0;
  FrameId dlg = Open(UiCharDeleteProc, L"Ayla Stormwind");
  FrameId ok = FrameGetChild(dlg, 2);
  EXPECT_EQ(kDeleteAsk, Coded(FrameGetChild(dlg, 0)));
  EXPECT_FALSE(FrameIsEnabled(ok));
  // Part of the name is not enough, however it is spaced or cased.
  Type(FrameGetChild(dlg, 1), L"ayla  storm");
  EXPECT_FALSE(FrameIsEnabled(ok));
  // A press while the name does not match asks nothing.
  Click(ok);
  EXPECT_TRUE(s_notes.empty());
  // Leading space, double space and wrong case all normalise away, giving Ayla Stormwind.
  Type(FrameGetChild(dlg, 1), L" ayla  stormWIND");
  EXPECT_TRUE(FrameIsEnabled(ok));
  Click(ok);
  ASSERT_EQ(1u, s_notes.size());
  EXPECT_EQ(6u, s_notes[0].notifyId);
  // The parent gets the character's own name, not the typed form.
  EXPECT_EQ(L"Ayla Stormwind", s_notes[0].name);
  EXPECT_FALSE(FrameIsValid(dlg));

  dlg = Open(UiCharDeleteProc, L"Ayla Stormwind");
  Click(FrameGetChild(dlg, 3));
  ASSERT_EQ(2u, s_notes.size());
  EXPECT_EQ(7u, s_notes[1].notifyId);
  EXPECT_FALSE(FrameIsValid(dlg));
}

// ---------------------------------------------------------------------------
// Rename dialogs

TEST_F(CharPanelTest, RenameRunsItsRequestAndTakesOnlyTheAnswerItWaitsFor) {
  s_dialogProc = 1;
  FrameId dlg = Open(UiCharRenameProc, L"Ayla Stormwind");
  FrameId ok = FrameGetChild(dlg, 1), creator = FrameGetChild(dlg, 4);
  EXPECT_FALSE(FrameIsEnabled(ok));
  NewName(creator, L"Ayla Stormwind", true);
  EXPECT_FALSE(FrameIsEnabled(ok));
  // Here the name differs but the creator calls it invalid; both conditions must hold.
  NewName(creator, L"Ayla Rainwind", false);
  EXPECT_FALSE(FrameIsEnabled(ok));
  NewName(creator, L"Ayla Rainwind", true);
  EXPECT_TRUE(FrameIsEnabled(ok));

  // A record before any request is not this dialog's.
  Result(GC_RECORD_CHAR_RENAME, 0, L"Ayla Rainwind", L"Ayla Stormwind");
  EXPECT_TRUE(s_notes.empty());
  EXPECT_GE(Logged(L"while no rename waits"), 1u);

  // Sending the request disables the dialog and puts up child 2, the wait, until an answer or a
  // cancel.
  Click(ok);
  ASSERT_EQ(1u, S().renames.size());
  EXPECT_FALSE(S().renames[0].paid);
  EXPECT_EQ(L"Ayla Rainwind", S().renames[0].newName);
  EXPECT_FALSE(FrameIsEnabled(dlg));
  ASSERT_TRUE(FrameGetChild(dlg, 2));
  // A server that changed the name: the generic error, the dialog usable again.
  Result(GC_RECORD_CHAR_RENAME, 0, L"Ayla Rain Wind", L"Ayla Stormwind");
  EXPECT_FALSE(FrameGetChild(dlg, 2));
  EXPECT_TRUE(FrameIsEnabled(dlg));
  ASSERT_EQ(1u, S().boxes.size());
  EXPECT_EQ(3, S().boxes[0].childCode);
  EXPECT_EQ(0u, S().boxes[0].kind);
  EXPECT_EQ((uint32_t)GC_LOGIN_UNEXPECTED, S().boxes[0].code);
  EXPECT_GE(Logged(L"names another request"), 1u);
  EXPECT_TRUE(s_notes.empty());

  // A short record is refused the same way; a failure shows its own box.
  Click(ok);
  // The contents would match the request, so the claimed 40 bytes alone cause the refusal.
  Result(GC_RECORD_CHAR_RENAME, 0, L"Ayla Rainwind", L"Ayla Stormwind", 40);
  EXPECT_EQ(2u, S().boxes.size());
  EXPECT_GE(Logged(L"of 40 bytes refused"), 1u);
  Click(ok);
  // A failure the server reports is shown under the record's own kind with its result as the code,
  // unlike the unexpected-answer box above.
  Result(GC_RECORD_CHAR_RENAME, 25, L"Ayla Rainwind", L"Ayla Stormwind");
  ASSERT_EQ(3u, S().boxes.size());
  EXPECT_EQ((uint32_t)GC_RECORD_CHAR_RENAME, S().boxes[2].kind);
  EXPECT_EQ(25u, S().boxes[2].code);
  // The wait's cancel gives the request up; its result reads cancelled and
  // changes nothing.
  Click(ok);
  FrameNotify(FrameGetChild(dlg, 2), 7, 0, nullptr);
  EXPECT_EQ(std::vector<uint32_t>{0x13}, S().cancelled);
  Result(GC_RECORD_CHAR_RENAME, 1, L"Ayla Rainwind", L"Ayla Stormwind");
  EXPECT_TRUE(FrameIsEnabled(dlg));
  EXPECT_FALSE(FrameGetChild(dlg, 2));
  EXPECT_EQ(3u, S().boxes.size());
  EXPECT_TRUE(FrameIsValid(dlg));

  Click(ok);
  Result(GC_RECORD_CHAR_RENAME, 0, L"Ayla Rainwind", L"Ayla Stormwind");
  ASSERT_EQ(1u, s_notes.size());
  EXPECT_EQ(6u, s_notes[0].notifyId);
  EXPECT_EQ(L"Ayla Stormwind", s_notes[0].oldName);
  EXPECT_EQ(L"Ayla Rainwind", s_notes[0].newName);
  EXPECT_FALSE(FrameIsValid(dlg));
  // The required rename does not count against the bought ones.
  EXPECT_EQ(0u, S().renamesUsed);
}

TEST_F(CharPanelTest, RenameCancelReportsSevenAndCloses) {
  s_dialogProc = 1;
  FrameId dlg = Open(UiCharRenameProc, L"Ayla Stormwind");
  Click(FrameGetChild(dlg, 0));
  ASSERT_EQ(1u, s_notes.size());
  EXPECT_EQ(7u, s_notes[0].notifyId);
  EXPECT_FALSE(FrameIsValid(dlg));
}

TEST_F(CharPanelTest, PaidRenameNeedsARenameLeftTheTypedNameAndAConfirmation) {
  s_dialogProc = 2;
  // More renames used than bought leaves none.
  S().renamesBought = 1;
  S().renamesUsed = 3;
  FrameId dlg = Open(UiCharPaidRenameProc, L"Ayla Stormwind");
  EXPECT_EQ(kNoneLeft, Coded(FrameGetChild(dlg, 10)));
  FrameId ok = FrameGetChild(dlg, 1), typed = FrameGetChild(dlg, 4), creator = FrameGetChild(dlg, 5);
  // Both names are acceptable here, so only the missing paid rename keeps the button off: 1 bought
  // and 3 used gives 0, not a wrapped number.
  Type(typed, L"ayla stormwind");
  NewName(creator, L"Ayla Rainwind", true);
  EXPECT_FALSE(FrameIsEnabled(ok));
  FrameDestroy(parent);

  S().renamesBought = 2;
  S().renamesUsed = 1;
  dlg = Open(UiCharPaidRenameProc, L"Ayla Stormwind");
  EXPECT_EQ(kOneLeft, Coded(FrameGetChild(dlg, 10)));
  ok = FrameGetChild(dlg, 1);
  typed = FrameGetChild(dlg, 4);
  creator = FrameGetChild(dlg, 5);
  // Now a rename is left, 2 bought minus 1 used, but the current name has not been typed yet.
  NewName(creator, L"Ayla Rainwind", true);
  EXPECT_FALSE(FrameIsEnabled(ok));
  Type(typed, L"ayla storm");
  EXPECT_EQ(kMismatch, Coded(FrameGetChild(dlg, 12)));
  Type(typed, L"ayla stormwind");
  EXPECT_EQ(kMatch, Coded(FrameGetChild(dlg, 12)));
  EXPECT_TRUE(FrameIsEnabled(ok));

  Click(ok);
  FrameId confirm = FrameGetChild(dlg, 13);
  ASSERT_TRUE(confirm);
  // The button only opens the confirmation; the request waits for its Yes.
  EXPECT_TRUE(S().renames.empty());
  FrameNotify(FrameGetChild(confirm, DLG_MSG_CHILD_YES), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  ASSERT_EQ(1u, S().renames.size());
  EXPECT_TRUE(S().renames[0].paid);
  ASSERT_TRUE(FrameGetChild(dlg, 2));
  // The required rename's record is not the paid one's.
  Result(GC_RECORD_CHAR_RENAME, 0, L"Ayla Rainwind", L"Ayla Stormwind");
  EXPECT_TRUE(FrameGetChild(dlg, 2));
  Result(GC_RECORD_CHAR_PAID_RENAME, 0, L"Ayla Rainwind", L"Ayla Stormwind");
  ASSERT_EQ(1u, s_notes.size());
  EXPECT_EQ(L"Ayla Rainwind", s_notes[0].newName);
  // A successful paid rename raises the used count from 1 to 2.
  EXPECT_EQ(2u, S().renamesUsed);
  EXPECT_FALSE(FrameIsValid(dlg));
}

// Rows from the top one line apart, the texts beside their marks, the
// buttons side by side at the bottom; measured within 450 units.
TEST_F(CharPanelTest, PaidRenameLaysOutRowsMarksAndButtons) {
  s_dialogProc = 2;
  FrameId    dlg = Open(UiCharPaidRenameProc, L"Ayla Stormwind");
  FramePoint size = {0, 0};
  FrameMeasure(&size, dlg, FramePoint{0, 0});
  EXPECT_GT(size.y, 7 * FrameGetFontHeight(dlg));
  EXPECT_LE(size.x, 450.0f);
  FrameSetRectOrigin(dlg, FramePoint{0, 0}, FramePoint{450, 600});
  FrameLayoutPass();
  auto rect = [&](int32_t code) {
    MathRect r;
    FrameGetRect(&r, FrameGetChild(dlg, code));
    return r;
  };
  MathRect whole;
  FrameGetRect(&whole, dlg);
  // Text 10 begins 32 units right of its mark 9, and the mark's top is 8 above the text's.
  EXPECT_FLOAT_EQ(32.0f, rect(10).x0 - rect(9).x0);
  EXPECT_FLOAT_EQ(8.0f, rect(9).y1 - rect(10).y1);
  EXPECT_FLOAT_EQ(32.0f, rect(12).x0 - rect(11).x0);
  EXPECT_FLOAT_EQ(whole.y1, rect(6).y1);
  EXPECT_LT(rect(4).y1, rect(7).y0 + 0.01f);
  EXPECT_LT(rect(5).y1, rect(8).y0 + 0.01f);
  // Buttons 0 and 1 rest on the bottom edge, with 1 flush right and 0 to its left.
  EXPECT_FLOAT_EQ(whole.y0, rect(0).y0);
  EXPECT_FLOAT_EQ(whole.y0, rect(1).y0);
  EXPECT_FLOAT_EQ(whole.x1, rect(1).x1);
  EXPECT_LT(rect(0).x1, rect(1).x0 + 0.01f);
  EXPECT_GE(rect(4).x1 - rect(4).x0, 250.0f);
}

}  // namespace
