// The credits categories' rules that need no frame.
#include "ov/ui/game/credits/creditsrules.h"

#include "base/rtl/log.h"

// Cuts a decoded text at each ";" and numbers the pieces upward from the given code, keeping empty
// ones; a name's code then picks its column.
uint32_t CreditsSplit(const wchar_t* text, uint32_t first, bool entryHasLines, std::vector<CreditsToken>* out) {
  out->clear();
  uint32_t term = first == CREDITS_CODE_NAMES ? CREDITS_CODE_NAMES_TERM : CREDITS_CODE_LINES_TERM;
  uint32_t code = first;
  const wchar_t* p = text ? text : L"";
  for (bool firstToken = true;; firstToken = false) {
    const wchar_t* end = p;
    while (*end && *end != L';')
      ++end;
    std::wstring token(p, end);
    // For names ";x;y" without lines this gives an empty code 2, then "x" as 3 and "y" as 4.
    if (firstToken && first == CREDITS_CODE_NAMES && !entryHasLines && token.empty()) {
      code = CREDITS_CODE_LINES;
      term = CREDITS_CODE_LINES_TERM;
    }
    if (code >= term) {
      LogMsg(2, "Credits: a text of more than %u parts cut", term - first);
      break;
    }
    out->push_back({code++, std::move(token)});
    if (!*end)
      break;
    p = end + 1;
  }
  return term;
}

bool CreditsNameIsLeft(uint32_t code) { return ((code - CREDITS_CODE_NAMES) & 1) == 0; }
