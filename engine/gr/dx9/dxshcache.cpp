// The shader cache: binary shaders shared by content, vertex shader variants
// by key, generated shaders simplified while the device refuses them.
#include "engine/gr/dx9/dxshcache.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/hashbytes.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/shadergen/dxshadergen.h"
#include "engine/gr/dx9/shbin/dxshprog.h"

namespace {

// Registering copies a blob into an Entry; its content hash and a full compare decide whether an
// existing id gains a reference or a new entry gets an id. Device shaders are made at the first
// lookup: a pixel shader is held by its Entry, a vertex shader by a Variant in a separate hash
// table. A Variant of a binary shader is also linked into its Entry's list, so the last release
// removes both. Refusals are stored like successes, which spares later lookups another attempt.
// Returned shaders and constant maps stay owned by the cache.
uint32_t Word(const uint8_t* p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}
// Where a self-relative offset field points.
const uint8_t* At(const uint8_t* field) { return field + (int32_t)Word(field); }

// Chained hash table of items with `hash` and `hashNext`.
template <class T>
struct HashTable {
  CArray<T*> slots;
  uint32_t   count = 0;

  explicit HashTable(uint32_t size) { slots.NewZero(size); }
  // The mask needs a power-of-two slot count, which the tables keep by starting at 8 and doubling.
  // With 8 slots, hashes 0x13 and 0x1B both land in slot 3, so callers must compare the items of
  // the chain.
  T*   First(uint32_t hash) const { return slots[hash & (slots.Count() - 1)]; }
  void Add(T* item) {
    // Grows before linking: with 8 slots the ninth item doubles the table to 16, and the old items
    // are linked again because their slot depends on the size.
    if (count >= slots.Count()) {
      CArray<T*> old;
      slots.Swap(&old);
      slots.NewZero(old.Count() * 2);
      for (T* head : old)
        while (head) {
          // Link overwrites hashNext, so the rest of the old chain is read first.
          T* next = head->hashNext;
          Link(head);
          head = next;
        }
    }
    Link(item);
    ++count;
  }
  // The item must be in this table with the hash it was added under, since the walk ends at
  // nothing else.
  void Remove(T* item) {
    T** at = &slots[item->hash & (slots.Count() - 1)];
    while (*at != item)
      at = &(*at)->hashNext;
    *at = item->hashNext;
    --count;
  }
  // Pushes at the front of the chain and leaves `count` alone, which lets Add reuse it for
  // relinking.
  void Link(T* item) {
    T*& head       = slots[item->hash & (slots.Count() - 1)];
    item->hashNext = head;
    head           = item;
  }
};

constexpr uint32_t kMaxGen = 7;

struct Entry;

struct Variant {
  Variant*                hashNext = nullptr;
  uint32_t                hash     = 0;
  uint32_t                key = 0, fvf = 0, vsId = 0, genCount = 0;
  uint32_t                gen[kMaxGen] = {};
  CArray<uint32_t>        map;
  IDirect3DVertexShader9* shader = nullptr;
  Variant*                entryNext = nullptr;  // the binary entry's list
  // Address of the pointer that leads here, either the entry's `variants` or the previous
  // variant's `entryNext`; null for generated shaders.
  Variant**               entryPrev = nullptr;
  // Leaves the entry's list but not the hash table, so HashTable::Remove has to come before the
  // delete.
  ~Variant() {
    if (shader)
      shader->Release();
    if (entryPrev) {
      *entryPrev = entryNext;
      if (entryNext)
        entryNext->entryPrev = entryPrev;
    }
  }
};

struct Entry {
  Entry*                 hashNext = nullptr;
  uint32_t               hash     = 0;
  uint32_t               refCount = 0;
  uint32_t               id       = 0;
  bool                   pixel    = false;
  CArray<uint8_t>        blob;
  CArray<uint32_t>       tokens;
  CArray<uint32_t>       words;  // register | count << 16, per constant
  CArray<const char*>    names;  // into blob
  CArray<uint32_t>       map;
  // Set at the first pixel shader lookup, even if the device then refuses the shader.
  bool                   mapBuilt    = false;
  IDirect3DPixelShader9* pixelShader = nullptr;
  Variant*               variants    = nullptr;
  ~Entry() {
    ASSERTMSG(!refCount, "!m_refCount");
    if (pixelShader)
      pixelShader->Release();
  }
};

// Compares the parsed contents, so blobs that merely lay them out differently still match. Equal
// word counts imply equal name counts, as registering adds one name per word.
bool SameBlob(const Entry& a, const Entry& b) {
  if (a.tokens.Count() != b.tokens.Count() || a.words.Count() != b.words.Count())
    return false;
  if (memcmp(a.tokens.Ptr(), b.tokens.Ptr(), a.tokens.Bytes()) ||
      (a.words.Count() && memcmp(a.words.Ptr(), b.words.Ptr(), a.words.Bytes())))
    return false;
  for (uint32_t i = 0; i < a.names.Count(); ++i)
    if (strcmp(a.names[i], b.names[i]))
      return false;
  return true;
}

uint32_t VariantHash(uint32_t key, uint32_t fvf, uint32_t vsId, uint32_t genCount, const uint32_t* gen) {
  // XOR ignores the order of the words, and two equal words cancel out, so the lookup also
  // compares the fields themselves.
  uint32_t h = key ^ fvf ^ vsId;
  for (uint32_t i = 0; i < genCount; ++i)
    h ^= gen[i];
  return h;
}

// The key the generator is asked for next after the device refused `key`:
// one point light fewer, else one directional light fewer, else no haze and
// no lights; false when the key has no haze already.
bool SimplerKey(uint32_t* key) {
  // Key 0x1A (three point, two directional lights, haze 0) steps through 0x12, 0x0A, 2, 1, 0 and
  // 0x80. The last step clears the low byte but keeps the flags above it.
  uint32_t k = *key;
  if (k & (7u << DX_VSKEY_POINT_SHIFT)) {
    *key = k - (1u << DX_VSKEY_POINT_SHIFT);
  } else if (k & DX_VSKEY_DIR_MASK) {
    *key = k - 1;
  } else if ((k >> DX_VSKEY_HAZE_SHIFT & 3) == 2) {
    return false;
  } else {
    *key = (k & ~0xFFu) | 2u << DX_VSKEY_HAZE_SHIFT;
  }
  return true;
}

// Stands in for a null registry callback. Its answer makes BuildMap leave the constant out, and
// the static flag limits the message to the first such constant.
uint32_t NoRegistry(const char* name, uint32_t) {
  static bool logged = false;
  if (!logged) {
    logged = true;
    LogMsg(2, "Material constants are not built: \"%s\" and the others stay unset.\n", name);
  }
  return DX_NO_CONSTANT;
}

}  // namespace

struct CDxShaderCache {
  IDirect3DDevice9*      device;
  DxConstantRegisterProc registerConstant;
  CArray<uint32_t>       tokenBuffer{64};
  HashTable<Variant>     variants{8};
  // Indexed by id; a null slot is a released id waiting in `freeIds`.
  CArray<Entry*>         shaderData{64};
  CArray<uint32_t>       freeIds;
  HashTable<Entry>       pixelTable{8};
  HashTable<Entry>       vertexTable{8};

  // Fills `map` with id and register word pairs. Word 0x20004 means two registers from register 4.
  void BuildMap(Entry* entry, CArray<uint32_t>* map) {
    map->Clear();
    std::vector<DxShbindConstant> bound;
    DxShbindConstants(entry->words.Count(), entry->names.Ptr(), entry->words.Ptr(), &bound);
    for (const DxShbindConstant& c : bound) {
      uint32_t word = c.word;
      uint32_t id   = c.fixed ? DX_FIXED_CONSTANT + c.fixed : IDxShaderFindConstant(c.name);
      if (id == DX_VSC_COUNT) {
        // Names the engine does not know get ids from DX_VSC_COUNT up, so registry index 1 becomes
        // DX_VSC_COUNT + 1 and cannot collide with an engine constant.
        uint32_t index = registerConstant(c.name, word >> 16);
        if (index == DX_NO_CONSTANT)
          continue;
        id = DX_VSC_COUNT + index;
      }
      map->Add(id);
      map->Add(word);
    }
    // Sorting by id needs at least two pairs, which is four words.
    if (map->Count() >= 4) {
      struct Pair {
        uint32_t id, word;
      };
      Pair* pairs = reinterpret_cast<Pair*>(map->Ptr());
      std::stable_sort(pairs, pairs + map->Count() / 2, [](const Pair& a, const Pair& b) { return a.id < b.id; });
    }
  }
  Entry* Get(uint32_t id) {
    ASSERTMSG(id < shaderData.Count(), "shaderId < m_shaderData.Count()");
    Entry* entry = shaderData[id];
    ASSERTMSG(entry && entry->id == id, "ptr->id == shaderId");
    return entry;
  }
};

const float* IDxShaderFixedConstant(uint32_t id) {
  // DX_FIXED_CONSTANT itself is no fixed id, because BuildMap adds a nonzero number to it.
  return id > DX_FIXED_CONSTANT ? DxShbindFixedValue(id - DX_FIXED_CONSTANT) : nullptr;
}

uint32_t IDxShaderFindConstant(const char* name) {
  if (name[0] != 'g' || name[1] != 'r')
    return DX_VSC_COUNT;
  for (uint32_t id = 0; id < DX_VSC_COUNT; ++id)
    if (!strcmp(name, g_dxShaderConstantNames[id]))
      return id;
  return DX_VSC_COUNT;
}

CDxShaderCache* IDxShaderCacheCreate(IDirect3DDevice9* device, DxConstantRegisterProc registerConstant) {
  CDxShaderCache* cache   = new CDxShaderCache;
  cache->device           = device;
  cache->registerConstant = registerConstant ? registerConstant : NoRegistry;
  return cache;
}

void IDxShaderCacheDestroy(CDxShaderCache* cache) {
  for (Variant* head : cache->variants.slots)
    while (head) {
      Variant* next   = head->hashNext;
      // Without an entryPrev the destructor skips unlinking, which would write to list neighbours
      // that may already be deleted.
      head->entryPrev = nullptr;
      delete head;
      head = next;
    }
  for (Entry* entry : cache->shaderData)
    if (entry) {
      // Registrations may still be held here; zeroing the count satisfies the destructor's
      // assertion.
      entry->refCount = 0;
      delete entry;
    }
  delete cache;
}

uint32_t IDxShaderCacheRegister(CDxShaderCache* cache, const uint8_t* blob) {
  ASSERTMSG(blob && Word(blob + 8), "shader && shader->tokenCount");
  Entry* entry = new Entry;
  // The size word leaves out the first 8 bytes. Offsets are relative to their own fields, so they
  // stay valid in the copy, and the names can point into it.
  uint32_t bytes = 8 + Word(blob + 4);
  entry->blob.Add(bytes, blob);
  const uint8_t* copy   = entry->blob.Ptr();
  uint32_t       tokens = Word(copy + 8);
  const uint8_t* at     = At(copy + 12);
  entry->tokens.SetCount(tokens);
  memcpy(entry->tokens.Ptr(), at, 4 * (size_t)tokens);
  // A Direct3D 9 version token has 0xFFFF in its upper half for pixel shaders, such as 0xFFFF0200
  // for 2.0.
  entry->pixel       = entry->tokens[0] >> 16 == 0xFFFF;
  uint32_t constants = Word(copy + 16);
  if (constants) {
    entry->words.SetCount(constants);
    memcpy(entry->words.Ptr(), At(copy + 20), 4 * (size_t)constants);
    const uint8_t* offsets = At(copy + 24);
    for (uint32_t i = 0; i < constants; ++i)
      entry->names.Add(reinterpret_cast<const char*>(At(offsets + 4 * (size_t)i)));
  }
  // Hash over the tokens, the constant words and the names with their ends.
  uint32_t h = HashBytesFrom(kHashBytesStart, entry->tokens.Ptr(), entry->tokens.Bytes());
  h          = HashBytesFrom(h, entry->words.Ptr(), entry->words.Bytes());
  // Hashing the terminating zero keeps the names "ab", "c" apart from "a", "bc".
  for (const char* name : entry->names)
    h = HashBytesFrom(h, name, strlen(name) + 1);
  entry->hash = h;

  HashTable<Entry>& table = entry->pixel ? cache->pixelTable : cache->vertexTable;
  for (Entry* e = table.First(h); e; e = e->hashNext)
    if (e->hash == h && SameBlob(*e, *entry)) {
      delete entry;
      ++e->refCount;
      return e->id;
    }
  if (cache->freeIds.Count()) {
    entry->id = *cache->freeIds.Top();
    cache->freeIds.Remove(cache->freeIds.Count() - 1);
  } else {
    // The new id is the old count, so the array has to grow by one slot before the store below.
    entry->id = cache->shaderData.Count();
    cache->shaderData.NewZero();
  }
  cache->shaderData[entry->id] = entry;
  table.Add(entry);
  entry->refCount = 1;
  return entry->id;
}

void IDxShaderCacheRelease(CDxShaderCache* cache, uint32_t id) {
  Entry* entry = cache->Get(id);
  ASSERTMSG(entry->refCount, "prevCount");
  if (--entry->refCount)
    return;
  cache->shaderData[id] = nullptr;
  cache->freeIds.Add(id);
  (entry->pixel ? cache->pixelTable : cache->vertexTable).Remove(entry);
  while (entry->variants) {
    Variant* v = entry->variants;
    // The table comes first, while the variant still exists; the delete then moves
    // `entry->variants` on, which ends the loop.
    cache->variants.Remove(v);
    delete v;  // unlinks itself from the entry's list
  }
  delete entry;
}

IDirect3DPixelShader9* IDxShaderCacheGetPixelShader(CDxShaderCache* cache, uint32_t id,
                                                    const CArray<uint32_t>** constantMap) {
  Entry* entry = cache->Get(id);
  ASSERTMSG(entry->pixel, "ptr->isPixelShader");
  if (!entry->mapBuilt) {
    // Marked before the attempt, so a refused shader stays null and later calls return that at
    // once.
    entry->mapBuilt = true;
    cache->BuildMap(entry, &entry->map);
    HRESULT result = cache->device->CreatePixelShader(reinterpret_cast<const DWORD*>(entry->tokens.Ptr()),
                                                      &entry->pixelShader);
    if (FAILED(result)) {
      LogMsg(2, "Failed to create pixel shader %u (0x%x).\n", id, (unsigned)result);
      entry->pixelShader = nullptr;
    }
  }
  *constantMap = &entry->map;
  return entry->pixelShader;
}

IDirect3DVertexShader9* IDxShaderCacheFind(CDxShaderCache* cache, const CArray<uint32_t>** constantMap,
                                           uint32_t vertexShaderId, uint32_t key, uint32_t fvf, uint32_t genCount,
                                           const uint32_t* genWords, uint32_t maxBones) {
  bool binary = vertexShaderId != 0xFFFFFFFF;
  // A binary shader ignores these inputs; zeroing them gives each id a single variant whatever the
  // caller passes.
  if (binary)
    key = fvf = genCount = 0;
  ASSERTMSG(genCount <= kMaxGen, "texGenCount < arrsize(key.texGen)");
  uint32_t hash = VariantHash(key, fvf, vertexShaderId, genCount, genWords);
  for (Variant* v = cache->variants.First(hash); v; v = v->hashNext)
    if (v->hash == hash && v->key == key && v->fvf == fvf && v->vsId == vertexShaderId && v->genCount == genCount &&
        !memcmp(v->gen, genWords, 4 * (size_t)genCount)) {
      *constantMap = &v->map;
      return v->shader;
    }
  Variant* v  = new Variant;
  v->hash     = hash;
  v->key      = key;
  v->fvf      = fvf;
  v->vsId     = vertexShaderId;
  v->genCount = genCount;
  if (genCount)
    memcpy(v->gen, genWords, 4 * (size_t)genCount);
  // Added before creation, so a failure is found again as a null shader.
  cache->variants.Add(v);
  *constantMap = &v->map;
  IDirect3DDevice9* device = cache->device;
  if (binary) {
    Entry* entry = cache->Get(vertexShaderId);
    ASSERTMSG(!entry->pixel, "!vsData->isPixelShader");
    // Pushes the variant at the front of the entry's list and points the old head's entryPrev at
    // the new link.
    v->entryNext = entry->variants;
    if (v->entryNext)
      v->entryNext->entryPrev = &v->entryNext;
    v->entryPrev    = &entry->variants;
    entry->variants = v;
    cache->BuildMap(entry, &v->map);
    HRESULT result = device->CreateVertexShader(reinterpret_cast<const DWORD*>(entry->tokens.Ptr()), &v->shader);
    if (FAILED(result)) {
      LogMsg(2, "Failed to create vertex shader %u (0x%x).\n", vertexShaderId, (unsigned)result);
      v->shader = nullptr;
    }
    return v->shader;
  }
  // The variant stays under the key asked for, so later lookups find the
  // simplified shader at once.
  uint32_t genKey = key;
  // Each round starts with empty tokens and map, so nothing from a refused key remains. It ends
  // because SimplerKey lowers a light count or sets haze 2, and then returns false.
  for (;;) {
    cache->tokenBuffer.Clear();
    v->map.Clear();
    if (IDxShaderGenerate(&cache->tokenBuffer, &v->map, genKey, fvf, genCount, v->gen, maxBones)) {
      HRESULT result =
          device->CreateVertexShader(reinterpret_cast<const DWORD*>(cache->tokenBuffer.Ptr()), &v->shader);
      if (SUCCEEDED(result))
        break;
      v->shader = nullptr;
    }
    LogMsg(2, "Failed to create vertex shader, reducing complexity.\n");
    if (!SimplerKey(&genKey)) {
      LogMsg(2, "No vertex shader for key 0x%x, format 0x%x: not drawn.\n", key, fvf);
      v->map.Clear();
      break;
    }
  }
  return v->shader;
}

uint32_t IDxShaderCacheRefCount(const CDxShaderCache* cache, uint32_t id) {
  // Unlike Get, accepts free and out-of-range ids and answers 0 for them.
  return id < cache->shaderData.Count() && cache->shaderData[id] ? cache->shaderData[id]->refCount : 0;
}
// Includes variants whose shader was refused.
uint32_t IDxShaderCacheVariantCount(const CDxShaderCache* cache) { return cache->variants.count; }
