// Cloth expansion: constraints, binding and validation on small meshes with
// values worked out by hand, the section walker on hand-built records (its
// expanded bytes laid out here field by field), damaged records, and a grid
// cloth whose transition level is checked by its properties.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/model/mdlcloth.h"

namespace {

// Log lines while it lives.
struct ClothLog {
  static inline std::vector<std::wstring> lines;
  static void Sink(int, const wchar_t* text) { lines.push_back(text); }
  ClothLog() {
    lines.clear();
    LogSinkRegister(Sink);
  }
  ~ClothLog() { LogSinkUnregister(Sink); }
  bool Has(const std::wstring& part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::wstring::npos)
        return true;
    return false;
  }
};

using Positions = std::vector<float>;  // three per vertex

const uint8_t* Bytes(const Positions& p) { return (const uint8_t*)p.data(); }

// A zigzag strip: vertex i at (i / 2, i % 2, 0), triangles (i, i+1, i+2).
void Strip(uint32_t vertices, Positions* p, std::vector<uint16_t>* idx) {
  p->clear();
  idx->clear();
  for (uint32_t i = 0; i < vertices; ++i) {
    p->push_back((float)(i / 2));
    p->push_back((float)(i % 2));
    p->push_back(0.f);
  }
  for (uint32_t i = 0; i + 2 < vertices; ++i)
    idx->insert(idx->end(), {(uint16_t)i, (uint16_t)(i + 1), (uint16_t)(i + 2)});
}

TEST(MdlCloth, ConstraintsOfSmallMeshes) {
  const float kR2 = std::sqrt(2.f);
  struct Case {
    const char*           name;
    Positions             pos;
    std::vector<uint16_t> idx;
    uint32_t              lock;
    std::vector<int32_t>  adjacency;
    bool                  bend;
    std::vector<uint16_t> pairs;
    std::vector<float>    lengths;
  } cases[] = {
      // Every vertex locked: no constraints.
      {"all locked", {0, 0, 0, 3, 0, 0, 0, 4, 0}, {0, 1, 2}, 3, {-1, -1, -1}, true, {}, {}},
      // One triangle, one locked vertex: its three edges in order.
      {"one triangle", {0, 0, 0, 3, 0, 0, 0, 4, 0}, {0, 1, 2}, 1, {-1, -1, -1}, false, {0, 1, 1, 2, 0, 2}, {3, 5, 4}},
      // Two locked: the edge between them is left out.
      {"locked edge", {0, 0, 0, 3, 0, 0, 0, 4, 0}, {0, 1, 2}, 2, {-1, -1, -1}, false, {1, 2, 0, 2}, {5, 4}},
      // Two triangles on edge (1, 2), bend set: five edges and the bending
      // pair of the opposite vertices 0 and 3.
      {"two triangles",
       {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0},
       {0, 1, 2, 2, 1, 3},
       1,
       {-1, 1, -1, 0, -1, -1},
       true,
       {0, 1, 1, 2, 0, 2, 1, 3, 2, 3, 0, 3},
       {1, kR2, 1, 1, 1, kR2}},
      // The same without bend: the five edges only.
      {"two triangles, no bend",
       {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0},
       {0, 1, 2, 2, 1, 3},
       1,
       {-1, 1, -1, 0, -1, -1},
       false,
       {0, 1, 1, 2, 0, 2, 1, 3, 2, 3},
       {1, kR2, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint16_t> pairs;
    std::vector<float>    lengths;
    ASSERT_TRUE(MdlClothBuildConstraints((uint32_t)c.pos.size() / 3, 12, Bytes(c.pos), (uint32_t)c.idx.size(),
                                         c.idx.data(), c.lock, c.adjacency.data(), c.bend, &pairs, &lengths));
    EXPECT_EQ(pairs, c.pairs);
    ASSERT_EQ(lengths.size(), c.lengths.size());
    for (size_t i = 0; i < lengths.size(); ++i)
      EXPECT_NEAR(lengths[i], c.lengths[i], 1e-6f) << i;
  }
}

TEST(MdlCloth, ConstraintsRefuseBrokenMeshes) {
  const float kNan = NAN;
  struct Case {
    const char*           name;
    Positions             pos;
    std::vector<uint16_t> idx;
    std::vector<int32_t>  adjacency;
  } cases[] = {
      {"index past the vertices", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 3}, {-1, -1, -1}},
      {"index count", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1}, {-1, -1, -1}},
      {"zero rest length", {0, 0, 0, 1, 0, 0, 1, 0, 0}, {0, 1, 2}, {-1, -1, -1}},
      {"rest length at 0.001", {0, 0, 0, 1, 0, 0, 1, 0.001f, 0}, {0, 1, 2}, {-1, -1, -1}},
      {"non-finite position", {0, 0, 0, 1, 0, 0, kNan, 1, 0}, {0, 1, 2}, {-1, -1, -1}},
      {"infinite position", {0, 0, 0, 1, 0, 0, INFINITY, 1, 0}, {0, 1, 2}, {-1, -1, -1}},
      {"neighbour past the triangles", {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, 2, 2, 1, 3}, {-1, 2, -1, 0, -1, -1}},
      {"neighbour without the edge", {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, 2, 2, 1, 3}, {-1, -1, 1, 0, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint16_t> pairs;
    std::vector<float>    lengths;
    EXPECT_FALSE(MdlClothBuildConstraints((uint32_t)c.pos.size() / 3, 12, Bytes(c.pos), (uint32_t)c.idx.size(),
                                          c.idx.data(), 0, c.adjacency.data(), true, &pairs, &lengths));
  }
}

// A strip of n vertices has 2n - 3 edges: 32,769 vertices give 65,535
// constraints (the field's limit), one more vertex two more.
TEST(MdlCloth, ConstraintCountLimit) {
  for (uint32_t n : {32769u, 32770u}) {
    Positions             p;
    std::vector<uint16_t> idx;
    Strip(n, &p, &idx);
    std::vector<int32_t>  adjacency(idx.size(), -1);
    std::vector<uint16_t> pairs;
    std::vector<float>    lengths;
    bool ok = MdlClothBuildConstraints(n, 12, Bytes(p), (uint32_t)idx.size(), idx.data(), 1, adjacency.data(), false,
                                       &pairs, &lengths);
    EXPECT_EQ(ok, n == 32769u) << n;
    if (ok) {
      EXPECT_EQ(lengths.size(), 65535u);
    }
  }
}

TEST(MdlCloth, BindingTakesTheNearestTriangle) {
  // Triangles A (0, 1, 2) in z = 0 and B (3, 4, 5) in z = 10, both the unit
  // right triangle; C (6, 7, 8) has zero area (its corners on a line).
  Positions pos = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 10, 1, 0, 10, 0, 1, 10, 0, 0, 5, 1, 0, 5, 2, 0, 5};
  auto      add = [&](float x, float y, float z) { pos.insert(pos.end(), {x, y, z}); };
  add(0.25f, 0.25f, 0);   // 9: inside A
  add(0.25f, 0.5f, 9.5f); // 10: over B
  add(0.5f, 0.5f, 0);     // 11: on A's hypotenuse
  struct Case {
    const char*           name;
    std::vector<uint16_t> idx;
    uint32_t              vertex;
    bool                  ok;
    float                 w[3];
    uint16_t              parents[3];
  } cases[] = {
      {"inside A", {0, 1, 2, 3, 4, 5}, 9, true, {0.5f, 0.25f, 0.25f}, {0, 1, 2}},
      // Over B, 0.5 from its plane (A is 9.5 away). The areas are of the
      // triangles through q: A0 = 0.375, A1 = sqrt(5) / 8 = 0.2795085,
      // A2 = sqrt(2) / 4 = 0.3535534, over their sum.
      {"over B", {0, 1, 2, 3, 4, 5}, 10, true, {0.3720010f, 0.2772732f, 0.3507259f}, {3, 4, 5}},
      // On the edge A shares with a copy of itself: the first triangle wins.
      {"tie", {0, 1, 2, 2, 1, 0}, 11, true, {0.f, 0.5f, 0.5f}, {0, 1, 2}},
      // The zero-area triangle is skipped, not divided by.
      {"zero area skipped", {6, 7, 8, 3, 4, 5}, 9, true, {0, 0, 0}, {3, 4, 5}},
      {"only zero area", {6, 7, 8}, 9, false, {}, {}},
      {"no triangles", {}, 9, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float    w[3] = {-1, -1, -1};
    uint16_t parents[3] = {};
    bool ok = MdlClothBindTransitionVertices(Bytes(pos), 12, (uint32_t)c.idx.size(), c.idx.data(), c.vertex,
                                             c.vertex + 1, w, parents);
    ASSERT_EQ(ok, c.ok);
    if (!ok)
      continue;
    EXPECT_TRUE(std::equal(parents, parents + 3, c.parents));
    EXPECT_NEAR(w[0] + w[1] + w[2], 1.f, 1e-6f);
    if (c.w[0] + c.w[1] + c.w[2] > 0) {
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(w[k], c.w[k], 1e-6f) << k;
    }
  }
}

TEST(MdlCloth, Validation) {
  struct Case {
    const char*           name;
    uint32_t              vertices;
    std::vector<uint16_t> idx;
    uint32_t              lock;
    bool                  valid;
    const wchar_t*        message;
  } cases[] = {
      {"one triangle", 3, {0, 1, 2}, 1, true, nullptr},
      // A strip hanging from the locked triangle through vertex 2 alone.
      {"strip joined by a vertex", 7, {0, 1, 2, 2, 3, 4, 3, 4, 5, 4, 5, 6}, 1, true, nullptr},
      {"island", 6, {0, 1, 2, 3, 4, 5}, 1, false, L"Cloth edge (3, 4) is not connected to a locked vertex."},
      {"island later in the list", 8, {0, 1, 2, 5, 6, 7, 2, 3, 4}, 2, false,
       L"Cloth edge (5, 6) is not connected to a locked vertex."},
      {"no indices", 3, {}, 1, false, nullptr},
      {"index count not a multiple of 3", 3, {0, 1, 2, 0}, 1, false, nullptr},
      {"no locked vertex", 3, {0, 1, 2}, 0, false, nullptr},
      {"locked vertex unused", 4, {1, 2, 3}, 1, false, nullptr},
      {"lock count past the vertices", 3, {0, 1, 2}, 4, false, nullptr},
      {"index past the vertices", 3, {0, 1, 3}, 1, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClothLog log;
    EXPECT_EQ(MdlClothValidate(c.vertices, (uint32_t)c.idx.size(), c.idx.data(), c.lock), c.valid);
    if (c.message)
      EXPECT_TRUE(log.Has(c.message));
    else
      EXPECT_FALSE(log.Has(L"Cloth edge"));
  }
}

// About 200,000 edges in one chain from the single locked vertex: a walk
// of one call per edge would exhaust a 1 MiB stack.
TEST(MdlCloth, ValidationOfALongStrip) {
  const uint32_t        n = 65000;
  std::vector<uint16_t> idx;
  for (uint32_t i = 0; i + 3 < n; ++i)
    idx.insert(idx.end(), {(uint16_t)i, (uint16_t)(i + 1), (uint16_t)(i + 2), (uint16_t)i, (uint16_t)(i + 1),
                           (uint16_t)(i + 3)});
  EXPECT_TRUE(MdlClothValidate(n, (uint32_t)idx.size(), idx.data(), 1));
  // Cut off at the far end: the island is found.
  idx.insert(idx.end(), {(uint16_t)(n + 10), (uint16_t)(n + 11), (uint16_t)(n + 12)});
  ClothLog log;
  EXPECT_FALSE(MdlClothValidate(n + 13, (uint32_t)idx.size(), idx.data(), 1));
  EXPECT_TRUE(log.Has(L"Cloth edge (65010, 65011)"));
}

// A stored cloth record, written field by field.
struct Stored {
  std::vector<uint32_t> tableA{0xA1, 0xA2}, tableB{0xB1}, third;
  uint32_t              field8 = 0x11223344, field13 = 0x55667788;
  uint8_t               flags = 0, rigidness = 7, bend = 0, sets = 0;
  uint32_t              vertexCount = 0;  // of the head; verts.size() / (3 + 2 sets) when 0
  uint32_t              indexCount  = UINT32_MAX;  // idx.size() when left
  std::vector<float>    verts;
  std::vector<uint16_t> idx;
  uint16_t              lockCount = 0;
  std::vector<uint8_t>  colliders;  // 36 bytes each
  std::vector<std::pair<uint16_t, uint8_t>> soft;

  uint32_t Vertices() const { return vertexCount ? vertexCount : (uint32_t)(verts.size() / (3 + 2 * sets)); }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> b;
    auto put = [&](const void* p, size_t n) { b.insert(b.end(), (const uint8_t*)p, (const uint8_t*)p + n); };
    auto u32 = [&](uint32_t v) { put(&v, 4); };
    auto u16 = [&](uint16_t v) { put(&v, 2); };
    u32((uint32_t)tableA.size());
    u32((uint32_t)tableB.size());
    u32(field8);
    b.push_back(flags);
    u32(field13);
    b.push_back(rigidness);
    b.push_back(bend);
    b.push_back(sets);
    u16((uint16_t)Vertices());
    u32(indexCount == UINT32_MAX ? (uint32_t)idx.size() : indexCount);
    u16(lockCount);
    b.push_back((uint8_t)(colliders.size() / 36));
    u16((uint16_t)soft.size());
    put(tableA.data(), tableA.size() * 4);
    put(tableB.data(), tableB.size() * 4);
    put(third.data(), third.size() * 4);
    put(verts.data(), verts.size() * 4);
    put(idx.data(), idx.size() * 2);
    put(colliders.data(), colliders.size());
    for (auto [v, w] : soft) {
      u16(v);
      b.push_back(w);
    }
    return b;
  }
};

std::vector<uint8_t> Section(const std::vector<std::vector<uint8_t>>& records, int sizeDelta = 0) {
  std::vector<uint8_t> s(8);
  for (const auto& r : records)
    s.insert(s.end(), r.begin(), r.end());
  uint32_t size = (uint32_t)(s.size() - 8 + sizeDelta), count = (uint32_t)records.size();
  memcpy(s.data(), &size, 4);
  memcpy(s.data() + 4, &count, 4);
  return s;
}

// One triangle (3-4-5) and a vertex off it, with one texture set.
Stored Triangle() {
  Stored s;
  s.sets  = 1;
  s.verts = {0, 0, 0, 0.f, 0.f, 3, 0, 0, 1.f, 0.f, 0, 4, 0, 0.f, 1.f, 1, 1, 1, 0.5f, 0.5f};
  s.idx   = {0, 1, 2, 1, 3, 2};
  s.third = {0xC1};
  s.lockCount = 1;
  s.colliders.assign(36, 0x5A);
  return s;
}

// Without a transition level the record is laid out as stored, with the
// constraints and weights added; the expected bytes are put together here.
TEST(MdlCloth, RecordWithoutTransitionLevel) {
  for (bool flagged : {true, false}) {
    SCOPED_TRACE(flagged ? "flag 0x02" : "all locked");
    Stored s = Triangle();
    if (flagged) {
      s.flags = 0x02;
      s.soft  = {{3, 255}, {2, 51}};
    } else {
      s.lockCount = 4;
      s.third     = {1, 2, 3, 4};
    }
    std::vector<uint8_t> in = Section({s.Bytes()}), out = {0xEE};
    size_t               used = 0;
    ASSERT_TRUE(MdlDecompCloth(in.data(), in.size() + 5, &out, &used));
    EXPECT_EQ(used, in.size());

    std::vector<uint8_t> e;
    auto put = [&](const void* p, size_t n) { e.insert(e.end(), (const uint8_t*)p, (const uint8_t*)p + n); };
    auto u32 = [&](uint32_t v) { put(&v, 4); };
    auto u16 = [&](uint16_t v) { put(&v, 2); };
    auto f32 = [&](float v) { put(&v, 4); };
    // Triangle (0, 1, 2) gives (0, 1) 3, (1, 2) 5, (0, 2) 4; (1, 3, 2) adds
    // (1, 3): (3, 0, 0) - (1, 1, 1), sqrt(6), and (2, 3): (0, 4, 0) - (1, 1, 1),
    // sqrt(11). All locked: none.
    std::vector<uint16_t> pairs;
    std::vector<float>    lengths;
    if (flagged) {
      pairs   = {0, 1, 1, 2, 0, 2, 1, 3, 2, 3};
      lengths = {3, 5, 4, std::sqrt(6.f), std::sqrt(11.f)};
    }
    u32(2);
    u32(1);
    u32(0x11223344);
    e.push_back(0x02);
    u32(0x55667788);
    e.insert(e.end(), {7, 0, 1});
    u16(4);
    u32(6);
    u32(s.lockCount);
    u32(1);
    u16(flagged ? 3 : 0);
    u16((uint16_t)lengths.size());
    u16(0);
    u16(0);
    u32(0);
    ASSERT_EQ(e.size(), 46u);
    u32(0xA1);
    u32(0xA2);
    u32(0xB1);
    put(s.third.data(), s.third.size() * 4);
    put(s.verts.data(), s.verts.size() * 4);
    put(s.idx.data(), s.idx.size() * 2);
    put(s.colliders.data(), 36);
    if (flagged) {
      // softLockCount 3: weight[vertex - 1].
      f32(0);
      f32(51 / 255.f);
      f32(1);
    }
    put(pairs.data(), pairs.size() * 2);
    put(lengths.data(), lengths.size() * 4);

    std::vector<uint8_t> expected = {0xEE};
    uint32_t             size = (uint32_t)e.size(), count = 1;
    expected.insert(expected.end(), (uint8_t*)&size, (uint8_t*)&size + 4);
    expected.insert(expected.end(), (uint8_t*)&count, (uint8_t*)&count + 4);
    expected.insert(expected.end(), e.begin(), e.end());
    ASSERT_EQ(out.size(), expected.size());
    for (size_t i = 0; i < out.size(); ++i)
      ASSERT_EQ(out[i], expected[i]) << "byte " << i;
  }
}

// Two triangles on edge (1, 2) with bend set, through the section (the
// raw adjacency is the reducer's): five edges and the bending pair (0, 3).
TEST(MdlCloth, BendingThroughTheSection) {
  Stored s;
  s.flags     = 0x02;
  s.bend      = 1;
  s.verts     = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  s.idx       = {0, 1, 2, 2, 1, 3};
  s.lockCount = 1;
  s.third     = {0};
  std::vector<uint8_t> in = Section({s.Bytes()}), out;
  size_t               used = 0;
  ASSERT_TRUE(MdlDecompCloth(in.data(), in.size(), &out, &used));
  const uint8_t* r = out.data() + 8;
  uint16_t       count;
  memcpy(&count, r + 36, 2);
  ASSERT_EQ(count, 6);
  size_t                o = 46 + 16 + 48 + 12;  // tables, vertices, indices
  std::vector<uint16_t> pairs(12);
  memcpy(pairs.data(), r + o, 24);
  EXPECT_EQ(pairs, (std::vector<uint16_t>{0, 1, 1, 2, 0, 2, 1, 3, 2, 3, 0, 3}));
  float lengths[6];
  memcpy(lengths, r + o + 24, 24);
  const float kR2 = std::sqrt(2.f), expected[6] = {1, kR2, 1, 1, 1, kR2};
  for (int i = 0; i < 6; ++i)
    EXPECT_NEAR(lengths[i], expected[i], 1e-6f) << i;
  EXPECT_EQ(o + 48, out.size() - 8);
}

// Two triangles need no collapse (ic / 3 - ic / 6 = 1, halved down to 0), so
// the transition list is the full one and the renumbering shows alone:
// locked vertex 0 keeps its number, then 3, 2 and 1 in order of first use.
// The third table, the vertices and the softness weight move with them.
TEST(MdlCloth, RenumberingWithoutCollapses) {
  Stored s;
  s.flags     = 0x40;
  s.verts     = {0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 1, 0};
  s.idx       = {3, 0, 2, 2, 0, 1};
  s.lockCount = 1;
  s.third     = {100, 101, 102, 103};
  s.soft      = {{1, 255}};
  std::vector<uint8_t> in = Section({s.Bytes()}), out;
  size_t               used = 0;
  ASSERT_TRUE(MdlDecompCloth(in.data(), in.size(), &out, &used));
  const uint8_t* r = out.data() + 8;
  EXPECT_EQ(r[12], 0x40);
  uint16_t counts[4];  // soft lock count, constraints of both levels, transition vertices
  memcpy(counts, r + 34, 8);
  EXPECT_EQ(counts[0], 3);
  EXPECT_EQ(counts[1], 5);
  EXPECT_EQ(counts[2], 5);
  EXPECT_EQ(counts[3], 4);
  uint32_t lodIc;
  memcpy(&lodIc, r + 42, 4);
  EXPECT_EQ(lodIc, 6u);

  size_t   o = 46 + 12;
  uint32_t third[4];
  memcpy(third, r + o, 16);
  EXPECT_EQ(std::vector<uint32_t>(third, third + 4), (std::vector<uint32_t>{100, 103, 102, 101}));
  o += 16;
  float v[12];
  memcpy(v, r + o, 48);
  EXPECT_EQ(std::vector<float>(v, v + 12), (std::vector<float>{0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0}));
  o += 48;
  uint16_t full[6];
  memcpy(full, r + o, 12);
  EXPECT_EQ(std::vector<uint16_t>(full, full + 6), (std::vector<uint16_t>{1, 0, 2, 2, 0, 3}));
  o += 12;
  float w[3];
  memcpy(w, r + o, 12);
  EXPECT_EQ(std::vector<float>(w, w + 3), (std::vector<float>{0, 0, 1}));
  o += 12;
  // Both levels' constraints: (0, 1), (0, 2), (1, 2), (0, 3), (2, 3).
  const std::vector<uint16_t> pairs = {0, 1, 0, 2, 1, 2, 0, 3, 2, 3};
  for (int l = 0; l < 2; ++l) {
    uint16_t p[10];
    memcpy(p, r + o, 20);
    EXPECT_EQ(std::vector<uint16_t>(p, p + 10), pairs) << l;
    o += 20 + 20;
  }
  uint16_t lod[6];
  memcpy(lod, r + o, 12);
  EXPECT_EQ(std::vector<uint16_t>(lod, lod + 6), (std::vector<uint16_t>{1, 0, 2, 2, 0, 3}));
  EXPECT_EQ(o + 12, out.size() - 8);
}

// Damaged records fail the section, logged, instead of writing past arrays
// or cutting counts.
TEST(MdlCloth, DamagedRecords) {
  struct Case {
    const char* name;
    void (*damage)(Stored*);
    int sizeDelta;
  } cases[] = {
      {"softness vertex below the lock count", [](Stored* s) { s->soft = {{0, 9}}; }, 0},
      {"softness vertex past the vertices", [](Stored* s) { s->soft = {{4, 9}}; }, 0},
      {"lock count above the vertex count",
       [](Stored* s) {
         s->lockCount = 5;
         s->flags     = 0x02;
       },
       0},
      {"index past the vertices", [](Stored* s) { s->idx[4] = 4; }, 0},
      {"index count not a multiple of 3", [](Stored* s) { s->idx.push_back(0); }, 0},
      {"nine texture sets",
       [](Stored* s) {
         s->sets = 9;
         s->verts.resize(4 * 21);
       },
       0},
      {"no vertices",
       [](Stored* s) {
         s->verts.clear();
         s->idx.clear();
         s->lockCount = 0;
       },
       0},
      {"zero rest length",
       [](Stored* s) {
         s->flags = 0x02;
         memcpy(&s->verts[15], &s->verts[5], 12);
       },
       0},
      {"record overruns the section", [](Stored*) {}, -1},
      {"section leaves bytes unread", [](Stored*) {}, +1},
      {"index count past the section", [](Stored* s) { s->indexCount = 0x40000000; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stored s = Triangle();
    c.damage(&s);
    std::vector<uint8_t> in = Section({s.Bytes()}, c.sizeDelta), out;
    in.resize(in.size() + 4, 0);  // room after the section: the stated size bounds the walk
    size_t   used = 0;
    ClothLog log;
    EXPECT_FALSE(MdlDecompCloth(in.data(), in.size(), &out, &used));
    EXPECT_TRUE(log.Has(L"Model: cloth"));
  }
  // The section head itself.
  ClothLog             log;
  std::vector<uint8_t> out;
  size_t               used = 0;
  std::vector<uint8_t> empty = Section({});
  EXPECT_FALSE(MdlDecompCloth(empty.data(), empty.size(), &out, &used));
  std::vector<uint8_t> big = Section({Triangle().Bytes()});
  EXPECT_FALSE(MdlDecompCloth(big.data(), big.size() - 1, &out, &used));
  EXPECT_FALSE(MdlDecompCloth(big.data(), 7, &out, &used));
}

// A cloth whose triangles all lie on one line: its transition level has no
// triangle of non-zero area to bind the dropped vertices to, so it is
// dropped (no division by a zero area) and the record keeps its full level.
TEST(MdlCloth, FlatClothKeepsItsFullLevel) {
  Stored s;
  for (int i = 0; i < 8; ++i)
    s.verts.insert(s.verts.end(), {(float)i, 0, 0});
  for (uint16_t i = 0; i + 2 < 8; ++i)
    s.idx.insert(s.idx.end(), {i, (uint16_t)(i + 1), (uint16_t)(i + 2)});
  s.lockCount = 1;
  s.third     = {7};
  std::vector<uint8_t> in = Section({s.Bytes()}), out;
  size_t               used = 0;
  ClothLog             log;
  ASSERT_TRUE(MdlDecompCloth(in.data(), in.size(), &out, &used));
  const uint8_t* r = out.data() + 8;
  EXPECT_EQ(r[12], 0x02);
  EXPECT_TRUE(log.Has(L"Model: cloth record 0 keeps no transition level"));
  uint16_t counts[4];
  memcpy(counts, r + 36, 8);
  EXPECT_GT(counts[0], 0);
  EXPECT_EQ(counts[1] + counts[2], 0);
  // The vertices as stored.
  EXPECT_EQ(memcmp(r + 46 + 16, s.verts.data(), s.verts.size() * 4), 0);
}

// A hanging grid cloth (one texture set, a value per vertex in the third
// table): with its top row locked the transition level keeps about half the
// triangles and is checked by what it must be; without locked vertices the
// level fails validation and is dropped, the vertices staying renumbered
// with their third-table values.
TEST(MdlCloth, GridTransitionLevel) {
  const uint32_t W = 9, H = 9;
  for (uint32_t lock : {W, 0u}) {
    SCOPED_TRACE(lock ? "top row locked" : "nothing locked");
    Stored s;
    s.flags     = 0x40;
    s.sets      = 1;
    s.bend      = 1;
    s.lockCount = (uint16_t)lock;
    for (uint32_t y = 0; y < H; ++y)
      for (uint32_t x = 0; x < W; ++x) {
        s.verts.insert(s.verts.end(), {(float)x, -(float)y, 0.1f * (float)((x * 7 + y * 3) % 5), x / (W - 1.f),
                                       y / (H - 1.f)});
        s.third.push_back(1000 + y * W + x);
      }
    for (uint32_t y = 0; y + 1 < H; ++y)
      for (uint32_t x = 0; x + 1 < W; ++x) {
        uint16_t a = (uint16_t)(y * W + x), b = (uint16_t)(a + 1), c = (uint16_t)(a + W), d = (uint16_t)(c + 1);
        s.idx.insert(s.idx.end(), {a, c, b, b, c, d});
      }
    s.soft = {{(uint16_t)(W * H - 1), 255}};
    std::vector<uint8_t> in = Section({s.Bytes()}), out;
    size_t               used = 0;
    ClothLog             log;
    ASSERT_TRUE(MdlDecompCloth(in.data(), in.size(), &out, &used));
    EXPECT_FALSE(log.Has(L"Cloth edge"));
    const uint8_t* r   = out.data() + 8;
    auto           u16 = [&](size_t o) {
      uint16_t v;
      memcpy(&v, r + o, 2);
      return (uint32_t)v;
    };
    auto u32 = [&](size_t o) {
      uint32_t v;
      memcpy(&v, r + o, 4);
      return v;
    };
    uint32_t vc = u16(20), ic = u32(22), lc = u32(26), soft = u16(34), full = u16(36), lodPairs = u16(38),
             lodVc = u16(40), lodIc = u32(42);
    EXPECT_EQ(u32(0), 2u);  // the first table's count, copied
    EXPECT_EQ(vc, W * H);
    EXPECT_EQ(ic, s.idx.size());
    EXPECT_EQ(lc, lock);
    EXPECT_EQ(soft, W * H - lock);
    EXPECT_GT(full, 0u);
    if (lock) {
      ASSERT_EQ(r[12] & 0x02, 0) << "the grid's transition level validates";
      EXPECT_GT(lodPairs, 0u);
      EXPECT_GE(lodVc, lc);
      EXPECT_LT(lodVc, vc);
      EXPECT_LT(lodIc, ic);
      EXPECT_EQ(lodIc % 3, 0u);
    } else {
      EXPECT_EQ(r[12], 0x42);
      EXPECT_EQ(lodPairs + lodVc + lodIc, 0u);
    }

    // Walk the data.
    size_t o    = 46 + 3 * 4;
    auto   take = [&](void* d, size_t n) {
      if (n)
        memcpy(d, r + o, n);
      o += n;
    };
    std::vector<uint32_t> third(vc);
    take(third.data(), vc * 4);
    std::vector<float> v(vc * 5);
    take(v.data(), vc * 20);
    std::vector<uint16_t> fullIdx(ic);
    take(fullIdx.data(), ic * 2);
    std::vector<float> weights(soft);
    take(weights.data(), soft * 4);
    o += full * 8;
    std::vector<uint16_t> lodPairIdx(lodPairs * 2);
    take(lodPairIdx.data(), lodPairs * 4);
    o += lodPairs * 4;
    std::vector<uint16_t> lodIdx(lodIc);
    take(lodIdx.data(), lodIc * 2);
    uint32_t           dropped = lodVc ? vc - lodVc : 0;
    std::vector<float> bw(dropped * 3);
    take(bw.data(), dropped * 12);
    std::vector<uint16_t> parents(dropped * 3);
    take(parents.data(), dropped * 6);
    EXPECT_EQ(o, out.size() - 8);

    // Vertices moved with their third-table values; locked ones stay put.
    std::vector<int> seen(vc, 0);
    for (uint32_t i = 0; i < vc; ++i) {
      uint32_t old = third[i] - 1000;
      ASSERT_LT(old, vc);
      ++seen[old];
      EXPECT_EQ(v[i * 5 + 0], s.verts[old * 5 + 0]);
      EXPECT_EQ(v[i * 5 + 1], s.verts[old * 5 + 1]);
      EXPECT_EQ(v[i * 5 + 3], s.verts[old * 5 + 3]);
      if (old < lock) {
        EXPECT_EQ(i, old);
      }
    }
    for (int c : seen)
      EXPECT_EQ(c, 1);
    // The full list is the stored one renumbered: the same triangles.
    for (size_t i = 0; i < ic; ++i)
      EXPECT_EQ(third[fullIdx[i]] - 1000, s.idx[i]);
    // The last vertex's softness lands on its new number.
    uint32_t lastNew = 0;
    for (uint32_t i = 0; i < vc; ++i)
      if (third[i] - 1000 == W * H - 1)
        lastNew = i;
    for (uint32_t i = 0; i < soft; ++i)
      EXPECT_EQ(weights[i], i + lc == lastNew ? 1.f : 0.f) << i;
    // The transition list uses exactly vertices 0..lodVc-1, its pairs too;
    // dropped vertices hang from its triangles with weights summing to 1.
    std::vector<int> usedByLod(vc, 0);
    for (uint16_t i : lodIdx) {
      ASSERT_LT(i, lodVc);
      usedByLod[i] = 1;
    }
    for (uint32_t i = 0; i < lodVc; ++i)
      EXPECT_TRUE(usedByLod[i]) << i;
    for (uint16_t i : lodPairIdx)
      EXPECT_LT(i, lodVc);
    for (uint32_t d = 0; d < dropped; ++d) {
      bool found = false;
      for (size_t t = 0; t < lodIdx.size(); t += 3)
        found |= lodIdx[t] == parents[d * 3] && lodIdx[t + 1] == parents[d * 3 + 1] &&
                 lodIdx[t + 2] == parents[d * 3 + 2];
      EXPECT_TRUE(found) << d;
      EXPECT_NEAR(bw[d * 3] + bw[d * 3 + 1] + bw[d * 3 + 2], 1.f, 1e-5f);
    }
  }
}

}  // namespace
