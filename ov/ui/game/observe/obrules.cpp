// The observer browser's and HUD panels' rules that need no frame.
#include <algorithm>
#include <cmath>

#include "base/rtl/rand.h"
#include "ov/ui/game/observe/observe.h"
#include "ov/ui/uicountdown.h"

namespace {

bool Contains(const std::vector<uint32_t>& v, uint32_t key) { return std::find(v.begin(), v.end(), key) != v.end(); }

// The binary search needs v in ascending order; ObRotationUpdate sorts the exclusions for this.
bool SortedContains(const std::vector<uint32_t>& v, uint32_t key) { return std::binary_search(v.begin(), v.end(), key); }

// For i from 0 to count - 1, j = next random modulo count, swap entries
// count - 1 - i and j.
void Shuffle(std::vector<uint32_t>* v, ObRandomFunc random, void* context) {
  const uint32_t count = (uint32_t)v->size();
  for (uint32_t i = 0; i < count; ++i) {
    // An empty vector never enters the loop, so count is not 0 here.
    const uint32_t j = random(context) % count;
    std::swap((*v)[count - 1 - i], (*v)[j]);
  }
}

// Removes entry i: its slot takes the last entry.
void RemoveSwap(std::vector<uint32_t>* v, size_t i) {
  (*v)[i] = v->back();
  // This also works when i is the last entry, which is then assigned to itself and dropped. The
  // order is not kept, so the history, whose order matters, uses erase instead.
  v->pop_back();
}

std::vector<uint32_t> SortedDistinct(std::vector<uint32_t> v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

}  // namespace

// ---- categories

uint32_t ObGameGetCategory(uint32_t type, uint32_t eventIndex) {
  // Indexed by type: type 1 gives category 7 and type 9 gives 1. Entry 0 is never read, as type 0
  // is decided by its event index below.
  static const uint32_t kByType[10] = {0, 7, 3, 4, 5, 8, 9, 6, 2, 1};
  if (type >= 10)
    return OB_CATEGORY_OTHER;
  if (type != 0)
    return kByType[type];
  // This test has to come before the sum below, which would turn event 1 into category 11 and
  // event 2 into 12.
  if (ObEventIsSpecial(eventIndex))
    return OB_CATEGORY_SPECIAL_EVENT;
  const uint32_t c = eventIndex + 10;  // as unsigned: 0xFFFFFFFE and 0xFFFFFFFF give 8 and 9, below 12
  // Event 0 gives category 10, while event 25 gives 35 and is capped to 12.
  return c < 12 ? c : OB_CATEGORY_EVENT_LAST;
}

bool ObEventIsSpecial(uint32_t eventIndex) { return eventIndex >= 1 && eventIndex <= 24; }

bool ObEventHasName(uint32_t eventIndex) {
  return ObEventIsSpecial(eventIndex) || (eventIndex >= 100 && eventIndex <= 102);
}

ObCategoryName ObCategoryGetName(uint32_t category, uint32_t type, uint32_t eventIndex) {
  // Catching types of 10 and above here keeps the type returned at the end within 0 to 9.
  if (category == OB_CATEGORY_SPECIAL_EVENT || category == OB_CATEGORY_OTHER || type >= 10)
    return {OB_NAME_TEXT, OB_TEXT_CATEGORY_EVENT};
  if (category >= OB_CATEGORY_EVENT_FIRST && category <= OB_CATEGORY_EVENT_LAST)
    return ObEventHasName(eventIndex) ? ObCategoryName{OB_NAME_EVENT, eventIndex}
                                      : ObCategoryName{OB_NAME_EVENT_NUMBER, eventIndex};
  return {OB_NAME_TYPE, type};
}

// Categories 0 to 8 map to flags 27 to 35; category 9 and above have no flag.
uint32_t ObCategoryPrefFlag(uint32_t category) {
  return category <= OB_CATEGORY_PREF_LAST ? OB_CATEGORY_PREF_FIRST + category : 0;
}

// ---- entries

int32_t ObGameIcon(uint32_t eventIndex, uint32_t missionId, const ObMissionRow& row) {
  // The event index decides before the mission does: events 1 to 3 give icons 22 to 24, and events
  // 4 to 12 give their own number.
  if (eventIndex >= 1 && eventIndex <= 3)
    return 21 + (int32_t)eventIndex;
  if (eventIndex >= 4 && eventIndex <= 12)
    return (int32_t)eventIndex;
  if (eventIndex == 13)
    return 29;
  if (eventIndex == 14)
    return 28;
  // From here on the row is used, so ids out of range and ids without a row leave first.
  if (missionId >= OB_MISSION_UNKNOWN || !row.known)
    return OB_ICON_NONE;
  if (row.kind == 3)
    return 0;
  if (row.kind == 16)
    return 30;
  // Tested after the two kinds, so a row of kind 3 or 16 keeps its own icon even for mission 75.
  if (missionId == 75)
    return 3;
  if (row.word28 == 0)
    return OB_ICON_NONE;
  return row.word28 <= 6 ? 1 : 2;
}

uint32_t ObEntryTitleText(uint32_t teamCount) {
  return teamCount == 2 ? 835u : teamCount == 1 ? 834u : (uint32_t)OB_TEXT_NONE;
}

// ---- ordering

bool ObCategorySortsAfter(uint32_t categoryA, uint32_t categoryB, int nameCompare) {
  if (categoryA != categoryB)
    return categoryA > categoryB;
  return nameCompare > 0;
}

bool ObGameSortsAfter(const uint32_t* minutesA, const uint32_t* minutesB) {
  // Two missing games compare as equal, so neither sorts after the other and the ordering stays
  // consistent.
  if (!minutesA || !minutesB)
    return !minutesA && minutesB;
  return *minutesA > *minutesB;
}

ObRefreshPlan ObRefreshDiff(std::vector<uint32_t> listed, std::vector<uint32_t> table) {
  // set_difference needs both inputs sorted. Listed {5, 3, 5} against table {3, 0, 9} gives remove
  // {5} and add {0, 9}, from which the leading 0 is then dropped.
  listed = SortedDistinct(std::move(listed));
  table  = SortedDistinct(std::move(table));
  ObRefreshPlan plan;
  std::set_difference(listed.begin(), listed.end(), table.begin(), table.end(), std::back_inserter(plan.remove));
  std::set_difference(table.begin(), table.end(), listed.begin(), listed.end(), std::back_inserter(plan.add));
  // Key 0 stands for no game: never listed.
  if (!plan.add.empty() && plan.add[0] == 0)
    plan.add.erase(plan.add.begin());
  return plan;
}

// ---- the rotation

ObRotation* ObRotationGet() {
  static ObRotation s_rotation;
  return &s_rotation;
}

uint32_t ObRandomContext(void*) { return RandGet(); }

void ObRotationUpdate(ObRotation* rot, const std::vector<uint32_t>& collapsed, const std::vector<uint32_t>* shown,
                      ObRandomFunc random, void* context) {
  // The exclusions are replaced even when shown is null. Pool and history keep excluded keys, and
  // ObRotationPick passes over them, so reopening a category makes its games eligible again.
  rot->excluded = collapsed;
  std::sort(rot->excluded.begin(), rot->excluded.end());
  if (!shown)
    return;
  const std::vector<uint32_t>& s = *shown;
  // After a removal i stays put, because the former last entry now sits in slot i and is still
  // unchecked.
  for (size_t i = 0; i < rot->pool.size();)
    if (!Contains(s, rot->pool[i]))
      RemoveSwap(&rot->pool, i);
    else
      ++i;
  for (size_t i = 0; i < rot->history.size();)
    if (!Contains(s, rot->history[i])) {
      rot->history.erase(rot->history.begin() + (ptrdiff_t)i);
      // Keeps the cursor on the same entry when an earlier one goes: with history {4, 7, 9} and
      // cursor 2, removing 4 leaves {7, 9} and cursor 1, still at 9.
      if (i < rot->historyCursor)
        --rot->historyCursor;
    } else {
      ++i;
    }
  // A key already in the pool or the history is not added again, so games picked earlier do not
  // return to the pool.
  for (uint32_t key : s)
    if (!Contains(rot->pool, key) && !Contains(rot->history, key))
      rot->pool.push_back(key);
  Shuffle(&rot->pool, random, context);
}

// Takes the first pool key that is not excluded and moves it to the end of the history. Once the
// pool offers none, the history is walked backwards from the cursor to repeat an earlier game.
uint32_t ObRotationPick(ObRotation* rot, ObRandomFunc random, void* context) {
  for (size_t i = 0; i < rot->pool.size(); ++i) {
    const uint32_t key = rot->pool[i];
    if (SortedContains(rot->excluded, key))
      continue;
    RemoveSwap(&rot->pool, i);
    rot->history.push_back(key);
    rot->current = key;
    return key;
  }
  const uint32_t n = (uint32_t)rot->history.size();
  if (n == 0)
    return 0;
  // A cursor left past the end by a shrinking history starts from the end.
  if (rot->historyCursor > n)
    rot->historyCursor = n;
  // One wrap is allowed, unless the cursor starts at or beyond the last entry or there is just
  // one. With 3 entries and cursor 0, the walk jumps to entry 2, reshuffles, then tries 2, 1 and
  // 0.
  bool wrap = !(n == 1 || rot->historyCursor >= n - 1);
  for (;;) {
    if (rot->historyCursor > 0) {
      --rot->historyCursor;
    } else if (wrap) {
      rot->historyCursor = n - 1;
      Shuffle(&rot->history, random, context);
      wrap = false;
    }
    const uint32_t key = rot->history[rot->historyCursor];
    // The current game is passed over so that a repeat from the history is a different one.
    if (key != rot->current && !SortedContains(rot->excluded, key)) {
      rot->current = key;
      return key;
    }
    // With the wrap used up and entry 0 rejected nothing is left to try. The cursor falls on each
    // further pass, so the loop ends.
    if (!wrap && rot->historyCursor == 0)
      return 0;
  }
}

// ---- the countdown

bool ObCountdownAdvance(float* countdown, float seconds, bool* textChanged) {
  UiCountdownAdd(countdown, seconds, textChanged);
  return UiCountdownGetSeconds(countdown) >= 0;
}

// ---- the card's running time

bool ObCardTimeTick(ObCardTime* t, uint32_t nowMs) {
  // The unsigned difference stays right when the millisecond clock wraps past its 32 bits.
  const uint32_t passed = nowMs - t->lastMs;
  if (passed < OB_CARD_MINUTE_MS)
    return false;
  t->minutes += passed / OB_CARD_MINUTE_MS;
  t->lastMs = nowMs;
  return true;
}

ObElapsed ObCardElapsed(uint32_t minutes) {
  static const uint64_t kUnitSeconds[7] = {1, 60, 3600, 86400, 604800, 2629744, 31556926};
  const uint64_t        seconds         = (uint64_t)minutes * 60;
  // Starts at the largest unit and steps down until one fits: 90 minutes are 5400 s, giving unit 2
  // and count 1. Zero minutes end at unit 0 with count 0.
  uint32_t              unit            = 6;
  while (unit > 0 && seconds < kUnitSeconds[unit])
    --unit;
  return {unit, (uint32_t)(seconds / kUnitSeconds[unit])};
}

// ---- the parties panel

ObCorner ObHudCorner(float x, float y, float width, float height, float parentWidth, float parentHeight) {
  // The HUD's centre is compared with the parent's centre; a HUD exactly in the middle counts as
  // upper right.
  return {parentHeight / 2 > y + height / 2, x + width / 2 < parentWidth / 2};
}

void ObHudPlace(const ObCorner& corner, float width, float height, float panelWidth, float panelHeight, float* x,
                float* y) {
  *x = corner.left ? 0 : width - panelWidth;
  *y = corner.lower ? 0 : height - panelHeight;
}

uint32_t ObPartiesShown(float width, uint32_t parties) {
  // Written as a negated comparison so that a NaN width also shows no rosters.
  if (!(width > 0))
    return 0;
  // A width of 221 already gives 2 slots. The comparison below is made in floats, so a huge width
  // is never converted to an integer.
  const float slots = std::ceil(width / (float)OB_ROSTER_SLOT);
  return slots < (float)parties ? (uint32_t)slots : parties;
}

float ObPartiesMeasureWidth(uint32_t parties, float availWidth) {
  const float w = (float)OB_ROSTER_WIDTH * (float)parties;
  return w < availWidth ? w : availWidth;
}

ObPartiesChange ObPartiesReport(bool hovered, const std::vector<uint32_t>& current, const std::vector<uint32_t>& found) {
  if (hovered)
    return OB_PARTIES_IGNORED;
  if (found.empty())
    return OB_PARTIES_EMPTY;
  // The comparison includes the order, so the same parties in another order count as replaced.
  return found == current ? OB_PARTIES_SAME : OB_PARTIES_REPLACED;
}

// Rosters already shown stay where they are, and hidden or new ones are put in front of the next
// child being hidden. With children 1 and 2 shown, 3 hidden and parties {2, 3}, the order becomes
// 3, 1, 2 with 1 hidden.
ObRosterPlan ObPartiesArrange(const std::vector<ObRosterChild>& children, const std::vector<uint32_t>& parties,
                              uint32_t shown) {
  struct Child {
    ObRosterChild c;
    bool          hide;
  };
  std::vector<Child> order;
  for (const ObRosterChild& c : children)
    order.push_back({c, true});
  if (shown > parties.size())
    shown = (uint32_t)parties.size();
  auto find = [&](uint32_t party) {
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i].c.party == party)
        return (ptrdiff_t)i;
    return (ptrdiff_t)-1;
  };
  // All the children to keep are marked before any is moved, since the placement below searches
  // for those still marked hidden.
  for (uint32_t i = 0; i < shown; ++i) {
    const ptrdiff_t at = find(parties[i]);
    if (at >= 0)
      order[(size_t)at].hide = false;
  }
  ObRosterPlan plan;
  plan.changed  = false;
  size_t cursor = 0;
  for (uint32_t i = 0; i < shown; ++i) {
    ptrdiff_t at = find(parties[i]);
    // c.shown still holds the state before this call; it is updated only in the last loop.
    if (at >= 0 && order[(size_t)at].c.shown)
      continue;
    Child moved = at >= 0 ? order[(size_t)at] : Child{{parties[i], false, true}, false};
    if (at >= 0) {
      order.erase(order.begin() + at);
      // Erasing an entry before the cursor shifts the rest down by one, so the cursor follows.
      if ((size_t)at < cursor)
        --cursor;
    } else {
      plan.changed = true;
    }
    size_t p = cursor;
    while (p < order.size() && !order[p].hide)
      ++p;
    order.insert(order.begin() + (ptrdiff_t)p, moved);
    // Later insertions search from behind this one, which keeps moved rosters in party order.
    cursor = p + 1;
  }
  for (Child& c : order) {
    const bool show = !c.hide;
    if (show != c.c.shown)
      plan.changed = true;
    c.c.shown = show;
    plan.children.push_back(c.c);
  }
  return plan;
}

void ObRosterSpan(uint32_t index, uint32_t n, float width, float* x0, float* x1) {
  // For width 440 and 2 rosters the slot is 220: the first spans 0 to 216 and the last, which has
  // no gap after it, 220 to 440. Slots narrower than the gap collapse to zero width.
  const float slot = n ? width / (float)n : 0;
  *x0              = slot * (float)index;
  *x1              = slot * (float)(index + 1) - (index + 1 < n ? (float)OB_ROSTER_GAP : 0.0f);
  if (*x1 < *x0)
    *x1 = *x0;
}
