// Frame fonts: font data registered per font set, scale step and font index,
// and the cache of graphics fonts for the current set and step.

#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "engine/frame/frameint.h"

using namespace IFrame;

namespace {

// Keeps font descriptions in a tree of set, scale step and font index, and turns them into
// graphics fonts when they are first asked for. Registration fills the tree and appends file names
// and character ranges to shared arrays. FrameGetFont looks up the current set and step, falls
// back where nothing is registered, and caches the result by font index. Cache entries do not
// record their set or step, so the cache must be flushed when either changes.
struct FontData {
  uint32_t flags     = 0;
  // A zero y marks an index that was never registered, since FrameRegisterFont refuses that
  // height.
  GrPoint2 extents   = {0, 0};
  uint32_t fileCount = 0;
  // An index rather than a pointer, so it stays right when the shared array grows.
  uint32_t namePos   = 0;
  uint32_t rangePos  = 0;
};

struct StepFonts {
  CArray<FontData> fonts{10};
};

struct SetSteps {
  CArray<StepFonts*> steps{16};
  ~SetSteps() {
    for (StepFonts* s : steps)
      delete s;
  }
};

struct Registry {
  CArray<SetSteps*> sets;
  CArray<wchar_t>   names;
  CArray<FrameFontRange> ranges;
  ~Registry() { Clear(); }
  void Clear() {
    for (SetSteps* s : sets)
      delete s;
    sets.Clear();
    names.Clear();
    ranges.Clear();
  }
} s_registry;

struct CacheEntry {
  HGrFont  font   = nullptr;
  uint32_t flags  = 0;
  float    height = 0;  // font units
};

CArray<CacheEntry> s_cache;
uint32_t           s_fontSet;

const float DEFAULT_HEIGHT = 14;

// The fonts of a set and step; set 0 stands in for a set without steps.
const CArray<FontData>* Lookup(uint32_t fontSet, int32_t step) {
  const SetSteps* set = fontSet < s_registry.sets.Count() ? s_registry.sets[fontSet] : nullptr;
  // Registering set 2 first also creates sets 0 and 1 without steps; asking for set 1 then tries
  // set 0 and, as that is empty too, gives null.
  if (!set || !set->steps.Count())
    set = s_registry.sets.Count() ? s_registry.sets[0] : nullptr;
  if (!set || !set->steps.Count())
    return nullptr;
  uint32_t count = set->steps.Count();
  // With two steps, step -3 gives index 0 and step 5 gives index 1.
  uint32_t index = step < 0 ? 0 : (uint32_t)step >= count ? count - 1 : (uint32_t)step;
  return &set->steps[index]->fonts;
}

float Font0Height(const CArray<FontData>* fonts) {
  return fonts && fonts->Count() ? (*fonts)[0].extents.y : 0;
}

}  // namespace

namespace IFrame {

// Callers hold duplicated handles of their own, so the flush gives up just the cache's share.
void FontsFlush() {
  for (CacheEntry& e : s_cache)
    HandleRelease(e.font);
  s_cache.Clear();
}

void FontsClearRegistry() {
  FontsFlush();
  s_registry.Clear();
  s_fontSet = 0;
}

void FontsSelectSet(uint32_t fontSet) {
  s_fontSet = fontSet;
  FontsFlush();
}

}  // namespace IFrame

void FrameRegisterFont(uint32_t fontSet, uint32_t scaleStep, uint32_t fontIndex, uint32_t fontFlags,
                       const GrPoint2& extents, uint32_t fileCount, const wchar_t* const* fileNames,
                       const FrameFontRange* charRanges) {
  ASSERTMSG(extents.y != 0, "extents.y");
  ASSERTMSG(!fileCount || fileNames, "!fileCount || filenames");
  ASSERTMSG(!fileCount || charRanges, "!fileCount || charRange");
  CArray<SetSteps*>& sets = s_registry.sets;
  while (sets.Count() <= fontSet)
    sets.Add(new SetSteps);
  CArray<StepFonts*>& steps = sets[fontSet]->steps;
  while (steps.Count() <= scaleStep)
    steps.Add(new StepFonts);
  CArray<FontData>& fonts = steps[scaleStep]->fonts;
  while (fonts.Count() <= fontIndex)
    fonts.Add(FontData());
  // Taken only after the array has grown, because adding elements can move them.
  FontData* data = &fonts[fontIndex];
  ASSERTMSG(data->fileCount == 0, "data->fileCount == 0");
  data->flags     = fontFlags;
  data->extents   = extents;
  data->fileCount = fileCount;
  data->namePos   = s_registry.names.Count();
  data->rangePos  = s_registry.ranges.Count();
  for (uint32_t i = 0; i < fileCount; ++i) {
    for (const wchar_t* p = fileNames[i]; p && *p; ++p)
      s_registry.names.Add(*p);
    // Even an empty name gets its terminator, which keeps names and ranges in step. The files
    // "latin.fnt", "" and "cjk.fnt" take 10 + 1 + 8 = 19 characters.
    s_registry.names.Add(0);
    s_registry.ranges.Add(charRanges[i]);
  }
}

void FrameGetFont(uint32_t fontIndex, HGrFont* outFont, float* outHeight, uint32_t* outFlags) {
  while (s_cache.Count() <= fontIndex)
    s_cache.Add(CacheEntry());
  if (!s_cache[fontIndex].font) {
    const CArray<FontData>* fonts  = Lookup(s_fontSet, FrameGetUiScaleSetting());
    uint32_t                source = 0;
    if (!fonts || !fonts->Count()) {
      if (!s_cache[0].font) {
        s_cache[0].font   = GrFontCreateDefault();
        s_cache[0].height = DEFAULT_HEIGHT;
      }
    } else {
      // The source never exceeds fontIndex, so its cache slot exists already. With indices 0, 1
      // and 3 registered, index 7 uses 3, and index 2 is a gap and uses 1.
      source = fontIndex < fonts->Count() ? fontIndex : fonts->Count() - 1;
      while (source && (*fonts)[source].extents.y == 0)
        --source;
      const FontData& data = (*fonts)[source];
      ASSERTMSG(data.extents.y != 0, "(*fontDataArray)[fontDataIndex].height != 0");
      CacheEntry& entry = s_cache[source];
      if (!entry.font) {
        entry.flags = data.flags;
        if (data.fileCount) {
          entry.font = GrFontCreate(0, data.extents);
          ASSERTMSG(entry.font, "font");
          const wchar_t* name = s_registry.names.Ptr() + data.namePos;
          for (uint32_t i = 0; i < data.fileCount; ++i) {
            const FrameFontRange& range = s_registry.ranges[data.rangePos + i];
            if (*name)
              GrFontAddRange(entry.font, range.first & 0xFFFF, range.last & 0xFFFF, name);
            while (*name)
              ++name;
            ++name;
          }
          GrPoint2 cell;
          GrFontGetCellSize(&cell, entry.font);
          entry.height = cell.y;
        } else {
          entry.font   = GrFontCreateDefault();
          entry.height = data.extents.y;
        }
      }
    }
    // A borrowed font gets its own handle, so that FontsFlush can release every entry alike. The
    // source's flags are not passed on.
    if (fontIndex != source) {
      s_cache[fontIndex].font   = HandleDuplicate(s_cache[source].font);
      s_cache[fontIndex].height = s_cache[source].height;
      s_cache[fontIndex].flags  = 0;
    }
  }
  const CacheEntry& entry = s_cache[fontIndex];
  if (outFont)
    *outFont = HandleDuplicate(entry.font);
  if (outHeight)
    *outHeight = entry.height * FrameGetUiScale();
  if (outFlags)
    *outFlags = entry.flags;
}

float FrameGetFontScale() {
  int32_t step = FrameGetUiScaleSetting();
  ASSERTMSG(step > -10, "s_curScale > -10");
  // Step -3 gives 0.7; the check above keeps the result positive, as -10 would give 0.
  if (step < 0)
    return 1.0f + 0.1f * (float)step;
  const CArray<FontData>* current = Lookup(s_fontSet, step);
  const CArray<FontData>* base    = Lookup(0, 0);
  float                   baseH   = Font0Height(base);
  if (current == base || baseH == 0)
    return 1.0f;
  // The ratio of the first fonts' heights: 24 over a base of 16 gives 1.5.
  return Font0Height(current) / baseH;
}
