#include "engine/gr/grrand.h"

#include <cstdlib>

namespace {
GrRandProc s_proc;
void*      s_param;
}  // namespace

int GrRand() {
  if (s_proc)
    return s_proc(s_param) & GR_RAND_MAX;
  // The host library's range is wider: keep the low 15 bits, uniform as well.
  return rand() & GR_RAND_MAX;
}

void GrRandSetSource(GrRandProc proc, void* param) {
  s_proc  = proc;
  s_param = param;
}
