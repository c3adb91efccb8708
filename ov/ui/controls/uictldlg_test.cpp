// The dialog frame on the real frame system, driven by input through the
// event system: insets, art, hit tests and the close box as
// gen_ctlcore_tables.py works them out, the title text, the highlight, the
// moved-or-resized report and the cancel key under preference 69.
#include "engine/dialog/dlgmsg.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlint.h"
#include "ov/ui/controls/uictltest.h"

namespace {

// Counts the content builds of the frames below the dialog frame.
uint32_t s_builds;
int BaseProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Counts only builds that UiCtlDlgProc has passed on, since that procedure is subclassed over
  // this one.
  if (hdr->msgId == FRAME_MSG_BUILD_CONTENT)
    ++s_builds;
  return FrameCallNextProc(hdr, data, result);
}

// Hears the moved-or-resized report.
std::vector<uintptr_t> s_reports;
int ListenerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == UI_MSG_DLG_MOVED)
    s_reports.push_back(reinterpret_cast<uintptr_t>(data));
  return FrameCallNextProc(hdr, data, result);
}

// Rectangles are snapped to whole pixels of the 800 x 600 screen.
constexpr float kSnap = 1.5f;

class UiCtlDlgTest : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    // Both are file statics that outlive a test, so each test starts them afresh.
    s_builds = 0;
    s_reports.clear();
  }
  // A 200 x 150 dialog at (100, 100) of the parent.
  FrameId Dialog(uint32_t flags) {
    // Takes a new child code each time, so a test can hold several dialogs under the same parent.
    FrameId dlg = FrameCreate(parent, 0, code++, BaseProc, 0, nullptr);
    // The flags go in with the subclass and so become the classFlags UiCtlDlgProc reads, not the
    // style of the frame itself.
    FrameSubclass(dlg, UiCtlDlgProc, flags);
    FrameSetRectOrigin(dlg, FramePoint{100, 100}, FramePoint{200, 150});
    Run();
    return dlg;
  }
  // The frame rectangle relative to the client origin.
  static MathRect FrameRect(FrameId dlg) {
    // Drawn rectangles are relative to the client origin, so the frame's screen rectangle is
    // shifted to match before the two are compared.
    MathRect r, c;
    FrameGetRect(&r, dlg);
    FrameGetClientRect(&c, dlg);
    return {r.x0 - c.x0, r.y0 - c.y0, r.x1 - c.x0, r.y1 - c.y0};
  }

  int32_t code = 1;
};

TEST_F(UiCtlDlgTest, InsetsFollowTheFlags) {
  for (const DlgInsetCase& c : kDlgInsetCases) {
    FrameId  dlg = Dialog(c.flags);
    MathRect insets = {0, 0, 0, 0};
    // The value 1 shows that the dialog answered the question itself.
    EXPECT_EQ(1, Send(dlg, FRAME_MSG_GET_INSETS, nullptr, &insets));
    EXPECT_EQ((std::vector<float>{c.left, c.bottom, c.right, c.top}),
              (std::vector<float>{insets.x0, insets.y0, insets.x1, insets.y1}))
        << "flags " << c.flags;
    FrameDestroy(dlg);
  }
}

TEST_F(UiCtlDlgTest, BodyArtTitleStripTintAndHighlight) {
  const uint32_t kHighlight = 0xBE20A040;
  for (const DlgArtCase& c : kDlgArtCases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " highlighted " << c.highlighted);
    FrameId dlg = Dialog(c.flags);
    if (c.highlighted) {
      uint32_t color = kHighlight;
      FrameSendMessage(dlg, UI_DLG_MSG_SET_HIGHLIGHT, &color, nullptr);
      Run();
    }
    std::vector<UiDrawn> body = UiDrawing(dlg, 1);
    MathRect             fr = FrameRect(dlg);
    // The same overhang that Build gives the art: 3 at the sides, 5 below, 12 above.
    MathRect             art = {fr.x0 - 3, fr.y0 - 5, fr.x1 + 3, fr.y1 + 12};
    if (c.titleArt) {
      // Build adds the title strip before the body, so the strip comes first on the layer; the two
      // meet 32 below the top of the art.
      ASSERT_EQ(2u, body.size());
      EXPECT_EQ(c.titleArt, body[0].art);
      EXPECT_NEAR(art.y1 - 32, body[0].rect.y0, kSnap);
      EXPECT_NEAR(art.y1, body[0].rect.y1, kSnap);
      EXPECT_EQ(c.bodyArt, body[1].art);
      EXPECT_NEAR(art.y1 - 32, body[1].rect.y1, kSnap);
      EXPECT_NEAR(art.y0, body[1].rect.y0, kSnap);
      EXPECT_NEAR(art.x0, body[1].rect.x0, kSnap);
      EXPECT_NEAR(art.x1, body[1].rect.x1, kSnap);
    } else {
      ASSERT_EQ(1u, body.size());
      EXPECT_EQ(c.bodyArt, body[0].art);
      // A tint of 0 in the table means untinted, which is drawn as plain white.
      EXPECT_EQ(c.tint ? c.tint : 0xFFFFFFFFu, body[0].color);
      EXPECT_NEAR(art.y1, body[0].rect.y1, kSnap);
    }
    // The highlight sprite lies on layer 0 inside the body of titled dialogs;
    // its texture holds the colour in DXT's steps (5 or 6 bits a channel).
    auto highlight = [&](uint32_t drawn) {
      for (int shift = 0; shift < 32; shift += 8) {
        // Compares one 8-bit channel at a time and allows a difference of 4 either way.
        int d = (int)(drawn >> shift & 0xFF) - (int)(kHighlight >> shift & 0xFF);
        if (d < -4 || d > 4)
          return false;
      }
      return drawn != 0;
    };
    bool sprite = false;
    for (const UiDrawn& d : UiDrawing(dlg, 0))
      if (highlight(d.spriteColor)) {
        sprite = true;
        EXPECT_NEAR(art.x0 + 10, d.rect.x0, kSnap);
        EXPECT_NEAR(art.y0 + 14, d.rect.y0, kSnap);
        EXPECT_NEAR(art.y1 - 32, d.rect.y1, kSnap);
      }
    // A dialog without a title strip takes a highlight colour but draws no sprite for it.
    EXPECT_EQ(c.highlighted && c.titleArt != 0, sprite);
    FrameDestroy(dlg);
  }
}

TEST_F(UiCtlDlgTest, HitTestsOfGripCloseBoxAndCaption) {
  // Differs from the flags in the table, so the first case makes a dialog. Later cases make a new
  // one only when their flags change.
  uint32_t flags = ~0u;
  FrameId  dlg = 0;
  for (const DlgHitCase& c : kDlgHitCases) {
    if (c.flags != flags) {
      if (dlg)
        FrameDestroy(dlg);
      dlg = Dialog(flags = c.flags);
    }
    uint32_t        element = 1;
    // The size travels in the message, so a case can test any size without resizing the dialog.
    FrameHitTestMsg hit = {{c.x, c.y}, {c.width, c.height}, &element};
    Send(dlg, FRAME_MSG_HIT_TEST, &hit);
    // An element of 0 in the table means the dialog claims nothing at that point; the code then
    // reads 1.
    EXPECT_EQ(c.element ? c.element : 1u, element)
        << "flags " << c.flags << " size " << c.width << "x" << c.height << " at " << c.x << ", " << c.y;
  }
}

TEST_F(UiCtlDlgTest, CloseBoxImageFollowsHoverAndPress) {
  for (const DlgCloseBoxCase& box : kDlgCloseBoxCases) {
    FrameId  dlg = Dialog(box.flags);
    MathRect fr = FrameRect(dlg);
    MathRect screenRect;
    FrameGetRect(&screenRect, dlg);
    // The middle of the close box on the screen, and a point of the body.
    float cx = screenRect.x1 + (box.x0 + box.x1) / 2, cy = screenRect.y1 + (box.y0 + box.y1) / 2;
    // Well away from the close box, to show the image at rest and to drag off the box.
    float bx = screenRect.x0 + 60, by = screenRect.y0 + 40;
    // Takes the pressed and the tracked element, 2 being the close box and 0 none, and looks up
    // the image the table gives for that pair.
    auto  check = [&](uint32_t click, uint32_t track) {
      Run();
      const DlgCloseImageCase* expected = nullptr;
      for (const DlgCloseImageCase& c : kDlgCloseImageCases)
        if (c.click == click && c.track == track)
          expected = &c;
      // A failed assertion leaves only this lambda; the test goes on to the next pointer step.
      ASSERT_TRUE(expected);
      std::vector<UiDrawn> image = UiDrawing(dlg, 2);
      ASSERT_EQ(1u, image.size()) << "flags " << box.flags;
      EXPECT_EQ(134733u, image[0].art);
      EXPECT_FLOAT_EQ(expected->u, image[0].u) << "image " << expected->image << " flags " << box.flags;
      EXPECT_FLOAT_EQ(expected->v, image[0].v);
      EXPECT_NEAR(fr.x1 + box.x0, image[0].rect.x0, kSnap);
      EXPECT_NEAR(fr.y1 + box.y0, image[0].rect.y0, kSnap);
      EXPECT_NEAR(fr.x1 + box.x1, image[0].rect.x1, kSnap);
      EXPECT_NEAR(fr.y1 + box.y1, image[0].rect.y1, kSnap);
    };
    MoveTo(bx, by);
    check(0, 0);
    MoveTo(cx, cy);
    check(0, 2);
    PressAt(cx, cy);
    check(2, 2);
    MoveTo(bx, by);
    // Pressed, but with the pointer elsewhere: the box must look at rest again.
    check(2, 0);
    ReleaseAt(bx, by);
    check(0, 0);
    // Releasing away from the box cancels the click, so the dialog stays open.
    EXPECT_TRUE(FrameIsValid(dlg));
    // A click on it closes the dialog.
    MoveTo(cx, cy);
    PressAt(cx, cy);
    ReleaseAt(cx, cy);
    Run();
    EXPECT_FALSE(FrameIsValid(dlg));
  }
}

TEST_F(UiCtlDlgTest, TitleReadsWithTheHotKeyInBrackets) {
  FrameId      dlg = Dialog(UI_DLG_TITLE | UI_DLG_CLOSE_BOX);
  std::wstring title = Coded(L"Title"), hotkey = Coded(L"F10");
  FrameSetTitle(dlg, title.c_str());
  TextDouble::CompleteAll();
  Run();
  std::vector<UiDrawn> text = UiDrawing(dlg, 3);
  ASSERT_EQ(1u, text.size());
  EXPECT_EQ(L"Title", text[0].text);
  FrameSetHotkey(dlg, hotkey.c_str());
  TextDouble::CompleteAll();
  // Has the title layer built again, so the next drawing can include the hotkey.
  FrameInvalidate(dlg);
  Run();
  text = UiDrawing(dlg, 3);
  ASSERT_EQ(1u, text.size());
  EXPECT_EQ(L"Title  [F10]", text[0].text);
  // Dialogs without a title strip show no title.
  FrameId plain = Dialog(UI_DLG_CLOSE_BOX);
  FrameSetTitle(plain, title.c_str());
  TextDouble::CompleteAll();
  FrameInvalidate(plain);
  Run();
  EXPECT_TRUE(UiDrawing(plain, 3).empty());
}

TEST_F(UiCtlDlgTest, LongTitlesAreCutAt64CharactersNeverInsideASurrogatePair) {
  wchar_t      out[UI_DLG_TITLE_CHARS + 1];
  std::wstring a62(62, L'a');
  // No hotkey and no surrogates: 70 letters are simply cut to 64.
  UiCtlDlgComposeTitle(std::wstring(70, L'a').c_str(), L"", out);
  EXPECT_EQ(std::wstring(64, L'a'), out);
  // Only two characters are left for the two spaces and the bracket, so the bracket and the key
  // are both dropped.
  UiCtlDlgComposeTitle(a62.c_str(), L"F1", out);
  EXPECT_EQ(a62 + L"  ", out);
  // A pair whose low half would fall beyond the limit goes whole.
  std::wstring pair = std::wstring(63, L'a') + L"\xD83D\xDE00";
  // The high half would be the 64th character and the low half the 65th. The cut drops the low
  // half, and the lone high half is then removed, leaving 63.
  UiCtlDlgComposeTitle(pair.c_str(), nullptr, out);
  EXPECT_EQ(std::wstring(63, L'a'), out);
  // Here the pair takes places 63 and 64 and nothing is left over, so nothing is cut and the pair
  // stays.
  std::wstring fits = std::wstring(62, L'a') + L"\xD83D\xDE00";
  UiCtlDlgComposeTitle(fits.c_str(), L"", out);
  EXPECT_EQ(fits, out);
  // 58 letters and the three characters of the opening bracket make 61, leaving three places for
  // four halves. The second pair loses its low half, then its high half, and 63 characters remain.
  UiCtlDlgComposeTitle(std::wstring(58, L'a').c_str(), L"\xD83D\xDE00\xD83D\xDE00", out);
  EXPECT_EQ(std::wstring(58, L'a') + L"  [\xD83D", std::wstring(out).substr(0, 62));
  EXPECT_EQ(63u, std::wstring(out).size());
}

TEST_F(UiCtlDlgTest, TheSameHighlightColourInvalidatesOnce) {
  FrameId dlg = Dialog(UI_DLG_RESIZE_WIDTH);
  // Leaves out the builds made while the dialog was being created.
  s_builds = 0;
  // Two repeats must cost nothing, and the final 0 takes the highlight away, which is a change and
  // builds once more: three builds for five messages.
  uint32_t colors[] = {0xBE112233, 0xBE112233, 0xBE445566, 0xBE445566, 0};
  std::vector<uint32_t> builds;
  for (uint32_t color : colors) {
    FrameSendMessage(dlg, UI_DLG_MSG_SET_HIGHLIGHT, &color, nullptr);
    Run();
    builds.push_back(s_builds);
  }
  EXPECT_EQ((std::vector<uint32_t>{1, 1, 2, 2, 3}), builds);
  EXPECT_EQ((std::vector<uint32_t>{134731, 293020}), UiArts(dlg, 1));
}

TEST_F(UiCtlDlgTest, MovingOrResizingReportsOnceUnlessAskedNotTo) {
  FrameId listener = FrameCreate(parent, 0, 99, ListenerProc, 0, nullptr);
  FrameRegisterMessage(listener, UI_MSG_DLG_MOVED);
  // The same dialog, once reporting and once told to keep quiet, goes through the same move and
  // resize.
  for (uint32_t quiet : {0u, (uint32_t)UI_DLG_NO_MOVE_REPORT}) {
    FrameId  dlg = Dialog(UI_DLG_RESIZE_WIDTH | UI_DLG_RESIZE_HEIGHT | quiet);
    MathRect r;
    FrameGetRect(&r, dlg);
    // Dragged by the title strip.
    MoveTo(r.x0 + 50, r.y1 - 5);
    // Five below the top edge lies within the title strip of 20, so the press lands on the
    // caption.
    PressAt(r.x0 + 50, r.y1 - 5);
    // Moves in two steps, so a report for each step instead of one at the end would show in the
    // count.
    MoveTo(r.x0 + 70, r.y1 - 25);
    MoveTo(r.x0 + 90, r.y1 - 45);
    ReleaseAt(r.x0 + 90, r.y1 - 45);
    Run();
    MathRect moved;
    FrameGetRect(&moved, dlg);
    // The pointer went from 50 to 90, so the dialog moves 40 to the right.
    EXPECT_EQ(r.x0 + 40, moved.x0);
    EXPECT_EQ(quiet ? 0u : 1u, s_reports.size());
    // Resized by the grip in the lower right corner.
    FrameGetRect(&r, dlg);
    MoveTo(r.x1 - 5, r.y0 + 5);
    // Five in from the right and five up from the bottom lies within the 28 x 24 grip.
    PressAt(r.x1 - 5, r.y0 + 5);
    MoveTo(r.x1 + 25, r.y0 - 15);
    MoveTo(r.x1 + 45, r.y0 - 25);
    ReleaseAt(r.x1 + 45, r.y0 - 25);
    Run();
    MathRect sized;
    FrameGetRect(&sized, dlg);
    // The pointer went from 5 inside the right edge to 45 beyond it, which makes the dialog 50
    // wider.
    EXPECT_EQ(r.x1 - r.x0 + 50, sized.x1 - sized.x0);
    // The count includes the report of the move before it, so the resize adds exactly one.
    ASSERT_EQ(quiet ? 0u : 2u, s_reports.size());
    if (!quiet) {
      EXPECT_EQ((std::vector<uintptr_t>{dlg, dlg}), s_reports);
    }
    s_reports.clear();
    FrameDestroy(dlg);
  }
}

TEST_F(UiCtlDlgTest, Preference69TogglesTheCancelKeyOfEveryOpenDialog) {
  using Keys = std::set<std::tuple<FrameId, uint32_t, uint32_t>>;
  FrameId a = Dialog(UI_DLG_CLOSE_BOX), b = Dialog(UI_DLG_CLOSE_BOX | UI_DLG_TITLE);
  FrameId noKey = Dialog(UI_DLG_CLOSE_BOX | UI_DLG_NO_CLOSE_KEY), noBox = Dialog(UI_DLG_TITLE);
  // Gathers the registered keys of all four dialogs; the one with the key forbidden and the one
  // without a close box must never add any.
  auto    keys = [&]() {
    Keys all;
    for (FrameId f : {a, b, noKey, noBox})
      for (auto k : KeysOf(f))
        all.insert(k);
    return all;
  };
  // Each entry names the frame, key 9 (the cancel key) and 0.
  Keys both = {{a, 9u, 0u}, {b, 9u, 0u}};
  EXPECT_EQ(both, keys());
  PrefSetFlag(69, 1);
  EXPECT_EQ(Keys{}, keys());
  PrefSetFlag(5, 1);  // another flag changes nothing
  EXPECT_EQ(Keys{}, keys());
  PrefSetFlag(69, 0);
  EXPECT_EQ(both, keys());
  // A dialog opened while the preference is on has no key either.
  PrefSetFlag(69, 1);
  FrameId late = Dialog(UI_DLG_CLOSE_BOX);
  EXPECT_TRUE(KeysOf(late).empty());
  PrefSetFlag(69, 0);
  // The dialog began without the key but listens to the preference from its creation, so clearing
  // the flag gives it one.
  EXPECT_EQ((Keys{{late, 9u, 0u}}), KeysOf(late));
  // The cancel key closes the dialog.
  Key(a, 9);
  EXPECT_FALSE(FrameIsValid(a));
  // Key 8 is not the cancel key, and this dialog has no key registered, so it stays open.
  Key(noBox, 8);
  EXPECT_TRUE(FrameIsValid(noBox));
}

// The game's message dialog: the game's buttons and view subclass the
// engine's, and the view asks for the game's scroll bar.
TEST_F(UiCtlDlgTest, MessageDialogWearsTheGameButtonsAndView) {
  std::wstring text = Coded(L"Sure?");
  // The text goes in as a raw pointer, so the string must live at least until the dialog has been
  // created.
  FrameId      dlg = FrameCreate(parent, DLG_MSG_STYLE_BTN_YES | DLG_MSG_STYLE_BTN_NO, 5, UiCtlMsgDlgProc,
                                 (uintptr_t)text.c_str(), nullptr);
  for (int32_t child : {DLG_MSG_CHILD_NO, DLG_MSG_CHILD_YES})
    EXPECT_TRUE(FrameHasClass(FrameGetChild(dlg, child), UiCtlBtnProc)) << child;
  FrameId view = FrameGetChild(dlg, DLG_MSG_CHILD_VIEW);
  EXPECT_TRUE(FrameHasClass(view, UiCtlViewProc));
  FrameProc bar = nullptr;
  // The view writes its answer through the result pointer, so a bar still null would mean that
  // nobody answered.
  FrameSendMessage(view, CTL_VIEW_MSG_GET_BAR_PROC, nullptr, &bar);
  EXPECT_EQ(UiCtlScrollProc, bar);
}

}  // namespace
