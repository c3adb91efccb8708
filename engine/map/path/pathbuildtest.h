/*
 * Turns point lists into the segments a path map build takes, and reads built bytes back so a test
 * can compare them value by value. DecodeMaps walks the payload with one cursor: a record is a tag
 * byte, a little-endian 32-bit length and its data, and the counts in a map's first record fix how
 * long its later arrays must be. WrapMaps sets the same payload among the chunk's other fields, so
 * that built maps can be imported and queried.
 */
#pragma once
// Test helpers of the path map builder: outlines as segments, the written
// path maps decoded, and an expanded chunk around them for the import.
#include <cstring>
#include <vector>

#include "engine/map/path/pathbuildint.h"
#include "engine/map/path/pathint.h"

// A closed outline through the points, as segments of one path map.
inline void AddOutline(std::vector<PathSegment>* out, const std::vector<double>& xy, uint16_t map = 0,
                       int16_t portalOnEdge = -1, int16_t portal = -1) {
  // Only whole x, y pairs count; a leftover value is dropped. The modulo below closes the outline:
  // with 4 points, edge 3 joins point 3 to point 0.
  const size_t n = xy.size() / 2;
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    PathSegment  s;
    PathOrderSegment(xy[2 * i], xy[2 * i + 1], xy[2 * j], xy[2 * j + 1], &s);
    s.map    = map;
    // Edges are numbered by their place in xy, whichever way PathOrderSegment turned the ends.
    s.portal = (int16_t)i == portalOnEdge ? portal : -1;
    out->push_back(s);
  }
}

// counts gives the array sizes in this order: seeds, vertices, trapezoids, X nodes, Y nodes,
// sinks, portals, references.
struct DecodedMap {
  uint32_t                         counts[8] = {};
  std::vector<PathSeed>            seeds, vertices;
  std::vector<PathStoredTrapezoid> trapezoids;
  uint8_t                          rootKind = 0;
  std::vector<PathStoredXNode>     xNodes;
  std::vector<PathStoredYNode>     yNodes;
  std::vector<uint32_t>            sinks, references;
  std::vector<PathStoredPortal>    portals;
};

// The top byte is made unsigned before its shift, because 0x80 or more moved up 24 bits does not
// fit an int.
inline uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
inline float    LeFloat(const uint8_t* p) {
  uint32_t u = Le32(p);
  float    f;
  memcpy(&f, &u, 4);
  return f;
}

// Decodes the path maps of field 8's payload (count first); false when the
// layout is off.
inline bool DecodeMaps(const uint8_t* p, size_t n, std::vector<DecodedMap>* maps) {
  if (n < 4)
    return false;
  const uint32_t count = Le32(p);
  size_t         at    = 4;
  // Checks only that the tag matches and the 5 header bytes fit; the caller must still check that
  // the data itself does.
  auto field = [&](uint8_t tag, uint32_t* length) {
    if (at + 5 > n || p[at] != tag)
      return false;
    *length = Le32(p + at + 1);
    at += 5;
    return true;
  };
  for (uint32_t m = 0; m < count; ++m) {
    DecodedMap d;
    uint32_t   len;
    if (!field(0, &len) || len != 32 || at + 32 > n)
      return false;
    for (int i = 0; i < 8; ++i)
      d.counts[i] = Le32(p + at + 4 * i);
    at += 32;
    // The stored length is 16 per seed while the cursor moves 8 per seed: 3 seeds give a length of
    // 48 and 24 bytes read.
    if (!field(11, &len) || len != 16 * d.counts[0] || at + 8 * d.counts[0] > n)
      return false;
    for (uint32_t i = 0; i < d.counts[0]; ++i, at += 8)
      d.seeds.push_back({LeFloat(p + at), LeFloat(p + at + 4)});
    if (!field(1, &len) || len != 8 * d.counts[1] || at + len > n)
      return false;
    for (uint32_t i = 0; i < d.counts[1]; ++i, at += 8)
      d.vertices.push_back({LeFloat(p + at), LeFloat(p + at + 4)});
    if (!field(2, &len) || len != 44 * d.counts[2] || at + len > n)
      return false;
    // 44 bytes each: 16 of links, 4 of portal numbers, 24 of floats.
    for (uint32_t i = 0; i < d.counts[2]; ++i, at += 44) {
      PathStoredTrapezoid t;
      for (int k = 0; k < 2; ++k) {
        t.above[k] = Le32(p + at + 4 * k);
        t.below[k] = Le32(p + at + 8 + 4 * k);
      }
      t.portalLeft   = (uint16_t)(p[at + 16] | p[at + 17] << 8);
      t.portalRight  = (uint16_t)(p[at + 18] | p[at + 19] << 8);
      t.topY         = LeFloat(p + at + 20);
      t.bottomY      = LeFloat(p + at + 24);
      t.topLeftX     = LeFloat(p + at + 28);
      t.topRightX    = LeFloat(p + at + 32);
      t.bottomLeftX  = LeFloat(p + at + 36);
      t.bottomRightX = LeFloat(p + at + 40);
      d.trapezoids.push_back(t);
    }
    if (!field(3, &len) || len != 1 || at + 1 > n)
      return false;
    d.rootKind = p[at++];
    if (!field(4, &len) || len != 16 * d.counts[3] || at + len > n)
      return false;
    for (uint32_t i = 0; i < d.counts[3]; ++i, at += 16)
      d.xNodes.push_back({Le32(p + at), Le32(p + at + 4), Le32(p + at + 8), Le32(p + at + 12)});
    if (!field(5, &len) || len != 12 * d.counts[4] || at + len > n)
      return false;
    for (uint32_t i = 0; i < d.counts[4]; ++i, at += 12)
      d.yNodes.push_back({Le32(p + at), Le32(p + at + 4), Le32(p + at + 8)});
    if (!field(6, &len) || len != 4 * d.counts[5] || at + len > n)
      return false;
    for (uint32_t i = 0; i < d.counts[5]; ++i, at += 4)
      d.sinks.push_back(Le32(p + at));
    // References precede portals in the data although their count, counts[7], follows counts[6].
    // Tags are matched in sequence, so a writer must keep this order.
    if (!field(10, &len) || len != 4 * d.counts[7] || at + len > n)
      return false;
    for (uint32_t i = 0; i < d.counts[7]; ++i, at += 4)
      d.references.push_back(Le32(p + at));
    if (!field(9, &len) || len != 9 * d.counts[6] || at + len > n)
      return false;
    for (uint32_t i = 0; i < d.counts[6]; ++i, at += 9)
      d.portals.push_back({(uint16_t)(p[at] | p[at + 1] << 8), (uint16_t)(p[at + 2] | p[at + 3] << 8),
                           (uint16_t)(p[at + 4] | p[at + 5] << 8), (uint16_t)(p[at + 6] | p[at + 7] << 8), p[at + 8]});
    // Maps finished before a later one fails stay in the list.
    maps->push_back(d);
  }
  // Bytes left over after the last map count as a bad layout.
  return at == n;
}

// An expanded chunk around field 8's payload: no start points, a prop list
// of `props` entries, an empty obstacle grid over a small rectangle.
inline std::vector<uint8_t> WrapMaps(const uint8_t* maps, uint32_t length, uint32_t props) {
  std::vector<uint8_t> c;
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i)
      c.push_back((uint8_t)(v >> (8 * i)));
  };
  auto put16 = [&](uint32_t v) {
    c.push_back((uint8_t)v);
    c.push_back((uint8_t)(v >> 8));
  };
  put32(0xEEFE704C);
  put32(12);
  put32(1);
  c.push_back(7);
  put32(2);
  put16(0);
  c.push_back(8);
  put32(length);
  c.insert(c.end(), maps, maps + length);
  c.push_back(12);
  put32(2 * props + 2);
  put16(props);
  // Entry 0 is 0 and the others are 100 + i, so 3 props give 0, 101, 102.
  for (uint32_t i = 0; i < props; ++i)
    put16(i ? 100 + i : 0);
  c.push_back(13);
  // The length is written by hand: three 16-bit values make 6, then a byte and a 16-bit value make
  // 3. Change it together with the puts below.
  put32(6 + 3);
  put16(1);
  put16(1);
  put16(0);
  c.push_back(0);
  put16(0);
  c.push_back(14);
  put32(5);
  put32(0);
  c.push_back(0);
  c.push_back(255);
  put32(0);
  return c;
}
