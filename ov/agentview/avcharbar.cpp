// Character views' health bar and target marker over the head: their
// world-space vertices and models (the art is the module's, avchar.cpp).
#include <algorithm>
#include <cmath>

#include "base/rtl/handle.h"
#include "ov/agentview/avchar.h"
#include "ov/agentview/avint.h"

namespace {
constexpr uint32_t BAR_FORMAT = 769;
static_assert(sizeof(AvBarVertex) == 28, "format 769: a position and two texture sets");

// A model of one dynaset drawn with one or two materials in turn, placed by
// the identity (its vertices are in the world).
HGrModel OverlayModel(HGrDynaset* geometry, const HGrMaterial* materials, unsigned parts, const uint16_t* indices,
                      unsigned count) {
  *geometry = GrDynasetCreate(BAR_FORMAT, 0);
  if (!*geometry)
    return nullptr;
  GrDynasetSetIndices(*geometry, count, indices);
  const HGrGeoset geosets[2] = {reinterpret_cast<HGrGeoset>(*geometry), reinterpret_cast<HGrGeoset>(*geometry)};
  HGrModel        model      = GrModelCreateSimple(parts, geosets, materials, nullptr, nullptr);
  if (model) {
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    GrModelSetSortKey(model, 2);
  }
  return model;
}

void Fill(HGrDynaset geometry, const AvBarVertex* v, unsigned count) {
  GrPoint3 lo{v[0].x, v[0].y, v[0].z}, hi = lo;
  for (unsigned i = 1; i < count; ++i) {
    lo = {std::min(lo.x, v[i].x), std::min(lo.y, v[i].y), std::min(lo.z, v[i].z)};
    hi = {std::max(hi.x, v[i].x), std::max(hi.y, v[i].y), std::max(hi.z, v[i].z)};
  }
  if (void* p = GrDynasetLockVertices(geometry, count))
    std::copy(v, v + count, static_cast<AvBarVertex*>(p));
  GrDynasetUnlockVertices(geometry, lo, hi);
}
}  // namespace

// On a game map, for a living character other than the own one, between
// 100 and 3,000 units away, while it is hovered, targeted or the hidden
// automatic target, or hurt; the marker while targeted.
void AvCharView::DrawHealthBar(float distance, CArray<HGrModel>* renderList) {
  HealthBar& b           = m_healthBar;
  uint32_t   flags       = Flags();
  bool       highlighted = flags & (AV_VIEW_HOVER | AV_VIEW_TARGET | AV_VIEW_HIDDEN_AUTO_TARGET);
  float      health      = m_dataVisible.m_stats[AV_CHAR_STAT_HEALTH].Shown();
  if (!b.present || !Agent() || AvMapGetKind() != AV_MAP_GAME || (m_dataVisible.m_status & CHAR_STATUS_DEAD) ||
      (m_viewFlags & AV_CHAR_VIEW_OWN) || !(distance >= 100 && distance <= 3000) || (!highlighted && health >= 1))
    return;
  HGrMaterial fill, frame, marker;
  AvCharBarArt(&fill, &frame, &marker);
  if (!b.geometry) {
    uint16_t indices[24];
    for (uint16_t q = 0; q < 4; ++q) {
      const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
      for (int i = 0; i < 6; ++i)
        indices[q * 6 + i] = (uint16_t)(q * 4 + quad[i]);
    }
    const HGrMaterial materials[2] = {fill, frame};
    b.model                        = OverlayModel(&b.geometry, materials, 2, indices, 24);
  }
  if (!b.model)
    return;
  GrPoint3 head = Position();
  head.z -= Height();
  const GrPoint2& d = AvCameraDirection2d();
  AvBarVertex     v[16];
  AvHealthBarVertices(b.quads, head, d.x, d.y, highlighted, v);
  Fill(b.geometry, v, 16);
  GrModelSetSubmodelValue(b.model, 0, NameColor());
  GrModelCaptureTransforms(b.model);
  renderList->Add(b.model);
  b.drawn = true;
  if (!(flags & AV_VIEW_TARGET))
    return;
  if (!b.markerGeometry) {
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    b.marker                  = OverlayModel(&b.markerGeometry, &marker, 1, indices, 6);
  }
  if (!b.marker)
    return;
  AvMarkerVertices(head, d.x, d.y, AvCharMarkerPhase(), v);
  Fill(b.markerGeometry, v, 4);
  GrModelCaptureTransforms(b.marker);
  renderList->Add(b.marker);
  b.markerDrawn = true;
}

void AvCharView::FreeHealthBar() {
  HealthBar& b = m_healthBar;
  for (HGrModel* m : {&b.model, &b.marker})
    if (*m)
      HandleRelease(*m);
  for (HGrDynaset* g : {&b.geometry, &b.markerGeometry})
    if (*g)
      HandleRelease(*g);
  b.model = b.marker = nullptr;
  b.geometry = b.markerGeometry = nullptr;
}

// The bar: x across to the camera's right (dy, -dx), y up (against z).
void AvHealthBarVertices(const AvBarQuad quads[4], const GrPoint3& head, float dx, float dy, bool highlighted,
                         AvBarVertex out[16]) {
  const float scale = highlighted ? 2.25f : 1.0f;
  const float rx = dy * scale, ry = -dx * scale;
  const float cz = head.z - 16;
  for (int q = 0; q < 4; ++q) {
    const AvBarQuad& b = quads[q];
    for (int k = 0; k < 4; ++k) {
      float x = k & 1 ? b.x1 : b.x0, y = k & 2 ? -1.5f : 1.5f;
      int   i = k & 1, j = k >> 1;
      out[q * 4 + k] = {head.x + x * rx, head.y + x * ry, cz - y * scale, b.u0[i], b.v0[j], b.u1[i], b.v1[j]};
    }
  }
}

// The marker: a square of 8 units (12 at its scale of 1.5), its texture's
// top row up.
void AvMarkerVertices(const GrPoint3& head, float dx, float dy, float phase, AvBarVertex out[4]) {
  constexpr float HALF = 4 * 1.5f;
  const float     cz   = head.z - 29 - 2.5f * std::sin(phase);
  for (int k = 0; k < 4; ++k) {
    float x = k & 1 ? HALF : -HALF, y = k & 2 ? -HALF : HALF;
    float u = (float)(k & 1), v = (float)(k >> 1);
    out[k] = {head.x + x * dy, head.y - x * dx, cz - y, u, v, u, v};
  }
}

