// Watches of the graphics calls the controls add to those the frame system's
// testing part watches: each goes to the graphics layer, then a note.
#include <cstdio>
#include <map>

#include "engine/gr/gr.h"

#include "engine/controls/testing/ctltesting.h"
#include "engine/frame/testing/doubles.h"
#include "engine/frame/testing/watch.h"

namespace CtlTesting {

// The log is created on first use, so it does not depend on the order in which static objects of
// different files are constructed.
std::vector<std::string>& GrLog() {
  static std::vector<std::string> s_grLog;
  return s_grLog;
}

// Leaves the input-method log and the recorded light handles alone: a light still open before a
// reset is still counted by LiveLights after it.
void Reset() { GrLog().clear(); }

std::vector<std::string>& ImeLog() {
  static std::vector<std::string> s_log;
  return s_log;
}

}  // namespace CtlTesting

namespace {

// The handles made, with the object each named: a closed record names none
// (records are reused late, and a reused one names another object).
std::map<HandleRec*, CHandleObject*> s_lights;

// A failed creation, seen as a null handle, is not recorded. If a record is reused, its entry is
// overwritten with the new object, so the old one no longer counts.
void Made(HandleRec* handle) {
  if (handle)
    s_lights[handle] = handle->object;
}

}  // namespace

// Counts and tidies in one pass: an entry is live while its record still names the object noted at
// creation. After a zone and two lights are made and one light is closed, this returns 2 and the
// map shrinks from 3 entries to 2. It reads records after their handles are closed, so it relies
// on record memory staying readable.
unsigned CtlTesting::LiveLights() {
  unsigned live = 0;
  for (auto it = s_lights.begin(); it != s_lights.end();)
    if (it->first->object == it->second) {
      ++live;
      ++it;
    } else {
      // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
      it = s_lights.erase(it);
    }
  return live;
}

#if OV_GR_WATCH
namespace {

// The 3-D model view's calls go to the frame system's log, so that they read
// in order with its clears, renders and projections.
void Add(const char* format, double a = 0, double b = 0, double c = 0, double d = 0, double e = 0) {
  // All five values are passed whatever the format uses, and printf ignores the surplus. They are
  // doubles, so a format given here may use %g but not %u or %d.
  char line[256];
  std::snprintf(line, sizeof(line), format, a, b, c, d, e);
  GrDouble::Log().push_back(line);
}

// A null device stands for the double's device. The haze, fade and command watches resolve it
// before they make the real call.
HGrDevice Dev(HGrDevice device) { return device ? device : GrDouble::Device(); }

}  // namespace

// Each pair ties a Real and a Watch function to a graphics call by its mangled name. The name
// encodes the parameter types, such as j for unsigned and b for bool, so a changed signature needs
// both the type list and the string changed.
OV_GR_PAIR(void, RealTextureTransform, WatchTextureTransform, (HGrModel, unsigned),
           "_Z26GrModelSetTextureTransformP9HandleRecj")
OV_GR_PAIR(HGrLightZone, RealZoneCreate, WatchZoneCreate, (uint32_t), "_Z17GrLightZoneCreatej")
OV_GR_PAIR(HGrLight, RealLightCreate, WatchLightCreate, (HGrLightZone, unsigned, const uint8_t*, float),
           "_Z19GrLightCreateInZoneP9HandleRecjPKhf")
OV_GR_PAIR(void, RealLightColor, WatchLightColor, (HGrLight, const uint8_t*, float),
           "_Z15GrLightSetColorP9HandleRecPKhf")
OV_GR_PAIR(void, RealLightDirection, WatchLightDirection, (HGrLight, const GrPoint3&, bool),
           "_Z19GrLightSetDirectionP9HandleRecRK8GrPoint3b")
OV_GR_PAIR(void, RealLightEnable, WatchLightEnable, (HGrLight), "_Z13GrLightEnableP9HandleRec")
OV_GR_PAIR(void, RealLightDisable, WatchLightDisable, (HGrLight), "_Z14GrLightDisableP9HandleRec")
OV_GR_PAIR(void, RealZoneSet, WatchZoneSet, (unsigned, const HGrModel*, HGrLightZone),
           "_Z19GrModelLightZoneSetjPKP9HandleRecS0_")
OV_GR_PAIR(void, RealHaze, WatchHaze, (HGrDevice, uint32_t, float, float), "_Z15GrDeviceSetHazeP9HandleRecjff")
OV_GR_PAIR(void, RealFade, WatchFade, (HGrDevice, float, float), "_Z20GrDeviceSetFadeRangeP9HandleRecff")
OV_GR_PAIR(void, RealPushHaze, WatchPushHaze, (HGrDevice), "_Z16GrDevicePushHazeP9HandleRec")
OV_GR_PAIR(void, RealPopHaze, WatchPopHaze, (HGrDevice), "_Z15GrDevicePopHazeP9HandleRec")
OV_GR_PAIR(bool, RealCommand, WatchCommand, (HGrDevice, unsigned, uint32_t, uint32_t),
           "_Z15GrDeviceCommandP9HandleRecjjj")

// The slot and the texture transform it takes.
void WatchTextureTransform(HGrModel model, unsigned slot) {
  // The matrix is read after the real call, and its first three rows of four values are noted.
  // This line goes to the controls' own log, not to the frame system's log that Add writes to.
  RealTextureTransform(model, slot);
  const GrMatrix* m = GrTransformGetMatrix(GR_TRANSFORM_TEXTURE);
  char            line[256];
  std::snprintf(line, sizeof(line), "texture transform %u: %g %g %g %g / %g %g %g %g / %g %g %g %g", slot,
                m->m[0][0], m->m[0][1], m->m[0][2], m->m[0][3], m->m[1][0], m->m[1][1], m->m[1][2], m->m[1][3],
                m->m[2][0], m->m[2][1], m->m[2][2], m->m[2][3]);
  CtlTesting::GrLog().push_back(line);
}

HGrLightZone WatchZoneCreate(uint32_t flags) {
  // Noted ahead of the real call, so anything that call logs itself would follow this line; the
  // light watches note afterwards.
  Add("lightzone %g", flags);
  HGrLightZone zone = RealZoneCreate(flags);
  Made(zone);
  return zone;
}

HGrLight WatchLightCreate(HGrLightZone zone, unsigned type, const uint8_t* color, float intensity) {
  HGrLight light = RealLightCreate(zone, type, color, intensity);
  Made(light);
  Add("light %g %g %g %g %g", type, color[0], color[1], color[2], intensity);
  return light;
}

void WatchLightColor(HGrLight light, const uint8_t* color, float intensity) {
  RealLightColor(light, color, intensity);
  Add("light color %g %g %g %g", color[0], color[1], color[2], intensity);
}

void WatchLightDirection(HGrLight light, const GrPoint3& direction, bool throughWorld) {
  RealLightDirection(light, direction, throughWorld);
  // The bool becomes 1 or 0: direction (0, 0, -1) through the world reads "light direction 0 0 -1
  // 1".
  Add("light direction %g %g %g %g", direction.x, direction.y, direction.z, throughWorld);
}

void WatchLightEnable(HGrLight light) {
  RealLightEnable(light);
  Add("light on");
}

void WatchLightDisable(HGrLight light) {
  RealLightDisable(light);
  Add("light off");
}

void WatchZoneSet(unsigned count, const HGrModel* models, HGrLightZone zone) {
  RealZoneSet(count, models, zone);
  // Only the number of models is noted, not which models or which zone.
  Add("lightzone set %g", count);
}

void WatchHaze(HGrDevice device, uint32_t color, float zNear, float zFar) {
  RealHaze(Dev(device), color, zNear, zFar);
  // %g keeps six significant digits, so a large colour value is rounded: 0xFF102030 reads
  // 4.27925e+09, and colours close to each other can give the same line.
  Add("haze %g %g %g", color, zNear, zFar);
}

void WatchFade(HGrDevice device, float a, float b) {
  RealFade(Dev(device), a, b);
  Add("fade %g %g", a, b);
}

void WatchPushHaze(HGrDevice device) {
  RealPushHaze(Dev(device));
  Add("push haze");
}

void WatchPopHaze(HGrDevice device) {
  RealPopHaze(Dev(device));
  Add("pop haze");
}

// The device's input-method commands go to the input-method log.
bool WatchCommand(HGrDevice device, unsigned command, uint32_t a, uint32_t b) {
  char line[48];
  // The second argument b is passed on but not noted. The longest line, two ten-digit numbers,
  // takes 30 bytes with its terminator and fits the buffer.
  std::snprintf(line, sizeof(line), "command %u %u", command, a);
  CtlTesting::ImeLog().push_back(line);
  return RealCommand(Dev(device), command, a, b);
}
#endif
