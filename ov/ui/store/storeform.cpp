// The store's form pages' shared parts: the country and state lists and the
// form layout with right-aligned labels.
#include "ov/ui/store/storeform.h"

#include <algorithm>
#include <initializer_list>

#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/store/storebuy.h"
#include "ov/ui/store/storectl.h"

namespace {

// Each list entry carries its table index as item data. NO_COUNTRY marks the one entry that has no
// index and cannot clash with a real one, since those stay below 196.
enum : uint32_t {
  NO_COUNTRY      = 0xFFFFFFFFu,
  COUNTRIES_MAX   = 196,
  STATES_MAX      = 61,
  TEXT_NO_COUNTRY = 79,
};

// The sentinel is tested before the table lookup, so it is not used as an index. The result is
// never null, which matters because StoreRefillList reads its first characters unchecked.
const wchar_t* CountryCode(uint32_t data) {
  const wchar_t* code = data == NO_COUNTRY ? nullptr : ConstCountryGetCode(data);
  return code ? code : L"__";
}
// Like CountryCode this never returns null: a state without a code becomes "Ot".
const wchar_t* StateCode(uint32_t data) {
  const wchar_t* code = ConstStateGetCode(data);
  return code ? code : L"Ot";
}
// The list knows only text and item data, so the code is derived from the data here and both are
// handed to the shared comparison.
bool CountrySort(const wchar_t* text1, uint32_t data1, const wchar_t* text2, uint32_t data2) {
  return StoreCompareCountries(text1, CountryCode(data1), text2, CountryCode(data2));
}
bool StateSort(const wchar_t* text1, uint32_t data1, const wchar_t* text2, uint32_t data2) {
  return StoreCompareCountries(text1, StateCode(data1), text2, StateCode(data2));
}

// The entries of a country or state list: text 79 first when withNone,
// then the table's names in order up to the first missing one.
void Fill(FrameId list, bool countries, bool withNone) {
  // The sentinel, not a row number, identifies this entry later, since sorting can move it.
  if (withNone)
    CtlDropListAddItem(list, TextEncode(TEXT_NO_COUNTRY), NO_COUNTRY);
  const uint32_t limit = countries ? COUNTRIES_MAX : STATES_MAX;
  for (uint32_t i = 0; i < limit; ++i) {
    const wchar_t* name = countries ? ConstCountryGetName(i) : ConstStateGetName(i);
    if (!name)
      break;
    // The item data keeps the table index, so the code can still be found after sorting: index 5
    // may land on row 2, and StoreListCode still looks up code 5.
    CtlDropListAddItem(list, name, i);
  }
}

// A country list (text 79 first, entry 0 selected) or a state list (entry
// 1 selected), sorted, at most 160 high.
FrameId List(FrameId panel, int32_t code, uint32_t styles, bool countries) {
  FrameId list = FrameCreate(panel, styles, code, UiCtlDropListProc, 0, nullptr);
  if (!list)
    return 0;
  const CtlDropListSortFunc sort = countries ? CountrySort : StateSort;
  // The sort is set before the entries go in, and the selection comes last, because it names a row
  // of the filled, sorted list.
  FrameSendMessage(list, CTL_DROPLIST_MSG_SET_SORT, (void*)sort, nullptr);
  const float height = 160;
  FrameSendMessage(list, CTL_DROPLIST_MSG_SET_MAX_HEIGHT, (void*)&height, nullptr);
  // The second flag is withNone: a country list gets the text 79 entry, a state list starts
  // without it.
  Fill(list, countries, countries);
  CtlDropListSetSelection(list, countries ? 0 : 1);
  return list;
}

// A negative code stands for an absent field and counts as not shown, so the layout treats absent,
// missing and hidden fields alike.
bool Shown(FrameId page, int32_t code) {
  const FrameId f = code >= 0 ? FrameGetChild(page, code) : 0;
  return f && FrameIsVisible(f);
}

// A labelled edit's own label width; 0 for other controls.
float OwnLabel(FrameId page, int32_t code) {
  FramePoint size = {0, 0};
  // A zero reply means the control did not answer as a labelled edit. The size is then cleared
  // again, so the caller can rely on 0 for "no own label".
  if (FrameId f = FrameGetChild(page, code))
    if (!FrameSendMessage(f, UI_LABELLED_EDIT_MSG_LABEL_SIZE, nullptr, &size))
      size = {0, 0};
  return size.x;
}

// A measure or arrange message answered with layout(width, height, place).
template <typename Layout>
int LayoutMessage(const FrameMsgHdr* hdr, void* data, Layout layout) {
  // Every message other than measure is handled as arrange, so callers must pass only these two
  // kinds.
  if (hdr->msgId == FRAME_MSG_MEASURE) {
    FrameMeasureRecord* measure = static_cast<FrameMeasureRecord*>(data);
    measure->size[0]            = measure->availWidth;
    // Measuring is a dry run of the same layout function that later places the rows, so at equal
    // width both passes arrive at the same height.
    measure->size[1]            = layout(measure->availWidth, measure->availHeight, false);
  } else {
    const FrameArrangeRecord* arrange = static_cast<const FrameArrangeRecord*>(data);
    layout(arrange->clientWidth, arrange->clientHeight, true);
  }
  return 1;
}

}  // namespace

FrameId StoreCreateCountryList(FrameId parent, int32_t code, uint32_t styles) {
  return List(parent, code, styles, true);
}

FrameId StoreCreateStateList(FrameId parent, int32_t code, uint32_t styles) {
  return List(parent, code, styles, false);
}

// A zero list takes the same path as a missing selection. The returned pointer comes from the code
// lookup or a literal, not from the list's items, so StoreRefillList can keep it while the list is
// emptied.
const wchar_t* StoreListCode(FrameId list, bool countries) {
  const int32_t row = list ? CtlDropListGetSelection(list) : -1;
  if (row < 0)
    return nullptr;
  const uint32_t data = CtlDropListGetItemData(list, (uint32_t)row);
  return countries ? CountryCode(data) : StateCode(data);
}

// Fills a list again and selects the stored code's entry, entry 1 when it
// is absent or not found.
void StoreRefillList(FrameId list, bool countries, bool withNone, const wchar_t** stored) {
  if (!list)
    return;
  // Clearing makes earlier row numbers meaningless, so the selection is found again by code once
  // the list is filled.
  FrameSendMessage(list, CTL_DROPLIST_MSG_CLEAR, nullptr, nullptr);
  Fill(list, countries, withNone);
  uint32_t count = 0;
  FrameSendMessage(list, CTL_DROPLIST_MSG_GET_COUNT, nullptr, &count);
  uint32_t pick = 1;
  if (*stored)
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t data = CtlDropListGetItemData(list, i);
      const wchar_t* code = countries ? CountryCode(data) : StateCode(data);
      // Equal pointers match at once; otherwise the first two characters decide. If several
      // entries share a code, such as "Ot", the first row wins.
      if (code == *stored || (code[0] == (*stored)[0] && code[1] == (*stored)[1])) {
        pick = i;
        break;
      }
    }
  // The clamp covers a short list: with one entry, pick 1 becomes row 0. Afterwards the stored
  // code is replaced by the selected entry's, so an unmatched code is not kept.
  if (count)
    CtlDropListSetSelection(list, std::min(pick, count - 1));
  *stored = StoreListCode(list, countries);
}

// A label text is measured whether or not its fields are shown, while a labelled edit counts only
// when visible. With a widest label of 100 and a font height of 16 the column is 108.
float StoreFormColumn(FrameId page, const StoreFormRow* rows, uint32_t count) {
  float widest = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const StoreFormRow& r = rows[i];
    if (r.heading)
      continue;
    // The huge width limit keeps the text from wrapping, which gives its natural width.
    if (r.label >= 0)
      widest = std::max(widest, StoreMeasureChild(page, r.label, 1e6f).x);
    else if (Shown(page, r.fields[0]))
      widest = std::max(widest, OwnLabel(page, r.fields[0]));
  }
  return widest + FrameGetFontHeight(page) / 2;
}

float StoreFormLayout(FrameId page, const StoreFormRow* rows, uint32_t count, float width, float height, bool place) {
  const float m      = FrameGetFontHeight(page) / 2;
  const float column = StoreFormColumn(page, rows, count);
  // top and used move together, so top always equals height minus used. Since y grows upward, a
  // row's origin is its lower edge, top - h.
  float       top = height, used = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const StoreFormRow& r = rows[i];
    uint32_t            n = 0;
    for (int32_t f : r.fields)
      n += Shown(page, f);
    // Skipping here, before any spacing is added, keeps hidden rows from leaving a gap, and it
    // keeps n above zero for the division below.
    if (!n)
      continue;
    // A labelled edit starts its own label before the column.
    const float own   = r.heading || r.label >= 0 ? 0 : OwnLabel(page, r.fields[0]);
    // With column 108, m 8 and an own label of 60, x is 40: the label spans 40 to 100 and the
    // edit's part begins at 108.
    const float x     = r.heading ? 0 : own > 0 ? column - m - own : column;
    // The shown fields share what is left after the gaps: width 300, x 108, m 8 and two fields
    // give (300 - 108 - 8) / 2 = 92 each.
    const float each  = std::max(0.f, (width - x - m * (float)(n - 1)) / (float)n);
    float       h     = r.label >= 0 ? StoreMeasureChild(page, r.label, column).y : 0;
    // The tallest part sets the row's height. Heights are measured at the width used for placing,
    // because wrapped text may grow taller when narrower; without a label text that is the whole
    // width from x.
    for (int32_t f : r.fields)
      if (Shown(page, f))
        h = std::max(h, StoreMeasureChild(page, f, r.label >= 0 ? each : width - x).y);
    if (used > 0)
      used += m, top -= m;
    if (place) {
      if (r.label >= 0) {
        const float lw = std::min(StoreMeasureChild(page, r.label, 1e6f).x, column - m);
        FrameSetRectOrigin(FrameGetChild(page, r.label), FramePoint{column - m - lw, top - h}, FramePoint{lw, h});
      }
      float fx = x;
      for (int32_t f : r.fields)
        if (Shown(page, f)) {
          const float w = r.label >= 0 ? each : std::max(0.f, width - x);
          FrameSetRectOrigin(FrameGetChild(page, f), FramePoint{fx, top - h}, FramePoint{w, h});
          fx += w + m;
        }
    }
    top -= h;
    used += h;
  }
  return used;
}

// The first pass finds the label width over all rows, hidden ones included, so the fields' left
// edge does not shift when rows are shown or hidden.
float StoreCheckoutLayout(FrameId panel, const StoreCheckoutRow* rows, uint32_t count, float width, float height,
                          bool place) {
  const float m          = FrameGetFontHeight(panel) / 2;
  float       labelWidth = 0;
  for (uint32_t i = 0; i < count; ++i)
    if (rows[i].label >= 0)
      labelWidth = std::max(labelWidth, StoreMeasureChild(panel, rows[i].label, width).x);
  float top = height, used = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const StoreCheckoutRow& r     = rows[i];
    const FrameId           first = FrameGetChild(panel, r.first);
    // The first field decides for the whole row: when it is hidden, the label and second field are
    // not placed either.
    if (!first || !FrameIsVisible(first))
      continue;
    const float   x      = r.label >= 0 ? labelWidth + m : 0;
    const float   avail  = std::max(0.f, width - x);
    const FrameId second = r.second >= 0 ? FrameGetChild(panel, r.second) : 0;
    const bool    pair   = second && FrameIsVisible(second);
    // With width 300, labels 90 wide and m 10, x is 100 and each of two fields gets (200 - 10) / 2
    // = 95; the second starts at 205 and ends at 300.
    const float   w1     = pair ? std::max(0.f, (avail - m) / 2) : avail;
    const float   h      = std::max({StoreMeasureChild(panel, r.first, w1).y,
                                     pair ? StoreMeasureChild(panel, r.second, w1).y : 0.f,
                                     r.label >= 0 ? StoreMeasureChild(panel, r.label, labelWidth).y : 0.f});
    if (used > 0)
      used += m, top -= m;
    if (place) {
      FrameSetRectOrigin(first, FramePoint{x, top - h}, FramePoint{w1, h});
      if (pair)
        FrameSetRectOrigin(second, FramePoint{x + w1 + m, top - h}, FramePoint{w1, h});
      if (r.label >= 0)
        FrameSetRectOrigin(FrameGetChild(panel, r.label), FramePoint{0, top - h}, FramePoint{labelWidth, h});
    }
    top -= h;
    used += h;
  }
  return used;
}

// The rows are captured as a pointer, which is enough because the layout runs before this call
// returns. Their codes name children of the frame that received the message.
int StoreFormLayoutMessage(const FrameMsgHdr* hdr, void* data, const StoreFormRow* rows, uint32_t count) {
  return LayoutMessage(hdr, data, [=](float width, float height, bool place) {
    return StoreFormLayout(hdr->frameId, rows, count, width, height, place);
  });
}

int StoreCheckoutLayoutMessage(const FrameMsgHdr* hdr, void* data, const StoreCheckoutRow* rows, uint32_t count) {
  return LayoutMessage(hdr, data, [=](float width, float height, bool place) {
    return StoreCheckoutLayout(hdr->frameId, rows, count, width, height, place);
  });
}
