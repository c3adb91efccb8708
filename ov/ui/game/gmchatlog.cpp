// The chat log's lines: editing a line's decoded text before it is shown.
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "ov/ui/game/gmchatint.h"

namespace {
// Rewrites a decoded chat line so that what a player typed becomes length-counted quotes and
// numbered template links, and keeps the log's lines in a ring of 512 slots. GmChatLineEditText
// copies the part before the first "<quote>" as it stands, passes the rest piece by piece through
// Editor into a second buffer and swaps that in at the end. GmChatLogLines hands out slot numbers
// as line codes and reuses the oldest slot once the ring is full. The small functions at the end
// decide visibility, opacity and text ids from plain values.
constexpr wchar_t kQuote[] = L"<quote>";
constexpr uint32_t kQuoteChars = 7;

struct Out {
  CArray<wchar_t>* text;
  void Add(const wchar_t* s, uint32_t n) {
    if (n)
      MemCopy(text->New(n), s, n * sizeof(wchar_t));
  }
  void Add(const wchar_t* s) { Add(s, StrLen(s)); }
  // Digits come out lowest first, so 305 is stored as 5, 0, 3 and written backwards. Ten slots
  // hold the largest value, 4294967295, and the do loop still writes "0" for zero.
  void Num(uint32_t v) {
    wchar_t  digits[10];
    uint32_t n = 0;
    do {
      digits[n++] = (wchar_t)(L'0' + v % 10);
      v /= 10;
    } while (v);
    while (n)
      text->Add(digits[--n]);
  }
};

// Finds part in [from, end); end when absent.
uint32_t Find(const wchar_t* s, uint32_t from, uint32_t end, const wchar_t* part, uint32_t partChars) {
  // Adding to i, rather than subtracting from end, keeps a range shorter than the part from
  // wrapping around.
  for (uint32_t i = from; i + partChars <= end; ++i)
    if (!MemCompare(s + i, part, partChars * sizeof(wchar_t)))
      return i;
  return end;
}

struct Editor {
  const GmChatLineEnv& env;
  Out                  out;
  bool                 suppressed = false;

  // A player-written piece, censored, then "<quote=N>" with its length.
  void Quoted(const wchar_t* s, uint32_t n) {
    CArray<wchar_t> piece;
    piece.Reserve(n, 0);
    if (n)
      MemCopy(piece.New(n), s, n * sizeof(wchar_t));
    // Must run before the length is written: a piece of 5 characters lengthened to 7 has to be
    // announced as 7, or its last two would be read as markup.
    if (env.censor(env.ctx, &piece))
      suppressed = true;
    if (!piece.Count())
      return;
    out.Add(L"<quote=");
    out.Num(piece.Count());
    out.Add(L">");
    out.Add(piece.Ptr(), piece.Count());
  }
};
}  // namespace

void GmChatLineEditText(uint32_t commType, CArray<wchar_t>* text, const GmChatLineEnv& env, CArray<GmChatLink>* links) {
  ASSERTMSG(text && links, "text && links");
  links->SetCount(0);
  if (!text->Count() || *text->Top())
    return;  // not terminated: not a decoded text
  // The text stays untouched until the swap, so src remains valid while the result grows; end is
  // the index of the terminator.
  const wchar_t* src   = text->Ptr();
  const uint32_t end   = text->Count() - 1;
  const uint32_t quote = Find(src, 0, end, kQuote, kQuoteChars);
  if (quote == end)
    return;

  CArray<wchar_t> result;
  result.Reserve(text->Count() + 64, 0);
  Editor ed{env, {&result}};
  ed.out.Add(src, quote);  // the system's part before the player's text

  uint32_t pos = quote + kQuoteChars;
  // Paragraphs of comm type 11: each piece before a "<p>" mark is quoted
  // with its length; the first other "<" ends the marks.
  if (commType == 11) {
    uint32_t start = pos;
    for (uint32_t i = pos; i < end; ++i) {
      if (src[i] != L'<')
        continue;
      if (i + 3 > end || src[i + 1] != L'p' || src[i + 2] != L'>')
        break;
      ed.Quoted(src + start, i - start);
      start = i + 3;
      // Together with the loop's own step this passes the whole mark. For "ab<p>cd" the loop
      // writes "<quote=2>ab"; pos then stands at "cd", which the code below quotes.
      i += 2;
    }
    pos = start;
  }

  // Template references "[name;code]" after the paragraphs.
  if (commType != 3 && commType != 12) {
    uint32_t id = 2;
    for (;;) {
      const uint32_t lb = Find(src, pos, end, L"[", 1);
      if (lb == end)
        break;
      // Starting two past the bracket demands a name of at least one character, and the search for
      // "]" does the same for the code. In "[ab;XY]" the marks lie at 0, 3 and 6, giving two
      // characters each.
      const uint32_t semi = lb + 2 <= end ? Find(src, lb + 2, end, L";", 1) : end;
      if (semi == end)
        break;
      const uint32_t rb = semi + 2 <= end ? Find(src, semi + 2, end, L"]", 1) : end;
      if (rb == end)
        break;
      const uint32_t codeChars = rb - semi - 1;
      if (codeChars > CHAT_LINK_CHARS)
        break;  // no template code is this long
      GmChatLink link{};
      MemCopy(link.code, src + semi + 1, codeChars * sizeof(wchar_t));
      link.code[codeChars] = 0;
      link.templateType = env.templateType(env.ctx, link.code);
      // Leaving here keeps pos before the bracket, so the rest of the line, later references
      // included, is quoted as ordinary text.
      if (link.templateType > 1)
        break;
      ed.Quoted(src + pos, lb - pos);

      CArray<wchar_t> name;
      const uint32_t  nameChars = semi - lb - 1;
      MemCopy(name.New(nameChars), src + lb + 1, nameChars * sizeof(wchar_t));
      if (env.censor(env.ctx, &name))
        ed.suppressed = true;
      const wchar_t* disclaimer = env.disclaimer(env.ctx, link.templateType);
      const uint32_t color      = GmChatGetTextColor(commType);

      // Three anchors share one id, so a click on the opening bracket with its disclaimer, on the
      // name or on the closing bracket reports the same link.
      ed.out.Add(L"<a=");
      ed.out.Num(id);
      ed.out.Add(L" color=@Quest>[");
      ed.out.Add(disclaimer ? disclaimer : L"");
      ed.out.Add(L"</a><a=");
      ed.out.Num(id);
      ed.out.Add(L" color=");
      ed.out.Num(color);
      ed.out.Add(L"><quote=");
      ed.out.Num(name.Count());
      ed.out.Add(L">");
      ed.out.Add(name.Ptr(), name.Count());
      ed.out.Add(L"</a><a=");
      ed.out.Num(id);
      ed.out.Add(L" color=@Quest>]</a>");

      link.id = id++;
      const uint32_t keep = name.Count() < CHAT_LINK_CHARS ? name.Count() : CHAT_LINK_CHARS;
      if (keep)
        MemCopy(link.name, name.Ptr(), keep * sizeof(wchar_t));
      link.name[keep] = 0;
      *links->New() = link;
      pos = rb + 1;
    }
  }
  ed.Quoted(src + pos, end - pos);

  // Checked after the last piece, since a single suppressed one discards the line; the links go
  // too, as their ids no longer occur in the text.
  if (ed.suppressed) {
    links->SetCount(0);
    text->SetCount(1);
    (*text)[0] = 0;
    return;
  }
  result.Add(0);
  text->Swap(&result);
}

// ---- the log's lines ----
GmChatLogLines::Added GmChatLogLines::Add(uint32_t commType, const wchar_t* text, uint64_t time, bool fromHistory) {
  Added added{};
  if (m_count < CHAT_LOG_SIZE) {
    added.code = m_count++;
  } else {
    // The 513th line takes code 0 and moves m_first to 1, so CodeAt(0) is then 1 and CodeAt(511)
    // is 0.
    added.code     = m_first;
    added.recycled = true;
    m_first        = (m_first + 1) % CHAT_LOG_SIZE;
  }
  GmChatLogLine& l = m_lines[added.code];
  const uint32_t n = text ? StrLen(text) : 0;
  l.text.SetCount(0);
  if (n)
    MemCopy(l.text.New(n), text, n * sizeof(wchar_t));
  l.text.Add(0);
  l.commType = commType;
  l.time     = time;
  l.expired  = fromHistory;  // history lines start expired
  l.hidden   = false;
  return added;
}

uint32_t GmChatLogLines::CodeAt(uint32_t i) const {
  if (i >= m_count)
    return CHAT_LINE_NONE;
  return (m_first + i) % CHAT_LOG_SIZE;
}

// Bounded by the lines added so far, not by the array, so CHAT_LINE_NONE also gives null. A
// recycled code keeps its address but holds the new line.
GmChatLogLine* GmChatLogLines::Line(uint32_t code) { return code < m_count ? &m_lines[code] : nullptr; }
const GmChatLogLine* GmChatLogLines::Line(uint32_t code) const { return code < m_count ? &m_lines[code] : nullptr; }

bool GmChatLogKeepsView(bool full, bool recycledShown, float position, float minimum, float maximum) {
  return full && recycledShown && position < maximum - minimum + 1.0f;
}

float GmChatLineFadeOpacity(float secondsSinceExpired) {
  if (!(secondsSinceExpired > 0.0f))
    return 1.0f;  // also a NaN
  if (secondsSinceExpired >= kGmChatLineFadeSeconds)
    return 0.0f;
  // Falls in a straight line: 1.25 s after expiry gives 0.5.
  return 1.0f - secondsSinceExpired / kGmChatLineFadeSeconds;
}

bool GmChatLineShown(const GmChatLogLine& line, bool full, bool filtered) {
  return (full || !line.expired) && !line.hidden && !filtered;
}

// ---- the log's chat UI messages ----
uint32_t GmChatPlayerLineTextId(uint32_t commType, bool observing) {
  if (commType == 11 && observing)
    return 1644;
  if (commType == 1)
    return 36304;
  return 1643;
}

const wchar_t* GmChatPlayerLineName(const wchar_t* knownName, uint32_t playerId) {
  if (knownName)
    return knownName;
  LogMsg(1, "Chat: a line of player %u, whom the character client does not know", playerId);
  return nullptr;
}
