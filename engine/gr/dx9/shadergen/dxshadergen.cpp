// Vertex shader generator: writes vertex shader 1.1 token streams for the
// fixed frame of a program (declarations, skinning, position, fog), the
// per-vertex lighting and the texture-coordinate generators.
#include "engine/gr/dx9/shadergen/dxshadergen.h"

#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"

namespace {

// Marks an empty slot in the caches. Register words leave bit 31 clear, so this value cannot
// collide with a real register.
constexpr uint32_t NONE = 0xFFFFFFFF;

// Register types of the token format (bits 28-30 of a parameter).
enum : uint32_t {
  // A register word here is type plus number, without bit 31: constant 5 is 0x20000005. S, Neg and
  // Put add PARAM when the word becomes an operand.
  REG_TEMP    = 0u << 28,
  REG_INPUT   = 1u << 28,
  REG_CONST   = 2u << 28,
  REG_ADDRESS = 3u << 28,
  REG_RASTER  = 4u << 28,
  REG_COLOR   = 5u << 28,
  REG_TEXOUT  = 6u << 28,
  REG_TYPE    = 7u << 28,
  REG_NUMBER  = 0x7FF,
  // Set on a constant operand, this makes the hardware add a0.x to the register number. Adding 1
  // or 2 to such a word moves to the next matrix row and leaves the flag alone.
  REG_RELATIVE = 0x2000,
  PARAM       = 0x80000000,
  NEGATE      = 0x01000000,
};

enum : uint32_t {
  // M4X4, M4X3 and M3X3 read their rows from consecutive registers starting at the one named, so a
  // matrix has to sit in one contiguous block of constants.
  OP_MOV = 1, OP_ADD = 2, OP_MAD = 4, OP_MUL = 5, OP_RCP = 6, OP_RSQ = 7, OP_DP3 = 8, OP_DP4 = 9,
  OP_MIN = 10, OP_MAX = 11, OP_SLT = 12, OP_M4X4 = 20, OP_M4X3 = 21, OP_M3X3 = 23, OP_DCL = 31, OP_DEF = 81,
  VERSION_VS_1_1 = 0xFFFE0101, END = 0x0000FFFF,
};

// Write masks and swizzles.
enum : uint32_t { MX = 1, MY = 2, MZ = 4, MW = 8, MXY = 3, MXYZ = 7, MZW = 12, MALL = 15 };
// Two bits select the source of each component, x in the lowest pair. SID (0xE4) is xyzw, SY
// (0x55) copies y to all four, and SWYZX (0x27) exchanges x and w.
enum : uint32_t { SX = 0x00, SY = 0x55, SZ = 0xAA, SW = 0xFF, SID = 0xE4, SWYZX = 0x27 };

// Declaration usages.
enum : uint32_t { USE_POSITION = 0, USE_BLENDINDICES = 2, USE_NORMAL = 3, USE_TEXCOORD = 5, USE_TANGENT = 6,
                  USE_BINORMAL = 7, USE_COLOR = 10 };

constexpr uint32_t OPOS = REG_RASTER | 0, OFOG = REG_RASTER | 1, A0 = REG_ADDRESS | 0;
constexpr uint32_t V(uint32_t n) { return REG_INPUT | n; }

// A source parameter: operand word, swizzle, negation.
struct Src {
  uint32_t word;
};
// Builds a source operand from a register word. The default swizzle passes all four components
// straight through.
Src S(uint32_t reg, uint32_t swizzle = SID) { return Src{PARAM | reg | swizzle << 16}; }
Src Neg(uint32_t reg, uint32_t swizzle = SID) { return Src{PARAM | NEGATE | reg | swizzle << 16}; }

// Indices into m_temp, one per intermediate value that can be shared between position, lighting,
// texture coordinates and fog. T_SLOTS is the size of the array.
enum Slot {
  T_WORLD_POS, T_VIEW_POS, T_WORLD_NORMAL, T_VIEW_NORMAL, T_TANGENT_NORMAL, T_EYE_WORLD, T_EYE_VIEW, T_EYE_TANGENT,
  T_HALF_WORLD, T_HALF_VIEW, T_HALF_TANGENT, T_LIGHT_OBJECT, T_LIGHT_TANGENT, T_LIGHT_WORLD, T_OPOS,
  T_LIGHT_ACCUM, T_LIGHT_ACCUM_DUAL, T_FACING, T_SLOTS
};

// Builds one shader in a single pass. The Get... producers emit code on first use and cache the
// resulting temporary in m_temp, so later stages reuse it. The stream has no branches, so a value
// computed once holds for all the code after it. Named constants get registers on demand through
// GetConstant, while literals get placeholder numbers that FinishConstants resolves once the
// number of named constants is known. Errors go through Fail, which lets emission run on and makes
// Generate return false. An instance serves one Generate call, since its caches are set up in the
// constructor.
class CDx9ShaderGen {
 public:
  CDx9ShaderGen(CArray<uint32_t>* tokens, CArray<uint32_t>* constantMap, uint32_t key, uint32_t fvf,
                uint32_t paletteSize)
      : m_tokens(tokens), m_map(constantMap), m_key(key), m_fvf(fvf), m_palette(paletteSize) {
    for (uint32_t& s : m_const)
      s = NONE;
    // Empty slots make the producers emit code, so all of them must be NONE before the first one
    // runs.
    for (uint32_t& s : m_temp)
      s = NONE;
    // The position type with one blend weight is what marks a skinned vertex. Other position types
    // use the world matrices.
    m_skinning = (fvf & DX_FVF_POSITION_MASK) == DX_FVF_XYZB1;
  }

  bool Generate(uint32_t count, const uint32_t* descriptors);

 private:
  uint32_t GetConstant(uint32_t id, uint32_t count);
  uint32_t GetLiteral(float value);
  uint32_t AllocTemp();
  void     FreeTemp(uint32_t reg);
  void     FinishConstants();
  void     Fail(const char* what, uint32_t value);

  // The overloads chain: each writes the tokens of the shorter form and appends one source, giving
  // opcode, destination, then sources in order.
  void Emit(uint32_t op, uint32_t dst, uint32_t mask, Src a) {
    Put(op, dst, mask);
    m_tokens->Add(a.word);
  }
  void Emit(uint32_t op, uint32_t dst, uint32_t mask, Src a, Src b) {
    Emit(op, dst, mask, a);
    m_tokens->Add(b.word);
  }
  void Emit(uint32_t op, uint32_t dst, uint32_t mask, Src a, Src b, Src c) {
    Emit(op, dst, mask, a, b);
    m_tokens->Add(c.word);
  }
  void Put(uint32_t op, uint32_t dst, uint32_t mask) {
    m_tokens->Add(op);
    m_tokens->Add(PARAM | dst | mask << 16);
  }
  // Writes the three tokens of a dcl: opcode, usage with its index in bits 16 and up, and the
  // input register with a full write mask.
  void Declare(uint32_t usage, uint32_t index, uint32_t reg) {
    m_tokens->Add(OP_DCL);
    m_tokens->Add(PARAM | usage | index << 16);
    m_tokens->Add(PARAM | reg | MALL << 16);
  }

  // Object-to-world rows: the bone of the vertex's group, or the world matrix.
  uint32_t Matrix() {
    // Returns the word of the first of three rows. With skinning a0.x must already be loaded,
    // which Generate does before it calls any producer.
    return m_skinning ? GetConstant(DX_VSC_BONES, 3 * m_palette) | REG_RELATIVE : GetConstant(DX_VSC_WORLD, 3);
  }
  void     Normalise(uint32_t r);
  uint32_t WorldToObject(Src a);  // a carries an identity swizzle; the rows are weighted by its components
  void     ToTangent(uint32_t r, Src a, bool negate);
  // These three return the unpacked temporaries once Generate has filled them, otherwise the raw
  // vertex inputs. Callers therefore need not know how the frame is stored.
  uint32_t NormalSource() const { return m_frame ? m_frameN : V(2); }
  uint32_t TangentSource() const { return m_frame ? m_frameT : V(3); }
  uint32_t BitangentSource() const { return m_frame ? m_frameB : V(4); }

  uint32_t GetWorldPosition();
  uint32_t GetViewPosition();
  uint32_t GetViewDepth();
  uint32_t GetWorldNormal();
  uint32_t GetViewNormal();
  uint32_t GetTangentNormal();
  uint32_t GetWorldEyeDir();
  uint32_t GetViewEyeDir();
  uint32_t GetTangentEyeDir();
  uint32_t GetWorldHalfAngle();
  uint32_t GetViewHalfAngle();
  uint32_t GetTangentHalfAngle();
  uint32_t GetObjectLightDir();
  uint32_t GetTangentLightDir();
  uint32_t GetWorldLightDir();

  void EmitPosition(bool projected);
  void EmitLighting();
  void EmitDirLights(uint32_t count, uint32_t flags);
  void EmitPointLights(uint32_t count, bool dual);
  void EmitLightOutput();
  void EmitDualLightOutput(uint32_t total, bool diffuse);
  void EmitTexGen(uint32_t count, const uint32_t* descriptors);
  void EmitReflect(uint32_t r, uint32_t a, uint32_t n);
  void EmitFog();

  CArray<uint32_t>* m_tokens;
  // Receives two words per named constant: the id, then the first register with the register count
  // from bit 16 up.
  CArray<uint32_t>* m_map;
  uint32_t          m_key;
  uint32_t          m_fvf;
  uint32_t          m_palette;
  bool              m_skinning;
  // True once the packed tangent frame has been expanded into m_frameT, m_frameB and m_frameN.
  bool              m_frame = false;
  bool              m_failed = false;
  uint32_t          m_frameT = NONE, m_frameB = NONE, m_frameN = NONE;
  // Register word per constant id, NONE until GetConstant first hands it out.
  uint32_t          m_const[DX_VSC_COUNT];
  // Distinct literal values in order of first use. Four consecutive entries share one constant
  // register.
  CArray<float>     m_pool{64};
  // Next free register for named constants. FinishConstants places the literals from here on.
  uint32_t          m_constRegIndex = 0;
  // One bit per temporary, set while it is in use. Cached producer results keep their bit for the
  // rest of the program.
  uint32_t          m_tempRegisters = 0;
  uint32_t          m_temp[T_SLOTS];
};

void CDx9ShaderGen::Fail(const char* what, uint32_t value) {
  // Only the first failure is logged, as later ones may just follow from it. Emission continues,
  // so callers must cope with the value they get back after a failure.
  if (!m_failed)
    LogMsg(2, "Vertex shader for key 0x%x, format 0x%x not generated: %s (%u).\n", m_key, m_fvf, what, value);
  m_failed = true;
}

// Returns the register word of a named constant, reserving count registers on the first request.
// Later requests return the cached word and ignore count, so an id must be asked for with the same
// count everywhere.
uint32_t CDx9ShaderGen::GetConstant(uint32_t id, uint32_t count) {
  if (m_const[id] != NONE)
    return m_const[id];
  uint32_t reg;
  if (id == DX_VSC_BONES) {
    // The palette has a fixed start above the named constants and does not advance
    // m_constRegIndex. It has to fit between DX_VS_MAX_NAMED and the last register at three rows a
    // bone.
    reg = DX_VS_MAX_NAMED;
    if (m_palette > (DX_VS_MAX_REGISTERS - DX_VS_MAX_NAMED) / 3)
      Fail("bone palette past the constant registers", m_palette);
  } else {
    reg = m_constRegIndex;
    m_constRegIndex += count;
    if (m_constRegIndex > DX_VS_MAX_NAMED)
      Fail("named constants past register 52", id);
  }
  m_map->Add(id);
  // A three-row matrix at register 4 is stored as 0x00030004.
  m_map->Add(reg | count << 16);
  m_const[id] = REG_CONST | (reg & REG_NUMBER);
  return m_const[id];
}

// Returns a placeholder numbered from DX_VS_MAX_REGISTERS up, which no real constant uses.
// FinishConstants turns it into a register and a component, replacing the operand's swizzle and
// dropping any negation, so a negative value needs its own literal.
uint32_t CDx9ShaderGen::GetLiteral(float value) {
  uint32_t index = 0;
  // Equal values share an entry, which keeps the pool small and lets several literals fall into
  // the same register.
  while (index < m_pool.Count() && m_pool[index] != value)
    ++index;
  if (index == m_pool.Count())
    m_pool.Add(value);
  // The placeholder has to fit in the register number field. Beyond it the number would spill into
  // other operand bits.
  if (DX_VS_MAX_REGISTERS + index > REG_NUMBER) {
    Fail("too many literals", index);
    index = 0;
  }
  return REG_CONST | (DX_VS_MAX_REGISTERS + index);
}

// Hands out the lowest free temporary. The caller either frees it or stores it in m_temp, where it
// stays reserved.
uint32_t CDx9ShaderGen::AllocTemp() {
  // With all 32 bits set the search below would shift past the width of the word, so this case has
  // to leave first.
  if (m_tempRegisters == 0xFFFFFFFF) {
    Fail("out of temporaries", 32);
    return REG_TEMP;
  }
  uint32_t n = 0;
  while (m_tempRegisters & (1u << n))
    ++n;
  m_tempRegisters |= 1u << n;
  return REG_TEMP | n;
}

void CDx9ShaderGen::FreeTemp(uint32_t reg) {
  ASSERT((reg & REG_TYPE) == REG_TEMP);
  uint32_t bit = 1u << (reg & 31);
  // After running out, r0 stands for every failed allocation: the stream is
  // dropped anyway.
  ASSERTMSG(m_failed || (bit & m_tempRegisters), "bit & m_tempRegisters");
  // With r0 and r2 in use the mask is 5. Freeing r2 leaves 1, and the next allocation gets r1.
  m_tempRegisters &= ~bit;
}

// Places the literals behind the named constants, rewrites their placeholders and inserts the def
// instructions. It must run after the last GetConstant and GetLiteral, because only then is the
// first literal register final.
void CDx9ShaderGen::FinishConstants() {
  // Pads the pool to whole registers, since each def below copies four floats.
  while (m_pool.Count() % 4)
    m_pool.Add(0.0f);
  uint32_t base   = m_constRegIndex;
  uint32_t groups = m_pool.Count() / 4;
  m_constRegIndex += groups;
  // The palette starts at DX_VS_MAX_NAMED, so when it is in use named constants and literals
  // together must end before it. Without it they may extend to the last register.
  if (m_const[DX_VSC_BONES] != NONE && m_constRegIndex > DX_VS_MAX_NAMED)
    Fail("literals over the bone palette", m_constRegIndex);
  if (m_constRegIndex > DX_VS_MAX_REGISTERS)
    Fail("constants past the last register", m_constRegIndex);
  if (m_failed)
    return;
  static const uint32_t kReplicate[4] = {SX, SY, SZ, SW};
  // The version token comes first; from there on every parameter with bit 31
  // names a register.
  for (uint32_t i = 1; i < m_tokens->Count(); ++i) {
    uint32_t& t = (*m_tokens)[i];
    if ((t & PARAM) && (t & REG_TYPE) == REG_CONST && (t & REG_NUMBER) >= DX_VS_MAX_REGISTERS) {
      // With base 10, literal 5 becomes c11.y: 5 / 4 = 1 selects the register and 5 % 4 = 1 the
      // component, which is replicated to all four.
      uint32_t k = (t & REG_NUMBER) - DX_VS_MAX_REGISTERS;
      t          = PARAM | REG_CONST | kReplicate[k % 4] << 16 | (base + k / 4);
    }
  }
  // The defs go right behind the version token, six tokens each. Inserting them after the scan
  // matters: raw float bits such as those of a negative value have bit 31 set and could be taken
  // for operands.
  uint32_t* def = m_tokens->InsertNew(1, groups * 6);
  for (uint32_t j = 0; j < groups; ++j, def += 6) {
    def[0] = OP_DEF;
    def[1] = PARAM | REG_CONST | MALL << 16 | (base + j);
    memcpy(def + 2, &m_pool[4 * j], 16);
  }
}

// Normalises xyz in place and leaves 1 / length in w, which EmitPointLights relies on. For (3, 0,
// 4) the dot product is 25, w becomes 0.2 and xyz becomes (0.6, 0, 0.8). Whatever w held before is
// lost.
void CDx9ShaderGen::Normalise(uint32_t r) {
  Emit(OP_DP3, r, MW, S(r), S(r));
  Emit(OP_RSQ, r, MW, S(r, SW));
  Emit(OP_MUL, r, MXYZ, S(r), S(r, SW));
}

// Multiplies by the transpose of the matrix rows: a.x * row0 + a.y * row1 + a.z * row2. For a
// rotation that is the inverse. The result is not normalised and the caller owns the returned
// temporary.
uint32_t CDx9ShaderGen::WorldToObject(Src a) {
  uint32_t m    = Matrix();
  uint32_t o    = AllocTemp();
  // Clears the swizzle but keeps register and negation, so a replicated component can be put in
  // below. An operand passed with Neg therefore stays negated.
  uint32_t base = a.word & ~(0xFFu << 16);
  Emit(OP_MUL, o, MALL, Src{base | SX << 16}, S(m));
  Emit(OP_MAD, o, MALL, Src{base | SY << 16}, S(m + 1), S(o));
  Emit(OP_MAD, o, MALL, Src{base | SZ << 16}, S(m + 2), S(o));
  return o;
}

// r = the world-space vector a in tangent space (negated with `negate`),
// normalised.
void CDx9ShaderGen::ToTangent(uint32_t r, Src a, bool negate) {
  // The whole of a is consumed into o before r is written, so r may be the same register as a.
  // GetTangentLightDir depends on that.
  uint32_t o   = WorldToObject(a);
  Src      src = negate ? Neg(o) : S(o);
  Emit(OP_DP3, r, MX, S(TangentSource()), src);
  Emit(OP_DP3, r, MY, S(BitangentSource()), src);
  Emit(OP_DP3, r, MZ, S(NormalSource()), src);
  FreeTemp(o);
  Normalise(r);
}

// Transforms the vertex position by the bone or world rows. The first call emits the code, later
// ones return the same temporary.
uint32_t CDx9ShaderGen::GetWorldPosition() {
  uint32_t& r = m_temp[T_WORLD_POS];
  if (r != NONE)
    return r;
  uint32_t m = Matrix();
  r          = AllocTemp();
  Emit(OP_M4X3, r, MXYZ, S(V(0)), S(m));
  // M4X3 writes xyz only. w must be 1 for the later products with four-component rows, such as
  // view-projection or view depth, to include their translation.
  Emit(OP_MOV, r, MW, S(GetLiteral(1.0f)));
  return r;
}

uint32_t CDx9ShaderGen::GetViewPosition() {
  uint32_t& r = m_temp[T_VIEW_POS];
  if (r != NONE)
    return r;
  // A skinned vertex has to pass through its bone first, then the view matrix. Otherwise the
  // combined world-view matrix does it in one transform.
  if (m_skinning) {
    uint32_t w = GetWorldPosition();
    uint32_t v = GetConstant(DX_VSC_VIEW, 3);
    r          = AllocTemp();
    Emit(OP_M4X3, r, MXYZ, S(w), S(v));
  } else {
    uint32_t wv = GetConstant(DX_VSC_WORLD_VIEW, 3);
    r           = AllocTemp();
    Emit(OP_M4X3, r, MXYZ, S(V(0)), S(wv));
  }
  Emit(OP_MOV, r, MW, S(GetLiteral(1.0f)));
  return r;
}

// Returns a register whose z holds the view depth; the other components may be unwritten. Reuses
// the view position if there is one, otherwise emits a single DP4 into a new temporary that is not
// cached. The caller must free it unless it equals m_temp[T_VIEW_POS].
uint32_t CDx9ShaderGen::GetViewDepth() {
  if (m_temp[T_VIEW_POS] != NONE)
    return m_temp[T_VIEW_POS];
  uint32_t r;
  // EmitPosition has already cached the world position of a skinned vertex, so the object-space
  // branch below is reached only without skinning.
  if (m_temp[T_WORLD_POS] != NONE) {
    uint32_t v = GetConstant(DX_VSC_VIEW, 3);
    r          = AllocTemp();
    Emit(OP_DP4, r, MZ, S(m_temp[T_WORLD_POS]), S(v + 2));
  } else {
    uint32_t wv = GetConstant(DX_VSC_WORLD_VIEW, 3);
    r           = AllocTemp();
    Emit(OP_DP4, r, MZ, S(V(0)), S(wv + 2));
  }
  return r;
}

// Rotates the normal by the same rows as the position. Normalising afterwards removes any uniform
// scale in the matrix.
uint32_t CDx9ShaderGen::GetWorldNormal() {
  uint32_t& r = m_temp[T_WORLD_NORMAL];
  if (r != NONE)
    return r;
  uint32_t m = Matrix();
  r          = AllocTemp();
  Emit(OP_M3X3, r, MXYZ, S(NormalSource()), S(m));
  Normalise(r);
  return r;
}

uint32_t CDx9ShaderGen::GetViewNormal() {
  uint32_t& r = m_temp[T_VIEW_NORMAL];
  if (r != NONE)
    return r;
  if (m_skinning) {
    uint32_t w = GetWorldNormal();
    uint32_t v = GetConstant(DX_VSC_VIEW, 3);
    r          = AllocTemp();
    Emit(OP_M3X3, r, MXYZ, S(w), S(v));
  } else {
    uint32_t wv = GetConstant(DX_VSC_WORLD_VIEW, 3);
    r           = AllocTemp();
    Emit(OP_M3X3, r, MXYZ, S(NormalSource()), S(wv));
  }
  Normalise(r);
  return r;
}

uint32_t CDx9ShaderGen::GetTangentNormal() {
  uint32_t& r = m_temp[T_TANGENT_NORMAL];
  if (r != NONE)
    return r;
  r = AllocTemp();
  // In tangent space the normal is the constant z axis. Two moves are used because vertex shader
  // 1.1 can read only one constant register per instruction, and the two literals may land in
  // different ones.
  Emit(OP_MOV, r, MXY, S(GetLiteral(0.0f)));
  Emit(OP_MOV, r, MZW, S(GetLiteral(1.0f)));
  return r;
}

// Unit vector from the vertex towards the camera in world space.
uint32_t CDx9ShaderGen::GetWorldEyeDir() {
  uint32_t& r = m_temp[T_EYE_WORLD];
  if (r != NONE)
    return r;
  uint32_t w   = GetWorldPosition();
  uint32_t cam = GetConstant(DX_VSC_CAMERA_POSITION, 1);
  r            = AllocTemp();
  Emit(OP_ADD, r, MXYZ, S(cam), Neg(w));
  Normalise(r);
  return r;
}

uint32_t CDx9ShaderGen::GetViewEyeDir() {
  uint32_t& r = m_temp[T_EYE_VIEW];
  if (r != NONE)
    return r;
  uint32_t v = GetViewPosition();
  r          = AllocTemp();
  // The camera is the origin of view space, so the direction to it is the negated position.
  // Normalise is not used because the cached position must stay intact.
  Emit(OP_DP3, r, MW, S(v), S(v));
  Emit(OP_RSQ, r, MW, S(r, SW));
  Emit(OP_MUL, r, MXYZ, Neg(v), S(r, SW));
  return r;
}

uint32_t CDx9ShaderGen::GetTangentEyeDir() {
  uint32_t& r = m_temp[T_EYE_TANGENT];
  if (r != NONE)
    return r;
  uint32_t e = GetWorldEyeDir();
  r          = AllocTemp();
  ToTangent(r, S(e), true);
  return r;
}

// Half-way vector between the eye and directional light 0. The constant holds the direction the
// light travels in, so subtracting it adds the direction towards the light.
uint32_t CDx9ShaderGen::GetWorldHalfAngle() {
  uint32_t& r = m_temp[T_HALF_WORLD];
  if (r != NONE)
    return r;
  uint32_t e = GetWorldEyeDir();
  uint32_t l = GetConstant(DX_VSC_DIR_DIR0, 1);
  r          = AllocTemp();
  Emit(OP_ADD, r, MXYZ, S(e), Neg(l));
  Normalise(r);
  return r;
}

uint32_t CDx9ShaderGen::GetViewHalfAngle() {
  uint32_t& r = m_temp[T_HALF_VIEW];
  if (r != NONE)
    return r;
  uint32_t h = GetWorldHalfAngle();
  uint32_t v = GetConstant(DX_VSC_VIEW, 3);
  r          = AllocTemp();
  Emit(OP_M3X3, r, MXYZ, S(h), S(v));
  Normalise(r);
  return r;
}

uint32_t CDx9ShaderGen::GetTangentHalfAngle() {
  uint32_t& r = m_temp[T_HALF_TANGENT];
  if (r != NONE)
    return r;
  uint32_t h = GetWorldHalfAngle();
  r          = AllocTemp();
  ToTangent(r, S(h), false);
  return r;
}

uint32_t CDx9ShaderGen::GetObjectLightDir() {
  uint32_t& r = m_temp[T_LIGHT_OBJECT];
  if (r != NONE)
    return r;
  uint32_t s = AllocTemp();
  // The copy is needed because WorldToObject reads a matrix constant in the same instructions, and
  // vertex shader 1.1 allows one constant register per instruction.
  Emit(OP_MOV, s, MALL, S(GetConstant(DX_VSC_DIR_DIR0, 1)));
  // WorldToObject allocates the result, which is cached here and so not freed. Only the copy is.
  r = WorldToObject(Neg(s));
  FreeTemp(s);
  return r;
}

uint32_t CDx9ShaderGen::GetTangentLightDir() {
  uint32_t& r = m_temp[T_LIGHT_TANGENT];
  if (r != NONE)
    return r;
  uint32_t l = GetConstant(DX_VSC_DIR_DIR0, 1);
  r          = AllocTemp();
  // Copies the constant to a temporary for the same reason as in GetObjectLightDir, here straight
  // into the result register.
  Emit(OP_MOV, r, MALL, S(l));
  ToTangent(r, Neg(r), false);
  return r;
}

uint32_t CDx9ShaderGen::GetWorldLightDir() {
  uint32_t& r = m_temp[T_LIGHT_WORLD];
  if (r != NONE)
    return r;
  uint32_t l = GetConstant(DX_VSC_DIR_DIR0, 1);
  r          = AllocTemp();
  Emit(OP_MOV, r, MALL, S(l));
  Emit(OP_MOV, r, MALL, Neg(r));
  return r;
}

// Runs the stages in a fixed order and returns false if any of them failed. On failure the arrays
// may hold a partial stream and must not be used. When the check below rejects the input, they are
// left untouched.
bool CDx9ShaderGen::Generate(uint32_t count, const uint32_t* descriptors) {
  // Bits 8 to 11 of the format hold the number of texture coordinate sets. Eight sets take v7 to
  // v14.
  uint32_t sets = (m_fvf >> 8) & 0xF;
  if (count > DX_TEXGEN_MAX || sets > 8) {
    Fail("too many descriptors or texture sets", count > DX_TEXGEN_MAX ? count : sets);
    return false;
  }
  m_tokens->SetCount(0);
  m_tokens->Reserve(512, 0);
  m_map->SetCount(0);
  m_tokens->Add(VERSION_VS_1_1);

  Declare(USE_POSITION, 0, V(0));
  if (m_skinning)
    Declare(USE_BLENDINDICES, 0, V(1));
  if (m_fvf & (DX_FVF_NORMAL | DX_FVF_TANGENT_FRAME))
    Declare(USE_NORMAL, 0, V(2));
  if (m_fvf & (DX_FVF_TANGENT | DX_FVF_TANGENT_FRAME))
    Declare(USE_TANGENT, 0, V(3));
  if (m_fvf & (DX_FVF_BITANGENT | DX_FVF_TANGENT_FRAME))
    Declare(USE_BINORMAL, 0, V(4));
  if (m_fvf & DX_FVF_DIFFUSE)
    Declare(USE_COLOR, 0, V(5));
  for (uint32_t i = 0; i < sets; ++i)
    Declare(USE_TEXCOORD, i, V(7 + i));

  if (m_skinning) {
    // The group index arrives as a colour channel (index / 255); 768 turns it
    // into the offset of the group's first bone row, three rows a bone.
    uint32_t t = AllocTemp();
    // 768 / 255 is slightly above 3, and the move to a0 rounds down: group 10 gives 30.12 and so
    // row 30. The excess stays below one up to group 84 (252.99). This must come before any use of
    // the bone rows.
    Emit(OP_MUL, t, MX, S(V(1), SZ), S(GetLiteral(768.0f)));
    Emit(OP_MOV, A0, MX, S(t, SX));
    FreeTemp(t);
  }

  if (m_fvf & DX_FVF_TANGENT_FRAME) {
    m_frame  = true;
    m_frameT = AllocTemp();
    m_frameB = AllocTemp();
    m_frameN = AllocTemp();
    // Both literals are taken here, while the pool holds at most one value, so they share the
    // first literal register. The MADs below read both in one instruction, which vertex shader 1.1
    // permits only from a single constant register.
    uint32_t two    = GetLiteral(2.0f);
    uint32_t minus1 = GetLiteral(-1.0f);
    // Expands the packed range 0..1 to -1..1: 0.75 becomes 0.5.
    Emit(OP_MAD, m_frameT, MXYZ, S(V(3)), S(two), S(minus1));
    Emit(OP_MAD, m_frameB, MXYZ, S(V(4)), S(two), S(minus1));
    Emit(OP_MAD, m_frameN, MXYZ, S(V(2)), S(two), S(minus1));
  }

  bool projected = false;
  // Has to be known before the position is written, as output registers cannot be read back. The
  // comparison is the same exact match that EmitTexGen uses, so T_OPOS is set whenever it is read.
  for (uint32_t i = 0; i < count; ++i)
    projected |= descriptors[i] == DX_TEXGEN_PROJECTED;
  // Position comes first because GetViewDepth counts on the cached world position of skinned
  // vertices.
  EmitPosition(projected);
  EmitLighting();
  if (count)
    EmitTexGen(count, descriptors);
  EmitFog();
  m_tokens->Add(END);
  FinishConstants();
  return !m_failed;
}

void CDx9ShaderGen::EmitPosition(bool projected) {
  uint32_t input, matrix;
  if (m_skinning) {
    input  = GetWorldPosition();
    matrix = GetConstant(DX_VSC_VIEW_PROJ, 4);
  } else {
    input  = V(0);
    matrix = GetConstant(DX_VSC_WORLD_VIEW_PROJ, 4);
  }
  // Without a projected coordinate the clip position goes straight to the output, saving a
  // temporary and a move.
  if (!projected) {
    Emit(OP_M4X4, OPOS, MALL, S(input), S(matrix));
    return;
  }
  uint32_t p = AllocTemp();
  Emit(OP_M4X4, p, MALL, S(input), S(matrix));
  Emit(OP_MOV, OPOS, MALL, S(p));
  // Keeps the clip position alive for EmitTexGen.
  m_temp[T_OPOS] = p;
}

void CDx9ShaderGen::EmitFog() {
  switch ((m_key >> DX_VSKEY_HAZE_SHIFT) & 3) {
    case 0: {
      // Linear fog: HP.w - z * HP.z. With HP.z = 0.01, HP.w = 1.2 and a depth of 50 the result is
      // 0.7.
      uint32_t z  = GetViewDepth();
      uint32_t hp = GetConstant(DX_VSC_HAZE_PARAMS, 1);
      Emit(OP_MAD, OFOG, MALL, Neg(z, SZ), S(hp, SZ), S(hp, SW));
      // GetViewDepth may have returned the shared view position, which must not be freed here.
      if (z != m_temp[T_VIEW_POS])
        FreeTemp(z);
      break;
    }
    case 1: {
      // fog = max(min(HP.w - z HP.z, HH.w - world z HH.z), 1 - z HH.y)
      uint32_t w  = GetWorldPosition();
      uint32_t hp = GetConstant(DX_VSC_HAZE_PARAMS, 1);
      uint32_t hh = GetConstant(DX_VSC_HAZE_HEIGHT, 1);
      uint32_t z  = GetViewDepth();
      uint32_t d  = AllocTemp();
      Emit(OP_MAD, d, MX, Neg(z, SZ), S(hp, SZ), S(hp, SW));
      Emit(OP_MAD, d, MY, Neg(w, SZ), S(hh, SZ), S(hh, SW));
      // The 1 goes through d.w because the next MAD already reads HH, and a literal would be a
      // second constant register in the same instruction.
      Emit(OP_MOV, d, MW, S(GetLiteral(1.0f)));
      Emit(OP_MAD, d, MZ, Neg(z, SZ), S(hh, SY), S(d, SW));
      Emit(OP_MIN, d, MX, S(d, SX), S(d, SY));
      Emit(OP_MAX, OFOG, MALL, S(d, SX), S(d, SZ));
      FreeTemp(d);
      if (z != m_temp[T_VIEW_POS])
        FreeTemp(z);
      break;
    }
    // This program leaves the fog output unwritten.
    case 2:
      break;
    default:
      Fail("fog program", 3);
      break;
  }
}

// Writes the colour outputs: oD0 for diffuse, oD1 for dual. The accumulators live in m_temp only
// while the light emitters run and are released at the end.
void CDx9ShaderGen::EmitLighting() {
  bool diffuse = m_key & DX_VSKEY_DIFFUSE;
  bool dual    = m_key & DX_VSKEY_DUAL;
  if (!diffuse && !dual)
    return;
  if ((m_key & DX_VSKEY_FACING) && m_temp[T_FACING] == NONE) {
    uint32_t n = GetWorldNormal();
    uint32_t e = GetWorldEyeDir();
    uint32_t f = AllocTemp();
    // Cosine between the normal and the eye direction, negative when the normal points away from
    // the viewer. The light emitters take its presence in m_temp as the sign to use it.
    Emit(OP_DP3, f, MX, S(e), S(n));
    m_temp[T_FACING] = f;
  }
  if (m_fvf & DX_FVF_DIFFUSE) {
    // Vertex colours replace lighting.
    if (diffuse)
      Emit(OP_MOV, REG_COLOR | 0, MALL, S(V(5)));
    if (dual)
      Emit(OP_MOV, REG_COLOR | 1, MALL, S(V(5)));
    return;
  }
  // Without a normal no light can be evaluated, so the outputs become plain white and the ambient
  // colour is not applied.
  if (!(m_fvf & (DX_FVF_NORMAL | DX_FVF_TANGENT_FRAME))) {
    if (diffuse)
      Emit(OP_MOV, REG_COLOR | 0, MALL, S(GetLiteral(1.0f)));
    if (dual)
      Emit(OP_MOV, REG_COLOR | 1, MALL, S(GetLiteral(1.0f)));
    return;
  }
  uint32_t a    = GetConstant(DX_VSC_LIGHT_AMBIENT, 1);
  uint32_t zero = GetLiteral(0.0f);
  uint32_t l = NONE, d = NONE;
  if (diffuse)
    l = AllocTemp();
  if (dual)
    d = AllocTemp();
  // Ambient must be counted once. With both outputs it goes into the dual accumulator and the
  // diffuse one starts at zero; with one output it goes there.
  if (diffuse && dual) {
    Emit(OP_MOV, l, MALL, S(zero));
    Emit(OP_MOV, d, MALL, S(a));
  } else {
    Emit(OP_MOV, diffuse ? l : d, MALL, S(a));
  }
  // EmitDirLights, EmitPointLights and the output functions find their accumulators through these
  // slots, so they must be set before the calls.
  m_temp[T_LIGHT_ACCUM]      = l;
  m_temp[T_LIGHT_ACCUM_DUAL] = d;
  uint32_t dirs   = m_key & DX_VSKEY_DIR_MASK;
  uint32_t points = (m_key >> DX_VSKEY_POINT_SHIFT) & 7;
  if (dirs)
    EmitDirLights(dirs, m_key >> 8);
  if (points)
    EmitPointLights(points, dual);
  if (dual)
    EmitDualLightOutput(dirs + points, diffuse);
  else
    EmitLightOutput();
  if (diffuse)
    FreeTemp(l);
  if (dual)
    FreeTemp(d);
  m_temp[T_LIGHT_ACCUM] = m_temp[T_LIGHT_ACCUM_DUAL] = NONE;
}

// flags: the key's bits from 8 on (diffuse, dual, facing, half-Lambert, halve).
void CDx9ShaderGen::EmitDirLights(uint32_t count, uint32_t flags) {
  bool     diffuse = flags & (DX_VSKEY_DIFFUSE >> 8);
  bool     dual    = flags & (DX_VSKEY_DUAL >> 8);
  uint32_t n       = GetWorldNormal();
  uint32_t c       = AllocTemp();
  uint32_t zero    = GetLiteral(0.0f);
  // Light 0 belongs to the diffuse accumulator, so with the dual output alone it is left out.
  for (uint32_t i = diffuse ? 0 : 1; i < count; ++i) {
    uint32_t ld = GetConstant(DX_VSC_DIR_DIR0 + i, 1);
    uint32_t cd = GetConstant(DX_VSC_DIR_DIFFUSE0 + i, 1);
    // Negated because the constant holds the direction the light travels in.
    Emit(OP_DP3, c, MX, S(n), Neg(ld));
    if (flags & (DX_VSKEY_HALF_LAMBERT >> 8)) {
      uint32_t half = GetLiteral(0.5f);
      // Maps the cosine from -1..1 to 0..1 and squares it: -0.5 becomes 0.25, then 0.0625, while 1
      // stays 1.
      Emit(OP_MAD, c, MX, S(c, SX), S(half), S(half));
      Emit(OP_MUL, c, MX, S(c, SX), S(c, SX));
    }
    // With facing, the product is positive when light and viewer are on the same side of the
    // surface: -0.5 * -0.8 = 0.4. On opposite sides it is negative and is not clamped, which
    // EmitDualLightOutput makes use of.
    if (m_temp[T_FACING] != NONE)
      Emit(OP_MUL, c, MX, S(c, SX), S(m_temp[T_FACING], SX));
    else
      Emit(OP_MAX, c, MX, S(c, SX), S(zero));
    // With both outputs light 0 goes to the diffuse accumulator and the rest to the dual one. With
    // one output all emitted lights share its accumulator.
    uint32_t t = dual && i > 0 ? m_temp[T_LIGHT_ACCUM_DUAL] : m_temp[T_LIGHT_ACCUM];
    Emit(OP_MAD, t, MALL, S(c, SX), S(cd), S(t));
  }
  FreeTemp(c);
}

// Adds point lights to the dual accumulator if there is one, otherwise to the diffuse one. The
// intensity is cosine * p.w / distance, cut off at the range q.w. With p.w = 2 and a distance of 4
// the cosine is halved.
void CDx9ShaderGen::EmitPointLights(uint32_t count, bool dual) {
  uint32_t w    = GetWorldPosition();
  uint32_t n    = GetWorldNormal();
  uint32_t c    = AllocTemp();
  uint32_t e    = AllocTemp();
  uint32_t g    = AllocTemp();
  uint32_t zero = GetLiteral(0.0f);
  uint32_t o    = dual ? m_temp[T_LIGHT_ACCUM_DUAL] : m_temp[T_LIGHT_ACCUM];
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t p = GetConstant(DX_VSC_PT_POS0 + i, 1);
    uint32_t q = GetConstant(DX_VSC_PT_DIFFUSE0 + i, 1);
    Emit(OP_ADD, g, MALL, S(p), Neg(w));
    Normalise(g);  // g.w = 1 / distance
    Emit(OP_DP3, e, MALL, S(n), S(g));
    if (m_temp[T_FACING] != NONE)
      Emit(OP_MUL, e, MALL, S(e), S(m_temp[T_FACING], SX));
    else
      Emit(OP_MAX, e, MALL, S(e), S(zero));
    // Uses 1 / distance for the falloff. It must precede the RCP, which overwrites g.w with the
    // distance itself for the range test.
    Emit(OP_MUL, e, MALL, S(e), S(g, SW));
    Emit(OP_RCP, g, MW, S(g, SW));
    Emit(OP_MUL, e, MALL, S(e), S(p, SW));
    Emit(OP_SLT, c, MX, S(g, SW), S(q, SW));  // nothing at or beyond the range
    Emit(OP_MUL, e, MALL, S(e), S(c, SX));
    Emit(OP_MAD, o, MALL, S(e), S(q), S(o));
  }
  FreeTemp(c);
  FreeTemp(e);
  FreeTemp(g);
}

void CDx9ShaderGen::EmitLightOutput() {
  uint32_t l = m_temp[T_LIGHT_ACCUM];
  if (m_key & DX_VSKEY_HALVE)
    Emit(OP_MUL, REG_COLOR | 0, MXYZ, S(l), S(GetLiteral(0.5f)));
  else
    Emit(OP_MOV, REG_COLOR | 0, MXYZ, S(l));
  // Alpha is written separately because the accumulator's w has collected the w of the light
  // constants, such as a point light's range.
  Emit(OP_MOV, REG_COLOR | 0, MW, S(GetLiteral(1.0f)));
}

// oD0 = L plus the negative part of D; oD1 = D.
void CDx9ShaderGen::EmitDualLightOutput(uint32_t total, bool diffuse) {
  bool     halve = m_key & DX_VSKEY_HALVE;
  uint32_t l     = m_temp[T_LIGHT_ACCUM];
  uint32_t d     = m_temp[T_LIGHT_ACCUM_DUAL];
  if (diffuse) {
    if (total == 1) {
      if (halve)
        Emit(OP_MUL, REG_COLOR | 0, MALL, S(l), S(GetLiteral(0.5f)));
      else
        Emit(OP_MOV, REG_COLOR | 0, MALL, S(l));
    } else {
      uint32_t s = AllocTemp();
      // Colour outputs are clamped to 0..1, so a negative D would be lost in oD1. Its negative
      // part is moved to oD0 instead: L = 0.6 and D = -0.2 give oD0 = 0.4. A positive D adds
      // nothing here.
      Emit(OP_MIN, s, MALL, S(d), S(GetLiteral(0.0f)));
      if (halve) {
        Emit(OP_ADD, s, MALL, S(l), S(s));
        Emit(OP_MUL, REG_COLOR | 0, MALL, S(s), S(GetLiteral(0.5f)));
      } else {
        Emit(OP_ADD, REG_COLOR | 0, MALL, S(l), S(s));
      }
      FreeTemp(s);
    }
  }
  if (halve)
    Emit(OP_MUL, REG_COLOR | 1, MXYZ, S(d), S(GetLiteral(0.5f)));
  else
    Emit(OP_MOV, REG_COLOR | 1, MXYZ, S(d));
  Emit(OP_MOV, REG_COLOR | 1, MW, S(GetLiteral(1.0f)));
}

// r must be a different register from a and n, because the first instruction overwrites all of r
// while both are still needed by the last.
void CDx9ShaderGen::EmitReflect(uint32_t r, uint32_t a, uint32_t n) {
  // r = 2 (a.n) n - a
  Emit(OP_DP3, r, MALL, Neg(a), S(n));
  Emit(OP_ADD, r, MALL, S(r), S(r));
  Emit(OP_MAD, r, MXYZ, Neg(r), S(n), Neg(a));
}

// Turns each descriptor into one texture coordinate or colour output: choose a source vector, then
// optionally reflect, map, transform and write it. Outputs are numbered by separate counters, so
// colour descriptors do not use up texture coordinates.
void CDx9ShaderGen::EmitTexGen(uint32_t count, const uint32_t* descriptors) {
  uint32_t tex = 0, color = 0;
  uint32_t sets = (m_fvf >> 8) & 0xF;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t desc = descriptors[i];
    // An unused entry still takes an output, so the coordinates after it keep their numbers.
    if (desc == DX_TEXGEN_UNUSED) {
      Emit(OP_MOV, REG_TEXOUT | tex++, MXY, S(GetLiteral(0.0f)));
      continue;
    }
    bool     toColor = desc & DX_TEXGEN_COLOR;
    if (toColor && color >= 2) {
      LogMsg(2, "Unhandled colour output %u.\n", color);
      continue;
    }
    uint32_t coord = desc & 0xF, space = (desc >> 4) & 0xF;
    uint32_t comps = desc & DX_TEXGEN_FOUR ? 4 : desc & DX_TEXGEN_THREE ? 3 : 2;
    // a is the current source, own the temporary this iteration must free. Cached producer results
    // are never put in own, as later descriptors and the fog may still read them.
    uint32_t a = NONE, own = NONE;
    bool     three = false;
    if (coord < 8) {
      // Reading an undeclared input register is not allowed, so a set the vertex lacks yields zero
      // and the remaining flags of the descriptor are ignored.
      if (coord >= sets) {
        if (toColor)
          Emit(OP_MOV, REG_COLOR | color++, MALL, S(GetLiteral(0.0f)));
        else
          Emit(OP_MOV, REG_TEXOUT | tex++, MXY, S(GetLiteral(0.0f)));
        continue;
      }
      a = V(7 + coord);
    } else if (coord == DX_TEXGEN_PROJECTED && desc == DX_TEXGEN_PROJECTED) {
      // (z / w, 1 / w) of the clip position
      uint32_t p = m_temp[T_OPOS];
      a = own = AllocTemp();
      // 1 / w has to be in y before x can use it. A clip z of 3 and w of 4 give (0.75, 0.25).
      Emit(OP_RCP, a, MY, S(p, SW));
      Emit(OP_MUL, a, MX, S(p, SZ), S(a, SY));
    } else if (coord < DX_TEXGEN_PROJECTED && space < 4) {
      switch (coord << 4 | space) {
        case 0x81: a = GetTangentEyeDir(), three = true; break;
        case 0x82: a = GetViewEyeDir(); break;
        case 0x83: a = GetWorldEyeDir(); break;
        case 0x91: a = GetTangentHalfAngle(), three = true; break;
        case 0x92: a = GetViewHalfAngle(), three = true; break;
        case 0x93: a = GetWorldHalfAngle(), three = true; break;
        case 0xA0: a = GetObjectLightDir(), three = true; break;
        case 0xA1: a = GetTangentLightDir(), three = true; break;
        case 0xA3: a = GetWorldLightDir(), three = true; break;
        case 0xB0: a = NormalSource(); break;
        case 0xB1: a = GetTangentNormal(); break;
        case 0xB2: a = GetViewNormal(); break;
        case 0xB3: a = GetWorldNormal(); break;
        case 0xC0: case 0xC1: a = V(0); break;
        case 0xC2: a = GetViewPosition(); break;
        case 0xC3: a = GetWorldPosition(); break;
        default: break;
      }
    }
    if (a == NONE) {
      // Coordinates 14 and 15, 13 with other bits, spaces past 3 and the
      // pairs without a producer.
      LogMsg(2, "Unhandled vector / space combination %u, %u.\n", coord, space);
      a = GetLiteral(0.0f);
    }
    // Sources flagged as three-component need z as well, so the default of two is raised.
    if (three && comps == 2)
      comps = 3;

    if (desc & DX_TEXGEN_REFLECT) {
      if (space < 4) {
        uint32_t r = AllocTemp();
        uint32_t n = space == 0 ? V(0) : space == 1 ? GetTangentNormal() : space == 2 ? GetViewNormal()
                                                                                      : GetWorldNormal();
        EmitReflect(r, a, n);
        if (own != NONE)
          FreeTemp(own);
        a = own = r;
      } else {
        LogMsg(2, "Unhandled reflection in space %u.\n", space);
        if (own != NONE)
          FreeTemp(own);
        own = NONE;
        a   = GetLiteral(0.0f);
      }
    }
    if (desc & DX_TEXGEN_MAP) {
      uint32_t r    = AllocTemp();
      uint32_t half = GetLiteral(0.5f);
      // Maps -1..1 to texture space with y flipped: (-1, 1) becomes (0, 0) and (1, -1) becomes (1,
      // 1).
      Emit(OP_MAD, r, MX, S(a, SX), S(half), S(half));
      Emit(OP_MAD, r, MY, Neg(a, SY), S(half), S(half));
      if (own != NONE)
        FreeTemp(own);
      a = own = r;
      comps   = 2;
    }
    if (desc & (DX_TEXGEN_XFORM_2D | DX_TEXGEN_XFORM_3D)) {
      // The matrix is chosen by descriptor index, not by output number, so unused and colour
      // entries also count.
      uint32_t t   = GetConstant(DX_VSC_TEX_TRANS0 + i, 3);
      uint32_t one = GetLiteral(1.0f);
      uint32_t w   = AllocTemp();
      uint32_t y   = AllocTemp();
      if (desc & DX_TEXGEN_XFORM_2D) {
        // Expands the source to (x, y, 1, 1). The third and fourth elements of each row therefore
        // both act as offsets. If both transform flags are set, this form wins.
        Emit(OP_MOV, w, MXY, S(a));
        Emit(OP_MOV, w, MZW, S(one));
        comps = 2;
      } else {
        Emit(OP_MOV, w, MXYZ, S(a));
        Emit(OP_MOV, w, MW, S(one));
      }
      Emit(OP_DP4, y, MX, S(w), S(t));
      Emit(OP_DP4, y, MY, S(w), S(t + 1));
      if (comps > 2)
        Emit(OP_DP4, y, MZW, S(w), S(t + 2));
      FreeTemp(w);
      if (own != NONE)
        FreeTemp(own);
      a = own = y;
    }
    if (toColor) {
      uint32_t half = GetLiteral(0.5f);
      // Packs -1..1 into the 0..1 range of a colour output: -1 becomes 0 and 0 becomes 0.5.
      Emit(OP_MAD, REG_COLOR | color++, MALL, S(a, desc & DX_TEXGEN_SWIZZLE ? SWYZX : SID), S(half), S(half));
    } else {
      Emit(OP_MOV, REG_TEXOUT | tex++, comps == 4 ? MALL : comps == 3 ? MXYZ : MXY, S(a));
    }
    if (own != NONE)
      FreeTemp(own);
  }
}

}  // namespace

// Shader-side names of the constants, sized by DX_VSC_COUNT. When an id is added a name must be
// added too, or the last entries become null pointers.
const char* const g_dxShaderConstantNames[DX_VSC_COUNT] = {
    "grProjection", "grView", "grViewProj", "grWorld", "grWorldView", "grWorldViewProj", "grLightAmbient",
    "grLightDirDiffuse0", "grLightDirDiffuse1", "grLightDirDiffuse2", "grLightDirDiffuse3",
    "grLightDirDiffuse4", "grLightDirDiffuse5", "grLightDirDiffuse6", "grLightDirDiffuse7", "grLightDirDir0",
    "grLightDirDir1", "grLightDirDir2", "grLightDirDir3", "grLightDirDir4", "grLightDirDir5", "grLightDirDir6",
    "grLightDirDir7", "grLightPtDiffuse0", "grLightPtDiffuse1", "grLightPtDiffuse2", "grLightPtDiffuse3",
    "grLightPtDiffuse4", "grLightPtDiffuse5", "grLightPtDiffuse6", "grLightPtDiffuse7", "grLightPtPos0",
    "grLightPtPos1", "grLightPtPos2", "grLightPtPos3", "grLightPtPos4", "grLightPtPos5", "grLightPtPos6",
    "grLightPtPos7", "grTexTrans0", "grTexTrans1", "grTexTrans2", "grTexTrans3", "grTexTrans4", "grTexTrans5",
    "grTexTrans6", "grTexTrans7", "grCameraPosition", "grModelColor", "grTime", "grHazeColor", "grHazeHeight",
    "grHazeParams", "grBones",
};

// Entry point: runs a generator that lives for this call and writes into the caller's arrays. The
// results are valid only if it returns true.
bool IDxShaderGenerate(CArray<uint32_t>* tokens, CArray<uint32_t>* constantMap, uint32_t key, uint32_t fvf,
                       uint32_t descriptorCount, const uint32_t* descriptors, uint32_t paletteSize) {
  CDx9ShaderGen gen(tokens, constantMap, key, fvf, paletteSize);
  return gen.Generate(descriptorCount, descriptors);
}
