// The decisions of store browsing that need no frame.
#include "ov/ui/store/storebrowse.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "base/rtl/err.h"
#include "ov/const/const.h"
#include "ov/ui/store/storecart.h"

// ---------------------------------------------------------------------------
// Skill lists.

uint32_t StoreSkillSlot(uint32_t chapter, uint32_t profession, uint32_t skill) {
  // Each limit keeps its field inside its own bits, so the three never overlap: chapter 1,
  // profession 2, skill 300 gives 0x0102012C, which OnName splits again with the same shifts.
  ASSERTMSG(chapter < 0xFF, "chapter < 0xFF");
  ASSERTMSG(profession < 0xFF, "profession < 0xFF");
  ASSERTMSG(skill < 0xFFFF, "skillId < 0xFFFF");
  return chapter << 24 | profession << 16 | skill;
}

// Starts from nothing on each call, so one object can serve pack after pack. A product that is not
// in kPacks leaves the lists empty and both counts 0. Pointers from Entry do not outlive the next
// call.
void StoreSkillLists::Fill(uint32_t product, uint32_t counts[2]) {
  counts[0] = counts[1] = 0;
  m_items.clear();
  m_slots.clear();
  for (auto& chapter : m_lists)
    for (List& list : chapter) {
      list.entries.clear();
      list.arrived.clear();
    }
  memset(m_sections, 0, sizeof(m_sections));
  struct Pack {
    uint32_t product, chapter, professions;
    bool     withCore;
  };
  // Product, chapter, number of professions, and whether the core skills are listed too. Chapters
  // must stay below STORE_SKILL_CHAPTERS and profession counts must not exceed
  // STORE_SKILL_PROFESSIONS, because Add indexes m_lists and m_sections with them unchecked.
  static const Pack kPacks[] = {
      {27, 1, 7, true},   {28, 2, 9, true},   {29, 3, 11, true},  {49, 0, 7, false},
      {50, 1, 7, false},  {51, 2, 9, false},  {52, 3, 11, false}, {53, 4, 11, false},
  };
  for (const Pack& pack : kPacks) {
    if (pack.product != product)
      continue;
    for (uint32_t p = 0; p < pack.professions; ++p)
      counts[1] += Add(pack.chapter, p, pack.withCore, &counts[0]);
  }
}

// Walks the skills of `chapter` but files them under `listChapter`. Add uses this to put the core
// skills (chapter 0) into the pack's own list; their entries carry the list's chapter, so that
// their slots lead OnName back to that list.
void StoreSkillLists::Append(uint32_t listChapter, uint32_t chapter, uint32_t profession) {
  List&    list   = m_lists[listChapter][profession];
  uint32_t cursor = 0, skill = 0, flags = 0;
  while (m_next(chapter, profession, &cursor, &skill, &flags)) {
    // Either one of the two bits is enough to leave a skill out.
    if (flags & STORE_SKILL_LEFT_OUT)
      continue;
    StoreSkillEntry e = {};
    e.chapter         = listChapter;
    e.profession      = profession;
    e.skillId         = skill;
    list.entries.push_back(e);
    list.arrived.push_back(false);
  }
}

// Makes one section: the header item, the entries (core skills first), one row item per two
// entries, and a slot per entry. Returns only the chapter's own skills; the core ones go to
// *coreCount. With 3 core and 4 own skills it adds 3 to the count, makes 4 rows and returns 4.
uint32_t StoreSkillLists::Add(uint32_t chapter, uint32_t profession, bool withCore, uint32_t* coreCount) {
  // Kept as an index, since the later push_backs may move the vector's storage.
  const size_t header = m_items.size();
  m_items.push_back({true, true, chapter, profession, 0});
  m_sections[chapter][profession] = true;
  List& list                      = m_lists[chapter][profession];
  if (withCore) {
    Append(chapter, 0, profession);
    *coreCount += (uint32_t)list.entries.size();
  }
  const uint32_t before = (uint32_t)list.entries.size();
  Append(chapter, chapter, profession);
  const uint32_t own = (uint32_t)list.entries.size() - before;
  // Rounded up, so an odd last skill still gets a row: 5 entries make rows 0, 1 and 2.
  for (uint32_t row = 0; row < (list.entries.size() + 1) / 2; ++row)
    m_items.push_back({false, true, chapter, profession, row});
  for (const StoreSkillEntry& e : list.entries)
    m_slots.push_back(StoreSkillSlot(chapter, profession, e.skillId));
  // The header is hidden rather than removed, so the item keeps its place and RowCode, which
  // counts a header for each section, still agrees with m_items.
  if (list.entries.empty() && !withCore)
    m_items[header].shown = false;
  return own;
}

// Stores one decoded name and sorts the list once no name is outstanding. Until then it returns
// false and leaves *chapter and *profession untouched.
bool StoreSkillLists::OnName(uint32_t slot, const wchar_t* text, uint32_t* chapter, uint32_t* profession) {
  const uint32_t c = slot >> 24, p = (slot >> 16) & 0xFF, skill = slot & 0xFFFF;
  // The slot's fields can hold more than the arrays do, so they are checked before they index
  // m_lists.
  if (c >= STORE_SKILL_CHAPTERS || p >= STORE_SKILL_PROFESSIONS)
    return false;
  List& list  = m_lists[c][p];
  bool  found = false;
  // No break after a match: a skill listed twice, as core and as the chapter's own, gets its name
  // in both entries.
  for (size_t i = 0; i < list.entries.size(); ++i) {
    if (list.entries[i].skillId != skill)
      continue;
    found           = true;
    wchar_t* name   = list.entries[i].name;
    uint32_t n      = 0;
    // Copies at most 127 characters, which leaves room for the terminator. A null text gives an
    // empty name that still counts as arrived, so one missing name cannot hold up the sort.
    for (; text && text[n] && n + 1 < STORE_SKILL_NAME_CHARS; ++n)
      name[n] = text[n];
    name[n]         = 0;
    list.arrived[i] = true;
  }
  if (!found)
    return false;
  for (bool arrived : list.arrived)
    if (!arrived)
      return false;
  // Moves entries but not the arrived marks, which is harmless because all of them are true here.
  // Equal names keep their listed order. An index passed to Entry may mean another skill from now
  // on.
  std::stable_sort(list.entries.begin(), list.entries.end(),
                   [](const StoreSkillEntry& x, const StoreSkillEntry& y) { return wcscmp(x.name, y.name) < 0; });
  *chapter    = c;
  *profession = p;
  return true;
}

uint32_t StoreSkillLists::Count(uint32_t chapter, uint32_t profession) const {
  return chapter < STORE_SKILL_CHAPTERS && profession < STORE_SKILL_PROFESSIONS
             ? (uint32_t)m_lists[chapter][profession].entries.size()
             : 0;
}

const StoreSkillEntry* StoreSkillLists::Entry(uint32_t chapter, uint32_t profession, uint32_t index) const {
  // Count is 0 for a chapter or profession out of range, so this one test also guards the array
  // access.
  return index < Count(chapter, profession) ? &m_lists[chapter][profession].entries[index] : nullptr;
}

bool StoreSkillLists::Section(uint32_t chapter, uint32_t profession) const {
  return chapter < STORE_SKILL_CHAPTERS && profession < STORE_SKILL_PROFESSIONS && m_sections[chapter][profession];
}

// Counts items in the order Fill makes them. If the first section has 5 entries, its header is 0
// and its rows are 1 to 3; the next header is 4, and row 0 of that section is 5. The row itself is
// not checked against the list's length; a section that is not there gives 0xFFFFFFFF.
uint32_t StoreSkillLists::RowCode(uint32_t chapter, uint32_t profession, uint32_t row) const {
  uint32_t code = 0;
  for (uint32_t c = 0; c < STORE_SKILL_CHAPTERS; ++c)
    for (uint32_t p = 0; p < STORE_SKILL_PROFESSIONS; ++p) {
      if (!m_sections[c][p])
        continue;
      ++code;  // the section header
      if (c == chapter && p == profession)
        return code + row;
      code += ((uint32_t)m_lists[c][p].entries.size() + 1) / 2;
    }
  return 0xFFFFFFFFu;
}

// ---------------------------------------------------------------------------
// Details page and grid.

namespace {

// Indexed by product id; the comments at the right give the ids each line covers. Values repeat,
// so they rank products but do not identify them.
const uint8_t kGridOrder[100] = {
    2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,  // 0-17
    0,  10,                                                                  // 18, 19
    99, 99, 99, 99, 99, 99, 99,                                              // 20-26
    38, 39, 40, 41,                                                          // 27-30
    2,  3,  4,  5,  6,  7,                                                   // 31-36
    50, 50, 50, 50, 50, 50,                                                  // 37-42
    48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60,                      // 43-55
    29, 50, 20, 21, 22, 11, 61,                                              // 56-62
    1,  2,  3,  4,  1,                                                       // 63-67
    30, 31, 0,  36, 37, 0,  45, 46, 0,  32, 33, 0,                           // 68-79
    40, 41, 42, 0,  43, 44, 0,  23, 24, 25, 38, 39, 0,                       // 80-92
    47, 48, 0,  34, 35, 0,  0,                                               // 93-99
};
static_assert(sizeof(kGridOrder) == 100, "one order value per product");

}  // namespace

uint32_t StoreGridOrder(uint32_t product) { return product < 100 ? kGridOrder[product] : 99; }
// Strict, so tiles of equal value give false both ways round. Product 1 (value 3) against product
// 0 (value 2) is true, the reverse false.
bool     StoreGridCompare(uint32_t p, uint32_t q) { return StoreGridOrder(q) < StoreGridOrder(p); }

// Any reason other than 0 disables adding and hides the price; being in the cart hides only the
// text. Reason 0 also reaches the default text id, so callers must go by textShown and not by the
// id.
StoreDetailsRefusal StoreDetailsRefusalFor(uint32_t refusal, uint32_t product, bool inCart) {
  StoreDetailsRefusal r = {};
  r.addEnabled          = refusal == 0;
  r.priceShown          = refusal == 0;
  r.textShown           = refusal != 0 && !inCart;
  switch (refusal) {
    case 2: r.text = 78980; break;
    case 3: r.text = 57695; break;
    case 4:
      r.text        = 78935;
      r.chapterText = product == 51 ? 32950 : product == 52 ? 51655 : product == 53 ? 71951 : 82763;
      break;
    default: r.text = 54242; break;
  }
  return r;
}

// Link 1 depends on the territory alone and is answered before the product is looked up. The
// product ranges do not overlap, so their order does not matter: product 95 has 50 as link 2 and
// nothing as link 3.
uint32_t StoreDetailsLink(uint32_t product, uint32_t n, uint32_t territory) {
  if (n == 1)
    return territory == 2 ? 49 : 48;
  struct Links {
    uint32_t first, last, link2, link3;
  };
  static const Links kLinks[] = {{58, 58, 41, 46}, {59, 59, 42, 46}, {60, 60, 43, 45}, {62, 62, 44, 47},
                                 {61, 61, 40, 0},  {68, 86, 50, 0},  {90, 99, 50, 0},  {87, 89, 51, 0}};
  for (const Links& l : kLinks)
    if (product >= l.first && product <= l.last)
      return n == 2 ? l.link2 : n == 3 ? l.link3 : 0;
  return 0;
}

// In kind 3 the buttons and the refusal text share a line, so only the taller counts: with m 8,
// description 100, add 30 and refusal 50 the base is 24 + 25 + 100 + 50 + 8 = 207. Each shown
// extra then adds its height and one margin.
float StoreDetailsMeasure(uint32_t kind, const StoreDetailsSizes& s) {
  float h = 0;
  if (kind == 1)
    h = s.m + s.description + s.picture + s.m + s.add + s.m;
  else if (kind == 3)
    h = 3 * s.m + 25 + s.description + std::max(s.add, s.refusal) + s.m;
  else
    h = s.m + s.description + s.add + s.m;
  for (int i = 0; i < 5; ++i) {
    if (kind == 3 && i == 1)
      continue;  // the refusal text stands beside the buttons
    if (s.extraShown[i])
      h += s.extra[i] + s.m;
  }
  return h;
}

// Falls back to the given product when it is unknown, its category is empty or nothing matches, so
// the result can always be used as a product id.
uint32_t StoreDetailsRegionVariant(uint32_t product, uint32_t region) {
  const ConstStoreProduct* own = ConstStoreFindProduct(product);
  if (!own)
    return product;
  const ConstStoreCategory* category = ConstStoreFindCategory(own->category);
  if (!category || !category->first)
    return product;
  const uint32_t id = StoreGetServerProductId(product);
  // Two passes over the category, the wanted region first. Region 0 matches in either pass, so an
  // earlier entry for all regions wins over a later one made for the wanted region. `last` is the
  // last element itself, hence <=.
  for (uint32_t want : {region, own->region})
    for (const ConstStoreProduct* const* p = category->first; p <= category->last; ++p)
      if (StoreGetServerProductId((*p)->id) == id && ((*p)->region == want || (*p)->region == 0))
        return (*p)->id;
  return product;
}

// ---------------------------------------------------------------------------
// Shop page and promotion page.

namespace {

const uint32_t kCategory0[] = {17, 66, 14, 65, 7, 8, 9, 10, 11, 12, 64, 31, 32, 33, 34, 35, 36, 0, 1, 2, 3, 4, 5, 67, 63};
const uint32_t kCategory1[] = {90, 91, 92, 87, 88, 89, 83, 86, 84, 80, 85, 81, 82, 76, 74, 75, 79, 77, 78, 73, 71,
                               72, 70, 68, 69, 61, 58, 59, 60, 62, 56, 49, 54, 55, 37, 38, 39, 40, 41, 42, 19};
static_assert(sizeof(kCategory0) / sizeof(kCategory0[0]) == 25, "25 products in category 0");
static_assert(sizeof(kCategory1) / sizeof(kCategory1[0]) == 41, "41 products in category 1");

}  // namespace

const uint32_t* StoreShopCategoryProducts(uint32_t category, uint32_t* count) {
  if (category == 0) {
    *count = sizeof(kCategory0) / sizeof(kCategory0[0]);
    return kCategory0;
  }
  if (category == 1) {
    *count = sizeof(kCategory1) / sizeof(kCategory1[0]);
    return kCategory1;
  }
  *count = 0;
  return nullptr;
}

// Slides the grid in (target 1) only if the category has a listed product, and out otherwise.
// STORE_SHOP_CATEGORY_NONE has no list, so it always slides the grid out. Returns true for any
// change of category, even when *show stays STORE_SHOP_PRODUCT_NONE.
bool StoreShopSelectCategory(StoreShopSlide* s, uint32_t category, bool (*isListed)(uint32_t), uint32_t* show) {
  *show = STORE_SHOP_PRODUCT_NONE;
  if (category == s->category)
    return false;
  s->category    = category;
  s->c.target    = 0;
  uint32_t        count = 0;
  const uint32_t* list  = StoreShopCategoryProducts(category, &count);
  for (uint32_t i = 0; i < count; ++i)
    if (isListed(list[i])) {
      s->c.target = 1;
      *show       = list[i];
      break;
    }
  return true;
}

// The two details pages take turns: the new product goes to the page not in use, which slides in
// while the other slides out. As `page` starts at 2, the first product lands on page 1. Only
// targets are set; StoreShopStep does the moving.
bool StoreShopShowProduct(StoreShopSlide* s, uint32_t product, uint32_t* page) {
  *page = s->page;
  if (product == s->product)
    return false;
  s->product = product;
  if (s->page == 2) {
    s->a.target = 1;
    s->b.target = 0;
    s->page     = 1;
  } else {
    s->a.target = 0;
    s->b.target = 1;
    s->page     = 2;
  }
  *page = s->page;
  return true;
}

void StoreShopStep(StoreShopSlide* s, float seconds) {
  MathSpringStep1(&s->a, seconds);
  MathSpringStep1(&s->b, seconds);
  MathSpringStep1(&s->c, seconds);
}

void StoreShopPlaceGrid(const StoreShopSlide& s, float, float H, float out[4]) {
  // At position 0 the grid spans x -340 to -50, wholly off the left side; at 1 it starts at -10.
  out[0] = 330 * s.c.value - 340;
  out[1] = 66;
  out[2] = 290;
  out[3] = H - 66;
}

// The width leaves 315 at the left and 25 at the right of a page placed by StoreShopPlaceDetails:
// for W 1000 it is 660, and 315 + 660 = 975.
void StoreShopDetailsBounds(float W, float H, float* w, float* h) {
  *w = W - 290 - 50;
  *h = H - 75 - 110;
}

void StoreShopPlaceDetails(float p, float W, float H, float w, float h, float out[4]) {
  // At p 1 the page rests at x 315; at p 0 it is a whole page width further right, out of view.
  out[0] = (1 - p) * W + 315;
  // The edge at y + h stays at H - 25 whatever the measured height, so a taller page only moves
  // its other edge.
  out[1] = H - h - 25;
  out[2] = w;
  out[3] = h;
}

uint32_t StorePromoText(uint32_t i, uint32_t currency, uint32_t* frameStyle, uint32_t* textStyle) {
  struct Row {
    uint32_t style, textStyle, ids[4];
  };
  static const Row kRows[12] = {
      {0x24000, 8, {63737, 63737, 63737, 63737}}, {0x4000, 9, {75236, 75236, 75236, 75236}},
      {0x4000, 7, {75240, 75240, 75241, 75242}},  {0, 0, {63494, 63494, 63494, 63494}},
      {0, 0, {63611, 63611, 63611, 63611}},       {0, 0, {63728, 63728, 63728, 63728}},
      {0, 0, {63729, 63729, 63729, 63729}},       {0, 7, {63438, 63438, 63438, 63438}},
      {0, 0, {63731, 63731, 63732, 63733}},       {0, 7, {63730, 63730, 63730, 63730}},
      {0, 0, {63736, 63736, 63736, 63736}},       {0, 7, {63735, 63735, 63735, 63735}},
  };
  // An index or currency out of range falls back to the first row or column. Text 8 in currency 3
  // is 63733.
  const Row& row = kRows[i < 12 ? i : 0];
  *frameStyle    = row.style;
  *textStyle     = row.textStyle;
  return row.ids[currency < 4 ? currency : 0];
}

// ---------------------------------------------------------------------------
// Phone payment page.

const wchar_t* const kStorePhoneHost = L"pay.example";

namespace {

// Puts the bytes together low byte first, so neither alignment nor the machine's byte order
// matters. The top byte is widened to unsigned before the shift, as it could otherwise reach the
// sign bit of an int.
uint32_t ReadWord(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

// UTF-16 characters of a fixed-width field up to its first 0, terminated.
void ReadText(const uint8_t* p, uint32_t chars, wchar_t* out) {
  // `out` must hold chars + 1 characters: a field with no 0 in it is copied whole and the
  // terminator goes behind it.
  uint32_t n = 0;
  for (; n < chars; ++n) {
    const wchar_t c = (wchar_t)(p[2 * n] | p[2 * n + 1] << 8);
    if (!c)
      break;
    out[n] = c;
  }
  out[n] = 0;
}

// Three groups of eight columns, picked by StorePhoneLinkRow: rows 0 to 7 by default, 8 to 15 for
// method 1, 16 to 23 for STORE_PHONE_DE. A 0 means the row has no address.
const uint16_t kLinkRowNumbers[STORE_PHONE_LINK_ROWS] = {922,  921,  0,    0,    0,    0,    0,    0,
                                                         912,  911,  2102, 2122, 2124, 2126, 2128, 2130,
                                                         942,  941,  2105, 2123, 2125, 2127, 2129, 2131};

}  // namespace

bool StorePhoneReadPrice(const void* data, uint32_t bytes, StorePhonePrice* out) {
  // Cleared first, so that the texts are empty and terminated even when the reply is refused.
  memset(out, 0, sizeof(*out));
  if (!data || bytes < STORE_PHONE_PRICE_BYTES) {
    // A nonzero result, so code that looks only at `result` also sees a failure.
    out->result = 0xFFFFFFFFu;
    return false;
  }
  const uint8_t* p = static_cast<const uint8_t*>(data);
  out->result      = ReadWord(p);
  out->currency    = ReadWord(p + 4);
  const uint32_t price = ReadWord(p + 8);
  // Copies the bits of the float; an assignment would convert the integer's value instead.
  memcpy(&out->price, &price, 4);
  // Offsets follow from two bytes per character: 12 + 4 * 2 = 20, 20 + 20 * 2 = 60, and 60 + 16 *
  // 2 = 92, the least size accepted above.
  ReadText(p + 12, 4, out->country);
  ReadText(p + 20, STORE_PHONE_TEXT1_CHARS, out->text1);
  ReadText(p + 60, STORE_PHONE_TEXT0_CHARS, out->text0);
  // The fields are filled in even when this is false, so the caller can still read the server's
  // result.
  return out->result == 0 && out->currency < 4;
}

// The match is exact and case-sensitive. An empty code, as a refused reply leaves it, keeps the
// current country.
uint32_t StorePhoneCountry(const wchar_t* code, uint32_t kept) {
  if (!wcscmp(code, L"GB"))
    return STORE_PHONE_GB;
  if (!wcscmp(code, L"DE"))
    return STORE_PHONE_DE;
  return kept;
}

int32_t StorePhoneLinkRow(uint32_t product, uint32_t country, uint32_t method) {
  int32_t a = -1;
  if (product >= 37 && product <= 42)
    a = 0;
  else if (product == 19)
    a = 1;
  else if (product == 55)
    a = 2;
  else if (product >= 49 && product <= 53)
    a = 3 + (int32_t)(product - 49);
  if (a < 0)
    return -1;
  // The country is tested before the method, which plays no part for STORE_PHONE_DE. Product 51 is
  // column 5: row 13 for method 1 in STORE_PHONE_GB, row 21 in STORE_PHONE_DE.
  if (country == STORE_PHONE_DE)
    return a + 16;
  return method == 1 ? a + 8 : a;
}

bool StorePhoneLinkAddress(StorePhoneLink link, int32_t row, wchar_t* out, uint32_t chars) {
  // With no room even for a terminator, `out` must not be touched.
  if (!chars)
    return false;
  out[0] = 0;
  // The range tests come first, since they guard the table access; -1 from StorePhoneLinkRow ends
  // here too.
  if (row < 0 || row >= (int32_t)STORE_PHONE_LINK_ROWS || !kLinkRowNumbers[row])
    return false;
  static const wchar_t* const kPaths[] = {L"terms", L"privacy", L"support"};
  // Built whole, then copied only when it fits with its terminator (the
  // platforms' wide formatters differ on a short buffer).
  std::wstring address = std::wstring(L"https://") + kStorePhoneHost + L"/" + kPaths[(uint32_t)link <= 2u ? (uint32_t)link : 0u] +
                         L".aspx?PaywinID=" + std::to_wstring(kLinkRowNumbers[row]);
  // Rows from 16 on are the STORE_PHONE_DE group.
  if (row >= 16)
    address += L"&langID=2";
  // An address that does not fit is dropped whole, leaving the empty text set above and never a
  // cut-off link.
  if (address.size() + 1 > chars)
    return false;
  memcpy(out, address.c_str(), (address.size() + 1) * sizeof(wchar_t));
  return true;
}

// ---------------------------------------------------------------------------
// Background scene.

void StoreSceneSetTargets(StoreSceneSprings* s, const float colour[3], uint32_t model) {
  // Sets targets only, so nothing jumps; StoreSceneStep brings the values there. Colours are on a
  // 0 to 255 scale, as StoreSceneClearColour does not scale them, while opacities run from 0 to 1.
  for (int i = 0; i < 3; ++i)
    s->colour.target[i] = colour[i];
  // A model number of STORE_SCENE_MODEL_COUNT or more matches none, so all the models fade out.
  for (uint32_t k = 0; k < STORE_SCENE_MODEL_COUNT; ++k)
    s->opacity[k].target = k == model ? 1.0f : 0.0f;
}

void StoreSceneStep(StoreSceneSprings* s, float seconds) {
  MathSpringStep(&s->colour, seconds);
  for (MathSpring1& o : s->opacity)
    MathSpringStep1(&o, seconds);
}

uint32_t StoreSceneChannel(float value) {
  // Both ends are settled before the cast, because converting a float outside the range of
  // uint32_t is undefined.
  if (!(value > 0))
    return 0;  // also NaN
  if (value >= 255)
    return 255;
  return (uint32_t)value;
}

uint32_t StoreSceneClearColour(const StoreSceneSprings& s) {
  // Channel 0 goes to the red bits, 1 to green and 2 to blue: (255, 128.7, 0) gives 0xFFFF8000.
  return 0xFF000000u | StoreSceneChannel(s.colour.value[0]) << 16 | StoreSceneChannel(s.colour.value[1]) << 8 |
         StoreSceneChannel(s.colour.value[2]);
}

// Full opacity is therefore 102, not 255. A spring that overshoots to 1.2 gives 122; the upper
// limit takes hold only from 2.5.
uint8_t StoreSceneOpacityByte(float value) { return (uint8_t)StoreSceneChannel(value * 0.4f * 255.0f); }
