/*
 * Stands in for graphics device calls so that a test can script their answers and see their order.
 * Tests write the settings through the returned references, and the device functions read them at
 * the moment of the call, so a change takes effect at once. Flushes, material checks and target
 * changes pass through Record. Under OV_GR_WATCH the real function runs first and the scripted
 * answer is laid over its result.
 */
#include "ov/ui/game/charcreate/testing/crcards_doubles.h"

#include "engine/frame/testing/doubles.h"
#include "engine/frame/testing/watch.h"

namespace {

unsigned s_flushes = 0;

using CrPagesDoubles::Record;

}  // namespace

namespace CrPagesDoubles {

uint32_t& Caps() {
  static uint32_t caps = 0;
  return caps;
}
uint32_t& ResetCount() {
  static uint32_t count = 0;
  return count;
}
unsigned& FailFlush() {
  static unsigned n = 0;
  return n;
}
bool& RefuseMaterials() {
  static bool refuse = false;
  return refuse;
}
void Reset() {
  Caps()            = 0;
  ResetCount()      = 0;
  FailFlush()       = 0;
  RefuseMaterials() = false;
  // The flush numbering starts over here, so a FailFlush set after Reset counts from the next
  // flush.
  s_flushes         = 0;
  ResetViews();
}

}  // namespace CrPagesDoubles

uint32_t GrDeviceGetMetric(HGrDevice, unsigned metric) { return metric == 19 ? CrPagesDoubles::Caps() : 0; }
uint32_t GrDeviceGetResetCount(HGrDevice) { return CrPagesDoubles::ResetCount(); }

static bool Flushed(bool ok) {
  Record("flush");
  // The count goes up before the comparison, and on a real failure too: with FailFlush() at 2, the
  // first flush passes and the second answers false.
  return ++s_flushes != CrPagesDoubles::FailFlush() && ok;
}
static bool MaterialChecked(bool ok) {
  Record("validate material");
  return !CrPagesDoubles::RefuseMaterials() && ok;
}

#if OV_GR_WATCH
// Flushes and material checks go on to the graphics layer, which asserts
// when they come inside a sub-frame.
OV_GR_PAIR(bool, RealFlush, WatchFlush, (HGrDevice device), "_Z13GrDeviceFlushP9HandleRec")
OV_GR_PAIR(bool, RealValidateMaterial, WatchValidateMaterial, (HGrDevice device, HGrMaterial material),
           "_Z24GrDeviceValidateMaterialP9HandleRecS0_")
bool WatchFlush(HGrDevice device) { return Flushed(RealFlush(device)); }
bool WatchValidateMaterial(HGrDevice device, HGrMaterial material) {
  return MaterialChecked(RealValidateMaterial(device, material));
}
#else
bool GrDeviceFlush(HGrDevice) { return Flushed(true); }
bool GrDeviceValidateMaterial(HGrDevice, HGrMaterial) { return MaterialChecked(true); }
#endif

HGrTexture GrTextureCreateRenderTarget(const GrDims& dims, bool) {
  return GrDouble::MakeTexture(dims.width, dims.height);
}

void GrDeviceSetRenderTarget(HGrDevice, HGrTexture texture, bool withDepth) {
  if (texture)
    Record("target %u %u", GrDouble::Texture(texture).serial, withDepth ? 1 : 0);
  else
    Record("target back %u", withDepth ? 1 : 0);
}

