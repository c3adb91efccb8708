// Received models on the Windows platform: a realm pack of a generated set's
// stored files (tools/worldgen/models/expand.py) goes through the
// download's bloat step into an archive; streams 2 and 11 of every file
// equal the generator's (quaternions within single precision).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "net/realm/realmfile.h"
#include "ov/download/dnbloat.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr const wchar_t* kArchive = L"mdlbloat_wine.dat";

// A file that cannot be opened gives an empty vector, the same result as an empty file.
Bytes ReadGenerated(const std::string& path) {
  std::ifstream f(std::string(OV_MODEL_BLOAT_DIR) + "/" + path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

// Reads through the default archive, since the archive argument is null, so FileSetDefaultArchive
// must have run first. A stream that cannot be opened comes back empty, just like one of zero
// length.
Bytes Stored(uint32_t fileId, unsigned stream) {
  HFile f = FileOpenIdStream(nullptr, fileId, stream, FILE_OPEN_READ, nullptr);
  if (!f)
    return {};
  uint32_t    bytes = 0;
  const void* data  = FileReadAll(f, &bytes);
  // Copied out before the buffer is freed and the file closed, so the result does not depend on
  // the handle.
  Bytes       out(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
  if (data)
    FileFreeBuffer(f, data);
  FileClose(f);
  return out;
}

TEST(MdlBloatWine, PackModelsExpandThroughTheDownload) {
  Bytes                      pack = ReadGenerated("models.pak");
  std::vector<RealmPackFile> files;
  ASSERT_TRUE(RealmFileReadPack(pack.data(), pack.size(), &files));
  ASSERT_EQ(5u, files.size());
  // A failed ASSERT leaves the test before the cleanup at its end, so an archive from an earlier
  // run may still be here, and its streams could satisfy the comparisons below.
  DeleteFileW(kArchive);
  HArchive archive = ArchiveFileOpen(kArchive, FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
  ASSERT_TRUE(archive);
  FileSetDefaultArchive(archive);
  // As the file client does: stream 0 as received, then the bloat step
  // (twice over the set, so every animation file is there the second time).
  for (const RealmPackFile& f : files) {
    HFile out = FileOpenIdStream(nullptr, f.baseId, 0, FILE_OPEN_WRITE, nullptr);
    ASSERT_TRUE(out);
    FileWriteAll(out, f.data.data(), (uint32_t)f.data.size());
    FileClose(out);
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (const RealmPackFile& f : files) {
      void* state = nullptr;
      // The step may need several calls for one file, with state carrying its progress between
      // them. It gets three calls at most, and state must be null again afterwards.
      for (int call = 0; call < 3; ++call) {
        bool            error = false;
        CArray<uint8_t> out;
        bool done = DnBloatFile(f.baseId, (uint32_t)f.data.size(), f.data.data(), &error, &out, &state);
        EXPECT_FALSE(error);
        if (done)
          break;
      }
      EXPECT_FALSE(state);
    }
  }
  Bytes              m = ReadGenerated("set00.manifest");
  std::istringstream manifest(std::string(m.begin(), m.end()));
  std::string        kind;
  std::vector<std::pair<uint32_t, uint32_t>> quats;
  uint32_t id, at, amb;
  while (manifest >> kind >> id) {
    if (kind == "quat") {
      // The third number is read only to move past it: "quat 7 64 3" records file 7, offset 64.
      manifest >> at >> amb;
      quats.push_back({id, at});
    } else if (kind == "file") {
      manifest >> at;
    }
  }
  for (const RealmPackFile& f : files) {
    SCOPED_TRACE(f.baseId);
    Bytes want = ReadGenerated("set00/" + std::to_string(f.baseId) + ".s2");
    Bytes got  = Stored(f.baseId, 2);
    // Has to stop the test on a mismatch, because the offsets below index both buffers.
    ASSERT_EQ(want.size(), got.size());
    for (const auto& q : quats) {
      if (q.first != f.baseId)
        continue;
      float a[4], b[4];
      memcpy(a, &got[q.second], 16);
      memcpy(b, &want[q.second], 16);
      // q and -q are the same rotation, so the sign of the dot product is dropped: -0.99995 counts
      // as 0.99995 and passes, 0.9998 does not.
      float dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
      EXPECT_NEAR(1.0f, dot < 0 ? -dot : dot, 1e-4f);
      // Once checked, the expected bytes replace the computed ones, so the comparison after the
      // loop is exact for everything outside the quaternions.
      memcpy(&got[q.second], b, 16);
    }
    EXPECT_TRUE(got == want);
    // Both sides are empty when neither has a stream 11, which counts as equal.
    EXPECT_TRUE(Stored(f.baseId, 11) == ReadGenerated("set00/" + std::to_string(f.baseId) + ".s11"));
  }
  // The default is cleared before its archive is closed, and the file is deleted only once no
  // handle holds it.
  FileSetDefaultArchive(nullptr);
  HandleClose(archive);
  DeleteFileW(kArchive);
}

}  // namespace
