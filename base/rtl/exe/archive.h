#pragma once
// Data archive engine: one disk file holding numbered files of up to 256
// streams each, described by a master file table (MFT) and a directory of
// file ids. The engine is platform-free: every read, write, flush and
// notification goes through the procedures handed to ArchiveOpen, and the
// owner (the file manager) serialises every call under its lock, including the
// completion steps that it reports back through ArchiveWriteStep.
//
// Space freed by a change is not given out again until a commit that no longer
// refers to it has reached the disk, so the last committed MFT always
// describes data that is still there.

#include <cstddef>
#include <cstdint>
#include <vector>

struct CArchive;

enum : uint32_t {
  FILE_ID_UNUSED = 0,

  ARCHIVE_PROGRAM_ID = 1,
  ARCHIVE_MAGIC = 0x1A575432 + ARCHIVE_PROGRAM_ID,  // "3TW" 0x1A
  ARCHIVE_HEADER_BYTES = 32,
  ARCHIVE_DEFAULT_BLOCK = 512,
  HEADER_FLAG_MODIFYING = 1 << 0,
  HEADER_FLAG_VERIFY = 1 << 1,

  MFT_SIGNATURE = 0x1A74664D,  // "Mft" 0x1A
  MFT_ENTRY_BYTES = 24,
  INDEX_DESCRIPTOR = 0,
  INDEX_HEADER = 1,
  INDEX_DIRECTORY = 2,
  INDEX_MFT = 3,
  INDEX_FIRST_FILE = 16,
  FLAG_ENTRY_USED = 1 << 0,
  FLAG_FIRST_STREAM = 1 << 1,

  TRAILER_UNCOMPRESSED_SIZE = 0x8001,
  TRAILER_SIZE_RECORD_BYTES = 8,

  // Completion codes handed to ArchiveWriteStep (the platform's request kinds).
  ARCHIVE_NOTIFY_FLUSH = 0,
  ARCHIVE_NOTIFY_QUEUE = 2,

  // Largest piece (MFT, directory, stream) that is read into memory whole.
  ARCHIVE_MAX_PIECE_BYTES = 0x40000000,
};

// Input and output of the engine, each called with the user pointer. The four
// write-side procedures are absent (null) for a read-only archive. A procedure
// returns false when the request could not be issued or failed at once. The
// asynchronous ones complete in the order they were issued; the owner calls
// ArchiveWriteStep when a flush or notification completes, reporting whether
// every request issued before it succeeded.
struct ArchiveIo {
  bool (*readNow)(void* user, uint64_t offset, void* buffer, uint32_t bytes);
  bool (*readAsync)(void* user, uint64_t offset, void* buffer, uint32_t bytes);
  bool (*writeNow)(void* user, uint64_t offset, const void* data, uint32_t bytes);
  bool (*writeAsync)(void* user, uint64_t offset, const void* data, uint32_t bytes);
  bool (*flushAsync)(void* user);
  bool (*queueNotify)(void* user);
};

// Repair progress: (units done, units in all).
typedef void (*ArchiveProgressProc)(unsigned done, unsigned total, void* user);

// One record per stream of every stored file (24 bytes).
struct ArchiveEnumRecord {
  uint64_t offset;  // alloc.offset
  uint32_t bytes;   // alloc.size (the stored bytes, trailer included)
  uint8_t stream;
  uint8_t marks;    // free for the copy's marks
  uint16_t reserved;
  uint32_t lowId;   // lowest and highest file id naming the stored file
  uint32_t highId;
};
static_assert(sizeof(ArchiveEnumRecord) == 24);

// Opening and reading.
bool ArchiveOpen(uint64_t fileSize, bool writable, const ArchiveIo* io,
                 ArchiveProgressProc progress, void* progressUser, void* user, CArchive** archive);
uint32_t ArchiveStreamExists(CArchive* archive, uint32_t fileId, unsigned stream);
bool ArchiveOpenStream(CArchive* archive, uint32_t fileId, unsigned stream, uint32_t* index,
                       uint32_t* bytes, uint32_t* extraBytes);
// Issues the asynchronous read of the entry's stored bytes into the buffer.
bool ArchiveReadStream(CArchive* archive, uint32_t index, void* buffer, uint32_t* crc);
bool ArchiveGetIdRange(CArchive* archive, uint32_t fileId, uint32_t* lowest, uint32_t* highest);
void ArchiveEnumerate(CArchive* archive, std::vector<ArchiveEnumRecord>* records);
// Frees the engine; returns the end of the used space.
uint64_t ArchiveClose(CArchive* archive);

// Changing and committing.
uint32_t ArchiveWriteStream(CArchive* archive, uint32_t fileId, unsigned stream, const void* data,
                            uint32_t bytes, uint32_t extraBytes);
bool ArchiveDelete(CArchive* archive, uint32_t fileId);
bool ArchiveLink(CArchive* archive, uint32_t linkFileId, uint32_t existingFileId);
void ArchiveSetAutoCommit(CArchive* archive, bool on);
void ArchiveMarkVerify(CArchive* archive);
void ArchiveCommit(CArchive* archive);
void ArchiveWriteStep(CArchive* archive, uint32_t code, bool succeeded);

// State.
uint32_t ArchiveGetGeneration(const CArchive* archive);
bool ArchiveIsWritable(const CArchive* archive);
// A write failed: the archive keeps its last committed generation on disk and
// refuses every further change until it is opened again.
bool ArchiveHasFailed(const CArchive* archive);
// Changes are waiting for a commit (one that could still succeed).
bool ArchiveNeedsCommit(const CArchive* archive);
// No commit is in flight.
bool ArchiveIsReady(const CArchive* archive);
// The entry is in use (a stream of some stored file).
bool ArchiveEntryInUse(const CArchive* archive, uint32_t index);
// A commit was issued since the archive was opened.
bool ArchiveWasCommitted(const CArchive* archive);

// Walks a stream's trailer (its last bytes). False when it is malformed; else
// hasSize tells whether it carries an uncompressed size record.
bool ArchiveParseTrailer(const uint8_t* trailer, uint32_t bytes, bool* hasSize, uint32_t* size);
