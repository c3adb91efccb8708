#include <cmath>
#include <functional>
#include <map>

#include "base/rtl/log.h"
#include "engine/frame/inputtest.h"

using namespace FrameTest;

namespace {

typedef std::vector<std::string> Lines;

// What the test procedures received: "<frame> down|move|up|wheel|look
// <inside>", "<frame> hover|target <0|1>", "<frame> over|drop", "<frame>
// feedback|end <result>", "<frame> key <key>".
Lines g_got;

std::string S(FrameId f, const std::string& what) { return std::to_string(f) + " " + what; }

void Record(const FrameMsgHdr* hdr, void* data) {
  FrameId f = hdr->frameId;
  auto    m = [&](const char* name) { g_got.push_back(S(f, std::string(name) + " " + std::to_string(((FrameMouseMsg*)data)->inside))); };
  switch (hdr->msgId) {
    case FRAME_MSG_MOUSE_DOWN: m("down"); break;
    case FRAME_MSG_MOUSE_MOVE: m("move"); break;
    case FRAME_MSG_MOUSE_UP: m("up"); break;
    case FRAME_MSG_MOUSE_WHEEL: m("wheel"); break;
    case FRAME_MSG_MOUSE_LOOK_MOVE: m("look"); break;
    case FRAME_MSG_MOUSE_HOVER: g_got.push_back(S(f, "hover " + std::to_string((uintptr_t)data))); break;
    case FRAME_MSG_DRAG_HOVER: g_got.push_back(S(f, "target " + std::to_string((uintptr_t)data))); break;
    case FRAME_MSG_DRAG_OVER: g_got.push_back(S(f, "over")); break;
    case FRAME_MSG_DROP: g_got.push_back(S(f, "drop")); break;
    case FRAME_MSG_DRAG_FEEDBACK:
      g_got.push_back(S(f, "feedback " + std::to_string(((FrameDragMsg*)data)->result)));
      break;
    case FRAME_MSG_DRAG_END: g_got.push_back(S(f, "end " + std::to_string(((FrameDragMsg*)data)->result))); break;
    case FRAME_MSG_KEY_DOWN: g_got.push_back(S(f, "key " + std::to_string(((FrameKeyRecord*)data)->key))); break;
    default: break;
  }
}

class FrameMouse : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    g_got.clear();
    onMessage = nullptr;
    for (Hook& h : g_hooks)
      h = [this](const FrameMsgHdr* hdr, void* data, void* result) {
        Record(hdr, data);
        return onMessage ? onMessage(hdr, data, result) : 0;
      };
    FrameGetScreenSize(&screen);
  }
  void TearDown() override {
    onMessage = nullptr;
    InputFixture::TearDown();
  }
  // A frame at (x, y) of the given size, in UI units.
  FrameId Box(float x, float y, float w, float h, FrameId parent = 0, uint32_t styles = 0) {
    FrameId f = FrameCreate(parent, styles, 0, ProcA, 0, nullptr);
    FrameSetRectOrigin(f, FramePoint{x, y}, FramePoint{w, h});
    FrameLayoutPass();
    return f;
  }
  EventMouse At(float x, float y, uint32_t button, uint32_t buttons) {
    return EventMouse{button, 0, x / screen.x, y / screen.y, buttons, 0};
  }
  void Move(float x, float y) {
    EventMouse e = At(x, y, 5, held);
    Dispatch(EVENT_MOUSE_MOVE, &e, sizeof(e));
  }
  void Press(float x, float y, uint32_t button = 0) {
    held |= 1u << button;
    EventMouse e = At(x, y, button, held);
    Dispatch(EVENT_MOUSE_DOWN, &e, sizeof(e));
  }
  void Release(float x, float y, uint32_t button = 0) {
    held &= ~(1u << button);
    EventMouse e = At(x, y, button, held);
    Dispatch(EVENT_MOUSE_UP, &e, sizeof(e));
  }
  Lines Take() {
    Lines out;
    out.swap(g_got);
    return out;
  }

  FramePoint                                                   screen = {0, 0};
  uint32_t                                                     held   = 0;
  std::function<int(const FrameMsgHdr*, void*, void*)>         onMessage;
};

TEST_F(FrameMouse, APressCapturesTheMouseUntilItsRelease) {
  FrameId a = Box(0, 0, 100, 100), b = Box(200, 0, 100, 100);
  Move(50, 50);
  EXPECT_EQ(FrameGetMouseOver(), a);
  EXPECT_TRUE(FrameIsMouseOver(a));
  Take();
  Press(50, 50);
  Move(250, 50);
  // The second button goes to the same frame although b lies under it.
  Press(250, 50, 1);
  Release(250, 50);
  Release(250, 50, 1);
  EXPECT_EQ(Take(), (Lines{S(a, "down 1"), S(a, "move 0"), S(a, "down 1"), S(a, "up 0"), S(a, "up 0")}));
  EXPECT_EQ(FrameGetRecord(a)->mouse.buttonState, 0u);
  Move(250, 50);
  EXPECT_EQ(Take(), (Lines{S(a, "hover 0"), S(b, "hover 1"), S(b, "move 1")}));
  // Outside the window nothing is under the mouse.
  EventMouse outside = {5, 0, INFINITY, INFINITY, 0, 0};
  Dispatch(EVENT_MOUSE_MOVE, &outside, sizeof(outside));
  EXPECT_EQ(FrameGetMouseOver(), 0u);
}

TEST_F(FrameMouse, EachButtonNeedsItsOwnFlag) {
  FrameId f = Box(0, 0, 100, 100);
  // The events number the middle button 1 and the right button 2.
  Press(50, 50, 2);
  Release(50, 50, 2);
  Press(50, 50, 1);
  Release(50, 50, 1);
  EXPECT_TRUE(Take().empty());
  FrameSetMouseFlags(f, FRAME_MOUSE_RIGHT, 0);
  Press(50, 50, 2);
  Release(50, 50, 2);
  Press(50, 50, 1);
  Release(50, 50, 1);
  FrameSetMouseFlags(f, FRAME_MOUSE_MIDDLE, FRAME_MOUSE_RIGHT);
  Press(50, 50, 1);
  EXPECT_EQ(Take(), (Lines{S(f, "hover 1"), S(f, "down 1"), S(f, "up 1"), S(f, "hover 0"), S(f, "hover 1"),
                           S(f, "down 1")}));
}

TEST_F(FrameMouse, ModalShieldsTransparencyAndNonClientAreas) {
  FrameId below = Box(0, 0, 300, 300);
  FrameId glass = Box(0, 0, 100, 100);
  FrameSetMouseFlags(glass, 0, FRAME_MOUSE_HOVER);
  Move(50, 50);
  EXPECT_EQ(FrameGetMouseOver(), below);
  // A non-client element: the frame is hit but not hovered, and gets no press.
  FrameId titled = FrameCreate(0, 0, 0, ProcB, 0, nullptr);
  FrameSetRectOrigin(titled, FramePoint{200, 200}, FramePoint{50, 50});
  FrameLayoutPass();
  g_hooks[1] = [](const FrameMsgHdr* hdr, void* data, void*) {
    Record(hdr, data);
    if (hdr->msgId == FRAME_MSG_HIT_TEST)
      *((FrameHitTestMsg*)data)->code = 2;
    return 0;
  };
  Press(220, 220);
  Release(220, 220);
  EXPECT_EQ(FrameGetMouseOver(), 0u);
  Take();
  // Nothing under a modal frame is hit, even where the modal frame is not.
  Box(250, 250, 10, 10, 0, FRAME_STYLE_MODAL);
  Move(50, 50);
  Press(50, 50);
  EventMouse wheel = At(50, 50, 120, held);
  Dispatch(EVENT_MOUSE_WHEEL, &wheel, sizeof(wheel));
  EXPECT_EQ(FrameGetMouseOver(), 0u);
  EXPECT_TRUE(Take().empty());
}

TEST_F(FrameMouse, DropsGoToAcceptingTargetsOnly) {
  FrameId source = Box(0, 0, 100, 100), target = Box(200, 0, 100, 100);
  FrameSetMouseFlags(target, FRAME_MOUSE_DROP, 0);
  uint32_t answer = 0;
  onMessage       = [&](const FrameMsgHdr* hdr, void* data, void*) {
    if (hdr->msgId == FRAME_MSG_DRAG_OVER && hdr->frameId == target)
      *(uint32_t*)((FrameDragMsg*)data)->result = answer;
    return 0;
  };
  for (uint32_t accept : {7u, 0u}) {
    answer = accept;
    Move(50, 50);
    Press(50, 50);
    uint32_t payload = 0x1234;
    FrameDragBegin(source, 0, 0, 5, &payload, sizeof(payload));
    payload = 0;  // the drag keeps its own copy
    Take();
    Move(250, 50);
    Release(250, 50);
    std::string a = std::to_string(accept);
    Lines expected = {S(target, "target 1"), S(target, "over"), S(source, "feedback " + a), S(target, "over")};
    if (accept)
      expected.push_back(S(target, "drop"));
    expected.push_back(S(source, "end " + a));
    expected.push_back(S(target, "target 0"));
    expected.push_back(S(source, "up 0"));
    EXPECT_EQ(Take(), expected) << "answer " << accept;
  }
}

TEST_F(FrameMouse, TheCancelKeyEndsADragOrClosesTheMenu) {
  FrameId source = Box(0, 0, 100, 100);
  FrameId hotkey = Box(300, 300, 10, 10);
  FrameRegisterKey(hotkey, 9, 0);
  FrameDragBegin(source, 0, 0, 0, nullptr, 0);
  Take();
  EventKey esc = {9, 0, 0};
  Dispatch(EVENT_KEY_DOWN, &esc, sizeof(esc));
  Dispatch(EVENT_KEY_UP, &esc, sizeof(esc));
  EXPECT_EQ(Take(), (Lines{S(source, "end 0")}));
  FrameId menu = Box(0, 0, 50, 50, 0, FRAME_STYLE_EPHEMERAL | FRAME_STYLE_POPUP);
  FrameId item = Box(0, 0, 10, 10, menu);
  Dispatch(EVENT_KEY_DOWN, &esc, sizeof(esc));
  Dispatch(EVENT_KEY_UP, &esc, sizeof(esc));
  EXPECT_FALSE(FrameIsValid(menu));
  EXPECT_FALSE(FrameIsValid(item));
  // Without either the key goes on.
  Dispatch(EVENT_KEY_DOWN, &esc, sizeof(esc));
  EXPECT_EQ(Take(), (Lines{S(hotkey, "key 9")}));
  // A click on nothing (the root) closes a menu; a click inside it does not.
  FrameId owner = Box(0, 0, 10, 10);
  menu          = Box(0, 0, 50, 50, owner, FRAME_STYLE_EPHEMERAL | FRAME_STYLE_POPUP);
  FrameSetRectOrigin(menu, FramePoint{0, 0}, FramePoint{50, 50});
  FrameLayoutPass();
  Press(40, 40);
  Release(40, 40);
  EXPECT_TRUE(FrameIsValid(menu));
  Press(1000, 900);
  Release(1000, 900);
  EXPECT_FALSE(FrameIsValid(menu));
}

TEST_F(FrameMouse, DisabledOrDestroyedFramesLetGo) {
  FrameId f = Box(0, 0, 100, 100);
  Press(50, 50);
  Take();
  FrameEnable(f, false);
  EXPECT_EQ(Take(), (Lines{S(f, "up 0"), S(f, "hover 0")}));
  Release(50, 50);
  EXPECT_TRUE(Take().empty());
  FrameEnable(f, true);
  Press(50, 50);
  FrameDestroy(f);
  Release(50, 50);
  Move(50, 50);
  EXPECT_EQ(FrameGetMouseOver(), IFrame::Root()->msg.frameId);
}

TEST_F(FrameMouse, AViewportOfNoWidthMapsToZero) {
  FrameId v = Box(0, 0, 100, 100, 0, FRAME_STYLE_VIEWPORT);
  float   x = NAN;
  onMessage = [&](const FrameMsgHdr* hdr, void* data, void*) {
    if (hdr->msgId == FRAME_MSG_MOUSE_MOVE || hdr->msgId == FRAME_MSG_MOUSE_DOWN)
      x = ((FrameMouseMsg*)data)->x;
    return 0;
  };
  Press(75, 50);
  EXPECT_FLOAT_EQ(x, 0.5f);
  FrameSetSize(v, FramePoint{0, 100});
  FrameLayoutPass();
  Move(75, 50);
  EXPECT_EQ(x, 0.0f);
}

TEST_F(FrameMouse, ExtraButtonsAreKeysAndUnusableEventsAreDropped) {
  FrameId f = Box(0, 0, 100, 100);
  FrameSetFocus(f);
  Press(50, 50, 3);
  Release(50, 50, 3);
  EXPECT_EQ(Take(), (Lines{S(f, "key 110")}));
  LogCapture log;
  EventMouse bad = At(50, 50, 7, 0);
  Dispatch(EVENT_MOUSE_DOWN, &bad, sizeof(bad));
  EventMouse look = At(1, 1, 5, 0);
  Dispatch(EVENT_MOUSE_LOOK_MOVE, &look, sizeof(look));
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(log.lines.size(), 2u);
  // With a held button the look move reaches the frame holding it.
  Press(50, 50);
  look.buttons = 1;
  Dispatch(EVENT_MOUSE_LOOK_MOVE, &look, sizeof(look));
  EXPECT_EQ(Take(), (Lines{S(f, "hover 1"), S(f, "down 1"), S(f, "look 0")}));
}

TEST_F(FrameMouse, AnInputResetReleasesHeldKeysAndButtonsOnce) {
  FrameId a = Box(0, 0, 100, 100), b = Box(200, 0, 100, 100), c = Box(400, 0, 100, 100);
  FrameSetMouseFlags(a, FRAME_MOUSE_RIGHT, 0);
  FrameRegisterKey(b, 20, 0);
  FrameRegisterKey(b, 21, 0);
  FrameSetFocus(c);
  Lines keysUp;
  onMessage = [&](const FrameMsgHdr* hdr, void* data, void*) {
    if (hdr->msgId == FRAME_MSG_KEY_UP)
      keysUp.push_back(S(hdr->frameId, "key up " + std::to_string(((FrameKeyRecord*)data)->key)));
    return 0;
  };
  Press(50, 50);
  Press(50, 50, 2);
  Press(50, 50, 3);  // an extra button: a key, to the focus
  EventKey k = {20, 0, 0};
  Dispatch(EVENT_KEY_DOWN, &k, sizeof(k));
  FrameSetFocus(0);
  EventKey k2 = {21, 0, 0};
  Dispatch(EVENT_KEY_DOWN, &k2, sizeof(k2));
  FrameDragBegin(a, 0, 0, 0, nullptr, 0);
  Take();
  FrameResetInput();
  EXPECT_EQ(keysUp, (Lines{S(c, "key up 20"), S(b, "key up 21"), S(c, "key up 110")}));
  EXPECT_EQ(Take(), (Lines{S(a, "up 0"), S(a, "up 0"), S(a, "end 0")}));
  EXPECT_EQ(FrameGetRecord(a)->mouse.buttonState, 0u);
  // The platform's later releases find nothing held.
  keysUp.clear();
  Dispatch(EVENT_KEY_UP, &k, sizeof(k));
  Dispatch(EVENT_KEY_UP, &k2, sizeof(k2));
  Release(50, 50, 3);
  Release(50, 50, 2);
  Release(50, 50);
  EXPECT_TRUE(keysUp.empty());
  EXPECT_TRUE(Take().empty());
  // A new press is a press of its own.
  Press(50, 50);
  Release(50, 50);
  EXPECT_EQ(Take(), (Lines{S(a, "down 1"), S(a, "up 1")}));
}

TEST_F(FrameMouse, AnInputResetSurvivesHandlersDestroyingFrames) {
  FrameId a = Box(0, 0, 100, 100), b = Box(10, 10, 50, 50, a);
  FrameSetMouseFlags(b, FRAME_MOUSE_RIGHT, 0);
  FrameRegisterKey(a, 20, 0);
  EventKey k = {20, 0, 0};
  Press(20, 20);
  Press(20, 20, 2);
  Dispatch(EVENT_KEY_DOWN, &k, sizeof(k));
  // The key's release destroys both frames before their buttons go up.
  onMessage = [&](const FrameMsgHdr* hdr, void*, void*) {
    if (hdr->msgId == FRAME_MSG_KEY_UP)
      FrameDestroy(a);
    return 0;
  };
  Take();
  FrameResetInput();
  EXPECT_FALSE(FrameIsValid(a));
  EXPECT_FALSE(FrameIsValid(b));
  onMessage = nullptr;
  Take();
  Release(20, 20, 2);
  Release(20, 20);
  Move(20, 20);
  EXPECT_EQ(FrameGetMouseOver(), IFrame::Root()->msg.frameId);
}

// The topmost frame whose answer is non-zero wins: a frame may claim points
// outside its rectangle, or refuse points inside it, by its answer to either
// hit-test message; each gets the point relative to its own origin.
TEST_F(FrameMouse, FramesAnswerTheHitTestForThemselves) {
  FrameId    below   = Box(100, 0, 100, 100);
  FrameId    claimer = Box(0, 0, 50, 50);  // drawn above below
  FrameId    root    = IFrame::Root()->msg.frameId;
  uint32_t   frameAnswer = 0, clientAnswer = 1;  // 0: keep the code as it came
  FramePoint point = {-1, -1}, size = {-1, -1};
  onMessage = [&](const FrameMsgHdr* hdr, void* data, void*) {
    FrameHitTestMsg* test = (FrameHitTestMsg*)data;
    if (hdr->frameId != claimer)
      return 0;
    if (hdr->msgId == FRAME_MSG_HIT_TEST) {
      point = test->point;
      size  = test->size;
      if (frameAnswer)
        *test->code = frameAnswer == 9 ? 0 : frameAnswer;
    } else if (hdr->msgId == FRAME_MSG_HIT_TEST_CLIENT && !clientAnswer) {
      *test->code = 0;
    }
    return 0;
  };
  struct Case {
    const char* what;
    uint32_t    frameAnswer, clientAnswer;
    float       x, y;
    FrameId     hover;
  };
  const Case cases[] = {
      {"the rectangle decides", 0, 1, 25, 25, claimer},
      {"the rectangle decides below", 0, 1, 150, 50, below},
      {"a claim outside the rectangle", 1, 1, 150, 50, claimer},
      {"a claim outside everything", 1, 1, 400, 300, claimer},
      {"a refusal inside the rectangle", 9, 1, 25, 25, root},
      {"a refusal of the client area", 0, 0, 25, 25, root},
      {"a claim refused as client area", 1, 0, 150, 50, below},
      {"a non-client element: hit, not hovered", 2, 1, 150, 50, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frameAnswer  = c.frameAnswer;
    clientAnswer = c.clientAnswer;
    Move(c.x, c.y);
    EXPECT_EQ(FrameGetMouseOver(), c.hover);
    EXPECT_EQ(point.x, c.x);
    EXPECT_EQ(point.y, c.y);
    EXPECT_EQ(size.x, 50);
    EXPECT_EQ(size.y, 50);
  }
}

// The hit test follows every change of a frame's classes, class flags and
// rectangle, also one made by a handler during the hit test itself; a frame
// with the default class alone answers by its rectangle, and the default
// class passes the test on to a class below it.
TEST_F(FrameMouse, HitTestsFollowClassesFlagsAndRectangles) {
  FrameId  below = Box(100, 0, 100, 100);
  FrameId  plain = FrameCreate(0, 0, 0, FrameDefProc, 0, nullptr);
  FrameSetRectOrigin(plain, FramePoint{0, 0}, FramePoint{50, 50});
  FrameLayoutPass();
  uint32_t seenFlags = 0, seenIndex = 99;
  auto     claim     = [&](const FrameMsgHdr* hdr, void* data, void*) {
    if (hdr->msgId == FRAME_MSG_HIT_TEST) {
      *((FrameHitTestMsg*)data)->code = 1;
      seenFlags                       = hdr->classFlags;
      seenIndex                       = hdr->reserved;
    }
    return 0;
  };
  Move(25, 25);
  EXPECT_EQ(FrameGetMouseOver(), plain);
  Move(150, 50);
  EXPECT_EQ(FrameGetMouseOver(), below);

  g_hooks[1] = claim;
  uint32_t index = FrameSubclass(plain, ProcB, 0x5);
  Move(150, 40);
  EXPECT_EQ(FrameGetMouseOver(), plain);
  EXPECT_EQ(seenFlags, 0x5u | CLASS_FLAG_DISPATCHABLE);
  EXPECT_EQ(seenIndex, index);
  FrameSetClassFlags(plain, ProcB, 0x30, 0x4);
  Move(150, 50);
  EXPECT_EQ(seenFlags, 0x31u | CLASS_FLAG_DISPATCHABLE);
  FrameUnsubclass(plain, index);
  Move(150, 40);
  EXPECT_EQ(FrameGetMouseOver(), below);

  FrameSetRectOrigin(plain, FramePoint{0, 200}, FramePoint{50, 50});
  FrameLayoutPass();
  Move(25, 25);
  EXPECT_EQ(FrameGetMouseOver(), IFrame::Root()->msg.frameId);
  Move(25, 225);
  EXPECT_EQ(FrameGetMouseOver(), plain);

  // The topmost frame's handler gives a lower frame a claiming class: the
  // same walk asks the new class.
  FrameId top = Box(300, 300, 10, 10);
  g_hooks[2]  = claim;
  bool given  = false;
  onMessage   = [&](const FrameMsgHdr* hdr, void*, void*) {
    if (hdr->msgId == FRAME_MSG_HIT_TEST && hdr->frameId == top && !given) {
      given = true;
      FrameSubclass(plain, ProcC, 0);
    }
    return 0;
  };
  Move(150, 60);
  EXPECT_TRUE(given);
  EXPECT_EQ(FrameGetMouseOver(), plain);
  onMessage = nullptr;

  // The default class on top of a claiming class passes the test down.
  FrameId stacked = FrameCreate(0, 0, 0, ProcD, 0, nullptr);
  FrameSetRectOrigin(stacked, FramePoint{400, 0}, FramePoint{10, 10});
  FrameLayoutPass();
  g_hooks[3] = claim;
  FrameSubclass(stacked, FrameDefProc, 0);
  Move(500, 500);
  EXPECT_EQ(FrameGetMouseOver(), stacked);
  EXPECT_EQ(seenIndex, 0u);  // the class below the default one answered
}

// The hit test beside a plain walk of the draw order written here: from the
// topmost frame down, a frame whose mask holds the test's bit and whose
// parent's clip rectangle (the screen for top-level frames and the root)
// holds the point starts with code 1 inside its rectangle, else 0, and is
// asked when it has a class of its own, which may claim points outside its
// rectangle, refuse, or answer a non-client element; code 1 is asked again
// for the client area; the first non-zero code is the hit, and a modal
// frame ends the walk. Over a generated tree of frames of every kind, some
// clipped by viewports, popups above them and a modal frame among them, for
// a grid of points: the frame under the mouse, the frame the wheel reaches,
// and every frame asked, in order. Points lie 5 units from every edge, so
// snapping clip rectangles to pixels changes nothing.
TEST_F(FrameMouse, TheHitTestAgreesWithAPlainWalkOverAGeneratedTree) {
  enum Kind { PLAIN, ASKS, CLAIMS, REFUSES, NONCLIENT, NO_HOVER, NO_WHEEL, KINDS };
  std::map<FrameId, Kind> kinds;
  uint32_t                seed = 2024;
  auto                    next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  const uint32_t both = FRAME_MOUSE_HOVER | FRAME_MOUSE_WHEEL;
  FrameId        root = IFrame::Root()->msg.frameId;
  FrameSetMouseFlags(root, both, 0);
  auto make = [&](FrameId parent, uint32_t styles, float x, float y, float w, float h) {
    Kind    kind = (Kind)next(KINDS);
    FrameId f    = FrameCreate(parent, styles, 0, kind == PLAIN ? FrameDefProc : ProcA, 0, nullptr);
    FrameSetRectOrigin(f, FramePoint{x, y}, FramePoint{w, h});
    FrameSetMouseFlags(f, both, 0);
    if (kind == NO_HOVER)
      FrameSetMouseFlags(f, 0, FRAME_MOUSE_HOVER);
    if (kind == NO_WHEEL)
      FrameSetMouseFlags(f, 0, FRAME_MOUSE_WHEEL);
    kinds[f] = kind;
    return f;
  };
  auto ten = [&](uint32_t lo, uint32_t n) { return 10.0f * (float)(lo + next(n)); };
  FrameId modal = 0;
  for (int t = 0; t < 6; ++t) {
    FrameId top = make(root, t % 2 ? FRAME_STYLE_VIEWPORT : 0, ten(0, 50), ten(0, 30), ten(10, 30), ten(10, 20));
    for (int c = 0; c < 4; ++c) {
      // Children may reach outside their parent: a viewport clips them.
      FrameId child = make(top, c == 1 ? FRAME_STYLE_VIEWPORT : 0, ten(0, 20) - 50, ten(0, 15) - 30, ten(3, 15),
                           ten(3, 10));
      for (int g = 0; g < 2; ++g)
        make(child, 0, ten(0, 10) - 20, ten(0, 10) - 20, ten(2, 8), ten(2, 8));
    }
    if (t == 3)  // in a viewport: points outside its clip pass it untested
      modal = make(top, FRAME_STYLE_MODAL, ten(0, 10), ten(0, 10), ten(5, 10), ten(5, 10));
    if (t == 4)
      for (int u = 0; u < 2; ++u)
        make(top, FRAME_STYLE_POPUP, ten(0, 60), ten(0, 40), ten(5, 20), ten(5, 10));
  }
  FrameLayoutPass();
  ASSERT_NE(modal, 0u);
  for (Kind k = PLAIN; k < KINDS; k = (Kind)(k + 1)) {
    size_t n = 0;
    for (const auto& [f, kind] : kinds)
      n += kind == k;
    ASSERT_GE(n, 3u) << "kind " << k;
  }

  Lines asked;
  onMessage = [&](const FrameMsgHdr* hdr, void* data, void*) {
    if (hdr->msgId != FRAME_MSG_HIT_TEST && hdr->msgId != FRAME_MSG_HIT_TEST_CLIENT)
      return 0;
    FrameHitTestMsg* test = (FrameHitTestMsg*)data;
    if (hdr->msgId == FRAME_MSG_HIT_TEST_CLIENT) {
      asked.push_back(S(hdr->frameId, "client"));
      return 0;
    }
    asked.push_back(S(hdr->frameId, "ask"));
    bool inside = test->point.x >= 0 && test->point.x < test->size.x && test->point.y >= 0 &&
                  test->point.y < test->size.y;
    switch (kinds[hdr->frameId]) {
      case CLAIMS:  // also 30 units right of its rectangle
        if (test->point.x >= test->size.x && test->point.x < test->size.x + 30 && test->point.y >= 0 &&
            test->point.y < test->size.y)
          *test->code = 1;
        break;
      case REFUSES: *test->code = 0; break;
      case NONCLIENT:
        if (inside)
          *test->code = 12;
        break;
      default: break;
    }
    return 0;
  };

  // The plain walk.
  auto in = [](const MathRect& r, float x, float y) { return r.x0 <= x && x < r.x1 && r.y0 <= y && y < r.y1; };
  auto walk = [&](float x, float y, uint32_t bit, Lines* expectAsked, uint32_t* code) {
    uint32_t      count = 0;
    Frame* const* list  = FrCacheGetDrawList(&count);
    MathRect      scr   = {0, 0, screen.x, screen.y};
    *code               = 0;
    for (uint32_t i = count; i--;) {
      const Frame* f    = list[i];
      FrameId      id   = f->msg.frameId;
      Kind         kind = kinds.count(id) ? kinds[id] : PLAIN;
      bool takes = !(bit == FRAME_MOUSE_HOVER && kind == NO_HOVER) && !(bit == FRAME_MOUSE_WHEEL && kind == NO_WHEEL);
      FrameId  parent = FrameGetParent(id);
      MathRect bounds = !parent || (f->styles & FRAME_STYLE_TOP_LEVEL_MASK) ? scr : FrameGetRecord(parent)->m_clipRect;
      if (takes && in(bounds, x, y)) {
        const MathRect& r = f->m_rect;
        uint32_t        c = in(r, x, y) ? 1 : 0;
        if (kind != PLAIN && id != root) {
          expectAsked->push_back(S(id, "ask"));
          if (kind == CLAIMS && x >= r.x1 && x < r.x1 + 30 && y >= r.y0 && y < r.y1)
            c = 1;
          if (kind == REFUSES)
            c = 0;
          if (kind == NONCLIENT && c == 1)
            c = 12;
          if (c == 1)
            expectAsked->push_back(S(id, "client"));
        }
        if (c) {
          *code = c;
          return id;
        }
      }
      if (f->styles & FRAME_STYLE_MODAL)
        break;
    }
    return (FrameId)0;
  };

  size_t hits[KINDS + 1] = {}, claimed = 0, none = 0;
  auto   grid = [&] {
    for (float y = 5; y < 500; y += 20)
      for (float x = 5; x < 800; x += 20) {
        SCOPED_TRACE(testing::Message() << "at " << x << ", " << y);
        for (uint32_t bit : {FRAME_MOUSE_HOVER, FRAME_MOUSE_WHEEL}) {
          Lines    expect;
          uint32_t code  = 0;
          FrameId  under = walk(x, y, bit, &expect, &code);
          asked.clear();
          Take();
          if (bit == FRAME_MOUSE_HOVER) {
            Move(x, y);
            EXPECT_EQ(FrameGetMouseOver(), code == 1 ? under : 0);
          } else {
            EventMouse e = At(x, y, 0, 0);
            Dispatch(EVENT_MOUSE_WHEEL, &e, sizeof(e));
            EXPECT_EQ(Take(), under && kinds.count(under) && kinds[under] != PLAIN ? Lines{S(under, "wheel 1")}
                                                                                   : Lines{});
          }
          EXPECT_EQ(asked, expect);
          hits[!under ? KINDS : under == root ? REFUSES : kinds[under]]++;
          claimed += under && !in(FrameGetRecord(under)->m_rect, x, y);
          none += !under;
        }
      }
  };
  grid();
  EXPECT_GT(none, 0u);  // below the modal frame
  FrameDestroy(modal);
  grid();
  // The grid meets every outcome (a refusing frame is never hit: its slot
  // counts the root, the last slot no hit at all).
  for (size_t k = 0; k <= KINDS; ++k)
    EXPECT_GT(hits[k], 0u) << "kind " << k;
  EXPECT_GT(claimed, 0u);
}

// Every handler destroys a frame: the routing must stay clean.
TEST_F(FrameMouse, HandlersDestroyingFramesInsideEveryMessage) {
  for (uint32_t victimMsg : {FRAME_MSG_HIT_TEST, FRAME_MSG_HIT_TEST_CLIENT, FRAME_MSG_MOUSE_HOVER,
                             FRAME_MSG_MOUSE_DOWN, FRAME_MSG_MOUSE_MOVE, FRAME_MSG_MOUSE_UP, FRAME_MSG_MOUSE_WHEEL,
                             FRAME_MSG_DRAG_OVER, FRAME_MSG_DRAG_HOVER, FRAME_MSG_DRAG_END}) {
    SCOPED_TRACE(victimMsg);
    FrameId parent = Box(0, 0, 200, 200);
    FrameId child  = Box(0, 0, 100, 100, parent);
    FrameId target = Box(300, 0, 100, 100);
    FrameSetMouseFlags(child, FRAME_MOUSE_WHEEL | FRAME_MOUSE_DROP, 0);
    FrameSetMouseFlags(target, FRAME_MOUSE_DROP, 0);
    onMessage = [&](const FrameMsgHdr* hdr, void*, void*) {
      if (hdr->msgId == victimMsg && FrameIsValid(parent))
        FrameDestroy(parent);
      return 0;
    };
    Move(50, 50);
    Press(50, 50);
    Move(60, 60);
    EventMouse wheel = At(50, 50, 120, held);
    Dispatch(EVENT_MOUSE_WHEEL, &wheel, sizeof(wheel));
    Release(60, 60);
    if (FrameIsValid(child)) {
      Press(50, 50);
      FrameDragBegin(child, 0, 0, 0, nullptr, 0);
      Move(350, 50);
      Move(50, 50);
      Release(50, 50);
    }
    onMessage = nullptr;
    if (FrameIsValid(parent))
      FrameDestroy(parent);
    FrameDestroy(target);
    Move(500, 500);
    EXPECT_EQ(FrameGetMouseOver(), IFrame::Root()->msg.frameId);
  }
}

// The frame system installs its event handlers at start and removes them at
// shut-down: after a restart in the same event context each event is handled
// once, and between a stop and a start by nothing.
TEST_F(FrameMouse, ARestartInTheSameContextHandlesEachEventOnce) {
  for (int round = 0; round < 2; ++round) {
    FrameShutdown();
    IFrame::ReleaseFreedIds();
    Move(50, 50);
    EventKey k = {40, 0, 0};
    Dispatch(EVENT_KEY_DOWN, &k, sizeof(k));
    Dispatch(EVENT_KEY_UP, &k, sizeof(k));
    GrDouble::Reset();
    FrameInit(GrDouble::Device());
    FrameOnSizeEvent(1920, 1080);
    FrameGetScreenSize(&screen);
    FrameId f = Box(0, 0, 100, 100);
    FrameSetFocus(f);
    Take();
    Move(50, 50);
    Move(60, 50);
    Dispatch(EVENT_KEY_DOWN, &k, sizeof(k));
    Dispatch(EVENT_KEY_UP, &k, sizeof(k));
    EXPECT_EQ(Take(), (Lines{S(f, "hover 1"), S(f, "move 1"), S(f, "move 1"), S(f, "key 40")})) << round;
    FrameSetFocus(0);
  }
}

}  // namespace
