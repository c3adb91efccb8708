// The recording double's detail setting (an object file of its own, so that
// tests with the real setting keep it).
#include "engine/sound/testing/snddouble.h"

namespace SndDouble {
uint32_t& Quality() {
  static uint32_t s_quality = 2;
  return s_quality;
}
}  // namespace SndDouble

uint32_t SndGetQuality() { return SndDouble::Quality(); }
