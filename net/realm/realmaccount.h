#pragma once
// The realm's account messages (realmaccount.cpp), sent by the game world's
// scripts before the character's: every account gets feature 1 and the
// unlocked skills 0 to 3. The "unlocks" script adds features 101 and 102, a
// promotion of type 2 with 100 s left, a PvP unlock batch out of order with
// a repeat (unlocks 7, 3 and 7 again, committed), a single unlock 11 and
// skill 40 unlocked.

#include <string>

struct RealmConn;

void RealmAccountRun(RealmConn* conn);
// Selects the script ("" the plain one); false for a name it does not know.
bool RealmAccountSelect(const std::string& script);
