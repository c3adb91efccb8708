// Start-up check of the channel width conversions.
#include "engine/gr/img/imgprec.h"

#include "base/rtl/err.h"

void ImgPrecCheck() {
  struct Range {
    unsigned offset, up, d, s;
    const char* message;
  };
  static const Range s_ranges[] = {
      {IMG_PREC_UP_5_4, 1, 5, 4, "g_imgPrecTable[offset] == EQ_UP(5, 4, a)"},
      {IMG_PREC_UP_6_4, 1, 6, 4, "g_imgPrecTable[offset] == EQ_UP(6, 4, a)"},
      {IMG_PREC_UP_8_4, 1, 8, 4, "g_imgPrecTable[offset] == EQ_UP(8, 4, a)"},
      {IMG_PREC_DN_4_5, 0, 4, 5, "g_imgPrecTable[offset] == EQ_DN(4, 5, a)"},
      {IMG_PREC_UP_6_5, 1, 6, 5, "g_imgPrecTable[offset] == EQ_UP(6, 5, a)"},
      {IMG_PREC_UP_8_5, 1, 8, 5, "g_imgPrecTable[offset] == EQ_UP(8, 5, a)"},
      {IMG_PREC_DN_4_6, 0, 4, 6, "g_imgPrecTable[offset] == EQ_DN(4, 6, a)"},
      {IMG_PREC_DN_5_6, 0, 5, 6, "g_imgPrecTable[offset] == EQ_DN(5, 6, a)"},
      {IMG_PREC_UP_8_6, 1, 8, 6, "g_imgPrecTable[offset] == EQ_UP(8, 6, a)"},
      {IMG_PREC_DN_4_8, 0, 4, 8, "g_imgPrecTable[offset] == EQ_DN(4, 8, a)"},
      {IMG_PREC_DN_5_8, 0, 5, 8, "g_imgPrecTable[offset] == EQ_DN(5, 8, a)"},
      {IMG_PREC_DN_6_8, 0, 6, 8, "g_imgPrecTable[offset] == EQ_DN(6, 8, a)"},
  };
  for (const Range& r : s_ranges)
    for (unsigned a = 0; a < (1u << r.s); ++a) {
      // Read through a volatile pointer: the check is of the data the
      // program holds, not of the compiler's copy of it.
      const volatile uint32_t* table = g_imgPrecTable.v;
      ASSERTMSG(table[r.offset + a] == (r.up ? EQ_UP(r.d, r.s, a) : EQ_DN(r.d, r.s, a)), r.message);
    }
}
