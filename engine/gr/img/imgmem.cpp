// Image blocks: allocation, resizing and validation.
#include "base/rtl/err.h"
#include "base/rtl/math.h"
#include "base/rtl/mem.h"
#include "engine/gr/img/img.h"
#include "engine/gr/img/imgfmt.h"

namespace {

constexpr uint64_t kSlot = sizeof(void*);
constexpr uint64_t kPaletteBytes = IMG_PALETTE_ENTRIES * 4;
// A block handed over may be larger than its layout by this much (the heap
// rounds sizes up).
constexpr uint64_t kValidateSlack = 4096;

// The parts of a block (or of one cube face) in memory order: level pointers, optional palette,
// pixel data.
struct Layout {
  uint64_t tableBytes, paletteBytes, dataBytes;
  uint64_t Total() const { return tableBytes + paletteBytes + dataBytes; }
};

uint64_t Align4(uint64_t v) { return (v + 3) & ~(uint64_t)3; }

// A request of 0 means the full chain, and a request beyond the full chain is cut to it.
unsigned LevelCount(const Coord2u& dims, unsigned requested) {
  unsigned levels = ImgCalcLevelCount(dims);
  if (requested && requested < levels)
    levels = requested;
  return levels;
}

// Leaves at least five slots beyond the levels: 3 levels get 12 slots, 8 get 13. One holds the
// null that ends the table, and the rest let ImgMemResizeBits add levels without moving the data.
unsigned LevelSlots(unsigned levels) { return levels + 5 > 12 ? levels + 5 : 12; }

Layout CalcLayout(unsigned bitCount, const Coord2u& blockSize, const Coord2u& dims, unsigned levels,
                  unsigned levelSlots, bool palette) {
  // At least one slot must stay free for the null that ImgMemResizeBits looks for when it counts
  // levels.
  ASSERT(levelSlots > levels);
  Layout layout{kSlot * levelSlots, palette ? kPaletteBytes : 0, 0};
  for (unsigned i = 0; i < levels; ++i)
    layout.dataBytes += Align4(ImgCalcLevelSize(bitCount, blockSize, dims, i));
  return layout;
}

// Fills the table from the data offset, smallest level first, and clears the
// remaining slots.
void SetLevelPointers(void** table, char* base, uint64_t offset, unsigned bitCount, const Coord2u& blockSize,
                      const Coord2u& dims, unsigned levels, unsigned levelSlots) {
  // Walks down from the last level, so the smallest gets the lowest address. With levels of 64, 16
  // and 4 bytes and an offset of 96, level 2 lies at 96, level 1 at 100 and level 0 at 116. The
  // start offset is a multiple of 4, so the end agrees with the sum in CalcLayout.
  for (unsigned i = levels; i-- > 0;) {
    table[i] = base + offset;
    offset = Align4(offset + ImgCalcLevelSize(bitCount, blockSize, dims, i));
  }
  for (unsigned i = levels; i < levelSlots; ++i)
    table[i] = nullptr;
}

void* AllocBlock(uint64_t bytes) {
  // Sizes are summed in 64 bits and checked here before the cast, since size_t may be narrower.
  ASSERT(bytes < MAX_ALLOC);
  return ALLOC((size_t)bytes);
}

void CheckBlockSize(const Coord2u& blockSize) {
  ASSERT(MathIsPow2(blockSize.x));
  ASSERT(MathIsPow2(blockSize.y));
}

// Faces start at pointer-aligned offsets (on 32-bit builds every face size
// is a multiple of 4 already).
uint64_t FaceBytes(const Layout& layout) { return (layout.Total() + kSlot - 1) & ~(kSlot - 1); }

Coord2u FormatBlock(GrFormat format) {
  Coord2u block;
  return *ImgFmtGetBlockSize(&block, format);
}

}  // namespace

// Table, palette and levels share one allocation that starts at the returned pointer, so freeing
// that pointer releases them all and *outPalette must not be freed by itself.
void** ImgMemAllocBits(unsigned bitCount, const Coord2u& blockSize, const Coord2u& dims, unsigned levels,
                       uint32_t** outPalette) {
  CheckBlockSize(blockSize);
  levels = LevelCount(dims, levels);
  ASSERT(levels);
  unsigned levelSlots = LevelSlots(levels);
  Layout layout = CalcLayout(bitCount, blockSize, dims, levels, levelSlots, outPalette != nullptr);
  char* block = static_cast<char*>(AllocBlock(layout.Total()));
  void** table = reinterpret_cast<void**>(block);
  SetLevelPointers(table, block, layout.tableBytes + layout.paletteBytes, bitCount, blockSize, dims, levels,
                   levelSlots);
  if (outPalette)
    *outPalette = reinterpret_cast<uint32_t*>(block + layout.tableBytes);
  return table;
}

void** ImgMemAlloc(GrFormat format, const Coord2u& dims, unsigned levels, uint32_t** outPalette) {
  ASSERT(format < GR_FORMATS);
  if (outPalette && !(s_imgFormats[format].flags & IMG_FMT_PALETTED)) {
    *outPalette = nullptr;
    // Dropping the request keeps palette space out of the block of a format that has no palette.
    outPalette = nullptr;
  }
  return ImgMemAllocBits(s_imgFormats[format].bits, FormatBlock(format), dims, levels, outPalette);
}

// The block opens with six face pointers, followed by six equal faces. Each face has its own
// null-terminated level table and its own data, so faces[f] reads like the table of a plain image.
void*** ImgMemAllocCubeBits(unsigned bitCount, const Coord2u& blockSize, const Coord2u& dims, unsigned levels) {
  CheckBlockSize(blockSize);
  levels = LevelCount(dims, levels);
  ASSERT(levels);
  unsigned levelSlots = LevelSlots(levels);
  Layout layout = CalcLayout(bitCount, blockSize, dims, levels, levelSlots, false);
  ASSERT(!layout.paletteBytes);
  uint64_t faceBytes = FaceBytes(layout);
  char* block = static_cast<char*>(AllocBlock(6 * kSlot + 6 * faceBytes));
  void*** faces = reinterpret_cast<void***>(block);
  for (unsigned f = 0; f < 6; ++f) {
    char* face = block + 6 * kSlot + f * faceBytes;
    faces[f] = reinterpret_cast<void**>(face);
    SetLevelPointers(faces[f], face, layout.tableBytes, bitCount, blockSize, dims, levels, levelSlots);
  }
  return faces;
}

void*** ImgMemAllocCube(GrFormat format, const Coord2u& dims, unsigned levels) {
  ASSERT(format < GR_FORMATS);
  ASSERT(!(ImgFmtClassify(format) & IMG_FMT_PALETTED));
  return ImgMemAllocCubeBits(s_imgFormats[format].bits, FormatBlock(format), dims, levels);
}

// Changes the number of levels at the large end of the chain; dims is the size of the new level 0.
// The block must have no palette, because the space before the smallest level is taken to be all
// table. The result may be a different block, in which case bits has been freed. Newly added large
// levels are not filled in.
void** ImgMemResizeBits(void** bits, unsigned bitCount, const Coord2u& blockSize, const Coord2u& dims,
                        unsigned levels) {
  CheckBlockSize(blockSize);
  levels = LevelCount(dims, levels);
  ASSERT(levels);
  unsigned prevLevels = 0;
  while (bits[prevLevels])
    ++prevLevels;
  ASSERT(prevLevels);
  if (prevLevels == levels)
    return bits;

  char* base = reinterpret_cast<char*>(bits);
  // The smallest level comes straight after the table, so its offset is the table's size: 96 bytes
  // with 8-byte pointers make 12 slots.
  uint64_t dataOffset = (uint64_t)(static_cast<char*>(bits[prevLevels - 1]) - base);
  unsigned capacity = (unsigned)(dataOffset / kSlot);
  // One slot more than the levels, to keep the closing null.
  if (capacity >= levels + 1) {
    Layout layout = CalcLayout(bitCount, blockSize, dims, levels, capacity, false);
    uint64_t bytes = dataOffset + layout.dataBytes;
    // Since the smallest levels come first, a change at the large end touches just the tail of the
    // block, and the kept levels stay where they are. If the heap cannot resize in place, the copy
    // below still finds bits intact.
    if (bytes < MAX_ALLOC && MemRealloc(bits, (size_t)bytes, MEM_RESIZE_IN_PLACE, __FILE__, __LINE__)) {
      SetLevelPointers(bits, base, dataOffset, bitCount, blockSize, dims, levels, capacity);
      return bits;
    }
  }

  // Copy into a new block. An old level spans up to the next larger level
  // (level 0 up to the block's end); each copy takes the smaller of that span
  // and the new level's size.
  void** out = ImgMemAllocBits(bitCount, blockSize, dims, levels, nullptr);
  char* end = base + MemSize(bits);
  auto oldSpan = [&](unsigned k) -> uint64_t {
    char* next = k ? static_cast<char*>(bits[k - 1]) : end;
    return (uint64_t)(next - static_cast<char*>(bits[k]));
  };
  for (unsigned i = 0; i < levels; ++i) {
    // Chains are matched at their smallest level. Going from 3 levels to 4, new level 0 gets k =
    // -1 and is skipped, and new level 1 takes old level 0. Going from 4 to 3, new level 0 takes
    // old level 1 and old level 0 is dropped.
    int64_t k = (int64_t)i + (int64_t)prevLevels - (int64_t)levels;  // the old level that becomes level i
    if (k < 0 || k >= (int64_t)prevLevels)
      continue;
    uint64_t size = ImgCalcLevelSize(bitCount, blockSize, dims, i);
    uint64_t span = oldSpan((unsigned)k);
    MemCopy(out[i], bits[k], (size_t)(size < span ? size : span));
  }
  // Freed after the loop, since the copies and oldSpan read the old table and data.
  FREE(bits);
  return out;
}

void** ImgMemResize(void** bits, GrFormat format, const Coord2u& dims, unsigned levels) {
  ASSERT(format < GR_FORMATS);
  // A palette between table and data would be counted as pointer slots.
  ASSERT(!(ImgFmtClassify(format) & IMG_FMT_PALETTED));
  return ImgMemResizeBits(bits, s_imgFormats[format].bits, FormatBlock(format), dims, levels);
}

namespace {

// Checks one level table at face against the layout that its smallest level
// implies; returns its layout through outLayout. 0 when anything differs.
unsigned ValidateTable(const char* face, uint64_t paletteBytes, unsigned bitCount, const Coord2u& blockSize,
                       const Coord2u& dims, unsigned levels, Layout* outLayout) {
  const void* const* table = reinterpret_cast<const void* const*>(face);
  // Reads slot levels - 1, so callers first check that the heap block is large enough to hold it.
  const char* smallest = static_cast<const char*>(table[levels - 1]);
  // A pointer below this point would make the unsigned offset wrap round to a huge value.
  if (smallest < face + paletteBytes)
    return 0;
  // What remains is the size of the table in bytes. It must be a whole number of slots, more than
  // levels so that the closing null fits, and at most 0xFFFF slots.
  uint64_t offset = (uint64_t)(smallest - face) - paletteBytes;
  if (offset % kSlot || offset / kSlot <= levels || offset / kSlot > 0xFFFF)
    return 0;
  unsigned levelSlots = (unsigned)(offset / kSlot);
  *outLayout = CalcLayout(bitCount, blockSize, dims, levels, levelSlots, paletteBytes != 0);
  uint64_t at = outLayout->tableBytes + outLayout->paletteBytes;
  // Repeats the walk of SetLevelPointers and demands the same addresses.
  for (unsigned i = levels; i-- > 0;) {
    if (table[i] != face + at)
      return 0;
    at = Align4(at + ImgCalcLevelSize(bitCount, blockSize, dims, i));
  }
  return 1;
}

// Kept apart from ValidateTable because it reads the whole table, whose length comes from a
// pointer in the block; callers compare the layout with the heap size first.
unsigned ValidateTrailingSlots(const char* face, unsigned levels, const Layout& layout) {
  const void* const* table = reinterpret_cast<const void* const*>(face);
  for (uint64_t i = levels; i < layout.tableBytes / kSlot; ++i)
    if (table[i])
      return 0;
  return 1;
}

}  // namespace

// Returns 1 when the block has the layout that ImgMemAlloc would build for these arguments, with
// any accepted slot count, and 0 for null or a mismatch. The pixels are not examined.
unsigned ImgMemValidate(const ImgMemValidateArgs& args) {
  ASSERT(args.format < GR_FORMATS);
  if (!args.bits)
    return 0;
  const char* block = static_cast<const char*>(args.bits);
  unsigned levels = LevelCount(args.dims, args.levels);
  uint64_t heap = MemSize(args.bits);
  // The block must be larger than levels + 1 slots before its table is read: more than 32 bytes
  // for 3 levels with 8-byte pointers.
  if (heap <= kSlot * levels + kSlot)
    return 0;
  bool paletted = (s_imgFormats[args.format].flags & IMG_FMT_PALETTED) && args.palette;
  Layout layout;
  if (!ValidateTable(block, paletted ? kPaletteBytes : 0, s_imgFormats[args.format].bits, FormatBlock(args.format),
                     args.dims, levels, &layout))
    return 0;
  // The table's end lies inside the block once the layout fits.
  if (layout.Total() > heap || layout.Total() + kValidateSlack < heap)
    return 0;
  return ValidateTrailingSlots(block, levels, layout);
}

unsigned ImgMemValidateCubeBits(const void* bits, unsigned bitCount, const Coord2u& blockSize, const Coord2u& dims,
                                unsigned levels) {
  CheckBlockSize(blockSize);
  if (!bits)
    return 0;
  const char* block = static_cast<const char*>(bits);
  levels = LevelCount(dims, levels);
  uint64_t heap = MemSize(bits);
  // Six face pointers, plus levels + 1 slots of the first face.
  if (heap <= kSlot * levels + 7 * kSlot)
    return 0;
  const char* const* faces = reinterpret_cast<const char* const*>(bits);
  // The first face pointer is checked before ValidateTable follows it.
  if (faces[0] != block + 6 * kSlot)
    return 0;
  Layout layout;
  if (!ValidateTable(faces[0], 0, bitCount, blockSize, dims, levels, &layout))
    return 0;
  uint64_t faceBytes = FaceBytes(layout);
  uint64_t total = 6 * kSlot + 6 * faceBytes;
  if (total > heap || total + kValidateSlack < heap)
    return 0;
  // Face 0 supplied the layout, and all six must now repeat it. The order of the tests matters: a
  // face's address is confirmed before its table is read, and its table size before its trailing
  // slots are.
  for (unsigned f = 0; f < 6; ++f) {
    Layout faceLayout;
    if (faces[f] != block + 6 * kSlot + f * faceBytes ||
        !ValidateTable(faces[f], 0, bitCount, blockSize, dims, levels, &faceLayout) ||
        faceLayout.tableBytes != layout.tableBytes || !ValidateTrailingSlots(faces[f], levels, faceLayout))
      return 0;
  }
  return 1;
}

unsigned ImgMemValidateCube(const void* bits, GrFormat format, const Coord2u& dims, unsigned levels) {
  ASSERT(format < GR_FORMATS);
  ASSERT(!(ImgFmtClassify(format) & IMG_FMT_PALETTED));
  return ImgMemValidateCubeBits(bits, s_imgFormats[format].bits, FormatBlock(format), dims, levels);
}
