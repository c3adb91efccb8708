#pragma once
// A recording double of the creation context for the pages' tests: it holds
// the choices, records the calls that change them and broadcasts the
// wizard's messages as the context does. Professions are allowed by the
// real profession-chapter table.
#include <cstdint>
#include <string>
#include <vector>

#include "ov/ui/game/charcreate/crcontext.h"

namespace CrContextDouble {

struct State {
  uint32_t chapter    = 0;
  uint32_t race       = 0;
  uint32_t sex        = 0;
  uint32_t profession = 1;
  bool     pvp        = false;
  uint32_t appearance[2] = {0x1001, 0x2002};  // by sex
  uint32_t slotColor  = 5;
  // "chapter 3", "profession 7", "sex 1", "name 1", in call order.
  std::vector<std::string> calls;
};

State&     S();
void       Reset();
// The context the pages get (the double's state is global).
CrContext* Context();
// The server confirms a profession: stored and broadcast.
void       ConfirmProfession(uint32_t profession);

}  // namespace CrContextDouble
