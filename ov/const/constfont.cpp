// Fonts and their Unicode range files.
#include "base/rtl/err.h"
#include "ov/const/constdata.h"

const ConstFont* ConstFontGet(unsigned index) {
  ASSERTMSG(index < arrsize(kFonts), "index < arrsize(s_font)");
  return &kFonts[index];
}

const ConstFontRange* ConstFontGetRanges() { return kFontRanges; }
