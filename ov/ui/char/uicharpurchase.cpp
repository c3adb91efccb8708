// The character-selection purchase panel: an illustration, a headline, a
// second line and a button offering an item of the in-game store, chosen by
// what the account already has; a flag word from the screen may force a
// themed variant.
//
// The offer that a themed variant stands for is chosen when the flag word
// arrives, so that the first measure already uses its border, and the
// measure and the illustration share one border table.
#include "ov/ui/char/uichar.h"

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlint.h"

namespace {

// FLAGS_UNSET marks a panel that has had no flag word yet. It has every bit set, so it would match
// the first themed variant if it were tested as ordinary flags; the functions below check for it
// first.
enum : uint32_t {
  FLAGS_UNSET   = 0xFFFFFFFFu,
  LAYER_ART     = 1,
  ART_OP        = 7,
  ART_FLAGS     = 18,
  TEXT_CAPTION  = 60,
  TEXT_EMPTY    = 1,
  TEXT_STYLE_HEADLINE = 9,
  TEXT_STYLE_LINE     = 7,
  TEXT_EFFECTS  = 8,
  TEXT_COLOR    = 0xFFFFFFFFu,
  EXTRA_EXPANSION = 0x20000,
};
// These codes are both the ids the children are created under and the keys they are looked up by
// later, so the two uses must stay in step.
enum : int32_t { CHILD_BUTTON = 0, CHILD_HEADLINE = 1, CHILD_LINE = 2 };

// ---------------------------------------------------------------------------
// Offers

struct Exclusion {
  // An account holding at least minimum of this feature is refused the row. Unused slots are zero,
  // and Holds passes over them.
  uint16_t feature;
  uint32_t minimum;
};
// All conditions of a row must hold together, and a zero field sets no condition. Alternatives are
// written as several rows with the same product.
struct OfferRow {
  uint32_t  product;
  // A has mask is met by any one of its bits, and a lacks mask as soon as one of its bits is
  // missing. So lacksExtra 0x3F80 fails only for an account that holds all seven bits.
  uint64_t  hasAccess, hasExtra, lacksAccess, lacksExtra;
  uint16_t  feature;
  Exclusion exclusions[4];  // feature 0 ends the list
};

// The constant is built from 1ull because a shift by 33 does not fit a 32-bit int.
constexpr uint64_t kBit33 = 1ull << 33;
// Order is priority, since the first row that holds wins. With access 0x7 and extra 0x20000 the
// rows for 31, 14 and 7 fail because nothing they ask for is lacking, those for 17 fail because
// 0x20000 is held, and 87 is chosen while feature 91 counts below 2.
const OfferRow kOffers[] = {
    {31, 0, 0, 0x1, 0x3F80, 0, {}},
    {14, 0, 0, 0x4, 0, 0, {}},
    {7, 0, 0, 0x2, 0, 0, {}},
    {17, 0x1, 0, 0, 0x20000, 0, {}},
    {17, 0x2, 0, 0, 0x20000, 0, {}},
    {17, 0x4, 0, 0, 0x20000, 0, {}},
    {87, 0x1, 0, 0, 0, 0, {{91, 2}}},
    {87, 0x2, 0, 0, 0, 0, {{91, 2}}},
    {87, 0x4, 0, 0, 0, 0, {{91, 2}}},
    {61, 0x1, 0, 0, 0, 0, {{90, 2}}},
    {61, 0x2, 0, 0, 0, 0, {{90, 2}}},
    {61, 0x4, 0, 0, 0, 0, {{90, 2}}},
    {58, 0x1, 0, 0, 0, 0, {{91, 2}}},
    {58, 0x2, 0, 0, 0, 0, {{91, 2}}},
    {58, 0x4, 0, 0, 0, 0, {{91, 2}}},
    {62, 0x1, 0, 0, 0, 0, {{93, 1}}},
    {62, 0x2, 0, 0, 0, 0, {{93, 1}}},
    {62, 0x4, 0, 0, 0, 0, {{93, 1}}},
    {19, 0x1, 0, 0, 0, 0, {{1, 5}}},
    {19, 0x2, 0, 0, 0, 0, {{1, 5}}},
    {19, 0x4, 0, 0, 0, 0, {{1, 5}}},
    {56, 0x1, 0, 0, kBit33, 0, {}},
    {56, 0x2, 0, 0, kBit33, 0, {}},
    {56, 0x4, 0, 0, kBit33, 0, {}},
    {49, 0x1, 0, 0, 0, 0, {{28, 1}, {15, 1}, {17, 1}, {18, 1}}},
    {49, 0x2, 0, 0, 0, 0, {{28, 1}, {15, 1}, {17, 1}, {18, 1}}},
    {49, 0x4, 0, 0, 0, 0, {{28, 1}, {15, 1}, {17, 1}, {18, 1}}},
    {50, 0x1, 0, 0, 0, 0, {{29, 1}, {15, 1}}},
    {50, 0, 0, 0, 0, 27, {{29, 1}, {15, 1}}},
    {51, 0x2, 0, 0, 0, 0, {{30, 1}, {17, 1}}},
    {51, 0, 0, 0, 0, 27, {{30, 1}, {17, 1}}},
    {52, 0x4, 0, 0, 0, 0, {{31, 1}, {18, 1}}},
    {52, 0, 0, 0, 0, 27, {{31, 1}, {18, 1}}},
    {53, 0, 0x20000, 0, 0, 0, {{32, 1}}},
    {53, 0, 0, 0, 0, 27, {{32, 1}}},
};

// The masks are tested before the feature counts, so a row that fails on its masks asks for no
// counts.
bool Holds(const OfferRow& row, uint64_t access, uint64_t extra) {
  if (row.hasAccess && !(access & row.hasAccess))
    return false;
  if (row.hasExtra && !(extra & row.hasExtra))
    return false;
  // Inverting the account's mask turns missing bits into ones. With access 0x3 and lacksAccess 0x4
  // the result is 0x4, so the condition is met; with access 0x7 it is 0 and the row fails.
  if (row.lacksAccess && !(~access & row.lacksAccess))
    return false;
  if (row.lacksExtra && !(~extra & row.lacksExtra))
    return false;
  if (row.feature && !GcApiGetAccountFeatureCount(row.feature))
    return false;
  for (const Exclusion& e : row.exclusions)
    if (e.feature && GcApiGetAccountFeatureCount(e.feature) >= e.minimum)
      return false;
  return true;
}

// Runs once, when the panel is created. An account that changes later keeps the offer it was given
// until a themed variant replaces it.
uint32_t ChooseOffer() {
  uint64_t access = GcApiGetAccessMask(0);
  uint64_t extra  = GcApiGetExtraAccessMask(0);
  for (const OfferRow& row : kOffers)
    if (Holds(row, access, extra))
      return row.product;
  return UI_PURCHASE_OFFER_NONE;
}

struct OfferArt {
  uint32_t first, last, art, border;
};
// The illustration of each offer and the border cut from both its sides;
// the measure uses the same border.
const OfferArt kOfferArts[] = {
    {7, 7, 344374, 48},     {14, 14, 344376, 48},   {17, 17, 344378, 48},   {19, 19, 344382, 48},
    {31, 31, 344372, 48},   {49, 53, 344380, 48},   {56, 56, 344370, 48},   {58, 58, 350614, 48},
    {61, 61, 350610, 48},   {62, 62, 350612, 48},   {64, 66, 353692, 48},   {68, 69, 354845, 6},
    {71, 72, 357496, 6},    {74, 75, 361131, 6},    {83, 83, 365006, 6},    {87, 87, 369091, 6},
    {90, 91, 371690, 6},
};
// Used for an offer outside every range above, including no offer at all. Its border of 20 leaves
// a strip 256 - 40 = 216 wide.
const OfferArt kOtherOfferArt = {0, 0, 344384, 20};

// Both ends of a range count, and the ranges do not overlap, so their order does not matter. The
// result is never null and refers to a constant table, so callers may keep the reference.
const OfferArt& ArtOf(uint32_t offer) {
  for (const OfferArt& a : kOfferArts)
    if (offer >= a.first && offer <= a.last)
      return a;
  return kOtherOfferArt;
}

struct OfferText {
  uint32_t first, last, headline, line;  // line 0: none
};
// Looked up separately from the art table, and the two do not cover the same offers: 74 has its
// own art but takes the fallback headline, while 93 has its own texts but takes the fallback art.
const OfferText kOfferTexts[] = {
    {7, 7, 81805, 0},       {14, 14, 81805, 0},     {17, 17, 82399, 0},     {19, 19, 82394, 82397},
    {31, 31, 82398, 0},     {49, 53, 82393, 82396}, {56, 56, 82392, 82395}, {58, 58, 87710, 82396},
    {61, 61, 87712, 82396}, {62, 62, 87711, 82396}, {64, 66, 88927, 88925}, {68, 69, 89043, 0},
    {71, 72, 90032, 0},     {87, 87, 82397, 94065}, {90, 91, 96311, 0},     {93, 94, 97696, 0},
};
const OfferText kOtherOfferText = {0, 0, 33141, 0};

const OfferText& TextOf(uint32_t offer) {
  for (const OfferText& t : kOfferTexts)
    if (offer >= t.first && offer <= t.last)
      return t;
  return kOtherOfferText;
}

// ---------------------------------------------------------------------------
// Flag words

// The themed variants in the order they are tested; a group's members are
// tested one by one.
enum Group : uint32_t {
  // The group decides the measure and the layout. GROUP_OFFER is measured and arranged like a
  // panel without a variant, by its offer; GROUP_SIDE_LOW differs from GROUP_SIDE only in raising
  // the button by 15.
  GROUP_NONE,
  GROUP_WIDE,       // 0x04
  GROUP_SIDE,       // 0x20, 0x08, 0x40, 0x40000, 0x80, 0x80000, 0x200, 0x20000
  GROUP_SIDE_LOW,   // 0x100
  GROUP_OFFER,      // 0x800, 0x1000, 0x2000, 0x4000, 0x8000, 0x10000
};
struct Variant {
  uint32_t flag;
  bool     needsNoExpansion;  // only while the extra access mask lacks 0x20000
  Group    group;
  uint32_t headline, line;    // 0: unchanged
  uint32_t art;               // 0: the offer's art
  uint32_t offer;             // the offer it stands for, 0 none
};
// When several bits are set the earliest row wins. 0x100 has two rows so that its rank depends on
// the account: flags 0x180 give the 0x100 variant while extra bit 0x20000 is lacking, but the 0x80
// variant once it is held.
const Variant kVariants[] = {
    {0x04, false, GROUP_WIDE, 78771, 78769, 347724, 0},
    {0x20, false, GROUP_SIDE, 90032, TEXT_EMPTY, 357496, 0},
    {0x08, false, GROUP_SIDE, 88095, TEXT_EMPTY, 350610, 0},
    {0x40, false, GROUP_SIDE, 92292, TEXT_EMPTY, 361131, 0},
    {0x40000, false, GROUP_SIDE, 97696, TEXT_EMPTY, 373559, 0},
    {0x100, true, GROUP_SIDE_LOW, 92305, TEXT_EMPTY, 353692, 0},
    {0x80, false, GROUP_SIDE, 92301, TEXT_EMPTY, 368342, 0},
    {0x80000, false, GROUP_SIDE, 97847, TEXT_EMPTY, 375814, 0},
    {0x100, false, GROUP_SIDE_LOW, 92305, TEXT_EMPTY, 353692, 0},
    {0x200, false, GROUP_SIDE, 93070, TEXT_EMPTY, 365006, 0},
    {0x800, false, GROUP_OFFER, 94065, 88094, 0, 87},
    {0x1000, false, GROUP_OFFER, TEXT_EMPTY, 88094, 0, 68},
    {0x2000, false, GROUP_OFFER, 88093, 88094, 0, 61},
    {0x4000, false, GROUP_OFFER, 94707, 94706, 369579, 0},
    {0x8000, false, GROUP_OFFER, 94707, 94706, 369577, 0},
    {0x10000, false, GROUP_OFFER, 94707, 94706, 369573, 0},
    {0x20000, false, GROUP_SIDE, 96311, TEXT_EMPTY, 371690, 0},
};

// Returns null when no row applies, which callers treat as the plain offer panel. The extra access
// mask is read again on each call, so the variant is worked out afresh for every draw, measure and
// arrange instead of being stored.
const Variant* VariantOf(uint32_t flags) {
  if (flags == FLAGS_UNSET)
    return nullptr;
  bool expansion = (GcApiGetExtraAccessMask(0) & EXTRA_EXPANSION) != 0;
  for (const Variant& v : kVariants)
    if ((flags & v.flag) && !(v.needsNoExpansion && expansion))
      return &v;
  return nullptr;
}

// ---------------------------------------------------------------------------
// The panel

struct Panel {
  FrameId  frameId = 0;
  // Chosen at creation and overwritten by a variant that names an offer. A later flag word without
  // such a variant does not bring the first offer back.
  uint32_t offer = UI_PURCHASE_OFFER_NONE;
  uint32_t flags = FLAGS_UNSET;
};

void SetText(FrameId frameId, int32_t code, const wchar_t* coded) {
  if (FrameId child = FrameGetChild(frameId, code))
    CtlTextSetCodedText(child, coded);
}

// With effects false, the child's effects and colour are left as they were; only the style
// changes.
void SetLook(FrameId frameId, int32_t code, uint32_t style, bool effects) {
  FrameId child = FrameGetChild(frameId, code);
  if (!child)
    return;
  FrameSetTextStyle(child, style);
  if (effects) {
    FrameSendMessage(child, CTLTEXT_MSG_SET_EFFECTS, (void*)(uintptr_t)TEXT_EFFECTS, nullptr);
    uint32_t color = TEXT_COLOR;
    CtlTextSetColor(child, &color);
  }
}

// The offer's headline and second line with their looks.
void ApplyOfferTexts(Panel* panel) {
  const OfferText& text = TextOf(panel->offer);
  FrameId          f    = panel->frameId;
  const wchar_t*   headline = TextEncode(text.headline);
  // The headline of these two offers takes the product's name as a parameter, itself passed as
  // coded text. If the store has no such product, the headline is set without the parameter and
  // the miss is logged.
  if (panel->offer == 7 || panel->offer == 14) {
    const ConstStoreProduct* product = ConstStoreFindProduct(panel->offer);
    if (product)
      headline = TextEncodeF(text.headline, TEXT_PARAM_SEG1, TextEncode(product->name), 0);
    else
      LogMsg(2, "UiCtlPurchasePanel: no store product %u", panel->offer);
  }
  SetText(f, CHILD_HEADLINE, headline);
  if (text.line)
    SetText(f, CHILD_LINE, TextEncode(text.line));
  // Offer 87 swaps the two styles, so its second line carries the headline's look. For other
  // offers only the line needs a look here, because the headline got its own when it was created.
  if (panel->offer == 87) {
    SetLook(f, CHILD_LINE, TEXT_STYLE_HEADLINE, false);
    SetLook(f, CHILD_HEADLINE, TEXT_STYLE_LINE, false);
  } else {
    SetLook(f, CHILD_LINE, TEXT_STYLE_LINE, true);
  }
}

// The offer is replaced before the frame is invalidated, so the next measure and draw agree on art
// and border. If no variant applies, the texts and the offer stay as they are.
void SetFlags(Panel* panel, uint32_t flags) {
  panel->flags = flags;
  const Variant* v = VariantOf(flags);
  if (v) {
    if (v->offer)
      panel->offer = v->offer;
    // Groups of one text id set both children; 0x800 and 0x2000 name their own.
    SetText(panel->frameId, CHILD_HEADLINE, TextEncode(v->headline));
    if (FrameIsValid(panel->frameId))
      SetText(panel->frameId, CHILD_LINE, TextEncode(v->line));
  }
  if (!FrameIsValid(panel->frameId))
    return;
  // Done even without a variant: the first flag word alone turns an empty panel into one that has
  // a picture and a size, and variants differ in both.
  FrameInvalidate(panel->frameId);
  FrameInvalidateSize(panel->frameId);
}

// dims is the whole texture; pos and size are the part of it that is shown, in texels.
struct Illustration {
  uint32_t   art;
  FramePoint dims, pos, size;
};

Illustration IllustrationOf(const Panel* panel) {
  const Variant* v = VariantOf(panel->flags);
  // The wide variant has art of its own too, so it must be tested before the general case. Its
  // strip starts at 249 and is 263 wide, which ends exactly at the texture's right edge of 512.
  if (v && v->flag == 0x04)
    return {v->art, {512, 512}, {249, 0}, {263, 392}};
  // A margin of 6 on each side leaves 256 - 12 = 244, the width Measure gives the side groups.
  if (v && v->art)
    return {v->art, {256, 256}, {6, 0}, {244, 256}};
  const OfferArt& a = ArtOf(panel->offer);
  // Cutting the border from both sides gives 256 - 96 = 160 for a border of 48, and 244 for a
  // border of 6.
  float           b = (float)a.border;
  return {a.art, {256, 256}, {b, 0}, {256 - 2 * b, 256}};
}

void Draw(const Panel* panel, const FrameBuildRecord* request) {
  if (panel->flags == FLAGS_UNSET || !(request->layers & 1))
    return;
  Illustration ill = IllustrationOf(panel);
  wchar_t      name[3];
  FileIdToName(ill.art, name);
  FrameAddArt(panel->frameId, request->clientRect, name, ill.dims, ill.pos, ill.size, ART_OP, ART_FLAGS, LAYER_ART,
              nullptr);
}

// Until a flag word arrives the caller's size is left untouched. Afterwards the sizes for the wide
// and side groups must match the strips in IllustrationOf, or the picture would be stretched to
// the panel.
void Measure(const Panel* panel, float* size) {
  if (panel->flags == FLAGS_UNSET)
    return;
  const Variant* v = VariantOf(panel->flags);
  if (v && v->group == GROUP_WIDE) {
    size[0] = 263;
    size[1] = 392;
  } else if (v && (v->group == GROUP_SIDE || v->group == GROUP_SIDE_LOW)) {
    size[0] = 244;
    size[1] = 256;
  } else {
    size[0] = 256 - 2 * (float)ArtOf(panel->offer).border;
    size[1] = 256;
  }
}

// The size starts at zero, so a child that reports nothing counts as empty in the layout.
FramePoint ChildSize(FrameId child, float width) {
  FramePoint size = {0, 0};
  FrameMeasure(&size, child, FramePoint{width, 0});
  return size;
}

// The button centred at the bottom, then the texts after gaps of half the
// font height: upward above the button, or downward from the top.
void Arrange(const Panel* panel, float width, float height) {
  // Without a flag word the children are not placed at all.
  if (panel->flags == FLAGS_UNSET)
    return;
  FrameId  f = panel->frameId;
  // Heights grow upward, and a margin of 15 is kept at the bottom and the top.
  MathRect r = {0, 15, width, height - 15};  // {left, bottom, right, top}
  const Variant* v = VariantOf(panel->flags);
  Group    group   = v ? v->group : GROUP_NONE;
  bool     downward = false, headlineFirst = false;
  // For a panel 263 wide and 392 high the area becomes 20 to 248 across and 125 to 377 up, so
  // children are centred on 134.
  if (group == GROUP_WIDE) {
    r.x0 += 20;
    r.x1 -= 15;
    r.y0 += 110;
    downward      = true;
    headlineFirst = true;
  } else if (group == GROUP_SIDE || group == GROUP_SIDE_LOW) {
    // Only the left edge moves, which shifts the centre of the children 7.5 to the right.
    r.x0 += 15;
    if (group == GROUP_SIDE_LOW)
      r.y0 += 15;
  } else {
    uint32_t o = panel->offer;
    // These offers hang their texts from the top with the line first and the headline under it; 49
    // to 53 put the headline first. The remaining offers stack upward from the button.
    if (o == 7 || o == 14 || o == 17 || o == 19 || o == 31 || o == 56) {
      downward = true;
    } else if (o >= 49 && o <= 53) {
      downward      = true;
      headlineFirst = true;
    } else {
      r.x0 += 15;
    }
  }
  // Margins can exceed a very narrow panel, so the width is held at zero or more before children
  // are measured with it.
  float w   = r.x1 - r.x0 > 0 ? r.x1 - r.x0 : 0;
  float gap = FrameGetFontHeight(f) / 2;
  float y   = r.y0;
  if (FrameId button = FrameGetChild(f, CHILD_BUTTON)) {
    FramePoint size = ChildSize(button, w);
    FrameSetRect(button, FramePoint{r.x0 + (w - size.x) / 2, r.y0}, size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    // Texts that stack upward start here. With a bottom of 15, a button 24 high and a gap of 8,
    // the first text sits at 47; if it is 10 high, the next sits at 65. Without a button they
    // start at the bottom margin.
    y = r.y0 + size.y + gap;
  }
  float   top      = r.y1;
  // When stacking upward the first entry ends up lowest, so line before headline still shows the
  // headline on top.
  int32_t order[2] = {headlineFirst ? CHILD_HEADLINE : CHILD_LINE, headlineFirst ? CHILD_LINE : CHILD_HEADLINE};
  for (int32_t code : order) {
    FrameId text = FrameGetChild(f, code);
    if (!text)
      continue;
    FramePoint size = ChildSize(text, w);
    float      x    = r.x0 + (w - size.x) / 2;
    if (downward) {
      // A child is placed by its bottom edge, so its height is taken off before placing and the
      // gap after. An empty text that exists still uses up a gap.
      top -= size.y;
      FrameSetRect(text, FramePoint{x, top}, size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
      top -= gap;
    } else {
      FrameSetRect(text, FramePoint{x, y}, size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
      y += size.y + gap;
    }
  }
}

}  // namespace

int UiCtlPurchasePanelProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  // Can be null when no object was created, so the cases that use the panel test it first.
  Panel*  panel   = UiCtlObject<Panel>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_SHUTDOWN:
      return 0;
    case FRAME_MSG_CREATE: {
      panel = UiCtlObjectCreate<Panel>(hdr);
      if (!panel)
        return 1;
      // The offer must be known before the texts are applied below, since their ids and looks
      // depend on it.
      panel->offer = ChooseOffer();
      FrameId headline = FrameCreate(frameId, 0x4300, CHILD_HEADLINE, CtlTextProc, 0, nullptr);
      if (headline && FrameIsValid(headline)) {
        FrameSetTextStyle(headline, TEXT_STYLE_HEADLINE);
        FrameSendMessage(headline, CTLTEXT_MSG_SET_EFFECTS, (void*)(uintptr_t)TEXT_EFFECTS, nullptr);
        uint32_t color = TEXT_COLOR;
        CtlTextSetColor(headline, &color);
      }
      // The line gets no look here, because its style depends on the offer and is set in
      // ApplyOfferTexts.
      FrameCreate(frameId, 0x4300, CHILD_LINE, CtlTextProc, 0, nullptr);
      FrameId button = FrameCreate(frameId, 0x220100, CHILD_BUTTON, UiCtlBtnProc,
                                   (uintptr_t)TextEncode(TEXT_CAPTION), nullptr);
      if (button && FrameIsValid(button))
        FrameSetClassFlags(button, UiCtlBtnProc, UI_BTN_MIN_WIDTH_100, 0);
      if (FrameIsValid(frameId))
        ApplyOfferTexts(panel);
      return 1;
    }
    case FRAME_MSG_DESTROY:
      UiCtlObjectDestroy<Panel>(hdr);
      return 1;
    case FRAME_MSG_BUILD_CONTENT:
      if (panel)
        Draw(panel, static_cast<const FrameBuildRecord*>(data));
      // Leaves the switch instead of returning, so the next procedure also gets to build its
      // content.
      break;
    case FRAME_MSG_MEASURE:
      if (panel)
        Measure(panel, static_cast<FrameMeasureRecord*>(data)->size);
      return 1;
    case FRAME_MSG_ARRANGE:
      if (panel) {
        const FrameArrangeRecord* arrange = static_cast<const FrameArrangeRecord*>(data);
        Arrange(panel, arrange->clientWidth, arrange->clientHeight);
      }
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
      // A click on the button is passed on as the panel's own notification. Other notifications
      // from children end here.
      if (note->childCode == CHILD_BUTTON && note->notifyId == CTL_BTN_NOTIFY_CLICK)
        FrameNotify(frameId, UI_PURCHASE_NOTIFY_CLICKED, 0, nullptr);
      return 1;
    }
    case FRAME_MSG_MOUSE_DOWN:
      // A press with button 0 on the panel itself counts the same as a click on its button. The
      // message still goes on to the next procedure.
      if (data && *static_cast<const uint32_t*>(data) == 0)
        FrameNotify(frameId, UI_PURCHASE_NOTIFY_CLICKED, 0, nullptr);
      break;
    case UI_PURCHASE_MSG_SET_FLAGS:
      // The flag word is carried in the pointer value itself, so data must not be dereferenced.
      if (panel)
        SetFlags(panel, (uint32_t)(uintptr_t)data);
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
