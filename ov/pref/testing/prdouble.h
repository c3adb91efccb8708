#pragma once
// State of the preference doubles (ov/pref/testing).

#include <cstdint>
#include <vector>

#include "ov/ui/uipref.h"

namespace PrefDouble {

// Mapped rows: value v is stored as v + 100 for values 0 to 3, 4 as all ones.
inline const UiPrefMappingPair kMapping[] = {{0, 100}, {1, 101}, {2, 102}, {3, 103}, {4, 0xFFFFFFFF}};

// The game-server client's side: blocks handed over and the login's state.
struct Gc {
  std::vector<std::vector<uint8_t>> stored;
  bool pending = false;  // the login has not delivered the server's block
  bool open = true;      // connected to the authentication server
  uint32_t homeTerritory = 0;
  void (*resultProc)(uint32_t result) = nullptr;
};
Gc& GcState();
// Character blocks handed to the character client.
std::vector<std::vector<uint8_t>>& CharSent();
void Reset();

}  // namespace PrefDouble
