// The item name builder: header lines, the modifier groups, footer lines and
// the full names. Words whose arguments lie outside the tables they index
// render nothing (logged once per identifier): they come from servers.
#include "ov/item/itemname.h"

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/text/text.h"
#include "ov/const/const.h"

namespace {

// Turns an item's numbers and its packed 32-bit modifier words into an encoded description and
// encoded names. ItemNameCompose drives one shared Builder: Compose resets it, reads the
// requirement word 633, and cuts the words into groups. Group passes visible words to Render,
// which queues line text and clauses, and Emit moves the pending line into one of three sections
// that are joined at the end. Names are built after the groups, because rendering fills the
// prefix, suffix, material and flags they use. The remaining functions look up type records,
// format gold amounts and test by flag bits whether a component fits an item.
constexpr uint32_t kNone = CONST_TEXT_NONE;
constexpr uint32_t S10 = TEXT_PARAM_SEG1, S11 = TEXT_PARAM_SEG1 + 1, S12 = TEXT_PARAM_SEG1 + 2;
constexpr uint32_t N1 = TEXT_PARAM_NUM1, N2 = TEXT_PARAM_NUM1 + 1;

// Indexed by item type, so the position of an entry is its type number and the order must not
// change. An entry of kNone in the second column means the type has no text of its own.
const ItemTypeInfo kTypes[ITEM_TYPES] = {
    {2, 37284, 0x2, 0},          {0, kNone, 0, 1024},         {0, 37285, 0x2000000, 489}, {9, kNone, 0, 0},
    {5, 37287, 0x2, 386},        {0, 37288, 0x2200000, 489},  {0, kNone, 0x800, 1024},    {2, 37289, 0x2, 386},
    {9, 37290, 0x1000000, 0},    {9, 37291, 0x1080000, 0},    {9, 37292, 0x1080000, 0},   {9, 37293, 0x80000, 0},
    {1, 37294, 0, 849},          {6, 37295, 0x2, 386},        {9, kNone, 0, 0},           {0, 37297, 0x2200000, 489},
    {4, 37308, 0x2, 386},        {9, 37309, 0, 0},            {9, 37310, 0x1080000, 0},   {3, 37311, 0x2, 386},
    {9, 37312, 0x80000, 0},      {9, 37313, 0, 0},            {0, 37314, 0x2000000, 869}, {9, kNone, 0, 0},
    {1, 37316, 0, 849},          {2, kNone, 0, 1024},         {0, 37317, 0x2200000, 485}, {0, 37318, 0x2000000, 489},
    {0, 37319, 0, 1024},         {9, 37320, 0x1000000, 0},    {9, 37322, 0x80000, 0},     {9, 37379, 0x1080000, 0},
    {0, 37380, 0x2200000, 489},  {9, kNone, 0x1000000, 0},    {9, 37381, 0x1000000, 0},   {0, 37382, 0x2200000, 489},
    {0, 37383, 0x2000000, 489},  {9, 37395, 0, 1024},         {9, 37384, 0, 1024},        {9, 37403, 0, 1024},
    {9, 37397, 0, 1024},         {9, 56061, 0, 1024},         {0, 57908, 0, 1024},        {9, 69414, 0x1000000, 0},
    {7, 89031, 0x2, 2},          {8, 89032, 0x2, 2},
};
const ItemTypeInfo kNoType = {9, kNone, 0, 0};

// Indexed by the line colour that Emit settles on. Slot 2 has no text because colour 2 is a
// placeholder that Emit replaces with 3 to 7 according to the item flags.
const uint32_t kColorText[9] = {2366, 2363, kNone, 2364, 2370, 2368, 2371, 65820, 71727};
// The small text table of the tool, type and footer words.
const uint32_t kT[18] = {kNone, 2444, 2445, 2446,  2448,  2449,  2450,  2447,  74690,
                         74699, kNone, 84431, 84432, 69416, 69417, 69418, 69419, 69420};
// The kL lists hold the numbers ListAction puts into its clauses, one line per number, so adding
// an entry adds a line. The call sites pass the lengths as literals, which must be kept in step.
const uint32_t kL1[] = {1, 3, 5};
const uint32_t kL2[] = {1, 2, 3};
const uint32_t kL3[] = {1, 2, 3, 4};
const uint32_t kL4[] = {80, 60, 40, 20};
const uint32_t kA[] = {2094, 2096, 2100, 2102};
// Damage lines per requirement attribute 45..50.
const uint32_t kDamageGroup45[] = {2104, 2078, 2092, 2098, 2146};
const uint32_t kDamageGroup46[] = {2078, 2080, 2082, 2084};
const uint32_t kDamageGroup47[] = {2092, 2086, 2090, 2088};
const uint32_t kDamageGroup48[] = {2098, 2094, 2096, 2100, 2102};
const uint32_t kDamageGroup49[] = {2104, 2106, 2110, 2108};
const uint32_t kDamageGroup50[] = {2144, 2148, 2150, 2146};

// There is no bounds check. Callers derive the index from the word's identifier inside a fixed run
// of case labels, so the list needs one entry per label: identifiers 520 to 522 give 0 to 2, and
// 522 picks the third text.
template <size_t N>
uint32_t Pick(uint32_t index, const uint32_t (&texts)[N]) {
  return texts[index];
}

// Words 11, 20 and 625 render nothing for numbers outside these runs, and that is not logged. The
// upper end of 29 also keeps their lookups inside kTypes, since an argument can reach 1023 and a
// low byte 255.
bool TypeHasName(uint32_t type) {
  return (type >= 1 && type <= 12) || (type >= 14 && type <= 16) || (type >= 19 && type <= 21) ||
         (type >= 23 && type <= 29);
}

const wchar_t* T(uint32_t id) { return TextEncode(id); }
// A null first part means nothing has been collected yet, so the second part becomes the whole
// string.
const wchar_t* Join(const wchar_t* a, const wchar_t* b) { return a ? TextConcatCoded(a, b) : b; }

// One packed modifier: bits 0-7 are lo, bits 8-17 arg, bits 0-17 together val, and bits 20-29 the
// identifier. For example 0x24102A05 has identifier 577, arg 42 and lo 5. Bit 18 hides the word
// and bit 19 closes its group.
struct Word {
  uint32_t w;
  uint32_t id() const { return w >> 20 & 0x3FF; }
  uint32_t arg() const { return w >> 8 & 0x3FF; }
  // Sign-extends the ten-bit argument: 0x3FE becomes 0x1FE after the xor, and 510 - 512 gives -2.
  int32_t  sarg() const { return (int32_t)(arg() ^ 0x200) - 0x200; }
  uint32_t val() const { return w & 0x3FFFF; }
  uint32_t lo() const { return w & 0xFF; }
  // Hidden words are passed over in rendering and look-ahead, yet Compose still honours their
  // group-end bit and still reads a hidden word 633.
  bool     visible() const { return w < ITEM_CODE_TERMINATOR && !(w & 0x40000); }
};

// Holds the working state of one composition. Text flows from m_line and m_clauses through Emit
// into m_sections, while name parts collect on the side until FullName reads them.
class Builder {
 public:
  const wchar_t* Compose(const wchar_t* baseName, uint32_t count, uint32_t type, uint32_t value, uint32_t comp,
                         uint32_t itemFlags, uint32_t unitValue, uint32_t price, uint32_t modCount,
                         const uint32_t* mods, const wchar_t** outName, const wchar_t** outSingle);

 private:
  void Emit();
  // Only queues text; nothing reaches a section before Emit. Repeated calls without an Emit
  // between them append to the same line, and the last call decides section and colour for all of
  // it.
  void Line(uint32_t section, uint32_t colour, const wchar_t* part) {
    m_line    = Join(m_line, part);
    m_section = section;
    m_color   = colour;
  }
  // Clauses gather separately from the line, joined by text 2475, and Emit places them behind it.
  // A word can therefore add its clause before or after its line.
  void Clause(const wchar_t* c) { m_clauses = m_clauses ? TextConcatCoded(TextConcat(m_clauses, 2475), c) : c; }
  // Chooses the template by sign and passes the magnitude, so -2 is rendered as the neg template
  // with 2. Zero takes the pos template.
  void Signed(uint32_t s, uint32_t c, uint32_t pos, uint32_t neg, const wchar_t* x, int32_t v) {
    if (v >= 0)
      Line(s, c, TextEncodeF(pos, S10, x, N1, (uint32_t)v, 0));
    else
      Line(s, c, TextEncodeF(neg, S10, x, N1, (uint32_t)-v, 0));
  }
  // Items with flag 0x10 take no prefix or suffix from modifiers unless flag 0x10000000 is set as
  // well.
  bool MaySetNamePart() const { return !((m_itemFlags & 0x10) && !(m_itemFlags & 0x10000000)); }
  // The first suffix wins and later ones are dropped, so the order of the words decides the name.
  // SetPrefix follows the same rule.
  void SetSuffix(const wchar_t* s) {
    if (!m_suffix && MaySetNamePart())
      m_suffix = s;
  }
  void SetPrefix(const wchar_t* p) {
    if (!m_prefix && MaySetNamePart())
      m_prefix = p;
  }
  // Adds the clause for the attribute and level that Compose took from word 633. Callers in Render
  // test m_attrib before they queue their line, because a failure here would come too late to take
  // the line back.
  bool ReqClause() {
    if (m_attrib >= CHAR_ATTRIBS)
      return false;
    Clause(TextEncodeF(2473, S10, T(ConstAttribGetName(m_attrib)), N1, m_level, 0));
    m_flags |= 0x400;
    return true;
  }
  void DamageRange(const wchar_t* attribName, uint32_t low, uint32_t high, bool clause);
  void TypeScaled(uint32_t s, uint32_t c, uint32_t tmpl, const wchar_t* x, uint32_t v);
  bool SkillLine(uint32_t skill, uint32_t rank, bool prevSuffix);
  void ListAction(const uint32_t* list, uint32_t n, uint32_t clauseText, const wchar_t* clauseFirst, uint32_t arg);
  bool NamePart(Word w);
  void Group(const uint32_t* words, uint32_t n);
  bool Render(const uint32_t* words, uint32_t i, uint32_t n, bool prevSuffix, bool prevPrefix, uint32_t prevPrevId);
  const wchar_t* FullName(uint32_t count);

  const wchar_t* m_baseName;
  // Bits of m_flags: 0x1 a colour 2 line was emitted, 0x2 the damage type came with a prefix, 0x4
  // wrap text in colours, 0x8 use counted names even for one, 0x10, 0x20 and 0x40 material, prefix
  // and suffix word seen, 0x80 render no modifiers, 0x100 show the price, 0x200 and 0x400 together
  // pick the other clause colour, 0x800 footer texts, 0x1000 skip name-part words, 0x2000 use the
  // other suffix templates.
  uint32_t       m_level, m_attrib, m_color, m_damageType, m_flags, m_material, m_itemFlags, m_type, m_value;
  // m_kind, m_attrib579, m_number579 and m_skill600 carry values from one word to a later one.
  // Compose starts the three indexes at their table sizes, so that a word arriving without its
  // partner can be recognised.
  uint32_t       m_kind, m_attrib579, m_number579, m_skill600, m_section;
  const wchar_t* m_clauses;
  const wchar_t* m_prefix;
  const wchar_t* m_suffix;
  const wchar_t* m_line;
  // Compose joins these in index order, so the section and not the time of emission fixes where a
  // line appears. Within a section, lines keep the order in which they were emitted.
  const wchar_t* m_sections[3];
  // Marks of the name-part word just rendered.
  bool m_markSuffix, m_markPrefix;
};

void LogBad(uint32_t id) {
  // An identifier has ten bits, so 1024 marks cover the full range. The marks are never cleared,
  // which limits a bad identifier to one log entry for the life of the program, even when names
  // are composed repeatedly.
  static bool s_logged[1024];
  if (s_logged[id & 1023])
    return;
  s_logged[id & 1023] = true;
  LogMsg(2, "ItemName: modifier %u with an argument outside its table, not shown", id);
}

void Builder::Emit() {
  // With no line pending, the queued clauses and bit 0x400 stay as they are and attach to the next
  // line that is emitted, even one from a later group.
  if (!m_line)
    return;
  const wchar_t*& target = m_sections[m_section];
  if (target)
    target = TextConcat(target, 2);
  uint32_t c = m_color;
  // Resolves the placeholder colour from the item flags; flag 0x10 gives 6, or 7 when bit 28 is
  // set too. Bit 0x1 is left behind for FullName, which colours the name of an otherwise plain
  // item differently once such a line exists.
  if (c == 2) {
    m_flags |= 0x1;
    if (m_itemFlags & 0x10)
      c = 6 + (m_itemFlags >> 28 & 1);
    else if (m_itemFlags & 0x400000)
      c = 4;
    else if (m_itemFlags & 0x20000)
      c = 5;
    else
      c = 3;
  }
  ASSERTMSG(c < 9, "m_colorCurr < arrsize(s_colorText)");
  ASSERTMSG(kColorText[c] != kNone, "s_colorText[m_colorCurr] != TEXTSTRS");
  const wchar_t* line = m_flags & 0x4 ? TextEncodeF(kColorText[c], S10, m_line, 0) : m_line;
  target              = Join(target, line);
  if (m_clauses) {
    const wchar_t* w = TextEncodeF(2472, S10, m_clauses, 0);
    // The clauses are wrapped apart from the line, so they have their own colour. Text 2369 needs
    // both the caller's composition flag 0x200 and a clause in this line that set 0x400.
    if (m_flags & 0x4)
      w = TextEncodeF((m_flags & 0x200) && (m_flags & 0x400) ? 2369 : 2366, S10, w, 0);
    target    = TextConcatCoded(target, w);
    m_clauses = nullptr;
  }
  // Bit 0x400 belongs to a single line; left set, it would recolour the clauses of the next one.
  m_flags &= ~0x400u;
  m_line = nullptr;
}

// Uses the damage type left by an earlier word 587, or the untyped template when there was none.
// Bit 0x2, set when that type came with a prefix, moves the line from colour 1 to the placeholder
// colour 2.
void Builder::DamageRange(const wchar_t* attribName, uint32_t low, uint32_t high, bool clause) {
  if (m_damageType >= CHAR_DAMAGE_TYPES)
    Line(0, 1, TextEncodeF(2440, S10, T(2382), N1, low, N2, high, 0));
  else
    Line(0, m_flags & 0x2 ? 2 : 1,
         TextEncodeF(2441, S10, T(2382), S11, T(ConstCharGetDamageName(m_damageType)), N1, low, N2, high, 0));
  // Without a clause the line stays pending, so later words of the group can still add to it. With
  // one it is emitted at once, which lets word 634 call this in a loop and get separate lines.
  if (!clause)
    return;
  Clause(TextEncodeF(2473, S10, attribName, N1, m_level, 0));
  m_flags |= 0x400;
  Emit();
}

// Shows a value that depends on the item type. Types 4, 13 and 16 show v, type 19 doubles it and
// type 7 triples it; other types get one line per multiplier. With v = 10, type 7 shows 30, while
// type 0 gets lines of 30, 20 and 10, each with its own clause.
void Builder::TypeScaled(uint32_t s, uint32_t c, uint32_t tmpl, const wchar_t* x, uint32_t v) {
  uint32_t single = 0;
  switch (m_type) {
    case 4:
    case 13:
    case 16: single = v; break;
    case 7: single = 3 * v; break;
    case 19: single = 2 * v; break;
    default: {
      // The two arrays are paired by index: clause 51815 goes with the tripled value and 51817
      // with the plain one.
      const uint32_t mul[3] = {3, 2, 1}, clause[3] = {51815, 51816, 51817};
      for (uint32_t k = 0; k < 3; ++k) {
        Line(s, c, TextEncodeF(tmpl, S10, x, N1, mul[k] * v, 0));
        Clause(T(clause[k]));
        Emit();
      }
      return;
    }
  }
  Line(s, c, TextEncodeF(tmpl, S10, x, N1, single, 0));
  Emit();
}

// Returns false before queueing anything when the skill is not found, so Group can log the word.
// The rank picks both the suffix text and the level at which the description's value is computed.
bool Builder::SkillLine(uint32_t skill, uint32_t rank, bool prevSuffix) {
  const ConstSkill* sk = ConstSkillFind(skill);
  if (!sk)
    return false;
  // Ranks above 3 count as 3, which also limits the rank texts used to 2394 through 2396. Word 638
  // can ask for rank 4, since its two rank bits hold 0 to 3 and one is added.
  if (rank > 3)
    rank = 3;
  if (prevSuffix && rank >= 1)
    SetSuffix(TextEncodeF(8, S10, TextEncodeF(2443, S10, T(sk->name), S11, T(2393 + rank), 0), 0));
  if (sk->flags & 0x10000)
    Clause(T(2481));
  if (sk->flags & 0x20000)
    Clause(T(2482));
  // Integer division maps ranks 1, 2 and 3 to levels 0, 8 and 15: for rank 2, (30 - 14) / 2 = 8.
  // Rank 0 is handled apart because the unsigned subtraction would wrap.
  const uint32_t level = rank ? (15 * rank - 14) / 2 : 0;
  const int32_t  v     = ConstSkillScaleValue(level, sk->scale1Min, sk->scale1Max);
  Line(1, 2, TextEncodeF(8, S10, TextEncodeF(sk->description, N1, (uint32_t)v, 0), 0));
  Emit();
  return true;
}

// Emits one line per list entry, each with the same arg and a different number in its clause. With
// kL1 and arg 5 that is three lines of 5, for 1, 3 and 5. A null clauseFirst selects templates
// that take the number alone.
void Builder::ListAction(const uint32_t* list, uint32_t n, uint32_t clauseText, const wchar_t* clauseFirst,
                         uint32_t arg) {
  for (uint32_t k = 0; k < n; ++k) {
    if (clauseFirst)
      Clause(TextEncodeF(clauseText, S10, clauseFirst, N1, list[k], 0));
    else
      Clause(TextEncodeF(clauseText, N1, list[k], 0));
    Line(1, 2, TextEncodeF(2436, S10, T(2372), N1, arg, 0));
    Emit();
  }
}

// Modifiers 7 and 595: an item-attribute text as material, suffix or prefix.
bool Builder::NamePart(Word w) {
  // The attribute index sits in bits 1-16. Bit 17 marks a material; otherwise bit 0 chooses suffix
  // (1) or prefix (0).
  const uint32_t index = w.w >> 1 & 0xFFFF;
  if (index >= ITEM_ATTRIBUTES)
    return false;
  const uint32_t text = ConstItemGetAttribute(index);
  if (w.w & 0x20000) {
    // Only the first word of each sort counts. Its bit is set even when the attribute has no text,
    // so a later word of the same sort cannot step in.
    if (m_flags & 0x10)
      return true;
    if (text != kNone) {
      // For a component the material becomes the whole name in FullName, so no separate line is
      // written.
      if (m_type != ITEM_TYPE_COMPONENT) {
        Line(1, 2, TextEncodeF(56261, S10, T(text), 0));
        Emit();
      }
      m_material = text;
    }
    m_flags |= 0x10;
  } else if (w.w & 1) {
    if (m_flags & 0x40)
      return true;
    m_flags |= 0x40;
    if (text != kNone)
      SetSuffix(T(text));
    // Set even when no text was stored. The word right after can then supply the suffix itself, as
    // word 577 does with its attribute name.
    m_markSuffix = true;
  } else {
    if (m_flags & 0x20)
      return true;
    m_flags |= 0x20;
    if (text != kNone)
      SetPrefix(T(text));
    m_markPrefix = true;
  }
  return true;
}

// Walks one group and remembers what the previous words were, since several words act differently
// right after a name part. The final Emit puts whatever the group queued on a line of its own.
void Builder::Group(const uint32_t* words, uint32_t n) {
  bool     prevSuffix = false, prevPrefix = false, skipNext = false;
  uint32_t prevId = 0, prevPrevId = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const Word w{words[i]};
    // This test precedes the skip test, so a hidden word neither uses up a pending skip nor breaks
    // the adjacency of the visible words around it.
    if (!w.visible())
      continue;
    if (skipNext) {
      skipNext = false;
      continue;
    }
    m_markSuffix = m_markPrefix = false;
    // Under composition flag 0x100 a name-part word is dropped together with the next visible
    // word. It is still recorded as the previous identifier, but with no marks, so no later word
    // builds a name from it.
    if ((w.id() == 7 || w.id() == 595) && (m_flags & 0x1000)) {
      skipNext   = true;
      prevSuffix = prevPrefix = false;
      prevPrevId = prevId;
      prevId     = w.id();
      continue;
    }
    if (!Render(words, i, n, prevSuffix, prevPrefix, prevPrevId))
      LogBad(w.id());
    prevSuffix = m_markSuffix;
    prevPrefix = m_markPrefix;
    prevPrevId = prevId;
    prevId     = w.id();
  }
  Emit();
}

// Renders word i of a group; false when an argument indexes outside its
// table (nothing rendered).
bool Builder::Render(const uint32_t* words, uint32_t i, uint32_t n, bool prevSuffix, bool prevPrefix,
                     uint32_t prevPrevId) {
  const Word     w{words[i]};
  const uint32_t id = w.id(), arg = w.arg(), lo = w.lo(), val = w.val();
  const int32_t  sarg = w.sarg();
  // Looks ahead among the visible words of this group only. Words 556, 572 and 584 use it to stay
  // silent when the same identifier follows, so the last of them is the one shown.
  auto later = [&](uint32_t want) {
    for (uint32_t k = i + 1; k < n; ++k)
      if (Word{words[k]}.visible() && Word{words[k]}.id() == want)
        return true;
    return false;
  };
  auto attr = [](uint32_t a) { return T(ConstAttribGetName(a)); };
  auto line2436 = [&](uint32_t x, uint32_t v) { Line(1, 2, TextEncodeF(2436, S10, T(x), N1, v, 0)); };
  auto line2437 = [&](uint32_t x, uint32_t v) { Line(1, 2, TextEncodeF(2437, S10, T(x), N1, v, 0)); };
  auto line2430 = [&](uint32_t x, uint32_t v) { Line(1, 2, TextEncodeF(2430, S10, T(x), N1, v, 0)); };
  auto clause2439 = [&](uint32_t v) { Clause(TextEncodeF(2439, S10, T(2376), N1, v, 0)); };
  switch (id) {
    case 1:
    case 14:
      // Range checks come before the first Clause or Line of a case, because queued text cannot be
      // withdrawn and a false result promises that nothing was rendered.
      if (arg >= CHAR_ATTRIBS)
        return false;
      Clause(TextEncodeF(id == 1 ? 2473 : 2483, S10, attr(arg), N1, lo, 0));
      m_flags |= 0x400;
      return true;
    case 3: Clause(T(2477)); return true;
    case 4: Clause(T(2480)); return true;
    // An argument above 13 falls back to text 3 here instead of failing, so this word is never
    // logged.
    case 5: Clause(TextEncodeF(2476, S10, arg > 13 ? T(3) : T(ConstCharGetDamageName(arg)), 0)); return true;
    case 6:
      // Bit 31 lies outside the identifier and turns the same word from a line of its own into a
      // clause on the group's line.
      if (w.w & 0x80000000) {
        Clause(TextEncodeF(2473, S10, T(2390), N1, arg, 0));
        m_flags |= 0x400;
      } else {
        Line(2, 0, TextEncodeF(2474, S10, T(2389), N1, arg, 0));
      }
      return true;
    case 7:
    case 595: return NamePart(w);
    case 8:
      if (arg >= CHAR_KINDS)
        return false;
      Clause(TextEncodeF(2479, S10, T(ConstCharGetKindName(arg)), 0));
      // Kept for words 546 and 548, which may turn it into a suffix two words later.
      m_kind = arg;
      return true;
    case 9: Clause(T(2484)); return true;
    case 10: Clause(T(2496)); return true;
    case 12: Clause(T(2489)); return true;
    case 13: Clause(T(2495)); return true;
    case 17: Clause(T(2490)); return true;
    case 18: Clause(T(52062)); return true;
    case 19: Clause(T(52064)); return true;
    case 11:
    case 20:
      if (TypeHasName(arg)) {
        Clause(TextEncodeF(id == 11 ? 52124 : 52125, S10, T(kTypes[arg].name), 0));
        m_flags |= 0x400;
      }
      return true;
    case 15:
    case 16: Clause(TextEncodeF(id == 15 ? 27726 : 31874, N1, arg, 0)); return true;
    case 513:
    case 514:
      Clause(T(id == 513 ? 2484 : 2485));
      line2430(2372, lo);
      return true;
    case 515:
    case 516: Line(1, 2, TextEncodeF(2431, S10, T(id == 515 ? 2374 : 2375), N1, 100 - arg, 0)); return true;
    case 517:
    case 518: Line(1, 2, TextEncodeF(2431, S10, T(id == 517 ? 2379 : 2380), N1, lo, 0)); return true;
    case 519:
      clause2439(arg);
      line2430(56143, lo);
      return true;
    case 520:
    case 521:
    case 522:
      Clause(T(Pick(id - 520, {2487, 2488, 2490})));
      line2430(56143, lo);
      return true;
    case 523:
    case 524:
    case 525:
    case 526: line2430(Pick(id - 523, {2383, 2385, 2386, 2387}), lo); return true;
    case 527: Signed(1, 2, 2436, 2430, T(2372), sarg); return true;
    case 528: line2436(2372, lo); return true;
    case 529:
      if (arg >= CHAR_DAMAGE_TYPES)
        return false;
      Clause(TextEncodeF(2476, S10, T(ConstCharGetDamageName(arg)), 0));
      line2436(2372, lo);
      return true;
    case 530:
    case 531:
      Clause(T(2477));
      line2436(2372, lo);
      return true;
    case 532:
      if (arg >= CHAR_KINDS)
        return false;
      Clause(TextEncodeF(2479, S10, T(ConstCharGetKindName(arg)), 0));
      line2436(2372, lo);
      return true;
    case 533:
    case 534:
      Clause(T(2480));
      line2436(2372, lo);
      return true;
    case 535:
    case 536:
    case 537:
      Clause(T(Pick(id - 535, {2484, 2485, 2487})));
      line2436(2372, lo);
      return true;
    case 540:
      Clause(T(2488));
      line2436(2372, lo);
      return true;
    case 538:
    case 539:
      Clause(TextEncodeF(id == 538 ? 2492 : 2491, S10, T(2386), N1, arg, 0));
      line2436(2372, lo);
      return true;
    case 541: line2437(2374, arg); return true;
    case 542:
    case 543:
      if (arg >= CHAR_ATTRIBS)
        return false;
      if (prevSuffix)
        SetSuffix(TextEncodeF(8, S10, attr(arg), N1, lo, 0));
      Clause(T(id == 542 ? 2482 : 2481));
      Line(1, 2, TextEncodeF(2436, S10, attr(arg), N1, lo, 0));
      return true;
    case 544:
      clause2439(arg);
      Line(1, 2, TextEncodeF(2432, S10, T(2375), 0));
      return true;
    case 545:
    case 569:
      if (lo >= CHAR_ATTRIBS)
        return false;
      clause2439(arg);
      Line(1, 2, TextEncodeF(2433, S10, T(id == 545 ? 2375 : 2392), S11, attr(lo), 0));
      return true;
    case 546:
    case 548:
      // Matches the run of word 8, a suffix name part, then this word. Only then does the kind
      // stored by word 8 name the suffix; in other orders just the line is written.
      if (prevSuffix && prevPrevId == 8) {
        if (m_kind >= CHAR_KINDS)
          return false;
        SetSuffix(T(ConstCharGetKindSlayingName(m_kind)));
      }
      if (id == 546)
        Signed(1, 2, 2436, 2430, T(2382), sarg);
      else
        Signed(1, 2, 2437, 2431, T(2382), sarg);
      return true;
    case 547: line2437(2380, lo); return true;
    case 549:
    case 550:
    case 553:
    case 554:
      Clause(T(id == 549 ? 2478 : id == 550 ? 2487 : id == 553 ? 2488 : 2490));
      line2437(2380, lo);
      return true;
    case 551:
    case 552:
      Clause(TextEncodeF(id == 551 ? 2492 : 2491, S10, T(2386), N1, arg, 0));
      line2437(2380, lo);
      return true;
    case 555: Line(1, 2, TextEncodeF(2466, N1, lo, 0)); return true;
    case 556:
      if (!later(556))
        Signed(0, 1, 2436, 2430, T(2071), sarg);
      return true;
    case 557: line2436(2383, lo); return true;
    case 558: Signed(1, 2, 2436, 2430, T(2072), sarg); return true;
    case 559:
    case 562:
      Clause(T(id == 559 ? 2487 : 2488));
      line2436(2383, lo);
      return true;
    case 560:
    case 561:
      Clause(TextEncodeF(id == 560 ? 2492 : 2491, S10, T(2386), N1, arg, 0));
      line2436(2383, lo);
      return true;
    case 563:
    case 565: Signed(1, 2, 2436, 2430, T(id == 563 ? 2069 : 2070), sarg); return true;
    case 564: line2436(2386, arg); return true;
    case 566:
    case 567:
    case 568:
      Clause(T(Pick(id - 566, {2487, 2488, 2490})));
      line2436(2386, arg);
      return true;
    case 570:
      clause2439(arg);
      if (lo == 1)
        Line(0, 1, TextEncodeF(2432, S10, T(2392), 0));
      else
        Line(1, 2, TextEncodeF(2432, S10, T(2392), 0));
      return true;
    case 571:
    case 602:
      clause2439(lo);
      Line(1, 2, T(id == 571 ? 2465 : 2467));
      return true;
    case 572:
      if (!later(572))
        Line(0, 1, TextEncodeF(2438, S10, T(2372), N1, arg, 0));
      return true;
    case 573:
      if (m_value) {
        // Interpolates from lo to arg over 20 steps, dropping the fraction: lo 10, arg 20 and
        // m_value 5 give 10 + 50 / 20 = 12. A value of 20 reaches arg exactly, and 0 selects the
        // range display below.
        const int32_t v = (int32_t)lo + (int32_t)m_value * ((int32_t)arg - (int32_t)lo) / 20;
        Line(0, 1, TextEncodeF(2438, S10, T(2372), N1, (uint32_t)v, 0));
      } else {
        Line(0, 1, TextEncodeF(2440, S10, T(2372), N1, lo, N2, arg, 0));
      }
      Clause(T(51163));
      return true;
    case 574: line2437(2373, lo); return true;
    case 575:
      clause2439(arg);
      line2437(2373, lo);
      return true;
    case 577:
      if (arg >= CHAR_ATTRIBS)
        return false;
      if (prevSuffix)
        SetSuffix(attr(arg));
      // The low byte goes into the clause, while the line itself shows a fixed 1.
      Clause(TextEncodeF(2497, N1, lo, 0));
      Line(1, 2, TextEncodeF(2436, S10, attr(arg), N1, 1, 0));
      return true;
    case 578: {
      const ConstSkill* sk = ConstSkillFind(val);
      // Word 579 must come before this one, because it supplies the attribute and number. Without
      // it m_attrib579 still holds CHAR_ATTRIBS and the word is rejected.
      if (!sk || m_attrib579 >= CHAR_ATTRIBS)
        return false;
      if (prevSuffix)
        SetSuffix(TextEncodeF(8, S10, T(sk->name), 0));
      Clause(TextEncodeF(2494, S10, T(sk->name), 0));
      Line(1, 2, TextEncodeF(2436, S10, attr(m_attrib579), N1, m_number579, 0));
      return true;
    }
    case 579:
      m_attrib579 = arg;
      m_number579 = lo;
      return true;
    case 580: Line(0, 1, TextEncodeF(2464, N1, arg, 0)); return true;
    case 581: Line(1, 0, TextEncodeF(2438, S10, T(2377), N1, val, 0)); return true;
    case 582:
    case 583: {
      const ConstSkill* sk = ConstSkillFind(val);
      if (!sk)
        return false;
      Clause(T(2481));
      Line(1, 2, TextEncodeF(id == 582 ? 2468 : 2471, S10, T(sk->name), 0));
      return true;
    }
    case 584:
      if (!later(584))
        DamageRange(nullptr, lo, arg, false);
      // Ends the effect of the prefix-given damage type, so that damage lines rendered afterwards
      // return to colour 1.
      m_flags &= ~0x2u;
      return true;
    case 585:
      // The argument is a percentage with 100 added: 120 shows 20, while 100 or less shows
      // nothing.
      if (arg > 100)
        Line(1, 1, TextEncodeF(2437, S10, T(2380), N1, arg - 100, 0));
      return true;
    case 587:
      if (arg >= CHAR_DAMAGE_TYPES)
        return false;
      // Has to precede the damage words 584 and 634, which read it through DamageRange. It is not
      // reset between groups, so it holds until another word 587 replaces it.
      m_damageType = arg;
      if (prevPrefix) {
        SetPrefix(T(ConstCharGetDamageNameAlt(arg)));
        m_flags |= 0x2;
      }
      if (m_type == ITEM_TYPE_COMPONENT)
        Line(1, 2, TextEncodeF(2443, S10, T(2380), S11, T(ConstCharGetDamageName(arg)), 0));
      return true;
    case 589:
      if (arg >= ITEM_COLORS)
        return false;
      // Colour 0 means none. Other colours offer a suffix and switch FullName to its alternative
      // suffix templates, but only colour 1 also gets a line.
      if (arg) {
        const uint32_t name = ConstItemGetColorName(arg);
        if (arg == 1)
          Line(0, 1, TextEncodeF(2442, S10, T(2378), S11, T(name), 0));
        SetSuffix(TextEncodeF(8, S10, T(name), 0));
        m_flags |= 0x2000;
      }
      return true;
    case 593: Line(1, 2, TextEncodeF(2438, S10, T(2384), N1, lo, 0)); return true;
    case 594: Line(1, 2, TextEncodeF(2438, S10, T(2388), N1, arg, 0)); return true;
    case 596: Line(1, 2, TextEncodeF(2439, S10, T(2391), N1, lo, 0)); return true;
    case 600:
      // With a word 601 later in the group the skill is only stored, and 601 renders it with its
      // own rank. Alone, the skill is shown at rank 1.
      if (later(601)) {
        m_skill600 = val;
        return true;
      }
      return SkillLine(val, 1, prevSuffix);
    case 601: return SkillLine(m_skill600, val + 1, prevSuffix);
    case 603: {
      if (arg >= ITEM_TYPES)
        return false;
      const wchar_t* t = T(kTypes[arg].name);
      if (m_type == ITEM_TYPE_COMPONENT && (m_itemFlags & 0x4000000))
        t = TextEncodeF(56363, S10, t, 0);
      Line(2, 0, TextEncodeF(37404, S10, t, 0));
      return true;
    }
    case 606:
      // Words 606, 609, 611 and 615 share kT but start at offsets 3, 13, 0 and 2. Each bound is
      // tested after adding the offset, so here the largest valid argument is 14.
      if (arg + 3 >= 18)
        return false;
      if ((m_flags & 0x800) && kT[arg + 3] != kNone)
        Line(2, 0, T(kT[arg + 3]));
      return true;
    case 607:
    case 608: Line(1, 2, T(id == 607 ? 2470 : 2469)); return true;
    case 609:
      if (arg + 13 >= 18)
        return false;
      if (m_type == 5)
        Line(2, 0, TextEncodeF(69415, S10, T(kT[arg + 13]), 0));
      return true;
    case 610: Line(1, 1, T(2505)); return true;
    case 611:
      if (arg >= 18)
        return false;
      if (kT[arg] != kNone)
        Line(2, 0, T(kT[arg]));
      return true;
    case 613:
    case 619: Signed(1, 2, 2436, 2430, T(id == 613 ? 2071 : 56143), sarg); return true;
    case 615:
      if (lo + 2 >= 18)
        return false;
      if (kT[lo + 2] != kNone)
        Line(2, 1, TextEncodeF(kT[lo + 2], N1, arg, 0));
      return true;
    case 620: TypeScaled(1, 2, 2436, T(2383), lo); return true;
    case 621: TypeScaled(1, 2, 2436, T(2386), arg); return true;
    case 622: ListAction(kL1, 3, 27726, nullptr, arg); return true;
    case 623: ListAction(kL2, 3, 31874, nullptr, arg); return true;
    case 626: ListAction(kL1, 3, 52063, nullptr, arg); return true;
    case 624:
      for (uint32_t a : kA) {
        Clause(TextEncodeF(2473, S10, T(a), N1, lo, 0));
        line2436(2372, arg);
        // Emitting inside the loop keeps the four attributes on separate lines; otherwise Line
        // would run them together and their clauses would merge.
        Emit();
      }
      return true;
    case 625:
      if (TypeHasName(lo))
        ListAction(kL3, 4, 52126, T(kTypes[lo].name), arg);
      return true;
    case 627: ListAction(kL4, 4, 2491, T(2386), arg); return true;
    case 628:
      Clause(T(53730));
      line2436(2372, arg);
      return true;
    case 629:
    case 646:
      if (lo >= CHAR_DAMAGE_TYPES)
        return false;
      TypeScaled(1, 2, 53729, T(ConstCharGetDamageName(lo)), arg);
      return true;
    case 631:
      if (lo > CHAR_CONDITIONS || arg > CHAR_CONDITIONS)
        return false;
      // Condition number 9 stands for no condition here: the first line is written only when
      // neither number is 9.
      if (lo != 9 && arg != 9) {
        Clause(T(2482));
        Line(1, 2, TextEncodeF(2471, S10, T(ConstCharGetConditionName(lo)), 0));
        // The first condition is emitted now because the second would otherwise be appended to the
        // same line and share its clauses.
        Emit();
      }
      if (arg < CHAR_CONDITIONS) {
        Clause(T(2482));
        Line(1, 2, TextEncodeF(2471, S10, T(ConstCharGetConditionName(arg)), 0));
      }
      return true;
    case 632:
      if (val >= ITEM_DESCRIPTIONS)
        return false;
      Line(2, 0, T(ConstItemGetDescription(val)));
      return true;
    case 634: {
      // Requirement attributes 45 to 50 expand into one damage line per text of their group; other
      // attributes get a single line with their own name. The counts below repeat the array
      // lengths and must change with them.
      const uint32_t* list  = nullptr;
      uint32_t        count = 0;
      switch (m_attrib) {
        case 45: list = kDamageGroup45, count = 5; break;
        case 46: list = kDamageGroup46, count = 4; break;
        case 47: list = kDamageGroup47, count = 4; break;
        case 48: list = kDamageGroup48, count = 5; break;
        case 49: list = kDamageGroup49, count = 4; break;
        case 50: list = kDamageGroup50, count = 4; break;
        default:
          if (m_attrib >= CHAR_ATTRIBS)
            return false;
          break;
      }
      if (list) {
        for (uint32_t k = 0; k < count; ++k)
          DamageRange(T(list[k]), lo, arg, true);
      } else {
        DamageRange(attr(m_attrib), lo, arg, true);
      }
      m_flags &= ~0x2u;
      return true;
    }
    case 635:
      if (m_attrib >= CHAR_ATTRIBS)
        return false;
      Line(0, 1, TextEncodeF(2438, S10, T(2372), N1, arg, 0));
      ReqClause();
      return true;
    case 636:
      // Attribute 45 again stands for a list of texts, so each gets its own line and level clause
      // instead of the single line below.
      if (m_attrib == 45) {
        for (uint32_t t : kDamageGroup45) {
          Signed(0, 1, 2436, 2430, T(2071), sarg);
          Clause(TextEncodeF(2473, S10, T(t), N1, m_level, 0));
          m_flags |= 0x400;
          Emit();
        }
        return true;
      }
      if (m_attrib >= CHAR_ATTRIBS)
        return false;
      Signed(0, 1, 2436, 2430, T(2071), sarg);
      ReqClause();
      return true;
    case 637:
    case 641:
      if (m_attrib >= CHAR_ATTRIBS)
        return false;
      if (id == 637)
        Signed(0, 1, 2436, 2430, T(2069), sarg);
      else
        Signed(1, 2, 2436, 2430, T(2372), sarg);
      ReqClause();
      return true;
    // This word packs both values: the skill in the low 16 bits and the rank, less one, in bits
    // 16-17.
    case 638: return SkillLine(w.w & 0xFFFF, (val >> 16) + 1, prevSuffix);
    case 639: line2430(56143, arg); return true;
    case 640:
    case 642:
      clause2439(arg);
      // A missing requirement attribute selects a template without a name here, where words 635 to
      // 641 would reject the word.
      if (m_attrib >= CHAR_ATTRIBS)
        Line(1, 2, TextEncodeF(56260, S10, T(id == 640 ? 2375 : 2392), 0));
      else
        Line(1, 2, TextEncodeF(2433, S10, T(id == 640 ? 2375 : 2392), S11, attr(m_attrib), 0));
      return true;
    case 643:
      clause2439(arg);
      Line(1, 2, TextEncodeF(2436, S10, m_attrib >= CHAR_ATTRIBS ? T(56454) : attr(m_attrib), N1, 1, 0));
      return true;
    case 644: {
      uint32_t a = CHAR_ATTRIBS;
      // The attribute comes from the next visible word 542 of the group. If there is none, the
      // general text 56454 takes its place, but a 542 with an attribute out of range rejects this
      // word too.
      for (uint32_t k = i + 1; k < n; ++k)
        if (Word{words[k]}.visible() && Word{words[k]}.id() == 542) {
          a = Word{words[k]}.arg();
          if (a >= CHAR_ATTRIBS)
            return false;
          break;
        }
      Clause(T(2481));
      Line(1, 2, TextEncodeF(2436, S10, a >= CHAR_ATTRIBS ? T(56454) : attr(a), N1, lo, 0));
      return true;
    }
    case 645:
      if (arg == 9)
        return true;
      if (arg > CHAR_CONDITIONS)
        return false;
      Clause(T(2481));
      Line(1, 2, TextEncodeF(2471, S10, T(ConstCharGetConditionName(arg)), 0));
      return true;
    // Sign-extends the full 18-bit value: 0x3FFFB becomes 0x1FFFB after the xor, and subtracting
    // 0x20000 leaves -5.
    case 649: Signed(1, 2, 2436, 2430, T(2069), (int32_t)(val ^ 0x20000) - 0x20000); return true;
    // Returning true keeps these out of the log. Word 633 also ends here, as Compose has already
    // read it.
    default: return true;  // identifiers the renderer does not know
  }
}

// Depends on the state rendering left behind, so it must run after the groups. A component with a
// material is named by the material alone, without count, prefix, suffix or colour; other items
// choose a template by count and by which parts are present.
const wchar_t* Builder::FullName(uint32_t n) {
  const wchar_t* name;
  if (m_type != ITEM_TYPE_COMPONENT || m_material == kNone) {
    const bool alt = m_flags & 0x2000;
    // Bit 0x8, from composition flag 0x400, asks for the counted templates even for a single item.
    if (n > 1 || (m_flags & 0x8)) {
      if (m_prefix && m_suffix)
        name = TextEncodeF(alt ? 2360 : 2359, N1, n, S10, m_baseName, S11, m_prefix, S12, m_suffix, 0);
      else if (m_prefix)
        name = TextEncodeF(2358, N1, n, S10, m_baseName, S11, m_prefix, 0);
      else if (m_suffix)
        name = TextEncodeF(alt ? 2362 : 2361, N1, n, S10, m_baseName, S11, m_suffix, 0);
      else
        name = TextEncodeF(2357, N1, n, S10, m_baseName, 0);
    } else {
      if (m_prefix && m_suffix)
        name = TextEncodeF(alt ? 2354 : 2353, S10, m_baseName, S11, m_prefix, S12, m_suffix, 0);
      else if (m_prefix)
        name = TextEncodeF(2352, S10, m_baseName, S11, m_prefix, 0);
      else if (m_suffix)
        name = TextEncodeF(alt ? 2356 : 2355, S10, m_baseName, S11, m_suffix, 0);
      else
        name = m_baseName;
    }
    if (m_flags & 0x4) {
      uint32_t rarity;
      if (m_itemFlags & 0x10)
        rarity = m_itemFlags & 0x10000000 ? 65820 : 2371;
      else if (m_itemFlags & 0x20000)
        rarity = 2368;
      else if (m_itemFlags & 0x400000)
        rarity = 2370;
      else if (m_flags & 0x1)
        rarity = 2367;
      else
        rarity = 2365;
      name = TextEncodeF(rarity, S10, name, 0);
    }
  } else {
    name = TextEncodeF(56261, S10, T(m_material), 0);
  }
  if (m_flags & 0x100)
    name = TextConcat(name, 71729);
  return name;
}

const wchar_t* Builder::Compose(const wchar_t* baseName, uint32_t count, uint32_t type, uint32_t value, uint32_t comp,
                                uint32_t itemFlags, uint32_t unitValue, uint32_t price, uint32_t modCount,
                                const uint32_t* mods, const wchar_t** outName, const wchar_t** outSingle) {
  // An empty base name is treated like a missing one: the name outputs become null, but the
  // description is still built.
  m_baseName  = baseName && baseName[0] ? baseName : nullptr;
  m_itemFlags = itemFlags;
  m_type      = type;
  m_value     = value;
  // Translates the caller's composition flags into m_flags, whose bits are numbered differently.
  // The fields below are all reset too, because the same Builder serves each call and old state
  // would leak into the next item.
  m_flags     = 0;
  if (comp & 0x1)
    m_flags |= 0x4;
  if ((comp & 0x8) && price)
    m_flags |= 0x100;
  if (comp & 0x20)
    m_flags |= 0x800;
  if (comp & 0x100)
    m_flags |= 0x1000;
  if (comp & 0x200)
    m_flags |= 0x200;
  if (comp & 0x400)
    m_flags |= 0x8;
  m_attrib     = CHAR_ATTRIBS;
  m_level      = 0;
  m_color      = 1;
  m_damageType = CHAR_DAMAGE_TYPES;
  m_material   = kNone;
  m_section    = 2;
  m_kind       = CHAR_KINDS;
  m_attrib579  = CHAR_ATTRIBS;
  m_number579  = 0;
  m_skill600   = SKILLS;
  m_clauses = m_prefix = m_suffix = m_line = nullptr;
  m_sections[0] = m_sections[1] = m_sections[2] = nullptr;
  m_markSuffix = m_markPrefix = false;
  if (!mods)
    modCount = 0;
  // Cuts the list at the first terminator, so the loops below can rely on modCount alone.
  for (uint32_t k = 0; k < modCount; ++k)
    if (mods[k] == ITEM_CODE_TERMINATOR) {
      modCount = k;
      break;
    }

  auto header = [&](uint32_t section, uint32_t colour, uint32_t text) {
    Line(section, colour, T(text));
    Emit();
  };
  if (itemFlags & 0x800000)
    header(1, 2, 2453);
  // True when bit 27 is set and bit 26 is clear.
  if ((itemFlags >> 26 & 3) == 2)
    header(2, 2, 55327);
  if ((itemFlags & 0x2) && (itemFlags & 0x4000) && type != 0)
    header(2, 1, 70534);
  if (comp & 0x40) {
    if (type == 0 || type == 17)
      header(0, 1, 2461);
    else if (type == 8)
      header(0, 1, 2454);
    else if (type == 21)
      header(0, 1, 2460);
    else if (type == 11 && !(itemFlags & (0x20000 | 0x100)))
      header(0, 1, itemFlags & 0x20 ? 2458 : 2457);
  }
  // Type 17 renders no modifier groups at all; its text comes from the header and footer lines.
  if (type == 17)
    m_flags |= 0x80;
  if ((itemFlags & 0x200000) && type != 5)
    header(2, 0, type == 32 ? 2451 : 2452);
  // The requirement is read ahead of rendering, so words that use it work wherever word 633 stands
  // in the list. If there are several, the last one counts.
  for (uint32_t k = 0; k < modCount; ++k) {
    const Word w{mods[k]};
    if (w.w < ITEM_CODE_TERMINATOR && w.id() == 633) {
      m_attrib = w.arg();
      m_level  = w.lo();
    }
  }

  // A word with bit 19 set closes its group and belongs to it. Words left after the last such mark
  // form a final group.
  if (!(m_flags & 0x80)) {
    uint32_t start = 0;
    for (uint32_t k = 0; k < modCount; ++k)
      if (mods[k] < ITEM_CODE_TERMINATOR && (mods[k] & 0x80000)) {
        Group(mods + start, k + 1 - start);
        start = k + 1;
      }
    if (start < modCount)
      Group(mods + start, modCount - start);
  }

  if ((comp & 0x80) && unitValue && type != 20 && type != 3 && !(itemFlags & 0x1)) {
    // Multiplied in 64 bits and capped at the largest 32-bit value: 250 items at 20,000,000 make
    // 5,000,000,000, shown as 4,294,967,295.
    const uint64_t total = (uint64_t)count * unitValue;
    Line(2, 0,
         TextEncodeF(2442, S10, T(2393), S11, ItemNameGoldText(total > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)total, 1),
                     0));
    Emit();
  }
  if (m_flags & 0x100) {
    Line(2, 8, TextEncodeF(2442, S10, T(71728), S11, ItemNameGoldText(price, 1), 0));
    Emit();
  }
  if (m_flags & 0x800) {
    uint32_t text = kNone;
    switch (type) {
      case 0:
      case 17: text = 2462; break;
      case 8: text = 2455; break;
      case 10: text = 2456; break;
      case 14: text = 2459; break;
      case 31: text = 2463; break;
      case 33: text = 771; break;
      case 34: text = 770; break;
      default: break;
    }
    if (text != kNone)
      header(2, 0, text);
  }

  if (outName || outSingle) {
    if (!m_baseName) {
      LogMsg(2, "ItemName: no base name");
      if (outName)
        *outName = nullptr;
      if (outSingle)
        *outSingle = nullptr;
    } else {
      // For type 20 the number in the name is taken from unitValue and not from count.
      if (outName)
        *outName = FullName(type == 20 ? unitValue : count);
      if (outSingle)
        *outSingle = FullName(1);
    }
  }
  // Sections that stayed empty add no separator, and the result is null when no line was emitted.
  const wchar_t* description = nullptr;
  for (const wchar_t* s : m_sections)
    if (s)
      description = description ? TextConcatCoded(TextConcat(description, 2), s) : s;
  return description;
}

// The single instance is shared by the calls to ItemNameCompose, so two compositions must not
// overlap, whether nested or on different threads.
Builder s_builder;

}  // namespace

// An index past the table yields the kNoType record, so callers can read the result without a
// check of their own.
const ItemTypeInfo& ItemTypeGet(uint32_t type) { return type < ITEM_TYPES ? kTypes[type] : kNoType; }

const wchar_t* ItemNameCompose(const wchar_t* baseName, uint32_t count, uint32_t type, uint32_t value,
                               uint32_t compositionFlags, uint32_t itemFlags, uint32_t unitValue, uint32_t price,
                               uint32_t modifierCount, const uint32_t* modifiers, const wchar_t** outName,
                               const wchar_t** outSingleName) {
  return s_builder.Compose(baseName, count, type, value, compositionFlags, itemFlags, unitValue, price, modifierCount,
                           modifiers, outName, outSingleName);
}

// Splits the amount into thousands and a remainder and leaves out a zero part: 1500 gives 1 and
// 500, 2000 uses the template for thousands alone, and 0 is shown as a remainder of 0. longForm
// matters only when both parts are present.
const wchar_t* ItemNameGoldText(uint32_t amount, uint32_t longForm) {
  const uint32_t p = amount / 1000, g = amount % 1000;
  if (!p)
    return TextEncodeF(2498, N1, g, 0);
  if (!g)
    return TextEncodeF(2499, N1, p, 0);
  return TextEncodeF(longForm ? 2500 : 2501, N1, p, N2, g, 0);
}

bool ItemComponentFlagsFit(uint32_t baseType, uint32_t baseFlags, uint32_t componentFlags) {
  // Exactly one of the three bits must be set; none or several means no fit. Each bit is answered
  // by its own bit of the type's format: 6 for 0x4000000, 7 for 0x10000 and 8 for 0x100000.
  const uint32_t kinds = componentFlags & (0x4000000 | 0x10000 | 0x100000);
  if (kinds != 0x4000000 && kinds != 0x10000 && kinds != 0x100000)
    return false;
  const uint32_t t = ItemTypeGet(baseType).format;
  if (kinds == 0x4000000)
    return (baseFlags & 0x8000000) && (t >> 6 & 1);
  if (kinds == 0x10000) {
    // Refused by base flag 0x4000, or by 0x40 and 0x2 together unless 0x400 is set as well.
    if ((baseFlags & 0x4000) || ((baseFlags & 0x40) && (baseFlags & 0x2) && !(baseFlags & 0x400)))
      return false;
    return t >> 7 & 1;
  }
  // Refused by base flag 0x8000, or by format bit 9 unless the base has flag 0x400.
  if ((baseFlags & 0x8000) || ((t & 0x200) && !(baseFlags & 0x400)))
    return false;
  return t >> 8 & 1;
}

bool ItemComponentFits(uint32_t baseType, uint32_t baseFlags, uint32_t componentFlags, uint32_t componentKind) {
  if (!ItemComponentFlagsFit(baseType, baseFlags, componentFlags))
    return false;
  // A component made for exactly this type fits without a look at the format bits. Otherwise the
  // kind is a group of types, each with its own bit: format 386 has bits 1, 7 and 8, so kind 0
  // fits and kind 38, which needs bit 3, does not.
  if (componentKind == baseType)
    return true;
  const uint32_t t = ItemTypeGet(baseType).format;
  switch (componentKind) {
    case 0: return t >> 1 & 1;
    case 37: return t >> 5 & 1;
    case 38: return t >> 3 & 1;
    case 39: return t >> 4 & 1;
    case 40: return t & 1;
    case 41: return t >> 2 & 1;
    default: return false;
  }
}
