// Mission bit sets, the explored-area bitmap, map markers, location bits
// and map notes.
#include "ov/char/cli/charmap.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "ov/char/cli/charcliint.h"

namespace {
// Markers sit in a vector whose index is the marker id, so markerId repeats the index while the
// slot is in use and is 0 in the gaps between used ids.
struct Marker {
  uint32_t     markerId;  // 0: free
  PathPoint    position;
  uint32_t     kind, value, value2;
  std::wstring text;
};
}  // namespace

struct CharCliMapState {
  // The order must match the MISSIONS_ enum below. Each bonus set directly follows its completed
  // set, which CharCliOnMissionBit relies on when it writes to pair and pair + 1.
  CBitArray missions[5];  // completed, bonus, completed alt, bonus alt, unlocked
  CBitArray locations;
  // dims and bits describe the same map and are replaced together in Decode; the cell index y *
  // width + x is wrong if they ever disagree.
  CharCliMapDims   dims = {0, 0};
  CArray<uint32_t> bits{0x40};
  // The transfer in progress: its size, the bytes and the next byte; no
  // transfer while staging is false.
  bool             staging = false;
  // Kept apart from dims so that readers go on seeing the old map, size and bits alike, until the
  // last byte has arrived.
  CharCliMapDims   stagedDims = {0, 0};
  std::vector<uint8_t> stagedBytes;
  uint32_t         stagedOffset = 0;
  // Grown by CharCliOnMarkerSet, which may move the elements: a Marker pointer or label pointer
  // taken earlier is then invalid.
  std::vector<Marker> markers;
};

namespace {
enum { MISSIONS_COMPLETED, MISSIONS_BONUS, MISSIONS_COMPLETED_ALT, MISSIONS_BONUS_ALT, MISSIONS_UNLOCKED };

const CBitArray        s_noBits;
const CArray<uint32_t> s_noWords;

// The state is made on first need. Readers pass false, get null until a message has created it and
// fall back to empty values; message handlers pass true. Without a client context the result is
// null in both cases.
CharCliMapState* State(bool create) {
  CharCliContext* context = CharCliGetContext();
  if (!context)
    return nullptr;
  if (!context->maps && create)
    context->maps = new CharCliMapState;
  return context->maps;
}

void Broadcast(uint32_t id, const void* data) { FrameBroadcastMessage(id, const_cast<void*>(data), nullptr); }
// The word itself travels in the pointer argument, so a receiver must convert it back to an
// integer and never dereference it.
void BroadcastWord(uint32_t id, uint32_t word) { FrameBroadcastMessage(id, reinterpret_cast<void*>((uintptr_t)word), nullptr); }

Marker* MarkerFind(uint32_t markerId) {
  CharCliMapState* s = State(false);
  if (!s || markerId >= s->markers.size() || !s->markers[markerId].markerId)
    return nullptr;
  return &s->markers[markerId];
}

// The label is not copied: out->text points into the marker's string and holds only until that
// marker is changed or removed, or the marker vector grows or is cleared.
void Info(const Marker& m, CharCliMarkerInfo* out) {
  out->markerId = m.markerId;
  out->position = m.position;
  out->kind     = m.kind;
  out->value    = m.value;
  out->value2   = m.value2;
  out->text     = m.text.c_str();
}

// A run of bits [x, x + count) of row y.
void MarkSpan(CharCliMapState* s, uint32_t x, uint32_t y, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    // With a width of 64, cell (10, 1) is bit 74, which is bit 10 of word 2. The caller clips the
    // run to the row; a longer one would spill into the next row.
    const uint32_t bit = y * s->dims.width + x + i;
    s->bits[bit >> 5] |= 1u << (bit & 31);
  }
}

void EndTransfer(CharCliMapState* s) {
  s->staging      = false;
  s->stagedOffset = 0;
  // Swapping with an empty vector releases the memory, where clear() would keep the capacity of
  // the largest map received.
  std::vector<uint8_t>().swap(s->stagedBytes);
}

// Publishes the staged map. EndTransfer comes last because it frees the bytes the decoder reads.
void Decode(CharCliMapState* s) {
  s->dims = s->stagedDims;
  CharCliDecodeMapBits(s->dims.width, s->dims.height, s->stagedBytes.data(), (uint32_t)s->stagedBytes.size(), &s->bits);
  EndTransfer(s);
}

const CBitArray& Set(uint32_t which) {
  const CharCliMapState* s = State(false);
  return s ? s->missions[which] : s_noBits;
}
}  // namespace

// ---------------------------------------------------------------------------
// The band decoder.

void CharCliDecodeMapBits(uint32_t width, uint32_t height, const uint8_t* bytes, uint32_t count,
                          CArray<uint32_t>* out) {
  // CharCliOnMapBitsStart refuses such sizes with a log line before staging, so a transfer cannot
  // trip this; a direct caller has to keep to it.
  ASSERT(!(width % 32) && width <= CHAR_MAP_MAX_CELLS && height <= CHAR_MAP_MAX_CELLS);
  const uint32_t rowWords = width / 32;
  out->Clear();
  // All cells start clear, so whatever the bytes do not reach stays unexplored: missing bands, the
  // rest of a short band, and rows beyond the last full band (with a height of 20, rows 16 to 19).
  out->NewZero(rowWords * height);
  uint32_t pos = 0;
  for (uint32_t band = 0; band < height / CHAR_MAP_BAND_ROWS && count - pos >= 2; ++band) {
    // Each band opens with its byte length, low byte first. A length running past the input is cut
    // to what is left, so pos never exceeds count and the subtraction in the loop condition cannot
    // wrap.
    const uint32_t length = bytes[pos] | (uint32_t)bytes[pos + 1] << 8;
    pos += 2;
    const uint32_t end  = length < count - pos ? pos + length : count;
    uint32_t*      word = out->Ptr() + band * CHAR_MAP_BAND_ROWS * rowWords;
    uint32_t*      last = word + CHAR_MAP_BAND_ROWS * rowWords;
    uint32_t       acc = 0, accBits = 0;
    // Runs alternate between clear and set, starting with clear. Bytes 5, 2, 23 give 5 clear, 3
    // set and 24 clear cells, which fill one word with 0xE0.
    bool           set = false, first = true;
    while (pos < end && word < last) {
      // A run length: bytes summed while each is 255; runs after the first
      // are one longer.
      uint64_t run = 0;
      uint8_t  b;
      do {
        b = bytes[pos++];
        run += b;
      } while (b == 255 && pos < end);
      // Only the first run may be empty, for a band that starts with a set cell. Later runs have
      // at least one cell, so they are sent less one.
      if (!first)
        ++run;
      first = false;
      // Stops at the end of the band, so an overlong run is dropped there and cannot write into
      // the next band or past the bitmap.
      for (; run && word < last; --run) {
        if (set)
          acc |= 1u << accBits;
        if (++accBits == 32) {
          *word++ = acc;
          acc = accBits = 0;
        }
      }
      set = !set;
    }
    // The next band starts where the length word says, even if this one filled its rows before
    // using all its bytes.
    pos = end;
  }
}

// ---------------------------------------------------------------------------
// Readers.

uint32_t CharCliTestMission(uint32_t missionId) {
  return (Set(MISSIONS_COMPLETED).Get(missionId) ? 2 : 0) | (Set(MISSIONS_BONUS).Get(missionId) ? 1 : 0);
}
uint32_t CharCliTestMissionAlt(uint32_t missionId) {
  return (Set(MISSIONS_COMPLETED_ALT).Get(missionId) ? 2 : 0) | (Set(MISSIONS_BONUS_ALT).Get(missionId) ? 1 : 0);
}
const CBitArray& CharCliGetMissionsCompleted() { return Set(MISSIONS_COMPLETED); }
const CBitArray& CharCliGetMissionsBonus() { return Set(MISSIONS_BONUS); }
const CBitArray& CharCliGetMissionsCompletedAlt() { return Set(MISSIONS_COMPLETED_ALT); }
const CBitArray& CharCliGetMissionsBonusAlt() { return Set(MISSIONS_BONUS_ALT); }
const CBitArray& CharCliGetMissionsUnlocked() { return Set(MISSIONS_UNLOCKED); }
const CBitArray& CharCliGetLocationBits() {
  const CharCliMapState* s = State(false);
  return s ? s->locations : s_noBits;
}
CharCliMapDims CharCliGetMapDims() {
  const CharCliMapState* s = State(false);
  return s ? s->dims : CharCliMapDims{0, 0};
}
const CArray<uint32_t>& CharCliGetMapBits() {
  const CharCliMapState* s = State(false);
  return s ? s->bits : s_noWords;
}
// *index is left just past the marker returned, so the caller starts at 0 and passes it back
// unchanged. With markers 2 and 7 in use it reads 3, then 8, and the third call returns false.
bool CharCliEnumMarkers(uint32_t* index, CharCliMarkerInfo* out) {
  const CharCliMapState* s = State(false);
  for (; s && *index < s->markers.size(); ++*index) {
    if (s->markers[*index].markerId) {
      Info(s->markers[(*index)++], out);
      return true;
    }
  }
  return false;
}
bool CharCliGetMarker(uint32_t markerId, CharCliMarkerInfo* out) {
  const Marker* m = MarkerFind(markerId);
  if (!m) {
    memset(out, 0, sizeof(*out));
    return false;
  }
  ASSERT(m->markerId == markerId);
  Info(*m, out);
  return true;
}

// ---------------------------------------------------------------------------
// Messages.

void CharCliOnMapBitsStart(const uint32_t* dims, uint32_t byteCount) {
  CharCliMapState* s = State(true);
  // Done before the checks, so even a refused start cancels the transfer in progress; its
  // remaining data messages are then logged and ignored, and the current map stays.
  EndTransfer(s);
  const uint32_t width = dims[0], height = dims[1];
  if (width % 32 || width > CHAR_MAP_MAX_CELLS || height > CHAR_MAP_MAX_CELLS) {
    LogMsg(2, "CharCli: exploration map of %u x %u cells refused (width a multiple of 32, at most %u a side)", width,
           height, (uint32_t)CHAR_MAP_MAX_CELLS);
    return;
  }
  // At worst every run takes one byte: every cell a run, an empty first run
  // and the length word a band.
  const uint32_t bands = height / CHAR_MAP_BAND_ROWS;
  // The size check above keeps this product within 32 bits. For 32 x 16 cells there is one band
  // and the limit is 512 + 3 = 515 bytes.
  const uint32_t most  = width * height + 3 * bands;
  if (byteCount > most) {
    LogMsg(2, "CharCli: exploration map of %u x %u cells in %u bytes refused (at most %u)", width, height, byteCount,
           most);
    return;
  }
  s->stagedDims = {width, height};
  s->stagedBytes.resize(byteCount);
  s->staging = true;
  // No data message is needed to complete an empty transfer, so it is decoded here and gives an
  // all-clear map.
  if (!byteCount)
    Decode(s);
}

void CharCliOnMapBitsData(uint32_t count, const uint32_t* words) {
  CharCliMapState* s = State(true);
  if (!s->staging) {
    LogMsg(2, "CharCli: exploration map bytes without a transfer ignored");
    return;
  }
  const uint32_t remaining = (uint32_t)s->stagedBytes.size() - s->stagedOffset;
  // Data comes in whole words, so the last message can carry padding: a transfer of 6 bytes
  // arrives as 2 words, of which 6 bytes are copied.
  const uint32_t bytes     = count * 4 < remaining ? count * 4 : remaining;
  memcpy(s->stagedBytes.data() + s->stagedOffset, words, bytes);
  s->stagedOffset += bytes;
  if (s->stagedOffset == s->stagedBytes.size())
    Decode(s);
}

void CharCliOnMapExplore(const uint32_t* cell) {
  CharCliMapState* s = State(true);
  const uint32_t   x = cell[0], y = cell[1];
  // Without a bitmap there is nothing to mark, but the UI is still told.
  if (s->bits.Count()) {
    if (x >= s->dims.width || y >= s->dims.height) {
      LogMsg(2, "CharCli: explored cell (%u, %u) outside the map of %u x %u ignored", x, y, s->dims.width,
             s->dims.height);
      return;
    }
    // Columns x - 1 to x + 1 clipped to the map, x1 exclusive. At width 64, x = 10 gives 9 to 12,
    // x = 0 gives 0 to 2 and x = 63 gives 62 to 64.
    const uint32_t x0 = x ? x - 1 : 0, x1 = x + 2 < s->dims.width ? x + 2 : s->dims.width;
    MarkSpan(s, x0, y ? y - 1 : 0, x1 - x0);
    MarkSpan(s, x0, y, x1 - x0);
    // On the top or bottom edge the clipped row equals row y and is marked twice, which changes
    // nothing since bits are only ORed in.
    MarkSpan(s, x0, y + 1 < s->dims.height ? y + 1 : s->dims.height - 1, x1 - x0);
  }
  Broadcast(CHAR_UI_MAP_EXPLORED, nullptr);
}

void CharCliOnMarkerSet(uint32_t markerId, const PathPoint& position, uint32_t kind, uint32_t value, uint32_t value2,
                        const wchar_t* text) {
  // Checked before the resize, since the id decides how large the vector becomes.
  if (markerId >= CHAR_MAX_MARKERS) {
    LogMsg(2, "CharCli: marker %u ignored (ids below %u)", markerId, (uint32_t)CHAR_MAX_MARKERS);
    return;
  }
  CharCliMapState* s = State(true);
  if (markerId >= s->markers.size())
    s->markers.resize(markerId + 1);
  // Taken after the resize, which could have moved the element. An id already in use is
  // overwritten in full.
  Marker& m  = s->markers[markerId];
  m.markerId = markerId;
  m.position = position;
  m.kind     = kind;
  m.value    = value;
  m.value2   = value2;
  // A std::wstring must not be assigned a null pointer, so a marker without a label gets an empty
  // one.
  m.text     = text ? text : L"";
  BroadcastWord(CHAR_UI_MARKER, markerId);
}
// Frees the slot by resetting it to markerId 0; the vector keeps its size, so other ids are
// unaffected. An unused id sends no message.
void CharCliOnMarkerRemove(uint32_t markerId) {
  Marker* m = MarkerFind(markerId);
  if (!m)
    return;
  *m = Marker{};
  BroadcastWord(CHAR_UI_MARKER, markerId);
}
void CharCliOnMarkerKind(uint32_t markerId, uint32_t kind) {
  if (Marker* m = MarkerFind(markerId)) {
    m->kind = kind;
    BroadcastWord(CHAR_UI_MARKER, markerId);
  }
}
void CharCliOnMarkerValue2(uint32_t markerId, uint32_t value2) {
  if (Marker* m = MarkerFind(markerId)) {
    m->value2 = value2;
    BroadcastWord(CHAR_UI_MARKER, markerId);
  }
}

void CharCliOnMinimapDraw(uint32_t a, uint32_t b, uint32_t count, const int32_t* knots) {
  // The message lives on the stack and points at the caller's knots, so a receiver that needs them
  // after the broadcast has to copy them.
  const CharCliMinimapDrawMsg msg = {a, b, count, knots};
  Broadcast(CHAR_UI_MINIMAP_DRAW, &msg);
}
void CharCliOnMinimapPoint(const int32_t* point, uint32_t value) {
  const CharCliMinimapPointMsg msg = {point[0], point[1], value};
  Broadcast(CHAR_UI_MINIMAP_POINT, &msg);
}

void CharCliOnMissionBits(uint32_t bytes1, const uint32_t* words1, uint32_t bytes2, const uint32_t* words2,
                          uint32_t bytes3, const uint32_t* words3, uint32_t bytes4, const uint32_t* words4,
                          uint32_t bytes5, const uint32_t* words5) {
  CharCliMapState* s = State(true);
  // Sizes are in bytes although the data are words: 8 bytes fill two words. The five pairs come in
  // the order of the enum.
  s->missions[0].SetBytes(words1, bytes1);
  s->missions[1].SetBytes(words2, bytes2);
  s->missions[2].SetBytes(words3, bytes3);
  s->missions[3].SetBytes(words4, bytes4);
  s->missions[4].SetBytes(words5, bytes5);
  Broadcast(CHAR_UI_MISSIONS, nullptr);
}
void CharCliOnMissionBit(uint32_t missionId, uint32_t flags) {
  CharCliMapState* s    = State(true);
  // Both bits of the chosen pair are written, so an absent flag clears. Flags 6 picks the
  // alternative pair, clears completed and sets bonus; flags 4 clears both.
  const uint32_t   pair = flags & 4 ? MISSIONS_COMPLETED_ALT : MISSIONS_COMPLETED;
  s->missions[pair].Set(missionId, flags & 1);
  s->missions[pair + 1].Set(missionId, flags & 2);
  Broadcast(CHAR_UI_MISSIONS, nullptr);
}
void CharCliOnMissionUnlocked(uint32_t missionId, uint32_t value) {
  State(true)->missions[MISSIONS_UNLOCKED].Set(missionId, true);
  const CharCliPairMsg msg = {missionId, value};
  Broadcast(CHAR_UI_MISSION_UNLOCKED, &msg);
}
// Unlike the single-bit message below, the full set is stored without telling the UI.
void CharCliOnLocationBits(uint32_t bytes, const uint32_t* words) { State(true)->locations.SetBytes(words, bytes); }
void CharCliOnLocationBit(uint32_t locationId, uint32_t b, uint32_t c) {
  State(true)->locations.Set(locationId, true);
  const uint32_t        item[4] = {4, b, 0, c};
  const CharCliItemsMsg msg     = {0, 1, item};
  Broadcast(CHAR_UI_LOCATION, &msg);
}

// ---------------------------------------------------------------------------
// Context members.

void CharCliMapReset(CharCliContext* context) {
  if (!context->maps)
    return;
  // A transfer cut off by the reset cannot resume; it needs a new start message.
  EndTransfer(context->maps);
  context->maps->markers.clear();
  context->maps->markers.shrink_to_fit();
}
void CharCliMapDestroy(CharCliContext* context) {
  delete context->maps;
  // Lets State(true) build a fresh state later and makes a second destroy harmless.
  context->maps = nullptr;
}
