#pragma once
// The line-of-sight build: placed models with collision solids sorted into
// a two-dimensional tree over the map and written as the expanded sight
// chunk that sightload.cpp reads.

#include <cstdint>
#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/math.h"
#include "engine/gr/gr.h"
#include "engine/model/model.h"

struct SightBuildSolid {
  uint32_t                         flags;  // bits 0x1, 0x2, 0x4 and 0x8 are kept
  std::vector<ModelCollisionPlane> planes;
};
// A model's solids; none: its placements are left out.
struct SightBuildModel {
  std::vector<SightBuildSolid> solids;
};
struct SightBuildPlacement {
  uint32_t model;  // index into the models
  GrPoint3 position, forward, up;
  float    scale;
  uint32_t key;  // 0xFFFFFFFF: none
};

// Solids of more planes are left out (their corner search is cubic).
constexpr uint32_t SIGHT_BUILD_MAX_PLANES = 128;
// Nodes this deep no longer split (bounds of zero area fit any quarter).
constexpr uint32_t SIGHT_BUILD_MAX_DEPTH = 24;

// What the build left out or did, for the tests.
struct SightBuildStats {
  uint32_t inTree       = 0;  // placements entered into the tree
  uint32_t singular     = 0;  // transforms that cannot be inverted
  uint32_t noCorners    = 0;  // placements of models whose solids have no corner
  uint32_t bigSolids    = 0;  // solids of too many planes
  uint32_t badPlanes    = 0;  // solids with a plane not finite
  uint32_t notFinite    = 0;  // placements whose bounds are not finite
  uint32_t nodes        = 0;
  uint32_t maxDepth     = 0;
};

// Appends the expanded chunk (header, tags 0, 1, 2 and the end field).
void SightBuildChunk(const MathRect& mapRect, const std::vector<SightBuildModel>& models,
                     const std::vector<SightBuildPlacement>& placements, CArray<uint8_t>* out,
                     SightBuildStats* stats = nullptr);

// The tree as built, for the tests: per node its depth, rectangle, split,
// children (-1 for none) and placements (indices into the input).
struct SightBuildNodeInfo {
  uint32_t              depth;
  MathRect              rect;
  float                 split;
  int32_t               low, high;
  std::vector<uint32_t> placements;
};
void SightBuildTree(const MathRect& mapRect, const std::vector<SightBuildModel>& models,
                    const std::vector<SightBuildPlacement>& placements, std::vector<SightBuildNodeInfo>* nodes,
                    SightBuildStats* stats = nullptr);

struct Props;
struct ZoneSet;
struct PropPlacement;
struct ZonePlacement;
// The placements of props (all but those of prop flag 0x80) and ground
// cover (forward (0, 1, 0), no key); names: the distinct model names,
// compared case-insensitively, in order of first use.
void SightCollect(const CArray<PropPlacement>& props, const CArray<ZonePlacement>& cover,
                  std::vector<std::wstring>* names, std::vector<SightBuildPlacement>* out);
// The placements of a map's props and ground cover as the expansion takes
// them; names: the distinct model names, in order of first use.
void SightCollectPlacements(Props* props, ZoneSet* zones, std::vector<std::wstring>* names,
                            std::vector<SightBuildPlacement>* out);
