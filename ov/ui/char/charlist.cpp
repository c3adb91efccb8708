/*
 * Turns character records into a list of slots and keeps the saved order string in step with it.
 * CharListBuild sorts by name and puts empty slots last; applying and saving an order depend on
 * this, because saved byte i belongs to entry i. CharListSort takes such a list and rearranges it
 * for display. After a creation or deletion the string is edited against a newly built list, so
 * that the other characters' bytes still line up with their names.
 */
#include "ov/ui/char/charlist.h"

#include <algorithm>
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "ov/ui/char/charsummary.h"

namespace {

// Type order: PvP characters, roleplaying characters, characters whose
// summary is refused or stale, empty slots; by name within each.
uint32_t TypeRank(const CharListEntry& entry) {
  if (CharListIsEmpty(entry))
    return 3;
  CharSummary summary;
  CharSummaryInit(&summary);
  bool     stale = false;
  // The byte count comes with the record, so it is capped at NET_CHARACTER_SUMMARY_MAX before the
  // decoder uses it.
  uint32_t bytes = std::min<uint32_t>(entry.info.summaryBytes, NET_CHARACTER_SUMMARY_MAX);
  if (!CharSummaryDecode(&summary, bytes, entry.info.summary, &stale) || stale)
    return 2;
  return summary.pvp ? 0 : 1;
}

// Counts the bytes before the first 0, or the whole array when there is no terminator.
uint32_t SavedLength(const CArray<uint8_t>& saved) {
  uint32_t n = 0;
  while (n < saved.Count() && saved[n])
    ++n;
  return n;
}

}  // namespace

bool CharListIsEmpty(const CharListEntry& entry) { return entry.info.characterName[0] == 0; }

// Stops after 20 units, so a name that fills its field without a terminator is still compared
// within bounds. The casts give an unsigned 16-bit order whatever the platform's wchar_t is.
int CharListNameCompare(const wchar_t* a, const wchar_t* b) {
  for (uint32_t i = 0; i < CHAR_LIST_NAME_CHARS; ++i) {
    uint16_t x = (uint16_t)a[i], y = (uint16_t)b[i];
    if (x != y)
      return x < y ? -1 : 1;
    if (!x)
      break;
  }
  return 0;
}

uint32_t CharListSlotTotal(uint32_t featureAmount) {
  // Tested before adding, since an amount near the top of uint32_t would wrap to a tiny total. 253
  // still gives 255; 254 is capped.
  if (featureAmount > CHAR_LIST_MAX - 2) {
    LogMsg(2, "CharList: %u extra slots, at most %u kept", featureAmount, CHAR_LIST_MAX - 2);
    return CHAR_LIST_MAX;
  }
  return featureAmount + 2;
}

void CharListBuild(const CharacterInfo* records, uint32_t count, const wchar_t* deletedName, uint32_t slotTotal,
                   CArray<CharListEntry>* list, uint32_t* charCount) {
  list->Clear();
  if (deletedName && deletedName[0]) {
    CharListEntry* entry = list->NewZero();
    entry->index         = CHAR_LIST_UNASSIGNED;
    for (uint32_t i = 0; i < CHAR_LIST_NAME_CHARS && deletedName[i]; ++i)
      entry->info.characterName[i] = deletedName[i];
  }
  bool capped = false;
  for (uint32_t i = 0; i < count; ++i) {
    if (records[i].pendingDeletion || !records[i].characterName[0])
      continue;
    if (list->Count() >= CHAR_LIST_MAX) {
      capped = true;
      break;
    }
    list->Add(CharListEntry{CHAR_LIST_UNASSIGNED, records[i]});
  }
  if (capped)
    LogMsg(2, "CharList: more than %u characters, the rest left out", CHAR_LIST_MAX);
  *charCount = list->Count();
  // Sorting comes before the padding because an empty name compares lowest and would otherwise
  // move to the front.
  std::stable_sort(list->begin(), list->end(), [](const CharListEntry& a, const CharListEntry& b) {
    return CharListNameCompare(a.info.characterName, b.info.characterName) < 0;
  });
  // A total below the number of characters drops none of them; the loop then simply adds no
  // padding.
  slotTotal = std::min<uint32_t>(slotTotal, CHAR_LIST_MAX);
  while (list->Count() < slotTotal) {
    CharListEntry* entry = list->NewZero();
    entry->index         = CHAR_LIST_UNASSIGNED;
  }
}

// Works in two passes: valid saved bytes claim their slots first, then the remaining entries take
// the lowest free ones. With three characters, one empty slot and saved bytes 3, 3, 1, the entries
// get slots 2, 1, 0 and 3; the repeated 3 makes the result false.
bool CharListApplyOrder(CArray<CharListEntry>* list, const uint8_t* saved, uint32_t length) {
  const uint32_t count = list->Count();
  // Indexed by slot, so the list must not hold more than CHAR_LIST_MAX entries.
  bool           taken[CHAR_LIST_MAX] = {};
  bool           clean = true;
  uint32_t       chars = 0;
  for (const CharListEntry& entry : *list)
    chars += CharListIsEmpty(entry) ? 0 : 1;
  for (uint32_t i = 0; i < count; ++i) {
    CharListEntry& entry = (*list)[i];
    entry.index          = CHAR_LIST_UNASSIGNED;
    if (i >= length)
      continue;
    uint32_t slot = (uint32_t)saved[i] - 1;  // a 0 byte wraps and is refused
    if (slot < count && !taken[slot]) {
      entry.index = slot;
      taken[slot] = true;
    } else {
      clean = false;
    }
  }
  // A string of another length than the characters is written again.
  if (length != chars)
    clean = false;
  // There are as many slots as entries and each entry takes one, so next can move forward without
  // running out.
  uint32_t next = 0;
  for (CharListEntry& entry : *list) {
    if (entry.index != CHAR_LIST_UNASSIGNED)
      continue;
    while (next < count && taken[next])
      ++next;
    ASSERTMSG(next < count, "a free slot");
    entry.index = next;
    taken[next] = true;
  }
  return clean;
}

// Needs the list in name order with slots assigned. Stopping at the first empty entry is right
// only because empty slots come last there.
void CharListSaveOrder(const CArray<CharListEntry>& list, CArray<uint8_t>* saved) {
  saved->Clear();
  for (const CharListEntry& entry : list) {
    if (CharListIsEmpty(entry) || saved->Count() >= CHAR_LIST_MAX)
      break;
    // After a deletion the list is one entry short: a slot may equal the count.
    ASSERTMSG(entry.index <= list.Count(), "characterList[slotIndex].index <= characterList.Count()");
    saved->Add((uint8_t)(entry.index + 1));
  }
  // The terminator comes on top of the cap, so the array can reach CHAR_LIST_MAX + 1 bytes.
  saved->Add(0);
}

void CharListSort(CArray<CharListEntry>* list, uint32_t mode, CArray<uint8_t>* saved) {
  switch (mode) {
    // Nothing to do, as the list was built in name order.
    case CHAR_SORT_BY_NAME: break;
    case CHAR_SORT_BY_TYPE: {
      CArray<uint32_t> ranks;
      for (const CharListEntry& entry : *list)
        ranks.Add(TypeRank(entry));
      CArray<uint32_t> order;
      for (uint32_t i = 0; i < list->Count(); ++i)
        order.Add(i);
      // Sorts indices rather than entries, so ranks, worked out once per entry, still match the
      // positions they were computed for.
      std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        if (ranks[a] != ranks[b])
          return ranks[a] < ranks[b];
        return CharListNameCompare((*list)[a].info.characterName, (*list)[b].info.characterName) < 0;
      });
      CArray<CharListEntry> sorted;
      for (uint32_t i : order)
        sorted.Add((*list)[i]);
      for (uint32_t i = 0; i < list->Count(); ++i)
        (*list)[i] = sorted[i];
      break;
    }
    default:
      // The order must be saved before the sort below, while the list is still in name order;
      // afterwards the bytes would belong to the wrong characters.
      if (!CharListApplyOrder(list, saved->Ptr(), SavedLength(*saved)))
        CharListSaveOrder(*list, saved);
      std::stable_sort(list->begin(), list->end(),
                       [](const CharListEntry& a, const CharListEntry& b) { return a.index < b.index; });
      break;
  }
}

void CharListOrderAfterDelete(const CharacterInfo* records, uint32_t count, const wchar_t* deletedName,
                              uint32_t slotTotal, CArray<uint8_t>* saved) {
  CArray<CharListEntry> list;
  uint32_t              chars = 0;
  // The deleted name is put back so that the old bytes line up again. For Ann, Bob and Cid saved
  // as 1, 2, 3, deleting Bob gives him slot 1, removes him and saves 1, 3, so Cid stays in slot 2.
  CharListBuild(records, count, deletedName, slotTotal, &list, &chars);
  CharListApplyOrder(&list, saved->Ptr(), SavedLength(*saved));
  for (uint32_t i = 0; i < list.Count(); ++i)
    if (deletedName && CharListNameCompare(list[i].info.characterName, deletedName) == 0) {
      list.Remove(i);
      break;
    }
  CharListSaveOrder(list, saved);
}

bool CharListOrderAfterCreate(const CharacterInfo* records, uint32_t count, const wchar_t* newName, uint32_t slot,
                              CArray<uint8_t>* saved) {
  // Slot 255 would need the byte 256, which wraps to 0 and would end the string early.
  if (slot >= CHAR_LIST_MAX) {
    LogMsg(2, "CharList: new character in slot %u, the order is kept", slot);
    return false;
  }
  CArray<CharListEntry> list;
  uint32_t              chars = 0;
  CharListBuild(records, count, nullptr, 0, &list, &chars);
  // Finds how many names sort at or before the new one, which is where its byte goes. With Ann and
  // Cid saved as 1, 2, a new Bob in slot 4 gives at = 1 and the string 1, 5, 2, 0.
  uint32_t at = 0;
  while (at < chars && CharListNameCompare(list[at].info.characterName, newName) <= 0)
    ++at;
  const uint32_t  length = SavedLength(*saved);
  CArray<uint8_t> order;
  // When the saved string is shorter than at, the new byte follows the last existing one instead
  // of leaving a gap.
  for (uint32_t i = 0; i < length && i < at && order.Count() < CHAR_LIST_MAX; ++i)
    order.Add((*saved)[i]);
  if (order.Count() < CHAR_LIST_MAX)
    order.Add((uint8_t)(slot + 1));
  for (uint32_t i = at; i < length && order.Count() < CHAR_LIST_MAX; ++i)
    order.Add((*saved)[i]);
  order.Add(0);
  saved->Swap(&order);
  return true;
}
