// The typed message's check with the chat text converter (kept apart: only
// the chat window calls the converter).
#include "net/gamelib/gamelib.h"
#include "ov/ui/game/gmchatint.h"

uint32_t GmChatCheckMessage(uint32_t tab, const wchar_t* message, bool observing, bool unrestricted,
                            uint32_t territory, CArray<uint32_t>* marks, bool* marked) {
  const uint32_t commType = GmChatTabGetCommType(tab);
  bool           allowAll = true;
  if ((commType == 3 || commType == 11 || commType == 12) && !observing)
    allowAll = unrestricted;
  wchar_t  converted[CHAT_FULL_TEXT_CHARS];
  uint32_t failureFlags = 0;
  converted[0]          = 0;
  GmChatTextValidate(converted, message ? message : L"", CHAT_FULL_TEXT_CHARS, territory, allowAll, &failureFlags);
  converted[CHAT_FULL_TEXT_CHARS - 1] = 0;
  *marked = GmChatMarkChanged(message ? message : L"", converted, marks);
  return failureFlags;
}
