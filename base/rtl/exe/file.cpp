// File API over the file manager.
#include "base/rtl/exe/file.h"

#include "base/os/folder.h"
#include "base/os/heap.h"
#include "base/rtl/cmdline.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/propctx.h"
#include "base/rtl/str.h"

namespace {

// Size in characters of the full-path buffers below, terminating zero included.
constexpr unsigned kMaxPath = 260;
// Values one name character can hold, 0x100 to 0xFFFF. Its square, 4261478400, still fits in 32
// bits, so two characters cover the ids 1 to 4261478400.
constexpr uint32_t kIdRadix = 65280;

}  // namespace

// The object behind both handle types: a stream of the archive (archive and
// fileId set), the archive itself (isArchive) or a loose file (standalone).
class CFileObject : public CHandleObject {
 public:
  CFileObject() = default;
  ~CFileObject() override;

  // Carries one reference, dropped by the destructor. A stream has its own, so it keeps the
  // archive alive after the archive's handle is closed.
  CExeFileArchive* archive = nullptr;
  // Null for archives and their streams; the methods below choose their branch by testing archive,
  // not this.
  CExeFileConn* standalone = nullptr;
  uint32_t fileId = 0;
  unsigned stream = 0;
  // The flags given at opening; reads and writes assert against them.
  unsigned flags = 0;
  CExeStreamRecord* record = nullptr;  // the stream's open record, when held
  int lockCount = 0;                   // buffers handed out and not given back
  bool isArchive = false;
};

namespace {

// Held without a reference; cleared when its object goes.
CFileObject* s_defaultArchive;

// Called on failure only, so a successful call leaves the caller's variable as it was.
void SetError(unsigned* error, unsigned code) {
  if (error)
    *error = code;
}

// Takes files and archives alike, since both are wrapped under the same key. Callers that need one
// kind check isArchive themselves.
CFileObject* Object(HandleRec* handle) {
  CFileObject* f = HandleGet<CFileObject>(handle, FILE_HANDLE_KEY);
  ASSERT(f);
  return f;
}

CFileObject* FileObject(HFile file) {
  CFileObject* f = Object(file);
  ASSERT(!f->isArchive);
  return f;
}

// The archive's object, or the default archive's for none.
CFileObject* ArchiveObject(HArchive archive) {
  // With neither a handle nor a default archive this is null and the assert below fires, so
  // callers that want an error code test s_defaultArchive first.
  CFileObject* a = archive ? HandleGet<CFileObject>(archive, FILE_HANDLE_KEY) : s_defaultArchive;
  ASSERT(a && a->isArchive);
  return a;
}

CExeFileArchive* ArchiveOrDefault(HArchive archive) { return ArchiveObject(archive)->archive; }

// The handle takes over the object. Only the label differs between the two kinds.
HandleRec* Wrap(CFileObject* f) { return HandleCreate(f, f->isArchive ? "HArchive" : "HFile", FILE_HANDLE_KEY); }

}  // namespace

CFileObject::~CFileObject() {
  // Every buffer from FileReadAll must be back before the object goes.
  ASSERTMSG(!lockCount, "m_lockCount == 0");
  if (this == s_defaultArchive) {
    ASSERT(PropIsDefault());
    s_defaultArchive = nullptr;
  }
  if (isArchive) {
    ExeArchiveRelease(archive);
  } else if (archive) {
    // The record belongs to the archive, so it is closed while this object's reference still holds
    // the archive.
    ExeArchiveStreamClose(archive, &record);
    ExeArchiveRelease(archive);
  } else {
    ExeDiskFileRelease(standalone);
  }
}

// ---------------------------------------------------------------------------
// Names

void FileIdToName(uint32_t id, wchar_t name[3]) {
  // Id 0 has no name; ExtractArchiveFileId returns it for "not an archive name".
  ASSERT(id && id <= kIdRadix * kIdRadix);
  // Two digits in base kIdRadix, low digit first, each shifted by 0x100 to stay clear of zero and
  // the Latin-1 characters. Id 1 gives 0x100, 0x100; id 65281 gives 0x100, 0x101.
  name[0] = (wchar_t)((id - 1) % kIdRadix + 0x100);
  name[1] = (wchar_t)((id - 1) / kIdRadix + 0x100);
  name[2] = 0;
}

void FileIdStreamToName(uint32_t id, unsigned stream, wchar_t name[4]) {
  ASSERT(stream < 256);
  FileIdToName(id, name);
  // Stream 0 adds no character, so its name equals the plain one from FileIdToName. Stream 5 adds
  // 0x105.
  if (stream) {
    name[2] = (wchar_t)(0x100 + stream);
    name[3] = 0;
  }
}

// Whether a character fits one UTF-16 unit (always so where wchar_t has 16 bits).
static bool IsUtf16Unit(uint32_t c) { return c <= 0xFFFF; }

// Reverses FileIdStreamToName. Returns 0 for anything but two or three characters of 0x100 and
// above, which is how ordinary paths are told apart.
uint32_t ExtractArchiveFileId(const wchar_t* text, unsigned* stream) {
  if (stream)
    *stream = 0;
  // Tested left to right, so a string that ends early stops the check at its terminator and
  // nothing beyond is read.
  if (!text || (unsigned)text[0] < 0x100 || (unsigned)text[1] < 0x100)
    return 0;
  unsigned third = (unsigned)text[2];
  if (third && (third < 0x100 || text[3]))
    return 0;
  // Characters above 0xFFFF do not occur in UTF-16 units; the range check
  // keeps the arithmetic within 32 bits on hosts with wider wchar_t.
  if (!IsUtf16Unit(text[0]) || !IsUtf16Unit(text[1]) || !IsUtf16Unit(third))
    return 0;
  // The constant takes off both 0x100 shifts and adds the 1 back: 0x100 + 0x100 * 0xFF00 -
  // 0xFF00FF = 1. The largest pair, 0xFFFF twice, gives 4261478400 without overflowing.
  uint32_t id = (uint32_t)text[0] + (uint32_t)text[1] * kIdRadix - 0xFF00FF;
  if (stream && third)
    *stream = third & 0xFF;
  return id;
}

bool FileMakeFullPath(const wchar_t* path, wchar_t* out, unsigned chars) {
  if (!chars)
    return false;
  // Leaves an empty string in out on the failures that follow.
  out[0] = 0;
  if (!path || !path[0])
    return false;
  wchar_t full[kMaxPath];
  // The + 1 counts the terminator: a path of 259 characters just fits a buffer of 260.
  if (!PathFromString(full, path, kMaxPath) || StrLen(full) + 1 > chars)
    return false;
  StrCopy(out, full, chars);
  return true;
}

// ---------------------------------------------------------------------------
// Opening and closing

HFile FileOpenIdStream(HArchive archive, uint32_t id, unsigned stream, unsigned flags, unsigned* error) {
  // A missing default archive is fatal here, while FileOpenPath and FileDeletePath test for it
  // beforehand and report an error.
  if (!archive && !s_defaultArchive) {
    FATAL("No default archive");
  }
  ASSERT(id);
  CFileObject* owner = ArchiveObject(archive);
  // A stream can be opened for writing only if its archive was.
  ASSERT(!(flags & FILE_OPEN_WRITE) || (ExeArchiveGetFlags(owner->archive) & FILE_OPEN_WRITE));
  CExeStreamRecord* record = nullptr;
  if (!ExeArchiveStreamOpen(owner->archive, id, stream, flags, &record)) {
    SetError(error, FILE_ERROR_ABSENT);
    return nullptr;
  }
  CFileObject* f = new CFileObject;
  f->archive = owner->archive;
  // Balanced by the release in the destructor. ArchiveFileOpen adds none, because it keeps the
  // reference it gets from ExeArchiveOpen.
  ExeArchiveAddRef(f->archive);
  f->fileId = id;
  f->stream = stream;
  f->flags = flags;
  f->record = record;
  return Wrap(f);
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
  // Archive names are tried before the disk: characters 0x101, 0x100 open id 2 of the default
  // archive, while "a.txt" goes on to the full path.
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
  return Wrap(f);
}

HArchive ArchiveFileOpen(const wchar_t* path, unsigned flags, unsigned* error, ArchiveProgressProc progress,
                         void* progressUser) {
  // An archive must be a loose file, so a name that denotes a stream is refused.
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
  return Wrap(f);
}

// Module-wide state: set and cleared only from threads without a context of
// their own.
void FileSetDefaultArchive(HArchive archive) {
  ASSERT(PropIsDefault());
  // Null clears the default. Object also accepts file handles, hence the second assert.
  CFileObject* a = archive ? Object(archive) : nullptr;
  ASSERT(!a || a->isArchive);
  s_defaultArchive = a;
}

// Serves both handle types, as the destructor tells them apart.
void FileClose(HFile handle) { HandleRelease(handle); }

// ---------------------------------------------------------------------------
// Reading and writing

bool FileIsReadComplete(HFile file) {
  CFileObject* f = FileObject(file);
  ASSERT(f->flags & FILE_OPEN_READ);
  if (f->archive)
    return ExeArchiveStreamIsReadComplete(f->archive, f->record);
  return ExeDiskFileIsReadComplete(f->standalone);
}

const void* FileReadAll(HFile file, uint32_t* bytes) {
  CFileObject* f = FileObject(file);
  ASSERT(bytes && (f->flags & FILE_OPEN_READ));
  const void* data = f->archive ? ExeArchiveStreamReadAll(f->archive, f->record, bytes)
                                : ExeDiskFileReadAll(f->standalone, bytes);
  // Counted per call, so each read needs its own FileFreeBuffer.
  ++f->lockCount;
  return data;
}

// The lock counted by FileReadAll stays in place, so one FileFreeBuffer is still due before the
// file is closed.
const wchar_t* FileReadAllZ(HFile f, uint32_t* bytes) {
  uint32_t raw;
  const void* data = FileReadAll(f, &raw);
  return static_cast<const wchar_t*>(ExeFileTextFromBuffer(data, raw, bytes));
}

void FileFreeBuffer(HFile file, const void* data) {
  CFileObject* f = FileObject(file);
  // Only the number of buffers is tracked, so the caller must pair each pointer with the file it
  // came from.
  ASSERT(data && f->lockCount > 0);
  ExeFileBufferRelease(data);
  --f->lockCount;
}

bool FileWriteAll(HFile file, const void* data, uint32_t bytes) {
  CFileObject* f = FileObject(file);
  ASSERT(f->flags & FILE_OPEN_WRITE);
  // The record goes by address, so the write can replace it and the destructor closes whichever is
  // current. Only this branch can return false.
  if (f->archive)
    return ExeArchiveStreamWriteAll(f->archive, f->fileId, f->stream, data, bytes, 0, &f->record);
  ExeDiskFileWriteAll(f->standalone, data, bytes);
  return true;
}

bool FileIsWritable(HFile file) {
  return (FileObject(file)->flags & FILE_OPEN_WRITE) != 0;
}

// A stream reports the time of its whole archive.
uint64_t FileGetTime(HFile file) {
  CFileObject* f = Object(file);
  return f->archive ? ExeArchiveGetTime(f->archive) : ExeDiskFileGetTime(f->standalone);
}

// The pointer's type depends on the handle: the archive for archives and streams, the connection
// for loose files. No reference is added, so it is borrowed from the handle.
void* FileGetManagerObject(HFile handle) {
  CFileObject* f = Object(handle);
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
  // A name that isn't an archive name gives id 0 and returns false before any archive is looked
  // up.
  return id && FileExists(archive, id, stream);
}

bool FileDelete(HArchive archive, uint32_t id) { return ExeArchiveDeleteFile(ArchiveOrDefault(archive), id); }

bool FileDeletePath(const wchar_t* path, unsigned* error) {
  if (!path) {
    SetError(error, FILE_ERROR_BAD_ARGUMENT);
    return false;
  }
  // Sorted like FileOpenPath, but a stream character is dropped, since FileDelete works on the
  // whole id.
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

void FileTakeCorrupt(HArchive archive, std::vector<uint32_t>* ids) {
  ExeArchiveTakeCorrupt(ArchiveOrDefault(archive), ids);
}

void FileSetAutoCommit(HArchive archive, bool on) { ExeArchiveSetAutoCommit(ArchiveOrDefault(archive), on); }

// Affects the heap's leak report only; no file is closed or written here.
void FileNoteFatalExit() { ExeHeapSkipLeakReport(); }

// ---------------------------------------------------------------------------
// Response files of the command line

namespace {

// The open file itself is the token, kept until ReleaseResponseFile so that its buffer stays
// valid. On failure the outputs are left unset.
bool ReadResponseFile(const wchar_t* path, const void** data, uint32_t* bytes, void** token) {
  unsigned error = 0;
  HFile file = FileOpenPath(path, FILE_OPEN_READ | FILE_OPEN_SHARED, &error);
  if (!file) {
    LogMsgW(2, L"Response file %s: cannot be opened (error %u)", path, error);
    return false;
  }
  *data = FileReadAll(file, bytes);
  *token = file;
  return true;
}

void ReleaseResponseFile(void* token, const void* data) {
  HFile file = static_cast<HFile>(token);
  // The buffer goes back first, because closing asserts that none is outstanding.
  FileFreeBuffer(file, data);
  FileClose(file);
}

}  // namespace

void FileInstallCmdLineReader() {
  // Static, so the pointer handed to the parser outlives this call.
  static const CmdFileReader reader = {ReadResponseFile, ReleaseResponseFile};
  CmdParserSetFileReader(&reader);
}
