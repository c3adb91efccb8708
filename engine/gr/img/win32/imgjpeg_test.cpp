/*
 * Checks the JPEG writer as a whole and its output stream alone. A generated picture is saved
 * behind bytes already in the array, the JPEG's start and end markers are checked, and the JPEG
 * and its source texels are written to disk for a later comparison. Other cases check that
 * unsupported images leave the output empty and that the stream answers just the calls it
 * supports.
 */
#include "engine/gr/img/win32/imgjpeg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/gr/img/img.h"

namespace {

// A smooth 320x240 picture with a few hard edges, X bytes set to noise that
// the encoder must ignore.
std::vector<uint32_t> Picture(unsigned w, unsigned h) {
  std::vector<uint32_t> t(w * h);
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) {
      // Red and green rise from 0 to 255 across the width and height, so both sides must be at
      // least 2; blue alternates between 40 and 200 in 40-texel squares. At x = 40, y = 0 of a
      // 320-wide picture the texel is 0x181F00C8.
      uint32_t r = x * 255 / (w - 1), g = y * 255 / (h - 1), b = ((x / 40 + y / 40) & 1) ? 200 : 40;
      t[y * w + x] = ((x * 7 + y * 13) & 0xFF) << 24 | r << 16 | g << 8 | b;
    }
  return t;
}

// Beside the test program: its working folder is removed after the run.
void WriteFile(const char* name, const void* bytes, size_t count) {
  char   path[MAX_PATH];
  DWORD  n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string file(path, n);
  // Keeps the folder with its last separator. Without a separator, npos + 1 is 0 and the name
  // stands alone.
  file = file.substr(0, file.find_last_of("\\/") + 1) + name;
  FILE* f = fopen(file.c_str(), "wb");
  ASSERT_TRUE(f);
  EXPECT_EQ(fwrite(bytes, 1, count, f), count);
  fclose(f);
}

TEST(ImgJpeg, WritesABaselineJpegOfXrgbOnce) {
  const Coord2u         dims = {320, 240};
  std::vector<uint32_t> texels = Picture(dims.x, dims.y);
  const void*           levels[1] = {texels.data()};
  CArray<uint8_t>       out;
  out.Add(3, reinterpret_cast<const uint8_t*>("abc"));  // appended to
  ASSERT_TRUE(ImgJpegSave(levels, nullptr, GR_FORMAT_XRGB_8888, dims, 1, &out));
  // More than four bytes, so that the start and end markers read below cannot overlap.
  ASSERT_GT(out.Count(), 3u + 4u);
  const uint8_t* j = out.Ptr() + 3;
  uint32_t       n = out.Count() - 3;
  EXPECT_EQ(memcmp(out.Ptr(), "abc", 3), 0);
  EXPECT_EQ(j[0], 0xFF);
  EXPECT_EQ(j[1], 0xD8);
  EXPECT_EQ(j[n - 2], 0xFF);
  EXPECT_EQ(j[n - 1], 0xD9);
  // The next step decodes these with Pillow.
  WriteFile("jpeg_shot.jpg", j, n);
  WriteFile("jpeg_shot.raw", texels.data(), texels.size() * 4);

  // A second save must reuse the running GDI+, which the start count shows.
  CArray<uint8_t> again;
  ASSERT_TRUE(ImgJpegSave(levels, nullptr, GR_FORMAT_XRGB_8888, dims, 1, &again));
  EXPECT_EQ(ImgJpegStartCount(), 1u);
}

TEST(ImgJpeg, RefusesOtherImages) {
  std::vector<uint32_t> texels = Picture(16, 16);
  // Two valid levels, so the two-level case is refused for its count and not for a null pointer.
  const void*           levels[2] = {texels.data(), texels.data()};
  struct Case {
    GrFormat format;
    Coord2u  dims;
    unsigned levels;
  } cases[] = {
      {GR_FORMAT_ARGB_8888, {16, 16}, 1}, {GR_FORMAT_RGB_888, {16, 16}, 1}, {GR_FORMAT_XRGB_8888, {16, 16}, 2},
      {GR_FORMAT_XRGB_8888, {16, 16}, 0}, {GR_FORMAT_XRGB_8888, {0, 0}, 1},  {GR_FORMAT_XRGB_8888, {16, 0}, 1},
      {GR_FORMAT_XRGB_8888, {0, 16}, 1},
  };
  for (const Case& c : cases) {
    CArray<uint8_t> out;
    EXPECT_FALSE(ImgJpegSave(levels, nullptr, c.format, c.dims, c.levels, &out))
        << c.format << " " << c.dims.x << "x" << c.dims.y << " levels " << c.levels;
    EXPECT_EQ(out.Count(), 0u);
  }
}

TEST(ImgJpeg, StreamAnswersItsInterfacesAndAppends) {
  CArray<uint8_t> out;
  CImgJpegStream  stream(&out);
  for (REFIID iid : {IID_IUnknown, IID_ISequentialStream, IID_IStream}) {
    void* object = nullptr;
    EXPECT_EQ(stream.QueryInterface(iid, &object), S_OK);
    EXPECT_EQ(object, static_cast<IStream*>(&stream));
  }
  for (REFIID iid : {IID_IStorage, IID_IPersistStream, IID_IMarshal}) {
    // Starts non-null, to show that a refused interface clears the pointer.
    void* object = &out;
    EXPECT_EQ(stream.QueryInterface(iid, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
  }
  ULONG written = 0;
  EXPECT_EQ(stream.Write("abcde", 5, &written), S_OK);
  EXPECT_EQ(written, 5u);
  EXPECT_EQ(stream.Write("fg", 2, nullptr), S_OK);
  ASSERT_EQ(out.Count(), 7u);
  EXPECT_EQ(memcmp(out.Ptr(), "abcdefg", 7), 0);

  ULARGE_INTEGER at = {};
  LARGE_INTEGER  zero = {}, one = {};
  one.QuadPart = 1;
  EXPECT_EQ(stream.Seek(zero, STREAM_SEEK_CUR, &at), S_OK);
  EXPECT_EQ(at.QuadPart, 7u);
  // Each refused call breaks one condition: the first moves by 1, the second has another origin.
  EXPECT_EQ(stream.Seek(one, STREAM_SEEK_CUR, &at), E_NOTIMPL);
  EXPECT_EQ(stream.Seek(zero, STREAM_SEEK_SET, &at), E_NOTIMPL);
  STATSTG stat;
  EXPECT_EQ(stream.Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.cbSize.QuadPart, 7u);
  char buffer[4];
  EXPECT_EQ(stream.Read(buffer, 4, nullptr), E_NOTIMPL);
  EXPECT_EQ(stream.Commit(0), E_NOTIMPL);
  IStream* clone = nullptr;
  EXPECT_EQ(stream.Clone(&clone), E_NOTIMPL);
  EXPECT_EQ(stream.AddRef(), 1u);
  EXPECT_EQ(stream.Release(), 1u);
}

}  // namespace
