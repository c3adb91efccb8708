// The frontier objects: control points, line kinds, their materials and
// models. See gmmapfrontier.h.
#include <cmath>

#include "base/rtl/log.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/rand.h"
#include "ov/const/const.h"
#include "ov/ui/game/map/gmmap.h"
#include "ov/ui/game/map/gmmapfrontier.h"

namespace {
// Holds the control points, line kinds and tuning values behind the map's frontier lines and turns
// them into models on request. Setters only store a value and mark kinds dirty; GetLineModel then
// rasters the points, traces chains, makes ribbons and wraps them in one model, which it caches.
// CGmMapFrontierSet owns one such object for the current world, gives kinds 0 and 1 their textures
// and tuning in world 2, and feeds the points from the mission table. Until Create has run, its
// other methods have nothing to work on.
enum : uint32_t {
  CONTESTED_WORLD      = 2,
  RIBBON_VERTEX_FORMAT = GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORDS(1),  // 265
  KIND_TEXTURE_0       = 265588,
  KIND_TEXTURE_1       = 265590,
  MATERIAL_FLAGS       = 992,
  RIBBON_FLAGS         = 0x10003E0,
};
constexpr float kTextureScale = 0.5f;

// A model drawn where its geometry lies: world transform 0 the identity.
void PlaceAtOrigin(HGrModel model) {
  // GetLineModel calls this even when no geoset came out, so null has to pass.
  if (!model)
    return;
  // The push and pop keep the caller's world transform; the identity is current only while the
  // model takes it.
  GrTransformPush(GR_TRANSFORM_WORLD);
  GrTransformIdentity(GR_TRANSFORM_WORLD);
  GrModelSetTransform(model, 0);
  GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

// Tries a one-pass, two-stage material whose second stage has no texture, and keeps it if the
// device validates it. Otherwise a single-layer material with the same texture takes its place.
// The caller owns the result.
HGrMaterial KindMaterial(HGrTexture texture) {
  const unsigned   bufferOp = 7, stages = 2;
  const HGrTexture textures[2] = {texture, nullptr};
  const uint32_t   argMask[2]  = {35, 8};
  const unsigned   colorOp[2]  = {0, 16};
  const unsigned   alphaOp[2]  = {13, 13};
  const uint32_t   texFlags[2] = {256, 0};
  const int32_t    texArray[2] = {0, -1};
  HGrMaterial m = GrMaterialCreatePasses(1, &bufferOp, &stages, 2, textures, argMask, colorOp, alphaOp, texFlags,
                                         texArray, nullptr, RIBBON_FLAGS, 0);
  if (m && GrDeviceValidateMaterial(nullptr, m))
    return m;
  HandleRelease(m);
  const unsigned op = 7;
  const uint32_t flags = 322;
  return GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, MATERIAL_FLAGS, 0);
}
}  // namespace

CGmMapFrontier::CGmMapFrontier() { SetFalloff(1, 0, 1000, 0); }

// Models handed out by GetLineModel are separate duplicates, so only the cached handles are
// released here.
CGmMapFrontier::~CGmMapFrontier() {
  for (GmMapFrontierKind& k : m_kinds) {
    HandleRelease(k.material);
    HandleRelease(k.model);
  }
}

// Nothing is rebuilt here, so several changes in a row cost one rebuild per kind at the next
// GetLineModel.
void CGmMapFrontier::MarkDirty() {
  for (GmMapFrontierKind& k : m_kinds)
    k.dirty = true;
}

void CGmMapFrontier::SetFalloff(float softness, float start, float end, float bias) {
  if (GmMapFrontierSetFalloff(&m_falloff, softness, start, end, bias))
    MarkDirty();
}

void CGmMapFrontier::SetRasterCell(float cell) {
  // The range test is negated so that NaN, which fails both comparisons, is refused as well.
  if (!(cell >= 1 && cell <= 1e6f)) {
    LogMsg(1, "Map frontier: raster cell %g refused", cell);
    return;
  }
  // Changes up to about 0.01 are ignored: 25 to 25.005 keeps the built models.
  if (std::fabs(cell - m_cell) > 0.01f) {
    m_cell = cell;
    MarkDirty();
  }
}

void CGmMapFrontier::SetAlphaRange(float low, float high) {
  // Equal bounds and NaN fail the first test; isfinite adds the infinite ones.
  if (!(low < high) || !std::isfinite(low) || !std::isfinite(high)) {
    LogMsg(1, "Map frontier: alpha range %g, %g refused", low, high);
    return;
  }
  if (std::fabs(low - m_alpha[0]) > 0.01f || std::fabs(high - m_alpha[1]) > 0.01f) {
    m_alpha[0] = low;
    m_alpha[1] = high;
    MarkDirty();
  }
}

// The mission number is the key, so a mission has at most one point. A call that changes nothing
// returns before MarkDirty and spares a rebuild of every kind.
void CGmMapFrontier::SetControlPoint(uint32_t mission, int32_t faction, float x, float y) {
  for (GmMapControlPoint& p : m_points)
    if (p.mission == mission) {
      if (p.faction == faction && std::fabs(p.x - x) <= 0.001f && std::fabs(p.y - y) <= 0.001f)
        return;
      p.faction = faction;
      p.x       = x;
      p.y       = y;
      MarkDirty();
      return;
    }
  m_points.Add(GmMapControlPoint{mission, faction, x, y});
  MarkDirty();
}

void CGmMapFrontier::RemoveControlPoint(uint32_t mission) {
  for (uint32_t i = 0; i < m_points.Count(); ++i)
    if (m_points[i].mission == mission) {
      // The last point fills the gap, so order is not kept: removing A from A, B, C leaves C, B.
      m_points[i] = m_points[m_points.Count() - 1];
      m_points.SetCount(m_points.Count() - 1);
      break;
    }
  MarkDirty();
}

const GmMapFrontierKind* CGmMapFrontier::FindKind(int32_t kind) const {
  for (const GmMapFrontierKind& k : m_kinds)
    if (k.kind == kind)
      return &k;
  return nullptr;
}

// Adds the kind on first use, dirty and without a material. A later Add may move the array, so do
// not keep the pointer across a call for another kind.
GmMapFrontierKind* CGmMapFrontier::Kind(int32_t kind) {
  for (GmMapFrontierKind& k : m_kinds)
    if (k.kind == kind)
      return &k;
  m_kinds.Add(GmMapFrontierKind{kind, nullptr, 1.0f, nullptr, true});
  return &m_kinds[m_kinds.Count() - 1];
}

void CGmMapFrontier::SetKindMaterial(int32_t kind, HGrMaterial material, float textureScale) {
  GmMapFrontierKind* k = Kind(kind);
  HandleRelease(k->material);
  // The kind takes its own reference; the caller still has to release the handle it passed in.
  k->material     = material ? HandleDuplicate(material) : nullptr;
  k->textureScale = textureScale;
  if (k->model && k->material)
    GrModelSetAllMaterials(k->model, k->material);
}

// Null means there is no line to draw: no points, a failed raster or no geoset. Otherwise the
// caller receives its own duplicate and must release it.
HGrModel CGmMapFrontier::GetLineModel(int32_t kind) {
  GmMapFrontierKind* k = Kind(kind);
  if (k->dirty) {
    // The old model goes first, so lines that no longer exist are not left over when nothing new
    // is built.
    HandleRelease(k->model);
    k->model = nullptr;
    if (!k->material)
      k->material = GrMaterialCreateFromColor((RandGet() & 0x00FFFFFF) | 0x80000000);
    GmMapRaster raster;
    if (m_points.Count() && GmMapFrontierRaster(m_falloff, m_points.Ptr(), m_points.Count(), m_cell, &raster)) {
      GmMapChains chains;
      GmMapFrontierTrace(m_falloff, m_points.Ptr(), m_points.Count(), kind, raster, m_cell, &chains);
      CArray<GmMapRibbonGeoset*> ribbons;
      GmMapFrontierBuildRibbons(chains, k->textureScale, m_alpha[0], m_alpha[1], &ribbons);
      CArray<HGrGeoset>   geosets;
      CArray<HGrMaterial> materials;
      for (GmMapRibbonGeoset* r : ribbons) {
        // Ties the struct to RIBBON_VERTEX_FORMAT: 12 bytes of position, 4 of colour and 8 of
        // texture coordinates make 24.
        static_assert(sizeof(GmMapRibbonVertex) == 24, "position, colour, one coordinate set");
        HGrGeoset g = GrGeosetCreate(r->vertices.Count(), RIBBON_VERTEX_FORMAT, r->vertices.Ptr(),
                                     r->indices.Count(), r->indices.Ptr(), 0);
        // Both arrays grow together, so entry i of each belongs to the same ribbon.
        if (g) {
          geosets.Add(g);
          materials.Add(k->material);
        }
      }
      GmMapFrontierFreeRibbons(&ribbons);
      if (geosets.Count())
        k->model = GrModelCreateSimple(geosets.Count(), geosets.Ptr(), materials.Ptr(), nullptr, nullptr);
      PlaceAtOrigin(k->model);
      for (HGrGeoset g : geosets)
        HandleClose(g);
    }
    // Cleared even when no model resulted: an empty answer is cached too, until the next
    // MarkDirty.
    k->dirty = false;
  }
  return k->model ? HandleDuplicate(k->model) : nullptr;
}

// Drops the previous frontier first, so it can be called again on a world change. Worlds other
// than 2 get a bare object, for which BuildModels adds nothing.
void CGmMapFrontierSet::Create(uint32_t world) {
  Destroy();
  m_world    = world;
  m_frontier = new CGmMapFrontier;
  if (world != CONTESTED_WORLD)
    return;
  for (int32_t kind = 0; kind < 2; ++kind) {
    wchar_t name[3];
    FileIdToName(kind ? KIND_TEXTURE_1 : KIND_TEXTURE_0, name);
    HGrTexture  texture  = GrTextureLoad(name, 0);
    HGrMaterial material = KindMaterial(texture);
    m_frontier->SetKindMaterial(kind, material, kTextureScale);
    HandleRelease(material);
    HandleRelease(texture);
  }
  m_frontier->SetFalloff(20, 500, 1000, 0);
  m_frontier->SetRasterCell(25);
  m_frontier->SetAlphaRange(0.17f, 0.18f);
  UpdateControlPoints();
}

void CGmMapFrontierSet::Destroy() {
  delete m_frontier;
  m_frontier = nullptr;
}

// Adds up to two models, which the caller must release. A kind without a line leaves no gap, so a
// list index need not equal the kind.
void CGmMapFrontierSet::BuildModels(CArray<HGrModel>* models) {
  ASSERT(!models->Count());
  if (!m_frontier || m_world != CONTESTED_WORLD)
    return;
  for (int32_t kind = 0; kind < 2; ++kind)
    if (HGrModel m = m_frontier->GetLineModel(kind))
      models->Add(m);
}

// Can be run again after control changes: a mission that no longer has a faction loses its point.
void CGmMapFrontierSet::UpdateControlPoints() {
  if (!m_frontier)
    return;
  uint32_t        count    = 0;
  const uint32_t* missions = ConstMissionFindWorldMissions(m_world, &count);
  for (uint32_t i = 0; i < count; ++i) {
    const ConstMission* row = ConstMissionGetClientData(missions[i]);
    if (!row->iconX || !row->iconY)
      continue;
    const uint32_t f = GmMapGetFactionControl(missions[i]);
    // The row's y is negated for the frontier, so an iconY of 300 is stored as -300.
    if (f == GM_MAP_NO_FACTION)
      m_frontier->RemoveControlPoint(missions[i]);
    else
      m_frontier->SetControlPoint(missions[i], (int32_t)f, (float)row->iconX, -(float)row->iconY);
  }
}
