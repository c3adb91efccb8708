// The quantity entry: an edit box and spinner arrows keeping a value between
// a step and a maximum, a multiple of the step unless it is the maximum.
#include <cwchar>

#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/vendor/vendor.h"
#include "ov/ui/game/vendor/vnwnd.h"

namespace {

// Holds a count and shows it in an edit box that can be typed into or stepped with a spinner. What
// the player types or steps passes through Change, which stores the new value and notifies the
// parent. What the owner sends by message goes through the setters, which notify nobody.
// VnQuantityClamp uses the step and maximum standing at that moment, so an owner sends those
// before the value.
enum : int32_t { CHILD_EDIT = 0, CHILD_SPINNER = 1, CHILD_LABEL = 2 };
enum : uint32_t {
  TEXT_LABEL  = 1044,
  EDIT_DIGITS = 10,  // the most a 32-bit count needs
  // Buffers in this class are one longer again, so that 11 characters and the closing zero fit.
  EDIT_CHARS  = EDIT_DIGITS + 1,
};

class CVnQuantity : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    FrameCreate(m_frame, 0x28000, CHILD_LABEL, CtlTextProc, (uintptr_t)TextEncode(TEXT_LABEL), L"TxtLabel");
    if (FrameId edit = FrameCreate(m_frame, 0x800000, CHILD_EDIT, UiCtlEditProc, 0, L"Edit"))
      FrameSendMessage(edit, CTL_EDIT_MSG_SET_MAX_CHARS, (void*)(uintptr_t)EDIT_CHARS, nullptr);
    if (FrameId spinner = FrameCreate(m_frame, 0x8000, CHILD_SPINNER, UiCtlSpinnerProc, 0, L"Spinner")) {
      // Only the spinner's up and down notifications are used; its own position is never read.
      const CtlScrollRange range = {0, 1};
      FrameSendMessage(spinner, CTL_SCROLL_MSG_SET_RANGE, (void*)&range, nullptr);
    }
    FrameApplyForm(m_frame, L"VnQuantity");
    const VnQuantityParam* param = create ? (const VnQuantityParam*)create->createParam : nullptr;
    // The limits are stored before SetValue clamps against them. Without a parameter the step,
    // maximum and value all stay 1.
    if (param) {
      m_step    = param->step;
      m_maximum = param->maximum;
      SetValue(param->value);
    }
    // SetValue writes only when the value differs from the initial 1, so a start value of 1 would
    // otherwise leave the box without its text.
    WriteText();
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    switch (n->childCode) {
      case CHILD_EDIT:
        switch (n->notifyId) {
          case CTL_EDIT_NOTIFY_CHANGED:
            if (!m_writing) {
              // With step 25 and maximum 250, typing "60" makes the value 50 while the box still
              // reads "60"; the blur case then writes "50".
              wchar_t text[EDIT_CHARS + 1] = {};
              FrameSendMessage(n->childId, CTL_EDIT_MSG_GET_TEXT, (void*)(uintptr_t)(EDIT_CHARS + 1), text);
              text[EDIT_CHARS] = 0;
              // The text stays as typed; it is rewritten when the box lets go.
              Change(VnQuantityClamp(m_step, m_maximum, VnQuantityParse(text)), false);
            }
            break;
          case CTL_EDIT_NOTIFY_BLUR: WriteText(); break;
          case CTL_EDIT_NOTIFY_ENTER:
          case CTL_EDIT_NOTIFY_ESCAPE:
          case CTL_EDIT_NOTIFY_TAB: FrameSetFocus(0); break;
          default: break;
        }
        break;
      case CHILD_SPINNER:
        // The helpers stop at the ends: with step 25 and maximum 60, up from 50 gives 60, and down
        // from 25 gives 25 again, which Change ignores.
        if (n->notifyId == UI_SPINNER_NOTIFY_DOWN)
          Change(VnQuantityDown(m_step, m_maximum, m_value), true);
        else if (n->notifyId == UI_SPINNER_NOTIFY_UP)
          Change(VnQuantityUp(m_step, m_maximum, m_value), true);
        break;
      default: break;
    }
  }

  void SetStep(uint32_t step) { m_step = step; }
  void SetMaximum(uint32_t maximum) {
    m_maximum            = maximum;
    // A raised maximum can also move the value: 30 kept at maximum 30 with step 25 becomes 25 once
    // the maximum is 60.
    const uint32_t value = VnQuantityClamp(m_step, m_maximum, m_value);
    if (value != m_value) {
      m_value = value;
      WriteText();
    }
  }
  void SetValue(uint32_t value) {
    value = VnQuantityClamp(m_step, m_maximum, value);
    if (value != m_value) {
      m_value = value;
      WriteText();
    }
  }
  uint32_t Value() const { return m_value; }

 private:
  // The player changed the value: the parent hears when the clamped value
  // differs; the owner may destroy the entry while it hears.
  void Change(uint32_t value, bool rewrite) {
    if (value == m_value)
      return;
    // Stored before the notification, so a parent that asks for the value while it hears gets the
    // new one.
    m_value = value;
    if (rewrite)
      WriteText();
    // This stays the last step, as no member may be touched after it.
    FrameNotify(m_frame, VN_QUANTITY_NOTIFY_CHANGED, m_value, nullptr);
  }

  void WriteText() {
    FrameId edit = FrameGetChild(m_frame, CHILD_EDIT);
    if (!edit)
      return;
    wchar_t text[EDIT_CHARS + 1] = {};
    swprintf(text, EDIT_CHARS + 1, L"%u", m_value);
    // The box tells of its own rewrite: not read back.
    m_writing = true;
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, text, nullptr);
    m_writing = false;
  }

  uint32_t m_step    = 1;
  uint32_t m_maximum = 1;
  uint32_t m_value   = 1;
  bool     m_writing = false;
};

}  // namespace

int VnQuantityProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Until the frame has an instance there is no object to ask, and the message goes on to
  // UiCtlInstanceProc.
  if (hdr->param && *hdr->param) {
    CVnQuantity* q = static_cast<CVnQuantity*>(UiCtlInstanceGet(hdr));
    const uint32_t value = (uint32_t)(uintptr_t)data;
    switch (hdr->msgId) {
      case VN_QUANTITY_MSG_GET_VALUE:
        if (result)
          *static_cast<uint32_t*>(result) = q->Value();
        return 1;
      case VN_QUANTITY_MSG_SET_STEP: q->SetStep(value); return 1;
      case VN_QUANTITY_MSG_SET_MAX: q->SetMaximum(value); return 1;
      case VN_QUANTITY_MSG_SET_VALUE: q->SetValue(value); return 1;
      default: break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CVnQuantity>);
}

uint32_t VnQuantityGetValue(FrameId quantity) {
  // Remains 0 when the message is not answered.
  uint32_t value = 0;
  FrameSendMessage(quantity, VN_QUANTITY_MSG_GET_VALUE, nullptr, &value);
  return value;
}
