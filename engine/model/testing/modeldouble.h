#pragma once
// A recording double of the models: each model yields graphics models made
// through the graphics layer (its double in tests), held queued for render
// as a frame cache would hold them.
#include <string>
#include <vector>

#include "engine/model/model.h"

namespace ModelDouble {

// "create SOURCE FLAGS null|blit", "animate SECONDS FLAGS",
// "action VALUE ACTION", "opacity VALUE 0", "free", in order.
std::vector<std::string>& Log();
// Graphics models of the next models made (1 at first).
unsigned& GrModelCount();
// Models alive.
unsigned Live();
void     Reset();

}  // namespace ModelDouble
