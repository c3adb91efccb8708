// The loading screen's picture: a rendered view of the map entered, read
// back from the device and scaled to a texture, and the material pictures
// are shown with.
#include "ov/ui/loading/ldpicture.h"

#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/map/map.h"
#include "ov/ui/loading/ldprogress.h"

namespace {

// Draws the open map from its mission start, reads the frame back from the device and turns it
// into a texture whose sides are powers of two. The pixels pass through two image buffers, one of
// the device's size and one of the size LdPreviewDims gives, and both are freed before the texture
// is returned. A second function wraps a texture in the single-pass material that the loading
// screen draws its picture with.
enum : uint32_t {
  METRIC_WIDTH          = 10,
  METRIC_HEIGHT         = 11,
  PREVIEW_TEXTURE_FLAGS = 48,
  PICTURE_BUFFER_OP     = 7,
  PICTURE_STAGE_VALUE   = 9,
  PICTURE_STAGE_FLAGS   = 0x20612,
  MATERIAL_FLAGS        = 992,
};
constexpr float kFieldOfView = 1.308997f, kFarDistance = 48000.0f;
constexpr float kScaleSharpness = 0.5f;  // Catmull-Rom

}  // namespace

// Both null returns come before the first push and before AvActivate, so they have nothing to
// undo. They leave *outWidth and *outHeight as they were.
HGrTexture LdRenderPreview(uint32_t* outWidth, uint32_t* outHeight) {
  if (!MapIsCreated()) {
    LogMsg(1, "Loading: no map open for the preview, the region's picture is shown");
    return nullptr;
  }
  GrPoint3 eye, target;
  MapGetMissionStart(&eye, &target);
  const uint32_t width = GrDeviceGetMetric(nullptr, METRIC_WIDTH), height = GrDeviceGetMetric(nullptr, METRIC_HEIGHT);
  if (!width || !height)
    return nullptr;
  const GrPoint3 up = {0, 0, -1};
  // The projection and view are pushed here and popped after the flush, so the caller's own are
  // back once the frame is drawn.
  GrTransformPush(GR_TRANSFORM_PROJECTION);
  GrTransformIdentity(GR_TRANSFORM_PROJECTION);
  GrTransformPerspective(GR_TRANSFORM_PROJECTION, kFieldOfView, kFarDistance, (float)width / (float)height,
                         GR_PERSPECTIVE_DIAGONAL);
  GrTransformPush(GR_TRANSFORM_VIEW);
  GrTransformIdentity(GR_TRANSFORM_VIEW);
  GrTransformLookAt(GR_TRANSFORM_VIEW, eye, target, up);
  AvActivate();
  MapRenderToTarget(eye, target, up, nullptr);
  GrDeviceFlush(nullptr);
  GrTransformPop(GR_TRANSFORM_VIEW, 1);
  GrTransformPop(GR_TRANSFORM_PROJECTION, 1);

  // Scaling changes the proportions: 800 by 600 becomes 1024 by 1024. The caller is therefore
  // given the device's size, which still has the right ones.
  const GrDims read = {width, height}, scaled = LdPreviewDims(width, height);
  void*        frameBits  = GrImageAlloc(GR_FORMAT_ARGB_8888, read, 1, nullptr);
  void*        scaledBits = GrImageAlloc(GR_FORMAT_ARGB_8888, scaled, 1, nullptr);
  // The read-back and the scaler take the texels of one level; the texture
  // takes the image's table of levels.
  void*        frameTexels  = static_cast<void**>(frameBits)[0];
  void*        scaledTexels = static_cast<void**>(scaledBits)[0];
  GrDeviceReadFrame(nullptr, GR_FORMAT_ARGB_8888, read, frameTexels);
  GrImageScale(scaledTexels, nullptr, GR_FORMAT_ARGB_8888, scaled, frameTexels, nullptr, GR_FORMAT_ARGB_8888, read,
               kScaleSharpness);
  HGrTexture texture = GrTextureCreate(scaledBits, GR_FORMAT_ARGB_8888, scaled, 1, PREVIEW_TEXTURE_FLAGS);
  GrImageFree(frameBits);
  GrImageFree(scaledBits);
  AvDeactivate();
  *outWidth  = width;
  *outHeight = height;
  return texture;
}

HGrMaterial LdPictureMaterial(HGrTexture texture) {
  const unsigned bufferOp = PICTURE_BUFFER_OP, stages = 1, colorOp = 0, alphaOp = 0;
  const uint32_t argMask = PICTURE_STAGE_VALUE, stageFlags = PICTURE_STAGE_FLAGS;
  return GrMaterialCreatePasses(1, &bufferOp, &stages, 1, &texture, &argMask, &colorOp, &alphaOp, &stageFlags,
                                nullptr, nullptr, MATERIAL_FLAGS, 0);
}

