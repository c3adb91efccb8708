// The cape registry: records keyed by the 36-byte description in a hash
// table, and their ids in an id manager.
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/hashbytes.h"
#include "base/rtl/idmgr.h"
#include "ov/const/const.h"
#include "ov/ui/uitabardint.h"

// Gives equal cape descriptions one shared record and frees it with its last reference.
// UiTabardDescribe builds the key; Acquire looks it up by hash and makes the record when there is
// none. A record is reachable both by key and by id until Free takes it out of both.
static_assert(sizeof(ConstTabard) == 7 * 4, "a design is seven words");
static_assert(sizeof(UiTabardDesc) == 36, "a description is 36 bytes");

namespace {

class CTabardRegistry {
 public:
  ~CTabardRegistry() {
    // Free unlinks the record, so the head is read anew each time; reference counts are not looked
    // at here.
    while (UiTabardRecord* record = m_entries.Head())
      Free(record);
  }

  uint32_t Acquire(const UiTabardDesc& desc) {
    const uint32_t  hash   = HashBytes(&desc, sizeof(desc));
    UiTabardRecord* record = m_entries.FindFirst(hash);
    // Different descriptions can share a hash, so all 36 bytes decide.
    while (record && memcmp(&record->desc, &desc, sizeof(desc)))
      record = m_entries.FindNext(record);
    if (!record) {
      record       = new UiTabardRecord;
      record->desc = desc;
      m_entries.Add(record, hash);
      record->id = m_idMgr.New(record);
    }
    // A new record starts at 0, so this one step serves both cases.
    ++record->refCount;
    return record->id;
  }

  void Release(uint32_t tabardId) {
    UiTabardRecord* record = Of(tabardId);
    ASSERTMSG(record->refCount, "m_refCount");
    if (!--record->refCount)
      Free(record);
  }

  UiTabardRecord* Of(uint32_t tabardId) const {
    ASSERTMSG(m_idMgr.Validate(tabardId), "m_idMgr.Validate(tabardId)");
    return m_idMgr.Get(tabardId);
  }
  uint32_t RefCount(uint32_t tabardId) const {
    // Does not assert, unlike Of: an id that is not held gives 0.
    UiTabardRecord* record = m_idMgr.Get(tabardId);
    return record ? record->refCount : 0;
  }
  uint32_t Count() const { return m_idMgr.Count(); }

 private:
  void Free(UiTabardRecord* record) {
    m_idMgr.Delete(record->id);
    m_entries.Remove(record);
    HandleRelease(record->material);
    delete record;
  }

  HASH_DECLARE(UiTabardRecord, link) m_entries;
  TIdMgr<UiTabardRecord> m_idMgr;
};

CTabardRegistry s_registry;

}  // namespace

bool UiTabardDescribe(const UiTabardRequest& request, uint32_t frameStyles, UiTabardDesc* out) {
  // Without colour and design there is nothing the composite layer can draw.
  if (!request.teamColorId && !request.design)
    return false;
  // The key is hashed and compared as bytes, so words left unset would split equal capes into
  // separate records.
  memset(out, 0, sizeof(*out));
  out->words[0] = request.teamColorId;
  // Colour 7 without design at full resolution gives the words 7, 1 | 2 = 3 and seven zeros.
  uint32_t flags = request.design ? 0 : UI_TABARD_NO_DESIGN;
  if (frameStyles & UI_TABARD_STYLE_FULL_RES)
    flags |= UI_TABARD_FULL_RES;
  if (frameStyles & UI_TABARD_STYLE_SECOND_LAYER)
    flags |= UI_TABARD_SECOND_LAYER;
  out->words[1] = flags;
  if (request.design)
    memcpy(&out->words[2], request.design, sizeof(ConstTabard));
  return true;
}

uint32_t        UiTabardAcquire(const UiTabardDesc& desc) { return s_registry.Acquire(desc); }
void            UiTabardRelease(uint32_t tabardId) { s_registry.Release(tabardId); }
UiTabardRecord* UiTabardRecordOf(uint32_t tabardId) { return s_registry.Of(tabardId); }
uint32_t        UiTabardRecordCount() { return s_registry.Count(); }
uint32_t        UiTabardRefCount(uint32_t tabardId) { return s_registry.RefCount(tabardId); }

FramePoint UiTabardMeasure(float availWidth, float availHeight) {
  float w = availWidth < 64 ? availWidth : 64;
  float h = w / 64 * 128;
  if (h > availHeight) {
    // For 100 x 50, the first fit of 64 x 128 is too high and becomes 64 * 50 / 128 = 25 by 50.
    // The test of h avoids dividing by zero.
    w = h > 0 ? w * (availHeight / h) : 0;
    h = availHeight;
  }
  return FramePoint{w, h};
}
