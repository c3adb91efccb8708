#pragma once
// Recording doubles of the models, player composites, item client and
// lights that the character model helpers and model views use.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/agent/agent.h"
#include "engine/model/model.h"
#include "ov/item/itemcli.h"

namespace Pg1Doubles {

struct ModelState {
  std::string                                      source;
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> actions;  // action id -> {count, first}
  float                                            length = 2.0f;  // of every sequence
  std::map<uint32_t, uint32_t>                     sequenceFlags;
  std::vector<uint32_t>                            flagged;  // sequences in the order their flags were set
  GrPoint3                                         position = {}, forward = {};
  int                                              lod = -1;
  std::vector<int>                                 ids;
  float                                            scale = 1.0f;
  float                                            attachRadius = 1.0f;  // 0: no attachment set of kind 2
  uint32_t                                         skeleton = 5;
  uint32_t                                         grModels = 2;
  std::vector<float>                               animated;  // seconds of each ModelAnimate
  bool                                             linked = false;
};

void Reset();
// Every model and composite creation answers none.
bool& NoModels();
// What the next models made start as.
ModelState& NextModel();
ModelState* Model(HModel model);
// The model made last while it lives, else none.
ModelState* LastModel();
// "setitem ID COLOR FLAG", "clearitems", "setslot SLOT ITEM COLOR", "link KEY FLAGS", "unlink",
// "lightzone VALUE", "light R G B INTENSITY", "ambient R G B SCALE", "direction X Y Z", "lightzone set COUNT".
std::vector<std::string>& Log();
uint32_t LiveModels();
uint32_t LiveComposites();
uint32_t LiveGrModels();
uint32_t LiveLights();  // lights and zones
HCompositePlayer Controlled();
// CompositeSetAppearance's answer when asked to take an appearance in place.
uint32_t& InPlace();
// Composites made.
uint32_t CompositesMade();
// The bound top GrBoundTestModel reports (bottom 0).
float& BoundTop();
bool& TexCacheFlag();
std::map<uint32_t, ItemCliData>& Items();

}  // namespace Pg1Doubles
