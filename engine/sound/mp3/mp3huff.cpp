// Builds the Huffman trees and first-level lookups from the code tables.
#include "engine/sound/mp3/mp3huff.h"

#include "base/rtl/err.h"
#include "base/rtl/log.h"

#include <cstdlib>
#include <cstring>

// Expands each code table that has lengths into a heap-allocated tree with an 8-bit prefix lookup.
// Mp3HuffBuild passes the entries to Insert one by one, then publishes the tree here; a table
// without lengths leaves its entry unset, and the big-value decoder reads a null entry as zeros.
Mp3HuffTree* g_mp3HuffTrees[34];

namespace {

// Inserts one code; false when it collides with another code of the table.
bool Insert(Mp3HuffTree* t, uint32_t code, uint32_t len, uint8_t value) {
  uint32_t node = 0;
  for (uint32_t i = 0; i < len; ++i) {
    if (t->leaf[node])
      return false;
    uint32_t bit = (code >> (len - 1 - i)) & 1;
    if (!t->child[node][bit]) {
      if (t->nodes >= 512)
        return false;
      t->child[node][bit] = t->nodes++;
    }
    node = t->child[node][bit];
  }
  // A leaf here means a duplicate code, a child means this code is the prefix of a longer one.
  if (t->leaf[node] || t->child[node][0] || t->child[node][1])
    return false;
  t->leaf[node] = 1;
  t->value[node] = value;
  if (len <= 8) {
    // Code 101 of length 3 fills the 32 entries from 160 to 191.
    uint32_t first = code << (8 - len);
    for (uint32_t p = 0; p < (1u << (8 - len)); ++p) {
      t->lookValue[first + p] = value;
      t->lookLen[first + p] = (uint8_t)len;
    }
  }
  return true;
}

}  // namespace

void Mp3HuffBuild() {
  for (int n = 0; n < 34; ++n) {
    const Mp3HuffSource& s = g_mp3HuffSource[n];
    if (!s.len)
      continue;
    Mp3HuffTree* t = (Mp3HuffTree*)calloc(1, sizeof(Mp3HuffTree));
    ASSERT(t);
    t->nodes = 1;
    bool quad = n >= 32;
    uint32_t count = quad ? 16 : (uint32_t)s.size * s.size;
    for (uint32_t i = 0; i < count; ++i) {
      // With size 16, entry 37 is x = 2, y = 5, stored as 0x25.
      uint8_t value = quad ? (uint8_t)i : (uint8_t)((i / s.size) << 4 | (i % s.size));
      if (!Insert(t, s.code[i], s.len[i], value))
        LogMsg(2, "Mp3: Huffman table %d: code of entry %u collides", n, i);
    }
    g_mp3HuffTrees[n] = t;
  }
}

void Mp3HuffFree() {
  for (int n = 0; n < 34; ++n) {
    free(g_mp3HuffTrees[n]);
    g_mp3HuffTrees[n] = nullptr;
  }
}
