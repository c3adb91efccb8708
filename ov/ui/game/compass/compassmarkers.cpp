// The compass's map markers: the icons of the markers the player has found,
// in atlases of 16 cells, on the disc or pinned to its rim, fading toward
// the centre.
#include <cmath>
#include <cstring>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/map/map.h"
#include "ov/char/cli/charmap.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/game/compass/compassint.h"
#include "ov/ui/game/map/gmmap.h"

namespace {

// Keeps a record for each marker it has been told about and draws the visible ones as textured
// quads, batched by atlas. AddOrUpdate decides visibility and gives a marker its atlas cell once;
// Refresh only decides visibility again. Update then turns world positions into frame points,
// stores them in the records and rewrites the vertices and indices of the atlases. Pick and Point
// read those stored points, so they answer for the latest Update, and an infinite x means not
// drawn.
enum : uint32_t {
  ATLAS_SIDE = 128, CELL_SIDE = 32, CELLS_PER_ATLAS = 16,
  MAX_ATLASES = 64,  // 1,024 icons
  MARKER_FLAG_SHOWN = 0x1, MARKER_FLAG_ICON = 0x2,
  MISSION_FLAG_IMAGE_MAP = 0x40000,
  VERTEX_FORMAT = GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORDS(1),
};

// Must match VERTEX_FORMAT field by field, since the locked vertex memory is written through this
// type: position, colour, one texture coordinate pair.
struct Vertex {
  float    x, y, z;
  uint32_t color;
  float    u, v;
};

}  // namespace

// The map rectangle and the place must be set before the markers are enumerated, because
// AddOrUpdate tests exploration against both.
CCompassMarkers::CCompassMarkers(const MathRect& rect) : m_rect(rect) {
  MapGetRect(&m_map);
  const uint32_t mission = MissionCliGetMissionId();
  const ConstMission* row = mission < MISSIONS ? ConstMissionGetClientData(mission) : nullptr;
  const bool game = MissionCliGetMap() != MISSION_MAP_OUTPOST;
  if (MissionCliIsObserver() ||
      (game && row && row->imageFileId && (MissionCliGetMissionFlags() & MISSION_FLAG_IMAGE_MAP))) {
    // Here the place is the map's own size in texels, starting at (0, 0). A map rectangle without
    // finite size gives 0, as converting an infinite float to an integer is undefined.
    const float w = (m_map.x1 - m_map.x0) / kCompassTexelUnits, h = (m_map.y1 - m_map.y0) / kCompassTexelUnits;
    m_place = CompassPlace{0, 0, std::isfinite(w) ? (int32_t)w : 0, std::isfinite(h) ? (int32_t)h : 0};
  } else if (row) {
    const uint32_t* a = row->area[game ? 1 : 0];
    m_place = CompassPlace{(int32_t)a[0], (int32_t)a[1], (int32_t)a[2], (int32_t)a[3]};
  }
  uint32_t          index = 0;
  CharCliMarkerInfo info;
  while (CharCliEnumMarkers(&index, &info))
    AddOrUpdate(info.markerId);
}

// The atlases hold plain handles that vector growth merely copies, so they are released here and
// nowhere else; null ones from a failed creation are skipped.
CCompassMarkers::~CCompassMarkers() {
  for (Atlas& a : m_atlases) {
    CompassReleaseModel(&a.model);
    CompassRelease(a.dynaset);
    CompassRelease(a.texture);
  }
}

bool CCompassMarkers::ComputeVisible(uint32_t markerId) const {
  CharCliMarkerInfo info;
  if (!CharCliGetMarker(markerId, &info))
    return false;
  const CharCliMapDims dims = CharCliGetMapDims();
  const CArray<uint32_t>& bits = CharCliGetMapBits();
  // A width of 0 means there is no explored map to test; the bits are then not read, and the rule
  // below is told so by its third argument.
  const bool explored = dims.width && CompassMarkerExplored(m_map, m_place, dims.width, dims.height, bits.Ptr(),
                                                           bits.Count(), info.position.x, info.position.y);
  return CompassMarkerVisible(info.value, GmMapAllMarkersVisible(), dims.width == 0, explored);
}

bool CCompassMarkers::Visible(uint32_t markerId) const {
  auto it = m_records.find(markerId);
  return it != m_records.end() && it->second.visible;
}

int32_t CCompassMarkers::Cell(uint32_t markerId) const {
  auto it = m_records.find(markerId);
  return it == m_records.end() ? -1 : it->second.cell;
}

// Safe to repeat for the same marker: visibility is worked out again, but a cell once given is
// kept and its icon is not drawn again. Id 0 is refused because Pick returns 0 for no marker.
void CCompassMarkers::AddOrUpdate(uint32_t markerId) {
  CharCliMarkerInfo info;
  if (!markerId || !CharCliGetMarker(markerId, &info))
    return;
  Record& r = m_records[markerId];
  r.visible = ComputeVisible(markerId);
  // A hidden marker still gets a cell if its icon flag is set, so Refresh alone can bring it up
  // later. Without the flag it needs another AddOrUpdate once it is visible.
  if ((!r.visible && !(info.value & MARKER_FLAG_ICON)) || r.cell >= 0)
    return;
  // The next cell, a new atlas past the existing ones; at most 64 atlases.
  const uint32_t cell  = m_nextCell;
  // Cell 37 is in atlas 2 at place 5, which is column 1, row 1, with its corner at texel (32, 32).
  const uint32_t atlas = cell / CELLS_PER_ATLAS;
  // The record stays without a cell, which Update skips; the message is logged only the first
  // time.
  if (atlas >= MAX_ATLASES) {
    if (!m_loggedFull) {
      m_loggedFull = true;
      LogMsg(1, "Compass: %u marker icons in use; further markers are not drawn", MAX_ATLASES * CELLS_PER_ATLAS);
    }
    return;
  }
  // Cells are given out in sequence, so the atlas wanted is at most one past the last and a single
  // push is enough.
  if (atlas >= m_atlases.size()) {
    Atlas a;
    a.texture = GrTextureCreateEmpty(GR_FORMAT_ARGB_8888, GrDims{ATLAS_SIDE, ATLAS_SIDE}, 0, 0x70);
    HGrMaterial m = CompassMaterial(a.texture, 7, 0x1E2, 0x3E0, 11);
    a.dynaset = GrDynasetCreate(VERTEX_FORMAT, 0);
    if (m && a.dynaset) {
      const HGrGeoset g = reinterpret_cast<HGrGeoset>(a.dynaset);
      a.model = GrModelCreateSimple(1, &g, &m, nullptr, nullptr);
      if (a.model) {
        GrModelSetSortKey(a.model, COMPASS_SORT_KEY);
        // The vertices are already frame points, so the model gets an identity placement.
        CompassPlaceModel(a.model, 0, 0, 1, 0);
      }
    }
    CompassRelease(m);
    // Pushed even when a handle could not be made, so that cell / 16 remains a valid index.
    m_atlases.push_back(a);
  }
  ++m_nextCell;
  r.cell = (int32_t)cell;
  wchar_t name[3];
  FileIdToName(info.value2, name);
  // The name fills its three characters, so the copy adds the terminator that the loader needs.
  const wchar_t z[4] = {name[0], name[1], name[2], 0};
  HGrTexture icon = info.value2 ? GrTextureLoad(z, 0x70) : nullptr;
  if (!icon)
    return;
  // The colour shift has to be applied before the copy below, as the atlas receives the icon as it
  // is at that moment.
  if (info.kind >= 1 && info.kind <= 7) {
    ConstColorShift shift{};
    ConstColorGetFillParams(info.kind, &shift);
    const float params[5] = {shift.brightness, shift.contrast, shift.hue, shift.saturation, shift.lightness};
    GrTextureFill(icon, params);
  }
  const uint32_t in = cell % CELLS_PER_ATLAS;
  GrTextureBltAll(m_atlases[atlas].texture, GrPoint2{(float)(in % 4 * CELL_SIDE), (float)(in / 4 * CELL_SIDE)},
                  icon, 0);
  CompassRelease(icon);
}

// Gives out no cells; a marker that has none stays undrawn even if it becomes visible here.
void CCompassMarkers::Refresh() {
  for (auto& kv : m_records)
    kv.second.visible = ComputeVisible(kv.first);
}

void CCompassMarkers::Update(const CompassView& v) {
  const float side = CompassMinSide(m_rect);
  // Half the icon's side: a compass of 256 gives 16, so the icon covers 32, the size of its cell.
  const float q = side * 16.0f / 256.0f;
  const float w = m_rect.x1 - m_rect.x0, h = m_rect.y1 - m_rect.y0;
  for (auto& kv : m_records) {
    Record& r = kv.second;
    // Cleared before the tests below, so a marker skipped in this step can no longer be picked.
    r.x = r.y = INFINITY;
    CharCliMarkerInfo info;
    if (!r.visible || r.cell < 0 || !CharCliGetMarker(kv.first, &info))
      continue;
    if (!std::isfinite(info.position.x) || !std::isfinite(info.position.y))
      continue;
    float e = (info.position.x - v.cx) * kCompassScale, f = (info.position.y - v.cy) * kCompassScale;
    // The pin may move e and f onto the rim, so the distance for the fade is taken after it.
    const bool  pinned = CompassPin(&e, &f, kCompassRadius);
    const float rr     = std::sqrt(e * e + f * f);
    const float alpha  = CompassMarkerAlpha(rr, pinned, kv.first == m_hovered);
    float       u = 0, vv = 0;
    CompassTurn(v, e, f, &u, &vv);
    const float    px = m_rect.x0 + u * w, py = m_rect.y0 + vv * h;
    // Clamped before the conversion, which is undefined for a float outside the integer's range.
    // The low bytes are white, so only opacity varies: alpha 128 gives 0x80FFFFFF.
    const uint32_t color = (uint32_t)std::fmin(255.0f, std::fmax(0.0f, alpha)) << 24 | 0xFFFFFF;
    const uint32_t in = (uint32_t)r.cell % CELLS_PER_ATLAS;
    const float    u0 = (float)(in % 4 * CELL_SIDE) / (float)ATLAS_SIDE, v0 = (float)(in / 4 * CELL_SIDE) / (float)ATLAS_SIDE;
    const float    d  = (float)CELL_SIDE / (float)ATLAS_SIDE;
    Atlas&         a  = m_atlases[(uint32_t)r.cell / CELLS_PER_ATLAS];
    // The smaller y takes the larger v, because frame y runs up while the atlas rows run down;
    // swapping them would turn the icons upside down.
    a.quads.push_back({px - q, py - q, u0, v0 + d, color});
    a.quads.push_back({px - q, py + q, u0, v0, color});
    a.quads.push_back({px + q, py - q, u0 + d, v0 + d, color});
    a.quads.push_back({px + q, py + q, u0 + d, v0, color});
    r.x = px;
    r.y = py;
  }
  for (Atlas& a : m_atlases) {
    if (!a.dynaset)
      continue;
    const uint32_t n = (uint32_t)a.quads.size();
    if (n) {
      Vertex* out = static_cast<Vertex*>(GrDynasetLockVertices(a.dynaset, n));
      // A failed lock gives null, and then nothing is written.
      for (uint32_t i = 0; out && i < n; ++i)
        out[i] = Vertex{a.quads[i].x, a.quads[i].y, 0, a.quads[i].color, a.quads[i].u, a.quads[i].v};
      GrDynasetUnlockVertices(a.dynaset, GrPoint3{0, 0, 0}, GrPoint3{256, 256, 0});
    }
    std::vector<uint16_t> ix;
    // Two triangles share the edge between corners 1 and 2; quad 1 gives 4, 5, 6, 6, 5, 7. An
    // atlas has at most 16 quads, so 16-bit indices are ample.
    for (uint32_t k = 0; k < n / 4; ++k)
      for (uint16_t j : {0, 1, 2, 2, 1, 3})
        ix.push_back((uint16_t)(4 * k + j));
    // Also done with no quads: the count of 0 removes the icons of the previous step, whose
    // vertices are left in place.
    GrDynasetSetIndices(a.dynaset, (unsigned)ix.size(), ix.empty() ? nullptr : ix.data());
    a.quads.clear();
  }
}

void CCompassMarkers::Models(std::vector<HGrModel>* out) const {
  for (const Atlas& a : m_atlases)
    if (a.model)
      out->push_back(a.model);
}

// Compares squared distances, which order the same as distances without a root. CompassPicks
// decides with the rectangle's height whether a marker is in reach; of two equally near, the first
// one met in the map wins.
uint32_t CCompassMarkers::Pick(float x, float y) const {
  uint32_t best = 0;
  float    bestD = INFINITY;
  const float h = m_rect.y1 - m_rect.y0;
  for (const auto& kv : m_records) {
    const Record& r = kv.second;
    if (!std::isfinite(r.x))
      continue;
    const float dx = r.x - x, dy = r.y - y, d = dx * dx + dy * dy;
    if (CompassPicks(dx, dy, h) && d < bestD) {
      bestD = d;
      best  = kv.first;
    }
  }
  return best;
}

// The outputs are left untouched when the result is false.
bool CCompassMarkers::Point(uint32_t markerId, float* x, float* y) const {
  auto it = m_records.find(markerId);
  if (it == m_records.end() || !std::isfinite(it->second.x))
    return false;
  *x = it->second.x;
  *y = it->second.y;
  return true;
}
