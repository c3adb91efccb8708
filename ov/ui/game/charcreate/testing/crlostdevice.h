#pragma once
// A lost Direct3D 9 device for the sex page's Wine tests, through the device
// proxy (installed before the device is made).
#include "engine/gr/dx9/testing/dxproxy.h"
#include "engine/gr/gr.h"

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
