#pragma once
// Model vertex formats: the model files' 16-bit layout code and the graphics
// layer's vertex format flags, the code of a geoset being expanded, vertices
// written in a format from separate component arrays, texture-coordinate
// comparison for seams, and a model's default impostor distance.
//
// Model code bits: 0 position, 1 group index, 2 normal, 3 passed through,
// 4-11 one per texture-coordinate set, 12 second and 13 third vector set.
#include <cstdint>

struct MdlSkeleton;

// Most texture-coordinate sets a model format holds (bits 4-11).
constexpr uint32_t MDL_FVF_MAX_TEX_SETS = 8;

// Graphics flags of a model code: bits 0-3 kept, 12 and 13 to the tangent
// and bitangent bits (4, 5), 4-11 to the texture bits 8-15.
uint32_t MdlFvfToGrFvf(uint32_t code);

// The code of a position, normal (when normal), the vector sets, texSets
// texture sets and a group index (when group or more than one vertex
// group); *stride receives the graphics vertex size of it. 0 when texSets
// is above MDL_FVF_MAX_TEX_SETS (the code has no room for them).
uint32_t MdlFvfMake(bool normal, bool second, bool third, bool group, uint32_t texSets, uint32_t groupCount,
                    uint32_t* stride);

// Byte offset of a component (a graphics flag: GR_FVF_GROUP, _NORMAL,
// _TANGENT, _BITANGENT) or of texture set `set` (flag 0) in a vertex of fvf.
uint32_t MdlFvfOffset(uint32_t fvf, uint32_t flag, uint32_t set = 0);

// Writes count vertices of fvf, stride bytes each: the components fvf holds
// from the arrays (three floats a vertex for positions, normals, second and
// third vectors; texCoords[set] two floats a vertex while texture bits 8,
// 9, ... are set) and the group index: run r of groupRuns gives r to the
// next groupRunLengths[r] vertices. The runs must cover exactly count
// vertices and every component must fit the stride (fatal otherwise: the
// caller checks the file's runs first).
void MdlFvfWriteVertices(uint8_t* dest, uint32_t fvf, uint32_t stride, uint32_t count, const float* positions,
                         const float* normals, const float* second, const float* third,
                         const float* const* texCoords, uint32_t groupRuns, const uint16_t* groupRunLengths);

// Whether every texture coordinate of a and b (all sets) differ by at most
// 1/256 in u and in v. fvf must have texture coordinates.
bool MdlVertexEqualUV(uint32_t fvf, uint32_t stride, const void* a, const void* b);

// The impostor distance of a model whose file gives none: max(2 x, top) of
// the first size triple x 5.2083335 / 0.767327, within 3000..16000.
float MdlDefaultDistance(const MdlSkeleton* skeleton);
// The same from the size triple's x and top.
float MdlDefaultDistanceOf(float x, float top);
