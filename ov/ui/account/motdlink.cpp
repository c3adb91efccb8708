/*
 * Opens a message link, preferring a non-empty target over its text.
 */
#include "ov/ui/account/motd.h"
#include "ov/ui/ui.h"

bool MotdOpenLink(const wchar_t* target, const wchar_t* text) {
  return UiOpenUrlW(target && *target ? target : text);
}
