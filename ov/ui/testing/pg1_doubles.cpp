/*
 * Imitates the model, composite, item and light calls with counted handle objects, so that tests
 * can check what was made, asked for and closed. ModelCreate and CompositeCreatePlayer copy the
 * s_next template into a new model, and later calls read or change that model's own state through
 * its handle. Link, composite and light calls append text lines to s_log. Constructors and
 * destructors keep the live counts; Reset restores the settings but leaves those counts alone,
 * since the objects they follow may still exist.
 */
#include "ov/ui/testing/pg1_doubles.h"

#include <cstdio>

#include "base/rtl/handle.h"
#include "engine/gr/gr.h"

namespace {

// Each handle type has its own key, and a lookup names the key it expects. Lights and zones share
// the class CLightDouble and differ only by key.
constexpr uint32_t KEY_MODEL = HandleKey("mdl ");
constexpr uint32_t KEY_COMPOSITE = HandleKey("cmpp");
constexpr uint32_t KEY_GRMODEL = HandleKey("grmd");
constexpr uint32_t KEY_LIGHT = HandleKey("grlt");
constexpr uint32_t KEY_ZONE = HandleKey("grlz");

std::vector<std::string>        s_log;
Pg1Doubles::ModelState          s_next;
bool                            s_noModels;
uint32_t                        s_liveModels, s_liveComposites, s_liveGrModels, s_liveLights, s_compositesMade;
HCompositePlayer                s_controlled;
uint32_t                        s_inPlace;
float                           s_boundTop = 1.8f;
bool                            s_texCache;
std::map<uint32_t, ItemCliData> s_items;

// Passes every value as a double, so formats must use %g and not %u or %d; arguments the format
// doesn't use are ignored. %g keeps six significant digits, so 1234567 is logged as 1.23457e+06.
void Add(const char* format, double a = 0, double b = 0, double c = 0, double d = 0) {
  char line[160];
  std::snprintf(line, sizeof(line), format, a, b, c, d);
  s_log.push_back(line);
}

struct CGrModelDouble : CHandleObject {
  CGrModelDouble() { ++s_liveGrModels; }
  ~CGrModelDouble() override { --s_liveGrModels; }
};

struct CModelDouble;
// Points at the newest model without owning it. The model's destructor clears it, so LastModel
// gives null once that model is gone, even if older ones remain.
CModelDouble* s_lastModel;

struct CModelDouble : CHandleObject {
  Pg1Doubles::ModelState state;
  std::vector<HGrModel>  grModels;
  // Makes as many graphics models as the state asks for. Their handles belong to this model and
  // are closed by its destructor, so they count in s_liveGrModels as long as it lives.
  explicit CModelDouble(const Pg1Doubles::ModelState& s) : state(s) {
    ++s_liveModels;
    for (uint32_t i = 0; i < state.grModels; ++i)
      grModels.push_back(HandleCreate(new CGrModelDouble, "HGrModel", KEY_GRMODEL));
  }
  ~CModelDouble() override {
    if (s_lastModel == this)
      s_lastModel = nullptr;
    for (HGrModel m : grModels)
      HandleClose(m);
    --s_liveModels;
  }
};

struct CCompositeDouble : CHandleObject {
  uint32_t appearance;
  explicit CCompositeDouble(uint32_t a) : appearance(a) { ++s_liveComposites; }
  ~CCompositeDouble() override { --s_liveComposites; }
};

struct CLightDouble : CHandleObject {
  CLightDouble() { ++s_liveLights; }
  ~CLightDouble() override { --s_liveLights; }
};

// Finds the state behind a handle and aborts the test when the lookup gives nothing. Some callers
// use it for that check alone and drop the result.
Pg1Doubles::ModelState& State(HModel model) {
  CModelDouble* m = HandleGet<CModelDouble>(model, KEY_MODEL);
  if (!m)
    std::abort();
  return m->state;
}

// Common maker for plain and composite models. The template is copied, so later changes to
// NextModel affect only models made afterwards; its source text is replaced by the given one. With
// NoModels set it returns null and leaves s_lastModel alone.
HModel NewModel(const std::string& source) {
  if (s_noModels)
    return nullptr;
  Pg1Doubles::ModelState state = s_next;
  state.source = source;
  s_lastModel = new CModelDouble(state);
  return HandleCreate(s_lastModel, "HModel", KEY_MODEL);
}

}  // namespace

namespace Pg1Doubles {

void Reset() {
  s_log.clear();
  s_next = ModelState();
  s_noModels = false;
  s_inPlace = 0;
  s_boundTop = 1.8f;
  s_texCache = false;
  s_items.clear();
  s_compositesMade = 0;
  // Gives up the duplicate handle held in s_controlled, which would otherwise keep that composite
  // alive into the next test.
  CompositeSetControlledPlayer(nullptr);
}
bool&                            NoModels() { return s_noModels; }
ModelState&                      NextModel() { return s_next; }
ModelState*                      Model(HModel model) { return model ? &State(model) : nullptr; }
ModelState*                      LastModel() { return s_lastModel ? &s_lastModel->state : nullptr; }
std::vector<std::string>&        Log() { return s_log; }
uint32_t                         LiveModels() { return s_liveModels; }
uint32_t                         LiveComposites() { return s_liveComposites; }
uint32_t                         LiveGrModels() { return s_liveGrModels; }
uint32_t                         LiveLights() { return s_liveLights; }
HCompositePlayer                 Controlled() { return s_controlled; }
uint32_t&                        InPlace() { return s_inPlace; }
uint32_t                         CompositesMade() { return s_compositesMade; }
float&                           BoundTop() { return s_boundTop; }
bool&                            TexCacheFlag() { return s_texCache; }
std::map<uint32_t, ItemCliData>& Items() { return s_items; }

}  // namespace Pg1Doubles

// Models.
HModel ModelCreate(const wchar_t* source, const GrPoint3&, uint32_t, const HGrTexture*) {
  std::string name;
  // Writes each character as its number and a dot, so characters 65 and 66 become "65.66."; this
  // keeps unprintable source strings comparable. A null source gives an empty name.
  for (const wchar_t* p = source; p && *p; ++p)
    name += std::to_string((unsigned)*p) + ".";
  return NewModel(name);
}
void ModelAnimate(HModel model, float seconds, CArray<HGrModel>* grModels, uint32_t) {
  CModelDouble* m = HandleGet<CModelDouble>(model, KEY_MODEL);
  m->state.animated.push_back(seconds);
  // The handles are added without being duplicated, so they still belong to the model and go when
  // it is destroyed. The list is optional; the time step is recorded either way.
  if (grModels)
    for (HGrModel g : m->grModels)
      grModels->Add(g);
}
void ModelGetActionSequences(HModel model, uint32_t actionId, uint32_t* count, uint32_t* first) {
  auto& actions = State(model).actions;
  // The map holds a pair of count and first index for each action. An unknown action gives 0 for
  // both.
  auto  it = actions.find(actionId);
  *count = it == actions.end() ? 0 : it->second.first;
  *first = it == actions.end() ? 0 : it->second.second;
}
bool ModelQuerySequence(HModel model, uint32_t, ModelSequenceData* out) {
  *out = {};
  // Every sequence of a model has the same length, whatever index is asked for.
  out->length = State(model).length;
  return true;
}
void  ModelPlaySequenceByIndex(HModel model, uint32_t index, uint32_t flags) {
  // Keeps the latest flags for each index, while the list below keeps every call in order, repeats
  // included.
  State(model).sequenceFlags[index] = flags;
  State(model).flagged.push_back(index);
}
void  ModelSetPositionDir(HModel model, const GrPoint3& position, const GrPoint3& forward) {
  State(model).position = position;
  State(model).forward = forward;
}
void  ModelAddId(HModel model, uint8_t id) { State(model).ids.push_back(id); }
// A removal goes into the same list as a negative number, so adding and then removing id 7 leaves
// 7, -7 and the order stays visible.
void  ModelRemoveId(HModel model, uint8_t id) { State(model).ids.push_back(-(int)id); }
// Only the low byte is kept, and it is stored in the lod field: 0x1FF is recorded as 255.
void  ModelSetOpacity(HModel model, uint32_t opacity) { State(model).lod = (int)(opacity & 0xFF); }
float ModelGetScale(HModel model) { return State(model).scale; }
// Only kind 2 has a radius, taken from attachRadius. It returns false when that is 0, with the
// radius and any centre still written.
bool  ModelGetCollisionRadius(HModel model, uint32_t kind, GrPoint3* centre, float* radius) {
  *radius = kind == 2 ? State(model).attachRadius : 0.0f;
  if (centre)
    *centre = GrPoint3{0, 0, 0};
  return kind == 2 && *radius != 0.0f;
}
uint32_t ModelGetSkeletonValue(HModel model) { return State(model).skeleton; }
uint32_t ModelGetAttachPoints(HModel model, uint32_t key, GrPoint3* positions, GrPoint3* directions, uint32_t capacity) {
  State(model);
  // A model has two attach points at most, fewer if the caller's arrays are smaller. The key and
  // index are put into the positions: key 5 with room for two gives (5, 0, 0) and (5, 1, 0), so a
  // test can tell which point was used.
  uint32_t count = capacity < 2 ? capacity : 2;
  for (uint32_t i = 0; i < count; ++i) {
    positions[i] = {(float)key, (float)i, 0.0f};
    directions[i] = {0.0f, 0.0f, 1.0f};
  }
  return count;
}
void ModelLink(HModel model, uint32_t key, HModel linked, uint32_t flags) {
  // Called only for its check that the parent handle is valid; the link itself is marked on the
  // linked model.
  State(model);
  State(linked).linked = true;
  Add("link %g %g", key, flags);
}
void ModelUnlink(HModel model, uint32_t, HModel linked) {
  State(model);
  State(linked).linked = false;
  Add("unlink");
}
bool ModelGetTexCacheFlag() { return s_texCache; }
bool GrBoundTestModel(GrBoundTest* test) {
  // Looks up the first model only, so the test must carry at least one. The top is the settable
  // bound and the bottom is 0.
  HandleGet<CGrModelDouble>(test->models[0], KEY_GRMODEL);
  test->radius = test->lowest = 0.0f;
  test->bottom = 0.0f;
  test->top    = s_boundTop;
  return true;
}

// Composites.
HCompositePlayer CompositeCreatePlayer(uint32_t flags, uint32_t resolution, uint32_t appearance, const GrPoint3&,
                                       HModel* model, float*) {
  *model = nullptr;
  // The output is already null here, so a refused request leaves no old model handle behind. Only
  // flags 3 with resolution 0 are accepted, and refusals are not counted in s_compositesMade.
  if (s_noModels || flags != 3 || resolution != 0)
    return nullptr;
  ++s_compositesMade;
  *model = NewModel("composite");
  return HandleCreate(new CCompositeDouble(appearance), "HCompositePlayer", KEY_COMPOSITE);
}
// Works in two ways. With a value pointer it only computes the scale and leaves the composite's
// appearance as it was. Without one it changes the appearance in place, but only while InPlace is
// nonzero, and otherwise returns false.
bool CompositeSetAppearance(HCompositePlayer composite, uint32_t appearance, float* value) {
  CCompositeDouble* c = HandleGet<CCompositeDouble>(composite, KEY_COMPOSITE);
  if (value) {
    // The body size (appearance bits 1-4, signed) scales the character by 5 % a step.
    int body = (int)((appearance >> 1) & 15);
    // Turns the four bits into a signed step: 3 stays 3 and gives 1.15, while 15 becomes -1 and
    // gives 0.95. The lowest, 8, becomes -8 and gives 0.60.
    if (body >= 8)
      body -= 16;
    *value = 1.0f + 0.05f * (float)body;
    return true;
  }
  if (s_inPlace)
    c->appearance = appearance;
  return s_inPlace;
}
// Holds a duplicate of its own, so the controlled composite outlives the caller's handle until
// another call replaces or clears it. The old duplicate is released first, so setting the same
// composite again relies on the caller's handle to keep it alive.
void CompositeSetControlledPlayer(HCompositePlayer composite) {
  if (composite)
    HandleGet<CCompositeDouble>(composite, KEY_COMPOSITE);
  HandleRelease(s_controlled);
  s_controlled = composite ? HandleDuplicate(composite) : nullptr;
}
void CompositeSetItem(HCompositePlayer composite, uint32_t compositeId, uint32_t color, uint32_t flag) {
  HandleGet<CCompositeDouble>(composite, KEY_COMPOSITE);
  Add("setitem %g %g %g", compositeId, color, flag);
}
void CompositeClearItems(HCompositePlayer composite) {
  HandleGet<CCompositeDouble>(composite, KEY_COMPOSITE);
  Add("clearitems");
}
void CompositeSetSlotItem(HCompositePlayer composite, uint32_t slot, uint32_t itemId, uint32_t color) {
  if (!HandleGet<CCompositeDouble>(composite, KEY_COMPOSITE))
    std::abort();
  // The three numbers are the slot, the item id and the colour, in that order; nothing is stored
  // in the composite itself.
  Add("setslot %g %g %g", slot, itemId, color);
}

// Items.
bool ItemCliValidate(uint32_t itemId) { return s_items.count(itemId) != 0; }
// Aborts on an item the test didn't add, so callers must validate first. The pointer leads into
// the map and stays good while other items are added, until its own entry is erased or Reset
// clears the map.
const ItemCliData* ItemCliGetData(uint32_t itemId) {
  auto it = s_items.find(itemId);
  if (it == s_items.end())
    std::abort();
  return &it->second;
}

// Lights.
HGrLightZone GrLightZoneCreate(uint32_t flags) {
  Add("lightzone %g", flags);
  // Zones are counted in s_liveLights together with the lights, so one zone with one light makes
  // LiveLights 2.
  return HandleCreate(new CLightDouble, "HGrLightZone", KEY_ZONE);
}
HGrLight GrLightCreateInZone(HGrLightZone zone, unsigned type, const uint8_t color[3], float intensity) {
  HandleGet<CLightDouble>(zone, KEY_ZONE);
  char line[160];
  // Formats the line itself because the type and colour are printed as integers and the intensity
  // with six decimals.
  std::snprintf(line, sizeof(line), "light %u %u %u %u %.6f", type, color[0], color[1], color[2], intensity);
  s_log.push_back(line);
  return HandleCreate(new CLightDouble, "HGrLight", KEY_LIGHT);
}
void GrLightSetAmbient(HGrLight light, const uint8_t color[3], float intensity) {
  HandleGet<CLightDouble>(light, KEY_LIGHT);
  Add("ambient %g %g %g %g", color[0], color[1], color[2], intensity);
}
void GrLightSetDirection(HGrLight light, const GrPoint3& direction, bool throughWorld) {
  HandleGet<CLightDouble>(light, KEY_LIGHT);
  char line[160];
  std::snprintf(line, sizeof(line), "direction %.6f %.6f %.6f %d", direction.x, direction.y, direction.z,
                throughWorld);
  s_log.push_back(line);
}
// Looks up every model handle and the zone, but logs only the number of models, not which ones.
void GrModelLightZoneSet(unsigned count, const HGrModel* models, HGrLightZone zone) {
  for (unsigned i = 0; i < count; ++i)
    HandleGet<CGrModelDouble>(models[i], KEY_GRMODEL);
  HandleGet<CLightDouble>(zone, KEY_ZONE);
  Add("lightzone set %g", count);
}
