// The shared records of model files: one geometry and one skeleton record
// per file name (letter case ignored), counted by the instances that use
// them, kept a second after the last one goes, and loaded from the expanded
// model file (archive stream 2, written from stream 0 when missing).
#include <unordered_map>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/exe/filemgr.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "base/rtl/time.h"
#include "base/services/riff.h"
#include "engine/model/mdlint.h"
#include "engine/model/mdlwait.h"

namespace {

// How long a record stays findable after its last reference goes. A ModelLoad of the same name
// within that time reuses it without reading the file.
constexpr uint32_t EXPIRY_MS = 1000;
// Limits how deep lineage files may nest below the file first asked for. The eighth level still
// loads, and a lineage named by it fails.
constexpr unsigned MAX_LINEAGE_DEPTH = 8;

// Keyed by the hash of the name. A file's geometry and skeleton share a key, and so may unrelated
// names, hence the multimap and the checks in Find. Derived skeletons are not entered.
std::unordered_multimap<uint32_t, MdlRecord*> s_table;
// The unused list is threaded through the records themselves. Each release appends at the tail
// with the same delay, so the head expires first.
MdlRecord*                                    s_unusedHead;
MdlRecord*                                    s_unusedTail;
unsigned                                      s_unusedCount;
uint32_t                                      s_keepRecords;
uint32_t (*s_clock)() = TimeGetMs;

// A null neighbour stands for an end of the list, in which case the head or tail is changed
// instead. Does nothing for a record that is not linked, so ModelRecordAddRef and Delete can call
// it without asking.
void UnusedUnlink(MdlRecord* r) {
  if (!r->unused)
    return;
  (r->unusedPrev ? r->unusedPrev->unusedNext : s_unusedHead) = r->unusedNext;
  (r->unusedNext ? r->unusedNext->unusedPrev : s_unusedTail) = r->unusedPrev;
  r->unusedPrev = r->unusedNext = nullptr;
  r->unused                     = false;
  --s_unusedCount;
}

void UnusedAppend(MdlRecord* r) {
  ASSERTMSG(!r->unused, "!s_unused.IsLinked(this)");
  // The old tail is read here and again two lines down, so s_unusedTail may change only after
  // both. With an empty list the record becomes the head as well.
  r->unusedPrev = s_unusedTail;
  r->unusedNext = nullptr;
  (s_unusedTail ? s_unusedTail->unusedNext : s_unusedHead) = r;
  s_unusedTail                                             = r;
  r->unused                                                = true;
  ++s_unusedCount;
}

void TableRemove(MdlRecord* r) {
  if (!r->inTable)
    return;
  // Looks under the hash of the current name, so a record's name must not change while it is in
  // the table. The pointer is compared because other records may share the key.
  auto range = s_table.equal_range(StrHash(r->name.c_str()));
  for (auto it = range.first; it != range.second; ++it)
    if (it->second == r) {
      s_table.erase(it);
      break;
    }
  r->inTable = false;
}

// Neither the table nor the list owns the record, so both have to let go of it before the memory
// is freed.
void Delete(MdlRecord* r) {
  UnusedUnlink(r);
  TableRemove(r);
  delete r;
}

// Relies on StrHash giving names that differ only in letter case the same value, as StrCmpI
// ignores case. The result may be an unused record or one still loading.
MdlRecord* Find(uint32_t kind, const wchar_t* name) {
  auto range = s_table.equal_range(StrHash(name));
  for (auto it = range.first; it != range.second; ++it)
    if (it->second->kind == kind && !StrCmpI(it->second->name.c_str(), name))
      return it->second;
  return nullptr;
}

void Add(MdlRecord* r) {
  // Does not look for a duplicate; ModelLoad calls Find first.
  s_table.emplace(StrHash(r->name.c_str()), r);
  r->inTable = true;
}

// Reads a whole stream or file; empty on failure.
bool ReadAll(HFile file, std::vector<uint8_t>* out) {
  uint32_t    bytes = 0;
  const void* data  = FileReadAll(file, &bytes);
  out->clear();
  if (!data)
    return false;
  // Copies the bytes so that the buffer can be handed back and the file closed while the data is
  // still in use.
  out->assign((const uint8_t*)data, (const uint8_t*)data + bytes);
  FileFreeBuffer(file, data);
  return true;
}

// A stream of the default archive, by name: without an archive it fails
// (logged by the caller) instead of stopping the program.
HFile OpenStream(uint32_t fileId, unsigned stream, unsigned* error) {
  wchar_t name[4];
  FileIdStreamToName(fileId, stream, name);
  return FileOpenPath(name, FILE_OPEN_READ, error);
}

// Writes stream 2 of the file id from its stored form (stream 0).
void Expand(uint32_t fileId) {
  HFile stored = OpenStream(fileId, 0, nullptr);
  if (!stored)
    return;
  std::vector<uint8_t> data;
  if (ReadAll(stored, &data) && !data.empty())
    MdlBloatFile(fileId, (uint32_t)data.size(), data.data(), nullptr);
  FileClose(stored);
}

// The container type of the file's bytes; 0 for none (an empty file too).
unsigned TypeOf(const std::vector<uint8_t>& data) {
  return data.empty() ? 0 : RiffGetType(data.size(), data.data());
}

// With no file id the name is opened as a path. Otherwise stream 2 is used if it opens and
// MdlWaitArrived returns 0; failing either, it is written again from stream 0 and reopened. A null
// result is left for the caller to log.
HFile Open(const wchar_t* name, uint32_t fileId, unsigned* error) {
  if (!fileId)
    return FileOpenPath(name, FILE_OPEN_READ, error);
  HFile f = OpenStream(fileId, 2, error);
  if (f && !MdlWaitArrived(fileId))
    return f;
  FileClose(f);
  Expand(fileId);
  return OpenStream(fileId, 2, error);
}

uint32_t LoadSkeleton(MdlSkeleton* skel, const wchar_t* name, const std::vector<uint8_t>& data) {
  // The container borrows the bytes, so data must outlive it. It is closed before this function
  // returns.
  HRiff riff = RiffOpen(RIFF_CREATE_BORROW, data.size(), data.data());
  if (!riff)
    return 3;
  uint32_t code = ModelSkeletonLoad(skel, name, riff);
  HandleClose(riff);
  return code;
}

void ReadList(HRiff riff, uint32_t id, MdlNames* out) {
  size_t         bytes = 0;
  const uint8_t* data  = RiffChunkLock(riff, id, &bytes);
  if (!data) {
    // A missing chunk empties the list, so names from an earlier attempt do not linger.
    out->clear();
    return;
  }
  ModelReadNames(data, bytes, out);
  RiffChunkUnlock(riff, id);
}

void LoadGeometry(MdlGeometry* geom, const wchar_t* name, const std::vector<uint8_t>& data) {
  HRiff riff = RiffOpen(RIFF_CREATE_BORROW, data.size(), data.data());
  if (!riff)
    return;
  ReadList(riff, 4005, &geom->textureNames);
  ReadList(riff, 4013, &geom->names2);
  size_t         bytes = 0;
  const uint8_t* block = RiffChunkLock(riff, 4000, &bytes);
  if (block) {
    uint32_t code = 0;
    // The block must start with 38 as a little-endian 32-bit number. The size is tested first so
    // that a shorter block is not read past its end. An empty block is no error and leaves the
    // geometry empty.
    if (bytes && (bytes < 4 || *(const uint8_t*)block != 38 || block[1] || block[2] || block[3]))
      code = 6;
    else if (bytes)
      code = ModelGeometryRead(geom, block, block + bytes);
    RiffChunkUnlock(riff, 4000);
    if (code) {
      // The geometry is emptied but its record stays in the table, and no code is returned: unlike
      // a bad skeleton, a bad geometry does not make ModelLoad read the file again.
      ModelLoadError(name, code);
      geom->Clear();
    }
  }
  HandleClose(riff);
}

}  // namespace

void MdlGeometry::ReleaseGeosets() {
  ReleaseDebug();  // made from the geosets and the collision file
  for (auto& level : grGeosets) {
    for (size_t i = 0; i < level.size(); ++i)
      HandleRelease(level[i]);
    level.clear();
  }
}

void MdlGeometry::ReleaseCollision() {
  for (HGrGeoset& g : collisionGeosets)
    HandleRelease(g);
  collisionGeosets.clear();
  collisionIndices.clear();
  collisionPoints.clear();
  collisionLayers = 0;
}

void MdlGeometry::ReleaseDebug() {
  for (HGrGeoset g : debug.planes)
    HandleRelease(g);
  for (HGrGeoset g : debug.path)
    HandleRelease(g);
  for (HGrGeoset g : debug.flat)
    HandleRelease(g);
  for (HGrGeoset g : debug.lines)
    HandleRelease(g);
  for (HGrGeoset g : debug.groups)
    HandleRelease(g);
  // Leaves a repeated call nothing to release. MdlGeometry::Clear gets here twice, once by way of
  // ReleaseGeosets.
  debug = Debug();
}

// Passes false for deleteNow, so records that lose their last reference here wait on the unused
// list instead of being deleted at once.
void MdlSkeleton::ReleaseLineage() {
  for (MdlSkeleton* l : lineage)
    ModelRecordRelease(l, false);
  lineage.clear();
  if (parent)
    ModelRecordRelease(parent, false);
  parent = nullptr;
}

namespace {

// Gives a record another record's contents and keeps what the table and the
// unused list hold of it.
template <class T>
void AssignKeepingPlace(T* r, const T& contents) {
  // The assignment copies every member, including the source's count and list links, which would
  // corrupt the list and the counting if they stayed. It releases nothing, so callers must first
  // release or set aside the handles and references that r owns.
  std::wstring keep = std::move(r->name);
  uint32_t     count = r->instanceCount, exp = r->expiry;
  bool         u = r->unused, t = r->inTable, l = r->loading;
  MdlRecord*   prev = r->unusedPrev;
  MdlRecord*   next = r->unusedNext;
  *r = contents;
  r->name = std::move(keep);
  r->instanceCount = count;
  r->expiry = exp;
  r->unused = u;
  r->inTable = t;
  r->loading = l;
  r->unusedPrev = prev;
  r->unusedNext = next;
}

// Empties a record's contents and keeps its place.
template <class T>
void ClearKeepingPlace(T* r) {
  AssignKeepingPlace(r, T());
}

}  // namespace

// Makes a private copy of a shared skeleton and, by recursion, of its lineage. It holds one
// reference on the source and one on each derived lineage. The result comes back with a count of 0
// and outside the table, so the caller adds the first reference, as the loop here does for its
// own.
MdlSkeleton* ModelDeriveSkeleton(MdlSkeleton* source) {
  ASSERTMSG(!source->parent, "!m_parent");
  MdlSkeleton* r = new MdlSkeleton;
  r->name        = source->name;
  r->parent      = source;
  ModelRecordAddRef(source);
  for (MdlSkeleton* l : source->lineage) {
    ASSERTMSG(l && !l->parent, "!m_lineage[i]->m_parent");
    MdlSkeleton* d = ModelDeriveSkeleton(l);
    ModelRecordAddRef(d);
    r->lineage.push_back(d);
  }
  ModelRefillSkeleton(r);
  return r;
}

void ModelRefillSkeleton(MdlSkeleton* r) {
  ASSERTMSG(r->parent, "m_parent");
  for (MdlSkeleton* l : r->lineage)
    ModelRefillSkeleton(l);
  // The source's data; the record's own place, lineage and source stay.
  std::vector<MdlSkeleton*> lineage = std::move(r->lineage);
  // The copy would overwrite both members: lineage with the source's pointers, on which this
  // record holds no reference, and parent with the source's null. Hence both are saved and put
  // back.
  MdlSkeleton*              source  = r->parent;
  AssignKeepingPlace(r, *source);
  r->lineage = std::move(lineage);
  r->parent  = source;
}

// The handles have to be released before the contents are overwritten, or they would be lost.
// Name, count and place in the table stay, so instances can go on pointing at the record.
void MdlGeometry::Clear() {
  ReleaseGeosets();
  ReleaseTextures();
  ReleaseCollision();
  ReleaseDebug();
  ClearKeepingPlace(this);
}

void MdlSkeleton::Clear() {
  ReleaseLineage();
  ClearKeepingPlace(this);
}

// Returns 0 on success, 4 when a lineage fails, 6 for a wrong block header, or the reader's own
// code. A missing block also counts as success, with no lineage loaded. After a failure the
// skeleton is empty, with its cylinders reset.
uint32_t ModelSkeletonLoad(MdlSkeleton* skel, const wchar_t* fileName, HRiff riff) {
  ReadList(riff, 4006, &skel->soundFiles);
  ReadList(riff, 4008, &skel->lineageNames);
  ReadList(riff, 4014, &skel->names2);
  size_t         bytes = 0;
  const uint8_t* block = RiffChunkLock(riff, 4001, &bytes);
  if (!block)
    return 0;
  uint32_t code = 0;
  if (bytes && (bytes < 4 || block[0] != 38 || block[1] || block[2] || block[3]))
    code = 6;
  else if (bytes)
    code = ModelSkeletonRead(skel, block, block + bytes);
  RiffChunkUnlock(riff, 4001);
  if (code) {
    ModelLoadError(fileName, code);
    skel->Clear();
    skel->ResetCylinders();
    return code;
  }

  // Lineage skeletons: loaded by name beside this file; one still being
  // loaded (the file itself, or a cycle) fails as a lineage does, and so
  // does a chain deeper than any the data uses (names that grow with each
  // step, such as "x\..\" prefixes, never repeat).
  static unsigned s_depth;
  MdlNames        names = skel->lineageNames;
  for (const std::wstring& lineageName : names) {
    std::wstring resolved = lineageName;
    bool         ok       = true;
    if (!ExtractArchiveFileId(lineageName.c_str())) {
      // A name without a file id must be a relative path and is taken from the directory of the
      // naming file: "b.mdl" named by "dir\a.mdl" becomes "dir\b.mdl".
      if (!PathIsRelative(lineageName.c_str()) || lineageName.empty()) {
        ok = false;
      } else {
        wchar_t dir[260], full[260];
        PathGetDir(dir, fileName, 260);
        PathCombine(full, dir, lineageName.c_str(), 260);
        resolved = full;
      }
    }
    MdlSkeleton* lineage = nullptr;
    if (ok && s_depth >= MAX_LINEAGE_DEPTH)
      ok = false;
    if (ok) {
      ++s_depth;
      ModelLoad(resolved.c_str(), nullptr, &lineage);
      --s_depth;
      // In a cycle where a names b and b names a, loading b finds a in the table with loading set
      // and fails. That leaves b without sequences, so a fails too.
      ok = lineage && !lineage->loading && !lineage->sequences.empty();
    }
    if (!ok) {
      ModelLoadError(fileName, 2);
      // A record nobody has referenced is not on the unused list, so the sweep might never reach
      // it. One still loading belongs to a ModelLoad further up the call stack and must be left
      // alone.
      if (lineage && !lineage->loading && !lineage->instanceCount)
        Delete(lineage);
      // Also gives back the references on the lineages already added by earlier rounds.
      skel->Clear();
      skel->ResetCylinders();
      return 4;
    }
    ModelRecordAddRef(lineage);
    skel->lineage.push_back(lineage);
  }
  return 0;
}

// Finds or creates the requested records and reads the file if one of them is new. The pointers
// are set even when loading fails, and no reference is added; that is up to the caller.
void ModelLoad(const wchar_t* fileName, MdlGeometry** geometry, MdlSkeleton** skeleton) {
  ASSERTMSG(fileName, "fileName");
  MdlGeometry* geom    = nullptr;
  MdlSkeleton* skel    = nullptr;
  bool         newGeom = false, newSkel = false;
  if (geometry) {
    geom = static_cast<MdlGeometry*>(Find(MDL_KIND_GEOMETRY, fileName));
    if (!geom) {
      geom       = new MdlGeometry;
      geom->name = fileName;
      Add(geom);
      newGeom = true;
    }
    *geometry = geom;
  }
  if (skeleton) {
    skel = static_cast<MdlSkeleton*>(Find(MDL_KIND_SKELETON, fileName));
    if (!skel) {
      skel       = new MdlSkeleton;
      skel->name = fileName;
      // Entered before the file is read, so that a lineage leading back to this name finds the
      // record instead of loading it without end.
      Add(skel);
      newSkel = true;
    }
    *skeleton = skel;
  }
  if (!newGeom && !newSkel)
    return;

  uint32_t fileId = ExtractArchiveFileId(fileName);
  unsigned error  = 0;
  HFile    file   = Open(fileName, fileId, &error);
  if (!file) {
    // The new records stay in the table, empty. Later calls for this name find them and do not try
    // the file again until they are deleted.
    LogMsg(2, "Model: file '%S' could not be opened (%u)", ModelDisplayName(fileName).c_str(), error);
    return;
  }
  std::vector<uint8_t> data;
  ReadAll(file, &data);
  unsigned type = TypeOf(data);
  if (type != 2 && type != 5) {
    LogMsg(2, "Model: invalid model file '%S'", ModelDisplayName(fileName).c_str());
    FileClose(file);
    return;
  }
  if (newSkel) {
    // Stays set through the second attempt as well, since Clear keeps it.
    skel->loading = true;
    if (LoadSkeleton(skel, fileName, data)) {
      LogMsg(1, "Model: rebloating '%S'", ModelDisplayName(fileName).c_str());
      skel->Clear();
      skel->ResetCylinders();
      // The stream is closed before Expand writes it anew. A file without an id has no stored form
      // and is simply read again.
      FileClose(file);
      if (fileId)
        Expand(fileId);
      file = Open(fileName, fileId, &error);
      data.clear();
      if (file)
        ReadAll(file, &data);
      // Taken from the new bytes, because the geometry below is read from them too. If the reopen
      // failed, data is empty, the type is 0 and both loads are skipped.
      type = TypeOf(data);
      if (type == 2 || type == 5)
        LoadSkeleton(skel, fileName, data);
    }
    skel->loading = false;
  }
  if (newGeom && (type == 2 || type == 5)) {
    LoadGeometry(geom, fileName, data);
    if (!fileId)
      geom->geometryFlags |= MODEL_GEOMETRY_FLAG_LOOSE;
  }
  // Small models get no impostors.
  if (newGeom && newSkel && !geom->geosets.empty() && (skel->skeletonFlags & MODEL_SKELETON_FLAG_IMPOSTORS)) {
    uint64_t level2 = 0;
    for (const MdlGeoset& g : geom->geosets)
      level2 += g.indexCount[2];
    float height = skel->cylinders[0].top - skel->cylinders[0].bottom;
    if (height < 0)
      height = -height;
    // With a height of at least 2, one part and 240 indices lose the flag, while two parts with
    // 240, or one part with 300, keep it. The negated comparison also drops it for a NaN height.
    if (!(height >= 2.0f) || (geom->PartCount() < 2 && level2 < 300))
      skel->skeletonFlags &= ~MODEL_SKELETON_FLAG_IMPOSTORS;
  }
  // Null when the reopen after a failed skeleton did not succeed.
  if (file)
    FileClose(file);
}

void ModelRecordAddRef(MdlRecord* r) {
  // Takes a record that is waiting to expire off the unused list, so the sweep cannot delete it
  // while it is in use.
  UnusedUnlink(r);
  ++r->instanceCount;
}

void ModelRecordRelease(MdlRecord* r, bool deleteNow) {
  ASSERTMSG(r->instanceCount, "m_instanceCount");
  if (--r->instanceCount)
    return;
  if (deleteNow) {
    Delete(r);
    return;
  }
  // The record stays in the table meanwhile, where Find can still return it.
  r->expiry = s_clock() + EXPIRY_MS;
  UnusedAppend(r);
}

void ModelRecordSweep() {
  uint32_t now = s_clock();
  // The signed difference holds across the wrap of the 32-bit clock: an expiry of 0xFFFFFFF0 and a
  // now of 0x64 give 116, which is past. The loop can stop at the first record not yet due, as
  // those behind it were released later.
  while (s_unusedHead && (int32_t)(now - s_unusedHead->expiry) > 0)
    Delete(s_unusedHead);
}

void ModelRecordFreeUnused() {
  while (s_unusedHead)
    Delete(s_unusedHead);
}

// Tells whether a record exists, not whether its file could be read: unused records and ones left
// empty by a failed load count too.
bool ModelIsLoaded(uint32_t kind, const wchar_t* fileName) { return Find(kind, fileName) != nullptr; }

void ModelSetKeepRecords(uint32_t keep) { s_keepRecords = keep; }
uint32_t ModelGetKeepRecords() { return s_keepRecords; }

unsigned ModelRecordCount() { return (unsigned)s_table.size(); }
unsigned ModelRecordUnusedCount() { return s_unusedCount; }

void ModelRecordSetClock(uint32_t (*clock)()) { s_clock = clock ? clock : TimeGetMs; }
