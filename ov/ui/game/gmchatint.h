#pragma once
// The chat window's own rules, free of frames: tabs and comm types, the
// outgoing text, the message limit, the edit's colour and warning, the
// command words; and the editing of a chat line's decoded text (quoted
// paragraphs and template links). The window and the log apply them.

#include <cstdint>

#include "base/rtl/array.h"
#include "ov/chat/chatcli.h"  // CHAT_LOG_SIZE, CHAT_NAME_CHARS

static_assert(CHAT_LOG_SIZE == 512 && CHAT_NAME_CHARS == 20, "the log's lines and the whisper name edit's limit");
enum : uint32_t {
  CHAT_TABS            = 6,
  CHAT_COMM_TYPES      = 15,
  CHAT_MESSAGE_CHARS   = 121,  // the message edit's limit outside tab 5
  CHAT_FULL_TEXT_CHARS = 122,  // designator, name and comma, message
  CHAT_TAB_WHISPER     = 5,
  CHAT_TEXT_NONE       = 100298,
};

// Comm type of a tab (CHAT_COMM_TYPES for any other value).
uint32_t GmChatTabGetCommType(uint32_t tab);
// Tab of a hot key (CHAT_TABS for any other key).
uint32_t GmChatKeyGetTab(uint32_t key);
// Designator character of a comm type; 0 when it has none.
wchar_t  GmChatCommTypeDesignator(uint32_t commType);
// A message beginning with one of these goes out unchanged.
bool     GmChatIsLineMark(wchar_t c);

// The full text of a tab's message: the message itself when it begins with
// a mark, else the tab's designator in front ("\"name," in the whisper tab).
void     GmChatBuildTextFrom(uint32_t tab, const wchar_t* message, const wchar_t* name, CArray<wchar_t>* full);
// Whether anything but white space follows the full text's first character.
bool     GmChatHasContent(const wchar_t* full);
// The message edit's limit in a tab with a name of that length.
uint32_t GmChatMessageLimit(uint32_t tab, uint32_t nameChars);
// An inserted text fits when message and text stay within the limit.
bool     GmChatInsertFits(uint32_t tab, uint32_t messageChars, uint32_t nameChars, uint32_t textChars);

// Colour of the message edit's text.
uint32_t GmChatEditColor(uint32_t tab, const wchar_t* message, uint32_t failureFlags);
// Text id of the warning for the converter's failure flags (CHAT_TEXT_NONE).
uint32_t GmChatWarningText(uint32_t failureFlags);
// Colours of a line's text and of its names and links by comm type.
uint32_t GmChatGetTextColor(uint32_t commType);
uint32_t GmChatGetNameColor(uint32_t commType);

// Commands: the token after "/" looked up ASCII case-insensitively.
enum : uint32_t {
  CHAT_WORD_WIKI   = 0,
  CHAT_WORD_REPORT = 1,
  CHAT_WORD_HELP   = 2,
  CHAT_LOCAL_EXAMINE        = 1,
  CHAT_LOCAL_TOGGLE_EXAMINE = 2,
  CHAT_LOCAL_DUMP           = 4,
  CHAT_COMMAND_NONE = 0xFFFFFFFF,
};
// The word command of a line and its argument (after the token's spaces).
uint32_t GmChatLookupWord(const wchar_t* line, const wchar_t** argument);
// The game master's local command of a line and its argument.
uint32_t GmChatLookupLocal(const wchar_t* line, const wchar_t** argument);

// A name taken from another player's text for the name edit: up to the
// first word that begins with "(" or "[", cut to the edit's 20 characters.
void     GmChatWhisperName(const wchar_t* text, wchar_t out[CHAT_NAME_CHARS + 1]);

// ---- a line's decoded text ----
enum : uint32_t { CHAT_LINK_CHARS = 128 };
struct GmChatLink {
  uint32_t id;                           // 2 upward within the line
  uint32_t templateType;                 // 0 skill, 1 equipment
  wchar_t  code[CHAT_LINK_CHARS + 1];    // a longer code is no template code
  wchar_t  name[CHAT_LINK_CHARS + 1];    // as censored, cut to the bound
};
// What the line asks of its neighbours while editing its text.
struct GmChatLineEnv {
  void* ctx;
  // The template type of a code; above 1 for no template code.
  uint32_t (*templateType)(void* ctx, const wchar_t* code);
  // Censors a piece of player-written text in place (may drop or lengthen
  // words; not terminated); true when the whole line is to be suppressed.
  bool (*censor)(void* ctx, CArray<wchar_t>* text);
  // The decoded disclaimer of a template type (empty while not decoded).
  const wchar_t* (*disclaimer)(void* ctx, uint32_t templateType);
};
// Edits a line's decoded text (terminated) after its first "<quote>": quotes
// the paragraphs of comm type 11, builds the template links of every comm
// type but 3 and 12, and censors each player-written piece before its
// length is written, so no player text can be read as markup. A suppressed
// piece empties the whole text.
void GmChatLineEditText(uint32_t commType, CArray<wchar_t>* text, const GmChatLineEnv& env, CArray<GmChatLink>* links);

// ---- tabs and display states ----
// The tab control's pages in the order they are added: {page code, flags
// (1: not while observing, 2: only with a guild), caption, observer caption}.
struct GmChatTabRow {
  uint32_t page;
  uint32_t flags;
  uint32_t caption;
  uint32_t observerCaption;  // CHAT_TEXT_NONE: the caption
};
extern const GmChatTabRow kGmChatTabRows[CHAT_TABS];
// Bit t set: page t is enabled.
uint32_t GmChatTabEnabledMask(bool observing, bool inGuild);
// The tab when enabled, else the lowest enabled one; CHAT_TABS for none.
uint32_t GmChatChooseTab(uint32_t tab, uint32_t enabledMask);

enum : uint32_t {
  CHAT_STATE_COLLAPSED = 0,
  CHAT_STATE_FULL      = 1,
  CHAT_STATE_TYPING    = 2,
  CHAT_STATE_NONE      = 3,  // before the first state is set
};
// Events that move the display state.
enum GmChatEvent : uint32_t {
  CHAT_EVENT_SWITCH_BUTTON,  // toggles 0 and 1 (3 becomes 1)
  CHAT_EVENT_OPEN_FULL,      // window message 73: 0 becomes 1
  CHAT_EVENT_OPEN_TYPING,    // window message 74: 0 becomes 2
  CHAT_EVENT_COLLAPSE,       // window message 70
  CHAT_EVENT_ESCAPE,         // Escape, or Enter after sending: 2 becomes 0
  CHAT_EVENT_TYPE,           // tab key, key command 192, a whisper: 0 becomes 2
  CHAT_EVENT_INSERT,         // inserted text: 0 becomes 1
};
uint32_t GmChatNextState(uint32_t state, GmChatEvent event);

// What a change of state and tab does to the window.
struct GmChatStatePlan {
  bool           showFilters, showMessage, showName, showTabs;
  bool           logFull;         // log message 70's data
  bool           compact;         // the compact state procedure, else the full one
  const wchar_t* form;            // "" matches no form
  uint32_t       placeholder;     // message edit's placeholder, CHAT_TEXT_NONE for none
  bool           storeState;      // value preference 1
  bool           storeTab;        // value preference 2
  bool           selectPage;      // the tab changed
};
// False when nothing changes (both equal the current ones).
bool GmChatPlanState(uint32_t curState, uint32_t curTab, uint32_t state, uint32_t tab, bool outpostHint,
                     GmChatStatePlan* plan);

// Marks of the characters the converter changed: one word per character
// of the message, 1 where it differs from the converted text or lies past
// its end; false (and no marks) when none differs.
bool GmChatMarkChanged(const wchar_t* message, const wchar_t* converted, CArray<uint32_t>* marks);

// ---- the log's lines ----
enum : uint32_t { CHAT_LINE_NONE = 0xFFFFFFFF };
constexpr float kGmChatLineShowSeconds = 18.5f;
constexpr float kGmChatLineFadeSeconds = 2.5f;

// One line of the log: its own text, comm type and time, from which it is
// rebuilt (time stamps on or off), and its display state.
struct GmChatLogLine {
  CArray<wchar_t> text;  // coded text, terminated
  uint32_t        commType = 3;
  uint64_t        time     = 0;
  bool            expired  = false;
  bool            hidden   = false;  // empty after editing
};

// The log's 512 lines in creation order, the oldest recycled first.
class GmChatLogLines {
 public:
  struct Added {
    uint32_t code;       // the line's child code
    bool     recycled;   // the oldest line's frame was reused
  };
  Added    Add(uint32_t commType, const wchar_t* text, uint64_t time, bool fromHistory);
  uint32_t Count() const { return m_count; }
  // The code of the i-th line from the oldest; CHAT_LINE_NONE past the end.
  uint32_t CodeAt(uint32_t i) const;
  // The oldest line (the next to be recycled); CHAT_LINE_NONE when empty.
  uint32_t Oldest() const { return m_count ? CodeAt(0) : CHAT_LINE_NONE; }
  GmChatLogLine*       Line(uint32_t code);  // null for an unknown code
  const GmChatLogLine* Line(uint32_t code) const;

 private:
  GmChatLogLine m_lines[CHAT_LOG_SIZE];
  uint32_t      m_count = 0;
  uint32_t      m_first = 0;  // code of the oldest line once all exist
};

// A scrolled-up full log keeps its visible lines in place when the oldest
// line's frame is reused: the position moves back by that line's height.
bool  GmChatLogKeepsView(bool full, bool recycledShown, float position, float minimum, float maximum);
// Opacity of a line whose display time ran out the seconds ago (compact).
float GmChatLineFadeOpacity(float secondsSinceExpired);
// Whether a line is shown: in the full state every line, else the lines
// not expired; never an empty one, nor one of a filtered comm type.
bool  GmChatLineShown(const GmChatLogLine& line, bool full, bool filtered);

// The address the "wiki" word opens: the search address of the argument,
// or the base address of web page 20 without one. False (and nothing to
// open, logged) when the search address would not fit whole.
enum : uint32_t { CHAT_URL_CHARS = 256 };
bool GmChatWikiAddress(const wchar_t* argument, wchar_t out[CHAT_URL_CHARS]);

// Checks a typed message (without designator) with the chat text
// converter: everything is allowed except in comm types 3, 11 and 12 while
// not observing, where the mission decides (unrestricted). Returns the
// failure flags; marks get the characters the converter changed (see
// GmChatMarkChanged), *marked whether any.
uint32_t GmChatCheckMessage(uint32_t tab, const wchar_t* message, bool observing, bool unrestricted,
                            uint32_t territory, CArray<uint32_t>* marks, bool* marked);

// ---- Shift and a tab key in an empty edit ----
enum : uint32_t { CHAT_MOD_SHIFT = 4 };
// The tab a key selects in an edit (Shift held, the edit empty, a tab hot
// key); CHAT_TABS when the key is typed as usual.
uint32_t GmChatShiftTabKey(bool editEmpty, uint32_t key, uint32_t modifiers);
// The capture of the character the same press produces (the designator):
// armed with the key, it drops the next character and ends; it also ends
// when that key is released without giving one, so it never swallows a
// later character.
class GmChatCharCapture {
 public:
  void Arm(uint32_t key) { m_key = key; }
  bool Armed() const { return m_key != kNone; }
  // A character arrived: true when it is dropped.
  bool OnChar() {
    const bool drop = Armed();
    m_key = kNone;
    return drop;
  }
  // A key was released: true when the capture ended with it.
  bool OnKeyUp(uint32_t key) {
    if (!Armed() || key != m_key)
      return false;
    m_key = kNone;
    return true;
  }

 private:
  static constexpr uint32_t kNone = 0xFFFFFFFF;
  uint32_t m_key = kNone;
};

// ---- the log's chat UI messages ----
// Comm type 7's texts are shown by the game view elsewhere.
inline bool GmChatLogTakesCommType(uint32_t commType) { return commType != 7; }
// A player's line: text 1644 for comm type 11 while observing, 36304 for
// comm type 1, else 1643. A player the character client does not know has
// no name: null (logged), and the line names them with text 704 instead of
// passing a null name.
enum : uint32_t { GM_CHAT_TEXT_NO_NAME = 704 };
uint32_t       GmChatPlayerLineTextId(uint32_t commType, bool observing);
const wchar_t* GmChatPlayerLineName(const wchar_t* knownName, uint32_t playerId);
