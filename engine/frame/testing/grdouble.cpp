#include <cstdarg>
#include <cstring>
#include <cstdio>
#include <map>

#include "base/rtl/err.h"
#include "engine/event/evtgr/evtgr.h"
#include "engine/gr/grgeoset.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grtexture.h"
#include "engine/frame/testing/doubles.h"

namespace {
std::map<std::string, unsigned> s_live;
}  // namespace

// Counts the objects of one kind that are alive.
template <const char* KIND>
struct Counted : CHandleObject {
  Counted() { ++s_live[KIND]; }
  ~Counted() override { --s_live[KIND]; }
};
constexpr char MODEL[] = "model", FONT[] = "font";

struct CGrDevice : CHandleObject {};
struct CGrModel : Counted<MODEL> {
  GrDouble::ModelInfo info;
  ~CGrModel() override {
    for (HGrGeoset g : info.geosets)
      HandleRelease(g);
    for (HGrMaterial m : info.materials)
      HandleRelease(m);
  }
};
struct CGrFont : Counted<FONT> {
  GrDouble::FontInfo info;
};

namespace {

constexpr uint32_t KEY_DEVICE   = HandleKey("grdv");
constexpr uint32_t KEY_MODEL    = HandleKey("grmd");
constexpr uint32_t KEY_MATERIAL = HandleKey("grmt");
constexpr uint32_t KEY_FONT     = HandleKey("grfo");

// The default device lives as long as the test program.
HGrDevice DefaultDevice() {
  static HGrDevice s_device = HandleCreate(new CGrDevice, "HGrDevice", KEY_DEVICE);
  return s_device;
}

bool                     s_attached;
std::vector<std::string> s_log;
uint32_t                 s_adapterFlags = GR_ADAPTER_HW_CURSOR;
std::vector<std::string> s_cursorCalls;
uint32_t                 s_metrics[GR_MODES][GR_METRICS];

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

void ResetTextures();  // the inspector's

std::vector<std::string>& Log() { return s_log; }
void                      ClearLog() {
  s_log.clear();
  RenderCalls().clear();
  RenderTransforms().clear();
}
HGrDevice                 Device() { return DefaultDevice(); }
void                      Reset() {
  s_log.clear();
  ResetTextures();
  RenderCalls().clear();
  RenderTransforms().clear();
  s_attached = false;
  s_cursorCalls.clear();
  memset(s_metrics, 0, sizeof(s_metrics));
}

ModelInfo& Model(HGrModel model) {
  ASSERTMSG(model, "model handle");
  return HandleGet<CGrModel>(model, KEY_MODEL)->info;
}

std::vector<std::vector<const ModelInfo*>>& RenderCalls() {
  static std::vector<std::vector<const ModelInfo*>> s_calls;
  return s_calls;
}

std::vector<RenderTransform>& RenderTransforms() {
  static std::vector<RenderTransform> s_transforms;
  return s_transforms;
}

FontInfo& Font(HGrFont font) { return HandleGet<CGrFont>(font, KEY_FONT)->info; }

float CharWidth(wchar_t ch, float height) {
  if ((unsigned)ch < 32)
    return 0;
  return (unsigned)ch >= 0x1100 ? height : height / 2;
}

unsigned LiveFake(const char* kind) {
  auto it = s_live.find(kind);
  return it == s_live.end() ? 0 : it->second;
}

void SetAdapterFlags(uint32_t flags) { s_adapterFlags = flags; }
std::vector<std::string>& CursorCalls() { return s_cursorCalls; }

}  // namespace GrDouble

// The real geosets take typed ids; no back end of the double ever holds one,
// so no release record is queued.
void* IGrDeviceQueueAlloc(uint32_t, unsigned, uint32_t) {
  ErrAssert("the double's devices hold no ids", __FILE__, __LINE__);
}

void EvtGrAttachDevice(HGrDevice device) {
  ASSERTMSG(!s_attached, "!s_grDevice");
  Dev(device);
  s_attached = true;
  Add("attach");
  if (!GrDeviceValidate(device))
    ErrAssert("Failed to validate Gr device", __FILE__, __LINE__);
}

uint32_t GrDeviceGetModeMetric(HGrDevice device, unsigned mode, unsigned metric) {
  Dev(device);
  ASSERT(mode < GR_MODES && metric < GR_METRICS);
  return s_metrics[mode][metric];
}

void GrDeviceSetMetric(HGrDevice device, unsigned mode, unsigned metric, uint32_t value) {
  Dev(device);
  ASSERT(mode < GR_MODES && metric < GR_METRICS);
  s_metrics[mode][metric] = value;
  Add("metric %u %u %u", mode, metric, value);
}

void GrDeviceGetAdapterInfo(HGrDevice device, uint32_t* outFlags) {
  Dev(device);
  *outFlags = s_adapterFlags;
}

void GrDeviceSetCursor(HGrDevice device, HGrTexture texture, const GrPoint2& hotSpot) {
  Dev(device);
  if (!texture) {
    s_cursorCalls.push_back("cursor none");
    return;
  }
  char line[64];
  snprintf(line, sizeof(line), "cursor %u %g %g", GrDouble::Texture(texture).serial, hotSpot.x, hotSpot.y);
  s_cursorCalls.push_back(line);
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
  std::vector<const GrDouble::ModelInfo*> call;
  for (unsigned i = 0; i < count; ++i) {
    GrDouble::ModelInfo& info = GrDouble::Model(models[i]);
    ASSERTMSG(info.cachedCount, "m_cachedCount");  // drawn only while queued
    call.push_back(&info);
  }
  GrDouble::RenderCalls().push_back(call);
  GrDouble::RenderTransforms().push_back(
      {*GrTransformGetMatrix(GR_TRANSFORM_VIEW), *GrTransformGetMatrix(GR_TRANSFORM_PROJECTION)});
  Add("render %u %u", count, flags);
}

void GrDeviceEndFrame(HGrDevice device) {
  Dev(device);
  Add("endframe");
}

HGrModel GrModelCreateSimple(unsigned pairCount, const HGrGeoset* geosets, const HGrMaterial* materials,
                             const uint32_t*, const uint32_t*) {
  CGrModel* model = new CGrModel;
  for (unsigned i = 0; i < pairCount; ++i) {
    IGrGeosetGet(geosets[i]);
    HandleGetObject(materials[i], KEY_MATERIAL);
    model->info.geosets.push_back(HandleDuplicate(geosets[i]));
    model->info.materials.push_back(HandleDuplicate(materials[i]));
  }
  model->info.alpha         = 255;
  model->info.submodelFlags = 1;
  return HandleCreate(model, "HGrModel", KEY_MODEL);
}

void GrModelSetMaterial(HGrModel model, unsigned part, HGrMaterial material) {
  GrDouble::ModelInfo& info = GrDouble::Model(model);
  ASSERT(part < info.materials.size());
  HandleGetObject(material, KEY_MATERIAL);
  HandleRelease(info.materials[part]);
  info.materials[part] = HandleDuplicate(material);
}
void GrModelSetUserValue(HGrModel model, uint32_t value) { GrDouble::Model(model).userValue = value; }
void GrModelSetSortKey(HGrModel model, uint32_t value) { GrDouble::Model(model).sortKey = value; }
void GrModelSetTransform(HGrModel model, unsigned slot) {
  GrDouble::ModelInfo& info = GrDouble::Model(model);
  info.transformSlot = slot;
  info.world = *GrTransformGetMatrix(GR_TRANSFORM_WORLD);
}
void GrModelCaptureTransforms(HGrModel model) {
  GrDouble::ModelInfo& info = GrDouble::Model(model);
  ASSERTMSG(info.renderRefCount == 0, "m_renderRefCount == 0");
  ++info.captures;
  info.view = *GrTransformGetMatrix(GR_TRANSFORM_VIEW);
}
void GrModelArrayCaptureTransforms(unsigned count, const HGrModel* models) {
  for (unsigned i = 0; i < count; ++i)
    GrModelCaptureTransforms(models[i]);
}
void GrModelSetSubmodelColor(HGrModel model, uint32_t argb) {
  GrDouble::ModelInfo& info = GrDouble::Model(model);
  info.color                = argb;
  info.alpha                = (uint8_t)(argb >> 24);
}
void GrModelSetAlpha(HGrModel model, uint8_t alpha) {
  GrDouble::ModelInfo& info = GrDouble::Model(model);
  info.alpha                = alpha;
  info.color                = (info.color & 0xFFFFFFu) | (uint32_t)alpha << 24;
}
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

// ---------------------------------------------------------------------------
// Fonts

HGrFont GrFontCreate(uint32_t, const GrPoint2& cellExtents) {
  CGrFont* font   = new CGrFont;
  font->info.cell = cellExtents;
  return HandleCreate(font, "HGrFont", KEY_FONT);
}

HGrFont GrFontCreateDefault() {
  CGrFont* font        = new CGrFont;
  font->info.isDefault = true;
  font->info.cell      = GrPoint2{7, 14};
  return HandleCreate(font, "HGrFont", KEY_FONT);
}

void GrFontAddRange(HGrFont font, unsigned firstChar, unsigned lastChar, const wchar_t* fileName) {
  ASSERT(fileName);
  GrDouble::Font(font).ranges.push_back(GrDouble::FontRange{firstChar, lastChar, fileName});
}

void GrFontGetCellSize(GrPoint2* outSize, HGrFont font) { *outSize = GrDouble::Font(font).cell; }

void GrFontMeasure(HGrFont font, const wchar_t* text, unsigned count, float availableWidth, float height, uint32_t,
                   unsigned* outChars, float* outWidth) {
  GrDouble::Font(font);
  ASSERT(text || !count);
  float    width = 0;
  unsigned n     = 0;
  for (; n < count; ++n) {
    float w = GrDouble::CharWidth(text[n], height);
    if (width + w > availableWidth + 0.001f)
      break;
    width += w;
  }
  *outChars = n;
  *outWidth = width;
}

HGrModel GrFontBuildTextModel(HGrFont font, const wchar_t* textStart, const wchar_t* textEnd, float height,
                              const GrPoint3& origin, const MathRect& lineRect, const uint32_t* argb,
                              uint32_t fontFlags) {
  ASSERTMSG(font, "fontPtr");
  GrDouble::Font(font);
  ASSERTMSG(textStart && textEnd >= textStart, "text");
  ASSERTMSG(height > 0, "height > 0");
  CGrModel* model           = new CGrModel;
  model->info.text.assign(textStart, textEnd);
  model->info.origin        = origin;
  model->info.lineRect      = lineRect;
  model->info.height        = height;
  model->info.argb          = *argb;
  model->info.fontFlags     = fontFlags;
  return HandleCreate(model, "HGrModel", KEY_MODEL);
}
