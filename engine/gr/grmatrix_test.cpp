/*
 * Checks the matrix, plane and bound functions against three kinds of reference: numpy results
 * from the generated tables, small cases worked out by hand, and a slow cull written out here.
 * Matrices enter the tests in two ways: Classified lets the engine derive the flags from the rows,
 * while Rows leaves them at 0 for tests that set flags themselves or need none. Results go to
 * ExpectNear as runs of consecutive floats, so the tests depend on matrix rows and point
 * coordinates lying next to each other in memory. Broken preconditions are pinned down with
 * EXPECT_DEATH, which runs the call in a child process and matches the assertion text.
 */
#include <cmath>
#include <random>

#include "engine/gr/grmatrixtest.h"

using namespace GrMatrixVectors;

namespace {

// The twelve floats are three rows of four, with the translation in the fourth column. Going
// through GrMatrixSetRows matters because the inverse and scale functions under test act on the
// flags it derives.
GrMatrix Classified(const float v[12]) {
  GrMatrix m;
  GrMatrixSetRows(&m, v, v + 4, v + 8);
  return m;
}

// A frustum looking along +z from the origin with half-angle tangents tx, ty
// and far distance F; planes left, bottom, right, top, far with normals out.
struct Frustum {
  GrPlane planes[5];
  // The near plane lies at far / 1024, so depth is the distance between near and far: for F = 1000
  // it is 999.0234 and the near plane is at 0.9766.
  float   far, depth;
  // Dividing by sqrt(1 + t * t) makes the side normals unit length, so Dist returns true distances
  // that can be compared with a radius. For ty = 0.75, ly is 0.8 and the bottom plane becomes (0,
  // -0.8, -0.6, 0). Planes k and k + 2 face each other for k = 0 and 1, which the brute-force test
  // uses to find opposite pairs.
  Frustum(float tx, float ty, float F) : far(F), depth(F - F / 1024) {
    float lx = 1 / sqrtf(1 + tx * tx), ly = 1 / sqrtf(1 + ty * ty);
    planes[0] = {-lx, 0, -tx * lx, 0};
    planes[1] = {0, -ly, -ty * ly, 0};
    planes[2] = {lx, 0, -tx * lx, 0};
    planes[3] = {0, ly, -ty * ly, 0};
    planes[4] = {0, 0, 1, -F};
  }
};

// Positive on the outer side of the plane, as the normals point out of the frustum.
float Dist(const GrPlane& p, float x, float y, float z) { return p.nx * x + p.ny * y + p.nz * z + p.d; }

// Culled when the sphere or all eight box corners lie outside one plane, or
// the sphere lies wholly nearer than the near plane.
bool BruteCulled(const GrBound& b, const Frustum& f) {
  const GrPoint3 &c = b.center, &e = b.m_boxExtent;
  if (c.z + b.m_sphereRadius < f.far / 1024)
    return true;
  for (const GrPlane& p : f.planes) {
    if (Dist(p, c.x, c.y, c.z) > b.m_sphereRadius)
      return true;
    // A box goes when all its corners are strictly outside the same plane; a corner exactly on the
    // plane keeps it. Corners outside different planes do not add up to a cull, even if the box
    // misses the frustum.
    bool allOut = true;
    // Each bit of k picks the sign for one axis: k = 5 is the corner at +x, -y, +z.
    for (int k = 0; k < 8; ++k)
      allOut = allOut && Dist(p, c.x + (k & 1 ? e.x : -e.x), c.y + (k & 2 ? e.y : -e.y),
                              c.z + (k & 4 ? e.z : -e.z)) > 0;
    if (allOut)
      return true;
  }
  return false;
}

}  // namespace

TEST(GrMatrix, GeneralInverseMatchesNumpyForMirrorsAndSmallScales) {
  for (const InverseCase& c : kInverseCases) {
    GrMatrix m = Classified(c.in);
    // The inverse must leave the classification as it was, so the flags are saved before the
    // matrix is overwritten in place.
    uint32_t flags = m.flags;
    GrMatrixInverse(&m);
    ExpectNear(&m.m[0][0], c.out, 12, 2e-4f);
    EXPECT_EQ(flags, m.flags);
  }
  // Singular: the zero matrix, flags kept.
  const float singular[12] = {1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0};
  // The second row starts with 2, 4, 6, twice the first row's 1, 2, 3, so the determinant is zero.
  GrMatrix    m            = Classified(singular);
  uint32_t    flags        = m.flags;
  GrMatrixInverse(&m);
  for (float v : m.m[0])
    EXPECT_EQ(0, v);
  EXPECT_EQ(flags, m.flags);
  // A NaN determinant has to end like a singular one. The element checked started as 1, so a
  // matrix returned unchanged would fail.
  const float nan[12] = {NAN, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  m                   = Rows(nan);
  GrMatrixInverse(&m);
  EXPECT_EQ(0, m.m[2][2]);
}

TEST(GrMatrix, RigidInverseMatchesNumpyForRotationsWithUniformScale) {
  // The generator writes rigid, uniform, mirror and general cases in turn.
  for (size_t i = 0; i + 4 <= std::size(kInverseCases) - 2; i += 4) {
    for (size_t k : {i, i + 1}) {
      GrMatrix m = Classified(kInverseCases[k].in);
      GrMatrixInverseRigid(&m);
      ExpectNear(&m.m[0][0], kInverseCases[k].out, 12, 2e-4f);
    }
  }
  GrMatrix m = Classified(kInverseCases[3].in);
  // Confirms that the case really carries the flag; otherwise the death test below would fail for
  // a misleading reason.
  ASSERT_TRUE(m.flags & GR_MATRIX_NON_UNIFORM_SCALE);
  // The pattern is a regular expression, so the bar is escaped; unescaped it would mean "either
  // name" and match a message holding just one of them.
  EXPECT_DEATH(GrMatrixInverseRigid(&m), "GR_MATRIX_NON_UNIFORM_SCALE \\| GR_MATRIX_SHEAR");
}

TEST(GrMatrix, ProductsMatchNumpyAndCombineFlags) {
  for (const MultiplyCase& c : kMultiplyCases) {
    GrMatrix a = Rows(c.a), b = Rows(c.b), out;
    // The flags are set by hand to distinct bits that need not describe the matrices, so that the
    // result shows which operand each bit came from.
    a.flags = GR_MATRIX_SHEAR;
    b.flags = GR_MATRIX_ROTATION;
    EXPECT_EQ(&out, GrMatrixMultiplyInto(&out, a, b));
    ExpectNear(&out.m[0][0], c.product, 12, 1e-5f);
    EXPECT_EQ(GR_MATRIX_SHEAR | GR_MATRIX_ROTATION, out.flags);
    // In the row forms the flags of the loose rows come from the argument. The result holds
    // GR_MATRIX_SCALE and not b's GR_MATRIX_ROTATION, although the rows are b's own.
    GrMatrixPostMultiplyRows(&out, a, b.m[0], b.m[1], b.m[2], GR_MATRIX_SCALE);
    ExpectNear(&out.m[0][0], c.product, 12, 1e-5f);
    EXPECT_EQ(GR_MATRIX_SHEAR | GR_MATRIX_SCALE, out.flags);
    GrMatrixPreMultiplyRows(&out, a.m[0], a.m[1], a.m[2], GR_MATRIX_SCALE, b);
    ExpectNear(&out.m[0][0], c.product, 12, 1e-5f);
    EXPECT_EQ(GR_MATRIX_ROTATION | GR_MATRIX_SCALE, out.flags);
  }
  // Translations on either side, in place.
  GrMatrix m = Rows(kMultiplyCases[0].a), t, expected;
  GrMatrixIdentity(&t);
  t.m[0][3] = 1, t.m[1][3] = -2, t.m[2][3] = 3;
  // The reference product is taken first, because the translate call that follows writes its
  // result over m. For the same reason m is reloaded before the other side is tried.
  GrMatrixMultiply(&expected, m, t);
  GrMatrixPostTranslate(&m, m, GrPoint3{1, -2, 3});
  ExpectNear(&m.m[0][0], &expected.m[0][0], 12, 1e-6f);
  m = Rows(kMultiplyCases[0].a);
  GrMatrixMultiply(&expected, t, m);
  GrMatrixPreTranslate(&m, GrPoint3{1, -2, 3}, m);
  ExpectNear(&m.m[0][0], &expected.m[0][0], 12, 1e-6f);
}

TEST(GrMatrix, ClassificationOfRows) {
  // The first case shows that translation sets no flag. The fourth shows the tolerance: a row
  // length of 1.004 still counts as unscaled. In the last, the off-diagonal rows give rotation and
  // the 0.5 row beside two unit rows gives non-uniform scale.
  struct Case {
    float    rows[12];
    uint32_t flags;
  } cases[] = {
      {{1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7}, 0},
      {{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0}, GR_MATRIX_ROTATION},
      {{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0}, GR_MATRIX_SCALE},
      {{1.004f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, 0},
      {{2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE},
      {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 3, 0}, GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE},
      {{0, 0, 0.5f, 0, 0, 1, 0, 0, 1, 0, 0, 0}, GR_MATRIX_ROTATION | GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.flags, Classified(c.rows).flags);
  GrMatrix    m;
  // The third value of each row is a translation and lands in column 3. Both rows have length 2
  // while the z row stays at length 1, so the result counts as non-uniform.
  const float a[3] = {0, 2, 5}, b[3] = {-2, 0, 6};
  GrMatrixSet2d(&m, a, b);
  EXPECT_EQ(GR_MATRIX_ROTATION | GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE, m.flags);
  EXPECT_EQ(5, m.m[0][3]);
  EXPECT_EQ(6, m.m[1][3]);
  EXPECT_EQ(1, m.m[2][2]);
}

TEST(GrMatrix, InverseTransformsMatchNumpy) {
  for (const InversePointCase& c : kInversePointCases) {
    GrMatrix m = Classified(c.m);
    GrPoint3 out;
    GrMatrixInverseTransformPoint(m, &out, GrPoint3{c.p[0], c.p[1], c.p[2]});
    ExpectNear(&out.x, c.expected, 3, 1e-4f);
    GrPoint3 v, back;
    // The translation is added to the point given to the point form, which subtracts it again, so
    // both calls should agree.
    GrMatrixInverseTransformVector(m, &v, GrPoint3{c.p[0], c.p[1], c.p[2]});
    // The vector form is the point form without the translation.
    GrMatrixInverseTransformPoint(m, &back, GrPoint3{c.p[0] + m.m[0][3], c.p[1] + m.m[1][3], c.p[2] + m.m[2][3]});
    ExpectNear(&v.x, &back.x, 3, 1e-4f);
  }
  // Entry 3 is a general case with non-uniform scale, which the inverse transform refuses by
  // assertion.
  GrMatrix m = Classified(kInverseCases[3].in);
  GrPoint3 out;
  EXPECT_DEATH(GrMatrixInverseTransformPoint(m, &out, GrPoint3{1, 2, 3}), "GR_MATRIX_NON_UNIFORM_SCALE");
}

TEST(GrMatrix, StripAndMaxScale) {
  for (const InverseCase& c : kInverseCases) {
    GrMatrix m = Classified(c.in), s = m;
    float    len[3];
    for (int r = 0; r < 3; ++r)
      len[r] = sqrtf(m.m[r][0] * m.m[r][0] + m.m[r][1] * m.m[r][1] + m.m[r][2] * m.m[r][2]);
    if (m.flags & GR_MATRIX_SCALE) {
      // Without the non-uniform flag the first row's length stands for all three. Without any
      // scale flag the function must return exactly 1, whatever small error the rows have.
      float most = (m.flags & GR_MATRIX_NON_UNIFORM_SCALE) ? fmaxf(len[0], fmaxf(len[1], len[2])) : len[0];
      EXPECT_NEAR(most, GrMatrixGetMaxScale(m), most * 0.005f);
    } else {
      EXPECT_EQ(1, GrMatrixGetMaxScale(m));
    }
    GrMatrixStrip(&s, GR_STRIP_ROTATION | GR_STRIP_SCALE);
    const float identity[12] = {1, 0, 0, m.m[0][3], 0, 1, 0, m.m[1][3], 0, 0, 1, m.m[2][3]};
    // A tolerance of 0 demands exact ones and zeros: the upper 3x3 must be written fresh, and the
    // translation must survive untouched.
    ExpectNear(&s.m[0][0], identity, 12, 0);
    EXPECT_EQ(m.flags & ~(GR_MATRIX_ROTATION | GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE), s.flags);
    s = m;
    GrMatrixStrip(&s, GR_STRIP_ROTATION | GR_STRIP_TRANSLATION);
    // Without rotation, what remains is the row lengths on the diagonal. They are positive, so a
    // mirrored row (-2, 0, 0) is expected as 2. The scale flags must stay.
    const float diag[12] = {len[0], 0, 0, 0, 0, len[1], 0, 0, 0, 0, len[2], 0};
    ExpectNear(&s.m[0][0], diag, 12, 0.005f);
    EXPECT_EQ(m.flags & ~GR_MATRIX_ROTATION, s.flags);
    s = m;
    GrMatrixStrip(&s, GR_STRIP_SCALE);
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(m.m[r][k] / len[r], s.m[r][k], 0.005f);
  }
}

TEST(GrMatrix, LookAlongAndPlanes) {
  GrMatrix m;
  GrMatrixLookAlong(&m, GrPoint3{1, 2, 3}, GrPoint3{0, 1, 0}, GrPoint3{0, 0, 1});
  // The third row is the view direction, the second the up vector, and the first is up x direction
  // = (-1, 0, 0). Column 3 is minus each row dotted with the eye, giving 1, -3, -2, so the eye
  // maps to the origin.
  const float expected[12] = {-1, 0, 0, 1, 0, 0, 1, -3, 0, 1, 0, -2};
  ExpectNear(&m.m[0][0], expected, 12, 1e-6f);
  EXPECT_EQ(GR_MATRIX_ROTATION, m.flags);

  GrPlane p;
  // The normal follows the point order: (1, 0, 0) x (1, 1, 0) points along +z, and swapping the
  // last two points would flip it. The looser tolerance on d follows from the normal's, since an
  // error of 0.005 is multiplied by the distance 5.
  GrPlaneFromPoints(&p, GrPoint3{0, 0, 5}, GrPoint3{1, 0, 5}, GrPoint3{1, 1, 5});
  EXPECT_NEAR(0, p.nx, 1e-6f);
  EXPECT_NEAR(0, p.ny, 1e-6f);
  EXPECT_NEAR(1, p.nz, 0.005f);
  EXPECT_NEAR(-5, p.d, 0.03f);
  // Points on a line span no plane.
  GrPlaneFromPoints(&p, GrPoint3{0, 0, 0}, GrPoint3{1, 1, 1}, GrPoint3{2, 2, 2});
  EXPECT_EQ(0, p.nx);
  EXPECT_EQ(0, p.nz);
}

TEST(GrBound, BuildersAndNonFiniteInput) {
  GrBound b;
  GrPoint3 one = {3, 4, 5};
  GrBoundFromPoints(&b, 0, &one, 12);
  EXPECT_EQ(GrBound{}.m_sphereRadius, b.m_sphereRadius);
  EXPECT_EQ(0, b.center.x);
  GrBoundFromPoints(&b, 1, &one, 12);
  EXPECT_EQ(4, b.center.y);
  EXPECT_EQ(0, b.m_sphereRadius);
  EXPECT_EQ(0, b.m_boxExtent.z);

  // Random points: inside the box and (almost) inside the sphere.
  std::mt19937                          rng(7);
  std::uniform_real_distribution<float> u(-100, 100);
  // The padding makes the stride larger than a point, so a builder that ignored the stride would
  // read padding as coordinates.
  struct Vertex {
    GrPoint3 p;
    float    pad[2];
  } v[50];
  for (Vertex& x : v)
    x.p = {u(rng), u(rng) * 0.1f, u(rng) + 1000};
  GrBoundFromPoints(&b, 50, &v[0].p, sizeof(Vertex));
  float far = 0;
  for (const Vertex& x : v) {
    EXPECT_LE(fabsf(x.p.x - b.center.x), b.m_boxExtent.x * 1.0001f);
    EXPECT_LE(fabsf(x.p.y - b.center.y), b.m_boxExtent.y * 1.0001f);
    float dx = x.p.x - b.center.x, dy = x.p.y - b.center.y, dz = x.p.z - b.center.z;
    far      = fmaxf(far, sqrtf(dx * dx + dy * dy + dz * dz));
  }
  // The radius may fall slightly short of the farthest point, so it is held to 0.5 percent instead
  // of being required to contain every point.
  EXPECT_NEAR(far, b.m_sphereRadius, far * 0.005f);

  GrBoundFromBox(&b, GrPoint3{-1, -2, -3}, GrPoint3{3, 2, 1});
  EXPECT_EQ(1, b.center.x);
  EXPECT_EQ(0, b.center.y);
  EXPECT_EQ(2, b.m_boxExtent.y);
  EXPECT_NEAR(sqrtf(12), b.m_sphereRadius, 0.02f);

  // Along x the spheres reach from -1 to 12, hence centre 5.5 and half extent 6.5. Along z the
  // larger sphere decides, with 2.
  const GrSphere spheres[2] = {{0, 0, 0, 1}, {10, 0, 0, 2}};
  GrBoundFromSpheres(&b, 2, spheres);
  EXPECT_EQ(5.5f, b.center.x);
  EXPECT_EQ(6.5f, b.m_boxExtent.x);
  EXPECT_EQ(2, b.m_boxExtent.z);
  EXPECT_DEATH(GrBoundFromSpheres(&b, 0, spheres), "count");

  // Non-finite input of any builder gives the empty bound.
  const float bad[] = {NAN, INFINITY, -INFINITY};
  for (float x : bad) {
    GrBoundFromBox(&b, GrPoint3{0, 0, 0}, GrPoint3{1, x, 1});
    EXPECT_EQ(0, b.m_sphereRadius);
    // The bad value sits in the middle of the array, where a check of just the first and last
    // points would miss it.
    v[17].p.z = x;
    GrBoundFromPoints(&b, 50, &v[0].p, sizeof(Vertex));
    EXPECT_EQ(0, b.m_sphereRadius);
    EXPECT_EQ(0, b.center.x);
    const GrSphere s[1] = {{0, 0, 0, x}};
    GrBoundFromSpheres(&b, 1, s);
    EXPECT_EQ(0, b.m_boxExtent.x);
  }
  // Finite points whose spread overflows a float.
  GrPoint3 wide[2] = {{-3e38f, 0, 0}, {3e38f, 0, 0}};
  // 3e38 fits a float, but the difference 6e38 exceeds the largest one, about 3.4e38, and becomes
  // infinite.
  GrBoundFromPoints(&b, 2, wide, sizeof(GrPoint3));
  EXPECT_EQ(0, b.m_sphereRadius);
}

TEST(GrBound, OverlapsBoxIsStrict) {
  GrBound b;
  GrBoundFromBox(&b, GrPoint3{0, 0, 0}, GrPoint3{2, 2, 2});
  EXPECT_TRUE(GrBoundOverlapsBox(b, GrPoint3{1, 1, 1}, GrPoint3{5, 5, 5}));
  // This box starts at x = 2, exactly where the bound ends; touching faces do not count as
  // overlap.
  EXPECT_FALSE(GrBoundOverlapsBox(b, GrPoint3{2, 0, 0}, GrPoint3{5, 5, 5}));
  EXPECT_FALSE(GrBoundOverlapsBox(b, GrPoint3{-5, -5, 2.5f}, GrPoint3{5, 5, 5}));
  EXPECT_TRUE(GrBoundOverlapsBox(b, GrPoint3{-INFINITY, -INFINITY, -INFINITY}, GrPoint3{INFINITY, INFINITY, INFINITY}));
  // The distance is measured from the centre (1, 1, 1), not from the box surface: 1 - 2 = -1.
  EXPECT_EQ(-1.0f, GrBoundPlaneDistance(b, GrPlane{0, 0, 1, -2}));
}

TEST(GrBound, SphereRayEntriesMatchNumpy) {
  for (const RayCase& c : kRayCases) {
    GrSphere s   = {c.sphere[0], c.sphere[1], c.sphere[2], c.sphere[3]};
    float    got = GrSphereRayEntry(s, GrPoint3{c.origin[0], c.origin[1], c.origin[2]},
                                    GrPoint3{c.dir[0], c.dir[1], c.dir[2]});
    // A miss is stored as infinity. It needs its own branch, because the difference of two
    // infinities is NaN and cannot be held to a tolerance.
    if (std::isinf(c.expected))
      EXPECT_TRUE(std::isinf(got)) << got;
    else
      EXPECT_NEAR(c.expected, got, 0.01f * c.sphere[3] + 1e-4f);
  }
}

TEST(GrBound, SphereTouchesCone) {
  const GrPoint3 apex = {0, 0, 0}, axis = {0, 0, 1};
  // The slope 0.5 gives the cone a radius of 5 at z = 10. In the fifth case the apex is 0.707 from
  // the centre, within the radius of 1; in the last it is 3.6 away.
  struct Case {
    GrSphere s;
    bool     touches;
  } cases[] = {
      {{0, 0, 10, 0.1f}, true},    // on the axis
      {{4.9f, 0, 10, 0}, true},    // inside the rim (slope 0.5)
      {{5.2f, 0, 10, 0}, false},   // outside it
      {{5.2f, 0, 10, 0.3f}, true}, // reaching in
      {{0, 0.5f, -0.5f, 1}, true}, // behind the apex, touching it
      {{0, 2, -3, 1}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.touches, GrSphereTouchesCone(c.s, apex, axis, 0.5f)) << c.s.x << " " << c.s.y << " " << c.s.z;
}

TEST(GrBound, CullEdgesOfTheFrustumAndOccluders) {
  Frustum f(1, 0.75f, 1000);
  GrBound b;
  float   depth;
  auto    at = [&](float x, float y, float z, float r) {
    GrBoundFromBox(&b, GrPoint3{x - r, y - r, z - r}, GrPoint3{x + r, y + r, z + r});
    // A box of half extent r gets a sphere of about 1.73 r, so the radius is set back to r to let
    // the edge cases below use plain distances.
    b.m_sphereRadius = r;
    return GrBoundCull(b, f.planes, f.depth, 0, nullptr, &depth);
  };
  EXPECT_TRUE(at(0, 0, 1000, 5));  // on the far plane
  // The formula reduces to the z of the sphere's nearest point divided by far: (1000 - 5) / 1000 =
  // 0.995.
  EXPECT_NEAR((0 + f.depth - 5) * (1023.0f / 1024) / f.depth + 1.0f / 1024, depth, 1e-6f);
  EXPECT_FALSE(at(0, 0, 1005.01f, 5));
  EXPECT_FALSE(at(0, 0, 1000 - f.depth - 5 - 0.001f, 5));  // wholly nearer than the near plane
  EXPECT_TRUE(at(0, 0, 1000 - f.depth - 5 + 0.01f, 5));
  // The distance to the left plane is 0.7071 * (520 - 500) = 14.1, more than the radius 5.
  EXPECT_FALSE(at(-520, 0, 500, 5));

  // Inside the five planes of an occluder group by at least the radius.
  GrPlane occ[10] = {{0, 0, 0, 100}, {0, 0, 0, 100}, {0, 0, 0, 100}, {0, 0, 0, 100}, {0, 0, 0, 100},
                     {0, 0, -1, 200}, {1, 0, 0, -50}, {-1, 0, 0, -50}, {0, 1, 0, -50}, {0, -1, 0, -50}};
  // The sphere has radius 8.66 around (0, 0, 300). The first group's planes give +100 everywhere
  // and hide nothing, so a plane count of 5 leaves the box visible. The second group gives -100
  // and four times -50, all deeper than the radius, so a count of 10 hides it.
  GrBoundFromBox(&b, GrPoint3{-5, -5, 295}, GrPoint3{5, 5, 305});
  EXPECT_TRUE(GrBoundCull(b, f.planes, f.depth, 5, occ, &depth));
  EXPECT_FALSE(GrBoundCull(b, f.planes, f.depth, 10, occ, &depth));
  // With the centre at y = 45 the upper side plane gives 45 - 50 = -5, which is less deep than the
  // radius.
  GrBoundFromBox(&b, GrPoint3{-5, 40, 295}, GrPoint3{5, 50, 305});  // sticks out of the shadow
  EXPECT_TRUE(GrBoundCull(b, f.planes, f.depth, 10, occ, &depth));

  // A non-finite bound is culled.
  const float bad[] = {NAN, INFINITY};
  for (float x : bad) {
    GrBoundFromBox(&b, GrPoint3{-5, -5, 295}, GrPoint3{5, 5, 305});
    b.center.y = x;
    EXPECT_FALSE(GrBoundCull(b, f.planes, f.depth, 0, nullptr, &depth));
    b.center.y       = 0;
    b.m_sphereRadius = x;
    EXPECT_FALSE(GrBoundCull(b, f.planes, f.depth, 0, nullptr, &depth));
  }
  // Half extents of 5 with a radius of 1 contradict each other; this must stop at the assertion
  // instead of passing for a culled bound.
  b.m_sphereRadius = 1;
  EXPECT_DEATH(GrBoundCull(b, f.planes, f.depth, 0, nullptr, &depth), "minBoxDist <= m_sphereRadius");
}

TEST(GrBound, CullMatchesABruteForceCornerTest) {
  // Boxes small against the frustum, so that no sphere crosses both planes of
  // a pair, where the cull skips the second plane.
  Frustum                               f(0.8f, 0.6f, 500);
  std::mt19937                          rng(11);
  std::uniform_real_distribution<float> px(-450, 450), pz(-20, 520), size(0.01f, 30);
  unsigned                              culled = 0, tested = 0;
  for (int i = 0; i < 20000; ++i) {
    GrPoint3 c = {px(rng), px(rng) * 0.8f, pz(rng)}, e = {size(rng), size(rng), size(rng)};
    GrBound  b;
    GrBoundFromBox(&b, GrPoint3{c.x - e.x, c.y - e.y, c.z - e.z}, GrPoint3{c.x + e.x, c.y + e.y, c.z + e.z});
    // A distance of at least -radius means that the sphere reaches the plane. Reaching both planes
    // of a pair drops the sample, since the two tests may then rightly disagree.
    bool crossesBoth = false;
    for (int k = 0; k < 2; ++k)
      crossesBoth = crossesBoth || (GrBoundPlaneDistance(b, f.planes[k]) >= -b.m_sphereRadius &&
                                    GrBoundPlaneDistance(b, f.planes[k + 2]) >= -b.m_sphereRadius);
    if (crossesBoth)
      continue;
    float depth;
    bool  visible = GrBoundCull(b, f.planes, f.depth, 0, nullptr, &depth);
    ASSERT_EQ(BruteCulled(b, f), !visible) << i;
    if (visible) {  // the nearest point of the sphere, which may lie behind the eye
      EXPECT_LE(depth, 1.0f);
    }
    culled += !visible;
    ++tested;
  }
  // Both outcomes occur often.
  EXPECT_GT(culled, tested / 5);
  EXPECT_LT(culled, tested * 4 / 5);
}
