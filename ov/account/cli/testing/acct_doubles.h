#pragma once
// Tests: the account client's neighbours. Broadcasts are recorded with their
// payload words; the item client's unlock name records its modifier list.

#include <cstdint>
#include <string>
#include <vector>

namespace acct_doubles {
struct Broadcast {
  uint32_t              id;
  std::vector<uint32_t> words;
  std::wstring          text;  // UI_MSG_ACCOUNT_TEXT
};
struct UnlockName {
  uint32_t              unlock;
  std::vector<uint32_t> values;
};
struct State {
  std::wstring            userData;  // InGetUserDataPath
  std::vector<Broadcast>  broadcasts;
  std::vector<UnlockName> unlockNames;
};
State& S();
void   Reset();
}  // namespace acct_doubles
