// The postal address page of account management: names, address lines,
// city, postal code and the country list, checked as they change.
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/ui/account/accountedit.h"
#include "ov/ui/account/accountwizard.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"

namespace {

// NO_COUNTRY is the item data of the "no country" row. It lies outside the indices 0 to 195 that
// the other rows carry, so it can't be mistaken for a country.
enum : uint32_t { NO_COUNTRY = 0xFFFFFFFFu, TEXT_NO_COUNTRY = 79, COUNTRIES_MAX = 196 };

// Ties an edit box to its buffer in AccountAddress, so creating, reading, filling and matching
// notifications all run off one table. chars must not exceed the length of the array at offset:
// SetData writes a terminator at chars - 1, and a larger value would reach into the next field.
struct Field {
  int32_t        code;
  const wchar_t* name;
  uint32_t       chars;
  size_t         offset;
};
// Each box holds what its field holds, terminator included.
const Field kFields[] = {
    {ACCOUNT_ADDRESS_FIRST, L"NameFirstEdit", 28, offsetof(AccountAddress, first)},
    {ACCOUNT_ADDRESS_LAST, L"NameLastEdit", 28, offsetof(AccountAddress, last)},
    {ACCOUNT_ADDRESS_LINE1, L"Address1Edit", 32, offsetof(AccountAddress, line1)},
    {ACCOUNT_ADDRESS_LINE2, L"Address2Edit", 32, offsetof(AccountAddress, line2)},
    {ACCOUNT_ADDRESS_CITY, L"CityEdit", 28, offsetof(AccountAddress, city)},
    {ACCOUNT_ADDRESS_POSTAL, L"PostalEdit", 12, offsetof(AccountAddress, postal)},
};

// Turns a row's item data into a country code and never returns null. NO_COUNTRY and an index
// without a code both give "__", so callers can compare and copy the result unchecked.
const wchar_t* CountryCode(uint32_t data) {
  const wchar_t* code = data == NO_COUNTRY ? nullptr : ConstCountryGetCode(data);
  return code ? code : L"__";
}

// The list passes only text and item data, so the codes are looked up again here before
// AccountCountryBefore decides. The NO_COUNTRY row goes through the same comparison, with "__" as
// its code.
bool CountrySort(const wchar_t* text1, uint32_t data1, const wchar_t* text2, uint32_t data2) {
  return AccountCountryBefore(AccountCountry{text1, CountryCode(data1)}, AccountCountry{text2, CountryCode(data2)});
}

// The offset counts bytes, hence the step through uint8_t before the cast back to characters.
wchar_t* FieldOf(AccountAddress* a, const Field& f) {
  return reinterpret_cast<wchar_t*>(reinterpret_cast<uint8_t*>(a) + f.offset);
}

// The edit boxes and the list hold the address; the page keeps no copy. Check reads them back
// through GetData and reports the verdict to the parent.
class CAddressPage : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    // Taken before the error image below asks for the list, and given back in OnDestroy.
    AccountStatusImagesAcquire();
    if (FrameId explain = Label(4, 44, L"AddressExplainText"))
      FrameSetTextStyle(explain, 8);
    if (FrameId border = FrameCreate(m_frame, 0, 15, UiCtlSelectionHighlightProc, 0, L"Border")) {
      FrameSetMouseFlags(border, 0, 0xFFFFFFFF);
      FrameSetLayer(border, -1);
    }
    static const struct {
      int32_t        code;
      uint32_t       text;
      const wchar_t* name;
    } kLabels[] = {{0, 45, L"NameFirstText"}, {2, 46, L"NameLastText"}, {5, 47, L"Address1Text"},
                   {7, 48, L"Address2Text"},  {9, 49, L"CityText"},     {11, 50, L"PostalText"},
                   {13, 51, L"CountryText"}};
    for (const auto& l : kLabels)
      Label(l.code, l.text, l.name);
    for (const Field& f : kFields) {
      FrameId edit = FrameCreate(m_frame, 0, f.code, UiCtlEditProc, 0, f.name);
      CtlSendValue(edit, CTL_EDIT_MSG_SET_MAX_CHARS, f.chars);
    }
    FrameId list = FrameCreate(m_frame, 0x1000, ACCOUNT_ADDRESS_COUNTRY, UiCtlDropListProc, 0, L"CountryDroplist");
    if (list) {
      // The sort function is set before the first item goes in.
      FrameSendMessage(list, CTL_DROPLIST_MSG_SET_SORT, (void*)CountrySort, nullptr);
      CtlDropListAddItem(list, TextEncode(TEXT_NO_COUNTRY), NO_COUNTRY);
      // Indices without a name are skipped. The index travels as item data because sorting moves
      // the rows, so a row number says nothing about the country.
      for (uint32_t i = 0; i < COUNTRIES_MAX; ++i)
        if (const wchar_t* name = ConstCountryGetName(i))
          CtlDropListAddItem(list, name, i);
      const float height = 160;
      FrameSendMessage(list, CTL_DROPLIST_MSG_SET_MAX_HEIGHT, (void*)&height, nullptr);
      CtlDropListSetSelection(list, 0);
    }
    FrameCreate(m_frame, 0x2000, ACCOUNT_ADDRESS_ERROR, CtlTextBtnProc, (uintptr_t)TextEncode(43), L"ErrorAddress");
    if (FrameId img = FrameCreate(m_frame, 0x300, ACCOUNT_ADDRESS_ERROR_IMG, CtlImageListProc, 0, L"ErrorAddressImg"))
      CtlImageListSetImage(img, AccountStatusImages(), ACCOUNT_CELL_FAILED);
    FrameApplyForm(m_frame, L"ActCrAddress");
    FrameSubclass(m_frame, CtlDefDlgProc, 0);
    // Parameter 5 has bit 0 set and so draws another texture than the e-mail page, which passes 4.
    FrameSubclass(m_frame, AccountPanelBackgroundProc(5), 0);
  }

  void OnDestroy() override { AccountStatusImagesRelease(); }

  void OnChildNotify(FrameNotifyRecord* n) override {
    // One error text serves the whole page, so a click on it goes to the first box, whichever
    // field failed.
    if (n->childCode == ACCOUNT_ADDRESS_ERROR && n->notifyId == CTL_TEXTBTN_NOTIFY_CLICK)
      FrameSetFocus(FrameGetChild(m_frame, ACCOUNT_ADDRESS_FIRST));
    bool entry = n->childCode == ACCOUNT_ADDRESS_COUNTRY;
    for (const Field& f : kFields)
      entry = entry || n->childCode == f.code;
    // Assigned on every child notification, not only set: a click on the error text, for example,
    // clears it again.
    m_changed = entry && n->notifyId == 6;
    if (m_changed)
      Check();
  }

  // Clears the output first, then reads each box with its own limit. Without a list or a selection
  // the country becomes "__".
  void GetData(AccountAddress* out) {
    *out = {};
    for (const Field& f : kFields)
      AccountReadEdit(FrameGetChild(m_frame, f.code), FieldOf(out, f), f.chars);
    const wchar_t* code = SelectedCode();
    StrCopy(out->country, code, marrsize(AccountAddress, country));
  }

  void SetData(const AccountAddress* in) {
    // Works on a copy, since the terminators below are written into the fields and the input is
    // const.
    AccountAddress a = *in;
    for (const Field& f : kFields) {
      wchar_t* field = FieldOf(&a, f);
      // Guarantees an end within the field: first holds 28 characters, so index 27 is forced to
      // zero and at most 27 are shown.
      field[f.chars - 1] = 0;
      FrameSendMessage(FrameGetChild(m_frame, f.code), CTL_EDIT_MSG_SET_TEXT, field, nullptr);
    }
    a.country[marrsize(AccountAddress, country) - 1] = 0;
    if (FrameId list = FrameGetChild(m_frame, ACCOUNT_ADDRESS_COUNTRY)) {
      uint32_t count = 0;
      FrameSendMessage(list, CTL_DROPLIST_MSG_GET_COUNT, nullptr, &count);
      // Searches by code, ignoring case, because the sorted position isn't known. If no row
      // matches, the selection stays as it was.
      for (uint32_t i = 0; i < count; ++i)
        if (!StrCmpI(CountryCode(CtlDropListGetItemData(list, i)), a.country)) {
          CtlDropListSetSelection(list, i);
          break;
        }
    }
    Check();
  }

 private:
  FrameId Label(int32_t code, uint32_t text, const wchar_t* name) {
    return FrameCreate(m_frame, 0, code, CtlTextProc, (uintptr_t)TextEncode(text), name);
  }
  const wchar_t* SelectedCode() {
    FrameId list = FrameGetChild(m_frame, ACCOUNT_ADDRESS_COUNTRY);
    // A missing list counts as no selection, so both end in "__" below.
    const int32_t row = list ? CtlDropListGetSelection(list) : -1;
    return row < 0 ? L"__" : CountryCode(CtlDropListGetItemData(list, (uint32_t)row));
  }
  void Check() {
    AccountAddress a;
    GetData(&a);
    const bool valid = AccountAddressFieldsValid(a) && AccountAddressCountryValid(a.country);
    if (FrameId img = FrameGetChild(m_frame, ACCOUNT_ADDRESS_ERROR_IMG))
      CtlImageListSetImage(img, AccountStatusImages(), valid ? ACCOUNT_CELL_PASSED : ACCOUNT_CELL_FAILED);
    // The image shows validity alone, but the parent hears VALID only if the latest child
    // notification was also an edit. A valid address just loaded by SetData into a fresh page thus
    // shows as passed and still reports INVALID.
    FrameNotify(m_frame, valid && m_changed ? ACCOUNT_PAGE_NOTIFY_VALID : ACCOUNT_PAGE_NOTIFY_INVALID, 0, nullptr);
  }
  bool m_changed = false;
};

}  // namespace

int AccountAddressPageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // GET_DATA and SET need a live instance and a buffer. Without either, the message falls through
  // to the general instance handler.
  if (hdr->param && *hdr->param && data &&
      (hdr->msgId == ACCOUNT_PAGE_MSG_GET_DATA || hdr->msgId == ACCOUNT_ADDRESS_MSG_SET)) {
    CAddressPage* page = static_cast<CAddressPage*>(UiCtlInstanceGet(hdr));
    if (hdr->msgId == ACCOUNT_PAGE_MSG_GET_DATA)
      page->GetData(static_cast<AccountAddress*>(data));
    else
      page->SetData(static_cast<const AccountAddress*>(data));
    return 1;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CAddressPage>);
}
