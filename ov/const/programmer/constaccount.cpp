// Account feature texts, promotions, countries and states.
#include "base/rtl/err.h"
#include "engine/text/text.h"
#include "ov/const/constdata.h"

uint32_t ConstAccountGetFeatureText(uint32_t accountFeature) {
  ASSERT(accountFeature < ACCOUNT_FEATURES);
  return kAccountFeatureText[accountFeature];
}

uint32_t ConstAccountGetPromotion(uint32_t promotion) {
  ASSERT(promotion < ACCOUNT_PROMOTIONS);
  return kPromotions[promotion].fileId;
}

// Code 79 has its own text whatever the promotion is, yet the promotion must still be in range
// because the assert comes first.
uint32_t ConstAccountGetPromotionText(uint32_t promotion, uint32_t code) {
  ASSERT(promotion < ACCOUNT_PROMOTIONS);
  return code == 79 ? 82764 : kPromotions[promotion].text;
}

// Codes 79, 81 and 82 override the promotion's second text; code 80 does not and uses the table.
uint32_t ConstAccountGetPromotionText2(uint32_t promotion, uint32_t code) {
  ASSERT(promotion < ACCOUNT_PROMOTIONS);
  switch (code) {
    case 79: return 82766;
    case 81: return 88083;
    case 82: return 88082;
    default: return kPromotions[promotion].text2;
  }
}

// Code 78 stands alone and 79 to 97 share one heading, both ends included; 98 already gets the
// general one.
uint32_t ConstAccountGetPromotionHeading(uint32_t code) {
  if (code == 78)
    return 82404;
  return code >= 79 && code <= 97 ? 82405 : 81955;
}

// Both outputs are written for every code, so neither pointer may be null.
void ConstAccountGetPromotionExtraTexts(uint32_t code, uint32_t* first, uint32_t* second) {
  *first = code == 78 ? 82799 : 81953;
  *second = code == 78 ? 82800 : 81954;
}

// Returns 0 for a code without an image, so test for it before using the result as a file.
uint32_t ConstAccountGetPromotionImage(uint32_t code) {
  switch (code) {
    case 79: return 345011;
    case 80: return 344388;
    case 81: return 359267;
    case 82: return 359265;
    default: return 0;
  }
}

// An index past the table gives null and no assert.
const wchar_t* ConstCountryGetCode(unsigned index) { return index < arrsize(kCountries) ? kCountries[index].code : nullptr; }

// The table holds a text id, which TextEncode turns into the string returned; the code above is
// returned as stored.
const wchar_t* ConstCountryGetName(unsigned index) {
  return index < arrsize(kCountries) ? TextEncode(kCountries[index].text) : nullptr;
}

const wchar_t* ConstStateGetCode(unsigned index) { return index < arrsize(kStates) ? kStates[index].code : nullptr; }

const wchar_t* ConstStateGetName(unsigned index) {
  return index < arrsize(kStates) ? TextEncode(kStates[index].text) : nullptr;
}
