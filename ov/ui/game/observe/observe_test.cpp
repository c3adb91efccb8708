// The observer rules against testdata/gen_observe.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <vector>

#include "base/rtl/str.h"
#include "ov/ui/game/observe/observe.h"

namespace {

using Keys = std::vector<uint32_t>;

// One row feeds three calls: type and event give the category, that category with the same pair
// gives the name, and the preference flag follows from the category alone.
struct CategoryCase {
  uint32_t type, event, category;
  int      nameKind;
  uint32_t nameValue, pref;
};
// The fields known, kind and word28 fill an ObMissionRow in that order; event and mission are
// passed beside it.
struct IconCase {
  uint32_t event, mission;
  bool     known;
  uint32_t kind, word28;
  int32_t  icon;
};
// Categories and names run in parallel, and order holds indexes into them, not category numbers.
struct CategoryOrderCase {
  Keys                        categories;
  std::vector<const wchar_t*> names;
  Keys                        order;
};
// A 0 in present stands for a game without a record: its minutes are then not passed on at all.
struct GameOrderCase {
  Keys minutes, present, order;
};
struct RefreshCase {
  Keys listed, table, remove, add;
};
// The field shown is used by op 0 only and picked by op 2 only. The last four fields are the state
// expected after the step, whatever its op.
struct RotationStep {
  int      op;  // 0 update, 1 exclusions only, 2 pick
  Keys     collapsed, shown;
  uint32_t picked;
  Keys     pool, history;
  uint32_t cursor, current;
};
struct RotationCase {
  Keys                      script;
  std::vector<RotationStep> steps;
};
struct CountdownStep {
  float    seconds;
  bool     changed, ended;
  uint32_t shown;
};
struct CountdownCase {
  std::vector<CountdownStep> steps;
};
struct ElapsedCase {
  uint32_t minutes, unit, count;
};
struct CardTick {
  uint32_t now;
  bool     ticked;
  uint32_t minutes;
};
// The ticks run in order on one ObCardTime, so each expected value depends on the ticks before it.
struct CardTickCase {
  uint32_t              minutes, lastMs;
  std::vector<CardTick> ticks;
};
struct ShownCase {
  float    width;
  uint32_t parties, shown;
  float    measured;
};
struct CornerCase {
  float x, y, w, h, pw, ph;
  bool  lower, left;
};
// children and childShown run in parallel, as do order, orderShown and created; each of the last
// three has one item for every child in the plan.
struct ArrangeCase {
  Keys     children, childShown, parties;
  uint32_t shown;
  Keys     order, orderShown, created;
  bool     changed;
};

#include "observe_cases.inc"

// Borrows the case's values, which must outlive it and must not be empty, because Scripted takes a
// remainder by their count.
struct Script {
  const Keys* values;
  size_t      next;
};
// Stands in for the random generator and wraps at the end: with the values 5 and 9, three calls
// return 5, 9 and 5.
uint32_t Scripted(void* context) {
  Script* s = static_cast<Script*>(context);
  return (*s->values)[s->next++ % s->values->size()];
}

}  // namespace

TEST(ObRules, CategoriesNamesAndPreferences) {
  for (const CategoryCase& c : kCategoryCases) {
    const uint32_t category = ObGameGetCategory(c.type, c.event);
    EXPECT_EQ(category, c.category) << "type " << c.type << " event " << c.event;
    const ObCategoryName name = ObCategoryGetName(category, c.type, c.event);
    EXPECT_EQ((int)name.kind, c.nameKind) << "type " << c.type << " event " << c.event;
    EXPECT_EQ(name.value, c.nameValue) << "type " << c.type << " event " << c.event;
    EXPECT_EQ(ObCategoryPrefFlag(category), c.pref) << "category " << category;
    // A type name is asked only for the ten types that have one.
    if (name.kind == OB_NAME_TYPE) {
      EXPECT_LT(name.value, 10u);
    }
  }
}

TEST(ObRules, EntryIcons) {
  for (const IconCase& c : kIconCases) {
    const ObMissionRow row = {c.known, c.kind, c.word28};
    const int32_t      got = ObGameIcon(c.event, c.mission, row);
    EXPECT_EQ(got, c.icon) << "event " << c.event << " mission " << c.mission << " word28 " << c.word28;
    // The cast keeps the comparison signed, so a negative icon counts as below the bound.
    EXPECT_LT(got, (int32_t)OB_ICONS);
  }
  // Only 1 and 2 have texts of their own; 0 and 3, the values on either side, both fall back to
  // text 3.
  EXPECT_EQ(ObEntryTitleText(2), 835u);
  EXPECT_EQ(ObEntryTitleText(1), 834u);
  EXPECT_EQ(ObEntryTitleText(0), 3u);
  EXPECT_EQ(ObEntryTitleText(3), 3u);
}

// The list's sort: a stable insertion by "belongs after", as the frame list
// keeps its items.
template <class After>
std::vector<uint32_t> SortIndexes(size_t n, After after) {
  std::vector<uint32_t> order;
  for (uint32_t i = 0; i < n; ++i) {
    size_t at = order.size();
    // Stops at the first item that does not belong after the new one, so equal items keep their
    // input order. Sorting 3, 1, 3 by "greater than" gives the indexes 1, 0, 2.
    while (at > 0 && after(order[at - 1], i))
      --at;
    order.insert(order.begin() + (ptrdiff_t)at, i);
  }
  return order;
}

TEST(ObRules, OrderOfCategoriesAndGames) {
  for (const CategoryOrderCase& c : kCategoryOrderCases) {
    const auto order = SortIndexes(c.categories.size(), [&](uint32_t a, uint32_t b) {
      // The names are compared in the same order as the categories; swapping only one pair would
      // turn the sign of the name comparison against the category arguments.
      return ObCategorySortsAfter(c.categories[a], c.categories[b], StrCmp(c.names[a], c.names[b]));
    });
    EXPECT_EQ(order, c.order);
  }
  for (const GameOrderCase& c : kGameOrderCases) {
    const auto order = SortIndexes(c.minutes.size(), [&](uint32_t a, uint32_t b) {
      return ObGameSortsAfter(c.present[a] ? &c.minutes[a] : nullptr, c.present[b] ? &c.minutes[b] : nullptr);
    });
    EXPECT_EQ(order, c.order);
  }
}

TEST(ObRules, RefreshRemovesAndAddsInKeyOrder) {
  for (const RefreshCase& c : kRefreshCases) {
    // The plan's vectors are compared item by item, so the order of removals and additions is part
    // of the expected result.
    const ObRefreshPlan plan = ObRefreshDiff(c.listed, c.table);
    EXPECT_EQ(plan.remove, c.remove);
    EXPECT_EQ(plan.add, c.add);
  }
}

TEST(ObRules, RotationOnAScriptedGenerator) {
  int scenario = 0;
  for (const RotationCase& c : kRotationCases) {
    ObRotation rot;
    // The script position is carried through all steps of the case. One draw too many or too few
    // therefore shifts the numbers that later steps receive.
    Script     script = {&c.script, 0};
    int        step   = 0;
    for (const RotationStep& s : c.steps) {
      if (s.op == 0)
        ObRotationUpdate(&rot, s.collapsed, &s.shown, Scripted, &script);
      else if (s.op == 1)
        ObRotationUpdate(&rot, s.collapsed, nullptr, Scripted, &script);
      else
        EXPECT_EQ(ObRotationPick(&rot, Scripted, &script), s.picked) << scenario << "/" << step;
      // The whole state is compared after each step, not just the picked key, so a wrong update
      // shows at its own step and not at some later pick.
      EXPECT_EQ(rot.pool, s.pool) << scenario << "/" << step;
      EXPECT_EQ(rot.history, s.history) << scenario << "/" << step;
      EXPECT_EQ(rot.historyCursor, s.cursor) << scenario << "/" << step;
      EXPECT_EQ(rot.current, s.current) << scenario << "/" << step;
      ++step;
    }
    ++scenario;
  }
}

TEST(ObRules, CountdownFromMinus15) {
  for (const CountdownCase& c : kCountdownCases) {
    // The countdown is set once per case and carried from step to step, so each row's seconds add
    // to those before.
    float countdown = (float)OB_COUNTDOWN_START;
    for (const CountdownStep& s : c.steps) {
      bool       changed = false;
      const bool ended   = ObCountdownAdvance(&countdown, s.seconds, &changed);
      EXPECT_EQ(changed, s.changed);
      EXPECT_EQ(ended, s.ended);
      // Rounds down, not towards zero: -14.5 becomes -15 and shows 15, where a plain cast would
      // show 14.
      const int32_t whole = (int32_t)std::floor(countdown);
      EXPECT_EQ((uint32_t)(whole < 0 ? -whole : whole), s.shown);
    }
  }
}

TEST(ObRules, CardRunningTime) {
  for (const ElapsedCase& c : kElapsedCases) {
    const ObElapsed e = ObCardElapsed(c.minutes);
    EXPECT_EQ(e.unit, c.unit) << c.minutes;
    EXPECT_EQ(e.count, c.count) << c.minutes;
  }
  for (const CardTickCase& c : kCardTickCases) {
    ObCardTime t = {c.minutes, c.lastMs};
    for (const CardTick& k : c.ticks) {
      EXPECT_EQ(ObCardTimeTick(&t, k.now), k.ticked);
      // Minutes are compared on ticks that return false as well.
      EXPECT_EQ(t.minutes, k.minutes);
    }
  }
}

TEST(ObRules, PartiesPanel) {
  for (const ShownCase& c : kShownCases) {
    EXPECT_EQ(ObPartiesShown(c.width, c.parties), c.shown) << c.width << " " << c.parties;
    // The same width serves as the second argument here, after being the space to fill in the call
    // above.
    EXPECT_EQ(ObPartiesMeasureWidth(c.parties, c.width), c.measured);
  }
  for (const CornerCase& c : kCornerCases) {
    const ObCorner corner = ObHudCorner(c.x, c.y, c.w, c.h, c.pw, c.ph);
    EXPECT_EQ(corner.lower, c.lower) << c.x << "," << c.y;
    EXPECT_EQ(corner.left, c.left) << c.x << "," << c.y;
    // Both start at -1, which neither expected position uses, so an output left unwritten fails
    // the test.
    float x = -1, y = -1;
    ObHudPlace(corner, 600, 300, 200, 100, &x, &y);
    // A 200 by 100 panel in a 600 by 300 area: the right side starts at 600 - 200 = 400 and the
    // upper at 300 - 100 = 200. Lower is y = 0, so y grows upwards.
    EXPECT_EQ(x, c.left ? 0.0f : 400.0f);
    EXPECT_EQ(y, c.lower ? 0.0f : 200.0f);
  }
  for (const ArrangeCase& c : kArrangeCases) {
    // Existing children go in with created false, so a true in the plan marks a roster that the
    // arranging added.
    std::vector<ObRosterChild> children;
    for (size_t i = 0; i < c.children.size(); ++i)
      children.push_back({c.children[i], c.childShown[i] != 0, false});
    const ObRosterPlan plan = ObPartiesArrange(children, c.parties, c.shown);
    Keys               order, shown, created;
    for (const ObRosterChild& r : plan.children) {
      order.push_back(r.party);
      shown.push_back(r.shown);
      created.push_back(r.created);
    }
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(shown, c.orderShown);
    EXPECT_EQ(created, c.created);
    EXPECT_EQ(plan.changed, c.changed);
  }
  // Reports: dropped while hovered, the same twice changes nothing.
  EXPECT_EQ(ObPartiesReport(true, {1}, {2}), OB_PARTIES_IGNORED);
  EXPECT_EQ(ObPartiesReport(false, {1, 2}, {1, 2}), OB_PARTIES_SAME);
  // The same parties in another order count as a new report.
  EXPECT_EQ(ObPartiesReport(false, {1, 2}, {2, 1}), OB_PARTIES_REPLACED);
  EXPECT_EQ(ObPartiesReport(false, {1, 2}, {}), OB_PARTIES_EMPTY);
  // Rosters side by side with a gap of 4, each given a share of the width.
  float x0, x1;
  // Each of three rosters gets 660 / 3 = 220. The first ends 4 short of its share, at 216, to
  // leave the gap; the last starts at 440 and runs to the full 660, as nothing follows it.
  ObRosterSpan(0, 3, 660, &x0, &x1);
  EXPECT_EQ(x0, 0.0f);
  EXPECT_EQ(x1, 216.0f);
  ObRosterSpan(2, 3, 660, &x0, &x1);
  EXPECT_EQ(x0, 440.0f);
  EXPECT_EQ(x1, 660.0f);
}
