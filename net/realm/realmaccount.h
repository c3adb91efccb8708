#pragma once
// The realm's account messages (realmaccount.cpp), sent by the game world's
// scripts before the character's: every account gets feature 1 and the
// unlocked skills 0 to 3. The "unlocks" script adds features 101 and 102, a
// promotion of type 2 with 100 s left, a PvP unlock batch out of order with
// a repeat (unlocks 7, 3 and 7 again, committed), a single unlock 11 and
// skill 40 unlocked. The "looks" script adds the changes of look (features
// 101, 3 with 1 used, and 102, 2) and three mercenary roster slots
// (features 121, 2, and 120, 1). The "pvp" script unlocks every PvP unlock
// (1 to 389, one committed batch) and makes the played character a PvP
// character (its player record's flag 0x800).

#include <string>

struct RealmConn;

void RealmAccountRun(RealmConn* conn);
// Selects the script ("" the plain one); false for a name it does not know.
bool RealmAccountSelect(const std::string& script);
// Whether the "pvp" script is selected: the player record's PvP flag.
bool RealmAccountPvpCharacter();
