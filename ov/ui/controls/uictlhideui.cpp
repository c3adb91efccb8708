// The hide-UI button: a check box that, while checked, hides the whole
// interface and the cursor after ten seconds without input (one second of
// grace, then a ten-second countdown shown in its caption). A key press, a
// mouse button or a mouse move shows them again and starts the wait anew.
// There is one button: a newer one destroys the older one's frame. Its
// container is translucent until the mouse comes near.
#include "base/rtl/err.h"
#include "engine/controls/ctllayout.h"
#include "engine/event/event.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/uicountdown.h"

namespace {

// Two frame procedures, each keeping its own heap state in the header's parameter word. The
// button's state goes from a grace timer to a countdown fed by elapsed-time messages, then to the
// hidden interface, and input sends it back to the timer. Arm and Disarm enter and leave that
// cycle, reached both from the button's own notifications and from the set-checked message. The
// input handler is given no button, so it finds the state through s_instance. The container fades
// on hover changes and leaves arranging and measuring to a layout object.
enum : uint32_t {
  TIMER_COUNTDOWN_DELAY = 1,
  TEXT_CAPTION          = 50513,
  TEXT_LITERAL          = 8,
};
constexpr float   kDelay     = 1.0f;
// Negative because the countdown runs up to zero: Elapsed hides the interface once -10 plus the
// elapsed seconds reaches 0, about 11 s after the last input with the grace included.
constexpr int32_t kCountdown = -10;
constexpr uint32_t kInputEvents[] = {EVENT_KEY_DOWN, EVENT_MOUSE_DOWN, EVENT_MOUSE_MOVE};

struct HideUi {
  FrameId frameId   = 0;
  // Holds a meaningful value only while counting; the timer message sets it to kCountdown before
  // each run.
  float   countdown = 0;
  bool    shown     = true;   // the interface is shown by this button's doing
  bool    handler   = false;  // the input handler is registered
  bool    counting  = false;  // registered for the elapsed time
};

// Set on create and cleared on destroy; while it is null, OnInput does nothing.
HideUi* s_instance;

void Caption(HideUi* hide, bool withCountdown) {
  const wchar_t* text = TextEncode(TEXT_CAPTION);
  if (withCountdown) {
    text = TextConcatF(text, TEXT_LITERAL, TEXT_PARAM_STR1, L" ", 0);
    text = TextConcatCoded(text, UiCountdownFormat(&hide->countdown));
  }
  CtlBtnSetCodedText(hide->frameId, text);
}

// Does nothing unless this button did the hiding, so input does not reveal an interface that
// something else has hidden.
void ShowAgain(HideUi* hide) {
  if (hide->shown)
    return;
  hide->shown = true;
  FrameShowUi(true);
  FrameShowCursor(true);
}

// Works in any state: only the unregistering depends on a running countdown, while the plain
// caption is put back regardless.
void StopCounting(HideUi* hide) {
  if (hide->counting)
    FrameUnregisterMessage(hide->frameId, FRAME_MSG_TIME_ELAPSED);
  hide->counting = false;
  Caption(hide, false);
}

// Killing the timer first makes the grace start over: input at 0 s and again at 0.6 s moves the
// expiry from 1 s to 1.6 s.
void Wait(HideUi* hide) {
  FrameKillTimer(hide->frameId, TIMER_COUNTDOWN_DELAY);
  FrameSetTimer(hide->frameId, TIMER_COUNTDOWN_DELAY, kDelay);
}

// Needs no test of the check mark, because the handler is registered only between Arm and Disarm.
// The countdown stops before the new wait begins, so the next timer message finds counting false
// and can start a fresh one.
void OnInput(const EventHdr*, const void*) {
  HideUi* hide = s_instance;
  if (!hide)
    return;
  StopCounting(hide);
  ShowAgain(hide);
  Wait(hide);
}

// The flag keeps registering and removing paired across all three events, so a repeated call with
// the same value changes nothing.
void SetHandler(HideUi* hide, bool on) {
  if (on == hide->handler)
    return;
  hide->handler = on;
  for (uint32_t id : kInputEvents) {
    if (on)
      EventSetHandler(id, OnInput, 0);
    else
      EventRemoveHandler(id, OnInput);
  }
}

// A check registers the input handler once, however often it comes.
void Arm(HideUi* hide) {
  SetHandler(hide, true);
  Wait(hide);
}

// Unchecking also shows what the button hid: nothing else would.
void Disarm(HideUi* hide) {
  StopCounting(hide);
  SetHandler(hide, false);
  FrameKillTimer(hide->frameId, TIMER_COUNTDOWN_DELAY);
  ShowAgain(hide);
}

bool Checked(FrameId frameId) {
  uint32_t checked = 0;
  FrameSendMessage(frameId, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
  return checked != 0;
}

// With 0.1 s steps from -10, the caption is rewritten only when UiCountdownAdd reports a change,
// not on every step. At zero the countdown is unregistered first, so no further elapsed time is
// added while the interface is hidden.
void Elapsed(HideUi* hide, float seconds) {
  bool changed = false;
  UiCountdownAdd(&hide->countdown, seconds, &changed);
  if (UiCountdownGetSeconds(&hide->countdown) >= 0) {
    StopCounting(hide);
    if (hide->shown) {
      hide->shown = false;
      FrameShowUi(false);
      FrameShowCursor(false);
    }
    return;
  }
  if (changed)
    Caption(hide, true);
}

// The container: translucent until the mouse is over its subtree.
struct Container {
  // Owned by the container: made on create, deleted on destroy.
  Ui::CLayout* layout = nullptr;
  bool         over   = false;
};

}  // namespace

int UiCtlHideUiProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  // Answered ahead of the frame check below, since it needs no state: it names the base button
  // procedure and adds the check style to it.
  if (hdr->msgId == FRAME_MSG_QUERY_BASE) {
    FrameBaseQuery* query = static_cast<FrameBaseQuery*>(data);
    *query->baseProc = UiCtlBtnProc;
    *query->styles |= CTL_BTN_STYLE_CHECK;
    return 1;
  }
  if (!frameId || !hdr->param)
    return FrameCallNextProc(hdr, data, result);
  HideUi* hide = reinterpret_cast<HideUi*>(*hdr->param);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      // The lower procedures create the button first, so that it can take the caption set below.
      int rc = FrameCallNextProc(hdr, data, result);
      // Destroying the older frame runs its destroy case, which clears s_instance; the assertion
      // and the new assignment rely on that.
      if (s_instance)
        FrameDestroy(s_instance->frameId);
      ASSERTMSG(!s_instance, "!s_instance");
      hide          = new HideUi;
      hide->frameId = frameId;
      *hdr->param   = reinterpret_cast<uintptr_t>(hide);
      s_instance    = hide;
      Caption(hide, false);
      return rc;
    }
    case FRAME_MSG_DESTROY: {
      if (!hide)
        break;
      // The interface and the handlers are restored while the state still exists; the lower
      // procedures see the message after the class word is zero.
      ShowAgain(hide);
      SetHandler(hide, false);
      ASSERTMSG(s_instance == hide, "s_instance == this");
      s_instance = nullptr;
      delete hide;
      *hdr->param = 0;
      break;
    }
    case FRAME_MSG_NOTIFY_SELF: {
      const FrameNotifyRecord* notify = static_cast<const FrameNotifyRecord*>(data);
      if (hide && notify->notifyId == CTL_BTN_NOTIFY_CHECKED)
        Arm(hide);
      else if (hide && notify->notifyId == CTL_BTN_NOTIFY_UNCHECKED)
        Disarm(hide);
      break;
    }
    case UI_HIDE_UI_MSG_SET_CHECKED: {
      // Passed down first, so the lower procedures have handled the new value before the wait
      // starts. The data pointer is itself the value: null means unchecked.
      int rc = FrameCallNextProc(hdr, data, result);
      if (hide && data)
        Arm(hide);
      else if (hide)
        Disarm(hide);
      return rc;
    }
    case FRAME_MSG_TIMER: {
      const FrameTimerMsg* timer = static_cast<const FrameTimerMsg*>(data);
      ASSERTMSG(timer->timerId == TIMER_COUNTDOWN_DELAY, "msg.code == TIMER_COUNTDOWN_DELAY");
      // The check mark is asked for again at expiry, and the counting flag keeps a running
      // countdown from being reset or registered twice.
      if (hide && Checked(frameId) && !hide->counting) {
        UiCountdownSet(&hide->countdown, kCountdown);
        Caption(hide, true);
        hide->counting = true;
        FrameRegisterMessage(frameId, FRAME_MSG_TIME_ELAPSED);
      }
      return 1;
    }
    case FRAME_MSG_TIME_ELAPSED:
      if (hide && hide->counting)
        Elapsed(hide, static_cast<const FrameElapsedRecord*>(data)->elapsed);
      return 0;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiCtlHideUiContainerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  if (!frameId || !hdr->param)
    return FrameCallNextProc(hdr, data, result);
  Container* box = reinterpret_cast<Container*>(*hdr->param);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      ASSERTMSG(!box, "!obj");
      box         = new Container;
      box->layout = new Ui::CLayout;
      CLayoutSetFrame(box->layout, frameId);
      *hdr->param = reinterpret_cast<uintptr_t>(box);
      FrameSetOpacity(frameId, 0.7f);
      FrameRegisterMessage(frameId, FRAME_MSG_HOVER_CHANGED);
      break;
    case FRAME_MSG_DESTROY:
      if (box) {
        delete box->layout;
        delete box;
        *hdr->param = 0;
      }
      break;
    case FRAME_MSG_HOVER_CHANGED: {
      const FrameHoverChangedMsg* hover = static_cast<const FrameHoverChangedMsg*>(data);
      // No hovered frame counts as outside. Only a change of this result starts a fade, so moving
      // between children does not restart it.
      bool over = hover->newHover && FrameIsAncestorOf(frameId, hover->newHover);
      if (box && over != box->over) {
        box->over = over;
        FrameFadeOpacity(frameId, over ? 0.7f : 1.0f, over ? 1.0f : 0.7f, 0.2f, 0);
      }
      return 0;
    }
    case FRAME_MSG_ARRANGE:
      if (box) {
        // The layout works on a copy, so the lower procedures still get the message's own
        // rectangle.
        MathRect rect = static_cast<FrameArrangeRecord*>(data)->rect;
        CLayoutArrange(box->layout, &rect);
      }
      break;
    case FRAME_MSG_MEASURE: {
      int rc = FrameCallNextProc(hdr, data, result);
      if (box) {
        FrameMeasureRecord* measure = static_cast<FrameMeasureRecord*>(data);
        FramePoint          size    = {0, 0};
        CLayoutMeasure(box->layout, &size, FramePoint{measure->availWidth, measure->availHeight});
        // An empty layout keeps the size measured by the lower procedures. Otherwise both values
        // are replaced together: a layout of 40 by 0 gives width 40 and height 0.
        if (size.x != 0 || size.y != 0) {
          measure->size[0] = size.x;
          measure->size[1] = size.y;
        }
      }
      return rc;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
