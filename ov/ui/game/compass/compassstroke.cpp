// The compass canvas's state (compassstroke.h).
#include "ov/ui/game/compass/compassstroke.h"

#include <algorithm>
#include <cmath>

#include "base/rtl/log.h"

namespace {

// Keeps what is drawn on the compass: flags, pings and strokes, both the player's own and those
// received. Own strokes run through Start, Move and Finish, which store points for display and
// queue them in steps of 96 world units; Step sends the queue, ages everything and drops what has
// expired. Received strokes and pings are scaled back to world units and join the same containers.
// Step has to be called regularly, since Start refuses a new stroke until the queue has gone out.
// Free functions turn strokes into ribbon triangles and a ping's age into its look.
constexpr float   kStep     = 96.0f;
// The largest value of a signed 22-bit integer, 2097151; kStepMin is the smallest.
constexpr int32_t kStepMax  = (1 << 21) - 1;
constexpr int32_t kStepMin  = -(1 << 21);

// Signed difference of wrapping millisecond times.
int32_t MsAhead(uint32_t a, uint32_t b) { return (int32_t)(a - b); }

}  // namespace

// Each whole unit of age is one pulse, f being the part of it gone by. At age 1.5 f is 0.5 and s
// 0.2, so the ring's scale is 5, or 10 when following, and its alpha 0.75. The marker stays opaque
// until age 2, then fades with the ring.
CompassPingLook CompassPingGetLook(float age, bool follows) {
  const float f = age - std::floor(age);
  const float k = follows ? 2.0f : 1.0f;
  float       s = age < 1.0f ? f : 0.4f * f;
  // Keeps the division below finite at the start of a pulse, where f is 0; the scale is capped at
  // 1000 * k.
  if (s < 0.001f)
    s = 0.001f;
  CompassPingLook look;
  look.ringAlpha   = 1.0f - f * f;
  look.ringScale   = k / s;
  look.markerAlpha = age >= 2.0f ? 1.0f - f * f : 1.0f;
  return look;
}

// Rounds to the nearest step, so 100 becomes step 1 and is read back as 96. Out-of-range values
// are clamped before the cast, which would be undefined for them, and NaN becomes kStepMin.
int32_t CompassStepOf(float world) {
  const double v = std::nearbyint((double)world / kStep);
  if (!(v >= kStepMin))  // NaN too
    return v > 0 ? kStepMax : kStepMin;
  return v > kStepMax ? kStepMax : (int32_t)v;
}

// Runs a Catmull-Rom curve through the knots (x and y alternating) with four samples per segment
// and two vertices per sample: 3 knots give 9 samples, 18 vertices and 48 indices. It appends to
// both vectors, so several strokes can share them.
bool CompassBuildRibbon(const float* knots, const float* intensities, uint32_t knotCount, uint32_t color,
                        std::vector<CompassRibbonVertex>* vertices, std::vector<uint16_t>* indices) {
  if (knotCount < 2)
    return true;
  const uint32_t base    = (uint32_t)vertices->size();
  const uint64_t samples64 = 4 * (uint64_t)(knotCount - 1) + 1;
  // Indices are 16 bits wide, so at most 65536 vertices fit. The test comes before anything is
  // appended, so a refused ribbon leaves both vectors as they were.
  if (base + 2 * samples64 > 0x10000)
    return false;
  const uint32_t samples = (uint32_t)samples64;
  float          nx = 0, ny = 1;  // the last usable normal
  for (uint32_t i = 0; i < samples; ++i) {
    // The last sample belongs to the last segment at t = 1 and so lands on the final knot: with 3
    // knots, i = 8 gives seg 1, not 2.
    const uint32_t seg = i / 4 < knotCount - 1 ? i / 4 : knotCount - 2;
    const float    t   = (float)i / 4.0f - (float)seg;
    // At either end the missing outer neighbour is replaced by the end knot itself.
    const uint32_t k0 = seg ? seg - 1 : 0, k1 = seg, k2 = seg + 1, k3 = seg + 2 < knotCount ? seg + 2 : seg + 1;
    float          px[2], tx[2];
    for (int c = 0; c < 2; ++c) {
      const float p0 = knots[2 * k0 + c], p1 = knots[2 * k1 + c], p2 = knots[2 * k2 + c], p3 = knots[2 * k3 + c];
      const float a = -p0 + 3 * p1 - 3 * p2 + p3, b = 2 * p0 - 5 * p1 + 4 * p2 - p3, d = -p0 + p2;
      px[c] = 0.5f * (((a * t + b) * t + d) * t + 2 * p1);
      tx[c] = 0.5f * ((3 * a * t + 2 * b) * t + d);
    }
    const float len = std::sqrt(tx[0] * tx[0] + tx[1] * tx[1]);
    // Repeated knots, such as the two equal points Start stores, can give a zero tangent; the
    // previous normal is then kept instead of dividing by zero.
    if (len > 1e-6f) {
      nx = -tx[1] / len;
      ny = tx[0] / len;
    }
    const float    in    = intensities[k1] + (intensities[k2] - intensities[k1]) * t;
    const float    alpha = std::fmin(1.0f, std::fmax(0.0f, in)) * 255.0f;
    // The intensity replaces the colour's own alpha byte.
    const uint32_t argb  = (color & 0x00FFFFFF) | (uint32_t)alpha << 24;
    const float    v     = i == 0 ? 0.0f : i == samples - 1 ? 0.5f : 0.25f;
    vertices->push_back({px[0] + nx * kCompassRibbonHalf, px[1] + ny * kCompassRibbonHalf, 0.0f, v, argb});
    vertices->push_back({px[0] - nx * kCompassRibbonHalf, px[1] - ny * kCompassRibbonHalf, 0.5f, v, argb});
  }
  for (uint32_t i = 0; i + 1 < samples; ++i) {
    const uint16_t a = (uint16_t)(base + 2 * i);
    const uint16_t quad[6] = {a, (uint16_t)(a + 1), (uint16_t)(a + 2), (uint16_t)(a + 2), (uint16_t)(a + 1),
                              (uint16_t)(a + 3)};
    indices->insert(indices->end(), quad, quad + 6);
  }
  return true;
}

uint32_t CompassFlagSlotOf(const uint32_t* activeAgents, uint32_t count, uint32_t agent) {
  for (uint32_t i = 0; i < count && i < COMPASS_COMMANDS - 1; ++i) {
    // Agents take slots from 1 up, so slot 0 is never returned; agent 0 matches nothing.
    if (activeAgents[i] == agent && agent)
      return i + 1;
  }
  return COMPASS_COMMAND_NONE;
}

CompassFlagChange CCompassCanvasState::SetFlag(uint32_t slot, float x, float y, uint32_t plane) {
  if (slot >= COMPASS_COMMANDS)
    return COMPASS_FLAG_UNCHANGED;
  CompassFlagSlot& f = m_flags[slot];
  const bool finite = std::isfinite(x) && std::isfinite(y);
  // A nonzero plane is enough to place a flag without a usable position, which is then marked as
  // not finite. Only a position that is not finite together with plane 0 clears the slot.
  if (finite || plane) {
    f = CompassFlagSlot{true, finite, x, y, plane};
    return COMPASS_FLAG_SET;
  }
  const bool was = f.placed;
  f = CompassFlagSlot{};
  return was ? COMPASS_FLAG_CLEARED : COMPASS_FLAG_UNCHANGED;
}

CCompassCanvasState::CCompassCanvasState(const Hooks& hooks) : m_hooks(hooks) {
  // Pushed in falling order because Start takes ids from the back: 0 is handed out first.
  for (int32_t id = COMPASS_OWN_STROKE_IDS - 1; id >= 0; --id)
    m_pool.push_back(id);
}

CompassStroke* CCompassCanvasState::Own() {
  auto it = m_strokes.find(Key(0, m_strokeId));
  return it == m_strokes.end() ? nullptr : &it->second;
}

void CCompassCanvasState::Enqueue(float x, float y) {
  m_queue.push_back(CompassStepOf(x));
  m_queue.push_back(CompassStepOf(y));
}

void CCompassCanvasState::ReleaseId(int32_t id) {
  // An id in the pool twice would be given to two strokes, and the second would overwrite the
  // first.
  if (std::find(m_pool.begin(), m_pool.end(), id) == m_pool.end())
    m_pool.push_back(id);
}

bool CCompassCanvasState::Start(float x, float y, uint32_t nowMs) {
  // The queue carries a single id, m_queueId, so points still waiting would go out under the new
  // stroke's id.
  if (!m_queue.empty() || !std::isfinite(x) || !std::isfinite(y))
    return false;
  if (m_pool.empty()) {
    m_strokeId = m_nextId++;
  } else {
    m_strokeId = m_pool.back();
    m_pool.pop_back();
  }
  CompassStroke& s = m_strokes[Key(0, m_strokeId)];
  s = CompassStroke{0, m_strokeId, COMPASS_COLOR_STROKE, {}};
  s.points.push_back({0, 0.0f, x, y});
  // The first point marks the start; the second is the live end that Move drags along.
  s.points.push_back({0, 0.0f, x, y});
  m_queueId  = m_strokeId;
  m_drawing  = true;
  m_sampleMs = nowMs;
  return true;
}

void CCompassCanvasState::Move(float x, float y, uint32_t nowMs) {
  if (!m_drawing || !std::isfinite(x) || !std::isfinite(y))
    return;
  CompassStroke* s = Own();
  if (!s) {  // aged away while the button was held still
    m_drawing = false;
    return;
  }
  if (MsAhead(nowMs, m_sampleMs) > (int32_t)COMPASS_SAMPLE_MS && s->points.size() < COMPASS_STROKE_POINTS) {
    m_sampleMs = nowMs;
    // A stroke still at its two starting points has sent nothing yet, so its start is queued ahead
    // of this sample.
    if (m_queue.empty() && s->points.size() == 2)
      Enqueue(s->points[0].x, s->points[0].y);
    s->points.push_back({nowMs, 0.0f, x, y});
    Enqueue(x, y);
  } else {
    s->points.back().x = x;
    s->points.back().y = y;
  }
}

bool CCompassCanvasState::Finish(float x, float y, uint32_t) {
  if (!m_drawing)
    return false;
  m_drawing        = false;
  CompassStroke* s = Own();
  if (!s)
    return false;
  if (std::isfinite(x) && std::isfinite(y)) {
    s->points.back().x = x;
    s->points.back().y = y;
  }
  const CompassStrokePoint last = s->points.back();
  Enqueue(last.x, last.y);
  // Nothing was sampled, so this was a click and becomes a ping. Its one queued point still goes
  // out, and OnNetStroke turns a single point of an unknown stroke into a ping too.
  if (s->points.size() <= 2 && QueueCount() == 1) {
    AddPing(last.x, last.y, COMPASS_COLOR_PING, 0);
    m_strokes.erase(Key(0, m_strokeId));
    ReleaseId(m_strokeId);
    return true;
  }
  return false;
}

void CCompassCanvasState::OnNetStroke(int32_t key, int32_t id, uint32_t count, const int32_t* points,
                                      uint32_t nowMs) {
  if (!count || !points)
    return;
  // Keys 0 and -1 are the player's own strokes and the game's path.
  if (key == 0 || key == -1) {
    LogMsg(1, "Compass: a stroke of others with the reserved key %d ignored", key);
    return;
  }
  auto it = m_strokes.find(Key(key, id));
  // Tested before the stroke limit, so pings still arrive when no further stroke fits. A single
  // point for a known stroke extends it instead.
  if (it == m_strokes.end() && count == 1) {
    AddPing((float)points[0] * kStep, (float)points[1] * kStep, COMPASS_COLOR_PING, 0);
    return;
  }
  if (it == m_strokes.end()) {
    if (m_strokes.size() >= COMPASS_STROKES) {
      LogMsg(1, "Compass: %u strokes shown; a stroke of player %d dropped", (uint32_t)m_strokes.size(), key);
      return;
    }
    it = m_strokes.emplace(Key(key, id), CompassStroke{key, id, COMPASS_COLOR_STROKE, {}}).first;
  }
  CompassStroke& s = it->second;
  uint32_t       kept = 0;
  // Points arrive in a batch but get times COMPASS_REPLAY_MS apart, all in the future, so that
  // Intensity reveals them one after another.
  for (uint32_t i = 0; i < count && s.points.size() < COMPASS_STROKE_POINTS; ++i, ++kept)
    s.points.push_back({nowMs + COMPASS_REPLAY_MS * (i + 1), 0.0f, (float)points[2 * i] * kStep,
                        (float)points[2 * i + 1] * kStep});
  if (kept < count)
    LogMsg(1, "Compass: a stroke of player %d holds %u points; %u dropped", key, COMPASS_STROKE_POINTS,
           count - kept);
}

void CCompassCanvasState::OnNetPing(int32_t x, int32_t y, uint32_t color) {
  AddPing((float)x * kStep, (float)y * kStep, color, 0);
}

void CCompassCanvasState::OnAgentPing(uint32_t agent) {
  float x = 0, y = 0;
  if (!agent || !m_hooks.agentPosition || !m_hooks.agentPosition(m_hooks.context, agent, &x, &y))
    return;
  AddPing(x, y, COMPASS_COLOR_PING, agent);
}

void CCompassCanvasState::SetPath(uint32_t count, const float* points, uint32_t nowMs) {
  // The old path goes first, so a call without points simply clears it.
  m_strokes.erase(Key(-1, -1));
  if (!count || !points)
    return;
  CompassStroke s{-1, -1, COMPASS_COLOR_PATH, {}};
  for (uint32_t i = 0; i < count && i < COMPASS_STROKE_POINTS; ++i) {
    if (std::isfinite(points[2 * i]) && std::isfinite(points[2 * i + 1]))
      s.points.push_back({nowMs, 0.0f, points[2 * i], points[2 * i + 1]});
  }
  if (!s.points.empty())
    m_strokes.emplace(Key(-1, -1), std::move(s));
}

bool CCompassCanvasState::AddPing(float x, float y, uint32_t color, uint32_t agent) {
  if (m_pings.size() >= COMPASS_PINGS || !std::isfinite(x) || !std::isfinite(y))
    return false;
  m_pings.push_back(CompassPing{++m_pingSerial, 0.0f, agent, color, x, y});
  // Called after the ping is stored, so the hook already finds it in the list; a refused ping does
  // not reach the hook.
  if (m_hooks.pingAdded)
    m_hooks.pingAdded(m_hooks.context);
  return true;
}

void CCompassCanvasState::SendQueue() {
  if (m_queue.empty())
    return;
  // The message carries at most 16 points: a longer queue goes in batches.
  const uint32_t count = QueueCount();
  for (uint32_t i = 0; i < count; i += COMPASS_SEND_BATCH) {
    const uint32_t n = count - i < COMPASS_SEND_BATCH ? count - i : COMPASS_SEND_BATCH;
    if (m_hooks.send)
      m_hooks.send(m_hooks.context, (uint32_t)m_queueId, n, m_queue.data() + 2 * i);
  }
  m_queue.clear();
}

void CCompassCanvasState::Step(uint32_t nowMs) {
  // The first step, and a clock that went backwards, count as no time passed.
  const uint32_t dtMs = m_started ? (uint32_t)std::max<int32_t>(0, MsAhead(nowMs, m_lastMs)) : 0;
  m_started = true;
  m_lastMs  = nowMs;
  const float dt = (float)dtMs / 1000.0f;
  // Pings age; a followed agent that left ends its ping.
  for (size_t i = 0; i < m_pings.size();) {
    CompassPing& p = m_pings[i];
    p.age += dt;
    bool keep = p.age <= kCompassPingLife;
    if (keep && p.agent)
      keep = m_hooks.agentPosition && m_hooks.agentPosition(m_hooks.context, p.agent, &p.x, &p.y);
    if (keep)
      ++i;
    else
      m_pings.erase(m_pings.begin() + (ptrdiff_t)i);
  }
  // The queue goes out every 250 ms.
  if (dtMs < m_countdownMs) {
    m_countdownMs -= dtMs;
  } else {
    SendQueue();
    m_countdownMs = COMPASS_SEND_MS - m_countdownMs;
  }
  // Strokes age from their oldest point.
  for (auto it = m_strokes.begin(); it != m_strokes.end();) {
    std::vector<CompassStrokePoint>& pts = it->second.points;
    for (CompassStrokePoint& p : pts)
      p.age += dt;
    size_t expired = 0;
    // Points are appended with age 0 and age together, so the oldest stand in front and the search
    // can stop at the first live one.
    while (expired < pts.size() && pts[expired].age > kCompassStrokeLife)
      ++expired;
    pts.erase(pts.begin(), pts.begin() + (ptrdiff_t)expired);
    if (pts.empty()) {
      // Only own strokes (key 0) take ids from the pool. If the stroke being drawn has vanished,
      // drawing ends with it.
      if (it->second.key == 0) {
        ReleaseId(it->second.id);
        if (m_drawing && it->second.id == m_strokeId)
          m_drawing = false;
      }
      it = m_strokes.erase(it);
    } else {
      ++it;
    }
  }
}

float CCompassCanvasState::Intensity(const CompassStroke& s, const CompassStrokePoint& p, uint32_t nowMs) {
  float v;
  const int32_t ahead = MsAhead(p.timestamp, nowMs);
  // A received point fades in over the last COMPASS_REPLAY_MS before its time: half an interval
  // ahead gives 0.5, and more than one whole interval goes negative and is clamped to 0. After
  // that, and for own strokes and the path, it fades with the square of its age, to 0.75 at half
  // its life.
  if (s.key != 0 && s.key != -1 && ahead > 0)
    v = 1.0f - (float)ahead / (float)COMPASS_REPLAY_MS;
  else
    v = 1.0f - (p.age / kCompassStrokeLife) * (p.age / kCompassStrokeLife);
  return v < 0 ? 0.0f : v;
}

// The pointers lead into m_strokes, so use them before Step, Finish or SetPath runs again, as
// these can erase strokes.
std::vector<const CompassStroke*> CCompassCanvasState::Strokes() const {
  std::vector<const CompassStroke*> out;
  for (const auto& kv : m_strokes)
    out.push_back(&kv.second);
  // A stable order: the game's path, own strokes, then others by key and id.
  std::sort(out.begin(), out.end(), [](const CompassStroke* a, const CompassStroke* b) {
    return a->key != b->key ? a->key < b->key : a->id < b->id;
  });
  return out;
}

const CompassStroke* CCompassCanvasState::Find(int32_t key, int32_t id) const {
  auto it = m_strokes.find(Key(key, id));
  return it == m_strokes.end() ? nullptr : &it->second;
}
