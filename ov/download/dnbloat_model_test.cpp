// The bloat step with the models' own expansion: a received stored model
// writes its expanded and collision streams (and its interface images over
// a second call), a damaged one is reported corrupt and leaves no stream 2.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/rtl/exe/file.h"
#include "ov/download/dnbloat.h"

namespace {

using Bytes = std::vector<uint8_t>;

void P32(Bytes* b, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b->push_back((uint8_t)(v >> (8 * i)));
}

// A stored skeleton: one bone without keys and one sequence.
Bytes Skeleton() {
  Bytes b;
  for (uint32_t v : {38u, 0u, 0x10u, 0x3333u, 0x4444u, 0u, 1u, 0u, 0u, 0u, 0x3F800000u})
    P32(&b, v);
  P32(&b, 1), P32(&b, 0);
  b.resize(b.size() + 22);
  P32(&b, 0x51), P32(&b, 0), P32(&b, 100000);
  b.push_back(0), b.push_back(0);
  P32(&b, 0), P32(&b, 0);
  return b;
}

Bytes Riff(uint8_t type, const std::vector<std::pair<uint32_t, Bytes>>& chunks) {
  Bytes b = {'f', 'f', 'w', 't', type};
  for (const auto& c : chunks) {
    P32(&b, c.first);
    P32(&b, (uint32_t)c.second.size());
    b.insert(b.end(), c.second.begin(), c.second.end());
  }
  return b;
}

class DnBloatModel : public testing::Test {
 protected:
  void SetUp() override {
    DnBloatSetConverters(nullptr);
    FileDeletePath(kArchive, nullptr);
    archive = ArchiveFileOpen(kArchive, FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_TRUE(archive);
    FileSetDefaultArchive(archive);
  }
  void TearDown() override {
    FileSetDefaultArchive(nullptr);
    FileClose(archive);
    FileDeletePath(kArchive, nullptr);
  }
  // One call of the file client's expander: 1 more work, 0 done, 2 corrupt.
  uint32_t Expand(uint32_t id, const Bytes& data, void** state) {
    CArray<uint8_t> out;
    return DnBloatGetExpander()->expand(id, data[4], data.data(), (uint32_t)data.size(), state, true, &out);
  }
  static constexpr const wchar_t* kArchive = L"dnbloat_model_test.dat";
  HArchive                        archive  = nullptr;
};

TEST_F(DnBloatModel, ReceivedModelWritesItsStreams) {
  Bytes model = Riff(2, {{3001, Skeleton()}});
  void* state = nullptr;
  EXPECT_EQ(0u, Expand(0x4001, model, &state));
  EXPECT_FALSE(state);
  EXPECT_TRUE(FileExists(nullptr, 0x4001, 2));
  EXPECT_TRUE(FileExists(nullptr, 0x4001, 11));

  Bytes image = {1, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 16, 0, 0, 0, 0, 0, 2};
  Bytes withImages = Riff(5, {{3001, Skeleton()}, {4003, image}, {4010, image}});
  EXPECT_EQ(1u, Expand(0x4002, withImages, &state));
  EXPECT_TRUE(state);
  EXPECT_TRUE(FileExists(nullptr, 0x4002, 2));
  EXPECT_FALSE(FileExists(nullptr, 0x4002, 1));
  EXPECT_EQ(0u, Expand(0x4002, withImages, &state));
  EXPECT_FALSE(state);
  EXPECT_TRUE(FileExists(nullptr, 0x4002, 1));
  EXPECT_TRUE(FileExists(nullptr, 0x4002, 12));
}

TEST_F(DnBloatModel, DamagedModelIsCorruptWithoutStream2) {
  Bytes skel = Skeleton();
  skel.push_back(0);  // a byte after the last section
  Bytes model = Riff(2, {{3001, skel}});
  void* state = nullptr;
  EXPECT_EQ(2u, Expand(0x4003, model, &state));
  EXPECT_FALSE(state);
  EXPECT_FALSE(FileExists(nullptr, 0x4003, 2));
  EXPECT_FALSE(FileExists(nullptr, 0x4003, 11));
}

}  // namespace
