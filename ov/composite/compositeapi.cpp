// The composite layer's catalogue queries and manifests (no graphics: the
// item and mission clients link them without a device).
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "ov/composite/composite.h"
#include "ov/composite/compositedata.h"

// Answers catalogue questions from the records CompositeInit loads, holding no state of its own,
// so a query sees whichever catalogue is loaded when it runs. Lookups by id go through
// CompositeDataFindRecord, and an id without a record becomes type none, a non-match or a skipped
// entry. One manifest lists requested ids with their file ids unchanged; the other walks all
// records and shifts texture files by one.
void CompositeInit() { CompositeDataLoad(COMPOSITE_DATA_FILE_ID); }

uint32_t CompositeGetType(uint32_t compositeId) {
  const CompositeRecord* rec = CompositeDataFindRecord(compositeId);
  return rec ? CompositeRecordType(rec->flags) : COMPOSITE_TYPE_NONE;
}

bool CompositeIsItem(uint32_t compositeId) {
  uint32_t type = CompositeGetType(compositeId);
  return type >= COMPOSITE_TYPE_FIRST_ITEM && type < COMPOSITE_TYPE_NONE;
}

// The record must exist before its type is compared, so an id without one does not match type 20,
// although CompositeGetType reports 20 for it.
bool CompositeMatches(uint32_t compositeId, uint32_t profession, uint32_t type) {
  const CompositeRecord* rec = CompositeDataFindRecord(compositeId);
  return rec && CompositeRecordType(rec->flags) == type && CompositeRecordProfession(rec->flags) == profession;
}

const uint16_t* CompositeGetIdList(uint32_t type, uint32_t race, uint32_t profession, uint32_t* count) {
  return CompositeDataGetList(type, race, profession, count);
}

uint32_t CompositeManifest(const uint32_t* compositeIds, uint32_t count, uint32_t* fileIds, uint32_t capacity) {
  ASSERTMSG(!count || compositeIds, "!idCount || ids");
  ASSERTMSG(fileIds || !capacity, "files");
  uint32_t n = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t               id  = compositeIds[i];
    const CompositeRecord* rec = CompositeDataFindRecord(id);
    if (!rec) {
      LogMsg(2, "Composite %u requested for manifest is not in the catalogue", id);
      continue;
    }
    if (!CompositeIsItem(id))
      LogMsg(1, "Non-item composite %u requested for manifest", id);
    if (rec->flags & COMPOSITE_FLAG_DEV)
      continue;
    // A full buffer does not end the outer loop: later ids are still looked up and logged, and n
    // stays at capacity.
    for (uint32_t s = 0; s < COMPOSITE_FILE_SLOTS; ++s)
      if (rec->file[s] && n < capacity)
        fileIds[n++] = rec->file[s];
  }
  return n;
}

void CompositeManifestAll(CArray<uint32_t>* fileIds) {
  ASSERTMSG(fileIds, "files");
  uint32_t               count = 0;
  const CompositeRecord* recs  = CompositeDataGetRecords(&count);
  // Starts at 1 because id 0 stands for no composite; without a catalogue count is 0 and nothing
  // is appended.
  for (uint32_t id = 1; id < count; ++id) {
    if (recs[id].flags & COMPOSITE_FLAG_DEV)
      continue;
    for (uint32_t s = 0; s < COMPOSITE_FILE_SLOTS; ++s)
      if (recs[id].file[s])
        fileIds->Add(recs[id].file[s] + (CompositeDataIsTextureSlot(s) ? 1 : 0));
  }
}
