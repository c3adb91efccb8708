// The new payment account's pages: personal details (row "CreateNew", store
// state 3) and login details (row "CreateLogin", state 2). Each checks its
// own fields, marks the status line of every incomplete group, tells the
// window whether it is complete (notification 6) and writes its fields into
// the account record (control message 70). Each edit allows its record
// field's size less the terminator.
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

// ---------------------------------------------------------------------------
// Personal details.

enum : int32_t {
  // Child codes of the personal details page. The layout table writes texts 17 to 21 partly as
  // bare numbers, so renumbering them means changing kDetailsRows as well.
  NEW_COUNTRIES = 1,
  NEW_MONTH     = 2,
  NEW_DAY       = 3,
  NEW_YEAR      = 4,
  NEW_STATES    = 5,
  NEW_OPTION1   = 6,
  NEW_OPTION2   = 7,
  NEW_FIRST     = 8,
  NEW_LAST      = 9,
  NEW_STREET1   = 10,
  NEW_STREET2   = 11,
  NEW_CITY      = 12,
  NEW_POSTAL    = 13,
  NEW_STATE_NAME = 14,
  NEW_PHONE     = 15,
  NEW_EMAIL     = 16,
  NEW_TEXT_FIRST = 17,  // texts 17 to 22
  // The last of the six texts: NEW_TEXT_FIRST + 5, created from the last entry of the texts array
  // in CreateDetails.
  NEW_STATE_TEXT = 22,
  NEW_STATUS_FIRST = 23,  // status lines 23 to 27
};
enum : uint32_t {
  // One bit for each group of fields, in the order of the status lines: bit i belongs to line
  // NEW_STATUS_FIRST + i. NEW_ADDRESS is 4, which is bit 2, so its line is 25. NEW_COMPLETE is the
  // sum of the five bits, 1 + 2 + 4 + 8 + 16 = 31, and must grow with any new group.
  NEW_NAMES    = 1,
  NEW_BIRTH    = 2,
  NEW_ADDRESS  = 4,
  NEW_PHONE_OK = 8,
  NEW_EMAIL_OK = 16,
  NEW_COMPLETE = 31,
  FIRST_BIRTH_YEAR = 1900,
  YOUNGEST_AGE     = 13,
  TEXT_DAY         = 4,
  TEXT_LITERAL     = 8,
  // Edit lengths: the record's field sizes less the terminator (the phone
  // and e-mail edits are shorter than their fields).
  NAME_CHARS   = 27,
  STREET_CHARS = 31,
  CITY_CHARS   = 27,
  POSTAL_CHARS = 11,
  STATE_CHARS  = 31,
  PHONE_CHARS  = 18,
  EMAIL_CHARS  = 50,
};

// State of the personal details page. CreateDetails allocates it and stores it in the frame word,
// and the destroy message frees it. The two code strings are borrowed from StoreListCode and are
// not freed with it. The flags collect the NEW_ bits of the groups found complete so far.
struct Details {
  const wchar_t* country;  // the chosen code, or null
  const wchar_t* state;
  uint32_t       flags;
};

// The result can be null, so the page's procedure tests it before each use.
Details* DetailsOf(const FrameMsgHdr* hdr) { return StoreFrameData<Details>(hdr); }

// The status lines' marks (shown while their bit is clear), then the
// window hears whether the page is complete.
void Status(FrameId page, uint32_t flags, uint32_t bits, int32_t firstLine, uint32_t complete) {
  // Example: flags 5 with five lines from 23 clears the marks on 23 and 25, sets them on 24, 26
  // and 27, and reports 0, because 5 is not 31. Every line is sent its mark on each call, not just
  // the line whose bit changed.
  for (uint32_t i = 0; i < bits; ++i)
    if (FrameId line = FrameGetChild(page, firstLine + (int32_t)i)) {
      const uint32_t mark = flags & (1u << i) ? 0 : 1;
      FrameSendMessage(line, STORE_ERROR_MSG_MARK, const_cast<uint32_t*>(&mark), nullptr);
    }
  // Checked again after the messages to the lines, since the notification must come from a page
  // that still exists.
  if (FrameIsValid(page))
    FrameNotify(page, 6, flags == complete ? 1 : 0, nullptr);
}

void SetBit(uint32_t* flags, uint32_t bit, bool on) { *flags = on ? *flags | bit : *flags & ~bit; }

// Only the first character matters, so room for one character and the terminator is enough,
// whatever the edit's limit.
bool Empty(FrameId page, int32_t code) {
  wchar_t text[2];
  StoreChildText(page, code, text, 2);
  return !text[0];
}

// Compares the first two characters only. A null code matches nothing, and an empty one stops at
// the first comparison, so its second character is not read. The string in what must have at least
// two characters.
bool Is(const wchar_t* code, const wchar_t* what) { return code && code[0] == what[0] && code[1] == what[1]; }

// The state list and its label for "US", the state name for its "Ot".
void ApplyVisibility(FrameId page, const Details* d) {
  // Example: "US" with state "Ot" shows the list, its label and the name field; "US" with another
  // state shows the list and label; any other country hides all three. The chosen state stays in
  // the record while hidden, so it applies again when "US" returns.
  const bool us = Is(d->country, L"US");
  StoreShowChild(page, NEW_STATES, us);
  StoreShowChild(page, NEW_STATE_TEXT, us);
  StoreShowChild(page, NEW_STATE_NAME, us && Is(d->state, L"Ot"));
  // Showing or hiding a child changes which rows take up space, so the layout has to be computed
  // again.
  FrameInvalidateLayout(page);
}

// The state name is required only while its field is visible, so ApplyVisibility has to run before
// this after a change of country or state. The second street line is not required, and the code
// "__" counts as no country chosen.
void CheckAddress(FrameId page, Details* d) {
  const FrameId stateName = FrameGetChild(page, NEW_STATE_NAME);
  const bool    complete  = !Empty(page, NEW_STREET1) && !Empty(page, NEW_POSTAL) && !Empty(page, NEW_CITY) &&
                        (!stateName || !FrameIsVisible(stateName) || !Empty(page, NEW_STATE_NAME)) && d->country &&
                        !Is(d->country, L"__");
  SetBit(&d->flags, NEW_ADDRESS, complete);
  Status(page, d->flags, 5, NEW_STATUS_FIRST, NEW_COMPLETE);
}

// A missing list gives -1, which callers handle like an empty choice because they test for zero or
// more.
int32_t Selection(FrameId page, int32_t code) {
  const FrameId list = FrameGetChild(page, code);
  return list ? CtlDropListGetSelection(list) : -1;
}

// Until month, day and year are all chosen, the birth bit and the status lines stay as they were,
// so a half-entered date changes nothing.
void CheckBirth(FrameId page, Details* d) {
  const int32_t month = Selection(page, NEW_MONTH), day = Selection(page, NEW_DAY), year = Selection(page, NEW_YEAR);
  if (month >= 0 && day >= 0 && year >= 0) {
    // Age is judged against today's local date, read anew on each check and not kept from the
    // page's creation.
    OsTimeDesc now;
    OsTimeToLocalDesc(ExeTimeGetFileTime(), &now);
    const FrameId years = FrameGetChild(page, NEW_YEAR);
    // A year's item data is its distance from 1900, so 90 stands for 1990. Month and day use the
    // zero-based list position, hence the + 1 on each below.
    const int     born  = FIRST_BIRTH_YEAR + (int)CtlDropListGetItemData(years, (uint32_t)year);
    SetBit(&d->flags, NEW_BIRTH,
           StoreAccountAgeIsEnough(born, month + 1, day + 1, (int)now.year, (int)now.month, (int)now.day));
    Status(page, d->flags, 5, NEW_STATUS_FIRST, NEW_COMPLETE);
  }
}

// Reads the number, lets StorePhoneClean tidy it in the local buffer and writes it back to the
// edit only if that function returns true. The completeness test then uses the tidied text, the
// same text the edit now shows.
void CheckPhone(FrameId page, Details* d) {
  wchar_t phone[PHONE_CHARS + 1];
  StoreChildText(page, NEW_PHONE, phone, PHONE_CHARS + 1);
  if (StorePhoneClean(phone))
    if (FrameId field = FrameGetChild(page, NEW_PHONE))
      FrameSendMessage(field, CTL_EDIT_MSG_SET_TEXT, phone, nullptr);
  // Setting the edit's text can set off further handling. The record d is freed when the page is
  // destroyed, so the page must be valid before the flags behind d are written.
  if (!FrameIsValid(page))
    return;
  SetBit(&d->flags, NEW_PHONE_OK, StorePhoneIsComplete(phone));
  Status(page, d->flags, 5, NEW_STATUS_FIRST, NEW_COMPLETE);
}

// Runs on every change of the e-mail edit, so the status line follows the typing. The buffer holds
// the edit's limit of 50 characters and the terminator.
void CheckEmail(FrameId page, Details* d) {
  wchar_t email[EMAIL_CHARS + 1];
  StoreChildText(page, NEW_EMAIL, email, EMAIL_CHARS + 1);
  SetBit(&d->flags, NEW_EMAIL_OK, StoreEmailIsValid(email));
  Status(page, d->flags, 5, NEW_STATUS_FIRST, NEW_COMPLETE);
}

// Creates one of the three birth date lists with a limited drop height. A result of 0 makes the
// caller skip filling that list, while the rest of the page is still built.
FrameId DateList(FrameId page, int32_t code) {
  FrameId list = FrameCreate(page, 0x1300, code, UiCtlDropListProc, 0, nullptr);
  if (list) {
    // The message takes the height by address, so it needs a variable of exactly this type.
    const float height = 160;
    FrameSendMessage(list, CTL_DROPLIST_MSG_SET_MAX_HEIGHT, (void*)&height, nullptr);
  }
  return list;
}

void CreateDetails(const FrameMsgHdr* hdr) {
  const FrameId page = hdr->frameId;
  // The record is stored in the frame word before any child is created, so it is already in place
  // for messages that come up while the page is being built. Flags start at 0, which means every
  // group is incomplete.
  Details*      d    = new Details{nullptr, nullptr, 0};
  *hdr->param        = reinterpret_cast<uintptr_t>(d);
  const struct {
    uint32_t styles, text;
  } texts[] = {{0x8300, 36097}, {0x8300, 34871}, {0x300, 40398}, {0x300, 34873}, {0x8300, 34875}, {0x8301, 36096}};
  // The array index decides the child code, 17 for the first entry to 22 for the last, so the
  // order of the entries is fixed by the layout table.
  for (int32_t i = 0; i < 6; ++i)
    FrameCreate(page, texts[i].styles, NEW_TEXT_FIRST + i, CtlTextProc, (uintptr_t)TextEncode(texts[i].text), nullptr);
  // Each field is created with its character limit. FillDetails and the checks size their buffers
  // from the same constants, so a longer limit has to be matched there and in the record.
  StoreCreateField(page, NEW_FIRST, 0x300, 0x20000, 34867, NAME_CHARS);
  StoreCreateField(page, NEW_LAST, 0x300, 0x20000, 34868, NAME_CHARS);
  StoreCreateField(page, NEW_STREET1, 0x300, 0x20000, 34872, STREET_CHARS);
  StoreCreateField(page, NEW_STREET2, 0x300, 0x20000, 1, STREET_CHARS);
  StoreCreateField(page, NEW_CITY, 0x300, 0x20000, 36095, CITY_CHARS);
  StoreCreateField(page, NEW_POSTAL, 0x300, 0, 34887, POSTAL_CHARS);
  StoreCreateField(page, NEW_STATE_NAME, 0x301, 0x20000, 40399, STATE_CHARS);
  StoreCreateField(page, NEW_PHONE, 0x300, 0, 34874, PHONE_CHARS);
  StoreCreateField(page, NEW_EMAIL, 0x300, 0, 34876, EMAIL_CHARS);
  FrameCreate(page, 0x40300, NEW_OPTION1, UiCtlBtnProc, (uintptr_t)TextEncode(420), nullptr);
  FrameCreate(page, 0x40300, NEW_OPTION2, UiCtlBtnProc, (uintptr_t)TextEncode(421), nullptr);
  // These follow the order of the NEW_ bits: names, birth date, address, phone, e-mail. Status
  // finds a line by its bit number, so another order would put marks under the wrong group.
  const uint32_t lines[5] = {41043, 44248, 41046, 41045, 41044};
  for (int32_t i = 0; i < 5; ++i)
    FrameCreate(page, 0, NEW_STATUS_FIRST + i, StoreErrorProc, lines[i], nullptr);
  StoreCreateCountryList(page, NEW_COUNTRIES, 0x1300);
  // The codes are read from the lists straight after creation, so the record matches what the
  // lists show before the user touches them. ApplyVisibility below needs both.
  d->country = StoreListCode(FrameGetChild(page, NEW_COUNTRIES), true);
  d->state   = StoreListCode(StoreCreateStateList(page, NEW_STATES, 0x1301), false);
  // The item data is the month less one. Only the year list's item data is read back; month and
  // day go by their position in the list, so their items must stay in calendar order without gaps.
  if (FrameId months = DateList(page, NEW_MONTH))
    for (uint32_t m = 1; m <= 12; ++m)
      CtlDropListAddItem(months, TextEncode(ConstTimeGetMonthName(m, false)), m - 1);
  if (FrameId days = DateList(page, NEW_DAY))
    for (uint32_t day = 1; day <= 31; ++day)
      CtlDropListAddItem(days, TextEncodeF(TEXT_DAY, TEXT_PARAM_NUM1, day, 0), day - 1);
  if (FrameId years = DateList(page, NEW_YEAR)) {
    OsTimeDesc now;
    OsTimeToLocalDesc(ExeTimeGetFileTime(), &now);
    // No birth year younger than the youngest age can be chosen.
    for (uint32_t y = FIRST_BIRTH_YEAR; y + YOUNGEST_AGE <= now.year; ++y) {
      wchar_t text[16];
      std::swprintf(text, 16, L"%u", y);
      CtlDropListAddItem(years, TextEncodeF(TEXT_LITERAL, TEXT_PARAM_STR1, text, 0), y - FIRST_BIRTH_YEAR);
    }
  }
  ApplyVisibility(page, d);
  // With no bit set yet, this first call marks all five lines and reports the page as incomplete.
  Status(page, d->flags, 5, NEW_STATUS_FIRST, NEW_COMPLETE);
  StoreCreatePanelBackground(page);
  // Asks for scale changes, on which the procedure refills the country and state lists.
  FrameRegisterMessage(page, FRAME_MSG_SCALE_CHANGED);
}

// Copies whatever the page holds, complete or not. Holding back an unfinished page is left to
// whoever receives notification 6.
void FillDetails(FrameId page, const Details* d, StoreAccountRecord* rec) {
  const int32_t month = Selection(page, NEW_MONTH), day = Selection(page, NEW_DAY), year = Selection(page, NEW_YEAR);
  // Without a chosen year birthYear keeps the value the caller put there, while month and day are
  // set to 0 when nothing is chosen.
  if (year >= 0)
    rec->birthYear = FIRST_BIRTH_YEAR + CtlDropListGetItemData(FrameGetChild(page, NEW_YEAR), (uint32_t)year);
  // List positions count from zero and the record from one: position 2 is stored as month 3.
  rec->birthMonth = month >= 0 ? (uint32_t)month + 1 : 0;
  rec->birthDay   = day >= 0 ? (uint32_t)day + 1 : 0;
  uint32_t checked = 0;
  // Only the first option button is read. The record's option is 1 when it is checked and 0
  // otherwise, whether the second button is checked or neither is.
  if (FrameId option = FrameGetChild(page, NEW_OPTION1))
    FrameSendMessage(option, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
  rec->option = checked ? 1 : 0;
  // One buffer serves all the fields, so it is sized for the longest edit here, the e-mail's 50
  // characters.
  wchar_t text[EMAIL_CHARS + 1];
  // Pairs each edit with its record field and that field's size in characters, terminator
  // included. The sizes are written out by hand and must follow the record's arrays if those
  // change.
  const struct {
    int32_t   code;
    uint16_t* field;
    size_t    size;
  } fields[] = {{NEW_FIRST, rec->firstName, 28},   {NEW_LAST, rec->lastName, 28}, {NEW_STREET1, rec->street1, 32},
                {NEW_STREET2, rec->street2, 32},   {NEW_CITY, rec->city, 28},     {NEW_POSTAL, rec->postalCode, 12},
                {NEW_PHONE, rec->phone, 20},       {NEW_EMAIL, rec->email, 64}};
  for (const auto& f : fields) {
    StoreChildText(page, f.code, text, EMAIL_CHARS + 1);
    StoreCopyField(f.field, f.size, text);
  }
  // With no country chosen the record gets "__", the same code CheckAddress treats as incomplete.
  const wchar_t* country = d->country ? d->country : L"__";
  // Exactly two characters and a terminator are taken. If the code is empty, its second character
  // is not read, as that would lie past the end.
  const wchar_t  countryCode[3] = {country[0], country[0] ? country[1] : L'\0', 0};
  StoreCopyField(rec->countryCode, 28, countryCode);
  StoreCopyField(rec->countryName, 28, L"");
  // A state picked earlier stays in d when the country changes, so it is used only for "US". With
  // another country and the list still on "NY", the record gets "Ot".
  const bool     us          = Is(d->country, L"US");
  const wchar_t* state       = us && d->state ? d->state : L"Ot";
  const wchar_t  stateCode[3] = {state[0], state[0] ? state[1] : L'\0', 0};
  StoreCopyField(rec->stateCode, 32, stateCode);
  // Text typed into the state name reaches the record only while that field is visible, so what
  // was left in a hidden field is kept out.
  const FrameId stateName = FrameGetChild(page, NEW_STATE_NAME);
  StoreChildText(page, NEW_STATE_NAME, text, STATE_CHARS + 1);
  StoreCopyField(rec->stateName, 32, stateName && FrameIsVisible(stateName) ? text : L"");
}

// Country and state, the names, the birth date lists side by side, the
// address and phone under their headings, the e-mail, each group followed
// by its status line, then the option buttons side by side after their
// label.
const StoreFormRow kDetailsRows[] = {
    {17, {NEW_COUNTRIES, -1, -1}, false},
    {NEW_STATE_TEXT, {NEW_STATES, -1, -1}, false},
    {-1, {NEW_FIRST, -1, -1}, false},
    {-1, {NEW_LAST, -1, -1}, false},
    {-1, {NEW_STATUS_FIRST, -1, -1}, false},
    {18, {NEW_MONTH, NEW_DAY, NEW_YEAR}, false},
    {-1, {NEW_STATUS_FIRST + 1, -1, -1}, false},
    {-1, {19, -1, -1}, true},
    {-1, {NEW_STREET1, -1, -1}, false},
    {-1, {NEW_STREET2, -1, -1}, false},
    {-1, {NEW_CITY, -1, -1}, false},
    {-1, {NEW_POSTAL, -1, -1}, false},
    {-1, {NEW_STATE_NAME, -1, -1}, false},
    {-1, {NEW_STATUS_FIRST + 2, -1, -1}, false},
    {-1, {20, -1, -1}, true},
    {-1, {NEW_PHONE, -1, -1}, false},
    {-1, {NEW_STATUS_FIRST + 3, -1, -1}, false},
    {-1, {NEW_EMAIL, -1, -1}, false},
    {-1, {NEW_STATUS_FIRST + 4, -1, -1}, false},
    {21, {NEW_OPTION1, NEW_OPTION2, -1}, false},
};

// ---------------------------------------------------------------------------
// Login details.

enum : int32_t {
  // Child codes of the login page. Those from LOGIN_NAME to LOGIN_ANSWER must stay consecutive,
  // because the procedure accepts change notifications by that range.
  LOGIN_BOX      = 1,
  LOGIN_NAME     = 2,
  LOGIN_PASSWORD = 3,
  LOGIN_REPEAT   = 4,
  LOGIN_QUESTION = 5,
  LOGIN_ANSWER   = 6,
  LOGIN_TEXT_FIRST   = 7,   // texts 7 to 10
  LOGIN_STATUS_FIRST = 11,  // status lines 11 to 13
};
enum : uint32_t {
  LOGIN_NAME_OK     = 1,
  LOGIN_PASSWORD_OK = 2,
  LOGIN_ANSWER_OK   = 4,
  LOGIN_COMPLETE    = 7,
  LOGIN_NAME_CHARS     = 12,
  LOGIN_PASSWORD_CHARS = 13,
  LOGIN_QUESTION_CHARS = 255,  // the record's 256 less the terminator
  LOGIN_ANSWER_CHARS   = 31,
};

// While the page is disabled, neither the marks nor the completeness notification go out.
// CheckLogin stores the flags before calling this, so the result is kept all the same.
void LoginStatus(FrameId page, uint32_t flags) {
  if (FrameIsEnabled(page))
    Status(page, flags, 3, LOGIN_STATUS_FIRST, LOGIN_COMPLETE);
}

// The flags live in the procedure's own word.
void CheckLogin(FrameId page, uintptr_t* slot, int32_t changed) {
  // SetBit works on 32 bits and the frame word is pointer sized, so the flags are changed in a
  // copy. The copy goes back to the word before LoginStatus, so the window finds current flags
  // when it is notified.
  uint32_t  value = (uint32_t)*slot;
  uint32_t* flags = &value;
  // Only the group the changed field belongs to is judged again; the bits of the other groups
  // stand from their own last change.
  if (changed == LOGIN_NAME) {
    wchar_t name[LOGIN_NAME_CHARS + 1];
    StoreChildText(page, LOGIN_NAME, name, LOGIN_NAME_CHARS + 1);
    SetBit(flags, LOGIN_NAME_OK, StoreAccountNameIsValid(name));
  } else if (changed == LOGIN_PASSWORD || changed == LOGIN_REPEAT) {
    // Both edits are read whichever one changed, because a single bit covers the pair and a change
    // to either can make or break the match.
    wchar_t password[LOGIN_PASSWORD_CHARS + 1], repeat[LOGIN_PASSWORD_CHARS + 1];
    StoreChildText(page, LOGIN_PASSWORD, password, LOGIN_PASSWORD_CHARS + 1);
    StoreChildText(page, LOGIN_REPEAT, repeat, LOGIN_PASSWORD_CHARS + 1);
    SetBit(flags, LOGIN_PASSWORD_OK, StorePasswordIsValid(password, repeat));
  } else if (changed == LOGIN_QUESTION || changed == LOGIN_ANSWER) {
    // Three characters and the terminator are enough to tell whether the question is longer than
    // two: "ab" fails, "abc" passes, and a longer question is cut to three characters and passes
    // too.
    wchar_t question[4];
    StoreChildText(page, LOGIN_QUESTION, question, 4);
    SetBit(flags, LOGIN_ANSWER_OK, wcslen(question) > 2 && !Empty(page, LOGIN_ANSWER));
  } else {
    // A code outside the three groups changes no bit and sends no notification.
    return;
  }
  *slot = value;
  LoginStatus(page, value);
}

// The frame word itself holds the LOGIN_ bits, starting at 0. Nothing is allocated, which is why
// this page's procedure has no destroy case.
void CreateLogin(const FrameMsgHdr* hdr) {
  const FrameId page = hdr->frameId;
  *hdr->param        = 0;
  const struct {
    uint32_t styles, text;
  } texts[] = {{0x8300, 40396}, {0x300, 34873}, {0x300, 40395}, {0x300, 40394}};
  // The index gives the child codes 7 to 10, which kLoginRows names as LOGIN_TEXT_FIRST + n, so
  // the order of the entries must not change.
  for (int32_t i = 0; i < 4; ++i)
    FrameCreate(page, texts[i].styles, LOGIN_TEXT_FIRST + i, CtlTextProc, (uintptr_t)TextEncode(texts[i].text),
                nullptr);
  StoreCreateField(page, LOGIN_NAME, 0x300, 0x802000, 34877, LOGIN_NAME_CHARS);
  StoreCreateField(page, LOGIN_PASSWORD, 0x300, 0x1400000, 34878, LOGIN_PASSWORD_CHARS);
  StoreCreateField(page, LOGIN_REPEAT, 0x300, 0x1400000, 36098, LOGIN_PASSWORD_CHARS);
  StoreCreateField(page, LOGIN_QUESTION, 0x300, 0x20000, 34869, LOGIN_QUESTION_CHARS);
  StoreCreateField(page, LOGIN_ANSWER, 0x300, 0x20000, 34870, LOGIN_ANSWER_CHARS);
  FrameCreate(page, 0x8300, LOGIN_BOX, UiCtlBtnProc, (uintptr_t)TextEncode(40397), nullptr);
  // In the order of the LOGIN_ bits: account name, password, then question with answer.
  const uint32_t lines[3] = {36300, 36301, 36302};
  for (int32_t i = 0; i < 3; ++i)
    FrameCreate(page, 0, LOGIN_STATUS_FIRST + i, StoreErrorProc, lines[i], nullptr);
  LoginStatus(page, 0);
  StoreCreatePanelBackground(page);
}

// Copies the login fields without judging them. The repeated password is left out, as it serves
// only the comparison in CheckLogin.
void FillLogin(FrameId page, StoreAccountRecord* rec) {
  // Shared by all four fields and sized for the question, the longest with 255 characters. Each
  // size in the table below leaves room for its edit's limit and the terminator, such as 13 + 1 in
  // the password's 16.
  wchar_t text[LOGIN_QUESTION_CHARS + 1];
  const struct {
    int32_t   code;
    uint16_t* field;
    size_t    size;
  } fields[] = {{LOGIN_NAME, rec->accountName, 36},
                {LOGIN_PASSWORD, rec->password, 16},
                {LOGIN_QUESTION, rec->field5, 256},
                {LOGIN_ANSWER, rec->field6, 32}};
  for (const auto& f : fields) {
    StoreChildText(page, f.code, text, LOGIN_QUESTION_CHARS + 1);
    StoreCopyField(f.field, f.size, text);
  }
  uint32_t checked = 0;
  if (FrameId box = FrameGetChild(page, LOGIN_BOX))
    FrameSendMessage(box, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
  rec->checkBox = checked ? 1 : 0;
}

// The heading, the name, password and its repetition and the question and
// answer groups, each with its text and status line; then the check box.
const StoreFormRow kLoginRows[] = {
    {-1, {LOGIN_TEXT_FIRST, -1, -1}, true},
    {-1, {LOGIN_TEXT_FIRST + 1, -1, -1}, true},
    {-1, {LOGIN_NAME, -1, -1}, false},
    {-1, {LOGIN_STATUS_FIRST, -1, -1}, false},
    {-1, {LOGIN_TEXT_FIRST + 2, -1, -1}, true},
    {-1, {LOGIN_PASSWORD, -1, -1}, false},
    {-1, {LOGIN_REPEAT, -1, -1}, false},
    {-1, {LOGIN_STATUS_FIRST + 1, -1, -1}, false},
    {-1, {LOGIN_TEXT_FIRST + 3, -1, -1}, true},
    {-1, {LOGIN_QUESTION, -1, -1}, false},
    {-1, {LOGIN_ANSWER, -1, -1}, false},
    {-1, {LOGIN_STATUS_FIRST + 2, -1, -1}, false},
    {-1, {LOGIN_BOX, -1, -1}, false},
};

// Both pages: the engine's dialog procedure as base, style 0x1000.
bool ClassQuery(const FrameMsgHdr* hdr, void* data) {
  // The style is added with an OR so that styles already set survive. Both procedures ask this
  // first and return at once if it answers, before they look at their own state.
  if (hdr->msgId != FRAME_MSG_QUERY_BASE)
    return false;
  FrameBaseQuery* q = static_cast<FrameBaseQuery*>(data);
  *q->styles |= 0x1000;
  *q->baseProc = CtlDefDlgProc;
  return true;
}

}  // namespace

// Routes the page's messages. A changed field updates its group's bit, then the status lines, then
// the window; message 70 later reads the edits afresh, so the record does not depend on the flags.
int StoreCreateNewProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (ClassQuery(hdr, data))
    return 1;
  const FrameId page = hdr->frameId;
  // During creation this is read before CreateDetails has stored the record, so that case works
  // from hdr instead of d.
  Details*      d    = DetailsOf(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: CreateDetails(hdr); break;
    // d points to freed memory after this case, so nothing that follows may use it.
    case FRAME_MSG_DESTROY: StoreFreeFrameData<Details>(hdr); break;
    // The message counts as handled even when there is no record to fill.
    case 70:
      if (d && result)
        FillDetails(page, d, static_cast<StoreAccountRecord*>(result));
      return 1;
    case FRAME_MSG_ENABLE: {
      // The next procedure handles the enabling first. Visibility is then applied again, so the
      // country and state rules have the last word on which fields show.
      const int rc = FrameCallNextProc(hdr, data, result);
      if (d && data && *static_cast<const uint32_t*>(data) == 1)
        ApplyVisibility(page, d);
      return rc;
    }
    // The stored codes are passed by address to the refill, so the record and the rebuilt lists
    // are dealt with together.
    case FRAME_MSG_SCALE_CHANGED:
      if (d) {
        StoreRefillList(FrameGetChild(page, NEW_COUNTRIES), true, false, &d->country);
        StoreRefillList(FrameGetChild(page, NEW_STATES), false, false, &d->state);
        FrameInvalidateLayout(page);
      }
      break;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      // Only notification 6 from a child is of interest, and only once the record exists; anything
      // else goes on to the next procedure.
      if (!d || !n || n->notifyId != 6)
        break;
      switch (n->childCode) {
        case NEW_COUNTRIES:
          // The order matters: the new code decides what is visible, and CheckAddress then asks
          // whether the state name field is visible.
          d->country = StoreListCode(FrameGetChild(page, NEW_COUNTRIES), true);
          ApplyVisibility(page, d);
          CheckAddress(page, d);
          return 1;
        case NEW_STATES:
          d->state = StoreListCode(FrameGetChild(page, NEW_STATES), false);
          ApplyVisibility(page, d);
          CheckAddress(page, d);
          return 1;
        case NEW_FIRST:
        case NEW_LAST:
          // The two names share one bit, so a change to either reads both.
          SetBit(&d->flags, NEW_NAMES, !Empty(page, NEW_FIRST) && !Empty(page, NEW_LAST));
          Status(page, d->flags, 5, NEW_STATUS_FIRST, NEW_COMPLETE);
          return 1;
        case NEW_MONTH:
        case NEW_DAY:
        case NEW_YEAR:
          CheckBirth(page, d);
          // CheckBirth can notify the window, which may destroy the page and free d with it, so
          // the page is tested before d is used again.
          if (FrameIsValid(page))
            CheckAddress(page, d);
          return 1;
        case NEW_STREET1:
        case NEW_STREET2:
        case NEW_CITY:
        case NEW_POSTAL:
        case NEW_STATE_NAME: CheckAddress(page, d); return 1;
        case NEW_PHONE: CheckPhone(page, d); return 1;
        case NEW_EMAIL: CheckEmail(page, d); return 1;
        default: break;
      }
      break;
    }
    case FRAME_MSG_MEASURE:
    case FRAME_MSG_ARRANGE:
      // Measuring and arranging go through the same row table, so the measured size and the placed
      // rows agree.
      return StoreFormLayoutMessage(hdr, data, kDetailsRows, sizeof(kDetailsRows) / sizeof(kDetailsRows[0]));
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// Works like the details page, except that its state is the bare flags in the frame word, so there
// is no record to fetch or free.
int StoreCreateLoginProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (ClassQuery(hdr, data))
    return 1;
  const FrameId page = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: CreateLogin(hdr); break;
    case 70:
      if (result)
        FillLogin(page, static_cast<StoreAccountRecord*>(result));
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      // Accepts codes 2 to 6, the five edits. The check box has code 1 and falls outside: it does
      // not count towards completeness and is read only by FillLogin.
      if (!hdr->param || !n || n->notifyId != 6 || n->childCode < LOGIN_NAME || n->childCode > LOGIN_ANSWER)
        break;
      CheckLogin(page, hdr->param, n->childCode);
      return 1;
    }
    case FRAME_MSG_MEASURE:
    case FRAME_MSG_ARRANGE:
      return StoreFormLayoutMessage(hdr, data, kLoginRows, sizeof(kLoginRows) / sizeof(kLoginRows[0]));
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}
