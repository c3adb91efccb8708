#pragma once
// File manager: one object per open disk file (loose files and the archive),
// shared by everyone who opens the same path, one data buffer per open file,
// and the archive's open streams. Reads, writes, flushes and notifications go
// out as asynchronous platform requests and complete under the manager lock.
// Used by the file API (file.h) and the archive copy.

#include <cstdint>
#include <vector>

#include "base/rtl/exe/archive.h"

struct CExeFile;
struct CExeFileConn;
struct CExeFileArchive;
struct CExeStreamRecord;

// Open flags (those of the file API).
enum : unsigned {
  FILE_OPEN_READ = 1,
  FILE_OPEN_WRITE = 2,
  FILE_OPEN_SHARED = 8,
};

// Error codes handed back besides the platform's (2 to 5).
enum : unsigned {
  FILE_ERROR_BAD_ARGUMENT = 1,
  FILE_ERROR_ABSENT = 2,
  FILE_ERROR_FULL_PATH = 3,
  FILE_ERROR_DELETE = 4,
  FILE_ERROR_OPEN_CONFLICT = 5,
  FILE_ERROR_NO_ARCHIVE = 6,
  FILE_ERROR_TOO_LARGE = 7,  // a loose file too large to read whole
};

// Store flags of ExeArchiveStreamWriteAll.
enum : unsigned { STORE_UNCOMPRESSED = 1 };

// Loose files.
CExeFileConn* ExeDiskFileOpen(const wchar_t* fullPath, unsigned flags, unsigned* error);
const void* ExeDiskFileReadAll(CExeFileConn* file, uint32_t* bytes);
bool ExeDiskFileIsReadComplete(CExeFileConn* file);
void ExeDiskFileWriteAll(CExeFileConn* file, const void* data, uint32_t bytes);
uint64_t ExeDiskFileGetTime(CExeFileConn* file);
void ExeDiskFileRelease(CExeFileConn* file);
bool ExeDiskFileDelete(const wchar_t* fullPath, unsigned* error);

// Buffers.
void ExeFileBufferRelease(const void* data);
// The data as UTF-16 text beginning with 0xFEFF (byte-swapped and ANSI text
// converted); may hand back a new buffer, releasing the old one.
const void* ExeFileTextFromBuffer(const void* data, uint32_t bytes, uint32_t* outBytes);
// Throttle: operations that issue I/O wait while this many bytes are in
// flight (0: off).
void ExeFileSetThrottle(uint64_t bytes);

// The archive. A stream handle keeps its own record reference (*record), so
// deleting the stream through another handle does not pull it away.
CExeFileArchive* ExeArchiveOpen(const wchar_t* fullPath, unsigned flags, unsigned* error,
                                ArchiveProgressProc progress, void* progressUser);
void ExeArchiveAddRef(CExeFileArchive* archive);
void ExeArchiveRelease(CExeFileArchive* archive);
unsigned ExeArchiveGetFlags(CExeFileArchive* archive);
uint64_t ExeArchiveGetTime(CExeFileArchive* archive);
bool ExeArchiveStreamOpen(CExeFileArchive* archive, uint32_t fileId, unsigned stream, unsigned flags,
                          CExeStreamRecord** record);
const void* ExeArchiveStreamReadAll(CExeFileArchive* archive, CExeStreamRecord* record, uint32_t* bytes);
bool ExeArchiveStreamIsReadComplete(CExeFileArchive* archive, CExeStreamRecord* record);
bool ExeArchiveStreamWriteAll(CExeFileArchive* archive, uint32_t fileId, unsigned stream, const void* data,
                              uint32_t bytes, unsigned storeFlags, CExeStreamRecord** record);
// Writes bytes that are already in stored form (content and trailer).
bool ExeArchiveStreamWriteStored(CExeFileArchive* archive, uint32_t fileId, unsigned stream, const void* data,
                                 uint32_t bytes, uint32_t extraBytes);
void ExeArchiveStreamClose(CExeFileArchive* archive, CExeStreamRecord** record);
// The record's data in stored form after its read (waiting for it): false when
// corrupt. A record already expanded hands back the expanded data with 0
// trailer bytes. The data stay valid until ExeFileBufferRelease.
bool ExeArchiveStreamReadStored(CExeFileArchive* archive, CExeStreamRecord* record, const void** data,
                                uint32_t* bytes, uint32_t* extraBytes);
bool ExeArchiveFileExists(CExeFileArchive* archive, uint32_t fileId, unsigned stream);
bool ExeArchiveDeleteFile(CExeFileArchive* archive, uint32_t fileId);
bool ExeArchiveLinkFile(CExeFileArchive* archive, uint32_t linkFileId, uint32_t existingFileId);
// Takes (appends and forgets) the ids whose stream 0 was found corrupt when
// read since the last take, each once, in the order found.
void ExeArchiveTakeCorrupt(CExeFileArchive* archive, std::vector<uint32_t>* fileIds);
bool ExeArchiveGetIdRange(CExeFileArchive* archive, uint32_t fileId, uint32_t* lowest, uint32_t* highest);
void ExeArchiveSetAutoCommit(CExeFileArchive* archive, bool on);
void ExeArchiveEnumerate(CExeFileArchive* archive, std::vector<ArchiveEnumRecord>* records);
// Waits until no request of the archive is in flight.
void ExeArchiveFlush(CExeFileArchive* archive);
// A write failed: the archive keeps its last committed state and is read-only.
bool ExeArchiveHasFailed(CExeFileArchive* archive);

// Copying (filecopy.cpp).
typedef bool (*ExeArchiveCopyProgress)(void* context, uint64_t copied, uint64_t total);
void ExeArchiveCopyStream(CExeFileArchive* source, CExeFileArchive* dest, uint32_t sourceFileId,
                          uint32_t destFileId, unsigned stream);
void ExeArchiveCopyFiles(CExeFileArchive* source, CExeFileArchive* dest, std::vector<ArchiveEnumRecord>* records,
                         ExeArchiveCopyProgress progress, void* context, bool* canceled);
