// Models: submodels of geometry and material, their world transforms
// combined per vertex group, texture transforms, material constants, the
// captured transform state and light zone, hit tests, and what the back end
// reads of them by id.
#include "engine/gr/grmodel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/propctx.h"
#include "engine/gr/grcloth.h"
#include "engine/gr/grdynaset.h"
#include "engine/gr/grgeoset.h"
#include "engine/gr/grmaterial.h"

namespace {

// Each handle carries the key of its kind, so a handle of another kind is turned away before its
// object is used.
constexpr uint32_t KEY_MODEL = HandleKey("grmd"), KEY_GEOMETRY = HandleKey("grgm"), KEY_ZONE = HandleKey("grlz");
// The highest vertex index is then 65535, the largest that 16 bits hold.
constexpr uint32_t MAX_MERGED_VERTICES = 65536;
constexpr unsigned MAX_TRANSFORM_SLOT  = 256;  // the back end names slots by a byte

// The geoset or dynamic source behind a geometry handle.
CIGrIdObject* Geometry(HandleRec* handle) {
  CIGrIdObject* g = HandleGet<CIGrIdObject>(handle, KEY_GEOMETRY);
  ASSERTMSG(g, "result");
  // Both kinds pass. For any other type the assertion inside cannot hold; the log line before it
  // records the type that was found.
  if (g->m_type != DDI_ID_GEOSET && g->m_type != DDI_ID_DYNAMIC) {
    LogMsg(2, "Unexpected type on id object.  Expected %u, got %u.\n", DDI_ID_GEOSET, g->m_type);
    ASSERTMSG(g->m_type == DDI_ID_GEOSET, "ptr->m_type == type");
  }
  return g;
}

// Also runs on a fresh submodel, whose handles and data are still null. Everything is set back to
// null, so a later call does not release twice.
void ReleaseGeometry(CIGrSubmodel* s, CIGrGeosetData** data) {
  HandleRelease(s->render);
  HandleRelease(s->hit);
  s->render = s->hit = nullptr;
  if (*data)
    (*data)->Release();
  *data = nullptr;
}

// Called before geometry, materials, the captured transforms or the light zone change, because a
// queued model is still to be read by the back end.
void RequireIdle(const CIGrModel* m) { ASSERTMSG(m->m_renderRefCount == 0, "m_renderRefCount == 0"); }

CIGrSubmodel& Part(CIGrModel* m, unsigned index) {
  ASSERTMSG(index < m->m_submodelCount, "index < m_submodel.Count()");
  return m->m_submodel[index];
}

// Grows and never shrinks; existing entries keep their values. The new ones are zero matrices, not
// identities, so a slot that nobody sets flattens whatever it transforms.
void GrowZeroed(CArray<GrMatrix>* list, unsigned count) {
  if (list->Count() < count)
    list->NewZero(count - list->Count());
}

// The back end knows a model by its number and holds no handle, so its reads enter here instead of
// through IGrModelGet.
CIGrModel* ById(uint32_t modelId) { return static_cast<CIGrModel*>(IGrIdLookup(DDI_ID_MODEL, modelId)); }

}  // namespace

CIGrModel::CIGrModel(unsigned submodelCount)
    : m_secondaryTransforms(4), m_submodel(new CIGrSubmodel[submodelCount]), m_submodelCount(submodelCount),
      m_textureTransforms(4) {
  // The id must be taken before the loop, which copies it into each submodel.
  TakeId(DDI_ID_MODEL);
  for (unsigned i = 0; i < submodelCount; ++i) {
    CIGrSubmodel& s  = m_submodel[i];
    s.modelId        = m_id;
    s.index          = i;
    // BuildProgram tells a dynamic part from a geoset part by this id, so it must start out
    // invalid.
    s.dynamicId      = DDI_INVALID_ID;
    s.geosetId       = DDI_INVALID_ID;
    s.sortOrder      = 1;
    s.viewDepth      = 0;
    s.shaderId = s.shaderFlags = s.layerSetId = s.materialFlags = 0;
    s.transformState = DDI_INVALID_ID;
    s.color          = 0xFFFFFFFF;
    s.lightZone      = nullptr;
    GrBoundClear(&s.bound);
    s.render = s.hit = nullptr;
    s.material       = nullptr;
    s.enabled        = 1;
    s.lit            = false;
    s.model          = this;
  }
  // Runs parallel to m_submodel. An entry holds a counted reference to the geoset data, or null
  // for a dynamic part.
  m_partData.resize(submodelCount, nullptr);
}

// Also runs for models that never got a handle, when a failed build deletes them, so it must cope
// with a model in any state after construction.
CIGrModel::~CIGrModel() {
  if (m_renderRefCount) {
    LogMsg(2, "Model 0x%x closed while queued for render.\n", m_tag);
    ASSERTMSG(false, "Model closed while in render queue");
  }
  if (m_cachedCount) {
    LogMsg(2, "Model 0x%x closed while cached.\n", m_tag);
    ASSERTMSG(false, "Model closed while cached");
  }
  // The geoset data references go together with the handles here; the vector's own destructor
  // would drop the pointers without releasing them.
  for (unsigned i = m_submodelCount; i-- > 0;) {
    ReleaseGeometry(&m_submodel[i], &m_partData[i]);
    HandleRelease(m_submodel[i].material);
  }
  if (m_frustum)
    IGrTransformReleaseState(m_frustum);
  HandleRelease(m_lightZone);
  delete[] m_submodel;
}

// Brings the combined matrices up to date on demand, so that several transform changes cost one
// run. Callers that read part bounds must pass true, since bounds can be stale while the matrices
// are not. Returns false if the model has no valid program; its matrices must not be read then.
bool CIGrModel::Combine(bool bounds) {
  if (!m_built)
    return false;
  if (m_combiner.m_combinedDirty || (bounds && m_combiner.NeedsRun()))
    m_combiner.Run(m_tag);
  return true;
}

// Turns the current geometry into the combiner's program. It must run after SetGeometry and before
// transforms are set or read. Materials play no part in it.
bool CIGrModel::BuildProgram(bool keepTransforms) {
  CArray<GrCombinerPart> parts(m_submodelCount ? m_submodelCount : 1);
  for (unsigned i = 0; i < m_submodelCount; ++i) {
    const CIGrSubmodel& s = m_submodel[i];
    // Each part is described by geoset data or by a dynamic source: SetGeometry leaves the data
    // null for a dynamic part, and this leaves the source null for a geoset.
    CIGrDynamicSource*  d = s.dynamicId != DDI_INVALID_ID ? IGrDynamicGet(s.render) : nullptr;
    parts.Add(GrCombinerPart{m_partData[i], d});
  }
  // Transforms can be kept just when there is a program to take them from. After a failed rebuild
  // m_built is false, so the next attempt starts afresh even if the caller asked to keep them.
  bool ok  = keepTransforms && m_built ? m_combiner.Rebuild(parts.Count(), parts.Ptr())
                                       : m_combiner.Build(parts.Count(), parts.Ptr());
  m_built = ok;
  if (!ok)
    LogMsg(2, "Model 0x%x: its geometry cannot be placed; it is not drawn.\n", m_tag);
  return ok;
}

// Swaps the geometry of one part without touching the program, so the caller has to run
// BuildProgram afterwards. That lets a caller replace several parts and rebuild once.
void CIGrModel::SetGeometry(unsigned index, HandleRec* handle) {
  CIGrSubmodel& s = m_submodel[index];
  CIGrIdObject* g      = Geometry(handle);
  // The new handles are taken before the old ones go. If the part already holds this geometry,
  // releasing first could drop its last reference.
  HandleRec*    render = HandleDuplicate(handle);
  // A dynamic source gets no hit handle, and GrModelRayTest skips parts without one.
  HandleRec*    hit    = g->m_type == DDI_ID_GEOSET ? HandleDuplicate(handle) : nullptr;
  ReleaseGeometry(&s, &m_partData[index]);
  s.render = render;
  s.hit    = hit;
  if (g->m_type == DDI_ID_GEOSET) {
    s.geosetId  = g->m_id;
    s.dynamicId = DDI_INVALID_ID;
    // Geosets count as lit whatever their vertex format, while a dynamic source does so just when
    // its vertices have normals.
    s.lit       = true;
    m_partData[index] = static_cast<CIGrGeoset*>(g)->m_data;
    m_partData[index]->AddRef();
  } else {
    CIGrDynamicSource* d = static_cast<CIGrDynamicSource*>(g);
    s.geosetId           = DDI_INVALID_ID;
    s.dynamicId          = d->m_id;
    s.lit                = (d->GetVertexFvf() & GR_FVF_NORMAL) != 0;
  }
}

// Copies the sorting and shader values into the submodel, so they reflect the material as it is at
// this call.
void CIGrModel::SetMaterial(unsigned index, HGrMaterial material) {
  CIGrSubmodel& s = m_submodel[index];
  unsigned      sortOrder, transforms, texCoords;
  GrMaterialGetSortOrder(material, &s.shaderId, &s.shaderFlags, &s.layerSetId, &s.materialFlags, &sortOrder);
  // Duplicated before the old handle goes, so that setting the same material again cannot free it
  // midway.
  HGrMaterial held = HandleDuplicate(material);
  HandleRelease(s.material);
  s.material  = held;
  s.sortOrder = sortOrder;
  IGrMaterialGetModelNeeds(material, &transforms, &texCoords);
  // Makes room for as many transforms as the material needs in both lists. A material with smaller
  // needs leaves the lists at their size, as other submodels share them.
  GrowZeroed(&m_textureTransforms, transforms);
  GrowZeroed(&m_secondaryTransforms, transforms);
}

CIGrModel* IGrModelGet(HGrModel model) {
  return static_cast<CIGrModel*>(IGrIdFromHandle(model, KEY_MODEL, DDI_ID_MODEL));
}

// Meant to be called with stages 0, 1 and 2 in turn, with other work between them: stage 0 fetches
// the handle, stage 1 the model it points to, and later stages the first submodel and the part
// bounds. Called without the earlier stages it still works, but stalls on the memory it was meant
// to fetch ahead.
void IGrModelPrefetch(HGrModel model, unsigned stage) {
  // Only a hint: nothing is read but what the stage before brought in, and
  // only from a handle that holds a model.
  if (!model)
    return;
  if (stage == 0) {
    __builtin_prefetch(model);
    return;
  }
  // A wrong or empty handle ends quietly here, whereas IGrModelGet is the strict way in.
  if (model->accessKey != KEY_MODEL || !model->object)
    return;
  const CIGrModel* m = static_cast<const CIGrModel*>(model->object);
  if (stage == 1) {
    // Steps by 64 bytes, one cache line on common processors.
    for (size_t b = 0; b < sizeof(CIGrModel); b += 64)
      __builtin_prefetch(reinterpret_cast<const char*>(m) + b);
    return;
  }
  if (m->m_submodelCount)
    for (size_t b = 0; b < sizeof(CIGrSubmodel); b += 64)
      __builtin_prefetch(reinterpret_cast<const char*>(m->m_submodel) + b);
  __builtin_prefetch(m->m_combiner.m_partBound.Ptr());
}

// Takes over the model: it ends up behind the returned handle or is deleted. A model with no
// submodels skips the build and still gets a handle.
static HGrModel Finish(CIGrModel* m) {
  if (m->m_submodelCount && !m->BuildProgram(false)) {
    delete m;
    return nullptr;
  }
  return HandleCreate(m, "HGrModel", KEY_MODEL);
}

// The model takes its own references, so the caller keeps and still has to close the handles it
// passed. Without the optional arrays a submodel keeps the constructor's values, enabled 1 and
// opaque white.
HGrModel GrModelCreateSimple(unsigned pairCount, const HGrGeoset* geosets, const HGrMaterial* materials,
                             const uint32_t* enabled, const uint32_t* colors) {
  ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
  ASSERTMSG(geosets || !pairCount, "geoset");
  ASSERTMSG(materials || !pairCount, "material");
  CIGrModel* m = new CIGrModel(pairCount);
  for (unsigned i = 0; i < pairCount; ++i) {
    m->SetGeometry(i, geosets[i]);
    m->SetMaterial(i, materials[i]);
    if (enabled)
      m->m_submodel[i].enabled = enabled[i];
    if (colors)
      m->m_submodel[i].color = colors[i];
  }
  return Finish(m);
}

// Merges several placed geosets into one geoset and makes a model with a single submodel from it.
// A first pass adds up the sizes, a second writes each geoset's transformed vertices and its
// indices behind the previous ones. The placements end up in the vertices, so the parts cannot be
// moved separately later.
HGrModel GrModelCreate(unsigned count, const HGrGeoset* geosets, HGrMaterial material, const float (*xWorld)[4],
                       const float (*yWorld)[4], const float (*zWorld)[4], const float (*xTexture)[3],
                       const float (*yTexture)[3], uint32_t texInstructions) {
  ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
  ASSERTMSG(geosets, "geosets");
  ASSERTMSG(material, "material");
  ASSERTMSG(xWorld, "xWorldTransform");
  ASSERTMSG(yWorld, "yWorldTransform");
  ASSERTMSG(zWorld, "zWorldTransform");
  ASSERTMSG(xTexture, "xTextureTransform");
  ASSERTMSG(yTexture, "yTextureTransform");
  // Summed in 64 bits, so that a huge total cannot wrap round and slip under the vertex limit.
  uint64_t vertexCount = 0, indexCount = 0;
  for (unsigned i = 0; i < count; ++i) {
    const CIGrGeosetData& d = *IGrGeosetGet(geosets[i])->m_data;
    // The merged vertices get one world matrix per geoset, so geosets with several vertex groups
    // are not accepted.
    ASSERTMSG(d.m_groupVertexCount.Count() <= 1, "IGrGeosetGetGroupCount(**geosetCurr) <= 1");
    vertexCount += d.m_vertexCount;
    indexCount += d.m_indexCount;
  }
  // The merged geoset indexes its vertices with 16 bits.
  if (vertexCount > MAX_MERGED_VERTICES || !count) {
    LogMsg(2, "GrModelCreate: %llu vertices in %u geosets cannot be merged.\n", (unsigned long long)vertexCount,
           count);
    return nullptr;
  }
  unsigned transforms, materialSets, nibbles = 0;
  IGrMaterialGetModelNeeds(material, &transforms, &materialSets);
  // Each hex digit of texInstructions belongs to one texture coordinate set, the lowest to set 0.
  // For 0x201 the loop runs three times, so a zero digit below a used one still counts.
  for (uint32_t bits = texInstructions; bits; bits >>= 4)
    ++nibbles;
  unsigned sets = materialSets > nibbles ? materialSets : nibbles;
  // Eight digits fit in 32 bits, so just the material can ask for more. The cap also keeps the
  // shift by 4 * k below 32.
  if (sets > 8)
    sets = 8;
  uint32_t fvf    = GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORDS(sets);
  size_t   stride = GrFvfGetVertexSize(fvf);
  // The extra byte, like the two extra bytes for the indices, keeps the request above zero when
  // the geosets are empty.
  uint8_t* vertices = static_cast<uint8_t*>(MemAlloc(stride * (size_t)vertexCount + 1, 0, __FILE__, __LINE__));
  uint16_t* indices = static_cast<uint16_t*>(MemAlloc(2 * (size_t)indexCount + 2, 0, __FILE__, __LINE__));
  unsigned  vertexOffset = 0, indexOffset = 0;
  for (unsigned i = 0; i < count; ++i) {
    const CIGrGeosetData& d = *IGrGeosetGet(geosets[i])->m_data;
    GrMatrix              world, texture;
    GrMatrixSetRows(&world, xWorld[i], yWorld[i], zWorld[i]);
    // A row (a, b, c) becomes (a, b, 0, c): the third input value is the offset and belongs in the
    // translation column.
    const float t0[4] = {xTexture[i][0], xTexture[i][1], 0, xTexture[i][2]};
    const float t1[4] = {yTexture[i][0], yTexture[i][1], 0, yTexture[i][2]};
    const float t2[4] = {0, 0, 1, 0};
    GrMatrixSetRows(&texture, t0, t1, t2);
    // IGrGeosetAppend moves vertexOffset on, so the start of this geoset is kept for the fill
    // below.
    unsigned base = vertexOffset;
    IGrGeosetAppend(d, vertices, fvf, indices, &vertexOffset, &indexOffset, world, &texture);
    for (unsigned k = 0; k < sets; ++k) {
      // Digit 1 fills the set using the geoset's world x and y translation, digit 2 using zeros.
      // Any other digit leaves the set as IGrGeosetAppend left it.
      uint32_t op = texInstructions >> (4 * k) & 0xF;
      if (op == 1 || op == 2)
        IGrFvfFillTexCoord(vertices + base * stride, vertices + vertexOffset * stride, fvf, k, d.m_vertexCount,
                           op == 1 ? xWorld[i][3] : 0, op == 1 ? yWorld[i][3] : 0);
    }
  }
  // Both buffers were sized from the first pass, so the second must end at exactly the same
  // totals.
  ASSERTMSG(vertexOffset == vertexCount, "vertexOffset == vertexCount");
  ASSERTMSG(indexOffset == indexCount, "indexOffset == indexCount");
  HGrGeoset merged = GrGeosetCreate((unsigned)vertexCount, fvf, vertices, (unsigned)indexCount, indices,
                                    GR_GEOSET_OWN_INDICES | GR_GEOSET_OWN_VERTICES);
  if (!merged)
    return nullptr;
  HGrModel model = GrModelCreateSimple(1, &merged, &material, nullptr, nullptr);
  // The model holds its own duplicate by now, so this handle is closed whether or not a model was
  // made.
  HandleClose(merged);
  return model;
}

// Geometry, materials and the captured state are shared by reference, while colours, constants and
// transform lists are copied. The user value and the layer are not carried over. The combined
// matrices are copied after the build, and just when the source has a program with the same number
// of them, which keeps the copy inside both arrays.
HGrModel GrModelClone(HGrModel model) {
  ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
  CIGrModel* src = IGrModelGet(model);
  CIGrModel* m   = new CIGrModel(src->m_submodelCount);
  for (unsigned i = 0; i < src->m_submodelCount; ++i) {
    const CIGrSubmodel& s = src->m_submodel[i];
    CIGrSubmodel&       d = m->m_submodel[i];
    m->SetGeometry(i, s.render);
    m->SetMaterial(i, s.material);
    d.color     = s.color;
    d.enabled   = s.enabled;
    d.constants = s.constants;
  }
  // SetMaterial has already put zero matrices into the lists. They are emptied first, because Add
  // appends and would otherwise place the source's entries behind them.
  m->m_textureTransforms.SetCount(0);
  m->m_textureTransforms.Add(src->m_textureTransforms.Count(), src->m_textureTransforms.Ptr());
  m->m_secondaryTransforms.SetCount(0);
  m->m_secondaryTransforms.Add(src->m_secondaryTransforms.Count(), src->m_secondaryTransforms.Ptr());
  if (src->m_frustum) {
    IGrAddRef(src->m_frustum);
    m->m_frustum = src->m_frustum;
  }
  if (src->m_lightZone)
    m->m_lightZone = HandleDuplicate(src->m_lightZone);
  if (!m->m_submodelCount)
    return HandleCreate(m, "HGrModel", KEY_MODEL);
  if (!m->BuildProgram(false)) {
    delete m;
    return nullptr;
  }
  // The same geometry gives the same program: the source's slots copy over.
  if (src->m_built && src->m_combiner.m_combined.Count() == m->m_combiner.m_combined.Count())
    memcpy(m->m_combiner.m_combined.Ptr(), src->m_combiner.m_combined.Ptr(), m->m_combiner.m_combined.Bytes());
  return HandleCreate(m, "HGrModel", KEY_MODEL);
}

// Takes the current world matrix as it is now; later changes to the transform stack do not reach
// the model. Without a program the call does nothing, whereas resetting or pushing a transform
// asserts.
void GrModelSetTransform(HGrModel model, unsigned slot) {
  CIGrModel* m = IGrModelGet(model);
  if (m->m_built)
    m->m_combiner.SetTransform(slot, *GrTransformGetMatrix(GR_TRANSFORM_WORLD), m->m_tag);
}

void IGrModelResetTransform(HGrModel model, unsigned world) {
  CIGrModel* m = IGrModelGet(model);
  ASSERTMSG(m->m_built, "m_built");
  m->m_combiner.ResetTransform(world);
}

void GrModelPushTransform(HGrModel model, unsigned slot) {
  CIGrModel* m = IGrModelGet(model);
  ASSERTMSG(m->m_built && slot < m->m_combiner.GetWorldCount(), "index < m_worldToCombined.Count()");
  m->m_combiner.PushTransform(slot);
}

static void StoreTransform(CArray<GrMatrix>* list, unsigned slot, unsigned transform) {
  // The limit is checked before growing, so a stray slot number cannot make the list huge.
  ASSERTMSG(slot < MAX_TRANSFORM_SLOT, "index < 256");
  // For slot 5 in a list of 4 this adds two entries. Slot 4 then stays a zero matrix until it is
  // set itself.
  GrowZeroed(list, slot + 1);
  (*list)[slot] = *GrTransformGetMatrix(transform);
}

void GrModelSetTextureTransform(HGrModel model, unsigned slot) {
  StoreTransform(&IGrModelGet(model)->m_textureTransforms, slot, GR_TRANSFORM_TEXTURE);
}

void GrModelSetSecondaryTextureTransform(HGrModel model, unsigned slot) {
  StoreTransform(&IGrModelGet(model)->m_secondaryTransforms, slot, GR_TRANSFORM_PERTURB);
}

// Replaces the first count parts and leaves the rest. The program is rebuilt once after all of
// them, which is cheaper than calling GrModelSetGeoset for each.
void GrModelSetGeosets(HGrModel model, unsigned count, const HGrGeoset* geosets) {
  CIGrModel* m = IGrModelGet(model);
  ASSERTMSG(count >= 1, "count");
  ASSERTMSG(count <= m->m_submodelCount, "index < m_submodel.Count()");
  RequireIdle(m);
  for (unsigned i = 0; i < count; ++i)
    m->SetGeometry(i, geosets[i]);
  // The result is not passed on. If the build fails, m_built is false, and later calls see that
  // through Combine.
  m->BuildProgram(true);
}

// A model whose submodel may change: the index within, not queued.
static CIGrModel* Changeable(HGrModel model, unsigned part) {
  CIGrModel* m = IGrModelGet(model);
  // Called for its range check alone.
  Part(m, part);
  RequireIdle(m);
  return m;
}

void GrModelSetGeoset(HGrModel model, unsigned part, HGrGeoset geoset) {
  CIGrModel* m = Changeable(model, part);
  m->SetGeometry(part, geoset);
  m->BuildProgram(true);
}

// No rebuild is needed, as the program depends on geometry and not on materials.
void GrModelSetMaterial(HGrModel model, unsigned part, HGrMaterial material) {
  Changeable(model, part)->SetMaterial(part, material);
}

void GrModelSetAllMaterials(HGrModel model, HGrMaterial material) {
  CIGrModel* m = IGrModelGet(model);
  RequireIdle(m);
  for (unsigned i = m->m_submodelCount; i-- > 0;)
    m->SetMaterial(i, material);
}

// Colours and enabled values may change while the model is queued, so these setters do not call
// RequireIdle.
void GrModelSetSubmodelColor(HGrModel model, uint32_t argb) {
  CIGrModel* m = IGrModelGet(model);
  for (unsigned i = 0; i < m->m_submodelCount; ++i)
    m->m_submodel[i].color = argb;
}

void GrModelSetSubmodelValue(HGrModel model, unsigned part, uint32_t argb) {
  Part(IGrModelGet(model), part).color = argb;
}

void GrModelSetAlpha(HGrModel model, uint8_t alpha) {
  CIGrModel* m = IGrModelGet(model);
  // Replaces the top byte and keeps the rest: 0x80FF0000 with alpha 0x40 becomes 0x40FF0000. The
  // cast comes before the shift because a byte is promoted to signed int, which an alpha of 128 or
  // more would overflow.
  for (unsigned i = 0; i < m->m_submodelCount; ++i)
    m->m_submodel[i].color = (m->m_submodel[i].color & 0xFFFFFF) | (uint32_t)alpha << 24;
}

void GrModelSetSubmodelFlags(HGrModel model, unsigned part, uint32_t enabled) {
  Part(IGrModelGet(model), part).enabled = enabled;
}

void GrModelSetAllSubmodelFlags(HGrModel model, uint32_t value) {
  CIGrModel* m = IGrModelGet(model);
  for (unsigned i = 0; i < m->m_submodelCount; ++i)
    m->m_submodel[i].enabled = value;
}

// Sets one material constant of four floats; no texture is involved. The list stays sorted by
// index without duplicates, which the binary search needs. With indices 1 and 4 present, setting 3
// inserts between them, and setting 4 overwrites its value.
void GrModelSetTexture(HGrModel model, unsigned part, uint32_t constantIndex, const float value[4]) {
  std::vector<DdiMatConst>& list = Part(IGrModelGet(model), part).constants;
  auto at = std::lower_bound(list.begin(), list.end(), constantIndex,
                             [](const DdiMatConst& c, uint32_t index) { return c.index < index; });
  if (at == list.end() || at->index != constantIndex)
    at = list.insert(at, DdiMatConst{constantIndex, {0, 0, 0, 0}});
  memcpy(at->value, value, sizeof(at->value));
}

// The value also appears as the model's number in the log messages of this code.
void GrModelSetUserValue(HGrModel model, uint32_t value) { IGrModelGet(model)->m_tag = value; }
void GrModelSetLayer(HGrModel model, uint32_t layer) { IGrModelGet(model)->m_layer = layer; }
void GrModelSetSortKey(HGrModel model, uint32_t value) { GrModelSetLayer(model, value); }

void GrModelCaptureTransforms(HGrModel model) {
  CIGrModel* m = IGrModelGet(model);
  RequireIdle(m);
  CIGrTransformState* s = IGrTransformGetState();
  // The new state is referenced before the old one is released, since both can be the same when
  // nothing changed between two captures.
  IGrAddRef(s);
  if (m->m_frustum)
    IGrTransformReleaseState(m->m_frustum);
  m->m_frustum = s;
}

void GrModelArrayCaptureTransforms(unsigned count, const HGrModel* models) {
  for (unsigned i = 0; i < count; ++i)
    GrModelCaptureTransforms(models[i]);
}

// A null zone clears the light zone of the models. Each model holds its own duplicate, so the
// caller keeps its handle.
void GrModelLightZoneSet(unsigned count, const HGrModel* models, HGrLightZone zone) {
  if (zone)
    ASSERTMSG(HandleGetObject(zone, KEY_ZONE), "zonePtr");
  for (unsigned i = 0; i < count; ++i) {
    CIGrModel* m = IGrModelGet(models[i]);
    RequireIdle(m);
    HGrLightZone held = zone ? HandleDuplicate(zone) : nullptr;
    HandleRelease(m->m_lightZone);
    m->m_lightZone = held;
  }
}

void GrModelArraySetCurrentLightZone(unsigned count, const HGrModel* models) {
  HGrLightZone zone = GrLightZoneGetCurrent();
  GrModelLightZoneSet(count, models, zone);
  // GrLightZoneGetCurrent hands out a reference that belongs to this function; the models have
  // made their own by now.
  HandleRelease(zone);
}

// Tests the enabled geoset parts, each first by its bounding sphere and then by its triangles. The
// caller must set *dist to the farthest distance of interest before the call. A spread of 0 means
// a plain ray, any other value a cone of that slope.
int GrModelRayTest(HGrModel model, const GrPoint3& origin, const GrPoint3& dir, float spread, float* dist,
                   uint32_t flags) {
  CIGrModel* m = IGrModelGet(model);
  float      q = dir.x * dir.x + dir.y * dir.y + dir.z * dir.z;
  // Compares the squared length with 1. Writing the test as a negated "less than" also rejects a
  // NaN direction, for which every comparison is false.
  if (!(fabsf(q - 1) < GR_UNIT_DIR_TOLERANCE)) {
    LogMsg(2, "(%g, %g, %g) magnitude %g", dir.x, dir.y, dir.z, q);
    ASSERTMSG(false, "Invalid unit vector");
  }
  // The bounds read below must match the current transforms, hence true.
  if (!m->Combine(true))
    return 0;
  int hit = 0;
  for (unsigned i = m->m_submodelCount; i-- > 0;) {
    const CIGrSubmodel& s = m->m_submodel[i];
    // Parts marked GR_SUBMODEL_NO_HIT are still tested unless the caller passes
    // GR_RAY_SKIP_NO_HIT.
    if (!s.enabled || !s.hit || ((flags & GR_RAY_SKIP_NO_HIT) && (s.shaderFlags & GR_SUBMODEL_NO_HIT)))
      continue;
    const GrBound& b = m->m_combiner.GetBound(i);
    GrSphere       sphere{b.center.x, b.center.y, b.center.z, b.m_sphereRadius};
    // For a ray, a sphere entered at or beyond *dist cannot hold a nearer hit, and a missed sphere
    // fails the same comparison. The cone test does not look at the distance.
    if (spread == 0 ? !(GrSphereRayEntry(sphere, origin, dir) < *dist)
                    : !GrSphereTouchesCone(sphere, origin, dir, spread))
      continue;
    unsigned        count;
    const GrMatrix* placements;
    m->m_combiner.GetRange(i, &count, &placements);
    // Results are or-ed, and the loop goes on after a hit, because a later part may be nearer.
    hit |= IGrGeosetRayTest(*m->m_partData[i], placements, true, origin, dir, spread, dist);
  }
  return hit;
}

// A count and not a switch: a model listed twice is counted twice and must be uncached twice
// before it can be closed.
void GrModelArrayCache(unsigned count, const HGrModel* models) {
  for (unsigned i = 0; i < count; ++i)
    ++IGrModelGet(models[i])->m_cachedCount;
}

// Returns the count left on the last model of the list, or 0 for an empty list. Counts of 2 and
// then 1 go down to 1 and 0, and the result is 0.
unsigned GrModelArrayUncache(unsigned count, const HGrModel* models) {
  unsigned left = 0;
  for (unsigned i = 0; i < count; ++i) {
    CIGrModel* m = IGrModelGet(models[i]);
    ASSERTMSG(m->m_cachedCount, "m_cachedCount");
    left = --m->m_cachedCount;
  }
  return left;
}

// Queueing in this way raises m_cachedCount and not m_renderRefCount, so it keeps the model from
// being closed but does not trip RequireIdle.
void GrModelQueueRender(unsigned count, const HGrModel* models) { GrModelArrayCache(count, models); }
void GrModelUnqueueRender(unsigned count, const HGrModel* models) { GrModelArrayUncache(count, models); }

bool IGrModelGetClothPose(HGrModel model, uint32_t submodel, GrClothPose* out) {
  // One buffer serves all calls, so the bones of a pose last until the next call, for whichever
  // model. Calls must not overlap on different threads.
  static CArray<GrMatrix> s_bones(16);
  if (!model)
    return false;
  CIGrModel* m = IGrModelGet(model);
  // Null handles, submodels out of range and models without a program give false here and leave
  // out untouched, where the back-end reads below assert.
  if (submodel >= m->m_submodelCount || !m->Combine(false))
    return false;
  const CIGrCombiner& c = m->m_combiner;
  // The bones are all world transforms of the model in slot order, while the palette holds just
  // the matrices of the requested submodel.
  s_bones.SetCount(c.GetWorldCount());
  for (unsigned w = 0; w < c.GetWorldCount(); ++w)
    s_bones[w] = c.GetTransform(w);
  unsigned count;
  c.GetRange(submodel, &count, &out->palette);
  out->userValue    = m->m_tag;
  out->paletteCount = count;
  out->boneCount    = s_bones.Count();
  out->bones        = s_bones.Ptr();
  return true;
}

// Back-end reads.
static void Range(uint32_t modelId, uint32_t submodel, unsigned* count, const GrMatrix** first) {
  // Shared entry of the back-end reads. It checks the submodel index and then combines inside the
  // assertion, so that call does the work as well as the check. Bounds are not asked for, as these
  // reads need matrices alone.
  CIGrModel* m = ById(modelId);
  Part(m, submodel);
  ASSERTMSG(m->Combine(false), "m_built");
  m->m_combiner.GetRange(submodel, count, first);
}

uint32_t DdiModelGetTag(uint32_t modelId) { return ById(modelId)->m_tag; }

// Joins two objects found by id: the captured transform state and the combined matrices of one
// submodel.
void DdiModelGetDepthPlanes(uint32_t stateId, uint32_t modelId, uint32_t submodel, const float** out) {
  const CIGrTransformState* state = static_cast<CIGrTransformState*>(IGrIdLookup(DDI_ID_TRANSFORM, stateId));
  unsigned                  count;
  const GrMatrix*           first;
  Range(modelId, submodel, &count, &first);
  *out = IGrModelDepthPlanes(state, count, first);
}

void DdiModelGetTransformRecords(uint32_t modelId, uint32_t submodel, uint32_t* count, const GrMatrix** out) {
  unsigned n;
  Range(modelId, submodel, &n, out);
  *count = n;
}

// Same source matrices as DdiModelGetTransformRecords, converted to 4x4; the count stays one per
// matrix, not per float.
void DdiModelGetTransforms4x4(uint32_t modelId, uint32_t submodel, uint32_t* count, const float** out) {
  unsigned        n;
  const GrMatrix* first;
  Range(modelId, submodel, &n, &first);
  *count = n;
  *out   = IGrModelTransforms4x4(n, first);
}

void DdiModelGetTransforms3x4(uint32_t modelId, uint32_t submodel, uint32_t* count, const float** out) {
  unsigned        n;
  const GrMatrix* first;
  Range(modelId, submodel, &n, &first);
  *count = n;
  *out   = IGrModelTransforms3x4(n, first);
}

// Reads the secondary list, which GrModelSetSecondaryTextureTransform fills. The list length goes
// along with the pointer, so the helper can tell which slots exist.
void DdiModelGetPerturbMatrices(uint32_t modelId, uint32_t count, const uint32_t* words, const float** out) {
  CIGrModel*              m    = ById(modelId);
  const CArray<GrMatrix>& list = m->m_secondaryTransforms;
  *out = IGrModelPerturbMatrices(list.Count(), list.Ptr(), count, words, &m->m_loggedMatrix);
}

// Like the perturb read, but on the primary list and with flags per entry. Both pass the same
// m_loggedMatrix, so what it records is shared between them and kept per model.
void DdiModelGetTextureMatrices(uint32_t modelId, uint32_t count, const uint32_t* words, const uint32_t* flags,
                                const float** out) {
  CIGrModel*              m    = ById(modelId);
  const CArray<GrMatrix>& list = m->m_textureTransforms;
  *out = IGrModelTextureMatrices(list.Count(), list.Ptr(), count, words, flags, &m->m_loggedMatrix);
}
