#pragma once
// Archive file ids of the art of the game buttons and dialog frames, with
// the sizes the art is made in.
#include <cstdint>

enum : uint32_t {
  // Buttons: 3x3 grids of 32 x 32.
  UI_ART_BTN_COMPACT_DISABLED   = 134707,
  UI_ART_BTN_COMPACT_PUSHED     = 134708,
  UI_ART_BTN_COMPACT            = 134709,
  UI_ART_BTN_PROMINENT_DISABLED = 134703,
  UI_ART_BTN_PROMINENT_PUSHED   = 195338,
  UI_ART_BTN_PROMINENT          = 134702,
  UI_ART_BTN_DISABLED           = 134703,
  UI_ART_BTN_PUSHED             = 134704,
  UI_ART_BTN                    = 134705,
  UI_ART_BTN_HOVER              = 134700,  // 32 x 32, stretched whole
  UI_ART_BTN_CHECK_MARKS        = 134699,  // 128 x 32: six marks of 21 x 21
  // Dialog frames: 3x3 grids of 128 x 128 unless said otherwise.
  UI_ART_DLG_BODY                   = 134710,
  UI_ART_DLG_BODY_RESIZE            = 134711,
  UI_ART_DLG_BODY_RESIZE_WIDTH      = 293020,
  UI_ART_DLG_BODY_RESIZE_HEIGHT     = 293021,
  UI_ART_DLG_BODY_RESIZE_HIGHLIGHT  = 158484,
  UI_ART_DLG_BODY_FIXED             = 134712,
  UI_ART_DLG_TITLE                  = 134731,  // 128 x 32
  UI_ART_DLG_CLOSE_BOX              = 134733,  // 64 x 16: three images of 16 x 16
};
