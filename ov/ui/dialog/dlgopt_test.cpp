// The option pages on the real frame system, controls and preferences, with
// doubles of the map, sound, languages and the graphics device
// (testing/dlgopt_doubles.cpp). Expected conversions from
// testdata/gen_dlgopt_cases.py.
#include <algorithm>
#include <cmath>

#include "engine/controls/controls.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/event/evtcontext.h"
#include "engine/gr/gr.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/dialog/dlgoptpages.h"
#include "ov/ui/dialog/testing/dlgopt_doubles.h"

namespace {

#include "ov/ui/dialog/testdata/dlgopt_cases.inc"

using DlgOptDoubles::S;
using DlgOptDoubles::TakeLog;
using Log = std::vector<std::string>;

// The count starts at 0, so a list that leaves the message unanswered reads as empty and the loops
// over it do nothing.
uint32_t Count(FrameId list) {
  uint32_t count = 0;
  FrameSendMessage(list, CTL_DROPLIST_MSG_GET_COUNT, nullptr, &count);
  return count;
}

// Returns the items' data in the order of the list. Tests search it to turn a datum into an index,
// because the place of a language in its list is not assumed.
std::vector<uint32_t> ItemData(FrameId list) {
  std::vector<uint32_t> data;
  for (uint32_t i = 0; i < Count(list); ++i)
    data.push_back(CtlDropListGetItemData(list, i));
  return data;
}

// The data of the selected item, -1 without one.
int64_t SelectedData(FrameId list) {
  // The result is wider than the 32-bit item data, so -1 for no selection cannot be mistaken for a
  // datum such as 0xFFFFFFFF, which comes back as 4294967295.
  int32_t index = CtlDropListGetSelection(list);
  return index < 0 ? -1 : (int64_t)CtlDropListGetItemData(list, (uint32_t)index);
}

// The control writes its position through the pointer. The value is signed, as sliders take signed
// positions.
int32_t SliderValue(FrameId slider) {
  int32_t value = 0;
  FrameSendMessage(slider, CTL_SLIDER_MSG_GET_VALUE, nullptr, &value);
  return value;
}

// The button answers with a 32-bit word, so it is read into one and then compared with zero
// instead of being passed a bool.
bool Checked(FrameId check) {
  uint32_t checked = 0;
  FrameSendMessage(check, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
  return checked != 0;
}

// Holds one option page at a time on the fixture's parent. A test sets the doubles and preferences
// first, then calls Open, acts through Click, Choose or Slide, and compares the preferences, the
// doubles' state and the log. Values set after Open reach the page when it is told to read again
// or opened anew.
class DlgOptTest : public UiCtlEventFixture {
 protected:
  // The base fixture comes first, then the doubles and preferences are brought to their defaults,
  // and last the start state is laid over them: a windowed 1024 x 768 device, shader quality 2 in
  // both modes and terrain 2. Setting these values before the reset would lose them.
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    DlgOptDoubles::Reset();
    PrefResetForTest();
    PrefInit();
    S().mode = GR_MODE_WINDOWED;
    S().metrics[GR_MODE_WINDOWED][GR_METRIC_WIDTH] = 1024;
    S().metrics[GR_MODE_WINDOWED][GR_METRIC_HEIGHT] = 768;
    S().metrics[GR_MODE_WINDOWED][GR_METRIC_SHADER_QUALITY] = 2;
    S().metrics[GR_MODE_FULLSCREEN][GR_METRIC_SHADER_QUALITY] = 2;
    S().mapPref[MAP_PREF_TERRAIN] = 2;
  }
  // The page goes while the frame system, the doubles and the preferences it uses are still there.
  // Many tests destroy their page themselves, so the handle may be stale and is checked first.
  void TearDown() override {
    if (page && FrameIsValid(page))
      FrameDestroy(page);
    UiCtlEventFixture::TearDown();
    PrefResetForTest();
  }
  // Index into the map double's mapPref. The same number stands first in the log entries, so "map
  // 2 1" is terrain set to 1.
  enum { MAP_PREF_TERRAIN = 2 };

  // Creates the page, gives it a size and runs the loop so that pending work settles. The log is
  // then emptied, so a later TakeLog shows what the test's own acts wrote and not what creation
  // did. A previous page must be destroyed before, since its handle is overwritten here and
  // TearDown would miss it.
  FrameId Open(FrameProc proc, uintptr_t param = 0) {
    page = FrameCreate(parent, 0, 1, proc, param, nullptr);
    FrameSetRectOrigin(page, FramePoint{0, 0}, FramePoint{800, 600});
    Run(2);
    TakeLog();
    return page;
  }
  // Finds a child of the page, or of another frame such as the advanced page when one is given.
  // The result is 0 if no such child exists, which tests use to check absence.
  FrameId Child(int32_t code, FrameId of = 0) { return FrameGetChild(of ? of : page, code); }
  // The player's acts, as the controls report them.
  void Click(int32_t code, FrameId of = 0) {
    // A failed ASSERT in this helper leaves the helper and not the test, so the checks after the
    // call still run.
    FrameId btn = Child(code, of);
    ASSERT_TRUE(btn) << code;
    FrameSendMessage(btn, CTL_BTN_MSG_CLICK, nullptr, nullptr);
  }
  // Index is the item's place in the list, not its data. An index past the end fails here before
  // the control sees it, which also catches a search through ItemData that found nothing and gave
  // the list's size.
  void Choose(int32_t code, uint32_t index, FrameId of = 0) {
    FrameId list = Child(code, of);
    ASSERT_TRUE(list) << code;
    ASSERT_LT(index, Count(list));
    // The selection moves before the report, so a page that reads its lists while handling the
    // report finds the new item.
    CtlDropListSetSelection(list, index);
    FrameNotify(list, CTL_DROPLIST_NOTIFY_SELECTED, index, nullptr);
  }
  // The notify id tells a move in progress from a release. The pages treat the two differently:
  // the general page writes on release, the gamma slider while moving.
  void Slide(int32_t code, int32_t value, uint32_t notifyId, FrameId of = 0) {
    FrameId slider = Child(code, of);
    ASSERT_TRUE(slider) << code;
    // The cast through intptr_t keeps the sign of a negative position when it is widened to the
    // message parameter.
    CtlSendValue(slider, CTL_SLIDER_MSG_SET_VALUE, (uintptr_t)(intptr_t)value);
    FrameNotify(slider, notifyId, (uint32_t)value, nullptr);
  }
  // Decodes every pending native name (the text double lowers each unit).
  void DecodeAll() {
    // Completing the decodes may leave work for the page, so the loop runs before the test looks
    // at the lists.
    TextDouble::CompleteAll();
    Run(2);
  }

  // Zero until Open. After a test destroys the page it keeps the old handle, hence the validity
  // check in TearDown.
  FrameId page = 0;
};

// ---------------------------------------------------------------------------
// Conversions.

TEST(DlgOptConvert, GammaRoundTripsEveryPositionAndReadsStoredValuesInRange) {
  // The two tables check the directions apart; the loop below checks them together. Without the
  // tables, two conversions wrong in the same way could still round trip.
  for (const GammaCase& c : kGammaApply)
    EXPECT_EQ(c.gamma, DlgOptSliderToGamma(c.slider)) << c.slider;
  for (const GammaCase& c : kGammaRead)
    EXPECT_EQ(c.slider, DlgOptGammaToSlider(c.gamma)) << c.gamma;
  // Covers each of the 1001 slider positions. A single position that came back one lower would
  // make the slider creep each time the page is read again.
  for (uint32_t s = 0; s <= 1000; ++s)
    ASSERT_EQ(s, DlgOptGammaToSlider(DlgOptSliderToGamma(s))) << s;
  EXPECT_GT(kGammaFloorLosses, 900u);  // what the rounding mends
}

// Whole percentages must survive the way to a float fraction and back, or a volume would drift
// each time the page opens.
TEST(DlgOptConvert, VolumesReadBackUnchangedAndClamped) {
  for (uint32_t v = 0; v <= 100; ++v)
    ASSERT_EQ(v, DlgOptVolumeToPercent((float)v / 100.0f)) << v;
  for (uint32_t v : kVolumesTruncated)
    EXPECT_NE(v, (uint32_t)((float)v / 100.0f * 100.0f));  // truncation would lose them
  // Input outside 0 to 1 ends at the nearer limit: -0.5 gives 0 and 7.0 gives 100. NaN compares
  // false with both limits and has no defined conversion to an integer, so it needs its own
  // answer, 0.
  EXPECT_EQ(0u, DlgOptVolumeToPercent(-0.5f));
  EXPECT_EQ(0u, DlgOptVolumeToPercent(std::nanf("")));
  EXPECT_EQ(100u, DlgOptVolumeToPercent(7.0f));
}

// The level is worked out from four live settings and not stored, so the table gives a level for
// combinations of them, including ones that no preset writes.
TEST(DlgOptConvert, QualityLevelFromTheLiveSettings) {
  for (const QualityCase& c : kQuality)
    EXPECT_EQ(c.level, DlgOptGrQualityLevel(c.terrain, c.postProcess, c.reflections, c.shadows))
        << c.terrain << " " << c.postProcess << " " << c.reflections << " " << c.shadows;
}

// ---------------------------------------------------------------------------
// General page.

TEST_F(DlgOptTest, GeneralBoxesWriteTheirFlagsInvertedWhereMarked) {
  struct Box {
    int32_t  code;
    uint32_t flag;
    // True where the box is checked while the flag is clear.
    bool     inverted;
  };
  // Three rows are inverted: codes 7, 6 and 22. For code 7, flag 23 starts at 1, so the box opens
  // unchecked; the first click checks it and writes 0, the second unchecks it and writes 1.
  const Box boxes[] = {{7, 23, true},  {8, 22, false},  {23, 66, false}, {5, 92, false},  {6, 21, true},
                       {19, 57, false}, {20, 58, false}, {21, 59, false}, {24, 69, false}, {14, 52, false},
                       {10, 50, false}, {11, 85, false}, {12, 86, false}, {15, 87, false}, {16, 88, false},
                       {17, 89, false}, {18, 90, false}, {22, 60, true},  {13, 51, false}, {25, 17, false}};
  // The flags are set before the page opens, as the boxes take their state from them then.
  // Starting from 1 also makes the first click a visible change whatever the flag's default is.
  for (const Box& box : boxes)
    PrefSetFlag(box.flag, 1);
  Open(DlgOptGeneralProc);
  EXPECT_FALSE(Child(9));  // the ratings box only for home territory 1
  for (const Box& box : boxes) {
    SCOPED_TRACE(box.code);
    EXPECT_EQ(!box.inverted, Checked(Child(box.code)));
    Click(box.code);
    EXPECT_EQ(0u, PrefGetFlag(box.flag));
    EXPECT_EQ(box.inverted, Checked(Child(box.code)));
    // The second click proves the write works in both directions, not just towards 0.
    Click(box.code);
    EXPECT_EQ(1u, PrefGetFlag(box.flag));
  }
}

TEST_F(DlgOptTest, GeneralSlidersWriteOnReleaseOnlyAndMoveTheCamera) {
  PrefSetValue(36, 70);
  Open(DlgOptGeneralProc);
  EXPECT_EQ(70, SliderValue(Child(DLG_OPT_GEN_CHILD_CAMERA_FOV)));
  // Two moves without a release: the stored value stays 70 and neither the camera nor the map
  // hears of them.
  Slide(DLG_OPT_GEN_CHILD_CAMERA_FOV, 90, CTL_SLIDER_NOTIFY_CHANGED);
  Slide(DLG_OPT_GEN_CHILD_FLOATER_SCALE, 10, CTL_SLIDER_NOTIFY_CHANGED);
  EXPECT_EQ(70u, PrefGetValue(36));
  EXPECT_TRUE(TakeLog().empty());
  Slide(DLG_OPT_GEN_CHILD_CAMERA_FOV, 90, CTL_SLIDER_NOTIFY_RELEASED);
  Slide(DLG_OPT_GEN_CHILD_CAMERA_ROTATE, 150, CTL_SLIDER_NOTIFY_RELEASED);
  Slide(DLG_OPT_GEN_CHILD_FLOATER_SCALE, 10, CTL_SLIDER_NOTIFY_RELEASED);
  EXPECT_EQ(90u, PrefGetValue(36));
  EXPECT_EQ(150u, PrefGetValue(37));
  EXPECT_EQ(10u, PrefGetValue(7));
  // The rotation is handed on as a fraction, so 150 arrives as 1.5, while the field of view goes
  // through unchanged. The third slider writes its preference and leaves no log entry.
  EXPECT_EQ((Log{"fov 90", "rotation 1.5"}), TakeLog());
  // A report beyond the slider's range is kept in the checked row's range.
  FrameNotify(Child(DLG_OPT_GEN_CHILD_FLOATER_SCALE), CTL_SLIDER_NOTIFY_RELEASED, 0xFFFFFFF0u, nullptr);
  // As a signed number 0xFFFFFFF0 is -16, so the nearer limit is 0. Clamping it as unsigned would
  // store 100 instead.
  EXPECT_EQ(0u, PrefGetValue(7));
  FrameNotify(Child(DLG_OPT_GEN_CHILD_FLOATER_SCALE), CTL_SLIDER_NOTIFY_RELEASED, 250, nullptr);
  EXPECT_EQ(100u, PrefGetValue(7));
}

TEST_F(DlgOptTest, GeneralClockAndFilterLists) {
  S().homeTerritory = 5;  // the filter level is fixed there
  Open(DlgOptGeneralProc);
  EXPECT_FALSE(FrameIsEnabled(Child(DLG_OPT_GEN_CHILD_FILTER)));
  EXPECT_EQ(2, CtlDropListGetSelection(Child(DLG_OPT_GEN_CHILD_FILTER)));  // level 3 shows the last item
  Choose(DLG_OPT_GEN_CHILD_CLOCK, 2);
  EXPECT_EQ(2u, PrefGetValue(40));
  // The list has no item 7, so the report must be dropped: the preference keeps 2 and is not
  // clamped to the last item.
  FrameNotify(Child(DLG_OPT_GEN_CHILD_CLOCK), CTL_DROPLIST_NOTIFY_SELECTED, 7, nullptr);  // no such item
  EXPECT_EQ(2u, PrefGetValue(40));
  FrameDestroy(page);

  // A fresh page takes up the new territory. Its clock list also shows item 2, which proves the
  // choice above was read back from the preference.
  S().homeTerritory = 0;
  Open(DlgOptGeneralProc);
  EXPECT_TRUE(FrameIsEnabled(Child(DLG_OPT_GEN_CHILD_FILTER)));
  EXPECT_EQ(2, CtlDropListGetSelection(Child(DLG_OPT_GEN_CHILD_CLOCK)));
  Choose(DLG_OPT_GEN_CHILD_FILTER, 0);
  EXPECT_EQ(0u, PrefGetChatFilterLevel());
  FrameDestroy(page);
  Open(DlgOptGeneralProc, 1);  // a creation parameter keeps it disabled
  EXPECT_FALSE(FrameIsEnabled(Child(DLG_OPT_GEN_CHILD_FILTER)));
}

// The page waits for eleven decoded names before it fills and enables its two lists. A name that
// decodes empty has to count as an arrival, or the lists would stay disabled for good.
TEST_F(DlgOptTest, GeneralLanguageListsEnableAfterElevenArrivalsOneEmpty) {
  Open(DlgOptGeneralProc);
  FrameId text = Child(DLG_OPT_GEN_CHILD_LANGUAGES), speech = Child(DLG_OPT_GEN_CHILD_LANGUAGES_AUDIO);
  EXPECT_FALSE(FrameIsEnabled(text));
  EXPECT_FALSE(FrameIsEnabled(speech));
  // Ten names arrive, and the eleventh decodes empty (no string files).
  for (uint32_t slot = 0; slot < 11; ++slot) {
    // Checked before each arrival, so the last pass shows that ten names are not enough.
    EXPECT_FALSE(FrameIsEnabled(text)) << slot;
    // The slots come as a message straight to the page, which lets the test choose the texts. Slot
    // 6 is the empty one, and slot 2 carries control units inside its name.
    FrameDecodedText decoded = {slot, slot == 6 ? L"" : slot == 2 ? L"Fran\x01\x03\u010Fais" : L"Name"};
    Send(page, FRAME_MSG_DECODED_TEXT, &decoded);
  }
  EXPECT_TRUE(FrameIsEnabled(text));
  EXPECT_TRUE(FrameIsEnabled(speech));
  // Text languages 0..6 and 8..10; speech: following the text, then 0..5.
  std::vector<uint32_t> texts = ItemData(text), speeches = ItemData(speech);
  // The order of the items depends on their names, so the data are sorted before they are
  // compared.
  std::sort(texts.begin(), texts.end());
  // The first item is left out of the sort, so the comparison also proves that 0xFFFF, the entry
  // for following the text language, stands at the top.
  std::sort(speeches.begin() + 1, speeches.end());
  // Eleven entries for eleven arrivals: the empty name costs no language its place.
  EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 17}), texts);
  EXPECT_EQ((std::vector<uint32_t>{0xFFFF, 0, 1, 2, 3, 4, 5}), speeches);
}

TEST_F(DlgOptTest, GeneralTextLanguageChangeFollowsWithSpeechOnlyWhenMatching) {
  for (bool matching : {true, false}) {
    SCOPED_TRACE(matching);
    // The first pass changes both languages to 2, so they go back to 0 for the second.
    S().primary[0] = S().primary[1] = 0;
    // Flag 19 set means that speech follows the text language.
    PrefSetFlag(19, matching);
    Open(DlgOptGeneralProc);
    DecodeAll();
    FrameId text = Child(DLG_OPT_GEN_CHILD_LANGUAGES);
    std::vector<uint32_t> data = ItemData(text);
    // If language 2 were missing, this would be the size of the list and Choose would fail on it.
    uint32_t french = (uint32_t)(std::find(data.begin(), data.end(), 2u) - data.begin());
    Choose(DLG_OPT_GEN_CHILD_LANGUAGES, french);
    // The first number is the kind, 0 for text and 1 for speech, and the second is the language.
    // When speech follows, it is written after the text.
    EXPECT_EQ(matching ? (Log{"language 0 2", "language 1 2"}) : (Log{"language 0 2"}), TakeLog());
    FrameDestroy(page);
  }
}

TEST_F(DlgOptTest, GeneralSpeechChoices) {
  // Text is 3 and speech is 1, yet flag 19 makes the speech list show item 0: the flag decides and
  // not the current speech language.
  S().primary[0] = 3;
  S().primary[1] = 1;
  PrefSetFlag(19, 1);
  Open(DlgOptGeneralProc);
  DecodeAll();
  FrameId speech = Child(DLG_OPT_GEN_CHILD_LANGUAGES_AUDIO);
  EXPECT_EQ(0, CtlDropListGetSelection(speech));
  // Following the text again writes nothing.
  Choose(DLG_OPT_GEN_CHILD_LANGUAGES_AUDIO, 0);
  EXPECT_TRUE(TakeLog().empty());
  EXPECT_EQ(1u, PrefGetFlag(19));

  // A refused language while following: flag 19 set again, item 0 shown.
  std::vector<uint32_t> data = ItemData(speech);
  uint32_t italian = (uint32_t)(std::find(data.begin(), data.end(), 4u) - data.begin());
  // The refusals are a bit mask by language for each kind, so this bit refuses language 4 for
  // speech.
  S().refused[1] = 1u << 4;
  S().refuseReason = 3;
  Choose(DLG_OPT_GEN_CHILD_LANGUAGES_AUDIO, italian);
  EXPECT_EQ(1u, PrefGetFlag(19));
  EXPECT_EQ(0, CtlDropListGetSelection(speech));
  EXPECT_EQ(1u, S().errors.size());
  EXPECT_EQ(1u, S().primary[1]);

  // Following a text language that speech refuses: flag 19 goes back to
  // clear (it was written on the way) and the previous speech item returns.
  PrefSetFlag(19, 0);
  // With flag 19 clear an accepted choice is written directly. It makes language 0 the previous
  // speech item, which the next refusal has to restore.
  Choose(DLG_OPT_GEN_CHILD_LANGUAGES_AUDIO, (uint32_t)(std::find(data.begin(), data.end(), 0u) - data.begin()));
  EXPECT_EQ((Log{"language 1 0"}), TakeLog());
  // The text language is 3, so refusing 3 for speech makes the choice of item 0 fail.
  S().refused[1] |= 1u << 3;
  Choose(DLG_OPT_GEN_CHILD_LANGUAGES_AUDIO, 0);
  EXPECT_EQ(0u, PrefGetFlag(19));
  EXPECT_EQ(0, SelectedData(speech));
  EXPECT_EQ(0u, S().primary[1]);
  // One error for each of the two refusals, while the log stays empty because neither reached a
  // language write.
  EXPECT_EQ(2u, S().errors.size());
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(DlgOptTest, GeneralScaleChangeRefillsTheLanguagesFromTheTimer) {
  Open(DlgOptGeneralProc);
  DecodeAll();
  FrameId text = Child(DLG_OPT_GEN_CHILD_LANGUAGES);
  EXPECT_EQ(0, SelectedData(text));
  // A language change elsewhere announces the scale while its list may
  // still be on the stack: the page refills only after it returned.
  S().primary[0] = 4;
  FrameScaleChangedRecord scale = {0, 0};
  Send(page, FRAME_MSG_SCALE_CHANGED, &scale);
  // Still the old item straight after the message, which shows that the refill did not happen
  // inside the call.
  EXPECT_EQ(0, SelectedData(text));
  Run(2);
  EXPECT_EQ(4, SelectedData(text));
}

// ---------------------------------------------------------------------------
// Advanced graphics page.

TEST_F(DlgOptTest, AdvancedEmptyOrOddLiveValuesSelectTheNearestItems) {
  // One terrain value on each side of the list's data, which run from 1 to 3: 0 must show 1 and 4
  // must show 3.
  for (uint32_t terrain : {0u, 4u}) {
    SCOPED_TRACE(terrain);
    S().mapPref[MAP_PREF_TERRAIN] = terrain;
    // The other live values also lie outside their lists: shader 0 shows 1, shadow 9 shows 4, and
    // the gamma stops at slider position 0.
    S().metrics[GR_MODE_WINDOWED][GR_METRIC_SHADER_QUALITY] = 0;
    S().metrics[GR_MODE_FULLSCREEN][GR_METRIC_GAMMA] = 0x4000;  // below the slider's range
    S().shadow = 9;
    PrefSetEnum(7, 3);
    Open(DlgOptGrAdvProc);
    EXPECT_EQ(terrain ? 3 : 1, SelectedData(Child(DLG_OPT_ADV_CHILD_TERRAIN)));
    EXPECT_EQ(1, SelectedData(Child(DLG_OPT_ADV_CHILD_SHADER)));
    EXPECT_EQ(4, SelectedData(Child(DLG_OPT_ADV_CHILD_SHADOWS)));
    EXPECT_EQ(0, SliderValue(Child(DLG_OPT_ADV_CHILD_GAMMA)));
    // An apply writes what the lists show, every write in range.
    Choose(DLG_OPT_ADV_CHILD_TERRAIN, 0);
    Log log = TakeLog();
    // Item 0 holds terrain 1, so both the map and enum preference 5 get 1 and not the odd value
    // found at opening.
    EXPECT_NE(log.end(), std::find(log.begin(), log.end(), "map 2 1"));
    EXPECT_EQ(1, PrefGetEnum(5));
    FrameDestroy(page);
  }
}

TEST_F(DlgOptTest, AdvancedTerrainChangeWritesOnlyTheUngatedSettings) {
  Open(DlgOptGrAdvProc);
  Choose(DLG_OPT_ADV_CHILD_TERRAIN, 2);
  // The whole log is compared, so an extra write fails as much as a missing one. Item 2 holds
  // terrain 3. A metric is written for two modes in turn, and the terrain is applied last, after
  // the map settings have changed.
  EXPECT_EQ((Log{"fps cap 0", "shadow 0 0", "map 2 3", "map 1 0", "map 3 0", "metric 2 12 0", "metric 0 12 0",
                 "terrain apply"}),
            TakeLog());
  EXPECT_EQ(3, PrefGetEnum(5));
}

TEST_F(DlgOptTest, AdvancedFrameRateListDisabledByTheOptionIsStillWritten) {
  S().fpsOption = 1;
  PrefSetEnum(7, 2);
  Open(DlgOptGrAdvProc);
  EXPECT_FALSE(FrameIsEnabled(Child(DLG_OPT_ADV_CHILD_FPS)));
  EXPECT_EQ(2, SelectedData(Child(DLG_OPT_ADV_CHILD_FPS)));
  // Another control is clicked on purpose: an apply writes what the page's lists show, so the cap
  // is sent although its own list was not touched and is disabled.
  Click(DLG_OPT_ADV_CHILD_NO_LOD);
  Log log = TakeLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ("fps cap 0", log[0]);
  // The stored choice stays 2, so it is still there once the option no longer governs the rate.
  EXPECT_EQ(2, PrefGetEnum(7));
  EXPECT_EQ(1u, PrefGetFlag(84));
  EXPECT_EQ(1u, S().mapPref[3]);
}

TEST_F(DlgOptTest, AdvancedGammaWritesWhileMovingAndRoundTrips) {
  Open(DlgOptGrAdvProc);
  // A move is enough here, without a release. The gamma goes to both modes and to preference 8 at
  // once, so the player sees it while dragging.
  Slide(DLG_OPT_ADV_CHILD_GAMMA, 167, CTL_SLIDER_NOTIFY_CHANGED);
  uint32_t gamma = DlgOptSliderToGamma(167);
  EXPECT_EQ(gamma, S().metrics[GR_MODE_FULLSCREEN][GR_METRIC_GAMMA]);
  EXPECT_EQ(gamma, S().metrics[GR_MODE_WINDOWED][GR_METRIC_GAMMA]);
  EXPECT_EQ(gamma, PrefGetValue(8));
  TakeLog();
  // The move has already written this value, so the release adds nothing.
  Slide(DLG_OPT_ADV_CHILD_GAMMA, 167, CTL_SLIDER_NOTIFY_RELEASED);
  EXPECT_TRUE(TakeLog().empty());
  // Makes the page work the position out of the stored gamma again. It must give 167 and not a
  // neighbour.
  FrameSendMessage(page, DLG_OPT_GR_ADV_MSG_READ, nullptr, nullptr);
  EXPECT_EQ(167, SliderValue(Child(DLG_OPT_ADV_CHILD_GAMMA)));
}

TEST_F(DlgOptTest, AdvancedAutoDetectWritesEverySetting) {
  // The recommendations differ from the fixture's start values where they can. The 4 occurs once
  // among them, so finding it in enum preference 4 ties that preference to this entry.
  S().recommended[0] = 1;
  S().recommended[2] = 3;
  S().recommended[3] = 4;
  S().recommended[4] = 3;
  S().recommended[5] = 1;
  S().metrics[GR_MODE_WINDOWED][GR_METRIC_CAPS] = 0x4000 | 0x80000;
  S().metrics[GR_MODE_WINDOWED][GR_METRIC_VIDEO_MEMORY] = 0x4000000;
  Open(DlgOptGrAdvProc);
  Click(DLG_OPT_ADV_CHILD_AUTO_DETECT);
  EXPECT_EQ(65536u, PrefGetValue(8));
  EXPECT_EQ(65536u, S().metrics[GR_MODE_FULLSCREEN][GR_METRIC_GAMMA]);
  EXPECT_EQ(1u, PrefGetFlag(65));
  EXPECT_EQ(1u, S().metrics[GR_MODE_WINDOWED][GR_METRIC_VSYNC]);
  EXPECT_EQ(1u, PrefGetValue(23));
  EXPECT_EQ(1u, PrefGetFlag(44));
  EXPECT_TRUE(S().postProcess);
  EXPECT_EQ(3, PrefGetEnum(2));
  EXPECT_EQ(4, PrefGetEnum(4));
  EXPECT_EQ(1u, PrefGetValue(22));
  EXPECT_EQ(2, PrefGetEnum(3));  // the shader as shown
  // The neutral gamma 65536 reads as position 166, so the slider shows what was written to the
  // device.
  EXPECT_EQ(166, SliderValue(Child(DLG_OPT_ADV_CHILD_GAMMA)));
}

// ---------------------------------------------------------------------------
// Graphics page.

class DlgOptGrTest : public DlgOptTest {
 protected:
  // Adds the device data the graphics page needs. It has to be in place before Open, because the
  // lists are filled from it.
  void SetUp() override {
    DlgOptTest::SetUp();
    // These two bits offer multisample levels 1 and 3. The bit between them, 2048, is absent, and
    // so is level 2 in the list.
    S().metrics[GR_MODE_WINDOWED][GR_METRIC_CAPS] = 1024 | 4096;
    // Width, height, bits and rate, deliberately out of order. One size occurs three times, one
    // mode has too few bits and one is too small, so sorting, merging and filtering each have
    // something to do.
    S().modes = {{1024, 768, 32, 75}, {800, 600, 32, 60}, {1024, 768, 32, 60}, {1280, 1024, 16, 60},
                 {640, 480, 32, 60},  {1024, 768, 24, 60}, {1600, 1200, 32, 60}};
  }
  // What the text double decodes a coded text to.
  static std::wstring Decoded(const wchar_t* coded) {
    // Undoes the text coding unit by unit: the continuation bit is removed, then the base is
    // subtracted. The expected text is built this way because the double does not look up real
    // strings.
    std::wstring text;
    for (; *coded; ++coded)
      text.push_back((wchar_t)((*coded & ~WORD_BIT_MORE) - WORD_VALUE_BASE));
    return text;
  }
  static std::wstring ItemText(FrameId list, uint32_t index) {
    // The buffer starts zeroed, so an item without text gives an empty string instead of stray
    // memory.
    wchar_t         buffer[64] = {};
    CtlDropListText get = {index, 64, buffer};
    FrameSendMessage(list, CTL_DROPLIST_MSG_GET_TEXT, &get, nullptr);
    return buffer;
  }
  // Walks the page's children and counts those with the countdown's code. Child would return a
  // single frame and so could not show that a second countdown exists. The last one found is
  // returned, or 0.
  FrameId Countdowns(uint32_t* count) {
    *count = 0;
    FrameId found = 0;
    for (FrameId child = FrameGetRelative(page, 1, 0); child; child = FrameGetRelative(page, 5, child))
      if (FrameGetChildCode(child) == DLG_OPT_GR_CHILD_COUNTDOWN) {
        ++*count;
        found = child;
      }
    return found;
  }
};

TEST_F(DlgOptGrTest, ModeListsAreSortedWithTheirRates) {
  Open(DlgOptGrProc);
  // Three windowed entries, then 800 x 600, 1024 x 768 and 1600 x 1200.
  ASSERT_EQ(6u, Count(Child(DLG_OPT_GR_CHILD_RESOLUTION)));
  // Windowed: one rate 0, the list disabled.
  EXPECT_EQ((std::vector<uint32_t>{0}), ItemData(Child(DLG_OPT_GR_CHILD_REFRESH)));
  EXPECT_FALSE(FrameIsEnabled(Child(DLG_OPT_GR_CHILD_REFRESH)));
  // Multisample levels: 0 and those the device offers.
  EXPECT_EQ((std::vector<uint32_t>{0, 1, 3}), ItemData(Child(DLG_OPT_GR_CHILD_MULTISAMPLE)));
  // Each full-screen item names its size as a literal of string 1352.
  TextDouble::CompleteAll();
  Run(2);
  // Item 4 is the second full-screen entry, after the three windowed ones and 800 x 600.
  EXPECT_EQ(Decoded(TextEncodeF(1352, TEXT_PARAM_STR1, L"1024 x 768", 0)),
            ItemText(Child(DLG_OPT_GR_CHILD_RESOLUTION), 4));
  EXPECT_EQ(Decoded(TextEncodeF(1352, TEXT_PARAM_STR1, L"1600 x 1200", 0)),
            ItemText(Child(DLG_OPT_GR_CHILD_RESOLUTION), 5));
  const uint32_t sizes[3][2] = {{800, 600}, {1024, 768}, {1600, 1200}};
  for (uint32_t i = 0; i < 3; ++i) {
    // The full-screen size is set as soon as the item is chosen, without waiting for the player to
    // confirm it.
    Choose(DLG_OPT_GR_CHILD_RESOLUTION, 3 + i);
    EXPECT_EQ(sizes[i][0], S().metrics[GR_MODE_FULLSCREEN][GR_METRIC_WIDTH]);
    EXPECT_EQ(sizes[i][1], S().metrics[GR_MODE_FULLSCREEN][GR_METRIC_HEIGHT]);
    EXPECT_TRUE(FrameIsEnabled(Child(DLG_OPT_GR_CHILD_REFRESH)));
    if (i == 1)  // 24 and 32 bits at 60 Hz both count
      EXPECT_EQ((std::vector<uint32_t>{60, 60, 75}), ItemData(Child(DLG_OPT_GR_CHILD_REFRESH)));
  }

  // Only 16-bit or small modes: the three windowed entries.
  FrameDestroy(page);
  // The first mode fails on its 16 bits despite its size, the second on its size despite its 32
  // bits, so nothing is left to add.
  S().modes = {{1280, 1024, 16, 60}, {640, 480, 32, 60}};
  Open(DlgOptGrProc);
  EXPECT_EQ(3u, Count(Child(DLG_OPT_GR_CHILD_RESOLUTION)));
}

TEST_F(DlgOptGrTest, PresetsWriteEightSettingsInOrder) {
  Open(DlgOptGrProc);
  // Eleven entries stand for eight settings, because three of them are metrics written for two
  // modes each: 11 - 3 = 8.
  const char* const expected[4][11] = {
      {"map 2 1", "map 1 0", "metric 2 9 1", "metric 0 9 1", "metric 2 12 0", "metric 0 12 0", "shadow 0 1",
       "metric 2 13 1", "metric 0 13 1", "postproc off", "terrain apply"},
      {"map 2 2", "map 1 1", "metric 2 9 2", "metric 0 9 2", "metric 2 12 0", "metric 0 12 0", "shadow 0 2",
       "metric 2 13 0", "metric 0 13 0", "postproc off", "terrain apply"},
      {"map 2 3", "map 1 2", "metric 2 9 3", "metric 0 9 3", "metric 2 12 0", "metric 0 12 0", "shadow 0 3",
       "metric 2 13 0", "metric 0 13 0", "postproc on", "terrain apply"},
      {"map 2 3", "map 1 3", "metric 2 9 3", "metric 0 9 3", "metric 2 12 1", "metric 0 12 1", "shadow 0 4",
       "metric 2 13 0", "metric 0 13 0", "postproc on", "terrain apply"},
  };
  for (uint32_t level = 0; level < 4; ++level) {
    SCOPED_TRACE(level);
    Slide(DLG_OPT_GR_CHILD_QUALITY, (int32_t)level, CTL_SLIDER_NOTIFY_CHANGED);
    EXPECT_EQ(Log(expected[level], expected[level] + 11), TakeLog());
    // Flag 82 goes with metric 12, which is 1 at the top level alone. Flag 44 goes with
    // post-processing, which is on from level 2.
    EXPECT_EQ(level == 3 ? 1u : 0u, PrefGetFlag(82));
    EXPECT_EQ(level >= 2 ? 1u : 0u, PrefGetFlag(44));
    // The advanced page re-read what the preset wrote.
    EXPECT_EQ(level == 0 ? 1 : level == 1 ? 2 : 3,
              SelectedData(Child(DLG_OPT_ADV_CHILD_TERRAIN, Child(DLG_OPT_GR_CHILD_ADVANCED))));
    // The level is worked out again from the settings just written, so a preset that did not map
    // back to itself would make the slider jump under the player's hand.
    EXPECT_EQ((int32_t)level, SliderValue(Child(DLG_OPT_GR_CHILD_QUALITY)));
  }
  // The levels end at 3. A report of 4 must be dropped before it selects a preset.
  FrameNotify(Child(DLG_OPT_GR_CHILD_QUALITY), CTL_SLIDER_NOTIFY_CHANGED, 4, nullptr);
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(DlgOptGrTest, QualitySliderOpensOnAnyTerrainValue) {
  // Terrain 0 opens the slider at 0. Terrain 4 opens it at 2 and not 3, because the top level
  // depends on more than terrain.
  for (uint32_t terrain : {0u, 4u}) {
    S().mapPref[MAP_PREF_TERRAIN] = terrain;
    Open(DlgOptGrProc);
    EXPECT_EQ(terrain ? 2 : 0, SliderValue(Child(DLG_OPT_GR_CHILD_QUALITY)));
    FrameDestroy(page);
  }
}

TEST_F(DlgOptGrTest, FullScreenCountsDownRevertsOnExpiryAndStaysOnKeep) {
  Open(DlgOptGrProc);
  // Expiry goes first because it ends in windowed mode, which the second pass needs as its start.
  // Keeping first would leave item 4 already chosen.
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    Choose(DLG_OPT_GR_CHILD_RESOLUTION, 4);  // 1024 x 768 full screen
    EXPECT_EQ((uint32_t)GR_MODE_FULLSCREEN, S().mode);
    EXPECT_EQ(1024u, S().metrics[GR_MODE_FULLSCREEN][GR_METRIC_WIDTH]);
    uint32_t count = 0;
    FrameId  countdown = Countdowns(&count);
    ASSERT_EQ(1u, count);
    Run(1, 16);
    if (keep)
      FrameSendMessage(FrameGetChild(countdown, DLG_MSG_CHILD_YES), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    else
      Run(16, 1000);
    Run(2);
    Countdowns(&count);
    EXPECT_EQ(0u, count);
    EXPECT_EQ(keep ? (uint32_t)GR_MODE_FULLSCREEN : (uint32_t)GR_MODE_WINDOWED, S().mode);
    // The list has to follow the device: item 0 after the revert, the chosen item 4 after keeping.
    EXPECT_EQ(keep ? 4 : 0, CtlDropListGetSelection(Child(DLG_OPT_GR_CHILD_RESOLUTION)));
  }
}

TEST_F(DlgOptGrTest, AChangeWhileCountingKeepsOneCountdownAndTheFirstConfirmedMode) {
  Open(DlgOptGrProc);
  Choose(DLG_OPT_GR_CHILD_RESOLUTION, 4);
  Run(3, 1000);
  // The second change comes while the first is still unconfirmed, so its mode must not become the
  // one to go back to.
  Choose(DLG_OPT_GR_CHILD_RESOLUTION, 5);
  Run(2);
  uint32_t count = 0;
  Countdowns(&count);
  EXPECT_EQ(1u, count);
  Run(20, 1000);
  // Expiry goes back to the windowed mode confirmed before the first change.
  EXPECT_EQ((uint32_t)GR_MODE_WINDOWED, S().mode);
  EXPECT_EQ(0, CtlDropListGetSelection(Child(DLG_OPT_GR_CHILD_RESOLUTION)));
}

TEST_F(DlgOptGrTest, ARejectedModeRevertsWithANoticeAndASecondRejectionQuits) {
  Open(DlgOptGrProc);
  // One rejection: the new mode is refused and the way back succeeds. A notice tells the player,
  // and with nothing to confirm there is no countdown.
  S().rejections = 1;
  Choose(DLG_OPT_GR_CHILD_RESOLUTION, 5);
  EXPECT_EQ((uint32_t)GR_MODE_WINDOWED, S().mode);
  EXPECT_TRUE(Child(DLG_OPT_GR_CHILD_NOTICE));
  EXPECT_FALSE(Child(DLG_OPT_GR_CHILD_COUNTDOWN));
  EXPECT_EQ(0u, S().alerts);
  EXPECT_FALSE(EvtSchedulerQuitRequested());
  // Two rejections: the way back is refused as well. No working mode is left, so the program shows
  // an alert and asks to quit.
  S().rejections = 2;
  Choose(DLG_OPT_GR_CHILD_RESOLUTION, 5);
  EXPECT_EQ(1u, S().alerts);
  EXPECT_TRUE(EvtSchedulerQuitRequested());
}

TEST_F(DlgOptGrTest, ScaleListFollowsTheDisplaySizeAndWritesTheSetting) {
  Open(DlgOptGrProc);
  FrameId scale = Child(DLG_OPT_GR_CHILD_SCALE);
  EXPECT_TRUE(FrameIsEnabled(scale));
  // The setting is signed but item data are not. Casting to 32 bits first makes a setting of -1
  // compare as 4294967295, the form SelectedData returns.
  EXPECT_EQ((int64_t)(uint32_t)FrameGetUiScaleSetting(), SelectedData(scale));
  // Item 2 stands for the setting 1, so the item's data must be written and not its index.
  Choose(DLG_OPT_GR_CHILD_SCALE, 2);
  EXPECT_EQ(1, FrameGetUiScaleSetting());
  EXPECT_EQ(1, PrefGetEnum(6));
  S().metrics[GR_MODE_WINDOWED][GR_METRIC_WIDTH] = 800;
  // The page checks the display size again on this message, so the narrower width has no effect on
  // the list before it.
  Send(page, FRAME_MSG_ROOT_RELAYOUT, nullptr);
  EXPECT_FALSE(FrameIsEnabled(scale));
  EXPECT_EQ(0, CtlDropListGetSelection(scale));
  // The choice changed the scale of the frame system and not just of this page, so it is put back
  // for the tests that follow.
  FrameSetUiScale(0);
}

TEST_F(DlgOptGrTest, WindowStylesAndLockedMultisampling) {
  Open(DlgOptGrProc);
  // The third windowed entry. Value preference 38 records which one was chosen, and as the device
  // stays windowed there is nothing to confirm.
  Choose(DLG_OPT_GR_CHILD_RESOLUTION, 2);
  EXPECT_EQ(2u, PrefGetValue(38));
  EXPECT_FALSE(Child(DLG_OPT_GR_CHILD_COUNTDOWN));
  // A device level beyond the list's shows the first item.
  S().metrics[GR_MODE_WINDOWED][GR_METRIC_MULTISAMPLE] = 7;
  // The flag belongs to the full-screen mode, so the list stays enabled while the device is
  // windowed. The same message locks it once the mode is full screen.
  S().metrics[GR_MODE_FULLSCREEN][GR_METRIC_BACKBUFFER_FLAG] = 1;
  uint32_t states[2] = {0, 3};
  Send(page, 62, states);
  EXPECT_EQ(0, CtlDropListGetSelection(Child(DLG_OPT_GR_CHILD_MULTISAMPLE)));
  EXPECT_TRUE(FrameIsEnabled(Child(DLG_OPT_GR_CHILD_MULTISAMPLE)));
  S().mode = GR_MODE_FULLSCREEN;
  Send(page, 62, states);
  EXPECT_FALSE(FrameIsEnabled(Child(DLG_OPT_GR_CHILD_MULTISAMPLE)));
}

// ---------------------------------------------------------------------------
// Sound page.

TEST_F(DlgOptTest, SoundSlidersReadBackWhatTheyWrote) {
  Open(DlgOptSoundProc);
  const int32_t sliders[] = {4, 6, 8, 10, 12};
  for (int32_t code : sliders) {
    // Two values inside the range and both ends. The page is opened anew after each write, so the
    // position comes from the stored volume and not from the slider that was moved.
    for (int32_t value : {53, 59, 0, 100}) {
      Slide(code, value, CTL_SLIDER_NOTIFY_CHANGED);
      FrameDestroy(page);
      Open(DlgOptSoundProc);
      EXPECT_EQ(value, SliderValue(Child(code))) << code;
    }
  }
  EXPECT_EQ(100u, PrefGetValue(27));
  // The master volume comes from its preference, which has no limit of its own.
  PrefSetValue(39, 500);
  FrameDestroy(page);
  Open(DlgOptSoundProc);
  EXPECT_EQ(100, SliderValue(Child(DLG_OPT_SND_CHILD_MASTER)));
  Slide(DLG_OPT_SND_CHILD_QUALITY, 4, CTL_SLIDER_NOTIFY_CHANGED);
  EXPECT_EQ(4u, PrefGetValue(19));
  // An unknown quality is dropped and leaves 4 in place, unlike the general page's sliders, which
  // clamp.
  FrameNotify(Child(DLG_OPT_SND_CHILD_QUALITY), CTL_SLIDER_NOTIFY_CHANGED, 9, nullptr);
  EXPECT_EQ(4u, PrefGetValue(19));
}

TEST_F(DlgOptTest, SoundRestoreAndSwitches) {
  S().hardware3d = true;
  S().eax = true;
  Open(DlgOptSoundProc);
  EXPECT_TRUE(Checked(Child(DLG_OPT_SND_CHILD_EAX)));
  // Set by hand, so that the checks after the click can tell a kept flag from one that was clear
  // anyway.
  PrefSetFlag(54, 1);
  Click(DLG_OPT_SND_CHILD_HARDWARE_3D);  // off: effects unchecked and disabled, flag 54 kept
  EXPECT_FALSE(Checked(Child(DLG_OPT_SND_CHILD_EAX)));
  EXPECT_FALSE(FrameIsEnabled(Child(DLG_OPT_SND_CHILD_EAX)));
  EXPECT_EQ(1u, PrefGetFlag(54));
  EXPECT_EQ(0u, PrefGetFlag(56));
  // Moves the master away from 100, so that Restore has something to change.
  Slide(DLG_OPT_SND_CHILD_MASTER, 20, CTL_SLIDER_NOTIFY_CHANGED);
  Click(DLG_OPT_SND_CHILD_RESTORE);
  EXPECT_EQ(100, SliderValue(Child(DLG_OPT_SND_CHILD_MASTER)));
  for (int32_t code : {4, 6, 8, 10, 12})
    EXPECT_EQ(80, SliderValue(Child(code))) << code;
  EXPECT_EQ(100u, PrefGetValue(39));
  EXPECT_EQ(80u, PrefGetValue(24));
  EXPECT_EQ(2u, PrefGetValue(19));
  // Restore clears flag 54, which switching the hardware off had left alone.
  EXPECT_EQ(0u, PrefGetFlag(54));
  FrameDestroy(page);

  // Without 3D channels the box is disabled and unchecked even though the sound state says the
  // hardware is on.
  S().has3dChannels = false;
  S().hardware3d = true;
  Open(DlgOptSoundProc);
  EXPECT_FALSE(FrameIsEnabled(Child(DLG_OPT_SND_CHILD_HARDWARE_3D)));
  EXPECT_FALSE(Checked(Child(DLG_OPT_SND_CHILD_HARDWARE_3D)));
}

TEST_F(DlgOptTest, SoundMusicStatusIconOnlyForKnownStates) {
  // States 1 to 3 have an icon; 0 and 4 are the neighbours on both sides.
  for (uint32_t state : {0u, 1u, 2u, 3u, 4u}) {
    S().musicState = state;
    Open(DlgOptSoundProc);
    FrameId status = Child(DLG_OPT_SND_CHILD_MUSIC_STATUS);
    // The status frame exists in each of these states. What is missing for an unknown one is the
    // icon inside it.
    ASSERT_TRUE(status);
    bool shown = state >= 1 && state <= 3;
    EXPECT_EQ(shown, FrameGetChild(status, 0) != 0) << state;
    // It measures as its icon, or nothing.
    FramePoint size = Measure(status);
    EXPECT_EQ(shown ? 64.0f : 0.0f, size.x) << state;
    EXPECT_EQ(shown ? 64.0f : 0.0f, size.y) << state;
    FrameDestroy(page);
  }
}

}  // namespace
