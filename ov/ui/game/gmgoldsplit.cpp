// The gold amount dialog: how much gold to move.
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/gmgold.h"

namespace {

enum : int32_t { CHILD_PROMPT, CHILD_ENTRY, CHILD_MAX, CHILD_OK, CHILD_CANCEL };
enum : uint32_t { TEXT_CANCEL = 24, TEXT_MAX_AMOUNT = 963, TIMER_CLOSE = 0 };

// The entry child owns the amount and its limits. The dialog asks it by message, reacts to its
// notifications, and hands the chosen amount to its own owner with GOLD_SPLIT_NOTIFY_OK.
class CGoldSplit : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    // The create record may be missing; the prompt and OK caption are then passed as null.
    const GmGoldSplitParam* param = create ? (const GmGoldSplitParam*)create->createParam : nullptr;
    FrameCreate(m_frame, 0, CHILD_PROMPT, CtlTextProc, (uintptr_t)(param ? param->prompt : nullptr), L"TxtPrompt");
    // Created without a caption, which ShowMaximum supplies once the maximum is known.
    FrameCreate(m_frame, 0x20000, CHILD_MAX, UiCtlBtnProc, 0, L"BtnMax");
    // OK starts disabled and is enabled when the entry reports an amount other than 0, or by the
    // Max button.
    if (FrameId ok = FrameCreate(m_frame, 0x24000, CHILD_OK, UiCtlBtnProc,
                                 (uintptr_t)(param ? param->okCaption : nullptr), L"BtnOk"))
      FrameEnable(ok, false);
    FrameCreate(m_frame, 0x22000, CHILD_CANCEL, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CANCEL), L"BtnCancel");
    // The dialog's own style picks the entry's purse. Deposit is tested before withdraw, and spend
    // is the fallback, so the entry gets exactly one purse style.
    const uint32_t purse = FrameTestStyles(m_frame, GOLD_EDIT_DEPOSIT)    ? (uint32_t)GOLD_EDIT_DEPOSIT
                           : FrameTestStyles(m_frame, GOLD_EDIT_WITHDRAW) ? (uint32_t)GOLD_EDIT_WITHDRAW
                                                                          : (uint32_t)GOLD_EDIT_SPEND;
    FrameSetFocus(FrameCreate(m_frame, purse, CHILD_ENTRY, GmGoldEditProc, 0, L"GoldEdit"));
    FrameApplyForm(m_frame, L"GmGoldSplit");
    FrameSubclass(m_frame, CtlDefDlgProc, 0);
    // The entry followed its purse while the buttons were not listening yet.
    if (FrameId entry = FrameGetChild(m_frame, CHILD_ENTRY)) {
      uint32_t maximum = 0;
      FrameSendMessage(entry, GOLD_EDIT_MSG_GET_MAXIMUM, nullptr, &maximum);
      ShowMaximum(maximum);
    }
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    // Buttons count only when clicked, while the entry's notifications pass with any id. Once
    // closing, even Cancel is ignored and the timer ends the dialog.
    if (m_closing || (n->childCode != CHILD_ENTRY && n->notifyId != CTL_BTN_NOTIFY_CLICK))
      return;
    switch (n->childCode) {
      case CHILD_ENTRY:
        if (n->notifyId == GOLD_NOTIFY_VALUE)
          FrameEnable(FrameGetChild(m_frame, CHILD_OK), n->value != 0);
        else if (n->notifyId == GOLD_NOTIFY_MAXIMUM)
          ShowMaximum(n->value);
        else if (n->notifyId == GOLD_NOTIFY_BELOW)
          Close();
        break;
      case CHILD_MAX:
        if (FrameId entry = FrameGetChild(m_frame, CHILD_ENTRY)) {
          FrameSendMessage(entry, GOLD_EDIT_MSG_SET_TO_MAX, nullptr, nullptr);
          // Enabled without looking at the amount; if the maximum is 0, Confirm finds no value and
          // leaves the dialog open.
          FrameEnable(FrameGetChild(m_frame, CHILD_OK), true);
        }
        break;
      case CHILD_OK: Confirm(); break;
      case CHILD_CANCEL: FrameDestroy(m_frame); break;
      default: break;
    }
  }

  void OnTimer(FrameTimerMsg* timer) override {
    if (timer && timer->timerId == TIMER_CLOSE)
      FrameDestroy(m_frame);
  }

 private:
  void ShowMaximum(uint32_t maximum) {
    if (FrameId button = FrameGetChild(m_frame, CHILD_MAX))
      CtlBtnSetCodedText(button, TextEncodeF(TEXT_MAX_AMOUNT, TEXT_PARAM_SEG1, ItemCliGetGoldText(maximum, 1), 0));
  }

  // Nothing can be moved any more. The entry telling so is still inside
  // its own notification: the dialog goes once that has returned.
  void Close() {
    // Set before the buttons are disabled, so OnChildNotify ignores whatever arrives until the
    // timer fires.
    m_closing = true;
    FrameEnable(FrameGetChild(m_frame, CHILD_OK), false);
    FrameEnable(FrameGetChild(m_frame, CHILD_MAX), false);
    FrameKillTimer(m_frame, TIMER_CLOSE);
    FrameSetTimer(m_frame, TIMER_CLOSE, 0);
  }

  void Confirm() {
    // Stays 0 when the entry is gone, which then ends like an empty amount: logged, with nothing
    // sent to the owner.
    uint32_t value = 0;
    if (FrameId entry = FrameGetChild(m_frame, CHILD_ENTRY))
      FrameSendMessage(entry, GOLD_EDIT_MSG_GET_VALUE, nullptr, &value);
    if (!value) {
      LogMsg(1, "Gold amount: OK with no amount");
      return;
    }
    // Copied to a local because the owner may destroy the dialog during the notification, after
    // which m_frame must not be read.
    const FrameId frame = m_frame;
    FrameNotify(frame, GOLD_SPLIT_NOTIFY_OK, value, nullptr);
    // The owner may have closed the dialog while it heard.
    if (FrameIsValid(frame))
      FrameDestroy(frame);
  }

  bool m_closing = false;
};

}  // namespace

// The frame procedure to create the dialog with. The create parameter is an optional
// GmGoldSplitParam, and the purse is chosen by the frame's GOLD_EDIT style.
int GmGoldSplitProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CGoldSplit>);
}
