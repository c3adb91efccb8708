// The background scene's five models of the UI's test pack
// (tools/worldgen/models/storescene.py through testdata/uidata_store.py):
// stored in an archive as the download stores them, each loads through the
// model layer with the store's flags, animates and lists what it draws,
// without a load failure or a material the graphics layer corrects.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/testing/logcapture.h"
#include "engine/gr/grtest.h"
#include "engine/model/model.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t Word(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

// The pack's files by base id ("OVUP", count, {id, byte count, bytes}...).
std::map<uint32_t, Bytes> PackFiles() {
  std::map<uint32_t, Bytes> files;
  FILE*                     f = fopen(OV_UIDATA_PACK, "rb");
  if (!f)
    return files;
  Bytes pack;
  uint8_t chunk[65536];
  for (size_t n; (n = fread(chunk, 1, sizeof(chunk), f)) > 0;)
    pack.insert(pack.end(), chunk, chunk + n);
  fclose(f);
  if (pack.size() < 8 || memcmp(pack.data(), "OVUP", 4))
    return files;
  size_t at = 8;
  for (uint32_t i = 0, count = Word(pack, 4); i < count && at + 8 <= pack.size(); ++i) {
    const uint32_t id = Word(pack, at), bytes = Word(pack, at + 4);
    at += 8;
    if (at + bytes > pack.size())
      break;
    files[id] = Bytes(pack.begin() + at, pack.begin() + at + bytes);
    at += bytes;
  }
  return files;
}

std::wstring ArchiveName(uint32_t id) {
  wchar_t name[3];
  FileIdToName(id, name);
  return name;
}

// The store's models (model 0 to 4) and their textures, as the generator
// names them.
const uint32_t kModels[5]   = {193159, 193156, 296983, 272066, 200569};
const uint32_t kTextures[5] = {600311, 600312, 600313, 600314, 600315};
constexpr uint32_t kStoreModelFlags = 130;

struct StoreSceneModels : GrFixture {
  HArchive archive = nullptr;
  void     SetUp() override {
    GrFixture::SetUp();
    Create();
    FileDeletePath(L"storescene_models.arc", nullptr);
    archive = ArchiveFileOpen(L"storescene_models.arc", FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_TRUE(archive);
    FileSetDefaultArchive(archive);
  }
  void TearDown() override {
    ModelShutdown();
    FileSetDefaultArchive(nullptr);
    FileClose(archive);
    FileDeletePath(L"storescene_models.arc", nullptr);
    GrFixture::TearDown();
  }
  void Store(uint32_t id, const Bytes& data) {
    HFile f = FileOpenIdStream(archive, id, 0, FILE_OPEN_WRITE, nullptr);
    ASSERT_TRUE(f);
    EXPECT_TRUE(FileWriteAll(f, data.data(), (uint32_t)data.size()));
    FileClose(f);
  }
};

TEST_F(StoreSceneModels, EachLoadsAnimatesAndDraws) {
  const std::map<uint32_t, Bytes> files = PackFiles();
  ASSERT_FALSE(files.empty()) << OV_UIDATA_PACK;
  for (uint32_t k = 0; k < 5; ++k) {
    ASSERT_TRUE(files.count(kModels[k])) << kModels[k];
    ASSERT_TRUE(files.count(kTextures[k])) << kTextures[k];
    Store(kModels[k], files.at(kModels[k]));
    Store(kTextures[k], files.at(kTextures[k]));
  }
  // Textures count as read at once (the program's loader reads them in the
  // background and the model fades in when they are).
  ModelPushSyncTextures(true);
  for (uint32_t k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    LogCapture log;
    HModel     model = ModelCreate(ArchiveName(kModels[k]).c_str(), GrPoint3{0, 0, 0}, kStoreModelFlags, nullptr);
    ASSERT_TRUE(model);
    EXPECT_TRUE(ModelIsValid(model));
    CArray<HGrModel> drawn;
    ModelAnimate(model, 0.5f, &drawn, 0);
    EXPECT_GT(drawn.Count(), 0u) << "the model lists what it draws";
    EXPECT_EQ(log.Count(L"load failed"), 0) << LogCapture::Line(0);
    EXPECT_EQ(log.Count(L"could not be"), 0) << LogCapture::Line(0);
    EXPECT_EQ(log.Count(L"placeholder"), 0) << LogCapture::Line(0);
    EXPECT_EQ(log.Count(L"not valid"), 0) << LogCapture::Line(0);
    HandleClose(model);
  }
  ModelPushSyncTextures(false);
}

}  // namespace
