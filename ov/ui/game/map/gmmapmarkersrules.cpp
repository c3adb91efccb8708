// The map markers' table, cells, quads and hover. See gmmapwindow.h.
#include <algorithm>
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "ov/ui/game/map/gmmapwindow.h"

namespace {
// Stores markers in a hash table that gives each new id the next cell, and builds quads and hover
// results from it. A cell belongs to its id for the table's life: removal just hides the entry, so
// page and texture position stay valid. Page quads and hit tests work on a copy sorted by id,
// which makes their order independent of the hashing. Positions are not stored but asked for
// through a callback each time.
constexpr float PAGE_UV = 1.0f / (float)GM_MAP_MARKER_PAGE_SIDE;
}

// Zeroed m_used marks every slot free, which the first probe relies on.
CGmMapMarkerTable::CGmMapMarkerTable() {
  m_slots.NewZero(SLOTS);
  m_used.NewZero(SLOTS);
}

uint32_t CGmMapMarkerTable::Slot(uint32_t id) const {
  // Open addressing without removal: at most half the slots are ever used,
  // so the probe always ends on the id or on a free slot.
  uint32_t i = (id * 2654435761u) >> 19;
  while (m_used[i] && m_slots[i].id != id)
    i = (i + 1) & (SLOTS - 1);
  return i;
}

GmMapMarkerChange CGmMapMarkerTable::Set(uint32_t id, bool visible) {
  GmMapMarkerChange change{};
  if (!id) {
    LogMsg(1, "Map: marker id 0 refused");
    return change;
  }
  const uint32_t s = Slot(id);
  // A known id keeps its cell, even after Remove, and is dirty only if its visibility changed.
  if (m_used[s]) {
    GmMapMarkerEntry& e = m_slots[s];
    change.ok           = true;
    change.dirty        = e.visible != visible;
    change.cell         = e.cell;
    e.visible           = visible;
    return change;
  }
  // Hidden entries count too, since their cells are not given back.
  if (m_count >= GM_MAP_MARKER_MAX) {
    LogMsg(1, "Map: marker %u refused, the map holds %u markers", id, (uint32_t)GM_MAP_MARKER_MAX);
    return change;
  }
  m_used[s]       = 1;
  m_slots[s]      = {id, m_count, visible};
  change.ok       = true;
  change.newEntry = true;
  // Must be read before m_count is raised: counts 0, 16 and 32 each open a page.
  change.newPage  = m_count % GM_MAP_MARKER_PAGE_CELLS == 0;
  change.dirty    = true;
  change.cell     = m_count++;
  return change;
}

// Hides the entry but leaves its slot used; freeing it would cut the probe chain and lose ids
// stored beyond it. An id of 0 or an unknown one is fine and not dirty.
GmMapMarkerChange CGmMapMarkerTable::Remove(uint32_t id) {
  GmMapMarkerChange change{};
  change.ok = true;
  if (!id)
    return change;
  const uint32_t s = Slot(id);
  if (!m_used[s])
    return change;
  m_slots[s].visible = false;
  change.dirty       = true;
  change.cell        = m_slots[s].cell;
  return change;
}

// Also finds hidden entries, so a result does not mean that the marker is visible.
const GmMapMarkerEntry* CGmMapMarkerTable::Find(uint32_t id) const {
  if (!id)
    return nullptr;
  const uint32_t s = Slot(id);
  return m_used[s] ? &m_slots[s] : nullptr;
}

void CGmMapMarkerTable::Sorted(CArray<GmMapMarkerEntry>* out) const {
  out->Clear();
  out->ReserveExact(m_count, 0);
  for (uint32_t i = 0; i < SLOTS; ++i)
    if (m_used[i])
      out->Add(m_slots[i]);
  std::sort(out->begin(), out->end(), [](const GmMapMarkerEntry& a, const GmMapMarkerEntry& b) { return a.id < b.id; });
}

bool GmMapMarkerVisible(uint32_t flags, bool allVisible, bool explored) { return (flags & 1) || allVisible || explored; }

// Cells fill a page row by row, four to a row, and restart on the next page: cells 6 and 22 both
// lie at pixel 64, 32.
void GmMapMarkerCellPixel(uint32_t cell, uint32_t* x, uint32_t* y) {
  *x = (cell % 4) * GM_MAP_MARKER_CELL;
  *y = ((cell / 4) % 4) * GM_MAP_MARKER_CELL;
}

void GmMapMarkerCellCopySize(uint32_t imageW, uint32_t imageH, uint32_t* w, uint32_t* h) {
  *w = imageW < GM_MAP_MARKER_CELL ? imageW : GM_MAP_MARKER_CELL;
  *h = imageH < GM_MAP_MARKER_CELL ? imageH : GM_MAP_MARKER_CELL;
}

// The quad is 32 / zoom wide, so its screen size stays constant, and y is flipped from map to
// model space. A hidden marker gets alpha 0 instead of no quad.
void GmMapMarkerQuad(GmMapPoint p, float zoom, uint32_t cell, bool visible, GmMapQuadVertex v[4]) {
  const float h = 16.0f / zoom;
  uint32_t    px, py;
  GmMapMarkerCellPixel(cell, &px, &py);
  const float    u0 = (float)px * PAGE_UV, v0 = (float)py * PAGE_UV;
  const float    x = p.x, y = -p.y;
  const uint32_t color = visible ? 0xFFFFFFFFu : 0x00FFFFFFu;
  v[0]                 = {x - h, y + h, 0, color, u0, v0};
  v[1]                 = {x + h, y + h, 0, color, u0 + 0.25f, v0};
  v[2]                 = {x - h, y - h, 0, color, u0, v0 + 0.25f};
  v[3]                 = {x + h, y - h, 0, color, u0 + 0.25f, v0 + 0.25f};
}

// Compares in map space, where y is not flipped, unlike in the quads. Hidden markers and those
// without a position cannot be hit; 0 means none.
uint32_t GmMapMarkerHitTest(const CGmMapMarkerTable& table, GmMapPoint point, float zoom,
                            bool (*position)(void* ctx, uint32_t id, GmMapPoint* p), void* ctx) {
  const float r    = GM_MAP_MARKER_HOVER / zoom;
  float       best = r * r;
  uint32_t    hit  = 0;
  CArray<GmMapMarkerEntry> entries;
  table.Sorted(&entries);
  for (const GmMapMarkerEntry& e : entries) {
    GmMapPoint p;
    if (!e.visible || !position(ctx, e.id, &p))
      continue;
    const float dx = p.x - point.x, dy = p.y - point.y, d = dx * dx + dy * dy;
    if (d < best) {  // in id order: the lower id keeps a tie
      best = d;
      hit  = e.id;
    }
  }
  return hit;
}

// Writes a quad for each entry of the page, hidden ones included, and returns their number, 0 for
// a page without entries.
uint32_t GmMapMarkerPageQuads(const CArray<GmMapMarkerEntry>& sorted, uint32_t page, float zoom,
                              bool (*position)(void* ctx, uint32_t id, GmMapPoint* p), void* ctx,
                              CArray<GmMapQuadVertex>* vertices, CArray<uint16_t>* indices) {
  vertices->Clear();
  indices->Clear();
  uint32_t quads = 0;
  for (const GmMapMarkerEntry& e : sorted) {
    if (e.cell / GM_MAP_MARKER_PAGE_CELLS != page)
      continue;
    // Cells are handed out in order: a page never holds more than 16.
    ASSERT(quads < GM_MAP_MARKER_PAGE_CELLS);
    // The preset origin gives a marker without a position defined vertices; it is then drawn
    // transparent.
    GmMapPoint p{0, 0};
    const bool held = position(ctx, e.id, &p);
    GmMapMarkerQuad(p, zoom, e.cell, held && e.visible, vertices->New(4));
    const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    for (uint16_t k : quad)
      indices->Add((uint16_t)(quads * 4 + k));
    ++quads;
  }
  return quads;
}

// The outputs are written only on success. Visibility is not asked, so a hidden marker can still
// have a ring. The scale 32 / zoom equals the side of the marker's quad.
bool GmMapMarkerHighlight(const CGmMapMarkerTable& table, uint32_t followed, float zoom,
                          bool (*position)(void* ctx, uint32_t id, GmMapPoint* p), void* ctx, float* x, float* y,
                          float* scale) {
  GmMapPoint p;
  if (!followed || !table.Find(followed) || !position(ctx, followed, &p))
    return false;
  *x     = p.x;
  *y     = -p.y;
  *scale = 32.0f / zoom;
  return true;
}
