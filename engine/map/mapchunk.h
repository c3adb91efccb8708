#pragma once
// Map files: chunk ids, stages, map types, tagged field streams and the
// progress record of loads and conversions.

#include <cstdint>

#include "base/rtl/array.h"

// Stages of a map file: as edited, as shipped (stripped) and as expanded by
// the client (bloated).
enum : uint32_t { MAP_STAGE_RAW = 0, MAP_STAGE_STRIP = 1, MAP_STAGE_BLOAT = 2, MAP_STAGES = 3 };
enum : uint32_t { MAP_CHUNK_TYPE_DATA = 0, MAP_CHUNK_TYPE_DEPS = 1 };
enum : uint32_t {
  MAP_TYPE_CLIENT        = 0,
  MAP_TYPE_EDIT          = 1,
  MAP_TYPE_SERVER        = 2,
  MAP_TYPE_EDIT_BLOATED  = 3,
  MAP_TYPES              = 4,
};

// Chunk kinds: the index in the container's table.
enum : uint32_t {
  MAP_CHUNK_HEADER      = 0,
  MAP_CHUNK_EDITOR_OLD  = 1,
  MAP_CHUNK_TERRAIN     = 2,
  MAP_CHUNK_ZONES       = 3,
  MAP_CHUNK_PROPS       = 4,
  MAP_CHUNK_OBSOLETE1   = 5,
  MAP_CHUNK_WATER       = 6,
  MAP_CHUNK_MISSION     = 7,
  MAP_CHUNK_PATH        = 8,
  MAP_CHUNK_ENVIRONMENT = 9,
  MAP_CHUNK_LOCATIONS   = 10,
  MAP_CHUNK_OBSOLETE2   = 11,
  MAP_CHUNK_PARAMS      = 12,
  MAP_CHUNK_EDITOR      = 13,
  MAP_CHUNK_COLLISION   = 14,
  MAP_CHUNK_LIGHT       = 15,
  MAP_CHUNK_SHORE       = 16,
  MAP_CHUNK_SIGHT       = 17,
  MAP_CHUNK_SOUND       = 18,
  MAP_CHUNK_CUBEMAP     = 19,
  MAP_CHUNK_VISDATA     = 20,
  MAP_CHUNK_OCCLUDERS   = 21,
  MAP_CHUNK_PATHENGINE  = 22,
  MAP_CHUNK_KINDS       = 23,
};

enum : uint32_t { MAP_CHUNK_TYPE_SHIFT = 24, MAP_CHUNK_STAGE_SHIFT = 28 };

constexpr uint32_t MapChunkId(uint32_t kind, uint32_t type, uint32_t stage) {
  return kind | type << MAP_CHUNK_TYPE_SHIFT | stage << MAP_CHUNK_STAGE_SHIFT;
}

constexpr uint32_t MAP_HEADER_SIGNATURE = 0x39871124;
constexpr uint32_t MAP_HEADER_VERSION   = 3;
constexpr uint32_t MAP_HEADER_BYTES     = 8;
constexpr uint32_t MAP_DEPS_SIGNATURE     = 0x29939830;
constexpr uint32_t MAP_DEPS_SIGNATURE_OLD = 0x76981124;
constexpr uint32_t MAP_DEPS_VERSION       = 1;
constexpr uint32_t MAP_DEPS_NAME_MAX      = 259;  // characters of one name

// Tagged fields. Stripped fields are a tag byte; raw and bloated fields a tag
// byte and a 32-bit length. Reads fail, without reading past end, when a
// header or a field's bytes do not fit.
bool MsChunkRead(uint32_t stage, const uint8_t** cursor, const uint8_t* end, uint32_t tag, uint32_t* bytes);
bool MsChunkReadHeader(uint32_t stage, const uint8_t** cursor, const uint8_t* end, uint32_t* tag, uint32_t* bytes);
bool MsChunkSkip(uint32_t stage, const uint8_t** cursor, const uint8_t* end);
void MsChunkBegin(uint32_t stage, uint32_t tag, uint32_t bytes, uint32_t* lengthPos, CArray<uint8_t>* buffer);
void MsChunkEnd(uint32_t stage, uint32_t lengthPos, CArray<uint8_t>* buffer);

// Progress of a load or conversion: a stack of sub-ranges of [0, 1]. The
// callback gets 0, the user value and the current value when a task ends.
typedef void (*MsProgressProc)(uint32_t zero, void* user, float value);

struct MsProgressTask {
  float start, end;
};

struct CMsProgress {
  MsProgressProc          callback = nullptr;
  void*                   user     = nullptr;
  float                   current  = 0;
  float                   base     = 0;
  float                   reported = 0;
  CArray<MsProgressTask>  m_tasks{32};
};

void MsProgressInit(CMsProgress* progress, MsProgressProc callback, void* user);
void MsProgressPushTask(CMsProgress* progress, float cost);
void MsProgressPopTask(CMsProgress* progress);

// Little-endian helpers of the chunk readers and writers.
inline uint32_t MapGet16(const uint8_t* p) { return p[0] | (uint32_t)p[1] << 8; }
inline uint32_t MapGet32(const uint8_t* p) {
  return p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
float MapGetFloat(const uint8_t* p);
void  MapPut8(CArray<uint8_t>* out, uint32_t v);
void  MapPut16(CArray<uint8_t>* out, uint32_t v);
void  MapPut32(CArray<uint8_t>* out, uint32_t v);
void  MapPutFloat(CArray<uint8_t>* out, float v);
