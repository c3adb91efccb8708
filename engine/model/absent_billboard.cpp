// The model views are not built yet: there is no viewer to turn billboard
// bones toward, so they keep the model's axes.
#include "engine/model/mdlpose.h"

void MdlViewBillboardRows(float facing[3][4], float upright[3][4]) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      facing[r][c] = upright[r][c] = r == c ? 1.0f : 0.0f;
}
