#pragma once
// Doubles for the creation pages' tests: character model views, the
// character lights and the models' view (crview_doubles.cpp, also on a real
// device), and the device's render-target support, flushes, material checks
// and resets that the frame system's graphics double leaves out
// (crcards_doubles.cpp).
#include <string>
#include <vector>

#include "engine/gr/gr.h"
#include "ov/ui/char/charmodelview.h"

namespace CrPagesDoubles {

// Everything; ResetViews: the calls, views and lights only.
void Reset();
void ResetViews();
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
// Records a call (printf format, two numbers).
void Record(const char* format, uint32_t a = 0, uint32_t b = 0);
// Calls that start with the text.
size_t                    CallsOf(const std::string& prefix);
// The views made so far, in order; each draws the models given to it.
std::vector<HCharModelView>& Views();
void     GiveModels(HCharModelView view, const std::vector<HGrModel>& models, const GrPoint3* attach);
unsigned LiveViews();
// Users of the character lights.
int&     Lights();

}  // namespace CrPagesDoubles
