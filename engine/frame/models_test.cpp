/*
 * Builds frame models on a graphics double that records what it is given, then compares geometry
 * with reference tables and materials and textures with fixed settings. Ownership is checked by
 * counting live objects, against a baseline taken first because the system cursors hold textures
 * too. The art cache outlives single models, so the tests that load art empty it before their
 * final counts.
 */
#include <cmath>

#include "engine/frame/frametest.h"
#include "engine/gr/grtexture.h"

using namespace FrameTest;

namespace {

// Expected vertices are flat runs of x, y, z, u, v: 4 vertices make 20 floats here, 8 make 40 for
// a border and 16 make 80 for a grid.
struct QuadCase {
  MathRect   rect;
  FramePoint uvOrigin, uvEnd;
  float      vertices[20];
};
struct ArtQuadCase {
  MathRect   rect;
  FramePoint artDims, artPos, artSize;
  float      vertices[20];
};
struct BorderCase {
  MathRect rect;
  float    vertices[40];
};
struct GridCase {
  MathRect   rect, borders;
  FramePoint artDims;
  float      vertices[80];
};

#include "engine/frame/testdata/models_expected.inc"

class FrameModels : public Fixture {
 protected:
  // Checks the model's fixed settings and its geometry, then releases it.
  void Expect(HGrModel model, const float* vertices, size_t vertexFloats, const uint16_t* indices,
              size_t indexCount) {
    GrDouble::ModelInfo& info = GrDouble::Model(model);
    EXPECT_EQ(info.userValue, HandleKey("frme"));
    EXPECT_EQ(info.sortKey, 6u);
    EXPECT_EQ(info.transformSlot, 0u);
    ASSERT_EQ(info.geosets.size(), 1u);
    GrDouble::GeosetInfo& g = GrDouble::Geoset(info.geosets[0]);
    EXPECT_EQ(g.vertexFormat, 0x101u);
    // A wrong count has to stop the check here, because the loop below indexes both arrays up to
    // vertexFloats.
    ASSERT_EQ(g.vertices.size(), vertexFloats);
    // The tolerance is absolute up to 1 and relative above it: 0.00001 for a texture coordinate,
    // 0.002 for a position of 200.
    for (size_t i = 0; i < vertexFloats; ++i)
      EXPECT_NEAR(g.vertices[i], vertices[i], 1e-5 * fmax(1.0, fabs(vertices[i]))) << "float " << i;
    EXPECT_EQ(g.indices, std::vector<uint16_t>(indices, indices + indexCount));
    HandleRelease(model);
  }
};

TEST_F(FrameModels, GeometryMatchesTheReferenceTables) {
  const unsigned cursors = GrDouble::Live("texture");  // the system cursors' own
  HGrTexture  texture = GrDouble::MakeTexture(16, 16);
  unsigned    op      = 0;
  HGrMaterial material = GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, 0, 0);
  for (const QuadCase& c : kQuadCases)
    Expect(IFrame::ModelQuad(c.rect, c.uvOrigin, c.uvEnd, material), c.vertices, 20, kQuadIndices, 6);
  for (const ArtQuadCase& c : kArtQuadCases)
    Expect(IFrame::ModelArtQuad(c.rect, L"art.tga", c.artDims, c.artPos, c.artSize, 0, 0), c.vertices, 20,
           kArtQuadIndices, 6);
  for (const BorderCase& c : kBorderCases)
    Expect(IFrame::ModelBorder(c.rect, 0xFF00FF00, 0xF0F0F0F0), c.vertices, 40, kBorderIndices, 12);
  for (const GridCase& c : kGridCases)
    Expect(IFrame::ModelArtGrid(c.rect, c.borders, L"grid.tga", c.artDims, 0, 0), c.vertices, 80, kGridIndices,
           54);
  HandleRelease(material);
  HandleRelease(texture);
  // The cache still holds art.tga and grid.tga; without the flush the texture count would end two
  // above the baseline.
  FrameFlushArtCache();
  // Every geoset, material and texture went with its model.
  EXPECT_EQ(GrDouble::Live("model"), 0u);
  EXPECT_EQ(GrDouble::Live("geoset"), 0u);
  EXPECT_EQ(GrDouble::Live("material"), 0u);
  EXPECT_EQ(GrDouble::Live("texture"), cursors);
}

TEST_F(FrameModels, ArtFilesLoadOnceUntilTheCacheIsFlushed) {
  const unsigned cursors = GrDouble::Live("texture");  // the system cursors' own
  FramePoint dims = {64, 64}, pos = {0, 0};
  HGrModel   a    = IFrame::ModelArtQuad(MathRect{0, 0, 8, 8}, L"Ui\\Button.tga", dims, pos, dims, 3, 0);
  // The same path in another case, so the cache must answer with the entry the first model made.
  HGrModel   b = IFrame::ModelArtGrid(MathRect{0, 0, 8, 8}, MathRect{1, 1, 1, 1}, L"UI\\BUTTON.TGA", dims, 14,
                                      0x100000);
  EXPECT_EQ(GrDouble::TextureLoads(L"Ui\\Button.tga"), 1u);
  // The double counts loads by the spelling asked for, so zero here shows that the second request
  // never reached the loader.
  EXPECT_EQ(GrDouble::TextureLoads(L"UI\\BUTTON.TGA"), 0u);
  GrDouble::MaterialInfo& ma = GrDouble::Material(GrDouble::Model(a).materials[0]);
  GrDouble::MaterialInfo& mb = GrDouble::Material(GrDouble::Model(b).materials[0]);
  EXPECT_EQ(GrDouble::Texture(ma.textures[0]).serial, GrDouble::Texture(mb.textures[0]).serial);
  EXPECT_EQ(GrDouble::Texture(ma.textures[0]).flags, IGrTextureNormalizeFlags(0x30));
  // The quad passed no 0x100000, so 0x12 is added to its flags; the grid passed that bit and gains
  // only 0x180.
  EXPECT_EQ(ma.textureFlags[0], 0x180u | 0x12u);
  EXPECT_EQ(mb.textureFlags[0], 0x100180u);
  EXPECT_EQ(ma.materialFlags, 0x3E0u);
  EXPECT_EQ(ma.sortOrder, 11u);  // the default order of a translucent layer
  EXPECT_EQ(mb.sortOrder, 12u);
  EXPECT_EQ(mb.textureOps[0], 14u);

  FrameFlushArtCache();
  // The models keep their texture; the next art model loads the file again.
  EXPECT_EQ(GrDouble::Live("texture"), cursors + 1);
  // With the cache empty this loads a second texture of the same file, which lives beside the one
  // that a and b share.
  HGrModel c = IFrame::ModelArtQuad(MathRect{0, 0, 8, 8}, L"ui\\button.tga", dims, pos, dims, 3, 0);
  EXPECT_EQ(GrDouble::TextureLoads(L"ui\\button.tga"), 1u);
  EXPECT_EQ(GrDouble::Live("texture"), cursors + 2);
  for (HGrModel m : {a, b, c})
    HandleRelease(m);
  // By now the models have let go, so the cache holds the last art texture. The count of 0 that
  // follows takes in the cursors' textures as well.
  FrameShutdown();  // flushes the cache
  EXPECT_EQ(GrDouble::Live("texture"), 0u);
  IFrame::ReleaseFreedIds();
  GrDouble::Reset();
  // Starts the frame system again on the reset double, so that the test leaves it running as it
  // found it.
  FrameInit(GrDouble::Device());
}

TEST_F(FrameModels, BorderPatternsSetOnePixelPerBit) {
  // Pixel i follows bit i: 0x80000021 has bits 0, 5 and 31 set, while 0x0000FFFE has bit 5 but
  // neither 0 nor 31.
  struct {
    uint32_t pattern;
    uint32_t pixels[3];  // pixels 0, 5 and 31 of every row
  } cases[] = {{0xFFFFFFFF, {0x80FF0000, 0x80FF0000, 0x80FF0000}},
               {0, {0, 0, 0}},
               {0x80000021, {0x80FF0000, 0x80FF0000, 0x80FF0000}},
               {0x0000FFFE, {0, 0x80FF0000, 0}}};
  for (const auto& c : cases) {
    HGrModel                model = IFrame::ModelBorder(MathRect{0, 0, 10, 10}, 0x80FF0000, c.pattern);
    GrDouble::MaterialInfo& m     = GrDouble::Material(GrDouble::Model(model).materials[0]);
    EXPECT_EQ(m.textureOps[0], 7u);
    EXPECT_EQ(m.textureFlags[0], 0x400312u);
    EXPECT_EQ(m.materialFlags, 0x3E0u);
    GrDouble::TextureInfo& t = GrDouble::Texture(m.textures[0]);
    EXPECT_EQ(t.flags, 0x30u);
    ASSERT_EQ(t.argb.size(), 32u * 32u);
    for (unsigned row : {0u, 17u, 31u}) {
      EXPECT_EQ(t.argb[row * 32 + 0], c.pixels[0]) << std::hex << c.pattern;
      EXPECT_EQ(t.argb[row * 32 + 5], c.pixels[1]) << std::hex << c.pattern;
      EXPECT_EQ(t.argb[row * 32 + 31], c.pixels[2]) << std::hex << c.pattern;
    }
    HandleRelease(model);
  }
}

}  // namespace
