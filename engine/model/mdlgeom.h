#pragma once
// Expansion of a model's stored geometry chunk into the chunk the model
// loader reads: geosets unpacked into their model vertex format with up to
// two reduced index lists for distant drawing, cloth expanded, and the
// other sections copied with their counts moved into the expanded header.
// Every byte is untrusted: a chunk that breaks a limit, overruns, leaves
// bytes over or holds an inconsistent value fails, logged, and leaves
// nothing appended.
#include <cstdint>
#include <vector>

// Bytes of the stored and the expanded geometry header.
enum : uint32_t { MDL_GEOM_STORED_HEADER = 48, MDL_GEOM_EXPANDED_HEADER = 84 };
// A reduced index list must stay below this many indices.
constexpr uint32_t MDLEXP_GEOSET_MAX_TRIS = 0xFFFF;

// Appends the expanded chunk of the stored chunk [chunk, end) to *out.
// *classFlags receives the header's class flags (0 for an empty chunk). A
// chunk of at most 4 bytes succeeds with nothing appended.
bool MdlDecompGeometry(const uint8_t* chunk, const uint8_t* end, std::vector<uint8_t>* out, uint32_t* classFlags);

// Expands the stored geoset at *cursor, appending it to *out and advancing
// *cursor past it. vertexGroups: the header's flag bit 0.
bool MdlDecompGeoset(const uint8_t** cursor, const uint8_t* end, std::vector<uint8_t>* out, bool vertexGroups,
                     float firstLimit, float secondLimit);

// The reduced index lists of a geoset: a limit of 0 gives none; a list is
// taken only when it has fewer than 0.9 times the full count. The counts
// start as the full count (a count equal to the one before it means no list
// of its own). A list without triangles is not taken. Locked records are 12
// bytes, each beginning with a vertex.
void MdlBuildGeosetLods(float firstLimit, float secondLimit, uint32_t vertexCount, uint32_t code, uint32_t stride,
                        const uint8_t* vertices, uint32_t indexCount, const uint16_t* indices, uint32_t lockedCount,
                        const uint8_t* lockedRecords, std::vector<uint16_t>* first, std::vector<uint16_t>* second,
                        uint32_t* firstCount, uint32_t* secondCount);
