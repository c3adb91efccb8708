// Terrain texturing: settings, corner ordering, the texture task's phases
// and the chunk's final textures and materials.
#include "engine/map/terrain/trntex.h"

#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/math.h"
#include "base/rtl/mem.h"
#include "base/rtl/propctx.h"
#include "base/rtl/str.h"
#include "engine/gr/img/img.h"
#include "engine/map/map.h"
#include "engine/map/terrain/trnblend.h"
#include "engine/map/terrain/trnlight.h"
#include "engine/map/terrain/trntexmat.h"
#include "engine/map/terrain/trntile.h"
#include "engine/map/terrain/trnterrain.h"
#include "engine/map/terrain/trnupdate.h"

using ITerrain::TextureTask;

namespace {

// The solid substitute's low-resolution image: every block opaque white.
struct SolidLoTile {
  uint8_t     bytes[TRN_LOTILE_BYTES];
  const void* levels[TILE_LEVELS];
  SolidLoTile() {
    // Each 16-byte block is eight alpha bytes and a colour part, as in DXT5. The alpha bytes are
    // all 0xFF, the first colour endpoint is 0xFFFF (white), and the zeros that follow make every
    // pixel select that endpoint.
    for (uint32_t i = 0; i < TRN_LOTILE_BYTES; i += 16) {
      MemSet(bytes + i, 0xFF, 10);
      MemSet(bytes + i + 10, 0, 6);
    }
    // The level table counts in blocks, hence the factor 16. The pointers lead into this object's
    // own bytes, so a copy of it would still point at the original.
    for (uint32_t l = 0; l < TILE_LEVELS; ++l)
      levels[l] = bytes + 16 * TRN_LOTILE_LEVEL_BLOCKS[l];
  }
};

// The public setters reach the texture state through here, so a null terrain or one of another
// type is caught before anything is changed.
TrnTexture* Tex(TrnTerrain* terrain) {
  ASSERTMSG(terrain, "terrain");
  ASSERTMSG(terrain->type == TERRAIN_TYPE_CLIENT, "terrain->type == TERRAIN_TYPE_CLIENT");
  return &terrain->tex;
}

void FreeTileNames(TrnTexture* tex) {
  // The names are copies made with StrDup and owned by this list; each is freed before Clear()
  // forgets the pointers.
  for (wchar_t* name : tex->tileTextures)
    FREE(name);
  tex->tileTextures.Clear();
}

}  // namespace

void TrnTexRetexture(TrnTerrain* t) {
  // With an empty grid there is nothing to redo, so a setter called before the chunks exist just
  // stores its value.
  if (t->chunkGrid.m_gridDims.x && t->chunkGrid.m_gridDims.y)
    TrnUpdateRetextureRect(t, TrnChunkRect{0, 0, t->chunkGrid.m_gridDims.x, t->chunkGrid.m_gridDims.y}, 0);
}

const void* TrnTexSolidLoTile() {
  // Built on the first call and kept until the program ends. The result is the table of level
  // pointers, not the pixels, the same form as an entry of m_loTiles, so TrnTexLoTile can index
  // either one.
  static const SolidLoTile s_solid;
  return s_solid.levels;
}

// ---------------------------------------------------------------- lifecycle

void TrnTexInit(TrnTexture* tex) {
  tex->m_displayMode   = 0;
  tex->altMaterials    = 0;
  tex->texQuality      = 0;
  tex->ambient         = 0.55f;
  tex->diffuse         = 0.7f;
  tex->lightColor      = 0;
  // The angle is in radians, about 40 degrees, and lightDir below holds its cosine and sine. The
  // three must agree, as TerrainSetLightAngle keeps them; a changed default needs all of them
  // changed.
  tex->elevation       = 0.6981317f;
  tex->lightDir[0] = 0.7660444f, tex->lightDir[1] = 0, tex->lightDir[2] = 0.6427876f;
  tex->normalScale     = 1.0f;
  tex->shinyHeight     = 0;
  tex->shinyScale      = 0;
  tex->shinyStrength   = 0;
  // No chunk has the coordinate -1, so the first TrnTexClassifyChunk call computes the corner
  // orders and does not take the unset array for a cached result.
  tex->m_classified[0] = tex->m_classified[1] = -1;
  tex->m_tileColors.Clear();
  TrnAtlasInit(&tex->m_atlas);
  RandSeqInit(&tex->m_rand, 0);
  // Outside an interactive context the quality stays 0 and the layer flags and light buffer are
  // not set up here; TrnTexStep allocates the buffer when a task first needs it.
  if (!PropIsInteractive())
    return;
  tex->texQuality = TerrainGetPref(MAP_PREF_TERRAIN_QUALITY);
  tex->m_layerFlags = tex->texQuality < 3 ? 0x180 : 0x2180;
  tex->m_lightBuf = (uint8_t*)ALLOC(256 * 256);
}

void TrnTexFreeScratch(TrnTexture* tex) {
  if (tex->m_loResBuffer)
    FREE(tex->m_loResBuffer);
  tex->m_loResBuffer = nullptr;
  // The flag has to go together with the data: phase 2 of TrnTexStep asserts that no light map is
  // pending, so a task dropped between encoding and its final phase would otherwise stop the next
  // one. The shadow and light buffers are kept, as they are overwritten for each chunk.
  tex->m_hasLightMap = false;
  tex->m_lightMap.Clear();
}

void TrnTexDestroy(TrnTexture* tex) {
  TrnTexFreeScratch(tex);
  FREE(tex->m_shadow);
  FREE(tex->m_lightBuf);
  tex->m_shadow = tex->m_lightBuf = nullptr;
  tex->m_lightMap.Trim();
  if (tex->m_overlayTexture)
    HandleRelease(tex->m_overlayTexture);
  if (tex->m_shinyTex)
    HandleRelease(tex->m_shinyTex);
  tex->m_overlayTexture = tex->m_shinyTex = nullptr;
  // Programs are made on first use by Program(), so slots that no material needed are still null.
  for (HGrMaterialProgram& p : tex->m_programs) {
    if (p)
      HandleRelease(p);
    p = nullptr;
  }
  FREE(tex->shinyTexture);
  tex->shinyTexture = nullptr;
  FreeTileNames(tex);
  tex->tileTextures.Trim();
  tex->m_tileColors.Clear();
  tex->m_tileColors.Trim();
  tex->m_loTiles.Clear();
  tex->m_loTiles.Trim();
  TrnAtlasDestroy(&tex->m_atlas);
}

// ---------------------------------------------------------------- setters

void TerrainSetTileTextures(TrnTerrain* terrain, uint32_t count, const wchar_t* const* names) {
  TrnTexture* tex = Tex(terrain);
  if (count > MAP_TILE_MAX_COUNT) {
    LogMsg(2, "Terrain: %u tile textures, the first %u used.", count, MAP_TILE_MAX_COUNT);
    count = MAP_TILE_MAX_COUNT;
  }
  FreeTileNames(tex);
  TrnAtlasDestroy(&tex->m_atlas);
  // Each file is opened for reading, then again for reading and writing (a
  // plain tile file is written back expanded); the second replaces the
  // first when it opens.
  CArray<HFile> files;
  files.SetCount(count);
  for (uint32_t i = 0; i < count; ++i) {
    tex->tileTextures.Add(StrDup(names[i]));
    unsigned error = 0;
    files[i]       = FileOpenPath(names[i], FILE_OPEN_READ, &error);
    if (files[i]) {
      HFile rw = FileOpenPath(names[i], FILE_OPEN_READ | FILE_OPEN_WRITE, &error);
      if (rw) {
        FileClose(files[i]);
        files[i] = rw;
      }
    }
  }
  // The solid substitute takes a place in the atlas too, so a list of no textures still needs room
  // for one tile.
  TrnAtlasReset(&tex->m_atlas, count ? count : 1);
  tex->m_tileColors.SetCount(count);
  tex->m_loTiles.Clear();
  if (!count) {
    // Tile 0 is "SolidWhite"; the colour list stays empty.
    TrnTileTexture* solid = TrnTileTextureCreateSolid();
    tex->m_atlas.m_tiles.Add(solid);
    TrnAtlasAddTile(&tex->m_atlas, solid);
    tex->m_loTiles.Add(solid->lowRes);
  }
  // The tile id is the index into m_tiles, m_tileColors and m_loTiles alike, so all three are
  // filled in the order of the names, and a name whose file did not open still takes its place.
  for (uint32_t i = 0; i < count; ++i) {
    TrnTileTexture* tile = TrnTileTextureCreate(names[i], files[i]);
    tex->m_atlas.m_tiles.Add(tile);
    TrnAtlasAddTile(&tex->m_atlas, tile);
    tex->m_tileColors[i] = tile->avgColor;
    tex->m_loTiles.Add(tile->lowRes);
  }
  // The handles belong to this function and are closed only after every tile has been made from
  // them. Entries that failed to open are null and are passed over.
  for (HFile f : files)
    if (f)
      FileClose(f);
  TrnTexRetexture(terrain);
}

void TerrainSetAmbient(TrnTerrain* terrain, float ambient) {
  Tex(terrain)->ambient = ambient;
  TrnTexRetexture(terrain);
}
void TerrainSetDiffuse(TrnTerrain* terrain, float diffuse) {
  Tex(terrain)->diffuse = diffuse;
  TrnTexRetexture(terrain);
}
void TerrainSetLightAngle(TrnTerrain* terrain, float elevation) {
  TrnTexture* tex  = Tex(terrain);
  tex->elevation   = elevation;
  // The light lies in the x-z plane and the vector has length 1 for any angle: 0 points along x, a
  // quarter turn straight along z.
  tex->lightDir[0] = std::cos(elevation);
  tex->lightDir[1] = 0;
  tex->lightDir[2] = std::sin(elevation);
  TrnTexRetexture(terrain);
}
void TerrainSetLightColor(TrnTerrain* terrain, uint32_t rgb565) {
  rgb565 &= 0xFFFF;
  // The 16-bit colour is stored in both halves of the word, so 0x1234 becomes 0x12341234; the mask
  // above keeps stray high bits from mixing into the upper copy.
  Tex(terrain)->lightColor = rgb565 | rgb565 << 16;
  TrnTexRetexture(terrain);
}
void TerrainSetLightColorRgb(TrnTerrain* terrain, uint8_t blue, uint8_t green, uint8_t red) {
  const float c[3] = {(float)red, (float)green, (float)blue};
  // m is the largest channel as a fraction of 255. It is 0 for black, which then takes the plain
  // conversion below, so the division by m is not reached with 0.
  const float m = (c[0] > c[1] ? (c[0] > c[2] ? c[0] : c[2]) : (c[1] > c[2] ? c[1] : c[2])) / 255.0f;
  uint32_t    v[3];
  // A bright colour is scaled so that its largest channel is 0.15 of full, keeping the ratios
  // between channels; darker ones pass unchanged. Pure red 255 scales to 38.25.
  for (uint32_t i = 0; i < 3; ++i)
    v[i] = m > 0.15f ? MathFloatToFixed22(c[i] * (0.15f / m)) : (uint32_t)c[i];
  // Adding 128 before dividing by 255 rounds to the nearest step. A red of 38 gives (38 * 31 +
  // 128) / 255 = 5 of 31, placed in the top five bits.
  const uint32_t rgb = ((v[0] * 31 + 128) / 255) << 11 | ((v[1] * 63 + 128) / 255) << 5 | ((v[2] * 31 + 128) / 255);
  Tex(terrain)->lightColor = rgb | rgb << 16;
  TrnTexRetexture(terrain);
}
void TerrainSetAltMaterials(TrnTerrain* terrain, bool on) {
  TrnTexture* tex = Tex(terrain);
  if ((tex->altMaterials != 0) == on)
    return;
  // LitChunk and LitFull read altMaterials when a task reaches its final phase, so work already
  // pending is flushed before the flag changes. The second flush runs the retexturing queued under
  // the new value before the call returns.
  TrnUpdateFlush(terrain);
  tex->altMaterials = on;
  TrnTexRetexture(terrain);
  TrnUpdateFlush(terrain);
}
void TerrainSetShiny(TrnTerrain* terrain, const wchar_t* texture, float strength, float scale, float normalScale,
                     float height) {
  TrnTexture* tex = Tex(terrain);
  if (tex->m_shinyTex)
    HandleRelease(tex->m_shinyTex);
  tex->m_shinyTex = nullptr;
  // The name may be the stored one (the import sets the values first).
  wchar_t* name = texture ? StrDup(texture) : nullptr;
  FREE(tex->shinyTexture);
  tex->shinyTexture  = name;
  tex->shinyStrength = strength;
  tex->shinyScale    = scale;
  tex->normalScale   = normalScale;
  tex->shinyHeight   = height;
  // When the texture is not loaded here m_shinyTex stays null, and ShinyTexture() puts a solid
  // colour in its place when a shiny material first needs it.
  if (name && PropIsInteractive() && GrDeviceIsCreated())
    tex->m_shinyTex = GrTextureLoad(name, 0);
  if (GrDeviceIsCreated()) {
    // A scale or height of 0 gives the constant 0 and no division. A height of -50 gives -1 / (2 *
    // -50) = 0.01.
    const float s   = scale != 0 ? 1.0f / scale : 0.0f;
    const float k[][4] = {{s, s, s, s},
                          {strength, strength, strength, strength},
                          {height != 0 ? -1.0f / (2.0f * height) : 0.0f, 0, 0, 0},
                          {normalScale, 0, 0, 0},
                          {1, 0, 0, 0},
                          {-0.472f, 17.857141f, -2, 3}};
    const char* names[] = {"trnShinyScale", "trnShinyStrength", "trnShinyHeight", "trnNScale", "trnConst0",
                           "trnShinyStep"};
    // Row i of k belongs to names[i], so the two lists and the bound 6 have to change together.
    for (uint32_t i = 0; i < 6; ++i)
      GrDeviceSetMaterialConstant(nullptr, GrMatConstGet(names[i]), k[i]);
  }
  TrnTexRetexture(terrain);
}
void TrnTexSetQuality(TrnTerrain* terrain, uint32_t quality) {
  TrnTexture* tex   = Tex(terrain);
  tex->texQuality   = quality;
  // This is the same rule as in TrnTexInit. Nothing is retextured here: materials already made
  // keep their old flags, and the new ones apply to those created later.
  tex->m_layerFlags = quality < 3 ? 0x180 : 0x2180;
}

// ---------------------------------------------------------------- cells

uint8_t TrnTexCornerOrder(const uint8_t P[4]) {
  // Sorts the four corners by priority without a loop: lo ends as the lowest, then hi, t and u are
  // put in order. Equal priorities may come out in either order. For P = {3, 1, 1, 0} the result
  // is corners 3, 2, 1, 0, with corner 2 ahead of 1.
  uint32_t lo, hi, t, u, second, x, third, fourth;
  if (P[1] < P[0])
    lo = 1, hi = 0;
  else
    lo = 0, hi = 1;
  if (P[2] < P[lo])
    t = lo, lo = 2;
  else
    t = 2;
  if (P[3] < P[lo])
    u = lo, lo = 3;
  else
    u = 3;
  if (P[t] < P[hi]) {
    const uint32_t s = hi;
    hi = t, t = s;
  }
  if (P[u] < P[hi])
    second = u, x = hi;
  else
    second = hi, x = u;
  if (P[x] < P[t])
    third = x, fourth = t;
  else
    third = t, fourth = x;
  // Two bits per corner, the lowest priority in the low bits: the order 3, 2, 1, 0 packs to 0x1B,
  // and four equal priorities give 0, 1, 2, 3, which is 0xE4.
  return (uint8_t)(lo | second << 2 | third << 4 | fourth << 6);
}

void TrnTexClassifyChunk(TrnTerrain* t, uint32_t cx, uint32_t cy) {
  TrnTexture* tex = &t->tex;
  // Only the last classified chunk is remembered, since m_cornerOrder holds the 32 x 32 cells of
  // one chunk; a call for another chunk overwrites it.
  if (tex->m_classified[0] == (int32_t)cx && tex->m_classified[1] == (int32_t)cy)
    return;
  const TrnMapMgr& mm = t->mapMgr;
  ASSERTMSG(mm.tileTypes.Count(), "tileTypes");
  const uint32_t n = mm.tileTypes.Count();
  // A tile id past the end of the type table counts as priority 0, not as a read out of range.
  // TrnTexOverlayGroups applies the same rule, and the two must agree for its sorted order to
  // hold.
  auto prio        = [&](uint8_t id) { return id < n ? mm.tileTypes[id] : (uint8_t)0; };
  for (uint32_t r = 0; r < 32; ++r)
    for (uint32_t c = 0; c < 32; ++c) {
      // Corner bit 0 steps in x and bit 1 in y. The last row and column of cells read tiles of the
      // neighbouring chunks, so those tiles take part in this chunk's order too.
      const uint32_t sx = 32 * cx + c, sy = 32 * cy + r;
      const uint8_t  p[4] = {prio(mm.tileIds.At(sx, sy)), prio(mm.tileIds.At(sx + 1, sy)),
                             prio(mm.tileIds.At(sx, sy + 1)), prio(mm.tileIds.At(sx + 1, sy + 1))};
      tex->m_cornerOrder[r * 32 + c] = TrnTexCornerOrder(p);
    }
  tex->m_classified[0] = (int32_t)cx;
  tex->m_classified[1] = (int32_t)cy;
}

uint32_t TrnTexOverlayGroups(TrnTerrain* t, const uint8_t ids[4], uint8_t order, TrnTexGroup out[3]) {
  const TrnMapMgr& mm = t->mapMgr;
  ASSERTMSG(mm.tileTypes.Count(), "tileType");
  const uint32_t n    = mm.tileTypes.Count();
  auto           prio = [&](uint8_t id) { return id < n ? mm.tileTypes[id] : (uint8_t)0; };
  // The lowest corner gives the base layer, which is not returned: corners of its priority are
  // skipped below, so four equal priorities return 0 groups.
  const uint32_t p0   = prio(ids[order & 3]);
  uint32_t       count = 0, current = p0;
  for (uint32_t k = 1; k < 4; ++k) {
    const uint32_t corner = (order >> (2 * k)) & 3;
    const uint32_t p      = prio(ids[corner]);
    if (p == p0)
      continue;
    // The corners come in ascending priority, so equal ones are neighbours and comparing with the
    // last group is enough. Groups form by priority, not by id, and keep the first corner's id.
    // For priorities {3, 1, 1, 0} and order 0x1B the base is corner 3, then come mask 6 with the
    // id of corner 2 and mask 1 with that of corner 0.
    if (count && p == current) {
      out[count - 1].mask = (uint8_t)(out[count - 1].mask | 1u << corner);
      continue;
    }
    out[count++] = TrnTexGroup{ids[corner], (uint8_t)(1u << corner)};
    current      = p;
  }
  return count;
}

void TrnTexLogDropped(TrnTerrain* t) {
  if (t->tex.m_loggedDropped)
    return;
  t->tex.m_loggedDropped = true;
  LogMsg(2, "Terrain: cells with more overlay layers than fit; the highest are left out.");
}

const uint8_t* TrnTexLoTile(TrnTerrain* t, uint32_t id, uint32_t level) {
  TrnTexture* tex = &t->tex;
  const void* image;
  if (id < tex->m_loTiles.Count() && tex->m_loTiles[id]) {
    image = tex->m_loTiles[id];
  } else {
    // A bad id can occur in many cells, so the message is written once for this texture state
    // while every such cell is still drawn.
    if (!tex->m_loggedTileId) {
      tex->m_loggedTileId = true;
      LogMsg(2, "Terrain: tile id %u has no tile texture (%u); drawn solid.", id, tex->m_loTiles.Count());
    }
    image = TrnTexSolidLoTile();
  }
  // level is not checked and has to be below TILE_LEVELS, the size of the substitute's table.
  return (const uint8_t*)((const void* const*)image)[level];
}

// ---------------------------------------------------------------- materials

namespace {

constexpr uint32_t kCapsMetric = 19;

// Without a device the result is 0, so the code below sees no program support and no shiny form,
// and takes the forms built from stored material data.
uint32_t Caps() { return GrDeviceIsCreated() ? GrDeviceGetMetric(nullptr, kCapsMetric) : 0; }

// Layer operation 7 lays a texture over the layers below by its alpha; a
// stage's alpha operation 16 keeps the alpha so far.
constexpr unsigned kOpOver    = 7;
constexpr unsigned kAlphaKeep = 16;

HGrMaterial Layers(TrnTexture* tex, unsigned n, const HGrTexture* textures, const int32_t* sets) {
  // The first layer is the ground the others are laid over, so it has no blend. The fixed arrays
  // limit n to 4.
  unsigned ops[4]   = {0, kOpOver, kOpOver, kOpOver};
  uint32_t flags[4];
  for (unsigned i = 0; i < n; ++i)
    flags[i] = tex->m_layerFlags | 0x62;
  return GrMaterialCreate(n, textures, ops, flags, sets, nullptr, 0, 0);
}

// Capabilities: programs, and the two the program forms need besides.
constexpr uint32_t kCapsPrograms    = 0x200;
constexpr uint32_t kCapsProgramLit  = 0x8000 | 0x400000;

HGrMaterialProgram Program(TrnTexture* tex, uint32_t which) {
  // A program is created when a material first needs it, then shared by later materials until
  // TrnTexDestroy releases it. If creation gives null, the next call tries again.
  if (!tex->m_programs[which]) {
    const TrnProgImage& p   = kTrnProgImages[which];
    tex->m_programs[which] = GrMaterialProgramCreate(p.kind, p.bytes, p.data, p.constantCount, p.constantNames);
  }
  return tex->m_programs[which];
}

// The first material made of a kind is asked of the device; a kind refused
// once is not tried again.
HGrMaterial Validated(TrnTexture* tex, uint32_t kind, HGrMaterial m) {
  // State 1 means not yet asked, 2 accepted and 0 refused. It goes to 0 before the test, so a null
  // material counts as a refusal as well. The function takes over the caller's reference: a
  // refused material is released here and null returned, which sends the caller to its next form.
  uint32_t& state = tex->m_programState[kind];
  if (state == 1) {
    state = 0;
    if (m && GrDeviceValidateMaterial(nullptr, m)) {
      state = 2;
    } else {
      LogMsg(2, "Terrain: the device refuses the shader material (kind %u); the next form is used.", kind);
      if (m)
        HandleRelease(m);
      m = nullptr;
    }
  }
  return m;
}

// A program material of one pass over the textures.
HGrMaterial ProgramMaterial(TrnTexture* tex, uint32_t kind, uint32_t pixel, uint32_t vertex, unsigned n,
                            const HGrTexture* textures, const int32_t* sets) {
  uint32_t& state = tex->m_programState[kind];
  // A refused kind stops here, before any program is created for it.
  if (!state)
    return nullptr;
  const HGrMaterialProgram ps = Program(tex, pixel), vs = Program(tex, vertex);
  uint32_t                 flags[4];
  for (unsigned i = 0; i < n; ++i)
    flags[i] = tex->m_layerFlags;
  const unsigned blend = 0;
  return Validated(tex, kind, GrMaterialCreateProgram(1, &ps, &vs, &n, textures, flags, sets, nullptr, &blend, 0, 0));
}

// The full-detail blend on texture stages, one opaque pass: the base atlas
// layer, each overlay laid over by its shape's alpha, then the light map's
// colour laid over by its alpha (the darkness), as the built-in form draws
// it; the stages read no vertex colour.
HGrMaterial PassMaterial(TrnTexture* tex, const HGrTexture textures[4]) {
  uint32_t& state = tex->m_programState[TRN_PROGRAM_FULL_PASSES];
  if (!state)
    return nullptr;
  const unsigned bufferOp = 0, stageCount = 4;
  const uint32_t args[4]     = {1, 1, 1, 1};  // the stage's texture, over the colour so far
  const unsigned colorOps[4] = {0, kOpOver, kOpOver, kOpOver};
  const unsigned alphaOps[4] = {kAlphaKeep, kAlphaKeep, kAlphaKeep, kAlphaKeep};
  const int32_t  sets[4]     = {0, 1, 2, 3};
  const uint32_t flags[4]    = {tex->m_layerFlags, tex->m_layerFlags, tex->m_layerFlags, tex->m_layerFlags};
  return Validated(tex, TRN_PROGRAM_FULL_PASSES,
                   GrMaterialCreatePasses(1, &bufferOp, &stageCount, 4, textures, args, colorOps, alphaOps, flags,
                                          sets, nullptr, 0, 0));
}

HGrMaterial LitChunk(TrnTexture* tex, HGrTexture chunk, HGrTexture light) {
  const HGrTexture textures[2] = {chunk, light};
  const uint32_t   caps        = Caps();
  HGrMaterial      m           = nullptr;
  if (!(caps & kCapsPrograms)) {
    const TrnMatImage& i = kTrnMatImages[tex->altMaterials ? TRN_MAT_CHUNK_LIT_ALT : TRN_MAT_CHUNK_LIT];
    // Creation may still give null, and that case shares the plain fallback below with a device
    // that has programs but lacks the lit capabilities.
    m = GrMaterialCreateFromData(i.bytes, i.data, 2, textures, 0, nullptr, 0);
  } else if ((caps & kCapsProgramLit) == kCapsProgramLit) {
    const int32_t sets[2] = {0, 0};
    m = ProgramMaterial(tex, TRN_PROGRAM_CHUNK_LIT, TRN_PROG_CHUNK_PIXEL, TRN_PROG_CHUNK_VERTEX, 2, textures, sets);
  }
  // No form the device draws: the chunk texture alone, unlit.
  if (!m) {
    const int32_t sets[1] = {0};
    m = Layers(tex, 1, textures, sets);
  }
  return m;
}

HGrMaterial LitFull(TrnTexture* tex, HGrTexture atlas, HGrTexture light) {
  // The atlas appears three times because the base tile and two overlay layers each read it
  // through a coordinate set of their own; the light map uses the fourth.
  const HGrTexture textures[4] = {atlas, atlas, atlas, light};
  const uint32_t   caps        = Caps();
  HGrMaterial      m           = nullptr;
  if (!(caps & kCapsPrograms)) {
    const TrnMatImage& i = kTrnMatImages[tex->altMaterials ? TRN_MAT_FULL_LIT_ALT : TRN_MAT_FULL_LIT];
    m = GrMaterialCreateFromData(i.bytes, i.data, 4, textures, 0, nullptr, 0);
  } else {
    if ((caps & kCapsProgramLit) == kCapsProgramLit) {
      const int32_t sets[4] = {0, 1, 2, 3};
      m = ProgramMaterial(tex, TRN_PROGRAM_FULL_LIT, TRN_PROG_FULL_PIXEL, TRN_PROG_FULL_VERTEX, 4, textures, sets);
    }
    // Reached both when the capabilities for the lit program are missing and when the device
    // refused it. The pass form needs no program, and if it fails too the light map is left out
    // below.
    if (!m)
      m = PassMaterial(tex, textures);
  }
  // No form the device draws: the three atlas layers, unlit.
  if (!m) {
    const int32_t sets[3] = {0, 1, 2};
    m = Layers(tex, 3, textures, sets);
  }
  return m;
}

// Shiny forms: capabilities 0x8000 and 0x800000 reflect the cube map; with
// texture quality 3 or more through the shiny texture (normal-mapped).
constexpr uint32_t kCapsShiny       = 0x8000 | 0x800000;
constexpr uint32_t kShinyChunkSolid = 0xFF8080FF;
constexpr uint32_t kShinyFullSolid  = 0xFF0000FF;
static_assert(sizeof(TrnTexture::m_programs) / sizeof(HGrMaterialProgram) == TRN_PROG_IMAGES, "programs");

// The shiny texture; without one the substitute of the first shiny form made
// is created and kept in its place.
HGrTexture ShinyTexture(TrnTexture* tex, uint32_t argb) {
  if (!tex->m_shinyTex)
    tex->m_shinyTex = GrTextureCreateSolidColor(argb, 0);
  return tex->m_shinyTex;
}

enum class ShinyForm { kNone, kNormalMapped, kPlain };
ShinyForm ShinyFormOf(const TrnTexture* tex, uint32_t caps) {
  // Both bits are required, so the masked value is compared with the whole mask; testing it for
  // non-zero would accept a device that has just one of them.
  if ((caps & kCapsShiny) != kCapsShiny)
    return ShinyForm::kNone;
  return tex->texQuality >= 3 ? ShinyForm::kNormalMapped : ShinyForm::kPlain;
}

// The lit chunk with the cube map's reflection. On devices with programs the
// plain reflection is two passes of one vertex program, the reflection added
// to the opaque lit pass (frame blends 0, then 3: one, one); the
// normal-mapped reflection has no program form (shader model 1.1 reads four
// coordinate sets, which the lit pass and the normal map's tangent frame
// would share), so such devices draw the lit chunk. Shiny forms are not
// validated.
HGrMaterial ShinyChunk(TrnTexture* tex, HGrTexture chunk, HGrTexture light, HGrTexture cube) {
  const uint32_t  caps = Caps();
  const ShinyForm form = ShinyFormOf(tex, caps);
  HGrMaterial     m    = nullptr;
  if (form == ShinyForm::kNormalMapped) {
    const HGrTexture shiny = ShinyTexture(tex, kShinyChunkSolid);
    if (!(caps & kCapsPrograms)) {
      const HGrTexture   textures[4] = {shiny, chunk, light, cube};
      const TrnMatImage& i           = kTrnMatImages[TRN_MAT_CHUNK_SHINY_NM];
      m = GrMaterialCreateFromData(i.bytes, i.data, 4, textures, 0, nullptr, 0);
    }
  } else if (form == ShinyForm::kPlain) {
    // The list serves both forms. The two passes read it in order, two textures for the lit pass
    // and three for the reflection, as count says; the stored form is a single material of the
    // last three, hence textures + 2.
    const HGrTexture textures[5] = {chunk, light, chunk, light, cube};
    if (!(caps & kCapsPrograms)) {
      const TrnMatImage& i = kTrnMatImages[TRN_MAT_CHUNK_SHINY];
      m = GrMaterialCreateFromData(i.bytes, i.data, 3, textures + 2, 0, nullptr, 0);
    } else {
      const HGrMaterialProgram ps[2]    = {Program(tex, TRN_PROG_CHUNK_PIXEL), Program(tex, TRN_PROG_REFLECT_PIXEL)};
      const HGrMaterialProgram vs[2]    = {Program(tex, TRN_PROG_CHUNK_SHINY_VERTEX),
                                           Program(tex, TRN_PROG_CHUNK_SHINY_VERTEX)};
      const unsigned           count[2] = {2, 3};
      const unsigned           blend[2] = {0, 3};
      const int32_t            sets[5]  = {0, 0, 0, 0, 0};
      uint32_t                 flags[5];
      for (uint32_t& f : flags)
        f = tex->m_layerFlags;
      m = GrMaterialCreateProgram(2, ps, vs, count, textures, flags, sets, nullptr, blend, 0, 0);
    }
  }
  // A missing capability, a form that does not exist for this device and a failed creation all
  // leave m null and end in the lit chunk without reflection.
  return m ? m : LitChunk(tex, chunk, light);
}

// The lit full detail with the reflection: the built-in forms on devices
// without programs; the program forms would need a fifth coordinate set
// (shader model 1.1 reads four), so devices with programs draw the lit full
// detail.
HGrMaterial ShinyFull(TrnTexture* tex, HGrTexture atlas, HGrTexture light, HGrTexture cube) {
  const uint32_t  caps = Caps();
  const ShinyForm form = ShinyFormOf(tex, caps);
  HGrMaterial     m    = nullptr;
  if (form == ShinyForm::kNormalMapped) {
    const HGrTexture shiny = ShinyTexture(tex, kShinyFullSolid);
    if (!(caps & kCapsPrograms)) {
      const HGrTexture   textures[6] = {shiny, atlas, atlas, atlas, light, cube};
      const TrnMatImage& i           = kTrnMatImages[TRN_MAT_FULL_SHINY_NM];
      m = GrMaterialCreateFromData(i.bytes, i.data, 6, textures, 0, nullptr, 0);
    }
  } else if (form == ShinyForm::kPlain && !(caps & kCapsPrograms)) {
    const HGrTexture   textures[5] = {atlas, atlas, atlas, light, cube};
    const TrnMatImage& i           = kTrnMatImages[TRN_MAT_FULL_SHINY];
    m = GrMaterialCreateFromData(i.bytes, i.data, 5, textures, 0, nullptr, 0);
  }
  return m ? m : LitFull(tex, atlas, light);
}

// The cube map a shiny chunk reflects, or none when it does not shine: the
// strength is not 0 and the shiny height reaches the chunk's lowest ground
// (heights grow downward: height >= -z). Its reference point is the chunk's
// middle at that height; the cube map is the map core's nearest to it.
HGrTexture ShinyCube(const TrnTexture* tex, const TrnChunk* c) {
  // With a largest height of 30 the ground reaches down to -30, so a shiny height of -20 shines
  // and one of -50 does not. Written as a negated comparison, the test also turns away a NaN.
  if (tex->shinyStrength == 0 || !(tex->shinyHeight >= -c->m_maxHeight))
    return nullptr;
  // A chunk is 3,072 units wide and extends from its corner toward larger x and smaller y, which
  // gives the two signs.
  const GrPoint3 at{c->m_corner[0] + 1536.0f, c->m_corner[1] - 1536.0f, c->m_maxHeight};
  return reinterpret_cast<HGrTexture>(MapGetNearestCubeMap(at));
}

// The overlay texture over the tile colours (no light map), laid over them
// by its alpha: it reads the chunk's coordinates through the model's texture
// transform 0, which places the chunk in the whole terrain.
HGrMaterial Overlay(TrnTexture* tex, unsigned n, const HGrTexture* textures) {
  unsigned ops[4]       = {0, kOpOver, kOpOver, kOpOver};
  uint32_t flags[4]     = {0, 0, 0, 0x980};
  int32_t  sets[4]      = {0, 1, 2, 3};
  int32_t  transform[4] = {-1, -1, -1, 0};
  // The overlay is the last texture in the list, so its settings go into slot n - 1. With two
  // layers it reads coordinate set 0, the same as the chunk texture, and the transform moves it;
  // with four, set 3 follows the three atlas sets.
  flags[n - 1]          = 0x980;
  sets[n - 1]           = n == 2 ? 0 : 3;
  transform[n - 1]      = 0;
  return GrMaterialCreate(n, textures, ops, flags, sets, transform, 0, 0);
}

}  // namespace


// ---------------------------------------------------------------- phases

namespace {

// The cost tables are indexed by the task's texture level, so that level has to stay within 0 to
// 3; coarser levels cost less.
constexpr uint32_t kLightRowCost[4]    = {1000, 1000, 210, 125};
constexpr uint32_t kLightEncodeCost[4] = {1000, 601, 151, 38};
constexpr int64_t  kFinalCost[4]       = {1300, 900, 90, 50};

// On refusal the budget is left untouched and the callers return before changing the task, so the
// same step can be tried again later with more budget.
bool Afford(int64_t* budget, int64_t cost) {
  if (*budget < cost)
    return false;
  *budget -= cost;
  return true;
}

HGrTexture LightTexture(TrnTexture* tex, uint32_t L) {
  if (!tex->m_hasLightMap)
    return nullptr;
  const uint32_t side   = 256 >> L;
  uint32_t       levels = 0, offset = 0;
  const void*    bits[9];
  // Walks the mip chain down to 1 x 1, where a level smaller than 4 still fills one 16-byte block.
  // Level 0 starts at 256 and uses all nine entries of bits. Level 3 starts at 32 and has 64 + 16
  // + 4 + 1 + 1 + 1 = 87 blocks, or 1,392 bytes; the encoded data must follow the same layout.
  for (uint32_t s = side;; s >>= 1) {
    bits[levels++]   = tex->m_lightMap.Ptr() + offset;
    const uint32_t b = s < 4 ? 1 : s / 4;
    offset += b * b * 16;
    if (s == 1)
      break;
  }
  HGrTexture light = GrTextureCreate(bits, GR_FORMAT_DXT5, GrDims{side, side}, levels, GR_TEXTURE_FORCE_MIP_LEVELS);
  // The light map is used up by this call. Phase 2 of the next task requires the flag to be clear.
  tex->m_hasLightMap = false;
  tex->m_lightMap.Clear();
  return light;
}

void Final(TrnTerrain* t, TrnChunk* c, uint32_t L) {
  TrnTexture* tex  = &t->tex;
  const bool  full = c->FlagTest(CHUNK_FLAG_FULL);
  HGrTexture  chunk = nullptr;
  if (!full && tex->m_loResBuffer) {
    const uint32_t side = 1024u >> L;
    chunk = GrTextureCreate(tex->m_loResBuffer, GR_FORMAT_DXT1, GrDims{side, side}, TrnLoResLevels(L),
                            GR_TEXTURE_TRANSFER_OWNERSHIP | 0x10);
    // The texture was created with the ownership flag, so the pointer is dropped here to keep
    // TrnTexFreeScratch from freeing the buffer a second time.
    tex->m_loResBuffer = nullptr;
  }
  if (full)
    ASSERTMSG(L == 0, "level == 0");
  // Taken in the overlay mode as well, although that material does not use it: the pending light
  // map has to be consumed before the next chunk is encoded.
  HGrTexture  light    = LightTexture(tex, L);
  HGrMaterial material = nullptr;
  // Display mode 1 without an overlay texture falls back to the normal lit material.
  const uint32_t mode  = tex->m_displayMode == 1 && tex->m_overlayTexture ? 1 : 0;
  if (mode == 1) {
    if (full) {
      const HGrTexture textures[4] = {tex->m_atlas.m_texture, tex->m_atlas.m_texture, tex->m_atlas.m_texture, tex->m_overlayTexture};
      material                     = Overlay(tex, 4, textures);
    } else if (chunk) {
      const HGrTexture textures[2] = {chunk, tex->m_overlayTexture};
      material                     = Overlay(tex, 2, textures);
    }
  } else if (light && (full || chunk)) {
    const HGrTexture cube = ShinyCube(tex, c);
    if (full)
      material = cube ? ShinyFull(tex, tex->m_atlas.m_texture, light, cube) : LitFull(tex, tex->m_atlas.m_texture, light);
    else
      material = cube ? ShinyChunk(tex, chunk, light, cube) : LitChunk(tex, chunk, light);
  }
  if (light) {
    TrnChunkSetLightTex(c, light);
    HandleRelease(light);
  }
  // If a needed texture is missing no material is made, and the chunk is left with the one it has.
  if (material) {
    TrnChunkSetMaterial(c, material);
    HandleRelease(material);
  }
  if (chunk)
    HandleRelease(chunk);
}

}  // namespace

uint32_t TrnTexStep(TrnTerrain* t, TextureTask* task, int64_t* budget) {
  TrnTexture* tex = &t->tex;
  TrnChunk*   c   = task->x < t->chunks.x && task->y < t->chunks.y ? TrnChunkGridGet(&t->chunkGrid, {task->x, task->y})
                                                                 : nullptr;
  // The return value tells the caller how to go on: 0 means the budget was too small and nothing
  // moved, 1 that a step was done, 2 that the task is over. A chunk that is not built ends the
  // task at once, before any flag changes.
  if (task->phase == 0) {
    if (!ChunkIsBuilt(c))
      return 2;
    // The level is fixed for the whole task, with a negative one counted as 0. The buffers and
    // costs of all later phases depend on it, so a change of m_level between steps must not reach
    // them.
    c->m_texLevel = c->m_level < 0 ? 0 : c->m_level;
    c->FlagSet(CHUNK_FLAG_TEXTURING);
    c->FlagClear(CHUNK_FLAG_QUEUED_TEXTURE);
    TrnTexClassifyChunk(t, task->x, task->y);
    task->phase = 1;
    task->step  = 0;
    return 1;
  }
  ASSERTMSG(c, "chunk");
  const uint32_t L    = (uint32_t)c->m_texLevel;
  const bool     full = c->FlagTest(CHUNK_FLAG_FULL);
  switch (task->phase) {
    case 1: {
      if (!Afford(budget, 300))
        return 0;
      if (!tex->m_shadow)
        tex->m_shadow = (uint8_t*)ALLOC(TRN_SHADOW_BYTES);
      if (!TrnShadowStoreDecode(&t->mapMgr.shadows, task->x, task->y, tex->m_shadow)) {
        // A shadow that cannot be decoded is replaced by zeros and the task goes on, so the chunk
        // still gets its textures and no contents of an earlier chunk show through.
        MemZero(tex->m_shadow, TRN_SHADOW_BYTES);
        LogMsg(2, "Shadow decompression failure");
      }
      task->phase = 2;
      task->step  = 0;
      return 1;
    }
    case 2: {
      // step counts batches of light rows, and 0x10000 marks them as done. Level 0 does its 32
      // rows in two batches of 16, going 0, 1, 0x10000; the other levels do them in one.
      if (task->step < 0x10000) {
        if (!Afford(budget, kLightRowCost[L]))
          return 0;
        if (!tex->m_lightBuf)
          tex->m_lightBuf = (uint8_t*)ALLOC(256 * 256);
        // The 32 cells of a side have 33 corners, so the last row and column come from the
        // neighbouring chunks.
        uint8_t        in[33 * 33];
        const uint32_t sx = 32 * task->x, sy = 32 * task->y;
        for (uint32_t r = 0; r <= 32; ++r)
          for (uint32_t i = 0; i <= 32; ++i)
            in[r * 33 + i] = t->mapMgr.intensity.At(sx + i, sy + r);
        const TrnShadowStore& store = t->mapMgr.shadows;
        const uint8_t*        mask  = store.records[task->y * store.chunksX + task->x].mask;
        const uint32_t        steps = L == 0 ? 2 : 1;
        const uint32_t        rows  = 32 / steps;
        TrnLightRows(L, in, mask, tex->m_shadow, task->step * rows, (task->step + 1) * rows, tex->m_lightBuf);
        task->step = task->step + 1 < steps ? task->step + 1 : 0x10000;
        return 1;
      }
      // When this is refused step stays at 0x10000, so the next call comes straight back here and
      // the rows are not computed again.
      if (!Afford(budget, kLightEncodeCost[L]))
        return 0;
      ASSERTMSG(!tex->m_hasLightMap, "!m_lightMap");
      tex->m_lightMap.Clear();
      TrnLightEncode(L, tex->m_lightBuf, tex->lightColor, &tex->m_lightMap);
      tex->m_hasLightMap = true;
      task->step         = 0;
      // A full-detail chunk draws from the atlas and needs no low-resolution image, so it skips
      // phases 3 and 4.
      task->phase        = full ? 5 : 3;
      return 1;
    }
    case 3:
      // Nothing in this function moves the task past phase 3 or 4; the called steps have to
      // advance it themselves.
      return TrnTexBlendLoStep(t, task, budget) ? 1 : 0;
    case 4:
      return TrnTexBlendLoMips(t, task, budget) ? 1 : 0;
    case 5: {
      if (full) {
        if (!Afford(budget, 500))
          return 0;
      } else {
        const int64_t cost = kFinalCost[L];
        // At level 0 the work costs 1,300 but may start with 1,000, which can leave the budget at
        // -300; Afford then refuses until it is filled again. The other costs charged in this
        // function are at most 1,000 too, so that much budget is enough to start any of them.
        if (*budget < (cost < 1000 ? cost : 1000))
          return 0;
        *budget -= cost;
      }
      Final(t, c, L);
      return 2;
    }
    default:
      FATAL("No valid case for switch variable 'task->phase'");
      return 0;
  }
}
