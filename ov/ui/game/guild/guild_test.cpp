// The guild window's rules against testdata/gen_guild.py (error texts,
// member order and time units, guest countdown, packed dates) and the tables
// of the window's pages (menus, headers, notes, buttons, editors).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ov/ui/game/guild/guild.h"

namespace {
#include "guild_cases.inc"

// The pairs come from the generated include, and one assertion line serves them all, so the
// streamed type and code are what tell a failing pair apart. A type without a row of its own still
// has to give a text, because the function returns a value and not a pointer that could be null.
TEST(GuildRules, ErrorTextOfEveryTypeAndCode) {
  for (const ErrorCase& c : kErrorCases) {
    const GuildErrorText e = GuildTransactionErrorText(c.type, c.code);
    EXPECT_EQ(e.textId, c.text) << "type " << c.type << " code " << c.code;
    EXPECT_EQ(e.generic, c.generic != 0) << "type " << c.type << " code " << c.code;
  }
}

TEST(GuildRules, TransactionRows) {
  struct Row {
    uint32_t type, request, kind, operand, success, errorName;
  };
  // The request number alone does not identify a type: 180, 181 and 185 each serve two types that
  // differ only in their texts, while 179 (types 6, 9, 10) and 189 (types 17, 18) are told apart
  // by `kind`. A row copied from its neighbour therefore has to differ in the right column.
  const Row rows[] = {
      {1, 177, 0, GUILD_OPERAND_NAME, 1836, 595},    {2, 178, 0, GUILD_OPERAND_NAME, 1837, 596},
      {3, 185, 0, GUILD_OPERAND_NONE, 27934, 605},   {4, 180, 0, GUILD_OPERAND_INDEX, 1846, 593},
      {5, 180, 0, GUILD_OPERAND_INDEX, 1845, 592},   {6, 179, 0, GUILD_OPERAND_NAME, 27935, 599},
      {7, 181, 0, GUILD_OPERAND_INDEX, 27932, 594},  {8, 181, 0, GUILD_OPERAND_INDEX, 27933, 607},
      {9, 179, 1, GUILD_OPERAND_NAME, 1840, 598},    {10, 179, 2, GUILD_OPERAND_NAME, 1841, 600},
      {11, 182, 0, GUILD_OPERAND_NAME, 1847, 602},   {12, 183, 0, GUILD_OPERAND_INDEX, 1848, 603},
      {13, 184, 0, GUILD_OPERAND_NAME, 1849, 604},   {14, 186, 0, GUILD_OPERAND_NONE, 27936, 610},
      {15, 185, 0, GUILD_OPERAND_NONE, 27937, 624},  {16, 187, 0, GUILD_OPERAND_NAME, 1851, 606},
      {17, 189, 0, GUILD_OPERAND_NAME, 27938, 27532}, {18, 189, 2, GUILD_OPERAND_NAME, 27939, 27533},
  };
  for (const Row& r : rows) {
    const GuildTransactionRow* t = GuildTransactionGetRow(r.type);
    // A fatal assertion, because the lines below dereference the row; a null here must end the
    // test and not crash it.
    ASSERT_NE(t, nullptr) << r.type;
    EXPECT_EQ(t->request, r.request) << r.type;
    EXPECT_EQ(t->kind, r.kind) << r.type;
    EXPECT_EQ((uint32_t)t->operand, r.operand) << r.type;
    EXPECT_EQ(t->successText, r.success) << r.type;
    EXPECT_EQ(t->errorNameText, r.errorName) << r.type;
  }
  EXPECT_EQ(GuildTransactionGetRow(0), nullptr);
  // 19 is both the count of types and GUILD_MENU_PRIVATE_CHAT, so a menu's chat item must find no
  // row here. With 0 and the largest value, this covers both ends of the range, including an index
  // made by subtracting 1 from the type, which would wrap for 0.
  EXPECT_EQ(GuildTransactionGetRow(19), nullptr);
  EXPECT_EQ(GuildTransactionGetRow(0xFFFFFFFF), nullptr);
}

TEST(GuildRules, TimeSplit) {
  for (const SplitCase& c : kSplitCases) {
    const GuildTimeSpan s = GuildTimeSplit(c.seconds);
    EXPECT_EQ(s.unit, c.unit) << c.seconds;
    EXPECT_EQ(s.count, c.count) << c.seconds;
  }
}

// `order` lists member indices in their expected sequence, while `spans` is indexed by the
// member's place in the input. The two must not be mixed when cases are added.
TEST(GuildRules, MemberOrderAndSpans) {
  for (const OrderCase& c : kOrderCases) {
    std::vector<GuildMemberTimes> m;
    for (const MemberCase& x : c.members)
      m.push_back({x.name, x.status, x.minutes, x.receiptMs});
    // The expected order is a strict weak order: each earlier member does
    // not sort after a later one, and a later one sorts after an earlier one
    // (names are unique, so there are no ties).
    for (size_t i = 0; i < c.order.size(); ++i)
      for (size_t j = i + 1; j < c.order.size(); ++j) {
        // `i` and `j` are places in the expected order, mapped to members through `order`. All
        // pairs are compared and not just neighbours, so a comparison that is right between
        // neighbours but not transitive fails as well; three members give the pairs 0,1 and 0,2
        // and 1,2.
        const GuildMemberTimes& a = m[c.order[i]];
        const GuildMemberTimes& b = m[c.order[j]];
        EXPECT_FALSE(GuildMemberSortsAfter(a, b, c.nowMs)) << "now " << c.nowMs << " " << i << "," << j;
        EXPECT_TRUE(GuildMemberSortsAfter(b, a, c.nowMs)) << "now " << c.nowMs << " " << j << "," << i;
      }
    for (size_t i = 0; i < m.size(); ++i) {
      // A member must not sort after itself: the standard sort algorithms require a comparison
      // that is false for equal elements.
      EXPECT_FALSE(GuildMemberSortsAfter(m[i], m[i], c.nowMs));
      // The 64-bit seconds go straight into the split, so this also checks that the two functions
      // agree on the unit passed between them.
      const GuildTimeSpan s = GuildTimeSplit(GuildMemberOfflineSeconds(m[i], c.nowMs));
      EXPECT_EQ(s.unit, c.spans[i].first) << "now " << c.nowMs << " member " << i;
      EXPECT_EQ(s.count, c.spans[i].second) << "now " << c.nowMs << " member " << i;
    }
  }
}

TEST(GuildRules, MemberStatus) {
  struct Case {
    uint32_t status, minutes, text, unit, count, color;
  };
  // Columns are status, minutes offline, then the expected text, unit, count and colour. Minutes
  // count only for status 0: the first case has 30 but keeps the empty span of unit 1, count 0.
  // For the offline member with 190 minutes, 11400 seconds make 3 whole hours, so unit 2 and count
  // 3; the remaining 10 minutes are dropped.
  const Case cases[] = {
      {1, 30, 494, 1, 0, GUILD_COLOR_ONLINE}, {2, 0, 492, 1, 0, GUILD_COLOR_ONLINE},
      {3, 0, 491, 1, 0, GUILD_COLOR_ONLINE},  {9, 0, 494, 1, 0, GUILD_COLOR_ONLINE},
      {0, 0, 493, 1, 0, GUILD_COLOR_OFFLINE}, {0, 190, 1635, 2, 3, GUILD_COLOR_OFFLINE},
      {0, 1, 1635, 1, 1, GUILD_COLOR_OFFLINE},
  };
  for (const Case& c : cases) {
    // Receipt and current time are both 500, so no time has passed since receipt and the span
    // comes from the minutes alone.
    const GuildMemberStatus s = GuildMemberStatusOf({L"A", c.status, c.minutes, 500}, 500);
    EXPECT_EQ(s.textId, c.text) << c.status << "/" << c.minutes;
    EXPECT_EQ(s.span.unit, c.unit) << c.status << "/" << c.minutes;
    EXPECT_EQ(s.span.count, c.count) << c.status << "/" << c.minutes;
    EXPECT_EQ(s.color, c.color) << c.status << "/" << c.minutes;
  }
  EXPECT_EQ(GuildOnlineStatusText(0), 493u);
}

TEST(GuildRules, GuestCountdown) {
  for (const LeftCase& c : kLeftCases) {
    const GuildInviteLeft l = GuildInviteTimeLeft(c.minutes, c.receiptMs, c.nowMs);
    EXPECT_EQ(l.hours, c.hours) << c.minutes << " " << c.receiptMs << " " << c.nowMs;
    EXPECT_EQ(l.minutes, c.left) << c.minutes << " " << c.receiptMs << " " << c.nowMs;
    EXPECT_EQ(l.textId, c.text) << c.minutes << " " << c.receiptMs << " " << c.nowMs;
  }
  // The cases of the invitations: 470 minutes -> 10 minutes; at issue -> 8
  // hours; 61 minutes left -> 2 hours.
  EXPECT_EQ(GuildInviteTimeLeft(470, 7, 7).minutes, 10u);
  // The first argument counts minutes already used up when the invitation was received. With 0
  // used, all 480 remain, which is 8 hours.
  EXPECT_EQ(GuildInviteTimeLeft(0, 7, 7).hours, 8u);
  // 480 - 419 leaves 61 minutes. Hours are rounded up, so one minute past a full hour already
  // shows 2.
  EXPECT_EQ(GuildInviteTimeLeft(419, 7, 7).hours, 2u);
}

// The result is compared as one 64-bit value, so a mistake in either half of the packed date, days
// or minutes, fails the case.
TEST(GuildRules, PackedDates) {
  for (const DateCase& c : kDateCases)
    EXPECT_EQ(GuildPackedDateToFileTime(c.packed), c.fileTime) << c.packed;
}

TEST(GuildRules, CategoriesAndHeaders) {
  struct Case {
    uint32_t rank, position, title;
  };
  // The position is not simply 5 minus the rank: the invited (rank 1) come before the guests (rank
  // 2). Rank 0 and ranks past 5 share the last position and have no title.
  const Case cats[] = {{5, 0, 36697}, {4, 1, 36699}, {3, 2, 36696}, {1, 3, 35881}, {2, 4, 36692},
                       {0, 5, 0},     {6, 5, 0},     {99, 5, 0}};
  for (const Case& c : cats) {
    EXPECT_EQ(GuildCategorySortPosition(c.rank), c.position) << c.rank;
    EXPECT_EQ(GuildCategoryTitle(c.rank), c.title) << c.rank;
  }
  struct Header {
    uint32_t rank, total, online, text, title, first, second, numbers;
  };
  // Columns are rank, total and online, then the expected text, title, two numbers and how many of
  // them are used. A total of 0 gives the title alone, as does the leader's category. The invited
  // show only their total, as the first number; the other ranks put online first and total second,
  // so {3, 6, 0} expects 0 and 6. Rank 0 yields nothing even with members counted.
  const Header headers[] = {
      {5, 1, 1, 36697, 36697, 0, 0, 0},     {4, 0, 0, 36699, 36699, 0, 0, 0},
      {4, 3, 1, 35880, 36699, 1, 3, 2},     {3, 6, 0, 35880, 36696, 0, 6, 2},
      {1, 2, 0, 33692, 35881, 2, 0, 1},     {1, 0, 0, 35881, 35881, 0, 0, 0},
      {2, 1, 1, 35880, 36692, 1, 1, 2},     {0, 4, 4, 0, 0, 0, 0, 0},
  };
  for (const Header& h : headers) {
    const GuildHeaderText t = GuildCategoryHeader(h.rank, h.total, h.online);
    EXPECT_EQ(t.textId, h.text) << h.rank << "/" << h.total;
    EXPECT_EQ(t.title, h.title) << h.rank << "/" << h.total;
    EXPECT_EQ(t.first, h.first) << h.rank << "/" << h.total;
    EXPECT_EQ(t.second, h.second) << h.rank << "/" << h.total;
    EXPECT_EQ(t.numbers, h.numbers) << h.rank << "/" << h.total;
  }
}

TEST(GuildRules, RosterNotesAndEditors) {
  struct Case {
    uint32_t category, ownRank, status;
    bool     observing;
    uint32_t note;
    int32_t  editor;
  };
  // An editor appears only for an own rank of 4 or 5 that is not observing. The invited category
  // ignores the guild status (0 still gives editor 2), while the guest category needs 40: status
  // 39 gives note 36695 and no editor, status 40 gives note 515 and editor 1. Observing removes
  // both note and editor. Categories 3 and 5 have neither.
  const Case cases[] = {
      {1, 3, 50, false, 36693, -1}, {1, 4, 0, false, 516, 2},     {1, 5, 50, false, 516, 2},
      {1, 5, 50, true, 0, -1},      {2, 3, 50, false, 36694, -1}, {2, 2, 50, false, 36694, -1},
      {2, 4, 39, false, 36695, -1}, {2, 5, 40, false, 515, 1},    {2, 4, 40, true, 0, -1},
      {3, 5, 50, false, 0, -1},     {5, 5, 50, false, 0, -1},
  };
  for (const Case& c : cases) {
    const GuildOwnView own = {c.ownRank, c.status, 0, c.observing};
    EXPECT_EQ(GuildRosterNote(c.category, own), c.note) << c.category << "/" << c.ownRank << "/" << c.status;
    EXPECT_EQ(GuildRosterEditorKind(c.category, own), c.editor)
        << c.category << "/" << c.ownRank << "/" << c.status;
  }
  // Status 0 is enough here; only the rank and observing decide, unlike the guest editor above.
  EXPECT_TRUE(GuildRosterMayInvite({4, 0, 0, false}));
  EXPECT_TRUE(GuildRosterMayInvite({5, 0, 0, false}));
  EXPECT_FALSE(GuildRosterMayInvite({3, 0, 0, false}));
  EXPECT_FALSE(GuildRosterMayInvite({5, 0, 0, true}));
}

// Writes a menu as one string so that a case can state items, order and flags together. Each item
// is type:text/g and its group, followed by "-off" when disabled and "+guild" when it takes the
// own guild's name; "3:641/g0-off+guild" is a disabled item of type 3. The `shownName` flag is not
// written out, so these cases say nothing about it.
std::string Menu(const GuildMenuInput& in) {
  // The builder is given no size, so the array must have room for GUILD_MENU_ITEMS_MAX. It starts
  // uninitialised, and only the first `n` items may be read.
  GuildMenuItem items[GUILD_MENU_ITEMS_MAX];
  const uint32_t n = GuildMenuBuild(in, items);
  std::string    out;
  for (uint32_t i = 0; i < n; ++i) {
    out += (i ? " " : "") + std::to_string(items[i].type) + ":" + std::to_string(items[i].textId) + "/g" +
           std::to_string(items[i].group);
    if (!items[i].enabled)
      out += "-off";
    if (items[i].ownGuildName)
      out += "+guild";
  }
  return out;
}

TEST(GuildRules, MenusPerRank) {
  struct Case {
    GuildMenuInput in;
    const char*    menu;
    bool           button;
  };
  // The inputs are own line, own rank, member rank, online, alliance leader, alliance has others,
  // and full members. On the leader's own line, leading an alliance with others gives text 1852;
  // otherwise a second full member gives 641. Both disable the item, and only without either is it
  // enabled, with 567. On other lines, private chat (19) comes first and depends on the member
  // being online. The button is off there when the menu is empty, but stays on for the own line of
  // rank 2 despite its empty menu.
  const Case cases[] = {
      // The own line.
      {{true, 2, 2, true, false, false, 0}, "", true},
      {{true, 3, 3, true, false, false, 2}, "15:564/g0", true},
      {{true, 4, 4, true, false, false, 2}, "15:564/g0", true},
      {{true, 5, 5, true, true, true, 1}, "3:1852/g0-off+guild", true},
      {{true, 5, 5, true, true, false, 2}, "3:641/g0-off+guild", true},
      {{true, 5, 5, true, false, true, 2}, "3:641/g0-off+guild", true},
      {{true, 5, 5, true, true, false, 1}, "3:567/g0", true},
      // A member of rank 3 looking at others: private chat only.
      {{false, 3, 3, true, false, false, 3}, "19:443/g0", true},
      {{false, 3, 4, false, false, false, 3}, "", false},
      {{false, 3, 2, false, false, false, 3}, "", false},
      // An officer.
      {{false, 4, 1, false, false, false, 3}, "18:548/g1", true},
      {{false, 4, 1, true, false, false, 3}, "19:443/g0 18:548/g1", true},
      {{false, 4, 2, false, false, false, 3}, "11:563/g2", true},
      {{false, 4, 3, true, false, false, 3}, "19:443/g0 16:568/g1 13:562/g2", true},
      {{false, 4, 4, false, false, false, 3}, "", false},
      {{false, 4, 5, true, false, false, 3}, "19:443/g0", true},
      // The leader.
      {{false, 5, 3, false, false, false, 3}, "16:568/g1 13:562/g2 2:561/g2", true},
      {{false, 5, 4, false, false, false, 3}, "13:562/g2 2:561/g2 1:560/g2", true},
      {{false, 5, 2, true, false, false, 3}, "19:443/g0 11:563/g2", true},
      {{false, 5, 1, false, false, false, 3}, "18:548/g1", true},
  };
  for (const Case& c : cases) {
    // Menu returns a std::string, so this compares characters and not pointers.
    EXPECT_EQ(Menu(c.in), c.menu) << c.in.ownLine << " own " << c.in.ownRank << " member " << c.in.memberRank;
    EXPECT_EQ(GuildMenuButtonEnabled(c.in), c.button)
        << c.in.ownLine << " own " << c.in.ownRank << " member " << c.in.memberRank;
  }
  struct Confirm {
    uint32_t type, text;
    bool     names;
  };
  // Both ways of leaving, 3 and 15, ask a question without naming a member. Types 19 and 4 have no
  // question, so their text is 0.
  const Confirm confirms[] = {{1, 608, true},  {2, 609, true},  {3, 640, false}, {11, 611, true},
                              {13, 613, true}, {15, 614, false}, {16, 615, true}, {18, 616, true},
                              {19, 0, false},  {4, 0, false}};
  for (const Confirm& c : confirms) {
    EXPECT_EQ(GuildMenuConfirmText(c.type), c.text) << c.type;
    EXPECT_EQ(GuildMenuConfirmNamesMember(c.type), c.names) << c.type;
  }
}

// Gives one character per button, button 3 first, so "E---s" means remove enabled and travel shown
// but disabled. The enabled flag of a hidden button is not looked at.
std::string Buttons(const GuildAllianceState& s) {
  std::string out;
  for (uint32_t b = 3; b <= 7; ++b) {
    const GuildButtonState st = GuildAllianceButton(b, s);
    out += st.shown ? (st.enabled ? "E" : "s") : "-";
  }
  return out;
}

TEST(GuildRules, AllianceButtons) {
  // Buttons 3 (remove), 4 (leave), 5 (leave hall), 6 (cancel), 7 (travel):
  // E shown and enabled, s shown, - hidden.
  struct Case {
    GuildAllianceState s;
    const char*        buttons;
  };
  // The inputs are selected, pending, own, lead, own rank, category, selected status and hall
  // button. Travel is enabled from status 40 and not at 39, and stays disabled for an invited
  // guild even at 60. For the alliance leader, an invited guild swaps remove for cancel, and the
  // own guild shows leave but disabled. A set hall button hides travel for the own guild. A
  // pending transaction disables remove and travel even though a member guild is selected.
  const Case cases[] = {
      // The alliance leader: nothing selected; a member guild; an invited
      // guild; the own (leading) guild; a pending transaction.
      {{false, false, false, true, 5, 0, 0, false}, "s---s"},
      {{true, false, false, true, 5, 2, 40, false}, "E---E"},
      {{true, false, false, true, 5, 2, 39, false}, "E---s"},
      {{true, false, false, true, 5, 1, 60, false}, "---Es"},
      {{true, false, true, true, 5, 3, 60, false}, "-sE-E"},
      {{true, false, true, true, 5, 3, 60, true}, "-sE--"},
      {{true, true, false, true, 5, 2, 60, false}, "s---s"},
      // A member guild's leader: its own guild (leave enabled); the leader.
      {{true, false, true, false, 5, 2, 60, false}, "-EE-E"},
      {{true, false, false, false, 5, 3, 60, false}, "----E"},
      // An officer of a member guild; an invited guild's leader.
      {{true, false, true, false, 4, 2, 60, false}, "--E-E"},
      {{true, false, true, false, 5, 1, 60, false}, "-EE-s"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Buttons(c.s), c.buttons) << "selected " << c.s.selected << " own " << c.s.own << " lead " << c.s.lead
                                       << " category " << c.s.category;
  // Buttons 4, 5 and 7 are shown in this same state, so the hidden result comes from the code 8
  // and not from the state.
  EXPECT_FALSE(GuildAllianceButton(8, {true, false, true, true, 5, 3, 60, false}).shown);
}

TEST(GuildRules, AllianceCategories) {
  EXPECT_EQ(GuildAllianceCategoryTitle(1), 506u);
  EXPECT_EQ(GuildAllianceCategoryTitle(2), 505u);
  EXPECT_EQ(GuildAllianceCategoryTitle(3), 504u);
  EXPECT_EQ(GuildAllianceCategoryTitle(4), 0u);
  // A count of 1 shows the title alone, while 3 adds the number through text 33692.
  EXPECT_EQ(GuildAllianceHeader(2, 1).textId, 505u);
  const GuildHeaderText h = GuildAllianceHeader(2, 3);
  EXPECT_EQ(h.textId, 33692u);
  EXPECT_EQ(h.title, 505u);
  EXPECT_EQ(h.first, 3u);
  struct Case {
    bool     lead;
    GuildOwnView own;
    uint32_t note;
    bool     editor;
  };
  // Each of the first four cases breaks one condition and keeps the others: observing, not
  // leading, status 19 where 20 is enough, and faction 4. The editor is there only together with
  // note 514.
  const Case cases[] = {
      {true, {5, 20, 1, true}, 0, false},     {false, {5, 20, 1, false}, 33164, false},
      {true, {5, 19, 1, false}, 33165, false}, {true, {5, 20, 4, false}, 33162, false},
      {true, {5, 20, 0, false}, 514, true},    {true, {5, 90, 3, false}, 514, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GuildAllianceNote(c.lead, c.own), c.note) << c.lead << " " << c.own.status << " " << c.own.faction;
    EXPECT_EQ(GuildAllianceEditor(c.lead, c.own), c.editor) << c.lead << " " << c.own.status;
  }
}

TEST(GuildRules, InvitationLists) {
  struct Case {
    GuildInviteListState s;
    const char*          buttons;  // accept, decline: E, s or -
    const char*          form;
  };
  // Accept is listed before decline, which fixes the order of the two characters in the `buttons`
  // column.
  auto str = [](const GuildInviteListButtons& b) {
    std::string out;
    for (const GuildButtonState& st : {b.accept, b.decline})
      out += st.shown ? (st.enabled ? "E" : "s") : "-";
    return out;
  };
  // The inputs are kind, own rank, world, selected, entry pending and accept pending. Kind 0 needs
  // rank 5, and kind 1 is refused in world 1 and has no decline button. Kind 2 depends on neither:
  // rank 0 in world 1 is enough. The form follows which buttons are shown, not which are enabled,
  // so "ss" and "EE" share one form. An unknown kind such as 7 shows no button.
  const Case cases[] = {
      {{0, 5, 2, true, false, false}, "EE", "GuildInvitationList-AcceptDecline"},
      {{0, 4, 2, true, false, false}, "--", "GuildInvitationList"},
      {{1, 0, 2, true, false, false}, "E-", "GuildInvitationList-Accept"},
      {{1, 5, 1, true, false, false}, "--", "GuildInvitationList"},
      {{2, 0, 1, false, false, false}, "ss", "GuildInvitationList-AcceptDecline"},
      {{2, 0, 1, true, false, false}, "EE", "GuildInvitationList-AcceptDecline"},
      // One accept pending: accept stays off for every entry, decline is
      // there for the others; an entry with its own pending: both off.
      {{2, 0, 1, true, false, true}, "sE", "GuildInvitationList-AcceptDecline"},
      {{2, 0, 1, true, true, false}, "ss", "GuildInvitationList-AcceptDecline"},
      {{7, 5, 2, true, false, false}, "--", "GuildInvitationList"},
  };
  for (const Case& c : cases) {
    const GuildInviteListButtons b = GuildInviteListButtonsFor(c.s);
    EXPECT_EQ(str(b), c.buttons) << "kind " << c.s.kind << " rank " << c.s.ownRank;
    // Both sides are plain character pointers, so the string comparison is needed; EXPECT_EQ would
    // compare addresses.
    EXPECT_STREQ(b.form, c.form) << "kind " << c.s.kind << " rank " << c.s.ownRank;
  }
  EXPECT_EQ(GuildInviteListHeader(0), 517u);
  EXPECT_EQ(GuildInviteListHeader(1), 530u);
  EXPECT_EQ(GuildInviteListHeader(2), 27727u);
  EXPECT_EQ(GuildInviteAcceptCaption(1), 518u);
  EXPECT_EQ(GuildInviteAcceptCaption(2), 528u);
  EXPECT_EQ(GuildInviteAcceptTransaction(0), (uint32_t)TRANSACTION_ACCEPT_INVITE);
  EXPECT_EQ(GuildInviteAcceptTransaction(1), (uint32_t)TRANSACTION_NONE);
  EXPECT_EQ(GuildInviteAcceptTransaction(2), (uint32_t)TRANSACTION_ACCEPT_MEMBER_INVITE);
  EXPECT_EQ(GuildInviteDeclineTransaction(0), (uint32_t)TRANSACTION_DECLINE_INVITE);
  // A guest invitation has no transaction for accepting but shares the decline of kind 0, although
  // the list above shows no decline button for it.
  EXPECT_EQ(GuildInviteDeclineTransaction(1), (uint32_t)TRANSACTION_DECLINE_INVITE);
  EXPECT_EQ(GuildInviteDeclineTransaction(2), (uint32_t)TRANSACTION_DECLINE_MEMBER_INVITE);
}

TEST(GuildRules, InvitationEditors) {
  struct Def {
    uint32_t kind, cost, lack, chars, transaction, confirm;
  };
  const Def defs[] = {{0, 1000, 28231, 32, 6, 523}, {1, 100, 28232, 20, 9, 524}, {2, 100, 28233, 20, 10, 525}};
  for (const Def& d : defs) {
    const GuildInviteDef& g = GuildInviteGetDef(d.kind);
    EXPECT_EQ(g.cost, d.cost);
    EXPECT_EQ(g.lackText, d.lack);
    EXPECT_EQ(g.nameChars, d.chars);
    EXPECT_EQ(g.hintText, 0u);
    EXPECT_EQ(g.transaction, d.transaction);
    EXPECT_EQ(g.confirmText, d.confirm);
    // Exactly the cost asks; one less lacks.
    EXPECT_EQ(GuildInviteStepFor(d.kind, d.cost), GUILD_INVITE_CONFIRM);
    // The limit is the cost itself: kind 0 lacks gold at 999 and asks at 1000, the other two kinds
    // at 99 and 100.
    EXPECT_EQ(GuildInviteStepFor(d.kind, d.cost - 1), GUILD_INVITE_LACKS_GOLD);
    EXPECT_EQ(GuildInviteStepFor(d.kind, 0), GUILD_INVITE_LACKS_GOLD);
  }
}

TEST(GuildRules, PagesAndTimes) {
  EXPECT_TRUE(GuildTravelShown(2, 40));
  EXPECT_FALSE(GuildTravelShown(2, 39));
  // A status well above 40 does not help in world 1; both conditions must hold.
  EXPECT_FALSE(GuildTravelShown(1, 90));
  EXPECT_TRUE(GuildInOwnHall(4, false));
  // Mission kind 4 alone is not enough: the flag must also be clear.
  EXPECT_FALSE(GuildInOwnHall(4, true));
  EXPECT_FALSE(GuildInOwnHall(3, false));
  EXPECT_EQ(GuildElapsedMs(100, 40), 60u);
  // The difference is -60, which must become 0 and not the huge unsigned value 4294967236.
  EXPECT_EQ(GuildElapsedMs(40, 100), 0u);
  // Unsigned subtraction wraps modulo 2^32: 0xFFFFFFFB is 5 below the wrap and 5 lies after it, so
  // 10 milliseconds have passed.
  EXPECT_EQ(GuildElapsedMs(5, 0xFFFFFFFB), 10u);  // across the wrap
}

TEST(GuildRules, ContextCreatedClearedAndFreed) {
  GuildContextCreate();
  // The context is one shared object. The writes below go through this pointer, and the later
  // calls to GuildContextGet must see them.
  GuildContext* c     = GuildContextGet();
  c->selectedPage     = 3;
  c->collapsedMembers = 1u << 4;
  EXPECT_EQ(GuildContextGet()->selectedPage, 3u);
  // Reset clears the fields but keeps the context, so the calls after it still find one.
  GuildContextReset();
  EXPECT_EQ(GuildContextGet()->selectedPage, 0u);
  EXPECT_EQ(GuildContextGet()->collapsedMembers, 0u);
  GuildContextDestroy();
  GuildContextReset();  // no context: nothing to clear
  GuildContextCreate();
  EXPECT_EQ(GuildContextGet()->collapsedAlliance, 0u);
  // The context outlives a test unless it is destroyed. One left behind would make a later create
  // fatal and would stop the death test below from finding none.
  GuildContextDestroy();
}

TEST(GuildRulesDeath, ContextMisuseIsFatal) {
  EXPECT_DEATH(GuildContextGet(), "");
  // 3 equals GUILD_INVITE_EDIT_KINDS, the first kind past the table.
  EXPECT_DEATH(GuildInviteGetDef(3), "");
  // The statement runs in a child process, so the context made by the first create never reaches
  // this one and needs no destroy. It is the second create, with a context already present, that
  // must be fatal.
  EXPECT_DEATH(
      {
        GuildContextCreate();
        GuildContextCreate();
      },
      "");
}

}  // namespace
