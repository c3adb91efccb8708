// Doubles of the doll's neighbours.
#include "ov/ui/game/controls/testing/gmdoll_doubles.h"

#include <cstdio>

#include "base/rtl/handle.h"
#include "ov/char/charcli.h"
#include "ov/composite/composite.h"
#include "ov/item/itemcli.h"

namespace {

// Stands in for composites and their models behind real handles, so that a test can follow what
// the doll does with them. A composite owns one model, whose state is copied from NextModel() at
// creation and can be changed later through LastModel(). Composite calls append text lines to a
// log in call order, while live counts of both kinds let a test see whether everything was
// released. Handles are checked against their key on use, and a wrong one aborts the program.
constexpr uint32_t KEY_MODEL = HandleKey("mdl ");
// Shared by handed-in and player composites, so the composite functions accept either; a model's
// handle does not pass.
constexpr uint32_t KEY_COMPOSITE = HandleKey("comp");

std::vector<std::string>       s_log;
GmDollDoubles::ModelState      s_next;
// Points into a living CModel and is cleared by its destructor, so it never dangles.
GmDollDoubles::ModelState*     s_last;
bool                           s_noComposites, s_inPlace = true;
// Reset leaves these counts alone, since objects from before it may still be alive. Compare
// against a count taken earlier unless everything has been released.
uint32_t                       s_liveModels, s_liveComposites;
std::map<uint32_t, uint32_t>   s_items;
ItemCliData                    s_data;

// All five numbers are always passed and printf ignores those the format does not use. Formats may
// use only unsigned conversions such as %u and %x.
void Log(const char* format, unsigned a = 0, unsigned b = 0, unsigned c = 0, unsigned d = 0, unsigned e = 0) {
  char line[160];
  std::snprintf(line, sizeof(line), format, a, b, c, d, e);
  s_log.push_back(line);
}

struct CModel : CHandleObject {
  GmDollDoubles::ModelState state;
  std::vector<HGrModel>     grModels;
  explicit CModel(const GmDollDoubles::ModelState& s) : state(s) {
    ++s_liveModels;
    // Four vertices of five floats: the corners of a unit square, each followed by its x and y
    // again. The indices split it into triangles 0 1 2 and 0 2 3.
    const float    vertices[4 * 5] = {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 0, 1};
    const uint16_t indices[6]      = {0, 1, 2, 0, 2, 3};
    uint32_t       argb            = 0xFFFFFFFF;
    for (uint32_t i = 0; i < state.grModels; ++i) {
      HGrGeoset   geoset   = GrGeosetCreate(4, 0x101, vertices, 6, indices, 0);
      HGrMaterial material = GrBuildSpriteColored(&argb, 0, 0);
      grModels.push_back(GrModelCreateSimple(1, &geoset, &material, nullptr, nullptr));
      // The geoset and material handles are closed right after the model is built from them; only
      // the graphics model's handle is kept, for the destructor to close.
      HandleClose(geoset);
      HandleClose(material);
    }
  }
  ~CModel() override {
    // The check matters when an older model dies: LastModel() must go on pointing at the newer
    // one.
    if (s_last == &state)
      s_last = nullptr;
    for (HGrModel m : grModels)
      HandleClose(m);
    --s_liveModels;
  }
};

// The model stays null for NewComposite(false); otherwise the composite holds its own handle and
// releases it on destruction.
struct CComposite : CHandleObject {
  HModel model = nullptr;
  CComposite() { ++s_liveComposites; }
  ~CComposite() override {
    HandleRelease(model);
    --s_liveComposites;
  }
};

// Aborts when HandleGet does not find a model under the key, so misuse stops at the call that
// caused it.
CModel* Model(HModel model) {
  CModel* m = HandleGet<CModel>(model, KEY_MODEL);
  if (!m)
    std::abort();
  return m;
}
// The setters below call this just for its check and ignore the result.
CComposite* Composite(HandleRec* c) {
  CComposite* p = HandleGet<CComposite>(c, KEY_COMPOSITE);
  if (!p)
    std::abort();
  return p;
}

HModel NewModel() {
  // Copies the template, so later changes to NextModel() affect future models only.
  CModel* m = new CModel(s_next);
  s_last    = &m->state;
  return HandleCreate(m, "HModel", KEY_MODEL);
}

}  // namespace

namespace GmDollDoubles {
void Reset() {
  s_log.clear();
  s_next          = ModelState();
  s_noComposites  = false;
  s_inPlace       = true;
  s_items.clear();
}
std::vector<std::string>&     Log() { return s_log; }
ModelState&                   NextModel() { return s_next; }
// Null before the first model and again once the newest is destroyed, even if older ones live on.
// Changes made through it act on the living model at once.
ModelState*                   LastModel() { return s_last; }
bool&                         NoComposites() { return s_noComposites; }
bool&                         AppearanceInPlace() { return s_inPlace; }
std::map<uint32_t, uint32_t>& Items() { return s_items; }
uint32_t                      LiveModels() { return s_liveModels; }
uint32_t                      LiveComposites() { return s_liveComposites; }
// For composites a test makes itself: writes no log line and ignores NoComposites().
HandleRec* NewComposite(bool withModel) {
  CComposite* c = new CComposite;
  if (withModel)
    c->model = NewModel();
  return HandleCreate(c, "HComposite", KEY_COMPOSITE);
}
}  // namespace GmDollDoubles

// ---- composites ----
HCompositePlayer CompositeCreatePlayer(uint32_t flags, uint32_t resolution, uint32_t appearance, const GrPoint3&,
                                       HModel* model, float*) {
  // Logged ahead of the failure check, so refused creations can be counted too.
  Log("create %u %u 0x%x", flags, resolution, appearance);
  // Cleared first, so a caller never sees a stale model after a failed creation.
  if (model)
    *model = nullptr;
  if (s_noComposites)
    return nullptr;
  CComposite* c = new CComposite;
  c->model      = NewModel();
  // The caller gets a duplicate of its own, separate from the handle the composite releases.
  if (model)
    *model = HandleDuplicate(c->model);
  return HandleCreate(c, "HCompositePlayer", KEY_COMPOSITE);
}
HModel CompositeGetModel(HandleRec* composite) {
  CComposite* c = Composite(composite);
  return c->model ? HandleDuplicate(c->model) : nullptr;
}
bool CompositeSetAppearance(HandleRec* composite, uint32_t appearance, float*) {
  Composite(composite);
  // The answer is logged as 1 or 0 after the appearance. The model is left as it was.
  Log("appearance 0x%x %u", appearance, s_inPlace);
  return s_inPlace;
}
void CompositeSetVisibility(HandleRec* composite, uint32_t setBase, uint32_t clearBase, uint32_t setItem,
                            uint32_t clearItem) {
  Composite(composite);
  Log("visibility 0x%x 0x%x 0x%x 0x%x", setBase, clearBase, setItem, clearItem);
}
void CompositeSetTabard(HandleRec* composite, const uint32_t* tabard, uint32_t teamColorId) {
  Composite(composite);
  // Only the first word is logged, and null logs 0, so a missing tabard and one starting with 0
  // look alike.
  Log("tabard %u %u", tabard ? tabard[0] : 0, teamColorId);
}
void CompositeSetTeamColor(HandleRec* composite, uint32_t teamColorId) {
  Composite(composite);
  Log("team %u", teamColorId);
}
void CompositeRemoveEmblem(HandleRec* composite) {
  Composite(composite);
  Log("noemblem");
}
void CompositeSetItem(HandleRec* composite, uint32_t compositeId, uint32_t color, uint32_t colorByte) {
  Composite(composite);
  Log("component %u %u %u", compositeId, color, colorByte);
}
void CompositeSetSlotItem(HandleRec* composite, uint32_t equipSlot, uint32_t itemId, uint32_t color) {
  Composite(composite);
  Log("slot %u %u %u", equipSlot, itemId, color);
}

// ---- items and appearance words ----
bool ItemCliValidate(uint32_t item) { return s_items.count(item) != 0; }
// The item must exist: at() throws for an unknown id, so ItemCliValidate comes first. The record
// is shared and refilled on each call.
const ItemCliData* ItemCliGetData(uint32_t item) {
  s_data       = {};
  s_data.type  = 46;
  s_data.flags = s_items.at(item);
  return &s_data;
}
uint32_t ItemCliGetSlot(uint32_t) { return 0; }
uint32_t ItemCliGetEquipSetMask(uint32_t) { return 0; }
// Fields of 4 bits from bit 0: slot n at bit 4 n.
uint32_t CharCliAppearanceUnpack(uint32_t slot, uint32_t appearance) { return appearance >> (4 * slot) & 15; }
uint32_t CharCliAppearancePack(uint32_t property, uint32_t value, uint32_t appearance) {
  // Clears the field, then sets it from the low 4 bits of the value. Property 2 with value 0x13
  // turns 0xFFFF into 0xF3FF. Properties run from 0 to 7 in the 32-bit word.
  return (appearance & ~(15u << (4 * property))) | (value & 15) << (4 * property);
}

// ---- models ----
bool  ModelIsValid(HModel model) { return Model(model)->state.valid; }
bool  ModelIsPosed(HModel model) { return Model(model)->state.posed; }
float ModelGetScale(HModel model) { return Model(model)->state.scale; }
void  ModelSetScale(HModel model, float scale) {
  Model(model)->state.scale = scale;
  // The log takes unsigned numbers only, so the scale is written in rounded thousandths: 1.25
  // becomes 1250.
  Log("scale %u", (unsigned)(scale * 1000 + 0.5f));
}
void ModelGetBoundCylinder(HModel model, unsigned, float* radius, float* top, float* bottom) {
  const float* c = Model(model)->state.cylinder;
  *radius = c[0], *top = c[1], *bottom = c[2];
}
bool ModelGetCollisionRadius(HModel model, uint32_t kind, GrPoint3* centre, float* radius) {
  CModel* m = Model(model);
  // Both conditions must hold; otherwise the outputs stay untouched. The radius is the one the
  // bound cylinder reports.
  if (kind != 2 || !m->state.kind2)
    return false;
  *centre = m->state.point;
  *radius = m->state.cylinder[0];
  return true;
}
uint32_t ModelGetAttachPoints(HModel model, uint32_t, CArray<GrPoint3>* positions, CArray<GrPoint3>* directions) {
  CModel* m = Model(model);
  if (!m->state.points)
    return 0;
  // Appends to the caller's arrays without clearing them. Whatever was asked for, there is one
  // point, or none when points is off.
  if (positions)
    positions->Add(m->state.point);
  if (directions)
    directions->Add(m->state.vector);
  return 1;
}
void ModelAnimate(HModel model, float seconds, CArray<HGrModel>* grModels, uint32_t flags) {
  CModel* m = Model(model);
  // With this flag the model is only marked as posed: no seconds are recorded and nothing is added
  // to the draw list.
  if (flags & 4) {
    m->state.posed = true;
    return;
  }
  m->state.animated.push_back(seconds);
  if (grModels)
    for (HGrModel g : m->grModels)
      grModels->Add(g);
}
void ModelSetView(const GrPoint3&, const GrPoint3&) {}
void ModelPushViewCopy() {}
void ModelPopView() {}
bool ModelGetTexCacheFlag() { return false; }
// Reports no sequences, so a caller looping over the count does nothing.
void ModelGetActionSequences(HModel, uint32_t, uint32_t* count, uint32_t* first) { *count = *first = 0; }
void ModelPlaySequenceByIndex(HModel, uint32_t, uint32_t) {}
void ModelPlaySequenceById(HModel, uint32_t, uint32_t) {}
bool ModelQuerySequence(HModel, uint32_t, ModelSequenceData* out) {
  *out = {};
  return false;
}
void ModelGetSequences(HModel, CArray<uint32_t>*) {}
void ModelPlayAction(HModel, uint32_t, float, uint32_t) {}
uint32_t ModelRemoveAction(HModel, uint32_t) { return 0; }
