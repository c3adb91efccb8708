// Feeds words from outside (server messages, preferences) to every table
// entry point that takes them, through the checks their callers make.
#include <cstdint>
#include <cstring>

#include "base/rtl/propctx.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/lang/lang.h"

// Dye colours of the game data, doubled with entries that vary by colour and material.
const ConstColorEntry* ConstItemGetColorMaterial(unsigned color, unsigned material) {
  static ConstColorEntry s_entries[ITEM_COLORS][ITEM_COLOR_MATERIALS];
  // An index out of range traps, which ends the run as a crash, so a missing check in the callers
  // shows up here.
  if (color >= ITEM_COLORS || material >= ITEM_COLOR_MATERIALS)
    __builtin_trap();
  ConstColorEntry& e = s_entries[color][material];
  e = {(uint8_t)(color * 17 + material), (uint8_t)(255 - color), (uint8_t)(material * 5), (uint8_t)(color * 19),
       (uint8_t)(material * 3 + color)};
  return &e;
}

namespace {

struct Reader {
  const uint8_t* data;
  size_t size;
  uint32_t Word() {
    uint32_t w = 0;
    // Fewer than four bytes left fill the word only in part and the rest stays zero; with none
    // left the word is 0 and nothing is read.
    size_t n = size < 4 ? size : 4;
    memcpy(&w, data, n);
    data += n;
    size -= n;
    return w;
  }
  uint64_t Time() { return (uint64_t)Word() << 32 | Word(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PropContext* prop = PropContextCreate(0);
  PropContextSet(prop);
  Reader in{data, size};
  // Each pass takes up to four words, one for the operation and three for its arguments. Input
  // that ends early is filled up with zeros, and since a pass takes at least one byte the loop
  // ends.
  while (in.size) {
    const uint32_t op = in.Word() % 16;
    const uint32_t a = in.Word(), b = in.Word(), c = in.Word();
    ConstColorShift shift;
    uint32_t u, v;
    switch (op) {
      case 0:
        ConstItemColorGetShift(a, b, c, &shift);
        if (!ConstItemColorIsIdentity(a, ITEM_FLAG_DYE_FORM))
          ConstItemColorUnpack(a, c, &shift);
        break;
      case 1:
        ConstKeyGetInfoChecked(a);
        // ConstKeyGetInfo asserts on keys in no range, so only the checked form gets the raw word.
        if (ConstKeyIsValid(a))
          ConstKeyGetInfo(a);
        break;
      case 2: {
        const uint64_t time = (uint64_t)a << 32 | b;
        ConstTimeFormatDate(time);
        ConstTimeFormatDateShort(time, c & 1);
        // Flags 1 and 2 together are the caller's choice, never a server's.
        ConstTimeFormatClock(time, (c & 2) ? c & ~1u : c);
        break;
      }
      case 3:
        ConstTimeFormatDuration(a);
        ConstTimeFormatElapsed(a);
        ConstTimeFormatHoursMinutes(a);
        ConstCharWeekNumber(a);
        break;
      case 4:
        ConstSealedDeckHasSkill(a, b, c % 16, c & 0x100);
        break;
      case 5: {
        uint32_t deck[300];
        // The deck size may reach 99999 while the array holds 300, so the capacity passed here has
        // to limit the writing.
        ConstSealedDeckGenerate(deck, 300, a, b % 100000, c % 16, c & 0x100);
        break;
      }
      case 6:
        if (ConstColorGuildIsValid(a)) {
          ConstColorGuildToShift(a, &shift);
          ConstColorGuildPack(ConstColorGuildUnpack(a));
        }
        if (ConstColorTeamIsValid(b)) {
          ConstColorGetArgb(b);
          ConstColorGetName(b);
          ConstColorGetFillParams(b, &shift);
        }
        ConstColorStreakDecode((uint8_t)c, (uint8_t)(c >> 8), (uint8_t)(c >> 16));
        break;
      case 7: {
        ConstTabard t = {a, b, c, a >> 8, b >> 8, c >> 8, a >> 16};
        if (ConstTabardIsValid(t)) {
          ConstColorGuildToShift(t.baseColor, &shift);
          ConstGuildGetCapePattern(t.pattern);
          ConstGuildGetCapeTrim(t.trim);
          ConstGuildGetEmblem(t.emblem);
        }
        ConstGuildGetEmblem(a);
        ConstGuildGetCapePattern(b);
        ConstGuildGetCapeTrim(c);
        break;
      }
      case 8:
        ConstEulaFind(a);
        ConstMusicGetCue(b, &u, &v);
        ConstObserveGetEventName(c);
        break;
      case 9:
        // The moduli reach past what is valid, such as aspects 8 and 9, chapter 3, professions 0
        // and 11 and sex 2, so the check is seen to refuse as well as accept.
        if (ConstCharAppearanceIsValid(a % 10, b % 4, c % 12, (c >> 8) % 3)) {
          ConstCharGetAppearance(a % 10, b % 4, c % 12, (c >> 8) % 3);
          const uint32_t p = c % 12, sex = (c >> 8) % 3, chapter = b % 4;
          ConstCharSplitHairColor(p, a, &u);
          ConstCharSplitHairStyle(p, sex, a, &u);
          ConstCharSplitSkinColor(p, a, &u);
          ConstCharJoinHairColor(p, a, chapter);
          ConstCharJoinHairStyle(p, sex, a, chapter);
          ConstCharJoinSkinColor(p, a, chapter);
        }
        break;
      case 10:
        u = b;
        // The cap bounds the walk even if the position never reaches an end.
        for (int i = 0; i < 300 && ConstCreditsGetNext(a, &u); ++i) {
        }
        break;
      case 11:
        ConstCountryGetCode(a);
        ConstCountryGetName(a);
        ConstStateGetCode(b);
        ConstStateGetName(b);
        break;
      case 12:
        LangGetValid(a);
        LangIsValid(b);
        LangIsTextValid(c);
        LangGetNameText(a);
        LangGetAltNameText(b);
        break;
      case 13:
        ConstItemColorGetStarter(a);
        ConstTournamentStatusText(a, b, c);
        break;
      default:
        // Operations 14 and 15 both land here and take the colour path with a second argument of
        // 0.
        ConstItemColorGetShift(a, 0, b, &shift);
        break;
    }
    TextFreeScratch();
  }
  // Unset before it is destroyed, so no current context is left pointing at freed memory.
  PropContextSet(nullptr);
  PropContextDestroy(prop);
  return 0;
}
