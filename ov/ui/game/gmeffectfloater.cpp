// The effect floater (one image model following key-framed opacity,
// position and scale, then telling its parent 6) and the upkeep tool tip.
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmeffectfloater.h"
#include "ov/ui/game/gmwindows.h"

namespace {

enum : uint32_t {
  // The build message's layer mask is tested against bit 5 and the model is then submitted to
  // layer 5, so both uses must keep the same number.
  kContentLayer = 5,
  kViewKindCharacter = 219,
  kTextNone = 1,
  kTipFlag = 0x20,
  kLinePlace = 0x114,  // top, left, consume downward
};

// Allocated on create, kept in the frame's param and deleted on destroy. The last four fields
// cache the track values at elapsed, so drawing reads them without evaluating any track.
struct Floater {
  FrameId  frame;
  float    elapsed, duration;
  HGrModel model;
  float    x0, y0, x1, y1, width, height;
  bool     valid;  // a rectangle that can be drawn
  GmTrack  alpha, position, scale;
  float    a, px, py, s;
};

// Null before create has stored the object and again after destroy, so handlers test the result
// before using it.
Floater* Get(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Floater*>(*hdr->param) : nullptr; }

// Must run after each change of elapsed and before the next draw, which sees only the cached
// values.
void Evaluate(Floater* f) {
  f->a = GmTrackEvaluate(f->alpha, f->elapsed, 0);
  f->px = GmTrackEvaluate(f->position, f->elapsed, 0);
  f->py = GmTrackEvaluate(f->position, f->elapsed, 1);
  f->s = GmTrackEvaluate(f->scale, f->elapsed, 0);
}

void Create(const FrameMsgHdr* hdr, void* data) {
  ASSERTMSG(!*hdr->param, "!obj");
  const auto* rec = static_cast<const FrameCreateRecord*>(data);
  ASSERTMSG(rec && rec->createParam, "msg.createParam");
  const auto* c = reinterpret_cast<const GmEffectFloaterCreate*>(rec->createParam);
  // Each track needs at least one key. The tracks hold their own key arrays, filled further down.
  ASSERTMSG(c->alphaKeys && c->alphaCount && c->positionKeys && c->positionCount && c->scaleKeys && c->scaleCount,
            "track && keys");
  Floater* f = new Floater{};
  f->frame = hdr->frameId;
  f->model = c->model ? reinterpret_cast<HGrModel>(HandleDuplicate(reinterpret_cast<HandleRec*>(c->model))) : nullptr;
  f->x0 = c->x0, f->y0 = c->y0, f->x1 = c->x1, f->y1 = c->y1;
  f->width = c->width, f->height = c->height;
  // A rectangle without area cannot be shown (the scale divides by it).
  f->valid = std::isfinite(f->x0) && std::isfinite(f->x1) && std::isfinite(f->y0) && std::isfinite(f->y1) &&
             f->x1 > f->x0 && f->y1 > f->y0;
  if (!f->valid)
    LogMsg(1, "Effect floater: an empty rectangle; nothing is drawn");
  *hdr->param = reinterpret_cast<uintptr_t>(f);
  FrameSetMouseFlags(f->frame, 0, ~0u);
  FrameRegisterMessage(f->frame, FRAME_MSG_TIME_ELAPSED);
  GmTrackLoad(&f->alpha, c->alphaKeys, c->alphaCount);
  GmTrackLoadPoints(&f->position, c->positionKeys, c->positionCount);
  GmTrackLoad(&f->scale, c->scaleKeys, c->scaleCount);
  // The longest track decides the end: tracks of 0.2, 0.5 and 0.3 seconds give 0.5.
  f->duration = std::fmax(GmTrackDuration(f->alpha), std::fmax(GmTrackDuration(f->position), GmTrackDuration(f->scale)));
  // Fills the cache for time 0, since a build may come before the first elapsed message and would
  // otherwise draw at scale 0.
  Evaluate(f);
}

void Draw(Floater* f, const FrameBuildRecord* build) {
  // Only the drawing is skipped; time still runs, so the parent is told of the end even when there
  // is nothing to show.
  if (!f->model || !f->valid)
    return;
  float sx = f->s * f->width, sy = f->s * f->height, px = f->px, py = f->py;
  // In this style position and size are fractions of the client area: scale 0.5 and width 1 in a
  // client 52 wide give 26.
  if (FrameTestStyles(f->frame, GM_FLOATER_STYLE_RELATIVE)) {
    sx *= build->clientWidth;
    sy *= build->clientHeight;
    px *= build->clientWidth;
    py *= build->clientHeight;
  }
  const float w = f->x1 - f->x0, h = f->y1 - f->y0;
  // The model's centre is moved to the origin, scaled, then moved to the position, so the steps
  // act in reverse of the calls. With x0 = 10, x1 = 30, sx = 40 and px = 100, the edge at 30
  // becomes 10, then 20, then 120.
  GrTransformPush(GR_TRANSFORM_WORLD);
  GrTransformIdentity(GR_TRANSFORM_WORLD);
  GrTransformTranslate(GR_TRANSFORM_WORLD, GrPoint3{px, py, 0});
  GrTransformScale(GR_TRANSFORM_WORLD, GrPoint3{sx / w, sy / h, 1});
  GrTransformTranslate(GR_TRANSFORM_WORLD, GrPoint3{-(f->x0 + f->x1) / 2, -(f->y0 + f->y1) / 2, 0});
  GrModelSetTransform(f->model, 0);
  GrTransformPop(GR_TRANSFORM_WORLD, 1);
  // Clamping keeps the rounded opacity within the top byte: 0.5 gives 128, colour 0x80FFFFFF. A
  // value that is no number becomes 0 through fmax.
  const float a = std::fmin(1.0f, std::fmax(0.0f, f->a));
  const uint32_t alpha = uint32_t(std::lround(a * 255));
  GrModelSetSubmodelColor(f->model, alpha << 24 | 0xFFFFFF);
  FrameSetLayerModels(f->frame, 1, &f->model, kContentLayer);
}

// ---- the upkeep tool tip ----

void CreateUpkeepTip(const FrameMsgHdr* hdr, void* data) {
  const auto* rec = static_cast<const FrameCreateRecord*>(data);
  ASSERTMSG(rec && rec->createParam, "msg.createParam");
  const auto* c = reinterpret_cast<const GmUpkeepInfoCreate*>(rec->createParam);
  const ConstSkill* row = ConstSkillFind(c->skill);
  const wchar_t* target = nullptr;
  // The kind is asked only of an agent that passed validation; if either test fails, target stays
  // null and the fallback text is used.
  if (AvValidate(c->targetAgent) && AvGetKind(c->targetAgent) == kViewKindCharacter)
    target = CharCliGetCharacterName(c->targetAgent);
  // A character the client cannot name reads as one that is none.
  const wchar_t* lines[3] = {TextEncode(row ? row->name : kTextNone),
                             target ? target : TextEncode(GM_UPKEEP_TEXT_NOT_CHARACTER),
                             TextEncode(GM_UPKEEP_TEXT_HINT)};
  const uint32_t colours[3] = {0xFFFFFF80, 0xFFFFFFFF, 0xFFFFFFFF};
  // The child ids 0 to 2 set the order from top to bottom, and arrange and measure find the lines
  // by them.
  for (int32_t i = 0; i < 3; ++i)
    if (FrameId text = FrameCreate(hdr->frameId, 0x300, i, CtlTextProc, 0, nullptr)) {
      FrameSetTextStyle(text, 0);
      CtlTextSetColor(text, &colours[i]);
      CtlTextSetCodedText(text, lines[i]);
    }
  FrameSetMouseFlags(hdr->frameId, 0, ~0u);
}

}  // namespace

int GmEffectFloaterProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Floater* f = Get(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      Create(hdr, data);
      break;
    case FRAME_MSG_DESTROY:
      if (f) {
        // Gives back the reference taken on create.
        if (f->model)
          HandleRelease(reinterpret_cast<HandleRec*>(f->model));
        delete f;
        *hdr->param = 0;
      }
      break;
    case FRAME_MSG_TIME_ELAPSED:
      if (f && data) {
        const float dt = static_cast<const FrameElapsedRecord*>(data)->elapsed;
        // A step that is negative or no number is ignored, so elapsed never runs backwards or gets
        // stuck as no number.
        if (std::isfinite(dt) && dt > 0)
          f->elapsed += dt;
        // Elapsed is set to exactly the duration, so the last evaluation shows the end of the
        // tracks. A duration of 0 ends on the first elapsed message.
        const bool done = f->elapsed >= f->duration;
        if (done)
          f->elapsed = f->duration;
        Evaluate(f);
        FrameInvalidate(f->frame);
        if (done) {
          // Unregistering first keeps the end from being reported again by a later tick. The
          // notification comes last, and f is not touched after it, which matters if the parent
          // destroys the floater in response.
          FrameUnregisterMessage(f->frame, FRAME_MSG_TIME_ELAPSED);
          FrameNotify(f->frame, GM_FLOATER_NOTIFY_DONE, 0, nullptr);
        }
      }
      return 1;
    case FRAME_MSG_BUILD_CONTENT:
      if (f && data && (static_cast<const FrameBuildRecord*>(data)->layers & (1u << kContentLayer)))
        Draw(f, static_cast<const FrameBuildRecord*>(data));
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int GmUpkeepInfoProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE: {
      auto* q = static_cast<FrameBaseQuery*>(data);
      *q->baseProc = UiCtlTipProc;
      if (q->baseFlags)
        *q->baseFlags |= kTipFlag;
      break;
    }
    case FRAME_MSG_CREATE:
      CreateUpkeepTip(hdr, data);
      break;
    case FRAME_MSG_ARRANGE:
      if (data) {
        const auto* a = static_cast<const FrameArrangeRecord*>(data);
        // The rectangle is shared by the three calls: each line takes its strip from the top and
        // leaves the rest to the next. Negative client sizes count as 0.
        MathRect margins = {0, 0, a->clientWidth > 0 ? a->clientWidth : 0, a->clientHeight > 0 ? a->clientHeight : 0};
        for (int32_t i = 0; i < 3; ++i)
          if (FrameId line = FrameGetChild(hdr->frameId, i))
            FrameMarginsPlace(line, kLinePlace, &margins, nullptr);
      }
      break;
    case FRAME_MSG_MEASURE:
      if (data) {
        // The next procedure runs first because its size is overwritten below; only its return
        // code is kept.
        const int rc = FrameCallNextProc(hdr, data, result);
        const auto* m = static_cast<const FrameMeasureRecord*>(data);
        MathRect margins = {0, 0, m->availWidth > 0 ? m->availWidth : 0, m->availHeight > 0 ? m->availHeight : 0};
        FramePoint occupied = {0, 0};
        for (int32_t i = 0; i < 3; ++i)
          if (FrameId line = FrameGetChild(hdr->frameId, i)) {
            FramePoint one = {0, 0};
            // Uses the same placement flags as arrange, so the measured size matches the layout.
            FrameMarginsMeasure(line, kLinePlace, &margins, &one, nullptr);
            // The widest line gives the width and the heights add up: lines of 120, 80 and 100 by
            // 14 need 120 by 42. A line that was not created adds nothing.
            occupied.x = std::fmax(occupied.x, one.x);
            occupied.y += one.y;
          }
        m->size[0] = occupied.x;
        m->size[1] = occupied.y;
        return rc;
      }
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
