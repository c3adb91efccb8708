// Items: attribute values, descriptions, dye colours, crafting elements and
// formulas, books, starter equipment and the PvP equipment and unlocks.
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "ov/const/constdata.h"

namespace {

// Looks up item data by id in two ways. The Get functions assert on a bad id, while the Find
// functions return null or false and so suit ids whose range is not known. Most refusals go
// through LogRefused, which sets the calling function's static flag before logging: each such
// function writes one line per run, for the first bad value, and stays silent afterwards.
void LogRefused(bool* logged, const char* what, uint32_t value) {
  if (*logged)
    return;
  *logged = true;
  LogMsg(2, "%s %u is not in the game data", what, value);
}

}  // namespace

uint32_t ConstItemGetAttribute(uint32_t attribute) {
  ASSERTMSG(attribute < ITEM_ATTRIBUTES, "attribute < ITEM_ATTRIBUTES");
  return kItemAttributes[attribute];
}

uint32_t ConstItemGetDescription(uint32_t description) {
  ASSERTMSG(description < ITEM_DESCRIPTIONS, "description < ITEM_DESCRIPTIONS");
  return kItemDescriptions[description];
}

uint32_t ConstItemGetColorName(uint32_t color) {
  ASSERTMSG(color < ITEM_COLORS, "color < ITEM_COLORS");
  return kItemColorNames[color];
}

const ConstColorEntry* ConstItemFindColorMaterial(uint32_t color, uint32_t material) {
  // A flag per function, so a refused dye colour does not silence the report about an element.
  static bool s_logged;
  if (color >= ITEM_COLORS || material >= ITEM_MATERIALS) {
    // When both are out of range, the colour is the one reported.
    LogRefused(&s_logged, "Dye colour on material", color >= ITEM_COLORS ? color : material);
    return nullptr;
  }
  // The table is laid out by material first, the reverse of the parameter order.
  return &kItemColorMaterial[material][color];
}

const ConstItemElement* ConstItemGetElement(uint32_t element) {
  ASSERTMSG(element < ITEM_ELEMENTS, "element < ITEM_ELEMENTS");
  return &kItemElements[element];
}

const ConstItemElement* ConstItemFindElement(uint32_t element) {
  static bool s_logged;
  if (element < ITEM_ELEMENTS)
    return &kItemElements[element];
  // ITEM_ELEMENTS itself, one past the last id, gives null without a log line; higher values are
  // reported.
  if (element != ITEM_ELEMENTS)
    LogRefused(&s_logged, "Element", element);
  return nullptr;
}

const ConstItemFormula* ConstItemGetFormula(uint32_t formula) {
  ASSERTMSG(formula < ITEM_FORMULAS, "formula < ITEM_FORMULAS");
  return &kItemFormulas[formula];
}

const ConstItemFormula* ConstItemFindFormula(uint32_t formula) {
  static bool s_logged;
  if (formula < ITEM_FORMULAS)
    return &kItemFormulas[formula];
  // As with elements, the count itself is refused quietly.
  if (formula != ITEM_FORMULAS)
    LogRefused(&s_logged, "Formula", formula);
  return nullptr;
}

const ConstItemBook* ConstItemGetBook(uint32_t book) {
  ASSERTMSG(book < ITEM_BOOKS, "book < ITEM_BOOKS");
  return &kItemBooks[book];
}

const ConstItemBook* ConstItemFindBook(uint32_t book) {
  static bool s_logged;
  if (book < ITEM_BOOKS)
    return &kItemBooks[book];
  if (book != ITEM_BOOKS)
    LogRefused(&s_logged, "Book", book);
  return nullptr;
}

// pageTerm points one past the last page, so equal pointers mean a book without pages.
uint32_t ConstItemBookGetPageCount(const ConstItemBook& book) { return (uint32_t)(book.pageTerm - book.pageStart); }

uint32_t ConstItemGetStarterItems(uint32_t chapter, uint32_t profession, uint32_t type, uint32_t* value) {
  ASSERTMSG(chapter, "chapter");
  ASSERTMSG(chapter <= MISSION_CHAPTER_COUNT, "chapter <= MISSION_CHAPTER_COUNT");
  ASSERTMSG(profession < CHAR_PROFESSIONS, "profession < CHAR_PROFESSIONS");
  ASSERTMSG(type < ITEM_STARTER_TYPES, "type < ITEM_STARTER_TYPES");
  // Chapters start at 1, so chapter 1 reads row 0; the first assert keeps 0 from wrapping to a
  // huge index.
  const ConstStarterItem& s = kStarterItems[chapter - 1][type][profession];
  if (value)
    *value = s.value;
  return s.item;
}

bool ConstItemFindStarterItems(uint32_t chapter, uint32_t profession, uint32_t type, uint32_t* item, uint32_t* value) {
  // Tests the same four conditions that ConstItemGetStarterItems asserts, so the call below cannot
  // fail on them. item must be non-null, while value may be null; on refusal both outputs are set
  // to 0.
  if (!chapter || chapter > MISSION_CHAPTER_COUNT || profession >= CHAR_PROFESSIONS || type >= ITEM_STARTER_TYPES) {
    *item = 0;
    if (value)
      *value = 0;
    return false;
  }
  *item = ConstItemGetStarterItems(chapter, profession, type, value);
  return true;
}

const ConstItemPvpItem* ConstItemPvpGetItem(uint32_t index) {
  ASSERTMSG(index < ITEM_PVP_ITEM_COUNT, "index < ITEM_PVP_ITEM_COUNT");
  return &kPvpItems[index];
}

const ConstItemPvpItem* ConstItemPvpFindItem(uint32_t index) {
  static bool s_logged;
  if (index < ITEM_PVP_ITEM_COUNT)
    return &kPvpItems[index];
  // No value is exempt here: ITEM_PVP_ITEM_COUNT itself is logged too.
  LogRefused(&s_logged, "PvP item", index);
  return nullptr;
}

const ConstItemPvpUnlock* ConstItemPvpGetUnlock(uint32_t unlockIndex) {
  ASSERTMSG(unlockIndex < ITEM_PVP_UNLOCK_COUNT, "unlockIndex < ITEM_PVP_UNLOCK_COUNT");
  return &kPvpUnlocks[unlockIndex];
}

const ConstItemPvpUnlock* ConstItemPvpFindUnlock(uint32_t unlockIndex) {
  static bool s_logged;
  if (unlockIndex < ITEM_PVP_UNLOCK_COUNT)
    return &kPvpUnlocks[unlockIndex];
  LogRefused(&s_logged, "PvP unlock", unlockIndex);
  return nullptr;
}
