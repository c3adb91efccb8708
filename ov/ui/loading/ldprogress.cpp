// The loading screen's rules, apart from its frames.
#include "ov/ui/loading/ldprogress.h"

namespace {

// Turns the download tracker's numbers into text ids with parameters, and decides the preview's
// size, the moment of a redraw and the picture of a region. The functions keep no state and touch
// neither frames nor the device: the caller holds the last key and time and passes them in.
enum : uint32_t {
  TEXT_IDLE        = 680,
  TEXT_KILOBYTES   = 681,
  TEXT_MEGABYTES   = 682,
  TEXT_PREPARING   = 683,
  TEXT_DONE        = 684,
  TEXT_BATCH_DONE  = 685,
  TEXT_FILES_LEFT  = 686,
  TEXT_EMPTY       = 1,
  KIND_IDLE        = 0,
  KIND_DOWNLOADING = 2,
  KIND_PREPARING   = 3,
  KIND_DONE        = 4,
  KIND_BATCH_DONE  = 5,
};

constexpr uint32_t kRegionPictures[] = {
    134761, 134767, 134771, 134773, 134769, 134763, 134775, 134765, 164522, 164516, 164520, 164518, 205497, 205495,
    205491, 205493, 205499, 283969, 283975, 283971, 283973, 293929, 337363, 337357, 337361, 337359, 369352,
};

// Zero gives 1, 600 gives 1024 and 1280 stops at 1024. The limit also ends the loop before the
// shift could overflow.
uint32_t NextPow2(uint32_t v) {
  uint32_t p = 1;
  while (p < v && p < LD_PREVIEW_MAX_SIDE)
    p <<= 1;
  return p;
}

}  // namespace

bool LdProgressText(uint32_t kind, uint32_t bytes, uint32_t bytesPerSecond, LdText* out) {
  *out = LdText{TEXT_IDLE, 0, {0, 0, 0}};
  // The speed rounds to whole kilobytes (in 64 bits: it may be near 2^32).
  const uint32_t speed = (uint32_t)(((uint64_t)bytesPerSecond + 512) / 1024);
  // Cut, not rounded, unlike the speed. A megabyte below is 1000 of these: 1536 KB gives 1 whole
  // and 5 tenths.
  const uint32_t kb    = bytes / 1024;
  switch (kind) {
    case KIND_IDLE:
      return true;
    case KIND_DOWNLOADING:
      if (kb < 1000)
        *out = LdText{TEXT_KILOBYTES, 2, {kb, speed, 0}};
      else
        *out = LdText{TEXT_MEGABYTES, 3, {kb / 1000, (kb / 100) % 10, speed}};
      return true;
    case KIND_PREPARING:
      out->textId = TEXT_PREPARING;
      return true;
    case KIND_DONE:
      out->textId = TEXT_DONE;
      return true;
    case KIND_BATCH_DONE:
      out->textId = TEXT_BATCH_DONE;
      return true;
    default:
      return false;
  }
}

LdText LdFilesText(uint32_t filesLeft) {
  if (filesLeft == LD_FILES_UNKNOWN)
    return LdText{TEXT_EMPTY, 0, {0, 0, 0}};
  return LdText{TEXT_FILES_LEFT, 1, {filesLeft, 0, 0}};
}

GrDims LdPreviewDims(uint32_t width, uint32_t height) { return GrDims{NextPow2(width), NextPow2(height)}; }

// The unsigned difference stays right across the wrap: from 0xFFFFFFF0 to 0x60 is 112 ms, so a
// changed key is due.
bool LdProgressDue(uint32_t now, uint32_t lastTime, uint32_t key, uint32_t lastKey) {
  return now - lastTime >= LD_PROGRESS_INTERVAL_MS && key != lastKey;
}

uint32_t LdRegionPicture(uint32_t region) {
  const uint32_t count = sizeof(kRegionPictures) / sizeof(kRegionPictures[0]);
  return kRegionPictures[region < count ? region : LD_REGION_PICTURE_FALLBACK];
}
