// The geometry chunk's expansion against tools/worldgen/models/stored.py:
// generated chunks from many seeds give expanded.py's bytes (the reduced
// lists checked by their properties and taken out, the cloth section
// compared with the cloth expansion of the stored section), every damaged
// chunk is refused, and the reduction rules of a geoset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/rtl/crc32.h"
#include "base/rtl/log.h"
#include "engine/model/mdlcloth.h"
#include "engine/model/mdlgeom.h"
#include "engine/model/mdlint.h"

namespace {

#include "stored.inc"

std::vector<uint8_t> ReadStored(const std::string& name) {
  std::ifstream f(std::string(OV_MODEL_STORED_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(f.good()) << name;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

template <class T>
T At(const std::vector<uint8_t>& b, size_t offset) {
  T v{};
  if (offset + sizeof(T) <= b.size())
    memcpy(&v, b.data() + offset, sizeof(T));
  return v;
}

struct GeomLog {
  static inline std::vector<std::wstring> lines;
  static void Sink(int, const wchar_t* text) { lines.push_back(text); }
  GeomLog() {
    lines.clear();
    LogSinkRegister(Sink);
  }
  ~GeomLog() { LogSinkUnregister(Sink); }
  bool Has(const std::wstring& part) const {
    for (const std::wstring& l : lines)
      if (l.find(part) != std::wstring::npos)
        return true;
    return false;
  }
};

// A reduced list: whole triangles of the full list's vertices, fewer than
// 0.9 times its indices, every locked vertex the full list uses kept.
void CheckReduced(const std::string& what, const uint16_t* full, uint32_t fullCount, const uint16_t* list,
                  uint32_t count, const std::set<uint16_t>& locked) {
  EXPECT_EQ(0u, count % 3) << what;
  EXPECT_GT(count, 0u) << what << ": a list without triangles";
  EXPECT_LT((uint64_t)count * 10, (uint64_t)fullCount * 9) << what;
  std::set<uint16_t> used(full, full + fullCount), kept(list, list + count);
  for (uint16_t i : kept)
    EXPECT_TRUE(used.count(i)) << what << ": vertex " << i << " is not the full list's";
  for (uint16_t l : locked)
    if (used.count(l)) {
      EXPECT_TRUE(kept.count(l)) << what << ": locked vertex " << l << " dropped";
    }
}

// Compares the expansion of a generated chunk with its expected bytes.
// *reducedCrc: CRC-32 of the chunk's reduced lists in order (0 without any).
void CheckGenerated(const std::string& name, uint32_t* reducedCrc) {
  *reducedCrc = 0;
  std::vector<uint8_t> stored = ReadStored(name + ".stored"), expect = ReadStored(name + ".expect"),
                       manifest = ReadStored(name + ".manifest");
  std::vector<uint8_t> out;
  uint32_t             classFlags = 1;
  ASSERT_TRUE(MdlDecompGeometry(stored.data(), stored.data() + stored.size(), &out, &classFlags)) << name;
  EXPECT_EQ(At<uint32_t>(manifest, 0), classFlags) << name;
  int32_t  clothAt = At<int32_t>(manifest, 4), clothStoredAt = At<int32_t>(manifest, 8);
  uint32_t geosets = At<uint32_t>(manifest, 12);
  float    limits[2] = {At<float>(stored, 40), At<float>(stored, 44)};
  size_t   a = 0, e = 0;
  auto same = [&](size_t bytes, const char* part) {
    ASSERT_LE(a + bytes, out.size()) << name << " " << part;
    ASSERT_LE(e + bytes, expect.size()) << name << " " << part;
    for (size_t i = 0; i < bytes; ++i)
      ASSERT_EQ(expect[e + i], out[a + i]) << name << " " << part << ": expected byte " << e + i;
    a += bytes;
    e += bytes;
  };
  if (clothAt >= 0) {
    same((size_t)clothAt, "before the cloth");
    std::vector<uint8_t> cloth;
    size_t               consumed = 0;
    ASSERT_TRUE(MdlDecompCloth(stored.data() + clothStoredAt, stored.size() - clothStoredAt, &cloth, &consumed));
    ASSERT_LE(a + cloth.size(), out.size());
    EXPECT_TRUE(std::equal(cloth.begin(), cloth.end(), out.begin() + a)) << name << ": cloth section";
    a += cloth.size();
  }
  for (uint32_t g = 0; g < geosets; ++g) {
    uint32_t    at = At<uint32_t>(manifest, 16 + g * 12), end = At<uint32_t>(manifest, 20 + g * 12);
    uint32_t    g0 = At<uint32_t>(manifest, 24 + g * 12);
    std::string what = name + " geoset " + std::to_string(g);
    same(at - e, "before a geoset");
    uint32_t n0 = At<uint32_t>(out, a + 4), c1 = At<uint32_t>(out, a + 8), c2 = At<uint32_t>(out, a + 12);
    uint32_t lockedCount = At<uint32_t>(out, a + 32);
    ASSERT_EQ(n0, At<uint32_t>(expect, e + 4)) << what;
    if (limits[0] == 0 || (g0 & 0x02)) {
      EXPECT_EQ(n0, c1) << what << ": a first list without a first limit";
    }
    if (limits[1] == 0 || (g0 & 0x04)) {
      EXPECT_EQ(c1, c2) << what << ": a second list without a second limit";
    }
    // The header with the full count in both reduced counts, then the full list.
    std::vector<uint8_t> head(out.begin() + a, out.begin() + a + 36);
    memcpy(head.data() + 8, &n0, 4);
    memcpy(head.data() + 12, &n0, 4);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), expect.begin() + e)) << what << ": header";
    a += 36;
    e += 36;
    std::vector<uint16_t> full(n0);
    memcpy(full.data(), out.data() + a, (size_t)n0 * 2);
    same((size_t)n0 * 2, "full list");
    std::vector<uint16_t> lists[2];
    bool                  written[2] = {false, false};
    for (int k = 0; k < 2; ++k) {
      uint32_t count = k ? c2 : c1, before = k ? c1 : n0;
      if (count == before)
        continue;
      ASSERT_LE(a + (size_t)count * 2, out.size()) << what;
      written[k] = true;
      lists[k].resize(count);
      if (count)
        memcpy(lists[k].data(), out.data() + a, (size_t)count * 2);
      a += (size_t)count * 2;
    }
    // The locked records end the geoset.
    std::set<uint16_t> locked;
    for (uint32_t i = 0; i < lockedCount; ++i)
      locked.insert(At<uint16_t>(expect, end - 12 * (size_t)(lockedCount - i)));
    for (int k = 0; k < 2; ++k) {
      if (!written[k])
        continue;
      CheckReduced(what + (k ? " second list" : " first list"), full.data(), n0, lists[k].data(),
                   (uint32_t)lists[k].size(), locked);
      *reducedCrc = CrcCompute(*reducedCrc, lists[k].data(), lists[k].size() * 2);
    }
    same(end - e, "geoset data");
  }
  ASSERT_EQ(expect.size() - e, out.size() - a) << name << ": the rest";
  same(expect.size() - e, "the rest");
}

// The reduced lists of the generated chunks that have any, pinned: a change
// of the reduction shows here (their properties are checked above).
const struct {
  const char* name;
  uint32_t    crc;
} kReducedPins[] = {
    {"seed02", 0x746224a5},
    {"seed03", 0xc20a642f},
    {"seed06", 0xc42868c0},
    {"seed11", 0x55069a61},
    {"seed14", 0xbf52c528},
    {"seed20", 0x9bdc4538},
    {"seed22", 0x975d2037},
    {"seed23", 0x235b5fca},
    {"seed27", 0xf73ebd47},
    {"seed28", 0x7bdcad5d},
    {"seed37", 0x417e40dc},
    {"seed39", 0x361f904e},
    {"seed40", 0x8ee39ffe},
    {"seed45", 0xa61be353},
    {"seed55", 0xec121c5e},
    {"seed58", 0x72b78e71},
    {"loadable", 0xbf5ba2ba},
};

TEST(ModelGeometry, GeneratedChunksGiveTheExpandedBytes) {
  std::map<std::string, uint32_t> crcs;
  for (const char* name : kStoredChunks) {
    uint32_t crc = 0;
    CheckGenerated(name, &crc);
    if (crc)
      crcs[name] = crc;
  }
  for (const auto& pin : kReducedPins)
    EXPECT_EQ(pin.crc, crcs[pin.name]) << pin.name;
  EXPECT_EQ(std::size(kReducedPins), crcs.size());
}

TEST(ModelGeometry, TheLoaderReadsTheExpansion) {
  std::vector<uint8_t> stored = ReadStored("loadable.stored");
  std::vector<uint8_t> out;
  uint32_t             classFlags;
  ASSERT_TRUE(MdlDecompGeometry(stored.data(), stored.data() + stored.size(), &out, &classFlags));
  MdlGeometry geom;
  geom.textureNames = {L"sink.dds"};  // the sink's one texture
  EXPECT_EQ(0u, ModelGeometryRead(&geom, out.data(), out.data() + out.size()));
  ASSERT_EQ(3u, geom.geosets.size());
  bool reduced = false;
  for (const MdlGeoset& g : geom.geosets)
    reduced |= g.indexCount[1] != g.indexCount[0] || g.indexCount[2] != g.indexCount[1];
  EXPECT_TRUE(reduced);
  EXPECT_EQ(2u, geom.cloths.size());
}

TEST(ModelGeometry, DamagedChunksAreRefused) {
  for (const DamagedChunk& c : kDamagedChunks) {
    const char*          name = c.name;
    GeomLog              log;
    std::vector<uint8_t> stored = ReadStored(std::string("damaged/") + name + ".stored");
    std::vector<uint8_t> out    = {1, 2, 3};
    uint32_t             flags  = 0;
    EXPECT_FALSE(MdlDecompGeometry(stored.data(), stored.data() + stored.size(), &out, &flags)) << name;
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), out) << name << ": nothing of it stays";
    std::string reason(c.reason);
    EXPECT_TRUE(log.Has(L"Model expansion: geometry chunk refused: " + std::wstring(reason.begin(), reason.end())))
        << name << " is not refused for: " << reason;
  }
}

TEST(ModelGeometry, ShortChunksAreEmpty) {
  const uint8_t bytes[5] = {1, 2, 3, 4, 5};
  for (size_t n = 0; n <= 4; ++n) {
    std::vector<uint8_t> out;
    uint32_t             flags = 9;
    EXPECT_TRUE(MdlDecompGeometry(bytes, bytes + n, &out, &flags));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(0u, flags);
  }
  std::vector<uint8_t> out;
  uint32_t             flags;
  EXPECT_FALSE(MdlDecompGeometry(bytes, bytes + 5, &out, &flags));
}

// A stored chunk of one flat grid geoset (nx x ny quads, one texture set)
// with the given flags, limits and locked vertices; indexCount cuts the
// index list when not 0.
std::vector<uint8_t> GridChunk(uint32_t nx, uint32_t ny, uint32_t g0, float first, float second,
                               const std::vector<uint16_t>& locked, uint32_t indexCount = 0) {
  std::vector<uint16_t> idx;
  for (uint32_t j = 0; j < ny; ++j)
    for (uint32_t i = 0; i < nx; ++i) {
      uint16_t q = (uint16_t)(j * (nx + 1) + i);
      for (uint16_t v : {q, (uint16_t)(q + 1), (uint16_t)(q + nx + 1), (uint16_t)(q + 1), (uint16_t)(q + nx + 2),
                         (uint16_t)(q + nx + 1)})
        idx.push_back(v);
    }
  if (indexCount)
    idx.resize(indexCount);
  uint32_t             v = (nx + 1) * (ny + 1);
  std::vector<uint8_t> b(48, 0);
  uint32_t             flags = 0x08;
  memcpy(b.data() + 8, &flags, 4);
  memcpy(b.data() + 40, &first, 4);
  memcpy(b.data() + 44, &second, 4);
  auto put = [&](auto value) {
    const uint8_t* p = (const uint8_t*)&value;
    b.insert(b.end(), p, p + sizeof value);
  };
  put((uint32_t)1);
  for (uint32_t w : {g0, 0u, (uint32_t)idx.size(), v, 1u, 1u, 1u, (uint32_t)locked.size()})
    put(w);
  for (uint16_t i : idx)
    put(i);
  for (uint32_t k = 0; k < v; ++k) {
    put((float)(k % (nx + 1)) * 10.0f);
    put((float)(k / (nx + 1)) * 10.0f);
    put(0.0f);
  }
  for (uint32_t k = 0; k < v; ++k) {
    put((uint16_t)32768);
    put((uint16_t)0x3FFF);
  }
  put((uint16_t)1);
  put((uint16_t)1);
  put((uint16_t)v);
  put((uint16_t)v);
  put((int16_t)0);
  put((int16_t)0);
  for (uint32_t k = 0; k < v; ++k) {
    put((uint16_t)((k % (nx + 1)) * 65535 / nx));
    put((uint16_t)((k / (nx + 1)) * 65535 / ny));
  }
  put((uint16_t)v);
  b.push_back(0);
  b.push_back(0);
  for (uint16_t l : locked) {
    put(l);
    b.insert(b.end(), 10, 0);
  }
  return b;
}

// The expanded geoset's reduced counts, and whether the chunk's size fits
// the lists it announces.
struct Lods {
  uint32_t full, first, second;
};
Lods Expand(const std::vector<uint8_t>& stored) {
  std::vector<uint8_t> out;
  uint32_t             flags;
  EXPECT_TRUE(MdlDecompGeometry(stored.data(), stored.data() + stored.size(), &out, &flags));
  if (out.size() < 84 + 36)
    return {0, 0, 0};
  Lods l{At<uint32_t>(out, 88), At<uint32_t>(out, 92), At<uint32_t>(out, 96)};
  uint32_t vertices = At<uint32_t>(out, 100), locked = At<uint32_t>(out, 116);
  size_t   lists    = l.full + (l.first != l.full ? l.first : 0) + (l.second != l.first ? l.second : 0);
  // Position, normal, one texture set: 32 bytes; one group, one B value.
  EXPECT_EQ(84 + 36 + lists * 2 + (size_t)vertices * 32 + 8 + 12 * (size_t)locked, out.size());
  return l;
}

TEST(ModelGeometry, ReductionLimits) {
  // Limits 0 and 0: no reduced list.
  Lods l = Expand(GridChunk(8, 8, 0, 0, 0, {}));
  EXPECT_EQ(384u, l.full);
  EXPECT_EQ(384u, l.first);
  EXPECT_EQ(384u, l.second);
  // A flat grid reduces well below 0.9 of its indices.
  l = Expand(GridChunk(8, 8, 0, 50.0f, 0, {}));
  EXPECT_LT(l.first * 10, l.full * 9);
  EXPECT_EQ(l.first, l.second);
  // First limit 0, second positive: only the second list.
  l = Expand(GridChunk(8, 8, 0, 0, 50.0f, {}));
  EXPECT_EQ(384u, l.first);
  EXPECT_LT(l.second * 10, l.full * 9);
  // Flag 0x02 ignores the first limit, 0x04 the second.
  l = Expand(GridChunk(8, 8, 0x02, 50.0f, 0, {}));
  EXPECT_EQ(384u, l.first);
  EXPECT_EQ(384u, l.second);
  l = Expand(GridChunk(8, 8, 0x04, 50.0f, 50.0f, {}));
  EXPECT_LT(l.first * 10, l.full * 9);
  EXPECT_EQ(l.first, l.second);
  // Everything locked but one corner: less than 10 % goes, so nothing is taken.
  std::vector<uint16_t> locked;
  for (uint16_t v = 1; v < 81; ++v)
    locked.push_back(v);
  l = Expand(GridChunk(8, 8, 0, 50.0f, 50.0f, locked));
  EXPECT_EQ(384u, l.first);
  EXPECT_EQ(384u, l.second);
  // A list that is not whole triangles keeps its full list.
  l = Expand(GridChunk(8, 8, 0, 50.0f, 50.0f, {}, 100));
  EXPECT_EQ(100u, l.full);
  EXPECT_EQ(100u, l.first);
  EXPECT_EQ(100u, l.second);
}

}  // namespace
