#pragma once
// Between the connection layer and the server records.

#include <cstdint>

// Drops the reference that a "connected" record carried to its server record.
void GcConnRelease(uint32_t serial);
// The context records go to; none after shut-down.
struct EventContext;
EventContext* GcConnGetContext();
int GcConnPost(uint32_t code, uint32_t key, const void* data, uint32_t bytes);
