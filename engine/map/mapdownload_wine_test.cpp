// Received maps on the Windows platform: the realm's world pack (as
// tools/run serves it) holds the generator's stripped maps and their tile
// textures, a stored character model and the props' stored models and
// textures; the download's expander writes each prop model's collision
// stream and each map's expanded stream 1 (the terrain's and the props'
// among its chunks, the props' with their models' outlines), byte for byte
// the generator's own expansion.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "engine/map/testing/mappathchunk.h"
#include "net/realm/realmfile.h"
#include "ov/download/dnbloat.h"
#include "gadgetitem.inc"
#include "worldgen.inc"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr const wchar_t* kArchive = L"mapdownload_wine.dat";

Bytes ReadGenerated(const std::string& path) {
  std::ifstream f(std::string(OV_WORLDGEN_DIR) + "/" + path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

class MapDownloadWine : public testing::Test {
 protected:
  HArchive m_archive = nullptr;

  void TearDown() override {
    FileSetDefaultArchive(nullptr);
    if (m_archive)
      HandleClose(m_archive);
    DeleteFileW(kArchive);
  }
  Bytes Stored(uint32_t fileId, unsigned stream) {
    HFile f = FileOpenIdStream(m_archive, fileId, stream, FILE_OPEN_READ, nullptr);
    if (!f)
      return {};
    uint32_t    bytes = 0;
    const void* data  = FileReadAll(f, &bytes);
    Bytes out(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
    if (data)
      FileFreeBuffer(f, data);
    FileClose(f);
    return out;
  }
};

// The realm's pack reader hands each stripped map to the download's
// expander, as the file client does on the game's context (the update
// window's thread) when a map arrives.
TEST_F(MapDownloadWine, PackMapsExpandThroughTheDownload) {
  Bytes pack = ReadGenerated("world.pak");
  std::vector<RealmPackFile> files;
  ASSERT_TRUE(RealmFileReadPack(pack.data(), pack.size(), &files));
  // The five maps, their five tile textures, then a stored character
  // model's animation files and the model (charmodel/manifest), then the
  // props' models and textures (worldprops/manifest), then the composite
  // parts, then the character views' textures, then the realm's monster,
  // then the composite catalogue.
  ASSERT_FALSE(files.empty());
  EXPECT_EQ(files.back().baseId, 13290u);
  EXPECT_EQ(DnBloatGetFileType((uint32_t)files.back().data.size(), files.back().data.data()), (uint32_t)DN_FILE_PLAIN);
  Bytes manifest = ReadGenerated("charmodel/manifest");
  std::istringstream lines(std::string(manifest.begin(), manifest.end()));
  std::vector<uint32_t> modelFiles;
  std::string kind;
  uint32_t id = 0, model = 0;
  while (lines >> kind >> id) {
    if (kind == "model")
      model = id;
    else if (kind == "file")
      modelFiles.push_back(id);
    std::getline(lines, kind);
  }
  ASSERT_FALSE(modelFiles.empty());
  EXPECT_EQ(modelFiles.back(), model);
  Bytes propsManifest = ReadGenerated("worldprops/manifest");
  std::istringstream propLines(std::string(propsManifest.begin(), propsManifest.end()));
  std::vector<std::pair<std::string, uint32_t>> propFiles;
  while (propLines >> kind >> id)
    propFiles.push_back({kind, id});
  ASSERT_EQ(propFiles.size(), 8u);
  // Then the composite parts (composite/parts): model files (skeletons and
  // part geometry) and plain ones (part textures).
  std::vector<uint32_t> parts;
  {
    const Bytes list = ReadGenerated("composite/parts");
    std::istringstream ids(std::string(list.begin(), list.end()));
    for (uint32_t part = 0; ids >> part;)
      parts.push_back(part);
  }
  ASSERT_FALSE(parts.empty());
  // Then the character views' textures (charart/textures), plain files.
  std::vector<uint32_t> art;
  {
    const Bytes list = ReadGenerated("charart/textures");
    std::istringstream ids(std::string(list.begin(), list.end()));
    for (uint32_t t = 0; ids >> t;)
      art.push_back(t);
  }
  // Then the realm's monster: its model file and geometry (model files) and
  // its skin (a plain texture).
  const uint32_t monster[] = {kWorldgenMonster.model, kWorldgenMonster.geometry, kWorldgenMonster.skin};
  // Then the gadget, item and flag models, then their textures.
  const uint32_t gadgets[] = {kGadgetChest,   kGadgetLauncher, kGadgetItem,    kGadgetMarker, kGadgetDrop,
                              kGadgetFlags[0], kGadgetFlags[1], kGadgetFlags[2], kGadgetFlags[3],
                              kEffectBlade,    kEffectArrow};
  // Then the footprint atlases, then the items' sounds.
  const size_t gadgetFiles = 2 * std::size(gadgets) + std::size(kFootprintAtlases) + std::size(kItemSounds);
  // Then the water's splash and ripple models and their textures.
  const size_t waterFiles = 2 * std::size(kWorldgenWaterModels);
  // Then the character views' effect ghosts and their textures.
  const size_t ghostFiles = 2 * std::size(kWorldgenGhostModels);
  ASSERT_EQ(files.size(), 10 + modelFiles.size() + propFiles.size() + parts.size() + art.size() + std::size(monster) +
                              gadgetFiles + waterFiles + ghostFiles + 1);
  for (size_t i = 0; i < std::size(kWorldgenWaterModels); ++i)
    EXPECT_EQ(files[files.size() - 1 - ghostFiles - waterFiles + i].baseId, kWorldgenWaterModels[i]);
  for (size_t i = 0; i < std::size(kWorldgenGhostModels); ++i) {
    const RealmPackFile& f = files[files.size() - 1 - ghostFiles + i];
    EXPECT_EQ(f.baseId, kWorldgenGhostModels[i]);
    EXPECT_EQ(DnBloatGetFileType((uint32_t)f.data.size(), f.data.data()), (uint32_t)DN_FILE_MODEL) << f.baseId;
  }
  for (size_t i = 0; i < gadgetFiles; ++i) {
    const RealmPackFile& f = files[files.size() - 1 - ghostFiles - waterFiles - gadgetFiles + i];
    if (i < std::size(gadgets))
      EXPECT_EQ(f.baseId, gadgets[i]);
    else if (i >= 2 * std::size(gadgets) + std::size(kFootprintAtlases))
      EXPECT_EQ(f.baseId, kItemSounds[i - 2 * std::size(gadgets) - std::size(kFootprintAtlases)]);
    else if (i >= 2 * std::size(gadgets))
      EXPECT_EQ(f.baseId, kFootprintAtlases[i - 2 * std::size(gadgets)]);
    EXPECT_EQ(DnBloatGetFileType((uint32_t)f.data.size(), f.data.data()),
              (uint32_t)(i < std::size(gadgets) ? DN_FILE_MODEL : DN_FILE_PLAIN))
        << f.baseId;
  }
  for (size_t i = 0; i < std::size(monster); ++i) {
    const RealmPackFile& f = files[files.size() - 1 - ghostFiles - waterFiles - gadgetFiles - std::size(monster) + i];
    EXPECT_EQ(f.baseId, monster[i]);
    EXPECT_EQ(DnBloatGetFileType((uint32_t)f.data.size(), f.data.data()),
              (uint32_t)(i < 2 ? DN_FILE_MODEL : DN_FILE_PLAIN))
        << f.baseId;
  }
  for (size_t i = 0; i < art.size(); ++i) {
    const RealmPackFile& f =
        files[files.size() - 1 - ghostFiles - waterFiles - gadgetFiles - std::size(monster) - art.size() + i];
    EXPECT_EQ(f.baseId, art[i]);
    EXPECT_EQ(DnBloatGetFileType((uint32_t)f.data.size(), f.data.data()), (uint32_t)DN_FILE_PLAIN) << f.baseId;
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    const RealmPackFile& f = files[10 + modelFiles.size() + propFiles.size() + i];
    EXPECT_EQ(f.baseId, parts[i]);
    const bool texture = f.data.size() >= 3 && f.data[2] == 10;  // a run-length coded TGA
    EXPECT_EQ(DnBloatGetFileType((uint32_t)f.data.size(), f.data.data()),
              (uint32_t)(texture ? DN_FILE_PLAIN : DN_FILE_MODEL))
        << f.baseId;
  }
  for (size_t i = 0; i < modelFiles.size(); ++i) {
    SCOPED_TRACE(modelFiles[i]);
    const RealmPackFile& f = files[10 + i];
    EXPECT_EQ(f.baseId, modelFiles[i]);
    EXPECT_TRUE(f.data == ReadGenerated("charmodel/" + std::to_string(modelFiles[i]) + ".s0"));
    EXPECT_EQ(DnBloatGetFileType((uint32_t)f.data.size(), f.data.data()), (uint32_t)DN_FILE_MODEL);
  }
  DeleteFileW(kArchive);
  m_archive = ArchiveFileOpen(kArchive, FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
  ASSERT_TRUE(m_archive);
  FileSetDefaultArchive(m_archive);
  // The tiles are kept as served (plain files): the terrain expands each the
  // first time a map names it.
  ASSERT_EQ(std::size(kWorldgenTiles), 5u);
  for (size_t i = 0; i < 5; ++i) {
    const RealmPackFile& f = files[5 + i];
    SCOPED_TRACE(kWorldgenTiles[i].name);
    EXPECT_EQ(f.baseId, kWorldgenTiles[i].fileId);
    EXPECT_TRUE(f.data == ReadGenerated(std::string("tiles/") + kWorldgenTiles[i].name + ".dds"));
    EXPECT_EQ(DnBloatGetFileType((uint32_t)f.data.size(), f.data.data()), (uint32_t)DN_FILE_PLAIN);
    bool            error = false;
    CArray<uint8_t> out;
    EXPECT_TRUE(DnBloatFile(f.baseId, (uint32_t)f.data.size(), f.data.data(), &error, &out, nullptr));
    EXPECT_FALSE(error);
    EXPECT_EQ(out.Count(), 0u);
    HFile file = FileOpenIdStream(m_archive, f.baseId, 0, FILE_OPEN_WRITE, nullptr);
    ASSERT_TRUE(file);
    EXPECT_TRUE(FileWriteAll(file, f.data.data(), (uint32_t)f.data.size()));
    FileClose(file);
  }
  // The props' models expand into their streams (stream 11 the generator's
  // collision stream); their textures are kept as served.
  for (size_t i = 0; i < propFiles.size(); ++i) {
    const RealmPackFile& f = files[10 + modelFiles.size() + i];
    SCOPED_TRACE(f.baseId);
    EXPECT_EQ(f.baseId, propFiles[i].second);
    const std::string generated = "worldprops/" + std::to_string(f.baseId);
    EXPECT_TRUE(f.data == ReadGenerated(generated + ".s0"));
    const bool model = propFiles[i].first == "model";
    EXPECT_EQ(DnBloatGetFileType((uint32_t)f.data.size(), f.data.data()),
              (uint32_t)(model ? DN_FILE_MODEL : DN_FILE_PLAIN));
    HFile file = FileOpenIdStream(m_archive, f.baseId, 0, FILE_OPEN_WRITE, nullptr);
    ASSERT_TRUE(file);
    EXPECT_TRUE(FileWriteAll(file, f.data.data(), (uint32_t)f.data.size()));
    FileClose(file);
    bool            error = false;
    CArray<uint8_t> out;
    EXPECT_TRUE(DnBloatFile(f.baseId, (uint32_t)f.data.size(), f.data.data(), &error, &out, nullptr));
    EXPECT_FALSE(error);
    if (model) {
      EXPECT_FALSE(Stored(f.baseId, 2).empty());
      EXPECT_TRUE(Stored(f.baseId, 11) == ReadGenerated(generated + ".s11"));
    }
  }
  // Each map, its terrain and props among its chunks, expands to the
  // generator's own expansion; the worlds with ground add the path chunk
  // their path maps were built into, in sync with its recorded checksum.
  const char* names[] = {"outpost", "outpost_dest", "coast", "zones", "wide"};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(names[i]);
    const RealmPackFile& f = files[i];
    EXPECT_TRUE(f.data == ReadGenerated(std::string("maps/") + names[i] + ".strip"));
    EXPECT_EQ(DnBloatGetFileType((uint32_t)f.data.size(), f.data.data()), (uint32_t)DN_FILE_MAP);
    bool            error = false;
    CArray<uint8_t> out;
    ASSERT_TRUE(DnBloatFile(f.baseId, (uint32_t)f.data.size(), f.data.data(), &error, &out, nullptr));
    EXPECT_FALSE(error);
    Bytes path;
    EXPECT_TRUE(mappathchunk::Split(Stored(f.baseId, 1), &path) ==
                ReadGenerated(std::string("maps/") + names[i] + ".bloat"));
    EXPECT_EQ(!path.empty(), std::string(names[i]) != "wide");
    if (!path.empty())
      EXPECT_TRUE(mappathchunk::InSync(path));
  }
  // A damaged map is refused and nothing is stored.
  Bytes bad = ReadGenerated("malformed/locations_tag.strip");
  bool  error = false;
  CArray<uint8_t> out;
  DnBloatFile(600009, (uint32_t)bad.size(), bad.data(), &error, &out, nullptr);
  EXPECT_TRUE(error);
  EXPECT_TRUE(Stored(600009, 1).empty());
}

}  // namespace
