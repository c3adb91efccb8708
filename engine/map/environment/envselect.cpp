// The selections of the cloud layers and the sky: the (record, weight)
// pairs that the environment's update builds from the zones around the
// focus point, reduced to the two heaviest, their key (a change rebuilds
// the layers' materials) and the scroll offsets they drive.
#include <algorithm>
#include <cmath>

#include "base/rtl/err.h"
#include "engine/map/environment/env.h"

namespace {

void Select(CArray<EnvSelect>* select, int32_t index, float weight) {
  for (EnvSelect& e : *select) {
    if (e.index == index) {
      e.weight += weight;
      return;
    }
  }
  select->Add(EnvSelect{index, weight});
}

void Normalise(CArray<EnvSelect>* select, float total) {
  const float scale = 1.0f / total;
  for (EnvSelect& e : *select)
    e.weight *= scale;
}

const EnvSettings& RecordOf(const Environment* env, int32_t index) {
  return index < 0 ? env->envGlobal.settings : env->envArray[(uint32_t)index]->settings;
}

}  // namespace

uint32_t EnvSelectionKey(CArray<EnvSelect>* select) {
  std::stable_sort(select->begin(), select->end(),
                   [](const EnvSelect& a, const EnvSelect& b) { return a.weight > b.weight; });
  if (select->Count() > 2) {
    select->SetCount(2);
    const float total = (*select)[0].weight + (*select)[1].weight;
    Normalise(select, total);
  }
  uint32_t key = 0;
  for (const EnvSelect& e : *select)
    key = key << 8 | (uint32_t)e.index;
  return key;
}

void EnvCloudSelect(EnvCloudLayers* layers, int32_t index, float weight) { Select(&layers->select, index, weight); }
void EnvCloudNormalise(EnvCloudLayers* layers, float total) { Normalise(&layers->select, total); }
void EnvCloudInvalidate(EnvCloudLayers* layers) { layers->key = ENV_KEY_INVALID; }

void EnvCloudBuildModels(EnvCloudLayers* layers);

void EnvCloudUpdate(EnvCloudLayers* layers, float elapsed, const GrPoint3& wind) {
  const uint32_t key = EnvSelectionKey(&layers->select);
  if (key != layers->key) {
    layers->key = key;
    EnvCloudBuildModels(layers);
  }
  double a = 0;
  for (const EnvSelect& e : layers->select)
    a += (double)e.weight * RecordOf(layers->env, e.index).cloudWindScroll;
  layers->scrollU += a * elapsed * wind.x * 0.01;
  layers->scrollV += a * elapsed * wind.y * 0.01;
}

void EnvSkySelect(EnvSky* sky, int32_t index, float weight) { Select(&sky->select, index, weight); }
void EnvSkyNormalise(EnvSky* sky, float total) { Normalise(&sky->select, total); }
void EnvSkyInvalidate(EnvSky* sky) { sky->key = ENV_KEY_INVALID; }
