// Catalogue bytes: parsed, then every list and record looked up.
#include <cstddef>
#include <cstdint>

#include "ov/composite/compositedata.h"

// Feeds arbitrary bytes of up to 4 MiB to the parser and, when they are accepted, walks the result
// through the public lookups, freeing it before the next input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 22))
    return 0;
  if (CompositeDataParse(data, static_cast<uint32_t>(size))) {
    uint32_t races = CompositeDataGetRaceCount();
    uint32_t records = 0;
    CompositeDataGetRecords(&records);
    // Runs one race past the table on purpose, to take the path that returns no list and a count
    // of 0.
    for (uint32_t r = 0; r <= races; ++r)
      for (uint32_t p = 0; p < COMPOSITE_PROFESSIONS; ++p)
        for (uint32_t t = 0; t < COMPOSITE_TYPES; ++t) {
          uint32_t        count = 0;
          const uint16_t* ids   = CompositeDataGetList(t, r, p, &count);
          for (uint32_t i = 0; i < count; ++i) {
            const CompositeRecord* rec = CompositeDataGetRecord(ids[i]);
            (void)CompositeRecordType(rec->flags);
          }
        }
    // Starts at 1 because the lookup asserts on id 0.
    for (uint32_t id = 1; id < records; ++id)
      (void)CompositeRecordType(CompositeDataGetRecord(id)->flags);
  }
  CompositeDataFree();
  return 0;
}
