// Recording doubles of the graphics calls the controls add to those of the
// frame system's graphics double.
#include <cstdio>

#include "engine/gr/gr.h"

#include "engine/controls/testing/ctltesting.h"

// Records the slot and the texture transform it takes.
void GrModelSetTextureTransform(HGrModel, unsigned slot) {
  const GrMatrix* m = GrTransformGetMatrix(GR_TRANSFORM_TEXTURE);
  char            line[256];
  std::snprintf(line, sizeof(line), "texture transform %u: %g %g %g %g / %g %g %g %g / %g %g %g %g", slot,
                m->m[0][0], m->m[0][1], m->m[0][2], m->m[0][3], m->m[1][0], m->m[1][1], m->m[1][2], m->m[1][3],
                m->m[2][0], m->m[2][1], m->m[2][2], m->m[2][3]);
  CtlTesting::GrLog().push_back(line);
}
