// The order confirmation (row "Confirm"): the order number, the purchase's
// totals and two buttons, continue shopping (notification 7 to the store
// window) and close the store (notification 6).
#include <algorithm>
#include <cwchar>

#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/store/store.h"
#include "ov/ui/store/storectl.h"

namespace {

enum : int32_t {
  CONFIRM_BTN_CONTINUE = 0,
  CONFIRM_BTN_CLOSE    = 1,
  CONFIRM_TEXT         = 2,
  CONFIRM_TOTALS       = 3,
};
enum : uint32_t {
  TEXT_ORDER_NUMBER = 34894,
  TEXT_CONTINUE     = 38394,
  TEXT_CLOSE        = 38393,
};

// A child that does not exist measures as zero, so the sums in Arrange and in the measure message
// need no special case for it.
FramePoint Measure(FrameId page, int32_t code, const FramePoint& avail) {
  FramePoint size = {0, 0};
  if (FrameId child = FrameGetChild(page, code))
    FrameMeasure(&size, child, avail);
  return size;
}

// The rectangle is the room offered, not the child's size: LEFT | TOP puts the child in its upper
// left corner. That is why Arrange can pass 0 as the lower edge throughout.
void Place(FrameId page, int32_t code, float x0, float y0, float x1, float y1) {
  FrameId child = FrameGetChild(page, code);
  if (!child)
    return;
  MathRect r = {x0, y0, x1, y1};
  FrameMarginsPlace(child, LEFT | TOP, &r, nullptr);
}

// The text at the top, the totals below it 5 m further down, and the two
// buttons m to either side of the centre below the totals (y grows upward).
void Arrange(FrameId page, const FrameArrangeRecord* a) {
  // Half a line is the unit of spacing. Example: 400 x 300 with m = 10 puts the text's top at 290;
  // a text 30 high moves the totals to 220, and totals 100 high move the buttons to 110. With the
  // centre at 200, a left button 80 wide starts at x 110 and the right button at 210.
  const float      m     = FrameGetFontHeight(page) / 2;
  const FramePoint avail = {a->clientWidth, a->clientHeight};
  const float      cx    = a->clientWidth / 2;
  float            top   = a->clientHeight - m;
  const FramePoint text  = Measure(page, CONFIRM_TEXT, avail);
  Place(page, CONFIRM_TEXT, 0, 0, a->clientWidth, top);
  top -= text.y + 4 * m;
  const FramePoint totals = Measure(page, CONFIRM_TOTALS, avail);
  Place(page, CONFIRM_TOTALS, std::max(0.f, cx - totals.x / 2), 0, a->clientWidth, top);
  top -= totals.y + m;
  const FramePoint left = Measure(page, CONFIRM_BTN_CONTINUE, avail);
  Place(page, CONFIRM_BTN_CONTINUE, std::max(0.f, cx - m - left.x), 0, cx - m, top);
  Place(page, CONFIRM_BTN_CLOSE, cx + m, 0, a->clientWidth, top);
}

void SetReply(FrameId page, const StorePurchaseReply* reply) {
  if (FrameId text = FrameGetChild(page, CONFIRM_TEXT)) {
    // A 32-bit number in decimal needs at most 11 characters with its sign, so 16 leave room for
    // the terminator.
    wchar_t number[16];
    std::swprintf(number, 16, L"%d", (int)reply->orderNumber);
    CtlTextSetCodedText(text, TextEncodeF(TEXT_ORDER_NUMBER, TEXT_PARAM_STR1, number, 0));
  }
  // The cast is there because messages carry a plain void pointer; the totals pane reads the reply
  // as const.
  if (FrameId totals = FrameGetChild(page, CONFIRM_TOTALS))
    FrameSendMessage(totals, STORE_TOTALS_MSG_SET, const_cast<StorePurchaseReply*>(reply), nullptr);
}

}  // namespace

int StoreConfirmProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId page = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      // The text and the totals start empty and are filled when message 70 delivers the purchase
      // reply.
      FrameCreate(page, 0x300, CONFIRM_TEXT, CtlTextProc, 0, nullptr);
      FrameCreate(page, 0, CONFIRM_TOTALS, StoreTotalsProc, 0, nullptr);
      FrameCreate(page, 0x20300, CONFIRM_BTN_CONTINUE, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CONTINUE), nullptr);
      FrameCreate(page, 0x20300, CONFIRM_BTN_CLOSE, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CLOSE), nullptr);
      break;
    case 70:
      if (data)
        SetReply(page, static_cast<const StorePurchaseReply*>(data));
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      if (n->notifyId != 6 || (n->childCode != CONFIRM_BTN_CONTINUE && n->childCode != CONFIRM_BTN_CLOSE))
        break;
      StorePlayClick();
      // The owner may replace this page in response, so the click is played first and nothing
      // touches the page afterwards.
      FrameNotify(page, n->childCode == CONFIRM_BTN_CONTINUE ? 7 : 6, 0, nullptr);
      return 1;
    }
    case FRAME_MSG_ARRANGE:
      Arrange(page, static_cast<const FrameArrangeRecord*>(data));
      return 1;
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* measure = static_cast<FrameMeasureRecord*>(data);
      const FramePoint    avail   = {measure->availWidth, measure->availHeight};
      const float         m       = FrameGetFontHeight(page) / 2;
      const FramePoint    text = Measure(page, CONFIRM_TEXT, avail), totals = Measure(page, CONFIRM_TOTALS, avail),
                       left = Measure(page, CONFIRM_BTN_CONTINUE, avail), right = Measure(page, CONFIRM_BTN_CLOSE, avail);
      // The buttons sit either side of the centre, so the wider one counts twice: widths 80 and
      // 100 with m = 10 need 220.
      measure->size[0] = std::max({text.x, totals.x, 2 * std::max(left.x, right.x) + 2 * m});
      // The six margins are those Arrange uses: one above the text, four between text and totals,
      // one above the buttons. Change both together.
      measure->size[1] = text.y + totals.y + std::max(left.y, right.y) + 6 * m;
      return 1;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}
