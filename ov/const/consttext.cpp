// String files and the secured-text bit table.
#include "base/rtl/err.h"
#include "ov/const/constdata.h"

const wchar_t* const* ConstTextGetFileIds(unsigned language) {
  ASSERTMSG(language < arrsize(kTextFiles), "index < arrsize(s_fileId)");
  return kTextFiles[language];
}

const uint32_t* ConstTextGetStringBits() { return kTextSecuredBits; }
