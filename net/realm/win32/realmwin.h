#pragma once
// The loopback realm inside a Windows test process: a Winsock loop on a
// thread of its own, listening on 127.0.0.1 at a port the system chooses.

#include <cstdint>

// Starts the loop (once); returns its port, 0 when it could not listen.
uint32_t RealmStart();
// Stops the loop and closes its connections.
void     RealmStop();
// Connections the loop has accepted since it started.
uint32_t RealmAcceptedCount();
