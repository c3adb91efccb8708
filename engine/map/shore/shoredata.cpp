// The shore's chunk reader and its window of chunk cells: chains are read
// and checked whole when the map loads; cells are built when their chunk
// enters the window around the camera and released when it leaves.
#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cstring>
#include <utility>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/map/chunkreader.h"
#include "engine/map/mapchunk.h"
#include "engine/map/mapkinds.h"
#include "engine/map/shore/shore.h"

namespace {

// Turns a shore chunk into chains, then keeps render models for just the cells near the camera.
// ShoreCreateFromData parses the chunk through ReadChunk and ReadChain; any refusal destroys the
// half-filled shore and yields null. From then on ShoreTrackCamera turns camera moves into cell
// moves, and ShoreMoveWindow releases, shifts and builds the cells affected. The cell array, its
// origin and the active window are shared state that must change together, because Entry finds a
// cell by its distance from the origin. BuildCell cuts the chains into strips and gives each
// strip-bearing chain one layer in the cell.
bool Refuse(const char* what) {
  LogMsg(2, "Shore: %s", what);
  return false;
}

// Reads one record: five 4-byte head fields, the points, then the texture index. The chain is
// filled in place and may be left partly written on failure, so the caller deletes it when this
// returns false.
bool ReadChain(MapChunkReader* r, const std::vector<std::wstring>& names, ShoreChain* chain) {
  uint32_t flags, count, textureIndex = 0;
  float    depth, opacity, frequency;
  if (!r->U32(&flags) || !r->F32(&depth) || !r->F32(&opacity) || !r->F32(&frequency) || !r->U32(&count))
    return Refuse("chain record cut short");
  // The points and the texture index must lie inside the chunk: 8n + 4
  // bytes, counted in 64 bits so that no count wraps.
  if ((uint64_t)count * 8 + 4 > r->Left())
    return Refuse("chain record runs past the chunk");
  if (!std::isfinite(depth) || !std::isfinite(opacity) || !std::isfinite(frequency))
    return Refuse("chain value not finite");
  if (opacity < 0 || opacity > 1)
    return Refuse("chain opacity outside 0..1");
  if (frequency < 0)
    return Refuse("chain frequency negative");
  if (count < 2)
    return Refuse("chain of fewer than 2 points");
  // The size check above already covers the points and the index, which is why the reads from here
  // on ignore their results. With 3 points, 3 * 8 + 4 = 28 bytes must remain.
  chain->points.resize(count);
  for (ShorePoint& p : chain->points) {
    r->F32(&p.x);
    r->F32(&p.y);
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      return Refuse("chain point not finite");
  }
  r->U32(&textureIndex);
  if (textureIndex >= names.size())
    return Refuse("chain texture index outside the name list");
  chain->texture   = names[textureIndex];
  chain->frequency = frequency;
  chain->depth     = depth;
  // Bit 0 alone decides whether the chain closes on itself; the other flag bits are ignored.
  chain->loop      = flags & 1;
  chain->opacity   = opacity;
  // The box starts on the first point and not on zero, since a box seeded with the origin would
  // stretch to it for chains that lie far away. At least 2 points are guaranteed by now.
  chain->bounds    = {chain->points[0].x, chain->points[0].y, chain->points[0].x, chain->points[0].y};
  for (const ShorePoint& p : chain->points) {
    chain->bounds.x0 = std::fmin(chain->bounds.x0, p.x);
    chain->bounds.y0 = std::fmin(chain->bounds.y0, p.y);
    chain->bounds.x1 = std::fmax(chain->bounds.x1, p.x);
    chain->bounds.y1 = std::fmax(chain->bounds.y1, p.y);
  }
  return true;
}

// On failure the chains read so far stay in the shore, which owns them, so the caller has to
// destroy it.
bool ReadChunk(Shore* shore, uint32_t bytes, const uint8_t* data, const wchar_t* deps) {
  std::vector<std::wstring> names;
  // The names lie end to end, each closed by a null, and an empty name ends the list. A null list
  // gives no names, and then any chain is refused because its texture index cannot be in range.
  for (const wchar_t* n = deps; n && *n; n += wcslen(n) + 1)
    names.emplace_back(n);
  MapChunkReader r{data, data + bytes};
  uint32_t signature, version, count;
  if (!r.U32(&signature) || !r.U32(&version) || !r.U32(&count))
    return Refuse("header cut short");
  if (signature != SHORE_SIGNATURE)
    return Refuse("bad signature");
  if (version != SHORE_VERSION)
    return Refuse("bad version");
  // Each chain takes at least 40 bytes: the count cannot ask for more
  // records than the data holds.
  if ((uint64_t)count * (SHORE_CHAIN_HEAD + 16 + 4) > r.Left())
    return Refuse("chain count past the chunk");
  shore->chains.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    ShoreChain* chain = new ShoreChain;
    if (!ReadChain(&r, names, chain)) {
      delete chain;
      return false;
    }
    shore->chains.push_back(chain);
  }
  // The chains do not have to end the chunk: the closing field is looked for from the byte after
  // the last one.
  const uint8_t* cursor = r.at;
  if (!MsChunkRead(MAP_STAGE_BLOAT, &cursor, r.end, 255, nullptr))
    return Refuse("end field missing");
  return true;
}

// Empties a cell but leaves the entry usable for another build. The counter is raised before the
// handles are cleared and only for a cell that held something, so releasing an empty cell again
// changes nothing.
void ReleaseCell(Shore* shore, ShoreCell* c) {
  if (c->modelA || c->modelB || !c->periods.empty())
    ++shore->releasedCells;
  HandleRelease(c->modelA);
  HandleRelease(c->modelB);
  c->modelA = c->modelB = nullptr;
  c->periods.clear();
  c->partLayer.clear();
}

// Maps a map cell to its slot, row by row from the window's origin. The subtraction is taken as
// unsigned so that one comparison catches both sides: with origin 10, x = 9 becomes 4294967295 and
// fails the range check.
ShoreCell* Entry(Shore* shore, int32_t x, int32_t y) {
  const uint32_t ox = (uint32_t)(x - shore->originX), oy = (uint32_t)(y - shore->originY);
  ASSERTMSG(ox < SHORE_GRID, "offset.x < m_gridDims.x");
  ASSERTMSG(oy < SHORE_GRID, "offset.y < m_gridDims.y");
  return &shore->cells[ox + SHORE_GRID * oy];
}

// Fills in the texture size once per chain; a nonzero width marks it as done. The 128 x 128
// fallback is stored as well, so a texture that fails is not tried again, and the strip builder,
// which divides by the width, gets a nonzero one.
void TextureSize(ShoreChain* chain) {
  ASSERTMSG(!chain->texture.empty(), "m_texture");
  if (chain->texWidth)
    return;
  GrDims dims{0, 0};
  if (!GrImageLoad(chain->texture.c_str(), nullptr, nullptr, nullptr, &dims, nullptr) || !dims.width) {
    LogMsg(2, "Could not get texture dimensions for shore texture.\n");
    dims = {128, 128};
  }
  chain->texWidth  = dims.width;
  chain->texHeight = dims.height;
}

// Picks between a two-stage material and a plain one. Bit 1 of materialTest means the two-stage
// form is still to be tried, bit 2 that it passed: a value of 1 becomes 2 after success and 0
// after failure, and at 0 the plain material is used from then on. The caller owns the returned
// reference.
HGrMaterial LayerMaterial(Shore* shore, HGrTexture texture, uint32_t layer) {
  if (shore->materialTest) {
    const unsigned bufferOp[1] = {7}, stageCount[1] = {2};
    HGrTexture     textures[2] = {texture, nullptr};
    const uint32_t args[2] = {0xC03, 0xC}, flags[2] = {0x2900, 0};
    const unsigned colorOps[2] = {0xD, 0xD}, alphaOps[2] = {0xD, 0xD};
    const int32_t  values[2] = {0, 0}, transforms[2] = {(int32_t)layer, 0};
    HGrMaterial    m = GrMaterialCreatePasses(1, bufferOp, stageCount, 2, textures, args, colorOps, alphaOps, flags,
                                              values, transforms, 64, 6);
    if (shore->materialTest & 1) {
      shore->materialTest &= ~1u;
      // Without a device there is nothing to validate against, so a material that was created
      // counts as passed.
      if (m && (!GrDeviceIsCreated() || GrDeviceValidateMaterial(nullptr, m))) {
        shore->materialTest |= 2;
      } else {
        HandleRelease(m);
        m = nullptr;
        shore->materialTest &= ~2u;
      }
    }
    if (m)
      return m;
  }
  const unsigned op[1]        = {7};
  const uint32_t flags[1]     = {0x2962};
  // The layer number doubles as the texture transform slot, the same number the animation passes
  // when it scrolls that layer.
  const int32_t  transform[1] = {(int32_t)layer};
  return GrMaterialCreate(1, &texture, op, flags, nullptr, transform, 64, 6);
}

// Builds one cell from scratch, dropping what its entry held. The origin must already be that of
// the new window, or Entry would pick the wrong slot or assert.
void BuildCell(Shore* shore, int32_t x, int32_t y) {
  ShoreCell* c = Entry(shore, x, y);
  ReleaseCell(shore, c);
  ++shore->builtCells;
  const MathRect cell{shore->rect.x0 + SHORE_CELL * x, shore->rect.y0 + SHORE_CELL * y,
                      shore->rect.x0 + SHORE_CELL * x + SHORE_CELL, shore->rect.y0 + SHORE_CELL * y + SHORE_CELL};
  std::vector<HGrGeoset>   geosets;
  std::vector<HGrMaterial> materials;
  for (ShoreChain* chain : shore->chains) {
    if (!(std::fmax(cell.x0, chain->bounds.x0) < std::fmin(cell.x1, chain->bounds.x1) &&
          std::fmax(cell.y0, chain->bounds.y0) < std::fmin(cell.y1, chain->bounds.y1)))
      continue;
    TextureSize(chain);
    const size_t   before = geosets.size();
    const unsigned made = ShoreBuildStrip(cell, (uint32_t)chain->points.size(), chain->points.data(), chain->depth,
                                          chain->loop, chain->texWidth, chain->texHeight, chain->opacity, &geosets);
    if (!made)
      continue;
    // Layers are numbered by the periods stored so far, so a chain that yields no strip here uses
    // no number. If the first and third chains have strips, they become layers 0 and 1.
    const uint32_t layer   = (uint32_t)c->periods.size();
    HGrTexture     texture = GrTextureLoad(chain->texture.c_str(), 0);
    HGrMaterial    m       = LayerMaterial(shore, texture, layer);
    HandleRelease(texture);
    // A long strip may come back as several geosets. Each becomes a model part with the same
    // material, and partLayer records which layer the part belongs to.
    for (size_t g = before; g < geosets.size(); ++g) {
      materials.push_back(m);
      c->partLayer.push_back(layer);
    }
    // Seconds per wave: a frequency of 0.25 gives 4. Zero stands for a still layer and keeps the
    // division away from a zero frequency.
    c->periods.push_back(chain->frequency > 0 ? 1.0f / chain->frequency : 0.0f);
  }
  if (!geosets.empty()) {
    c->modelA = GrModelCreateSimple((unsigned)geosets.size(), geosets.data(), materials.data(), nullptr, nullptr);
    // The second wave needs a model of its own, because both are drawn in one frame with different
    // scroll and fade.
    c->modelB = c->modelA ? GrModelClone(c->modelA) : nullptr;
    GrTransformPush(GR_TRANSFORM_WORLD);
    // Strip vertices are already in map coordinates, so the models start from an identity world
    // matrix; the push and pop keep the caller's matrix intact.
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    for (HGrModel model : {c->modelA, c->modelB})
      if (model)
        GrModelSetTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
  }
  // A material is shared by the parts of its layer: one reference each.
  HGrMaterial previous = nullptr;
  for (HGrMaterial m : materials) {
    if (m != previous)
      HandleRelease(m);
    previous = m;
  }
  for (HGrGeoset g : geosets)
    HandleRelease(g);
  // With no model the layer lists would describe nothing, so they are cleared and the cell counts
  // as empty.
  if (!c->modelA) {
    c->periods.clear();
    c->partLayer.clear();
  }
}

// Intersects two half-open windows. Windows that merely touch do not overlap: [0,5) and [5,10)
// give x0 = x1 = 5 and false.
bool Overlaps(const ShoreWindow& a, const ShoreWindow& b, ShoreWindow* o) {
  *o = {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
  return o->x0 < o->x1 && o->y0 < o->y1;
}

bool In(const ShoreWindow& w, int32_t x, int32_t y) { return w.x0 <= x && x < w.x1 && w.y0 <= y && y < w.y1; }

}  // namespace

void ShoreMoveWindow(Shore* shore, int32_t cx, int32_t cy) {
  // The window reaches 5 cells down and 4 up from the camera's cell, cut at the map's edge: cx =
  // 20 gives [15,25) and cx = 2 gives [0,7). A window with nothing left becomes all zeros, so that
  // empty ones compare equal.
  ShoreWindow next{std::max(cx - 5, 0), std::max(cy - 5, 0), std::min(cx + 5, shore->mapCellsX),
                   std::min(cy + 5, shore->mapCellsY)};
  if (next.x0 >= next.x1 || next.y0 >= next.y1)
    next = {};
  const ShoreWindow old = shore->active;
  if (next.x0 == old.x0 && next.y0 == old.y0 && next.x1 == old.x1 && next.y1 == old.y1)
    return;
  ShoreWindow overlap;
  if (Overlaps(old, next, &overlap)) {
    // Cells leaving the window are released; those staying keep their
    // entry under the new origin; those entering are built.
    for (int32_t y = old.y0; y < old.y1; ++y)
      for (int32_t x = old.x0; x < old.x1; ++x)
        if (!In(overlap, x, y))
          ReleaseCell(shore, Entry(shore, x, y));
    // Moving from [15,25) to [16,26) takes cell 16 from column 1 to column 0. The shift goes
    // through a second array so that no kept cell is overwritten, and it must come before the
    // origin changes, since Entry still has to find cells by the old one. What remains in the old
    // array has been released.
    std::array<ShoreCell, SHORE_GRID * SHORE_GRID> moved;
    for (int32_t y = overlap.y0; y < overlap.y1; ++y)
      for (int32_t x = overlap.x0; x < overlap.x1; ++x)
        std::swap(moved[(x - next.x0) + SHORE_GRID * (y - next.y0)], *Entry(shore, x, y));
    std::swap(moved, shore->cells);
    shore->originX = next.x0;
    shore->originY = next.y0;
    shore->active  = next;
    // Building comes last because BuildCell looks up its entry under the new origin.
    for (int32_t y = next.y0; y < next.y1; ++y)
      for (int32_t x = next.x0; x < next.x1; ++x)
        if (!In(overlap, x, y))
          BuildCell(shore, x, y);
    return;
  }
  for (ShoreCell& c : shore->cells)
    ReleaseCell(shore, &c);
  shore->originX = next.x0;
  shore->originY = next.y0;
  shore->active  = next;
  for (int32_t y = next.y0; y < next.y1; ++y)
    for (int32_t x = next.x0; x < next.x1; ++x)
      BuildCell(shore, x, y);
}

void ShoreTrackCamera(Shore* shore, const GrPoint3& camera) {
  const MathRect& r = shore->rect;
  // The camera is held to the map's rectangle, so beyond the edge the window stays at the nearest
  // border cells.
  const float     x = std::fmin(std::fmax(camera.x, r.x0), r.x1);
  const float     y = std::fmin(std::fmax(camera.y, r.y0), r.y1);
  if (x == shore->cameraX && y == shore->cameraY)
    return;
  const int32_t oldX = (int32_t)std::floor((shore->cameraX - r.x0) / SHORE_CELL);
  const int32_t oldY = (int32_t)std::floor((shore->cameraY - r.y0) / SHORE_CELL);
  shore->cameraX     = x;
  shore->cameraY     = y;
  shore->cameraZ     = camera.z;
  const int32_t cx   = (int32_t)std::floor((x - r.x0) / SHORE_CELL);
  const int32_t cy   = (int32_t)std::floor((y - r.y0) / SHORE_CELL);
  if (cx != oldX || cy != oldY)
    ShoreMoveWindow(shore, cx, cy);
}

Shore* ShoreCreate(const MathRect& rect) {
  Shore* shore     = new Shore;
  shore->rect      = rect;
  // The starting camera lies a full map width and height outside the map. The first tracked
  // position is clamped inside, so it falls in another cell and the first window gets built.
  shore->cameraX   = rect.x0 - (rect.x1 - rect.x0);
  shore->cameraY   = rect.y1 + (rect.y1 - rect.y0);
  // Rounding, not truncation, keeps a quotient such as 7.9999 from losing a cell.
  shore->mapCellsX = (int32_t)std::lround((rect.x1 - rect.x0) / SHORE_CELL);
  shore->mapCellsY = (int32_t)std::lround((rect.y1 - rect.y0) / SHORE_CELL);
  shore->renderList.SetGrowStep(64);
  return shore;
}

Shore* ShoreCreateFromData(const MathRect& rect, uint32_t bytes, const void* data, const wchar_t* deps) {
  ASSERTMSG(!bytes || data, "!bloatDataLength || bloatData");
  Shore* shore = ShoreCreate(rect);
  if (!ReadChunk(shore, bytes, static_cast<const uint8_t*>(data), deps)) {
    ShoreDestroy(shore);
    return nullptr;
  }
  return shore;
}

void ShoreDestroy(Shore* shore) {
  if (!shore)
    return;
  // Models are released through the cells before the shore itself is deleted; the chains are owned
  // here too.
  for (ShoreCell& c : shore->cells)
    ReleaseCell(shore, &c);
  for (ShoreChain* chain : shore->chains)
    delete chain;
  delete shore;
}
