// Mission bit sets, the explored-area bitmap (against tools/worldgen/explore.py),
// markers, location bits and map notes.
#include <cmath>
#include <string>
#include <vector>

#include "ov/char/cli/charmap.h"
#include "ov/char/cli/testing/progressfix.h"

using progressfix::Ui;
using progressfix::WordsOf;

namespace {
struct ExploreCase {
  uint32_t              width, height;
  std::string           bytes;
  std::vector<uint32_t> words;
};
const ExploreCase kExploreCases[] = {
#include "explore_cases.inc"
};

// A transfer: message 138, then the bytes in messages 137 of at most 64 words.
void Transfer(uint32_t width, uint32_t height, const std::string& bytes, uint32_t chunkWords = 64) {
  const uint32_t dims[2] = {width, height};
  CharCliOnMapBitsStart(dims, (uint32_t)bytes.size());
  std::string padded = bytes;
  padded.resize((bytes.size() + 3) / 4 * 4);
  for (size_t at = 0; at < padded.size(); at += 4 * chunkWords) {
    std::vector<uint32_t> words(chunkWords);
    const size_t          n = std::min<size_t>(4 * chunkWords, padded.size() - at);
    memcpy(words.data(), padded.data() + at, n);
    CharCliOnMapBitsData((uint32_t)(n / 4), words.data());
  }
}
std::vector<uint32_t> Bits() {
  const CArray<uint32_t>& b = CharCliGetMapBits();
  return std::vector<uint32_t>(b.begin(), b.end());
}
bool Cell(uint32_t x, uint32_t y) {
  const uint32_t bit = y * CharCliGetMapDims().width + x;
  return CharCliGetMapBits()[bit >> 5] >> (bit & 31) & 1;
}

class CharMap : public progressfix::Fixture {};

TEST_F(CharMap, DecoderMatchesTheEncoderOverRandomBitmaps) {
  for (const ExploreCase& c : kExploreCases) {
    CArray<uint32_t> out;
    CharCliDecodeMapBits(c.width, c.height, reinterpret_cast<const uint8_t*>(c.bytes.data()), (uint32_t)c.bytes.size(),
                         &out);
    EXPECT_EQ(std::vector<uint32_t>(out.begin(), out.end()), c.words) << c.width << " x " << c.height;
    // The same through a transfer in chunks of 3 words.
    Transfer(c.width, c.height, c.bytes, 3);
    EXPECT_EQ(Bits(), c.words) << c.width << " x " << c.height;
    EXPECT_EQ(CharCliGetMapDims().width, c.width);
    EXPECT_EQ(CharCliGetMapDims().height, c.height);
  }
  EXPECT_EQ(TakeWarnings(), 0u);
}

TEST_F(CharMap, BandRunsAndTheEmptyTransfer) {
  // Runs 3, 255 1, 0: 3 clear, 257 set, 1 clear; the band's other bits
  // clear, and so are those of the word the band's bytes end in (a partial
  // word is not stored).
  const std::string band("\x04\x00\x03\xff\x01\x00", 6);
  Transfer(64, 16, band);
  std::vector<uint32_t> expect(32, 0);
  for (uint32_t bit = 3; bit < 256; ++bit)
    expect[bit >> 5] |= 1u << (bit & 31);
  EXPECT_EQ(Bits(), expect);
  // Byte count 0: an all-clear bitmap of the size at once.
  const uint32_t dims[2] = {96, 20};
  CharCliOnMapBitsStart(dims, 0);
  EXPECT_EQ(Bits(), std::vector<uint32_t>(60, 0));
  EXPECT_EQ(CharCliGetMapDims().width, 96u);
  // A band length past the end is cut; the second band starts at no byte.
  Transfer(32, 32, std::string("\x09\x00\x00\x1f", 4));
  EXPECT_EQ(Bits()[0], 0xFFFFFFFFu);
  EXPECT_EQ(Bits()[1], 0u);
}

TEST_F(CharMap, ExploringMarksTheBlockAroundTheCell) {
  progressfix::UiLog().clear();
  const uint32_t cell[2] = {0, 0};
  CharCliOnMapExplore(cell);  // no bitmap yet: only the message
  EXPECT_EQ(TakeUi(), (std::vector<Ui>{{CHAR_UI_MAP_EXPLORED, {0}}}));
  const uint32_t dims[2] = {64, 4};
  CharCliOnMapBitsStart(dims, 0);
  CharCliOnMapExplore(cell);
  std::vector<uint32_t> expect(8, 0);
  expect[0] = expect[2] = 3;  // columns 0 and 1 of rows 0 and 1
  EXPECT_EQ(Bits(), expect);
  const uint32_t corner[2] = {63, 3};
  CharCliOnMapExplore(corner);
  for (uint32_t y = 2; y < 4; ++y)
    for (uint32_t x = 62; x < 64; ++x)
      EXPECT_TRUE(Cell(x, y)) << x << "," << y;
  EXPECT_FALSE(Cell(61, 3));
  EXPECT_FALSE(Cell(62, 1));
  const uint32_t middle[2] = {10, 1};
  CharCliOnMapExplore(middle);
  for (uint32_t y = 0; y < 3; ++y)
    for (uint32_t x = 8; x < 13; ++x)
      EXPECT_EQ(Cell(x, y), x >= 9 && x <= 11) << x << "," << y;
  EXPECT_EQ(TakeWarnings(), 0u);
}

// Sizes and byte counts from the server are checked before anything is
// allocated; stray data and cells outside the map are ignored.
TEST_F(CharMap, BadTransfersAndCellsAreRefusedAndLogged) {
  const std::string band("\x02\x00\x05\x00", 4);
  Transfer(32, 16, band);
  const std::vector<uint32_t> kept = Bits();
  struct Case {
    uint32_t width, height, bytes;
  } cases[] = {
      {33, 16, 4},                     // width not a multiple of 32
      {4128, 16, 4},                   // wider than 4,096 cells
      {32, 4097, 4},                   // higher
      {0x80000000u, 0x80000000u, 4},   // width x height beyond 32 bits
      {32, 16, 0xFFFFFFFFu},           // a staging area of 4 GiB
      {32, 16, 32 * 16 + 3 + 1},       // more than one byte a run
  };
  for (const Case& c : cases) {
    const uint32_t dims[2] = {c.width, c.height};
    CharCliOnMapBitsStart(dims, c.bytes);
    EXPECT_EQ(TakeWarnings(), 1u) << c.width << " x " << c.height << " in " << c.bytes;
    // A message 137 without a transfer: ignored, logged.
    const uint32_t word = 0xFFFFFFFF;
    CharCliOnMapBitsData(1, &word);
    EXPECT_EQ(TakeWarnings(), 1u);
    EXPECT_EQ(Bits(), kept);
    EXPECT_EQ(CharCliGetMapDims().width, 32u);
  }
  // The largest byte count accepted, and a message 137 once the area is full.
  const uint32_t dims[2] = {32, 16};
  CharCliOnMapBitsStart(dims, 32 * 16 + 3);
  EXPECT_EQ(TakeWarnings(), 0u);
  Transfer(32, 16, band);
  const uint32_t word = 0;
  CharCliOnMapBitsData(1, &word);
  EXPECT_EQ(TakeWarnings(), 1u);
  EXPECT_EQ(Bits(), kept);
  // Cells outside the map.
  const uint32_t outside[3][2] = {{32, 0}, {0, 16}, {0xFFFFFFFF, 0xFFFFFFFF}};
  for (const uint32_t* cell : outside) {
    CharCliOnMapExplore(cell);
    EXPECT_EQ(TakeWarnings(), 1u);
  }
  EXPECT_EQ(Bits(), kept);
}

TEST_F(CharMap, Markers) {
  progressfix::Decoders()[CHAR_UI_MARKER] = [](const void* d) { return std::vector<uint32_t>{(uint32_t)(uintptr_t)d}; };
  CharCliOnMarkerSet(7, PathPoint{1.5f, -2.0f, 3, 0}, 4, 5, 6, L"Gate");
  CharCliOnMarkerSet(2, PathPoint{0, 0, 0, 0}, 1, 0, 0, nullptr);
  CharCliMarkerInfo m;
  ASSERT_TRUE(CharCliGetMarker(7, &m));
  EXPECT_EQ(m.markerId, 7u);
  EXPECT_EQ(m.position.x, 1.5f);
  EXPECT_EQ(m.position.map, 3u);
  EXPECT_EQ(m.kind, 4u);
  EXPECT_EQ(m.value, 5u);
  EXPECT_EQ(m.value2, 6u);
  EXPECT_EQ(std::wstring(m.text), L"Gate");
  CharCliOnMarkerKind(7, 9);
  CharCliOnMarkerValue2(7, 10);
  CharCliGetMarker(7, &m);
  EXPECT_EQ(m.kind, 9u);
  EXPECT_EQ(m.value2, 10u);
  uint32_t              index = 0;
  std::vector<uint32_t> ids;
  while (CharCliEnumMarkers(&index, &m))
    ids.push_back(m.markerId);
  EXPECT_EQ(ids, (std::vector<uint32_t>{2, 7}));
  CharCliOnMarkerRemove(2);
  EXPECT_FALSE(CharCliGetMarker(2, &m));
  EXPECT_EQ(m.markerId, 0u);
  EXPECT_EQ(m.text, nullptr);
  // Unused or out-of-range ids: nothing, no message.
  CharCliOnMarkerRemove(2);
  CharCliOnMarkerKind(3, 1);
  CharCliOnMarkerValue2(1000, 1);
  EXPECT_EQ(TakeUi(), (std::vector<Ui>{{CHAR_UI_MARKER, {7}}, {CHAR_UI_MARKER, {2}}, {CHAR_UI_MARKER, {7}},
                                       {CHAR_UI_MARKER, {7}}, {CHAR_UI_MARKER, {2}}}));
  // Ids of 65,536 and more are refused before the array grows.
  CharCliOnMarkerSet(CHAR_MAX_MARKERS, PathPoint{}, 1, 1, 1, L"x");
  CharCliOnMarkerSet(0xFFFFFFFF, PathPoint{}, 1, 1, 1, L"x");
  EXPECT_EQ(TakeWarnings(), 2u);
  EXPECT_TRUE(TakeUi().empty());
  CharCliOnMarkerSet(CHAR_MAX_MARKERS - 1, PathPoint{}, 1, 1, 1, L"x");
  EXPECT_TRUE(CharCliGetMarker(CHAR_MAX_MARKERS - 1, &m));
  // The reset frees the markers.
  CharCliReset();
  EXPECT_FALSE(CharCliGetMarker(7, &m));
}

TEST_F(CharMap, MissionAndLocationBits) {
  progressfix::Decoders()[CHAR_UI_MISSION_UNLOCKED] = WordsOf(2);
  progressfix::Decoders()[CHAR_UI_LOCATION] = [](const void* d) {
    const CharCliItemsMsg* m = static_cast<const CharCliItemsMsg*>(d);
    std::vector<uint32_t>  w = {m->zero, m->count};
    w.insert(w.end(), m->items, m->items + 4 * m->count);
    return w;
  };
  const uint32_t a[2] = {0x20, 0x1}, b[1] = {0x20}, c[1] = {0x4}, d[1] = {0x4}, e[2] = {0, 0x80};
  CharCliOnMissionBits(8, a, 4, b, 4, c, 4, d, 8, e);
  EXPECT_EQ(CharCliTestMission(5), 3u);    // in both
  EXPECT_EQ(CharCliTestMission(32), 2u);   // completed only
  EXPECT_EQ(CharCliTestMission(4000), 0u); // beyond both
  EXPECT_EQ(CharCliTestMissionAlt(2), 3u);
  EXPECT_TRUE(CharCliGetMissionsUnlocked().Get(39));
  EXPECT_EQ(CharCliGetMissionsCompleted().Words(), 2u);
  // 148: bit 2 chooses the alternative pair; bits 0 and 1 set or clear.
  CharCliOnMissionBit(2, 4);
  EXPECT_EQ(CharCliTestMissionAlt(2), 0u);
  EXPECT_EQ(CharCliTestMission(2), 0u);
  CharCliOnMissionBit(2, 1);
  EXPECT_EQ(CharCliTestMission(2), 2u);
  CharCliOnMissionBit(2, 6);
  EXPECT_EQ(CharCliTestMission(2), 2u);
  EXPECT_EQ(CharCliTestMissionAlt(2), 1u);
  CharCliOnMissionUnlocked(700, 9);
  EXPECT_TRUE(CharCliGetMissionsUnlocked().Get(700));
  const uint32_t loc[1] = {0x2};
  CharCliOnLocationBits(4, loc);
  CharCliOnLocationBit(40, 7, 8);
  EXPECT_TRUE(CharCliGetLocationBits().Get(1));
  EXPECT_TRUE(CharCliGetLocationBits().Get(40));
  EXPECT_EQ(TakeUi(), (std::vector<Ui>{{CHAR_UI_MISSIONS, {0}},
                                       {CHAR_UI_MISSIONS, {0}},
                                       {CHAR_UI_MISSIONS, {0}},
                                       {CHAR_UI_MISSIONS, {0}},
                                       {CHAR_UI_MISSION_UNLOCKED, {700, 9}},
                                       {CHAR_UI_LOCATION, {0, 1, 4, 7, 0, 8}}}));
  // The reset keeps the sets and the bitmap.
  const uint32_t dims[2] = {32, 16};
  CharCliOnMapBitsStart(dims, 0);
  CharCliReset();
  EXPECT_EQ(CharCliTestMission(5), 3u);
  EXPECT_EQ(CharCliGetMapDims().width, 32u);
  EXPECT_EQ(CharCliGetMapBits().Count(), 16u);
}

TEST_F(CharMap, MapNotes) {
  progressfix::Decoders()[CHAR_UI_MINIMAP_DRAW] = [](const void* d) {
    const CharCliMinimapDrawMsg* m = static_cast<const CharCliMinimapDrawMsg*>(d);
    std::vector<uint32_t>        w = {m->a, m->b, m->knotCount};
    for (uint32_t i = 0; i < 2 * m->knotCount; ++i)
      w.push_back((uint32_t)m->knots[i]);
    return w;
  };
  progressfix::Decoders()[CHAR_UI_MINIMAP_POINT] = WordsOf(3);
  const int32_t knots[4] = {-3, 4, 5, -6}, point[2] = {-1, 2};
  CharCliOnMinimapDraw(1, 2, 2, knots);
  CharCliOnMinimapPoint(point, 9);
  EXPECT_EQ(TakeUi(), (std::vector<Ui>{{CHAR_UI_MINIMAP_DRAW, {1, 2, 2, (uint32_t)-3, 4, 5, (uint32_t)-6}},
                                       {CHAR_UI_MINIMAP_POINT, {(uint32_t)-1, 2, 9}}}));
}
}  // namespace
