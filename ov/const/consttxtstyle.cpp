// Text styles.
#include "base/rtl/err.h"
#include "ov/const/constdata.h"

// The result points into the shared table; the caller must not free it.
const ConstTextStyle* ConstTxtStyleGet(unsigned index) {
  ASSERTMSG(index < arrsize(kTextStyles), "index < arrsize(s_textStyle)");
  return &kTextStyles[index];
}
