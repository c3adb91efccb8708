#pragma once
// The attributes window's rules that need no frame: the experience bar, the
// faction page's visibility, the titles' progress and order, the rank's
// colour and the attribute tooltip's sections. All values come from the
// server; none of them may break a bar or a sort.

#include <cstdint>
#include <vector>

// ---- experience ----
struct AttribBar {
  uint32_t maximum, value;
};
// The experience bar of the current skill-point step [start, term]: maximum
// term - start and value e - start, e held within the step (both 1 for an
// open step, term 0xFFFFFFFF).
AttribBar AttribExperienceBar(uint32_t experience, uint32_t start, uint32_t term);

// ---- faction standing ----
enum : uint32_t { ATTRIB_FACTIONS = 4, ATTRIB_FACTION_ALWAYS = 2 };
// Whether the rows of factions 0, 1 and 3 are shown: the mission's row has
// 2 in its second word, or one of statistics 2, 4 and 6 is nonzero.
bool AttribFactionOthersShown(bool missionShowsFactions, int32_t stat2, int32_t stat4, int32_t stat6);
// The shown rows in page order (faction 2 first); answers the count.
uint32_t AttribFactionRows(bool othersShown, uint32_t rows[ATTRIB_FACTIONS]);
// The first/last flags of the i-th of n shown rows.
enum : uint32_t { ATTRIB_ROW_FIRST = 1, ATTRIB_ROW_LAST = 2 };
uint32_t AttribRowFlags(uint32_t index, uint32_t count);

// ---- titles ----
// A title as the page orders and draws it: the record's words and its
// current tier.
struct AttribTitle {
  uint32_t flags;     // record word 0: bit 0 tenths; (flags & 3) = 2 points against the next tier
  uint32_t points;    // word 1
  uint32_t start;     // word 3: the current tier's start
  uint32_t next;      // word 5: the next tier's points, 0xFFFFFFFF at the top tier
  bool     numbered;  // the current tier has a number
  uint32_t number;    // its number
};
enum : uint32_t { ATTRIB_TITLE_TOP = 0xFFFFFFFF, ATTRIB_TENTHS_CAP = 1000 };
bool AttribTitleIsTop(const AttribTitle& t);
// The progress fraction 0..1: tenths min(points, 1000) / 1000, the top
// tier 1, else (points - start) / (next - start); a step of no length
// (next at or below start) counts as full.
double AttribTitleFraction(const AttribTitle& t);
// The list's compare function: true when p goes after q (top tiers first,
// then kinds, tier numbers and fractions, each higher first).
bool AttribTitleAfter(const AttribTitle& p, const AttribTitle& q);
// The bar: tenths 1000 and min(points, 1000); the top tier 1 and 1;
// otherwise next - start and points - start, held within the step (full
// for a step of no length).
AttribBar AttribTitleBar(const AttribTitle& t);

// ---- ranks ----
enum : uint32_t {
  ATTRIB_RANK_BELOW = 0xFFE65046,
  ATTRIB_RANK_ABOVE = 0xFF4BB3F6,
  ATTRIB_RANK_EQUAL = 0xFFF0F0F0,
};
uint32_t AttribRankColor(int32_t base, int32_t effective);

// ---- the attribute tooltip ----
enum : uint32_t {
  ATTRIB_TIP_LEVEL = 0x1000,
  ATTRIB_TIP_LOWER = 0x2000,
  ATTRIB_TIP_RAISE = 0x4000,
  ATTRIB_TIP_NAME  = 0,  // no section style: the name and the description
};
// One text of a section: its id and numeric parameters 1 to 3 (the
// attribute's name is parameter 10 of each but the name section's).
struct AttribTipText {
  uint32_t textId;
  int32_t  p1, p2, p3;
  bool     appended;  // follows the previous text without the line breaks
  bool operator==(const AttribTipText&) const = default;
};
struct AttribTipInput {
  int32_t base, effective, refund, cost, available;
  bool    buildLocked;  // a game map that does not allow build changes
};
enum : uint32_t {
  ATTRIB_TEXT_LEVEL         = 707,
  ATTRIB_TEXT_LEVEL_CHANGED = 708,
  ATTRIB_TEXT_LOWER         = 709,
  ATTRIB_TEXT_LOCKED        = 710,
  ATTRIB_TEXT_RAISE         = 711,
  ATTRIB_TEXT_MISSING       = 712,
};
// The texts of the sections chosen by the frame styles, in order; the
// caller puts two line breaks before each text that is not appended.
std::vector<AttribTipText> AttribTipTexts(uint32_t styles, const AttribTipInput& in);
