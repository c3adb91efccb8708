#pragma once
// Cloth expansion: the geometry chunk's stored cloth records become what the
// model builder reads: distance constraints with rest lengths, a coarser
// transition level with about half the triangles, the barycentric binding of
// the vertices it drops, and per-vertex softness weights. A transition level
// whose constraints do not all hang from a locked vertex is dropped.
//
// Every byte is untrusted: a record that breaks a consistency condition
// (indices past the vertices, rest lengths out of bounds, counts past their
// fields, a record overrunning the section) fails the expansion, logged.
#include <cstddef>
#include <cstdint>
#include <vector>

// Stored record head bytes and expanded record head bytes.
enum : uint32_t { MDL_CLOTH_STORED_HEAD = 31, MDL_CLOTH_EXPANDED_HEAD = 46 };

// Record flags.
enum : uint32_t {
  MDL_CLOTH_NO_TRANSITION   = 0x02,  // no transition level
  MDL_CLOTH_LOCK_PER_VERTEX = 0x40,  // the third table has a value per vertex
};

// The cloth section. section points at its 8-byte head (32-bit byte size of
// the stored records that follow, 32-bit record count, not 0); avail is the
// number of bytes from there to the chunk's end. On success appends the head
// (its size replaced by the bytes of the expanded records) and the expanded
// records to *out, sets *consumed to 8 + the stored size and returns true; a
// record that fails validation only loses its transition level. On damaged
// data logs and returns false (*out may hold a partial section then).
bool MdlDecompCloth(const uint8_t* section, size_t avail, std::vector<uint8_t>* out, size_t* consumed);

// Distance constraints of a triangle mesh: every triangle edge, then (with
// bend) the pair of vertices opposite each shared edge, found through
// rawAdjacency (three neighbour triangles per triangle, -1 for none; across
// (a, b), (b, c), (c, a)). Edges between two locked vertices (both below
// lockCount) are left out. Appends the pairs (two indices each) and their
// rest lengths. False when an index is not below vertexCount, a neighbour
// does not share the edge, a rest length is not finite and above 0.001 or
// there are more than 65,535 constraints.
bool MdlClothBuildConstraints(uint32_t vertexCount, uint32_t stride, const uint8_t* vertices, uint32_t indexCount,
                              const uint16_t* indices, uint32_t lockCount, const int32_t* rawAdjacency, bool bend,
                              std::vector<uint16_t>* pairs, std::vector<float>* restLengths);

// A stored record's mesh, as MdlClothBuildLod reads it.
struct MdlClothMesh {
  uint32_t        vertexCount = 0, stride = 0, texSets = 0;  // stride = 12 + 8 texSets bytes
  const uint8_t*  vertices    = nullptr;                     // vertexCount * stride bytes
  uint32_t        indexCount  = 0;                           // a multiple of 3
  const uint16_t* indices     = nullptr;                     // all below vertexCount
  uint32_t        lockCount   = 0;                           // vertices 0..lockCount-1 are locked
};

// The transition level of a mesh.
struct MdlClothLod {
  std::vector<uint8_t>  vertices;     // reordered, stride bytes each
  std::vector<uint16_t> fullIndices;  // the full list, renumbered
  std::vector<uint16_t> lodIndices;   // the transition list, renumbered
  std::vector<uint16_t> newNumber;    // per stored vertex, its new number
  uint32_t              lodVertexCount = 0;  // transition vertices are lodVertexCount..vertexCount-1
  std::vector<float>    weights;      // three per transition vertex
  std::vector<uint16_t> parents;      // three per transition vertex: its triangle
};

// Reduces the mesh to about half its triangles (the locked vertices kept),
// renumbers the vertices (locked ones first, then those of the transition
// list, then the rest, each in order of first use) and binds the dropped
// vertices. False when there is no usable transition level (a vertex no
// list uses, or no triangle to bind to): the record keeps its full level.
bool MdlClothBuildLod(const MdlClothMesh& mesh, MdlClothLod* out);

// Binds vertices first..last-1 to the triangle of the transition list whose
// barycentric point lies nearest to them (the first on ties), skipping
// triangles of zero area. Writes three weights and three indices per vertex.
// False when no triangle of non-zero area is left.
bool MdlClothBindTransitionVertices(const uint8_t* vertices, uint32_t stride, uint32_t indexCount,
                                    const uint16_t* indices, uint32_t first, uint32_t last, float* weights,
                                    uint16_t* parents);

// Whether every edge of the mesh is reached from a locked vertex through
// edges. Invalid without indices, with an index count not a multiple of 3,
// without locked vertices, with a locked vertex the list does not use, or
// with an index not below vertexCount; an unreached edge is logged.
// Walks with a stack of its own, so long strips cannot exhaust the thread's.
bool MdlClothValidate(uint32_t vertexCount, uint32_t indexCount, const uint16_t* indices, uint32_t lockCount);
