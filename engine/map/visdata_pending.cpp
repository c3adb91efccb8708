// The visibility grid keeps the height margin; until it is linked in, the
// margin is kept here.
#include "engine/map/visdata.h"

namespace {
float s_heightMargin;
}

void MapVisSetHeightMargin(float margin) { s_heightMargin = margin; }
