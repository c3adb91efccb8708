#pragma once
// The realm's pop-up announcements, asked for by chat lines: "notices"
// (three notices, the first a heading: 184), "clearnotices" (185),
// "notify" (a notify text in two parts, 430 twice and 378), "hint" (skill 8
// on hot key 3 of the player's bar, 217, then hint 77 for that slot, number
// 9, 20 s: 121), "unlock" (skill 8 unlocked: 28), "promotion" (promotion 1
// started for 2 hours: 20) and "countdown" (promotion 1 at 45 s left: 21).
#include <string>

struct RealmConn;

// True when the line was one of them (the messages sent, logged).
bool RealmPopupRun(RealmConn* conn, const std::string& line);
