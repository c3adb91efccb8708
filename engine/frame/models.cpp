// Frame models: quads, quads of art files, dashed outlines and nine-patches,
// and the art texture cache that loads each art file once.

#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/hash.h"
#include "engine/frame/frameint.h"

using namespace IFrame;

namespace {

const uint32_t VERTEX_FORMAT = 0x101;  // x, y, z, u, v
const uint32_t FRAME_TAG     = 'f' << 24 | 'r' << 16 | 'm' << 8 | 'e';

struct Vertex {
  float x, y, z, u, v;
};

struct ArtEntry : CHashStrKeyCopy {
  explicit ArtEntry(const wchar_t* name) : CHashStrKeyCopy(name) {}
  CHashLink  link;
  HGrTexture texture = nullptr;
};

HASH_DECLARE(ArtEntry, link) s_artCache;

// Builds the model; the geoset and material references stay the caller's.
HGrModel BuildModel(const Vertex* vertices, unsigned vertexCount, const uint16_t* indices, unsigned indexCount,
                    HGrMaterial material) {
  HGrGeoset geoset = GrGeosetCreate(vertexCount, VERTEX_FORMAT, vertices, indexCount, indices, 0);
  HGrModel  model  = GrModelCreateSimple(1, &geoset, &material, nullptr, nullptr);
  ASSERTMSG(model, "model");
  // The model holds its own reference by now, so dropping this one leaves the geoset to live and
  // die with the model.
  HandleRelease(geoset);
  GrModelSetUserValue(model, FRAME_TAG);
  GrModelSetSortKey(model, 6);
  GrTransformIdentity(GR_TRANSFORM_WORLD);
  GrModelSetTransform(model, 0);
  return model;
}

// The lookup ignores case, so two spellings of one path share a texture. The handle returned is
// the cache's own reference: callers must not release it, and what needs it past a flush must hold
// its own, as a material does.
HGrTexture ArtTexture(const wchar_t* artFilename) {
  ASSERTMSG(artFilename, "artFilename");
  ArtEntry* entry = s_artCache.FindStrI(artFilename);
  if (!entry) {
    HGrTexture texture = GrTextureLoad(artFilename, 0x30);
    ASSERTMSG(texture, "texture");
    entry          = new ArtEntry(artFilename);
    entry->texture = texture;
    s_artCache.AddStr(entry);
  }
  ASSERTMSG(entry->texture, "ptr->texture");
  return entry->texture;
}

// One axis of a nine-patch: positions c0..c3 and texture coordinates t0..t3
// running from the low edge (0) to the high edge (1) of the art.
void GridAxis(float a0, float a1, float lo, float hi, float size, float c[4], float t[4]) {
  // Half a texel, so that the outer edges sample texel centres and not the rim of the art. With a0
  // = 0, a1 = 100, lo = 10, hi = 20 and size = 50, h is 0.01, c becomes 0, 10, 80, 100 and t
  // becomes 0.01, 0.206, 0.598, 0.99.
  float h    = 0.5f / size;
  c[0]       = a0;
  c[3]       = a1;
  t[0]       = h;
  t[3]       = 1 - h;
  // An axis may run backwards, a0 above a1; the borders are then taken down from a0 and up from
  // a1, still towards the inside.
  bool  fwd  = a0 < a1;
  float in0  = fwd ? a0 + lo : a0 - lo;
  float in1  = fwd ? a1 - hi : a1 + hi;
  bool  fits = fwd ? in1 > in0 : in1 <= in0;
  if (fits) {
    c[1] = in0;
    c[2] = in1;
    t[1] = h + (1 - 2 * h) * lo / size;
    t[2] = h + (1 - 2 * h) * (1 - hi / size);
    return;
  }
  // The borders do not fit: both inner edges meet at the split point, in
  // proportion lo : hi. Borders from data may cancel out (or lie outside the
  // rectangle): split at the middle then, and never outside the rectangle.
  float sum = lo + hi;
  // With a0 = 0, a1 = 20, lo = 10, hi = 30 and size = 50, f is 0.25 and both inner edges land on
  // 5; t1 is 0.1 and t2 is 0.7, so the borders are cropped, not squeezed.
  float f   = sum != 0 ? lo / sum : 0.5f;
  if (!(f >= 0 && f <= 1))
    f = 0.5f;
  float s = a0 + (a1 - a0) * f;
  c[1] = c[2] = s;
  t[1]        = fabsf(s - a0) / size;
  t[2]        = 1 - fabsf(a1 - s) / size;
}

}  // namespace

namespace IFrame {

// The caller releases the material, which keeps the texture alive through a cache flush. Texture
// operations from 13 up sort at 12; lower ones pass 0, which leaves the order to the graphics
// layer.
HGrMaterial ArtMaterial(const wchar_t* artFilename, unsigned textureOp, uint32_t textureFlags) {
  HGrTexture texture = ArtTexture(artFilename);
  if (!(textureFlags & 0x100000))
    textureFlags |= 0x12;
  return GrMaterialCreate(1, &texture, &textureOp, &textureFlags, nullptr, nullptr, 0x3E0, textureOp < 13 ? 0 : 12);
}

// The y1 edge takes uvOrigin.y and the y0 edge uvEnd.y, because v runs down the art while y runs
// up. The material reference stays with the caller.
HGrModel ModelQuad(const MathRect& r, const FramePoint& uvOrigin, const FramePoint& uvEnd, HGrMaterial material) {
  const Vertex   v[4]   = {{r.x0, r.y0, 0, uvOrigin.x, uvEnd.y},
                           {r.x1, r.y0, 0, uvEnd.x, uvEnd.y},
                           {r.x0, r.y1, 0, uvOrigin.x, uvOrigin.y},
                           {r.x1, r.y1, 0, uvEnd.x, uvOrigin.y}};
  const uint16_t idx[6] = {0, 2, 1, 1, 2, 3};
  return BuildModel(v, 4, idx, 6, material);
}

HGrModel ModelArtQuad(const MathRect& r, const wchar_t* artFilename, const FramePoint& artDims,
                      const FramePoint& artPos, const FramePoint& artSize, unsigned textureOp,
                      uint32_t textureFlags) {
  // Half a texel on each axis pulls the range in to texel centres, so that neighbouring art in the
  // file does not bleed in. For 16 texels from 0 in art 64 wide, u runs from 0.0078 to 0.2422.
  // Neither dimension may be zero.
  float W = artDims.x, H = artDims.y, hx = 0.5f / W, hy = 0.5f / H;
  float uL = artPos.x / W + hx, uR = (artPos.x + artSize.x) / W - hx;
  float vT = artPos.y / H + hy, vB = (artPos.y + artSize.y) / H - hy;
  const Vertex   v[4]   = {{r.x0, r.y0, 0, uL, vB}, {r.x1, r.y0, 0, uR, vB}, {r.x1, r.y1, 0, uR, vT},
                           {r.x0, r.y1, 0, uL, vT}};
  const uint16_t idx[6] = {0, 2, 1, 0, 3, 2};
  HGrMaterial    material = ArtMaterial(artFilename, textureOp, textureFlags | 0x180);
  HGrModel       model    = BuildModel(v, 4, idx, 6, material);
  HandleRelease(material);
  return model;
}

HGrModel ModelBorder(const MathRect& r, uint32_t argb, uint32_t pattern) {
  GrDims    dims = {32, 32};
  void**    bits   = (void**)GrImageAlloc(GR_FORMAT_ARGB_8888, dims, 1, nullptr);
  uint32_t* texels = (uint32_t*)bits[0];
  // Bit i of the pattern colours column i of every row; a clear bit leaves it transparent.
  for (unsigned y = 0; y < 32; ++y)
    for (unsigned i = 0; i < 32; ++i)
      texels[y * 32 + i] = (pattern >> i) & 1 ? argb : 0;
  HGrTexture texture = GrTextureCreate(bits, GR_FORMAT_ARGB_8888, dims, 1, 0x30);
  ASSERTMSG(texture, "texture");
  GrImageFree(bits);
  unsigned    op       = 7;
  uint32_t    flags    = 0x400312;
  HGrMaterial material = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, 0x3E0, 0);
  HandleRelease(texture);
  float          w = (r.x1 - r.x0) / 32, h = (r.y1 - r.y0) / 32;
  // Each edge has two vertices of its own, since a corner needs a different u on each of its
  // edges: (x0, y1) has u = 0 on the y1 edge and u = h on the x0 edge. As the rows are alike, v
  // can stay 0.
  const Vertex   v[8]    = {{r.x0, r.y0, 0, 0, 0}, {r.x1, r.y0, 0, w, 0}, {r.x0, r.y1, 0, 0, 0},
                            {r.x1, r.y1, 0, w, 0}, {r.x0, r.y0, 0, 0, 0}, {r.x0, r.y1, 0, h, 0},
                            {r.x1, r.y0, 0, 0, 0}, {r.x1, r.y1, 0, h, 0}};
  const uint16_t idx[12] = {0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 7, 7};
  HGrModel       model   = BuildModel(v, 8, idx, 12, material);
  HandleRelease(material);
  return model;
}

HGrModel ModelArtGrid(const MathRect& r, const MathRect& borders, const wchar_t* artFilename,
                      const FramePoint& artDims, unsigned textureOp, uint32_t textureFlags) {
  float c[4], u[4], row[4], t[4];
  GridAxis(r.x0, r.x1, borders.x0, borders.x1, artDims.x, c, u);
  GridAxis(r.y0, r.y1, borders.y0, borders.y1, artDims.y, row, t);
  float v[4];
  for (int i = 0; i < 4; ++i)
    v[i] = 1 - t[i];  // the texture runs downward
  // Column and row of each vertex, four to a corner patch. The edge and centre patches reuse them
  // through idx (the centre is 2, 8, 7 and 2, 13, 8), so the two tables must change together.
  static const uint8_t cell[16][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 0}, {3, 0}, {3, 1}, {2, 1},
                                      {2, 2}, {3, 2}, {3, 3}, {2, 3}, {0, 2}, {1, 2}, {1, 3}, {0, 3}};
  Vertex vertices[16];
  for (int i = 0; i < 16; ++i) {
    int col = cell[i][0], rw = cell[i][1];
    vertices[i] = Vertex{c[col], row[rw], 0, u[col], v[rw]};
  }
  static const uint16_t idx[54] = {0,  2,  1,  0,  3,  2,  1,  7,  4,  1,  2,  7,  2,  8,  7,  2,  13, 8,
                                   3,  13, 2,  3,  12, 13, 4,  6,  5,  4,  7,  6,  7,  9,  6,  7,  8,  9,
                                   8,  10, 9,  8,  11, 10, 12, 14, 13, 12, 15, 14, 13, 11, 8,  13, 14, 11};
  HGrMaterial material = ArtMaterial(artFilename, textureOp, textureFlags | 0x180);
  HGrModel    model    = BuildModel(vertices, 16, idx, 54, material);
  HandleRelease(material);
  return model;
}

}  // namespace IFrame

// Drops the cache's references only: models built earlier keep their textures, and the next
// request for a file loads it again.
void FrameFlushArtCache() {
  while (ArtEntry* entry = s_artCache.Head()) {
    s_artCache.Remove(entry);
    HandleRelease(entry->texture);
    delete entry;
  }
}
