// The quest and mission complete display (the game view's child 8): a short
// 3-D animation of a completion model in its own perspective, the notes
// near the top and the rewards near the bottom of the screen, both posted
// to the chat log; it removes itself once all is gone. The character
// client's completion messages drive it: unlisted worlds, medals of 4 and
// more, no gained flags, a model missing or an action without a sequence
// show the texts without a model; rewards of unknown kinds and simple
// rewards after the first are skipped; all logged.
#include <cmath>

#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/gr/gr.h"
#include "engine/model/model.h"
#include "engine/text/text.h"
#include "ov/char/cli/charmap.h"
#include "ov/char/cli/charstat.h"
#include "ov/comm/commcli.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/mission/missionhud.h"
#include "ov/ui/game/mission/missionwnd.h"

namespace {

// The child codes and the timer ids both start at 0 but never meet: codes go to the frame's child
// calls, ids to its timer calls. kWorldNone is passed as the world when the current mission has no
// row.
enum : uint32_t {
  kChildNotes     = 0,
  kChildRewards   = 1,
  kTimerAnimation = 0,
  kTimerNotes     = 1,
  kTimerRewards   = 2,
  kTimerCheck     = 3,
  kChatChannel    = 10,
  kRecordWords    = 8,
  kTextNone       = 3,
  kTextLineBreak  = 2,
  kTextPrimary    = 1235,
  kTextSecondary  = 1236,
  kTextMedalHead  = 33631,
  kTextMedalLine  = 33630,
  kTextMedalPost  = 33632,
  kWorldNone      = 0xFFFFFFFF,
};
constexpr float kFov = 1.3089970f;  // 75 degrees
constexpr float kFar = 1000;

// The state of one display frame. A non-null model means that the animation still runs; the check
// timer relies on this to decide whether the frame may go. The models array is scratch space for
// Draw and is left empty between draws.
struct Display {
  FrameId          frame = 0;
  HModel           model = nullptr;
  HGrLight         light = nullptr;
  HGrLightZone     zone  = nullptr;
  CArray<HGrModel> models{16};
};

// Can be called repeatedly: handles are nulled once closed, so the animation timer, a new message
// and the destroy message may each come here without closing one twice. Killing the timer keeps an
// old animation's end from removing a newer model.
void Release(Display* d) {
  FrameKillTimer(d->frame, kTimerAnimation);
  if (d->model)
    HandleClose(d->model);
  if (d->light)
    HandleClose(d->light);
  if (d->zone)
    HandleClose(d->zone);
  d->model = nullptr;
  d->light = nullptr;
  d->zone  = nullptr;
}

// Drops the previous model first, so a message without a model also ends the running animation.
// Each failure path goes back through Release, leaving no half-built set behind.
void LoadModel(Display* d, uint32_t model, uint32_t action) {
  Release(d);
  // GM_COMPLETE_MODEL_NONE is 6, the same as the number of models, so this one bound catches both
  // the texts-only choice and an index past the file id table.
  if (model >= GM_COMPLETE_MODELS)
    return;
  wchar_t name[3];
  FileIdToName(GM_COMPLETE_MODEL_FILE_IDS[model], name);
  d->model = ModelCreate(name, GrPoint3{0, 0, 0}, 0x12, nullptr);
  if (!d->model || !ModelIsValid(d->model)) {
    LogMsg(1, "Completion: model %u missing, the texts only", model);
    Release(d);
    return;
  }
  uint32_t count = 0, first = 0;
  ModelGetActionSequences(d->model, action, &count, &first);
  ModelSequenceData sequence = {};
  // The sequence is queried only when the action has one; its length later sets how long the model
  // stays.
  if (count < 1 || !ModelQuerySequence(d->model, first, &sequence)) {
    LogMsg(1, "Completion: action %08X of model %u has no sequence, the texts only", action, model);
    Release(d);
    return;
  }
  ModelPlayAction(d->model, action, 1, 4);
  static const uint8_t kWhite[3] = {255, 255, 255};
  d->zone  = GrLightZoneCreate(LIGHT_ZONE_EXCLUSIVE);
  d->light = GrLightCreateInZone(d->zone, GR_LIGHT_DIRECTIONAL, kWhite, 1.0f);
  GrLightSetDirection(d->light, GrPoint3{1, -1, 1}, false);
  GrLightSetColor(d->light, kWhite, 0.5f);
  // The light stays off except while Draw renders the model.
  GrLightDisable(d->light);
  // The animation timer is what ends the model in normal play, so the length must be usable: 2.5
  // gives 2.5 seconds, while NaN, infinity or a negative length gives 0 and the model goes when
  // the timer first fires.
  const float seconds = std::isfinite(sequence.length) && sequence.length > 0 ? sequence.length : 0;
  FrameSetTimer(d->frame, kTimerAnimation, seconds);
}

// Both early returns come before the first push, so the transform stacks stay balanced. Any new
// exit further down has to undo the pushes, the haze and the light.
void Draw(Display* d, float seconds) {
  if (!d->model)
    return;
  if (!d->light) {
    LogMsg(1, "Completion: a model without its light");
    return;
  }
  GrTransformPush(GR_TRANSFORM_PROJECTION);
  GrTransformPush(GR_TRANSFORM_VIEW);
  FrameSetPerspective(d->frame, kFov, kFar, GR_PERSPECTIVE_DIAGONAL);
  GrTransformIdentity(GR_TRANSFORM_VIEW);
  // The eye is about 252 units from the origin, well inside the far distance of 1000. Up is -z, so
  // z = -35 puts the eye slightly above the model's origin.
  GrTransformLookAt(GR_TRANSFORM_VIEW, GrPoint3{0, 250, -35}, GrPoint3{0, 0, 0}, GrPoint3{0, 0, -1});
  GrDeviceClear(nullptr, 2, 0);
  GrLightEnable(d->light);
  // Emptied here and again after rendering, so no entry of one draw is carried into the next.
  d->models.SetCount(0);
  ModelAnimate(d->model, std::isfinite(seconds) && seconds > 0 ? seconds : 0, &d->models, 0);
  GrModelArrayCaptureTransforms(d->models.Count(), d->models.Ptr());
  GrModelLightZoneSet(d->models.Count(), d->models.Ptr(), d->zone);
  // The haze is pushed before being zeroed, so that the pop after rendering brings back the
  // earlier setting.
  GrDevicePushHaze(nullptr);
  GrDeviceSetHaze(nullptr, 0, 0, 0);
  GrDeviceSetFadeRange(nullptr, 0, 0);
  GrDeviceRenderModels(nullptr, d->models.Count(), d->models.Ptr(), 0);
  GrDevicePopHaze(nullptr);
  d->models.SetCount(0);
  GrLightDisable(d->light);
  GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
  GrTransformPop(GR_TRANSFORM_VIEW, 1);
}

// Creates a text child that fades in over one second. It gives the child no position; that comes
// from Arrange after the layout is invalidated. Returns 0 when the frame cannot be created.
FrameId MakeText(Display* d, uint32_t code, uint32_t styles, const wchar_t* text) {
  FrameId child = FrameCreate(d->frame, styles, (int32_t)code, CtlTextMlProc, 0, nullptr);
  if (!child)
    return 0;
  FrameSubclass(child, UiCtlTipProc, 0);
  FrameSetMouseFlags(child, 0, ~0u);
  FrameSendMessage(child, CTL_TEXTML_MSG_SET_CODED, const_cast<wchar_t*>(text), nullptr);
  FrameFadeOpacity(child, 0, 1, 1, FRAME_FADE_FROM_SOURCE);
  return child;
}

void SetNotes(Display* d, const wchar_t* notes) {
  // A timer left from an earlier message would fade the new notes too soon, so it is stopped
  // before the old child is replaced.
  FrameKillTimer(d->frame, kTimerNotes);
  if (FrameId old = FrameGetChild(d->frame, kChildNotes))
    FrameDestroy(old);
  if (!notes || !*notes)
    return;
  MakeText(d, kChildNotes, 0x80100, notes);
  // The seven seconds include the fade in. FadeOut then takes one more, so the notes are gone
  // after about eight.
  FrameSetTimer(d->frame, kTimerNotes, 7);
  CommCliPostCoded(kChatChannel, notes);
}

// Records are eight words apart, so index 2 starts at word 16. The index is widened before the
// multiplication.
const uint32_t* Record(const uint32_t* first, uint32_t index) { return first + (size_t)index * kRecordWords; }

// Replaces the old rewards even when the new message brings none. The first record's kind picks
// the form: one simple reward text, or a heading with a line per medal record. The post flag
// affects only the chat log, not the display.
void SetRewards(Display* d, const uint32_t* first, uint32_t count, bool post) {
  FrameKillTimer(d->frame, kTimerRewards);
  if (FrameId old = FrameGetChild(d->frame, kChildRewards))
    FrameDestroy(old);
  if (!count)
    return;
  if (!first) {
    LogMsg(1, "Completion: %u rewards without their records", count);
    return;
  }
  CArray<wchar_t> text;
  if (first[0] == GM_REWARD_SIMPLE) {
    if (count > 1)
      LogMsg(1, "Completion: a simple reward with %u records, the first shown", count);
    uint32_t       p[3] = {}, n = 0;
    const uint32_t id   = GmRewardSimpleText(first[1], first[2], first[3], p, &n);
    // The argument list ends at the 0, so its length has to match n; with no amounts the plain
    // text id is encoded.
    const wchar_t* coded = n == 3   ? TextEncodeF(id, TEXT_PARAM_NUM1, p[0], TEXT_PARAM_NUM1 + 1, p[1],
                                                  TEXT_PARAM_NUM1 + 2, p[2], 0)
                           : n == 2 ? TextEncodeF(id, TEXT_PARAM_NUM1, p[0], TEXT_PARAM_NUM1 + 1, p[1], 0)
                           : n == 1 ? TextEncodeF(id, TEXT_PARAM_NUM1, p[0], 0)
                                    : TextEncode(id);
    TextAppendCodedTo(&text, coded);
    if (post)
      CommCliPostCoded(kChatChannel, coded);
  } else {
    const ConstMission* row     = ConstMissionFind(MissionCliGetMissionId());
    uint32_t            written = 0;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t* r = Record(first, i);
      // A simple record (kind 4) after a medal record also fails this test and is skipped.
      if (r[0] < 1 || r[0] > 3) {
        LogMsg(1, "Completion: reward kind %u skipped", r[0]);
        continue;
      }
      const wchar_t* medal = TextEncode(ConstCharGetMissionMedalName(r[0]));
      // Only accepted records count, so the heading appears once, before the first shown line.
      // Kinds 2, 7, 3 give the heading, a line for 2, a log entry for 7 and a line for 3, with
      // written ending at 2.
      if (!written++)
        TextEncodeTo(&text, kTextMedalHead);
      TextAppendTo(&text, kTextLineBreak);
      TextAppendToF(&text, kTextMedalLine, TEXT_PARAM_NUM1, r[1], TEXT_PARAM_NUM1 + 1, r[2], TEXT_PARAM_NUM1 + 2,
                    r[3], TEXT_PARAM_SEG1, medal, 0);
      if (post)
        CommCliPostCoded(kChatChannel,
                         TextEncodeF(kTextMedalPost, TEXT_PARAM_NUM1, r[1], TEXT_PARAM_NUM1 + 1, r[2],
                                     TEXT_PARAM_NUM1 + 2, r[3], TEXT_PARAM_SEG1, medal, TEXT_PARAM_SEG1 + 1,
                                     TextEncode(row ? row->name : (uint32_t)kTextNone), 0));
    }
    if (!written)
      return;
  }
  if (!text.Count() || !text[0])
    return;
  MakeText(d, kChildRewards, 0x100, text.Ptr());
  FrameSetTimer(d->frame, kTimerRewards, 7);
}

// The message's parts: notes, reward records, medal or flags.
struct Completion {
  // The notes and rewards pointers borrow from the message data, so a Completion must not be kept
  // after the message is handled.
  const wchar_t*  notes   = nullptr;
  uint32_t        count   = 0;
  const uint32_t* rewards = nullptr;
  // Medal is filled only by the medal message, held and gained only by the non-medal one;
  // otherwise they stay 0.
  uint32_t        medal = 0, held = 0, gained = 0;
};

bool Read(uint32_t msg, const void* data, Completion* c) {
  if (!data)
    return false;
  switch (msg) {
    case GM_COMPLETE_QUEST: case GM_COMPLETE_QUEST_POSTED: case GM_COMPLETE_PROGRESS: {
      const auto* m = static_cast<const CharCliItemsMsg*>(data);
      c->count      = m->count;
      c->rewards    = m->items;
      return true;
    }
    case GM_COMPLETE_MEDAL: {
      const auto* m = static_cast<const CharCliItemAccumMsg*>(data);
      c->notes      = m->text;
      c->count      = m->count;
      // A null entries pointer becomes null rewards, which SetRewards logs if the count is above
      // 0.
      c->rewards    = m->entries ? m->entries->words : nullptr;
      c->medal      = m->a;
      return true;
    }
    case GM_COMPLETE_NON_MEDAL: {
      const auto* m = static_cast<const CharCliNotice149Msg*>(data);
      c->count      = m->count;
      c->rewards    = m->items;
      c->held       = m->f2;
      c->gained     = m->f1;
      return true;
    }
    default:
      return false;
  }
}

// A readable message replaces the model, notes and rewards of the one before. The chat order
// follows the calls: notes, primary, secondary, then rewards.
void OnCompletion(Display* d, uint32_t msg, const void* data) {
  Completion c;
  if (!Read(msg, data, &c)) {
    LogMsg(1, "Completion: message %08X without its data", msg);
    return;
  }
  const ConstMission*      row    = ConstMissionFind(MissionCliGetMissionId());
  const uint32_t           world  = row ? row->world : (uint32_t)kWorldNone;
  const GmCompletionChoice choice = GmCompletionChoose(msg, world, PartyCliGetMissionMode(), c.medal, c.held, c.gained);
  if (choice.model == GM_COMPLETE_MODEL_NONE)
    LogMsg(1, "Completion: no model for message %08X (world %u, medal %u, flags %u/%u)", msg, world, c.medal,
           c.held, c.gained);
  LoadModel(d, choice.model, choice.action);
  SetNotes(d, c.notes);
  if (msg == GM_COMPLETE_NON_MEDAL) {
    if (c.gained & GM_COMPLETE_PRIMARY)
      CommCliPostCoded(kChatChannel, TextEncode(kTextPrimary));
    if (c.gained & GM_COMPLETE_SECONDARY)
      CommCliPostCoded(kChatChannel, TextEncode(kTextSecondary));
  }
  SetRewards(d, c.rewards, c.count, choice.postRewards);
  // The new children have no place until the frame is arranged again.
  FrameInvalidateLayout(d->frame);
}

void FadeOut(Display* d, uint32_t code) {
  if (FrameId child = FrameGetChild(d->frame, (int32_t)code))
    FrameFadeOpacity(child, 1, 0, 1, FRAME_FADE_DESTROY);
}

// Frame y grows upward, so an origin is a child's bottom edge. For a 1600 x 900 root and frame the
// bar is 112.5: notes 40 high start at 900 - 112.5 - 70 - 40 = 677.5, and rewards start at 172.5.
void Arrange(Display* d, float w, float h) {
  FrameId top = d->frame;
  while (FrameId parent = FrameGetParent(top))
    top = parent;
  MathRect root;
  FrameGetRect(&root, top);
  const float b = GmCineBarHeight(root.x1 - root.x0, root.y1 - root.y0);
  if (FrameId notes = FrameGetChild(d->frame, kChildNotes)) {
    FramePoint s;
    FrameMeasureUnbounded(&s, notes);
    FrameSetRectOrigin(notes, FramePoint{w / 2 - s.x / 2, h - b - 70 - s.y}, s);
  }
  if (FrameId rewards = FrameGetChild(d->frame, kChildRewards)) {
    FramePoint s;
    FrameMeasureUnbounded(&s, rewards);
    FrameSetRectOrigin(rewards, FramePoint{w / 2 - s.x / 2, b + 60}, s);
  }
}

}  // namespace

// The first switch handles the messages that make or end the Display, the second those that need
// one. The pointer lives in the frame's param between messages.
int GmQuestCompleteProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Display* d = hdr->param ? reinterpret_cast<Display*>(*hdr->param) : nullptr;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->styles |= FRAME_STYLE_VIEWPORT;
      break;
    case FRAME_MSG_CREATE:
      d           = new Display;
      d->frame    = hdr->frameId;
      *hdr->param = reinterpret_cast<uintptr_t>(d);
      FrameSetMouseFlags(d->frame, 0, ~0u);
      // The loop depends on the five completion message ids being consecutive.
      for (uint32_t msg = GM_COMPLETE_QUEST; msg <= GM_COMPLETE_PROGRESS; ++msg)
        FrameRegisterMessage(d->frame, msg);
      // The first check comes after one second, so a completion message has to arrive before then
      // or the empty frame removes itself.
      FrameSetTimer(d->frame, kTimerCheck, 1);
      return 1;
    case FRAME_MSG_DESTROY:
      if (d) {
        // The local d keeps the old address after the delete, so the second switch must not gain a
        // case for this message.
        Release(d);
        delete d;
      }
      *hdr->param = 0;
      break;
    default:
      break;
  }
  if (!d)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case FRAME_MSG_RENDER_CLIENT:
      Draw(d, data ? *static_cast<const float*>(data) : 0);
      break;
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      Arrange(d, a->clientWidth, a->clientHeight);
      return 1;
    }
    case FRAME_MSG_TIMER:
      switch (static_cast<const FrameTimerMsg*>(data)->timerId) {
        // Only the model ends here; the texts run on their own timers.
        case kTimerAnimation: Release(d); break;
        case kTimerNotes: FadeOut(d, kChildNotes); break;
        case kTimerRewards: FadeOut(d, kChildRewards); break;
        case kTimerCheck:
          if (!d->model && !FrameGetChild(d->frame, kChildNotes) && !FrameGetChild(d->frame, kChildRewards)) {
            FrameDestroy(d->frame);
            // Returns at once because destroying the frame deletes d.
            return 1;
          }
          FrameKillTimer(d->frame, kTimerCheck);
          FrameSetTimer(d->frame, kTimerCheck, 1);
          break;
        default: break;
      }
      return 1;
    case GM_COMPLETE_QUEST: case GM_COMPLETE_QUEST_POSTED: case GM_COMPLETE_MEDAL: case GM_COMPLETE_NON_MEDAL:
    case GM_COMPLETE_PROGRESS:
      OnCompletion(d, hdr->msgId, data);
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
