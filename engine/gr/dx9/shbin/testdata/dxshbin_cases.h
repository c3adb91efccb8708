#pragma once
// The records of the script-built cases (dxshbin_cases.inc), for the tests
// that read them.

#include <cstddef>
#include <cstdint>

#include "engine/gr/dx9/shbin/dxshbin.h"

struct TokenCase {
  const char*     name;
  const uint32_t* tokens;
  uint32_t        count;
  DxShbinResult   result;
  bool            pixel;
  uint32_t        version;
};
struct ChunkCase {
  const char*     name;
  const uint8_t*  chunk;
  size_t          size;
  const uint32_t* patch;  // (position, byte) pairs applied to the chunk
  uint32_t        changes;
  uint32_t        given;  // bytes handed to the check
  DxShbinResult   result;
};
struct PassCase {
  const char*         name;
  const uint8_t*      chunk;
  size_t              size;
  DxShbinDeviceLimits device;
  DxShbinResult       result;
};
struct ChoiceCase {
  const char*    name;
  const uint8_t* chunk;
  size_t         size;
  uint32_t       detail, vsVersion, psVersion;
  int32_t        technique;
  bool           badName;
};
struct UpgradeCase {
  const uint8_t*  chunk;
  size_t          size;
  uint32_t        pass, level;
  const uint32_t* expected;
  uint32_t        words;
};
