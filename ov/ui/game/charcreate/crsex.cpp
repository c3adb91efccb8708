// The sex page: two cards, each showing the character as it looks in that
// sex, drawn live into a render target over a background picture where the
// device can render into textures, else the background picture alone.
#include <cmath>

#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "engine/gr/gr.h"
#include "engine/model/model.h"
#include "engine/text/text.h"
#include "ov/ui/char/charmodelview.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/charcreate/charcreate.h"
#include "ov/ui/game/charcreate/crcontext.h"
#include "ov/ui/game/charcreate/crpage.h"
#include "ov/ui/game/charcreate/crsextarget.h"
#include "ov/ui/uicardselect.h"
#include "ov/ui/uicharmodel.h"

namespace {

// Shows one card per sex and, given render targets, redraws each card's character every visible
// frame. OnCreate makes targets, backgrounds and cards in that order, then UpdateViews dresses the
// two model views from the context, as it does again on the profession message. OnRender remakes
// the targets after a device reset and calls RenderCard for each sex; a chosen card's index goes
// back to the context as the sex. The targets are process-wide, so the page asks for them through
// CrSexTarget each time and keeps no handle of its own.
constexpr uint32_t kBackground[CR_SEXES]  = {171041, 171043};
constexpr uint32_t kCardText[CR_SEXES]    = {421, 422};
constexpr uint32_t BACKGROUND_MATERIAL_FLAGS = 448, BACKGROUND_SORT = 1;
constexpr uint32_t METRIC_CAPS = 19, CAPS_RENDER_TARGETS = 1u << 19;
constexpr uint32_t ATTACH_KEY = 36543, ATTACH_POINTS = 1, CLEAR_COLOR = 2;
// The height follows the target's proportions, 0.4 * 512 / 256 = 0.8, so the picture is not
// stretched on the card.
constexpr float    CARD_WIDTH = 0.4f, CARD_HEIGHT = 0.4f * (float)CR_SEX_TARGET_HEIGHT / (float)CR_SEX_TARGET_WIDTH;
// Offsets from the attach point. The eye sits 67 units away along y and aims 0.7 units back along
// z, a tilt of about 0.6 degrees.
constexpr float    EYE_BACK = 67.06707f, EYE_UP = 1.401402f, TARGET_UP = 0.700701f;
constexpr float    HALF_FOV = 0.1563034951686859f, DEPTH = 1000;

class CrSexPage : public CUiCtlInstance {
 public:
  CrSexPage() {
    m_models.SetGrowStep(64);
    for (uint32_t s = 0; s < CR_SEXES; ++s)
      m_views[s] = CharModelViewCreate();
    UiCharLightsAcquire();
  }
  // Quads go before the background materials they were built with. The shared targets are released
  // here too, so CrSexTarget returns null once the page is gone.
  ~CrSexPage() override {
    for (uint32_t s = 0; s < CR_SEXES; ++s) {
      HandleRelease(m_quads[s]);
      HandleRelease(m_backgrounds[s]);
    }
    CrSexTargetsRelease();
    UiCharLightsRelease();
    for (uint32_t s = 0; s < CR_SEXES; ++s)
      HandleRelease(m_views[s]);
  }

  void OnCreate(FrameCreateRecord* create) override {
    ASSERTMSG(create->createParam, "msg.createParam");
    m_context       = reinterpret_cast<CrContext*>(create->createParam);
    // Asked once. Without the capability no targets are made, CardMaterial falls back to the
    // backgrounds and OnRender returns at once.
    m_renderTargets = (GrDeviceGetMetric(nullptr, METRIC_CAPS) & CAPS_RENDER_TARGETS) != 0;
    if (m_renderTargets) {
      // Noted before the targets are made, so a reset that comes later shows as a difference in
      // OnRender.
      m_resetCount = GrDeviceGetResetCount(nullptr);
      CrSexTargetsMake();
    }
    // Must come before the cards, as CardMaterial may hand out a background.
    for (uint32_t s = 0; s < CR_SEXES; ++s)
      BuildBackground(s);
    FrameId cards = CrPageCreateCards(m_frame, CARD_WIDTH, CARD_HEIGHT, -0.2f, 0, 4);
    for (uint32_t s = 0; s < CR_SEXES; ++s)
      CrPageAddCard(cards, CardMaterial(s), MathRect{0, 0, 1, 1}, s, 0, TextEncode(kCardText[s]));
    FrameSendMessage(cards, UI_CARD_MSG_SELECT, (void*)(uintptr_t)CrContextGetSex(m_context), nullptr);
    // Needs the card row, because UpdateViews sends it an enable message for each sex.
    UpdateViews();
    FrameRegisterMessage(m_frame, FRAME_MSG_RENDER);
    FrameRegisterMessage(m_frame, CR_MSG_PROFESSION_CHANGED);
  }

  void OnChildNotify(FrameNotifyRecord* notify) override {
    const UiCardNotify* card = CrPageChoice(m_frame, notify);
    if (!card)
      return;
    // Cards were added in the order of the sexes, so the index is the sex and no lookup is needed.
    CrContextSetSex(m_context, card->index);
    CrPageConfirm(m_frame, card);
  }

  void OnShowChanged(uint32_t shown) override {
    if (shown)
      CrPageRestartFade(m_frame);
  }

  // While the page is hidden nothing is drawn and m_resetCount stays as it is, so a reset during
  // that time is noticed on the first visible frame.
  void OnRender(FrameRenderRecord* render) override {
    if (!m_renderTargets || !FrameIsVisible(m_frame))
      return;
    const uint32_t resets = GrDeviceGetResetCount(nullptr);
    if (resets != m_resetCount) {
      m_resetCount = resets;
      // Released first because CrSexTargetsMake keeps targets that exist and would leave the ones
      // from before the reset in place. The cards then need new materials, which are the
      // backgrounds if the make was refused.
      CrSexTargetsRelease();
      CrSexTargetsMake();
      for (uint32_t s = 0; s < CR_SEXES; ++s) {
        UiCardMaterialMsg material = {s, CardMaterial(s)};
        FrameSendMessage(CrPageCards(m_frame), UI_CARD_MSG_SET_MATERIAL, &material, nullptr);
      }
    }
    // After a refused make the cards stay on their backgrounds, and the make is tried again once
    // the reset count moves.
    if (!CrSexTarget(0))
      return;
    for (uint32_t s = 0; s < CR_SEXES; ++s)
      RenderCard(s, render->elapsed);
  }

  void UpdateViews() {
    // Picks the chapter whose default outfit is worn. In PvP it comes from the race, so race 0
    // dresses as chapter 1; otherwise a chapter of 0 counts as 1.
    uint32_t chapter = CrContextIsPvp(m_context) ? CrContextGetRace(m_context) + 1 : CrContextGetChapter(m_context);
    if (!chapter)
      chapter = 1;
    const uint32_t color = CrContextGetSlotColor(m_context, 0);
    for (uint32_t s = 0; s < CR_SEXES; ++s) {
      CharModelViewSetAppearance(m_views[s], CrContextGetAppearanceForSex(m_context, s));
      CharModelViewDressDefault(m_views[s], chapter, color);
      FrameSendMessage(CrPageCards(m_frame), UI_CARD_MSG_ENABLE, (void*)(uintptr_t)s, nullptr);
    }
  }

 private:
  // Testing the texture is enough: CrSexTargetsMake leaves a material beside each texture or
  // releases both.
  HGrMaterial CardMaterial(uint32_t s) const { return CrSexTarget(s) ? CrSexTargetMaterial(s) : m_backgrounds[s]; }

  // Builds a quad that fills the whole target. Its transforms are captured here under identity
  // world and view and a -1..1 projection, so the camera RenderCard sets later does not move it.
  // The early returns stand before the pushes, which keeps the transform stacks balanced, and
  // leave m_quads[s] null, which RenderCard checks.
  void BuildBackground(uint32_t s) {
    m_backgrounds[s] = CrPagePictureMaterial(kBackground[s], 0, BACKGROUND_MATERIAL_FLAGS, BACKGROUND_SORT);
    if (!m_backgrounds[s])
      return;
    m_quads[s] = GrBuildQuad(MathRect{-1, -1, 1, 1}, 0, 1, m_backgrounds[s]);
    if (!m_quads[s])
      return;
    const unsigned transforms[] = {GR_TRANSFORM_WORLD, GR_TRANSFORM_VIEW, GR_TRANSFORM_PROJECTION};
    for (unsigned t : transforms) {
      GrTransformPush(t);
      GrTransformIdentity(t);
    }
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, MathRect{-1, -1, 1, 1}, 1);
    GrModelSetTransform(m_quads[s], 0);
    GrModelCaptureTransforms(m_quads[s]);
    for (unsigned t : transforms)
      GrTransformPop(t, 1);
  }

  // Points a camera at the view's attach point, collects the character's models, adds the
  // background quad and draws the list into the sex's target. The caller has checked that targets
  // exist.
  void RenderCard(uint32_t s, float elapsed) {
    GrPoint3 at = {0, 0, 0}, direction;
    const bool attached =
        m_views[s] && CharModelViewGetAttachPoints(m_views[s], ATTACH_KEY, &at, &direction, ATTACH_POINTS) != 0;
    // Without an attach point the camera falls back to the origin, and the character's models are
    // dropped further down, so the background is drawn alone.
    if (!attached)
      at = {0, 0, 0};
    const GrPoint3 eye    = {at.x, at.y + EYE_BACK, at.z + EYE_UP};
    const GrPoint3 target = {at.x, at.y, at.z + TARGET_UP};
    const GrPoint3 up     = {0, 0, -1};
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, eye, target, up);
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    // Half the view's width at distance DEPTH: 1000 * tan(0.1563) is about 157.6. With an aspect
    // of 256 / 512 = 0.5 the half height is about 315.2, matching the target's shape.
    const float g      = DEPTH * std::tan(HALF_FOV);
    const float aspect = (float)CR_SEX_TARGET_WIDTH / (float)CR_SEX_TARGET_HEIGHT;
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, MathRect{-g, -g / aspect, g, g / aspect}, DEPTH);
    // The eye and its direction through the middle of the view, for the
    // models' level of detail and facing.
    GrPoint3 viewEye, viewDir;
    GrTransformUnprojectPoint(&viewEye, 0, 0, false);
    GrTransformGetPickRay(&viewDir, 0, 0);
    ModelSetView(viewEye, viewDir);
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);

    m_models.Clear();
    // Stepped even when no attach point was found, so the view still receives the elapsed time.
    if (m_views[s])
      CharModelViewStep(m_views[s], elapsed, &m_models);
    if (attached && m_models.Count()) {
      // Has to run while the camera pushed above is in place, and before the quad joins the list,
      // since the quad must keep the transforms captured in BuildBackground.
      GrModelArrayCaptureTransforms(m_models.Count(), m_models.Ptr());
      UiCharLightsApply(m_models.Count(), m_models.Ptr());
    } else {
      m_models.Clear();
    }
    if (m_quads[s])
      m_models.Add(m_quads[s]);

    // Flushes on both sides keep this pass apart from other drawing, and the null target hands
    // drawing back to the back buffer before the rest of the frame.
    GrDeviceFlush(nullptr);
    GrDeviceSetRenderTarget(nullptr, CrSexTarget(s), true);
    GrDeviceClear(nullptr, CLEAR_COLOR, 0);
    GrDeviceRenderModels(nullptr, m_models.Count(), m_models.Ptr(), 0);
    GrDeviceSetRenderTarget(nullptr, nullptr, true);
    GrDeviceFlush(nullptr);

    // One pop for each push above, in reverse order; an early return added in between would leave
    // the frame's transforms changed.
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
  }

  CrContext*       m_context = nullptr;
  HCharModelView   m_views[CR_SEXES]       = {};
  HGrMaterial      m_backgrounds[CR_SEXES] = {};
  HGrModel         m_quads[CR_SEXES]       = {};
  CArray<HGrModel> m_models;
  bool             m_renderTargets = false;
  uint32_t         m_resetCount    = 0;
};

}  // namespace

int CrSexProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CrSexPage>);
}

// The profession message redresses both views, since the default outfit depends on the context. It
// is answered with 1 even when there is no page to update; other messages take the usual path.
int CrSexRowProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == CR_MSG_PROFESSION_CHANGED) {
    if (hdr->param && *hdr->param)
      static_cast<CrSexPage*>(UiCtlInstanceGet(hdr))->UpdateViews();
    return 1;
  }
  return CrSexProc(hdr, data, result);
}
