// The walk over a shader token stream. The device's shader parser reads up
// to the end token and trusts every length it meets, so a stream from a file
// reaches it only when its instructions tile the tokens exactly with the end
// token last.

#include <cstring>

#include "engine/gr/dx9/shbin/dxshbin.h"

namespace {

constexpr uint32_t kEndToken     = 0x0000FFFF;
constexpr uint32_t kCommentOp    = 0xFFFE;
constexpr uint32_t kPhaseOp      = 0xFFFD;
constexpr uint32_t kOpTexCoord   = 64;
constexpr uint32_t kOpTex        = 66;
constexpr uint32_t kOpDef        = 81;
constexpr uint32_t kLastOpcode   = 96;
constexpr int8_t   kNotInVersion1 = -1;
constexpr int8_t   kUnknown       = -2;

// Parameter tokens of each opcode in version 1.x streams (they carry no
// instruction length); kNotInVersion1 for opcodes that came with 2.0.
constexpr int8_t s_params1[kLastOpcode + 1] = {
    0, 2, 3, 3, 4, 3, 2, 2, 3, 3,      // nop mov add sub mad mul rcp rsq dp3 dp4
    3, 3, 3, 3, 2, 2, 2, 3, 4, 2,      // min max slt sge exp log lit dst lrp frc
    3, 3, 3, 3, 3,                     // m4x4 m4x3 m3x4 m3x3 m3x2
    -1, -1, -1, -1, -1, -1,            // call callnz loop ret endloop label
    2,                                 // dcl
    -1, -1, -1, -1, -1, -1, -1, -1,    // pow crs sgn abs nrm sincos rep endrep
    -1, -1, -1, -1, -1, -1, -1, -1, -1,// if ifc else endif break breakc mova defb defi
    -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2,  // 49-63 unused
    1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2,   // texcoord texkill tex texbem texbeml texreg2ar texreg2gb
                                       // texm3x2pad texm3x2tex texm3x3pad texm3x3tex
    -2,                                // 75 reserved
    3, 2, 2, 2, 4, 5, 2, 2, 2, 2, 2, 1,// texm3x3 specular, texm3x3 eye-vector specular, expp logp cnd def texreg2rgb
                                       // texdp3tex texm3x2depth texdp3 texm3x3 texdepth
    4, 3,                              // cmp bem
    -1, -1, -1, -1, -1, -1, -1,        // dp2add dsx dsy texldd setp texldl breakp
};
static_assert(sizeof(s_params1) == kLastOpcode + 1);

bool KnownVersion(bool pixel, uint32_t major, uint32_t minor) {
  switch (major) {
    case 1: return pixel ? minor >= 1 && minor <= 4 : minor == 1;
    case 2: return minor <= 1;
    case 3: return minor == 0;
    default: return false;
  }
}

template <class Get>
DxShbinResult Walk(const Get& get, uint32_t count, bool* pixel, uint32_t* version) {
  if (!count)
    return DxShbinResult::kNoTokens;
  uint32_t v    = get(0);
  uint32_t kind = v >> 16;
  if (kind != 0xFFFE && kind != 0xFFFF)
    return DxShbinResult::kBadVersion;
  bool     isPixel = kind == 0xFFFF;
  uint32_t major = (v >> 8) & 0xFF, minor = v & 0xFF;
  if (!KnownVersion(isPixel, major, minor))
    return DxShbinResult::kBadVersion;

  uint32_t i = 1;
  while (i < count) {
    uint32_t token = get(i);
    if (token == kEndToken) {
      if (i != count - 1)
        return DxShbinResult::kNoEndToken;
      *pixel   = isPixel;
      *version = DxShaderVersion(major, minor);
      return DxShbinResult::kOk;
    }
    if (token & 0x80000000)  // a parameter where an instruction belongs
      return DxShbinResult::kBadInstruction;
    uint32_t op = token & 0xFFFF;
    uint32_t params;
    bool     registers = false;  // parameters are register tokens (bit 31 set)
    if (op == kCommentOp) {
      params = (token >> 16) & 0x7FFF;
    } else if (major >= 2) {
      if (op > kLastOpcode || s_params1[op] == kUnknown)
        return DxShbinResult::kBadInstruction;
      params = (token >> 24) & 0xF;
    } else if (op == kPhaseOp) {
      if (!isPixel || minor != 4)
        return DxShbinResult::kBadInstruction;
      params = 0;
    } else {
      if (op > kLastOpcode || s_params1[op] < 0)
        return DxShbinResult::kBadInstruction;
      params = (uint32_t)s_params1[op];
      // Version 1.4 gave tex and texcoord a destination register.
      if ((op == kOpTex || op == kOpTexCoord) && isPixel && minor == 4)
        params = 2;
      registers = true;
    }
    // The parameters must leave room for the end token.
    uint32_t left = count - 1 - i;
    if (params > left)
      return DxShbinResult::kBadInstruction;
    if (params == left)
      return DxShbinResult::kNoEndToken;
    if (registers) {
      uint32_t checked = op == kOpDef ? 1 : params;  // def's four values are numbers
      for (uint32_t p = 1; p <= checked; ++p)
        if (!(get(i + p) & 0x80000000))
          return DxShbinResult::kBadInstruction;
    }
    i += 1 + params;
  }
  return DxShbinResult::kNoEndToken;
}

}  // namespace

DxShbinResult DxShbinWalkTokens(const uint32_t* tokens, uint32_t count, bool* pixel, uint32_t* version) {
  return Walk([tokens](uint32_t i) { return tokens[i]; }, count, pixel, version);
}

DxShbinResult DxShbinWalkTokenBytes(const uint8_t* tokens, uint32_t count, bool* pixel, uint32_t* version) {
  return Walk([tokens](uint32_t i) { return DxShbinWord(tokens, i); }, count, pixel, version);
}
