// The game edit box, the item tooltips, the colour picker and the credits on
// the frame system over the recording graphics and text doubles.
#include <cmath>

#include "base/os/input.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/controls/testing/gmctl_doubles.h"

// Drives the real frame procedures from outside and reads back what they did: rectangles, drawn
// text, notifications to the owner, or the calls the doubles recorded. GmCtlTest resets the
// doubles before a test starts, and the fixtures derived from it add helpers that build the one
// control their tests need. Text is decoded asynchronously, so a test must call
// TextDouble::CompleteAll and then Run before it compares drawn text. The credits tests set the
// millisecond clock through this function, so seconds of rolling take no real time.
void TimeTestSetMs(uint32_t ms);

namespace {

class GmCtlTest : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    // The doubles' items and calls sit behind static accessors, so entries written by one test
    // would otherwise reach the next.
    GmCtlDoubles::Reset();
  }
};

// ---------------------------------------------------------------------------
// Edit box

// The owner records whether the edit box still had the focus when it heard.
FrameId s_focusWhenHeard = 1;
// Samples the focus before passing the note on, so it sees the state at the moment the owner
// hears. The range check relies on the ids of Enter, Escape and Tab lying together, with Enter
// first and Tab last.
int FocusProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
    uint32_t note = static_cast<const FrameNotifyRecord*>(data)->notifyId;
    if (note >= CTL_EDIT_NOTIFY_ENTER && note <= CTL_EDIT_NOTIFY_TAB)
      s_focusWhenHeard = FrameGetFocus();
  }
  return CtlFixture::ParentProc(hdr, data, result);
}

TEST_F(GmCtlTest, EnterEscapeAndTabDropTheFocusAfterTheOwnerHeardUnlessALayeredBoxKeepsIt) {
  struct Case {
    uint32_t key, note, keepBit;
  };
  // Each key has its own keep bit, so a box can keep the focus for one key and drop it for
  // another.
  const Case cases[] = {{KEY_ENTER, CTL_EDIT_NOTIFY_ENTER, 1}, {KEY_ESCAPE, CTL_EDIT_NOTIFY_ESCAPE, 2},
                        {KEY_TAB, CTL_EDIT_NOTIFY_TAB, 4}};
  // The game edit box alone; the focus-dropping box layered over it with no
  // keep bits, with the note's keep bit and with the other two.
  struct Layer {
    FrameProc proc;
    bool      layered, keep;
  };
  const Layer layers[] = {{GmCtlEditProc, false, false},
                          {GmCtlFocusDropEditProc, false, false},
                          {GmCtlFocusDropEditProc, true, true},
                          {GmCtlFocusDropEditProc, true, false}};
  FrameId owner = FrameCreate(parent, 0, 9, FocusProc, 0, nullptr);
  FrameSetRectOrigin(owner, FramePoint{0, 0}, FramePoint{400, 100});
  for (const Layer& l : layers) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (l.proc == GmCtlEditProc) << l.layered << l.keep << " " << c.key);
      FrameId edit = FrameCreate(owner, 0, 3, l.proc, 0, nullptr);
      // The conditional binds looser than &, so without keep the flags are the other two bits: for
      // Escape 7 & ~2 = 5, which keeps the focus on Enter and Tab but not on Escape.
      if (l.layered)
        FrameSetClassFlags(edit, GmCtlFocusDropEditProc, l.keep ? c.keepBit : 7 & ~c.keepBit, 0);
      FrameSetRectOrigin(edit, FramePoint{10, 10}, FramePoint{200, 24});
      Run();
      // Without the focus to begin with, the later checks for focus 0 would pass without proving
      // anything.
      ASSERT_TRUE(FrameSetFocus(edit));
      Notes().clear();
      // Reset to 1 rather than 0, so that a note that never came is not read as a focus dropped
      // early.
      s_focusWhenHeard = 1;
      Key(edit, c.key);
      std::vector<uint32_t> heard;
      for (const CtlNote& n : Notes())
        heard.push_back(n.notifyId);
      // Searches instead of comparing the whole list, because other notes may come with the key.
      EXPECT_NE(heard.end(), std::find(heard.begin(), heard.end(), c.note));
      // The layered box lets the focus go before the owner hears.
      const bool early = l.proc == GmCtlFocusDropEditProc && !l.keep;
      EXPECT_EQ(early ? 0u : edit, s_focusWhenHeard);
      // The plain game box also ends without the focus, but only after the owner heard: it reports
      // its own id above and 0 here. The box with its keep bit set reports its own id both times.
      EXPECT_EQ(l.keep ? edit : 0u, FrameGetFocus());
      // Frees child code 3 of the owner for the box of the next case.
      FrameDestroy(edit);
    }
  }
  // A change of the text keeps the focus.
  FrameId edit = FrameCreate(owner, 0, 3, GmCtlEditProc, 0, nullptr);
  FrameSetRectOrigin(edit, FramePoint{10, 10}, FramePoint{200, 24});
  Run();
  FrameSetFocus(edit);
  // Sends the note directly instead of typing, so only the reaction to the note itself is tested.
  FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
  EXPECT_EQ(edit, FrameGetFocus());
}

TEST_F(GmCtlTest, AnOwnerThatClosesTheEditBoxOnEnterIsSafe) {
  FrameId edit = FrameCreate(parent, 0, 3, GmCtlEditProc, 0, nullptr);
  FrameSetRectOrigin(edit, FramePoint{10, 10}, FramePoint{200, 24});
  Run();
  FrameSetFocus(edit);
  // The owner destroys the sender when it hears this note, so the frame is already gone when the
  // edit box gets control back from its notify. The test passes if the key handling ends normally
  // after that.
  DestroyOn() = CTL_EDIT_NOTIFY_ENTER;
  Key(edit, KEY_ENTER);
  EXPECT_FALSE(FrameIsValid(edit));
}

// ---------------------------------------------------------------------------
// Item tooltips

// The printable characters of the decoded form of a coded text under the
// text double (each unit lowered by 0x100).
std::wstring Printable(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text)
    if (c >= 0x20 && c < 0xFFFF)
      out += c;
  return out;
}
// Reads up to the terminating zero and undoes the double's shift: 0x141 becomes 0x41, the letter
// A, while 0x108 becomes 8 and is then dropped as unprintable.
std::wstring Decoded(const wchar_t* coded) {
  std::wstring out;
  for (const wchar_t* p = coded; *p; ++p)
    out += (wchar_t)(*p - 0x100);
  return Printable(out);
}

class GmTipTest : public GmCtlTest {
 protected:
  // The words are a by-value parameter and end with this call, so the tooltip has to take what it
  // needs while it is created. A later refresh cannot go back to them.
  FrameId Tip(FrameProc proc, std::vector<uint32_t> words) {
    FrameId tip = FrameCreate(parent, 0, 5, proc, (uintptr_t)words.data(), nullptr);
    FrameSetRectOrigin(tip, FramePoint{10, 10}, FramePoint{300, 200});
    // The pending texts must be finished first, so that the run after it lays out and draws them.
    TextDouble::CompleteAll();
    Run();
    return tip;
  }
  // Joins all text draws of one child in drawing order, so a line drawn in pieces compares as one
  // string. Child 1 is the title and child 0 the description; the stack tooltip has its line in
  // child 2.
  static std::wstring Shown(FrameId tip, int32_t child) {
    std::wstring text;
    for (const UiDrawn& d : UiDrawing(FrameGetChild(tip, child), 6))
      text += d.text;
    return Printable(text);
  }
};

TEST_F(GmTipTest, StackLinesCountWholeStacksOrTheStackSize) {
  struct Case {
    uint32_t quantity, stack, textId, first;
  };
  // From a full stack on, text 1060 gives the whole stacks and the stack size: 45 / 10 gives 4 and
  // 10, and exactly 10 of 10 gives 1. Below one stack, text 1061 gives just the size, so 5 of 10
  // shows 10.
  const Case cases[] = {{45, 10, 1060, 4}, {5, 10, 1061, 10}, {10, 10, 1060, 1}, {250, 250, 1060, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quantity);
    GmCtlDoubles::Items()[30] = {1, 0, c.quantity};
    FrameId        tip      = Tip(GmTipItemStackProc, {30, c.stack, 255});
    // The item double names item n with text 100 + n, hence 130 for item 30, and here the quantity
    // goes in as its number.
    const wchar_t* composed = TextEncodeF(130, TEXT_PARAM_NUM1, c.quantity, 0);
    std::wstring   want     = Decoded(c.textId == 1060 ? TextEncodeF(1060, TEXT_PARAM_SEG1, composed, TEXT_PARAM_NUM1,
                                                                     c.first, TEXT_PARAM_NUM1 + 1, c.stack, 0)
                                                       : TextEncodeF(1061, TEXT_PARAM_SEG1, composed, TEXT_PARAM_NUM1,
                                                                     c.stack, 0));
    EXPECT_EQ(want, Shown(tip, 2));
    FrameDestroy(tip);
  }
}

TEST_F(GmTipTest, AStackSizeOf0GivesNoStackLine) {
  GmCtlDoubles::Items()[30] = {1, 0, 45};
  FrameId tip = Tip(GmTipItemStackProc, {30, 0, 255});
  EXPECT_TRUE(Shown(tip, 2).empty());
  // Shows that the tooltip did draw, so the empty stack line above is not merely a tooltip without
  // any text.
  EXPECT_FALSE(Shown(tip, 1).empty());
}

TEST_F(GmTipTest, KindsFillTitleAndDescriptionAndEmptyDescriptionsReadAsText1) {
  // The quantity 3 must not turn up in the plain title, whose number is 0. Only the Ex tooltip
  // puts a number there, the 7 from its third word.
  GmCtlDoubles::Items()[30]  = {1, 0, 3};
  GmCtlDoubles::Items()[950] = {1, 0, 1};
  struct Case {
    FrameProc             proc;
    std::vector<uint32_t> words;
    const wchar_t*        title;
    const wchar_t*        description;
  };
  // The double derives the texts from the id: item 30 has title 130 and description 230, and item
  // 950 has title 1050 but no description. Text 1 stands for the empty text.
  const Case cases[] = {
      {GmTipItemProc, {30, 255}, TextEncodeF(130, TEXT_PARAM_NUM1, 0, 0), TextEncode(230)},
      {GmTipItemProc, {950, 255}, TextEncodeF(1050, TEXT_PARAM_NUM1, 0, 0), TextEncode(1)},
      {GmTipItemExProc, {30, 255, 7}, TextEncodeF(130, TEXT_PARAM_NUM1, 7, 0), TextEncode(230)},
      {GmTipItemPvpProc, {12, 255}, TextEncode(312), TextEncode(313)},
      {GmTipItemUnlockProc, {20, 255}, TextEncode(420), TextEncode(421)},
      // Ids the clients do not know give empty texts, not a fault.
      {GmTipItemProc, {31, 255}, TextEncode(1), TextEncode(1)},
      {GmTipItemPvpProc, {ITEM_PVP_ITEM_COUNT, 255}, TextEncode(1), TextEncode(1)},
  };
  for (const Case& c : cases) {
    std::wstring title = Decoded(c.title), description = Decoded(c.description);
    FrameId      tip = Tip(c.proc, c.words);
    EXPECT_EQ(title, Shown(tip, 1));
    EXPECT_EQ(description, Shown(tip, 0));
    FrameDestroy(tip);
  }
}

TEST_F(GmTipTest, WithStyle4096AnInventoryItemIsJudgedAtTheOwnersLevel) {
  GmCtlDoubles::Items()[30] = {1, 0, 3};
  GmCtlDoubles::Items()[41] = {1, 0, 3};
  struct Case {
    uint32_t style, item, level;
  };
  // The level 17 is expected only when both conditions hold: the style is set and the item is one
  // the double counts as in the inventory, as 41 is and 30 is not.
  const Case cases[] = {{4096, 41, 17}, {0, 41, 0}, {4096, 30, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.style << " " << c.item);
    std::vector<uint32_t> words = {c.item, 255};
    // Created by hand because the Tip helper passes style 0.
    FrameId tip = FrameCreate(parent, c.style, 5, GmTipItemProc, (uintptr_t)words.data(), nullptr);
    FrameSetRectOrigin(tip, FramePoint{10, 10}, FramePoint{300, 200});
    TextDouble::CompleteAll();
    Run();
    // A level of 0 means the title is composed without a second number at all, not with a 0 in it.
    const wchar_t* want = c.level ? TextEncodeF(100 + c.item, TEXT_PARAM_NUM1, 0, TEXT_PARAM_NUM1 + 1, c.level, 0)
                                  : TextEncodeF(100 + c.item, TEXT_PARAM_NUM1, 0, 0);
    EXPECT_EQ(Decoded(want), Shown(tip, 1));
    FrameDestroy(tip);
  }
}

TEST_F(GmTipTest, PairsShowBothItemsAndRefreshOnEitherItemsChange) {
  GmCtlDoubles::Items()[30] = {1, 0, 3};
  GmCtlDoubles::Items()[31] = {1, 0, 4};
  FrameId tip = Tip(GmTipItemPairProc, {30, 31, 255});
  EXPECT_EQ(Decoded(TextEncode(230)), Shown(tip, 0));
  EXPECT_EQ(Decoded(TextEncode(231)), Shown(tip, 2));
  // A pair has the first item's description in child 0, the second's in child 2 and the second's
  // title in child 3. The quantity 4 is not shown; the title's number is 0.
  EXPECT_EQ(Decoded(TextEncodeF(131, TEXT_PARAM_NUM1, 0, 0)), Shown(tip, 3));
}

TEST_F(GmTipTest, RefreshOnItemChangedRebuildsTheStackLine) {
  GmCtlDoubles::Items()[30] = {1, 0, 45};
  FrameId tip = Tip(GmTipItemStackProc, {30, 10, 255});
  // Changes the table without a message, so the tooltip is now out of date until it is told.
  GmCtlDoubles::Items()[30].quantity = 5;
  uint32_t other = 31;
  // Item 31 is not the one shown, so the line must still read 4 stacks of 10 although the table
  // already says 5.
  FrameBroadcastMessage(UI_MSG_ITEM_CHANGED, &other, nullptr);
  TextDouble::CompleteAll();
  Run();
  const wchar_t* composed45 = TextEncodeF(130, TEXT_PARAM_NUM1, 45, 0);
  EXPECT_EQ(Decoded(TextEncodeF(1060, TEXT_PARAM_SEG1, composed45, TEXT_PARAM_NUM1, 4, TEXT_PARAM_NUM1 + 1, 10, 0)),
            Shown(tip, 2));
  uint32_t item = 30;
  // Now the id matches and the line is composed again: 5 is less than a stack of 10, so text 1061
  // replaces 1060.
  FrameBroadcastMessage(UI_MSG_ITEM_CHANGED, &item, nullptr);
  TextDouble::CompleteAll();
  Run();
  const wchar_t* composed5 = TextEncodeF(130, TEXT_PARAM_NUM1, 5, 0);
  EXPECT_EQ(Decoded(TextEncodeF(1061, TEXT_PARAM_SEG1, composed5, TEXT_PARAM_NUM1, 10, 0)), Shown(tip, 2));
}

TEST_F(GmTipTest, MeasureAddsTheGapOnlyForADescriptionWithHeightAndStaysWithin400) {
  GmCtlDoubles::Items()[30] = {1, 0, 3};
  std::vector<uint32_t> words = {30, 255};
  FrameId               tip   = FrameCreate(parent, 0, 5, GmTipItemProc, (uintptr_t)words.data(), nullptr);
  // Before the texts are decoded both measure 0 high: no gap, only the
  // tooltip frame's insets.
  FramePoint empty = {0, 0}, title = {0, 0}, desc = {0, 0}, size = {0, 0};
  // Has to come before the texts are completed, because only now does the tooltip's size equal its
  // insets alone.
  FrameMeasure(&empty, tip, FramePoint{1000, 1000});
  // Measured at 400, the widest the content may get, so the texts wrap here as they do inside the
  // tooltip and the heights can be added up.
  FrameMeasure(&title, FrameGetChild(tip, 1), FramePoint{400, 1000});
  FrameMeasure(&desc, FrameGetChild(tip, 0), FramePoint{400, 1000});
  ASSERT_EQ(0.0f, title.y);
  ASSERT_EQ(0.0f, desc.y);
  TextDouble::CompleteAll();
  Run();
  FrameMeasure(&size, tip, FramePoint{1000, 1000});
  FrameMeasure(&title, FrameGetChild(tip, 1), FramePoint{400, 1000});
  FrameMeasure(&desc, FrameGetChild(tip, 0), FramePoint{400, 1000});
  // The gap is expected only with a description that has height, so a flat one would make the sum
  // below meaningless.
  ASSERT_GT(desc.y, 0.0f);
  EXPECT_FLOAT_EQ(empty.y + title.y + desc.y + GM_TIP_GAP, size.y);
  // However wide the room, the content stays within 400.
  EXPECT_LE(size.x - empty.x, (float)GM_TIP_WIDTH_MAX);
  FramePoint narrow = {0, 0};
  // Leaves 30 units for the content after the insets; the tooltip must give way to the room rather
  // than insist on its text width.
  FrameMeasure(&narrow, tip, FramePoint{empty.x + 30, 1000});
  EXPECT_LE(narrow.x, empty.x + 30);
}

// ---------------------------------------------------------------------------
// Colour picker

TEST_F(GmCtlTest, GridColumnsAndCellsAndRows0CountAsOne) {
  struct Case {
    uint32_t count, rows;
    float    w, h;
    uint32_t columns;
    float    cell;
  };
  // Columns are the count divided by the rows, rounded up, and the cell is the smaller of width
  // per column and height per row. For 7 in 2 rows at 100 by 300 that is 4 columns and min(25,
  // 150) = 25. Rows 0 act as 1, and a count of 0 gives 0 for both.
  const Case cases[] = {
      {10, 2, 300, 100, 5, 50}, {7, 2, 300, 100, 4, 50}, {7, 2, 100, 300, 4, 25}, {1, 1, 40, 30, 1, 30},
      {5, 0, 100, 20, 5, 20},   {0, 2, 100, 100, 0, 0},  {3, 7, 300, 70, 1, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " in " << c.rows);
    // Start values that no case expects, so the case with no colours proves that both results are
    // written.
    uint32_t columns = 99;
    float    cell    = -1;
    GmColorPickGrid(c.count, c.rows, c.w, c.h, &columns, &cell);
    EXPECT_EQ(c.columns, columns);
    EXPECT_FLOAT_EQ(c.cell, cell);
  }
}

// The colours are a member because the create parameter points into them and a local array would
// end with Picker. A second Picker call refills the same vector.
class GmPickTest : public GmCtlTest {
 protected:
  FrameId Picker(uint32_t count, uint32_t rows, float w = 300, float h = 100) {
    colors.assign(count, 0x11);
    const GmColorPickParam param = {colors.data(), {0, 0}, count, rows, -1};
    FrameId picker = FrameCreate(parent, 0, 4, GmCtlColorPickProc, (uintptr_t)&param, nullptr);
    FrameSetRectOrigin(picker, FramePoint{0, 0}, FramePoint{w, h});
    Run();
    return picker;
  }
  std::vector<uint32_t> colors;
};

TEST_F(GmPickTest, SwatchesFillRowsFromTheTopWithAShortLastRow) {
  FrameId picker = Picker(7, 2);
  // Seven swatches in two rows make 4 columns of 50. Swatch 5 is column 1 of the last row, so x0
  // is 50 and y0 is 0; y grows upwards, which puts the first row at 50.
  for (uint32_t j = 0; j < 7; ++j) {
    SCOPED_TRACE(j);
    MathRect r;
    FrameGetRect(&r, FrameGetChild(picker, (int32_t)j));
    EXPECT_FLOAT_EQ((float)(j % 4) * 50, r.x0);
    EXPECT_FLOAT_EQ(j < 4 ? 50.0f : 0.0f, r.y0);
    EXPECT_FLOAT_EQ(50, r.x1 - r.x0);
  }
  // Without colours nothing is arranged, and rows 0 do not divide by 0.
  Picker(0, 2);
  FrameId zero = Picker(3, 0);
  MathRect r;
  FrameGetRect(&r, FrameGetChild(zero, 2));
  // One row of 3 in 300 by 100 has cells of min(100, 100) = 100, so the third swatch starts at
  // 200.
  EXPECT_FLOAT_EQ(200, r.x0);
}

TEST_F(GmPickTest, Message71PressesAndSelectsAndClicksNotifyTheOwner) {
  FrameId picker = Picker(10, 2);
  FrameSendMessage(picker, GM_COLOR_PICK_MSG_SELECT, (void*)(uintptr_t)3, nullptr);
  // Starts at -1 so that an unanswered query cannot pass for a selection.
  int32_t selected = -1;
  FrameSendMessage(picker, GM_COLOR_PICK_MSG_GET_SELECTED, nullptr, &selected);
  EXPECT_EQ(3, selected);
  EXPECT_TRUE(GmColorSwatchIsChecked(FrameGetChild(picker, 3)));
  // Selecting another swatch must also release the previous one; the swatches do not toggle
  // independently.
  FrameSendMessage(picker, GM_COLOR_PICK_MSG_SELECT, (void*)(uintptr_t)4, nullptr);
  EXPECT_FALSE(GmColorSwatchIsChecked(FrameGetChild(picker, 3)));
  EXPECT_TRUE(GmColorSwatchIsChecked(FrameGetChild(picker, 4)));
  // A click on swatch 6 (row 2, column 2: x 25..50 + 25, y 0..50 from the bottom).
  Notes().clear();
  Press(FrameGetChild(picker, 6));
  Release(FrameGetChild(picker, 6), true);
  // One click gives exactly one note, whose value is the index of the swatch.
  ASSERT_EQ(1u, Notes().size());
  EXPECT_EQ((uint32_t)GM_COLOR_PICK_NOTIFY_PICK, Notes()[0].notifyId);
  EXPECT_EQ(6u, Notes()[0].value);
  // The picker has taken over the clicked swatch by itself; the owner did not send a select
  // message.
  FrameSendMessage(picker, GM_COLOR_PICK_MSG_GET_SELECTED, nullptr, &selected);
  EXPECT_EQ(6, selected);
}

TEST_F(GmPickTest, ASwatchShrinksBackTo085WithoutOvershoot) {
  GmSwatchSmooth s;
  s.target = 1;
  // Half a second is more than enough to settle at 1, so the way back starts practically at rest.
  for (int i = 0; i < 30; ++i)
    GmSwatchSmoothStep(&s, 1.0f / 60);
  EXPECT_NEAR(1.0f, s.value, 1e-3);
  s.target   = 0.85f;
  float prev = s.value;
  for (int i = 0; i < 60; ++i) {
    GmSwatchSmoothStep(&s, 1.0f / 60);
    // Allows only float rounding: the value may neither rise again on its way down nor pass below
    // the target.
    EXPECT_LE(s.value, prev + 1e-6f);
    EXPECT_GE(s.value, 0.85f - 1e-6f);
    prev = s.value;
  }
  EXPECT_NEAR(0.85f, s.value, 1e-3);
  // The step against the closed form of the critically damped spring from
  // rest: x(t) = target + d (1 + w t) exp(-w t), w = 2 / 0.075.
  GmSwatchSmooth r;
  r.value = 1, r.target = 0.85f, r.velocity = 0;
  GmSwatchSmoothStep(&r, 0.01f);
  // Here x is about 0.267, so the expected value is 0.85 + 0.15 * 0.970, about 0.9955. The
  // tolerance leaves room for a step that approximates the exponential.
  double w = 2 / 0.075, t = 0.01, x = w * t;
  EXPECT_NEAR(0.85 + 0.15 * (1 + x) * std::exp(-x), r.value, 2e-3);
}

// ---------------------------------------------------------------------------
// Credits

class GmCreditsTest : public GmCtlTest {
 protected:
  FrameId Rolling(float h, bool arrange = true, uint32_t start = 1000) {
    // Set before the control exists, so that the roll is timed from this start and not from the
    // clock of an earlier test.
    TimeTestSetMs(start);
    FrameId c = FrameCreate(parent, 0, 2, GmCreditsProc, 0, nullptr);
    FrameSetRectOrigin(c, FramePoint{0, 0}, FramePoint{200, h});
    FrameSendMessage(c, GM_CREDITS_MSG_SHOW_CHAPTER, (void*)(uintptr_t)2, nullptr);
    // With the layout done here the first Step already advances the roll; without it the first
    // Step still meets a control that was never arranged.
    if (arrange)
      FrameLayoutPass();
    return c;
  }
  // One rendered frame (its elapsed value 16 ms) at the program clock's now.
  void Step(uint32_t now) {
    TimeTestSetMs(now);
    Run(1);
  }
  // GmCreditsGetRoll fills both values, and this helper and Limit each drop one of them.
  static float Offset(FrameId c) {
    float offset, limit;
    GmCreditsGetRoll(c, &offset, &limit);
    return offset;
  }
  static float Limit(FrameId c) {
    float offset, limit;
    GmCreditsGetRoll(c, &offset, &limit);
    return limit;
  }
};

TEST_F(GmCreditsTest, AnEmptyChapterRollsOutAfterHeightOver16Seconds) {
  FrameId c = Rolling(160);
  EXPECT_EQ(std::vector<std::string>{"CreditsShowChapter 2"}, GmCtlDoubles::Calls());
  // The chapter double adds no lines, so the limit is the control's own height.
  EXPECT_FLOAT_EQ(160, Limit(c));
  // 10 s at 16 units a second: the offset equals the limit and stays.
  Step(11000);
  ASSERT_TRUE(FrameIsValid(c));
  EXPECT_FLOAT_EQ(160, Offset(c));
  // One more millisecond adds 0.016 units and takes the offset past 160. Only going past the limit
  // closes the control, not reaching it.
  Step(11001);
  EXPECT_FALSE(FrameIsValid(c));
}

TEST_F(GmCreditsTest, AHeldFrameAdvancesByItsTimeNotTheElapsedValue) {
  FrameId c = Rolling(400);
  Step(1500);
  // 500 ms at 16 units a second are 8 units; the frame's elapsed value of 16 ms would have given
  // about 0.26.
  EXPECT_FLOAT_EQ(8, Offset(c));
  int32_t scroll[2];
  FrameGetScrollOffset(scroll, c);
  EXPECT_EQ(8, scroll[1]);
  // A wrap of the millisecond clock is a small step.
  FrameId d = Rolling(400, true, 0xFFFFFF00u);
  Step(0x100);
  // From 0xFFFFFF00 to 0x100 the unsigned difference is 0x200 = 512 ms, so the offset is 8.192.
  EXPECT_FLOAT_EQ(512 * 16 / 1000.0f, Offset(d));
}

TEST_F(GmCreditsTest, AGrowingListRaisesTheLimitWithoutMovingTheOffset) {
  FrameId c = Rolling(100);
  Step(2000);
  EXPECT_FLOAT_EQ(16, Offset(c));
  FrameId list = FrameGetChild(c, 0);
  FrameId item = CtlFrameListCreateItem(list, 0, 1, CtlTextProc, (uintptr_t)TextEncode(5));
  ASSERT_NE(0u, item);
  FrameSetMinSize(item, 100, 50);
  TextDouble::CompleteAll();
  // The same clock value again: the new line is laid out while no time passes, so a changed offset
  // could only come from the growth of the list.
  Step(2000);
  EXPECT_GT(Limit(c), 100.0f);
  EXPECT_FLOAT_EQ(16, Offset(c));
}

TEST_F(GmCreditsTest, RollingWaitsForItsFirstArrangeAndTakesNoMouse) {
  FrameId c = Rolling(100, false);
  Step(2000);
  ASSERT_TRUE(FrameIsValid(c));
  EXPECT_FLOAT_EQ(0, Offset(c));
  FrameLayoutPass();
  Step(3000);
  // One second since the step at 2000, not two since the start at 1000: the waiting time is not
  // made up once the layout is there.
  EXPECT_FLOAT_EQ(16, Offset(c));
  Run();
  // The point lies 50 units up from the bottom edge, inside the 200 by 100 control, so staying
  // clear of the mouse is not due to missing it.
  MoveTo(50, screen.y - 50);
  EXPECT_NE(c, FrameGetMouseOver());
  EXPECT_NE(FrameGetChild(c, 0), FrameGetMouseOver());
}

TEST_F(GmCreditsTest, TheBrowserListsFiveChaptersAndRefillsOnlyOnAChange) {
  FrameId c = FrameCreate(parent, CREDITS_STYLE_BROWSE | 0x20, 3, GmCreditsProc, 0, nullptr);
  FrameSetRectOrigin(c, FramePoint{0, 0}, FramePoint{300, 300});
  FrameSendMessage(c, GM_CREDITS_MSG_SHOW_CHAPTER, (void*)(uintptr_t)5, nullptr);
  Run();
  FrameId chapters = FrameGetChild(c, 1);
  ASSERT_NE(0u, chapters);
  for (uint32_t i = 0; i < 5; ++i)
    EXPECT_EQ(i + 1, CtlDropListGetItemData(chapters, i));
  // Chapters count from 1 and the list from 0, so chapter 5 is selection 4.
  EXPECT_EQ(4, CtlDropListGetSelection(chapters));
  GmCtlDoubles::Calls().clear();
  // Reports a change to list index 1, which is chapter 2. The calls were cleared before it, so the
  // one call found comes from this change.
  FrameNotify(chapters, 6, 1, nullptr);
  EXPECT_EQ(std::vector<std::string>{"CreditsShowChapter 2"}, GmCtlDoubles::Calls());
  float offset = -1, limit = -1;
  GmCreditsGetRoll(c, &offset, &limit);
  // The browser does not roll, so its limit is 0; the -1 before shows that the value was written.
  EXPECT_EQ(0.0f, limit);
}

}  // namespace
