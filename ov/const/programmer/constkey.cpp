// Key names and the default key map.
#include "base/os/input.h"
#include "base/rtl/err.h"
#include "engine/text/text.h"
#include "ov/const/constdata.h"

namespace {

constexpr uint32_t kTextLiteral = 98199;  // a name given as literal text

// The numbered-family parameter of a key below 117; 0 for none.
uint32_t KeyParam(uint32_t key) {
  // Each range counts within its own family: key 32 gives 1 and 43 gives 12, key 104 gives 9, key
  // 107 gives 1.
  if (key >= 32 && key <= 43)
    return key - 31;
  if (key >= 95 && key <= 104)
    return key - 95;
  if (key >= 107 && key <= 111)
    return key - 106;
  return 0;
}

}  // namespace

const uint32_t* ConstKeyGetDefaultMap() { return kKeyDefaultMap; }

bool ConstKeyIsValid(uint32_t key) { return key < CONST_KEYS || (key >= CONST_KEY_FIRST && key < CONST_KEY_TERM); }

const wchar_t* ConstKeyGetName(uint32_t key) {
  ASSERT(key >= CONST_KEY_FIRST);
  ASSERT(key < CONST_KEY_TERM);
  ASSERTMSG(key - CONST_KEY_FIRST < arrsize(kKeyInfo), "key - CONST_KEY_FIRST < arrsize(s_keyInfo)");
  const uint32_t text = kKeyInfo[key - CONST_KEY_FIRST];
  struct Range {
    uint32_t first, last, base;
  };
  // Key less base is the number shown. 198 to 201 give 9 to 12 because their base lies nine below;
  // the other ranges start at 1.
  static const Range kSingle[] = {{129, 132, 128}, {150, 157, 149}, {198, 201, 189}, {164, 171, 163}, {180, 181, 179}};
  for (const Range& r : kSingle)
    if (key >= r.first && key <= r.last)
      return TextEncodeF(text, 1, key - r.base, 0);
  // Seven families of eight: the number within the family and the family's.
  static const uint32_t kFamilies[7] = {229, 237, 245, 262, 270, 278, 286};
  // Key 239 is in the second family: 239 - 237 + 1 = 3 and f + 1 = 2.
  for (uint32_t f = 0; f < 7; ++f)
    if (key >= kFamilies[f] && key < kFamilies[f] + 8)
      return TextEncodeF(text, 1, key - kFamilies[f] + 1, 2, f + 1, 0);
  return TextEncode(text);
}

const wchar_t* ConstKeyGetInfo(uint32_t key) {
  if (key >= CONST_KEYS)
    return ConstKeyGetName(key);
  if (key < 91 || key > 106) {
    const wchar_t ch = OsInputKeyToChar(key);
    // Space, control characters and delete have nothing to show, so they go on to the named keys
    // below.
    if (ch > 32 && ch != 127) {
      const wchar_t text[2] = {ch, 0};
      return TextEncodeF(kTextLiteral, 7, text, 0);
    }
  }
  const uint32_t param = KeyParam(key);
  return param ? TextEncodeF(kKeyName[key], 1, param, 0) : TextEncode(kKeyName[key]);
}

const wchar_t* ConstKeyGetInfoChecked(uint32_t key) {
  // Codes from outside may be anything; an invalid one gives empty text where ConstKeyGetInfo
  // would assert.
  if (!ConstKeyIsValid(key))
    return TextEncodeF(kTextLiteral, 7, L"", 0);
  return ConstKeyGetInfo(key);
}
