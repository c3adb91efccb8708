// Application record 60 (the subtotal) of any content and size through the
// checkout's reading, its answer and the payment option list: no assertion,
// and the list holds only offerable options that the record offered.
#include <cstdio>
#include <cstdlib>

#include "ov/ui/store/storebuy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StoreSubtotal  s;
  const bool     ok     = StoreSubtotalRead(data, size, &s);
  uint32_t       tries  = 59;
  const uint32_t action = StoreSubtotalActionFor(s.result, &tries);
  if (!ok && action == STORE_SUBTOTAL_SHOW) {
    fprintf(stderr, "a refused subtotal is shown\n");
    __builtin_trap();
  }
  if (action != STORE_SUBTOTAL_SHOW)
    return 0;
  if (s.currency >= STORE_CURRENCIES || s.optionCount >= STORE_OPTIONS)
    __builtin_trap();
  StorePaymentOptions o;
  StorePaymentBuildOptions(&s, &o);
  if (o.count > s.optionCount || (o.count && o.selected >= o.count) || (!o.count && o.selected != STORE_OPTIONS))
    __builtin_trap();
  for (uint32_t i = 0; i < o.count; ++i) {
    const StorePaymentEntry& e = o.entries[i];
    const uint32_t           t = o.types[e.option];
    if (e.option >= s.optionCount || t == 0 || t > 13 || t == 3 || t == 5 || e.label != StorePaymentOptionLabel(t))
      __builtin_trap();
  }
  return 0;
}
