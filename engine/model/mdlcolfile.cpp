// The collision file of a model (archive stream 11, made once from stream 0
// when missing; a loose model file is its own collision file) and its
// readers: chunk 4012's words, outline entries (4004), collision records
// (4007) and plane records (4011). Apart from the queries so that the
// debug views read it without the placement code.
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/exe/filemgr.h"
#include "base/rtl/log.h"
#include "base/services/riff.h"
#include "engine/model/mdlint.h"

namespace {

// Copied rather than read through a cast pointer, so the address needs no alignment.
uint32_t Word(const uint8_t* p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}
float Float(const uint8_t* p) {
  float v;
  memcpy(&v, p, 4);
  return v;
}

// The whole collision file as a chunk container of type 2, or null.
struct Contents {
  // Borrowed: the destructor frees the buffer and the container, but closing the file stays with
  // the caller.
  HFile       file;
  const void* data  = nullptr;
  uint32_t    bytes = 0;
  HRiff       riff  = nullptr;
  // Any failure, be it an unreadable file, an empty one or another container type, leaves riff
  // null. Callers must test riff before they call Items.
  explicit Contents(HFile f) : file(f) {
    data = FileReadAll(file, &bytes);
    if (data && bytes && RiffGetType(bytes, data) == 2)
      riff = RiffOpen(RIFF_CREATE_BORROW, bytes, data);
  }
  // The container was opened over this buffer without a copy of its own, so it is closed before
  // the buffer is freed.
  ~Contents() {
    if (riff)
      HandleClose(riff);
    if (data)
      FileFreeBuffer(file, data);
  }
  // The chunk's items after its {version, count} header when the version
  // matches and the count fits (64-bit product); null otherwise.
  const uint8_t* Items(uint32_t id, uint32_t version, uint32_t itemBytes, bool nonZero, uint32_t* count,
                       size_t* chunkBytes) {
    size_t         n = 0;
    const uint8_t* c = RiffChunkLock(riff, id, &n);
    if (!c)
      return nullptr;
    RiffChunkUnlock(riff, id);  // the data stays while the container lives
    if (n < 8 || Word(c) != version)
      return nullptr;
    *count = Word(c + 4);
    if (nonZero && !*count)
      return nullptr;
    // Given chunkBytes, the count is not checked against the size, because the records vary in
    // length; the caller must bound each one by the bytes returned here.
    if (chunkBytes) {
      *chunkBytes = n - 8;
      return c + 8;
    }
    // In 32 bits a count of 0x10000001 times 16 would wrap to 16 and pass.
    if ((uint64_t)*count * itemBytes > (uint64_t)(n - 8))
      return nullptr;
    return c + 8;
  }
};

HFile OpenStream11(uint32_t fileId, unsigned* error) {
  wchar_t name[4];
  FileIdStreamToName(fileId, 11, name);
  return FileOpenPath(name, FILE_OPEN_READ, error);
}

}  // namespace

// Returns a handle the caller must close, or null after logging. A name without an archive id is
// opened as it stands.
HFile ModelOpenCollisionFile(const wchar_t* fileName, unsigned* error) {
  ASSERTMSG(fileName, "fileName");
  unsigned local = 0;
  if (!error)
    error = &local;
  *error           = 0;
  uint32_t fileId  = ExtractArchiveFileId(fileName);
  HFile    f       = nullptr;
  if (!fileId) {
    f = FileOpenPath(fileName, FILE_OPEN_READ, error);
  } else {
    f = OpenStream11(fileId, error);
    if (!f) {
      // Expanding the stored file writes streams 2 and 11.
      wchar_t name[4];
      FileIdStreamToName(fileId, 0, name);
      if (HFile stored = FileOpenPath(name, FILE_OPEN_READ, nullptr)) {
        uint32_t    bytes = 0;
        const void* data  = FileReadAll(stored, &bytes);
        // The outcome of the expansion is not looked at here; opening stream 11 again below
        // decides.
        if (data && bytes)
          MdlBloatFile(fileId, bytes, data, nullptr);
        if (data)
          FileFreeBuffer(stored, data);
        FileClose(stored);
      }
      f = OpenStream11(fileId, error);
    }
  }
  if (!f)
    LogMsg(2, "Model: collision data for model file '%S' could not be opened (%u)",
           ModelDisplayName(fileName).c_str(), *error);
  return f;
}

// Each output may be null. Without a file or a readable container the function returns before
// touching them, so callers should set the two words beforehand.
void ModelReadCollisionInfo(HFile file, uint32_t* secondWord, uint32_t* flagWord, CArray<ModelOutlineEntry>* outlines,
                            CArray<ModelCollisionRecord>* records) {
  if (!file)
    return;
  Contents c(file);
  if (!c.riff)
    return;
  if (secondWord)
    *secondWord = 0;
  if (flagWord)
    *flagWord = 0;
  if (secondWord || flagWord) {
    size_t         n = 0;
    const uint8_t* p = RiffChunkLock(c.riff, 4012, &n);
    if (p) {
      // Twelve bytes are the version and the two words that follow it.
      if (n >= 12 && Word(p) == 1) {
        if (secondWord)
          *secondWord = Word(p + 8);
        if (flagWord)
          *flagWord = Word(p + 4);
      }
      RiffChunkUnlock(c.riff, 4012);
    }
  }
  uint32_t count = 0;
  // An outline count of zero is accepted, while the collision records below must have at least one
  // item.
  if (outlines)
    if (const uint8_t* p = c.Items(4004, 2, 16, false, &count, nullptr)) {
      ModelOutlineEntry* e = outlines->New(count);
      for (uint32_t i = 0; i < count; ++i, p += 16) {
        e[i].plane      = p[0];
        e[i].flags      = p[1];
        e[i].portal     = p[2];
        e[i].otherPlane = p[3];
        e[i].x          = Float(p + 4);
        e[i].y          = Float(p + 8);
        e[i].z          = Float(p + 12);
      }
    }
  if (records)
    if (const uint8_t* p = c.Items(4007, 1, 16, true, &count, nullptr)) {
      ModelCollisionRecord* r = records->New(count);
      for (uint32_t i = 0; i < count; ++i, p += 16) {
        r[i].kind   = Word(p);
        r[i].radius = Float(p + 4);
        r[i].height = Float(p + 8);
        r[i].word   = Word(p + 12);
      }
    }
}

// Fills parallel arrays: flags and planeCounts get one item for each record, and planes holds the
// planes of all records end to end. A record's first plane is therefore the sum of the counts
// before it. On damage the reader stops and the records already added stay.
void ModelReadCollisionPlanes(HFile file, CArray<uint8_t>* flags, CArray<uint32_t>* planeCounts,
                              CArray<ModelCollisionPlane>* planes) {
  ASSERTMSG(flags, "flags");
  ASSERTMSG(planeCounts, "planeCounts");
  ASSERTMSG(planes, "planes");
  if (!file)
    return;
  Contents c(file);
  if (!c.riff)
    return;
  uint32_t       count = 0;
  size_t         bytes = 0;
  const uint8_t* p     = c.Items(4011, 1, 0, true, &count, &bytes);
  if (!p)
    return;
  static const uint8_t kFlags[5] = {12, 13, 14, 4, 8};
  const uint8_t*       end       = p + bytes;
  for (uint32_t i = 0; i < count; ++i) {
    if (end - p < 8) {
      LogMsg(1, "Model: collision plane record %u is cut short", i);
      return;
    }
    uint32_t kind = Word(p), n = Word(p + 4);
    // The check above guarantees eight bytes, so the subtraction cannot go negative. With 40 bytes
    // left, 32 remain after the header: two planes fit, three do not.
    if ((uint64_t)n * 16 > (uint64_t)(end - p - 8)) {
      LogMsg(1, "Model: collision plane record %u is cut short", i);
      return;
    }
    // Also keeps the index into kFlags within its five entries.
    if (kind > 4) {
      LogMsg(1, "Model: collision plane record %u has kind %u", i, kind);
      return;
    }
    // Nothing is added until every check has passed, so a bad record cannot leave the arrays out
    // of step.
    p += 8;
    flags->Add(kFlags[kind]);
    planeCounts->Add(n);
    ModelCollisionPlane* out = planes->New(n);
    for (uint32_t k = 0; k < n; ++k, p += 16)
      out[k] = {Float(p), Float(p + 4), Float(p + 8), Float(p + 12)};
  }
}

