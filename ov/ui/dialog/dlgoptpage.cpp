// The option-page pattern: one page object per page frame, built on the
// create message, fed the children's notifications, laid out again from a
// timer of no delay when a label changed size or the scale changed.
#include "ov/ui/dialog/dlgoptpage.h"

#include <cmath>

#include "base/rtl/err.h"
#include "engine/controls/controls.h"
#include "engine/gr/gr.h"
#include "engine/text/text.h"
#include "ov/ui/controls/uictl.h"

namespace {

enum : uint32_t { RELAYOUT_TIMER = 0 };

CDlgOptPage* Page(const FrameMsgHdr* hdr) { return static_cast<CDlgOptPage*>(CtlInstanceGet(hdr)); }

// The old layout is cleared first so that BuildLayout starts from an empty one, as it does on
// create. Size and arrangement are both invalidated, because new label widths can change what the
// page itself measures.
void Relayout(CDlgOptPage* page) {
  CLayoutClear(&page->m_layout);
  page->BuildLayout(&page->m_layout);
  FrameInvalidateSize(page->m_frameId);
  FrameInvalidateLayout(page->m_frameId);
}

}  // namespace

// The refresh is noted before the pending check, so a scale change that comes while a plain
// relayout is waiting still gets its refresh from the same timer. Further requests start no second
// timer.
void CDlgOptPage::RequestRelayout(bool refresh) {
  if (refresh)
    m_refreshPending = true;
  if (m_relayoutPending)
    return;
  m_relayoutPending = 1;
  FrameSetTimer(m_frameId, RELAYOUT_TIMER, 0.0f);
}

// Create builds the object and its first layout, destroy deletes it, and other messages go to the
// page's Message before the handling shared by the pages. A call without a frame or a parameter
// word returns 0 and is not passed on.
int DlgOptPageProc(const FrameMsgHdr* hdr, void* data, void* result, CDlgOptPage* (*make)(FrameId)) {
  if (!hdr->frameId || !hdr->param)
    return 0;
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      ASSERTMSG(!*hdr->param, "!*hdr.param");
      CDlgOptPage* page = make(frameId);
      *hdr->param = reinterpret_cast<uintptr_t>(page);
      ASSERTMSG(Page(hdr) == page, "Ptr(hdr) == ptr");
      page->m_relayoutPending = 0;
      // The object is already in the parameter word, so notifications from children made in Create
      // can find it.
      page->Create(static_cast<const FrameCreateRecord*>(data)->createParam);
      // Create may have destroyed the frame, and the destroy message deletes the page, so the page
      // must not be touched after that.
      if (!FrameIsValid(frameId))
        return 0;
      page->BuildLayout(&page->m_layout);
      break;
    }
    case FRAME_MSG_DESTROY:
      if (*hdr->param) {
        delete Page(hdr);
        *hdr->param = 0;
      }
      break;
    default: {
      if (!*hdr->param)
        break;
      CDlgOptPage* page = Page(hdr);
      bool         passOn = true;
      // If Message destroys the frame it has to return true, because only that path checks the
      // frame before the page is used again.
      if (page->Message(hdr, data, result, &passOn)) {
        if (!passOn || !FrameIsValid(frameId))
          return 1;
        // A handled message skips the shared handling below, except for arrange, which still runs
        // the layout. A page must therefore not claim timer 0, or its pending relayout would never
        // run.
        if (hdr->msgId != FRAME_MSG_ARRANGE)
          break;
      }
      switch (hdr->msgId) {
        case FRAME_MSG_CHILD_NOTIFY: {
          const FrameNotifyRecord* notify = static_cast<const FrameNotifyRecord*>(data);
          if (notify->notifyId == FRAME_NOTIFY_RECT && notify->childCode <= page->m_labelLimit &&
              !page->m_relayoutPending)
            page->RequestRelayout(false);
          page->Notify(*notify);
          if (!FrameIsValid(frameId))
            return 0;
          break;
        }
        case FRAME_MSG_ARRANGE:
        case FRAME_MSG_MEASURE: {
          int ret = 0;
          // A measure answered by the layout is final, while an arrange goes on to the next
          // procedure as well.
          if (CtlInstanceLayoutMessage(hdr, data, result, &ret) && hdr->msgId == FRAME_MSG_MEASURE)
            return ret;
          break;
        }
        case FRAME_MSG_TIMER:
          if (static_cast<const FrameTimerMsg*>(data)->timerId == RELAYOUT_TIMER && page->m_relayoutPending) {
            if (page->m_refreshPending) {
              // Cleared before the call, since Refresh may destroy the frame and the page with it.
              page->m_refreshPending = false;
              page->Refresh();
              if (!FrameIsValid(frameId))
                return 0;
            }
            Relayout(page);
            // Cleared only after the rebuild, so a label reporting a new rectangle during it does
            // not start another timer.
            page->m_relayoutPending = 0;
          }
          break;
        case FRAME_MSG_SCALE_CHANGED:
          // A language change announces the scale while the notifying list
          // may still be on the stack: renew the page from the timer.
          page->RequestRelayout(true);
          break;
        default:
          break;
      }
      break;
    }
  }
  return FrameCallNextProc(hdr, data, result);
}

FrameId DlgOptText(FrameId page, int32_t code, uint32_t styles, uint32_t stringId, const wchar_t* name) {
  return FrameCreate(page, styles, code, CtlTextProc, stringId ? (uintptr_t)TextEncode(stringId) : 0, name);
}

FrameId DlgOptCheck(FrameId page, int32_t code, uint32_t styles, uint32_t stringId, bool checked,
                    const wchar_t* name) {
  FrameId check =
      FrameCreate(page, styles | CTL_BTN_STYLE_CHECK, code, UiCtlBtnProc, (uintptr_t)TextEncode(stringId), name);
  DlgOptSetChecked(check, checked);
  return check;
}

FrameId DlgOptButton(FrameId page, int32_t code, uint32_t styles, uint32_t stringId, const wchar_t* name) {
  return FrameCreate(page, styles, code, UiCtlBtnProc, (uintptr_t)TextEncode(stringId), name);
}

FrameId DlgOptDropList(FrameId page, int32_t code, const wchar_t* name) {
  return FrameCreate(page, 0, code, UiCtlDropListProc, 0, name);
}

FrameId DlgOptSlider(FrameId page, int32_t code, uint32_t styles, int32_t min, int32_t max, int64_t value,
                     const wchar_t* name) {
  CtlSliderRange range = {min, max};
  FrameId        slider = FrameCreate(page, styles, code, UiCtlSliderProc, (uintptr_t)&range, name);
  // The range is sent before the value, which DlgOptSetSlider clamps to the same limits.
  CtlSendValue(slider, CTL_SLIDER_MSG_SET_RANGE, (uintptr_t)&range);
  DlgOptSetSlider(slider, min, max, value);
  return slider;
}

void DlgOptSetSlider(FrameId slider, int32_t min, int32_t max, int64_t value) {
  // The clamp runs on 64 bits before the value is narrowed: 4294967296 in a range of 0 to 100
  // gives 100, where narrowing first would give 0.
  int64_t clamped = value < min ? min : value > max ? max : value;
  CtlSendValue(slider, CTL_SLIDER_MSG_SET_VALUE, (uintptr_t)(intptr_t)(int32_t)clamped);
}

void DlgOptSetChecked(FrameId check, bool checked) { CtlSendValue(check, CTL_BTN_MSG_SET_CHECKED, checked ? 1 : 0); }

bool DlgOptIsChecked(FrameId check) {
  uint32_t checked = 0;
  FrameSendMessage(check, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
  return checked != 0;
}

FrameId DlgOptChild(FrameId page, int32_t code) { return FrameGetChild(page, code); }

float DlgOptWidest(FrameId page, const int32_t* codes, uint32_t count) {
  float widest = 0;
  for (uint32_t i = 0; i < count; ++i) {
    FrameId child = FrameGetChild(page, codes[i]);
    // Absent children are skipped, so the codes may name controls the page did not make; with none
    // present the result is 0.
    if (!child)
      continue;
    FramePoint size;
    FrameMeasureUnbounded(&size, child);
    if (size.x > widest)
      widest = size.x;
  }
  return widest;
}

void DlgOptFillDropList(FrameId list, uint32_t count, const DlgOptListRow* rows) {
  for (uint32_t i = 0; i < count; ++i)
    CtlDropListAddItem(list, TextEncode(rows[i].stringId), rows[i].data);
}

uint32_t DlgOptItemCount(FrameId list) {
  uint32_t count = 0;
  FrameSendMessage(list, CTL_DROPLIST_MSG_GET_COUNT, nullptr, &count);
  return count;
}

int32_t DlgOptIndexOfData(FrameId list, uint32_t data) {
  uint32_t count = DlgOptItemCount(list);
  for (uint32_t i = 0; i < count; ++i)
    if (CtlDropListGetItemData(list, i) == data)
      return (int32_t)i;
  return -1;
}

void DlgOptSetBothModes(uint32_t metric, uint32_t value) {
  GrDeviceSetMetric(nullptr, GR_MODE_WINDOWED, metric, value);
  GrDeviceSetMetric(nullptr, GR_MODE_FULLSCREEN, metric, value);
}

bool DlgOptSelectByData(FrameId list, uint32_t data) {
  int32_t index = DlgOptIndexOfData(list, data);
  if (index < 0)
    return false;
  CtlDropListSetSelection(list, (uint32_t)index);
  return true;
}

bool DlgOptSelectNearest(FrameId list, uint32_t data) {
  uint32_t count = DlgOptItemCount(list);
  uint32_t best = 0, bestDistance = 0xFFFFFFFFu;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t item = CtlDropListGetItemData(list, i);
    // The smaller is taken from the larger so that the unsigned difference cannot wrap. For data
    // 100, items 60 and 140 are both 40 away, and the strict comparison below keeps whichever
    // comes first.
    uint32_t distance = item > data ? item - data : data - item;
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  if (!count)
    return false;
  CtlDropListSetSelection(list, best);
  return true;
}

bool DlgOptSelectedData(FrameId list, uint32_t* data) {
  int32_t index = CtlDropListGetSelection(list);
  // Rejects a negative index and one past the end of the list; *data is then left as it was.
  if (index < 0 || (uint32_t)index >= DlgOptItemCount(list))
    return false;
  *data = CtlDropListGetItemData(list, (uint32_t)index);
  return true;
}

uint32_t DlgOptGammaToSlider(uint32_t gamma) {
  double g = gamma ? gamma / 65536.0 : 1.0;
  // The 0.005 makes up for the rounding in DlgOptSliderToGamma. Position 2 writes 33161, which
  // maps back to about 1.9989 and would floor to 1 without it.
  double position = std::floor((g - 0.5) / 3.0 * 1000.0 + 0.005);
  return position < 0 ? 0 : position > 1000 ? 1000 : (uint32_t)position;
}

uint32_t DlgOptSliderToGamma(uint32_t slider) {
  if (slider > 1000)
    slider = 1000;
  return (uint32_t)std::lround((slider / 1000.0 * 3.0 + 0.5) * 65536.0);
}

uint32_t DlgOptVolumeToPercent(float volume) {
  // The negated test also catches a NaN, for which each ordered comparison is false.
  if (!(volume > 0))
    return 0;
  if (volume >= 1)
    return 100;
  return (uint32_t)std::lround(volume * 100.0f);
}

uint32_t DlgOptGrQualityLevel(uint32_t terrain, bool postProcess, uint32_t reflections, uint32_t shadows) {
  uint32_t level = terrain <= 1 ? 0 : terrain == 2 ? 1 : 2;
  if (postProcess && level < 2)
    level = 2;
  // This pair overrides the rest: terrain 0 without post-processing still gives 3 when reflections
  // are 3 and shadows 4. Otherwise post-processing lifts the level to 2, so terrain 2 gives 1
  // without it and 2 with it.
  if (reflections == 3 && shadows == 4)
    level = 3;
  return level;
}
