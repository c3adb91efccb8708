#pragma once
// The decisions of store browsing that need no frame: the skill lists of
// skill-unlock packs, the category grid's order, the details page's
// refusal texts, links and sizes, the shop page's slides, the promotion
// texts, the phone payment's reply, link rows and addresses, and the
// background scene's springs and clear colour.
#include <cstdint>
#include <vector>

#include "ov/ui/uispring.h"

// ---------------------------------------------------------------------------
// Skill lists of the skill-unlock packs (27 to 29, 49 to 53).

enum : uint32_t {
  STORE_SKILL_CHAPTERS    = 6,
  STORE_SKILL_PROFESSIONS = 11,
  STORE_SKILL_NAME_CHARS  = 128,
  STORE_SKILL_LEFT_OUT    = 0x80000 | 0x2000000,  // skill flags never listed
};

struct StoreSkillEntry {
  uint32_t chapter;
  wchar_t  name[STORE_SKILL_NAME_CHARS];
  uint32_t profession;
  uint32_t skillId;
};

// The next skill of a chapter and profession after *cursor (0 at first), in
// index order: true with its id and flags, false past the last. The popup
// walks the character client's listed skills (`CharCliNextSkill`).
typedef bool (*StoreSkillNextProc)(uint32_t chapter, uint32_t profession, uint32_t* cursor, uint32_t* skill,
                                   uint32_t* flags);

// A name's decode slot: chapter << 24 | profession << 16 | skill id.
uint32_t StoreSkillSlot(uint32_t chapter, uint32_t profession, uint32_t skill);

// One item of the popup's list, in the order made: a section header or a
// row of two skills.
struct StoreSkillItem {
  bool     header;
  bool     shown;
  uint32_t chapter, profession;
  uint32_t row;  // rows: the row's index in its list
};

class StoreSkillLists {
 public:
  explicit StoreSkillLists(StoreSkillNextProc next) : m_next(next) {}
  // Lists the skills of a pack; counts {core skills, the chapter's skills}.
  void Fill(uint32_t product, uint32_t counts[2]);
  const std::vector<StoreSkillItem>& Items() const { return m_items; }
  // The slots to decode, in the order the entries were listed.
  const std::vector<uint32_t>& Slots() const { return m_slots; }
  // A decoded name (empty or not, it counts as arrived). True when its list
  // has then every name and is sorted; *chapter and *profession name it.
  bool OnName(uint32_t slot, const wchar_t* text, uint32_t* chapter, uint32_t* profession);
  uint32_t               Count(uint32_t chapter, uint32_t profession) const;
  const StoreSkillEntry* Entry(uint32_t chapter, uint32_t profession, uint32_t index) const;
  bool                   Section(uint32_t chapter, uint32_t profession) const;
  // The item code of row `row` of a list (the walk over every section).
  uint32_t RowCode(uint32_t chapter, uint32_t profession, uint32_t row) const;

 private:
  uint32_t Add(uint32_t chapter, uint32_t profession, bool withCore, uint32_t* coreCount);
  void     Append(uint32_t listChapter, uint32_t chapter, uint32_t profession);
  struct List {
    std::vector<StoreSkillEntry> entries;
    std::vector<bool>            arrived;
  };
  StoreSkillNextProc          m_next;
  List                        m_lists[STORE_SKILL_CHAPTERS][STORE_SKILL_PROFESSIONS];
  bool                        m_sections[STORE_SKILL_CHAPTERS][STORE_SKILL_PROFESSIONS] = {};
  std::vector<StoreSkillItem> m_items;
  std::vector<uint32_t>       m_slots;
};

// ---------------------------------------------------------------------------
// Product details page and category grid.

// The grid's order value of a product (99 past the table).
uint32_t StoreGridOrder(uint32_t product);
// The grid's compare of tiles p and q: q's order value below p's.
bool     StoreGridCompare(uint32_t p, uint32_t q);

// What the details page shows for a refusal reason (StoreCartGetRefusal).
struct StoreDetailsRefusal {
  bool     addEnabled;
  bool     priceShown;
  bool     textShown;
  uint32_t text;         // the refusal text
  uint32_t chapterText;  // reason 4: the chapter named (parameter 10), else 0
};
StoreDetailsRefusal StoreDetailsRefusalFor(uint32_t refusal, uint32_t product, bool inCart);

// The web link of the description's link n for a product (0: none).
uint32_t StoreDetailsLink(uint32_t product, uint32_t n, uint32_t territory);

// The details page's measured height by the shown product's kind (0, 1, 3);
// heights of hidden children are 0 and their margin is left out.
struct StoreDetailsSizes {
  float m;             // half the font height
  float description;   // measured in the width less 30
  float picture;       // kind 1
  float add;           // child 0
  float refusal;       // kind 3: measured beside the left column
  float extra[5];      // children 1, 3, 4, 5, 6 (kind 3 leaves out 3)
  bool  extraShown[5];
};
float StoreDetailsMeasure(uint32_t kind, const StoreDetailsSizes& s);

// The region variant to show for a product whose region is not `region`:
// the first of its category with its server id and the region or region 0,
// failing that the first with its own region or region 0 (the product).
uint32_t StoreDetailsRegionVariant(uint32_t product, uint32_t region);

// ---------------------------------------------------------------------------
// Shop page and promotion page.

enum : uint32_t { STORE_SHOP_CATEGORY_NONE = 2, STORE_SHOP_PRODUCT_NONE = 0xFFFFFFFFu };

// A category's products in order (the first listed one leads).
const uint32_t* StoreShopCategoryProducts(uint32_t category, uint32_t* count);

// The shop page's slides: the two details pages (A for page 1, B for
// page 2) and the grid (C).
struct StoreShopSlide {
  uint32_t    page     = 2;
  uint32_t    category = 0xFFFFFFFFu;
  uint32_t    product  = STORE_SHOP_PRODUCT_NONE;
  MathSpring1 a{0.25f, 0, 0, 0}, b{0.25f, 0, 0, 0}, c{0.125f, 0, 0, 0};
};
// Selecting category c: false when it is the one shown. *show is the
// product to show (STORE_SHOP_PRODUCT_NONE: none).
bool StoreShopSelectCategory(StoreShopSlide* s, uint32_t category, bool (*isListed)(uint32_t), uint32_t* show);
// Showing product p: false when it is the one shown; *page the page that
// now holds it (1 or 2).
bool StoreShopShowProduct(StoreShopSlide* s, uint32_t product, uint32_t* page);
void StoreShopStep(StoreShopSlide* s, float seconds);
// Places {x, y, width, height}: the grid in a page of W x H, and a details
// page of the measured height h (width w) at slide position p.
void StoreShopPlaceGrid(const StoreShopSlide& s, float W, float H, float out[4]);
void StoreShopPlaceDetails(float p, float W, float H, float w, float h, float out[4]);
// The details pages are measured within this width and height.
void StoreShopDetailsBounds(float W, float H, float* w, float* h);

// The promotion page's text i (0 to 11) in a currency: its text id, frame
// style (without 0x300) and text style.
uint32_t StorePromoText(uint32_t i, uint32_t currency, uint32_t* frameStyle, uint32_t* textStyle);

// ---------------------------------------------------------------------------
// Phone payment page.

enum : uint32_t {
  STORE_PHONE_PRICE_BYTES  = 92,
  STORE_PHONE_TEXT1_CHARS  = 20,
  STORE_PHONE_TEXT0_CHARS  = 16,
  STORE_PHONE_NUMBER_CHARS = 18,
  STORE_PHONE_LINK_ROWS    = 24,
  STORE_PHONE_GB           = 0,
  STORE_PHONE_DE           = 1,
};

// The price reply (application record 190), read field by field; the
// server's fixed-width texts are copied bounded and terminated.
struct StorePhonePrice {
  uint32_t result;
  uint32_t currency;
  float    price;
  wchar_t  country[5];
  wchar_t  text1[STORE_PHONE_TEXT1_CHARS + 1];
  wchar_t  text0[STORE_PHONE_TEXT0_CHARS + 1];
};
// False for a reply that failed, is short or names a currency of 4 or more
// (a failed reply: the page goes back under the error box).
bool StorePhoneReadPrice(const void* data, uint32_t bytes, StorePhonePrice* out);
// The country a reply names: "GB" 0, "DE" 1, otherwise the one kept.
uint32_t StorePhoneCountry(const wchar_t* code, uint32_t kept);
// The requests' method flag: 1 for method 0, 0 for method 1.
inline uint32_t StorePhoneMethodFlag(uint32_t method) { return method == 0 ? 1 : 0; }

enum StorePhoneLink : uint32_t { STORE_PHONE_TERMS, STORE_PHONE_PRIVACY, STORE_PHONE_SUPPORT };
// The link row for a product, country and method; -1 for a product
// without a link column.
int32_t StorePhoneLinkRow(uint32_t product, uint32_t country, uint32_t method);
// The address of a link row into out (always terminated); false (and an
// empty text) for a row without one: the link stays hidden.
bool StorePhoneLinkAddress(StorePhoneLink link, int32_t row, wchar_t* out, uint32_t chars);
// The partner's host the addresses name.
extern const wchar_t* const kStorePhoneHost;

// ---------------------------------------------------------------------------
// Background scene.

enum : uint32_t { STORE_SCENE_MODEL_COUNT = 5 };
struct StoreSceneSprings {
  MathSpring3 colour{1.0f, {1, 0, 0}, {1, 0, 0}, {0, 0, 0}};
  MathSpring1 opacity[STORE_SCENE_MODEL_COUNT] = {
      {0.25f, 0, 0, 0}, {0.25f, 0, 0, 0}, {0.25f, 0, 0, 0}, {0.25f, 0, 0, 0}, {0.25f, 0, 0, 0}};
};
// The colour target and the model's opacity target 1, the others 0.
void     StoreSceneSetTargets(StoreSceneSprings* s, const float colour[3], uint32_t model);
void     StoreSceneStep(StoreSceneSprings* s, float seconds);
// A channel of the clear colour: truncated and held to 0..255 (a spring
// that dips below 0 does not wrap to 255).
uint32_t StoreSceneChannel(float value);
// The clear colour 0xAARRGGBB with alpha 255.
uint32_t StoreSceneClearColour(const StoreSceneSprings& s);
// A model's opacity byte: position x 0.4 x 255, truncated, held to 0..255.
uint8_t  StoreSceneOpacityByte(float value);
