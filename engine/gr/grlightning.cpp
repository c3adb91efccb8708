// Lightning: bolts fired from sources toward eligible targets, zigzagged by
// midpoint displacement and drawn as ribbons facing the eye.
#include "engine/gr/grlightning.h"

#include <cfloat>
#include <cmath>

#include "base/rtl/log.h"
#include "base/rtl/math.h"
#include "base/rtl/propctx.h"
#include "engine/gr/grrand.h"

namespace {

constexpr uint32_t KEY_LIGHTNING  = HandleKey("grgm");
// A target is one bit in a 32-bit mask, so target indexes must stay below 32.
constexpr uint32_t MAX_TARGETS    = 32;
constexpr float    MIN_PERIOD     = 0.01f;
constexpr uint32_t MAX_SEGMENTS   = 32767;  // one bolt of 2 x 32,768 vertices
constexpr uint32_t MAX_RAMP       = 16;
// Bounds the sampling loops, which would otherwise spin for ever on a generator that keeps
// repeating a rejected value.
constexpr int      MAX_REJECTIONS = 256;

// The cast is unchecked, so the handle must be one that GrLightningCreate made.
CIGrLightning* Lightning(HGrLightning handle) { return static_cast<CIGrLightning*>(IGrDynamicGet(handle)); }

GrPoint3 Add(const GrPoint3& a, const GrPoint3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
GrPoint3 Sub(const GrPoint3& a, const GrPoint3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
GrPoint3 Scale(const GrPoint3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float    Dot(const GrPoint3& a, const GrPoint3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
GrPoint3 Cross(const GrPoint3& a, const GrPoint3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

bool Finite3(const float* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// A shape, size and position from the caller's effect data; false (logged)
// when any of them is unusable.
bool MakeEnd(LightningEnd* out, uint32_t shape, const float* size, const float* position, const char* what) {
  // The difference is tested too because two finite sizes can lie too far apart for a float, which
  // would make the stored span infinite. A refusal leaves out untouched.
  if (shape > GR_LIGHTNING_SHAPE_BALL || !size || !position || !Finite3(position) || !std::isfinite(size[0]) ||
      !std::isfinite(size[1]) || !std::isfinite(size[1] - size[0])) {
    LogMsg(2, "Lightning %s refused: shape %u or its size or position is unusable.\n", what, shape);
    return false;
  }
  out->position = {position[0], position[1], position[2]};
  out->shape    = shape;
  out->size     = {size[0], size[1] - size[0]};
  return true;
}

// Periods below the floor would fire without end.
float SourcePeriod(float period) { return period >= MIN_PERIOD ? period : MIN_PERIOD; }

// One bit per existing item: a count of 3 gives 0b111. From 32 up the shift would be undefined,
// hence the separate case.
uint32_t ExistingMask(uint32_t count) { return count >= 32 ? 0xFFFFFFFFu : (1u << count) - 1; }

// Draw 0 gives min and draw 32767 gives min + span. A zero span takes no number from the
// generator, which matters to anything that replays a fixed sequence.
float RangeRandom(const LightningRange& r) {
  if (r.span == 0)
    return r.min;
  return r.min + (float)GrRand() * r.span / 32767.0f;
}

// Picks a vector whose length lies in r. A range starting at 0 is sampled by drawing points in a
// cube until one falls inside the ball of radius span; any other range draws a direction first and
// a length after it.
GrPoint3 RandomVector(const LightningRange& r) {
  if (r.min == 0) {
    if (r.span == 0)
      return {0, 0, 0};
    float k = 2 * r.span / 32767.0f;
    for (int i = 0; i < MAX_REJECTIONS; ++i) {
      GrPoint3 v;
      v.x = (float)GrRand() * k - r.span;
      v.y = (float)GrRand() * k - r.span;
      v.z = (float)GrRand() * k - r.span;
      if (Dot(v, v) <= r.span * r.span)
        return v;
    }
    return {0, 0, 0};  // a generator this unlucky is a scripted one
  }
  GrPoint3 dir = {0, 0, 1};
  for (int i = 0; i < MAX_REJECTIONS; ++i) {
    GrPoint3 v;
    v.x     = (float)GrRand() * (2 / 32767.0f) - 1;
    v.y     = (float)GrRand() * (2 / 32767.0f) - 1;
    v.z     = (float)GrRand() * (2 / 32767.0f) - 1;
    float l = Dot(v, v);
    // Points outside the unit ball are dropped so that the cube's corners are not favoured, and
    // tiny ones because they cannot be normalised. If every try fails, dir keeps its +z default.
    if (l >= FLT_MIN && l <= 1) {
      MathFastRecipSqrt(&l);
      dir = Scale(v, l);
      break;
    }
  }
  return Scale(dir, RangeRandom(r));
}

// Picks a random point of an end's shape; d points toward the opposite end and matters to the
// hemisphere alone. A ring lies in the xy plane around the position, so its z is unchanged.
GrPoint3 EndPoint(const LightningEnd& end, const GrPoint3& d) {
  switch (end.shape) {
    case GR_LIGHTNING_SHAPE_RING: {
      float r     = RangeRandom(end.size);
      float theta = 6.28318531f * (float)GrRand() / 32767.0f;
      return {end.position.x + r * cosf(theta), end.position.y + r * sinf(theta), end.position.z};
    }
    case GR_LIGHTNING_SHAPE_HEMISPHERE: {
      GrPoint3 v = RandomVector(end.size);
      // A vector facing away from the other end is mirrored through the centre, which keeps its
      // length and puts it in the right half.
      if (Dot(v, d) < 0)
        v = Scale(v, -1);
      return Add(end.position, v);
    }
    default:
      return Add(end.position, RandomVector(end.size));
  }
}

// Samples the keyed gradient at ages j / rate. Ages rise with j, so k only moves forward through
// the keys. Ages up to the first key take its colour, and ages past the last key take the last
// colour.
void BakeColorRamp(uint32_t* out, uint32_t entries, float rate, uint32_t keyCount, const float* times,
                     const uint32_t* colors) {
  uint32_t k = 0;
  for (uint32_t j = 0; j < entries; ++j) {
    // Entry 0 skips the division because rate is 0 when the ramp has a single entry.
    float age = j ? (float)j / rate : 0;
    while (k + 1 < keyCount && times[k + 1] < age)
      ++k;
    if (k + 1 >= keyCount || (k == 0 && age <= times[0])) {
      out[j] = colors[k + 1 >= keyCount ? keyCount - 1 : 0];
      continue;
    }
    float before = times[k], after = times[k + 1], u;
    if (after <= before)
      u = 0;
    else if (age >= after)
      u = 1;
    else
      u = (age - before) / (after - before);
    // Written as a negation so that a NaN from overflowing key times also becomes 0.
    if (!(u >= 0))
      u = 0;
    if (u > 1)
      u = 1;
    uint32_t c = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
      float a = (float)(colors[k] >> shift & 0xFF), b = (float)(colors[k + 1] >> shift & 0xFF);
      // Each 8-bit channel is blended and rounded separately: alpha 0xFF and 0x80 at u = 0.5 give
      // 191.5, which becomes 192.
      c |= (uint32_t)floorf(a * (1 - u) + b * u + 0.5f) << shift;
    }
    out[j] = c;
  }
}

}  // namespace

// fminf and fmaxf ignore a NaN operand, so a NaN coordinate leaves that side of the box as it was.
void GrEffectGrowBox(GrPoint3* lo, GrPoint3* hi, const GrPoint3& p) {
  lo->x = fminf(lo->x, p.x), lo->y = fminf(lo->y, p.y), lo->z = fminf(lo->z, p.z);
  hi->x = fmaxf(hi->x, p.x), hi->y = fmaxf(hi->y, p.y), hi->z = fmaxf(hi->z, p.z);
}

CIGrLightning::CIGrLightning(uint32_t group, const LightningParams& params)
    : CIGrDynamicSource(group), m_flickerTimer(1 / params.flickerRate), m_params(params) {
  // One white entry keeps the ramp from being empty; OutputVertices relies on Count() - 1 being a
  // valid index.
  m_colorRamp.Add(0xFFFFFFFFu);
}

// Each path array belongs either to a live bolt or to the free list, so the two loops release
// every one once.
CIGrLightning::~CIGrLightning() {
  for (LightningBolt& b : m_bolts)
    delete[] b.path;
  for (float* p : m_freePaths)
    delete[] p;
}

// Fills the points strictly between a and b, whose own values must already be set. Each midpoint
// is the mean of its ends plus a random offset proportional to the span, so detail shrinks as
// spans halve. With 5 segments and a jitter of 0.8 the first span is 6, so point 3 moves by up to
// 6 / 5 * 0.8 = 0.96. Recursion takes the left half and the loop the right, keeping the depth
// logarithmic.
void CIGrLightning::Displace(float* path, uint32_t a, uint32_t b) {
  float k = 2 / 32767.0f;
  while (b - a >= 2) {
    uint32_t m  = a + (b - a) / 2;
    float    g  = (float)(b - a) / (float)m_params.numSegments;
    // The first draw goes to y and the second to x; swapping them changes the path that a given
    // sequence produces.
    float    r1 = (float)GrRand(), r2 = (float)GrRand();
    path[2 * m]     = (path[2 * a] + path[2 * b]) / 2 + (r2 * k - 1) * g * m_params.jitter;
    path[2 * m + 1] = (path[2 * a + 1] + path[2 * b + 1]) / 2 + (r1 * k - 1) * g * m_params.jitter;
    Displace(path, a, m);
    a = m;
  }
}

// Rolls a fresh zigzag into the bolt's existing array. The outer points are zeroed first because a
// recycled array holds old values and Displace reads them.
void CIGrLightning::NewPath(LightningBolt* bolt) {
  uint32_t last         = m_params.numSegments + 1;
  bolt->path[0]         = bolt->path[1] = 0;
  bolt->path[2 * last]  = bolt->path[2 * last + 1] = 0;
  Displace(bolt->path, 0, last);
  bolt->phase = (float)GrRand() / 32767.0f;
}

// Adds one bolt from the source to a random eligible target. The caller must ensure that the
// source's mask and targets share a bit, or the modulo divides by zero, and that there is room
// under MaxBolts().
void CIGrLightning::Birth(uint32_t sourceIndex, uint32_t targets) {
  const LightningSource& s    = m_sources[sourceIndex];
  uint32_t               bits = s.targetMask & targets;
  uint32_t               k    = (uint32_t)GrRand() % (uint32_t)__builtin_popcount(bits);
  // Clearing the lowest set bit k times leaves the chosen one lowest: 0b1011 with k = 2 becomes
  // 0b1000, target 3.
  while (k--)
    bits &= bits - 1;
  uint32_t            targetIndex = MathLowBitPos(bits);
  const LightningEnd& t           = m_targets[targetIndex];

  LightningBolt b;
  GrPoint3      d = Sub(t.position, s.position);
  b.age           = 0;
  b.source        = sourceIndex;
  // The target end gets the reversed direction, so hemispheres at both ends face each other.
  b.end           = EndPoint(t, Scale(d, -1));
  b.target        = targetIndex;
  b.lifetime      = RangeRandom(LightningRange{m_params.lifetime[0], m_params.lifetime[1] - m_params.lifetime[0]});
  b.start         = EndPoint(s, d);
  // Any free array fits, since all were allocated for the same numSegments.
  if (m_freePaths.Count()) {
    b.path = *m_freePaths.Top();
    m_freePaths.RemoveUnordered(m_freePaths.Count() - 1);
  } else {
    b.path = new float[2 * (m_params.numSegments + 2)];
  }
  NewPath(&b);
  m_bolts.Add(b);
}

// Ages and retires bolts, then flickers the survivors, then fires sources, so a newborn bolt
// starts at age 0 and keeps its first path for this step. Returns whether any bolt is alive.
bool CIGrLightning::Update(float dt, uint32_t sourceMask, uint32_t targetMask) {
  // The negated test turns NaN into 0 along with negative steps.
  if (!(dt >= 0))
    dt = 0;
  if (dt > 1)
    dt = 1;

  // The inverted infinite box takes the first point as both corners. With no bolts left it stays
  // inverted, so SetBounds is skipped.
  GrPoint3 lo = {INFINITY, INFINITY, INFINITY}, hi = {-INFINITY, -INFINITY, -INFINITY};
  for (uint32_t i = 0; i < m_bolts.Count();) {
    LightningBolt& b = m_bolts[i];
    b.age += dt;
    if (b.age > b.lifetime) {
      m_freePaths.Add(b.path);
      m_bolts.RemoveUnordered(i);  // the moved bolt is examined next
      continue;
    }
    GrEffectGrowBox(&lo, &hi, b.start);
    GrEffectGrowBox(&lo, &hi, b.end);
    ++i;
  }
  if (m_bolts.Count())
    SetBounds(lo, hi);

  m_flickerTimer -= dt;
  // A rate of 0 starts the timer at infinity and never flickers. A long step causes one flicker,
  // not several, because the timer restarts at a full period.
  if (m_flickerTimer <= 0 && m_params.flickerRate > 0) {
    m_flickerOffset = (float)GrRand() * (2 / 32767.0f) - 1;
    m_flickerTimer  = 1 / m_params.flickerRate;
    for (LightningBolt& b : m_bolts)
      NewPath(&b);
  }

  uint32_t targets = targetMask & ExistingMask(m_targets.Count());
  uint32_t sources = sourceMask & ExistingMask(m_sources.Count());
  // A masked-off source is skipped before its timer moves, so it builds up no periods while
  // disabled.
  for (uint32_t i = 0; i < 32 && i < m_sources.Count(); ++i) {
    if (!(sources >> i & 1))
      continue;
    LightningSource& s = m_sources[i];
    s.timer += dt;
    while (s.timer > s.period) {
      // Without an eligible target or room for a bolt the periods are
      // consumed all at once: nothing would be born.
      if (!(s.targetMask & targets) || m_bolts.Count() >= MaxBolts()) {
        s.timer = fmodf(s.timer, s.period);
        break;
      }
      s.timer -= s.period;
      Birth(i, targets);
    }
  }
  return m_bolts.Count() != 0;
}

// Writes a ribbon per bolt: one vertex at each tip and a pair at each of the n inner points,
// giving 2(n + 1) vertices and 6n indices. The counts passed in must match the bolts alive now, so
// an Update between sizing the buffers and filling them can cause a refusal.
bool CIGrLightning::OutputVertices(uint32_t vertexCount, void* vertices, uint32_t fvf, uint32_t indexCount,
                                   uint16_t* indices, const GrMatrix* modelTransforms, const GrMatrix* view,
                                   uint32_t* transformed, uint32_t passThrough) {
  if (fvf != GrEffectVertex::Fvf || vertexCount != GetVertexCount() || indexCount != GetIndexCount()) {
    LogMsg(2, "Lightning %u: asked for %u vertices and %u indices in format 0x%x; has %u and %u.\n", m_id,
           vertexCount, indexCount, fvf, GetVertexCount(), GetIndexCount());
    return false;
  }
  *transformed = 0;
  // The eye is the origin of view space, taken back through the view and then the model transform
  // so that it shares the bolts' space.
  GrPoint3 eye = {0, 0, 0};
  if (view)
    GrMatrixInverseTransformPoint(*view, &eye, GrPoint3{0, 0, 0});
  if (modelTransforms) {
    GrPoint3 local;
    GrMatrixInverseTransformPoint(modelTransforms[0], &local, eye);
    eye = local;
  }

  uint32_t        n   = m_params.numSegments;
  GrEffectVertex* pv  = static_cast<GrEffectVertex*>(vertices);
  uint16_t*       pi  = indices;
  uint32_t        top = m_colorRamp.Count() - 1;
  for (const LightningBolt& b : m_bolts) {
    GrPoint3 d = Sub(b.end, b.start);
    float    l = sqrtf(Dot(d, d));
    GrPoint3 u = l > 0 && std::isfinite(l) ? Scale(d, 1 / l) : GrPoint3{0, 0, 0};
    // Perpendicular to both the bolt and the line to the eye, so the ribbon shows its face. It is
    // scaled to width and applied to both sides, making the ribbon twice that across.
    GrPoint3 w = Cross(Sub(eye, b.start), u);
    float    s = Dot(w, w);
    if (s >= FLT_MIN && std::isfinite(s)) {
      MathFastRecipSqrt(&s);
      w = Scale(w, s * m_params.width);
    } else {
      w = {0, 0, 0};  // the eye on the bolt's line
    }
    GrPoint3 p = {u.y, -u.x, 0};
    GrPoint3 q = Cross(u, p);

    // Wrapping the age keeps the coordinate small without a visible jump on a repeating texture:
    // rate 2 at age 0.75 gives fmodf(-0.75, 0.5) * 2 = -0.5.
    float u0 = m_params.scrollRate != 0 ? fmodf(-b.age, 1 / m_params.scrollRate) * m_params.scrollRate : 0;
    u0 += m_flickerOffset;
    if (m_params.flags & 1)
      u0 += b.phase;
    float du = m_params.textureLength != 0 ? l / (float)(n + 1) / m_params.textureLength : 0;

    float    r     = b.age * m_rampRate;
    // Ages past the ramp use its last entry; a negative or NaN position uses entry 0.
    uint32_t color = m_colorRamp[r >= 0 && r < (float)top ? MathFloatToFixed22(r) : (r >= 0 ? top : 0)];
    // Halves all four channels at once; the mask removes the bit each channel would shift into its
    // neighbour.
    if (passThrough & 0x2000)
      color = (color >> 1) & 0x7F7F7F7F;

    // Fits in 16 bits because Update stops at MaxBolts().
    uint16_t first = (uint16_t)(pv - static_cast<GrEffectVertex*>(vertices));
    *pv++          = {b.start.x, b.start.y, b.start.z, color, u0, 0.5f};
    for (uint32_t i = 1; i <= n; ++i) {
      float    x = b.path[2 * i], y = b.path[2 * i + 1];
      // The point lies i / (n + 1) along the axis, and its path offset is scaled by the bolt's
      // length, so long bolts zigzag proportionally wider.
      GrPoint3 c = Add(Add(b.start, Scale(u, (float)i / (float)(n + 1) * l)), Scale(Add(Scale(q, x), Scale(p, y)), l));
      float    tu = u0 + (float)i * du;
      GrPoint3 a = Add(c, w), z = Sub(c, w);
      *pv++      = {a.x, a.y, a.z, color, tu, 0};
      *pv++      = {z.x, z.y, z.z, color, tu, 1};
    }
    *pv++ = {b.end.x, b.end.y, b.end.z, color, u0 + (float)(n + 1) * du, 0.5f};

    // A triangle closes each tip, and two triangles join each neighbouring pair of inner points.
    // With n = 1 only the tips remain: 0 2 1 and 1 2 3.
    uint16_t f = first;
    *pi++ = f, *pi++ = (uint16_t)(f + 2), *pi++ = (uint16_t)(f + 1);
    for (uint32_t k = 0; k + 1 < n; ++k) {
      uint16_t e = (uint16_t)(f + 2 * k);
      *pi++ = (uint16_t)(e + 1), *pi++ = (uint16_t)(e + 2), *pi++ = (uint16_t)(e + 3);
      *pi++ = (uint16_t)(e + 2), *pi++ = (uint16_t)(e + 4), *pi++ = (uint16_t)(e + 3);
    }
    *pi++ = (uint16_t)(f + 2 * n - 1), *pi++ = (uint16_t)(f + 2 * n), *pi++ = (uint16_t)(f + 2 * n + 1);
  }
  ASSERTMSG(pv == static_cast<GrEffectVertex*>(vertices) + vertexCount, "pv == (Vertex *)vertices + vertexCount");
  ASSERTMSG(pi == indices + indexCount, "pi == indices + indexCount");
  return true;
}

HGrLightning GrLightningCreate(uint32_t group, const float* lifetime, float flickerRate, uint32_t numSegments,
                               float scrollRate, float textureLength, float width, float jitter, uint32_t flags) {
  ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
  bool finite = lifetime && std::isfinite(lifetime[0]) && std::isfinite(lifetime[1]) &&
                std::isfinite(lifetime[1] - lifetime[0]) && std::isfinite(flickerRate) && std::isfinite(scrollRate) &&
                std::isfinite(textureLength) && std::isfinite(width) && std::isfinite(jitter);
  // The maximum must be above 0 because the ramp rate divides by it.
  if (!finite || !(lifetime[1] > 0) || lifetime[0] > lifetime[1]) {
    LogMsg(2, "Lightning refused: its lifetime must be a range above 0 and every rate and size finite.\n");
    return nullptr;
  }
  // Displace divides by the segment count, and one more than the maximum would bring MaxBolts()
  // down to 0.
  if (numSegments < 1 || numSegments > MAX_SEGMENTS) {
    LogMsg(2, "Lightning refused: %u segments (1 to %u).\n", numSegments, MAX_SEGMENTS);
    return nullptr;
  }
  if (group >= 0xFFFF) {
    LogMsg(2, "Lightning refused: transform index %u.\n", group);
    return nullptr;
  }
  LightningParams p = {{lifetime[0], lifetime[1]}, flags, flickerRate, numSegments, scrollRate, textureLength,
                       width,           jitter};
  return HandleCreate(new CIGrLightning(group, p), "HGrLightning", KEY_LIGHTNING);
}

int GrLightningAddSource(HGrLightning lightning, uint32_t shape, float period, const float* size,
                         const float* position, uint32_t targetMask) {
  CIGrLightning*  l = Lightning(lightning);
  LightningSource s;
  if (!MakeEnd(&s, shape, size, position, "source") || std::isnan(period))
    return -1;
  s.period     = SourcePeriod(period);
  // Starting at a random part of the period keeps sources with equal periods from firing together.
  s.timer      = (float)GrRand() / 32767.0f * s.period;
  s.targetMask = targetMask;
  l->m_sources.Add(s);
  return (int)l->m_sources.Count() - 1;
}

int GrLightningAddTarget(HGrLightning lightning, uint32_t shape, const float* size, const float* position) {
  CIGrLightning* l = Lightning(lightning);
  if (l->m_targets.Count() >= MAX_TARGETS) {
    LogMsg(2, "Lightning %u: a target beyond the %u allowed is refused.\n", l->m_id, MAX_TARGETS);
    return -1;
  }
  LightningEnd t;
  if (!MakeEnd(&t, shape, size, position, "target"))
    return -1;
  l->m_targets.Add(t);
  return (int)l->m_targets.Count() - 1;
}

bool GrLightningSetSource(HGrLightning lightning, uint32_t index, uint32_t shape, float period, const float* size,
                          const float* position, uint32_t targetMask) {
  CIGrLightning* l = Lightning(lightning);
  LightningEnd   e;
  if (index >= l->m_sources.Count()) {
    LogMsg(2, "Lightning %u: no source %u to set.\n", l->m_id, index);
    return false;
  }
  if (!MakeEnd(&e, shape, size, position, "source") || std::isnan(period))
    return false;
  LightningSource& s    = l->m_sources[index];
  GrPoint3         move = Sub(e.position, s.position);
  // Assigns only the shape, position and size; the timer keeps running, so moving a source every
  // frame does not delay its firing.
  static_cast<LightningEnd&>(s) = e;
  s.period                      = SourcePeriod(period);
  s.targetMask                  = targetMask;
  // Live bolts shift by the same amount, which preserves the random offset each start had within
  // the shape.
  for (LightningBolt& b : l->m_bolts)
    if (b.source == index)
      b.start = Add(b.start, move);
  return true;
}

bool GrLightningSetTarget(HGrLightning lightning, uint32_t index, uint32_t shape, const float* size,
                          const float* position) {
  CIGrLightning* l = Lightning(lightning);
  LightningEnd   e;
  if (index >= l->m_targets.Count()) {
    LogMsg(2, "Lightning %u: no target %u to set.\n", l->m_id, index);
    return false;
  }
  if (!MakeEnd(&e, shape, size, position, "target"))
    return false;
  GrPoint3 move     = Sub(e.position, l->m_targets[index].position);
  l->m_targets[index] = e;
  for (LightningBolt& b : l->m_bolts)
    if (b.target == index)
      b.end = Add(b.end, move);
  return true;
}

// Replaces the ramp with samples of the keys across the longest lifetime. A refusal leaves the
// previous ramp in place.
bool GrLightningSetColorRamp(HGrLightning lightning, uint32_t count, const float* times, const uint32_t* colors) {
  CIGrLightning* l = Lightning(lightning);
  bool           usable = count && times && colors;
  for (uint32_t i = 0; usable && i < count; ++i)
    usable = std::isfinite(times[i]);
  if (!usable) {
    LogMsg(2, "Lightning %u: colour ramp of %u keys refused (no keys or a time not finite).\n", l->m_id, count);
    return false;
  }
  if (count == 1) {
    l->m_colorRamp.SetCount(1);
    l->m_colorRamp[0] = colors[0];
    // With a zero rate every age maps to entry 0.
    l->m_rampRate     = 0;
    return true;
  }
  float    life    = l->m_params.lifetime[1];
  float    steps   = floorf(life * 60);
  // About 60 entries per second of life, capped at 16: 0.125 s gives floor(7.5) + 1 = 8, and 1.2 s
  // gives 16. Comparing before the cast keeps a huge lifetime from overflowing the integer.
  uint32_t entries = steps >= MAX_RAMP - 1 ? MAX_RAMP : (uint32_t)steps + 1;
  l->m_rampRate    = (float)(entries - 1) / life;
  l->m_colorRamp.SetCount(entries);
  BakeColorRamp(l->m_colorRamp.Ptr(), entries, l->m_rampRate, count, times, colors);
  return true;
}

bool GrLightningUpdate(HGrLightning lightning, float elapsed, uint32_t sourceMask, uint32_t targetMask) {
  return Lightning(lightning)->Update(elapsed, sourceMask, targetMask);
}
