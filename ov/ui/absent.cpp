// The UI shell is not built yet: it supplies no preference mapping tables.
#include "ov/ui/uipref.h"

#include "base/rtl/log.h"

void UiPrefMapping(uint32_t, const UiPrefMappingPair** table, uint32_t* count) {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Ui: not built");
  }
  *table = nullptr;
  *count = 0;
}
