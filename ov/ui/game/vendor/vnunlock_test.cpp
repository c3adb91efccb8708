// The account unlock panes' rules against the tables of
// testdata/gen_unlock_cases.py.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/rtl/log.h"
#include "ov/ui/game/vendor/vnunlock.h"

namespace {

// Checks the unlock rules for heroes, items and skills by walking generated tables, whose rows
// have the shapes declared here and come from the include under them. The rows are filled by
// position, so a struct's field order has to match its table. Some tests also make a log queue and
// drain it after a rule has run, to see that the warning came for exactly the inputs that have no
// answer. Signed button and group codes sit in the tables as uint32_t and are cast on comparison.
struct HeroRow {
  uint32_t in, out;
};
struct HeroColourRow {
  uint32_t unlocked, points, cost, selected, pending, price, lineText, lineColour, can;
};
struct CategoryRow {
  uint32_t component, kind, cost, category;
};
struct GroupItemRow {
  uint32_t seq, primary, index, kind, profession, code;
};
struct GroupRow {
  uint32_t seq, order, code, param, expanded;
};
struct ButtonRow {
  uint32_t code, type, request;
};
struct ImageRow {
  uint32_t type, pressed, image;
};
struct SkillRow {
  uint32_t skill, flags, cost, category, request;
};
struct ProfessionRow {
  uint32_t profession, code, request;
};

#include "unlock_cases.inc"

// Whether a line containing `part` was logged since the queue was made.
bool LoggedHas(LogQueue* queue, const std::string& part) {
  // The match is kept in a flag and the loop goes on to the end of the queue. Stopping at the
  // first match would leave messages behind, and the next row's check would take them for its own.
  bool found = false;
  int  severity;
  while (const wchar_t* text = LogQueueRead(queue, &severity)) {
    std::string line;
    // The wide text is narrowed by hand: a character of 128 or more becomes '?', so `part` has to
    // be plain ASCII to be found.
    for (; *text; ++text)
      line.push_back(*text < 128 ? (char)*text : '?');
    found = found || line.find(part) != std::string::npos;
  }
  return found;
}

TEST(VnUnlockHero, RecordsListedAndProfessions) {
  LogQueue* log = LogQueueCreate(0);
  for (const HeroRow& r : kHeroRows) {
    EXPECT_EQ(VnUnlockHeroListed(r.in), r.out != 0) << r.in;
    // Ids beyond the rows are logged, not asserted.
    EXPECT_EQ(LoggedHas(log, "has no row"), r.out == 0) << r.in;
  }
  for (const HeroRow& r : kHeroProfessionRows) {
    EXPECT_EQ(VnUnlockHeroProfession(r.in), r.out) << r.in;
    // Words 0 to 11 must pass in silence; 12 would be the first to need the warning.
    EXPECT_EQ(LoggedHas(log, "unknown"), r.in > 11) << r.in;
  }
  LogQueueDestroy(log);
}

TEST(VnUnlockHero, ColoursLineAndButton) {
  for (const HeroColourRow& r : kHeroColourRows) {
    SCOPED_TRACE(testing::Message() << r.unlocked << " " << r.points << " " << r.cost << " " << r.selected << " "
                                    << r.pending);
    EXPECT_EQ(VnUnlockHeroPriceColour(r.unlocked != 0, r.points, r.cost), r.price);
    // The line carries both its text and its colour, so the two are compared apart: a right text
    // in the wrong colour still fails.
    const VnHeroLine line = VnUnlockHeroLine(r.unlocked != 0, r.points, r.cost);
    EXPECT_EQ(line.textId, r.lineText);
    EXPECT_EQ(line.colour, r.lineColour);
    EXPECT_EQ(VnUnlockHeroCanUnlock(r.selected, r.pending, r.unlocked != 0, r.points, r.cost), r.can != 0);
  }
  EXPECT_EQ(VnUnlockHeroNameColour(true), 0xFFFFEAB8u);
  EXPECT_EQ(VnUnlockHeroNameColour(false), 0xFFF0F0F0u);
}

// 37 is the last id kept and 38 the first one dropped. Set() has to ignore what lies past the
// range, since 0xFFFFFFFF used as an index would land far outside the bits; 36 shows that setting
// 37 leaves its neighbour alone.
TEST(VnUnlockHero, BitsKeepTheRowsOnly) {
  VnHeroBits bits;
  bits.Set(37);
  bits.Set(38);
  bits.Set(0xFFFFFFFFu);
  EXPECT_TRUE(bits.Test(37));
  EXPECT_FALSE(bits.Test(38));
  EXPECT_FALSE(bits.Test(36));
}

TEST(VnUnlockItem, Categories) {
  LogQueue* log = LogQueueCreate(0);
  for (const CategoryRow& r : kCategoryRows) {
    EXPECT_EQ(VnUnlockItemCategory(r.component != 0, r.kind, r.cost), r.category)
        << r.component << " " << r.kind << " " << r.cost;
    // A locked component of a kind outside the table: logged, none.
    const bool fault = r.component && r.cost && r.kind && r.category == 4;
    // `fault` is false for kind 0, cost 0 or something that is no component, so these must stay
    // silent whatever category they get.
    EXPECT_EQ(LoggedHas(log, "no category"), fault) << r.kind;
  }
  LogQueueDestroy(log);
}

TEST(VnUnlockItem, GroupsInOrder) {
  std::map<uint32_t, std::map<uint32_t, uint32_t>> made;  // seq -> code -> order
  std::map<uint32_t, uint32_t>                     primary;
  for (const GroupItemRow& r : kGroupItemRows) {
    // 99 is a start value that shows up in the param comparison below if the call does not write
    // its result.
    uint32_t      param = 99;
    const int32_t code  = VnUnlockItemGroup(r.kind, r.profession, &param);
    EXPECT_EQ((uint32_t)code, r.code) << r.seq << " " << r.index;
    primary[r.seq] = r.primary;
    auto& groups = made[r.seq];
    // A code already met in the same sequence joins its group; the header checks below are for the
    // first component of each code.
    if (groups.count(r.code))
      continue;
    // The size is read before the insertion, so the first new code of a sequence gets order 0, the
    // second 1.
    const uint32_t order = (uint32_t)groups.size();
    groups[r.code]       = order;
    // The group this component makes: its header and expansion.
    bool found = false;
    for (const GroupRow& g : kGroupRows) {
      if (g.seq != r.seq || g.order != order)
        continue;
      found = true;
      EXPECT_EQ(g.code, r.code);
      EXPECT_EQ(param, g.param) << r.seq << " " << r.index;
      EXPECT_EQ(VnUnlockItemGroupExpanded(param, r.primary), g.expanded != 0) << r.seq << " " << r.index;
    }
    EXPECT_TRUE(found) << r.seq << " " << order;
  }
  // The loop above finds a row for each group made; the equal totals show the reverse, that no
  // table row is left without a group.
  size_t groups = 0;
  for (const auto& m : made)
    groups += m.second.size();
  EXPECT_EQ(groups, sizeof(kGroupRows) / sizeof(kGroupRows[0]));
}

TEST(VnUnlockItem, ButtonsAndImages) {
  LogQueue* log = LogQueueCreate(0);
  for (const ButtonRow& r : kButtonRows) {
    EXPECT_EQ(VnUnlockItemButtonType((int32_t)r.code), r.type) << (int32_t)r.code;
    // Types from VN_ITEM_TYPES up stand for no type, and the request in their rows is not looked
    // at.
    if (r.type < VN_ITEM_TYPES) {
      EXPECT_EQ(VnUnlockItemTypeRequest(r.type), r.request);
    }
  }
  for (const ImageRow& r : kImageRows) {
    EXPECT_EQ(VnItemTypeButtonImage(r.type, r.pressed != 0), r.image) << r.type << " " << r.pressed;
    EXPECT_EQ(LoggedHas(log, "no button image"), r.image == VN_NO_IMAGE) << r.type;
  }
  LogQueueDestroy(log);
}

TEST(VnUnlockItem, UnlockButton) {
  // The bits are pending, selected, has a cost and can afford. 14 is binary 1110, the last three
  // without the first; 15 has all of them and is refused because a request is still out.
  for (uint32_t m = 0; m < 16; ++m)
    EXPECT_EQ(VnUnlockCanUnlock(m & 1, m & 2, m & 4, m & 8), m == 14) << m;
}

TEST(VnUnlockSkill, CostsCategoriesRequests) {
  for (const SkillRow& r : kSkillRows) {
    EXPECT_EQ(VnUnlockSkillCost(r.flags), r.cost) << std::hex << r.flags;
    EXPECT_EQ(VnUnlockSkillCategory(r.flags), r.category) << std::hex << r.flags;
    EXPECT_EQ(VnUnlockSkillRequest(r.skill), r.request) << r.skill;
  }
}

TEST(VnUnlockSkill, ProfessionButtons) {
  LogQueue* log = LogQueueCreate(0);
  for (const ProfessionRow& r : kProfessionRows) {
    // Rows with this profession test the other direction, from button code to profession, and hold
    // the expected profession in `request`.
    if (r.profession == 0xFFFFFFFFu) {
      EXPECT_EQ(VnUnlockSkillButtonProfession((int32_t)r.code), r.request) << r.code;
      continue;
    }
    EXPECT_EQ(VnUnlockSkillButtonCode(r.profession), (int32_t)r.code) << r.profession;
    // A profession of 11 or more (the player's word from the server) is logged.
    EXPECT_EQ(LoggedHas(log, "no button checked"), r.profession >= 11) << r.profession;
    EXPECT_EQ(VnUnlockSkillListRequest(r.profession), r.request) << r.profession;
  }
  LogQueueDestroy(log);
}

}  // namespace
