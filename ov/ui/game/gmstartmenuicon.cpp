// The start menu's 24 x 24 item icon, in the list's entries and on the
// screen: a button showing the item's picture in four states, named by its
// tip, that can be dragged. Screen icons keep their place in the item's
// window preference and come back after a restart; one dragged away is
// removed (flags 3: no icon at the next start).
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmstartmenu.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/uitip.h"

namespace {

// The kMsg values are messages that StartMenuIconProc answers, and the kNotify values are what it
// reports through FrameNotify. kDragEntry and kDragIcon are compared with a drag's result to tell
// where it ended. kScreenIconStyles must contain kStyleScreen, which the procedure tests before it
// moves, drags or sets a cursor.
enum : uint32_t {
  kArtIcons          = 143781,
  kIconImages        = 72,  // four states of 18 icons
  kStyleNoTip        = 0x800000,
  kStyleScreen       = 0x1000000,
  kMouseDrops        = 8,
  kMsgDragModel      = 81,  // result: HGrModel (the caller closes it)
  kMsgHighlight      = 82,  // {0 or 1}
  kMsgSetItem        = 83,  // the item itself (the button's create parameter is its caption)
  kNotifyClick       = 6,
  kNotifyRemove      = 9,
  kNotifyHover       = 10,  // {hovered}
  kNotifyMoved       = 11,  // {point}
  kDragEntry         = 9,
  kDragIcon          = 10,
  kDragModelColor    = 0x80808080,
  kScreenIconStyles  = 0x1000000,
  kRemovedFlags      = 3,
};
// kDragStart2 is a squared distance: a press becomes a drag once the mouse is 8 units away.
constexpr float kDragStart2 = 64, kDragOffset = 12, kIconSize = 24;

// State of one icon frame, allocated on FRAME_MSG_CREATE, kept in the frame's parameter and
// deleted on FRAME_MSG_DESTROY. A living Icon holds one count in s_instanceCount.
struct Icon {
  FramePoint press;
  // Set once a drag has begun, so that one press starts no second drag; the next press clears it.
  bool       dragged;
  FrameId    frame;
  uint32_t   highlight;
  // First of the item's four state images, the icon number times 4. It is 0 until kMsgSetItem
  // arrives.
  uint32_t   firstImage;
  uint32_t   item;
  // True between button 0 going down on the icon and coming up; without it a move with the button
  // held from elsewhere could start a drag.
  bool       pressed;
};

// One image list shared by the icons, present exactly while s_instanceCount is above 0.
HFrameImageList s_icons;
uint32_t        s_instanceCount;

// Null before creation and after destruction, so the handlers below test it before use.
Icon* Obj(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Icon*>(*hdr->param) : nullptr; }

// The first icon loads the list and later ones just count. Release must be called once for each
// call.
void Acquire() {
  if (s_instanceCount++)
    return;
  ASSERTMSG(!s_icons, "!s_icons");
  wchar_t name[3];
  FileIdToName(kArtIcons, name);
  s_icons = FrameImageListCreateFromArt(2, 7, 18, GrDims{24, 24}, GrDims{256, 256}, name, kIconImages);
}

void Release() {
  ASSERTMSG(s_instanceCount, "s_instanceCount");
  if (--s_instanceCount)
    return;
  ASSERTMSG(s_icons, "s_icons");
  HandleRelease(s_icons);
  // Cleared so that the next first icon passes the assertion in Acquire and loads the list again.
  s_icons = nullptr;
}

// State 0 is idle, 1 hovered, 2 pushed, 3 pushed and hovered. Mouse, keyboard focus and the
// highlight message count alike as hovered. For example icon 7 starts at image 28, so pushed and
// hovered gives 31.
uint32_t ImageOf(const Icon* i) {
  const bool hover = FrameGetMouseOver() == i->frame || FrameGetFocus() == i->frame || i->highlight;
  uint32_t   state = hover ? 3 : 2;
  uint32_t   pushed = 0;
  FrameSendMessage(i->frame, CTL_BTN_MSG_GET_PUSHED, nullptr, &pushed);
  // Clearing the upper bit turns 3 into 1 and 2 into 0.
  if (!pushed)
    state &= 1;
  return i->firstImage + state;
}

// The picture is optional: if the model or the drag frame can't be made, the drag still begins,
// just without it.
void BeginIconDrag(Icon* i, uint32_t button) {
  HGrModel model = StartMenuIconBuildDragModel(i->firstImage, FramePoint{kIconSize, kIconSize},
                                               FramePoint{kDragOffset, kDragOffset});
  if (FrameId drag = FrameDragCreate(0, CtlDragModelProc, 0, FramePoint{kDragOffset, kDragOffset},
                                     FramePoint{kIconSize, kIconSize}))
    if (model)
      CtlDragModelSetModel(drag, model);
  // The model is owned here and closed even when no drag frame was there to take it.
  if (model)
    HandleClose(model);
  const uint32_t item = i->item;
  FrameDragBegin(i->frame, button, 0, kDragIcon, &item, sizeof(item));
}

// The point as two words of a notification.
void NotifyPoint(FrameId frame, uint32_t id, const FramePoint& point) {
  FramePoint p = point;
  FrameNotify(frame, id, 0, &p);
}

// Gives the icon its measured size at the point and chooses the anchors of the two axes
// separately, so an icon can hold to the left edge while staying centred vertically.
void Place(FrameId icon, const FramePoint& point, FramePoint parent) {
  FramePoint size = {0, 0};
  FrameMeasureUnbounded(&size, icon);
  const uint32_t flags = StartMenuIconAnchor(point.x, size.x, parent.x, FRAME_PLACE_LEFT, FRAME_PLACE_RIGHT) |
                         StartMenuIconAnchor(point.y, size.y, parent.y, FRAME_PLACE_BOTTOM, FRAME_PLACE_TOP);
  FrameSetRect(icon, point, size, flags);
}

FramePoint ParentSize(FrameId parent) {
  MathRect r;
  FrameGetClientRect(&r, parent);
  return FramePoint{r.x1 - r.x0, r.y1 - r.y0};
}

// A child that already has this code is destroyed first, so placing an item again replaces its
// icon. The result is a null frame if creation fails, which callers must test.
FrameId MakeScreenIcon(uint32_t item, FrameId parent, int32_t childCode) {
  if (FrameId old = FrameGetChild(parent, childCode))
    FrameDestroy(old);
  const FrameId icon = FrameCreate(parent, kScreenIconStyles, childCode, StartMenuIconProc, 0, nullptr);
  if (icon)
    CtlSendValue(icon, kMsgSetItem, item);
  return icon;
}

}  // namespace

// Returns a model that the caller must close, or null when no icon is alive to hold the image list
// or the image has no material.
HGrModel StartMenuIconBuildDragModel(uint32_t image, const FramePoint& size, const FramePoint& offset) {
  if (!s_icons)
    return nullptr;
  FramePoint  texDims = {0, 0}, texPos = {0, 0};
  HGrMaterial material = FrameImageListGetImage(s_icons, image, &texDims, &texPos);
  if (!material)
    return nullptr;
  // 0.875 is 21/24, so a 24 x 24 icon gives a 21 x 21 quad. With an offset of 12 it spans -12 to 9
  // on both axes around the drag point.
  const float    w = size.x * 0.875f, h = size.y * 0.875f;
  const MathRect rect = {-offset.x, -offset.y, -offset.x + w, -offset.y + h};
  HGrModel       model = GrBuildQuad(rect, 0, 1, material);
  // This function's hold on the material ends here, also when no quad was built.
  HandleClose(material);
  if (model)
    GrModelSetSubmodelColor(model, kDragModelColor);
  return model;
}

// Works on top of the button procedure: returning 1 ends a message here, while break passes it on
// to FrameCallNextProc, so that the button still sees hover, press and release.
int StartMenuIconProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Icon* i = Obj(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = UiCtlBtnProc;
      return 1;
    case FRAME_MSG_CREATE:
      ASSERTMSG(!i, "!obj");
      // Paired with the Release on FRAME_MSG_DESTROY.
      Acquire();
      i           = new Icon{{0, 0}, false, hdr->frameId, 0, 0, START_MENU_NONE, false};
      *hdr->param = reinterpret_cast<uintptr_t>(i);
      FrameSetMouseFlags(i->frame, kMouseDrops, 0);
      break;
    case kMsgSetItem: {
      // The item number travels in the data pointer itself, not in memory it points to.
      const uint32_t item = (uint32_t)reinterpret_cast<uintptr_t>(data);
      ASSERTMSG(item < START_MENU_ITEMS, "item < START_MENU_ITEMS");
      if (!i)
        return 1;
      i->item       = item;
      // An item whose icon is 14 uses images 56 to 59; the highest icon, 17, ends at 71, the last
      // of kIconImages.
      i->firstImage = StartMenuItemGetIcon(item) * 4;
      if (!FrameTestStyles(i->frame, kStyleNoTip)) {
        const wchar_t* name = TextEncode(StartMenuItemGetText(item));
        // The size is in bytes and includes the terminating zero.
        FrameSetTip(i->frame, 0, UiTipTextProc, name, (StrLen(name) + 1) * sizeof(wchar_t));
      }
      FrameInvalidate(i->frame);
      return 1;
    }
    case FRAME_MSG_DESTROY:
      // Release runs only if an Icon existed, which keeps the count matched with Acquire.
      if (i) {
        delete i;
        *hdr->param = 0;
        Release();
      }
      break;
    case FRAME_MSG_MOVED: {
      // A screen icon's place may come from the server, and the screen may
      // shrink: the icon stays on it, with its anchors.
      // The record may give it any size too: it is 24 x 24.
      const auto* m = static_cast<const FrameMovedRecord*>(data);
      // Limited to screen icons; those with kStyleNoTip are left where they are.
      if (!i || !m || !FrameTestStyles(i->frame, kStyleScreen) || FrameTestStyles(i->frame, kStyleNoTip))
        break;
      // Its tip opens toward the screen's centre.
      uint32_t anchor = 0, tip = 0;
      StartMenuIconTipFlags(m->x, m->y, m->width, m->height, m->parentWidth, m->parentHeight, &anchor, &tip);
      FrameSetTipParams(i->frame, anchor, tip, FramePoint{0, 0});
      FramePoint size = {0, 0}, pos;
      FrameMeasureUnbounded(&size, i->frame);
      // Uses the measured size, not the reported one, so a wrong width in the record can't shift
      // the limits.
      const bool moved = StartMenuIconKeepOnScreen(m->x, m->y, size.x, size.y, m->parentWidth, m->parentHeight, &pos);
      // The rectangle is set only if it differs from the report; a report that already agrees
      // causes no new layout.
      if (moved || m->width != size.x || m->height != size.y) {
        FramePlacement placement;
        FrameGetPlacement(i->frame, &placement);
        // The present anchors are kept, apart from the FRAME_PLACE_FORM bits.
        FrameSetRect(i->frame, pos, size, placement.flags & ~(uint32_t)FRAME_PLACE_FORM);
      }
      break;
    }
    case FRAME_MSG_MEASURE: {
      const auto* m = static_cast<const FrameMeasureRecord*>(data);
      m->size[0]    = kIconSize;
      m->size[1]    = kIconSize;
      return 1;
    }
    case FRAME_MSG_GET_INSETS:
      *static_cast<MathRect*>(result) = MathRect{0, 0, 0, 0};
      return 1;
    case FRAME_MSG_ADD_RECT: {
      const auto* r = static_cast<const FrameAddRectRecord*>(data);
      // Returns 1 even when there is nothing to draw, so the button adds no art of its own for
      // this case. Other force values go on to the button.
      if (r && r->force == 0) {
        if (i && s_icons) {
          const float    h    = r->rect.y1 - r->rect.y0;
          // Scales the picture by 24/21 from the lower left corner: a height of 21 gives 24. The
          // result is square, taken from the height alone, and reaches past the given rectangle.
          const float    edge = h * 24 / 21;
          const MathRect rect = {r->rect.x0, r->rect.y0, r->rect.x0 + edge, r->rect.y0 + edge};
          FrameAddImageListImage(hdr->frameId, rect, s_icons, ImageOf(i), r->layer, r->outModel);
        }
        return 1;
      }
      break;
    }
    case CTL_BTN_MSG_DRAW_TEXT:
      return 1;  // no caption
    case kMsgHighlight:
      if (i) {
        // Any non-null data counts as 1; ImageOf then shows the hovered state without the mouse.
        i->highlight = reinterpret_cast<uintptr_t>(data) ? 1 : 0;
        FrameInvalidate(i->frame);
      }
      return 1;
    case kMsgDragModel:
      if (i && result)
        *static_cast<HGrModel*>(result) = StartMenuIconBuildDragModel(
            i->firstImage, FramePoint{kIconSize, kIconSize}, FramePoint{kDragOffset, kDragOffset});
      return 1;
    case FRAME_MSG_MOUSE_HOVER:
      if (i) {
        uint32_t hovered = reinterpret_cast<uintptr_t>(data) ? 1 : 0;
        if (FrameTestStyles(i->frame, kStyleScreen)) {
          if (hovered)
            FrameSetCursor(i->frame, FRAME_CURSOR_HAND);
          else
            FrameClearCursor(i->frame);
        }
        // The frame is copied because whoever gets the notification may destroy the icon, which
        // deletes i. After the call only the copy is used, and only once it is found valid.
        const FrameId frame = i->frame;
        FrameNotify(frame, kNotifyHover, 0, &hovered);
        if (!FrameIsValid(frame))
          return 1;
        FrameInvalidate(frame);
      }
      break;
    case FRAME_MSG_MOUSE_DOWN: {
      const auto* m = static_cast<const FrameMouseMsg*>(data);
      // Only button 0 arms a drag. The message still reaches the button, so an ordinary click
      // works as before.
      if (i && m && m->button == 0) {
        i->press   = FramePoint{m->x, m->y};
        i->dragged = false;
        i->pressed = true;
      }
      break;
    }
    case FRAME_MSG_MOUSE_MOVE: {
      const auto* m = static_cast<const FrameMouseMsg*>(data);
      if (i && m && i->pressed && !i->dragged && (m->buttonState & 1) && FrameTestStyles(i->frame, kStyleScreen)) {
        const float dx = m->x - i->press.x, dy = m->y - i->press.y;
        // A move of 6 by 5 gives 61 and is still a click; 6 by 6 gives 72 and starts the drag.
        if (dx * dx + dy * dy >= kDragStart2) {
          // Set before the drag begins, so further moves of the same press do not start another.
          i->dragged = true;
          BeginIconDrag(i, 0);
          return 1;
        }
      }
      break;
    }
    case FRAME_MSG_MOUSE_UP: {
      const auto* m = static_cast<const FrameMouseMsg*>(data);
      if (i && m && m->button == 0)
        i->pressed = false;
      break;
    }
    case FRAME_MSG_DRAG_OVER: {
      const auto* m = static_cast<const FrameDragMsg*>(data);
      // An icon accepts another screen icon dropped on it and answers as for a move, so icons can
      // be dropped over one another. Other kinds of drag go on to the next procedure.
      if (m && m->result && m->userValue == kDragIcon) {
        *reinterpret_cast<uint32_t*>(m->result) = kDragIcon;
        return 1;
      }
      break;
    }
    case FRAME_MSG_DRAG_END: {
      const auto* m = static_cast<const FrameDragMsg*>(data);
      // Done before the tests below, so the drag frame goes away whatever the result.
      FrameDragDestroy();
      if (!i || !m)
        return 1;
      // kDragIcon means the icon was dropped at a new place and kDragEntry that it is to be
      // removed; with any other result it stays as it was.
      if (m->result == kDragIcon) {
        FramePoint point;
        // Takes off the offset of 12 that the drag picture was given, then maps from the icon's
        // coordinates to its parent's, in which StartMenuIconPlace expects the point.
        FrameMapPoint(&point, i->frame, FramePoint{m->x - kDragOffset, m->y - kDragOffset}, FrameGetParent(i->frame));
        NotifyPoint(i->frame, kNotifyMoved, point);
      } else if (m->result == kDragEntry) {
        FrameNotify(i->frame, kNotifyRemove, 0, nullptr);
      }
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// The game view's screen icons (child 114 + item): the icon placed by its
// preference.
int GmStartMenuIconProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Names StartMenuIconProc as the base and passes everything else on to it.
  if (hdr->msgId == FRAME_MSG_QUERY_BASE) {
    *static_cast<FrameBaseQuery*>(data)->baseProc = StartMenuIconProc;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}
// StartMenuIconProc's message 83 (the item) for the start menu's entries.
void StartMenuIconSetItem(FrameId icon, uint32_t item) { CtlSendValue(icon, kMsgSetItem, item); }

// Restores an icon from its stored preference and writes nothing back, unlike StartMenuIconPlace.
void StartMenuIconCreate(uint32_t item, FrameId parent, int32_t childCode) {
  const FrameId icon = MakeScreenIcon(item, parent, childCode);
  if (!icon)
    return;
  // Zeroed first, so an unfilled record gives a placement without flags.
  PrefWindow pref = {};
  PrefGetWindow(StartMenuItemGetPref(item), &pref);
  FramePlacement placement;
  StartMenuPrefToPlacement(pref, &placement);
  // The record comes from the server: once laid out the icon is kept on
  // the screen (FRAME_MSG_MOVED).
  FrameSetPlacement(icon, placement);
}

void StartMenuIconPlace(uint32_t item, FrameId parent, int32_t childCode, const FramePoint& point) {
  const FrameId icon = MakeScreenIcon(item, parent, childCode);
  if (!icon)
    return;
  Place(icon, point, ParentSize(parent));
  FramePlacement placement;
  // The placement is read back after Place, so the preference stores the anchors and edges the
  // frame really got, not the raw point.
  FrameGetPlacement(icon, &placement);
  PrefWindow pref;
  StartMenuPlacementToPref(placement, &pref);
  PrefSetWindow(StartMenuItemGetPref(item), pref);
}

// The preference is written even if there was no icon to destroy, so the removal is remembered
// either way. Items that share a preference share the removal.
void StartMenuIconRemove(uint32_t item, FrameId parent, int32_t childCode) {
  if (FrameId icon = FrameGetChild(parent, childCode))
    FrameDestroy(icon);
  PrefSetWindow(StartMenuItemGetPref(item), PrefWindow{kRemovedFlags, 0, 0, 0, 0});
}

// The game view's call: an icon dropped at a point (data: the point) or
// dragged away (no data).
void StartMenuRebuildIcon(FrameId frame, uint32_t item, const void* data) {
  // Refused here because the functions below would reach the assertion in At.
  if (item >= START_MENU_ITEMS) {
    LogMsg(2, "StartMenu: icon of item %u refused", item);
    return;
  }
  const int32_t code = (int32_t)(START_MENU_ICON_CODE0 + item);
  if (!data) {
    StartMenuIconRemove(item, frame, code);
    return;
  }
  // The data is two floats, x and then y, in the coordinates of the frame.
  const float* p = static_cast<const float*>(data);
  StartMenuIconPlace(item, frame, code, FramePoint{p[0], p[1]});
}
