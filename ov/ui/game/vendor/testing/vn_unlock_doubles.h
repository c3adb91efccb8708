#pragma once
// Doubles of the unlock panes' neighbours beyond vn_doubles.h and
// vn_trade_doubles.h: the player's data (its profession word), the hero
// table, the components' unlock costs, the doll (what it was shown) and
// the item types' texts.

#include <cstdint>
#include <map>
#include <vector>

namespace VnUnlockDoubles {

extern uint32_t                     g_playerProfession;   // word 5 of the player's data
extern std::map<uint32_t, uint32_t> g_unlockCost;         // item -> modifier 614
extern std::map<uint32_t, uint32_t> g_heroPrice;          // hero -> cost (rows 1..37; others 1,000)
extern std::vector<uint32_t>        g_dollAppearances;    // appearance words the dolls were given

void Reset();

}  // namespace VnUnlockDoubles
