// The effects table against tools/worldgen/models/amet.py: both forms give
// the generator's keys, layers, dictionary entries, textures, colours and
// constants; every damaged table is refused and leaves the table empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/model/amet/amet.h"

namespace {

#include "amet.inc"

// A file that can't be opened gives an empty vector rather than an error, so callers assert that
// the bytes aren't empty before relying on them.
std::vector<uint8_t> ReadFile(const std::string& name) {
  std::ifstream f(std::string(OV_AMET_DIR) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// Passed for both conversions, so stage ops and flags keep their file values and can be compared
// with the generator's.
uint32_t Identity(uint32_t v) { return v; }

TEST(AmetTable, BothFormsGiveTheGeneratorsEntries) {
  // Both files are held to the same expected keys, layers, colours and constants; only the
  // dictionary and texture names differ, ids in one form and paths in the other.
  for (bool idForm : {true, false}) {
    SCOPED_TRACE(idForm ? "id form" : "path form");
    AmetTable   t;
    const char* why = nullptr;
    std::vector<uint8_t> bytes = ReadFile(idForm ? "effects_id.amet" : "effects_path.amet");
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(t.Load(bytes, &why)) << why;
    t.ConvertPlainLayers(Identity, Identity);  // the file codes stay
    EXPECT_EQ(t.IdForm(), idForm);
    ASSERT_EQ(t.KeyCount(), std::size(kAmetKeys));
    for (uint32_t i = 0; i < t.KeyCount(); ++i) {
      EXPECT_EQ(t.Key(i), kAmetKeys[i]);
      EXPECT_EQ(t.FindKey(kAmetKeys[i]), (int)i);
    }
    // 0 and 0xFFFFFFFF are the ends of the key type, so a search that runs off either side would
    // show here.
    for (uint32_t missing : {0u, 4u, 9u, 11u, 0xFFFFFFFFu})
      EXPECT_EQ(t.FindKey(missing), -1);
    for (const AmetLayerCase& c : kAmetLayers) {
      AmetPlain p = t.Plain(t.FindKey(c.key));
      EXPECT_EQ(p.flags, c.flags);
      // An index of 0xFFFFFFFF marks a key that has flags but no plain layers; there is nothing to
      // index, so the case ends here.
      if (c.index == 0xFFFFFFFF) {
        EXPECT_TRUE(p.layers.empty());
        continue;
      }
      ASSERT_LT(c.index, p.layers.size());
      const AmetLayer& l = p.layers[c.index];
      EXPECT_EQ(l.stageOp, c.fileOp);
      EXPECT_EQ(l.texKind, c.kind);
      EXPECT_EQ(l.texIndex, c.tex);
      EXPECT_EQ(l.stageFlags, c.fileFlags);
      EXPECT_EQ(l.texIndexWord, c.word);
    }
    ASSERT_EQ(t.BinaryCount(), 2u);
    for (uint32_t j = 0; j < 2; ++j)
      EXPECT_EQ(idForm ? t.FindBinaryId(kAmetBinaryIds[j]) : t.FindBinaryPath(kAmetBinaryPaths[j]), (int)j);
    EXPECT_EQ(idForm ? t.FindBinaryId(0x20002) : t.FindBinaryPath("chars\\coat.amat"), -1);
    for (const AmetBinaryCase& c : kAmetBinaries) {
      AmetBinary b = t.Binary(t.FindKey(c.key), c.entry);
      // A negative material marks a key without this dictionary entry: only its absence is
      // checked. Otherwise material is the position in the id or path list.
      EXPECT_EQ(b.present, c.material >= 0) << c.key << " " << c.entry;
      if (c.material < 0)
        continue;
      if (idForm)
        EXPECT_EQ(b.fileId, kAmetBinaryIds[c.material]);
      else
        EXPECT_EQ(b.path, kAmetBinaryPaths[c.material]);
      // The count is asserted, not just expected, because the loop below indexes by the
      // generator's count and would read past a shorter vector.
      ASSERT_EQ(b.texKinds.size(), c.texCount);
      for (uint32_t i = 0; i < c.texCount; ++i) {
        EXPECT_EQ(b.texKinds[i], c.tex[i][0]);
        EXPECT_EQ(b.texIndices[i], c.tex[i][1]);
      }
      ASSERT_EQ(b.params.size(), c.paramCount);
      for (uint32_t i = 0; i < c.paramCount; ++i) {
        EXPECT_EQ(b.params[i].nameIndex, c.param[i][0]);
        EXPECT_EQ(b.params[i].kind, c.param[i][1]);
        EXPECT_EQ(b.params[i].value, c.param[i][2]);
      }
    }
    ASSERT_EQ(t.TextureCount(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
      if (idForm)
        EXPECT_EQ(t.TextureId(i), kAmetTextureIds[i]);
      else
        EXPECT_EQ(t.TexturePath(i), kAmetTexturePaths[i]);
    }
    ASSERT_EQ(t.ColorCount(), std::size(kAmetColours));
    for (uint32_t i = 0; i < t.ColorCount(); ++i)
      EXPECT_EQ(t.Color(i), kAmetColours[i]);
    for (uint32_t i = 0; i < std::size(kAmetConstNames); ++i) {
      EXPECT_EQ(t.ConstantName(i), kAmetConstNames[i]);
      float v[4];
      t.ConstantValue(i, v);
      // Compared as bytes, so the floats must match bit for bit; 0.0 and -0.0 would count as
      // different.
      EXPECT_EQ(0, memcmp(v, kAmetConstValues[i], sizeof v));
    }
  }
}

TEST(AmetTable, ConversionRewritesOpsAndFlagsInPlace) {
  AmetTable t;
  ASSERT_TRUE(t.Load(ReadFile("effects_id.amet"), nullptr));
  t.ConvertPlainLayers([](uint32_t v) { return v + 100; }, [](uint32_t v) { return v | 0x80000000; });
  AmetPlain p = t.Plain(t.FindKey(3));
  ASSERT_EQ(p.layers.size(), 2u);
  // The file's op 9 becomes 9 + 100 = 109, and its flags 9 become 9 | 0x80000000 = 0x80000009,
  // which shows each function reached its own field.
  EXPECT_EQ(p.layers[0].stageOp, 109u);
  EXPECT_EQ(p.layers[0].stageFlags, 0x80000009u);
  EXPECT_EQ(p.layers[0].texIndexWord, -2);
}

TEST(AmetTable, EveryDamagedTableIsRefusedAndLeavesItEmpty) {
  for (const char* name : kAmetDamaged) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> bytes = ReadFile(std::string("damaged/") + name + ".amet");
    // Without this, a missing fixture would be loaded as zero bytes and could pass for a refused
    // table.
    ASSERT_FALSE(bytes.empty());
    AmetTable t;
    // The table is filled first, so finding it empty below proves that the failed load dropped the
    // earlier contents.
    ASSERT_TRUE(t.Load(ReadFile("effects_id.amet"), nullptr));
    const char* why = nullptr;
    EXPECT_FALSE(t.Load(bytes, &why));
    EXPECT_TRUE(why && *why);
    EXPECT_TRUE(t.Empty());
    EXPECT_EQ(t.KeyCount(), 0u);
    EXPECT_EQ(t.FindKey(1), -1);
  }
}

}  // namespace

// AmetLoad reads a loose file: the whole 68-byte header is required, the
// offset at byte 8 must lie inside, and the bytes go after those already in
// the buffer.
TEST(AmetLoad, HeaderChecks) {
  // The temporary stream closes at the end of the statement, so the bytes are on disk before
  // AmetLoad opens the file; opening also truncates what the previous case left.
  auto file = [](const char* path, std::vector<uint8_t> bytes) {
    std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
  };
  // Bytes after the three words stay zero, and the copy is capped at the vector's size.
  auto header = [](size_t size, uint32_t offset) {
    std::vector<uint8_t> b(size);
    const uint32_t       words[3] = {AMET_MAGIC, AMET_VERSION, offset};
    memcpy(b.data(), words, std::min(size, sizeof words));
    return b;
  };
  // Cases sit on both sides of each limit: 67 and 68 bytes, then offsets 68 and 67 in a 68-byte
  // file. The last two change a single byte of an otherwise accepted header.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool ok;
  } cases[] = {{"12 bytes", header(12, 4), false},
               {"67 bytes", header(67, 4), false},
               {"68 bytes", header(68, 4), true},
               {"offset equal to the size", header(68, 68), false},
               {"offset just inside", header(68, 67), true},
               {"wrong version", [&] { auto b = header(68, 4); b[4] = 2; return b; }(), false},
               {"wrong magic", [&] { auto b = header(68, 4); b[0] = 'B'; return b; }(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    file("amet_load_test.amet", c.bytes);
    std::vector<uint8_t> buffer;
    // Starts as neither null nor the buffer's data, so either expected result shows that AmetLoad
    // set it.
    const uint8_t*       data = (const uint8_t*)&buffer;
    EXPECT_EQ(c.ok, AmetLoad(L"amet_load_test.amet", &buffer, &data));
    EXPECT_EQ(c.ok ? buffer.data() : nullptr, data);
    // Holds for refused files too: their bytes still end up in the buffer.
    EXPECT_EQ(c.bytes, buffer);
  }
  // Appending: the header is read at the buffer's start, so a filled
  // buffer is refused with the file's bytes after its own.
  std::vector<uint8_t> buffer = {1, 2, 3};
  const uint8_t*       data   = nullptr;
  file("amet_load_test.amet", header(68, 4));
  EXPECT_FALSE(AmetLoad(L"amet_load_test.amet", &buffer, &data));
  // 3 bytes of its own plus 68 from the file make 71, so index 3 holds the file's first byte, the
  // low byte of the magic.
  EXPECT_EQ(71u, buffer.size());
  EXPECT_EQ(AMET_MAGIC & 0xFF, buffer[3]);
  std::vector<uint8_t> empty;
  EXPECT_FALSE(AmetLoad(L"amet_load_test_missing.amet", &empty, &data));
  EXPECT_FALSE(data);
  // The checks above are all EXPECTs, which don't leave the test, so the file is removed even
  // after a failure.
  std::remove("amet_load_test.amet");
}
