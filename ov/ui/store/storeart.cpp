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

CHashTable<StoreArtNode, &StoreArtNode::link>& Table() {
  static CHashTable<StoreArtNode, &StoreArtNode::link> table;
  return table;
}
uint32_t s_openFiles;

// A 32-bit mix of the file id (ids are dense: the low bits alone would
// crowd the slots).
uint32_t HashId(uint32_t id) {
  id ^= id >> 16;
  id *= 0x7FEB352Du;
  id ^= id >> 15;
  id *= 0x846CA68Bu;
  id ^= id >> 16;
  return id;
}

StoreArtNode* Find(uint32_t fileId, uint32_t hash) {
  for (StoreArtNode* n = Table().FindFirst(hash); n; n = Table().FindNext(n))
    if (n->fileId == fileId)
      return n;
  return nullptr;
}

void RequestArt(uint32_t fileId) {
  if (fileId)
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
