// The window placement proxy: while the player customises the window
// layout it covers one game window (its target, a sibling), moves and sizes
// it with the mouse or the arrow keys and stores the placement in the
// window's position preference. Beside it the small controls of the same
// pages: stat rows (a name and a value), the titled group frame, the "+"
// button and the small text.
#include <initializer_list>

#include "base/rtl/err.h"
#include "engine/controls/controls.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlpanel.h"
#include "ov/ui/ui.h"

using namespace UiCtlLooks;

namespace {

// Element 12 follows the handle elements 4 to 11 and stands for the rest of the proxy's area. The
// TEXT_ values are the text codes handed to TextEncodeF.
enum : uint32_t {
  ELEMENT_MOVE   = 12,
  KEY_DOWN_ARROW = 28,
  KEY_LEFT_ARROW = 29,
  KEY_RIGHT_ARROW = 30,
  KEY_UP_ARROW   = 31,
  TEXT_LITERAL   = 8,
  TEXT_POSITIVE  = 4,
  TEXT_NEGATIVE  = 5,
  UI_ART_TITLE_STRIP = 134732,
};
// These are the child codes given to FrameCreate in StatCreate; the other stat functions find the
// children again by the same codes.
enum : int32_t { STAT_NAME = 0, STAT_VALUE = 1 };

// Reads a 32-bit value that was passed in the message's data pointer itself; the pointer is never
// dereferenced and any higher bits are dropped.
uint32_t Word(const void* data) { return (uint32_t)reinterpret_cast<uintptr_t>(data); }

// ---------------------------------------------------------------------------
// Placement proxy

struct Place {
  // True exactly while the frame is registered for FRAME_MSG_TIME_ELAPSED; changed only through
  // Wait.
  bool       waiting = false;
  int32_t    targetCode = 0;
  // The element of the last non-client message, 0 when none was clicked. PlacePlaced uses it to
  // decide which edges stay fixed.
  uint32_t   clicked = 0;
  FrameId    frameId = 0;
  uint32_t   windowPref = 0;
  // The preference as it was when the proxy was created; a double click on the move area goes back
  // to it.
  PrefWindow saved = {};
};

// The frame's parameter slot holds the Place pointer. The result is null before PlaceCreate fills
// the slot and after the destroy message clears it.
Place* PlaceOf(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Place*>(*hdr->param) : nullptr; }

// Looks the sibling up by code on each call instead of keeping its id, so a target that is created
// later or goes away is noticed. Callers must handle a missing target.
FrameId Target(const Place* place) { return FrameGetChild(FrameGetParent(place->frameId), place->targetCode); }

// The handle squares of elements 4 to 11 around the points of the rectangle.
MathRect Handle(uint32_t element, const MathRect& r) {
  // The y axis points up, so y1 is the top edge. Elements 4 to 7 are the corners, clockwise from
  // the top left; 8 to 11 are the edge middles, clockwise from the top. In a 200 x 100 rectangle
  // element 4 is centred on (0, 100) and covers -4 to 4 by 96 to 104, half of it outside on each
  // axis.
  float     mx = (r.x0 + r.x1) / 2, my = (r.y0 + r.y1) / 2;
  FramePoint p = {0, 0};
  switch (element) {
    case 4: p = {r.x0, r.y1}; break;
    case 5: p = {r.x1, r.y1}; break;
    case 6: p = {r.x1, r.y0}; break;
    case 7: p = {r.x0, r.y0}; break;
    case 8: p = {mx, r.y1}; break;
    case 9: p = {r.x1, my}; break;
    case 10: p = {mx, r.y0}; break;
    default: p = {r.x0, my}; break;
  }
  return MathRect{p.x - 4, p.y - 4, p.x + 4, p.y + 4};
}

// Gives the frame the rectangle with placement flags that suit where it
// sits in its parent.
void PlaceAt(FrameId frameId, FrameId target, const FramePoint& pos, const FramePoint& size) {
  FramePoint parentSize;
  FrameGetMetrics(frameId, nullptr, nullptr, &parentSize, nullptr);
  // The style bit is read from the target even when the proxy is being placed, so the same
  // rectangle gives the same flags for both frames if they share a parent size.
  uint32_t flags = UiPlacementFlagsCompute(pos, size, parentSize, FrameTestStyles(target, UI_PLACE_STYLE_TARGET_FLAG));
  FrameSetRect(frameId, pos, size, flags);
}

void Wait(Place* place, bool wait) {
  // Acts on a change only, which keeps each registration paired with one removal however often
  // Synchronise asks for the same state.
  if (wait == place->waiting)
    return;
  place->waiting = wait;
  if (wait)
    FrameRegisterMessage(place->frameId, FRAME_MSG_TIME_ELAPSED);
  else
    FrameUnregisterMessage(place->frameId, FRAME_MSG_TIME_ELAPSED);
}

// Lays the proxy over its target. If the target is missing, or has no size on either axis, the
// proxy waits instead, and each time message calls this again until the target has a size; then
// the wait ends.
void Synchronise(Place* place) {
  FrameId target = Target(place);
  if (target) {
    FramePoint pos, size;
    FrameGetMetrics(target, &pos, &size, nullptr, nullptr);
    if (size.x > 0 || size.y > 0) {
      PlaceAt(place->frameId, target, pos, size);
      Wait(place, false);
      return;
    }
  }
  Wait(place, true);
}

// Saves where the target is now, not where the proxy is, so callers must have moved the target
// first. The shown flag is taken from the current preference, so saving a position does not show
// or hide the window.
void Store(const Place* place) {
  FrameId target = Target(place);
  if (!target)
    return;
  FramePlacement placement;
  FrameGetPlacement(target, &placement);
  PrefPlacement record = {placement.flags, {placement.x0, placement.y0, placement.x1, placement.y1}};
  PrefWindow    window;
  PrefWindowFromPlacement(record, PrefGetWindowShown(place->windowPref) ? (uint32_t)PREF_WINDOW_SHOWN : 0u, &window);
  PrefSetWindow(place->windowPref, window);
}

void PlaceCreate(FrameId frameId, const FrameMsgHdr* hdr, const FrameCreateRecord* create) {
  const UiPlaceParam* param = reinterpret_cast<const UiPlaceParam*>(create->createParam);
  // The creation parameter is required: it names the target and the preference, and is read right
  // below.
  ASSERTMSG(param, "msg.createParam");
  Place* place      = new Place;
  *hdr->param       = reinterpret_cast<uintptr_t>(place);
  place->frameId    = frameId;
  place->targetCode = param->targetCode;
  place->windowPref = param->windowPref;
  PrefGetWindow(place->windowPref, &place->saved);
  FrameRegisterMessage(frameId, UI_MSG_PLACE_DESTROY);
  FrameRegisterMessage(frameId, UI_MSG_PLACE_SHOW);
  FrameRegisterMessage(frameId, PREF_MSG_WINDOW);
  // Must come last, since it needs the frame id and target code set above and may register the
  // time message.
  Synchronise(place);
}

void Border(FrameId frameId, const MathRect& rect, uint32_t argb, uint32_t pattern) {
  FrameAddBorder(FrameBorderRecord{frameId, rect, argb, pattern, 0, nullptr});
}

void PlaceContent(const Place* place, const FrameBuildRecord* build) {
  FrameId target = Target(place);
  if (!target)
    return;
  FrameId    frameId = place->frameId;
  FramePoint tpos, tsize, ppos, psize;
  FrameGetMetrics(target, &tpos, &tsize, nullptr, nullptr);
  FrameGetMetrics(frameId, &ppos, &psize, nullptr, nullptr);
  const MathRect& r = build->frameRect;
  if (build->layers & 1) {
    bool     focused = FrameIsFocused(frameId);
    // Focus takes precedence over mouse tracking, so a focused proxy stays yellow under the mouse;
    // a tracked one is white and an idle one grey.
    uint32_t argb    = focused ? 0xFFFFFF00 : build->nonclientTrack ? 0xFFFFFFFF : 0xFFC8C8C8;
    // Moves the target's rectangle into the proxy's drawing coordinates. With the target at x 110,
    // the proxy at 100 and r.x0 at 0, the border starts at 10.
    float    x0 = r.x0 + tpos.x - ppos.x, y0 = r.y0 + tpos.y - ppos.y;
    Border(frameId, MathRect{x0, y0, x0 + tsize.x, y0 + tsize.y}, argb, 0xFFFFFFFF);
    float dx = tsize.x - psize.x, dy = tsize.y - psize.y;
    // The proxy gets a border of its own only when its size differs from the target's by more than
    // 8 units, measured as a diagonal and compared squared. A difference of (8, 0) gives 64 and
    // draws nothing extra; (6, 6) gives 72 and does.
    if (dx * dx + dy * dy > 64)
      Border(frameId, r, argb, 0x0F0F0F0F);
    if (focused)
      for (uint32_t element = 4; element <= 11; ++element)
        Border(frameId, Handle(element, r), argb, 0xFFFFFFFF);
  }
  if (build->layers & 8) {
    const wchar_t* title = FrameGetTitle(target);
    if (title && *title)
      FrameAddText(frameId, title, FRAME_TEXT_LENGTH_ZERO_TERMINATED, MathRect{r.x0 + 1, r.y0 + 1, r.x1 + 1, r.y1 + 1},
                   0, 0, 0x40, 0xFFFFFF00, nullptr, nullptr, 3);
  }
}

void PlaceHitTest(const FrameHitTestMsg* hit) {
  // Handles are tested before the body, so they win where they overlap it, and corners win over
  // edge middles when the frame is small. For a 200 x 100 frame (2, 98) gives element 4 and (50,
  // 50) gives ELEMENT_MOVE. Ranges include the low edge and exclude the high one. Outside
  // everything the code is left untouched.
  MathRect r = {0, 0, hit->size.x, hit->size.y};
  for (uint32_t element = 4; element <= 11; ++element) {
    MathRect h = Handle(element, r);
    if (h.x0 <= hit->point.x && hit->point.x < h.x1 && h.y0 <= hit->point.y && hit->point.y < h.y1) {
      *hit->code = element;
      return;
    }
  }
  if (0 <= hit->point.x && hit->point.x < r.x1 && 0 <= hit->point.y && hit->point.y < r.y1)
    *hit->code = ELEMENT_MOVE;
}

void PlaceKey(Place* place, const FrameKeyRecord* key) {
  float dx = 0, dy = 0;
  switch (key->key) {
    case KEY_DOWN_ARROW: dy = -1; break;
    case KEY_LEFT_ARROW: dx = -1; break;
    case KEY_RIGHT_ARROW: dx = 1; break;
    case KEY_UP_ARROW: dy = 1; break;
    default: return;
  }
  FrameId target = Target(place);
  if (!target)
    return;
  float scale = FrameGetUiScale();
  // Target and proxy are each shifted from their own position by the same step, one unit times the
  // UI scale, so any offset between them is kept. At scale 1.5 the right arrow moves x from 100 to
  // 101.5.
  for (FrameId frameId : {target, place->frameId}) {
    FramePoint pos, size;
    FrameGetMetrics(frameId, &pos, &size, nullptr, nullptr);
    PlaceAt(frameId, target, FramePoint{pos.x + dx * scale, pos.y + dy * scale}, size);
  }
  Store(place);
}

void PlaceNonclient(Place* place, const FrameNonclientMsg* msg) {
  if (!Target(place))
    return;
  // A message without a clicked element leaves the focus alone but still clears the remembered
  // element and redraws the border, whose colour depends on tracking.
  if (msg->clickElement)
    FrameSetFocus(place->frameId);
  if (msg->clickElement == ELEMENT_MOVE && (msg->doubleClick & 1)) {
    PrefWindow window = place->saved;
    // Restores the saved placement but keeps the present shown state, so a window shown or hidden
    // since the proxy was created stays that way.
    window.flags = (window.flags & ~PREF_WINDOW_SHOWN) |
                   (PrefGetWindowShown(place->windowPref) ? (uint32_t)PREF_WINDOW_SHOWN : 0u);
    PrefSetWindow(place->windowPref, window);
  }
  place->clicked = msg->clickElement;
  FrameInvalidateLayers(place->frameId, 1);
}

// Passes a move or resize of the proxy on to the target. It does nothing while waiting, when the
// proxy's rectangle does not yet reflect the target's.
void PlacePlaced(Place* place, const FrameMovedRecord* moved) {
  FrameId target = Target(place);
  if (place->waiting || !target)
    return;
  FramePoint size;
  // The target may settle on another size than the one offered; a 0 on an axis means no answer
  // there, and the proxy's size is used.
  FrameMeasure(&size, target, FramePoint{moved->width, moved->height});
  if (size.x == 0)
    size.x = moved->width;
  if (size.y == 0)
    size.y = moved->height;
  uint32_t e    = place->clicked;
  // The edges opposite the dragged ones stay put; without a handle the top left corner does. Say
  // the proxy is 200 x 100 and the target measures 180 x 90. Dragging element 4 moves x by 20 and
  // keeps y, which holds the bottom right corner; dragging element 6 keeps x and raises y by 10,
  // which holds the top left one.
  bool     left = e == 4 || e == 7 || e == 11;
  bool     top  = e == 4 || e == 5 || e == 8;
  float    x    = left ? moved->x + moved->width - size.x : moved->x;
  float    y    = top ? moved->y : moved->y + moved->height - size.y;
  PlaceAt(target, target, FramePoint{x, y}, size);
  FrameInvalidate(place->frameId);
}

// ---------------------------------------------------------------------------
// Stat row

void StatCreate(FrameId frameId) {
  FrameId  name  = FrameCreate(frameId, 0x80300, STAT_NAME, CtlTextProc, 0, nullptr);
  uint32_t color = 0xFFFFEAB8;
  CtlTextSetColor(name, &color);
  FrameId value = FrameCreate(frameId, 0x300, STAT_VALUE, UiCtlStatValueProc, 0, nullptr);
  FrameSetMouseFlags(name, 0, 0x3F);
  FrameSetMouseFlags(value, 0, 0x3F);
}

FramePoint Unbounded(FrameId frameId) {
  FramePoint size = {0, 0};
  // A missing child counts as size 0, so measuring a row still works without it.
  if (frameId)
    FrameMeasureUnbounded(&size, frameId);
  return size;
}

void StatArrange(FrameId frameId, const FrameArrangeRecord* arrange) {
  const MathRect& r     = arrange->rect;
  FrameId         value = FrameGetChild(frameId, STAT_VALUE);
  FramePoint      vsize = Unbounded(value);
  // The value is placed against the right edge and the name against the left, each at its
  // unbounded size and centred vertically: a 14 unit high text in a 20 unit row starts 3 units up.
  // Neither is clipped to the room that the other leaves.
  FrameSetRectOrigin(value, FramePoint{r.x1 - vsize.x, r.y0 + (r.y1 - r.y0 - vsize.y) / 2}, vsize);
  FrameId    name  = FrameGetChild(frameId, STAT_NAME);
  FramePoint nsize = Unbounded(name);
  FrameSetRectOrigin(name, FramePoint{r.x0, r.y0 + (r.y1 - r.y0 - nsize.y) / 2}, nsize);
}

void StatMeasure(FrameId frameId, FrameMeasureRecord* measure) {
  FramePoint value = Unbounded(FrameGetChild(frameId, STAT_VALUE));
  FramePoint name  = Unbounded(FrameGetChild(frameId, STAT_NAME));
  // The width leaves a gap of 5 between the texts: a name of 60 and a value of 23 need 88. The
  // height is that of the taller one.
  measure->size[0] = value.x + 5 + name.x;
  measure->size[1] = value.y > name.y ? value.y : name.y;
}

// The panel background under the stat value, two units lower at the bottom.
int StatValueBackgroundProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // The panel procedure must run first, because it fills in the insets that are adjusted here.
  int rc = UiCtlPanelProc(hdr, data, result);
  if (hdr->msgId == FRAME_MSG_GET_INSETS && result)
    static_cast<MathRect*>(result)->y0 -= 2;
  return rc;
}

}  // namespace

int UiCtlPlaceProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  if (hdr->msgId == FRAME_MSG_QUERY_BASE) {
    *static_cast<FrameBaseQuery*>(data)->styles |= FRAME_STYLE_POPUP;
    return 0;
  }
  // Without a frame or a parameter slot there is nowhere to keep the Place, so the message just
  // goes on down the chain.
  if (!frameId || !hdr->param)
    return FrameCallNextProc(hdr, data, result);
  if (hdr->msgId == FRAME_MSG_CREATE) {
    PlaceCreate(frameId, hdr, static_cast<const FrameCreateRecord*>(data));
    return FrameCallNextProc(hdr, data, result);
  }
  Place* place = PlaceOf(hdr);
  if (!place)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT:
      PlaceContent(place, static_cast<const FrameBuildRecord*>(data));
      break;
    case FRAME_MSG_HIT_TEST:
      PlaceHitTest(static_cast<const FrameHitTestMsg*>(data));
      return 1;
    case FRAME_MSG_KEY_DOWN:
      PlaceKey(place, static_cast<const FrameKeyRecord*>(data));
      break;
    case FRAME_MSG_FOCUS:
      // The border colour and the handles both depend on focus.
      FrameInvalidate(frameId);
      break;
    case FRAME_MSG_NONCLIENT:
      PlaceNonclient(place, static_cast<const FrameNonclientMsg*>(data));
      break;
    case FRAME_MSG_MOVED:
      PlacePlaced(place, static_cast<const FrameMovedRecord*>(data));
      break;
    case FRAME_MSG_MOVE_END:
    case FRAME_MSG_SIZE_END:
      // After a drag the proxy first snaps back onto the rectangle that the target really took,
      // then that rectangle is saved.
      Synchronise(place);
      Store(place);
      break;
    case FRAME_MSG_TIME_ELAPSED:
      ASSERTMSG(place->waiting, "m_waitingForClientPosition");
      Synchronise(place);
      break;
    case PREF_MSG_WINDOW: {
      const PrefWindowMsg* msg = static_cast<const PrefWindowMsg*>(data);
      // The preference of this window has changed, so the proxy lines up again on a later time
      // message instead of reading the target's metrics at once.
      if (msg && msg->id == place->windowPref && !place->waiting)
        Wait(place, true);
      break;
    }
    case UI_MSG_PLACE_DESTROY:
      FrameDestroy(frameId);
      // Returns at once, because the destroy message frees the Place and clears the slot.
      return 0;
    case UI_MSG_PLACE_SHOW:
      FrameShow(frameId, Word(data) != 0);
      break;
    case FRAME_MSG_DESTROY: {
      // The rest of the chain handles the message while the Place still exists; only then is it
      // freed and the slot cleared, so a later message finds null.
      int rc = FrameCallNextProc(hdr, data, result);
      delete place;
      *hdr->param = 0;
      return rc;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiCtlStatProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      StatCreate(frameId);
      return 0;
    case FRAME_MSG_DESTROY:
      return 0;
    case FRAME_MSG_GET_INSETS:
      ASSERTMSG(result, "clientBorder");
      SetInsets(result, 0, 2, 0, 2);
      return 1;
    case FRAME_MSG_ARRANGE:
      StatArrange(frameId, static_cast<const FrameArrangeRecord*>(data));
      return 1;
    case FRAME_MSG_MEASURE:
      StatMeasure(frameId, static_cast<FrameMeasureRecord*>(data));
      return 1;
    case UI_STAT_MSG_SET_NAME:
      ASSERTMSG(data, "codedName");
      CtlTextSetCodedText(FrameGetChild(frameId, STAT_NAME), static_cast<const wchar_t*>(data));
      return 1;
    case UI_STAT_MSG_SET_VALUE:
      ASSERTMSG(data, "codedText");
      CtlTextSetCodedText(FrameGetChild(frameId, STAT_VALUE), static_cast<const wchar_t*>(data));
      return 1;
    case UI_STAT_MSG_SET_NUMBER: {
      // The magnitude in unsigned arithmetic: INT_MIN has no positive int.
      int32_t  number    = (int32_t)Word(data);
      uint32_t magnitude = number < 0 ? 0u - (uint32_t)number : (uint32_t)number;
      CtlTextSetCodedText(FrameGetChild(frameId, STAT_VALUE),
                          TextEncodeF(number < 0 ? TEXT_NEGATIVE : TEXT_POSITIVE, TEXT_PARAM_NUM1, magnitude, 0));
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiCtlStatValueProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE: {
      FrameBaseQuery* query = static_cast<FrameBaseQuery*>(data);
      *query->baseProc = CtlTextProc;
      *query->styles |= 0xA4000;
      return 1;
    }
    case FRAME_MSG_CREATE: {
      // The base text control handles creation first, so that the colour and effects are set on a
      // control that exists. The subclass then puts the panel background on the same frame.
      int      rc    = FrameCallNextProc(hdr, data, result);
      uint32_t color = 0xFFF0F0F0;
      CtlTextSetColor(frameId, &color);
      CtlSendValue(frameId, CTLTEXT_MSG_SET_EFFECTS, 64);
      FrameSubclass(frameId, StatValueBackgroundProc, 0);
      return rc;
    }
    case FRAME_MSG_MEASURE: {
      int                 rc      = FrameCallNextProc(hdr, data, result);
      FrameMeasureRecord* measure = static_cast<FrameMeasureRecord*>(data);
      // Keeps short values at least 23 wide, so a single digit still gets a box of that width;
      // StatMeasure and StatArrange both pick this up.
      if (measure->size[0] < 23)
        measure->size[0] = 23;
      return rc;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiCtlTitledFrameProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      const MathRect&         r     = build->frameRect;
      // The strip is 32 high like its art: 20 units lie in the band that the top inset reserves
      // and 12 rise above the frame. The title is centred in that band only, and an empty title
      // leaves the strip bare.
      if (build->layers & 1)
        ArtGrid(frameId, MathRect{r.x0 + 5, r.y1 - 20, r.x1 - 5, r.y1 + 12}, UI_ART_TITLE_STRIP, 128, 32, 7, 0, 0,
                nullptr);
      if (build->layers & 8) {
        const wchar_t* title = FrameGetTitle(frameId);
        if (title && *title)
          FrameAddText(frameId, title, FRAME_TEXT_LENGTH_ZERO_TERMINATED, MathRect{r.x0 + 32, r.y1 - 20, r.x1 - 32, r.y1},
                       FRAME_TEXT_CENTER_H, 20, 0x40, 0xFFDCDCDC, nullptr, nullptr, 3);
      }
      break;
    }
    case FRAME_MSG_GET_INSETS:
      SetInsets(result, 0, 0, 0, 20);
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiCtlPlusBtnProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE: {
      // Turns the frame into a game button by naming the base procedure, then adds to its styles
      // and flags with OR so that bits already set survive. The encoded "+" becomes the base's
      // parameter.
      FrameBaseQuery* query = static_cast<FrameBaseQuery*>(data);
      *query->baseProc = UiCtlBtnProc;
      *query->styles |= UI_BTN_STYLE_BACKGROUND;
      *query->baseFlags |= UI_BTN_COMPACT;
      *query->baseParam = reinterpret_cast<uintptr_t>(TextEncodeF(TEXT_LITERAL, TEXT_PARAM_STR1, L"+", 0));
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      int                 rc      = FrameCallNextProc(hdr, data, result);
      FrameMeasureRecord* measure = static_cast<FrameMeasureRecord*>(data);
      // The button's own measure must be taken first; the 16 units are added to the width that it
      // reports.
      measure->size[0] += 16;
      return rc;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiCtlSmallTextProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlTextProc;
      return 1;
    case FRAME_MSG_CREATE: {
      int rc = FrameCallNextProc(hdr, data, result);
      // Set after the base procedure has handled creation, so the style is applied to a text
      // control that is already set up.
      FrameSetTextStyle(hdr->frameId, 3);
      return rc;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
