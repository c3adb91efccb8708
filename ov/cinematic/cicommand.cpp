// The statement definition table of cinematic scripts.
#include "ov/cinematic/cicommand.h"

namespace {

// Closes every table below. CineStatementDef hands out a bare pointer without a length, so a table
// lacking this entry would lead its reader past the end.
constexpr CineValueDef E = {CINE_TARGET_END, 0};
// Every timed statement starts with its code, the optional group, its track
// and its time.
#define TIMED {CINE_TARGET_CODE, CINE_KIND_U8}, {CINE_TARGET_GROUP, CINE_KIND_U8}, \
              {CINE_TARGET_TRACK, CINE_KIND_U8}, {CINE_TARGET_TIME, CINE_KIND_U32}
// The letter names the target field, the suffix the width in the stream: 8, 16 or 32 bits, or S
// for a string.
constexpr CineValueDef A8 = {CINE_TARGET_A, CINE_KIND_U8}, A16 = {CINE_TARGET_A, CINE_KIND_U16},
                       A32 = {CINE_TARGET_A, CINE_KIND_U32}, AS = {CINE_TARGET_A, CINE_KIND_STRING};
constexpr CineValueDef B8 = {CINE_TARGET_B, CINE_KIND_U8}, B16 = {CINE_TARGET_B, CINE_KIND_U16},
                       B32 = {CINE_TARGET_B, CINE_KIND_U32}, BS = {CINE_TARGET_B, CINE_KIND_STRING};
constexpr CineValueDef C8 = {CINE_TARGET_C, CINE_KIND_U8}, C16 = {CINE_TARGET_C, CINE_KIND_U16},
                       C32 = {CINE_TARGET_C, CINE_KIND_U32}, CS = {CINE_TARGET_C, CINE_KIND_STRING};
constexpr CineValueDef D8 = {CINE_TARGET_D, CINE_KIND_U8};

// Key statements do not use TIMED: they carry no group, track or time, just 14 bytes of code, A
// and three floats.
constexpr CineValueDef kKey[] = {{CINE_TARGET_CODE, CINE_KIND_U8}, A8, {CINE_TARGET_B_FLOAT, CINE_KIND_FLOAT},
                                 {CINE_TARGET_C_FLOAT, CINE_KIND_FLOAT}, {CINE_TARGET_D_FLOAT, CINE_KIND_FLOAT}, E};
constexpr CineValueDef kKeyGround[] = {{CINE_TARGET_CODE, CINE_KIND_U8}, A8, {CINE_TARGET_B_FLOAT, CINE_KIND_FLOAT},
                                       {CINE_TARGET_C_FLOAT, CINE_KIND_FLOAT}, E};
// TIMED takes 6 bytes, or 7 with the group, so this statement is 10 or 11 bytes long. The widths
// must match the stream exactly, because a wrong one shifts every value after it.
constexpr CineValueDef kA32[]      = {TIMED, A32, E};
constexpr CineValueDef kA16[]      = {TIMED, A16, E};
constexpr CineValueDef kA16B8[]    = {TIMED, A16, B8, E};
constexpr CineValueDef kA8B8C16[]  = {TIMED, A8, B8, C16, E};
constexpr CineValueDef kA32B8[]    = {TIMED, A32, B8, E};
constexpr CineValueDef kA32B32C8[] = {TIMED, A32, B32, C8, E};
constexpr CineValueDef kA16B16C16[] = {TIMED, A16, B16, C16, E};
constexpr CineValueDef kA8B32[]    = {TIMED, A8, B32, E};
constexpr CineValueDef kA8B8C32[]  = {TIMED, A8, B8, C32, E};
// A stays a plain number while B and C are angles of different widths, 16 and 8 bits; without the
// group the statement is 12 bytes.
constexpr CineValueDef kAngle[]    = {TIMED, A16, {CINE_TARGET_B_ANGLE, CINE_KIND_U16},
                                      {CINE_TARGET_C_ANGLE, CINE_KIND_U8}, D8, E};
constexpr CineValueDef kD8[]       = {TIMED, D8, E};
// The angle is a signed byte, so the stream can hold at most 127 degrees.
constexpr CineValueDef kFov[]      = {TIMED, {CINE_TARGET_A_ANGLE, CINE_KIND_U8}, B8, E};
constexpr CineValueDef kB8[]       = {TIMED, B8, E};
constexpr CineValueDef kNone[]     = {TIMED, E};
constexpr CineValueDef kA8B8[]     = {TIMED, A8, B8, E};
constexpr CineValueDef kA8B8C8[]   = {TIMED, A8, B8, C8, E};
constexpr CineValueDef kA8[]       = {TIMED, A8, E};
// B has no fixed offset, as it follows the string's zero unit: after a one-character string and
// without the group it sits at byte 10.
constexpr CineValueDef kASB8[]     = {TIMED, AS, B8, E};
constexpr CineValueDef kA32B8C16[] = {TIMED, A32, B8, C16, E};
constexpr CineValueDef kA32BS[]    = {TIMED, A32, BS, E};
constexpr CineValueDef kA32BSCS[]  = {TIMED, A32, BS, CS, E};
constexpr CineValueDef kA32B32[]   = {TIMED, A32, B32, E};
constexpr CineValueDef kA32B32C32[] = {TIMED, A32, B32, C32, E};
constexpr CineValueDef kASBSC16[]  = {TIMED, AS, BS, C16, E};
#undef TIMED

struct Entry {
  uint8_t             code;
  const CineValueDef* def;
};
// Codes with the same layout share a table, as 10, 11, 82 and 85 do; a shared table says nothing
// about what the statements do. Gaps such as 2 and 35 are codes without a definition. Changing a
// shared table changes the parsing of every code that names it.
constexpr Entry kDefs[] = {
    {1, kA32},        {8, kKey},          {9, kKeyGround},   {10, kA16},       {11, kA16},       {12, kA16B8},
    {13, kA8B8C16},   {14, kA32B8},       {15, kA32B32C8},   {16, kA32B8},     {17, kA32B32C8},  {18, kA32B8},
    {19, kA32B32C8},  {20, kA16B16C16},   {21, kA8B32},      {22, kA8B8C32},   {23, kAngle},     {24, kD8},
    {25, kFov},       {26, kB8},          {27, kA32},        {28, kNone},      {29, kA8B8},      {30, kA8B8},
    {31, kA8B8C8},    {32, kB8},          {33, kA8},         {34, kASB8},      {37, kA32B8C16},  {40, kA32BS},
    {41, kA32BSCS},   {44, kA32B8},       {50, kA32B32},     {51, kA32B32},    {52, kA32B32C32}, {53, kA32B32C32},
    {54, kA32},       {55, kA32B32},      {56, kA32B32},     {57, kA32B32C8},  {58, kA32B32},    {76, kASBSC16},
    {82, kA16},       {83, kA8},          {84, kA8B8},       {85, kA16},       {86, kA8B8C8},    {89, kA8},
    {90, kA8},
};

}  // namespace

// Searches linearly, so the order of kDefs is free, but the first of two equal codes would win.
// The comparison uses the full 32 bits: 257 gives null and does not wrap to code 1. The returned
// table is static and needs no release.
const CineValueDef* CineStatementDef(uint32_t code) {
  for (const Entry& e : kDefs)
    if (e.code == code)
      return e.def;
  return nullptr;
}
