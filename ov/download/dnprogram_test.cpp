/*
 * Checks the signature gate and the folder probe against real files in the working directory. The
 * fixture makes a fresh archive the default one for each test, because DnProgramLoad opens by id
 * without naming an archive.
 */
#include "ov/download/dnprogram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/exe/filemgr.h"
#include "net/realm/realmauth.h"

namespace {

class DnProgram : public testing::Test {
 protected:
  HArchive archive = nullptr;
  void SetUp() override {
    std::filesystem::remove("dnprogram_test.dat");
    archive = ArchiveFileOpen(L"dnprogram_test.dat", FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_TRUE(archive);
    FileSetDefaultArchive(archive);
  }
  void TearDown() override {
    // The default is cleared before the archive is closed, so it does not go on naming a closed
    // handle.
    FileSetDefaultArchive(nullptr);
    FileClose(archive);
    std::filesystem::remove("dnprogram_test.dat");
  }
  void Store(uint32_t id, const std::vector<uint8_t>& bytes) {
    HFile f = FileOpenIdStream(archive, id, 0, FILE_OPEN_WRITE, nullptr);
    ASSERT_TRUE(f);
    ASSERT_TRUE(FileWriteAll(f, bytes.data(), (uint32_t)bytes.size()));
    FileClose(f);
  }
};

TEST_F(DnProgram, OnlyAProgramSignedWithTheProjectKeyIsHandedOn) {
  std::vector<uint8_t> image(70000);
  for (size_t i = 0; i < image.size(); ++i)
    image[i] = (uint8_t)(i * 7 + (i >> 9));
  std::vector<uint8_t> signedImage = RealmSign(image.data(), (uint32_t)image.size());
  Store(381400, signedImage);
  CArray<uint8_t> got;
  ASSERT_TRUE(DnProgramLoad(381400, &got));
  EXPECT_EQ(image, std::vector<uint8_t>(got.Ptr(), got.Ptr() + got.Count()));

  std::vector<uint8_t> tampered = signedImage;
  tampered[1234] ^= 0x40;
  Store(381401, tampered);
  Store(381402, image);  // no trailer
  std::vector<uint8_t> badSignature = signedImage;
  // Ten bytes past the image lies in the trailer, so here the content is intact and the signature
  // data is not.
  badSignature[image.size() + 10] ^= 1;
  Store(381403, badSignature);
  for (uint32_t id : {381401u, 381402u, 381403u, 381404u /* absent */}) {
    // Gives the array a byte to lose, which proves that a failed load empties it.
    got.Add(1);
    EXPECT_FALSE(DnProgramLoad(id, &got)) << id;
    EXPECT_EQ(0u, got.Count());
  }
}

TEST(DnProgramProbe, WritesThePatchNameAndLeavesNothing) {
  std::filesystem::path dir = std::filesystem::absolute("dnprogram_probe");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::wstring program = (dir / "Ov.exe").wstring();
  EXPECT_EQ(0u, DnProgramProbeWritable(program.c_str()));
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  // A folder that is not there cannot be written.
  std::wstring missing = (dir / "gone" / "Ov.exe").wstring();
  EXPECT_NE(0u, DnProgramProbeWritable(missing.c_str()));
  std::filesystem::remove_all(dir);
}

}  // namespace
