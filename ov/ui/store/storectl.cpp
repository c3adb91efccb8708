// The store's price texts.
#include "ov/ui/store/storectl.h"

#include <vector>

#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "base/rtl/log.h"
#include "engine/text/text.h"
#include "ov/ui/store/storestate.h"

const wchar_t* StoreFormatAmount(uint32_t currency, float amount) {
  wchar_t digits[128];
  StoreFormatAmountDigits(currency, amount, digits);
  const uint32_t id = currency == 2 ? STORE_TEXT_AMOUNT_CUR2 : currency == 3 ? STORE_TEXT_AMOUNT_CUR3 : STORE_TEXT_AMOUNT;
  return TextEncodeF(id, TEXT_PARAM_STR1, digits, 0);
}

const wchar_t* StoreFormatPrice(const StorePriceRecord* r) {
  const uint32_t c = r->currency;
  if (c >= STORE_CURRENCIES)
    return StoreFormatAmount(c, 0);
  if (c != 0) {
    const wchar_t* amount = StoreFormatAmount(c, r->prices[c]);
    if (r->wasPrice > 0)
      return TextEncodeF(STORE_TEXT_SALE, TEXT_PARAM_SEG1, StoreFormatAmount(c, r->wasPrice), TEXT_PARAM_SEG1 + 1,
                         amount, 0);
    return amount;
  }
  // Both amounts at once; the second keeps its decimal point.
  wchar_t second[128];
  StoreFormatAmountDigits(3, r->prices[3], second);
  const wchar_t* text = TextConcat(StoreFormatAmount(2, r->prices[2]), STORE_TEXT_BOTH_JOINER);
  return TextConcatF(text, STORE_TEXT_AMOUNT_CUR3, TEXT_PARAM_STR1, second, 0);
}

int StorePriceTextProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE: {
      FrameBaseQuery* q = static_cast<FrameBaseQuery*>(data);
      *q->baseProc      = CtlTextMlProc;
      const StorePriceRecord* record = reinterpret_cast<const StorePriceRecord*>(q->createParam);
      *q->baseParam     = record ? (uintptr_t)StoreFormatPrice(record) : 0;
      return 1;
    }
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_SHUTDOWN: return 1;
    case STORE_PRICE_MSG_SET:
      if (data)
        CtlTextMlSetCodedText(hdr->frameId, StoreFormatPrice(static_cast<const StorePriceRecord*>(data)));
      return 1;
    default: return FrameCallNextProc(hdr, data, result);
  }
}

namespace {

const uint32_t kTotalsLabels[5] = {34893, 34885, 34880, 34883, 34881};
// The summary's amount each value child shows.
const uint32_t kTotalsAmount[5] = {2, 1, 0, 3, 4};

void SetTotals(FrameId pane, const StorePurchaseReply* summary) {
  if (summary->currency >= STORE_CURRENCIES) {
    static bool s_logged;
    if (!s_logged) {
      s_logged = true;
      LogMsg(1, "Store: totals in currency %u not shown", summary->currency);
    }
    return;
  }
  bool shown[5];
  StoreTotalsShown(summary, shown);
  for (int32_t k = 0; k < 5; ++k) {
    StorePriceRecord record = {};
    record.currency         = summary->currency;
    record.prices[summary->currency] = shown[k] ? summary->amounts[kTotalsAmount[k]] : 0;
    if (FrameId value = FrameGetChild(pane, k)) {
      FrameSendMessage(value, STORE_PRICE_MSG_SET, &record, nullptr);
      FrameShow(value, shown[k]);
    }
    if (FrameId label = FrameGetChild(pane, k + 5))
      FrameShow(label, shown[k]);
  }
}

}  // namespace

int StoreTotalsProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      for (int32_t k = 0; k < 5; ++k) {
        FrameCreate(hdr->frameId, 0, k, StorePriceTextProc, 0, nullptr);
        FrameCreate(hdr->frameId, 0x8300, k + 5, CtlTextProc, (uintptr_t)TextEncode(kTotalsLabels[k]), nullptr);
      }
      break;
    case STORE_TOTALS_MSG_SET:
      if (data)
        SetTotals(hdr->frameId, static_cast<const StorePurchaseReply*>(data));
      return 1;
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

namespace {
bool Refused(wchar_t ch) { return ch == L'<' || ch == L'>'; }
}  // namespace

int StoreQuantityFilterProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CHAR && data && Refused((wchar_t)static_cast<const FrameCharRecord*>(data)->ch))
    return 1;
  // Pasted text and input-method results do not come as characters: every
  // change is cleaned as well, and only the clean text is reported.
  if (hdr->msgId == FRAME_MSG_NOTIFY_SELF && data &&
      static_cast<const FrameNotifyRecord*>(data)->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
    const uint32_t       length = CtlEditGetTextLength(hdr->frameId);
    std::vector<wchar_t> buffer(length + 1);
    wchar_t*             text = buffer.data();
    {
      CtlEditGetText(hdr->frameId, length + 1, text);
      text[length] = 0;
      uint32_t out = 0;
      for (uint32_t i = 0; text[i]; ++i)
        if (!Refused(text[i]))
          text[out++] = text[i];
      if (text[out]) {
        text[out] = 0;
        CtlEditSetTextEx(hdr->frameId, text);
      }
    }
  }
  return FrameCallNextProc(hdr, data, result);
}
