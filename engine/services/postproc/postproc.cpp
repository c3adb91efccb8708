// The post-processing chain: the frame's models drawn into an off-screen
// copy, then a bright pass downsampled to a quarter, blurred twice each way
// and added back (bloom), with saturation and tint, a wave distortion or a
// zoomed trail of the last frame (motion blur).
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/gr/gr.h"
#include "engine/services/postproc/postproc.h"
#include "engine/services/postproc/postprocprog.h"

namespace {

// Draws a frame's models through a chain of full-screen passes that ends in the back buffer.
// PostProcRender takes the passes from the state, lets MakeTargets check the textures, gets the
// scene into texture 3 and hands the steps to Pass, which draws one cached model per slot.
// Textures 1 and 2 are the quarter-size pair for bright pass and blur. PostProcCreateTargets has
// to run first: it requests the textures, builds the quad and looks up the constants. With no pass
// active, or no usable targets, DrawDirect draws the models straight out. s_activeRenderTarget
// must be null whenever a frame starts.
enum : uint32_t {
  SLOT_COMBINE = 0,
  SLOT_DISTORT = 1,
  SLOT_BLUR_H  = 2,
  SLOT_BLUR_V  = 3,
  SLOT_COPY    = 6,
  SLOT_BRIGHT  = 8,
  SLOT_MOTION  = 10,
};
// Indices into s_const and kConstNames; the two must keep the same order, with CONSTS last as
// their count.
enum : uint32_t {
  CONST_BLOOM,
  CONST_BLUR,
  CONST_DISTORT,
  CONST_MOTION,
  CONST_SATURATION,
  CONST_DIMS,
  CONST_TINT,
  CONST_TINT_COMP,
  CONSTS,
};
const char* const kConstNames[CONSTS] = {"BloomAmount",        "BlurParams",    "DistortAFT",
                                         "MotionBlur",         "PostProcSaturation", "ScreenDimsInv",
                                         "PostProcTintColor",  "PostProcTintColorComp"};
constexpr uint32_t kMaterialFlags = 0x3E0;
constexpr uint32_t kClearColor    = 1;
constexpr uint32_t kClearDepth    = 2;
constexpr float    kPi            = 3.14159265358979f;

// Bit i of request asks for texture[i]; index 0 is never created and stands for "no texture". The
// failed flag stays set, stopping further attempts, until PostProcCreateTargets or
// PostProcFreeTargets clears it.
struct Targets {
  bool       failed = false;
  uint32_t   width = 0, height = 0;
  HGrTexture texture[POSTPROC_TARGETS]{};
  uint32_t   resetCount = 0;
  uint32_t   request    = 0;
};
// A pass's model with the inputs it was built from. SlotModel compares these by address and handle
// to decide whether the model can be reused.
struct Slot {
  const PostProcImage* image = nullptr;
  HGrModel             model = nullptr;
  bool                 grid  = false;
  HGrTexture           source[2]{};
};

Targets    s_targets;
// The target last set through SetTarget; null is the back buffer.
HGrTexture s_activeRenderTarget;
HGrGeoset  s_quad, s_grid;
Slot       s_slots[POSTPROC_PASS_SLOTS];
uint32_t   s_const[CONSTS];
HGrModel   s_glow;
uint32_t   s_glowValue;

void Log(const wchar_t* text) { LogMsgW(2, L"Post-processing: %ls", text); }

void ReleaseTargets() {
  for (HGrTexture& t : s_targets.texture) {
    HandleRelease(t);
    t = nullptr;
  }
}

// Textures 1 and 2 are a quarter of each side, rounded down: 1366 x 768 gives 341 x 192.
GrDims DimsOf(uint32_t index) {
  if (index == 1 || index == 2)
    return GrDims{s_targets.width / 4, s_targets.height / 4};
  return GrDims{s_targets.width, s_targets.height};
}

// Corners of the unit square, drawn as two triangles that share the edge between vertices 1 and 2.
void MakeQuad() {
  if (s_quad)
    return;
  const float    v[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  const uint16_t i[6]  = {0, 1, 2, 2, 1, 3};
  s_quad               = GrGeosetCreate(4, GR_FVF_POSITION, v, 6, i, 0);
}

// The same unit square cut into a mesh, for the distortion pass. It is built only when that pass
// first runs. Indices are 16 bits wide, so the side squared may not exceed 65,536.
void MakeGrid() {
  if (s_grid)
    return;
  constexpr uint32_t n = POSTPROC_GRID_SIDE;
  static float       v[POSTPROC_GRID_VERTICES * 3];
  static uint16_t    idx[POSTPROC_GRID_INDICES];
  for (uint32_t r = 0; r < n; ++r)
    for (uint32_t c = 0; c < n; ++c) {
      float* p = v + 3 * (n * r + c);
      p[0]     = (float)c / (n - 1);
      p[1]     = (float)r / (n - 1);
      p[2]     = 0;
    }
  uint32_t k = 0;
  for (uint32_t r = 0; r + 1 < n; ++r)
    for (uint32_t c = 0; c + 1 < n; ++c) {
      const uint16_t a = (uint16_t)(n * r + c);
      // The cell's corners are a, a + 1, a + n and a + n + 1; both triangles share the diagonal
      // from a + 1 to a + n, as in the quad.
      const uint16_t t[6] = {a, (uint16_t)(a + 1), (uint16_t)(a + n), (uint16_t)(a + n), (uint16_t)(a + 1),
                             (uint16_t)(a + n + 1)};
      memcpy(idx + k, t, sizeof(t));
      k += 6;
    }
  s_grid = GrGeosetCreate(POSTPROC_GRID_VERTICES, GR_FVF_POSITION, v, POSTPROC_GRID_INDICES, idx, 0);
}

// Identity world and view; the projection the orthographic one of -1..1 at
// depth 1 (the identity, marked orthographic so the quad is culled as flat
// geometry). The programs write clip positions themselves.
void CaptureIdentity(HGrModel model) {
  for (unsigned t : {GR_TRANSFORM_PROJECTION, GR_TRANSFORM_VIEW, GR_TRANSFORM_WORLD}) {
    GrTransformPush(t);
    GrTransformIdentity(t);
  }
  GrTransformOrtho(GR_TRANSFORM_PROJECTION, MathRect{-1, -1, 1, 1}, 1);
  GrModelSetTransform(model, 0);
  // Captured while the identity transforms are still pushed; the pops below then give the caller's
  // back in reverse order.
  GrModelCaptureTransforms(model);
  for (unsigned t : {GR_TRANSFORM_WORLD, GR_TRANSFORM_VIEW, GR_TRANSFORM_PROJECTION})
    GrTransformPop(t, 1);
}

// The slot's model for the image and sources: kept while nothing changed.
HGrModel SlotModel(uint32_t index, const PostProcImage& image, bool grid, HGrTexture a, HGrTexture b) {
  Slot& s = s_slots[index];
  if (s.model && s.image == &image && s.grid == grid && s.source[0] == a && s.source[1] == b)
    return s.model;
  // The second source goes to the second stage, and the first source fills the others. An image
  // with four textures gets the first source in all of them, whatever b is.
  HGrTexture textures[4] = {a, b ? b : a, a, a};
  if (image.textures == 4)
    textures[1] = a;
  HGrMaterial material = GrMaterialCreateFromData(image.bytes, image.data, image.textures, textures, 0, nullptr,
                                                  kMaterialFlags);
  // The model is created once per slot. Later changes swap only its material and geoset, so the
  // transforms captured at creation stay. If creation fails, the model stays null and the next
  // call tries again.
  if (!s.model) {
    HGrGeoset geoset = grid ? s_grid : s_quad;
    s.model          = GrModelCreateSimple(1, &geoset, &material, nullptr, nullptr);
    if (s.model)
      CaptureIdentity(s.model);
  } else {
    GrModelSetMaterial(s.model, 0, material);
    if (s.grid != grid)
      GrModelSetGeoset(s.model, 0, grid ? s_grid : s_quad);
  }
  HandleRelease(material);
  s.image     = &image;
  s.grid      = grid;
  s.source[0] = a;
  s.source[1] = b;
  return s.model;
}

// Depth goes with the back buffer and the scene.
void SetTarget(HGrTexture target, bool withDepth = false) {
  // Setting the same target again costs nothing. Otherwise the flush comes first, so that draws
  // already queued go to the old target.
  if (target == s_activeRenderTarget)
    return;
  GrDeviceFlush(nullptr);
  GrDeviceSetRenderTarget(nullptr, target, withDepth || target == nullptr);
  s_activeRenderTarget = target;
}

void SetConst(uint32_t which, float x, float y, float z, float w) {
  const float v[4] = {x, y, z, w};
  GrDeviceSetMaterialConstant(nullptr, s_const[which], v);
}

// The dims constants of the sampled target.
void SetDims(uint32_t source, float scale) {
  // Both constants carry the size of one texel of the source: for texture 1 of a 1920 x 1080
  // screen, 1/480 and 1/270. They must be set again whenever the next pass samples a target of
  // another size.
  const GrDims d = DimsOf(source);
  SetConst(CONST_DIMS, 1.0f / d.width, 1.0f / d.height, 0, 0);
  SetConst(CONST_BLUR, 1.0f / d.width, 1.0f / d.height, 0, scale);
}

// Draws one full-screen step from source, and source2 if not 0, into dest (null: the back buffer).
// The caller sets the constants beforehand. The closing flush finishes the draw before the caller
// changes them or samples dest. Without a model the target is still switched, but nothing is
// drawn.
void Pass(uint32_t slot, const PostProcImage& image, bool grid, uint32_t source, uint32_t source2,
          HGrTexture dest) {
  HGrModel model = SlotModel(slot, image, grid, s_targets.texture[source], source2 ? s_targets.texture[source2]
                                                                                    : nullptr);
  SetTarget(dest);
  if (model)
    GrDeviceRenderModels(nullptr, 1, &model, 0);
  GrDeviceFlush(nullptr);
}

// Tries each existing texture as a target; a flush that returns false means it cannot be used. The
// device is set directly, past SetTarget, which is right only while s_activeRenderTarget is null.
// The back buffer is set again on either outcome.
bool Validate() {
  bool ok = true;
  for (uint32_t i : {3u, 4u, 1u, 2u}) {
    if (!s_targets.texture[i])
      continue;
    GrDeviceSetRenderTarget(nullptr, s_targets.texture[i], false);
    if (!GrDeviceFlush(nullptr)) {
      ok = false;
      break;
    }
  }
  GrDeviceSetRenderTarget(nullptr, nullptr, true);
  GrDeviceFlush(nullptr);
  return ok;
}

// Returns false so that MakeTargets can end with it.
bool Fail(const wchar_t* why) {
  Log(why);
  s_targets.failed = true;
  ReleaseTargets();
  return false;
}

bool MakeTargets() {
  ASSERTMSG(!s_activeRenderTarget, "!s_activeRenderTarget");
  if (s_targets.failed)
    return false;
  const uint32_t resets = GrDeviceGetResetCount(nullptr);
  const uint32_t width  = GrDeviceGetMetric(nullptr, GR_METRIC_WIDTH);
  const uint32_t height = GrDeviceGetMetric(nullptr, GR_METRIC_HEIGHT);
  // Same size and a scene texture present: the set can stay. After a device reset it is tested
  // first, and rebuilt only if the test fails.
  if (width == s_targets.width && height == s_targets.height && s_targets.texture[3]) {
    if (resets == s_targets.resetCount)
      return true;
    if (Validate()) {
      s_targets.resetCount = resets;
      return true;
    }
  }
  s_targets.width      = width;
  s_targets.height     = height;
  s_targets.resetCount = resets;
  // Quarter targets of under one pixel, or sides the textures cannot have,
  // fail the set instead of making empty targets.
  if (width < 4 || height < 4 || width > IMG_MAX_SIDE || height > IMG_MAX_SIDE)
    return Fail(L"the back buffer's size does not allow the render targets");
  for (uint32_t i = 1; i < POSTPROC_TARGETS; ++i) {
    if (!(s_targets.request & (1u << i)))
      continue;
    const GrDims d = DimsOf(i);
    // Resizing keeps the handle, so slot models built on this texture still match in SlotModel.
    if (s_targets.texture[i])
      GrTextureResizeRenderTarget(s_targets.texture[i], d, GR_FORMAT_XRGB_8888);
    else
      s_targets.texture[i] = GrTextureCreateRenderTargetEx(d, GR_FORMAT_XRGB_8888, false);
  }
  if (!Validate())
    return Fail(L"the render targets could not be set");
  GrDeviceReset(nullptr);
  // Read again after the reset above, so that this reset does not itself cause a new validation
  // next frame.
  s_targets.resetCount = GrDeviceGetResetCount(nullptr);
  return true;
}

// The device is checked first, so that the metric is not asked for without one.
bool DeviceUsable() { return GrDeviceIsCreated() && GrDeviceGetMetric(nullptr, GR_METRIC_SHADER_QUALITY) != 0; }

// A quad over 0..1 under an orthographic projection of the same rectangle. It is built once and
// kept; DrawDirect gives it a new colour each time.
HGrModel GlowModel() {
  if (s_glow)
    return s_glow;
  HGrTexture     white    = GrTextureCreateColor(0xFFFFFFFF);
  const unsigned op       = 14;
  const uint32_t flags    = 26;
  HGrMaterial    material = GrMaterialCreate(1, &white, &op, &flags, nullptr, nullptr, kMaterialFlags, 15);
  HandleRelease(white);
  HGrGeoset geoset = GrBuildQuadGeoset(MathRect{0, 0, 1, 1}, 0, 1);
  s_glow           = GrModelCreateSimple(1, &geoset, &material, nullptr, nullptr);
  HandleRelease(geoset);
  HandleRelease(material);
  if (!s_glow)
    return nullptr;
  for (unsigned t : {GR_TRANSFORM_PROJECTION, GR_TRANSFORM_VIEW, GR_TRANSFORM_WORLD}) {
    GrTransformPush(t);
    GrTransformIdentity(t);
  }
  GrTransformOrtho(GR_TRANSFORM_PROJECTION, MathRect{0, 0, 1, 1}, 1);
  GrModelSetTransform(s_glow, 0);
  GrModelCaptureTransforms(s_glow);
  for (unsigned t : {GR_TRANSFORM_WORLD, GR_TRANSFORM_VIEW, GR_TRANSFORM_PROJECTION})
    GrTransformPop(t, 1);
  return s_glow;
}

// The path without render targets: bloom is replaced by one evenly coloured quad, added last to a
// copy of the list so that it is drawn after the models.
void DrawDirect(const HGrModel* models, uint32_t count, uint32_t clear, uint32_t clearArgb, bool glow) {
  const PostProcState& st = PostProcGetState();
  s_glowValue             = 0;
  CArray<HGrModel> list;
  list.Add(count, models);
  if (glow && st.curBloom > 0) {
    const float   k = st.bloomAddSmooth ? 0.125f : 0.25f;
    // A bloom of 0.5 without the smooth mode gives 0.5 * 0.25 * 255 + 128 = 159.875, so 159; the
    // cap of 255 is reached just under 2.
    const float   g = std::floor(st.curBloom * k * 255.0f + 128.0f);
    const uint32_t v = !(g < 255.0f) ? 255u : g > 0 ? (uint32_t)g : 0u;
    if (HGrModel quad = GlowModel()) {
      s_glowValue = v;
      // The same byte in all four channels, alpha included: 159 becomes 0x9F9F9F9F.
      GrModelSetSubmodelColor(quad, v << 24 | v << 16 | v << 8 | v);
      list.Add(quad);
    }
  }
  GrDeviceClear(nullptr, clear, clearArgb);
  GrDeviceRenderModels(nullptr, list.Count(), list.Ptr(), 0);
  GrDeviceFlush(nullptr);
}

}  // namespace

void PostProcCreateTargets(uint32_t flags) {
  MakeQuad();
  // Requests add up over calls, and clearing the flag gives a failed set another try.
  s_targets.request |= flags;
  s_targets.failed = false;
  MakeTargets();
  for (uint32_t i = 0; i < CONSTS; ++i)
    s_const[i] = GrMatConstGet(kConstNames[i]);
}

void PostProcFreeTargets() {
  // The models go before the geosets and textures they were built from. The requests are dropped
  // too, so targets come back only through PostProcCreateTargets.
  for (Slot& s : s_slots) {
    HandleRelease(s.model);
    s = Slot{};
  }
  HandleRelease(s_quad);
  HandleRelease(s_grid);
  s_quad = s_grid = nullptr;
  ReleaseTargets();
  s_targets            = Targets{};
  s_activeRenderTarget = nullptr;
  HandleRelease(s_glow);
  s_glow      = nullptr;
  s_glowValue = 0;
}

HGrTexture PostProcGetRenderTarget(uint32_t index) {
  return index && index < POSTPROC_TARGETS ? s_targets.texture[index] : nullptr;
}

bool     PostProcTargetsFailed() { return s_targets.failed; }
HGrModel PostProcGetSlotModel(uint32_t slot) { return slot < POSTPROC_PASS_SLOTS ? s_slots[slot].model : nullptr; }
uint32_t PostProcGetGlowValue() { return s_glowValue; }

void PostProcRender(const HGrModel* models, uint32_t modelCount, const HGrModel* overlays, uint32_t overlayCount,
                    uint32_t clearDepth, uint32_t clearArgb) {
  ASSERTMSG(!s_activeRenderTarget, "!s_activeRenderTarget");
  const PostProcState& st    = PostProcGetState();
  uint32_t             flags = st.activePasses;
  if (overlays && overlayCount)
    flags |= POSTPROC_FLAG_OVERLAYS;
  // Passes and overlays alike count only where the enabled mask allows them.
  flags &= st.enabled;
  const bool usable = DeviceUsable();
  if (!usable || (flags && !MakeTargets()))
    flags = 0;
  // Depth is always cleared; a nonzero clearDepth adds the colour.
  const uint32_t clear = clearDepth ? kClearColor | kClearDepth : kClearDepth;
  if (!flags) {
    DrawDirect(models, modelCount, clear, clearArgb, GrDeviceIsCreated());
    return;
  }
  s_glowValue            = 0;
  HGrTexture scene       = s_targets.texture[3];
  const bool motion      = (flags & POSTPROC_PASS_MOTIONBLUR) != 0;
  // Without multisampling or motion blur the scene is drawn right into texture 3. Otherwise it
  // goes to the back buffer and is copied over afterwards.
  if (!GrDeviceGetMetric(nullptr, GR_METRIC_MULTISAMPLE) && !motion) {
    SetTarget(scene, true);
    GrDeviceClear(nullptr, clear, clearArgb);
    GrDeviceRenderModels(nullptr, modelCount, models, 0);
  } else {
    SetTarget(nullptr);
    GrDeviceClear(nullptr, clear, clearArgb);
    GrDeviceRenderModels(nullptr, modelCount, models, 0);
    if (motion) {
      const float z = st.curMotionBlur[1];
      // A zoom of 1.1 gives 0.05 and 0.9, that is 0..1 mapped to 0.05..0.95 around the centre; a
      // zoom of 1 gives 0 and 1, no change.
      SetConst(CONST_MOTION, (z - 1) / 2, 2 - z, 0, st.curMotionBlur[0]);
      SetDims(3, 1);
      GrDeviceFlush(nullptr);
      // Texture 3 still holds the previous frame here, and the copy below replaces it with the
      // result, trail included. Copying first would lose the trail.
      Pass(SLOT_MOTION, kPostProcImageMotion, false, 3, 0, nullptr);
    }
    GrDeviceFlush(nullptr);
    GrDeviceCopyToTexture(nullptr, scene);
  }
  GrDeviceFlush(nullptr);
  // Tint needs these steps as well, since its final pass also samples texture 1.
  if (flags & (POSTPROC_PASS_BLOOM | POSTPROC_PASS_TINT)) {
    SetDims(3, 1);
    Pass(SLOT_BRIGHT, kPostProcImageBright, false, 3, 0, s_targets.texture[1]);
    // Each blur reads one quarter texture and writes the other, so both rounds end in texture 1,
    // where the final pass looks.
    for (int i = 0; i < 2; ++i) {
      SetDims(1, 1);
      Pass(SLOT_BLUR_H, kPostProcImageBlurH, false, 1, 0, s_targets.texture[2]);
      SetDims(2, 1);
      Pass(SLOT_BLUR_V, kPostProcImageBlurV, false, 2, 0, s_targets.texture[1]);
    }
    // Maps 0..1 to 0.008..0.988; 0.5 becomes 0.498.
    const float bloom = st.curBloom * 0.98f + 0.008f;
    const float sat   = st.curTint[1] * 0.98f + 0.008f;
    SetConst(CONST_BLOOM, bloom, bloom, bloom, bloom);
    SetConst(CONST_SATURATION, sat, sat, sat, sat);
    const float* c = st.curTintColor;
    SetConst(CONST_TINT, c[0], c[1], c[2], st.curTint[0]);
    SetConst(CONST_TINT_COMP, 1 - c[0], 1 - c[1], 1 - c[2], st.curTint[0]);
    // Back to the full size, as the blur left the constants at a quarter.
    SetDims(3, 1);
    // Distortion takes precedence: with it on, neither the tint nor the plain bloom image is
    // drawn.
    if (st.effectFlags & POSTPROC_EFFECT_DISTORTION) {
      float amount, frequency, phase;
      PostProcGetDistortion(&amount, &frequency, &phase);
      MakeGrid();
      // The phase is reduced to less than one full turn: 7 becomes about 0.717.
      SetConst(CONST_DISTORT, amount, frequency * kPi, std::fmod(phase, 2 * kPi), 0);
      Pass(SLOT_DISTORT, kPostProcImageDistort, true, 3, 1, nullptr);
    } else if (flags & POSTPROC_PASS_TINT) {
      // The tint passes have no screen mode: a screen mode left on (the
      // pregame's) with a tint from a script draws them as they are.
      Pass(SLOT_COMBINE, st.curTint[0] <= 0 ? kPostProcImageBloomSaturate : kPostProcImageBloomTint, false, 3, 1,
           nullptr);
    } else {
      Pass(SLOT_COMBINE, st.bloomAddSmooth ? kPostProcImageBloomScreen : kPostProcImageBloomAdd, false, 3, 1,
           nullptr);
    }
  } else if (flags & POSTPROC_FLAG_OVERLAYS) {
    // With overlays only, the scene is copied unchanged to the back buffer. Motion blur alone
    // needs no such step, as its result is already there.
    SetDims(3, 1);
    Pass(SLOT_COPY, kPostProcImageCopy, false, 3, 0, nullptr);
  }
  // Leaves the back buffer set, as the assertion at the next frame's start requires. The overlays
  // are drawn after the passes and so are not affected by them.
  SetTarget(nullptr);
  if (overlays && overlayCount)
    GrDeviceRenderModels(nullptr, overlayCount, overlays, 0);
  GrDeviceFlush(nullptr);
}

// Null for a slot out of range or one whose model has not been built.
const PostProcImage* PostProcGetSlotImage(uint32_t slot) {
  return slot < POSTPROC_PASS_SLOTS && s_slots[slot].model ? s_slots[slot].image : nullptr;
}
