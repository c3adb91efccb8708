#pragma once
// Registries of the colour adjusters (keyed by format) and the whole-level
// flips (keyed by kind, flipX, flipY), for checks of their state.
#include "engine/gr/img/img.h"
#include "engine/gr/img/imgreg.h"

IGrRegistry& ImgAdjRegistry();
IGrRegistry& ImgFlipRegistry();
// References every source file that registers adjusters, flips or the
// blending blitters (see imgreg.h).
void ImgAdjRegister();
void ImgFlipRegister();
void ImgBlendRegister();

// The general path of ImgScaleCubic, also for the sizes the 2:1 path takes.
void ImgScaleCubicGeneral(void* dest, const Coord2u& destDims, const void* source, const Coord2u& sourceDims,
                          float sharpness);
