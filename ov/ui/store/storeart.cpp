// The store's art cache: nodes in the base hash table, keyed by file id.
#include "ov/ui/store/storeart.h"

#include "base/rtl/exe/file.h"
#include "base/rtl/hash.h"
#include "engine/frame/frame.h"
#include "ov/download/dnapi.h"
#include "ov/ui/store/storecart.h"

namespace {

struct StoreArtNode {
  uint32_t  fileId;
  HFile     file;
  uint32_t  ready;
  CHashLink link;
};

// Both categories' art is a few hundred files: slots for them from the
// start, so that a lookup seldom walks a chain.
constexpr uint32_t ART_SLOTS = 1024;

// The base hash table with a lookup of its own: the hash is a bijection of
// the file id, so an equal hash is the same file and the node needs no
// second comparison; the link is reached at its compile-time place.
class ArtTable : public CHashTable<StoreArtNode, &StoreArtNode::link> {
 public:
  StoreArtNode* FindHash(uint32_t hash) const {
    if (!m_slotMask)
      return nullptr;
    const CListBase& slot = m_slotListArray[hash & m_slotMask];
    for (void* n = slot.ListHead(); n; n = slot.ListNext(n)) {
      StoreArtNode* node = static_cast<StoreArtNode*>(n);
      if (node->link.m_hash == hash)
        return node;
    }
    return nullptr;
  }
};

ArtTable s_table;
inline ArtTable& Table() { return s_table; }
uint32_t s_openFiles;

// The file id times an odd constant: a bijection of 32-bit values, and on
// the low bits the table indexes by, so dense ids spread over the slots, for
// one multiplication.
inline uint32_t HashId(uint32_t id) { return id * 0x9E3779B1u; }

inline StoreArtNode* Find(uint32_t fileId, uint32_t hash) {
  StoreArtNode* node = Table().FindHash(hash);
  ASSERT(!node || node->fileId == fileId);
  return node;
}

// The prefetch's step: a ready file costs one lookup.
inline void RequestArt(uint32_t fileId) {
  if (!fileId)
    return;
  const StoreArtNode* node = Find(fileId, HashId(fileId));
  if (!node || !node->ready)
    StoreArtRequest(fileId, false);
}

}  // namespace

bool StoreArtRequest(uint32_t fileId, bool /*closeWhenReady*/) {
  if (!fileId)
    return false;
  const uint32_t hash = HashId(fileId);
  StoreArtNode*  node = Find(fileId, hash);
  if (!node) {
    DownloadRequestFiles(1, &fileId, 16);
    if (!Table().Head())
      Table().SetSlotCount(ART_SLOTS);
    node = new StoreArtNode{fileId, nullptr, 0, {}};
    Table().Add(node, hash);
  }
  if (node->ready)
    return true;
  if (!node->file) {
    node->file = FileOpenId(fileId, FILE_OPEN_READ, nullptr);
    if (!node->file)
      return false;
    ++s_openFiles;
  }
  if (!FileIsReadComplete(node->file))
    return false;
  node->ready = 1;
  // Once read, a file is closed whoever asked: the ready mark is all the
  // pages need, and the prefetch would otherwise keep every file and its
  // read buffer open until the store closes.
  FileClose(node->file);
  node->file = nullptr;
  --s_openFiles;
  uint32_t id = fileId;
  FrameBroadcastMessage(STORE_MSG_ART_READY, &id, nullptr);
  return true;
}

bool StoreArtIsReady(uint32_t fileId) { return StoreArtRequest(fileId, true); }

void StoreArtPrefetchCategory(const ConstStoreCategory* category, uint32_t region) {
  if (!category || !category->first)
    return;
  for (const ConstStoreProduct* const* p = category->first; p <= category->last; ++p) {
    if ((*p)->region != region && (*p)->region != 0)
      continue;
    RequestArt((*p)->image);
    for (uint32_t art : (*p)->art)
      RequestArt(art);
  }
}

void StoreArtClear() {
  while (StoreArtNode* node = Table().Head()) {
    Table().Remove(node);
    if (node->file) {
      FileClose(node->file);
      --s_openFiles;
    }
    delete node;
  }
}

uint32_t StoreArtOpenFiles() { return s_openFiles; }
