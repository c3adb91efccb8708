#pragma once
// The download windows' four pictures (made by gen_pictures.py).

#include "ov/download/dnctl.h"

extern const DnPictureDesc kDnPictureLogo;    // 460 x 136, every window
extern const DnPictureDesc kDnPictureFolder;  // 16 x 16, beside folder names
extern const DnPictureDesc kDnPictureBand;    // 512 x 84, shading of the folder page
extern const DnPictureDesc kDnPictureEmblem;  // 80 x 64, install pages
