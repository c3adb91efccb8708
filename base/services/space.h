#pragma once
// Scratch space: temporary buffers handed out and kept for reuse when given
// back, so code that needs a work buffer on every call does not allocate each
// time. Buffers of up to 64 KiB are recycled; the largest held buffer serves
// every request that it can. Any thread may use it.

#include <cstddef>

void* SpaceGet(size_t bytes, bool zero);
void  SpaceRelease(void* buffer);
