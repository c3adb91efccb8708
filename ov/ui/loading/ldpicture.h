#pragma once
// The loading screen's picture: a rendered view of the map entered, and the
// material every picture is shown with.
#include <cstdint>

#include "engine/gr/gr.h"

// Renders the current map from its start into the back buffer, reads the
// frame back and makes a texture of it scaled to powers of two (at most 1024
// a side); *outWidth and *outHeight get the device's size. Null without an
// open map or with a device of no size.
HGrTexture  LdRenderPreview(uint32_t* outWidth, uint32_t* outHeight);
// One pass over the texture, blended as the screen's pictures are; the
// caller checks that the device can draw it.
HGrMaterial LdPictureMaterial(HGrTexture texture);
