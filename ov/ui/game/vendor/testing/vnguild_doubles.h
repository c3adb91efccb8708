#pragma once
// Doubles of the guild and account services' neighbours for their frame
// tests: the character, mission and login clients' account and character
// names, the named transaction, the chat's system lines, the error text and
// the selection highlight (its state kept as user data).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/frame/frame.h"

namespace VnGuildDoubles {

struct Summary {
  uint32_t     firstWord;
  std::wstring name;
};
struct Named {
  uint32_t     kind;
  std::wstring name;
};
struct Posted {
  uint32_t     type;
  std::wstring coded;
};
struct ErrorText {
  FrameId      parent;
  int32_t      code;
  std::wstring coded;
};

extern std::vector<Summary>   g_summaries;
extern const wchar_t*         g_accountName;  // null: no account name data
extern const wchar_t*         g_playerName;   // null: not known yet
extern std::vector<Named>     g_named;
extern std::vector<Posted>    g_posted;
extern std::vector<ErrorText> g_errors;

void Reset();

}  // namespace VnGuildDoubles
