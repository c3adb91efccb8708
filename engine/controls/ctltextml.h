#pragma once
// The markup language of marked-up texts: line and paragraph breaks, images,
// literal quotes, links, bold, colour, text style, indentation, list items,
// underline and a second effect. The tokeniser walks a text once per pass and
// hands its runs of text (each in the style the open tags make) and its
// single tags to the pass's callbacks; the layout is the control's.
#include <cstdint>

enum : uint32_t {
  CTL_TEXTML_TAG_PAIRED = 0x40000000,
  CTL_TEXTML_TAG_CLOSING = 0x80000000,
  CTL_TEXTML_TAG_KIND = 0xFF,
};
enum CtlTextMlTagKind : uint32_t {
  CTL_TEXTML_BR = 0,
  CTL_TEXTML_BRX = 1,
  CTL_TEXTML_IMG = 2,
  CTL_TEXTML_P = 3,
  CTL_TEXTML_QUOTE = 4,
  CTL_TEXTML_A = 5,
  CTL_TEXTML_B = 6,
  CTL_TEXTML_C = 7,
  CTL_TEXTML_FONT = 8,
  CTL_TEXTML_INDENT = 9,
  CTL_TEXTML_LI = 10,
  CTL_TEXTML_U = 11,
  CTL_TEXTML_S = 12,
};

// Bits of the specified-parameters mask, one per parameter name.
enum : uint32_t {
  CTL_TEXTML_PARAM_HALIGN = 1u << 0,
  CTL_TEXTML_PARAM_ART_SIZE = 1u << 1,
  CTL_TEXTML_PARAM_CONSUME_V = 1u << 2,
  CTL_TEXTML_PARAM_FILE_ID = 1u << 3,
  CTL_TEXTML_PARAM_COLOR = 1u << 4,
  CTL_TEXTML_PARAM_SIZE = 1u << 5,
  CTL_TEXTML_PARAM_HOVER_COLOR = 1u << 6,
  CTL_TEXTML_PARAM_TEXT_FLOW = 1u << 7,
  CTL_TEXTML_PARAM_VIEW_POS = 1u << 8,
  CTL_TEXTML_PARAM_VIEW_SIZE = 1u << 9,
  CTL_TEXTML_PARAM_VALUE = 1u << 10,
  CTL_TEXTML_PARAM_TEXT = 1u << 11,
};

enum : uint32_t {
  CTL_TEXTML_EFFECT_BOLD = 1,
  CTL_TEXTML_EFFECT_SECOND = 0x80,
  CTL_TEXTML_EFFECT_UNDERLINE = 0x100,
};

enum { CTL_TEXTML_TEXT_CHARS = 128, CTL_TEXTML_MAX_OPEN_TAGS = 64 };

struct CtlTextMlTagParams {
  uint32_t specified;
  float    artSize[2];
  uint32_t halign;  // 1 centre, 2 left, 3 right
  uint32_t consumeV;
  uint32_t fileId;
  uint32_t textFlow;
  uint32_t color;
  float    size[2];
  uint32_t hoverColor;
  float    viewPos[2];
  float    viewSize[2];
  uint32_t value;
  wchar_t  text[CTL_TEXTML_TEXT_CHARS];
};

struct CtlTextMlStyle {
  int32_t  linkValue;  // -1: none
  uint32_t linkColor;
  uint32_t textFormat;
  uint32_t linkHoverColor;
  uint32_t textColor;
  uint32_t effects;
  int32_t  textStyle;  // -1: the frame's own
  uint32_t indent;
  uint32_t insideLink;
  wchar_t  linkText[CTL_TEXTML_TEXT_CHARS];
};

namespace CtlTextMl {

// The callbacks of one tokenising pass. Run gets the characters of one run
// in the current style; returning false ends the pass (the area is full).
// Tag gets every tag that acts: single tags (breaks, images, quotes) and
// openings and closings of paired ones, after the style has changed.
struct MarkupSink {
  virtual bool Run(const CtlTextMlStyle& style, const wchar_t* chars, unsigned count) = 0;
  virtual bool Tag(const CtlTextMlStyle& style, uint32_t tagId, const CtlTextMlTagParams& params,
                   const wchar_t* tagText) = 0;

 protected:
  ~MarkupSink() = default;
};

// Walks the text from the base style. Not reentrant: the tag stack is shared
// by all passes.
void Tokenise(const CtlTextMlStyle& base, const wchar_t* text, MarkupSink* sink);

// The parameters from the position after a tag name up to ">"; returns the
// position of ">" or of the text's end.
const wchar_t* ConvertParamSeries(const wchar_t* text, CtlTextMlTagParams* params);
// One unsigned value or colour; the position after it, or null (value -1).
const wchar_t* ConvertParamUnsigned(const wchar_t* text, uint32_t* value, bool strict);
// One coordinate "(a, b)"; the position after it, or null.
const wchar_t* ConvertParamCoordinateFloat(const wchar_t* text, unsigned dims, float* out);

// The colour a link hovers in: each of red, green and blue 30 higher, at most 255.
uint32_t HoverFromLinkColor(uint32_t color);

}  // namespace CtlTextMl

// Layout of a marked-up text inside an area, y upward: the text starts at the
// area's top and moves down. The pen is relative to the current line start
// and the area's top (x from 0, y at most 0). The callbacks are the pass's.
#include "base/rtl/math.h"
#include "engine/frame/frame.h"
#include "engine/gr/gr.h"

namespace CtlTextMl {

struct MarkupPass {
  void* instance;
  // The text height of a style's text style (-1: the frame's own).
  float (*textHeight)(void* instance, int32_t textStyle);
  // Places up to *count characters from the pen within the rectangle, moves
  // the pen and reports their bounds; *count becomes the number placed.
  void (*run)(void* instance, const CtlTextMlStyle& style, const MathRect& rect, FramePoint* pen, MathRect* bounds,
              unsigned* count, const wchar_t* chars);
  // Places an image; none: images take their space only.
  void (*image)(void* instance, const CtlTextMlStyle& style, HGrMaterial material, const FramePoint& pos,
                const FramePoint& size, const FramePoint& artSize, const FramePoint& viewPos,
                const FramePoint& viewSize);
  // The material of an archive file, a new reference held by the instance; null when the archive lacks it.
  HGrMaterial (*fileMaterial)(void* instance, uint32_t fileId);
};

// The bullet of list items, shared by all marked-up texts; a null material: none.
struct Bullet {
  HGrMaterial material;
  FramePoint  artSize, viewPos, viewSize, offset;
};
void SetBullet(const Bullet& bullet);

// Lays the text out in the area from the base style; H is the frame's own
// line height. Returns the bounds of everything laid out (x0 > x1: nothing).
MathRect Markup(const CtlTextMlStyle& base, float H, const MathRect& area, const wchar_t* text,
                const HGrMaterial* images, unsigned imageCount, const MarkupPass& pass);

}  // namespace CtlTextMl

// The marked-up text control: a coded text in the markup language, wrapped
// in its styles, with images beside or between the lines and links as
// clickable children reporting the link's value to the parent.
enum : uint32_t {
  CTL_TEXTML_STYLE_LAYOUT_FLAG = 0x2000,  // every run single-line laid out
  CTL_TEXTML_STYLE_HIDE_LINKS  = 0x4000,  // links neither shown nor anchored; reported after each decode
  CTL_TEXTML_STYLE_LINK_PRESS  = 0x8000,  // links click when pressed
};
enum {
  CTL_TEXTML_MSG_REFILTER = FRAME_MSG_EX,   // 70
  CTL_TEXTML_MSG_GET_LINK_TEXT = 71,        // data: CtlTextMlLinkQuery, result: wchar_t buffer
  CTL_TEXTML_MSG_GET_LINK_PARAM = 72,       // the same
  CTL_TEXTML_MSG_GET_DECODED_TEXT = 73,     // result: CArray<wchar_t>
  CTL_TEXTML_MSG_GET_CODED_TEXT = 74,       // result: CArray<wchar_t>
  CTL_TEXTML_MSG_SET_LINK_COLOR = 75,       // data: const uint32_t*
  CTL_TEXTML_MSG_SET_TEXT_FORMAT = 76,      // data: the value
  CTL_TEXTML_MSG_SET_LINK_HOVER_COLOR = 77, // data: const uint32_t*
  CTL_TEXTML_MSG_SET_TEXT_COLOR = 78,       // data: const uint32_t*
  CTL_TEXTML_MSG_SET_FILTER = 79,           // data: the value
  CTL_TEXTML_MSG_SET_EFFECTS = 80,          // data: the value
  CTL_TEXTML_MSG_SET_CODED = 82,            // data: coded string
  CTL_TEXTML_MSG_SET_CODED_IMAGES = 83,     // data: const CtlTextMlCodedImages*
};
enum {
  CTL_TEXTML_NOTIFY_LINKS = FRAME_NOTIFY_EX,  // data: CtlTextMlLinks (style 0x4000)
  CTL_TEXTML_NOTIFY_LINK_CLICK,               // value: link value, data: the child's data
  CTL_TEXTML_NOTIFY_FILTER,                   // data: CArray<wchar_t>*, the decoded text to change
  CTL_TEXTML_NOTIFY_DECODED,                  // value: the slot
};
struct CtlTextMlLinkQuery {
  uint32_t linkValue;
  uint32_t length;  // of the result buffer, with the terminator
};
struct CtlTextMlLink {
  uint32_t linkValue;
  wchar_t* text;
};
struct CtlTextMlLinks {
  const CtlTextMlLink* links;  // null when empty
  uint32_t             count;
};
struct CtlTextMlCodedImages {
  const wchar_t*        codedText;
  uint32_t              imageCount;
  const wchar_t* const* imageFilenames;
};

int  CtlTextMlProc(const FrameMsgHdr* hdr, void* data, void* result);
void CtlTextMlSetCodedText(FrameId frameId, const wchar_t* codedText);
void CtlTextMlGetLinkText(FrameId frameId, const CtlTextMlLinkQuery& query, wchar_t* buffer);
void CtlTextMlGetLinkParam(FrameId frameId, const CtlTextMlLinkQuery& query, wchar_t* buffer);
// The bullet of list items: an archive image, or none (null name).
void CtlTextMlSetBulletImage(const wchar_t* fileName, const FramePoint& artSize, const FramePoint& viewPos,
                             const FramePoint& viewSize, const FramePoint& offset);
