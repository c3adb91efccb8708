#pragma once
// The two render targets the sex page's cards show the characters in,
// shared by every sex page of the process.
#include <cstdint>

#include "engine/gr/gr.h"

enum : uint32_t {
  CR_SEX_TARGET_WIDTH  = 256,
  CR_SEX_TARGET_HEIGHT = 512,
  CR_SEXES             = 2,
};

// Makes the targets that are missing and a material over each; the back
// buffer is the render target again afterwards. False, with nothing held
// and the reason logged, when the device refuses them (a lost device among
// others): the cards then show their background pictures.
bool        CrSexTargetsMake();
void        CrSexTargetsRelease();
HGrTexture  CrSexTarget(uint32_t sex);
HGrMaterial CrSexTargetMaterial(uint32_t sex);
