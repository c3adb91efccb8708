// The graphics defaults from the first adapter, without a device.
#include "engine/gr/gr.h"
#include "ov/pref/pref.h"

void PrefDetectGraphics(PrefGraphics* out) {
  uint32_t caps = 0, memory = 0;
  GrDeviceGetAdapterInfo(0, 0, 0, nullptr, &caps, &memory);
  PrefDetectGraphicsFrom(caps, memory, 1, 1, out);
}

