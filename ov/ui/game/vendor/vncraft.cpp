// The crafter pane and its entries: the items a crafter makes, each with
// its costs in materials by element, gold and skill points (those the
// player cannot meet in red), a quantity in the detail, and Craft with the
// material stacks to use. The element cache follows the player's bags while
// the pane lives.
#include <cwchar>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/gr/img/img.h"
#include "engine/text/text.h"
#include "ov/char/cli/charstat.h"
#include "ov/char/cli/chartrade.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmgold.h"
#include "ov/ui/game/vendor/vendor.h"
#include "ov/ui/game/vendor/vnitemint.h"
#include "ov/ui/game/vendor/vnpane.h"
#include "ov/ui/game/vendor/vntrade.h"
#include "ov/ui/game/vendor/vntradewnd.h"
#include "ov/ui/game/vendor/vnwnd.h"
#include "ov/ui/uierror.h"
#include "ov/ui/uitip.h"

namespace {

// Three sets of codes for three different parents: the pane, an entry and an element cell. Equal
// numbers do not clash across parents. The ENTRY_ codes share their parent with the VN_ITEM_CHILD_
// ones from CVnItem and must stay distinct from those.
enum : int32_t {
  CHILD_CRAFT = 0, CHILD_EXIT = 1, CHILD_LIST = 2, CHILD_GOLD = 3, CHILD_DETAIL = 4, CHILD_HELP = 5,
  CHILD_GOLD_LABEL = 6, CHILD_ERROR = 7,
  ENTRY_CHILD_FORMULA = 4, ENTRY_CHILD_GOLD = 5, ENTRY_CHILD_QUANTITY = 6, ENTRY_CHILD_SKILL_POINTS = 7,
  CELL_CHILD_COUNT = 0, CELL_CHILD_IMAGE = 1,
};
enum : uint32_t {
  TEXT_HELP = 975, TEXT_GOLD = 1043, TEXT_CRAFT = 972, TEXT_EXIT = 967, TEXT_NUMBER = 4, TEXT_NONE = 3,
  TEXT_LABEL = 2506, TEXT_TIP_SHORT = 974, TEXT_TIP = 973, TEXT_SKILL_POINT = 69952,
  SOUND_CRAFT = 144760,
  ART_ELEMENTS = 143027, ART_SKILL_POINT = 329774,
  STAT_SKILL_POINTS = 13,
  // Sent by the detail entry to the pane with 1 or 0 as its value; the pane enables the Craft
  // button from it.
  NOTIFY_CAN_CRAFT = 9,
  STYLE_TIP = 0x2000,
  LABEL_COLOUR = 0xFFFFEAB8,
  MAX_MATERIALS = 5 * 64,  // the stacks of the five basic bags read, at most
};

constexpr float    kImage        = 16.0f;  // the element and skill point images' side
constexpr uint32_t kImagePixels  = 16;
constexpr float    kDetailHeight = 155.0f;

// One image list per window class, shared by all its frames. It is made at class initialisation
// and released at class shutdown, so single cells neither own nor free it.
HFrameImageList s_elementImages;
HFrameImageList s_skillPointImage;

uint32_t SkillPoints() {
  const int32_t points = CharCliGetStat(STAT_SKILL_POINTS);
  // A negative stat becomes 0, since a plain cast to unsigned would turn -1 into a huge number of
  // points.
  return points > 0 ? (uint32_t)points : 0;
}

// The formula of an offered item as the crafter reads it; false without one.
bool ItemFormula(uint32_t item, VnFormula* out, uint32_t* scale) {
  const uint32_t          id = item && ItemCliValidate(item) ? ItemCliGetFormula(item) : VN_FORMULA_NONE;
  const ConstItemFormula* f  = id < VN_FORMULA_NONE ? ConstItemFindFormula(id) : nullptr;
  if (!f)
    return false;
  *out = VnFormula{f->goldCost, f->altCost, f->elementCount < 4 ? f->elementCount : 4, {}};
  for (uint32_t i = 0; i < out->costCount; ++i)
    out->costs[i] = VnFormulaCost{f->elements[i].element, f->elements[i].quantity};
  *scale = ItemCliGetFormulaArg(item);
  return true;
}

void SetTip(FrameId frame, const wchar_t* coded) {
  // The size is in bytes and includes the terminating zero: ten characters at two bytes each give
  // 22.
  FrameSetTip(frame, 0, UiTipTextProc, coded, (uint32_t)((wcslen(coded) + 1) * sizeof(wchar_t)));
}

// The tooltip of a cost: its label, and what is missing when short.
const wchar_t* CostTip(const wchar_t* label, uint32_t have, uint32_t need) {
  // The comparison also keeps the subtraction from wrapping. With 30 held and 50 needed the tip
  // reports 20 missing; with 50 or more it shows the plain label.
  if (have < need)
    return TextEncodeF(TEXT_TIP_SHORT, TEXT_PARAM_SEG1, label, TEXT_PARAM_NUM1, need - have, 0);
  return TextEncodeF(TEXT_TIP, TEXT_PARAM_SEG1, label, 0);
}

// Children laid out in a row from the right edge, each at its measured size.
void PlaceRightToLeft(FrameId parent, const int32_t* codes, uint32_t count, float right, float height) {
  for (uint32_t i = 0; i < count; ++i) {
    FrameId child = FrameGetChild(parent, codes[i]);
    if (!child || !FrameIsShown(child))
      continue;
    FramePoint size = {0, 0};
    FrameMeasure(&size, child, FramePoint{right, height});
    right -= size.x;
    FrameSetRectOrigin(child, FramePoint{right > 0 ? right : 0, (height - size.y) / 2}, size);
  }
}

}  // namespace

// ---------------------------------------------------------------- element cell

int VnCraftElementProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // A cell shows one element's image and, if its style allows, the amount needed. It knows nothing
  // of formulas: the cost row sends it the element with the amounts held and needed.
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT: {
      wchar_t name[3];
      FileIdToName(ART_ELEMENTS, name);
      s_elementImages = FrameImageListCreateFromArt(GR_FORMAT_ARGB_8888, 7, 18, GrDims{kImagePixels, kImagePixels},
                                                    GrDims{128, 128}, name, VN_ELEMENTS);
      return 0;
    }
    case FRAME_MSG_CLASS_SHUTDOWN:
      HandleRelease(s_elementImages);
      s_elementImages = nullptr;
      return 0;
    case FRAME_MSG_CREATE: {
      const int rc = FrameCallNextProc(hdr, data, result);
      FrameCreate(hdr->frameId, 0, CELL_CHILD_IMAGE, CtlImageListProc, 0, nullptr);
      // The count is optional and depends on this style bit, which is why measuring, arranging and
      // setting all look the child up before using it.
      if (FrameTestStyles(hdr->frameId, 0x1000))
        FrameCreate(hdr->frameId, 0x20300, CELL_CHILD_COUNT, CtlTextProc, 0, nullptr);
      return rc;
    }
    case FRAME_MSG_MEASURE: {
      const FrameMeasureRecord* m = static_cast<const FrameMeasureRecord*>(data);
      FramePoint                text = {0, 0};
      if (FrameId count = FrameGetChild(hdr->frameId, CELL_CHILD_COUNT))
        FrameMeasure(&text, count, FramePoint{m->availWidth, m->availHeight});
      // The image adds its fixed 16 to the text width, and the height never falls below 16: a
      // count of 20 by 12 gives a cell of 36 by 16.
      m->size[0] = kImage + text.x;
      m->size[1] = text.y > kImage ? text.y : kImage;
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      // The image at most 16 high, centred vertically; the count beside it.
      const float side = a->clientHeight < kImage ? a->clientHeight : kImage;
      if (FrameId image = FrameGetChild(hdr->frameId, CELL_CHILD_IMAGE))
        FrameSetRectOrigin(image, FramePoint{0, (a->clientHeight - side) / 2}, FramePoint{side, side});
      if (FrameId count = FrameGetChild(hdr->frameId, CELL_CHILD_COUNT))
        FrameSetRectOrigin(count, FramePoint{side, 0}, FramePoint{a->clientWidth - side, a->clientHeight});
      return 1;
    }
    case VN_CRAFT_CELL_MSG_SET: {
      const uint32_t* w = static_cast<const uint32_t*>(data);
      if (!w)
        return 1;
      // The payload is three words in the order element, held, needed; the cost row builds it in
      // the same order.
      const uint32_t element = w[0], have = w[1], need = w[2];
      if (FrameId image = FrameGetChild(hdr->frameId, CELL_CHILD_IMAGE)) {
        // An element outside the range has no image in the list, so the image is hidden instead of
        // set. The tooltip then uses the TEXT_NONE text for the name.
        FrameShow(image, element < VN_ELEMENTS);
        if (element < VN_ELEMENTS)
          CtlImageListSetImage(image, s_elementImages, element);
      }
      if (FrameId count = FrameGetChild(hdr->frameId, CELL_CHILD_COUNT)) {
        CtlTextSetCodedText(count, TextEncodeF(TEXT_NUMBER, TEXT_PARAM_NUM1, need, 0));
        const uint32_t colour = VnCraftElementColour(have, need);
        CtlTextSetColor(count, &colour);
      }
      // The label is finished first and then passed into the tip, which wraps it in either the
      // plain or the short wording.
      if (FrameTestStyles(hdr->frameId, STYLE_TIP)) {
        const wchar_t* name = element < VN_ELEMENTS ? ItemCliGetElementName(element) : nullptr;
        CArray<wchar_t> label;
        TextEncodeToF(&label, TEXT_LABEL, TEXT_PARAM_NUM1, need, TEXT_PARAM_SEG1,
                      name ? name : TextEncode(TEXT_NONE), 0);
        SetTip(hdr->frameId, CostTip(label.Ptr(), have, need));
      }
      return 1;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------- cost row

int VnCraftFormulaProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // The row always owns four cells and hides the ones it does not need, so another formula reuses
  // them without creating or destroying frames.
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const int      rc     = FrameCallNextProc(hdr, data, result);
      // The styles are passed down from the row: its detail style gives the cells the 0x1000 bit
      // that creates their count, and its tip style lets them set tooltips.
      const uint32_t styles = (FrameTestStyles(hdr->frameId, VN_ITEM_STYLE_DETAIL) ? 0x1301u : 0x301u) |
                              (FrameTestStyles(hdr->frameId, STYLE_TIP) ? (uint32_t)STYLE_TIP : 0u);
      for (int32_t code = 0; code < 4; ++code)
        if (FrameId cell = FrameCreate(hdr->frameId, styles, code, VnCraftElementProc, 0, nullptr))
          FrameShow(cell, false);
      return rc;
    }
    case FRAME_MSG_MEASURE: {
      const FrameMeasureRecord* m = static_cast<const FrameMeasureRecord*>(data);
      for (int32_t code = 0; code < 4; ++code) {
        FrameId cell = FrameGetChild(hdr->frameId, code);
        if (!cell || !FrameIsShown(cell))
          continue;
        FramePoint size = {0, 0};
        FrameMeasure(&size, cell, FramePoint{m->availWidth, m->availHeight});
        // Widths add up while the height is that of the tallest cell: shown cells of 36 by 16 and
        // 30 by 18 contribute 66 by 18.
        m->size[0] += size.x;
        m->size[1] = size.y > m->size[1] ? size.y : m->size[1];
      }
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a        = static_cast<const FrameArrangeRecord*>(data);
      // Placing runs from the right edge, so the reversed codes make the costs read 0 to 3 from
      // left to right and keep them packed to the right.
      const int32_t             codes[4] = {3, 2, 1, 0};
      PlaceRightToLeft(hdr->frameId, codes, 4, a->clientWidth, a->clientHeight);
      return 1;
    }
    case VN_CRAFT_FORMULA_MSG_SET: {
      const VnCraftFormulaShow* show = static_cast<const VnCraftFormulaShow*>(data);
      for (uint32_t i = 0; i < 4; ++i) {
        FrameId cell = FrameGetChild(hdr->frameId, (int32_t)i);
        if (!cell)
          continue;
        // A null payload hides every cell, and so does a formula with a cost count of 0.
        const bool shown = show && i < show->formula.costCount;
        if (shown) {
          const VnFormulaCost& c    = show->formula.costs[i];
          // The amount held comes from the element cache, so the cache must be brought up to date
          // before an entry is told to show its costs again.
          const uint32_t       w[3] = {c.element, VnElementCacheTotal(c.element),
                                       VnCraftNeed(c, show->scale, show->quantity)};
          FrameSendMessage(cell, VN_CRAFT_CELL_MSG_SET, (void*)w, nullptr);
        }
        FrameShow(cell, shown);
      }
      // The number of shown cells and the width of their counts may have changed, so the old
      // measured size no longer holds.
      FrameInvalidateSize(hdr->frameId);
      return 1;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------- skill point cost

int VnCraftSkillPointProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // This frame shows the needed points as text in child 0 and the image in child 1. Unlike an
  // element cell it fetches the amount held by itself, so its message carries only the need.
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT: {
      wchar_t name[3];
      FileIdToName(ART_SKILL_POINT, name);
      s_skillPointImage = FrameImageListCreateFromArt(GR_FORMAT_ARGB_8888, 7, 18, GrDims{kImagePixels, kImagePixels},
                                                      GrDims{kImagePixels, kImagePixels}, name, 1);
      return 0;
    }
    case FRAME_MSG_CLASS_SHUTDOWN:
      HandleRelease(s_skillPointImage);
      s_skillPointImage = nullptr;
      return 0;
    case FRAME_MSG_CREATE: {
      const int rc = FrameCallNextProc(hdr, data, result);
      FrameCreate(hdr->frameId, 0, 0, CtlTextMlProc, 0, nullptr);
      if (FrameId image = FrameCreate(hdr->frameId, 0, 1, CtlImageListProc, 0, nullptr))
        CtlImageListSetImage(image, s_skillPointImage, 0);
      return rc;
    }
    case FRAME_MSG_MEASURE: {
      const FrameMeasureRecord* m    = static_cast<const FrameMeasureRecord*>(data);
      FramePoint                text = {0, 0};
      if (FrameId t = FrameGetChild(hdr->frameId, 0))
        FrameMeasure(&text, t, FramePoint{m->availWidth, m->availHeight});
      m->size[0] = text.x + kImage;
      m->size[1] = text.y > kImage ? text.y : kImage;
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      // The image keeps a fixed 16 at the right edge and the text takes the rest: in a width of 50
      // the text gets 34 and the image starts there.
      if (FrameId t = FrameGetChild(hdr->frameId, 0))
        FrameSetRectOrigin(t, FramePoint{0, 0}, FramePoint{a->clientWidth - kImage, a->clientHeight});
      if (FrameId image = FrameGetChild(hdr->frameId, 1))
        FrameSetRectOrigin(image, FramePoint{a->clientWidth - kImage, (a->clientHeight - kImage) / 2},
                           FramePoint{kImage, kImage});
      return 1;
    }
    case VN_CRAFT_SKILL_POINT_MSG_SET: {
      // The number itself is carried in the pointer argument, so data must not be dereferenced
      // here, and 0 is a valid value.
      const uint32_t need = (uint32_t)(uintptr_t)data;
      const uint32_t have = SkillPoints();
      if (FrameId t = FrameGetChild(hdr->frameId, 0)) {
        CtlTextMlSetCodedText(t, TextEncodeF(TEXT_NUMBER, TEXT_PARAM_NUM1, need, 0));
        const uint32_t colour = VnCraftSkillPointColour(need, have);
        FrameSendMessage(t, CTL_TEXTML_MSG_SET_TEXT_COLOR, (void*)&colour, nullptr);
      }
      CArray<wchar_t> label;
      TextEncodeToF(&label, TEXT_LABEL, TEXT_PARAM_NUM1, need, TEXT_PARAM_SEG1, TextEncode(TEXT_SKILL_POINT), 0);
      SetTip(hdr->frameId, CostTip(label.Ptr(), have, need));
      return 1;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------- entry

namespace {

// The same class serves the list rows and the pane's detail. Only the detail has a quantity child
// and tells the pane whether crafting is possible; a row shows the costs of a single item.
// Availability works out the largest quantity and then calls ShowCosts, which only displays.
class CVnCraftItem : public CVnItem {
 public:
  void CreateAfter() override {
    FrameCreate(m_frame, 0x3300, ENTRY_CHILD_FORMULA, VnCraftFormulaProc, 0, L"Formula");
    FrameCreate(m_frame, 0x20300, ENTRY_CHILD_GOLD, GmGoldProc, 0, L"Gold");
    FrameCreate(m_frame, 0x301, ENTRY_CHILD_SKILL_POINTS, VnCraftSkillPointProc, 0, L"SkillPoint");
    if (IsDetail())
      FrameCreate(m_frame, 0x301, ENTRY_CHILD_QUANTITY, VnQuantityProc, 0, L"QuantityEdit");
    FrameRegisterMessage(m_frame, CHAR_UI_STAT);
    FrameRegisterMessage(m_frame, UI_MSG_GOLD_CHANGED);
  }
  void OnDestroy() override {
    FrameUnregisterMessage(m_frame, CHAR_UI_STAT);
    FrameUnregisterMessage(m_frame, UI_MSG_GOLD_CHANGED);
    // The base class cleans up last, after the messages registered in CreateAfter are gone.
    CVnItem::OnDestroy();
  }

  void Refresh(bool first) override {
    // The base refresh runs first, and the costs are shown only when an item is set, since
    // Availability looks up m_item without testing it.
    CVnItem::Refresh(first);
    if (m_item)
      Availability(first);
  }

  bool OnMessage(uint32_t msgId, void* data, void* result) override {
    switch (msgId) {
      case VN_ITEM_MSG_GET_QUANTITY:
        if (result)
          *static_cast<uint32_t*>(result) = Quantity();
        return true;
      case VN_CRAFT_ITEM_MSG_ELEMENT: {
        VnFormula f;
        uint32_t  scale = 0;
        // Entries whose formula does not use the changed element skip the work. The element number
        // arrives in the pointer itself.
        if (m_item && ItemFormula(m_item, &f, &scale) && VnCraftUsesElement(&f, (uint32_t)(uintptr_t)data))
          Availability(false);
        return true;
      }
      case CHAR_UI_STAT:
        // The pointer argument carries the number of the stat that changed; changes to other stats
        // are swallowed without a refresh.
        if ((uint32_t)(uintptr_t)data == STAT_SKILL_POINTS && m_item)
          Availability(false);
        return true;
      case UI_MSG_GOLD_CHANGED:
        if (IsDetail() && m_item)
          Availability(false);
        return true;
      default: return false;
    }
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    // Only the costs are shown again. The largest quantity does not depend on the one chosen, so
    // the maximum and the Craft button can stay as they are.
    if (n->childCode == ENTRY_CHILD_QUANTITY && n->notifyId == VN_QUANTITY_NOTIFY_CHANGED && m_item)
      ShowCosts(Quantity());
  }

  void OnMeasure(FrameMeasureRecord* m) override {
    if (IsDetail()) {
      m->size[0] = m->availWidth;
      m->size[1] = kDetailHeight;
      return;
    }
    // At least two lines, or the name and one line.
    const float line = FrameGetTextStyleFontHeight(0);
    FramePoint  name = {0, 0};
    if (FrameId text = FrameGetChild(m_frame, VN_ITEM_CHILD_NAME))
      FrameMeasure(&name, text, FramePoint{m->availWidth, 10000});
    m->size[0] = m->availWidth;
    // With a line height of 14, a name 14 high gives 28, and a name wrapped to 28 gives 42. The
    // extra line is the strip at the bottom where OnArrange puts the costs.
    m->size[1] = name.y + line > 2 * line ? name.y + line : 2 * line;
  }

  void OnArrange(FrameArrangeRecord* a) override {
    const float w = a->clientWidth, h = a->clientHeight, line = FrameGetTextStyleFontHeight(0);
    // A row's image is square and as high as the row up to 48, so a row 28 high gets a 28 wide
    // image and the name starts at 32.
    const float image = IsDetail() ? 64.0f : (h < 48 ? h : 48);
    Place(VN_ITEM_CHILD_IMAGE, 0, h - image, image, image);
    Place(VN_ITEM_CHILD_SELECTION, 0, 0, w, h);
    const float x = image + 4;
    if (IsDetail()) {
      // Beside the image, top to bottom: the name, the costs, the skill
      // points, the quantity and the gold; the description below.
      float top = h;
      const int32_t column[5] = {VN_ITEM_CHILD_NAME, ENTRY_CHILD_FORMULA, ENTRY_CHILD_SKILL_POINTS,
                                 ENTRY_CHILD_QUANTITY, ENTRY_CHILD_GOLD};
      for (int32_t code : column) {
        FrameId child = FrameGetChild(m_frame, code);
        if (!child || !FrameIsShown(child))
          continue;
        FramePoint size = {0, 0};
        FrameMeasure(&size, child, FramePoint{w - x, h});
        top -= size.y;
        // The name gets the full column width so that it can wrap; the other children keep their
        // measured width and stay next to the image.
        FrameSetRectOrigin(child, FramePoint{x, top}, FramePoint{code == VN_ITEM_CHILD_NAME ? w - x : size.x, size.y});
      }
      const float below = h - image - 4;
      // The description starts below both the image and the column. At a height of 155 the image
      // leaves 87; if the column reaches down to 60, the description is only 60 high.
      Place(VN_ITEM_CHILD_DESC, 0, 0, w, below < top ? below : top);
      return;
    }
    // The gold, the costs and the skill points at the right edge; the name
    // fills the left.
    const int32_t codes[3] = {ENTRY_CHILD_GOLD, ENTRY_CHILD_FORMULA, ENTRY_CHILD_SKILL_POINTS};
    // The costs must be placed before the loop below, which reads their rectangles back to find
    // the leftmost edge. The name ends there.
    PlaceRightToLeft(m_frame, codes, 3, w, line);
    float right = w;
    for (int32_t code : codes) {
      FrameId child = FrameGetChild(m_frame, code);
      if (!child || !FrameIsShown(child))
        continue;
      MathRect r;
      FrameGetRect(&r, child);
      right = right < r.x0 ? right : r.x0;
    }
    Place(VN_ITEM_CHILD_NAME, x, line, right - x > 0 ? right - x : 0, h - line);
  }

 private:
  void Place(int32_t code, float x, float y, float w, float h) const {
    if (FrameId child = FrameGetChild(m_frame, code))
      FrameSetRectOrigin(child, FramePoint{x, y}, FramePoint{w, h});
  }

  uint32_t Quantity() const {
    FrameId q = FrameGetChild(m_frame, ENTRY_CHILD_QUANTITY);
    // Rows have no quantity child and count as one item, and so their answer to
    // VN_ITEM_MSG_GET_QUANTITY is 1.
    return q ? VnQuantityGetValue(q) : 1;
  }

  void Availability(bool first) {
    VnFormula      f     = {};
    uint32_t       scale = 0;
    const bool     known = ItemFormula(m_item, &f, &scale);
    const ItemCliData* data = ItemCliGetData(m_item);
    // A missing formula is passed as null, not as an empty one, so that an unknown cost is not
    // taken for a cost of nothing.
    const uint32_t largest  = VnCraftLargest(known ? &f : nullptr, scale, ItemCliGetGold(), SkillPoints(),
                                             data ? data->flags : 0);
    if (FrameId q = FrameGetChild(m_frame, ENTRY_CHILD_QUANTITY)) {
      // The limit is kept at 1 or more even when nothing can be crafted; that case is expressed by
      // can below. The limit is set before the value, and both before ShowCosts reads the quantity
      // back.
      FrameSendMessage(q, VN_QUANTITY_MSG_SET_MAX, (void*)(uintptr_t)(largest ? largest : 1), nullptr);
      if (first)
        FrameSendMessage(q, VN_QUANTITY_MSG_SET_VALUE, (void*)(uintptr_t)1, nullptr);
      // A choice is offered only when there is one: with a largest quantity of 0 or 1 the field is
      // hidden.
      FrameShow(q, largest > 1);
    }
    ShowCosts(IsDetail() ? Quantity() : 1);
    const bool can = largest > 0;
    // A first refresh goes through even if the result equals the old one. The pane disables Craft
    // by itself when the selection is cleared, so an unchanged m_canCraft does not prove that the
    // button still matches.
    if (first || can != m_canCraft) {
      m_canCraft = can;
      RefreshImage();
      if (IsDetail())
        FrameNotify(m_frame, NOTIFY_CAN_CRAFT, can ? 1 : 0, nullptr);
    }
  }

  void ShowCosts(uint32_t quantity) {
    VnFormula f     = {};
    uint32_t  scale = 0;
    // An item without a formula is shown with an empty one: gold 0, no skill point cost and no
    // element cells.
    if (!ItemFormula(m_item, &f, &scale))
      f = VnFormula{};
    if (FrameId gold = FrameGetChild(m_frame, ENTRY_CHILD_GOLD))
      FrameSendMessage(gold, GOLD_MSG_SET_AMOUNT, (void*)(uintptr_t)VnCraftTimes(f.goldPerItem, quantity), nullptr);
    if (FrameId points = FrameGetChild(m_frame, ENTRY_CHILD_SKILL_POINTS)) {
      FrameShow(points, f.skillPointsPerItem != 0);
      FrameSendMessage(points, VN_CRAFT_SKILL_POINT_MSG_SET,
                       (void*)(uintptr_t)VnCraftTimes(f.skillPointsPerItem, quantity), nullptr);
    }
    if (FrameId formula = FrameGetChild(m_frame, ENTRY_CHILD_FORMULA)) {
      const VnCraftFormulaShow show = {f, scale, quantity};
      FrameSendMessage(formula, VN_CRAFT_FORMULA_MSG_SET, (void*)&show, nullptr);
    }
    // Children may just have been shown, hidden or widened, and each entry places them by their
    // measured sizes.
    FrameInvalidateLayout(m_frame);
  }

  bool m_canCraft = false;
};

// ---------------------------------------------------------------- pane

class CVendorCraft : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    const VendorItemsDesc* desc = create ? (const VendorItemsDesc*)create->createParam : nullptr;
    ASSERTMSG(desc && desc->desc.service == CHAR_TRANSACTION_CRAFT, "service.service == CHAR_TRANSACTION_CRAFT");
    VendorTransactionRegister(m_frame);
    for (uint32_t msg : kMessages)
      FrameRegisterMessage(m_frame, msg);
    // The cache has to be filled before any entry exists, because entries read their element
    // totals from it when they show their costs.
    BuildCache();
    FrameCreate(m_frame, 0x40000, CHILD_HELP, CtlTextProc, (uintptr_t)TextEncode(TEXT_HELP), L"TxtHelp");
    FrameCreate(m_frame, 0xC000, CHILD_GOLD, GmGoldProc, 0, L"GoldInv");
    if (FrameId label = FrameCreate(m_frame, 0x10000, CHILD_GOLD_LABEL, CtlTextProc, (uintptr_t)TextEncode(TEXT_GOLD),
                                    L"TxtGold")) {
      const uint32_t colour = LABEL_COLOUR;
      CtlTextSetColor(label, &colour);
    }
    const CtlViewChildParam page = {0x18000, CtlFrameListSelProc, 0};
    FrameId view = FrameCreate(m_frame, 0x20000, CHILD_LIST, UiCtlViewProc, (uintptr_t)&page, L"ListItems");
    if (FrameId detail = FrameCreate(m_frame, 0x1001, CHILD_DETAIL, VnCraftItemProc, 0, L"Detail"))
      FrameShow(detail, false);
    if (FrameId craft = FrameCreate(m_frame, 0x20002, CHILD_CRAFT, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CRAFT),
                                    L"BtnCraft"))
      FrameEnable(craft, false);
    FrameCreate(m_frame, 0x20000, CHILD_EXIT, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_EXIT), L"BtnExit");
    FillList(view, desc);
    // The form is applied last, when all the named children have been created.
    FrameApplyForm(m_frame, L"VnCraft");
  }

  void OnDestroy() override {
    VendorTransactionUnregister(m_frame);
    for (uint32_t msg : kMessages)
      FrameUnregisterMessage(m_frame, msg);
    // The cache goes only after the bag messages are unregistered, so that no handler updates it
    // once it is freed.
    VnElementCacheFree();
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    switch (n->childCode) {
      case CHILD_LIST: OnList(n); break;
      case CHILD_DETAIL:
        if (n->notifyId == NOTIFY_CAN_CRAFT)
          FrameEnable(FrameGetChild(m_frame, CHILD_CRAFT), n->value != 0);
        break;
      case CHILD_CRAFT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          Craft();
        break;
      case CHILD_EXIT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          FrameNotify(m_frame, VENDOR_NOTIFY_CLOSE, 0, nullptr);
        break;
      default: break;
    }
  }

  // The bag messages: the cache follows, and the entries whose costs use the
  // changed element are told.
  void OnItemMessage(uint32_t msgId, const uint32_t* w) {
    if (!w)
      return;
    // A changed message has the item id in w[0]; added and removed ones have it in w[1] and the
    // slot in w[2]. That is why the slot test below leaves changed messages out.
    const uint32_t item = msgId == UI_MSG_ITEM_CHANGED ? w[0] : w[1];
    if (msgId != UI_MSG_ITEM_CHANGED && w[2] > 4)
      return;  // basic bag slots only
    const VnCacheItem facts = Facts(item);
    // The cache is updated before any entry is told, since the entries read the new totals from
    // it. When it reports no change, no entry needs a refresh.
    const bool changed = msgId == UI_MSG_ITEM_ADDED     ? VnElementCacheItemAdded(facts)
                         : msgId == UI_MSG_ITEM_REMOVED ? VnElementCacheItemRemoved(facts)
                                                        : VnElementCacheItemChanged(facts);
    if (!changed)
      return;
    // VN_ELEMENTS stands for an element that is not known, for instance when the client has no
    // data for the item.
    const uint32_t element = facts.element < VN_ELEMENTS ? facts.element : VN_ELEMENTS;
    if (FrameId detail = FrameGetChild(m_frame, CHILD_DETAIL))
      FrameSendMessage(detail, VN_CRAFT_ITEM_MSG_ELEMENT, (void*)(uintptr_t)element, nullptr);
    FrameId list = List();
    if (!list)
      return;
    FrameId              row = 0;
    int32_t              code = 0;
    CtlFrameListRelative first = {CTL_FRAMELIST_FIRST, 0, &row, &code};
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &first, nullptr);
    while (row) {
      FrameSendMessage(row, VN_CRAFT_ITEM_MSG_ELEMENT, (void*)(uintptr_t)element, nullptr);
      // Both row and code are written by the list. Row is cleared before each request so that a
      // request finding no further row ends the loop, while code keeps the position to continue
      // from.
      row = 0;
      CtlFrameListRelative next = {CTL_FRAMELIST_AFTER, code, &row, &code};
      FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &next, nullptr);
    }
  }

  static constexpr uint32_t kMessages[] = {UI_MSG_ITEM_ADDED, UI_MSG_ITEM_REMOVED, UI_MSG_ITEM_CHANGED};
  VendorTransaction m_transaction = {CHAR_TRANSACTION_CRAFT, CHILD_ERROR, SOUND_CRAFT, false};

 private:
  static VnCacheItem Facts(uint32_t item) {
    // The defaults describe an item the client cannot look up: no type, no quantity and an element
    // out of range. The id is kept, so the cache can still be asked about it.
    VnCacheItem facts = {item, 0, VN_ELEMENTS, 0, false};
    const ItemCliData* data = item && ItemCliValidate(item) ? ItemCliGetData(item) : nullptr;
    if (!data)
      return facts;
    facts.type        = data->type;
    facts.quantity    = ItemCliGetQuantity(item);
    facts.fullDetails = ItemCliIsDetailed(item);
    // The element is read only for materials whose full details have arrived; otherwise it stays
    // at VN_ELEMENTS.
    if (facts.type == VN_ITEM_TYPE_MATERIAL && facts.fullDetails)
      facts.element = ItemCliGetElement(item);
    return facts;
  }

  // Every item of the five basic bags, however many they hold.
  static void BuildCache() {
    CArray<VnCacheItem> items;
    for (int32_t slot = 0; slot <= 4; ++slot) {
      CArray<uint32_t> ids;
      ItemCliGetBagItems(slot, &ids);
      for (uint32_t id : ids)
        if (id && items.Count() < MAX_MATERIALS)
          *items.New() = Facts(id);
    }
    VnElementCacheBuild(items.Ptr(), items.Count());
  }

  FrameId List() const {
    FrameId view = FrameGetChild(m_frame, CHILD_LIST);
    FrameId list = 0;
    if (view)
      FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
    return list;
  }

  void FillList(FrameId view, const VendorItemsDesc* desc) {
    FrameId list = 0;
    if (view)
      FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
    if (!list)
      return;
    const uint32_t count = desc->items ? VendorItemCount(desc->count) : 0;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t item = desc->items[i];
      // Rows are found by item id later, so each id must be non-zero, fit a signed child code and
      // occur once. Offers that fail this are logged and skipped without ending the loop.
      if (item == 0 || item > 0x7FFFFFFFu || FrameGetChild(list, (int32_t)item)) {
        LogMsg(2, "Vendor craft: item %u not listed", item);
        continue;
      }
      CtlFrameListCreateItem(list, 0, (int32_t)item, VnCraftItemProc, (uintptr_t)&desc->items[i]);
    }
  }

  void OnList(FrameNotifyRecord* n) {
    FrameId detail = FrameGetChild(m_frame, CHILD_DETAIL);
    switch (n->notifyId) {
      case CTL_FRAMELIST_NOTIFY_CLEARED:
        if (detail) {
          FrameSendMessage(detail, VN_ITEM_MSG_FORGET, nullptr, nullptr);
          FrameShow(detail, false);
        }
        // With the detail emptied there is nothing to craft, and the button is disabled directly
        // instead of waiting for a notification.
        FrameEnable(FrameGetChild(m_frame, CHILD_CRAFT), false);
        break;
      case CTL_FRAMELIST_NOTIFY_SELECTED: {
        FrameId list = List();
        FrameId row  = list ? FrameGetChild(list, (int32_t)n->value) : 0;
        if (!row || !detail)
          break;
        const uint32_t item = VnItemGetItemInfo(row);
        // The detail gets the item before it is shown, so it does not appear with the previous
        // contents. Craft is not touched here; its state follows from NOTIFY_CAN_CRAFT.
        FrameSendMessage(detail, VN_ITEM_MSG_SET_ITEM, (void*)&item, nullptr);
        FrameShow(detail, true);
        break;
      }
      case CTL_FRAMELIST_NOTIFY_ITEM: {
        const CtlFrameListNotify* nested = static_cast<const CtlFrameListNotify*>(n->data);
        if (nested && nested->notifyId == VN_ITEM_NOTIFY_ACTIVATE)
          FrameSendMessage(FrameGetChild(m_frame, CHILD_CRAFT), CTL_BTN_MSG_CLICK, nullptr, nullptr);
        break;
      }
      default: break;
    }
  }

  void Craft() {
    FrameId        detail = FrameGetChild(m_frame, CHILD_DETAIL);
    const uint32_t item   = detail ? VnItemGetItemId(detail) : 0;
    VnFormula      f;
    uint32_t       scale = 0;
    // Row activation also arrives here as a click, so the button's enabled state is tested again
    // along with the item and its formula.
    if (!item || !FrameIsEnabled(FrameGetChild(m_frame, CHILD_CRAFT)) || !ItemFormula(item, &f, &scale)) {
      LogMsg(1, "Vendor craft: nothing to craft");
      return;
    }
    uint32_t quantity = 1;
    FrameSendMessage(detail, VN_ITEM_MSG_GET_QUANTITY, nullptr, &quantity);
    // The quantity is sent as a single byte. A value of 256 would become 0 in the cast below, so
    // anything outside 1 to 255 is refused.
    if (quantity == 0 || quantity > 255) {
      LogMsg(2, "Vendor craft: a quantity of %u refused", quantity);
      return;
    }
    uint32_t give[VN_CRAFT_MAX_STACKS], count = 0;
    // On failure the player sees an error text instead of a request being sent. An older error is
    // destroyed first because the new one takes the same child code.
    if (!VnCraftGiveList(f, scale, quantity, give, &count)) {
      if (FrameId old = FrameGetChild(m_frame, CHILD_ERROR))
        FrameDestroy(old);
      UiErrorCreateText(m_frame, CHILD_ERROR, TextEncode(VN_CRAFT_TOO_MANY_STACKS_TEXT), false, false);
      return;
    }
    const uint8_t quantities[1] = {(uint8_t)quantity};
    // The gold sent is the cost for the whole quantity, while the item and quantity arrays each
    // hold one entry, matching the count of 1 between them.
    CharCliTransact(CHAR_TRANSACTION_CRAFT, VnCraftTimes(f.goldPerItem, quantity), count, give, nullptr, 0, 1, &item,
                    quantities);
    m_transaction.pending = true;
  }
};

}  // namespace

int VnCraftItemProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // The shared item dispatcher handles the messages, and the factory passed to it makes the
  // instance a CVnCraftItem. The pane uses this procedure for the list rows and the detail alike.
  return VnItemDispatch(hdr, data, result, UiCtlInstanceNew<CVnCraftItem>);
}

int VendorCraftProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Until the instance has been stored there is no pane, so early messages such as creation fall
  // through to UiCtlInstanceProc, which is given the factory.
  if (hdr->param && *hdr->param) {
    CVendorCraft* pane = static_cast<CVendorCraft*>(UiCtlInstanceGet(hdr));
    if (hdr->msgId == VENDOR_UI_REFUSED || hdr->msgId == VENDOR_UI_DONE) {
      VendorTransactionOnMessage(hdr->frameId, &pane->m_transaction, hdr->msgId, data);
      return 1;
    }
    if (hdr->msgId == UI_MSG_ITEM_ADDED || hdr->msgId == UI_MSG_ITEM_REMOVED || hdr->msgId == UI_MSG_ITEM_CHANGED) {
      pane->OnItemMessage(hdr->msgId, static_cast<const uint32_t*>(data));
      return 1;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CVendorCraft>);
}
