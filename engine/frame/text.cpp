// Text styles, text layout and line breaking, and the decoding of coded
// text for frames.

#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/hash.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/frame/frameint.h"
#include "engine/text/text.h"

using namespace IFrame;

namespace {

struct TextStyle {
  uint32_t fontIndex = 0;
  uint32_t fontFlags = 0;
  uint32_t color     = 0xFFFFFFFF;
  wchar_t* tag       = nullptr;  // own copy
};

// Owns the tag strings. TextStyle has no destructor, so Clear must free each tag before the array
// drops its entries.
struct StyleTable {
  CArray<TextStyle> styles{16};
  ~StyleTable() { Clear(); }
  void Clear() {
    for (TextStyle& s : styles)
      delete[] s.tag;
    styles.Clear();
  }
} s_styleData;

// An index past the end takes the last style: with three styles, 7 gives style 2. An empty table
// gives white in font 0.
const TextStyle& LookupStyle(uint32_t style) {
  static const TextStyle s_default;
  if (!s_styleData.styles.Count())
    return s_default;
  uint32_t index = style < s_styleData.styles.Count() ? style : s_styleData.styles.Count() - 1;
  ASSERTMSG(s_styleData.styles[index].color >> 24, "s_styleData[style].color.a != 0");
  return s_styleData.styles[index];
}

// The frame is looked up only for the default style. Another negative value becomes a huge
// unsigned index, which LookupStyle turns into the last style.
uint32_t ResolveStyle(FrameId frameId, int32_t style) {
  if (style != FRAME_TEXT_STYLE_DEFAULT)
    return (uint32_t)style;
  return Get(frameId)->textStyle;
}

// Of the bits 0x01, 0x08, 0x10 and 0x40 at most one survives.
uint32_t CombineFontFlags(uint32_t flags) {
  const uint32_t EXCLUSIVE = 0x01 | 0x08 | 0x10 | 0x40;
  uint32_t       set       = flags & EXCLUSIVE;
  // Clearing the lowest set bit leaves 0 when at most one was set. For 0x52 the set is 0x50 and
  // 0x50 & 0x4F is 0x40, so a choice is needed: 0x01 wins over 0x08, then 0x40, then 0x10, and the
  // result is 0x42.
  if (!(set & (set - 1)))
    return flags;
  uint32_t keep = (set & 0x01) ? 0x01 : (set & 0x08) ? 0x08 : (set & 0x40) ? 0x40 : 0x10;
  return (flags & ~EXCLUSIVE) | keep;
}

// Line breaking.
const uint16_t kNoBreakBefore[] = {
    0x0021, 0x0022, 0x0025, 0x0027, 0x0029, 0x002C, 0x002E, 0x003A, 0x003B, 0x003F, 0x005D, 0x007D,
    0x00B0, 0x00B7, 0x2013, 0x2014, 0x2019, 0x201D, 0x2022, 0x2025, 0x2026, 0x2027, 0x2032, 0x2033,
    0x3001, 0x3002, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x301E, 0x3041, 0x3043, 0x3045,
    0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30FB, 0x30FC, 0xFF01, 0xFF05, 0xFF09, 0xFF0C, 0xFF0E,
    0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF61, 0xFF64, 0xFF70, 0xFF9E, 0xFF9F, 0xFFE0};
// Both tables must stay in ascending order, since InSet halves its way through them. 0x2019 is in
// both, as it serves as closing quote and as apostrophe.
const uint16_t kNoBreakAfter[] = {0x0028, 0x005B, 0x005C, 0x007B, 0x00A5, 0x2018, 0x2019, 0x201C,
                                  0x2035, 0x3008, 0x300A, 0x300C, 0x300E, 0x3010, 0x3014, 0x301D,
                                  0xFF04, 0xFF08, 0xFF3B, 0xFF5B, 0xFFE1, 0xFFE5, 0xFFE6};
static_assert(sizeof(kNoBreakBefore) / sizeof(kNoBreakBefore[0]) == 71, "71 characters");
static_assert(sizeof(kNoBreakAfter) / sizeof(kNoBreakAfter[0]) == 23, "23 characters");

// Finds the first entry not below ch. That may be one past the end, so lo is checked before the
// entry is read.
template <size_t N>
bool InSet(const uint16_t (&set)[N], uint32_t ch) {
  size_t lo = 0, hi = N;
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (set[mid] < ch)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo < N && set[lo] == ch;
}

// The ranges hold mainly East Asian characters, between which a line may break without a blank.
// Surrogate halves lie outside them, so a pair is treated like a letter of a word.
bool IsWide(uint32_t ch) {
  return (ch >= 0x3000 && ch <= 0x9FAF) || (ch >= 0xAC00 && ch <= 0xD7A3) || (ch >= 0xF900 && ch <= 0xFAFF) ||
         (ch >= 0xFF00 && ch <= 0xFFDC);
}

// Keeps the low 16 bits, so the text is handled as UTF-16 units whatever the width of wchar_t.
uint32_t Unit(const wchar_t* p) { return (uint32_t)*p & 0xFFFF; }
bool     IsHigh(uint32_t ch) { return ch >= 0xD800 && ch <= 0xDBFF; }
bool     IsLow(uint32_t ch) { return ch >= 0xDC00 && ch <= 0xDFFF; }

// Whether a line may break before text[p]; q is the line start.
bool BreakAllowed(const wchar_t* text, uint32_t q, uint32_t p) {
  uint32_t ch = Unit(text + p);
  // At the line start there is no previous character to consult; only a blank or control
  // character, such as a newline, counts as a break there.
  if (p == q)
    return ch < 33;
  uint32_t prev = Unit(text + p - 1);
  // Keeps words whole. In "ab cd" a break is allowed before the blank but not before the c, so the
  // break falls ahead of the blank and Fit swallows it.
  if (ch >= 33 && !IsWide(ch) && !IsWide(prev))
    return false;
  if (InSet(kNoBreakBefore, ch))
    return false;
  if (InSet(kNoBreakAfter, prev))
    return false;
  return true;
}

// start counts from the beginning of the text, drawn and consumed from start. consumed also covers
// blanks and the newline dropped at the break, so the next line begins at start + consumed.
struct Line {
  uint32_t start, drawn, consumed;
  float    width;
};

struct Fitter {
  HGrFont        font;
  float          height;
  uint32_t       fontFlags;
  const wchar_t* text;
  uint32_t       length;  // the whole run
  bool           single;

  void Measure(uint32_t start, uint32_t count, float width, uint32_t* chars, float* w) const {
    GrFontMeasure(font, text + start, count, width, height, fontFlags, chars, w);
  }

  // Fits one line at q of at most `remaining` characters.
  Line Fit(uint32_t q, uint32_t remaining, float width, float indent) const {
    uint32_t c;
    float    w;
    Measure(q, remaining, width - indent, &c, &w);
    // The code below reads text[q + c] and relies on c staying within the run.
    if (c > remaining)
      c = remaining;
    // Never between the halves of a surrogate pair.
    if (c && c < remaining && IsHigh(Unit(text + q + c - 1)) && IsLow(Unit(text + q + c)))
      --c;
    uint32_t end, next;
    if (single) {
      // A single line takes whatever fits, with no regard to newlines or words.
      end = next = q + c;
    } else {
      uint32_t e = q + c;
      // A newline among the fitting characters ends the line early, however much room is left.
      for (uint32_t i = q; i < q + c; ++i)
        if (text[i] == L'\n') {
          e = i;
          break;
        }
      // The end of the run is tested first, so text[e] is not read when e lies past it.
      if (e == q + remaining || text[e] == 0) {
        end = next = e;
      } else {
        uint32_t p = e;
        while (p > q && !BreakAllowed(text, q, p))
          --p;
        // Tested again because the walk also stops at q without having found a break.
        if (BreakAllowed(text, q, p)) {
          // A blank or newline at the break is consumed but not drawn, while a wide character
          // starts the next line. For "ab  cd" with five characters fitting, the walk goes from 5
          // back to the second blank at 3; next is 4, and the loop below trims end to 2.
          next = Unit(text + p) < 33 ? p + 1 : p;
          end  = p;
          while (end > q && Unit(text + end - 1) < 33)
            --end;
        } else if (indent > 0) {
          end = next = q;  // the word moves whole to the next line
        } else {
          // A word too long for a whole line is cut where the width ends.
          end = next = e;
        }
      }
    }
    // A line at indent 0 always makes progress: when not one character
    // fits, it takes one (a surrogate pair whole).
    bool forced = false;
    // Without this a width too small for one character would consume nothing, and Layout would add
    // empty lines at the same place until maxLines.
    if (next == q && indent <= 0 && remaining) {
      uint32_t n = remaining > 1 && IsHigh(Unit(text + q)) && IsLow(Unit(text + q + 1)) ? 2 : 1;
      end = next = q + n;
      forced     = true;
    }
    Line line = {q, end - q, next - q, w};
    // The first measurement covered c characters. Once blanks or a cut word are taken off, the
    // width must be measured again, or right-aligned and centred lines would be placed by the
    // wrong width.
    if (line.drawn != c || forced) {
      uint32_t n;
      // A forced character is wider than the line, so it is measured without a real limit.
      Measure(q, line.drawn, forced ? 1e30f : width, &n, &line.width);
      line.drawn = n < line.drawn ? n : line.drawn;
    }
    return line;
  }
};

// The layout all public text functions end in.
void Layout(FrameId frameId, const wchar_t* text, uint32_t length, const MathRect& rectIn, uint32_t layoutFlags,
            int32_t style, uint32_t extraFontFlags, uint32_t color, const FrameTextParams* paramsIn,
            CArray<HGrModel>* models) {
  ASSERTMSG(text, "text");
  // A call that wants neither outputs nor models would have no result.
  ASSERTMSG(paramsIn || models, "params || models");
  static const FrameTextParams s_none = {};
  const FrameTextParams&       params = paramsIn ? *paramsIn : s_none;
  const TextStyle&             entry  = LookupStyle(ResolveStyle(frameId, style));
  HGrFont                      font   = nullptr;
  float                        h      = 0;
  uint32_t                     fontOwnFlags = 0;
  // The font is released on the last line of the function, so a return added in between has to
  // release it too.
  FrameGetFont(entry.fontIndex, &font, &h, &fontOwnFlags);
  ASSERTMSG(h != 0, "fontHeight");
  uint32_t flags = CombineFontFlags(entry.fontFlags | fontOwnFlags | extraFontFlags);
  // Alpha 0 means that no colour was given, whatever the other bytes hold; FrameAddTextEx and
  // FrameMeasureText pass 0 to get the style's own.
  if (!(color >> 24))
    color = entry.color;
  ASSERTMSG(color >> 24, "color.a");
  bool cont = params.outputFlags & FRAME_TEXT_OUT_CONTINUE;
  if (cont)
    ASSERTMSG(params.continuation, "params->continuation");
  if (params.outputFlags & FRAME_TEXT_OUT_LINES)
    ASSERTMSG(params.lineData, "params->lineData");
  if (params.outputFlags & FRAME_TEXT_OUT_CHARS)
    ASSERTMSG(params.chars, "params->chars");
  if (params.outputFlags & FRAME_TEXT_OUT_BOUNDS)
    ASSERTMSG(params.bounds, "params->bounds");

  MathRect rect = rectIn;
  // y grows upwards and y1 is the top edge. The continuation's y is the distance already used, as
  // a negative number: with a rectangle from 0 to 100 and y at -24, the top moves to 76. It cannot
  // pass the bottom.
  if (cont)
    rect.y1 = fmaxf(rect.y0, rect.y1 + params.continuation->y);
  // An invalid rectangle counts as width and height 0, which still allows one line.
  bool  valid  = MathRectIsValid(rect);
  float width  = valid ? rect.x1 - rect.x0 : 0;
  float height = valid ? rect.y1 - rect.y0 : 0;
  // Lines are h high with a gap of 2 between them, so n lines need n * (h + 2) - 2. With h 10, a
  // height of 34 gives 36 / 12 = 3 lines. Rounding lets in a last line that fits at least about
  // half: height 29 also gives 3.
  uint32_t maxLines;
  if (layoutFlags & FRAME_TEXT_SINGLE_LINE)
    maxLines = 1;
  else if (height > 4194303)
    maxLines = 1000;
  else
    maxLines = (uint32_t)fmaxf(1, roundf((height + 2) / (h + 2)));

  // The text ends at a zero character whatever the length says.
  uint32_t end = 0;
  while (end < length && text[end])
    ++end;
  length = end;
  Fitter      fit = {font, h, flags, text, length, (layoutFlags & FRAME_TEXT_SINGLE_LINE) != 0};
  CArray<Line> lines;
  uint32_t    pos = 0, consumed = 0;
  while (pos < length && text[pos] && lines.Count() < maxLines) {
    // Only the first line starts at the continuation's x. If its first word does not fit there, a
    // line with 0 consumed is added and uses up one of maxLines; the word is tried again at indent
    // 0.
    float indent = cont && !lines.Count() ? params.continuation->x : 0;
    Line  line   = fit.Fit(pos, length - pos, width, indent);
    lines.Add(line);
    pos += line.consumed;
    consumed += line.consumed;
  }
  uint32_t n = lines.Count();
  if (params.outputFlags & FRAME_TEXT_OUT_LINES) {
    // Room for the new lines: never more than the text can fill.
    uint32_t want = params.lineData->Count() + (maxLines < length + 1 ? maxLines : length + 1);
    params.lineData->Reserve(want, params.lineData->Count());
  }
  // Counts the swallowed blanks too, so the caller can go on with the text from exactly this
  // offset.
  if (params.outputFlags & FRAME_TEXT_OUT_CHARS)
    *params.chars = consumed;
  // Starts inside out, so that the first line sets all four edges. Without lines it stays
  // inverted, which FrameMeasureText reports as size 0.
  MathRect bounds = {rect.x1, rect.y1, rect.x0, rect.y0};

  float s = FrameGetUiScale();
  // y is the bottom of the first line. Centred, with h 10, two lines and a rectangle from 0 to
  // 100, it is 11 + 50 - 10 = 51; at a scale of 1 the lines span 51 to 61 and 39 to 49, evenly
  // about 50. The test of n keeps n - 1 from wrapping round when there are no lines.
  float y;
  if (layoutFlags & FRAME_TEXT_BOTTOM)
    y = rect.y0 + (float)(n ? n - 1 : 0) * (h + 2);
  else if (layoutFlags & FRAME_TEXT_CENTER_V)
    y = 0.5f * ((h + 2) * (float)n - 2) + 0.5f * (rect.y0 + rect.y1) - h;
  else
    y = rect.y1 - h;
  y = fminf(y, rect.y1);
  for (uint32_t i = 0; i < n; ++i) {
    const Line& line = lines[i];
    float       w    = line.width;
    float       x;
    if (layoutFlags & FRAME_TEXT_RIGHT)
      x = rect.x1 - w;
    else if (layoutFlags & FRAME_TEXT_CENTER_H)
      x = 0.5f * (rect.x0 + rect.x1) - 0.5f * w;
    else
      x = rect.x0;
    if (cont) {
      // A reference into the caller's record: the loop writes back where the text ended, ready to
      // be passed to the next call.
      FramePoint& c = *params.continuation;
      if (i == 0) {
        // Taken before the shift, so the bounds also cover the room left of the first line.
        bounds.x0 = x;
        // Centred text moves by half, because the earlier part and this one are centred together.
        // With 40 used, a width of 60 and the middle at 200, both span 150 to 250 and this part
        // starts at 170 + 20 = 190.
        x += (layoutFlags & FRAME_TEXT_CENTER_H) ? c.x / 2 : c.x;
      } else {
        c.y -= h + 2 * s;
      }
      c.x = x + w - rect.x0;
    }
    // Snaps to whole multiples of the scale: with s 0.5, 10.3 becomes 10.5. y itself stays
    // unrounded, so rounding errors do not add up from line to line.
    x = roundf(x / s) * s;
    float    ly       = roundf(y / s) * s;
    MathRect lineRect = {x, ly, x + w, ly + h};
    bounds.x0         = fminf(bounds.x0, lineRect.x0);
    bounds.y0         = fminf(bounds.y0, lineRect.y0);
    bounds.x1         = fmaxf(bounds.x1, lineRect.x1);
    bounds.y1         = fmaxf(bounds.y1, lineRect.y1);
    if (params.outputFlags & FRAME_TEXT_OUT_LINES)
      params.lineData->Add(FrameTextLine{text + line.start, line.drawn, line.consumed, lineRect});
    if (models) {
      // A line with nothing to draw (a blank line, one outside the clip) has
      // no model, nor has one the font cannot draw (no glyph of it in the
      // font's files, as server texts may hold): left out, not fatal.
      HGrModel model = GrFontBuildTextModel(font, text + line.start, text + line.start + line.drawn, h,
                                            GrPoint3{x, ly, 0}, lineRect, &color, flags);
      if (model)
        models->Add(model);
      else if (line.drawn)
        LogMsg(2, "Frame: a text line of %u characters not drawn", line.drawn);
    }
    y -= h + 2 * s;
  }
  if (params.outputFlags & FRAME_TEXT_OUT_BOUNDS)
    *params.bounds = bounds;
  HandleRelease(font);
}

// Pending decodes, keyed by frame and slot.
struct DecodeRequest {
  FrameId   frameId;
  uint32_t  slot;
  CHashLink link;
};

// The table owns its requests. A request's address is also the context given to TextDecode, so it
// must live until DecodeDone or CancelRequest deletes it.
HASH_DECLARE(DecodeRequest, link) s_requests;

// Different pairs can share a hash, so whoever searches by it must compare frame and slot as well.
uint32_t RequestHash(FrameId frameId, uint32_t slot) { return frameId * 2654435761u ^ slot; }

void DecodeDone(uintptr_t context, const wchar_t* text) {
  DecodeRequest* request = (DecodeRequest*)context;
  FrameId        frameId = request->frameId;
  uint32_t       slot    = request->slot;
  // Removed and deleted before the message is sent, so that a handler may ask for the same slot
  // again without finding this request. The id and slot were copied above for that reason.
  s_requests.Remove(request);
  delete request;
  // The frame may be gone by now; its text is then dropped.
  if (Frame* frame = Find(frameId)) {
    FrameDecodedText record = {slot, text};
    Send(frame, FRAME_MSG_DECODED_TEXT, &record, nullptr);
  }
}

void CancelRequest(DecodeRequest* request) {
  // The decoder must let go first, or it could still call DecodeDone with a deleted request.
  TextDecodeCancel(DecodeDone, (uintptr_t)request);
  s_requests.Remove(request);
  delete request;
}

}  // namespace

namespace IFrame {

void TextRelease(Frame* frame) {
  FrameId id = frame->msg.frameId;
  for (DecodeRequest* r = s_requests.Head(); r;) {
    // Read ahead, because CancelRequest deletes r.
    DecodeRequest* next = s_requests.Next(r);
    if (r->frameId == id)
      CancelRequest(r);
    r = next;
  }
}

void TextStylesClear() { s_styleData.Clear(); }

}  // namespace IFrame

void FrameSetTextStyleData(uint32_t style, uint32_t fontIndex, uint32_t fontFlags, uint32_t color,
                           const wchar_t* markupFontTag) {
  ASSERTMSG(color >> 24, "color.a != 0");
  CArray<TextStyle>& styles = s_styleData.styles;
  // Fills any gap with default styles: setting style 5 in an empty table makes six entries, of
  // which 0 to 4 are white in font 0.
  while (styles.Count() <= style)
    styles.Add(TextStyle());
  TextStyle& s = styles[style];
  delete[] s.tag;
  s.tag = nullptr;
  if (markupFontTag) {
    uint32_t n = StrLen(markupFontTag);
    s.tag      = new wchar_t[n + 1];
    // The bound i <= n copies the terminating zero as well.
    for (uint32_t i = 0; i <= n; ++i)
      s.tag[i] = markupFontTag[i];
  }
  s.fontIndex = fontIndex;
  s.fontFlags = fontFlags;
  s.color     = color;
}

int32_t FrameFindTextStyleByTag(const wchar_t* tag) {
  ASSERTMSG(tag, "textMlFontTag");
  // The lowest matching index wins, without regard to case; styles without a tag are passed over.
  for (uint32_t i = 0; i < s_styleData.styles.Count(); ++i)
    if (s_styleData.styles[i].tag && !StrCmpI(s_styleData.styles[i].tag, tag))
      return (int32_t)i;
  return -1;
}

void FrameSetTextStyle(FrameId frameId, uint32_t style) {
  Frame* frame     = Get(frameId);
  // The index is stored unchecked; LookupStyle limits it when the style is used. The message goes
  // out even if the style is unchanged.
  frame->textStyle = style;
  Send(frame, FRAME_MSG_TEXT_STYLE, nullptr, nullptr);
}

uint32_t FrameGetTextStyle(FrameId frameId) { return Get(frameId)->textStyle; }

float FrameGetTextStyleFontHeight(int32_t style) {
  // There is no frame here from which the default style could be resolved.
  ASSERTMSG(style != FRAME_TEXT_STYLE_DEFAULT, "style != FRAME_TEXT_STYLE_DEFAULT");
  float height = 0;
  FrameGetFont(LookupStyle((uint32_t)style).fontIndex, nullptr, &height, nullptr);
  return height;
}

float FrameGetFontHeight(FrameId frameId) { return FrameGetTextStyleFontHeight((int32_t)Get(frameId)->textStyle); }

void FrameBuildTextModels(FrameId frameId, const wchar_t* text, uint32_t length, const MathRect& rect,
                          uint32_t layoutFlags, int32_t style, uint32_t fontFlags, uint32_t color,
                          const FrameTextParams* params, CArray<HGrModel>* models) {
  Layout(frameId, text, length, rect, layoutFlags, style, fontFlags, color, params, models);
}

void FrameAddText(FrameId frameId, const wchar_t* text, uint32_t length, const MathRect& rect,
                  uint32_t layoutFlags, int32_t style, uint32_t fontFlags, uint32_t color,
                  const FrameTextParams* params, CArray<HGrModel>* models, uint32_t layer) {
  ASSERTMSG(text, "text");
  Frame*           frame = Get(frameId);
  CArray<HGrModel> temp;
  CArray<HGrModel>* out   = models ? models : &temp;
  // The caller's list may already hold models; only those from this index on are added to the
  // frame.
  uint32_t          first = out->Count();
  Layout(frameId, text, length, rect, layoutFlags, style, fontFlags, color, params, out);
  // The frame is looked up again, so nothing is added if it is no longer the one found before the
  // layout.
  if (out->Count() > first && Find(frameId) == frame)
    ContentAddModels(frame, layer, out->Ptr() + first, out->Count() - first, models != nullptr);
}

void FrameAddTextEx(FrameId frameId, const FrameTextRecord& record) {
  FrameAddText(frameId, record.text, record.length, record.rect, record.layoutFlags, FRAME_TEXT_STYLE_DEFAULT,
               record.fontFlags, 0, record.params, record.models, 6);
}

FramePoint FrameMeasureText(FrameId frameId, const wchar_t* text, uint32_t length, const MathRect& rect,
                            uint32_t layoutFlags, int32_t style, uint32_t fontFlags, const FrameTextParams* params) {
  ASSERTMSG(frameId, "frameId");
  ASSERTMSG(text, "text");
  // Works on a copy, so the caller's outputFlags stay as they were. The pointers in it are still
  // the caller's: lines and character counts are filled in, and a continuation moves on, as when
  // drawing.
  FrameTextParams local = params ? *params : FrameTextParams{};
  MathRect        bounds;
  if (!(local.outputFlags & FRAME_TEXT_OUT_BOUNDS))
    local.bounds = &bounds;
  local.outputFlags |= FRAME_TEXT_OUT_BOUNDS;
  Layout(frameId, text, length, rect, layoutFlags, style, fontFlags, 0, &local, nullptr);
  const MathRect& b = *local.bounds;
  // Written as a negation, so bounds holding a NaN also give 0.
  if (!(b.x1 >= b.x0 && b.y1 >= b.y0))
    return FramePoint{0, 0};
  return FramePoint{b.x1 - b.x0, b.y1 - b.y0};
}

void FrameDecodeText(FrameId frameId, const wchar_t* codedText, uint32_t slot) {
  ASSERTMSG(codedText, "string");
  Get(frameId);
  uint32_t hash = RequestHash(frameId, slot);
  // At most one request waits for each frame and slot: a newer text replaces the older one, whose
  // result can then no longer arrive late.
  for (DecodeRequest* r = s_requests.FindFirst(hash); r;) {
    DecodeRequest* next = s_requests.FindNext(r);
    if (r->frameId == frameId && r->slot == slot)
      CancelRequest(r);
    r = next;
  }
  DecodeRequest* request = new DecodeRequest{frameId, slot, {}};
  // Added before TextDecode is called, because a decoder that answers at once would have
  // DecodeDone remove it from the table right away.
  s_requests.Add(request, hash);
  TextDecode(codedText, DecodeDone, (uintptr_t)request);
}
