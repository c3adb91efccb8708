// Expansion of stripped terrain chunks: every generated terrain expands to
// the generator's expanded chunk byte for byte; malformed chunks are
// refused, logged where the stripped format would otherwise be trusted.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/map/terrain.h"
#include "engine/map/terrain/trnbloat.h"
#include "engine/map/terrain/trntest.h"

namespace {

std::vector<std::string> s_log;
// Narrows each character to a char, which is enough for the ASCII text the tests search for.
void Sink(int, const wchar_t* text) {
  std::string s;
  for (const wchar_t* p = text; *p; ++p)
    s += (char)*p;
  s_log.push_back(s);
}

// The corner lies away from the origin, so an expansion that used x1 alone instead of x1 - x0
// would fail. A sample is 96 units: 64 samples reach from -1536 to 4608.
MathRect RectOf(uint32_t dx, uint32_t dy) {
  return {-1536.0f, -3072.0f, -1536.0f + dx * 96.0f, -3072.0f + dy * 96.0f};
}

// Runs TrnBloat with fresh progress and checks that one task is left, so every push had its pop on
// the failing paths too. On failure, out holds the fields appended before the step that failed.
bool Bloat(const std::vector<uint8_t>& strip, const MathRect& rect, std::vector<uint8_t>* out) {
  CMsProgress progress;
  MsProgressInit(&progress, nullptr, nullptr);
  CArray<uint8_t> buffer;
  const bool ok = TrnBloat(rect, (uint32_t)strip.size(), strip.empty() ? nullptr : strip.data(), &progress, &buffer);
  EXPECT_EQ(progress.m_tasks.Count(), 1u);
  out->assign(buffer.Ptr(), buffer.Ptr() + buffer.Count());
  return ok;
}

// A generated stripped chunk cut into its fields (the sizes follow from the
// generator's height code file and list widths: 3-bit types, 7-bit surfaces).
struct StripParts {
  // 18 bytes: the header tag is at 8, the marker bits at 9, the sample distance at 10, the chunk
  // counts in y and x at 11 and 12 and the elevation code at 13. The tests below patch these
  // offsets.
  std::vector<uint8_t> head;      // magic, version, tag 0 and the header
  std::vector<uint8_t> heights;   // tag 1 and the code
  std::vector<uint8_t> ids;       // tag 2 and the ids
  std::vector<uint8_t> types;     // tag 4 and the list
  std::vector<uint8_t> surfaces;  // tag 5 and the list
  std::vector<uint8_t> variants;  // tag 3 and the map
  std::vector<uint8_t> rest;      // shadows, shiny settings, end
  // The order is that of the expansion steps, not of the tag numbers: types and surfaces come
  // before the variants.
  std::vector<uint8_t> Join() const {
    std::vector<uint8_t> o;
    for (const std::vector<uint8_t>* p : {&head, &heights, &ids, &types, &surfaces, &variants, &rest})
      o.insert(o.end(), p->begin(), p->end());
    return o;
  }
};

StripParts Split(const WorldgenTerrain& w) {
  const std::vector<uint8_t> s = TrnTestFile(std::string(w.name) + ".strip");
  const std::vector<uint8_t> hcode = TrnTestFile(std::string(w.name) + ".hcode");
  const size_t n = (size_t)w.dims[0] * w.dims[1], k = w.tileCount;
  // A list takes a tag byte, then 8 + 3 bits of count and width and k values, rounded up to bytes.
  // Five 3-bit types make 26 bits, so 4 bytes and the tag.
  const size_t sizes[] = {8 + 1 + 9, 1 + hcode.size() - 2, 1 + n, 1 + (11 + 3 * k + 7) / 8, 1 + (11 + 7 * k + 7) / 8,
                          1 + n / 4};
  StripParts p;
  std::vector<uint8_t>* parts[] = {&p.head, &p.ids, &p.ids, &p.types, &p.surfaces, &p.variants};
  parts[1] = &p.heights;
  size_t at = 0;
  for (size_t i = 0; i < 6; ++i) {
    parts[i]->assign(s.begin() + at, s.begin() + at + sizes[i]);
    at += sizes[i];
  }
  p.rest.assign(s.begin() + at, s.end());
  // A wrong size above would shift every later part, so a tag at the start of a part shows that
  // the cuts fell in the right places.
  EXPECT_EQ(p.ids[0], TRN_TAG_TILE_IDS);
  EXPECT_EQ(p.types[0], TRN_TAG_TILE_TYPES);
  EXPECT_EQ(p.variants[0], TRN_TAG_VARIANTS);
  EXPECT_EQ(p.rest[0], TRN_TAG_SHADOWS);
  return p;
}

const WorldgenTerrain& Named(const char* name) {
  for (const WorldgenTerrain& w : kWorldgenTerrains)
    if (!std::strcmp(w.name, name))
      return w;
  // The test is already marked as failed here; the first terrain is returned only so that the
  // reference is valid.
  ADD_FAILURE() << name;
  return kWorldgenTerrains[0];
}

// A list of n values of w bits as the stripped chunk packs it.
std::vector<uint8_t> BitList(uint8_t tag, uint32_t n, uint32_t w, const std::vector<uint32_t>& values) {
  // An empty list is the count byte alone, without a width. The tag goes in front after packing,
  // since the bits start on the byte that follows it.
  TrnTestBits b;
  b.Put(8, n);
  if (n) {
    b.Put(3, w);
    for (uint32_t v : values)
      b.Put(w, v);
  }
  b.bytes.insert(b.bytes.begin(), tag);
  return b.bytes;
}

TEST(TrnBloat, GeneratedTerrainsExpandToTheGeneratorsChunks) {
  for (const WorldgenTerrain& w : kWorldgenTerrains) {
    SCOPED_TRACE(w.name);
    const std::string    name  = w.name;
    std::vector<uint8_t> strip = TrnTestFile(name + ".strip"), bloat = TrnTestFile(name + ".bloat"), out;
    ASSERT_FALSE(strip.empty());
    ASSERT_TRUE(Bloat(strip, RectOf(w.dims[0], w.dims[1]), &out));
    ASSERT_EQ(out.size(), bloat.size());
    EXPECT_TRUE(out == bloat);
    // Without the shiny settings (the generator gives the outpost some),
    // the chunk expands to the same chunk without them.
    if (w.shiny) {
      // The stripped chunk ends with the settings' tag, their 17 bytes and the end tag, 19 bytes
      // in all, of which the first 18 go.
      const size_t n = strip.size();
      ASSERT_EQ(strip[n - 19], TRN_TAG_VARIANTS);
      strip.erase(strip.begin() + (n - 19), strip.begin() + (n - 1));
      std::vector<uint8_t> plain = bloat;
      // In the expanded chunk each tag has a 32-bit length behind it: 1 + 4 + 17 = 22 bytes of
      // settings before the 5 bytes of the end field.
      const size_t m = plain.size();
      plain.erase(plain.begin() + (m - 27), plain.begin() + (m - 5));
      ASSERT_TRUE(Bloat(strip, RectOf(w.dims[0], w.dims[1]), &out));
      EXPECT_TRUE(out == plain);
    }
  }
}

TEST(TrnBloat, ExpandedChunkImports) {
  const WorldgenTerrain& w = Named("hills");
  std::vector<uint8_t>   out;
  ASSERT_TRUE(Bloat(TrnTestFile("hills.strip"), RectOf(w.dims[0], w.dims[1]), &out));
  CMsProgress progress;
  MsProgressInit(&progress, nullptr, nullptr);
  TrnTerrain* t = TerrainCreateFromData(RectOf(w.dims[0], w.dims[1]), 0, (uint32_t)out.size(), out.data(), L"",
                                        &progress);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->dims.x, 256u);
  TerrainDestroy(t);
}

TEST(TrnBloat, ElevationCode255ExpandsThenFailsToImport) {
  const WorldgenTerrain& w = Named("extremes");
  StripParts             p = Split(w);
  p.head[8 + 1 + 4]        = 255;
  std::vector<uint8_t> out;
  ASSERT_TRUE(Bloat(p.Join(), RectOf(32, 32), &out));
  float e;
  // The elevation follows magic and version (8), the header's tag and length (5), and two
  // dimensions and a float (12).
  std::memcpy(&e, out.data() + 8 + 5 + 12, 4);
  // This angle is just above a quarter turn (about 1.5708). The expansion does not check the range
  // of the code; the import is what turns the chunk down.
  EXPECT_EQ(e, 1.5769806f);
  EXPECT_EQ(e, (float)(255 * 282.74334716796875 / 45720.0));
  EXPECT_EQ(TrnTestImport(out), nullptr);
}

TEST(TrnBloat, TypeListOfThreeTwoBitValuesIsFourBytes) {
  StripParts p = Split(Named("extremes"));
  p.types      = BitList(TRN_TAG_TILE_TYPES, 3, 2, {1, 2, 3});
  ASSERT_EQ(p.types.size(), 1u + 3u);  // 8 + 3 + 6 bits
  std::vector<uint8_t> out;
  ASSERT_TRUE(Bloat(p.Join(), RectOf(32, 32), &out));
  // Skips magic and version, the header field (5 + 26), the 1024 floats of the heights and the
  // 1024 tile ids, each of the last two behind 5 bytes of tag and length.
  const size_t at = 8 + 31 + 5 + 4096 + 5 + 1024;
  // The length 4 covers the count byte and three values, now a byte each. The surfaces tag right
  // after it shows that the reader was realigned to a byte.
  const std::vector<uint8_t> want = {TRN_TAG_TILE_TYPES, 4, 0, 0, 0, 3, 1, 2, 3, TRN_TAG_SURFACES};
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + at, out.begin() + at + want.size()), want);
}

TEST(TrnBloat, ChunkWithoutShadowsExpandsWithBlankShadowsAndZeroMasks) {
  StripParts p = Split(Named("flat"));
  // The shadow and shiny steps both meet the end tag, put the read position back and succeed,
  // which leaves the tag for the last step.
  p.rest = {TRN_TAG_END};
  std::vector<uint8_t> out;
  ASSERT_TRUE(Bloat(p.Join(), RectOf(64, 64), &out));
  TrnTerrain* t = TrnTestImport(out);
  ASSERT_TRUE(t);
  static uint8_t image[TRN_SHADOW_BYTES];
  for (uint32_t y = 0; y < 2; ++y)
    for (uint32_t x = 0; x < 2; ++x) {
      ASSERT_TRUE(TrnShadowStoreDecode(&t->mapMgr.shadows, x, y, image));
      for (uint32_t i = 0; i < TRN_SHADOW_BYTES; ++i)
        ASSERT_EQ(image[i], 0) << i;
    }
  for (uint8_t m : std::vector<uint8_t>(t->mapMgr.shadows.masks.Ptr(),
                                         t->mapMgr.shadows.masks.Ptr() + t->mapMgr.shadows.masks.Count()))
    ASSERT_EQ(m, 0);
  TerrainDestroy(t);
}

TEST(TrnBloat, RefusesMalformedChunks) {
  const WorldgenTerrain& w = Named("flat");
  const StripParts       good = Split(w);
  const MathRect         rect = RectOf(64, 64);
  // Each change breaks one thing in a copy of a good chunk. Cases with logged set must go through
  // Refuse; for the others only the failure itself is checked.
  struct Case {
    const char* what;
    bool        logged;  // a fault the reads would otherwise trust
    void (*change)(StripParts*, MathRect*);
  } cases[] = {
      {"wrong magic", false, [](StripParts* p, MathRect*) { p->head[0] ^= 1; }},
      {"wrong version", false, [](StripParts* p, MathRect*) { p->head[4] = 16; }},
      {"marker bits 11", false, [](StripParts* p, MathRect*) { p->head[9] |= 0x40; }},
      {"marker bits 00", false, [](StripParts* p, MathRect*) { p->head[9] &= 0x3F; }},
      {"sample distance 95", false, [](StripParts* p, MathRect*) { p->head[10] = 95; }},
      {"header tag", false, [](StripParts* p, MathRect*) { p->head[8] = 1; }},
      {"dims wider than the map", true, [](StripParts*, MathRect* r) { r->x1 -= 96 * 32; }},
      {"dims taller than the map", true, [](StripParts* p, MathRect*) { p->head[11] = 2; }},
      {"height code cut", false, [](StripParts* p, MathRect*) { p->heights.resize(3); }},
      {"tile ids cut at the chunk end", true,
       [](StripParts* p, MathRect*) { p->ids.resize(100), p->types.clear(), p->surfaces.clear(),
                                      p->variants.clear(), p->rest.clear(); }},
      {"tile type list of 0-bit values", true,
       [](StripParts* p, MathRect*) { p->types = BitList(TRN_TAG_TILE_TYPES, 1, 0, {}); }},
      {"empty tile type list", true, [](StripParts* p, MathRect*) { p->types = BitList(TRN_TAG_TILE_TYPES, 0, 0, {}); }},
      {"empty surface list", true, [](StripParts* p, MathRect*) { p->surfaces = BitList(TRN_TAG_SURFACES, 0, 0, {}); }},
      {"tile type list past the end", false,
       [](StripParts* p, MathRect*) { p->types = {TRN_TAG_TILE_TYPES, 200, 0xE0}, p->surfaces.clear(),
                                      p->variants.clear(), p->rest.clear(); }},
      {"variant map cut at the chunk end", true,
       [](StripParts* p, MathRect*) { p->variants.resize(500), p->rest.clear(); }},
      {"shadow masks cut at the chunk end", true, [](StripParts* p, MathRect*) { p->rest.resize(p->rest.size() - 60); }},
      {"no end tag", false, [](StripParts* p, MathRect*) { p->rest.pop_back(); }},
      {"wrong field order", false, [](StripParts* p, MathRect*) { std::swap(p->types, p->surfaces); }},
  };
  LogSinkRegister(Sink);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A fresh copy, so that the damage of one case does not reach the next.
    StripParts p = good;
    MathRect   r = rect;
    k.change(&p, &r);
    s_log.clear();
    std::vector<uint8_t> out;
    EXPECT_FALSE(Bloat(p.Join(), r, &out));
    if (k.logged) {
      // Exactly one line, because the first step that fails ends the expansion.
      ASSERT_EQ(s_log.size(), 1u);
      EXPECT_NE(s_log[0].find("Terrain: expansion refused"), std::string::npos) << s_log[0];
    }
  }
  // The sink goes before the cuts below, which would otherwise fill s_log with lines that nobody
  // checks.
  LogSinkUnregister(Sink);
  // Every cut of a chunk fails without reading past it.
  const std::vector<uint8_t> whole = good.Join();
  std::vector<uint8_t>       out;
  EXPECT_TRUE(Bloat(whole, rect, &out));
  // The first 64 bytes are cut at every length, to hit each byte of magic and header; after that
  // every 97th is enough. Cut 0 passes a null pointer, and the whole chunk, which succeeds, is not
  // among the cuts.
  for (size_t cut = 0; cut < whole.size(); cut += cut < 64 ? 1 : 97)
    EXPECT_FALSE(Bloat(std::vector<uint8_t>(whole.begin(), whole.begin() + cut), rect, &out)) << cut;
}

TEST(TrnBloat, ProgressCostsAddUp) {
  float sum = 0;
  for (float c : kTrnBloatCosts)
    sum += c;
  // 0.04 + 8 * 0.1 + 2 * 0.04; the tolerance is for the rounding of the float sum.
  EXPECT_NEAR(sum, 0.92f, 1e-6f);
  CMsProgress progress;
  MsProgressInit(&progress, nullptr, nullptr);
  // Inside a task worth half of the whole, the steps must advance the total by 0.5 * 0.92 = 0.46.
  // This task is not popped, so two remain at the end.
  MsProgressPushTask(&progress, 0.5f);
  std::vector<uint8_t> strip = TrnTestFile("flat.strip");
  CArray<uint8_t>      out;
  ASSERT_TRUE(TrnBloat(RectOf(64, 64), (uint32_t)strip.size(), strip.data(), &progress, &out));
  EXPECT_NEAR(progress.current, 0.5f * 0.92f, 1e-5f);
  EXPECT_EQ(progress.m_tasks.Count(), 2u);
}

}  // namespace
