#include "base/services/tokentable.h"

#include "base/rtl/err.h"
#include "base/rtl/mem.h"

namespace {

// The base runtime's case-insensitive wide-string hash.
// TODO: use StrHash of the string module once it is in the tree.
const uint32_t kHashTable[16] = {
    0x92B9A528, 0x25D4FC88, 0xEDCBEFB8, 0x51063A80, 0x91341C61, 0x0261229D,
    0x726F48ED, 0xCE1C088C, 0x76253EB5, 0x31E3A0DE, 0xA2AAD215, 0xCA7D6D27,
    0xA5F98970, 0x0541C365, 0x3C14FF04, 0x5056AF4F,
};

inline wchar_t FoldUpper(wchar_t c) { return (c >= L'a' && c <= L'z') ? (wchar_t)(c - 32) : c; }

uint32_t HashI(const wchar_t* text, unsigned count) {
  uint32_t h = 0xE2C15C9D, r = 0x325D1EAE, a = 0x2170A28A;
  for (unsigned i = 0; i < count && text[i]; ++i) {
    h = (uint32_t)(uint16_t)FoldUpper(text[i]) ^ (h << 3);
    a += kHashTable[h & 15];
    r ^= a + h;
  }
  return r;
}

unsigned Length(const wchar_t* text) {
  unsigned n = 0;
  while (text[n])
    ++n;
  return n;
}

// Compares count characters ignoring ASCII case; a terminator in either text
// before count ends the comparison.
bool EqualI(const wchar_t* a, const wchar_t* b, unsigned count) {
  for (unsigned i = 0; i < count; ++i) {
    if (FoldUpper(a[i]) != FoldUpper(b[i]))
      return false;
    if (!a[i])
      return true;
  }
  return true;
}

}  // namespace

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
    unsigned len = Length(rows[i].text);
    if (len < shortest)
      shortest = len;
  }
  table->m_hashLength = shortest;
  ASSERT(table->m_hashLength);
  unsigned slots = 1;
  while (slots < 2 * count)
    slots <<= 1;
  table->mask = slots - 1;
  FREE(table->textSlots);
  FREE(table->valueSlots);
  table->textSlots = (TokenTable::TextSlot*)ALLOCZERO(slots * sizeof(TokenTable::TextSlot));
  table->valueSlots = (TokenTable::ValueSlot*)ALLOCZERO(slots * sizeof(TokenTable::ValueSlot));
  for (unsigned i = 0; i < count; ++i) {
    const TokenRow& row = rows[i];
    uint32_t hash = HashI(row.text, table->m_hashLength);
    unsigned s = hash & table->mask;
    while (table->textSlots[s].text)
      s = (s + 1) & table->mask;
    table->textSlots[s] = {row.text, row.value, hash, Length(row.text)};
    s = (unsigned)row.value & table->mask;
    while (table->valueSlots[s].text)
      s = (s + 1) & table->mask;
    table->valueSlots[s] = {row.text, row.value};
  }
}

bool TokenTableFind(const TokenTable* table, const wchar_t* text, int* value) {
  ASSERT(table && table->textSlots && text && value);
  uint32_t hash = HashI(text, table->m_hashLength);
  for (unsigned s = hash & table->mask;; s = (s + 1) & table->mask) {
    const TokenTable::TextSlot& slot = table->textSlots[s];
    if (!slot.text)
      break;
    if (slot.hash == hash && EqualI(slot.text, text, slot.length + 1)) {
      *value = slot.value;
      return true;
    }
  }
  *value = -1;
  return false;
}

bool TokenTableMatchPrefix(const TokenTable* table, const wchar_t** text, int* value) {
  ASSERT(table && table->textSlots && text && *text && value);
  uint32_t hash = HashI(*text, table->m_hashLength);
  for (unsigned s = hash & table->mask;; s = (s + 1) & table->mask) {
    const TokenTable::TextSlot& slot = table->textSlots[s];
    if (!slot.text)
      break;
    // A mismatch at the text's terminator stops the comparison, so a text
    // shorter than the token never matches.
    if (slot.hash == hash && EqualI(slot.text, *text, slot.length)) {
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
