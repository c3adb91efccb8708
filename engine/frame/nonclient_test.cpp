/*
 * Drives one frame with made-up mouse events and checks which messages its procedure receives and
 * where its rectangle ends up. The hook sends the frame's messages to Proc, which answers hit
 * tests from the pointer position and appends a line to a shared log for the messages under test.
 * The tests read that log through Take, which also empties it, so each expectation covers the
 * events since the previous one. Coordinates are screen units with y growing upward, and a changed
 * rectangle is read only after a layout pass. The last test leaves the mouse aside and checks the
 * decoding of titles and hot keys.
 */
#include <cmath>
#include <functional>
#include <string>

#include "engine/frame/inputtest.h"

using namespace FrameTest;

namespace {

typedef std::vector<std::string> Lines;

// A frame 200 by 100 at (100, 100) whose hit test answers: a 10-unit title
// band at the top (the close box its right-most 10 units), 5-unit edges
// left, right and bottom, the client area elsewhere.
class FrameNonclient : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    TextDouble::Reset();
    FrameGetScreenSize(&screen);
    // Set before the frame is created, so that messages passed on during creation already reach
    // Proc.
    g_hooks[0] = [this](const FrameMsgHdr* hdr, void* data, void* result) { return Proc(hdr, data, result); };
    f = FrameCreate(0, 0, 0, ProcA, 0, nullptr);
    // The frame covers x 100 to 300 and y 100 to 200, so the title band is y 190 to 200 and the
    // close box starts at x 290.
    FrameSetRectOrigin(f, FramePoint{100, 100}, FramePoint{200, 100});
    FrameLayoutPass();
  }
  void TearDown() override {
    // The hook captures this fixture, so it must not outlive it.
    g_hooks[0] = nullptr;
    TextDouble::Reset();
    InputFixture::TearDown();
  }
  int Proc(const FrameMsgHdr* hdr, void* data, void* result) {
    switch (hdr->msgId) {
      case FRAME_MSG_HIT_TEST: {
        auto* t = (FrameHitTestMsg*)data;
        // Only a code still at 1 is replaced; a different answer already in the message is kept.
        if (*t->code == 1)
          *t->code = fixedCode ? fixedCode : Code(t->point, t->size);
        break;
      }
      case FRAME_MSG_NONCLIENT: {
        auto* m = (FrameNonclientMsg*)data;
        // The logged mask has a bit for the old and the new code of the element that changed: a
        // track going from 0 to 12 gives 1 + 4096 = 4097, and one going from 2 to 12 gives 4 +
        // 4096 = 4100.
        got.push_back("nc " + std::to_string(m->changed) + " " + std::to_string(m->clickElement) + " " +
                      std::to_string(m->trackElement));
        break;
      }
      case FRAME_MSG_MOVE_START: got.push_back("move start"); break;
      case FRAME_MSG_MOVE_END: got.push_back("move end"); break;
      case FRAME_MSG_SIZE_START: got.push_back("size start"); break;
      case FRAME_MSG_SIZE_END: got.push_back("size end"); break;
      case FRAME_MSG_QUERY_CLOSE:
        got.push_back("query close");
        *(uint32_t*)result = veto;
        break;
      case FRAME_MSG_MOUSE_DOWN: got.push_back("down"); break;
      default: break;
    }
    return 0;
  }
  // The title is tested before the sides and the sides before the bottom, which settles the
  // corners: in a 200 by 100 frame (2, 95) gives 12 and (2, 2) gives 11.
  static uint32_t Code(FramePoint p, FramePoint size) {
    if (p.y >= size.y - 10)
      return p.x >= size.x - 10 ? 2 : 12;
    if (p.x < 5)
      return 11;
    if (p.x >= size.x - 5)
      return 9;
    if (p.y < 5)
      return 10;
    return 1;
  }
  // Positions travel as fractions of the screen size read in SetUp, so a test must not change the
  // screen size afterwards.
  void Mouse(uint32_t id, float x, float y, uint32_t button) {
    EventMouse e = {button, 0, x / screen.x, y / screen.y, held, 0};
    Dispatch(id, &e, sizeof(e));
  }
  void Move(float x, float y) { Mouse(EVENT_MOUSE_MOVE, x, y, 5); }
  void Press(float x, float y) {
    // Updated before the event goes out, so a press reports its own button as held and a release
    // reports it as up.
    held |= 1;
    Mouse(EVENT_MOUSE_DOWN, x, y, 0);
  }
  void Release(float x, float y) {
    held &= ~1u;
    Mouse(EVENT_MOUSE_UP, x, y, 0);
  }
  MathRect Rect() {
    FrameLayoutPass();
    MathRect r;
    FrameGetRect(&r, f);
    return r;
  }
  Lines Take() {
    Lines out;
    out.swap(got);
    return out;
  }

  FramePoint screen   = {0, 0};
  uint32_t   held     = 0;
  uint32_t   veto     = 0;
  uint32_t   fixedCode = 0;
  FrameId    f        = 0;
  Lines      got;
};

TEST_F(FrameNonclient, TheTitleMovesTheFrameOnlyPastTheThreshold) {
  Move(150, 195);
  Press(150, 195);
  EXPECT_EQ(Take(), (Lines{"nc 4097 0 12", "nc 4097 12 12"}));  // over the title, then pressed
  // Three units from the press is still within the threshold, so no message goes out and the frame
  // stays put.
  Move(153, 195);
  Move(150, 195);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(Rect().x0, 100);
  Move(155, 195);
  Move(160, 190);
  EXPECT_EQ(Take(), (Lines{"move start"}));
  EXPECT_TRUE(FrameGetRecord(f)->state & FRAME_STATE_MOVING);
  // The frame follows the full distance from the press, threshold included: (150, 195) to (160,
  // 190) turns the origin (100, 100) into (110, 95).
  MathRect r = Rect();
  EXPECT_NEAR(r.x0, 110, 0.01);
  EXPECT_NEAR(r.y0, 95, 0.01);
  EXPECT_NEAR(r.x1 - r.x0, 200, 0.01);
  EXPECT_NEAR(r.y1 - r.y0, 100, 0.01);
  Release(160, 190);
  EXPECT_EQ(Take(), (Lines{"move end", "nc 4097 0 12"}));
  EXPECT_FALSE(FrameGetRecord(f)->state & FRAME_STATE_MOVING);
}

TEST_F(FrameNonclient, AnInputResetEndsAMoveAndTheLaterReleaseDoesNothing) {
  Move(150, 195);
  Press(150, 195);
  Move(160, 190);
  Take();
  FrameResetInput();
  EXPECT_EQ(Take(), (Lines{"move end", "nc 4097 0 0"}));
  EXPECT_FALSE(FrameGetRecord(f)->state & FRAME_STATE_MOVING);
  // The mask still says the button is held, but without a new press the drag does not resume, so
  // x0 stays at 110.
  Move(180, 190);
  Release(180, 190);
  EXPECT_NEAR(Rect().x0, 110, 0.01);
  // Nothing held: the reset sends nothing.
  Take();
  FrameResetInput();
  EXPECT_TRUE(Take().empty());
}

TEST_F(FrameNonclient, EdgesResizeWithinTheLimits) {
  // The left edge dragged 250 to the right: width 10, the right edge stays.
  Move(102, 150);
  // Two units inside the left edge. The drag would leave 200 - 250 = -50 units of width, so it
  // stops at 10 and x0 at 300 - 10 = 290.
  Press(102, 150);
  Move(352, 150);
  MathRect r = Rect();
  EXPECT_NEAR(r.x1 - r.x0, 10, 0.01);
  EXPECT_NEAR(r.x0, 290, 0.01);
  EXPECT_NEAR(r.x1, 300, 0.01);
  EXPECT_NEAR(r.y1 - r.y0, 100, 0.01);
  Release(352, 150);
  Lines l = Take();
  EXPECT_EQ(std::count(l.begin(), l.end(), "size start"), 1);
  EXPECT_EQ(std::count(l.begin(), l.end(), "size end"), 1);
  EXPECT_FALSE(FrameGetRecord(f)->state & FRAME_STATE_SIZING);

  // A maximum width of 300 caps every edge; the height is not capped.
  FrameSetRectOrigin(f, FramePoint{100, 100}, FramePoint{200, 100});
  FrameSetMaxSize(f, 300, 0);
  r = Rect();
  Move(298, 150);
  Press(298, 150);
  // Asks for 200 + 300 = 500 units and gets the maximum of 300.
  Move(598, 150);
  EXPECT_NEAR(Rect().x1 - Rect().x0, 300, 0.01);
  Release(598, 150);
  Move(150, 102);
  Press(150, 102);
  // The bottom edge goes down by 100 and the height from 100 to 200; a maximum of 0 sets no cap.
  Move(150, 2);
  r = Rect();
  EXPECT_NEAR(r.y1 - r.y0, 200, 0.01);
  EXPECT_NEAR(r.y1, 200, 0.01);  // the top stays
  Release(150, 2);
}

TEST_F(FrameNonclient, TheCloseBoxClosesOnlyWhenReleasedOverIt) {
  Move(295, 195);
  Press(295, 195);
  Move(250, 195);
  Release(250, 195);
  // Over the box (track 0 to 2), pressed (click 0 to 2), off it (track 2 to
  // 12), released (click 2 to 0).
  EXPECT_EQ(Take(), (Lines{"nc 5 0 2", "nc 5 2 2", "nc 4100 2 12", "nc 5 0 12"}));
  EXPECT_TRUE(FrameIsValid(f));
  // A nonzero answer to the close query keeps the frame.
  veto = 1;
  Move(295, 195);
  Press(295, 195);
  Release(295, 195);
  EXPECT_TRUE(FrameIsValid(f));
  Lines l = Take();
  EXPECT_EQ(std::count(l.begin(), l.end(), "query close"), 1);
  veto = 0;
  // Needs no move first, as the pointer still rests on the box from the refused close.
  Press(295, 195);
  Release(295, 195);
  EXPECT_FALSE(FrameIsValid(f));
}

TEST_F(FrameNonclient, CodesOfThirtyTwoAndMoreAddNoBit) {
  fixedCode = 40;
  Move(150, 150);
  Press(150, 150);
  Move(160, 150);
  Release(160, 150);
  fixedCode = 1;
  Move(150, 150);
  // Going from 0 to 40 leaves only bit 0, going from 40 to 1 only bit 1. The press adds no line,
  // so the click element stayed 0.
  EXPECT_EQ(Take(), (Lines{"nc 1 0 40", "nc 2 0 1"}));
}

TEST_F(FrameNonclient, DisablingOrDestroyingTheFocusResetsTheElements) {
  Move(150, 195);
  Press(150, 195);
  Move(160, 195);
  Take();
  FrameEnable(f, false);
  // Both elements clear in one message, and unlike an input reset no "move end" is expected.
  EXPECT_EQ(Take(), (Lines{"nc 4097 0 0"}));
  EXPECT_FALSE(FrameGetRecord(f)->state & FRAME_STATE_MOVING);
  Release(160, 195);
  // Starting from 9 shows that the call really writes both values.
  uint32_t click = 9, track = 9;
  FrameGetNonclientElements(FrameGetRecord(f), &click, &track);
  EXPECT_EQ(click + track, 0u);
  // A handler destroying its own frame on the element change.
  FrameEnable(f, true);
  g_hooks[0] = [this](const FrameMsgHdr* hdr, void* data, void* result) {
    if (hdr->msgId == FRAME_MSG_NONCLIENT)
      FrameDestroy(hdr->frameId);
    return Proc(hdr, data, result);
  };
  // The first element change already destroys the frame; the events after it check that input
  // copes with the missing frame.
  Move(150, 195);
  Press(150, 195);
  Move(170, 195);
  Release(170, 195);
  EXPECT_FALSE(FrameIsValid(f));
}

// Each letter is raised by 0x100 and the expected texts are the plain letters, so a coded text
// cannot pass for a decoded one.
const wchar_t kOld[] = {0x100 + L'o', 0x100 + L'l', 0x100 + L'd', 0};
const wchar_t kNew[] = {0x100 + L'n', 0x100 + L'e', 0x100 + L'w', 0};
const wchar_t kKey[] = {0x100 + L'K', 0};

TEST_F(FrameNonclient, TitlesAndHotKeysDecodeApart) {
  FrameSetHotkey(f, kKey);
  EXPECT_STREQ(FrameGetTitle(f), L"");
  TextDouble::CompleteAll();
  EXPECT_STREQ(FrameGetTitle(f), L"");
  EXPECT_STREQ(FrameGetHotkey(f), L"K");
  // Two quick titles: only the newer is pending and arrives.
  FrameSetTitle(f, kOld);
  FrameSetTitle(f, kNew);
  EXPECT_EQ(TextDouble::Pending(), 1u);
  FrameRedecodeTitles();
  EXPECT_EQ(TextDouble::Pending(), 1u);
  FrameLayoutPass();
  // Cleared by hand after the layout pass, so that the bits found later come from the arriving
  // title.
  FrameGetRecord(f)->content.invalid = 0;
  EXPECT_STREQ(FrameGetTitle(f), L"");
  TextDouble::CompleteAll();
  EXPECT_STREQ(FrameGetTitle(f), L"new");
  EXPECT_STREQ(FrameGetHotkey(f), L"K");
  EXPECT_EQ(FrameGetRecord(f)->content.invalid, (1u << FRAME_CONTENT_LAYERS) - 1);
  // Asked again, the new arrival replaces the decoded text.
  FrameRedecodeTitles();
  TextDouble::CompleteAll();
  EXPECT_STREQ(FrameGetTitle(f), L"new");
  // Destruction cancels pending decodes.
  FrameSetTitle(f, kOld);
  FrameDestroy(f);
  EXPECT_EQ(TextDouble::Pending(), 0u);
  EXPECT_STREQ(FrameGetTitle(f), L"");
}

}  // namespace
