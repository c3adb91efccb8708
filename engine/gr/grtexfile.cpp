// Texture files read in the background and taken within a per-frame budget,
// one request per name, shared by 2-D and cube textures.
#include "base/rtl/err.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "engine/gr/grtexture.h"

namespace {

enum : uint32_t {
  POLL_INTERVAL = 10,      // frames between two looks at one pending file
  POLL_BUDGET   = 0xFFFF,  // bytes taken in one frame, beyond the file that crosses it
};

struct Kind {
  CArray<GrTexFile*> files;    // every hashed request
  CArray<GrTexFile*> pending;  // requests still to load, next to look at first
  uint32_t           frame = 0;
};
Kind s_kinds[GR_TEXFILE_KINDS];

void LeavePending(GrTexFile* record) {
  if (record->pending)
    IGrArrayRemove(&s_kinds[record->kind].pending, record);
  record->pending = false;
}

void ToBack(GrTexFile* record) {
  CArray<GrTexFile*>& pending = s_kinds[record->kind].pending;
  IGrArrayRemove(&pending, record);
  pending.Add(record);
}

}  // namespace

// Returns the text for the log, or null for good sides. The order decides the message: 3 x 8 fails
// the first two tests and is reported as too small.
const char* IGrTextureCheckDims(const Coord2u& dims) {
  if (dims.x <= 3 || dims.y <= 3)
    return "dimensions too small";
  if (!MathIsPow2(dims.x) || !MathIsPow2(dims.y))
    return "dimensions not a power of two";
  if (dims.x > IMG_MAX_SIDE || dims.y > IMG_MAX_SIDE)
    return "format unrecognized";
  return nullptr;
}

// Sees hashed requests only. After IGrTexFileUnhash() the same name gives null here, although the
// old record lives on.
GrTexFile* IGrTexFileFind(unsigned kind, const wchar_t* name, uint32_t mipKey) {
  const uint32_t hash = StrHash(name) ^ mipKey;
  for (GrTexFile* r : s_kinds[kind].files)
    if (r->hash == hash && r->mipKey == mipKey && !StrCmpI(r->name, name))
      return r;
  return nullptr;
}

GrTexFile* IGrTexFileCreate(unsigned kind, const wchar_t* name, uint32_t mipKey, CIGrTextureData* data) {
  ASSERTMSG(kind < GR_TEXFILE_KINDS, "kind");
  // The stamp is the current frame, so the poll first looks at the file 10 frames later.
  // IGrTexFileStart() makes the look before that.
  GrTexFile* r = new GrTexFile{StrDup(name), StrHash(name) ^ mipKey, mipKey, s_kinds[kind].frame, data, nullptr,
                               kind, true, true};
  s_kinds[kind].files.Add(r);
  s_kinds[kind].pending.Add(r);
  return r;
}

void IGrTexFileUnhash(GrTexFile* record) {
  if (record->hashed)
    IGrArrayRemove(&s_kinds[record->kind].files, record);
  record->hashed = false;
}

// Both lists hold plain pointers, so the record has to leave them before it is deleted.
void IGrTexFileDelete(GrTexFile* record) {
  IGrTexFileUnhash(record);
  LeavePending(record);
  if (record->file)
    FileClose(record->file);
  FREE(record->name);
  delete record;
}

void IGrTexFileRequeue(GrTexFile* record) {
  // A second entry would outlive the record, because LeavePending() clears the flag after one
  // removal.
  if (record->pending)
    return;
  record->pending = true;
  s_kinds[record->kind].pending.Add(record);
}

// Returns false when a file named by path cannot be opened, and the callers then delete the
// record. True covers the rest: loaded, still reading, refused by the decoder, or an archive id
// that is not there yet and stays pending.
bool IGrTexFileStep(GrTexFile* record, bool wait, uint32_t* bytesTaken) {
  if (!record->pending)
    return true;
  const uint32_t id = ExtractArchiveFileId(record->name);
  wchar_t        shown[32];
  if (id)
    StrPrintf(shown, 32, L"%#08x", id);
  if (!record->file) {
    record->file = id ? FileOpenId(id, FILE_OPEN_READ, nullptr) : FileOpenPath(record->name, FILE_OPEN_READ, nullptr);
    if (!record->file) {
      if (id)
        return true;
      LeavePending(record);
      record->data->FileFailed("file not found", record->name);
      return false;
    }
    ToBack(record);
  }
  if (!wait && !FileIsReadComplete(record->file))
    return true;
  uint32_t    n     = 0;
  HFile       file  = record->file;
  const void* bytes = FileReadAll(file, &n);
  *bytesTaken += n;
  record->file = nullptr;
  // The request leaves the list before the callbacks below, so a callback that queues it again is
  // not undone.
  LeavePending(record);
  void*      bits   = nullptr;
  unsigned   format = GR_FORMATS, levels = 0;
  GrDims     dims   = {0, 0};
  const bool ok     = record->kind == GR_TEXFILE_CUBE ? GrImageDecodeCube(n, bytes, &bits, &format, &dims, &levels)
                                                      : GrImageDecode(n, bytes, &bits, nullptr, &format, &dims, &levels);
  ASSERTMSG(ok == (bits != nullptr), "result == (bits != NULL)");
  FileFreeBuffer(file, bytes);
  FileClose(file);
  const Coord2u d   = {dims.width, dims.height};
  const char*   err = ok ? IGrTextureCheckDims(d) : "format unrecognized";
  if (err) {
    // Refused bits are freed here. Accepted ones are handed to FileDecoded() and not touched
    // again.
    FREE(bits);
    record->data->FileFailed(err, id ? shown : record->name);
  } else {
    record->data->FileDecoded(bits, (GrFormat)format, d, levels);
  }
  return true;
}

unsigned GrTextureFilesWaiting() {
  unsigned n = 0;
  for (const Kind& kind : s_kinds)
    for (const GrTexFile* r : kind.pending) {
      const uint32_t id = ExtractArchiveFileId(r->name);
      // An archive file that does not exist is not counted, as it may stay pending for good and a
      // wait for 0 would not end.
      n += r->file || !id || FileExists(nullptr, id, 0);
    }
  return n;
}

// On null the record has been deleted already, so the caller must not use its old pointer.
GrTexFile* IGrTexFileStart(GrTexFile* record) {
  uint32_t bytes = 0;
  if (IGrTexFileStep(record, false, &bytes))
    return record;
  IGrTexFileDelete(record);
  return nullptr;
}

void IGrTexFilePoll(unsigned kind) {
  Kind& k = s_kinds[kind];
  ++k.frame;
  uint32_t bytes = 0;
  while (k.pending.Count()) {
    GrTexFile* record = k.pending[0];
    // Unsigned subtraction keeps this right when the frame counter wraps. A record stamped in
    // frame 16 is skipped in frame 25 and looked at in frame 26.
    if (k.frame - record->stamp < POLL_INTERVAL)
      break;
    // Stamping before the look also ends the loop: once a record comes round to the front again
    // its age is 0.
    record->stamp = k.frame;
    ToBack(record);
    if (!IGrTexFileStep(record, false, &bytes)) {
      // The file went away since it was first found (a reload): the
      // placeholder is in place and the request goes.
      record->data->FileForget();
      IGrTexFileDelete(record);
    }
    if (bytes > POLL_BUDGET)
      break;
  }
}
