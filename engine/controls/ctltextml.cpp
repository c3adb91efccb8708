// The markup language: token tables, parameter values and the tokeniser.
#include "engine/controls/ctltextml.h"

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "base/services/tokentable.h"
#include "engine/frame/frame.h"

namespace {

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

enum ValueKind { KIND_ALIGN, KIND_COORD, KIND_UNSIGNED, KIND_COLOR, KIND_TEXT };

const TokenRow kParamRows[] = {
    {L"halign=", 0},   {L"artSize=", 1},  {L"consumeV=", 2}, {L"fileId=", 3},
    {L"color=", 4},    {L"size=", 5},     {L"hoverColor=", 6}, {L"textFlow=", 7},
    {L"viewPos=", 8},  {L"viewSize=", 9}, {L"=", 10},        {L"text=", 11},
};
const ValueKind kParamKinds[] = {KIND_ALIGN,    KIND_COORD, KIND_UNSIGNED, KIND_UNSIGNED,
                                 KIND_COLOR,    KIND_COORD, KIND_COLOR,    KIND_UNSIGNED,
                                 KIND_COORD,    KIND_COORD, KIND_UNSIGNED, KIND_TEXT};

const TokenRow kAlignRows[] = {{L"center", 1}, {L"left", 2}, {L"right", 3}};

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
const Tables s_tables;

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
    while (from[n] && n + 1 < Count(text)) {
      text[n] = from[n];
      if (from[n++] == L'>')
        break;
    }
    text[n] = 0;
  }
};

bool IsSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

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
  while (*p && *p != L' ' && *p != L'>') {
    if (n == 80)
      return false;
    name[n++] = *p++;
  }
  name[n] = 0;
  *text = p;
  return n != 0;
}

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

void Apply(CtlTextMlStyle* style, const OpenTag& tag) {
  const CtlTextMlTagParams& p = tag.params;
  bool                      hasValue = p.specified & CTL_TEXTML_PARAM_VALUE;
  switch (tag.kind) {
    case CTL_TEXTML_A:
      style->insideLink = 1;
      style->linkValue = hasValue ? (int32_t)p.value : -1;
      if (p.specified & CTL_TEXTML_PARAM_COLOR) {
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
    case CTL_TEXTML_C: style->textColor = hasValue ? p.value : 0xFFFFFFFF; break;
    case CTL_TEXTML_FONT:
      // An index is never negative: anything below zero means the frame's own.
      style->textStyle = hasValue && (int32_t)p.value >= 0 ? (int32_t)p.value : -1;
      break;
    case CTL_TEXTML_INDENT:
    case CTL_TEXTML_LI: ++style->indent; break;
  }
}

void Rebuild(CtlTextMlStyle* style, const CtlTextMlStyle& base) {
  *style = base;
  for (unsigned i = 0; i < s_stackCount; ++i)
    Apply(style, s_stack[i]);
}

}  // namespace

namespace CtlTextMl {

uint32_t HoverFromLinkColor(uint32_t color) {
  uint32_t out = color & 0xFF000000;
  for (unsigned shift = 0; shift < 24; shift += 8) {
    uint32_t c = (color >> shift) & 0xFF;
    out |= (c > 225 ? 255 : c + 30) << shift;
  }
  return out;
}

const wchar_t* ConvertParamUnsigned(const wchar_t* text, uint32_t* value, bool strict) {
  ASSERT(text && value);
  const wchar_t* p = text;
  *value = 0xFFFFFFFF;
  if (*p == L'#') {
    uint32_t rgb = 0;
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
  if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'X') && HexValue(p[2]) >= 0) {
    uint32_t v = 0;
    p += 2;
    for (unsigned i = 0; i < 8 && HexValue(*p) >= 0; ++i)
      v = v << 4 | (uint32_t)HexValue(*p++);
    *value = v;
    return p;
  }
  if (*p >= L'0' && *p <= L'9') {
    uint64_t v = 0;
    for (; *p >= L'0' && *p <= L'9'; ++p) {
      v = v * 10 + (uint64_t)(*p - L'0');
      if (v > 0xFFFFFFFFu)
        return nullptr;
    }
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
      p = SkipToSpaceOrEnd(p);
      continue;
    }
    uint32_t bit = 1u << index;
    if (params->specified & bit) {
      Context ctx(start);
      LogMsgW(2,
              L"CtlTextMl::ConvertParamSeries() WARNING: Redundant tag parameter found and ignored. Full "
              L"Context: \"%s\".",
              ctx.text);
      continue;
    }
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
      params->specified |= bit;
      p = next;
    } else {
      Context ctx(name);
      LogMsgW(2, message, ctx.text);
      p = SkipToSpaceOrEnd(p);
    }
  }
}

void Tokenise(const CtlTextMlStyle& base, const wchar_t* text, MarkupSink* sink) {
  ASSERT(text && sink);
  CtlTextMlStyle style = base;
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
    int            id;
    if (!TokenTableMatchPrefix(&s_tables.tags, &q, &id)) {
      Context ctx(p);
      LogMsgW(2, L"CtlTextMl::Markup() ERROR: Invalid tag name detected. Context: \"%s\".", ctx.text);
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
      unsigned i = s_stackCount;
      while (i && s_stack[i - 1].kind != kind)
        --i;
      if (i) {
        for (; i < s_stackCount; ++i)
          s_stack[i - 1] = s_stack[i];
        --s_stackCount;
        Rebuild(&style, base);
      }
    } else if (tagId & CTL_TEXTML_TAG_PAIRED) {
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
    if (!sink->Tag(style, tagId, params))
      return;
    if (kind == CTL_TEXTML_QUOTE) {
      // The literal text, never past the text's end.
      unsigned n = 0;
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
