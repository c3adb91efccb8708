// Data archive engine: format, open and check, directory, space allocation,
// writing, commit and repair.
#include "base/rtl/exe/archive.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "base/rtl/crc32.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"

namespace {

enum { STATE_READY = 0, STATE_MFT_WRITTEN = 1, STATE_HEADER_WRITTEN = 2 };

constexpr uint32_t kRepairBufferBytes = 1 << 20;
constexpr uint32_t kMinEntries = INDEX_FIRST_FILE;

struct MftEntry {
  uint64_t offset;
  uint32_t size;
  uint16_t extraBytes;
  uint8_t flags;
  uint8_t stream;
  uint32_t nextStream;
  uint32_t crc;
};

struct Header {
  uint32_t magic;
  uint32_t headerSize;
  uint32_t blockSize;
  uint32_t crc;
  uint64_t mftOffset;
  uint32_t mftSize;
  uint32_t flags;
};

struct Span {
  uint64_t offset;
  uint64_t size;
};

struct DirSlot {
  uint32_t fileId;
  uint32_t index;
};

struct HashNode {
  int32_t prevSame;  // nodes naming the same MFT index
  int32_t nextSame;
  int32_t nextBucket;
  uint32_t fileId;
  uint32_t slot;
  uint32_t index;
};

struct IndexRef {
  int32_t head = -1;
  uint32_t refs = 0;
};

// A file (or a stray entry) that the MFT check left out, logged once the
// archive is loaded, with the ids that named it.
struct DroppedEntry {
  uint32_t index;
  bool file;  // a file's first entry (else an entry of no file)
  const char* why;
  std::vector<uint32_t> ids;
};

// Little-endian field access.
uint16_t Get16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }
uint64_t Get64(const uint8_t* p) { return Get32(p) | (uint64_t)Get32(p + 4) << 32; }
void Put16(uint8_t* p, uint16_t v) { p[0] = (uint8_t)v; p[1] = (uint8_t)(v >> 8); }
void Put32(uint8_t* p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> (8 * i)); }
void Put64(uint8_t* p, uint64_t v) { Put32(p, (uint32_t)v); Put32(p + 4, (uint32_t)(v >> 32)); }

MftEntry ParseEntry(const uint8_t* p) {
  MftEntry e;
  e.offset = Get64(p);
  e.size = Get32(p + 8);
  e.extraBytes = Get16(p + 12);
  e.flags = p[14];
  e.stream = p[15];
  e.nextStream = Get32(p + 16);
  e.crc = Get32(p + 20);
  return e;
}

void StoreEntry(uint8_t* p, const MftEntry& e) {
  Put64(p, e.offset);
  Put32(p + 8, e.size);
  Put16(p + 12, e.extraBytes);
  p[14] = e.flags;
  p[15] = e.stream;
  Put32(p + 16, e.nextStream);
  Put32(p + 20, e.crc);
}

// The descriptor (entry 0) reuses the entry's bytes: signature, generation,
// 0, entry count.
uint32_t DescSignature(const MftEntry& e) { return (uint32_t)e.offset; }
uint32_t DescGeneration(const MftEntry& e) { return (uint32_t)(e.offset >> 32); }
uint32_t DescCount(const MftEntry& e) { return e.extraBytes | (uint32_t)e.flags << 16 | (uint32_t)e.stream << 24; }
void SetDescriptor(MftEntry* e, uint32_t generation, uint32_t count) {
  *e = MftEntry{};
  e->offset = MFT_SIGNATURE | (uint64_t)generation << 32;
  e->extraBytes = (uint16_t)count;
  e->flags = (uint8_t)(count >> 16);
  e->stream = (uint8_t)(count >> 24);
}

bool IsFixedEntry(const MftEntry& e) {
  return e.extraBytes == 0 && e.flags == (FLAG_ENTRY_USED | FLAG_FIRST_STREAM) && e.stream == 0 &&
         e.nextStream == 0;
}

bool IsZeroEntry(const MftEntry& e) {
  return !e.offset && !e.size && !e.extraBytes && !e.flags && !e.stream && !e.nextStream && !e.crc;
}

bool IsPowerOfTwo(uint32_t v) { return v && !(v & (v - 1)); }

// offset + size <= limit, without overflow.
bool EndsWithin(uint64_t offset, uint64_t size, uint64_t limit) {
  return offset <= limit && size <= limit - offset;
}

}  // namespace

struct CArchive {
  uint32_t blockSize = ARCHIVE_DEFAULT_BLOCK;
  uint64_t usedEnd = 0;
  std::vector<Span> pendingFrees;
  std::vector<Span> committedFrees;
  std::set<std::pair<uint64_t, uint64_t>> freeBySize;    // (size, offset)
  std::set<std::pair<uint64_t, uint64_t>> freeByOffset;  // (offset, size)

  // Directory.
  std::vector<DirSlot> slots;
  std::vector<uint32_t> freeSlots;
  std::vector<int32_t> buckets;
  std::vector<HashNode> nodes;
  int32_t unusedNode = -1;
  std::vector<IndexRef> refs;  // per MFT index

  Header header{};
  bool headerValid = false;
  std::vector<MftEntry> mft;
  std::vector<uint32_t> unusedEntries;
  std::vector<DroppedEntry> dropped;  // by the last MFT check

  ArchiveIo io{};
  void* user = nullptr;
  ArchiveProgressProc progress = nullptr;
  void* progressUser = nullptr;
  uint64_t fileSize = 0;
  bool writable = false;
  bool autoCommit = true;
  bool dirty = false;
  bool failed = false;
  bool committed = false;
  int writeState = STATE_READY;
};

namespace {

uint64_t RoundUp(const CArchive* a, uint64_t bytes) {
  return (bytes + a->blockSize - 1) & ~(uint64_t)(a->blockSize - 1);
}

void Fail(CArchive* a, const char* what) {
  if (a->failed)
    return;
  a->failed = true;
  a->writeState = STATE_READY;
  LogMsg(1, "Archive %s failed; no further changes are saved until it is opened again", what);
}

// ---------------------------------------------------------------------------
// Header

void StoreHeader(uint8_t* p, const Header& h) {
  Put32(p, h.magic);
  Put32(p + 4, h.headerSize);
  Put32(p + 8, h.blockSize);
  Put32(p + 12, h.crc);
  Put64(p + 16, h.mftOffset);
  Put32(p + 24, h.mftSize);
  Put32(p + 28, h.flags);
}

void MakeHeader(CArchive* a, uint32_t flags) {
  Header& h = a->header;
  h.magic = ARCHIVE_MAGIC;
  h.headerSize = ARCHIVE_HEADER_BYTES;
  h.blockSize = a->blockSize;
  uint8_t bytes[ARCHIVE_HEADER_BYTES];
  StoreHeader(bytes, h);
  h.crc = CrcCompute(0, bytes, 12);
  h.flags = flags;
  a->headerValid = true;
}

// Writes bytes 16 to 31 of the header (MFT place and flags).
void WriteHeaderTail(CArchive* a) {
  uint8_t bytes[ARCHIVE_HEADER_BYTES];
  StoreHeader(bytes, a->header);
  if (!a->io.writeAsync(a->user, 16, bytes + 16, 16))
    Fail(a, "header write");
}

// ---------------------------------------------------------------------------
// Free space

void FreeTreesInsert(CArchive* a, uint64_t offset, uint64_t size) {
  a->freeBySize.insert({size, offset});
  a->freeByOffset.insert({offset, size});
}

void FreeTreesErase(CArchive* a, uint64_t offset, uint64_t size) {
  a->freeBySize.erase({size, offset});
  a->freeByOffset.erase({offset, size});
}

void ArchiveFreeSpace(CArchive* a, uint64_t offset, uint32_t size) {
  a->pendingFrees.push_back({offset, RoundUp(a, size)});
}

void ReleaseCommittedFrees(CArchive* a) {
  for (Span span : a->committedFrees) {
    if (span.offset + span.size < a->usedEnd) {
      // Join the free neighbours on both sides.
      auto next = a->freeByOffset.lower_bound({span.offset + span.size, 0});
      if (next != a->freeByOffset.end() && next->first == span.offset + span.size) {
        uint64_t size = next->second;
        FreeTreesErase(a, next->first, size);
        span.size += size;
      }
      auto after = a->freeByOffset.lower_bound({span.offset, 0});
      if (after != a->freeByOffset.begin()) {
        auto prev = std::prev(after);
        if (prev->first + prev->second == span.offset) {
          uint64_t offset = prev->first, size = prev->second;
          FreeTreesErase(a, offset, size);
          span.offset = offset;
          span.size += size;
        }
      }
      FreeTreesInsert(a, span.offset, span.size);
    } else if (span.offset < a->usedEnd) {
      a->usedEnd = span.offset;
      if (!a->freeByOffset.empty()) {
        auto last = std::prev(a->freeByOffset.end());
        if (last->first + last->second == a->usedEnd) {
          uint64_t offset = last->first, size = last->second;
          FreeTreesErase(a, offset, size);
          a->usedEnd = offset;
        }
      }
    }
  }
  a->committedFrees.clear();
}

uint64_t ArchiveAllocSpace(CArchive* a, uint32_t index, uint32_t size, uint32_t extraBytes, uint32_t crc) {
  MftEntry& e = a->mft[index];
  if (e.size)
    ArchiveFreeSpace(a, e.offset, e.size);
  uint64_t offset = 0;
  if (size) {
    uint64_t rounded = RoundUp(a, size);
    auto fit = a->freeBySize.lower_bound({rounded, 0});
    if (fit == a->freeBySize.end()) {
      offset = a->usedEnd;
      a->usedEnd += rounded;
    } else {
      offset = fit->second;
      uint64_t spanSize = fit->first;
      FreeTreesErase(a, offset, spanSize);
      if (spanSize > rounded)
        FreeTreesInsert(a, offset + rounded, spanSize - rounded);
    }
  }
  ASSERT(!(offset & (a->blockSize - 1)));
  e.offset = offset;
  e.size = size;
  e.extraBytes = (uint16_t)extraBytes;
  e.crc = crc;
  if (index == INDEX_HEADER)
    ASSERT(offset == 0 && crc == 0);
  return offset;
}

// Rebuilds the free space from the pieces of the MFT; false when pieces
// overlap or leave the file.
bool RebuildFreeSpace(CArchive* a) {
  a->freeBySize.clear();
  a->freeByOffset.clear();
  a->pendingFrees.clear();
  a->committedFrees.clear();
  a->usedEnd = 0;
  std::vector<std::pair<uint64_t, uint32_t>> pieces;
  for (const MftEntry& e : a->mft) {
    if (e.size)
      pieces.push_back({e.offset, e.size});
  }
  std::sort(pieces.begin(), pieces.end());
  uint64_t end = 0;
  for (auto& piece : pieces) {
    if (piece.first < end || !EndsWithin(piece.first, piece.second, a->fileSize))
      return false;
    if (piece.first > end)
      a->pendingFrees.push_back({end, piece.first - end});
    end = RoundUp(a, piece.first + piece.second);
  }
  a->usedEnd = end;
  a->committedFrees.swap(a->pendingFrees);
  ReleaseCommittedFrees(a);
  return true;
}

// ---------------------------------------------------------------------------
// Directory hash

uint32_t BucketOf(const CArchive* a, uint32_t fileId) {
  return fileId & (uint32_t)(a->buckets.size() - 1);
}

void SizeBuckets(CArchive* a) {
  uint64_t want = a->slots.size() + 512;
  uint32_t count = 1;
  while ((uint64_t)count * 2 <= want)
    count *= 2;
  if (count <= a->buckets.size())
    return;
  a->buckets.assign(count, -1);
  for (size_t i = 0; i < a->nodes.size(); ++i) {
    HashNode& n = a->nodes[i];
    if (!n.fileId)
      continue;
    uint32_t b = BucketOf(a, n.fileId);
    n.nextBucket = a->buckets[b];
    a->buckets[b] = (int32_t)i;
  }
}

int32_t DirFind(const CArchive* a, uint32_t fileId) {
  if (!fileId || a->buckets.empty())
    return -1;
  for (int32_t n = a->buckets[BucketOf(a, fileId)]; n >= 0; n = a->nodes[n].nextBucket) {
    if (a->nodes[n].fileId == fileId)
      return n;
  }
  return -1;
}

void EnsureRefs(CArchive* a) {
  if (a->refs.size() < a->mft.size())
    a->refs.resize(a->mft.size());
}

// Enters an existing slot in the hash.
void DirEnter(CArchive* a, uint32_t slot) {
  SizeBuckets(a);
  EnsureRefs(a);
  int32_t n;
  if (a->unusedNode >= 0) {
    n = a->unusedNode;
    a->unusedNode = a->nodes[n].nextBucket;
  } else {
    n = (int32_t)a->nodes.size();
    a->nodes.push_back({});
  }
  HashNode& node = a->nodes[n];
  node.fileId = a->slots[slot].fileId;
  node.index = a->slots[slot].index;
  node.slot = slot;
  uint32_t b = BucketOf(a, node.fileId);
  node.nextBucket = a->buckets[b];
  a->buckets[b] = n;
  IndexRef& ref = a->refs[node.index];
  node.prevSame = -1;
  node.nextSame = ref.head;
  if (ref.head >= 0)
    a->nodes[ref.head].prevSame = n;
  ref.head = n;
  ++ref.refs;
}

uint32_t DirAdd(CArchive* a, uint32_t fileId, uint32_t index) {
  uint32_t slot;
  if (!a->freeSlots.empty()) {
    slot = a->freeSlots.back();
    a->freeSlots.pop_back();
  } else {
    slot = (uint32_t)a->slots.size();
    a->slots.push_back({});
  }
  a->slots[slot] = {fileId, index};
  DirEnter(a, slot);
  return slot;
}

void FreeChain(CArchive* a, uint32_t first);

// Removes a node and its slot; frees the file's chain with its last name.
void DirRemove(CArchive* a, int32_t n, bool freeChain) {
  HashNode& node = a->nodes[n];
  uint32_t b = BucketOf(a, node.fileId);
  for (int32_t* link = &a->buckets[b]; *link >= 0; link = &a->nodes[*link].nextBucket) {
    if (*link == n) {
      *link = node.nextBucket;
      break;
    }
  }
  IndexRef& ref = a->refs[node.index];
  if (node.prevSame >= 0)
    a->nodes[node.prevSame].nextSame = node.nextSame;
  else
    ref.head = node.nextSame;
  if (node.nextSame >= 0)
    a->nodes[node.nextSame].prevSame = node.prevSame;
  uint32_t slot = node.slot;
  a->slots[slot] = {0, 0};
  if (slot + 1 == a->slots.size())
    a->slots.pop_back();
  else
    a->freeSlots.push_back(slot);
  uint32_t index = node.index;
  node = HashNode{};
  node.nextBucket = a->unusedNode;
  a->unusedNode = n;
  if (--ref.refs == 0 && freeChain)
    FreeChain(a, index);
}

void ClearDirectory(CArchive* a) {
  a->slots.clear();
  a->freeSlots.clear();
  a->buckets.clear();
  a->nodes.clear();
  a->unusedNode = -1;
  a->refs.assign(a->mft.size(), IndexRef{});
}

// ---------------------------------------------------------------------------
// Entries

uint32_t NewEntry(CArchive* a) {
  uint32_t index;
  if (!a->unusedEntries.empty()) {
    index = a->unusedEntries.back();
    a->unusedEntries.pop_back();
  } else {
    index = (uint32_t)a->mft.size();
    a->mft.push_back({});
    EnsureRefs(a);
  }
  a->mft[index] = MftEntry{};
  return index;
}

void FreeEntry(CArchive* a, uint32_t index) {
  MftEntry& e = a->mft[index];
  if (e.size)
    ArchiveFreeSpace(a, e.offset, e.size);
  e = MftEntry{};
  if (index + 1 == a->mft.size() && index >= kMinEntries) {
    a->mft.pop_back();
    if (a->refs.size() > a->mft.size())
      a->refs.resize(a->mft.size());
  } else {
    a->unusedEntries.push_back(index);
  }
}

void FreeChain(CArchive* a, uint32_t first) {
  uint32_t index = first;
  // Chains are checked at load and kept sound, so the walk ends; the bound
  // guards against a broken invariant all the same.
  for (size_t steps = 0; index && steps <= a->mft.size(); ++steps) {
    ASSERT(index >= INDEX_FIRST_FILE && index < a->mft.size());
    uint32_t next = a->mft[index].nextStream;
    FreeEntry(a, index);
    index = next;
  }
}

// ---------------------------------------------------------------------------
// Loading

bool ReadNow(CArchive* a, uint64_t offset, void* buffer, uint32_t bytes) {
  return a->io.readNow(a->user, offset, buffer, bytes);
}

bool IsUsed(const MftEntry& e) { return (e.flags & FLAG_ENTRY_USED) != 0; }
bool IsFirst(const MftEntry& e) {
  return (e.flags & (FLAG_ENTRY_USED | FLAG_FIRST_STREAM)) == (FLAG_ENTRY_USED | FLAG_FIRST_STREAM);
}

// Checks the file entries and drops, one file at a time, what breaks the
// rules of files, so that damage in one file's entries costs that file and no
// other. A file's chain must run from its first entry over used entries that
// are not first entries and belong to no other chain, hold each stream once,
// and each entry's trailer must lie within its data and its flags be known. A
// file that breaks these is dropped with its own entries only (two chains
// sharing entries are both dropped: neither can be trusted); unused entries
// that are not zero, and used entries outside every chain that link somewhere
// or are malformed, are cleared alone. Entries are cleared in memory only;
// their space is free because no kept entry owns it. Afterwards chains are
// disjoint and only first entries begin one.
//
// What the table as a whole answers for refuses it (false), so that an open
// rolls back to an older generation: a piece in use off the block grid or
// outside the file, a link out of the file entries' range, a chain that
// loops, pieces that overlap (found when the free space is rebuilt). Salvage,
// the last resort when no generation passes, drops the files these touch
// instead, so that one file's damage does not cost the whole archive.
bool CheckEntries(CArchive* a, bool salvage) {
  uint32_t count = (uint32_t)a->mft.size();
  auto placeOk = [a](const MftEntry& e) {
    return !e.size || (!(e.offset & (a->blockSize - 1)) && EndsWithin(e.offset, e.size, a->fileSize));
  };
  for (uint32_t i = 1; i < INDEX_FIRST_FILE; ++i) {
    if (!placeOk(a->mft[i]))
      return false;
  }
  // Faults of single used file entries; links out of range are not followed.
  std::vector<const char*> bad(count, nullptr);
  std::vector<uint8_t> linkOut(count, 0);
  for (uint32_t i = INDEX_FIRST_FILE; i < count; ++i) {
    const MftEntry& e = a->mft[i];
    if (!IsUsed(e))
      continue;
    uint32_t next = e.nextStream;
    linkOut[i] = next && (next < INDEX_FIRST_FILE || next >= count);
    if (!placeOk(e))
      bad[i] = "an entry's data lie off the block grid or outside the file";
    else if (linkOut[i])
      bad[i] = "an entry links outside the table";
    else if (e.flags & ~(FLAG_ENTRY_USED | FLAG_FIRST_STREAM))
      bad[i] = "an entry carries unknown flags";
    else if (e.extraBytes > e.size)
      bad[i] = "an entry's trailer is longer than its data";
    if (!salvage && (linkOut[i] || !placeOk(e)))
      return false;
  }
  if (!salvage) {
    // Loops, over every used entry's chain up to an unused entry. 0: not
    // visited, 1: on the walk under way, 2: its chain ends.
    std::vector<uint8_t> state(count, 0);
    std::vector<uint32_t> path;
    for (uint32_t i = INDEX_FIRST_FILE; i < count; ++i) {
      uint32_t at = i;
      while (at && state[at] == 0 && IsUsed(a->mft[at])) {
        state[at] = 1;
        path.push_back(at);
        at = a->mft[at].nextStream;
      }
      if (at && state[at] == 1)
        return false;
      for (uint32_t p : path)
        state[p] = 2;
      path.clear();
    }
  }

  std::vector<uint32_t> owner(count, 0);           // first entry of the chain holding the entry
  std::vector<const char*> fault(count, nullptr);  // per first entry
  for (uint32_t first = INDEX_FIRST_FILE; first < count; ++first) {
    if (!IsFirst(a->mft[first]))
      continue;
    owner[first] = first;
    const char* why = nullptr;
    uint32_t streams[8] = {};
    for (uint32_t at = first;;) {
      const MftEntry& e = a->mft[at];
      uint32_t bit = 1u << (e.stream & 31);
      if (!why)
        why = bad[at];
      if (!why && (streams[e.stream >> 5] & bit))
        why = "its chain holds a stream twice";
      streams[e.stream >> 5] |= bit;
      uint32_t next = e.nextStream;
      if (!next || linkOut[at])
        break;
      const MftEntry& n = a->mft[next];
      const char* end = nullptr;
      if (!IsUsed(n)) {
        end = "its chain links to an unused entry";
      } else if (next == first || owner[next] == first) {
        end = "its chain loops";
      } else if (n.flags & FLAG_FIRST_STREAM) {
        end = "its chain links to another file's first entry";
      } else if (owner[next]) {
        // The rest of the chain is the other file's too; both are dropped.
        end = "its chain shares entries with another file";
        if (!fault[owner[next]])
          fault[owner[next]] = end;
      }
      if (end) {
        why = why ? why : end;
        break;
      }
      owner[next] = first;
      at = next;
    }
    if (why && !fault[first])
      fault[first] = why;
  }

  // Clears the entries of faulted files and the faulty entries of no file.
  std::vector<uint8_t> dropped(count, 0);
  auto clear = [&](const std::vector<const char*>& stray) {
    for (uint32_t i = INDEX_FIRST_FILE; i < count; ++i) {
      if (IsFirst(a->mft[i]) && fault[i] && !dropped[i]) {
        dropped[i] = 1;
        a->dropped.push_back({i, true, fault[i], {}});
      }
    }
    for (uint32_t i = INDEX_FIRST_FILE; i < count; ++i) {
      MftEntry& e = a->mft[i];
      if (owner[i] && fault[owner[i]]) {
        e = MftEntry{};
      } else if (stray[i]) {
        a->dropped.push_back({i, false, stray[i], {}});
        e = MftEntry{};
      }
    }
  };
  std::vector<const char*> stray(count, nullptr);
  for (uint32_t i = INDEX_FIRST_FILE; i < count; ++i) {
    const MftEntry& e = a->mft[i];
    if (!IsUsed(e)) {
      if (!IsZeroEntry(e))
        stray[i] = "an unused entry is not zero";
    } else if (!owner[i]) {
      stray[i] = e.nextStream ? "an entry of no file links to another entry" : bad[i];
    }
  }
  clear(stray);
  if (!salvage)
    return true;

  // Pieces that overlap: every entry whose piece overlaps another's goes with
  // its file. (A piece overlaps an earlier one when it begins before the
  // furthest block-rounded end so far; marking it and the piece of that end
  // marks both sides of every overlap.)
  struct Piece {
    uint64_t offset, end;
    uint32_t index;
  };
  std::vector<Piece> pieces;
  for (uint32_t i = 1; i < count; ++i) {
    const MftEntry& e = a->mft[i];
    if (e.size)
      pieces.push_back({e.offset, RoundUp(a, e.offset + e.size), i});
  }
  std::sort(pieces.begin(), pieces.end(),
            [](const Piece& x, const Piece& y) { return x.offset != y.offset ? x.offset < y.offset : x.end < y.end; });
  std::fill(stray.begin(), stray.end(), nullptr);
  const char* overlap = "its data overlap other data";
  uint64_t furthest = 0;
  uint32_t furthestIndex = 0;
  for (const Piece& p : pieces) {
    if (p.offset < furthest) {
      for (uint32_t i : {p.index, furthestIndex}) {
        if (i < INDEX_FIRST_FILE)
          continue;  // a fixed piece: the free space rebuild refuses two of them
        if (owner[i] && !fault[owner[i]])
          fault[owner[i]] = overlap;
        else if (!owner[i])
          stray[i] = "an entry of no file overlaps other data";
      }
    }
    if (p.end > furthest) {
      furthest = p.end;
      furthestIndex = p.index;
    }
  }
  clear(stray);
  return true;
}

// Reads and checks the MFT at (offset, size); loads it into the archive and
// rebuilds the free space.
bool ArchiveReadMft(CArchive* a, uint64_t offset, uint32_t size, bool salvage, uint32_t* generation) {
  a->mft.clear();
  a->unusedEntries.clear();
  a->dropped.clear();
  if (size % MFT_ENTRY_BYTES || size / MFT_ENTRY_BYTES < kMinEntries || size > ARCHIVE_MAX_PIECE_BYTES ||
      !EndsWithin(offset, size, a->fileSize))
    return false;
  uint32_t count = size / MFT_ENTRY_BYTES;
  uint8_t* bytes = (uint8_t*)ALLOC(size);
  bool ok = ReadNow(a, offset, bytes, kMinEntries * MFT_ENTRY_BYTES);
  MftEntry desc = ParseEntry(bytes);
  MftEntry fixed[4];
  for (uint32_t i = 1; i < 4; ++i)
    fixed[i] = ParseEntry(bytes + i * MFT_ENTRY_BYTES);
  ok = ok && DescSignature(desc) == MFT_SIGNATURE && desc.size == 0 && DescCount(desc) == count;
  ok = ok && IsFixedEntry(fixed[1]) && IsFixedEntry(fixed[2]) && IsFixedEntry(fixed[3]);
  ok = ok && fixed[1].offset == 0 && fixed[1].size == ARCHIVE_HEADER_BYTES;
  ok = ok && fixed[3].offset == offset && fixed[3].size == size;
  if (ok && count > kMinEntries)
    ok = ReadNow(a, offset + kMinEntries * MFT_ENTRY_BYTES, bytes + kMinEntries * MFT_ENTRY_BYTES,
                 size - kMinEntries * MFT_ENTRY_BYTES);
  if (ok) {
    uint32_t crc = CrcCompute(0, bytes, 3 * MFT_ENTRY_BYTES);
    crc = CrcCompute(crc, bytes + 4 * MFT_ENTRY_BYTES, size - 4 * MFT_ENTRY_BYTES);
    ok = crc == fixed[3].crc;
  }
  if (ok) {
    a->mft.resize(count);
    for (uint32_t i = 0; i < count; ++i)
      a->mft[i] = ParseEntry(bytes + i * MFT_ENTRY_BYTES);
  }
  FREE(bytes);
  if (!ok)
    return false;

  ok = CheckEntries(a, salvage);
  if (ok) {
    for (uint32_t i = INDEX_FIRST_FILE; i < count; ++i) {
      if (!(a->mft[i].flags & FLAG_ENTRY_USED))
        a->unusedEntries.push_back(i);
    }
    // The most recently freed index is taken first: start with the lowest.
    std::reverse(a->unusedEntries.begin(), a->unusedEntries.end());
    ok = RebuildFreeSpace(a);
  }
  if (!ok) {
    a->mft.clear();
    a->unusedEntries.clear();
    return false;
  }
  *generation = DescGeneration(desc);
  return true;
}

bool IsFileEntry(const CArchive* a, uint32_t index) {
  return index >= INDEX_FIRST_FILE && index < a->mft.size() &&
         (a->mft[index].flags & (FLAG_ENTRY_USED | FLAG_FIRST_STREAM)) == (FLAG_ENTRY_USED | FLAG_FIRST_STREAM);
}

bool ArchiveBuildDirectory(CArchive* a) {
  ClearDirectory(a);
  const MftEntry& dir = a->mft[INDEX_DIRECTORY];
  if (dir.size % 8 || dir.size > ARCHIVE_MAX_PIECE_BYTES)
    return false;
  uint8_t* bytes = (uint8_t*)ALLOC(dir.size);
  bool ok = ReadNow(a, dir.offset, bytes, dir.size) && CrcCompute(0, bytes, dir.size) == dir.crc;
  if (ok) {
    uint32_t count = dir.size / 8;
    a->slots.resize(count);
    for (uint32_t i = 0; i < count; ++i)
      a->slots[i] = {Get32(bytes + 8 * i), Get32(bytes + 8 * i + 4)};
  }
  FREE(bytes);
  if (!ok)
    return false;

  // Slots naming no file entry are mended away (logged once per index); the
  // names of files that the MFT check dropped go with the file's own line.
  std::vector<uint32_t> stale;
  std::map<uint32_t, DroppedEntry*> droppedFiles;
  for (DroppedEntry& d : a->dropped) {
    if (d.file)
      droppedFiles[d.index] = &d;
  }
  for (uint32_t i = 0; i < a->slots.size(); ++i) {
    DirSlot& s = a->slots[i];
    if (s.fileId && (int32_t)s.index > 0 && !IsFileEntry(a, s.index)) {
      auto drop = droppedFiles.find(s.index);
      if (drop != droppedFiles.end())
        drop->second->ids.push_back(s.fileId);
      else
        stale.push_back(s.index);
    }
    if (!s.fileId || (int32_t)s.index <= 0 || !IsFileEntry(a, s.index)) {
      s = {0, 0};
      a->freeSlots.push_back(i);
    }
  }
  std::sort(stale.begin(), stale.end());
  stale.erase(std::unique(stale.begin(), stale.end()), stale.end());
  for (uint32_t index : stale)
    LogMsg(2, "Entry %u exists in directory but not mft", index);
  std::reverse(a->freeSlots.begin(), a->freeSlots.end());
  while (!a->slots.empty() && !a->slots.back().fileId) {
    a->slots.pop_back();
  }
  a->freeSlots.erase(std::remove_if(a->freeSlots.begin(), a->freeSlots.end(),
                                    [a](uint32_t s) { return s >= a->slots.size(); }),
                     a->freeSlots.end());

  for (uint32_t i = 0; i < a->slots.size(); ++i) {
    if (!a->slots[i].fileId)
      continue;
    if (DirFind(a, a->slots[i].fileId) >= 0) {
      ClearDirectory(a);
      return false;
    }
    DirEnter(a, i);
  }
  for (uint32_t i = INDEX_FIRST_FILE; i < a->mft.size(); ++i) {
    if (IsFileEntry(a, i) && !a->refs[i].refs) {
      LogMsg(2, "Entry %u exists in mft but not directory", i);
      FreeChain(a, i);
    }
  }
  return true;
}

// Loads the MFT at (offset, size) and its directory.
bool LoadMftAndDirectory(CArchive* a, uint64_t offset, uint32_t size, uint32_t* generation, bool salvage = false) {
  ClearDirectory(a);
  if (!ArchiveReadMft(a, offset, size, salvage, generation))
    return false;
  bool anyFile = false;
  for (uint32_t i = INDEX_FIRST_FILE; i < a->mft.size() && !anyFile; ++i)
    anyFile = (a->mft[i].flags & FLAG_ENTRY_USED) != 0;
  ClearDirectory(a);
  if (!anyFile)
    return true;
  const MftEntry& dir = a->mft[INDEX_DIRECTORY];
  if (!dir.size || dir.extraBytes || !ArchiveBuildDirectory(a)) {
    a->mft.clear();
    a->unusedEntries.clear();
    ClearDirectory(a);
    return false;
  }
  return true;
}

void Progress(CArchive* a, unsigned done, unsigned total) {
  if (a->progress)
    a->progress(done, total, a->progressUser);
}

unsigned MiBUnits(uint64_t bytes) {
  return (unsigned)((bytes + kRepairBufferBytes - 1) / kRepairBufferBytes);
}

// Drops the file that the entry belongs to (or the orphan entry alone).
// pred[i] is the entry whose link names i (chains are disjoint, so dropping
// one file leaves the others' predecessors as they were).
void DropFileOf(CArchive* a, uint32_t index, const std::vector<uint32_t>& pred) {
  uint32_t first = index;
  for (size_t steps = 0; pred[first] && steps < a->mft.size(); ++steps)
    first = pred[first];
  if (!(a->mft[first].flags & FLAG_FIRST_STREAM)) {
    // An orphan: nothing names it, so free it on its own.
    FreeEntry(a, index);
    return;
  }
  if (a->refs.size() > first && a->refs[first].refs) {
    // Removing the last name frees the chain, which may shrink the MFT (and
    // the per-index table with it) below the first entry.
    while (first < a->refs.size() && a->refs[first].refs)
      DirRemove(a, a->refs[first].head, true);
  } else {
    FreeChain(a, first);
  }
}

// Searches the file for the newest MFT that loads and loads it. A generation
// whose table answers as a whole for damage is passed over for an older one;
// only when none loads is the newest one whose files can be salvaged taken.
bool SearchMft(CArchive* a, uint8_t* buffer, unsigned* done, unsigned total) {
  struct Best {
    bool found = false;
    uint64_t offset = 0;
    uint32_t size = 0, generation = 0;
    void Offer(uint64_t o, uint32_t s, uint32_t g) {
      if (!found || (g != generation && (int32_t)(g - generation) > 0))
        *this = {true, o, s, g};
    }
  } best, salvaged;
  // What is loaded now: every attempt replaces it.
  bool stateOk = false, stateSalvaged = false;
  uint64_t stateOffset = 0;
  for (uint64_t base = 0; base < a->fileSize; base += kRepairBufferBytes) {
    Progress(a, (*done)++, total);
    uint32_t bytes = (uint32_t)std::min<uint64_t>(kRepairBufferBytes, a->fileSize - base);
    if (!ReadNow(a, base, buffer, bytes))
      continue;
    for (uint32_t at = 0; at + MFT_ENTRY_BYTES <= bytes; at += a->blockSize) {
      if (Get32(buffer + at) != MFT_SIGNATURE || Get32(buffer + at + 8) != 0)
        continue;
      uint32_t count = Get32(buffer + at + 12);
      if (count < kMinEntries || count > ARCHIVE_MAX_PIECE_BYTES / MFT_ENTRY_BYTES)
        continue;
      uint32_t generation;
      uint32_t size = count * MFT_ENTRY_BYTES;
      stateOffset = base + at;
      stateSalvaged = false;
      stateOk = LoadMftAndDirectory(a, base + at, size, &generation);
      if (stateOk) {
        best.Offer(base + at, size, generation);
      } else if (!best.found) {
        stateSalvaged = true;
        stateOk = LoadMftAndDirectory(a, base + at, size, &generation, true);
        if (stateOk)
          salvaged.Offer(base + at, size, generation);
      }
    }
  }
  const Best& take = best.found ? best : salvaged;
  bool salvage = !best.found;
  bool ok = take.found;
  if (ok && !(stateOk && stateOffset == take.offset && stateSalvaged == salvage)) {
    uint32_t generation;
    ok = LoadMftAndDirectory(a, take.offset, take.size, &generation, salvage);
  }
  if (!ok) {
    a->mft.clear();
    ClearDirectory(a);
    return false;
  }
  a->header.mftOffset = take.offset;
  a->header.mftSize = take.size;
  return true;
}

void BeginModify(CArchive* a);

// Searches the file for the newest MFT (when none is loaded), then checks the
// CRC of every stream and drops the files that fail.
bool Repair(CArchive* a, bool loaded) {
  // Files shorter than a piece need no more than their own size.
  uint8_t* buffer = (uint8_t*)ALLOC((size_t)std::min<uint64_t>(kRepairBufferBytes, a->fileSize + 1));
  unsigned scanUnits = loaded ? 0 : MiBUnits(a->fileSize);
  unsigned checkUnits = std::max(10u, MiBUnits(a->fileSize));
  unsigned total = scanUnits + checkUnits;
  unsigned done = 0;

  if (!loaded && !SearchMft(a, buffer, &done, total)) {
    FREE(buffer);
    return false;
  }

  // Check every stream.
  std::vector<uint32_t> pred(a->mft.size(), 0);
  for (uint32_t i = INDEX_FIRST_FILE; i < a->mft.size(); ++i) {
    const MftEntry& e = a->mft[i];
    if ((e.flags & FLAG_ENTRY_USED) && e.nextStream)
      pred[e.nextStream] = i;
  }
  unsigned checkDone = 0;
  uint32_t count = (uint32_t)a->mft.size();
  for (uint32_t i = INDEX_FIRST_FILE; i < a->mft.size(); ++i) {
    if ((uint64_t)i * 65536 / count >= (uint64_t)checkDone * 65536 / checkUnits && checkDone < checkUnits) {
      Progress(a, done++, total);
      ++checkDone;
    }
    const MftEntry e = a->mft[i];
    if (!(e.flags & FLAG_ENTRY_USED))
      continue;
    uint32_t crc = 0;
    bool readable = true;
    if (e.size && EndsWithin(e.offset, e.size, a->fileSize)) {
      for (uint32_t at = 0; at < e.size && readable;) {
        uint32_t bytes = (uint32_t)std::min<uint64_t>(std::min<uint64_t>(kRepairBufferBytes, a->fileSize + 1), e.size - at);
        readable = ReadNow(a, e.offset + at, buffer, bytes);
        crc = CrcCompute(crc, buffer, bytes);
        at += bytes;
      }
    }
    if (!readable || crc != e.crc)
      DropFileOf(a, i, pred);
  }
  FREE(buffer);
  Progress(a, total, total);
  return true;
}

// Logs what the MFT check dropped; a badly damaged table is summed up after
// the first lines rather than flooding the log.
void LogDropped(const CArchive* a) {
  constexpr unsigned kMaxLines = 64;
  unsigned lines = 0, more = 0;
  auto line = [&]() { return lines < kMaxLines ? ++lines : (++more, 0u); };
  for (const DroppedEntry& d : a->dropped) {
    if (!d.file) {
      if (line())
        LogMsg(2, "Cleared damaged mft entry %u: %s", d.index, d.why);
    } else if (d.ids.empty()) {
      if (line())
        LogMsg(2, "Dropped damaged file at mft entry %u: %s", d.index, d.why);
    }
    for (uint32_t id : d.ids) {
      if (line())
        LogMsg(2, "Dropped damaged file %u (mft entry %u): %s", id, d.index, d.why);
    }
  }
  if (more)
    LogMsg(2, "%u more damaged files and entries dropped from the archive", more);
}

bool ArchiveLoad(CArchive* a) {
  if (a->fileSize < ARCHIVE_HEADER_BYTES)
    return false;
  uint8_t bytes[ARCHIVE_HEADER_BYTES];
  if (!ReadNow(a, 0, bytes, ARCHIVE_HEADER_BYTES))
    return false;
  Header& h = a->header;
  h.magic = Get32(bytes);
  h.headerSize = Get32(bytes + 4);
  h.blockSize = Get32(bytes + 8);
  h.crc = Get32(bytes + 12);
  h.mftOffset = Get64(bytes + 16);
  h.mftSize = Get32(bytes + 24);
  h.flags = Get32(bytes + 28);
  a->headerValid = h.magic == ARCHIVE_MAGIC && h.headerSize >= ARCHIVE_HEADER_BYTES && IsPowerOfTwo(h.blockSize) &&
                   h.blockSize <= 65536 && CrcCompute(0, bytes, 12) == h.crc;
  bool check = false;
  bool loaded = false;
  if (a->headerValid) {
    a->blockSize = h.blockSize;
    check = !EndsWithin(h.mftOffset, h.mftSize, a->fileSize) || (h.flags & HEADER_FLAG_VERIFY);
    h.flags &= ~(HEADER_FLAG_MODIFYING | HEADER_FLAG_VERIFY);
    uint32_t generation;
    if (h.mftSize)
      loaded = LoadMftAndDirectory(a, h.mftOffset, h.mftSize, &generation);
    if (loaded && !check) {
      LogDropped(a);
      // Take the dropped entries out of the archive on disk too, as a repair
      // does, so that the next open finds it sound.
      if (a->writable && !a->dropped.empty()) {
        BeginModify(a);
        ArchiveCommit(a);
      }
      return true;
    }
  } else {
    // A damaged header does not make the data behind it worthless: search the
    // file as for a damaged MFT, with the block size this program writes.
    a->blockSize = ARCHIVE_DEFAULT_BLOCK;
  }
  LogMsg(1, "Repairing corrupt archive");
  if (!Repair(a, loaded))
    return false;
  LogDropped(a);
  if (!a->headerValid) {
    uint64_t mftOffset = a->header.mftOffset;
    uint32_t mftSize = a->header.mftSize;
    a->header = Header{};
    a->header.mftOffset = mftOffset;
    a->header.mftSize = mftSize;
    MakeHeader(a, 0);
    // Rewrite the whole header, still naming the MFT that was found.
    if (a->writable) {
      uint8_t header[ARCHIVE_HEADER_BYTES];
      StoreHeader(header, a->header);
      if (!a->io.writeNow(a->user, 0, header, ARCHIVE_HEADER_BYTES))
        Fail(a, "header write");
    }
  }
  if (a->writable && !a->failed) {
    BeginModify(a);
    ArchiveCommit(a);
  }
  return true;
}

bool CreateArchive(CArchive* a) {
  a->blockSize = ARCHIVE_DEFAULT_BLOCK;
  a->mft.assign(kMinEntries, MftEntry{});
  a->unusedEntries.clear();
  SetDescriptor(&a->mft[INDEX_DESCRIPTOR], 0, kMinEntries);
  for (uint32_t i : {INDEX_HEADER, INDEX_MFT, INDEX_DIRECTORY})
    a->mft[i].flags = FLAG_ENTRY_USED | FLAG_FIRST_STREAM;
  a->fileSize = 0;
  RebuildFreeSpace(a);
  a->header = Header{};
  MakeHeader(a, HEADER_FLAG_MODIFYING);
  ArchiveAllocSpace(a, INDEX_HEADER, ARCHIVE_HEADER_BYTES, 0, 0);
  uint8_t header[ARCHIVE_HEADER_BYTES];
  StoreHeader(header, a->header);
  if (!a->io.writeNow(a->user, 0, header, ARCHIVE_HEADER_BYTES))
    return false;
  ClearDirectory(a);
  a->dirty = true;
  ArchiveCommit(a);
  return !a->failed;
}

// ---------------------------------------------------------------------------
// Changes

void BeginModify(CArchive* a) {
  a->dirty = true;
  if (a->writeState == STATE_READY) {
    ASSERT(!(a->header.flags & HEADER_FLAG_MODIFYING));
    a->header.flags |= HEADER_FLAG_MODIFYING;
    WriteHeaderTail(a);
  }
}

void CommitIfReady(CArchive* a) {
  if (a->writeState == STATE_READY && a->autoCommit && a->dirty && !a->failed)
    ArchiveCommit(a);
}

bool CanChange(CArchive* a) {
  ASSERT(a->writable);
  return !a->failed;
}

}  // namespace

// ---------------------------------------------------------------------------
// Interface

bool ArchiveOpen(uint64_t fileSize, bool writable, const ArchiveIo* io, ArchiveProgressProc progress,
                 void* progressUser, void* user, CArchive** archive) {
  ASSERT(io && io->readNow && io->readAsync && archive);
  if (writable)
    ASSERT(io->writeNow && io->writeAsync && io->flushAsync && io->queueNotify);
  *archive = nullptr;
  CArchive* a = new CArchive;
  a->io = *io;
  a->user = user;
  a->progress = progress;
  a->progressUser = progressUser;
  a->fileSize = fileSize;
  a->writable = writable;
  if (!ArchiveLoad(a)) {
    if (!writable || !CreateArchive(a)) {
      delete a;
      return false;
    }
  }
  *archive = a;
  return true;
}

uint32_t ArchiveStreamExists(CArchive* a, uint32_t fileId, unsigned stream) {
  int32_t n = DirFind(a, fileId);
  if (n < 0)
    return 0;
  uint32_t index = a->nodes[n].index;
  for (size_t steps = 0; index && steps < a->mft.size(); ++steps) {
    if (a->mft[index].stream == stream)
      return index;
    index = a->mft[index].nextStream;
  }
  return 0;
}

bool ArchiveOpenStream(CArchive* a, uint32_t fileId, unsigned stream, uint32_t* index, uint32_t* bytes,
                       uint32_t* extraBytes) {
  uint32_t i = ArchiveStreamExists(a, fileId, stream);
  *index = i;
  *bytes = i ? a->mft[i].size : 0;
  *extraBytes = i ? a->mft[i].extraBytes : 0;
  return i != 0;
}

bool ArchiveReadStream(CArchive* a, uint32_t index, void* buffer, uint32_t* crc) {
  ASSERT(index >= INDEX_FIRST_FILE && index < a->mft.size());
  const MftEntry& e = a->mft[index];
  *crc = e.crc;
  if (!e.size)
    return true;
  return a->io.readAsync(a->user, e.offset, buffer, e.size);
}

bool ArchiveGetIdRange(CArchive* a, uint32_t fileId, uint32_t* lowest, uint32_t* highest) {
  *lowest = *highest = 0;
  int32_t n = DirFind(a, fileId);
  if (n < 0)
    return false;
  uint32_t low = UINT32_MAX, high = 0;
  for (int32_t m = a->refs[a->nodes[n].index].head; m >= 0; m = a->nodes[m].nextSame) {
    low = std::min(low, a->nodes[m].fileId);
    high = std::max(high, a->nodes[m].fileId);
  }
  *lowest = low;
  *highest = high;
  return true;
}

void ArchiveEnumerate(CArchive* a, std::vector<ArchiveEnumRecord>* records) {
  for (int32_t head : a->buckets) {
    for (int32_t n = head; n >= 0; n = a->nodes[n].nextBucket) {
      uint32_t index = a->nodes[n].index;
      if (a->refs[index].head != n)
        continue;  // the file is visited at the first of its names
      uint32_t low, high;
      ArchiveGetIdRange(a, a->nodes[n].fileId, &low, &high);
      for (size_t steps = 0; index && steps < a->mft.size(); ++steps) {
        const MftEntry& e = a->mft[index];
        ArchiveEnumRecord r{};
        r.offset = e.offset;
        r.bytes = e.size;
        r.stream = e.stream;
        r.lowId = low;
        r.highId = high;
        records->push_back(r);
        index = e.nextStream;
      }
    }
  }
}

uint64_t ArchiveClose(CArchive* a) {
  uint64_t end = a->usedEnd;
  delete a;
  return end;
}

uint32_t ArchiveWriteStream(CArchive* a, uint32_t fileId, unsigned stream, const void* data, uint32_t bytes,
                            uint32_t extraBytes) {
  ASSERT(fileId && stream < 256 && extraBytes <= bytes && extraBytes <= 0xFFFF && (data || !bytes));
  if (!CanChange(a))
    return 0;
  if (!a->dirty)
    BeginModify(a);
  uint32_t index;
  int32_t n = DirFind(a, fileId);
  if (n < 0) {
    index = NewEntry(a);
    a->mft[index].flags = FLAG_ENTRY_USED | FLAG_FIRST_STREAM;
    a->mft[index].stream = (uint8_t)stream;
    DirAdd(a, fileId, index);
  } else {
    uint32_t first = a->nodes[n].index;
    index = ArchiveStreamExists(a, fileId, stream);
    if (!index) {
      index = NewEntry(a);
      MftEntry& e = a->mft[index];
      e.flags = FLAG_ENTRY_USED;
      e.stream = (uint8_t)stream;
      e.nextStream = a->mft[first].nextStream;
      a->mft[first].nextStream = index;
    }
  }
  uint32_t crc = bytes ? CrcCompute(0, data, bytes) : 0;
  uint64_t offset = ArchiveAllocSpace(a, index, bytes, extraBytes, crc);
  if (bytes && !a->io.writeAsync(a->user, offset, data, bytes)) {
    Fail(a, "stream write");
    return 0;
  }
  CommitIfReady(a);
  return a->failed ? 0 : index;
}

bool ArchiveDelete(CArchive* a, uint32_t fileId) {
  if (!CanChange(a))
    return false;
  int32_t n = DirFind(a, fileId);
  if (n < 0)
    return false;
  DirRemove(a, n, true);
  if (!a->dirty)
    BeginModify(a);
  CommitIfReady(a);
  return true;
}

bool ArchiveLink(CArchive* a, uint32_t linkFileId, uint32_t existingFileId) {
  ASSERT(linkFileId);
  if (!CanChange(a))
    return false;
  int32_t existing = DirFind(a, existingFileId);
  if (existing < 0)
    return false;
  if (linkFileId == existingFileId)
    return true;
  uint32_t index = a->nodes[existing].index;
  int32_t old = DirFind(a, linkFileId);
  if (old >= 0)
    DirRemove(a, old, true);
  DirAdd(a, linkFileId, index);
  if (!a->dirty)
    BeginModify(a);
  CommitIfReady(a);
  return true;
}

void ArchiveSetAutoCommit(CArchive* a, bool on) {
  a->autoCommit = on;
  if (a->dirty && a->writeState == STATE_READY && !a->failed)
    ArchiveCommit(a);
}

void ArchiveMarkVerify(CArchive* a) {
  if (!a->writable || a->failed)
    return;
  a->header.flags |= HEADER_FLAG_VERIFY;
  if (a->writeState == STATE_READY)
    WriteHeaderTail(a);
}

void ArchiveCommit(CArchive* a) {
  ASSERT(a->writable);
  if (a->failed)
    return;
  ASSERT(a->dirty && a->writeState == STATE_READY && (a->header.flags & HEADER_FLAG_MODIFYING));
  a->dirty = false;
  a->committed = true;
  a->committedFrees.insert(a->committedFrees.end(), a->pendingFrees.begin(), a->pendingFrees.end());
  a->pendingFrees.clear();

  // Directory.
  uint32_t dirBytes = (uint32_t)a->slots.size() * 8;
  uint8_t* dir = (uint8_t*)ALLOC(dirBytes);
  for (size_t i = 0; i < a->slots.size(); ++i) {
    Put32(dir + 8 * i, a->slots[i].fileId);
    Put32(dir + 8 * i + 4, a->slots[i].index);
  }
  uint64_t dirOffset = ArchiveAllocSpace(a, INDEX_DIRECTORY, dirBytes, 0, dirBytes ? CrcCompute(0, dir, dirBytes) : 0);
  bool ok = !dirBytes || a->io.writeAsync(a->user, dirOffset, dir, dirBytes);
  FREE(dir);

  // MFT: entry 3 is left out of its own CRC.
  uint32_t count = (uint32_t)a->mft.size();
  uint32_t generation = DescGeneration(a->mft[INDEX_DESCRIPTOR]) + 1;
  if (!generation)
    generation = 1;
  SetDescriptor(&a->mft[INDEX_DESCRIPTOR], generation, count);
  uint32_t mftBytes = count * MFT_ENTRY_BYTES;
  uint8_t* mft = (uint8_t*)ALLOC(mftBytes);
  for (uint32_t i = 0; i < count; ++i)
    StoreEntry(mft + i * MFT_ENTRY_BYTES, a->mft[i]);
  uint32_t crc = CrcCompute(0, mft, 3 * MFT_ENTRY_BYTES);
  crc = CrcCompute(crc, mft + 4 * MFT_ENTRY_BYTES, mftBytes - 4 * MFT_ENTRY_BYTES);
  uint64_t mftOffset = ArchiveAllocSpace(a, INDEX_MFT, mftBytes, 0, crc);
  StoreEntry(mft + INDEX_MFT * MFT_ENTRY_BYTES, a->mft[INDEX_MFT]);
  ok = ok && a->io.writeAsync(a->user, mftOffset, mft, mftBytes);
  FREE(mft);

  a->header.mftOffset = mftOffset;
  a->header.mftSize = mftBytes;
  a->writeState = STATE_MFT_WRITTEN;
  ok = ok && a->io.flushAsync(a->user);
  if (!ok)
    Fail(a, "commit");
}

void ArchiveWriteStep(CArchive* a, uint32_t code, bool succeeded) {
  if (a->failed)
    return;
  if (!succeeded) {
    // Whatever failed, the header must not name anything written since the
    // last commit, and nothing the previous generation uses may be reused.
    Fail(a, "commit");
    return;
  }
  if (a->writeState == STATE_MFT_WRITTEN && code == ARCHIVE_NOTIFY_FLUSH) {
    WriteHeaderTail(a);
    a->writeState = STATE_HEADER_WRITTEN;
    if (a->failed)
      return;
    if (!a->io.flushAsync(a->user) || !a->io.queueNotify(a->user))
      Fail(a, "commit");
  } else if (a->writeState == STATE_HEADER_WRITTEN && code == ARCHIVE_NOTIFY_QUEUE) {
    ReleaseCommittedFrees(a);
    a->writeState = STATE_READY;
    if (!a->dirty) {
      a->header.flags &= ~HEADER_FLAG_MODIFYING;
      WriteHeaderTail(a);
    } else if (a->autoCommit) {
      ArchiveCommit(a);
    }
  }
}

uint32_t ArchiveGetGeneration(const CArchive* a) { return DescGeneration(a->mft[INDEX_DESCRIPTOR]); }
bool ArchiveIsWritable(const CArchive* a) { return a->writable; }
bool ArchiveHasFailed(const CArchive* a) { return a->failed; }
bool ArchiveNeedsCommit(const CArchive* a) { return a->writable && a->dirty && !a->failed; }
bool ArchiveIsReady(const CArchive* a) { return a->writeState == STATE_READY; }
bool ArchiveWasCommitted(const CArchive* a) { return a->committed; }
bool ArchiveEntryInUse(const CArchive* a, uint32_t index) {
  return index >= INDEX_FIRST_FILE && index < a->mft.size() && (a->mft[index].flags & FLAG_ENTRY_USED);
}

bool ArchiveParseTrailer(const uint8_t* trailer, uint32_t bytes, bool* hasSize, uint32_t* size) {
  *hasSize = false;
  *size = 0;
  uint32_t at = 0;
  while (at < bytes) {
    if (bytes - at < 4)
      return false;
    uint32_t length = Get16(trailer + at);
    uint32_t type = Get16(trailer + at + 2);
    // A record shorter than its own head would never advance the walk.
    if (length < 4 || length > bytes - at)
      return false;
    if (type == TRAILER_UNCOMPRESSED_SIZE) {
      if (length != TRAILER_SIZE_RECORD_BYTES || *hasSize)
        return false;
      *hasSize = true;
      *size = Get32(trailer + at + 4);
    } else if (type >= 0x8000) {
      return false;
    }
    at += length;
  }
  return true;
}
