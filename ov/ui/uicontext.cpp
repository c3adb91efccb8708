// The UI context: the logged-in account's key and the minute it began, with
// the district counts and the game-UI context that live as long as it.
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/time.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/ui.h"
#include "ov/ui/uidistrict.h"

namespace {
UiContext* s_context;
}  // namespace

void UiContextCreate() {
  ASSERTMSG(!s_context, "!s_context");
  s_context = new UiContext{};
  s_context->startMinute = s_context->lastReminderMinute = TimeGetMinutes();
  UiDistrictCountsCreate();
  GmContextCreate();
}

void UiContextDestroy() {
  if (!s_context)
    return;
  UiDistrictCountsDestroy();
  GmContextDestroy();
  delete s_context;
  s_context = nullptr;
}

UiContext* UiContextGet() {
  ASSERTMSG(s_context, "s_context");
  return s_context;
}

bool UiContextExists() { return s_context != nullptr; }

void UiContextSetAccountKey(const uint32_t key[4]) {
  ASSERTMSG(s_context, "s_context");
  if (memcmp(s_context->accountKey, key, sizeof(s_context->accountKey)) == 0)
    return;
  UiDistrictCountsClear();
  GmContextReset();
  memcpy(s_context->accountKey, key, sizeof(s_context->accountKey));
  s_context->startMinute = s_context->lastReminderMinute = TimeGetMinutes();
}
