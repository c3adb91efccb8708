// The saved slot order in its string preference, and the account's
// characters it is kept for.
#include "base/rtl/log.h"
#include "ov/pref/pref.h"
#include "ov/ui/char/charlist.h"

// A byte per unit of the string preference; a unit above 255 ends it (the
// rest is assigned afresh and the order rewritten).
void CharListLoadSavedOrder(CArray<uint8_t>* saved) {
  saved->Clear();
  const wchar_t* text = PrefGetString(PREF_STRING_SLOT_ORDER);
  for (uint32_t i = 0; text && text[i] && i + 1 < PREF_STRING_CHARS; ++i) {
    if ((uint32_t)text[i] > 0xFF) {
      LogMsg(2, "CharSelect: saved slot order cut at unit %u", i);
      break;
    }
    saved->Add((uint8_t)text[i]);
  }
  saved->Add(0);
}

// Stores the order, bounded by the preference's buffer.
void CharListStoreSavedOrder(const CArray<uint8_t>& saved) {
  wchar_t  text[PREF_STRING_CHARS];
  uint32_t n = 0;
  for (; n + 1 < PREF_STRING_CHARS && n < saved.Count() && saved[n]; ++n)
    text[n] = (wchar_t)saved[n];
  text[n] = 0;
  PrefSetString(PREF_STRING_SLOT_ORDER, text);
}

// As the game-server client lists them.
void CharListGetAccountRecords(CArray<CharacterInfo>* records) {
  records->Clear();
  CharacterInfo info;
  for (uint32_t i = 0; GcApiGetCharacterSummary(i, &info); ++i)
    records->Add(info);
}
