// The store's price texts.
#include "ov/ui/store/storectl.h"

#include "engine/text/text.h"
#include "ov/ui/store/storestate.h"

const wchar_t* StoreFormatAmount(uint32_t currency, float amount) {
  wchar_t digits[128];
  StoreFormatAmountDigits(currency, amount, digits);
  const uint32_t id = currency == 2 ? STORE_TEXT_AMOUNT_CUR2 : currency == 3 ? STORE_TEXT_AMOUNT_CUR3 : STORE_TEXT_AMOUNT;
  return TextEncodeF(id, TEXT_PARAM_STR1, digits, 0);
}

const wchar_t* StoreFormatPrice(const StorePriceRecord* r) {
  const uint32_t c = r->currency;
  if (c >= STORE_CURRENCIES)
    return StoreFormatAmount(c, 0);
  if (c != 0) {
    const wchar_t* amount = StoreFormatAmount(c, r->prices[c]);
    if (r->wasPrice > 0)
      return TextEncodeF(STORE_TEXT_SALE, TEXT_PARAM_SEG1, StoreFormatAmount(c, r->wasPrice), TEXT_PARAM_SEG1 + 1,
                         amount, 0);
    return amount;
  }
  // Both amounts at once; the second keeps its decimal point.
  wchar_t second[128];
  StoreFormatAmountDigits(3, r->prices[3], second);
  const wchar_t* text = TextConcat(StoreFormatAmount(2, r->prices[2]), STORE_TEXT_BOTH_JOINER);
  return TextConcatF(text, STORE_TEXT_AMOUNT_CUR3, TEXT_PARAM_STR1, second, 0);
}
