#pragma once
// The guild and account services' rules that need no frame: the guild
// services a vendor offers and the buy button's state, the faction pane's
// rows and descriptions, the registration button, the tabard record's
// packing, checking, picker stepping and rolls, the accept button, and the
// account names' list and order.

#include <cstddef>
#include <cstdint>

#include "ov/const/const.h"

// ---- guild services ----

// The service record's masks keep bits 0..14; higher bits are logged and dropped.
constexpr uint32_t VN_GUILD_SERVICE_MASK = (1u << GUILD_SERVICES) - 1;

struct VnGuildService {
  uint32_t name;  // text ids, 0: none
  uint32_t desc;
  uint32_t icon;  // image of the icon list, VN_GUILD_NO_ICON: none
};
constexpr uint32_t VN_GUILD_NO_ICON = 0xFFFFFFFF;

// The service's texts and icon; service 15 and above have none.
VnGuildService VnGuildServiceGet(uint32_t service);
// The service's gold cost; 0 for 15 and above.
uint32_t VnGuildServiceCost(uint32_t service);
// A server's mask with only the services' bits; `what` names it in the log.
uint32_t VnGuildServiceMask(uint32_t mask, const char* what);
// The services of a mask, lowest first; returns their count (at most 15).
uint32_t VnGuildServiceList(uint32_t mask, uint32_t services[GUILD_SERVICES]);

// The buy button: enabled, or its tooltip (0: none) with the service name as
// parameter 10 and, for text 983, the shortfall's gold text as 11.
enum : uint32_t { VN_TEXT_SERVICE_OWNED = 984, VN_TEXT_SERVICE_SHORT = 983 };
struct VnGuildBuyState {
  bool     enabled;
  uint32_t tooltip;
  uint32_t shortfall;  // gold missing, with tooltip 983
};
// `pending` and `selection` are GUILD_SERVICES for none.
VnGuildBuyState VnGuildBuyButton(uint32_t pending, uint32_t selection, uint32_t ownedMask, uint32_t gold);

// ---- the faction pane ----

enum : uint32_t {
  VN_FACTION_POINTS = 5000,   // given at once and needed to give
  VN_FACTION_LOW = 2500,      // below: the low description
  VN_FACTION_EITHER = 4,      // tied statistics favour either faction
};
struct VnFactionRow {
  uint32_t stat;       // the player's points of this faction (character stat)
  uint32_t otherStat;  // the other faction's
  uint32_t title;
  uint32_t descAble, descOther, descLow, descAlliance, descMid, descNoGuild;
  uint32_t heading, confirm;
};
// The row of faction 0 or 1; null, logged, for a server's other word.
const VnFactionRow* VnFactionRowGet(uint32_t faction);
// 0 when stat 1 exceeds stat 3, 1 the reverse, 4 when tied.
uint32_t VnFactionFavoured(uint32_t stat1, uint32_t stat3);

struct VnFactionInput {
  bool     hasGuild;
  uint32_t stat1, stat3;      // the player's points of factions 0 and 1
  uint32_t allianceFaction;   // the alliance's faction
};
struct VnFactionState {
  bool     eligible;  // the title shows
  bool     able;      // the panel and button show
  uint32_t desc;      // the description's text id
};
// The pane's state for faction 0 or 1 (the row must exist).
VnFactionState VnFactionStateGet(uint32_t faction, const VnFactionInput& in);

// Names typed as confirmation: equal over at most 20 characters, capitals
// counted; a null name (not known yet) never matches.
constexpr size_t VN_NAME_CHARS = 20;
bool VnNameMatches(const wchar_t* typed, const wchar_t* name);

// ---- registration ----

// The register button: no guild, gold at least the price, name and tag valid.
bool VnGuildRegisterEnabled(bool hasGuild, uint32_t gold, uint32_t price, bool nameAndTagValid);

// ---- the tabard ----

enum : uint32_t {
  VN_TABARD_WORDS = 7,
  VN_TABARD_DEFAULT_BRIGHTNESS = 8,
  // The emblem picker's "no emblem" (a server word out of range): nothing is
  // selected and the design cannot be sent until an emblem is chosen.
  VN_EMBLEM_NONE = GUILD_EMBLEMS_VALID,
};
struct VnTabardPart {
  uint32_t colorId;     // 0..15
  uint32_t brightness;  // 0..15
};
// The colour picker's parts: background, emblem, pattern.
struct VnTabardColors {
  VnTabardPart part[3];
};

uint32_t VnTabardPack(const VnTabardPart& part);
// The record's words in order (the guild client's names for them).
void     VnTabardToWords(const ConstTabard& tabard, uint32_t words[VN_TABARD_WORDS]);
void     VnTabardFromWords(const uint32_t words[VN_TABARD_WORDS], ConstTabard* tabard);

// The guild's current tabard as the pickers take it: a colour word from 256,
// a pattern above 8, a variation above 31 or an emblem from 172 takes the
// default (colour 0 at brightness 8, pattern 0, variation 0, no emblem),
// logged. Returns whether every word was in range.
bool VnTabardCheck(const ConstTabard& in, ConstTabard* out);

// The colour picker's parts from a (checked) record: words 0, 2, 1 give parts
// 0, 1, 2; null gives colour 0 at brightness 8 each.
void VnTabardColorsTake(const ConstTabard* tabard, VnTabardColors* colors);
// Words 0, 2, 1 from parts 0, 1, 2.
void VnTabardColorsWrite(const VnTabardColors& colors, ConstTabard* tabard);
// A roll: per part the brightness, then the colour id, each the low four
// bits of one RandGet.
void VnTabardColorsRoll(VnTabardColors* colors);

// The pattern picker's buttons.
enum VnPatternButton : uint32_t {
  VN_PATTERN_LEFT_LARGE,  // previous pattern
  VN_PATTERN_LEFT,        // previous variation, across patterns
  VN_PATTERN_RIGHT,       // next variation, across patterns
  VN_PATTERN_RIGHT_LARGE, // next pattern
};
// Steps (pattern, variation) within 0..8 and 0..31, wrapping.
void VnPatternStep(VnPatternButton button, uint32_t* pattern, uint32_t* variation);
// A roll: pattern RandGet % 9, then variation RandGet % 32.
void VnPatternRoll(uint32_t* pattern, uint32_t* variation);

// The emblem roll: RandGet % 172, the next one (wrapping) when it equals the
// current selection.
uint32_t VnEmblemRoll(uint32_t current);
// The emblem list's two rows: the first count / 2 items in the top row.
void VnEmblemPlace(uint32_t index, uint32_t count, uint32_t* column, uint32_t* row);
// Columns of the wider row, and 2 rows (none without items).
void VnEmblemMeasure(uint32_t count, uint32_t* columns, uint32_t* rows);

// The accept button: nothing issued, a guild, gold at least the price, rank 5,
// an emblem chosen, and a design differing from the current one in a word
// (always, without a current tabard).
enum : uint32_t { VN_GUILD_LEADER_RANK = 5 };
struct VnTabardAcceptInput {
  bool               issued;
  bool               hasGuild;
  uint32_t           gold, price, rank;
  const ConstTabard* current;  // null: the guild has none
};
bool VnTabardAcceptEnabled(const VnTabardAcceptInput& in, const ConstTabard& working);

// ---- account names ----

// The sort order of names: case-sensitive over the shorter length (<0, 0, >0).
int VnAcctNameOrder(const wchar_t* a, const wchar_t* b);

constexpr uint32_t VN_ACCT_MAX_NAMES = 64;
struct VnAcctName {
  uint32_t code;     // child code: the summary's index, or the next one
  bool     current;  // the account's name
  wchar_t  name[VN_NAME_CHARS + 1];
};
struct VnAcctSummary {
  uint32_t       firstWord;  // only 0 is listed
  const wchar_t* name;
};
// The names of the pane in their order: the summaries of first word 0, the
// playing character's name when none equals it (left out while it is not
// known: null or empty), sorted stably by VnAcctNameOrder. Summaries beyond
// VN_ACCT_MAX_NAMES - 1 are logged and dropped. Returns the count.
uint32_t VnAcctNameList(const VnAcctSummary* summaries, uint32_t count, const wchar_t* accountName,
                        const wchar_t* playerName, VnAcctName names[VN_ACCT_MAX_NAMES]);
// The Set button: not confirming or issued, and a selection other than the
// account's name (any selection when the account has none).
bool VnAcctNameSetEnabled(bool confirming, bool issued, const wchar_t* selected, const wchar_t* accountName);
