// The expanded zone chunk, written field by field from the format's table:
// what each field gives, the model list's sizes and repeated names, the
// 100- and 101-vertex zones, and each kind of damaged data (refused or the
// zone skipped, logged); every prefix of a sound chunk is refused safely.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/testing/logcapture.h"
#include "engine/map/zones/zonechunktest.h"
#include "engine/map/zones/zonesint.h"

using namespace IZones;
using namespace zonetest;

namespace {

// Serialises a chunk described in memory, parses it and compares the result with the description.
// One test reads the sound chunk and checks what each field became, another alters one thing at a
// time and expects either a refusal or one zone fewer, and the last cuts the bytes at every
// length. All start from a fresh Sound() chunk, so the expected numbers depend on its two
// definitions and three zones, the middle of which has 101 vertices.
bool Read(const Chunk& c, ZoneData* d, const wchar_t* deps = kDeps) {
  std::vector<uint8_t> b = c.Bytes();
  return ReadExpandedChunk(d, (uint32_t)b.size(), b.data(), deps);
}

TEST(ZoneChunk, FieldsGiveDefinitionsModelsZonesAndCoverage) {
  LogCapture log;
  ZoneData   d;
  ASSERT_TRUE(Read(Sound(), &d));
  ZoneDef* a = d.defs.Find(5);
  ZoneDef* b = d.defs.Find(9);
  ASSERT_TRUE(a && b);
  EXPECT_EQ((std::vector<std::wstring>{L"a.mdl", L"b.mdl", L"c.mdl"}), a->names);
  EXPECT_EQ((std::vector<std::wstring>{L"D.mdl", L"e.mdl"}), b->names);
  EXPECT_EQ(0u, a->layers[0].level);
  EXPECT_EQ(4u, a->layers[1].level);
  // The model list: e, a, c; the repeated e keeps index 1 and its size.
  ASSERT_EQ(3u, d.models.size());
  // By the reader's formula these sizes belong to codes 0, 2 and 15. The last two also show that a
  // repeated name uses up its own code without shifting those after it.
  const struct {
    const wchar_t* name;
    uint32_t       index, width, height;
  } models[] = {{L"e.mdl", 1, 8, 8}, {L"a.mdl", 2, 16, 16}, {L"c.mdl", 3, 2048, 1024}};
  for (const auto& m : models) {
    const ZoneModel* z = d.FindModel(m.name);
    ASSERT_TRUE(z) << m.index;
    EXPECT_EQ(m.index, z->index);
    EXPECT_EQ(m.width, z->width);
    EXPECT_EQ(m.height, z->height);
  }
  EXPECT_TRUE(d.FindModel(L"E.MDL"));
  // The first definition uses b.mdl, but the model list does not name it, and only listed models
  // can be found.
  EXPECT_FALSE(d.FindModel(L"b.mdl"));
  // The 101-vertex zone is skipped, the zone after it read.
  EXPECT_EQ(1, log.Count(L"Zone vertex count exceeded 100"));
  ASSERT_EQ(2u, d.zones.size());
  EXPECT_EQ(a, d.zones[0].def);
  EXPECT_EQ(100u, d.zones[0].vertexCount);
  EXPECT_EQ(100.0f, d.zones[0].altitude);  // 99.5 to the nearest (even) integer
  EXPECT_EQ(17u, d.zones[0].seed);
  EXPECT_EQ(b, d.zones[1].def);
  EXPECT_EQ(-42.0f, d.zones[1].altitude);
  EXPECT_EQ(255u, d.zones[1].seed);
  // The skipped zone adds no vertices, so the last zone starts right after the 100 of the first.
  // Together they make (100 + 3) x 2 = 206 floats, and index 205 is the last vertex's second
  // coordinate.
  EXPECT_EQ(100u, d.zones[1].firstVertex);
  EXPECT_EQ(4u, d.zones[1].coverageOffset);
  EXPECT_EQ(206u, d.vertices.size());
  EXPECT_EQ(Ring(3)[2].second, d.vertices[205]);
  EXPECT_EQ(1u, a->refCount);
  EXPECT_EQ(1u, b->refCount);
  // The last zone's grid starts at offset 4, so it is the single byte at the end. Moving it to
  // offset 5 is therefore enough to put it outside in the damage cases.
  EXPECT_EQ(5u, d.coverage.size());
}

TEST(ZoneChunk, ModelListOfNoneLeavesItEmpty) {
  Chunk c = Sound();
  c.listIndices.clear();
  c.listCodes.clear();
  ZoneData d;
  ASSERT_TRUE(Read(c, &d));
  EXPECT_TRUE(d.models.empty());
}

// Damaged data: the chunk refused, or the zone skipped; logged either way.
TEST(ZoneChunk, DamagedDataIsRefusedOrSkipped) {
  // The change is made to a sound chunk, read is the result expected from the reader, and zones is
  // how many should be left when it succeeds.
  struct Case {
    const char* what;
    void (*change)(Chunk*);
    bool           read;
    size_t         zones;
    const wchar_t* deps;
  };
  // Where the chunk is still read, one zone is left: the 101-vertex zone is dropped in any case
  // and the change costs one of the other two. An offset of 0xFFFFFFFF plus a one-byte grid would
  // come to 0 in 32 bits, so that case needs the wider sum in CheckCoverage.
  const Case cases[] = {
      {"magic", [](Chunk* c) { c->magic ^= 1; }, false, 0, kDeps},
      {"version", [](Chunk* c) { c->version = 11; }, false, 0, kDeps},
      {"short dependency list", [](Chunk*) {}, false, 0, L"a.mdl\0b.mdl\0"},
      {"no dependency list", [](Chunk*) {}, false, 0, nullptr},
      {"repeated id", [](Chunk* c) { c->defs[1].id = 5; }, false, 0, kDeps},
      {"id above 65,535", [](Chunk* c) { c->defs[1].id = 0xFFFFFFFF; }, false, 0, kDeps},
      {"id 0", [](Chunk* c) { c->defs[1].id = 0; }, false, 0, kDeps},
      {"model count", [](Chunk* c) { c->defs[0].declared = 4; }, false, 0, kDeps},
      {"scale", [](Chunk* c) { c->defs[0].scale = 0.75f; }, false, 0, kDeps},
      {"pattern", [](Chunk* c) { c->defs[0].pattern = 5; }, false, 0, kDeps},
      {"list index", [](Chunk* c) { c->listIndices[1] = 5; }, false, 0, kDeps},
      {"no definition", [](Chunk* c) { c->zones[0].def = 6; }, true, 1, kDeps},
      {"two vertices", [](Chunk* c) { c->zones[2].vertices.resize(2); }, true, 1, kDeps},
      {"not finite", [](Chunk* c) { c->zones[2].vertices[1].first = INFINITY; }, true, 1, kDeps},
      {"altitude", [](Chunk* c) { c->zones[0].altitude = NAN; }, true, 1, kDeps},
      {"offset past", [](Chunk* c) { c->zones[2].offset = 5; }, true, 1, kDeps},
      {"offset wraps", [](Chunk* c) { c->zones[2].offset = 0xFFFFFFFF; }, true, 1, kDeps},
      {"width not whole bytes", [](Chunk* c) { c->zones[0].rect[2] = 6; }, true, 1, kDeps},
      {"rect backwards", [](Chunk* c) { c->zones[0].rect[3] = 2; }, true, 1, kDeps},
      {"rect huge", [](Chunk* c) { c->zones[0].rect[2] = 0x7FFFFFFF - 0x7FFFFFFF % 4 + 3; }, true, 1, kDeps},
  };
  for (const Case& k : cases) {
    LogCapture log;
    Chunk      c = Sound();
    k.change(&c);
    ZoneData d;
    EXPECT_EQ(k.read, Read(c, &d, k.deps)) << k.what;
    // The message for the 101-vertex zone starts with "Zone vertex", so it cannot stand in for the
    // one expected here.
    EXPECT_GE(log.Count(L"Zones: "), 1) << k.what;
    // A refused chunk may leave definitions missing, and the lookups below need both.
    if (!k.read)
      continue;
    EXPECT_EQ(k.zones, d.zones.size()) << k.what;
    // Skipped zones hold no definition.
    uint32_t refs = 0;
    for (uint32_t id : {5u, 9u})
      refs += d.defs.Find(id)->refCount;
    // Each kept zone counts once on its definition, so the sum shows whether a zone dropped late,
    // for its grid, gave its count back.
    EXPECT_EQ(k.zones, refs) << k.what;
  }
}

TEST(ZoneChunk, EveryPrefixIsRefused) {
  const std::vector<uint8_t> b = Sound().Bytes();
  for (size_t n = 0; n < b.size(); ++n) {
    // Each prefix is copied to storage of its own, so a read past its end leaves the vector
    // instead of finding the rest of the sound chunk. Length 0 passes null as well, and the
    // longest prefix lacks just the final byte of the end field.
    std::vector<uint8_t> cut(b.begin(), b.begin() + n);
    ZoneData             d;
    EXPECT_FALSE(ReadExpandedChunk(&d, (uint32_t)n, n ? cut.data() : nullptr, kDeps)) << n;
  }
}

}  // namespace
