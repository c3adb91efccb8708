// Character attributes, titles, heroes and chapter texts.
#include "base/rtl/err.h"
#include "ov/const/constdata.h"

// Looks up attribute, title, hero and chapter rows by id in the generated tables. The functions
// that assert are for ids already known to be in range, while the Find functions give null for the
// rest. ConstAttribGetNextForProfession instead walks kAttribIndex, the same attributes ordered by
// profession, and leaves its place with the caller, so nothing is stored here between calls.
static_assert(sizeof(ConstAttrib) == 20 && sizeof(ConstTitle) == 8 && sizeof(ConstHero) == 24, "rows of words");

static const ConstAttrib& Attrib(uint32_t attribute) {
  ASSERTMSG(attribute < arrsize(kAttribs), "index < arrsize(s_attrib)");
  return kAttribs[attribute];
}

uint32_t ConstAttribGetProfession(uint32_t attribute) { return Attrib(attribute).profession; }
uint32_t ConstAttribGetName(uint32_t attribute) { return Attrib(attribute).name; }
uint32_t ConstAttribGetDescription(uint32_t attribute) { return Attrib(attribute).description; }
uint32_t ConstAttribGetKind(uint32_t attribute) { return Attrib(attribute).primary; }

const ConstAttrib* ConstAttribFind(uint32_t attribute) {
  return attribute < arrsize(kAttribs) ? &kAttribs[attribute] : nullptr;
}

// Start with *position at 0 and call until CHAR_ATTRIB_NONE. If a profession fills slots 5 to 7,
// three calls return those ids and leave 6, 7 and 8; the fourth finds no match at 8 and stays
// there.
uint32_t ConstAttribGetNextForProfession(uint32_t profession, uint32_t* position) {
  uint32_t at = *position;
  if (at == 0) {
    // The first slot whose profession is not below the one asked for.
    uint32_t lo = 0, hi = CHAR_ATTRIBS;
    // Needs kAttribIndex ascending by profession; lo ends at CHAR_ATTRIBS when every slot is
    // below.
    while (lo < hi) {
      uint32_t mid = lo + (hi - lo) / 2;
      if (kAttribIndex[mid]->profession < profession)
        lo = mid + 1;
      else
        hi = mid;
    }
    at = lo;
  }
  // The bound is tested first, so a position past the table is never used as an index.
  if (at >= CHAR_ATTRIBS || kAttribIndex[at]->profession != profession) {
    *position = at;
    return CHAR_ATTRIB_NONE;
  }
  *position = at + 1;
  return kAttribIndex[at]->id;
}

const ConstTitle* ConstTitleGetClientData(uint32_t title) {
  ASSERTMSG(title < arrsize(kTitles), "index < arrsize(s_titleClientData)");
  return &kTitles[title];
}

const ConstTitle* ConstTitleFind(uint32_t title) { return title < arrsize(kTitles) ? &kTitles[title] : nullptr; }

const ConstHero* ConstHeroGetClientData(uint32_t hero) {
  ASSERTMSG(hero < arrsize(kHeroes), "index < arrsize(s_heroClientData)");
  return &kHeroes[hero];
}

const ConstHero* ConstHeroFind(uint32_t hero) { return hero < arrsize(kHeroes) ? &kHeroes[hero] : nullptr; }

uint32_t ConstChapterGetName(uint32_t chapter) {
  ASSERTMSG(chapter < CHAPTERS, "chapter < CHAPTERS");
  return kChapterName[chapter];
}

uint32_t ConstChapterGetAccountText(uint32_t chapter) {
  ASSERTMSG(chapter < CHAPTERS, "chapter < CHAPTERS");
  return kChapterAccount[chapter];
}

uint32_t ConstChapterGetGroupText(uint32_t chapter) {
  ASSERTMSG(chapter < CHAPTERS, "chapter < CHAPTERS");
  return kChapterGroup[chapter];
}
