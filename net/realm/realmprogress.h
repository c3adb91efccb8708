#pragma once
// The realm's scripts of the character's progress, run on chat lines, and
// its merchant's answers (realmprogress.cpp):
//   "!quest"   79 a quest offered, 82 activated with its marker, 140 a map
//              marker, 76 the quest's marker moved, 142 the map marker's
//              kind, 147 the mission sets, 148 and 152 one mission, 73 the
//              quest finished, 141 the map marker removed
//   "!explore" 138 the explored map of tools/worldgen/explore.py (128 x 64
//              cells), its band bytes in 137s of at most 64 words, 139 one
//              cell explored
//   "!scores"  190 and 192 a series of one slice for teams 1 and 2, then
//              190 and 193 a second slice for team 1
// The merchant (agent 101) answers
//   74 (a quote)              195 itself as the partner, 198 the items asked
//                             for at 100 gold each
//   72 (an offer)             131 the items received, 132 with the kind
//   75 (with quantities)      131 the items given, 223 a 1 for each into
//                             the second list, 133 with the kind

#include <cstdint>

struct RealmConn;

constexpr uint32_t kRealmMerchant     = 101;
constexpr uint32_t kRealmMerchantGold = 100;  // a received item's price

void RealmProgressRunQuest(RealmConn* conn);
void RealmProgressRunExplore(RealmConn* conn);
void RealmProgressRunScores(RealmConn* conn);
void RealmProgressOnMessage(RealmConn* conn, uint32_t id, const void* msg);
