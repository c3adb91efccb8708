#pragma once
// HashBytes: the program's small table-driven byte hash (key hash of the
// game-server client's tables, mixer of random seeds). HashDword hashes a
// 32-bit key's four bytes, least significant first.

#include <cstddef>
#include <cstdint>

uint32_t HashBytes(const void* data, size_t bytes);
uint32_t HashDword(uint32_t key);
