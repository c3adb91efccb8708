// The frame system's handlers of the update, frame and application events.

#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/propctx.h"
#include "engine/event/event.h"
#include "engine/frame/frameint.h"

using namespace IFrame;

// Turns host events into broadcast messages. An update event smooths the elapsed time into a step,
// and the following frame event reads that step from file-level state to drive ticks, timers,
// layout and drawing, so an update has to come before a frame. The handlers in namespace IFrame
// check and unpack event payloads, then call the plain entry points, which can also be called
// directly. Registration remembers its event context so that handlers are removed only from the
// context they went into.
void      IFrameBroadcast(uint32_t msgId, void* data, void* result);
HGrDevice IFrameDevice();
bool      IFrameTakeClearPending();
bool      IFrameTakeHoverDirty();

namespace {

float s_rawElapsed;
float s_elapsed;
float s_average = 0.03f;
float s_carry;
float s_heldBack;

}  // namespace

void IFrameClearHeldBack() { s_heldBack = 0; }

void IFrameEventsReset() {
  s_rawElapsed = s_elapsed = 0;
  s_average                = 0.03f;
  s_carry = s_heldBack = 0;
}

void FrameOnUpdateEvent(uint32_t elapsedMs) {
  float raw = (float)elapsedMs / 1000.0f;
  float step;
  // The step follows a running average, and s_carry holds the difference from real time, an eighth
  // of which joins each step. After a reset, 46 ms moves the average from 0.030 to 0.032, steps
  // 0.032 and carries 0.014; a second 46 ms steps 0.0355 and carries 0.0245.
  if (raw < 0.25f) {
    s_average += (raw - s_average) * 0.125f;
    step = s_average + s_carry * 0.125f;
    s_carry += raw - step;
  } else {
    // A long gap is passed on whole together with the carry, and the average is left alone so that
    // one stall does not stretch later steps.
    step    = raw + s_carry;
    s_carry = 0;
  }
  s_rawElapsed = raw;
  s_elapsed    = step;
  // A negative carry can bring the step to zero or below; the stored s_elapsed then makes the
  // frame event return early too.
  if (step <= 0)
    return;
  ReleaseFreedIds();
  FrameElapsedRecord record = {step, raw};
  IFrameBroadcast(FRAME_MSG_TIME_ELAPSED, &record, nullptr);
}

void FrameOnFrameEvent(const void* frameSample) {
  if (s_elapsed <= 0)
    return;
  ASSERTMSG(frameSample, "param");
  FrameTickRecord tick = {s_elapsed, s_rawElapsed, frameSample};
  IFrameBroadcast(FRAME_MSG_TICK, &tick, nullptr);
  // Timers run on raw time, and both ticks and timers go on while the window has no area.
  TimerPass(s_rawElapsed);
  if (!FrameWindowHasArea()) {
    s_heldBack += s_elapsed;
    return;
  }
  float renderElapsed = s_elapsed;
  if (s_heldBack != 0) {
    renderElapsed = s_heldBack;
    s_heldBack    = 0;
  }
  ASSERTMSG(renderElapsed >= 0, "renderElapsed >= 0");
  // Held-back time can be long: after 12 seconds without area the render step is 1.
  if (renderElapsed >= 1)
    renderElapsed = 1;
  FrameLayoutPass();
  if (IFrameTakeHoverDirty())
    MouseLookUpLast();
  HGrDevice device = IFrameDevice();
  GrDeviceValidate(device);
  FrameRenderRecord render = {renderElapsed};
  IFrameBroadcast(FRAME_MSG_RENDER, &render, nullptr);
  if (IFrameTakeClearPending())
    GrDeviceClear(device, 2, 0);
  IFrame::ContentStep(renderElapsed);
  CursorUpdate();
  FrCacheRender(renderElapsed);
  CursorDraw();
  IFrameBroadcast(FRAME_MSG_RENDER_DONE, nullptr, nullptr);
  GrDeviceEndFrame(device);
}

void FrameOnAppEvent(uint32_t code, uint32_t key, uint32_t bytes, const void* data) {
  FrameAppRecord record = {code, key, bytes, data};
  IFrameBroadcast(FRAME_MSG_APP, &record, nullptr);
}

void FrameSetFontScale(uint32_t fontSet, uint32_t flags) {
  // Bit 0 leaves the font set and layout as they are; bit 1 reaches the receivers as 0 or 1. With
  // flags 3, titles are decoded again and the message carries 1.
  if (!(flags & 1)) {
    IFrame::FontsSelectSet(fontSet);
    void IFrameResetScreenSize();
    IFrameResetScreenSize();
    FrameRelayoutRoot();
  }
  FrameRedecodeTitles();
  FrameScaleChangedRecord record = {fontSet, (flags >> 1) & 1};
  IFrameBroadcast(FRAME_MSG_SCALE_CHANGED, &record, nullptr);
}

// ---------------------------------------------------------------------------
// Event handlers

namespace IFrame {

void OnUpdateEvent(const EventHdr* hdr, const void* data) {
  ASSERTMSG(hdr->bytes == sizeof(uint32_t), "hdr.bytes == sizeof(*data)");
  uint32_t ms;
  memcpy(&ms, data, sizeof(ms));
  FrameOnUpdateEvent(ms);
}

void OnFrameEvent(const EventHdr* hdr, const void*) { FrameOnFrameEvent(hdr->extra); }

void OnAppEvent(const EventHdr* hdr, const void* data) {
  EventAppHead head;
  ASSERTMSG(hdr->bytes >= sizeof(head), "hdr.bytes >= sizeof(EventAppHead)");
  memcpy(&head, data, sizeof(head));
  // Relies on the check above: the subtraction is unsigned and would wrap for an event smaller
  // than the head.
  ASSERTMSG(head.bytes <= hdr->bytes - sizeof(head), "head.bytes <= hdr.bytes - sizeof(head)");
  FrameOnAppEvent(head.code, head.key, head.bytes, (const uint8_t*)data + sizeof(head));
}

void OnSizeEvent(const EventHdr* hdr, const void* data) {
  uint32_t size[2];
  ASSERTMSG(hdr->bytes == sizeof(size), "hdr.bytes == sizeof(*data)");
  memcpy(size, data, sizeof(size));
  FrameOnSizeEvent(size[0], size[1]);
}

namespace {

EventContext* s_handlersIn;  // the context the handlers are installed in

void SetHandlers(bool install) {
  SetEventHandler(EVENT_UPDATE, OnUpdateEvent, install);
  SetEventHandler(EVENT_FRAME, OnFrameEvent, install);
  CursorEventHandlers(install);
  SetEventHandler(EVENT_APP, OnAppEvent, install);
  SetEventHandler(EVENT_SIZE, OnSizeEvent, install);
  KeyEventHandlers(install);
  MouseEventHandlers(install);
}

EventContext* ActiveContext() { return PropContextGet() ? EventContextGetActive() : nullptr; }

}  // namespace

void SetEventHandler(uint32_t id, EventHandler handler, bool install) {
  if (install)
    EventSetHandler(id, handler, 0);
  else
    EventRemoveHandler(id, handler);
}

void RegisterEventHandlers() {
  // Outside an event context (tools, tests) the entry points are called
  // directly.
  s_handlersIn = ActiveContext();
  if (s_handlersIn)
    SetHandlers(true);
}

// Handlers left in a context that is no longer the active one go with it.
void UnregisterEventHandlers() {
  if (s_handlersIn && s_handlersIn == ActiveContext())
    SetHandlers(false);
  s_handlersIn = nullptr;
}

}  // namespace IFrame
