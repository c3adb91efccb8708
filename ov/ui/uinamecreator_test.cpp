// The name creator: its modes, rule lines, marks and status lines over the
// game library's name validators (expected tables from
// testdata/gen_namecreator.py), and the control on the frame system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/controls.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "ov/ui/testing/uierror_doubles.h"
#include "ov/ui/testing/uiframetest.h"
#include "ov/ui/testing/uinotes.h"
#include "ov/ui/uinamecreator.h"

namespace {

// Only the first `count` entries of `modes` are compared, so a row with one mode leaves the second
// entry out of play.
struct NameModeCase {
  uint32_t type, territory, count, modes[2];
};
// `code` is the child code of the line, the check plus 5: check 4 has code 9. `param` is the
// number put into the text, or -1 for none.
struct NameLine {
  int32_t  code;
  uint32_t text;
  int32_t  param;
};
struct NameLineCase {
  uint32_t type, mode, passed, mask, hint, count;
  NameLine lines[6];
};
struct NamePassed {
  int32_t  code;
  uint32_t passed;
};
// A row is judged under name mode 2 whatever its type. `marks` has one digit per character of
// `text`, while `checked` may be shorter because the validator's copy ends at 32 characters.
struct NameTypedCase {
  uint32_t       type;
  const wchar_t* text;
  const wchar_t* checked;
  uint32_t       failed;
  int32_t        vacant;
  const char*    marks;
  uint32_t       status;
  int32_t        statusParam;
  NamePassed     lines[4];
};
#include "ov/ui/testdata/namecreator_cases.inc"

TEST(UiNameRules, ModesPerTerritory) {
  for (const NameModeCase& c : kModeCases) {
    uint32_t        count = 0;
    const uint32_t* modes = UiNameModes(c.type, c.territory, &count);
    // A wrong count has to end the test here, since the loop below indexes the expected array by
    // it.
    ASSERT_EQ(count, c.count) << c.type << "/" << c.territory;
    for (uint32_t i = 0; i < count; ++i)
      EXPECT_EQ(modes[i], c.modes[i]) << c.type << "/" << c.territory;
  }
}

TEST(UiNameRules, LinesFollowTheGroupingTable) {
  for (const NameLineCase& c : kLineCases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " mode " << c.mode << " passed " << c.passed);
    EXPECT_EQ(UiNameRuleMask(c.type, c.mode), c.mask);
    EXPECT_EQ(UiNameModeHintId(c.mode), c.hint);
    uint32_t checks[RULE_CHECKS], flags[RULE_CHECKS];
    ASSERT_EQ(UiNameRuleChecks(c.mask, checks, flags), c.count);
    for (uint32_t i = 0; i < c.count; ++i) {
      EXPECT_EQ((int32_t)checks[i] + NAME_CREATOR_CHILD_RULES, c.lines[i].code);
      // Starting from 0 rather than -1 exposes a call that forgets to write the "none" value.
      int32_t param = 0;
      EXPECT_EQ(UiNameRuleTextId(checks[i], c.type, c.mode, c.passed, &param), c.lines[i].text);
      EXPECT_EQ(param, c.lines[i].param);
    }
  }
}

TEST(UiNameRules, TypedTextsGiveMarksStatusAndVerdicts) {
  for (const NameTypedCase& c : kTypedCases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " \"" << std::wstring(c.text).size() << "\"");
    wchar_t  checked[NAME_CREATOR_CHARS];
    int32_t  vacant = 0;
    uint32_t failed = UiNameValidate(c.type, 2, c.text, checked, &vacant);
    EXPECT_EQ(std::wstring(checked), std::wstring(c.checked));
    EXPECT_EQ(failed, c.failed);
    EXPECT_EQ(vacant, c.vacant);
    uint32_t length = (uint32_t)std::wstring(c.text).size();
    // Sized by the typed text, not by the copy. With 34 characters the copy holds at most 32, so
    // the last two marks must be 1 for having no counterpart.
    std::vector<uint32_t> marks(length);
    UiNameMarks(length, checked, marks.data());
    std::string shown;
    // The marks become a digit string, so 0, 0, 1 reads "001" and a mismatch shows its position.
    for (uint32_t m : marks)
      shown += (char)('0' + m);
    EXPECT_EQ(shown, c.marks);
    int32_t param = 0;
    EXPECT_EQ(UiNameStatusTextId(failed, vacant, &param), c.status);
    EXPECT_EQ(param, c.statusParam);
    uint32_t checks[RULE_CHECKS], flags[RULE_CHECKS];
    uint32_t count = UiNameRuleChecks(UiNameRuleMask(c.type, 2), checks, flags);
    for (uint32_t i = 0; i < count; ++i) {
      EXPECT_EQ((int32_t)checks[i] + NAME_CREATOR_CHILD_RULES, c.lines[i].code);
      // A line passes when none of the flags it consumes is among the failed ones: with failed 6,
      // a line with flag 2 fails and a line with flag 1 passes.
      EXPECT_EQ(!(failed & flags[i]), c.lines[i].passed != 0);
    }
  }
}

TEST(UiNameRules, ContractViolationsAreFatal) {
  int32_t param;
  // Each call must abort with the given text in its message. Mode 5 is NAME_MODE_NONE, which has
  // no text.
  EXPECT_DEATH(UiNameModeTextId(5), "TEXTSTRS != nameModeTextStr");
  // Check and mode are both valid by themselves here; it is the native check paired with mode 2
  // that has no text.
  EXPECT_DEATH(UiNameRuleTextId(NAME_CHECK_NATIVE, 0, 2, true, &param), "m_nameMode");
  // 6 equals RULE_CHECKS, one past the last check; the creator type 3 below is likewise one past
  // the last type.
  EXPECT_DEATH(UiNameRuleTextId(6, 0, 2, true, &param), "m_rulesCheck");
  EXPECT_DEATH(UiNameRuleMask(3, 2), "m_creatorType");
}

// The control itself, on the real controls over the frame system's doubles.

class UiNameCreator : public UiFrameTest {
 protected:
  UiNameCreator() : UiFrameTest(L"ov_uinamecreator_test.dat") {}
  // Both doubles are reached through static calls, so notes and settings would otherwise carry
  // over from one test to the next.
  void ResetDoubles() override {
    UiNotes::Received().clear();
    UiErrorDoubles::Reset();
  }
  void SetUp() override {
    UiFrameTest::SetUp();
    // The owner's procedure records what the creator tells its parent; the tests read it back
    // through UiNotes::Received().
    owner = FrameCreate(0, 0, 0, UiNotes::ParentProc, 0, nullptr);
    FrameSetRectOrigin(owner, FramePoint{0, 0}, FramePoint{1024, 768});
  }
  FrameId Create(uint32_t type, int32_t territory) {
    // The territory has to be in place before the frame exists, as the tests expect the right
    // modes and lines straight after creation.
    UiErrorDoubles::HomeTerritory() = territory;
    creator = FrameCreate(owner, 0, 1, UiNameCreatorProc, type, nullptr);
    FrameSetRectOrigin(creator, FramePoint{0, 0}, FramePoint{600, 700});
    return creator;
  }
  FrameId Child(int32_t code) { return FrameGetChild(creator, code); }
  // Codes of the shown rule lines in child order.
  std::vector<int32_t> Lines() {
    std::vector<int32_t> codes;
    // Walks the siblings instead of asking for codes 5 to 10, because the order on screen is part
    // of what is tested: {5, 6, 8, 7} is not ascending.
    for (FrameId f = FrameGetRelative(creator, FRAME_REL_CHILD_FIRST, 0); f;
         f = FrameGetRelative(creator, FRAME_REL_CHILD_NEXT, f))
      if (FrameGetChildCode(f) >= NAME_CREATOR_CHILD_RULES && FrameIsShown(f))
        codes.push_back(FrameGetChildCode(f));
    return codes;
  }
  // As typed: the edit box tells its parent of the change.
  void Type(const wchar_t* text) {
    FrameId edit = Child(NAME_CREATOR_CHILD_EDIT);
    // The notification is sent by hand after the text is set. The tests expect exactly one note
    // per call, so setting the text must not produce a second one.
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, (void*)text, nullptr);
    FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
  }
  uint32_t Valid() {
    // 2 is neither answer, so a message that nobody handles cannot pass for a verdict.
    uint32_t valid = 2;
    FrameSendMessage(creator, UI_NAME_MSG_IS_VALID, nullptr, &valid);
    return valid;
  }
  FrameId owner = 0, creator = 0;
};

TEST_F(UiNameCreator, ModeChoiceRebuildsTheLinesAndTypingChecks) {
  Create(NAME_CREATOR_CHARACTER, 1);  // Korean, then Latin
  EXPECT_TRUE(FrameIsShown(Child(NAME_CREATOR_CHILD_MODES)));
  EXPECT_TRUE(FrameIsShown(Child(NAME_CREATOR_CHILD_HINT)));
  EXPECT_EQ((std::vector<int32_t>{5, 6, 8, 7}), Lines());
  EXPECT_EQ(Valid(), 0u);
  EXPECT_TRUE(UiNotes::Received().empty());  // the first check tells nobody

  FrameId list = Child(NAME_CREATOR_CHILD_MODES);
  FrameSendMessage(list, CTL_DROPLIST_MSG_SET_SELECTION, (void*)(uintptr_t)1, nullptr);
  // The choice is announced by hand as well, with the index of the chosen mode as its data.
  FrameNotify(list, CTL_DROPLIST_NOTIFY_SELECTED, 1, nullptr);
  EXPECT_EQ((std::vector<int32_t>{5, 6, 9, 7}), Lines());
  EXPECT_FALSE(FrameIsShown(Child(8)));
  EXPECT_EQ((std::vector<uint32_t>{6}), UiNotes::Received());

  // Emptied so that the next expectation counts the typing alone and not the mode change.
  UiNotes::Received().clear();
  Type(L"Ab Cd");
  EXPECT_EQ((std::vector<uint32_t>{6}), UiNotes::Received());
  EXPECT_EQ(Valid(), 1u);
  wchar_t text[NAME_CREATOR_CHARS] = {};
  FrameSendMessage(creator, UI_NAME_MSG_GET_TEXT, (void*)(uintptr_t)NAME_CREATOR_CHARS, text);
  EXPECT_EQ(std::wstring(text), L"Ab Cd");
  uint32_t length = 0;
  FrameSendMessage(creator, UI_NAME_MSG_GET_LENGTH, nullptr, &length);
  EXPECT_EQ(length, 5u);
  // The digit breaks only the allowed-characters rule: there are still two words, and the length
  // is within the limits.
  Type(L"Ab1 Cd");
  EXPECT_EQ(Valid(), 0u);
  // The allowed-characters line fails, the others pass.
  for (int32_t code : {5, 6, 9, 7}) {
    CtlImageListImage mark = {};
    CtlImageListGetImage(FrameGetChild(Child(code), 0), &mark);
    EXPECT_EQ(mark.index, code == 7 ? 3u : 1u) << code;
    // Fetching the image hands over an image list handle, which has to be closed on each pass.
    HandleClose(mark.imageList);
  }

  // The layout puts the label first and the lines last, top down.
  FrameLayoutPass();
  FrameLayoutPass();
  MathRect label, edit, lastLine;
  FrameGetRect(&label, Child(NAME_CREATOR_CHILD_LABEL));
  FrameGetRect(&edit, Child(NAME_CREATOR_CHILD_EDIT));
  FrameGetRect(&lastLine, Child(7));
  // y grows upwards in these rectangles, so the larger y0 is the one nearer the top.
  EXPECT_GT(label.y0, edit.y0);
  EXPECT_GT(edit.y0, lastLine.y0);
  EXPECT_FLOAT_EQ(edit.x1 - edit.x0, 250);
}

TEST_F(UiNameCreator, SingleModeHidesTheListAndTagsHideTheHint) {
  Create(NAME_CREATOR_CHARACTER, 0);
  EXPECT_FALSE(FrameIsShown(Child(NAME_CREATOR_CHILD_MODES)));
  EXPECT_FALSE(FrameIsShown(Child(NAME_CREATOR_CHILD_LABEL)));
  EXPECT_TRUE(FrameIsShown(Child(NAME_CREATOR_CHILD_HINT)));
  // The layout then starts with the edit box at the top.
  FrameLayoutPass();
  FrameLayoutPass();
  MathRect whole, edit;
  FrameGetRect(&whole, creator);
  FrameGetRect(&edit, Child(NAME_CREATOR_CHILD_EDIT));
  // y1 is the upper edge. Equality shows that the hidden label and list leave no gap above the
  // edit box.
  EXPECT_FLOAT_EQ(edit.y1, whole.y1);
  // Both creators use child code 1 under the same owner, so the first has to go before the next is
  // made.
  FrameDestroy(creator);
  Create(NAME_CREATOR_GUILD_TAG, 3);
  EXPECT_FALSE(FrameIsShown(Child(NAME_CREATOR_CHILD_HINT)));
  // A tag has the no-spaces check, code 10, where the character name above had its two-words
  // check.
  EXPECT_EQ((std::vector<int32_t>{5, 6, 10, 7}), Lines());
  EXPECT_EQ(FrameTestStyles(Child(NAME_CREATOR_CHILD_EDIT), 0xFFFFFFFF) & 0xC000, 0u);
  // Territory 5 starts with simplified Chinese, which has no hint.
  FrameDestroy(creator);
  Create(NAME_CREATOR_GUILD_NAME, 5);
  EXPECT_FALSE(FrameIsShown(Child(NAME_CREATOR_CHILD_HINT)));
}

}  // namespace
