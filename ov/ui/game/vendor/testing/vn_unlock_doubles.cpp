// Doubles of the unlock panes' neighbours (vn_unlock_doubles.h).
#include "ov/ui/game/vendor/testing/vn_unlock_doubles.h"

#include "engine/frame/frame.h"
#include "ov/char/charcli.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/game/controls/gmdoll.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmapi.h"

namespace VnUnlockDoubles {
// The unlock panes' questions about player, heroes and costs are answered from globals the test
// sets, and the appearances sent to a doll are recorded in order. Reset sets the starting
// profession to 2, so it must run before a test relies on that.
uint32_t                     g_playerProfession;
std::map<uint32_t, uint32_t> g_unlockCost;
std::map<uint32_t, uint32_t> g_heroPrice;
std::vector<uint32_t>        g_dollAppearances;

void Reset() {
  g_playerProfession = 2;
  g_unlockCost.clear();
  g_heroPrice.clear();
  g_dollAppearances.clear();
}
}  // namespace VnUnlockDoubles

using namespace VnUnlockDoubles;

uint32_t        MissionCliGetPlayerId() { return 3; }
const uint32_t* CharCliGetPlayerData(uint32_t player) {
  static uint32_t s_data[8];
  // The word is refreshed on each call, so a changed profession shows after the next one. Players
  // other than 3 get null.
  s_data[5] = g_playerProfession;
  return player == 3 ? s_data : nullptr;
}
uint32_t ItemCliGetModifier614(uint32_t item) { return g_unlockCost.count(item) ? g_unlockCost[item] : 0; }
// The hero table: 38 rows (hero 0 stands for none); the test asserts below
// 38 as the real table does.
const ConstHero* ConstHeroGetClientData(uint32_t hero) {
  static ConstHero s_rows[38];
  if (hero >= 38)
    __builtin_trap();
  // Hero 5 without a price costs 1000 and has texts 62005 and 63005.
  s_rows[hero] = ConstHero{hero, g_heroPrice.count(hero) ? g_heroPrice[hero] : 1000, 0, 62000 + hero, 63000 + hero, 0};
  return &s_rows[hero];
}
// Type 3 gives 64003, but only when the flags are exactly 0x10000.
uint32_t GmItemTypeTextId(uint32_t type, uint32_t flags) { return flags == 0x10000 ? 64000 + type : 100298; }
int      GmDollProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // The appearance is recorded and the message still goes on to the next procedure.
  if (hdr->msgId == DOLL_MSG_SET_APPEARANCE)
    g_dollAppearances.push_back((uint32_t)(uintptr_t)data);
  return FrameCallNextProc(hdr, data, result);
}
