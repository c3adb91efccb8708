#pragma once
// The loopback realm inside a Windows test process: a Winsock loop on a
// thread of its own, listening on 127.0.0.1 at a port the system chooses,
// and on the same port of 127.0.0.2 and 127.0.0.3 (the file-server groups)
// when that port is free there.

#include <cstdint>

// Starts the loop (once); returns its port, 0 when it could not listen.
uint32_t RealmStart();
// Stops the loop and closes its connections.
void     RealmStop();
// Connections the loop has accepted since it started.
uint32_t RealmAcceptedCount();
// Per listening address 127.0.0.host (1 to 3): connections accepted there,
// and whether it listens (a host taken down refuses connects; its open
// connections stay).
uint32_t RealmAcceptedOn(uint32_t host);
bool     RealmSetHostUp(uint32_t host, bool up);
