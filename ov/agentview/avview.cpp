// The agent view base object.
#include "ov/agentview/avview.h"

#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/map/mapquery.h"
#include "engine/text/text.h"
#include "ov/agentview/avint.h"
#include "ov/const/const.h"

namespace {

// Keeps the drawn state of one agent in step with the engine. Update reads the agent's direction
// and position, eases the facing, asks the map for ground height, then passes the result to the
// model and marker. Flags are the shared state: SetFlag hands old and new values to
// RefreshNameTag, which works out through NameRule whether to broadcast a tag. The z axis grows
// downward, so a body spans from its position's z at the feet to z minus Height() at the top. Fade
// sets the alpha, and the picking tests reject a view whose alpha is 0.
constexpr float    PI         = 3.14159265358979f;
constexpr float    ONE_DEGREE = 0.017453292f;
// Any one of these bits shows the full name, whatever the near and suppressed bits say.
constexpr uint32_t NAME_FORCE = AV_VIEW_UNDER_CURSOR | AV_VIEW_HOVER | AV_VIEW_TARGET |
                                AV_VIEW_HIDDEN_AUTO_TARGET | AV_VIEW_NAME_ALWAYS;

// Inactive beats everything, then the forcing bits, then the near rule. NAME_NEAR with NEAR
// (0x1020) gives a compact tag; adding HOVER makes it full, and adding INACTIVE removes it.
void NameRule(uint32_t flags, bool* shown, bool* compact) {
  *shown = *compact = false;
  if (flags & AV_VIEW_INACTIVE)
    return;
  if (flags & NAME_FORCE) {
    *shown = true;
    return;
  }
  if ((flags & AV_VIEW_NAME_NEAR) && (flags & AV_VIEW_NEAR) && !(flags & AV_VIEW_NAME_SUPPRESSED))
    *shown = *compact = true;
}

GrPoint2 AgentFacing(uint32_t agent) {
  AgentVec2 f;
  AgentGetDirection(&f, agent);
  // A zero direction has no angle, so it falls back to the x axis.
  if (f.x == 0 && f.y == 0)
    return {1, 0};
  return {f.x, f.y};
}

}  // namespace

void AvOrient(const GrPoint2& facing, const GrPoint3& normal, bool full, GrPoint3* forward, GrPoint3* up) {
  float fx = facing.x, fy = facing.y;
  if (full) {
    *up = normal;
  } else {
    // Keep only the normal's part along the facing: pitch, never roll.
    float ff = fx * fx + fy * fy;
    // Dividing by the squared length makes the projection independent of the facing's length; a
    // zero facing gives 0 and so a vertical up.
    float k  = ff > 0 ? (normal.x * fx + normal.y * fy) / ff : 0;
    float cx = k * fx, cy = k * fy;
    // A map normal that is not unit must not give a NaN.
    float arg = 1 - (cx * cx + cy * cy);
    // The negated comparison also turns a NaN argument into 0.
    if (!(arg > 0))
      arg = 0;
    *up = {cx, cy, -std::sqrt(arg)};
  }
  // This vector is perpendicular to up and stays in the vertical plane of the facing. Facing {1,
  // 0} on normal {0.6, 0, -0.8} gives forward {0.8, 0, 0.6}, which points downhill.
  GrPoint3 f{-up->z * fx, -up->z * fy, up->x * fx + up->y * fy};
  float    len = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
  if (len > 0)
    *forward = {f.x / len, f.y / len, f.z / len};
  else
    *forward = {fx, fy, 0};
}

// The facing starts at the agent's own direction, without a turn. The height stays 0 until
// AttachModel or Update asks for the ground. Agent 0 keeps the member defaults.
AvAgentView::AvAgentView(uint32_t agent, uint32_t kind) : m_agent(agent), m_kind(kind) {
  m_entry.view = this;
  if (!agent)
    return;
  PathPoint p;
  AgentGetPosition(&p, agent);
  m_position = {p.x, p.y, 0};
  m_plane    = p.map;
  AgentGetVelocity(&m_velocity.x, &m_velocity.y, agent);
  m_facing      = AgentFacing(agent);
  m_facingAngle = std::atan2(m_facing.y, m_facing.x);
  m_forward     = {m_facing.x, m_facing.y, 0};
  // No finite position equals infinity, so the first QueryGround has to ask the map.
  m_cacheKey    = {INFINITY, INFINITY, ~0u, 0};
  if (!ManagerIsActive())
    m_flags |= AV_VIEW_INACTIVE;
}

AvAgentView::~AvAgentView() {
  // The view must have left the selection list first, or its neighbours would keep pointers to a
  // dead object.
  ASSERT(!m_selectLink.IsLinked());
  bool shown, compact;
  // The flags alone decide whether a withdrawal is sent; they are read here without calling
  // GetNameTag, which would no longer reach a derived class.
  NameRule(m_flags, &shown, &compact);
  HandleRelease(m_model);
  m_model = nullptr;
  CloseMarker();
  if (shown && m_agent) {
    uint32_t agent = m_agent;
    FrameBroadcastMessage(AV_MSG_NAME_WITHDRAW, &agent, nullptr);
  }
}

uint32_t AvAgentView::GetMarkerStyle(bool, AvMarkerStyle* style) {
  style->color = 0;
  style->art   = 2;
  return 0;
}

// Returning false makes RefreshNameTag send nothing, so a view has no tag text unless its class
// overrides this.
bool AvAgentView::GetNameTag(AvNameTag* first, AvNameTag* second) {
  if (first)
    *first = {};
  if (second)
    *second = {};
  return false;
}

bool AvAgentView::MatchKind(uint32_t mask, float* weight) {
  *weight = 0.0f;
  // One shared bit is enough, because a kind can itself be a mask of several bits.
  return (mask & m_kind) != 0;
}

bool AvAgentView::Turn(float seconds) {
  GrPoint2 target = AgentFacing(m_agent);
  // Exact comparison works because the last step of a turn stores the target itself. The turning
  // flags therefore clear on the update after the facing arrives.
  if (target.x == m_facing.x && target.y == m_facing.y) {
    m_flags &= ~(AV_VIEW_TURNING_POSITIVE | AV_VIEW_TURNING_NEGATIVE);
    return false;
  }
  float targetAngle = std::atan2(target.y, target.x);
  // Wrapping the difference picks the short way round: from 3.0 to -3.0 the raw difference is
  // -6.0, the wrapped one about 0.28.
  float d           = AvWrapAngle(targetAngle - m_facingAngle);
  if (std::fabs(d) < ONE_DEGREE) {
    m_facing      = target;
    m_facingAngle = targetAngle;
  } else {
    // The speed is proportional to the remaining angle, 10 rad/s at 90 degrees, with a floor of 5
    // so that the end does not crawl. At 0.1 rad the rate of 0.64 becomes 5, and 0.01 s turns 0.05
    // rad.
    float rate = d * 6.3661976f;
    rate       = d > 0 ? std::max(rate, 5.0f) : std::min(rate, -5.0f);
    float step = rate * seconds;
    // A long frame must not carry the facing past the target.
    if (std::fabs(step) > std::fabs(d))
      step = d;
    m_facingAngle = AvWrapAngle(m_facingAngle + step);
    m_facing      = {std::cos(m_facingAngle), std::sin(m_facingAngle)};
  }
  m_flags |= d > 0 ? AV_VIEW_TURNING_POSITIVE : AV_VIEW_TURNING_NEGATIVE;
  return true;
}

void AvAgentView::Orient() {
  // Either the view flag or the model's own bit 0x8 asks for alignment, but only the view flag
  // takes the full normal. Call QueryGround first, since m_normal comes from it, and Place
  // afterwards to hand the result to the model.
  bool align = (m_flags & AV_VIEW_GROUND_ALIGN) || (m_model && (ModelGetFlags(m_model) & 0x8));
  if (align) {
    AvOrient(m_facing, m_normal, (m_flags & AV_VIEW_GROUND_ALIGN) != 0, &m_forward, &m_up);
  } else {
    m_forward = {m_facing.x, m_facing.y, 0};
    m_up      = {0, 0, -1};
  }
}

void AvAgentView::Place() {
  if (m_model)
    ModelSetPosition(m_model, m_position, m_forward, m_up);
}

void AvAgentView::Update(float seconds) {
  // Turning comes first so that Orient below sees the new facing.
  bool turned = Turn(seconds);
  bool moved  = false;
  PathPoint p;
  AgentGetPosition(&p, m_agent);
  if (p.x != m_position.x || p.y != m_position.y) {
    float vx, vy;
    AgentGetVelocity(&vx, &vy, m_agent);
    // Averaging with the previous value smooths jumps: from rest, an agent speed of 100 reads as
    // 50, then 75, then 87.5.
    m_velocity.x = (m_velocity.x + vx) * 0.5f;
    m_velocity.y = (m_velocity.y + vy) * 0.5f;
    m_plane      = p.map;
    m_position.x = p.x;
    m_position.y = p.y;
    m_position.z = QueryGround(p, nullptr);
    moved        = true;
  } else if (m_velocity.x != 0 || m_velocity.y != 0 || m_velocity.z != 0 || m_plane != 0 || p.map != 0) {
    // The first update at rest clears the velocity. On plane 0 later updates skip this branch; on
    // any other plane it runs every time, so a failed ground query is retried even while the agent
    // stands still.
    m_velocity   = {0, 0, 0};
    m_plane      = p.map;
    m_position.z = QueryGround(p, nullptr);
    moved        = true;
  }
  if ((turned || moved) && m_model) {
    Orient();
    Place();
  }
  GrPoint3 focus;
  bool     near = false;
  if (ManagerGetFocusPosition(&focus)) {
    float dx = m_position.x - focus.x, dy = m_position.y - focus.y, dz = m_position.z - focus.z;
    // The limit is 1500 units squared, measured in three dimensions. Without a focus position the
    // view counts as not near.
    near     = dx * dx + dy * dy + dz * dz < 2250000.0f;
  }
  if (near != ((m_flags & AV_VIEW_NEAR) != 0))
    SetFlag(AV_VIEW_NEAR, near);
  if (m_marker)
    MapOverlaySetPosition(m_marker, {m_position.x, m_position.y, m_plane, 0}, m_facing);
}

float AvAgentView::QueryGround(const PathPoint& point, GrPoint3* normal) {
  // A repeated point is answered from the cache. The flag test matters when the agent returns to
  // the cached point after a failure elsewhere: off plane 0 the map is asked again.
  if (point.x != m_cacheKey.x || point.y != m_cacheKey.y || point.map != m_cacheKey.map ||
      (point.map != 0 && (m_flags & AV_VIEW_NO_GROUND))) {
    float    altitude;
    GrPoint3 n;
    if (MapQueryAltitude(point, Radius() * 0.25f, &altitude, &n)) {
      // The key changes only on success. A failure keeps the old height and normal, and a new
      // point still differs from the key, so the next call retries.
      m_cacheKey = point;
      m_flags &= ~AV_VIEW_NO_GROUND;
      m_normal         = n;
      // One unit less is one unit higher: altitude -50 places the view at -51.
      m_groundAltitude = altitude - 1.0f;
    } else {
      m_flags |= AV_VIEW_NO_GROUND;
    }
  }
  if (normal)
    *normal = m_normal;
  return m_groundAltitude;
}

void AvAgentView::GetVelocity(GrPoint3* out) {
  PathPoint p{m_position.x, m_position.y, m_plane, 0};
  float     ground = QueryGround(p, nullptr);
  // The vertical speed is the offset from the ground spread over 0.1 s: standing at -11 over
  // ground at -1 gives -100. It is stored too, so the next update at rest finds it and clears it.
  m_velocity.z     = (m_position.z - ground) / 0.1f;
  *out             = m_velocity;
}

void AvAgentView::AttachModel(HModel model) {
  HandleRelease(m_model);
  // The view holds its own duplicate, so the caller still closes the handle it passed in.
  m_model = model ? HandleDuplicate(model) : nullptr;
  if (!m_model)
    return;
  for (unsigned i = 0; i < 3; ++i) {
    float radius = 0, top = 0, bottom = 0;
    ModelGetBoundCylinder(m_model, i, &radius, &top, &bottom);
    m_bounds[i][0] = radius * m_scale;
    // Bounds are stored already scaled. Record 1 supplies Radius() and Height(), so this loop must
    // precede the ground query, which uses the radius.
    m_bounds[i][1] = (top - bottom) * m_scale;
  }
  PathPoint p{m_position.x, m_position.y, m_plane, 0};
  m_position.z = QueryGround(p, nullptr);
  Orient();
  Place();
  // Fade calls the model only when the alpha changes, so a new model needs the current value here.
  if (m_alpha < 255)
    ModelSetOpacity(m_model, m_alpha);
}

void AvAgentView::DetachModel() {
  ASSERTMSG(m_model, "m_model");
  // The view's reference passes to the manager, so it is dropped here without a release.
  ManagerReleaseLater(m_model);
  m_model = nullptr;
}

void AvAgentView::SetScale(float scale, bool applyToModel) {
  // Zero would make the next call divide by zero, so it and non-finite values become 1.
  if (scale == 0 || !std::isfinite(scale))
    scale = 1.0f;
  // Only the ratio is applied, since the bounds already contain the old scale: going from 2 to 3
  // turns a radius of 20 into 30.
  float k = scale / m_scale;
  for (auto& b : m_bounds) {
    b[0] *= k;
    b[1] *= k;
  }
  m_scale = scale;
  if (applyToModel && m_model)
    ModelSetScale(m_model, scale);
}

void AvAgentView::SetOwnAlpha(bool on) {
  if (on)
    m_flags |= AV_VIEW_OWN_ALPHA;
  else
    m_flags &= ~AV_VIEW_OWN_ALPHA;
}

void AvAgentView::SetGroundAligned(bool on) {
  if (on == ((m_flags & AV_VIEW_GROUND_ALIGN) != 0))
    return;
  if (on)
    m_flags |= AV_VIEW_GROUND_ALIGN;
  else
    m_flags &= ~AV_VIEW_GROUND_ALIGN;
  // Update re-orients only after a turn or move, so a standing view has to be placed again here.
  PathPoint p{m_position.x, m_position.y, m_plane, 0};
  m_position.z = QueryGround(p, nullptr);
  Orient();
  Place();
}

void AvAgentView::CreateMarker(bool highlight) {
  // Closing first keeps the view at one marker at most, and leaves none when the manager is
  // inactive.
  CloseMarker();
  if (!ManagerIsActive())
    return;
  AvMarkerStyle style{};
  GetMarkerStyle(highlight, &style);
  m_marker = AvSelectCreateMarker(Radius(), style.art);
  if (!m_marker)
    return;
  MapOverlaySetPosition(m_marker, {m_position.x, m_position.y, m_plane, 0}, m_facing);
  // The bytes go out lowest first: 0xFF102030 becomes 0x30, 0x20, 0x10, 0xFF.
  const uint8_t color[4] = {(uint8_t)style.color, (uint8_t)(style.color >> 8), (uint8_t)(style.color >> 16),
                            (uint8_t)(style.color >> 24)};
  MapOverlaySetColor(m_marker, color);
}

void AvAgentView::CloseMarker() {
  if (m_marker)
    MapOverlayDestroy(m_marker);
  m_marker = nullptr;
}

void AvAgentView::SetHover(bool on) {
  if (on == ((m_flags & AV_VIEW_HOVER) != 0))
    return;
  bool focus = ManagerGetFocusAgent() == m_agent;
  SetFlag(AV_VIEW_HOVER, on);
  if (on) {
    if (m_model && !focus)
      ModelAddId(m_model, 5);
    // A targeted view already has the target marker, which takes precedence, so hovering leaves it
    // alone.
    if (!(m_flags & AV_VIEW_TARGET))
      CreateMarker(false);
  } else {
    if (m_model && !focus)
      ModelRemoveId(m_model, 5);
    if (!(m_flags & AV_VIEW_TARGET))
      CloseMarker();
  }
}

void AvAgentView::SetTarget(bool on) {
  if (on == ((m_flags & AV_VIEW_TARGET) != 0))
    return;
  SetFlag(AV_VIEW_TARGET, on);
  if (on) {
    // This replaces a hover marker, since CreateMarker closes the current one.
    CreateMarker(true);
  } else {
    CloseMarker();
    // The pointer may still be on the view, so the hover marker comes back.
    if (m_flags & AV_VIEW_HOVER)
      CreateMarker(false);
  }
}

void AvAgentView::SetHiddenAutoTarget(bool on) { SetFlag(AV_VIEW_HIDDEN_AUTO_TARGET, on); }

// Bits that NameRule or NamePriority read must change through here after construction, or the tag
// on screen goes stale. The members that write m_flags directly touch other bits.
void AvAgentView::SetFlag(uint32_t bits, bool on) {
  uint32_t old = m_flags;
  if (on)
    m_flags |= bits;
  else
    m_flags &= ~bits;
  if (old != m_flags)
    RefreshNameTag(old, m_flags, false);
}

bool AvAgentView::HasNameTag() const {
  bool shown, compact;
  NameRule(m_flags, &shown, &compact);
  return shown;
}

static int32_t NamePriority(uint32_t flags) {
  // Hover is tested first, so a view both hovered and targeted has -4.
  if (flags & AV_VIEW_HOVER)
    return -4;
  if (flags & AV_VIEW_TARGET)
    return -5;
  return -6;
}

void AvAgentView::RefreshNameTag(uint32_t oldFlags, uint32_t newFlags, bool force) {
  bool oldShown, oldCompact, shown, compact;
  NameRule(oldFlags, &oldShown, &oldCompact);
  NameRule(newFlags, &shown, &compact);
  if (oldShown && !shown) {
    uint32_t agent = m_agent;
    FrameBroadcastMessage(AV_MSG_NAME_WITHDRAW, &agent, nullptr);
    return;
  }
  int32_t priority = NamePriority(newFlags);
  // Only a change in visibility, form or priority is worth a message. Targeting a hovered view
  // keeps -4 and sends nothing; force resends the tag even so.
  if (!force && priority == NamePriority(oldFlags) && shown == oldShown && compact == oldCompact)
    return;
  if (!shown)
    return;
  AvNameTag first{}, second{};
  bool      hover = (newFlags & AV_VIEW_HOVER) != 0;
  // The second line is requested only under hover; otherwise its fields stay zero in the message.
  if (!GetNameTag(&first, hover ? &second : nullptr) || !first.text)
    return;
  bool         targeted = (newFlags & AV_VIEW_TARGET) != 0;
  AvNameTagMsg msg{};
  msg.agent    = m_agent;
  // The value is 0 only for a compact, untargeted tag that did not itself ask for full.
  msg.full1    = (first.full == 0 && compact && !targeted) ? 0 : 1;
  msg.full2    = msg.full1;
  msg.text     = first.text;
  msg.priority = priority;
  msg.color    = (compact && !targeted) ? first.compactColor : first.color;
  msg.extra    = first.extra;
  msg.hover    = (newFlags & AV_VIEW_HOVER) << 8;
  msg.text2    = second.text;
  msg.color2   = second.color;
  msg.extra2   = second.extra;
  // The payload lives on this stack frame, so a receiver cannot keep a pointer to it.
  FrameBroadcastMessage(shown != oldShown ? AV_MSG_NAME_SHOW : AV_MSG_NAME_UPDATE, &msg, nullptr);
}

void AvAgentView::GetActionPoint(uint32_t key, GrPoint3* out) {
  if ((m_flags & AV_VIEW_PRECISE) && m_model && AvGetActionPoints(m_model, key, 1, out))
    return;
  *out = {m_position.x, m_position.y, m_position.z - Height() * 0.5f};
}

bool AvAgentView::ConeTest(const GrPoint3& o, const GrPoint3& d, float maxDistance, float spread) const {
  if (!m_alpha)
    return false;
  float denom = d.x * d.x + d.y * d.y;
  float t, hx, hy;
  if (denom > 0) {
    // Finds where the ray passes closest to the body's axis, seen from above. t counts in lengths
    // of d, and so does maxDistance.
    t  = ((m_position.x - o.x) * d.x + (m_position.y - o.y) * d.y) / denom;
    hx = o.x + t * d.x - m_position.x;
    hy = o.y + t * d.y - m_position.y;
  } else {
    // A vertical ray (a pick straight down): its own x, y against the axis,
    // at the height of the body's middle.
    if (d.z == 0)
      return false;
    t  = (m_position.z - Height() * 0.5f - o.z) / d.z;
    hx = o.x - m_position.x;
    hy = o.y - m_position.y;
  }
  if (!(t <= maxDistance))
    return false;
  // The tolerance widens with distance: at t = 150 a spread of 0.025 adds 3.75 to the radius, and
  // the same amount to both ends of the height range below.
  float reach = Radius() + t * spread;
  if (hx * hx + hy * hy > reach * reach)
    return false;
  float z = o.z + t * d.z;
  return z >= m_position.z - Height() - t * spread && z <= m_position.z + t * spread;
}

bool AvAgentView::RayTest(const GrPoint3& origin, const GrPoint3& direction, float* distance) {
  if (!m_alpha)
    return false;
  return AvCylinderRayTest(origin, direction, m_position.x, m_position.y, Radius(), m_position.z - Height(),
                           m_position.z, distance);
}

bool AvAgentView::ModelRayTest(HGrModel grModel, const GrPoint3& origin, const GrPoint3& direction,
                               float* distance) const {
  if (!m_alpha || !(m_flags & AV_VIEW_PRECISE))
    return false;
  return GrModelRayTest(grModel, origin, direction, 0.01f, distance, 0) != 0;
}

void AvAgentView::Fade(float d) {
  uint8_t alpha;
  if (d > 5000.0f) {
    alpha = 0;
  } else {
    uint32_t ceiling = m_maxAlpha;
    // Option bit 2 lifts a lowered maximum to opaque, except for views that set their own alpha.
    if ((ManagerGetOptions() & 2) && !(m_flags & AV_VIEW_OWN_ALPHA))
      ceiling = 255;
    if (d > 4750.0f) {
      // The last 250 units fade linearly, with ties rounded to even: at 4875 the drop is 127.5,
      // rounded to 128, which leaves 127 of 255.
      float v = (float)ceiling - std::nearbyint((d - 4750.0f) * (float)ceiling / 250.0f);
      alpha   = v <= 0 ? 0 : (uint8_t)v;
    } else {
      alpha = (uint8_t)ceiling;
    }
  }
  if (alpha == m_alpha)
    return;
  m_alpha = alpha;
  if (m_model)
    ModelSetOpacity(m_model, alpha);
}

static bool FloatersAllowed(const AvAgentView* view) {
  // The maximum alpha is tested, not the current one, so a view in the fade zone still shows
  // floaters.
  return ManagerIsActive() && AvCameraDistance(view->Position()) <= 5000.0f && view->MaxAlpha() >= 2;
}

void AvAgentView::ShowTextFloater(uint32_t kind, const wchar_t* text, const uint32_t* color, uint32_t style,
                                  uint32_t value) {
  if (!FloatersAllowed(this))
    return;
  ASSERTMSG(text, "text");
  AvTextFloaterMsg msg{m_agent, kind, text, color ? *color : 0, style, value};
  FrameBroadcastMessage(AV_MSG_TEXT_FLOATER, &msg, nullptr);
}

void AvAgentView::ShowFloater(uint32_t amount, uint32_t sourceAgent, uint32_t value) {
  if (!FloatersAllowed(this))
    return;
  // The words are positional: the source agent is word 5 and the amount word 6, as in
  // ShowSkillFloater.
  AvFloaterMsg msg{m_agent, value, nullptr, {0, 0, 0, 0, 0, sourceAgent, amount, 0}};
  FrameBroadcastMessage(AV_MSG_FLOATER, &msg, nullptr);
}

void AvAgentView::ShowSkillFloater(uint32_t skill, uint32_t amount, uint32_t sourceAgent, uint32_t value) {
  if (!FloatersAllowed(this))
    return;
  // Skill ids come from the server: an unknown one has no name.
  const ConstSkill* row  = ConstSkillFind(skill);
  // With no row the floater still goes out with its amount, only without a name.
  const wchar_t*    name = row ? TextEncode(row->name) : nullptr;
  AvFloaterMsg msg{m_agent, value, name, {0, 7, 0, skill, AvGetFloaterPref() ? 2u : 1u, sourceAgent, amount, 0}};
  FrameBroadcastMessage(AV_MSG_FLOATER, &msg, nullptr);
}

void AvAgentView::ShowEffectFloater(const wchar_t* text, uint32_t color, uint32_t value1, uint32_t value2) {
  if (!FloatersAllowed(this))
    return;
  // value2 travels in the message's value field, while the colour and value1 take words 0 and 1.
  AvFloaterMsg msg{m_agent, value2, text, {color, value1, 0, 0, 0, 0, 0, 0}};
  FrameBroadcastMessage(AV_MSG_EFFECT_FLOATER, &msg, nullptr);
}
