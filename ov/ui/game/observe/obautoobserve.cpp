// The auto observe control of the observer browser: a check box (kept in
// flag preference 26) that starts a 15-second countdown; at its end the
// browser picks a game. Message 70 restarts the countdown.
#include <vector>

#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/observe/obint.h"
#include "ov/ui/game/observe/observe.h"
#include "ov/ui/uicountdown.h"

namespace {

// Shows a check box and, while it is on, a text that counts down and ends in a notification. The
// text child's existence is the on state, and m_counting says whether elapsed messages are
// registered. The two part when the countdown ends: the text stays, but nothing counts until
// message 70 restarts it. Switching on or off also saves the preference and asks for a new size.
enum : int32_t { AUTO_CHECK = 0, AUTO_TEXT = 1 };
enum : uint32_t { AUTO_MSG_RESTART = 70, AUTO_NOTIFY_END = 6, TEXT_CHECK = 50512, TEXT_NEXT = 50511, TEXT_LITERAL = 8 };

void* Ptr(uintptr_t v) { return reinterpret_cast<void*>(v); }

class CObAutoObserve : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    FrameCreate(m_frame, 0x8300, AUTO_CHECK, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CHECK), nullptr);
    if (PrefGetFlag(OB_PREF_AUTO_OBSERVE)) {
      if (FrameId check = FrameGetChild(m_frame, AUTO_CHECK))
        FrameSendMessage(check, CTL_BTN_MSG_SET_CHECKED, Ptr(1), nullptr);
      // Called directly, so the countdown does not depend on the box notifying; a second call
      // would return early.
      TurnOn();
    }
  }
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (!n || n->childCode != AUTO_CHECK)
      return;
    if (n->notifyId == CTL_BTN_NOTIFY_CHECKED)
      TurnOn();
    else if (n->notifyId == CTL_BTN_NOTIFY_UNCHECKED)
      TurnOff();
  }
  void OnTimeElapsed(FrameElapsedRecord* e) override {
    if (!e || !m_counting)
      return;
    bool       changed = false;
    const bool ended   = ObCountdownAdvance(&m_countdown, e->elapsed, &changed);
    // The text is rebuilt only when the advance reports a change, not on every elapsed message.
    if (changed)
      ShowText();
    if (ended) {
      // Stops before notifying, so a handler that answers with message 70 gets a running
      // countdown. The other way round, Stop would end the new one.
      Stop();
      FrameNotify(m_frame, AUTO_NOTIFY_END, 0, nullptr);
    }
  }
  void Restart() {
    if (!FrameGetChild(m_frame, AUTO_TEXT))
      return;  // off: nothing counts
    UiCountdownSet(&m_countdown, OB_COUNTDOWN_START);
    Start();
    ShowText();
  }
  // Measuring and arranging both use this list, check box first, so the measured height covers the
  // same children that get placed.
  std::vector<FrameId> Stack() const {
    std::vector<FrameId> out;
    for (int32_t code : {AUTO_CHECK, AUTO_TEXT})
      if (FrameId c = FrameGetChild(m_frame, code))
        out.push_back(c);
    return out;
  }

 private:
  void TurnOn() {
    // Already on: a repeated notification must not reset the running countdown.
    if (FrameGetChild(m_frame, AUTO_TEXT))
      return;
    UiCountdownSet(&m_countdown, OB_COUNTDOWN_START);
    Start();
    if (FrameId text = FrameCreate(m_frame, 0x24300, AUTO_TEXT, CtlTextProc, 0, nullptr))
      FrameSetTextStyle(text, 7);
    // Must follow the creation, since ShowText looks the child up and returns without it.
    ShowText();
    PrefSetFlag(OB_PREF_AUTO_OBSERVE, 1);
    FrameInvalidateSize(m_frame);
  }
  // Ends the countdown without sending the end notification.
  void TurnOff() {
    if (FrameId text = FrameGetChild(m_frame, AUTO_TEXT))
      FrameDestroy(text);
    Stop();
    PrefSetFlag(OB_PREF_AUTO_OBSERVE, 0);
    FrameInvalidateSize(m_frame);
  }
  void Start() {
    // Restart may come in mid-count, so the flag keeps the message from being registered twice.
    if (!m_counting)
      FrameRegisterMessage(m_frame, FRAME_MSG_TIME_ELAPSED);
    m_counting = true;
  }
  void Stop() {
    if (m_counting)
      FrameUnregisterMessage(m_frame, FRAME_MSG_TIME_ELAPSED);
    m_counting = false;
  }
  void ShowText() {
    FrameId text = FrameGetChild(m_frame, AUTO_TEXT);
    if (!text)
      return;
    CArray<wchar_t> coded;
    // Joins three coded pieces: the sentence, a space wrapped as literal text, and the formatted
    // time.
    TextEncodeTo(&coded, TEXT_NEXT);
    TextAppendCodedTo(&coded, TextEncodeF(TEXT_LITERAL, TEXT_PARAM_STR1, L" ", 0));
    TextAppendCodedTo(&coded, UiCountdownFormat(&m_countdown));
    CtlTextSetCodedText(text, coded.Ptr());
  }

  float m_countdown = (float)OB_COUNTDOWN_START;
  bool  m_counting  = false;
};

}  // namespace

int ObAutoObserveProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Without an instance in the slot, even the messages handled here go to the general procedure
  // below, which is given the function that makes one.
  if (hdr->param && *hdr->param) {
    CObAutoObserve* ctl = static_cast<CObAutoObserve*>(UiCtlInstanceGet(hdr));
    switch (hdr->msgId) {
      case AUTO_MSG_RESTART:
        ctl->Restart();
        return 1;
      case FRAME_MSG_ARRANGE: {
        const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
        ObStackPlace(ctl->Stack(), a->clientWidth, a->clientHeight);
        return 1;
      }
      case FRAME_MSG_MEASURE: {
        FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
        // Takes all the width offered, then measures the height at that width.
        m->size[0]            = m->availWidth;
        m->size[1]            = ObStackMeasure(ctl->Stack(), m->availWidth);
        return 1;
      }
      default:
        break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CObAutoObserve>);
}
