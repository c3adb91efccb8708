// File API over the file manager.
#include "base/rtl/exe/file.h"

#include "base/os/heap.h"
#include "base/rtl/err.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"

namespace {

constexpr unsigned kMaxPath = 260;
constexpr uint32_t kIdRadix = 65280;

}  // namespace

struct CFileObject {
  int refCount = 1;
  CExeFileArchive* archive = nullptr;
  CExeFileConn* standalone = nullptr;
  uint32_t fileId = 0;
  unsigned stream = 0;
  unsigned flags = 0;
  CExeStreamRecord* record = nullptr;  // the stream's open record, when held
  int lockCount = 0;
  bool isArchive = false;
};

namespace {

CFileObject* s_defaultArchive;

void SetError(unsigned* error, unsigned code) {
  if (error)
    *error = code;
}

CExeFileArchive* ArchiveOrDefault(HArchive archive) {
  CFileObject* a = archive ? archive : s_defaultArchive;
  ASSERT(a && a->isArchive);
  return a->archive;
}

}  // namespace

// ---------------------------------------------------------------------------
// Names

void FileIdToName(uint32_t id, wchar_t name[3]) {
  ASSERT(id && id <= kIdRadix * kIdRadix);
  name[0] = (wchar_t)((id - 1) % kIdRadix + 0x100);
  name[1] = (wchar_t)((id - 1) / kIdRadix + 0x100);
  name[2] = 0;
}

void FileIdStreamToName(uint32_t id, unsigned stream, wchar_t name[4]) {
  ASSERT(stream < 256);
  FileIdToName(id, name);
  if (stream) {
    name[2] = (wchar_t)(0x100 + stream);
    name[3] = 0;
  }
}

// Whether a character fits one UTF-16 unit (always so where wchar_t has 16 bits).
static bool IsUtf16Unit(uint32_t c) { return c <= 0xFFFF; }

uint32_t ExtractArchiveFileId(const wchar_t* text, unsigned* stream) {
  if (stream)
    *stream = 0;
  if (!text || (unsigned)text[0] < 0x100 || (unsigned)text[1] < 0x100)
    return 0;
  unsigned third = (unsigned)text[2];
  if (third && (third < 0x100 || text[3]))
    return 0;
  // Characters above 0xFFFF do not occur in UTF-16 units; the range check
  // keeps the arithmetic within 32 bits on hosts with wider wchar_t.
  if (!IsUtf16Unit(text[0]) || !IsUtf16Unit(text[1]) || !IsUtf16Unit(third))
    return 0;
  uint32_t id = (uint32_t)text[0] + (uint32_t)text[1] * kIdRadix - 0xFF00FF;
  if (stream && third)
    *stream = third & 0xFF;
  return id;
}

bool FileMakeFullPath(const wchar_t* path, wchar_t* out, unsigned chars) {
  if (!path || !path[0])
    return false;
#ifdef _WIN32
  const wchar_t sep = L'\\';
  auto isSep = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  unsigned root;
  if (path[0] && path[1] == L':' && isSep(path[2]))
    root = 3;
  else if (isSep(path[0]) && isSep(path[1]) && path[2] && !isSep(path[2]))
    root = 2;
  else
    return false;
#else
  const wchar_t sep = L'/';
  auto isSep = [](wchar_t c) { return c == L'/'; };
  if (path[0] != L'/')
    return false;
  unsigned root = 1;
#endif
  // Copy the root, then segments without "." and with ".." undone.
  wchar_t temp[kMaxPath];
  unsigned n = 0;
  for (unsigned i = 0; i < root; ++i)
    temp[n++] = isSep(path[i]) ? sep : path[i];
  unsigned at = root;
  while (path[at]) {
    while (isSep(path[at]))
      ++at;
    unsigned start = at;
    while (path[at] && !isSep(path[at]))
      ++at;
    unsigned len = at - start;
    if (!len || (len == 1 && path[start] == L'.'))
      continue;
    if (len == 2 && path[start] == L'.' && path[start + 1] == L'.') {
      if (n > root) {
        --n;
        while (n > root && temp[n - 1] != sep)
          --n;
      }
      continue;
    }
    if (n > root && temp[n - 1] != sep) {
      if (n + 1 >= kMaxPath)
        return false;
      temp[n++] = sep;
    }
    if (n + len >= kMaxPath)
      return false;
    for (unsigned i = 0; i < len; ++i)
      temp[n++] = path[start + i];
  }
  if (n + 1 > chars)
    return false;
  temp[n] = 0;
  StrCopy(out, temp, chars);
  return true;
}

// ---------------------------------------------------------------------------
// Opening and closing

HFile FileOpenIdStream(HArchive archive, uint32_t id, unsigned stream, unsigned flags, unsigned* error) {
  if (!archive && !s_defaultArchive) {
    FATAL("No default archive");
  }
  ASSERT(id);
  CFileObject* owner = archive ? archive : s_defaultArchive;
  ASSERT(owner->isArchive);
  ASSERT(!(flags & FILE_OPEN_WRITE) || (ExeArchiveGetFlags(owner->archive) & FILE_OPEN_WRITE));
  CExeStreamRecord* record = nullptr;
  if (!ExeArchiveStreamOpen(owner->archive, id, stream, flags, &record)) {
    SetError(error, FILE_ERROR_ABSENT);
    return nullptr;
  }
  CFileObject* f = new CFileObject;
  f->archive = owner->archive;
  ExeArchiveAddRef(f->archive);
  f->fileId = id;
  f->stream = stream;
  f->flags = flags;
  f->record = record;
  return f;
}

HFile FileOpenId(uint32_t id, unsigned flags, unsigned* error) {
  return FileOpenIdStream(nullptr, id, 0, flags, error);
}

HFile FileOpenPath(const wchar_t* path, unsigned flags, unsigned* error) {
  if (!path) {
    SetError(error, FILE_ERROR_BAD_ARGUMENT);
    return nullptr;
  }
  unsigned stream;
  if (uint32_t id = ExtractArchiveFileId(path, &stream)) {
    if (!s_defaultArchive) {
      SetError(error, FILE_ERROR_BAD_ARGUMENT);
      return nullptr;
    }
    return FileOpenIdStream(nullptr, id, stream, flags, error);
  }
  wchar_t full[kMaxPath];
  if (!FileMakeFullPath(path, full, kMaxPath)) {
    SetError(error, FILE_ERROR_FULL_PATH);
    return nullptr;
  }
  unsigned code = 0;
  CExeFileConn* conn = ExeDiskFileOpen(full, flags, &code);
  if (!conn) {
    SetError(error, code);
    return nullptr;
  }
  CFileObject* f = new CFileObject;
  f->standalone = conn;
  f->flags = flags;
  return f;
}

HArchive ArchiveFileOpen(const wchar_t* path, unsigned flags, unsigned* error, ArchiveProgressProc progress,
                         void* progressUser) {
  if (!path || ExtractArchiveFileId(path)) {
    ASSERTMSG(false, "!ExtractArchiveFileId(path, 0)");
    SetError(error, FILE_ERROR_BAD_ARGUMENT);
    return nullptr;
  }
  wchar_t full[kMaxPath];
  if (!FileMakeFullPath(path, full, kMaxPath)) {
    SetError(error, FILE_ERROR_FULL_PATH);
    return nullptr;
  }
  unsigned code = 0;
  CExeFileArchive* a = ExeArchiveOpen(full, flags, &code, progress, progressUser);
  if (!a) {
    SetError(error, code);
    return nullptr;
  }
  CFileObject* f = new CFileObject;
  f->archive = a;
  f->flags = flags;
  f->isArchive = true;
  return f;
}

void FileSetDefaultArchive(HArchive archive) {
  ASSERT(!archive || archive->isArchive);
  s_defaultArchive = archive;
}

void FileClose(CFileObject* f) {
  if (!f || --f->refCount)
    return;
  ASSERTMSG(!f->lockCount, "m_lockCount == 0");
  if (f == s_defaultArchive)
    s_defaultArchive = nullptr;
  if (f->isArchive) {
    ExeArchiveRelease(f->archive);
  } else if (f->archive) {
    ExeArchiveStreamClose(f->archive, &f->record);
    ExeArchiveRelease(f->archive);
  } else {
    ExeDiskFileRelease(f->standalone);
  }
  delete f;
}

// ---------------------------------------------------------------------------
// Reading and writing

bool FileIsReadComplete(HFile f) {
  ASSERT(f && !f->isArchive && (f->flags & FILE_OPEN_READ));
  if (f->archive)
    return ExeArchiveStreamIsReadComplete(f->archive, f->record);
  return ExeDiskFileIsReadComplete(f->standalone);
}

const void* FileReadAll(HFile f, uint32_t* bytes) {
  ASSERT(f && bytes && !f->isArchive && (f->flags & FILE_OPEN_READ));
  const void* data = f->archive ? ExeArchiveStreamReadAll(f->archive, f->record, bytes)
                                : ExeDiskFileReadAll(f->standalone, bytes);
  ++f->lockCount;
  return data;
}

const wchar_t* FileReadAllZ(HFile f, uint32_t* bytes) {
  uint32_t raw;
  const void* data = FileReadAll(f, &raw);
  return static_cast<const wchar_t*>(ExeFileTextFromBuffer(data, raw, bytes));
}

void FileFreeBuffer(HFile f, const void* data) {
  ASSERT(f && data && f->lockCount > 0);
  ExeFileBufferRelease(data);
  --f->lockCount;
}

bool FileWriteAll(HFile f, const void* data, uint32_t bytes) {
  ASSERT(f && !f->isArchive && (f->flags & FILE_OPEN_WRITE));
  if (f->archive)
    return ExeArchiveStreamWriteAll(f->archive, f->fileId, f->stream, data, bytes, 0, &f->record);
  ExeDiskFileWriteAll(f->standalone, data, bytes);
  return true;
}

uint64_t FileGetTime(HFile f) {
  ASSERT(f);
  return f->archive ? ExeArchiveGetTime(f->archive) : ExeDiskFileGetTime(f->standalone);
}

void* FileGetManagerObject(CFileObject* f) {
  ASSERT(f);
  return f->archive ? static_cast<void*>(f->archive) : static_cast<void*>(f->standalone);
}

// ---------------------------------------------------------------------------
// Archive files by id

bool FileExists(HArchive archive, uint32_t id, unsigned stream) {
  return ExeArchiveFileExists(ArchiveOrDefault(archive), id, stream);
}

bool FileExistsName(HArchive archive, const wchar_t* name) {
  unsigned stream;
  uint32_t id = ExtractArchiveFileId(name, &stream);
  return id && FileExists(archive, id, stream);
}

bool FileDelete(HArchive archive, uint32_t id) { return ExeArchiveDeleteFile(ArchiveOrDefault(archive), id); }

bool FileDeletePath(const wchar_t* path, unsigned* error) {
  if (!path) {
    SetError(error, FILE_ERROR_BAD_ARGUMENT);
    return false;
  }
  if (uint32_t id = ExtractArchiveFileId(path)) {
    if (!s_defaultArchive) {
      SetError(error, FILE_ERROR_BAD_ARGUMENT);
      return false;
    }
    if (FileDelete(nullptr, id))
      return true;
    SetError(error, FILE_ERROR_ABSENT);
    return false;
  }
  wchar_t full[kMaxPath];
  if (!FileMakeFullPath(path, full, kMaxPath)) {
    SetError(error, FILE_ERROR_FULL_PATH);
    return false;
  }
  unsigned code = 0;
  if (ExeDiskFileDelete(full, &code))
    return true;
  SetError(error, code);
  return false;
}

bool FileLink(HArchive archive, uint32_t linkId, uint32_t existingId) {
  return ExeArchiveLinkFile(ArchiveOrDefault(archive), linkId, existingId);
}

bool FileGetIdRange(HArchive archive, uint32_t id, uint32_t* lowest, uint32_t* highest) {
  return ExeArchiveGetIdRange(ArchiveOrDefault(archive), id, lowest, highest);
}

void FileSetAutoCommit(HArchive archive, bool on) { ExeArchiveSetAutoCommit(ArchiveOrDefault(archive), on); }

void FileNoteFatalExit() { ExeHeapSkipLeakReport(); }
