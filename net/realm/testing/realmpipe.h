// The in-process loopback between a client's game connection and the
// realm, shared by the tests that drive the realm through the real message
// layer: the byte pipe, the game channel's own messages, opening and closing
// the realm, the connect step and the pump.
#pragma once

#include <cstdint>
#include <vector>

#include "net/msg/msgconn.h"
#include "net/msg/msgtable.h"
#include "net/realm/realm.h"

namespace realmtesting {

// What each side wrote and the other has not read yet.
struct Pipe {
  std::vector<uint8_t> toClient, toRealm;
  static void RealmWrite(void* param, const void* data, uint32_t n);
  static void ClientWrite(void* param, const void* data, uint32_t n);
};

// The game connection's own messages (8 and 9 out, 10 to 14 in), each
// incoming one handed to `handler`.
void RegisterGameChannel(MsgHandler handler);
// Every game module's tables, each incoming message handed to `handler`.
void RegisterGameModules(MsgHandler handler);

// Selects the outpost world, keys the realm with the test key material and
// opens its connection 1 writing into the pipe. Null when the world is not
// there (the realm then stays unkeyed).
RealmConn* OpenOutpost(Pipe& pipe);
// Closes both ends (either may be null), unregisters the realm's game side,
// clears the world and the key material and frees the client's channels.
void Close(MsgConn* client, RealmConn* realm);

// Opens the client's game connection writing into the pipe and queues the
// client's build record and first key packet for the realm. Null when the
// connection could not be created.
MsgConn* Connect(Pipe& pipe);

// Delivers what is in the pipe, both ways, until nothing is left. False
// when either side refused what it received (the rest stays queued).
// With `flushClient` the client's queued messages are sent once keyed,
// before the first round and after each.
bool Pump(Pipe& pipe, RealmConn* realm, MsgConn* client, bool flushClient = false);

}  // namespace realmtesting
