/*
 * Answers graphics device and character model view calls from memory, so that a test can see what
 * its subject asked for. Flushes and render target changes append lines to one log in call order,
 * and one chosen flush can be made to fail. Views are handle objects made under KEY_VIEW, and the
 * two CharModelView getters look them up with that same key.
 */
#include "ov/ui/testing/strip_doubles.h"

#include <cstdio>

#include "base/rtl/handle.h"
#include "engine/frame/testing/doubles.h"
#include "engine/model/model.h"

namespace {

constexpr uint32_t KEY_VIEW = HandleKey("cmv ");

// Raised and lowered by View's constructor and destructor; Reset leaves it alone, since a view may
// outlive a reset.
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

}  // namespace

namespace StripDoubles {

uint32_t& Caps() {
  static uint32_t caps = 0;
  return caps;
}
unsigned& FailFlush() {
  static unsigned n = 0;
  return n;
}
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}
void Reset() {
  Caps()      = 0;
  FailFlush() = 0;
  s_flushes   = 0;
  Calls().clear();
}
// The model handles are copied with no reference added here, and ~View releases each one, so the
// caller hands over one reference per entry.
HCharModelView MakeView(const std::vector<HGrModel>& models, const GrPoint3* attach) {
  View* v   = new View;
  v->models = models;
  if (attach) {
    v->hasAttach = true;
    v->attach    = *attach;
  }
  return HandleCreate(v, "HCharModelView", KEY_VIEW);
}
unsigned LiveViews() { return s_views; }

}  // namespace StripDoubles

uint32_t GrDeviceGetMetric(HGrDevice, unsigned metric) { return metric == 19 ? StripDoubles::Caps() : 0; }

bool GrDeviceFlush(HGrDevice) {
  StripDoubles::Calls().push_back("flush");
  // The count is raised before the test: with FailFlush() at 2 the first flush succeeds, the
  // second fails and the third succeeds again.
  return ++s_flushes != StripDoubles::FailFlush();
}

HGrTexture GrTextureCreateRenderTarget(const GrDims& dims, bool) { return GrDouble::MakeTexture(dims.width, dims.height); }

void GrDeviceSetRenderTarget(HGrDevice, HGrTexture texture, bool withDepth) {
  char line[64];
  if (texture)
    snprintf(line, sizeof(line), "target %u %d", GrDouble::Texture(texture).serial, withDepth ? 1 : 0);
  else
    snprintf(line, sizeof(line), "target back %d", withDepth ? 1 : 0);
  StripDoubles::Calls().push_back(line);
}

void ModelSetView(const GrPoint3&, const GrPoint3&) {}

uint32_t CharModelViewGetAttachPoints(HCharModelView view, uint32_t, GrPoint3* positions, GrPoint3*, uint32_t capacity) {
  View* v = HandleGet<View>(view, KEY_VIEW);
  if (!v->hasAttach || !capacity)
    return 0;
  positions[0] = v->attach;
  return 1;
}

void CharModelViewGetModels(HCharModelView view, CArray<HGrModel>* models) {
  View* v = HandleGet<View>(view, KEY_VIEW);
  for (HGrModel m : v->models)
    models->Add(m);
}
