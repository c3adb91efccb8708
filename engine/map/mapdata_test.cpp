/*
 * Checks map loading, conversion and destruction against files the world generator wrote, and
 * against damaged files made from them. The byte helpers take a container apart into (id, bytes)
 * pairs and write it again, so a test can drop, replace or add one chunk and leave the rest as
 * they were. The changed bytes then go to MapDataLoad or MapDataConvert, and the result is judged
 * by the map's members, the output bytes or the captured log. Tests of call order switch on a
 * shared record of module doubles, which must be off again before a test that expects the real
 * modules. The later tests feed hand-written chunks straight to the collision and locations
 * readers and look at fixed tables.
 */
#include "engine/map/mapdata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/str.h"
#include "base/services/riff.h"
#include "engine/map/collision/collision.h"
#include "engine/map/locations/locations.h"
#include "engine/map/mapdoubles.h"
#include "engine/map/maptables.h"
#include "engine/map/maptest.h"

namespace {

// Copies into a standard vector so that the test macros can compare whole buffers and print them
// when they differ.
std::vector<uint8_t> Bytes(const CArray<uint8_t>& a) { return std::vector<uint8_t>(a.begin(), a.end()); }

// A chunk container of the given chunks.
std::vector<uint8_t> Riff(unsigned type, const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& chunks) {
  // The chunks are written in the order given, which lets a test choose an order other than the
  // load order. Each one is created, filled and committed before the next is begun.
  HRiff riff = RiffCreate(type);
  for (const auto& [id, data] : chunks) {
    CArray<uint8_t>* c = RiffChunkCreate(riff, id);
    c->Add((uint32_t)data.size(), data.data());
    RiffChunkCommit(riff, id);
  }
  CArray<uint8_t> out;
  RiffWrite(riff, &out);
  // The bytes are already in the caller's array, so the handle can go before they are copied out.
  HandleClose(riff);
  return Bytes(out);
}

// The chunks of a container.
std::vector<std::pair<uint32_t, std::vector<uint8_t>>> Chunks(const std::vector<uint8_t>& file) {
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> out;
  // The first five bytes are the container's own header, whose last byte, file[4], is the type.
  // After that each chunk is a 4-byte id, a 4-byte size and its data, with no padding: a chunk of
  // 3 bytes at offset 5 puts the next one at 16. The size is taken as given, so this wants a
  // well-formed file. Fewer than 8 bytes at the end are ignored, and an empty file gives no
  // chunks.
  for (size_t at = 5; at + 8 <= file.size();) {
    uint32_t id = MapGet32(&file[at]), size = MapGet32(&file[at + 4]);
    out.push_back({id, std::vector<uint8_t>(file.begin() + at + 8, file.begin() + at + 8 + size)});
    at += 8 + size;
  }
  return out;
}

// Gives the first chunk with the id. An absent chunk and one without data both come back empty, so
// a test that needs the chunk has to assert that the result isn't empty.
std::vector<uint8_t> Chunk(const std::vector<uint8_t>& file, uint32_t id) {
  for (auto& [cid, data] : Chunks(file))
    if (cid == id)
      return data;
  return {};
}

// The file with one chunk replaced (an empty one dropped).
std::vector<uint8_t> Replace(const std::vector<uint8_t>& file, uint32_t id, const std::vector<uint8_t>& data) {
  // Only a chunk that is already there is replaced; an id the file lacks adds nothing. The filter
  // below drops every chunk without data, not just the one named. The container type is carried
  // over from byte 4, since a load also checks that.
  auto chunks = Chunks(file);
  for (auto& c : chunks)
    if (c.first == id)
      c.second = data;
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> kept;
  for (auto& c : chunks)
    if (!c.second.empty())
      kept.push_back(c);
  return Riff(file[4], kept);
}

// The caller owns the map and frees it with MapDataDestroy. The name isn't just for the log: it is
// mixed into the map's GUID, so a test that compares GUIDs has to pass the real one.
MapData* Load(const std::vector<uint8_t>& file, const wchar_t* name = L"test.map") {
  return MapDataLoad(MAP_TYPE_CLIENT, name, (uint32_t)file.size(), file.data(), nullptr);
}

// Each name stands for a pair of files under maps/bare, .strip and .bloat, and for a record that
// WorldgenGet finds. A name added here needs all three.
const wchar_t* kWorlds[] = {L"outpost", L"outpost_dest", L"coast", L"zones", L"wide"};

// Cuts each character down to a char, so it suits plain ASCII names such as those above.
std::string Narrow(const wchar_t* w) { return std::string(w, w + wcslen(w)); }

// Pins down numbers that are part of the file format, so a change here means that existing map
// files no longer read the same.
TEST(MapData, FixedLayouts) {
  // An id is put together from the stage in the top four bits, the chunk type in the next four and
  // the kind at the bottom. Terrain is kind 2 and the bloated stage is 2, which gives 0x20000002;
  // its dependency list has type 1 and so 0x21000002.
  EXPECT_EQ(MapChunkId(MAP_CHUNK_TERRAIN, MAP_CHUNK_TYPE_DATA, MAP_STAGE_BLOAT), 0x20000002u);
  EXPECT_EQ(MapChunkId(MAP_CHUNK_TERRAIN, MAP_CHUNK_TYPE_DEPS, MAP_STAGE_BLOAT), 0x21000002u);
  EXPECT_EQ(MAP_HEADER_BYTES, 8u);
  EXPECT_EQ(MAP_PARAMS_BYTES, 41u);
  EXPECT_EQ(MAP_MISSION_RECORD, 13u);
  EXPECT_EQ(MAP_MISSION_RECORD_XY, 8u);
  EXPECT_EQ(COLLISION_POINT_BYTES, 9u);
  EXPECT_EQ(LOCATIONS_STRIP_RECORD, 11u);
  EXPECT_EQ(LOCATIONS_BLOAT_RECORD, 16u);
  struct TypeCase {
    uint32_t                 type;
    std::vector<std::string> kinds;
    uint32_t                 stage, riffType;
  };
  // Both editing types share this list and differ only in their stage, 0 against 2. The client's
  // list is the same 21 kinds in the same order without the two editor ones, hence the 19 that the
  // progress test counts on.
  const std::vector<std::string> edit = {"Header", "Map Parameters", "Editor (old)", "Props", "Zones", "Collision",
                                         "CubeMap", "Terrain", "Mission", "Water", "Path", "Environment",
                                         "Locations", "Light", "Shore", "Sight", "Sound", "VisData", "Occluders",
                                         "PathEngine", "Editor"};
  const TypeCase cases[] = {
      {MAP_TYPE_CLIENT,
       {"Header", "Map Parameters", "Props", "Zones", "Collision", "CubeMap", "Terrain", "Mission", "Water", "Path",
        "Environment", "Locations", "Light", "Shore", "Sight", "Sound", "VisData", "Occluders", "PathEngine"},
       2, 3},
      {MAP_TYPE_EDIT, edit, 0, 1},
      {MAP_TYPE_SERVER,
       {"Header", "Map Parameters", "Props", "Terrain", "Mission", "Path", "Locations", "Sight", "PathEngine"}, 2, 1},
      {MAP_TYPE_EDIT_BLOATED, edit, 2, 1},
  };
  // Names are compared in place of kind numbers so that a failure shows which kind moved. The
  // order matters as much as the content, because kinds are loaded in list order and destroyed in
  // reverse.
  for (const TypeCase& c : cases) {
    const MapTypeInfo* info = MapGetTypeInfo(c.type);
    std::vector<std::string> kinds;
    for (uint32_t i = 0; i < info->count; ++i)
      kinds.push_back(MapChunkKindName(info->entries[i].kind));
    EXPECT_EQ(kinds, c.kinds) << c.type;
    EXPECT_EQ(info->stage, c.stage);
    EXPECT_EQ(info->riffType, c.riffType);
  }
  // Only the server's props and terrain go without dependency lists.
  const MapTypeInfo* server = MapGetTypeInfo(MAP_TYPE_SERVER);
  for (uint32_t i = 0; i < server->count; ++i)
    EXPECT_EQ(server->entries[i].flags, i == 2 || i == 3 ? 1u : 0u);
}

TEST(MapData, StrHashMatchesTheGenerator) {
  for (const WorldgenHash& h : kWorldgenHashes) {
    // The text is copied unit by unit, which widens or narrows each one to wchar_t whatever type
    // the generated table uses. An entry has to end within the 20 units.
    wchar_t text[20];
    for (int i = 0; i < 20; ++i)
      text[i] = h.text[i];
    EXPECT_EQ(StrHash(text), h.hash);
  }
}

TEST(MapData, ConvertEqualsTheGeneratorsExpander) {
  for (const wchar_t* world : kWorlds) {
    const WorldgenWorld& w = WorldgenGet(Narrow(world));
    // The stripped file is the input and the bloated one is the generator's own expansion of it.
    // The two must agree byte for byte, which also fixes the order of the chunks and the header of
    // the container.
    std::vector<uint8_t> strip = WorldgenRead("maps/bare/" + Narrow(world) + ".strip");
    std::vector<uint8_t> bloat = WorldgenRead("maps/bare/" + Narrow(world) + ".bloat");
    ASSERT_FALSE(strip.empty());
    CArray<uint8_t> out;
    const uint8_t   before[3] = {1, 2, 3};
    out.Add(3, before);  // the file is appended
    ASSERT_TRUE(MapDataConvert(WorldgenName(w.fileId).c_str(), (uint32_t)strip.size(), strip.data(), MAP_TYPE_CLIENT,
                               MAP_STAGE_BLOAT, nullptr, &out))
        << w.name;
    // The first three bytes have to be the ones put there beforehand; the converted file starts at
    // offset 3.
    std::vector<uint8_t> got = Bytes(out);
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + 3), std::vector<uint8_t>(before, before + 3));
    EXPECT_EQ(std::vector<uint8_t>(got.begin() + 3, got.end()), bloat) << w.name;
  }
}

TEST(MapData, EachWorldLoads) {
  for (const wchar_t* world : kWorlds) {
    const WorldgenWorld& w     = WorldgenGet(Narrow(world));
    std::vector<uint8_t> bloat = WorldgenRead("maps/bare/" + Narrow(world) + ".bloat");
    // Loaded under the world's own archive name, since any other name would give a different GUID
    // mask and the comparison below would fail.
    MapData*             map   = Load(bloat, WorldgenName(w.fileId).c_str());
    ASSERT_TRUE(map) << w.name;
    EXPECT_EQ(map->params.rect.x0, w.rect[0]);
    EXPECT_EQ(map->params.rect.y0, w.rect[1]);
    EXPECT_EQ(map->params.rect.x1, w.rect[2]);
    EXPECT_EQ(map->params.rect.y1, w.rect[3]);
    // Under its own name the GUID is the producer's.
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(map->params.guid[i], w.guid[i]) << w.name;
    // The top byte 3 is the parameter version, and the cache flag is the 0x20 that such a version
    // has after loading.
    EXPECT_EQ(map->params.flags, 0x03000000u | MAP_FLAG_TEX_CACHE);
    ASSERT_TRUE(map->locations);
    EXPECT_GT(map->locations->lists[0].Count(), 0u);
    ASSERT_TRUE(map->collision);
    EXPECT_TRUE(map->collision->shapes.IsEmpty());  // a loaded map never reads them
    // The three lists have different lengths, 3, 1 and 1, so a reader that mixed up the start
    // types or lost its place between lists would show here.
    EXPECT_EQ(map->mission.position[1], -200.0f);
    EXPECT_EQ(map->mission.starts[0].Count(), 3u);
    EXPECT_EQ(map->mission.starts[1].Count(), 1u);
    ASSERT_EQ(map->mission.starts[2].Count(), 1u);
    EXPECT_EQ(map->mission.starts[2][0].x, 1.5f);
    // Kinds without a chunk are created (absent modules make nothing).
    EXPECT_FALSE(map->terrain);
    MapDataDestroy(map);
  }
}

// The fuzz target's seeds with an occluder, cube-map or sound chunk: the
// client converts each as the generator's expander does, and the good ones
// load with the chunk's member (so the seeds reach those readers).
TEST(MapData, ChunkSeedsConvertAndLoad) {
  struct Seed {
    const char* name;
    bool (*has)(const MapData*);  // null: damaged, the map loads or not
  };
  const Seed seeds[] = {
      {"occluders", [](const MapData* m) { return m->occluders != nullptr; }},
      {"occluders_odd", nullptr},
      {"cubemap", [](const MapData* m) { return m->cubeMaps != nullptr; }},
      {"cubemap_count", nullptr},
      {"sound", [](const MapData* m) { return m->sound != nullptr; }},
      {"sound_odd", nullptr},
  };
  for (const Seed& seed : seeds) {
    std::vector<uint8_t> strip = WorldgenRead(std::string("seeds/") + seed.name + ".strip");
    std::vector<uint8_t> bloat = WorldgenRead(std::string("seeds/") + seed.name + ".bloat");
    ASSERT_FALSE(strip.empty()) << seed.name;
    CArray<uint8_t> out;
    // Damaged seeds must convert as well: conversion doesn't judge these kinds, and the damage has
    // to reach the output exactly as the generator's expander passes it on.
    ASSERT_TRUE(MapDataConvert(L"seed.map", (uint32_t)strip.size(), strip.data(), MAP_TYPE_CLIENT, MAP_STAGE_BLOAT,
                               nullptr, &out))
        << seed.name;
    EXPECT_EQ(Bytes(out), bloat) << seed.name;
    MapData* map = Load(bloat, L"seed.map");
    // For a damaged seed either outcome of the load is accepted. What counts is that it returns,
    // and that a map, if there is one, can be destroyed.
    if (seed.has) {
      ASSERT_TRUE(map) << seed.name;
      EXPECT_TRUE(seed.has(map)) << seed.name;
    }
    if (map)
      MapDataDestroy(map);
  }
}

TEST(MapData, OneGuidChunkUnderTwoNamesGivesTwoGuids) {
  std::vector<uint8_t> bloat = WorldgenRead("maps/bare/outpost.bloat");
  // The parameter chunk has 41 bytes: a 4-byte signature, a version byte, the rectangle's four
  // floats from byte 5, the flags at 21 and the four GUID words from 25. The offsets used in these
  // tests come from that layout.
  std::vector<uint8_t> params = Chunk(bloat, MapChunkId(MAP_CHUNK_PARAMS, 0, MAP_STAGE_BLOAT));
  MapParams a, b;
  ASSERT_TRUE(MapParamsLoad(&a, L"Map\\One.dat", (uint32_t)params.size(), params.data()));
  ASSERT_TRUE(MapParamsLoad(&b, L"Map\\Two.dat", (uint32_t)params.size(), params.data()));
  EXPECT_NE(memcmp(a.guid, b.guid, 16), 0);
  // Each differs from the stored words by its name's mask.
  EXPECT_EQ(a.guid[0] ^ MapGet32(&params[25]), MapGuidMask(L"Map\\One.dat"));
}

TEST(MapData, ParameterVersions) {
  std::vector<uint8_t> params = Chunk(WorldgenRead("maps/bare/outpost.bloat"), MapChunkId(MAP_CHUNK_PARAMS, 0, 2));
  // A stored version of 0 is raised to 1, version 3 gains the texture cache flag 0x20, and version
  // 2 keeps its flags as they are, here with bit 0 set.
  struct Case {
    uint32_t flags, expect;
  } cases[] = {{0x00000000, 0x01000000}, {0x03000000, 0x03000020}, {0x02000001, 0x02000001}};
  for (const Case& c : cases) {
    // Writes the flags low byte first over the stored ones at offset 21; the rest of the chunk
    // stays valid, so only the flags can change the result.
    for (int i = 0; i < 4; ++i)
      params[21 + i] = (uint8_t)(c.flags >> (8 * i));
    MapParams p;
    ASSERT_TRUE(MapParamsLoad(&p, L"x", (uint32_t)params.size(), params.data()));
    EXPECT_EQ(p.flags, c.expect);
  }
  MapParams p;
  // The chunk needs all of its 41 bytes. A length of 16 ends inside the rectangle and 40 is a
  // single byte short; the data behind the pointer is complete, so the refusal must come from the
  // length passed.
  EXPECT_FALSE(MapParamsLoad(&p, L"x", 16, params.data()));
  EXPECT_FALSE(MapParamsLoad(&p, L"x", 40, params.data()));
}

TEST(MapData, NullMapIsTheDefault) {
  // This name asks for a created map in place of a file, so no buffer is needed and null is
  // accepted for it and for the progress. The result is two chunks a side around the origin, from
  // -3072 to 3072.
  MapData* map = MapLoadFile(L"(null)", MAP_TYPE_CLIENT, nullptr, nullptr);
  ASSERT_TRUE(map);
  EXPECT_EQ(map->params.rect.x0, -3072.0f);
  EXPECT_EQ(map->params.rect.y0, -3072.0f);
  EXPECT_EQ(map->params.rect.x1, 3072.0f);
  EXPECT_EQ(map->params.rect.y1, 3072.0f);
  EXPECT_EQ(map->params.flags >> 24, 3u);
  // Each start type gets one point at the origin, so code that asks for the first start point of a
  // default map finds one.
  for (const CArray<MapMissionStart>& list : map->mission.starts) {
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list[0].x, 0.0f);
    EXPECT_EQ(list[0].value, 0u);
  }
  EXPECT_EQ(map->mission.position[2], -7000.0f);
  MapDataDestroy(map);
  MapParams odd;
  // An odd number of chunks can't be centred, and the extra one goes to the positive side. Three
  // chunks of width become one below zero and two above, -3072 to 6144; one chunk of height
  // becomes none below and one above. The -0.0 compares equal to 0.0.
  MapParamsInit(&odd, 3 * 3072.0f, 3072.0f);
  EXPECT_EQ(odd.rect.x0, -3072.0f);
  EXPECT_EQ(odd.rect.x1, 6144.0f);
  EXPECT_EQ(odd.rect.y0, -0.0f);
  EXPECT_EQ(odd.rect.y1, 3072.0f);
}

TEST(MapData, MissionStartPoints) {
  // Angle bytes -127 and 127, a type-1 list that does not fit, no type 2.
  std::vector<uint8_t> m = {0x20, 0x00, 0x01, 0x40, 10};
  // The fixed part is 29 bytes: a 4-byte signature, the version byte 10, then position and facing
  // at three floats each, all zero here. Next come the lists, each opening with a 16-bit count,
  // which is 2 for type 0.
  m.resize(29, 0);
  m.insert(m.end(), {2, 0});
  for (int8_t angle : {(int8_t)-127, (int8_t)127}) {
    // One 13-byte record: x and y as signed 32-bit integers, a signed angle byte and a 32-bit
    // value. F6 FF FF FF is -10. The angle byte is scaled so that 127 is pi, which makes -127 and
    // 127 the two ends of the range.
    const uint8_t rec[13] = {0xF6, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0, (uint8_t)angle, 7, 0, 0, 0};
    m.insert(m.end(), rec, rec + 13);
  }
  // The type 1 list claims 9 records, 117 bytes, and only one byte follows its count. The load
  // still succeeds, keeps the two points already read and leaves type 1 and everything after it
  // empty.
  m.insert(m.end(), {9, 0, 1});
  MapMission mission;
  ASSERT_TRUE(MapMissionLoad(&mission, (uint32_t)m.size(), m.data()));
  ASSERT_EQ(mission.starts[0].Count(), 2u);
  EXPECT_EQ(mission.starts[0][0].x, -10.0f);
  EXPECT_EQ(mission.starts[0][0].y, 5.0f);
  EXPECT_FLOAT_EQ(mission.starts[0][0].angle, -3.1415927f);
  EXPECT_FLOAT_EQ(mission.starts[0][1].angle, 3.1415927f);
  EXPECT_EQ(mission.starts[0][1].value, 7u);
  EXPECT_EQ(mission.starts[1].Count(), 0u);
  EXPECT_EQ(mission.starts[2].Count(), 0u);
  // Ends right after the facing: empty lists.
  ASSERT_TRUE(MapMissionLoad(&mission, 29, m.data()));
  EXPECT_EQ(mission.starts[0].Count(), 0u);
  // Without the last byte of the facing the fixed part is incomplete, and that is refused, unlike
  // a list that is cut short.
  EXPECT_FALSE(MapMissionLoad(&mission, 28, m.data()));
  MapMissionClear(&mission);
}

TEST(MapData, DependencyLists) {
  // The limit on a name is 259 characters, 260 with its terminator. In the case with "kept" a good
  // name comes before the bad one, to show that a failure takes back what was already appended. An
  // empty name is refused because in memory it would end the list early.
  struct Case {
    uint32_t                  signature;
    std::vector<std::wstring> names;
    bool                      ok;
  } cases[] = {
      {MAP_DEPS_SIGNATURE, {L"a", L"Tex\\b.dds"}, true},
      {MAP_DEPS_SIGNATURE_OLD, {L"c"}, true},
      {0x12345678, {L"c"}, false},
      {MAP_DEPS_SIGNATURE, {std::wstring(259, L'n')}, true},
      {MAP_DEPS_SIGNATURE, {L"kept", std::wstring(260, L'n')}, false},
      {MAP_DEPS_SIGNATURE, {L"x", L""}, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> chunk = {(uint8_t)c.signature, (uint8_t)(c.signature >> 8), (uint8_t)(c.signature >> 16),
                                  (uint8_t)(c.signature >> 24), 1};
    // Names are stored as 16-bit units, low byte first, each closed by a zero unit. They follow a
    // 5-byte head, the signature and a byte of 1.
    for (const std::wstring& n : c.names) {
      for (wchar_t ch : n)
        chunk.insert(chunk.end(), {(uint8_t)ch, (uint8_t)(ch >> 8)});
      chunk.insert(chunk.end(), {0, 0});
    }
    chunk.push_back('z');  // a trailing fragment is ignored
    CArray<wchar_t> list;
    // The list already holds one name, so the parser has to append to it on success and leave
    // exactly this much on failure.
    list.Add(L'p');
    list.Add(0);
    EXPECT_EQ(MapPathParseDeps((uint32_t)chunk.size(), chunk.data(), &list), c.ok);
    std::wstring expect = std::wstring(L"p") + L'\0';
    if (c.ok)
      for (const std::wstring& n : c.names)
        expect += n + L'\0';
    // Built with an explicit length, so that the zeros between the names are compared too and
    // don't end the string at the first name.
    EXPECT_EQ(std::wstring(list.Ptr(), list.Count()), expect) << "case " << (&c - cases);
    // Only the current signature can make the round trip, as the writer doesn't produce the old
    // one. Parsing adds no closing empty name, so it is added here before writing; the offset of 2
    // skips the "p" and its zero. The result is the chunk without its trailing fragment.
    if (c.ok && c.signature == MAP_DEPS_SIGNATURE) {
      list.Add(0);
      CArray<uint8_t> written;
      MapPathWriteDeps(list.Ptr() + 2, &written);
      EXPECT_EQ(Bytes(written), std::vector<uint8_t>(chunk.begin(), chunk.end() - 1));
    }
  }
  CArray<wchar_t> list;
  // Four bytes don't even fill the 5-byte head.
  const uint8_t   shortChunk[4] = {0x30, 0x98, 0x93, 0x29};
  EXPECT_FALSE(MapPathParseDeps(4, shortChunk, &list));
}

TEST(MapData, DependencyListsTravelWithTheirChunk) {
  std::vector<uint8_t> bloat = WorldgenRead("maps/bare/outpost_dest.bloat");
  std::vector<uint8_t> deps  = Chunk(bloat, MapChunkId(MAP_CHUNK_LOCATIONS, MAP_CHUNK_TYPE_DEPS, MAP_STAGE_BLOAT));
  ASSERT_FALSE(deps.empty());
  CArray<wchar_t> list;
  ASSERT_TRUE(MapPathParseDeps((uint32_t)deps.size(), deps.data(), &list));
  // The name ends with its own zero and nothing more: whoever needs the closing empty name has to
  // add it.
  EXPECT_EQ(std::wstring(list.Ptr(), list.Count()), std::wstring(L"Dest\\Marks") + L'\0');
}

struct RefusedCase {
  const char*  file;
  std::wstring report;
};

TEST(MapData, MalformedMapsAreReported) {
  // Converting reports the source stage; the output stays as it was.
  const RefusedCase cases[] = {
      {"empty", L"is not a valid riff type"},
      {"no_header", L"missing chunk 'Header Stripped Data'"},
      {"no_params", L"missing chunk 'Map Parameters Stripped Data'"},
      {"params_nan", L"corrupt chunk 'Map Parameters Stripped Data'"},
      {"params_inf", L"corrupt chunk 'Map Parameters Stripped Data'"},
      {"params_inverted", L"corrupt chunk 'Map Parameters Stripped Data'"},
      {"params_partial", L"corrupt chunk 'Map Parameters Stripped Data'"},
      {"params_huge", L"corrupt chunk 'Map Parameters Stripped Data'"},
      {"locations_tag", L"corrupt chunk 'Locations Stripped Data'"},
      {"locations_cut", L"corrupt chunk 'Locations Stripped Data'"},
      {"deps_long_name", L"MapPath: Invalid filename"},
      {"deps_signature", L"corrupt chunk 'Locations Stripped Dependencies'"},
  };
  for (const RefusedCase& c : cases) {
    std::vector<uint8_t> file = WorldgenRead(std::string("malformed/") + c.file + ".strip");
    LogCapture        log;
    CArray<uint8_t>      out;
    // Bytes already in the output must survive a failed conversion, even when the bad chunk comes
    // after others that were converted.
    const uint8_t        before[2] = {5, 6};
    out.Add(2, before);
    EXPECT_FALSE(MapDataConvert(L"m.map", (uint32_t)file.size(), file.empty() ? nullptr : file.data(),
                                MAP_TYPE_CLIENT, MAP_STAGE_BLOAT, nullptr, &out))
        << c.file;
    EXPECT_EQ(Bytes(out), std::vector<uint8_t>(before, before + 2)) << c.file;
    EXPECT_TRUE(log.Has(c.report)) << c.file;
  }
}

TEST(MapData, LoadReportsWithTheBloatedStage) {
  std::vector<uint8_t> bloat = WorldgenRead("maps/bare/outpost.bloat");
  const uint32_t header = MapChunkId(MAP_CHUNK_HEADER, 0, MAP_STAGE_BLOAT);
  const uint32_t params = MapChunkId(MAP_CHUNK_PARAMS, 0, MAP_STAGE_BLOAT);
  const uint32_t locs   = MapChunkId(MAP_CHUNK_LOCATIONS, 0, MAP_STAGE_BLOAT);
  std::vector<uint8_t> badRect = Chunk(bloat, params);
  const float nan = std::nanf("");
  // Byte 5 is the first float of the rectangle. One value that isn't a number is enough to refuse
  // the chunk.
  memcpy(&badRect[5], &nan, 4);
  // After the 8-byte head a list field is a tag byte, a 32-bit length and its data. Tags 0 and 1
  // are the two lists and 255 is the end, so the 2 here is an unknown tag; its length of 2 fits,
  // which leaves the tag as the only reason to refuse.
  std::vector<uint8_t> locTag2 = {0xF8, 0x23, 0x09, 0x09, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0, 0};
  // A list field longer than its records.
  std::vector<uint8_t> locLong = {0xF8, 0x23, 0x09, 0x09, 0, 0, 0, 0, 0, 19, 0, 0, 0, 1, 0};
  // One record needs 18 bytes, 2 for the count and 16 for the record. The field says 19 and really
  // has 19, so the chunk isn't cut short; the stray byte alone makes it wrong.
  locLong.resize(locLong.size() + 17, 0);
  locLong.insert(locLong.end(), {255, 0, 0, 0, 0});
  struct Case {
    const char*          what;
    std::vector<uint8_t> file;
    std::wstring         report;
  } cases[] = {
      {"no header", Replace(bloat, header, {}), L"Map 'm.map' missing chunk 'Header Bloated Data'"},
      {"header version", Replace(bloat, header, {0x24, 0x11, 0x87, 0x39, 2, 0, 0, 0}),
       L"Map incorrect header version (found 2, expected 3)"},
      {"short header", Replace(bloat, header, {0x24, 0x11, 0x87, 0x39, 3, 0, 0}),
       L"Map 'm.map' corrupt chunk 'Header Bloated Data'"},
      {"no parameters", Replace(bloat, params, {}), L"missing chunk 'Map Parameters Bloated Data'"},
      {"nan rect", Replace(bloat, params, badRect), L"corrupt chunk 'Map Parameters Bloated Data'"},
      {"locations tag", Replace(bloat, locs, locTag2), L"corrupt chunk 'Locations Bloated Data'"},
      {"locations length", Replace(bloat, locs, locLong), L"corrupt chunk 'Locations Bloated Data'"},
      {"empty file", {}, L"Map 'm.map' is not a valid riff type"},
      {"type 2", Riff(2, {{header, {1}}}), L"is not a valid riff type"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_FALSE(MapDataLoad(MAP_TYPE_CLIENT, L"m.map", (uint32_t)c.file.size(), c.file.empty() ? nullptr : c.file.data(),
                             nullptr))
        << c.what;
    EXPECT_TRUE(log.Has(c.report)) << c.what;
  }
  // Archive names are shown as their id.
  LogCapture log;
  // An id is shown with at least eight characters, counting the 0x. 0x927C1 has five digits and so
  // gets one leading zero.
  std::vector<uint8_t> noHeader = Replace(bloat, header, {});
  EXPECT_FALSE(Load(noHeader, WorldgenName(0x927C1).c_str()));
  EXPECT_TRUE(log.Has(L"Map '0x0927c1' missing chunk"));
}

TEST(MapData, ProgressTakesEqualSharesAndEndsAtOne) {
  std::vector<uint8_t> strip = WorldgenRead("maps/bare/outpost.strip");
  for (int convert = 0; convert < 2; ++convert) {
    std::vector<float> seen;
    CMsProgress        p;
    // The callback has no captures, so the vector reaches it through the user pointer and has to
    // outlive the call.
    MsProgressInit(&p, [](uint32_t, void* user, float v) { static_cast<std::vector<float>*>(user)->push_back(v); },
                   &seen);
    CArray<uint8_t> out;
    if (convert) {
      ASSERT_TRUE(MapDataConvert(L"m", (uint32_t)strip.size(), strip.data(), MAP_TYPE_CLIENT, MAP_STAGE_BLOAT, &p,
                                 &out));
    } else {
      std::vector<uint8_t> bloat = WorldgenRead("maps/bare/outpost.bloat");
      MapData*             map   = MapDataLoad(MAP_TYPE_CLIENT, L"m", (uint32_t)bloat.size(), bloat.data(), &p);
      ASSERT_TRUE(map);
      MapDataDestroy(map);
      // A load reports once for each of the 19 kinds, with or without a chunk, because a kind
      // without one is still created.
      ASSERT_EQ(seen.size(), 19u);
    }
    ASSERT_FALSE(seen.empty());
    // Converting skips absent kinds: each listed kind still takes 1/19.
    for (size_t i = 0; i < seen.size(); ++i) {
      // Each value has to be a whole number of shares: 3/19 passes, while something halfway
      // between two kinds would be 0.5 off.
      float share = seen[i] * 19.0f;
      EXPECT_NEAR(share, std::round(share), 1e-3) << i;
    }
    EXPECT_NEAR(seen.back(), 1.0f, 1e-6);
    // Tasks pushed during the call have all been popped again, leaving the one the progress had at
    // the start.
    EXPECT_EQ(p.m_tasks.Count(), 1u);
  }
}

TEST(MapData, ConvertToStrippedCopiesEveryChunk) {
  // Raw to stripped: every chunk and dependency list goes on unchanged.
  std::vector<uint8_t> strip = WorldgenRead("maps/bare/outpost_dest.strip");
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> raw;
  // Clearing the top four bits sets the stage to 0 and leaves type and kind alone, which makes a
  // raw file out of the stripped one. Converting it must put the stage back and change nothing
  // else.
  for (auto& [id, data] : Chunks(strip))
    raw.push_back({id & 0x0FFFFFFF, data});
  std::vector<uint8_t> rawFile = Riff(3, raw);
  CArray<uint8_t>      out;
  ASSERT_TRUE(MapDataConvert(L"m", (uint32_t)rawFile.size(), rawFile.data(), MAP_TYPE_CLIENT, MAP_STAGE_STRIP,
                             nullptr, &out));
  EXPECT_EQ(Bytes(out), strip);
}

TEST(MapData, ConversionGivesZonesTheirTerrainBeforePathAndSight) {
  // Every converted kind present, with the doubles making objects.
  std::vector<uint8_t> strip = WorldgenRead("maps/outpost.strip");
  // The extra chunks are appended with terrain first, which isn't the load order. The calls
  // expected below follow the kind list, so they show that the file's order has no influence.
  auto chunks = Chunks(strip);
  for (uint32_t kind : {MAP_CHUNK_TERRAIN, MAP_CHUNK_ZONES, MAP_CHUNK_PROPS, MAP_CHUNK_PATH, MAP_CHUNK_SIGHT})
    chunks.push_back({MapChunkId(kind, 0, MAP_STAGE_STRIP), {(uint8_t)kind}});
  std::vector<uint8_t> file = Riff(3, chunks);
  MapDoubles&          d    = MapDoublesGet();
  d.on = true;
  d.calls.clear();
  CArray<uint8_t> out;
  bool ok = MapDataConvert(L"m", (uint32_t)file.size(), file.data(), MAP_TYPE_CLIENT, MAP_STAGE_BLOAT, nullptr, &out);
  // The doubles are shared by all tests and are switched off before the assertion, which would
  // leave the function at once if it failed.
  d.on = false;
  ASSERT_TRUE(ok);
  std::vector<std::string> order;
  for (const std::string& c : d.calls)
    if (c != "TerrainDestroy" && c != "ZonesDestroy" && c != "PropsDestroy")
      order.push_back(c);
  // Props, zones and terrain are first converted and then built as objects from the result,
  // because later kinds need them. The zones come before the terrain in the list, so they can get
  // it only once both exist, and that has to happen before path and sight read heights through
  // them.
  const std::vector<std::string> expect = {"PropsBloat", "PropsCreateFromData", "ZonesBloat", "ZonesCreateFromData",
                                           "TrnBloat", "TerrainCreateFromData", "ZonesSetTerrain",
                                           "PathCreateFromStrip(zones on terrain)", "SightBloat(zones on terrain)"};
  EXPECT_EQ(order, expect);
  // Each converted chunk lies in the output behind its double's marker, and
  // the conversion's objects are gone.
  std::vector<uint8_t> result = Bytes(out);
  EXPECT_EQ(Chunk(result, MapChunkId(MAP_CHUNK_TERRAIN, 0, 2)), (std::vector<uint8_t>{'t', 'r', 'n', ':', 2}));
  EXPECT_EQ(Chunk(result, MapChunkId(MAP_CHUNK_SIGHT, 0, 2)), (std::vector<uint8_t>{'s', 'g', 't', ':', 17}));
  int destroyed = 0;
  for (const std::string& c : d.calls)
    destroyed += c == "TerrainDestroy" || c == "ZonesDestroy" || c == "PropsDestroy";
  EXPECT_EQ(destroyed, 3);
}

TEST(MapData, DestroyRunsInReverseListOrder) {
  // Every kind the doubles make is freed, last listed first; without them
  // the zones chunk fails the load.
  std::vector<uint8_t> bloat = WorldgenRead("maps/bare/outpost.bloat");
  // Props, path and path engine have no chunk added here and still appear among the destroyed
  // objects, since a load creates them without one.
  auto chunks = Chunks(bloat);
  for (uint32_t kind : {MAP_CHUNK_TERRAIN, MAP_CHUNK_ZONES, MAP_CHUNK_SIGHT})
    chunks.push_back({MapChunkId(kind, 0, MAP_STAGE_BLOAT), {1}});
  std::vector<uint8_t> file = Riff(3, chunks);
  MapDoubles&          d    = MapDoublesGet();
  d.calls.clear();
  d.on = true;
  MapData* map = Load(file);
  ASSERT_TRUE(map);
  // Forgets the calls made by the load, so that only those of the destruction are compared.
  d.calls.clear();
  MapDataDestroy(map);
  EXPECT_EQ(d.calls, (std::vector<std::string>{"PeDestroy", "SightDestroy", "PathDestroy", "TerrainDestroy",
                                               "ZonesDestroy", "PropsDestroy"}));
  // The same file is loaded again without the doubles, whose readers took the one-byte chunks. Now
  // nothing accepts them.
  d.on = false;
  d.calls.clear();
  LogCapture log;
  EXPECT_FALSE(Load(file));
  EXPECT_TRUE(log.Has(L"corrupt chunk 'Props Bloated Data'") || log.Has(L"corrupt chunk 'Zones Bloated Data'"));
}

// A props chunk of no bytes (its name list alone, or an empty data chunk) is
// refused before the props' import or conversion, which take data as given.
TEST(MapData, PropsChunkWithoutDataIsRefused) {
  CArray<uint8_t> deps;
  // The literal gives one name followed by the empty one that ends the list.
  MapPathWriteDeps(L"house\0\0", &deps);
  const std::vector<uint8_t> names(deps.begin(), deps.end());
  MapDoubles& d = MapDoublesGet();
  d.on          = true;
  for (uint32_t stage : {MAP_STAGE_STRIP, MAP_STAGE_BLOAT}) {
    const std::vector<uint8_t> file = WorldgenRead(stage == MAP_STAGE_BLOAT ? "maps/bare/outpost.bloat"
                                                                            : "maps/bare/outpost.strip");
    for (bool emptyData : {false, true}) {
      // The number in a failure message tells the case: 20 is the bloated stage with the names
      // alone, 21 the same with an empty data chunk added.
      SCOPED_TRACE(stage * 10 + emptyData);
      auto chunks = Chunks(file);
      chunks.push_back({MapChunkId(MAP_CHUNK_PROPS, MAP_CHUNK_TYPE_DEPS, stage), names});
      if (emptyData)
        chunks.push_back({MapChunkId(MAP_CHUNK_PROPS, MAP_CHUNK_TYPE_DATA, stage), {}});
      const std::vector<uint8_t> damaged = Riff(file[4], chunks);
      d.calls.clear();
      LogCapture log;
      // Each stage is tested where it is read: a bloated file by the load, a stripped one by the
      // conversion.
      if (stage == MAP_STAGE_BLOAT) {
        EXPECT_FALSE(Load(damaged));
      } else {
        CArray<uint8_t> out;
        EXPECT_FALSE(MapDataConvert(L"m", (uint32_t)damaged.size(), damaged.data(), MAP_TYPE_CLIENT, MAP_STAGE_BLOAT,
                                    nullptr, &out));
      }
      EXPECT_TRUE(log.Has(L"Props: the props chunk has no data"));
      for (const std::string& c : d.calls)
        EXPECT_TRUE(c != "PropsCreateFromData" && c != "PropsBloat") << c;
    }
  }
  d.on = false;
}

// Every chunk kind present without data (its name list alone, or an empty
// data chunk beside it; an empty data chunk alone is no chunk) with the real
// modules, in the stripped file's conversion and the expanded file's load:
// never an assertion. Kinds with a conversion refuse it (the others are
// copied, and their load judges them); every load refuses, logged, but for
// the kinds whose data is optional: water (no data: reflection quality 1,
// the names are its noise layers), collision (the load keeps an empty set;
// the conversion reads the shapes) and vis data (none, logged).
TEST(MapData, ChunksWithoutDataAreRefused) {
  CArray<uint8_t> depsBytes;
  MapPathWriteDeps(L"house\0\0", &depsBytes);
  const std::vector<uint8_t> names(depsBytes.begin(), depsBytes.end());
  // The two answers are separate because most of these kinds are only copied by a conversion, so a
  // damaged chunk can convert and be refused later. The sound row, for one, converts and then
  // fails to load.
  const struct {
    uint32_t kind;
    bool     converts;  // the stripped file's conversion takes it
    bool     loads;     // the expanded file's load takes it
  } kinds[] = {
      {MAP_CHUNK_TERRAIN, false, false},    {MAP_CHUNK_ZONES, false, false},
      {MAP_CHUNK_PROPS, false, false},      {MAP_CHUNK_WATER, true, true},
      {MAP_CHUNK_MISSION, true, false},     {MAP_CHUNK_PATH, false, false},
      {MAP_CHUNK_ENVIRONMENT, true, false}, {MAP_CHUNK_LOCATIONS, false, false},
      {MAP_CHUNK_COLLISION, true, true},    {MAP_CHUNK_LIGHT, true, false},
      {MAP_CHUNK_SHORE, true, false},       {MAP_CHUNK_SIGHT, false, false},
      {MAP_CHUNK_SOUND, true, false},       {MAP_CHUNK_CUBEMAP, true, false},
      {MAP_CHUNK_VISDATA, true, true},      {MAP_CHUNK_OCCLUDERS, true, false},
      {MAP_CHUNK_PATHENGINE, true, false},
  };
  for (uint32_t stage : {MAP_STAGE_STRIP, MAP_STAGE_BLOAT}) {
    const std::vector<uint8_t> file =
        WorldgenRead(stage == MAP_STAGE_BLOAT ? "maps/bare/outpost.bloat" : "maps/bare/outpost.strip");
    ASSERT_FALSE(file.empty());
    for (const auto& k : kinds) {
      for (bool emptyData : {false, true}) {
        SCOPED_TRACE(testing::Message() << MapChunkKindName(k.kind) << " stage " << stage << " empty " << emptyData);
        const uint32_t dataId = MapChunkId(k.kind, MAP_CHUNK_TYPE_DATA, stage);
        const uint32_t depsId = MapChunkId(k.kind, MAP_CHUNK_TYPE_DEPS, stage);
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> chunks;
        // Removes the file's own chunks of the kind first; otherwise a good data chunk could be
        // found and the damaged pair would never be tested.
        for (auto& c : Chunks(file))
          if (c.first != dataId && c.first != depsId)
            chunks.push_back(c);
        chunks.push_back({depsId, names});
        if (emptyData)
          chunks.push_back({dataId, {}});
        const std::vector<uint8_t> damaged = Riff(file[4], chunks);
        LogCapture log;
        bool       ok;
        if (stage == MAP_STAGE_BLOAT) {
          MapData* map = Load(damaged);
          ok           = map != nullptr;
          if (map)
            MapDataDestroy(map);
        } else {
          CArray<uint8_t> out;
          ok = MapDataConvert(L"m", (uint32_t)damaged.size(), damaged.data(), MAP_TYPE_CLIENT, MAP_STAGE_BLOAT,
                              nullptr, &out);
        }
        EXPECT_EQ(ok, stage == MAP_STAGE_BLOAT ? k.loads : k.converts);
        // A refusal has to leave something in the log, whatever its wording, so that a failed load
        // can be traced.
        if (!ok) {
          EXPECT_FALSE(LogCapture::Lines().empty());
        }
      }
    }
  }
}

TEST(MapData, CollisionShapes) {
  // Two shapes; the first's last point opens a segment.
  const std::vector<uint8_t> chunk = {
      0x50, 0x85, 0x9A, 0xFA, 0, 2, 0, 5, 0,  //
      3,    10,   0,    0,    0, 20, 0, 0, 0, 0,  //
      30,   0,    0,    0,    40, 0, 0, 0, 0,  //
      50,   0,    0,    0,    60, 0, 0, 0, 1,  //
      2,    0xF6, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 2,  //
      0,    0,    0,    0,    1, 0, 0, 0, 0,
  };
  // The 9-byte head holds the signature, a version byte of 0, two shapes and five points in all. A
  // shape is a count byte and points of 9 bytes: x and y as 32-bit integers and a flag byte. The
  // outlines are (10,20), (30,40), (50,60) and (-10,0), (0,1). The last argument asks for the
  // shapes to be read.
  CollisionSet* set = CollisionCreateFromData((uint32_t)chunk.size(), chunk.data(), true);
  ASSERT_TRUE(set);
  ASSERT_EQ(set->shapes.Count(), 2u);
  EXPECT_EQ(set->shapes[1]->points[0].x, -10.0f);
  CArray<PathBuildVertex> vertices;
  CArray<PathBuildPoint>  segments;
  CollisionAddToPathBuild(set, &vertices, &segments);
  ASSERT_EQ(vertices.Count(), 5u);
  // The last point of an outline gets 0x02. A point's flag byte 1 adds 0x0C and 2 gives 0x14, so
  // vertex 2, last in its outline with flag 1, has both parts, and vertex 4, last with flag 0, has
  // 0x02 alone.
  EXPECT_EQ(vertices[2].flags, 0x0Cu | 0x02u);
  EXPECT_EQ(vertices[2].segment, (int16_t)0x8000);
  EXPECT_EQ(vertices[3].flags, 0x14u);
  EXPECT_EQ(vertices[4].flags, 0x02u);
  // Every segment closes within its own outline.
  const std::vector<std::pair<float, float>> expect = {{50, 60}, {10, 20}, {-10, 0}, {0, 1}};
  ASSERT_EQ(segments.Count(), expect.size());
  // Segments come as pairs of end points. The one opened at (50,60), the end of the first outline,
  // returns to that outline's start at (10,20) and doesn't run on into the second; the other goes
  // from (-10,0) to (0,1).
  for (uint32_t i = 0; i < segments.Count(); ++i) {
    EXPECT_EQ(segments[i].x, expect[i].first) << i;
    EXPECT_EQ(segments[i].y, expect[i].second) << i;
  }
  CollisionDestroy(set);
  // Version 1, a cut point, and more points than the total: no set.
  std::vector<uint8_t> v1 = chunk;
  v1[4] = 1;
  EXPECT_FALSE(CollisionCreateFromData((uint32_t)v1.size(), v1.data(), true));
  // One byte less removes the flag of the last point, which is enough to refuse the whole set.
  EXPECT_FALSE(CollisionCreateFromData((uint32_t)chunk.size() - 1, chunk.data(), true));
  std::vector<uint8_t> total = chunk;
  // The head now promises 4 points while the shapes hold 3 + 2 = 5.
  total[7] = 4;
  EXPECT_FALSE(CollisionCreateFromData((uint32_t)total.size(), total.data(), true));
  // No shapes is a valid chunk: the result is an empty set, not null.
  std::vector<uint8_t> none = {0x50, 0x85, 0x9A, 0xFA, 0, 0, 0, 0, 0};
  set = CollisionCreateFromData((uint32_t)none.size(), none.data(), true);
  ASSERT_TRUE(set);
  EXPECT_TRUE(set->shapes.IsEmpty());
  CollisionDestroy(set);
}

TEST(MapData, Locations) {
  // A stripped record with angle 64 and value 2.
  std::vector<uint8_t> strip = {0xF8, 0x23, 0x09, 0x09, 0, 0, 0, 0, 1, 1, 0};
  const float xy[2] = {1.5f, -2.0f};
  strip.insert(strip.end(), (const uint8_t*)xy, (const uint8_t*)xy + 8);
  // The rest of the 11-byte record, an angle byte and a 16-bit value, then the end tag. The
  // stripped form has no field lengths; the conversion adds them.
  strip.insert(strip.end(), {64, 2, 0, 255});
  CArray<uint8_t> out;
  ASSERT_TRUE(LocationsBloat((uint32_t)strip.size(), strip.data(), &out));
  LocationSet* set = LocationsCreateFromData(out.Count(), out.Ptr());
  ASSERT_TRUE(set);
  EXPECT_EQ(set->lists[0].Count(), 0u);
  ASSERT_EQ(set->lists[1].Count(), 1u);
  EXPECT_EQ(set->lists[1][0].x, 1.5f);
  // Here 64 is a quarter turn, so 128 would be pi. The mission's angle bytes use another scale,
  // with 127 as pi, and the two can't share a conversion.
  EXPECT_EQ(set->lists[1][0].angle, 1.5707964f);
  EXPECT_EQ(set->lists[1][0].value, 1.9999695f);
  LocationsDestroy(set);
  // A chunk with nothing but the end field is valid and gives a set with two empty lists.
  const std::vector<uint8_t> endOnly = {0xF8, 0x23, 0x09, 0x09, 0, 0, 0, 0, 255, 0, 0, 0, 0};
  set = LocationsCreateFromData((uint32_t)endOnly.size(), endOnly.data());
  ASSERT_TRUE(set);
  EXPECT_TRUE(set->lists[0].IsEmpty() && set->lists[1].IsEmpty());
  LocationsDestroy(set);
  // A list field holds exactly its records: neither the next field nor a
  // stray byte.
  for (uint8_t length : {(uint8_t)17, (uint8_t)19}) {
    // The right length for one record is 18, so 17 and 19 miss it by one on either side. The data
    // is sized to match the length given, which puts the end field exactly where a reader would
    // look for it.
    std::vector<uint8_t> bloat = {0xF8, 0x23, 0x09, 0x09, 0, 0, 0, 0, 0, length, 0, 0, 0, 1, 0};
    bloat.resize(bloat.size() + length - 2, 0);
    bloat.insert(bloat.end(), {255, 0, 0, 0, 0});
    EXPECT_FALSE(LocationsCreateFromData((uint32_t)bloat.size(), bloat.data())) << (int)length;
  }
  CArray<uint8_t> kept;
  kept.Add(7);
  // Only the end tag is missing, so the record itself could be read. The output must still hold
  // just the byte it had.
  EXPECT_FALSE(LocationsBloat((uint32_t)strip.size() - 1, strip.data(), &kept));
  EXPECT_EQ(kept.Count(), 1u);
}

TEST(MapData, StartUpTables) {
  // The middle entry is exactly one half, but the ends stop 1/2048 short of 0 and 1.
  EXPECT_EQ(g_trnLerpTable[16], 0.5f);
  EXPECT_EQ(g_trnLerpTable[0], 1.0f / 2048);
  EXPECT_EQ(g_trnLerpTable[32], 2047.0f / 2048);
  EXPECT_EQ(g_trnRecipTable[0], 0u);
  EXPECT_EQ(g_trnRecipTable[7], 0x10000u);
  struct Lane {
    uint32_t i, a, b;
  } cases[] = {{0, 1, 0x8000}, {1, 0xFFFF, 0}, {2, 0xFFFF, 0}, {3, 0xFFFF, 0}, {4, 0xC000, 0}, {6, 0x8000, 1},
               {439, 447, 73}};
  // The first two tables repeat one value across all four lanes, so a single wrong lane fails. The
  // third is checked in its first lane, which holds the index itself.
  for (const Lane& c : cases) {
    for (int lane = 0; lane < 4; ++lane) {
      EXPECT_EQ(g_trnLaneA[c.i].lane[lane], c.a) << c.i;
      EXPECT_EQ(g_trnLaneB[c.i].lane[lane], c.b) << c.i;
    }
    EXPECT_EQ(g_trnLaneC[c.i].lane[0], c.i);
  }
  EXPECT_DOUBLE_EQ(g_mdlCosTenthDegree, 0.9999984769132039);
}

}  // namespace
