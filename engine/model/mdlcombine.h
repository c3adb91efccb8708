#pragma once
// Model combining inside the models: the combine table that lives for one
// MdlCombine call, shared by its two halves (mdlcombine.cpp: parts,
// materials, transforms, action points, clouds and cloth; mdlcombinegeo.cpp:
// groups, seams, vertices and triangles).
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/model/mdlint.h"

namespace mdlcombine {

constexpr uint32_t MAX_TRANSFORM_IDS = 4;        // transforms of one vertex group
constexpr uint32_t MAX_SHADERS       = 15;       // shaders of one combined material
constexpr uint32_t MAX_GROUPS        = 256;      // groups the graphics layer takes in a geoset
constexpr uint32_t MAX_VERTICES      = 0x10000;  // vertices 16-bit indices reach
constexpr uint32_t MAX_ACTION_POINTS = 30;       // action points on one transform
constexpr uint32_t MAX_STACK         = 255;      // pop counts and matrix stack depth
constexpr uint32_t NONE              = 0xFFFFFFFF;

// A transform set: count, then the transforms sorted ascending.
using GroupKey = std::array<uint32_t, 1 + MAX_TRANSFORM_IDS>;

// Flags of a group: vertices are copied under it; cloth uses it.
enum : uint32_t { GROUP_COPIED = 1, GROUP_CLOTH = 2 };

struct GroupData {
  uint32_t              flags  = 0;
  int32_t               number = -1;  // output group, -1 until numbered
  uint32_t              count  = 0;
  uint32_t              transforms[MAX_TRANSFORM_IDS] = {};
  uint32_t              live = 0;      // copies in the list that still belong here
  std::vector<uint32_t> copies;        // CopyVertex indices; moved ones are skipped
};

// A run of vertices of one geoset copied under one group, or one seam vertex.
struct CopyVertex {
  uint32_t geoset;  // its position in the combo
  uint32_t first, count;
  uint32_t seam;    // the SeamVertex whose command it heads, NONE otherwise
  uint32_t group;   // the group whose list holds it
};

// The first copy at a seam point for one combo and one set of texture
// coordinates, and the further copies sharing its output vertex.
struct SeamCopyCmd {
  uint32_t              first, group, combo;
  std::vector<uint32_t> further;
};

// One seam point of the whole combination.
struct SeamVertex {
  uint32_t                                   a, b;
  float                                      position[3], weight, normal[3];
  std::vector<uint32_t>                      cmds;
  std::vector<std::pair<uint32_t, uint32_t>> groups;  // (combo, group) meeting here
};

struct ComboGeoset {
  const MdlGeometry*    part;
  const MdlGeoset*      geoset;
  std::vector<uint32_t> groupRemap;   // the geoset's groups to the combo's
  std::vector<uint32_t> vertexRemap;  // source vertex to output vertex
};
struct ComboRef {
  const MdlGeometry* part;
  uint32_t           index;  // cloud or cloth of the part
};

// One output geoset, cloud set or cloth set: a material and a visibility.
struct Combo {
  uint32_t           type = 0;  // 0 layered, 1 binary
  const MdlGeometry* part = nullptr;
  uint32_t           material = 0;  // in the part's layered or binary list
  uint32_t           vis      = 0;
  uint32_t           hash     = 0;
  uint32_t           shaderCount = 0;
  uint32_t           texPath[MAX_SHADERS] = {};  // combined texture path index per shader
  // Binary materials: the combined material (AMAT) path index, and the
  // first of the material's texture items and UV animations in the part.
  uint32_t           matPath = 0, firstItem = 0, firstUv = 0;
  uint32_t           fvf = 0, stride = 0, texPairs = 0;
  uint32_t           vertexCount = 0, indexCounts[3] = {};
  uint32_t           outMaterial = 0;
  uint32_t           numbered    = 0;  // groups in use
  bool               dropped     = false;
  std::vector<ComboGeoset> geosets;
  std::vector<ComboRef>    clouds, cloths;
  std::vector<GroupData>   groups;
  std::unordered_multimap<uint32_t, uint32_t> groupTable;
  std::set<GroupKey>       gatherKeys;  // the geosets' and cloth's transform sets
};

// A case-insensitive string table giving each distinct string an index in
// first-use order.
struct PathTable {
  std::vector<std::wstring>                      paths;
  std::unordered_map<std::wstring, uint32_t>     index;
  uint32_t                                       Enter(const std::wstring& path);
  void                                           Truncate(size_t count);
};

struct Remap {
  uint32_t boneFlags = 0;  // 0 unused, 1 used by geometry, 2 needed as an ancestor or for action points
  int32_t  newIndex  = -1;
  int32_t  matrix    = -1;
  uint32_t actionPoints = 0;
  uint32_t word = 0;
};

struct Table {
  const MdlSkeleton*      skeleton = nullptr;
  std::wstring            skeletonName;  // display name
  const HGrTexture*       blits    = nullptr;
  std::vector<Combo>      combos;
  std::unordered_multimap<uint32_t, uint32_t> comboTable;
  PathTable               texPaths;
  PathTable               matPaths;
  int32_t                 blitPath[MDL_BLIT_IDS];  // per blit slot its resolved path, -1 none
  uint32_t                blitMarks = 0;
  std::vector<Remap>      remap;
  std::vector<CopyVertex> copies;
  std::vector<SeamVertex> seams;
  std::vector<SeamCopyCmd> cmds;
  std::unordered_map<uint64_t, uint32_t> seamTable;
  bool                    seamLogged = false;
};

// The transform set key of count transforms (sorted).
GroupKey MakeGroupKey(uint32_t count, const uint32_t* transforms);
// Finds or creates the group of a transform set (1..4 transforms).
uint32_t FindGroup(Combo& combo, uint32_t count, const uint32_t* transforms);
// The group index of vertex i of a geoset in the combo's format.
uint32_t VertexGroup(const Combo& combo, const MdlGeoset& g, uint32_t i);

// The geometry half, in the order MdlCombine calls it.
void BuildGroups(Table& t);
void BuildSeams(Table& t);
void BuildSeamGroups(Table& t);
// Vertices, triangles and the output geoset of a numbered combo.
void BuildGeoset(Table& t, Combo& combo, MdlGeoset* out);

}  // namespace mdlcombine
