// Frame timers: one-shot, counted in rendered frames by the raw elapsed
// time. Frames with timers are listed newest setter first; each frame's
// timers newest first.
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/pool.h"
#include "engine/frame/frameint.h"

using namespace IFrame;

namespace {

POOL_DECLARE(TimerNode) s_nodes(POOL_TAG(IFrame::CTimer::Node));
LIST_DECLARE(Frame, timerLink) s_timerFrames;
// Serial of the running or last pass: a timer set during a pass waits for
// the next one.
uint32_t s_passSerial;

// Markers have an infinite interval and are never freed here.
bool IsMarker(const TimerNode* node) { return std::isinf(node->interval); }

void FreeNode(TimerNode* node) {
  if (IsMarker(node))
    node->link.Unlink();
  else
    s_nodes.Delete(node);
}

void LeaveIfIdle(Frame* frame) {
  if (frame->timers.IsEmpty())
    s_timerFrames.Unlink(frame);
}

// Runs one frame's due timers. The marker keeps the walk's place while
// handlers add, kill or destroy.
void RunFrame(Frame* frame, float dt) {
  TimerNode marker;
  marker.id       = 0;
  marker.interval = INFINITY;
  marker.elapsed  = 0;
  marker.pass     = s_passSerial;
  frame->timers.LinkHead(&marker);
  while (TimerNode* node = frame->timers.Next(&marker)) {
    frame->timers.Link(&marker, LIST_LINK_AFTER, node);
    if (IsMarker(node) || node->pass == s_passSerial)
      continue;
    node->elapsed += dt;
    if (node->interval > node->elapsed)
      continue;
    FrameTimerMsg msg = {node->id, node->elapsed};
    s_nodes.Delete(node);
    if (frame->timers.Head() == &marker && !frame->timers.Next(&marker))
      s_timerFrames.Unlink(frame);
    Send(frame, FRAME_MSG_TIMER, &msg, nullptr);
    // The frame's timers were cleared (it died): the walk ends.
    if (!marker.link.IsLinked())
      return;
  }
  frame->timers.Unlink(&marker);
  LeaveIfIdle(frame);
}

}  // namespace

void FrameSetTimer(FrameId frameId, uint32_t timerId, float seconds) {
  ASSERTMSG(frameId, "frameId");
  Frame* frame = Get(frameId);
  ASSERTMSG(seconds >= 0, "seconds >= 0");
  ASSERTMSG(seconds < (float)HUGE_VAL, "seconds < (float)HUGE_VAL");
  TimerNode* node = s_nodes.New();
  node->id        = timerId;
  node->interval  = seconds;
  node->elapsed   = 0;
  node->pass      = s_passSerial;
  frame->timers.LinkHead(node);
  s_timerFrames.LinkHead(frame);
}

void FrameKillTimer(FrameId frameId, uint32_t timerId) {
  Frame* frame = Get(frameId);
  for (TimerNode* node = frame->timers.Head(); node;) {
    TimerNode* next = frame->timers.Next(node);
    // A running pass's marker stays where it is.
    if (node->id == timerId && !IsMarker(node))
      s_nodes.Delete(node);
    node = next;
  }
  LeaveIfIdle(frame);
}

namespace IFrame {

void TimerPass(float dt) {
  ++s_passSerial;
  // Every frame listed when the pass began is served once, also when a
  // handler gives it a new timer (and so moves it to the front) first.
  CArray<FrameId> frames;
  for (Frame* frame = s_timerFrames.Head(); frame; frame = s_timerFrames.Next(frame))
    frames.Add(frame->msg.frameId);
  for (FrameId id : frames)
    if (Frame* frame = Find(id))
      if (!frame->timers.IsEmpty())
        RunFrame(frame, dt);
}

void TimerRelease(Frame* frame) {
  while (TimerNode* node = frame->timers.Head())
    FreeNode(node);
  s_timerFrames.Unlink(frame);
}

}  // namespace IFrame
