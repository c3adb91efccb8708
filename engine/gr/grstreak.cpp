// Streaks: edges dropped into each emitter's ring on a smooth curve between
// the edges given, aged, and joined into one ribbon from oldest to newest.
#include "engine/gr/grstreak.h"

#include <cmath>

#include "base/rtl/log.h"
#include "base/rtl/math.h"
#include "base/rtl/propctx.h"

namespace {

constexpr uint32_t KEY_STREAK     = HandleKey("grgm");
// Half of MAX_DRAWN, so two full rings can still be drawn together.
constexpr uint32_t MAX_CAPACITY   = 16384;
constexpr uint32_t MAX_DRAWN      = 32768;  // two vertices per point, 16-bit indices

CIGrStreak* Streak(HGrStreak handle) { return static_cast<CIGrStreak*>(IGrDynamicGet(handle)); }

GrPoint3 Mad(const GrPoint3& a, const GrPoint3& v, float s) { return {a.x + v.x * s, a.y + v.y * s, a.z + v.z * s}; }

// The cubic through p1 at t = 0 and p2 at t = 1, shaped by p0.
GrPoint3 Curve(float t, const GrPoint3& p0, const GrPoint3& p1, const GrPoint3& p2) {
  // The weights sum to 1 for any t, so moving all three points moves the curve equally. At t = 0.5
  // they are -0.09375, 0.6875 and 0.40625.
  float t2 = t * t, t3 = t2 * t;
  float w0 = -0.25f * t3 + 0.75f * t2 - 0.5f * t;
  float w1 = 0.5f * t3 - 1.5f * t2 + 1;
  float w2 = -0.25f * t3 + 0.75f * t2 + 0.5f * t;
  return {w0 * p0.x + w1 * p1.x + w2 * p2.x, w0 * p0.y + w1 * p1.y + w2 * p2.y, w0 * p0.z + w1 * p1.z + w2 * p2.z};
}

bool Finite(const GrPoint3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// A NaN fails the first comparison and gives 0.
float Unit(float x) { return x > 0 ? (x < 1 ? x : 1) : 0; }

}  // namespace

// The ring runs from the oldest point at head to the newest at head + count - 1, modulo capacity.
void StreakEmitter::Append(const StreakPoint& p) {
  if (count == capacity) {  // only when the ring was capped: the oldest goes
    head = (head + 1) % capacity;
    --count;
  }
  ring[(head + count) % capacity] = p;
  ++count;
}

void StreakEmitter::Step(float dt, const GrPoint3& A, const GrPoint3& vA, const GrPoint3& B, const GrPoint3& vB) {
  boundsMax = {-INFINITY, -INFINITY, -INFINITY};
  boundsMin = {INFINITY, INFINITY, INFINITY};
  // The first edge fills the whole history, so the curve starts at rest there and the distance
  // clock reads 0.
  if (fresh) {
    fresh = 0;
    A2 = A1 = A;
    B2 = B1 = B;
  }
  // A lone point is kept, so the first edge placed stays behind as the ribbon's tail.
  if (count > 1)
    --count;  // the head point follows the live edge and is placed again
  if (flags & GR_STREAK_DISTANCE_CLOCK) {
    // From here on dt is the distance edge A moved, so the lifetime, the drop period and the
    // velocities count per unit of distance.
    float dx = A.x - A1.x, dy = A.y - A1.y, dz = A.z - A1.z;
    dt       = sqrtf(dx * dx + dy * dy + dz * dz);
  }

  float dec = dt / lifeTime;
  for (uint32_t i = 0; i < count;) {
    StreakPoint& p = ring[(head + i) % capacity];
    // The oldest point goes only when its successor expires too; until then it stays at life 0 and
    // the last segment fades out. With dec 0.1, lives 0.05, 0.08, 0.5 become 0, 0.4. Removing at
    // head relies on life never falling from oldest to newest.
    if (i + 1 < count && ring[(head + i + 1) % capacity].life < dec) {
      head = (head + 1) % capacity;
      --count;
      continue;
    }
    p.life = p.life > dec ? p.life - dec : 0;
    p.a    = Mad(p.a, p.velocityA, dt);
    p.b    = Mad(p.b, p.velocityB, dt);
    GrEffectGrowBox(&boundsMin, &boundsMax, p.a);
    GrEffectGrowBox(&boundsMin, &boundsMax, p.b);
    ++i;
  }

  // In double: a long step over a tiny period neither overflows the count of
  // skipped drops nor loops more than the ring holds.
  double t = (double)timer + dt, period = dropPeriod;
  // Whole periods are taken off, which keeps the drop phase: lifetime 1, period 0.25 and t = 10.1
  // give 1.1.
  if (t > lifeTime)
    t = lifeTime + remainder(t - lifeTime, period);  // drops already dead are skipped
  // Reached only with a capped ring, since an uncapped one has room for a lifetime of drops and
  // three more.
  if (floor(t / period) > capacity)
    t = fmod(t, period) + period * capacity;
  timer = (float)t;
  for (uint32_t k = 0; k <= capacity && timer >= dropPeriod; ++k) {
    clock += dropPeriod;
    timer -= dropPeriod;
    // After the subtraction timer is the time since this drop, so the drop lies at (dt - timer) /
    // dt of the step. With dt 0.5, period 0.25 and timer 0.625 the drops fall at 0.25 and 0.75,
    // and with lifetime 1 start at life 0.625 and 0.875.
    float       at = dt > 0 ? Unit((dt - timer) / dt) : 1;
    StreakPoint p;
    p.a         = Mad(Curve(at, A2, A1, A), vA, timer);
    p.b         = Mad(Curve(at, B2, B1, B), vB, timer);
    p.velocityA = vA;
    p.velocityB = vB;
    p.life      = Unit(1 - timer / lifeTime);
    p.texTime   = clock;
    Append(p);
  }

  // The history shifts only after the drops, which need the previous two edges.
  A2 = A1, A1 = A;
  B2 = B1, B1 = B;
  // The live edge goes in last, as the newest point, for the next Step to take off again.
  Append({A, B, vA, vB, 1, clock + timer});
  GrEffectGrowBox(&boundsMin, &boundsMax, A);
  GrEffectGrowBox(&boundsMin, &boundsMax, B);
}

CIGrStreak::~CIGrStreak() {
  for (StreakEmitter* e : m_emitters) {
    delete[] e->ring;
    delete e;
  }
}

void CIGrStreak::Count() {
  m_totalSegments = 0;
  for (StreakEmitter* e : m_emitters) {
    // An emitter that does not fit is left out whole, yet a smaller one after it may still be
    // drawn.
    e->drawn = m_totalSegments + e->count <= MAX_DRAWN;
    if (e->drawn)
      m_totalSegments += e->count;
  }
}

// A ribbon of n points has n - 1 quads of six indices, so 4 points give 18. Empty emitters are
// skipped because the subtraction would wrap.
uint32_t CIGrStreak::GetIndexCount() {
  uint32_t n = 0;
  for (StreakEmitter* e : m_emitters)
    if (e->drawn && e->count)
      n += 6 * e->count - 6;
  return n;
}

bool CIGrStreak::OutputVertices(uint32_t vertexCount, void* vertices, uint32_t fvf, uint32_t indexCount,
                                uint16_t* indices, const GrMatrix*, const GrMatrix*, uint32_t* transformed,
                                uint32_t passThrough) {
  // The loops below write without checking space, so the counts must match exactly first.
  if (fvf != GrEffectVertex::Fvf || vertexCount != GetVertexCount() || indexCount != GetIndexCount()) {
    LogMsg(2, "Streak %u: asked for %u vertices and %u indices in format 0x%x; has %u and %u.\n", m_id, vertexCount,
           indexCount, fvf, GetVertexCount(), GetIndexCount());
    return false;
  }
  *transformed       = 0;
  GrEffectVertex* pv = static_cast<GrEffectVertex*>(vertices);
  uint16_t*       pi = indices;
  uint32_t        c  = 0;
  for (const StreakEmitter* e : m_emitters) {
    if (!e->drawn)
      continue;
    uint32_t alpha = e->color >> 24;
    // Equals the live edge's texTime, so without the absolute flag its u is 1 and a point one
    // lifetime old has 1 - textureScale.
    float    now   = e->clock + e->timer;
    for (uint32_t i = 0; i < e->count; ++i) {
      const StreakPoint& p = e->ring[(e->head + i) % e->capacity];
      uint32_t a     = e->flags & GR_STREAK_NO_FADE ? 255 : MathFloorToUnsigned(Unit(p.life) * (float)alpha);
      uint32_t color = (e->color & 0xFFFFFF) | a << 24;
      // Halves all four channels at once; the mask clears the bit each channel shifts into its
      // neighbour: 0x80FF4020 becomes 0x407F2010.
      if (passThrough & 0x2000)
        color = (color >> 1) & 0x7F7F7F7F;
      float u = e->flags & GR_STREAK_ABSOLUTE_TEXTURE ? e->textureScale * p.texTime / e->lifeTime
                                                      : e->textureScale * (p.texTime - now) / e->lifeTime + 1;
      *pv++ = {p.a.x, p.a.y, p.a.z, color, u, 0};
      *pv++ = {p.b.x, p.b.y, p.b.z, color, u, 1};
    }
    for (uint32_t k = 0; k + 1 < e->count; ++k) {
      // MAX_DRAWN keeps the highest index at 65535, so the cast loses nothing.
      uint16_t b = (uint16_t)(c + 2 * k);
      *pi++ = b, *pi++ = (uint16_t)(b + 2), *pi++ = (uint16_t)(b + 3);
      *pi++ = b, *pi++ = (uint16_t)(b + 3), *pi++ = (uint16_t)(b + 1);
    }
    // Each ribbon starts at its own base vertex, so no triangle joins two emitters.
    c += 2 * e->count;
  }
  ASSERTMSG(pv == static_cast<GrEffectVertex*>(vertices) + vertexCount, "pv == pvTerm");
  ASSERTMSG(pi == indices + indexCount, "pi == piTerm");
  return true;
}

HGrStreak GrStreakCreate(uint32_t group) {
  ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
  if (group >= 0xFFFF) {
    LogMsg(2, "Streak refused: transform index %u.\n", group);
    return nullptr;
  }
  return HandleCreate(new CIGrStreak(group), "HGrStreak", KEY_STREAK);
}

int GrStreakAddEmitter(HGrStreak streak, float lifeTime, float period, float textureScale, uint32_t flags) {
  CIGrStreak* s = Streak(streak);
  // Written as negated comparisons so that NaN is refused too.
  if (!(period > 0) || !(lifeTime > 0) || !std::isfinite(period) || !std::isfinite(lifeTime) ||
      !std::isfinite(textureScale)) {
    LogMsg(2, "Streak %u: emitter refused (lifetime %g and period %g must be above 0, scale %g finite).\n", s->m_id,
           lifeTime, period, textureScale);
    return -1;
  }
  StreakEmitter* e = new StreakEmitter;
  // Tiny periods would ask for millions of points.
  double ring     = ceil((double)lifeTime / period) + 3;
  // Lifetime 1 and period 0.25 give 7 points. The cap is tested in double, before the cast could
  // overflow.
  e->capacity     = ring > MAX_CAPACITY ? MAX_CAPACITY : (uint32_t)ring;
  e->ring         = new StreakPoint[e->capacity];
  e->dropPeriod   = period;
  e->lifeTime     = lifeTime;
  e->flags        = flags;
  e->textureScale = textureScale;
  e->boundsMax    = {-INFINITY, -INFINITY, -INFINITY};
  e->boundsMin    = {INFINITY, INFINITY, INFINITY};
  s->m_emitters.Add(e);
  return (int)s->m_emitters.Count() - 1;
}

bool GrStreakUpdateEmitter(HGrStreak streak, uint32_t emitter, float elapsed, const GrPoint3& A,
                           const GrPoint3& velocityA, const GrPoint3& B, const GrPoint3& velocityB) {
  CIGrStreak* s = Streak(streak);
  if (emitter >= s->m_emitters.Count()) {
    LogMsg(2, "Streak %u: no emitter %u to update.\n", s->m_id, emitter);
    return false;
  }
  StreakEmitter* e = s->m_emitters[emitter];
  bool usable = Finite(A) && Finite(B) && Finite(velocityA) && Finite(velocityB) && std::isfinite(elapsed);
  // Finite edges can still lie so far apart that the squared distance overflows. A fresh emitter
  // has no previous edge to compare.
  if (usable && (e->flags & GR_STREAK_DISTANCE_CLOCK) && !e->fresh) {
    float dx = A.x - e->A1.x, dy = A.y - e->A1.y, dz = A.z - e->A1.z;
    usable   = std::isfinite(dx * dx + dy * dy + dz * dz);
  }
  if (!usable) {
    LogMsg(2, "Streak %u: emitter %u update refused: a value is not finite.\n", s->m_id, emitter);
    return false;
  }
  // A negative elapsed time counts as 0, and the live edge still moves.
  e->Step(elapsed > 0 ? elapsed : 0, A, velocityA, B, velocityB);
  // Step changes the point count, so what is drawn must be chosen again before the index count is
  // asked for.
  s->Count();
  return true;
}

bool GrStreakSetEmitterColor(HGrStreak streak, uint32_t emitter, uint32_t color) {
  CIGrStreak* s = Streak(streak);
  if (emitter >= s->m_emitters.Count()) {
    LogMsg(2, "Streak %u: no emitter %u to colour.\n", s->m_id, emitter);
    return false;
  }
  s->m_emitters[emitter]->color = color;
  return true;
}

// Joins the boxes the last Step of each emitter left, so it belongs after the emitter updates.
void GrStreakUpdateBounds(HGrStreak streak) {
  CIGrStreak* s  = Streak(streak);
  GrPoint3    lo = {INFINITY, INFINITY, INFINITY}, hi = {-INFINITY, -INFINITY, -INFINITY};
  for (StreakEmitter* e : s->m_emitters) {
    GrEffectGrowBox(&lo, &hi, e->boundsMin);
    GrEffectGrowBox(&lo, &hi, e->boundsMax);
  }
  s->SetBounds(lo, hi);
}
