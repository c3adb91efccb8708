#pragma once
// The chunk streaming's window (gmmapchunks.cpp): which 512-unit chunks lie
// around the view rectangle. The cache of chunks, their files and models
// stand on it.

#include <cstdint>

enum : uint32_t {
  GM_MAP_CHUNK_UNITS = 512,
};

struct GmMapChunkWindow {
  float   viewW = 0, viewH = 0;  // the size the window was last sized for
  int64_t cols = 0, rows = 0;    // chunks across and down
  int64_t originCol = 0, originRow = 0;
};

// The chunks of a window limited to the world's grid: [col0, col1) x
// [row0, row1), empty when none lies on the grid.
struct GmMapChunkRange {
  uint32_t col0, row0, col1, row1;
};

// A new view rectangle: the size changes only when the view's width or
// height moved by more than 0.01; the origin always follows. A rectangle
// that is not finite leaves the window as it was and answers false.
bool            GmMapChunkWindowSet(GmMapChunkWindow* window, float x0, float y0, float x1, float y1);
GmMapChunkRange GmMapChunkWindowRange(const GmMapChunkWindow& window, uint32_t chunkCX, uint32_t chunkCY);

// ---------------------------------------------------------------------------
// The chunk cache (gmmapchunkcache.cpp): the chunks of the window, found or
// created by (column, row), their files read in the background, at most one
// turned into a model a frame, faded in over a quarter second and freed 10 s
// after they last lay in the window.

#include "base/rtl/exe/file.h"
#include "base/rtl/hash.h"
#include "base/rtl/list.h"
#include "engine/gr/gr.h"

struct GmMapExploreBits;

struct CGmMapChunk {
  int32_t   column, row;  // the key: the table's first eight bytes
  float     fade;         // seconds of fade-in left
  HFile     file;
  CHashLink hashLink;
  float     lastUsed;
  CListLink listLink;  // the pending or the fading list
  HGrModel  model;
  uint32_t  list;  // GM_MAP_CHUNK_PENDING, GM_MAP_CHUNK_FADING or 0
};

enum : uint32_t {
  GM_MAP_CHUNK_PENDING      = 1,
  GM_MAP_CHUNK_FADING       = 2,
  GM_MAP_MATERIALS_UNTRIED  = 1,
  GM_MAP_MATERIALS_ACCEPTED = 2,
  GM_MAP_MATERIALS_REFUSED  = 0,  // the detail layer is off for the view
};

class CGmMapChunkCache {
 public:
  CGmMapChunkCache();
  ~CGmMapChunkCache();
  CGmMapChunkCache(const CGmMapChunkCache&)            = delete;
  CGmMapChunkCache& operator=(const CGmMapChunkCache&) = delete;

  void Init(uint32_t world);
  void Destroy();
  // At most one pending chunk becomes a model; fade times run down.
  void Step(float elapsed);
  // Every chunk of the window found or created; on the first pass the
  // chunks with files are loaded at once.
  void Pass(const GmMapChunkWindow& window, float time, bool firstPass);
  // Chunks out of the window for 10 s are freed.
  void Expire(float time);
  // The exploration fade of the chunks in [col0, col1) x [row0, row1).
  void RefreshGeosets(int64_t col0, int64_t row0, int64_t col1, int64_t row1, const GmMapExploreBits& bits);

  CGmMapChunk* Find(int32_t column, int32_t row) const;
  uint32_t     MaterialFlags() const { return m_materialFlags; }
  uint32_t     Count() const;
  uint32_t     PendingCount() const;

 private:
  bool Load(CGmMapChunk* chunk, bool synchronous);  // true when handled (loaded or failed)
  void Free(CGmMapChunk* chunk);

  HGrTexture                                     m_ramp = nullptr;
  CHashTable<CGmMapChunk, &CGmMapChunk::hashLink> m_chunks;
  CList<CGmMapChunk>                             m_fading;
  CList<CGmMapChunk>                             m_pending;
  uint32_t                                       m_materialFlags = GM_MAP_MATERIALS_UNTRIED;
  uint32_t                                       m_world         = 0;
};
