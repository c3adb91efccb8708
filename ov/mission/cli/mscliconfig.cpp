// The server's configuration values: three tables by name (two of numbers,
// one of texts). Names are kept as narrow text of at most 127 characters;
// each table holds at most 1,024 names, further new names are refused.
#include "ov/mission/cli/mscliconfig.h"

#include <cstring>

#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "ov/mission/missioncli.h"

namespace {

// Setters and getters pass the wide name through the same narrowing and then a linear,
// case-sensitive search, so a name is found again under the form it was stored in. The first set
// of a name adds its entry and later sets overwrite it. A refused name leaves no entry, so reading
// it gives the caller's default or null.
constexpr uint32_t kNameBytes = 128, kMaxNames = 1024;

struct Entry {
  char     name[kNameBytes];
  uint32_t value;
  wchar_t  text[MISSION_CONFIG_TEXT_UNITS];
};

CArray<Entry> s_tables[MISSION_CONFIG_TABLES];

void Narrow(const wchar_t* name, char out[kNameBytes]) {
  uint32_t i = 0;
  // The bound leaves one byte for the terminator, and a null name becomes the empty name.
  // Characters from 0x80 up turn into '?', so names that differ only in such characters share one
  // entry.
  for (; name && name[i] && i + 1 < kNameBytes; ++i)
    out[i] = (uint32_t)name[i] < 0x80 ? (char)name[i] : '?';
  out[i] = 0;
}

Entry* Find(uint32_t table, const char* name) {
  for (Entry& e : s_tables[table])
    if (!strcmp(e.name, name))
      return &e;
  return nullptr;
}

Entry* FindOrAdd(uint32_t table, const wchar_t* wideName) {
  char name[kNameBytes];
  Narrow(wideName, name);
  if (Entry* e = Find(table, name))
    return e;
  // Checked after the search, so a full table still updates the names it holds.
  if (s_tables[table].Count() >= kMaxNames) {
    LogMsg(2, "MissionCli: configuration table %u full: '%s' refused", table, name);
    return nullptr;
  }
  Entry* e = s_tables[table].NewZero();
  memcpy(e->name, name, sizeof(name));
  return e;
}

}  // namespace

void MissionCliConfigSetValue(uint32_t table, const wchar_t* name, uint32_t value) {
  if (Entry* e = FindOrAdd(table, name))
    e->value = value;
}

void MissionCliConfigSetText(const wchar_t* name, const wchar_t* text) {
  if (Entry* e = FindOrAdd(MISSION_CONFIG_TEXTS, name))
    StrCopy(e->text, text ? text : L"", MISSION_CONFIG_TEXT_UNITS);
}

const wchar_t* MissionCliConfigGetText(const wchar_t* wideName) {
  char name[kNameBytes];
  Narrow(wideName, name);
  const Entry* e = Find(MISSION_CONFIG_TEXTS, name);
  // Points into the table's own entry. Null means the name was never set, while an empty text was
  // set as such.
  return e ? e->text : nullptr;
}

uint32_t MissionCliConfigGetValue(uint32_t table, const wchar_t* wideName, uint32_t defaultValue) {
  char name[kNameBytes];
  Narrow(wideName, name);
  const Entry* e = Find(table, name);
  return e ? e->value : defaultValue;
}

uint32_t MissionCliGetNamedValue(const wchar_t* name, uint32_t defaultValue) {
  return MissionCliConfigGetValue(MISSION_CONFIG_VALUES2, name, defaultValue);
}

void MissionCliConfigReset() {
  for (CArray<Entry>& table : s_tables)
    table.Clear();
}
