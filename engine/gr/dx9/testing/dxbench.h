#pragma once
// A windowed 640 x 480 device for the back end's benchmarks.

#include <cstdio>

#include "engine/gr/dx9/dxint.h"
#include "engine/gr/gr.h"

// The device and its context; none (said on the output) without Direct3D 9.
inline HGrDevice DxBenchOpenDevice(CDxContext** context) {
  HGrDevice device = GrDeviceCreate(0, 0, nullptr);
  if (!device) {
    printf("no Direct3D 9 device\n");
    return nullptr;
  }
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 640);
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 480);
  GrDeviceSetMode(device, GR_MODE_WINDOWED);
  GrDeviceValidate(device);
  *context = IDxContextGet(GrDeviceGetDefaultId());
  return device;
}
