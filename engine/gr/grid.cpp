// Typed ids: one manager per kind hands out small ids, and each device
// records which ids its back end has copied, so that a dying object tells
// exactly those devices to forget it.

#include "base/os/critsect.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "engine/gr/grint.h"

namespace {

// A slot table per id kind turns a small number into an object pointer, and a bit set per device
// and kind remembers which of those numbers the device has copied. TakeId enters an object in its
// kind's table, DdiIdMarkKnown sets a device's bit, and ReleaseId queues a release command to each
// device whose bit is set before it frees the slot. A further bit set per device gathers the ids a
// frame uses; IGrIdFrameSend queues it and IGrIdFrameClear empties it. Each kind's lock covers
// that kind's slot table alone, not the device bit sets.
struct IdManager {
  IdManager() : refs(64), freeIds(64) {
    refs.Add(nullptr);  // id 0 is never handed out
  }
  CArray<CIGrIdObject*> refs;
  CArray<uint32_t>      freeIds;
  CStaticCritSect       lock;
};

IdManager s_managers[DDI_IDS];

struct BitSet {
  BitSet() : words(64), bits(0) {}
  CArray<uint32_t> words;
  // Number of bits set in words. Set and ClearBit change it only when a bit really flips, so
  // marking an id twice counts once and no scan is needed.
  uint32_t         bits;

  // An id past the last word reads as clear, so asking about it never grows the set.
  bool Test(uint32_t n) const { return n / 32 < words.Count() && (words[n / 32] >> (n % 32) & 1); }
  // True when the bit was clear.
  bool Set(uint32_t n) {
    uint32_t w = n / 32;
    if (w >= words.Count()) {
      uint32_t old = words.Count();
      words.SetCount(w + 1);
      // Zero each new word up to and including w, or leftover values could read as marks. Id 35,
      // for example, is bit 3 of word 1.
      for (uint32_t i = old; i <= w; ++i)
        words[i] = 0;
    }
    uint32_t mask = 1u << (n % 32);
    if (words[w] & mask)
      return false;
    words[w] |= mask;
    ++bits;
    return true;
  }
  void ClearBit(uint32_t n) {
    if (Test(n)) {
      words[n / 32] &= ~(1u << (n % 32));
      --bits;
    }
  }
  void Free() {
    words.Clear();
    words.Trim();
    bits = 0;
  }
};

struct DeviceIdSets {
  BitSet known[DDI_IDS];
  BitSet usage;
};

// Indexed by device id; entry 0 is never used.
CArray<DeviceIdSets*> s_deviceIdSets(64);
// Nonzero once some device has marked an id of the kind; until then IGrIdForget and
// IGrIdNotifyTextureRegion skip the walk over devices. A device reset does not lower it.
uint32_t              s_idKindMarked[DDI_IDS];

// Creates a device's sets on first use. The array holds pointers, so growing it does not move sets
// that a caller already refers to.
DeviceIdSets* Sets(uint32_t deviceId) {
  if (deviceId >= s_deviceIdSets.Count()) {
    uint32_t old = s_deviceIdSets.Count();
    s_deviceIdSets.SetCount(deviceId + 1);
    for (uint32_t i = old; i <= deviceId; ++i)
      s_deviceIdSets[i] = nullptr;
  }
  if (!s_deviceIdSets[deviceId])
    s_deviceIdSets[deviceId] = new DeviceIdSets;
  return s_deviceIdSets[deviceId];
}

// Set while the program's statics are torn down: a graphics object that
// another module's static still holds may be released after these tables
// are gone, and then only lets its id go.
bool s_idsGone;

// Defined after the tables, so it is destroyed before them and can still walk the array. The flag
// has no destructor and stays readable for objects released later.
struct SetsCleanup {
  ~SetsCleanup() {
    s_idsGone = true;
    for (uint32_t& marked : s_idKindMarked)
      marked = 0;
    for (DeviceIdSets*& sets : s_deviceIdSets) {
      delete sets;
      sets = nullptr;
    }
  }
} s_setsCleanup;

}  // namespace

uint32_t IdManagerAdd(uint32_t type, CIGrIdObject* object) {
  ASSERTMSG(type < DDI_IDS, "type < DDI_IDS");
  ASSERTMSG(object, "object");
  IdManager&     m = s_managers[type];
  CCritSectScope scope(&m.lock);
  if (m.freeIds.Count()) {
    // Last freed, first reused: after ids 5 and 7 are freed in that order, the next two objects
    // get 7 and then 5.
    uint32_t id = *m.freeIds.Top();
    m.freeIds.Remove(m.freeIds.Count() - 1);
    m.refs[id] = object;
    return id;
  }
  m.refs.Add(object);
  // The new slot's index is the id. With only the null entry present, the first object makes the
  // count 2 and gets id 1.
  return m.refs.Count() - 1;
}

void IdManagerRemove(uint32_t type, uint32_t id) {
  ASSERTMSG(type < DDI_IDS, "type < DDI_IDS");
  if (s_idsGone)
    return;
  IdManager&     m = s_managers[type];
  CCritSectScope scope(&m.lock);
  ASSERTMSG(id < m.refs.Count(), "index < m_refArray.Count()");
  // A second removal must stop here: it would put the id on the free list twice, and two objects
  // would then share it.
  ASSERTMSG(m.refs[id], "m_refArray[index]");
  m.refs[id] = nullptr;
  m.freeIds.Add(id);
}

CIGrIdObject* IdManagerGet(uint32_t type, uint32_t id) {
  ASSERTMSG(type < DDI_IDS, "type < DDI_IDS");
  IdManager&     m = s_managers[type];
  CCritSectScope scope(&m.lock);
  ASSERTMSG(id < m.refs.Count(), "index < m_refArray.Count()");
  // Id 0 passes and yields null; any other empty slot fails the assertion.
  ASSERTMSG(!id || m.refs[id], "!index || m_refArray[index]");
  return m.refs[id];
}

bool IdManagerIsValid(uint32_t type, uint32_t id) {
  if (type >= DDI_IDS)
    return false;
  IdManager&     m = s_managers[type];
  CCritSectScope scope(&m.lock);
  return id < m.refs.Count() && m.refs[id];
}

CIGrIdObject* IGrIdLookup(uint32_t type, uint32_t id) {
  ASSERTMSG(type < DDI_IDS, "type < DDI_IDS");
  // Checking first lets a stale id, or id 0, be logged with its type before the assertion fires.
  CIGrIdObject* ptr = IdManagerIsValid(type, id) ? IdManagerGet(type, id) : nullptr;
  if (!ptr) {
    LogMsg(2, "Dereferenced id object of type %u is null.\n", type);
    ASSERTMSG(ptr, "ptr");
  }
  ASSERTMSG(ptr->m_type == type, "ptr->m_type == type");
  return ptr;
}

void IGrRelease(CHandleObject* o) {
  if (!o)
    return;
  // The subtraction returns the count from before it, so of several threads releasing at once only
  // the one that sees 1 deletes the object.
  int32_t prevCount = __atomic_fetch_sub(&o->m_refCount, 1, __ATOMIC_SEQ_CST);
  ASSERTMSG(prevCount, "prevCount");
  if (prevCount == 1)
    delete o;
}

CIGrIdObject* IGrIdFromHandle(HandleRec* handle, uint32_t accessKey, uint32_t type) {
  CIGrIdObject* ptr = HandleGet<CIGrIdObject>(handle, accessKey);
  ASSERTMSG(ptr, "ptr");
  if (ptr->m_type != type) {
    LogMsg(2, "Unexpected type on id object.  Expected %u, got %u.\n", type, ptr->m_type);
    ASSERTMSG(ptr->m_type == type, "ptr->m_type == type");
  }
  return ptr;
}

void CIGrIdObject::TakeId(uint32_t type) {
  ASSERTMSG(m_id == DDI_INVALID_ID, "m_id == DDI_INVALID_ID");
  ASSERTMSG(m_type == DDI_IDS, "m_type == DDI_IDS");
  m_id   = IdManagerAdd(type, this);
  m_type = type;
}

void CIGrIdObject::ReleaseId() {
  ASSERTMSG(m_id != DDI_INVALID_ID, "m_id != DDI_INVALID_ID");
  ASSERTMSG(m_type < DDI_IDS, "m_type < DDI_IDS");
  // Forget before freeing: once the id is on the free list another object can take it, and that
  // object must not inherit the old marks.
  IGrIdForget(m_type, m_id);
  IdManagerRemove(m_type, m_id);
  m_id   = DDI_INVALID_ID;
  m_type = DDI_IDS;
}

CIGrIdObject::~CIGrIdObject() {
  ASSERTMSG((m_id != DDI_INVALID_ID) == (m_type < DDI_IDS), "(m_id != DDI_INVALID_ID) == (m_type < DDI_IDS)");
  if (m_id != DDI_INVALID_ID)
    ReleaseId();
}

void DdiIdMarkKnown(uint32_t deviceId, uint32_t type, uint32_t id) {
  ASSERTMSG(type < DDI_IDS, "type < DDI_IDS");
  s_idKindMarked[type] = 1;
  Sets(deviceId)->known[type].Set(id);
}

bool IGrIdIsKnown(uint32_t deviceId, uint32_t type, uint32_t id) {
  ASSERTMSG(type < DDI_IDS, "type < DDI_IDS");
  return deviceId < s_deviceIdSets.Count() && s_deviceIdSets[deviceId] &&
         s_deviceIdSets[deviceId]->known[type].Test(id);
}

void IGrIdForget(uint32_t type, uint32_t id) {
  ASSERTMSG(type < DDI_IDS, "type < DDI_IDS");
  if (s_idsGone || !s_idKindMarked[type])
    return;
  // Runs from the highest device id down to 1, leaving out entry 0: a count of 3 visits 2, then 1.
  // A count of 0 or 1 visits none.
  for (uint32_t dev = s_deviceIdSets.Count(); dev-- > 1;) {
    DeviceIdSets* sets = s_deviceIdSets[dev];
    if (!sets || !sets->known[type].Test(id))
      continue;
    sets->known[type].ClearBit(id);
    DdiCmdReleaseId cmd{sizeof(DdiCmdReleaseId), DDI_CMD_RELEASE_ID, type, id};
    memcpy(IGrDeviceQueueAlloc(dev, 0, sizeof(cmd)), &cmd, sizeof(cmd));
  }
}

void IGrIdFrameMark(uint32_t deviceId, unsigned count, const uint32_t* ids, uint32_t mask, float depth) {
  ASSERTMSG(depth >= 0, "depth >= 0");
  BitSet& usage = Sets(deviceId)->usage;
  for (unsigned i = 0; i < count; ++i) {
    if (ids[i] == DDI_INVALID_ID)
      continue;
    // Bit i of the mask selects ids[i], so ids 33, 34, 35 with mask 0b101 mark 33 and 35. From 32
    // ids up the mask is ignored and every valid id is marked.
    if (count < 32 && !(mask >> i & 1))
      continue;
    usage.Set(ids[i]);
  }
}

uint32_t IGrIdFrameCount(uint32_t deviceId) {
  return deviceId < s_deviceIdSets.Count() && s_deviceIdSets[deviceId] ? s_deviceIdSets[deviceId]->usage.bits : 0;
}

void IGrIdFrameSend(uint32_t deviceId) {
  if (deviceId >= s_deviceIdSets.Count() || !s_deviceIdSets[deviceId])
    return;
  const BitSet&           usage = s_deviceIdSets[deviceId]->usage;
  const CArray<uint32_t>& words = usage.words;
  // Only when some texture is marked: the marks stay allocated after a clear.
  if (!usage.bits)
    return;
  // Three header words, then the bit words: marks 33 and 35 need two words, giving 20 bytes. The
  // copies below start at offset 4, leaving the record's first word untouched.
  uint32_t bytes = 12 + 4 * words.Count();
  uint8_t* rec   = static_cast<uint8_t*>(IGrDeviceQueueAlloc(deviceId, 1, bytes));
  uint32_t head[2] = {DDI_CMD_PRELOAD_TEXTURES, words.Count()};
  memcpy(rec + 4, head, sizeof(head));
  memcpy(rec + 12, words.Ptr(), 4 * words.Count());
}

void IGrIdFrameClear(uint32_t deviceId) {
  if (deviceId >= s_deviceIdSets.Count() || !s_deviceIdSets[deviceId])
    return;
  BitSet& usage = s_deviceIdSets[deviceId]->usage;
  // The words are zeroed but kept, so the next frame marks into the same storage; a later record
  // may therefore end in zero words.
  for (uint32_t& w : usage.words)
    w = 0;
  usage.bits = 0;
}

void IGrIdNotifyTextureRegion(uint32_t textureId, const uint32_t region[4]) {
  if (!s_idKindMarked[DDI_ID_TEXTURE_DATA])
    return;
  for (uint32_t dev = s_deviceIdSets.Count(); dev-- > 1;) {
    DeviceIdSets* sets = s_deviceIdSets[dev];
    if (!sets || !sets->known[DDI_ID_TEXTURE_DATA].Test(textureId))
      continue;
    // The known bit stays set, since the device keeps its copy and is only told which region
    // changed.
    uint32_t rec[7] = {28, DDI_CMD_TEXTURE_DIRTY, textureId, region[0], region[1], region[2], region[3]};
    memcpy(IGrDeviceQueueAlloc(dev, 1, sizeof(rec)), rec, sizeof(rec));
  }
}

void IGrIdDeviceReset(uint32_t deviceId) {
  if (deviceId >= s_deviceIdSets.Count() || !s_deviceIdSets[deviceId])
    return;
  DeviceIdSets* sets = s_deviceIdSets[deviceId];
  // Marks are dropped without queueing releases, so freeing one of these ids later sends this
  // device nothing unless it is marked again. The DeviceIdSets object itself stays for new marks.
  for (BitSet& set : sets->known)
    set.Free();
  sets->usage.Free();
}
