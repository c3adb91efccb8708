// Without GDI+ no JPEG is written.
#include "base/rtl/log.h"
#include "engine/gr/img/img.h"

bool ImgJpegSave(const void* const*, const uint32_t*, GrFormat, const Coord2u&, unsigned, CArray<uint8_t>*) {
  LOG_AT(2, "JPEG: no encoder in this build; the image is not written");
  return false;
}
