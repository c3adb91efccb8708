// The stylist window on the frame system over the recording graphics back
// end with the real buttons, texts, slider, views, frame lists and message
// dialog; the appearance tables, account features, requests and the doll are
// doubles (testing/looks_doubles.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frameint.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/game/controls/gmdoll.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/looks/gmhair.h"
#include "ov/ui/game/looks/looks.h"
#include "ov/ui/game/looks/testing/looks_doubles.h"

namespace {

using namespace LooksDoubles;

// Hands a message straight to the frame object, so a test can play a mouse press on one sample
// without the input system.
int Raw(FrameId f, uint32_t msg, void* data, void* result) { return IFrame::Send(IFrame::Get(f), msg, data, result); }

// The word comes first here but last in CharCliAppearancePack. Returns the changed word and leaves
// the one passed in alone, so calls chain as w = Put(w, ...).
uint32_t Put(uint32_t word, uint32_t slot, uint32_t value) { return CharCliAppearancePack(slot, value, word); }
uint32_t Get(uint32_t word, uint32_t slot) { return CharCliAppearanceUnpack(slot, word); }

// Reads back the coded text, not what is drawn, so it compares with what TextEncode and
// TextEncodeF return. A frame without text gives an empty string.
std::wstring MlText(FrameId textMl) {
  CArray<wchar_t> coded;
  FrameSendMessage(textMl, CTL_TEXTML_MSG_GET_CODED_TEXT, nullptr, &coded);
  return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
}

class HairWindowTest : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    Reset();
    // Profession 3, sex 0: faces 3 + 2 (largest 4), styles 6, colours 4,
    // skins 3; sex 1 has two faces and three styles.
    g_choices = {{{0, 0, 3, 0}, 3}, {{0, 1, 3, 0}, 2}, {{0, 0, 3, 1}, 2},
                 {{1, 0, 3, 0}, 4}, {{2, 0, 3, 0}, 6}, {{7, 0, 3, 0}, 3},
                 {{1, 0, 3, 1}, 4}, {{2, 0, 3, 1}, 3}, {{7, 0, 3, 1}, 3}};
    // These repeat the counts in g_choices, 6 and 3 styles, 4 colours and 3 skins, so a change to
    // one table needs the same change in the other.
    g_hairStyles = {{{3, 0}, 6}, {{3, 1}, 3}};
    g_hairColors = {{3, 4}};
    g_skinColors = {{3, 3}};
    // Item type 45 goes into slot 6 and type 16 into slot 4: the two slots the helm box empties
    // and fills again.
    g_typeSlots = {{45, 6}, {16, 4}};
    // Each slot wears an item with a number other than 0, so a slot emptied with 0 can be told
    // from a worn one.
    g_worn = {{0, 60}, {1, 61}, {2, 62}, {3, 63}, {4, 64}, {5, 65}, {6, 66}};
    uint32_t w = 0;
    w = Put(w, HAIR_SLOT_PROFESSION, 3);
    w = Put(w, HAIR_SLOT_FACE, 2);
    w = Put(w, HAIR_SLOT_HAIR_COLOR, 1);
    w = Put(w, HAIR_SLOT_HAIR_STYLE, 0);
    w = Put(w, HAIR_SLOT_SKIN_COLOR, 1);
    // A size is stored less 8, in four bits: 10 becomes 2, and 3 would wrap to 11. ShownSize
    // undoes it.
    w = Put(w, HAIR_SLOT_SIZE, (10 - 8) & 15);  // size 10
    g_appearance = w;
  }
  // Call it once the doubles hold what the test needs: the window reads the appearance, the ranges
  // and the info text's counts while it is being created.
  FrameId Open() {
    window = FrameCreate(parent, 0, 32, GmHairStyleProc, 0, L"HairStyle");
    return window;
  }
  FrameId Child(int32_t code) const { return FrameGetChild(window, code); }
  FrameId Preview() const { return Child(HAIR_CHILD_PREVIEW); }
  static FrameId List(FrameId picker) {
    FrameId view = FrameGetChild(picker, HAIR_PICKER_CHILD_ICONS), page = 0;
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page;
  }
  static std::vector<FrameId> Samples(FrameId picker) {
    std::vector<FrameId> out;
    FrameId              list = List(picker);
    // Indices run without gaps from 0, so the first one without an item ends the list; 100 only
    // bounds the loop.
    for (int32_t i = 0; i < 100; ++i) {
      FrameId item = 0;
      FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, (void*)(uintptr_t)i, &item);
      if (!item)
        break;
      out.push_back(item);
    }
    return out;
  }
  // The sample whose last selection message selected it; -1 none.
  static int32_t Selected(FrameId picker) {
    const std::vector<FrameId> samples = Samples(picker);
    int32_t                    selected = -1;
    for (size_t i = 0; i < samples.size(); ++i) {
      // On HAIR_SAMPLE_MSG_SELECT GmHairSampleProc sends 87 to its own frame with 1 or 0. A sample
      // that was never told anything has no such message and counts as not selected.
      const std::vector<Msg> m = MsgsOf(samples[i], 87);
      if (!m.empty() && m.back().w[0] == 1)
        selected = (int32_t)i;
    }
    return selected;
  }
  // The preview's own messages (85 to 91) are its; the doll shows them in
  // the appearance word it gets.
  uint32_t Shown(uint32_t slot) const { return Get(LastPreview(DOLL_MSG_SET_APPEARANCE), slot); }
  uint32_t ShownSize() const { return (Shown(HAIR_SLOT_SIZE) + 8) & 15; }
  // The first word of the last such message the preview got. 0xDEAD stands for none at all.
  uint32_t LastPreview(uint32_t msg) const {
    const std::vector<Msg> m = MsgsOf(Preview(), msg);
    return m.empty() ? 0xDEAD : m.back().w[0];
  }
  // Notifies the window as the picker itself would, which passes by the picker's range assertion,
  // so a test can hand in an index below 0 or past the end.
  void Pick(int32_t picker, uint32_t index) { FrameNotify(Child(picker), HAIR_NOTIFY_PICK, index, nullptr); }
  void Click(int32_t code) { FrameNotify(Child(code), CTL_BTN_NOTIFY_CLICK, 0, nullptr); }
  void Box(int32_t code, bool checked) {
    FrameNotify(Child(code), checked ? CTL_BTN_NOTIFY_CHECKED : CTL_BTN_NOTIFY_UNCHECKED, 0, nullptr);
  }
  bool ApplyEnabled() const { return FrameIsEnabled(Child(HAIR_CHILD_APPLY)); }
  bool CostShown() const { return FrameIsShown(Child(HAIR_CHILD_COST)); }
  std::wstring DialogText() const {
    FrameId dlg = Child(HAIR_CHILD_CONFIRM);
    FrameId view = dlg ? FrameGetChild(dlg, DLG_MSG_CHILD_VIEW) : 0, page = 0;
    if (view)
      FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page ? MlText(page) : std::wstring();
  }
  FrameId window = 0;
};

TEST_F(HairWindowTest, OpensOnThePresentLook) {
  Open();
  EXPECT_EQ(6u, Samples(Child(HAIR_CHILD_STYLE_PICKER)).size());
  EXPECT_EQ(4u, Samples(Child(HAIR_CHILD_COLOR_PICKER)).size());
  EXPECT_EQ(5u, Samples(Child(HAIR_CHILD_FACE_PICKER)).size());
  EXPECT_EQ(3u, Samples(Child(HAIR_CHILD_SKIN_PICKER)).size());
  EXPECT_EQ(0, Selected(Child(HAIR_CHILD_STYLE_PICKER)));
  EXPECT_EQ(1, Selected(Child(HAIR_CHILD_COLOR_PICKER)));
  EXPECT_EQ(2, Selected(Child(HAIR_CHILD_FACE_PICKER)));
  EXPECT_EQ(1, Selected(Child(HAIR_CHILD_SKIN_PICKER)));
  int32_t size = -1;
  FrameSendMessage(Child(HAIR_CHILD_SIZE), CTL_SLIDER_MSG_GET_VALUE, nullptr, &size);
  EXPECT_EQ(10, size);
  // Setting each aspect to its present value must rebuild the very word the character has, with no
  // bit changed.
  EXPECT_EQ(g_appearance, LastPreview(DOLL_MSG_SET_APPEARANCE));
  EXPECT_FALSE(ApplyEnabled());
  EXPECT_FALSE(CostShown());
  EXPECT_EQ(std::wstring(TextEncodeF(HAIR_TEXT_INFO_NONE, TEXT_PARAM_NUM1, 0, TEXT_PARAM_NUM1 + 1, 0, 0)),
            MlText(Child(HAIR_CHILD_INFO)));
}

TEST_F(HairWindowTest, InfoTextCountsTheFeaturesLeft) {
  g_featureUnused = {{101, 2}, {102, 1}};
  Open();
  EXPECT_EQ(std::wstring(TextEncodeF(HAIR_TEXT_INFO, TEXT_PARAM_NUM1, 2, TEXT_PARAM_NUM1 + 1, 1, 0)),
            MlText(Child(HAIR_CHILD_INFO)));
}

TEST_F(HairWindowTest, SteppingPastEitherEndOfTheFaces) {
  Open();
  Pick(HAIR_CHILD_FACE_PICKER, 0xFFFFFFFFu);  // a step below 0
  // Faces run from 0 to 4. The value arrives as -1 and wraps to the last face; the 5 below wraps
  // to 0.
  EXPECT_EQ(4u, Shown(HAIR_SLOT_FACE));
  EXPECT_EQ(4, Selected(Child(HAIR_CHILD_FACE_PICKER)));
  EXPECT_EQ(4u, Get(LastPreview(DOLL_MSG_SET_APPEARANCE), HAIR_SLOT_FACE));
  Pick(HAIR_CHILD_FACE_PICKER, 5);  // one past the last
  EXPECT_EQ(0u, Shown(HAIR_SLOT_FACE));
  EXPECT_EQ(0, Selected(Child(HAIR_CHILD_FACE_PICKER)));
  EXPECT_TRUE(ApplyEnabled());
  EXPECT_TRUE(CostShown());
  // Back to the present face: nothing changed.
  Pick(HAIR_CHILD_FACE_PICKER, 2);
  EXPECT_FALSE(ApplyEnabled());
}

TEST_F(HairWindowTest, TheGenderBoxAloneEnablesApplyWithTheSexCost) {
  g_featureUnused = {{101, 1}};
  Open();
  Box(HAIR_CHILD_GENDER, true);
  EXPECT_TRUE(ApplyEnabled());
  EXPECT_TRUE(CostShown());
  // The one feature left is 101, for the look alone, yet the text must name the sex cost as soon
  // as the box is checked.
  EXPECT_EQ(std::wstring(TextEncode(HAIR_TEXT_COST_SEX)), MlText(Child(HAIR_CHILD_COST)));
  EXPECT_EQ(1u, Shown(HAIR_SLOT_SEX));
  // Sex 1 has two faces and three styles: face 2, one past the last, is 0.
  EXPECT_EQ(2u, Samples(Child(HAIR_CHILD_FACE_PICKER)).size());
  EXPECT_EQ(3u, Samples(Child(HAIR_CHILD_STYLE_PICKER)).size());
  EXPECT_EQ(0u, Shown(HAIR_SLOT_FACE));
  Box(HAIR_CHILD_GENDER, false);
  EXPECT_EQ(std::wstring(TextEncode(HAIR_TEXT_COST)), MlText(Child(HAIR_CHILD_COST)));
}

TEST_F(HairWindowTest, HairColourSamplesShowTheTablesStyle) {
  Open();
  const std::vector<FrameId> samples = Samples(Child(HAIR_CHILD_COLOR_PICKER));
  ASSERT_EQ(4u, samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    const std::vector<Msg> words = MsgsOf(samples[i], DOLL_MSG_SET_APPEARANCE);
    ASSERT_FALSE(words.empty()) << i;
    // The character's own style is 0, so the 3 has to come from the table and not from the base
    // word.
    EXPECT_EQ(3u, Get(words.back().w[0], HAIR_SLOT_HAIR_STYLE)) << i;
    EXPECT_EQ(i, Get(words.back().w[0], HAIR_SLOT_HAIR_COLOR)) << i;
  }
  // The style picker's samples show their own styles.
  const std::vector<FrameId> styles = Samples(Child(HAIR_CHILD_STYLE_PICKER));
  for (size_t i = 0; i < styles.size(); ++i)
    EXPECT_EQ(i, Get(MsgsOf(styles[i], DOLL_MSG_SET_APPEARANCE).back().w[0], HAIR_SLOT_HAIR_STYLE));
}

TEST_F(HairWindowTest, HiddenHeadgearEmptiesItsSlotsOnThePreviewOnly) {
  Open();
  auto emptied = [&](uint32_t slot) {
    // PreviewDress first puts on the worn item and then empties the headgear slots, so a slot can
    // get two messages, and only the later one tells what the doll wears.
    const std::vector<Msg> items = MsgsOf(Preview(), DOLL_MSG_SET_ITEM);
    // The last message for the slot.
    for (size_t i = items.size(); i-- > 0;)
      if (items[i].w[1] == slot)
        return items[i].w[0] == 0;
    return false;
  };
  EXPECT_TRUE(emptied(4));
  EXPECT_TRUE(emptied(6));
  EXPECT_FALSE(emptied(2));
  Box(HAIR_CHILD_HELM, true);
  EXPECT_FALSE(emptied(4));
  EXPECT_FALSE(emptied(6));
  Box(HAIR_CHILD_HELM, false);
  EXPECT_TRUE(emptied(4));
  EXPECT_TRUE(g_requests.empty());
  // The helm box is no change of look.
  EXPECT_FALSE(ApplyEnabled());
}

TEST_F(HairWindowTest, RandomKeepsTheSize) {
  Open();
  FrameNotify(Child(HAIR_CHILD_SIZE), CTL_SLIDER_NOTIFY_CHANGED, 13, nullptr);
  EXPECT_EQ(13u, ShownSize());
  // One draw could stay in range by luck, hence twenty. The limits are the largest indices: five
  // faces end at 4, six styles at 5.
  for (int i = 0; i < 20; ++i) {
    Click(HAIR_CHILD_RANDOM);
    EXPECT_EQ(13u, ShownSize());
    const uint32_t word = LastPreview(DOLL_MSG_SET_APPEARANCE);
    EXPECT_EQ((13u - 8) & 15, Get(word, HAIR_SLOT_SIZE));
    EXPECT_LE(Get(word, HAIR_SLOT_FACE), 4u);
    EXPECT_LE(Get(word, HAIR_SLOT_HAIR_STYLE), 5u);
  }
  // The slider's same value again changes nothing.
  const size_t words = MsgsOf(Preview(), DOLL_MSG_SET_APPEARANCE).size();
  FrameNotify(Child(HAIR_CHILD_SIZE), CTL_SLIDER_NOTIFY_RELEASED, 13, nullptr);
  EXPECT_EQ(words, MsgsOf(Preview(), DOLL_MSG_SET_APPEARANCE).size());
}

// A profession and sex without choices of an aspect: its picker is empty
// and "Random" leaves it; the other aspects still work.
TEST_F(HairWindowTest, AnAspectWithoutChoicesStaysAsItIs) {
  // Both face rows for sex 0 go, which leaves a sum of 0; one left behind would still give
  // choices.
  g_choices.erase({0, 0, 3, 0});
  g_choices.erase({0, 1, 3, 0});
  Open();
  EXPECT_TRUE(Samples(Child(HAIR_CHILD_FACE_PICKER)).empty());
  for (int i = 0; i < 5; ++i) {
    Click(HAIR_CHILD_RANDOM);
    EXPECT_EQ(2u, Get(LastPreview(DOLL_MSG_SET_APPEARANCE), HAIR_SLOT_FACE));
  }
  // With no faces to choose from, a pick must fall back to the face already shown, 2.
  Pick(HAIR_CHILD_FACE_PICKER, 3);
  EXPECT_EQ(2u, Get(LastPreview(DOLL_MSG_SET_APPEARANCE), HAIR_SLOT_FACE));
}

TEST_F(HairWindowTest, ConfirmationByFeatureAndRights) {
  // look and sex are the unused counts of features 101 and 102. A sex change is paid with 102
  // only; a change of look takes 101 first and 102 once that is used up. A game master gets the
  // confirmation with both at 0.
  const struct {
    bool        sexChange;
    uint32_t    look, sex;
    bool        gameMaster;
    uint32_t    text;
    bool        confirm;
  } cases[] = {
      {false, 1, 0, false, HAIR_TEXT_CONFIRM_LOOK, true},
      {false, 0, 1, false, HAIR_TEXT_CONFIRM_SEX, true},  // 101 used up: 102
      {true, 1, 1, false, HAIR_TEXT_CONFIRM_SEX, true},
      {true, 1, 0, false, HAIR_TEXT_NO_FEATURE, false},
      {false, 0, 0, false, HAIR_TEXT_NO_FEATURE, false},
      {false, 0, 0, true, HAIR_TEXT_CONFIRM_SEX, true},
      {false, 1, 0, true, HAIR_TEXT_CONFIRM_LOOK, true},
  };
  for (const auto& c : cases) {
    g_featureUnused = {{101, c.look}, {102, c.sex}};
    g_gameMaster = c.gameMaster;
    Open();
    if (c.sexChange)
      Box(HAIR_CHILD_GENDER, true);
    else
      Pick(HAIR_CHILD_STYLE_PICKER, 4);
    Click(HAIR_CHILD_APPLY);
    const FrameId dlg = Child(HAIR_CHILD_CONFIRM);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(std::wstring(TextEncode(c.text)), DialogText()) << c.look << c.sex << c.gameMaster;
    EXPECT_EQ(c.confirm, FrameTestStyles(dlg, DLG_MSG_STYLE_BTN_YES) != 0);
    EXPECT_EQ(!c.confirm, FrameTestStyles(dlg, DLG_MSG_STYLE_BTN_OK) != 0);
    EXPECT_TRUE(g_requests.empty());
    // The next case opens its window under the same parent and child code, so this one has to go
    // first.
    FrameDestroy(window);
  }
}

TEST_F(HairWindowTest, ConfirmedSendsTheBuiltWord) {
  g_featureUnused = {{101, 1}};
  Open();
  Pick(HAIR_CHILD_STYLE_PICKER, 5);
  Pick(HAIR_CHILD_SKIN_PICKER, 2);
  FrameNotify(Child(HAIR_CHILD_SIZE), CTL_SLIDER_NOTIFY_CHANGED, 3, nullptr);
  Click(HAIR_CHILD_APPLY);
  FrameNotify(Child(HAIR_CHILD_CONFIRM), DLG_MSG_NOTIFY_YES, 0, nullptr);
  // The request for the look comes first, then the sound; nothing else may be sent.
  ASSERT_EQ(2u, g_requests.size());
  // Starts from the character's own word so that the slots left alone, such as face and hair
  // colour, are compared too.
  uint32_t want = g_appearance;
  want = Put(want, HAIR_SLOT_HAIR_STYLE, 5);
  want = Put(want, HAIR_SLOT_SKIN_COLOR, 2);
  want = Put(want, HAIR_SLOT_SIZE, (3 - 8) & 15);
  char line[32];
  std::snprintf(line, sizeof line, "look %08X", want);
  EXPECT_EQ(line, g_requests[0]);
  wchar_t name[3];
  FileIdToName(HAIR_SOUND_CHANGE, name);
  std::snprintf(line, sizeof line, "sound %ls", name);
  EXPECT_EQ(line, g_requests[1]);
  EXPECT_FALSE(FrameIsValid(window));
}

TEST_F(HairWindowTest, ASamplesPressPicksIt) {
  Open();
  const std::vector<FrameId> samples = Samples(Child(HAIR_CHILD_STYLE_PICKER));
  ASSERT_EQ(6u, samples.size());
  FrameMouseMsg m = {0, 0, 5, 5, 1, 1, 0};
  // The press travels from the sample through the frame list and the picker to the window, and
  // comes back down as the picker's new selection.
  Raw(samples[3], FRAME_MSG_MOUSE_DOWN, &m, nullptr);
  EXPECT_EQ(3u, Shown(HAIR_SLOT_HAIR_STYLE));
  EXPECT_EQ(3, Selected(Child(HAIR_CHILD_STYLE_PICKER)));
  EXPECT_EQ(HAIR_SAMPLE_SELECTED, MsgsOf(samples[3], DOLL_MSG_SET_BACKGROUND_COLOR).back().w[0]);
  // Sample 0 was lit when the window opened, so this also covers the old selection being put out.
  EXPECT_EQ(HAIR_SAMPLE_BACKGROUND, MsgsOf(samples[0], DOLL_MSG_SET_BACKGROUND_COLOR).back().w[0]);
  EXPECT_TRUE(ApplyEnabled());
}

TEST_F(HairWindowTest, OptionGridRowsFromTheTop) {
  FrameId list = FrameCreate(parent, 0, 40, CtlFrameListProc, 0, nullptr);
  FrameSendMessage(list, CTL_FRAMELIST_MSG_SET_ARRANGE_FUNC, (void*)GmHairOptionsArrange, nullptr);
  FrameSendMessage(list, CTL_FRAMELIST_MSG_SET_MEASURE_FUNC, (void*)GmHairOptionsMeasure, nullptr);
  FrameId items[5];
  for (int32_t i = 0; i < 5; ++i)
    items[i] = CtlFrameListCreateItem(list, 0, i, nullptr, 0);
  float size[2] = {0, 0};
  // A width of 200 gives (200 + 4) / 88, so two samples to a row, and five samples need three
  // rows: 3 * 88 - 4 = 260.
  FrameMeasureRecord m = {200, 1000, size};
  GmHairOptionsMeasure(items, 5, &m);
  EXPECT_EQ(172.0f, size[0]);  // two of 84 with a gap of 4
  EXPECT_EQ(260.0f, size[1]);  // three rows
  // Placed by the list: two to a row of 200, rows from the top.
  FrameSetRectOrigin(list, FramePoint{0, 0}, FramePoint{200, 260});
  Run(2);
  MathRect first, fourth, fifth;
  FrameGetRect(&first, items[0]);
  FrameGetRect(&fourth, items[3]);
  FrameGetRect(&fifth, items[4]);
  EXPECT_EQ(84.0f, first.x1 - first.x0);
  EXPECT_EQ(84.0f, first.y1 - first.y0);
  // y grows upwards. The fourth item is second in the second row, one cell of 88 to the right and
  // one down; the fifth begins the third row, two cells down.
  EXPECT_EQ(88.0f, fourth.x0 - first.x0);
  EXPECT_EQ(88.0f, first.y0 - fourth.y0);
  EXPECT_EQ(first.x0, fifth.x0);
  EXPECT_EQ(176.0f, first.y0 - fifth.y0);
}

}  // namespace
