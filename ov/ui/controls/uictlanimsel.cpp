// The animated selection frame: a textured band around the frame's
// rectangle whose texture scrolls along the outline, one model on content
// layer 1 scaled to the frame, stepped by a frame timer about 60 times a
// second.
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "ov/ui/controls/uictl.h"

namespace {

// Draws a selection band from one model per frame and moves its texture with a repeating timer. On
// create the procedure builds the model, stores the AnimSelection in the frame's param slot and
// sets the timer. Each timer step advances the offset, hands the model a new texture transform and
// invalidates the frame. A content build then fits the unit-square model to the frame's current
// rectangle. Destroy releases the model and clears the slot, and every message still goes on to
// the next procedure.
enum : uint32_t {
  UI_ART_SELECTION   = 164397,
  LAYER_BAND         = 1,
  TIMER_STEP         = 0,
  BAND_MATERIAL      = 0x31A,
  BAND_MATERIAL_TOP  = 0x800,
  BAND_TEXTURE_OP    = 4,
  BAND_TEXTURE_FLAGS = 0,
  BAND_SORT          = 15,
  BAND_VERTICES      = 10,
};
constexpr float kStep = 0.01666f;

// Owned by the frame through its param slot. offset is a fraction of the outline kept in [0, 1),
// and speed is how much of it is added per unit of elapsed time. A null model is allowed: the
// frame then draws no band.
struct AnimSelection {
  float    offset = 0;
  float    speed  = 0;
  HGrModel model  = nullptr;
};

// Passed raw to GrGeosetCreate, so the field order must match the position and single texture
// coordinate pair named in its format flags.
struct BandVertex {
  float x, y, z, u, v;
};

// A closed band of ten vertices, outer and inner corners in turn, cut
// into the triangles of a strip; v runs from vOuter to vInner.
HGrGeoset Band(float width, float vOuter, float vInner) {
  // The first corner is repeated at the end so that the band closes with u = 1; sharing vertex 0
  // would run u back to 0 along the last side.
  static const float kCorners[5][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};
  static const float kInner[5][2]   = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}, {1, 1}};
  BandVertex         vertices[BAND_VERTICES];
  for (int i = 0; i < 5; ++i) {
    float u             = 0.25f * (float)i;
    vertices[2 * i]     = {kCorners[i][0], kCorners[i][1], 0, u, vOuter};
    // The inner corner lies one width inward on both axes. With width 0.13, corner (0, 1) gets the
    // inner point (0.13, 0.87).
    vertices[2 * i + 1] = {kCorners[i][0] + kInner[i][0] * width, kCorners[i][1] + kInner[i][1] * width, 0, u, vInner};
  }
  uint16_t indices[(BAND_VERTICES - 2) * 3];
  for (uint16_t k = 0; k < BAND_VERTICES - 2; ++k) {
    // Odd triangles swap their last two indices so that all keep the same winding: k = 0 gives 0,
    // 1, 2 and k = 1 gives 1, 3, 2.
    bool even          = (k & 1) == 0;
    indices[3 * k]     = k;
    indices[3 * k + 1] = even ? (uint16_t)(k + 1) : (uint16_t)(k + 2);
    indices[3 * k + 2] = even ? (uint16_t)(k + 2) : (uint16_t)(k + 1);
  }
  return GrGeosetCreate(BAND_VERTICES, GR_FVF_POSITION | GR_FVF_TEXCOORDS(1), vertices,
                        (BAND_VERTICES - 2) * 3, indices, 0);
}

// Returns a model the caller must release, or null when the texture, a material or a geoset cannot
// be made.
HGrModel BuildModel(bool narrow) {
  wchar_t name[3];
  FileIdToName(UI_ART_SELECTION, name);
  HGrTexture texture = GrTextureLoad(name, 0x30);
  if (!texture)
    return nullptr;
  HGrMaterial materials[2];
  unsigned    op         = BAND_TEXTURE_OP;
  uint32_t    flags      = BAND_TEXTURE_FLAGS;
  int32_t     transform  = 0;
  materials[0] = GrMaterialCreate(1, &texture, &op, &flags, nullptr, &transform, BAND_MATERIAL, BAND_SORT);
  materials[1] = GrMaterialCreate(1, &texture, &op, &flags, nullptr, &transform, BAND_MATERIAL | BAND_MATERIAL_TOP,
                                  BAND_SORT);
  HandleRelease(texture);
  // The width is a fraction of the unit square, so thickness follows the frame: 0.12987 on a 200 x
  // 100 frame is about 26 across and 13 up.
  float     width      = narrow ? 0.051948052f : 0.12987013f;
  // Geosets and materials pair by index: the lower half of the v range goes with the material that
  // carries BAND_MATERIAL_TOP.
  HGrGeoset geosets[2] = {Band(width, 0.5f, 1.0f), Band(width, 0.0f, 0.5f)};
  HGrModel  model      = nullptr;
  if (materials[0] && materials[1] && geosets[0] && geosets[1])
    model = GrModelCreateSimple(2, geosets, materials, nullptr, nullptr);
  // Runs after success and failure alike, dropping this function's references to whatever was
  // created.
  for (int i = 0; i < 2; ++i) {
    if (geosets[i])
      HandleRelease(geosets[i]);
    if (materials[i])
      HandleRelease(materials[i]);
  }
  return model;
}

void SetTextureOffset(AnimSelection* anim) {
  if (!anim->model)
    return;
  GrTransformPush(GR_TRANSFORM_TEXTURE);
  GrTransformIdentity(GR_TRANSFORM_TEXTURE);
  // The offset is negated, so a growing offset moves the lookup backwards along u.
  GrTransformTranslate(GR_TRANSFORM_TEXTURE, GrPoint3{-anim->offset, 0, 0});
  GrModelSetTextureTransform(anim->model, 0);
  GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
}

void Content(FrameId frameId, AnimSelection* anim, const FrameBuildRecord* build) {
  if (!(build->layers & (1u << LAYER_BAND)))
    return;
  float w = build->frameRect.x1 - build->frameRect.x0, h = build->frameRect.y1 - build->frameRect.y0;
  // A band scaled by nothing is no band: a frame without area draws none.
  if (!anim->model || !(w > 0 && h > 0)) {
    // Empties the layer, so a band from an earlier build does not stay when the frame loses its
    // area.
    FrameSetLayerModels(frameId, 0, nullptr, LAYER_BAND);
    return;
  }
  GrTransformPush(GR_TRANSFORM_WORLD);
  GrTransformIdentity(GR_TRANSFORM_WORLD);
  GrTransformTranslate(GR_TRANSFORM_WORLD, GrPoint3{build->frameRect.x0, build->frameRect.y0, 0});
  // Together with the translation this maps (0, 0) to the frame's x0, y0 and (1, 1) to its x1, y1.
  GrTransformScale(GR_TRANSFORM_WORLD, GrPoint3{w, h, 1});
  GrModelSetTransform(anim->model, 0);
  GrTransformPop(GR_TRANSFORM_WORLD, 1);
  FrameSetLayerModels(frameId, 1, &anim->model, LAYER_BAND);
}

}  // namespace

int UiCtlAnimSelectionProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  if (!frameId || !hdr->param)
    return FrameCallNextProc(hdr, data, result);
  AnimSelection* anim = reinterpret_cast<AnimSelection*>(*hdr->param);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      ASSERTMSG(!anim, "!obj");
      anim         = new AnimSelection;
      *hdr->param  = reinterpret_cast<uintptr_t>(anim);
      bool narrow  = FrameTestStyles(frameId, UI_ANIM_SELECTION_STYLE_NARROW) != 0;
      anim->speed  = narrow ? 0.2f : 0.5f;
      anim->model  = BuildModel(narrow);
      SetTextureOffset(anim);
      FrameSetTimer(frameId, TIMER_STEP, kStep);
      break;
    }
    case FRAME_MSG_TIMER: {
      const FrameTimerMsg* timer = static_cast<const FrameTimerMsg*>(data);
      if (!anim || timer->timerId != TIMER_STEP)
        break;
      // The timer is set again on each step to keep the scroll running.
      FrameSetTimer(frameId, TIMER_STEP, kStep);
      // Uses the time really elapsed, so a late step does not slow the scroll. At speed 0.5,
      // offset 0.995 plus 0.00833 wraps to about 0.0033.
      anim->offset = std::fmod(anim->offset + anim->speed * timer->elapsed, 1.0f);
      SetTextureOffset(anim);
      FrameInvalidate(frameId);
      break;
    }
    case FRAME_MSG_BUILD_CONTENT:
      if (anim)
        Content(frameId, anim, static_cast<const FrameBuildRecord*>(data));
      break;
    case FRAME_MSG_DESTROY:
      if (anim) {
        if (anim->model)
          HandleRelease(anim->model);
        delete anim;
        *hdr->param = 0;
      }
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
