#pragma once
// The sex page's Wine tests: what a material shows, and a lost Direct3D 9
// device through the device proxy (installed before the device is made).
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/dx9/testing/dxproxy.h"
#include "engine/gr/gr.h"

// The material drawn over the whole 640 x 480 frame on black: the frame's
// middle pixel. The transforms are left as they were.
inline uint32_t CrShownMiddle(HGrDevice device, HGrMaterial material) {
  const unsigned transforms[] = {GR_TRANSFORM_PROJECTION, GR_TRANSFORM_VIEW, GR_TRANSFORM_WORLD};
  for (unsigned t : transforms) {
    GrTransformPush(t);
    GrTransformIdentity(t);
  }
  GrTransformOrtho(GR_TRANSFORM_PROJECTION, MathRect{0, 0, 640, 480}, 2);
  GrTransformTranslate(GR_TRANSFORM_VIEW, GrPoint3{0, 0, 1});
  GrDeviceClear(device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, 0xFF000000);
  HGrModel quad   = GrBuildQuad(MathRect{0, 0, 640, 480}, 0, 1, material);
  uint32_t middle = 0;
  if (quad) {
    GrModelSetTransform(quad, 0);
    GrModelCaptureTransforms(quad);
    GrDeviceRenderModels(device, 1, &quad, 0);
    GrDeviceFlush(device);
    std::vector<uint32_t> frame(640 * 480);
    GrDeviceReadFrame(device, GR_FORMAT_ARGB_8888, GrDims{640, 480}, frame.data());
    middle = frame[240 * 640 + 320];
    HandleClose(quad);
  }
  GrDeviceEndFrame(device);
  for (unsigned t : transforms)
    GrTransformPop(t, 1);
  return middle;
}

// The device is lost at the next present and stays lost until
// CrRecoverDevice; a pending setting makes every check of the device try the
// reset.
inline void CrLoseDevice(HGrDevice device) {
  GrDeviceClear(device, DDI_CLEAR_COLOR, 0xFF000000);
  DxProxy::Fail(DxProxy::PRESENT, D3DERR_DEVICELOST, 1);
  GrDeviceEndFrame(device);
  DxProxy::Fail(DxProxy::RESET, D3DERR_DEVICELOST, 0xFFFFFFFF);
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 600);
}
inline void CrRecoverDevice() { DxProxy::Fail(DxProxy::RESET, S_OK, 0); }
