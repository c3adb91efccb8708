#pragma once
// The composite catalogue (archive file 13290): for every race, profession
// and component type the composite ids that may be chosen, and for every
// composite id a flag word with up to eleven archive file ids.

#include <cstdint>

enum : uint32_t {
  COMPOSITE_DATA_FILE_ID = 13290,
  COMPOSITE_FILE_SLOTS = 11,
  COMPOSITE_PROFESSIONS = 11,
  COMPOSITE_TYPES = 20,
  COMPOSITE_TYPE_NONE = 20,  // id 0, an id past the catalogue, a type word of 20 or more
  COMPOSITE_TYPE_FIRST_ITEM = 14,
  COMPOSITE_FILE_MASK = 0x7FF,
  COMPOSITE_FLAG_TINT_SKIN = 1u << 11,
  COMPOSITE_FLAG_OVERLAY = 1u << 14,
  COMPOSITE_FLAG_DEV = 1u << 17,
  COMPOSITE_FILE_SLOT_MODEL = 10,
  FILE_ID_RESERVED_BIT = 0x80000000u,
  FILE_ID_MAX_PATH = 4,
};

struct CompositeRecord {
  uint32_t flags;
  uint32_t file[COMPOSITE_FILE_SLOTS];  // 0 where the flag word's mask bit is clear
};

// The component type of a flag word; 20 (none) for a stored type of 20 or
// more. The profession an item is made for (0..15; 11 and above fit nobody).
inline uint32_t CompositeRecordType(uint32_t flags) {
  uint32_t type = flags >> 22;
  return type < COMPOSITE_TYPES ? type : COMPOSITE_TYPE_NONE;
}
inline uint32_t CompositeRecordProfession(uint32_t flags) { return (flags >> 18) & 0xF; }

// Discards any loaded catalogue and loads the file. A missing file leaves the
// catalogue empty; a corrupt one is deleted from the archive (committed at
// once, so that it is downloaded again) and leaves it empty. Both are logged;
// false then.
bool CompositeDataLoad(uint32_t fileId);
// Parses catalogue bytes into the loaded catalogue (empty and false when
// they are corrupt).
bool CompositeDataParse(const void* data, uint32_t bytes);
// Frees the catalogue.
void CompositeDataFree();

// The id list of a component type for a race and profession; an empty list
// of the race falls back to the race of the profession's home chapter. No
// list: null and a count of 0. Profession < 11 and type < 20 are asserted.
const uint16_t* CompositeDataGetList(uint32_t type, uint32_t race, uint32_t profession, uint32_t* count);
// The record of a composite id (not 0, below the record count: asserted).
const CompositeRecord* CompositeDataGetRecord(uint32_t id);
// The record of a composite id; null for 0 or an id past the catalogue.
const CompositeRecord* CompositeDataFindRecord(uint32_t id);
// All records (record 0 included) and their number.
const CompositeRecord* CompositeDataGetRecords(uint32_t* count);
uint32_t CompositeDataGetRaceCount();
// True for the file slots that hold textures (1-4 and 6-9).
bool CompositeDataIsTextureSlot(uint32_t slot);
// The archive name of a file id.
void CompositeDataGetFileName(uint32_t fileId, wchar_t* name, uint32_t chars);
