// In-game store products, the index by category and the store's small rules.
#include "base/rtl/err.h"
#include "ov/const/constdata.h"

// Eleven four-byte words make 44 bytes; a field added to the struct without new table data stops
// the build here.
static_assert(sizeof(ConstStoreProduct) == 44, "store rows are eleven words");

const ConstStoreProduct* ConstStoreGetProduct(uint32_t product) {
  ASSERTMSG(product < arrsize(kStore), "index < arrsize(s_store)");
  return &kStore[product];
}

const ConstStoreProduct* ConstStoreFindProduct(uint32_t product) {
  return product < arrsize(kStore) ? &kStore[product] : nullptr;
}

const ConstStoreCategory* ConstStoreGetCategory(uint32_t category) {
  // The bound is kStoreCategories and not the array size, because kStoreRanges holds a further row
  // with null pointers after the real categories.
  ASSERTMSG(category < kStoreCategories, "category < s_categories");
  return &kStoreRanges[category];
}

const ConstStoreCategory* ConstStoreFindCategory(uint32_t category) {
  return category < kStoreCategories ? &kStoreRanges[category] : nullptr;
}

uint32_t ConstStoreGetCategoryCount() { return kStoreCategories; }

// The kind matters only in mode 2. Kinds 3 and 4 do not map in order: 3 gives 5 and 4 gives 4.
uint32_t ConstStoreGetPageKind(uint32_t mode, uint32_t productKind) {
  if (mode != 2)
    return 1;
  switch (productKind) {
    case 2: return 3;
    case 3: return 5;
    case 4: return 4;
    case 5: return 6;
    default: return 2;
  }
}

// Uses the same numbers as ConstStoreGetPageKind, with territory 2 in place of mode 2.
uint32_t ConstStoreGetRegion(uint32_t homeTerritory, uint32_t language) {
  if (homeTerritory != 2)
    return 1;
  switch (language) {
    case 2: return 3;
    case 3: return 5;
    case 4: return 4;
    case 5: return 6;
    default: return 2;
  }
}
