/*
 * Runs image lists against the GrDouble test double and reads back the textures, materials and
 * blits it records. A list cuts its pages into equal cells, numbered along the rows, and describes
 * an image by a material for its page and a place given in fractions of that page. The tests
 * follow the material to its texture record to see what a call drew and where. Handles got from
 * the list or from MakeTexture are released by the test, and two tests compare live counts at the
 * end to show that nothing is left over.
 */
#include "engine/frame/frametest.h"
#include "engine/gr/grtexture.h"

using namespace FrameTest;

namespace {

class FrameImageLists : public Fixture {};

// Both coordinates may differ by four units in the last place. A mismatch is reported at these
// lines, not at the caller's.
void ExpectPoint(const FramePoint& p, float x, float y) {
  EXPECT_FLOAT_EQ(p.x, x);
  EXPECT_FLOAT_EQ(p.y, y);
}

TEST_F(FrameImageLists, ArtListPlacesImagesInRowsAndSamplesInsideTheirEdges) {
  const unsigned cursors = GrDouble::Live("texture");  // the system cursors' own
  // A 256 x 256 page holds 4 x 4 images of 64 x 64, so the 20 images fill one page and four cells
  // of a second.
  HFrameImageList list = FrameImageListCreateFromArt(GR_FORMAT_ARGB_8888, 3, 0x24, GrDims{64, 64},
                                                     GrDims{256, 256}, L"icons.tga", 20);
  EXPECT_EQ(GrDouble::TextureLoads(L"icons.tga"), 1u);
  FramePoint  dims, pos;
  // Image 5 is in column 1 of row 1, so its cell starts at (64, 64). The place lies half a texel
  // further in and the size is one texel short, 64.5 and 63, which keeps filtered samples off the
  // neighbouring images.
  HGrMaterial m = FrameImageListGetImage(list, 5, &dims, &pos);
  ExpectPoint(pos, 64.5f / 256, 64.5f / 256);
  ExpectPoint(dims, 63.0f / 256, 63.0f / 256);
  GrDouble::MaterialInfo& info = GrDouble::Material(m);
  ASSERT_EQ(info.textures.size(), 1u);
  EXPECT_EQ(GrDouble::Texture(info.textures[0]).flags, IGrTextureNormalizeFlags(0x70));
  // The operation 3 given to the create call comes back unchanged, while the flags 0x24 come back
  // with 0x180 added: 0x1A4.
  EXPECT_EQ(info.textureOps[0], 3u);
  EXPECT_EQ(info.textureFlags[0], 0x1A4u);
  EXPECT_EQ(info.materialFlags, 0x3E0u);
  // One material per page, shared by its images.
  HGrMaterial again = FrameImageListGetImage(list, 15, &dims, &pos);
  // Image 15 is the last cell of the first page, column 3 of row 3: 3 * 64 + 0.5 = 192.5.
  ExpectPoint(pos, 192.5f / 256, 192.5f / 256);
  EXPECT_EQ(&GrDouble::Material(again), &info);
  // The images from the art count as allocated, 0 to 19, so the next index is 20.
  EXPECT_EQ(FrameImageListAllocImage(list), 20u);
  // Both handles name one material, yet each GetImage call is paired with a release of its own.
  HandleRelease(again);
  HandleRelease(m);
  HandleRelease(list);
  EXPECT_EQ(GrDouble::Live("material"), 0u);
  EXPECT_EQ(GrDouble::Live("texture"), cursors);
}

TEST_F(FrameImageLists, EmptyListsMakePagesOnDemandAndReuseFreedImagesLastFirst) {
  const unsigned cursors = GrDouble::Live("texture");  // the system cursors' own
  HFrameImageList list = FrameImageListCreate(GR_FORMAT_ARGB_8888, 0, 0, GrDims{40, 40});
  ASSERT_TRUE(list);
  for (uint32_t i = 0; i < 10; ++i)
    EXPECT_EQ(FrameImageListAllocImage(list), i);
  FrameImageListFreeImage(list, 3);
  FrameImageListFreeImage(list, 7);
  // The last image freed comes back first: 7, then 3. With no freed image left, the list goes on
  // to the new index 10.
  EXPECT_EQ(FrameImageListAllocImage(list), 7u);
  EXPECT_EQ(FrameImageListAllocImage(list), 3u);
  EXPECT_EQ(FrameImageListAllocImage(list), 10u);
  ExpectPoint(FrameImageListGetImageDims(list), 40, 40);

  // 64 x 64 pages hold one image each: image 2 is alone on page 2.
  HGrTexture src = GrDouble::MakeTexture(64, 64);
  // The point is the corner to copy from in the source, so the 40 x 40 copy covers (8, 4) to (48,
  // 44).
  FrameImageListSetImage(list, 2, src, FramePoint{8, 4}, 77, 1);
  FramePoint  dims, pos;
  HGrMaterial m = FrameImageListGetImage(list, 2, &dims, &pos);
  ExpectPoint(pos, 0.5f / 64, 0.5f / 64);
  ExpectPoint(dims, 39.0f / 64, 39.0f / 64);
  GrDouble::TextureInfo& page = GrDouble::Texture(GrDouble::Material(m).textures[0]);
  EXPECT_EQ(page.dims.width, 64u);
  EXPECT_EQ(page.flags, IGrTextureNormalizeFlags(0x70));
  ASSERT_EQ(page.blits.size(), 1u);
  EXPECT_FLOAT_EQ(page.blits[0].sourceRect.x0, 8);
  EXPECT_FLOAT_EQ(page.blits[0].sourceRect.y1, 44);
  EXPECT_EQ(page.blits[0].passValue, 77u);
  EXPECT_EQ(page.blits[0].flags, 1u);

  // A layer-1 page drops the page's material: the next draw has two layers.
  EXPECT_EQ(FrameImageListAddLayer(list, GR_FORMAT_ARGB_8888, 5, 0x11), 0x191u);
  FrameImageListBlt(list, 2, FramePoint{0, 0}, src, MathRect{0, 0, 40, 40}, 0, 2);
  HGrMaterial two = FrameImageListGetImage(list, 2, &dims, &pos);
  EXPECT_EQ(GrDouble::Material(two).textures.size(), 2u);
  // Operations stand in layer order: 0 from the create call, 5 from AddLayer.
  EXPECT_EQ(GrDouble::Material(two).textureOps, (std::vector<unsigned>{0, 5}));
  EXPECT_EQ(GrDouble::Material(m).textures.size(), 1u);  // the caller's reference lives on

  // The composited texture draws layer 0, then blends layer 1 over it.
  FramePoint imgDims, imgPos;
  HGrTexture composite = FrameImageListCreateImageTexture(list, 2, &imgDims, &imgPos);
  ExpectPoint(imgPos, 0.5f / 64, 0.5f / 64);
  ExpectPoint(imgDims, 39.0f / 64, 39.0f / 64);
  const auto& blits = GrDouble::Texture(composite).blits;
  ASSERT_EQ(blits.size(), 2u);
  EXPECT_EQ(blits[0].flags, 0u);
  EXPECT_EQ(blits[1].flags, 1u);
  for (HandleRec* h : {(HandleRec*)composite, (HandleRec*)two, (HandleRec*)m, (HandleRec*)src, (HandleRec*)list})
    HandleRelease(h);
  EXPECT_EQ(GrDouble::Live("texture"), cursors);
}

TEST_F(FrameImageLists, BlitsStayInsideTheirImage) {
  HFrameImageList list = FrameImageListCreateFromArt(GR_FORMAT_ARGB_8888, 0, 0, GrDims{32, 32},
                                                     GrDims{128, 128}, L"faces.tga", 16);
  HGrTexture src = GrDouble::MakeTexture(256, 256);
  // Image 5 lies at (32, 32) - (64, 64).
  struct {
    FramePoint offset;
    MathRect   source;
    // False where nothing is left to draw: an offset of 40 lies past the 32 wide image, and a
    // source from 10 to 5 is empty.
    bool       drawn;
    GrPoint2   destPos;
    // The part of the source that is copied. The offset (10, 20) leaves 22 x 12 of the image, so a
    // 100 x 100 source is cut to that. The offset (-8, -4) moves the source corner from (16, 16)
    // to (24, 20) and the destination to the image's own corner, (32, 32).
    MathRect   clipped;
  } cases[] = {
      {{0, 0}, {0, 0, 32, 32}, true, {32, 32}, {0, 0, 32, 32}},
      {{10, 20}, {0, 0, 100, 100}, true, {42, 52}, {0, 0, 22, 12}},
      {{-8, -4}, {16, 16, 48, 48}, true, {32, 32}, {24, 20, 48, 48}},
      {{40, 0}, {0, 0, 10, 10}, false, {}, {}},
      {{0, 0}, {10, 10, 5, 20}, false, {}, {}},
  };
  FramePoint             dims, pos;
  HGrMaterial            m    = FrameImageListGetImage(list, 5, &dims, &pos);
  GrDouble::TextureInfo& page = GrDouble::Texture(GrDouble::Material(m).textures[0]);
  for (const auto& c : cases) {
    size_t before = page.blits.size();
    FrameImageListBlt(list, 5, c.offset, src, c.source, 0, 0);
    // The bool adds 1 or 0, so a case that draws nothing must leave the count as it was.
    ASSERT_EQ(page.blits.size(), before + c.drawn);
    if (!c.drawn)
      continue;
    const GrDouble::BlitInfo& b = page.blits.back();
    EXPECT_FLOAT_EQ(b.destPos.x, c.destPos.x);
    EXPECT_FLOAT_EQ(b.destPos.y, c.destPos.y);
    EXPECT_FLOAT_EQ(b.sourceRect.x0, c.clipped.x0);
    EXPECT_FLOAT_EQ(b.sourceRect.y0, c.clipped.y0);
    EXPECT_FLOAT_EQ(b.sourceRect.x1, c.clipped.x1);
    EXPECT_FLOAT_EQ(b.sourceRect.y1, c.clipped.y1);
  }
  HandleRelease(m);
  HandleRelease(src);
  HandleRelease(list);
}

TEST_F(FrameImageLists, SizesOutsideOneTo512AreRefused) {
  LogCapture log;
  // One side out of range is enough for a refusal.
  EXPECT_FALSE(FrameImageListCreate(GR_FORMAT_ARGB_8888, 0, 0, GrDims{0, 16}));
  EXPECT_FALSE(FrameImageListCreate(GR_FORMAT_ARGB_8888, 0, 0, GrDims{600, 600}));
  EXPECT_EQ(log.Count(L"image size"), 2u);
  HFrameImageList big = FrameImageListCreate(GR_FORMAT_ARGB_8888, 0, 0, GrDims{512, 300});
  ASSERT_TRUE(big);
  FrameImageListAllocImage(big);
  FrameImageListAllocImage(big);
  FramePoint  dims, pos;
  HGrMaterial m = FrameImageListGetImage(big, 1, &dims, &pos);
  // The page is 512 high for images of 300, a power of two like the 64 x 64 pages for 40 x 40
  // images.
  EXPECT_EQ(GrDouble::Texture(GrDouble::Material(m).textures[0]).dims.height, 512u);
  HandleRelease(m);
  HandleRelease(big);
}

using FrameImageListsDeathTest = FrameImageLists;

// EXPECT_DEATH runs its statement in a child process, so a call that dies there leaves this
// process's list intact for the next check. Googletest runs suites whose names end in DeathTest
// before the others.
TEST_F(FrameImageListsDeathTest, RefusesBadLayersAndIndices) {
  HFrameImageList list = FrameImageListCreate(GR_FORMAT_ARGB_8888, 0, 0, GrDims{16, 16});
  FrameImageListAddLayer(list, GR_FORMAT_ARGB_8888, 0, 0);
  // The list starts with layer 0 and the call above added layer 1, so a third layer is one too
  // many.
  EXPECT_DEATH(FrameImageListAddLayer(list, GR_FORMAT_ARGB_8888, 0, 0), "layer < LAYERS");
  FrameImageListAllocImage(list);
  FrameImageListAllocImage(list);
  FrameImageListFreeImage(list, 1);
  FramePoint dims, pos;
  // Indices 0 and 1 were handed out, so 2 is out of range. Index 1 is in range but was freed,
  // which a separate check catches.
  EXPECT_DEATH(FrameImageListGetImage(list, 2, &dims, &pos), "index < m_nextIndex");
  EXPECT_DEATH(FrameImageListGetImage(list, 1, &dims, &pos), "index != \\*ptr");
  EXPECT_DEATH(FrameImageListGetImageDims(nullptr), "imgList");
  HFrameImageList other = FrameImageListCreate(GR_FORMAT_ARGB_8888, 0, 0, GrDims{8, 8});
  FrameImageListAllocImage(other);
  EXPECT_DEATH(FrameImageListCopyImage(list, 0, other, 0, 0), "m_imgDims == srcList.m_imgDims");
  HandleRelease(other);
  HandleRelease(list);
}

}  // namespace
