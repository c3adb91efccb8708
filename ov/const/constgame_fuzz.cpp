// Feeds words from outside (server ids, ranks, bars, positions) to the game
// data's checked entry points: none may assert or read past a table.
#include <cstdint>
#include <cstring>

#include "ov/const/const.h"

namespace {

// Splits the input into words and uses each group to call one of twelve sets of lookups, so that
// arbitrary ids reach the functions meant to refuse them. Reader hands out four bytes at a time in
// the machine's byte order; a short tail is filled up with zero bytes, and once the input is used
// up Word returns 0. The first word picks the case, the next three become its arguments, and
// fields of a found row are read so that a bad pointer can show itself.
struct Reader {
  const uint8_t* data;
  size_t size;
  uint32_t Word() {
    uint32_t w = 0;
    size_t n = size < 4 ? size : 4;
    memcpy(&w, data, n);
    data += n;
    size -= n;
    return w;
  }
};

// Small values as often as large ones: near the table bounds is where faults hide.
uint32_t Near(uint32_t w) { return (w & 1) ? w >> 1 : (w >> 1) % 4096; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  // Volatile keeps the compiler from dropping the table reads, whose results are otherwise unused.
  volatile uint32_t sink = 0;
  // Each round takes at least one byte, so the loop ends; a round may begin on a few bytes and run
  // on zeros.
  while (in.size) {
    // Has to match the number of cases below, or some would never be picked.
    uint32_t op = in.Word() % 12;
    // Near halves odd words and folds even ones below 4096: 9001 becomes 4500, and 9000 becomes
    // 4500 % 4096 = 404.
    uint32_t a = Near(in.Word()), b = Near(in.Word()), c = Near(in.Word());
    switch (op) {
      case 0:
        if (const ConstSkill* s = ConstSkillFind(a))
          sink = sink + s->name + ConstSkillScaleValue(b, s->scale1Min, s->scale1Max);
        break;
      case 1:
        sink = sink + (uint32_t)ConstSkillScaleValue(a, b, c);
        break;
      case 2: {
        uint32_t bar[SKILL_BAR_SLOTS];
        for (uint32_t& e : bar)
          e = Near(in.Word());
        sink = sink + ConstSkillGetBarConflicts(a, b, bar);
        break;
      }
      case 3: {
        // Starts from an arbitrary position, past the table as well as inside it; 60 steps cap the
        // walk.
        uint32_t position = b;
        for (int i = 0; i < 60 && ConstAttribGetNextForProfession(a, &position) != CHAR_ATTRIB_NONE; ++i)
          sink = sink + position;
        if (const ConstAttrib* at = ConstAttribFind(c))
          sink = sink + at->name;
        break;
      }
      case 4:
        // successor comes from the table, so it goes through the asserting lookup; the MISSIONS
        // limit ends a chain that loops.
        if (const ConstMission* m = ConstMissionFind(a)) {
          // Follow the maps that stand for their successor.
          for (unsigned i = 0; i < MISSIONS && (m->flags & MISSION_FLAG_SUCCESSOR); ++i)
            m = ConstMissionGetClientData(m->successor);
          sink = sink + m->name;
        }
        break;
      case 5: {
        uint32_t count = 0;
        // A non-null list must hold at least one map, since count is the divisor.
        if (const uint32_t* ids = ConstMissionFindWorldMissions(a, &count))
          sink = sink + ids[b % count];
        if (const ConstMissionChapter* ch = ConstMissionFindChapterData(c))
          sink = sink + ch->port;
        break;
      }
      case 6:
        if (const ConstColorEntry* e = ConstItemFindColorMaterial(a, b))
          sink = sink + e->b2;
        if (const ConstItemElement* e = ConstItemFindElement(c))
          sink = sink + e->name;
        break;
      case 7:
        if (const ConstItemFormula* f = ConstItemFindFormula(a))
          for (uint32_t i = 0; i < f->elementCount; ++i)
            sink = sink + b / f->elements[i].quantity;
        if (const ConstItemBook* bk = ConstItemFindBook(c)) {
          uint32_t pages = ConstItemBookGetPageCount(*bk);
          // With no pages the modulo would divide by zero.
          if (pages)
            sink = sink + bk->pageStart[b % pages].fileId;
        }
        break;
      case 8: {
        uint32_t item = 0, value = 0;
        sink = sink + ConstItemFindStarterItems(a, b, c, &item, &value) + item + value;
        if (const ConstItemPvpItem* p = ConstItemPvpFindItem(a))
          sink = sink + (p->requirementCount ? p->requirements[b % p->requirementCount] : 0);
        if (const ConstItemPvpUnlock* u = ConstItemPvpFindUnlock(c))
          sink = sink + (u->extraCount ? u->extra[b % u->extraCount] : 0);
        break;
      }
      case 9:
        if (const ConstTitle* t = ConstTitleFind(a))
          sink = sink + t->name;
        if (const ConstHero* h = ConstHeroFind(b))
          sink = sink + h->name;
        if (const ConstStoreProduct* p = ConstStoreFindProduct(c))
          sink = sink + p->name;
        break;
      case 10:
        if (const ConstStoreCategory* r = ConstStoreFindCategory(a))
          sink = sink + (*r->last)->id;
        sink = sink + ConstStoreGetPageKind(b, c) + ConstStoreGetRegion(c, b);
        break;
      case 11:
        if (const wchar_t* name = ConstWorldMapFindChunkFile(a, {b, c}))
          sink = sink + name[0];
        if (const ConstWorld* w = ConstWorldFind(a))
          sink = sink + w->width;
        break;
    }
  }
  return 0;
}
