// Recording doubles of the graphics calls the controls add to those of the
// frame system's graphics double.
#include <cstdio>

#include "engine/gr/gr.h"

#include "engine/controls/testing/ctltesting.h"

void GrTransformSet(unsigned transform, const float* row0, const float* row1, const float* row2) {
  char line[256];
  std::snprintf(line, sizeof(line), "set %u %g %g %g %g / %g %g %g %g / %g %g %g %g", transform, row0[0], row0[1],
                row0[2], row0[3], row1[0], row1[1], row1[2], row1[3], row2[0], row2[1], row2[2], row2[3]);
  CtlTesting::GrLog().push_back(line);
}

void GrModelSetTextureTransform(HGrModel, unsigned slot) {
  CtlTesting::GrLog().push_back("texture transform " + std::to_string(slot));
}

// The 3-D model view's calls go to the frame system's double's log, so that
// they read in order with its clears, renders and projections.
#include "base/rtl/handle.h"
#include "engine/frame/testing/doubles.h"

namespace {

constexpr uint32_t KEY_LIGHT = HandleKey("grlt");
constexpr uint32_t KEY_ZONE = HandleKey("grlz");

unsigned s_liveLights;

struct CLight : CHandleObject {
  CLight() { ++s_liveLights; }
  ~CLight() override { --s_liveLights; }
};

void Add(const char* format, double a = 0, double b = 0, double c = 0, double d = 0, double e = 0, double f = 0,
         double g = 0, double h = 0, double i = 0, double j = 0) {
  char line[256];
  std::snprintf(line, sizeof(line), format, a, b, c, d, e, f, g, h, i, j);
  GrDouble::Log().push_back(line);
}

}  // namespace

void GrTransformPush(unsigned transform) { Add("push %g", transform); }

unsigned GrTransformPop(unsigned transform, unsigned popCount) {
  Add("pop %g %g", transform, popCount);
  return 0;
}

void GrTransformLookAt(unsigned transform, const GrPoint3& eye, const GrPoint3& target, const GrPoint3& up) {
  Add("lookat %g %g %g %g / %g %g %g / %g %g %g", transform, eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x,
      up.y, up.z);
}

HGrLightZone GrLightZoneCreate(uint32_t flags) {
  Add("lightzone %g", flags);
  return HandleCreate(new CLight, "HGrLightZone", KEY_ZONE);
}

HGrLight GrLightCreateInZone(HGrLightZone zone, unsigned type, const uint8_t color[3], float intensity) {
  HandleGet<CLight>(zone, KEY_ZONE);
  Add("light %g %g %g %g %g", type, color[0], color[1], color[2], intensity);
  return HandleCreate(new CLight, "HGrLight", KEY_LIGHT);
}

void GrLightSetColor(HGrLight light, const uint8_t color[3], float intensity) {
  HandleGet<CLight>(light, KEY_LIGHT);
  Add("light color %g %g %g %g", color[0], color[1], color[2], intensity);
}

void GrLightSetDirection(HGrLight light, const GrPoint3& direction, bool throughWorld) {
  HandleGet<CLight>(light, KEY_LIGHT);
  Add("light direction %g %g %g %g", direction.x, direction.y, direction.z, throughWorld);
}

void GrLightEnable(HGrLight light) {
  HandleGet<CLight>(light, KEY_LIGHT);
  Add("light on");
}

void GrLightDisable(HGrLight light) {
  HandleGet<CLight>(light, KEY_LIGHT);
  Add("light off");
}

void GrModelLightZoneSet(unsigned count, const HGrModel* models, HGrLightZone zone) {
  for (unsigned i = 0; i < count; ++i)
    GrDouble::Model(models[i]);
  if (zone)
    HandleGet<CLight>(zone, KEY_ZONE);
  Add("lightzone set %g", count);
}

void GrDeviceSetHaze(HGrDevice, uint32_t color, float zNear, float zFar) { Add("haze %g %g %g", color, zNear, zFar); }
void GrDeviceSetFadeRange(HGrDevice, float a, float b) { Add("fade %g %g", a, b); }
void GrDevicePushHaze(HGrDevice) { Add("push haze"); }
void GrDevicePopHaze(HGrDevice) { Add("pop haze"); }

unsigned CtlTesting::LiveLights() { return s_liveLights; }
