/*
 * Test doubles of the character model view and its lights, which draw nothing. CharModelViewCreate
 * puts a View behind a handle and lists it in Views(); GiveModels sets what that view holds, and
 * CharModelViewStep and CharModelViewGetAttachPoints hand it out again. Appearance, dress and
 * light calls are noted as text in Calls(), which CallsOf counts by prefix. These records are
 * function statics, so they carry over from one test to the next until ResetViews clears them.
 */
#include <cstdio>

#include "base/rtl/handle.h"
#include "engine/model/model.h"
#include "ov/ui/game/charcreate/testing/crcards_doubles.h"
#include "ov/ui/uicharmodel.h"

namespace {

constexpr uint32_t KEY_VIEW = HandleKey("cmv ");

// Views constructed less views destroyed, so a test can see through LiveViews whether a view was
// left unreleased.
unsigned s_views = 0;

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

namespace CrPagesDoubles {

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
void Record(const char* format, uint32_t a, uint32_t b) {
  char line[64];
  snprintf(line, sizeof(line), format, a, b);
  Calls().push_back(line);
}
std::vector<HCharModelView>& Views() {
  static std::vector<HCharModelView> views;
  return views;
}
int& Lights() {
  static int users = 0;
  return users;
}
// Only the records are emptied: s_views keeps counting views that are still alive.
void ResetViews() {
  Calls().clear();
  Views().clear();
  Lights() = 0;
}
// The view takes the models over, as its destructor releases each one. A null attach makes
// CharModelViewGetAttachPoints answer 0 points.
void GiveModels(HCharModelView view, const std::vector<HGrModel>& models, const GrPoint3* attach) {
  View* v      = HandleGet<View>(view, KEY_VIEW);
  v->models    = models;
  v->hasAttach = attach != nullptr;
  if (attach)
    v->attach = *attach;
}
unsigned LiveViews() { return s_views; }

}  // namespace CrPagesDoubles

void ModelSetView(const GrPoint3&, const GrPoint3&) {}

HCharModelView CharModelViewCreate() {
  HCharModelView view = HandleCreate(new View, "HCharModelView", KEY_VIEW);
  CrPagesDoubles::Views().push_back(view);
  return view;
}
void CharModelViewSetAppearance(HCharModelView, uint32_t appearance) {
  CrPagesDoubles::Record("view %x", appearance);
}
void CharModelViewDressDefault(HCharModelView, uint32_t chapter, uint32_t color) {
  CrPagesDoubles::Record("dress %u %u", chapter, color);
}

uint32_t CharModelViewGetAttachPoints(HCharModelView view, uint32_t, GrPoint3* positions, GrPoint3*,
                                      uint32_t capacity) {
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
void UiCharLightsApply(uint32_t count, const HGrModel*) { CrPagesDoubles::Record("lights %u", count); }
