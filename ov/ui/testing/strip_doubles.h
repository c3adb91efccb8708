#pragma once
// Doubles for the selector strip's test: the device's capabilities, flushes
// and render targets the frame system's graphics double leaves out, and
// character model views of given models and attach point.
#include <string>
#include <vector>

#include "engine/gr/gr.h"
#include "ov/ui/char/charmodelview.h"

namespace StripDoubles {

void Reset();
// Device metric 19.
uint32_t& Caps();
// The flush of this number (1, 2, ...) fails; 0: none fails.
unsigned& FailFlush();
// "target <texture serial> <depth>" or "target back <depth>", "flush", in
// call order.
std::vector<std::string>& Calls();
// A view drawing the models (held by the view), with its first attach point
// when given.
HCharModelView MakeView(const std::vector<HGrModel>& models, const GrPoint3* attach);
unsigned       LiveViews();

}  // namespace StripDoubles
