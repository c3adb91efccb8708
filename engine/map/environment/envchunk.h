#pragma once
// The environment chunk's layout: header, table row sizes and the rows of
// the global environment, the zones and the tags.

#include <cstdint>

constexpr uint32_t ENV_CHUNK_MAGIC = 0x92991030;
enum : uint32_t {
  ENV_TABLES       = 8,  // cloud, screen, haze, lights, extra name, sky, water, wind
  ENV_ROW_CLOUD    = 10,
  ENV_ROW_SCREEN   = 6,
  ENV_ROW_HAZE     = 19,
  ENV_ROW_LIGHTS   = 8,
  ENV_ROW_EXTRA    = 2,
  ENV_ROW_SKY      = 15,  // sub-version 0
  ENV_ROW_SKY_LONG = 16,  // later sub-versions: with sky parameter b
  ENV_ROW_WATER    = 57,
  ENV_ROW_WIND     = 4,
  ENV_GLOBAL_BYTES = 17,  // a definition (eight row indices) and the sun angle byte
  ENV_ZONE_BYTES   = 32,
  ENV_TAG_BYTES    = 5,
};
