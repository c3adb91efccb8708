#pragma once
// Model pictures for the user interface: the textures that show a model as
// a flat picture in UI frames (characters and items), from the model's
// archive streams (1 the picture, 12 the second image kept beside it) or
// from the image chunk of a loose model file. Game thread only; no state.

#include <cstddef>
#include <cstdint>

#include "engine/gr/gr.h"

enum : uint32_t {
  ACCOUNT_UI_IMAGE_CHUNK        = 4003,  // the image chunk of a model file
  ACCOUNT_UI_IMAGE_STREAM       = 1,     // archive stream of the picture
  ACCOUNT_UI_IMAGE_SECOND       = 12,    // archive stream of the second image
  ACCOUNT_UI_IMAGE_HEADER_BYTES = 16,
};

// The image chunk's header (little-endian, read field by field); the image
// bytes run from `offset` to the chunk's end.
struct AccountUiImageHeader {
  uint32_t version;  // 1
  uint32_t unused;
  uint32_t count;    // 1
  uint32_t offset;   // 16 .. the chunk's size
};
static_assert(sizeof(AccountUiImageHeader) == ACCOUNT_UI_IMAGE_HEADER_BYTES, "image chunk header");

// Each requested output (null: not wanted) is cleared, then set to a new
// texture the caller owns when one can be made. An archive name (file id not
// 0) loads streams 1 and 12, which the model layer writes from the stored
// file when stream 1 is missing; a path reads the file's image chunk (the
// second image is never made from a path): an image that does not decode
// (or one of a size no texture has: sides powers of two from 4 to 4,096)
// gives the model layer's placeholder texture, a missing or broken chunk
// nothing.
void LoadUiTextureImages(const wchar_t* fileName, HGrTexture* image, uint32_t imageFlags, HGrTexture* second,
                         uint32_t secondFlags);

// The parts of the loose-file path, for tests and the fuzz target.
// The header of a chunk when the chunk is accepted: at least the header,
// version and count 1, the offset between 16 and the chunk's size.
bool       AccountUiImageReadHeader(const uint8_t* chunk, size_t bytes, AccountUiImageHeader* header);
// The picture of a model file held in memory (null when it is no model file
// of type 2 or 5 or its chunk is not accepted).
HGrTexture AccountUiImageFromModelFile(const void* data, size_t bytes, uint32_t flags);
