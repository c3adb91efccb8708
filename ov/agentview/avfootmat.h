#pragma once
// The footprints' shader-form material image (gen_avfootmat.py, written
// into the build tree).
#include <cstdint>

struct AvFootMatBlob {
  uint32_t       bytes;
  const uint8_t* data;
};
extern const AvFootMatBlob kAvFootMatImage;
