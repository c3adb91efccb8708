#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/gr/grmat.h"

namespace {

std::vector<std::string> s_log;
// Copies the wide text one character at a time into a narrow string, which is enough for the plain
// ASCII messages expected here.
void Sink(int, const wchar_t* text) { s_log.emplace_back(text, text + wcslen(text)); }

struct MatTest : testing::Test {
  void SetUp() override {
    s_log.clear();
    LogSinkRegister(Sink);
  }
  // Taking the sink out again keeps messages logged after the test from reaching s_log.
  void TearDown() override { LogSinkUnregister(Sink); }
};

}  // namespace

TEST_F(MatTest, KeepsLayersFromTheLastLoad) {
  struct Case {
    std::vector<uint32_t> ops;
    unsigned              first;
  };
  // In the last row layers 0, 2 and 3 load and the highest one counts, so 3 is kept; {4, 5} has no
  // load and keeps everything from 0.
  const Case cases[] = {{{3, 0, 5}, 1}, {{0, 0}, 1}, {{4, 5}, 0}, {{0}, 0}, {{0, 3, 0, 0, 7}, 3}};
  for (const Case& c : cases)
    EXPECT_EQ(IGrMaterialFirstLayer((unsigned)c.ops.size(), c.ops.data()), c.first);
}

TEST_F(MatTest, ShaderFlags) {
  struct Case {
    uint32_t material;
    unsigned order;
    uint32_t shader;
  };
  const Case cases[] = {
      {0, 0, 4},
      {0x80 | 0x200000, 0, 16 | 0x1000000},
      {0x200000 | 0x100000, 0, 8 | 0x800000},  // one of the default-order bits only
      {0x1 | 0x8 | 0x10 | 0x20 | 0x40, 1, 4 | 0x2 | 0x20 | 0x40 | 0x80 | 0x100 | 0x2000},
      {0x10000 | 0x1000000 | 0x800000, 2, 4 | 0x10000 | 0x80000 | 0x20000},
      {0x400, 0, 4 | 0x800 | 0x20000000},
      {0x8000, 0, 4 | 0x8000 | 0x20000000},
      {0x3E0, 10, 16 | 0x80 | 0x100},  // the controls' flags
  };
  for (const Case& c : cases)
    EXPECT_EQ(IGrMaterialShaderFlags(c.material, c.order), c.shader) << std::hex << c.material;
}

TEST_F(MatTest, SortOrders) {
  struct Case {
    unsigned    order;
    uint32_t    flags;
    bool        translucent;
    unsigned    result;
    const char* log;
  };
  // Covers replaced orders with their message, defaults taken from flags, and orders that stay.
  // Order 17 counts as the default, so it gives 2 without a message.
  const Case cases[] = {
      {2, 0, true, 11, "Sort order 2 not valid for translucent material"},
      {7, 0, false, 2, "Sort order 7 not valid for opaque material"},
      {0, 0x200000, true, 13, nullptr},
      {0, 0x100000 | 0x200000, false, 12, nullptr},
      {0, 0x400000, false, 14, nullptr},
      {0, 0, true, 11, nullptr},
      {0, 0, false, 2, nullptr},
      {13, 0, false, 13, nullptr},
      {7, 0, true, 7, nullptr},
      {17, 0, false, 2, nullptr},
  };
  for (const Case& c : cases) {
    s_log.clear();
    EXPECT_EQ(IGrMaterialResolveSortOrder(c.order, c.flags, c.translucent), c.result) << c.order;
    EXPECT_EQ(s_log, c.log ? std::vector<std::string>{c.log} : std::vector<std::string>{}) << c.order;
  }
}

TEST_F(MatTest, FileHeaderAgainstArguments) {
  GrMaterialHeader h{};
  h.textureCount      = 3;
  h.texTransformRange = 1;
  h.textureTypes      = 0x2;
  h.sortOrder         = 7;
  h.shaderFlags       = 0x4000000;
  struct Case {
    GrMaterialArgs           args;
    bool                     renderable;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {{L"rock", 3, 0x2, 1}, true, {}},
      {{L"rock", 2, 0x2, 1}, false, {"Material expected 3 textures but got 2."}},
      {{L"rock", 4, 0x2, 2}, true,
       {"Material expected 3 textures but got 4.", "Material rock expected 1 texture transform indices but got 2."}},
      {{L"rock", 3, 0x0, 0}, false,
       {"Material 'rock' texture types 0x2 don't match collage 0x0!",
        "Material rock expected 1 texture transform indices but got 0."}},
      {{nullptr, 3, 0x3, 1}, true, {"Embedded material texture types 0x2 don't match collage 0x3!"}},
  };
  for (const Case& c : cases) {
    s_log.clear();
    // Both start values are nonzero to tell the two outputs apart: the order 2 is replaced by 7,
    // while 0x10 is kept and ORed with 0x4000000.
    unsigned order = 2;
    uint32_t flags = 0x10;
    EXPECT_EQ(IGrMaterialApplyHeader(h, c.args, &order, &flags), c.renderable);
    EXPECT_EQ(order, 7u);
    EXPECT_EQ(flags, 0x4000010u);
    EXPECT_EQ(s_log, c.log);
  }
}

// A pass that cannot be supplied gets the two stand-in records, but only
// when they fit.
TEST_F(MatTest, FallbackOnlyWhenItFits) {
  const uint8_t notAFile[] = {'A', 'M', 'A', 'T', 4, 0, 0, 0};
  // The rooms lie on both sides of the two records needed, and the array of 6 is larger than the
  // largest room.
  for (uint32_t room : {0u, 1u, 2u, 5u}) {
    GrStage  stages[6];
    for (GrStage& s : stages)
      s = GrStage{{99, 99, 99, 99, 99, 99, 99, 99, 99}};
    uint32_t counts[1] = {room};
    int      last      = 0;
    EXPECT_EQ(IGrMaterialFileGetPassStages(notAFile, sizeof(notAFile), nullptr, 0, 0, counts, stages, &last), 0);
    EXPECT_EQ(last, 1);
    if (room < 2) {
      EXPECT_EQ(counts[0], 0u);
      EXPECT_EQ(stages[0].w[0], 99);
      continue;
    }
    ASSERT_EQ(counts[0], 2u);
    const int32_t expect[2][9] = {{16, 0, 16, 0, -1, -1, -1, -1, -1}, {0, 0, 24, 0, -1, -1, -1, -1, -1}};
    for (int s = 0; s < 2; ++s)
      for (int w = 0; w < 9; ++w)
        EXPECT_EQ(stages[s].w[w], expect[s][w]);
    // The third record still holds the filler, so nothing was written past the two.
    EXPECT_EQ(stages[2].w[0], 99);
  }
}
