// Store browsing's pages on the real frame system with the graphics and
// text doubles: the skill list popup, the details page, the category grid,
// the shop and promotion pages and the phone payment page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

#include "base/rtl/exe/file.h"
#include "base/rtl/propctx.h"
#include "engine/controls/ctltest.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/net/cli/gcstore.h"
#include "ov/ui/store/store.h"
#include "ov/ui/store/storebrowse.h"
#include "ov/ui/store/storecart.h"
#include "ov/ui/store/storectl.h"
#include "ov/ui/store/testing/browse_doubles.h"
#include "ov/ui/store/testing/sound_doubles.h"

namespace {

StoreCart g_browseCart;
// The owner of the pages in these tests: it answers the cart, records the
// flights its pages report and their store broadcasts.
std::vector<StoreFlight>                   g_flights;
std::vector<std::pair<uint32_t, uint32_t>> g_broadcasts;
std::vector<std::pair<int32_t, uint32_t>>  g_notes;  // {child code, notification}
const MathRect                             kCartSlot = {100, 700, 140, 740};
int OwnerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      for (uint32_t msg : {STORE_MSG_GET_CART, STORE_MSG_SELECT_PRODUCT, STORE_MSG_CLOSE_CART})
        FrameRegisterMessage(hdr->frameId, msg);
      break;
    case STORE_MSG_GET_CART:
      if (data)
        *static_cast<StoreCart**>(data) = &g_browseCart;
      return 1;
    case STORE_MSG_SELECT_PRODUCT:
    case STORE_MSG_CLOSE_CART:
      g_broadcasts.push_back({hdr->msgId, data ? *static_cast<const uint32_t*>(data) : 0});
      break;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      if (!n)
        return 1;
      g_notes.push_back({n->childCode, n->notifyId});
      if (n->childCode == 18 && n->notifyId == 6 && n->data)  // the shop page asks for the cart slot
        *static_cast<MathRect*>(n->data) = kCartSlot;
      else if (n->notifyId == 6 && n->data)
        g_flights.push_back(*static_cast<const StoreFlight*>(n->data));
      return 1;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

class StoreBrowseTest : public CtlFixture {
 protected:
  void SetUp() override {
    m_prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(m_prop);
    CtlFixture::SetUp();
    StoreCartInit(&g_browseCart);
    g_flights.clear();
    g_broadcasts.clear();
    g_notes.clear();
    StoreBrowseDoubles::Links().clear();
    StoreBrowseDoubles::Requests().clear();
    StoreSoundDoubles::Played().clear();
    m_owner = FrameCreate(0, 0, 0, OwnerProc, 0, nullptr);
    FrameSetRectOrigin(m_owner, FramePoint{0, 0}, FramePoint{1024, 768});
  }
  void TearDown() override {
    CtlFixture::TearDown();
    TextFreeScratch();
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
  }
  // A child notification as the frame system delivers it.
  static void Notify(FrameId parent, int32_t code, uint32_t id, uint32_t value = 0) {
    FrameNotifyRecord n = {FrameGetChild(parent, code), code, id, value, nullptr};
    Send(parent, FRAME_MSG_CHILD_NOTIFY, &n);
  }
  static std::wstring Coded(FrameId text) {
    CArray<wchar_t> coded;
    CtlTextGetCodedText(text, &coded);
    return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
  }
  static std::wstring CodedMl(FrameId text) {
    CArray<wchar_t> coded;
    FrameSendMessage(text, CTL_TEXTML_MSG_GET_CODED_TEXT, nullptr, &coded);
    return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
  }
  static std::wstring Decoded(FrameId text) {
    CArray<wchar_t> decoded;
    CtlTextGetDecodedText(text, &decoded);
    return decoded.Count() ? std::wstring(decoded.Ptr()) : std::wstring();
  }
  static FrameId Page(FrameId view) {
    FrameId page = 0;
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page;
  }
  PropContext* m_prop  = nullptr;
  FrameId      m_owner = 0;
};

// ---------------------------------------------------------------------------
// Skill list popup.

// The lists' oracle: a scan of the constant skill table's rows that the
// character client lists (availability flag 1, the chapter's low byte).
bool ScanListedSkills(uint32_t chapter, uint32_t profession, uint32_t* cursor, uint32_t* skill, uint32_t* flags) {
  for (uint32_t i = *cursor + 1; i < SKILLS; ++i) {
    const ConstSkill* s = ConstSkillGet(i);
    if (s->skillKind == 1 && (s->chapter & 0xFF) == chapter && s->profession == profession) {
      *cursor = *skill = i;
      *flags           = s->flags;
      return true;
    }
  }
  return false;
}

// A pack's sections and rows: names arrive later; each list's rows get
// their pairs, sorted, once the list is whole; codes outside the packs list
// nothing.
TEST_F(StoreBrowseTest, SkillPopupFillsItsRowsAsNamesArrive) {
  FrameId popup = FrameCreate(m_owner, 0x300, 9, StoreSkillListProc, 0, nullptr);
  ASSERT_NE(0u, popup);
  FrameId items = Page(FrameGetChild(popup, 0));
  ASSERT_NE(0u, items);
  EXPECT_EQ(TextEncode(353), Coded(FrameGetChild(popup, 1)));

  TextDouble::CompleteAll();
  uint32_t counts[2] = {7, 7};
  FrameSendMessage(popup, 70, reinterpret_cast<void*>((uintptr_t)30), counts);
  EXPECT_EQ(0u, counts[0] + counts[1]);
  EXPECT_EQ(0u, TextDouble::Pending());

  StoreSkillLists oracle(ScanListedSkills);
  uint32_t        expected[2];
  for (uint32_t product : {29u, 52u}) {
    SCOPED_TRACE(product);
    oracle.Fill(product, expected);
    FrameSendMessage(popup, 70, reinterpret_cast<void*>((uintptr_t)product), counts);
    Step();
    TextDouble::CompleteAll();  // the new items' own texts
    FrameSendMessage(popup, 70, reinterpret_cast<void*>((uintptr_t)product), counts);
    EXPECT_EQ(expected[0], counts[0]);
    EXPECT_EQ(expected[1], counts[1]);
    ASSERT_GT(counts[0] + counts[1], 0u) << "the skill table lists skills of chapter 3";
    uint32_t headers = 0;
    for (const StoreSkillItem& item : oracle.Items())
      headers += item.header ? 1 : 0;
    EXPECT_EQ(oracle.Slots().size() + headers, TextDouble::Pending()) << "a name per skill, a header text per section";
    // Every item: headers shown as the lists say, rows still empty.
    uint32_t code = 0;
    for (const StoreSkillItem& item : oracle.Items()) {
      FrameId made = FrameGetChild(items, (int32_t)code++);
      ASSERT_NE(0u, made);
      EXPECT_EQ(item.shown, FrameIsShown(made));
      if (!item.header) {
        EXPECT_EQ(L"", Decoded(FrameGetChild(made, 0)));
      }
    }
    EXPECT_EQ(code, (uint32_t)oracle.Items().size());
    EXPECT_EQ(0u, FrameGetChild(items, (int32_t)code)) << "the earlier fill's items are gone";
    TextDouble::CompleteAll();
    // Rows now show their names, two to a row (their order: the host test).
    for (uint32_t c = 0; c < STORE_SKILL_CHAPTERS; ++c)
      for (uint32_t p = 0; p < STORE_SKILL_PROFESSIONS; ++p) {
        std::vector<std::wstring> names;
        for (uint32_t row = 0; oracle.Section(c, p) && 2 * row < oracle.Count(c, p); ++row) {
          FrameId item = FrameGetChild(items, (int32_t)oracle.RowCode(c, p, row));
          ASSERT_NE(0u, item);
          names.push_back(Decoded(FrameGetChild(item, 0)));
          if (2 * row + 1 < oracle.Count(c, p))
            names.push_back(Decoded(FrameGetChild(item, 1)));
          else
            EXPECT_EQ(L"", Decoded(FrameGetChild(item, 1))) << "the last row's right half stays empty";
        }
        EXPECT_EQ(oracle.Count(c, p), names.size());
      }
  }
}

// A skill icon's archive name.
std::wstring IconName(uint32_t skill) {
  wchar_t name[3];
  FileIdToName(500000 + skill, name);
  return name;
}

// The squares a row's layer 1 draws and the blits their image lists'
// layers received.
struct DrawnIcon {
  float    x0, y0, x1, y1;
  unsigned blits = 0, fromCorner = 0;  // all blits; those taken at (4, 4)
};
std::vector<DrawnIcon> DrawnIcons(FrameId row) {
  std::vector<DrawnIcon> out;
  CArray<HGrModel>&      models = FrameGetRecord(row)->content.layers[1];
  for (uint32_t i = 0; i < models.Count(); ++i) {
    const GrDouble::ModelInfo& model = GrDouble::Model(models[i]);
    DrawnIcon                  icon  = {};
    for (HGrGeoset geoset : model.geosets) {
      const GrDouble::GeosetInfo& g = GrDouble::Geoset(geoset);
      const uint32_t              stride = (uint32_t)g.vertices.size() / 4;
      icon.x0 = std::min(g.vertices[0], g.vertices[3 * stride]);
      icon.x1 = std::max(g.vertices[0], g.vertices[3 * stride]);
      icon.y0 = std::min(g.vertices[1], g.vertices[3 * stride + 1]);
      icon.y1 = std::max(g.vertices[1], g.vertices[3 * stride + 1]);
    }
    for (HGrMaterial material : model.materials)
      for (CIGrTexture* texture : GrDouble::Material(material).textures)
        for (const GrDouble::BlitInfo& b : GrDouble::Texture(texture).blits) {
          ++icon.blits;
          icon.fromCorner += b.sourceRect.x0 == 4 && b.sourceRect.y0 == 4;
        }
    out.push_back(icon);
  }
  return out;
}

// A row draws the icon of each half whose art file is read, in a 32-unit
// square half a line height off the bottom at the left of its half: the
// icon file (loaded with flags 48) taken from (4, 4), the slot frame over
// it and the elite border over an elite skill's. An icon read later is
// drawn after the next tick (message 61); a half without a skill draws
// nothing.
TEST_F(StoreBrowseTest, SkillRowDrawsItsIconsOnceRead) {
  uint32_t elite = 0, plain = 0;
  for (uint32_t s = 1; s < SKILLS && (!elite || !plain); ++s) {
    uint32_t& slot = ConstSkillGet(s)->flags & SKILLFLAG_ELITE ? elite : plain;
    if (!slot)
      slot = s;
  }
  ASSERT_TRUE(elite && plain) << "the table has an elite and a plain skill";
  const float           half = FrameGetFontHeight(m_owner) / 2;
  StoreSoundDoubles::ArtReady().clear();
  StoreSoundDoubles::ArtReady().insert(500000 + elite);

  FrameId row = FrameCreate(m_owner, 0x300, 3, StoreSkillRowProc, 0, nullptr);
  ASSERT_NE(0u, row);
  FrameSetRectOrigin(row, FramePoint{0, 0}, FramePoint{400, 60});
  StoreSkillEntry pair[2] = {{0, L"Elite", 1, elite}, {0, L"Plain", 1, plain}};
  FrameSendMessage(row, 70, pair, nullptr);
  Step();
  std::vector<DrawnIcon> icons = DrawnIcons(row);
  ASSERT_EQ(1u, icons.size()) << "only the read icon";
  EXPECT_EQ(1u, GrDouble::TextureLoads(IconName(elite).c_str()));
  EXPECT_EQ(0u, GrDouble::TextureLoads(IconName(plain).c_str()));
  EXPECT_FLOAT_EQ(0, icons[0].x0);
  EXPECT_FLOAT_EQ(32, icons[0].x1);
  EXPECT_FLOAT_EQ(half, icons[0].y0);
  EXPECT_FLOAT_EQ(half + 32, icons[0].y1);
  EXPECT_EQ(3u, icons[0].blits) << "the icon, the slot frame and the elite border";
  EXPECT_EQ(1u, icons[0].fromCorner);

  StoreSoundDoubles::ArtReady().insert(500000 + plain);
  Send(row, 61, nullptr);
  Step();
  icons = DrawnIcons(row);
  ASSERT_EQ(2u, icons.size());
  EXPECT_EQ(1u, GrDouble::TextureLoads(IconName(plain).c_str()));
  const DrawnIcon& right = icons[0].x0 > icons[1].x0 ? icons[0] : icons[1];
  EXPECT_FLOAT_EQ(200, right.x0);
  EXPECT_FLOAT_EQ(232, right.x1);
  EXPECT_EQ(2u, right.blits) << "the icon and the slot frame";
  EXPECT_EQ(1u, right.fromCorner);

  // A pair with one skill: the right half draws nothing.
  StoreSkillEntry one[2] = {{0, L"Plain", 1, plain}, {}};
  FrameSendMessage(row, 70, one, nullptr);
  Step();
  icons = DrawnIcons(row);
  ASSERT_EQ(1u, icons.size());
  EXPECT_FLOAT_EQ(0, icons[0].x0);
  FrameDestroy(row);
}

// ---------------------------------------------------------------------------
// Details page.

FrameId Details(FrameId owner) {
  FrameId page = FrameCreate(owner, 0x300, 1, StoreDetailsProc, 0, nullptr);
  if (page)
    FrameSetRectOrigin(page, FramePoint{0, 0}, FramePoint{600, 500});
  return page;
}

// The first product of a kind other than 3 with a refusal reason and limit.
uint32_t FindProduct(uint32_t refusal, uint32_t limit) {
  for (uint32_t p = 0; p < STORE_PRODUCTS; ++p) {
    const ConstStoreProduct* row = ConstStoreFindProduct(p);
    if (row && row->kind != 3 && (!limit || row->limit == limit) && StoreCartGetRefusal(&g_browseCart, p) == refusal)
      return p;
  }
  return STORE_PRODUCTS;
}

// The add button sends the flight and puts the product in the cart; the
// last unit allowed disables it and hides the price, saying nothing.
TEST_F(StoreBrowseTest, DetailsAddSendsTheFlightAndTheLastUnitDisablesIt) {
  const uint32_t product = FindProduct(0, 1);
  ASSERT_LT(product, STORE_PRODUCTS) << "a product of one unit the account may buy";
  FrameId page = Details(m_owner);
  ASSERT_NE(0u, page);
  FrameSendMessage(page, 70, reinterpret_cast<void*>((uintptr_t)product), nullptr);
  TextDouble::CompleteAll();
  Step();
  EXPECT_TRUE(FrameIsEnabled(FrameGetChild(page, 0)));
  EXPECT_TRUE(FrameIsShown(FrameGetChild(page, 4)));
  EXPECT_FALSE(FrameIsShown(FrameGetChild(page, 3)));
  EXPECT_FALSE(FrameIsShown(FrameGetChild(page, 1))) << "the cart lists no product for a direct purchase";
  EXPECT_FALSE(FrameIsShown(FrameGetChild(page, 9)));

  Notify(page, 0, 6);
  ASSERT_EQ(1u, g_flights.size());
  EXPECT_EQ(ConstStoreFindProduct(product)->image, g_flights[0].fileId);
  MathRect description;
  FrameGetRect(&description, FrameGetChild(page, 7));
  EXPECT_EQ(description.x0, g_flights[0].startX);
  EXPECT_EQ(description.y0, g_flights[0].startY);
  EXPECT_EQ(description.x1 - description.x0, g_flights[0].startWidth);
  EXPECT_EQ(1u, StoreCartGetQuantity(&g_browseCart, product));
  EXPECT_FALSE(FrameIsEnabled(FrameGetChild(page, 0)));
  EXPECT_FALSE(FrameIsShown(FrameGetChild(page, 4)));
  EXPECT_FALSE(FrameIsShown(FrameGetChild(page, 3))) << "the product is in the cart";
  EXPECT_EQ(1u, StoreSoundDoubles::Played().size());

  // The direct purchase button sets the cart's direct product.
  Notify(page, 1, 6);
  EXPECT_EQ(product, StoreCartGetDirectProduct(&g_browseCart));
}

// Refusal texts: 2, 3 and 4 (the chapter named) and 1 (any other).
TEST_F(StoreBrowseTest, DetailsRefusalTexts) {
  FrameId page = Details(m_owner);
  ASSERT_NE(0u, page);
  uint32_t tested = 0;
  for (uint32_t reason : {1u, 2u, 3u, 4u, 5u}) {
    const uint32_t product = FindProduct(reason, 0);
    if (product >= STORE_PRODUCTS)
      continue;
    ++tested;
    SCOPED_TRACE(product);
    FrameSendMessage(page, 70, reinterpret_cast<void*>((uintptr_t)product), nullptr);
    const StoreDetailsRefusal r = StoreDetailsRefusalFor(reason, product, false);
    FrameId text = FrameGetChild(page, 3);
    EXPECT_TRUE(FrameIsShown(text));
    const std::wstring want = reason == 4 ? TextEncodeF(78935, TEXT_PARAM_SEG1, TextEncode(r.chapterText), 0)
                                          : TextEncode(reason == 2 ? 78980 : reason == 3 ? 57695 : 54242);
    EXPECT_EQ(want, Coded(text)) << reason;
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(page, 0)));
  }
  EXPECT_GE(tested, 2u);
}

// A region change while a product is shown shows the variant; description
// links open their web links.
TEST_F(StoreBrowseTest, DetailsRegionChangeAndLinks) {
  FrameId page = Details(m_owner);
  ASSERT_NE(0u, page);
  FrameSendMessage(page, 70, reinterpret_cast<void*>((uintptr_t)58), nullptr);
  Notify(page, 7, 7, 2);
  Notify(page, 7, 7, 3);
  Notify(page, 7, 7, 1);
  EXPECT_EQ((std::vector<uint32_t>{41, 46, 48}), StoreBrowseDoubles::Links());

  StoreCartReplacedMsg change = {58, 59};
  FrameBroadcastMessage(STORE_MSG_REGION_REPLACED, &change, nullptr);
  StoreBrowseDoubles::Links().clear();
  Notify(page, 7, 7, 2);
  EXPECT_EQ((std::vector<uint32_t>{42}), StoreBrowseDoubles::Links());
  // A change of another product leaves the page alone.
  StoreCartReplacedMsg other = {58, 60};
  FrameBroadcastMessage(STORE_MSG_REGION_REPLACED, &other, nullptr);
  StoreBrowseDoubles::Links().clear();
  Notify(page, 7, 7, 2);
  EXPECT_EQ((std::vector<uint32_t>{42}), StoreBrowseDoubles::Links());
}

// ---------------------------------------------------------------------------
// Category grid.

// A category change slides the grid out, refills it below 0.01 with the new
// header text, and slides it back in.
TEST_F(StoreBrowseTest, GridSlidesOutRefillsAndSlidesBack) {
  FrameId grid = FrameCreate(m_owner, 0x300, 0, StoreGridProc, 0, nullptr);
  ASSERT_NE(0u, grid);
  FrameSetRectOrigin(grid, FramePoint{0, 0}, FramePoint{290, 600});
  FrameId view = FrameGetChild(grid, 0), header = 0;
  ASSERT_NE(0u, view);
  FrameSendMessage(view, CTL_VIEW_MSG_GET_HEADER, nullptr, &header);
  ASSERT_NE(0u, header);
  auto y = [&]() {
    Step();
    MathRect r;
    FrameGetRect(&r, view);
    return r.y0;
  };
  uint32_t category = 0;
  FrameBroadcastMessage(STORE_MSG_CATEGORY_SHOWN, &category, nullptr);
  Advance(0.02f);
  EXPECT_EQ(TextEncode(32943), Coded(FrameGetChild(header, 0))) << "refilled at once: the grid was out";
  for (int i = 0; i < 50; ++i)
    Advance(0.02f);
  EXPECT_NEAR(0.f, y(), 1.f) << "slid in";
  category = 1;
  FrameBroadcastMessage(STORE_MSG_CATEGORY_SHOWN, &category, nullptr);
  float last = y();
  bool  refilled = false;
  for (int i = 0; i < 100 && !refilled; ++i) {
    Advance(0.02f);
    refilled = Coded(FrameGetChild(header, 0)) == TextEncode(32944);
    if (!refilled) {
      EXPECT_LE(y(), last + 1e-3f) << "sliding out";
      last = y();
    }
  }
  EXPECT_TRUE(refilled);
  EXPECT_LT(last, -590.f) << "refilled only when nearly out";
  for (int i = 0; i < 50; ++i)
    Advance(0.02f);
  EXPECT_NEAR(0.f, y(), 1.f) << "slid back";
}

// ---------------------------------------------------------------------------
// Shop page and promotion page.

// Three products in turn end on the page that held the first; a product
// already shown changes nothing; an added product's picture flies to the
// cart slot the window answers.
TEST_F(StoreBrowseTest, ShopPagesTakeTurnsAndTheFlightEndsAtTheCart) {
  FrameId shop = FrameCreate(m_owner, 0x300, 18, StoreShopProc, 0, nullptr);
  ASSERT_NE(0u, shop);
  FrameSetRectOrigin(shop, FramePoint{0, 0}, FramePoint{1024, 700});
  FrameId page1 = FrameGetChild(shop, 1), page2 = FrameGetChild(shop, 2);
  ASSERT_NE(0u, page1);
  ASSERT_NE(0u, page2);
  EXPECT_EQ(0.f, FrameGetOpacity(page1));
  EXPECT_EQ(0.f, FrameGetOpacity(page2));
  const uint32_t products[] = {7, 8, 9};
  std::vector<FrameId> holders;
  for (uint32_t p : products) {
    uint32_t code = p;
    FrameBroadcastMessage(STORE_MSG_SELECT_PRODUCT, &code, nullptr);
    Advance(0.3f);
    holders.push_back(FrameGetOpacity(page1) > 0.99f ? page1 : page2);
    EXPECT_LT(FrameGetOpacity(holders.back() == page1 ? page2 : page1), 0.01f);
  }
  EXPECT_EQ(page1, holders[0]);
  EXPECT_EQ(page2, holders[1]);
  EXPECT_EQ(holders[0], holders[2]);
  // Each product broadcast once more by the shop (the test's own, then the shop's).
  EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{STORE_MSG_SELECT_PRODUCT, 7}, {STORE_MSG_SELECT_PRODUCT, 7},
                                                        {STORE_MSG_SELECT_PRODUCT, 8}, {STORE_MSG_SELECT_PRODUCT, 8},
                                                        {STORE_MSG_SELECT_PRODUCT, 9}, {STORE_MSG_SELECT_PRODUCT, 9}}),
            g_broadcasts);
  g_broadcasts.clear();
  uint32_t again = 9;
  FrameBroadcastMessage(STORE_MSG_SELECT_PRODUCT, &again, nullptr);
  Advance(0.3f);
  EXPECT_EQ(1u, g_broadcasts.size()) << "the same product: no slide, no broadcast";
  EXPECT_EQ(holders[2] == page1 ? 1.f : 0.f, FrameGetOpacity(page1));

  // The flight from the page that holds product 9.
  StoreFlight flight = {1234, 10, 20, 30, 40, 0, 0, 0, 0};
  FrameNotifyRecord n = {holders[2], holders[2] == page1 ? 1 : 2, 6, 0, &flight};
  Send(shop, FRAME_MSG_CHILD_NOTIFY, &n);
  FrameId picture = FrameGetChild(shop, 3);
  ASSERT_NE(0u, picture);
  EXPECT_EQ(3, FrameGetLayer(picture));
  EXPECT_EQ((std::pair<int32_t, uint32_t>{18, 6}), g_notes.back());

  // Continuing after a purchase closes the cart list.
  g_broadcasts.clear();
  FrameSendMessage(shop, 70, nullptr, nullptr);
  EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{STORE_MSG_CLOSE_CART, 0}}), g_broadcasts);
}

// The cart lists nothing: a category keeps the grid out and shows nothing.
TEST_F(StoreBrowseTest, ShopCategoryWithNothingListedKeepsTheGridOut) {
  FrameId shop = FrameCreate(m_owner, 0x300, 18, StoreShopProc, 0, nullptr);
  ASSERT_NE(0u, shop);
  FrameSetRectOrigin(shop, FramePoint{0, 0}, FramePoint{1024, 700});
  uint32_t category = 0;
  FrameBroadcastMessage(STORE_MSG_CATEGORY_SHOWN, &category, nullptr);
  for (int i = 0; i < 20; ++i)
    Advance(0.05f);
  Step();
  MathRect grid;
  FrameGetRect(&grid, FrameGetChild(shop, 0));
  EXPECT_EQ(-340.f, grid.x0);
  EXPECT_TRUE(g_broadcasts.empty());
  EXPECT_EQ(0.f, FrameGetOpacity(FrameGetChild(shop, 1)));
  EXPECT_EQ(0.f, FrameGetOpacity(FrameGetChild(shop, 2)));
}

// The promotion texts follow the currency; a press outside the link only
// clicks, inside it the page notifies 6.
TEST_F(StoreBrowseTest, PromoTextsPerCurrencyAndItsLink) {
  for (uint32_t currency : {0u, 2u}) {
    g_browseCart.currency = currency;
    FrameId page = FrameCreate(m_owner, 0x300, 15, StorePromoProc, 0, nullptr);
    ASSERT_NE(0u, page);
    FrameSetRectOrigin(page, FramePoint{0, 0}, FramePoint{1024, 700});
    EXPECT_EQ(TextEncode(currency == 2 ? 75241 : 75240), Coded(FrameGetChild(page, 7)));
    EXPECT_EQ(TextEncode(currency == 2 ? 63732 : 63731), Coded(FrameGetChild(page, 13)));
    EXPECT_EQ(TextEncode(63737), Coded(FrameGetChild(page, 5)));
    TextDouble::CompleteAll();
    Step();
    g_notes.clear();
    StoreSoundDoubles::Played().clear();
    MathRect link, client;  // the screen's rectangles; presses are in the page's client
    FrameGetRect(&link, FrameGetChild(page, 5));
    FrameGetClientRect(&client, page);
    link = MathRect{link.x0 - client.x0, link.y0 - client.y0, link.x1 - client.x0, link.y1 - client.y0};
    Press(page, FramePoint{link.x0 - 5, link.y0 - 5});
    EXPECT_TRUE(g_notes.empty());
    EXPECT_EQ(1u, StoreSoundDoubles::Played().size());
    Press(page, FramePoint{(link.x0 + link.x1) / 2, (link.y0 + link.y1) / 2});
    EXPECT_EQ((std::vector<std::pair<int32_t, uint32_t>>{{15, 6}}), g_notes);
    EXPECT_EQ(2u, StoreSoundDoubles::Played().size());
    FrameDestroy(page);
  }
}

// ---------------------------------------------------------------------------
// Phone payment page.

struct PhoneReply {
  uint8_t b[STORE_PHONE_PRICE_BYTES] = {};
  PhoneReply(uint32_t result, uint32_t currency, const char* country, const char* text1, const char* text0) {
    Word(0, result);
    Word(4, currency);
    Text(12, country, 4);
    Text(20, text1, 20);
    Text(60, text0, 16);
  }
  void Word(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      b[at + i] = (uint8_t)(v >> (8 * i));
  }
  void Text(size_t at, const char* text, size_t chars) {
    for (size_t i = 0; i < chars && text[i]; ++i)
      b[at + 2 * i] = (uint8_t)text[i];
  }
  void Send(FrameId page) const {
    FrameAppRecord r = {GC_RECORD_PHONE_PRICE, 0, sizeof(b), b};
    IFrame::Send(IFrame::Get(page), FRAME_MSG_APP, &r, nullptr);
  }
};

FrameId Phone(FrameId owner, uint32_t product) {
  StoreCartSetDirectProduct(&g_browseCart, product);
  FrameId page = FrameCreate(owner, 0x300, 14, StorePhoneProc, 0, nullptr);
  if (page) {
    FrameSetRectOrigin(page, FramePoint{0, 0}, FramePoint{1024, 700});
    FrameLayoutPass();
  }
  return page;
}

// The cart lists nothing: the tiles stay hidden and method 1's price is
// asked at once; the same method twice asks once. A German reply brings the
// method's page with links of rows 16 to 23.
TEST_F(StoreBrowseTest, PhoneAsksMethodOneAndGermanLinksCarryTheLanguage) {
  FrameId page = Phone(m_owner, 19);
  ASSERT_NE(0u, page);
  const std::string id = std::to_string(StoreGetServerProductId(19));
  EXPECT_EQ((std::vector<std::string>{"price " + id + " 0"}), StoreBrowseDoubles::Requests());
  EXPECT_FALSE(FrameIsShown(FrameGetChild(page, 0)));
  EXPECT_FALSE(FrameIsShown(FrameGetChild(page, 1)));
  EXPECT_FALSE(FrameIsEnabled(page));
  EXPECT_NE(0u, FrameGetChild(page, 4));
  Notify(page, 1, 7);
  EXPECT_EQ(1u, StoreBrowseDoubles::Requests().size()) << "method 1 is already chosen";

  PhoneReply(0, 1, "DE", "*100#", "").Send(page);
  EXPECT_TRUE(FrameIsEnabled(page));
  EXPECT_EQ(0u, FrameGetChild(page, 4));
  FrameId entry = FrameGetChild(page, 3);
  ASSERT_NE(0u, entry);
  EXPECT_FALSE(FrameIsShown(FrameGetChild(entry, 10))) << "method 1 has no help link";
  EXPECT_EQ(std::wstring(TextEncodeF(77599, TEXT_PARAM_STR1, L"*100#", 0)), CodedMl(FrameGetChild(entry, 9)));
  for (int32_t code : {13, 14, 15}) {
    EXPECT_TRUE(FrameIsShown(FrameGetChild(entry, code)));
    Notify(entry, code, 7);
  }
  EXPECT_EQ((std::vector<std::wstring>{L"https://pay.example/privacy.aspx?PaywinID=941&langID=2",
                                       L"https://pay.example/support.aspx?PaywinID=941&langID=2",
                                       L"https://pay.example/terms.aspx?PaywinID=941&langID=2"}),
            StoreBrowseDoubles::Addresses());
  for (int i = 0; i < 80; ++i)
    Advance(0.02f);
  Step();
  MathRect r, p;
  FrameGetRect(&r, entry);
  FrameGetClientRect(&p, page);
  EXPECT_NEAR((p.x1 - p.x0 - 575) / 2, r.x0 - p.x0, 1);
  EXPECT_NEAR((p.y1 - p.y0 - 406) / 2, r.y0 - p.y0, 1) << "flown in";
  EXPECT_EQ(575.f, r.x1 - r.x0);
}

// Outside Germany the method-0 page of products 49 to 53 and 55 has no
// partner addresses: its links stay hidden instead of opening nothing.
TEST_F(StoreBrowseTest, PhoneLinksWithoutAnAddressStayHidden) {
  for (uint32_t product : {49u, 55u, 8u}) {
    SCOPED_TRACE(product);
    StoreBrowseDoubles::Requests().clear();
    FrameId page = Phone(m_owner, product);
    ASSERT_NE(0u, page);
    PhoneReply(0, 1, "GB", "", "").Send(page);
    Notify(page, 0, 7);  // method 0
    PhoneReply(0, 1, "GB", "", "12345").Send(page);
    FrameId entry = FrameGetChild(page, 2);
    ASSERT_NE(0u, entry);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(entry, 10)));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(entry, 4))) << "method 0 in GB";
    for (int32_t code : {13, 14, 15})
      EXPECT_FALSE(FrameIsShown(FrameGetChild(entry, code)));
    FrameDestroy(page);
  }
}

// Submit is disabled while the number is empty and after a submission
// until a purchase ends; the help popup opens once; a failed price reply
// goes to the window.
TEST_F(StoreBrowseTest, PhoneSubmitHelpAndFailedPrice) {
  FrameId page = Phone(m_owner, 37);
  ASSERT_NE(0u, page);
  PhoneReply(0, 1, "GB", "*1#", "").Send(page);
  FrameId entry = FrameGetChild(page, 3), submit = FrameGetChild(entry, 0), edit = FrameGetChild(entry, 6);
  ASSERT_NE(0u, edit);
  EXPECT_FALSE(FrameIsEnabled(submit));
  FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, (void*)L"07700900123", nullptr);
  Notify(entry, 6, CTL_EDIT_NOTIFY_CHANGED);
  EXPECT_TRUE(FrameIsEnabled(submit));
  FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, (void*)L"", nullptr);
  Notify(entry, 6, CTL_EDIT_NOTIFY_CHANGED);
  EXPECT_FALSE(FrameIsEnabled(submit));
  FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, (void*)L"07700900123", nullptr);
  Notify(entry, 6, CTL_EDIT_NOTIFY_CHANGED);
  StoreBrowseDoubles::Requests().clear();
  Notify(entry, 0, 6);
  EXPECT_EQ((std::vector<std::string>{"buy " + std::to_string(StoreGetServerProductId(37)) + " 0 1 07700900123"}),
            StoreBrowseDoubles::Requests());
  EXPECT_FALSE(FrameIsEnabled(submit));
  EXPECT_FALSE(FrameIsEnabled(edit));
  uint32_t done = 0;
  FrameBroadcastMessage(STORE_MSG_PURCHASE_DONE, &done, nullptr);
  EXPECT_FALSE(FrameIsEnabled(submit)) << "the number was cleared";
  EXPECT_TRUE(FrameIsEnabled(edit));

  // The help link of the method-0 page opens one popup.
  Notify(page, 0, 7);
  PhoneReply(0, 1, "GB", "", "*2#").Send(page);
  FrameId entry0 = FrameGetChild(page, 2);
  Notify(entry0, 10, 7);
  FrameId popup = FrameGetChild(entry0, 17);
  ASSERT_NE(0u, popup);
  Notify(entry0, 10, 7);
  EXPECT_EQ(popup, FrameGetChild(entry0, 17));
  EXPECT_EQ(std::wstring(TextEncodeF(63377, TEXT_PARAM_STR1, L"*2#", 0)), CodedMl(FrameGetChild(popup, 7)));
  StoreSoundDoubles::Played().clear();
  Notify(popup, 14, 6);
  EXPECT_EQ(1u, StoreSoundDoubles::Played().size());
  Advance(0.5f);
  Step();
  EXPECT_EQ(0u, FrameGetChild(entry0, 17));

  // Failed replies: a result, a currency of 4, a short record.
  Notify(page, 1, 7);
  for (PhoneReply failed : {PhoneReply(5, 1, "GB", "", ""), PhoneReply(0, 4, "GB", "", "")}) {
    g_notes.clear();
    failed.Send(page);
    EXPECT_EQ((std::vector<std::pair<int32_t, uint32_t>>{{14, 6}}), g_notes);
    EXPECT_TRUE(FrameIsEnabled(page));
  }
  g_notes.clear();
  const uint8_t  shortRecord[8] = {};
  FrameAppRecord r              = {GC_RECORD_PHONE_PRICE, 0, sizeof(shortRecord), shortRecord};
  Send(page, FRAME_MSG_APP, &r);
  EXPECT_EQ((std::vector<std::pair<int32_t, uint32_t>>{{14, 6}}), g_notes);
}

}  // namespace
