#pragma once
// HashBytes: the program's small table-driven byte hash (key hash of the
// game-server client's tables, mixer of random seeds). HashDword hashes a
// 32-bit key's four bytes, least significant first.

#include <cstddef>
#include <cstdint>

uint32_t HashBytes(const void* data, size_t bytes);
// The same hash continued over more bytes: HashBytes(a + b) is
// HashBytesFrom(HashBytesFrom(kHashBytesStart, a), b).
constexpr uint32_t kHashBytesStart = 0x325D1EAE;
uint32_t HashBytesFrom(uint32_t hash, const void* data, size_t bytes);
uint32_t HashDword(uint32_t key);
