// The store's price texts and its small controls.
#include "ov/ui/store/storectl.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "ov/ui/ui.h"
#include "ov/ui/uispring.h"

#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "base/rtl/log.h"
#include "engine/text/text.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/store/storeart.h"
#include "ov/ui/store/storestate.h"

// Currencies 2 and 3 have a text template of their own and the others share STORE_TEXT_AMOUNT. The
// digits are formatted first and then inserted into the template, so the result is a coded text,
// not a plain string.
const wchar_t* StoreFormatAmount(uint32_t currency, float amount) {
  wchar_t digits[128];
  StoreFormatAmountDigits(currency, amount, digits);
  const uint32_t id = currency == 2 ? STORE_TEXT_AMOUNT_CUR2 : currency == 3 ? STORE_TEXT_AMOUNT_CUR3 : STORE_TEXT_AMOUNT;
  return TextEncodeF(id, TEXT_PARAM_STR1, digits, 0);
}

// Chooses between four forms: an unknown currency shows zero, a normal one shows its price, a
// reduced one shows old and new price together, and currency 0 shows the prices of currencies 2
// and 3 side by side.
const wchar_t* StoreFormatPrice(const StorePriceRecord* r) {
  const uint32_t c = r->currency;
  // This test has to come before prices is indexed with the currency.
  if (c >= STORE_CURRENCIES)
    return StoreFormatAmount(c, 0);
  if (c != 0) {
    const wchar_t* amount = StoreFormatAmount(c, r->prices[c]);
    // A wasPrice above zero marks a sale. The old amount goes in as the first segment and the
    // current one as the second, in the order the sale template expects them.
    if (r->wasPrice > 0)
      return TextEncodeF(STORE_TEXT_SALE, TEXT_PARAM_SEG1, StoreFormatAmount(c, r->wasPrice), TEXT_PARAM_SEG1 + 1,
                         amount, 0);
    return amount;
  }
  // Both amounts at once; the second keeps its decimal point.
  wchar_t second[128];
  // The second amount is formatted into a local buffer and inserted while the joined text is
  // built, so the buffer needs to live no longer than this call.
  StoreFormatAmountDigits(3, r->prices[3], second);
  const wchar_t* text = TextConcat(StoreFormatAmount(2, r->prices[2]), STORE_TEXT_BOTH_JOINER);
  return TextConcatF(text, STORE_TEXT_AMOUNT_CUR3, TEXT_PARAM_STR1, second, 0);
}

int StorePriceTextProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE: {
      FrameBaseQuery* q = static_cast<FrameBaseQuery*>(data);
      *q->baseProc      = CtlTextMlProc;
      // The create parameter is the address of a price record or 0. It is turned into the base
      // control's caption while the base is being queried; with 0 the text starts empty and waits
      // for STORE_PRICE_MSG_SET.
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

// Entry k is the label of value child k and is created under child code k + 5. kTotalsAmount and
// the shown array in SetTotals use the same index, so the arrays must keep one order.
const uint32_t kTotalsLabels[5] = {34893, 34885, 34880, 34883, 34881};
// The summary's amount each value child shows.
const uint32_t kTotalsAmount[5] = {2, 1, 0, 3, 4};

void SetTotals(FrameId pane, const StorePurchaseReply* summary) {
  // The currency is used below as an index into the record's prices, so one out of range ends
  // here. The pane keeps what it showed before, and the log gets a single line however often this
  // happens.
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
    // Hidden rows are set to zero as well, so an amount from an earlier reply does not linger in a
    // row that is shown again later.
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

// Unlike StoreMeasureChild, this does not ask whether the child is visible; a missing child gives
// zero.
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
  // The column width has to be known before the first row is placed, hence a pass of its own over
  // the values.
  for (const auto& row : kTotalsRows)
    widest = std::max(widest, MeasureChild(pane, row[1], avail).x);
  MathRect margins = {0, 0, arrange->clientWidth, arrange->clientHeight};
  for (const auto& row : kTotalsRows) {
    const float labelHeight = MeasureChild(pane, row[0], avail).y, valueHeight = MeasureChild(pane, row[1], avail).y;
    // Example: a client width of 300, a widest value of 90 and m = 8 give values from x 210 to 300
    // and labels ending at 202.
    MathRect    label = {margins.x0, margins.y0, arrange->clientWidth - widest - m, margins.y1};
    MathRect    value = {arrange->clientWidth - widest, margins.y0, arrange->clientWidth, margins.y1};
    if (FrameId child = FrameGetChild(pane, row[0]))
      FrameMarginsPlace(child, LEFT | TOP, &label, nullptr);
    if (FrameId child = FrameGetChild(pane, row[1]))
      FrameMarginsPlace(child, TOP | FILL_H, &value, nullptr);
    // Only the upper edge moves, since y grows upward: a row whose taller text is 16 high lowers
    // the next row by 24 when m is 8.
    margins.y1 -= std::max(labelHeight, valueHeight) + m;
  }
}

// The widest label-plus-value pair and three margins; each row's taller
// text and a margin, and one margin more.
FramePoint MeasureTotals(FrameId pane, const FramePoint& available) {
  const float m = FrameGetFontHeight(pane) / 2;
  // The height starts with one margin and each row adds its taller text and another. Five rows of
  // 16 with m = 8 come to 8 + 5 * 24 = 128.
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
        // Value children take codes 0 to 4 and labels 5 to 9, the numbering that kTotalsRows
        // relies on. The values get no record yet and stay empty until STORE_TOTALS_MSG_SET
        // arrives.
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

// Goes on top of an edit control as a subclass. Typed characters that are refused end here with 1,
// so the edit does not see them; a change made by other means is cleaned before its notification
// is passed on.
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
      // Compacts the text in place: out trails i by the number of characters dropped. For "a<b>c"
      // out ends at 3 with "abc" in front and old characters still behind it.
      for (uint32_t i = 0; text[i]; ++i)
        if (!Refused(text[i]))
          text[out++] = text[i];
      // A character left at out means that something was dropped; for a clean text out is at the
      // terminator. The control is rewritten in the first case only, so setting the cleaned text
      // does not lead to another rewrite.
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
  // A layer number, used below both as a bit position in the layer mask and as the layer to draw
  // on.
  HOVER_LAYER       = 5,
  TEXT_MSG_EFFECTS  = 75,  // the text control's effects
};
constexpr float kHoverReach = 4, kBadgeInset = 5, kBadgeSize = 128;

// Shared by all status lines: made when the class is set up and released when it is shut down.
HFrameImageList s_statusImages;

}  // namespace

// Turns a file id into its archive name of two characters and a terminator. Zero and ids above
// 4,261,478,400 (65280 squared, a little less than a 32-bit value can hold) are refused, and then
// name is left unwritten, so callers must test the result.
bool StoreArtName(uint32_t fileId, wchar_t name[3]) {
  constexpr uint64_t kLastId = 65280ull * 65280ull;  // the archive's two-character names
  if (!fileId || fileId > kLastId)
    return false;
  FileIdToName(fileId, name);
  return true;
}

void StorePlayClick() {
  wchar_t name[3];
  FileIdToName(SOUND_CLICK, name);
  UiPlaySound(name, false);
}

// The cart's holder answers the broadcast by writing its address into the variable. Nobody
// answering leaves null, which callers have to expect.
StoreCart* StoreGetCart() {
  StoreCart* cart = nullptr;
  FrameBroadcastMessage(STORE_MSG_GET_CART, &cart, nullptr);
  return cart;
}

// A status line made of an image (child 0) and a text (child 1) beside it. The create parameter is
// the id of the text, not an encoded text; the image stays empty until the first
// STORE_ERROR_MSG_MARK.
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
      // The message's data points to a number: non-zero picks STATUS_IMAGE_MARK, while zero or no
      // data at all picks STATUS_IMAGE.
      if (FrameId image = FrameGetChild(frameId, 0))
        CtlImageListSetImage(image, s_statusImages,
                             data && *static_cast<const uint32_t*>(data) ? STATUS_IMAGE_MARK : STATUS_IMAGE);
      return 1;
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* arrange = static_cast<const FrameArrangeRecord*>(data);
      MathRect                  margins = {0, 0, arrange->clientWidth, arrange->clientHeight};
      // MARGINS_CONSUME_H takes the image's width off the margins, so the text is placed in what
      // remains. The half line added next is the same gap the measure message counts.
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
      // The art is added only while the mouse is over the frame. When the hover state changes,
      // FRAME_MSG_MOUSE_HOVER invalidates this layer, and the rebuild either adds the art or
      // leaves the layer empty.
      if ((build->layers & 1u << HOVER_LAYER) && FrameIsMouseOver(hdr->frameId)) {
        const MathRect& r    = build->clientRect;
        // The highlight reaches 4 units beyond the frame on every side, so it shows as a rim
        // around the picture.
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
      // The create parameter is a plain switch here: any non-zero value selects the second
      // caption.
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
      // With the measured size of 128 the inset of 5 leaves the caption a square of 118.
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

// --- the store button

namespace {

enum : uint32_t {
  BUTTON_IMAGE_GLOW = 3,
  BUTTON_LISTS      = 5,
  NOTIFY_PRESSED    = 6,
  STYLE_LEFT        = 0x1000,
  STYLE_LEFT_OTHER  = 0x10000,
  STYLE_RIGHT_A     = 0x4000,
  STYLE_RIGHT_B     = 0x2000,
  STYLE_RIGHT_C     = 0x8000,
  TEXT_STYLE_LEFT   = 7,
};
// The order matters: StoreButtonShape returns an index into this table and into s_buttonImages.
const uint32_t kButtonArt[BUTTON_LISTS] = {200541, 200542, 200543, 200544, 200547};
HFrameImageList s_buttonImages[BUTTON_LISTS];

// Per-button state, created with the frame and deleted in FRAME_MSG_DESTROY. The glow handle is
// held while the glow is drawn, so that its alpha can be changed without rebuilding the layer.
struct StoreButton {
  HGrModel    glow = nullptr;
  MathSpring1 spring = {0.5f, 0, 1, 0};
  bool        glowing = false, checked = false;
};

StoreButton* Button(const FrameMsgHdr* hdr) { return reinterpret_cast<StoreButton*>(*hdr->param); }

void ButtonColour(FrameId frameId) {
  // Being disabled is tested first, so a disabled button stays grey under the mouse.
  const uint32_t colour = !FrameIsEnabled(frameId)   ? 0xFF808080
                          : FrameIsMouseOver(frameId) ? 0xFFFFFFFF
                                                      : 0xFFDCDCDC;
  if (FrameId text = FrameGetChild(frameId, 0))
    CtlTextSetColor(text, &colour);
}

// Undoes GlowOn: without the unregistering the button would go on receiving a message per rendered
// frame. It does nothing when the glow is off, so FRAME_MSG_DESTROY can call it unconditionally.
void GlowOff(FrameId frameId, StoreButton* button) {
  if (!button->glowing)
    return;
  button->glowing = false;
  FrameUnregisterMessage(frameId, FRAME_MSG_RENDER);
  HandleRelease(button->glow);
  button->glow = nullptr;
  FrameInvalidateLayers(frameId, 2);
}

void GlowOn(FrameId frameId, StoreButton* button) {
  if (button->glowing)
    return;
  // The flag is set before the layer is invalidated because ButtonContent draws the glow only when
  // it finds the flag set; the model itself is made there, not here.
  button->glowing = true;
  button->spring  = MathSpring1{0.5f, 0, 1, 0};
  FrameRegisterMessage(frameId, FRAME_MSG_RENDER);
  FrameInvalidateLayers(frameId, 2);
}

// Position and target go up and down between 0.1 and 0.9; the glow's
// alpha follows the position.
void GlowStep(StoreButton* button, float elapsed) {
  // Example: rising to 0.95 switches the target to 0, and falling to 0.05 switches it back to 1.
  // Between the two limits the target stays, which keeps the pulse going in one direction.
  MathSpringStep1(&button->spring, elapsed);
  if (button->spring.value > 0.9f)
    button->spring.target = 0;
  else if (button->spring.value < 0.1f)
    button->spring.target = 1;
  // Until the glow layer has been built there is no model to change. A spring may overshoot its
  // target, so the value is clamped before it becomes a byte; 0.5 gives 127.
  if (button->glow)
    GrModelSetAlpha(button->glow, (uint8_t)std::clamp(button->spring.value * 255.0f, 0.0f, 255.0f));
}

void Press(FrameId frameId, StoreButton* button) {
  // Set before the notification, so an owner that clears the mark with
  // STORE_BUTTON_MSG_SET_CHECKED in its handler has the last word.
  button->checked = true;
  FrameNotify(frameId, NOTIFY_PRESSED, 0, nullptr);
  // The owner may have destroyed the button, and the state with it, while handling the press.
  if (!FrameIsValid(frameId))
    return;
  FrameInvalidateLayers(frameId, 1);
  StorePlayClick();
}

void ButtonContent(const FrameMsgHdr* hdr, const FrameBuildRecord* build) {
  StoreButton* button = Button(hdr);
  uint32_t     list;
  bool         right;
  StoreButtonShape(hdr->styles, &list, &right);
  // The picture is a square as large as the shorter side, at the top left or top right. A button
  // of 200 x 64 with the picture at the right uses x 136 to 200.
  const float    w = build->clientWidth, h = build->clientHeight, side = std::min(w, h);
  const MathRect square = right ? MathRect{w - side, h - side, w, h} : MathRect{0, h - side, side, h};
  if (!s_buttonImages[list])
    return;
  if (build->layers & 1) {
    const bool enabled = FrameIsEnabled(hdr->frameId);
    HGrModel   model   = nullptr;
    // The model is asked for only when the button is disabled, since only then does it have to be
    // tinted grey below; the handle is released once that is done.
    FrameAddImageListImage(hdr->frameId, square, s_buttonImages[list],
                           StoreButtonImage(hdr->styles, enabled, FrameIsMouseOver(hdr->frameId), button->checked), 0,
                           enabled ? nullptr : &model);
    if (model) {
      GrModelSetSubmodelColor(model, 0x8F8F8F8F);
      HandleRelease(model);
    }
  }
  if ((build->layers & 2) && button->glowing) {
    // A rebuild creates a new model, so the handle from the previous build is released first. The
    // new model starts at the spring's present value, which avoids a jump in brightness.
    HandleRelease(button->glow);
    button->glow = nullptr;
    FrameAddImageListImage(hdr->frameId, square, s_buttonImages[list], BUTTON_IMAGE_GLOW, 1, &button->glow);
    if (button->glow)
      GrModelSetAlpha(button->glow, (uint8_t)std::clamp(button->spring.value * 255.0f, 0.0f, 255.0f));
  }
}

}  // namespace

// Translates the style bits into a picture list and the side the picture is on. ButtonContent and
// the arrange message both call it, so picture and caption agree on the side.
void StoreButtonShape(uint32_t styles, uint32_t* list, bool* right) {
  const struct {
    uint32_t style, list;
    bool     right;
  } shapes[] = {{STYLE_LEFT, 0, false},
                {STYLE_LEFT_OTHER, 4, false},
                {STYLE_RIGHT_A, 2, true},
                {STYLE_RIGHT_B, 1, true},
                {STYLE_RIGHT_C, 3, true}};
  *list  = 0;
  *right = false;
  // The first matching entry wins when several style bits are set; with none of them the result is
  // list 0 with the picture at the left.
  for (const auto& shape : shapes)
    if (styles & shape.style) {
      *list  = shape.list;
      *right = shape.right;
      return;
    }
}

// Hovering outranks the checked mark, and that mark changes the picture for the two left styles
// only. A disabled button gets image 0 whatever else applies; ButtonContent then greys it.
uint32_t StoreButtonImage(uint32_t styles, bool enabled, bool over, bool checked) {
  if (enabled && over)
    return 1;
  if (enabled && checked && (styles & (STYLE_LEFT | STYLE_LEFT_OTHER)))
    return 2;
  return 0;
}

int StoreButtonProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
      // The lists are shared by all store buttons, so all five are loaded once for the class,
      // whichever styles are in use.
      for (uint32_t k = 0; k < BUTTON_LISTS; ++k) {
        wchar_t name[3];
        FileIdToName(kButtonArt[k], name);
        s_buttonImages[k] = FrameImageListCreateFromArt(17, 7, 26, GrDims{64, 64}, GrDims{128, 128}, name, 4);
      }
      return 1;
    case FRAME_MSG_CLASS_SHUTDOWN:
      for (HFrameImageList& list : s_buttonImages) {
        HandleRelease(list);
        list = nullptr;
      }
      return 1;
    case FRAME_MSG_CREATE: {
      *hdr->param            = reinterpret_cast<uintptr_t>(new StoreButton);
      // The create parameter is handed to the text child unchanged, so it must already be a coded
      // text.
      const uintptr_t caption = data ? static_cast<const FrameCreateRecord*>(data)->createParam : 0;
      if (FrameId text = FrameCreate(frameId, 0x300, 0, CtlTextProc, caption, nullptr))
        if (hdr->styles & (STYLE_LEFT | STYLE_LEFT_OTHER))
          FrameSetTextStyle(text, TEXT_STYLE_LEFT);
      FrameSetMouseFlags(frameId, FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER, 0);
      ButtonColour(frameId);
      break;
    }
    case FRAME_MSG_DESTROY:
      if (StoreButton* button = Button(hdr)) {
        // The glow has to be switched off while the state still exists: this releases its model
        // and ends the render messages.
        GlowOff(frameId, button);
        delete button;
        *hdr->param = 0;
      }
      break;
    case FRAME_MSG_BUILD_CONTENT: ButtonContent(hdr, static_cast<const FrameBuildRecord*>(data)); break;
    case FRAME_MSG_ENABLE:
      ButtonColour(frameId);
      FrameInvalidateLayers(frameId, 1);
      break;
    case FRAME_MSG_MOUSE_HOVER:
      ButtonColour(frameId);
      FrameInvalidateLayers(frameId, 1);
      break;
    case FRAME_MSG_MOUSE_DOWN:
      if (data && static_cast<const FrameMouseMsg*>(data)->button == 0) {
        Press(frameId, Button(hdr));
        return 1;
      }
      break;
    case STORE_BUTTON_MSG_CLICK: Press(frameId, Button(hdr)); return 1;
    case STORE_BUTTON_MSG_GLOW:
      if (data)
        GlowOn(frameId, Button(hdr));
      else
        GlowOff(frameId, Button(hdr));
      return 1;
    case STORE_BUTTON_MSG_SET_CHECKED:
      // The pointer itself is the value here and is not read: non-null means checked.
      // STORE_BUTTON_MSG_GLOW works the same way.
      Button(hdr)->checked = data != nullptr;
      FrameInvalidateLayers(frameId, 1);
      return 1;
    case FRAME_MSG_RENDER:
      if (data && Button(hdr)->glowing)
        GlowStep(Button(hdr), static_cast<const FrameRenderRecord*>(data)->elapsed);
      break;
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* arrange = static_cast<const FrameArrangeRecord*>(data);
      uint32_t                  list;
      bool                      right;
      StoreButtonShape(hdr->styles, &list, &right);
      MathRect margins = {0, 0, arrange->clientWidth, arrange->clientHeight};
      // Takes a square as wide as the button is high off the picture's side. At 200 x 64 with the
      // picture at the left, the caption gets x 64 to 200.
      if (right)
        margins.x1 -= arrange->clientHeight;
      else
        margins.x0 += arrange->clientHeight;
      // A button narrower than its square leaves the caption no room.
      if (margins.x1 < margins.x0)
        margins.x0 = margins.x1 = right ? margins.x1 : margins.x0;
      // Example: 40 wide and 64 high with the picture at the right gives x1 = -24; both edges are
      // then moved to 0, so the caption's area is empty but not outside the button.
      if (margins.x1 < 0)
        margins.x0 = margins.x1 = 0;
      if (FrameId text = FrameGetChild(frameId, 0))
        FrameMarginsPlace(text, (right ? RIGHT : LEFT) | MARGINS_CENTER, &margins, nullptr);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      // The caption beside a square as high as the button (at least the
      // caption's height).
      FrameMeasureRecord* measure = static_cast<FrameMeasureRecord*>(data);
      const FramePoint    text    = MeasureChild(frameId, 0, FramePoint{measure->availWidth, measure->availHeight});
      MathRect            rect;
      // The square's side follows the button's present height, so the width asked for depends on
      // the rectangle it already has. While that height is smaller than the caption's, the caption
      // decides.
      FrameGetRect(&rect, frameId);
      const float side = std::max(rect.y1 - rect.y0, text.y);
      measure->size[0] = text.x + side;
      measure->size[1] = side;
      return 1;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// --- the flying picture

namespace {

constexpr float kPi = 3.14159265358979f;

// A picture on its way from one place to another. progress is a spring whose value is the share of
// the flight done, and flying turns false when the fade-out begins.
struct StoreFlyer {
  StoreFlight flight;
  wchar_t     art[3];
  MathSpring1 progress = {0.25f, 0, 1, 0};
  bool        flying   = true;
};

StoreFlyer* Flyer(const FrameMsgHdr* hdr) { return reinterpret_cast<StoreFlyer*>(*hdr->param); }

}  // namespace

// Gives the picture's rectangle at share t of the flight. Size and position run in a straight line
// from start to end, with a circular offset on top that is zero at both ends.
MathRect StoreFlightPlace(const StoreFlight& f, float t) {
  const float w = f.startWidth + (f.endSize - f.startWidth) * t;
  const float h = f.startHeight + (f.endSize - f.startHeight) * t;
  // One loop round the straight path.
  const float x = f.startX + (f.endX - f.startX) * t + std::cos(2 * kPi * t + kPi / 2) * f.startWidth / 2;
  // At t = 0.25 the offset is half the start width to the left and half the start height up, at
  // 0.5 it is zero, and at 0.75 it is the same amounts to the right and down. So the loop ends
  // exactly where the straight path does.
  const float y = f.startY + (f.endY - f.startY) * t + std::sin(2 * kPi * t) * f.startHeight / 2;
  return MathRect{x, y, x + w, y + h};
}

int StoreFlyingPictureProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      StoreFlyer* flyer = new StoreFlyer;
      *hdr->param       = reinterpret_cast<uintptr_t>(flyer);
      const StoreFlight* flight =
          data ? reinterpret_cast<const StoreFlight*>(static_cast<const FrameCreateRecord*>(data)->createParam)
               : nullptr;
      // The flight is copied, so the creator's structure need not outlive the call. Without one,
      // everything is zero.
      flyer->flight = flight ? *flight : StoreFlight{};
      if (!StoreArtName(flyer->flight.fileId, flyer->art))
        flyer->flight.fileId = 0;  // nothing to draw
      // Clears every mouse flag, so the picture does not catch clicks or hovering meant for what
      // it flies over.
      FrameSetMouseFlags(frameId, 0, 0xFFFFFFFF);
      FrameRegisterMessage(frameId, FRAME_MSG_RENDER);
      break;
    }
    case FRAME_MSG_DESTROY: StoreFreeFrameData<StoreFlyer>(hdr); break;
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      // Drawn on layer 1, which is rebuilt with its own bit.
      if ((build->layers & 2) && Flyer(hdr)->flight.fileId)
        FrameAddArt(frameId, build->clientRect, Flyer(hdr)->art, FramePoint{256, 256}, FramePoint{0, 0},
                    FramePoint{256, 256}, 7, 18, 1, nullptr);
      break;
    }
    case FRAME_MSG_RENDER: {
      StoreFlyer* flyer = Flyer(hdr);
      // Once the fade has begun, later render messages must not move the picture or start a second
      // fade.
      if (!data || !flyer->flying)
        break;
      MathSpringStep1(&flyer->progress, static_cast<const FrameRenderRecord*>(data)->elapsed);
      const float    t = flyer->progress.value;
      const MathRect r = StoreFlightPlace(flyer->flight, t);
      FrameSetRectOrigin(frameId, FramePoint{r.x0, r.y0}, FramePoint{r.x1 - r.x0, r.y1 - r.y0});
      // A spring comes close to its target gradually, so the flight counts as finished slightly
      // before 1.
      if (t > 0.98f) {
        // The fade's end destroys the frame.
        flyer->flying = false;
        FrameUnregisterMessage(frameId, FRAME_MSG_RENDER);
        // Fades from opaque to invisible in a quarter of a second.
        FrameFadeOpacity(frameId, 1, 0, 0.25f, 1);
      }
      break;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// --- the art material, the store icon and the product tile

namespace {

enum : uint32_t {
  ART_ICON           = 200559,
  TILE_PICTURE       = 0,
  TILE_NAME          = 1,
  TILE_SELECTION     = 2,
  TILE_ICON          = 3,
  TILE_NAME_STYLE    = 1,
  MATERIAL_FLAGS     = 992,  // the UI's sort group, as the other UI pictures
};
constexpr float kIconSize = 16, kPictureHeight = 128, kPictureHeightTall = 200;

// row stays null when the product table lacks the product. Such a tile has no children, and the
// handlers that need the row test it first.
struct StoreTile {
  uint32_t                 product = 0;
  const ConstStoreProduct* row     = nullptr;
};

StoreTile* Tile(const FrameMsgHdr* hdr) { return reinterpret_cast<StoreTile*>(*hdr->param); }

// The part {0, 0, width, height} of a 256 x 256 art file, or the whole
// file shown as `size` units.
void SetArtImage(FrameId image, uint32_t fileId, float width, float height, float size = 0) {
  wchar_t name[3];
  if (!StoreArtName(fileId, name))
    return;
  HGrMaterial material = StoreCreateArtMaterial(name, false);
  if (!material)
    return;
  // The first pair of numbers is the part of the file shown, the last pair the size on screen. A
  // part of 185 x 256 shows about 0.72 of the width at 185 x 256 units; the icon passes 256 x 256
  // with size 16 and so shows the whole file at 16 x 16.
  CtlImgDescription desc = {material, width / 256, height / 256, 0, 0, (uint32_t)(size ? size : width),
                            (uint32_t)(size ? size : height)};
  CtlImgSetImage(image, &desc);
  HandleRelease(material);
}

// Needs tile->row: both callers make sure of it.
void TilePicture(FrameId frameId, const StoreTile* tile) {
  float w, h;
  StoreTilePicturePart(tile->product, tile->row->kind, &w, &h);
  if (FrameId image = FrameGetChild(frameId, TILE_PICTURE))
    SetArtImage(image, tile->row->image, w, h);
}

void TileSelect(const FrameMsgHdr* hdr, uint32_t code) {
  // Compact tiles have no selection frame, so selections pass them by.
  if (hdr->styles & STORE_TILE_STYLE_COMPACT)
    return;
  const FrameId frameId = hdr->frameId;
  const FrameId frame   = FrameGetChild(frameId, TILE_SELECTION);
  // The frame's existence is the record of whether the tile is selected. Selecting the same
  // product again finds the frame and does not create a second one.
  if (code == Tile(hdr)->product && !frame) {
    if (FrameId sel = FrameCreate(frameId, 0x1380, TILE_SELECTION, UiCtlAnimSelectionProc, 0, nullptr))
      FrameSetLayer(sel, 1);
  } else if (code != Tile(hdr)->product && frame) {
    FrameDestroy(frame);
  }
  FrameInvalidate(frameId);
}

void TileCreate(const FrameMsgHdr* hdr, uint32_t product) {
  const FrameId frameId = hdr->frameId;
  // The state is attached before the product is looked up, so that the other handlers find it even
  // when the lookup fails and the tile stays empty.
  StoreTile*    tile    = new StoreTile;
  *hdr->param           = reinterpret_cast<uintptr_t>(tile);
  tile->product         = product;
  tile->row             = ConstStoreFindProduct(product);
  if (!tile->row) {
    LogMsg(2, "Store: a tile of product %u, which the table lacks", product);
    return;
  }
  if (FrameId name = FrameCreate(frameId, 0x4300, TILE_NAME, CtlTextProc, (uintptr_t)TextEncode(tile->row->name),
                                 nullptr))
    FrameSetTextStyle(name, TILE_NAME_STYLE);
  if (!(hdr->styles & STORE_TILE_STYLE_COMPACT))
    if (FrameId icon = FrameCreate(frameId, 0, TILE_ICON, CtlImgProc, 0, nullptr))
      SetArtImage(icon, ART_ICON, 256, 256, kIconSize);
  if (FrameId picture = FrameCreate(frameId, 0, TILE_PICTURE, CtlImgProc, 0, L"ImgItem")) {
    // The highlight draws from the picture's own hover state, so the picture needs the hover flag
    // in addition to the subclass.
    FrameSubclass(picture, StoreHoverHighlightProc, 0);
    FrameSetMouseFlags(picture, FRAME_MOUSE_HOVER, 0);
  }
  // If the art is not there yet, the picture stays empty until STORE_MSG_ART_READY names this
  // file.
  if (StoreArtIsReady(tile->row->image))
    TilePicture(frameId, tile);
  FrameRegisterMessage(frameId, STORE_MSG_ART_READY);
  FrameRegisterMessage(frameId, STORE_MSG_SELECT_PRODUCT);
  // The left button is claimed by the tile itself, since a click selects the product through its
  // mouse handler.
  FrameSetMouseFlags(frameId, FRAME_MOUSE_LEFT, 0);
}

void TileArrange(const FrameMsgHdr* hdr, const FrameArrangeRecord* arrange) {
  const FrameId frameId = hdr->frameId;
  const float   m       = FrameGetFontHeight(frameId) / 2;
  MathRect      margins = {0, 0, arrange->clientWidth, arrange->clientHeight};
  FrameMarginsInset(m, LEFT | RIGHT | TOP, &margins);
  FrameMarginsParams picture = {};
  // The picture's height is prescribed, 128 or 200 units by style, instead of being taken from the
  // image. TileMeasure uses the same two heights.
  picture.inputMask          = FrameMarginsParams::INPUT_HEIGHT;
  picture.height             = hdr->styles & STORE_TILE_STYLE_TALL ? kPictureHeightTall : kPictureHeight;
  const FrameId image = FrameGetChild(frameId, TILE_PICTURE), name = FrameGetChild(frameId, TILE_NAME);
  if (hdr->styles & STORE_TILE_STYLE_COMPACT) {
    if (image)
      FrameMarginsPlace(image, 274, &margins, &picture);
    FrameMarginsInset(m, TOP, &margins);
    if (name)
      FrameMarginsPlace(name, 18, &margins, nullptr);
    return;
  }
  if (FrameId icon = FrameGetChild(frameId, TILE_ICON))
    FrameMarginsPlace(icon, 0x121, &margins, nullptr);
  FrameMarginsInset(m, LEFT | TOP, &margins);
  if (image)
    FrameMarginsPlace(image, 148, &margins, &picture);
  FrameMarginsInset(m, LEFT, &margins);
  if (name)
    FrameMarginsPlace(name, 6, &margins, nullptr);
}

// Compact: two margins wider than the wider of picture and name, as high as
// both and three margins. Full: the margins, picture and name side by side
// above the icon's row.
FramePoint TileMeasure(const FrameMsgHdr* hdr, const FramePoint& available) {
  const FrameId frameId = hdr->frameId;
  const float   m       = FrameGetFontHeight(frameId) / 2;
  const float   ph      = hdr->styles & STORE_TILE_STYLE_TALL ? kPictureHeightTall : kPictureHeight;
  FramePoint    picture = MeasureChild(frameId, TILE_PICTURE, available);
  // The measured height is replaced by the prescribed one, so the size asked for matches what
  // TileArrange gives the picture.
  picture.y             = ph;
  const FramePoint name = MeasureChild(frameId, TILE_NAME, available);
  // Example with m = 8, a picture 185 wide and a name of 100 x 20: the compact form needs 201 x
  // 172. The full form with an icon 16 high needs 317 x 160.
  if (hdr->styles & STORE_TILE_STYLE_COMPACT)
    return FramePoint{std::max(picture.x, name.x) + 2 * m, picture.y + name.y + 3 * m};
  const FramePoint icon = MeasureChild(frameId, TILE_ICON, available);
  return FramePoint{4 * m + picture.x + name.x, 2 * m + std::max(picture.y, name.y) + icon.y};
}

}  // namespace

// Returns a material whose handle the caller must release, or null when the texture cannot be
// loaded. The function drops its own texture handle once the material has been made.
HGrMaterial StoreCreateArtMaterial(const wchar_t* artName, bool modifiable) {
  HGrTexture texture = GrTextureLoad(artName, modifiable ? 112 : 48);
  if (!texture)
    return nullptr;
  // The modifiable form is the greyed picture: less colour, a little darker.
  if (modifiable)
    GrTextureAdjustColor(texture, 0, 1, 0, 0.3f, 0.8f);
  const unsigned op = 7;
  const uint32_t flags = 18;
  HGrMaterial    material = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, MATERIAL_FLAGS, 0);
  HandleRelease(texture);
  return material;
}

// Tells how much of a 256 x 256 art file a tile shows, starting from the whole file. Product 54
// shows 230 x 230; products 37 to 42 and kinds 1 and 3 show 185 x 256. Product 56 is tested before
// the kinds because it keeps the whole file even if its kind is 1 or 3.
void StoreTilePicturePart(uint32_t product, uint32_t kind, float* width, float* height) {
  *width = *height = 256;
  if (product == 54)
    *width = *height = 230;
  else if (product == 56)
    return;
  else if ((product >= 37 && product <= 42) || kind == 1 || kind == 3)
    *width = 185;
}

int StoreProductTileProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      TileCreate(hdr, data ? (uint32_t) static_cast<const FrameCreateRecord*>(data)->createParam : 0);
      break;
    case FRAME_MSG_DESTROY: StoreFreeFrameData<StoreTile>(hdr); break;
    case FRAME_MSG_MOUSE_DOWN: {
      const StoreTile* tile = Tile(hdr);
      if (!data || static_cast<const FrameMouseMsg*>(data)->button != 0 || !tile->row)
        break;
      // Both values are copied first: a receiver of the category broadcast may rebuild the page
      // and destroy this tile, and the second broadcast must still have its product.
      uint32_t category = tile->row->category, product = tile->product;
      FrameBroadcastMessage(STORE_MSG_SHOW_CATEGORY, &category, nullptr);
      FrameBroadcastMessage(STORE_MSG_SELECT_PRODUCT, &product, nullptr);
      StorePlayClick();
      return 1;
    }
    case STORE_MSG_ART_READY:
      // The broadcast names one art file, and a tile reacts only if that is its own. The message
      // is then passed on, since several tiles may be waiting.
      if (data && Tile(hdr)->row && *static_cast<const uint32_t*>(data) == Tile(hdr)->row->image)
        TilePicture(frameId, Tile(hdr));
      break;
    case STORE_MSG_SELECT_PRODUCT:
      if (data)
        TileSelect(hdr, *static_cast<const uint32_t*>(data));
      break;
    // Here the product code is the data itself, while the broadcast STORE_MSG_SELECT_PRODUCT
    // carries a pointer to it.
    case STORE_TILE_MSG_SELECT: TileSelect(hdr, (uint32_t)(uintptr_t)data); return 1;
    case STORE_TILE_MSG_GET_CODE:
      if (result)
        *static_cast<uint32_t*>(result) = Tile(hdr)->product;
      return 1;
    case FRAME_MSG_ARRANGE: TileArrange(hdr, static_cast<const FrameArrangeRecord*>(data)); return 1;
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* measure = static_cast<FrameMeasureRecord*>(data);
      const FramePoint    size    = TileMeasure(hdr, FramePoint{measure->availWidth, measure->availHeight});
      measure->size[0]            = size.x;
      measure->size[1]            = size.y;
      return 1;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// Like SetArtImage, but the part of the file is given as fractions and the size on screen
// separately. A missing frame, a refused id or a texture that does not load leaves the image as it
// was.
void StoreImageSetArt(FrameId image, uint32_t fileId, float uvWidth, float uvHeight, float width, float height) {
  wchar_t name[3];
  if (!image || !StoreArtName(fileId, name))
    return;
  HGrMaterial material = StoreCreateArtMaterial(name, false);
  if (!material)
    return;
  CtlImgDescription desc = {material, uvWidth, uvHeight, 0, 0, (uint32_t)width, (uint32_t)height};
  CtlImgSetImage(image, &desc);
  HandleRelease(material);
}

FrameId StoreCreateField(FrameId parent, int32_t code, uint32_t styles, uint32_t editStyles, uint32_t label,
                         uint32_t chars) {
  // The parameter lives on the stack, so the control can use its address only while FrameCreate
  // runs.
  UiLabelledEditParam param = {editStyles, TextEncode(label)};
  FrameId field = FrameCreate(parent, styles, code, UiCtlLabelledEditProc, (uintptr_t)&param, nullptr);
  if (!field)
    return 0;
  // The message carries the number in its data pointer, one more than chars: 31 for a field of 30.
  FrameSendMessage(field, CTL_EDIT_MSG_SET_MAX_CHARS, (void*)(uintptr_t)(chars + 1), nullptr);
  // The filter belongs on the inner edit (child 0), where characters and change notifications
  // arrive, not on the labelled frame around it.
  if (FrameId edit = FrameGetChild(field, 0))
    FrameSubclass(edit, StoreQuantityFilterProc, 0);
  return field;
}

// Puts a framed panel behind the page's content. Returns 0 when the page is gone or the panel
// cannot be made. The panel takes child code 0.
FrameId StoreCreatePanelBackground(FrameId page) {
  if (!FrameIsValid(page))
    return 0;
  FrameId background = FrameCreate(page, FRAME_STYLE_FILL_PARENT, 0, UiCtlPanelProc, 0, nullptr);
  if (!background)
    return 0;
  FrameSetClassFlags(background, UiCtlPanelProc, UI_PANEL_FRAMED, 0);
  // Layer -1 places it behind its siblings; with the mouse flags cleared below, clicks, drops and
  // the wheel are not taken by the background.
  FrameSetLayer(background, -1);
  FrameSetMouseFlags(background, 0,
                     FRAME_MOUSE_LEFT | FRAME_MOUSE_RIGHT | FRAME_MOUSE_MIDDLE | FRAME_MOUSE_DROP | FRAME_MOUSE_HOVER |
                         FRAME_MOUSE_WHEEL);
  return background;
}

// Copies a field's text into out, which must hold at least one character. A missing field gives an
// empty string, and the last place is set to zero afterwards, so the result is terminated even
// when the text fills the buffer.
void StoreChildText(FrameId parent, int32_t code, wchar_t* out, uint32_t chars) {
  out[0] = 0;
  if (FrameId field = FrameGetChild(parent, code))
    FrameSendMessage(field, CTL_EDIT_MSG_GET_TEXT, (void*)(uintptr_t)chars, out);
  out[chars - 1] = 0;
}

void StoreShowChild(FrameId parent, int32_t code, bool shown) {
  if (FrameId child = FrameGetChild(parent, code))
    FrameShow(child, shown);
}

// The width is fixed and the height of 10000 is meant as no limit, so a wrapped text reports the
// height it needs. Hidden children measure as zero and take no room.
FramePoint StoreMeasureChild(FrameId parent, int32_t code, float width) {
  FramePoint size = {0, 0};
  if (FrameId child = FrameGetChild(parent, code))
    if (FrameIsVisible(child))
      FrameMeasure(&size, child, FramePoint{width, 10000});
  return size;
}
