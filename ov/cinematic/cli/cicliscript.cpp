// The cinematic script interpreter: parsing, scheduling tracks, the camera
// timelines and the action events.
#include "ov/cinematic/cli/cicliscript.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "engine/text/text.h"
#include "engine/services/postproc/postproc.h"
#include "ov/cinematic/cicommand.h"
#include "ov/cinematic/cli/ciclint.h"

namespace {

// Interprets a binary cinematic script. Load turns the bytes into statements, position keys and a
// string pool, and indexes the statements by track and by group. PlayTrack schedules one track
// relative to m_time: camera statements go to three timelines (angles, field of view, look-at),
// actions to the event queue. Advance moves the clock, derives the current camera from the
// timelines and then executes the due events, which may schedule repeats; Camera turns that state
// into a position. The order is Load, Start, PlayTrack, then Advance and Camera for each update.
constexpr float kPi      = 3.14159265358979f;
// In radians, 30 to 135 degrees. Camera replaces a value outside this range, or NaN, with the
// default instead of clamping it.
constexpr float kFovMin  = 0.5235988f;
constexpr float kFovMax  = 2.3561945f;
constexpr float kDegrees = kPi / 180.0f;

// Sound types of the volume categories of statement 13.
constexpr uint32_t kCategoryType[CINE_SOUND_CATEGORIES] = {0, 1, 3, 4};

// The table fills this by position, so the order of the fields matters. Statement 12 uses all of
// them, statement 86 just the three colour parts.
struct Preset {
  uint8_t  r, g, b, a;
  uint32_t mode;
};
constexpr Preset kPresets[10] = {
    {0, 0, 0, 255, 7},    {0, 24, 3, 140, 7},   {0, 0, 0, 85, 7},     {40, 140, 255, 35, 4},  {0, 5, 30, 70, 7},
    {255, 85, 0, 20, 4},  {240, 0, 80, 90, 4},  {94, 38, 18, 255, 7}, {255, 255, 255, 240, 4}, {255, 255, 255, 255, 4},
};

float AsFloat(uint32_t bits) {
  float f;
  memcpy(&f, &bits, 4);
  return f;
}
uint32_t Bits(float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  return u;
}
// The sum is taken in whole degrees and wrapped: 270 gives -pi/2. Callers cast to a signed type
// first, so the byte 246 means -10 degrees.
float Angle(int32_t degrees) { return CineWrapAngle(std::fmod((float)degrees * kDegrees, 2 * kPi)); }

// Key flags of an easing byte.
uint32_t KeyFlags(uint32_t e, bool angle) {
  // Zero means a cut: the timeline holds the key before until this one is due. With 11 (binary
  // 01011), bits 3 and 4 give 1, ease in, and bits 1 and 2 give 2, so an angle turns in the
  // decreasing direction.
  if (!e)
    return 0;
  uint32_t       flags = CINE_KEY_INTERPOLATE;
  const uint32_t ease  = (e >> 3) & 3;
  if (ease == 1)
    flags |= CINE_KEY_EASE_IN;
  else if (ease == 2 || ease == 3)
    flags |= CINE_KEY_EASE_OUT;
  if (angle) {
    if ((e & 6) == 2)
      flags |= CINE_KEY_DECREASING;
    else if ((e & 6) == 4 || (e & 6) == 6)
      flags |= CINE_KEY_INCREASING;
  }
  return flags;
}

// The fraction of the way from t1 to t2, eased by the next key's flags.
float Fraction(float time, float t1, float t2, uint32_t flags) {
  // Keys at the same time give 1, which avoids dividing by zero and lands on the later key.
  // Halfway, 0.5 becomes 0.125 with ease in and about 0.79 with ease out.
  float t = t2 > t1 ? (time - t1) / (t2 - t1) : 1.0f;
  t       = std::fmin(1.0f, std::fmax(0.0f, t));
  if (flags & CINE_KEY_EASE_IN)
    t = t * t * t;
  else if (flags & CINE_KEY_EASE_OUT)
    t = std::pow(t, 0.333f);
  return t;
}

bool IsAction(uint32_t code) {
  return code == 1 || (code >= 10 && code <= 22) || code == 27 || code == 28 || code == 34 || code == 37 ||
         code == 40 || code == 41 || code == 44 || (code >= 50 && code <= 58) || code == 76 ||
         (code >= 82 && code <= 86) || code == 89 || code == 90;
}
// Each code here must also be in IsAction, because Repeat queues these directly without asking it.
// Code 90 is left out since its remaining count changes from pass to pass.
bool IsRepeatable(uint32_t code) {
  return code == 1 || (code >= 10 && code <= 12) || code == 34 || code == 40 || code == 41 || code == 50 ||
         code == 51 || (code >= 54 && code <= 58) || code == 76 || code == 89;
}

void Invalid() { LogMsg(2, "Invalid cinematic script received"); }

}  // namespace

CineScript::CineScript() = default;

CineScript::~CineScript() {
  // m_attached holds copies of handles that m_sounds owns, so detaching has to come before the
  // loop that closes them.
  for (HSound s : m_attached)
    SndDetach(s);
  for (HSound s : m_sounds) {
    SndStop(s, 500);
    HandleClose(s);
  }
  if (!m_sounds.empty())
    LogMsg(1, "Cinematic: %u sounds stopped over 500 ms", (uint32_t)m_sounds.size());
  if (m_registered) {
    SndScriptSetVar(CINE_SOUND_VAR, 0);
    // The handler was registered with this object as its argument; left in place, it would be
    // called with a dangling pointer.
    SndUnregisterHandler(CINE_SOUND_HANDLER);
  }
  for (const auto& t : m_tokens)
    AvSetFactor(t.second.agent, 1.0f, 0);
  PostProcEffectFadeOut(0);
  for (uint32_t type = 0; type < CINE_SOUND_TYPES; ++type)
    SndSetTypeScale(type, 1.0f, 250);
}

// ---------------------------------------------------------------------------
// Loading

bool CineScript::ParseStatement(const uint8_t* data, uint32_t bytes, uint32_t* at, bool group) {
  uint32_t            pos = *at;
  // The code is only peeked at to choose the definition; pos stays on it, so the definition's
  // first value is read from this same byte. The caller must ensure that *at is below bytes.
  const uint32_t      code = data[pos];
  const CineValueDef* def  = CineStatementDef(code);
  if (!def) {
    LogMsg(2, "Cinematic: statement code %u has no definition", code);
    return false;
  }
  CineStatement s = {};
  for (; def->target != CINE_TARGET_END; ++def) {
    // Without the leading flag the stream has no group values, so the entry is passed over and
    // consumes no bytes.
    if (def->target == CINE_TARGET_GROUP && !group)
      continue;
    uint32_t v = 0;
    switch (def->kind) {
      case CINE_KIND_U8:
        if (pos + 1 > bytes)
          return false;
        v = data[pos++];
        break;
      case CINE_KIND_U16:
        if (pos + 2 > bytes)
          return false;
        v = (uint32_t)data[pos] | (uint32_t)data[pos + 1] << 8;
        pos += 2;
        break;
      case CINE_KIND_U32:
      case CINE_KIND_FLOAT:
        if (pos + 4 > bytes)
          return false;
        v = (uint32_t)data[pos] | (uint32_t)data[pos + 1] << 8 | (uint32_t)data[pos + 2] << 16 |
            (uint32_t)data[pos + 3] << 24;
        pos += 4;
        break;
      case CINE_KIND_STRING: {
        uint32_t end = pos;
        while (end + 2 <= bytes && (data[end] | data[end + 1]))
          end += 2;
        if (end + 2 > bytes)
          return false;  // no terminator before the end of the data
        // A string is kept as an offset into the pool rather than a pointer, because the pool may
        // move as it grows.
        v = (uint32_t)m_pool.size();
        for (uint32_t p = pos; p < end; p += 2)
          m_pool.push_back((wchar_t)(data[p] | data[p + 1] << 8));
        m_pool.push_back(0);
        pos = end + 2;
        break;
      }
      default: return false;
    }
    switch (def->target) {
      case CINE_TARGET_CODE: s.code = v; break;
      case CINE_TARGET_GROUP: s.group = v; break;
      case CINE_TARGET_TRACK: s.track = v; break;
      // Milliseconds become seconds: 2500 is stored as 2.5.
      case CINE_TARGET_TIME: s.time = (float)v / 1000.0f; break;
      case CINE_TARGET_A: s.a = v; break;
      // The raw bits are kept here and read back through AsFloat when the statement is scheduled.
      case CINE_TARGET_A_FLOAT: s.a = v; break;
      case CINE_TARGET_A_ANGLE: s.a = Bits(Angle((int8_t)v)); break;
      case CINE_TARGET_B: s.b = v; break;
      case CINE_TARGET_B_FLOAT: s.b = v; break;
      case CINE_TARGET_B_ANGLE: s.b = Bits(Angle((int16_t)v)); break;
      case CINE_TARGET_C: s.c = v; break;
      case CINE_TARGET_C_FLOAT: s.c = v; break;
      case CINE_TARGET_C_ANGLE: s.c = Bits(Angle((int8_t)v)); break;
      case CINE_TARGET_D: s.d = v; break;
      case CINE_TARGET_D_FLOAT: s.d = v; break;
      default: return false;
    }
  }
  *at = pos;
  // Position keys are stored at load time and do not become statements, so their track and time
  // have no effect. A repeated key number replaces the earlier position. Code 9 takes its height
  // from the terrain now, so the map has to be there when the script loads.
  if (code == 8 || code == 9) {
    Position p = {{AsFloat(s.b), AsFloat(s.c), AsFloat(s.d)}};
    if (code == 9)
      p.p[2] = MapQueryTerrainAltitude(GrPoint2{p.p[0], p.p[1]}, 0);
    if (!std::isfinite(p.p[0]) || !std::isfinite(p.p[1]) || !std::isfinite(p.p[2])) {
      LogMsg(2, "Cinematic: position key %u not finite, skipped", s.a);
      // Returning true keeps the parse going: *at is already past this statement, and only the bad
      // key is lost.
      return true;
    }
    m_keys[s.a] = p;
    return true;
  }
  // At distance 0 the camera would sit on its own look-at point.
  if (code == 23 && !s.a) {
    LogMsg(2, "Cinematic: camera key at distance 0 skipped (track %u)", s.track);
    return true;
  }
  m_statements.push_back(s);
  return true;
}

// Call it once per object, since the statement and group lists are appended to and not cleared.
// The first byte tells whether statements carry a group. A bad statement ends the parse, but those
// before it stay usable.
void CineScript::Load(const uint8_t* data, uint32_t bytes) {
  if (!bytes) {
    Invalid();
  } else {
    const bool group = data[0] != 0;
    uint32_t   pos   = 1;
    while (pos < bytes)
      if (!ParseStatement(data, bytes, &pos, group)) {
        Invalid();
        break;
      }
  }
  // Per track, the run of its statements (a later run replaces an earlier).
  for (uint32_t i = 0; i < m_statements.size(); ++i) {
    const uint32_t t = m_statements[i].track;
    if (t >= m_tracks.size())
      m_tracks.resize(t + 1);
    // With statements on tracks 1, 1, 2, 1, track 1 first covers indexes 0 and 1, then restarts at
    // index 3 with a count of 1.
    if (i == 0 || m_statements[i - 1].track != t)
      m_tracks[t] = Track{i, 0};
    ++m_tracks[t].count;
  }
  // One list for each value of the masked group, so the lookups here and in Repeat stay in range.
  m_groups.resize(256);
  for (uint32_t i = 0; i < m_statements.size(); ++i)
    if (IsRepeatable(m_statements[i].code) || m_statements[i].code == 90)
      m_groups[m_statements[i].group & 0xFF].push_back(i);
  SndRegisterHandler(OnSoundHandler, CINE_SOUND_HANDLER, this);
  SndScriptSetVar(CINE_SOUND_VAR, 1);
  m_registered = true;
}

// ---------------------------------------------------------------------------
// Playing

void CineScript::CaptureStart(bool fovToo) {
  float fov;
  CineCaptureCamera(&m_startAngle, m_startLook, &fov);
  m_angle = m_startAngle;
  memcpy(m_look, m_startLook, sizeof(m_look));
  if (fovToo)
    m_startFov = m_fov = fov;
}

void CineScript::Start() {
  m_flags |= CINE_FLAG_PLAYING;
  for (uint32_t type = 0; type < CINE_SOUND_TYPES; ++type) {
    // Stop puts these volumes back, provided that statement 13 changed a level in between.
    m_savedVolumes[type] = SndGetTypeVolume(type);
    SndSetTypeScale(type, 1.0f, 0);
  }
  CaptureStart(false);
  m_startFov = m_fov = CINE_DEFAULT_FOV;
}

// Pins the camera as it stands now, with flags 0, so that a new track's first interpolating key
// starts from the present view and not from an older key. The look-at key is marked resolved
// because its point is given directly.
void CineScript::PutCurrentKeys() {
  m_angles.Add(AngleKey{m_time, 23, 0, m_angle, false});
  m_fovs.Add(FovKey{m_time, 25, 0, m_fov});
  m_looks.Add(LookKey{m_time, 30, 0, 0, 0, 0, {m_look[0], m_look[1], m_look[2]}, true});
}

void CineScript::ScheduleEvent(const Event& e, bool repeat) {
  // Only repeats are refused at the limit; events from a track are still queued and counted. The
  // count is not lowered when an event runs, so it bounds a script's total and not its backlog.
  if (repeat && m_scheduled >= CINE_MAX_EVENTS) {
    if (!m_repeatsDropped)
      LogMsg(2, "Cinematic: more than %u scheduled events, repeats dropped", CINE_MAX_EVENTS);
    m_repeatsDropped = true;
    return;
  }
  ++m_scheduled;
  m_events.emplace(e.time, e);
}

void CineScript::Schedule(const CineStatement& s, float base) {
  const float t = base + s.time;
  switch (s.code) {
    case 23:
    case 24: {
      // The value of code 24 is a placeholder; ResolveAngle swaps in the start angles when the key
      // is used.
      m_angles.Add(AngleKey{t, s.code, KeyFlags(s.d, true), CineAngles{(float)s.a, AsFloat(s.b), AsFloat(s.c), 0}, false});
      return;
    }
    case 25:
    case 26: {
      m_fovs.Add(FovKey{t, s.code, KeyFlags(s.b, false), s.code == 25 ? AsFloat(s.a) : m_startFov});
      return;
    }
    case 29:
    case 30:
    case 31:
    case 32:
    case 33: {
      // Code 33 gets no interpolate flag, so the view cuts to its character and then follows. Code
      // 29 tracks its character while the view blends towards it and stays at the last point once
      // it is the current key.
      uint32_t flags = s.code == 33 ? (CINE_KEY_FOLLOW | CINE_KEY_TRACKING) : KeyFlags(s.b, false);
      if (s.code == 29)
        flags |= CINE_KEY_TRACKING;
      // The first operand fills both token and key; the code decides in ResolveLook which of the
      // two is read.
      m_looks.Add(LookKey{t, s.code, flags, s.a, s.a, s.c, {0, 0, 0}, false});
      return;
    }
    default:
      if (IsAction(s.code))
        ScheduleEvent(Event{t, s.code, s.group, s.a, s.b, s.c}, false);
      return;
  }
}

void CineScript::PlayTrack(uint32_t track) {
  if (track >= m_tracks.size()) {
    LogMsg(1, "Cinematic: track %u of %u ignored", track, (uint32_t)m_tracks.size());
    return;
  }
  // Track 1 sets the clock back to 0 and captures the camera again, this time with its field of
  // view, before any key is added.
  if (track == 1) {
    m_time = 0;
    CaptureStart(true);
    m_flags |= CINE_FLAG_TRACK1_STARTED;
  }
  if (track != 0)
    PutCurrentKeys();
  const Track& t = m_tracks[track];
  // Times count from the moment the track is played: at clock 12, a statement at 2.5 falls due at
  // 14.5.
  for (uint32_t i = 0; i < t.count; ++i)
    Schedule(m_statements[t.first + i], m_time);
}

// Binding a token again replaces its agent and name; the old name stays in the pool. A null name
// is stored as an empty text.
void CineScript::BindToken(uint32_t token, uint32_t agent, const wchar_t* name) {
  const uint32_t at = (uint32_t)m_pool.size();
  for (const wchar_t* p = name; p && *p; ++p)
    m_pool.push_back(*p);
  m_pool.push_back(0);
  m_tokens[token] = Token{agent, at};
}

bool CineScript::TokenAgent(uint32_t token, uint32_t* agent) const {
  auto it = m_tokens.find(token);
  if (it == m_tokens.end())
    return false;
  *agent = it->second.agent;
  return true;
}

// The pointer holds until the pool grows, which BindToken can cause, so it should be used at once
// or copied.
const wchar_t* CineScript::Pool(uint32_t at) const { return at < m_pool.size() ? &m_pool[at] : L""; }

// ---------------------------------------------------------------------------
// Timelines

void CineScript::ResolveAngle(AngleKey* k) const {
  // Changing the code to 23 makes this happen once per key; a later capture does not alter a key
  // already resolved.
  if (k->code == 24) {
    k->code = 23;
    k->v    = m_startAngle;
  }
}

// On failure the key is left untouched, so one that was resolved before keeps its last good point.
// Callers ask for the log only while the key has no point yet.
bool CineScript::ResolveLook(LookKey* k, bool log) {
  uint32_t agent;
  float    pos[3];
  switch (k->code) {
    case 29:
    case 33:
      if (!TokenAgent(k->token, &agent) || !AvGetPosition(pos, agent)) {
        if (log)
          LogMsg(2, "Character token %d unavailable for resolution", (int)k->token);
        return false;
      }
      // With an agent height of 80, this takes 60 off z.
      pos[2] -= 0.75f * AvGetHeight(agent);
      break;
    case 30:
    case 31: {
      auto it = m_keys.find(k->key);
      if (it == m_keys.end()) {
        if (log)
          LogMsg(2, "Position token %d unavailable for resolution", (int)k->key);
        return false;
      }
      memcpy(pos, it->second.p, sizeof(pos));
      if (k->code == 31) {
        if (!TokenAgent(k->relToken, &agent)) {
          if (log)
            LogMsg(2, "Relative token %d unavailable for resolution", (int)k->relToken);
          return false;
        }
        pos[2] -= AvGetHeight(agent);
      }
      break;
    }
    case 32: memcpy(pos, m_startLook, sizeof(pos)); break;
    default: return k->resolved;
  }
  if (!std::isfinite(pos[0]) || !std::isfinite(pos[1]) || !std::isfinite(pos[2]))
    return false;
  memcpy(k->p, pos, sizeof(pos));
  k->resolved = true;
  return true;
}

void CineScript::AdvanceAngles() {
  m_angles.Due(m_time);
  if (!m_angles.has)
    return;
  AngleKey& cur  = m_angles.cur;
  AngleKey* next = m_angles.Next();
  ResolveAngle(&cur);
  // With no next key, or one that cuts, the current key's angles hold.
  if (!next || !(next->flags & CINE_KEY_INTERPOLATE)) {
    m_angle = cur.v;
    return;
  }
  if (!next->prepared) {
    ResolveAngle(next);
    // The current key may have been shifted by a full turn when it was the next one, so it is
    // wrapped again before the two are compared.
    cur.v.yaw   = CineWrapAngle(cur.v.yaw);
    next->v.yaw = CineWrapAngle(next->v.yaw);
    if (!(next->flags & (CINE_KEY_DECREASING | CINE_KEY_INCREASING))) {
      // Without a given direction the shorter way is taken. From 170 to -170 degrees d is -340,
      // below -180, so the yaw increases; the next yaw is then raised to 190 and the blend covers
      // 20 degrees instead of 340.
      const float d = next->v.yaw - cur.v.yaw;
      next->flags |= (d < -kPi || (d > 0 && d <= kPi)) ? CINE_KEY_INCREASING : CINE_KEY_DECREASING;
    }
    if ((next->flags & CINE_KEY_INCREASING) && cur.v.yaw > next->v.yaw)
      next->v.yaw += 2 * kPi;
    else if (!(next->flags & CINE_KEY_INCREASING) && cur.v.yaw < next->v.yaw)
      next->v.yaw -= 2 * kPi;
    // Done once per key, because a second pass would wrap the shifted yaw back.
    next->prepared = true;
  }
  const float t    = Fraction(m_time, cur.time, next->time, next->flags);
  m_angle.distance = cur.v.distance + t * (next->v.distance - cur.v.distance);
  m_angle.yaw      = cur.v.yaw + t * (next->v.yaw - cur.v.yaw);
  m_angle.pitch    = cur.v.pitch + t * (next->v.pitch - cur.v.pitch);
  m_angle.roll     = cur.v.roll;
}

void CineScript::AdvanceFov() {
  m_fovs.Due(m_time);
  if (!m_fovs.has)
    return;
  FovKey& cur  = m_fovs.cur;
  FovKey* next = m_fovs.Next();
  if (cur.code == 26) {
    cur.code = 25;
    cur.fov  = m_startFov;
  }
  if (!next || !(next->flags & CINE_KEY_INTERPOLATE)) {
    m_fov = cur.fov;
    return;
  }
  if (next->code == 26) {
    next->code = 25;
    next->fov  = m_startFov;
  }
  m_fov = cur.fov + Fraction(m_time, cur.time, next->time, next->flags) * (next->fov - cur.fov);
}

void CineScript::AdvanceLook() {
  m_flags &= ~CINE_FLAG_LOOKAT_MOVING;
  m_looks.Due(m_time);
  if (!m_looks.has)
    return;
  LookKey& cur  = m_looks.cur;
  LookKey* next = m_looks.Next();
  // A resolved key is looked up again only if it follows its character; others keep the point
  // found first.
  if (!cur.resolved || (cur.flags & CINE_KEY_FOLLOW))
    ResolveLook(&cur, !cur.resolved);
  if (!next || !(next->flags & CINE_KEY_INTERPOLATE)) {
    if (cur.resolved)
      memcpy(m_look, cur.p, sizeof(m_look));
    return;
  }
  if (!next->resolved || (next->flags & CINE_KEY_TRACKING))
    ResolveLook(next, !next->resolved);
  // An unresolved current key blends from the present look-at point, and an unresolved next key
  // gives no movement at all.
  const float* a = cur.resolved ? cur.p : m_look;
  const float* b = next->resolved ? next->p : a;
  const float  t = Fraction(m_time, cur.time, next->time, next->flags);
  float        out[3];
  for (int i = 0; i < 3; ++i)
    out[i] = a[i] + t * (b[i] - a[i]);
  memcpy(m_look, out, sizeof(m_look));
  m_flags |= CINE_FLAG_LOOKAT_MOVING;
}

void CineScript::Advance(float seconds) {
  // A zero, negative or non-finite step leaves the clock alone, but the timelines and due events
  // are still handled.
  if (std::isfinite(seconds) && seconds > 0)
    m_time += seconds;
  AdvanceAngles();
  AdvanceFov();
  AdvanceLook();
  while (!m_events.empty() && m_events.begin()->first <= m_time) {
    // Copied and erased before it runs, because Repeat adds to m_events. A repeat that is already
    // due runs in this same loop.
    const Event e = m_events.begin()->second;
    m_events.erase(m_events.begin());
    Execute(e);
  }
}

void CineScript::Camera(float position[3], float lookAt[3], float* fov, uint32_t* flags) {
  memcpy(lookAt, m_look, sizeof(m_look));
  if (!(m_angle.distance > 0))
    LogMsg(2, "Cinematic Camera: mission=%d, t=%g, lookAt=(%g,%g,%g) cam=(%g,%g,%d) lookAtStart=(%g,%g,%g), flags=%x",
           (int)MapGetMissionId(), m_time, m_look[0], m_look[1], m_look[2], m_angle.yaw, m_angle.pitch,
           (int)m_angle.distance, m_startLook[0], m_startLook[1], m_startLook[2], m_flags);
  CineCameraPosition(m_angle, m_look, m_heightOffset, position);
  *fov   = (m_fov >= kFovMin && m_fov <= kFovMax) ? m_fov : CINE_DEFAULT_FOV;
  *flags = m_flags & CINE_FLAG_LOOKAT_MOVING;
}

// Clearing the timelines keeps Advance from overwriting the restored start view, and the emptied
// queue leaves no event for the ending to wait on. Sounds play on until the destructor stops them.
void CineScript::Skip() {
  m_flags |= CINE_FLAG_ENDING;
  m_angles.Clear();
  m_fovs.Clear();
  m_events.clear();
  m_looks.Clear();
  m_angle = m_startAngle;
  m_fov   = m_startFov;
  memcpy(m_look, m_startLook, sizeof(m_look));
}

void CineScript::Stop() {
  // Without statement 13 there is nothing to restore. The flag is cleared below, so a second call
  // does nothing.
  if (!(m_flags & CINE_FLAG_LEVELS_CHANGED))
    return;
  for (uint32_t type = 0; type < CINE_SOUND_TYPES; ++type) {
    SndSetTypeVolume(type, m_savedVolumes[type]);
    SndSetTypeScale(type, 1.0f, 0);
  }
  m_flags &= ~CINE_FLAG_LEVELS_CHANGED;
  LogMsg(1, "Cinematic: sound type levels restored");
}

// ---------------------------------------------------------------------------
// Action events

void CineScript::PlaySound(uint32_t fileId, uint32_t volume, uint32_t flags, const float* position,
                           uint32_t attachAgent) {
  wchar_t name[3];
  FileIdToName(fileId, name);
  flags |= 0x2000;
  HSound sound = position ? SndPlay3d(name, flags, position, 0) : SndPlay(name, flags);
  if (!sound)
    return;
  // A volume of 100 or more leaves the sound at the level it was started with.
  if (volume < 100)
    SndSetVolume(sound, (float)volume / 100.0f);
  // From here m_sounds owns the handle, and the destructor stops and closes it.
  m_sounds.push_back(sound);
  LogMsg(1, "Cinematic: sound %08X started", fileId);
  if (attachAgent)
    m_attached.push_back(sound);
}

// Returns null when the token is not bound or the line fails validation, and callers then show
// nothing. The name is cleaned as a literal before it goes into the coded text.
const wchar_t* CineScript::SpeakerText(uint32_t token, uint32_t string) {
  auto it = m_tokens.find(token);
  if (it == m_tokens.end()) {
    LogMsg(2, "Cinematic: character token %u not bound, line not shown", token);
    return nullptr;
  }
  const wchar_t* line = Pool(string);
  if (!TextValidateCoded(line)) {
    LogMsg(2, "Cinematic: line of token %u not a coded text, not shown", token);
    return nullptr;
  }
  return TextEncodeF(CINE_TEXT_SPEAKER, TEXT_PARAM_STR1, TextCleanLiteral(Pool(it->second.name)), TEXT_PARAM_SEG1,
                     line, 0);
}

void CineScript::OnSoundHandler(void* user) {
  CineScript* s = static_cast<CineScript*>(user);
  // The text stays empty until a statement 41 sets it, and it is not cleared here, so each call
  // shows it again.
  if (s->m_handlerText.empty())
    return;
  struct {
    const wchar_t* text;
    uint32_t       ms;
  } m = {s->m_handlerText.data(), 10000};
  CineBroadcast(UI_MSG_CINE_SUBTITLE, &m);
}

void CineScript::Repeat(const Event& e) {
  if (!e.a)
    return;
  if (m_scheduled >= CINE_MAX_EVENTS) {
    ScheduleEvent(e, true);  // logs once that repeats are dropped
    return;
  }
  // Take a group with an animation at 0.5 and a statement 90 at 2 with count 2, played at clock
  // 10. The animation runs at 10.5, then at 12.5 and 14.5; statement 90 runs at 12, 14 and 16,
  // where its count is 0 and it stops.
  for (uint32_t i : m_groups[e.group & 0xFF]) {
    if (m_repeatsDropped)
      return;
    const CineStatement& s = m_statements[i];
    if (IsRepeatable(s.code))
      ScheduleEvent(Event{e.time + s.time, s.code, s.group, s.a, s.b, s.c}, true);
    else if (s.code == 90)
      ScheduleEvent(Event{e.time + s.time, s.code, s.group, e.a - 1, s.b, s.c}, true);
  }
}

void CineScript::Execute(const Event& e) {
  uint32_t agent = 0;
  switch (e.code) {
    // Does nothing when due, yet it occupies the queue until then.
    case 1: return;
    case 10: {
      const float seconds = (float)e.a / 1000.0f;
      CineBroadcast(UI_MSG_CINE_FADE_IN, &seconds);
      return;
    }
    case 11:
    case 12: {
      // Opaque black with mode 7 serves code 11 and also a preset number beyond the table.
      uint32_t argb = 0xFF000000, mode = 7;
      if (e.code == 12 && e.b < 10) {
        const Preset& p = kPresets[e.b];
        // Alpha goes into the top byte: alpha 140, red 0, green 24 and blue 3 give 0x8C001803.
        argb = (uint32_t)p.a << 24 | (uint32_t)p.r << 16 | (uint32_t)p.g << 8 | p.b;
        mode = p.mode;
      }
      struct {
        float    seconds;
        uint32_t argb, mode;
      } m = {(float)e.a * 0.001f, argb, mode};
      CineBroadcast(UI_MSG_CINE_FADE, &m);
      return;
    }
    case 13:
      // Checked before e.a indexes kCategoryType.
      if (e.a >= CINE_SOUND_CATEGORIES || e.b > 100) {
        LogMsg(2, "Cinematic: sound level of category %u at %u skipped", e.a, e.b);
        return;
      }
      SndSetTypeScale(kCategoryType[e.a], (float)e.b / 100.0f, e.c);
      // Makes Stop restore the saved volumes and scales.
      m_flags |= CINE_FLAG_LEVELS_CHANGED;
      LogMsg(1, "Cinematic: sound type %u level %u%% over %u ms", kCategoryType[e.a], e.b, e.c);
      return;
    case 14: PlaySound(e.a, e.b, 1, nullptr, 0); return;
    case 16: PlaySound(e.a, e.b, 3, nullptr, 0); return;
    case 18: PlaySound(e.a, e.b, 4, nullptr, 0); return;
    case 15:
    case 19: {
      float pos[3];
      if (!TokenAgent(e.a, &agent) || !AvGetPosition(pos, agent)) {
        LogMsg(1, "Cinematic: sound at token %u without an agent", e.a);
        return;
      }
      uint32_t flags = e.code == 19 ? 4 : 1;
      // Code 19 starts from 4, which has neither low bit, and so becomes 0x10004; code 15 stays at
      // 1.
      if (!(flags & 3))
        flags |= 0x10000;
      PlaySound(e.b, e.c, flags, pos, e.code == 19 ? agent : 0);
      return;
    }
    case 17: {
      auto it = m_keys.find(e.a);
      if (it == m_keys.end()) {
        LogMsg(1, "Cinematic: sound at position key %u not defined", e.a);
        return;
      }
      PlaySound(e.b, e.c, 1, it->second.p, 0);
      return;
    }
    case 20: MapEnvFade(e.a, e.b, (float)e.c / 1000.0f); return;
    case 21: {
      const float m[2] = {(float)e.a * 0.01f * 32.0f, (float)e.b / 1000.0f};
      CineBroadcast(UI_MSG_CINE_SHAKE, m);
      return;
    }
    case 22: {
      const float m[3] = {(float)e.a, (float)e.b * 0.01f, (float)e.c / 1000.0f};
      CineBroadcast(UI_MSG_CINE_WAVE, m);
      return;
    }
    case 27:
      if (!TokenAgent(e.a, &agent) || !AgentIsValid(agent)) {
        LogMsg(2, "Character token %d invalid agent", (int)e.a);
        return;
      }
      // An agent of height 120 gives 40, one of height 80 gives 0. The offset stays until the next
      // statement 27 or 28.
      m_heightOffset = AvGetHeight(agent) - 80.0f;
      return;
    case 28: m_heightOffset = 0; return;
    case 34: {
      const wchar_t* text = Pool(e.a);
      if (!TextValidateCoded(text)) {
        LogMsg(2, "Cinematic: subtitle not a coded text, not shown");
        return;
      }
      struct {
        const wchar_t* text;
        uint32_t       ms;
      } m = {text, e.b * 1000};
      CineBroadcast(UI_MSG_CINE_SUBTITLE, &m);
      return;
    }
    case 40:
    case 41: {
      const wchar_t* text = SpeakerText(e.a, e.b);
      if (!text)
        return;
      struct {
        const wchar_t* text;
        uint32_t       ms;
      } m = {text, 10000};
      CineBroadcast(UI_MSG_CINE_SUBTITLE, &m);
      if (e.code == 41)
        if (const wchar_t* kept = SpeakerText(e.a, e.c)) {
          // Copied, because OnSoundHandler reads the text at some later time.
          m_handlerText.assign(kept, kept + wcslen(kept));
          m_handlerText.push_back(0);
        }
      return;
    }
    case 76: {
      const wchar_t* a = Pool(e.a);
      const wchar_t* b = Pool(e.b);
      if (!TextValidateCoded(a) || !TextValidateCoded(b)) {
        LogMsg(2, "Cinematic: caption not a coded text, not shown");
        return;
      }
      struct {
        const wchar_t *a, *b;
        uint32_t       ms;
      } m = {a, b, e.c};
      CineBroadcast(UI_MSG_CINE_CAPTION, &m);
      return;
    }
    case 82: PostProcEffectFadeIn((float)e.a / 1000.0f); return;
    case 85: PostProcEffectFadeOut((float)e.a / 1000.0f); return;
    case 83: PostProcSetEffectBloom((float)e.a / 100.0f); return;
    case 84: PostProcSetEffectMotionBlur((float)e.a / 100.0f, (float)e.b / 100.0f); return;
    case 86: {
      uint8_t color[3] = {0, 0, 0};
      if (e.c < 10) {
        // The tint takes blue first, the reverse of the preset's order; a number beyond the table
        // leaves it black.
        color[0] = kPresets[e.c].b;
        color[1] = kPresets[e.c].g;
        color[2] = kPresets[e.c].r;
      }
      PostProcSetEffectTint((float)e.a / 100.0f, color, (float)e.b / 100.0f);
      return;
    }
    case 89: MapSetTerrainUpdate(e.a != 0); return;
    case 90: Repeat(e); return;
    default: break;
  }
  // The statements on a character.
  if (!TokenAgent(e.a, &agent)) {
    LogMsg(1, "Cinematic: statement %u on token %u without an agent", e.code, e.a);
    return;
  }
  // For these codes e.a is the token and agent its bound id; the operands proper start at e.b.
  switch (e.code) {
    case 37: AvSetFactor(agent, (float)e.b / 100.0f, e.c); return;
    case 44: AvSetValue(agent, e.b); return;
    case 50:
    case 51: AvAnimate(agent, e.b, e.code == 51, 0); return;
    case 52:
    case 53:
      // An offset of 0 is logged but still passed on.
      if (!e.c)
        LogMsg(1, e.code == 52 ? "CharacterAnimateOffset will choose a random animation if offset is 0!"
                               : "CharacterAnimateLoopBeginOffset will choose a random animation if offset is 0!");
      AvAnimate(agent, e.b, e.code == 53, e.c);
      return;
    case 54: AvAnimateEndLoop(agent); return;
    case 55:
    case 58: AvAnimateFlagged(agent, e.b, e.code == 58); return;
    case 56: AvAnimatePlain(agent, e.b); return;
    case 57: AvAnimateSpeed(agent, e.b, (float)e.c / 100.0f); return;
    default: return;
  }
}
