#pragma once
// Token tables: a fixed set of words mapped to values, recognised in wide
// text ignoring ASCII case, either as the whole text or at its start. Built
// once from constant rows, then read only.

#include <cstdint>

struct TokenRow {
  const wchar_t* text;  // not copied: must outlive the table
  int            value;
};

struct TokenTable {
  struct TextSlot {
    const wchar_t* text;
    int            value;
    uint32_t       hash;
    unsigned       length;
  };
  struct ValueSlot {
    const wchar_t* text;
    int            value;
  };
  unsigned   m_hashLength = 0;  // length of the shortest token; only that much is hashed
  unsigned   mask = 0;          // slot count - 1
  TextSlot*  textSlots = nullptr;
  ValueSlot* valueSlots = nullptr;

  TokenTable() = default;
  TokenTable(unsigned count, const TokenRow rows[]);
  ~TokenTable();
  TokenTable(const TokenTable&) = delete;
  TokenTable& operator=(const TokenTable&) = delete;
};

void           TokenTableInit(TokenTable* table, unsigned count, const TokenRow rows[]);
bool           TokenTableFind(const TokenTable* table, const wchar_t* text, int* value);
// On a match the text pointer moves past the token.
bool           TokenTableMatchPrefix(const TokenTable* table, const wchar_t** text, int* value);
// The text of the token with a value, or null.
const wchar_t* TokenTableFindText(const TokenTable* table, int value);
