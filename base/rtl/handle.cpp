// Typed handles.
#include "base/rtl/handle.h"

#include "base/os/critsect.h"
#include "base/rtl/err.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"

namespace {

// Hands out records that each hold one counted reference on an object, and checks them on use.
// HandleCreate takes the reference and then a record; Release drops the reference, deletes the
// object at zero and gives the record back. The free lists, chunks and counters are shared by the
// whole process and guarded by s_lock, while reference counts change atomically outside it. Chunks
// are freed together, when the last record in use is closed.
struct HandleChunk {
  HandleRec rec[HANDLE_CHUNK_RECORDS];
  HandleChunk* next;
};

constexpr uint32_t FREE_KEY = 0xFFFFFFFF;

}  // namespace

// Closed records go to the current list while new handles come from the
// other; the lists change roles only when the other runs dry.
static CStaticCritSect s_lock;
static HandleRec* s_freeList[2];
static unsigned s_current;
static HandleChunk* s_chunks;
static uint32_t s_allocCount;
static uint32_t s_chunkCount;

CHandleObject::~CHandleObject() { ASSERT(!m_refCount); }

static HandleRec* Pop(unsigned list) {
  HandleRec* rec = s_freeList[list];
  if (rec)
    s_freeList[list] = rec->nextFree;
  return rec;
}

// nextFree shares storage with typeName, so a record loses its type name here.
static void Push(unsigned list, HandleRec* rec) {
  rec->nextFree = s_freeList[list];
  s_freeList[list] = rec;
}

static HandleRec* AllocRecord() {
  CCritSectScope scope(&s_lock);
  HandleRec* rec = Pop(s_current ^ 1);
  if (!rec) {
    s_current ^= 1;
    rec = Pop(s_current ^ 1);
  }
  if (!rec) {
    // Both lists are empty here, so every record is in use: the 257th handle finds 256 allocated
    // and one chunk.
    ASSERT(s_allocCount == s_chunkCount * marrsize(HandleChunk, rec));
    ++s_chunkCount;
    HandleChunk* chunk = static_cast<HandleChunk*>(MemAlloc(sizeof(HandleChunk), 0, "base/rtl/list", 584));
    chunk->next = s_chunks;
    s_chunks = chunk;
    // Pushing from 255 down to 1 makes the records pop in ascending order; record 0 goes straight
    // to the caller.
    for (unsigned i = HANDLE_CHUNK_RECORDS - 1; i >= 1; --i) {
      chunk->rec[i].object = nullptr;
      chunk->rec[i].accessKey = FREE_KEY;
      Push(s_current ^ 1, &chunk->rec[i]);
    }
    rec = &chunk->rec[0];
  }
  ++s_allocCount;
  ASSERT(s_allocCount);
  return rec;
}

// A new object has count 0, so its first handle brings it to 1 and from then on decides its
// lifetime.
HandleRec* HandleCreate(CHandleObject* object, const char* typeName, uint32_t accessKey) {
  ASSERT(object);
  __atomic_add_fetch(&object->m_refCount, 1, __ATOMIC_SEQ_CST);
  HandleRec* rec = AllocRecord();
  rec->object = object;
  rec->typeName = typeName;
  rec->accessKey = accessKey;
  return rec;
}

CHandleObject* HandleGetObject(HandleRec* rec, uint32_t accessKey) {
  if (!rec)
    return nullptr;
  ASSERT(rec->object);
  // Only a record key of 0 matches anything; a caller passing 0 for a tagged record still fails.
  if (rec->accessKey && rec->accessKey != accessKey) {
    char text[80];
    StrPrintfA(text, sizeof(text), "accessKey (0x%x) != rec->accessKey (0x%x),  recObject (0x%zx)", accessKey,
               rec->accessKey, (size_t)rec->object);
    ErrAssert(text, __FILE__, __LINE__);
  }
  return rec->object;
}

HandleRec* HandleDuplicate(HandleRec* handle) {
  ASSERT(handle);
  HandleRec* rec = handle;
  ASSERT(rec->object);
  return HandleCreate(rec->object, rec->typeName, rec->accessKey);
}

static void Release(HandleRec* rec) {
  ASSERT(rec->object);
  CHandleObject* object = rec->object;
  int32_t prevCount = __atomic_fetch_sub(&object->m_refCount, 1, __ATOMIC_SEQ_CST);
  ASSERT(prevCount);
  // The delete runs outside the lock, so a destructor may close other handles. This record still
  // counts as allocated meanwhile, so such a nested close cannot bring the count to zero and free
  // the chunk under it.
  if (prevCount == 1)
    delete object;
  rec->object = nullptr;
  rec->accessKey = FREE_KEY;

  CCritSectScope scope(&s_lock);
  Push(s_current, rec);
  ASSERT(s_allocCount);
  if (--s_allocCount == 0) {
    while (HandleChunk* chunk = s_chunks) {
      s_chunks = chunk->next;
      FREE(chunk);
    }
    s_chunkCount = 0;
    // Both lists point into the freed chunks and must be emptied, so that the next HandleCreate
    // starts with a new chunk.
    s_freeList[0] = s_freeList[1] = nullptr;
  }
}

void HandleClose(HandleRec* handle) {
  ASSERT(handle);
  Release(handle);
}

void HandleRelease(HandleRec* handle) {
  if (handle)
    Release(handle);
}

uint32_t HandleGetAllocCount() {
  CCritSectScope scope(&s_lock);
  return s_allocCount;
}

uint32_t HandleGetChunkCount() {
  CCritSectScope scope(&s_lock);
  return s_chunkCount;
}
