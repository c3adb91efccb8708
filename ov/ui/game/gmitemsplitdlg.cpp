// The item split dialog's frame: how many items of a stack to move.
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/gmitemhelpers.h"

#include <cstdio>
#include <cwchar>

namespace {

// The tests address the children by these numbers (1 the edit, 2 the spinner, 3 OK, 4 Max, 5
// Cancel), so a new child belongs at the end.
enum : int32_t { CHILD_PROMPT, CHILD_EDIT, CHILD_SPINNER, CHILD_OK, CHILD_MAX, CHILD_CANCEL };
// EDIT_CHARS counts wide characters with the terminator; the longest count SetCount can write,
// 4294967295, needs 11.
enum : uint32_t { TEXT_CANCEL = 24, TEXT_MAX = 962, EDIT_CHARS = 24 };

// SetCount is the one writer of m_count, which keeps the box and the OK button in step with it. A
// count of 0 means there is nothing to confirm.
class CItemSplit : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    const GmItemSplitParam* param = create ? (const GmItemSplitParam*)create->createParam : nullptr;
    m_item                        = param ? param->item : 0;
    FrameCreate(m_frame, 0, CHILD_PROMPT, CtlTextProc, (uintptr_t)(param ? param->prompt : nullptr), L"TxtPrompt");
    FrameCreate(m_frame, 0x800000, CHILD_EDIT, GmCtlEditProc, 0, L"EditValue");
    if (FrameId spinner = FrameCreate(m_frame, 0x8000, CHILD_SPINNER, UiCtlScrollProc, 0, L"Spinner")) {
      // The spinner holds no count: OnChildNotify reads just the direction of a line step, so the
      // range can stay at 0 to 1.
      const CtlScrollRange range = {0, 1};
      FrameSendMessage(spinner, CTL_SCROLL_MSG_SET_RANGE, (void*)&range, nullptr);
    }
    FrameCreate(m_frame, 0x224000, CHILD_OK, UiCtlBtnProc, (uintptr_t)(param ? param->okText : nullptr), L"BtnOk");
    FrameCreate(m_frame, 0x220000, CHILD_MAX, UiCtlBtnProc, 0, L"BtnMax");
    FrameCreate(m_frame, 0x222000, CHILD_CANCEL, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CANCEL), L"BtnCancel");
    FrameApplyForm(m_frame, L"GmItemSplit");
    FrameSubclass(m_frame, CtlDefDlgProc, 0);
    FrameRegisterMessage(m_frame, UI_MSG_ITEM_CHANGED);
    FrameRegisterMessage(m_frame, UI_MSG_ITEM_REMOVED);
    // Runs after the children exist, because it writes the Max button's text and looks that button
    // up by its code.
    RefreshQuantity();
    // The stack may have shrunk to one, or the item gone, before the dialog
    // opened: nothing can be split, so OK stays off.
    if (m_max <= 1)
      LogMsg(1, "Item split: item %u holds %d", m_item, m_max);
    // A stack of 5 opens at 1; a stack of 1 or a missing item opens at 0, with an empty box and OK
    // disabled.
    SetCount(m_max > 1 ? 1 : 0);
    FrameSetFocus(FrameGetChild(m_frame, CHILD_EDIT));
  }

  void OnDestroy() override {
    FrameUnregisterMessage(m_frame, UI_MSG_ITEM_CHANGED);
    FrameUnregisterMessage(m_frame, UI_MSG_ITEM_REMOVED);
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    switch (n->childCode) {
      case CHILD_EDIT:
        if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED && !m_writing) {
          wchar_t text[EDIT_CHARS] = {};
          FrameSendMessage(n->childId, CTL_EDIT_MSG_GET_TEXT, (void*)(uintptr_t)EDIT_CHARS, text);
          // The forced terminator keeps the parser inside the buffer whatever the edit wrote.
          text[EDIT_CHARS - 1] = 0;
          // With a stack of 5 and a count of 3, typing 6 keeps 3 and SetCount rewrites the box to
          // show it; typing 0 or clearing the box gives 0, which disables OK.
          SetCount(GmItemSplitTyped(text, m_count, Max()));
        }
        break;
      case CHILD_SPINNER:
        // A step back counts up and a step forward counts down. At 5 of 5 a step up leaves 5; from
        // an emptied box it gives 1.
        if (n->notifyId == CTL_SCROLL_NOTIFY_LINE_FORWARD || n->notifyId == CTL_SCROLL_NOTIFY_LINE_BACK)
          SetCount(GmItemSplitSpin(m_count, n->notifyId == CTL_SCROLL_NOTIFY_LINE_BACK ? 1 : -1, Max()));
        break;
      case CHILD_OK:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          Confirm();
        break;
      case CHILD_MAX:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK) {
          SetCount(Max());
          FrameSetFocus(FrameGetChild(m_frame, CHILD_EDIT));
        }
        break;
      case CHILD_CANCEL:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          FrameDestroy(m_frame);
        break;
      default:
        break;
    }
  }

  // Returns true when the dialog was destroyed.
  bool OnUiMessage(uint32_t msg, const uint32_t* w) {
    if (!w)
      return false;
    // The item id is the first word of a change but the second word of a removal: {7, 0} against
    // {20, 7, 1, 0}, both for item 7.
    if (msg == UI_MSG_ITEM_CHANGED && w[0] == m_item) {
      RefreshQuantity();
      return false;
    }
    if (msg == UI_MSG_ITEM_REMOVED && w[1] == m_item) {
      FrameDestroy(m_frame);
      // Tells GmItemSplitProc to stop, so the message isn't passed on for a dialog that is already
      // destroyed.
      return true;
    }
    return false;
  }

  GmItemSplitTarget m_target = {0, 0};

 private:
  uint32_t Max() const { return m_max > 0 ? (uint32_t)m_max : 0; }

  // An unknown item counts as a stack of 0. The count is lowered to fit but not raised: a stack
  // falling from 5 to 2 turns a count of 5 into 2, and growing back to 5 leaves it at 2. The
  // initial m_max of -1 lets the first call past the early return even when the stack is 0.
  void RefreshQuantity() {
    const int32_t max = m_item && ItemCliValidate(m_item) ? (int32_t)ItemCliGetQuantity(m_item) : 0;
    if (max == m_max)
      return;
    m_max = max;
    if (FrameId button = FrameGetChild(m_frame, CHILD_MAX))
      CtlBtnSetCodedText(button, TextEncodeF(TEXT_MAX, TEXT_PARAM_NUM1, (uint32_t)max, 0));
    if (m_count > Max())
      SetCount(Max());
  }

  // Doesn't check the range: callers pass a value already held to the stack. A count of 0 is shown
  // as an empty box, not as a zero.
  void SetCount(uint32_t count) {
    m_count = count;
    wchar_t text[EDIT_CHARS] = {};
    if (count)
      swprintf(text, EDIT_CHARS, L"%u", count);
    // The box tells of its own rewrite: not read back.
    m_writing = true;
    if (FrameId edit = FrameGetChild(m_frame, CHILD_EDIT))
      FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, text, nullptr);
    m_writing = false;
    if (FrameId ok = FrameGetChild(m_frame, CHILD_OK))
      FrameEnable(ok, count != 0);
  }

  void Confirm() {
    // The stack can shrink or leave between the last refresh and the click.
    const uint32_t quantity = m_item && ItemCliValidate(m_item) ? ItemCliGetQuantity(m_item) : 0;
    // Copied because the owner may destroy the dialog during FrameNotify, after which no member
    // may be read.
    const FrameId  frame    = m_frame;
    if (!m_count || m_count > quantity) {
      LogMsg(1, "Item split: %u of item %u refused (it holds %u)", m_count, m_item, quantity);
      FrameDestroy(frame);
      return;
    }
    // Lives on this call's stack, so an owner that needs the values later has to copy them while
    // it is notified.
    GmItemSplitResult result = {m_item, m_count};
    FrameNotify(frame, ITEM_SPLIT_NOTIFY_OK, 0, &result);
    // The owner may have closed the dialog while it heard.
    if (FrameIsValid(frame))
      FrameDestroy(frame);
  }

  uint32_t m_item  = 0;
  uint32_t m_count = 0;
  int32_t  m_max   = -1;  // the stack; -1 until read
  bool     m_writing = false;
};

}  // namespace

int GmItemSplitProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // The word behind param is 0 until the instance exists; until then messages go straight to
  // UiCtlInstanceProc, which is given the function that makes it.
  if (hdr->param && *hdr->param) {
    CItemSplit* dlg = static_cast<CItemSplit*>(UiCtlInstanceGet(hdr));
    switch (hdr->msgId) {
      case ITEM_SPLIT_MSG_GET_TARGET:
        if (result)
          *static_cast<GmItemSplitTarget*>(result) = dlg->m_target;
        return 1;
      case ITEM_SPLIT_MSG_SET_TARGET:
        if (data)
          dlg->m_target = *static_cast<const GmItemSplitTarget*>(data);
        return 1;
      case UI_MSG_ITEM_CHANGED:
      case UI_MSG_ITEM_REMOVED:
        if (dlg->OnUiMessage(hdr->msgId, static_cast<const uint32_t*>(data)))
          return 1;
        break;
      default:
        break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CItemSplit>);
}
