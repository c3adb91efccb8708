// Model views and level of detail: the stack of viewers (the top one
// chooses every model's level of detail and turns billboard bones), the
// render-mode and max-detail counters, and the per-model step that picks
// the level's geosets and hides submodel groups for the render flags.
#include <cmath>
#include <vector>

#include "base/rtl/err.h"
#include "engine/gr/grmodel.h"
#include "engine/model/mdlpose.h"
#include "engine/model/model.h"

namespace {

constexpr size_t MODEL_VIEW_ABUSE = 10;
constexpr uint32_t LEVELS = 0x7, CLOUDS_HIDDEN = 0x40, PRIMARY_HIDDEN = 0x80;

struct ModelView {
  GrPoint3 position{0, 0, 0};
  float    facing[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  float    upright[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
};

std::vector<ModelView> s_modelView(1);
int32_t                s_renderMode, s_maxDetail;

// Shows or hides submodels [first, first + count) of the graphics models.
void ShowRange(CModel* m, size_t first, size_t count, uint32_t on) {
  for (size_t i = 0; i < count; ++i)
    MdlShowSubmodel(m, first + i, on);
}

}  // namespace

void MdlShowSubmodel(CModel* m, size_t i, uint32_t on) {
  GrModelSetSubmodelFlags(m->m_grModel, (unsigned)i, on);
  if ((m->flags & MDLI_EFFECT_VERTICES) && m->m_grEffectModel && i < IGrModelGet(m->m_grEffectModel)->m_submodelCount)
    GrModelSetSubmodelFlags(m->m_grEffectModel, (unsigned)i, on);
}

void ModelSetView(const GrPoint3& eye, const GrPoint3& direction) {
  ASSERTMSG(!s_modelView.empty(), "view");
  ModelView& v = s_modelView.back();
  v.position   = eye;
  const float ex = -direction.x, ey = -direction.y, ez = -direction.z;
  if (ex == 0 && ey == 0)
    return;  // straight up or down: the rows stay
  const float hl = std::sqrt(ey * ey + ex * ex), ql = std::sqrt(ex * ex + ey * ey + ez * ez);
  const float hx = ey / hl, hy = -ex / hl;
  const float qx = ex / ql, qy = ey / ql, qz = ez / ql;
  const float facing[3][4] = {{hx, qx, qz * hy, 0}, {hy, qy, -hx * qz, 0}, {0, qz, hx * qy - hy * qx, 0}};
  const float upright[3][4] = {{hx, -hy, 0, 0}, {hy, hx, 0, 0}, {0, 0, 1, 0}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) {
      v.facing[r][c]  = facing[r][c];
      v.upright[r][c] = upright[r][c];
    }
}

void ModelPushViewCopy() {
  ASSERTMSG(s_modelView.size() + 1 < MODEL_VIEW_ABUSE, "s_modelView.Count()<MODEL_VIEW_ABUSE");
  s_modelView.push_back(s_modelView.back());
}

void ModelPopView() {
  ASSERTMSG(s_modelView.size() > 1, "s_modelView.Count()");
  s_modelView.pop_back();
}

// Callers pass 1 to enter a pass and 0 (or -1) to leave it.
void ModelPushRenderMode(int flag) { s_renderMode += flag > 0 ? 1 : -1; }
void ModelPushMaxDetail(int flag) { s_maxDetail += flag > 0 ? 1 : -1; }

int32_t MdlRenderModeCount() { return s_renderMode; }
int32_t MdlMaxDetailCount() { return s_maxDetail; }
size_t  MdlViewDepth() { return s_modelView.size(); }
GrPoint3 MdlViewPosition() { return s_modelView.back().position; }

void MdlViewBillboardRows(float facing[3][4], float upright[3][4]) {
  const ModelView& v = s_modelView.back();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) {
      facing[r][c]  = v.facing[r][c];
      upright[r][c] = v.upright[r][c];
    }
}

uint32_t MdlDetailLevel(const CModel* m) {
  if (s_maxDetail || (m->flags & MODEL_CREATE_MAX_DETAIL))
    return 1;
  const GrPoint3&    p = s_modelView.back().position;
  const float        dx = m->position.x - p.x, dy = m->position.y - p.y, dz = m->position.z - p.z;
  const float        s = dx * dx + dy * dy + dz * dz;
  const MdlCylinder& c = m->m_skel->cylinders[0];
  const float        size = std::fmax(c.top - c.bottom, 2 * c.radius);
  const float        k = s * 72.0f / size;
  return k < 250000.0f ? 1 : k < 1562500.0f ? 2 : 4;
}

void MdlDetailStep(CModel* m, uint32_t renderFlags) {
  if (!(m->flags & MDLI_VALID) || !m->m_grModel)
    return;
  const size_t geosets = m->m_geom->geosets.size(), clouds = m->clouds.size();
  if (!(renderFlags & 0x2)) {
    const uint32_t level = MdlDetailLevel(m);
    // A graphics model held by a device's render queue keeps its geosets:
    // the change waits for the next animation.
    if ((m->detailFlags & LEVELS) != level && IGrModelGet(m->m_grModel)->m_renderRefCount == 0) {
      for (size_t i = 0; i < geosets; ++i)
        if (m->m_geom->geosets[i].lowestOff)
          MdlShowSubmodel(m, i, level != 4);
      const std::vector<HGrGeoset>& list = m->m_geom->grGeosets[level == 1 ? 0 : level == 2 ? 1 : 2];
      if (geosets && list.size() == geosets)
        GrModelSetGeosets(m->m_grModel, (unsigned)geosets, list.data());
      m->flags |= MDLI_DIRTY;
      m->detailFlags = (m->detailFlags & ~LEVELS) | level;
    }
  }
  if (m->flags & 0x100000)
    renderFlags |= 0x10;
  if (renderFlags & 0x4) {
    ShowRange(m, geosets, clouds, 0);
    m->detailFlags |= CLOUDS_HIDDEN;
  } else if (m->detailFlags & CLOUDS_HIDDEN) {
    ShowRange(m, geosets, clouds, 1);
    m->detailFlags &= ~CLOUDS_HIDDEN;
  }
  if (renderFlags & 0x10) {
    ShowRange(m, 0, geosets, 0);
    m->detailFlags |= PRIMARY_HIDDEN;
  } else if (m->detailFlags & PRIMARY_HIDDEN) {
    // Those switched off at the lowest level stay off there.
    const bool lowest = (m->detailFlags & LEVELS) == 4;
    for (size_t i = 0; i < geosets; ++i)
      MdlShowSubmodel(m, i, !(lowest && m->m_geom->geosets[i].lowestOff));
    m->detailFlags &= ~PRIMARY_HIDDEN;
  }
}
