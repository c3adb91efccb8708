// Input routing with 1,000 and 10,000 frames: a mouse move that hit-tests
// the draw order and changes the hover frame, a key press and release routed
// by focus and registrations, and a pass over 10,000 timers; beside them a
// plain linear scan of the draw list for the frame under a point (the work
// a hit test cannot avoid). The frames have a procedure of their own, which
// every hit test must ask, or only the frame system's default class, whose
// answer the hit test knows without asking. Frames of their own are sent the
// hit-test message whenever the point lies within their parent's clip
// rectangle, in or out of their own (a frame may claim points outside it),
// and here the parents do not clip: every frame above the hit is asked. So
// those rows also set the move beside the scan that sends each frame it
// passes that message, through its procedure as the frame system calls it:
// the work such a hit test cannot avoid. The move and the scans are each the
// best of ten rounds of processor time taken in turn.
#include <algorithm>
#include <ctime>
#include <cstdio>

#include "base/rtl/bench.h"
#include "base/rtl/propctx.h"
#include "engine/event/event.h"
#include "engine/event/evtcontext.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"

namespace {

int Proc(const FrameMsgHdr*, void*, void*) { return 0; }

EventContext* Context() {
  static EventContext* s_ctx = [] {
    EventContext* ctx = EventContextCreate([](const EventHdr*, const void*) {}, 0, nullptr, nullptr);
    PropContextSet(static_cast<PropContext*>(ctx->prop));
    EventContextTick(ctx, 1000);
    PropContextSet(static_cast<PropContext*>(ctx->prop));
    return ctx;
  }();
  return s_ctx;
}

// Groups of 100 frames side by side, each a box of 10 x 10 children.
void Build(uint32_t count, FrameProc proc, std::vector<FrameId>* frames) {
  FrameId group = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (i % 100 == 0) {
      group = FrameCreate(0, 0, (int32_t)i, proc, 0, nullptr);
      FrameSetRectOrigin(group, FramePoint{(float)(i / 100 % 16) * 110, (float)(i / 1600 % 10) * 100},
                         FramePoint{100, 90});
    } else {
      FrameId f = FrameCreate(group, 0, (int32_t)i, proc, 0, nullptr);
      FrameSetRectOrigin(f, FramePoint{(float)(i % 10) * 9, (float)(i % 100 / 10) * 9}, FramePoint{8, 8});
      frames->push_back(f);
    }
  }
  FrameLayoutPass();
  FrCacheRender(0);
  GrDouble::EndFrame();
}

// Processor seconds per call of a and of b (std::clock: the process's
// processor time where the system keeps it), each the best of rounds of at
// least 30 ms taken in turn: on a machine busy with other work the least
// disturbed round counts, and both see the same conditions.
template <class A, class B, class C>
void BestOfRounds(A a, B b, C c, double* ta, double* tb, double* tc) {
  // Reading the processor time is a system call: it is read after batches
  // of calls, each twice as long as the one before.
  auto round = [](auto& fn) {
    unsigned     runs = 0, batch = 1;
    std::clock_t start = std::clock();
    double       elapsed;
    do {
      for (unsigned i = 0; i < batch; ++i)
        fn();
      runs += batch;
      batch *= 2;
      elapsed = (double)(std::clock() - start) / CLOCKS_PER_SEC;
    } while (elapsed < 0.03);
    return elapsed / runs;
  };
  *ta = *tb = *tc = 1e9;
  for (int i = 0; i < 10; ++i) {
    *ta = std::min(*ta, round(a));
    *tb = std::min(*tb, round(b));
    *tc = std::min(*tc, round(c));
  }
}

// The topmost frame whose rectangle holds the point, by rectangles alone.
Frame* Scan(const FramePoint& p) {
  uint32_t      n    = 0;
  Frame* const* list = FrCacheGetDrawList(&n);
  for (uint32_t i = n; i--;) {
    const MathRect& r = list[i]->m_rect;
    if (r.x0 <= p.x && p.x < r.x1 && r.y0 <= p.y && p.y < r.y1)
      return list[i];
  }
  return nullptr;
}

// The same scan sending each frame it passes the hit-test message through
// the procedure (called through a pointer the compiler cannot see through,
// as the frame system calls a class), the code starting as the rectangle's
// answer; the first frame left with a code is hit.
FrameProc volatile s_scanProc;
Frame* ScanAsking(const FramePoint& p) {
  uint32_t      n    = 0;
  Frame* const* list = FrCacheGetDrawList(&n);
  FrameProc     proc = s_scanProc;
  for (uint32_t i = n; i--;) {
    const Frame*    f    = list[i];
    const MathRect& r    = f->m_rect;
    uint32_t        code = r.x0 <= p.x && p.x < r.x1 && r.y0 <= p.y && p.y < r.y1 ? 1 : 0;
    FrameHitTestMsg test = {{p.x - r.x0, p.y - r.y0}, {r.x1 - r.x0, r.y1 - r.y0}, &code};
    FrameMsgHdr     hdr  = {f->msg.frameId, FRAME_MSG_HIT_TEST, nullptr, f->styles, 0, 0};
    proc(&hdr, &test, nullptr);
    if (code)
      return list[i];
  }
  return nullptr;
}

void Run(uint32_t count, FrameProc proc, const char* kind) {
  EventContext* ctx = Context();
  GrDouble::Reset();
  FrameInit(GrDouble::Device());
  FrameOnSizeEvent(1920, 1080);
  std::vector<FrameId> frames;
  Build(count, proc, &frames);
  FramePoint screen;
  FrameGetScreenSize(&screen);

  // Moves between two children of different groups: each changes the hover.
  FramePoint points[2] = {{4, 4}, {110 + 13, 13}};
  unsigned   turn = 0, scanTurn = 0, askTurn = 0;
  Frame*     hit  = nullptr;
  Frame*     asked = nullptr;
  double     move, scan, askScan;
  s_scanProc = proc;
  BestOfRounds(
      [&] {
        const FramePoint& p = points[turn++ & 1];
        EventMouse        e = {5, 0, p.x / screen.x, p.y / screen.y, 0, 0};
        EventDispatch(ctx, EVENT_MOUSE_MOVE, sizeof(e), &e, true, false);
      },
      [&] { hit = Scan(points[scanTurn++ & 1]); },
      [&] {
        if (proc != FrameDefProc)
          asked = ScanAsking(points[askTurn++ & 1]);
      },
      &move, &scan, &askScan);

  // A key registered by every tenth frame, the focus on the last one.
  for (size_t i = 0; i < frames.size(); i += 10)
    FrameRegisterKey(frames[i], 40, 0);
  FrameSetFocus(frames.back());
  double key = BenchTime([&] {
    EventKey down = {40, 0, 0}, up = {40, 0, 0};
    EventDispatch(ctx, EVENT_KEY_DOWN, sizeof(down), &down, true, false);
    EventDispatch(ctx, EVENT_KEY_UP, sizeof(up), &up, true, false);
  });

  printf("%6u frames (%s): move %8.2f us, key down+up %8.2f us | draw-list scan %8.2f us (%s) | move / scan %6.2f\n",
         count, kind, move * 1e6, key * 1e6, scan * 1e6, hit ? "hit" : "miss", move / scan);
  if (proc != FrameDefProc)
    printf("%6u frames (%s): move %8.2f us | scan asking each frame %8.2f us (%s) | move / scan asking %6.2f\n",
           count, kind, move * 1e6, askScan * 1e6, asked ? "hit" : "miss", move / askScan);
  FrameShutdown();
  IFrame::ReleaseFreedIds();
}

// 10,000 timers that stay pending, on 1,000 frames.
void RunTimers() {
  GrDouble::Reset();
  FrameInit(GrDouble::Device());
  FrameOnSizeEvent(1920, 1080);
  std::vector<FrameId> frames;
  Build(1000, Proc, &frames);
  for (uint32_t i = 0; i < 10000; ++i)
    FrameSetTimer(frames[i % frames.size()], i, 1e9f);
  double pass = BenchTime([] { IFrame::TimerPass(0.016f); });
  printf("10000 timers: pass %8.2f us\n", pass * 1e6);
  FrameShutdown();
  IFrame::ReleaseFreedIds();
}

}  // namespace

int main() {
  for (uint32_t count : {1000u, 10000u}) {
    Run(count, Proc, "own procedure");
    Run(count, FrameDefProc, "default class");
  }
  RunTimers();
  PropContextSet(nullptr);
  return 0;
}
