/*
 * Builds terrain input in memory and feeds it to the importer. A TrnTestChunk is changed field by
 * field, Write() turns it into a byte stream of magic number, version and tagged fields, and
 * TrnTestImport hands those bytes to TerrainImport. Separate readers load generated files as raw
 * bytes or as an array of values, and a bit writer packs values bit by bit. Multi-byte values are
 * partly copied in the host's order, so a little-endian host is expected.
 */
#pragma once
// Test helpers: the generator's terrain files and a writer of expanded
// terrain chunks from their parts.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/map/terrain/trnimport.h"

#include "terrain.inc"

inline std::vector<uint8_t> TrnTestFile(const std::string& name) {
  std::ifstream f(std::string(OV_WORLDGEN_DIR) + "/terrain/" + name, std::ios::binary);
  // A file that does not open gives an empty vector, not an error, so a test that depends on the
  // contents has to check the size.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
template <class T>
std::vector<T> TrnTestValues(const std::string& name) {
  std::vector<uint8_t> bytes = TrnTestFile(name);
  // The division drops trailing bytes that do not fill a T: 10 bytes read as uint32_t give two
  // values.
  std::vector<T>       out(bytes.size() / sizeof(T));
  if (!out.empty())
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
  return out;
}

// MSB-first bit writer of test streams.
struct TrnTestBits {
  std::vector<uint8_t> bytes;
  uint32_t             bits = 0;
  void Put(uint32_t n, uint64_t v) {
    for (uint32_t i = n; i-- > 0;) {
      // A byte is added when the bit count is a multiple of 8, so unused low bits of the last one
      // stay 0; Put(3, 5) on an empty stream gives 0xA0.
      if (!(bits & 7))
        bytes.push_back(0);
      if ((v >> i) & 1)
        bytes.back() |= (uint8_t)(0x80 >> (bits & 7));
      ++bits;
    }
  }
};

// The parts of an expanded terrain chunk; Write() lays them out.
struct TrnTestChunk {
  uint32_t              dimsX = 64, dimsY = 64;
  float                 view = 9216, elevation = 0.5f, ambient = 0.4f, diffuse = 0.6f;
  uint16_t              color = 0x1234;
  std::vector<float>    heights;   // tile order; empty: all 5
  std::vector<uint8_t>  tileIds;   // tile order; empty: all 0
  std::vector<uint8_t>  types{3, 1};
  std::vector<uint8_t>  surfaces{0x85, 6};
  std::vector<uint8_t>  shadowRecords;  // empty: a blank-size empty record per chunk
  bool                  shiny = false;
  float                 shinyValues[4] = {2, -50, 0.5f, 0.25f};  // normal scale, height, scale, strength

  static void Put32(std::vector<uint8_t>* o, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      o->push_back((uint8_t)(v >> (8 * i)));
  }
  static void PutF(std::vector<uint8_t>* o, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(o, v);
  }
  static void Field(std::vector<uint8_t>* o, uint8_t tag, const std::vector<uint8_t>& payload) {
    o->push_back(tag);
    Put32(o, (uint32_t)payload.size());
    o->insert(o->end(), payload.begin(), payload.end());
  }
  std::vector<uint8_t> Write() const {
    const uint64_t n = (uint64_t)dimsX * dimsY;
    std::vector<uint8_t> o, p;
    Put32(&o, TRN_MAGIC);
    Put32(&o, TRN_VERSION);
    Put32(&p, dimsX), Put32(&p, dimsY), PutF(&p, view), PutF(&p, elevation);
    p.push_back((uint8_t)color), p.push_back((uint8_t)(color >> 8));
    PutF(&p, ambient), PutF(&p, diffuse);
    Field(&o, TRN_TAG_HEADER, p);
    if (n > 0x1100000)
      return o;  // the header alone: far too large (4,096 x 4,128 is written whole)
    // p still holds the header's 26 bytes; the resize sets the new length and the loop overwrites
    // every value. A non-empty heights must hold at least n entries, as the loop reads it without
    // a check.
    p.resize(n * 4);
    for (uint64_t i = 0; i < n; ++i) {
      const float h = heights.empty() ? 5.0f : heights[i];
      std::memcpy(p.data() + 4 * i, &h, 4);  // little-endian hosts
    }
    Field(&o, TRN_TAG_HEIGHTS, p);
    p = tileIds.empty() ? std::vector<uint8_t>(n, 0) : tileIds;
    Field(&o, TRN_TAG_TILE_IDS, p);
    p = {(uint8_t)types.size()};
    p.insert(p.end(), types.begin(), types.end());
    Field(&o, TRN_TAG_TILE_TYPES, p);
    p = {(uint8_t)surfaces.size()};
    p.insert(p.end(), surfaces.begin(), surfaces.end());
    Field(&o, TRN_TAG_SURFACES, p);
    Field(&o, TRN_TAG_VARIANTS, std::vector<uint8_t>(n / 4, 0x1B));
    Field(&o, TRN_TAG_INTENSITY, std::vector<uint8_t>(n, 200));
    if (shadowRecords.empty()) {
      p.clear();
      // One record per 32 x 32 chunk, each a zero word and 128 bytes of the chunk's index; 64 x 64
      // tiles give four records, 528 bytes in all.
      for (uint64_t c = 0; c < n / 1024; ++c) {
        Put32(&p, 0);
        p.insert(p.end(), 128, (uint8_t)c);
      }
    } else {
      p = shadowRecords;
    }
    Field(&o, TRN_TAG_SHADOWS, p);
    if (shiny) {
      p = {0};
      for (float f : shinyValues)
        PutF(&p, f);
      Field(&o, TRN_TAG_VARIANTS, p);
    }
    Field(&o, TRN_TAG_END, {});
    return o;
  }
};

inline TrnTerrain* TrnTestImport(const std::vector<uint8_t>& data, uint32_t flags = 0,
                                 const wchar_t* paths = L"", CMsProgress* progress = nullptr) {
  CMsProgress local;
  if (!progress)
    MsProgressInit(progress = &local, nullptr, nullptr);
  // The rectangle is 6,144 units across, which gives the default 64 tiles 96 units each, or two
  // chunks of 3,072.
  MathRect rect{-3072, -3072, 3072, 3072};
  return TerrainImport(rect, flags, (uint32_t)data.size(), data.empty() ? nullptr : data.data(), paths, progress);
}
