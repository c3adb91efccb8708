// Composite items on player composites: the component an item takes and
// its geometry file.
#include "base/rtl/log.h"
#include "ov/composite/compositeassets.h"
#include "ov/composite/compositedata.h"
#include "ov/const/const.h"

// Checks a catalogue item against a character's profession to pick its component, and separately
// finds its geometry file for a sex. Each function looks the record up itself and logs every
// refusal, answering COMPOSITE_COMPONENTS or file 0. The geometry path tests neither profession
// nor DEV flag, so its answer does not mean the item is wearable.
uint32_t CompositePlayerItemComponent(uint32_t compositeId, uint32_t profession) {
  const CompositeRecord* rec = CompositeDataFindRecord(compositeId);
  if (!rec) {
    LogMsg(2, "Composite: item %u is not in the composite catalogue", compositeId);
    return COMPOSITE_COMPONENTS;
  }
  if (CompositeRecordProfession(rec->flags) != profession) {
    LogMsg(2, "Composite item %u is not compatible with character profession %u", compositeId, profession);
    return COMPOSITE_COMPONENTS;
  }
  if (rec->flags & COMPOSITE_FLAG_DEV) {
    LogMsg(2, "Composite::ValidateComposite(): Composite item %u marked with DEV flag used in LIVE build", compositeId);
    return COMPOSITE_COMPONENTS;
  }
  const uint32_t type      = CompositeRecordType(rec->flags);
  // The range test keeps a type such as 25 away from ConstCompositeGetComponent and sends it into
  // the refusal below.
  const uint32_t component = type < COMPOSITE_TYPES ? ConstCompositeGetComponent(type) : COMPOSITE_COMPONENTS;
  if (component >= COMPOSITE_COMPONENTS) {
    LogMsg(2, "CICompositePlayer::SetItem(): Undefined component for composite item %u.", compositeId);
    return COMPOSITE_COMPONENTS;
  }
  return component;
}

uint32_t CompositeGetCompositeGeometry(uint32_t compositeId, uint32_t sex) {
  const CompositeRecord* rec = CompositeDataFindRecord(compositeId);
  if (!rec || CompositeRecordType(rec->flags) < COMPOSITE_TYPE_FIRST_ITEM ||
      CompositeRecordType(rec->flags) >= COMPOSITE_TYPES) {
    LogMsg(2, "CICompositePlayer::GetCompositeGeometry(): Composite id %u is not an item.", compositeId);
    return 0;
  }
  // A complete model wins for either sex: item 1033 answers 219000 for both.
  if (const uint32_t model = rec->file[COMPOSITE_FILE_SLOT_MODEL])
    return model;
  // Any sex but 1 reads slot 0, and an empty slot does not fall back to the other sex's file.
  if (const uint32_t geometry = rec->file[sex == 1 ? 5 : 0])
    return geometry;
  LogMsg(2, "CICompositePlayer::GetCompositeGeometry(): Composite id %u does not have a geometry file.", compositeId);
  return 0;
}
