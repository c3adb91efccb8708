// The character select screen's slot list from random records and saved
// orders. Input: a word of the slot feature, a byte of the sort mode, a
// byte of the saved order's length, the saved order, then records of
// CharacterInfo size (names unterminated, summaries of any length, pending
// deletions as they come).
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/rtl/err.h"
#include "ov/ui/char/charlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6)
    return 0;
  uint32_t feature;
  memcpy(&feature, data, 4);
  const uint32_t mode = data[4], savedLength = data[5];
  data += 6;
  size -= 6;
  const size_t     take = savedLength < size ? savedLength : size;
  CArray<uint8_t>  saved;
  saved.Add((uint32_t)take, data);
  data += take;
  size -= take;
  std::vector<CharacterInfo> records(size / sizeof(CharacterInfo) * 4 + 1);
  // Each record repeated four times over, so that the caps are reached.
  uint32_t count = 0;
  for (size_t at = 0; at + sizeof(CharacterInfo) <= size; at += sizeof(CharacterInfo))
    for (int k = 0; k < 4; ++k)
      memcpy(&records[count++], data + at, sizeof(CharacterInfo));
  for (uint32_t i = 0; i < count; ++i)  // names may differ by one unit
    records[i].characterName[0] = (wchar_t)(uint16_t)(records[i].characterName[0] + i);
  const uint32_t total = CharListSlotTotal(feature);
  CArray<CharListEntry> list;
  uint32_t chars = 0;
  CharListBuild(records.data(), count, nullptr, total, &list, &chars);
  ASSERT(chars <= CHAR_LIST_MAX && list.Count() <= CHAR_LIST_MAX);
  CharListSort(&list, mode, &saved);
  ASSERT(saved.Count() <= CHAR_LIST_MAX + 1);
  if (count) {
    wchar_t name[20];
    memcpy(name, records[0].characterName, sizeof(name));
    CharListOrderAfterDelete(records.data() + 1, count - 1, name, total, &saved);
    ASSERT(saved.Count() <= CHAR_LIST_MAX + 1);
  }
  return 0;
}
