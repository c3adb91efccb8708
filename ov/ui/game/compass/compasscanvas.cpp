// The compass canvas's models: the strokes as ribbons, the pings (a marker
// and a ring growing from it once a second); its state is CCompassCanvasState.
#include <cmath>
#include <cstring>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "ov/agentview/avapi.h"
#include "ov/char/cli/charrequest.h"
#include "ov/ui/game/compass/compassint.h"
#include "ov/ui/ui.h"

namespace {

// Turns the canvas state into models to draw. CCompassCanvasState holds strokes, pings and flags
// and calls back through Send, AgentPosition and PingAdded, while CCompassCanvas owns the models.
// Update steps the state, gives back the models of ended pings, then places pings and flags and
// rebuilds the stroke mesh for the given view. World points are taken relative to the view's
// centre, scaled, and turned into fractions of the canvas rectangle. m_pingModels must stay in the
// order of the state's pings, since Update pairs the two by index.
enum : uint32_t {
  ART_LINE = 50465, ART_PING = 50468, ART_PING_RING = 49225, SOUND_PING = 63533,
  VERTEX_FORMAT = GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORDS(1),
};

// The field order has to match VERTEX_FORMAT: position, colour, one pair of texture coordinates.
struct Vertex {
  float    x, y, z;
  uint32_t color;
  float    u, v;
};

uint32_t WithAlpha(uint32_t color, float factor) {
  const float a = std::fmin(255.0f, std::fmax(0.0f, (float)(color >> 24) * factor));
  return (uint32_t)a << 24 | (color & 0xFFFFFF);
}

}  // namespace

void CCompassCanvas::Send(void*, uint32_t strokeId, uint32_t count, const int32_t* points) {
  CharCliCompassDraw(strokeId, count, points);
}

bool CCompassCanvas::AgentPosition(void*, uint32_t agent, float* x, float* y) {
  float p[3] = {0, 0, 0};
  // On failure x and y stay as the caller set them.
  if (!AvValidate(agent) || !AvGetPosition(p, agent))
    return false;
  *x = p[0];
  *y = p[1];
  return true;
}

void CCompassCanvas::PingAdded(void* context) {
  CCompassCanvas* c = static_cast<CCompassCanvas*>(context);
  PingModels      pm;
  // Relies on the state having appended the new ping before it calls this hook. Update later finds
  // the ping's models by this serial.
  pm.serial         = c->m_state.Pings().empty() ? 0 : c->m_state.Pings().back().serial;
  HGrTexture      t = CompassLoadTexture(ART_PING, 0x20);
  HGrMaterial     m = CompassMaterial(t, 4, 0x19A, 0x3E0, 0);
  pm.marker         = CompassQuad(m, true, 1);
  CompassRelease(m);
  CompassRelease(t);
  t = CompassLoadTexture(ART_PING_RING, 0x20);
  m = CompassMaterial(t, 4, 0x99A, 0x3E0, 0, true);
  if (m) {
    pm.ring = GrBuildDisc(GrPoint3{0, 0, 0}, kCompassRadius * CompassMinSide(c->m_rect), 16, 0, m);
    if (pm.ring)
      GrModelSetSortKey(pm.ring, COMPASS_SORT_KEY);
  }
  CompassRelease(m);
  CompassRelease(t);
  // Stored even when a model could not be made, so that the ping keeps its entry; users of the
  // list test both handles.
  c->m_pingModels.push_back(pm);
  wchar_t name[3];
  FileIdToName(SOUND_PING, name);
  // The name is copied into four characters so that the string surely ends in a zero.
  const wchar_t z[4] = {name[0], name[1], name[2], 0};
  UiPlaySound(z, false);
}

CCompassCanvas::CCompassCanvas(const MathRect& rect)
    : m_rect(rect), m_state([this] {
        CCompassCanvasState::Hooks h;
        // The state calls back with this pointer, so the canvas must stay at the same address for
        // as long as the state is in use.
        h.context       = this;
        h.send          = Send;
        h.agentPosition = AgentPosition;
        h.pingAdded     = PingAdded;
        return h;
      }()) {
  HGrTexture  t = CompassLoadTexture(ART_LINE, 0x10);
  HGrMaterial m = CompassMaterial(t, 4, 0x1E2, 0x3E0, 4);
  m_lines       = GrDynasetCreate(VERTEX_FORMAT, 0);
  if (m && m_lines) {
    // The dynaset itself serves as the model's geometry, which lets Update change the strokes
    // without building a new model.
    const HGrGeoset g = reinterpret_cast<HGrGeoset>(m_lines);
    m_lineModel       = GrModelCreateSimple(1, &g, &m, nullptr, nullptr);
    if (m_lineModel) {
      GrModelSetSortKey(m_lineModel, COMPASS_SORT_KEY);
      CompassPlaceModel(m_lineModel, 0, 0, 1, 0);
    }
  }
  CompassRelease(m);
  CompassRelease(t);
}

CCompassCanvas::~CCompassCanvas() {
  for (HGrModel& m : m_flagModels)
    CompassReleaseModel(&m);
  CompassReleaseModel(&m_lineModel);
  CompassRelease(m_lines);
  for (PingModels& p : m_pingModels) {
    CompassReleaseModel(&p.marker);
    CompassReleaseModel(&p.ring);
  }
}

bool CCompassCanvas::SetFlag(uint32_t slot, float x, float y, uint32_t plane, HFrameImageList flags,
                             bool onMarker) {
  if (slot >= COMPASS_COMMANDS)
    return false;
  // The state decides whether anything changed, so repeating the same flag does not rebuild its
  // model.
  const CompassFlagChange change = m_state.SetFlag(slot, x, y, plane);
  if (change == COMPASS_FLAG_UNCHANGED)
    return false;
  // The old model goes first, whether the flag was moved or cleared.
  CompassReleaseModel(&m_flagModels[slot]);
  // Only a flag with a point has a model on the disc.
  if (change == COMPASS_FLAG_SET && m_state.Flag(slot).onDisc && flags) {
    FramePoint     dims{0, 0}, pos{0, 0};
    const uint32_t image = CompassFlagImage(slot, onMarker);
    HGrMaterial    m = FrameImageListGetImage(flags, image, &dims, &pos);
    if (m) {
      // pos and dims give the image's rectangle inside the shared picture. The corners with the
      // lower y take v1, the larger v, and the quad has side 1 so that the size given at placement
      // applies directly.
      const float    u0 = pos.x, v0 = pos.y, u1 = pos.x + dims.x, v1 = pos.y + dims.y;
      const Vertex   q[4] = {{-0.5f, -0.5f, 0, 0xFFFFFFFF, u0, v1}, {-0.5f, 0.5f, 0, 0xFFFFFFFF, u0, v0},
                             {0.5f, -0.5f, 0, 0xFFFFFFFF, u1, v1}, {0.5f, 0.5f, 0, 0xFFFFFFFF, u1, v0}};
      // Two triangles that share the edge between corners 1 and 2.
      const uint16_t ix[6] = {0, 1, 2, 2, 1, 3};
      HGrGeoset      g = GrGeosetCreate(4, VERTEX_FORMAT, q, 6, ix, 0);
      if (g) {
        m_flagModels[slot] = GrModelCreateSimple(1, &g, &m, nullptr, nullptr);
        if (m_flagModels[slot])
          GrModelSetSortKey(m_flagModels[slot], COMPASS_SORT_KEY);
        CompassRelease(g);
      }
      CompassRelease(m);
    }
  }
  return true;
}

// The handles are lent, not handed over. SetFlag and Update may release them, so the lists have to
// be gathered again afterwards.
void CCompassCanvas::Models(std::vector<HGrModel>* disc, std::vector<HGrModel>* over) const {
  for (HGrModel m : m_flagModels)
    if (m)
      over->push_back(m);
  if (m_lineModel)
    disc->push_back(m_lineModel);
  for (const PingModels& p : m_pingModels) {
    if (p.ring)
      over->push_back(p.ring);
    if (p.marker)
      over->push_back(p.marker);
  }
}

void CCompassCanvas::Update(const CompassView& v, uint32_t nowMs) {
  // Pings that ended give their models back (the state keeps order).
  m_state.Step(nowMs);
  const std::vector<CompassPing>& after = m_state.Pings();
  std::vector<PingModels> kept;
  size_t j = 0;
  // Both lists are in the same order, so one pass pairs them. With models 4, 5, 6 and pings 5, 6
  // left, 4 fails to match and is released, then 5 and 6 are kept.
  for (PingModels& pm : m_pingModels) {
    if (j < after.size() && after[j].serial == pm.serial) {
      kept.push_back(pm);
      ++j;
    } else {
      CompassReleaseModel(&pm.marker);
      CompassReleaseModel(&pm.ring);
    }
  }
  m_pingModels.swap(kept);
  const float w = m_rect.x1 - m_rect.x0, h = m_rect.y1 - m_rect.y0;
  for (size_t i = 0; i < after.size() && i < m_pingModels.size(); ++i) {
    const CompassPing& p = after[i];
    float e = (p.x - v.cx) * kCompassScale, f = (p.y - v.cy) * kCompassScale;
    float a = 0, b = 0;
    CompassTurn(v, e, f, &a, &b);
    const CompassPingLook look = CompassPingGetLook(p.age, p.agent != 0);
    // The ring's texture centred on the ping, growing.
    const float sa = (a - 0.5f) / kCompassRadius / 2, sb = (b - 0.5f) / kCompassRadius / 2;
    // The disc model stays at the canvas centre and its texture slides and scales instead, so the
    // ring cannot leave the disc. For a ping at the centre a and b are 0.5, sa and sb are 0, and
    // both offsets stay 0.5 at any k.
    const float k = look.ringScale;
    const float row0[4] = {0.5f * k, 0, 0, 0.5f - sa * k}, row1[4] = {0, -0.5f * k, 0, 0.5f + sb * k};
    if (m_pingModels[i].ring) {
      CompassPlaceModel(m_pingModels[i].ring, (m_rect.x0 + m_rect.x1) / 2, (m_rect.y0 + m_rect.y1) / 2, 1, 0);
      CompassTexTransform(m_pingModels[i].ring, 0, row0, row1, 1);
      GrModelSetSubmodelColor(m_pingModels[i].ring, WithAlpha(p.color, look.ringAlpha));
    }
    // Pinned after the ring is done: the ring spreads from the ping's true place, while the marker
    // of a distant ping is held near the rim.
    CompassPin(&e, &f, kCompassPinRadius);
    CompassTurn(v, e, f, &a, &b);
    if (m_pingModels[i].marker) {
      CompassPlaceModel(m_pingModels[i].marker, m_rect.x0 + a * w, m_rect.y0 + b * h, 19.2f, 0);
      GrModelSetSubmodelColor(m_pingModels[i].marker, WithAlpha(p.color, look.markerAlpha));
    }
  }
  // Flags on the disc, pinned to its rim.
  for (uint32_t k = 0; k < COMPASS_COMMANDS; ++k) {
    if (!m_flagModels[k])
      continue;
    const CompassFlagSlot& f = m_state.Flag(k);
    float e = (f.x - v.cx) * kCompassScale, ff = (f.y - v.cy) * kCompassScale;
    CompassPin(&e, &ff, kCompassRadius);
    float a = 0, b = 0;
    CompassTurn(v, e, ff, &a, &b);
    // The flag's side is an eighth of the canvas's smaller side, so 32 on a canvas of 256.
    CompassPlaceModel(m_flagModels[k], m_rect.x0 + a * w, m_rect.y0 + b * h, CompassMinSide(m_rect) * 32.0f / 256.0f,
                      0);
  }
  // Strokes as ribbons.
  std::vector<CompassRibbonVertex> verts;
  std::vector<uint16_t>            ix;
  std::vector<float>               knots, intensity;
  for (const CompassStroke* s : m_state.Strokes()) {
    // These two lists start anew for each stroke, while verts and ix collect all strokes into one
    // mesh.
    knots.clear();
    intensity.clear();
    for (const CompassStrokePoint& p : s->points) {
      float e = (p.x - v.cx) * kCompassScale, f = (p.y - v.cy) * kCompassScale;
      // Points are pinned one by one, so the part of a stroke beyond the disc is drawn along its
      // rim.
      CompassPin(&e, &f, kCompassPinRadius);
      float a = 0, b = 0;
      CompassTurn(v, e, f, &a, &b);
      knots.push_back(m_rect.x0 + a * w);
      knots.push_back(m_rect.y0 + b * h);
      intensity.push_back(CCompassCanvasState::Intensity(*s, p, nowMs));
    }
    // The count is that of intensity, because knots holds two numbers for each point.
    if (!CompassBuildRibbon(knots.data(), intensity.data(), (uint32_t)intensity.size(), s->color, &verts, &ix))
      break;  // the rest would pass 16-bit indices
  }
  if (m_lines) {
    const uint32_t n = (uint32_t)verts.size();
    // Without vertices the lock is skipped, but the indices are still set to none below, which
    // takes the previous strokes off the canvas.
    if (n) {
      Vertex* out = static_cast<Vertex*>(GrDynasetLockVertices(m_lines, n));
      for (uint32_t i = 0; out && i < n; ++i)
        out[i] = Vertex{verts[i].x, verts[i].y, 0, verts[i].color, verts[i].u, verts[i].v};
      GrDynasetUnlockVertices(m_lines, GrPoint3{0, 0, 0}, GrPoint3{256, 256, 0});
    }
    GrDynasetSetIndices(m_lines, (unsigned)ix.size(), ix.empty() ? nullptr : ix.data());
  }
}
