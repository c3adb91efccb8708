// Expansion of a received model file into its archive streams: the
// expanded form (stream 2), the collision form (stream 11) and, for files
// with an interface image, streams 1 and 12. Both RIFFs are built whole in
// memory and written only when every chunk expanded, collision form first:
// a failure leaves no stream 2, so neither the loader nor the download
// takes a half-expanded file for a good one.
#include <cstring>

#include "base/os/critsect.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/model/mdlbloat.h"
#include "engine/model/mdlgeom.h"
#include "engine/model/mdlwait.h"
#include "engine/model/model.h"

namespace {

// The cast on the top byte keeps the shift out of the sign bit: bytes 01 00 00 80 give 0x80000001.
uint32_t Load32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
void     Put32(std::vector<uint8_t>* out, uint32_t v) {
  uint8_t b[4] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
  out->insert(out->end(), b, b + 4);
}

// An empty vector still creates and commits its chunk, only with nothing added to it.
void Commit(HRiff riff, uint32_t id, const std::vector<uint8_t>& bytes) {
  CArray<uint8_t>* chunk = RiffChunkCreate(riff, id);
  if (!bytes.empty())
    chunk->Add((uint32_t)bytes.size(), bytes.data());
  RiffChunkCommit(riff, id);
}

// A name list (3003, 3004, 3008, 3009): version 1, then a count and that
// many zero-terminated UTF-16 strings filling the chunk exactly.
bool NameList(const uint8_t* p, size_t bytes, std::vector<uint8_t>* out) {
  if (bytes < 8 || Load32(p) != 1)
    return false;
  uint32_t       count = Load32(p + 4);
  const uint8_t* at = p + 8, *end = p + bytes;
  // Each string takes at least its two-byte terminator, so an impossible count is refused before
  // the loop runs. The product is 64-bit because a count of 0x80000000 doubled would wrap to 0 in
  // 32 bits and pass.
  if ((uint64_t)count * 2 > (uint64_t)(end - at))
    return false;
  for (uint32_t i = 0; i < count; ++i) {
    // The text is thrown away; the read only checks the terminator and moves `at` past the string.
    std::wstring s;
    if (!RiffReadString(&at, end, &s))
      return false;
  }
  if (at != end)
    return false;
  // The version word is dropped, so the expanded list starts with its count: a list holding just
  // "t" shrinks from 12 bytes to 8.
  out->assign(p + 4, end);
  return true;
}

struct Outputs {
  std::vector<uint8_t> chunk;  // scratch for each expanded chunk
};

// Runs one stored chunk's conversion; reports a failure and leaves the
// expanded chunk empty.
template <class F>
bool Step(const std::wstring& name, HRiff stored, uint32_t storedId, HRiff target, uint32_t expandedId, F convert) {
  size_t         bytes = 0;
  // An absent chunk gives null data and the conversion still runs, so each converter decides for
  // itself whether absence is fine.
  const uint8_t* data  = RiffChunkLock(stored, storedId, &bytes);
  std::vector<uint8_t> out;
  uint32_t             flags = 0;
  bool                 ok    = convert(data, bytes, &out, &flags);
  // This comes before the unlock because the report computes a checksum over the locked bytes.
  if (!ok) {
    MdlDecompReportFailure(name.c_str(), storedId, bytes, data, flags);
    out.clear();
  }
  if (data)
    RiffChunkUnlock(stored, storedId);
  if (target)
    Commit(target, expandedId, out);
  return ok;
}

// Every chunk of the stored file into the expanded and collision RIFFs.
bool DecompChunks(uint32_t fileId, HRiff stored, HRiff expanded, HRiff collision, MdlBloatChain* chain) {
  const std::wstring name = MdlBloatName(fileId);
  // The results are joined with &=, which doesn't short-circuit, so a bad chunk doesn't stop the
  // later ones from being tried and reported. Geometry and skeleton must both run before 4012 is
  // built, since it carries the flags of both.
  bool               ok   = true;
  uint32_t           geomFlags = 0;
  ok &= Step(name, stored, 3000, expanded, 4000,
             [&](const uint8_t* p, size_t n, std::vector<uint8_t>* out, uint32_t* flags) {
               if (!p || n < 5)
                 return true;
               bool r = MdlDecompGeometry(p, p + n, out, flags);
               // The flags reach the failure report either way, but 4012 gets them only from
               // geometry that expanded.
               geomFlags = r ? *flags : 0;
               return r;
             });
  static const uint32_t kLists[4][2] = {{3003, 4005}, {3004, 4006}, {3008, 4013}, {3009, 4014}};
  for (const auto& l : kLists)
    ok &= Step(name, stored, l[0], expanded, l[1], [](const uint8_t* p, size_t n, std::vector<uint8_t>* out,
                                                      uint32_t*) { return !p || !n || NameList(p, n, out); });
  ok &= Step(name, stored, 3006, expanded, 4009,
             [](const uint8_t* p, size_t n, std::vector<uint8_t>* out, uint32_t*) {
               if (!p)
                 return true;
               if (n < 4 || Load32(p) != 1)
                 return false;
               // Unlike the name lists, this chunk is copied whole, version word included.
               out->assign(p, p + n);
               return true;
             });
  MdlSkelResult skel;
  ok &= Step(name, stored, 3001, expanded, 4001,
             [&](const uint8_t* p, size_t n, std::vector<uint8_t>* out, uint32_t* flags) {
               if (!p)
                 return true;
               bool r = MdlDecompSkeleton(p, p + n, out, fileId, stored, &skel, chain);
               *flags = skel.classFlags;
               // A failed skeleton may have filled part of the result. Resetting it keeps leftover
               // counts from producing chunks 4008 and 4007 below.
               if (!r)
                 skel = MdlSkelResult();
               return r;
             });
  // The list is a count followed by the references, without a version word; with no animation
  // files there is no chunk 4008.
  if (skel.animCount) {
    std::vector<uint8_t> list;
    Put32(&list, skel.animCount);
    list.insert(list.end(), skel.animList.begin(), skel.animList.end());
    Commit(expanded, 4008, list);
  }
  // Version 1, geometry flags and class flags make 12 bytes. The chunk is committed even for a
  // file with neither geometry nor skeleton, with both flag words 0.
  std::vector<uint8_t> info;
  Put32(&info, 1);
  Put32(&info, geomFlags);
  Put32(&info, skel.classFlags);
  Commit(collision, 4012, info);
  ok &= Step(name, stored, 3002, collision, 4004,
             [](const uint8_t* p, size_t n, std::vector<uint8_t>* out, uint32_t*) {
               if (!p || n < 8)
                 return true;
               // The subtraction can't underflow, as n is at least 8 here. The size is computed in
               // 64 bits: 0x10000000 records of 16 bytes would wrap to 0 in 32 bits and pass as
               // empty.
               if (Load32(p) != 2 || (uint64_t)Load32(p + 4) * 16 > n - 8)
                 return false;
               // Just the counted records are copied: a count of 2 takes 8 + 32 = 40 bytes, and
               // bytes after them are dropped.
               out->assign(p, p + 8 + (size_t)Load32(p + 4) * 16);
               return true;
             });
  if (skel.cylinderCount) {
    std::vector<uint8_t> cyl;
    Put32(&cyl, 1);
    Put32(&cyl, skel.cylinderCount);
    cyl.insert(cyl.end(), skel.cylinders.begin(), skel.cylinders.end());
    Commit(collision, 4007, cyl);
  }
  ok &= Step(name, stored, 3007, collision, 4011,
             [](const uint8_t* p, size_t n, std::vector<uint8_t>* out, uint32_t*) {
               if (!p || n < 5)
                 return true;
               // Four bytes or fewer passed above as an empty chunk; 5 to 7 bytes, another version
               // or zero groups fail.
               if (n < 8 || Load32(p) != 1 || !Load32(p + 4))
                 return false;
               const uint8_t* at = p + 8, *end = p + n;
               // Each group is an 8-byte head, whose second word counts the planes, then 16 bytes
               // per plane. A huge group count can't run long, because every pass uses up at least
               // 8 bytes or fails.
               for (uint32_t g = Load32(p + 4); g; --g) {
                 if (end - at < 8)
                   return false;
                 uint64_t planes = (uint64_t)Load32(at + 4) * 16;
                 at += 8;
                 if (planes > (uint64_t)(end - at))
                   return false;
                 at += planes;
               }
               out->assign(p, at);
               return true;
             });
  return ok;
}

bool WriteStream(uint32_t fileId, unsigned stream, const void* data, size_t bytes) {
  wchar_t name[4];
  FileIdStreamToName(fileId, stream, name);
  HFile file = FileOpenPath(name, FILE_OPEN_WRITE, nullptr);
  bool  ok   = file && FileWriteAll(file, data, (uint32_t)bytes);
  FileClose(file);
  if (!ok)
    LogMsg(2, "MdlBloat: unable to write stream %u of %S", stream, MdlBloatName(fileId).c_str());
  return ok;
}

bool WriteRiff(uint32_t fileId, unsigned stream, HRiff riff) {
  // Checked before the bytes are built; it also keeps the size within the 32-bit count that
  // WriteStream passes on.
  if (RiffSize(riff) > 0x7FFFFFFF) {
    LogMsg(2, "MdlBloat: stream %u of %S too large", stream, MdlBloatName(fileId).c_str());
    return false;
  }
  CArray<uint8_t> bytes;
  RiffWrite(riff, &bytes);
  return WriteStream(fileId, stream, bytes.Ptr(), bytes.Count());
}

// What is kept between the two calls of a type 5 file.
struct BloatState {
  // Once set, a further call with the same state skips the expansion and goes straight to the
  // interface images.
  bool     expanded = false;
  uint32_t type     = 0;
};

}  // namespace

std::wstring MdlBloatName(uint32_t fileId) {
  wchar_t text[16];
  // The width of 8 includes the prefix, so 0x20002 becomes "0x020002"; the longest result is 10
  // characters, which fits the buffer.
  swprintf(text, 16, L"%#08x", fileId);
  return text;
}

uint32_t MdlDecompChecksum(const uint8_t* data, size_t bytes) {
  uint32_t value = 0xA20B56F5;
  for (size_t i = 0; i < bytes; ++i) {
    uint32_t d = data[i];
    // Worked for the byte 'a' (0x61): 0x61 ^ 0x184 = 0x1E5, the seed becomes 0xA20B5710, and the
    // shift drops the top bit to leave 0x4416AE20.
    value      = (value ^ d ^ (d << 2)) << 1;
  }
  return value;
}

void MdlDecompReportFailure(const wchar_t* name, uint32_t chunkId, size_t bytes, const uint8_t* data,
                            uint32_t flags) {
  LogMsg(2, "Model Decomp failed on '%S' chunk %u size %u flags %x", name, chunkId, (unsigned)bytes, flags);
  // Null data is summed as zero bytes, so the checksum logged is then the bare seed.
  LogMsg(2, "checksum %x", MdlDecompChecksum(data, data ? bytes : 0));
}

namespace {
// Streams 1 and 12 from chunks 4003 and 4010; false when a write failed.
bool UnpackImpostors(uint32_t fileId, HRiff riff, bool* present) {
  size_t         bytes = 0;
  const uint8_t* data  = RiffChunkLock(riff, 4003, &bytes);
  *present             = data != nullptr;
  // A missing 4003 counts as success and leaves 4010 unread; `present` lets a caller tell this
  // from images that were written.
  if (!data)
    return true;
  bool ok = WriteStream(fileId, 1, data, bytes);
  RiffChunkUnlock(riff, 4003);
  if ((data = RiffChunkLock(riff, 4010, &bytes))) {
    ok &= WriteStream(fileId, 12, data, bytes);
    RiffChunkUnlock(riff, 4010);
  }
  return ok;
}
}  // namespace

bool MdlUnpackImpostorStreams(uint32_t fileId, HRiff riff) {
  bool present = false;
  // Here a file without the image is a failure, whereas MdlBloatFileIn accepts a type 5 file that
  // has none.
  return UnpackImpostors(fileId, riff, &present) && present;
}

bool IMdlDecompUnpackUiImpostor(uint32_t fileId) {
  wchar_t name[4];
  FileIdStreamToName(fileId, 0, name);
  HFile       file  = FileOpenPath(name, FILE_OPEN_READ, nullptr);
  uint32_t    bytes = 0;
  const void* data  = file ? FileReadAll(file, &bytes) : nullptr;
  bool        ok    = false;
  if (!data || !bytes) {
    LogMsg(2, "IMdlDecompUnpackUiImpostor: unable to lock file %x", fileId);
  } else if (HRiff riff = RiffOpen(RIFF_CREATE_BORROW, bytes, data)) {
    ok = MdlUnpackImpostorStreams(fileId, riff);
    // The RIFF is opened over the file buffer, so it is closed before the buffer is freed.
    HandleClose(riff);
  }
  if (data)
    FileFreeBuffer(file, data);
  FileClose(file);
  return ok;
}

bool MdlBloatFileIn(uint32_t fileId, uint32_t bytes, const void* data, void** state, MdlBloatChain* chain) {
  // This call owns the state from here on: it is either handed back through `state` after the
  // first half of a type 5 file, or deleted at the end, on failure too.
  BloatState* s = state && *state ? static_cast<BloatState*>(*state) : new BloatState;
  bool        ok = true;
  HRiff       stored = nullptr;
  if (data)
    stored = RiffOpen(RIFF_CREATE_BORROW, bytes, data);
  if (!stored) {
    LogMsg(2, "MdlBloat: %S is not a model file", MdlBloatName(fileId).c_str());
    ok = false;
  } else if (!s->expanded) {
    s->type = RiffType(stored);
    if (s->type != 2 && s->type != 5) {
      LogMsg(2, "MdlBloat: %S is not a model file (type %u)", MdlBloatName(fileId).c_str(), s->type);
      ok = false;
    } else {
      HRiff expanded  = RiffCreate(s->type);
      // The collision form is always a type 2 container, even when the model is type 5.
      HRiff collision = RiffCreate(2);
      std::vector<uint32_t> outer, missing;
      // A nested expansion shares the chain, so the outer file's missing list is set aside and put
      // back afterwards. Otherwise each file would be recorded as waiting for the other's absent
      // files.
      outer.swap(chain->missing);
      chain->ids.push_back(fileId);
      ok = DecompChunks(fileId, stored, expanded, collision, chain);
      chain->ids.pop_back();
      missing.swap(chain->missing);
      chain->missing.swap(outer);
      // The files it waits for, then the collision form: stream 2 is what
      // says the file is expanded.
      ok = ok && MdlWaitWrite(fileId, missing) && WriteRiff(fileId, 11, collision) &&
           WriteRiff(fileId, 2, expanded);
      HandleClose(expanded);
      HandleClose(collision);
      s->expanded = true;
      if (ok) {
        MdlWaitNote(fileId, missing);
        // A received file (not one expanded inside another's expansion):
        // the models expanded without it take it now.
        if (chain->ids.empty())
          MdlWaitExpandWaiting(fileId, bytes, data);
      }
      // Stops here with the state kept; the caller passes the same bytes again to get streams 1
      // and 12. Without a state slot, control falls through and both halves run in one call.
      if (ok && state && s->type == 5) {
        *state = s;
        HandleClose(stored);
        return true;
      }
    }
  }
  bool present = false;
  if (ok && s->type == 5 && stored)
    ok = UnpackImpostors(fileId, stored, &present);
  if (stored)
    HandleClose(stored);
  delete s;
  if (state)
    *state = nullptr;
  return ok;
}

bool MdlBloatFile(uint32_t fileId, uint32_t bytes, const void* data, void** state) {
  // The lock is held for the whole expansion, nested files included. The fresh chain has no ids,
  // which marks this file as the outermost one.
  CCritSectScope lock(MdlBloatLock());
  MdlBloatChain  chain;
  return MdlBloatFileIn(fileId, bytes, data, state, &chain);
}

void MdlBloatAbort(void** state) {
  if (!state)
    return;
  // Deleting a null state does nothing, so aborting twice is harmless. Streams already written by
  // the first half stay in the archive.
  delete static_cast<BloatState*>(*state);
  *state = nullptr;
}
