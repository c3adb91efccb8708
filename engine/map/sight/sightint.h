#pragma once
// The line-of-sight data as loaded: the tree, the placements and the
// models' solids, checked whole at load so that the queries read inside
// their buffers only.

#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "base/rtl/math.h"
#include "engine/map/sight.h"

constexpr uint32_t SIGHT_MAGIC          = 0x53474854;
constexpr uint32_t SIGHT_VERSION        = 2;
constexpr uint32_t SIGHT_PLACEMENT_SIZE = 56;
constexpr uint32_t SIGHT_NODE_SIZE      = 16;  // before its placement indices

// A placement: its model's offset, the world-to-model rows and its key.
struct StPlacement {
  uint32_t model;
  float    rows[3][4];
  uint32_t key;
};
static_assert(sizeof(StPlacement) == SIGHT_PLACEMENT_SIZE, "a placement is 56 bytes on disk");

// A node the query walk still has to visit, with its piece of the segment.
struct SightVisit {
  uint32_t node;
  uint32_t axis;
  float    a[3], b[3];
};

struct Sight {
  MathRect                                 mapRect{};
  MathRect                                 boundsRect{};
  std::vector<uint8_t>                     nodes;
  std::vector<StPlacement>                 placements;
  std::vector<uint8_t>                     models;
  std::unordered_multimap<uint32_t, uint32_t> keys;  // key -> placement index
  std::vector<uint32_t>                    stamps;      // last query that tested each placement
  std::vector<uint32_t>                    flagValues;  // per placement, set by SightSetFlags
  uint32_t                                 query = 0;
  std::vector<SightVisit>                  open;  // the walk's stack, kept between queries
};

// A little-endian word or float of a buffer, at an offset the loader checked.
inline uint32_t SightU32(const std::vector<uint8_t>& buffer, uint64_t at) {
  const uint8_t* p = buffer.data() + at;
  return p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
inline float SightF32(const std::vector<uint8_t>& buffer, uint64_t at) {
  uint32_t u = SightU32(buffer, at);
  float    f;
  memcpy(&f, &u, 4);
  return f;
}
