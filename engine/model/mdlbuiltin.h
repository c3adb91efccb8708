#pragma once
// The models' built-in material images and pixel program, written into the
// build tree by gen_mdlmtl.py: the shader forms of plain materials with
// pixel shader 1 or 2 draw with them.
#include <cstdint>

struct MdlBuiltinImage {
  uint32_t       bytes;
  const uint8_t* data;
};
// Two layers (by the texture-cache flag 0, 1), two layers translucent (0,
// 1), and three layers whose second blends in reverse (flag 1 only).
enum {
  MDL_IMAGE_PAIR             = 0,
  MDL_IMAGE_PAIR_TRANSLUCENT = 2,
  MDL_IMAGE_TRIPLE           = 4,
  MDL_IMAGE_IMPOSTOR         = 5,  // one layer by its alpha: impostor pictures
  MDL_BUILTIN_IMAGES         = 6,
};
extern const MdlBuiltinImage kMdlBuiltinImages[MDL_BUILTIN_IMAGES];
extern const uint8_t         kMdlProgram[];
extern const uint32_t        kMdlProgramBytes;
extern const char* const     kMdlProgramConstants[12];
