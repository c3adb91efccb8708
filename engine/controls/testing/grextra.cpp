// Recording doubles of the graphics calls the controls add to those of the
// frame system's graphics double.
#include <cstdio>

#include "engine/gr/gr.h"

#include "engine/controls/testing/ctltesting.h"

namespace CtlTesting {

std::vector<std::string>& GrLog() {
  static std::vector<std::string> s_grLog;
  return s_grLog;
}

void Reset() { GrLog().clear(); }

}  // namespace CtlTesting

void GrTransformSet(unsigned transform, const float* row0, const float* row1, const float* row2) {
  char line[256];
  std::snprintf(line, sizeof(line), "set %u %g %g %g %g / %g %g %g %g / %g %g %g %g", transform, row0[0], row0[1],
                row0[2], row0[3], row1[0], row1[1], row1[2], row1[3], row2[0], row2[1], row2[2], row2[3]);
  CtlTesting::GrLog().push_back(line);
}

void GrModelSetTextureTransform(HGrModel, unsigned slot) {
  CtlTesting::GrLog().push_back("texture transform " + std::to_string(slot));
}
