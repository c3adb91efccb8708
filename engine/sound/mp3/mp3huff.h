#pragma once
// Layer III Huffman decoding structures.

#include <cstdint>

// A code table as the standard gives it. For big-value tables `size` is the
// number of x (and y) values; 4 for the count1 tables 32 (A) and 33 (B).
struct Mp3HuffSource {
  uint8_t size;
  uint8_t linbits;
  const uint8_t* len;
  const uint16_t* code;
};
extern const Mp3HuffSource g_mp3HuffSource[34];

// A binary tree: node 0 is the root; child[b] > 0 is the next node, a leaf
// holds its value (x << 4 | y, or the count1 quadruple) in `value`; 0 is an
// absent branch. The lookup holds, for each 8-bit prefix that completes a
// code of at most 8 bits, the value and the code length (0: walk the tree).
struct Mp3HuffTree {
  uint16_t child[512][2];
  uint8_t value[512];
  uint8_t leaf[512];
  uint16_t nodes;
  uint8_t lookValue[256];
  uint8_t lookLen[256];
};

// Built by Mp3Init, indexed by table (0 and the shared ones included).
extern Mp3HuffTree* g_mp3HuffTrees[34];
void Mp3HuffBuild();
void Mp3HuffFree();
