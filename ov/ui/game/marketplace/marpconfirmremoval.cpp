// The item removal confirmation dialog: the message naming the item, confirm
// and cancel; the parent hears the answer with the item id, and may read the
// context agent and inventory slot back while it hears.
#include "ov/ui/game/marketplace/marketplace.h"

#include <initializer_list>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"

namespace {

// The dialog copies the target item, the optional named item and the reason at creation, then
// builds two buttons and a message from them. Measuring and arranging both derive their sizes from
// the live children, so the two must keep using the same button size and text width. Custom
// messages store and return an agent and a slot that the dialog itself never uses. An answer goes
// to the parent first and the frame is destroyed afterwards, so the stored values can still be
// read while the parent handles the notification.
enum : int32_t { CHILD_CONFIRM = 0, CHILD_CANCEL = 1, CHILD_MESSAGE = 2 };
enum : uint32_t {
  TEXT_CONFIRM    = 32,
  TEXT_CANCEL     = 24,
  NAME_FLAGS      = 247,
  CLASS_FLAGS     = 0x30,
  BUTTON_FLAG     = 2,
  SIDE_INSET      = 16,
};

class CMarpConfirmRemoval : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    const MarpConfirmRemovalParam* p = create ? (const MarpConfirmRemovalParam*)create->createParam : nullptr;
    ASSERTMSG(p && p->targetItemId, "m_targetItemId");
    ASSERTMSG(p->removalReason < MARKETPLACE_CONFIRM_REMOVAL_REASONS,
              "m_removalReason < MARKETPLACE_CONFIRM_REMOVAL_REASONS");
    // The values are copied out here, so the creator's parameter record need not outlive the
    // FrameCreate call.
    m_target = p->targetItemId;
    m_named  = p->namedItemId;
    m_reason = p->removalReason;
    FrameSetClassFlags(m_frame, MarpConfirmRemovalProc, CLASS_FLAGS, 0);
    if (FrameId ok = FrameCreate(m_frame, 0x24300, CHILD_CONFIRM, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CONFIRM), nullptr))
      FrameSetClassFlags(ok, UiCtlBtnProc, BUTTON_FLAG, 0);
    if (FrameId cancel = FrameCreate(m_frame, 0x22300, CHILD_CANCEL, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CANCEL), nullptr))
      FrameSetClassFlags(cancel, UiCtlBtnProc, BUTTON_FLAG, 0);
    FrameId message = FrameCreate(m_frame, 0x300, CHILD_MESSAGE, CtlTextMlProc, 0, nullptr);
    const uint32_t text = MarpConfirmRemovalText(m_reason);
    const wchar_t* name = ItemCliComposeName(m_named ? m_named : m_target, NAME_FLAGS, 0);
    // Reason 1 has no text, so its message child stays as created. When no name could be composed,
    // the text is encoded without its segment parameter.
    if (message && text)
      CtlTextMlSetCodedText(message, name ? TextEncodeF(text, TEXT_PARAM_SEG1, name, 0) : TextEncode(text));
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    if (n->notifyId != CTL_BTN_NOTIFY_CLICK || (n->childCode != CHILD_CONFIRM && n->childCode != CHILD_CANCEL))
      return;
    // The frame id is kept in a local because the parent may destroy the dialog inside
    // FrameNotify, after which no member may be read.
    const FrameId frame = m_frame;
    FrameNotify(frame, n->childCode == CHILD_CONFIRM ? MARP_NOTIFY_CONFIRMED : MARP_NOTIFY_CANCELLED, m_target, nullptr);
    // The parent may have closed the dialog while it heard.
    if (FrameIsValid(frame))
      FrameDestroy(frame);
  }

  // A close request counts as a cancel. Unlike a click, this path destroys nothing itself.
  void OnQueryClose(uint32_t*) override { FrameNotify(m_frame, MARP_NOTIFY_CANCELLED, m_target, nullptr); }

  void OnArrange(FrameArrangeRecord* a) override {
    float buttonW = 0, buttonH = 0;
    Buttons(&buttonW, &buttonH);
    const float width = a->clientWidth;
    const float textW = width > 2 * SIDE_INSET ? width - 2 * SIDE_INSET : 0;
    const float textH = MessageHeight(textW);
    if (FrameId msg = FrameGetChild(m_frame, CHILD_MESSAGE))
      FrameSetRectOrigin(msg, FramePoint{SIDE_INSET, 0}, FramePoint{textW, textH});
    // The pair of buttons is centred and sits on the bottom edge: at client width 300 with buttons
    // 100 wide, confirm starts at 50 and cancel at 150. A client narrower than both buttons makes
    // x negative.
    const float x = (width - 2 * buttonW) / 2;
    if (FrameId ok = FrameGetChild(m_frame, CHILD_CONFIRM))
      FrameSetRectOrigin(ok, FramePoint{x, a->clientHeight - buttonH}, FramePoint{buttonW, buttonH});
    if (FrameId cancel = FrameGetChild(m_frame, CHILD_CANCEL))
      FrameSetRectOrigin(cancel, FramePoint{x + buttonW, a->clientHeight - buttonH}, FramePoint{buttonW, buttonH});
  }

  void OnMeasure(FrameMeasureRecord* m) override {
    float buttonW = 0, buttonH = 0;
    Buttons(&buttonW, &buttonH);
    // The buttons alone decide the width. Buttons 100 wide give 200, which leaves 168 for the text
    // after two insets of 16.
    const float width = 2 * buttonW;
    const float textW = width > 2 * SIDE_INSET ? width - 2 * SIDE_INSET : 0;
    m->size[0]        = width;
    // The extra font height becomes the gap between message and buttons, since OnArrange puts one
    // at the top and the others at the bottom.
    m->size[1]        = MessageHeight(textW) + FrameGetTextStyleFontHeight(0) + buttonH;
  }

  uint32_t m_target = 0, m_named = 0, m_reason = 0;
  // These flags tell a context that was never set from one whose values are 0; the getters assert
  // on them.
  bool     m_hasAgent = false, m_hasSlot = false;
  uint32_t m_agent = 0, m_slot[2] = {0, 0};

 private:
  // Each button as wide as the wider of the two.
  void Buttons(float* w, float* h) const {
    // The results only grow from what the caller passes in, so both must start at 0. Buttons of 80
    // x 20 and 110 x 24 give 110 x 24.
    for (int32_t code : {CHILD_CONFIRM, CHILD_CANCEL}) {
      FramePoint size = {0, 0};
      if (FrameId b = FrameGetChild(m_frame, code))
        FrameMeasure(&size, b, FramePoint{10000, 10000});
      *w = size.x > *w ? size.x : *w;
      *h = size.y > *h ? size.y : *h;
    }
  }
  // Height of the message when wrapped at this width, or 0 without a message child.
  float MessageHeight(float width) const {
    FramePoint size = {0, 0};
    if (FrameId msg = FrameGetChild(m_frame, CHILD_MESSAGE))
      FrameMeasure(&size, msg, FramePoint{width, 10000});
    return size.y;
  }
};

}  // namespace

// The ids don't follow the reason numbers (reason 2 lies outside the run of the others, and 6 to 9
// share one), so they can't be computed from the reason.
uint32_t MarpConfirmRemovalText(uint32_t reason) {
  switch (reason) {
    case 0: return 78775;
    case 2: return 79421;
    case 3: return 78776;
    case 4: return 78777;
    case 5: return 78778;
    case 6:
    case 7:
    case 8:
    case 9: return 78779;
    default: return 0;
  }
}

int MarpConfirmRemovalProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Until an instance is stored in the frame's parameter, each message goes straight to
  // UiCtlInstanceProc below, as there is no dialog to read.
  if (hdr->param && *hdr->param) {
    CMarpConfirmRemoval* dlg = static_cast<CMarpConfirmRemoval*>(UiCtlInstanceGet(hdr));
    switch (hdr->msgId) {
      case FRAME_MSG_CREATED: {
        const int rc = UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CMarpConfirmRemoval>);
        // The dialog procedure is layered on only after the instance has handled the message, and
        // the instance's result is what gets returned.
        FrameSubclass(hdr->frameId, UiCtlDlgProc, 1);
        return rc;
      }
      case MARP_MSG_GET_ITEM:
        ASSERTMSG(result, "itemId");
        *static_cast<uint32_t*>(result) = dlg->m_target;
        return 1;
      case MARP_MSG_GET_AGENT:
        ASSERTMSG(result, "agentId");
        ASSERTMSG(dlg->m_hasAgent, "m_contextAgentId");
        *static_cast<uint32_t*>(result) = dlg->m_agent;
        return 1;
      case MARP_MSG_GET_SLOT:
        ASSERTMSG(result, "inventorySlot");
        ASSERTMSG(dlg->m_hasSlot, "m_contextInventorySlot");
        static_cast<uint32_t*>(result)[0] = dlg->m_slot[0];
        static_cast<uint32_t*>(result)[1] = dlg->m_slot[1];
        return 1;
      case MARP_MSG_SET_AGENT:
        dlg->m_agent    = (uint32_t)(uintptr_t)data;
        dlg->m_hasAgent = true;
        return 1;
      case MARP_MSG_SET_SLOT:
        // A null slot is accepted but changes nothing: an earlier slot stays and the flag isn't
        // raised.
        if (!data)
          return 1;
        dlg->m_slot[0] = static_cast<const uint32_t*>(data)[0];
        dlg->m_slot[1] = static_cast<const uint32_t*>(data)[1];
        dlg->m_hasSlot = true;
        return 1;
      default: break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CMarpConfirmRemoval>);
}
