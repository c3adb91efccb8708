/*
 * Looks words up by text or by value in two open-addressed tables with linear probing, both filled
 * by TokenTableInit before any search. A search walks from the home slot until it finds a match or
 * an empty slot. Only as many characters are hashed as the shortest token has, so a token and a
 * longer text that starts with it lead to the same slots.
 */
#include "base/services/tokentable.h"

#include "base/rtl/err.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"

TokenTable::TokenTable(unsigned count, const TokenRow rows[]) { TokenTableInit(this, count, rows); }

TokenTable::~TokenTable() {
  FREE(textSlots);
  FREE(valueSlots);
}

void TokenTableInit(TokenTable* table, unsigned count, const TokenRow rows[]) {
  ASSERT(table);
  ASSERT(count);
  ASSERT(rows);
  unsigned shortest = ~0u;
  for (unsigned i = 0; i < count; ++i) {
    ASSERT(rows[i].text);
    unsigned len = StrLen(rows[i].text);
    if (len < shortest)
      shortest = len;
  }
  table->m_hashLength = shortest;
  // An empty token would leave nothing to hash.
  ASSERT(table->m_hashLength);
  unsigned slots = 1;
  // At least half the slots stay empty, which is what ends a failed search: 5 rows need 10 and get
  // 16.
  while (slots < 2 * count)
    slots <<= 1;
  table->mask = slots - 1;
  FREE(table->textSlots);
  FREE(table->valueSlots);
  table->textSlots = (TokenTable::TextSlot*)ALLOCZERO(slots * sizeof(TokenTable::TextSlot));
  table->valueSlots = (TokenTable::ValueSlot*)ALLOCZERO(slots * sizeof(TokenTable::ValueSlot));
  for (unsigned i = 0; i < count; ++i) {
    const TokenRow& row = rows[i];
    uint32_t hash = StrHash(row.text, table->m_hashLength);
    unsigned s = hash & table->mask;
    // Rows go in by their order, so among tokens sharing a hash the earlier row is met first; this
    // decides whether "b" or "bold" wins a prefix match.
    while (table->textSlots[s].text)
      s = (s + 1) & table->mask;
    table->textSlots[s] = {row.text, row.value, hash, StrLen(row.text)};
    // The cast lets negative values index too: -1 with mask 7 starts at slot 7.
    s = (unsigned)row.value & table->mask;
    while (table->valueSlots[s].text)
      s = (s + 1) & table->mask;
    table->valueSlots[s] = {row.text, row.value};
  }
}

bool TokenTableFind(const TokenTable* table, const wchar_t* text, int* value) {
  ASSERT(table && table->textSlots && text && value);
  uint32_t hash = StrHash(text, table->m_hashLength);
  for (unsigned s = hash & table->mask;; s = (s + 1) & table->mask) {
    const TokenTable::TextSlot& slot = table->textSlots[s];
    if (!slot.text)
      break;
    if (slot.hash == hash && !StrCmpI(slot.text, text)) {
      *value = slot.value;
      return true;
    }
  }
  *value = -1;
  return false;
}

bool TokenTableMatchPrefix(const TokenTable* table, const wchar_t** text, int* value) {
  ASSERT(table && table->textSlots && text && *text && value);
  uint32_t hash = StrHash(*text, table->m_hashLength);
  for (unsigned s = hash & table->mask;; s = (s + 1) & table->mask) {
    const TokenTable::TextSlot& slot = table->textSlots[s];
    if (!slot.text)
      break;
    // A mismatch at the text's terminator stops the comparison, so a text
    // shorter than the token never matches.
    if (slot.hash == hash && !StrCmpI(slot.text, *text, slot.length)) {
      *text += slot.length;
      *value = slot.value;
      return true;
    }
  }
  *value = -1;
  return false;
}

const wchar_t* TokenTableFindText(const TokenTable* table, int value) {
  ASSERT(table && table->valueSlots);
  for (unsigned s = (unsigned)value & table->mask;; s = (s + 1) & table->mask) {
    const TokenTable::ValueSlot& slot = table->valueSlots[s];
    if (!slot.text)
      return nullptr;
    if (slot.value == value)
      return slot.text;
  }
}
