#pragma once
// Shader constants, the Windows-free half: how the back end binds the
// names that shaders give their constant registers (binary material
// shaders and material programs alike), and the shader record of a
// material program.
//
// Binding of the names:
// - a run "<matrix>T0", "<matrix>T1", ... of one register each on
//   consecutive registers, where <matrix> is one of the back end's matrix
//   constants ("grWorldViewProj", "grWorldView", "grWorld", "grView",
//   "grProjection", "grViewProj", "grTexTrans0" .. "grTexTrans7"), is that
//   matrix's first rows of its transpose (its columns), one register a row;
// - "grCamera" is the camera position, "grFogColor" the haze colour;
// - "grOne" is (1, 1, 1, 1) and "grZhot" (0, 0, 1, 1), whose z is the fog
//   register of programs that compute no fog term of their own (1: no
//   fixed-function fog): fixed values;
// - any other name stands as it is: the back end's constant of that name,
//   else a material constant.

#include <cstdint>
#include <vector>

#include "engine/gr/dx9/shbin/dxshbin.h"

// Fixed values: DX_SHBIND_ONE and DX_SHBIND_ZHOT.
enum : uint32_t { DX_SHBIND_NONE = 0, DX_SHBIND_ONE = 1, DX_SHBIND_ZHOT = 2 };
const float* DxShbindFixedValue(uint32_t fixed);

struct DxShbindConstant {
  const char* name;   // the bound name (static text, or the input's)
  uint32_t    word;   // register | count << 16
  uint32_t    fixed;  // DX_SHBIND_*: a fixed value instead of a name
};
// The constants of a shader: names[i] at words[i], in the shader's order.
void DxShbindConstants(uint32_t count, const char* const* names, const uint32_t* words,
                       std::vector<DxShbindConstant>* out);

// The shader record of a material program (the layout of a binary shader's
// record, which the shader cache copies): its tokens and one register per
// name in register order (empty names are left out). kOk, or the reason the
// tokens were refused; `pixel`, `version` (DxShaderVersion) and `registers`
// (the highest named register + 1) describe it.
struct DxShprogRecord {
  std::vector<uint8_t> record;
  bool                 pixel     = false;
  uint32_t             version   = 0;
  uint32_t             registers = 0;
};
DxShbinResult DxShprogBuild(const uint8_t* tokenBytes, uint32_t byteCount, uint32_t nameCount,
                            const char* const* names, DxShprogRecord* out);
