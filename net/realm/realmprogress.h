#pragma once
// The realm's scripts of the character's progress, run on chat lines, and
// its merchant's answers (realmprogress.cpp):
//   "!quest"   79 a quest offered, 82 activated with its marker, 140 a map
//              marker, 76 the quest's marker moved, 142 the map marker's
//              kind, 147 the mission sets, 148 and 152 one mission, 73 the
//              quest finished, 141 the map marker removed
//   "!questlog" 79 six quests (the mission group, groups 1 and 2, three
//              categories, a guide quest, one that cannot be abandoned),
//              75 one quest's texts, 186 two mission objectives, 187 the
//              second completed, 82 that quest active with its marker
//   "!objectives" 188 the first objective's text changed, 187 it completed,
//              186 a third objective added
//   "!explore" 138 the explored map of tools/worldgen/explore.py (128 x 64
//              cells), its band bytes in 137s of at most 64 words, 139 one
//              cell explored
//   "!scores"  190 and 192 a series of one slice for teams 1 and 2, then
//              190 and 193 a second slice for team 1
//   "!merchant" the merchant's goods (five items, one stackable) and a
//              stack of 40 in the backpack, then its services: 195 itself
//              as the partner, 214 the goods, 201 buy at factor 1.5, 194 sell
// The quest requests are logged: 15 (a quest's command) is answered by 81
// (the quest removed), 16 by 75 (its texts); 17 and 18 (the active quest
// cleared, chosen) only logged.
// The merchant (agent 101) answers
//   74 (a quote)              195 itself as the partner, 198 the items asked
//                             for at 100 gold each
//   72 (an offer)             131 the items received, 132 with the kind,
//                             203 done
//   75 (with quantities)      a purchase (kind 1): the stack into the
//                             backpack and the gold paid, 203 done; the
//                             third purchase refused, 197 with reason 8;
//                             a sale (kind 11): the quantity taken and the
//                             gold received, 203 done (197 when the item is
//                             not held); other kinds: 131 the items given,
//                             223 a 1 for each into the second list, 133
//                             with the kind, 203 done
// Every transaction is logged.

#include <cstdint>

struct RealmConn;

constexpr uint32_t kRealmMerchant     = 101;
constexpr uint32_t kRealmMerchantGold = 100;  // a received item's price

void RealmProgressRunQuest(RealmConn* conn);
void RealmProgressRunQuestLog(RealmConn* conn);
void RealmProgressRunObjectives(RealmConn* conn);
void RealmProgressRunExplore(RealmConn* conn);
void RealmProgressRunScores(RealmConn* conn);
void RealmProgressRunMerchant(RealmConn* conn);
void RealmProgressOnMessage(RealmConn* conn, uint32_t id, const void* msg);
// "!scoregrow": two teams' score series of 600 slices (190s and 192), then
// one slice more for both every second (190 and 193) while the connection
// lasts.
constexpr uint32_t kRealmScoreSlices = 600;
void RealmProgressRunScoreGrowth(RealmConn* conn);
void RealmProgressPoll(RealmConn* conn);
void RealmProgressConnGone(RealmConn* conn);
