// Random bytes as a model file and as the image chunk of one through the
// model picture loader: no assertion, no read outside the data, every
// texture made is released.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/gr/gr.h"
#include "ov/account/cli/acctuiimage.h"

namespace {
void Put32(std::vector<uint8_t>* b, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b->push_back((uint8_t)(v >> (8 * i)));
}
void Try(const std::vector<uint8_t>& file) {
  if (HGrTexture t = AccountUiImageFromModelFile(file.data(), file.size(), GR_TEXTURE_BLIT_SOURCE))
    HandleClose(t);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The bytes as they are (a whole file).
  Try(std::vector<uint8_t>(data, data + size));
  // The bytes as the image chunk of a model file, and as the image after a
  // header that accepts them.
  for (int withHeader = 0; withHeader < 2; ++withHeader) {
    std::vector<uint8_t> file = {'f', 'f', 'w', 't', (uint8_t)(size & 1 ? 5 : 2)};
    Put32(&file, ACCOUNT_UI_IMAGE_CHUNK);
    Put32(&file, (uint32_t)size + (withHeader ? (uint32_t)ACCOUNT_UI_IMAGE_HEADER_BYTES : 0u));
    if (withHeader) {
      Put32(&file, 1);
      Put32(&file, 0);
      Put32(&file, 1);
      Put32(&file, ACCOUNT_UI_IMAGE_HEADER_BYTES);
    }
    file.insert(file.end(), data, data + size);
    Try(file);
  }
  return 0;
}
