// Vertex formats: sizes, packing, conversion between formats and the
// back end's callbacks on vertex arrays.
#include "engine/gr/grfvf.h"

#include <cstring>

#include "base/rtl/err.h"
#include "engine/gr/grfvfrun.h"

namespace {

// Sizes of bits 0-3 (position, group, normal, diffuse), bits 4-6 (tangent,
// bitangent, tangent frame) and four texture sets.
constexpr uint8_t kSizeLow[16]  = {0, 12, 4, 16, 12, 24, 16, 28, 4, 16, 8, 20, 16, 28, 20, 32};
// The index is a bit mask and each entry the sum of its bits' sizes, so the lookup needs no loop.
constexpr uint8_t kSizeMid[8]   = {0, 12, 12, 24, 12, 24, 24, 36};
// Eight bytes for each bit set. The table serves both the lower and the upper four texture sets.
constexpr uint8_t kSizeSets[16] = {0, 8, 8, 16, 8, 16, 16, 24, 8, 16, 16, 24, 16, 24, 24, 32};

// The shifts make the order of the key words count: {0x109, 0x1, 0} hashes to 0x11B and {0x1,
// 0x109, 0} to 0x213.
uint32_t ConverterHash(const uint32_t* key) { return (key[1] << 1) ^ (key[0] >> 4) ^ key[2] ^ key[0]; }

}  // namespace

// Adds four lookups: 0x109 gives 16 + 0 + 8 + 0 = 24. Bit 7 and bits above 15 are ignored, so an
// invalid format still yields a size.
unsigned GrFvfGetVertexSize(uint32_t fvf) {
  return kSizeLow[fvf & 0xF] + kSizeMid[(fvf >> 4) & 7] + kSizeSets[(fvf >> 8) & 0xF] + kSizeSets[(fvf >> 12) & 0xF];
}

bool GrFvfIsValid(uint32_t fvf) {
  uint32_t sets = (fvf >> 8) & 0xFF;
  // The last test demands texture sets without gaps: 3 & 4 is 0 and passes, while 5 & 6 is 4 and
  // fails.
  return (fvf & GR_FVF_POSITION) && !(fvf & 0x80) && !(fvf >> 16) && !(sets & (sets + 1));
}

// Limits group indices to 255 before they are used to pick matrices or planes. A format without
// groups passes unread.
bool GrFvfGroupsValid(const void* vertices, uint32_t fvf, unsigned count) {
  if (!(fvf & GR_FVF_GROUP))
    return true;
  unsigned       stride = GrFvfGetVertexSize(fvf);
  // The group index follows the 12 bytes of position, so the format must have a position.
  const uint8_t* v      = (const uint8_t*)vertices + 12;
  for (unsigned i = 0; i < count; ++i, v += stride) {
    uint32_t group;
    memcpy(&group, v, 4);
    if (group > 255)
      return false;
  }
  return true;
}

void GrFvfBuild(bool normal, unsigned texCount, unsigned groupCount, uint32_t* outFvf, unsigned* outSize) {
  ASSERT(texCount <= 8);
  uint32_t fvf = GR_FVF_POSITION | GR_FVF_TEXCOORDS(texCount);
  if (normal)
    fvf |= GR_FVF_NORMAL;
  // A single group needs no index in each vertex, since readers of ungrouped formats use group 0.
  if (groupCount > 1)
    fvf |= GR_FVF_GROUP;
  *outFvf  = fvf;
  *outSize = GrFvfGetVertexSize(fvf);
}

uint32_t GrFvfPackVector(const float v[3]) { return FvfPack(v); }

void GrMatrixRotateVector(const GrMatrix& m, const float v[3], float out[3]) { FvfDirection(m, v, out); }

IGrRegistry& GrFvfConverterRegistry() {
  // Built on first use, so converters constructed during static initialization can register in
  // whatever order they run.
  static IGrRegistry s_registry(3, ConverterHash);
  return s_registry;
}

// Constructing a converter registers it under its two formats and the transform flag, the triple
// that GrFvfFindConverter searches for.
CGrFvfConverter::CGrFvfConverter(uint32_t destFvf, uint32_t sourceFvf, uint32_t transform)
    : IGrRegistryEntry(&GrFvfConverterRegistry(), destFvf, sourceFvf, transform) {
  // A converter that drops the groups must apply the transforms, because the output no longer says
  // which one belongs to a vertex.
  ASSERTMSG(transform || (destFvf & GR_FVF_GROUP) || !(sourceFvf & GR_FVF_GROUP),
            "transform || (destFvf & GR_FVF_GROUP) || !(sourceFvf & GR_FVF_GROUP)");
}

const CGrFvfConverter* GrFvfFindConverter(uint32_t destFvf, uint32_t sourceFvf, uint32_t transform) {
  // Registration has to come before the search, or a first conversion would find no specialised
  // converter.
  GrFvfConverterRegister();
  return static_cast<const CGrFvfConverter*>(GrFvfConverterRegistry().Find(destFvf, sourceFvf, transform));
}

void GrFvfConvertGeneric(uint8_t* dest, uint32_t destFvf, const uint8_t* source, uint32_t sourceFvf,
                         unsigned count, const GrMatrix* matrices, bool transform) {
  FvfConvertRun(dest, destFvf, source, sourceFvf, transform, count, matrices);
}

// Takes the cheapest route that fits: a plain copy, a registered converter, or the generic run.
// first offsets the destination only; the source is read from its start.
void ConvertFvf(void* dest, unsigned first, uint32_t destFvf, const void* source, uint32_t sourceFvf,
                unsigned count, const GrMatrix* matrices, bool transform) {
  size_t   size  = GrFvfGetVertexSize(destFvf);
  uint8_t* write = (uint8_t*)dest + first * size;
  // Needs no matrices, so they may be null on this route.
  if (!transform && destFvf == sourceFvf) {
    memcpy(write, source, count * size);
    return;
  }
  ASSERTMSG(!transform || !(destFvf & GR_FVF_GROUP), "!transform || !(destFvf & GR_FVF_GROUP)");
  // Dropping groups always skins.
  bool t = transform || ((sourceFvf & GR_FVF_GROUP) && !(destFvf & GR_FVF_GROUP));
  // Searches with the adjusted flag, so dropping groups finds the skinning converter even when the
  // caller did not ask for a transform.
  if (const CGrFvfConverter* converter = GrFvfFindConverter(destFvf, sourceFvf, t)) {
    converter->Convert(write, write + count * size, (const uint8_t*)source, count, matrices);
    return;
  }
  if (!count)
    return;
  GrFvfConvertGeneric(write, destFvf, (const uint8_t*)source, sourceFvf, count, matrices, t);
}

// Passing false does not rule out skinning: if the destination drops the source's groups, the
// matrices are still needed.
void DdiFvfConvert(void* dest, uint32_t destFvf, const void* source, uint32_t sourceFvf, unsigned count,
                   const GrMatrix* matrices) {
  ConvertFvf(dest, 0, destFvf, source, sourceFvf, count, matrices, false);
}

// Writes one signed distance per vertex. For normal (0, 0, 1) and d = -2, a point at z = 5 gives
// 3. planes needs an entry for each group used, or just one when the format has no groups.
void DdiFvfPlaneDistances(float* out, const void* vertices, uint32_t fvf, unsigned count, const GrPlane* planes) {
  unsigned       stride = GrFvfGetVertexSize(fvf);
  const uint8_t* v      = (const uint8_t*)vertices;
  bool           grouped = fvf & GR_FVF_GROUP;
  for (unsigned i = 0; i < count; ++i, v += stride) {
    float p[3];
    memcpy(p, v, 12);
    uint32_t group = 0;
    if (grouped)
      memcpy(&group, v + 12, 4);
    const GrPlane& pl = planes[group];
    out[i]            = pl.nx * p[0] + pl.ny * p[1] + pl.nz * p[2] + pl.d;
  }
}

void GrFvfTransformTexCoord(void* vertices, unsigned first, uint32_t fvf, unsigned texCoord, unsigned count,
                            const GrMatrix& m) {
  ASSERTMSG(texCoord < GR_FVF_TEXCOORD_COUNT(fvf), "texCoord < GR_FVF_TEXCOORD_COUNT(destFvf)");
  // With no flags the matrix only translates, so a zero offset leaves nothing to do.
  if (!m.flags && m.m[0][3] == 0 && m.m[1][3] == 0)
    return;
  size_t   stride = GrFvfGetVertexSize(fvf);
  // Masking with 0xFF drops the texture sets, which leaves the offset of the first one. In format
  // 0x309 set 0 starts at byte 16 and set 1 at 24.
  uint8_t* v      = (uint8_t*)vertices + first * stride + GrFvfGetVertexSize(fvf & 0xFF) + 8 * texCoord;
  for (unsigned i = 0; i < count; ++i, v += stride) {
    float uv[2];
    memcpy(uv, v, 8);
    float u = uv[0], w = uv[1];
    if (!m.flags) {
      u += m.m[0][3];
      w += m.m[1][3];
    } else if (m.flags == GR_MATRIX_SCALE) {
      // With a scale of 2 and an offset of 0.5, a u of 0.25 becomes 1.
      u = m.m[0][0] * u + m.m[0][3];
      w = m.m[1][1] * w + m.m[1][3];
    } else {
      u = m.m[0][0] * uv[0] + m.m[0][1] * uv[1] + m.m[0][3];
      // Reads uv rather than u, which the line above has already overwritten.
      w = m.m[1][0] * uv[0] + m.m[1][1] * uv[1] + m.m[1][3];
    }
    uv[0] = u;
    uv[1] = w;
    memcpy(v, uv, 8);
  }
}
