// The ground cover's view: the level windows follow the camera (coarse
// levels first), the visible lists come from the map's visibility bits, and
// drawing animates the props, fades them with distance and where they hide
// the view target, and advances the sway phase.
#include <algorithm>
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/math.h"
#include "engine/gr/ddi.h"
#include "engine/map/mapvis.h"
#include "engine/map/zones/zoneset.h"

using namespace IZones;

namespace IZones {

namespace {

// Cells are 96 units wide and floored, so -1 lies in cell -1, not 0. The clamp keeps the quotient
// near 10.4 million at most, well inside int32_t.
int32_t CellOf(float v) {
  // Cameras far off any map stay far off without overflowing; not a number
  // counts as 0.
  if (!(v == v))
    v = 0;
  return (int32_t)std::floor(std::clamp(v, -1e9f, 1e9f) / 96.0f);
}

// Bit col of row of a visibility bit map (null: none), inside its words.
bool VisBit(const uint32_t* bits, const uint32_t* end, int64_t row, int64_t col, int32_t words) {
  if (!bits)
    return false;
  // Callers must have rejected negative rows and columns, since the casts would turn them into
  // huge offsets. Each row starts on a new word, so bit 37 of row 2 at 7 words a row is bit 5 of
  // word 15.
  const size_t at = (size_t)row * (size_t)words + (size_t)(col / 32);
  return at < (size_t)(end - bits) && (bits[at] >> (col & 31) & 1);
}

void Recentre(ZoneSet* set, uint32_t level, int32_t cx, int32_t cy) {
  WindowRecentre(&set->map, level, cx, cy, FillRect, set);
}

// Whether the segment a + t (b - a), t in 0..1, comes within r of p.
bool SegmentNear(const float a[2], const float b[2], const float p[2], float r) {
  // Projects p onto the segment, clamps to its ends and compares squared distances, so no root is
  // needed. A segment of no length is treated as the point a.
  const float dx = b[0] - a[0], dy = b[1] - a[1];
  const float l2 = dx * dx + dy * dy;
  float       t  = l2 > 0 ? ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / l2 : 0;
  t              = std::clamp(t, 0.0f, 1.0f);
  const float ox = a[0] + t * dx - p[0], oy = a[1] + t * dy - p[1];
  return ox * ox + oy * oy <= r * r;
}

}  // namespace

// Takes the camera's old and new level-0 cells and refills only the windows whose own cell
// changed. A step from 100 to 101 moves no level (100 >> 1 and 101 >> 1 are both 50), while 95 to
// 96 moves all five.
void Scroll(ZoneSet* set, int32_t ocx, int32_t ocy, int32_t cx, int32_t cy) {
  if (ocx == cx && ocy == cy)
    return;
  // Widened first, so that the difference of two far apart cells cannot overflow.
  const int64_t jx = (int64_t)cx - ocx, jy = (int64_t)cy - ocy;
  if (jx > 32 || jx < -32 || jy > 32 || jy < -32) {
    // The index is unsigned, so the loop ends at 1; level 0 follows on its own because it moves in
    // blocks of 4 cells.
    for (uint32_t l = ZONE_LEVEL_COUNT - 1; l >= 1; --l)
      Recentre(set, l, cx >> l, cy >> l);
    Recentre(set, 0, cx & ~3, cy & ~3);
    return;
  }
  for (uint32_t l = ZONE_LEVEL_COUNT - 1; l >= 1; --l)
    if ((cx >> l) != (ocx >> l) || (cy >> l) != (ocy >> l))
      Recentre(set, l, cx >> l, cy >> l);
  // Cells -3 to 3 count as one block here, so crossing zero does not recentre level 0; going from
  // 3 to 4 recentres it at 4.
  if (cx / 4 != ocx / 4 || cy / 4 != ocy / 4)  // toward zero
    Recentre(set, 0, 4 * (cx / 4), 4 * (cy / 4));
}

// Rebuilds the view direction and the visible lists from the current camera, target and windows.
// The lists hold pointers into the pools and the cluster map, not copies, so whatever moves or
// frees those entries must set propsInvalid before the next draw.
void RebuildVisible(ZoneSet* set) {
  ZoneMap& m = set->map;
  float    d[3] = {m.target[0] - m.camera[0], m.target[1] - m.camera[1], m.target[2] - m.camera[2]};
  float    dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  m.viewDistance = dist;
  if (dist > 0) {
    float inv = dist;
    MathFastRecip(&inv);
    for (int i = 0; i < 3; ++i)
      m.viewDir[i] = d[i] * inv;
  } else {
    m.viewDir[0] = m.viewDir[1] = m.viewDir[2] = 0;
  }
  m.visible[0].clear();
  m.visible[1].clear();
  // The camera's visibility tile (3,072 units, rows down from the top).
  const float x  = std::clamp(m.camera[0], m.mapRect[0], m.mapRect[2]);
  const float y  = std::clamp(m.camera[1], m.mapRect[1], m.mapRect[3]);
  // Clamping to the map keeps both tile numbers from going negative. On a map of 0 to 6,144, a
  // camera at (4000, 1000) is in cell column 41 and row 53 from the top, which is tile (1, 1).
  const int32_t tx = (int32_t)std::floor((x - m.mapRect[0]) / 96.0f) / 32;
  const int32_t ty = (int32_t)std::floor((m.mapRect[3] - y) / 96.0f) / 32;
  for (uint32_t l = 1; l < ZONE_LEVEL_COUNT; ++l) {
    const uint32_t  v = l - 1;
    const uint32_t* ends[2];
    const uint32_t* bits[2] = {MapGetVisBits(0, v, &ends[0]), MapGetVisBits(1, v, &ends[1])};
    // The bit map spans 25 x 25 tiles with the camera's in the middle, hence the 12 below. A tile
    // is 1 << k level cells wide: 16 at level 1 (25 x 16 = 400 bits), 2 at level 4 (50 bits).
    const int32_t   side  = 400 >> v;  // bits a row
    const int32_t   words = (side + 31) / 32;
    const int32_t   k     = 5 - (int32_t)l;
    ZoneLevel&      lv    = m.levels[l];
    for (int32_t cy = lv.window[1]; cy < lv.window[3]; ++cy) {
      for (int32_t cx = lv.window[0]; cx < lv.window[2]; ++cx) {
        const uint32_t word = *CellWord(&lv, cx, cy);
        if (!CellCount(word))
          continue;
        // With the camera in tile 1 at level 4, the map's third cell column gives 2 - (-11 x 2) =
        // 24, the first column of the middle tile.
        const int64_t col = (int64_t)(cx - lv.mapCells[0]) - ((int64_t)(tx - 12) << k);
        const int64_t row = (int64_t)(lv.mapCells[3] - 1 - cy) - ((int64_t)(ty - 12) << k);
        if (col < 0 || row < 0 || col >= side || row >= side)
          continue;
        bool seen[2];
        for (int kind = 0; kind < 2; ++kind)
          seen[kind] = VisBit(bits[kind], ends[kind], row, col, words);
        if (!seen[0] && !seen[1])
          continue;
        // Pools are chosen by the number of props in the cell, less one, so empty cells must be
        // skipped before this. The cell's props lie side by side from its index.
        ZoneProp* props = &m.pools[CellCount(word) - 1][CellIndex(word)];
        for (uint32_t i = 0; i < CellCount(word); ++i)
          for (int kind = 0; kind < 2; ++kind)
            if (seen[kind])
              m.visible[kind].push_back(&props[i]);
      }
    }
  }
  // Clusters by their blocks' bits at visibility level 1 (k = 3).
  m.visibleClusters[0].clear();
  m.visibleClusters[1].clear();
  {
    const uint32_t* ends[2];
    const uint32_t* bits[2] = {MapGetVisBits(0, 1, &ends[0]), MapGetVisBits(1, 1, &ends[1])};
    const int32_t   side = 400 >> 1, words = (side + 31) / 32;
    const ZoneLevel& lv = m.levels[0];
    for (auto& [key, c] : m.clusters) {
      // ZonesRender uses the model of a listed cluster without testing it, so clusters without one
      // must stay off the lists.
      if (!c.model)
        continue;
      // The key packs the block's x cell in the high half and its y cell in the low half; the
      // casts bring back negative cells.
      const int32_t bx = (int32_t)(key >> 32), by = (int32_t)(uint32_t)key;
      // A block is 4 level-0 cells, or 384 units, as wide as a level-2 cell, so 8 of them make a
      // tile.
      const int64_t col = (int64_t)((bx - lv.mapCells[0]) >> 2) - ((int64_t)(tx - 12) << 3);
      const int64_t row = (int64_t)((lv.mapCells[3] - 1 - by) >> 2) - ((int64_t)(ty - 12) << 3);
      if (col < 0 || row < 0 || col >= side || row >= side)
        continue;
      for (int kind = 0; kind < 2; ++kind)
        if (VisBit(bits[kind], ends[kind], row, col, words))
          m.visibleClusters[kind].push_back(&c);
    }
  }
  m.propsInvalid = false;
}

// The cluster's opacity byte by its distance from the camera.
uint32_t ClusterFade(const ZoneMap& m, const ZoneCluster& c) {
  // The radius is 23 cells (2,208 units) at detail 1 and 83 cells (7,968) at detail 2. The last
  // 768 units fade linearly: at detail 1, a distance of 1,824 gives about 128. Height counts here,
  // unlike in the distance fade of props.
  const uint32_t d  = m.detail;
  const float    rc = 96.0f * (float)((d < 2 ? d * 1920 : d * 3840) / 96 + 3);
  const float    dx = c.centre[0] - m.camera[0], dy = c.centre[1] - m.camera[1], dz = c.z - m.camera[2];
  float          dist = dx * dx + dy * dy + dz * dz;
  MathFastSqrt(&dist);
  if (dist > rc)
    return 0;
  if (dist > rc - 768)
    return (uint32_t)std::lround(std::max(255.0f * (1 - (dist - (rc - 768)) / 768), 0.0f));
  return 255;
}

// The timer delays both directions. From a full timer of 1.5, a prop must occlude for 1.5 seconds
// before it fades, then takes 0.4 seconds from 1 to 0.2. Once clear, the timer must climb back to
// 0.5 before the opacity rises at 4 a second; reaching 1 refills the timer.
void OcclusionFade(ZoneProp* p, bool occluding, float dt) {
  float& t = p->fadeTimer;
  if (occluding) {
    if (t == 0) {
      // Without this test, max would lift a prop that is already fainter than 0.2.
      if (p->opacity > 0.2f)
        p->opacity = std::max(p->opacity - 2 * dt, 0.2f);
    } else {
      t = std::max(t - dt, 0.0f);
    }
  } else if (t < 0.5f) {
    t = std::min(t + dt, 0.5f);
  } else if (p->opacity < 1) {
    p->opacity += 4 * dt;
    if (p->opacity >= 1) {
      p->opacity = 1;
      t          = 1.5f;
    }
  }
}

// The opacity of a drawn prop of levels 1..4 (main pass): the distance fade,
// then, inside the fade start, the occlusion fade of levels 2..4.
static void UpdateOpacity(ZoneSet* set, ZoneProp* p, float dt, const HGrModel* models, uint32_t modelCount) {
  ZoneMap&         m = set->map;
  const ZoneLayer* y = p->layer;
  const float      dx = p->position[0] - m.camera[0], dy = p->position[1] - m.camera[1];
  float            d2 = dx * dx + dy * dy;
  const float      e  = y->fadeStart;
  const float      rd = DrawRadius(p->mipLevel, m.detail);
  const float      old = p->opacity;
  // Past the fade start the distance alone sets the opacity and the occlusion timer stands still.
  // With a start of 1,500 and a radius of 2,000, a prop at 1,750 gets 0.5. A radius not beyond the
  // start gives 0 instead of a division by zero.
  if (d2 > e * e) {
    MathFastSqrt(&d2);
    p->opacity = rd > e ? std::clamp((rd - d2) / (rd - e), 0.0f, 1.0f) : 0.0f;
  } else if (p->mipLevel == 1) {
    p->opacity = 1;
  } else {
    bool occluding = false;
    const ZoneModelInfo* info = p->modelInfo;
    // The cheap tests come first, so rays are cast only for tall props whose spacing reaches the
    // line from camera to target, seen from above.
    if (modelCount && !m.occlusionOff && info && !info->noOcclusion && info->height > 36) {
      const float a[2] = {m.camera[0], m.camera[1]}, b[2] = {m.target[0], m.target[1]};
      if (SegmentNear(a, b, p->position, y->spacing)) {
        const GrPoint3 origin{m.camera[0], m.camera[1], m.camera[2]};
        const GrPoint3 dir{m.viewDir[0], m.viewDir[1], m.viewDir[2]};
        for (uint32_t i = 0; i < modelCount && !occluding; ++i) {
          // Reset for every model because the ray test receives it by pointer.
          float dist = m.viewDistance;
          occluding  = GrModelRayTest(models[i], origin, dir, 0, &dist, 0) != 0;
        }
      }
    }
    OcclusionFade(p, occluding, dt);
  }
  p->opacity = std::clamp(p->opacity, 0.0f, 1.0f);
  // The model is told only when the value changed.
  if (p->opacity != old && p->model)
    ModelSetOpacity(p->model, (uint32_t)std::lround(p->opacity * 255));
}

}  // namespace IZones

void ZonesUpdate(ZoneSet* zones, const GrPoint3& eye, const GrPoint3& target) {
  ASSERTMSG(zones, "zones");
  ZoneMap& m = zones->map;
  if (eye.x != m.camera[0] || eye.y != m.camera[1]) {
    // The old cells must be taken before the camera is overwritten, as Scroll compares old with
    // new.
    const int32_t ocx = CellOf(m.camera[0]), ocy = CellOf(m.camera[1]);
    m.camera[0] = eye.x, m.camera[1] = eye.y, m.camera[2] = eye.z;
    m.propsInvalid = true;
    Scroll(zones, ocx, ocy, CellOf(eye.x), CellOf(eye.y));
  } else if (target.x != m.target[0] || target.y != m.target[1] || target.z != m.target[2]) {
    m.target[0] = target.x, m.target[1] = target.y, m.target[2] = target.z;
    m.propsInvalid = true;
  }
  // The flag is already set on a new zone set, so the first update builds the lists even if the
  // camera has not moved.
  if (m.propsInvalid)
    RebuildVisible(zones);
}

// ZonesUpdate must have run since the lists were last invalidated. Pass 0 draws list 0 with
// distance culling and opacity updates; any other pass draws list 1 without them.
void ZonesRender(ZoneSet* zones, uint32_t pass, float dt, float swayRate, uint32_t frame, CArray<HGrModel>* models) {
  ASSERTMSG(zones, "zones");
  ASSERTMSG(models, "models");
  ZoneMap& m = zones->map;
  ASSERTMSG(!m.propsInvalid, "!m_propsInvalid");
  const bool  main     = pass == 0;
  uint32_t    e        = frame;
  const float rates[4] = {1.0f, 1.01f, 0.99f, 1.005f};
  for (ZoneProp* p : m.visible[main ? 0 : 1]) {
    ASSERTMSG(p->mipLevel > 0, "prop->mipLevel > 0");
    if (main) {
      const float dx = p->position[0] - m.camera[0], dy = p->position[1] - m.camera[1];
      const float rd = DrawRadius(p->mipLevel, m.detail);
      if (!(dx * dx + dy * dy < rd * rd))
        continue;
    }
    float step = 0;
    // A prop drawn in several passes of one frame advances only once; later passes animate it with
    // a step of 0. The slightly different rates keep neighbouring props out of step.
    if (p->animatedFrame != frame)
      step = dt * rates[++e & 3];
    // Marks where this prop's models begin, so that UpdateOpacity ray-tests only those and not the
    // ones of earlier props.
    const uint32_t first = models->Count();
    if (p->model)
      ModelAnimate(p->model, step, models, main ? 0 : 2);
    if (main)
      UpdateOpacity(zones, p, dt, models->Ptr() + first, models->Count() - first);
    p->animatedFrame = frame;
  }
  for (ZoneCluster* c : m.visibleClusters[main ? 0 : 1]) {
    const uint32_t opacity = ClusterFade(m, *c);
    // The colour is white with the opacity in the top byte, 128 giving 0x80FFFFFF, and is sent
    // only on change. Clusters at 0 are not drawn.
    if (opacity != c->opacity) {
      c->opacity = opacity;
      GrModelSetSubmodelValue(c->model, 0, opacity << 24 | 0xFFFFFF);
    }
    if (c->opacity)
      models->Add(c->model);
  }
  // The sway of the ground-cover shader.
  m.swayPhase = (float)std::fmod((double)dt * swayRate + m.swayPhase, 6.2831854820251465);
  // All bits set means the constant has not been looked up yet.
  if (m.swayConstant == ~0u)
    m.swayConstant = GrMatConstGet("znAfs");
  const float sway[4] = {16, 0.2f, 0, m.swayPhase};
  if (GrDeviceGetDefaultId() != DDI_INVALID_ID)  // no device: nothing is drawn
    GrDeviceSetMaterialConstant(nullptr, m.swayConstant, sway);
}

void ZonesEnableOcclusion(ZoneSet* zones, bool enable) {
  ASSERTMSG(zones, "zones");
  zones->map.occlusionOff = !enable;
}

void ZonesSetStreaming(ZoneSet* zones, bool) {
  ASSERTMSG(zones, "zones");
  // Shared by all zone sets, so only the first request is logged.
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Zones: streaming is not used; the request is ignored");
  }
}
