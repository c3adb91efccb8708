#pragma once
// Texts over agents: the device-free core of names, speech bubbles, party
// markers and rising texts and numbers. Projection onto the game view, the
// text's box and its clamp, the avoid registry and its once-per-frame pass
// (intrusive lists, nothing allocated per frame), the placement of a new
// rising text beside the others, the key curves of model texts, the digit
// layout of rising numbers, the bubble's text filter and tail grid.
#include <cstddef>
#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/hash.h"
#include "base/rtl/list.h"
#include "base/rtl/math.h"

// ---- flags of a text ----
constexpr uint32_t AT_FLAG_BACKGROUND = 0x01;  // draw a background sprite
constexpr uint32_t AT_FLAG_BACKGROUND1 = 0x02; // background sprite 1 instead of 0
constexpr uint32_t AT_FLAG_HIDDEN = 0x04;
constexpr uint32_t AT_FLAG_TRUNCATE = 0x08;    // bubble: shorten long texts
constexpr uint32_t AT_FLAG_CLICKABLE = 0x10;
constexpr uint32_t AT_FLAG_ABOVE_HEAD = 0x20;  // height + 12 above the agent
constexpr uint32_t AT_FLAG_THREE_QUARTERS = 0x40;
constexpr uint32_t AT_FLAG_SUBCLASS = 0x80;    // name: character flag; bubble: fixed duration

// ---- projection and box ----
// The world z of a text's anchor (z grows downward: "above" subtracts).
float AtAnchorZ(uint32_t flags, float z, float height);
// Whether a point transformed to clip space (x, y, w) lies in the view; when
// it does, (x/w, y/w) in [-1, 1].
bool  AtClipToView(float x, float y, float w, float* viewX, float* viewY);
// The box of a text of measured size (w, h) around anchor + offset, shifted
// into a view of width viewWidth (x1 at most W - 1, else x0 at least 1).
MathRect AtBoxAround(float anchorX, float anchorY, float dx, float dy, float w, float h, float viewWidth);
// Strict overlap on both axes: touching boxes do not overlap.
inline bool AtBoxesOverlap(const MathRect& a, const MathRect& b) {
  return (a.x1 < b.x1 ? a.x1 : b.x1) > (a.x0 > b.x0 ? a.x0 : b.x0) &&
         (a.y1 < b.y1 ? a.y1 : b.y1) > (a.y0 > b.y0 ? a.y0 : b.y0);
}

// ---- the avoid registry ----
// An avoiding text: the frame's object derives from it. AvoidUpdate projects
// and rebuilds box and position (setting or clearing hidden); AvoidApply
// moves the frame to position.
class AtAvoidNode {
 public:
  AtAvoidNode() = default;
  virtual ~AtAvoidNode() = default;
  AtAvoidNode(const AtAvoidNode&) = delete;
  AtAvoidNode& operator=(const AtAvoidNode&) = delete;
  virtual void AvoidUpdate() = 0;
  virtual void AvoidApply() = 0;

  // The box and the links of the per-frame sorted list side by side: the
  // pass's quadratic scan reads only these (raw links, one cache line).
  MathRect     m_box{};
  AtAvoidNode* m_sortPrev = nullptr;
  AtAvoidNode* m_sortNext = nullptr;
  float        m_centre = 0;
  int32_t      m_sortList = -1;  // the sorted list holding the node, -1: none
  float     m_posX = 0, m_posY = 0;
  bool      m_hidden = true;
  uint32_t  m_key = 0;  // the frame id
  // The frame's slot that holds this object, cleared when the module stops
  // before the frame goes (its destroy then finds no object).
  uintptr_t* m_frameSlot = nullptr;
  CHashLink m_hashLink;
};

// Every live avoiding text by frame id, in registry order, and the two
// sorted lists the per-frame pass alternates between.
class AtAvoidRegistry {
 public:
  AtAvoidRegistry();
  AtAvoidRegistry(const AtAvoidRegistry&) = delete;
  AtAvoidRegistry& operator=(const AtAvoidRegistry&) = delete;

  static uint32_t HashKey(uint32_t key);
  void         Add(AtAvoidNode* node, uint32_t key);
  // Unlinks the node from the registry and from any sorted list.
  void         Remove(AtAvoidNode* node);
  AtAvoidNode* Find(uint32_t key) const;
  // Shutdown: detaches each remaining text from its frame (so that the
  // frame's later destroy finds no object), unregisters and deletes it;
  // returns how many there were.
  uint32_t     DeleteAll(void (*detach)(AtAvoidNode* node));
  AtAvoidNode* Head() const { return m_table.Head(); }
  AtAvoidNode* Next(const AtAvoidNode* node) const { return m_table.Next(node); }
  uint32_t     Count() const { return m_count; }
  // The current sorted list (after a pass: the shown texts by box centre).
  AtAvoidNode* SortedHead() const { return m_sorted[m_current].head; }
  AtAvoidNode* SortedNext(const AtAvoidNode* node) const { return node->m_sortNext; }
  // The once-per-frame pass: updates every text, sorts the shown ones by
  // box centre y (equal centres in registry order) and pushes each up onto
  // the top edge of any lower text it overlaps. Returns the pushes made.
  uint32_t     Update();

 private:
  HASH_DECLARE(AtAvoidNode, m_hashLink) m_table;
  struct Sorted {
    AtAvoidNode *head = nullptr, *tail = nullptr;
  };
  void   Unsort(AtAvoidNode* node);
  Sorted m_sorted[2];
  // The sorted texts by index for the scan (contiguous loads, unlike the
  // links' dependent ones) and the sort's scratch half; grown as texts
  // register, never per frame.
  CArray<AtAvoidNode*> m_scan;
  uint32_t m_current = 0;
  uint32_t m_count = 0;
};

// ---- rising texts ----
// A rising text's place: its box, x offset and frame position; rising texts
// are kept newest first.
struct AtRisingNode {
  MathRect  m_box{};
  float     m_offsetX = 0;
  float     m_posX = 0;
  CListLink m_risingLink;
};
using AtRisingList = LIST_DECLARE(AtRisingNode, m_risingLink);
// Moves a new text (not yet in the list) sideways until it overlaps no
// rising text, to the left when the shared side flag (flipped here) is set,
// else to the right, then gap further in the same direction. Returns the
// moves made.
uint32_t AtRisingPlace(const AtRisingList& list, AtRisingNode* node, float gap, bool* side);

// Rise table of plain rising texts (row 0 fast, row 1 slow).
struct AtRiseRow {
  float travel, speed, fadeInEnd, fadeOutStart;
};
extern const AtRiseRow kAtRiseRows[2];
// The alpha (0..255) of a rising text at offset y, or -1 when it has
// travelled its distance and its frame goes.
int32_t AtRiseAlpha(uint32_t row, float offsetY);

// ---- key curves of model texts and numbers ----
struct AtKey {
  float time, value;
};
struct AtCurve {
  const AtKey* keys;
  uint32_t     count;
  bool         smooth;
};
struct AtSpline {
  AtCurve scale, opacity, height;
};
constexpr uint32_t FLOATER_SPLINES = 3;
const AtSpline& AtGetSpline(uint32_t spline);
float           AtSplineDuration(uint32_t spline);
float           AtCurveEval(const AtCurve& curve, float t);
// The base scale of a model text: UI scale, value preference 7 and, for a
// known agent, the squared distance from the camera's eye.
float AtModelBaseScale(float uiScale, uint32_t sizePref, bool agentKnown, float distSq);

// ---- rising numbers ----
constexpr uint32_t FLOATER_CHARACTERS = 12;  // digits 0-9, minus, plus
constexpr uint32_t AT_GLYPH_MINUS = 10;
constexpr uint32_t AT_GLYPH_PLUS = 11;
constexpr uint32_t AT_DIGITS_MAX = 6;
// The glyphs of a value in drawing order (sign first); the count.
uint32_t AtDigitGlyphs(int32_t value, uint8_t glyphs[AT_DIGITS_MAX]);
struct AtQuadVertex {
  float x, y, u, v;
};
// Four vertices per glyph (cells of 32 advancing by 16, centred on 0).
void     AtDigitQuads(const uint8_t* glyphs, uint32_t count, AtQuadVertex* vertices);
void     AtDigitQuadIndices(uint32_t count, uint16_t* indices);
// The digit material (0..4) of a number.
uint32_t AtDigitMaterial(uint32_t kind, int32_t value, bool relatedFriendly);

// ---- names ----
// The distance fade of a name: 1 within 1,000 units, 0.55 from 3,000.
float AtNameFadeOpacity(float distSq);
// The flags a name's payload sets (background, sprite 1 from layer -2 up,
// clickable), the others kept.
uint32_t AtNamePayloadFlags(uint32_t flags, uint32_t background, uint32_t clickable, int32_t layer);
// A description is shown only when present and not empty.
inline bool AtNameHasDescription(const wchar_t* description) { return description && description[0]; }
// A payload colour applies only when its alpha is not 0.
inline bool AtColourApplies(uint32_t argb) { return (argb >> 24) != 0; }
// The name's coded text; a payload without one (built from server data)
// shows an empty name, logged.
const wchar_t* AtNameText(const wchar_t* name, uint32_t agent);

// ---- speech bubbles ----
// Filters a text in place (link tags, paragraph tags; truncation when asked
// is separate); returns the new length, never more than the old.
size_t AtFilterTags(wchar_t* text, size_t count);
// More than 31 characters: the first 28 and "..." (the buffer holds count).
size_t AtTruncate(wchar_t* text, size_t count);
// The bubble's 6 x 4 grid over the content rectangle with its tail under
// the anchor; vertex index = column x 4 + row. boxWidth is x1 - x0 of the
// text's box.
constexpr uint32_t AT_BUBBLE_VERTICES = 24;
constexpr uint32_t AT_BUBBLE_INDICES = 90;
void AtBubbleGrid(const MathRect& content, float anchorX, float positionX, float boxWidth, AtQuadVertex* vertices);
void AtBubbleIndices(uint16_t* indices);

