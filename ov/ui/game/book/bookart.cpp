// The book art manager: the materials of the art files one book type uses.
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "ov/ui/game/book/bookint.h"
#include "ov/ui/uiart.h"

namespace {

// One row of the art table, whose index is the art number callers pass. Bit n of typeMask marks
// book type n as a user of the file: 1u << 1 serves type 1, 3u serves types 0 and 1.
struct ArtFile {
  uint32_t width, height, typeMask, fileId;
};
constexpr ArtFile kArtFiles[BOOK_ART_FILES] = {
    {256, 512, 1u << 1, 332762}, {128, 512, 1u << 1, 329763}, {64, 64, 1u << 1, 335309},
    {256, 512, 1u << 0, 329742}, {256, 512, 1u << 0, 329744}, {128, 128, 1u << 0, 329765},
    {256, 512, 3u, 329746},      {512, 512, 1u << 3, 329768}, {128, 512, 1u << 0, 332766},
    {128, 512, 1u << 0, 332768}, {64, 64, 1u << 0, 332770},
};
constexpr uint32_t kTextureFlags = 48, kTextureOp = 7, kLayerFlags = 402, kSort = 992;

HGrMaterial s_materials[BOOK_ART_FILES];

}  // namespace

void BookArtFree() {
  for (HGrMaterial& m : s_materials) {
    if (m)
      HandleRelease(m);
    m = nullptr;
  }
}

void BookArtLoad(uint32_t bookType) {
  // One book type is held at a time: the earlier materials go first, and rows the new type does
  // not use stay null.
  BookArtFree();
  // A type of 32 or more loads nothing, since shifting by it would be undefined.
  for (uint32_t i = 0; i < BOOK_ART_FILES; ++i)
    if (bookType < 32 && (kArtFiles[i].typeMask >> bookType) & 1u)
      s_materials[i] = UiArtLoadMaterial(kArtFiles[i].fileId, kTextureFlags, kTextureOp, kLayerFlags, kSort);
}

HGrMaterial BookArtGetMaterial(uint32_t art) {
  if (art >= BOOK_ART_FILES || !s_materials[art]) {
    LogMsg(1, "Book: art %u not loaded", art);
    return nullptr;
  }
  // The caller owns this duplicate and must release it; the table keeps its own handle until
  // BookArtFree.
  return HandleDuplicate(s_materials[art]);
}

bool BookArtGetSize(uint32_t art, uint32_t* width, uint32_t* height) {
  if (art >= BOOK_ART_FILES)
    return false;
  *width  = kArtFiles[art].width;
  *height = kArtFiles[art].height;
  return true;
}

uint32_t BookArtGetFileId(uint32_t art) { return art < BOOK_ART_FILES ? kArtFiles[art].fileId : 0; }
