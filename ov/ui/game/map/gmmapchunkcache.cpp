// The chunk cache of the world map's detail layer. See gmmapchunks.h.
#include <cmath>
#include <cstddef>

#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "ov/const/const.h"
#include "ov/ui/game/map/gmmapchunks.h"
#include "ov/ui/game/map/gmmapexplore.h"

namespace {
// Streams the map's detail images from file to drawable model. Pass finds or creates the entry for
// each grid cell in the window, opens its file and queues it; Step picks queued entries whose
// reads are done, lets Load build the model and moves them to the fading list. The hash table owns
// the entries, while the two lists only thread through them, so Free has to take an entry out of
// both before deleting it. m_materialFlags is shared by the whole cache: one refusal by the device
// stops further loading until Init, which must run before Pass because it sets the world and the
// ramp.
enum : uint32_t {
  RAMP_FILE          = 52024,
  RAMP_LOAD_FLAGS    = 16,
  CHUNK_TEXTURE_FLAGS = GR_TEXTURE_TRANSFER_OWNERSHIP | GR_TEXTURE_NO_MIPS,  // 33
  MATERIAL_FLAGS     = 992,
  BUFFER_OP          = 7,
  START_SLOTS        = 8,
};
constexpr float kChunk         = (float)GM_MAP_CHUNK_UNITS;
constexpr float kFadeSeconds   = 0.25f;
constexpr float kExpirySeconds = 10.0f;

HGrTexture LoadById(uint32_t id, uint32_t flags) {
  wchar_t name[3];
  FileIdToName(id, name);
  return GrTextureLoad(name, flags);
}

// The chunk's image over the ramp, which the exploration value of the
// vertices' second coordinate set reads.
HGrMaterial ChunkMaterial(HGrTexture image, HGrTexture ramp) {
  const unsigned   bufferOp = BUFFER_OP, stages = 2;
  const HGrTexture textures[2] = {image, ramp};
  const uint32_t   argMask[2]  = {9, 514};
  const unsigned   colorOp[2]  = {0, 0};
  const unsigned   alphaOp[2]  = {16, 13};
  const uint32_t   texFlags[2] = {384, 384};
  const int32_t    texArray[2] = {0, 1};
  const int32_t    texXform[2] = {-1, -1};
  return GrMaterialCreatePasses(1, &bufferOp, &stages, 2, textures, argMask, colorOp, alphaOp, texFlags, texArray,
                                texXform, MATERIAL_FLAGS, 0);
}

// A model drawn where its geometry lies: world transform 0 the identity.
void PlaceAtOrigin(HGrModel model) {
  if (!model)
    return;
  GrTransformPush(GR_TRANSFORM_WORLD);
  GrTransformIdentity(GR_TRANSFORM_WORLD);
  GrModelSetTransform(model, 0);
  GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

// Find and Pass both build keys here, so lookup and insertion agree bit for bit; a column of -1
// would become 0xFFFFFFFF.
void Key(int32_t column, int32_t row, uint32_t key[2]) {
  key[0] = (uint32_t)column;
  key[1] = (uint32_t)row;
}
}  // namespace

// Find passes column and row as one eight-byte key, so moving either field would break the lookup.
static_assert(offsetof(CGmMapChunk, column) == 0 && offsetof(CGmMapChunk, row) == 4, "the key leads the chunk");

// Both lists use the same link inside the chunk, so a chunk can be in one of them at a time; its
// list field says which.
CGmMapChunkCache::CGmMapChunkCache()
    : m_fading((int32_t)offsetof(CGmMapChunk, listLink)), m_pending((int32_t)offsetof(CGmMapChunk, listLink)) {}

CGmMapChunkCache::~CGmMapChunkCache() { Destroy(); }

// Starting with Destroy makes a repeated Init begin empty, and resetting the material state gives
// a refused device another try.
void CGmMapChunkCache::Init(uint32_t world) {
  Destroy();
  m_ramp = LoadById(RAMP_FILE, RAMP_LOAD_FLAGS);
  m_chunks.SetSlotCount(START_SLOTS);
  m_materialFlags = GM_MAP_MATERIALS_UNTRIED;
  m_world         = world;
}

// Free takes the head out of the table, which is what ends the loop.
void CGmMapChunkCache::Destroy() {
  while (CGmMapChunk* c = m_chunks.Head())
    Free(c);
  m_chunks.HashTableDestroy();
  HandleRelease(m_ramp);
  // Cleared because the destructor runs Destroy again and must not release the same handle twice.
  m_ramp = nullptr;
}

CGmMapChunk* CGmMapChunkCache::Find(int32_t column, int32_t row) const {
  uint32_t key[2];
  Key(column, row, key);
  return static_cast<CGmMapChunk*>(HashTableFindKey8(m_chunks, key));
}

uint32_t CGmMapChunkCache::Count() const {
  uint32_t n = 0;
  for (CGmMapChunk* c = m_chunks.Head(); c; c = m_chunks.Next(c))
    ++n;
  return n;
}

uint32_t CGmMapChunkCache::PendingCount() const {
  uint32_t n = 0;
  for (CGmMapChunk* c = m_pending.Head(); c; c = m_pending.Next(c))
    ++n;
  return n;
}

// Relies on c->list matching the list the chunk is really in; every link and unlink elsewhere
// updates both together.
void CGmMapChunkCache::Free(CGmMapChunk* c) {
  if (c->list == GM_MAP_CHUNK_PENDING)
    m_pending.Unlink(c);
  else if (c->list == GM_MAP_CHUNK_FADING)
    m_fading.Unlink(c);
  m_chunks.Remove(c);
  HandleRelease(c->file);
  HandleRelease(c->model);
  delete c;
}

// A true result only means the chunk needs no further try; callers look at c->model to learn
// whether it can be drawn. False leaves the chunk as it was.
bool CGmMapChunkCache::Load(CGmMapChunk* c, bool synchronous) {
  ASSERT(c->file && !c->model);
  if (m_materialFlags == GM_MAP_MATERIALS_REFUSED)
    return false;
  if (!synchronous && !FileIsReadComplete(c->file))
    return false;
  uint32_t    bytes = 0;
  const void* data  = FileReadAll(c->file, &bytes);
  void*       bits  = nullptr;
  unsigned    format = 0, levels = 0;
  GrDims      dims{};
  const bool  decoded = data && GrImageDecode(bytes, data, &bits, nullptr, &format, &dims, &levels);
  if (decoded) {
    HGrTexture  texture  = GrTextureCreate(bits, format, dims, levels, CHUNK_TEXTURE_FLAGS);
    HGrMaterial material = texture ? ChunkMaterial(texture, m_ramp) : nullptr;
    // Only the first material built after Init is put to the device; the answer then holds for all
    // later chunks.
    if (material && m_materialFlags == GM_MAP_MATERIALS_UNTRIED) {
      if (GrDeviceValidateMaterial(nullptr, material)) {
        m_materialFlags = GM_MAP_MATERIALS_ACCEPTED;
      } else {
        LogMsg(1, "Map: the device cannot draw the chunk material; no detail layer");
        m_materialFlags = GM_MAP_MATERIALS_REFUSED;
        HandleRelease(material);
        material = nullptr;
      }
    }
    if (material) {
      // Chunk (3, 2) covers 1536, 1024 to 2048, 1536 in map units, and its exploration blocks
      // start at (48, 32).
      const float     x0 = (float)c->column * kChunk, y0 = (float)c->row * kChunk;
      const HGrGeoset geoset = GmMapViewBuildChunkGeoset(
          MathRect{x0, y0, x0 + kChunk, y0 + kChunk}, GmMapExploreCurrentBits(),
          (int64_t)c->column * GM_MAP_CHUNK_CELLS, (int64_t)c->row * GM_MAP_CHUNK_CELLS);
      if (geoset) {
        c->model = GrModelCreateSimple(1, &geoset, &material, nullptr, nullptr);
        HandleClose(geoset);
        PlaceAtOrigin(c->model);
      }
      HandleClose(material);
    }
    HandleRelease(texture);
  }
  // The buffer goes back through c->file, so this has to come before the failure branch closes
  // that file.
  if (data)
    FileFreeBuffer(c->file, data);
  if (!decoded) {
    LogMsg(1, "Map: chunk %d, %d of world %u cannot be read", c->column, c->row, m_world);
    HandleClose(c->file);
    // Free releases c->file later, so the closed handle must not stay behind.
    c->file = nullptr;
  }
  return true;
}

void CGmMapChunkCache::Step(float elapsed) {
  // Oldest first, but a file still being read does not hold up the ones queued behind it.
  for (CGmMapChunk* c = m_pending.Head(); c; c = m_pending.Next(c)) {
    if (!Load(c, false))
      continue;
    m_pending.Unlink(c);
    c->list = 0;
    // A chunk without a model joins no list, yet stays in the table so that Pass does not open its
    // file again.
    if (c->model) {
      m_fading.LinkTail(c);
      c->list = GM_MAP_CHUNK_FADING;
    }
    // The break is also needed because c has left the pending list and can no longer lead to the
    // next entry.
    break;  // one chunk a frame
  }
  // A chunk linked just above already loses this frame's time: at 0.016 s a frame its fade goes
  // from 0.25 to 0.234.
  for (CGmMapChunk* c = m_fading.Head(); c;) {
    CGmMapChunk* next = m_fading.Next(c);
    c->fade -= elapsed;
    if (c->fade <= 0) {
      m_fading.Unlink(c);
      c->list = 0;
    }
    c = next;
  }
}

void CGmMapChunkCache::Pass(const GmMapChunkWindow& window, float time, bool firstPass) {
  const ConstWorld*     w = ConstWorldGetData(m_world);
  const GmMapChunkRange r = GmMapChunkWindowRange(window, w->chunkCX, w->chunkCY);
  for (uint32_t y = r.row0; y < r.row1; ++y)
    for (uint32_t x = r.col0; x < r.col1; ++x) {
      CGmMapChunk* c = Find((int32_t)x, (int32_t)y);
      // After a refusal no new chunks are made, but those already in the table are still stamped
      // below and so kept.
      if (!c && m_materialFlags != GM_MAP_MATERIALS_REFUSED) {
        c           = new CGmMapChunk{};
        c->column   = (int32_t)x;
        c->row      = (int32_t)y;
        c->fade     = kFadeSeconds;
        HashLinkInit(&c->hashLink);
        c->listLink.Unlink();
        uint32_t key[2];
        Key(c->column, c->row, key);
        // Added before the file is looked up, so a cell without a file is remembered too and not
        // looked up again on each pass.
        m_chunks.Add(c, HashKey8(key));
        const wchar_t* name = ConstWorldMapGetChunkFile(m_world, ConstWorldTile{x, y});
        if (name && name[0])
          c->file = FileOpenPath(name, FILE_OPEN_READ, nullptr);
        if (c->file) {
          m_pending.LinkTail(c);
          c->list = GM_MAP_CHUNK_PENDING;
        }
        // Skips both the queue and the fade, so the first view appears complete; the chunk leaves
        // the pending list whatever Load answers.
        if (firstPass && c->file) {
          Load(c, true);
          m_pending.Unlink(c);
          c->list = 0;
          c->fade = 0;
        }
      }
      if (c)
        c->lastUsed = time;
    }
}

// Needs the same clock as Pass: a chunk last stamped at 5.0 goes at 15.0.
void CGmMapChunkCache::Expire(float time) {
  for (CGmMapChunk* c = m_chunks.Head(); c;) {
    // Fetched first, since Free deletes c and its link with it.
    CGmMapChunk* next = m_chunks.Next(c);
    if (time - c->lastUsed >= kExpirySeconds)
      Free(c);
    c = next;
  }
}

void CGmMapChunkCache::RefreshGeosets(int64_t col0, int64_t row0, int64_t col1, int64_t row1,
                                      const GmMapExploreBits& bits) {
  const ConstWorld* w = ConstWorldGetData(m_world);
  // Only the grid's chunks can be in the cache.
  col0 = col0 < 0 ? 0 : col0;
  row0 = row0 < 0 ? 0 : row0;
  col1 = col1 > (int64_t)w->chunkCX ? (int64_t)w->chunkCX : col1;
  row1 = row1 > (int64_t)w->chunkCY ? (int64_t)w->chunkCY : row1;
  for (int64_t y = row0; y < row1; ++y)
    for (int64_t x = col0; x < col1; ++x) {
      CGmMapChunk* c = Find((int32_t)x, (int32_t)y);
      // Chunks without a model need nothing here, as Load reads the current bitmap when it builds
      // one.
      if (!c || !c->model)
        continue;
      const float     x0 = (float)x * kChunk, y0 = (float)y * kChunk;
      const HGrGeoset geoset = GmMapViewBuildChunkGeoset(
          MathRect{x0, y0, x0 + kChunk, y0 + kChunk}, bits, x * GM_MAP_CHUNK_CELLS,
          y * GM_MAP_CHUNK_CELLS);
      // When no geoset comes back the model keeps its old one.
      if (geoset) {
        GrModelSetGeoset(c->model, 0, geoset);
        HandleClose(geoset);
      }
    }
}
