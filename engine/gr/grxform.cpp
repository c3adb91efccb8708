// Transform stacks: one stack of matrices per transform, plus a companion of
// the projection whose top is always the projection's inverse, so that
// unprojection never inverts a matrix. Nothing here allocates.

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/gr/grint.h"

// Holds the current transforms as stacks of matrices, with marks that remember the top at each
// push. Most operations build a matrix n and its inverse and pass them to PostMultiply, which
// places top x n in a new slot; translating and stripping change the top in place where no mark
// protects it. For the projection they update the companion in the opposite order, because the
// inverse of A x N is inverse(N) x inverse(A). Changes to the projection or the view release the
// shared state held here. Points, vectors and rays are then run through the tops, and the device
// forms rearrange a matrix for the back end.
CIGrTransformState* g_grTransformCurrent;

namespace {

// The companion sits one past the last transform, an index that Stack() refuses to callers.
enum { PUSH_COUNT = 30, MATRIX_COUNT = 96, COMPANION = GR_TRANSFORMS };

// marks[k] is the index of the matrix saved by push k, and marks[0] stays 0 for the identity at
// the bottom. Slots up to marks[m_pushIndex] must not be written, and m_matrixIndex does not drop
// below that mark. Index 0 is taken by the bottom mark, so 29 pushes fit.
struct CIGrTransformStack {
  int32_t  marks[PUSH_COUNT];
  int32_t  m_pushIndex;
  GrMatrix matrices[MATRIX_COUNT];
  int32_t  m_matrixIndex;
};

// Constant-initialised: every stack starts with identity in slot 0.
constexpr CIGrTransformStack InitialStack() {
  CIGrTransformStack s{};
  s.matrices[0].m[0][0] = s.matrices[0].m[1][1] = s.matrices[0].m[2][2] = 1;
  return s;
}
// Needs one initialiser per stack including the companion; a stack left out would start with an
// all-zero matrix instead of identity.
constinit CIGrTransformStack s_stacks[GR_TRANSFORMS + 1] = {InitialStack(), InitialStack(), InitialStack(),
                                                            InitialStack(), InitialStack(), InitialStack()};

CIGrTransformStack& Stack(unsigned t) {
  ASSERTMSG(t < GR_TRANSFORMS, "transform < GR_TRANSFORMS");
  return s_stacks[t];
}
CIGrTransformStack& Companion() { return s_stacks[COMPANION]; }
GrMatrix&           Top(CIGrTransformStack& s) { return s.matrices[s.m_matrixIndex]; }

// Takes the slot above the top; the old top stays below it.
GrMatrix* NextSlot(CIGrTransformStack& s) {
  ++s.m_matrixIndex;
  ASSERTMSG(s.m_matrixIndex != MATRIX_COUNT, "m_matrixIndex != MATRIX_COUNT");
  return &s.matrices[s.m_matrixIndex];
}

// The slot above the last mark, discarding everything above it.
GrMatrix* SlotAboveMark(CIGrTransformStack& s) {
  // With the mark at 2 and the top at 6 this returns slot 3. The slot holds old contents, so the
  // caller must fill it completely.
  s.m_matrixIndex = s.marks[s.m_pushIndex] + 1;
  ASSERTMSG(s.m_matrixIndex != MATRIX_COUNT, "m_matrixIndex != MATRIX_COUNT");
  return &s.matrices[s.m_matrixIndex];
}

// The top, when it may change in place: not the matrix saved by the last push.
GrMatrix* WritableTop(CIGrTransformStack& s) {
  // A top that is the saved matrix is copied up first, or a later pop would bring back the changed
  // one. After that copy, further changes reuse the same slot.
  if (s.m_matrixIndex == s.marks[s.m_pushIndex]) {
    GrMatrix* slot = NextSlot(s);
    *slot          = s.matrices[s.m_matrixIndex - 1];
    return slot;
  }
  return &Top(s);
}

void DropState(unsigned t) {
  // Transforms numbered above GR_TRANSFORM_VIEW do not affect the shared state.
  if (t > GR_TRANSFORM_VIEW || !g_grTransformCurrent)
    return;
  CIGrTransformState* state = g_grTransformCurrent;
  // Cleared before the release, so code run by Release() does not find the state that is going
  // away.
  g_grTransformCurrent      = nullptr;
  state->Release();
}

// Rows of four floats; column 3 is the translation for points taken as columns.
GrMatrix Make(const float r0[4], const float r1[4], const float r2[4], uint32_t flags) {
  GrMatrix m;
  memcpy(m.m[0], r0, 16);
  memcpy(m.m[1], r1, 16);
  memcpy(m.m[2], r2, 16);
  m.flags = flags;
  return m;
}

GrMatrix Diagonal(float x, float y, float z, float tx, float ty, float tz, uint32_t flags) {
  const float r0[4] = {x, 0, 0, tx}, r1[4] = {0, y, 0, ty}, r2[4] = {0, 0, z, tz};
  return Make(r0, r1, r2, flags);
}

// new top = top x n; for the projection the companion's new top = inverse x
// companion top.
void PostMultiply(unsigned t, const GrMatrix& n, const GrMatrix* inverse) {
  // Since n is on the right, it acts on a point before the old top does. `inverse` is read for the
  // projection alone, so other transforms may pass a blank one.
  CIGrTransformStack& s = Stack(t);
  GrMatrix*           out = NextSlot(s);
  // NextSlot has already moved the index, so the old top is at index - 1.
  GrMatrixMultiply(out, s.matrices[s.m_matrixIndex - 1], n);
  if (t == GR_TRANSFORM_PROJECTION) {
    CIGrTransformStack& c = Companion();
    GrMatrix*           o = NextSlot(c);
    GrMatrixMultiply(o, *inverse, c.matrices[c.m_matrixIndex - 1]);
  }
  DropState(t);
}

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

bool Finite(float x) { return std::isfinite(x); }

// The rectangle and depth of a projection: finite, with a non-zero size.
bool ValidProjection(const char* what, const MathRect& r, float depth) {
  float w = r.x1 - r.x0, h = r.y1 - r.y0;
  // The reciprocals are tested as well because a tiny size can pass the zero test and still
  // overflow: a width of 1e-39 gives an infinite 2 / w. A refused projection leaves the stacks as
  // they were.
  if (w != 0 && h != 0 && depth != 0 && Finite(w) && Finite(h) && Finite(depth) && Finite(r.x1 + r.x0) &&
      Finite(r.y1 + r.y0) && Finite(2 / w) && Finite(2 / h) && Finite(1 / depth))
    return true;
  LogMsg(2, "%s: projection %g %g %g %g, depth %g refused", what, r.x0, r.y0, r.x1, r.y1, depth);
  return false;
}

// Applies the three rows and no divide, so a point through the projection comes out with its depth
// still to be divided by. Without `translate` the point is treated as a direction.
void ApplyForward(const GrMatrix& m, GrPoint3* p, bool translate) {
  const float v[3] = {p->x, p->y, p->z};
  const float(*a)[4] = m.m;
  float k            = translate ? 1.0f : 0.0f;
  *p = GrPoint3{Dot3(a[0], v) + a[0][3] * k, Dot3(a[1], v) + a[1][3] * k, Dot3(a[2], v) + a[2][3] * k};
}

void Transform(unsigned t, bool inverse, unsigned count, GrPoint3* points, bool translate) {
  CIGrTransformStack& s = Stack(t);
  // The companion's top already is the inverse, so it is applied forwards.
  if (inverse && t == GR_TRANSFORM_PROJECTION) {
    const GrMatrix& c = Top(Companion());
    for (unsigned i = 0; i < count; ++i)
      ApplyForward(c, &points[i], translate);
    return;
  }
  const GrMatrix& m = Top(s);
  for (unsigned i = 0; i < count; ++i) {
    if (!inverse)
      ApplyForward(m, &points[i], translate);
    else if (translate)
      GrMatrixInverseTransformPoint(m, &points[i], points[i]);
    else
      GrMatrixInverseTransformVector(m, &points[i], points[i]);
  }
}

}  // namespace

const GrMatrix* IGrTransformGetCompanion() { return &Top(Companion()); }

// ---------------------------------------------------------------------------
// Marks

void GrTransformPush(unsigned t) {
  for (CIGrTransformStack* s : {&Stack(t), t == GR_TRANSFORM_PROJECTION ? &Companion() : nullptr}) {
    if (!s)
      continue;
    ++s->m_pushIndex;
    ASSERTMSG(s->m_pushIndex != PUSH_COUNT, "m_pushIndex != PUSH_COUNT");
    // Stores an index and copies no matrix; the saved slot is protected because later changes go
    // above it.
    s->marks[s->m_pushIndex] = s->m_matrixIndex;
  }
  DropState(t);
}

// Returns to the top as it was at the earliest of the popped pushes. Pushes made at matrices 2 and
// 5, popped together, leave m_pushIndex 0 and take marks[1], which is 2.
unsigned GrTransformPop(unsigned t, unsigned popCount) {
  ASSERTMSG(popCount, "popCount");
  CIGrTransformStack& s = Stack(t);
  for (CIGrTransformStack* p : {&s, t == GR_TRANSFORM_PROJECTION ? &Companion() : nullptr}) {
    if (!p)
      continue;
    ASSERTMSG(p->m_pushIndex >= (int32_t)popCount, "m_pushIndex >= popCount");
    p->m_pushIndex -= popCount;
    p->m_matrixIndex = p->marks[p->m_pushIndex + 1];
  }
  DropState(t);
  return s.m_matrixIndex;
}

// Goes back to a saved matrix but keeps its mark. From push index 3 with popCount 1, the extra
// push makes it 4, the subtraction gives 3 again, and the top becomes marks[3]. A popCount of 2
// ends at mark 2. The extra push needs a free mark for a moment.
void GrTransformRestore(unsigned t, unsigned popCount) {
  GrTransformPush(t);
  for (CIGrTransformStack* p : {&Stack(t), t == GR_TRANSFORM_PROJECTION ? &Companion() : nullptr}) {
    if (!p)
      continue;
    ASSERTMSG(p->m_pushIndex >= (int32_t)popCount, "m_pushIndex >= popCount");
    p->m_pushIndex -= popCount;
    p->m_matrixIndex = p->marks[p->m_pushIndex];
  }
  DropState(t);
}

void GrTransformIdentity(unsigned t) {
  // Written above the mark, so the saved matrix survives, and repeated calls reuse one slot.
  GrMatrixIdentity(SlotAboveMark(Stack(t)));
  if (t == GR_TRANSFORM_PROJECTION)
    GrMatrixIdentity(SlotAboveMark(Companion()));
  DropState(t);
}

void GrTransformLoadMatrix(unsigned t, const GrMatrix& m) { *SlotAboveMark(Stack(t)) = m; }

// Points into the stack: a later operation may change or reuse that slot, so copy the matrix to
// keep it.
const GrMatrix* GrTransformGetMatrix(unsigned t) { return &Top(Stack(t)); }

// Pops one mark and leaves inverse(top) x saved matrix on top. The companion gets saved companion
// x old top, which is the inverse of that product.
void GrTransformPopInverse(unsigned t) {
  CIGrTransformStack& s = Stack(t);
  // Copied before the loop because the result can land on the old top: pushed at 2 with one
  // multiply, the top is slot 3, and so is below + 1.
  GrMatrix            m = Top(s), x;
  if (t == GR_TRANSFORM_PROJECTION) {
    x = Top(Companion());
  } else {
    x = m;
    // The rigid shortcut does not hold for shear or unequal scales, so these take the full
    // inverse.
    if (m.flags & (GR_MATRIX_NON_UNIFORM_SCALE | GR_MATRIX_SHEAR))
      GrMatrixInverse(&x);
    else
      GrMatrixInverseRigid(&x);
  }
  for (CIGrTransformStack* p : {&s, t == GR_TRANSFORM_PROJECTION ? &Companion() : nullptr}) {
    if (!p)
      continue;
    ASSERTMSG(p->m_pushIndex >= 1, "m_pushIndex >= popCount");
    --p->m_pushIndex;
    int32_t         below = p->marks[p->m_pushIndex + 1];
    const GrMatrix& b     = p->matrices[below];
    // The result goes one above, since `below` may also be the slot of an earlier mark.
    p->m_matrixIndex      = below + 1;
    ASSERTMSG(p->m_matrixIndex != MATRIX_COUNT, "m_matrixIndex != MATRIX_COUNT");
    GrMatrix* out = &p->matrices[p->m_matrixIndex];
    if (p == &s)
      GrMatrixMultiply(out, x, b);
    else
      GrMatrixMultiply(out, b, m);
  }
  DropState(t);
}

void GrTransformStrip(unsigned t, uint32_t stripFlags) {
  // Stripping works in place, so WritableTop first copies a top that the last mark saved.
  GrMatrixStrip(WritableTop(Stack(t)), stripFlags);
  if (t == GR_TRANSFORM_PROJECTION)
    GrMatrixStrip(WritableTop(Companion()), stripFlags);
  DropState(t);
}

// ---------------------------------------------------------------------------
// Multiplying operations

void GrTransformMultiply(unsigned t, const float row0[4], const float row1[4], const float row2[4]) {
  GrMatrix n = Make(row0, row1, row2, GR_MATRIX_ROTATION), inv;
  // The rigid inverse: transposed 3 x 3, translation -R^T t.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c)
      inv.m[r][c] = n.m[c][r];
    // Without rotation, a translation of (1, 2, 3) gives (-1, -2, -3).
    inv.m[r][3] = -(n.m[0][r] * n.m[0][3] + n.m[1][r] * n.m[1][3] + n.m[2][r] * n.m[2][3]);
  }
  inv.flags = GR_MATRIX_ROTATION;
  PostMultiply(t, n, &inv);
}

// Takes no new slot unless a mark protects the top, so repeated moves do not fill the stack. The
// companion is multiplied from the left by the opposite move.
void GrTransformTranslate(unsigned t, const GrPoint3& v) {
  GrMatrix* top = WritableTop(Stack(t));
  GrMatrixPostTranslate(top, *top, v);
  if (t == GR_TRANSFORM_PROJECTION) {
    GrMatrix* c = WritableTop(Companion());
    GrMatrixPreTranslate(c, GrPoint3{-v.x, -v.y, -v.z}, *c);
  }
  DropState(t);
}

void GrTransformRotate(unsigned t, float angle, const GrPoint3& a) {
  float magSq = a.x * a.x + a.y * a.y + a.z * a.z;
  // The axis is used as given and not normalised, so a squared length outside 0.98 to 1.02 is
  // refused.
  ASSERTMSG(fabsf(magSq - 1.0f) < 0.02f, "fabs(magSq - 1.0f) < 0.02f");
  float c = cosf(angle), s = sinf(angle), k = 1 - c;
  float x = a.x, y = a.y, z = a.z;
  // A quarter turn about z has c = 0 and s = 1, so r0 is (0, 1, 0) and r1 is (-1, 0, 0): the point
  // (1, 0, 0) goes to (0, -1, 0).
  const float r0[4] = {c + k * x * x, k * x * y + s * z, k * x * z - s * y, 0};
  const float r1[4] = {k * x * y - s * z, c + k * y * y, k * y * z + s * x, 0};
  const float r2[4] = {k * x * z + s * y, k * y * z - s * x, c + k * z * z, 0};
  // The inverse of a rotation is its transpose, so the columns become rows.
  const float t0[4] = {r0[0], r1[0], r2[0], 0}, t1[4] = {r0[1], r1[1], r2[1], 0}, t2[4] = {r0[2], r1[2], r2[2], 0};
  GrMatrix    n = Make(r0, r1, r2, GR_MATRIX_ROTATION), inv = Make(t0, t1, t2, GR_MATRIX_ROTATION);
  PostMultiply(t, n, &inv);
}

static uint32_t ScaleFlags(const GrPoint3& s) {
  // Sum of squared differences, so nearly equal scales count as uniform: (1, 1, 1.02) gives 0.0004
  // and is marked non-uniform, (1, 1, 1.005) gives 0.000025 and is not.
  float d = (s.x - s.y) * (s.x - s.y) + (s.y - s.z) * (s.y - s.z);
  return d < 0.0001f ? GR_MATRIX_SCALE : GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE;
}

static void CheckScale(unsigned t, const GrPoint3& s, bool mayBeNegative) {
  ASSERTMSG(t != GR_TRANSFORM_VIEW, "transform != GR_TRANSFORM_VIEW");
  if (!mayBeNegative) {
    ASSERTMSG(s.x > 0, "scale.x > 0");
    ASSERTMSG(s.y > 0, "scale.y > 0");
    ASSERTMSG(s.z > 0, "scale.z > 0");
  }
  // The projection's inverse divides by the scale, so a zero would put infinities in the
  // companion.
  if (t == GR_TRANSFORM_PROJECTION) {
    ASSERTMSG(s.x != 0, "scale.x");
    ASSERTMSG(s.y != 0, "scale.y");
    ASSERTMSG(s.z != 0, "scale.z");
  }
}

void GrTransformScale(unsigned t, const GrPoint3& s) {
  CheckScale(t, s, t == GR_TRANSFORM_TEXTURE || t == GR_TRANSFORM_PERTURB);
  // inv stays zero for the other transforms, where PostMultiply does not read it.
  GrMatrix n = Diagonal(s.x, s.y, s.z, 0, 0, 0, ScaleFlags(s)), inv{};
  if (t == GR_TRANSFORM_PROJECTION)
    inv = Diagonal(1 / s.x, 1 / s.y, 1 / s.z, 0, 0, 0, n.flags);
  PostMultiply(t, n, &inv);
}

void GrTransformScaleUniform(unsigned t, float s) {
  ASSERTMSG(t != GR_TRANSFORM_VIEW, "transform != GR_TRANSFORM_VIEW");
  if (t != GR_TRANSFORM_TEXTURE) {
    ASSERTMSG(s > 0, "scale > 0");
    ASSERTMSG(s < 10000.0f, "scale < 10000.0f");
  }
  GrMatrix n = Diagonal(s, s, s, 0, 0, 0, GR_MATRIX_SCALE), inv{};
  if (t == GR_TRANSFORM_PROJECTION) {
    ASSERTMSG(s != 0, "scale");
    inv = Diagonal(1 / s, 1 / s, 1 / s, 0, 0, 0, GR_MATRIX_SCALE);
  }
  PostMultiply(t, n, &inv);
}

void GrTransformScaleTranslate(unsigned t, const GrPoint3& s, const GrPoint3& m) {
  CheckScale(t, s, t == GR_TRANSFORM_TEXTURE);
  GrMatrix n = Diagonal(s.x, s.y, s.z, m.x, m.y, m.z, ScaleFlags(s)), inv{};
  // Undoes the scale and then the move: with scale 2 and move 6, 1 goes to 8, and 8 / 2 - 6 / 2 is
  // 1 again.
  if (t == GR_TRANSFORM_PROJECTION)
    inv = Diagonal(1 / s.x, 1 / s.y, 1 / s.z, -m.x / s.x, -m.y / s.y, -m.z / s.z, n.flags);
  PostMultiply(t, n, &inv);
}

void GrTransformLookAt(unsigned t, const GrPoint3& eye, const GrPoint3& target, const GrPoint3& up) {
  float upMag = sqrtf(up.x * up.x + up.y * up.y + up.z * up.z);
  ASSERTMSG(fabsf(upMag - 1.0f) < 0.01f, "fabs(upMag - 1.0f) < 0.01f");
  GrMatrix n;
  GrPoint3 f = {target.x - eye.x, target.y - eye.y, target.z - eye.z};
  float    len = sqrtf(f.x * f.x + f.y * f.y + f.z * f.z);
  // With eye and target in the same place the direction stays zero, which avoids a division by
  // zero.
  if (len > 0)
    f = GrPoint3{f.x / len, f.y / len, f.z / len};
  GrMatrixLookAlong(&n, eye, f, up);
  const float(*a)[4] = n.m;
  // The inverse of a rigid view is its transposed rotation with the eye as translation, so the
  // view's origin maps back to the eye.
  const float c0[4] = {a[0][0], a[1][0], a[2][0], eye.x}, c1[4] = {a[0][1], a[1][1], a[2][1], eye.y},
              c2[4] = {a[0][2], a[1][2], a[2][2], eye.z};
  GrMatrix inv = Make(c0, c1, c2, GR_MATRIX_ROTATION);
  PostMultiply(t, n, &inv);
}

// r is the rectangle seen at depth zFar. For x from -10 to 10 and zFar 100, the point x = 10, z =
// 100 gives 1 over depth 1, and x = 2, z = 20 gives 0.2 over 0.2: both lie on the right edge.
void GrTransformFrustum(unsigned t, const MathRect& r, float zFar) {
  ASSERTMSG(t != GR_TRANSFORM_VIEW, "transform != GR_TRANSFORM_VIEW");
  if (!ValidProjection("GrTransformFrustum", r, zFar))
    return;
  float    w = r.x1 - r.x0, h = r.y1 - r.y0, sx = r.x1 + r.x0, sy = r.y1 + r.y0;
  uint32_t flags = GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE | (sx != 0 || sy != 0 ? (uint32_t)GR_MATRIX_SHEAR : 0u);
  const float r0[4] = {2 / w, 0, -sx / (w * zFar), 0}, r1[4] = {0, 2 / h, -sy / (h * zFar), 0},
              r2[4] = {0, 0, 1 / zFar, 0};
  // Takes (1, 1, 1) back to the corner (x1, y1, zFar).
  const float i0[4] = {w / 2, 0, sx / 2, 0}, i1[4] = {0, h / 2, sy / 2, 0}, i2[4] = {0, 0, zFar, 0};
  GrMatrix    n = Make(r0, r1, r2, flags), inv = Make(i0, i1, i2, flags);
  PostMultiply(t, n, &inv);
}

void GrTransformOrtho(unsigned t, const MathRect& r, float depth) {
  if (!ValidProjection("GrTransformOrtho", r, depth))
    return;
  float       w = r.x1 - r.x0, h = r.y1 - r.y0, sx = r.x1 + r.x0, sy = r.y1 + r.y0;
  uint32_t    flags = GR_MATRIX_ORTHOGRAPHIC | GR_MATRIX_NON_UNIFORM_SCALE | GR_MATRIX_SCALE;
  // The centre offset sits in the translation column, so x does not depend on depth: for 0 to 800,
  // x = 0 gives -1 and x = 800 gives 1.
  const float r0[4] = {2 / w, 0, 0, -sx / w}, r1[4] = {0, 2 / h, 0, -sy / h}, r2[4] = {0, 0, 1 / depth, 0};
  const float i0[4] = {w / 2, 0, 0, sx / 2}, i1[4] = {0, h / 2, 0, sy / 2}, i2[4] = {0, 0, depth, 0};
  GrMatrix    n = Make(r0, r1, r2, flags), inv = Make(i0, i1, i2, flags);
  PostMultiply(t, n, &inv);
}

void GrTransformCrop(unsigned t, const MathRect& a, const MathRect& b, const float offset[2], const float scale[2],
                     bool perspective) {
  ASSERTMSG(t != GR_TRANSFORM_VIEW, "transform != GR_TRANSFORM_VIEW");
  // Scale is the ratio of the sizes, offset the distance between the centres. From -1..1 to 0..1,
  // with scale 1 and offset 0, sx and ox are both 0.5, so -1 goes to 0 and 1 stays 1.
  float sx = (b.x1 - b.x0) / (a.x1 - a.x0) * scale[0], sy = (b.y1 - b.y0) / (a.y1 - a.y0) * scale[1];
  float ox = ((b.x1 + b.x0) - (a.x1 + a.x0)) / 2 + offset[0], oy = ((b.y1 + b.y0) - (a.y1 + a.y0)) / 2 + offset[1];
  // An empty source rectangle divides by zero and is caught here as infinity or NaN.
  if (sx == 0 || sy == 0 || !Finite(sx) || !Finite(sy) || !Finite(ox) || !Finite(oy) || !Finite(1 / sx) ||
      !Finite(1 / sy)) {
    LogMsg(2, "GrTransformCrop: crop %g %g %g %g to %g %g %g %g refused", a.x0, a.y0, a.x1, a.y1, b.x0, b.y0, b.x1,
           b.y1);
    return;
  }
  uint32_t flags = 0;
  if (sx != 1 || sy != 1)
    flags = GR_MATRIX_SCALE | (sx != sy ? (uint32_t)GR_MATRIX_NON_UNIFORM_SCALE : 0u);
  if (perspective && (ox != 0 || oy != 0))
    flags |= GR_MATRIX_SHEAR;
  // In perspective the offset is multiplied by z, so that it remains a constant shift after the
  // divide by depth.
  int         col = perspective ? 2 : 3;
  float       r0[4] = {sx, 0, 0, 0}, r1[4] = {0, sy, 0, 0}, r2[4] = {0, 0, 1, 0};
  float       i0[4] = {1 / sx, 0, 0, 0}, i1[4] = {0, 1 / sy, 0, 0};
  r0[col] = ox;
  r1[col] = oy;
  // Solves x' = sx * x + ox for x: with both at 0.5 the row is 2 and -1, which takes 0 back to -1.
  i0[col] = -ox / sx;
  i1[col] = -oy / sy;
  GrMatrix n = Make(r0, r1, r2, flags), inv = Make(i0, i1, r2, flags);
  PostMultiply(t, n, &inv);
}

void GrTransformMultiplyViewInverse(unsigned t) {
  GrMatrix v = Top(Stack(GR_TRANSFORM_VIEW)), inv = v;
  // Relies on the view holding no unequal scale or shear. v is kept as it was because it is the
  // inverse of the matrix multiplied in.
  GrMatrixInverseRigid(&inv);
  PostMultiply(t, inv, &v);
}

// ---------------------------------------------------------------------------
// Projections

static float Extent(EGrPerspectiveType type, float aspect) {
  switch (type) {
    case GR_PERSPECTIVE_DIAGONAL:
      return sqrtf(aspect * aspect + 1);
    case GR_PERSPECTIVE_HORIZONTAL:
      return aspect;
    case GR_PERSPECTIVE_VERTICAL:
      return 1;
  }
  ErrAssert("No valid case for switch variable 'EGrPerspectiveType'", __FILE__, __LINE__);
  return 1;
}

void GrTransformPerspective(unsigned t, float fov, float zFar, float aspect, EGrPerspectiveType type) {
  // Half the extent at depth zFar, which is where GrTransformFrustum expects its rectangle.
  float hw = 0, hh = 0, tanHalf = tanf(fov / 2) * zFar;
  switch (type) {
    case GR_PERSPECTIVE_DIAGONAL: {
      // The ratio is capped at 16:9, so a wider picture keeps its height and gains width. At 4 /
      // 3, hh is 0.6 and hw 0.8 of tanHalf.
      float r = fminf(aspect, 16.0f / 9.0f);
      hh      = tanHalf / sqrtf(r * r + 1);
      hw      = hh * aspect;
      break;
    }
    case GR_PERSPECTIVE_HORIZONTAL:
      hw = tanHalf;
      hh = hw / aspect;
      break;
    case GR_PERSPECTIVE_VERTICAL:
      hh = tanHalf;
      hw = hh * aspect;
      break;
    default:
      ErrAssert("No valid case for switch variable 'EGrPerspectiveType'", __FILE__, __LINE__);
  }
  // Comes before the sizes are used, so the division by a zero aspect above does no harm. A zero
  // field of view gives an empty rectangle, which GrTransformFrustum refuses.
  if (!Finite(aspect) || !(aspect > 0)) {
    LogMsg(2, "GrTransformPerspective: aspect %g refused", aspect);
    return;
  }
  GrTransformFrustum(t, MathRect{-hw, -hh, hw, hh}, zFar);
}

float GrTransformConvertFov(float fov, float aspect, EGrPerspectiveType from, EGrPerspectiveType to) {
  float p = Extent(from, aspect), q = Extent(to, aspect);
  if (from == to)
    return fov;
  // Scales the tangent of the half angle by q / p: 90 degrees vertical at 16:9 becomes 2 *
  // atan(1.778), about 121 degrees horizontal. Angles are in radians.
  return 2 * atan2f(q, p / tanf(fov / 2));
}

void GrTransformGetFovTangents(float out[2]) {
  const GrMatrix& m = Top(s_stacks[GR_TRANSFORM_PROJECTION]);
  // For a frustum this is (1 / zFar) / (2 / w), the half width over the distance: w = 20 and zFar
  // = 100 give 0.1.
  out[0]            = m.m[2][2] / m.m[0][0];
  out[1]            = m.m[2][2] / m.m[1][1];
}

void GrTransformUnprojectPoint(GrPoint3* out, float x, float y, bool atFar) {
  // Depth 1 is the far plane and 1 / 1024 the near one used by IGrProjectionToDevice. x and y are
  // multiplied by it to undo the divide by depth before the inverse is applied.
  float    z = atFar ? 1.0f : 1.0f / 1024;
  GrPoint3 p = {x * z, y * z, z};
  ApplyForward(Top(Companion()), &p, true);
  GrMatrixInverseTransformPoint(Top(s_stacks[GR_TRANSFORM_VIEW]), out, p);
}

void GrTransformGetPickRay(GrPoint3* out, float x, float y) {
  GrPoint3 d = {x, y, 1};
  // A direction, so neither step adds a translation.
  ApplyForward(Top(Companion()), &d, false);
  GrMatrixInverseTransformVector(Top(s_stacks[GR_TRANSFORM_VIEW]), out, d);
  float q = out->x * out->x + out->y * out->y + out->z * out->z;
  // A zero vector is returned as it is, since it has no length to divide by.
  if (q > 0) {
    MathFastRecipSqrt(&q);
    *out = GrPoint3{out->x * q, out->y * q, out->z * q};
  }
}

void GrTransformPoints(unsigned t, bool inverse, unsigned count, GrPoint3* points) {
  Transform(t, inverse, count, points, true);
}

void GrTransformVectors(unsigned t, bool inverse, unsigned count, GrPoint3* vectors) {
  Transform(t, inverse, count, vectors, false);
}

void GrTransformProjectPoints(unsigned count, float (*points)[4]) {
  float d[16];
  IGrProjectionToDevice(Top(s_stacks[GR_TRANSFORM_PROJECTION]), d);
  for (unsigned i = 0; i < count; ++i) {
    // Each output needs all four inputs, so the results are gathered here before the point is
    // overwritten. They are not divided by the fourth value.
    float p[4];
    for (int c = 0; c < 4; ++c)
      p[c] = points[i][0] * d[c] + points[i][1] * d[4 + c] + points[i][2] * d[8 + c] + points[i][3] * d[12 + c];
    memcpy(points[i], p, sizeof(p));
  }
}

// ---------------------------------------------------------------------------
// Device forms

void IGrMatrixToDevice(const GrMatrix& m, float d[16]) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      d[c * 4 + r] = m.m[r][c];
  d[3] = d[7] = d[11] = 0;
  d[15]               = 1;
}

// Depth row 2 becomes both the device z and the w to divide by. With k, depth 1 / 1024 maps to 0,
// and depth 1 maps to k * 1023 / 1024 = 1.
void IGrProjectionToDevice(const GrMatrix& m, float d[16]) {
  const float k = 1024.0f / 1023.0f;
  for (int c = 0; c < 4; ++c) {
    d[c * 4 + 0] = m.m[0][c];
    d[c * 4 + 1] = m.m[1][c];
    d[c * 4 + 3] = m.m[2][c];
  }
  for (int c = 0; c < 3; ++c)
    d[c * 4 + 2] = k * m.m[2][c];
  d[14] = k * (m.m[2][3] - 1.0f / 1024);
  // Scaling the whole matrix does not change a result after the divide by w. With zFar 100, d[11]
  // is 0.01, so the entries grow a hundredfold.
  if (d[11] != 1) {
    ASSERTMSG(d[11] != 0, "m[2][3]");
    // Saved first, because the loop overwrites d[11] on its way.
    float div = d[11];
    for (int i = 0; i < 16; ++i)
      d[i] /= div;
    d[11] = 1;
  }
  // w may depend on z alone with factor 1; a projection whose depth row has an x, y or constant
  // part stops here.
  ASSERTMSG(d[3] == 0, "m[0][3] == 0");
  ASSERTMSG(d[7] == 0, "m[1][3] == 0");
  ASSERTMSG(d[11] == 1, "m[2][3] == 1");
  ASSERTMSG(d[15] == 0, "m[3][3] == 0");
}

void IGrTransformResetForTest() {
  for (CIGrTransformStack& s : s_stacks)
    s = InitialStack();
  // One call is enough, as the projection and the view share a single state.
  DropState(GR_TRANSFORM_PROJECTION);
}
