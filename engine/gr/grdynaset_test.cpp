/*
 * Checks dynamic sources from creation through locking to output, both directly and through the
 * back end's id-based entries. Most tests hold a dynaset in a small owner that releases its handle
 * at scope end, fill it through the lock calls and then inspect its fields or its output. A bare
 * subclass stands in where the grouped constructor and the bounds are tested without a dynaset.
 * Locks are paired with unlocks throughout, even after a refused lock, because the next lock would
 * assert otherwise.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/gr/grdynaset.h"
#include "engine/gr/grgeoset.h"
#include "engine/gr/grtest.h"

namespace {

// Owns one handle. Copying it would release the handle twice, so it is only built in place.
struct Dyn {
  HGrDynaset h;
  explicit Dyn(HGrDynaset handle) : h(handle) {}
  ~Dyn() { HandleRelease(h); }
  // Resolves the handle anew at each use, so the tests can read fields that the handle functions
  // do not expose.
  CIGrDynaset* operator->() const { return static_cast<CIGrDynaset*>(IGrDynamicGet(h)); }
};

}  // namespace

TEST(GrDynaset, CreationAndLayout) {
  Dyn d(GrDynasetCreate(0x109, 5));
  ASSERT_TRUE(d.h);
  EXPECT_EQ(d->m_transformCount, 6u);
  EXPECT_EQ(d->m_groupCount, 1u);
  const uint32_t *counts, *indices;
  d->GetTransformLayout(&counts, &indices);
  EXPECT_EQ(counts[0], 1u);
  EXPECT_EQ(indices[0], 5u);
  // Format 0x109 is 16 bytes for its low bits 0x9 plus 8 for one texture set.
  EXPECT_EQ(d->m_vertexSize, 24u);
  EXPECT_EQ(d->GetUserValue(), 0u);
  EXPECT_EQ(DdiDynamicGetFvf(d->m_id), 0x109u);
  Dyn grouped(GrDynasetCreate(0x30F, 0));
  // Format 0x30F is 32 bytes for its low four bits plus 16 for two texture sets.
  EXPECT_EQ(grouped->m_vertexSize, 48u);
  // Formats that would give modules different sizes are refused.
  EXPECT_FALSE(GrDynasetCreate(0x501, 0));
  // A bit above the low sixteen adds nothing to the computed size, so the format is refused
  // outright.
  EXPECT_FALSE(GrDynasetCreate(0x10001, 0));
  // This index would wrap to a transform count of 0 if it reached the constructor.
  EXPECT_FALSE(GrDynasetCreate(0x1, 0xFFFFFFFF));
}

namespace {
// The least a concrete source needs: it inherits both base constructors and writes nothing on
// output.
struct Grouped : CIGrDynamicSource {
  using CIGrDynamicSource::CIGrDynamicSource;
  uint32_t GetVertexFvf() override { return 0x109; }
  bool     OutputVertices(uint32_t, void*, uint32_t, uint32_t, uint16_t*, const GrMatrix*, const GrMatrix*,
                          uint32_t*, uint32_t) override {
    return true;
  }
  uint32_t GetVertexCount() override { return 0; }
};
}  // namespace

TEST(GrDynaset, GroupedSources) {
  // Zero counts and null arrays must still give one group with one transform index.
  Grouped none(0, nullptr, 0, nullptr);
  EXPECT_EQ(none.m_groupCount, 1u);
  EXPECT_EQ(none.m_transformIndex.Count(), 1u);
  uint32_t counts[3] = {1, 2, 1}, transforms[2] = {7, 2};
  Grouped  three(3, counts, 2, transforms);
  EXPECT_EQ(three.m_groupCount, 3u);
  EXPECT_EQ(three.m_transformIndex.Count(), 3u);  // raised to the group count, the rest 0
  EXPECT_EQ(three.m_transformIndex[2], 0u);
  // The highest index is 7, so eight transforms are needed although only two were named.
  EXPECT_EQ(three.m_transformCount, 8u);
  EXPECT_EQ(three.GetIndexCount(), 0u);
  GrPoint3 lo = {0, 0, 0}, hi = {2, 4, 6};
  three.SetBounds(lo, hi);
  GrBound b[3];
  three.GetGroupBounds(b);
  for (const GrBound& g : b)
    EXPECT_EQ(memcmp(&g, &three.m_bounds, sizeof(g)), 0);
  // Midpoint of the box in z: (0 + 6) / 2.
  EXPECT_EQ(b[2].center.z, 3);
}

// Walks corners on, just past and far beyond the limit, plus NaN and infinities. Only the box
// lying exactly on the limit may keep its bound.
TEST(GrDynaset, BoundsOnUnlock) {
  Dyn d(GrDynasetCreate(0x1, 0));
  struct Case {
    GrPoint3 min, max;
    bool     empty;
  } cases[] = {
      {{-2000000, 0, 0}, {1, 1, 1}, true},
      {{-1000000, -1000000, -1000000}, {1000000, 1000000, 1000000}, false},
      {{0, 0, 0}, {1, 1, 1000001}, true},
      {{NAN, 0, 0}, {1, 1, 1}, true},
      {{0, 0, 0}, {INFINITY, 1, 1}, true},
      {{-INFINITY, 0, 0}, {1, 1, 1}, true},
  };
  for (const Case& c : cases) {
    // Every case needs a fresh lock because the unlock asserts one. A single vertex keeps the
    // returned pointer non-null.
    ASSERT_TRUE(GrDynasetLockVertices(d.h, 1));
    GrDynasetUnlockVertices(d.h, c.min, c.max);
    const GrBound& b     = d->m_bounds;
    // The one accepted box is centred on the origin, so its radius and extents are what tell it
    // from a cleared bound.
    bool           empty = !b.m_sphereRadius && !b.center.x && !b.m_boxExtent.x && !b.m_boxExtent.z;
    EXPECT_EQ(empty, c.empty) << c.min.x << " " << c.max.z;
    // Extents are half sizes: the box spans 2000000 in x.
    if (!c.empty)
      EXPECT_EQ(b.m_boxExtent.x, 1000000);
  }
}

// Follows one dynaset through shrinking, regrowing, trimming, output and refusal. The steps build
// on each other, so their order matters.
TEST(GrDynaset, LocksAndOutput) {
  Dyn d(GrDynasetCreate(0x109, 0));
  uint16_t* first = GrDynasetLockIndices(d.h, 100);
  GrDynasetUnlock(d.h);
  EXPECT_EQ(GrDynasetLockIndices(d.h, 10), first);  // storage never shrinks here
  GrDynasetUnlock(d.h);
  // Growing back to 100 fits the storage of the first lock, so the pointer is the same again.
  EXPECT_EQ(GrDynasetLockIndices(d.h, 100), first);
  GrDynasetUnlock(d.h);
  EXPECT_EQ(DdiDynamicGetIndexCount(d->m_id), 100u);
  GrDynasetSetIndices(d.h, 0, nullptr);
  EXPECT_EQ(d->GetIndexCount(), 0u);
  // Setting zero indices frees the storage, which a lock with a smaller count did not.
  EXPECT_EQ(d->m_index.Alloc(), 0u);

  // Without indices the output is vertices only.
  float* v = (float*)GrDynasetLockVertices(d.h, 2);
  // Two vertices of 24 bytes are 12 floats. The colour slots get plain numbers too, since output
  // copies bytes without reading them.
  for (int i = 0; i < 12; ++i)
    v[i] = (float)i;
  GrDynasetUnlockVertices(d.h, {0, 0, 0}, {1, 1, 1});
  EXPECT_EQ(DdiDynamicGetVertexCount(d->m_id), 2u);
  float    out[12];
  uint16_t guard[2] = {0xAAAA, 0xAAAA};
  // Starts at neither 0 nor 1, so the later check proves that the output wrote it.
  uint32_t transformed = 7;
  EXPECT_TRUE(d->OutputVertices(2, out, 0x109, 0, guard, nullptr, nullptr, &transformed, 0));
  EXPECT_EQ(memcmp(out, v, sizeof(out)), 0);
  EXPECT_EQ(transformed, 0u);
  // The guard shows that a source without indices leaves the index buffer alone.
  EXPECT_EQ(guard[0], 0xAAAA);

  // Indices beyond the vertices are not drawn.
  const uint16_t tri[3] = {0, 1, 2};
  GrDynasetSetIndices(d.h, 3, tri);
  uint16_t outIdx[3];
  EXPECT_FALSE(d->OutputVertices(2, out, 0x109, 3, outIdx, nullptr, nullptr, &transformed, 0));
  const uint16_t ok[3] = {1, 0, 1};
  GrDynasetSetIndices(d.h, 3, ok);
  EXPECT_TRUE(d->OutputVertices(2, out, 0x109, 3, outIdx, nullptr, nullptr, &transformed, 0));
  EXPECT_EQ(memcmp(outIdx, ok, 6), 0);

  // Counts whose bytes pass 64 MiB (or 32 bits) are refused and leave it empty.
  EXPECT_FALSE(GrDynasetLockVertices(d.h, 0x40000000));
  // The refused lock above still set the flag, so it has to be unlocked.
  GrDynasetUnlockVertices(d.h, {0, 0, 0}, {1, 1, 1});
  EXPECT_EQ(d->GetVertexCount(), 0u);
  EXPECT_FALSE(GrDynasetLockIndices(d.h, 0x80000000u));
  GrDynasetUnlock(d.h);
  EXPECT_EQ(d->GetIndexCount(), 0u);
}

struct GrDynasetDevice : GrFixture {};

// Takes the back end's route, where the source and the transform state are named by id alone.
TEST_F(GrDynasetDevice, BackEndOutputByIds) {
  Create();
  Dyn d(GrDynasetCreate(0x1, 2));
  float* v = (float*)GrDynasetLockVertices(d.h, 1);
  v[0] = 1, v[1] = 2, v[2] = 3;
  // Equal corners are a valid box of zero size.
  GrDynasetUnlockVertices(d.h, {1, 2, 3}, {1, 2, 3});
  CIGrTransformState* state = IGrTransformGetState();  // the current state holds the reference
  float               out[3];
  uint32_t            transformed = 9;
  // A null index buffer is allowed here because the dynaset has no indices.
  EXPECT_TRUE(DdiDynamicOutputVertices(1, out, 0x1, 0, nullptr, d->m_id, state->m_id, nullptr, &transformed, 0));
  EXPECT_EQ(out[2], 3);
  EXPECT_EQ(transformed, 0u);
}
