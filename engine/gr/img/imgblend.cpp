// Blending and recompressing blitters.
#include "engine/gr/img/imgblt.h"
#include "engine/gr/img/imgops.h"

void ImgBlendRegister() {}
