// File API over the file manager and the platform's files: archive streams,
// loose files, text conversion, and copying between archives.
#include "base/rtl/exe/file.h"

#include <gtest/gtest.h>

#include "base/os/codepage.h"
#include "base/rtl/cmdline.h"
#include "base/rtl/propctx.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <thread>
#include <string>
#include <vector>

#ifdef _WIN32
#include <direct.h>
#else
#include <unistd.h>
#endif

namespace {

using Bytes = std::vector<uint8_t>;

std::wstring Dir() {
  char cwd[512];
#ifdef _WIN32
  _getcwd(cwd, sizeof(cwd));
  const wchar_t sep = L'\\';
#else
  if (!getcwd(cwd, sizeof(cwd)))
    cwd[0] = 0;
  const wchar_t sep = L'/';
#endif
  std::wstring dir;
  for (char* p = cwd; *p; ++p)
    dir += (wchar_t)(unsigned char)*p;
  return dir + sep;
}

std::wstring TempPath(const char* name) {
  std::wstring path = Dir();
  for (const char* p = name; *p; ++p)
    path += (wchar_t)*p;
  std::string narrow(path.begin(), path.end());
  remove(narrow.c_str());
  return path;
}

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

Bytes ReadDisk(const std::wstring& path) {
  Bytes out;
  FILE* f = fopen(Narrow(path).c_str(), "rb");
  if (!f)
    return out;
  int c;
  while ((c = fgetc(f)) != EOF)
    out.push_back((uint8_t)c);
  fclose(f);
  return out;
}

// Closing does not wait for writes in flight: the disk catches up once the
// platform's worker has carried them out. Waits (boundedly) until it has.
Bytes ReadDiskWhen(const std::wstring& path, const std::function<bool(const Bytes&)>& done) {
  for (int i = 0; i < 1000; ++i) {
    Bytes bytes = ReadDisk(path);
    if (done(bytes))
      return bytes;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return ReadDisk(path);
}

Bytes ReadDiskWhenEqual(const std::wstring& path, const Bytes& expected) {
  return ReadDiskWhen(path, [&](const Bytes& b) { return b == expected; });
}

void WriteDisk(const std::wstring& path, const Bytes& bytes) {
  FILE* f = fopen(Narrow(path).c_str(), "wb");
  ASSERT_TRUE(f);
  if (!bytes.empty())
    fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

Bytes ReadAll(HFile f) {
  uint32_t bytes = 0;
  const void* data = FileReadAll(f, &bytes);
  Bytes out((const uint8_t*)data, (const uint8_t*)data + bytes);
  FileFreeBuffer(f, data);
  return out;
}

Bytes ReadId(HArchive a, uint32_t id, unsigned stream = 0) {
  unsigned error = 0;
  HFile f = FileOpenIdStream(a, id, stream, FILE_OPEN_READ, &error);
  if (!f)
    return Bytes{0xEE};
  while (!FileIsReadComplete(f)) {
  }
  Bytes out = ReadAll(f);
  FileClose(f);
  return out;
}

bool WriteId(HArchive a, uint32_t id, unsigned stream, const Bytes& bytes) {
  HFile f = FileOpenIdStream(a, id, stream, FILE_OPEN_WRITE, nullptr);
  if (!f)
    return false;
  bool ok = FileWriteAll(f, bytes.data(), (uint32_t)bytes.size());
  FileClose(f);
  return ok;
}

Bytes Text(size_t n) {
  Bytes b;
  const char* words[] = {"sword ", "shield ", "of the ", "ancient ", "kingdom ", "\r\n"};
  std::mt19937 rng(2);
  while (b.size() < n)
    for (const char* p = words[rng() % 6]; *p && b.size() < n; ++p)
      b.push_back((uint8_t)*p);
  return b;
}

Bytes Random(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b)
    x = (uint8_t)rng();
  return b;
}

uint32_t StoredSize(HArchive a, uint32_t id, unsigned stream) {
  std::vector<ArchiveEnumRecord> list;
  ExeArchiveEnumerate(static_cast<CExeFileArchive*>(FileGetManagerObject(a)), &list);
  for (auto& r : list)
    if (r.lowId <= id && id <= r.highId && r.stream == stream) return r.bytes;
  return 0;
}

TEST(FileNames, ArchiveFileNames) {
  wchar_t name[4];
  FileIdToName(1, name);
  EXPECT_TRUE(name[0] == 0x100 && name[1] == 0x100 && name[2] == 0);
  FileIdToName(65281, name);
  EXPECT_TRUE(name[0] == 0x100 && name[1] == 0x101);
  FileIdStreamToName(1, 2, name);
  EXPECT_TRUE(name[0] == 0x100 && name[1] == 0x100 && name[2] == 0x102 && name[3] == 0);
  const wchar_t path[] = {0x100, 0x100, 0x41, 0};
  EXPECT_EQ(ExtractArchiveFileId(path), 0u);
  const wchar_t five[] = {0x100, 0x100, 0x105, 0};
  unsigned stream;
  EXPECT_EQ(ExtractArchiveFileId(five, &stream), 1u);
  EXPECT_EQ(stream, 5u);
  for (uint32_t id : {1u, 2u, 65280u, 65281u, 123456789u}) {
    FileIdStreamToName(id, 7, name);
    EXPECT_EQ(ExtractArchiveFileId(name, &stream), id);
    EXPECT_EQ(stream, 7u);
  }
}

TEST(File, ArchiveStreams) {
  std::wstring path = TempPath("file_test_a.dat");
  unsigned error = 0;
  HArchive a = ArchiveFileOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
  ASSERT_TRUE(a) << error;
  FileSetDefaultArchive(a);

  // Absent: reading fails with 2, writing alone succeeds and creates it.
  EXPECT_FALSE(FileOpenId(500, FILE_OPEN_READ, &error));
  EXPECT_EQ(error, 2u);
  Bytes text = Text(100000), noise = Random(100, 1);
  ASSERT_TRUE(WriteId(nullptr, 500, 0, text));
  ASSERT_TRUE(WriteId(nullptr, 501, 3, noise));
  EXPECT_LT(StoredSize(a, 500, 0), text.size() / 2);  // compressed
  EXPECT_EQ(StoredSize(a, 501, 3), noise.size());     // would not save 8 bytes
  EXPECT_EQ(ReadId(nullptr, 500), text);
  EXPECT_EQ(ReadId(nullptr, 501, 3), noise);

  // A compressed stream is expanded once: a second take on the same handle
  // hands back the same expanded data.
  HFile f = FileOpenId(500, FILE_OPEN_READ, &error);
  uint32_t n1, n2;
  const void* d1 = FileReadAll(f, &n1);
  const void* d2 = FileReadAll(f, &n2);
  EXPECT_EQ(d1, d2);
  EXPECT_EQ(n1, text.size());
  FileFreeBuffer(f, d1);
  FileFreeBuffer(f, d2);

  // Links share data; a name path opens the same stream.
  EXPECT_TRUE(FileLink(nullptr, 600, 500));
  uint32_t low, high;
  EXPECT_TRUE(FileGetIdRange(nullptr, 600, &low, &high));
  EXPECT_EQ(low, 500u);
  EXPECT_EQ(high, 600u);
  wchar_t name[4];
  FileIdToName(600, name);
  HFile g = FileOpenPath(name, FILE_OPEN_READ, &error);
  ASSERT_TRUE(g);
  EXPECT_EQ(ReadAll(g), text);

  // Deleting the file while handles hold it: they keep their data.
  EXPECT_TRUE(FileDelete(nullptr, 500));
  EXPECT_TRUE(FileDelete(nullptr, 600));
  EXPECT_TRUE(FileIsReadComplete(f));
  EXPECT_EQ(ReadAll(f), text);
  FileClose(f);
  FileClose(g);
  EXPECT_FALSE(FileExists(nullptr, 500, 0));

  // Absent stream opened for reading and writing: a finished read of 0 bytes.
  HFile rw = FileOpenId(700, FILE_OPEN_READ | FILE_OPEN_WRITE, &error);
  ASSERT_TRUE(rw);
  EXPECT_TRUE(FileIsReadComplete(rw));
  EXPECT_EQ(ReadAll(rw).size(), 0u);
  ASSERT_TRUE(FileWriteAll(rw, noise.data(), 50));
  EXPECT_EQ(ReadAll(rw), Bytes(noise.begin(), noise.begin() + 50));
  FileClose(rw);

  // Auto-commit off: closing the archive still commits.
  FileSetAutoCommit(nullptr, false);
  ASSERT_TRUE(WriteId(nullptr, 800, 0, noise));
  FileClose(a);

  a = ArchiveFileOpen(path.c_str(), FILE_OPEN_READ, &error, nullptr);
  ASSERT_TRUE(a) << error;
  EXPECT_EQ(ReadId(a, 800), noise);
  EXPECT_EQ(ReadId(a, 501, 3), noise);
  EXPECT_EQ(ReadId(a, 700).size(), 50u);
  FileClose(a);
  // The archive was cut to its used space.
  EXPECT_EQ(ReadDiskWhen(path, [](const Bytes& b) { return b.size() % 512 == 0; }).size() % 512, 0u);
}

// Released read buffers serve later reads: each read sees exactly its own
// bytes followed by zero bytes, and a buffer still held is never handed out.
TEST(File, ReusedBuffersHoldOnlyTheirOwnRead) {
  std::wstring path = TempPath("file_test_reuse.dat");
  unsigned error = 0;
  HArchive a = ArchiveFileOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
  ASSERT_TRUE(a) << error;
  const Bytes big = Random(300000, 11), smaller = Random(200001, 12), other = Random(190000, 13);
  ASSERT_TRUE(WriteId(a, 1, 0, big));
  ASSERT_TRUE(WriteId(a, 2, 0, smaller));
  ASSERT_TRUE(WriteId(a, 3, 0, other));
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(ReadId(a, 1), big);
    HFile held = FileOpenIdStream(a, 2, 0, FILE_OPEN_READ, &error);
    ASSERT_TRUE(held);
    uint32_t bytes = 0;
    const uint8_t* data = static_cast<const uint8_t*>(FileReadAll(held, &bytes));
    ASSERT_EQ(bytes, smaller.size());
    EXPECT_TRUE(std::equal(smaller.begin(), smaller.end(), data));
    EXPECT_EQ(data[bytes] | data[bytes + 1] | data[bytes + 2], 0) << round;
    EXPECT_EQ(ReadId(a, 3), other);
    EXPECT_TRUE(std::equal(smaller.begin(), smaller.end(), data));
    FileFreeBuffer(held, data);
    FileClose(held);
  }
  FileClose(a);
  FileDeletePath(path.c_str(), nullptr);
}

TEST(File, CorruptStreamIsEmptyAndDroppedAtNextOpen) {
  std::wstring path = TempPath("file_test_c.dat");
  HArchive a = ArchiveFileOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
  ASSERT_TRUE(a);
  Bytes good = Random(3000, 3), bad = Random(2000, 4);
  WriteId(a, 20, 0, good);
  WriteId(a, 21, 0, bad);
  uint32_t offset = 0;
  {
    std::vector<ArchiveEnumRecord> list;
    ExeArchiveEnumerate(static_cast<CExeFileArchive*>(FileGetManagerObject(a)), &list);
    for (auto& r : list)
      if (r.lowId == 21) offset = (uint32_t)r.offset;
  }
  FileClose(a);
  Bytes image = ReadDiskWhen(path, [&](const Bytes& b) { return b.size() % 512 == 0 && b.size() > offset + 7; });
  ASSERT_GT(image.size(), offset + 7);
  image[offset + 7] ^= 0x40;
  WriteDisk(path, image);
  a = ArchiveFileOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
  ASSERT_TRUE(a);
  EXPECT_TRUE(FileExists(a, 21, 0));
  EXPECT_TRUE(FileExists(a, 20, 0));
  std::vector<uint32_t> corrupt;
  FileTakeCorrupt(a, &corrupt);
  EXPECT_TRUE(corrupt.empty());
  EXPECT_EQ(ReadId(a, 21).size(), 0u);  // corrupt: 0 bytes, logged
  EXPECT_EQ(ReadId(a, 21).size(), 0u);
  EXPECT_EQ(ReadId(a, 20), good);
  // Each corrupt id is handed over once for the file client to fetch again;
  // a later read of it hands it over again.
  FileTakeCorrupt(a, &corrupt);
  EXPECT_EQ(corrupt, std::vector<uint32_t>{21});
  corrupt.clear();
  FileTakeCorrupt(a, &corrupt);
  EXPECT_TRUE(corrupt.empty());
  EXPECT_EQ(ReadId(a, 21).size(), 0u);
  FileTakeCorrupt(a, &corrupt);
  EXPECT_EQ(corrupt, std::vector<uint32_t>{21});
  FileClose(a);
  a = ArchiveFileOpen(path.c_str(), FILE_OPEN_READ, nullptr, nullptr);
  ASSERT_TRUE(a);
  EXPECT_FALSE(FileExists(a, 21, 0));  // the check at open dropped it
  EXPECT_EQ(ReadId(a, 20), good);
  FileClose(a);
}

TEST(File, LooseFiles) {
  std::wstring path = TempPath("file_test_loose.txt");
  unsigned error = 0;
  HFile w = FileOpenPath(path.c_str(), FILE_OPEN_WRITE, &error);
  ASSERT_TRUE(w) << error;
  Bytes hundred = Random(100, 5);
  FileWriteAll(w, hundred.data(), 100);
  FileWriteAll(w, hundred.data(), 60);  // queued behind the first
  FileClose(w);
  Bytes sixty(hundred.begin(), hundred.begin() + 60);
  EXPECT_EQ(ReadDiskWhenEqual(path, sixty), sixty);

  w = FileOpenPath(path.c_str(), FILE_OPEN_WRITE, &error);
  FileWriteAll(w, "abc", 3);
  // Open elsewhere: it cannot be deleted, and not opened as an archive.
  EXPECT_FALSE(FileDeletePath(path.c_str(), &error));
  EXPECT_EQ(error, 5u);
  EXPECT_FALSE(ArchiveFileOpen(path.c_str(), FILE_OPEN_READ, &error, nullptr));
  EXPECT_EQ(error, 5u);
  FileClose(w);
  EXPECT_EQ(ReadDiskWhenEqual(path, Bytes{'a', 'b', 'c'}), (Bytes{'a', 'b', 'c'}));

  // Two readers share one object; ANSI text becomes UTF-16 with its mark.
  HFile r1 = FileOpenPath(path.c_str(), FILE_OPEN_READ, &error);
  HFile r2 = FileOpenPath(path.c_str(), FILE_OPEN_READ | FILE_OPEN_SHARED, &error);
  ASSERT_TRUE(r1 && r2);
  EXPECT_EQ(FileGetManagerObject(r1), FileGetManagerObject(r2));
  uint32_t bytes;
  const wchar_t* text = FileReadAllZ(r1, &bytes);
  EXPECT_EQ(bytes, 8u);
  const uint8_t* t = (const uint8_t*)text;
  EXPECT_EQ((Bytes(t, t + 10)), (Bytes{0xFF, 0xFE, 'a', 0, 'b', 0, 'c', 0, 0, 0}));
  FileFreeBuffer(r1, text);
  FileClose(r1);
  FileClose(r2);

  // ANSI text goes through the system code page; a zero byte stays a zero
  // unit and does not end the text.
  wchar_t e9[2];
  ASSERT_EQ(OsStrToWide(e9, "\xE9", 2), 1u);
  struct {
    Bytes in, out;
  } marks[] = {
      {{0xFF, 0xFE, 0x41, 0}, {0xFF, 0xFE, 0x41, 0}},
      {{0xFE, 0xFF, 0, 0x41}, {0xFF, 0xFE, 0x41, 0}},
      {{0xFF, 0xFE, 0x41}, {0xFF, 0xFE, 0x41}},
      {{0xFE, 0xFF, 0, 0x41, 0x42}, {0xFF, 0xFE, 0x41, 0, 0x42}},
      {{}, {0xFF, 0xFE}},
      {{'a', 0, 'b', 0}, {0xFF, 0xFE, 'a', 0, 0, 0, 'b', 0, 0, 0}},
      {{'f', 0xE9}, {0xFF, 0xFE, 'f', 0, (uint8_t)(e9[0] & 0xFF), (uint8_t)((e9[0] >> 8) & 0xFF)}},
  };
  for (auto& m : marks) {
    WriteDisk(path, m.in);
    HFile r = FileOpenPath(path.c_str(), FILE_OPEN_READ, &error);
    ASSERT_TRUE(r);
    const uint8_t* z = (const uint8_t*)FileReadAllZ(r, &bytes);
    EXPECT_EQ(Bytes(z, z + bytes), m.out);
    EXPECT_EQ(z[bytes] | z[bytes + 1], 0);
    // Odd-sized text still ends with a zero unit at a unit boundary.
    size_t end = (bytes + 1) & ~(size_t)1;
    EXPECT_EQ(z[end] | z[end + 1], 0);
    FileFreeBuffer(r, z);
    FileClose(r);
  }
  EXPECT_TRUE(FileDeletePath(path.c_str(), &error));
  EXPECT_FALSE(FileOpenPath(path.c_str(), FILE_OPEN_READ, &error));
  EXPECT_EQ(error, 2u);
}

TEST(File, RelativePathsAreMadeFull) {
  std::wstring path = TempPath("file_test_relative.txt");
  WriteDisk(path, {'x', 'y'});
  wchar_t full[260];
  ASSERT_TRUE(FileMakeFullPath(L"file_test_relative.txt", full, 260));
  EXPECT_EQ(std::wstring(full), path);
  unsigned error = 0;
  HFile f = FileOpenPath(L"file_test_relative.txt", FILE_OPEN_READ, &error);
  ASSERT_TRUE(f) << error;
  EXPECT_EQ(ReadAll(f), (Bytes{'x', 'y'}));
  FileClose(f);
  EXPECT_TRUE(FileDeletePath(L"file_test_relative.txt", &error));

  // Too long for a full path, or none at all: error 3 everywhere.
  for (const std::wstring& bad : {std::wstring(300, L'a'), std::wstring()}) {
    error = 0;
    EXPECT_FALSE(FileOpenPath(bad.c_str(), FILE_OPEN_READ, &error));
    EXPECT_EQ(error, 3u);
    EXPECT_FALSE(ArchiveFileOpen(bad.c_str(), FILE_OPEN_READ, &error, nullptr));
    EXPECT_EQ(error, 3u);
    EXPECT_FALSE(FileDeletePath(bad.c_str(), &error));
    EXPECT_EQ(error, 3u);
  }
  // The result does not fit the caller's room.
  EXPECT_FALSE(FileMakeFullPath(L"x", full, (unsigned)Dir().size() + 1));
  EXPECT_EQ(full[0], 0);
}

TEST(File, TypedHandles) {
  uint32_t before = HandleGetAllocCount();
  std::wstring archivePath = TempPath("file_test_h.dat");
  std::wstring loosePath = TempPath("file_test_h.txt");
  WriteDisk(loosePath, {'q'});
  HArchive a = ArchiveFileOpen(archivePath.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
  HFile f = FileOpenPath(loosePath.c_str(), FILE_OPEN_READ, nullptr);
  ASSERT_TRUE(a && f);
  EXPECT_STREQ(a->typeName, "HArchive");
  EXPECT_STREQ(f->typeName, "HFile");
  EXPECT_EQ(a->accessKey, 0x66696C65u);
  EXPECT_EQ(f->accessKey, 0x66696C65u);
  EXPECT_EQ(HandleGetAllocCount(), before + 2);

  // A duplicate keeps the object after the first handle is closed.
  HFile copy = HandleDuplicate(f);
  HandleClose(f);
  EXPECT_EQ(ReadAll(copy), (Bytes{'q'}));
  // The loose file is still open: it cannot be deleted.
  unsigned error = 0;
  EXPECT_FALSE(FileDeletePath(loosePath.c_str(), &error));
  EXPECT_EQ(error, 5u);

  FileClose(copy);
  FileClose(nullptr);
  EXPECT_TRUE(FileDeletePath(loosePath.c_str(), &error));
  HandleClose(a);
  EXPECT_EQ(HandleGetAllocCount(), before);
}

// Each case opens its own files: where death tests run in a new process, the
// parent's open files would be in the way.
TEST(FileDeathTest, Misuse) {
  uint32_t bytes;
  // A file where an archive is needed, and the reverse.
  EXPECT_DEATH(
      {
        HFile f = FileOpenPath(L"file_test_d1.txt", FILE_OPEN_WRITE, nullptr);
        FileOpenIdStream(f, 1, 0, FILE_OPEN_READ, nullptr);
      },
      "isArchive");
  EXPECT_DEATH(
      {
        HFile f = FileOpenPath(L"file_test_d2.txt", FILE_OPEN_WRITE, nullptr);
        FileSetDefaultArchive(f);
      },
      "isArchive");
  EXPECT_DEATH(
      {
        HArchive a = ArchiveFileOpen(L"file_test_d3.dat", FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
        FileIsReadComplete(a);
      },
      "isArchive");
  // A closed handle (another one keeps the records from being freed), and
  // closing with data still taken.
  EXPECT_DEATH(
      {
        HFile other = FileOpenPath(L"file_test_d4a.txt", FILE_OPEN_WRITE, nullptr);
        HFile f = FileOpenPath(L"file_test_d4.txt", FILE_OPEN_WRITE, nullptr);
        ASSERT_TRUE(other);
        FileClose(f);
        FileWriteAll(f, "x", 1);
      },
      "rec->object");
  EXPECT_DEATH(
      {
        HFile f = FileOpenPath(L"file_test_d5.txt", FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr);
        FileReadAll(f, &bytes);
        FileClose(f);
      },
      "m_lockCount == 0");
  // The default archive goes with its object.
  EXPECT_DEATH(
      {
        HArchive a = ArchiveFileOpen(L"file_test_d6.dat", FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
        FileSetDefaultArchive(a);
        HandleClose(a);
        FileOpenId(5, FILE_OPEN_READ, nullptr);
      },
      "No default archive");
  // Only threads without a context of their own set the default archive.
  EXPECT_DEATH(
      {
        PropContextSet(PropContextCreate(PROP_CONTEXT_NO_HOOKS));
        FileSetDefaultArchive(nullptr);
      },
      "PropIsDefault");
}

// Response files of the command line are read through the file API.
struct ResponseFiles : ::testing::Test {
  enum { ID_N, ID_NAME, ID_POS };
  static constexpr CmdArgDef kDef[] = {
      {CMD_ARG_NAMED | CMD_TYPE_INT, L"n", ID_N},
      {CMD_ARG_NAMED | CMD_TYPE_STRING, L"name", ID_NAME},
      {CMD_ARG_OPTIONAL | CMD_TYPE_STRING, nullptr, ID_POS},
  };
  HCmdParser parser = nullptr;
  std::vector<std::pair<unsigned, std::wstring>> errors;

  void SetUp() override {
    FileInstallCmdLineReader();
    parser = CmdParserCreate(kDef, 3);
  }
  void TearDown() override {
    HandleClose(parser);
    CmdParserSetFileReader(nullptr);
  }
  static Bytes Utf16(const std::wstring& text, bool mark) {
    Bytes b;
    if (mark)
      b = {0xFF, 0xFE};
    for (wchar_t c : text) {
      b.push_back((uint8_t)(c & 0xFF));
      b.push_back((uint8_t)((c >> 8) & 0xFF));
    }
    return b;
  }
  bool Parse(const wchar_t* line) {
    auto onError = [](const wchar_t*, unsigned code, const wchar_t* arg, const wchar_t*, void* param) {
      static_cast<ResponseFiles*>(param)->errors.push_back({code, arg ? arg : L""});
    };
    return CmdParserParse(parser, nullptr, onError, line, this);
  }
};

TEST_F(ResponseFiles, Utf16WithMarkParses) {
  std::wstring path = TempPath("file_test_opts.rsp");
  WriteDisk(path, Utf16(L"-n=5 -name \"two words\"\r\nlast", true));
  uint32_t before = HandleGetAllocCount();
  EXPECT_TRUE(Parse(L"@file_test_opts.rsp"));
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(CmdArgToInt(CmdParserGetArg(parser, ID_N)), 5);
  EXPECT_STREQ(CmdArgToString(CmdParserGetArg(parser, ID_NAME)), L"two words");
  EXPECT_STREQ(CmdArgToString(CmdParserGetArg(parser, ID_POS)), L"last");
  EXPECT_EQ(HandleGetAllocCount(), before);  // the file was closed
}

TEST_F(ResponseFiles, RefusedFilesAreReported) {
  WriteDisk(TempPath("file_test_ansi.rsp"), {'-', 'n', '=', '5'});
  WriteDisk(TempPath("file_test_self.rsp"), Utf16(L"-n=1 @file_test_self.rsp", true));
  TempPath("file_test_absent.rsp");
  uint32_t before = HandleGetAllocCount();
  for (const wchar_t* name : {L"file_test_ansi.rsp", L"file_test_self.rsp", L"file_test_absent.rsp"}) {
    errors.clear();
    EXPECT_FALSE(Parse((L"@" + std::wstring(name)).c_str())) << Narrow(name);
    ASSERT_EQ(errors.size(), 1u) << Narrow(name);
    EXPECT_EQ(errors[0].first, (unsigned)CMD_ERROR_INVALID_FILE);
    EXPECT_EQ(errors[0].second, name);
  }
  EXPECT_EQ(CmdArgToInt(CmdParserGetArg(parser, ID_N)), 1);  // the self-naming file's, never the ANSI one's
  EXPECT_EQ(HandleGetAllocCount(), before);                  // every nested file was closed
}

// Copying: every source stream lands once, links are kept, a file that the
// destination already has is merged, and no temporary id remains.
struct CopyFixture {
  HArchive src, dst;
  std::wstring srcPath, dstPath;
  // Each test names its own pair: closing finishes asynchronously, so the
  // previous test's files may still be open when the next one starts.
  explicit CopyFixture(const std::string& tag) {
    srcPath = TempPath(("file_test_" + tag + "_src.dat").c_str());
    dstPath = TempPath(("file_test_" + tag + "_dst.dat").c_str());
    src = ArchiveFileOpen(srcPath.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    dst = ArchiveFileOpen(dstPath.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    for (unsigned s = 0; s < 3; ++s)
      WriteId(src, 30, s, Random(700 + s, 10 + s));
    FileLink(src, 31, 30);
    WriteId(src, 40, 0, Text(5000));
    WriteId(src, 41, 0, Random(10, 9));
    WriteId(src, 41, 1, Random(20, 8));
    // The destination already has 41's stream 0 and a stream of its own.
    WriteId(dst, 41, 0, Random(10, 9));
    WriteId(dst, 41, 5, Random(30, 7));
  }
  ~CopyFixture() {
    FileClose(src);
    FileClose(dst);
  }
  std::vector<ArchiveEnumRecord> SourceList() {
    std::vector<ArchiveEnumRecord> list;
    ExeArchiveEnumerate(static_cast<CExeFileArchive*>(FileGetManagerObject(src)), &list);
    return list;
  }
  CExeFileArchive* S() { return static_cast<CExeFileArchive*>(FileGetManagerObject(src)); }
  CExeFileArchive* D() { return static_cast<CExeFileArchive*>(FileGetManagerObject(dst)); }
  bool NoTemporaryIds() {
    std::vector<ArchiveEnumRecord> list;
    ExeArchiveEnumerate(D(), &list);
    for (auto& r : list)
      if ((r.lowId | r.highId) & 0x80000000) return false;
    return true;
  }
};

TEST(FileCopy, CopiesMergesAndKeepsLinks) {
  CopyFixture fx("copy");
  std::vector<ArchiveEnumRecord> list = fx.SourceList();
  ASSERT_EQ(list.size(), 6u);
  std::vector<std::pair<uint64_t, uint64_t>> calls;
  auto progress = [](void* context, uint64_t copied, uint64_t total) {
    static_cast<std::vector<std::pair<uint64_t, uint64_t>>*>(context)->push_back({copied, total});
    return true;
  };
  bool canceled = true;
  ExeArchiveCopyFiles(fx.S(), fx.D(), &list, progress, &calls, &canceled);
  EXPECT_FALSE(canceled);
  EXPECT_EQ(calls.size(), 5u);  // 41:0 was there already
  EXPECT_EQ(calls.back().first, calls.back().second);
  for (uint32_t id : {30u, 31u})
    for (unsigned s = 0; s < 3; ++s)
      EXPECT_EQ(ReadId(fx.dst, id, s), Random(700 + s, 10 + s)) << id << ":" << s;
  uint32_t low, high;
  EXPECT_TRUE(FileGetIdRange(fx.dst, 31, &low, &high));
  EXPECT_EQ(low, 30u);
  EXPECT_EQ(ReadId(fx.dst, 40), Text(5000));
  EXPECT_EQ(ReadId(fx.dst, 41, 0), Random(10, 9));
  EXPECT_EQ(ReadId(fx.dst, 41, 1), Random(20, 8));
  EXPECT_EQ(ReadId(fx.dst, 41, 5), Random(30, 7));  // merged, not lost
  EXPECT_TRUE(fx.NoTemporaryIds());
}

TEST(FileCopy, CancelAtFirstProgressCopiesOneStream) {
  CopyFixture fx("cancel");
  std::vector<ArchiveEnumRecord> before;
  ExeArchiveEnumerate(fx.D(), &before);
  std::vector<ArchiveEnumRecord> list = fx.SourceList();
  bool canceled = false;
  ExeArchiveCopyFiles(fx.S(), fx.D(), &list, [](void*, uint64_t, uint64_t) { return false; }, nullptr, &canceled);
  EXPECT_TRUE(canceled);
  std::vector<ArchiveEnumRecord> after;
  ExeArchiveEnumerate(fx.D(), &after);
  EXPECT_EQ(after.size(), before.size() + 1);
  EXPECT_TRUE(fx.NoTemporaryIds());
}

}  // namespace
