#pragma once
// Declared here for callers; built with the friend client.

#include <cstdint>

void FriendSetStatus(uint32_t status);
void FriendCliStart();
void FriendCliStop();
// Forgets the friend list before a login.
void FriendCliReset();
