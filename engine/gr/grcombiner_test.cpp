#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/gr/grcombiner.h"

namespace {
#include "engine/gr/testdata/gr_combiner.inc"

constexpr uint32_t END = GR_COMBINE_END;

std::vector<std::wstring> s_log;
void Sink(int severity, const wchar_t* text) {
  if (severity == 2)
    s_log.push_back(text);
}

// Submodels built from geosets of one vertex per group, at (g, 2g, 3g) in
// submodel-wide group order.
struct Model {
  std::vector<HGrGeoset>      geosets;
  std::vector<GrCombinerPart> parts;
  CIGrCombiner                c;

  using Part = std::vector<std::vector<uint32_t>>;
  Model(std::initializer_list<Part> layout) : Model(std::vector<Part>(layout)) {}
  explicit Model(const std::vector<Part>& layout) {
    unsigned order = 0;
    for (const auto& part : layout) {
      struct V {
        float    p[3];
        uint32_t g;
      };
      std::vector<V>        v;
      std::vector<uint32_t> counts, indices;
      for (uint32_t g = 0; g < part.size(); ++g, ++order) {
        float k = (float)order;
        v.push_back({{k, 2 * k, 3 * k}, g});
        counts.push_back((uint32_t)part[g].size());
        indices.insert(indices.end(), part[g].begin(), part[g].end());
      }
      HGrGeoset h = GrGeosetCreateGrouped((unsigned)v.size(), GR_FVF_POSITION | GR_FVF_GROUP, v.data(), 0, nullptr,
                                          (unsigned)counts.size(), counts.data(), (unsigned)indices.size(),
                                          indices.data(), 0);
      EXPECT_TRUE(h);
      geosets.push_back(h);
      parts.push_back({IGrGeosetGet(h)->m_data, nullptr});
    }
  }
  ~Model() {
    for (HGrGeoset h : geosets)
      HandleRelease(h);
  }
  std::vector<uint32_t> Words() const { return {c.m_instructions.begin(), c.m_instructions.end()}; }
  std::vector<uint32_t> Slots() const { return {c.m_worldToCombined.begin(), c.m_worldToCombined.end()}; }
};

GrMatrix Rows(const float (*r)[4]) {
  GrMatrix m;
  GrMatrixSetRows(&m, r[0], r[1], r[2]);
  return m;
}

GrMatrix Translation(float x, float y, float z) {
  const float r[3][4] = {{1, 0, 0, x}, {0, 1, 0, y}, {0, 0, 1, z}};
  return Rows(r);
}

struct GrCombiner : testing::Test {
  void SetUp() override {
    s_log.clear();
    LogSinkRegister(Sink);
    g_grCombinerBadTransformLogs = 0;
  }
  void TearDown() override { LogSinkUnregister(Sink); }
};

}  // namespace

// Where world transforms are stored and which instructions combine them.
TEST_F(GrCombiner, PlacementAndProgram) {
  struct Case {
    const char*                                    what;
    std::vector<std::vector<std::vector<uint32_t>>> layout;
    std::vector<uint32_t>                          slots, words;
  } cases[] = {
      {"each group alone", {{{0}, {1}}, {{2}, {3}}}, {0, 1, 2, 3}, {END, END, END, END}},
      {"3 and 5 blended",
       {{{0}, {3, 5}}},
       {0, 5, 4, 1, 3, 2},
       {END, END, 1, 1, 2, END, END}},
      {"7 alone twice", {{{7}}, {{7}}}, {8, 7, 6, 5, 4, 3, 2, 1}, {END, END, END, 0, 1, END}},
      {"every width",
       {{{0, 1, 2, 3}, {0, 1, 2}, {1, 0}, {2}}},
       // 0 and 1 blend in group 2 (0 keeps it), 2 is alone in group 3, 3 in group 0.
       {2, 4, 3, 0},
       {0, 2, 4, 3, 0, END, 1, 2, 4, 3, END, 2, 4, 2, END, END}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Model m(k.layout);
    ASSERT_TRUE(m.c.Build((unsigned)m.parts.size(), m.parts.data()));
    EXPECT_EQ(m.Slots(), k.slots);
    EXPECT_EQ(m.Words(), k.words);
    // Every world transform can be set, read and pushed.
    for (unsigned w = 0; w < m.c.GetWorldCount(); ++w) {
      m.c.SetTransform(w, Translation((float)w, 0, 0), 1);
      EXPECT_EQ(m.c.GetTransform(w).m[0][3], (float)w);
    }
    m.c.PushTransform(m.c.GetWorldCount() - 1);
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_WORLD)->m[0][3], (float)(m.c.GetWorldCount() - 1));
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
  }
  EXPECT_TRUE(s_log.empty());
}

// Random layouts against numpy's averages, twice over (the second run must
// not read what the first wrote).
TEST_F(GrCombiner, ProgramsMatchReference) {
  for (const CombinerCase& k : kCombinerCases) {
    std::vector<std::vector<std::vector<uint32_t>>> layout;
    unsigned                                        g = 0, i = 0;
    for (unsigned p = 0; p < k.parts; ++p) {
      layout.emplace_back();
      for (unsigned j = 0; j < k.groups[p]; ++j, ++g) {
        layout.back().emplace_back(k.indices + i, k.indices + i + k.counts[g]);
        i += k.counts[g];
      }
    }
    Model m(layout);
    ASSERT_TRUE(m.c.Build(k.parts, m.parts.data()));
    ASSERT_EQ(m.c.GetWorldCount(), k.worlds);
    for (int round = 0; round < 2; ++round) {
      for (unsigned w = 0; w < k.worlds; ++w)
        m.c.SetTransform(w, Rows(k.world[w]), 7);
      ASSERT_TRUE(m.c.NeedsRun());
      m.c.Run(7);
      EXPECT_FALSE(m.c.NeedsRun());
      unsigned group = 0;
      for (unsigned p = 0; p < k.parts; ++p) {
        unsigned        count;
        const GrMatrix* first;
        m.c.GetRange(p, &count, &first);
        ASSERT_EQ(count, k.groups[p]);
        for (unsigned j = 0; j < count; ++j, ++group)
          for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
              ASSERT_FLOAT_EQ(first[j].m[r][c], k.combined[group][r][c]) << "group " << group << " round " << round;
      }
    }
  }
  EXPECT_TRUE(s_log.empty());
}

// Transforms that are not finite, sheared or too far away become the
// identity; only the first 8 in the process are logged.
TEST_F(GrCombiner, BadTransformsBecomeIdentity) {
  Model m{{{0}, {1}}};
  ASSERT_TRUE(m.c.Build(1, m.parts.data()));
  GrMatrix nanAxis = Translation(1, 2, 3), infAxis = nanAxis, far = nanAxis, nearFar = nanAxis, nanMove = nanAxis,
           sheared = nanAxis, big = nanAxis;
  nanAxis.m[1][2] = NAN;
  infAxis.m[0][0] = INFINITY;
  big.m[2][1]     = 3e20f;  // finite, squared length overflows
  far.m[1][3]     = -1000000;
  nanMove.m[2][3] = NAN;
  sheared.flags |= GR_MATRIX_SHEAR;
  nearFar.m[0][3] = 999999;
  const GrMatrix bad[] = {nanAxis, infAxis, big, far, nanMove, sheared, nanAxis, infAxis, far};
  for (unsigned i = 0; i < 9; ++i) {
    m.c.SetTransform(i % 2, bad[i], 0x2A);
    GrMatrix id;
    GrMatrixIdentity(&id);
    EXPECT_EQ(memcmp(&m.c.GetTransform(i % 2), &id, sizeof(id)), 0) << i;
  }
  m.c.SetTransform(1, nearFar, 0x2A);
  EXPECT_EQ(m.c.GetTransform(1).m[0][3], 999999);
  ASSERT_EQ(s_log.size(), 8u * 4);  // heading and three rows, 8 times; the ninth silent
  EXPECT_EQ(s_log[0].substr(0, 50), L"Bad transform (index 0) set on model 0x2a. (1.0000");
  EXPECT_NE(s_log[4].find(L"(index 1)"), std::wstring::npos);
  EXPECT_NE(s_log[4].find(L"inf"), std::wstring::npos);
  EXPECT_EQ(s_log[3].substr(0, 1), L"(");

  // An index beyond the model's world transforms is refused.
  s_log.clear();
  m.c.SetTransform(2, nearFar, 0x2A);
  EXPECT_EQ(s_log.size(), 1u);
}

TEST_F(GrCombiner, Bounds) {
  // Submodel 0: one group under a translation. Submodel 1: two groups, one
  // turned a quarter about z and scaled by 2.
  Model m{{{0}}, {{1}, {0, 1}}};
  ASSERT_TRUE(m.c.Build(2, m.parts.data()));
  GrBound group0 = m.c.m_combinedBound[0];
  EXPECT_EQ(group0.center.x, 0);
  m.c.SetTransform(0, Translation(10, 20, 30), 1);
  const float turn[3][4] = {{0, -2, 0, 5}, {2, 0, 0, 0}, {0, 0, 2, 0}};
  m.c.SetTransform(1, Rows(turn), 1);
  m.c.Run(1);
  const GrBound& b0 = m.c.GetBound(0);
  EXPECT_EQ(b0.center.x, group0.center.x + 10);
  EXPECT_EQ(b0.center.y, group0.center.y + 20);
  EXPECT_EQ(b0.center.z, group0.center.z + 30);
  EXPECT_EQ(b0.m_sphereRadius, group0.m_sphereRadius);
  EXPECT_EQ(b0.m_boxExtent.x, group0.m_boxExtent.x);
  // Group 1's single vertex (1, 2, 3) lands at (-4 + 5, 2, 6).
  const GrSphere& s1 = m.c.GetSpheres()[1];
  EXPECT_FLOAT_EQ(s1.x, 1);
  EXPECT_FLOAT_EQ(s1.y, 2);
  EXPECT_FLOAT_EQ(s1.z, 6);
  // The submodel's bound holds both groups' spheres.
  const GrBound&  b1 = m.c.GetBound(1);
  const GrSphere& s2 = m.c.GetSpheres()[2];
  for (const GrSphere* s : {&s1, &s2}) {
    float d = std::sqrt((s->x - b1.center.x) * (s->x - b1.center.x) + (s->y - b1.center.y) * (s->y - b1.center.y) +
                        (s->z - b1.center.z) * (s->z - b1.center.z));
    EXPECT_LE(d + s->radius, b1.m_sphereRadius * 1.001f + 1e-4f);
  }
}

// A dynamic source's bound is copied on every run.
TEST_F(GrCombiner, DynamicBounds) {
  HGrDynaset     h = GrDynasetCreate(GR_FVF_POSITION, 2);
  GrCombinerPart part{nullptr, IGrDynamicGet(h)};
  CIGrCombiner   c;
  ASSERT_TRUE(c.Build(1, &part));
  EXPECT_EQ(c.GetWorldCount(), 3u);
  c.SetTransform(2, Translation(1, 0, 0), 3);
  c.Run(3);
  EXPECT_TRUE(c.NeedsRun());
  part.dynamic->SetBounds({0, 0, 0}, {2, 2, 2});
  c.Run(3);
  EXPECT_EQ(c.GetBound(0).center.x, 2);
  EXPECT_EQ(c.GetBound(0).m_boxExtent.x, 1);
  HandleRelease(h);
}

// A corrupt program is reported, rebuilt, and the world transforms kept; a
// rebuild for other geometry keeps the transforms both share.
TEST_F(GrCombiner, CorruptProgramAndRebuild) {
  Model m{{{0}, {3, 5}}};
  ASSERT_TRUE(m.c.Build(1, m.parts.data()));
  std::vector<uint32_t> program = m.Words();
  for (unsigned w = 0; w < 6; ++w)
    m.c.SetTransform(w, Translation((float)w, 0, 0), 0x99);
  m.c.m_instructions[3] = 40;
  m.c.Run(0x99);
  ASSERT_EQ(s_log.size(), 2u);
  EXPECT_EQ(s_log[0], L"GrCombiner: Invalid combine instruction at 2 of 7 for model 0x99");
  EXPECT_EQ(s_log[1], L"GrCombiner: All instructions: ffffffff ffffffff 00000001 00000028 00000002 ffffffff ffffffff ");
  EXPECT_EQ(m.Words(), program);
  EXPECT_TRUE(m.c.NeedsRun());
  for (unsigned w = 0; w < 6; ++w)
    EXPECT_EQ(m.c.GetTransform(w).m[0][3], (float)w);

  Model other{{{1, 0}}, {{2}}};
  ASSERT_TRUE(m.c.Rebuild(2, other.parts.data()));
  EXPECT_EQ(m.c.GetWorldCount(), 3u);
  for (unsigned w = 0; w < 3; ++w)
    EXPECT_EQ(m.c.GetTransform(w).m[0][3], (float)w);
}

// The walk stops at the word count whatever the words say.
TEST(GrCombineRun, BoundedByWordCount) {
  struct Case {
    std::vector<uint32_t> words;
    bool                  ok;
    unsigned              failedAt;
  } cases[] = {
      {{END, END, END, END}, true, 0},
      {{END, END, END}, false, 3},                // a section never closed
      {{END, END, 0, 1}, false, 2},               // a tuple cut short
      {{END, END, END, 0}, false, 3},             // a copy tuple cut short
      {{END, END, END, END, END}, false, 4},      // words after the last section
      {{END, END, END, 2, 1, END}, true, 0},
      {{END, END, END, 3, 1, END}, false, 3},     // slot beyond the matrices
      {{END, 0, 1, 1, 9, END, END, END}, false, 1},
      {{}, false, 0},
  };
  for (const Case& k : cases) {
    GrMatrix m[3] = {};
    m[1].m[0][3]  = 4;
    unsigned at   = 99;
    EXPECT_EQ(IGrCombineRun(k.words.data(), (unsigned)k.words.size(), m, 3, &at), k.ok);
    if (!k.ok) {
      EXPECT_EQ(at, k.failedAt);
    } else if (k.words.size() > 4) {
      EXPECT_EQ(m[2].m[0][3], 4);
    }
  }
}
