#pragma once
// Doubles of the doll's neighbours: player composites and their models
// (attachment points, bound cylinders, the kind-2 point, readiness,
// animation steps), the item client's items and the character client's
// appearance fields. Composite calls are recorded in order.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/model/model.h"

namespace GmDollDoubles {

struct ModelState {
  bool                  valid = true;   // built
  bool                  posed = true;
  GrPoint3              point = {0, 0, -60};  // every attachment point
  GrPoint3              vector = {0, 1, 0};
  bool                  points = true;        // attachment points exist
  float                 cylinder[3] = {10, 60, -12};  // radius, top, bottom
  bool                  kind2 = false;
  float                 scale = 1;
  std::vector<float>    animated;  // the seconds of each animation into the draw list
  uint32_t              grModels = 1;
};

void Reset();
std::vector<std::string>& Log();
// The models composites are made with start as this.
ModelState& NextModel();
// The state of the model of the composite made last.
ModelState* LastModel();
// Composite creation fails while set.
bool& NoComposites();
// CompositeSetAppearance's answer.
bool& AppearanceInPlace();
// Items: id -> flags.
std::map<uint32_t, uint32_t>& Items();
uint32_t LiveModels();
uint32_t LiveComposites();
// A handed-in composite: with or without a model.
HandleRec* NewComposite(bool withModel);

}  // namespace GmDollDoubles
