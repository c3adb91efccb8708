// The customize page: a placement overlay on each movable window of the
// game view and a check box per window; changes go straight into the window
// preferences, and two buttons reset the windows to their defaults or
// revert them to how they were when the page opened.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/dialog/dlgoptions.h"
#include "ov/ui/dialog/dlgplace.h"

namespace {

// Runs the customize page as a loop through the window preferences. On creation the page
// broadcasts a record to collect the movable windows, keeps a snapshot of each valid one, and puts
// overlays on the host frame and check boxes in a list page. Buttons and boxes only write
// preferences; the PREF_MSG_WINDOW that follows a change brings buttons and boxes up to date. The
// Customize object hangs on the page's param slot from its create message to its destroy message.
struct WindowEntry {
  uint32_t   code;
  uint32_t   pref;
  PrefWindow saved;
};

// Entry i of windows belongs to the overlay with id firstOverlayId + i, so the order must stay as
// Create filled it.
struct Customize {
  FrameId                  page = 0;
  uint32_t                 firstOverlayId = 0xFFFFFFFFu;
  std::vector<WindowEntry> windows;
};

// Gives null once the destroy message has cleared the slot, which is why the notify and preference
// handlers test the result.
Customize* Instance(const FrameMsgHdr* hdr) { return reinterpret_cast<Customize*>(*hdr->param); }

// Guards calls that take a preference number from outside. Only the first bad number of the whole
// run is logged, so a repeated one can't flood the log.
bool ValidPref(uint32_t pref) {
  if (pref < PREF_WINDOWS)
    return true;
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(2, "DlgCustomize: window preference %u out of range ignored", pref);
  }
  return false;
}

// Decides whether Reset is enabled; an empty list gives false.
bool AnyNotDefault(const Customize* c) {
  for (const WindowEntry& w : c->windows)
    if (!PrefIsWindowDefault(w.pref))
      return true;
  return false;
}

// Decides whether Revert is enabled, by comparing current preferences with the snapshot taken when
// the page opened.
bool AnyChanged(const Customize* c) {
  for (const WindowEntry& w : c->windows) {
    PrefWindow now;
    PrefGetWindow(w.pref, &now);
    if (!DlgCustomizeWindowEqual(now, w.saved))
      return true;
  }
  return false;
}

FrameId Text(FrameId page, int32_t code, uint32_t stringId) {
  return FrameCreate(page, 0x100, code, CtlTextProc, (uintptr_t)TextEncode(stringId), nullptr);
}

void Create(FrameId page, Customize* c) {
  DlgCustomizeWindows record = {};
  // The record starts zeroed, so with no listener filling it the count stays 0 and the page gets
  // no boxes or overlays.
  FrameBroadcastMessage(DLG_MSG_CUSTOMIZE_COLLECT, &record, nullptr);

  FrameCreate(page, 0x20100, DLG_CUSTOMIZE_RESET, UiCtlBtnProc, (uintptr_t)TextEncode(41930), nullptr);
  FrameId revert =
      FrameCreate(page, 0x20100, DLG_CUSTOMIZE_REVERT, UiCtlBtnProc, (uintptr_t)TextEncode(41982), nullptr);
  // Nothing differs from the snapshot yet; WindowChanged enables the button on the first real
  // change.
  FrameEnable(revert, false);
  Text(page, DLG_CUSTOMIZE_TEXT_1, 758);
  Text(page, DLG_CUSTOMIZE_TEXT_2, 760);
  FrameSetTextStyle(Text(page, DLG_CUSTOMIZE_TITLE, 38704), 8);
  FrameId view = FrameCreate(page, 0x20000, DLG_CUSTOMIZE_LIST, UiCtlViewProc, 0, nullptr);
  FrameSubclass(view, UiCtlPanelProc, 0);
  // The list gets the address of a local record, which is gone when Create returns, so it may read
  // it only while it is being created.
  CtlViewChildParam list = {0, DlgCustomizeListProc, (uintptr_t)&record};
  FrameSendMessage(view, CTL_VIEW_MSG_CREATE_PAGE, &list, nullptr);

  c->firstOverlayId = record.firstOverlayId;
  for (uint32_t i = 0; i < record.count; ++i) {
    if (!ValidPref(record.prefs[i]))
      continue;
    WindowEntry entry = {record.codes[i], record.prefs[i], {}};
    // The snapshot is what Revert writes back, so it is taken before the overlays exist and can
    // change anything.
    PrefGetWindow(entry.pref, &entry.saved);
    c->windows.push_back(entry);
  }
  for (uint32_t i = 0; i < c->windows.size(); ++i) {
    UiPlaceParam param = {(int32_t)c->windows[i].code, c->windows[i].pref};
    // Ids count the kept entries, not the collected ones: if the second of three windows is
    // invalid, the first and third get firstOverlayId and firstOverlayId + 1. The parent is the
    // host, so Arrange, which works on children of the page, never touches the overlays.
    FrameCreate(record.host, 1, (int32_t)(c->firstOverlayId + i), UiCtlPlaceProc, (uintptr_t)&param, nullptr);
  }
  FrameEnable(FrameGetChild(page, DLG_CUSTOMIZE_RESET), AnyNotDefault(c));
  FrameRegisterMessage(page, PREF_MSG_WINDOW);
}

void Notify(FrameId page, Customize* c, const FrameNotifyRecord* note) {
  if (note->notifyId != CTL_BTN_NOTIFY_CLICK)
    return;
  if (note->childCode == DLG_CUSTOMIZE_RESET) {
    // Counts down with an unsigned index: three windows give 2, 1, 0, and the test ends the loop
    // before the index is used again.
    for (size_t i = c->windows.size(); i-- > 0;)
      PrefResetWindow(c->windows[i].pref);
    if (FrameIsValid(page))
      FrameEnable(FrameGetChild(page, DLG_CUSTOMIZE_RESET), false);
  } else if (note->childCode == DLG_CUSTOMIZE_REVERT) {
    // Works on a copy, because a preference change can reach handlers that close the page, and
    // closing deletes c. The validity check below covers the same case before the button is
    // touched.
    std::vector<WindowEntry> windows = c->windows;
    for (const WindowEntry& w : windows)
      PrefSetWindow(w.pref, w.saved);
    if (FrameIsValid(page))
      FrameEnable(FrameGetChild(page, DLG_CUSTOMIZE_REVERT), false);
  }
}

// Works out both buttons afresh on each change to a listed window, since a change can also bring a
// window back to its default or its snapshot and so turn a button off.
void WindowChanged(FrameId page, Customize* c, const PrefWindowMsg* msg) {
  bool listed = false;
  for (const WindowEntry& w : c->windows)
    listed |= w.pref == msg->id;
  if (!listed)
    return;
  FrameEnable(FrameGetChild(page, DLG_CUSTOMIZE_RESET), AnyNotDefault(c));
  FrameEnable(FrameGetChild(page, DLG_CUSTOMIZE_REVERT), AnyChanged(c));
}



// Places everything from the top down; y grows upwards, so each item's height is subtracted before
// it is placed. With W = 600 and a font height of 16, h is 8, c is 390, the right column starts at
// 398 and is 202 wide, the buttons sit at 398 + 31 = 429, and the list is 382 wide.
void Arrange(FrameId page, const FrameArrangeRecord* arrange) {
  const float W = arrange->clientWidth, H = arrange->clientHeight;
  if (W == 0 || H == 0)
    return;
  const float font = FrameGetFontHeight(page), h = font / 2;
  FrameId     title = FrameGetChild(page, DLG_CUSTOMIZE_TITLE);
  const float titleH = DlgMeasure(title, W).y;
  DlgPlace(title, 0, H - titleH, W, titleH);
  const float top = H - titleH - h;
  const float c = std::max(W - 210, 0.0f);
  const float colX = c + h, colW = W - colX;
  float       y = top;
  for (int32_t code : {DLG_CUSTOMIZE_TEXT_1, DLG_CUSTOMIZE_TEXT_2}) {
    FrameId     text = FrameGetChild(page, code);
    const float th = DlgMeasure(text, colW).y;
    DlgPlace(text, colX, y - th, colW, th);
    y -= th + font;
  }
  for (int32_t code : {DLG_CUSTOMIZE_RESET, DLG_CUSTOMIZE_REVERT}) {
    FrameId     btn = FrameGetChild(page, code);
    const float bh = DlgMeasure(btn, 140).y;
    DlgPlace(btn, colX + (colW - 140) / 2, y - bh, 140, bh);
    y -= bh;
  }
  DlgPlace(FrameGetChild(page, DLG_CUSTOMIZE_LIST), 0, 0, c - h, top);
}

}  // namespace

// Compares positions rounded to whole units, so tiny differences in the floats don't count as a
// change: 10.4 equals 10, while 10.5 rounds to 11 and differs.
bool DlgCustomizeWindowEqual(const PrefWindow& a, const PrefWindow& b) {
  return a.flags == b.flags && std::lround(a.e1) == std::lround(b.e1) && std::lround(a.e2) == std::lround(b.e2) &&
         std::lround(a.e3) == std::lround(b.e3) && std::lround(a.e4) == std::lround(b.e4);
}

int DlgCustomizeProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId page = hdr->frameId;
  if (!page)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      Customize* c = new Customize;
      c->page = page;
      *hdr->param = reinterpret_cast<uintptr_t>(c);
      // The instance is already in the slot, so a message that arrives while the children are
      // being built finds it.
      Create(page, c);
      break;
    }
    case FRAME_MSG_DESTROY: {
      // Tells the other side that the page is going while the instance still exists; the overlays
      // are not children of this page.
      FrameBroadcastMessage(DLG_MSG_CUSTOMIZE_GONE, nullptr, nullptr);
      FrameUnregisterMessage(page, PREF_MSG_WINDOW);
      delete Instance(hdr);
      *hdr->param = 0;
      break;
    }
    case FRAME_MSG_CHILD_NOTIFY:
      if (Customize* c = Instance(hdr)) {
        Notify(page, c, static_cast<const FrameNotifyRecord*>(data));
        // The click may have closed the page, and then the message must not go on to the next
        // procedure.
        if (!FrameIsValid(page))
          return 1;
      }
      break;
    case FRAME_MSG_ARRANGE:
      Arrange(page, static_cast<const FrameArrangeRecord*>(data));
      break;
    case PREF_MSG_WINDOW:
      if (Customize* c = Instance(hdr))
        WindowChanged(page, c, static_cast<const PrefWindowMsg*>(data));
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// The check-box list: one box per window that has a host child and wants a
// box, its id the window's preference.

int DlgCustomizeListProc(const FrameMsgHdr* hdr, void* data, void*) {
  const FrameId list = hdr->frameId;
  if (!list)
    return 0;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const DlgCustomizeWindows* record = reinterpret_cast<const DlgCustomizeWindows*>(
          static_cast<const FrameCreateRecord*>(data)->createParam);
      ASSERTMSG(record, "data.createParam");
      for (uint32_t i = 0; i < record->count; ++i) {
        const uint32_t pref = record->prefs[i];
        // Skips entries the same way Create does for bad preferences, and also windows that asked
        // for no box.
        if ((record->flags[i] & DLG_CUSTOMIZE_NO_BOX) || !ValidPref(pref))
          continue;
        FrameId window = FrameGetChild(record->host, (int32_t)record->codes[i]);
        if (!window)
          continue;
        // The preference number is the box's child code, so two windows sharing one preference
        // would make the lookups below ambiguous.
        ASSERTMSG(!FrameGetChild(list, (int32_t)pref), "!FrameGetChild(frameId, childCode)");
        const wchar_t* title = FrameGetTitle(window);
        FrameId        box = FrameCreate(list, 0x8300, (int32_t)pref, UiCtlBtnProc,
                                         title ? (uintptr_t)TextEncodeF(8, TEXT_PARAM_STR1, title, 0) : 0, nullptr);
        CtlSendValue(box, CTL_BTN_MSG_SET_CHECKED, PrefGetWindowShown(pref) ? 1 : 0);
      }
      FrameRegisterMessage(list, PREF_MSG_WINDOW);
      return 1;
    }
    case FRAME_MSG_DESTROY:
      FrameUnregisterMessage(list, PREF_MSG_WINDOW);
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
      // The sign is tested before the cast; -1 would otherwise become 4294967295 and use up
      // ValidPref's single log line.
      if ((note->notifyId == CTL_BTN_NOTIFY_CHECKED || note->notifyId == CTL_BTN_NOTIFY_UNCHECKED) &&
          note->childCode >= 0 && ValidPref((uint32_t)note->childCode))
        PrefSetWindowShown((uint32_t)note->childCode, note->notifyId == CTL_BTN_NOTIFY_CHECKED);
      return 1;
    }
    case PREF_MSG_WINDOW: {
      const PrefWindowMsg* msg = static_cast<const PrefWindowMsg*>(data);
      // Follows changes made elsewhere, such as by Reset or Revert. The lookup finds nothing for a
      // window that has no box.
      if (FrameId box = FrameGetChild(list, (int32_t)msg->id))
        CtlSendValue(box, CTL_BTN_MSG_SET_CHECKED, (msg->window->flags & PREF_WINDOW_SHOWN) ? 1 : 0);
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* arrange = static_cast<const FrameArrangeRecord*>(data);
      float                     y = arrange->clientHeight;
      // Stacks the boxes from the top edge down in child order: in a height of 100, boxes of 20
      // land at y = 80, 60 and so on.
      for (FrameId box = FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0); box; box = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, box)) {
        FramePoint size = DlgMeasure(box, arrange->clientWidth);
        y -= size.y;
        DlgPlace(box, 0, y, arrange->clientWidth, size.y);
      }
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* measure = static_cast<FrameMeasureRecord*>(data);
      float               w = 0, h = 0;
      // The list wants the width of its widest box and the sum of the heights, matching the
      // stacking done in the arrange message.
      for (FrameId box = FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0); box; box = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, box)) {
        FramePoint size = {0, 0};
        FrameMeasureUnbounded(&size, box);
        w = std::max(w, size.x);
        h += size.y;
      }
      measure->size[0] = w;
      measure->size[1] = h;
      return 1;
    }
    default:
      break;
  }
  return 0;
}
