// The store window's background scene.
#include "ov/ui/store/storescene.h"

#include <algorithm>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"

namespace {

const uint32_t kModelFiles[STORE_SCENE_MODEL_COUNT] = {193159, 193156, 296983, 272066, 200569};
enum : uint32_t {
  MODEL_FLAGS       = 130,
  ART_OVERLAY       = 200556,
  OVERLAY_TEX_FLAGS = 0x30,
  OVERLAY_OP        = 7,
  OVERLAY_FLAGS     = 402,
  OVERLAY_SORT      = 992,
  CLEAR_COLOUR_DEPTH = 3,
};
constexpr float kFov = 1.3089970f, kFar = 1000;

}  // namespace

void StoreScene::Create() {
  for (uint32_t k = 0; k < STORE_SCENE_MODEL_COUNT; ++k) {
    wchar_t name[3];
    FileIdToName(kModelFiles[k], name);
    m_models[k] = ModelCreate(name, GrPoint3{0, 0, 0}, MODEL_FLAGS, nullptr);
  }
  // The overlay's texture loads in the background from the start.
  wchar_t name[3];
  FileIdToName(ART_OVERLAY, name);
  m_overlayTexture = GrTextureLoad(name, OVERLAY_TEX_FLAGS);
}

void StoreScene::Destroy() {
  for (HModel& m : m_models) {
    HandleRelease(m);
    m = nullptr;
  }
  ReleaseOverlay();
  HandleRelease(m_overlayTexture);
  m_overlayTexture = nullptr;
}

void StoreScene::SetTheme(const StoreSceneTheme& theme) { StoreSceneSetTargets(&m_springs, theme.colour, theme.model); }

void StoreScene::ReleaseOverlay() {
  HandleRelease(m_overlay);
  m_overlay = nullptr;
}

// The same state and height keep the overlay built: its texture, loaded in
// the background, is held for the scene's life, so that a rebuild never
// waits for it again.
void StoreScene::BuildOverlay(uint32_t state, float windowHeight) {
  if (m_overlay && state == m_overlayState && windowHeight == m_overlayHeight)
    return;
  ReleaseOverlay();
  m_overlayState  = state;
  m_overlayHeight = windowHeight;
  float v[4][5];
  if (!StoreSceneOverlayQuad(state, windowHeight, v))
    return;
  if (!m_overlayTexture) {
    wchar_t name[3];
    FileIdToName(ART_OVERLAY, name);
    m_overlayTexture = GrTextureLoad(name, OVERLAY_TEX_FLAGS);
  }
  HGrTexture     texture  = m_overlayTexture;
  // The UI's material form: texture flags 402, the UI's sort group 992 in
  // the material flags (as the store's art materials).
  const unsigned op       = OVERLAY_OP;
  const uint32_t flags    = OVERLAY_FLAGS;
  HGrMaterial    material = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, OVERLAY_SORT, 0);
  static const uint16_t kIndices[6] = {0, 3, 1, 0, 2, 3};
  HGrGeoset geoset = GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_TEXCOORDS(1), v, 6, kIndices, 0);
  if (geoset && material) {
    m_overlay = GrModelCreateSimple(1, &geoset, &material, nullptr, nullptr);
    if (m_overlay) {
      GrTransformIdentity(GR_TRANSFORM_WORLD);
      GrModelSetTransform(m_overlay, 0);
    }
  }
  HandleRelease(geoset);
  HandleRelease(material);
}

void StoreScene::Render(FrameId frame, float seconds, const MathRect& vp) {
  FrameSetPerspective(frame, kFov, kFar, GR_PERSPECTIVE_DIAGONAL);
  GrTransformIdentity(GR_TRANSFORM_VIEW);
  GrTransformLookAt(GR_TRANSFORM_VIEW, GrPoint3{-60, 0, 0}, GrPoint3{0, 0, 0}, GrPoint3{0, 0, -1});
  GrDeviceSetRenderTarget(nullptr, nullptr, true);
  GrDeviceSetViewport(nullptr, vp);
  GrDeviceClear(nullptr, CLEAR_COLOUR_DEPTH, StoreSceneClearColour(m_springs));
  for (uint32_t k = 0; k < STORE_SCENE_MODEL_COUNT; ++k) {
    if (!m_models[k])
      continue;
    m_list.SetCount(0);
    const uint8_t alpha = StoreSceneOpacityByte(m_springs.opacity[k].value);
    // The model layer blends a drawable by its alpha only in its translucent
    // form, which it takes below full opacity, and lists nothing at 0: its
    // own opacity follows the byte within 1..254, the drawables take the
    // byte itself below.
    ModelSetOpacity(m_models[k], std::clamp<uint32_t>(alpha, 1, 254));
    ModelAnimate(m_models[k], seconds, &m_list, 0);
    if (!m_list.Count())
      continue;
    for (uint32_t i = 0; i < m_list.Count(); ++i)
      GrModelSetAlpha(m_list[i], alpha);
    GrModelArrayCaptureTransforms(m_list.Count(), m_list.Ptr());
    GrDeviceRenderModels(nullptr, m_list.Count(), m_list.Ptr(), 0);
    GrDeviceFlush(nullptr);
  }
  m_list.SetCount(0);
  if (!m_overlay)
    return;
  GrTransformPush(GR_TRANSFORM_PROJECTION);
  GrTransformPush(GR_TRANSFORM_VIEW);
  GrTransformIdentity(GR_TRANSFORM_PROJECTION);
  GrTransformIdentity(GR_TRANSFORM_VIEW);
  const float cx = (vp.x0 + vp.x1) / 2, cy = (vp.y0 + vp.y1) / 2;
  GrTransformOrtho(GR_TRANSFORM_PROJECTION, MathRect{vp.x0 - cx, vp.y0 - cy, vp.x1 - cx, vp.y1 - cy}, 1);
  // The overlay stands at the depth the origin projects to; a depth the
  // projection cannot scale by (0 on an orthographic device form) leaves
  // the scale alone.
  float origin[1][4] = {{0, 0, 0, 1}};
  GrTransformProjectPoints(1, origin);
  const float depth = origin[0][2];
  if (depth > 0 && depth < 10000)
    GrTransformScaleUniform(GR_TRANSFORM_PROJECTION, depth);
  GrTransformTranslate(GR_TRANSFORM_PROJECTION, GrPoint3{-cx, -cy, 0});
  GrTransformTranslate(GR_TRANSFORM_VIEW, GrPoint3{0, 0, 1});
  GrModelCaptureTransforms(m_overlay);
  GrDeviceRenderModels(nullptr, 1, &m_overlay, 0);
  GrDeviceFlush(nullptr);
  GrTransformPop(GR_TRANSFORM_VIEW, 1);
  GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
}
