// Map sounds: the chunk reader and the shared file names (the per-frame
// weighing is mapsoundframe.cpp, apart so that tests can double it).
#include "engine/map/sound/mapsound.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <string>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/map/chunkreader.h"

namespace {

// Turns a chunk into a set of sources whose file names are counted entries of one shared table.
// Each name pointer in a set's defaults and sources owns one reference, taken while the chunk is
// read and given back when the set is destroyed. A chunk that fails part way goes through that
// same destruction, so the caller gets a whole set or null.
constexpr uint8_t  kTagDefaults = 0, kTagSources = 1, kTagEnd = 255;

// Names by their lower-case key; the shared copy is the record's name.
struct SharedName {
  std::wstring name;
  uint32_t     refs = 0;
};
std::map<std::wstring, SharedName>& Names() {
  static std::map<std::wstring, SharedName> s_names;
  return s_names;
}
std::wstring KeyOf(const wchar_t* name) {
  std::wstring key(name);
  for (wchar_t& c : key)
    c = (wchar_t)std::towlower((wint_t)c);
  return key;
}

void Refuse(const char* why) { LogMsg(2, "Map sounds: chunk refused (%s)", why); }

void ReleaseSource(MapSoundSource* s) {
  MapSoundReleaseName(s->ambient);
  MapSoundReleaseName(s->music);
  s->ambient = s->music = nullptr;
}

bool ReadIndex(MapChunkReader* r, const std::vector<const wchar_t*>& names, const wchar_t** out) {
  uint16_t index;
  if (!r->U16(&index))
    return false;
  if (index == MAP_SOUND_NO_FILE) {
    *out = nullptr;
    return true;
  }
  if (index >= names.size())
    return false;
  *out = MapSoundInternName(names[index]);
  return true;
}

bool ReadTag(MapChunkReader* r, uint8_t tag) {
  uint8_t got;
  return r->U8(&got) && got == tag;
}

}  // namespace


const wchar_t* MapSoundInternName(const wchar_t* name) {
  if (!name)
    return nullptr;
  // The entry starts with no references, and only then is the spelling stored: "Wind.WAV" and then
  // "wind.wav" both return the first spelling. Map nodes do not move, so the pointer holds until
  // the last release.
  SharedName& s = Names()[KeyOf(name)];
  if (!s.refs++)
    s.name = name;
  return s.name.c_str();
}

void MapSoundReleaseName(const wchar_t* name) {
  if (!name)
    return;
  auto it = Names().find(KeyOf(name));
  // The pointer must be the one interning returned; an equal string held elsewhere fails the
  // check.
  ASSERTMSG(it != Names().end() && it->second.name.c_str() == name, "obj");
  if (!--it->second.refs)
    Names().erase(it);
}

uint32_t MapSoundNameCount() { return (uint32_t)Names().size(); }

MapSound* MapSoundCreate(const MathRect&, Environment*) { return new MapSound; }

MapSound* MapSoundCreateFromData(uint32_t bytes, const void* data, const wchar_t* deps) {
  std::vector<const wchar_t*> names;
  for (const wchar_t* p = deps; p && *p; p += wcslen(p) + 1)
    names.push_back(p);
  // Null data gives an empty range, so the header read fails whatever bytes says.
  MapChunkReader r{static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + (data ? bytes : 0)};
  uint32_t       signature = 0, version = 0;
  if (!r.U32(&signature) || !r.U32(&version) || signature != MAP_SOUND_SIGNATURE || version != MAP_SOUND_VERSION) {
    Refuse("header");
    return nullptr;
  }
  MapSound* set = new MapSound;
  bool      ok  = ReadTag(&r, kTagDefaults) && ReadIndex(&r, names, &set->defaults.ambient) &&
            ReadIndex(&r, names, &set->defaults.music);
  uint16_t count = 0;
  ok             = ok && ReadTag(&r, kTagSources) && r.U16(&count);
  for (uint32_t i = 0; ok && i < count; ++i) {
    uint16_t ambient, music;
    uint32_t x, y, inner, outer, middle;
    if (!r.U16(&ambient) || !r.U16(&music) || !r.U32(&x) || !r.U32(&y) || !r.U32(&inner) || !r.U32(&outer) ||
        !r.U32(&middle)) {
      ok = false;
      break;
    }
    // Indexes are checked before the radii, so a bad one refuses the whole chunk even in a record
    // that would be skipped.
    if ((ambient != MAP_SOUND_NO_FILE && ambient >= names.size()) ||
        (music != MAP_SOUND_NO_FILE && music >= names.size())) {
      ok = false;
      break;
    }
    // Kept sources have 0 < inner <= middle <= outer, which the frame's weights rely on. No name
    // is interned yet, so a skip leaves no reference behind.
    if (!inner || inner > middle || middle > outer)
      continue;  // not a usable source
    MapSoundSource s;
    s.ambient = ambient == MAP_SOUND_NO_FILE ? nullptr : MapSoundInternName(names[ambient]);
    s.music   = music == MAP_SOUND_NO_FILE ? nullptr : MapSoundInternName(names[music]);
    // The unsigned words carry signed coordinates: 0xFFFFFFFF becomes -1.
    s.x       = (float)(int32_t)x;
    s.y       = (float)(int32_t)y;
    // Squared as floats, since a 32-bit integer product would wrap: 65,536 squared would give 0.
    s.inner2  = (float)inner * (float)inner;
    s.middle2 = (float)middle * (float)middle;
    s.outer2  = (float)outer * (float)outer;
    set->sources.push_back(s);
  }
  ok = ok && ReadTag(&r, kTagEnd);
  if (!ok) {
    Refuse("fields");
    MapSoundDestroy(set);
    return nullptr;
  }
  return set;
}

void MapSoundDestroy(MapSound* sound) {
  if (!sound)
    return;
  // Voices borrow their file pointers from these records, so only their handles are used after
  // this.
  ReleaseSource(&sound->defaults);
  for (MapSoundSource& s : sound->sources)
    ReleaseSource(&s);
  for (MapSoundLayer& l : sound->layers)
    for (MapSoundVoice& v : l.voices)
      if (v.sound)
        HandleClose(v.sound);
  delete sound;
}
