// The checkout's payment card panel: the payment options of the last
// subtotal and the fields the chosen option needs (holder, number,
// security code, expiry; issue number and start date; account fields;
// nothing for the account's stored option). It tells the checkout page
// after every check whether it is complete (notification 6) and fills the
// payment fields of the checkout record (control message 71).
#include <algorithm>
#include <cwchar>
#include <initializer_list>

#include "base/os/clock.h"
#include "base/os/ostime.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/store/store.h"
#include "ov/ui/store/storebuy.h"
#include "ov/ui/store/storectl.h"
#include "ov/ui/store/storeform.h"

namespace {

// Keeps a form of child frames in step with the chosen payment option. A subtotal fills the option
// list and applies the preselected entry; Apply shows the fields that option needs and ends in
// Check, which reads the children and notifies the checkout page. Entered values live only in the
// child controls, so Read gathers them afresh for each check and for the checkout record. A filled
// option list is not refilled: the reset message must come before a new subtotal can replace it.
// StoreCheckoutPaymentProc tests these codes as ranges, so their order matters.
enum : int32_t {
  PAY_HOLDER       = 0,
  PAY_NUMBER       = 1,
  PAY_CODE         = 2,
  PAY_ACCOUNT1     = 3,
  PAY_ACCOUNT2     = 4,
  PAY_ACCOUNT3     = 5,
  PAY_ISSUE        = 6,
  PAY_HEADING      = 7,
  PAY_EXPIRY_TEXT  = 8,
  PAY_LINE         = 9,
  PAY_START_TEXT   = 10,
  PAY_EXPIRY_MONTH = 11,
  PAY_EXPIRY_YEAR  = 12,
  PAY_START_MONTH  = 13,
  PAY_START_YEAR   = 14,
  PAY_NO_START     = 15,
  PAY_CARDS        = 16,
  PAY_CARD_PICTURE = 17,
  PAY_OPTIONS      = 18,
};
enum : uint32_t {
  TEXT_LITERAL      = 8,
  TEXT_STORED_VALUE = 36099,
  EXPIRY_YEARS      = 21,
  FIRST_START_YEAR  = 2000,
  ART_CARDS         = 200550,
  ART_NO_START      = 296977,
};

// Allocated by Create, held in the frame's parameter and freed on FRAME_MSG_DESTROY. Mind the two
// indexes in options: types and values go by option number, entries and selected by list row.
struct Payment {
  StorePaymentOptions options;
  uint32_t            year;  // the current year when the panel was made
};

Payment* Panel(const FrameMsgHdr* hdr) { return StoreFrameData<Payment>(hdr); }

// The list's selected entry's data, or `none` without a selection.
uint32_t Selected(FrameId panel, int32_t code, uint32_t none) {
  // A missing list counts as one without a selection.
  FrameId       list = FrameGetChild(panel, code);
  const int32_t row  = list ? CtlDropListGetSelection(list) : -1;
  return row < 0 ? none : CtlDropListGetItemData(list, (uint32_t)row);
}

// The option the selected list entry stands for, or STORE_OPTIONS.
uint32_t SelectedOption(FrameId panel) {
  // STORE_OPTIONS is one past the last option, so it doubles as the "no option" mark. Larger
  // values are folded into it, and callers need only one comparison before they index types or
  // values.
  const uint32_t option = Selected(panel, PAY_OPTIONS, STORE_OPTIONS);
  return option < STORE_OPTIONS ? option : uint32_t(STORE_OPTIONS);
}

// The text buffers and the input record that points into them. Because in holds pointers to this
// object's own arrays, a copy would still point at the original, and in must not be used after its
// Fields is gone.
struct Fields {
  wchar_t holder[STORE_PAYMENT_HOLDER_CHARS + 1], number[STORE_PAYMENT_NUMBER_CHARS + 1];
  wchar_t code[STORE_PAYMENT_CODE_CHARS + 1], issue[STORE_PAYMENT_ISSUE_CHARS + 1];
  wchar_t account1[STORE_PAYMENT_ACCOUNT_CHARS + 1], account2[STORE_PAYMENT_ACCOUNT_CHARS + 1];
  wchar_t account3[STORE_PAYMENT_ACCOUNT3_CHARS + 1];
  StorePaymentInput in;
};

// Collects every field without asking which ones the current option shows; the option's type goes
// along in the input.
void Read(FrameId panel, const Payment* p, Fields* f) {
  StoreChildText(panel, PAY_HOLDER, f->holder, STORE_PAYMENT_HOLDER_CHARS + 1);
  StoreChildText(panel, PAY_NUMBER, f->number, STORE_PAYMENT_NUMBER_CHARS + 1);
  StoreChildText(panel, PAY_CODE, f->code, STORE_PAYMENT_CODE_CHARS + 1);
  StoreChildText(panel, PAY_ISSUE, f->issue, STORE_PAYMENT_ISSUE_CHARS + 1);
  StoreChildText(panel, PAY_ACCOUNT1, f->account1, STORE_PAYMENT_ACCOUNT_CHARS + 1);
  StoreChildText(panel, PAY_ACCOUNT2, f->account2, STORE_PAYMENT_ACCOUNT_CHARS + 1);
  StoreChildText(panel, PAY_ACCOUNT3, f->account3, STORE_PAYMENT_ACCOUNT3_CHARS + 1);
  const uint32_t option = SelectedOption(panel);
  uint32_t       noStart = 0;
  if (FrameId box = FrameGetChild(panel, PAY_NO_START))
    FrameSendMessage(box, CTL_BTN_MSG_GET_CHECKED, nullptr, &noStart);
  f->in             = {};
  // Type 0 stands for no option chosen, which is what Fill tests before it writes.
  f->in.type        = option < STORE_OPTIONS ? p->options.types[option] : 0;
  f->in.holder      = f->holder;
  f->in.number      = f->number;
  f->in.code        = f->code;
  f->in.account1    = f->account1;
  f->in.account2    = f->account2;
  f->in.account3    = f->account3;
  f->in.issue       = f->issue;
  f->in.noStartDate = noStart != 0;
  // Month entries carry the month less one, so December is stored as 11 and comes back as 12;
  // without a selection the result is January. Year entries carry the year itself and need no
  // correction.
  f->in.expiryMonth = Selected(panel, PAY_EXPIRY_MONTH, 0) + 1;
  f->in.expiryYear  = Selected(panel, PAY_EXPIRY_YEAR, p->year);
  f->in.startMonth  = Selected(panel, PAY_START_MONTH, 0) + 1;
  f->in.startYear   = Selected(panel, PAY_START_YEAR, FIRST_START_YEAR);
}

// The check: run on an option change, an edit's change, the check box, and
// a change of any of the four date lists (a corrected start date must
// enable the purchase, one moved past the expiry disable it).
void Check(FrameId panel, const Payment* p) {
  Fields f;
  Read(panel, p, &f);
  FrameNotify(panel, 6, StorePaymentIsComplete(&f.in) ? 1 : 0, nullptr);
}

void SetLine(FrameId panel, uint32_t type, int32_t value) {
  StoreShowChild(panel, PAY_LINE, type != 13);
  if (type == 13)
    if (FrameId line = FrameGetChild(panel, PAY_LINE)) {
      wchar_t number[16];
      std::swprintf(number, 16, L"%d", (int)value);
      CtlTextSetCodedText(line, TextEncodeF(TEXT_STORED_VALUE, TEXT_PARAM_STR1, number, 0));
    }
}

// Takes an option number, not a list row. STORE_OPTIONS, the result of an empty selection, returns
// before anything is shown, hidden or checked.
void Apply(FrameId panel, const Payment* p, uint32_t option) {
  if (option >= STORE_OPTIONS)
    return;
  const uint32_t          t = p->options.types[option];
  const StorePaymentShown s = StorePaymentShownFor(t);
  for (int32_t code : {PAY_HOLDER, PAY_NUMBER, PAY_CODE})
    StoreShowChild(panel, code, s.card);
  for (int32_t code : {PAY_ACCOUNT1, PAY_ACCOUNT2, PAY_ACCOUNT3})
    StoreShowChild(panel, code, s.account);
  for (int32_t code : {PAY_EXPIRY_MONTH, PAY_EXPIRY_YEAR, PAY_EXPIRY_TEXT})
    StoreShowChild(panel, code, s.expiry);
  for (int32_t code : {PAY_ISSUE, PAY_START_TEXT, PAY_START_MONTH, PAY_START_YEAR})
    StoreShowChild(panel, code, s.startDate);
  StoreShowChild(panel, PAY_NO_START, s.checkBox);
  StoreShowChild(panel, PAY_CARD_PICTURE, s.checkBox);
  SetLine(panel, t, p->options.values[option]);
  // The keyboard focus goes to child 0 of the field frame, not to the field frame itself.
  if (FrameId field = FrameGetChild(panel, t == 13 ? PAY_HOLDER : PAY_NUMBER))
    if (FrameId edit = FrameGetChild(field, 0))
      FrameSetFocus(edit);
  Check(panel, p);
  // Check has just notified the parent, whose handler may have destroyed the panel, so the frame
  // is tested before it is used again.
  if (FrameIsValid(panel))
    FrameInvalidateLayout(panel);
}

void Reset(FrameId panel, Payment* p) {
  // The options and the list rows have to be cleared together: rows that outlived their options
  // would carry numbers into an empty table.
  p->options = StorePaymentOptions();
  if (FrameId list = FrameGetChild(panel, PAY_OPTIONS))
    FrameSendMessage(list, CTL_DROPLIST_MSG_CLEAR, nullptr, nullptr);
  // The holder's name is not among these, so it survives a reset.
  for (int32_t code : {PAY_NUMBER, PAY_CODE, PAY_ACCOUNT3, PAY_ACCOUNT2, PAY_ACCOUNT1, PAY_ISSUE})
    if (FrameId field = FrameGetChild(panel, code))
      FrameSendMessage(field, CTL_EDIT_MSG_SET_TEXT, (void*)L"", nullptr);
  for (int32_t code : {PAY_EXPIRY_MONTH, PAY_EXPIRY_YEAR, PAY_START_MONTH, PAY_START_YEAR})
    if (FrameId list = FrameGetChild(panel, code))
      CtlDropListSetSelection(list, 0);
  // Before any option is applied the panel shows the plain card fields; the account, issue number
  // and start date children wait for an option that needs them.
  for (int32_t code : {PAY_HOLDER, PAY_NUMBER, PAY_CODE, PAY_EXPIRY_MONTH, PAY_EXPIRY_YEAR, PAY_EXPIRY_TEXT})
    StoreShowChild(panel, code, true);
  for (int32_t code : {PAY_ACCOUNT1, PAY_ACCOUNT2, PAY_ACCOUNT3, PAY_ISSUE, PAY_START_TEXT, PAY_START_MONTH,
                       PAY_START_YEAR, PAY_NO_START, PAY_CARD_PICTURE})
    StoreShowChild(panel, code, false);
  SetLine(panel, p->options.types[0], p->options.values[0]);
  FrameInvalidateLayout(panel);
}

// The option list from a subtotal, only while it is empty.
void FillOptions(FrameId panel, Payment* p, const StoreSubtotal* s) {
  FrameId list = FrameGetChild(panel, PAY_OPTIONS);
  if (!list)
    return;
  uint32_t count = 0;
  FrameSendMessage(list, CTL_DROPLIST_MSG_GET_COUNT, nullptr, &count);
  // Rows already present mean an earlier subtotal was taken, and the user may have chosen since.
  // Leaving here keeps that choice.
  if (count)
    return;
  StorePaymentBuildOptions(s, &p->options);
  for (uint32_t i = 0; i < p->options.count; ++i) {
    // The row order comes from entries, while each row carries its option number as item data.
    // That number is what SelectedOption reads back, so rows may be ordered or left out without
    // disturbing types and values.
    const StorePaymentEntry& e = p->options.entries[i];
    const wchar_t* text = e.stored ? TextEncodeF(STORE_OPTION_STORED_TEXT, TEXT_PARAM_SEG1, TextEncode(e.label), 0)
                                   : TextEncode(e.label);
    CtlDropListAddItem(list, text, e.option);
  }
  // A selected row at or past count means there is no default. With no entries at all, count is 0
  // and this test also fails, so the page still gets its answer from Check.
  if (p->options.selected < p->options.count) {
    CtlDropListSetSelection(list, p->options.selected);
    // Called directly, without relying on the list to notify a selection made by code.
    Apply(panel, p, p->options.entries[p->options.selected].option);
  } else {
    Check(panel, p);
  }
  // Both branches above notified the parent, so the list may be gone by now.
  if (FrameIsValid(list))
    FrameEnable(list, true);
}

// Reads the children again instead of using the result of the last check, so the record gets what
// the controls hold at this moment.
void Fill(FrameId panel, const Payment* p, StoreCheckoutRecord* rec) {
  Fields f;
  Read(panel, p, &f);
  if (f.in.type == 0)
    return;  // nothing chosen: the purchase stays disabled, nothing to write
  // StorePaymentFill takes the expiry year as text beside the input, which has it as a number.
  wchar_t year[16];
  std::swprintf(year, 16, L"%u", f.in.expiryYear);
  StorePaymentFill(&f.in, year, rec);
}

// Returns a null frame when creation fails; Months and Years accept that and add nothing.
FrameId List(FrameId panel, int32_t code, uint32_t styles) {
  FrameId list = FrameCreate(panel, styles, code, UiCtlDropListProc, 0, nullptr);
  if (list) {
    const float height = 160;
    FrameSendMessage(list, CTL_DROPLIST_MSG_SET_MAX_HEIGHT, (void*)&height, nullptr);
  }
  return list;
}

// Adds the years in rising order with both ends included, so 2000 to 2003 gives four rows. The
// item data is the year itself.
void Years(FrameId list, uint32_t first, uint32_t last) {
  for (uint32_t y = first; list && y <= last; ++y) {
    wchar_t text[16];
    std::swprintf(text, 16, L"%u", y);
    CtlDropListAddItem(list, TextEncodeF(TEXT_LITERAL, TEXT_PARAM_STR1, text, 0), y);
  }
}

// The name lookup counts months from 1, the item data from 0; Read adds the one back.
void Months(FrameId list) {
  for (uint32_t m = 1; list && m <= 12; ++m)
    CtlDropListAddItem(list, TextEncode(ConstTimeGetMonthName(m, false)), m - 1);
}

// Stores the panel's record before making any child, so a notification sent during creation
// already finds it. Reset comes last because it sets the text, selection and visibility of
// children that must exist by then.
void Create(const FrameMsgHdr* hdr) {
  const FrameId panel = hdr->frameId;
  Payment*      p     = new Payment();
  *hdr->param         = reinterpret_cast<uintptr_t>(p);
  OsTimeDesc now;
  OsTimeToLocalDesc(ExeTimeGetFileTime(), &now);
  // A clock set before 2000 is raised to 2000. The start list runs from 2000 to this year and
  // would otherwise be empty.
  p->year = std::max<uint32_t>(now.year, FIRST_START_YEAR);
  List(panel, PAY_OPTIONS, 0x1302);
  Months(List(panel, PAY_EXPIRY_MONTH, 0x1300));
  // The current year is one of the EXPIRY_YEARS, hence the minus one: 2030 gives 2030 to 2050,
  // which is 21 rows.
  Years(List(panel, PAY_EXPIRY_YEAR, 0x1300), p->year, p->year + EXPIRY_YEARS - 1);
  StoreCreateField(panel, PAY_HOLDER, 0x300, 0x20000, 34879, STORE_PAYMENT_HOLDER_CHARS);
  StoreCreateField(panel, PAY_NUMBER, 0x300, 0x800000, 34882, STORE_PAYMENT_NUMBER_CHARS);
  StoreCreateField(panel, PAY_CODE, 0x300, 0x800000, 34884, STORE_PAYMENT_CODE_CHARS);
  StoreCreateField(panel, PAY_ACCOUNT1, 0x300, 0, 43664, STORE_PAYMENT_ACCOUNT_CHARS);
  StoreCreateField(panel, PAY_ACCOUNT2, 0x300, 0, 43663, STORE_PAYMENT_ACCOUNT_CHARS);
  StoreCreateField(panel, PAY_ACCOUNT3, 0x300, 0x800000, 43662, STORE_PAYMENT_ACCOUNT3_CHARS);
  StoreCreateField(panel, PAY_ISSUE, 0x300, 0x800000, 43665, STORE_PAYMENT_ISSUE_CHARS);
  // The accepted cards, and the no-start-date picture (part of its art).
  StoreImageSetArt(FrameCreate(panel, 0, PAY_CARDS, CtlImgProc, 0, nullptr), ART_CARDS, 1, 1, 128, 32);
  // 48 x 29 is 0.75 and 0.453125 of 64, so the fractions and the size describe the same piece of
  // the picture and have to change together.
  StoreImageSetArt(FrameCreate(panel, 0, PAY_CARD_PICTURE, CtlImgProc, 0, nullptr), ART_NO_START, 0.75f, 0.453125f,
                   48, 29);
  Months(List(panel, PAY_START_MONTH, 0x1301));
  Years(List(panel, PAY_START_YEAR, 0x1301), FIRST_START_YEAR, p->year);
  FrameCreate(panel, 0x8301, PAY_NO_START, UiCtlBtnProc, (uintptr_t)TextEncode(44249), nullptr);
  if (FrameId heading = FrameCreate(panel, 0x300, PAY_HEADING, CtlTextProc, (uintptr_t)TextEncode(40462), nullptr))
    FrameSetTextStyle(heading, 7);
  FrameCreate(panel, 0x8300, PAY_EXPIRY_TEXT, CtlTextProc, (uintptr_t)TextEncode(34886), nullptr);
  FrameCreate(panel, 0x300, PAY_LINE, CtlTextProc, (uintptr_t)TextEncode(1), nullptr);
  FrameCreate(panel, 0x8300, PAY_START_TEXT, CtlTextProc, (uintptr_t)TextEncode(43666), nullptr);
  Reset(panel, p);
}

// The panel's rows from the top: the line, the heading with the option
// list, the fields, the expiry lists after their label, the issue number,
// the start lists after theirs, the check box.
const StoreCheckoutRow kRows[] = {{-1, PAY_LINE, -1},
                                 {PAY_HEADING, PAY_OPTIONS, PAY_CARDS},
                                 {-1, PAY_HOLDER, -1},
                                 {-1, PAY_NUMBER, -1},
                                 {-1, PAY_CODE, PAY_CARD_PICTURE},
                                 {-1, PAY_ACCOUNT1, -1},
                                 {-1, PAY_ACCOUNT2, -1},
                                 {-1, PAY_ACCOUNT3, -1},
                                 {PAY_EXPIRY_TEXT, PAY_EXPIRY_MONTH, PAY_EXPIRY_YEAR},
                                 {-1, PAY_ISSUE, -1},
                                 {PAY_START_TEXT, PAY_START_MONTH, PAY_START_YEAR},
                                 {-1, PAY_NO_START, -1}};

}  // namespace

// Handles the checkout page's control messages and the children's notifications. 70, 71 and 72
// return 1 even when there is no record or no data to work on, so they never travel further down
// the chain.
int StoreCheckoutPaymentProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId panel = hdr->frameId;
  Payment*      p     = Panel(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: Create(hdr); break;
    case FRAME_MSG_DESTROY: StoreFreeFrameData<Payment>(hdr); break;
    case 70:
      if (p)
        Reset(panel, p);
      return 1;
    case 71:
      if (p && result)
        Fill(panel, p, static_cast<StoreCheckoutRecord*>(result));
      return 1;
    case 72:
      if (p && data)
        FillOptions(panel, p, static_cast<const StoreSubtotal*>(data));
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      if (!p || !n)
        break;
      if (n->childCode == PAY_OPTIONS && n->notifyId == CTL_DROPLIST_NOTIFY_SELECTED) {
        // The option is read back from the list; the notification's own data is not used.
        Apply(panel, p, SelectedOption(panel));
        return 1;
      }
      if (n->childCode == PAY_NO_START && (n->notifyId == CTL_BTN_NOTIFY_CHECKED || n->notifyId == CTL_BTN_NOTIFY_UNCHECKED)) {
        // A checked box says the card has no start date, so both start lists are switched off. The
        // check that follows is needed because noStartDate is part of the input.
        const bool enable = n->notifyId == CTL_BTN_NOTIFY_UNCHECKED;
        for (int32_t code : {PAY_START_MONTH, PAY_START_YEAR})
          if (FrameId list = FrameGetChild(panel, code))
            FrameEnable(list, enable);
        Check(panel, p);
        return 1;
      }
      // Codes 0 to PAY_ISSUE are the seven edit fields, and PAY_EXPIRY_MONTH to PAY_START_YEAR the
      // four date lists. A new child numbered inside either range would be treated as one of them.
      const bool edit  = n->childCode <= PAY_ISSUE && n->notifyId == CTL_EDIT_NOTIFY_CHANGED;
      const bool dates = n->childCode >= PAY_EXPIRY_MONTH && n->childCode <= PAY_START_YEAR &&
                         n->notifyId == CTL_DROPLIST_NOTIFY_SELECTED;
      if (edit || dates) {
        Check(panel, p);
        return 1;
      }
      break;
    }
    case FRAME_MSG_MEASURE:
    // Measuring and arranging share one row table, so the size asked for and the places given come
    // from the same rows.
    case FRAME_MSG_ARRANGE: return StoreCheckoutLayoutMessage(hdr, data, kRows, sizeof(kRows) / sizeof(kRows[0]));
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}
