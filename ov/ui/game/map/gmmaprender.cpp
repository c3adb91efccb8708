// The continent renderer. See gmmapview.h.
#include <cmath>
#include <cstring>
#include <limits>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "ov/agentview/avapi.h"
#include "ov/const/const.h"
#include "ov/ui/game/map/gmmapview.h"

namespace {
// Both GRID_VERTEX_FORMAT terms must stay in step with GridVertex below: a position and one
// coordinate pair, 257 in value. BORDER_TEXELS is used as width, height and row stride of the
// generated border image.
enum : uint32_t {
  GRID_VERTEX_FORMAT = GR_FVF_POSITION | GR_FVF_TEXCOORDS(1),  // 257
  MATERIAL_FLAGS     = 992,
  OVERLAY_LOAD_FLAGS = 16,
  PARCHMENT_LOAD_FLAGS = 48,
  FILE_DRIFT_A0      = 78881,
  FILE_DRIFT_A1      = 78880,
  FILE_DRIFT_B       = 72304,
  FILE_TILED         = 72168,
  FILE_FOOTPRINT     = 66630,
  FILE_MARKER        = 111829,
  BORDER_TEXELS      = 32,
  MARKER_SORT_KEY    = 6,
  FOOTPRINT_SORT_KEY = 6,
};
// Infinity in a marker coordinate stands for "no marker"; Present tests for it and ClearMarkers
// writes it.
constexpr float kInf       = std::numeric_limits<float>::infinity();
constexpr float kTwoPi     = 6.28318530717958647692f;
constexpr float kChunk     = (float)GM_MAP_CHUNK_UNITS;

// The float order is the memory layout that GRID_VERTEX_FORMAT describes to the renderer, so a new
// or reordered member would shift what is read as texture coordinates.
struct GridVertex {
  float x, y, z, u, v;
};
// Five floats of 4 bytes with no padding. The grid, border and footprint vertices are all handed
// over as raw memory under the one GRID_VERTEX_FORMAT, so a change of size in one of them must
// stop the build.
static_assert(sizeof(GridVertex) == 20, "position and one coordinate set");
static_assert(sizeof(GmMapBorderVertex) == 20, "position and one coordinate set");
static_assert(sizeof(GmMapFootprintVertex) == 20, "position and one coordinate set");

// The caller owns the returned texture. The constructor releases its copy once the material and
// models that use it have been built.
HGrTexture LoadById(uint32_t id, uint32_t flags) {
  wchar_t name[3];
  FileIdToName(id, name);
  return GrTextureLoad(name, flags);
}

// Builds a material of one layer by passing the addresses of the parameters as arrays of length
// one. The layer reads coordinate set 0, and transform names the texture transform slot that
// SetTextureTransform later fills for the model.
HGrMaterial OneLayer(HGrTexture texture, unsigned op, uint32_t flags, int32_t transform, unsigned sort) {
  const int32_t set = 0;
  return GrMaterialCreate(1, &texture, &op, &flags, &set, &transform, MATERIAL_FLAGS, sort);
}

// Floors and clamps before the cast, since converting a negative or too large float to an unsigned
// integer is undefined. 127.5 gives 127, -3 gives 0 and 300 gives 255.
uint32_t Byte(float v) {
  const float f = std::floor(v);
  return f <= 0 ? 0 : f >= 255 ? 255 : (uint32_t)f;
}
// Leaves the texture's colour alone and varies the opacity: 128 gives 0x80FFFFFF. The value must
// be at most 255, which Byte ensures, or its upper bits are shifted out.
uint32_t White(uint32_t alpha) { return alpha << 24 | 0x00FFFFFF; }
// Copies one byte into alpha, red, green and blue, so colour and opacity scale together: 0x80
// gives 0x80808080. A value over 255 would carry into the neighbouring bytes.
uint32_t Grey(uint32_t value) { return value * 0x01010101u; }

// One infinite coordinate is enough to make the marker absent.
bool Present(const GmMapMarker& m) { return m.x != kInf && m.y != kInf; }

// The matrix stack serves as scratch space: the model takes the matrix on top, and the push and
// pop leave the stack as the caller had it. Slot selects which texture transform is set, so a
// material of two layers can move them separately.
void SetTextureTransform(HGrModel model, unsigned slot, const GrPoint3& translate, const GrPoint3& scale) {
  GrTransformPush(GR_TRANSFORM_TEXTURE);
  GrTransformIdentity(GR_TRANSFORM_TEXTURE);
  GrTransformTranslate(GR_TRANSFORM_TEXTURE, translate);
  GrTransformScale(GR_TRANSFORM_TEXTURE, scale);
  GrModelSetTextureTransform(model, slot);
  GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
}

// A model drawn where its geometry lies: world transform 0 the identity.
void PlaceAtOrigin(HGrModel model) {
  // Null is accepted so that callers can pass on the result of a model creation without a test of
  // their own.
  if (!model)
    return;
  // Without the identity the model would take whatever world matrix happens to be on top of the
  // stack.
  GrTransformPush(GR_TRANSFORM_WORLD);
  GrTransformIdentity(GR_TRANSFORM_WORLD);
  GrModelSetTransform(model, 0);
  GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

// The four vertices must come in zigzag order, because the triangles 0-1-2 and 2-1-3 share the
// diagonal from 1 to 2. The geoset handle is closed once the model has been created; the material
// stays the caller's to release. Returns null when the geoset or the model can't be made.
HGrModel QuadOfGeoset(const GridVertex v[4], HGrMaterial material) {
  static const uint16_t kQuad[6] = {0, 1, 2, 2, 1, 3};
  HGrGeoset g = GrGeosetCreate(4, GRID_VERTEX_FORMAT, v, 6, kQuad, 0);
  if (!g)
    return nullptr;
  HGrModel m = GrModelCreateSimple(1, &g, &material, nullptr, nullptr);
  HandleClose(g);
  PlaceAtOrigin(m);
  return m;
}
}  // namespace

// ---------------------------------------------------------------------------
// Geometry.

HGrModel GmMapViewCreateGridModel(const MathRect& rect, uint32_t nx, uint32_t ny, uint32_t tw, uint32_t th,
                                  bool overlap, const HGrMaterial* materials) {
  // A side of one texel is refused because with overlap the cell would have no extent: (1 - 1) x u
  // is 0. The cell count is multiplied in 64 bits so that two large factors can't wrap to a small
  // product and pass the limit of 65,536.
  if (!nx || !ny || tw <= 1 || th <= 1 || (uint64_t)nx * ny > 65536) {
    LogMsg(1, "Map: grid of %u x %u cells of %u x %u texels refused", nx, ny, tw, th);
    return nullptr;
  }
  // With overlap neighbouring cells share one texel, so a cell advances by one texel less than its
  // texture holds.
  const float ov = overlap ? 1.0f : 0.0f;
  // World units per texel, taken from the width and used for the height too, which keeps texels
  // square. A rectangle 2,048 wide with 2 cells of 512 texels gives 2 units per texel, and with
  // overlap a cell is 511 x 2 = 1,022 units wide.
  const float u  = (rect.x1 - rect.x0) / ((float)nx * (float)tw);
  const float cw = ((float)tw - ov) * u, ch = ((float)th - ov) * u;
  // Half a texel in from the border, so the cell's edges sample the centres of the outermost
  // texels and filtering doesn't reach past the image. For 128 texels the coordinates run from
  // 0.5/128 to 127.5/128.
  const float s0 = 0.5f / (float)tw, s1 = 1 - 0.5f / (float)tw;
  const float t0 = 0.5f / (float)th, t1 = 1 - 0.5f / (float)th;
  static const uint16_t kQuad[6] = {0, 1, 2, 2, 1, 3};
  CArray<HGrGeoset>     geosets;
  for (uint32_t i = 0; i < ny; ++i)
    for (uint32_t j = 0; j < nx; ++j) {
      // Rows go down from the top edge, since y grows upwards here while row 0 is the top one.
      // Positions are multiplied out from the corner, so rounding errors don't add up along a row.
      const float      left = rect.x0 + (float)j * cw, top = rect.y1 - (float)i * ch;
      const float      right = left + cw, bottom = top - ch;
      const GridVertex v[4]  = {{left, top, 0, s0, t0}, {left, bottom, 0, s0, t1}, {right, top, 0, s1, t0},
                                {right, bottom, 0, s1, t1}};
      HGrGeoset        g     = GrGeosetCreate(4, GRID_VERTEX_FORMAT, v, 6, kQuad, 0);
      // A grid is delivered whole or not at all: the geosets made so far are closed before giving
      // up.
      if (!g) {
        for (HGrGeoset h : geosets)
          HandleClose(h);
        return nullptr;
      }
      geosets.Add(g);
    }
  // Geoset k is drawn with materials[k], so the caller must supply nx x ny materials, row by row
  // from the top left.
  HGrModel model = GrModelCreateSimple(geosets.Count(), geosets.Ptr(), materials, nullptr, nullptr);
  for (HGrGeoset g : geosets)
    HandleClose(g);
  PlaceAtOrigin(model);
  return model;
}

// The image's top lies at y1: v runs from 0 there to sv at y0. The values su and sv are repeat
// counts. The constructor passes 1 and rows over columns, so a world of 4 x 2 chunks gets 0.5 and
// the pattern isn't squashed.
HGrModel GmMapViewCreateQuadModel(const MathRect& r, HGrMaterial material, float su, float sv) {
  const GridVertex v[4] = {{r.x0, r.y0, 0, 0, sv}, {r.x0, r.y1, 0, 0, 0}, {r.x1, r.y0, 0, su, sv}, {r.x1, r.y1, 0, su, 0}};
  return QuadOfGeoset(v, material);
}

void GmMapViewBuildBorderVertices(const MathRect& in, float w, const MathRect& out, GmMapBorderVertex v[16],
                                  uint16_t indices[48]) {
  // Centres of the first and last of 32 texels. The border texture is solid at the first and empty
  // at the last, so d marks a solid vertex and e a vanished one.
  const float d = 0.5f / 32, e = 31.5f / 32;
  // Vertices 0 to 7 lie on the top and bottom edges of the inner rectangle, at its corners and w
  // in from them. 8 to 11 lie on its left and right edges, w from the top and bottom. 12 to 15 are
  // the corners of the outer rectangle.
  const float p[16][2] = {{in.x0, in.y1},     {in.x0 + w, in.y1}, {in.x0, in.y0},     {in.x0 + w, in.y0},
                          {in.x1 - w, in.y1}, {in.x1, in.y1},     {in.x1 - w, in.y0}, {in.x1, in.y0},
                          {in.x0, in.y1 - w}, {in.x1, in.y1 - w}, {in.x0, in.y0 + w}, {in.x1, in.y0 + w},
                          {out.x0, out.y1},   {out.x1, out.y1},   {out.x0, out.y0},   {out.x1, out.y0}};
  // True for the vertices on the far side of a strip, where the shade has faded out. The inner and
  // outer corners are false, so the ring between the two rectangles is solid throughout.
  static const bool kInset[16] = {false, true, false, true, true, false, true, false,
                                  true,  true, true,  true, false, false, false, false};
  for (int i = 0; i < 16; ++i) {
    const float t = kInset[i] ? e : d;
    v[i]          = GmMapBorderVertex{p[i][0], p[i][1], 0, t, t};
  }
  // Eight quads of two triangles. The first four are the fading strips left, right, top and bottom
  // inside the inner rectangle, which overlap in its corners; the last four are the solid ring out
  // to the outer rectangle.
  static const uint16_t kIndices[48] = {0,  1,  3, 0,  3, 2,  4,  5, 7,  4,  7,  6, 0,  5,  9, 0, 9, 8,
                                        10, 11, 7, 10, 7, 2,  12, 0, 2,  12, 2,  14, 13, 15, 5, 5, 15, 7,
                                        12, 13, 5, 12, 5, 0,  14, 2, 15, 2,  7,  15};
  std::memcpy(indices, kIndices, sizeof(kIndices));
}

HGrGeoset GmMapViewBuildBorderGeoset(const MathRect& inner, float width, const MathRect& outer) {
  GmMapBorderVertex v[16];
  uint16_t          i[48];
  GmMapViewBuildBorderVertices(inner, width, outer, v, i);
  return GrGeosetCreate(16, GRID_VERTEX_FORMAT, v, 48, i, 0);
}

// The texture is generated here instead of loaded. Both coordinates of a border vertex are equal
// and the rows are uniform, so the row alone decides the shade. The handles made on the way are
// released and the caller owns the model; a missing geoset or material gives null.
HGrModel GmMapViewCreateBorderModel(const MathRect& inner, float width, const MathRect& outer) {
  // Row i of the texture holds 255 - floor(i x 255 / 31): solid at the
  // outside, nothing at the far edge of the strip.
  void*    image = GrImageAlloc(GR_FORMAT_L_8, GrDims{BORDER_TEXELS, BORDER_TEXELS}, 1, nullptr);
  // The image block starts with a table of level pointers; entry 0 is the single level filled
  // here. Row 0 becomes 255, row 16 becomes 255 - 131 = 124 and row 31 becomes 0.
  uint8_t* texels = static_cast<uint8_t*>(static_cast<void**>(image)[0]);
  for (uint32_t i = 0; i < BORDER_TEXELS; ++i)
    std::memset(texels + i * BORDER_TEXELS, 255 - (int)(i * 255 / 31), BORDER_TEXELS);
  HGrTexture texture = GrTextureCreate(image, GR_FORMAT_L_8, GrDims{BORDER_TEXELS, BORDER_TEXELS}, 1, 32);
  GrImageFree(image);
  HGrMaterial material = OneLayer(texture, 15, 154, 0, 15);
  HandleRelease(texture);
  HGrGeoset g = GmMapViewBuildBorderGeoset(inner, width, outer);
  HGrModel  m = g && material ? GrModelCreateSimple(1, &g, &material, nullptr, nullptr) : nullptr;
  HandleRelease(g);
  HandleRelease(material);
  PlaceAtOrigin(m);
  return m;
}

// Swaps the geometry and keeps the model, its material and its texture, so handles to the model
// stay valid. When the new geoset can't be made the old border stays in place.
void GmMapViewUpdateBorderModel(HGrModel model, const MathRect& inner, float width, const MathRect& outer) {
  HGrGeoset g = GmMapViewBuildBorderGeoset(inner, width, outer);
  if (!g)
    return;
  GrModelSetGeoset(model, 0, g);
  HandleClose(g);
}

// ---------------------------------------------------------------------------
// The view.

CGmMapView::CGmMapView(uint32_t world, uint32_t flags) {
  m_chunks.Init(world);
  m_frontiers.Create(world);
  m_flags = flags;
  m_world = world;
  // Both markers start out absent; the zero coordinates of a cleared struct would be a real place
  // on the map.
  for (GmMapMarker& m : m_markers)
    m = GmMapMarker{kInf, kInf, 0, nullptr};
  const ConstWorld* w = ConstWorldGetData(world);
  m_chunkCX       = w->chunkCX;
  m_chunkCY       = w->chunkCY;
  m_parchmentCX   = w->parchmentCX;
  m_parchmentCY   = w->parchmentCY;
  m_satelliteCX   = w->satelliteCX;
  m_satelliteCY   = w->satelliteCY;
  // One texel is 8 units; a world without tiles has no satellite layer.
  m_satelliteSize = m_satelliteCX ? (m_chunkCX * GM_MAP_CHUNK_UNITS / 8) / m_satelliteCX : 0;
  // The table's y grows downwards and the render space's upwards, so top and bottom change places
  // and sign. An origin of 0, 0 with 2,048 x 2,048 becomes x 0 to 2,048 and y -2,048 to 0. Width
  // and height serve as the right and bottom edges, not as distances from the origin.
  m_worldRect     = MathRect{(float)w->originX, -(float)w->height, (float)w->width, -(float)w->originY};
  m_borderRect    = m_worldRect;

  const float    cx = (float)m_chunkCX * kChunk, cy = (float)m_chunkCY * kChunk;
  const MathRect whole{0, -cy, cx, 0};
  // The shorter side of the map in units; it sets the scale of the tiled overlay.
  const float    g  = (float)(m_chunkCX < m_chunkCY ? m_chunkCX : m_chunkCY) * kChunk;
  if (m_flags & GM_MAP_VIEW_WORLD_MAP) {
    HGrTexture     a[2]   = {LoadById(FILE_DRIFT_A0, OVERLAY_LOAD_FLAGS), LoadById(FILE_DRIFT_A1, OVERLAY_LOAD_FLAGS)};
    const unsigned ops[2] = {7, 7};
    const uint32_t tf[2]  = {3610, 3610};
    // Both layers read coordinate set 0 but have transform slots of their own, which lets Update
    // move them at different rates.
    const int32_t  sets[2] = {0, 0}, slots[2] = {0, 1};
    HGrMaterial    ma = GrMaterialCreate(2, a, ops, tf, sets, slots, MATERIAL_FLAGS, 0);
    HGrTexture     b  = LoadById(FILE_DRIFT_B, OVERLAY_LOAD_FLAGS);
    HGrMaterial    mb = OneLayer(b, 15, 3610, 0, 0);
    // Falls back to 1 for a world without chunks, where the ratio would divide by zero.
    const float    sv = m_chunkCX ? (float)m_chunkCY / (float)m_chunkCX : 1;
    m_driftA          = GmMapViewCreateQuadModel(whole, ma, 1, sv);
    m_driftB          = GmMapViewCreateQuadModel(whole, mb, 1, sv);
    HandleRelease(ma);
    HandleRelease(mb);
    HandleRelease(a[0]);
    HandleRelease(a[1]);
    HandleRelease(b);
  }
  {
    HGrTexture  t  = LoadById(FILE_TILED, OVERLAY_LOAD_FLAGS);
    HGrMaterial mt = OneLayer(t, 15, 3610, 0, 0);
    m_tiled        = GmMapViewCreateQuadModel(whole, mt, 1, m_chunkCX ? (float)m_chunkCY / (float)m_chunkCX : 1);
    // Set once, since this overlay doesn't drift. A square world 2,048 units a side gets a scale
    // of 10.67, so the pattern repeats about every 192 units.
    if (m_tiled)
      SetTextureTransform(m_tiled, 0, GrPoint3{0, 0, 0}, GrPoint3{g / 192, g / 192, g / 192});
    HandleRelease(mt);
    HandleRelease(t);
  }
  BuildBorder();
  BuildParchment();
  BuildSatellite();
  m_frontiers.BuildModels(&m_frontierModels);
  {
    // The trail's model is built once around a dynamic geoset, and RebuildFootprints rewrites the
    // contents in place. Until then it holds no quads and Render leaves it out.
    m_footprints        = GrDynasetCreate(GRID_VERTEX_FORMAT, 0);
    HGrTexture  t       = LoadById(FILE_FOOTPRINT, OVERLAY_LOAD_FLAGS);
    HGrMaterial mf      = OneLayer(t, 7, 402, 0, 15);
    const HGrGeoset geo = reinterpret_cast<HGrGeoset>(m_footprints);
    if (m_footprints && mf) {
      m_footprintModel = GrModelCreateSimple(1, &geo, &mf, nullptr, nullptr);
      if (m_footprintModel)
        GrModelSetSortKey(m_footprintModel, FOOTPRINT_SORT_KEY);
      PlaceAtOrigin(m_footprintModel);
    }
    HandleRelease(mf);
    HandleRelease(t);
  }
  {
    HGrTexture  t  = LoadById(FILE_MARKER, OVERLAY_LOAD_FLAGS);
    HGrMaterial mm = OneLayer(t, 7, 2458, 0, 0);
    for (GmMapMarker& m : m_markers) {
      // A unit square centred on the origin, so that RenderMarker can rotate it about its middle
      // and scale it to size.
      m.model = mm ? GrBuildQuad(MathRect{-0.5f, -0.5f, 0.5f, 0.5f}, 0, 1, mm) : nullptr;
      if (!m.model)
        continue;
      // Hidden until SetMarkers gives the marker a position.
      GrModelSetAllSubmodelFlags(m.model, 0);
      GrModelSetSortKey(m.model, MARKER_SORT_KEY);
      SetTextureTransform(m.model, 0, GrPoint3{0, 0, 0}, GrPoint3{1, 1, 1});
    }
    HandleRelease(mm);
    HandleRelease(t);
  }
  // The list holds the edges of the batches in m_drawList, so n batches need n + 1 entries and the
  // first edge is 0. Render restores this state after a frame.
  m_batchBounds.Add(0);
  // With no time elapsed this gives the drifting overlays their first texture transforms, so a
  // Render before the first real Update finds them set.
  Update(0);
}

// m_footprints has a handle of its own besides the model built on it, so both are released.
CGmMapView::~CGmMapView() {
  HandleRelease(m_driftA);
  HandleRelease(m_driftB);
  HandleRelease(m_tiled);
  HandleRelease(m_border);
  for (uint32_t i = m_frontierModels.Count(); i-- > 0;)
    HandleRelease(m_frontierModels[i]);
  HandleRelease(m_parchment);
  HandleRelease(m_footprintModel);
  HandleRelease(m_footprints);
  for (GmMapMarker& m : m_markers)
    HandleRelease(m.model);
  GmMapSatelliteDestroy(&m_satellite);
  HandleRelease(m_satelliteModel);
  m_frontiers.Destroy();
  m_chunks.Destroy();
}

void CGmMapView::BuildBorder() {
  const float      shrink = 4.0f * (float)((m_parchmentCX > m_parchmentCY ? m_parchmentCX : m_parchmentCY) - 1);
  const MathRect   inner{m_worldRect.x0 + shrink, m_worldRect.y0 + shrink, m_worldRect.x1 - shrink,
                       m_worldRect.y1 - shrink};
  const ConstWorld* w = ConstWorldGetData(m_world);
  // The world's own rectangle from the table, which differs from m_worldRect once SetWorldRect has
  // replaced that.
  const MathRect   own{(float)w->originX, -(float)w->height, (float)w->width, -(float)w->originY};
  // Rectangles that merely touch don't count as overlapping, because the comparisons are strict.
  const bool overlaps = std::fmax(m_worldRect.x0, own.x0) < std::fmin(m_worldRect.x1, own.x1) &&
                        std::fmax(m_worldRect.y0, own.y0) < std::fmin(m_worldRect.y1, own.y1);
  const float width = overlaps ? 85.0f : 16.0f;
  // Created on the first call and updated afterwards, so the model's handle stays the same for the
  // life of the view.
  if (!m_border)
    m_border = GmMapViewCreateBorderModel(inner, width, m_borderRect);
  else
    GmMapViewUpdateBorderModel(m_border, inner, width, m_borderRect);
}

void CGmMapView::BuildParchment() {
  const uint32_t cells = m_parchmentCX * m_parchmentCY;
  // No cells leaves m_parchment unset, and the passes then skip that layer.
  if (!cells)
    return;
  CArray<HGrMaterial> materials;
  // Row by row from the top, the order in which the grid model pairs materials with cells.
  for (uint32_t r = 0; r < m_parchmentCY; ++r)
    for (uint32_t c = 0; c < m_parchmentCX; ++c) {
      const wchar_t* name = ConstWorldMapGetParchmentFile(m_world, ConstWorldTile{c, r});
      // A cell without a file becomes opaque black instead of a gap, which keeps the material list
      // complete.
      HGrTexture     t    = name ? GrTextureLoad(name, PARCHMENT_LOAD_FLAGS) : GrTextureCreateColor(0xFF000000);
      materials.Add(OneLayer(t, 7, 410, 0, 0));
      HandleRelease(t);
    }
  const MathRect whole{0, -(float)m_chunkCY * kChunk, (float)m_chunkCX * kChunk, 0};
  // Parchment tiles are taken as 512 texels a side and share their edge texels with their
  // neighbours, hence the overlap.
  m_parchment = GmMapViewCreateGridModel(whole, m_parchmentCX, m_parchmentCY, 512, 512, true, materials.Ptr());
  for (HGrMaterial m : materials)
    HandleRelease(m);
}

void CGmMapView::BuildSatellite() {
  // On failure there is no satellite model, and OverviewPass draws without one.
  if (!GmMapSatelliteCreate(&m_satellite, m_world, m_satelliteCX, m_satelliteCY, m_satelliteSize))
    return;
  CArray<HGrMaterial> materials;
  for (HGrTexture t : m_satellite.textures)
    materials.Add(OneLayer(t, 7, 410, 0, 0));
  const MathRect whole{0, -(float)m_chunkCY * kChunk, (float)m_chunkCX * kChunk, 0};
  // Satellite tiles meet edge to edge, without a shared texel, so a tile's texel columns follow on
  // directly from those of the tile before.
  m_satelliteModel = GmMapViewCreateGridModel(whole, m_satelliteCX, m_satelliteCY, m_satelliteSize, m_satelliteSize,
                                              false, materials.Ptr());
  for (HGrMaterial m : materials)
    HandleRelease(m);
  // The first fill covers the whole map in texels, for example 0 to 256 both ways for 2 x 2 tiles
  // of 128. Later changes go through UpdateExploration with a smaller rectangle.
  GmMapSatelliteUpdate(m_satellite, GmMapExploreCurrentBits(), 0, 0, (int64_t)m_satelliteSize * m_satelliteCX,
                       (int64_t)m_satelliteSize * m_satelliteCY);
}

void CGmMapView::Update(float elapsed) {
  // The clock advances first, so Pass and Expire below work with the time of this frame.
  m_time += elapsed;
  m_chunks.Step(elapsed);
  // While the window is empty the first pass stays outstanding; clearing the flag here without a
  // window would spend the load-at-once pass on nothing.
  if (m_window.cols && m_window.rows) {
    m_chunks.Pass(m_window, m_time, m_firstPass);
    m_firstPass = false;
  }
  m_chunks.Expire(m_time);
  if (m_flags & GM_MAP_VIEW_WORLD_MAP) {
    const float t = m_time;
    // The drift textures are scaled by the shorter side over 6,144 units, about 0.33 for a side of
    // 2,048.
    const float g = (float)(m_chunkCX < m_chunkCY ? m_chunkCX : m_chunkCY) * kChunk / 6144.0f;
    if (m_driftA) {
      // Offsets are worked out from the total time instead of being added up frame by frame, so
      // the drift doesn't depend on the frame rate. Slot 1's offset grows half as fast as slot
      // 0's.
      SetTextureTransform(m_driftA, 0, GrPoint3{-0.01f * t, 0.01f * t, 0}, GrPoint3{g, g, g});
      SetTextureTransform(m_driftA, 1, GrPoint3{-0.005f * t, 0.005f * t, 0}, GrPoint3{1.5f * g, 1.5f * g, 1.5f * g});
    }
    if (m_driftB)
      SetTextureTransform(m_driftB, 0, GrPoint3{-0.01f * t, 0.01f * t, 0}, GrPoint3{3 * g, 3 * g, 3 * g});
  }
  GmMapMarker& m1 = m_markers[1];
  if (Present(m1)) {
    // A sixteenth of a turn per unit of time, downwards. Starting from 0, an elapsed 4 gives minus
    // a quarter turn, which wraps to three quarters, 4.71. The single added turn is enough for
    // steps up to 16.
    m1.angle -= elapsed * 0.0625f * kTwoPi;
    if (m1.angle < 0)
      m1.angle += kTwoPi;
  }
}

void CGmMapView::SetViewRect(const MathRect& r) {
  // A rectangle the window doesn't accept, such as one with a NaN, leaves window and chunks as
  // they were.
  if (!GmMapChunkWindowSet(&m_window, r.x0, r.y0, r.x1, r.y1))
    return;
  // Runs at once instead of waiting for Update, so the chunks of the new window are requested
  // before the next frame.
  m_chunks.Pass(m_window, m_time, m_firstPass);
  if (m_window.cols && m_window.rows)
    m_firstPass = false;
}

// The rectangle comes in with y downwards and m_renderRect keeps it that way for PushCamera; the
// border works with y upwards, so top and bottom are negated and swapped. The border's outer edge
// grows to cover what has been viewed and doesn't shrink again until SetWorldRect resets it.
void CGmMapView::SetRenderRect(const MathRect& r) {
  m_renderRect = r;
  const MathRect old = m_borderRect;
  m_borderRect.x0    = std::fmin(m_borderRect.x0, r.x0);
  m_borderRect.x1    = std::fmax(m_borderRect.x1, r.x1);
  m_borderRect.y0    = std::fmin(m_borderRect.y0, -r.y1);
  m_borderRect.y1    = std::fmax(m_borderRect.y1, -r.y0);
  // Moving within the area already covered leaves the rectangle unchanged bit for bit, which saves
  // rebuilding the geometry on each camera move.
  if (std::memcmp(&old, &m_borderRect, sizeof(old)) && m_border)
    BuildBorder();
}

void CGmMapView::SetWorldRect(const MathRect& r) {
  const MathRect next{r.x0, -r.y1, r.x1, -r.y0};
  // The border rectangle is compared as well, since SetRenderRect may have grown it while the
  // world rectangle stayed the same.
  const bool changed = std::memcmp(&next, &m_worldRect, sizeof(next)) || std::memcmp(&next, &m_borderRect, sizeof(next));
  m_worldRect  = next;
  m_borderRect = next;
  if (changed && m_border)
    BuildBorder();
}

// Doesn't aim marker 0 again: SetMarkers reads the mission rectangle at the time of its own call,
// so set the rectangle first.
void CGmMapView::SetMissionRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  m_missionRect[0] = x0;
  m_missionRect[1] = y0;
  m_missionRect[2] = x1;
  m_missionRect[3] = y1;
  m_footprintCellValid = false;  // the trail lies in the new rectangle
}

void CGmMapView::SetPlayerPosition(float x, float y) {
  // A position of exactly 0, 0 counts as "not set yet". The first real position aims marker 0
  // again, because SetMarkers may have run before the player's place was known; later moves leave
  // the arrow alone.
  const bool first = m_player[0] == 0 && m_player[1] == 0;
  m_player[0]      = x;
  m_player[1]      = y;
  if (first)
    SetMarkers(m_markerQuest, m_markers[0].x, m_markers[0].y, m_markers[1].x, m_markers[1].y);
}

void CGmMapView::SetMarkers(int32_t quest, float x0, float y0, float x1, float y1) {
  m_markerQuest = quest;
  m_markers[0].x = x0;
  m_markers[0].y = y0;
  m_markers[1].x = x1;
  m_markers[1].y = y1;
  // Only marker 0 is turned towards something. Marker 1's angle is left alone, so its spin in
  // Update carries on across calls.
  m_markers[0].angle = 0;
  const int32_t* mr = m_missionRect;
  // An empty mission rectangle has no meaningful centre, so the angle stays 0.
  if (Present(m_markers[0]) && mr[0] < mr[2] && mr[1] < mr[3]) {
    // The arrow normally points from the rectangle's centre out through the marker. When the
    // player stands beyond the marker, seen from the centre, the dot product is negative and the
    // arrow points from the player to the marker. With centre (50, 50), marker (50, 150) and
    // player (50, 200), a is (0, 100), b is (0, -50), the product is -5,000 and b is used.
    const float ax = x0 - ((float)mr[0] + (float)mr[2]) / 2, ay = y0 - ((float)mr[1] + (float)mr[3]) / 2;
    const float bx = x0 - m_player[0], by = y0 - m_player[1];
    const bool  back = ax * bx + ay * by < 0;
    const float dx = back ? bx : ax, dy = back ? by : ay;
    // The y component is negated because map y grows downwards. The b of the example, (0, -50),
    // gives atan2(50, 0), a quarter turn.
    m_markers[0].angle = std::atan2(-dy, dx);
  }
  for (uint32_t i = 0; i < 2; ++i) {
    GmMapMarker& m = m_markers[i];
    if (!m.model)
      continue;
    if (!Present(m)) {
      GrModelSetAllSubmodelFlags(m.model, 0);
      continue;
    }
    GrModelSetAllSubmodelFlags(m.model, 1);
    // Two icons side by side: marker 0 shows the right one, marker 1 the left.
    SetTextureTransform(m.model, 0, GrPoint3{i == 0 ? 0.5f : 0.0f, 0, 0}, GrPoint3{0.5f, 1, 1});
  }
}

// Goes through SetMarkers so that the quads are hidden as well as the coordinates cleared.
void CGmMapView::ClearMarkers() { SetMarkers(-1, kInf, kInf, kInf, kInf); }

void CGmMapView::SetTransparency(float value) {
  // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
  if (!(value >= 0 && value <= 1)) {
    LogMsg(1, "Map: transparency %g refused", value);
    return;
  }
  m_transparency = value;
}

void CGmMapView::SetAmount(float value) {
  // The amount blends the two map styles in Render: 0 draws the overview by itself, 1 the detail
  // by itself, and values between draw both.
  if (!(value >= 0 && value <= 1)) {
    LogMsg(1, "Map: amount %g refused", value);
    return;
  }
  m_amount = value;
}

void CGmMapView::RebuildFrontiers() {
  // The old models are released and the list emptied before BuildModels fills it again, so no
  // released handle can reach the draw list.
  for (uint32_t i = m_frontierModels.Count(); i-- > 0;)
    HandleRelease(m_frontierModels[i]);
  m_frontierModels.SetCount(0);
  m_frontiers.Refresh();
  m_frontiers.BuildModels(&m_frontierModels);
}

void CGmMapView::UpdateExploration(const MathRect& r) {
  // Non-finite and huge coordinates are turned away before the casts below, where a float outside
  // the range of int64_t would be undefined. The limit of 1e9 leaves chunk and texel numbers far
  // inside it.
  if (!std::isfinite(r.x0) || !std::isfinite(r.y0) || !std::isfinite(r.x1) || !std::isfinite(r.y1) ||
      std::fabs(r.x0) > 1e9f || std::fabs(r.y0) > 1e9f || std::fabs(r.x1) > 1e9f || std::fabs(r.y1) > 1e9f) {
    LogMsg(1, "Map: exploration rectangle %g, %g, %g, %g refused", r.x0, r.y0, r.x1, r.y1);
    return;
  }
  const GmMapExploreBits bits = GmMapExploreCurrentBits();
  // The rectangle is widened by 128 units because exploration also shades the neighbours of a
  // changed block. For x from 576 to 608 and chunks of 512 units, the bounds are floor(448 / 512)
  // = 0 and ceil(736 / 512) = 2.
  const int64_t col0 = (int64_t)std::floor((r.x0 - 128) / kChunk), row0 = (int64_t)std::floor((r.y0 - 128) / kChunk);
  const int64_t col1 = (int64_t)std::ceil((r.x1 + 128) / kChunk), row1 = (int64_t)std::ceil((r.y1 + 128) / kChunk);
  m_chunks.RefreshGeosets(col0, row0, col1, row1, bits);
  if (!m_satellite.textures.Count())
    return;
  // World units per satellite texel: 2,048 units over 2 tiles of 128 texels make 8. The margin of
  // 16 texels below is then the same 128 units as for the chunks. The low bounds are clamped at 0
  // before the cast.
  const double u = (double)m_chunkCX * kChunk / ((double)m_satelliteSize * m_satelliteCX);
  GmMapSatelliteUpdate(m_satellite, bits, (int64_t)std::floor(std::fmax(0.0, r.x0 / u - 16)),
                       (int64_t)std::floor(std::fmax(0.0, r.y0 / u - 16)), (int64_t)std::ceil(r.x1 / u + 16),
                       (int64_t)std::ceil(r.y1 / u + 16));
}

// ---------------------------------------------------------------------------
// Drawing.

void CGmMapView::RebuildFootprints() {
  if (!m_footprints)
    return;
  uint32_t              width = 0, height = 0, column = 0, row = 0;
  const uint16_t*       grid = AvGetFootprintGrid(&width, &height);
  const int32_t*        mr   = m_missionRect;
  const GmMapMissionRect rect{(float)mr[0], (float)mr[1], (float)mr[2], (float)mr[3]};
  // Without a grid, or when GmMapFootprintCell finds no cell for the player, the indices are
  // cleared once. Dropping the remembered cell makes the trail get rebuilt as soon as there is a
  // cell again.
  if (!grid || !GmMapFootprintCell(m_player[0], m_player[1], rect, width, height, &column, &row)) {
    // No grid: no trail.
    if (m_footprintQuads)
      GrDynasetSetIndices(m_footprints, 0, nullptr);
    m_footprintQuads     = 0;
    m_footprintCellValid = false;
    return;
  }
  // The trail is rebuilt when the player enters another cell or SetMissionRect has cleared the
  // flag; otherwise the quads of the last build are drawn again.
  if (m_footprintCellValid && column == m_footprintCell[0] && row == m_footprintCell[1])
    return;
  m_footprintCellValid = true;
  m_footprintCell[0]   = column;
  m_footprintCell[1]   = row;
  // Sized for the largest trail, four vertices and six indices a quad, so GmMapFootprintQuads can
  // write straight into both buffers.
  auto* vertices = static_cast<GmMapFootprintVertex*>(
      ALLOC(sizeof(GmMapFootprintVertex) * GM_MAP_FOOTPRINT_MAX_QUADS * 4));
  auto* indices = static_cast<uint16_t*>(ALLOC(sizeof(uint16_t) * GM_MAP_FOOTPRINT_MAX_QUADS * 6));
  m_footprintQuads = GmMapFootprintQuads(grid, width, height, rect, vertices, indices);
  if (m_footprintQuads) {
    void* v = GrDynasetLockVertices(m_footprints, m_footprintQuads * 4);
    if (v)
      std::memcpy(v, vertices, sizeof(GmMapFootprintVertex) * m_footprintQuads * 4);
    // The two points are opposite corners of the whole map, bounds that hold wherever on it the
    // trail lies.
    GrDynasetUnlockVertices(m_footprints, GrPoint3{0, -(float)m_chunkCY * kChunk, 0},
                            GrPoint3{(float)m_chunkCX * kChunk, 0, 0});
    // When the lock gave no memory the index count is 0, so stale vertices aren't drawn.
    GrDynasetSetIndices(m_footprints, v ? m_footprintQuads * 6 : 0, indices);
  } else {
    GrDynasetSetIndices(m_footprints, 0, nullptr);
  }
  FREE(vertices);
  FREE(indices);
}

// Records the end of the current batch, which is also the start of the next. Calling it with
// nothing added makes an empty batch that Render skips.
void CGmMapView::EndBatch() { m_batchBounds.Add(m_drawList.Count()); }

void CGmMapView::DetailPass(float x) {
  // The parchment gets a batch of its own ahead of the chunks that cover it.
  if (m_parchment) {
    m_drawList.Add(m_parchment);
    EndBatch();
  }
  const float c = x * m_transparency;
  // The window clamped to the grid: a huge view costs no more than the grid.
  const GmMapChunkRange range = GmMapChunkWindowRange(m_window, m_chunkCX, m_chunkCY);
  for (uint32_t row = range.row0; row < range.row1; ++row)
    for (uint32_t col = range.col0; col < range.col1; ++col) {
      CGmMapChunk* chunk = m_chunks.Find((int32_t)col, (int32_t)row);
      if (!chunk || !chunk->model)
        continue;
      // A chunk that has just loaded fades in: fade counts down from 0.25, where the factor is 0,
      // and 0.15 gives 1 - 0.6 = 0.4. Byte clamps larger values of fade to invisible.
      float a = 255 * c;
      if (chunk->fade > 0)
        a *= 1 - 4 * chunk->fade;
      GrModelSetSubmodelColor(chunk->model, White(Byte(a)));
      m_drawList.Add(chunk->model);
    }
  EndBatch();
  // Left for RenderMarker, which runs after Render. Marker 0 takes precedence, and marker 1 is
  // chosen when 0 is absent.
  m_markerAlpha  = Byte(x * m_transparency * 255);
  m_markerToDraw = Present(m_markers[0]) ? 0 : 1;
}

void CGmMapView::OverviewPass(float x) {
  // An x of 1 means the overview is drawn by itself. In a blend DetailPass has already put the
  // parchment in the draw list.
  if (x == 1 && m_parchment) {
    m_drawList.Add(m_parchment);
    EndBatch();
  }
  const uint32_t alpha = Byte(m_transparency * 255 * x);
  if (m_satelliteModel) {
    GrModelSetSubmodelColor(m_satelliteModel, White(alpha));
    m_drawList.Add(m_satelliteModel);
  }
  EndBatch();
  // During a blend this pass runs after DetailPass and replaces its choice, so marker 1 is the one
  // drawn, at the overview's alpha.
  m_markerToDraw = 1;
  m_markerAlpha  = alpha;
}

void CGmMapView::PushCamera() {
  const MathRect& r = m_renderRect;
  GrTransformPush(GR_TRANSFORM_PROJECTION);
  GrTransformIdentity(GR_TRANSFORM_PROJECTION);
  // The projection spans the size of the render rectangle from 0, and the view matrix moves the
  // map into it. For a rectangle 0, 0 to 400, 300 the map's y 300 lies at render y -300, and
  // adding y1 brings it to 0, the lower edge.
  GrTransformOrtho(GR_TRANSFORM_PROJECTION, MathRect{0, 0, r.x1 - r.x0, r.y1 - r.y0}, 1);
  GrTransformPush(GR_TRANSFORM_VIEW);
  GrTransformIdentity(GR_TRANSFORM_VIEW);
  GrTransformTranslate(GR_TRANSFORM_VIEW, GrPoint3{-r.x0, r.y1, 0});
}

// Undoes PushCamera in reverse order; the two calls must be paired or the matrix stacks grow.
void CGmMapView::PopCamera() {
  GrTransformPop(GR_TRANSFORM_VIEW, 1);
  GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
}

void CGmMapView::Render() {
  // Done before the draw list is put together, since the number of quads decides whether the trail
  // is in it.
  if (m_footprintsEnabled)
    RebuildFootprints();
  PushCamera();
  const uint32_t P = Byte(m_transparency * 255);
  // Both passes may add the parchment, so its colour is set here once from the transparency,
  // without the amount.
  if (m_parchment)
    GrModelSetSubmodelColor(m_parchment, White(P));
  const float a = m_amount;
  if (a == 0) {
    OverviewPass(1);
  } else {
    // The fourth root brings the detail in early: an amount of 0.0625 already gives it half its
    // strength, while the overview is still at 0.94.
    DetailPass(std::sqrt(std::sqrt(a)));
    if (a < 1)
      OverviewPass(1 - a);
  }
  for (HGrModel m : m_frontierModels) {
    GrModelSetSubmodelColor(m, White(P));
    m_drawList.Add(m);
  }
  EndBatch();
  // Tiled overlay, drift B and footprints fade with the amount, so an amount of 0 leaves them
  // without colour or opacity.
  const uint32_t A = Byte(a * 255 * m_transparency);
  if (m_tiled) {
    GrModelSetSubmodelColor(m_tiled, Grey(A));
    m_drawList.Add(m_tiled);
  }
  EndBatch();
  if (m_flags & GM_MAP_VIEW_WORLD_MAP) {
    // Drift A goes the other way and thins out near full detail: up to an amount of 0.75 it is at
    // full strength, 0.85 gives a half, and from 0.95 it is gone.
    float s = 1 - (a - 0.75f) / 0.2f;
    s       = s < 0 ? 0 : s > 1 ? 1 : s;
    if (m_driftB) {
      GrModelSetSubmodelColor(m_driftB, Grey(A));
      m_drawList.Add(m_driftB);
    }
    if (m_driftA) {
      GrModelSetSubmodelColor(m_driftA, White(Byte(s * 255 * m_transparency)));
      m_drawList.Add(m_driftA);
    }
  }
  if (m_footprintsEnabled && m_footprintModel && m_footprintQuads) {
    GrModelSetSubmodelColor(m_footprintModel, Grey(A));
    m_drawList.Add(m_footprintModel);
  }
  // Comes last in the list, so the border's shade lies over the other layers.
  if (m_border) {
    GrModelSetSubmodelColor(m_border, Grey(P));
    m_drawList.Add(m_border);
  }
  // Closes the last batch; models added after the final edge wouldn't be drawn.
  EndBatch();

  // Must happen between PushCamera and PopCamera, while the camera's matrices are on the stacks.
  GrModelArrayCaptureTransforms(m_drawList.Count(), m_drawList.Ptr());
  m_lastDrawList.SetCount(0);
  m_lastBatchStarts.SetCount(0);
  for (uint32_t b = 0; b + 1 < m_batchBounds.Count(); ++b) {
    const uint32_t first = m_batchBounds[b], end = m_batchBounds[b + 1];
    // Empty batches aren't submitted or recorded, so m_lastBatchStarts lists those that held
    // models.
    if (end <= first)
      continue;
    // The lists are copied before they are reset so that the frame can be inspected afterwards.
    // They hold plain handles without a reference of their own.
    m_lastBatchStarts.Add(m_lastDrawList.Count());
    for (uint32_t i = first; i < end; ++i)
      m_lastDrawList.Add(m_drawList[i]);
    GrDeviceRenderModels(nullptr, end - first, m_drawList.Ptr() + first, 0);
  }
  PopCamera();
  // Ready for the next frame: no models and the single leading edge that EndBatch builds on.
  m_drawList.SetCount(0);
  m_batchBounds.SetCount(0);
  m_batchBounds.Add(0);
}

void CGmMapView::RenderMarker() {
  // Keeps the index within the two markers.
  if (m_markerToDraw > 1)
    return;
  GmMapMarker& m = m_markers[m_markerToDraw];
  if (!Present(m) || !m.model)
    return;
  // The quad is placed at the marker with y negated, made 24 units wide times m_markerScale and
  // turned about the negative z axis. The model takes the result as its transform, so the stack
  // can be popped before the camera is pushed.
  GrTransformPush(GR_TRANSFORM_WORLD);
  GrTransformIdentity(GR_TRANSFORM_WORLD);
  GrTransformTranslate(GR_TRANSFORM_WORLD, GrPoint3{m.x, -m.y, 0});
  GrTransformScaleUniform(GR_TRANSFORM_WORLD, 24 * m_markerScale);
  GrTransformRotate(GR_TRANSFORM_WORLD, m.angle, GrPoint3{0, 0, -1});
  GrModelSetTransform(m.model, 0);
  GrTransformPop(GR_TRANSFORM_WORLD, 1);
  // Render has left the base alpha, and the distance to the player and the amount may reduce it.
  // The result is stored back, so this is meant to run once after each Render.
  m_markerAlpha = GmMapMarkerAlpha(m_markerAlpha, m_amount, m.x - m_player[0], m.y - m_player[1]);
  GrModelSetSubmodelColor(m.model, White(m_markerAlpha));
  // Render has already popped its camera, so the marker needs the same one again.
  PushCamera();
  GrModelCaptureTransforms(m.model);
  GrDeviceRenderModels(nullptr, 1, &m.model, 0);
  PopCamera();
}
