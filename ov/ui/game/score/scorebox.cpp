// The score boxes: a container placing up to six boxes by box id toward the
// screen edge it is nearest to, and each box's title, team-tinted icon,
// value text with a flash on change, and running clock. Records come from
// the mission client's score messages: box ids beyond 5 (nothing places
// them) are dropped and an icon colour of 0 leaves the icon untinted,
// both logged.
#include <cwchar>
#include <initializer_list>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/gr/gr.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/mission/missionhud.h"
#include "ov/ui/game/score/scorebox.h"

namespace {

// Shows score records as boxes of child frames inside a container. The container checks a record,
// then sends it to the box with that index or creates one with the message as its create
// parameter; both ways lead to Apply, which creates, updates or destroys the children to match.
// Arranging and measuring work from whichever children exist. The boxes share one icon image list,
// made at class init and released at class shutdown. A box frame's parameter holds its Box
// pointer, while the container's holds only the placement flags.
enum : uint32_t {
  kTimerClock = 0,
  kCellW      = 150,
  kCellH      = 100,
};

struct Box {
  FrameId  frame       = 0;
  uint32_t boxId       = 0;
  bool     tip         = false;
  // Handed out by FrameSubclass and needed to undo it; it means something only while tip is true.
  uint32_t tipIndex    = 0;
  // The seconds last written to the clock, so that a timer tick rewrites the text only when the
  // value has moved on.
  uint32_t lastSeconds = ~0u;
};

HFrameImageList s_iconImageList;

// Returns the child if it is there and creates it otherwise, so styles and textStyle count only at
// creation. A negative textStyle sets none: the value text uses that, since Apply sets its style
// anew from each record. The result is 0 when creation fails.
FrameId TextChild(FrameId box, int32_t code, uint32_t styles, int32_t textStyle) {
  FrameId child = FrameGetChild(box, code);
  if (child)
    return child;
  child = FrameCreate(box, styles, code, CtlTextProc, 0, nullptr);
  if (!child)
    return 0;
  if (textStyle >= 0)
    FrameSetTextStyle(child, (uint32_t)textStyle);
  CtlSendValue(child, CTLTEXT_MSG_SET_EFFECTS, 8);
  return child;
}

// Does nothing when the child is absent, which lets Apply call it for a part the box may never
// have had.
void DestroyChild(FrameId frame, int32_t code) {
  if (FrameId child = FrameGetChild(frame, code))
    FrameDestroy(child);
}

bool Empty(const wchar_t* text) { return !text || !*text; }

// Cuts the timer down to whole seconds, so 61999 shows as 61. Apply passes forced because the
// clock child may be new and still without text, even when the seconds equal the last ones.
void RefreshClock(Box* b, bool forced) {
  const uint32_t seconds = MissionCliScoreGetTimer(b->boxId) / 1000;
  if (forced || seconds != b->lastSeconds) {
    b->lastSeconds = seconds;
    if (FrameId clock = FrameGetChild(b->frame, SCORE_BOX_CHILD_CLOCK))
      CtlTextSetCodedText(clock, ConstTimeFormatDuration(seconds));
  }
  // Restarted on each call, also when the text stayed the same, so the polling goes on until Apply
  // kills the timer for a record without a clock.
  FrameKillTimer(b->frame, kTimerClock);
  FrameSetTimer(b->frame, kTimerClock, 0.5f);
}

// An icon number that is not valid means no icon, and the child goes, which also changes the
// layout. For a valid one the child is kept and given a new image.
void SetIcon(Box* b, uint32_t icon, uint32_t colorId) {
  if (!GmScoreIconValid(icon)) {
    DestroyChild(b->frame, SCORE_BOX_CHILD_ICON);
    return;
  }
  FrameId child = FrameGetChild(b->frame, SCORE_BOX_CHILD_ICON);
  if (!child)
    child = FrameCreate(b->frame, 0x300, SCORE_BOX_CHILD_ICON, CtlImgProc, 0, nullptr);
  if (!child)
    return;
  // Without the image list the texture is null, and then the material is too; the child still
  // exists and takes up the icon's place.
  HGrTexture texture =
      s_iconImageList ? FrameImageListCreateImageTexture(s_iconImageList, icon, nullptr, nullptr) : nullptr;
  if (texture && colorId) {
    ConstColorShift shift;
    ConstColorGetFillParams(colorId, &shift);
    // GrTextureFill takes these by position, so the order of the five has to stay.
    const float params[5] = {shift.brightness, shift.contrast, shift.hue, shift.saturation, shift.lightness};
    GrTextureFill(texture, params);
  } else if (texture) {
    LogMsg(1, "Score box %u: icon colour 0, not tinted", b->boxId);
  }
  const unsigned op       = 7;
  const uint32_t flags    = 18;
  HGrMaterial    material = texture ? GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, 992, 0) : nullptr;
  // The texture handle is released only after the material has been created from it, and likewise
  // the material after it has been given to the child. Either may be null and is then skipped.
  if (texture)
    HandleRelease(texture);
  const CtlImgDescription desc = {material, 1, 1, 0, 0, GM_SCORE_ICON_SIZE, GM_SCORE_ICON_SIZE};
  CtlImgSetImage(child, &desc);
  if (material)
    HandleRelease(material);
}

// Brings the children in line with a record: a part the record lacks is destroyed, one it has is
// created or updated. Creation passes animate as false, so a new box appears without a flash;
// later records pass true. The layout is invalidated at the end because parts may have come or
// gone.
void Apply(Box* b, const MissionCliScore& r, bool animate) {
  // 1. The tool tip and the wide layout.
  const bool tip = (r.flags & GM_SCORE_BOX_TIP) != 0;
  // Acts only when the flag changes, so repeated records do not stack subclasses. BoxArrange reads
  // b->tip as well, to choose how the value is measured.
  if (tip && !b->tip) {
    b->tipIndex = FrameSubclass(b->frame, UiCtlTipProc, 0);
    b->tip      = true;
    FrameInvalidateSize(b->frame);
  } else if (!tip && b->tip) {
    FrameUnsubclass(b->frame, b->tipIndex);
    b->tip = false;
    FrameInvalidateSize(b->frame);
  }
  // 2. The clock.
  FrameKillTimer(b->frame, kTimerClock);
  if (r.flags & GM_SCORE_BOX_CLOCK) {
    // The child has to exist before the forced refresh, which writes its text and starts the timer
    // killed just above.
    TextChild(b->frame, SCORE_BOX_CHILD_CLOCK, 0x80300, 8);
    RefreshClock(b, true);
  } else {
    DestroyChild(b->frame, SCORE_BOX_CHILD_CLOCK);
  }
  // 3. The value, flashed when it changes after the first showing.
  if (!Empty(r.text2)) {
    bool          changed = false;
    FrameId       value   = FrameGetChild(b->frame, SCORE_BOX_CHILD_VALUE);
    if (!value) {
      value   = TextChild(b->frame, SCORE_BOX_CHILD_VALUE, 0x20300, -1);
      // A value that was absent counts as changed, so one that first appears through an update
      // flashes too.
      changed = true;
    } else {
      CArray<wchar_t> old;
      CtlTextGetCodedText(value, &old);
      // The count is tested first so that wcscmp is not given an empty array.
      changed = old.Count() == 0 || wcscmp(old.Ptr(), r.text2) != 0;
    }
    if (value) {
      CtlTextSetCodedText(value, r.text2);
      // In a record values[0] colours this text, values[1] picks the icon, values[2] tints it and
      // value2 colours the title.
      CtlTextSetColor(value, &r.values[0]);
      FrameSetTextStyle(value, r.flags & GM_SCORE_BOX_TEXT_LARGE ? 10 : 0);
      if (animate && changed) {
        // A flash still running is removed first, so the new one starts afresh under the same
        // child code.
        DestroyChild(b->frame, SCORE_BOX_CHILD_EFFECT);
        // The font height is read after the text style has been set, so the effect's side fits the
        // large style when the record asks for it.
        const uintptr_t side = CompassQuestEffectSide(2 * FrameGetFontHeight(value));
        if (FrameId effect = FrameCreate(b->frame, 0x100, SCORE_BOX_CHILD_EFFECT, CompassQuestEffectProc, side, nullptr))
          FrameSetLayer(effect, 1);
      }
    }
  } else {
    DestroyChild(b->frame, SCORE_BOX_CHILD_VALUE);
  }
  // 4. The icon.
  SetIcon(b, r.values[1], r.values[2]);
  // 5. The title.
  if (Empty(r.text1)) {
    DestroyChild(b->frame, SCORE_BOX_CHILD_TITLE);
  } else if (FrameId title = TextChild(b->frame, SCORE_BOX_CHILD_TITLE, 0x4300, 8)) {
    CtlTextSetCodedText(title, r.text1);
    CtlTextSetColor(title, &r.value2);
  }
  FrameInvalidateLayout(b->frame);
}

// A missing child measures as zero by zero.
FramePoint MeasureIn(FrameId child, float w, float h) {
  FramePoint size = {};
  if (child)
    FrameMeasure(&size, child, FramePoint{w, h});
  return size;
}

// The value element beside or under the icon; its measure within the width.
FrameId ValueElement(FrameId box) {
  // The value goes before the clock: the clock is the element to lay out only when the box has no
  // value.
  FrameId value = FrameGetChild(box, SCORE_BOX_CHILD_VALUE);
  return value ? value : FrameGetChild(box, SCORE_BOX_CHILD_CLOCK);
}

// Fills the box from y = h toward 0: the title across the full width, a gap of 4, then the value
// and icon. With h = 100 and a title 12 high, the title sits at y = 88 and top becomes 84; a value
// 20 high then sits at y = 64.
void BoxArrange(Box* b, float w, float h) {
  const FrameId title = FrameGetChild(b->frame, SCORE_BOX_CHILD_TITLE);
  const FrameId icon  = FrameGetChild(b->frame, SCORE_BOX_CHILD_ICON);
  const FrameId v     = ValueElement(b->frame);
  const FrameId fx    = FrameGetChild(b->frame, SCORE_BOX_CHILD_EFFECT);
  // The flash covers the value text, so it is not placed when the element is the clock.
  const bool    ofValue = v && v == FrameGetChild(b->frame, SCORE_BOX_CHILD_VALUE);
  const float   s     = (float)GM_SCORE_ICON_SIZE;
  float         top   = h;
  if (title) {
    const FramePoint ts = MeasureIn(title, w, top);
    FrameSetRectOrigin(title, FramePoint{0, top - ts.y}, FramePoint{w, ts.y});
    top -= ts.y + 4;
  }
  // With neither value nor clock the icon stands alone, centred in the width.
  if (!v) {
    if (icon)
      FrameSetRectOrigin(icon, FramePoint{(w - s) / 2, top - s}, FramePoint{s, s});
    return;
  }
  FramePoint vs;
  if (icon) {
    // Kept at 0 or above, so a box narrower than the icon does not hand a negative width to the
    // measure.
    const float limit = w - s > 0 ? w - s : 0;
    if (b->tip)
      vs = MeasureIn(v, limit, top);
    else
      FrameMeasureUnbounded(&vs, v);
    // The value's left edge fixes the icon too, which starts where the value ends, at left + vs.x.
    const float left = GmScoreValueLeft(w, 0, vs.x, b->tip);
    FrameSetRectOrigin(v, FramePoint{left, top - vs.y}, vs);
    if (fx && ofValue)
      FrameSetRectOrigin(fx, FramePoint{left, top - vs.y}, vs);
    FrameSetRectOrigin(icon, FramePoint{left + vs.x, top - s}, FramePoint{s, s});
  } else {
    if (b->tip)
      vs = MeasureIn(v, w, top);
    else
      FrameMeasureUnbounded(&vs, v);
    // Centred by its measured width: 50 in a box of 150 starts at x = 50.
    FrameSetRectOrigin(v, FramePoint{(w - vs.x) / 2, top - vs.y}, vs);
    if (fx && ofValue)
      FrameSetRectOrigin(fx, FramePoint{(w - vs.x) / 2, top - vs.y}, vs);
  }
}

// Takes all the width on offer and works out only the height, from the title, the value or clock,
// and the icon. An absent part passes a height of 0 along with its false flag.
void BoxMeasure(Box* b, const FrameMeasureRecord& m) {
  const FrameId title = FrameGetChild(b->frame, SCORE_BOX_CHILD_TITLE);
  const FrameId icon  = FrameGetChild(b->frame, SCORE_BOX_CHILD_ICON);
  const FrameId v     = ValueElement(b->frame);
  const float   s     = (float)GM_SCORE_ICON_SIZE;
  const float   th    = title ? MeasureIn(title, m.availWidth, m.availHeight).y : 0;
  float         vh    = 0;
  if (v) {
    const float limit = icon ? (m.availWidth - s > 0 ? m.availWidth - s : 0) : m.availWidth;
    vh                = MeasureIn(v, limit, m.availHeight).y;
  }
  // The record is const, but size points to the caller's result, so these writes reach it.
  m.size[0] = m.availWidth;
  m.size[1] = GmScoreBoxHeight(title != 0, th, v != 0, vh, icon != 0);
}

}  // namespace

int ScoreBoxProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // The parameter's address is tested before it is read. b is null until creation has stored the
  // Box, so the handlers below test it before they use it.
  Box* b = hdr->param ? reinterpret_cast<Box*>(*hdr->param) : nullptr;
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT: {
      ASSERTMSG(!s_iconImageList, "!s_iconImageList");
      wchar_t name[3];
      FileIdToName(SCORE_ICON_ART_FILE_ID, name);
      s_iconImageList = FrameImageListCreateFromArt(0, 7, 0, GrDims{GM_SCORE_ICON_SIZE, GM_SCORE_ICON_SIZE},
                                                    GrDims{512, 128}, name, GM_SCORE_ICONS);
      break;
    }
    case FRAME_MSG_CLASS_SHUTDOWN:
      if (s_iconImageList)
        HandleRelease(s_iconImageList);
      // Cleared so that the assertion in a later class init holds.
      s_iconImageList = nullptr;
      break;
    case FRAME_MSG_CREATE: {
      const auto* c = static_cast<const FrameCreateRecord*>(data);
      // The create parameter is the address of the container's message and has to carry a record;
      // a box cannot be created empty.
      ASSERTMSG(c && c->createParam, "create.data");
      const auto* msg = reinterpret_cast<const UiMsgScoreSet*>(c->createParam);
      ASSERTMSG(msg->score, "create.data");
      b           = new Box;
      b->frame    = hdr->frameId;
      b->boxId    = msg->index;
      *hdr->param = reinterpret_cast<uintptr_t>(b);
      FrameSetMouseFlags(b->frame, 0, ~0u);
      Apply(b, *msg->score, false);
      return 1;
    }
    case FRAME_MSG_DESTROY:
      delete b;
      *hdr->param = 0;
      break;
    case FRAME_MSG_EX:
      if (b) {
        const auto* msg = static_cast<const UiMsgScoreSet*>(data);
        // A message without a record changes nothing but still counts as handled.
        if (msg && msg->score) {
          b->boxId = msg->index;
          Apply(b, *msg->score, true);
        }
        return 1;
      }
      break;
    case FRAME_MSG_TIMER:
      // Ticks of other timer ids are ignored, though the message ends here for them as well.
      if (b && static_cast<const FrameTimerMsg*>(data)->timerId == kTimerClock)
        RefreshClock(b, false);
      return 1;
    case FRAME_MSG_ARRANGE:
      if (b) {
        const auto* a = static_cast<const FrameArrangeRecord*>(data);
        BoxArrange(b, a->clientWidth, a->clientHeight);
        return 1;
      }
      break;
    case FRAME_MSG_MEASURE:
      if (b) {
        BoxMeasure(b, *static_cast<const FrameMeasureRecord*>(data));
        return 1;
      }
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---- the container ----

int ScoreBoxContainerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      FrameSetMouseFlags(frame, 0, ~0u);
      // The container listens for both score messages itself; the boxes get their records only
      // through it.
      FrameRegisterMessage(frame, UI_MSG_SCORE_SET);
      FrameRegisterMessage(frame, UI_MSG_SCORE_REMOVED);
      *hdr->param = 0;
      break;
    case UI_MSG_SCORE_SET: {
      const auto* msg = static_cast<const UiMsgScoreSet*>(data);
      if (!msg || !msg->score) {
        LogMsg(1, "Score boxes: a record missing");
        return 1;
      }
      // Tested before the index becomes a child code. ARRANGE looks only at ids below
      // GM_SCORE_BOXES, so a box beyond them would never be placed.
      if (msg->index >= GM_SCORE_BOXES) {
        LogMsg(1, "Score boxes: box %u has no place, dropped", msg->index);
        return 1;
      }
      // The box id is the child code, so a second record for an id updates its box and does not
      // add another.
      if (FrameId box = FrameGetChild(frame, (int32_t)msg->index))
        FrameSendMessage(box, FRAME_MSG_EX, data, nullptr);
      else
        FrameCreate(frame, 0x100, (int32_t)msg->index, ScoreBoxProc, (uintptr_t)data, nullptr);
      FrameInvalidateLayout(frame);
      return 1;
    }
    case UI_MSG_SCORE_REMOVED:
      // Null data or an id without a box removes nothing.
      if (data)
        if (FrameId box = FrameGetChild(frame, (int32_t)*static_cast<const uint32_t*>(data)))
          FrameDestroy(box);
      FrameInvalidateLayout(frame);
      return 1;
    case FRAME_MSG_MOVED: {
      const auto* m = static_cast<const FrameMovedRecord*>(data);
      FramePoint  centre;
      FrameMapPoint(&centre, frame, FramePoint{m->width / 2, m->height / 2}, 0);
      MathRect root;
      FrameId  top = frame;
      // Climbs to the topmost frame, whose client rectangle gives the area the container's centre
      // is judged against.
      while (FrameId parent = FrameGetParent(top))
        top = parent;
      FrameGetClientRect(&root, top);
      const uint32_t flags = GmScoreContainerFlags(centre.x, centre.y, root.x1 - root.x0, root.y1 - root.y0,
                                                   m->width, m->height);
      // A move that leaves the flags as they were costs no new measure or layout.
      if (flags != (uint32_t)*hdr->param) {
        *hdr->param = flags;
        FrameInvalidateSize(frame);
        FrameInvalidateLayout(frame);
      }
      break;
    }
    case FRAME_MSG_ARRANGE: {
      const auto*    a     = static_cast<const FrameArrangeRecord*>(data);
      const uint32_t flags = (uint32_t)*hdr->param;
      for (uint32_t id = 0; id < GM_SCORE_BOXES; ++id)
        if (FrameId box = FrameGetChild(frame, (int32_t)id)) {
          FramePoint size;
          // Each box is measured in a cell of 150 by 100. BoxMeasure takes the whole width, so
          // only the height differs between boxes.
          FrameMeasure(&size, box, FramePoint{kCellW, kCellH});
          float x, y;
          // The origin is worked out from the box's own id and height, not from its neighbours, so
          // ids without a box are simply skipped.
          GmScoreBoxOrigin(flags, a->clientWidth, a->clientHeight, id, size.y, &x, &y);
          FrameSetRectOrigin(box, FramePoint{x, y}, FramePoint{kCellW, size.y});
        }
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      const auto* m = static_cast<const FrameMeasureRecord*>(data);
      // The container's size comes from the available space alone; its boxes are not asked.
      GmScoreContainerMeasure(m->availWidth, m->availHeight, m->size);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
