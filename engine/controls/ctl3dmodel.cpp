// The 3-D model view: one animated model drawn inside the frame with its
// own camera and directional light, in the frame's client render step; and
// the drag model, one graphics model on a content layer.
#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctllayout.h"
#include "engine/model/model.h"

namespace {

// A frame procedure keeps one Ctl3dModel object per frame: create allocates it, destroy deletes
// it, and other messages reach it through Instance. The setter functions at the end wrap their
// arguments in messages, and the handlers store the eye and target or rebuild the light and model.
// Nothing is drawn at that point. Each client render message calls Draw, which animates the model,
// collects its graphics models and renders them with the state stored so far.
constexpr float    kFov = 0.5235988f;  // 30 degrees
constexpr float    kFar = 1000;
constexpr uint32_t kModelParameter = 50;
constexpr uint32_t kClearFlags = 2;

class Ctl3dModel : public CCtlInstance {
 public:
  using CCtlInstance::CCtlInstance;
  ~Ctl3dModel() override {
    ReleaseLight();
    if (m_model)
      HandleClose(m_model);
  }

  // Closes the light before the zone it was created in. Clearing both handles lets SetLight stop
  // right after this call and leave the view validly unlit.
  void ReleaseLight() {
    if (m_light)
      HandleClose(m_light);
    if (m_zone)
      HandleClose(m_zone);
    m_light = nullptr;
    m_zone = nullptr;
  }

  void SetLight(const Ctl3dModelLight& light) {
    ReleaseLight();
    // Only two zero intensities mean no light: 0 and 1 still create one, while 0 and 0 leave
    // m_light null, so Draw renders nothing.
    if (light.intensity == 0 && light.intensity2 == 0)
      return;
    m_zone = GrLightZoneCreate(LIGHT_ZONE_EXCLUSIVE);
    m_light = GrLightCreateInZone(m_zone, GR_LIGHT_DIRECTIONAL, light.color2, light.intensity2);
    GrLightSetDirection(m_light, light.direction, false);
    GrLightSetColor(m_light, light.color, light.intensity);
    // Lit only while the view draws.
    GrLightDisable(m_light);
  }

  void SetModel(const wchar_t* source) {
    // The old model goes first, so if creation fails the view is left with no model rather than
    // the previous one.
    if (m_model)
      HandleClose(m_model);
    m_model = ModelCreate(source, GrPoint3{0, 0, 0}, kModelParameter, nullptr);
    m_models.SetCount(0);
    if (!m_model)
      return;
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    // Animating by 0 seconds fills m_models without advancing time, so the first graphics model
    // can be given the identity world transform set just above.
    ModelAnimate(m_model, 0, &m_models, 0);
    if (m_models.Count())
      GrModelSetTransform(m_models[0], 0);
  }

  // Nothing to draw without a model, a light or graphics models: said once.
  bool Drawable() {
    // Tests run in order and the first gap is named: with a model but no light, the log says
    // "light". m_logged is never reset, so a different gap later in the same view stays silent.
    const char* missing = !m_model ? "model" : !m_light ? "light" : !m_models.Count() ? "graphics models" : nullptr;
    if (missing && !m_logged) {
      m_logged = true;
      LogMsg(1, "Ctl3dModel: frame %u has no %s to draw", m_frameId, missing);
    }
    return !missing;
  }

  void Draw(float seconds) {
    // Checked before animating, which needs a model; Drawable is called here only for its log
    // line.
    if (!m_model || !m_light)
      return (void)Drawable();
    // The list is rebuilt on each draw, and may come back empty, hence the second check below.
    m_models.SetCount(0);
    ModelAnimate(m_model, seconds, &m_models, 0);
    if (!Drawable())
      return;
    // Both stacks are pushed only after the last early return, so each push meets its pop at the
    // end and the caller's camera survives.
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, m_eye, m_target, GrPoint3{0, 0, -1});
    FrameSetPerspective(m_frameId, kFov, kFar, GR_PERSPECTIVE_DIAGONAL);
    GrModelArrayCaptureTransforms(m_models.Count(), m_models.Ptr());
    GrModelLightZoneSet(m_models.Count(), m_models.Ptr(), m_zone);
    GrDeviceClear(nullptr, kClearFlags, 0);
    // The light is on just for this render, so it stays off for whatever else is drawn.
    GrLightEnable(m_light);
    GrDevicePushHaze(nullptr);
    GrDeviceSetHaze(nullptr, 0, 0, 0);
    GrDeviceSetFadeRange(nullptr, 0, 0);
    GrDeviceRenderModels(nullptr, m_models.Count(), m_models.Ptr(), 0);
    GrLightDisable(m_light);
    GrDevicePopHaze(nullptr);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
  }

  GrPoint3         m_eye = {0, 0, 0};
  GrPoint3         m_target = {0, 0, 0};
  HGrLight         m_light = nullptr;
  HGrLightZone     m_zone = nullptr;
  HModel           m_model = nullptr;
  CArray<HGrModel> m_models{64};
  bool             m_logged = false;
};

Ctl3dModel* Instance(const FrameMsgHdr* hdr) { return static_cast<Ctl3dModel*>(CtlInstanceGet(hdr)); }

GrPoint3 Point(const void* data) {
  ASSERTMSG(data, "point");
  return *static_cast<const GrPoint3*>(data);
}

}  // namespace

int Ctl3dModelProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    // These messages are answered before Instance is called, since they can arrive when the frame
    // has no object yet.
    case FRAME_MSG_QUERY_BASE:
      // Drawn in the client render step of a viewport frame.
      *static_cast<FrameBaseQuery*>(data)->styles |= FRAME_STYLE_VIEWPORT;
      return 0;
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_SHUTDOWN:
      return 0;
    case FRAME_MSG_CREATE: {
      Ctl3dModel* ctl = new Ctl3dModel(frameId);
      *hdr->param = reinterpret_cast<uintptr_t>(static_cast<CCtlInstance*>(ctl));
      ctl->BuildLayout(&ctl->m_layout);
      return 0;
    }
    case FRAME_MSG_DESTROY:
      delete Instance(hdr);
      *hdr->param = 0;
      return 0;
    default:
      break;
  }
  Ctl3dModel* ctl = Instance(hdr);
  int         ret = 0;
  // Layout handling comes first; a message it takes never reaches the switch below.
  if (CtlInstanceLayoutMessage(hdr, data, result, &ret))
    return ret;
  switch (hdr->msgId) {
    case FRAME_MSG_RENDER_CLIENT:
      ctl->Draw(*static_cast<const float*>(data));
      // Unlike the setters, which return 1, rendering goes on to the next procedure after the
      // draw.
      break;
    case CTL_3DMODEL_MSG_SET_EYE:
      ctl->m_eye = Point(data);
      return 1;
    case CTL_3DMODEL_MSG_SET_LIGHT:
      ASSERTMSG(data, "light");
      ctl->SetLight(*static_cast<const Ctl3dModelLight*>(data));
      return 1;
    case CTL_3DMODEL_MSG_RESERVED:
      return 1;
    case CTL_3DMODEL_MSG_SET_MODEL:
      ctl->SetModel(static_cast<const wchar_t*>(data));
      return 1;
    case CTL_3DMODEL_MSG_ACTION: {
      const Ctl3dModelActionWords* action = static_cast<const Ctl3dModelActionWords*>(data);
      ASSERTMSG(action, "action");
      // Without a model the action is dropped, not kept for a later one, yet still counts as
      // handled.
      if (ctl->m_model)
        ModelPlaySequenceById(ctl->m_model, action->first, action->second);
      return 1;
    }
    case CTL_3DMODEL_MSG_SET_TARGET:
      ctl->m_target = Point(data);
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

void Ctl3dModelSetEye(FrameId frameId, const GrPoint3& eye) {
  FrameSendMessage(frameId, CTL_3DMODEL_MSG_SET_EYE, const_cast<GrPoint3*>(&eye), nullptr);
}

void Ctl3dModelSetLight(FrameId frameId, const Ctl3dModelLight& light) {
  FrameSendMessage(frameId, CTL_3DMODEL_MSG_SET_LIGHT, const_cast<Ctl3dModelLight*>(&light), nullptr);
}

void Ctl3dModelSetModel(FrameId frameId, const wchar_t* source) {
  FrameSendMessage(frameId, CTL_3DMODEL_MSG_SET_MODEL, const_cast<wchar_t*>(source), nullptr);
}

void Ctl3dModelAction(FrameId frameId, uint32_t first, uint32_t second) {
  // The words live on this stack frame, so the handler has to read them before the send returns.
  Ctl3dModelActionWords action = {first, second};
  FrameSendMessage(frameId, CTL_3DMODEL_MSG_ACTION, &action, nullptr);
}
