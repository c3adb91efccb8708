// The compass's target part: dots for the agents around the centre, the
// target ring, the player's arrow (north up), the active quest's marker
// and its arrival effect (also the quest windows' CompassQuestEffectProc).
#include <cmath>
#include <cstring>

#include "base/rtl/array.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "ov/agentview/avapi.h"
#include "ov/char/cli/charquest.h"
#include "ov/mission/missioncli.h"
#include "ov/pref/pref.h"
#include "ov/ui/game/compass/compassint.h"
#include "ov/ui/game/gmcam.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/ui.h"

namespace {

enum : uint32_t {
  ART_DOTS = 50465, ART_RING = 50466, ART_QUEST = 111829, ART_ARROW = 23867, ART_ARROW_OBSERVER = 158487,
  ART_EFFECT = 111831, SOUND_ARRIVAL = 122702,
  PREF_NORTH_UP = 92,
  VERTEX_FORMAT = GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORDS(1),
};
constexpr float kTwoPi = 6.28318530718f;
constexpr float kEffectSide = 65.0f;

// The mask goes to AvEnumAgents as it is; the style picks the colour treatment and the texture
// half in CCompassTarget::Update.
struct Group {
  uint32_t mask;
  int      style;  // 0 plain, 1 dimmed, 2 second style
};
// Table order is drawing order, as each group's quads are appended after the previous group's.
// Groups are not compared with each other, so an agent returned for two masks gets a quad from
// each.
const Group kGroups[7] = {{0xFC0008, 1}, {0x140900, 1}, {0x40001, 1}, {0x1F8D0, 2},
                          {0x1F808, 0},  {0x5F900, 0},  {0x801, 0}};

// Must match VERTEX_FORMAT field for field, because Update copies these structs byte for byte into
// the dynaset: 12 bytes of position, 4 of colour, 8 of texture coordinates.
struct Vertex {
  float    x, y, z;
  uint32_t color;
  float    u, v;
};
static_assert(sizeof(Vertex) == 24, "position, colour, one texture set");

// Null is accepted here and in Show because a model stays null when its texture, material or
// geometry could not be made.
void Hide(HGrModel m) {
  if (m)
    GrModelSetAllSubmodelFlags(m, 0);
}
void Show(HGrModel m) {
  if (m)
    GrModelSetAllSubmodelFlags(m, 1);
}

// The name's three characters are copied into a buffer of four, so the string passed on ends in a
// zero whatever the third character is.
void PlayArt(uint32_t id) {
  wchar_t name[3];
  FileIdToName(id, name);
  wchar_t z[4] = {name[0], name[1], name[2], 0};
  UiPlaySound(z, false);
}

// The view's direction turns an offset into the frame (u up to the right).
void TurnOffset(const CompassView& v, float e, float f, float* a, float* b) {
  *a = e * v.dy - f * v.dx;
  *b = e * v.dx + f * v.dy;
}

}  // namespace

// Textures, materials and the arrow's geoset are released as soon as their model has been built.
// Only the models and the dynaset stay, for the destructor to release.
CCompassTarget::CCompassTarget(FrameId compass, const MathRect& rect) : m_frame(compass), m_rect(rect) {
  HGrTexture dots = CompassLoadTexture(ART_DOTS, 0x20);
  HGrMaterial m   = CompassMaterial(dots, 7, 0x1E2, 0x3E0, 10);
  m_dots          = GrDynasetCreate(VERTEX_FORMAT, 0);
  if (m && m_dots) {
    // The dynaset stands in as the model's geoset, so Update can refill the dots without building
    // a new model.
    const HGrGeoset g = reinterpret_cast<HGrGeoset>(m_dots);
    m_dotModel        = GrModelCreateSimple(1, &g, &m, nullptr, nullptr);
    if (m_dotModel) {
      GrModelSetSortKey(m_dotModel, COMPASS_SORT_KEY);
      // Placed at the origin with scale 1, since the dots' vertices are already written in frame
      // units.
      CompassPlaceModel(m_dotModel, 0, 0, 1, 0);
    }
  }
  CompassRelease(m);
  CompassRelease(dots);

  HGrTexture t = CompassLoadTexture(ART_RING, 0);
  m            = CompassMaterial(t, 4, 0x99A, 0x3E0, 11, true);
  m_ring       = CompassQuad(m, true, 1);
  CompassRelease(m);
  CompassRelease(t);

  t       = CompassLoadTexture(ART_QUEST, 0x10);
  m       = CompassMaterial(t, 7, 0x99A, 0x3E0, 11, true);
  m_quest = CompassQuad(m, true, 1);
  CompassRelease(m);
  CompassRelease(t);

  // The arrow's art is chosen once, at construction; Update asks for the observer state again only
  // to pick the target.
  t = CompassLoadTexture(MissionCliIsObserver() ? ART_ARROW_OBSERVER : ART_ARROW, 0x10);
  m = CompassMaterial(t, 7, 0x192, 0x3E0, 0);
  if (m) {
    // Corners (-16, -11.5) to (16, 20.5), texture inset half a texel.
    const Vertex   q[4] = {{-16, -11.5f, 0, 0xFFFFFFFF, 0.015625f, 0.984375f},
                           {-16, 20.5f, 0, 0xFFFFFFFF, 0.015625f, 0.015625f},
                           {16, -11.5f, 0, 0xFFFFFFFF, 0.984375f, 0.984375f},
                           {16, 20.5f, 0, 0xFFFFFFFF, 0.984375f, 0.015625f}};
    const uint16_t ix[6] = {0, 1, 2, 2, 1, 3};
    // The quad is 32 units a side but reaches from -11.5 to 20.5 vertically, so the arrow turns
    // about a point 4.5 units below its middle.
    HGrGeoset      g = GrGeosetCreate(4, VERTEX_FORMAT, q, 6, ix, 0);
    if (g) {
      m_arrow = GrModelCreateSimple(1, &g, &m, nullptr, nullptr);
      if (m_arrow)
        GrModelSetSortKey(m_arrow, COMPASS_SORT_KEY);
      CompassRelease(g);
    }
  }
  CompassRelease(m);
  CompassRelease(t);
  Hide(m_ring);
  Hide(m_arrow);

  // A marker that was already active appears without effect or sound (play is false). A missing or
  // non-finite one goes through ClearQuestMarker, so the quest fields are set either way.
  uint32_t  quest = 0;
  PathPoint at{};
  if (CharCliGetActiveQuestMarker(&quest, &at, nullptr) && std::isfinite(at.x) && std::isfinite(at.y))
    SetQuestMarker(quest, at.x, at.y, false);
  else
    ClearQuestMarker();
}

// The dynaset needs its own release besides its model's, because the constructor kept the handle
// for refilling.
CCompassTarget::~CCompassTarget() {
  CompassReleaseModel(&m_dotModel);
  CompassRelease(m_dots);
  CompassReleaseModel(&m_ring);
  CompassReleaseModel(&m_quest);
  CompassReleaseModel(&m_arrow);
}

// Nothing is moved here: Update derives every position and size from m_rect, so a new rectangle
// shows at the next Update.
void CCompassTarget::Layout(const MathRect& rect) { m_rect = rect; }

// Hidden models are listed too. Visibility is switched by submodel flags, so the lists stay valid
// when the ring, arrow or marker comes and goes.
void CCompassTarget::Models(std::vector<HGrModel>* disc, std::vector<HGrModel>* over) const {
  for (HGrModel m : {m_dotModel, m_ring})
    if (m)
      disc->push_back(m);
  for (HGrModel m : {m_quest, m_arrow})
    if (m)
      over->push_back(m);
}

void CCompassTarget::SetQuestMarker(uint32_t questId, float x, float y, bool play) {
  m_questId = questId;
  m_questX  = x;
  m_questY  = y;
  m_questVisible = true;
  Show(m_quest);
  // The effect is child 0 of the compass frame. An old one is destroyed first, so a second marker
  // within the second restarts the effect instead of stacking another.
  if (play && FrameIsValid(m_frame)) {
    if (FrameId old = FrameGetChild(m_frame, 0))
      FrameDestroy(old);
    FrameId fx = FrameCreate(m_frame, 0, 0, CompassQuestEffectProc, CompassQuestEffectSide(kEffectSide), nullptr);
    if (fx) {
      FrameSetLayer(fx, 1);
      // Only the size matters yet; Update centres the frame on the marker while the marker is
      // visible.
      FrameSetRectOrigin(fx, FramePoint{0, 0}, FramePoint{kEffectSide, kEffectSide});
    }
    PlayArt(SOUND_ARRIVAL);
  }
}

// m_questVisible is what stops Update from placing the marker; the infinite position only marks it
// as absent. m_questId keeps its old value. A running effect ends with the marker.
void CCompassTarget::ClearQuestMarker() {
  m_questX = m_questY = INFINITY;
  m_questVisible = false;
  Hide(m_quest);
  if (FrameIsValid(m_frame))
    if (FrameId fx = FrameGetChild(m_frame, 0))
      FrameDestroy(fx);
}

// 0x1000014B needs no data and 0x1000014D carries just a quest id. Any other message is read as a
// CharCliQuestNote, so callers must pass only messages with that layout.
void CCompassTarget::OnQuestMessage(uint32_t msg, const void* data) {
  if (msg == 0x1000014B) {
    ClearQuestMarker();
    return;
  }
  if (!data)
    return;
  if (msg == 0x1000014D) {
    const uint32_t quest = *static_cast<const uint32_t*>(data);
    // Removing some other quest must leave the shown marker alone.
    if (QuestShown() && quest == m_questId)
      ClearQuestMarker();
    return;
  }
  const CharCliQuestNote* n = static_cast<const CharCliQuestNote*>(data);
  // An active id of 0 lets a note of any quest through.
  const uint32_t active = CharCliGetActiveQuestId();
  // Notes of a quest other than the active one are not shown.
  if (active && active != n->questId)
    return;
  if (std::isfinite(n->marker.x) && std::isfinite(n->marker.y))
    SetQuestMarker(n->questId, n->marker.x, n->marker.y, true);
  else
    ClearQuestMarker();
}

// Places everything for one frame from the view. The ring and arrow are hidden first and shown
// again only if their agent is found, so a target that has left the disc loses its ring.
void CCompassTarget::Update(const CompassView& v, float t) {
  const float side = CompassMinSide(m_rect);
  const float w = m_rect.x1 - m_rect.x0, h = m_rect.y1 - m_rect.y0;
  Hide(m_ring);
  Hide(m_arrow);
  m_ringShown = m_arrowShown = false;
  const uint32_t focus  = AvGetFocusAgent();
  const uint32_t target = MissionCliIsObserver() ? focus : AvGetTarget();
  const bool     northUp = PrefGetFlag(PREF_NORTH_UP) != 0;
  // With north up the focus agent is drawn as the arrow and skipped in the dot loop; otherwise it
  // can get an ordinary dot and there is no arrow.
  if (northUp && focus) {
    float x = 0, y = 0;
    AgentGetPosition2d(&x, &y, focus);
    const CompassPoint p = CompassMapPoint(v, x, y);
    float fx = 0, fy = 0;
    CompassToFrame(m_rect, p.u, p.v, &fx, &fy);
    // The arrow turned to the camera's direction.
    GrPoint3 look{0, 1, 0};
    GmCamGetLookVector(&look, false);
    // With x first the angle is measured from north: a look of (0, 1) gives 0, (1, 0) gives pi/2.
    const float angle = std::atan2(look.x, look.y);
    // On a compass 256 units wide the scale is 0.6, which makes the 32-unit arrow 19.2 units.
    CompassPlaceModel(m_arrow, fx, fy, side * 0.6f / 256.0f, angle);
    Show(m_arrow);
    m_arrowShown = true;
  }
  // Dots, groups in order (later ones over earlier ones).
  m_agents.clear();
  std::vector<Vertex> verts;
  // Half a dot's side: 6 units on a 256-unit compass, so a dot is 12 wide.
  const float         half = side * 6.0f / 256.0f;
  CArray<uint32_t>    agents;
  for (const Group& g : kGroups) {
    agents.Clear();
    AvEnumAgents(g.mask, &agents);
    for (uint32_t i = 0; i < agents.Count(); ++i) {
      const uint32_t agent = agents[i];
      if (northUp && agent == focus)
        continue;
      float x = 0, y = 0;
      AgentGetPosition2d(&x, &y, agent);
      const CompassPoint p = CompassMapPoint(v, x, y);
      if (!CompassOnDisc(p))
        continue;
      float fx = 0, fy = 0;
      CompassToFrame(m_rect, p.u, p.v, &fx, &fy);
      uint32_t color = AvGetNameColor(agent);
      // Halves red, green and blue and keeps alpha. The mask drops the bit each channel shifts
      // into its neighbour: 0xFF80FF40 becomes 0xFF407F20.
      if (g.style == 1)
        color = (color & 0xFF000000) | ((color >> 1) & 0x007F7F7F);
      // The texture holds two looks side by side; style 2 takes the right half.
      const float u0 = g.style == 2 ? 0.5f : 0.0f;
      verts.push_back({fx - half, fy - half, 0, color, u0, 0.484375f});
      verts.push_back({fx - half, fy + half, 0, color, u0, 0});
      verts.push_back({fx + half, fy - half, 0, color, u0 + 0.5f, 0.484375f});
      verts.push_back({fx + half, fy + half, 0, color, u0 + 0.5f, 0});
      m_agents.push_back(agent);
      if (agent == target && m_ring) {
        CompassPlaceModel(m_ring, fx, fy, 3 * half, 0);
        // Scaling u by 0.5 and adding u0 gives the ring the same texture half as the dot it
        // surrounds.
        const float row0[4] = {0.5f, 0, 0, u0}, row1[4] = {0, 1, 0, 0};
        CompassTexTransform(m_ring, 0, row0, row1, 1);
        Show(m_ring);
        m_ringShown = true;
      }
    }
  }
  // The quads' vertices must fit 16-bit indices: at most 16,384 agents.
  if (verts.size() > 65536)
    verts.resize(65536);
  if (m_dots) {
    const uint32_t n = (uint32_t)verts.size();
    if (n) {
      void* out = GrDynasetLockVertices(m_dots, n);
      if (out)
        std::memcpy(out, verts.data(), n * sizeof(Vertex));
      GrDynasetUnlockVertices(m_dots, GrPoint3{0, 0, 0}, GrPoint3{256, 256, 0});
    }
    // Four vertices and six indices per dot: the second dot uses 4, 5, 6, 6, 5, 7.
    std::vector<uint16_t> ix;
    for (uint32_t q = 0; q < n / 4; ++q)
      for (uint16_t k : {0, 1, 2, 2, 1, 3})
        ix.push_back((uint16_t)(4 * q + k));
    // Runs with no dots as well: an index count of 0 keeps the last frame's vertices, which were
    // not overwritten, from being drawn.
    GrDynasetSetIndices(m_dots, (unsigned)ix.size(), ix.empty() ? nullptr : ix.data());
  }
  // The quest marker: on the disc spinning, else an arrow on the rim.
  if (!m_questVisible)
    return;
  // One turn takes 16 seconds, running downwards. From 0, a step of one second gives -0.393,
  // lifted below to 5.890, since fmod keeps the sign. The sines use whole multiples of the phase,
  // so wrapping causes no jump.
  m_phase -= t * kTwoPi / 16.0f;
  m_phase = std::fmod(m_phase, kTwoPi);
  if (m_phase < 0)
    m_phase += kTwoPi;
  float e = (m_questX - v.cx) * kCompassScale, f = (m_questY - v.cy) * kCompassScale;
  float a = 0, b = 0;
  TurnOffset(v, e, f, &a, &b);
  // Taken before the offset is pulled to the rim, which changes its length but not its direction.
  const float angle = std::atan2(b, a);
  const float r     = std::sqrt(e * e + f * f);
  float       size, rotation, u0;
  uint32_t    alpha;
  // Beyond the rim both parts shrink by the same factor, so the marker lands on the rim in the
  // quest's direction. It points outwards there, pulsing between 1.4 and 1.6 times the base size.
  if (r > kCompassRadius) {
    a *= kCompassRadius / r;
    b *= kCompassRadius / r;
    u0       = 0.5f;
    alpha    = 255;
    size     = 1.5f + 0.1f * std::sin(12 * m_phase);
    rotation = angle;
  } else {
    u0       = 0;
    // Fades out towards the centre: at half of kCompassMarkerNear alpha is 127, at the centre 0.
    alpha    = r >= kCompassMarkerNear ? 255u : (uint32_t)(r * 255 / kCompassMarkerNear);
    size     = 1 + 0.2f * std::sin(8 * m_phase);
    rotation = angle + m_phase;
  }
  // a and b are fractions of the rectangle measured from its middle, hence the half added.
  const float px = m_rect.x0 + (a + 0.5f) * w, py = m_rect.y0 + (b + 0.5f) * h;
  if (m_quest) {
    CompassPlaceModel(m_quest, px, py, side * 16.0f / 256.0f * size, rotation);
    const float row0[4] = {0.5f, 0, 0, u0}, row1[4] = {0, 1, 0, 0};
    CompassTexTransform(m_quest, 0, row0, row1, 1);
    GrModelSetSubmodelColor(m_quest, alpha << 24 | 0xFFFFFF);
  }
  // The effect follows the marker, also along the rim, with half its side subtracted to centre it.
  if (FrameIsValid(m_frame))
    if (FrameId fx = FrameGetChild(m_frame, 0))
      FrameSetRectOrigin(fx, FramePoint{px - kEffectSide / 2, py - kEffectSide / 2},
                         FramePoint{kEffectSide, kEffectSide});
}

// ---- the arrival effect ----

namespace {

// Belongs to the effect's frame: made on FRAME_MSG_CREATE, kept in the frame's param, deleted on
// FRAME_MSG_DESTROY. The default side holds when the create value is refused.
struct Effect {
  float         side = kEffectSide;
  HGrModel      model = nullptr;
  CompassSpring spring{0.5f, 0.0001f, 0, 0};
  float         time = 0;
};

// Puts the same unit quad twice into one geoset, each copy in its own group, so StepEffect can
// size and turn them separately within one model. Returns null when the material or geoset fails.
HGrModel BuildEffect() {
  HGrTexture  t = CompassLoadTexture(ART_EFFECT, 0);
  HGrMaterial m = CompassMaterial(t, 4, 0x19A, 0x3E0, 0);
  CompassRelease(t);
  if (!m)
    return nullptr;
  float    v[8][6];
  uint16_t ix[12];
  const float corners[4][4] = {{-0.5f, -0.5f, 0, 1}, {-0.5f, 0.5f, 0, 0}, {0.5f, -0.5f, 1, 1}, {0.5f, 0.5f, 1, 0}};
  for (uint32_t g = 0; g < 2; ++g) {
    for (uint32_t k = 0; k < 4; ++k) {
      float* p = v[g * 4 + k];
      p[0] = corners[k][0];
      p[1] = corners[k][1];
      p[2] = 0;
      // The group number sits as an integer between position and texture coordinates. Assigning it
      // would convert 1 to 1.0f and store different bits.
      std::memcpy(&p[3], &g, 4);
      p[4] = corners[k][2];
      p[5] = corners[k][3];
    }
    const uint16_t q[6] = {0, 1, 2, 2, 1, 3};
    for (uint32_t k = 0; k < 6; ++k)
      ix[g * 6 + k] = (uint16_t)(g * 4 + q[k]);
  }
  const uint32_t groupCounts[2] = {1, 1};
  // Group g uses transform g, the index StepEffect passes to GrModelSetTransform.
  const uint32_t transforms[2]  = {0, 1};
  HGrGeoset g = GrGeosetCreateGrouped(8, GR_FVF_POSITION | GR_FVF_GROUP | GR_FVF_TEXCOORDS(1), v, 12, ix, 2,
                                      groupCounts, 2, transforms, 0);
  HGrModel model = g ? GrModelCreateSimple(1, &g, &m, nullptr, nullptr) : nullptr;
  if (model)
    GrModelSetSortKey(model, COMPASS_SORT_KEY);
  CompassRelease(g);
  CompassRelease(m);
  return model;
}

// Advances the effect, which grows during the first half second and shrinks during the next. The
// clamp on s holds colour and turn at their end state when the last step overshoots one second.
void StepEffect(Effect* fx, FrameId frame, float t) {
  fx->time += t;
  const float s = std::fmin(fx->time, 1.0f);
  fx->spring.target = s < 0.5f ? 1.0f : 0.0001f;
  CompassSpringStep(&fx->spring, t);
  // Time has already advanced, so an effect without a model still reaches its end and its frame is
  // destroyed.
  if (!fx->model)
    return;
  const uint32_t alpha = (uint32_t)CompassEffectAlpha(s);
  GrModelSetSubmodelColor(fx->model, alpha << 24 | 0xFF8019);
  FramePoint size;
  FrameGetMetrics(frame, nullptr, &size, nullptr, nullptr);
  const float cx = size.x / 2, cy = size.y / 2, pi = 3.14159265359f;
  // The second quad is 1.65 times the first: 65 and 107.25 units at spring value 1 and the default
  // side. They turn in opposite directions, by 162 and 270 degrees in all.
  const float scale[2] = {fx->spring.value * fx->side, 1.65f * fx->spring.value * fx->side};
  const float turn[2]  = {-0.9f * pi * s, 1.5f * pi * s};
  for (unsigned g = 0; g < 2; ++g) {
    // Each quad starts from the identity, so the second does not inherit the first one's turn; the
    // pop gives the caller its world transform back.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, GrPoint3{cx, cy, 0});
    GrTransformScaleUniform(GR_TRANSFORM_WORLD, scale[g]);
    GrTransformRotate(GR_TRANSFORM_WORLD, turn[g], GrPoint3{0, 0, -1});
    GrModelSetTransform(fx->model, g);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
  }
}

}  // namespace

int CompassQuestEffectProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      Effect* fx = new Effect;
      *hdr->param = reinterpret_cast<uintptr_t>(fx);
      // The create value: the side as a float's bits (65.0f).
      const uintptr_t value = data ? static_cast<const FrameCreateRecord*>(data)->createParam : 0;
      // The side travels as raw float bits, 65.0f being 0x42820000, so it is copied rather than
      // converted. Without data the bits are 0, which fails the range check and leaves the
      // default.
      float           side  = 0;
      const uint32_t  bits  = (uint32_t)value;
      std::memcpy(&side, &bits, 4);
      if (std::isfinite(side) && side >= 1 && side <= 4096)
        fx->side = side;
      fx->model = BuildEffect();
      FrameSetMouseFlags(hdr->frameId, 0, ~0u);
      FrameRegisterMessage(hdr->frameId, FRAME_MSG_RENDER);
      break;
    }
    case FRAME_MSG_DESTROY: {
      Effect* fx = reinterpret_cast<Effect*>(*hdr->param);
      if (fx) {
        CompassReleaseModel(&fx->model);
        delete fx;
        *hdr->param = 0;
      }
      break;
    }
    case FRAME_MSG_BUILD_CONTENT: {
      Effect* fx = reinterpret_cast<Effect*>(*hdr->param);
      if (fx && fx->model && (static_cast<const FrameBuildRecord*>(data)->layers & (1u << 4)))
        FrameSetLayerModels(hdr->frameId, 1, &fx->model, 4);
      break;
    }
    case FRAME_MSG_RENDER: {
      Effect* fx = reinterpret_cast<Effect*>(*hdr->param);
      if (!fx || !data)
        return 1;
      StepEffect(fx, hdr->frameId, static_cast<const FrameRenderRecord*>(data)->elapsed);
      // Destroying comes last because FRAME_MSG_DESTROY deletes fx; nothing may read it
      // afterwards.
      if (fx->time > 1.0f)
        FrameDestroy(hdr->frameId);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
