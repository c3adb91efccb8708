#pragma once
// Rules of the bracketed fix-up words of coded text, by word hash (StrHash),
// language and position.

#include <cstdint>

struct TextFixupRule {
  uint32_t language;  // 0..5, or TEXT_FIXUP_ANY_LANGUAGE
  uint32_t kind;      // 0..6, carried out by coded text's fix-up pass
  uint32_t hash;
  uint32_t position;  // 0, 1 (no word directly before), or TEXT_FIXUP_ANY_POSITION
};

enum : uint32_t { TEXT_FIXUP_ANY_LANGUAGE = 18, TEXT_FIXUP_ANY_POSITION = 2, TEXT_FIXUP_RULES = 59 };

// The first rule of the hash that serves the language and position, or null.
const TextFixupRule* TextFixupFindRule(uint32_t hash, uint32_t language, uint32_t position);
// The whole table, sorted by hash.
const TextFixupRule* TextFixupRules();
