// The model picture loader over the generator's files
// (tools/worldgen/models/uiimage.py, written into the build tree): loose
// model files well formed and broken one way each, and archive models with
// both images, the image only, only their stored file, or nothing, on the
// real graphics layer over its recording back end.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/testing/logcapture.h"
#include "engine/frame/testing/doubles.h"
#include "ov/account/cli/acctuiimage.h"

namespace {

#include "uiimage_expect.inc"

using Bytes = std::vector<uint8_t>;

std::string Path(const std::string& name) { return std::string(OV_UIIMAGE_DIR) + "/" + name; }
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
Bytes Read(const std::string& name) {
  std::ifstream f(Path(name), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
std::wstring IdName(uint32_t id) {
  wchar_t n[3];
  FileIdToName(id, n);
  return std::wstring(n, 2);
}
std::wstring StreamName(uint32_t id, unsigned stream) {
  wchar_t n[4];
  FileIdStreamToName(id, stream, n);
  return n;
}

// Flags the loader is given: the image's and the second image's, told
// apart in what the layer stores.
constexpr uint32_t kImageFlags = GR_TEXTURE_BLIT_SOURCE, kSecondFlags = 0;

class UiImage : public ::testing::Test {
 protected:
  void SetUp() override {
    FileDeletePath(kArchive, nullptr);
    archive = ArchiveFileOpen(kArchive, FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_TRUE(archive);
    FileSetDefaultArchive(archive);
    GrDouble::Reset();
    live = GrDouble::Live("texture");
  }
  void TearDown() override {
    // Every texture handed out was released by the case: none is left.
    EXPECT_EQ(live, GrDouble::Live("texture"));
    FileSetDefaultArchive(nullptr);
    FileClose(archive);
    FileDeletePath(kArchive, nullptr);
  }
  void Put(uint32_t id, unsigned stream, const Bytes& b) {
    ASSERT_FALSE(b.empty());
    HFile f = FileOpenIdStream(nullptr, id, stream, FILE_OPEN_WRITE, nullptr);
    ASSERT_TRUE(f);
    ASSERT_TRUE(FileWriteAll(f, b.data(), (uint32_t)b.size()));
    FileClose(f);
  }
  static void Release(HGrTexture* t) {
    if (*t)
      HandleClose(*t);
    *t = nullptr;
  }

  static constexpr const wchar_t* kArchive = L"acctuiimage_test.dat";
  HArchive                        archive  = nullptr;
  unsigned                        live     = 0;
};

// Each loose file: its image, the placeholder, or nothing; the second image
// is never made from a path.
TEST_F(UiImage, LooseModelFiles) {
  ASSERT_GE(sizeof(kUiImageLoose) / sizeof(kUiImageLoose[0]), 10u);
  for (const UiImageLooseCase& c : kUiImageLoose) {
    SCOPED_TRACE(c.file);
    const std::wstring path  = Wide(Path(c.file));
    HGrTexture         image = (HGrTexture)1, second = (HGrTexture)1;
    LoadUiTextureImages(path.c_str(), &image, kImageFlags, &second, kSecondFlags);
    EXPECT_FALSE(second);
    const std::string expect = c.expect;
    if (expect == "none") {
      EXPECT_FALSE(image);
      continue;
    }
    ASSERT_TRUE(image);
    const GrDouble::TextureInfo& t = GrDouble::Texture(image);
    EXPECT_TRUE(t.file.empty());
    if (expect == "image") {
      // The decoded image, taken over by the layer, with the caller's flags.
      EXPECT_EQ((unsigned)GR_FORMAT_ARGB_8888, t.format);
      EXPECT_EQ(c.width, t.dims.width);
      EXPECT_EQ(c.height, t.dims.height);
      EXPECT_EQ(c.argb, t.argb);
      EXPECT_EQ(kImageFlags, t.flags);
    } else {
      // The model layer's placeholder: white DXT1, 4 x 4, modifiable.
      ASSERT_EQ("placeholder", expect);
      EXPECT_EQ((unsigned)GR_FORMAT_DXT1, t.format);
      EXPECT_EQ(4u, t.dims.width);
      EXPECT_EQ(4u, t.dims.height);
      EXPECT_EQ((uint32_t)(GR_TEXTURE_ENABLE_MODIFICATION | GR_TEXTURE_BLIT_SOURCE), t.flags);
      ASSERT_EQ(8u, t.dxt1.size());
      EXPECT_EQ(0xFF, t.dxt1[0]);
      EXPECT_EQ(0xFF, t.dxt1[1]);
      EXPECT_EQ(0xFF, t.dxt1[2]);
      EXPECT_EQ(0xFF, t.dxt1[3]);
    }
    Release(&image);
  }
}

// Without an image output a loose path is not even opened; with one a
// missing file gives nothing, logged.
TEST_F(UiImage, LooseFileWithOnlyTheSecondOutput) {
  const std::wstring missing = Wide(Path("no_such_file.mdl"));
  const std::wstring good    = Wide(Path("image32.mdl"));
  LogCapture         log;
  HGrTexture         second = (HGrTexture)1;
  LoadUiTextureImages(missing.c_str(), nullptr, kImageFlags, &second, kSecondFlags);
  EXPECT_FALSE(second);
  EXPECT_FALSE(log.Has(L"UiImage"));
  second = (HGrTexture)1;
  LoadUiTextureImages(good.c_str(), nullptr, kImageFlags, &second, kSecondFlags);
  EXPECT_FALSE(second);
  EXPECT_EQ(live, GrDouble::Live("texture"));
  HGrTexture image = (HGrTexture)1;
  LoadUiTextureImages(missing.c_str(), &image, kImageFlags, nullptr, kSecondFlags);
  EXPECT_FALSE(image);
  EXPECT_TRUE(log.Has(L"UiImage: unable to open"));
  // No outputs at all, an empty name: nothing happens.
  LoadUiTextureImages(good.c_str(), nullptr, kImageFlags, nullptr, kSecondFlags);
  image = (HGrTexture)1;
  LoadUiTextureImages(L"", &image, kImageFlags, nullptr, kSecondFlags);
  EXPECT_FALSE(image);
}

// Archive models: each output is the layer's load of its stream, with its
// own flags, when the stream exists.
TEST_F(UiImage, ArchiveModels) {
  const uint32_t both = 0x30001, imageOnly = 0x30002, stored = 0x30003, missing = 0x30004;
  Put(both, 1, Read("both.1"));
  Put(both, 12, Read("both.12"));
  Put(imageOnly, 1, Read("image_only.1"));
  Put(stored, 0, Read("stored.0"));
  struct Case {
    uint32_t id;
    bool     image, second;
  } cases[] = {{both, true, true}, {imageOnly, true, false}, {stored, true, true}, {missing, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    LogCapture         log;
    const std::wstring name  = IdName(c.id);
    HGrTexture         image = (HGrTexture)1, second = (HGrTexture)1;
    LoadUiTextureImages(name.c_str(), &image, kImageFlags, &second, kSecondFlags);
    EXPECT_EQ(c.image, image != nullptr);
    EXPECT_EQ(c.second, second != nullptr);
    if (image) {
      EXPECT_EQ(StreamName(c.id, 1), GrDouble::Texture(image).file);
      EXPECT_EQ(kImageFlags, GrDouble::Texture(image).flags);
    }
    if (second) {
      EXPECT_EQ(StreamName(c.id, 12), GrDouble::Texture(second).file);
      EXPECT_EQ(kSecondFlags, GrDouble::Texture(second).flags);
    }
    Release(&image);
    Release(&second);
    // Without stream 1 the model layer was asked to write the streams.
    if (c.id == missing) {
      EXPECT_TRUE(log.Has(L"unable to lock file"));
    }
  }
  // The stored model's streams were written by the model layer: the stored
  // file's image chunk and second image.
  EXPECT_TRUE(FileExists(nullptr, stored, 1));
  EXPECT_TRUE(FileExists(nullptr, stored, 12));
  EXPECT_FALSE(FileExists(nullptr, missing, 1));
  // Each output alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const std::wstring name = IdName(c.id);
    HGrTexture         one  = (HGrTexture)1;
    LoadUiTextureImages(name.c_str(), &one, kImageFlags, nullptr, kSecondFlags);
    EXPECT_EQ(c.image, one != nullptr);
    Release(&one);
    one = (HGrTexture)1;
    LoadUiTextureImages(name.c_str(), nullptr, kImageFlags, &one, kSecondFlags);
    EXPECT_EQ(c.second, one != nullptr);
    Release(&one);
  }
}

// The header's bounds, byte by byte around its edges.
TEST(UiImageHeader, Bounds) {
  struct Case {
    uint32_t version, count, offset;
    size_t   size;
    bool     ok;
  } cases[] = {{1, 1, 16, 16, true},  {1, 1, 16, 40, true},  {1, 1, 40, 40, true},  {1, 1, 41, 40, false},
               {1, 1, 15, 40, false}, {0, 1, 16, 40, false}, {2, 1, 16, 40, false}, {1, 0, 16, 40, false},
               {1, 2, 16, 40, false}, {1, 1, 16, 15, false}, {1, 1, 0xFFFFFFFF, 40, false}};
  for (const Case& c : cases) {
    Bytes b(c.size < 16 ? 16 : c.size, 0);
    for (int i = 0; i < 4; ++i) {
      b[i]      = (uint8_t)(c.version >> (8 * i));
      b[8 + i]  = (uint8_t)(c.count >> (8 * i));
      b[12 + i] = (uint8_t)(c.offset >> (8 * i));
    }
    AccountUiImageHeader h;
    EXPECT_EQ(c.ok, AccountUiImageReadHeader(b.data(), c.size, &h))
        << c.version << " " << c.count << " " << c.offset << " " << c.size;
    if (c.ok) {
      EXPECT_EQ(c.offset, h.offset);
    }
  }
}

}  // namespace
