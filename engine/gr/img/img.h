#pragma once
// Image library: pixel formats, image memory and the conversions between
// formats. An image is an array of level pointers (level 0 the largest), a
// pixel format and the dimensions of level 0; level n is max(1, x >> n) by
// max(1, y >> n). ARGB 8888 texels lie in memory as blue, green, red, alpha.

#include <cstddef>
#include <cstdint>

typedef unsigned GrFormat;

enum : GrFormat {
  GR_FORMAT_ARGB_8888 = 0,
  GR_FORMAT_XRGB_8888 = 1,
  GR_FORMAT_ARGB_4444 = 2,
  GR_FORMAT_ARGB_1555 = 3,
  GR_FORMAT_RGB_888   = 4,
  GR_FORMAT_RGB_565   = 5,
  GR_FORMAT_RGB_555   = 6,
  GR_FORMAT_R_32F     = 7,
  GR_FORMAT_AL_88     = 8,
  GR_FORMAT_AL_44     = 9,
  GR_FORMAT_AL_8      = 10,
  GR_FORMAT_L_8       = 11,
  GR_FORMAT_A_8       = 12,
  GR_FORMAT_P_8       = 13,
  GR_FORMAT_VU_88     = 14,
  GR_FORMAT_DXT1      = 15,
  GR_FORMAT_DXT2      = 16,
  GR_FORMAT_DXT3      = 17,
  GR_FORMAT_DXT4      = 18,
  GR_FORMAT_DXT5      = 19,
  GR_FORMAT_DXTA      = 20,
  GR_FORMAT_DXTL      = 21,
  GR_FORMAT_DXTN      = 22,
  GR_FORMATS          = 23,
};

// Class flags of a format (ImgFmtClassify).
enum : uint32_t {
  IMG_FMT_COMPRESSED       = 0x1,
  IMG_FMT_PACKED_COLOR     = 0x2,
  IMG_FMT_PACKED_LUMINANCE = 0x4,
  IMG_FMT_PALETTED         = 0x8,
  IMG_FMT_COLOR            = 0x10,
  IMG_FMT_ALPHA            = 0x20,
  IMG_FMT_ALPHA_1BIT       = 0x40,
  IMG_FMT_ALPHA_GRADED     = 0x80,
  IMG_FMT_LUMINANCE        = 0x100,
  IMG_FMT_NONCOLOR_DXT     = 0x200,
  IMG_FMT_SIGNED           = 0x400,
};

enum : unsigned {
  DXT_BLOCK_CX    = 4,
  DXT_BLOCK_CY    = 4,
  MAX_LEVEL_COUNT = 13,
  IMG_PALETTE_ENTRIES = 256,
  IMG_INVERSE_BYTES   = 65537,
};

// Dimensions and block sizes.
struct Coord2u {
  uint32_t x, y;
};

struct ImgRect {
  uint32_t x0, y0, x1, y1;  // x1 and y1 exclusive
};

// Masks of the blue, green, red and alpha channels of a packed pixel.
struct ImgChannelMasks {
  uint32_t blue, green, red, alpha;
};

// Formats. Every query asserts "format < GR_FORMATS".
uint32_t         ImgFmtClassify(GrFormat format);
unsigned         ImgFmtGetBitCount(GrFormat format);
unsigned         ImgFmtGetAlphaBits(GrFormat format);
Coord2u*         ImgFmtGetBlockSize(Coord2u* out, GrFormat format);
ImgChannelMasks* ImgFmtGetMasks(ImgChannelMasks* out, GrFormat format);
const wchar_t*   ImgFmtGetName(GrFormat format);
// The first packed format (luminance when the switch is set, colour
// otherwise) with exactly these masks, or GR_FORMATS.
GrFormat         ImgFmtFindByMasks(const ImgChannelMasks& masks, unsigned luminance);
// One packed pixel (in the low bits) from one packed format to another.
uint32_t         ImgFmtConvertColor(GrFormat destFormat, GrFormat sourceFormat, uint32_t value);

// Luminance of an 8-bit triple; white gives 255.
constexpr unsigned ImgLuminance(unsigned r, unsigned g, unsigned b) {
  return (r * 14443 + g * 46649 + b * 4701) >> 16;
}

// Level counts and sizes. A requested level count of 0 means the full chain;
// any other request is cut to the full chain's length.
unsigned ImgCalcLevelCount(const Coord2u& dims);
uint64_t ImgCalcLevelSize(unsigned bitCount, const Coord2u& blockSize, const Coord2u& dims, unsigned level);
uint64_t ImgCalcFormatLevelSize(GrFormat format, const Coord2u& dims, unsigned level);

// Image blocks: one heap block holding a table of level pointers (pointer
// sized slots, max(levels + 5, 12) of them, null after the last level), an
// optional 256-entry palette, then the level data smallest level first, each
// level at a multiple of 4 from the block start. Freeing an image is one
// FREE of its block.
void** ImgMemAllocBits(unsigned bitCount, const Coord2u& blockSize, const Coord2u& dims, unsigned levels,
                       uint32_t** outPalette);
// A palette is reserved only for a paletted format; otherwise *outPalette is
// set to null.
void** ImgMemAlloc(GrFormat format, const Coord2u& dims, unsigned levels, uint32_t** outPalette);
// Six faces of equal size, no palette: six face pointers, then the faces,
// each laid out as an image block.
void*** ImgMemAllocCubeBits(unsigned bitCount, const Coord2u& blockSize, const Coord2u& dims, unsigned levels);
void*** ImgMemAllocCube(GrFormat format, const Coord2u& dims, unsigned levels);
// The block for a new level count with level 0 of dims: the same block or a
// new one (the old one freed). Levels that stay keep their data: gained
// levels are new largest levels, lost levels the largest ones.
void** ImgMemResizeBits(void** bits, unsigned bitCount, const Coord2u& blockSize, const Coord2u& dims,
                        unsigned levels);
void** ImgMemResize(void** bits, GrFormat format, const Coord2u& dims, unsigned levels);

// A block handed over by a caller, checked against what ImgMemAlloc builds.
struct ImgMemValidateArgs {
  const void* bits;
  GrFormat    format;
  Coord2u     dims;
  unsigned    levels;   // requested, as for ImgMemAlloc
  const void* palette;  // counts only for a paletted format
};
// 1 when the block is exactly what ImgMemAlloc would have built, else 0.
unsigned ImgMemValidate(const ImgMemValidateArgs& args);
unsigned ImgMemValidateCubeBits(const void* bits, unsigned bitCount, const Coord2u& blockSize, const Coord2u& dims,
                                unsigned levels);
unsigned ImgMemValidateCube(const void* bits, GrFormat format, const Coord2u& dims, unsigned levels);

// DXT blocks of 4x4 texels. Texels are 16 ARGB 8888 words, row by row.
// Alpha encodings (alphaEnc): 1 none (DXT1, one-bit transparency in the
// colour half), 2 explicit, 3 interpolated. Colour modes: 0 straight,
// 1 premultiplied by alpha (DXT2, DXT4), 2 luminance in alpha (DXTL), 3 no
// colour half (DXTA).
enum : unsigned {
  DXT_ALPHA_NONE         = 1,
  DXT_ALPHA_EXPLICIT     = 2,
  DXT_ALPHA_INTERPOLATED = 3,
  DXT_COLOR_STRAIGHT      = 0,
  DXT_COLOR_PREMULTIPLIED = 1,
  DXT_COLOR_LUMINANCE     = 2,
  DXT_COLOR_NONE          = 3,
};

void ImgDxtDecodeBlock(uint32_t texels[16], const void* block, unsigned alphaEnc, unsigned colorMode);
// Writes the block as little-endian 32-bit words, alpha half first, and
// their count (2 or 4). The texels are used as scratch.
void ImgDxtEncodeBlock(uint32_t* outWords, unsigned* outCount, uint32_t texels[16], unsigned alphaEnc,
                       unsigned colorMode);
// The alpha bytes of 16 texels from an interpolated-alpha half, and back.
void ImgDxtDecodeAlpha(uint32_t texels[16], const void* half);
void ImgDxtEncodeAlpha(void* outHalf, const uint32_t texels[16]);
// A colour half that renders one colour (0xRRGGBB) with all indices equal.
void ImgDxtSolidColorBlock(uint32_t out[2], uint32_t rgb, bool threeColorAllowed);
// An interpolated-alpha half of one alpha value (at most 255).
void ImgDxtSolidAlphaBlock(uint32_t out[2], unsigned alpha);

// Palettes: 256 ARGB 8888 entries. True when any entry is not opaque.
bool     ImgPalHasAlpha(const uint32_t* palette);
// The inverse palette (IMG_INVERSE_BYTES, owned by the caller): byte c is
// the entry nearest to the opaque RGB 565 colour c among the entries of
// alpha 128 and above; the last byte is the most transparent entry.
uint8_t* ImgPalInverseCreate(const uint32_t* palette);
void     ImgPalInverseFree(uint8_t* inverse);

// Blit flags.
enum : uint32_t {
  GR_BLT_BLEND               = 1,  // blend by the source's alpha instead of replacing
  GR_BLT_PRESERVE_DEST_ALPHA = 2,  // the destination keeps its alpha
  GR_BLT_PRESERVE_DEST_RGB   = 4,  // the destination keeps its colour
};

// Mip maps. Fills levels levelsProvided .. levelsRequested - 1, each from the
// level above, in the image's own format. pitches is null or one pitch per
// level (bytes between rows of pixels or of 4x4 blocks; 0 means packed).
void ImgMipGenerate(void* const* levels, GrFormat format, const Coord2u* dims, const int32_t* pitches,
                    unsigned levelsProvided, unsigned levelsRequested);
// Averages of ARGB 8888 texels weighted by alpha (colours of transparent
// texels do not bleed into visible ones).
uint32_t ImgMipAverage2(uint32_t t0, uint32_t t1);
uint32_t ImgMipAverage4(uint32_t t0, uint32_t t1, uint32_t t2, uint32_t t3);
// Premultiplied to straight colour, truncating.
uint32_t ImgUnpremultiply(uint32_t t);

// Stretches one half of the alpha range to the whole range on every level
// (packed levels): half 1 the low half (a < 128), 0 the high half.
void ImgUnpack(void* const* levels, GrFormat format, const Coord2u* dims, unsigned levelCount, unsigned half);

// Conversions of mip chains. bits: one pointer per level to its first
// block; pitches: one per level, or null for packed levels; palettes count
// only for P 8. passes, when given, receives 1 for a direct conversion and 2
// for one through ARGB 8888. levels: 1 to MAX_LEVEL_COUNT.
void ImgBltCalcPitches(GrFormat format, uint32_t width, unsigned levels, int32_t* pitches);
// Copies sourceRect of every source level to destPos of every destination
// level (dimensions powers of two, edges on block boundaries); destination
// areas that do not line up with the source are regenerated from the level
// above. A rectangle reaching past the source ends at its edge.
void ImgBlt(void* const* destBits, const uint32_t* destPalette, GrFormat destFormat, const Coord2u& destPos,
            const Coord2u& destDims, const int32_t* destPitches, const void* const* sourceBits,
            const uint32_t* sourcePalette, GrFormat sourceFormat, const ImgRect& sourceRect, const Coord2u& sourceDims,
            const int32_t* sourcePitches, unsigned levels, uint32_t bltFlags, unsigned* passes);
// Converts every level whole; dims is level 0 of both chains.
void ImgBltLevels(void* const* destBits, const uint32_t* destPalette, GrFormat destFormat, const int32_t* destPitches,
                  const void* const* sourceBits, const uint32_t* sourcePalette, GrFormat sourceFormat,
                  const int32_t* sourcePitches, const Coord2u& dims, unsigned levels, uint32_t bltFlags,
                  unsigned* passes);

// Colour adjusters. A matrix of three rows (new blue, green, red) of four
// columns: the weights of the old blue, green and red and a constant in
// 8-bit units. Alpha never changes, except in AL 8, whose byte is luminance
// and alpha at once. Every builder multiplies its step onto the left of the
// caller's matrix, so it applies after the earlier ones.
struct ImgAdjMatrix {
  float m[3][4];
};
void ImgAdjIdentity(ImgAdjMatrix* matrix);
// second becomes first x second: first applies after second.
void ImgAdjConcat(const ImgAdjMatrix& first, ImgAdjMatrix* second);
// A channel becomes 128 + contrast x (value - 128) + 256 x brightness.
void ImgAdjBrightnessContrast(float brightness, float contrast, ImgAdjMatrix* matrix);
// Brightnesses of blue, green and red.
void ImgAdjChannelBrightnessContrast(const float brightness[3], float contrast, ImgAdjMatrix* matrix);
// Factors of blue, green and red.
void ImgAdjScale(const float factors[3], ImgAdjMatrix* matrix);
// Turns the chroma plane by angle (radians), scales it by saturation and
// the grey axis by value.
void ImgAdjHueSaturation(float angle, float saturation, float value, ImgAdjMatrix* matrix);
// Applies the matrix to every level of an image of a colour or luminance
// format (not paletted, R 32F, A 8, VU 88, DXTA or DXTN). Entries that are
// not finite count as 0; weights are cut to +-32 and constants to +-4,096
// (channels saturate long before).
void ImgAdjApply(void* const* levels, GrFormat format, const Coord2u& dims, unsigned levelCount,
                 const ImgAdjMatrix* matrix);

// Mirrors every level in place, left to right and/or top to bottom; any
// format but DXTN (nothing happens when neither direction is asked for).
struct ImgFlipArgs {
  void* const* levels;
  GrFormat     format;
  Coord2u      dims;
  unsigned     levelCount;
  bool         flipX, flipY;
};
void ImgFlip(const ImgFlipArgs& args);

// Resamples an ARGB 8888 image (rows packed) to destDims with the cubic
// convolution kernel of parameter -sharpness (0.5 Catmull-Rom, 1.0 sharper).
// The image is a tile: taps wrap around its edges. Colour is weighted by
// alpha, so transparent texels do not bleed into visible ones.
void ImgScaleCubic(void* dest, const Coord2u& destDims, const void* source, const Coord2u& sourceDims,
                   float sharpness);

// Readers of image files refuse sides above IMG_MAX_SIDE: a full chain then
// has at most MAX_LEVEL_COUNT levels and level 0 at most 64 MiB.
enum : uint32_t { IMG_MAX_SIDE = 4096 };

template <class T>
class CArray;

// The texture container: block-compressed levels in records, blocks that a
// few bits describe (transparent, one alpha, one colour, terrain borders)
// coded as runs, the others stored raw in planes. 'ATTX' files may leave out
// the borders of 256x256 DXT2 and DXT3 terrain textures.
enum : uint32_t {
  IMG_ATEX_MAGIC = 0x58455441,  // "ATEX"
  IMG_ATTX_MAGIC = 0x58545441,  // "ATTX"
};
// Whether bytes hold a container: its block format, level 0 and the number
// of level records (at least 1, at most the full chain).
bool     ImgAtexProbe(const void* bytes, size_t byteCount, GrFormat* outFormat, Coord2u* outDims, unsigned* outLevels);
// Fills one buffer per level (the level's blocks) from a container that the
// probe accepted; levels that the data does not hold are left as they are.
// palette must be null. Returns 0.
unsigned ImgAtexDecode(const void* bytes, size_t byteCount, GrFormat format, const Coord2u& dims, unsigned levels,
                       void* const* levelBits, const uint32_t* palette);
// Writes a container of a block format into out (its count set to the bytes
// written). False, with out untouched, for another format, a side of 0 or
// above IMG_MAX_SIDE, or no levels; more levels than the full chain are cut.
bool ImgAtexEncode(const void* const* levelBits, GrFormat format, const Coord2u& dims, unsigned levels,
                   uint32_t magic, CArray<uint8_t>* out);
// The image saver's writers of "atex" and "attx" files (the palette is not used).
bool ImgAtexWrite(const void* const* levelBits, const uint32_t* palette, GrFormat format, const Coord2u& dims,
                  unsigned levels, CArray<uint8_t>* out);
bool ImgAttxWrite(const void* const* levelBits, const uint32_t* palette, GrFormat format, const Coord2u& dims,
                  unsigned levels, CArray<uint8_t>* out);

// The conversion job of downloaded containers: decodes an image file,
// generates the mip levels it lacks (each the cubic scaling of the one
// above at sharpness 1) and writes an 'ATEX' container of the full chain,
// one unit of work per call. With a state pointer the first call creates
// the state; each call returns 1 while work remains, and the last writes
// out, frees the state, clears the pointer and returns the writer's result.
// Without one all work is done in one call. 0 when the source cannot be
// decoded (nothing is left behind). The levels a file provides are kept.
int  ImgAtexConvertStep(size_t byteCount, const void* bytes, CArray<uint8_t>* out, void** state);
// Ends an unfinished job: frees its images and its state, clears the pointer.
void ImgAtexConvertAbort(void** state);

// The alpha of the DXT5 texel at texture coordinates uv (u, v; taken into
// 0..1, NaN as 0) of one level: the coordinates are floored onto the level.
unsigned ImgSampleAlpha(const void* bits, GrFormat format, const Coord2u& dims, const float uv[2]);

// Windows bitmaps: 8-bit paletted (also run-length compressed), 16, 24 and
// 32 bits, bit fields. Rows are stored bottom-up; a negative height (rows
// top-down) is refused. Levels are always 1.
bool     ImgBmpProbe(const void* bytes, size_t byteCount, GrFormat* outFormat, Coord2u* outDims, unsigned* outLevels);
// Fills level 0 (top row first) and, when palette is given, the palette
// (256 entries) of a file the probe accepted. Returns 0.
unsigned ImgBmpDecode(const void* bytes, size_t byteCount, GrFormat format, const Coord2u& dims, unsigned levels,
                      void* const* levelBits, uint32_t* palette);
// Writes one level of XRGB 8888, RGB 888, RGB 565, RGB 555 or P 8 (with
// its palette); compress tries 8-bit run-length coding where it is smaller.
bool ImgBmpEncode(const void* const* levelBits, const uint32_t* palette, GrFormat format, const Coord2u& dims,
                  unsigned levels, bool compress, CArray<uint8_t>* out);
bool ImgBmpWrite(const void* const* levelBits, const uint32_t* palette, GrFormat format, const Coord2u& dims,
                 unsigned levels, CArray<uint8_t>* out);
bool ImgBmpWriteRle(const void* const* levelBits, const uint32_t* palette, GrFormat format, const Coord2u& dims,
                    unsigned levels, CArray<uint8_t>* out);
// The bytes of level 0 as they are; false for several levels or a palette.
bool ImgRawWrite(const void* const* levelBits, const uint32_t* palette, GrFormat format, const Coord2u& dims,
                 unsigned levels, CArray<uint8_t>* out);

// ZSoft PCX files (run-length coded, 8 bits a plane): three planes are
// RGB 888, one plane P 8 (with the palette footer) or L 8 (grey palette
// kind). Levels are always 1.
bool     ImgPcxProbe(const void* bytes, size_t byteCount, GrFormat* outFormat, Coord2u* outDims, unsigned* outLevels);
// Fills level 0 and, when palette is given, the palette of a file the
// probe accepted. Returns 0.
unsigned ImgPcxDecode(const void* bytes, size_t byteCount, GrFormat format, const Coord2u& dims, unsigned levels,
                      void* const* levelBits, uint32_t* palette);
// One level of RGB 888, L 8 or P 8 with sides up to 65,535.
bool ImgPcxWrite(const void* const* levelBits, const uint32_t* palette, GrFormat format, const Coord2u& dims,
                 unsigned levels, CArray<uint8_t>* out);
// DCX files: up to 1,024 PCX pages, page n holding level n. The levels
// reported are the pages that the full chain of page 0 has room for.
bool     ImgDcxProbe(const void* bytes, size_t byteCount, GrFormat* outFormat, Coord2u* outDims, unsigned* outLevels);
// The palette is page 0's; a later page with another palette is logged.
unsigned ImgDcxDecode(const void* bytes, size_t byteCount, GrFormat format, const Coord2u& dims, unsigned levels,
                      void* const* levelBits, uint32_t* palette);
// 1 to 1,024 levels, one page each.
bool ImgDcxWrite(const void* const* levelBits, const uint32_t* palette, GrFormat format, const Coord2u& dims,
                 unsigned levels, CArray<uint8_t>* out);

// DirectDraw surfaces: the DXT FourCCs (the engine's DXTA, DXTL and DXTN
// too), bump maps as VU 88, and every format that channel masks describe.
enum : unsigned {
  IMG_DDS_PLAIN  = 0,
  IMG_DDS_VOLUME = 1,  // read as its first slice, one level
  IMG_DDS_CUBE   = 2,
};
// levels: the mip levels that the data holds (a cube: all six faces).
bool     ImgDdsProbe(const void* bytes, size_t byteCount, GrFormat* outFormat, Coord2u* outDims, unsigned* outLevels,
                     unsigned* outKind);
// Copies the levels of the file (of a cube, its first face). palette must
// be null. Returns 0.
unsigned ImgDdsDecode(const void* bytes, size_t byteCount, GrFormat format, const Coord2u& dims, unsigned levels,
                      void* const* levelBits, const uint32_t* palette);
// Copies the levels of all six faces of a cube into faceLevelBits[0..5]
// (the face tables of ImgMemAllocCube). Returns 0.
unsigned ImgDdsDecodeCube(const void* bytes, size_t byteCount, GrFormat format, const Coord2u& dims, unsigned levels,
                          void* const* const* faceLevelBits);
// Any format but P 8 and R 32F; more levels than the full chain are cut.
bool ImgDdsWrite(const void* const* levelBits, const uint32_t* palette, GrFormat format, const Coord2u& dims,
                 unsigned levels, CArray<uint8_t>* out);

// Photoshop documents, 8 bits a channel, their merged image: RGB (three
// channels RGB 888, four or more ARGB 8888), greyscale (L 8 from channel
// 0) and indexed (P 8). Levels are always 1.
bool     ImgPsdProbe(const void* bytes, size_t byteCount, GrFormat* outFormat, Coord2u* outDims, unsigned* outLevels);
// Run-length rows that end early or overrun are clamped (zeros, logged).
unsigned ImgPsdDecode(const void* bytes, size_t byteCount, GrFormat format, const Coord2u& dims, unsigned levels,
                      void* const* levelBits, uint32_t* palette);
// One level of ARGB 8888, RGB 888, L 8 or P 8, uncompressed.
bool ImgPsdWrite(const void* const* levelBits, const uint32_t* palette, GrFormat format, const Coord2u& dims,
                 unsigned levels, CArray<uint8_t>* out);

// Truevision TGA files: colour-mapped, true-colour and greyscale, plain or
// run-length coded, any row and column order. Without a magic number the
// probe refuses silently. Levels are always 1.
bool     ImgTgaProbe(const void* bytes, size_t byteCount, GrFormat* outFormat, Coord2u* outDims, unsigned* outLevels);
// Texels that truncated run-length data does not reach are 0 (logged).
unsigned ImgTgaDecode(const void* bytes, size_t byteCount, GrFormat format, const Coord2u& dims, unsigned levels,
                      void* const* levelBits, uint32_t* palette);
// One level of ARGB 8888, ARGB 1555, RGB 888, RGB 555, L 8, A 8 or P 8 with
// sides up to 65,535; run-length coded where that is smaller, rows bottom-up.
bool ImgTgaWrite(const void* const* levelBits, const uint32_t* palette, GrFormat format, const Coord2u& dims,
                 unsigned levels, CArray<uint8_t>* out);

// The image saver's writer of "jpg" files (screenshots): one level of XRGB
// 8888 (the fourth byte ignored) encoded at quality 95, appended to out.
// False for anything else, a side of 0, or where no encoder is available
// (the host build has none).
bool ImgJpegSave(const void* const* levelBits, const uint32_t* palette, GrFormat format, const Coord2u& dims,
                 unsigned levels, CArray<uint8_t>* out);
