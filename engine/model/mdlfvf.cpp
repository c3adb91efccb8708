// Model vertex formats and their conversion to the graphics layer's.
#include "engine/model/mdlfvf.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/rtl/err.h"
#include "engine/gr/gr.h"
#include "engine/model/mdlint.h"

// Turns the model files' layout codes into graphics vertex flags and works from those flags to
// size, fill and compare vertices. A code is built first, converted, and the converted flags then
// give offsets, so writing and comparing agree on where a component lies. For example 0x3015
// becomes 0x0135: bit 4 moves to 8, bits 12 and 13 to 4 and 5, and bits 14 and up are dropped.
uint32_t MdlFvfToGrFvf(uint32_t v) { return (((v & 0xFF0) << 4) | ((v >> 8) & 0x30) | (v & 0xF)) & 0xFFFF; }

uint32_t MdlFvfMake(bool normal, bool second, bool third, bool group, uint32_t texSets, uint32_t groupCount,
                    uint32_t* stride) {
  if (texSets > MDL_FVF_MAX_TEX_SETS) {
    *stride = 0;
    return 0;
  }
  // Two sets give 0x30, eight give 0xFF0, which ends just below the second vector bit at 12.
  uint32_t code = (((1u << texSets) - 1) << 4) | 1;
  if (normal)
    code |= 4;
  if (second)
    code |= 0x1000;
  if (third)
    code |= 0x2000;
  if (group || groupCount > 1)
    code |= 2;
  *stride = GrFvfGetVertexSize(MdlFvfToGrFvf(code));
  return code;
}

uint32_t MdlFvfOffset(uint32_t fvf, uint32_t flag, uint32_t set) {
  // Texture sets follow all other components, 8 bytes each.
  if (!flag)
    return GrFvfGetVertexSize(fvf & 0xFF) + 8 * set;
  // The mask keeps the flags below this one, whose size is the offset, so flag must be a single
  // bit.
  return GrFvfGetVertexSize(fvf & (flag - 1));
}

namespace {
void Put(uint8_t* vertex, uint32_t offset, uint32_t stride, const void* source, uint32_t size) {
  ASSERTMSG(offset + size <= stride, "destOffset + sourceSize <= destStride");
  memcpy(vertex + offset, source, size);
}
}  // namespace

void MdlFvfWriteVertices(uint8_t* dest, uint32_t fvf, uint32_t stride, uint32_t count, const float* positions,
                         const float* normals, const float* second, const float* third,
                         const float* const* texCoords, uint32_t groupRuns, const uint16_t* groupRunLengths) {
  struct Part {
    uint32_t     flag;
    const float* data;
  } vectors[4] = {{GR_FVF_POSITION, positions}, {GR_FVF_NORMAL, normals}, {GR_FVF_TANGENT, second},
                  {GR_FVF_BITANGENT, third}};
  uint32_t sets = 0;
  // Counting stops at the first clear bit, so a set above a gap is not written.
  while (sets < 8 && (fvf & (0x100u << sets)))
    ++sets;
  for (const Part& p : vectors) {
    if (!(fvf & p.flag))
      continue;
    ASSERT(p.data);
    uint32_t offset = p.flag == GR_FVF_POSITION ? 0 : MdlFvfOffset(fvf, p.flag);
    for (uint32_t i = 0; i < count; ++i)
      Put(dest + (size_t)i * stride, offset, stride, p.data + (size_t)i * 3, 12);
  }
  for (uint32_t s = 0; s < sets; ++s) {
    uint32_t offset = MdlFvfOffset(fvf, 0, s);
    for (uint32_t i = 0; i < count; ++i)
      Put(dest + (size_t)i * stride, offset, stride, texCoords[s] + (size_t)i * 2, 8);
  }
  if (fvf & GR_FVF_GROUP) {
    // index runs on across the runs; an empty run uses up its group number without touching a
    // vertex.
    uint32_t offset = MdlFvfOffset(fvf, GR_FVF_GROUP), index = 0;
    for (uint32_t r = 0; r < groupRuns; ++r) {
      for (uint32_t k = 0; k < groupRunLengths[r]; ++k, ++index) {
        ASSERTMSG(index < count, "index < vertexCount");
        Put(dest + (size_t)index * stride, offset, stride, &r, 4);
      }
    }
  }
}

bool MdlVertexEqualUV(uint32_t fvf, uint32_t stride, const void* a, const void* b) {
  ASSERTMSG(GR_FVF_TEXCOORDS(8) & fvf, "GR_FVF_TEXCOORDS(8) & grFvf");
  const uint8_t* pa = (const uint8_t*)a;
  const uint8_t* pb = (const uint8_t*)b;
  for (uint32_t at = MdlFvfOffset(fvf, 0, 0); at + 4 <= stride; at += 4) {
    float u, v;
    memcpy(&u, pa + at, 4);
    memcpy(&v, pb + at, 4);
    // The negated test makes a NaN difference count as unequal.
    if (!(std::fabs(u - v) <= 0.00390625f))
      return false;
  }
  return true;
}

float MdlDefaultDistanceOf(float x, float top) {
  float d = std::max(2 * x, top) * 5.2083335f / 0.767327f;
  // Written so that a NaN distance also becomes 3000.
  if (!(d >= 3000))
    return 3000;
  return d > 16000 ? 16000 : d;
}

float MdlDefaultDistance(const MdlSkeleton* s) { return MdlDefaultDistanceOf(s->cylinders[0].radius, s->cylinders[0].top); }
