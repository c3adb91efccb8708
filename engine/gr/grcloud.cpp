// Particle clouds.
#include "engine/gr/grcloud.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/math.h"
#include "base/rtl/propctx.h"
#include "engine/gr/grgeoset.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrand.h"
#include "engine/services/meshreduce.h"

namespace {

constexpr uint32_t KEY_CLOUD       = HandleKey("grgm");
// When a coordinate of the bounds reaches this, Update resets them instead of setting them.
constexpr float    BOUND_LIMIT     = 1000000;
constexpr uint32_t RAMP_MAX        = 256;
// Limits what one emitter adds to the memory reserved in GrCloudAddEmitter, not how many of its
// particles may live.
constexpr uint32_t MAX_PER_EMITTER = 128;
constexpr float    PI              = 3.14159265358979f;

bool Finite3(const float v[3]) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// Keeps a range as its start and length, 2 to 5 as {2, 3}. The length is checked too, because
// finite ends such as -3e38 and 3e38 can overflow it. On failure out is left alone.
bool MakeRange(const GrCloudRange& r, CloudRange* out) {
  float span = r.max - r.min;
  if (!std::isfinite(r.min) || !std::isfinite(r.max) || !std::isfinite(span) || !(r.min <= r.max))
    return false;
  *out = {r.min, span};
  return true;
}

bool IsZero(const CloudRange& r) { return r.min == 0 && r.span == 0; }
float Largest(const CloudRange& r) { return r.min + r.span; }

// A draw of 0 gives min and GR_RAND_MAX gives min + span. A range without span takes no number
// from the generator, so giving it one shifts the random sequence of what follows.
float RandIn(const CloudRange& r) {
  if (r.span == 0)
    return r.min;
  return r.min + (float)GrRand() * r.span / (float)GR_RAND_MAX;
}

GrPoint3 Add(const GrPoint3& a, const GrPoint3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
GrPoint3 Sub(const GrPoint3& a, const GrPoint3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
GrPoint3 Mul(const GrPoint3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float    Dot(const GrPoint3& a, const GrPoint3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Positive in front of the plane and zero on it. It is a distance when the normal has unit length;
// the ratio f in Advance holds for other lengths too.
float    PlaneAt(const GrPlane& pl, const GrPoint3& p) { return pl.nx * p.x + pl.ny * p.y + pl.nz * p.z + pl.d; }

// A point uniform in the ball of radius span (min 0), else a uniform
// direction times a length in the range: the mesh services' shell point.
GrPoint3 RandVector(const CloudRange& r) {
  float radius[2] = {r.min, r.span}, p[3];
  RandPointInShell(radius, p);
  return {p[0], p[1], p[2]};
}

// Age in seconds of ramp entry j of n over the largest lifetime.
float RampAge(uint32_t j, uint32_t n, float lifetime) { return n > 1 ? (float)j * lifetime / (float)(n - 1) : 0; }

// The pair of keys and the blend factor for an age.
void RampFind(uint32_t count, const float* times, float age, uint32_t* before, uint32_t* after, float* u) {
  // Stops at the first key whose successor is not earlier than age, so the times have to ascend.
  // Times 0, 1, 3 and age 2 give keys 1 and 2 with u = (2 - 1) / (3 - 1) = 0.5.
  uint32_t k = 0;
  while (k + 1 < count && times[k + 1] < age)
    ++k;
  *before = k;
  // Past the last key, or with a single one, both ends are that key, so nothing beyond the array
  // is read.
  if (k + 1 >= count) {
    *after = k;
    *u     = 0;
    return;
  }
  *after = k + 1;
  float t0 = times[k], t1 = times[k + 1];
  // Two keys at the same time would otherwise divide by zero.
  if (t1 <= t0)
    *u = 0;
  else if (age >= t1)
    *u = 1;
  else
    *u = age <= t0 ? 0 : (age - t0) / (t1 - t0);
}

// Blends the four bytes separately. With u from 0 to 1 a byte stays within 0 to 255, so nothing
// carries into its neighbour; 0 and 255 at 0.5 give 127.5, rounded to 128.
uint32_t BlendColor(uint32_t a, uint32_t b, float u) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    float ca = (float)((a >> shift) & 0xFF), cb = (float)((b >> shift) & 0xFF);
    float c  = ca * (1 - u) + cb * u;
    out |= (uint32_t)std::lround(c) << shift;
  }
  return out;
}

// values is untyped so that colours and scales can share the check; it is tested for null and not
// read. The ascending order that RampFind needs is left to the caller.
bool KeysValid(const char* what, uint32_t count, const float* times, const void* values) {
  if (!count || !times || !values) {
    LogMsg(2, "Cloud %s ramp refused: no keys.\n", what);
    return false;
  }
  for (uint32_t i = 0; i < count; ++i)
    if (!std::isfinite(times[i])) {
      LogMsg(2, "Cloud %s ramp refused: key time %u is not finite.\n", what, i);
      return false;
    }
  return true;
}

}  // namespace

// The cast checks nothing, so the handle has to be that of a cloud.
CIGrCloud* IGrCloudGet(HGrCloud cloud) { return static_cast<CIGrCloud*>(IGrDynamicGet(cloud)); }

CIGrCloud::~CIGrCloud() {
  // Gives back the model handles and submodel lists the emitters hold.
  Stop();
  if (m_rebirthCloud)
    HandleClose(m_rebirthCloud);
  delete m_texAnim;
}

uint32_t CIGrCloud::GetIndexCount() {
  // A quad's two triangles share corners through indices; single triangles are drawn without. Ten
  // particles take 40 vertices and 60 indices, or 30 vertices and none.
  return (m_flags & GR_CLOUD_QUAD_GEOMETRY) ? 6 * m_particleArray.Count() : 0;
}

uint32_t CIGrCloud::GetVertexCount() {
  return ((m_flags & GR_CLOUD_QUAD_GEOMETRY) ? 4 : 3) * m_particleArray.Count();
}

// Ends the births but leaves the particles, which later updates age and remove. The result is the
// longest time one of them has left, or 0 without particles.
float CIGrCloud::Stop() {
  for (CloudEmitter& e : m_emitters) {
    HandleRelease(e.model);
    delete[] e.submodels;
  }
  m_emitters.Clear();
  float remaining = 0;
  for (const CloudParticle& p : m_particleArray)
    if (p.lifetime - p.age > remaining)
      remaining = p.lifetime - p.age;
  return remaining;
}

// Ages and moves one particle, then tests it against the obstacles; false
// when it dies.
bool CIGrCloud::Advance(CloudParticle* p, float dt) {
  p->age += dt;
  // Written so that an age of NaN ends the particle as well.
  if (!(p->age <= p->lifetime))
    return false;
  // The state before the move, from which the obstacle loop finds the moment of a hit.
  GrPoint3 q = p->position, w = p->velocity;
  float*   pos = &p->position.x;
  float*   vel = &p->velocity.x;
  const float* acc = &p->acceleration.x;
  for (int a = 0; a < 3; ++a) {
    // The position moves by the mean of old and new velocity, which is exact for constant
    // acceleration: from rest, acceleration 10 without drag and dt 0.1 give dv = 1 and a move of
    // 0.05. It has to be done before the velocity is raised.
    float dv = dt * (acc[a] - m_drag * vel[a]);
    pos[a] += dt * (vel[a] + dv / 2);
    vel[a] += dv;
  }
  for (const CloudObstacle& o : m_obstacles) {
    float d1 = PlaneAt(o.plane, p->position), d0 = PlaneAt(o.plane, q);
    // Counts a passage from the front to the plane or behind it. A particle that began the step on
    // the plane or behind it is left alone.
    if (!(d1 <= 0 && d0 > 0))
      continue;
    if (o.type == GR_CLOUD_OBSTACLE_KILL)
      return false;
    GrPoint3 n = {o.plane.nx, o.plane.ny, o.plane.nz};
    // The part of the step before the hit: d0 = 3 and d1 = -1 give 0.75. The test above makes the
    // divisor greater than zero.
    float    f = d0 / (d0 - d1);
    p->position = Add(Mul(q, 1 - f), Mul(p->position, f));
    p->velocity = Add(Mul(w, 1 - f), Mul(p->velocity, f));
    if (PlaneAt(o.plane, Add(p->position, p->velocity)) > 0) {
      p->velocity     = Sub(p->velocity, Mul(n, Dot(p->velocity, n)));
      // w takes the same changes as the velocity, because the next obstacle in the loop blends
      // from it.
      w               = Sub(w, Mul(n, Dot(w, n)));
      p->acceleration = Sub(p->acceleration, Mul(n, Dot(p->acceleration, n)));
    }
    if (o.type == GR_CLOUD_OBSTACLE_STICK) {
      // Without velocity or acceleration later steps leave it in place until its lifetime ends.
      // What remains of this step is dropped.
      p->velocity = p->acceleration = w = {0, 0, 0};
      continue;
    }
    if (o.type == GR_CLOUD_OBSTACLE_BOUNCE) {
      // A mirror image for a normal of unit length: (1, -2) against (0, 1) becomes (1, 2).
      p->velocity = Sub(p->velocity, Mul(n, 2 * Dot(p->velocity, n)));
      w           = Sub(w, Mul(n, 2 * Dot(w, n)));
    }
    // Friction slows the whole velocity, not just the part along the plane: 0.25 leaves three
    // quarters. The rest of the step, 1 - f, is then spent at the new velocity.
    p->velocity = Sub(p->velocity, Mul(p->velocity, o.friction));
    w           = Sub(w, Mul(w, o.friction));
    p->position = Add(p->position, Mul(p->velocity, dt * (1 - f)));
  }
  return true;
}

// Advances the particles from index first on, last first, so that a dead
// one is replaced by an already advanced one; survivors grow the bounds.
void CIGrCloud::AdvanceFrom(uint32_t first, float dt, GrPoint3* min, GrPoint3* max) {
  for (uint32_t i = m_particleArray.Count(); i-- > first;) {
    CloudParticle* p = &m_particleArray[i];
    if (!Advance(p, dt)) {
      m_particleArray.RemoveUnordered(i);
      continue;
    }
    min->x = std::fmin(min->x, p->position.x);
    min->y = std::fmin(min->y, p->position.y);
    min->z = std::fmin(min->z, p->position.z);
    max->x = std::fmax(max->x, p->position.x);
    max->y = std::fmax(max->y, p->position.y);
    max->z = std::fmax(max->z, p->position.z);
  }
}

namespace {

// Position-and-normal pairs of a random submodel of the emitter's model,
// skinned through the submodel's transforms; empty without geoset vertices.
void ModelSurface(const CloudEmitter& e, std::vector<float>* out) {
  if (!e.model || !e.submodelCount)
    return;
  CIGrModel* m   = IGrModelGet(e.model);
  uint32_t   sub = e.submodels[(uint32_t)GrRand() % e.submodelCount];
  // Combine stands last, so a submodel without a geoset costs no combining, and it has to succeed
  // before the matrices are asked for.
  if (sub >= m->m_submodelCount || m->m_submodel[sub].geosetId == DDI_INVALID_ID || !m->Combine(false))
    return;
  unsigned        paletteCount;
  const GrMatrix* palette;
  m->m_combiner.GetRange(sub, &paletteCount, &palette);
  uint32_t    count = 0, fvf = 0;
  const void* vertices = nullptr;
  DdiGeosetGetVertices(m->m_submodel[sub].geosetId, &count, &vertices, &fvf);
  if (!count || !vertices || !paletteCount)
    return;
  // Three floats of position and three of normal, the stride by which Births picks a vertex.
  out->resize(6 * (size_t)count);
  ConvertFvf(out->data(), 0, GR_FVF_POSITION | GR_FVF_NORMAL, vertices, fvf, count, palette, true);
}

}  // namespace

void CIGrCloud::Births(CloudEmitter* e, float dt, GrPoint3* min, GrPoint3* max) {
  // Less than a period has gathered, so the time is kept for the next update.
  if (e->timer + dt < e->period) {
    e->timer += dt;
    return;
  }
  const GrMatrix& m  = e->matrix;
  GrPoint3        p1 = {m.m[0][3], m.m[1][3], m.m[2][3]};
  GrPoint3        p0 = e->prevPosition;
  GrPoint3        v  = Mul(Sub(p1, p0), 1 / dt);
  // The curve's parameter runs from 0 to 1 over dt, so velocities per second are scaled by dt to
  // serve as its tangents.
  GrPoint3        m0 = Mul(e->prevVelocity, dt), m1 = Mul(v, dt);
  // Cubic Hermite curve a3 t^3 + a2 t^2 + a1 t + p0 from the old position to the new one, which
  // spreads the births of a frame along a bend instead of a straight line. At t = 1 the terms add
  // up to p1.
  GrPoint3        a3 = Add(Add(Sub(Mul(p0, 2), Mul(p1, 2)), m0), m1);
  GrPoint3        a2 = Sub(Sub(Sub(Mul(p1, 3), Mul(p0, 3)), Mul(m0, 2)), m1);
  GrPoint3        a1 = m0;
  GrPoint3        rowX = {m.m[0][0], m.m[0][1], m.m[0][2]};
  GrPoint3        rowY = {m.m[1][0], m.m[1][1], m.m[1][2]};
  // The model-surface shape: one submodel's skinned vertices serve every
  // birth of this pass.
  static std::vector<float> s_surface;
  // The vector is static and keeps its memory between passes. It has to be emptied, because a
  // filled one makes the loop below place births on it whatever the emitter's shape.
  s_surface.clear();
  if (e->shape == GR_CLOUD_SHAPE_MODEL)
    ModelSurface(*e, &s_surface);

  // Births whose particles would already be dead are skipped; the remainder
  // is exact, so no count of skipped births is ever formed.
  float largest = Largest(m_particleLifetime);
  e->timer += dt;
  // Brings the timer to within half a period of the largest lifetime and keeps its rhythm: timer
  // 10.25, lifetime 2 and period 1 give the remainder 0.25 and a timer of 2.25, so particles are
  // born 1.25 and 0.25 before the end of the frame.
  if (e->timer > largest)
    e->timer = (float)((double)largest + std::remainder((double)e->timer - largest, (double)e->period));
  while (e->timer >= e->period) {
    if (m_particleArray.Count() >= GR_CLOUD_MAX_PARTICLES) {
      // The pool is full: these births are dropped.
      e->timer = std::fmod(e->timer, e->period);
      break;
    }
    e->timer -= e->period;
    // After the subtraction the timer is the time from this birth to the end of the frame. With dt
    // 0.1, period 0.03 and timer 0.1 the births have 0.07, 0.04 and 0.01 left, so t is 0.3, 0.6
    // and 0.9. The last 0.01 stays in the timer for the next frame.
    float    t     = (dt - e->timer) / dt;
    GrPoint3 point = Add(Mul(Add(Mul(Add(Mul(a3, t), a2), t), a1), t), p0);
    // The derivative by t and not by seconds, which is why the inherited velocity divides it by
    // dt.
    GrPoint3 deriv = Add(Mul(Add(Mul(a3, 3 * t), Mul(a2, 2)), t), a1);
    // Stays zero when the size is 0 to 0, a point emitter. The speed range then adds nothing,
    // since it scales dir.
    GrPoint3 dir   = {0, 0, 0};
    if (!IsZero(e->shapeSize)) {
      switch (e->shape) {
        case GR_CLOUD_SHAPE_RING: {
          // The range is the radius, so a min above zero leaves a hole. The ring lies in the plane
          // of the matrix's first two rows.
          float r     = RandIn(e->shapeSize);
          float theta = 2 * PI * (float)GrRand() / (float)GR_RAND_MAX;
          dir         = Mul(Add(Mul(rowX, std::cos(theta)), Mul(rowY, std::sin(theta))), r);
          break;
        }
        case GR_CLOUD_SHAPE_LINE:
          dir = Mul(rowX, RandIn(e->shapeSize));
          break;
        case GR_CLOUD_SHAPE_RECT: {
          float u = 2 * ((float)GrRand() / (float)GR_RAND_MAX - 0.5f);
          float w = 2 * ((float)GrRand() / (float)GR_RAND_MAX - 0.5f);
          // The range serves as two half extents, max along rowX and min along rowY: 2 to 5 covers
          // 10 by 4.
          dir     = Add(Mul(rowX, Largest(e->shapeSize) * u), Mul(rowY, e->shapeSize.min * w));
          break;
        }
        case GR_CLOUD_SHAPE_BALL:
          dir = RandVector(e->shapeSize);
          break;
        default:  // the model surface, placed below
          break;
      }
    }
    if (!s_surface.empty()) {
      // A random vertex, offset to its normal's side.
      const float* v = &s_surface[6 * ((size_t)GrRand() % (s_surface.size() / 6))];
      // Replaces the point on the path, while deriv still comes from the path and feeds the
      // inherited velocity.
      point          = {v[0], v[1], v[2]};
      dir            = RandVector(e->shapeSize);
      if (Dot(dir, GrPoint3{v[3], v[4], v[5]}) < 0)
        dir = Mul(dir, -1);
    }
    CloudParticle p;
    p.position = Add(point, dir);
    p.velocity = e->velocity;
    if (!IsZero(e->inherit))
      p.velocity = Add(p.velocity, Mul(deriv, RandIn(e->inherit) / dt));
    // dir keeps its length, so a particle born further out leaves faster: 2 units out, a speed of
    // 3 gives 6.
    if (!IsZero(e->speed))
      p.velocity = Add(p.velocity, Mul(dir, RandIn(e->speed)));
    if (!IsZero(e->randomVelocity))
      p.velocity = Add(p.velocity, RandVector(e->randomVelocity));
    p.invMass      = 1 / RandIn(e->particleMass);
    p.age          = 0;
    p.lifetime     = RandIn(m_particleLifetime);
    // Fixed at birth, so later steps read this and not the cloud's force or acceleration.
    p.acceleration = Add(Mul(m_force, p.invMass), m_acceleration);
    p.variant      = (uint32_t)GrRand() & 15;
    m_particleArray.Add(p);
    // Moves the newborn alone through what is left of the frame after its birth. It may hit an
    // obstacle or die here, and is then gone before the next birth.
    AdvanceFrom(m_particleArray.Count() - 1, e->timer, min, max);
  }
  e->prevPosition = p1;
  e->prevVelocity = v;
}

bool CIGrCloud::Update(float dt, uint32_t emitterCount, const uint32_t* emitterEnabled) {
  // Set even when dt is 0. From now on GrCloudSetEmitterTransform leaves prevPosition alone and a
  // changed transform counts as movement.
  m_updated = 1;
  IGrPerfAdd(GR_COUNTER_CLOUDS, m_particleArray.Count());
  // Births divides by dt, so a pause returns here with particles and bounds as they were.
  if (dt == 0)
    return m_particleArray.Count() != 0;
  if (!(dt > 0) || !std::isfinite(dt)) {
    LogMsg(2, "Cloud %u: elapsed time %g refused.\n", m_id, dt);
    return m_particleArray.Count() != 0;
  }
  // These stay infinite when no particle survives, which fails the limit test below and resets the
  // bounds.
  GrPoint3 min = {INFINITY, INFINITY, INFINITY}, max = {-INFINITY, -INFINITY, -INFINITY};
  // Older particles go first. Births moves its own through their part of the frame, so the reverse
  // order would move newborns twice.
  AdvanceFrom(0, dt, &min, &max);
  // A null list enables no emitter, and a count above the number of emitters is cut down to it.
  uint32_t n = emitterEnabled ? (emitterCount < m_emitters.Count() ? emitterCount : m_emitters.Count()) : 0;
  for (uint32_t i = n; i-- > 0;)
    if (emitterEnabled[i])
      Births(&m_emitters[i], dt, &min, &max);
  // 1.5 sizes is how far the triangle's top corner reaches from the centre. With a scale ramp
  // m_particleSize holds its largest scale, so that the bounds cover it.
  float grow = 1.5f * m_particleSize;
  // Written as "within" so that NaN fails too.
  bool within = std::fabs(min.x) < BOUND_LIMIT && std::fabs(min.y) < BOUND_LIMIT &&
                std::fabs(min.z) < BOUND_LIMIT && std::fabs(max.x) < BOUND_LIMIT &&
                std::fabs(max.y) < BOUND_LIMIT && std::fabs(max.z) < BOUND_LIMIT;
  if (within)
    SetBounds({min.x - grow, min.y - grow, min.z - grow}, {max.x + grow, max.y + grow, max.z + grow});
  else
    ResetBounds();
  return m_particleArray.Count() != 0;
}

// Quicksort by depth along direction, largest first. The larger part is
// pushed and the smaller one sorted next, so the stack holds at most log2 of
// the count of ranges.
void CIGrCloud::SortBackToFront(const GrPoint3& direction) {
  auto key = [&](const CloudParticle& p) {
    float k = Dot(p.position, direction);
    // NaN compares false with everything and would have no place in the order; as -INFINITY it
    // goes to the end.
    return k == k ? k : -INFINITY;
  };
  struct Span {
    int32_t lo, hi;
  };
  Span    stack[40];
  int     top = 0;
  Span    cur = {0, (int32_t)m_particleArray.Count() - 1};
  CloudParticle* a = m_particleArray.Ptr();
  for (;;) {
    if (cur.lo >= cur.hi) {
      if (!top)
        break;
      cur = stack[--top];
      continue;
    }
    float   pivot = key(a[cur.lo + (cur.hi - cur.lo) / 2]);
    int32_t i = cur.lo, j = cur.hi;
    // Swaps from both ends until the indices cross. Depths 1, 3, 2 with pivot 3 become 3, 1, 2
    // with i = 1 and j = 0, which leaves the range 1 to 2 to sort. The scans stop at a depth equal
    // to the pivot, so they do not run out of the range.
    while (i <= j) {
      while (key(a[i]) > pivot)
        ++i;
      while (key(a[j]) < pivot)
        --j;
      if (i <= j) {
        CloudParticle t = a[i];
        a[i]            = a[j];
        a[j]            = t;
        ++i;
        --j;
      }
    }
    Span left = {cur.lo, j}, right = {i, cur.hi};
    bool leftLarger = left.hi - left.lo > right.hi - right.lo;
    ASSERT(top < 40);
    stack[top++] = leftLarger ? left : right;
    cur          = leftLarger ? right : left;
  }
}

bool CIGrCloud::OutputVertices(uint32_t vertexCount, void* vertices, uint32_t fvf, uint32_t indexCount,
                               uint16_t* indices, const GrMatrix* modelTransforms, const GrMatrix* view,
                               uint32_t* transformed, uint32_t renderFlags) {
  // The counts have to be those of this moment: an Update after the caller asked for them can
  // change the number of particles, and the buffers would no longer fit.
  if (fvf != CloudVertex::Fvf || vertexCount != GetVertexCount() || indexCount != GetIndexCount()) {
    LogMsg(2, "Cloud %u: output of %u vertices (0x%x), %u indices refused; it has %u particles.\n", m_id,
           vertexCount, fvf, indexCount, m_particleArray.Count());
    return false;
  }
  *transformed = 1;
  GrMatrix identity;
  GrMatrixIdentity(&identity);
  const GrMatrix& M = modelTransforms ? modelTransforms[0] : identity;
  const GrMatrix& V = view ? *view : identity;
  // Sorting is done when one of these bits is set, and it reorders the particle array itself.
  if ((renderFlags & 0xE0000) && m_particleArray.Count() >= 2) {
    // The viewing direction in the cloud's space: M's 3 x 3 transposed
    // applied to the view's third row.
    GrPoint3 d;
    d.x = M.m[0][0] * V.m[2][0] + M.m[1][0] * V.m[2][1] + M.m[2][0] * V.m[2][2];
    d.y = M.m[0][1] * V.m[2][0] + M.m[1][1] * V.m[2][1] + M.m[2][1] * V.m[2][2];
    d.z = M.m[0][2] * V.m[2][0] + M.m[1][2] * V.m[2][1] + M.m[2][2] * V.m[2][2];
    SortBackToFront(d);
  }
  // The length of the first row stands for the scale of the whole sprite, so uneven scaling of the
  // model does not stretch it.
  float s = M.m[0][0] * M.m[0][0] + M.m[0][1] * M.m[0][1] + M.m[0][2] * M.m[0][2];
  MathFastSqrt(&s);
  bool quads = (m_flags & GR_CLOUD_QUAD_GEOMETRY) != 0;
  GrPoint3 corner[4];
  if (quads) {
    // The corners are laid out in view space and brought back through the view's inverse, so the
    // sprite faces the viewer.
    const float h = s / 2;
    const GrPoint3 local[4] = {{-h, h, 0}, {h, h, 0}, {h, -h, 0}, {-h, -h, 0}};
    for (int c = 0; c < 4; ++c)
      GrMatrixInverseTransformVector(V, &corner[c], local[c]);
  } else {
    // Without a scale ramp the size goes into the corners here and scale below is 1; with one it
    // is applied per particle. Doing both would apply it twice.
    float sp = m_scaleRamp.IsEmpty() ? s * m_particleSize : s;
    // For sp = 1 the triangle and triUv agree on u = 0.5 + x and v = 0.5 - y. The texture's unit
    // square thus falls on x and y from -0.5 to 0.5, the area a quad covers, and just fits inside.
    const GrPoint3 local[3] = {{0, 1.5f * sp, 0}, {sp, -0.5f * sp, 0}, {-sp, -0.5f * sp, 0}};
    for (int c = 0; c < 3; ++c)
      GrMatrixInverseTransformVector(V, &corner[c], local[c]);
  }
  static const GrPoint2 plainUv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  static const GrPoint2 triUv[3]   = {{0.5f, -1}, {1.5f, 1}, {-0.5f, 1}};
  // Quarter turns counted in sixteenths of a circle: variant 3 puts the four corners at 3, 7, 11
  // and 15.
  static const int      turn[4]    = {0, 4, -8, -4};
  CloudVertex* out  = static_cast<CloudVertex*>(vertices);
  // Needs a colour ramp of at least one entry; with none the subtraction would wrap round.
  uint32_t     last = m_colorRamp.Count() - 1;
  for (uint32_t q = 0; q < m_particleArray.Count(); ++q) {
    const CloudParticle& p = m_particleArray[q];
    GrPoint3 c;
    c.x = M.m[0][0] * p.position.x + M.m[0][1] * p.position.y + M.m[0][2] * p.position.z + M.m[0][3];
    c.y = M.m[1][0] * p.position.x + M.m[1][1] * p.position.y + M.m[1][2] * p.position.z + M.m[1][3];
    c.z = M.m[2][0] * p.position.x + M.m[2][1] * p.position.y + M.m[2][2] * p.position.z + M.m[2][3];
    float    at    = p.age * m_rampRate;
    // The nearest entry, held within the table. With a single entry last is 0, so the first test
    // fails and entry 0 is taken.
    uint32_t r     = at >= 0 && at < (float)last ? (uint32_t)std::nearbyint(at) : (at >= 0 ? last : 0);
    if (r > last)
      r = last;
    uint32_t color = m_colorRamp[r];
    // Halves the four bytes in one go; the mask removes the bit that a byte shifts into its
    // neighbour. 0xFF808080 becomes 0x7F404040.
    if (renderFlags & 0x2000)
      color = (color >> 1) & 0x7F7F7F7F;
    float size = m_scaleRamp.IsEmpty() ? m_particleSize : m_scaleRamp[r < m_scaleRamp.Count() ? r : m_scaleRamp.Count() - 1];
    if (quads) {
      const GrPoint2* uv = plainUv;
      if (m_texAnim) {
        // Rounds to the nearest frame: 10 frames a second at age 0.26 give 3. The limit below
        // keeps the cast in range, since converting a double too large for 64 bits is undefined.
        double   f     = std::nearbyint((double)m_texAnim->frameRate * p.age);
        uint64_t frame = f >= 0 && f < 1.8e19 ? (uint64_t)f : 0;
        frame          = (frame + m_texAnim->startFrame) % m_texAnim->frameCount;
        uv             = &m_texAnim->frames[(uint32_t)frame * 4];
      }
      for (int k = 0; k < 4; ++k) {
        GrPoint3 cc = corner[k];
        if (m_flags & GR_CLOUD_FLAT_ROTATED) {
          uint32_t i = (uint32_t)((int)p.variant + turn[k] + 16) & 15;
          float    a = (float)i * PI / 8;
          cc         = {s * 0.5f * std::cos(a), -s * 0.5f * std::sin(a), 0};
        }
        CloudVertex& v = out[4 * q + k];
        v.x = c.x + cc.x * size;
        v.y = c.y + cc.y * size;
        v.z = c.z + cc.z * size;
        v.color = color;
        v.u     = uv[k].x;
        v.v     = uv[k].y;
      }
      // 16-bit indices reach 65536 vertices, which is 16384 quads.
      uint16_t b = (uint16_t)(4 * q);
      uint16_t* ix = indices + 6 * q;
      ix[0] = b;
      ix[1] = (uint16_t)(b + 1);
      ix[2] = (uint16_t)(b + 3);
      ix[3] = (uint16_t)(b + 3);
      ix[4] = (uint16_t)(b + 1);
      ix[5] = (uint16_t)(b + 2);
    } else {
      float scale = m_scaleRamp.IsEmpty() ? 1 : size;
      for (int k = 0; k < 3; ++k) {
        CloudVertex& v = out[3 * q + k];
        v.x = c.x + corner[k].x * scale;
        v.y = c.y + corner[k].y * scale;
        v.z = c.z + corner[k].z * scale;
        v.color = color;
        v.u     = triUv[k].x;
        v.v     = triUv[k].y;
      }
    }
  }
  return true;
}

HGrCloud GrCloudCreate(uint32_t group, float particleSize, const float force[3], const float acceleration[3],
                       float drag, const GrCloudRange& particleLifetime, float rebirthProbability,
                       HGrCloud rebirthCloud, uint32_t flags) {
  ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
  CloudRange life;
  if (!MakeRange(particleLifetime, &life) || !(life.min > 0)) {
    LogMsg(2, "Cloud refused: particle lifetime %g to %g.\n", particleLifetime.min, particleLifetime.max);
    return nullptr;
  }
  if (!force || !acceleration || !Finite3(force) || !Finite3(acceleration) || !std::isfinite(drag) ||
      !std::isfinite(particleSize)) {
    LogMsg(2, "Cloud refused: force, acceleration, drag or size not finite.\n");
    return nullptr;
  }
  if (group >= 0xFFFF) {
    LogMsg(2, "Cloud refused: group %u.\n", group);
    return nullptr;
  }
  CIGrCloud* rebirth = rebirthCloud ? IGrCloudGet(rebirthCloud) : nullptr;
  // Negated so that NaN is refused as well. Without a cloud for the rebirths, zero is the one
  // probability accepted.
  if (!(rebirthProbability >= 0 && rebirthProbability <= 1) || (!rebirth && rebirthProbability != 0)) {
    LogMsg(2, "Cloud refused: rebirth probability %g.\n", rebirthProbability);
    return nullptr;
  }
  CIGrCloud* c  = new CIGrCloud(group);
  c->m_force    = {force[0], force[1], force[2]};
  c->m_acceleration = {acceleration[0], acceleration[1], acceleration[2]};
  c->m_drag     = drag;
  c->m_particleLifetime = life;
  c->m_rebirthProbability = rebirth ? MathFloatToFixed22(rebirthProbability * 32767) : 0;
  // The cloud takes a handle of its own, which the destructor closes; the caller keeps theirs.
  c->m_rebirthCloud = rebirth ? HandleDuplicate(rebirthCloud) : nullptr;
  // The triangle path does not look at the rotation flag, so the flag brings the quads with it.
  c->m_flags    = (flags & GR_CLOUD_FLAT_ROTATED) ? (flags | GR_CLOUD_QUAD_GEOMETRY) : flags;
  // One white entry, because drawing and GrCloudSetScaleRamp both read the ramp without asking
  // whether it is empty.
  c->m_colorRamp.Add(0xFFFFFFFFu);
  c->m_particleSize = particleSize;
  return HandleCreate(c, "HGrCloud", KEY_CLOUD);
}

uint32_t GrCloudAddEmitter(HGrCloud cloud, uint32_t shape, float period, const GrCloudRange& shapeSize,
                           const float velocity[3], const GrCloudRange& inherit, const GrCloudRange& speed,
                           const GrCloudRange& randomVelocity, const GrCloudRange& particleMass) {
  CIGrCloud*   c = IGrCloudGet(cloud);
  CloudEmitter e;
  if (shape >= GR_CLOUD_SHAPES) {
    LogMsg(2, "Cloud %u: emitter shape %u refused.\n", c->m_id, shape);
    return (uint32_t)-1;
  }
  if (!(period > 0) || !std::isfinite(period)) {
    LogMsg(2, "Cloud %u: emitter period %g refused.\n", c->m_id, period);
    return (uint32_t)-1;
  }
  if (!MakeRange(shapeSize, &e.shapeSize) || !MakeRange(inherit, &e.inherit) || !MakeRange(speed, &e.speed) ||
      !MakeRange(randomVelocity, &e.randomVelocity) || !MakeRange(particleMass, &e.particleMass) ||
      !velocity || !Finite3(velocity)) {
    LogMsg(2, "Cloud %u: emitter with a range or velocity not finite or reversed refused.\n", c->m_id);
    return (uint32_t)-1;
  }
  // MakeRange lets zero and negative values pass, but Births divides by the mass.
  if (!(e.particleMass.min > 0)) {
    LogMsg(2, "Cloud %u: emitter particle mass %g refused.\n", c->m_id, e.particleMass.min);
    return (uint32_t)-1;
  }
  e.shape    = shape;
  // A full timer puts the first birth at the start of the first update that has elapsed time:
  // period + dt less period leaves dt, so t is 0.
  e.timer    = period;
  e.period   = period;
  e.velocity = {velocity[0], velocity[1], velocity[2]};
  GrMatrixIdentity(&e.matrix);
  c->m_emitters.Add(e);
  // Estimates how many particles live at once: lifetime 2 and period 0.5 give floor(4) + 1 = 5.
  // Doubles take the huge quotient of a tiny period until the cap cuts it.
  double want = c->m_particleArray.Count();
  for (const CloudEmitter& x : c->m_emitters)
    want += std::fmin((double)MAX_PER_EMITTER, std::floor((double)Largest(c->m_particleLifetime) / x.period) + 1);
  uint32_t reserve = want < (double)GR_CLOUD_MAX_PARTICLES ? (uint32_t)want : GR_CLOUD_MAX_PARTICLES;
  if (reserve > c->m_particleArray.Alloc())
    c->m_particleArray.ReserveExact(reserve, c->m_particleArray.Count());
  return c->m_emitters.Count() - 1;
}

void GrCloudSetEmitterModel(HGrCloud cloud, uint32_t emitter, HGrModel model, uint32_t submodelCount,
                            const uint32_t* submodels) {
  CIGrCloud* c = IGrCloudGet(cloud);
  ASSERTMSG(!model || IGrModelGet(model), "!model || modelPtr");
  ASSERTMSG(emitter != (uint32_t)-1, "emitter != (unsigned)-1");
  ASSERTMSG(!model || (submodelCount && submodels), "submodelCount && submodel");
  if (emitter >= c->m_emitters.Count())
    return;
  CloudEmitter& e = c->m_emitters[emitter];
  HandleRelease(e.model);
  delete[] e.submodels;
  // The emitter holds its own handle and its own copy of the list, which Stop or the next call
  // here gives back. A null model leaves no submodels, and ModelSurface then returns nothing.
  e.model         = model ? HandleDuplicate(model) : nullptr;
  e.submodelCount = model ? submodelCount : 0;
  e.submodels     = e.submodelCount ? new uint32_t[e.submodelCount] : nullptr;
  if (e.submodelCount)
    memcpy(e.submodels, submodels, e.submodelCount * sizeof(uint32_t));
}

void GrCloudSetEmitterTransform(HGrCloud cloud, uint32_t emitter) {
  CIGrCloud* c = IGrCloudGet(cloud);
  if (emitter >= c->m_emitters.Count())
    return;
  CloudEmitter& e = c->m_emitters[emitter];
  // Reads the current world transform, so the caller has to set that before the call.
  e.matrix        = *GrTransformGetMatrix(GR_TRANSFORM_WORLD);
  // Before the first update the emitter is being placed and not moved. Without this the first
  // births would be strung out from its old position to the new one.
  if (!c->m_updated)
    e.prevPosition = {e.matrix.m[0][3], e.matrix.m[1][3], e.matrix.m[2][3]};
}

bool GrCloudSetTextureAnimation(HGrCloud cloud, uint32_t columns, uint32_t rows, uint32_t startFrame,
                                uint32_t frameCount, float frameRate) {
  CIGrCloud* c = IGrCloudGet(cloud);
  // The product is formed in 64 bits, since that of two 32-bit counts could wrap round to a small
  // number.
  if (!columns || !rows || !frameCount || (uint64_t)columns * rows > 65536 || frameCount > 65536 ||
      !(frameRate >= 0) || !std::isfinite(frameRate)) {
    LogMsg(2, "Cloud %u: texture animation of %u x %u cells, %u frames at %g refused.\n", c->m_id, columns, rows,
           frameCount, frameRate);
    return false;
  }
  if (!c->m_texAnim)
    c->m_texAnim = new CloudTexAnim;
  CloudTexAnim* t = c->m_texAnim;
  t->columns      = columns;
  t->rows         = rows;
  t->startFrame   = startFrame;
  t->frameCount   = frameCount;
  t->frameRate    = frameRate;
  t->frames.SetCount(frameCount * 4);
  for (uint32_t i = 0; i < frameCount; ++i) {
    uint64_t f = (uint64_t)startFrame + i;
    // Cells are counted along the rows: with 4 columns and 2 rows, cell 5 is column 1 of row 1, so
    // left is 0.25, top 0.5, right 0.5 and bottom 1.
    float    left = (float)(f % columns) / (float)columns, top = (float)(f / columns) / (float)rows;
    float    right = left + 1 / (float)columns, bottom = top + 1 / (float)rows;
    t->frames[4 * i + 0] = {left, top};
    t->frames[4 * i + 1] = {right, top};
    t->frames[4 * i + 2] = {right, bottom};
    t->frames[4 * i + 3] = {left, bottom};
  }
  // Triangles have fixed texture coordinates, so an animation needs quads. The vertex and index
  // counts change with it.
  c->m_flags |= GR_CLOUD_QUAD_GEOMETRY;
  return true;
}

bool GrCloudSetObstacles(HGrCloud cloud, uint32_t count, const float (*planes)[4], const uint32_t* types,
                         const float* frictions) {
  CIGrCloud* c = IGrCloudGet(cloud);
  if (count && (!planes || !types || !frictions)) {
    LogMsg(2, "Cloud %u: %u obstacles without data refused.\n", c->m_id, count);
    return false;
  }
  // The entries are checked before the list is touched, so a refusal keeps the old obstacles.
  for (uint32_t i = 0; i < count; ++i)
    if (types[i] >= GR_CLOUD_OBSTACLE_TYPES || !Finite3(planes[i]) || !std::isfinite(planes[i][3]) ||
        !std::isfinite(frictions[i])) {
      LogMsg(2, "Cloud %u: obstacle %u (type %u) refused.\n", c->m_id, i, types[i]);
      return false;
    }
  // A count of 0 removes the obstacles. Their order matters, because Advance handles them one
  // after another within a step.
  c->m_obstacles.SetCount(count);
  for (uint32_t i = 0; i < count; ++i)
    c->m_obstacles[i] = {{planes[i][0], planes[i][1], planes[i][2], planes[i][3]}, types[i], frictions[i]};
  return true;
}

namespace {

// Sixty entries a second and one for the end: a life of 2 gives 121 entries at a rate of 60, a
// life of 10 the cap of 256 at 25.5. Below a sixtieth of a second there is one entry and the rate
// is 0.
uint32_t RampEntries(const CIGrCloud* c, float* rate) {
  double   life = Largest(c->m_particleLifetime);
  double   want = std::floor(life * 60) + 1;
  uint32_t n    = want < RAMP_MAX ? (uint32_t)want : RAMP_MAX;
  *rate         = (float)((n - 1) / life);
  return n;
}

}  // namespace

void GrCloudSetColorRamp(HGrCloud cloud, uint32_t keyCount, const float* keyTimes, const uint32_t* keyColors) {
  CIGrCloud* c = IGrCloudGet(cloud);
  if (!KeysValid("colour", keyCount, keyTimes, keyColors))
    return;
  // One colour needs no table of its own. Both ramps are read with the same index and m_rampRate,
  // though, so with a scale ramp present the full length and rate have to stay.
  if (keyCount == 1 && c->m_scaleRamp.IsEmpty()) {
    c->m_colorRamp.SetCount(1);
    c->m_colorRamp[0] = keyColors[0];
    c->m_rampRate     = 0;
    return;
  }
  uint32_t n = RampEntries(c, &c->m_rampRate);
  float    life = Largest(c->m_particleLifetime);
  c->m_colorRamp.SetCount(n);
  for (uint32_t j = 0; j < n; ++j) {
    uint32_t before, after;
    float    u;
    RampFind(keyCount, keyTimes, RampAge(j, n, life), &before, &after, &u);
    c->m_colorRamp[j] = BlendColor(keyColors[before], keyColors[after], u);
  }
}

void GrCloudSetScaleRamp(HGrCloud cloud, uint32_t keyCount, const float* keyTimes, const float* keyScales) {
  CIGrCloud* c = IGrCloudGet(cloud);
  if (!KeysValid("scale", keyCount, keyTimes, keyScales))
    return;
  for (uint32_t i = 0; i < keyCount; ++i)
    if (!std::isfinite(keyScales[i])) {
      LogMsg(2, "Cloud %u: scale ramp refused: scale %u is not finite.\n", c->m_id, i);
      return;
    }
  // A single scale is a constant size, so the ramp goes and m_particleSize takes its place.
  if (keyCount == 1) {
    c->m_scaleRamp.Clear();
    c->m_particleSize = keyScales[0];
    return;
  }
  uint32_t n    = RampEntries(c, &c->m_rampRate);
  float    life = Largest(c->m_particleLifetime);
  // The shared index needs a colour table of the same length. One of another length is filled with
  // its first colour, read before the resize, so a plain colour stays as it was.
  if (c->m_colorRamp.Count() != n) {
    uint32_t first = c->m_colorRamp[0];
    c->m_colorRamp.SetCount(n);
    for (uint32_t& x : c->m_colorRamp)
      x = first;
  }
  c->m_scaleRamp.SetCount(n);
  for (uint32_t j = 0; j < n; ++j) {
    uint32_t before, after;
    float    u;
    RampFind(keyCount, keyTimes, RampAge(j, n, life), &before, &after, &u);
    c->m_scaleRamp[j] = keyScales[before] * (1 - u) + keyScales[after] * u;
  }
  // With a ramp in place drawing takes its sizes from there; m_particleSize then serves the
  // bounds, which have to cover the largest scale.
  float largest = 0;
  for (uint32_t i = 0; i < keyCount; ++i)
    largest = std::fmax(largest, keyScales[i]);
  c->m_particleSize = largest;
}

bool GrCloudUpdate(HGrCloud cloud, float elapsed, uint32_t, uint32_t emitterCount, const uint32_t* emitterEnabled) {
  return IGrCloudGet(cloud)->Update(elapsed, emitterCount, emitterEnabled);
}

float GrCloudStop(HGrCloud cloud) { return IGrCloudGet(cloud)->Stop(); }
// The same measure that Stop returns, but the emitters go on.
float GrCloudGetLife(HGrCloud cloud) {
  float remaining = 0;
  for (const CloudParticle& p : IGrCloudGet(cloud)->m_particleArray)
    if (p.lifetime - p.age > remaining)
      remaining = p.lifetime - p.age;
  return remaining;
}
