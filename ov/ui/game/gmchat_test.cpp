// The chat window's rules free of frames and its windowless services.
// Expected values from testdata/gen_chat_cases.py (written out from the
// rules, not from this code) or the tables, case by case.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>

#include "base/services/url.h"
#include "engine/frame/frame.h"
#include "net/gamelib/gamelib.h"
#include "ov/mission/missioncli.h"
#include "ov/pref/pref.h"
#include "ov/ui/game/gmchatint.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/testing/chat_censor_double.h"

#include "chat_cases.inc"

// The neighbours of the windowless services.
namespace {
bool     g_observer;
uint32_t g_map;
uint32_t g_hintFlag;
// Indexed by the system key, with the bound key command as the value; several keys may hold the
// same command.
uint32_t g_remap[FRAME_KEYS];
bool     g_down[FRAME_KEYS];
}  // namespace
bool     MissionCliIsObserver() { return g_observer; }
uint32_t MissionCliGetMap() { return g_map; }
// Only preference 47 follows the test's variable, so code that asked for another flag would read 0
// and fail the hint test.
uint32_t PrefGetFlag(uint32_t pref) { return pref == 47 ? g_hintFlag : 0; }
// Each call resumes at *enumIndex and moves it past the key it found. With command 148 on keys 7
// and 40, the calls give 7 (index 8), 40 (index 41) and then false, so a caller starts at 0 and
// loops until false.
bool     FrameEnumKeyMappings(uint32_t key, uint32_t* enumIndex, uint32_t* osKey) {
  for (uint32_t i = *enumIndex; i < FRAME_KEYS; ++i)
    if (g_remap[i] == key) {
      *osKey = i;
      *enumIndex = i + 1;
      return true;
    }
  *enumIndex = FRAME_KEYS;
  return false;
}
// The range test keeps a key such as FRAME_KEYS, used in the rows as "none", from reading past the
// array.
bool FrameIsKeyDown(uint32_t key) { return key < FRAME_KEYS && g_down[key]; }
// The converter: with everything allowed only control characters fail
// (flag 2, kept); otherwise characters above 0x7E become "#" (flag 8); a
// text beyond the capacity is cut (flag 1).
bool g_lastAllowAll;
// Each source character yields one output character at the same index, which is what lets
// GmChatMarkChanged compare by position. The unnamed parameter is the territory, which has no
// effect here.
uint32_t GmChatTextValidate(wchar_t* output, const wchar_t* source, uint32_t capacity, uint32_t, bool everythingAllowed,
                            uint32_t* failureFlags) {
  // Kept so that MessageCheckMarksAndWarnings can see which permission GmChatCheckMessage passed
  // on.
  g_lastAllowAll = everythingAllowed;
  uint32_t flags = 0;
  uint32_t n     = 0;
  for (; source[n]; ++n) {
    // The last slot is held back for the terminator: with a capacity of 122, a text of 122
    // characters stops at n = 121 and 121 are kept.
    if (n + 1 == capacity) {
      flags |= 1;
      break;
    }
    wchar_t c = source[n];
    // A control character sets flag 2 even when everything is allowed, and is copied as it is, so
    // it raises a warning but no mark.
    if (c < 32)
      flags |= 2;
    else if (c > 0x7E && !everythingAllowed) {
      c = L'#';
      flags |= 8;
    }
    output[n] = c;
  }
  output[n] = 0;
  *failureFlags = flags;
  return flags;
}
// The addresses: the base "B20", the search "S:" and the text.
void UrlBuildBase(unsigned urlId, unsigned size, wchar_t* buffer) {
  std::swprintf(buffer, size, L"B%u", urlId);
}
// Nothing is returned about a text that does not fit, so this double cannot tell its caller of a
// cut.
void UrlBuildSearch(const wchar_t* searchText, unsigned size, wchar_t* buffer) {
  std::swprintf(buffer, size, L"S:%ls", searchText);
}

namespace {
// Reads up to the first zero, so an array with elements has to be terminated; one with none gives
// an empty string.
std::wstring Str(const CArray<wchar_t>& a) { return a.Count() ? std::wstring(a.Ptr()) : std::wstring(); }

TEST(GmChatTest, TabsCommTypesAndKeys) {
  // tab -> comm type, designator, hot key
  struct Row {
    uint32_t tab, comm;
    wchar_t  designator;
    uint32_t key;
  };
  // Written out again rather than read from kTabs, so an edit to the table that swaps two tabs
  // shows up here.
  const Row rows[] = {{0, 3, L'!', 49}, {1, 0, L'%', 53}, {2, 9, L'@', 50},
                      {3, 11, L'#', 51}, {4, 12, L'$', 52}, {5, 14, L'"', 3}};
  for (const Row& r : rows) {
    EXPECT_EQ(GmChatTabGetCommType(r.tab), r.comm) << r.tab;
    EXPECT_EQ(GmChatCommTypeDesignator(r.comm), r.designator) << r.tab;
    EXPECT_EQ(GmChatKeyGetTab(r.key), r.tab) << r.tab;
  }
  // 6 is the first tab out of range and 15 is CHAT_COMM_TYPES; the second value checks that a huge
  // tab does not reach the table.
  EXPECT_EQ(GmChatTabGetCommType(6), 15u);
  EXPECT_EQ(GmChatTabGetCommType(0xFFFFFFFF), 15u);
  // Neighbours of the real keys: 48 and 54 lie just outside 49 to 53, and 2 and 4 lie on either
  // side of 3.
  for (uint32_t key : {0u, 48u, 54u, 2u, 4u, 192u})
    EXPECT_EQ(GmChatKeyGetTab(key), 6u) << key;
  // Comm types without a tab, and 15, which is past the last one, have no designator.
  for (uint32_t comm : {1u, 2u, 4u, 7u, 13u, 15u})
    EXPECT_EQ(GmChatCommTypeDesignator(comm), 0) << comm;
}

TEST(GmChatTest, OutgoingTextByTab) {
  for (const BuildCase& c : kBuildCases) {
    CArray<wchar_t> full;
    GmChatBuildTextFrom(c.tab, c.message, c.name, &full);
    // The message is printed as an address, since a narrow stream has no readable output for wide
    // text; the tab beside it helps to find the case.
    EXPECT_EQ(Str(full), c.full) << c.tab << " " << (const void*)c.message;
    // The room for the longest full text is reserved before anything is appended, even when the
    // text is short.
    EXPECT_GE(full.Alloc(), 122u);
  }
}

TEST(GmChatTest, OnlyWhiteSpaceAfterTheFirstCharacterIsNotSent) {
  struct Row {
    const wchar_t* full;
    bool           content;
  };
  // The third row holds each character that counts as white space: the space and codes 9 to 13. In
  // the fifth, the name after the mark is content although no message follows the comma.
  const Row rows[] = {{L"", false}, {L"!", false}, {L"! \t\r\n\v\f", false}, {L"!  x", true},
                      {L"\"Bob,", true}, {L"/", false}, {L"/ a", true}};
  for (const Row& r : rows)
    EXPECT_EQ(GmChatHasContent(r.full), r.content) << (const void*)r.full;
}

TEST(GmChatTest, MessageLimitAndInsertedText) {
  // The whisper tab's limit is the current limit for an inserted text too:
  // with a 20-character name the message holds 100, so 90 + 11 is refused.
  for (const LimitCase& c : kLimitCases) {
    // The limit and the fit are checked from the same row, so a fit that used a limit other than
    // the tab's own would differ here.
    EXPECT_EQ(GmChatMessageLimit(c.tab, c.nameChars), c.limit) << c.tab << " " << c.nameChars;
    EXPECT_EQ(GmChatInsertFits(c.tab, c.messageChars, c.nameChars, c.textChars), c.fits)
        << c.tab << " " << c.nameChars << " " << c.messageChars << "+" << c.textChars;
  }
  EXPECT_EQ(GmChatMessageLimit(5, 20), 100u);
  // The full text stays within 122: designator, name, comma and message.
  EXPECT_EQ(1 + 20 + 1 + GmChatMessageLimit(5, 20), 122u);
  // In 32 bits this sum would wrap to 1 and be accepted.
  EXPECT_FALSE(GmChatInsertFits(0, 0xFFFFFFFF, 0, 2));
}

TEST(GmChatTest, EditColourAndWarnings) {
  const uint32_t colors[6] = {0xFFFFFFFF, 0xFFFFC060, 0xFF00FF60, 0xFF80C0FF, 0xFFFFC0C4, 0xFFE0E0E0};
  for (uint32_t tab = 0; tab < 6; ++tab) {
    EXPECT_EQ(GmChatEditColor(tab, L"hi", 0), colors[tab]);
    // White wins over the tab's colour both for a slash command and, in the next line, for a
    // failure flag. Tab 0 is white anyway, so the other five tabs are the ones that prove it.
    EXPECT_EQ(GmChatEditColor(tab, L"/hi", 0), 0xFFFFFFFFu);
    EXPECT_EQ(GmChatEditColor(tab, L"hi", 8), 0xFFFFFFFFu);
  }
  struct Row {
    uint32_t flags, text;
  };
  // 100298 is CHAT_TEXT_NONE. The rows with several flags fix the priority 2, then 4, then 8; flag
  // 1 adds nothing to the choice.
  const Row rows[] = {{0, 100298}, {1, 100298}, {2, 715}, {4, 713}, {8, 714},
                      {2 | 4 | 8, 715}, {4 | 8, 713}, {1 | 8, 714}};
  for (const Row& r : rows)
    EXPECT_EQ(GmChatWarningText(r.flags), r.text) << r.flags;
}

TEST(GmChatTest, LineColoursByCommType) {
  const uint32_t text[15] = {0xFFE0E0E0, 0xFFE0E0E0, 0xFFC0D0FF, 0xFFFFFFFF, 0xFFB0B0B0, 0xFF50FFDF, 0xFFFFFFFF, 0xFFCCCCCC,
                             0xFF50FFDF, 0xFFE0E0E0, 0xFF80FF80, 0xFFE0E0E0, 0xFFFFC4C0, 0xFFFF9020, 0xFFE0E0E0};
  const uint32_t name[15] = {0xFFFFC060, 0xFF60A0FF, 0xFFC0D0FF, 0xFFFFFF80, 0xFFCCCCCC, 0xFF50FFDF, 0xFFFFFFFF, 0xFFCCCCCC,
                             0xFFCCCCCC, 0xFF00FF60, 0xFF80FF80, 0xFF80C0FF, 0xFFFFC0C4, 0xFFFF9020, 0xFF80C0FF};
  for (uint32_t c = 0; c < 15; ++c) {
    EXPECT_EQ(GmChatGetTextColor(c), text[c]) << c;
    EXPECT_EQ(GmChatGetNameColor(c), name[c]) << c;
  }
  // 15 is the first comm type past the table and 99 is far beyond it; both fall back to the shared
  // colour.
  EXPECT_EQ(GmChatGetTextColor(15), 0xFFCCCCCCu);
  EXPECT_EQ(GmChatGetNameColor(99), 0xFFCCCCCCu);
}

TEST(GmChatTest, CommandWords) {
  for (const CommandCase& c : kCommandCases) {
    // Each line goes through both tables. A lookup that finds nothing sets its argument to null,
    // so at most one pointer is left unless both tables know the word.
    const wchar_t* argW = nullptr;
    const wchar_t* argL = nullptr;
    EXPECT_EQ(GmChatLookupWord(c.line, &argW), c.word) << (const void*)c.line;
    EXPECT_EQ(GmChatLookupLocal(c.line, &argL), c.local) << (const void*)c.line;
    const wchar_t* arg = argW ? argW : argL;
    if (c.arg) {
      // Stops the test here, because building a wstring from null in the next line is undefined.
      ASSERT_NE(arg, nullptr);
      EXPECT_EQ(std::wstring(arg), c.arg);
    } else {
      EXPECT_EQ(arg, nullptr);
    }
  }
}

TEST(GmChatTest, WhisperNameFromAnotherPlayersTextIsCutTo20) {
  struct Row {
    const wchar_t* text;
    const wchar_t* name;
  };
  // In the last row the inner space counts towards the 20: ten letters, the space and nine more
  // letters. In "  (x)" the leading spaces are dropped too, because they stand before a bracketed
  // word.
  const Row rows[] = {
      {L"Mia Sol", L"Mia Sol"},
      {L"Mia Sol (Team)", L"Mia Sol"},
      {L"Mia [GM] x", L"Mia"},
      {L"  (x)", L""},
      {L"", L""},
      {L"Abcdefghijklmnopqrstuvwxyz", L"Abcdefghijklmnopqrst"},
      {L"Abcdefghij Klmnopqrstuvwxyz", L"Abcdefghij Klmnopqrs"},
  };
  for (const Row& r : rows) {
    wchar_t out[CHAT_NAME_CHARS + 1];
    // Filled with "#" so that a missing terminator or a stray write cannot pass for the expected
    // name.
    std::wmemset(out, L'#', CHAT_NAME_CHARS + 1);
    GmChatWhisperName(r.text, out);
    EXPECT_EQ(std::wstring(out), r.name) << (const void*)r.text;
  }
  // Null text still has to leave a terminated, empty name.
  wchar_t out[CHAT_NAME_CHARS + 1];
  GmChatWhisperName(nullptr, out);
  EXPECT_EQ(out[0], 0);
}

TEST(GmChatTest, AnnounceKeyAndOutpostHint) {
  // Key command 148 bound to keys 7 and 40.
  std::fill(std::begin(g_remap), std::end(g_remap), 0u);
  // These arrays are shared by the whole test program, so what another test left in them is
  // cleared first.
  std::fill(std::begin(g_down), std::end(g_down), false);
  g_remap[7] = 148;
  g_remap[40] = 148;
  struct Row {
    bool     observer;
    uint32_t down;  // FRAME_KEYS: none
    bool     held;
  };
  // Either bound key is enough, key 8 has no binding, and an observer gets false even with a bound
  // key down.
  const Row rows[] = {{false, FRAME_KEYS, false}, {false, 7, true}, {false, 40, true},
                      {false, 8, false}, {true, 7, false}, {true, 40, false}};
  for (const Row& r : rows) {
    std::fill(std::begin(g_down), std::end(g_down), false);
    if (r.down < FRAME_KEYS)
      g_down[r.down] = true;
    g_observer = r.observer;
    EXPECT_EQ(GmChatIsAnnounceKeyHeld(), r.held) << r.observer << " " << r.down;
  }
  // The flag is global; left at true it would carry over into a later test.
  g_observer = false;
  struct Hint {
    uint32_t map, flag;
    bool     shown;
  };
  // The hint needs both the outpost map and the flag; each of the other rows breaks one of the two
  // conditions.
  const Hint hints[] = {{MISSION_MAP_OUTPOST, 1, true}, {MISSION_MAP_OUTPOST, 0, false},
                        {MISSION_MAP_GAME, 1, false}, {MISSION_MAPS, 1, false}};
  for (const Hint& h : hints) {
    g_map = h.map;
    g_hintFlag = h.flag;
    EXPECT_EQ(GmChatShowsOutpostHint(), h.shown) << h.map << " " << h.flag;
  }
}

// Quoting, template links and censoring per piece; "big" lengthens and
// "bad" drops, and every "<quote=N>" still counts its own text.
TEST(GmChatTest, LineTextEditing) {
  const GmChatLineEnv env = ChatCensorDouble::Env();
  for (const LineCase& c : kLineCases) {
    CArray<wchar_t> text;
    const uint32_t  n = (uint32_t)std::wcslen(c.text);
    // The terminator is copied as an element, since GmChatLineEditText leaves a text without one
    // unchanged.
    std::wmemcpy(text.New(n + 1), c.text, n + 1);
    CArray<GmChatLink> links;
    GmChatLineEditText(c.comm, &text, env, &links);
    EXPECT_EQ(Str(text), c.edited) << c.comm << " " << (const void*)c.text;
    // ASSERT rather than EXPECT, so the loop below cannot index past the links that were returned.
    ASSERT_EQ(links.Count(), c.linkCount) << c.comm << " " << (const void*)c.text;
    for (uint32_t i = 0; i < c.linkCount; ++i) {
      EXPECT_EQ(links[i].id, c.links[i].id);
      EXPECT_EQ(links[i].templateType, c.links[i].type);
      EXPECT_EQ(std::wstring(links[i].code), c.links[i].code);
      EXPECT_EQ(std::wstring(links[i].name), c.links[i].name);
    }
  }
}

TEST(GmChatTest, LineTextNotTerminatedOrEmptyIsLeftAlone) {
  const GmChatLineEnv env = ChatCensorDouble::Env();
  CArray<GmChatLink>  links;
  CArray<wchar_t>     empty;
  GmChatLineEditText(0, &empty, env, &links);
  EXPECT_EQ(empty.Count(), 0u);
  CArray<wchar_t> open;
  // Added one character at a time and without the zero, which gives 8 elements and no terminator.
  // The quote tag would be edited if the text were taken as valid.
  for (const wchar_t* p = L"<quote>x"; *p; ++p)
    open.Add(*p);
  GmChatLineEditText(0, &open, env, &links);
  EXPECT_EQ(open.Count(), 8u);
  EXPECT_EQ(links.Count(), 0u);
}
// Guild and observer availability: tabs 1 and 2 need a guild, tabs 0 and 4
// are closed to observers; an unavailable tab falls back to the lowest.
TEST(GmChatTest, TabAvailability) {
  struct Row {
    bool     observing, inGuild;
    uint32_t mask;
  };
  // All six tabs make 0x3F. Without a guild bits 1 and 2 go (0x39), for an observer bits 0 and 4
  // go (0x2E), and with both only tabs 3 and 5 remain (0x28).
  const Row rows[] = {{false, true, 0x3F}, {false, false, 0x39}, {true, true, 0x2E}, {true, false, 0x28}};
  for (const Row& r : rows)
    EXPECT_EQ(GmChatTabEnabledMask(r.observing, r.inGuild), r.mask) << r.observing << r.inGuild;
  struct Choose {
    uint32_t tab, mask, chosen;
  };
  // Tab 6 is out of range and is treated like a closed one. With mask 0x20 the search runs up to
  // tab 5, and an empty mask ends in 6, which means none.
  const Choose choices[] = {{1, 0x3F, 1}, {1, 0x39, 0}, {2, 0x39, 0}, {2, 0x28, 3}, {0, 0x2E, 1},
                            {5, 0x28, 5}, {6, 0x3F, 0}, {4, 0x20, 5}, {0, 0, 6}};
  for (const Choose& c : choices)
    EXPECT_EQ(GmChatChooseTab(c.tab, c.mask), c.chosen) << c.tab << " " << c.mask;
  // Captions in page order; only tab 3 has an observer caption.
  const uint32_t pages[6] = {0, 2, 3, 4, 1, 5};
  // Row order and page number differ: the row with caption 16194 is the fifth here but belongs to
  // page 1, so captions must not be looked up by page index.
  const uint32_t captions[6] = {722, 723, 725, 726, 16194, 727};
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(kGmChatTabRows[i].page, pages[i]);
    EXPECT_EQ(kGmChatTabRows[i].caption, captions[i]);
    EXPECT_EQ(kGmChatTabRows[i].observerCaption, i == 2 ? 724u : 100298u);
  }
}

TEST(GmChatTest, EveryStateTransition) {
  // state 0, 1, 2, 3 -> next, per event
  struct Row {
    GmChatEvent event;
    uint32_t    next[4];
  };
  // States 0 to 3 are collapsed, full, typing and none. The switch button treats none like
  // collapsed and opens the full window, while apart from collapse the other events leave none as
  // it is.
  const Row rows[] = {
      {CHAT_EVENT_SWITCH_BUTTON, {1, 0, 0, 1}}, {CHAT_EVENT_OPEN_FULL, {1, 1, 2, 3}},
      {CHAT_EVENT_OPEN_TYPING, {2, 1, 2, 3}},   {CHAT_EVENT_COLLAPSE, {0, 0, 0, 0}},
      {CHAT_EVENT_ESCAPE, {0, 1, 0, 3}},        {CHAT_EVENT_TYPE, {2, 1, 2, 3}},
      {CHAT_EVENT_INSERT, {1, 1, 2, 3}},
  };
  for (const Row& r : rows)
    for (uint32_t s = 0; s < 4; ++s)
      EXPECT_EQ(GmChatNextState(s, r.event), r.next[s]) << r.event << " from " << s;
}

TEST(GmChatTest, StatePlans) {
  struct Row {
    uint32_t       curState, curTab, state, tab;
    bool           hint;
    bool           filters, message, name, tabs, logFull, compact;
    const wchar_t* form;
    uint32_t       placeholder;
    bool           storeState, storeTab, selectPage;
  };
  // A current tab of 6 means none chosen yet, so the first two rows select a page but do not store
  // it. The fifth row shows the whisper text 729 winning over the outpost hint, and a change of
  // state alone selects no page.
  const Row rows[] = {
      {3, 6, 0, 0, false, false, false, false, false, false, true, L"", 100298, true, false, true},
      {3, 6, 2, 3, true, false, true, false, true, false, true, L"GmChat-MessageOnly", 728, true, false, true},
      {0, 3, 1, 3, false, true, true, false, true, true, false, L"GmChat-MessageOnly", 100298, true, false, false},
      {1, 3, 1, 5, false, true, true, true, true, true, false, L"GmChat-NameAndMessage", 729, false, true, true},
      {1, 5, 2, 5, true, false, true, true, true, false, true, L"GmChat-NameAndMessage", 729, true, false, false},
      {2, 5, 0, 5, true, false, false, false, false, false, true, L"", 100298, true, false, false},
      {2, 0, 2, 4, false, false, true, false, true, false, true, L"GmChat-MessageOnly", 100298, false, true, true},
  };
  for (const Row& r : rows) {
    GmChatStatePlan p;
    // ASSERT, because on false the plan is not filled in and the checks below would read nothing
    // of use.
    ASSERT_TRUE(GmChatPlanState(r.curState, r.curTab, r.state, r.tab, r.hint, &p));
    EXPECT_EQ(p.showFilters, r.filters);
    EXPECT_EQ(p.showMessage, r.message);
    EXPECT_EQ(p.showName, r.name);
    EXPECT_EQ(p.showTabs, r.tabs);
    EXPECT_EQ(p.logFull, r.logFull);
    EXPECT_EQ(p.compact, r.compact);
    EXPECT_EQ(std::wstring(p.form), r.form);
    EXPECT_EQ(p.placeholder, r.placeholder);
    EXPECT_EQ(p.storeState, r.storeState);
    EXPECT_EQ(p.storeTab, r.storeTab);
    EXPECT_EQ(p.selectPage, r.selectPage);
  }
  GmChatStatePlan p;
  // The same state and tab give no plan.
  EXPECT_FALSE(GmChatPlanState(1, 2, 1, 2, false, &p));
}

TEST(GmChatTest, MarksOfConvertedCharacters) {
  struct Row {
    const wchar_t* message;
    const wchar_t* converted;
    const char*    marks;  // "" for none
  };
  // In the third row the converted text ends after three characters, and the rest of the message
  // is marked as changed.
  const Row rows[] = {{L"hello", L"hello", ""}, {L"h\u00E9llo", L"h#llo", "01000"},
                      {L"abcdef", L"abc", "000111"}, {L"", L"", ""}, {L"ab", L"#b", "10"}};
  for (const Row& r : rows) {
    CArray<uint32_t> marks;
    // The return value has to agree with the marks: true exactly when the expected string is not
    // empty.
    EXPECT_EQ(GmChatMarkChanged(r.message, r.converted, &marks), r.marks[0] != 0);
    std::string got;
    for (uint32_t m : marks)
      got += (char)('0' + m);
    EXPECT_EQ(got, r.marks);
  }
}
// The 513th line reuses the oldest line's frame; every line keeps its own
// text, comm type and time, so a rebuild (time stamps) reads each line
// from itself whatever the chat client still keeps.
TEST(GmChatTest, LogLinesRecycleTheOldestAndKeepTheirOwnData) {
  auto log = std::make_unique<GmChatLogLines>();
  EXPECT_EQ(log->Oldest(), CHAT_LINE_NONE);
  EXPECT_EQ(log->Line(0), nullptr);
  // 600 lines overfill the 512 places by 88, so codes 0 to 87 are used twice. Only the first three
  // lines are history lines, and they are among those replaced.
  for (uint32_t i = 0; i < 600; ++i) {
    const std::wstring text = L"line " + std::to_wstring(i);
    const auto         a    = log->Add(i % 15, text.c_str(), 1000 + i, i < 3);
    EXPECT_EQ(a.code, i % 512) << i;
    EXPECT_EQ(a.recycled, i >= 512) << i;
  }
  EXPECT_EQ(log->Count(), 512u);
  // 600 % 512 is 88, the place that the next line would take.
  EXPECT_EQ(log->Oldest(), 600u % 512);
  for (uint32_t i = 0; i < 512; ++i) {
    const uint32_t n    = 600 - 512 + i;
    const uint32_t code = log->CodeAt(i);
    ASSERT_EQ(code, n % 512);
    const GmChatLogLine* l = log->Line(code);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(std::wstring(l->text.Ptr()), L"line " + std::to_wstring(n));
    EXPECT_EQ(l->commType, n % 15);
    EXPECT_EQ(l->time, 1000u + n);
    EXPECT_FALSE(l->expired);  // the history lines were recycled
  }
  // Both the position and the code end at 511, and past that the answers are CHAT_LINE_NONE and
  // null.
  EXPECT_EQ(log->CodeAt(512), CHAT_LINE_NONE);
  EXPECT_EQ(log->Line(512), nullptr);
}

TEST(GmChatTest, LogLineDisplay) {
  auto log = std::make_unique<GmChatLogLines>();
  log->Add(0, L"history", 1, true);
  log->Add(9, L"new", 2, false);
  // History lines start expired: invisible until the full state.
  const GmChatLogLine& h = *log->Line(0);
  // These are references into the log, so the changes made through log->Line(1) further down are
  // seen through n.
  const GmChatLogLine& n = *log->Line(1);
  struct Row {
    const GmChatLogLine* line;
    bool                 full, filtered, shown;
  };
  // The filter hides a line in either view, while expiry matters only outside the full one.
  const Row rows[] = {{&h, false, false, false}, {&h, true, false, true}, {&h, true, true, false},
                      {&n, false, false, true},  {&n, true, false, true}, {&n, false, true, false}};
  for (const Row& r : rows)
    EXPECT_EQ(GmChatLineShown(*r.line, r.full, r.filtered), r.shown);
  // A hidden line stays out of the full view too, unlike an expired one, as the checks after it
  // show.
  log->Line(1)->hidden = true;
  EXPECT_FALSE(GmChatLineShown(n, true, false));
  log->Line(1)->hidden = false;
  log->Line(1)->expired = true;
  EXPECT_FALSE(GmChatLineShown(n, false, false));
  EXPECT_TRUE(GmChatLineShown(n, true, false));
  EXPECT_EQ(kGmChatLineShowSeconds, 18.5f);
  // The fade: 1 at expiry, 0 after 2.5 s.
  struct Fade {
    float t, opacity;
  };
  // The opacity falls in a straight line, 1 - t / 2.5: at 0.5 s it is 0.8 and at 1.25 s it is 0.5.
  // Times outside the range are held at 1 and 0.
  const Fade fades[] = {{-1.0f, 1.0f}, {0.0f, 1.0f}, {0.5f, 0.8f}, {1.25f, 0.5f}, {2.5f, 0.0f}, {9.0f, 0.0f}};
  for (const Fade& f : fades)
    EXPECT_NEAR(GmChatLineFadeOpacity(f.t), f.opacity, 1e-6f) << f.t;
  // Comparisons with NaN are false, so a fade has to choose on purpose what it returns for one;
  // here the line stays fully visible.
  EXPECT_EQ(GmChatLineFadeOpacity(std::nanf("")), 1.0f);
  // A scrolled-up full view keeps its lines in place; one at its end follows.
  struct View {
    bool  full, shown;
    float position, minimum, maximum;
    bool  keeps;
  };
  // The position may pass the maximum a little and still count as scrolled up: 100.5 keeps the
  // view and 101 does not. A view that is not full, or not shown, does not keep its place.
  const View views[] = {{true, true, 10.0f, 0.0f, 100.0f, true}, {true, true, 101.0f, 0.0f, 100.0f, false},
                        {false, true, 10.0f, 0.0f, 100.0f, false}, {true, false, 10.0f, 0.0f, 100.0f, false},
                        {true, true, 100.5f, 0.0f, 100.0f, true}};
  for (const View& v : views)
    EXPECT_EQ(GmChatLogKeepsView(v.full, v.shown, v.position, v.minimum, v.maximum), v.keeps) << v.position;
}
// A search address that would be cut opens nothing.
TEST(GmChatTest, WikiAddress) {
  struct Row {
    const wchar_t* argument;
    bool           ok;
    const wchar_t* address;
  };
  const std::wstring fits(253, L'a');   // "S:" + 253 = 255 characters
  const std::wstring cut(254, L'a');    // 256 characters: would be cut
  // A missing argument and an empty one both give the base address. The null address in the fourth
  // row stands for "S:" plus the 253 letters, which the last check puts together.
  const Row rows[] = {{nullptr, true, L"B20"}, {L"", true, L"B20"}, {L"fire storm", true, L"S:fire storm"},
                      {fits.c_str(), true, nullptr}, {cut.c_str(), false, L""}};
  for (const Row& r : rows) {
    wchar_t out[CHAT_URL_CHARS];
    // The "#" filling shows whether the refused address really leaves an empty string rather than
    // old contents.
    std::wmemset(out, L'#', CHAT_URL_CHARS);
    EXPECT_EQ(GmChatWikiAddress(r.argument, out), r.ok);
    EXPECT_EQ(std::wstring(out), r.address ? std::wstring(r.address) : L"S:" + fits);
  }
}
// Marks and warnings: comm types 3, 11 and 12 follow the mission's
// restriction while playing; the others and observers allow everything.
TEST(GmChatTest, MessageCheckMarksAndWarnings) {
  struct Row {
    uint32_t       tab;
    bool           observing, unrestricted;
    const wchar_t* message;
    bool           allowAll;
    uint32_t       flags;
    const char*    marks;
    uint32_t       warning;
  };
  const std::wstring long122(122, L'x');
  const std::string  cutMarks = std::string(121, '0') + "1";  // the 122nd is past the converted text
  // Flags 10 are 2 and 8 together: the control character is kept and so not marked, the accented
  // one becomes "#" and is, and warning 715 wins. The last row has 122 characters, of which 121
  // come back, so flag 1 is set without any warning text.
  const Row rows[] = {
      {0, false, false, L"h\u00E9", false, 8, "01", 714}, {0, false, true, L"h\u00E9", true, 0, "", 100298},
      {0, true, false, L"h\u00E9", true, 0, "", 100298},  {1, false, false, L"h\u00E9", true, 0, "", 100298},
      {2, false, false, L"h\u00E9", true, 0, "", 100298}, {3, false, false, L"\u00E9\u00E9", false, 8, "11", 714},
      {4, false, false, L"a\u00E9", false, 8, "01", 714}, {5, false, false, L"\u00E9", true, 0, "", 100298},
      {3, false, false, L"a\x01", false, 2, "", 715},      {0, false, false, L"\x01\u00E9", false, 10, "01", 715},
      {1, false, false, long122.c_str(), true, 1, cutMarks.c_str(), 100298},
  };
  for (const Row& r : rows) {
    CArray<uint32_t> marks;
    // Starts as true, so a false result has to be written by the call.
    bool             marked = true;
    // The 1 is the territory, which the converter double does not use.
    const uint32_t   flags  = GmChatCheckMessage(r.tab, r.message, r.observing, r.unrestricted, 1, &marks, &marked);
    EXPECT_EQ(g_lastAllowAll, r.allowAll) << r.tab;
    EXPECT_EQ(flags, r.flags) << r.tab;
    std::string got;
    for (uint32_t m : marks)
      got += (char)('0' + m);
    EXPECT_EQ(got, r.marks) << r.tab;
    EXPECT_EQ(marked, r.marks[0] != 0);
    EXPECT_EQ(GmChatWarningText(flags), r.warning) << r.tab;
  }
}
// Shift+1 into an empty edit selects tab 0 and its "!" is dropped; into a
// non-empty edit it types "!". A tab key whose press gives no character
// ends the capture on its release, so a later character is typed.
TEST(GmChatTest, ShiftTabKeyAndCharacterCapture) {
  struct Row {
    bool     empty;
    uint32_t key, modifiers, tab;
  };
  // Modifiers are tested as bits: 6 and 5 contain the 4 for shift and still select a tab, while 0
  // does not. Key 48 belongs to no tab and gives 6.
  const Row rows[] = {{true, 49, 4, 0},  {false, 49, 4, 6}, {true, 49, 0, 6}, {true, 49, 6, 0},
                      {true, 3, 4, 5},   {true, 53, 4, 1},  {true, 48, 4, 6}, {true, 52, 5, 4}};
  for (const Row& r : rows)
    EXPECT_EQ(GmChatShiftTabKey(r.empty, r.key, r.modifiers), r.tab) << r.key << " " << r.modifiers;

  // Arm remembers one key; the first character or that key's own release ends the capture,
  // whichever comes first.
  GmChatCharCapture c;
  EXPECT_FALSE(c.OnChar());  // nothing armed: typed
  c.Arm(49);
  EXPECT_TRUE(c.OnChar());   // the "!" of the same press: dropped
  EXPECT_FALSE(c.OnChar());  // the next one is typed
  // The character already ended the capture, so this release finds nothing to end.
  EXPECT_FALSE(c.OnKeyUp(49));
  c.Arm(49);
  EXPECT_FALSE(c.OnKeyUp(50));  // another key's release keeps it
  EXPECT_TRUE(c.Armed());
  EXPECT_TRUE(c.OnKeyUp(49));   // released without a character
  EXPECT_FALSE(c.Armed());
  EXPECT_FALSE(c.OnChar());     // a later character is not swallowed
}
TEST(GmChatTest, PlayerLines) {
  struct Row {
    uint32_t comm;
    bool     observing;
    uint32_t text;
  };
  // The observer's state changes the text for comm type 11 but not for comm type 1; 11 without
  // observing shares text 1643 with comm types 0 and 3.
  const Row rows[] = {{11, true, 1644}, {11, false, 1643}, {1, false, 36304}, {1, true, 36304},
                      {0, true, 1643},  {3, false, 1643}};
  for (const Row& r : rows)
    EXPECT_EQ(GmChatPlayerLineTextId(r.comm, r.observing), r.text) << r.comm << r.observing;
  EXPECT_FALSE(GmChatLogTakesCommType(7));
  // Samples on both sides of 7, including the first and the last comm type.
  for (uint32_t c : {0u, 6u, 8u, 14u})
    EXPECT_TRUE(GmChatLogTakesCommType(c));
  // A name that is given is returned as it is; a null one stays null even with a number beside it.
  EXPECT_EQ(std::wstring(GmChatPlayerLineName(L"Mia", 3)), L"Mia");
  EXPECT_EQ(GmChatPlayerLineName(nullptr, 77), nullptr);
}
}  // namespace
