// The device, model and font entry points watched on their way to the
// graphics layer: the frame tests' log of device calls, the models of each
// render call with the transforms in force, what each model was given, and
// the test font as the default one.
#include <cstdarg>
#include <cstdio>
#include <map>

#include "base/rtl/err.h"
#include "engine/frame/testing/doubles.h"
#include "engine/frame/testing/watch.h"
#include "engine/gr/grmodel.h"

namespace {

std::vector<std::string>                         s_log;
// Kept apart from s_log, so ClearLog leaves these lines standing and only ResetWatch empties them.
std::vector<std::string>                         s_cursorCalls;
// One pair for each WatchSetMetric call, repeats included; ResetWatch walks them to put the
// metrics back.
std::vector<std::pair<unsigned, unsigned>>       s_metricsSet;
// Keyed by the address of the layer's object. Entries are never erased here and a map does not
// move its nodes, so the ModelInfo pointers that RenderCalls hands out stay valid.
std::map<const CIGrModel*, GrDouble::ModelInfo>  s_models;
bool                                             s_inFrame;  // cleared or drawn since the frame's end

// The attribute has the compiler check callers' arguments against the format string. A line is cut
// at 255 characters, the size of buf less its terminator.
void Add(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Add(const char* format, ...) {
  char    buf[256];
  va_list args;
  va_start(args, format);
  vsnprintf(buf, sizeof(buf), format, args);
  va_end(args);
  s_log.push_back(buf);
}

// A call on no device is on the tests' one.
HGrDevice Dev(HGrDevice device) { return device ? device : GrDouble::Device(); }

}  // namespace

namespace GrDouble {

std::vector<std::string>& Log() { return s_log; }
// Render calls and transforms are matched by index, so they are emptied together.
void                      ClearLog() {
  s_log.clear();
  RenderCalls().clear();
  RenderTransforms().clear();
}

// The pointers lead into s_models, so they show a model as last refreshed by Model or a watched
// call, not as it stood when rendered.
std::vector<std::vector<const ModelInfo*>>& RenderCalls() {
  static std::vector<std::vector<const ModelInfo*>> s_calls;
  return s_calls;
}

// Entry i holds the view and projection matrices in force at call i of RenderCalls, copied by
// value, so later changes of the matrices do not reach it.
std::vector<RenderTransform>& RenderTransforms() {
  static std::vector<RenderTransform> s_transforms;
  return s_transforms;
}

std::vector<std::string>& CursorCalls() { return s_cursorCalls; }

// The model's parts and counts as the layer holds them; the rest is what the
// watched calls told of it.
ModelInfo& Model(HGrModel model) {
  ASSERTMSG(model, "model handle");
  const CIGrModel* m    = IGrModelGet(model);
  ModelInfo&       info = s_models[m];
  // The parts are read anew on each call, so the lists are emptied first. Fields not set here,
  // such as text, color and captures, keep what the watched calls wrote.
  info.geosets.clear();
  info.materials.clear();
  for (unsigned i = 0; i < m->m_submodelCount; ++i) {
    info.geosets.push_back(m->m_submodel[i].render);
    info.materials.push_back(m->m_submodel[i].material);
  }
  info.userValue      = m->m_tag;
  info.sortKey        = m->m_layer;
  info.cachedCount    = m->m_cachedCount;
  info.renderRefCount = m->m_renderRefCount;
  return info;
}

// A frame a test left open ends; metrics set since the last reset go back
// to 0.
void EndFrame();
void ResetWatch() {
  if (s_inFrame)
    EndFrame();
  ClearLog();
  s_cursorCalls.clear();
  std::vector<std::pair<unsigned, unsigned>> set;
  // Where the entry is wrapped, each GrDeviceSetMetric below runs WatchSetMetric, which appends to
  // s_metricsSet. Walking a swapped-out list keeps the loop off a vector that grows under it.
  set.swap(s_metricsSet);
  for (auto [mode, metric] : set)
    GrDeviceSetMetric(Device(), mode, metric, 0);
  // The resets above have just noted and logged themselves; both traces are dropped so that the
  // next test starts with empty lists.
  s_metricsSet.clear();
  s_log.clear();
}

}  // namespace GrDouble

#if OV_GR_WATCH
// The string is the entry's mangled name: 16 is the length of GrDeviceValidate and P9HandleRec its
// one parameter, a pointer to HandleRec. The linker matches this string alone and compares neither
// the return type nor the parameters declared beside it, so when an entry's signature changes in
// the layer, the string and the declaration must both follow.
OV_GR_PAIR(bool, RealValidate, WatchValidate, (HGrDevice), "_Z16GrDeviceValidateP9HandleRec")
OV_GR_PAIR(void, RealClear, WatchClear, (HGrDevice, uint32_t, uint32_t), "_Z13GrDeviceClearP9HandleRecjj")
OV_GR_PAIR(void, RealViewport, WatchViewport, (HGrDevice, const MathRect&),
           "_Z19GrDeviceSetViewportP9HandleRecRK8MathRect")
OV_GR_PAIR(void, RealSetMetric, WatchSetMetric, (HGrDevice, unsigned, unsigned, uint32_t),
           "_Z17GrDeviceSetMetricP9HandleRecjjj")
OV_GR_PAIR(uint32_t, RealGetMetric, WatchGetMetric, (HGrDevice, unsigned, unsigned),
           "_Z21GrDeviceGetModeMetricP9HandleRecjj")
OV_GR_PAIR(void, RealAdapter, WatchAdapter, (HGrDevice, uint32_t*), "_Z22GrDeviceGetAdapterInfoP9HandleRecPj")
OV_GR_PAIR(void, RealCursor, WatchCursor, (HGrDevice, HGrTexture, const GrPoint2&),
           "_Z17GrDeviceSetCursorP9HandleRecS0_RK8GrPoint2")
OV_GR_PAIR(void, RealRender, WatchRender, (HGrDevice, unsigned, const HGrModel*, unsigned),
           "_Z20GrDeviceRenderModelsP9HandleRecjPKS0_j")
OV_GR_PAIR(void, RealEndFrame, WatchEndFrame, (HGrDevice), "_Z16GrDeviceEndFrameP9HandleRec")
OV_GR_PAIR(HGrModel, RealModelCreate, WatchModelCreate,
           (unsigned, const HGrGeoset*, const HGrMaterial*, const uint32_t*, const uint32_t*),
           "_Z19GrModelCreateSimplejPKP9HandleRecS2_PKjS4_")
OV_GR_PAIR(void, RealSetTransform, WatchSetTransform, (HGrModel, unsigned), "_Z19GrModelSetTransformP9HandleRecj")
OV_GR_PAIR(void, RealCapture, WatchCapture, (HGrModel), "_Z24GrModelCaptureTransformsP9HandleRec")
OV_GR_PAIR(void, RealArrayCapture, WatchArrayCapture, (unsigned, const HGrModel*),
           "_Z29GrModelArrayCaptureTransformsjPKP9HandleRec")
OV_GR_PAIR(void, RealColor, WatchColor, (HGrModel, uint32_t), "_Z23GrModelSetSubmodelColorP9HandleRecj")
OV_GR_PAIR(void, RealAlpha, WatchAlpha, (HGrModel, uint8_t), "_Z15GrModelSetAlphaP9HandleRech")
OV_GR_PAIR(void, RealAllFlags, WatchAllFlags, (HGrModel, uint32_t), "_Z26GrModelSetAllSubmodelFlagsP9HandleRecj")
OV_GR_PAIR(HGrFont, RealCreateDefault, WatchCreateDefault, (), "_Z19GrFontCreateDefaultv")
OV_GR_PAIR(HGrModel, RealBuildText, WatchBuildText,
           (HGrFont, const wchar_t*, const wchar_t*, float, const GrPoint3&, const MathRect&, const uint32_t*,
            uint32_t),
           "_Z20GrFontBuildTextModelP9HandleRecPKwS2_fRK8GrPoint3RK8MathRectPKjj")

bool WatchValidate(HGrDevice device) {
  // Logged before the layer is called, where clear, viewport, metric, render and endframe are
  // logged after.
  Add("validate");
  return RealValidate(Dev(device));
}

void WatchClear(HGrDevice device, uint32_t clearFlags, uint32_t argb) {
  RealClear(Dev(device), clearFlags, argb);
  s_inFrame = true;
  // The colour is logged in decimal: clear flags 1 with 0xFF000000 read "clear 1 4278190080".
  Add("clear %u %u", clearFlags, argb);
}

void WatchViewport(HGrDevice device, const MathRect& r) {
  RealViewport(Dev(device), r);
  // %g drops trailing zeros and keeps six significant digits, so 640.0 is logged as 640.
  Add("viewport %g %g %g %g", r.x0, r.y0, r.x1, r.y1);
}

void WatchSetMetric(HGrDevice device, unsigned mode, unsigned metric, uint32_t value) {
  RealSetMetric(Dev(device), mode, metric, value);
  s_metricsSet.emplace_back(mode, metric);
  Add("metric %u %u %u", mode, metric, value);
}

// Reads leave no line in the log; only a null device is replaced.
uint32_t WatchGetMetric(HGrDevice device, unsigned mode, unsigned metric) {
  return RealGetMetric(Dev(device), mode, metric);
}

void WatchAdapter(HGrDevice device, uint32_t* outFlags) { RealAdapter(Dev(device), outFlags); }

void WatchCursor(HGrDevice device, HGrTexture texture, const GrPoint2& hotSpot) {
  RealCursor(Dev(device), texture, hotSpot);
  if (!texture) {
    s_cursorCalls.push_back("cursor none");
    return;
  }
  char line[64];
  // The texture is named by its serial, a number that does not depend on where its owner lies in
  // memory.
  snprintf(line, sizeof(line), "cursor %u %g %g", GrDouble::Texture(texture).serial, hotSpot.x, hotSpot.y);
  s_cursorCalls.push_back(line);
}

void WatchRender(HGrDevice device, unsigned count, const HGrModel* models, unsigned flags) {
  // The models are described before the layer draws, so the counts read from it, such as
  // renderRefCount, are those from before this call.
  std::vector<const GrDouble::ModelInfo*> call;
  for (unsigned i = 0; i < count; ++i)
    call.push_back(&GrDouble::Model(models[i]));
  GrDouble::RenderCalls().push_back(call);
  // Pushed once per call, right after the model list, which keeps both vectors of equal length.
  GrDouble::RenderTransforms().push_back(
      {*GrTransformGetMatrix(GR_TRANSFORM_VIEW), *GrTransformGetMatrix(GR_TRANSFORM_PROJECTION)});
  RealRender(Dev(device), count, models, flags);
  s_inFrame = true;
  Add("render %u %u", count, flags);
}

void WatchEndFrame(HGrDevice device) {
  RealEndFrame(Dev(device));
  s_inFrame = false;
  Add("endframe");
}

// Goes straight to the layer's own entry, so a frame closed by ResetWatch adds no "endframe" line.
void GrDouble::EndFrame() {
  RealEndFrame(Device());
  s_inFrame = false;
}

// A new model starts afresh, so that a reused address does not inherit.
HGrModel WatchModelCreate(unsigned pairCount, const HGrGeoset* geosets, const HGrMaterial* materials,
                          const uint32_t* enabled, const uint32_t* colors) {
  HGrModel model = RealModelCreate(pairCount, geosets, materials, enabled, colors);
  // A null model is passed back without an entry. The assignment overwrites an old entry in place,
  // so pointers from earlier render calls to the same address then show the new model.
  if (model)
    s_models[IGrModelGet(model)] = GrDouble::ModelInfo{};
  return model;
}

void WatchSetTransform(HGrModel model, unsigned slot) {
  RealSetTransform(model, slot);
  GrDouble::ModelInfo& info = GrDouble::Model(model);
  info.transformSlot        = slot;
  // Copied, because the world matrix is shared state that the next transform change overwrites.
  info.world                = *GrTransformGetMatrix(GR_TRANSFORM_WORLD);
}

void WatchCapture(HGrModel model) {
  RealCapture(model);
  GrDouble::ModelInfo& info = GrDouble::Model(model);
  // Single and array captures raise the same counter, and view holds the matrix of the latest one.
  ++info.captures;
  info.view = *GrTransformGetMatrix(GR_TRANSFORM_VIEW);
}

void WatchArrayCapture(unsigned count, const HGrModel* models) {
  RealArrayCapture(count, models);
  // A model listed twice is counted twice.
  for (unsigned i = 0; i < count; ++i) {
    GrDouble::ModelInfo& info = GrDouble::Model(models[i]);
    ++info.captures;
    info.view = *GrTransformGetMatrix(GR_TRANSFORM_VIEW);
  }
}

// The colour as set, which a model without parts keeps nowhere else.
void WatchColor(HGrModel model, uint32_t argb) {
  RealColor(model, argb);
  GrDouble::ModelInfo& info = GrDouble::Model(model);
  info.color                = argb;
  // The top byte is the alpha: 0x80FF0000 gives 0x80. WatchAlpha keeps the same two fields in step
  // from the other side.
  info.alpha                = (uint8_t)(argb >> 24);
}

void WatchAlpha(HGrModel model, uint8_t alpha) {
  RealAlpha(model, alpha);
  GrDouble::ModelInfo& info = GrDouble::Model(model);
  info.alpha                = alpha;
  // Only the top byte changes: 0xFF112233 with alpha 0x40 becomes 0x40112233. The cast comes
  // before the shift because a uint8_t would be promoted to a signed int, which 0x80 shifted by 24
  // overflows.
  info.color                = (info.color & 0xFFFFFFu) | (uint32_t)alpha << 24;
}

void WatchAllFlags(HGrModel model, uint32_t value) {
  RealAllFlags(model, value);
  // Nothing reads this back from the layer, so it holds the value of the last call.
  GrDouble::Model(model).submodelFlags = value;
}

// The test font stands in for the built-in one.
HGrFont WatchCreateDefault() { return GrDouble::MakeTestFont(true); }

// A text model keeps what it was built from.
HGrModel WatchBuildText(HGrFont font, const wchar_t* textStart, const wchar_t* textEnd, float height,
                        const GrPoint3& origin, const MathRect& lineRect, const uint32_t* argb, uint32_t fontFlags) {
  HGrModel model = RealBuildText(font, textStart, textEnd, height, origin, lineRect, argb, fontFlags);
  if (model) {
    GrDouble::ModelInfo& info = GrDouble::Model(model);
    // Copies the characters up to but not including textEnd, so the note outlives the caller's
    // buffer.
    info.text.assign(textStart, textEnd);
    info.origin    = origin;
    info.lineRect  = lineRect;
    info.height    = height;
    // Only the first colour is kept, and argb must not be null once a model was built.
    info.argb      = *argb;
    info.fontFlags = fontFlags;
  }
  return model;
}
#else
// Without the wrapping nothing sets s_inFrame, so ResetWatch does not get here; the definition is
// still needed for its call to link.
void GrDouble::EndFrame() {
  GrDeviceEndFrame(Device());
  s_inFrame = false;
}
#endif
