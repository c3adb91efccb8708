#pragma once
// Mesh reduction: indexed triangle lists whose vertices share positions across
// texture or normal seams are welded, then simplified by quadric edge collapse
// to an error limit or a number of collapses. The output is a new index list
// over the unchanged vertex array. Also the effects' random point in a shell.

#include <cstdint>
#include <vector>

// A reduced list must stay below this many indices (16-bit counts).
constexpr uint32_t MESHREDUCE_MAX_INDICES = 0xFFFF;

// Neighbours of every triangle and the weld groups, built once per mesh and
// read by any number of reductions.
struct MeshReduceAdjacency {
  // Three per triangle (a, b, c): the triangle across (a, b), (b, c) and
  // (c, a), found by identical vertex indices, or -1.
  std::vector<int32_t> raw;
  // The same over welded positions.
  std::vector<int32_t> welded;
  // Groups of vertices sharing one welded position (only positions used by
  // two or more vertices): a count, then the members, most recent first.
  std::vector<uint16_t> weldGroups;
  // Some directed welded edge occurs in two triangles (callers may ignore it).
  bool duplicateEdge = false;
};

// Welds positions (the first 12 bytes of each vertex) within tolerance and
// finds neighbours. Refuses, logged, with an empty result: a stride below 12,
// an index count not a multiple of 3, an index not below the vertex count,
// a vertex count above 65536, a non-finite position or tolerance.
bool MeshReduceBuildAdjacency(uint32_t stride, uint32_t vertexCount, const void* vertices, uint32_t indexCount,
                              const uint16_t* indices, float weldTolerance, MeshReduceAdjacency* out);

// Collapses edges while the cheapest costs less than errorLimit. fvf is the
// graphics vertex format (its size is the stride; with texture set 0 the
// first coordinate pair feeds the texture terms). The locked vertices never
// move. Refuses, logged, with out empty: the same faults as the adjacency, an
// adjacency of another mesh, a locked vertex out of range, non-finite
// limits, weights or texture coordinates, and a result of maxIndices
// indices or more (16-bit counts by default).
bool MeshReduce(uint32_t fvf, uint32_t vertexCount, const void* vertices, uint32_t indexCount,
                const uint16_t* indices, uint32_t lockedCount, const uint16_t* locked,
                const MeshReduceAdjacency& adjacency, float errorLimit, float boundaryWeight, float seamWeight,
                std::vector<uint16_t>* out, uint32_t maxIndices = MESHREDUCE_MAX_INDICES);

// The same with (triangles - targetTriangles) / 2 collapses (none when the
// target is not below the triangle count), fewer when edges run out or only
// infinite costs remain.
bool MeshReduceByCount(uint32_t fvf, uint32_t vertexCount, const void* vertices, uint32_t indexCount,
                       const uint16_t* indices, uint32_t lockedCount, const uint16_t* locked,
                       const MeshReduceAdjacency& adjacency, uint32_t targetTriangles, float boundaryWeight,
                       float seamWeight, std::vector<uint16_t>* out,
                       uint32_t maxIndices = MESHREDUCE_MAX_INDICES);

// A random point drawn with GrRand: radius {r0, dr}. r0 = 0: uniform in the
// ball of radius dr (the origin when dr is 0); else a uniform direction
// times r0, or times r0 + a uniform fraction of dr. Each try draws x, y, z.
// Writes and returns out.
float* RandPointInShell(const float radius[2], float out[3]);
