#pragma once
// The statement definitions of cinematic scripts: per statement code the
// values it carries, in stream order, as pairs {target field, value kind}.

#include <cstdint>

constexpr uint32_t CINE_STATEMENTS = 95;

// Value kinds in the stream.
enum : uint8_t {
  CINE_KIND_U8     = 0,
  CINE_KIND_U16    = 1,
  CINE_KIND_U32    = 2,
  CINE_KIND_STRING = 3,  // zero-terminated UTF-16, kept in the script's pool
  CINE_KIND_FLOAT  = 4,  // 32 bits
};

// Target fields of a value.
enum : uint8_t {
  CINE_TARGET_CODE    = 0,
  CINE_TARGET_TRACK   = 1,
  CINE_TARGET_TIME    = 2,   // milliseconds, kept as seconds
  CINE_TARGET_A_FLOAT = 7,
  CINE_TARGET_B_ANGLE = 8,   // signed 16-bit degrees, kept as radians
  CINE_TARGET_C_ANGLE = 9,   // signed 8-bit degrees
  CINE_TARGET_D       = 10,
  CINE_TARGET_A_ANGLE = 11,  // signed 8-bit degrees
  CINE_TARGET_A       = 16,
  CINE_TARGET_B       = 17,
  CINE_TARGET_C       = 18,
  CINE_TARGET_B_FLOAT = 20,
  CINE_TARGET_C_FLOAT = 21,
  CINE_TARGET_D_FLOAT = 22,
  CINE_TARGET_GROUP   = 23,  // present only when the script's option byte is not 0
  CINE_TARGET_END     = 24,
};

struct CineValueDef {
  uint8_t target;
  uint8_t kind;
};

// The definition of a statement code (ended by CINE_TARGET_END), or null
// for a code without one.
const CineValueDef* CineStatementDef(uint32_t code);
