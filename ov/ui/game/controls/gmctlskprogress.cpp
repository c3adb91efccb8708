// The skill progress bar: a skill's icon and a bar labelled with its name
// that fills in the seconds the host gives, with short sparkles when the
// skill starts and when it ends.
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/gmwindows.h"

namespace {

// kNoDecor is a style on the host frame that leaves out the icon and the sparkles, so code below
// must cope with those children being absent. kArtLayer is a bit index into the build mask: 1 << 5
// is 0x20.
enum : uint32_t { kChildStyles = 0x100, kNoDecor = 0x1000, kFadeTimer = 1, kArtLayer = 5 };

// fadeIn serves twice, as the length of the fade to peak and as the delay before the fade out
// starts. A fadeOut that is not finite leaves the sparkle standing at its peak.
struct SparkleParam {
  uint32_t art;
  float    artWidth, artHeight;
  float    borders[4];
  float    fadeIn, peak, fadeOut;
};
struct Sparkle {
  int32_t      code;
  int32_t      layer;
  SparkleParam param;
};
// Traced through SparkleProc, the finish sparkle rises to 0.8 in 0.2, then falls to 0 in 1.1, so
// it runs 1.3 in total. The start pair runs 0.9 and 3.8, the second rising while the first is
// already gone.
const Sparkle kFinish  = {GM_SK_PROGRESS_FINISH, 4, {155927, 16, 16, {8, 4, 8, 4}, 0.2f, 0.8f, 1.1f}};
const Sparkle kStartA  = {GM_SK_PROGRESS_START_A, 3, {155929, 16, 16, {8, 4, 8, 4}, 0.2f, 1.0f, 0.7f}};
const Sparkle kStartB  = {GM_SK_PROGRESS_START_B, 2, {155931, 16, 16, {8, 4, 8, 4}, 1.3f, 0.7f, 2.5f}};

// The sparkle frame owns this copy from create to destroy, so it never reads the caller's
// parameter again.
struct SparkleRecord {
  SparkleParam param;
};

int SparkleProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const FrameCreateRecord* c = static_cast<const FrameCreateRecord*>(data);
      ASSERTMSG(c->createParam, "createParam.artworkStaticFilename");
      SparkleRecord* rec = new SparkleRecord{*reinterpret_cast<const SparkleParam*>(c->createParam)};
      *hdr->param        = reinterpret_cast<uintptr_t>(rec);
      // Clearing every mouse flag keeps the sparkle, which lies over the icon, from taking mouse
      // input.
      FrameSetMouseFlags(hdr->frameId, 0, ~0u);
      FrameFadeOpacity(hdr->frameId, 0, rec->param.peak, rec->param.fadeIn, 0);
      if (std::isfinite(rec->param.fadeOut)) {
        // The old timer is killed first so that one fade-out is pending at most.
        FrameKillTimer(hdr->frameId, kFadeTimer);
        FrameSetTimer(hdr->frameId, kFadeTimer, rec->param.fadeIn);
      }
      break;
    }
    case FRAME_MSG_DESTROY:
      delete reinterpret_cast<SparkleRecord*>(*hdr->param);
      *hdr->param = 0;
      break;
    case FRAME_MSG_TIMER: {
      const SparkleRecord* rec = reinterpret_cast<const SparkleRecord*>(*hdr->param);
      // Starting from the present opacity rather than from peak avoids a jump if the fade in has
      // not quite finished.
      if (rec)
        FrameFadeOpacity(hdr->frameId, FrameGetOpacity(hdr->frameId), 0, rec->param.fadeOut, 1);
      return 1;
    }
    case FRAME_MSG_BUILD_CONTENT: {
      const SparkleRecord*    rec   = reinterpret_cast<const SparkleRecord*>(*hdr->param);
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      // The content is built layer by layer; art is added when the mask includes this layer, so
      // other passes do not add it again.
      if (rec && (build->layers & (1u << kArtLayer))) {
        wchar_t name[3];
        FileIdToName(rec->param.art, name);
        const MathRect b = {rec->param.borders[0], rec->param.borders[1], rec->param.borders[2], rec->param.borders[3]};
        FrameAddArtGridEx(hdr->frameId, build->clientRect, b, name, FramePoint{rec->param.artWidth, rec->param.artHeight},
                          0, 0, kArtLayer, nullptr);
      }
      break;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// skill is 0 when none is shown. barAbove is refreshed on MOVED and read by Arrange, so a change
// of it needs a new layout.
struct ProgressRecord {
  FrameId  frame;
  uint32_t skill;
  bool     barAbove;
};

ProgressRecord* Rec(const FrameMsgHdr* hdr) {
  ProgressRecord* rec = reinterpret_cast<ProgressRecord*>(*hdr->param);
  ASSERTMSG(rec, "ptr");
  return rec;
}

// Carries a number in a pointer-sized message argument. The receiver must read it as a value and
// not follow it as an address.
void* Word(uint32_t v) { return reinterpret_cast<void*>(uintptr_t(v)); }

// Replaces any sparkle with the same code, so a skill restarted quickly replays the effect from
// the beginning instead of stacking frames.
void AddSparkle(FrameId frame, const Sparkle& s) {
  if (FrameTestStyles(frame, kNoDecor))
    return;
  if (FrameId old = FrameGetChild(frame, s.code))
    FrameDestroy(old);
  if (FrameId c = FrameCreate(frame, 0, s.code, SparkleProc, reinterpret_cast<uintptr_t>(&s.param), nullptr))
    FrameSetLayer(c, s.layer);
  // The new child has no rectangle yet; the layout pass this asks for lets Arrange put it over the
  // icon.
  FrameInvalidateLayout(frame);
}

// With a range in milliseconds and a rate of 1000, 2.5 seconds becomes a maximum of 2500 that is
// filled in 2.5 seconds.
void SetRange(FrameId bar, uint32_t range, uint32_t value, float rate) {
  FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_MAX, Word(range), nullptr);
  FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_CURRENT, Word(value), nullptr);
  FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_SPEED, &rate, nullptr);
}

// Completion forces the bar full by making it 1 of 1 with no speed, whatever point the fill had
// reached. Cancelling leaves the range, value and speed alone and changes just the skin and pulse.
void Ended(const FrameMsgHdr* hdr, bool completed) {
  AddSparkle(hdr->frameId, kFinish);
  if (FrameId bar = FrameGetChild(hdr->frameId, GM_SK_PROGRESS_BAR)) {
    FrameSendMessage(bar, UI_CTL_PROGRESS_ACTION_MSG_SET_SKIN, Word(2), nullptr);
    FrameSendMessage(bar, UI_CTL_PROGRESS_ACTION_MSG_PULSE_1, nullptr, nullptr);
    if (completed)
      SetRange(bar, 1, 1, 0);
  }
}

// The icon is a square of the shorter side. In a 200 by 40 client with a bar 20 high, the icon
// takes 40 and the bar gets origin (40, 10) and size 160 by 20. In 60 by 100 the icon spans y 40
// to 100, and the bar sits at y 20, or at y 100 when barAbove is set, which is past the client's
// edge.
void Arrange(const ProgressRecord* rec, float w, float h) {
  const FrameId frame = rec->frame;
  const float   s     = std::fmin(w, h);
  const MathRect icon = {0, h - s, s, h};
  if (FrameId c = FrameGetChild(frame, GM_SK_PROGRESS_ICON))
    FrameSetRectOrigin(c, FramePoint{icon.x0, icon.y0}, FramePoint{s, s});
  for (int32_t code : {GM_SK_PROGRESS_FINISH, GM_SK_PROGRESS_START_A, GM_SK_PROGRESS_START_B})
    if (FrameId c = FrameGetChild(frame, code))
      FrameSetRectOrigin(c, FramePoint{icon.x0, icon.y0}, FramePoint{s, s});
  FrameId bar = FrameGetChild(frame, GM_SK_PROGRESS_BAR);
  if (!bar)
    return;
  FramePoint measured = {0, 0};
  FrameMeasure(&measured, bar, FramePoint{0, 0});
  const float m = measured.y;
  // The height test comes first because it guards the division.
  if (h > 0 && w / h >= 1.2f) {
    const float bh = std::fmin(h, m);
    FrameSetRectOrigin(bar, FramePoint{s, (h - bh) / 2}, FramePoint{w - s, bh});
  } else if (!rec->barAbove) {
    FrameSetRectOrigin(bar, FramePoint{0, h - s - m}, FramePoint{s, m});
  } else {
    FrameSetRectOrigin(bar, FramePoint{0, h}, FramePoint{s, m});
  }
}

}  // namespace

// Converts seconds to whole milliseconds, rounding up so that a positive duration never becomes an
// empty range: 0.0004 gives 1, while 0 and NaN give 0. Infinity ends up at the maximum.
uint32_t GmSkProgressRange(float seconds) {
  if (!(seconds >= 0))  // negative or not a number
    seconds = 0;
  if (seconds > GM_SK_PROGRESS_SECONDS_MAX)
    seconds = GM_SK_PROGRESS_SECONDS_MAX;
  // In single precision, as the seconds come: 0.001 s is 1 ms, not 2.
  return (uint32_t)std::ceil(seconds * 1000.f);
}

int GmCtlSkProgressProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      ASSERTMSG(!*hdr->param, "!obj");
      ProgressRecord* rec = new ProgressRecord{hdr->frameId, 0, false};
      *hdr->param         = reinterpret_cast<uintptr_t>(rec);
      FrameSetMouseFlags(hdr->frameId, 0, ~0u);
      // Without the icon the later messages still work, because they look the child up and skip it
      // when it is missing.
      if (!FrameTestStyles(hdr->frameId, kNoDecor))
        if (FrameId icon = FrameCreate(hdr->frameId, kChildStyles, GM_SK_PROGRESS_ICON, GmCtlSkillImageProc, 0, nullptr))
          FrameSetLayer(icon, 1);
      if (FrameId bar = FrameCreate(hdr->frameId, kChildStyles, GM_SK_PROGRESS_BAR, UiCtlProgressActionProc, 0, nullptr)) {
        FrameSetLayer(bar, 0);
        FrameSetMouseFlags(bar, 0, ~0u);
        FrameSendMessage(bar, UI_CTL_PROGRESS_ACTION_MSG_SET_SKIN, Word(3), nullptr);
      }
      break;
    }
    case FRAME_MSG_DESTROY:
      delete reinterpret_cast<ProgressRecord*>(*hdr->param);
      *hdr->param = 0;
      break;
    // Notification 5 from any child reaches the host as 7, while 6 is passed on from the bar
    // alone. Others stop here, since the case returns without calling the next procedure.
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      if (n && n->notifyId == 5)
        FrameNotify(hdr->frameId, 7, n->value, n->data);
      else if (n && n->notifyId == 6 && n->childCode == GM_SK_PROGRESS_BAR)
        FrameNotify(hdr->frameId, 6, n->value, n->data);
      return 1;
    }
    case FRAME_MSG_MOVED: {
      ProgressRecord* rec = Rec(hdr);
      MathRect r;
      FrameGetRect(&r, hdr->frameId);
      FramePoint centre, screen;
      // The middle is taken in the frame's own coordinates and mapped before it is compared with
      // the screen: at a screen height of 1080, a centre at y 300 sets barAbove.
      FrameMapPoint(&centre, hdr->frameId, FramePoint{(r.x1 - r.x0) / 2, (r.y1 - r.y0) / 2}, 0);
      FrameGetScreenSize(&screen);
      const bool above = centre.y < screen.y / 2;
      // Layout is invalidated on crossing the middle of the screen, not on every move.
      if (above != rec->barAbove) {
        rec->barAbove = above;
        FrameInvalidateSize(hdr->frameId);
      }
      break;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      Arrange(Rec(hdr), a->clientWidth, a->clientHeight);
      return 1;
    }
    case GM_SK_PROGRESS_MSG_CANCELLED:
      Ended(hdr, false);
      return 1;
    case GM_SK_PROGRESS_MSG_COMPLETED:
      Ended(hdr, true);
      return 1;
    case GM_SK_PROGRESS_MSG_STARTED:
      // Stops the fill. A DURATION sent before STARTED therefore loses its speed, so the host has
      // to send it afterwards.
      if (FrameId bar = FrameGetChild(hdr->frameId, GM_SK_PROGRESS_BAR)) {
        const float rate = 0;
        FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_SPEED, const_cast<float*>(&rate), nullptr);
      }
      AddSparkle(hdr->frameId, kStartA);
      AddSparkle(hdr->frameId, kStartB);
      if (FrameId bar = FrameGetChild(hdr->frameId, GM_SK_PROGRESS_BAR)) {
        FrameSendMessage(bar, UI_CTL_PROGRESS_ACTION_MSG_SET_SKIN, Word(3), nullptr);
        FrameSendMessage(bar, UI_CTL_PROGRESS_ACTION_MSG_PULSE_0, nullptr, nullptr);
      }
      return 1;
    case GM_SK_PROGRESS_MSG_GET_SKILL:
      ASSERTMSG(result, "skillId");
      *static_cast<uint32_t*>(result) = Rec(hdr)->skill;
      return 1;
    case GM_SK_PROGRESS_MSG_SET_SKILL: {
      ProgressRecord* rec   = Rec(hdr);
      uint32_t        skill = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
      const ConstSkill* row = ConstSkillFind(skill);
      // An unknown id is turned into 0 before the comparison below, so it clears the skill shown
      // earlier.
      if (skill && !row) {
        LogMsg(1, "Skill progress bar: skill %u is not in the skill table; none shown", skill);
        skill = 0;
      }
      // A new record already holds 0, so setting 0 first does nothing.
      if (skill == rec->skill)
        return 1;
      rec->skill = skill;
      if (FrameId icon = FrameGetChild(hdr->frameId, GM_SK_PROGRESS_ICON))
        FrameSendMessage(icon, GM_SKILL_IMAGE_MSG_SKILL, Word(skill), nullptr);
      const TipSkillMsgCreate tip = {skill, 0, 1, 0, 0};
      FrameSetTip(hdr->frameId, 0, GmTipSkillProc, &tip, sizeof(tip));
      if (FrameId bar = FrameGetChild(hdr->frameId, GM_SK_PROGRESS_BAR))
        FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_CODED, row ? const_cast<wchar_t*>(TextEncode(row->name)) : nullptr,
                         nullptr);
      return 1;
    }
    case GM_SK_PROGRESS_MSG_DURATION: {
      const float* seconds = static_cast<const float*>(data);
      ASSERTMSG(seconds, "seconds");
      // Written as a negated range test so that NaN is logged too; the clamping itself is done by
      // GmSkProgressRange.
      if (!(*seconds >= 0 && *seconds <= GM_SK_PROGRESS_SECONDS_MAX))
        LogMsg(1, "Skill progress bar: a duration of %g seconds is clamped to 0..%u", (double)*seconds,
               (uint32_t)GM_SK_PROGRESS_SECONDS_MAX);
      if (FrameId bar = FrameGetChild(hdr->frameId, GM_SK_PROGRESS_BAR)) {
        SetRange(bar, GmSkProgressRange(*seconds), 0, 1000);
        FrameSendMessage(bar, UI_CTL_PROGRESS_ACTION_MSG_SET_SKIN, Word(3), nullptr);
      }
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
