#pragma once
// Routine registries: small routines picked at run time by a few integer key
// words. Each routine is a static object of a class derived from
// IGrRegistryEntry; its constructor enters it into the registry of its kind
// before the program's main function runs, and a user finds it by its exact
// key. Registries are read-only once main runs, so lookups take no lock.
//
// Each kind's registry is a function-local static (so it exists before the
// first entry registers, whatever the order of initialisers), and each
// kind's lookup first calls an anchor that references every source file that
// registers entries: a static library drops object files that nobody
// references, and their registrations with them.

#include <cstdint>

#include "base/rtl/hash.h"

class IGrRegistry;

// The part of an entry that its registry reads: key words and hash links.
struct IGrRegistryNode {
  uint32_t  m_key[3];
  CHashLink m_link;
};

class IGrRegistryEntry : private IGrRegistryNode {
 public:
  IGrRegistryEntry(const IGrRegistryEntry&) = delete;
  IGrRegistryEntry& operator=(const IGrRegistryEntry&) = delete;
  virtual ~IGrRegistryEntry();

  const uint32_t* Key() const { return m_key; }
  uint32_t        Hash() const { return m_link.m_hash; }

 protected:
  IGrRegistryEntry(IGrRegistry* registry, uint32_t k0, uint32_t k1 = 0, uint32_t k2 = 0);

 private:
  friend class IGrRegistry;
};

class IGrRegistry : private CHashTableBase {
 public:
  typedef uint32_t (*HashProc)(const uint32_t* key);
  enum : uint32_t { SLOT_LIMIT = 1024, FIRST_SLOTS = 8 };

  IGrRegistry(unsigned keyCount, HashProc hash);

  // The first entry added under exactly these key words, or none.
  IGrRegistryEntry* Find(const uint32_t* key) const;
  IGrRegistryEntry* Find(uint32_t k0, uint32_t k1 = 0, uint32_t k2 = 0) const {
    const uint32_t key[3] = {k0, k1, k2};
    return Find(key);
  }

  // For checks of a registry's state.
  unsigned          Count() const;
  unsigned          SlotCount() const { return HashTableSlotCount(); }
  unsigned          MaxSlotLoad() const;
  unsigned          KeyCount() const { return m_keyCount; }
  IGrRegistryEntry* First() const { return EntryOf(HashTableHead()); }
  IGrRegistryEntry* Next(const IGrRegistryEntry* entry) const { return EntryOf(HashTableNext(NodeOf(entry))); }

 private:
  friend class IGrRegistryEntry;
  void Add(IGrRegistryEntry* entry);
  void Remove(IGrRegistryEntry* entry) { HashTableRemove(NodeOf(entry)); }
  static IGrRegistryEntry* EntryOf(void* node) {
    return node ? static_cast<IGrRegistryEntry*>(static_cast<IGrRegistryNode*>(node)) : nullptr;
  }
  static IGrRegistryNode* NodeOf(const IGrRegistryEntry* entry) {
    return const_cast<IGrRegistryNode*>(static_cast<const IGrRegistryNode*>(entry));
  }

  unsigned m_keyCount;
  HashProc m_hash;
};
