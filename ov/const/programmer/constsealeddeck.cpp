// Sealed decks: the skills that a deck seed deals to each profession.
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/rand.h"
#include "ov/const/constdata.h"

namespace {

// These values index the size and offset arrays of a ConstSealedProfession. Draw loops from
// POOL_EXTRA1 to POOL_EXTRA2, so those two must stay adjacent and in this order.
enum { POOL_FIXED, POOL_REGULAR, POOL_EXTRA1, POOL_EXTRA2, POOL_ELITE };
constexpr unsigned kSeeds = 20;
constexpr unsigned kMaxPool = 160;
// Professions of a deck of all professions, in dealing order.
constexpr uint32_t kAllOrder[10] = {7, 5, 4, 6, 3, 1, 2, 10, 8, 9};
constexpr uint32_t kCommonSkills[2] = {0, 2};

struct Seeds {
  uint32_t r[kSeeds];
};

// Spreads one deck seed over kSeeds sub-seeds. A profession picks its own two by regularSeed and
// eliteSeed, so its draws can be repeated without dealing the professions before it.
Seeds DeckSeeds(uint32_t deckSeed) {
  RandSeq seq;
  RandSeqInit(&seq, deckSeed);
  Seeds seeds;
  for (uint32_t& r : seeds.r)
    r = RandSeqNext(&seq);
  return seeds;
}

const uint16_t* Pool(const ConstSealedProfession& p, unsigned which, unsigned* size) {
  *size = p.size[which];
  return &kSealedSkills[p.offset[which]];
}

// Deals k skills: one from each single-pick pool, then from the working pool
// of their other skills followed by the main pool. Calls take(skill) per skill.
template <typename Take>
void Draw(uint32_t seed, const ConstSealedProfession& p, bool elite, int k, Take take) {
  RandSeq seq;
  RandSeqInit(&seq, seed);
  uint16_t pool[kMaxPool];
  unsigned n = 0;
  // An elite draw skips the single-pick pools and uses the elite pool alone.
  if (!elite) {
    for (unsigned which = POOL_EXTRA1; which <= POOL_EXTRA2; ++which) {
      unsigned size;
      const uint16_t* q = Pool(p, which, &size);
      if (!size)
        continue;
      unsigned pick = RandSeqNext(&seq) % size;
      take(q[pick]);
      // Single picks are dealt even when k is 0. k may then go negative, which the k > 0 test of
      // the last loop absorbs.
      --k;
      for (unsigned i = 0; i < size; ++i)
        if (i != pick)
          pool[n++] = q[i];
    }
  }
  unsigned size;
  const uint16_t* main = Pool(p, elite ? POOL_ELITE : POOL_REGULAR, &size);
  ASSERT(n + size <= kMaxPool);
  for (unsigned i = 0; i < size; ++i)
    pool[n++] = main[i];
  // An exhausted pool ends the deal early, with fewer than k skills.
  while (k > 0 && n) {
    unsigned i = RandSeqNext(&seq) % n;
    take(pool[i]);
    // Closing the gap keeps the pool in order, and later picks depend on that order. After pick 1
    // from A B C D the pool is A C D, so another 1 deals C; moving the last skill into the gap
    // would deal D.
    for (; i + 1 < n; ++i)
      pool[i] = pool[i + 1];
    --n;
    --k;
  }
}

// Fixed skills count towards the regular total: 15 regular with 4 fixed leaves 11 draws, and more
// fixed than regular leaves none.
int RegularDraws(const ConstSealedProfession& p, uint32_t regularCount) {
  int k = (int)regularCount - (int)p.size[POOL_FIXED];
  return k < 0 ? 0 : k;
}

void LogProfession(uint32_t profession) {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(2, "Sealed deck of unknown profession %u", profession);
  }
}

}  // namespace

bool ConstSealedDeckIsMission(uint32_t mission) { return mission == 796 || (mission >= 823 && mission <= 836); }

bool ConstMissionIsAllSkills(uint32_t mission) { return mission >= 721 && mission <= 725; }

bool ConstSealedDeckHasSkill(uint32_t skill, uint32_t deckSeed, uint32_t profession, bool elite) {
  // Seed 0 stands for no deck: each skill passes here, while ConstSealedDeckGenerate deals
  // nothing.
  if (!deckSeed)
    return true;
  // Without a profession (and for skills of none) the deck holds the common skills.
  if (profession == CHAR_PROFESSION_NONE)
    return skill == kCommonSkills[0] || skill == kCommonSkills[1];
  if (profession >= CHAR_PROFESSIONS) {
    LogProfession(profession);
    return false;
  }
  const ConstSealedProfession& p = kSealedProfessions[profession];
  unsigned fixedCount;
  const uint16_t* fixed = Pool(p, POOL_FIXED, &fixedCount);
  for (unsigned i = 0; i < fixedCount; ++i)
    if (fixed[i] == skill)
      return true;
  // Membership is found by repeating the deal from the seed, so the order of random calls in Draw
  // must be the same for both callers.
  const Seeds seeds = DeckSeeds(deckSeed);
  bool found = false;
  auto take = [&](uint32_t s) { found |= s == skill; };
  if (elite)
    Draw(seeds.r[p.eliteSeed], p, true, (int)p.eliteCount, take);
  else
    Draw(seeds.r[p.regularSeed], p, false, RegularDraws(p, p.regularCount), take);
  return found;
}

unsigned ConstSealedDeckGenerate(uint32_t* skills, unsigned capacity, uint32_t deckSeed, uint32_t deckSize,
                                 uint32_t profession, bool noElites) {
  if (!deckSeed)
    return 0;
  if (profession > CONST_SEALED_ALL_PROFESSIONS) {
    LogProfession(profession);
    return 0;
  }
  unsigned n = 0;
  // Skills past capacity are dropped while the deal runs on, so the result counts the skills
  // written, not those dealt.
  auto take = [&](uint32_t s) {
    if (n < capacity)
      skills[n++] = s;
  };
  const Seeds seeds = DeckSeeds(deckSeed);
  const uint32_t* order = kAllOrder;
  unsigned professions = 10;
  // Profession 0 makes no pass through the loop and gets just the common skills below.
  if (profession != CONST_SEALED_ALL_PROFESSIONS) {
    order = &profession;
    professions = profession ? 1 : 0;
  }
  for (unsigned i = 0; i < professions; ++i) {
    const ConstSealedProfession& p = kSealedProfessions[order[i]];
    // Size 20 takes the counts of the table. Other sizes give a quarter, rounded down, to elites:
    // 30 splits into 23 regular and 7 elite.
    const uint32_t regular = deckSize == 20 ? p.regularCount : deckSize - deckSize / 4;
    const uint32_t elite = deckSize == 20 ? p.eliteCount : deckSize / 4;
    unsigned fixedCount, fixedTaken = 0;
    const uint16_t* fixed = Pool(p, POOL_FIXED, &fixedCount);
    for (unsigned f = 0; f < fixedCount; ++f)
      if (fixed[f] != SKILLS) {
        take(fixed[f]);
        ++fixedTaken;
      }
    int k = (int)regular - (int)fixedTaken;
    // Regular and elite draws start from separate seeds, so noElites leaves the regular skills
    // unchanged.
    Draw(seeds.r[p.regularSeed], p, false, k < 0 ? 0 : k, take);
    if (!noElites)
      Draw(seeds.r[p.eliteSeed], p, true, (int)elite, take);
  }
  if (profession == CHAR_PROFESSION_NONE || profession == CONST_SEALED_ALL_PROFESSIONS)
    for (uint32_t s : kCommonSkills)
      take(s);
  return n;
}
