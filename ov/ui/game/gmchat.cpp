// The chat window's rules free of frames.
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "ov/ui/game/gmchatint.h"

namespace {
// Tab -> {comm type, hot key, edit colour}.
struct TabRow {
  uint32_t commType;
  uint32_t key;
  uint32_t editColor;
};
// Indexed by tab and scanned by key in GmChatKeyGetTab, so a key listed twice would reach the
// lower tab only. Each comm type here needs a case in GmChatCommTypeDesignator, or
// GmChatBuildTextFrom asserts.
constexpr TabRow kTabs[CHAT_TABS] = {
    {3, 49, 0xFFFFFFFF}, {0, 53, 0xFFFFC060}, {9, 50, 0xFF00FF60},
    {11, 51, 0xFF80C0FF}, {12, 52, 0xFFFFC0C4}, {14, 3, 0xFFE0E0E0},
};
// Comm type -> {text colour, name colour}.
constexpr uint32_t kColors[CHAT_COMM_TYPES][2] = {
    {0xFFE0E0E0, 0xFFFFC060}, {0xFFE0E0E0, 0xFF60A0FF}, {0xFFC0D0FF, 0xFFC0D0FF}, {0xFFFFFFFF, 0xFFFFFF80},
    {0xFFB0B0B0, 0xFFCCCCCC}, {0xFF50FFDF, 0xFF50FFDF}, {0xFFFFFFFF, 0xFFFFFFFF}, {0xFFCCCCCC, 0xFFCCCCCC},
    {0xFF50FFDF, 0xFFCCCCCC}, {0xFFE0E0E0, 0xFF00FF60}, {0xFF80FF80, 0xFF80FF80}, {0xFFE0E0E0, 0xFF80C0FF},
    {0xFFFFC4C0, 0xFFFFC0C4}, {0xFFFF9020, 0xFFFF9020}, {0xFFE0E0E0, 0xFF80C0FF},
};
constexpr uint32_t kOtherColor = 0xFFCCCCCC;

enum : uint32_t {
  TOKEN_CHARS = 122,
};

struct Token {
  const wchar_t* word;
  uint32_t       id;
};
constexpr Token kWords[] = {
    {L"wiki", CHAT_WORD_WIKI},  {L"report", CHAT_WORD_REPORT}, {L"help", CHAT_WORD_HELP},
    {L"\uB3C4\uC6C0", CHAT_WORD_HELP}, {L"\uB3C4\uC6C0\uC918", CHAT_WORD_HELP}, {L"aide", CHAT_WORD_HELP},
    {L"hilfe", CHAT_WORD_HELP}, {L"aiuto", CHAT_WORD_HELP},    {L"ayuda", CHAT_WORD_HELP},
    {L"\u5E6B\u52A9", CHAT_WORD_HELP}, {L"\u5E2E\u52A9", CHAT_WORD_HELP},
    {L"\u30D8\u30EB\u30D7", CHAT_WORD_HELP}, {L"pomoc", CHAT_WORD_HELP},
};
// Lookup strips only the slash, so the dot is part of the word and the typed form is "/.examine".
constexpr Token kLocals[] = {
    {L".chatDump", CHAT_LOCAL_DUMP}, {L".examine", CHAT_LOCAL_EXAMINE}, {L".toggleexamine", CHAT_LOCAL_TOGGLE_EXAMINE},
};

// Codes 9 to 13 are tab, line feed, vertical tab, form feed and carriage return. The terminator
// does not count, so loops that skip white space stop at it.
bool IsSpace(wchar_t c) { return c == L' ' || (c >= 9 && c <= 13); }

// The token after "/" (up to 122 characters, ended by a space) looked up in
// the table; the argument starts after the spaces that follow it.
template <size_t N>
uint32_t Lookup(const wchar_t* line, const Token (&table)[N], const wchar_t** argument) {
  *argument = nullptr;
  if (!line || line[0] != L'/')
    return CHAT_COMMAND_NONE;
  const wchar_t* p = line + 1;
  wchar_t        token[TOKEN_CHARS + 1];
  uint32_t       n = 0;
  // Only a space ends the word; a tab character stays in the token, so "/wiki" followed by a tab
  // and "x" matches nothing.
  while (*p && *p != L' ') {
    // Tested before the store, so the last index written is 121 and token[122] is left for the
    // terminator.
    if (n == TOKEN_CHARS)
      return CHAT_COMMAND_NONE;  // no token is this long
    token[n++] = *p++;
  }
  token[n] = 0;
  while (*p == L' ')
    ++p;
  // The whole token has to match. "/wiki  fire" puts the argument at "fire"; plain "/wiki" gives
  // an empty argument, while null is kept for no match.
  for (const Token& t : table)
    if (!StrCmpI(token, t.word)) {
      *argument = p;
      return t.id;
    }
  return CHAT_COMMAND_NONE;
}
}  // namespace

uint32_t GmChatTabGetCommType(uint32_t tab) { return tab < CHAT_TABS ? kTabs[tab].commType : CHAT_COMM_TYPES; }

uint32_t GmChatKeyGetTab(uint32_t key) {
  for (uint32_t tab = 0; tab < CHAT_TABS; ++tab)
    if (kTabs[tab].key == key)
      return tab;
  return CHAT_TABS;
}

// The cases cover the six comm types in kTabs. Zero for the others is what GmChatBuildTextFrom
// asserts on.
wchar_t GmChatCommTypeDesignator(uint32_t commType) {
  switch (commType) {
    case 0: return L'%';
    case 3: return L'!';
    case 9: return L'@';
    case 11: return L'#';
    case 12: return L'$';
    case 14: return L'"';
    default: return 0;
  }
}

bool GmChatIsLineMark(wchar_t c) {
  return c == L'!' || c == L'"' || c == L'#' || c == L'$' || c == L'%' || c == L'/' || c == L'@';
}

void GmChatBuildTextFrom(uint32_t tab, const wchar_t* message, const wchar_t* name, CArray<wchar_t>* full) {
  ASSERTMSG(tab < CHAT_TABS, "tab < CHAT_TABS");
  ASSERTMSG(message && full, "message && full");
  full->Reserve(CHAT_FULL_TEXT_CHARS, 0);
  auto append = [full](const wchar_t* s) {
    const uint32_t n = StrLen(s);
    if (n)
      MemCopy(full->New(n), s, n * sizeof(wchar_t));
  };
  // A message that brings its own mark goes out unchanged whatever the tab: on tab 0 "@hi" stays
  // "@hi", while "hi" becomes "!hi". On the whisper tab the name and a comma go between mark and
  // message.
  if (!GmChatIsLineMark(message[0])) {
    const uint32_t commType = GmChatTabGetCommType(tab);
    const wchar_t  d        = GmChatCommTypeDesignator(commType);
    ASSERTMSG(d, "commDesignator");
    full->Add(d);
    if (tab == CHAT_TAB_WHISPER) {
      append(name ? name : L"");
      full->Add(L',');
    }
  }
  append(message);
  // The terminator is an element of the array, so Count() is one more than the text's length.
  full->Add(0);
}

bool GmChatHasContent(const wchar_t* full) {
  if (!full || !full[0])
    return false;
  // full[0] is not zero here, so this is at worst the terminator. The first character is passed
  // over as the mark, which makes "!" alone count as empty.
  const wchar_t* p = full + 1;
  while (IsSpace(*p))
    ++p;
  return *p != 0;
}

uint32_t GmChatMessageLimit(uint32_t tab, uint32_t nameChars) {
  if (tab != CHAT_TAB_WHISPER)
    return CHAT_MESSAGE_CHARS;
  // The name edit holds at most 20 characters; a longer count is refused.
  if (nameChars > CHAT_NAME_CHARS)
    nameChars = CHAT_NAME_CHARS;
  // The comma and the name take their room from the message: 121 - 1 - 20 leaves 100. The cap
  // above also keeps this unsigned subtraction from wrapping on a huge count.
  return CHAT_MESSAGE_CHARS - 1 - nameChars;
}

bool GmChatInsertFits(uint32_t tab, uint32_t messageChars, uint32_t nameChars, uint32_t textChars) {
  // Added in 64 bits, because 0xFFFFFFFF + 2 would wrap to 1 in 32 bits and seem to fit.
  const uint64_t total = (uint64_t)messageChars + textChars;
  return total <= GmChatMessageLimit(tab, nameChars);
}

uint32_t GmChatEditColor(uint32_t tab, const wchar_t* message, uint32_t failureFlags) {
  // The range test on the tab also guards the table read below; an unknown tab gets white.
  if ((message && message[0] == L'/') || failureFlags || tab >= CHAT_TABS)
    return 0xFFFFFFFF;
  return kTabs[tab].editColor;
}

// The order of the tests is the priority when several flags are set: 4 and 8 together give 713.
// Flag 1 alone has no text.
uint32_t GmChatWarningText(uint32_t failureFlags) {
  if (failureFlags & 2)
    return 715;
  if (failureFlags & 4)
    return 713;
  if (failureFlags & 8)
    return 714;
  return CHAT_TEXT_NONE;
}

uint32_t GmChatGetTextColor(uint32_t commType) { return commType < CHAT_COMM_TYPES ? kColors[commType][0] : kOtherColor; }
uint32_t GmChatGetNameColor(uint32_t commType) { return commType < CHAT_COMM_TYPES ? kColors[commType][1] : kOtherColor; }

// On a match the argument points into the caller's line, so it is valid only as long as that line.
uint32_t GmChatLookupWord(const wchar_t* line, const wchar_t** argument) { return Lookup(line, kWords, argument); }
uint32_t GmChatLookupLocal(const wchar_t* line, const wchar_t** argument) { return Lookup(line, kLocals, argument); }

void GmChatWhisperName(const wchar_t* text, wchar_t out[CHAT_NAME_CHARS + 1]) {
  uint32_t n = 0;
  if (text) {
    // Words are copied until one begins with "(" or "["; the white space
    // before that word is not.
    const wchar_t* p = text;
    for (;;) {
      const wchar_t* word = p;
      while (IsSpace(*word))
        ++word;
      if (!*word || *word == L'(' || *word == L'[')
        break;
      const wchar_t* end = word;
      while (*end && !IsSpace(*end))
        ++end;
      // Copying starts at p, not at word, so the gap before a word goes with it: "Mia Sol (Team)"
      // yields "Mia", then " Sol", then stops at "(".
      for (const wchar_t* c = p; c < end && n < CHAT_NAME_CHARS; ++c)
        out[n++] = *c;
      if (n == CHAT_NAME_CHARS)
        break;
      p = end;
    }
  }
  out[n] = 0;
}

// ---- tabs and display states ----
const GmChatTabRow kGmChatTabRows[CHAT_TABS] = {
    {0, 1, 722, CHAT_TEXT_NONE},   {2, 2, 723, CHAT_TEXT_NONE}, {3, 0, 725, 724},
    {4, 1, 726, CHAT_TEXT_NONE},   {1, 2, 16194, CHAT_TEXT_NONE}, {5, 0, 727, CHAT_TEXT_NONE},
};

// Bits stand for pages, not for rows of the table. Flag 1 closes a page to observers and flag 2
// closes it without a guild: a player outside a guild loses pages 1 and 2, so 0x3F becomes 0x39.
uint32_t GmChatTabEnabledMask(bool observing, bool inGuild) {
  uint32_t mask = 0;
  for (const GmChatTabRow& r : kGmChatTabRows)
    if (!((r.flags & 1) && observing) && !((r.flags & 2) && !inGuild))
      mask |= 1u << r.page;
  return mask;
}

// An empty mask gives CHAT_TABS, which is no valid index, so a caller has to test for it.
uint32_t GmChatChooseTab(uint32_t tab, uint32_t enabledMask) {
  if (tab < CHAT_TABS && (enabledMask & (1u << tab)))
    return tab;
  for (uint32_t t = 0; t < CHAT_TABS; ++t)
    if (enabledMask & (1u << t))
      return t;
  return CHAT_TABS;
}

uint32_t GmChatNextState(uint32_t state, GmChatEvent event) {
  switch (event) {
    case CHAT_EVENT_SWITCH_BUTTON:
      return state == CHAT_STATE_COLLAPSED || state == CHAT_STATE_NONE ? CHAT_STATE_FULL : CHAT_STATE_COLLAPSED;
    case CHAT_EVENT_OPEN_FULL:
    case CHAT_EVENT_INSERT:
      return state == CHAT_STATE_COLLAPSED ? CHAT_STATE_FULL : state;
    case CHAT_EVENT_OPEN_TYPING:
    case CHAT_EVENT_TYPE:
      return state == CHAT_STATE_COLLAPSED ? CHAT_STATE_TYPING : state;
    case CHAT_EVENT_COLLAPSE:
      return CHAT_STATE_COLLAPSED;
    case CHAT_EVENT_ESCAPE:
      // Escape closes only the typing state; the full window stays open.
      return state == CHAT_STATE_TYPING ? CHAT_STATE_COLLAPSED : state;
  }
  return state;
}

bool GmChatPlanState(uint32_t curState, uint32_t curTab, uint32_t state, uint32_t tab, bool outpostHint,
                     GmChatStatePlan* plan) {
  ASSERTMSG(plan, "plan");
  ASSERTMSG(state <= CHAT_STATE_TYPING, "No valid case for switch variable 'state'");
  ASSERTMSG(tab < CHAT_TABS, "No valid case for switch variable 'tab'");
  // Nothing to do: the plan is left untouched, so the caller may read it only after true.
  if (state == curState && tab == curTab)
    return false;
  *plan = GmChatStatePlan{};
  plan->compact     = state != CHAT_STATE_FULL;
  plan->logFull     = state == CHAT_STATE_FULL;
  plan->form        = L"";
  plan->placeholder = CHAT_TEXT_NONE;
  if (state != CHAT_STATE_COLLAPSED) {
    plan->showFilters = state == CHAT_STATE_FULL;
    plan->showMessage = true;
    plan->showTabs    = true;
    if (tab == CHAT_TAB_WHISPER) {
      plan->form        = L"GmChat-NameAndMessage";
      plan->showName    = true;
      plan->placeholder = 729;
    } else {
      plan->form        = L"GmChat-MessageOnly";
      plan->placeholder = outpostHint ? 728u : (uint32_t)CHAT_TEXT_NONE;
    }
  }
  plan->storeState = state != curState;
  // While curTab is CHAT_TABS no tab was chosen before, so the first choice selects its page but
  // is not stored.
  plan->storeTab   = curTab != CHAT_TABS && tab != curTab;
  plan->selectPage = tab != curTab;
  return true;
}

bool GmChatMarkChanged(const wchar_t* message, const wchar_t* converted, CArray<uint32_t>* marks) {
  ASSERTMSG(message && converted && marks, "message && converted && marks");
  const uint32_t n    = StrLen(message);
  const uint32_t conv = StrLen(converted);
  marks->SetCount(0);
  bool any = false;
  for (uint32_t i = 0; i < n; ++i) {
    // The length is tested first, so converted is not read past its end: "abcdef" against "abc"
    // gives 000111. Characters are compared by position, so a converter has to replace in place
    // for the marks to line up.
    const uint32_t mark = i >= conv || message[i] != converted[i] ? 1 : 0;
    any |= mark != 0;
    marks->Add(mark);
  }
  // No change is reported as an empty array rather than a row of zeros.
  if (!any)
    marks->SetCount(0);
  return any;
}

uint32_t GmChatShiftTabKey(bool editEmpty, uint32_t key, uint32_t modifiers) {
  // With text already in the edit, or without shift, the press selects no tab, which CHAT_TABS
  // tells the caller.
  if (!editEmpty || !(modifiers & CHAT_MOD_SHIFT))
    return CHAT_TABS;
  return GmChatKeyGetTab(key);
}
