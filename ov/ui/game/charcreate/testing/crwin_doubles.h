#pragma once
// Doubles for the creation window's tests: a recording creation context,
// the pages as plain frames (the name page answers its text), and the
// services the window calls, recorded.
#include <string>
#include <vector>

#include "ov/net/cli/gcsession.h"
#include "ov/ui/game/charcreate/crcontext.h"

struct CrContext {
  FrameId  pregame    = 0;
  uint32_t state      = CREATE_STATES;
  bool     pvp        = false;
  bool     canCreate  = false;
  bool     created    = false;
  uint32_t appearance = 0;
};

namespace CrWinDoubles {
struct State {
  std::vector<std::string>   calls;       // in order
  CrContext*                 context = nullptr;
  std::wstring               name;        // the name page's text
  std::wstring               slotOrder;   // string preference 1
  std::wstring               security;    // string preference 2
  std::vector<CharacterInfo> characters;  // the account's list
  uint32_t                   sounds = 0;
};
State&      Get();
void        Reset();
std::string Narrow(const wchar_t* text);
bool        Called(const std::string& call);
size_t      Count(const std::string& prefix);
CharacterInfo Character(const wchar_t* name, uint32_t pending);
}  // namespace CrWinDoubles
