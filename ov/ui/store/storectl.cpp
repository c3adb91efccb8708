// The store's price texts and its small controls.
#include "ov/ui/store/storectl.h"

#include <algorithm>
#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "ov/ui/ui.h"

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

// Rows top to bottom: {label, value} child codes.
const int32_t kTotalsRows[5][2] = {{7, 2}, {6, 1}, {5, 0}, {8, 3}, {9, 4}};

FramePoint MeasureChild(FrameId pane, int32_t code, const FramePoint& available) {
  FramePoint size = {0, 0};
  if (FrameId child = FrameGetChild(pane, code))
    FrameMeasure(&size, child, available);
  return size;
}

// Values at the right in a column as wide as the widest, each label at the
// left of that column; a row below the taller of its two texts and a margin.
void ArrangeTotals(FrameId pane, const FrameArrangeRecord* arrange) {
  const float      m     = FrameGetFontHeight(pane) / 2;
  const FramePoint avail = {arrange->clientWidth, arrange->clientHeight};
  float            widest = 0;
  for (const auto& row : kTotalsRows)
    widest = std::max(widest, MeasureChild(pane, row[1], avail).x);
  MathRect margins = {0, 0, arrange->clientWidth, arrange->clientHeight};
  for (const auto& row : kTotalsRows) {
    const float labelHeight = MeasureChild(pane, row[0], avail).y, valueHeight = MeasureChild(pane, row[1], avail).y;
    MathRect    label = {margins.x0, margins.y0, arrange->clientWidth - widest - m, margins.y1};
    MathRect    value = {arrange->clientWidth - widest, margins.y0, arrange->clientWidth, margins.y1};
    if (FrameId child = FrameGetChild(pane, row[0]))
      FrameMarginsPlace(child, LEFT | TOP, &label, nullptr);
    if (FrameId child = FrameGetChild(pane, row[1]))
      FrameMarginsPlace(child, TOP | FILL_H, &value, nullptr);
    margins.y1 -= std::max(labelHeight, valueHeight) + m;
  }
}

// The widest label-plus-value pair and three margins; each row's taller
// text and a margin, and one margin more.
FramePoint MeasureTotals(FrameId pane, const FramePoint& available) {
  const float m = FrameGetFontHeight(pane) / 2;
  FramePoint  size = {0, m};
  for (const auto& row : kTotalsRows) {
    const FramePoint label = MeasureChild(pane, row[0], available), value = MeasureChild(pane, row[1], available);
    size.x = std::max(size.x, label.x + value.x);
    size.y += std::max(label.y, value.y) + m;
  }
  size.x += 3 * m;
  return size;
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
    case FRAME_MSG_ARRANGE:
      ArrangeTotals(hdr->frameId, static_cast<const FrameArrangeRecord*>(data));
      return 1;
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* measure = static_cast<FrameMeasureRecord*>(data);
      const FramePoint    size    = MeasureTotals(hdr->frameId, FramePoint{measure->availWidth, measure->availHeight});
      measure->size[0]            = size.x;
      measure->size[1]            = size.y;
      return 1;
    }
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

// --- the click, the status line, the hover highlight and the badge

namespace {

enum : uint32_t {
  ART_STATUS        = 157942,
  ART_HOVER         = 296963,
  ART_BADGE         = 366331,
  TEXT_BADGE        = 88096,
  TEXT_BADGE_OTHER  = 80522,
  SOUND_CLICK       = 175328,
  STATUS_IMAGE      = 1,
  STATUS_IMAGE_MARK = 3,
  HOVER_LAYER       = 5,
  TEXT_MSG_EFFECTS  = 75,  // the text control's effects
};
constexpr float kHoverReach = 4, kBadgeInset = 5, kBadgeSize = 128;

HFrameImageList s_statusImages;

}  // namespace

void StorePlayClick() {
  wchar_t name[3];
  FileIdToName(SOUND_CLICK, name);
  UiPlaySound(name, false);
}

int StoreErrorProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT: {
      ASSERTMSG(!s_statusImages, "!sm_imageList");
      wchar_t name[3];
      FileIdToName(ART_STATUS, name);
      s_statusImages = FrameImageListCreateFromArt(0, 7, 26, GrDims{32, 32}, GrDims{64, 64}, name, 4);
      return 1;
    }
    case FRAME_MSG_CLASS_SHUTDOWN:
      HandleRelease(s_statusImages);
      s_statusImages = nullptr;
      return 1;
    case FRAME_MSG_CREATE: {
      const uint32_t textId = data ? (uint32_t) static_cast<const FrameCreateRecord*>(data)->createParam : 0;
      FrameCreate(frameId, 0, 0, CtlImageListProc, 0, nullptr);
      FrameCreate(frameId, 0, 1, CtlTextProc, (uintptr_t)TextEncode(textId), nullptr);
      break;
    }
    case STORE_ERROR_MSG_MARK:
      if (FrameId image = FrameGetChild(frameId, 0))
        CtlImageListSetImage(image, s_statusImages,
                             data && *static_cast<const uint32_t*>(data) ? STATUS_IMAGE_MARK : STATUS_IMAGE);
      return 1;
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* arrange = static_cast<const FrameArrangeRecord*>(data);
      MathRect                  margins = {0, 0, arrange->clientWidth, arrange->clientHeight};
      if (FrameId image = FrameGetChild(frameId, 0))
        FrameMarginsPlace(image, TOP | LEFT | MARGINS_CONSUME_H, &margins, nullptr);
      margins.x0 += FrameGetFontHeight(frameId) / 2;
      if (FrameId text = FrameGetChild(frameId, 1))
        FrameMarginsPlace(text, LEFT | MARGINS_CENTER, &margins, nullptr);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* measure = static_cast<FrameMeasureRecord*>(data);
      const FramePoint    avail   = {measure->availWidth, measure->availHeight};
      const FramePoint    image = MeasureChild(frameId, 0, avail), text = MeasureChild(frameId, 1, avail);
      measure->size[0] = image.x + FrameGetFontHeight(frameId) / 2 + text.x;
      measure->size[1] = std::max(image.y, text.y);
      return 1;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int StoreHoverHighlightProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      if ((build->layers & 1u << HOVER_LAYER) && FrameIsMouseOver(hdr->frameId)) {
        const MathRect& r    = build->clientRect;
        const MathRect  rect = {r.x0 - kHoverReach, r.y0 - kHoverReach, r.x1 + kHoverReach, r.y1 + kHoverReach};
        wchar_t         name[3];
        FileIdToName(ART_HOVER, name);
        FrameAddArtGrid(hdr->frameId, rect, name, FramePoint{32, 32}, 14, 26, HOVER_LAYER, nullptr);
      }
      break;
    }
    case FRAME_MSG_MOUSE_HOVER: FrameInvalidateLayers(hdr->frameId, 1u << HOVER_LAYER); break;
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int StoreBadgeProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const bool other = data && static_cast<const FrameCreateRecord*>(data)->createParam;
      if (FrameId text = FrameCreate(frameId, 0x24000, 0, CtlTextProc,
                                     (uintptr_t)TextEncode(other ? TEXT_BADGE_OTHER : TEXT_BADGE), nullptr))
        CtlSendValue(text, TEXT_MSG_EFFECTS, 8);
      break;
    }
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      if (build->layers & 1) {
        wchar_t name[3];
        FileIdToName(ART_BADGE, name);
        FrameAddArt(frameId, build->clientRect, name, FramePoint{kBadgeSize, kBadgeSize}, FramePoint{0, 0},
                    FramePoint{kBadgeSize, kBadgeSize}, 7, 18, 0, nullptr);
      }
      break;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* arrange = static_cast<const FrameArrangeRecord*>(data);
      MathRect margins = {kBadgeInset, kBadgeInset, arrange->clientWidth - kBadgeInset,
                          arrange->clientHeight - kBadgeInset};
      if (FrameId text = FrameGetChild(frameId, 0))
        FrameMarginsPlace(text, FILL_H | FILL_V, &margins, nullptr);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* measure = static_cast<FrameMeasureRecord*>(data);
      measure->size[0] = measure->size[1] = kBadgeSize;
      return 1;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}
