// Ready-made geometry against the numpy tables of gen_build.py, and the
// one-colour textures and materials read back through the back end's
// texture entries.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/gr/grbuild.h"
#include "engine/gr/grgeoset.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex2d.h"
#include "engine/gr/grtest.h"
#include "engine/gr/grtexture.h"

namespace {
#include "engine/gr/testdata/gr_build.inc"

struct GrBuild : GrFixture {
  GrLogCapture log;
};

HGrGeoset Build(const BuildCase& c) {
  const float* p = c.p;
  switch (c.kind) {
    case BUILD_BOX:
      return GrBuildBox(GrPoint3{p[0], p[1], p[2]}, GrPoint3{p[3], p[4], p[5]});
    case BUILD_DISC:
      return IGrBuildDiscGeoset(GrPoint3{p[0], p[1], p[2]}, p[3], c.segments, c.mapping);
    case BUILD_CYLINDER:
      return GrBuildCylinderGeoset(GrPoint2{p[0], p[1]}, p[2], p[3], p[4], c.segments);
    default:
      return GrBuildQuadGeoset(MathRect{p[0], p[1], p[2], p[3]}, p[4], c.mapping);
  }
}

// A texture level decoded to ARGB 8888 through the back end's entry.
std::vector<uint32_t> Level(uint32_t id, unsigned level, bool cube, unsigned face) {
  const uint32_t        side = 4u >> level;
  std::vector<uint32_t> out(side * side);
  std::vector<void*>    levels(level + 1, nullptr);
  levels[level] = out.data();
  if (cube)
    DdiTextureCubeBlt(id, face, levels.data(), GR_FORMAT_ARGB_8888, (int32_t)side * 4, level);
  else
    DdiTextureBlt(id, out.data(), GR_FORMAT_ARGB_8888, (int32_t)side * 4, level);
  return out;
}

// Every texel of every level (and face) is the colour: alpha exactly, each
// colour channel within the block's quantisation.
void ExpectColor(uint32_t id, uint32_t argb, bool cube) {
  for (unsigned face = 0; face < (cube ? 6u : 1u); ++face)
    for (unsigned level = 0; level < 3; ++level)
      for (uint32_t t : Level(id, level, cube, face)) {
        ASSERT_EQ(t >> 24, argb >> 24) << std::hex << argb << " level " << level;
        if (!(argb >> 24))
          continue;
        for (unsigned shift = 0; shift < 24; shift += 8)
          EXPECT_NEAR((double)(t >> shift & 0xFF), (double)(argb >> shift & 0xFF), 4) << std::hex << argb;
      }
}

uint32_t Format(uint32_t id) {
  uint32_t format = GR_FORMATS, bits = 0;
  DdiTextureGetFormat(id, 0, &format, &bits);
  return format;
}

}  // namespace

// Every builder's vertex and index tables equal the script's; the closing
// rim vertex of a cylinder repeats its first one exactly.
TEST_F(GrBuild, GeometryMatchesNumpyTables) {
  for (const BuildCase& c : kBuildCases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " segments " << c.segments);
    HGrGeoset g = Build(c);
    ASSERT_TRUE(g);
    const CIGrGeosetData& d = *IGrGeosetGet(g)->m_data;
    EXPECT_EQ(d.m_fvf, 0x105u);
    ASSERT_EQ(d.m_stride, 32u);
    ASSERT_EQ(d.m_vertexCount, c.vertexCount);
    ASSERT_EQ(d.m_indexCount, c.indexCount);
    EXPECT_EQ(std::vector<uint16_t>(d.m_indices, d.m_indices + d.m_indexCount),
              std::vector<uint16_t>(c.indices, c.indices + c.indexCount));
    const float* v = reinterpret_cast<const float*>(d.m_vertices);
    for (unsigned i = 0; i < c.vertexCount; ++i)
      for (unsigned k = 0; k < 8; ++k) {
        const float want = c.vertices[i][k];
        EXPECT_NEAR(v[8 * i + k], want, 2e-6f * fmaxf(1, fabsf(want))) << "vertex " << i << " field " << k;
      }
    if (c.kind == BUILD_CYLINDER) {
      const unsigned n = c.segments;
      for (unsigned first : {1u, n + 3, 2 * n + 4, 2 * n + 5}) {
        const unsigned last = first < 2 * n + 4 ? first + n : first + 2 * n;
        EXPECT_EQ(memcmp(v + 8 * first, v + 8 * last, 24), 0) << "rim from " << first;
      }
    }
    HandleRelease(g);
  }
}

// Below three segments is a precondition; beyond 16-bit indices a disc or
// cylinder is refused with a log line, also where 4n + 6 would wrap.
TEST_F(GrBuild, SegmentLimits) {
  EXPECT_DEATH(IGrBuildDiscGeoset(GrPoint3{0, 0, 0}, 1, 2, 1), "rings >= 3");
  EXPECT_DEATH(GrBuildCylinderGeoset(GrPoint2{0, 0}, 1, 0, 1, 2), "rings >= 3");
  EXPECT_DEATH(GrBuildBox(GrPoint3{0, 0, 1}, GrPoint3{1, 1, 0}), "maxPoint.z >= minPoint.z");

  HGrGeoset g = GrBuildCylinderGeoset(GrPoint2{0, 0}, 1, 0, 1, 16382);  // 65,534 vertices
  ASSERT_TRUE(g);
  EXPECT_EQ(IGrGeosetGet(g)->m_data->m_vertexCount, 65534u);
  HandleRelease(g);
  g = IGrBuildDiscGeoset(GrPoint3{0, 0, 0}, 1, 65535, 0);  // 65,536 vertices
  ASSERT_TRUE(g);
  HandleRelease(g);
  EXPECT_TRUE(log.lines.empty());

  EXPECT_FALSE(GrBuildCylinderGeoset(GrPoint2{0, 0}, 1, 0, 1, 16383));
  EXPECT_FALSE(GrBuildCylinderGeoset(GrPoint2{0, 0}, 1, 0, 1, 0x40000000));
  EXPECT_FALSE(IGrBuildDiscGeoset(GrPoint3{0, 0, 0}, 1, 65536, 0));
  EXPECT_FALSE(IGrBuildDiscGeoset(GrPoint3{0, 0, 0}, 1, 0xFFFFFFFF, 0));
  ASSERT_EQ(log.lines.size(), 4u);
  EXPECT_EQ(log.lines[0], L"Cylinder of 16383 segments refused: too many vertices.\n");
}

// The texture's format follows the alpha; three levels of the one block;
// ownership transfer is ignored (the block lives on the builder's stack);
// the material blends unless the colour is opaque.
TEST_F(GrBuild, ColorTexturesAndMaterials) {
  struct Case {
    uint32_t argb;
    uint32_t format;
    uint32_t op;
  } cases[] = {
      {0x80FF0000, GR_FORMAT_DXT5, 7}, {0xFFFF0000, GR_FORMAT_DXT1, 0}, {0x00FF0000, GR_FORMAT_DXT1, 7},
      {0xFF3C78B4, GR_FORMAT_DXT1, 0}, {0x01102030, GR_FORMAT_DXT5, 7}, {0xFE808080, GR_FORMAT_DXT5, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.argb);
    HGrTexture t = GrTextureCreateSolidColor(c.argb, GR_TEXTURE_TRANSFER_OWNERSHIP | GR_TEXTURE_BLIT_SOURCE);
    const uint32_t id = IGrTextureGetId(IGrTextureGet(t));
    EXPECT_EQ(Format(id), c.format);
    uint32_t dims[2] = {}, levels = 0, flags = 0;
    DdiTextureGetDesc(id, dims, &levels, &flags);
    EXPECT_EQ(dims[0], 4u);
    EXPECT_EQ(levels, 3u);
    EXPECT_FALSE(flags & GR_TEXTURE_TRANSFER_OWNERSHIP);
    EXPECT_TRUE(flags & GR_TEXTURE_BLIT_SOURCE);
    ExpectColor(id, c.argb, false);
    if (!(c.argb >> 24)) {
      // Index 3 of a three-colour block everywhere: transparent black.
      const uint8_t* block = static_cast<const uint8_t*>(IGrTexture2dGet(t)->m_bits[0]);
      EXPECT_EQ(std::vector<uint8_t>(block, block + 8), std::vector<uint8_t>(8, 0xFF));
    }
    HandleClose(t);

    HGrTextureCube cube = GrTextureCubeCreateSolidColor(c.argb, GR_TEXTURE_TRANSFER_OWNERSHIP);
    const uint32_t cubeId = IGrTextureGetId(IGrTextureGet(cube));
    EXPECT_EQ(Format(cubeId), c.format);
    ExpectColor(cubeId, c.argb, true);
    HandleClose(cube);

    const uint32_t argb = c.argb;
    for (HGrMaterial m : {GrMaterialCreateFromColor(c.argb), GrMaterialCreateFromColorEx(c.argb, 0x3E0, 0),
                          GrBuildSpriteColored(&argb, 0x3E0, GR_TEXTURE_TRANSFER_OWNERSHIP)}) {
      unsigned            count = 0, sort = 0;
      CIGrTexture* const* textures = nullptr;
      const uint32_t *    ops = nullptr, *layerFlags = nullptr;
      uint32_t            materialFlags = 0;
      IGrMaterialDescribe(m, &count, &textures, &ops, &layerFlags, &materialFlags, &sort);
      ASSERT_EQ(count, 1u);
      ASSERT_TRUE(ops);
      EXPECT_EQ(ops[0], c.op);
      EXPECT_EQ(Format(IGrTextureGetId(textures[0])), c.format);
      HandleClose(m);
    }
  }
  // The textures went with the materials.
  EXPECT_EQ(IGrTexture2dCount(), 0u);
}

// The model builders give one submodel over the built geoset, in the
// material's sort group, and hold the geoset themselves.
TEST_F(GrBuild, ModelsOfOneSubmodel) {
  HGrMaterial opaque = GrMaterialCreateFromColor(0xFF3C78B4), clear = GrMaterialCreateFromColor(0x80FF0000);
  for (HGrMaterial material : {opaque, clear}) {
    unsigned sort;
    uint32_t shaderId, shaderFlags, layerSetId, flags;
    GrMaterialGetSortOrder(material, &shaderId, &shaderFlags, &layerSetId, &flags, &sort);
    const HGrModel models[3] = {GrBuildDisc(GrPoint3{0, 0, 1}, 1, 4, 1, material),
                                GrBuildCylinder(GrPoint2{0, 0}, 1, 0, 2, 3, material),
                                GrBuildQuad(MathRect{0, 0, 1, 1}, 0, 1, material)};
    const uint32_t vertices[3] = {5, 18, 4};
    for (unsigned i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      ASSERT_TRUE(models[i]);
      const CIGrModel* m = IGrModelGet(models[i]);
      ASSERT_EQ(1u, m->m_submodelCount);
      EXPECT_EQ(sort, m->m_submodel[0].sortOrder);
      EXPECT_EQ(shaderId, m->m_submodel[0].shaderId);
      const auto* g = static_cast<CIGrGeoset*>(IGrIdLookup(DDI_ID_GEOSET, m->m_submodel[0].geosetId));
      EXPECT_EQ(vertices[i], g->m_data->m_activeVertexCount);
      HandleRelease(models[i]);
    }
  }
  HandleRelease(opaque);
  HandleRelease(clear);
}
