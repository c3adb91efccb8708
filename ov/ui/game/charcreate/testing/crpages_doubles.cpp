#include "ov/ui/game/charcreate/testing/crpages_doubles.h"

#include <cstdio>

#include "base/rtl/handle.h"
#include "engine/frame/testing/doubles.h"
#include "engine/frame/testing/watch.h"
#include "engine/model/model.h"
#include "ov/ui/uicharmodel.h"

namespace {

constexpr uint32_t KEY_VIEW = HandleKey("cmv ");

unsigned s_views   = 0;
unsigned s_flushes = 0;

struct View : CHandleObject {
  std::vector<HGrModel> models;
  bool                  hasAttach = false;
  GrPoint3              attach    = {0, 0, 0};
  View() { ++s_views; }
  ~View() override {
    for (HGrModel m : models)
      HandleRelease(m);
    --s_views;
  }
};

void Call(const char* format, uint32_t a = 0, uint32_t b = 0) {
  char line[64];
  snprintf(line, sizeof(line), format, a, b);
  CrPagesDoubles::Calls().push_back(line);
}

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
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}
size_t CallsOf(const std::string& prefix) {
  size_t n = 0;
  for (const std::string& c : Calls())
    n += c.compare(0, prefix.size(), prefix) == 0;
  return n;
}
std::vector<HCharModelView>& Views() {
  static std::vector<HCharModelView> views;
  return views;
}
int& Lights() {
  static int users = 0;
  return users;
}
void Reset() {
  Caps()            = 0;
  ResetCount()      = 0;
  FailFlush()       = 0;
  RefuseMaterials() = false;
  s_flushes         = 0;
  Calls().clear();
  Views().clear();
  Lights() = 0;
}
void GiveModels(HCharModelView view, const std::vector<HGrModel>& models, const GrPoint3* attach) {
  View* v   = HandleGet<View>(view, KEY_VIEW);
  v->models = models;
  v->hasAttach = attach != nullptr;
  if (attach)
    v->attach = *attach;
}
unsigned LiveViews() { return s_views; }

}  // namespace CrPagesDoubles

uint32_t GrDeviceGetMetric(HGrDevice, unsigned metric) { return metric == 19 ? CrPagesDoubles::Caps() : 0; }
uint32_t GrDeviceGetResetCount(HGrDevice) { return CrPagesDoubles::ResetCount(); }

static bool Flushed(bool ok) {
  Call("flush");
  return ++s_flushes != CrPagesDoubles::FailFlush() && ok;
}
static bool MaterialChecked(bool ok) {
  Call("validate material");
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

HGrTexture GrTextureCreateRenderTarget(const GrDims& dims, bool) { return GrDouble::MakeTexture(dims.width, dims.height); }

void GrDeviceSetRenderTarget(HGrDevice, HGrTexture texture, bool withDepth) {
  if (texture)
    Call("target %u %u", GrDouble::Texture(texture).serial, withDepth ? 1 : 0);
  else
    Call("target back %u", withDepth ? 1 : 0);
}

void ModelSetView(const GrPoint3&, const GrPoint3&) {}

HCharModelView CharModelViewCreate() {
  HCharModelView view = HandleCreate(new View, "HCharModelView", KEY_VIEW);
  CrPagesDoubles::Views().push_back(view);
  return view;
}
void CharModelViewSetAppearance(HCharModelView, uint32_t appearance) { Call("view %x", appearance); }
void CharModelViewDressDefault(HCharModelView, uint32_t chapter, uint32_t color) { Call("dress %u %u", chapter, color); }

uint32_t CharModelViewGetAttachPoints(HCharModelView view, uint32_t, GrPoint3* positions, GrPoint3*, uint32_t capacity) {
  View* v = HandleGet<View>(view, KEY_VIEW);
  if (!v->hasAttach || !capacity)
    return 0;
  positions[0] = v->attach;
  return 1;
}

void CharModelViewStep(HCharModelView view, float, CArray<HGrModel>* models) {
  View* v = HandleGet<View>(view, KEY_VIEW);
  if (models)
    for (HGrModel m : v->models)
      models->Add(m);
}

void UiCharLightsAcquire() { ++CrPagesDoubles::Lights(); }
void UiCharLightsRelease() { --CrPagesDoubles::Lights(); }
void UiCharLightsApply(uint32_t count, const HGrModel*) { Call("lights %u", count); }
