#pragma once
// Binary material shaders, the Windows-free half: checking a material's
// 'DX9S' chunk (records, state blocks, shader token streams) before the
// back end hands any of it to the device, reading its records once checked,
// choosing the technique and building a pass's sampler blocks.
//
// A chunk that fails a check is refused as a whole with a result other than
// kOk: the back end logs "Invalid shader data for %u." and draws the
// material with a stage program instead.

#include <cstdint>

enum class DxShbinResult : uint8_t {
  kOk,
  kTruncated,         // header or chunk runs past the bytes given
  kBadChunkId,        // not "DX9S"
  kArrayOutside,      // an offset array or list runs outside the chunk
  kRecordOutside,     // a record runs outside the chunk
  kBlockOutside,      // a state block runs outside the chunk
  kBadBlock,          // word count does not match the block's masks
  kNameOutside,       // a name starts outside or is not terminated inside
  kBadSamplerIndex,   // a pass names a sampler record that does not exist
  kBadShaderIndex,    // a pixel shader index at or past the shader count
  kWrongShaderKind,   // a pass's pixel shader is a vertex shader or the reverse
  kBlobOutside,       // a shader blob or its parts run outside the chunk or blob
  kNoTokens,          // a shader with a token count of 0
  kBadConstant,       // a constant word with a register count of 0
  kBadTag,            // a technique without "TECH" or a pass without "PASS"
  kTooManyCoords,     // more than 7 texture coordinates
  kBadVersion,        // a version token that is not vs/ps 1.1 to 3.0
  kBadInstruction,    // an unknown opcode or an instruction past the tokens
  kNoEndToken,        // the end token is missing or not the last token
  // Checks of a pass against the device, made when it is loaded.
  kTooManySamplers,   // more than 7 samplers
  kStateWithoutDefault,
  kRegisterPastLimit, // a constant's registers run past the device's
  kVersionPastDevice, // a pass shader the device cannot run
};
const char* DxShbinResultName(DxShbinResult result);

// Shader versions as major * 256 + minor.
constexpr uint32_t DxShaderVersion(uint32_t major, uint32_t minor) { return major << 8 | minor; }

// Token stream of one shader: version token, instructions and comments, the
// end token last. `pixel` and `version` are set on success.
DxShbinResult DxShbinWalkTokens(const uint32_t* tokens, uint32_t count, bool* pixel, uint32_t* version);
// The same over little-endian bytes as they lie in the chunk.
DxShbinResult DxShbinWalkTokenBytes(const uint8_t* tokens, uint32_t count, bool* pixel, uint32_t* version);

// Checks the whole chunk: `data` holds `bytes` bytes starting at the chunk id.
DxShbinResult DxShbinValidate(const uint8_t* data, uint32_t bytes);

// Readers of a chunk that DxShbinValidate accepted. Indices must be in range.
struct DxShbinChunk {
  const uint8_t* data;
  uint32_t       samplerCount;
  uint32_t       shaderCount;
  uint32_t       techniqueCount;
};
struct DxShbinSampler {
  uint32_t       layer;
  uint32_t       words;  // 0 stands for the empty block
  const uint8_t* block;  // mask, then values
};
struct DxShbinShader {
  const uint8_t* blob;   // what the shader cache copies
  uint32_t       blobBytes;
  const uint8_t* tokens;
  uint32_t       tokenCount;
  uint32_t       constantCount;
  const uint8_t* constantWords;  // register | count << 16
  bool           pixel;
  uint32_t       version;
};
struct DxShbinTechnique {
  const uint8_t* record;
  const char*    name;
  uint32_t       passCount;
  uint32_t       vsVersion;
  uint32_t       psVersion;
};
struct DxShbinPass {
  uint32_t       renderWords;  // 0 stands for the empty block
  const uint8_t* renderBlock;  // two masks, then values
  uint32_t       samplerCount;
  const uint8_t* samplerList;  // one sampler record index per sampler
  uint32_t       pixelShader;
  uint32_t       vertexShader;  // at or past the shader count: generated
  uint32_t       coordCount;
  const uint8_t* coordWords;
  const uint8_t* transformWords;
  uint32_t       keyBits;
  uint32_t       flags;
};
DxShbinChunk     DxShbinOpen(const uint8_t* data);
DxShbinSampler   DxShbinGetSampler(const DxShbinChunk& chunk, uint32_t index);
DxShbinShader    DxShbinGetShader(const DxShbinChunk& chunk, uint32_t index);
DxShbinTechnique DxShbinGetTechnique(const DxShbinChunk& chunk, uint32_t index);
DxShbinPass      DxShbinGetPass(const DxShbinTechnique& technique, uint32_t index);
uint32_t         DxShbinWord(const uint8_t* at, uint32_t index);

// Defaults of the device states that blocks may leave out; kNoDefault for a
// state a block must not set. Stage states depend on the stage.
constexpr uint32_t kDxNoDefault = 0xFFFFFFFF;
uint32_t DxRenderStateDefault(uint32_t state);
uint32_t DxSamplerStateDefault(uint32_t state);
uint32_t DxStageStateDefault(uint32_t stage, uint32_t state);

// What the device allows a pass.
struct DxShbinDeviceLimits {
  uint32_t vsVersion;    // DxShaderVersion
  uint32_t psVersion;
  uint32_t vsConstants;  // float constant registers
  uint32_t psConstants;
};
constexpr uint32_t kDxShbinMaxSamplers = 7;
// A pass of a checked chunk against the device: at most 7 samplers, blocks
// that set only states with defaults, constants inside the device's
// registers and shaders the device runs.
DxShbinResult DxShbinCheckPass(const DxShbinChunk& chunk, const DxShbinPass& pass, const DxShbinDeviceLimits& limits);

// The technique drawn at shader detail `detail` (0 turns binary shaders off)
// on a device running the versions given; -1 for none. A technique name not
// starting with 'h', 'm' or 'l' is taken at once and sets *badName.
int32_t DxShbinChooseTechnique(const DxShbinChunk& chunk, uint32_t detail, uint32_t vsVersion, uint32_t psVersion,
                               bool* badName);

// The anisotropy level of the sampler upgrade: 16, 8 or 4 from the device's
// anisotropy bits 0x8, 0x4, 0x2 when anisotropic filtering is on, else 0.
uint32_t DxShbinAnisotropyLevel(bool anisotropicOn, uint32_t anisotropyBits);
// Words of a pass's sampler-block array at most: the count, one offset per
// sampler, then every block with room for three more states.
uint32_t DxShbinSamplerArrayWords(const DxShbinChunk& chunk, const DxShbinPass& pass);
// Builds the array into `out` (DxShbinSamplerArrayWords words): sampler
// count c, c offsets counted in words from the array start, then the blocks.
// With `level` not 0 the blocks are upgraded to anisotropic filtering up to
// the first one that asks for point filtering, no mip filtering or more
// anisotropy than the level; that one and the rest stay as they are.
// Returns the words written.
uint32_t DxShbinBuildSamplerArray(const DxShbinChunk& chunk, const DxShbinPass& pass, uint32_t level, uint32_t* out);

// What a loaded pass keeps beside its blocks.
// Cull mode (1 none, 2 clockwise, 3 counter-clockwise): the material's flags
// 0x4, 0x8, 0x10 win over the pass's flags 0x1 and 0x2.
uint32_t DxShbinCullMode(uint32_t materialFlags, uint32_t passFlags);
// A pass's transform word through the material's transform table: -1 stays
// -1 and so does a slot past the table; 0x100 (perturbation) is kept.
uint32_t DxShbinTransformWord(uint32_t word, uint32_t tableCount, const uint32_t* table);
// The key bits of the pass's generated vertex shader, with halved output
// colours for materials with flag 0x1000.
uint32_t DxShbinKeyBits(uint32_t passKeyBits, uint32_t materialFlags);
// The fog colour a pass draws with while haze is on: black, 0xFF7F7F7F or
// white for pass flags 0x80, 0x100, 0x200, else the haze colour.
uint32_t DxShbinFogColor(uint32_t passFlags, uint32_t hazeColor);
