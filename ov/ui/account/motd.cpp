/*
 * MotdBuild fills a MotdList in a fixed order: sections of the file that pass the player's mask,
 * active calendar rows, then one row from each weekly rotation. Flag tokens and the player's mask
 * share one bit layout, with languages in the low 16 bits and territories above, so filtering is
 * plain bit arithmetic. Every item goes through AddItem, which enforces the cap and opens the
 * first one. Dates are worked out as seconds since 2001-01-01 UTC from the clock value passed in,
 * so equal inputs choose the same announcements.
 */
#include "ov/ui/account/motd.h"

#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "base/services/profile.h"
#include "base/services/tokentable.h"
#include "ov/const/const.h"

namespace {

// A language's value is 1 << its number and a territory's is 0x10000 << its number, the same bits
// MotdPlayerMask sets; changing one side alone breaks the filter.
const TokenRow kTokenRows[] = {
    {L"LangEnglish", 0x1},      {L"LangKorean", 0x2},     {L"LangFrench", 0x4},    {L"LangGerman", 0x8},
    {L"LangItalian", 0x10},     {L"LangSpanish", 0x20},   {L"LangCHT", 0x40},      {L"LangCHS", 0x80},
    {L"LangJPN", 0x100},        {L"LangPolish", 0x200},   {L"LangRussian", 0x400}, {L"LocAmerica", 0x10000},
    {L"LocKorea", 0x20000},     {L"LocEurope", 0x40000},  {L"LocCHT", 0x80000},    {L"LocJPN", 0x100000},
    {L"LocCHS", 0x200000},      {L"LocCHN", 0x400000},
};
const TokenTable s_tokens(sizeof(kTokenRows) / sizeof(kTokenRows[0]), kTokenRows);

// Start and end carry no year; MotdCalendarActive takes it from the time being tested.
struct CalendarRow {
  uint8_t  startMonth, startDay, startHour, startMinute;
  uint8_t  endMonth, endDay, endHour, endMinute;
  bool     endNextYear;
  uint32_t headerId, bodyId;
};

// Active rows are listed in this order. The row from 12 December runs into the next year, but on 1
// January the year has changed and its start lies ahead again, so the row from 1 January carries
// the same announcement on to 2 January.
const CalendarRow kCalendar[MOTD_CALENDAR_ROWS] = {
    {1, 24, 20, 0, 2, 7, 20, 0, false, 99835, 99836},   {6, 20, 19, 0, 7, 4, 19, 0, false, 99845, 99846},
    {10, 11, 19, 0, 11, 2, 20, 0, false, 99855, 99856}, {12, 12, 20, 0, 1, 2, 20, 0, true, 99859, 99860},
    {1, 1, 0, 0, 1, 2, 20, 0, false, 99859, 99860},     {3, 7, 19, 0, 3, 21, 19, 0, false, 99837, 99838},
    {4, 1, 7, 0, 4, 2, 7, 0, false, 99839, 99840},      {4, 3, 19, 0, 4, 17, 19, 0, false, 99841, 99842},
    {4, 15, 19, 0, 5, 6, 19, 0, false, 99843, 99844},   {7, 17, 19, 0, 7, 31, 19, 0, false, 99847, 99848},
    {8, 18, 19, 0, 9, 1, 19, 0, false, 99849, 99850},   {9, 6, 19, 0, 9, 20, 19, 0, false, 99851, 99852},
    {10, 1, 7, 0, 11, 1, 8, 0, false, 99853, 99854},    {11, 14, 20, 0, 11, 28, 20, 0, false, 99857, 99858},
};

struct RotationRow {
  uint32_t value, headerId, bodyId;
};
const RotationRow kRotation9[] = {
    {24, 100075, 100076}, {12, 100069, 100070},  {25, 100073, 100074},  {23, 100081, 100082},  {128, 100085, 100086},
    {129, 100079, 100080}, {130, 100071, 100072}, {131, 100077, 100078}, {132, 100083, 100084},
};
const RotationRow kRotation6[] = {
    {28, 100057, 100058}, {9, 100065, 100066}, {14, 100063, 100064},
    {92, 100067, 100068}, {6, 100059, 100060}, {30, 100061, 100062},
};

constexpr int kTerritories = 7;
constexpr uint32_t kLanguageBits = 16;

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last. For 2001-01-01, y becomes 2000,
  // era 5, yoe 0 and doy 306, giving 5 * 146097 + 306 - 719468 = 11323.
  y -= m <= 2;
  // Subtracting 399 makes the division round down for negative years, which keeps yoe in 0..399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = (unsigned)(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + (int64_t)doe - 719468;
}

const int64_t kEpochDays = DaysFromCivil(2001, 1, 1);

// Seconds since 2001-01-01 UTC of a moment of a year (may be negative).
int64_t SecondsAt(int64_t year, unsigned month, unsigned day, unsigned hour, unsigned minute) {
  return (DaysFromCivil(year, month, day) - kEpochDays) * 86400 + hour * 3600 + minute * 60;
}

// Counts up one year at a time; the largest 32-bit time falls in 2137, so the loop takes at most
// 136 steps. The exact start of a year already belongs to that year.
int64_t YearOf(uint32_t seconds) {
  int64_t year = 2001;
  while (SecondsAt(year + 1, 1, 1, 0, 0) <= (int64_t)seconds) ++year;
  return year;
}

// Returns an offset and not a pointer, since later additions may move the array's storage. The + 1
// stores the terminator that Header and Body rely on.
uint32_t AddText(MotdList* list, const wchar_t* text) {
  const uint32_t at = list->text.Count();
  list->text.Add(StrLen(text) + 1, text);
  return at;
}

bool AddItem(MotdList* list, const wchar_t* header, const wchar_t* body, uint32_t headerId, uint32_t bodyId) {
  // Checked before any text is added, so a refused item leaves the list as it was.
  if (list->items.Count() >= MOTD_MAX_ITEMS) return false;
  MotdItem item;
  item.headerAt = AddText(list, header);
  item.bodyAt = AddText(list, body);
  item.headerId = headerId;
  item.bodyId = bodyId;
  // Read before the Add below, so it is true for the first item alone, whichever source that comes
  // from.
  item.expanded = list->items.IsEmpty();
  list->items.Add(item);
  return true;
}

// A value with no row adds nothing, and so does a list that is already full. The "..." literals
// only fill the item's text; the ids choose what is shown.
void AddRotation(MotdList* list, const RotationRow* rows, size_t count, uint32_t value) {
  for (size_t i = 0; i < count; ++i) {
    if (rows[i].value == value) {
      AddItem(list, L"...", L"...", rows[i].headerId, rows[i].bodyId);
      return;
    }
  }
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

void AddFileItems(MotdList* list, const void* bytes, size_t count, uint32_t mask) {
  HProfile profile = ProfileCreate();
  // A refused file adds no items, but MotdBuild still goes on to the calendar and the rotations.
  if (!ProfileAddBytes(profile, count, bytes)) {
    LogMsg(2, "Motd: message-of-the-day file refused");
    HandleClose(profile);
    return;
  }
  HProfSectionEnum sections = ProfileSectionEnumCreate(profile);
  bool capped = false;
  for (const wchar_t* name; !capped && (name = ProfileSectionEnumNext(sections)) != nullptr;) {
    // Lines before the first header are no announcement, nor is the chat filter.
    if (!*name || StrCmpI(name, L"ChatFilter") == 0) continue;
    uint32_t exact = 0, partial = 0;
    // A missing key reads as an empty string, which parses to 0 and sets no condition. An unknown
    // token in either key drops the whole section.
    if (!AccountMotdParse(ProfileGetString(profile, name, L"exact", L""), &exact) ||
        !AccountMotdParse(ProfileGetString(profile, name, L"partial", L""), &partial))
      continue;
    // Every exact bit must be in the mask, but one partial bit is enough. With mask 0x10001,
    // English and French together (0x5) fail as exact, since a player has one language, and pass
    // as partial.
    if ((exact & mask) != exact || (partial && !(partial & mask))) continue;
    if (!AddItem(list, ProfileGetString(profile, name, L"header", L""), ProfileGetString(profile, name, L"text", L""),
                 MOTD_LITERAL_TEXT, MOTD_LITERAL_TEXT)) {
      LogMsg(2, "Motd: more than %u announcements, the rest are left out", (unsigned)MOTD_MAX_ITEMS);
      capped = true;
    }
  }
  HandleClose(sections);
  HandleClose(profile);
}

}  // namespace

bool AccountMotdParse(const wchar_t* tokens, uint32_t* flags) {
  *flags = 0;
  const wchar_t* p = tokens ? tokens : L"";
  for (;;) {
    while (IsBlank(*p)) ++p;
    if (!*p) return true;
    wchar_t token[MOTD_TOKEN_CHARS + 1];
    unsigned length = 0;
    if (*p == L'"') {
      // Quotes let a token contain blanks; without a closing quote it runs to the end of the
      // string. Characters beyond MOTD_TOKEN_CHARS are skipped, not split into another token.
      for (++p; *p && *p != L'"'; ++p)
        if (length < MOTD_TOKEN_CHARS) token[length++] = *p;
      if (*p) ++p;
    } else {
      for (; *p && !IsBlank(*p); ++p)
        if (length < MOTD_TOKEN_CHARS) token[length++] = *p;
    }
    token[length] = 0;
    const wchar_t* match = token;
    int value = 0;
    // A table name at the start of the token is enough; what follows it is ignored.
    if (!TokenTableMatchPrefix(&s_tokens, &match, &value)) {
      char narrow[MOTD_TOKEN_CHARS + 1];
      for (unsigned i = 0; i <= length; ++i) narrow[i] = token[i] < 0x80 ? (char)token[i] : '?';
      LogMsg(2, "Unknown flag token '%s' in MotD file", narrow);
      // Flags found before the unknown token stay in *flags, so callers must go by the result
      // first.
      return false;
    }
    *flags |= (uint32_t)value;
  }
}

uint32_t MotdPlayerMask(int territory, uint32_t language) {
  const uint32_t place = territory >= 0 && territory < kTerritories ? (uint32_t)territory : 0;
  // Territory 2 with language 3 gives 0x40000 | 0x8 = 0x40008. A language of 16 or more gets no
  // bit, as it would run into the territory bits.
  return (0x10000u << place) | (language < kLanguageBits ? 1u << language : 0);
}

bool MotdCalendarActive(uint32_t row, uint32_t seconds) {
  if (row >= MOTD_CALENDAR_ROWS) return false;
  const CalendarRow& r = kCalendar[row];
  const int64_t year = YearOf(seconds);
  const int64_t start = SecondsAt(year, r.startMonth, r.startDay, r.startHour, r.startMinute);
  const int64_t end = SecondsAt(year + (r.endNextYear ? 1 : 0), r.endMonth, r.endDay, r.endHour, r.endMinute);
  return start < (int64_t)seconds && (int64_t)seconds < end;
}

void MotdBuild(MotdList* list, const void* bytes, size_t count, int territory, uint32_t language,
               uint32_t seconds) {
  // Both arrays are emptied together, because the items hold offsets into the text.
  list->items.SetCount(0);
  list->text.SetCount(0);
  if (bytes) AddFileItems(list, bytes, count, MotdPlayerMask(territory, language));
  for (uint32_t row = 0; row < MOTD_CALENDAR_ROWS; ++row)
    if (MotdCalendarActive(row, seconds)) AddItem(list, L"...", L"...", kCalendar[row].headerId, kCalendar[row].bodyId);
  // The weekly functions take minutes, not seconds.
  const uint32_t minutes = seconds / 60;
  AddRotation(list, kRotation9, sizeof(kRotation9) / sizeof(kRotation9[0]), ConstCharWeeklyAAt(minutes));
  AddRotation(list, kRotation6, sizeof(kRotation6) / sizeof(kRotation6[0]), ConstCharWeeklyBAt(minutes));
}

MotdItemLayout MotdLayoutItem(int32_t headerWidth, int32_t headerHeight, int32_t bodyHeight, bool expanded) {
  MotdItemLayout layout = {};
  layout.width = headerWidth;
  // The 20 is a margin of 10 below and above; an open body adds its height and a gap of 10. Header
  // 14 and body 60 give 10 + 60 + 10 + 14 + 10 = 104, with the header at 80 and the button at 80 +
  // 14 + 3 - 16 = 81.
  layout.height = headerHeight + 20 + (expanded ? bodyHeight + 10 : 0);
  layout.bodyX = 20;
  layout.bodyY = 10;
  layout.headerX = 20;
  layout.headerY = expanded ? bodyHeight + 20 : 10;
  layout.buttonX = 0;
  layout.buttonY = layout.headerY + headerHeight + 3 - MOTD_BUTTON_SIZE;
  return layout;
}
