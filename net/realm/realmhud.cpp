// The realm's mission HUD scripts (realmhud.h).
#include "net/realm/realmhud.h"

#include <cstring>

#include "base/rtl/log.h"
#include "net/realm/realmchat.h"
#include "net/realm/realmgamemsg.h"

// Each function sends a fixed set of mission HUD messages and then logs one line. No state is kept
// here, so RealmHudClear does not check whether RealmHudRun came first; it just sends 442 again
// with zeros and an empty text.
void RealmHudRun(RealmConn* conn) {
  GameMsg(442).U(45).U(1).Units(RealmChatCoded("Your party enters the battle")).Send(conn);
  GameMsg(421).U(2).U(1).U(0).Units(RealmChatCoded("Relics")).U(0xFFFFFFFF).Units(RealmChatCoded("3 of 5"))
      .U(0xFFFFD040).U(5).U(2).Send(conn);
  const float    fraction = 0.6f, rate = 0;
  uint32_t       fractionBits, rateBits;
  // The float's bits are copied because passing 0.6f as an integer would truncate it to 0; it
  // travels as 0x3F19999A. The fraction matches the "3 of 5" above.
  memcpy(&fractionBits, &fraction, 4);
  memcpy(&rateBits, &rate, 4);
  GameMsg(415).U(2).Units(RealmChatCoded("Relics held")).Units({0}).U(0).U(rateBits).U(fractionBits)
      .U(0xFF40C040).U(0xFF000000).Send(conn);
  LogMsg(1, "Realm: mission HUD sent");
}

void RealmHudClear(RealmConn* conn) {
  // A single zero unit stands for the empty text.
  GameMsg(442).U(0).U(0).Units({0}).Send(conn);
  LogMsg(1, "Realm: mission HUD wait line cleared");
}

void RealmHudReward(RealmConn* conn) {
  GameMsg(151).U(1).U(100).U(250).U(5).Send(conn);
  GameMsg(151).U(2).U(50).U(100).U(2).Send(conn);
  GameMsg(150).U(1).Units(RealmChatCoded("The relics are safe.")).Send(conn);
  LogMsg(1, "Realm: mission completion sent");
}

void RealmHudObjective(RealmConn* conn) {
  // The primary objective gained (flags 1), a reward of 75 gold.
  GameMsg(149).U(1).U(0).U(75).U(0).U(0).Send(conn);
  LogMsg(1, "Realm: mission objective sent");
}
