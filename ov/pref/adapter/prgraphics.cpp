// The graphics defaults from the first adapter, without a device, and the
// settings recommended for the device in use.
#include "engine/gr/gr.h"
#include "ov/pref/pref.h"

void PrefDetectGraphics(PrefGraphics* out) {
  uint32_t caps = 0, memory = 0;
  GrDeviceGetAdapterInfo(0, 0, 0, nullptr, &caps, &memory);
  PrefDetectGraphicsFrom(caps, memory, 1, 1, out);
}


void PrefGetRecommended(bool queryDevice, uint32_t out[PREF_RECOMMENDED_COUNT]) {
  PrefGraphics g;
  if (queryDevice && GrDeviceIsCreated()) {
    uint32_t caps = GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
    uint32_t memory = GrDeviceGetMetric(nullptr, GR_METRIC_VIDEO_MEMORY);
    PrefDetectGraphicsFrom(caps, memory, GrDeviceGetMetric(nullptr, GR_METRIC_SHADER_LEVEL_A),
                           GrDeviceGetMetric(nullptr, GR_METRIC_SHADER_LEVEL_B), &g);
  } else {
    PrefDetectGraphics(&g);
  }
  out[0] = 0;
  out[1] = g.postProcess ? 1 : 0;
  out[2] = g.reflections;
  out[3] = g.shadowQuality;
  out[4] = g.terrainQuality;
  out[5] = g.textureLod;
}
