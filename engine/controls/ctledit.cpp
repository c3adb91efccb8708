// The edit control: a wide-character text with a cursor and a selection,
// filtered by the style bits, bounded by a maximum count, edited with the
// keys, the mouse and the clipboard, reporting changes to its parent.
#include <cmath>
#include <initializer_list>

#include "base/os/ime.h"
#include "base/os/input.h"
#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/str.h"
#include "base/services/chars.h"
#include "base/services/clipboard.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctlcaption.h"
#include "engine/controls/ctledit.h"
#include "engine/event/event.h"
#include "engine/gr/gr.h"

namespace {

enum : uint32_t {
  KEY_CAPS_LOCK = 5,
  KEY_ESCAPE = 9,
  KEY_BACKSPACE = 18,
  KEY_DELETE = 19,
  KEY_ENTER = 20,
  KEY_TAB = 22,
  KEY_END = 23,
  KEY_HOME = 24,
  KEY_PAGE_DOWN = 26,
  KEY_PAGE_UP = 27,
  KEY_DOWN = 28,
  KEY_LEFT = 29,
  KEY_RIGHT = 30,
  KEY_UP = 31,
  KEY_A = 65,
  KEY_C = 67,
  KEY_V = 86,
  KEY_X = 88,
  KEY_PAD_ENTER = 105,
  MOD_ALT = 1,
  MOD_CTRL = 2,
  MOD_SHIFT = 4,
  // The styles that can refuse a character. The two case styles are left out because they change a
  // character without refusing it.
  FILTER_STYLES = CTL_EDIT_STYLE_ALPHA | CTL_EDIT_STYLE_MULTIWORD | CTL_EDIT_STYLE_NO_NEWLINE |
                  CTL_EDIT_STYLE_NO_WHITESPACE | CTL_EDIT_STYLE_NUMERIC,
  EDIT_TEXT_LAYER = CTLTEXT_LAYER,
  // Child codes. The scroll bar is made once for a multi-line edit; the other three are made when
  // first needed.
  CHILD_SCROLL = 0,
  CHILD_CANDIDATES = 1,
  CHILD_READING = 2,
  CHILD_CAPS = 3,
};

// How much LimitStep filters again. NONE serves deletions and compositions, CASE serves a typed
// character that went through Filter already but may change what its neighbours should be, and ALL
// serves pasted or set text that has not been filtered yet.
enum Refilter { REFILTER_NONE, REFILTER_CASE, REFILTER_ALL };

// The focused edit of the program: input-method events go to it alone.
FrameId s_focusedEdit;

// The terminating 0 is not white, so the end of the text does not count as a following space in
// Filter.
bool IsWhite(uint32_t ch) { return (ch >= 9 && ch <= 13) || ch == 32; }
// Characters beyond 16 bits take two units, a high one and then a low one. The tests keep typing,
// pasting and cutting from leaving half a pair.
bool IsHighSurrogate(uint32_t ch) { return ch >= 0xD800 && ch <= 0xDBFF; }
bool IsLowSurrogate(uint32_t ch) { return ch >= 0xDC00 && ch <= 0xDFFF; }

// The character to store, or 0 when refused.
wchar_t Filter(uint32_t styles, wchar_t ch, wchar_t prev, wchar_t next) {
  bool multiLine = (styles & CTL_EDIT_STYLE_MULTILINE) != 0;
  // A control character turns into a space, not into nothing, so a pasted tab still parts two
  // words. The whitespace rules below then judge that space like any other.
  if ((ch < 32 || ch == 127) && !(multiLine && ch == 10))
    ch = 32;
  uint32_t caseBits = styles & (CTL_EDIT_STYLE_LOWER | CTL_EDIT_STYLE_UPPER);
  // Case is changed for the letters a to z only; other letters pass as they are.
  bool     lowerCh = ch >= 'a' && ch <= 'z', upperCh = ch >= 'A' && ch <= 'Z';
  if (caseBits == CTL_EDIT_STYLE_LOWER && upperCh)
    ch = (wchar_t)(ch + 32);
  else if (caseBits == CTL_EDIT_STYLE_UPPER && lowerCh)
    ch = (wchar_t)(ch - 32);
  else if (caseBits == (CTL_EDIT_STYLE_LOWER | CTL_EDIT_STYLE_UPPER)) {
    // Both case bits together capitalise words: "hELLO wORLD" becomes "Hello World". The previous
    // character must be the one already stored, which is why LimitStep passes the last character
    // it kept.
    bool start = !prev || IsWhite(prev);
    if (start && lowerCh)
      ch = (wchar_t)(ch - 32);
    else if (!start && upperCh)
      ch = (wchar_t)(ch + 32);
  }
  if (!(styles & FILTER_STYLES))
    return ch;
  if ((styles & CTL_EDIT_STYLE_NO_NEWLINE) && ch == 10)
    return 0;
  if ((styles & CTL_EDIT_STYLE_NO_WHITESPACE) && IsWhite(ch))
    return 0;
  // Whitespace is kept between words only. Of two spaces in "a  b" the first is refused because a
  // space follows, and the second is kept. A space at the very end passes, since the user may be
  // about to type the next word; the text getters cut it. Returning here also spares the space the
  // letter and digit tests below.
  if ((styles & CTL_EDIT_STYLE_MULTIWORD) && IsWhite(ch)) {
    if (!prev || IsWhite(prev) || IsWhite(next))
      return 0;
    return 32;
  }
  // Letters and digits are tested one after the other, so with both styles either kind is
  // accepted; with one of them the rest is refused.
  if (!(styles & (CTL_EDIT_STYLE_ALPHA | CTL_EDIT_STYLE_NUMERIC)))
    return ch;
  if ((styles & CTL_EDIT_STYLE_NUMERIC) && ch >= '0' && ch <= '9')
    return ch;
  if ((styles & CTL_EDIT_STYLE_ALPHA) && CharIsLetter(ch))
    return ch;
  return 0;
}

// OnComposition reads the input method's array through this type, so the order and size of the
// fields must match what the record carries.
struct Clause {
  uint32_t min, max, attribute;
};

void DeviceCommand(uint32_t command) { GrDeviceCommand(nullptr, command, 0, 0); }

void RecordImeState(uint32_t mode, uint32_t state) {
  OsInputRecord record = {};
  record.a = mode;
  record.b = state;
  EventSetImeState(&record);
}

// A visual line of a multi-line edit: character range in the display text
// and its top and bottom in the layout, y growing downward as negative
// values from 0.
struct VisualLine {
  // consumed also counts characters that are not drawn, such as the line break. For "ab" and a
  // break the first line has start 0, drawn 2 and consumed 3, and the next line starts at 3.
  uint32_t start, drawn, consumed;
  float    top, bottom;
};
// A view of a multi-line edit: the start of its first line, where Page Down
// and Page Up put the cursor, and the end of its last line.
struct ViewRange {
  // Positions are character indices, not line numbers, so a view can be found again by LineAt
  // after a new layout has moved the line breaks.
  uint32_t start, min, max;
};
// The drawn part of a line, end excluded.
struct Span {
  uint32_t start, end;
};

// The state of one edit, created and deleted by CtlEditProc. Input changes text, cursor and
// anchor, then invalidates; the content pass turns them into scroll positions, lines and
// rectangles. The text keeps its terminating 0 at all times, and cursor and anchor are positions
// from 0 to Length().
struct CtlEdit {
  // The terminator is there from the start; without it Length() would wrap around below zero.
  explicit CtlEdit(FrameId id, bool multi) : frame(id), multiLine(multi) { text.Add(0); }

  FrameId           frame;
  bool              multiLine;
  // The moving end of the selection. Anchor is the fixed end and may lie on either side; when both
  // are equal nothing is selected.
  uint32_t          cursor = 0;
  uint32_t          anchor = 0;
  CArray<Clause>    clauses{21};
  bool              composing = false;
  bool              imeOpen = false;
  bool              caretInClause = false;
  // While this is not 0, compositions are accepted and the left side of the edit is reserved for
  // the indicator.
  uint32_t          imeLanguage = 0;
  uint32_t          imeMode = 0;
  // Set by the content pass and used again when the edit is arranged, so the candidate and reading
  // windows can be placed without drawing.
  FramePoint        candidatePos = {0, 0};
  // Frame x of the text's first character on a single line; negative once the text is scrolled to
  // the left.
  float             scrollX = 0;
  // Counts the terminator: a maximum of 10 leaves room for 9 characters.
  uint32_t          maxCharCount = 0xFFFF;
  bool              readOnly = false;
  CArray<wchar_t>   text{128};
  CtlCaption        hint;
  // One value per character of the text; 0 draws nothing.
  CArray<uint32_t>  highlights{64};
  FramePoint        dragPoint = {0, 0};
  // The indicator's frame stays after fading out, so this flag, not the child's existence, says
  // whether it is visible.
  bool              capsShown = false;
  // The multi-line view, recomputed by every content pass; keys, the wheel
  // and the scroll bar only pick one of its ranges.
  CArray<VisualLine> lines{32};
  // The current view and the four it can change to. The content pass works them out in advance
  // because the key and wheel handlers have no layout of their own.
  ViewRange         shown = {}, lineUpView = {}, lineDownView = {}, pageUpView = {}, pageDownView = {};
  Span              cursorLine = {}, lineAbove = {}, lineBelow = {};
  // First line wanted by the scroll bar, or -1. The next content pass takes it and resets it.
  int32_t           requestedLine = -1;
  // The x that Up and Down aim for, from the left of the text rectangle. It outlives short lines:
  // going through one does not lose the column.
  float             goalX = 0;
  // Asks the next content pass to take goalX from the cursor, because the cursor's x is known only
  // after the layout.
  bool              updateGoalX = false;
  bool              followCursor = false;  // bring the cursor's line into view
  MathRect          textRect = {};
  // Indices into lines, both included.
  uint32_t          firstLine = 0, lastLine = 0;
  float             lineOffset = 0;  // frame y of the layout's 0

  uint32_t Styles() const { return FrameTestStyles(frame, 0xFFFFFFFF); }
  uint32_t Length() const { return text.Count() - 1; }
  uint32_t SelMin() const { return cursor < anchor ? cursor : anchor; }
  uint32_t SelMax() const { return cursor < anchor ? anchor : cursor; }
  uint32_t SelLength() const { return SelMax() - SelMin(); }
  // How many characters fit once the selection is replaced. With a maximum of 10, "abcd" and two
  // characters selected it is 10 + 2 - 5 = 7: two stay, seven come, and the terminator makes ten.
  // Signed, so an overfull text would give a negative number and not a huge one.
  int64_t  Room() const { return (int64_t)maxCharCount + SelLength() - text.Count(); }
  bool     HasFocus() const { return s_focusedEdit == frame; }
  // A composition hides the hint even while its text is still empty.
  const wchar_t* ShownHint() const { return Length() == 0 && !composing ? hint.Shown() : nullptr; }

  void CheckInvariants() const {
    ASSERTMSG(text.Count() >= 1 && text[text.Count() - 1] == 0, "m_text.Count() >= 1");
    ASSERTMSG(text.Count() <= maxCharCount, "m_text.Count() <= m_maxCharCount");
    for (const Clause& clause : clauses)
      ASSERTMSG(clause.min <= clause.max && clause.max <= Length(), "clause.max <= length");
    ASSERTMSG(cursor < text.Count() && anchor < text.Count(), "cursor < m_text.Count()");
    ASSERTMSG(SelLength() < text.Count(), "selLength < m_text.Count()");
  }

  // Takes the ends in either order and leaves cursor and anchor together at the lower one, so the
  // selection is gone even when nothing was removed.
  void DeleteRange(uint32_t a, uint32_t b) {
    uint32_t lo = a < b ? a : b, hi = a < b ? b : a;
    ASSERTMSG(hi <= Length(), "clip.max <= length");
    if (hi > lo)
      text.Remove(lo, hi - lo);
    cursor = anchor = lo;
  }
  void DeleteSelection() { DeleteRange(cursor, anchor); }

  // Checks neither the maximum nor the selection: callers measure Room(), delete the selection and
  // then insert. Cursor and anchor both end up behind the new characters.
  void Insert(const wchar_t* chars, uint32_t count) {
    ASSERTMSG(cursor <= Length(), "index <= sourceLen");
    wchar_t* at = text.InsertNew(cursor, count);
    for (uint32_t i = 0; i < count; ++i)
      at[i] = chars[i];
    cursor += count;
    anchor = cursor;
  }

  // Refilters, cuts to the maximum count and clamps the indices.
  void LimitStep(Refilter refilter) {
    uint32_t styles = Styles();
    // A running composition keeps the characters the input method brought. The neighbour-dependent
    // styles need the whole text again: with both case styles, a space typed into "Helloworld"
    // starts a word, and the second half must become "World".
    if (!composing && refilter != REFILTER_NONE &&
        (refilter == REFILTER_ALL ||
         (styles & (CTL_EDIT_STYLE_MULTIWORD | CTL_EDIT_STYLE_LOWER | CTL_EDIT_STYLE_UPPER)))) {
      uint32_t length = Length(), out = 0, newCursor = cursor, newAnchor = anchor;
      wchar_t  last = 0;
      // Filters in place. The write position never passes the read position, so the next character
      // is still the old one when it is looked at; for the last character it is the terminator.
      for (uint32_t i = 0; i < length; ++i) {
        wchar_t ch = Filter(styles, text[i], last, text[i + 1]);
        // A refused character in front of an index pulls it back by one. In "a  b" with the cursor
        // at 3, before the b, one space goes and the cursor lands on 2, still before the b.
        if (!ch) {
          if (i < cursor)
            --newCursor;
          if (i < anchor)
            --newAnchor;
          continue;
        }
        text[out++] = last = ch;
      }
      text[out] = 0;
      text.SetCount(out + 1);
      cursor = newCursor;
      anchor = newAnchor;
    }
    // A composition is held to the maximum as well: the text never grows
    // past it, whatever the input method brings.
    if (text.Count() > maxCharCount) {
      // Cut before a surrogate pair rather than through it: a lone high
      // surrogate would go on into names and chat lines.
      uint32_t length = maxCharCount - 1;
      // With a maximum of 5, three letters and a pair, the cut would fall at 4, between the
      // halves; it moves to 3 and both halves go.
      if (length && IsHighSurrogate(text[length - 1]))
        --length;
      text[length] = 0;
      text.SetCount(length + 1);
    }
    // The cut can leave cursor and anchor behind the new end, and later code indexes the text with
    // them.
    if (cursor > Length())
      cursor = Length();
    if (anchor > Length())
      anchor = Length();
    ClampClauses();
    // The text goes first, so that the selection told next refers to characters the input method
    // already has.
    TellText();
    TellSelection();
  }

  // Keeps the clauses inside the text. At length 4, the range 2 to 7 becomes 2 to 4 and 5 to 7
  // becomes the empty range 4 to 4; a range whose start lies behind its end is dropped. The
  // survivors are packed in place.
  void ClampClauses() {
    uint32_t out = 0;
    for (uint32_t i = 0; i < clauses.Count(); ++i) {
      Clause clause = clauses[i];
      if (clause.min > clause.max)
        continue;
      if (clause.max > Length())
        clause.max = Length();
      if (clause.min > clause.max)
        clause.min = clause.max;
      clauses[out++] = clause;
    }
    clauses.SetCount(out);
  }

  // The input method serves one edit at a time, so an edit without the focus must not overwrite
  // its text or selection.
  bool ImeTold() const { return HasFocus() && (Styles() & CTL_EDIT_STYLE_ENABLE_IME); }

  void TellSelection() const {
    if (ImeTold())
      ImeSetSelection((int32_t)cursor, (int32_t)cursor, (int32_t)anchor);
  }
  void TellText() const {
    if (!ImeTold())
      return;
    // Copied into 16-bit units, whatever the width of wchar_t. The terminator is part of the text
    // and is sent and counted too.
    CArray<uint16_t> units;
    for (wchar_t ch : text)
      units.Add((uint16_t)ch);
    ImeSetText(units.Ptr(), units.Count());
  }
  // Typing, pasting and the like first complete a composition in progress.
  void CompleteComposition() const {
    // The composing flag is left alone here; the composition record that ends the composition
    // clears it.
    if (HasFocus() && imeOpen && composing)
      DeviceCommand(IME_CMD_COMPLETE_COMPOSITION);
  }
  void ImeStart() {
    if (!(Styles() & CTL_EDIT_STYLE_ENABLE_IME))
      return;
    // Enabling and the state record happen once per opening, but the text and selection are told
    // on each call.
    if (!imeOpen) {
      imeOpen = true;
      DeviceCommand(IME_CMD_ENABLE);
      RecordImeState(imeMode, 5);
    }
    TellText();
    TellSelection();
  }
  // True when the input method was open. The candidate and reading windows
  // go with it (with the edit itself when it is being destroyed).
  bool ImeEnd(bool destroying) {
    // The result lets OnFocus report a change, since ending a composition may leave text that the
    // parent has not been told about.
    if (!imeOpen)
      return false;
    if (composing) {
      DeviceCommand(IME_CMD_CANCEL_COMPOSITION);
      composing = false;
      clauses.SetCount(0);
    }
    if (FrameId candidates = destroying ? 0 : FrameGetChild(frame, CHILD_CANDIDATES))
      FrameDestroy(candidates);
    DeviceCommand(IME_CMD_CLOSE_CANDIDATES);
    if (FrameId reading = destroying ? 0 : FrameGetChild(frame, CHILD_READING))
      FrameDestroy(reading);
    imeOpen = false;
    DeviceCommand(IME_CMD_DISABLE);
    RecordImeState(imeMode, 0);
    return true;
  }

  // The layout is invalidated as well because the measured size depends on the shown text.
  void Invalidate() {
    FrameInvalidate(frame);
    FrameInvalidateLayout(frame);
  }

  // The hint while it is shown, else the selected characters; false when
  // nothing went to the clipboard.
  bool Copy() {
    // A password does not reach the clipboard. The false result stops the cut in OnKey too, so a
    // password cannot be cut either.
    if (Styles() & CTL_EDIT_STYLE_PASSWORD)
      return false;
    if (const wchar_t* shown = ShownHint()) {
      ClipboardSetText(shown);
      return true;
    }
    if (!SelLength())
      return false;
    CArray<wchar_t> copy;
    copy.Add(SelLength(), text.Ptr() + SelMin());
    copy.Add(0);
    ClipboardSetText(copy.Ptr());
    return true;
  }

  // True when anything changed.
  bool Paste() {
    if (readOnly || (Styles() & CTL_EDIT_STYLE_NO_PASTE))
      return false;
    int64_t room = Room();
    if (room <= 0)
      return false;
    CArray<wchar_t> clip;
    ClipboardGetText((unsigned)(room + 1), &clip);
    uint32_t count = 0;
    // Counts up to the first 0 or the end of the buffer, so the clipboard text need not be
    // terminated.
    while (count < clip.Count() && clip[count])
      ++count;
    if (count > room)
      count = (uint32_t)room;
    // A pair cut by the room is not taken in halves.
    if (count && IsHighSurrogate(clip[count - 1]))
      --count;
    CompleteComposition();
    DeleteSelection();
    // Room() guarantees this: count is at most the maximum less what remains after the selection
    // is deleted, terminator included.
    ASSERTMSG(Length() + count < maxCharCount, "(sourceLen + insertLen) < maxCharCount");
    Insert(clip.Ptr(), count);
    // The clipboard text went in raw; this pass filters it together with the old text, because
    // word starts and double spaces may lie on the seam.
    LimitStep(REFILTER_ALL);
    return true;
  }

  // Index of a point: the nearest character boundary of its line; 0 while
  // the hint is shown. A point below a multi-line edit's last shown line
  // leaves the cursor where it is.
  bool PlaceCursor(FramePoint point) {
    if (ShownHint()) {
      cursor = 0;
      return true;
    }
    if (multiLine) {
      // Lines run from top to bottom while y grows upward, so the first line whose bottom is not
      // above the point holds it. A point above the first shown line also lands on that line.
      for (uint32_t i = firstLine; i <= lastLine && i < lines.Count(); ++i)
        if (lines[i].bottom + lineOffset <= point.y) {
          cursor = HitLine(lines[i], point.x - textRect.x0);
          updateGoalX = true;
          return true;
        }
      return true;
    }
    // Subtracting the scroll position turns the frame's x into an x in the text.
    return PlaceInRange(0, Length(), point.x - scrollX);
  }

  // The character of a visual line nearest to x. The lines may be older
  // than the text: the range is bounded by it.
  uint32_t HitLine(const VisualLine& line, float x) {
    uint32_t length = Length();
    uint32_t start = line.start < length ? line.start : length;
    uint32_t end = line.start + line.drawn < length ? line.start + line.drawn : length;
    PlaceInRange(start, end, x);
    return cursor;
  }

  // Measures longer and longer prefixes from the line's start. With boundaries at 0, 10 and 20 and
  // x at 14, the distances are 14, 4 and 6, so the cursor goes to the boundary at 10. At equal
  // distance the earlier boundary stays.
  bool PlaceInRange(uint32_t lineStart, uint32_t lineEnd, float x) {
    if (x <= 0) {
      cursor = lineStart;
      return true;
    }
    uint32_t best = lineStart;
    float    bestDistance = x;
    MathRect rect = {0, 0, 1e6f, 1e6f};
    for (uint32_t i = lineStart + 1; i <= lineEnd; ++i) {
      float width = ShownWidth(lineStart, i - lineStart, rect);
      float d = width > x ? width - x : x - width;
      if (d < bestDistance) {
        bestDistance = d;
        best = i;
      }
      // Prefixes get wider, so once one has passed x the later ones are farther away.
      if (width > x)
        break;
    }
    cursor = best;
    return true;
  }

  float ShownWidth(uint32_t start, uint32_t count, const MathRect& rect) {
    // Measured as stars, one per character, so that a click lands where the stars are drawn and
    // not where the hidden letters would be.
    if (Styles() & CTL_EDIT_STYLE_PASSWORD) {
      CArray<wchar_t> stars;
      for (uint32_t i = 0; i < count; ++i)
        stars.Add(L'*');
      return FrameMeasureText(frame, stars.Ptr(), count, rect, FRAME_TEXT_SINGLE_LINE, FRAME_TEXT_STYLE_DEFAULT, 0,
                              nullptr)
          .x;
    }
    return FrameMeasureText(frame, text.Ptr() + start, count, rect, FRAME_TEXT_SINGLE_LINE,
                            FRAME_TEXT_STYLE_DEFAULT, 0, nullptr)
        .x;
  }

  // The text as shown: the hint, stars for a password, or the text.
  const wchar_t* Shown(CArray<wchar_t>* stars) {
    // The result points into the hint, the text or the caller's buffer, so it holds only until one
    // of them changes, and stars must outlive it. Stars match the text in length, which keeps the
    // indices valid.
    if (const wchar_t* shown = ShownHint())
      return shown;
    if (!(Styles() & CTL_EDIT_STYLE_PASSWORD))
      return text.Ptr();
    stars->SetCount(0);
    for (uint32_t i = 0; i < Length(); ++i)
      stars->Add(L'*');
    stars->Add(0);
    return stars->Ptr();
  }
};

// The frame's parameter slot holds the record from creation until destruction.
CtlEdit* Instance(const FrameMsgHdr* hdr) { return reinterpret_cast<CtlEdit*>(*hdr->param); }
// Some messages carry a plain number in the data pointer itself.
uint32_t Value(const void* data) { return (uint32_t)reinterpret_cast<uintptr_t>(data); }

// Start of the word reached from i going left.
uint32_t WordStart(const CtlEdit* edit, uint32_t i) {
  // Whitespace to the left is passed first, then the word: in "one two " the end at 8 leads to 4.
  if (i > 0)
    while (i > 0 && IsWhite(edit->text[i - 1]))
      --i;
  while (i > 0 && !IsWhite(edit->text[i - 1]))
    --i;
  return i;
}

// Start of the next word from i, or the end.
uint32_t NextWordStart(const CtlEdit* edit, uint32_t i) {
  uint32_t length = edit->Length();
  while (i < length && !IsWhite(edit->text[i]))
    ++i;
  while (i < length && IsWhite(edit->text[i]))
    ++i;
  return i;
}

// Notifies the parent; false when the edit is gone afterwards.
bool Notify(FrameId frameId, uint32_t notifyId) {
  // The parent may destroy the frame while it handles this, which also deletes the record. After
  // false a caller must not touch its edit pointer again.
  FrameNotify(frameId, notifyId, 0, nullptr);
  return FrameIsValid(frameId);
}

// Notifies a change and redraws; false when the edit is gone.
bool Changed(CtlEdit* edit) {
  // Copied first, because the record may be deleted by the time the frame is checked.
  FrameId frameId = edit->frame;
  if (!Notify(frameId, CTL_EDIT_NOTIFY_CHANGED))
    return false;
  edit->Invalidate();
  return true;
}

// A password edit tells the player when Caps Lock is on, if a subclass
// answers what to show.
void CapsFadeOut(CtlEdit* edit) {
  FrameId child = FrameGetChild(edit->frame, CHILD_CAPS);
  // Fades only from the visible state, so repeated calls, such as one per typed character, do not
  // restart the fade. The child is kept for the next time.
  if (child && edit->capsShown)
    FrameFadeOpacity(child, 1, 0, 0.15f, 0);
  edit->capsShown = false;
}

void CapsCheck(CtlEdit* edit) {
  FrameId frameId = edit->frame;
  if (!(edit->Styles() & CTL_EDIT_STYLE_PASSWORD))
    return;
  if (!FrameIsKeyToggled(KEY_CAPS_LOCK)) {
    CapsFadeOut(edit);
    return;
  }
  FrameId child = FrameGetChild(frameId, CHILD_CAPS);
  if (!child) {
    // The child is made on first need. An answer without a create parameter means no indicator,
    // and the question is asked again at the next check. The subclass may destroy the edit while
    // answering.
    CtlEditCapsIndicator answer = {0, nullptr};
    FrameSendMessage(frameId, CTL_EDIT_MSG_CAPS_INDICATOR, nullptr, &answer);
    if (!FrameIsValid(frameId) || !answer.createParam)
      return;
    child = FrameCreate(frameId, 0x120, CHILD_CAPS, CtlTextProc, answer.createParam, nullptr);
    if (answer.proc)
      FrameSubclass(child, answer.proc, 0);
    // Starts invisible, so that the fade below begins from nothing.
    FrameSetOpacity(child, 0);
  }
  if (!edit->capsShown)
    FrameFadeOpacity(child, 0, 1, 0.15f, 0);
  edit->capsShown = true;
}

// Returns 1 when the message ends with the edit.
int OnChar(CtlEdit* edit, const FrameCharRecord* rec) {
  CapsFadeOut(edit);
  if (edit->readOnly)
    return 0;
  int64_t room = edit->Room();
  wchar_t typed = (wchar_t)rec->ch;
  // The high half of a pair needs room for the low half.
  if (room <= 0 || (IsHighSurrogate(typed) && room < 2))
    return 0;
  // The typed character replaces the selection, so its neighbours are the characters on either
  // side of the selection, not of the cursor. At the start of the text 0 stands for no neighbour.
  wchar_t prev = edit->SelMin() ? edit->text[edit->SelMin() - 1] : 0;
  // The low half stays with its high half: alone it is refused.
  if (IsLowSurrogate(typed) && !IsHighSurrogate(prev))
    return 0;
  wchar_t next = edit->text[edit->SelMax()];
  wchar_t ch = Filter(edit->Styles(), typed, prev, next);
  // The refusals so far come before any change, so a refused character leaves the selected text in
  // place.
  if (!ch)
    return 0;
  edit->CompleteComposition();
  edit->DeleteSelection();
  ASSERTMSG(edit->Length() + 1 < edit->maxCharCount, "(sourceLen + 1) < maxCharCount");
  edit->Insert(&ch, 1);
  // Both flags wait for the multi-line content pass, which scrolls to the cursor's line and reads
  // its new x.
  edit->followCursor = edit->updateGoalX = true;
  edit->LimitStep(REFILTER_CASE);
  return Changed(edit) ? 0 : 1;
}

// The keys a multi-line edit handles itself, whatever modifiers are held
// except where Ctrl is named. True when handled; *gone when the edit is gone.
bool OnMultiLineKey(CtlEdit* edit, const FrameKeyRecord* rec, bool* gone) {
  bool     shift = (rec->modifiers & MOD_SHIFT) != 0, ctrl = (rec->modifiers & MOD_CTRL) != 0;
  FrameId  frameId = edit->frame;
  uint32_t length = edit->Length();
  *gone = false;
  switch (rec->key) {
    case KEY_ENTER:
    case KEY_PAD_ENTER: {
      // Enter is typed as a newline, so it obeys read-only, the room and the filter like other
      // characters. The parent hears of Enter even if the newline was refused, but not if the
      // change report already destroyed the edit.
      FrameCharRecord newline = {10, 0, 0};
      *gone = OnChar(edit, &newline) || !Notify(frameId, CTL_EDIT_NOTIFY_ENTER);
      if (!*gone)
        edit->Invalidate();
      return true;
    }
    case KEY_END:
      // With Ctrl the key is left to OnKey, which goes to the end of the whole text.
      if (ctrl)
        return false;
      // The goal is the full width, so a following Up or Down lands at the end of its line,
      // however long it is.
      edit->goalX = edit->textRect.x1 - edit->textRect.x0;
      edit->cursor = edit->cursorLine.end;
      edit->followCursor = true;
      break;
    case KEY_HOME:
      if (ctrl)
        return false;
      edit->goalX = 0;
      edit->cursor = edit->cursorLine.start;
      edit->followCursor = true;
      break;
    case KEY_PAGE_DOWN:
      if (edit->cursor == length)
        return true;
      // The view is switched without measuring; the content pass lays out from its start and works
      // out the next set of views.
      edit->shown = edit->pageDownView;
      edit->cursor = edit->pageDownView.min;
      break;
    case KEY_PAGE_UP:
      if (edit->cursor == 0)
        return true;
      edit->shown = edit->pageUpView;
      edit->cursor = edit->pageUpView.min;
      break;
    case KEY_DOWN:
    case KEY_UP: {
      const Span& span = rec->key == KEY_DOWN ? edit->lineBelow : edit->lineAbove;
      VisualLine  line = {span.start, span.end - span.start, span.end - span.start, 0, 0};
      edit->cursor = edit->HitLine(line, edit->goalX);
      edit->followCursor = true;
      break;
    }
    default:
      return false;
  }
  // Views and spans come from the last content pass: the text may have
  // become shorter since (a page past an empty last line, say).
  if (edit->cursor > length)
    edit->cursor = length;
  // With Shift the anchor stays, which extends the selection.
  if (!shift)
    edit->anchor = edit->cursor;
  edit->Invalidate();
  edit->TellSelection();
  return true;
}

int OnKey(CtlEdit* edit, const FrameKeyRecord* rec) {
  uint32_t mods = rec->modifiers;
  if (edit->multiLine) {
    bool gone = false;
    // The multi-line keys come first, before Alt is looked at. What they leave, such as Left or
    // Ctrl+End, goes through the common code with the cursor followed and a new goal.
    if (OnMultiLineKey(edit, rec, &gone))
      return gone ? 1 : 0;
    edit->followCursor = true;
    edit->updateGoalX = true;
  }
  if (mods & MOD_ALT)
    return 0;
  bool     shift = (mods & MOD_SHIFT) != 0, ctrl = (mods & MOD_CTRL) != 0;
  FrameId  frameId = edit->frame;
  uint32_t length = edit->Length();
  bool     moved = false;
  switch (rec->key) {
    case KEY_CAPS_LOCK:
      // Done before the check, because asking the subclass for an indicator may destroy the edit.
      edit->Invalidate();
      CapsCheck(edit);
      return 0;
    case KEY_ESCAPE:
      return Notify(frameId, CTL_EDIT_NOTIFY_ESCAPE) ? 0 : 1;
    case KEY_BACKSPACE:
    case KEY_DELETE:
      if (edit->readOnly)
        return 0;
      // A selection is deleted as a whole; otherwise one character goes, before the cursor for
      // Backspace and after it for Delete.
      if (edit->SelLength())
        edit->DeleteSelection();
      else if (rec->key == KEY_BACKSPACE && edit->cursor > 0)
        edit->DeleteRange(edit->cursor - 1, edit->cursor);
      else if (rec->key == KEY_DELETE && edit->cursor < length)
        edit->DeleteRange(edit->cursor, edit->cursor + 1);
      // Deleting adds nothing to filter; the step is needed to clamp the clauses and tell the
      // input method.
      edit->LimitStep(REFILTER_NONE);
      return Changed(edit) ? 0 : 1;
    case KEY_ENTER:
    case KEY_PAD_ENTER:
      return Notify(frameId, CTL_EDIT_NOTIFY_ENTER) ? 0 : 1;
    case KEY_TAB:
      return Notify(frameId, CTL_EDIT_NOTIFY_TAB) ? 0 : 1;
    case KEY_END:
      edit->cursor = length;
      moved = true;
      break;
    case KEY_HOME:
      edit->cursor = 0;
      moved = true;
      break;
    case KEY_LEFT:
      if (ctrl) {
        // At 0 there is no word before the cursor to walk to.
        if (edit->cursor > 0)
          edit->cursor = WordStart(edit, edit->cursor - 1);
      } else if (edit->SelLength() && !shift) {
        // Left with a selection and no Shift drops the selection at its left end and moves no
        // further; Right does the same at the right end.
        edit->cursor = edit->SelMin();
      } else if (edit->cursor > 0) {
        --edit->cursor;
      }
      moved = true;
      break;
    case KEY_RIGHT:
      if (ctrl) {
        if (edit->cursor < length)
          edit->cursor = NextWordStart(edit, edit->cursor + 1);
      } else if (edit->SelLength() && !shift) {
        edit->cursor = edit->SelMax();
      } else if (edit->cursor < length) {
        ++edit->cursor;
      }
      moved = true;
      break;
    case KEY_A:
      if (!ctrl)
        return 0;
      edit->cursor = length;
      edit->anchor = 0;
      edit->Invalidate();
      edit->TellSelection();
      return 0;
    case KEY_C:
      if (ctrl)
        edit->Copy();
      return 0;
    case KEY_V:
      if (ctrl && edit->Paste())
        return Changed(edit) ? 0 : 1;
      return 0;
    case KEY_X:
      // Copying comes before deleting, so nothing is cut unless it reached the clipboard.
      // Read-only is tested first, which keeps a refused cut from replacing the clipboard.
      if (!ctrl || edit->readOnly || !edit->Copy())
        return 0;
      if (!edit->SelLength())
        return 0;  // the hint was copied: nothing to cut
      edit->DeleteSelection();
      edit->LimitStep(REFILTER_NONE);
      return Changed(edit) ? 0 : 1;
    default:
      return 0;
  }
  if (moved) {
    if (!shift)
      edit->anchor = edit->cursor;
    edit->Invalidate();
    edit->TellSelection();
  }
  return 0;
}

void OnMouseDown(CtlEdit* edit, const FrameMouseMsg* rec) {
  // A click during a composition completes it and does nothing more; the cursor is not moved.
  if (edit->composing) {
    edit->CompleteComposition();
    return;
  }
  if (rec->button != 0)
    return;
  edit->dragPoint = FramePoint{rec->x, rec->y};
  // The first click of the pair has placed the cursor; the second selects around it. In "one two
  // three" with the cursor at 1 the selection runs from 0 to 4 and takes the space after the word.
  if (rec->doubleClick & 1) {
    uint32_t at = edit->cursor;
    edit->anchor = WordStart(edit, at);
    edit->cursor = NextWordStart(edit, at);
  } else {
    if (!edit->PlaceCursor(edit->dragPoint))
      return;
    if (!(rec->modifiers & MOD_SHIFT))
      edit->anchor = edit->cursor;
  }
  edit->Invalidate();
  edit->TellSelection();
}

void OnMouseMove(CtlEdit* edit, const FrameMouseMsg* rec) {
  if (edit->composing || !(rec->buttonState & 1))
    return;
  float dx = rec->x - edit->dragPoint.x, dy = rec->y - edit->dragPoint.y;
  // A move to practically the same point is no drag. Without this test the move that may follow a
  // press would undo the word just selected by a double click.
  if (dx * dx + dy * dy <= 1.0f / (1 << 23))
    return;
  edit->dragPoint = FramePoint{rec->x, rec->y};
  // The cursor follows the mouse and the anchor stays where the press left it.
  edit->PlaceCursor(edit->dragPoint);
  FrameInvalidate(edit->frame);
  edit->TellSelection();
}

// Returns 1 when the edit is gone. The input-method steps come before the
// notifications: a parent may destroy the edit in any of them.
int OnFocus(CtlEdit* edit, bool gained) {
  FrameId  frameId = edit->frame;
  uint32_t styles = edit->Styles();
  if (gained) {
    // Set before ImeStart, which tells the input method nothing for an edit without the focus.
    s_focusedEdit = frameId;
    // Gaining the focus selects everything, so that typing replaces it, unless the edit is
    // read-only or keeps its selection.
    if (!edit->readOnly && !(styles & CTL_EDIT_STYLE_KEEP_SELECTION)) {
      edit->anchor = 0;
      edit->cursor = edit->Length();
    }
    edit->Invalidate();
    edit->ImeStart();
    CapsCheck(edit);
    if (!FrameIsValid(frameId))
      return 1;
    return Notify(frameId, CTL_EDIT_NOTIFY_FOCUS) ? 0 : 1;
  }
  bool wasOpen = edit->ImeEnd(false);
  CapsFadeOut(edit);
  // Cleared only if it is still this edit: another one may have taken the focus already.
  if (s_focusedEdit == frameId)
    s_focusedEdit = 0;
  if (!(styles & CTL_EDIT_STYLE_KEEP_SELECTION))
    edit->anchor = edit->cursor;
  edit->Invalidate();
  // The change report goes out before the blur report, and the blur report is dropped if the edit
  // did not survive the first.
  if (wasOpen && !Notify(frameId, CTL_EDIT_NOTIFY_CHANGED))
    return 1;
  return Notify(frameId, CTL_EDIT_NOTIFY_BLUR) ? 0 : 1;
}

// The input method's composition: its text, selection and clauses, bounded
// by the text it brings. Returns 1 when the edit is gone.
int OnComposition(CtlEdit* edit, const FrameImeCompositionRecord* rec) {
  if (edit->readOnly || !edit->imeLanguage || !edit->HasFocus())
    return 0;
  // The record replaces the whole text, not just the composed part; TellText gave the input method
  // the whole text to work on.
  edit->text.SetCount(0);
  if (rec->text)
    edit->text.Add(rec->length, rec->text);
  edit->text.Add(0);
  edit->cursor = rec->header[0] < edit->Length() ? rec->header[0] : edit->Length();
  edit->anchor = rec->header[1] < edit->Length() ? rec->header[1] : edit->Length();
  edit->composing = rec->header[3] != 0;
  edit->caretInClause = rec->header[4] != 0;
  edit->clauses.SetCount(0);
  const Clause* clauses = static_cast<const Clause*>(rec->extra);
  // A null clause array counts as empty whatever number comes with it.
  for (uint32_t i = 0; clauses && i < rec->extraFlag; ++i)
    edit->clauses.Add(clauses[i]);
  edit->ClampClauses();
  // Cuts the composition to the maximum, clamps the indices again and tells the input method what
  // was kept.
  edit->LimitStep(REFILTER_NONE);
  edit->Invalidate();
  return Notify(edit->frame, CTL_EDIT_NOTIFY_CHANGED) ? 0 : 1;
}

// The input method moves the selection.
void OnImeSelect(CtlEdit* edit, const FrameImeNoticeRecord* rec) {
  uint32_t length = edit->Length();
  // The record gives the cursor and both ends of the selection; the anchor is the end that is not
  // the cursor. For 5, 2, 5 the anchor is 2, and for 2, 2, 5 it is 5. The input method is not told
  // back what it has just sent.
  uint32_t cursor = rec->words[0], anchor = rec->words[2] == cursor ? rec->words[1] : rec->words[2];
  edit->cursor = cursor < length ? cursor : length;
  edit->anchor = anchor < length ? anchor : length;
  edit->Invalidate();
}

// The caps-lock indicator stands in the top right corner.
void PlaceCaps(CtlEdit* edit, const FrameArrangeRecord* arrange) {
  FrameId child = FrameGetChild(edit->frame, CHILD_CAPS);
  if (!child)
    return;
  FramePoint size;
  FrameMeasure(&size, child, FramePoint{200, 1e6f});
  // The right edge lies 16 units inside the area. With a right edge of 300, a top of 24 and a size
  // of 80 by 20, the origin is 204, 4.
  FrameSetRectOrigin(child, FramePoint{arrange->rect.x1 - 16 - size.x, arrange->rect.y1 - size.y}, size);
}

// The procedures of the edit's children, as a subclass may choose them.
CtlEditImeProcs Procs(FrameId frameId) {
  // The defaults go out in the result, so a subclass replaces just those it wants. It may also
  // destroy the edit, which is why callers test the frame afterwards.
  CtlEditImeProcs procs = {CtlImeCandProc, CtlImeReadingProc, CtlScrollProc};
  FrameSendMessage(frameId, CTL_EDIT_MSG_IME_PROCS, nullptr, &procs);
  return procs;
}

// Opens the candidate or reading window when absent and shows the record
// in it; closes it without one.
void ImeChild(CtlEdit* edit, int32_t code, bool open, void* record) {
  FrameId frameId = edit->frame;
  FrameId child = FrameGetChild(frameId, code);
  if (!record) {
    if (child)
      FrameDestroy(child);
    return;
  }
  // A candidate update for a window that is not open is dropped; the open message creates it. The
  // reading window opens with its first record.
  if (!child && open) {
    CtlEditImeProcs procs = Procs(frameId);
    if (!FrameIsValid(frameId))
      return;
    child = FrameCreate(frameId, 0x120, code, code == CHILD_CANDIDATES ? procs.candidateProc : procs.readingProc, 0,
                        nullptr);
  }
  if (child)
    FrameSendMessage(child, code == CHILD_CANDIDATES ? (uint32_t)CTL_IMECAND_MSG_SHOW : (uint32_t)CTL_IMEREADING_MSG_SHOW, record,
                     nullptr);
}

void OnCreated(CtlEdit* edit) {
  FrameId frameId = edit->frame;
  FrameSetScrollOffset(frameId, FramePoint{0, 0});
  if (!edit->multiLine)
    return;
  CtlEditImeProcs procs = Procs(frameId);
  if (!FrameIsValid(frameId))
    return;
  // A multi-line edit needs this child even with a hidden bar: BuildMultiLine asserts that it
  // exists and sends it ranges and positions.
  FrameId bar = FrameCreate(frameId, 0, CHILD_SCROLL, procs.scrollProc, 0, nullptr);
  if (FrameTestStyles(frameId, CTL_EDIT_STYLE_HIDE_SCROLL))
    FrameShow(bar, false);
  FrameSetAnchor(frameId, 0, FRAME_ANCHOR_PARENT | FRAME_ANCHOR_RIGHT, 0);
  FrameSetMouseFlags(frameId, FRAME_MOUSE_WHEEL, 0);
}

// The scroll bar's lines, pages and positions pick a view. True when
// handled.
bool OnScrollNotify(CtlEdit* edit, const FrameNotifyRecord* note) {
  // Lines and pages take a view prepared by the last content pass. A position is a line number
  // whose view is not known yet, so it is stored for the next pass to resolve.
  switch (note->notifyId) {
    case CTL_SCROLL_NOTIFY_LINE_FORWARD: edit->shown = edit->lineDownView; break;
    case CTL_SCROLL_NOTIFY_LINE_BACK: edit->shown = edit->lineUpView; break;
    case CTL_SCROLL_NOTIFY_PAGE_FORWARD: edit->shown = edit->pageDownView; break;
    case CTL_SCROLL_NOTIFY_PAGE_BACK: edit->shown = edit->pageUpView; break;
    case CTL_SCROLL_NOTIFY_POSITION:
      ASSERTMSG((int32_t)note->value >= 0, "0<=(int)msg.notifyData");
      edit->requestedLine = (int32_t)note->value;
      break;
    default:
      return false;
  }
  FrameInvalidate(edit->frame);
  return true;
}

void SetText(CtlEdit* edit, const wchar_t* text) {
  ASSERTMSG(text, "text");
  uint32_t length = StrLen(text);
  edit->text.SetCount(0);
  edit->text.Add(length, text);
  edit->text.Add(0);
  // A multi-line text is shown from its top, a single line from its end.
  edit->cursor = edit->anchor = edit->multiLine ? 0 : edit->Length();
  edit->goalX = 0;
  // The old views are indices into the old text; zeros put the view at the top until the next
  // content pass.
  edit->shown = edit->lineUpView = edit->lineDownView = edit->pageUpView = edit->pageDownView = ViewRange{};
  edit->requestedLine = -1;
  edit->CompleteComposition();
  // The new text is filtered and cut like pasted text. Unlike typing, setting a text sends no
  // change report.
  edit->LimitStep(REFILTER_ALL);
  edit->Invalidate();
}

// Width of the first count characters of a text on one line.
float PrefixWidth(FrameId frameId, const wchar_t* text, uint32_t count) {
  if (!count)
    return 0;
  MathRect rect = {0, 0, 1e7f, 1e7f};
  return FrameMeasureText(frameId, text, count, rect, FRAME_TEXT_SINGLE_LINE, FRAME_TEXT_STYLE_DEFAULT, 0, nullptr)
      .x;
}

// Where the caret and the selection stand in the display text, and which
// two positions scrolling keeps in view.
struct ShownIndices {
  // The ends of the range to draw as selected, as positions in the shown text.
  uint32_t cursor, anchor;
  // Primary is scrolled into view last, so it wins when the two do not fit together.
  uint32_t primary, secondary;
  // blink moves the selected range from layer 8 to layer 7, which otherwise carries the caret;
  // caret says whether a caret is drawn.
  bool     blink, caret;
};

ShownIndices Indices(const CtlEdit* edit, uint32_t shownLength, bool hintShown) {
  ShownIndices shown = {edit->cursor, edit->anchor, edit->cursor, edit->cursor, false,
                        !edit->readOnly && edit->cursor == edit->anchor};
  if (hintShown) {
    // With the focus the hint is drawn as wholly selected, which matches Copy, where the hint is
    // what goes to the clipboard.
    if (edit->HasFocus())
      shown = {shownLength, 0, 0, 0, false, shown.caret};
    else
      shown = {0, 0, 0, 0, false, shown.caret};
  } else if (edit->composing && edit->caretInClause) {
    // The composing range is drawn in place of the caret, with the input method's two ends
    // swapped.
    shown = {edit->anchor, edit->cursor, edit->anchor, edit->cursor, true, false};
  } else if (edit->composing) {
    const Clause* first = nullptr;
    const Clause* last = nullptr;
    // The range runs from the first clause with attribute 1 or 3 to the last one. For 0 to 2 with
    // attribute 2, 2 to 4 with 1 and 4 to 6 with 3, it is 2 to 6. Without such a clause the cursor
    // and anchor stand.
    for (const Clause& clause : edit->clauses)
      if (clause.attribute == 1 || clause.attribute == 3) {
        if (!first)
          first = &clause;
        last = &clause;
      }
    if (first) {
      shown.cursor = first->min;
      shown.anchor = last->max;
    }
    shown.primary = shown.cursor;
    shown.secondary = shown.anchor;
  }
  // The shown text may be the hint, to which the edit's own positions do not apply, so the four
  // are bounded before anything is measured with them.
  if (shown.cursor > shownLength)
    shown.cursor = shownLength;
  if (shown.anchor > shownLength)
    shown.anchor = shownLength;
  if (shown.primary > shownLength)
    shown.primary = shownLength;
  if (shown.secondary > shownLength)
    shown.secondary = shownLength;
  return shown;
}

// Keeps position p in view, stepping by 80 units.
void ScrollTo(CtlEdit* edit, float xp, float width, float reserve, bool primary) {
  float c = edit->scrollX + xp;
  // Moves in whole steps, so the text does not creep with each character. At width 200 a position
  // at 250 is 50 too far, one step of 80, and ends at 170. To the left, the primary rounds up and
  // comes fully into view, while the secondary rounds down and may stay up to a step outside.
  if (c - width > 0)
    edit->scrollX -= std::ceil((c - width) / 80) * 80;
  else if (reserve - c > 0)
    edit->scrollX += (primary ? std::ceil((reserve - c) / 80) : std::floor((reserve - c) / 80)) * 80;
}

// Rectangles of a character range on the single line.
void AddRange(FrameId frameId, float scrollX, float x0, float x1, float width, float height, uint32_t kind,
              uint32_t layer, float grow, float shrink) {
  // grow makes the rectangle taller on both sides; shrink narrows it, which leaves a gap between
  // neighbouring clauses. What is left after cutting to the edit's width may be empty and is not
  // drawn.
  MathRect rect = {scrollX + x0 + shrink, -grow, scrollX + x1 - shrink, height + grow};
  if (rect.x0 < 0)
    rect.x0 = 0;
  if (rect.x1 > width)
    rect.x1 = width;
  if (rect.x1 > rect.x0)
    FrameAddRect(frameId, kind, 0, rect, layer, nullptr);
}

// The reading window, then the candidate window, hang below the caret
// side by side within the area; the input method's own composition window
// goes to the caret's line.
void PlaceImeChildren(CtlEdit* edit, float areaWidth) {
  FrameId frameId = edit->frame;
  float   x = edit->candidatePos.x;
  // The order matters: the reading window stands at the caret, and the candidates start from its
  // right edge.
  for (int32_t code : {CHILD_READING, CHILD_CANDIDATES}) {
    FrameId child = FrameGetChild(frameId, code);
    if (!child)
      continue;
    FramePoint size;
    FrameMeasureUnbounded(&size, child);
    // In an area 300 wide, a window of 100 wanted at 250 moves back to 200. A window wider than
    // the area starts at 0.
    float left = x < areaWidth - size.x ? x : areaWidth - size.x;
    if (left < 0)
      left = 0;
    FrameSetRectOrigin(child, FramePoint{left, edit->candidatePos.y - size.y}, size);
    if (!FrameIsValid(frameId))
      return;
    x = left + size.x;
  }
  if (!edit->ImeTold())
    return;
  FramePoint low, high, screen;
  float      s = FrameGetUiScale(), lineHeight = FrameGetFontHeight(frameId);
  FrameMapPoint(&low, frameId, FramePoint{edit->candidatePos.x, edit->candidatePos.y - lineHeight}, 0);
  FrameMapPoint(&high, frameId, FramePoint{edit->candidatePos.x, edit->candidatePos.y}, 0);
  FrameGetScreenSize(&screen);
  // The input method counts pixels from the top of the screen, unscaled, so y is turned over and
  // both axes are divided by the interface scale. With a screen height of 600 and scale 1, a y of
  // 200 becomes 400.
  ImeSetTextRect((int32_t)(low.x / s), (int32_t)((screen.y - high.y) / s), (int32_t)(high.x / s),
                 (int32_t)((screen.y - low.y) / s + 0.5f));
}

// The input-method indicator on layer 9 and where the candidates go.
void Indicator(CtlEdit* edit, const FrameBuildRecord* request, FramePoint candidatePos) {
  if (!edit->imeLanguage)
    return;
  // The indicator is a square, at least as tall as the font and centred in the height. Side 16 in
  // a height of 30 spans 7 to 23.
  float h = 16 * FrameGetUiScale(), fontHeight = FrameGetFontHeight(edit->frame), height = request->clientHeight;
  if (h < fontHeight)
    h = fontHeight;
  if (request->layers & (1u << 9))
    FrameAddRect(edit->frame, 12, 0, MathRect{1, (height - h) / 2, 1 + h, (height + h) / 2}, 9, nullptr);
  edit->candidatePos = candidatePos;
  PlaceImeChildren(edit, request->clientWidth);
}

// Highlight runs of equal values, then the composition's clauses, each as
// rectangles of a character range.
template <class AddRangeFn>
void DrawHighlights(const CtlEdit* edit, uint32_t length, AddRangeFn add) {
  uint32_t count = edit->highlights.Count() < length ? edit->highlights.Count() : length;
  // Equal neighbours are merged into one rectangle. The values 3, 3, 0, 5 give characters 0 to 2
  // in kind 5 and 3 to 4 in kind 7; the 0 is skipped.
  for (uint32_t i = 0; i < count;) {
    uint32_t v = edit->highlights[i], j = i + 1;
    while (j < count && edit->highlights[j] == v)
      ++j;
    if (v)
      add(i, j, v + 2, 1, 0);
    i = j;
  }
  // Clauses are drawn after the highlights, in kinds 5 to 10, and are drawn whole or not at all.
  for (const Clause& clause : edit->clauses)
    if (clause.max <= length && clause.attribute <= 5)
      add(clause.min, clause.max, clause.attribute + 5, 1, 1);
}

// ---- The multi-line view ----

uint32_t LineEnd(const VisualLine& line) { return line.start + line.consumed; }

// The last line starting at or before the index.
uint32_t LineAt(const CtlEdit* edit, uint32_t index) {
  // For lines starting at 0, 3 and 7, index 3 belongs to the second line and 100 to the last.
  // LayOut leaves at least one line, so the result can be used as an index.
  uint32_t i = 0;
  while (i + 1 < edit->lines.Count() && edit->lines[i + 1].start <= index)
    ++i;
  return i;
}

bool Fits(const CtlEdit* edit, uint32_t a, uint32_t b, float height) {
  // The small allowance keeps rounding from pushing out a line that fits exactly.
  return edit->lines[a].top - edit->lines[b].bottom <= height + 0.001f;
}

uint32_t LastFitting(const CtlEdit* edit, uint32_t first, float height) {
  // The first line counts even if it is taller than the view, so a view is never empty.
  uint32_t last = first;
  while (last + 1 < edit->lines.Count() && Fits(edit, first, last + 1, height))
    ++last;
  return last;
}

// The view from a first line. The cursor target lies one past the line's
// start, inside the line, except on a line holding only its break.
ViewRange ViewFrom(const CtlEdit* edit, uint32_t first, float height) {
  const VisualLine& line = edit->lines[first];
  return {line.start, line.consumed > 1 ? line.start + 1 : line.start,
          LineEnd(edit->lines[LastFitting(edit, first, height)])};
}

// The end excludes the line break. A position behind the break belongs to the next line, so the
// End key would otherwise jump down.
Span SpanOf(const VisualLine& line) { return {line.start, line.start + line.drawn}; }

// Lays the whole display text out in the text rectangle's width. A text
// ending in a break (or empty) gets an empty last line for the caret.
void LayOut(CtlEdit* edit, const wchar_t* shown, uint32_t length, float width) {
  float fontHeight = FrameGetFontHeight(edit->frame), s = FrameGetUiScale();
  // Tall enough for one line per character, as in a text of nothing but breaks, so the layout is
  // not cut off; the cap bounds it for long texts. The rectangle reaches down from 0, which puts
  // the first line's top there.
  float tall = ((float)length + 1) * (fontHeight + 2) + fontHeight;
  if (tall > 4000000)
    tall = 4000000;
  CArray<FrameTextLine> out;
  FrameTextParams       params = {FRAME_TEXT_OUT_LINES, nullptr, nullptr, &out, nullptr};
  FrameMeasureText(edit->frame, shown, length, MathRect{0, -tall, width, 0}, 0, FRAME_TEXT_STYLE_DEFAULT, 0,
                   &params);
  edit->lines.SetCount(0);
  // A line's start is its distance from the beginning of the shown text, so the lines are valid
  // for the very buffer that was measured.
  for (const FrameTextLine& line : out)
    edit->lines.Add(VisualLine{(uint32_t)(line.text - shown), line.drawn, line.consumed, line.rect.y1, line.rect.y0});
  uint32_t laid = edit->lines.Count() ? LineEnd(edit->lines[edit->lines.Count() - 1]) : 0;
  // For "ab" and a break the one line ends at 3, and a cursor at 3 would have no line to stand on;
  // the added line starts there and is empty.
  if (!edit->lines.Count() || (laid >= length && shown[length - 1] == 10)) {
    float top = edit->lines.Count() ? edit->lines[edit->lines.Count() - 1].bottom - 2 * s : 0;
    edit->lines.Add(VisualLine{length, 0, 0, top, top - fontHeight});
  }
}

// Ranges of an earlier pass may lie past a text shortened since.
void ClampView(CtlEdit* edit, uint32_t length) {
  for (ViewRange* range : {&edit->shown, &edit->lineUpView, &edit->lineDownView, &edit->pageUpView,
                           &edit->pageDownView}) {
    if (range->start > length)
      range->start = length;
    if (range->min > length)
      range->min = length;
    if (range->max > length)
      range->max = length;
  }
}

// x of an index on a visual line, from the text rectangle's left edge.
float LineX(const CtlEdit* edit, const wchar_t* shown, const VisualLine& line, uint32_t index) {
  uint32_t end = line.start + line.drawn;
  // An index behind the drawn characters, such as one after the break, gives the x of the line's
  // drawn end.
  return PrefixWidth(edit->frame, shown + line.start, (index < end ? index : end) - line.start);
}

// Rectangles of a character range across the shown lines: from its first
// character's x on its first line, to its last character's x on its last,
// full width between.
void AddLineRanges(CtlEdit* edit, const wchar_t* shown, uint32_t lo, uint32_t hi, uint32_t kind, uint32_t layer,
                   float grow, float shrink) {
  const MathRect& text = edit->textRect;
  for (uint32_t i = edit->firstLine; i <= edit->lastLine; ++i) {
    const VisualLine& line = edit->lines[i];
    // Both ranges exclude their end, so one that stops where the line starts does not touch it.
    if (hi <= line.start || lo >= LineEnd(line))
      continue;
    float x0 = text.x0 + LineX(edit, shown, line, lo > line.start ? lo : line.start);
    // A range that goes on past the drawn characters fills the line to the right edge, which shows
    // that the break is included.
    float x1 = hi <= line.start + line.drawn ? text.x0 + LineX(edit, shown, line, hi) : text.x1;
    MathRect rect = {x0 + shrink, line.bottom + edit->lineOffset - grow, x1 - shrink,
                     line.top + edit->lineOffset + grow};
    if (rect.x1 > rect.x0)
      FrameAddRect(edit->frame, kind, 0, rect, layer, nullptr);
  }
}

// Lays out, picks the shown lines and every range the keys, the wheel and
// the scroll bar may need, then draws. False when the edit is gone.
bool BuildMultiLine(CtlEdit* edit, const FrameBuildRecord* request, const wchar_t* shown, uint32_t length,
                    const ShownIndices& idx, float reserve) {
  FrameId frameId = edit->frame;
  FrameId bar = FrameGetChild(frameId, 0);
  ASSERTMSG(bar, "scrollFrameId");
  float    width = request->clientWidth, height = request->clientHeight;
  MathRect rect = {reserve < width ? reserve : width, 0, width, height};
  if (FrameIsShown(bar)) {
    FramePoint size;
    FrameMeasureUnbounded(&size, bar);
    // A visible bar takes its width plus a quarter of the font height from the text; a hidden one
    // takes nothing.
    rect.x1 -= size.x + FrameGetFontHeight(frameId) / 4;
    if (rect.x1 < rect.x0)
      rect.x1 = rect.x0;
  }
  edit->textRect = rect;
  // Must come before the views are used: they may still refer to a longer text.
  ClampView(edit, length);
  LayOut(edit, shown, length, rect.x1 - rect.x0);
  const CArray<VisualLine>& lines = edit->lines;
  uint32_t n = lines.Count(), first, last;
  float    h = rect.y1 - rect.y0;
  // When everything fits there is nothing to scroll to, so the five views are the same and the
  // keys and the wheel change nothing.
  if (Fits(edit, 0, n - 1, h)) {
    CtlScrollRange range = {0, (int32_t)n - 1};
    CtlSendValue(bar, CTL_SCROLL_MSG_SET_PAGE_SIZE, n);
    FrameSendMessage(bar, CTL_SCROLL_MSG_SET_RANGE, &range, nullptr);
    CtlSendValue(bar, CTL_SCROLL_MSG_SET_POSITION, 0);
    first = 0;
    last = n - 1;
    edit->requestedLine = -1;
    edit->shown = edit->lineUpView = edit->lineDownView = edit->pageUpView = edit->pageDownView =
        ViewRange{0, 0, length};
  } else {
    // Finds the last allowed first line by filling the view from the bottom. With ten equal lines
    // and room for four, f is 6, and no empty space is shown below the text.
    uint32_t f = n - 1;
    while (f > 0 && Fits(edit, f - 1, n - 1, h))
      --f;
    CtlScrollRange range = {0, (int32_t)f};
    CtlSendValue(bar, CTL_SCROLL_MSG_SET_PAGE_SIZE, 1);
    FrameSendMessage(bar, CTL_SCROLL_MSG_SET_RANGE, &range, nullptr);
    // A request from the scroll bar goes before the remembered view. The latter is a character
    // index and is turned into a line of the new layout.
    if (edit->requestedLine >= 0)
      first = (uint32_t)edit->requestedLine < n ? (uint32_t)edit->requestedLine : n - 1;
    else
      first = LineAt(edit, edit->shown.start);
    edit->requestedLine = -1;
    if (edit->followCursor) {
      uint32_t line = LineAt(edit, idx.cursor);
      if (line < first) {
        first = line;
      } else if (!Fits(edit, first, line, h)) {
        first = line;
        while (first > 0 && Fits(edit, first - 1, line, h))
          --first;
      }
    }
    // Whatever chose the first line, it is held to the last allowed one.
    if (first > f)
      first = f;
    last = LastFitting(edit, first, h);
    edit->shown = {lines[first].start, lines[first].start, LineEnd(lines[last])};
    CtlSendValue(bar, CTL_SCROLL_MSG_SET_POSITION, first);
    // At the top, and below at the end of the text, a view equals the current one, so a handler
    // can take it without testing for the edge.
    edit->lineUpView = first ? ViewFrom(edit, first - 1, h) : edit->shown;
    edit->lineDownView = last + 1 < n ? ViewFrom(edit, first + 1, h) : edit->shown;
    uint32_t earliest = first ? first - 1 : 0;
    while (earliest > 0 && Fits(edit, earliest - 1, first - 1, h))
      --earliest;
    edit->pageUpView = first ? ViewFrom(edit, earliest, h) : edit->shown;
    edit->pageDownView = last + 1 < n ? ViewFrom(edit, last + 1, h) : edit->shown;
  }
  edit->followCursor = false;
  edit->firstLine = first;
  edit->lastLine = last;
  // Puts the first shown line's top on the top of the text rectangle. At a height of 60 with that
  // line's top at -40 in the layout, the offset is 100.
  edit->lineOffset = rect.y1 - lines[first].top;
  ASSERTMSG(edit->shown.start <= length, "m_displayedChars.min <= displayText.Count()");
  ASSERTMSG(edit->shown.max <= length, "m_displayedChars.max <= displayText.Count()");
  if (request->layers & CTLTEXT_LAYER_MASK) {
    uint32_t start = lines[first].start;
    // The text is drawn through a message to the edit itself, so a subclass can draw it another
    // way. Only the characters in view are sent. The handler may destroy the edit, hence the test
    // after it.
    FrameSendTextMessage(frameId, CTL_EDIT_MSG_DRAW_TEXT, shown + start, edit->shown.max - start, rect, 0, 0, 0,
                         nullptr, nullptr);
    if (!FrameIsValid(frameId))
      return false;
  }
  if (idx.cursor != idx.anchor) {
    uint32_t layer = idx.blink ? 7 : 8;
    if (request->layers & (1u << layer))
      AddLineRanges(edit, shown, idx.cursor < idx.anchor ? idx.cursor : idx.anchor,
                    idx.cursor < idx.anchor ? idx.anchor : idx.cursor, 13, layer, 0, 0);
  }
  uint32_t          cl = LineAt(edit, idx.cursor);
  const VisualLine& line = lines[cl];
  // Remembered for Home, End, Up and Down, which run between content passes without a layout.
  edit->cursorLine = SpanOf(line);
  edit->lineAbove = SpanOf(lines[cl ? cl - 1 : cl]);
  edit->lineBelow = SpanOf(lines[cl + 1 < n ? cl + 1 : cl]);
  float caretX = rect.x0 + LineX(edit, shown, line, idx.cursor);
  // The wheel and the bar can scroll the cursor out of view. No caret is drawn then, and the
  // input-method windows hang from the top of the text area.
  bool  cursorShown = cl >= first && cl <= last;
  if (idx.caret && cursorShown && (request->layers & (1u << 7)))
    FrameAddRect(frameId, 1, 0,
                 MathRect{caretX - 1, line.bottom + edit->lineOffset, caretX + 1, line.top + edit->lineOffset}, 7,
                 nullptr);
  Indicator(edit, request, FramePoint{caretX, cursorShown ? line.top + edit->lineOffset : rect.y1});
  if (request->layers & (1u << 4))
    DrawHighlights(edit, length, [&](uint32_t lo, uint32_t hi, uint32_t kind, float grow, float shrink) {
      AddLineRanges(edit, shown, lo, hi, kind, 4, grow, shrink);
    });
  if (edit->updateGoalX) {
    // Taken once per request. Up and Down do not ask for it, so a short line does not replace the
    // goal.
    edit->goalX = caretX - rect.x0;
    edit->updateGoalX = false;
  }
  return true;
}

void Build(CtlEdit* edit, const FrameBuildRecord* request) {
  FrameId         frameId = edit->frame;
  // Lives through the whole pass, since shown may point into it.
  CArray<wchar_t> stars;
  const wchar_t*  shown = edit->Shown(&stars);
  bool            hintShown = edit->ShownHint() != nullptr;
  uint32_t        length = StrLen(shown);
  float           width = request->clientWidth, height = request->clientHeight;
  float           fontHeight = FrameGetFontHeight(frameId);
  // Space on the left for the input-method indicator.
  float           reserve = edit->imeLanguage ? 1.2f * fontHeight : 0;
  ShownIndices    idx = Indices(edit, length, hintShown);
  auto            x = [&](uint32_t i) { return PrefixWidth(frameId, shown, i); };
  if (edit->multiLine) {
    BuildMultiLine(edit, request, shown, length, idx, reserve);
    return;
  }

  float total = x(length);
  if (total >= width - reserve) {
    // The primary position comes second, so it has the last word when both cannot be seen.
    ScrollTo(edit, x(idx.secondary), width, reserve, false);
    ScrollTo(edit, x(idx.primary), width, reserve, true);
    // The bounds leave no gap at either end. At width 200 and a text of 260 the scroll position
    // lies between -60 and the reserve, so a step of 80 to the left ends at -60.
    if (edit->scrollX < width - total)
      edit->scrollX = width - total;
    if (edit->scrollX > reserve)
      edit->scrollX = reserve;
  } else {
    edit->scrollX = reserve;
  }
  if (request->layers & CTLTEXT_LAYER_MASK) {
    MathRect rect = {edit->scrollX, 0, width, height};
    FrameSendTextMessage(frameId, CTL_EDIT_MSG_DRAW_TEXT, shown, length, rect,
                         FRAME_TEXT_SINGLE_LINE | FRAME_TEXT_CENTER_V, 0, 0, nullptr, nullptr);
    if (!FrameIsValid(frameId))
      return;
  }
  float cursorX = x(idx.cursor);
  if (idx.cursor != idx.anchor) {
    float    ax = x(idx.anchor);
    uint32_t layer = idx.blink ? 7 : 8;
    if (request->layers & (1u << layer))
      AddRange(frameId, edit->scrollX, cursorX < ax ? cursorX : ax, cursorX < ax ? ax : cursorX, width, height, 13,
               layer, 0, 0);
  }
  if (idx.caret && (request->layers & (1u << 7))) {
    float    scale = FrameGetUiScale();
    MathRect caret = {edit->scrollX + cursorX - scale, 0, edit->scrollX + cursorX + scale, height};
    // The caret is two units wide and would be half hidden at an edge. At x 0 and scale 1 it moves
    // from -1..1 to 0..2.
    if (caret.x0 < 0) {
      caret.x0 += scale;
      caret.x1 += scale;
    } else if (caret.x1 > width) {
      caret.x0 -= scale;
      caret.x1 -= scale;
    }
    FrameAddRect(frameId, 1, 0, caret, 7, nullptr);
  }
  Indicator(edit, request, FramePoint{edit->scrollX + cursorX, 0});
  if (request->layers & (1u << 4))
    DrawHighlights(edit, length, [&](uint32_t lo, uint32_t hi, uint32_t kind, float grow, float shrink) {
      AddRange(frameId, edit->scrollX, x(lo), x(hi), width, height, kind, 4, grow, shrink);
    });
}

// Colours of the edit's own rectangles; 0 for none.
uint32_t RectColor(const CtlEdit* edit, uint32_t kind) {
  switch (kind) {
    // The background is lighter while the edit has the focus and can be changed.
    case 0: return edit->HasFocus() && !edit->readOnly ? 0xFF555555 : 0xFF464646;
    case 1: return 0xFFF0F0F0;
    case 3: return 0x80FA3232;
    case 5: return 0x80C8C832;
    case 6: return 0xFF64C864;
    case 7: return 0x8064C864;
    case 8: return 0xFF32C8C8;
    case 9: return 0x80FA3232;
    case 10: return 0x4032C8C8;
    case 11: return 0x40C8C832;
    case 13: return 0x60A096DC;
    default: return 0;
  }
}

int AddRect(FrameId frameId, const CtlEdit* edit, const FrameAddRectRecord* record) {
  ASSERTMSG(record->force != 2, "kind != 2");
  uint32_t argb = RectColor(edit, record->force);
  // Kind 12, the input-method indicator, has no colour here, so it is left unpainted and the 0
  // lets the next procedure have it.
  if (!argb)
    return 0;
  MathRect rect = record->rect;
  if (record->force == 0)
    rect = {rect.x0 + 1, rect.y0 + 1, rect.x1 - 1, rect.y1 - 1};
  HGrMaterial sprite = GrBuildSpriteColored(&argb, 0x3E0, 0);
  FrameAddMaterial(frameId, rect, sprite, FramePoint{1, 1}, FramePoint{0, 0}, record->layer, record->outModel);
  // This function owns the sprite handle and gives it up once the material has been added.
  HandleClose(sprite);
  return 1;
}

}  // namespace

// The first switch takes the messages that choose, create or delete the record, and the second
// those that need it. Handlers return 1 when they have answered the message or when the edit was
// destroyed in a notification; the rest goes on to the next procedure.
int CtlEditProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE: {
      FrameBaseQuery* query = static_cast<FrameBaseQuery*>(data);
      uint32_t        styles = *query->styles;
      // Together with Copy, this keeps a password out of other hands: with the input method
      // enabled, TellText would pass on the plain text.
      ASSERTMSG(!((styles & CTL_EDIT_STYLE_ENABLE_IME) && (styles & CTL_EDIT_STYLE_PASSWORD)),
                "!( (*msg.styles & CTL_EDIT_STYLE_ENABLE_IME) && (*msg.styles & CTL_EDIT_STYLE_PASSWORD) )");
      ASSERTMSG(!((styles & CTL_EDIT_STYLE_MULTIWORD) && !(styles & (CTL_EDIT_STYLE_ALPHA | CTL_EDIT_STYLE_NUMERIC))),
                "!( (*msg.styles & CTL_EDIT_STYLE_MULTIWORD) && !(*msg.styles & (CTL_EDIT_STYLE_ALPHA | "
                "CTL_EDIT_STYLE_NUMERIC)) )");
      // The two contradict each other: Filter refuses whitespace before it gets to the multi-word
      // rule.
      ASSERTMSG(!((styles & CTL_EDIT_STYLE_MULTIWORD) && (styles & CTL_EDIT_STYLE_NO_WHITESPACE)),
                "!( (*msg.styles & CTL_EDIT_STYLE_MULTIWORD) && (*msg.styles & CTL_EDIT_STYLE_NO_WHITESPACE) )");
      *query->styles |= CTL_STYLE_TAB_STOP;
      *query->baseProc = CtlDefProc;
      return 1;
    }
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_SHUTDOWN:
      return 0;
    case FRAME_MSG_CREATE:
      ASSERTMSG(!*hdr->param, "!obj");
      *hdr->param = reinterpret_cast<uintptr_t>(
          new CtlEdit(frameId, FrameTestStyles(frameId, CTL_EDIT_STYLE_MULTILINE) != 0));
      return 0;
    case FRAME_MSG_DESTROY:
      ASSERTMSG(Instance(hdr), "obj");
      // Needs the record, so it comes before the delete. The children are left to the frame, which
      // is going itself.
      Instance(hdr)->ImeEnd(true);
      // Otherwise the focus would still name a frame that no longer exists.
      if (s_focusedEdit == frameId)
        s_focusedEdit = 0;
      delete Instance(hdr);
      *hdr->param = 0;
      return 0;
    default:
      break;
  }
  CtlEdit* edit = Instance(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_ADD_RECT:
      return AddRect(frameId, edit, static_cast<const FrameAddRectRecord*>(data));
    case CTL_EDIT_MSG_DRAW_TEXT: {
      const FrameTextMessage* text = static_cast<const FrameTextMessage*>(data);
      FrameAddText(frameId, text->text, text->length, text->rect, text->words[0], FRAME_TEXT_STYLE_DEFAULT, 0,
                   0xFFFFFFFF, nullptr, nullptr, EDIT_TEXT_LAYER);
      break;
    }
    case FRAME_MSG_CREATED:
      OnCreated(edit);
      break;
    case FRAME_MSG_MOUSE_WHEEL:
      if (edit->multiLine) {
        // A wheel turned toward the player scrolls one line down.
        bool            down = (static_cast<const FrameMouseMsg*>(data)->button & 0x80000000u) != 0;
        const ViewRange view = down ? edit->lineDownView : edit->lineUpView;
        // At the top or the bottom the next view equals the current one, and nothing is redrawn.
        // The wheel is used up all the same.
        if (view.start != edit->shown.start || view.max != edit->shown.max) {
          edit->shown = view;
          FrameInvalidate(frameId);
        }
        return 1;
      }
      break;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
      // Only the scroll bar's reports are taken here; those of other children go on.
      if (edit->multiLine && note->childCode == 0 && OnScrollNotify(edit, note))
        return 1;
      break;
    }
    case FRAME_MSG_CHAR:
      // The 1 ends the message here: passing it on would hand a destroyed frame to the next
      // procedure. The key, focus and composition cases do the same.
      if (OnChar(edit, static_cast<const FrameCharRecord*>(data)))
        return 1;
      break;
    case FRAME_MSG_BUILD_CONTENT:
      Build(edit, static_cast<const FrameBuildRecord*>(data));
      break;
    case FRAME_MSG_GET_INSETS: {
      ASSERTMSG(result, "param");
      *static_cast<MathRect*>(result) = {4, 4, 4, 4};
      return 1;
    }
    case FRAME_MSG_KEY_DOWN:
      if (OnKey(edit, static_cast<const FrameKeyRecord*>(data)))
        return 1;
      break;
    case FRAME_MSG_FOCUS:
      if (OnFocus(edit, Value(data) == 1))
        return 1;
      break;
    case FRAME_MSG_MOUSE_DOWN:
      OnMouseDown(edit, static_cast<const FrameMouseMsg*>(data));
      break;
    case FRAME_MSG_MOUSE_MOVE:
      OnMouseMove(edit, static_cast<const FrameMouseMsg*>(data));
      break;
    case FRAME_MSG_IME_STATE: {
      const FrameImeStateRecord* state = static_cast<const FrameImeStateRecord*>(data);
      // A change of language alters the space reserved on the left, so the text has to be placed
      // again.
      if (state->state != edit->imeMode || state->language != edit->imeLanguage) {
        edit->imeMode = state->state;
        edit->imeLanguage = state->language;
        FrameInvalidate(frameId);
      }
      break;
    }
    case FRAME_MSG_IME_CANDIDATES:
    case FRAME_MSG_IME_CANDIDATES_OPEN:
      // A null record would make ImeChild close the window, so it is dropped here; closing has its
      // own message.
      if (data)
        ImeChild(edit, CHILD_CANDIDATES, hdr->msgId == FRAME_MSG_IME_CANDIDATES_OPEN, data);
      break;
    case FRAME_MSG_IME_CANDIDATES_CLOSE:
      ImeChild(edit, CHILD_CANDIDATES, false, nullptr);
      break;
    case FRAME_MSG_IME_READING:
      if (data)
        ImeChild(edit, CHILD_READING, true, data);
      break;
    case FRAME_MSG_IME_READING_CLOSE:
      ImeChild(edit, CHILD_READING, false, nullptr);
      break;
    case FRAME_MSG_ARRANGE:
      PlaceCaps(edit, static_cast<const FrameArrangeRecord*>(data));
      if (!FrameIsValid(frameId))
        return 1;
      PlaceImeChildren(edit, static_cast<const FrameArrangeRecord*>(data)->clientWidth);
      if (!FrameIsValid(frameId))
        return 1;
      break;
    case FRAME_MSG_IME_NOTICE:
      // Other edits are passed by, since the selection sent is that of the focused one.
      if (edit->HasFocus())
        OnImeSelect(edit, static_cast<const FrameImeNoticeRecord*>(data));
      break;
    case FRAME_MSG_IME_COMPOSITION:
      if (OnComposition(edit, static_cast<const FrameImeCompositionRecord*>(data)))
        return 1;
      break;
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* measure = static_cast<FrameMeasureRecord*>(data);
      CArray<wchar_t>     stars;
      const wchar_t*      shown = edit->Shown(&stars);
      // An empty edit without a hint measures one font height each way, so it does not shrink to
      // nothing.
      if (!*shown) {
        measure->size[0] = measure->size[1] = FrameGetFontHeight(frameId);
        return 1;
      }
      MathRect   rect = {0, 0, measure->availWidth, measure->availHeight};
      FramePoint size = FrameMeasureText(frameId, shown, FRAME_TEXT_LENGTH_ZERO_TERMINATED, rect,
                                         FRAME_TEXT_SINGLE_LINE, FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
      measure->size[0] = size.x;
      measure->size[1] = size.y;
      return 1;
    }
    case FRAME_MSG_TEXT_STYLE:
      edit->Invalidate();
      break;
    case FRAME_MSG_DECODED_TEXT:
      // The hint's text may arrive after it was set. It is taken in either case, but a redraw is
      // needed only while the edit is empty and shows it.
      if (edit->hint.OnDecoded(static_cast<const FrameDecodedText*>(data)) && !edit->Length())
        FrameInvalidate(frameId);
      break;
    case FRAME_MSG_SCALE_CHANGED:
      edit->hint.Redecode(frameId, 0);
      break;
    case CTL_EDIT_MSG_GET_READONLY:
      ASSERTMSG(result, "readOnly");
      *static_cast<uint32_t*>(result) = edit->readOnly;
      return 1;
    case CTL_EDIT_MSG_GET_TEXT: {
      ASSERTMSG(result, "text");
      uint32_t capacity = Value(data);
      wchar_t* out = static_cast<wchar_t*>(result);
      if (!capacity)
        return 1;
      StrCopy(out, edit->text.Ptr(), capacity);
      uint32_t length = edit->Length();
      // Filter lets a space through at the end of a multi-word text; it is cut from the copy while
      // the edit keeps it. The last test keeps the write inside the caller's buffer.
      if ((edit->Styles() & CTL_EDIT_STYLE_MULTIWORD) && length && IsWhite(edit->text[length - 1]) &&
          length - 1 < capacity)
        out[length - 1] = 0;
      return 1;
    }
    case CTL_EDIT_MSG_GET_TEXT_LENGTH: {
      ASSERTMSG(result, "textLen");
      ASSERTMSG(edit->text.Count(), "m_text.Count()");
      uint32_t length = edit->Length();
      // The same cut as in the text message, so length and text agree. The terminator is not
      // counted.
      if ((edit->Styles() & CTL_EDIT_STYLE_MULTIWORD) && length && IsWhite(edit->text[length - 1]))
        --length;
      *static_cast<uint32_t*>(result) = length;
      return 1;
    }
    case CTL_EDIT_MSG_SET_HIGHLIGHTS: {
      const CtlEditHighlights* in = static_cast<const CtlEditHighlights*>(data);
      uint32_t                 count = in ? in->count : 0;
      // Setting the same values again costs no redraw. A null pointer means no highlights.
      bool same = count == edit->highlights.Count();
      for (uint32_t i = 0; same && i < count; ++i)
        same = edit->highlights[i] == in->kinds[i];
      if (same)
        return 1;
      edit->highlights.SetCount(0);
      if (count)
        edit->highlights.Add(count, in->kinds);
      FrameInvalidate(frameId);
      return 1;
    }
    case CTL_EDIT_MSG_SET_MAX_CHARS: {
      uint32_t charCount = Value(data);
      // The count includes the terminator, so 1 permits nothing but the empty text.
      ASSERTMSG(charCount >= 1, "charCount >= 1");
      edit->maxCharCount = charCount;
      if (edit->text.Count() > charCount) {
        edit->LimitStep(REFILTER_NONE);
        edit->Invalidate();
      }
      return 1;
    }
    case CTL_EDIT_MSG_SET_READONLY:
      edit->readOnly = Value(data) != 0;
      edit->CompleteComposition();
      edit->Invalidate();
      return 1;
    case CTL_EDIT_MSG_SET_HINT: {
      const wchar_t* coded = static_cast<const wchar_t*>(data);
      if (coded && *coded) {
        // Registered so that the hint can be decoded again when the interface scale changes.
        FrameRegisterMessage(frameId, FRAME_MSG_SCALE_CHANGED);
        edit->hint.SetCoded(frameId, coded);
      } else {
        edit->hint.Clear();
      }
      edit->Invalidate();
      return 1;
    }
    case CTL_EDIT_MSG_SET_SELECTION: {
      const CtlEditSelection* sel = static_cast<const CtlEditSelection*>(data);
      // Count() includes the terminator, so the position behind the last character is allowed.
      ASSERTMSG(sel->cursorIndex < edit->text.Count(), "selection.cursorIndex < m_text.Count()");
      ASSERTMSG(sel->selectionTermIndex < edit->text.Count(), "selection.selectionTermIndex < m_text.Count()");
      edit->cursor = sel->cursorIndex;
      edit->anchor = sel->selectionTermIndex;
      edit->Invalidate();
      edit->TellSelection();
      return 1;
    }
    // Hands out the record itself for Find; the pointer is good only as long as the edit exists.
    case CTL_EDIT_MSG_GET_RECORD:
      *static_cast<void**>(result) = edit;
      return 1;
    case CTL_EDIT_MSG_SET_TEXT:
      SetText(edit, static_cast<const wchar_t*>(data));
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

bool CtlSendMsg70Get(FrameId frameId) {
  // Preset to 0, so a frame that does not answer the message counts as writable.
  uint32_t readOnly = 0;
  FrameSendMessage(frameId, CTL_EDIT_MSG_GET_READONLY, nullptr, &readOnly);
  return readOnly != 0;
}

void CtlEditGetText(FrameId frameId, uint32_t capacity, wchar_t* text) {
  ASSERTMSG(text, "text");
  // The capacity travels in the data pointer itself, the buffer as the result.
  FrameSendMessage(frameId, CTL_EDIT_MSG_GET_TEXT, reinterpret_cast<void*>((uintptr_t)capacity), text);
}

uint32_t CtlEditGetTextLength(FrameId frameId) {
  uint32_t length = 0;
  FrameSendMessage(frameId, CTL_EDIT_MSG_GET_TEXT_LENGTH, nullptr, &length);
  return length;
}

void CtlEditSetSelection(FrameId frameId, uint32_t cursor, uint32_t anchor) {
  CtlEditSelection sel = {cursor, anchor};
  FrameSendMessage(frameId, CTL_EDIT_MSG_SET_SELECTION, &sel, nullptr);
}

void CtlEditSetTextEx(FrameId frameId, const wchar_t* text) {
  ASSERTMSG(text, "text");
  // Null asserts; an empty string clears the edit.
  FrameSendMessage(frameId, CTL_EDIT_MSG_SET_TEXT, const_cast<wchar_t*>(text), nullptr);
}

namespace {
CtlEdit* Find(FrameId frameId) {
  void* record = nullptr;
  // The class is tested before sending, because the message's number means something only to an
  // edit. Anything else gives null.
  if (FrameIsValid(frameId) && FrameHasClass(frameId, CtlEditProc))
    FrameSendMessage(frameId, CTL_EDIT_MSG_GET_RECORD, nullptr, &record);
  return static_cast<CtlEdit*>(record);
}
}  // namespace

bool CtlEditGetState(FrameId frameId, CtlEditState* state) {
  CtlEdit* edit = Find(frameId);
  // The state points into the edit's own text buffer, terminator counted, so it must be read
  // before the text changes or the edit goes.
  if (!edit)
    return false;
  *state = {edit->text.Ptr(), edit->text.Count(), edit->cursor, edit->anchor, edit->maxCharCount, edit->composing,
            edit->scrollX};
  return true;
}

void CtlEditCheck(FrameId frameId) {
  // Does nothing for a frame that is not a live edit.
  if (CtlEdit* edit = Find(frameId))
    edit->CheckInvariants();
}
