// Start-up check of the alpha blending tables.
#include "engine/gr/img/imgprec.h"

#include "base/rtl/err.h"

// Asserts every entry of both tables: blend rows 0 to 7 by formula, rows 15 down to 8 through
// their partners, then the 16 expanded alphas.
void ImgAlphaTablesCheck() {
  const volatile uint32_t* expand = g_alphaExpandTable.v;
  for (unsigned alpha = 0; alpha < 8; ++alpha) {
    const volatile uint32_t* row = g_alphaBlendTable.v[alpha];
    const volatile uint32_t* mirror = g_alphaBlendTable.v[0xf - alpha];
    for (unsigned value = 0; value < 256; ++value) {
      ASSERTMSG(row[value] == (value * alpha + 0x8) / 0xf,
                "g_alphaBlendTable[alpha][value] == (value * alpha + 0x8) / 0xf");
      // Not the formula again: value 1 gives 1 in row 7, so row 8 must hold 0.
      ASSERTMSG(mirror[value] == value - row[value],
                "g_alphaBlendTable[0xf - alpha][value] == value - g_alphaBlendTable[alpha][value]");
    }
  }
  for (unsigned alpha = 0; alpha < 16; ++alpha)
    ASSERTMSG(expand[alpha] == 0x11000000u * alpha, "g_alphaExpandTable[alpha] == 0x11000000 * alpha");
}
