// Recording doubles of the graphics calls the controls add to those of the
// frame system's graphics double.
#include <cstdio>

#include "engine/gr/gr.h"

#include "engine/controls/testing/ctltesting.h"

namespace CtlTesting {

std::vector<std::string>& GrLog() {
  static std::vector<std::string> s_grLog;
  return s_grLog;
}

void Reset() { GrLog().clear(); }

std::vector<std::string>& ImeLog() {
  static std::vector<std::string> s_log;
  return s_log;
}

}  // namespace CtlTesting

// Records the slot and the texture transform it takes.
void GrModelSetTextureTransform(HGrModel, unsigned slot) {
  const GrMatrix* m = GrTransformGetMatrix(GR_TRANSFORM_TEXTURE);
  char            line[256];
  std::snprintf(line, sizeof(line), "texture transform %u: %g %g %g %g / %g %g %g %g / %g %g %g %g", slot,
                m->m[0][0], m->m[0][1], m->m[0][2], m->m[0][3], m->m[1][0], m->m[1][1], m->m[1][2], m->m[1][3],
                m->m[2][0], m->m[2][1], m->m[2][2], m->m[2][3]);
  CtlTesting::GrLog().push_back(line);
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

// The graphics device's input-method commands go to the input-method log.
bool GrDeviceCommand(HGrDevice, unsigned command, uint32_t a, uint32_t) {
  char line[48];
  std::snprintf(line, sizeof(line), "command %u %u", command, a);
  CtlTesting::ImeLog().push_back(line);
  return true;
}
