// The map utilities on doubles of their neighbours, against the answers of
// testdata/gen_maphelpers_cases.py (worked out from the rules, not from
// this code).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/rtl/bitarray.h"
#include "engine/map/map.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charmap.h"
#include "ov/char/cli/charquest.h"
#include "ov/const/const.h"
#include "ov/guild/guildcli.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/game/map/gmmap.h"

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
#include "maphelpers_cases.inc"

struct World {
  ConstMission        rows[MISSIONS];
  ConstMissionChapter chapters[6];
  CBitArray           known;
  CharCliMapDims      dims{};
  CArray<uint32_t>    bits;
  uint32_t            quest = MISSIONS, map = MISSION_MAP_GAME, world = 0, chapterMask = 0, mission = MISSION_NONE;
  uint32_t            factionValue = 0;
  bool                observer = false, pvp = false;
  MathRect            mapRect{};
};
World* g;

void Reset() {
  static World* s_world;
  delete s_world;
  s_world = new World;
  g       = s_world;
  for (ConstMission& r : g->rows) {
    r            = ConstMission{};
    r.world      = WORLDS;
    r.successor  = MISSIONS;
  }
  for (const RowCase& c : kRows) {
    ConstMission& r = g->rows[c.id];
    r.world         = c.world;
    r.type          = c.type;
    r.flags         = c.flags;
    r.threshold     = c.threshold;
    r.state         = c.state;
    r.successor     = c.successor;
    r.iconX         = c.x;
    r.iconY         = c.y;
    for (int i = 0; i < 4; ++i) {
      r.area[0][i] = c.a[i];
      r.area[1][i] = c.b[i];
    }
    r.imageFileId = c.image;
  }
  for (uint32_t i = 0; i < 6; ++i)
    g->chapters[i] = ConstMissionChapter{kChapterPorts[i], MISSIONS, MISSIONS, 0, nullptr};
}

void SetKnown(const uint32_t* ids, uint32_t count) {
  g->known.Clear();
  for (uint32_t i = 0; i < count; ++i)
    g->known.Set(ids[i], true);
}
}  // namespace

// The neighbours.
const ConstMission* ConstMissionGetClientData(uint32_t mission) {
  EXPECT_LT(mission, (uint32_t)MISSIONS);
  return &g->rows[mission];
}
const ConstMissionChapter* ConstMissionGetChapterData(uint32_t chapter) {
  EXPECT_LT(chapter, 6u);
  return &g->chapters[chapter];
}
const CBitArray&        CharCliGetMissionsUnlocked() { return g->known; }
CharCliMapDims          CharCliGetMapDims() { return g->dims; }
const CArray<uint32_t>& CharCliGetMapBits() { return g->bits; }
bool                    CharCliGetActiveQuestMarker(uint32_t* questId, PathPoint*, uint32_t* mapId) {
  if (questId)
    *questId = g->quest == MISSIONS ? 0 : 7;
  if (mapId)
    *mapId = g->quest == MISSIONS ? 0 : g->quest;
  return g->quest != MISSIONS;
}
uint32_t CharCliIsPvpCharacter() { return g->pvp ? 1 : 0; }
uint32_t MissionCliGetMap() { return g->map; }
uint32_t MissionCliGetWorld() { return g->world; }
bool     MissionCliIsObserver() { return g->observer; }
uint32_t MissionCliGetChapterMask() { return g->chapterMask; }
uint32_t MissionCliGetMissionId() { return g->mission; }
uint32_t GuildCliGetFactionValue() { return g->factionValue; }
void     MapGetRect(MathRect* out) { *out = g->mapRect; }

namespace {

TEST(GmMapHelpers, MissionRectByMapKind) {
  Reset();
  for (const RectCase& c : kRectCases) {
    g->map            = c.kind;
    const GmMapRect r = GmMapGetMissionRect(c.mission);
    EXPECT_EQ(r.x0, c.r[0]) << c.mission << " kind " << c.kind;
    EXPECT_EQ(r.y0, c.r[1]) << c.mission << " kind " << c.kind;
    EXPECT_EQ(r.x1, c.r[2]) << c.mission << " kind " << c.kind;
    EXPECT_EQ(r.y1, c.r[3]) << c.mission << " kind " << c.kind;
  }
  // An id from the server beyond the table has no rectangle.
  const GmMapRect none = GmMapGetMissionRect(MISSIONS);
  EXPECT_EQ(none.x0 | none.y0 | none.x1 | none.y1, 0u);
}

TEST(GmMapHelpers, WorldToContinent) {
  Reset();
  for (const WorldCase& c : kWorldCases) {
    g->mapRect           = MathRect{c.map[0], c.map[1], c.map[2], c.map[3]};
    const GmMapPoint p   = GmMapWorldToMap(MathRect{c.rect[0], c.rect[1], c.rect[2], c.rect[3]}, c.wx, c.wy);
    EXPECT_FLOAT_EQ(p.x, c.x) << c.wx << "," << c.wy << " in " << c.rect[0] << "," << c.rect[1];
    EXPECT_FLOAT_EQ(p.y, c.y) << c.wx << "," << c.wy << " in " << c.rect[0] << "," << c.rect[1];
  }
}

// Includes a position row below 35 units (row 13 at 20, row 14 at 34),
// whose marker lies above the continent's top rather than wrapping.
TEST(GmMapHelpers, MissionMarkerPositions) {
  Reset();
  for (const MarkerCase& c : kMarkerCases) {
    g->world           = c.world;
    g->map             = c.kind;
    const GmMapPoint p = GmMapGetMissionMarkerPos(MathRect{c.rect[0], c.rect[1], c.rect[2], c.rect[3]}, c.mission);
    SCOPED_TRACE(testing::Message() << c.mission << " world " << c.world << " kind " << c.kind << " rect "
                                    << c.rect[0] << "," << c.rect[1] << "," << c.rect[2] << "," << c.rect[3]);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
  }
}

TEST(GmMapHelpers, TravelFlags) {
  Reset();
  for (const TravelCase& c : kTravelCases) {
    const TravelContext& ctx = kTravelContexts[c.context];
    SetKnown(ctx.known, ctx.knownCount);
    g->quest = ctx.quest;
    EXPECT_EQ(GmMapGetTravelFlags(c.mission), c.flags) << "context " << c.context << " mission " << c.mission;
  }
  EXPECT_EQ(GmMapGetTravelFlags(MISSIONS), 0u);
  EXPECT_EQ(GmMapGetTravelFlags(0xFFFFFFFF), 0u);
}

TEST(GmMapHelpers, PortLists) {
  Reset();
  CArray<uint32_t> list;
  GmMapArrayAppend(&list, 99);  // emptied first
  for (const PortCase& c : kPortCases) {
    g->observer    = c.observer != 0;
    g->pvp         = c.pvp != 0;
    g->chapterMask = c.mask;
    SetKnown(c.known, c.knownCount);
    GmMapGetPortList(c.world, &list);
    SCOPED_TRACE(testing::Message() << "world " << c.world << " observer " << c.observer << " pvp " << c.pvp
                                    << " mask " << c.mask << " known " << c.knownCount);
    ASSERT_EQ(list.Count(), c.count);
    for (uint32_t i = 0; i < c.count; ++i)
      EXPECT_EQ(list[i], c.ports[i]) << i;
  }
  EXPECT_DEATH(GmMapGetPortList(WORLDS, &list), "sourceWorld < WORLDS");
  EXPECT_DEATH(GmMapGetPortList(0, nullptr), "list");
}

TEST(GmMapHelpers, AppendGrowsByOne) {
  CArray<uint32_t> list;
  for (uint32_t i = 0; i < 5; ++i) {
    GmMapArrayAppend(&list, i * 3);
    EXPECT_EQ(list.Count(), i + 1);
    EXPECT_EQ(list[i], i * 3);
  }
}

TEST(GmMapHelpers, FactionControlAndColours) {
  Reset();
  for (const FactionCase& c : kFactionCases) {
    g->factionValue = c.value;
    EXPECT_EQ(GmMapGetFactionControl(c.mission), c.faction) << c.mission << " value " << c.value;
  }
  EXPECT_EQ(GmMapGetFactionControl(MISSIONS), (uint32_t)GM_MAP_NO_FACTION);
  const struct {
    uint32_t faction, color;
  } colours[] = {{0, 1}, {1, 2}, {4, 5}, {2, 5}, {0xFFFFFFFF, 5}};
  for (const auto& c : colours)
    EXPECT_EQ(GmMapFactionColorId(c.faction), c.color) << c.faction;
}

// Markers from the server lie anywhere, and the bitmap's words may be fewer
// than its dimensions say: points off the bitmap or its words are
// unexplored, never an assertion or a read beyond the words.
TEST(GmMapHelpers, BlockExplored) {
  Reset();
  for (const ExploreCase& c : kExploreCases) {
    const BitmapCase& b = kBitmaps[c.bitmap];
    g->dims             = CharCliMapDims{b.width, b.height};
    g->bits.Clear();
    for (uint32_t i = 0; i < b.wordCount; ++i)
      GmMapArrayAppend(&g->bits, b.words[i]);
    EXPECT_EQ(GmMapIsBlockExplored(c.x, c.y), c.explored) << "bitmap " << c.bitmap << " at " << c.x << "," << c.y;
  }
}

TEST(GmMapHelpers, FootprintsAndAllMarkers) {
  Reset();
  const struct {
    uint32_t kind, flags;
    bool     shown;
  } feet[] = {{MISSION_MAP_OUTPOST, 0, false}, {MISSION_MAP_GAME, 0, true}, {MISSION_MAP_GAME, 0x40000, false},
              {MISSION_MAP_GAME, 0x3FFFF, true}, {MISSION_MAPS, 0, true}};
  for (const auto& c : feet)
    EXPECT_EQ(GmMapShowFootprints(c.kind, c.flags), c.shown) << c.kind << " " << c.flags;

  const struct {
    bool     observer;
    uint32_t mission, kind;
    bool     all;
  } all[] = {
      {true, MISSION_NONE, MISSION_MAP_OUTPOST, true}, {false, MISSION_NONE, MISSION_MAP_GAME, false},
      {false, 14, MISSION_MAP_GAME, true},  // image and own-image flag
      {false, 14, MISSION_MAP_OUTPOST, false}, {false, 15, MISSION_MAP_GAME, false},  // flag without an image
      {false, 3, MISSION_MAP_GAME, false},     {false, 0xFFFFFFFF, MISSION_MAP_GAME, false},
  };
  for (const auto& c : all) {
    g->observer = c.observer;
    g->mission  = c.mission;
    g->map      = c.kind;
    EXPECT_EQ(GmMapAllMarkersVisible(), c.all) << c.observer << " " << c.mission << " " << c.kind;
  }
  g->quest = MISSIONS;
  EXPECT_EQ(GmMapGetActiveQuestMission(), (uint32_t)MISSIONS);
  g->quest = 13;
  EXPECT_EQ(GmMapGetActiveQuestMission(), 13u);
}

}  // namespace
