// Embedded texts: shown by the download, installer, crash and alert screens
// before any string file can be read.
#include "base/os/sysinfo.h"
#include "base/rtl/err.h"
#include "ov/const/constdata.h"

unsigned ConstTxtEmbChooseVariant(unsigned codePageLanguage, unsigned userLanguage) {
  // A language's variant only where the system code page can show its bytes.
  switch (codePageLanguage) {
    case 1: return userLanguage >= 2 && userLanguage <= 5 ? userLanguage : 0;
    case 2: return userLanguage == 1 ? 1 : 0;
    case 3: return userLanguage == 6 ? 6 : 0;
    case 4: return userLanguage == 7 ? 7 : 0;
    case 5: return userLanguage == 8 ? 8 : 0;
    case 6: return userLanguage == 9 ? 9 : 0;
    case 7: return userLanguage == 10 ? 10 : 0;
    default: return 0;
  }
}

const char* ConstTxtEmbGetVariant(unsigned textEmb, unsigned variant) {
  ASSERT(textEmb < TEXTEMBS);
  return variant < TEXTEMB_VARIANTS ? kTxtEmb[textEmb][variant] : nullptr;
}

const char* ConstTxtEmbGet(unsigned textEmb) {
  ASSERT(textEmb < TEXTEMBS);
  const char* text = kTxtEmb[textEmb][ConstTxtEmbChooseVariant(OsGetCodePageLanguage(), OsGetUserLanguage())];
  // A language without this text shows the 7-bit default, never null.
  return text ? text : kTxtEmb[textEmb][0];
}
