#include <cstdarg>
#include <cstdio>

#include "base/rtl/err.h"
#include "engine/event/evtgr/evtgr.h"
#include "engine/frame/testing/doubles.h"

struct CGrDevice : CHandleObject {};
struct CGrModel : CHandleObject {
  GrDouble::ModelInfo info;
};
struct CGrGeoset : CHandleObject {};
struct CGrMaterial : CHandleObject {};
struct CGrTexture : CHandleObject {};

namespace {

constexpr uint32_t KEY_DEVICE   = HandleKey("grdv");
constexpr uint32_t KEY_MODEL    = HandleKey("grmd");
constexpr uint32_t KEY_GEOSET   = HandleKey("grgm");
constexpr uint32_t KEY_MATERIAL = HandleKey("grmt");
constexpr uint32_t KEY_TEXTURE  = HandleKey("grtx");

// The default device lives as long as the test program.
HGrDevice DefaultDevice() {
  static HGrDevice s_device = HandleCreate(new CGrDevice, "HGrDevice", KEY_DEVICE);
  return s_device;
}

bool                     s_attached;
std::vector<std::string> s_log;
unsigned                 s_transformDepth[GR_TRANSFORMS];

void Add(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Add(const char* format, ...) {
  char    buf[256];
  va_list args;
  va_start(args, format);
  vsnprintf(buf, sizeof(buf), format, args);
  va_end(args);
  s_log.push_back(buf);
}

CGrDevice* Dev(HGrDevice device) { return HandleGet<CGrDevice>(device ? device : DefaultDevice(), KEY_DEVICE); }

}  // namespace

namespace GrDouble {

std::vector<std::string>& Log() { return s_log; }
void                      ClearLog() { s_log.clear(); }
HGrDevice                 Device() { return DefaultDevice(); }
void                      Reset() {
  s_log.clear();
  s_attached = false;
  for (unsigned& d : s_transformDepth)
    d = 0;
}

ModelInfo& Model(HGrModel model) {
  ASSERTMSG(model, "model handle");
  return HandleGet<CGrModel>(model, KEY_MODEL)->info;
}

}  // namespace GrDouble

void EvtGrAttachDevice(HGrDevice device) {
  ASSERTMSG(!s_attached, "!s_grDevice");
  Dev(device);
  s_attached = true;
  Add("attach");
  if (!GrDeviceValidate(device))
    ErrAssert("Failed to validate Gr device", __FILE__, __LINE__);
}

bool GrDeviceValidate(HGrDevice device) {
  Dev(device);
  Add("validate");
  return true;
}

void GrDeviceClear(HGrDevice device, uint32_t clearFlags, uint32_t argb) {
  Dev(device);
  Add("clear %u %u", clearFlags, argb);
}

void GrDeviceSetViewport(HGrDevice device, const MathRect& r) {
  Dev(device);
  ASSERT(0 <= r.x0 && r.x0 <= r.x1 && r.x1 <= 1 && 0 <= r.y0 && r.y0 <= r.y1 && r.y1 <= 1);
  Add("viewport %g %g %g %g", r.x0, r.y0, r.x1, r.y1);
}

void GrDeviceRenderModels(HGrDevice device, unsigned count, const HGrModel* models, unsigned flags) {
  Dev(device);
  for (unsigned i = 0; i < count; ++i)
    GrDouble::Model(models[i]);
  Add("render %u %u", count, flags);
}

void GrDeviceEndFrame(HGrDevice device) {
  Dev(device);
  Add("endframe");
}

HGrGeoset GrGeosetCreate(unsigned, uint32_t, const void*, unsigned, const uint16_t*, uint32_t) {
  return HandleCreate(new CGrGeoset, "HGrGeoset", KEY_GEOSET);
}

HGrMaterial GrBuildSpriteColored(const uint32_t*, uint32_t, uint32_t) {
  return HandleCreate(new CGrMaterial, "HGrMaterial", KEY_MATERIAL);
}

HGrModel GrModelCreateSimple(unsigned pairCount, const HGrGeoset* geosets, const HGrMaterial* materials,
                             const void*, const void*) {
  CGrModel* model = new CGrModel;
  for (unsigned i = 0; i < pairCount; ++i) {
    HandleGet<CGrGeoset>(geosets[i], KEY_GEOSET);
    HandleGet<CGrMaterial>(materials[i], KEY_MATERIAL);
    model->info.geosets.push_back(geosets[i]);
    model->info.materials.push_back(materials[i]);
  }
  model->info.alpha         = 255;
  model->info.submodelFlags = 1;
  return HandleCreate(model, "HGrModel", KEY_MODEL);
}

void GrModelSetMaterial(HGrModel model, unsigned part, HGrMaterial material) {
  GrDouble::ModelInfo& info = GrDouble::Model(model);
  ASSERT(part < info.materials.size());
  HandleGet<CGrMaterial>(material, KEY_MATERIAL);
  info.materials[part] = material;
}
void GrModelSetUserValue(HGrModel model, uint32_t value) { GrDouble::Model(model).userValue = value; }
void GrModelSetSortKey(HGrModel model, uint32_t value) { GrDouble::Model(model).sortKey = value; }
void GrModelSetTransform(HGrModel model, unsigned slot) { GrDouble::Model(model).transformSlot = slot; }
void GrModelCaptureTransforms(HGrModel model) {
  GrDouble::ModelInfo& info = GrDouble::Model(model);
  ASSERTMSG(info.cachedCount == 0, "m_renderRefCount == 0");
  ++info.captures;
}
void GrModelArrayCaptureTransforms(unsigned count, const HGrModel* models) {
  for (unsigned i = 0; i < count; ++i)
    GrModelCaptureTransforms(models[i]);
}
void GrModelSetAlpha(HGrModel model, uint8_t alpha) { GrDouble::Model(model).alpha = alpha; }
void GrModelSetAllSubmodelFlags(HGrModel model, uint32_t value) { GrDouble::Model(model).submodelFlags = value; }
void GrModelQueueRender(unsigned count, const HGrModel* models) {
  for (unsigned i = 0; i < count; ++i)
    ++GrDouble::Model(models[i]).cachedCount;
}
void GrModelUnqueueRender(unsigned count, const HGrModel* models) {
  for (unsigned i = 0; i < count; ++i) {
    GrDouble::ModelInfo& info = GrDouble::Model(models[i]);
    ASSERT(info.cachedCount);
    --info.cachedCount;
  }
}

HGrTexture GrTextureCreateSolidColor(uint32_t, uint32_t) {
  return HandleCreate(new CGrTexture, "HGrTexture", KEY_TEXTURE);
}

// The frame system resets a transform with an identity and then pushes onto
// it; the double counts the pushes since the last reset.
static void Push(unsigned transform) {
  ASSERT(transform < GR_TRANSFORMS);
  ASSERTMSG(s_transformDepth[transform] != 96, "m_matrixIndex != MATRIX_COUNT");
  ++s_transformDepth[transform];
}

void GrTransformIdentity(unsigned transform) {
  ASSERT(transform < GR_TRANSFORMS);
  s_transformDepth[transform] = 1;
  Add("identity %u", transform);
}

void GrTransformScaleAbout(unsigned transform, const GrPoint3& scale, const GrPoint3& translation) {
  ASSERT(transform < GR_TRANSFORMS && transform != GR_TRANSFORM_VIEW);
  ASSERTMSG(scale.x > 0, "scale.x > 0");
  ASSERTMSG(scale.y > 0, "scale.y > 0");
  ASSERTMSG(scale.z > 0, "scale.z > 0");
  Push(transform);
  Add("scale %u %g %g %g / %g %g %g", transform, scale.x, scale.y, scale.z, translation.x, translation.y,
      translation.z);
}

void GrTransformTranslate(unsigned transform, const GrPoint3& p) {
  Push(transform);
  Add("translate %u %g %g %g", transform, p.x, p.y, p.z);
}

void GrTransformPerspective(unsigned transform, float fov, float zFar, float aspect, EGrPerspectiveType type) {
  ASSERT(transform < GR_TRANSFORMS);
  Add("perspective %u %g %g %g %d", transform, fov, zFar, aspect, (int)type);
}

float GrTransformConvertFov(float fov, float, EGrPerspectiveType, EGrPerspectiveType) { return fov * 2; }

void GrTransformProject(GrPoint3* out, float x, float y, unsigned flags) {
  float s = flags ? 1.0f : 1.0f / 1024;
  *out    = GrPoint3{x * s, y * s, 0};
}
