// Language enumeration.
#include "base/os/sysinfo.h"
#include "base/rtl/err.h"
#include "ov/const/constdata.h"
#include "ov/lang/lang.h"

namespace {

// Answers which languages are valid, names them and lists them for enumeration, working from the
// kLanguages table. The order is copied into a function-local static on the first LangEnumLookup,
// so a later change of the user's language does not alter it.
struct EnumOrder {
  uint32_t ids[LANG_ENUM_COUNT];
};

EnumOrder BuildOrder() {
  EnumOrder order;
  LangBuildEnumOrder(OsGetUserLanguage(), order.ids);
  return order;
}

const ConstLanguage* Find(uint32_t language) {
  for (const ConstLanguage& row : kLanguages)
    if (row.id == language)
      return &row;
  return nullptr;
}

}  // namespace

bool LangIsValid(uint32_t language) { return language <= 5 || language == 7; }

// The two validity sets differ: 7 passes LangIsValid but not here, while 6, 8, 9, 10 and 17 pass
// only here.
bool LangIsTextValid(uint32_t language) { return language <= 10 ? language != 7 : language == 17; }

uint32_t LangGetValid(uint32_t language) {
  if (LangIsValid(language))
    return language;
  uint32_t user = OsGetUserLanguage();
  return LangIsValid(user) ? user : 0;
}

uint32_t LangGetEnumCount() { return LANG_ENUM_COUNT; }

void LangBuildEnumOrder(uint32_t userLanguage, uint32_t order[LANG_ENUM_COUNT]) {
  // A user language absent from the table leaves this at 0, which yields plain table order;
  // otherwise its row moves to the front.
  unsigned first = 0;
  for (unsigned i = 0; i < LANG_ENUM_COUNT; ++i)
    if (kLanguages[i].id == userLanguage)
      first = i;
  order[0] = kLanguages[first].id;
  unsigned n = 1;
  for (unsigned i = 0; i < LANG_ENUM_COUNT; ++i)
    if (i != first)
      order[n++] = kLanguages[i].id;
}

uint32_t LangEnumLookup(unsigned index) {
  // Built on first use: the user's language is known by then on every thread.
  static const EnumOrder s_langEnumLUT = BuildOrder();
  ASSERTMSG(index < LANG_ENUM_COUNT, "index < arrsize(s_langEnumLUT)");
  return s_langEnumLUT.ids[index];
}

uint32_t LangGetNameText(uint32_t language) {
  const ConstLanguage* row = Find(language);
  return row ? row->nameText : CONST_TEXT_NONE;
}

uint32_t LangGetAltNameText(uint32_t language) {
  const ConstLanguage* row = Find(language);
  return row ? row->altNameText : CONST_TEXT_NONE;
}
