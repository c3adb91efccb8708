// Observer mode's category and event names.
#include "base/rtl/err.h"
#include "ov/const/constdata.h"

uint32_t ConstObserveGetCategoryName(uint32_t category) {
  ASSERTMSG(category < arrsize(kObserverCategory), "category < arrsize(s_categoryName)");
  return kObserverCategory[category];
}

uint32_t ConstObserveGetEventName(uint32_t index) {
  // An unknown event is no error, unlike an unknown category: it gives CONST_TEXT_NONE, which
  // suits indices coming from outside.
  return index < arrsize(kObserverEvent) ? kObserverEvent[index] : CONST_TEXT_NONE;
}
