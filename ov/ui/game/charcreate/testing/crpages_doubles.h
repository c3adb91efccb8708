#pragma once
// Doubles for the creation pages' tests: the device's render-target support,
// flushes, material checks and resets the frame system's graphics double
// leaves out, character model views and the character lights.
#include <string>
#include <vector>

#include "engine/gr/gr.h"
#include "ov/ui/char/charmodelview.h"

namespace CrPagesDoubles {

void Reset();
// Device metric 19.
uint32_t& Caps();
uint32_t& ResetCount();
// The flush of this number (1, 2, ...) fails; 0: none fails.
unsigned& FailFlush();
// GrDeviceValidateMaterial answers false.
bool&     RefuseMaterials();
// In call order: "flush", "target <texture serial> <depth>",
// "target back <depth>", "validate material", "view <appearance>",
// "dress <chapter> <colour>", "lights <model count>".
std::vector<std::string>& Calls();
// Calls that start with the text.
size_t                    CallsOf(const std::string& prefix);
// The views made so far, in order; each draws the models given to it.
std::vector<HCharModelView>& Views();
void     GiveModels(HCharModelView view, const std::vector<HGrModel>& models, const GrPoint3* attach);
unsigned LiveViews();
// Users of the character lights.
int&     Lights();

}  // namespace CrPagesDoubles
