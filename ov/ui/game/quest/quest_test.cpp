// The quest log's rules against testdata/gen_questlog.py.
#include <gtest/gtest.h>

#include <vector>

#include "base/rtl/str.h"
#include "ov/ui/game/quest/quest.h"

#include "questlog_cases.inc"

namespace {

template <typename GoesAfter>
std::vector<unsigned> InsertSorted(unsigned count, GoesAfter goesAfter) {
  // As the lists do: each new item goes after every item it does not precede.
  std::vector<unsigned> list;
  for (unsigned i = 0; i < count; ++i) {
    size_t at = 0;
    while (at < list.size() && !goesAfter(list[at], i))
      ++at;
    list.insert(list.begin() + (ptrdiff_t)at, i);
  }
  return list;
}

TEST(QuestLog, GroupsAndSortCodes) {
  for (const GroupCase& c : kGroupCases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " flags " << c.flags);
    const QuestGroup g = QuestGroupOf({c.type, c.type ? 0xFFFFFFFFu : 5u}, c.flags, c.category);
    EXPECT_EQ(g.sortCode, c.sort);
    EXPECT_EQ(g.nameTextId, c.textId);
    EXPECT_EQ((uint32_t)g.param, c.param);
    const uint32_t code = c.code == 2 ? StrHashExact(c.category) : (uint32_t)c.code;
    EXPECT_EQ(g.code, code);
  }
  // Groups 2 and 3 of one category share a group; the category is case-sensitive.
  EXPECT_EQ(QuestGroupOf({0, 1}, 0x40, L"Tales").code, QuestGroupOf({0, 2}, 0, L"Tales").code);
  EXPECT_NE(QuestGroupOf({0, 1}, 0, L"tales").code, QuestGroupOf({0, 2}, 0, L"Tales").code);
}

TEST(QuestLog, OrderOfGroupsAndEntries) {
  const unsigned ng = sizeof(kGroups) / sizeof(kGroups[0]);
  const auto groupsAfter = [](unsigned a, unsigned b) {
    return QuestGroupGoesAfter(kGroups[a].key, kGroups[a].name, kGroups[b].key, kGroups[b].name);
  };
  EXPECT_EQ(InsertSorted(ng, groupsAfter), std::vector<unsigned>(kGroupOrder, kGroupOrder + ng));
  const unsigned ne = sizeof(kEntries) / sizeof(kEntries[0]);
  const auto entriesAfter = [](unsigned a, unsigned b) {
    return QuestEntryGoesAfter(kEntries[a].key != 0, kEntries[a].name, kEntries[b].key != 0, kEntries[b].name);
  };
  EXPECT_EQ(InsertSorted(ne, entriesAfter), std::vector<unsigned>(kEntryOrder, kEntryOrder + ne));

  // A decoded name arriving later re-sorts that entry: an entry added with an
  // empty name is first, then moves behind "Alpha" once its name reads "Beta".
  EXPECT_FALSE(QuestEntryGoesAfter(false, L"", false, L"Alpha"));
  EXPECT_TRUE(QuestEntryGoesAfter(false, L"Beta", false, L"Alpha"));
  // A guide quest stays first whatever its name.
  EXPECT_FALSE(QuestEntryGoesAfter(true, L"Zed", false, L"Alpha"));
}

TEST(QuestLog, ItemCodes) {
  struct Case {
    QuestTag tag;
    bool     ok;
    uint32_t code;
  } cases[] = {
      {{1, 0xFFFFFFFFu}, true, 0},
      {{0, 0}, true, 0x80000000u},
      {{0, 12345}, true, 0x80003039u},
      {{0, 0x7FFFFFFEu}, true, 0xFFFFFFFEu},
      // Ids that run into the end of the range are refused, logged.
      {{0, 0x7FFFFFFFu}, false, 0},
      {{0, 0xFFFFFFFFu}, false, 0},
      {{2, 0xFFFFFFFFu}, false, 0},
      {{7, 3}, false, 0},
  };
  for (const Case& c : cases) {
    uint32_t code = 99;
    EXPECT_EQ(QuestEntryItemCode(c.tag, &code), c.ok) << c.tag.questType << " " << c.tag.challengeCode;
    if (c.ok) {
      EXPECT_EQ(code, c.code);
    }
  }
}

TEST(QuestLog, AbandonButton) {
  for (const AbandonCase& c : kAbandonCases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.flags << " " << c.mapKind);
    const QuestAbandon a = QuestAbandonState({c.type, c.type ? 0xFFFFFFFFu : 3u}, c.flags, c.mapKind);
    EXPECT_EQ(a.shown, c.shown);
    EXPECT_EQ(a.enabled, c.enabled);
    EXPECT_EQ(a.tipTextId, c.tip);
  }
}

TEST(QuestLog, OpeningAndSelection) {
  for (const OpenCase& c : kOpenCases) {
    const QuestTag t = QuestOpenTag(c.haveActive, c.active, c.marker, c.objectives);
    EXPECT_EQ(t.questType, c.type) << c.haveActive << c.marker << c.objectives;
    EXPECT_EQ(t.challengeCode, c.code) << c.haveActive << c.marker << c.objectives;
  }
  for (const SelectCase& c : kSelectCases)
    EXPECT_EQ((uint32_t)QuestSelectionChange({c.type, c.code}, c.haveActive, c.active), c.change)
        << c.type << " " << c.haveActive << " " << c.active;
}

TEST(QuestLog, TaskSplitting) {
  for (const SplitCase& c : kSplitCases) {
    SCOPED_TRACE(testing::Message() << "text of length " << StrLen(c.text));
    std::vector<QuestTask> tasks(3);  // replaced, not appended to
    QuestSplitTasks(c.text, &tasks);
    ASSERT_EQ(tasks.size(), c.count);
    for (unsigned i = 0; i < c.count; ++i) {
      EXPECT_EQ(StrCmp(tasks[i].text.data(), c.tasks[i].text), 0) << i;
      EXPECT_EQ(tasks[i].completed, c.tasks[i].completed) << i;
    }
  }
  std::vector<QuestTask> tasks(1);
  QuestSplitTasks(nullptr, &tasks);
  EXPECT_TRUE(tasks.empty());
}

TEST(QuestLog, DetailAndWindowLayout) {
  for (const PageCase& c : kPageCases) {
    const QuestPageLayout l = QuestPageArrange(c.H, c.L, c.h0, c.g, c.d);
    EXPECT_FLOAT_EQ(l.tasksY, c.tasksY);
    if (c.g >= 0) {
      EXPECT_FLOAT_EQ(l.locationY, c.locationY);
    }
    EXPECT_FLOAT_EQ(l.descriptionY, c.descriptionY);
    EXPECT_FLOAT_EQ(l.measuredHeight, c.measured);
  }
  for (const ListCase& c : kListCases)
    EXPECT_FLOAT_EQ(QuestListHeight(c.below, c.measured), c.height) << c.below << " " << c.measured;
  EXPECT_EQ(QuestAbandonWidth(40), 100);
  EXPECT_EQ(QuestAbandonWidth(130), 130);

  // Location line: both parts text 1127, one of them 1126, none no line.
  EXPECT_EQ(QuestLocationTextId(true, true), 1127u);
  EXPECT_EQ(QuestLocationTextId(false, true), 1126u);
  EXPECT_EQ(QuestLocationTextId(true, false), 1126u);
  EXPECT_EQ(QuestLocationTextId(false, false), 0u);
  // A details mission of the mission count or more names no mission.
  EXPECT_TRUE(QuestDetailsHasMission(0));
  EXPECT_TRUE(QuestDetailsHasMission(876));
  EXPECT_FALSE(QuestDetailsHasMission(877));
  EXPECT_FALSE(QuestDetailsHasMission(878));
  EXPECT_FALSE(QuestDetailsHasMission(0xFFFFFFFFu));
}

}  // namespace

namespace {

TEST(QuestLog, GroupStateOutlivesTheWindow) {
  // First seen: expanded. Collapsed, it stays so for later lookups (a
  // reopened log); names are told apart by case.
  EXPECT_TRUE(QuestGroupExpanded(L"Primary Quests"));
  QuestGroupSetExpanded(L"Primary Quests", false);
  EXPECT_FALSE(QuestGroupExpanded(L"Primary Quests"));
  EXPECT_FALSE(QuestGroupExpanded(L"Primary Quests"));
  EXPECT_TRUE(QuestGroupExpanded(L"primary quests"));
  QuestGroupSetExpanded(L"Primary Quests", true);
  EXPECT_TRUE(QuestGroupExpanded(L"Primary Quests"));
  QuestGroupSetExpanded(L"Never looked up", false);
  EXPECT_FALSE(QuestGroupExpanded(L"Never looked up"));
}

}  // namespace
