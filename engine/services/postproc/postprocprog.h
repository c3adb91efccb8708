#pragma once
// The passes' 'AMAT' material images (their vertex and pixel programs),
// written into the build tree by gen_postprocprog.py.
#include <cstdint>

struct PostProcImage {
  uint32_t       bytes;
  const uint8_t* data;
  unsigned       textures;  // the source texture, repeated per tap
};
extern const PostProcImage kPostProcImageCopy, kPostProcImageBright, kPostProcImageBlurH, kPostProcImageBlurV;
extern const PostProcImage kPostProcImageBloomAdd, kPostProcImageBloomScreen, kPostProcImageBloomSaturate,
    kPostProcImageBloomTint, kPostProcImageDistort, kPostProcImageMotion;
// The image a pass slot's model was last made with, or null (tests).
const PostProcImage* PostProcGetSlotImage(uint32_t slot);
