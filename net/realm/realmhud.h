#pragma once
// The realm's mission HUD scripts, run on chat lines (realmhud.cpp):
//   "!missionhud"       442 the party's wait line (a 45-s countdown with its
//                       cancel button), 421 score box 2 (a title, a value,
//                       icon 5 of team 2), 415 progress item 2
//   "!missionhudclear"  442 without a text (the wait line removed)
//   "!missionhudreward" 151 two medal records, 150 the medal and its notes
//                       (a mission completed)
//   "!missionhudobjective" 149 the primary objective gained with a simple
//                       reward
// Each script is logged; the party's cancel (161) is logged by the party's
// handler.

struct RealmConn;

void RealmHudRun(RealmConn* conn);
void RealmHudClear(RealmConn* conn);
void RealmHudReward(RealmConn* conn);
void RealmHudObjective(RealmConn* conn);
