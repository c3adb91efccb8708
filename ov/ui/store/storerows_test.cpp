// The wizard buttons and the store's text rows on the real frame system and
// the recording graphics double: the base class, the added styles with the
// keys they bring, the caption, and the press reported to the parent.
#include <gtest/gtest.h>

#include "base/rtl/exe/file.h"
#include "base/rtl/propctx.h"
#include "engine/controls/ctltest.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/store/store.h"
#include "ov/ui/store/storectl.h"
#include "ov/ui/store/storestate.h"
#include "ov/ui/store/storeart.h"
#include "ov/ui/store/storecart.h"
#include "ov/ui/store/storecartlist.h"
#include "ov/ui/store/storestart.h"
#include "ov/ui/store/testing/sound_doubles.h"
#include "ov/ui/store/testing/checkout_doubles.h"
#include "ov/ui/store/storebuy.h"
#include "ov/const/const.h"
#include <algorithm>
#include <cstring>
#include <ctime>
#include <cwchar>

namespace {

class StoreRowsTest : public CtlFixture {
 protected:
  void SetUp() override {
    m_prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(m_prop);
    CtlFixture::SetUp();
  }
  void TearDown() override {
    CtlFixture::TearDown();
    TextFreeScratch();
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
  }
  PropContext* m_prop = nullptr;
  // A row's class query as the frame system asks it, with a caller's
  // create parameter.
  struct Query {
    FrameProc base = nullptr;
    uint32_t  styles = 0, flags = 0;
    uintptr_t param = 0;
  };
  static Query Ask(FrameProc proc, uintptr_t createParam) {
    Query     q;
    FrameBaseQuery data = {0, &q.styles, createParam, &q.base, &q.flags, &q.param};
    FrameMsgHdr    hdr  = {0, FRAME_MSG_QUERY_BASE, nullptr, 0, 0, 0};
    EXPECT_EQ(1, proc(&hdr, &data, nullptr));
    return q;
  }
};

TEST_F(StoreRowsTest, EachRowNamesItsBaseStylesAndCaption) {
  const struct {
    FrameProc proc;
    FrameProc base;
    uint32_t  styles, text;
  } rows[] = {{UiWizardBtnNextProc, UiCtlBtnProc, 0x4000 | 0x20000, 28},
              {UiWizardBtnPrevProc, UiCtlBtnProc, 0x2000 | 0x20000, 27},
              {StoreBtnCancelProc, UiCtlBtnProc, 0x2000 | 0x20000, 24},
              {StoreBtnCheckoutNextProc, UiCtlBtnProc, 0x4000 | 0x20000, 37736},
              {StoreWarningProc, CtlTextProc, 0, 40542}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    // Character creation hands its context as the create parameter: the
    // caption is the row's own all the same.
    for (uintptr_t createParam : {uintptr_t(0), uintptr_t(0x1234)}) {
      Query q = Ask(r.proc, createParam);
      EXPECT_EQ(r.base, q.base);
      EXPECT_EQ(r.styles, q.styles);
      ASSERT_NE(0u, q.param);
      EXPECT_STREQ(TextEncode(r.text), reinterpret_cast<const wchar_t*>(q.param));
    }
  }
}

TEST_F(StoreRowsTest, NextTakesTheDefaultKeysBackAndCancelTheCancelKey) {
  FrameId parent = Parent();
  const struct {
    FrameProc proc;
    uint32_t  key;
  } rows[] = {{UiWizardBtnNextProc, 20}, {UiWizardBtnNextProc, 105}, {UiWizardBtnNextProc, 21},
              {UiWizardBtnPrevProc, 9},  {StoreBtnCancelProc, 9}};
  for (const auto& r : rows) {
    FrameId btn = FrameCreate(parent, 0, 1, r.proc, 0, nullptr);
    bool    found = false;
    for (const auto& k : KeysOf(btn))
      found = found || std::get<1>(k) == r.key;
    EXPECT_TRUE(found) << "key " << r.key;
    FrameDestroy(btn);
  }
}

TEST_F(StoreRowsTest, APressNotifiesTheParentSix) {
  for (FrameProc proc : {UiWizardBtnNextProc, UiWizardBtnPrevProc, StoreBtnCancelProc, StoreBtnCheckoutNextProc}) {
    Notes().clear();
    FrameId parent = Parent();
    FrameId btn    = FrameCreate(parent, 0, 3, proc, 0, nullptr);
    TextDouble::CompleteAll();
    FrameSetRectOrigin(btn, FramePoint{10, 10}, FramePoint{120, 30});
    Step();
    Press(btn);
    Release(btn, true);
    ASSERT_EQ(1u, Notes().size());
    EXPECT_EQ(btn, Notes()[0].child);
    EXPECT_EQ(6u, Notes()[0].notifyId);
    FrameDestroy(parent);
  }
}

// Price texts: the digits as the price shows them, in the currency's text.
TEST_F(StoreRowsTest, PriceTextsPerCurrencyAndWasPrice) {
  auto amount = [](uint32_t id, const wchar_t* digits) {
    return std::wstring(TextEncodeF(id, TEXT_PARAM_STR1, digits, 0));
  };
  EXPECT_EQ(amount(34889, L"7,50"), StoreFormatAmount(2, 7.5f));
  EXPECT_EQ(amount(33142, L"7.50"), StoreFormatAmount(1, 7.5f));
  EXPECT_EQ(amount(34891, L"7.50"), StoreFormatAmount(3, 7.5f));
  EXPECT_EQ(amount(33142, L"0.00"), StoreFormatAmount(0, 0));

  const struct {
    StorePriceRecord record;
    std::wstring     text;
  } cases[] = {
      {{{1, 2.5f, 3, 4}, 1, 0}, amount(33142, L"2.50")},
      {{{1, 2.5f, 3, 4}, 1, 4.99f},
       std::wstring(TextEncodeF(78936, TEXT_PARAM_SEG1, amount(33142, L"4.99").c_str(), TEXT_PARAM_SEG1 + 1,
                                amount(33142, L"2.50").c_str(), 0))},
      {{{1, 2.5f, 6.74f, 4}, 2, 0}, amount(34889, L"6,74")},
      // Currency 0: both amounts, also with a was price.
      {{{1, 2, 8.5f, 4.25f}, 0, 9.99f},
       std::wstring(TextConcatF(TextConcat(amount(34889, L"8,50").c_str(), 2), 34891, TEXT_PARAM_STR1, L"4.25", 0))},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.text, StoreFormatPrice(&c.record)) << c.record.currency;
}

// The price text control: its first text is the record's price, message
// 78 replaces it; without a record it starts empty.
TEST_F(StoreRowsTest, PriceTextShowsItsRecord) {
  auto coded = [](FrameId f) {
    CArray<wchar_t> text;
    FrameSendMessage(f, CTL_TEXTML_MSG_GET_CODED_TEXT, nullptr, &text);
    return text.Count() ? std::wstring(text.Ptr()) : std::wstring();
  };
  auto amount = [](uint32_t id, const wchar_t* digits) {
    return std::wstring(TextEncodeF(id, TEXT_PARAM_STR1, digits, 0));
  };
  const StorePriceRecord euro = {{0, 0, 7.5f, 0}, 2, 0}, dollar = {{0, 7.5f, 0, 0}, 1, 0};
  FrameId price = FrameCreate(Parent(), 0, 1, StorePriceTextProc, (uintptr_t)&euro, nullptr);
  ASSERT_NE(0u, price);
  EXPECT_EQ(amount(34889, L"7,50"), coded(price));
  FrameSendMessage(price, STORE_PRICE_MSG_SET, const_cast<StorePriceRecord*>(&dollar), nullptr);
  EXPECT_EQ(amount(33142, L"7.50"), coded(price));
  FrameId empty = FrameCreate(Parent(), 0, 2, StorePriceTextProc, 0, nullptr);
  ASSERT_NE(0u, empty);
  EXPECT_EQ(L"", coded(empty));
}

// The totals pane: the first and fifth amounts always, the others only
// above 0, each with its label; values in the summary's currency.
TEST_F(StoreRowsTest, TotalsHideRowsAtZeroWithTheirLabels) {
  auto coded = [](FrameId f) {
    CArray<wchar_t> text;
    FrameSendMessage(f, CTL_TEXTML_MSG_GET_CODED_TEXT, nullptr, &text);
    return text.Count() ? std::wstring(text.Ptr()) : std::wstring();
  };
  auto amount = [](const wchar_t* digits) { return std::wstring(TextEncodeF(34889, TEXT_PARAM_STR1, digits, 0)); };
  FrameId pane = FrameCreate(Parent(), 0, 1, StoreTotalsProc, 0, nullptr);
  ASSERT_NE(0u, pane);
  // Amounts: 9.99, 0 (hidden), 1.5, -2 (hidden), 8.49 in currency 2.
  StorePurchaseReply summary = {0, 0, 2, 77, {9.99f, 0, 1.5f, -2, 8.49f}};
  FrameSendMessage(pane, STORE_TOTALS_MSG_SET, &summary, nullptr);
  const struct {
    int32_t        value;
    bool           shown;
    const wchar_t* digits;
  } rows[] = {{2, true, L"9,99"}, {1, false, L"0,00"}, {0, true, L"1,50"}, {3, false, L"0,00"}, {4, true, L"8,49"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.value);
    FrameId value = FrameGetChild(pane, r.value), label = FrameGetChild(pane, r.value + 5);
    ASSERT_NE(0u, value);
    ASSERT_NE(0u, label);
    EXPECT_EQ(r.shown, FrameIsShown(value));
    EXPECT_EQ(r.shown, FrameIsShown(label));
    EXPECT_EQ(amount(r.digits), coded(value));
  }
  // An unknown currency changes nothing.
  StorePurchaseReply unknown = {0, 0, 9, 78, {1, 1, 1, 1, 1}};
  FrameSendMessage(pane, STORE_TOTALS_MSG_SET, &unknown, nullptr);
  EXPECT_EQ(amount(L"9,99"), coded(FrameGetChild(pane, 2)));
  EXPECT_FALSE(FrameIsShown(FrameGetChild(pane, 1)));
}

// Typed '<' and '>' change nothing; pasted or composed text loses them too.
TEST_F(StoreRowsTest, QuantityFieldRefusesAngleBrackets) {
  FrameId parent = Parent();
  FrameId edit   = FrameCreate(parent, 0, 0, CtlEditProc, 0, nullptr);
  FrameSetRectOrigin(edit, FramePoint{0, 0}, FramePoint{200, 22});
  FrameSubclass(edit, StoreQuantityFilterProc, 0);
  auto text = [&] {
    wchar_t t[64];
    CtlEditGetText(edit, 64, t);
    return std::wstring(t);
  };
  for (wchar_t ch : std::wstring(L"1<2>")) {
    FrameCharRecord rec = {(uint32_t)ch, 0, 0};
    Send(edit, FRAME_MSG_CHAR, &rec);
  }
  EXPECT_EQ(L"12", text());
  // Pasted with Ctrl+V: the parent hears of the clean text only.
  Notes().clear();
  CtlTesting::Clipboard() = L"<3>4<";
  Key(edit, 86, 2);
  EXPECT_EQ(L"1234", text());
  ASSERT_FALSE(Notes().empty());
  CtlTesting::Clipboard() = L"5";
  Key(edit, 86, 2);
  EXPECT_EQ(L"12345", text());
}

// The archive name an art file is loaded by.
std::wstring ArtName(uint32_t id) {
  wchar_t name[3];
  FileIdToName(id, name);
  return name;
}

// The textures a frame's content layer draws, by file name.
std::vector<std::wstring> LayerArt(FrameId frame, uint32_t layer) {
  std::vector<std::wstring> files;
  CArray<HGrModel>&         models = FrameGetRecord(frame)->content.layers[layer];
  for (uint32_t i = 0; i < models.Count(); ++i)
    for (HGrMaterial material : GrDouble::Model(models[i]).materials)
      for (CIGrTexture* texture : GrDouble::Material(material).textures)
        files.push_back(GrDouble::Texture(texture).file);
  return files;
}

MathRect RectOf(FrameId frame) {
  MathRect r;
  FrameGetRect(&r, frame);
  return r;
}

// The totals pane: values in one column at the right as wide as the widest,
// each label left of it; rows top to bottom 7/2, 6/1, 5/0, 8/3, 9/4, each
// below the taller of its texts and half a font height; the measure is the
// widest pair and three margins by the rows, their margins and one more.
TEST_F(StoreRowsTest, TotalsLayOutTheirRowsBelowEachOther) {
  FrameId pane = FrameCreate(Parent(), 0, 1, StoreTotalsProc, 0, nullptr);
  ASSERT_NE(0u, pane);
  StorePurchaseReply summary = {0, 0, 1, 77, {123.25f, 5, 1.5f, 2, 8.49f}};
  FrameSendMessage(pane, STORE_TOTALS_MSG_SET, &summary, nullptr);
  FrameSetRectOrigin(pane, FramePoint{0, 0}, FramePoint{400, 300});
  Step();
  const float m = FrameGetFontHeight(pane) / 2;
  ASSERT_GT(m, 0);
  const int32_t rows[5][2] = {{7, 2}, {6, 1}, {5, 0}, {8, 3}, {9, 4}};
  float         widest = 0, widestPair = 0, height = m;
  for (const auto& row : rows) {
    const FramePoint label = Measure(FrameGetChild(pane, row[0])), value = Measure(FrameGetChild(pane, row[1]));
    widest     = std::max(widest, value.x);
    widestPair = std::max(widestPair, label.x + value.x);
    height += std::max(label.y, value.y) + m;
  }
  float top = 300;
  for (const auto& row : rows) {
    SCOPED_TRACE(row[1]);
    const MathRect label = RectOf(FrameGetChild(pane, row[0])), value = RectOf(FrameGetChild(pane, row[1]));
    const FramePoint labelSize = Measure(FrameGetChild(pane, row[0])), valueSize = Measure(FrameGetChild(pane, row[1]));
    EXPECT_FLOAT_EQ(0, label.x0);
    EXPECT_FLOAT_EQ(top, label.y1);
    EXPECT_FLOAT_EQ(400 - widest, value.x0);
    EXPECT_FLOAT_EQ(400, value.x1);
    EXPECT_FLOAT_EQ(top, value.y1);
    top -= std::max(labelSize.y, valueSize.y) + m;
  }
  const FramePoint size = Measure(pane);
  EXPECT_FLOAT_EQ(widestPair + 3 * m, size.x);
  EXPECT_FLOAT_EQ(height, size.y);
}

// The status line: the mark at the left, the text half a font height
// beside it; message 70 shows the error mark (3) for nonzero, else 1; the
// marks come from art 157942 in 32 x 32 images.
TEST_F(StoreRowsTest, StatusLineMarksAndPlacesItsText) {
  FrameId line = FrameCreate(Parent(), 0, 1, StoreErrorProc, 34893, nullptr);
  ASSERT_NE(0u, line);
  FrameId image = FrameGetChild(line, 0), text = FrameGetChild(line, 1);
  ASSERT_NE(0u, image);
  ASSERT_NE(0u, text);
  CArray<wchar_t> coded;
  CtlTextGetCodedText(text, &coded);
  EXPECT_EQ(std::wstring(TextEncode(34893)), std::wstring(coded.Ptr()));
  const struct {
    uint32_t mark, image;
  } marks[] = {{1, 3}, {0, 1}, {0x100, 3}};
  for (const auto& c : marks) {
    uint32_t mark = c.mark;
    FrameSendMessage(line, STORE_ERROR_MSG_MARK, &mark, nullptr);
    CtlImageListImage shown = {nullptr, 0};
    CtlImageListGetImage(image, &shown);
    EXPECT_EQ(c.image, shown.index) << c.mark;
    ASSERT_NE(nullptr, shown.imageList);
    EXPECT_EQ(32, FrameImageListGetImageDims(shown.imageList).x);
    HandleRelease(shown.imageList);
  }
  EXPECT_EQ(1u, GrDouble::TextureLoads(ArtName(157942).c_str()));
  FrameSetRectOrigin(line, FramePoint{0, 0}, FramePoint{300, 40});
  Step();
  const float      m = FrameGetFontHeight(line) / 2;
  const FramePoint imageSize = Measure(image), textSize = Measure(text);
  EXPECT_FLOAT_EQ(0, RectOf(image).x0);
  EXPECT_FLOAT_EQ(40, RectOf(image).y1);
  EXPECT_FLOAT_EQ(imageSize.x + m, RectOf(text).x0);
  const FramePoint size = Measure(line);
  EXPECT_FLOAT_EQ(imageSize.x + m + textSize.x, size.x);
  EXPECT_FLOAT_EQ(std::max(imageSize.y, textSize.y), size.y);
}

// The hover highlight: the grid art 296963 four units round the image on
// layer 5 while the mouse is over it, none otherwise.
TEST_F(StoreRowsTest, HoverHighlightShowsOnlyUnderTheMouse) {
  FrameId image = FrameCreate(Parent(), 0, 1, CtlImgProc, 0, nullptr);
  ASSERT_NE(0u, image);
  FrameSubclass(image, StoreHoverHighlightProc, 0);
  FrameSetRectOrigin(image, FramePoint{10, 10}, FramePoint{64, 64});
  Step();
  EXPECT_TRUE(LayerArt(image, 5).empty());
  for (bool over : {true, false, true}) {
    SCOPED_TRACE(over);
    if (over)
      FrameGetRecord(image)->state |= FRAME_STATE_MOUSE_OVER;
    else
      FrameGetRecord(image)->state &= ~FRAME_STATE_MOUSE_OVER;
    Send(image, FRAME_MSG_MOUSE_HOVER, (void*)(uintptr_t)over);
    Step();
    const std::vector<std::wstring> art = LayerArt(image, 5);
    EXPECT_EQ(over, !art.empty());
    for (const std::wstring& file : art)
      EXPECT_EQ(ArtName(296963), file);
  }
}

// The badge: art 366331 over it, text 88096 (parameter 0) or 80522 (1)
// filling it five units in; 128 x 128 whatever it holds.
TEST_F(StoreRowsTest, BadgeShowsItsTextOverItsArt) {
  for (uint32_t parameter : {0u, 1u}) {
    SCOPED_TRACE(parameter);
    FrameId badge = FrameCreate(Parent(), 0, 1, StoreBadgeProc, parameter, nullptr);
    ASSERT_NE(0u, badge);
    FrameId text = FrameGetChild(badge, 0);
    ASSERT_NE(0u, text);
    CArray<wchar_t> coded;
    CtlTextGetCodedText(text, &coded);
    EXPECT_EQ(std::wstring(TextEncode(parameter ? 80522 : 88096)), std::wstring(coded.Ptr()));
    FrameSetRectOrigin(badge, FramePoint{0, 0}, FramePoint{100, 60});
    Step();
    const MathRect r = RectOf(text);
    EXPECT_FLOAT_EQ(5, r.x0);
    EXPECT_FLOAT_EQ(5, r.y0);
    EXPECT_FLOAT_EQ(95, r.x1);
    EXPECT_FLOAT_EQ(55, r.y1);
    EXPECT_EQ(std::vector<std::wstring>{ArtName(366331)}, LayerArt(badge, 0));
    const FramePoint size = Measure(badge, 30, 30);
    EXPECT_FLOAT_EQ(128, size.x);
    EXPECT_FLOAT_EQ(128, size.y);
    FrameDestroy(badge);
  }
}

// The store's click is the UI click sound.
TEST_F(StoreRowsTest, TheClickPlaysTheUiClick) {
  StoreSoundDoubles::Played().clear();
  StorePlayClick();
  EXPECT_EQ(std::vector<std::wstring>{ArtName(175328)}, StoreSoundDoubles::Played());
}

// The store button's shape per style (first match), and its image per
// state: under the mouse 1 when enabled; checked 2 for the left shapes only.
TEST_F(StoreRowsTest, StoreButtonShapesAndImages) {
  const struct {
    uint32_t styles, list;
    bool     right;
  } shapes[] = {{0x1000, 0, false}, {0x10000, 4, false}, {0x4000, 2, true},          {0x2000, 1, true},
                {0x8000, 3, true},  {0x1000 | 0x4000, 0, false}, {0x4000 | 0x2000, 2, true}, {0x2000 | 0x8000, 1, true}};
  for (const auto& c : shapes) {
    uint32_t list = 99;
    bool     right = false;
    StoreButtonShape(c.styles, &list, &right);
    EXPECT_EQ(c.list, list) << std::hex << c.styles;
    EXPECT_EQ(c.right, right) << std::hex << c.styles;
  }
  const struct {
    uint32_t styles;
    bool     enabled, over, checked;
    uint32_t image;
  } images[] = {
      {0x1000, true, false, false, 0},  {0x1000, true, true, false, 1},  {0x1000, true, true, true, 1},
      {0x1000, true, false, true, 2},   {0x10000, true, false, true, 2}, {0x4000, true, false, true, 0},
      {0x2000, true, true, true, 1},    {0x1000, false, true, true, 0},  {0x1000, false, false, true, 0},
  };
  for (const auto& c : images)
    EXPECT_EQ(c.image, StoreButtonImage(c.styles, c.enabled, c.over, c.checked))
        << std::hex << c.styles << " " << c.enabled << c.over << c.checked;
}

// A store button: its caption beside the square (left shapes after it,
// right shapes before it), text style 7 for the left shapes; the five
// image lists made once; a press or message 70 notifies 6 and clicks; the
// caption's colour per state; the glow pulses on layer 1 until switched off.
TEST_F(StoreRowsTest, StoreButtonPressesGlowsAndPlacesItsCaption) {
  FrameId parent = Parent();
  const wchar_t* caption = TextEncode(28);
  for (uint32_t styles : {0x1000u, 0x10000u, 0x4000u, 0x2000u, 0x8000u}) {
    SCOPED_TRACE(styles);
    FrameId btn = FrameCreate(parent, styles, 1, StoreButtonProc, (uintptr_t)caption, nullptr);
    ASSERT_NE(0u, btn);
    FrameId text = FrameGetChild(btn, 0);
    ASSERT_NE(0u, text);
    FrameSetRectOrigin(btn, FramePoint{0, 0}, FramePoint{200, 40});
    Step();
    const bool left = styles == 0x1000 || styles == 0x10000;
    MathRect   r    = RectOf(text);
    if (left) {
      EXPECT_FLOAT_EQ(40, r.x0);
      EXPECT_EQ(7u, FrameGetTextStyle(text));
    } else {
      EXPECT_FLOAT_EQ(160, r.x1);
    }
    const FramePoint size = Measure(btn), textSize = Measure(text);
    EXPECT_FLOAT_EQ(textSize.x + 40, size.x);
    EXPECT_FLOAT_EQ(40, size.y);
    FrameDestroy(btn);
  }
  for (uint32_t art : {200541u, 200542u, 200543u, 200544u, 200547u})
    EXPECT_EQ(1u, GrDouble::TextureLoads(ArtName(art).c_str())) << art;

  FrameId btn = FrameCreate(parent, 0x1000, 1, StoreButtonProc, (uintptr_t)caption, nullptr);
  FrameSetRectOrigin(btn, FramePoint{0, 0}, FramePoint{200, 40});
  FrameId text = FrameGetChild(btn, 0);
  auto    colour = [&] {
    uint32_t c = 0;
    FrameSendMessage(text, CTLTEXT_MSG_GET_COLOR, nullptr, &c);
    return c;
  };
  EXPECT_EQ(0xFFDCDCDCu, colour());
  FrameGetRecord(btn)->state |= FRAME_STATE_MOUSE_OVER;
  Send(btn, FRAME_MSG_MOUSE_HOVER, (void*)1);
  EXPECT_EQ(0xFFFFFFFFu, colour());
  FrameGetRecord(btn)->state &= ~FRAME_STATE_MOUSE_OVER;
  FrameEnable(btn, false);
  EXPECT_EQ(0xFF808080u, colour());
  FrameEnable(btn, true);
  EXPECT_EQ(0xFFDCDCDCu, colour());

  StoreSoundDoubles::Played().clear();
  Notes().clear();
  Press(btn);
  CtlSendValue(btn, STORE_BUTTON_MSG_CLICK, 0);
  EXPECT_EQ((std::vector<CtlNote>{{btn, 6, 0}, {btn, 6, 0}}), Notes());
  EXPECT_EQ(2u, StoreSoundDoubles::Played().size());

  // The glow: a model on layer 1 whose alpha rises past 0.9 of full, falls
  // below 0.1 and rises again; switched off, it goes.
  Step();
  EXPECT_EQ(0u, Layer(btn, 1).Count());
  CtlSendValue(btn, STORE_BUTTON_MSG_GLOW, 1);
  Step();
  ASSERT_EQ(1u, Layer(btn, 1).Count());
  HGrModel glow = Layer(btn, 1)[0];
  bool     high = false, lowAfter = false, highAgain = false;
  for (int i = 0; i < 400 && !highAgain; ++i) {
    Advance(0.02f);
    const uint8_t alpha = GrDouble::Model(glow).alpha;
    if (!high)
      high = alpha > 0.9 * 255;
    else if (!lowAfter)
      lowAfter = alpha < 0.1 * 255;
    else
      highAgain = alpha > 0.9 * 255;
  }
  EXPECT_TRUE(high);
  EXPECT_TRUE(lowAfter);
  EXPECT_TRUE(highAgain);
  CtlSendValue(btn, STORE_BUTTON_MSG_GLOW, 0);
  Step();
  EXPECT_EQ(0u, Layer(btn, 1).Count());
}

// The flight's place: a loop round the straight path (x back by half the
// start width at a quarter, y up by half the start height), ending at the
// end point as a square of the end size.
TEST_F(StoreRowsTest, FlyingPictureLoopsToItsEnd) {
  const StoreFlight f = {157942, 100, 200, 40, 20, 500, 600, 0, 10};
  const struct {
    float t, x, y, w, h;
  } cases[] = {
      {0, 100, 200, 40, 20},
      {0.25f, 100 + 400 * 0.25f - 20, 200 + 400 * 0.25f + 10, 40 - 30 * 0.25f, 20 - 10 * 0.25f},
      {0.5f, 300, 400, 25, 15},
      {0.75f, 100 + 400 * 0.75f + 20, 200 + 400 * 0.75f - 10, 40 - 30 * 0.75f, 20 - 10 * 0.75f},
      {1, 500, 600, 10, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    const MathRect r = StoreFlightPlace(f, c.t);
    EXPECT_NEAR(c.x, r.x0, 1e-3);
    EXPECT_NEAR(c.y, r.y0, 1e-3);
    EXPECT_NEAR(c.w, r.x1 - r.x0, 1e-3);
    EXPECT_NEAR(c.h, r.y1 - r.y0, 1e-3);
  }
  // The frame: no mouse input, its art on layer 1, at its start first and
  // at its end before it fades out and goes.
  FrameId fly = FrameCreate(Parent(), 0, 1, StoreFlyingPictureProc, (uintptr_t)&f, nullptr);
  ASSERT_NE(0u, fly);
  EXPECT_EQ(0u, FrameGetRecord(fly)->mouse.mask);
  // Placed by the first render step, laid out and drawn by the next.
  Advance(0.02f);
  Advance(0.02f);
  EXPECT_EQ(std::vector<std::wstring>{ArtName(157942)}, LayerArt(fly, 1));
  for (int i = 0; i < 200 && FrameIsValid(fly) && FrameGetOpacity(fly) >= 1; ++i)
    Advance(0.02f);
  ASSERT_TRUE(FrameIsValid(fly));
  // Past 0.98 of the way (the loop has about closed).
  const MathRect end = RectOf(fly), late = StoreFlightPlace(f, 0.98f);
  EXPECT_LE(late.x0 - 0.5f, end.x0);
  EXPECT_LE(late.y0 - 0.5f, end.y0);
  EXPECT_GE(500, end.x0);
  EXPECT_GE(600, end.y0);
  for (int i = 0; i < 20; ++i)
    Advance(0.02f);
  EXPECT_FALSE(FrameIsValid(fly));
}

// The part of the 256 x 256 picture a tile shows: product 54 230 x 230,
// 56 the whole, 37 to 42 and kinds 1 and 3 185 x 256, the rest the whole.
TEST_F(StoreRowsTest, TilePicturePartPerProduct) {
  const struct {
    uint32_t product, kind;
    float    w, h;
  } cases[] = {{54, 1, 230, 230}, {56, 1, 256, 256}, {56, 2, 256, 256}, {37, 2, 185, 256}, {42, 0, 185, 256},
               {36, 2, 256, 256}, {43, 2, 256, 256}, {9, 1, 185, 256},  {2, 3, 185, 256},  {0, 2, 256, 256},
               {5, 0, 256, 256}};
  for (const auto& c : cases) {
    float w = 0, h = 0;
    StoreTilePicturePart(c.product, c.kind, &w, &h);
    EXPECT_EQ(c.w, w) << c.product << " kind " << c.kind;
    EXPECT_EQ(c.h, h) << c.product << " kind " << c.kind;
  }
}

// The art material: one texture of the art file; the modifiable form is
// loaded modifiable and greyed (colour to 0.3, grey level to 0.8 of what
// it was), the plain form keeps its texels.
TEST_F(StoreRowsTest, ArtMaterialPlainAndGreyed) {
  // An 8 x 8 uncompressed 32-bit picture of distinct colours.
  const char*          file = "storegreyart.tga";
  std::vector<uint8_t> tga  = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 8, 0, 32, 8};
  for (uint32_t i = 0; i < 64; ++i)
    for (uint8_t b : {uint8_t(i * 4), uint8_t(255 - i * 3), uint8_t(i * 37), uint8_t(255)})
      tga.push_back(b);  // blue, green, red, alpha
  FILE* f = fopen(file, "wb");
  ASSERT_TRUE(f);
  fwrite(tga.data(), 1, tga.size(), f);
  fclose(f);
  std::vector<uint32_t> texels[2];
  for (int modifiable = 0; modifiable < 2; ++modifiable) {
    HGrMaterial material = StoreCreateArtMaterial(L"storegreyart.tga", modifiable != 0);
    ASSERT_NE(nullptr, material);
    ASSERT_EQ(1u, GrDouble::Material(material).textures.size());
    CIGrTexture* owner = GrDouble::Material(material).textures[0];
    for (int frame = 0; frame < 200 && GrDouble::Texture(owner).argb.size() != 64; ++frame)
      Step();
    GrDouble::TextureInfo& texture = GrDouble::Texture(owner);
    EXPECT_EQ(modifiable ? 0x40u : 0u, texture.flags & 0x40u) << modifiable;
    texels[modifiable] = texture.argb;
    HandleRelease(material);
  }
  remove(file);
  ASSERT_EQ(64u, texels[0].size());
  ASSERT_EQ(64u, texels[1].size());
  // The shift in the basis whose third axis is grey: chroma x 0.3, grey x 0.8.
  for (size_t i = 0; i < 64; ++i) {
    const uint32_t p = texels[0][i], q = texels[1][i];
    const double   c[3] = {double((p >> 16) & 255), double((p >> 8) & 255), double(p & 255)};
    const double   grey = (c[0] + c[1] + c[2]) / 3;
    for (int k = 0; k < 3; ++k) {
      const double want = std::clamp(0.8 * grey + 0.3 * (c[k] - grey), 0.0, 255.0);
      EXPECT_NEAR(want, double((q >> (16 - 8 * k)) & 255), 1.5) << "texel " << i << " channel " << k;
    }
    EXPECT_EQ(p >> 24, q >> 24) << "texel " << i;
  }
}

// What the store's broadcasts carried, heard by a frame of the test.
std::vector<std::pair<uint32_t, uint32_t>>& Heard() {
  static std::vector<std::pair<uint32_t, uint32_t>> heard;
  return heard;
}
int ListenerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if ((hdr->msgId == STORE_MSG_SHOW_CATEGORY || hdr->msgId == STORE_MSG_SELECT_PRODUCT) && data)
    Heard().push_back({hdr->msgId, *static_cast<const uint32_t*>(data)});
  return FrameCallNextProc(hdr, data, result);
}

// A product tile (product 9: name 68071, first art 3200569, category 0):
// its name, icon and picture under the hover highlight; the picture asked
// for once and taken when the art is ready, not on another file's news;
// the selection frame while its product is selected (never when compact);
// a press shows the category, selects the product and clicks.
TEST_F(StoreRowsTest, ProductTileShowsItsProductAndSelection) {
  StoreSoundDoubles::ArtAsked().clear();
  StoreSoundDoubles::ArtReady().clear();
  FrameId parent = Parent();
  FrameId tile   = FrameCreate(parent, 0, 1, StoreProductTileProc, 9, nullptr);
  ASSERT_NE(0u, tile);
  FrameId name = FrameGetChild(tile, 1), picture = FrameGetChild(tile, 0);
  ASSERT_NE(0u, name);
  ASSERT_NE(0u, picture);
  EXPECT_NE(0u, FrameGetChild(tile, 3));
  EXPECT_TRUE(FrameHasClass(picture, StoreHoverHighlightProc));
  CArray<wchar_t> coded;
  CtlTextGetCodedText(name, &coded);
  EXPECT_EQ(std::wstring(TextEncode(68071)), std::wstring(coded.Ptr()));
  EXPECT_EQ(std::vector<uint32_t>{3200569}, StoreSoundDoubles::ArtAsked());
  uint32_t code = 0;
  FrameSendMessage(tile, STORE_TILE_MSG_GET_CODE, nullptr, &code);
  EXPECT_EQ(9u, code);

  // The picture's art is loaded when its own file is ready.
  const std::wstring art = ArtName(3200569);
  uint32_t           other = 3200570, own = 3200569;
  FrameBroadcastMessage(STORE_MSG_ART_READY, &other, nullptr);
  EXPECT_EQ(0u, GrDouble::TextureLoads(art.c_str()));
  FrameBroadcastMessage(STORE_MSG_ART_READY, &own, nullptr);
  EXPECT_EQ(1u, GrDouble::TextureLoads(art.c_str()));

  // Selection by broadcast or message 71.
  const struct {
    bool     broadcast;
    uint32_t code;
    bool     selected;
  } selections[] = {{true, 9, true}, {true, 9, true}, {true, 10, false}, {false, 9, true}, {false, 3, false}};
  for (const auto& c : selections) {
    uint32_t selected = c.code;
    if (c.broadcast)
      FrameBroadcastMessage(STORE_MSG_SELECT_PRODUCT, &selected, nullptr);
    else
      CtlSendValue(tile, STORE_TILE_MSG_SELECT, c.code);
    EXPECT_EQ(c.selected, FrameGetChild(tile, 2) != 0) << c.broadcast << " " << c.code;
  }

  // A compact tile: no icon, no selection frame.
  FrameId compact = FrameCreate(parent, STORE_TILE_STYLE_COMPACT, 2, StoreProductTileProc, 9, nullptr);
  ASSERT_NE(0u, compact);
  EXPECT_EQ(0u, FrameGetChild(compact, 3));
  CtlSendValue(compact, STORE_TILE_MSG_SELECT, 9);
  EXPECT_EQ(0u, FrameGetChild(compact, 2));

  // A press: the category shown, the product selected, a click.
  FrameId listener = FrameCreate(parent, 0, 3, ListenerProc, 0, nullptr);
  FrameRegisterMessage(listener, STORE_MSG_SHOW_CATEGORY);
  FrameRegisterMessage(listener, STORE_MSG_SELECT_PRODUCT);
  Heard().clear();
  StoreSoundDoubles::Played().clear();
  CtlSendValue(tile, STORE_TILE_MSG_SELECT, 3);
  Press(tile);
  EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{STORE_MSG_SHOW_CATEGORY, 0}, {STORE_MSG_SELECT_PRODUCT, 9}}),
            Heard());
  EXPECT_EQ(1u, StoreSoundDoubles::Played().size());
  EXPECT_NE(0u, FrameGetChild(tile, 2));
  // The right button does nothing.
  Heard().clear();
  Press(tile, {1, 1}, 2);
  EXPECT_TRUE(Heard().empty());
  // A tile whose art is in already shows it at once.
  StoreSoundDoubles::ArtReady().insert(own);
  FrameCreate(parent, 0, 4, StoreProductTileProc, 9, nullptr);
  EXPECT_EQ(2u, GrDouble::TextureLoads(art.c_str()));
}

// A compact tile is two margins wider than the wider of picture and name
// and as high as both and three margins (a picture 128 high, 200 when tall).
TEST_F(StoreRowsTest, CompactTileMeasure) {
  for (uint32_t tall : {0u, (uint32_t)STORE_TILE_STYLE_TALL}) {
    FrameId tile = FrameCreate(Parent(), STORE_TILE_STYLE_COMPACT | tall, 1, StoreProductTileProc, 9, nullptr);
    ASSERT_NE(0u, tile);
    const float      m = FrameGetFontHeight(tile) / 2, ph = tall ? 200.0f : 128.0f;
    const FramePoint picture = Measure(FrameGetChild(tile, 0)), name = Measure(FrameGetChild(tile, 1));
    const FramePoint size = Measure(tile);
    EXPECT_FLOAT_EQ(std::max(picture.x, name.x) + 2 * m, size.x);
    EXPECT_FLOAT_EQ(ph + name.y + 3 * m, size.y);
    FrameDestroy(tile);
  }
}

// Values from outside: a tile of a product the table lacks stays empty
// (logged) and answers its code, a press broadcasts nothing; a flying
// picture without its record draws nothing and still goes away.
TEST_F(StoreRowsTest, UnknownProductTileAndFlightWithoutRecordStayEmpty) {
  FrameId parent = Parent();
  FrameId tile   = FrameCreate(parent, 0, 1, StoreProductTileProc, 999, nullptr);
  ASSERT_NE(0u, tile);
  for (int32_t code = 0; code < 4; ++code)
    EXPECT_EQ(0u, FrameGetChild(tile, code)) << code;
  uint32_t code = 0;
  FrameSendMessage(tile, STORE_TILE_MSG_GET_CODE, nullptr, &code);
  EXPECT_EQ(999u, code);
  FrameId listener = FrameCreate(parent, 0, 3, ListenerProc, 0, nullptr);
  FrameRegisterMessage(listener, STORE_MSG_SHOW_CATEGORY);
  Heard().clear();
  Press(tile);
  uint32_t ready = 0;
  FrameBroadcastMessage(STORE_MSG_ART_READY, &ready, nullptr);
  EXPECT_TRUE(Heard().empty());

  const StoreFlight past = {0xFFFFFFFF, 0, 0, 10, 10, 50, 50, 0, 10};
  for (const StoreFlight* flight : {(const StoreFlight*)nullptr, &past}) {
    FrameId fly = FrameCreate(parent, 0, 2, StoreFlyingPictureProc, (uintptr_t)flight, nullptr);
    ASSERT_NE(0u, fly);
    Advance(0.02f);
    Advance(0.02f);
    EXPECT_TRUE(LayerArt(fly, 1).empty());
    for (int i = 0; i < 100 && FrameIsValid(fly); ++i)
      Advance(0.02f);
    EXPECT_FALSE(FrameIsValid(fly));
  }
  wchar_t name[3];
  EXPECT_FALSE(StoreArtName(0, name));
  EXPECT_FALSE(StoreArtName(0xFFFFFFFF, name));
  ASSERT_TRUE(StoreArtName(65281, name));
  EXPECT_EQ(std::wstring(L"\x100\x101"), std::wstring(name));
}


// The confirmation shows the order number and the purchase's totals; its
// buttons continue shopping (7) or close the store (6), each with the click.
TEST_F(StoreRowsTest, ConfirmationShowsTheOrderAndItsButtonsContinueOrClose) {
  FrameId page = FrameCreate(Parent(), 0, 5, StoreConfirmProc, 0, nullptr);
  ASSERT_NE(0u, page);
  StorePurchaseReply reply = {0, 0, 2, 4711, {9.99f, 0, 0, 0, 9.99f}};
  FrameSendMessage(page, 70, &reply, nullptr);
  CArray<wchar_t> text;
  CtlTextGetCodedText(FrameGetChild(page, 2), &text);
  ASSERT_NE(0u, text.Count());
  EXPECT_STREQ(TextEncodeF(34894, TEXT_PARAM_STR1, L"4711", 0), text.Ptr());
  CArray<wchar_t> total;
  FrameSendMessage(FrameGetChild(FrameGetChild(page, 3), 4), CTL_TEXTML_MSG_GET_CODED_TEXT, nullptr, &total);
  ASSERT_NE(0u, total.Count());
  EXPECT_STREQ(TextEncodeF(34889, TEXT_PARAM_STR1, L"9,99", 0), total.Ptr());
  TextDouble::CompleteAll();
  FrameSetRectOrigin(page, FramePoint{0, 0}, FramePoint{600, 400});
  Step();
  const struct {
    int32_t  button;
    uint32_t notifyId;
  } presses[] = {{0, 7}, {1, 6}};
  for (const auto& p : presses) {
    Notes().clear();
    StoreSoundDoubles::Played().clear();
    FrameId btn = FrameGetChild(page, p.button);
    ASSERT_NE(0u, btn);
    Press(btn);
    Release(btn, true);
    ASSERT_FALSE(Notes().empty());
    EXPECT_EQ(page, Notes().back().child);
    EXPECT_EQ(p.notifyId, Notes().back().notifyId);
    EXPECT_EQ(1u, StoreSoundDoubles::Played().size());
  }
  // The buttons stand m to either side of the centre, below the totals.
  MathRect pageRect, left, right, totals;
  FrameGetRect(&pageRect, page);
  FrameGetRect(&left, FrameGetChild(page, 0));
  FrameGetRect(&right, FrameGetChild(page, 1));
  FrameGetRect(&totals, FrameGetChild(page, 3));
  const float m  = FrameGetFontHeight(page) / 2;
  const float cx = (pageRect.x0 + pageRect.x1) / 2;
  EXPECT_FLOAT_EQ(cx - m, left.x1);
  EXPECT_FLOAT_EQ(cx + m, right.x0);
  EXPECT_LE(left.y1, totals.y0);
}


// The store window's part in the cart list's tests: it answers the cart.
StoreCart g_cart;
int CartOwnerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CREATE)
    FrameRegisterMessage(hdr->frameId, STORE_MSG_GET_CART);
  if (hdr->msgId == STORE_MSG_GET_CART && data) {
    *static_cast<StoreCart**>(data) = &g_cart;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

// The cart list mirrors the cart: rows fade in as products are added and
// out (and away) as they are removed; a quantity of 0 turns the name red and
// disables checkout; more than the limit is shown as the limit.
TEST_F(StoreRowsTest, CartListMirrorsTheCart) {
  StoreCartInit(&g_cart);
  FrameCreate(Parent(), 0, 9, CartOwnerProc, 0, nullptr);
  StoreCartAdd(&g_cart, 61);
  Notes().clear();
  FrameId list = FrameCreate(Parent(), 0, 1, StoreCartListProc, 0, nullptr);
  ASSERT_NE(0u, list);
  FrameSetRectOrigin(list, FramePoint{0, 0}, FramePoint{375, 370});
  TextDouble::CompleteAll();
  Step();
  FrameId view = FrameGetChild(list, 0), page = 0, checkout = FrameGetChild(list, 1);
  ASSERT_NE(0u, view);
  ASSERT_NE(0u, checkout);
  FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  ASSERT_NE(0u, page);
  auto row = [&](uint32_t code) -> FrameId {
    for (int32_t i = 0; i < 8; ++i) {
      FrameId  r    = FrameGetChild(page, i);
      uint32_t have = 0;
      if (r && FrameSendMessage(r, STORE_CART_ROW_MSG_GET_CODE, nullptr, &have) && have == code)
        return r;
    }
    return 0;
  };
  auto fieldText = [](FrameId r) {
    wchar_t t[16] = {};
    FrameSendMessage(FrameGetChild(r, 1), CTL_EDIT_MSG_GET_TEXT, (void*)(uintptr_t)16, t);
    return std::wstring(t);
  };
  auto nameColour = [](FrameId r) {
    uint32_t c = 0;
    FrameSendMessage(FrameGetChild(r, 2), CTLTEXT_MSG_GET_COLOR, nullptr, &c);
    return c;
  };
  FrameId first = row(61);
  ASSERT_NE(0u, first);
  EXPECT_EQ(L"1", fieldText(first));
  EXPECT_TRUE(FrameIsEnabled(checkout));
  ASSERT_FALSE(Notes().empty());
  EXPECT_EQ(70u, Notes().back().notifyId);
  EXPECT_EQ(1u, Notes().back().value);

  StoreCartAdd(&g_cart, 0);
  FrameId second = row(0);
  ASSERT_NE(0u, second);
  EXPECT_LT(FrameGetOpacity(second), 0.5f);  // fading in
  Advance(0.3f);
  EXPECT_FLOAT_EQ(1.f, FrameGetOpacity(second));

  // Typing 0: the row stays, its name turns red, checkout is disabled.
  FrameId edit = FrameGetChild(FrameGetChild(second, 1), 0);
  ASSERT_NE(0u, edit);
  FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, (void*)L"", nullptr);
  FrameCharRecord zero = {(uint32_t)L'0', 0, 0};
  Send(edit, FRAME_MSG_CHAR, &zero);
  EXPECT_EQ(0u, StoreCartGetQuantity(&g_cart, 0));
  EXPECT_EQ(0xFFFF0000u, nameColour(second));
  EXPECT_FALSE(FrameIsEnabled(checkout));
  // Above the limit: the cart keeps the limit and the field shows it.
  const uint32_t limit = ConstStoreFindProduct(0)->limit;
  FrameCharRecord nine = {(uint32_t)L'9', 0, 0};
  Send(edit, FRAME_MSG_CHAR, &nine);
  Send(edit, FRAME_MSG_CHAR, &nine);
  const uint32_t kept = StoreCartGetQuantity(&g_cart, 0);
  EXPECT_EQ(limit, kept);  // 99 typed
  EXPECT_EQ(std::to_wstring(kept), fieldText(second));
  EXPECT_EQ(0xFFF0F0F0u, nameColour(second));
  EXPECT_TRUE(FrameIsEnabled(checkout));

  // Removal fades the row out and away; the owner hears whether anything is left.
  Notes().clear();
  StoreCartRemove(&g_cart, 61);
  StoreCartRemove(&g_cart, 0);
  ASSERT_FALSE(Notes().empty());
  EXPECT_EQ(70u, Notes().back().notifyId);
  EXPECT_EQ(0u, Notes().back().value);
  EXPECT_FALSE(FrameIsEnabled(checkout));
  Advance(0.5f);
  Step();
  EXPECT_FALSE(FrameIsValid(first));
  EXPECT_FALSE(FrameIsValid(second));
}


// Broadcasts of the start page, in order: {message, word}.
std::vector<std::pair<uint32_t, uint32_t>> g_heard;
int HearProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CREATE) {
    FrameRegisterMessage(hdr->frameId, STORE_MSG_SHOW_CATEGORY);
    FrameRegisterMessage(hdr->frameId, STORE_MSG_SELECT_PRODUCT);
  }
  if ((hdr->msgId == STORE_MSG_SHOW_CATEGORY || hdr->msgId == STORE_MSG_SELECT_PRODUCT) && data)
    g_heard.push_back({hdr->msgId, *static_cast<const uint32_t*>(data)});
  return FrameCallNextProc(hdr, data, result);
}

// The banner follows the open flags; a click on it shows the offered
// product's category and the product, or nothing without an offer; a list
// header shows its category.
TEST_F(StoreRowsTest, StartPageBannerAndClicks) {
  const struct {
    uint32_t flags, bodyText;
    std::vector<std::pair<uint32_t, uint32_t>> heard;
  } cases[] = {
      {0x8, 88095, {{STORE_MSG_SHOW_CATEGORY, ConstStoreFindProduct(61)->category}, {STORE_MSG_SELECT_PRODUCT, 61}}},
      {0x4, 78771, {}},
      {0, 94066, {}},
  };
  FrameCreate(Parent(), 0, 9, CartOwnerProc, 0, nullptr);
  FrameCreate(Parent(), 0, 8, HearProc, 0, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    StoreCartInit(&g_cart);
    StoreCartSetOpenFlags(&g_cart, c.flags);
    FrameId page = FrameCreate(Parent(), 0, 1, StoreStartPageProc, 0, nullptr);
    ASSERT_NE(0u, page);
    FrameSetRectOrigin(page, FramePoint{0, 0}, FramePoint{1024, 700});
    TextDouble::CompleteAll();
    Step();
    FrameId banner = FrameGetChild(page, 0);
    ASSERT_NE(0u, banner);
    CArray<wchar_t> body;
    CtlTextGetCodedText(FrameGetChild(banner, 5), &body);
    ASSERT_NE(0u, body.Count());
    EXPECT_STREQ(TextEncode(c.bodyText), body.Ptr());
    g_heard.clear();
    StoreSoundDoubles::Played().clear();
    Press(banner);
    EXPECT_EQ(c.heard, g_heard);
    EXPECT_EQ(1u, StoreSoundDoubles::Played().size());
    // Header 1 (the second pane of the list view's page) shows category 1.
    FrameId view = FrameGetChild(page, 2), items = 0;
    ASSERT_NE(0u, view);
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &items);
    ASSERT_NE(0u, items);
    FrameId pane = FrameGetChild(items, 1);
    ASSERT_NE(0u, pane);
    g_heard.clear();
    Press(FrameGetChild(pane, 0));
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{STORE_MSG_SHOW_CATEGORY, 1}}), g_heard);
    FrameDestroy(page);
  }
}


// The account pages' background (child 0): the framed panel art filling
// the page behind the other children, taking no mouse input.
TEST_F(StoreRowsTest, AccountPagesHaveTheFramedPanelBehindThem) {
  const struct {
    const char* name;
    FrameProc   proc;
  } pages[] = {{"link", StoreLinkExistingProc}, {"details", StoreCreateNewProc}, {"login", StoreCreateLoginProc}};
  for (const auto& p : pages) {
    SCOPED_TRACE(p.name);
    FrameId page = FrameCreate(Parent(), 0, 1, p.proc, 0, nullptr);
    ASSERT_NE(0u, page);
    FrameSetRectOrigin(page, FramePoint{10, 20}, FramePoint{400, 300});
    TextDouble::CompleteAll();
    Step();
    FrameId background = FrameGetChild(page, 0);
    ASSERT_NE(0u, background);
    const MathRect r = RectOf(background), pr = RectOf(page);
    EXPECT_FLOAT_EQ(pr.x0, r.x0);
    EXPECT_FLOAT_EQ(pr.y0, r.y0);
    EXPECT_FLOAT_EQ(pr.x1, r.x1);
    EXPECT_FLOAT_EQ(pr.y1, r.y1);
    EXPECT_EQ(-1, FrameGetLayer(background));
    EXPECT_EQ(0u, FrameGetRecord(background)->mouse.mask);
    const std::vector<std::wstring> art = LayerArt(background, 0);
    EXPECT_EQ(std::vector<std::wstring>{ArtName(156340)}, art);
    FrameDestroy(page);
  }
}

// The link page: the new-account choice greys and disables the fields, the
// existing one enables them; complete with both filled; the buffer keeps
// 35 and 15 characters, each terminated in its part.
TEST_F(StoreRowsTest, LinkPageChoicesChecksAndItsBoundedBuffer) {
  FrameId page = FrameCreate(Parent(), 0, 1, StoreLinkExistingProc, 0, nullptr);
  ASSERT_NE(0u, page);
  FrameId name = FrameGetChild(page, 3), password = FrameGetChild(page, 4);
  ASSERT_NE(0u, name);
  ASSERT_NE(0u, password);
  Notes().clear();
  FrameNotify(FrameGetChild(page, 2), 7, 0, nullptr);
  ASSERT_FALSE(Notes().empty());
  EXPECT_EQ(7u, Notes().back().notifyId);
  EXPECT_EQ(0u, Notes().back().value);
  EXPECT_FALSE(FrameIsEnabled(name));
  EXPECT_FALSE(FrameIsEnabled(password));
  Notes().clear();
  FrameNotify(FrameGetChild(page, 1), 7, 0, nullptr);
  ASSERT_EQ(2u, Notes().size());
  EXPECT_EQ(7u, Notes()[0].notifyId);
  EXPECT_EQ(1u, Notes()[0].value);
  EXPECT_EQ(6u, Notes()[1].notifyId);
  EXPECT_EQ(0u, Notes()[1].value);
  EXPECT_TRUE(FrameIsEnabled(name));
  // Typed past the limits: the edits keep 35 and 15 characters.
  FrameId nameEdit = FrameGetChild(name, 0), passwordEdit = FrameGetChild(password, 0);
  for (int i = 0; i < 50; ++i) {
    FrameCharRecord n = {(uint32_t)L'n', 0, 0}, p = {(uint32_t)L'p', 0, 0};
    Send(nameEdit, FRAME_MSG_CHAR, &n);
    Send(passwordEdit, FRAME_MSG_CHAR, &p);
  }
  EXPECT_EQ(6u, Notes().back().notifyId);
  EXPECT_EQ(1u, Notes().back().value);
  wchar_t buffer[52];
  for (wchar_t& c : buffer)
    c = L'#';
  FrameSendMessage(page, 71, nullptr, buffer);
  EXPECT_EQ(std::wstring(35, L'n'), std::wstring(buffer));
  EXPECT_EQ(std::wstring(15, L'p'), std::wstring(buffer + 36));
  // Message 70 clears the password: no longer complete.
  FrameSendMessage(page, 70, nullptr, nullptr);
  Notes().clear();
  FrameCharRecord n = {(uint32_t)L'n', 0, 0};
  Send(nameEdit, FRAME_MSG_CHAR, &n);
  FrameSendMessage(page, 71, nullptr, buffer);
  EXPECT_EQ(std::wstring(), std::wstring(buffer + 36));
}

}  // namespace

namespace {

// A subtotal record of 168 bytes: result, currency, one option of type 1.
std::vector<uint8_t> SubtotalRecord(uint32_t result, uint32_t currency = 0) {
  std::vector<uint8_t> r(168, 0);
  auto put = [&](size_t at, uint32_t v) { std::memcpy(r.data() + at, &v, 4); };
  put(0, result);
  put(8, currency);
  put(36, 1);
  put(40, 1);
  put(104, 0xFFFFFFFFu);
  return r;
}

void SendSubtotal(FrameId page, const std::vector<uint8_t>& record) {
  FrameAppRecord r = {60, 0, (uint32_t)record.size(), record.data()};
  IFrame::Send(IFrame::Get(page), FRAME_MSG_APP, &r, nullptr);
}

// The page's last flags report to the window (notification 6), or -1.
int LastReady(FrameId page) {
  for (auto it = CtlFixture::Notes().rbegin(); it != CtlFixture::Notes().rend(); ++it)
    if (it->child == page && it->notifyId == 6)
      return (int)it->value;
  return -1;
}

}  // namespace

// The checkout page asks for the subtotal at once and again a second after
// each "not ready"; the 60th in a row shows the error box, whose retry
// starts over; a subtotal reaches the payment panel; the window hears 1
// only with payment, address, subtotal and no zero quantity; the record
// gets the cart; a successful purchase resets the payment panel.
TEST_F(StoreRowsTest, CheckoutPageFlagsSubtotalsAndRecord) {
  using StoreCheckoutDoubles::ErrorBoxes;
  using StoreCheckoutDoubles::Subtotals;
  EXPECT_EQ(&CtlDefDlgProc, Ask(StoreCheckoutProc, 0).base);
  StoreCartInit(&g_cart);
  FrameId owner = FrameCreate(Parent(), 0, 9, CartOwnerProc, 0, nullptr);
  ASSERT_NE(0u, owner);
  StoreCartAdd(&g_cart, 61);
  StoreCartAdd(&g_cart, 0);
  Subtotals().clear();
  ErrorBoxes().clear();
  FrameId page = FrameCreate(Parent(), 0, 5, StoreCheckoutProc, 0, nullptr);
  ASSERT_NE(0u, page);
  FrameSetRectOrigin(page, FramePoint{0, 0}, FramePoint{800, 600});
  Advance(0.05f);
  ASSERT_EQ(1u, Subtotals().size());
  EXPECT_EQ((std::vector<uint32_t>{StoreGetServerProductId(61), StoreGetServerProductId(0)}),
            Subtotals()[0].ids);
  EXPECT_EQ((std::vector<uint32_t>{1, 1}), Subtotals()[0].quantities);

  // Not ready: asked again a second later, 59 times; the 60th is the box.
  for (int i = 1; i < 60; ++i) {
    SendSubtotal(page, SubtotalRecord(34));
    Advance(1.01f);
  }
  EXPECT_EQ(60u, Subtotals().size());
  EXPECT_TRUE(ErrorBoxes().empty());
  SendSubtotal(page, SubtotalRecord(34));
  Advance(1.5f);
  EXPECT_EQ(60u, Subtotals().size());
  ASSERT_EQ(1u, ErrorBoxes().size());
  EXPECT_EQ(60u, ErrorBoxes()[0]);
  FrameNotify(FrameGetChild(page, 6), 7, 0, nullptr);
  EXPECT_EQ(61u, Subtotals().size());
  // A currency past the table and too many options are failed subtotals too.
  SendSubtotal(page, SubtotalRecord(0, 4));
  EXPECT_EQ(2u, ErrorBoxes().size());
  SendSubtotal(page, std::vector<uint8_t>(100, 0));
  EXPECT_EQ(3u, ErrorBoxes().size());

  // A good subtotal fills the payment panel's option list; then both
  // panels complete: ready.
  auto options = [&] {
    uint32_t count = 0;
    FrameSendMessage(FrameGetChild(FrameGetChild(page, 1), 18), CTL_DROPLIST_MSG_GET_COUNT, nullptr, &count);
    return count;
  };
  EXPECT_EQ(0u, options());
  SendSubtotal(page, SubtotalRecord(0));
  EXPECT_EQ(1u, options());
  EXPECT_EQ(0, LastReady(page));
  FrameNotify(FrameGetChild(page, 1), 6, 1, nullptr);
  EXPECT_EQ(0, LastReady(page));
  FrameNotify(FrameGetChild(page, 2), 6, 1, nullptr);
  EXPECT_EQ(1, LastReady(page));

  // A quantity of 0: the new request leaves that product out, not ready.
  StoreCartSetQuantity(&g_cart, 0, 0);
  FrameSendMessage(page, 71, nullptr, nullptr);
  EXPECT_EQ(0, LastReady(page));
  Advance(1.01f);
  ASSERT_EQ(62u, Subtotals().size());
  EXPECT_EQ((std::vector<uint32_t>{StoreGetServerProductId(61)}), Subtotals().back().ids);
  SendSubtotal(page, SubtotalRecord(0));
  EXPECT_EQ(0, LastReady(page));
  StoreCartSetQuantity(&g_cart, 0, 2);
  FrameSendMessage(page, 71, nullptr, nullptr);
  Advance(1.01f);
  SendSubtotal(page, SubtotalRecord(0));
  EXPECT_EQ(1, LastReady(page));

  // The record: the cart's entries; the panels fill theirs; the cart list
  // is disabled during the purchase.
  StoreCheckoutRecord rec = {};
  FrameSendMessage(page, 70, nullptr, &rec);
  EXPECT_EQ(2u, rec.itemCount);
  EXPECT_EQ(StoreGetServerProductId(61), rec.productIds[0]);
  EXPECT_EQ(2u, rec.quantities[1]);
  EXPECT_EQ(1u, rec.optionType);             // the payment panel's part
  EXPECT_EQ(L'O', (wchar_t)rec.stateCode[0]);  // the address panel's
  EXPECT_FALSE(FrameIsEnabled(FrameGetChild(page, 0)));
  // Success: the cart list back, the payment panel reset, not ready.
  uint32_t success = 1;
  FrameBroadcastMessage(STORE_MSG_PURCHASE_DONE, &success, nullptr);
  EXPECT_TRUE(FrameIsEnabled(FrameGetChild(page, 0)));
  EXPECT_EQ(0u, options());
  EXPECT_EQ(0, LastReady(page));
  // Ten minutes without a change: the window hears 7.
  Notes().clear();
  Advance(601);
  EXPECT_TRUE(std::any_of(Notes().begin(), Notes().end(),
                          [&](const CtlNote& n) { return n.child == page && n.notifyId == 7; }));
  FrameDestroy(page);
}

// Every entry at quantity 0: no request, zeros shown, not ready.
TEST_F(StoreRowsTest, CheckoutWithOnlyZeroQuantitiesAsksNothing) {
  StoreCartInit(&g_cart);
  FrameCreate(Parent(), 0, 9, CartOwnerProc, 0, nullptr);
  StoreCartAdd(&g_cart, 61);
  StoreCartSetQuantity(&g_cart, 61, 0);
  StoreCheckoutDoubles::Subtotals().clear();
  FrameId page = FrameCreate(Parent(), 0, 5, StoreCheckoutProc, 0, nullptr);
  ASSERT_NE(0u, page);
  Advance(0.05f);
  EXPECT_TRUE(StoreCheckoutDoubles::Subtotals().empty());
  FrameNotify(FrameGetChild(page, 1), 6, 1, nullptr);
  FrameNotify(FrameGetChild(page, 2), 6, 1, nullptr);
  EXPECT_EQ(0, LastReady(page));
}

namespace {

uint32_t EntryOf(FrameId list, const wchar_t* code, bool countries) {
  uint32_t count = 0;
  FrameSendMessage(list, CTL_DROPLIST_MSG_GET_COUNT, nullptr, &count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t data = CtlDropListGetItemData(list, i);
    const wchar_t* c    = countries ? (data == 0xFFFFFFFFu ? L"__" : ConstCountryGetCode(data)) : ConstStateGetCode(data);
    if (c && std::wstring(c) == code)
      return i;
  }
  return count;
}

void Choose(FrameId list, uint32_t entry) {
  CtlDropListSetSelection(list, entry);
  FrameNotify(list, CTL_DROPLIST_NOTIFY_SELECTED, entry, nullptr);
}

// Characters as the keyboard gives them: only an edit that is shown and
// enabled (with every parent) gets them.
void Type(FrameId field, const std::wstring& text) {
  FrameId edit = FrameGetChild(field, 0);
  ASSERT_NE(0u, edit);
  EXPECT_TRUE(FrameIsVisible(edit) && FrameIsEnabledRecursive(edit)) << "field " << FrameGetChildCode(field);
  if (!FrameIsVisible(edit) || !FrameIsEnabledRecursive(edit))
    return;
  for (wchar_t c : text) {
    FrameCharRecord r = {(uint32_t)c, 0, 0};
    IFrame::Send(IFrame::Get(edit), FRAME_MSG_CHAR, &r, nullptr);
  }
}

std::wstring Field16(const uint16_t* f, size_t size) {
  std::wstring s;
  for (size_t i = 0; i < size && f[i]; ++i)
    s += (wchar_t)f[i];
  return s;
}

}  // namespace

// The address panel: "__" first, "US" shows the state list and its label,
// its "Ot" the state name, which must then be filled; another country
// hides them and writes the state code "Ot"; two full street lines fill
// the 64-character field with 63 characters and the terminator; edits keep
// their field's size less one.
TEST_F(StoreRowsTest, AddressPanelCountriesStatesAndRecord) {
  FrameId panel = FrameCreate(Parent(), 0, 2, StoreCheckoutAddressProc, 0, nullptr);
  ASSERT_NE(0u, panel);
  FrameId countries = FrameGetChild(panel, 9), states = FrameGetChild(panel, 10);
  ASSERT_NE(0u, countries);
  ASSERT_NE(0u, states);
  TextDouble::CompleteAll();
  Step();
  EXPECT_EQ(0u, EntryOf(countries, L"__", true));
  EXPECT_EQ(1u, EntryOf(countries, L"CA", true));
  EXPECT_EQ(7u, EntryOf(countries, L"US", true));
  EXPECT_FALSE(FrameIsVisible(states));
  EXPECT_FALSE(FrameIsVisible(FrameGetChild(panel, 8)));
  EXPECT_FALSE(FrameIsVisible(FrameGetChild(panel, 3)));

  Type(FrameGetChild(panel, 0), std::wstring(40, L'a'));
  Type(FrameGetChild(panel, 1), std::wstring(40, L'b'));
  Type(FrameGetChild(panel, 2), std::wstring(40, L'c'));
  Notes().clear();
  Type(FrameGetChild(panel, 5), std::wstring(20, L'9'));
  EXPECT_EQ(0, LastReady(panel));  // no country yet
  Choose(countries, EntryOf(countries, L"US", true));
  EXPECT_TRUE(FrameIsVisible(states));
  EXPECT_TRUE(FrameIsVisible(FrameGetChild(panel, 8)));
  EXPECT_EQ(1, LastReady(panel));
  Choose(states, EntryOf(states, L"Ot", false));
  EXPECT_TRUE(FrameIsVisible(FrameGetChild(panel, 3)));
  EXPECT_EQ(0, LastReady(panel));
  Type(FrameGetChild(panel, 3), L"Somewhere");
  EXPECT_EQ(1, LastReady(panel));

  StoreCheckoutRecord rec = {};
  FrameSendMessage(panel, 70, nullptr, &rec);
  const std::wstring street = Field16(rec.street, 64);
  EXPECT_EQ(std::wstring(32, L'a') + L"\n" + std::wstring(30, L'b'), street);
  EXPECT_EQ(0u, rec.street[63]);
  EXPECT_EQ(std::wstring(27, L'c'), Field16(rec.city, 28));
  EXPECT_EQ(std::wstring(11, L'9'), Field16(rec.postalCode, 12));
  EXPECT_EQ(L"US", Field16(rec.countryCode, 3));
  EXPECT_EQ(L"Ot", Field16(rec.stateCode, 3));
  EXPECT_EQ(L"Somewhere", Field16(rec.stateName, 28));

  // Another country: the state list and name hidden, state code "Ot".
  Choose(countries, EntryOf(countries, L"FR", true));
  EXPECT_FALSE(FrameIsVisible(states));
  EXPECT_FALSE(FrameIsVisible(FrameGetChild(panel, 3)));
  EXPECT_EQ(1, LastReady(panel));
  rec = {};
  FrameSendMessage(panel, 70, nullptr, &rec);
  EXPECT_EQ(L"FR", Field16(rec.countryCode, 3));
  EXPECT_EQ(L"Ot", Field16(rec.stateCode, 3));
  EXPECT_EQ(L"", Field16(rec.stateName, 28));
  FrameDestroy(panel);
}

namespace {

StoreSubtotal Offer(std::initializer_list<uint32_t> types, std::initializer_list<int32_t> values) {
  StoreSubtotal s = {};
  uint32_t      i = 0;
  for (uint32_t t : types)
    s.types[i++] = t;
  s.optionCount = i;
  i             = 0;
  for (int32_t v : values)
    s.values[i++] = v;
  return s;
}

uint32_t Count(FrameId list) {
  uint32_t count = 0;
  FrameSendMessage(list, CTL_DROPLIST_MSG_GET_COUNT, nullptr, &count);
  return count;
}

}  // namespace

// The payment panel: an offer of types 3, 1, 8 lists two entries and the
// second applies option 2 (type 8: issue number, start date, check box); a
// start date in the month of expiry is incomplete and a changed date list
// runs the check again; the box drops the start date; a stored option is
// wrapped, selected and applied at once; type 4 wants 4 characters; types
// 0 and above 13 are left out; the edits keep their field's size less
// one; a reset keeps the holder only.
TEST_F(StoreRowsTest, PaymentPanelOptionsChecksAndRecord) {
  FrameId panel = FrameCreate(Parent(), 0, 1, StoreCheckoutPaymentProc, 0, nullptr);
  ASSERT_NE(0u, panel);
  FrameId options = FrameGetChild(panel, 18);
  ASSERT_NE(0u, options);
  StoreSubtotal offer = Offer({3, 1, 8}, {-1, -1, -1});
  FrameSendMessage(panel, 72, &offer, nullptr);
  ASSERT_EQ(2u, Count(options));
  EXPECT_EQ(0, CtlDropListGetSelection(options));
  EXPECT_FALSE(FrameIsVisible(FrameGetChild(panel, 6)));
  Choose(options, 1);
  EXPECT_EQ(2u, CtlDropListGetItemData(options, 1));
  for (int32_t code : {6, 10, 13, 14, 15, 17, 11, 12})
    EXPECT_TRUE(FrameIsVisible(FrameGetChild(panel, code))) << code;
  // A second subtotal leaves the list alone.
  StoreSubtotal other = Offer({2}, {-1});
  FrameSendMessage(panel, 72, &other, nullptr);
  EXPECT_EQ(2u, Count(options));

  Type(FrameGetChild(panel, 0), std::wstring(70, L'h'));
  Type(FrameGetChild(panel, 1), L"4111111111111111111111");
  Notes().clear();
  Type(FrameGetChild(panel, 2), L"12345");
  EXPECT_EQ(1, LastReady(panel));  // start January 2000, expiry January this year
  FrameId startYear = FrameGetChild(panel, 14), expiryMonth = FrameGetChild(panel, 11);
  Choose(startYear, Count(startYear) - 1);  // this year, January: the month of expiry
  EXPECT_EQ(0, LastReady(panel));
  Choose(expiryMonth, 1);  // February: complete again
  EXPECT_EQ(1, LastReady(panel));
  Choose(FrameGetChild(panel, 13), 1);  // start February too
  EXPECT_EQ(0, LastReady(panel));
  // The box: start lists disabled, the date unchecked, 0 written for it.
  FrameId box = FrameGetChild(panel, 15);
  FrameSendMessage(box, CTL_BTN_MSG_SET_CHECKED, (void*)1, nullptr);
  FrameNotify(box, CTL_BTN_NOTIFY_CHECKED, 0, nullptr);
  EXPECT_FALSE(FrameIsEnabled(startYear));
  EXPECT_EQ(1, LastReady(panel));
  Type(FrameGetChild(panel, 6), L"07");
  StoreCheckoutRecord rec = {};
  FrameSendMessage(panel, 71, nullptr, &rec);
  EXPECT_EQ(8u, rec.optionType);
  EXPECT_EQ(std::wstring(63, L'h'), Field16(rec.holder, 64));
  EXPECT_EQ(L"4111111111111111111", Field16(rec.cardNumber, 64));  // 19 characters
  EXPECT_EQ(L"1234", Field16(rec.securityCode, 6));
  EXPECT_EQ(7u, rec.issueNumber);
  EXPECT_EQ(0u, rec.startMonth);
  EXPECT_EQ(0u, rec.startYear);
  const std::wstring expiry = Field16(rec.expiry, 64);
  ASSERT_EQ(7u, expiry.size());
  EXPECT_EQ(L"02/", expiry.substr(0, 3));

  // Reset: the option list emptied, number and code cleared, holder kept.
  FrameSendMessage(panel, 70, nullptr, nullptr);
  EXPECT_EQ(0u, Count(options));
  // A stored option: wrapped, selected and applied at once; type 4 wants 4.
  StoreSubtotal stored = Offer({1, 4}, {-1, 5});
  Notes().clear();
  FrameSendMessage(panel, 72, &stored, nullptr);
  ASSERT_EQ(2u, Count(options));
  EXPECT_EQ(1, CtlDropListGetSelection(options));
  EXPECT_EQ(0, LastReady(panel));  // the number went with the reset
  Type(FrameGetChild(panel, 1), L"4111");
  Type(FrameGetChild(panel, 2), L"123");
  EXPECT_EQ(0, LastReady(panel));
  Type(FrameGetChild(panel, 2), L"4");
  EXPECT_EQ(1, LastReady(panel));
  rec = {};
  FrameSendMessage(panel, 71, nullptr, &rec);
  EXPECT_EQ(std::wstring(63, L'h'), Field16(rec.holder, 64));
  EXPECT_EQ(4u, rec.optionType);
  // Type 1 accepts 3 characters.
  Choose(options, 0);
  EXPECT_EQ(1, LastReady(panel));

  // Types 0 and 14 are left out (no assertion); type 13 is complete as it is.
  FrameSendMessage(panel, 70, nullptr, nullptr);
  StoreSubtotal odd = Offer({0, 14, 13}, {-1, -1, -1});
  Notes().clear();
  FrameSendMessage(panel, 72, &odd, nullptr);
  ASSERT_EQ(1u, Count(options));
  EXPECT_EQ(2u, CtlDropListGetItemData(options, 0));
  EXPECT_EQ(1, LastReady(panel));
  EXPECT_FALSE(FrameIsVisible(FrameGetChild(panel, 1)));
  FrameDestroy(panel);
}

// The purchase request from a filled record: the values {0, type, issue,
// start month, start year}, the items, and each text from its field in the
// request's order, bounded by its field.
TEST_F(StoreRowsTest, PurchaseRequestFromTheRecord) {
  StoreCheckoutRecord rec = {};
  rec.itemCount           = 2;
  rec.productIds[0] = 11, rec.productIds[1] = 12;
  rec.quantities[0] = 1, rec.quantities[1] = 3;
  rec.optionType = 8, rec.issueNumber = 7, rec.startMonth = 2, rec.startYear = 24;
  auto put = [](uint16_t* f, size_t size, const wchar_t* t) { StoreCopyField(f, size, t); };
  put(rec.cardNumber, 64, L"4111111111111111");
  put(rec.securityCode, 6, L"123");
  put(rec.expiry, 64, L"02/2030");
  put(rec.holder, 64, L"Holder");
  put(rec.street, 64, L"Street\nTwo");
  put(rec.city, 28, std::wstring(40, L'c').c_str());
  put(rec.stateCode, 3, L"Ot");
  put(rec.countryCode, 3, L"FR");
  put(rec.postalCode, 12, L"75001");
  put(rec.regionName, 28, L"Region");
  put(rec.account3, 10, L"acct");
  StoreCheckoutDoubles::Checkouts().clear();
  StoreSendCheckout(&rec);
  ASSERT_EQ(1u, StoreCheckoutDoubles::Checkouts().size());
  const auto& c = StoreCheckoutDoubles::Checkouts()[0];
  EXPECT_EQ((std::vector<uint32_t>{11, 12}), c.ids);
  EXPECT_EQ((std::vector<uint32_t>{1, 3}), c.quantities);
  EXPECT_EQ((std::vector<uint32_t>{0, 8, 7, 2, 24}), c.values);
  EXPECT_EQ((std::vector<std::wstring>{L"4111111111111111", L"123", L"02/2030", L"Holder", L"Street\nTwo",
                                       std::wstring(27, L'c'), L"Ot", L"FR", L"75001", L"", L"Region", L"", L"",
                                       L"acct"}),
            c.texts);
}

// The navigation bar: the first product slides the cart list open (370
// high, faded in) with the cart button glowing and checkout enabled; the
// last one's removal slides it closed; the checkout and third buttons
// notify 70 and 71. The tabs check the one pressed and show its category.
TEST_F(StoreRowsTest, NavBarSlidesTheCartListAndTabsShowTheirCategory) {
  StoreCartInit(&g_cart);
  FrameCreate(Parent(), 0, 9, CartOwnerProc, 0, nullptr);
  FrameId bar = FrameCreate(Parent(), 0, 16, StoreNavBarProc, 0, nullptr);
  ASSERT_NE(0u, bar);
  FrameSetRectOrigin(bar, FramePoint{0, 500}, FramePoint{800, 40});
  FrameId list = FrameGetChild(bar, 3), checkout = FrameGetChild(bar, 1);
  ASSERT_NE(0u, list);
  EXPECT_FALSE(FrameIsEnabled(checkout));
  EXPECT_FLOAT_EQ(0.f, FrameGetOpacity(list));
  auto frames = [] {  // two seconds of rendered frames
    for (int i = 0; i < 100; ++i)
      Advance(0.02f);
    Step();
  };
  StoreCartAdd(&g_cart, 61);
  frames();
  MathRect r;
  FrameGetRect(&r, list);
  EXPECT_NEAR(370.f, r.y1 - r.y0, 2.f);
  EXPECT_FLOAT_EQ(375.f, r.x1 - r.x0);
  EXPECT_FLOAT_EQ(1.f, FrameGetOpacity(list));
  EXPECT_TRUE(FrameIsEnabled(checkout));
  Notes().clear();
  FrameNotify(checkout, 6, 0, nullptr);
  FrameNotify(FrameGetChild(bar, 2), 6, 0, nullptr);
  ASSERT_EQ(2u, Notes().size());
  EXPECT_EQ(70u, Notes()[0].notifyId);
  EXPECT_EQ(71u, Notes()[1].notifyId);
  StoreCartRemove(&g_cart, 61);
  frames();
  FrameGetRect(&r, list);
  EXPECT_NEAR(0.f, r.y1 - r.y0, 2.f);
  EXPECT_FLOAT_EQ(0.f, FrameGetOpacity(list));
  EXPECT_FALSE(FrameIsEnabled(checkout));

  FrameCreate(Parent(), 0, 8, HearProc, 0, nullptr);
  FrameId tabs = FrameCreate(Parent(), 0, 15, StoreCategoriesProc, 0, nullptr);
  ASSERT_NE(0u, tabs);
  g_heard.clear();
  FrameNotify(FrameGetChild(tabs, 1), 6, 0, nullptr);
  EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{STORE_MSG_SHOW_CATEGORY, 0}}), g_heard);
  FrameNotify(FrameGetChild(tabs, 0), 6, 0, nullptr);
  EXPECT_EQ(1u, g_heard.back().second);
}

namespace {

// Today in local time, as the pages read it: (year, month, day).
struct Today {
  int year, month, day;
};
Today Now() {
  const std::time_t t = std::time(nullptr);
  std::tm           tm{};
#ifdef _WIN32
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

// The year list's entry of a year (its data is the year less 1900).
uint32_t YearEntry(FrameId list, int year) {
  uint32_t count = 0;
  FrameSendMessage(list, CTL_DROPLIST_MSG_GET_COUNT, nullptr, &count);
  for (uint32_t i = 0; i < count; ++i)
    if ((int)CtlDropListGetItemData(list, i) + 1900 == year)
      return i;
  return count;
}

}  // namespace

// The personal details page: the engine's dialog base with style 0x1000; a
// birth date exactly 13 years ago counts, a day later does not, and no
// younger year is offered; "US" shows the state list and its "Ot" the state
// name, which the address then needs; the phone loses a period and a letter
// and wants 9 digits; complete (31) only with names, age, address, phone and
// e-mail; the record's fields at their offsets, each edit cut to its
// field's size less one.
TEST_F(StoreRowsTest, NewAccountDetailsChecksAndRecord) {
  const Query q = Ask(StoreCreateNewProc, 0);
  EXPECT_EQ(&CtlDefDlgProc, q.base);
  EXPECT_EQ(0x1000u, q.styles & 0x1000u);
  FrameId page = FrameCreate(Parent(), 0, 9, StoreCreateNewProc, 0, nullptr);
  ASSERT_NE(0u, page);
  TextDouble::CompleteAll();
  Step();
  const FrameId countries = FrameGetChild(page, 1), states = FrameGetChild(page, 5), years = FrameGetChild(page, 4);
  ASSERT_NE(0u, countries);
  ASSERT_NE(0u, states);
  ASSERT_NE(0u, years);
  EXPECT_FALSE(FrameIsVisible(states));
  EXPECT_FALSE(FrameIsVisible(FrameGetChild(page, 14)));
  const Today today = Now();
  EXPECT_EQ(Count(years), YearEntry(years, today.year - 12));
  EXPECT_EQ(Count(years) - 1, YearEntry(years, today.year - 13));
  EXPECT_EQ(0u, YearEntry(years, 1900));

  Type(FrameGetChild(page, 8), std::wstring(40, L'f'));
  Type(FrameGetChild(page, 9), L"Last");
  Choose(FrameGetChild(page, 2), (uint32_t)today.month - 1);
  Choose(FrameGetChild(page, 3), (uint32_t)today.day - 1);
  Choose(years, YearEntry(years, today.year - 13));
  Type(FrameGetChild(page, 10), std::wstring(40, L's'));
  Type(FrameGetChild(page, 12), L"City");
  Type(FrameGetChild(page, 13), L"12345");
  Type(FrameGetChild(page, 15), L"+1 (555) 12.3a4");
  Type(FrameGetChild(page, 16), L"new@payer.example");
  EXPECT_EQ(0, LastReady(page));  // no country yet
  Choose(countries, EntryOf(countries, L"US", true));
  EXPECT_TRUE(FrameIsVisible(states));
  EXPECT_TRUE(FrameIsVisible(FrameGetChild(page, 22)));
  EXPECT_EQ(0, LastReady(page));  // 8 digits
  wchar_t phone[32];
  StoreChildText(page, 15, phone, 32);
  EXPECT_EQ(std::wstring(L"+1 (555) 1234"), phone);
  Type(FrameGetChild(page, 15), L"5");
  EXPECT_EQ(1, LastReady(page));
  // A state the table lacks wants its name.
  Choose(states, EntryOf(states, L"Ot", false));
  EXPECT_TRUE(FrameIsVisible(FrameGetChild(page, 14)));
  EXPECT_EQ(0, LastReady(page));
  Type(FrameGetChild(page, 14), L"Nowhere");
  EXPECT_EQ(1, LastReady(page));
  // A day younger than 13 years.
  const bool lastDay = today.day == 31;
  if (!lastDay)
    Choose(FrameGetChild(page, 3), (uint32_t)today.day);
  else
    Choose(years, YearEntry(years, today.year - 12));
  EXPECT_EQ(lastDay ? 1 : 0, LastReady(page));
  Choose(FrameGetChild(page, 3), (uint32_t)today.day - 1);
  EXPECT_EQ(1, LastReady(page));
  Type(FrameGetChild(page, 16), L"@");
  EXPECT_EQ(0, LastReady(page));

  StoreAccountRecord rec = {};
  FrameSendMessage(page, 70, nullptr, &rec);
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&rec);
  auto word = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, b + at, 4);
    return v;
  };
  auto text = [&](size_t at, size_t units) { return Field16(reinterpret_cast<const uint16_t*>(b + at), units); };
  EXPECT_EQ((uint32_t)today.year - 13, word(0));
  EXPECT_EQ((uint32_t)today.month, word(4));
  EXPECT_EQ((uint32_t)today.day, word(8));
  EXPECT_EQ(std::wstring(27, L'f'), text(696, 28));
  EXPECT_EQ(L"Last", text(752, 28));
  EXPECT_EQ(std::wstring(31, L's'), text(808, 32));
  EXPECT_EQ(L"City", text(936, 28));
  EXPECT_EQ(L"Ot", text(992, 32));
  EXPECT_EQ(L"Nowhere", text(1056, 32));
  EXPECT_EQ(L"US", text(1120, 28));
  EXPECT_EQ(L"", text(1176, 28));
  EXPECT_EQ(L"12345", text(1232, 12));
  EXPECT_EQ(L"+1 (555) 12345", text(1256, 20));
  EXPECT_EQ(L"new@payer.example@", text(1296, 64));
  // The form: every field starts at one column, the labels end half a line
  // height before it.
  FrameSetRectOrigin(page, FramePoint{0, 0}, FramePoint{600, 1200});
  Step();
  MathRect list, label;
  FrameGetRect(&list, countries);
  FrameGetRect(&label, FrameGetChild(page, 17));
  EXPECT_FLOAT_EQ(list.x0, label.x1 + FrameGetFontHeight(page) / 2);
  for (int32_t code : {8, 9, 10, 12, 13, 14, 15, 16}) {
    MathRect edit;
    FrameGetRect(&edit, FrameGetChild(FrameGetChild(page, code), 0));
    EXPECT_FLOAT_EQ(list.x0, edit.x0) << code;
  }
  // Another country: no state list, state code "Ot" and no state name.
  Choose(countries, EntryOf(countries, L"FR", true));
  EXPECT_FALSE(FrameIsVisible(states));
  EXPECT_FALSE(FrameIsVisible(FrameGetChild(page, 14)));
  rec = {};
  FrameSendMessage(page, 70, nullptr, &rec);
  EXPECT_EQ(L"FR", text(1120, 28));
  EXPECT_EQ(L"Ot", text(992, 32));
  EXPECT_EQ(L"", text(1056, 32));
  FrameDestroy(page);
}

// The login details page: account names of five characters beginning with
// a letter, passwords of eight beginning with a letter with a non-letter,
// repeated without regard to case; the question of more than two characters
// with an answer; complete at 7; the record's fields at 16, 88, 120, 632 and
// the check box at 1424.
TEST_F(StoreRowsTest, NewAccountLoginChecksAndRecord) {
  const Query q = Ask(StoreCreateLoginProc, 0);
  EXPECT_EQ(&CtlDefDlgProc, q.base);
  EXPECT_EQ(0x1000u, q.styles & 0x1000u);
  FrameId page = FrameCreate(Parent(), 0, 8, StoreCreateLoginProc, 0, nullptr);
  ASSERT_NE(0u, page);
  auto setText = [&](int32_t code, const wchar_t* t) {
    FrameSendMessage(FrameGetChild(page, code), CTL_EDIT_MSG_SET_TEXT, (void*)L"", nullptr);
    Type(FrameGetChild(page, code), t);
  };
  setText(5, L"Pet?");
  setText(6, L"Rex");
  const struct {
    const wchar_t *name, *password, *repeat;
    int            ready;
  } cases[] = {
      {L"payer", L"paypass1", L"PAYPASS1", 1}, {L"1ayer", L"paypass1", L"paypass1", 0},
      {L"pay", L"paypass1", L"paypass1", 0},   {L"payer", L"paypassw", L"paypassw", 0},
      {L"payer", L"1aypass1", L"1aypass1", 0}, {L"payer", L"paypas1", L"paypas1", 0},
      {L"payer", L"paypass1", L"paypass2", 0},
  };
  for (const auto& c : cases) {
    setText(2, c.name);
    setText(3, c.password);
    setText(4, c.repeat);
    EXPECT_EQ(c.ready, LastReady(page)) << std::string(c.name, c.name + wcslen(c.name)) << " "
                                        << std::string(c.password, c.password + wcslen(c.password));
  }
  setText(2, L"newpayer");
  setText(3, L"paypass1");
  setText(4, L"paypass1");
  EXPECT_EQ(1, LastReady(page));
  setText(5, L"Pe");
  EXPECT_EQ(0, LastReady(page));
  setText(5, std::wstring(300, L'q').c_str());
  EXPECT_EQ(1, LastReady(page));
  FrameNotify(FrameGetChild(page, 1), 7, 0, nullptr);
  FrameSendMessage(FrameGetChild(page, 1), CTL_BTN_MSG_SET_CHECKED, (void*)1, nullptr);
  StoreAccountRecord rec = {};
  FrameSendMessage(page, 70, nullptr, &rec);
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&rec);
  auto text = [&](size_t at, size_t units) { return Field16(reinterpret_cast<const uint16_t*>(b + at), units); };
  EXPECT_EQ(L"newpayer", text(16, 36));
  EXPECT_EQ(L"paypass1", text(88, 16));
  EXPECT_EQ(std::wstring(255, L'q'), text(120, 256));
  EXPECT_EQ(L"Rex", text(632, 32));
  uint32_t box;
  std::memcpy(&box, b + 1424, 4);
  EXPECT_EQ(1u, box);
  FrameDestroy(page);
}

// The create request's values and texts in the record's order; the link
// request's name and password bounded even without their terminators.
TEST_F(StoreRowsTest, AccountRequestsFromTheRecordAndBuffer) {
  StoreAccountRecord rec = {};
  rec.birthYear = 1990, rec.birthMonth = 4, rec.birthDay = 5, rec.option = 1, rec.checkBox = 1;
  StoreCopyField(rec.accountName, 36, L"newpayer");
  StoreCopyField(rec.password, 16, L"paypass1");
  StoreCopyField(rec.countryCode, 28, L"US");
  StoreCopyField(rec.stateCode, 32, L"CA");
  StoreCopyField(rec.email, 64, L"new@payer.example");
  StoreCheckoutDoubles::Accounts().clear();
  StoreSendAccount(&rec);
  wchar_t buffer[STORE_LINK_BUFFER_CHARS];
  for (wchar_t& c : buffer)
    c = L'x';
  StoreSendLink(buffer);
  ASSERT_EQ(2u, StoreCheckoutDoubles::Accounts().size());
  const auto& create = StoreCheckoutDoubles::Accounts()[0];
  EXPECT_EQ((std::vector<uint32_t>{1990, 4, 5, 1, 1}), create.values);
  EXPECT_EQ((std::vector<std::wstring>{L"newpayer", L"paypass1", L"", L"", L"", L"", L"", L"", L"", L"CA", L"", L"US",
                                       L"", L"", L"", L"new@payer.example"}),
            create.texts);
  const auto& link = StoreCheckoutDoubles::Accounts()[1];
  EXPECT_EQ((std::vector<std::wstring>{std::wstring(35, L'x'), std::wstring(15, L'x')}), link.texts);
}
