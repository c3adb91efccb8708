/*
 * Records model calls for tests: creating, animating, playing a sequence and setting opacity each
 * append one line of text to a shared log. Creating a model builds a CModel, which makes simple
 * quads through the graphics layer and queues them for render; ModelAnimate then hands out those
 * same handles, and the destructor unqueues and closes them and logs the end. The log, the quad
 * count and the live total are file-wide state, so tests that run one after another share them
 * until Reset.
 */
#include "engine/model/testing/modeldouble.h"

#include <cstdio>

#include "base/rtl/handle.h"

namespace {

constexpr uint32_t KEY_MODEL = HandleKey("mdl ");

std::vector<std::string> s_log;
unsigned                 s_grModelCount = 1;
unsigned                 s_live;

// Numbers travel as doubles and print with %g, so six significant digits survive: flags of 1234567
// would be logged as 1.23457e+06.
void Add(const char* format, double a, double b, double c = 0) {
  char line[128];
  std::snprintf(line, sizeof(line), format, a, b, c);
  s_log.push_back(line);
}

struct CModel : CHandleObject {
  std::vector<HGrModel> grModels;

  CModel() {
    ++s_live;
    const float    vertices[4 * 5] = {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 0, 1};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    uint32_t       argb = 0xFFFFFFFF;
    for (unsigned i = 0; i < s_grModelCount; ++i) {
      HGrGeoset   geoset = GrGeosetCreate(4, 0x101, vertices, 6, indices, 0);
      HGrMaterial material = GrBuildSpriteColored(&argb, 0, 0);
      HGrModel    model = GrModelCreateSimple(1, &geoset, &material, nullptr, nullptr);
      HandleClose(geoset);
      HandleClose(material);
      GrModelQueueRender(1, &model);
      grModels.push_back(model);
    }
  }
  ~CModel() override {
    for (HGrModel model : grModels) {
      // Unqueue while the handle is still held; closing comes after.
      GrModelUnqueueRender(1, &model);
      HandleClose(model);
    }
    --s_live;
    s_log.push_back("free");
  }
};

}  // namespace

HModel ModelCreate(const wchar_t* source, const GrPoint3&, uint32_t flags, const HGrTexture* blitTextures) {
  std::string name;
  // A null source gives an empty name, and the cast keeps plain ASCII text intact.
  for (const wchar_t* p = source; p && *p; ++p)
    name.push_back((char)*p);
  s_log.push_back("create " + name + " " + std::to_string(flags) + " " + (blitTextures ? "blit" : "null"));
  return HandleCreate(new CModel, "HModel", KEY_MODEL);
}

void ModelAnimate(HModel model, float seconds, CArray<HGrModel>* grModels, uint32_t flags) {
  CModel* m = HandleGet<CModel>(model, KEY_MODEL);
  Add("animate %g %g", seconds, flags);
  for (HGrModel g : m->grModels)
    grModels->Add(g);
}

void ModelSetOpacity(HModel model, uint32_t opacity) {
  HandleGet<CModel>(model, KEY_MODEL);
  Add("opacity %g %g", opacity, 0);
}

void ModelPlaySequenceById(HModel model, uint32_t id, uint32_t flags) {
  HandleGet<CModel>(model, KEY_MODEL);
  Add("action %g %g", flags, id);
}

namespace ModelDouble {

std::vector<std::string>& Log() { return s_log; }
unsigned& GrModelCount() { return s_grModelCount; }
unsigned  Live() { return s_live; }
// The live total is left alone: models that still exist decrement it later, and from zero the
// unsigned count would wrap.
void      Reset() {
  s_log.clear();
  s_grModelCount = 1;
}

}  // namespace ModelDouble
