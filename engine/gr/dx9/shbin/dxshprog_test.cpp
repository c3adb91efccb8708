/*
 * Checks how the names of shader constants turn into bindings, and how a token stream and its
 * names become a shader record. The binding tests go through Bind, which unpacks the output of
 * DxShbindConstants into Want entries for ExpectBound to compare in order. The record test calls
 * DxShprogBuild and reads the bytes back with Word, following the offsets stored in the record to
 * reach the tokens and names. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/gr/dx9/shbin/dxshprog.h"

namespace {

// One expected or actual binding, with the packed register word split in two so that a failure
// shows which half is wrong.
struct Want {
  const char* name;
  uint32_t    reg, count, fixed;
};

std::vector<Want> Bind(const std::vector<const char*>& names, const std::vector<uint32_t>& words) {
  std::vector<DxShbindConstant> out;
  DxShbindConstants((uint32_t)names.size(), names.data(), words.data(), &out);
  std::vector<Want> got;
  // The low half of the word is the first register and the high half the register count, so
  // 0x40000 reads back as register 0, count 4.
  for (const DxShbindConstant& c : out)
    got.push_back(Want{c.name, c.word & 0xFFFF, c.word >> 16, c.fixed});
  return got;
}

// One register per name, in register order.
std::vector<uint32_t> OnePerName(size_t n) {
  std::vector<uint32_t> words;
  // The shift binds tighter than the or, so name 7 gets 0x10007: register 7, count 1.
  for (uint32_t i = 0; i < n; ++i)
    words.push_back(i | 1u << 16);
  return words;
}

void ExpectBound(const std::vector<Want>& want, const std::vector<Want>& got) {
  // A fatal assertion, because the loop indexes both vectors by the size of the first. It leaves
  // this helper only; the calling test goes on.
  ASSERT_EQ(want.size(), got.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(want[i].name, got[i].name);
    EXPECT_EQ(want[i].reg, got[i].reg);
    EXPECT_EQ(want[i].count, got[i].count);
    EXPECT_EQ(want[i].fixed, got[i].fixed);
  }
}

// Reads a word in the machine's byte order, with memcpy because a byte vector promises no
// alignment to the compiler. There is no bounds check, so at + 4 must not exceed the size.
uint32_t Word(const std::vector<uint8_t>& r, size_t at) {
  uint32_t w;
  memcpy(&w, r.data() + at, 4);
  return w;
}

}  // namespace

// The water's vertex program names its 25 registers: the rows of its
// matrices bind as the matrices, the rest by name or as fixed values.
TEST(DxShbind, WaterVertexProgramNames) {
  const std::vector<const char*> names = {
      "grWorldViewProjT0", "grWorldViewProjT1", "grWorldViewProjT2", "grWorldViewProjT3", "grWorldViewT0",
      "grWorldViewT1",     "grWorldViewT2",     "grZhot",            "grTexTrans0T0",     "grTexTrans0T1",
      "grTexTrans1T0",     "grTexTrans1T1",     "grTexTrans1T2",     "grTexTrans3T0",     "grTexTrans3T1",
      "grWorldT0",         "grWorldT1",         "grWorldT2",         "grCamera",          "waterFresnel",
      "waterPattern",      "waterAbsorption",   "grFogColor",        "grOne",             "waterSpecularColor"};
  // The four grWorldViewProj rows on registers 0 to 3 fold into one entry of count 4, so 25 names
  // give 14 bindings. Two names also change on the way: grCamera comes back as grCameraPosition
  // and grFogColor as grHazeColor.
  ExpectBound({{"grWorldViewProj", 0, 4, 0},
               {"grWorldView", 4, 3, 0},
               {"grZhot", 7, 1, DX_SHBIND_ZHOT},
               {"grTexTrans0", 8, 2, 0},
               {"grTexTrans1", 10, 3, 0},
               {"grTexTrans3", 13, 2, 0},
               {"grWorld", 15, 3, 0},
               {"grCameraPosition", 18, 1, 0},
               {"waterFresnel", 19, 1, 0},
               {"waterPattern", 20, 1, 0},
               {"waterAbsorption", 21, 1, 0},
               {"grHazeColor", 22, 1, 0},
               {"grOne", 23, 1, DX_SHBIND_ONE},
               {"waterSpecularColor", 24, 1, 0}},
              Bind(names, OnePerName(names.size())));
}

// Rows bind only as a run from row 0 on consecutive registers of one
// register each; anything else stands as it is.
TEST(DxShbind, RowRuns) {
  // Names and words run in parallel, one word per name. A row that cannot join a run keeps its
  // full name in the result, suffix included.
  struct Case {
    const char*              what;
    std::vector<const char*> names;
    std::vector<uint32_t>    words;
    std::vector<Want>        want;
  } cases[] = {
      {"a row without row 0 before it", {"grWorldT1", "grWorldT2"}, {0x10000, 0x10001},
       {{"grWorldT1", 0, 1, 0}, {"grWorldT2", 1, 1, 0}}},
      {"a gap in the registers ends the run", {"grWorldT0", "grWorldT1"}, {0x10000, 0x10002},
       {{"grWorld", 0, 1, 0}, {"grWorldT1", 2, 1, 0}}},
      {"rows of another matrix end the run", {"grViewT0", "grWorldT1"}, {0x10005, 0x10006},
       {{"grView", 5, 1, 0}, {"grWorldT1", 6, 1, 0}}},
      {"rows out of order", {"grProjectionT0", "grProjectionT2"}, {0x10000, 0x10001},
       {{"grProjection", 0, 1, 0}, {"grProjectionT2", 1, 1, 0}}},
      {"a row 0 of several registers stays", {"grViewProjT0"}, {0x40000}, {{"grViewProjT0", 0, 4, 0}}},
      {"not a matrix", {"grTexTrans8T0", "grTimeT0", "T0"}, {0x10000, 0x10001, 0x10002},
       {{"grTexTrans8T0", 0, 1, 0}, {"grTimeT0", 1, 1, 0}, {"T0", 2, 1, 0}}},
      {"engine and material names as they are", {"grWorldViewProj", "trnShinyScale"}, {0x40000, 0x10004},
       {{"grWorldViewProj", 0, 4, 0}, {"trnShinyScale", 4, 1, 0}}},
      {"two runs back to back", {"grViewT0", "grViewT1", "grWorldT0"}, {0x10000, 0x10001, 0x10002},
       {{"grView", 0, 2, 0}, {"grWorld", 2, 1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectBound(c.want, Bind(c.names, c.words));
  }
  const float* one  = DxShbindFixedValue(DX_SHBIND_ONE);
  const float* zhot = DxShbindFixedValue(DX_SHBIND_ZHOT);
  ASSERT_TRUE(one && zhot);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(1.0f, one[i]);
  // Only z is checked here, as it is the component that the fog register takes.
  EXPECT_EQ(1.0f, zhot[2]);  // the fog register: no fixed-function fog
  EXPECT_EQ(nullptr, DxShbindFixedValue(DX_SHBIND_NONE));
}

// A program's record: the tokens and one register per named register, laid
// out as the cache reads a binary shader's record.
TEST(DxShprog, Record) {
  const uint32_t     tokens[] = {0xFFFF0101, 0x0000FFFF};  // ps_1_1, end
  const char* const  names[]  = {"waterPattern", "", "grFogColor"};
  DxShprogRecord     r;
  ASSERT_EQ(DxShbinResult::kOk, DxShprogBuild(reinterpret_cast<const uint8_t*>(tokens), 8, 3, names, &r));
  EXPECT_TRUE(r.pixel);
  EXPECT_EQ(DxShaderVersion(1, 1), r.version);
  // Register 2 is the highest one with a name, so the count is 3 even though register 1 has none.
  EXPECT_EQ(3u, r.registers);
  const std::vector<uint8_t>& d = r.record;
  ASSERT_EQ(0u, d.size() % 4);
  // The second word holds the size of what follows the first two words.
  EXPECT_EQ(d.size() - 8, Word(d, 4));
  EXPECT_EQ(2u, Word(d, 8));
  // Offsets in the record count from the word that holds them, hence 12 plus the value stored at
  // 12.
  size_t at = 12 + Word(d, 12);
  EXPECT_EQ(0, memcmp(d.data() + at, tokens, 8));
  ASSERT_EQ(2u, Word(d, 16));  // the empty name is left out
  size_t words = 20 + Word(d, 20), offsets = 24 + Word(d, 24);
  EXPECT_EQ(0x10000u, Word(d, words));
  // Leaving out the empty name does not renumber the rest: grFogColor was third and stays on
  // register 2.
  EXPECT_EQ(0x10002u, Word(d, words + 4));
  const char* expect[] = {"waterPattern", "grFogColor"};
  for (size_t i = 0; i < 2; ++i) {
    // Each entry of the name table is again relative to its own position, so the entry's address
    // is added to its value.
    size_t name = offsets + 4 * i + Word(d, offsets + 4 * i);
    ASSERT_LT(name, d.size());
    EXPECT_STREQ(expect[i], reinterpret_cast<const char*>(d.data() + name));
  }

  // The same record object is used again, so this also checks that a second build replaces the
  // pixel flag and names of the first.
  const uint32_t vertex[] = {0xFFFE0101, 0x0000FFFF};
  ASSERT_EQ(DxShbinResult::kOk, DxShprogBuild(reinterpret_cast<const uint8_t*>(vertex), 8, 0, nullptr, &r));
  EXPECT_FALSE(r.pixel);
  EXPECT_EQ(0u, Word(r.record, 16));
  // Refused: no whole token, a bad version, no end token.
  EXPECT_EQ(DxShbinResult::kNoTokens, DxShprogBuild(reinterpret_cast<const uint8_t*>(tokens), 6, 0, nullptr, &r));
  EXPECT_EQ(DxShbinResult::kNoTokens, DxShprogBuild(nullptr, 0, 0, nullptr, &r));
  // The upper half 0x1234 is neither the vertex mark 0xFFFE nor the pixel mark 0xFFFF. The other
  // stream stops right after a valid version token.
  const uint32_t badVersion[] = {0x12340101, 0x0000FFFF}, noEnd[] = {0xFFFF0101};
  EXPECT_EQ(DxShbinResult::kBadVersion,
            DxShprogBuild(reinterpret_cast<const uint8_t*>(badVersion), 8, 0, nullptr, &r));
  EXPECT_EQ(DxShbinResult::kNoEndToken, DxShprogBuild(reinterpret_cast<const uint8_t*>(noEnd), 4, 0, nullptr, &r));
}
