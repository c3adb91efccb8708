// The attributes window's rules that need no frame.
#include "ov/ui/game/attributes/attribrules.h"

// With start 2000, term 5000 and experience 2500 the result is maximum 3000 and value 500. The
// value never exceeds the maximum, and callers rely on that when they subtract one from the other.
AttribBar AttribExperienceBar(uint32_t experience, uint32_t start, uint32_t term) {
  if (term == 0xFFFFFFFF)
    return {1, 1};
  // The step and the experience are the server's: an experience outside
  // the step (or a step turned round) would wrap the unsigned terms.
  if (term < start)
    term = start;
  // Once term is at least start, these two clamps settle every case. A turned-round step ends with
  // all three equal and gives 0 and 0, not the 1 and 1 of an open step.
  if (experience < start)
    experience = start;
  if (experience > term)
    experience = term;
  return {term - start, experience - start};
}

bool AttribFactionOthersShown(bool missionShowsFactions, int32_t stat2, int32_t stat4, int32_t stat6) {
  return missionShowsFactions || stat2 != 0 || stat4 != 0 || stat6 != 0;
}

// Writes 2, 0, 1, 3 when the others are shown and just 2 when not. Entries past the returned count
// are left untouched, and rows must have room for all four.
uint32_t AttribFactionRows(bool othersShown, uint32_t rows[ATTRIB_FACTIONS]) {
  uint32_t n = 0;
  rows[n++]  = ATTRIB_FACTION_ALWAYS;
  if (othersShown)
    for (uint32_t f = 0; f < ATTRIB_FACTIONS; ++f)
      if (f != ATTRIB_FACTION_ALWAYS)
        rows[n++] = f;
  return n;
}

// A lone row (index 0 of 1) gets both flags, giving 3; a middle row gets 0.
uint32_t AttribRowFlags(uint32_t index, uint32_t count) {
  uint32_t flags = 0;
  if (index == 0)
    flags |= ATTRIB_ROW_FIRST;
  if (index + 1 == count)
    flags |= ATTRIB_ROW_LAST;
  return flags;
}

bool AttribTitleIsTop(const AttribTitle& t) { return t.next == ATTRIB_TITLE_TOP; }

double AttribTitleFraction(const AttribTitle& t) {
  if (t.flags & 1)
    return (double)(t.points < ATTRIB_TENTHS_CAP ? t.points : ATTRIB_TENTHS_CAP) / ATTRIB_TENTHS_CAP;
  if (AttribTitleIsTop(t))
    return 1;
  // The tiers' points are the server's: a step of no length (or turned
  // round) would divide by zero or give a NaN that breaks the sort.
  if (t.next <= t.start)
    return 1;
  // The terms become doubles before the subtraction, so points below start give a negative number
  // that is held at 0 instead of a huge wrapped one. Points 150 in a step 100..300 give 0.25.
  const double d = ((double)t.points - (double)t.start) / ((double)t.next - (double)t.start);
  return d < 0 ? 0 : d > 1 ? 1 : d;
}

// Each level decides only when the two titles differ in it. Two equal titles answer true both
// ways, so this is not the strict ordering that std::sort demands; it suits an insertion that
// steps past equals.
bool AttribTitleAfter(const AttribTitle& p, const AttribTitle& q) {
  const bool pt = AttribTitleIsTop(p), qt = AttribTitleIsTop(q);
  if (pt != qt)
    return qt;
  // Kinds rank 2 for a title without a number, 1 for a numbered tenths title and 0 for other
  // numbered ones.
  const uint32_t kp = p.numbered ? (p.flags & 1) : 2;
  const uint32_t kq = q.numbered ? (q.flags & 1) : 2;
  if (kp != kq)
    return kq >= kp;
  const uint32_t np = p.numbered ? p.number : 0;
  const uint32_t nq = q.numbered ? q.number : 0;
  if (np != nq)
    return nq >= np;
  return AttribTitleFraction(p) <= AttribTitleFraction(q);
}

AttribBar AttribTitleBar(const AttribTitle& t) {
  if (t.flags & 1)
    return {ATTRIB_TENTHS_CAP, t.points < ATTRIB_TENTHS_CAP ? t.points : ATTRIB_TENTHS_CAP};
  if (AttribTitleIsTop(t) || t.next <= t.start)
    return {1, 1};
  // The points are clamped before the unsigned subtraction: 350 in a step 100..300 becomes 300 and
  // gives 200 of 200.
  const uint32_t points = t.points < t.start ? t.start : t.points > t.next ? t.next : t.points;
  return {t.next - t.start, points - t.start};
}

uint32_t AttribRankColor(int32_t base, int32_t effective) {
  if (effective < base)
    return ATTRIB_RANK_BELOW;
  if (effective > base)
    return ATTRIB_RANK_ABOVE;
  return ATTRIB_RANK_EQUAL;
}

std::vector<AttribTipText> AttribTipTexts(uint32_t styles, const AttribTipInput& in) {
  std::vector<AttribTipText> out;
  if (styles & ATTRIB_TIP_LEVEL)
    out.push_back({in.effective != in.base ? ATTRIB_TEXT_LEVEL_CHANGED : ATTRIB_TEXT_LEVEL, in.base, in.effective, 0,
                   false});
  if (styles & ATTRIB_TIP_LOWER) {
    out.push_back({ATTRIB_TEXT_LOWER, in.refund, in.base, in.base - 1, false});
    if (in.buildLocked)
      out.push_back({ATTRIB_TEXT_LOCKED, 0, 0, 0, true});
  }
  if (styles & ATTRIB_TIP_RAISE) {
    out.push_back({ATTRIB_TEXT_RAISE, in.cost, in.base, in.base + 1, false});
    // With cost 5 and 2 available the missing text carries 3. A cost of 0 or less never adds it,
    // whatever is available.
    if (in.cost > 0 && in.available < in.cost)
      out.push_back({ATTRIB_TEXT_MISSING, in.cost - in.available, 0, 0, true});
  }
  return out;
}
