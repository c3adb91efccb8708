// Character animation data: the sequence index of each character model
// file, shared by name and kept a minute after its last user let go.
#include "ov/agentview/avanimdata.h"

#include <algorithm>
#include <cwctype>

#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/time.h"
#include "ov/agentview/avcharanim.h"

// Builds one record per model file name from the model's sequence and attachment keys, and shares
// it by reference count. Acquire and release both sweep expired records first; the table holds one
// reference itself, so a count of 1 means no caller is left and the record goes on the idle list.
// Lookups fold a style letter and an animation key into one search key and binary search the
// record's entries. Shutdown frees only idle records, so callers must release theirs before it.
const uint32_t AV_FIDGET_KEYS[6] = {0x3036F616, 0x313AC9D1, 0x358F8A7B, 0x48A1B171, 0x5E4178FF, 0xBEC590C6};

const char    AV_STYLE_LETTERS[AV_ANIM_STYLES]      = {'u', 's', 'w', 'h', 'b', 't', 'p', 'r', 'c', 'd', 'y', 'a'};
// Each row starts with its own style; the skill lookup reads only columns 1 and 2.
const uint8_t AV_STYLE_FALLBACKS[AV_ANIM_STYLES][8] = {
    {0, 1, 9, 5, 3, 4, 8, 7}, {1, 9, 5, 0, 3, 4, 8, 7}, {2, 1, 9, 5, 0, 3, 4, 7}, {3, 4, 2, 1, 9, 0, 8, 7},
    {4, 1, 2, 9, 0, 3, 8, 7}, {5, 1, 7, 8, 0, 4, 3, 9}, {6, 3, 4, 0, 1, 8, 7, 9}, {7, 1, 2, 8, 9, 0, 4, 3},
    {8, 7, 1, 2, 9, 0, 3, 4}, {9, 1, 2, 5, 0, 3, 8, 4}, {10, 3, 8, 2, 1, 0, 7, 9}, {11, 5, 1, 8, 2, 7, 3, 9},
};

uint32_t (*g_avCharAnimClock)() = TimeGetMs;

namespace {

// Sweeps run only inside acquire and release, so an idle record outlives KEEP_MS until the next
// call that is due to sweep.
constexpr uint32_t SWEEP_MS = 15000, KEEP_MS = 60000;

struct Table {
  CArray<CharAnimData*> records;
  CArray<CharAnimData*> idle;  // oldest release first
  uint32_t              lastSweep = 0;
  bool                  swept     = false;
};
Table s_t;

bool SameName(const wchar_t* a, const wchar_t* b) {
  for (; *a && *b; ++a, ++b)
    if (std::towlower((wint_t)*a) != std::towlower((wint_t)*b))
      return false;
  return *a == *b;
}

void Remove(CArray<CharAnimData*>* list, CharAnimData* d) {
  for (uint32_t i = 0; i < list->Count(); ++i)
    if ((*list)[i] == d) {
      list->Remove(i);
      return;
    }
}

void Destroy(CharAnimData* d) {
  ASSERTMSG(d->refCount == 0, "!m_refCount");
  Remove(&s_t.records, d);
  Remove(&s_t.idle, d);
  delete d;
}

void Sweep() {
  uint32_t now = g_avCharAnimClock();
  // Unsigned subtraction keeps the interval right when the millisecond clock wraps: 0x100 -
  // 0xFFFFFF00 is 512.
  if (s_t.swept && now - s_t.lastSweep < SWEEP_MS)
    return;
  s_t.swept     = true;
  s_t.lastSweep = now;
  for (uint32_t i = 0; i < s_t.idle.Count();) {
    CharAnimData* d = s_t.idle[i];
    if (now - d->releaseTime > KEEP_MS) {
      --d->refCount;  // the table's
      Destroy(d);
      // Destroy took slot i out of the idle list, so the next record is now at i.
      continue;
    }
    ++i;
  }
}

// Folds adjacent equal ids into runs: {5, 5, 9} gives {5, 0, 2} and {9, 2, 1}. The name must be a
// full 260-character buffer, as all of it is copied.
CharAnimData* Build(HModel model, const wchar_t* name, bool withFidgets) {
  auto* d = new CharAnimData;
  MemCopy(d->name, name, sizeof(d->name));
  CArray<uint32_t> ids;
  ModelGetSequences(model, &ids);
  for (uint32_t i = 0; i < ids.Count();) {
    uint32_t run = 1;
    while (i + run < ids.Count() && ids[i + run] == ids[i])
      ++run;
    // The cache stores index + 1 in 16 bits with 0xFFFF reserved, so the last usable index is
    // 0xFFFD.
    if (d->entries.Count() == AV_ANIM_MAX_ENTRIES) {
      LogMsg(2, "Character animation: a model with more than %u sequence runs; the rest are left out",
             AV_ANIM_MAX_ENTRIES);
      break;
    }
    d->entries.Add(AvAnimEntry{ids[i], i, run});
    if (withFidgets && std::binary_search(AV_FIDGET_KEYS, AV_FIDGET_KEYS + 6, ids[i]))
      d->fidgets.Add(ids[i]);
    i += run;
  }
  CArray<uint32_t> keys;
  ModelGetAttachKeys(model, &keys);
  for (uint32_t k : keys)
    d->boneKeys.Add((int32_t)k);
  // Sorted as signed values, so 0xFFFFFFFF (-1) comes before 1.
  std::sort(d->boneKeys.begin(), d->boneKeys.end());
  MemZero(d->cache, sizeof(d->cache));
  return d;
}

}  // namespace

// Maps 'a' to 'z' onto 0 to 22, below the factor 23 in AvAnimSearchKey. Three pairs share an
// index: j and k 9, q and v 15, x and z 21. For 'v': 21 - 1 - 1 - 4 = 15.
uint32_t AvLetterIndex(char ch) {
  int32_t i = ch - 'a';
  if (ch > 'j')
    --i;
  if (ch > 'u')
    --i;
  if (ch == 'v')
    i -= 4;
  if (ch == 'z')
    --i;
  if (ch > 'y')
    --i;
  return (uint32_t)i;
}

uint32_t AvAnimSearchKey(uint32_t letterIndex, uint32_t key) { return letterIndex + 23u * key - 0x20000000u; }

// withFidgets counts only when the record is built; a record already in the table is returned as
// it is.
CharAnimData* AvCharAnimAcquire(HModel model, bool withFidgets) {
  Sweep();
  wchar_t name[260];
  name[0] = 0;
  ModelGetFileName(model, 260, name);
  name[259]       = 0;
  CharAnimData* d = nullptr;
  for (CharAnimData* r : s_t.records)
    if (SameName(r->name, name)) {
      d = r;
      break;
    }
  if (d) {
    if (d->idle) {
      Remove(&s_t.idle, d);
      d->idle = false;
    }
  } else {
    d           = Build(model, name, withFidgets);
    d->refCount = 1;  // the table's
    s_t.records.Add(d);
  }
  ++d->refCount;
  return d;
}

// Null is ignored. Going from 2 to 1 starts the idle minute.
void AvCharAnimRelease(CharAnimData* d) {
  if (!d)
    return;
  Sweep();
  ASSERTMSG(d->refCount > 1, "a caller's reference");
  if (--d->refCount == 1) {
    d->idle        = true;
    d->releaseTime = g_avCharAnimClock();
    s_t.idle.Add(d);
  }
}

// Needs entries ascending by key; Build keeps the model's order and does not sort them.
int32_t AvCharAnimFindEntry(const CharAnimData* d, uint32_t key) {
  const AvAnimEntry* first = d->entries.begin();
  const AvAnimEntry* last  = d->entries.end();
  const AvAnimEntry* it =
      std::lower_bound(first, last, key, [](const AvAnimEntry& e, uint32_t k) { return e.key < k; });
  return it != last && it->key == key ? (int32_t)(it - first) : -1;
}

// For style 3 and key 7 the letters are h, b, w and then index 19, giving 0xE00000A8, 0xE00000A2,
// 0xE00000B5 and 0xE00000B4.
bool AvCharAnimFindSkillSequence(const CharAnimData* d, uint32_t style, uint32_t animationKey, uint32_t* first) {
  *first = 0;
  if (style >= AV_ANIM_STYLES)
    return false;
  const uint32_t keys[4] = {
      AvAnimSearchKey(AvLetterIndex(AV_STYLE_LETTERS[style]), animationKey),
      AvAnimSearchKey(AvLetterIndex(AV_STYLE_LETTERS[AV_STYLE_FALLBACKS[style][1]]), animationKey),
      AvAnimSearchKey(AvLetterIndex(AV_STYLE_LETTERS[AV_STYLE_FALLBACKS[style][2]]), animationKey),
      AvAnimSearchKey(19, animationKey),
  };
  for (uint32_t key : keys) {
    int32_t e = AvCharAnimFindEntry(d, key);
    if (e >= 0) {
      *first = d->entries[(uint32_t)e].firstSequence;
      return true;
    }
  }
  return false;
}

uint32_t AvCharAnimRecordCount() { return s_t.records.Count(); }
uint32_t AvCharAnimIdleCount() { return s_t.idle.Count(); }

void AvCharAnimShutdown() {
  // Destroy takes the record off the idle list, which is what ends this loop.
  while (s_t.idle.Count()) {
    CharAnimData* d = s_t.idle[0];
    ASSERTMSG(d->refCount == 1, "ptr->GetRefCount() == 1");
    d->refCount = 0;
    Destroy(d);
  }
  s_t.swept = false;
}
