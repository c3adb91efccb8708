// Mannequins.
#include "ov/agentview/mannequin.h"

#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/agent/avcharops.h"
#include "engine/model/model.h"
#include "ov/composite/composite.h"
#include "ov/download/dnapi.h"

namespace {

// The place and facing outlive the model: Free clears only the two handles, so a rebuilt mannequin
// stands where it was last placed.
struct Mannequin {
  float      facing[2]   = {1, 0};
  float      position[3] = {0, 0, 0};
  HandleRec* composite   = nullptr;
  HModel     model       = nullptr;
};
CArray<Mannequin*> s_table;

// Bounds the file list on the stack in MannequinBuild, where the returned count is clamped to it
// before the list is read.
constexpr uint32_t MANIFEST_MAX = 64;

Mannequin* Get(uint32_t index) {
  if (index >= MANNEQUINS) {
    LogMsg(2, "Mannequins: index %u refused (at most %u)", index, MANNEQUINS - 1);
    return nullptr;
  }
  // Slots up to the index are filled with null, so index 5 on an empty table adds six; loops over
  // the table must skip nulls.
  while (s_table.Count() <= index)
    s_table.Add(nullptr);
  if (!s_table[index])
    s_table[index] = new Mannequin;
  return s_table[index];
}

void Free(Mannequin* m) {
  HandleRelease(m->composite);
  HandleRelease(m->model);
  m->composite = nullptr;
  m->model     = nullptr;
}

void BuildRow(uint32_t index, uint32_t a, uint32_t b, const uint32_t* words, const uint32_t* valuesA,
              const uint32_t* valuesB) {
  MannequinBuild(index, a, b, words, valuesA, valuesB);
}
void PlaceRow(uint32_t index, const float* xyz, const float* xy) { MannequinPlace(index, xyz, xy); }

}  // namespace

void MannequinBuild(uint32_t index, uint32_t appearance, uint32_t itemCount, const uint32_t* itemIds,
                    const uint32_t* colors, const uint32_t* dyes) {
  Mannequin* m = Get(index);
  if (!m)
    return;
  // The old handles go before CompositeCreatePlayer overwrites them, or they could no longer be
  // released.
  Free(m);
  if (itemCount > MANNEQUIN_ITEMS_MAX) {
    LogMsg(2, "Mannequins: %u items for mannequin %u; the first %u taken", itemCount, index, MANNEQUIN_ITEMS_MAX);
    itemCount = MANNEQUIN_ITEMS_MAX;
  }
  // One absent array drops the items, but the bare composite is still built.
  if (itemCount && (!itemIds || !colors || !dyes))
    itemCount = 0;
  const GrPoint3 at{m->position[0], m->position[1], m->position[2]};
  // The model handle written here belongs to the record, and Free releases it.
  m->composite = CompositeCreatePlayer(2, 0, appearance, at, &m->model, nullptr);
  for (uint32_t i = 0; i < itemCount; ++i)
    CompositeSetItem(m->composite, itemIds[i], colors[i], dyes[i]);
  if (itemCount) {
    uint32_t files[MANIFEST_MAX];
    uint32_t count = CompositeManifest(itemIds, itemCount, files, MANIFEST_MAX);
    if (count > MANIFEST_MAX)
      count = MANIFEST_MAX;
    if (count)
      DownloadRequestFiles(count, files, DOWNLOAD_FLAG_HIGH_PRIORITY);
  }
  if (!m->model)
    return;
  float fx = m->facing[0], fy = m->facing[1];
  float len = std::sqrt(fx * fx + fy * fy);
  // The negated test also catches NaN. A facing of (3, 4) has length 5 and becomes (0.6, 0.8); (0,
  // 0) falls back to (1, 0).
  if (!(len > 0) || !std::isfinite(len)) {
    fx  = 1;
    fy  = 0;
    len = 1;
  }
  ModelSetPosition(m->model, at, GrPoint3{fx / len, fy / len, 0}, GrPoint3{0, 0, -1});
  ModelPlaySequenceById(m->model, MANNEQUIN_STAND, 0);
  ModelSetScale(m->model, 2.5f);
}

// Only stores the values: a model already built stays put until the next MannequinBuild reads
// them.
void MannequinPlace(uint32_t index, const float* position, const float* facing) {
  Mannequin* m = Get(index);
  if (!m)
    return;
  // Checked before anything is stored, so a refused call leaves the old position and facing whole.
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(position[i])) {
      LogMsg(2, "Mannequins: mannequin %u placed at a point that is not finite; refused", index);
      return;
    }
  m->position[0] = position[0];
  m->position[1] = position[1];
  m->position[2] = position[2];
  // A facing that is not finite is dropped while the new position stays.
  if (std::isfinite(facing[0]) && std::isfinite(facing[1])) {
    m->facing[0] = facing[0];
    m->facing[1] = facing[1];
  }
}

// Keeps the record with its placement, and skips Get so that releasing an unused index creates
// nothing.
void MannequinRelease(uint32_t index) {
  if (index < s_table.Count() && s_table[index])
    Free(s_table[index]);
}

void MannequinRender(const GrPoint3& point, CArray<HGrModel>* list) {
  for (Mannequin* m : s_table) {
    if (!m || !m->model)
      continue;
    float dx = m->position[0] - point.x, dy = m->position[1] - point.y, dz = m->position[2] - point.z;
    // Compares squares, 5,000 squared being 25,000,000. An offset of (3000, 4000, 0) gives exactly
    // that and is left out.
    if (dx * dx + dy * dy + dz * dz < 25000000.0f)
      ModelAnimate(m->model, 0, list, 0);
  }
}

HModel MannequinModel(uint32_t index) { return index < s_table.Count() && s_table[index] ? s_table[index]->model : nullptr; }

void MannequinInit() {
  AvCharViewOps* ops    = AvCharViewOpsFill();
  ops->MannequinBuild   = BuildRow;
  ops->MannequinRelease = MannequinRelease;
  ops->MannequinPlace   = PlaceRow;
}

void MannequinShutdown() {
  for (Mannequin*& m : s_table) {
    if (!m)
      continue;
    Free(m);
    ASSERTMSG(!m->composite, "!m_composite");
    ASSERTMSG(!m->model, "!m_model");
    delete m;
    m = nullptr;
  }
  s_table.Clear();
  // The rows go back to the absent ones, so that later calls through the table do not reach these
  // functions.
  AvCharViewOps*       ops    = AvCharViewOpsFill();
  const AvCharViewOps* absent = AvCharViewOpsAbsent();
  ops->MannequinBuild         = absent->MannequinBuild;
  ops->MannequinRelease       = absent->MannequinRelease;
  ops->MannequinPlace         = absent->MannequinPlace;
}
