// Error texts against the table that testdata/gen_uierror.py writes from the
// rules (every kind, the sub-codes, suspensions, territories and addresses),
// and the boxes: their dialogs, styles, answers and links.
#include "ov/ui/uierror.h"

#include "engine/dialog/dlgmsg.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/uitest.h"

namespace {

// One row of the expected-text table. The first four fields are the inputs, of which reconnect and
// home are planted in the test doubles before the call. The last two are the description of the
// coded text and the code that must come back through outCode.
struct ErrorCase {
  uint32_t    kind;
  const char* record;     // hex
  const char* reconnect;  // hex, empty: none
  int32_t     home;
  const char* text;
  uint32_t    code;
};

const ErrorCase kCases[] = {
#include "ov/ui/testdata/uierror_expected.inc"
};

// Takes two digits at a time, so "0A17" gives the bytes 0x0A and 0x17. A single digit left at the
// end is dropped, and an empty string gives an empty vector, which the table test reads as no
// record or no reconnect address.
std::vector<uint8_t> FromHex(const char* hex) {
  std::vector<uint8_t> bytes;
  for (; hex[0] && hex[1]; hex += 2)
    bytes.push_back((uint8_t)std::stoul(std::string(hex, 2), nullptr, 16));
  return bytes;
}

const uint8_t kAddrA[24] = {2, 0, 0x17, 0xE0, 10, 1, 2, 3};
const uint8_t kAddrB[24] = {2, 0, 0, 80, 127, 0, 0, 2};

// A zeroed record with the code in its first four bytes, where the error texts read it. The size
// must be at least 4 for the copy to fit.
std::vector<uint8_t> Record(uint32_t size, uint32_t code) {
  std::vector<uint8_t> rec(size);
  memcpy(rec.data(), &code, 4);
  return rec;
}

class UiErrorTest : public UiFixture {
 protected:
  // The dialog the box made (child 0) and what it was given.
  const UiErrorDoubles::DialogRecord& Dialog(FrameId box) {
    FrameId dialog = FrameGetChild(box, 0);
    EXPECT_NE(0u, dialog);
    std::vector<UiErrorDoubles::DialogRecord>& all = UiErrorDoubles::Dialogs();
    // Runs from the newest record back to the oldest. The condition tests i before lowering it, so
    // the body sees size - 1 down to 0 and an empty list skips the loop.
    for (size_t i = all.size(); i--;)
      if (all[i].frameId == dialog)
        return all[i];
    // The method returns a reference, so a failed search needs an object that outlives the call.
    // The failure is recorded and the test goes on with an empty record.
    static UiErrorDoubles::DialogRecord none;
    ADD_FAILURE() << "no dialog";
    return none;
  }
  static std::string Text(const std::wstring& coded) { return UiDescribeCoded(coded.c_str()); }
  // The mask keeps bits 4 to 22, so the expected style values in these tests say nothing about the
  // bits outside that range.
  static uint32_t    Styles(FrameId frameId) { return FrameTestStyles(frameId, 0x7FFFF0); }
  static void        Click(FrameId dialog, int32_t button) {
    FrameId btn = FrameGetChild(dialog, button);
    ASSERT_NE(0u, btn);
    FrameSendMessage(btn, CTL_BTN_MSG_CLICK, nullptr, nullptr);
  }
};

TEST_F(UiErrorTest, ResultTextsMatchTheTable) {
  unsigned n = 0;
  for (const ErrorCase& c : kCases) {
    UiErrorDoubles::Reset();
    std::vector<uint8_t> reconnect = FromHex(c.reconnect);
    if (!reconnect.empty())
      memcpy(UiErrorDoubles::ReconnectAddress(), reconnect.data(), 24);
    UiErrorDoubles::HomeTerritory() = c.home;
    // The record in a block of exactly its size, so that a read beyond it is caught.
    std::vector<uint8_t> rec = FromHex(c.record);
    // A start value unlike a real result, so that a path that forgets to write the code shows up
    // in the comparison below.
    uint32_t             code = 0x12345678;
    const wchar_t* text = UiErrorGetResultText(c.kind, rec.empty() ? nullptr : rec.data(), (uint32_t)rec.size(), &code);
    EXPECT_EQ(c.text, UiDescribeCoded(text)) << "case " << n << " kind " << c.kind << " record " << c.record;
    EXPECT_EQ(c.code, code) << "case " << n;
    // Coded texts pile up in scratch memory, so they are released after every 64 cases. This has
    // to follow the comparisons, because text points to a coded text made in this round.
    if (++n % 64 == 0)
      TextFreeScratch();
  }
  // Guards against a table that came out empty or cut short, with which the loop above would pass
  // without testing much.
  EXPECT_GT(n, 1000u);
}

TEST_F(UiErrorTest, DisplayedCodesKeepEveryDigit) {
  const std::pair<uint32_t, const wchar_t*> cases[] = {
      {0, L"000"}, {7, L"007"}, {227, L"227"}, {1751022, L"1751022"}, {100000000, L"100000000"},
      {0xFFFFFFFF, L"4294967295"}};
  for (auto [code, shown] : cases) {
    wchar_t out[16];
    UiErrorFormatCode(code, out);
    EXPECT_EQ(std::wstring(shown), out);
  }
  // Starts as true so that the check below proves the call wrote false. The text is the plain 1257
  // even though an address is passed, since UiErrorGetCodeText does not look at it.
  bool used = true;
  EXPECT_EQ("1257", UiDescribeCoded(UiErrorGetCodeText(7, kAddrA, &used)));
  EXPECT_FALSE(used);
}

// Error 7 with two addresses shows "007" and both; the OK button tells the
// parent 6 and closes the box.
TEST_F(UiErrorTest, BoxForLostConnectionShowsCodeAndBothAddresses) {
  FrameId parent = Parent();
  memcpy(UiErrorDoubles::ReconnectAddress(), kAddrB, 24);
  std::vector<uint8_t> rec = Record(84, 7);
  // Kind 29 reads its address at offset 56. With 24 address bytes and the four-byte word at 80,
  // the record comes to the 84 bytes made above.
  memcpy(rec.data() + 56, kAddrA, 24);
  FrameId box = UiErrorCreateBox(parent, 16, 29, rec.data(), (uint32_t)rec.size());
  ASSERT_NE(0u, box);
  EXPECT_EQ(box, FrameGetChild(parent, 16));
  EXPECT_EQ(0xA0u, Styles(box));
  const UiErrorDoubles::DialogRecord& d = Dialog(box);
  EXPECT_EQ("1240(10=38864(10=1257,11=8(7='10.1.2.3:6112'),12=8(7='127.0.0.2:80')),8='007')", Text(d.text));
  EXPECT_EQ(0x188030u, Styles(d.frameId));
  EXPECT_EQ("23", Text(d.captions.at(DLG_MSG_MSG_SET_OK_TEXT)));
  EXPECT_TRUE(FrameHasClass(d.frameId, UiCtlDlgProc));
  Click(d.frameId, DLG_MSG_CHILD_OK);
  EXPECT_EQ((std::vector<CtlNote>{{box, UI_ERROR_NOTIFY_CLOSED, 0}}), Notes());
  EXPECT_FALSE(FrameIsValid(box));
  EXPECT_EQ(0u, FrameGetChild(parent, 16));
}

TEST_F(UiErrorTest, ParentClosingTheBoxOnItsNoticeIsSafe) {
  FrameId parent = Parent();
  // Makes the parent destroy the box while the box is still sending its notice, so the click
  // handler has to cope with its own frame going away in the middle of the call.
  DestroyOn()    = UI_ERROR_NOTIFY_CLOSED;
  FrameId box    = UiErrorCreateForCode(parent, 3, 0xFFFFFFFF);
  const UiErrorDoubles::DialogRecord& d = Dialog(box);
  EXPECT_EQ("1240(10=1272,8='4294967295')", Text(d.text));
  // Keeps the id by value, since the frame is expected to be gone after the click and the id is
  // still needed to check that.
  FrameId dialog = d.frameId;
  Click(dialog, DLG_MSG_CHILD_OK);
  EXPECT_EQ(1u, Notes().size());
  EXPECT_FALSE(FrameIsValid(box));
  EXPECT_FALSE(FrameIsValid(dialog));
}

TEST_F(UiErrorTest, LinksOpenTheirPagesAndKeepTheBox) {
  FrameId parent = Parent();
  FrameId box    = UiErrorCreateText(parent, 14, Coded(L"see").c_str(), false, false);
  FrameId dialog = FrameGetChild(box, 0);
  // Sends eleven link numbers, 0 to 10, and expects nine pages in this order, so two of the
  // numbers must open nothing. The box stays and the parent hears nothing.
  for (uint32_t link = 0; link <= 10; ++link)
    FrameNotify(dialog, DLG_MSG_NOTIFY_LINK, link, nullptr);
  EXPECT_EQ((std::vector<uint32_t>{17, 8, 37, 13, 14, 16, 18, 11, 12}), UiErrorDoubles::OpenedUrls());
  EXPECT_TRUE(FrameIsValid(box));
  EXPECT_TRUE(Notes().empty());
}

TEST_F(UiErrorTest, ActivatedBoxPutsItsDialogInFront) {
  FrameId parent = Parent();
  FrameId box    = UiErrorCreateForCode(parent, 3, 5);
  FrameId dialog = FrameGetChild(box, 0);
  // A later child lies in front of the dialog, which the next check confirms. Without it the final
  // check would pass even if bringing the box forward did nothing to the dialog.
  FrameId other  = FrameCreate(box, 0, 9, CtlDefProc, 0, nullptr);
  EXPECT_EQ(other, FrameGetRelative(box, FRAME_REL_CHILD_LAST, 0));
  FrameBringToFront(box);
  EXPECT_EQ(dialog, FrameGetRelative(box, FRAME_REL_CHILD_LAST, 0));
}

// The dialogs' styles: the look the box asks for, and modal popup (0x30),
// which the frame system centres on the screen.
TEST_F(UiErrorTest, BoxStylesChooseTheDialogsLook) {
  FrameId parent = Parent();
  struct {
    FrameId  box;
    uint32_t boxStyles, dialogStyles;
  } cases[] = {
      {UiErrorCreateText(parent, 1, Coded(L"a").c_str(), false, false), 0xA0, 0x188030},
      {UiErrorCreateText(parent, 2, Coded(L"b").c_str(), true, false), 0x10A0, 0x108030},
      {UiErrorCreateText(parent, 3, Coded(L"c").c_str(), true, true), 0x30A0, 0x508030},
      {UiErrorCreateForCode(parent, 4, 227), 0x20A0, 0x588030},
  };
  for (auto& c : cases) {
    EXPECT_EQ(c.boxStyles, Styles(c.box));
    EXPECT_EQ(c.dialogStyles, Styles(Dialog(c.box).frameId));
  }
  EXPECT_EQ("1240(10=1272,8='227')", Text(Dialog(cases[3].box).text));
}

TEST_F(UiErrorTest, QuestionBoxAnswersConfirmOrClose) {
  FrameId parent = Parent();
  // Both buttons close the box. What differs is the notice: OK must give the confirm notice and
  // Cancel the closed one, so a caller can tell the answers apart.
  for (int32_t button : {DLG_MSG_CHILD_OK, DLG_MSG_CHILD_CANCEL}) {
    Notes().clear();
    FrameId box = UiErrorCreateForCode(parent, 17, 104);
    const UiErrorDoubles::DialogRecord& d = Dialog(box);
    EXPECT_EQ("1246", Text(d.text));
    EXPECT_EQ(0x49030u, Styles(d.frameId));
    EXPECT_EQ("23", Text(d.captions.at(DLG_MSG_MSG_SET_OK_TEXT)));
    EXPECT_EQ("24", Text(d.captions.at(DLG_MSG_MSG_SET_CANCEL_TEXT)));
    Click(d.frameId, button);
    uint32_t expected = button == DLG_MSG_CHILD_OK ? UI_ERROR_NOTIFY_CONFIRM : UI_ERROR_NOTIFY_CLOSED;
    EXPECT_EQ((std::vector<CtlNote>{{box, expected, 0}}), Notes());
    EXPECT_FALSE(FrameIsValid(box));
  }
}

TEST_F(UiErrorTest, ReauthenticationBoxForCode14) {
  FrameId parent = Parent();
  // The authentication dialog answers by notice number: 6 must reach the parent as confirm and 7
  // as closed. A fresh box is made for each answer because either one destroys it.
  for (uint32_t answer : {6u, 7u}) {
    Notes().clear();
    std::vector<uint8_t> rec = Record(304, 14);
    FrameId box = UiErrorCreateBox(parent, 12, 14, rec.data(), (uint32_t)rec.size());
    EXPECT_EQ(0x80u, Styles(box));
    FrameId dialog = FrameGetChild(box, 0);
    ASSERT_EQ(dialog, UiErrorDoubles::AuthDialogs().back());
    EXPECT_EQ(0x30u, Styles(dialog) & 0x30);
    EXPECT_TRUE(FrameHasClass(dialog, UiCtlDlgProc));
    FrameNotify(dialog, answer, 0, nullptr);
    EXPECT_EQ((std::vector<CtlNote>{{box, answer == 6 ? UI_ERROR_NOTIFY_CONFIRM : UI_ERROR_NOTIFY_CLOSED, 0}}),
              Notes());
    EXPECT_FALSE(FrameIsValid(box));
  }
}

TEST_F(UiErrorTest, CharacterCreationNamesTheName) {
  FrameId parent = Parent();
  // Unit 1 cannot stand in a literal text and becomes '?', while '[' is kept and escaped, which
  // gives Tess?\[ in the description. Code 104 below has no name in its text, so the name is left
  // out there.
  FrameId box    = UiErrorCreateCharCreate(parent, 17, 29, L"Tess\x01[");
  EXPECT_EQ(0x80u, Styles(box));
  EXPECT_EQ("1240(10=1274(7='Tess?\\['),8='029')", Text(Dialog(box).text));
  box = UiErrorCreateCharCreate(parent, 17, 104, L"Tess");
  EXPECT_EQ("1240(10=1246,8='104')", Text(Dialog(box).text));
  EXPECT_EQ(0x49030u, Styles(Dialog(box).frameId));
}

TEST_F(UiErrorTest, SecondBoxOfOneCodeReplacesTheFirst) {
  FrameId parent = Parent();
  // Both boxes use child code 26 under one parent. Besides the first box being gone, the last two
  // checks show that the second is the sole child left.
  FrameId first  = UiErrorCreateForCode(parent, 26, 5);
  FrameId second = UiErrorCreateForCode(parent, 26, 6);
  EXPECT_FALSE(FrameIsValid(first));
  EXPECT_EQ(second, FrameGetChild(parent, 26));
  EXPECT_EQ(second, FrameGetRelative(parent, FRAME_REL_CHILD_FIRST, 0));
  EXPECT_EQ(0u, FrameGetRelative(parent, FRAME_REL_CHILD_NEXT, second));
}

}  // namespace
