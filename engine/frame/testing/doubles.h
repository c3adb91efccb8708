#pragma once
// Recording doubles of the graphics layer and of coded text.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/gr/gr.h"
#include "engine/text/text.h"

namespace GrDouble {

// Every device call, in order: "validate", "clear 2 0", "viewport x0 y0 x1 y1",
// "render n", "endframe", "attach", and the transform calls.
std::vector<std::string>& Log();
void                      ClearLog();
HGrDevice                 Device();
void                      Reset();

struct ModelInfo {
  std::vector<HGrGeoset>   geosets;
  std::vector<HGrMaterial> materials;
  uint8_t                  alpha;
  uint32_t                 submodelFlags;
  uint32_t                 userValue;
  uint32_t                 sortKey;
  uint32_t                 cachedCount;
  unsigned                 transformSlot;
  unsigned                 captures;
};
// Asserts that the handle is a live model.
ModelInfo& Model(HGrModel model);

}  // namespace GrDouble

namespace TextDouble {

// Decodes wait until the test completes them; the decoded text is the coded
// text with each unit lowered by 0x100.
unsigned Pending();
void     CompleteAll();
void     Reset();

}  // namespace TextDouble
