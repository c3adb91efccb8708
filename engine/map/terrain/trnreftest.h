/*
 * Loads test data from the directories OV_TRNREF_DIR and OV_WORLDGEN_DIR as raw bytes, as arrays
 * of a plain type, or as an imported terrain that TrnRefTerrain can own and destroy.
 */
#pragma once
// Test helpers: the numpy reference files (testdata/gen_trntables.py) and
// the generator's hills terrain, imported.
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/map/terrain.h"
#include "engine/map/terrain/trnimport.h"

inline std::vector<uint8_t> TrnRefFile(const std::string& name) {
  std::ifstream f(std::string(OV_TRNREF_DIR) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
template <class T>
std::vector<T> TrnRefValues(const std::string& name) {
  const std::vector<uint8_t> bytes = TrnRefFile(name);
  // Rounds down, so trailing bytes short of a whole T are dropped: 10 bytes give two 4-byte
  // values. A file that cannot be opened gives an empty vector.
  std::vector<T>             out(bytes.size() / sizeof(T));
  if (!out.empty())
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
  return out;
}

struct TrnRefDeleter {
  void operator()(TrnTerrain* t) const { TerrainDestroy(t); }
};
using TrnRefTerrain = std::unique_ptr<TrnTerrain, TrnRefDeleter>;

// The generator's 256 x 256 hills over the world rectangle (0, 0) to
// (24576, 24576).
inline TrnTerrain* TrnRefHills() {
  std::ifstream        f(std::string(OV_WORLDGEN_DIR) + "/terrain/hills.bloat", std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  CMsProgress          progress;
  MsProgressInit(&progress, nullptr, nullptr);
  return TerrainImport(MathRect{0, 0, 24576, 24576}, 0, (uint32_t)data.size(), data.data(), L"", &progress);
}
