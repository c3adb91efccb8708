// The composite catalogue: read whole, parsed field by field, answered from
// memory. A damaged or missing catalogue leaves the layer empty (characters
// fail softly) instead of stopping the program.
#include "ov/composite/compositedata.h"

#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "ov/const/const.h"

namespace {

// Turns the catalogue's bytes into three arrays and answers lookups by indexing them. The race
// table gives, for each profession and type, a count and a start in one flat array of ids, and an
// id is itself the position of its record in the record array. Parsing fills all three in file
// order, then checks the ids against the records; a failure at any point empties them again.
// Pointers handed out lead into these arrays, so they hold only until the next parse, load or
// free.
struct RaceLists {
  uint16_t count[COMPOSITE_PROFESSIONS][COMPOSITE_TYPES];
  uint32_t first[COMPOSITE_PROFESSIONS][COMPOSITE_TYPES];  // index into s_ids (32 bits: no wrap past 65,536)
};

CArray<RaceLists>       s_type;
CArray<uint16_t>        s_ids;
CArray<CompositeRecord> s_items;

// Bit 0: the slot holds a texture.
const uint8_t s_fileFlags[COMPOSITE_FILE_SLOTS] = {0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0};

struct Cursor {
  const uint8_t* p;
  const uint8_t* end;
  uint32_t       Left() const { return static_cast<uint32_t>(end - p); }
  bool           Read8(uint32_t* v) {
    if (Left() < 1)
      return false;
    *v = *p++;
    return true;
  }
  bool Read16(uint32_t* v) {
    if (Left() < 2)
      return false;
    *v = p[0] | (uint32_t(p[1]) << 8);
    p += 2;
    return true;
  }
  // Low byte first: 12 34 00 00 in hex reads as 0x3412. Each byte is widened before its shift, as
  // a byte of 0x80 or more shifted by 24 would not fit a signed int.
  bool Read32(uint32_t* v) {
    if (Left() < 4)
      return false;
    *v = p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    p += 4;
    return true;
  }
};

bool ParseInto(const uint8_t* data, uint32_t bytes) {
  Cursor   c{data, data + bytes};
  uint32_t races = 0;
  if (!c.Read8(&races))
    return false;
  s_type.SetCount(races);
  for (uint32_t r = 0; r < races; ++r) {
    for (uint32_t p = 0; p < COMPOSITE_PROFESSIONS; ++p) {
      for (uint32_t t = 0; t < COMPOSITE_TYPES; ++t) {
        uint32_t n = 0;
        // The room for all n ids is checked before the array grows, so the reads below need no
        // check: 5 bytes left hold 2 ids, so n = 3 fails.
        if (!c.Read16(&n) || c.Left() / 2 < n)
          return false;
        s_type[r].count[p][t] = static_cast<uint16_t>(n);
        // Taken before New grows the array, so it is the index of the first id added.
        s_type[r].first[p][t] = s_ids.Count();
        uint16_t* ids         = s_ids.New(n);
        for (uint32_t i = 0; i < n; ++i) {
          uint32_t id = 0;
          c.Read16(&id);
          ids[i] = static_cast<uint16_t>(id);
        }
      }
    }
  }
  // Records carry no count: they run to the end of the data, and 1 to 3 bytes left over are
  // ignored.
  while (c.Left() >= 4) {
    CompositeRecord* rec = s_items.NewZero();
    c.Read32(&rec->flags);
    // Only slots whose bit is set have a file id in the data, lowest slot first: flags 0x402 are
    // followed by two ids, for slots 1 and 10.
    for (uint32_t slot = 0; slot < COMPOSITE_FILE_SLOTS; ++slot)
      if ((rec->flags >> slot) & 1)
        if (!c.Read32(&rec->file[slot]))
          return false;
  }
  // Every listed id names a record (0 means none and is never listed).
  for (uint16_t id : s_ids)
    if (!id || id >= s_items.Count()) {
      LogMsg(2, "Composite data: list names composite %u of %u records", id, s_items.Count());
      return false;
    }
  return true;
}

}  // namespace

void CompositeDataFree() {
  s_ids.Clear();
  s_items.Clear();
  s_type.Clear();
}

bool CompositeDataParse(const void* data, uint32_t bytes) {
  CompositeDataFree();
  if (ParseInto(static_cast<const uint8_t*>(data), bytes))
    return true;
  // A parse that fails midway may already have added lists or records.
  CompositeDataFree();
  return false;
}

bool CompositeDataLoad(uint32_t fileId) {
  CompositeDataFree();
  unsigned error = 0;
  HFile    file  = FileOpenIdStream(nullptr, fileId, 0, FILE_OPEN_READ, &error);
  if (!file) {
    LogMsg(2, "Failed to open composite data file %u (%u): characters stay plain", fileId, error);
    return false;
  }
  uint32_t    bytes = 0;
  const void* data  = FileReadAll(file, &bytes);
  // Parsing copies the values out, so the file's buffer can be freed right after.
  bool        ok    = data && CompositeDataParse(data, bytes);
  if (data)
    FileFreeBuffer(file, data);
  FileClose(file);
  if (!ok) {
    // Deleted and committed at once, so that the next start downloads it again.
    LogMsg(2, "Failed to parse composite data file %u (corrupt): deleted, characters stay plain", fileId);
    FileDelete(nullptr, fileId);
    FileSetAutoCommit(nullptr, true);
    return false;
  }
  uint32_t records = 0;
  CompositeDataGetRecords(&records);
  LogMsg(1, "Composite data file %u: %u races, %u composites", fileId, CompositeDataGetRaceCount(), records);
  return true;
}

const uint16_t* CompositeDataGetList(uint32_t type, uint32_t race, uint32_t profession, uint32_t* count) {
  ASSERTMSG(profession < COMPOSITE_PROFESSIONS, "profession < arrsize(s_type[0].count)");
  ASSERTMSG(type < COMPOSITE_TYPES, "type < arrsize(s_type[0].count[0])");
  ASSERTMSG(count, "count");
  *count = 0;
  if (race >= s_type.Count())
    return nullptr;
  uint32_t n = s_type[race].count[profession][type];
  if (!n) {
    // Chapters count from 1 and races from 0: chapter 2 gives race 1, while chapter 0 or a race
    // past the table gives race 0, which exists because the check above passed.
    uint32_t chapter = ConstCharGetProfessionChapter(profession);
    race             = chapter ? chapter - 1 : 0;
    if (race >= s_type.Count())
      race = 0;
    n = s_type[race].count[profession][type];
  }
  if (!n)
    return nullptr;
  *count = n;
  return s_ids.Ptr() + s_type[race].first[profession][type];
}

const CompositeRecord* CompositeDataGetRecord(uint32_t id) {
  ASSERTMSG(id != 0, "id != 0");
  ASSERTMSG(id < s_items.Count(), "id < s_items.Count()");
  return &s_items[id];
}

const CompositeRecord* CompositeDataFindRecord(uint32_t id) {
  return id && id < s_items.Count() ? &s_items[id] : nullptr;
}

// Record 0 is counted, so usable ids run from 1 to count - 1.
const CompositeRecord* CompositeDataGetRecords(uint32_t* count) {
  *count = s_items.Count();
  return s_items.Ptr();
}

uint32_t CompositeDataGetRaceCount() { return s_type.Count(); }

bool CompositeDataIsTextureSlot(uint32_t slot) {
  ASSERTMSG(slot < COMPOSITE_FILE_SLOTS, "file < arrsize(s_fileFlags)");
  return s_fileFlags[slot] & 1;
}

void CompositeDataGetFileName(uint32_t fileId, wchar_t* name, uint32_t chars) {
  ASSERTMSG(fileId, "fileId");
  ASSERTMSG(!(fileId & FILE_ID_RESERVED_BIT), "!(fileId & FILE_ID_RESERVED_BIT)");
  ASSERTMSG(chars >= FILE_ID_MAX_PATH, "pathLength >= FILE_ID_MAX_PATH");
  wchar_t id[3];
  FileIdToName(fileId, id);
  name[0] = id[0];
  name[1] = id[1];
  name[2] = 0;
}
