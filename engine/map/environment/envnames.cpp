// The environment's interned names: one module-wide table of reference-
// counted copies keyed by the name ignoring case. Every record holds one
// reference per name it carries.
#include <atomic>

#include "base/rtl/err.h"
#include "base/rtl/str.h"
#include "engine/map/environment/env.h"

namespace {

// One interned name: the key is its own copy of the string, and count starts at zero so that the
// first EnvInternName brings it to one.
struct NameEntry : CHashStrKeyCopy {
  explicit NameEntry(const wchar_t* name) : CHashStrKeyCopy(name) {}
  CHashLink             link;
  std::atomic<uint32_t> count{0};
};

HASH_DECLARE(NameEntry, link)& Table() {
  static HASH_DECLARE(NameEntry, link) s_table;
  return s_table;
}

}  // namespace

EnvName EnvInternName(const wchar_t* name) {
  if (!name)
    return nullptr;
  NameEntry* entry = Table().FindStrI(name);
  if (!entry) {
    entry = new NameEntry(name);
    Table().AddStr(entry);
  }
  entry->count.fetch_add(1);
  // Names that are equal ignoring case share this one pointer, in the spelling first interned, so
  // callers may compare names by address.
  return entry->GetString();
}

void EnvReleaseName(EnvName name) {
  if (!name)
    return;
  NameEntry* entry = Table().FindStrI(name);
  ASSERTMSG(entry, "obj");
  const uint32_t prevCount = entry->count.fetch_sub(1);
  ASSERTMSG(prevCount, "prevCount");
  // fetch_sub returns the count before the subtraction, so one means the last reference has gone;
  // an interned pointer to this name dangles from here on.
  if (prevCount == 1) {
    Table().Remove(entry);
    delete entry;
  }
}

namespace {
template <class F>
void ForEachName(EnvSettings* s, F f) {
  EnvName* names[] = {&s->cloudTexture, &s->extraName,  &s->skyRamp,      &s->skyCloud1,
                      &s->skyCloud2,    &s->sunTexture, &s->waterPattern, &s->waterPerturbation};
  for (EnvName* n : names)
    f(n);
}
}  // namespace

void EnvInternNames(EnvSettings* settings) {
  ForEachName(settings, [](EnvName* n) { *n = EnvInternName(*n); });
}

// Gives back one reference per field but leaves the pointers in place, so the settings must be
// refilled or dropped before a name is read again.
void EnvReleaseNames(EnvSettings* settings) {
  ForEachName(settings, [](EnvName* n) { EnvReleaseName(*n); });
}

uint32_t EnvNameRefCount(const wchar_t* name) {
  NameEntry* entry = name ? Table().FindStrI(name) : nullptr;
  return entry ? entry->count.load() : 0;
}

uint32_t EnvNameCount() {
  uint32_t n = 0;
  for (NameEntry* e = Table().Head(); e; e = Table().Next(e))
    ++n;
  return n;
}
