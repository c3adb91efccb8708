// Projectiles: the arc over the terrain along the line, the flight each
// frame with the model facing along its velocity, the streak from the first
// frame and the arrival sound.
#include "ov/agentview/avprojectile.h"

#include <cmath>
#include <memory>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/map/mapquery.h"
#include "engine/model/model.h"
#include "ov/agentview/avsound.h"
#include "ov/agentview/avstreak.h"

namespace {

// Height along the flight is t * (a * t + vz) with z growing downward, so a positive value pulls
// down and the true acceleration is twice this.
constexpr float GRAVITY      = 720.0f;
constexpr float MAX_PULL     = 7200.0f;
constexpr float MAX_RISE     = 5000.0f;
constexpr float RAISE_AFTER  = 0.25f;

// One flight. Position is computed from start and elapsed each frame rather than accumulated, so
// frame lengths do not change the path.
struct Projectile {
  HModel   model = nullptr;
  GrPoint3 start{}, end{};
  float    flight = 0, vx = 0, vy = 0, vz = 0, a = 0, elapsed = 0;
  uint32_t flags = 0, streakClass = 0;
};

// Finished flights move from s_active to s_free, and a launch takes from there before it
// allocates.
std::vector<std::unique_ptr<Projectile>> s_active, s_free;
CArray<GrPoint3>                         s_points;

bool Finite(const GrPoint3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The arc: vertical pull a and starting speed vz that reach the end at the
// flight time, raised over every terrain point the plain arc would pass
// below (flights above 0.25 s).
bool ComputeFlight(Projectile* p) {
  s_points.SetCount(0);
  MapTerrainFollowLine({p->start.x, p->start.y}, {p->end.x, p->end.y}, &s_points);
  uint32_t n = s_points.Count();
  if (n < 2) {
    s_points.SetCount(0);
    return false;
  }
  auto dist = [&](uint32_t i) {
    return std::hypot(s_points[i].x - p->start.x, s_points[i].y - p->start.y);
  };
  float T     = p->flight;
  float dLast = dist(n - 1);
  // Smaller z is higher, so fmin picks the higher of ground and target, and the arc does not end
  // below the terrain.
  float hLast = std::fmin(s_points[n - 1].z - p->start.z, p->end.z - p->start.z);
  float speed = dLast / T;
  if (!(speed > 0) || !std::isfinite(speed) || !std::isfinite(hLast)) {
    s_points.SetCount(0);
    return false;
  }
  float a  = GRAVITY;
  // Solves T * (T * a + vz) = hLast for vz. With T = 1 and hLast = 0, vz is -720, and halfway the
  // arc is at -180, that is 180 units up.
  float vz = hLast / T - T * a;
  if (T > RAISE_AFTER) {
    for (uint32_t i = 1; i + 1 < n; ++i) {
      float d = dist(i), h = s_points[i].z - p->start.z;
      float t = d / speed;
      // A larger z is lower, so this finds points where the arc runs under the ground. Each test
      // uses the arc as raised by the points before it.
      if (t * (t * a + vz) > h) {
        // A zero divisor means the point lies at the start or the arrival distance, where the pull
        // has no effect on the height.
        float den = (d - speed * T) * d * T;
        if (den == 0)
          continue;
        // The pull that passes exactly through this point and still ends at hLast. With T = 1,
        // speed 1,000, hLast 0 and a point at d = 500, h = -300, it gives a = 1,200 and vz =
        // -1,200, hence 0.5 * (600 - 1,200) = -300.
        a  = std::fmin(speed * (T * speed * h - d * hLast) / den, MAX_PULL);
        vz = hLast / T - T * a;
      }
    }
  }
  s_points.SetCount(0);
  float angle = std::atan2(p->end.y - p->start.y, p->end.x - p->start.x);
  p->vx       = std::cos(angle) * speed;
  p->vy       = std::sin(angle) * speed;
  p->vz       = vz;
  p->a        = a;
  // Arcs that need too strong a pull or too fast a rise are refused; the comparisons also fail for
  // NaN.
  return (p->vx != 0 || p->vy != 0) && std::fabs(a) <= MAX_PULL && std::fabs(vz) <= MAX_RISE;
}

// Later entries shift down by one, so the caller must look at the same index again. The model is
// released here because the pooled object lives on.
void Recycle(size_t index) {
  std::unique_ptr<Projectile> p = std::move(s_active[index]);
  s_active.erase(s_active.begin() + (ptrdiff_t)index);
  HandleRelease(p->model);
  p->model = nullptr;
  s_free.push_back(std::move(p));
}

// False when the projectile cannot be placed (it is recycled).
bool Place(Projectile* p, float e, float seconds, CArray<HGrModel>* list) {
  GrPoint3 at{p->start.x + p->vx * e, p->start.y + p->vy * e, p->start.z + e * (p->vz + p->a * e)};
  // The derivative of the position, hence the factor 2 on the pull.
  GrPoint3 f{p->vx, p->vy, p->vz + 2 * p->a * e};
  float    len = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
  if (!std::isfinite(len) || !Finite(at)) {
    LogMsg(2, "Projectile forward: (%g,%g,%g)", (double)f.x, (double)f.y, (double)f.z);
    return false;
  }
  if (len == 0) {
    LogMsg(2, "Projectile forward: (%g,%g,%g)", (double)f.x, (double)f.y, (double)f.z);
    f = {0.57735f, 0.57735f, 0.57735f};
  } else {
    f = {f.x / len, f.y / len, f.z / len};
  }
  if (p->flags & 1)
    f = {-f.x, -f.y, -f.z};
  // The part of straight up, (0, 0, -1), that is perpendicular to the unit vector f. For a level f
  // of (1, 0, 0) it is (0, 0, -1); a vertical f leaves length 0, and the fallback applies.
  GrPoint3 up{f.x * f.z, f.y * f.z, -(f.x * f.x + f.y * f.y)};
  float    ul = std::sqrt(up.x * up.x + up.y * up.y + up.z * up.z);
  up          = ul > 0 ? GrPoint3{up.x / ul, up.y / ul, up.z / ul} : GrPoint3{0, 0, -1};
  ModelSetPosition(p->model, at, f, up);
  ModelAnimate(p->model, seconds, list, 0);
  return true;
}

}  // namespace

bool AvProjectileLaunch(uint32_t, uint32_t fileId, const GrPoint3& from, const GrPoint3& to, float flight,
                        uint32_t streakClass) {
  // Server launches: flight times and points are checked before the arc.
  if (!(flight > 0) || !std::isfinite(flight) || !Finite(from) || !Finite(to)) {
    LogMsg(2, "Projectile refused: flight %g s from (%g,%g,%g) to (%g,%g,%g)", (double)flight, (double)from.x,
           (double)from.y, (double)from.z, (double)to.x, (double)to.y, (double)to.z);
    return false;
  }
  float dx = to.x - from.x, dy = to.y - from.y, d2 = dx * dx + dy * dy;
  // Squared ground distances: launches shorter than 12 units or longer than 5,000 are refused.
  if (d2 < 144.0f || d2 > 25000000.0f)
    return false;
  if (!fileId || fileId > 65280u * 65280u) {
    LogMsg(2, "Projectile refused: model file %u", fileId);
    return false;
  }
  wchar_t name[3];
  FileIdToName(fileId, name);
  if (!ModelPreload(name))
    return false;
  std::unique_ptr<Projectile> p;
  if (!s_free.empty()) {
    p = std::move(s_free.back());
    s_free.pop_back();
  } else {
    p = std::make_unique<Projectile>();
  }
  *p        = Projectile{};
  p->model  = ModelCreate(name, from, 2, nullptr);
  p->start  = from;
  // A target straight above flies to a point beside it (the arc needs a way).
  p->end    = (to.x == from.x && to.y == from.y) ? GrPoint3{to.x + 1, to.y + 1, to.z + 1} : to;
  p->flight = flight;
  // The object goes back to the pool on failure, and its model is released first.
  if (!p->model || !ComputeFlight(p.get())) {
    HandleRelease(p->model);
    p->model = nullptr;
    s_free.push_back(std::move(p));
    return false;
  }
  if (streakClass >= STREAK_CLASSES) {
    LogMsg(2, "Projectile: streak class %u is not in the table; none", streakClass);
    streakClass = 0;
  }
  p->streakClass = streakClass;
  ModelPlaySequenceById(p->model, PROJECTILE_ACTION, 6);
  s_active.push_back(std::move(p));
  return true;
}

bool AvProjectileUpdateAll(float seconds, CArray<HGrModel>* list) {
  if (!std::isfinite(seconds) || seconds < 0)
    seconds = 0;
  // The index advances only past a projectile that stays, since Recycle moves the next one into
  // its place.
  for (size_t i = 0; i < s_active.size();) {
    Projectile* p     = s_active[i].get();
    float       e     = p->elapsed;
    float       after = e + seconds;
    p->elapsed        = after;
    if (after > p->flight) {
      // A frame that overshoots the arrival by a second or more stays silent.
      if (after - p->flight < 1.0f) {
        float    T = p->flight;
        // The sound is placed at the arrival point itself, not where the overshooting frame would
        // have carried the model.
        GrPoint3 at{p->start.x + p->vx * T, p->start.y + p->vy * T, p->start.z + T * (p->vz + p->a * T)};
        HSound   s = AvSoundPlayModelSound(p->model, 0, at, false);
        if (s)
          HandleClose(s);
      }
      Recycle(i);
      continue;
    }
    if (!Place(p, after, seconds, list)) {
      Recycle(i);
      continue;
    }
    // Runs after Place so the model already stands on the arc. The streak gets the time left: a 2
    // s flight whose first frame is 0.05 s gives 1.95.
    if (e == 0 && p->streakClass)
      AvStreakCreate(p->streakClass, p->model, std::fmax(0.0f, p->flight - after), STREAK_FIRE_AND_FORGET);
    ++i;
  }
  return true;
}

void AvProjectileShutdown() {
  // Only active projectiles still hold models; those in s_free gave theirs up when they were put
  // there.
  for (auto& p : s_active)
    HandleRelease(p->model);
  s_active.clear();
  s_active.shrink_to_fit();
  s_free.clear();
  s_free.shrink_to_fit();
  s_points.Clear();
}

uint32_t AvProjectileCount() { return (uint32_t)s_active.size(); }

// Indices follow launch order and shift when an earlier projectile ends, so they hold only until
// the next update.
bool AvProjectileGetInfo(uint32_t index, AvProjectileInfo* out) {
  if (index >= s_active.size())
    return false;
  const Projectile* p = s_active[index].get();
  *out = {p->start, p->end, p->flight, p->vx, p->vy, p->vz, p->a, p->elapsed, p->streakClass, p->model};
  return true;
}
