// Speech bubbles over agents (AtMonologueProc): the decoded line, filtered
// by the chat filter level, in a bubble whose tail points at the agent.
#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "engine/controls/controls.h"
#include "ov/chat/chatcli.h"
#include "ov/pref/pref.h"
#include "ov/ui/game/agenttext/atframe.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmwindows.h"

namespace {
constexpr uint32_t kTextStyle = 0x100001;  // hidden model text: it only decodes
constexpr float    kWidthLimit = 256;

class AtMonolog : public AtAvoidText {
 public:
  AtMonolog() {
    display.SetGrowStep(128);
    unfiltered.SetGrowStep(128);
  }
  CArray<wchar_t> display;     // filtered, with its terminator
  CArray<wchar_t> unfiltered;  // the decoded text, kept to filter again
};

// Reads back the address Register stored as an AtAvoidText, so that base must stay at the start of
// AtMonolog.
AtMonolog* Bubble(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<AtMonolog*>(*hdr->param) : nullptr; }

// Count includes the terminator; an empty array has none, and subtracting there would wrap.
uint32_t Length(const CArray<wchar_t>& text) { return text.Count() ? text.Count() - 1 : 0; }

// Starts from the unfiltered copy each time, so a lower filter level can bring back words that a
// higher one removed.
void Filter(AtMonolog* b, uint32_t level) {
  b->display.SetCount(0);
  b->display.Add(b->unfiltered.Count(), b->unfiltered.Ptr());
  if (!b->display.Count())
    return;
  const uint32_t before = Length(b->display);
  size_t         n = AtFilterTags(b->display.Ptr(), before);
  // AtFilterTags leaves the end unmarked, and ChatFilterApply receives no length, so the
  // terminator has to be in place first.
  b->display[(uint32_t)n] = 0;
  ChatFilterApply(b->display.Ptr(), level);
  n = 0;
  // Counted again because the chat filter may have changed the length.
  while (b->display[(uint32_t)n])
    ++n;
  // Truncation comes last, so the limit applies to the characters actually shown and not to
  // removed tags.
  if (b->base.flags & AT_FLAG_TRUNCATE)
    n = AtTruncate(b->display.Ptr(), n);
  ASSERTMSG(n <= before, "text->Count() >= newText.Count()");
  b->display.SetCount((uint32_t)n + 1);
  b->display[(uint32_t)n] = 0;
}

void OnDecoded(AtMonolog* b, FrameId child) {
  CtlTextGetDecodedText(child, &b->unfiltered);
  Filter(b, PrefGetChatFilterLevel());
  // With AT_FLAG_SUBCLASS set, OnCreate has already started timer 0 with the sender's duration.
  // Otherwise the time is worked out from the filtered text, and a repeated decode restarts it.
  if (!(b->base.flags & AT_FLAG_SUBCLASS)) {
    FrameKillTimer(b->base.frame, 0);
    FrameSetTimer(b->base.frame, 0, GmTextDisplaySeconds(b->display.Ptr()));
  }
  AtBaseShow(&b->base);
  FrameInvalidateLayers(b->base.frame, 0xFFFFFFFFu);
  FrameInvalidateLayout(b->base.frame);
}

void Draw(AtMonolog* b, const FrameMsgHdr* hdr, const FrameBuildRecord* r) {
  AtQuadVertex grid[AT_BUBBLE_VERTICES];
  // The anchor and posX share the parent's coordinates, so their difference is the tail's offset
  // inside the frame.
  AtBubbleGrid(r->frameRect, b->base.anchorX, b->base.posX, b->base.box.x1 - b->base.box.x0, grid);
  struct Vertex {
    float x, y, z, u, v;
  } v[AT_BUBBLE_VERTICES];
  for (uint32_t i = 0; i < AT_BUBBLE_VERTICES; ++i)
    v[i] = {grid[i].x, grid[i].y, 0, grid[i].u, grid[i].v};
  uint16_t indices[AT_BUBBLE_INDICES];
  AtBubbleIndices(indices);
  HGrMaterial material = AtGetBubbleMaterial();
  HGrGeoset   geoset = GrGeosetCreate(AT_BUBBLE_VERTICES, GR_FVF_POSITION | GR_FVF_TEXCOORDS(1), v, AT_BUBBLE_INDICES,
                                      indices, 0);
  HGrModel    model = geoset && material ? GrModelCreateSimple(1, &geoset, &material, nullptr, nullptr) : nullptr;
  // This function's geoset handle is released whether or not a model was made.
  if (geoset)
    HandleRelease(reinterpret_cast<HandleRec*>(geoset));
  if (model) {
    float opacity = FrameGetOpacity(hdr->frameId);
    opacity = opacity < 0 ? 0 : opacity > 1 ? 1 : opacity;
    // Opacity goes into the top byte: 0.5 gives 127, so the colour is 0x7FFFFFFF. Without the
    // clamp, values above 1 would overflow that byte.
    GrModelSetSubmodelColor(model, (uint32_t)(opacity * 255.0f) << 24 | 0xFFFFFF);
    GrTransformPush(GR_TRANSFORM_WORLD);
    // The vertices already come from frameRect, so the model takes an identity transform; push and
    // pop preserve the caller's world matrix.
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    FrameSetLayerModels(hdr->frameId, 1, &model, 0);
    HandleRelease(model);
  }
  // The text is added even if the bubble model could not be made.
  if (Length(b->display))
    FrameAddText(hdr->frameId, b->display.Ptr(), Length(b->display), r->clientRect, 6, -1, 0, 0, nullptr, nullptr,
                 CTLTEXT_LAYER);
}

void OnCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* rec) {
  const AtMonologueParam* msg = reinterpret_cast<const AtMonologueParam*>(rec->createParam);
  ASSERTMSG(msg, "msg.createParam");
  AtMonolog* b = new AtMonolog;
  b->base.frame = hdr->frameId;
  b->base.agent = msg->agent;
  // Done before the text child exists, so that a notification from the child finds the bubble
  // through the frame's slot.
  b->Register(hdr->param);
  if (msg->flag)
    b->base.flags |= AT_FLAG_TRUNCATE;
  if (msg->milliseconds) {
    FrameKillTimer(hdr->frameId, 0);
    FrameSetTimer(hdr->frameId, 0, (float)msg->milliseconds / 1000.0f);
    // Tells OnDecoded to leave this timer alone. 2500 milliseconds run for 2.5 seconds, counted
    // from creation and not from decoding.
    b->base.flags |= AT_FLAG_SUBCLASS;
  }
  const FrameId text = FrameCreate(hdr->frameId, kTextStyle, AT_CHILD_BUBBLE, CtlTextProc, 0, nullptr);
  if (msg->text && msg->text[0])
    CtlTextSetCodedText(text, msg->text);
  const uint32_t white = 0xFFFFFFFF;
  FrameSendMessage(text, CTLTEXT_MSG_SET_MODEL_COLOR, const_cast<uint32_t*>(&white), nullptr);
  // Lets a change of filter level reach bubbles already on screen.
  FrameRegisterMessage(hdr->frameId, AT_UI_MSG_CHAT_FILTER);
  FrameEnable(hdr->frameId, false);
  b->base.flags |= AT_FLAG_ABOVE_HEAD;
  // There is no line to show yet; OnDecoded shows the frame when the text arrives.
  AtBaseHide(&b->base);
}
}  // namespace

// The first switch holds messages that can be answered without a bubble, including the one that
// creates it. The second needs the object, and what neither handles goes on to AtBaseProc.
int AtMonologueProc(const FrameMsgHdr* hdr, void* data, void* result) {
  AtMonolog* b = Bubble(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->styles |= 2;
      return FrameCallNextProc(hdr, data, result);
    case FRAME_MSG_CREATE:
      OnCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      return 1;
    case FRAME_MSG_DESTROY:
      if (b) {
        // Must precede the delete, or the registry and the frame slot would keep a dangling
        // pointer.
        b->Unregister();
        delete b;
      }
      return FrameCallNextProc(hdr, data, result);
    case FRAME_MSG_GET_INSETS:
      if (MathRect* insets = static_cast<MathRect*>(result))
        *insets = MathRect{4, 10, 4, 4};
      return 1;
    default:
      break;
  }
  if (!b)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* r = static_cast<const FrameNotifyRecord*>(data);
      if (r->childCode == AT_CHILD_BUBBLE && r->notifyId == CTL_NOTIFY_DECODED)
        OnDecoded(b, r->childId);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      // An available width of 100 is used as it is; 400, zero or a negative width gives 256.
      const float limit = m->availWidth > 0 && m->availWidth < kWidthLimit ? m->availWidth : kWidthLimit;
      FramePoint  s{0, 0};
      if (Length(b->display))
        s = FrameMeasureText(hdr->frameId, b->display.Ptr(), Length(b->display), MathRect{0, 0, limit, 0}, 6, -1, 0,
                             nullptr);
      m->size[0] = s.x + 2;
      m->size[1] = s.y + 2;
      return 1;
    }
    case FRAME_MSG_TIMER:
      // The bubble fades out before the frame is destroyed, and FRAME_MSG_DESTROY then frees the
      // object.
      if (static_cast<const FrameTimerMsg*>(data)->timerId == 0)
        FrameFadeOpacity(hdr->frameId, 1, 0, 1, FRAME_FADE_DESTROY);
      return 1;
    case AT_UI_MSG_CHAT_FILTER:
      // Before the first decode there is nothing to filter; the new level will be read when the
      // text arrives.
      if (b->display.Count() && b->unfiltered.Count()) {
        // The message may carry the new level; without data the stored preference is used.
        Filter(b, data ? *static_cast<const uint32_t*>(data) : PrefGetChatFilterLevel());
        FrameInvalidate(hdr->frameId);
        FrameInvalidateLayout(hdr->frameId);
      }
      return 1;
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* r = static_cast<const FrameBuildRecord*>(data);
      if (r->layers & 1)
        Draw(b, hdr, r);
      // Goes straight to the next procedure, so AtBaseProc adds no background sprite behind the
      // bubble.
      return FrameCallNextProc(hdr, data, result);
    }
    default:
      break;
  }
  return AtBaseProc(&b->base, hdr, data, result);
}

const wchar_t* AtMonologText(FrameId frame) {
  AtAvoidRegistry* r = AtGetRegistry();
  // The registry returns the base type, so the class check is what makes the cast to AtMonolog
  // valid.
  AtAvoidNode*     node = r && FrameHasClass(frame, AtMonologueProc) ? r->Find(frame) : nullptr;
  const AtMonolog* b = static_cast<const AtMonolog*>(node);
  // The pointer belongs to the bubble and may go stale at the next filtering or when the frame is
  // destroyed. Null means no bubble or no decoded text.
  return b && b->display.Count() ? b->display.Ptr() : nullptr;
}
