/*
 * Drives a control list with synthetic input records and checks flags, focus and issued commands
 * without a real window. Host stands in for the window: it records drawn lines, commands and the
 * timer value, and its timer never fires by itself, so a test must feed OS_INPUT_TIMER. AddAlert
 * and AddQuestion fill the list, whose destructor deletes the controls. A test with a list creates
 * Host first, because the list keeps a pointer to it. The drawing tests call Draw on single
 * controls without a list.
 */
#include "ov/alert/alertctl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/os/input.h"

namespace {

struct Host : CAlertHost {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(600 * 200 * 3, 0x80);
  std::vector<uint32_t> commands;
  std::vector<std::string> drawn;
  int timer = -1;  // ms, -1 stopped
  bool shift = false;
  int repaints = 0;

  AlertSurface Surface() override { return {bytes.data(), 600, 200, 600 * 3}; }
  void DrawLine(unsigned font, uint32_t, const AlertRect& rect, unsigned flags, const char* text,
                const char** rest) override {
    // Ten characters a line, to see the alert's line stepping.
    std::string s(text);
    size_t n = std::min<size_t>(s.size(), 10);
    // Reads as font/placement@top:text, so "0/16@17:klmnopqrst" is font 0, placement 16 and a line
    // starting at row 17.
    drawn.push_back(std::to_string(font) + "/" + std::to_string(flags) + "@" + std::to_string(rect.top) + ":" +
                    s.substr(0, n));
    // AlertDrawTextIn passes null for unwrapped text; when wrapping, it stops as soon as this
    // pointer fails to advance.
    if (rest)
      *rest = text + n;
  }
  int LineHeight(unsigned) override { return 15; }
  int LineSpacing(unsigned) override { return 2; }
  int TextWidth(unsigned, const char* text) override { return 7 * (int)strlen(text); }
  void SetTimer(unsigned ms) override { timer = (int)ms; }
  void KillTimer() override { timer = -1; }
  void MarkRepaint() override { ++repaints; }
  bool IsShiftDown() override { return shift; }
  void Command(uint32_t id) override { commands.push_back(id); }
};

// The controls of the one-button alert and of the question.
void AddAlert(CAlertCtlList& list) {
  // The background comes first so that it paints underneath and is hit last. The button precedes
  // the link, which makes it the first tab stop and gives it the opening focus.
  CAlertCtl* c[] = {new CAlertBackground(0, {0, 0, 600, 200}, 0xFFECE9D8),
                    new CAlertStatic(0, {16, 16, 584, 128}, 0xFF000000, 0x10, "message"),
                    new CAlertButton(2, {262, 167, 338, 190}, 0xFFECE9D8, 0xFF000000, 0x4, "OK"),
                    new CAlertLink(1, {16, 128, 584, 144}, 0xFF003399, 0xFFFF3300, 0, "http://help.example/"),
                    nullptr};
  // The array is local, but the list copies the pointers and owns the controls from here on.
  list.Add(c);
}

void AddQuestion(CAlertCtlList& list) {
  // The link stands last although it lies above the buttons on screen, so Tab goes through Yes, No
  // and then the link.
  CAlertCtl* c[] = {new CAlertBackground(0, {0, 0, 600, 200}, 0xFFECE9D8),
                    new CAlertStatic(0, {16, 16, 584, 96}, 0xFF000000, 0x10, "first"),
                    new CAlertStatic(0, {16, 128, 584, 144}, 0xFF000000, 0x10, "second"),
                    new CAlertButton(2, {220, 167, 296, 190}, 0xFFECE9D8, 0xFF000000, 0x4, "Yes"),
                    new CAlertButton(3, {304, 167, 380, 190}, 0xFFECE9D8, 0xFF000000, 0, "No"),
                    new CAlertLink(1, {16, 96, 584, 128}, 0xFF003399, 0xFFFF3300, 0, "http://help.example/"),
                    nullptr};
  list.Add(c);
}

uint32_t FocusId(const CAlertCtlList& list) {
  for (unsigned i = 0; i < list.Count(); ++i)
    if (list.At(i)->m_flags & ALERT_CTL_FOCUS)
      return list.At(i)->m_id;
  // Differs from 0, which several controls here use as their id.
  return ~0u;
}

TEST(AlertCtl, MouseReleaseOutsideKeepsTheAlertOpen) {
  Host host;
  CAlertCtlList list(&host);
  AddAlert(list);
  // The point lies in the button's 262..338 by 167..190.
  list.Input(OS_INPUT_BUTTON_DOWN, BUTTON_LEFT, 300, 180);
  EXPECT_TRUE(list.Find(2)->m_flags & ALERT_CTL_PRESSED);
  // (100, 60) hits the static text, which is not pressed, so Activate ends up with id 0 and sends
  // nothing.
  list.Input(OS_INPUT_BUTTON_UP, BUTTON_LEFT, 100, 60);
  EXPECT_TRUE(host.commands.empty());
  EXPECT_FALSE(list.Find(2)->m_flags & ALERT_CTL_PRESSED);
  list.Input(OS_INPUT_BUTTON_DOWN, BUTTON_LEFT, 300, 180);
  list.Input(OS_INPUT_BUTTON_UP, BUTTON_LEFT, 301, 181);
  EXPECT_EQ(std::vector<uint32_t>{2}, host.commands);
}

TEST(AlertCtl, KeysPressTheFocusedOrDefaultControl) {
  Host host;
  CAlertCtlList list(&host);
  AddAlert(list);
  // Opens with the focus and the default border on "OK".
  EXPECT_EQ(2u, FocusId(list));
  EXPECT_TRUE(list.Find(2)->m_flags & ALERT_CTL_BORDER);
  list.Input(OS_INPUT_KEY_DOWN, KEY_ENTER, 0, 0);
  list.Input(OS_INPUT_KEY_UP, KEY_ENTER, 0, 0);
  EXPECT_EQ(std::vector<uint32_t>{2}, host.commands);

  // Tab to the link: Enter presses the link, not "OK".
  host.commands.clear();
  list.Input(OS_INPUT_KEY_DOWN, KEY_TAB, 0, 0);
  EXPECT_EQ(1u, FocusId(list));
  // The link is pressable, so the border follows the focus and leaves the default button.
  EXPECT_TRUE(list.Find(1)->m_flags & ALERT_CTL_BORDER);
  EXPECT_FALSE(list.Find(2)->m_flags & ALERT_CTL_BORDER);
  list.Input(OS_INPUT_KEY_DOWN, KEY_ENTER, 0, 0);
  EXPECT_FALSE(list.Find(2)->m_flags & ALERT_CTL_PRESSED);
  // Focus does not move while a control is pressed.
  list.Input(OS_INPUT_KEY_DOWN, KEY_TAB, 0, 0);
  EXPECT_EQ(1u, FocusId(list));
  list.Input(OS_INPUT_KEY_UP, KEY_ENTER, 0, 0);
  EXPECT_EQ(std::vector<uint32_t>{1}, host.commands);
}

TEST(AlertCtl, FocusMovesByTabAndArrows) {
  // Each row starts from the focus the row before left, so reordering rows changes the expected
  // ids.
  struct Case {
    uint32_t key;
    bool shift;
    uint32_t want;
  } cases[] = {
      {KEY_TAB, false, 3},  {KEY_TAB, false, 1},   {KEY_TAB, false, 2},  // Yes, No, link, Yes
      {KEY_TAB, true, 1},   {KEY_TAB, true, 3},    {KEY_TAB, true, 2},   // and back
      {KEY_DOWN, false, 3}, {KEY_RIGHT, false, 1}, {KEY_UP, false, 3},  {KEY_LEFT, false, 2},
      {KEY_LEFT, false, 1},
  };
  Host host;
  CAlertCtlList list(&host);
  AddQuestion(list);
  EXPECT_EQ(2u, FocusId(list));
  for (const Case& c : cases) {
    host.shift = c.shift;
    list.Input(OS_INPUT_KEY_DOWN, c.key, 0, 0);
    EXPECT_EQ(c.want, FocusId(list)) << "key " << c.key << " shift " << c.shift;
  }
  // Space presses only a focused control, never the default one.
  list.Input(OS_INPUT_KEY_DOWN, KEY_SPACE, 0, 0);
  list.Input(OS_INPUT_KEY_UP, KEY_SPACE, 0, 0);
  EXPECT_EQ(std::vector<uint32_t>{1}, host.commands);
}

TEST(AlertCtl, HotTimerMovesTheFocus) {
  Host host;
  CAlertCtlList list(&host);
  AddQuestion(list);
  list.Input(OS_INPUT_MOUSE_MOVE, 0, 340, 180);  // over "No"
  EXPECT_TRUE(list.Find(3)->m_flags & ALERT_CTL_HOT);
  EXPECT_EQ(500, host.timer);
  EXPECT_EQ(2u, FocusId(list));
  // Hovering alone set just the hot bit; the focus moves when this timer record arrives.
  list.Input(OS_INPUT_TIMER, 0, 0, 0);
  EXPECT_EQ(3u, FocusId(list));
  EXPECT_TRUE(list.Find(3)->m_flags & ALERT_CTL_BORDER);
  EXPECT_FALSE(list.Find(2)->m_flags & ALERT_CTL_BORDER);
  // Off every tracking control: the hot one cools and the timer stops.
  list.Input(OS_INPUT_MOUSE_MOVE, 0, 5, 5);
  EXPECT_FALSE(list.Find(3)->m_flags & ALERT_CTL_HOT);
  EXPECT_EQ(-1, host.timer);
  // A key stops a running timer.
  list.Input(OS_INPUT_MOUSE_MOVE, 0, 250, 180);
  EXPECT_EQ(500, host.timer);
  list.Input(OS_INPUT_KEY_DOWN, KEY_TAB, 0, 0);
  EXPECT_EQ(-1, host.timer);
}

TEST(AlertCtl, WrappedTextStepsLineByLineInsideTheRectangle) {
  Host host;
  CAlertStatic text(0, {0, 0, 100, 40}, 0xFF000000, 0x10, "abcdefghijklmnopqrstuvwxyz0123456789");
  text.Draw(&host);
  // Lines 17 pixels apart; the third line would start at 34 (< 40), the
  // fourth at 51 is past the bottom.
  std::vector<std::string> want = {"0/16@0:abcdefghij", "0/16@17:klmnopqrst", "0/16@34:uvwxyz0123"};
  EXPECT_EQ(want, host.drawn);
}

TEST(AlertCtl, ButtonsOfLessThanTwoPixelsAreNotDrawn) {
  Host host;
  std::vector<uint8_t> before = host.bytes;
  // One is 1 pixel wide, the other 1 pixel high; either is enough to skip both the face and the
  // text.
  CAlertButton thin(5, {10, 10, 11, 40}, 0xFF000000, 0xFF000000, 0, "x");
  CAlertButton flat(5, {10, 10, 40, 11}, 0xFF000000, 0xFF000000, 0, "x");
  thin.Draw(&host);
  flat.Draw(&host);
  EXPECT_EQ(before, host.bytes);
  EXPECT_TRUE(host.drawn.empty());
  // A background of the same one-pixel width does draw, so the limit belongs to the button and not
  // to the surface.
  CAlertBackground line(0, {10, 10, 11, 40}, 0xFF000000);
  line.Draw(&host);
  EXPECT_NE(before, host.bytes);
}

TEST(AlertCtl, FontFlagsChooseSizeAndStyle) {
  EXPECT_EQ(0u, AlertFontIndex(0x10));
  // 0x25 is bold plus placement bits 0x5, which do not affect the font: 0 * 3 + 1 = 1.
  EXPECT_EQ(1u, AlertFontIndex(0x25));
  EXPECT_EQ(2u, AlertFontIndex(0x60));  // underline wins over bold
  EXPECT_EQ(4u, AlertFontIndex(0xA0));
  EXPECT_EQ(8u, AlertFontIndex(0x1C0));  // large wins over middle
}

}  // namespace
