// The party search window's, battle guide's and minion roster's rules
// (ptsearchrules.h).
#include "ov/ui/game/party/ptsearchrules.h"

#include "base/rtl/log.h"

namespace {
// Button code by mask bit.
constexpr uint32_t kButtonOfBit[9] = {1, 2, 0, 3, 5, 6, 7, 8, 9};

// A button without a bit gives an empty mask, so it never counts as shown, and the negative index
// never reaches the shift. Button 0 sits at index 2 and gives 4; button 4 is not in the table and
// gives 0.
uint32_t Bit(uint32_t button) {
  const int32_t b = PtSearchButtonBit(button);
  return b < 0 ? 0 : 1u << b;
}

// Lower ranks sort first: both marks, then TO, then FROM, then none. Only the two low bits count.
uint32_t MarkRank(uint32_t marks) {
  switch (marks & 3) {
    case 3: return 0;
    case PT_SEARCH_MARK_TO: return 1;
    case PT_SEARCH_MARK_FROM: return 2;
    default: return 3;
  }
}

// Position of the first item the new one does not sort after (equal ones
// keep their insertion order).
uint32_t InsertAt(const PtSearchCategory& c, const PtSearchItem& item) {
  // Relies on the items being sorted already. With equal marks and orders 10, 20, 30, a new 20
  // goes to index 2, behind the 20 already there.
  uint32_t i = 0;
  while (i < c.items.Count() && !PtSearchSortsAfter(c.items[i].marks, c.items[i].order, item.marks, item.order))
    ++i;
  return i;
}

// Items enter a category only through here, which keeps the sort order and both counts right. The
// hidden flag passed in is overwritten, and must be settled before the copy is inserted and
// counted.
void Place(PtSearchCategory* c, PtSearchItem item, const PtSearchFilter& f) {
  item.hidden = PtSearchHiddenOf(f.territory2, item.marks, f.allDistricts, item.language, f.curLanguage);
  c->items.Insert(InsertAt(*c, item), item);
  ++c->countTotal;
  if (!item.hidden)
    ++c->countShown;
}

// Reverses Place. It counts down by the hidden flag stored in the item, not by the current filter,
// so it undoes exactly what was counted.
PtSearchItem Take(PtSearchCategory* c, uint32_t index) {
  const PtSearchItem item = c->items[index];
  c->items.Remove(index);
  --c->countTotal;
  if (!item.hidden)
    --c->countShown;
  return item;
}
}  // namespace

// ---- search window buttons ----
int32_t PtSearchButtonBit(uint32_t button) {
  for (int32_t b = 0; b < 9; ++b)
    if (kButtonOfBit[b] == button)
      return b;
  return -1;
}
bool PtSearchButtonShown(const PtSearchMasks& m, uint32_t button) { return (m.shown & Bit(button)) != 0; }
bool PtSearchButtonEnabled(const PtSearchMasks& m, uint32_t button) {
  return (m.shown & ~m.disabled & Bit(button)) != 0;
}

// Builds the masks in steps and returns as soon as no further button applies. A player who is not
// leader gets at most whisper and vote; the request buttons need the leader and another party's
// entry.
PtSearchMasks PtSearchPartyMasksOf(const PtSearchPartyState& s) {
  PtSearchMasks m = {0, 0};
  if (!s.exists)
    return m;
  m.shown = Bit(PT_SEARCH_BTN_WHISPER);
  if (!s.own) {
    m.shown |= Bit(PT_SEARCH_BTN_VOTE);
    if (!s.sameDistrict)
      m.disabled |= Bit(PT_SEARCH_BTN_VOTE);
  }
  if (!s.leader)
    return m;
  // The leader's own entry keeps the whisper button visible but disabled.
  if (s.own) {
    m.disabled |= Bit(PT_SEARCH_BTN_WHISPER);
    return m;
  }
  // With requests in both directions no request button is offered.
  if (s.to && s.from)
    return m;
  // Widened to 64 bits so the sum cannot wrap. With a limit of 8 and an own size of 5, an entry of
  // 3 still fits and one of 4 is too many. This disables accept and merge, while withdraw and
  // decline stay usable.
  const bool tooMany = (uint64_t)s.limit < (uint64_t)s.ownSize + s.entrySize;
  if (s.to) {
    m.shown |= Bit(PT_SEARCH_BTN_WITHDRAW);
  } else if (s.from) {
    m.shown |= Bit(PT_SEARCH_BTN_ACCEPT) | Bit(PT_SEARCH_BTN_DECLINE);
    if (tooMany)
      m.disabled |= Bit(PT_SEARCH_BTN_ACCEPT);
  } else {
    m.shown |= Bit(PT_SEARCH_BTN_MERGE);
    if (tooMany)
      m.disabled |= Bit(PT_SEARCH_BTN_MERGE);
  }
  return m;
}

// Both buttons are shown together and exactly one is enabled: remove for a hero in the party, add
// otherwise. Taking the usable button out of the full mask leaves the disabled one.
PtSearchMasks PtSearchHeroMasksOf(bool selected, bool heroKnown, bool inParty) {
  if (!selected || !heroKnown)
    return {0, 0};
  const uint32_t both = Bit(PT_SEARCH_BTN_HERO_ADD) | Bit(PT_SEARCH_BTN_REMOVE);
  return {both, both & ~Bit(inParty ? PT_SEARCH_BTN_REMOVE : PT_SEARCH_BTN_HERO_ADD)};
}

// Works like the hero masks, but needs the leader and a nonzero agent.
PtSearchMasks PtSearchHenchmanMasksOf(bool leader, uint32_t agent, bool isHenchman) {
  if (!leader || !agent)
    return {0, 0};
  const uint32_t both = Bit(PT_SEARCH_BTN_HENCH_ADD) | Bit(PT_SEARCH_BTN_REMOVE);
  return {both, both & ~Bit(isHenchman ? PT_SEARCH_BTN_REMOVE : PT_SEARCH_BTN_HENCH_ADD)};
}

// Names the button a double click stands for, or -1 if neither candidate is enabled. For parties,
// PtSearchPartyMasksOf offers merge and accept in different branches, so their order here settles
// no conflict.
int32_t PtSearchDoubleClickOf(uint32_t list, const PtSearchMasks& m) {
  uint32_t first, second;
  switch (list) {
    case PT_SEARCH_LIST_PARTIES: first = PT_SEARCH_BTN_MERGE, second = PT_SEARCH_BTN_ACCEPT; break;
    case PT_SEARCH_LIST_HEROES: first = PT_SEARCH_BTN_HERO_ADD, second = PT_SEARCH_BTN_REMOVE; break;
    case PT_SEARCH_LIST_HENCHMEN: first = PT_SEARCH_BTN_HENCH_ADD, second = PT_SEARCH_BTN_REMOVE; break;
    default: return -1;
  }
  if (PtSearchButtonEnabled(m, first))
    return (int32_t)first;
  if (PtSearchButtonEnabled(m, second))
    return (int32_t)second;
  return -1;
}

// ---- title and advertising row ----
PtSearchTitle PtSearchTitleOf(uint32_t list, bool leader, bool advertises, bool descriptionEmpty) {
  switch (list) {
    case PT_SEARCH_LIST_HEROES: return {57769, PT_SEARCH_TITLE_PLAIN};
    case PT_SEARCH_LIST_HENCHMEN:
      return leader ? PtSearchTitle{57766, PT_SEARCH_TITLE_PLAIN} : PtSearchTitle{57767, PT_SEARCH_TITLE_LEADER};
    // Takes the parties list and any unknown list value. Being leader outweighs advertising, and
    // the description matters only to a member whose party advertises.
    default:
      if (leader)
        return {52135, PT_SEARCH_TITLE_PLAIN};
      if (advertises)
        return descriptionEmpty ? PtSearchTitle{57317, PT_SEARCH_TITLE_PLAIN}
                                : PtSearchTitle{57764, PT_SEARCH_TITLE_LEADER_DESC};
      return {57318, PT_SEARCH_TITLE_LEADER};
  }
}

bool PtSearchPartiesPossibleOf(uint32_t missionKind, uint32_t sizeLimit, uint32_t word9) {
  return missionKind != 4 && sizeLimit != 1 && word9 != 1;
}
// Adds the leader condition to the tests of PtSearchPartiesPossibleOf, so the row cannot appear
// where parties are impossible.
bool PtSearchAdvertiseRowOf(uint32_t missionKind, uint32_t sizeLimit, uint32_t word9, bool leader) {
  return leader && PtSearchPartiesPossibleOf(missionKind, sizeLimit, word9);
}

// Starts at the remembered page and wraps round, so the pages before it are tried last. A
// remembered value out of range starts at 0. The result PT_SEARCH_LISTS means that no page is
// enabled and must not be used as an index.
uint32_t PtSearchFirstPageOf(uint32_t remembered, const bool enabled[PT_SEARCH_LISTS]) {
  const uint32_t start = remembered < PT_SEARCH_LISTS ? remembered : 0;
  for (uint32_t i = 0; i < PT_SEARCH_LISTS; ++i) {
    const uint32_t page = (start + i) % PT_SEARCH_LISTS;
    if (enabled[page])
      return page;
  }
  return PT_SEARCH_LISTS;
}

// Picks the smallest request that is enough: none if text and type both match, a type change if
// only the type differs, a full send otherwise. The own description is read only when the party
// advertises.
uint32_t PtSearchAdvertiseOf(bool ownAdvertises, const wchar_t* ownDescription, uint32_t ownType,
                             const wchar_t* description, uint32_t type) {
  if (ownAdvertises) {
    bool same = true;
    for (uint32_t i = 0; i < PT_SEARCH_DESC_CHARS; ++i) {
      if (ownDescription[i] != description[i]) {
        same = false;
        break;
      }
      // The characters were found equal just above, so a terminator here ends both strings. What
      // follows it in either buffer is not compared.
      if (!description[i])
        break;
    }
    if (same)
      return ownType != type ? PT_ADVERTISE_SET_TYPE : PT_ADVERTISE_NONE;
  }
  return PT_ADVERTISE_SEND;
}

void PtSearchBoundName(const wchar_t* field, uint32_t fieldChars, wchar_t out[PT_SEARCH_LEADER_CHARS + 1]) {
  uint32_t n = 0;
  // The bounds are tested before field[n] is read, so the field needs no terminator. The result is
  // cut at PT_SEARCH_LEADER_CHARS, which leaves the last place of out for the closing 0.
  while (n < fieldChars && n < PT_SEARCH_LEADER_CHARS && field[n]) {
    out[n] = field[n];
    ++n;
  }
  out[n] = 0;
}

// ---- party entries ----
uint32_t PtSearchCountTextOf(bool own, uint32_t ownSize, uint32_t limit, uint32_t members, uint32_t second,
                             bool tip) {
  static const uint32_t kTexts[3][3] = {
      {52271, 57787, 57788}, {52272, 57789, 57790}, {52273, 57791, 57792}};
  // The row compares the joined size with the limit, the column depends on second and tip. With
  // limit 8 and own size 5, 3 members give row 1 and 4 members row 2; a nonzero second with tip
  // then picks 57791. The own entry stays in row 0, since it would not join itself.
  const uint64_t sum = (uint64_t)ownSize + members;
  const uint32_t row = own || sum < limit ? 0 : sum == limit ? 1 : 2;
  const uint32_t col = !second ? 0 : tip ? 1 : 2;
  return kTexts[row][col];
}

// The own entry never counts as same district, even when district and language match.
bool PtSearchSameDistrictOf(bool own, uint32_t district, uint32_t language, uint32_t curDistrict,
                            uint32_t curLanguage) {
  return !own && district == curDistrict && language == curLanguage;
}
uint32_t PtSearchDistrictTextOf(bool sameDistrict, uint32_t territory) {
  if (territory == 2)
    return sameDistrict ? 57762 : 57761;
  return sameDistrict ? 52270 : 52269;
}

// Only the lowest bit of modeWord matters. Without it neither own nor missionMode has a say.
uint32_t PtSearchDescriptionOuterOf(bool own, uint32_t modeWord, uint32_t missionMode) {
  if (!(modeWord & 1))
    return 8;
  if (own)
    return 64898;
  return missionMode == 1 ? 64057 : 64056;
}
uint32_t PtSearchDescriptionInnerOf(bool tip) { return tip ? 57775 : 57736; }
// The mode bit alone is enough to show the line, even with no description.
bool     PtSearchDescriptionShownOf(bool hasDescription, uint32_t modeWord) { return hasDescription || (modeWord & 1); }

// Image indexes, not ranks: the order differs from MarkRank. -1 means no image, as 0 is a valid
// one.
int32_t PtSearchMarkImageOf(uint32_t marks) {
  switch (marks & 3) {
    case PT_SEARCH_MARK_FROM: return 0;
    case PT_SEARCH_MARK_TO: return 1;
    case 3: return 2;
    default: return -1;
  }
}
uint32_t PtSearchMarksTextOf(uint32_t marks) {
  switch (marks & 3) {
    case PT_SEARCH_MARK_FROM: return 57770;
    case PT_SEARCH_MARK_TO: return 57771;
    case 3: return 57772;
    default: return 0;
  }
}

// All four conditions must hold to hide an entry. Any request mark keeps it visible whatever its
// language, and outside territory 2 nothing is hidden.
bool PtSearchHiddenOf(bool territory2, uint32_t marks, bool allDistricts, uint32_t language, uint32_t curLanguage) {
  return territory2 && !(marks & 3) && !allDistricts && language != curLanguage;
}

// Strict on purpose: equal keys give false, which lets InsertAt step past them and keep insertion
// order. Rank comes before order, so an unmarked entry of order 1 sorts after one marked TO of
// order 9.
bool PtSearchSortsAfter(uint32_t marksA, uint32_t orderA, uint32_t marksB, uint32_t orderB) {
  const uint32_t ra = MarkRank(marksA), rb = MarkRank(marksB);
  if (ra != rb)
    return ra > rb;
  return orderA > orderB;
}

// 0 means no preference flag, and callers test for it. The flags do not simply count up with the
// type: type 4 has 38, below the others.
uint32_t PtSearchCategoryPrefOf(uint32_t type) {
  static const uint32_t kFlags[5] = {39, 40, 41, 42, 38};
  return type < 5 ? kFlags[type] : 0;
}
uint32_t PtSearchHeaderTextOf(uint32_t shown, uint32_t total) { return shown < total ? 57885 : 57884; }

void PtSearchTipSideOf(float centreX, float screenWidth, uint32_t* anchor, uint32_t* tip) {
  // The exact centre counts as left: on a width of 1000, 500 gives 5 and 10, while 501 gives 3 and
  // 12.
  const bool right = centreX > screenWidth * 0.5f;
  *anchor          = right ? 3 : 5;
  *tip             = right ? 12 : 10;
}

// ---- categories ----
void PtSearchCategoryInit(PtSearchCategory* c, uint32_t type) {
  c->type   = type;
  c->chosen = 0;
  c->items.Clear();
  c->countTotal = c->countShown = 0;
}

// The index holds only until the next insertion or removal.
int32_t PtSearchCategoryFind(const PtSearchCategory& c, uint32_t id) {
  for (uint32_t i = 0; i < c.items.Count(); ++i)
    if (c.items[i].id == id)
      return (int32_t)i;
  return -1;
}

// Checks for duplicates within this category only; PtSearchPartiesAdd looks through all of them.
bool PtSearchCategoryAdd(PtSearchCategory* c, const PtSearchItem& item, const PtSearchFilter& f) {
  if (PtSearchCategoryFind(*c, item.id) >= 0) {
    LogMsg(1, "Party search category %u: entry %u added twice, ignored", c->type, item.id);
    return false;
  }
  Place(c, item, f);
  return true;
}

bool PtSearchCategoryRemove(PtSearchCategory* c, uint32_t id) {
  const int32_t i = PtSearchCategoryFind(*c, id);
  if (i < 0)
    return false;
  Take(c, (uint32_t)i);
  // A removed entry must not stay behind as the chosen one.
  if (c->chosen == id)
    c->chosen = 0;
  return true;
}

bool PtSearchCategoryMark(PtSearchCategory* c, uint32_t id, uint32_t set, uint32_t clearMask,
                          const PtSearchFilter& f) {
  const int32_t i = PtSearchCategoryFind(*c, id);
  if (i < 0) {
    LogMsg(1, "Party search category %u: request marks of entry %u not listed, ignored", c->type, id);
    return false;
  }
  // Marks are part of the sort key, so the item is taken out and placed again instead of edited
  // where it stands. It lands behind entries with an equal key.
  PtSearchItem item = Take(c, (uint32_t)i);
  // Clearing comes before setting, so a bit named in both ends up set. Marks 3 with set 0 and
  // clear 1 leave 2.
  item.marks        = ((item.marks & ~clearMask) | set) & 3;
  Place(c, item, f);
  return true;
}

// Recounts the shown items from zero. Neither marks nor order values change here, so the items
// need no re-sorting.
void PtSearchCategoryRefilter(PtSearchCategory* c, const PtSearchFilter& f) {
  c->countShown = 0;
  for (PtSearchItem& item : c->items) {
    item.hidden = PtSearchHiddenOf(f.territory2, item.marks, f.allDistricts, item.language, f.curLanguage);
    if (!item.hidden)
      ++c->countShown;
  }
}

// Stores the id without checking that it is listed, then rebuilds the whole list, as clearing the
// marks changes the sort keys.
void PtSearchCategoryChoose(PtSearchCategory* c, uint32_t id, const PtSearchFilter& f) {
  for (PtSearchItem& item : c->items)
    item.marks = 0;
  c->chosen = id;
  // Marks cleared: the order falls back to the order values alone.
  CArray<PtSearchItem> items;
  // The items move to a local array because Place inserts into c->items, which must not be the
  // array being walked.
  c->items.MoveTo(&items);
  // Place counts every item again, so both counts have to start at zero.
  c->countTotal = c->countShown = 0;
  for (const PtSearchItem& item : items)
    Place(c, item, f);
}

// Follows the sort order, so a marked entry wins over unmarked ones. 0 means that nothing is
// shown.
uint32_t PtSearchCategoryFirstShown(const PtSearchCategory& c) {
  for (const PtSearchItem& item : c.items)
    if (!item.hidden)
      return item.id;
  return 0;
}

// ---- the parties list ----
void PtSearchPartiesInit(PtSearchParties* p) {
  // The index in cat equals the search type, which the lookups below rely on.
  for (uint32_t t = 0; t < 5; ++t)
    PtSearchCategoryInit(&p->cat[t], t);
  p->selectedParty    = 0;
  p->selectedCategory = PT_SEARCH_NO_CATEGORY;
}

// Guards the array index: from 5 up there is no element in cat.
uint32_t PtSearchCategoryOfType(uint32_t type) {
  if (type < 5)
    return type;
  LogMsg(1, "Party search: advertisement of search type %u has no category, skipped", type);
  return PT_SEARCH_NO_CATEGORY;
}

uint32_t PtSearchPartiesFind(const PtSearchParties& p, uint32_t id) {
  for (uint32_t t = 0; t < 5; ++t)
    if (PtSearchCategoryFind(p.cat[t], id) >= 0)
      return t;
  return PT_SEARCH_NO_CATEGORY;
}

// An entry may stand in one category at a time, so the duplicate test covers all five, not just
// the target.
bool PtSearchPartiesAdd(PtSearchParties* p, uint32_t type, const PtSearchItem& item, const PtSearchFilter& f) {
  const uint32_t cat = PtSearchCategoryOfType(type);
  if (cat == PT_SEARCH_NO_CATEGORY)
    return false;
  if (PtSearchPartiesFind(*p, item.id) != PT_SEARCH_NO_CATEGORY) {
    LogMsg(1, "Party search: entry %u added twice, ignored", item.id);
    return false;
  }
  return PtSearchCategoryAdd(&p->cat[cat], item, f);
}

uint32_t PtSearchPartiesRemove(PtSearchParties* p, uint32_t id) {
  for (uint32_t t = 0; t < 5; ++t) {
    if (PtSearchCategoryRemove(&p->cat[t], id)) {
      // The selection must not outlive its entry.
      if (p->selectedParty == id) {
        p->selectedParty    = 0;
        p->selectedCategory = PT_SEARCH_NO_CATEGORY;
      }
      return t;
    }
  }
  return PT_SEARCH_NO_CATEGORY;
}

void PtSearchPartiesChange(PtSearchParties* p, uint32_t type, const PtSearchItem& item, bool typeChanged,
                           const PtSearchFilter& f) {
  const uint32_t held = PtSearchPartiesFind(*p, item.id);
  // An unchanged type leaves the entry where it is. An entry not held goes on and is added, even
  // if typeChanged is false.
  if (!typeChanged && held != PT_SEARCH_NO_CATEGORY && held == type)
    return;
  PtSearchItem moved = item;
  // The marks of the held copy are carried over, replacing those in item. They must be read before
  // the removal below, which drops that copy.
  if (held != PT_SEARCH_NO_CATEGORY)
    moved.marks = p->cat[held].items[(uint32_t)PtSearchCategoryFind(p->cat[held], item.id)].marks;
  // Read before the removal, which resets the selection. It is restored only if the entry was
  // added again; a type without a category leaves the entry out and nothing selected.
  const bool wasSelected = p->selectedParty == item.id;
  PtSearchPartiesRemove(p, item.id);
  if (PtSearchPartiesAdd(p, type, moved, f) && wasSelected) {
    p->selectedParty    = item.id;
    p->selectedCategory = type;
  }
}

bool PtSearchPartiesMark(PtSearchParties* p, uint32_t id, uint32_t set, uint32_t clearMask,
                         const PtSearchFilter& f) {
  const uint32_t cat = PtSearchPartiesFind(*p, id);
  if (cat == PT_SEARCH_NO_CATEGORY) {
    LogMsg(1, "Party search: request with entry %u, not listed, ignored", id);
    return false;
  }
  return PtSearchCategoryMark(&p->cat[cat], id, set, clearMask, f);
}

// Returns the category whose list still shows the old selection and has to clear it. With the
// selection in category 1, choosing an entry of category 3 returns 1; a further choice within 3
// returns PT_SEARCH_NO_CATEGORY.
uint32_t PtSearchPartiesSelect(PtSearchParties* p, uint32_t category, uint32_t id) {
  const uint32_t previous = p->selectedCategory;
  p->selectedCategory     = id ? category : PT_SEARCH_NO_CATEGORY;
  p->selectedParty        = id;
  return previous != PT_SEARCH_NO_CATEGORY && previous != category ? previous : PT_SEARCH_NO_CATEGORY;
}

// Categories are tried in type order, and ones with no shown entry are passed over. If none has
// any, the selection stays empty.
void PtSearchPartiesSelectFirst(PtSearchParties* p) {
  p->selectedParty    = 0;
  p->selectedCategory = PT_SEARCH_NO_CATEGORY;
  for (uint32_t t = 0; t < 5; ++t) {
    const uint32_t id = PtSearchCategoryFirstShown(p->cat[t]);
    if (id) {
      p->selectedParty    = id;
      p->selectedCategory = t;
      return;
    }
  }
}

// ---- hero list ----
uint32_t PtSearchHeroOrderOf(const PtSearchPoolHero* pool, uint32_t count, uint32_t* out, uint32_t max) {
  uint32_t n = 0;
  // One pass over the pool per profession groups the heroes by it and keeps pool order within a
  // group. Primaries 3, 1, 3 give the second hero, then the first, then the third. Heroes with a
  // primary outside 1 to 10 are left out, and max bounds what is written to out.
  for (uint32_t prof = 1; prof <= 10; ++prof)
    for (uint32_t i = 0; i < count && n < max; ++i)
      if (pool[i].primary == prof)
        out[n++] = pool[i].heroId;
  return n;
}

// ---- battle guide ----
bool PtBattleListedOf(uint32_t type) { return type != 8 && type != 9; }

// The codes give the order of the types, not their numbers: type 6 comes first with 0, type 7 next
// with 1. An unlisted type is logged and shares code 0 with type 6.
uint32_t PtBattleSortCodeOf(uint32_t type) {
  static const uint32_t kCodes[8] = {2, 3, 5, 4, 7, 6, 0, 1};
  if (type < 8)
    return kCodes[type];
  LogMsg(2, "Battle type %u is not being handled by the battle guide's sort codes", type);
  return 0;
}

// Pairs a text with a yes or no. Three inputs matter for single types only: nameTyped for type 3,
// tournamentKnown and ticketType for type 7. Type 10 shares its text with type 6 but always gets
// false.
PtBattleEnter PtBattleEnterOf(bool selected, uint32_t type, bool nameTyped, bool tournamentKnown,
                              uint32_t ticketType) {
  if (!selected)
    return {59780, false};
  switch (type) {
    case 0:
    case 1:
    case 2:
    case 4: return {59871, true};
    case 3: return {63140, nameTyped};
    case 5: return {63140, true};
    case 6: return {59783, true};
    case 7: return {59784, tournamentKnown && ticketType != 1};
    case 10: return {59783, false};
    default: return {59780, false};
  }
}

bool     PtBattleTournamentButtonOf(uint32_t type) { return type >= 6 && type <= 10; }
bool     PtBattleNameRowOf(uint32_t type) { return type == 3; }
uint32_t PtBattleNameLabelOf(uint32_t kind) { return kind == PT_BATTLE_KIND_GUILD_HALL ? 59813 : 59814; }
uint32_t PtBattleNameCharsOf(uint32_t kind) { return kind == PT_BATTLE_KIND_GUILD_HALL ? 32 : 20; }
bool     PtBattleKindServedOf(uint32_t kind) {
  return kind == PT_BATTLE_KIND_GUILD_HALL || kind == PT_BATTLE_KIND_ARENA;
}
uint32_t PtBattleTitleOf(uint32_t kind) {
  return kind == PT_BATTLE_KIND_GUILD_HALL ? 61770 : kind == PT_BATTLE_KIND_ARENA ? 61771 : 0;
}
uint32_t PtBattleConfirmTextOf(uint32_t kind) { return kind == PT_BATTLE_KIND_GUILD_HALL ? 63142 : 63143; }

// Looks up a row by battle type and takes its hall or arena pair, title text first, description
// text second. Type 4 gives 59791 and 59792 in a guild hall, 59874 and 59875 in an arena.
PtBattleTexts PtBattleTextsOf(uint32_t type, uint32_t kind, bool tournamentKnown) {
  struct Row {
    uint32_t hall[2], arena[2], titleParams, descParams, icon;
  };
  static const Row kRows[11] = {
      {{59785, 59786}, {59787, 59788}, PT_BATTLE_PARAMS_NONE, PT_BATTLE_PARAMS_NONE, 1},
      {{59892, 59893}, {59892, 59893}, PT_BATTLE_PARAMS_NONE, PT_BATTLE_PARAMS_NONE, 0},
      {{59807, 59808}, {59811, 59812}, PT_BATTLE_PARAMS_NAME, PT_BATTLE_PARAMS_NAME, 0},
      {{59805, 59806}, {59809, 59810}, PT_BATTLE_PARAMS_NONE, PT_BATTLE_PARAMS_NONE, 0},
      {{59791, 59792}, {59874, 59875}, PT_BATTLE_PARAMS_NAME, PT_BATTLE_PARAMS_NAME_NUM, 0},
      {{59789, 59790}, {59872, 59873}, PT_BATTLE_PARAMS_NONE, PT_BATTLE_PARAMS_NONE, 0},
      {{59795, 59796}, {59801, 59802}, PT_BATTLE_PARAMS_TOURN_NAME, PT_BATTLE_PARAMS_TOURN_INFO, 2},
      {{59797, 59798}, {59803, 59804}, PT_BATTLE_PARAMS_TOURN_NAME, PT_BATTLE_PARAMS_NONE, 3},
      {{0, 0}, {0, 0}, 0, 0, 0},
      {{0, 0}, {0, 0}, 0, 0, 0},
      {{63135, 63136}, {63137, 63138}, PT_BATTLE_PARAMS_NONE, PT_BATTLE_PARAMS_NONE, 2},
  };
  const PtBattleTexts unknown = {PT_SEARCH_TEXT_UNKNOWN, PT_BATTLE_PARAMS_NONE, PT_SEARCH_TEXT_UNKNOWN,
                                 PT_BATTLE_PARAMS_NONE, 0, false};
  // Has to come before the table access: it keeps the index within the eleven rows and turns away
  // 8 and 9, whose empty rows only keep type 10 at its index.
  if (type > 10 || type == 8 || type == 9 || !PtBattleKindServedOf(kind)) {
    LogMsg(1, "Battle guide: battle type %u in an outpost of kind %u has no texts", type, kind);
    return unknown;
  }
  // The texts of types 6 and 7 take tournament parameters, so without a known tournament they fall
  // back to the unknown text.
  const bool needs = type == 6 || type == 7;
  if (needs && !tournamentKnown) {
    LogMsg(1, "Battle guide: the tournament of a battle of type %u is unknown", type);
    return unknown;
  }
  const Row&     r = kRows[type];
  const uint32_t* t = kind == PT_BATTLE_KIND_GUILD_HALL ? r.hall : r.arena;
  return {t[0], r.titleParams, t[1], r.descParams, r.icon, needs};
}

// ---- minion roster ----
uint32_t PtMinionGroupOf(uint32_t monsterFlags, uint32_t rosterStyle) {
  if (!(monsterFlags & (PT_MINION_FLAG_FIRST | PT_MINION_FLAG_SECOND)))
    return PT_MINION_GROUP_NONE;
  // The listed flag is required only when the roster style filters.
  if ((rosterStyle & PT_MINION_STYLE_FILTERED) && !(monsterFlags & PT_MINION_FLAG_LISTED))
    return PT_MINION_GROUP_NONE;
  // With both group flags set, the second one decides.
  return (monsterFlags & PT_MINION_FLAG_SECOND) ? 1 : 0;
}

bool PtMinionAdd(PtMinionRoster* r, uint32_t agent, uint32_t group) {
  if (group >= PT_MINION_GROUPS)
    return false;
  // All groups are searched, not just the target, so an agent stands in one row of the whole
  // roster at most.
  for (uint32_t g = 0; g < PT_MINION_GROUPS; ++g) {
    for (uint32_t a : r->rows[g]) {
      if (a == agent) {
        LogMsg(1, "Minion roster: agent %u reported twice, ignored", agent);
        return false;
      }
    }
  }
  r->rows[group].Add(agent);
  return true;
}

uint32_t PtMinionRemove(PtMinionRoster* r, uint32_t agent) {
  for (uint32_t g = 0; g < PT_MINION_GROUPS; ++g) {
    for (uint32_t i = 0; i < r->rows[g].Count(); ++i) {
      if (r->rows[g][i] == agent) {
        // Returning at once matters, as the removal shifts the rows the loop is walking. The group
        // tells the caller where the agent stood.
        r->rows[g].Remove(i);
        return g;
      }
    }
  }
  return PT_MINION_GROUP_NONE;
}

// Handles reports that arrive out of step. With A current, a report selecting B replaces it and
// asks for A to be deselected; a later deselect report for A no longer matches and is ignored with
// false.
bool PtMinionSelectOf(PartySelection* current, const PartySelection& report, bool* deselectPrevious) {
  *deselectPrevious = false;
  if (!report.selected && !(report.memberType == current->memberType && report.id == current->id))
    return false;
  *deselectPrevious = current->selected != 0;
  // The previous state had to be read before this, since the assignment overwrites it.
  if (report.selected)
    *current = report;
  else
    *current = {0, 0, 0};
  return true;
}
