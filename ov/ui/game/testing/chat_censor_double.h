#pragma once
// A censor and template lookup standing in for the chat filter and the
// account client while a chat line is edited: the word "bad" is dropped,
// "big" becomes "biiig", a piece holding the word "gag" suppresses the
// line; codes "S..." are skill templates, "E..." equipment, anything else
// no template code.
#include <cstring>

#include "ov/ui/game/gmchatint.h"

namespace ChatCensorDouble {
inline bool Censor(void*, CArray<wchar_t>* text) {
  CArray<wchar_t> out;
  const uint32_t  n = text->Count();
  bool            suppressed = false;
  uint32_t        i = 0;
  for (;;) {
    uint32_t e = i;
    while (e < n && (*text)[e] != L' ')
      ++e;
    const uint32_t len  = e - i;
    const wchar_t* word = text->Ptr() + i;
    if (len == 3 && !std::memcmp(word, L"gag", 3 * sizeof(wchar_t)))
      suppressed = true;
    if (len == 3 && !std::memcmp(word, L"bad", 3 * sizeof(wchar_t))) {
    } else if (len == 3 && !std::memcmp(word, L"big", 3 * sizeof(wchar_t))) {
      for (const wchar_t* c = L"biiig"; *c; ++c)
        out.Add(*c);
    } else {
      for (uint32_t k = 0; k < len; ++k)
        out.Add(word[k]);
    }
    if (e >= n)
      break;
    out.Add(L' ');
    i = e + 1;
  }
  if (suppressed)
    out.SetCount(0);
  text->Swap(&out);
  return suppressed;
}
inline uint32_t TemplateType(void*, const wchar_t* code) {
  return code[0] == L'S' ? 0u : code[0] == L'E' ? 1u : 2u;
}
inline const wchar_t* Disclaimer(void*, uint32_t type) {
  return type ? L"Equipment template: " : L"Skill template: ";
}
inline GmChatLineEnv Env() { return GmChatLineEnv{nullptr, TemplateType, Censor, Disclaimer}; }
}  // namespace ChatCensorDouble
