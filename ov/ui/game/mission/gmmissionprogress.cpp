// The mission progress pane ("MissionProgress"): one labelled bar per
// progress item of the mission client, stacked along the screen edge
// nearest the pane, faded in and out. Values from the server are kept
// within 0..1; data that fails or lacks its label keeps the last values
// with an empty label.
#include <initializer_list>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/mission/missionhud.h"
#include "ov/ui/game/mission/missionwnd.h"
#include "ov/ui/uitip.h"

namespace {

// The half flags are bits that combine, so 3 means lower left and 0 upper right. The child codes
// count separately for the item (bar and label) and for the bar (its fill).
enum : uint32_t {
  kChildBar   = 0,
  kChildLabel = 1,
  kChildFill  = 0,  // the bar's progress bar
  kLowerHalf  = 1,
  kLeftHalf   = 2,
};

// State of one item frame, allocated at its creation, reached through the frame's word and deleted
// with the frame. The orientation starts as horizontal, so the first horizontal request from the
// pane changes nothing.
struct Item {
  FrameId  frame       = 0;
  uint32_t id          = 0;
  uint32_t orientation = GM_PROGRESS_HORIZONTAL;
  uint32_t placement   = 0;
};

// State of one bar frame, owned in the same way. shown, target and velocity matter only when
// smooth is set; logged is never reset, so missing data is reported once in a bar's life.
struct Bar {
  FrameId  frame       = 0;
  uint32_t id          = 0;
  uint32_t orientation = GM_PROGRESS_HORIZONTAL;
  bool     smooth      = false;
  float    shown = 0, target = 0, velocity = 0;
  bool     logged      = false;
};

// The centres are compared, with y growing upwards. In a parent 1000 wide, a frame at x = 100 with
// width 200 has its centre at 200, below 500, and counts as left. A centre exactly in the middle
// sets no flag.
uint32_t Placement(const FrameMovedRecord& m) {
  uint32_t flags = 0;
  if (m.y + m.height / 2 < m.parentHeight / 2)
    flags |= kLowerHalf;
  if (m.x + m.width / 2 < m.parentWidth / 2)
    flags |= kLeftHalf;
  return flags;
}

// ---- the bar ----

void ApplyBar(Bar* b) {
  // A failed lookup returns before anything is sent to the fill control, which is how the last
  // values stay on screen.
  MissionCliProgress p;
  if (!MissionCliGetProgress(b->id, &p)) {
    if (!b->logged)
      LogMsg(1, "Mission progress: no data for item %u, the last values kept", b->id);
    b->logged = true;
    return;
  }
  const FrameId fill = FrameGetChild(b->frame, kChildFill);
  if (!fill)
    return;
  uint32_t value;
  // A smooth bar only notes the new fraction as its target here and displays shown, which the
  // elapsed-time handler moves. Other bars jump straight to the new fraction.
  if (b->smooth) {
    b->target = p.fraction;
    value     = GmProgressFixed(b->shown);
  } else {
    value = GmProgressFixed(p.fraction);
  }
  CtlSendValue(fill, CTL_PROGRESS_MSG_SET_CURRENT, value);
  CtlSendValue(fill, UI_CTL_PROGRESS_BORDER_MSG_SET_ARROWS, (uint32_t)p.value);
  // The bordered bar takes no colour 0.
  if (p.valueA)
    CtlSendValue(fill, UI_CTL_PROGRESS_BORDER_MSG_SET_FILL_COLOR, p.valueA);
  if (p.valueB)
    CtlSendValue(fill, UI_CTL_PROGRESS_BORDER_MSG_SET_BORDER_COLOR, p.valueB);
}

}  // namespace

// The frame's word holds the Bar pointer. It is null before creation and after destruction, hence
// the tests of b in the cases below.
int GmMissionProgressBarProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Bar* b = hdr->param ? reinterpret_cast<Bar*>(*hdr->param) : nullptr;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const auto* c = static_cast<const FrameCreateRecord*>(data);
      ASSERTMSG(c && c->createParam, "msg.createParam");
      b           = new Bar;
      b->frame    = hdr->frameId;
      // The id is copied because createParam points into the data of the message that the pane is
      // handling, passed down through the item.
      b->id       = *reinterpret_cast<const uint32_t*>(c->createParam);
      b->smooth   = MissionCliGetMissionId() == GM_PROGRESS_SMOOTH_MISSION;
      *hdr->param = reinterpret_cast<uintptr_t>(b);
      // The maximum is set before ApplyBar sends the first value, so that value is read against
      // the right scale.
      if (FrameId fill = FrameCreate(b->frame, 0x80, kChildFill, UiCtlProgressBorderProc, 0, nullptr))
        CtlSendValue(fill, CTL_PROGRESS_MSG_SET_MAX, GM_PROGRESS_SCALE);
      MissionCliProgress p;
      // A smooth bar starts at its present value instead of running up from 0. The value is
      // clamped: 1.4 becomes 1, -0.2 becomes 0, and a NaN fails both comparisons and becomes 0 as
      // well.
      if (b->smooth && MissionCliGetProgress(b->id, &p))
        b->shown = b->target = p.fraction > 0 && p.fraction < 1 ? p.fraction : p.fraction >= 1 ? 1.0f : 0.0f;
      ApplyBar(b);
      FrameRegisterMessage(b->frame, UI_MSG_PROGRESS_CHANGED);
      if (b->smooth)
        FrameRegisterMessage(b->frame, FRAME_MSG_TIME_ELAPSED);
      return 1;
    }
    case FRAME_MSG_DESTROY:
      delete b;
      *hdr->param = 0;
      break;
    case UI_MSG_PROGRESS_CHANGED:
      // The message names one item by id, and the other bars registered for it ignore it.
      if (b && data && *static_cast<const uint32_t*>(data) == b->id)
        ApplyBar(b);
      return 1;
    case FRAME_MSG_TIME_ELAPSED:
      if (b && b->smooth && data) {
        // Passing the target through the fixed scale and back makes the spring aim at a step that
        // the control can display, not at the raw fraction.
        const float target = GmProgressFixed(b->target) / (float)GM_PROGRESS_SCALE;
        GmProgressSpring(&b->shown, &b->velocity, target, static_cast<const FrameElapsedRecord*>(data)->elapsed);
        // This call draws the moved value and also reads the mission data again, which renews the
        // target for the next step.
        ApplyBar(b);
      }
      break;
    case FRAME_MSG_EX:
      if (b && data) {
        const uint32_t o = *static_cast<const uint32_t*>(data);
        if (o >= 2) {
          LogMsg(1, "Mission progress: orientation %u refused", o);
          return 1;
        }
        // Only a real change invalidates the layout; a repeated orientation costs nothing.
        if (o != b->orientation) {
          b->orientation = o;
          FrameInvalidateLayout(b->frame);
        }
      }
      return 1;
    case FRAME_MSG_ARRANGE:
      if (b) {
        const auto* a = static_cast<const FrameArrangeRecord*>(data);
        if (FrameId fill = FrameGetChild(b->frame, kChildFill))
          FrameSetRectOrigin(fill, FramePoint{0, 0}, FramePoint{a->clientWidth, a->clientHeight});
        return 1;
      }
      break;
    case FRAME_MSG_MEASURE:
      if (b) {
        const auto* m = static_cast<const FrameMeasureRecord*>(data);
        GmProgressBarMeasure(b->orientation, m->availWidth, m->availHeight, m->size);
        return 1;
      }
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// The label: a text with insets 5, 2, 5, 5.
int GmMissionProgressLabelProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    // Naming the text control as the base gives this frame all of its behaviour, so that only the
    // insets need handling here.
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlTextProc;
      return 1;
    case FRAME_MSG_GET_INSETS:
      if (result)
        *static_cast<MathRect*>(result) = MathRect{5, 2, 5, 5};
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---- the item ----
namespace {

// Sets the label and the tip from the item's data. When the data or its label text is missing, the
// label is emptied while a tip set earlier stays; an empty second text leaves the earlier tip too.
void RefreshLabel(Item* it) {
  MissionCliProgress p;
  const bool         ok    = MissionCliGetProgress(it->id, &p);
  const FrameId      label = FrameGetChild(it->frame, kChildLabel);
  if (!ok || !p.text1 || !*p.text1) {
    LogMsg(1, "Mission progress: item %u without its label", it->id);
    if (label)
      CtlTextSetText(label, L"");
    return;
  }
  if (label)
    CtlTextSetCodedText(label, p.text1);
  // The size is in bytes and includes the terminator: a text of 4 characters gives 5 *
  // sizeof(wchar_t).
  if (p.text2 && *p.text2)
    FrameSetTip(it->frame, 0, UiTipTextProc, p.text2, (uint32_t)((StrLen(p.text2) + 1) * sizeof(wchar_t)));
}

// The first two values are mirrored between the screen halves. Only the left flag matters, so a
// move between top and bottom sets the same values again.
void SetTipParams(Item* it) {
  if (it->placement & kLeftHalf)
    FrameSetTipParams(it->frame, 12, 10, FramePoint{0, 0});
  else
    FrameSetTipParams(it->frame, 10, 12, FramePoint{0, 0});
}

}  // namespace

int GmMissionProgressItemProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Item* it = hdr->param ? reinterpret_cast<Item*>(*hdr->param) : nullptr;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const auto* c = static_cast<const FrameCreateRecord*>(data);
      ASSERTMSG(c && c->createParam, "msg.createParam");
      it          = new Item;
      it->frame   = hdr->frameId;
      it->id      = *reinterpret_cast<const uint32_t*>(c->createParam);
      *hdr->param = reinterpret_cast<uintptr_t>(it);
      // The bar gets the item's own createParam, so both read the same id from it while the
      // pointer is still good.
      FrameCreate(it->frame, 0x300, kChildBar, GmMissionProgressBarProc, c->createParam, nullptr);
      FrameCreate(it->frame, 0x80300, kChildLabel, GmMissionProgressLabelProc, 0, nullptr);
      SetTipParams(it);
      // The label child has to exist by now, since RefreshLabel looks it up by its code and would
      // otherwise set no text.
      RefreshLabel(it);
      // The item and its bar both register for this message and split the work: the item renews
      // the label and the tip, the bar its value and colours.
      FrameRegisterMessage(it->frame, UI_MSG_PROGRESS_CHANGED);
      return 1;
    }
    case FRAME_MSG_DESTROY:
      delete it;
      *hdr->param = 0;
      break;
    case FRAME_MSG_BUILD_CONTENT: {
      const auto* b = static_cast<const FrameBuildRecord*>(data);
      if (b->layers & 1) {
        wchar_t name[3];
        FileIdToName(GM_PROGRESS_FRAME_ART_FILE_ID, name);
        FrameAddArtGrid(hdr->frameId, b->clientRect, name, FramePoint{32, 32}, 7, 0, 0, nullptr);
      }
      break;
    }
    case FRAME_MSG_MOVED:
      if (it) {
        const uint32_t placement = Placement(*static_cast<const FrameMovedRecord*>(data));
        // placement starts at 0 and creation has already set the tip for that value, so an item
        // that lands in the upper right half needs no update.
        if (placement != it->placement) {
          it->placement = placement;
          SetTipParams(it);
          FrameInvalidateSize(it->frame);
        }
      }
      break;
    case FRAME_MSG_EX:
      if (it && data) {
        uint32_t o = *static_cast<const uint32_t*>(data);
        if (o >= 2) {
          LogMsg(1, "Mission progress: orientation %u refused", o);
          return 1;
        }
        // The pane sends the orientation each time it arranges its items. Without this test every
        // arrange would invalidate sizes and layouts again and could ask for the next one.
        if (o != it->orientation) {
          it->orientation = o;
          // The bar must learn the new orientation before the sizes are invalidated, because the
          // item's own measure depends on the bar's. The label is only hidden when vertical, so it
          // can come back without being rebuilt.
          if (FrameId bar = FrameGetChild(it->frame, kChildBar))
            FrameSendMessage(bar, FRAME_MSG_EX, &o, nullptr);
          if (FrameId label = FrameGetChild(it->frame, kChildLabel))
            FrameShow(label, o == GM_PROGRESS_HORIZONTAL);
          FrameInvalidateSize(it->frame);
          FrameInvalidateLayout(it->frame);
        }
      }
      return 1;
    case UI_MSG_PROGRESS_CHANGED:
      if (it && data && *static_cast<const uint32_t*>(data) == it->id)
        RefreshLabel(it);
      return 1;
    case FRAME_MSG_ARRANGE:
      if (it) {
        const auto*   a     = static_cast<const FrameArrangeRecord*>(data);
        const FrameId bar   = FrameGetChild(it->frame, kChildBar);
        const FrameId label = FrameGetChild(it->frame, kChildLabel);
        // The label takes the top and the bar what is left below. In a client area 40 high, a
        // label of 16 sits at y = 24 and the bar gets a height of 24; a label taller than the area
        // leaves the bar 0, never a negative height.
        float         top   = a->clientHeight;
        if (it->orientation == GM_PROGRESS_HORIZONTAL && label) {
          FramePoint ls;
          FrameMeasure(&ls, label, FramePoint{a->clientWidth, a->clientHeight});
          FrameSetRectOrigin(label, FramePoint{0, top - ls.y}, ls);
          top -= ls.y;
        }
        if (bar)
          FrameSetRectOrigin(bar, FramePoint{0, 0}, FramePoint{a->clientWidth, top > 0 ? top : 0});
        return 1;
      }
      break;
    case FRAME_MSG_MEASURE:
      if (it) {
        const auto*   m     = static_cast<const FrameMeasureRecord*>(data);
        const FrameId bar   = FrameGetChild(it->frame, kChildBar);
        const FrameId label = FrameGetChild(it->frame, kChildLabel);
        FramePoint    bs = {}, ls = {};
        // A vertical item is as wide as its bar and takes the full height on offer, without its
        // hidden label. A horizontal one takes the full width and adds bar and label heights. A
        // missing child counts as 0.
        if (it->orientation == GM_PROGRESS_VERTICAL) {
          if (bar)
            FrameMeasure(&bs, bar, FramePoint{m->availWidth, m->availHeight});
          m->size[0] = bs.x;
          m->size[1] = m->availHeight;
        } else {
          if (bar)
            FrameMeasure(&bs, bar, FramePoint{m->availWidth, m->availHeight});
          if (label)
            FrameMeasure(&ls, label, FramePoint{m->availWidth, m->availHeight});
          m->size[0] = m->availWidth;
          m->size[1] = bs.y + ls.y;
        }
        return 1;
      }
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---- the pane ----

int GmMissionProgressProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId pane = hdr->frameId;
  switch (hdr->msgId) {
    // The pane allocates no state: its word holds the placement flags, starting at 0, and its
    // items are found again as children.
    case FRAME_MSG_CREATE:
      FrameSetMouseFlags(pane, 0, ~0u);
      FrameRegisterMessage(pane, UI_MSG_PROGRESS_ADDED);
      FrameRegisterMessage(pane, UI_MSG_PROGRESS_REMOVED);
      *hdr->param = 0;
      return 1;
    case UI_MSG_PROGRESS_ADDED: {
      if (!data)
        return 1;
      const uint32_t id = *static_cast<const uint32_t*>(data);
      // The id also serves as the child code, so it is checked before use. It is the code by which
      // the removal message finds the item again.
      if (id >= MISSION_PROGRESS_BARS) {
        LogMsg(1, "Mission progress: item %u refused", id);
        return 1;
      }
      FrameId item = FrameGetChild(pane, (int32_t)id);
      // An id added twice finds the child already there and only fades it in again, so there is
      // one item per id. A new item starts at opacity 0 to avoid showing at full strength before
      // its fade.
      if (!item) {
        item = FrameCreate(pane, 0x100, (int32_t)id, GmMissionProgressItemProc, (uintptr_t)data, nullptr);
        if (item)
          FrameSetOpacity(item, 0);
      }
      if (item)
        FrameFadeOpacity(item, 0, 1, 0.2f, FRAME_FADE_FROM_SOURCE);
      FrameInvalidateLayout(pane);
      return 1;
    }
    case UI_MSG_PROGRESS_REMOVED:
      if (data)
        if (FrameId item = FrameGetChild(pane, (int32_t)*static_cast<const uint32_t*>(data)))
          FrameFadeOpacity(item, 1, 0, 0.4f, FRAME_FADE_DESTROY);
      return 1;
    case FRAME_MSG_MOVED: {
      const uint32_t placement = Placement(*static_cast<const FrameMovedRecord*>(data));
      if (placement != (uint32_t)*hdr->param) {
        *hdr->param = placement;
        FrameInvalidateSize(pane);
        FrameInvalidateLayout(pane);
      }
      break;
    }
    case FRAME_MSG_ARRANGE: {
      const auto*    a         = static_cast<const FrameArrangeRecord*>(data);
      const float    w         = a->clientWidth, h = a->clientHeight;
      const uint32_t placement = (uint32_t)*hdr->param;
      // The pane's shape decides for all its items: 600 by 80 gives horizontal bars, 80 by 600
      // vertical ones. A square pane counts as vertical, since the comparison is strict.
      uint32_t       o         = h < w ? GM_PROGRESS_HORIZONTAL : GM_PROGRESS_VERTICAL;
      float          before    = 0;
      for (FrameId item = FrameGetRelative(pane, FRAME_REL_CHILD_FIRST, 0); item;
           item         = FrameGetRelative(pane, FRAME_REL_CHILD_NEXT, item)) {
        // The orientation has to arrive before the measuring below, because the item's measure
        // branches on it.
        FrameSendMessage(item, FRAME_MSG_EX, &o, nullptr);
        FramePoint size;
        // The stacking direction is offered 100000, in effect no limit, so that the item reports
        // its own thickness; the other direction gets the pane's real extent.
        FrameMeasure(&size, item, o == GM_PROGRESS_HORIZONTAL ? FramePoint{w, 100000} : FramePoint{100000, h});
        float x, y;
        GmProgressItemOrigin(w, h, placement & kLowerHalf, placement & kLeftHalf, before, size.x, size.y, &x, &y);
        FrameSetRectOrigin(item, FramePoint{x, y}, size);
        // before is the room used so far, counted from the edge that the items are stacked
        // against. Two horizontal items 20 high put the second at 23 and a third at 46.
        before += o == GM_PROGRESS_HORIZONTAL ? size.y + 3 : size.x + 2;
      }
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      const auto* m = static_cast<const FrameMeasureRecord*>(data);
      m->size[0]    = m->availWidth;
      m->size[1]    = m->availHeight;
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
