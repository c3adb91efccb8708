// The wizard buttons and the store's text rows on the real frame system and
// the recording graphics double: the base class, the added styles with the
// keys they bring, the caption, and the press reported to the parent.
#include <gtest/gtest.h>

#include "base/rtl/propctx.h"
#include "engine/controls/ctltest.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/store/store.h"
#include "ov/ui/store/storectl.h"
#include "ov/ui/store/storestate.h"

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

}  // namespace
