// The markup language: token tables, parameter values and the tokeniser.
#include "engine/controls/ctltextml.h"

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "base/services/tokentable.h"
#include "engine/frame/frame.h"

namespace {

// Turns marked-up text into styled runs and tags and lays them out in an area. Tokenise matches
// tags against these tables, reads their parameters, keeps the open tags on a stack and hands each
// run or tag to a sink with the style in force. Layout is that sink: it tracks the top line, the
// pen and the images text flows beside, and places things through the callbacks of a MarkupPass.
// Markup joins the two and returns the bounds. The stack is shared by all calls, so a sink must
// not start another Tokenise while one is running.
const TokenRow kTagRows[] = {
    // Where one name begins another the longer comes first.
    {L"<brx", 1},
    {L"<br", 0},
    {L"<img", 2},
    {L"<p", 3},
    {L"<quote", 4},
    {L"<a", 0x40000005},
    {L"</a", (int)0xC0000005},
    {L"<b", 0x40000006},
    {L"</b", (int)0xC0000006},
    {L"<c", 0x40000007},
    {L"</c", (int)0xC0000007},
    {L"<font", 0x40000008},
    {L"</font", (int)0xC0000008},
    {L"<indent", 0x40000009},
    {L"</indent", (int)0xC0000009},
    {L"<li", 0x4000000A},
    {L"</li", (int)0xC000000A},
    {L"<u", 0x4000000B},
    {L"</u", (int)0xC000000B},
    {L"<s", 0x4000000C},
    {L"</s", (int)0xC000000C},
};

// Chooses the parser that ConvertParamSeries uses for a parameter's value.
enum ValueKind { KIND_ALIGN, KIND_COORD, KIND_UNSIGNED, KIND_COLOR, KIND_TEXT };

// The number is also the parameter's bit in specified, so "size=" with 5 sets 1 << 5 = 32. The
// lone "=" is the value written straight after a tag name, as in "<a=5>".
const TokenRow kParamRows[] = {
    {L"halign=", 0},   {L"artSize=", 1},  {L"consumeV=", 2}, {L"fileId=", 3},
    {L"color=", 4},    {L"size=", 5},     {L"hoverColor=", 6}, {L"textFlow=", 7},
    {L"viewPos=", 8},  {L"viewSize=", 9}, {L"=", 10},        {L"text=", 11},
};
// Indexed by the numbers in kParamRows, so both tables must change together: entry 5 is KIND_COORD
// because "size=" is 5.
const ValueKind kParamKinds[] = {KIND_ALIGN,    KIND_COORD, KIND_UNSIGNED, KIND_UNSIGNED,
                                 KIND_COLOR,    KIND_COORD, KIND_COLOR,    KIND_UNSIGNED,
                                 KIND_COORD,    KIND_COORD, KIND_UNSIGNED, KIND_TEXT};

// Layout::Image tests these numbers directly and takes 2 when no alignment is given.
const TokenRow kAlignRows[] = {{L"center", 1}, {L"left", 2}, {L"right", 3}};

// Reached by writing "@" and the name, as in "<c=@Warning>". Values are full colours with alpha;
// the casts are there because the table row holds an int.
const TokenRow kColorRows[] = {
    {L"CinName", (int)0xFFFFD373},      {L"ItemBonus", (int)0xFFA0F5F8},
    {L"ItemCommon", (int)0xFFFFFFFF},   {L"ItemAssign", (int)0xFF6CC16D},
    {L"ItemEnhance", (int)0xFFA0F5F8},  {L"ItemCustom", (int)0xFFA0A0A0},
    {L"ItemUncommon", (int)0xFFB38AEC}, {L"ItemRestrict", (int)0xFFF67D4D},
    {L"ItemRare", (int)0xFFFFD24F},     {L"ItemSell", (int)0xFFFFFF00},
    {L"ItemUnique", (int)0xFF00FF00},   {L"Label", (int)0xFFFFEAB8},
    {L"ItemUniquePvp", (int)0xFFED1C24}, {L"Quest", (int)0xFF00FF00},
    {L"ItemDull", (int)0xFFA0A0A0},     {L"SkillDull", (int)0xFFA0A0A0},
    {L"ItemBasic", (int)0xFFFFFFFF},    {L"Warning", (int)0xFFED0002},
};

// Works on real arrays only; a pointer does not compile, so a wrong count cannot slip in.
template <class T, unsigned N>
constexpr unsigned Count(const T (&)[N]) {
  return N;
}

struct Tables {
  TokenTable tags, params, aligns, colors;
  Tables() {
    TokenTableInit(&tags, Count(kTagRows), kTagRows);
    TokenTableInit(&params, Count(kParamRows), kParamRows);
    TokenTableInit(&aligns, Count(kAlignRows), kAlignRows);
    TokenTableInit(&colors, Count(kColorRows), kColorRows);
  }
};
// Built during static initialisation, so the parser must not be used from a static constructor
// that may run earlier.
const Tables s_tables;

// Parameters are kept with the tag so that Rebuild can apply it again later.
struct OpenTag {
  uint32_t           kind;
  CtlTextMlTagParams params;
};
OpenTag  s_stack[CTL_TEXTML_MAX_OPEN_TAGS];
unsigned s_stackCount;

// The context of a diagnostic ends with the first ">" in it.
struct Context {
  wchar_t text[960];
  explicit Context(const wchar_t* from) {
    unsigned n = 0;
    // Stops one short of the array to leave room for the zero; longer contexts are cut.
    while (from[n] && n + 1 < Count(text)) {
      text[n] = from[n];
      if (from[n++] == L'>')
        break;
    }
    text[n] = 0;
  }
};

// The range from tab to carriage return takes in line feed, vertical tab and form feed.
bool IsSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

// The terminator gives -1 like any other non-digit, so loops testing the digits one by one never
// read past the end of the text.
int HexValue(wchar_t c) {
  if (c >= L'0' && c <= L'9')
    return c - L'0';
  if (c >= L'a' && c <= L'f')
    return c - L'a' + 10;
  if (c >= L'A' && c <= L'F')
    return c - L'A' + 10;
  return -1;
}

const wchar_t* SkipToSpaceOrEnd(const wchar_t* p) {
  while (*p && *p != L'>' && !IsSpace(*p))
    ++p;
  return p;
}

// A name after "@" or "$": up to 80 characters ended by a space, ">" or the end.
bool ReadName(const wchar_t** text, wchar_t (&name)[81]) {
  const wchar_t* p = *text;
  unsigned       n = 0;
  // Unlike IsSpace, only a blank ends the name here; a tab or line break becomes part of it.
  while (*p && *p != L' ' && *p != L'>') {
    // An 81st character makes the name fail, and *text is then left where it was.
    if (n == 80)
      return false;
    name[n++] = *p++;
  }
  name[n] = 0;
  *text = p;
  return n != 0;
}

// Returns the place after the value, or null when an opening quote has no partner. A quoted text
// may contain spaces and ">". Text beyond CTL_TEXTML_TEXT_CHARS - 1 characters is dropped but
// still consumed, so parsing goes on after it.
const wchar_t* ParseText(const wchar_t* p, wchar_t* out) {
  unsigned n = 0;
  if (*p == L'"') {
    const wchar_t* end = StrChr(p + 1, L'"');
    if (!end)
      return nullptr;
    for (++p; p < end; ++p)
      if (n + 1 < CTL_TEXTML_TEXT_CHARS)
        out[n++] = *p;
    out[n] = 0;
    return end + 1;
  }
  for (; *p && *p != L'>' && !IsSpace(*p); ++p)
    if (n + 1 < CTL_TEXTML_TEXT_CHARS)
      out[n++] = *p;
  out[n] = 0;
  return p;
}

// Lays one open tag over the style so far. Inner tags are applied after outer ones, so their
// colours, fonts and links win, while effects and indentation add up.
void Apply(CtlTextMlStyle* style, const OpenTag& tag) {
  const CtlTextMlTagParams& p = tag.params;
  bool                      hasValue = p.specified & CTL_TEXTML_PARAM_VALUE;
  switch (tag.kind) {
    case CTL_TEXTML_A:
      style->insideLink = 1;
      // -1 marks a link without a value.
      style->linkValue = hasValue ? (int32_t)p.value : -1;
      if (p.specified & CTL_TEXTML_PARAM_COLOR) {
        // A link colour brings its own hover colour along; an explicit hover colour has to be
        // applied after it to win.
        style->linkColor = p.color;
        style->linkHoverColor = CtlTextMl::HoverFromLinkColor(p.color);
      }
      if (p.specified & CTL_TEXTML_PARAM_HOVER_COLOR)
        style->linkHoverColor = p.hoverColor;
      if (p.specified & CTL_TEXTML_PARAM_TEXT)
        StrCopy(style->linkText, p.text, CTL_TEXTML_TEXT_CHARS);
      else
        style->linkText[0] = 0;
      break;
    case CTL_TEXTML_B: style->effects |= CTL_TEXTML_EFFECT_BOLD; break;
    case CTL_TEXTML_U: style->effects |= CTL_TEXTML_EFFECT_UNDERLINE; break;
    case CTL_TEXTML_S: style->effects |= CTL_TEXTML_EFFECT_SECOND; break;
    // Without a value the tag means opaque white.
    case CTL_TEXTML_C: style->textColor = hasValue ? p.value : 0xFFFFFFFF; break;
    case CTL_TEXTML_FONT:
      // An index is never negative: anything below zero means the frame's own.
      style->textStyle = hasValue && (int32_t)p.value >= 0 ? (int32_t)p.value : -1;
      break;
    case CTL_TEXTML_INDENT:
    case CTL_TEXTML_LI: ++style->indent; break;
  }
}

// A closed tag cannot simply be subtracted: after "<b><b></b>" the text must stay bold. So the
// style starts again from the base and takes each tag still open, oldest first.
void Rebuild(CtlTextMlStyle* style, const CtlTextMlStyle& base) {
  *style = base;
  for (unsigned i = 0; i < s_stackCount; ++i)
    Apply(style, s_stack[i]);
}

}  // namespace

namespace CtlTextMl {

// Brightens each colour channel by 30, stops at 255 and keeps the alpha. Example: 0xFF64BEEB has
// 100, 190, 235, which become 130, 220, 255, so the result is 0xFF82DCFF.
uint32_t HoverFromLinkColor(uint32_t color) {
  uint32_t out = color & 0xFF000000;
  for (unsigned shift = 0; shift < 24; shift += 8) {
    uint32_t c = (color >> shift) & 0xFF;
    out |= (c > 225 ? 255 : c + 30) << shift;
  }
  return out;
}

// Accepts "#" with six hex digits, "@" with a colour name, "$" with a text style tag, "0x" with
// hex digits, or a decimal number. Returns the place after what was read, or null on failure, with
// *value then left at 0xFFFFFFFF.
const wchar_t* ConvertParamUnsigned(const wchar_t* text, uint32_t* value, bool strict) {
  ASSERT(text && value);
  const wchar_t* p = text;
  *value = 0xFFFFFFFF;
  if (*p == L'#') {
    uint32_t rgb = 0;
    // Digits are checked left to right, so a short text stops at its terminator. "#32F00d" gives
    // 0xFF32F00D, as the alpha is always filled in.
    for (unsigned i = 1; i <= 6; ++i) {
      int h = HexValue(p[i]);
      if (h < 0) {
        Context ctx(text);
        LogMsgW(2,
                L"CtlTextMl::ConvertParamUnsigned() ERROR: A non-hex character was found in some text that "
                L"should be a set of six hex digits. Both upper and lower case letters are accepted. Example of "
                L"a correct number: \"#32F00d\". Context: \"%s\".",
                ctx.text);
        return nullptr;
      }
      rgb = rgb << 4 | (uint32_t)h;
    }
    *value = 0xFF000000 | rgb;
    return p + 7;
  }
  if (*p == L'@' || *p == L'$') {
    wchar_t name[81];
    ++p;
    if (!ReadName(&p, name))
      return nullptr;
    // p has moved on, but text still points at the leading character that tells the two lookups
    // apart.
    if (*text == L'@') {
      int color;
      if (!TokenTableFind(&s_tables.colors, name, &color))
        return nullptr;
      *value = (uint32_t)color;
    } else {
      int32_t index = FrameFindTextStyleByTag(name);
      if (index < 0)
        return nullptr;
      *value = (uint32_t)index;
    }
    return p;
  }
  // At least one hex digit is required; a bare "0x" falls through to the decimal branch, which
  // reads 0 and stops at the "x".
  if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'X') && HexValue(p[2]) >= 0) {
    uint32_t v = 0;
    p += 2;
    // Eight digits fill 32 bits, so a ninth is left unread and no digit is shifted out.
    for (unsigned i = 0; i < 8 && HexValue(*p) >= 0; ++i)
      v = v << 4 | (uint32_t)HexValue(*p++);
    *value = v;
    return p;
  }
  if (*p >= L'0' && *p <= L'9') {
    uint64_t v = 0;
    for (; *p >= L'0' && *p <= L'9'; ++p) {
      v = v * 10 + (uint64_t)(*p - L'0');
      // v is at most 0xFFFFFFFF before each digit, so the 64-bit product cannot overflow.
      // 4294967295 is accepted and 4294967296 is refused.
      if (v > 0xFFFFFFFFu)
        return nullptr;
    }
    // The number ends at the separator: "1,234" gives 1 and a warning. Coordinates pass strict as
    // false because a comma is their own delimiter.
    if (strict && (*p == L',' || *p == L'.')) {
      Context ctx(text);
      LogMsgW(2,
              L"CtlTextMl::ConvertParamUnsigned() WARNING: An unexpected digit separator was found inside of "
              L"text for an unsigned integer. If this is because of a numerical substitution being made during "
              L"text decoding, please use \"[nosep]\" to remove these digit serperators. Context: \"%s\".",
              ctx.text);
    }
    *value = (uint32_t)v;
    return p;
  }
  return nullptr;
}

// Reads "(200, 100)" into two floats and returns the place after ")". The numbers go through
// ConvertParamUnsigned, so signs and fractions are refused. out is zeroed at the start and filled
// only when everything has parsed, so a failure leaves zeros and no half-read pair.
const wchar_t* ConvertParamCoordinateFloat(const wchar_t* text, unsigned dims, float* out) {
  ASSERT(text && out && dims == 2);
  const wchar_t* p = text;
  for (unsigned i = 0; i < dims; ++i)
    out[i] = 0;
  if (*p != L'(') {
    Context ctx(text);
    LogMsgW(2,
            L"CtlTextMl::ConvertParamCoordinateFloat() ERROR: Coordinates must begin with a left parenthesis. "
            L"Example: \"(200, 100)\" Context: \"%s\".",
            ctx.text);
    return nullptr;
  }
  ++p;
  float    read[2] = {0, 0};
  unsigned count = 0;
  for (;;) {
    while (IsSpace(*p))
      ++p;
    uint32_t       v;
    // Checks for an early end before parsing, so "(200,)" is reported as having one dimension.
    const wchar_t* next = *p == L')' || *p == L'>' || !*p ? nullptr : ConvertParamUnsigned(p, &v, false);
    if (!next) {
      Context ctx(text);
      LogMsgW(2,
              L"CtlTextMl::ConvertParamCoordinateFloat() ERROR: %u dimensions were expected, but only %u "
              L"dimension(s) could be parsed out. Context: \"%s\".",
              dims, count, ctx.text);
      return nullptr;
    }
    read[count++] = (float)v;
    p = next;
    while (IsSpace(*p))
      ++p;
    if (count == dims) {
      // A third number, as in "(1,2,3)", is refused here.
      if (*p != L')') {
        Context ctx(text);
        LogMsgW(2,
                L"CtlTextMl::ConvertParamCoordinateFloat() ERROR: %u dimensions were expected, but the "
                L"coordinate's end was not found after %u dimensions were parsed out. Context: \"%s\".",
                dims, count, ctx.text);
        return nullptr;
      }
      out[0] = read[0];
      out[1] = read[1];
      return p + 1;
    }
    if (*p != L',') {
      Context ctx(text);
      LogMsgW(2,
              L"CtlTextMl::ConvertParamCoordinateFloat() ERROR: A dimension delimeter was expected, but could "
              L"not be found. Context: \"%s\".",
              ctx.text);
      return nullptr;
    }
    ++p;
  }
}

// Reads parameters until ">" or the end of the text and returns that place without consuming it. A
// bad parameter is logged and skipped, and the ones after it still count.
const wchar_t* ConvertParamSeries(const wchar_t* text, CtlTextMlTagParams* params) {
  ASSERT(text && params);
  const wchar_t* start = text;
  const wchar_t* p = text;
  for (;;) {
    while (IsSpace(*p))
      ++p;
    if (!*p || *p == L'>')
      return p;
    const wchar_t* name = p;
    int            index;
    if (!TokenTableMatchPrefix(&s_tables.params, &p, &index)) {
      Context ctx(name);
      LogMsgW(2, L"CtlTextMl::ConvertParamSeries() ERROR: Invalid parameter name detected. Context: \"%s\".",
              ctx.text);
      // p stands on a character that is neither a space nor ">", so this moves at least one step
      // and the loop cannot hang.
      p = SkipToSpaceOrEnd(p);
      continue;
    }
    uint32_t bit = 1u << index;
    // The first value given for a parameter is the one that stays.
    if (params->specified & bit) {
      Context ctx(start);
      LogMsgW(2,
              L"CtlTextMl::ConvertParamSeries() WARNING: Redundant tag parameter found and ignored. Full "
              L"Context: \"%s\".",
              ctx.text);
      continue;
    }
    // next stays null unless the parser succeeds, and message holds the text to log in that case.
    const wchar_t* next = nullptr;
    const wchar_t* message = nullptr;
    switch (kParamKinds[index]) {
      case KIND_ALIGN: {
        int align;
        if (TokenTableMatchPrefix(&s_tables.aligns, &p, &align)) {
          params->halign = (uint32_t)align;
          next = p;
        }
        message = L"CtlTextMl::ConvertParamSeries() ERROR: Unknown alignment name detected. Context: \"%s\".";
        break;
      }
      case KIND_COORD: {
        // Matches the numbers of kParamRows: 1 artSize, 5 size, 8 viewPos, and the one left, 9,
        // viewSize.
        float* out = index == 1   ? params->artSize
                     : index == 5 ? params->size
                     : index == 8 ? params->viewPos
                                  : params->viewSize;
        next = ConvertParamCoordinateFloat(p, 2, out);
        message = L"CtlTextMl::ConvertParamSeries() ERROR: Invalid coordinate format detected. Context: \"%s\".";
        break;
      }
      case KIND_UNSIGNED:
      case KIND_COLOR: {
        uint32_t* out = index == 2   ? &params->consumeV
                        : index == 3 ? &params->fileId
                        : index == 4 ? &params->color
                        : index == 6 ? &params->hoverColor
                        : index == 7 ? &params->textFlow
                                     : &params->value;
        next = ConvertParamUnsigned(p, out, true);
        message = kParamKinds[index] == KIND_COLOR
                      ? L"CtlTextMl::ConvertParamSeries() ERROR: Invalid color detected. Context: \"%s\"."
                      : L"CtlTextMl::ConvertParamSeries() ERROR: Invalid unsigned integer detected. Context: \"%s\".";
        break;
      }
      case KIND_TEXT:
        next = ParseText(p, params->text);
        message = L"CtlTextMl::ConvertParamSeries() ERROR: Invalid text param. Context: \"%s\".";
        break;
    }
    if (next) {
      // Set only on success, so users must test the bit before they read the field.
      params->specified |= bit;
      p = next;
    } else {
      Context ctx(name);
      LogMsgW(2, message, ctx.text);
      p = SkipToSpaceOrEnd(p);
    }
  }
}

// Walks the text once. The style already includes a tag when the sink receives it, and a false
// from the sink ends the walk at once.
void Tokenise(const CtlTextMlStyle& base, const wchar_t* text, MarkupSink* sink) {
  ASSERT(text && sink);
  CtlTextMlStyle style = base;
  // Drops tags that an earlier text left open.
  s_stackCount = 0;
  bool           capLogged = false;
  const wchar_t* p = text;
  while (*p) {
    if (*p != L'<') {
      const wchar_t* end = p;
      while (*end && *end != L'<')
        ++end;
      if (!sink->Run(style, p, (unsigned)(end - p)))
        return;
      p = end;
      continue;
    }
    const wchar_t* q = p;
    const wchar_t* tagStart = p;
    int            id;
    if (!TokenTableMatchPrefix(&s_tables.tags, &q, &id)) {
      Context ctx(p);
      LogMsgW(2, L"CtlTextMl::Markup() ERROR: Invalid tag name detected. Context: \"%s\".", ctx.text);
      // An unknown tag vanishes together with its parameters up to ">"; an unclosed one takes the
      // rest of the text with it.
      while (*p && *p != L'>')
        ++p;
      if (*p)
        ++p;
      continue;
    }
    CtlTextMlTagParams params = {};
    q = ConvertParamSeries(q, &params);
    ASSERT(L'>' == *q || !*q);
    // A tag the text ends in ends there.
    p = *q ? q + 1 : q;
    uint32_t tagId = (uint32_t)id;
    uint32_t kind = tagId & CTL_TEXTML_TAG_KIND;
    if (tagId & CTL_TEXTML_TAG_CLOSING) {
      // Looks for the innermost open tag of this kind; i ends one past its index, or at 0 if none
      // is open. A stray closing tag changes no style but still goes to the sink.
      unsigned i = s_stackCount;
      while (i && s_stack[i - 1].kind != kind)
        --i;
      if (i) {
        // Later tags slide down over the closed one, so tags may overlap: in "<b><u></b>" the
        // stack goes from b, u to just u, and the underline goes on.
        for (; i < s_stackCount; ++i)
          s_stack[i - 1] = s_stack[i];
        --s_stackCount;
        Rebuild(&style, base);
      }
    } else if (tagId & CTL_TEXTML_TAG_PAIRED) {
      // At the limit the opening tag is ignored altogether, without a call to the sink, and this
      // is logged once per call.
      if (s_stackCount == CTL_TEXTML_MAX_OPEN_TAGS) {
        if (!capLogged)
          LogMsgW(2, L"CtlTextMl::Markup() ERROR: More than %u open tags; further openings are ignored.",
                  (unsigned)CTL_TEXTML_MAX_OPEN_TAGS);
        capLogged = true;
        continue;
      }
      s_stack[s_stackCount] = {kind, params};
      Apply(&style, s_stack[s_stackCount++]);
    }
    if (!sink->Tag(style, tagId, params, tagStart))
      return;
    if (kind == CTL_TEXTML_QUOTE) {
      // The literal text, never past the text's end.
      unsigned n = 0;
      // A value limits how many characters are literal, and no value means all the rest. With
      // "<quote=5>a<b>c" the five characters "a<b>c" come out as text and "<b>" is not a tag.
      bool     all = !(params.specified & CTL_TEXTML_PARAM_VALUE);
      while (p[n] && (all || n < params.value))
        ++n;
      if (n && !sink->Run(style, p, n))
        return;
      p += n;
    }
  }
}

}  // namespace CtlTextMl

namespace {

// One bullet serves all texts until SetBullet replaces it.
CtlTextMl::Bullet s_bullet;

// A left or right image the text flows beside until the lines pass its bottom.
struct Zone {
  bool     right;
  float    width;
  // y grows upwards here, so the bottom is a smaller number than the top.
  float    bottom;
  // Nonzero makes the text move below the image when the zone is released.
  uint32_t textFlow;
};

// Lines go down from m_top, and m_pen is the offset from there. Open zones narrow the area from
// the left or the right, and each run is offered the rectangle that remains.
class Layout final : public CtlTextMl::MarkupSink {
 public:
  Layout(float H, const MathRect& area, const HGrMaterial* images, unsigned imageCount,
         const CtlTextMl::MarkupPass& pass)
      : m_H(H), m_area(area), m_top(area.y1), m_images(images), m_imageCount(imageCount), m_pass(pass) {
    // Starts inside out, with x0 right of x1, which Merge and Break take to mean that nothing has
    // been placed.
    m_bounds = {area.x1, area.y1, area.x0, area.y1};
  }
  const MathRect& Bounds() const { return m_bounds; }

  bool Run(const CtlTextMlStyle& style, const wchar_t* chars, unsigned count) override {
    Indent(style);
    float L = LineHeight(style);
    // Each round places characters or meets the end of the room. A forced release drops all the
    // zones, so the next shortfall finds none left and returns false, which also stops Tokenise.
    while (count) {
      MathRect rect = Rect(L);
      unsigned placed = count;
      MathRect runBounds = {0, 0, -1, -1};
      // placed goes in as the characters wanted and comes back as the characters that fitted; the
      // callback also moves the pen.
      m_pass.run(m_pass.instance, style, rect, &m_pen, &runBounds, &placed, chars);
      ASSERTMSG(placed <= count, "outputSnippetCharCount <= idealSnippetCharCount");
      if (placed && runBounds.x0 <= runBounds.x1)
        Merge(runBounds);
      m_placedAny |= placed != 0;
      // The line break has been placed as part of the run, but the step down to the next line is
      // made here.
      if (placed && chars[placed - 1] == L'\n') {
        m_pen.x = 0;
        m_top -= L;
        m_bounds.y0 -= L;
      }
      chars += placed;
      count -= placed;
      if (!count)
        break;
      // The rest did not fit: beside an image the lines go on below it, else the area is full.
      if (!ReleaseZones(L, true))
        return false;
    }
    return true;
  }

  bool Tag(const CtlTextMlStyle& style, uint32_t tagId, const CtlTextMlTagParams& params,
           const wchar_t* tagText) override {
    if (tagId & CTL_TEXTML_TAG_CLOSING) {
      Indent(style);
      return true;
    }
    float h = m_pass.textHeight(m_pass.instance, style.textStyle);
    float L = h + 2;
    // Breaks move the text by its height and the bounds by the height plus 2. With a height of 10,
    // a "<br" moves down 10 and adds 12 to the bounds, and a "<p" moves 20 and adds 24.
    switch (tagId & CTL_TEXTML_TAG_KIND) {
      case CTL_TEXTML_BR: Break(h, L); break;
      case CTL_TEXTML_BRX: Break(FrameSnapToPixel(1.5f * h), FrameSnapToPixel(1.5f * L)); break;
      case CTL_TEXTML_P: Break(2 * h, 2 * L); break;
      case CTL_TEXTML_LI:
        Break(h, L);
        // The new level is taken after the break, so the bullet hangs left of the item's own
        // indented edge.
        Indent(style);
        // Without a bullet image the item has none.
        if (m_pass.image && s_bullet.material) {
          FramePoint size = {h / 2, h / 2};
          // The bullet is half the text height and centred on the line: with h = 12 it is 6 high
          // and spans from 3 to 9 below m_top, before the offset.
          FramePoint pos = {Left() - size.x - s_bullet.offset.x, m_top - h / 2 - size.y / 2 + s_bullet.offset.y};
          m_pass.image(m_pass.instance, style, s_bullet.material, pos, size, s_bullet.artSize, s_bullet.viewPos,
                       s_bullet.viewSize);
        }
        break;
      case CTL_TEXTML_IMG:
        Indent(style);
        // A pass without an image callback skips images altogether, so they take no room and open
        // no zone in it.
        if (m_pass.image)
          Image(style, params, tagText, L);
        break;
      default: Indent(style); break;
    }
    ReleaseZones(L, false);
    return true;
  }

 private:
  float LineHeight(const CtlTextMlStyle& style) { return m_pass.textHeight(m_pass.instance, style.textStyle) + 2; }

  // The edges never cross: deep indentation or wide images stop at the other edge.
  float Right() const {
    float narrow = 0;
    for (unsigned i = 0; i < m_zoneCount; ++i)
      narrow += m_zones[i].right ? m_zones[i].width : 0;
    float x1 = m_area.x1 - narrow;
    return x1 < m_area.x0 ? m_area.x0 : x1;
  }
  float Left() const {
    // One level of indentation is three times m_H: level 2 with 10 gives 60.
    float narrow = m_indent * 3 * m_H;
    for (unsigned i = 0; i < m_zoneCount; ++i)
      narrow += m_zones[i].right ? 0 : m_zones[i].width;
    float x0 = m_area.x0 + narrow;
    float x1 = Right();
    return x0 > x1 ? x1 : x0;
  }

  // The area from the top, its height a whole number of lines, and not
  // below the bottom of an image the text flows beside.
  MathRect Rect(float L) const {
    // Takes the highest of the area's bottom and the zones' bottoms, so the narrowed rectangle
    // ends where the first image does.
    float bottom = m_area.y0;
    for (unsigned i = 0; i < m_zoneCount; ++i)
      if (m_zones[i].bottom > bottom)
        bottom = m_zones[i].bottom;
    float height = m_top - bottom;
    if (height < 0)
      height = 0;
    // One line more than fits whole is offered: from 100 down to 0 with L = 12, that is 8 + 1
    // lines and y0 = -8. Beside an image the extra line is taken off again, giving y0 = 4, so no
    // line runs past the image's bottom.
    MathRect rect = {Left(), m_top - ((float)(int64_t)(height / L) + 1) * L, Right(), m_top};
    if (m_zoneCount && rect.y0 < bottom)
      rect.y0 = m_top - (float)(int64_t)(height / L) * L;
    return rect;
  }

  void Indent(const CtlTextMlStyle& style) { m_indent = style.indent; }

  void Merge(const MathRect& r) {
    if (m_bounds.x0 > m_bounds.x1) {
      m_bounds = r;
      return;
    }
    m_bounds.x0 = r.x0 < m_bounds.x0 ? r.x0 : m_bounds.x0;
    m_bounds.y0 = r.y0 < m_bounds.y0 ? r.y0 : m_bounds.y0;
    m_bounds.x1 = r.x1 > m_bounds.x1 ? r.x1 : m_bounds.x1;
    m_bounds.y1 = r.y1 > m_bounds.y1 ? r.y1 : m_bounds.y1;
  }

  void Break(float down, float boundsDown) {
    // pen.y is zero or negative, so the break counts from the line the pen is on: top 100, pen.y
    // -24 and down 12 give 64.
    float bottom = m_top - down + m_pen.y;
    m_top = bottom;
    m_pen = {0, 0};
    // With nothing placed yet, the bounds become a box of no width at the left edge, so leading
    // breaks still count towards the height.
    if (m_bounds.x0 <= m_bounds.x1)
      m_bounds.y0 -= boundsDown;
    else
      m_bounds = {Left(), m_top, Left(), m_bounds.y1};
  }

  // Images whose bottom the current line has passed stop narrowing the area;
  // true when any did.
  bool ReleaseZones(float L, bool force) {
    // The bottom of the current line. With top 100, pen.y -24 and L 12 it is 64, so an image
    // ending at 70 is released and one ending at 40 stays.
    float    line = m_top + m_pen.y - L;
    bool     released = false;
    bool     flow = false;
    float    lowest = m_top;
    unsigned kept = 0;
    for (unsigned i = 0; i < m_zoneCount; ++i) {
      if (force || m_zones[i].bottom >= line) {
        released = true;
        flow |= m_zones[i].textFlow != 0;
        lowest = m_zones[i].bottom < lowest ? m_zones[i].bottom : lowest;
      } else {
        // Remaining zones close the gaps in place and keep their order.
        m_zones[kept++] = m_zones[i];
      }
    }
    // Tells Run that no image was in the way, so the area itself is full.
    if (force && !released)
      return false;
    m_zoneCount = kept;
    if (flow || (force && released)) {
      // Below the current line, and never beside the images just passed.
      float below = m_top + m_pen.y - (m_pen.x > 0 ? L : 0) - 2;
      m_top = below < lowest ? below : lowest;
      m_pen = {0, 0};
    }
    return released;
  }

  // Places one image, merges it into the bounds and, unless it is centred, opens a zone for text
  // to flow beside. An image with bad parameters is logged and leaves the layout unchanged.
  void Image(const CtlTextMlStyle& style, const CtlTextMlTagParams& tag, const wchar_t* tagText, float L);

  float                         m_H;
  MathRect                      m_area;
  float                         m_top;
  // x runs along the line; y is measured from m_top and goes negative as lines go down.
  FramePoint                    m_pen = {0, 0};
  MathRect                      m_bounds;
  uint32_t                      m_indent = 0;
  bool                          m_placedAny = false;
  const HGrMaterial*            m_images;
  unsigned                      m_imageCount;
  // Held by reference, so the pass has to outlive the layout.
  const CtlTextMl::MarkupPass&  m_pass;
  Zone                          m_zones[CTL_TEXTML_MAX_OPEN_TAGS];
  unsigned                      m_zoneCount = 0;
};

void Layout::Image(const CtlTextMlStyle& style, const CtlTextMlTagParams& tag, const wchar_t* tagText, float L) {
  Context        ctx(tagText);
  const wchar_t* context = ctx.text;
  uint32_t given = tag.specified;
  // These two warnings only report; the image is still placed if the rest is valid.
  if ((given & CTL_TEXTML_PARAM_VIEW_SIZE) && !(given & CTL_TEXTML_PARAM_ART_SIZE))
    LogMsgW(2,
            L"CtlTextMl::MarkupTagImage() WARNING: It does not make sense to specify a view size without also "
            L"specifying the artwork size. Context: \"%s\".",
            context);
  if ((given & CTL_TEXTML_PARAM_VALUE) && (given & CTL_TEXTML_PARAM_FILE_ID))
    LogMsgW(2,
            L"CtlTextMl::MarkupTagImage() WARNING: It does not make sense to specify both an image index and a "
            L"file ID. Only one will be used. Context: \"%s\".",
            context);
  HGrMaterial material = nullptr;
  // The image index wins when a file ID is given too.
  if (given & CTL_TEXTML_PARAM_VALUE) {
    // With no images supplied, every index is refused here. The log call guards its own maximum so
    // that 0 - 1 does not wrap.
    if (tag.value >= m_imageCount) {
      LogMsgW(2,
              L"CtlTextMl::MarkupTagImage() ERROR: The image index of an image tag is %u, but only %u image "
              L"filenames have been specified (max image index = %u). Context: \"%s\".",
              tag.value, m_imageCount, m_imageCount ? m_imageCount - 1 : 0, context);
      return;
    }
    material = m_images[tag.value];
  } else if (given & CTL_TEXTML_PARAM_FILE_ID) {
    material = m_pass.fileMaterial ? m_pass.fileMaterial(m_pass.instance, tag.fileId) : nullptr;
    if (!material) {
      LogMsgW(2,
              L"CtlTextMl::MarkupTagImage() ERROR: The image file specified using file ID %u does not exist in "
              L"this client's archive. Context: \"%s\".",
              tag.fileId, context);
      return;
    }
  } else {
    LogMsgW(2,
            L"CtlTextMl::MarkupTagImage() ERROR: Either the image index or file ID of an image tag must be "
            L"specified. Examples: \"img=3\" or \"img fileId=1337\". Context: \"%s\".",
            context);
    return;
  }
  if (!(given & CTL_TEXTML_PARAM_SIZE)) {
    LogMsgW(2,
            L"CtlTextMl::MarkupTagImage() ERROR: The placement size of an image tag must be specified. Example: "
            L"\"size=(32,32)\" Context: \"%s\".",
            context);
    return;
  }
  FramePoint size = {tag.size[0], tag.size[1]};
  // Defaults build on one another: the art size falls back to the placement size, and the view
  // size to the art size.
  FramePoint art = given & CTL_TEXTML_PARAM_ART_SIZE ? FramePoint{tag.artSize[0], tag.artSize[1]} : size;
  FramePoint viewPos = given & CTL_TEXTML_PARAM_VIEW_POS ? FramePoint{tag.viewPos[0], tag.viewPos[1]} : FramePoint{0, 0};
  FramePoint view = given & CTL_TEXTML_PARAM_VIEW_SIZE ? FramePoint{tag.viewSize[0], tag.viewSize[1]} : art;
  uint32_t   halign = given & CTL_TEXTML_PARAM_HALIGN ? tag.halign : 2;
  uint32_t   consumeV = given & CTL_TEXTML_PARAM_CONSUME_V ? tag.consumeV : 0;
  // Coordinates cannot be negative, so this catches zeros, as in "size=(0,32)".
  if (!(size.x > 0 && size.y > 0 && art.x > 0 && art.y > 0 && view.x > 0 && view.y > 0)) {
    LogMsgW(2,
            L"CtlTextMl::MarkupTagImage() ERROR: All size parameters must have dimensions greater than zero. "
            L"Context: \"%s\".",
            context);
    return;
  }
  // Text placed before the image ends its line first.
  if (m_placedAny) {
    // Moves the top below the pen's line: top 100, pen.y -12 and L 12 give 76.
    m_top -= L - m_pen.y;
    m_pen = {0, 0};
  }
  if (m_pen.x > 0) {
    m_pen.x = 0;
    m_pen.y -= L;
  }
  float x0 = Left(), x1 = Right();
  float bottom = m_top + m_pen.y - size.y;
  // Centred between 0 and 200, an image 40 wide starts at 80; right-aligned it starts at 160.
  float left = halign == 1 ? (x0 + x1) / 2 - size.x / 2 : halign == 3 ? x1 - size.x : x0;
  m_pass.image(m_pass.instance, style, material, FramePoint{left, bottom}, size, art, viewPos, view);
  Merge({left, bottom, left + size.x, bottom + size.y});
  // These images take their whole height, so the next line starts at their bottom edge.
  if (halign == 1 || consumeV) {
    m_top = bottom;
    m_pen = {0, 0};
  }
  // Once the zones are full an image is still drawn, but the text is not narrowed for it.
  if (halign != 1 && m_zoneCount < CTL_TEXTML_MAX_OPEN_TAGS) {
    uint32_t flow = given & CTL_TEXTML_PARAM_TEXT_FLOW ? tag.textFlow : 1;
    m_zones[m_zoneCount++] = {halign == 3, size.x, bottom, flow};
  }
}

}  // namespace

namespace CtlTextMl {

// Takes a copy, which applies to layouts made from then on.
void SetBullet(const Bullet& bullet) { s_bullet = bullet; }

// images and pass are used only during this call. If nothing was placed and no break was made, the
// result is the inverted box with x0 at area.x1 and x1 at area.x0, so test x0 <= x1 before using
// it as a size.
MathRect Markup(const CtlTextMlStyle& base, float H, const MathRect& area, const wchar_t* text,
                const HGrMaterial* images, unsigned imageCount, const MarkupPass& pass) {
  ASSERT(text && pass.run && pass.textHeight);
  Layout layout(H, area, images, imageCount, pass);
  Tokenise(base, text, &layout);
  return layout.Bounds();
}

}  // namespace CtlTextMl
