// The guild and account services' rules that need no frame (vnguild.h).
#include "ov/ui/game/vendor/vnguild.h"

#include <algorithm>
#include <cwchar>

#include "base/rtl/log.h"
#include "base/rtl/rand.h"

namespace {

// Decides what the vendor's guild and account panes offer, enable and explain: service texts and
// prices, faction eligibility, tabard editing and the list of character names. The functions work
// on values the caller passes in and keep no state between calls, so a pane asks again whenever
// gold, guild or selection changes. A tabard takes three shapes here: a ConstTabard, seven words
// in a fixed order for checking and comparing, and a colour id with a brightness per part. The
// conversions between them must agree on their orders.
constexpr VnGuildService kServices[GUILD_SERVICES] = {
    {0, 0, VN_GUILD_NO_ICON}, {986, 987, 0},   {988, 989, 1},    {990, 991, 2},    {992, 993, 3},
    {994, 995, 4},            {996, 997, 5},   {998, 999, 6},    {1000, 1001, 7},  {1002, 1003, 8},
    {1004, 1005, 9},          {1006, 1007, 10}, {79112, 79113, 13}, {79114, 79115, 11}, {79116, 79117, 12},
};

// Indexed by faction 0 or 1. There are just two rows, so both readers below bound the faction
// before indexing.
constexpr VnFactionRow kFactions[2] = {
    {1, 3, 1012, 1011, 1013, 1014, 1015, 1016, 1017, 1021, 1020},
    {3, 1, 1018, 31190, 31191, 31192, 31193, 31194, 31195, 1022, 1019},
};

// The brightness alone is already a valid packed colour, because colour id 0 leaves the upper four
// bits clear: 0 << 4 | 8 is 8.
constexpr uint32_t kDefaultColor = VN_TABARD_DEFAULT_BRIGHTNESS;  // colour 0 at brightness 8

// Stops at VN_NAME_CHARS even when no terminator has been met, so a longer name is cut and nothing
// beyond that many characters is read.
size_t NameLength(const wchar_t* name) {
  size_t n = 0;
  while (n < VN_NAME_CHARS && name[n])
    ++n;
  return n;
}

}  // namespace

VnGuildService VnGuildServiceGet(uint32_t service) {
  return service < GUILD_SERVICES ? kServices[service] : VnGuildService{0, 0, VN_GUILD_NO_ICON};
}

// A service number past the table costs 0, so a caller must reject such a number itself and not
// read 0 as free; VnGuildBuyButton does so before asking.
uint32_t VnGuildServiceCost(uint32_t service) {
  if (service >= GUILD_SERVICES)
    return 0;
  uint32_t price = 0, price2 = 0;
  ConstGuildGetService(service, &price, &price2);
  return price;
}

// Logs the whole mask as received, then returns it with the unknown bits cleared, so known
// services in the same mask are still offered.
uint32_t VnGuildServiceMask(uint32_t mask, const char* what) {
  if (mask & ~VN_GUILD_SERVICE_MASK)
    LogMsg(2, "Vendor: the %s services 0x%08X name services past 14, ignored", what, mask);
  return mask & VN_GUILD_SERVICE_MASK;
}

// Fills services in ascending order and returns how many were written; the entries after that are
// left untouched. Mask 0x16 has bits 1, 2 and 4 set, so the list is 1, 2, 4 and the result is 3.
uint32_t VnGuildServiceList(uint32_t mask, uint32_t services[GUILD_SERVICES]) {
  uint32_t count = 0;
  for (uint32_t s = 0; s < GUILD_SERVICES; ++s)
    if (mask & (1u << s))
      services[count++] = s;
  return count;
}

// The checks run in order and the first that fails picks the text. A pending value below
// GUILD_SERVICES means a purchase is under way, so callers need a value outside that range for
// "none". An owned service is reported as owned even if the gold is short too. With a cost of 500
// and 300 gold, the button is off and the missing 200 is returned for the text.
VnGuildBuyState VnGuildBuyButton(uint32_t pending, uint32_t selection, uint32_t ownedMask, uint32_t gold) {
  if (pending < GUILD_SERVICES || selection >= GUILD_SERVICES)
    return {false, 0, 0};
  if (ownedMask & (1u << selection))
    return {false, VN_TEXT_SERVICE_OWNED, 0};
  const uint32_t cost = VnGuildServiceCost(selection);
  if (gold < cost)
    return {false, VN_TEXT_SERVICE_SHORT, cost - gold};
  return {true, 0, 0};
}

// Returns null for a faction other than 0 or 1, so the caller has to test the result.
const VnFactionRow* VnFactionRowGet(uint32_t faction) {
  if (faction < 2)
    return &kFactions[faction];
  LogMsg(2, "Vendor: a faction service of faction %u, nothing offered", faction);
  return nullptr;
}

uint32_t VnFactionFavoured(uint32_t stat1, uint32_t stat3) {
  if (stat1 > stat3)
    return 0;
  if (stat3 > stat1)
    return 1;
  return VN_FACTION_EITHER;
}

// Eligibility needs a guild, a matching alliance faction, and a favoured faction that is this one
// or a tie; able also needs VN_FACTION_POINTS.
VnFactionState VnFactionStateGet(uint32_t faction, const VnFactionInput& in) {
  const VnFactionRow& row = kFactions[faction < 2 ? faction : 0];
  const uint32_t favoured = VnFactionFavoured(in.stat1, in.stat3);
  const uint32_t points = faction == 0 ? in.stat1 : in.stat3;
  VnFactionState s{};
  s.eligible = in.hasGuild && (favoured == faction || favoured == VN_FACTION_EITHER) &&
               in.allianceFaction == faction;
  s.able = s.eligible && points >= VN_FACTION_POINTS;
  // The description names the first obstacle in this order: other side favoured, no guild, wrong
  // alliance, too few points. The points texts split at VN_FACTION_LOW, and exactly
  // VN_FACTION_POINTS already counts as able, matching the >= used for s.able.
  if (favoured != faction && favoured != VN_FACTION_EITHER)
    s.desc = row.descOther;
  else if (!in.hasGuild)
    s.desc = row.descNoGuild;
  else if (in.allianceFaction != faction)
    s.desc = row.descAlliance;
  else if (points < VN_FACTION_LOW)
    s.desc = row.descLow;
  else if (points < VN_FACTION_POINTS)
    s.desc = row.descMid;
  else
    s.desc = row.descAble;
  return s;
}

// An empty or null name never matches, so an empty typed box cannot confirm a missing name. The
// comparison is case-sensitive and ignores anything after VN_NAME_CHARS characters.
bool VnNameMatches(const wchar_t* typed, const wchar_t* name) {
  if (!typed || !name || !name[0])
    return false;
  return std::wcsncmp(typed, name, VN_NAME_CHARS) == 0;
}

bool VnGuildRegisterEnabled(bool hasGuild, uint32_t gold, uint32_t price, bool nameAndTagValid) {
  return !hasGuild && gold >= price && nameAndTagValid;
}

// Colour id in the upper four bits, brightness in the lower four, each masked so that neither
// spills into the other. Colour 3 at brightness 8 gives 3 << 4 | 8 = 56.
uint32_t VnTabardPack(const VnTabardPart& part) { return (part.colorId & 15) << 4 | (part.brightness & 15); }

// This word order is shared by VnTabardFromWords, the limits in VnTabardCheck and the words the
// tabard pane sends, so a change here has to be made in all of them.
void VnTabardToWords(const ConstTabard& t, uint32_t words[VN_TABARD_WORDS]) {
  words[0] = t.baseColor;
  words[1] = t.trimColor;
  words[2] = t.emblemColor;
  words[3] = t.pattern;
  words[4] = t.trim;
  words[5] = t.emblem;
  words[6] = t.overlayKind;
}

void VnTabardFromWords(const uint32_t words[VN_TABARD_WORDS], ConstTabard* t) {
  *t = {words[0], words[1], words[2], words[3], words[4], words[5], words[6]};
}

// Replaces each bad word separately and keeps the good ones; the result is true only if nothing
// was replaced. Word 6 has no limit here and passes through as it came.
bool VnTabardCheck(const ConstTabard& in, ConstTabard* out) {
  uint32_t w[VN_TABARD_WORDS];
  VnTabardToWords(in, w);
  const uint32_t limit[6] = {256, 256, 256, GUILD_CAPE_PATTERNS, GUILD_CAPE_TRIMS, GUILD_EMBLEMS_VALID};
  const uint32_t fallback[6] = {kDefaultColor, kDefaultColor, kDefaultColor, 0, 0, VN_EMBLEM_NONE};
  bool whole = true;
  for (int i = 0; i < 6; ++i) {
    if (w[i] >= limit[i]) {
      LogMsg(2, "Vendor: the guild's tabard has word %d = %u out of range, default taken", i, w[i]);
      w[i] = fallback[i];
      whole = false;
    }
  }
  VnTabardFromWords(w, out);
  return whole;
}

// Null gives every part colour 0 at the default brightness. Otherwise a word of 256 or more takes
// the default colour without a log line, and the rest are split: 90 becomes colour 5 and
// brightness 10.
void VnTabardColorsTake(const ConstTabard* t, VnTabardColors* c) {
  if (!t) {
    for (VnTabardPart& p : c->part)
      p = {0, VN_TABARD_DEFAULT_BRIGHTNESS};
    return;
  }
  // Parts run base, emblem, trim, while the tabard's words run base, trim, emblem.
  // VnTabardColorsWrite uses the same part order, so swapping it in one place alone would exchange
  // the emblem and trim colours.
  const uint32_t words[3] = {t->baseColor, t->emblemColor, t->trimColor};
  for (int i = 0; i < 3; ++i) {
    const uint32_t w = words[i] < 256 ? words[i] : kDefaultColor;
    c->part[i] = {w >> 4, w & 15};
  }
}

void VnTabardColorsWrite(const VnTabardColors& c, ConstTabard* t) {
  t->baseColor = VnTabardPack(c.part[0]);
  t->emblemColor = VnTabardPack(c.part[1]);
  t->trimColor = VnTabardPack(c.part[2]);
}

void VnTabardColorsRoll(VnTabardColors* c) {
  for (VnTabardPart& p : c->part) {
    p.brightness = RandGet() & 15;
    p.colorId = RandGet() & 15;
  }
}

// The small arrows treat pattern and variation as one two-digit counter, with the variation as the
// low digit; the large arrows change the pattern and keep the variation. Both wrap, so a small
// step left from pattern 0, variation 0 lands on the last variation of the last pattern.
// Out-of-range input counts as 0 before the step.
void VnPatternStep(VnPatternButton button, uint32_t* pattern, uint32_t* variation) {
  uint32_t p = *pattern < GUILD_CAPE_PATTERNS ? *pattern : 0;
  uint32_t v = *variation < GUILD_CAPE_TRIMS ? *variation : 0;
  switch (button) {
    case VN_PATTERN_LEFT_LARGE:
      p = p ? p - 1 : GUILD_CAPE_PATTERNS - 1;
      break;
    case VN_PATTERN_LEFT:
      if (v) {
        --v;
      } else {
        v = GUILD_CAPE_TRIMS - 1;
        p = p ? p - 1 : GUILD_CAPE_PATTERNS - 1;
      }
      break;
    case VN_PATTERN_RIGHT:
      if (v + 1 < GUILD_CAPE_TRIMS) {
        ++v;
      } else {
        v = 0;
        p = (p + 1) % GUILD_CAPE_PATTERNS;
      }
      break;
    case VN_PATTERN_RIGHT_LARGE:
      p = (p + 1) % GUILD_CAPE_PATTERNS;
      break;
  }
  *pattern = p;
  *variation = v;
}

void VnPatternRoll(uint32_t* pattern, uint32_t* variation) {
  *pattern = RandGet() % GUILD_CAPE_PATTERNS;
  *variation = RandGet() % GUILD_CAPE_TRIMS;
}

// A draw equal to the current emblem moves on to the next one, wrapping at the end, so that
// pressing random visibly changes the emblem.
uint32_t VnEmblemRoll(uint32_t current) {
  uint32_t e = RandGet() % GUILD_EMBLEMS_VALID;
  if (e == current)
    e = (e + 1) % GUILD_EMBLEMS_VALID;
  return e;
}

// The first count / 2 entries fill row 0 and the rest row 1. With 5 emblems, indexes 0 and 1 go on
// top, and 2, 3 and 4 take columns 0 to 2 below.
void VnEmblemPlace(uint32_t index, uint32_t count, uint32_t* column, uint32_t* row) {
  const uint32_t top = count / 2;
  if (index < top) {
    *column = index;
    *row = 0;
  } else {
    *column = index - top;
    *row = 1;
  }
}

void VnEmblemMeasure(uint32_t count, uint32_t* columns, uint32_t* rows) {
  *columns = count - count / 2;  // the lower row is never the narrower
  *rows = count ? 2 : 0;
}

// The button needs a guild, enough gold, the leader's rank, no request in flight and a valid
// emblem.
bool VnTabardAcceptEnabled(const VnTabardAcceptInput& in, const ConstTabard& working) {
  if (in.issued || !in.hasGuild || in.gold < in.price || in.rank != VN_GUILD_LEADER_RANK)
    return false;
  if (working.emblem >= GUILD_EMBLEMS_VALID)
    return false;
  // A guild without a tabard may send any valid design. Otherwise at least one of the seven words
  // must differ, so nobody pays for the cape the guild already has.
  if (!in.current)
    return true;
  uint32_t a[VN_TABARD_WORDS], b[VN_TABARD_WORDS];
  VnTabardToWords(working, a);
  VnTabardToWords(*in.current, b);
  for (uint32_t i = 0; i < VN_TABARD_WORDS; ++i)
    if (a[i] != b[i])
      return true;
  return false;
}

// Compares only as many characters as the shorter name has, so "Ann" and "Anna" give 0.
int VnAcctNameOrder(const wchar_t* a, const wchar_t* b) {
  const size_t n = std::min(std::wcslen(a), std::wcslen(b));
  return std::wcsncmp(a, b, n);
}

uint32_t VnAcctNameList(const VnAcctSummary* summaries, uint32_t count, const wchar_t* accountName,
                        const wchar_t* playerName, VnAcctName names[VN_ACCT_MAX_NAMES]) {
  const bool hasAccount = accountName && accountName[0];
  uint32_t n = 0;
  auto add = [&](uint32_t code, const wchar_t* name) {
    // The entry's name needs room for VN_NAME_CHARS characters and the terminator written after
    // them.
    VnAcctName& e = names[n++];
    e.code = code;
    const size_t len = NameLength(name);
    std::wmemcpy(e.name, name, len);
    e.name[len] = 0;
    e.current = hasAccount && std::wcsncmp(e.name, accountName, VN_NAME_CHARS) == 0;
  };
  uint32_t i = 0;
  for (; i < count; ++i) {
    if (summaries[i].firstWord != 0 || !summaries[i].name)
      continue;
    // One slot is held back for the player's own name, which is added after the loop if the
    // summaries did not contain it.
    if (n == VN_ACCT_MAX_NAMES - 1) {
      LogMsg(2, "Vendor: more than %u characters, the rest not listed", VN_ACCT_MAX_NAMES - 1);
      break;
    }
    add(i, summaries[i].name);
  }
  if (playerName && playerName[0]) {
    bool listed = false;
    for (uint32_t k = 0; k < n && !listed; ++k)
      listed = std::wcsncmp(names[k].name, playerName, VN_NAME_CHARS) == 0;
    // The code is normally the index into summaries. An added player gets count, which no summary
    // can have, so the two stay distinguishable after sorting.
    if (!listed)
      add(count, playerName);
  }
  // Insertion sort: an entry moves before the ones that compare greater.
  for (uint32_t k = 1; k < n; ++k) {
    const VnAcctName e = names[k];
    uint32_t j = k;
    // Strictly greater, so an entry never passes one that compares equal.
    while (j > 0 && VnAcctNameOrder(names[j - 1].name, e.name) > 0) {
      names[j] = names[j - 1];
      --j;
    }
    names[j] = e;
  }
  return n;
}

// With no account name set yet, any selection will do; otherwise the selected name must differ
// from the current one.
bool VnAcctNameSetEnabled(bool confirming, bool issued, const wchar_t* selected, const wchar_t* accountName) {
  if (confirming || issued || !selected)
    return false;
  if (!accountName || !accountName[0])
    return true;
  return std::wcsncmp(selected, accountName, VN_NAME_CHARS) != 0;
}
