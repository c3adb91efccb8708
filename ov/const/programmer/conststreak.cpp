// Streak classes.
#include "base/rtl/err.h"
#include "ov/const/constdata.h"

// Points into kStreakClasses itself, so the caller must not free it.
const ConstStreakClass* ConstStreakGet(uint32_t index) {
  ASSERTMSG(index < arrsize(kStreakClasses), "index < arrsize(s_streakClass)");
  return &kStreakClasses[index];
}
