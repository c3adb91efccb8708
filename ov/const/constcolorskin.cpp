// Skin colours of character creation.
#include "base/rtl/err.h"
#include "ov/const/constdata.h"

// Picks the skin colours for a race and profession: kSkinInfo gives a first index and a count,
// which select a run in the colours of one sex. The run is the same for both sexes, so
// ConstColorSkinGetFirst takes no sex.
const ConstColorEntry* ConstColorSkinGetInfo(unsigned race, unsigned sex, unsigned profession, unsigned* count) {
  ASSERTMSG(race < arrsize(kSkinInfo), "race < arrsize(s_colorInfo)");
  ASSERTMSG(profession < arrsize(kSkinInfo[0]), "profession < arrsize(s_colorInfo[0])");
  const ConstColorInfo& info = kSkinInfo[race][profession];
  *count = info.count;
  return &kSkinColors[sex ? 1 : 0][info.first];
}

unsigned ConstColorSkinGetFirst(unsigned race, unsigned profession) {
  ASSERTMSG(race < arrsize(kSkinInfo), "race < arrsize(s_colorInfo)");
  ASSERTMSG(profession < arrsize(kSkinInfo[0]), "profession < arrsize(s_colorInfo[0])");
  return kSkinInfo[race][profession].first;
}

// The index counts from the start of the table, not from the start of a run.
uint32_t ConstColorSkinGetFlags(unsigned index) {
  ASSERTMSG(index < arrsize(kSkinFlags), "index < arrsize(s_flags)");
  return kSkinFlags[index];
}
