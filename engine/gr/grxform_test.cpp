/*
 * Checks the per-transform matrix stacks and what is derived from them: the projection's companion
 * matrix, unprojection, view and projection states, occluder planes and model matrix layouts. The
 * stacks are reached through free functions, so they outlive a single test, and the fixture resets
 * them around each one. Plain stack tests run without a device, while those that build a state
 * call Create() first. Tests usually set a view and a projection, then compare the results with
 * table values, hand-worked numbers or a trip there and back. Invalid arguments come in two kinds:
 * asserted ones are caught by death tests, and degenerate projections must be ignored without a
 * trace.
 */
#include <cmath>
#include <random>

#include "engine/gr/grmatrixtest.h"
#include "engine/gr/grtest.h"

using namespace GrMatrixVectors;

namespace {

// Resets the stacks inside the base fixture's lifetime: after its SetUp and before its TearDown.
// Without both resets, matrices or marks left by one test would become the starting state of the
// next.
struct GrTransforms : GrFixture {
  void SetUp() override {
    GrFixture::SetUp();
    IGrTransformResetForTest();
  }
  void TearDown() override {
    IGrTransformResetForTest();
    GrFixture::TearDown();
  }
};

// Three rows of four, as GrMatrix stores them, with the translation in the fourth column; the
// bottom row 0 0 0 1 is implied.
const float kIdentity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

// top x companion top, which must stay the identity.
void ExpectCompanionIsInverse(float tol) {
  GrMatrix p;
  GrMatrixMultiply(&p, *GrTransformGetMatrix(GR_TRANSFORM_PROJECTION), *IGrTransformGetCompanion());
  ExpectNear(&p.m[0][0], kIdentity, 12, tol);
}

GrPoint3 P(const float v[3]) { return GrPoint3{v[0], v[1], v[2]}; }

}  // namespace

TEST_F(GrTransforms, MarksAndSlotsHaveTheirLimits) {
  // After a reset each transform's top is exactly the identity, hence the tolerance of 0.
  for (unsigned t = 0; t < GR_TRANSFORMS; ++t)
    ExpectNear(&GrTransformGetMatrix(t)->m[0][0], kIdentity, 12, 0);
  // 29 marks fit and the 30th push asserts. A death test runs its statement in a child process, so
  // this process still holds 29 marks for the pop that follows.
  for (int i = 0; i < 29; ++i)
    GrTransformPush(GR_TRANSFORM_WORLD);
  EXPECT_DEATH(GrTransformPush(GR_TRANSFORM_WORLD), "m_pushIndex != PUSH_COUNT");
  // Pop returns the slot index of the new top: 0 here, because pushes alone had not moved the top
  // away from the first matrix.
  EXPECT_EQ(0u, GrTransformPop(GR_TRANSFORM_WORLD, 29));
  // A pop must name at least one mark and no more than are held; none are left at this point.
  EXPECT_DEATH(GrTransformPop(GR_TRANSFORM_WORLD, 0), "popCount");
  EXPECT_DEATH(GrTransformPop(GR_TRANSFORM_WORLD, 1), "m_pushIndex >= popCount");

  // Rotations are not merged, so each takes a slot. Slot 0 plus 95 rotations fill 96 slots, and
  // the next one asserts.
  for (int i = 0; i < 95; ++i)
    GrTransformRotate(GR_TRANSFORM_WORLD, 0.1f, GrPoint3{0, 0, 1});
  EXPECT_DEATH(GrTransformRotate(GR_TRANSFORM_WORLD, 0.1f, GrPoint3{0, 0, 1}), "m_matrixIndex != MATRIX_COUNT");
  GrTransformIdentity(GR_TRANSFORM_WORLD);
  GrTransformPush(GR_TRANSFORM_WORLD);
  EXPECT_EQ(1u, GrTransformPop(GR_TRANSFORM_WORLD, 1));  // identity took slot 1 above mark 0

  // A translate right after a push takes a new slot; the next one changes it
  // in place.
  GrTransformPush(GR_TRANSFORM_WORLD);
  // Keeps the address as well as the contents, since comparing addresses is how the test tells a
  // new slot from a change in place.
  const GrMatrix* pushed = GrTransformGetMatrix(GR_TRANSFORM_WORLD);
  GrTransformTranslate(GR_TRANSFORM_WORLD, GrPoint3{1, 2, 3});
  const GrMatrix* moved = GrTransformGetMatrix(GR_TRANSFORM_WORLD);
  EXPECT_EQ(pushed + 1, moved);
  // The matrix under the mark must keep its old translation, or a pop would return to a changed
  // matrix.
  EXPECT_EQ(0, pushed->m[0][3]);
  GrTransformTranslate(GR_TRANSFORM_WORLD, GrPoint3{1, 0, 0});
  EXPECT_EQ(moved, GrTransformGetMatrix(GR_TRANSFORM_WORLD));
  // The two translations add up in the same slot: 1 + 1 = 2.
  EXPECT_EQ(2, moved->m[0][3]);
  GrTransformRestore(GR_TRANSFORM_WORLD, 1);  // back to the pushed matrix, pushed again
  EXPECT_EQ(pushed, GrTransformGetMatrix(GR_TRANSFORM_WORLD));
  EXPECT_EQ(1u, GrTransformPop(GR_TRANSFORM_WORLD, 1));
}

TEST_F(GrTransforms, ScaleAssertionsDependOnTheTransform) {
  // Texture and perturb matrices accept zero and negative scales, which the world transform
  // rejects below.
  GrTransformScaleUniform(GR_TRANSFORM_TEXTURE, 0);
  GrTransformScale(GR_TRANSFORM_PERTURB, GrPoint3{-1, 1, 1});
  EXPECT_EQ(-1, GrTransformGetMatrix(GR_TRANSFORM_PERTURB)->m[0][0]);
  EXPECT_EQ(GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE, GrTransformGetMatrix(GR_TRANSFORM_PERTURB)->flags);
  EXPECT_DEATH(GrTransformScaleUniform(GR_TRANSFORM_WORLD, 0), "scale > 0");
  // The upper limit is exclusive, so exactly 10000 already fails.
  EXPECT_DEATH(GrTransformScaleUniform(GR_TRANSFORM_WORLD, 10000), "scale < 10000.0f");
  EXPECT_DEATH(GrTransformScale(GR_TRANSFORM_WORLD, GrPoint3{-1, 1, 1}), "scale.x > 0");
  // The view refuses scaling altogether, even by a harmless factor of 1.
  EXPECT_DEATH(GrTransformScale(GR_TRANSFORM_VIEW, GrPoint3{1, 1, 1}), "transform != GR_TRANSFORM_VIEW");
  EXPECT_DEATH(GrTransformScaleTranslate(GR_TRANSFORM_WORLD, GrPoint3{1, 0, 1}, GrPoint3{}), "scale.y > 0");
  // The axis must be close to unit length. (1, 1, 0) has a squared length of 2, which is 1 away
  // from the target where 0.02 is allowed.
  EXPECT_DEATH(GrTransformRotate(GR_TRANSFORM_WORLD, 1, GrPoint3{1, 1, 0}), "fabs\\(magSq - 1.0f\\) < 0.02f");
  EXPECT_DEATH(GrTransformLookAt(GR_TRANSFORM_VIEW, GrPoint3{}, GrPoint3{1, 0, 0}, GrPoint3{0, 0, 2}),
               "fabs\\(upMag - 1.0f\\) < 0.01f");
  // Factors that differ by 0.001 still count as uniform, so the non-uniform flag stays clear.
  GrTransformScale(GR_TRANSFORM_WORLD, GrPoint3{2, 2.001f, 2});
  EXPECT_EQ(GR_MATRIX_SCALE, GrTransformGetMatrix(GR_TRANSFORM_WORLD)->flags);
}

// Applies random chains of operations to the projection and checks after every step that the
// companion was updated to match. The inputs are kept away from singular or degenerate values,
// because the inverse must exist and a rejected call would test nothing.
TEST_F(GrTransforms, TheCompanionStaysTheProjectionsInverse) {
  std::mt19937                          rng(5);
  std::uniform_real_distribution<float> u(-1, 1);
  const float                           offset[2] = {0.1f, -0.2f}, scale[2] = {1.5f, 0.5f};
  for (int round = 0; round < 40; ++round) {
    // Starting from the identity below the mark means the top later equals exactly what was
    // gathered since the push.
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    for (int step = 0; step < 6; ++step) {
      switch (rng() % 10) {
        case 0:
          GrTransformTranslate(GR_TRANSFORM_PROJECTION, GrPoint3{u(rng), u(rng), u(rng)});
          break;
        case 1: {
          // z lies between 1 and 3, so the length is at least 1 and the division below gives a
          // valid unit axis.
          GrPoint3 a = {u(rng), u(rng), u(rng) + 2};
          float    n = sqrtf(a.x * a.x + a.y * a.y + a.z * a.z);
          GrTransformRotate(GR_TRANSFORM_PROJECTION, u(rng) * 3, GrPoint3{a.x / n, a.y / n, a.z / n});
          break;
        }
        case 2:
          // Factors fall between 0.5 and 2.5: positive, as the assertions demand, and far enough
          // from zero to keep the inverse accurate.
          GrTransformScale(GR_TRANSFORM_PROJECTION, GrPoint3{u(rng) + 1.5f, u(rng) + 1.5f, u(rng) + 1.5f});
          break;
        case 3:
          GrTransformScaleTranslate(GR_TRANSFORM_PROJECTION, GrPoint3{u(rng) + 1.5f, 1, 2},
                                    GrPoint3{u(rng), u(rng), 0});
          break;
        case 4:
          // The random shifts cannot empty the rectangle: the first value stays below -1 against
          // 3, and the last stays at 0 or above against -1.
          GrTransformFrustum(GR_TRANSFORM_PROJECTION, MathRect{-2 + u(rng), -1, 3, 1 + u(rng)}, 50);
          break;
        case 5:
          GrTransformOrtho(GR_TRANSFORM_PROJECTION, MathRect{-2, -1 + u(rng), 3 + u(rng), 1}, 10);
          break;
        case 6:
          GrTransformCrop(GR_TRANSFORM_PROJECTION, MathRect{-1, -1, 1, 1}, MathRect{0, 0, 1, 2}, offset, scale,
                          rng() & 1);
          break;
        case 7:
          GrTransformScaleUniform(GR_TRANSFORM_PROJECTION, u(rng) + 1.5f);
          break;
        case 8:
          // The eye stays within 1 of the origin, so it cannot meet the target, nor can the line
          // of sight become parallel to the up vector.
          GrTransformLookAt(GR_TRANSFORM_PROJECTION, GrPoint3{u(rng), u(rng), u(rng)}, GrPoint3{5, 6, 7},
                            GrPoint3{0, 0, 1});
          break;
        case 9: {
          // The left 3x3 part is a quarter turn about z with determinant 1, so the product stays
          // invertible whatever the fourth column holds.
          const float r0[4] = {0, 1, 0, u(rng)}, r1[4] = {-1, 0, 0, 2}, r2[4] = {0, 0, 1, 3};
          GrTransformMultiply(GR_TRANSFORM_PROJECTION, r0, r1, r2);
          break;
        }
      }
      ExpectCompanionIsInverse(1e-3f);
    }
    // Odd rounds leave by a plain pop and even rounds by the inverse pop; the companion must match
    // the new top after either.
    if (round & 1) {
      GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    } else {
      // The inverse of what the push gathered; the companion follows.
      GrMatrix gathered = *GrTransformGetMatrix(GR_TRANSFORM_PROJECTION), p;
      GrTransformPopInverse(GR_TRANSFORM_PROJECTION);
      GrMatrixMultiply(&p, *GrTransformGetMatrix(GR_TRANSFORM_PROJECTION), gathered);
      ExpectNear(&p.m[0][0], kIdentity, 12, 1e-3f);
    }
    ExpectCompanionIsInverse(1e-3f);
  }
}

// The matrix below the mark is a translation here, not the identity, which shows that the new top
// is the inverse of the gathered part alone. Had T(5) been multiplied in, the final product would
// not be the identity.
TEST_F(GrTransforms, PopInverseOfOtherTransforms) {
  GrTransformTranslate(GR_TRANSFORM_WORLD, GrPoint3{5, 0, 0});
  GrTransformPush(GR_TRANSFORM_WORLD);
  GrTransformRotate(GR_TRANSFORM_WORLD, 0.7f, GrPoint3{0, 1, 0});
  GrTransformScale(GR_TRANSFORM_WORLD, GrPoint3{1, 2, 3});
  GrTransformTranslate(GR_TRANSFORM_WORLD, GrPoint3{1, 2, 3});
  GrMatrix m = *GrTransformGetMatrix(GR_TRANSFORM_WORLD), gathered, p;
  GrTransformPopInverse(GR_TRANSFORM_WORLD);
  // m = T(5) x gathered: the new top undoes gathered.
  GrMatrix t5;
  GrMatrixIdentity(&t5);
  // t5 holds the translation by -5, the inverse of T(5), so multiplying it on the left of m strips
  // the part from before the push.
  t5.m[0][3] = -5;
  GrMatrixMultiply(&gathered, t5, m);
  GrMatrixMultiply(&p, *GrTransformGetMatrix(GR_TRANSFORM_WORLD), gathered);
  ExpectNear(&p.m[0][0], kIdentity, 12, 1e-4f);
}

TEST_F(GrTransforms, PerspectivesAndFieldOfViewConversionsMatchNumpy) {
  for (const PerspectiveCase& c : kPerspectiveCases) {
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, c.fov, c.far, c.aspect, (EGrPerspectiveType)c.type);
    const GrMatrix* m = GrTransformGetMatrix(GR_TRANSFORM_PROJECTION);
    ExpectNear(&m->m[0][0], c.rows, 12, 1e-5f);
    // A perspective is stored as a plain non-uniform scale; the divide by depth enters with the
    // device matrix.
    EXPECT_EQ(GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE, m->flags);
    ExpectCompanionIsInverse(1e-4f);
  }
  for (const FovCase& c : kFovCases)
    EXPECT_NEAR(c.expected, GrTransformConvertFov(c.fov, c.aspect, (EGrPerspectiveType)c.from,
                                                  (EGrPerspectiveType)c.to), 1e-5f);
  // The diagonal clamps the aspect at 16:9 for the height only.
  float t169[2], t2[2];
  GrTransformIdentity(GR_TRANSFORM_PROJECTION);
  // An aspect of 16:9 sits exactly on the clamp and 2.0 lies past it, so both give the same height
  // tangent, in element 1. The width in element 0 still uses the full aspect, hence twice the
  // height at 2.0.
  GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.2f, 100, 16.0f / 9, GR_PERSPECTIVE_DIAGONAL);
  GrTransformGetFovTangents(t169);
  GrTransformIdentity(GR_TRANSFORM_PROJECTION);
  GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.2f, 100, 2.0f, GR_PERSPECTIVE_DIAGONAL);
  GrTransformGetFovTangents(t2);
  EXPECT_FLOAT_EQ(t169[1], t2[1]);
  EXPECT_FLOAT_EQ(2 * t2[1], t2[0]);
  EXPECT_DEATH(GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1, 100, 1, (EGrPerspectiveType)3),
               "No valid case for switch variable 'EGrPerspectiveType'");
  EXPECT_DEATH(GrTransformFrustum(GR_TRANSFORM_VIEW, MathRect{-1, -1, 1, 1}, 10), "transform != GR_TRANSFORM_VIEW");
}

TEST_F(GrTransforms, DegenerateProjectionsLeaveTheStackAsItWas) {
  // Begins with a real projection rather than the identity, so that a call which wrongly reset the
  // matrix would be noticed.
  GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1, 100, 1.5f, GR_PERSPECTIVE_VERTICAL);
  const GrMatrix* before = GrTransformGetMatrix(GR_TRANSFORM_PROJECTION);
  GrMatrix        saved  = *before;
  const float     one[2] = {1, 1}, zero[2] = {0, 0};
  // Each call has one fault: an empty or infinite rectangle, a far distance of zero, a NaN or
  // infinite argument, or a zero crop scale.
  GrTransformFrustum(GR_TRANSFORM_PROJECTION, MathRect{1, -1, 1, 1}, 100);
  GrTransformFrustum(GR_TRANSFORM_PROJECTION, MathRect{-1, -1, 1, 1}, 0);
  GrTransformFrustum(GR_TRANSFORM_PROJECTION, MathRect{-1, -1, 1, INFINITY}, 10);
  GrTransformOrtho(GR_TRANSFORM_PROJECTION, MathRect{0, 0, 10, 0}, 1);
  GrTransformOrtho(GR_TRANSFORM_PROJECTION, MathRect{0, 0, 10, 10}, NAN);
  GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1, 100, NAN, GR_PERSPECTIVE_VERTICAL);
  GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1, 100, INFINITY, GR_PERSPECTIVE_DIAGONAL);
  GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1, 0, 1, GR_PERSPECTIVE_HORIZONTAL);
  GrTransformPerspective(GR_TRANSFORM_PROJECTION, NAN, 10, 1, GR_PERSPECTIVE_HORIZONTAL);
  GrTransformCrop(GR_TRANSFORM_PROJECTION, MathRect{0, 0, 0, 1}, MathRect{0, 0, 1, 1}, zero, one, true);
  GrTransformCrop(GR_TRANSFORM_PROJECTION, MathRect{0, 0, 1, 1}, MathRect{0, 0, 1, 1}, zero, zero, false);
  // The same address shows that no slot was taken, but a change in place would pass this check, so
  // the bytes are compared too.
  EXPECT_EQ(before, GrTransformGetMatrix(GR_TRANSFORM_PROJECTION));
  EXPECT_EQ(0, memcmp(&saved, before, sizeof(saved)));
  // The companion must also be untouched; updating it before rejecting the input would break the
  // pair.
  ExpectCompanionIsInverse(1e-4f);
}

TEST_F(GrTransforms, UnprojectionAndPickRaysMatchNumpy) {
  for (const UnprojectCase& c : kUnprojectCases) {
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, P(c.eye), P(c.target), GrPoint3{0, 0, 1});
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, c.fov, c.far, c.aspect, GR_PERSPECTIVE_VERTICAL);
    GrPoint3 nearPoint, farPoint, ray;
    GrTransformUnprojectPoint(&nearPoint, c.x, c.y, false);
    GrTransformUnprojectPoint(&farPoint, c.x, c.y, true);
    GrTransformGetPickRay(&ray, c.x, c.y);
    ExpectNear(&nearPoint.x, c.nearPoint, 3, 1e-5f);
    ExpectNear(&farPoint.x, c.farPoint, 3, 1e-5f);
    ExpectNear(&ray.x, c.ray, 3, 5e-3f);
    // Points through the view and back.
    GrPoint3 p[2] = {farPoint, ray};
    GrTransformPoints(GR_TRANSFORM_VIEW, false, 1, p);
    GrTransformVectors(GR_TRANSFORM_VIEW, false, 1, p + 1);
    // View-space z is the distance along the line of sight, so a point on the far plane has z
    // equal to far.
    EXPECT_NEAR(c.far, p[0].z, c.far * 1e-4f);
    GrTransformPoints(GR_TRANSFORM_PROJECTION, false, 1, p);
    // At the far plane the stored projection gives the screen position without a divide, and z
    // comes out as 1.
    EXPECT_NEAR(c.x, p[0].x, 1e-4f);
    EXPECT_NEAR(1, p[0].z, 1e-4f);
    // The flag true applies the inverse. The projection has to be undone before the view, the
    // reverse of the order above.
    GrTransformPoints(GR_TRANSFORM_PROJECTION, true, 1, p);
    GrTransformPoints(GR_TRANSFORM_VIEW, true, 1, p);
    GrTransformVectors(GR_TRANSFORM_VIEW, true, 1, p + 1);
    ExpectNear(&p[0].x, c.farPoint, 3, 1e-5f);
    ExpectNear(&p[1].x, c.ray, 3, 5e-3f);
  }
}

TEST_F(GrTransforms, DeviceProjectionMatchesNumpy) {
  for (const DeviceCase& c : kDeviceCases) {
    float d[16];
    IGrProjectionToDevice(Rows(c.m), d);
    ExpectNear(d, c.d, 16, 1e-5f);
    // With d[11] = 1 and d[15] = 0, w is taken from z, which makes the device divide by depth.
    EXPECT_EQ(1, d[11]);
    EXPECT_EQ(0, d[15]);
  }
  // Depth runs from 0 at far / 1024 to 1 at far.
  GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1, 800, 1, GR_PERSPECTIVE_VERTICAL);
  // The first point lies at 800 / 1024 = 0.78125, the near distance that follows from far.
  float p[2][4] = {{0, 0, 800.0f / 1024, 1}, {0, 0, 800, 1}};
  GrTransformProjectPoints(2, p);
  // GrTransformProjectPoints leaves the results homogeneous, so the caller divides by w.
  EXPECT_NEAR(0, p[0][2] / p[0][3], 1e-5f);
  EXPECT_NEAR(1, p[1][2] / p[1][3], 1e-5f);
}

TEST_F(GrTransforms, StatesAreBuiltOnDemandAndKeptByTheirHolders) {
  Create();
  const DdiCallbacks* cb = DdiRec::Callbacks(Id());
  // The material callbacks start at slot 23, so slot 38 is entry 15. The cast must match the
  // callback's real signature: an id in, then view, projection and eye out.
  auto slot38 = reinterpret_cast<void (*)(uint32_t, float*, float*, float*)>(cb->material[38 - 23]);
  ASSERT_TRUE(slot38);

  GrTransformLookAt(GR_TRANSFORM_VIEW, GrPoint3{10, 20, 30}, GrPoint3{10, 120, 30}, GrPoint3{0, 0, 1});
  GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.2f, 1000, 1.5f, GR_PERSPECTIVE_VERTICAL);
  CIGrTransformState* a = IGrTransformGetState();
  // With nothing changed in between, the same state is handed out again.
  EXPECT_EQ(a, IGrTransformGetState());
  EXPECT_EQ(DDI_ID_TRANSFORM, a->m_type);
  // The id is copied because the release further down overwrites a->m_id.
  uint32_t aId = a->m_id;
  __atomic_add_fetch(&a->m_refCount, 1, __ATOMIC_SEQ_CST);  // a model captures it

  // Frustum: the eye, the far corners, planes with everything inside negative.
  const GrPlane*  planes;
  const GrPoint3* points;
  IGrTransformStateGetFrustum(a, &planes, &points);
  EXPECT_NEAR(10, points[0].x, 1e-3f);
  EXPECT_NEAR(20, points[0].y, 1e-3f);
  float depth = a->m_depth;
  // The depth is the span from near to far: 1000 - 1000 / 1024 = 999.02.
  EXPECT_NEAR(1000 - 1000.0f / 1024, depth, 0.01f);
  // The view looks along +y from y = 20, so these points lie 480 and 1080 ahead, on either side of
  // the far distance of 1000.
  const GrPoint3 inside = {12, 500, 31}, beyond = {10, 1100, 30};
  auto dist = [](const GrPlane& p, const GrPoint3& q) { return p.nx * q.x + p.ny * q.y + p.nz * q.z + p.d; };
  // Planes 0 to 3 are the sides, each through the eye and far corner k + 1. Plane 4 is the far
  // plane, tested at two opposite corners.
  for (int k = 0; k < 5; ++k) {
    EXPECT_LT(dist(planes[k], inside), 0) << k;
    EXPECT_NEAR(0, dist(planes[k], points[k < 4 ? 0 : 1]), 0.5f) << k;  // sides pass the eye
    EXPECT_NEAR(0, dist(planes[k], points[k < 4 ? k + 1 : 3]), 0.5f) << k;
  }
  EXPECT_GT(dist(planes[4], beyond), 0);

  // The back end reads the matrices by id.
  float view[16], proj[16], eye[3];
  slot38(aId, view, proj, eye);
  EXPECT_NEAR(10, eye[0], 1e-3f);
  EXPECT_NEAR(30, eye[2], 1e-3f);
  EXPECT_EQ(1, proj[11]);
  EXPECT_EQ(0, proj[15]);
  EXPECT_EQ(1, view[15]);

  // Any change of the projection or view makes a new state; the captured one
  // keeps its matrices.
  GrTransformPush(GR_TRANSFORM_VIEW);
  // A push alone leaves the view's values as they were, yet it still counts as a change. The extra
  // reference on a keeps it from being recycled, so b is another object with another id.
  CIGrTransformState* b = IGrTransformGetState();
  EXPECT_NE(a, b);
  EXPECT_NE(aId, b->m_id);
  EXPECT_EQ(aId, a->m_id);
  uint32_t bId = b->m_id;
  GrTransformOrtho(GR_TRANSFORM_PROJECTION, MathRect{-1, -1, 1, 1}, 10);
  CIGrTransformState* c = IGrTransformGetState();
  EXPECT_EQ(b, c);  // recycled from the spare list; its id was freed and taken again
  EXPECT_EQ(bId, c->m_id);
  slot38(c->m_id, view, proj, eye);
  // An orthographic projection has a constant w of 1, so proj[3] and proj[15] differ from the
  // perspective case above.
  EXPECT_EQ(0, proj[3]);
  EXPECT_EQ(1, proj[15]);
  // The device layout is transposed: the fourth column of the stored matrix becomes elements 12 to
  // 14.
  EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_PROJECTION)->m[0][3], proj[12]);

  // The capture's release puts it on the spare list, reused first in first.
  IGrTransformReleaseState(a);
  EXPECT_EQ(DDI_INVALID_ID, a->m_id);
  GrTransformPop(GR_TRANSFORM_VIEW, 1);
  // The pop retires c behind a on the spare list, so a comes out first. The next push retires a
  // behind c, and c is taken in turn.
  EXPECT_EQ(a, IGrTransformGetState());
  GrTransformPush(GR_TRANSFORM_VIEW);
  EXPECT_EQ(c, IGrTransformGetState());
  GrTransformPop(GR_TRANSFORM_VIEW, 1);
  EXPECT_DEATH(slot38(aId + 100, view, proj, eye), "ptr");
}

TEST_F(GrTransforms, OccludersHideWhatLiesBehindThem) {
  Create();
  GrTransformLookAt(GR_TRANSFORM_VIEW, GrPoint3{0, 0, 0}, GrPoint3{0, 100, 0}, GrPoint3{0, 0, 1});
  GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.2f, 1000, 1, GR_PERSPECTIVE_VERTICAL);
  // A wall across the view at y = 100, 100 wide and high.
  for (bool reversed : {false, true}) {
    GrPoint3 quad[1][4] = {{{-50, 100, -50}, {50, 100, -50}, {50, 100, 50}, {-50, 100, 50}}};
    if (reversed)
      std::swap(quad[0][1], quad[0][3]);
    GrTransformSetOccluders(1, quad);
    uint32_t       id;
    const GrPlane *planes, *occluders;
    float          depth, sort;
    unsigned       count;
    IGrTransformStateGetCullData(IGrTransformGetState(), &id, &planes, &depth, &count, &occluders);
    // The count is in planes, not quads: one quad yields five.
    ASSERT_EQ(5u, count);
    GrBound b;
    GrBoundFromBox(&b, GrPoint3{-5, 300, -5}, GrPoint3{5, 310, 5});
    // GrBoundCull returns true for a bound that stays visible and false for one that is hidden.
    EXPECT_FALSE(GrBoundCull(b, planes, depth, count, occluders, &sort));
    GrBoundFromBox(&b, GrPoint3{-5, 50, -5}, GrPoint3{5, 60, 5});  // in front of the wall
    EXPECT_TRUE(GrBoundCull(b, planes, depth, count, occluders, &sort));
    // The shadow's half width at y = 300 is 50 * 300 / 100 = 150, so this box reaches out of it.
    // The view is about 205 wide to each side there, so the frustum does not reject the box.
    GrBoundFromBox(&b, GrPoint3{150, 300, -5}, GrPoint3{160, 310, 5});  // beside its shadow
    EXPECT_TRUE(GrBoundCull(b, planes, depth, count, occluders, &sort));
  }
}

TEST_F(GrTransforms, ModelTransformLayoutsForTheBackEnd) {
  GrMatrix list[2];
  GrMatrixIdentity(&list[0]);
  const float r0[4] = {1, 2, 3, 4}, r1[4] = {5, 6, 7, 8}, r2[4] = {9, 10, 11, 12};
  GrMatrixSetRows(&list[1], r0, r1, r2);
  GrLogCapture   log;
  bool           logged = false;  // the model's flag: one line for all its draws
  const uint32_t all[3] = {1, 0, 1};
  const float*   p      = IGrModelPerturbMatrices(2, list, 3, all, &logged);
  // Each entry is the upper left 2x2 part, column by column: list[1] gives 1, 5, 2, 6 and the
  // identity gives 1, 0, 0, 1.
  const float    expectedPerturb[12] = {1, 5, 2, 6, 1, 0, 0, 1, 1, 5, 2, 6};
  ExpectNear(p, expectedPerturb, 12, 0);
  // -1 leaves its entry; a low byte past the list gives no perturbation.
  const uint32_t some[3] = {0xFFFFFFFF, 0x100, 0x105};
  p                      = IGrModelPerturbMatrices(2, list, 3, some, &logged);
  const float expectedSome[12] = {1, 5, 2, 6, 1, 0, 0, 1, 0, 0, 0, 0};
  ExpectNear(p, expectedSome, 12, 0);

  const uint32_t words[3] = {1, 1, 7}, flags[3] = {1, 0, 1};
  const float*   t        = IGrModelTextureMatrices(2, list, 3, words, flags, &logged);
  // Flag 1 yields the whole matrix transposed, with the translation in the last row.
  const float    device[16] = {1, 5, 9, 0, 2, 6, 10, 0, 3, 7, 11, 0, 4, 8, 12, 1};
  // Flag 0 yields a two-dimensional layout: the z terms are dropped and the translation 4, 8 moves
  // into the third row.
  const float    flat[16]   = {1, 5, 0, 0, 2, 6, 0, 0, 4, 8, 1, 0, 0, 0, 0, 1};
  // Index 7 is past the list. Unlike a missing perturbation, which becomes zero, a missing texture
  // matrix becomes the identity.
  const float    ident[16]  = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  ExpectNear(t, device, 16, 0);
  ExpectNear(t + 16, flat, 16, 0);
  ExpectNear(t + 32, ident, 16, 0);
  // Asked again at every draw, the missing matrix is logged once.
  IGrModelTextureMatrices(2, list, 3, words, flags, &logged);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], L"DdiModelGetPerturbMatrices: matrix 5 of a model with 2");
  EXPECT_TRUE(logged);
  // The 3x4 form keeps the rows as stored, 12 floats per matrix, while the 4x4 form is transposed
  // and takes 16.
  ExpectNear(IGrModelTransforms3x4(2, list) + 12, &list[1].m[0][0], 12, 0);
  ExpectNear(IGrModelTransforms4x4(2, list) + 16, device, 16, 0);

  // Depth rows give z' of a local point under the state's view and projection.
  Create();
  GrTransformLookAt(GR_TRANSFORM_VIEW, GrPoint3{1, 2, 3}, GrPoint3{40, 50, 10}, GrPoint3{0, 0, 1});
  GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.1f, 500, 1.25f, GR_PERSPECTIVE_HORIZONTAL);
  // Four floats per model matrix fold model, view and projection into one row, so depth is a
  // single dot product with the local point.
  const float* rows = IGrModelDepthPlanes(IGrTransformGetState(), 2, list);
  GrPoint3     q    = {3, -2, 7}, w = q;
  GrTransformPoints(GR_TRANSFORM_VIEW, false, 1, &w);  // list[0] is the identity
  GrTransformPoints(GR_TRANSFORM_PROJECTION, false, 1, &w);
  EXPECT_NEAR(w.z, rows[0] * q.x + rows[1] * q.y + rows[2] * q.z + rows[3], 1e-6f);
  GrPoint3 m = q;
  // Applies list[1] by hand, reading q while writing m so that no updated coordinate feeds the
  // next row. For q = (3, -2, 7) this gives (24, 60, 96).
  for (int k = 0; k < 3; ++k)
    (&m.x)[k] = list[1].m[k][0] * q.x + list[1].m[k][1] * q.y + list[1].m[k][2] * q.z + list[1].m[k][3];
  GrTransformPoints(GR_TRANSFORM_VIEW, false, 1, &m);
  GrTransformPoints(GR_TRANSFORM_PROJECTION, false, 1, &m);
  EXPECT_NEAR(m.z, rows[4] * q.x + rows[5] * q.y + rows[6] * q.z + rows[7], 1e-5f);
}

TEST_F(GrTransforms, DevicePerspectiveTakesTheDrawingAreasAspect) {
  float tangents[2];
  GrTransformPerspectiveDevice(GR_TRANSFORM_PROJECTION, 1.0f, 100, GR_PERSPECTIVE_VERTICAL);  // no device: 1
  GrTransformGetFovTangents(tangents);
  EXPECT_FLOAT_EQ(tangents[0], tangents[1]);
  Create();
  // The 1600 by 900 area gives an aspect of 16:9, and the device has to exist before its metrics
  // can be set.
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 1600);
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 900);
  GrTransformIdentity(GR_TRANSFORM_PROJECTION);
  GrTransformPerspectiveDevice(GR_TRANSFORM_PROJECTION, 1.0f, 100, GR_PERSPECTIVE_VERTICAL);
  GrTransformGetFovTangents(tangents);
  // The angle is the full vertical field of view, so the height tangent is that of half of it; the
  // width tangent is scaled by the aspect, to about 0.971.
  EXPECT_FLOAT_EQ(tanf(0.5f), tangents[1]);
  EXPECT_FLOAT_EQ(tanf(0.5f) * 16 / 9, tangents[0]);
}
