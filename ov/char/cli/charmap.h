#pragma once
// The player's map and mission state as the server reports it: the five
// mission bit sets, the explored-area bitmap of the current map (sent in
// bands of run lengths), the map markers, the location bits and the
// passing map notes (minimap drawings and points).

#include <cstdint>

#include "base/rtl/bitarray.h"
#include "engine/agent/agent.h"

struct CharCliContext;

enum : uint32_t {
  // Exploration maps: cells a side at most, and the band height in rows.
  CHAR_MAP_MAX_CELLS   = 4096,
  CHAR_MAP_BAND_ROWS   = 16,
  // Marker ids below this; larger ones are logged and ignored.
  CHAR_MAX_MARKERS     = 65536,
  CHAR_MAX_DRAW_MINIMAP_KNOT_COUNT = 16,
};

// UI messages.
enum : uint32_t {
  CHAR_UI_MAP_EXPLORED      = 0x1000008E,  // no payload
  CHAR_UI_MARKER            = 0x1000008F,  // data word: the marker id
  CHAR_UI_MINIMAP_DRAW      = 0x1000009C,  // CharCliMinimapDrawMsg
  CHAR_UI_MINIMAP_POINT     = 0x1000009D,  // CharCliMinimapPointMsg
  CHAR_UI_MISSION_UNLOCKED  = 0x100000C0,  // {mission id, value}
  CHAR_UI_MISSIONS          = 0x100000C5,  // no payload
  CHAR_UI_LOCATION          = 0x10000154,  // CharCliItemsMsg
};

// A marker as the UI reads it: id, position, kind, value, value2, label.
struct CharCliMarkerInfo {
  uint32_t       markerId;
  PathPoint      position;
  uint32_t       kind;
  uint32_t       value;
  uint32_t       value2;
  const wchar_t* text;
};
static_assert(sizeof(PathPoint) == 4 * sizeof(uint32_t), "a map point is four words");
static_assert(sizeof(CharCliMarkerInfo) == 8 * sizeof(uint32_t) + sizeof(const wchar_t*), "eight words and the label");

struct CharCliMinimapDrawMsg {
  uint32_t       a, b, knotCount;
  const int32_t* knots;  // knotCount pairs {x, y}
};
struct CharCliMinimapPointMsg {
  int32_t  x, y;
  uint32_t value;
};
// Notices with a list of four-word items ({4, ...}); count 0 with no items.
struct CharCliItemsMsg {
  uint32_t        zero, count;
  const uint32_t* items;
};
struct CharCliPairMsg {
  uint32_t a, b;
};

struct CharCliMapDims {
  uint32_t width, height;
};

// Readers: the mission state of a mission (bit in the completed set: 2, in
// the bonus set: 1), of the alternative pair; the sets themselves.
uint32_t         CharCliTestMission(uint32_t missionId);
uint32_t         CharCliTestMissionAlt(uint32_t missionId);
const CBitArray& CharCliGetMissionsCompleted();
const CBitArray& CharCliGetMissionsBonus();
const CBitArray& CharCliGetMissionsCompletedAlt();
const CBitArray& CharCliGetMissionsBonusAlt();
const CBitArray& CharCliGetMissionsUnlocked();
const CBitArray& CharCliGetLocationBits();
// The explored-area bitmap: width x height bits, row-major, bit y x width + x.
CharCliMapDims   CharCliGetMapDims();
const CArray<uint32_t>& CharCliGetMapBits();
// The next used marker from *index on; false at the end.
bool             CharCliEnumMarkers(uint32_t* index, CharCliMarkerInfo* out);
// False, with a zeroed record, for an id that is not used.
bool             CharCliGetMarker(uint32_t markerId, CharCliMarkerInfo* out);

// Messages 137 to 145, 147, 148, 152, 249 and 250.
void CharCliOnMapBitsData(uint32_t count, const uint32_t* words);
void CharCliOnMapBitsStart(const uint32_t* dims, uint32_t byteCount);
void CharCliOnMapExplore(const uint32_t* cell);
void CharCliOnMarkerSet(uint32_t markerId, const PathPoint& position, uint32_t kind, uint32_t value, uint32_t value2,
                        const wchar_t* text);
void CharCliOnMarkerRemove(uint32_t markerId);
void CharCliOnMarkerKind(uint32_t markerId, uint32_t kind);
void CharCliOnMarkerValue2(uint32_t markerId, uint32_t value2);
void CharCliOnMinimapDraw(uint32_t a, uint32_t b, uint32_t count, const int32_t* knots);
void CharCliOnMinimapPoint(const int32_t* point, uint32_t value);
void CharCliOnMissionBits(uint32_t bytes1, const uint32_t* words1, uint32_t bytes2, const uint32_t* words2,
                          uint32_t bytes3, const uint32_t* words3, uint32_t bytes4, const uint32_t* words4,
                          uint32_t bytes5, const uint32_t* words5);
void CharCliOnMissionBit(uint32_t missionId, uint32_t flags);
void CharCliOnMissionUnlocked(uint32_t missionId, uint32_t value);
void CharCliOnLocationBits(uint32_t bytes, const uint32_t* words);
void CharCliOnLocationBit(uint32_t locationId, uint32_t b, uint32_t c);

// The explored-area decoder on its own: the bitmap of width x height cells
// from the band bytes (width a multiple of 32).
void CharCliDecodeMapBits(uint32_t width, uint32_t height, const uint8_t* bytes, uint32_t count,
                          CArray<uint32_t>* out);

// Context members: the reset frees the markers and the staging bytes (the
// sets and the bitmap stay); destroy frees everything.
void CharCliMapReset(CharCliContext* context);
void CharCliMapDestroy(CharCliContext* context);
