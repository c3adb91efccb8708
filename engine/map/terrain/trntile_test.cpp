// Terrain tile texture files: the expanded form against the generator's
// reference (tools/worldgen/chunks/tiletex.py), recognition by the trailer,
// refused images, the solid substitute, the write-back and its faults.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/testing/logcapture.h"
#include "base/services/riff.h"
#include "engine/gr/gr.h"
#include "engine/gr/img/img.h"
#include "engine/map/terrain.h"
#include "engine/map/terrain/trnshape.h"
#include "engine/map/terrain/trntile.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadPath(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
Bytes Tile(const std::string& name) {
  return ReadPath(std::string(OV_WORLDGEN_DIR) + "/tiles/" + name);
}
std::string TempFile(const std::string& name) {
  return std::string(OV_TRNTILE_DIR) + "/" + name;
}
void WritePath(const std::string& path, const Bytes& b) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write((const char*)b.data(), (std::streamsize)b.size());
}
std::wstring Wide(const std::string& s) {
  return std::wstring(s.begin(), s.end());
}


const uint8_t* LevelOf(void* bits, unsigned level) {
  return static_cast<const uint8_t*>(static_cast<void**>(bits)[level]);
}
uint32_t LevelBytes(uint32_t side, unsigned level) {
  const uint32_t d = side >> level, n = d < 4 ? 1 : d / 4;
  return n * n * 16;
}

const uint8_t kWhiteBlock[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0};

// Every block of the first `levels` levels is the opaque white block.
bool AllWhite(void* bits, uint32_t side, unsigned levels) {
  for (unsigned l = 0; l < levels; ++l)
    for (uint32_t at = 0; at < LevelBytes(side, l); at += 16)
      if (std::memcmp(LevelOf(bits, l) + at, kWhiteBlock, 16))
        return false;
  return true;
}

// The expanded file of a plain one.
Bytes Expanded(const Bytes& plain) {
  CArray<uint8_t> out;
  EXPECT_TRUE(TrnTileExpand((uint32_t)plain.size(), plain.data(), &out));
  return Bytes(out.Ptr(), out.Ptr() + out.Count());
}

// Loads the bytes through a file on disk (opened for reading, and for
// writing when asked); the record is destroyed by the caller.
TrnTileTexture* LoadVia(const std::string& path, const Bytes& bytes, bool writable, const wchar_t* name = nullptr) {
  WritePath(path, bytes);
  unsigned error = 0;
  HFile    f     = FileOpenPath(Wide(path).c_str(), (unsigned)FILE_OPEN_READ | (writable ? (unsigned)FILE_OPEN_WRITE : 0u), &error);
  EXPECT_TRUE(f) << error;
  TrnTileTexture* t = TrnTileTextureCreate(name ? name : Wide(path).c_str(), f);
  FileClose(f);
  return t;
}

struct TileRecord {
  TrnTileTexture* t;
  explicit TileRecord(TrnTileTexture* tile) : t(tile) {}
  ~TileRecord() { TrnTileTextureDestroy(t); }
};

// Waits for queued writes to reach the disk.
Bytes ReadWhen(const std::string& path, bool (*ready)(const Bytes&)) {
  Bytes b;
  for (int i = 0; i < 200; ++i) {
    b = ReadPath(path);
    if (ready(b))
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return b;
}
bool IsExpanded(const Bytes& b) {
  return TrnTileIsExpanded((uint32_t)b.size(), b.data());
}

TEST(TrnShape, TableCoversEachMask) {
  // Which corners each quadrant covers (turned: the opposite ones).
  const unsigned cover[4] = {4 | 8, 2, 1 | 4, 8};
  auto corners = [&](uint16_t shape) {
    const unsigned c = cover[TrnShapeQuadrant(shape)];
    return TrnShapeTurned(shape) ? 15u & ~c & (c == 2 ? 4u : c == 8 ? 1u : 15u) : c;
  };
  for (unsigned m = 1; m < 16; ++m) {
    const TrnShapePair& p = TrnShapeForMask(m);
    unsigned            c = corners(p.first);
    if (p.second != TRN_SHAPE_NONE)
      c |= corners(p.second);
    EXPECT_EQ(c, m) << m;
  }
  EXPECT_EQ(TrnShapeForMask(0).first, 0x8000);
  EXPECT_EQ(TrnShapeForMask(0).second, 0);
  EXPECT_EQ(TrnShapeForMask(9).first, 0x8003);
  EXPECT_EQ(TrnShapeForMask(9).second, 3);
}

TEST(TrnTile, LowResCellsAndAverageColourEqualTheReference) {
  const Bytes dds = Tile("shapes.dds"), cells = Tile("shapes.cells"), avg = Tile("shapes.avg");
  ASSERT_EQ(cells.size(), 16u * 64 * 16);
  ASSERT_EQ(avg.size(), 2u);
  void*    bits = nullptr;
  unsigned format, levels;
  GrDims   dims;
  ASSERT_TRUE(GrImageDecode((uint32_t)dds.size(), dds.data(), &bits, nullptr, &format, &dims, &levels));
  ASSERT_EQ(levels, 9u);
  void* low = TrnTileBuildLowRes(bits);
  EXPECT_EQ(0, std::memcmp(LevelOf(low, 0), cells.data(), cells.size()));
  for (uint32_t k = 0; k < 16; ++k)
    EXPECT_EQ(0, std::memcmp(LevelOf(low, 0) + k * 1024, cells.data() + k * 1024, 1024)) << "cell " << k;
  EXPECT_EQ(TrnTileAverageColor(LevelOf(bits, 8)), avg[0] | avg[1] << 8);
  // Lower levels: the cells of one plain quadrant (masks 12, 2, 5 and 8 take
  // quadrants 0 to 3 as they stand) are that quadrant's blocks of the tile's
  // level 2 + L, cell-major.
  const uint32_t plainCells[4] = {12, 2, 5, 8};
  for (unsigned l = 1; l < 4; ++l)
    for (uint32_t q = 0; q < 4; ++q) {
      const uint32_t c = 8 >> l, across = 16 >> l;
      const uint8_t* cell = LevelOf(low, l) + plainCells[q] * c * c * 16;
      uint32_t       wrong = 0;
      for (uint32_t y = 0; y < c; ++y)
        for (uint32_t x = 0; x < c; ++x)
          wrong += std::memcmp(cell + (y * c + x) * 16,
                               LevelOf(bits, 2 + l) + ((q / 2 * c + y) * across + q % 2 * c + x) * 16, 16) != 0;
      EXPECT_EQ(wrong, 0u) << "level " << l << " quadrant " << q;
    }
  GrImageFree(low);
  GrImageFree(bits);
}

TEST(TrnTile, AverageColourCases) {
  const Bytes cases = Tile("avgcolor.bin");
  ASSERT_EQ(cases.size() % 18, 0u);
  ASSERT_GE(cases.size(), 18u * 7);
  for (size_t at = 0; at < cases.size(); at += 18)
    EXPECT_EQ(TrnTileAverageColor(&cases[at]), cases[at + 16] | cases[at + 17] << 8) << at / 18;
  // c0 = c1 gives that colour whatever the index.
  for (uint32_t index = 0; index < 4; ++index) {
    uint8_t block[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0x34, 0x12, 0x34, 0x12, (uint8_t)index, 0, 0, 0};
    EXPECT_EQ(TrnTileAverageColor(block), 0x1234) << index;
  }
}

TEST(TrnTile, ExpandedFileLayout) {
  const Bytes plain = Tile("grass.dds");
  const Bytes x     = Expanded(plain);
  ASSERT_TRUE(IsExpanded(x));
  uint32_t offset;
  std::memcpy(&offset, &x[x.size() - 12], 4);
  ASSERT_LT(offset, x.size() - 12);
  // The image: the texture container, 256 x 256 DXT3 with 9 levels, whose
  // level 0 is the plain file's.
  EXPECT_EQ(std::memcmp(x.data(), "ATTX", 4), 0);
  void*    high = nullptr;
  unsigned format, levels;
  GrDims   dims;
  ASSERT_TRUE(GrImageDecode(offset, x.data(), &high, nullptr, &format, &dims, &levels));
  EXPECT_EQ(format, (unsigned)GR_FORMAT_DXT3);
  EXPECT_EQ(dims.width, 256u);
  EXPECT_EQ(levels, 9u);
  void* in = nullptr;
  ASSERT_TRUE(GrImageDecode((uint32_t)plain.size(), plain.data(), &in, nullptr, &format, &dims, &levels));
  // (The container rebuilds the blocks along the quadrant edges of a tile's
  // level 0, columns and rows 0, 1, 30 and 31 of each 32, as mirror images
  // of their inner neighbours: they are not stored.)
  auto border = [](uint32_t n) { return n % 32 < 2 || n % 32 > 29; };
  uint32_t inner = 0, equal = 0;
  for (uint32_t i = 0; i < 64 * 64; ++i)
    if (!border(i % 64) && !border(i / 64)) {
      ++inner;
      equal += !std::memcmp(LevelOf(high, 0) + i * 16, LevelOf(in, 0) + i * 16, 16);
    }
  EXPECT_EQ(equal, inner);
  // The container: type 7, chunk 1 a DDS of 128 x 128 DXT3 with 4 levels,
  // chunk 2 the average colour of the 1 x 1 level.
  const uint32_t length = (uint32_t)x.size() - 12 - offset;
  EXPECT_EQ(RiffGetType(length, &x[offset]), 7u);
  HRiff riff = RiffOpen(RIFF_CREATE_BORROW, length, &x[offset]);
  ASSERT_TRUE(riff);
  size_t         n;
  const uint8_t* c1 = RiffChunkLock(riff, 1, &n);
  ASSERT_TRUE(c1);
  EXPECT_EQ(std::memcmp(c1, "DDS ", 4), 0);
  void* low = nullptr;
  ASSERT_TRUE(GrImageDecode((uint32_t)n, c1, &low, nullptr, &format, &dims, &levels));
  EXPECT_EQ(format, (unsigned)GR_FORMAT_DXT3);
  EXPECT_EQ(dims.width, 128u);
  EXPECT_EQ(levels, 4u);
  RiffChunkUnlock(riff, 1);
  const uint8_t* c2 = RiffChunkLock(riff, 2, &n);
  ASSERT_TRUE(c2);
  ASSERT_EQ(n, 2u);
  EXPECT_EQ(c2[0] | c2[1] << 8, TrnTileAverageColor(LevelOf(high, 8)));
  RiffChunkUnlock(riff, 2);
  HandleClose(riff);
  // The cells come from the tile's own levels.
  void* cells = TrnTileBuildLowRes(high);
  for (unsigned l = 0; l < 4; ++l)
    EXPECT_EQ(0, std::memcmp(LevelOf(low, l), LevelOf(cells, l), LevelBytes(128, l))) << l;
  GrImageFree(cells);
  GrImageFree(low);
  GrImageFree(in);
  GrImageFree(high);
  // The map core's conversion gives the same bytes, from a received
  // texture container too.
  CArray<uint8_t> conv;
  ASSERT_TRUE(TerrainConvertTexture((uint32_t)plain.size(), plain.data(), &conv));
  EXPECT_TRUE(Bytes(conv.Ptr(), conv.Ptr() + conv.Count()) == x);
}

TEST(TrnTile, PlainFileIsExpandedOnceAndWrittenBack) {
  const std::string path = TempFile("written.dds");
  LogCapture        log;
  {
    TileRecord t(LoadVia(path, Tile("rock.dds"), true));
    EXPECT_TRUE(log.Has("Bloating terrain texture: '"));
    EXPECT_FALSE(log.Has("failed to load"));
    EXPECT_NE(t.t->avgColor, TRN_TILE_SOLID_COLOR);
    ASSERT_TRUE(t.t->lowRes && t.t->highRes);
  }
  const Bytes disk = ReadWhen(path, IsExpanded);
  ASSERT_TRUE(IsExpanded(disk));
  EXPECT_TRUE(disk == Expanded(Tile("rock.dds")));
  // Read as it stands the next time: no expansion.
  LogCapture::Clear();
  unsigned error = 0;
  HFile    f     = FileOpenPath(Wide(path).c_str(), FILE_OPEN_READ, &error);
  ASSERT_TRUE(f);
  TileRecord again(TrnTileTextureCreate(L"rock", f));
  FileClose(f);
  EXPECT_FALSE(log.Has("Bloating"));
  EXPECT_FALSE(log.Has("failed to load"));
}

TEST(TrnTile, ExpandedFormIsRecognisedByItsTrailerOnly) {
  const Bytes x = Expanded(Tile("sand.dds"));
  LogCapture  log;
  {
    // A valid expanded file loads without expansion.
    TileRecord t(LoadVia(TempFile("trailer0.dds"), x, false));
    EXPECT_FALSE(log.Has("Bloating"));
    EXPECT_NE(t.t->avgColor, TRN_TILE_SOLID_COLOR);
  }
  {
    // The word before the magic not 0: a plain file (whose image still
    // decodes), expanded again.
    Bytes b = x;
    b[b.size() - 8] = 1;
    LogCapture::Clear();
    TileRecord t(LoadVia(TempFile("trailer1.dds"), b, false));
    EXPECT_TRUE(log.Has("Bloating"));
  }
  {
    // Any bytes ending in a trailer are read as expanded: here a failed
    // load, never an expansion.
    Bytes b(100, 0x5A);
    const uint8_t trailer[12] = {4, 0, 0, 0, 0, 0, 0, 0, 'X', 'T', 'T', 'A'};
    b.insert(b.end(), trailer, trailer + 12);
    LogCapture::Clear();
    TileRecord t(LoadVia(TempFile("trailer2.dds"), b, false));
    EXPECT_FALSE(log.Has("Bloating"));
    EXPECT_TRUE(log.Has("failed to load.Solid texture substituted."));
  }
}

TEST(TrnTile, WrongImagesAndMissingFilesGiveTheWhiteSubstitute) {
  LogCapture log;
  for (const char* name : {"big512.dds", "dxt1.dds"}) {
    SCOPED_TRACE(name);
    LogCapture::Clear();
    const std::string path = TempFile(std::string("refused_") + name);
    const Bytes       in   = Tile(name);
    TileRecord        t(LoadVia(path, in, true));
    EXPECT_TRUE(log.Has("failed to load.Solid texture substituted."));
    EXPECT_EQ(t.t->avgColor, TRN_TILE_SOLID_COLOR);
    EXPECT_TRUE(AllWhite(t.t->highRes, 256, 9));
    EXPECT_TRUE(AllWhite(t.t->lowRes, 128, 4));
    // Nothing written back.
    EXPECT_TRUE(ReadPath(path) == in);
  }
  {
    // An empty file.
    LogCapture::Clear();
    TileRecord t(LoadVia(TempFile("empty.dds"), Bytes(), true));
    EXPECT_TRUE(log.Has("failed to load.Solid texture substituted."));
    EXPECT_EQ(t.t->avgColor, TRN_TILE_SOLID_COLOR);
  }
  TrnTileTexture* none = TrnTileTextureCreate(L"absent", nullptr);
  EXPECT_EQ(none->avgColor, TRN_TILE_SOLID_COLOR);
  EXPECT_TRUE(AllWhite(none->highRes, 256, 9));
  TrnTileTextureDestroy(none);
  TrnTileTexture* solid = TrnTileTextureCreateSolid();
  EXPECT_STREQ(solid->name, L"SolidWhite");
  EXPECT_EQ(solid->avgColor, TRN_TILE_SOLID_COLOR);
  EXPECT_TRUE(AllWhite(solid->highRes, 256, 9));
  EXPECT_TRUE(AllWhite(solid->lowRes, 128, 8));
  TrnTileTextureDestroy(solid);
}

TEST(TrnTile, ArchiveIdNamesAreLoggedAsIds) {
  wchar_t name[3];
  FileIdToName(0x123456, name);
  LogCapture log;
  {
    TileRecord t(LoadVia(TempFile("byid.dds"), Tile("mud.dds"), false, name));
  }
  EXPECT_TRUE(log.Has("Bloating terrain texture: '0x123456'")) << LogCapture::Line(0);
  LogCapture::Clear();
  TileRecord t(TrnTileTextureCreate(name, nullptr));
  EXPECT_TRUE(log.Has("Terrain texture '0x123456' failed to load.Solid texture substituted."));
}

// Faults of expanded files and of the write-back: each a failed load (the
// substitute) or, without write access, the expanded bytes for this load.
TEST(TrnTile, FaultsAreRefusedNotTrusted) {
  const Bytes x = Expanded(Tile("grass.dds"));
  uint32_t    offset;
  std::memcpy(&offset, &x[x.size() - 12], 4);
  auto withOffset = [&](uint32_t o) {
    Bytes b = x;
    std::memcpy(&b[b.size() - 12], &o, 4);
    return b;
  };
  // A container with its chunks replaced.
  auto withChunks = [&](const Bytes& c1, const Bytes& c2) {
    HRiff riff = RiffCreate(7);
    RiffChunkCreate(riff, 1)->Add((uint32_t)c1.size(), c1.data());
    RiffChunkCommit(riff, 1);
    RiffChunkCreate(riff, 2)->Add((uint32_t)c2.size(), c2.data());
    RiffChunkCommit(riff, 2);
    CArray<uint8_t> out;
    out.Add(offset, x.data());
    RiffWrite(riff, &out);
    HandleClose(riff);
    Bytes b(out.Ptr(), out.Ptr() + out.Count());
    const uint32_t trailer[3] = {offset, 0, TRN_TILE_TRAILER_MAGIC};
    b.insert(b.end(), (const uint8_t*)trailer, (const uint8_t*)trailer + 12);
    return b;
  };
  auto dds = [](uint32_t side, unsigned format, unsigned levels) {
    void*           bits = GrImageAlloc(format, GrDims{side, side}, 0, nullptr);
    CArray<uint8_t> out;
    EXPECT_TRUE(GrImageSave(&out, L"dds", bits, nullptr, format, GrDims{side, side}, levels));
    GrImageFree(bits);
    return Bytes(out.Ptr(), out.Ptr() + out.Count());
  };
  // The original chunk 1.
  HRiff          riff = RiffOpen(RIFF_CREATE_BORROW, x.size() - 12 - offset, &x[offset]);
  size_t         n;
  const uint8_t* p    = RiffChunkLock(riff, 1, &n);
  const Bytes    low(p, p + n);
  RiffChunkUnlock(riff, 1);
  HandleClose(riff);
  const Bytes avg = {0x34, 0x12};
  struct Case {
    const char* what;
    Bytes       bytes;
  } cases[] = {
      {"offset past the file", withOffset(0xFFFFFFF0u)},
      {"offset inside the trailer", withOffset((uint32_t)x.size() - 8)},
      {"offset at the trailer", withOffset((uint32_t)x.size() - 12)},
      {"offset one byte early", withOffset(offset - 1)},
      {"offset zero", withOffset(0)},
      {"low-resolution image of 64 x 64", withChunks(dds(64, GR_FORMAT_DXT3, 4), avg)},
      {"low-resolution image in DXT5", withChunks(dds(128, GR_FORMAT_DXT5, 4), avg)},
      {"low-resolution image of one level", withChunks(dds(128, GR_FORMAT_DXT3, 1), avg)},
      {"low-resolution image undecodable", withChunks(Bytes(300, 7), avg)},
      {"average colour of 3 bytes", withChunks(low, Bytes{1, 2, 3})},
      {"average colour missing", withChunks(low, Bytes{})},
      {"high-resolution image cut", Bytes()},
  };
  // The image cut to a few levels: the container keeps the rest of the file.
  {
    Bytes b = withChunks(low, avg);
    b.erase(b.begin() + 200, b.begin() + offset);
    const uint32_t o = 200;
    std::memcpy(&b[b.size() - 12], &o, 4);
    cases[arrsize(cases) - 1].bytes = b;
  }
  // The unchanged container loads.
  {
    void *lo, *hi;
    uint16_t c;
    const Bytes good = withChunks(low, avg);
    ASSERT_TRUE(TrnTileReadExpanded((uint32_t)good.size(), good.data(), &lo, &hi, &c));
    EXPECT_EQ(c, 0x1234);
    GrImageFree(lo);
    GrImageFree(hi);
  }
  LogCapture log;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    void *   lo = (void*)1, *hi = (void*)1;
    uint16_t c;
    EXPECT_FALSE(TrnTileReadExpanded((uint32_t)k.bytes.size(), k.bytes.data(), &lo, &hi, &c));
    EXPECT_FALSE(lo || hi);
    LogCapture::Clear();
    TileRecord t(LoadVia(TempFile("fault.dds"), k.bytes, true));
    EXPECT_TRUE(log.Has("failed to load"));
    EXPECT_EQ(t.t->avgColor, TRN_TILE_SOLID_COLOR);
  }
}

TEST(TrnTile, WithoutWriteAccessTheExpandedBytesServeThisLoad) {
  const std::string path  = TempFile("readonly.dds");
  const Bytes       plain = Tile("snow.dds");
  LogCapture        log;
  TileRecord        t(LoadVia(path, plain, false));
  EXPECT_TRUE(log.Has("Bloating"));
  EXPECT_TRUE(log.Has("could not be written back"));
  EXPECT_FALSE(log.Has("failed to load"));
  EXPECT_NE(t.t->avgColor, TRN_TILE_SOLID_COLOR);
  // The same images as an expanded file would give; the file is unchanged.
  const Bytes x = Expanded(plain);
  void *      lo, *hi;
  uint16_t    c;
  ASSERT_TRUE(TrnTileReadExpanded((uint32_t)x.size(), x.data(), &lo, &hi, &c));
  EXPECT_EQ(c, t.t->avgColor);
  EXPECT_EQ(0, std::memcmp(LevelOf(lo, 0), LevelOf(t.t->lowRes, 0), LevelBytes(128, 0)));
  EXPECT_EQ(0, std::memcmp(LevelOf(hi, 0), LevelOf(t.t->highRes, 0), LevelBytes(256, 0)));
  GrImageFree(lo);
  GrImageFree(hi);
  EXPECT_TRUE(ReadPath(path) == plain);
}

}  // namespace
