// Routine registries.
#include "engine/gr/img/imgreg.h"

#include <cstddef>

#include "base/rtl/err.h"


// Finds entries by a key of one to three 32-bit words. An entry adds itself to its registry when
// constructed and unlinks itself when destroyed, so the registry must be constructed before its
// entries.
IGrRegistry::IGrRegistry(unsigned keyCount, HashProc hash)
    : CHashTableBase((int32_t)offsetof(IGrRegistryNode, m_link), SLOT_LIMIT), m_keyCount(keyCount), m_hash(hash) {
  ASSERT(keyCount >= 1 && keyCount <= 3);
  HashTableSetSlotCount(FIRST_SLOTS);
}

void IGrRegistry::Add(IGrRegistryEntry* entry) {
  // The hash reads m_key, so the key must be set before this call. Duplicate keys are not
  // rejected.
  HashTableAdd(NodeOf(entry), m_hash(NodeOf(entry)->m_key));
}

IGrRegistryEntry* IGrRegistry::Find(const uint32_t* key) const {
  uint32_t hash = m_hash(key);
  for (void* node = HashTableFirst(hash); node; node = HashTableNextSame(node)) {
    const uint32_t* have = static_cast<IGrRegistryNode*>(node)->m_key;
    unsigned i = 0;
    // Different keys can share a hash, so the words decide. Only the first m_keyCount count, and
    // the hash must not depend on the rest.
    while (i < m_keyCount && have[i] == key[i])
      ++i;
    if (i == m_keyCount)
      return EntryOf(node);
  }
  return nullptr;
}

unsigned IGrRegistry::Count() const {
  unsigned count = 0;
  for (void* node = HashTableHead(); node; node = HashTableNext(node))
    ++count;
  return count;
}

unsigned IGrRegistry::MaxSlotLoad() const {
  unsigned slots = SlotCount(), most = 0;
  for (unsigned slot = 0; slot < slots; ++slot) {
    unsigned load = 0;
    // Walks the full list once per slot; the mask relies on a power-of-two slot count.
    for (void* node = HashTableHead(); node; node = HashTableNext(node))
      load += (LinkOf(node)->m_hash & (slots - 1)) == slot;
    if (load > most)
      most = load;
  }
  return most;
}

IGrRegistryEntry::IGrRegistryEntry(IGrRegistry* registry, uint32_t k0, uint32_t k1, uint32_t k2) {
  ASSERT(!((uintptr_t)this & 3));
  m_key[0] = k0;
  m_key[1] = k1;
  m_key[2] = k2;
  registry->Add(this);
}

// A static entry dies at exit, before its registry: it leaves its slot list
// and the full list.
IGrRegistryEntry::~IGrRegistryEntry() {
  m_link.m_linkToSlot.Unlink();
  m_link.m_linkToFull.Unlink();
}
