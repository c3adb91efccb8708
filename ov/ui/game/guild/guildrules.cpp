// The guild window's rules (guild.h): tables and decisions on plain values.
#include <cwchar>

#include "base/rtl/err.h"
#include "ov/ui/game/guild/guild.h"

namespace {

// Indexed directly by transaction type, so the row order must match the enum and kErrors below.
// Row 0 only fills the slot of TRANSACTION_NONE, and GuildTransactionGetRow never hands it out.
// The first number is not unique: three rows start with 179 and differ in the second number (0, 1,
// 2), while the two 180 rows differ only in their last two values.
constexpr GuildTransactionRow kRows[TRANSACTIONS] = {
    {0, 0, GUILD_OPERAND_NONE, 0, 0},
    {177, 0, GUILD_OPERAND_NAME, 1836, 595},     // demote
    {178, 0, GUILD_OPERAND_NAME, 1837, 596},     // make leader
    {185, 0, GUILD_OPERAND_NONE, 27934, 605},    // leader leaves
    {180, 0, GUILD_OPERAND_INDEX, 1846, 593},    // accept an alliance invitation
    {180, 0, GUILD_OPERAND_INDEX, 1845, 592},    // accept a membership invitation
    {179, 0, GUILD_OPERAND_NAME, 27935, 599},    // invite a guild
    {181, 0, GUILD_OPERAND_INDEX, 27932, 594},   // decline an invitation
    {181, 0, GUILD_OPERAND_INDEX, 27933, 607},   // decline a membership invitation
    {179, 1, GUILD_OPERAND_NAME, 1840, 598},     // invite a guest
    {179, 2, GUILD_OPERAND_NAME, 1841, 600},     // invite a member
    {182, 0, GUILD_OPERAND_NAME, 1847, 602},     // remove a guest
    {183, 0, GUILD_OPERAND_INDEX, 1848, 603},    // remove a guild
    {184, 0, GUILD_OPERAND_NAME, 1849, 604},     // remove a member
    {186, 0, GUILD_OPERAND_NONE, 27936, 610},    // leave the alliance
    {185, 0, GUILD_OPERAND_NONE, 27937, 624},    // leave
    {187, 0, GUILD_OPERAND_NAME, 1851, 606},     // promote
    {189, 0, GUILD_OPERAND_NAME, 27938, 27532},  // cancel a guild's invitation
    {189, 2, GUILD_OPERAND_NAME, 27939, 27533},  // cancel a member's invitation
};

struct CodeText {
  uint32_t code, text;
};
// Each type's listed codes; types sharing a list point at the same one.
constexpr CodeText kErr1[] = {{25, 619}, {26, 620}, {29, 621}};
constexpr CodeText kErr2[] = {{25, 622}, {26, 623}};
constexpr CodeText kErr3[] = {{10, 1852}, {19, 643}};
constexpr CodeText kErr4[] = {{3, 34372}, {17, 642}};
constexpr CodeText kErr5[] = {{17, 1835}};
constexpr CodeText kErr6[] = {{3, 1842},   {4, 32230},  {5, 1843},   {6, 32926},  {7, 28236},
                              {13, 28234}, {15, 28235}, {22, 31698}, {23, 28237}, {25, 632}};
constexpr CodeText kErr9[] = {{12, 629}, {14, 625}, {15, 626}, {16, 628}, {18, 627},
                              {21, 630}, {23, 631}, {25, 632}, {26, 633}};
constexpr CodeText kErr11[] = {{19, 643}, {25, 634}, {26, 635}};
constexpr CodeText kErr12[] = {{13, 28239}, {25, 28238}};
constexpr CodeText kErr14[] = {{20, 28240}};
constexpr CodeText kErr15[] = {{19, 643}, {20, 28241}};
constexpr CodeText kErr16[] = {{25, 637}, {26, 638}, {29, 639}};
constexpr CodeText kErr17[] = {{17, 1838}, {25, 1839}};
constexpr CodeText kErr18[] = {{17, 27928}, {25, 27929}};

struct ErrList {
  const CodeText* codes;
  uint32_t        count;
};
// N is deduced from the array, so a list's count cannot drift from its contents when codes are
// added.
template <uint32_t N>
constexpr ErrList L(const CodeText (&a)[N]) {
  return {a, N};
}
// Slot by slot in the order of kRows. Moving a row in one table without the other would pair a
// transaction with another one's error texts.
constexpr ErrList kErrors[TRANSACTIONS] = {
    {nullptr, 0}, L(kErr1),  L(kErr2),  L(kErr3),  L(kErr4),  L(kErr5),  L(kErr6),
    L(kErr4),     L(kErr5),  L(kErr9),  L(kErr9),  L(kErr11), L(kErr12), L(kErr11),
    L(kErr14),    L(kErr15), L(kErr16), L(kErr17), L(kErr18),
};

// A unit is its index here, and GuildTimeSplit needs the lengths in ascending order because it
// keeps the last one that fits. A month is a twelfth of the year entry, rounded up, so anything
// short of a year counts at most 11 months.
constexpr uint32_t kUnitSeconds[] = {1, 60, 3600, 86400, 604800, 2629744, 31556926};

// Null reads as an empty name, since wcscmp must not get a null pointer. Equal names give false
// both ways, which a sort predicate needs.
bool NameAfter(const wchar_t* a, const wchar_t* b) { return wcscmp(a ? a : L"", b ? b : L"") > 0; }
bool HighRank(uint32_t rank) { return rank == GUILD_RANK_OFFICER || rank == GUILD_RANK_LEADER; }

constexpr GuildInviteDef kInviteDef[GUILD_INVITE_EDIT_KINDS] = {
    {1000, 28231, 32, 0, TRANSACTION_INVITE_GUILD, 523},
    {100, 28232, 20, 0, TRANSACTION_INVITE_GUEST, 524},
    {100, 28233, 20, 0, TRANSACTION_INVITE_MEMBER, 525},
};

}  // namespace

// Null for TRANSACTION_NONE and for out-of-range types, so callers must test the result.
const GuildTransactionRow* GuildTransactionGetRow(uint32_t type) {
  return type > TRANSACTION_NONE && type < TRANSACTIONS ? &kRows[type] : nullptr;
}

// The type's own list is searched first, and the shared texts serve only when it has no match. An
// out-of-range type skips the table and still gets a text.
GuildErrorText GuildTransactionErrorText(uint32_t type, uint32_t code) {
  if (type > TRANSACTION_NONE && type < TRANSACTIONS) {
    const ErrList& list = kErrors[type];
    for (uint32_t i = 0; i < list.count; ++i)
      if (list.codes[i].code == code)
        return {list.codes[i].text, false};
    // Comes after the list and before the shared code 11 test, so code 10 gives 1852 from the
    // list, while code 11 gives 641 here and not GUILD_TEXT_ERROR_CODE11.
    if (type == TRANSACTION_LEADER_LEAVE)
      return {641, false};  // every other code of the leader's leave
  }
  if (code == 11)
    return {GUILD_TEXT_ERROR_CODE11, false};
  // The only return with the flag set: it tells the caller that the code had no text of its own.
  return {GUILD_TEXT_GENERIC_ERROR, true};
}

// ---- times

uint32_t GuildElapsedMs(uint32_t nowMs, uint32_t thenMs) {
  // The unsigned subtraction survives a wrap of the millisecond counter: now 5 and then 0xFFFFFFFB
  // give 10. The signed reading turns a "then" slightly ahead of "now" into 0 instead of a huge
  // span, but gaps of 2^31 ms (about 24.8 days) or more also read as 0.
  const int32_t d = (int32_t)(nowMs - thenMs);
  return d > 0 ? (uint32_t)d : 0;
}

// Picks the largest unit that fits and drops the remainder: 90000 seconds become unit 3 (86400)
// with count 1. Below 60 the unit stays 0 and the count is the seconds themselves.
GuildTimeSpan GuildTimeSplit(uint64_t seconds) {
  uint32_t unit = 0;
  for (uint32_t u = 1; u < sizeof(kUnitSeconds) / sizeof(kUnitSeconds[0]); ++u)
    if (seconds >= kUnitSeconds[u])
      unit = u;
  const uint64_t count = seconds / kUnitSeconds[unit];
  // Clamped, because a plain cast would wrap a huge span to a small count.
  return {unit, count > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)count};
}

// The offline minutes were true when the data arrived, so the time since receipt is added: 120
// minutes received 90,500 ms ago give 90 + 7200 = 7290 seconds. The cast widens before the
// multiplication, which could overflow 32 bits.
uint64_t GuildMemberOfflineSeconds(const GuildMemberTimes& m, uint32_t nowMs) {
  return GuildElapsedMs(nowMs, m.receiptMs) / 1000 + (uint64_t)m.minutesOffline * 60;
}

// True when a belongs below b. Online members come first by name, then offline members with a
// known time, most recent first, then those without one by name. Use one nowMs for a whole sort,
// or the order may contradict itself between comparisons.
bool GuildMemberSortsAfter(const GuildMemberTimes& a, const GuildMemberTimes& b, uint32_t nowMs) {
  const bool aOnline = a.onlineStatus != 0, bOnline = b.onlineStatus != 0;
  if (aOnline != bOnline)
    return !aOnline;
  if (aOnline)
    return NameAfter(a.shownName, b.shownName);
  const bool aTime = a.minutesOffline != 0, bTime = b.minutesOffline != 0;
  if (aTime != bTime)
    return !aTime;
  if (!aTime)
    return NameAfter(a.shownName, b.shownName);
  // Compares the rounded spans, not the raw seconds, so members who both read as 3 days fall
  // through to the name order even if they left hours apart.
  const GuildTimeSpan x = GuildTimeSplit(GuildMemberOfflineSeconds(a, nowMs));
  const GuildTimeSpan y = GuildTimeSplit(GuildMemberOfflineSeconds(b, nowMs));
  if (x.unit != y.unit)
    return x.unit > y.unit;
  if (x.count != y.count)
    return x.count > y.count;
  return NameAfter(a.shownName, b.shownName);
}

uint32_t GuildOnlineStatusText(uint32_t onlineStatus) {
  switch (onlineStatus) {
    case 1: return 494;
    case 2: return 492;
    case 3: return 491;
    default: return 493;
  }
}

GuildMemberStatus GuildMemberStatusOf(const GuildMemberTimes& m, uint32_t nowMs) {
  // The limit of 3 matters because GuildOnlineStatusText answers 493 for unknown values, the same
  // text an offline member gets below. The zero time span is a filler here.
  if (m.onlineStatus != 0)
    // An online state the table does not know reads as plain online.
    return {m.onlineStatus <= 3 ? GuildOnlineStatusText(m.onlineStatus) : 494u, {GUILD_TIME_MINUTES, 0},
            GUILD_COLOR_ONLINE};
  // Zero minutes means no known time, the same reading that puts these members last in
  // GuildMemberSortsAfter.
  if (m.minutesOffline == 0)
    return {493, {GUILD_TIME_MINUTES, 0}, GUILD_COLOR_OFFLINE};
  return {GUILD_STATUS_TEXT_TIME, GuildTimeSplit(GuildMemberOfflineSeconds(m, nowMs)), GUILD_COLOR_OFFLINE};
}

// The low 16 bits are days since 1900-01-01 and the high 16 bits are minutes into the day. For
// example 0x003C0001 is day 1, minute 60: 109208 * 1440 + 60 = 157259580 minutes, or 01:00 on
// 1900-01-02.
uint64_t GuildPackedDateToFileTime(uint32_t packed) {
  // File times count 100 ns from 1601-01-01; 1900-01-01 is 109,207 days on.
  const uint64_t days    = 109207ull + (packed & 0xFFFF);
  const uint64_t minutes = days * 1440 + (packed >> 16);
  // One minute is 60 seconds of 10,000,000 ticks each.
  return minutes * 600000000ull;
}

// ---- roster categories

uint32_t GuildCategorySortPosition(uint32_t rank) {
  // Unknown ranks get 5, which places them below the known categories.
  switch (rank) {
    case GUILD_RANK_LEADER: return 0;
    case GUILD_RANK_OFFICER: return 1;
    case GUILD_RANK_MEMBER: return 2;
    case GUILD_RANK_INVITED: return 3;
    case GUILD_RANK_GUEST: return 4;
    default: return 5;
  }
}

uint32_t GuildCategoryTitle(uint32_t rank) {
  switch (rank) {
    case GUILD_RANK_LEADER: return 36697;
    case GUILD_RANK_OFFICER: return 36699;
    case GUILD_RANK_MEMBER: return 36696;
    case GUILD_RANK_INVITED: return 35881;
    case GUILD_RANK_GUEST: return 36692;
    default: return 0;
  }
}

// The last field tells how many of the numbers the text uses. Twelve members with three online
// give {35880, 36696, 3, 12, 2}, online before total. The leader's category, an empty one and an
// unknown rank get the bare title, which is 0 for the unknown rank.
GuildHeaderText GuildCategoryHeader(uint32_t rank, uint32_t total, uint32_t online) {
  const uint32_t title = GuildCategoryTitle(rank);
  if (rank == GUILD_RANK_LEADER || total == 0 || !title)
    return {title, title, 0, 0, 0};
  if (rank == GUILD_RANK_INVITED)
    return {33692, title, total, 0, 1};
  return {35880, title, online, total, 2};
}

uint32_t GuildRosterNote(uint32_t categoryRank, const GuildOwnView& own) {
  if (own.observing)
    return 0;
  if (categoryRank == GUILD_RANK_INVITED)
    return own.rank < GUILD_RANK_OFFICER ? 36693 : 516;
  if (categoryRank == GUILD_RANK_GUEST) {
    if (own.rank <= GUILD_RANK_MEMBER)
      return 36694;
    // The 40 must agree with GuildRosterEditorKind: an officer at 39 gets 36695 and no guest
    // editor, at 40 gets 515 and the editor.
    return own.status < 40 ? 36695 : 515;
  }
  return 0;
}

// Returns the kind of invite editor to offer in this category, or -1 for none.
int32_t GuildRosterEditorKind(uint32_t categoryRank, const GuildOwnView& own) {
  if (own.observing || !HighRank(own.rank))
    return -1;
  if (categoryRank == GUILD_RANK_INVITED)
    return GUILD_INVITE_MEMBERSHIP;
  if (categoryRank == GUILD_RANK_GUEST && own.status >= 40)
    return GUILD_INVITE_GUEST;
  return -1;
}

bool GuildRosterMayInvite(const GuildOwnView& own) { return !own.observing && HighRank(own.rank); }

// ---- menus

uint32_t GuildMenuBuild(const GuildMenuInput& in, GuildMenuItem* items) {
  // Nothing checks the size of items, so the caller must provide room. The longest menu has four
  // entries, as when a leader opens that of an online officer: chat, remove, make leader, demote.
  uint32_t n   = 0;
  auto     add = [&](uint32_t type, uint32_t text, uint32_t group, bool enabled, bool guildName, bool shown) {
    items[n++] = {type, text, group, enabled, guildName, shown};
  };
  // The player's own line offers at most one entry, a form of leaving, and never reaches the
  // entries for other members.
  if (in.ownLine) {
    if (in.ownRank == GUILD_RANK_MEMBER || in.ownRank == GUILD_RANK_OFFICER) {
      add(TRANSACTION_LEAVE, 564, 0, true, false, false);
    } else if (in.ownRank == GUILD_RANK_LEADER) {
      // The alliance obstacle wins over the remaining members, so a leader facing both sees 1852.
      // Both disabled entries reuse texts that GuildTransactionErrorText gives for this
      // transaction.
      if (in.allianceLeader && in.allianceHasOthers)
        add(TRANSACTION_LEADER_LEAVE, 1852, 0, false, true, false);
      else if (in.fullMembers > 1)
        add(TRANSACTION_LEADER_LEAVE, 641, 0, false, true, false);
      else
        add(TRANSACTION_LEADER_LEAVE, 567, 0, true, false, false);
    }
    return n;
  }
  // Added before the rank test so that members without rank privileges can still chat.
  if (in.memberOnline)
    add(GUILD_MENU_PRIVATE_CHAT, 443, 0, true, false, true);
  if (!HighRank(in.ownRank))
    return n;
  // Invited players return early: they are not yet subject to promotion or removal.
  if (in.memberRank == GUILD_RANK_INVITED) {
    add(TRANSACTION_CANCEL_MEMBER_INVITE, 548, 1, true, false, true);
    return n;
  }
  if (in.memberRank == GUILD_RANK_MEMBER)
    add(TRANSACTION_PROMOTE, 568, 1, true, false, true);
  // Strictly lower rank, so an officer gets no removal entry for another officer. Promotion above
  // skips this test.
  if (in.memberRank < in.ownRank) {
    if (in.memberRank == GUILD_RANK_GUEST)
      add(TRANSACTION_REMOVE_GUEST, 563, 2, true, false, true);
    else if (in.memberRank == GUILD_RANK_MEMBER || in.memberRank == GUILD_RANK_OFFICER)
      add(TRANSACTION_REMOVE_MEMBER, 562, 2, true, false, true);
    if (in.ownRank == GUILD_RANK_LEADER && in.memberRank >= GUILD_RANK_MEMBER) {
      add(TRANSACTION_MAKE_LEADER, 561, 2, true, false, true);
      if (in.memberRank == GUILD_RANK_OFFICER)
        add(TRANSACTION_DEMOTE, 560, 2, true, false, true);
    }
  }
  return n;
}

// Decides without building the list, so it has to follow changes in GuildMenuBuild. An officer
// looking at an offline officer gets false, and the menu would indeed be empty.
bool GuildMenuButtonEnabled(const GuildMenuInput& in) {
  return in.memberOnline || (HighRank(in.ownRank) && in.ownRank > in.memberRank) || in.ownLine;
}

uint32_t GuildMenuConfirmText(uint32_t type) {
  switch (type) {
    case TRANSACTION_DEMOTE: return 608;
    case TRANSACTION_MAKE_LEADER: return 609;
    case TRANSACTION_LEADER_LEAVE: return 640;
    case TRANSACTION_REMOVE_GUEST: return 611;
    case TRANSACTION_REMOVE_MEMBER: return 613;
    case TRANSACTION_LEAVE: return 614;
    case TRANSACTION_PROMOTE: return 615;
    case TRANSACTION_CANCEL_MEMBER_INVITE: return 616;
    default: return 0;
  }
}

// Zero from GuildMenuConfirmText means no confirmation at all. The two leave types are excluded
// because they act on the player, not on another member.
bool GuildMenuConfirmNamesMember(uint32_t type) {
  return GuildMenuConfirmText(type) && type != TRANSACTION_LEADER_LEAVE && type != TRANSACTION_LEAVE;
}

// ---- alliance

GuildButtonState GuildAllianceButton(uint32_t button, const GuildAllianceState& s) {
  // A pending action keeps a button visible and only disables it, since shown never depends on
  // ready.
  const bool ready = s.selected && !s.pending;
  const bool own   = s.selected && s.own;
  const bool lead  = s.lead;
  // Without a selection the stored category is ignored.
  const uint32_t c = s.selected ? s.category : 0;
  switch (button) {
    case GUILD_BTN_REMOVE: {
      const bool shown = lead && !own && c != GUILD_ALLIANCE_INVITED;
      return {shown, shown && ready};
    }
    case GUILD_BTN_LEAVE_ALLIANCE: {
      const bool shown = own && s.ownRank == GUILD_RANK_LEADER;
      // The guild that leads the alliance still sees the button, but disabled.
      return {shown, shown && ready && c != GUILD_ALLIANCE_LEADS};
    }
    case GUILD_BTN_LEAVE_HALL:
      return {own, own && ready};
    case GUILD_BTN_CANCEL_INVITE: {
      const bool shown = lead && c == GUILD_ALLIANCE_INVITED;
      return {shown, shown && ready};
    }
    case GUILD_BTN_TRAVEL: {
      // With nothing selected, own is false, so the button stays visible but disabled.
      const bool shown = !(own && s.hallButton);
      return {shown, shown && ready && s.selectedStatus >= 40 && c != GUILD_ALLIANCE_INVITED};
    }
    default:
      return {false, false};
  }
}

uint32_t GuildAllianceCategoryTitle(uint32_t category) {
  switch (category) {
    case GUILD_ALLIANCE_INVITED: return 506;
    case GUILD_ALLIANCE_MEMBER: return 505;
    case GUILD_ALLIANCE_LEADS: return 504;
    default: return 0;
  }
}

GuildHeaderText GuildAllianceHeader(uint32_t category, uint32_t count) {
  const uint32_t title = GuildAllianceCategoryTitle(category);
  // A single guild gets the bare title. Three members give {33692, 505, 3, 0, 1}.
  if (count > 1 && title)
    return {33692, title, count, 0, 1};
  return {title, title, 0, 0, 0};
}

// The first obstacle found decides the note. 514 is returned exactly when GuildAllianceEditor is
// true, so the conditions of both must change together.
uint32_t GuildAllianceNote(bool lead, const GuildOwnView& own) {
  if (own.observing)
    return 0;
  if (!lead)
    return 33164;
  if (own.status < 20)
    return 33165;
  if (own.faction == 4)
    return 33162;
  return 514;
}

bool GuildAllianceEditor(bool lead, const GuildOwnView& own) {
  return !own.observing && lead && own.status >= 20 && own.faction != 4;
}

// ---- invitations

const GuildInviteDef& GuildInviteGetDef(uint32_t kind) {
  ASSERTMSG(kind < GUILD_INVITE_EDIT_KINDS, "(unsigned)inviteType < arrsize(s_inviteDef)");
  return kInviteDef[kind];
}

GuildInviteStep GuildInviteStepFor(uint32_t kind, uint32_t gold) {
  const GuildInviteDef& d = GuildInviteGetDef(kind);
  // Having exactly the cost is enough.
  if (gold < d.cost)
    return GUILD_INVITE_LACKS_GOLD;
  // A confirmation needs both a price and a text; otherwise the invitation goes out at once.
  if (d.cost == 0 || d.confirmText == 0)
    return GUILD_INVITE_SEND;
  return GUILD_INVITE_CONFIRM;
}

GuildInviteLeft GuildInviteTimeLeft(uint32_t minutesWhenReceived, uint32_t receiptMs, uint32_t nowMs) {
  const uint64_t elapsed   = (uint64_t)minutesWhenReceived + GuildElapsedMs(nowMs, receiptMs) / 60000;
  // Tested before subtracting, because an expired invitation would wrap the unsigned result to a
  // huge time.
  const uint32_t remaining = elapsed >= GUILD_GUEST_MINUTES ? 0 : GUILD_GUEST_MINUTES - (uint32_t)elapsed;
  // Hours round up and replace the minutes: 61 minutes left show as 2 hours, 60 as 1 hour, 59 as
  // 59 minutes. An expired invitation shows 0 minutes with text 520.
  const uint32_t hours     = remaining >= 60 ? (remaining + 59) / 60 : 0;
  const uint32_t minutes   = hours ? 0 : remaining;
  return {hours, minutes, hours ? 519u : 520u};
}

GuildInviteListButtons GuildInviteListButtonsFor(const GuildInviteListState& s) {
  bool mayAccept = false, mayDecline = false;
  switch (s.kind) {
    case GUILD_INVITE_ALLIANCE:
      mayAccept = mayDecline = s.ownRank == GUILD_RANK_LEADER;
      break;
    case GUILD_INVITE_GUEST:
      // Guest invitations can be accepted but never declined, hence the accept-only form below.
      mayAccept = s.world != GUILD_WORLD_NO_GUEST;
      break;
    case GUILD_INVITE_MEMBERSHIP:
      mayAccept = mayDecline = true;
      break;
    default:
      break;
  }
  GuildInviteListButtons b;
  // A pending accept blocks further accepts but leaves declining other entries possible.
  b.accept  = {mayAccept, mayAccept && s.selected && !s.entryPending && !s.acceptPending};
  b.decline = {mayDecline, mayDecline && s.selected && !s.entryPending};
  // Chosen by what is permitted, not by what is enabled, so the layout does not change with the
  // selection. Testing decline first works because the kinds that permit it permit accepting on
  // the same terms.
  b.form    = mayDecline  ? "GuildInvitationList-AcceptDecline"
              : mayAccept ? "GuildInvitationList-Accept"
                          : "GuildInvitationList";
  return b;
}

uint32_t GuildInviteListHeader(uint32_t kind) {
  return kind == GUILD_INVITE_ALLIANCE ? 517 : kind == GUILD_INVITE_GUEST ? 530 : 27727;
}
uint32_t GuildInviteAcceptCaption(uint32_t kind) { return kind == GUILD_INVITE_GUEST ? 518 : 528; }
uint32_t GuildInviteAcceptTransaction(uint32_t kind) {
  // Accepting as a guest has no transaction row: GuildTransactionGetRow returns null for
  // TRANSACTION_NONE, so callers must handle this kind separately.
  if (kind == GUILD_INVITE_GUEST)
    return TRANSACTION_NONE;
  return kind == GUILD_INVITE_MEMBERSHIP ? TRANSACTION_ACCEPT_MEMBER_INVITE : TRANSACTION_ACCEPT_INVITE;
}
uint32_t GuildInviteDeclineTransaction(uint32_t kind) {
  return kind == GUILD_INVITE_MEMBERSHIP ? TRANSACTION_DECLINE_MEMBER_INVITE : TRANSACTION_DECLINE_INVITE;
}

// ---- pages

bool GuildTravelShown(uint32_t world, uint32_t ownStatus) { return world != 1 && ownStatus >= 40; }
bool GuildInOwnHall(uint32_t missionKind, bool ownGuildFlag4) { return missionKind == 4 && !ownGuildFlag4; }
