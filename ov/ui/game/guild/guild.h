#pragma once
// The guild window's rules that need no frame: the window's saved state
// (`GuildContext`), the transaction table with its outcome texts, the
// roster's member order with its time units, the category texts and notes,
// the line menus per rank, the alliance page's buttons, the invitation lists'
// buttons and editors, and the guest invitation's countdown. Member, guild
// and invitation records are the guild client's (server data): every rule
// takes plain values and never trusts them to be in range.
#include <cstdint>

// ---- the window's saved state, kept with the game UI context

struct GuildContext {
  uint32_t selectedPage;        // 0..3, the tab chosen last
  uint32_t collapsedAlliance;   // bit n: alliance category n collapsed
  uint32_t collapsedMembers;    // bit n: roster category of rank n collapsed
};

// Called by the game UI context when it is created, destroyed and reset.
void          GuildContextCreate();
void          GuildContextDestroy();
void          GuildContextReset();
GuildContext* GuildContextGet();  // asserts the context exists

enum : uint32_t { GUILD_PAGES = 4 };

// ---- transactions

enum GuildTransactionType : uint32_t {
  TRANSACTION_NONE                 = 0,
  TRANSACTION_DEMOTE               = 1,
  TRANSACTION_MAKE_LEADER          = 2,
  TRANSACTION_LEADER_LEAVE         = 3,
  TRANSACTION_ACCEPT_INVITE        = 4,
  TRANSACTION_ACCEPT_MEMBER_INVITE = 5,
  TRANSACTION_INVITE_GUILD         = 6,
  TRANSACTION_DECLINE_INVITE       = 7,
  TRANSACTION_DECLINE_MEMBER_INVITE = 8,
  TRANSACTION_INVITE_GUEST         = 9,
  TRANSACTION_INVITE_MEMBER        = 10,
  TRANSACTION_REMOVE_GUEST         = 11,
  TRANSACTION_REMOVE_GUILD         = 12,
  TRANSACTION_REMOVE_MEMBER        = 13,
  TRANSACTION_LEAVE_ALLIANCE       = 14,
  TRANSACTION_LEAVE                = 15,
  TRANSACTION_PROMOTE              = 16,
  TRANSACTION_CANCEL_GUILD_INVITE  = 17,
  TRANSACTION_CANCEL_MEMBER_INVITE = 18,
  TRANSACTIONS                     = 19,
  // A roster menu's private chat: no transaction.
  GUILD_MENU_PRIVATE_CHAT = 19,
};

enum GuildOperand : uint32_t { GUILD_OPERAND_NONE = 0, GUILD_OPERAND_NAME = 1, GUILD_OPERAND_INDEX = 2 };

struct GuildTransactionRow {
  uint32_t request;        // the guild message the request sends
  uint32_t kind;           // the kind of requests 179 and 189, else 0
  GuildOperand operand;
  uint32_t successText;    // posted to the chat log on result 0
  uint32_t errorNameText;  // names the action in the generic error text
};
// Null for a type outside 1..18.
const GuildTransactionRow* GuildTransactionGetRow(uint32_t type);

enum : uint32_t {
  GUILD_RESULT_OK        = 0,
  GUILD_TEXT_GENERIC_ERROR = 617,
  GUILD_TEXT_ERROR_CODE11  = 71292,
  GUILD_SOUND_JOINED       = 134892,  // archive file of the membership accepted
  GUILD_CHAT_CHANNEL       = 10,
};

// The error box of a failed transaction: a specific text (the display name
// as parameter 7), or the generic text 617 {10: the type's error name text,
// 8: display name, 1: the code}.
struct GuildErrorText {
  uint32_t textId;
  bool     generic;
};
// A type outside 1..18 takes the default row.
GuildErrorText GuildTransactionErrorText(uint32_t type, uint32_t code);

// The pending transactions of the window: ids from 1, never reused while the
// manager lives; a finished record is replaced by the last one.
enum : uint32_t { GUILD_DISPLAY_NAME_CHARS = 32 };
struct GuildTransaction {
  uint32_t type;
  uint32_t id;
  wchar_t  displayName[GUILD_DISPLAY_NAME_CHARS];
};

// ---- times

// Milliseconds from `thenMs` to `nowMs` on the wrapping millisecond clock:
// the signed difference, and 0 when `thenMs` lies after `nowMs`.
uint32_t GuildElapsedMs(uint32_t nowMs, uint32_t thenMs);

enum : uint32_t {
  GUILD_TIME_SECONDS = 0, GUILD_TIME_MINUTES = 1, GUILD_TIME_HOURS = 2, GUILD_TIME_DAYS = 3,
  GUILD_TIME_WEEKS = 4, GUILD_TIME_MONTHS = 5, GUILD_TIME_YEARS = 6,
};
struct GuildTimeSpan {
  uint32_t unit;   // GUILD_TIME_*
  uint32_t count;  // whole units, at most 0xFFFFFFFF
};
GuildTimeSpan GuildTimeSplit(uint64_t seconds);

// What the roster compares and shows of a member.
struct GuildMemberTimes {
  const wchar_t* shownName;      // never null
  uint32_t       onlineStatus;   // 0 offline, 1..3 online states
  uint32_t       minutesOffline; // when received; 0: no last-seen time
  uint32_t       receiptMs;      // TimeGetMs when received
};
// Seconds since the member was last seen, in 64 bits (minutes x 60 of old
// records do not fit 32).
uint64_t GuildMemberOfflineSeconds(const GuildMemberTimes& m, uint32_t nowMs);
// Whether `a` sorts after `b` in a roster category.
bool GuildMemberSortsAfter(const GuildMemberTimes& a, const GuildMemberTimes& b, uint32_t nowMs);

// The status text of a member: online state's text, or the time since it was
// last seen (unit and count; text 1635), or 493 without a last-seen time.
enum : uint32_t { GUILD_STATUS_TEXT_TIME = 1635, GUILD_COLOR_ONLINE = 0xFFFFEAB8, GUILD_COLOR_OFFLINE = 0xFFA0A0A0 };
uint32_t GuildOnlineStatusText(uint32_t onlineStatus);  // 0..3, others as 0
struct GuildMemberStatus {
  uint32_t      textId;  // GUILD_STATUS_TEXT_TIME: the span below
  GuildTimeSpan span;    // offline without a time: unit 1, count 0
  uint32_t      color;
};
GuildMemberStatus GuildMemberStatusOf(const GuildMemberTimes& m, uint32_t nowMs);

// Packed dates: days since 1900-01-01 in the low 16 bits, minute of the day
// in the high 16 bits (minutes past the day's end count on into the next).
uint64_t GuildPackedDateToFileTime(uint32_t packed);

// ---- roster categories

enum : uint32_t {
  GUILD_RANK_NONE = 0, GUILD_RANK_INVITED = 1, GUILD_RANK_GUEST = 2, GUILD_RANK_MEMBER = 3,
  GUILD_RANK_OFFICER = 4, GUILD_RANK_LEADER = 5,
};
uint32_t GuildCategorySortPosition(uint32_t rank);  // 0..5
uint32_t GuildCategoryTitle(uint32_t rank);          // 0: none
// The header: the title alone {textId = title}, or 33692 {10: title, 1:
// total} for the invited, or 35880 {10: title, 1: online, 2: total}.
struct GuildHeaderText {
  uint32_t textId;
  uint32_t title;
  uint32_t first, second;  // number parameters 1 and 2 (unused ones 0)
  uint32_t numbers;        // 0, 1 or 2 number parameters
};
GuildHeaderText GuildCategoryHeader(uint32_t rank, uint32_t total, uint32_t online);

// The own guild as the roster, alliance and invitations see it.
struct GuildOwnView {
  uint32_t rank;       // own rank 0..5
  uint32_t status;     // own guild's status value
  uint32_t faction;    // own guild's faction (4 none)
  bool     observing;
};
// The note of the invited (1) and guest (2) categories, 0 for none.
uint32_t GuildRosterNote(uint32_t categoryRank, const GuildOwnView& own);
// The invitation editor kind under a category: 2 membership (invited), 1
// guest (guests), -1 none.
int32_t GuildRosterEditorKind(uint32_t categoryRank, const GuildOwnView& own);
// The may-invite flag of the members list.
bool GuildRosterMayInvite(const GuildOwnView& own);

// ---- a member line's menu

struct GuildMenuInput {
  bool     ownLine;          // the player's own line
  uint32_t ownRank;
  uint32_t memberRank;
  bool     memberOnline;
  bool     allianceLeader;   // GuildCliIsAllianceLeader
  bool     allianceHasOthers;  // the alliance holds another guild than the own
  uint32_t fullMembers;      // members of rank 3 to 5
};
enum : uint32_t { GUILD_MENU_ITEMS_MAX = 6 };
struct GuildMenuItem {
  uint32_t type;     // GuildTransactionType or GUILD_MENU_PRIVATE_CHAT
  uint32_t textId;
  uint32_t group;
  bool     enabled;
  bool     ownGuildName;  // parameter 7 = the own guild's name
  bool     shownName;     // parameter 7 = the member's shown name
};
// Fills `items` (GUILD_MENU_ITEMS_MAX), returns the count.
uint32_t GuildMenuBuild(const GuildMenuInput& in, GuildMenuItem* items);
bool     GuildMenuButtonEnabled(const GuildMenuInput& in);
// The question of a chosen item's confirmation; 0 when the item acts at once.
uint32_t GuildMenuConfirmText(uint32_t type);
bool     GuildMenuConfirmNamesMember(uint32_t type);  // parameter 7 = shown name

// ---- the alliance page

enum : uint32_t {
  GUILD_ALLIANCE_INVITED = 1, GUILD_ALLIANCE_MEMBER = 2, GUILD_ALLIANCE_LEADS = 3,
  GUILD_BTN_REMOVE = 3, GUILD_BTN_LEAVE_ALLIANCE = 4, GUILD_BTN_LEAVE_HALL = 5,
  GUILD_BTN_CANCEL_INVITE = 6, GUILD_BTN_TRAVEL = 7,
};
struct GuildAllianceState {
  bool     selected;         // a guild is selected
  bool     pending;          // a transaction is pending
  bool     own;              // the selected guild is the own one
  bool     lead;             // GuildCliIsAllianceLeader
  uint32_t ownRank;
  uint32_t category;         // the selected guild's alliance category
  uint32_t selectedStatus;   // the selected guild's status value
  bool     hallButton;       // button 5 exists (the player is in the own hall)
};
struct GuildButtonState {
  bool shown, enabled;
};
// Buttons 3..7; other codes are hidden.
GuildButtonState GuildAllianceButton(uint32_t button, const GuildAllianceState& s);
uint32_t GuildAllianceCategoryTitle(uint32_t category);  // 0 for none
// The alliance category header: title alone, or 33692 {10: title, 1: count}.
GuildHeaderText GuildAllianceHeader(uint32_t category, uint32_t count);
// The invited category's note (0 none) and whether its editor is there.
uint32_t GuildAllianceNote(bool lead, const GuildOwnView& own);
bool     GuildAllianceEditor(bool lead, const GuildOwnView& own);

// ---- invitations

enum : uint32_t {
  GUILD_INVITE_ALLIANCE = 0, GUILD_INVITE_GUEST = 1, GUILD_INVITE_MEMBERSHIP = 2,
  GUILD_INVITE_EDIT_KINDS = 3,
  GUILD_GUEST_MINUTES = 480,
  GUILD_WORLD_NO_GUEST = 1,  // the world where guest invitations cannot be taken
};
struct GuildInviteDef {
  uint32_t cost;           // gold
  uint32_t lackText;       // not enough gold
  uint32_t nameChars;      // the edit box's buffer characters
  uint32_t hintText;       // 0 none
  uint32_t transaction;
  uint32_t confirmText;
};
// Asserts the kind is below GUILD_INVITE_EDIT_KINDS.
const GuildInviteDef& GuildInviteGetDef(uint32_t kind);

// What an invitation editor does when "invite" is clicked.
enum GuildInviteStep : uint32_t { GUILD_INVITE_LACKS_GOLD = 0, GUILD_INVITE_SEND = 1, GUILD_INVITE_CONFIRM = 2 };
GuildInviteStep GuildInviteStepFor(uint32_t kind, uint32_t gold);

// A guest invitation's time left, in hours or in minutes (one of them 0).
struct GuildInviteLeft {
  uint32_t hours, minutes;
  uint32_t textId;  // 519 {1: hours} or 520 {1: minutes}
};
GuildInviteLeft GuildInviteTimeLeft(uint32_t minutesWhenReceived, uint32_t receiptMs, uint32_t nowMs);

// The accept and decline buttons of an invitation list.
struct GuildInviteListState {
  uint32_t kind;
  uint32_t ownRank;
  uint32_t world;           // of the map the player's character stands on
  bool     selected;        // an entry is selected
  bool     entryPending;    // a transaction is pending on the selected entry
  bool     acceptPending;   // the list's accept is pending
};
struct GuildInviteListButtons {
  GuildButtonState accept, decline;
  const char*      form;  // "GuildInvitationList", "-Accept" or "-AcceptDecline"
};
GuildInviteListButtons GuildInviteListButtonsFor(const GuildInviteListState& s);
uint32_t GuildInviteListHeader(uint32_t kind);  // 517, 530, 27727
uint32_t GuildInviteAcceptCaption(uint32_t kind);  // 518 for guests, else 528
// The transaction of accepting / declining an invitation of the kind; 0 when
// accepting starts none (a guest invitation travels).
uint32_t GuildInviteAcceptTransaction(uint32_t kind);
uint32_t GuildInviteDeclineTransaction(uint32_t kind);

// ---- the guild pages

// The travel button's presence, and whether the player stands in the own
// guild hall (caption 512: leave; else 511: travel).
bool GuildTravelShown(uint32_t world, uint32_t ownStatus);
bool GuildInOwnHall(uint32_t missionKind, bool ownGuildFlag4);
