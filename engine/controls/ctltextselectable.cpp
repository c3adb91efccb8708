// The selectable text: a row of a selectable frame list with an optional
// number column. It asks the list to select it, answers the list's select
// and deselect messages, and says when it can no longer be selected.
#include <cstdio>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctlcaption.h"

namespace {

// Runs one row that shows text, with a number column in front when a number is set, and keeps its
// selected and selectable flags. A click or hover does not change the selection here: the row
// notifies its parent, which answers with a select or deselect message that sets the flag.
// Painting goes through messages the row sends to itself, so a procedure layered on top can
// replace the number, text or background. A notification may destroy the frame and its state, so
// the code checks FrameIsValid before using either again.
enum : uint32_t { LAYER_BACKGROUND = 0, LAYER_TEXT = 6 };

struct CtlTextSelectable {
  FrameId         frame = 0;
  // Changed by the select and deselect messages alone, so it stays true after a gone notification
  // until the list deselects the row.
  bool            m_selected = false;
  bool            m_selectable = true;
  CtlCaption      caption;
  uint32_t        format = 0;
  // A number of -1 means no column, so -1 itself cannot be shown.
  CtlTextSelNumber number = {-1, 0};
};

CtlTextSelectable* Instance(const FrameMsgHdr* hdr) { return reinterpret_cast<CtlTextSelectable*>(*hdr->param); }

const wchar_t* Shown(const CtlTextSelectable* sel) { return sel->caption.Shown(); }

// Text and number affect the row's size, so the layout is invalidated along with the text layer;
// Redraw leaves the layout alone.
void Changed(FrameId frameId) {
  FrameInvalidateLayers(frameId, 1u << LAYER_TEXT);
  FrameInvalidateLayout(frameId);
}

void Redraw(FrameId frameId) { FrameInvalidate(frameId); }

void Build(FrameId frameId, CtlTextSelectable* sel, FrameBuildRecord* build) {
  if (build->layers & (1u << LAYER_TEXT)) {
    MathRect rect = build->clientRect;
    if (sel->number.number != -1) {
      MathRect column = rect;
      float    right = rect.x0 + sel->number.columnWidth;
      // The column is cut at the row's right edge: at 30 wide in a row from 0 to 100 the text gets
      // 30 to 100, and in a row 20 wide the text is left with no width.
      column.x1 = right < rect.x1 ? right : rect.x1;
      // Sixteen characters hold the longest value, -2147483648, with its terminator.
      wchar_t digits[16];
      StrPrintf(digits, 16, L"%i", sel->number.number);
      FrameSendTextMessage(frameId, CTL_TEXTSEL_MSG_DRAW_NUMBER, digits, StrLen(digits), column, sel->format, 0, 0,
                           nullptr, nullptr);
      if (!FrameIsValid(frameId))
        return;
      rect.x0 = column.x1;
    }
    if (const wchar_t* text = Shown(sel)) {
      FrameSendTextMessage(frameId, CTL_TEXTSEL_MSG_DRAW_TEXT, text, StrLen(text), rect, sel->format, 0, 0, nullptr,
                           nullptr);
      if (!FrameIsValid(frameId))
        return;
    }
  }
  // Sent whichever layers are being built; DrawBackground tests the layer bit itself.
  FrameSendMessage(frameId, CTL_TEXTSEL_MSG_DRAW_BACKGROUND, build, nullptr);
}

void DrawBackground(FrameId frameId, const CtlTextSelectable* sel, const FrameBuildRecord* build) {
  if (!(build->layers & (1u << LAYER_BACKGROUND)) || !sel->m_selectable)
    return;
  bool     over = FrameIsMouseOver(frameId);
  // Zero stands for no background, which is the case of an unselected row without the mouse over
  // it.
  uint32_t argb = sel->m_selected ? (over ? 0xFF969696 : 0xFF808080) : (over ? 0xFF404040 : 0);
  if (!argb)
    return;
  HGrMaterial sprite = GrBuildSpriteColored(&argb, 0x3E0, 0);
  FrameAddMaterial(frameId, build->clientRect, sprite, FramePoint{1, 1}, FramePoint{0, 0}, LAYER_BACKGROUND,
                   nullptr);
  HandleClose(sprite);
}

void SetText(FrameId frameId, CtlTextSelectable* sel, const wchar_t* text, bool coded) {
  if (!text) {
    sel->caption.Clear(0);
    Changed(frameId);
    return;
  }
  if (sel->caption.Equals(text, coded))
    return;
  // Invalidating comes first so that nothing touches the frame or sel after SetCoded.
  Changed(frameId);
  if (coded)
    sel->caption.SetCoded(frameId, text);
  else
    sel->caption.SetPlain(text);
}

}  // namespace

// Walks both strings together and compares digit runs by value, so "row9" comes before "row10" and
// "row07" equals "row7". The last pair of numbers is kept in a and b and weighed when the next
// pair of runs starts or both strings end.
int CtlTextSelectableCompare(const wchar_t* str1, const wchar_t* str2) {
  ASSERTMSG(str1, "str1");
  ASSERTMSG(str2, "str2");
  // Digit runs are read as numbers, saturating rather than wrapping.
  uint64_t a = 0, b = 0;
  auto     isDigit = [](wchar_t ch) { return ch >= L'0' && ch <= L'9'; };
  auto     readRun = [&](const wchar_t*& s) {
    uint64_t value = 0;
    // The limit leaves room for one more digit, and a value at UINT64_MAX stays there, so two
    // saturated runs compare as equal.
    for (; isDigit(*s); ++s)
      value = value > (UINT64_MAX - 9) / 10 ? UINT64_MAX : value * 10 + (uint64_t)(*s - L'0');
    return value;
  };
  for (;;) {
    if (isDigit(*str1) && isDigit(*str2)) {
      if (a != b)
        return a > b ? 1 : -1;
      a = readRun(str1);
      b = readRun(str2);
      continue;
    }
    if (*str1 != *str2)
      return (uint16_t)*str1 > (uint16_t)*str2 ? 1 : -1;
    if (!*str1)
      return a == b ? 0 : a > b ? 1 : -1;
    ++str1;
    ++str2;
  }
}

// True when a belongs after b, and false for equal texts. CtlTextSelectableGetText ends even an
// empty result with a terminator, so both pointers are readable strings.
bool CtlTextSelectableSortHandler(FrameId a, FrameId b) {
  CArray<wchar_t> textA, textB;
  CtlTextSelectableGetText(a, &textA);
  CtlTextSelectableGetText(b, &textB);
  return CtlTextSelectableCompare(textA.Ptr(), textB.Ptr()) > 0;
}

// The first switch covers messages that come before the state exists or that free it; the second
// may rely on sel. Returning 1 ends the handling, while break in the second switch passes the
// message on to the next procedure.
int CtlTextSelectableProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlDefProc;
      return 1;
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_SHUTDOWN:
      return 0;
    case FRAME_MSG_CREATE: {
      CtlTextSelectable* sel = new CtlTextSelectable;
      sel->frame = frameId;
      *hdr->param = reinterpret_cast<uintptr_t>(sel);
      if (FrameTestStyles(frameId, CTL_TEXTSEL_STYLE_KEEP_LINE))
        sel->format = FRAME_TEXT_SINGLE_LINE;
      // Needed because coded text is decoded again when the scale changes.
      FrameRegisterMessage(frameId, FRAME_MSG_SCALE_CHANGED);
      if (const wchar_t* coded =
              reinterpret_cast<const wchar_t*>(static_cast<FrameCreateRecord*>(data)->createParam))
        sel->caption.SetCoded(frameId, coded);
      return 0;
    }
    case FRAME_MSG_DESTROY:
      delete Instance(hdr);
      *hdr->param = 0;
      return 0;
    default:
      break;
  }
  CtlTextSelectable* sel = Instance(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT:
      Build(frameId, sel, static_cast<FrameBuildRecord*>(data));
      if (!FrameIsValid(frameId))
        return 1;
      break;
    // The new state arrives as the data pointer itself, zero for disabled. The text layer is
    // redrawn because disabled text is grey, and a selected row reports that it is gone.
    case FRAME_MSG_ENABLE:
      FrameInvalidateLayers(frameId, 1u << LAYER_TEXT);
      if (!reinterpret_cast<uintptr_t>(data) && sel->m_selected) {
        FrameNotify(frameId, CTL_TEXTSEL_NOTIFY_GONE, 0, nullptr);
        if (!FrameIsValid(frameId))
          return 1;
      }
      break;
    case FRAME_MSG_GET_INSETS:
      if (result)
        *static_cast<MathRect*>(result) = {1, 0, 1, 2};
      return 1;
    case FRAME_MSG_MOUSE_DOWN: {
      const FrameMouseMsg* mouse = static_cast<const FrameMouseMsg*>(data);
      if (mouse->button != 0 || !sel->m_selectable)
        break;
      // Selection is asked for before activation, and a row that is already selected goes straight
      // to activation.
      if (!sel->m_selected) {
        FrameNotify(frameId, CTL_TEXTSEL_NOTIFY_SELECT, 0, nullptr);
        if (!FrameIsValid(frameId))
          return 1;
      }
      if (!FrameTestStyles(frameId, CTL_TEXTSEL_STYLE_CLICK_ON_RELEASE)) {
        FrameNotify(frameId, CTL_TEXTSEL_NOTIFY_ACTIVATE, 0, data);
        if (!FrameIsValid(frameId))
          return 1;
      }
      break;
    }
    case FRAME_MSG_MOUSE_UP: {
      const FrameMouseMsg* mouse = static_cast<const FrameMouseMsg*>(data);
      if (mouse->button == 0 && mouse->inside && sel->m_selectable &&
          FrameTestStyles(frameId, CTL_TEXTSEL_STYLE_CLICK_ON_RELEASE)) {
        FrameNotify(frameId, CTL_TEXTSEL_NOTIFY_ACTIVATE, 0, data);
        if (!FrameIsValid(frameId))
          return 1;
      }
      break;
    }
    case FRAME_MSG_MOUSE_MOVE:
      if (sel->m_selectable && !sel->m_selected && FrameTestStyles(frameId, CTL_TEXTSEL_STYLE_SELECT_ON_HOVER)) {
        FrameNotify(frameId, CTL_TEXTSEL_NOTIFY_SELECT, 0, nullptr);
        if (!FrameIsValid(frameId))
          return 1;
      }
      break;
    case FRAME_MSG_MOUSE_HOVER:
      if (sel->m_selectable)
        Redraw(frameId);
      break;
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* measure = static_cast<FrameMeasureRecord*>(data);
      float               line = FrameGetFontHeight(frameId);
      float               w = 0, h = 0;
      if (const wchar_t* text = Shown(sel)) {
        MathRect   rect = {0, 0, measure->availWidth, measure->availHeight};
        FramePoint size = FrameMeasureText(frameId, text, FRAME_TEXT_LENGTH_ZERO_TERMINATED, rect, sel->format,
                                           FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
        w = size.x;
        h = size.y;
      } else if (FrameTestStyles(frameId, CTL_TEXTSEL_STYLE_KEEP_LINE)) {
        // A row without text keeps one line's height instead of collapsing.
        h = line < measure->availHeight ? line : measure->availHeight;
      }
      // With text 40 by 12, a column of 30, a line of 14 and 60 by 100 available, the width is 70
      // cut to 60 and the height rises to 14.
      if (sel->number.number != -1) {
        w += sel->number.columnWidth;
        w = w < measure->availWidth ? w : measure->availWidth;
        h = h > line ? h : line;
        h = h < measure->availHeight ? h : measure->availHeight;
      }
      measure->size[0] = w;
      measure->size[1] = h;
      return 1;
    }
    case FRAME_MSG_TEXT_STYLE:
      Changed(frameId);
      break;
    case FRAME_MSG_DECODED_TEXT: {
      const FrameDecodedText* decoded = static_cast<const FrameDecodedText*>(data);
      if (!sel->caption.OnDecoded(decoded))
        break;
      Changed(frameId);
      FrameNotify(frameId, CTL_TEXTSEL_NOTIFY_DECODED, decoded->slot, nullptr);
      if (!FrameIsValid(frameId))
        return 1;
      break;
    }
    case FRAME_MSG_SCALE_CHANGED:
      if (sel->caption.IsCoded()) {
        Changed(frameId);
        // Decoding again can end with the frame destroyed, so it is checked before the message
        // goes on.
        if (sel->caption.Redecode(frameId, static_cast<const FrameScaleChangedRecord*>(data)->flag) &&
            !FrameIsValid(frameId))
          return 1;
      }
      break;
    // Deselecting twice trips the assertion, so a sender must know the row's state, as
    // CtlTextSelectableIsSelected reports it.
    case CTL_TEXTSEL_MSG_DESELECT:
      ASSERTMSG(sel->m_selected, "m_selected");
      sel->m_selected = false;
      Redraw(frameId);
      return 1;
    case CTL_TEXTSEL_MSG_SELECT:
      ASSERTMSG(!sel->m_selected, "!m_selected");
      ASSERTMSG(sel->m_selectable, "m_selectable");
      sel->m_selected = true;
      Redraw(frameId);
      return 1;
    case CTL_TEXTSEL_MSG_GET_NUMBER:
      ASSERTMSG(result, "param");
      *static_cast<CtlTextSelNumber*>(result) = sel->number;
      return 1;
    // Written as 32 bits, so the sender passes a uint32_t and not a bool.
    case CTL_TEXTSEL_MSG_IS_SELECTABLE:
      ASSERTMSG(result, "selectable");
      *static_cast<uint32_t*>(result) = sel->m_selectable ? 1 : 0;
      return 1;
    case CTL_TEXTSEL_MSG_IS_SELECTED:
      ASSERTMSG(result, "selected");
      *static_cast<uint32_t*>(result) = sel->m_selected ? 1 : 0;
      return 1;
    case CTL_TEXTSEL_MSG_GET_TEXT: {
      CArray<wchar_t>* out = static_cast<CArray<wchar_t>*>(result);
      ASSERTMSG(out, "unencodedText");
      out->SetCount(0);
      if (const wchar_t* text = Shown(sel))
        out->Add(StrLen(text), text);
      // The terminator counts as an element: "abc" gives 4 and no text gives 1.
      out->Add(0);
      return 1;
    }
    case CTL_TEXTSEL_MSG_SET_NUMBER: {
      const CtlTextSelNumber* number = static_cast<const CtlTextSelNumber*>(data);
      if (number->number != sel->number.number || number->columnWidth != sel->number.columnWidth) {
        sel->number = *number;
        Changed(frameId);
      }
      return 1;
    }
    case CTL_TEXTSEL_MSG_SET_SELECTABLE: {
      bool selectable = reinterpret_cast<uintptr_t>(data) != 0;
      if (selectable == sel->m_selectable)
        return 1;
      sel->m_selectable = selectable;
      Redraw(frameId);
      // The flag is already cleared when the parent hears of it, and sel is not used afterwards
      // because the parent may destroy the row.
      if (!selectable && sel->m_selected)
        FrameNotify(frameId, CTL_TEXTSEL_NOTIFY_GONE, 0, nullptr);
      return 1;
    }
    case CTL_TEXTSEL_MSG_SET_CODED:
      SetText(frameId, sel, static_cast<const wchar_t*>(data), true);
      return 1;
    case CTL_TEXTSEL_MSG_SET_TEXT:
      SetText(frameId, sel, static_cast<const wchar_t*>(data), false);
      return 1;
    // Both texts are drawn alike; words[0] is the format that Build put in the message.
    case CTL_TEXTSEL_MSG_DRAW_TEXT:
    case CTL_TEXTSEL_MSG_DRAW_NUMBER: {
      const FrameTextMessage* text = static_cast<const FrameTextMessage*>(data);
      uint32_t                color = FrameIsEnabled(frameId) ? 0 : 0xFF808080;
      FrameAddText(frameId, text->text, text->length, text->rect, text->words[0], FRAME_TEXT_STYLE_DEFAULT, 0, color,
                   nullptr, nullptr, LAYER_TEXT);
      break;
    }
    case CTL_TEXTSEL_MSG_DRAW_BACKGROUND:
      DrawBackground(frameId, sel, static_cast<const FrameBuildRecord*>(data));
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

void CtlTextSelectableGetText(FrameId frameId, CArray<wchar_t>* text) {
  ASSERTMSG(text, "unencodedText");
  text->SetCount(0);
  FrameSendMessage(frameId, CTL_TEXTSEL_MSG_GET_TEXT, nullptr, text);
  // Covers a frame that does not answer the message, so Ptr() still gives an empty string.
  if (!text->Count())
    text->Add(0);
}

bool CtlTextSelectableIsSelectable(FrameId frameId) {
  uint32_t value = 0;
  FrameSendMessage(frameId, CTL_TEXTSEL_MSG_IS_SELECTABLE, nullptr, &value);
  return value != 0;
}

bool CtlTextSelectableIsSelected(FrameId frameId) {
  uint32_t value = 0;
  FrameSendMessage(frameId, CTL_TEXTSEL_MSG_IS_SELECTED, nullptr, &value);
  return value != 0;
}

void CtlTextSelectableSetNumber(FrameId frameId, int32_t number, float columnWidth) {
  CtlTextSelNumber value = {number, columnWidth};
  FrameSendMessage(frameId, CTL_TEXTSEL_MSG_SET_NUMBER, &value, nullptr);
}
