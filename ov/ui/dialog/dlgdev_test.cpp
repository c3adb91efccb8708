// The developer dialogs: the sound fall-off dialog against a recording
// sound system, the text-style descriptions.
#include "base/rtl/str.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/dialog/dlgoptions.h"
#include "ov/ui/dialog/testing/dlgoptions_doubles.h"

namespace {

// Checks both developer dialogs through what they display and what they send. The description and
// value formatters are called directly with chosen numbers, while the dialog tests create real
// frames, send slider notifications as a user's drag would, and read back the texts and the calls
// recorded by the sound double. The sound dialog keeps its settings in static storage, so they
// carry over between openings and between tests in one process.
std::wstring Describe(uint32_t style, uint32_t font, uint32_t effects, uint8_t r, uint8_t g, uint8_t b, float h) {
  wchar_t text[512];
  DlgDevTextDescribeValues(style, font, effects, r, g, b, h, text, 512);
  return text;
}

TEST(DlgDevText, DescriptionNamesStyleFontEffectsAndColour) {
  EXPECT_EQ(L"    * Style: BODY (0)\n    * Font: BODY (0)\n    * Effects: 0x11 (Bold, Shadow)\n"
            L"    * Color (RGB): 0x012304 (1, 35, 4)\n    * Height: 12.5\n\n",
            Describe(0, 0, 0x11, 1, 0x23, 4, 12.5f));
  struct Case {
    uint32_t       style, font, effects;
    uint8_t        r, g, b;
    const wchar_t* part;
  };
  // Each row checks one part of the text: effect bits beyond the nine names, all nine at once,
  // none at all, and numbers just past the font and style tables.
  const Case cases[] = {
      {1, 7, 0x201, 0, 0, 0, L"    * Effects: 0x201 (Bold, ?)\n"},
      {1, 7, 0x200, 0, 0, 0, L"    * Effects: 0x200 (?)\n"},
      {1, 7, 0x1FF, 0, 0, 0,
       L"(Bold, Hotkey, Inverse, Outline, Shadow, Shadow Inverse, Shadow Soft, Strikeout, Underline)\n"},
      {1, 7, 0, 0, 0, 0, L"    * Effects: 0\n"},
      {11, 8, 0, 0, 0, 0, L"    * Style: CINECAPTION (11)\n    * Font: ? (8)\n"},
      {12, 6, 0, 0, 0, 0, L"    * Style: ? (12)\n    * Font: BANNER_SUB (6)\n"},
      // Two digits a channel: these two colours must not read alike.
      {0, 0, 0, 0x12, 3, 4, L"0x120304 (18, 3, 4)"},
      {0, 0, 0, 255, 255, 255, L"0xFFFFFF (255, 255, 255)"},
  };
  for (const Case& c : cases) {
    std::wstring text = Describe(c.style, c.font, c.effects, c.r, c.g, c.b, 10);
    EXPECT_NE(std::wstring::npos, text.find(c.part)) << text;
  }
}

// Covers each branch of the formatter, including a small fall-off that needs its leading zero and
// a negative category level.
TEST(DlgDevSound, ValueTexts) {
  struct Case {
    int32_t        control, value;
    const wchar_t* text;
  };
  const Case cases[] = {
      {DLG_DEV_SOUND_FALLOFF, 100, L"1.00"},  {DLG_DEV_SOUND_FALLOFF, 1000, L"10.00"},
      {DLG_DEV_SOUND_FALLOFF, 5, L"0.05"},    {DLG_DEV_SOUND_MIN, 30, L"30%"},
      {DLG_DEV_SOUND_MAX, 10000, L"10000%"},  {DLG_DEV_SOUND_DEFAULT, 90, L"90'"},
      {DLG_DEV_SOUND_FIRST_CATEGORY + 1, -4000, L"-4000"},
  };
  for (const Case& c : cases) {
    wchar_t text[64];
    DlgDevSoundFormatValue(c.control, c.value, text, 64);
    EXPECT_STREQ(c.text, text) << c.control;
  }
}

class DlgDevSoundTest : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    // Clears the recorded calls, so each test can expect empty lists at its start.
    DlgOptDoubles::Reset();
  }
  // Returns the text still encoded, so expected strings have to go through Literal before they are
  // compared.
  static std::wstring Shows(FrameId text) {
    CArray<wchar_t> coded;
    CtlTextGetCodedText(text, &coded);
    return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
  }
  static std::wstring Literal(const wchar_t* text) { return TextEncodeF(8, TEXT_PARAM_STR1, text, 0); }
};

TEST_F(DlgDevSoundTest, OpeningShowsTheModelAndSlidersDriveTheSoundSystem) {
  DlgOptDoubles::Get().categoryLevel = -9000;  // clamped to -4000
  FrameId dlg = FrameCreate(parent, 0x20, 16, DlgDevSoundProc, 0, nullptr);
  Step();
  // Opening the dialog may read the sound system but must not change it.
  EXPECT_TRUE(DlgOptDoubles::Get().rolloffs.empty());
  EXPECT_TRUE(DlgOptDoubles::Get().categorySets.empty());
  // Derived from the starting settings: 30 % of 90 is 27 and 1200 % of 90 is 1080.
  EXPECT_EQ(Literal(L"DefMinDist: 27.00'"), Shows(FrameGetChild(dlg, DLG_DEV_SOUND_MIN_DIST)));
  EXPECT_EQ(Literal(L"DefMaxDist: 1080.00'"), Shows(FrameGetChild(dlg, DLG_DEV_SOUND_MAX_DIST)));
  EXPECT_EQ(Literal(L"1.00"), Shows(FrameGetChild(dlg, DLG_DEV_SOUND_FALLOFF + 1)));
  // Category 1 starts three ids after the first, and its slider is the second of its three ids;
  // the value text follows at fires + 1.
  const int32_t fires = DLG_DEV_SOUND_FIRST_CATEGORY + 3 + 1;
  EXPECT_EQ(Literal(L"-4000"), Shows(FrameGetChild(dlg, fires + 1)));

  // Only fall-off moves, yet the recorded call must carry the full model: 250 becomes 2.5 and the
  // other three keep their starting values.
  FrameNotify(FrameGetChild(dlg, DLG_DEV_SOUND_FALLOFF), CTL_SLIDER_NOTIFY_CHANGED, 250, nullptr);
  ASSERT_EQ(1u, DlgOptDoubles::Get().rolloffs.size());
  auto r = DlgOptDoubles::Get().rolloffs.back();
  EXPECT_FLOAT_EQ(2.5f, r.rolloff);
  EXPECT_FLOAT_EQ(0.3f, r.minRatio);
  EXPECT_FLOAT_EQ(12.0f, r.maxRatio);
  EXPECT_FLOAT_EQ(1080.0f, r.defaultDistance);
  EXPECT_EQ(Literal(L"DefMinDist: 27.00'"), Shows(FrameGetChild(dlg, DLG_DEV_SOUND_MIN_DIST)));

  // Changing the default distance moves the derived lines too: 30 % of 100 is 30.00, and the
  // distance sent is 100 * 12 = 1200.
  FrameNotify(FrameGetChild(dlg, DLG_DEV_SOUND_DEFAULT), CTL_SLIDER_NOTIFY_CHANGED, 100, nullptr);
  EXPECT_EQ(Literal(L"DefMinDist: 30.00'"), Shows(FrameGetChild(dlg, DLG_DEV_SOUND_MIN_DIST)));
  EXPECT_FLOAT_EQ(1200.0f, DlgOptDoubles::Get().rolloffs.back().defaultDistance);
  // A value past the slider's range never reaches the sound system.
  FrameNotify(FrameGetChild(dlg, DLG_DEV_SOUND_FALLOFF), CTL_SLIDER_NOTIFY_CHANGED, 5000, nullptr);
  EXPECT_FLOAT_EQ(10.0f, DlgOptDoubles::Get().rolloffs.back().rolloff);

  // The notification value is unsigned, so -1200 travels as 4294966096 and the dialog has to turn
  // it back.
  FrameNotify(FrameGetChild(dlg, fires), CTL_SLIDER_NOTIFY_CHANGED, (uint32_t)-1200, nullptr);
  // Exactly one entry also shows that the earlier setting changes sent no category level.
  ASSERT_EQ(1u, DlgOptDoubles::Get().categorySets.size());
  EXPECT_EQ(StrHash(L"fires"), DlgOptDoubles::Get().categorySets[0].first);
  EXPECT_EQ(-1200, DlgOptDoubles::Get().categorySets[0].second);
  EXPECT_EQ(Literal(L"-1200"), Shows(FrameGetChild(dlg, fires + 1)));
  FrameDestroy(dlg);
  // The settings stay for the next opening.
  dlg = FrameCreate(parent, 0x20, 16, DlgDevSoundProc, 0, nullptr);
  // The 5000 sent earlier was stored as the clamped 1000, which reads 10.00.
  EXPECT_EQ(Literal(L"10.00"), Shows(FrameGetChild(dlg, DLG_DEV_SOUND_FALLOFF + 1)));
  // Puts fall-off and default distance back to their starting values, so a later test in this
  // process doesn't inherit the changes.
  FrameNotify(FrameGetChild(dlg, DLG_DEV_SOUND_FALLOFF), CTL_SLIDER_NOTIFY_CHANGED, 100, nullptr);
  FrameNotify(FrameGetChild(dlg, DLG_DEV_SOUND_DEFAULT), CTL_SLIDER_NOTIFY_CHANGED, 90, nullptr);
}

TEST_F(DlgDevSoundTest, TextViewerListsEveryStyleAndColour) {
  FrameId dlg = FrameCreate(parent, 0, 17, DlgDevTextProc, 0, L"DevText");
  Step();
  FrameId list = 0;
  FrameSendMessage(FrameGetChild(dlg, 0), CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
  uint32_t items = 0;
  for (FrameId item = FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0); item;
       item = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, item))
    ++items;
  // Two items for each style, sample and description, plus one for each of the 15 colour names.
  EXPECT_EQ(2 * DLG_DEV_TEXT_STYLES + 15, items);
  EXPECT_TRUE(FrameHasClass(dlg, UiCtlDlgProc));
  wchar_t text[512];
  DlgDevTextDescribe(3, text, 512);
  // Position 0 means the description starts with the style line, not merely that it contains it.
  EXPECT_EQ(0u, std::wstring(text).find(L"    * Style: CONTROL (3)\n")) << text;
}

}  // namespace
