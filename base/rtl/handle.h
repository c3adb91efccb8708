#pragma once
// Typed handles: opaque records that name an object, its type and a
// four-character tag. Every use passes the tag the caller expects, and a
// mismatch is fatal, so a handle of one kind is never used as another. Each
// handle holds one reference on its object; the last release deletes it.
// Records come from chunks of 256 and are reused late, so that a handle used
// after it was closed is caught rather than aliasing a new one.

#include <cstdint>

// Base of every object behind a handle.
class CHandleObject {
 public:
  CHandleObject() : m_refCount(0) {}
  virtual ~CHandleObject();
  CHandleObject(const CHandleObject&) = delete;
  CHandleObject& operator=(const CHandleObject&) = delete;

  int32_t m_refCount;  // changed only with atomic add and subtract
};

struct HandleRec {
  CHandleObject* object;  // none once closed
  union {
    const char* typeName;  // "HFile", ...
    HandleRec*  nextFree;  // while the record is free
  };
  uint32_t accessKey;  // four-character tag, first character highest; 0 = untagged
};

// Every handle type is a handle record pointer; the name documents the kind.
#define DECLARE_HANDLE_TYPE(name) typedef HandleRec* name

// The tag of up to four characters: HandleKey("file") == 0x66696C65,
// HandleKey("cmd") == 0x00636D64.
template <unsigned N>
constexpr uint32_t HandleKey(const char (&text)[N]) {
  static_assert(N >= 2 && N <= 5, "a tag has one to four characters");
  uint32_t key = 0;
  for (unsigned i = 0; i + 1 < N; ++i)
    key = (key << 8) | (uint8_t)text[i];
  return key;
}

enum { HANDLE_CHUNK_RECORDS = 256 };

// A new handle holding one more reference on the object.
HandleRec*     HandleCreate(CHandleObject* object, const char* typeName, uint32_t accessKey);
// The object, or none for a null handle. A closed handle or a tag other than
// the record's (unless the record is untagged) is fatal.
CHandleObject* HandleGetObject(HandleRec* handle, uint32_t accessKey);
// A second handle to the same object, type name and tag.
HandleRec*     HandleDuplicate(HandleRec* handle);
void           HandleClose(HandleRec* handle);
// As HandleClose; null does nothing.
void           HandleRelease(HandleRec* handle);

template <class T>
T* HandleGet(HandleRec* handle, uint32_t accessKey) {
  return static_cast<T*>(HandleGetObject(handle, accessKey));
}

// Records in use and chunks allocated (diagnostics).
uint32_t HandleGetAllocCount();
uint32_t HandleGetChunkCount();
