// The game's looks of the engine's drop list, multi-column list,
// auto-complete edit and tab pages: the engine controls ask their class
// chains which procedures draw their parts; these answer for the game and
// draw its art. No per-frame state.
#include "base/rtl/err.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlpanel.h"
#include "ov/ui/uiart.h"

using namespace UiCtlLooks;

namespace {

enum : uint32_t {
  COLOR_TEXT     = 0xFFF0F0F0,
  COLOR_SELECTED = 0xFFFFEAB8,
  COLOR_DISABLED = 0xFFA0A0A0,
  COLOR_WHITE    = 0xFFFFFFFF,
  LAYER_MASK_0   = 1,
};

// The answer starts at 0, so a frame that does not reply to the message counts as unchecked.
bool Checked(FrameId frameId) {
  uint32_t checked = 0;
  FrameSendMessage(frameId, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
  return checked != 0;
}

// The suggestion list lies above its edit box: its centre is above the
// edit's (both rectangles are in the same coordinates).
bool Flipped(FrameId frameId) {
  // Compares the sums y0 + y1, which are twice the centres, so no division is needed. With y
  // growing upwards, a list from 120 to 220 over an edit from 100 to 120 gives 340 > 220 and is
  // flipped. Equal centres, or a frame without a parent, count as not flipped.
  FrameId parent = FrameGetParent(frameId);
  if (!parent)
    return false;
  MathRect own, other;
  FrameGetRect(&own, frameId);
  FrameGetRect(&other, parent);
  return own.y0 + own.y1 > other.y0 + other.y1;
}

}  // namespace

int UiCtlDropListProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // The same opening is used by the looks below that name a base procedure: once ClassMessage has
  // dealt with a message, the answer is 1 for the base query and 0 for the rest.
  if (ClassMessage(hdr, data, CtlDropListProc))
    return hdr->msgId == FRAME_MSG_QUERY_BASE;
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_ADD_RECT: {
      const FrameAddRectRecord* add = static_cast<const FrameAddRectRecord*>(data);
      // Just the rectangle whose force is 0 gets the field art; others go on to the next
      // procedure.
      if (add->force != 0)
        break;
      // Open is tested before enabled, so a list that is open shows the open art even while
      // disabled.
      uint32_t artId = CtlDropListIsOpen(frameId) ? 134715 : FrameIsEnabled(frameId) ? 134713 : 300838;
      ArtGrid(frameId, add->rect, artId, 128, 32, 7, 0, 0, add->outModel);
      if (FrameIsMouseOver(frameId)) {
        const MathRect& r = add->rect;
        // The glow lies 3 units inside the field on each side: a field of {-14, -9, 146, 23} gets
        // a glow of {-11, -6, 143, 20}.
        HoverGlow(frameId, MathRect{r.x0 + 3, r.y0 + 3, r.x1 - 3, r.y1 - 3}, add->layer);
      }
      return 1;
    }
    case FRAME_MSG_ENABLE:
    case FRAME_MSG_MOUSE_HOVER:
      // The art depends on the enabled state and the glow on the mouse, and both are chosen only
      // while drawing, so either change has to force a redraw. The message still goes on to the
      // next procedure.
      FrameInvalidate(frameId);
      break;
    case FRAME_MSG_GET_INSETS:
      // Insets run left, bottom, right, top, since y grows upwards.
      SetInsets(result, 14, 9, 36, 11);
      return 1;
    case CTL_DROPLIST_MSG_GET_METRICS:
      *static_cast<CtlDropListMetrics*>(result) = CtlDropListMetrics{UiCtlDropListPopupProc, 4, -4, 5, -5};
      break;
    case CTL_DROPLIST_MSG_DRAW_TEXT:
      Text(frameId, static_cast<const FrameTextMessage*>(data), FRAME_TEXT_CENTER_V, 0x10,
           FrameIsEnabled(frameId) ? COLOR_WHITE : COLOR_DISABLED);
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiCtlDropListPopupProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // The base is the game's own list look, so row texts, row highlight and metrics come from
  // UiCtlListProc; only the background and the insets are answered here.
  if (ClassMessage(hdr, data, UiCtlListProc))
    return hdr->msgId == FRAME_MSG_QUERY_BASE;
  switch (hdr->msgId) {
    case FRAME_MSG_ADD_RECT: {
      const FrameAddRectRecord* add = static_cast<const FrameAddRectRecord*>(data);
      // Takes force 0 only. UiCtlListProc takes force 1, so the background and the row highlight
      // never compete for the same rectangle.
      if (add->force != 0)
        break;
      ArtGrid(hdr->frameId, add->rect, 134714, 32, 32, 7, 0, add->layer, add->outModel);
      return 1;
    }
    case FRAME_MSG_GET_INSETS:
      SetInsets(result, 4, 4, 4, 2);
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiCtlListProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (ClassMessage(hdr, data, CtlListProc))
    return hdr->msgId == FRAME_MSG_QUERY_BASE;
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_ADD_RECT: {
      const FrameAddRectRecord* add = static_cast<const FrameAddRectRecord*>(data);
      // Only force 1, the highlight of the selected row, is drawn here.
      if (add->force != 1)
        break;
      const MathRect& r = add->rect;
      // The highlight reaches past the row, further on the right than on the left: a row of {0, 0,
      // 100, 16} gets {-3, -1, 105, 17}. It goes on layer 4, marked as selected and not as
      // hovered.
      UiArtDrawHighlight(frameId, MathRect{r.x0 - 3, r.y0 - 1, r.x1 + 5, r.y1 + 1}, 4, true, false,
                         add->outModel);
      return 1;
    }
    case CTL_LIST_MSG_GET_METRICS:
      *static_cast<CtlListMetrics*>(result) = CtlListMetrics{UiCtlScrollProc, 4, 2, 4, 2, 2, 2};
      return 1;
    case CTL_LIST_MSG_DRAW_TEXT:
    case CTL_LIST_MSG_DRAW_DISABLED_TEXT:
    case CTL_LIST_MSG_DRAW_SELECTED_TEXT: {
      // The engine sends a different message for each row state, so the colour follows from the
      // message id alone and the frame is not asked.
      uint32_t argb = hdr->msgId == CTL_LIST_MSG_DRAW_TEXT            ? COLOR_TEXT
                      : hdr->msgId == CTL_LIST_MSG_DRAW_DISABLED_TEXT ? COLOR_DISABLED
                                                                      : COLOR_SELECTED;
      Text(frameId, static_cast<const FrameTextMessage*>(data), 0, 0x10, argb);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiCtlListRowProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (ClassMessage(hdr, data, CtlTextSelectableProc))
    return hdr->msgId == FRAME_MSG_QUERY_BASE;
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_GET_INSETS:
      SetInsets(result, 1, 0, 1, 2);
      return 1;
    case CTL_TEXTSEL_MSG_DRAW_TEXT:
    case CTL_TEXTSEL_MSG_DRAW_NUMBER: {
      // A suggestion row is a frame of its own, so its state is read from the frame. Disabled is
      // tested first and wins over selected.
      uint32_t argb = !FrameIsEnabled(frameId)                ? COLOR_DISABLED
                      : CtlTextSelectableIsSelected(frameId) ? COLOR_SELECTED
                                                              : COLOR_TEXT;
      // Text and number differ only in the lowest font bit, 16 against 17.
      Text(frameId, static_cast<const FrameTextMessage*>(data), FRAME_TEXT_CENTER_V,
           hdr->msgId == CTL_TEXTSEL_MSG_DRAW_TEXT ? 16 : 17, argb);
      return 1;
    }
    case CTL_TEXTSEL_MSG_DRAW_BACKGROUND: {
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      // 0x20 is the bit of layer 5, the layer the highlight is drawn on. The highlight call is
      // made for a plain row too, with both state flags false. Hover counts only for rows with the
      // select-on-hover style.
      if (build->layers & 0x20) {
        bool hover = FrameIsMouseOver(frameId) && FrameTestStyles(frameId, CTL_TEXTSEL_STYLE_SELECT_ON_HOVER);
        UiArtDrawHighlight(frameId, build->frameRect, 5, CtlTextSelectableIsSelected(frameId), hover, nullptr);
      }
      // Answered even when layer 5 is not being built, so no later procedure adds a background of
      // its own.
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiCtlAutoCompletePopupProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Everything else is the game's scrolling view.
  if (ClassMessage(hdr, data, UiCtlViewProc))
    return hdr->msgId == FRAME_MSG_QUERY_BASE;
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_ADD_RECT: {
      const FrameAddRectRecord* add = static_cast<const FrameAddRectRecord*>(data);
      if (add->force != 0)
        break;
      // Exchanging y0 and y1 turns the grid upside down without other art: {0, 0, 200, 100}
      // becomes {0, 100, 200, 0}.
      MathRect r = add->rect;
      if (Flipped(frameId))
        r = MathRect{r.x0, r.y1, r.x1, r.y0};
      ArtGrid(frameId, r, 142998, 32, 32, 7, 0, add->layer, add->outModel);
      return 1;
    }
    case FRAME_MSG_GET_INSETS:
      // Bottom and top insets change places together with the art, so both cases must use the same
      // Flipped test.
      if (Flipped(frameId))
        SetInsets(result, 4, 2, 4, 4);
      else
        SetInsets(result, 4, 4, 4, 2);
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiCtlAutoCompleteProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (ClassMessage(hdr, data, CtlEditAutoCompleteProc))
    return hdr->msgId == FRAME_MSG_QUERY_BASE;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      // The edit's looks come from a second procedure put on the same frame; this one adds only
      // the procedures and layout of the suggestion list.
      FrameSubclass(hdr->frameId, UiCtlEditBoxProc, 0);
      return 0;
    case CTL_EDIT_MSG_LIST_LAYOUT:
      *static_cast<CtlEditListLayout*>(result) =
          CtlEditListLayout{UiCtlListRowProc, UiCtlAutoCompletePopupProc, 1, -1, 0, 0, 100};
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiCtlPageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (ClassMessage(hdr, data, CtlPageProc))
    return hdr->msgId == FRAME_MSG_QUERY_BASE;
  switch (hdr->msgId) {
    case FRAME_MSG_GET_INSETS:
      SetInsets(result, 0, 0, 0, 0);
      return 1;
    // data is used as a yes-or-no value and never read through: non-null means hidden tabs. The
    // record is then filled with null procedures and zeros, so nothing the caller left in it
    // survives.
    case CTL_PAGE_MSG_GET_METRICS:
      // Hidden tabs keep the engine's own look.
      *static_cast<CtlPageMetrics*>(result) = data ? CtlPageMetrics{nullptr, nullptr, 0, 0, 0, 0, 0}
                                                   : CtlPageMetrics{UiCtlPageFrameProc, UiCtlPageTabProc, 8, 0, -2,
                                                                    26, 0};
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiCtlPageFrameProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // There is no base procedure to name, so the base query is answered with 0 as well.
  if (ClassMessage(hdr, data, nullptr))
    return 0;
  switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      if (build->layers & LAYER_MASK_0)
        ArtGrid(hdr->frameId, build->frameRect, 134720, 32, 32, 7, 0, 0, nullptr);
      break;
    }
    case FRAME_MSG_GET_INSETS:
      SetInsets(result, 8, 8, 8, 12);
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiCtlPageTabProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (ClassMessage(hdr, data, nullptr))
    return 0;
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    // Claims the rectangles without drawing anything, so no later procedure draws them; the tab's
    // art is added with the content below.
    case FRAME_MSG_ADD_RECT:
      return 1;
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      if (build->layers & LAYER_MASK_0)
        ArtGrid(frameId, build->frameRect, Checked(frameId) ? 134721 : 134722, 32, 32, 7, 0, 0, nullptr);
      break;
    }
    case FRAME_MSG_GET_INSETS:
      // Bottom and top add up to 16 in both states, so checking a tab leaves its size alone and
      // lifts the text by 2 units, from a bottom inset of 2 to one of 4.
      if (Checked(frameId))
        SetInsets(result, 16, 4, 16, 12);
      else
        SetInsets(result, 16, 2, 16, 14);
      return 1;
    case CTL_BTN_MSG_DRAW_TEXT:
      Text(frameId, static_cast<const FrameTextMessage*>(data), 0, 0x40,
           FrameIsEnabled(frameId) ? COLOR_WHITE : COLOR_DISABLED);
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiCtlPageCaptionProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (ClassMessage(hdr, data, CtlTextProc))
    return hdr->msgId == FRAME_MSG_QUERY_BASE;
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      FrameSetTextStyle(frameId, 8);
      return 0;
    case FRAME_MSG_GET_INSETS: {
      // With the layout style, half a font height goes below and half above, adding one full font
      // height to the caption; otherwise the insets are zero.
      float half = (hdr->styles & CTLTEXT_STYLE_LAYOUT_4) ? FrameGetFontHeight(frameId) / 2 : 0;
      SetInsets(result, 0, half, 0, half);
      break;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
