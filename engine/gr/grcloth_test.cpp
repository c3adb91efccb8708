/*
 * Builds small cloths, hands GrClothStep a pose of matrices and checks the positions, timers and
 * level data it then reads straight from the CIGrCloth behind the handle. Drawing is checked on
 * the vertices and indices that OutputVertices writes. One test compares a longer run with the
 * tables of gr_cloth.inc; the others use few points, so that their results can be worked out by
 * hand. The on/off switch takes no handle and acts on cloth in general, so the test that turns it
 * off has to turn it on again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/gr/grcloth.h"
#include "engine/gr/grfvf.h"

namespace {

#include "engine/gr/testdata/gr_cloth.inc"

// The fourth column holds the translation, so a point maps to row times point plus m[r][3]. The
// identity has to come first, since just the three translation entries are set after it.
GrMatrix Translated(float x, float y, float z) {
  GrMatrix m;
  GrMatrixIdentity(&m);
  m.m[0][3] = x, m.m[1][3] = y, m.m[2][3] = z;
  return m;
}

// A pose of one palette matrix that is also the model's only bone.
struct Pose {
  // Get returns raw pointers into these vectors, so the Pose must outlive the step and no matrix
  // may be pushed after Get.
  std::vector<GrMatrix> palette, bones;
  uint32_t              value = 0;
  explicit Pose(const GrMatrix& root) : palette{root}, bones{root} {}
  GrClothPose Get() const {
    return {value, (uint32_t)palette.size(), palette.data(), (uint32_t)bones.size(), bones.data()};
  }
};

// Free-floating vertices (one texture set, no triangles) whose first
// `locked` ride on bone 0.
struct Cloth {
  HGrCloth   handle = nullptr;
  CIGrCloth* c      = nullptr;
  // One texture set makes five floats a vertex: position, then u and v.
  Cloth(const std::vector<GrPoint3>& points, uint32_t locked, uint32_t flags = 0,
        const std::vector<uint16_t>& indices = {}, const uint32_t* groups = nullptr) {
    std::vector<float> v;
    for (const GrPoint3& p : points)
      v.insert(v.end(), {p.x, p.y, p.z, 0.5f, 0.25f});
    handle = GrClothCreate(1, (uint32_t)points.size(), v.data(), (uint32_t)indices.size(), indices.data(), locked,
                           groups, 0, nullptr, 0, nullptr, flags);
    // A refused description gives a null handle and leaves c null, so a test has to check handle
    // before it uses c.
    c = handle ? IGrClothGet(handle) : nullptr;
  }
  ~Cloth() { HandleRelease(handle); }
  // Makes a new pose for the call, with root as both the palette and the bone. The default elapsed
  // time is one whole step, so a step is due.
  bool Step(const GrMatrix& root, float elapsed = GR_CLOTH_STEP, const float* force = nullptr,
            float divisor = 1, uint32_t value = 0) {
    Pose p(root);
    p.value = value;
    return GrClothStep(handle, elapsed, 1, p.Get(), force, divisor);
  }
  // Reads the level in use, so after GrClothSetLod the same index looks into another level's
  // arrays.
  const GrPoint3& Cur(uint32_t i) const { return c->m_cps[c->m_lodLevel].cur[i]; }
  const GrPoint3& Prev(uint32_t i) const { return c->m_cps[c->m_lodLevel].prev[i]; }
};

// Vertex i starts at x = i, so a displacement can be read off directly. No constraints tie the
// points unless a test adds them.
const std::vector<GrPoint3> kLine = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};

// Uses EXPECT, so a mismatch does not leave the calling test. A tolerance of 0 asks for equal
// values.
void ExpectNear(const GrPoint3& p, float x, float y, float z, float tol = 1e-5f) {
  EXPECT_NEAR(p.x, x, tol);
  EXPECT_NEAR(p.y, y, tol);
  EXPECT_NEAR(p.z, z, tol);
}

}  // namespace

// Thirteen steps of a 10 x 10 cloth on a moving model, drawn between the
// last two, against gen_cloth.py.
TEST(GrCloth, StepsMatchTheScript) {
  const uint32_t n = kClothSide * kClothSide;
  // The tables hold 16-bit indices and 32-bit floats, so sizeof / 2 and sizeof / 4 are element
  // counts.
  HGrCloth cloth = GrClothCreate(1, n, kClothVertices, sizeof kClothIndices / 2, kClothIndices, kClothSide,
                                 kClothGroups, 0, nullptr, 0, nullptr, GR_CLOTH_NORMALIZE_NORMALS);
  ASSERT_TRUE(cloth);
  ASSERT_TRUE(GrClothSetConstraints(cloth, 0, sizeof kClothLengths / 4, kClothPairs, kClothLengths));
  for (const auto& s : kClothShapes)
    ASSERT_TRUE(GrClothAddCollision(cloth, s.type, s.bone, s.center, s.axis, s.radius));
  CIGrCloth* c = IGrClothGet(cloth);
  EXPECT_EQ(c->m_cps[0].constraints.Count(), sizeof kClothLengths / 4 - 1);  // the zero length is dropped
  GrMatrix bones[2] = {Translated(kClothBoneShift[0], kClothBoneShift[1], kClothBoneShift[2]),
                       Translated(kClothBoneShift[3], kClothBoneShift[4], kClothBoneShift[5])};
  // The palette for step k: both matrices move along x with the model and the second is lifted
  // along z as well. The bones that carry the collision shapes stay where they are.
  auto palette = [](unsigned k, GrMatrix out[2]) {
    out[0] = Translated(kClothRootStep * k, 0, 0);
    out[1] = Translated(kClothRootStep * k, 0, kClothGroupLift);
  };
  const float* expect[3] = {kClothAfterFirst, kClothAfterSixth, kClothAfterLast};
  const unsigned at[3]   = {0, 5, kClothSteps - 1};
  // e walks the three recorded steps. It becomes 3 in the last pass, after which at[e] is not read
  // again.
  for (unsigned k = 0, e = 0; k < kClothSteps; ++k) {
    GrMatrix pal[2];
    palette(k, pal);
    GrClothPose pose{7, 2, pal, 2, bones};
    ASSERT_TRUE(GrClothStep(cloth, GR_CLOTH_STEP, kClothIterations, pose, kClothForce, kClothDivisor));
    if (k != at[e])
      continue;
    for (uint32_t i = 0; i < n; ++i)
      ExpectNear(c->m_cps[0].cur[i], expect[e][3 * i], expect[e][3 * i + 1], expect[e][3 * i + 2], 2e-4f);
    ++e;
  }
  // A frame of 0.01 s steps at once and is drawn 0.01 s into the next step.
  GrMatrix pal[2];
  palette(kClothSteps, pal);
  GrClothPose pose{7, 2, pal, 2, bones};
  ASSERT_TRUE(GrClothStep(cloth, 0.01f, kClothIterations, pose, kClothForce, kClothDivisor));
  // Whole steps leave the timer at 0. Now 0 - 0.01 falls below zero, so a step runs and adds
  // GR_CLOTH_STEP back.
  EXPECT_FLOAT_EQ(c->m_timeAccum, GR_CLOTH_STEP - 0.01f);
  // Drawing gets the palette one step beyond that of the last step, so the model has moved on
  // since the cloth was stepped.
  palette(kClothSteps + 1, pal);
  std::vector<uint8_t>  out(n * 32);
  std::vector<uint16_t> idx(c->GetIndexCount());
  uint32_t              transformed = 0;
  ASSERT_TRUE(c->OutputVertices(n, out.data(), c->GetVertexFvf(), (uint32_t)idx.size(), idx.data(), pal, nullptr,
                                &transformed, 0));
  EXPECT_EQ(transformed, 1u);
  EXPECT_EQ(0, memcmp(idx.data(), kClothIndices, sizeof kClothIndices));
  for (uint32_t i = 0; i < n; ++i) {
    float v[8];
    memcpy(v, &out[i * 32], 32);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(v[k], kClothOutPositions[3 * i + k], 2e-4f) << i;
      EXPECT_NEAR(v[3 + k], kClothOutNormals[3 * i + k], 2e-3f) << i;
    }
    // Texture coordinates pass through without arithmetic, so they have to match exactly.
    EXPECT_EQ(v[6], kClothVertices[5 * i + 3]);
    EXPECT_EQ(v[7], kClothVertices[5 * i + 4]);
  }
  HandleClose(cloth);
}

// While switched off, a step still returns true but moves nothing: had it run, vertex 2 would
// stand at x = 7. The timer stays at 0 and the reset flag is set.
TEST(GrCloth, SwitchOffStopsStepsAndDrawing) {
  Cloth cloth(kLine, 1, 0, {0, 1, 2});
  ASSERT_TRUE(cloth.handle);
  GrClothEnable(false);
  EXPECT_EQ(cloth.c->GetVertexCount(), 0u);
  EXPECT_EQ(cloth.c->GetIndexCount(), 0u);
  EXPECT_TRUE(cloth.Step(Translated(5, 0, 0), 0.5f, nullptr, 1, 9));
  EXPECT_EQ(cloth.c->m_needsReset, 1u);
  EXPECT_EQ(cloth.c->m_timeAccum, 0.0f);
  ExpectNear(cloth.Cur(2), 2, 0, 0);
  // Has to be reached even when a check above fails, or later tests would run without cloth. The
  // checks since the switch are therefore EXPECT and not ASSERT.
  GrClothEnable(true);
  EXPECT_EQ(cloth.c->GetVertexCount(), 4u);
  EXPECT_EQ(cloth.c->GetIndexCount(), 3u);
}

// Updates and whether each stepped (a step reads the model's user value).
TEST(GrCloth, AtMostOneStepPerThirtiethOfASecond) {
  // Elapsed time is taken off the timer; at zero or below a step runs and adds GR_CLOTH_STEP, and
  // a result still below zero becomes 0. So 0.5 s gives one step, not fifteen: 0 - 0.5 + 0.0333 is
  // negative and the timer ends at 0.
  struct Case {
    std::vector<float> elapsed;
    std::vector<bool>  stepped;
    float              accum;
  } cases[] = {
      {{0.01f, 0.01f}, {true, false}, GR_CLOTH_STEP - 0.01f - 0.01f},
      {{0.5f}, {true}, 0},
      {{0.02f, 0.02f}, {true, true}, 0},  // 0.0133 - 0.02 < 0: steps, accum 0.0133 + ...
      {{0, 0}, {true, false}, GR_CLOTH_STEP},
  };
  // 0.0333 - 0.02 - 0.02 + 0.0333 is about 0.0267: the second step comes late and the next one is
  // due that much sooner.
  cases[2].accum = (GR_CLOTH_STEP - 0.02f) - 0.02f + GR_CLOTH_STEP;
  for (const Case& k : cases) {
    Cloth cloth(kLine, 1);
    for (size_t i = 0; i < k.elapsed.size(); ++i) {
      // Cleared before the call, so a 5 afterwards means that this call stepped.
      cloth.c->m_modelValue = 0;
      ASSERT_TRUE(cloth.Step(Translated(0, 0, 0), k.elapsed[i], nullptr, 1, 5));
      EXPECT_EQ(cloth.c->m_modelValue == 5, k.stepped[i]) << k.elapsed[0] << " call " << i;
    }
    EXPECT_NEAR(cloth.c->m_timeAccum, k.accum, 1e-7f) << k.elapsed[0];
  }
}

// The step squared is 1/900, so a force of -900 lowers the free vertices by about 1. The model's
// shift to (5, 1, 0) gives no push even with a divisor of 0.001, and the locked vertex ignores the
// force.
TEST(GrCloth, FirstStepPlacesTheClothAtRestWhateverTheForce) {
  Cloth cloth(kLine, 1);
  const float force[3] = {0, 0, -900};
  ASSERT_TRUE(cloth.Step(Translated(5, 1, 0), GR_CLOTH_STEP, force, 0.001f));
  float drop = -900 * 0.0011111113f;
  ExpectNear(cloth.Cur(0), 5, 1, 0);
  for (uint32_t i = 1; i < 4; ++i) {
    ExpectNear(cloth.Cur(i), 5 + (float)i, 1, drop, 1e-4f);
    ExpectNear(cloth.Prev(i), cloth.Cur(i).x, cloth.Cur(i).y, cloth.Cur(i).z, 0);
  }
}

// A model that moves more than 40 units jumps: the cloth goes with it at
// rest. Below that the cloth is pushed back against the movement (by
// distance x step / divisor).
TEST(GrCloth, JumpsAbove40UnitsAndPushesBackBelow) {
  // Vertex 3 is free and starts at x = 3. A move of 39 with divisor 1 pushes it back by 39 / 30 =
  // 1.3 to 1.7; divisor 3 makes that 13 / 30, about 0.43.
  struct Case {
    float distance, divisor, expectX;
    bool  rest;
  } cases[] = {
      {41, 1, 3 + 41, true},
      {39, 1, 3 - 39 * GR_CLOTH_STEP, false},
      {39, 3, 3 - 13 * GR_CLOTH_STEP, false},
      {39, 0, 3, true},   // no divisor: no push
      {39, -2, 3, true},
  };
  for (const Case& k : cases) {
    Cloth cloth(kLine, 1);
    // The first step places the cloth. Without it the move below would count as that placement and
    // push nothing.
    ASSERT_TRUE(cloth.Step(Translated(0, 0, 0)));
    ASSERT_TRUE(cloth.Step(Translated(k.distance, 0, 0), GR_CLOTH_STEP, nullptr, k.divisor));
    EXPECT_NEAR(cloth.Cur(3).x, k.expectX, 2e-3f) << k.distance << " " << k.divisor;
    EXPECT_EQ(cloth.Cur(3).x == cloth.Prev(3).x, k.rest || k.distance > 40) << k.distance << " " << k.divisor;
    // The locked vertex follows the model whether it jumps or not.
    ExpectNear(cloth.Cur(0), k.distance, 0, 0);
  }
}

TEST(GrCloth, ScaleOfTheRootScalesRestLengthsOfBothLevels) {
  Cloth cloth(kLine, 1);
  const uint16_t pairs[] = {0, 1, 1, 2, 2, 3};
  const float    lengths[] = {1, 1.5f, 2};
  // Weights and parents come in threes for a vertex the smaller level lacks, here vertex 3, which
  // lies between vertices 1 and 2.
  const float    weights[] = {0.5f, 0.5f, 0};
  const uint16_t parents[] = {1, 2, 0};
  ASSERT_TRUE(GrClothSetConstraints(cloth.handle, 0, 3, pairs, lengths));
  ASSERT_TRUE(GrClothAddLod(cloth.handle, 3, 0, nullptr, weights, parents));
  ASSERT_TRUE(GrClothSetConstraints(cloth.handle, 1, 2, pairs, lengths));
  ASSERT_TRUE(cloth.Step(Translated(0, 0, 0)));
  GrMatrix scaled;
  const float r0[4] = {2, 0, 0, 0}, r1[4] = {0, 2, 0, 0}, r2[4] = {0, 0, 2, 0};
  GrMatrixSetRows(&scaled, r0, r1, r2);
  // The step at scale 1 came first, so the change has to reach lengths already in use: 1, 1.5 and
  // 2 become 2, 3 and 4. Level 1 must follow although it is not the level being stepped.
  ASSERT_TRUE(cloth.Step(scaled));
  for (uint32_t l = 0; l < 2; ++l)
    for (uint32_t i = 0; i < cloth.c->m_cps[l].constraints.Count(); ++i)
      EXPECT_NEAR(cloth.c->m_cps[l].constraints[i].restLength, 2 * lengths[i], 2e-2f) << l << " " << i;
}

// A cylinder along +x from the origin, radius 1: a vertex on its start plane
// is pushed out radially (the estimate 0.5 / ((0.25 + 1) / 2) = 0.8), one
// behind it stays.
TEST(GrCloth, CylinderStartsAtItsPlane) {
  Cloth cloth({{50, 50, 50}, {0, 0.5f, 0}, {-0.1f, 0.5f, 0}}, 1);
  const float center[3] = {0, 0, 0}, axis[3] = {1, 0, 0};
  ASSERT_TRUE(GrClothAddCollision(cloth.handle, GR_CLOTH_COLLIDE_CYLINDER, 0, center, axis, 1));
  ASSERT_TRUE(cloth.Step(Translated(0, 0, 0)));
  ExpectNear(cloth.Cur(1), 0, 0.8f, 0);
  ExpectNear(cloth.Cur(2), -0.1f, 0.5f, 0);
}

TEST(GrCloth, LevelSwitchClampsAndKeepsTimeOnRepeat) {
  Cloth cloth(kLine, 1);
  const float    weights[] = {0.25f, 0.75f, 0};
  const uint16_t parents[] = {1, 2, 0};
  ASSERT_TRUE(GrClothAddLod(cloth.handle, 3, 3, std::vector<uint16_t>{0, 1, 2}.data(), weights, parents));
  ASSERT_TRUE(cloth.Step(Translated(0, 0, 0), 0.01f));
  // There is no level 5, so the request ends at level 1, the last one. The change clears the
  // timer, which makes the next update step at once.
  GrClothSetLod(cloth.handle, 5);
  EXPECT_EQ(cloth.c->m_lodLevel, 1u);
  EXPECT_EQ(cloth.c->m_timeAccum, 0.0f);
  EXPECT_EQ(cloth.c->GetVertexCount(), 3u);
  ASSERT_TRUE(cloth.Step(Translated(0, 0, 0), 0.01f));
  float accum = cloth.c->m_timeAccum;
  // Asking for the level already in use must keep the timer, or a caller that sets the level
  // before each update would force a step each time.
  GrClothSetLod(cloth.handle, 1);
  EXPECT_EQ(cloth.c->m_timeAccum, accum);
  // Vertex 3 had x = 3 in level 0 before; 1.75 shows that the old position is not taken up again.
  GrClothSetLod(cloth.handle, 0);
  // The vertex level 1 lacks starts between its parents, at rest.
  ExpectNear(cloth.Cur(3), 0.25f * 1 + 0.75f * 2, 0, 0);
  ExpectNear(cloth.Prev(3), 1.75f, 0, 0);
}

TEST(GrCloth, DoubleSidedDrawsTheBackReversed) {
  Cloth cloth({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1, GR_CLOTH_DOUBLE_SIDED, {0, 1, 2});
  ASSERT_TRUE(cloth.handle);
  EXPECT_EQ(cloth.c->GetVertexCount(), 6u);
  ASSERT_EQ(cloth.c->GetIndexCount(), 6u);
  // The back vertices follow the three front ones, so the back of 0 1 2 is 3 4 5 in reverse order.
  const uint16_t expect[] = {0, 1, 2, 5, 4, 3};
  EXPECT_EQ(0, memcmp(cloth.c->m_ib[0].Ptr(), expect, sizeof expect));
  ASSERT_TRUE(cloth.Step(Translated(0, 0, 0)));
  GrMatrix             id = Translated(0, 0, 0);
  std::vector<float>   out(6 * 8);
  uint16_t             idx[6];
  uint32_t             transformed;
  ASSERT_TRUE(cloth.c->OutputVertices(6, out.data(), cloth.c->GetVertexFvf(), 6, idx, &id, nullptr, &transformed, 0));
  // Floats 3 to 5 are the normal, which the back negates; position and texture coordinates are the
  // same on both sides.
  for (int v = 0; v < 3; ++v)
    for (int k = 0; k < 8; ++k)
      EXPECT_EQ(out[(3 + v) * 8 + k], k >= 3 && k < 6 ? 0 - out[v * 8 + k] : out[v * 8 + k]) << v << " " << k;
  EXPECT_NEAR(out[5], 1, 1e-6f);  // (1,0,0) x (0,1,0)

  std::vector<GrPoint3> big(GR_CLOTH_MAX_DOUBLE_SIDED + 1, GrPoint3{0, 0, 0});
  EXPECT_FALSE(Cloth(big, 1, GR_CLOTH_DOUBLE_SIDED).handle);
  big.pop_back();
  EXPECT_TRUE(Cloth(big, 1, GR_CLOTH_DOUBLE_SIDED).handle);
}

TEST(GrCloth, NullGroupsLockToBoneZero) {
  Cloth cloth(kLine, 2);
  Pose  pose(Translated(1, 0, 0));
  // Matrix 1 would lift a vertex to y = 9. Vertex 1 ends at (2, 0, 0) without groups and at (1, 9,
  // 0) once its group names this matrix.
  pose.palette.push_back(Translated(0, 9, 0));
  ASSERT_TRUE(GrClothStep(cloth.handle, GR_CLOTH_STEP, 1, pose.Get(), nullptr, 1));
  ExpectNear(cloth.Cur(0), 1, 0, 0);
  ExpectNear(cloth.Cur(1), 2, 0, 0);
  const uint32_t groups[] = {0, 1};
  Cloth          grouped(kLine, 2, 0, {}, groups);
  ASSERT_TRUE(GrClothStep(grouped.handle, GR_CLOTH_STEP, 1, pose.Get(), nullptr, 1));
  ExpectNear(grouped.Cur(1), 1, 9, 0);
}

// A box of a cloth under a rotated, unevenly scaled root holds every vertex
// in the root's space.
TEST(GrCloth, BoundHoldsTheClothUnderRotation) {
  Cloth       cloth({{0, 0, 0}, {4, 1, 0}, {-3, 2, 1}, {1, -5, 2}}, 1);
  // A turn of 45 degrees whose rows have the lengths 1, 2 and 0.5.
  const float r0[4] = {0.7071f, -0.7071f, 0, 3}, r1[4] = {1.4142f, 1.4142f, 0, -1}, r2[4] = {0, 0, 0.5f, 2};
  GrMatrix    root;
  GrMatrixSetRows(&root, r0, r1, r2);
  ASSERT_TRUE(cloth.Step(root));
  // The bounds are kept in the root's space, while Cur gives positions with the root applied, so
  // the points go back through the inverse.
  GrMatrix inv = root;
  GrMatrixInverse(&inv);
  const GrBound& b = cloth.c->m_bounds;
  for (uint32_t i = 0; i < 4; ++i) {
    const GrPoint3& p = cloth.Cur(i);
    float           q[3];
    for (int r = 0; r < 3; ++r)
      q[r] = inv.m[r][0] * p.x + inv.m[r][1] * p.y + inv.m[r][2] * p.z + inv.m[r][3];
    EXPECT_LE(std::fabs(q[0] - b.center.x), b.m_boxExtent.x + 1e-3f) << i;
    EXPECT_LE(std::fabs(q[1] - b.center.y), b.m_boxExtent.y + 1e-3f) << i;
    EXPECT_LE(std::fabs(q[2] - b.center.z), b.m_boxExtent.z + 1e-3f) << i;
  }
}

// Descriptions and parameters from a model file that do not fit are refused.
TEST(GrCloth, RefusesWhatDoesNotFit) {
  std::vector<float> v(4 * 5, 0);
  const uint16_t     badTri[] = {0, 1, 4};
  EXPECT_FALSE(GrClothCreate(1, 4, v.data(), 3, badTri, 1, nullptr, 0, nullptr, 0, nullptr, 0));
  EXPECT_FALSE(GrClothCreate(1, 4, v.data(), 2, badTri, 1, nullptr, 0, nullptr, 0, nullptr, 0));
  EXPECT_FALSE(GrClothCreate(1, 4, v.data(), 0, nullptr, 5, nullptr, 0, nullptr, 0, nullptr, 0));
  // The number of texture sets runs from 1 to 4, so 0 and 5 are both refused.
  EXPECT_FALSE(GrClothCreate(0, 4, v.data(), 0, nullptr, 1, nullptr, 0, nullptr, 0, nullptr, 0));
  EXPECT_FALSE(GrClothCreate(5, 4, v.data(), 0, nullptr, 1, nullptr, 0, nullptr, 0, nullptr, 0));

  Cloth          cloth(kLine, 1);
  const uint16_t far[] = {0, 4};
  const float    one[] = {1};
  EXPECT_FALSE(GrClothSetConstraints(cloth.handle, 0, 1, far, one));
  EXPECT_FALSE(GrClothSetConstraints(cloth.handle, 1, 1, kClothPairs, one));  // no level 1 yet
  // Three values for a missing vertex: a level of 2 lacks two of the four and takes 6, a level of
  // 3 takes 3, hence the + 3 below.
  const float    w[6] = {};
  const uint16_t beyond[6] = {0, 1, 3, 0, 1, 2};
  EXPECT_FALSE(GrClothAddLod(cloth.handle, 2, 0, nullptr, w, beyond));  // parent 3 of a 2-vertex level
  EXPECT_FALSE(GrClothAddLod(cloth.handle, 0, 0, nullptr, w, beyond));
  EXPECT_FALSE(GrClothAddLod(cloth.handle, 2, 3, badTri, w, beyond + 3));
  EXPECT_TRUE(GrClothAddLod(cloth.handle, 3, 0, nullptr, w, beyond + 3));
  // The call that has just succeeded is refused when it is repeated.
  EXPECT_FALSE(GrClothAddLod(cloth.handle, 3, 0, nullptr, w, beyond + 3));
  // Vertex 3 exists in level 0 but not in the three-vertex level 1.
  EXPECT_FALSE(GrClothSetConstraints(cloth.handle, 1, 1, std::vector<uint16_t>{0, 3}.data(), one));
  EXPECT_FALSE(GrClothSetSoftLock(cloth.handle, 3, w));  // bones only for the locked vertex
  const float c3[3] = {0, 0, 0}, zero[3] = {0, 0, 0};
  EXPECT_FALSE(GrClothAddCollision(cloth.handle, 3, 0, c3, c3, 1));
  EXPECT_FALSE(GrClothAddCollision(cloth.handle, GR_CLOTH_COLLIDE_CYLINDER, 0, c3, zero, 1));
  EXPECT_FALSE(GrClothAddCollision(cloth.handle, GR_CLOTH_COLLIDE_SPHERE, 0, c3, c3, 0));

  Cloth soft(kLine, 1, GR_CLOTH_SOFT_LOCK);
  // The count has to be that of the free vertices: 4 less 1 locked is 3.
  EXPECT_FALSE(GrClothSetSoftLock(soft.handle, 2, w));
  EXPECT_TRUE(GrClothSetSoftLock(soft.handle, 3, w));

  // Bones beyond the palette: no step; a shape's bone beyond the model's is skipped.
  const uint32_t groups[] = {3};
  Cloth          grouped(kLine, 1, 0, {}, groups);
  EXPECT_FALSE(grouped.Step(Translated(0, 0, 0)));
  const float axis[3] = {0, 0, 1};
  // A radius of 100 would reach vertex 3 if the shape took part, so its staying at x = 3 shows
  // that it did not.
  ASSERT_TRUE(GrClothAddCollision(cloth.handle, GR_CLOTH_COLLIDE_SPHERE, 9, c3, axis, 100));
  EXPECT_TRUE(cloth.Step(Translated(0, 0, 0)));
  ExpectNear(cloth.Cur(3), 3, 0, 0);
  // Before a step nothing is known of the palette it would be drawn with.
  Cloth    fresh(kLine, 1);
  GrMatrix id = Translated(0, 0, 0);
  uint32_t t;
  std::vector<float> out(4 * 8);
  EXPECT_FALSE(fresh.c->OutputVertices(4, out.data(), fresh.c->GetVertexFvf(), 0, nullptr, &id, nullptr, &t, 0));
  // Without a model there is no pose.
  EXPECT_FALSE(GrClothUpdate(cloth.handle, 0.1f, 1, nullptr, 0, nullptr, 1));
}

TEST(GrCloth, WritersAreRegisteredByCountAndFace) {
  EXPECT_EQ(GrClothWriterRegistry().Count(), 8u);
  for (uint32_t n = 1; n <= 4; ++n)
    for (uint32_t back = 0; back < 2; ++back) {
      const CGrClothWriter* w = GrClothFindWriter(n, back);
      ASSERT_TRUE(w);
      // Hashes coincide: one set with a back and two sets without both give 2. A lookup therefore
      // has to compare the count and the face too.
      EXPECT_EQ(w->Hash(), back ? n << 1 : n);
    }
  EXPECT_FALSE(GrClothFindWriter(5, 0));
}
