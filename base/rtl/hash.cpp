// Hash tables.
#include "base/rtl/hash.h"

#include <cstring>
#include <new>

#include "base/rtl/err.h"
#include "base/rtl/hashbytes.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"

// Keeps nodes in hash chains through links embedded in the nodes, and in one full list that
// remembers insertion order. Adding stores the hash in the node, and lookups walk one chain,
// comparing hashes first and then names or key words. The full list is the authority: a resize
// discards the chains and rebuilds them from it. Slots are allocated at the first add unless the
// owner sets a count earlier.
uint32_t CHashStrKey::Hash() const { return StrHash(m_str); }

CHashStrKeyCopy::CHashStrKeyCopy(const wchar_t* str) : CHashStrKey(str ? StrDup(str) : nullptr) {}

CHashStrKeyCopy::~CHashStrKeyCopy() { FREE(const_cast<wchar_t*>(m_str)); }

// The old text is freed before the new one is copied, so str must not point into it. A node
// already in a table keeps the hash it was added under; to rename it, remove it first and add it
// again afterwards.
void CHashStrKeyCopy::SetString(const wchar_t* str) {
  FREE(const_cast<wchar_t*>(m_str));
  m_str = str ? StrDup(str) : nullptr;
}

// The lists work on node pointers, so each needs the full distance from the node's start to its
// own link: the CHashLink's offset plus the link's offset inside it.
CHashTableBase::CHashTableBase(int32_t hashLinkOffset, uint32_t maxSlots)
    : m_fullList(hashLinkOffset + (int32_t)offsetof(CHashLink, m_linkToFull)),
      m_hashLinkOffset(hashLinkOffset),
      m_maxSlots(maxSlots) {
  ASSERT(!m_fullList.ListHead());
  ASSERT(!m_slotListArray);
  ASSERT(!m_slotMask);
}

static int32_t SlotLinkOffset(int32_t hashLinkOffset) {
  return hashLinkOffset + (int32_t)offsetof(CHashLink, m_linkToSlot);
}

void CHashTableBase::HashTableSetSlotCount(uint32_t count) {
  ASSERT(!(count & (count - 1)));
  // A mask of 0 means no slots, so a single slot could not be told from none.
  ASSERT(count >= 2);
  if (count == HashTableSlotCount())
    return;
  for (uint32_t i = 0; i < HashTableSlotCount(); ++i) {
    if (!m_slotListArray[i].IsEmpty())
      m_slotListArray[i].ListUnlinkAll();
    m_slotListArray[i].~CListBase();
  }
  FREE(m_slotListArray);
  m_slotListArray = static_cast<CListBase*>(ALLOC(sizeof(CListBase) * count));
  for (uint32_t i = 0; i < count; ++i)
    new (&m_slotListArray[i]) CListBase(SlotLinkOffset(m_hashLinkOffset));
  m_slotMask = count - 1;
  // Walking the full list keeps each chain in insertion order, and the stored hashes spare hashing
  // the keys again.
  for (void* node = m_fullList.ListHead(); node; node = m_fullList.ListNext(node))
    m_slotListArray[LinkOf(node)->m_hash & m_slotMask].ListLink(node, LIST_LINK_BEFORE, nullptr);
}

void CHashTableBase::HashTableAdd(void* node, uint32_t hash) {
  // A maximum from 2 to 7 becomes the first slot count, so it must be a power of two; otherwise
  // the table starts with 8.
  if (!m_slotMask)
    HashTableSetSlotCount(m_maxSlots >= 2 && m_maxSlots < HASH_DEFAULT_SLOTS ? m_maxSlots : HASH_DEFAULT_SLOTS);
  CHashLink* link = LinkOf(node);
  link->m_hash = hash;
  uint32_t slot = hash & m_slotMask;
  // With a maximum of 1024, 512 slots may still double but 1024 may not. The 64-bit product cannot
  // overflow.
  if (2 * (uint64_t)HashTableSlotCount() <= m_maxSlots) {
    unsigned chained = 0;
    for (void* other = m_slotListArray[slot].ListHead(); other && chained < 4;
         other = m_slotListArray[slot].ListNext(other))
      ++chained;
    if (chained >= 4) {
      HashTableSetSlotCount(2 * HashTableSlotCount());
      // The wider mask can move the node: hash 11 is slot 3 of 8 but slot 11 of 16.
      slot = hash & m_slotMask;
    }
  }
  // The node joins the full list only after a resize, which chains everything it finds there.
  m_fullList.ListLink(node, LIST_LINK_BEFORE, nullptr);
  m_slotListArray[slot].ListLink(node, LIST_LINK_BEFORE, nullptr);
}

// Duplicate names are not refused on adding; the one added first is found.
void* CHashTableBase::HashTableFindStrI(const CHashStrKey& key, ptrdiff_t keyOffset) const {
  uint32_t hash = key.Hash();
  for (void* node = HashTableFirst(hash); node; node = HashTableNextSame(node)) {
    const CHashStrKey* name = reinterpret_cast<const CHashStrKey*>(static_cast<const char*>(node) + keyOffset);
    if (!StrCmpI(name->GetString(), key.GetString()))
      return node;
  }
  return nullptr;
}

void CHashTableBase::HashTableDestroy() {
  for (uint32_t i = 0; i < HashTableSlotCount(); ++i) {
    if (!m_slotListArray[i].IsEmpty())
      m_slotListArray[i].ListUnlinkAll();
    m_slotListArray[i].~CListBase();
  }
  FREE(m_slotListArray);
  m_slotListArray = nullptr;
  // A zero mask makes lookups return null and lets the next add allocate slots afresh.
  m_slotMask = 0;
  if (!m_fullList.IsEmpty())
    m_fullList.ListUnlinkAll();
}

uint32_t HashKey8(const uint32_t key[2]) {
  uint8_t bytes[8];
  // Shifting fixes the byte order whatever the machine's: words 0x04030201 and 0x08070605 give
  // bytes 1 to 8.
  for (int i = 0; i < 8; ++i)
    bytes[i] = (uint8_t)(key[i / 4] >> (8 * (i % 4)));
  return HashBytes(bytes, sizeof(bytes));
}

void* HashTableFindKey8(const CHashTableBase& table, const uint32_t key[2]) {
  for (void* node = table.HashTableFirst(HashKey8(key)); node; node = table.HashTableNextSame(node)) {
    uint32_t words[2];
    memcpy(words, node, sizeof(words));
    // Different pairs can share a hash, so both words must match.
    if (words[0] == key[0] && words[1] == key[1])
      return node;
  }
  return nullptr;
}
