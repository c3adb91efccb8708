/*
 * Runs the agreement dialog against archive files and a recorded download call. The tests write a
 * text under the file id of a territory and language, open the dialog, and check its line items,
 * buttons and notifications. Time has to be run forward for the retry timer to read a file that
 * appears later.
 */
#include <gtest/gtest.h>

#include "base/rtl/exe/filemgr.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/ui/account/account.h"
#include "ov/ui/account/testing/followup_doubles.h"

namespace {

class EulaDlgTest : public FollowupTest {
 protected:
  void Write(uint32_t id, const std::u16string& text) {
    HFile file = FileOpenId(id, FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr);
    ASSERT_TRUE(file);
    std::vector<uint8_t> bytes;
    // Low byte first, the order EulaDecode expects.
    for (char16_t c : text) {
      bytes.push_back((uint8_t)c);
      bytes.push_back((uint8_t)(c >> 8));
    }
    ASSERT_TRUE(FileWriteAll(file, bytes.data(), (uint32_t)bytes.size()));
    FileClose(file);
  }
  uint32_t Lines(FrameId dlg) {
    FrameId list = 0;
    FrameSendMessage(FrameGetChild(dlg, 1), CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
    uint32_t n = 0;
    // OnArrange numbers the items from 0 without gaps, so the first missing code ends the count.
    for (int32_t c = 0; list && FrameGetChild(list, c); ++c)
      ++n;
    return n;
  }
};

TEST_F(EulaDlgTest, AcceptSendsTheVersionOnce) {
  TextSetLanguage(0);
  Write(144741, u"\uFEFFFirst line\nSecond line\nThird");
  FrameId dlg = Open(EulaDlgProc, 0);
  // At least three, since wrapping may add lines.
  EXPECT_GE(Lines(dlg), 3u);
  FrameId accept = FrameGetChild(dlg, 2), decline = FrameGetChild(dlg, 3);
  ASSERT_TRUE(FrameIsEnabled(accept));
  // The first click settles it; the second accept and the decline find the dialog answered.
  Click(accept);
  Click(accept);
  Click(decline);
  auto accepted = NotesOf(6);
  ASSERT_EQ(accepted.size(), 1u);
  EXPECT_EQ(accepted[0].value, 17u);
  EXPECT_TRUE(NotesOf(7).empty());
  EXPECT_FALSE(FrameIsEnabled(accept));
  EXPECT_FALSE(FrameIsEnabled(decline));
}

TEST_F(EulaDlgTest, MissingTextIsRequestedAndAcceptWaitsForIt) {
  TextSetLanguage(3);  // territory 2, German: file 144744
  FrameId dlg = Open(EulaDlgProc, 2);
  FrameId accept = FrameGetChild(dlg, 2);
  EXPECT_FALSE(FrameIsEnabled(accept));
  EXPECT_EQ(D().calls, (std::vector<std::string>{"download 144744 16"}));
  Run(30, 50);
  EXPECT_FALSE(FrameIsEnabled(accept));
  // Retries read the file again without a second download request.
  EXPECT_EQ(D().calls.size(), 1u);
  Write(144744, u"Vertrag");
  Run(30, 50);
  FrameLayoutPass();
  EXPECT_TRUE(FrameIsEnabled(accept));
  EXPECT_EQ(Lines(dlg), 1u);
  Click(accept);
  ASSERT_EQ(NotesOf(6).size(), 1u);
  EXPECT_EQ(NotesOf(6)[0].value, 23u);
  // Decline on another dialog.
  FrameDestroy(parent);
  D().notes.clear();
  FrameId other = Open(EulaDlgProc, 2);
  Click(FrameGetChild(other, 3));
  EXPECT_EQ(NotesOf(7).size(), 1u);
  EXPECT_TRUE(NotesOf(6).empty());
}

TEST_F(EulaDlgTest, LanguageChangeReloadsTheText) {
  TextSetLanguage(0);
  Write(144741, u"one");
  Write(151419, u"un\ndeux");
  FrameId dlg = Open(EulaDlgProc, 0);
  EXPECT_EQ(Lines(dlg), 1u);
  // The new language takes effect when the scale message makes the dialog reload: file 151419 with
  // two lines replaces the one-line text.
  TextSetLanguage(2);
  FrameSetFontScale(0, 1);  // what a language change broadcasts
  FrameLayoutPass();
  EXPECT_EQ(Lines(dlg), 2u);
}

}  // namespace
