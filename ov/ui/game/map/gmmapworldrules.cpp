// The world map screen's device-free rules: the location tags' image tokens
// and their geometry, the camera, the zoom transitions, which tags a world
// wants, where tags, panels and the mission map go.
#include <cmath>

#include "base/rtl/err.h"
#include "ov/ui/game/map/gmmapworld.h"

namespace {
// The faction value that means no fills are added; 0 is a real faction.
enum : uint32_t { NO_FACTION = 4 };

// Each row gives the art's size, one image's size, the four insets and the anchor. Rows of kLists
// refer to these by index, so a new layout belongs at the end. Art size over image size gives the
// number of images: row 2 holds 4 by 4 = 16, row 22 two images stacked.
const GmMapImageLayout kLayouts[] = {
    {256, 128, 128, 128, {40, 27, 40, 27}, 64, 64},  // 0
    {128, 64, 64, 64, {8, 2, 8, 2}, 30, 40},         // 1
    {128, 128, 32, 32, {2, 0, 2, 0}, 16, 2},         // 2
    {64, 32, 32, 32, {3, 2, 3, 2}, 15, 20},          // 3
    {256, 128, 128, 128, {15, 23, 23, 15}, 64, 64},  // 4
    {128, 64, 64, 64, {10, 10, 10, 10}, 32, 32},     // 5
    {128, 64, 64, 64, {16, 13, 16, 13}, 32, 32},     // 6
    {256, 128, 128, 128, {30, 30, 30, 30}, 64, 64},  // 7
    {256, 128, 128, 128, {28, 22, 28, 22}, 64, 64},  // 8
    {128, 64, 64, 64, {7, 2, 7, 2}, 32, 32},         // 9
    {256, 128, 128, 128, {21, 21, 21, 21}, 64, 64},  // 10
    {256, 128, 128, 128, {23, 16, 23, 16}, 64, 64},  // 11
    {256, 128, 128, 128, {18, 18, 18, 18}, 64, 64},  // 12
    {256, 128, 128, 128, {17, 17, 17, 17}, 64, 64},  // 13
    {128, 64, 64, 64, {8, 8, 8, 8}, 32, 32},         // 14
    {256, 128, 128, 128, {36, 36, 36, 36}, 64, 64},  // 15
    {256, 128, 128, 128, {20, 20, 20, 20}, 64, 64},  // 16
    {128, 64, 64, 64, {0, 0, 0, 0}, 32, 32},         // 17
    {64, 32, 32, 32, {0, 0, 0, 0}, 16, 16},          // 18
    {128, 64, 64, 64, {16, 9, 16, 9}, 32, 32},       // 19
    {128, 64, 64, 64, {12, 12, 12, 12}, 32, 32},     // 20
    {256, 128, 128, 128, {18, 18, 18, 18}, 64, 64},  // 21
    {256, 128, 256, 64, {0, 0, 0, 0}, 128, 56},      // 22
};

// Formats: 0 ARGB 8888, 17 DXT3, 19 DXT5, 21 DXTL.
const GmMapImageListRow kLists[GM_MAP_IMAGE_LISTS] = {
    {55410, false, 17, 1, 7},   {79517, false, 17, 2, 7},   {79518, false, 21, 2, 4},   {164508, false, 17, 4, 7},
    {164510, false, 19, 5, 7},  {164512, false, 17, 0, 7},  {337393, false, 17, 1, 7},  {175139, false, 17, 0, 7},
    {175141, true, 21, 0, 4},   {175143, true, 17, 0, 7},   {175145, true, 17, 0, 7},   {175147, false, 17, 1, 7},
    {175149, false, 17, 3, 7},  {175151, false, 17, 1, 7},  {175153, false, 19, 6, 7},  {175155, false, 19, 8, 7},
    {175157, false, 19, 7, 7},  {175159, true, 19, 7, 4},   {175161, true, 19, 7, 7},   {175163, true, 19, 7, 7},
    {175165, true, 19, 7, 7},   {175167, false, 19, 8, 7},  {175169, false, 19, 9, 7},  {175171, false, 19, 7, 7},
    {265592, true, 21, 12, 4},  {265594, true, 19, 13, 7},  {265596, false, 19, 13, 4}, {265594, true, 19, 14, 7},
    {265596, false, 19, 14, 4}, {229446, false, 19, 11, 7}, {229448, false, 19, 12, 7}, {229452, true, 19, 12, 7},
    {229454, true, 19, 12, 7},  {229456, true, 19, 12, 7},  {229458, false, 19, 12, 7}, {205483, false, 19, 15, 7},
    {205485, false, 19, 16, 7}, {275558, false, 19, 10, 7}, {229462, false, 19, 11, 7}, {229464, false, 19, 12, 7},
    {229468, true, 19, 12, 7},  {229470, true, 19, 12, 7},  {229472, true, 19, 12, 7},  {205487, false, 19, 15, 7},
    {205489, false, 19, 16, 7}, {329775, false, 0, 17, 7},  {329775, false, 0, 18, 7},  {329777, false, 0, 19, 7},
    {329776, false, 0, 20, 7},  {284001, false, 19, 22, 7}, {284003, false, 19, 21, 7}, {284005, true, 21, 21, 4},
    {284007, true, 19, 21, 7},  {284009, true, 19, 21, 7},  {284011, true, 19, 21, 7},  {284013, false, 19, 21, 7},
    {329779, false, 0, 19, 7},  {329778, false, 0, 20, 7},
};

// Appends to the caller's array, which must have room for GM_MAP_TAG_TOKEN_MAX entries; tokens
// keep the order in which they were added. The longest result here is six: a chapter 2 mission
// with a faction and test at 3 or more gives a base, two fills and three levels.
struct Tokens {
  GmMapImageToken* out;
  uint32_t         n = 0;
  void             Add(uint32_t type, uint32_t list, uint32_t image, uint32_t flags) {
    ASSERTMSG(n < GM_MAP_TAG_TOKEN_MAX, "tokens");
    out[n++] = {type, list, image, flags};
  }
  // The hover value doubles as the image index, 0 at rest and 1 when hovered, so a list passed
  // here needs at least two images.
  void List(uint32_t list, uint32_t h) { Add(GM_MAP_TOKEN_LIST, list, h, 0); }
  void Color(uint32_t h) { Add(GM_MAP_TOKEN_COLOR, 0, h, 0); }
  // The list field holds a mark here, not an index into kLists. GmMapTokenResolve ignores it and
  // picks the geometry from the token's type.
  void Fills(uint32_t h) {
    Add(GM_MAP_TOKEN_FILL_BACKGROUND, GM_MAP_FILL_MARK, h, 0);
    Add(GM_MAP_TOKEN_FILL_EMBLEM, GM_MAP_FILL_MARK, h, 0);
  }
};

bool Playable(const GmMapTagState& s) {
  return GmMapTagIsPlayable(s.chapter, s.kind, s.completed, s.test);
}

// Also serves the other chapters whenever the tag is a port or in overview style. The port flag is
// tested first and overrides the kind.
void Basic(const GmMapTagState& s, Tokens* t) {
  const uint32_t h = s.hover;
  if (s.flags & GM_MAP_ROW_PORTS) {
    t->List(3 + s.overview, h);
    return;
  }
  if (s.overview) {
    // A kind selects a run of images in list 1 and the mission number picks one within it, so a
    // mission keeps its image from frame to frame. Mission 63 of kind 5 gets 0 + 63 % 5 = 3, and
    // of kind 13 gets 5 + 3 = 8. The runs end at image 15, the last of the sixteen.
    uint32_t start = 0, length = 0;
    switch (s.kind) {
      case 1: case 12: case 15: start = 10, length = 5; break;
      case 4: start = 15, length = 1; break;
      case 5: case 6: case 7: case 9: start = 0, length = 5; break;
      case 13: case 19: start = 5, length = 5; break;
      // Other kinds get no token at all in overview, unlike the colour token they get in detail.
      // Returning here also keeps the zero length from reaching the modulo below.
      default: return;
    }
    const uint32_t image = start + s.mission % length;
    t->Add(GM_MAP_TOKEN_LIST, 1, image, 0);
    // Lists 1 and 2 share a layout, so the same image number gives the pulse the geometry of the
    // image beneath it.
    if (Playable(s))
      t->Add(GM_MAP_TOKEN_LIST, 2, image, GM_MAP_TOKEN_PULSES);
    return;
  }
  const bool m = s.mode;
  switch (s.kind) {
    case 1: case 12: case 15: t->List(11, h); break;
    case 2:
      if (m)
        t->Add(GM_MAP_TOKEN_LIST, 49, s.locationBit ? 0 : 1, 0);
      break;
    case 4: t->List(0, h); break;
    // Bonus and completion come before the base. The pulse needs a mission that is not completed,
    // so it cannot appear together with the completion token, and three tokens are the most this
    // kind yields.
    case 5:
      if (s.bonus)
        t->Add(GM_MAP_TOKEN_LIST, m ? 53 : 10, 0, 0);
      if (s.completed)
        t->Add(GM_MAP_TOKEN_LIST, m ? 52 : 9, 0, 0);
      t->List(m ? (s.completed && s.bonus ? 55 : 50) : 7, h);
      if (Playable(s))
        t->Add(GM_MAP_TOKEN_LIST, m ? 51 : 8, 0, GM_MAP_TOKEN_PULSES);
      break;
    case 10: t->List(12, h); break;
    case 11: t->List(5, h); break;
    case 13: t->List(13, h); break;
    // The completed flag is the image index here, so hovering changes nothing for kinds 17 and 18.
    case 17: t->Add(GM_MAP_TOKEN_LIST, m ? 56 : 47, s.completed, 0); break;
    case 18: t->Add(GM_MAP_TOKEN_LIST, m ? 57 : 48, s.completed, 0); break;
    case 19: t->List(6, h); break;
    default: t->Color(h); break;
  }
}

// Chapters 2, 4 and 5's missions: a base list, up to three levels of
// completion, a pulse while playable; in mission mode the base comes last.
void Levels(const GmMapTagState& s, Tokens* t, uint32_t base, const uint32_t levels[3], uint32_t pulse, bool fills) {
  const bool m = s.mode;
  if (!m)
    t->List(base, s.hover);
  if (fills && s.faction != NO_FACTION)
    t->Fills(s.hover);
  static const uint32_t kModeLevels[3] = {52, 53, 54};
  for (uint32_t i = 0; i < 3; ++i)
    if (s.test > i)
      t->Add(GM_MAP_TOKEN_LIST, m ? kModeLevels[i] : levels[i], 0, 0);
  // Playable requires test to be 0 in these chapters, so a pulse and a level token exclude each
  // other.
  if (Playable(s))
    t->Add(GM_MAP_TOKEN_LIST, m ? 51 : pulse, 0, GM_MAP_TOKEN_PULSES);
  // The base changes from list 50 to 55 once all three levels are reached.
  if (m)
    t->List(s.test < 3 ? 50 : 55, s.hover);
}

void Chapter2(const GmMapTagState& s, Tokens* t) {
  const uint32_t h      = s.hover;
  const bool     fills  = s.faction != NO_FACTION;
  switch (s.kind) {
    case 1: case 12: case 15: t->List(21, h); break;
    // Basic's port and overview branches cannot be taken from here, because GmMapTagTokens comes
    // to this function only when neither applies.
    case 2: case 18: Basic(s, t); break;
    case 5: case 6: {
      static const uint32_t kLevels[3] = {18, 19, 20};
      Levels(s, t, 16, kLevels, 17, true);
      break;
    }
    case 7: case 9:
      t->List(15, h);
      if (fills)
        t->Fills(h);
      break;
    case 10:
      t->List(22, h);
      if (fills)
        t->Fills(h);
      break;
    case 13:
      t->List(23, h);
      if (fills)
        t->Fills(h);
      break;
    default: t->Color(h); break;
  }
}

void Chapter4(const GmMapTagState& s, Tokens* t) {
  const uint32_t h = s.hover;
  switch (s.kind) {
    case 1: t->List(34, h); break;
    case 2: case 18: Basic(s, t); break;
    case 5: {
      static const uint32_t kLevels[3] = {31, 32, 33};
      // Passing false for fills means the faction has no effect in this chapter; its pulse, list
      // 24, is shared with chapter 5.
      Levels(s, t, 30, kLevels, 24, false);
      break;
    }
    case 9: t->List(29, h); break;
    case 10: t->List(35, h); break;
    case 13: t->List(36, h); break;
    default: t->Color(h); break;
  }
}

void Chapter5(const GmMapTagState& s, Tokens* t) {
  const uint32_t h = s.hover;
  switch (s.kind) {
    case 2: Basic(s, t); break;
    case 5: {
      static const uint32_t kLevels[3] = {40, 41, 42};
      Levels(s, t, 39, kLevels, 24, false);
      break;
    }
    case 8: t->List(37, h); break;
    case 9: t->List(38, h); break;
    case 10: t->List(43, h); break;
    case 13: t->List(44, h); break;
    default: t->Color(h); break;
  }
}
}  // namespace

// Chapter 0 goes by the completed flag and ignores test, while chapters 2, 4 and 5 go by test
// being 0 and ignore completed. Chapters 1 and 3 have no playable tags and so no pulses.
bool GmMapTagIsPlayable(uint32_t chapter, uint32_t kind, bool completed, uint32_t test) {
  switch (chapter) {
    case 0: return kind == 5 && !completed;
    case 2: return (kind == 5 || kind == 6) && test == 0;
    case 4:
    case 5: return kind == 5 && test == 0;
    default: return false;
  }
}

// Returns how many entries of out were written; the rest are left untouched. Special rows are
// settled first and bypass the chapter rules altogether.
uint32_t GmMapTagTokens(const GmMapTagState& s, GmMapImageToken out[GM_MAP_TAG_TOKEN_MAX]) {
  Tokens         t{out};
  const uint32_t h = s.hover, S = s.overview;
  if (s.flags & GM_MAP_ROW_SPECIAL) {
    if (s.mission == 374 || s.mission == 383) {
      // S is 0 or 1 and steps over a pair of lists: detail uses 25 and 26, overview 27 and 28. The
      // first of each pair is a single image, so only the second reacts to hovering.
      t.Add(GM_MAP_TOKEN_LIST, 25 + 2 * S, 0, 0);
      t.List(26 + 2 * S, h);
    } else if (s.mission >= 756 && s.mission <= 758) {
      t.List(45 + S, h);
    } else {
      t.Color(h);
    }
    return t.n;
  }
  // The chapters' own rules cover only the detail style of tags that are not ports; everything
  // else falls back to Basic.
  const bool own = !(s.overview || (s.flags & GM_MAP_ROW_PORTS));
  switch (s.chapter) {
    case 0: case 1: case 3: Basic(s, &t); break;
    case 2: own ? Chapter2(s, &t) : Basic(s, &t); break;
    case 4: own ? Chapter4(s, &t) : Basic(s, &t); break;
    case 5: own ? Chapter5(s, &t) : Basic(s, &t); break;
    default: t.Color(h); break;
  }
  return t.n;
}

const GmMapImageListRow& GmMapImageList(uint32_t list) {
  // The index must be below GM_MAP_IMAGE_LISTS. GmMapTokenResolve tests this itself before
  // calling, so a bad token is refused there without reaching the assertion.
  ASSERTMSG(list < GM_MAP_IMAGE_LISTS, "list < LOCATION_IMAGE_LISTS");
  return kLists[list];
}

const GmMapImageLayout& GmMapImageListLayout(uint32_t list) { return kLayouts[GmMapImageList(list).layout]; }

uint32_t GmMapImageListCount(uint32_t list) {
  const GmMapImageLayout& l = GmMapImageListLayout(list);
  // A single list counts as one image even where its layout's art size would hold two; otherwise
  // the whole divisions give columns times rows.
  return GmMapImageList(list).single ? 1 : (l.artW / l.imageW) * (l.artH / l.imageH);
}

// Returns false for an unknown type, list or image, with out cleared to zeros by then. A
// background fill takes its geometry from a fixed list and still has its image number checked
// there; emblem and colour tokens have fixed sizes and no list.
bool GmMapTokenResolve(const GmMapImageToken& t, GmMapTokenGeometry* out) {
  *out = {};
  uint32_t list = 0;
  switch (t.type) {
    case GM_MAP_TOKEN_FILL_BACKGROUND: list = GM_MAP_FILL_LIST; break;
    case GM_MAP_TOKEN_FILL_EMBLEM:
      if (t.image > 1)
        return false;
      *out = {12, 12, 24, 24, {0, 0, 0, 0}};
      return true;
    case GM_MAP_TOKEN_COLOR:
      *out = {32, 32, 64, 64, {0, 0, 0, 0}};
      return true;
    case GM_MAP_TOKEN_LIST:
      if (t.list >= GM_MAP_IMAGE_LISTS)
        return false;
      list = t.list;
      break;
    default: return false;
  }
  if (t.image >= GmMapImageListCount(list))
    return false;
  const GmMapImageLayout& l = GmMapImageListLayout(list);
  *out = {(float)l.anchorX, (float)l.anchorY, (float)l.imageW, (float)l.imageH,
          {l.insets[0], l.insets[1], l.insets[2], l.insets[3]}};
  return true;
}

// Takes the largest inner width and the largest inner height separately, so they may come from
// different tokens. Layout 0 leaves 128 - 40 - 40 = 48 by 74 and layout 7 leaves 68 by 68, which
// together measure 68 by 74. Anchors play no part, and tokens that do not resolve are skipped.
GmMapPoint GmMapTagMeasure(const GmMapImageToken* tokens, uint32_t count) {
  GmMapPoint size{0, 0};
  for (uint32_t i = 0; i < count; ++i) {
    GmMapTokenGeometry g;
    if (!GmMapTokenResolve(tokens[i], &g))
      continue;
    size.x = std::fmax(size.x, g.width - (float)g.insets[0] - (float)g.insets[2]);
    size.y = std::fmax(size.y, g.height - (float)g.insets[1] - (float)g.insets[3]);
  }
  return size;
}

// ---------------------------------------------------------------------------

GmMapCameraRect GmMapCameraGetRect(float m, float fw, float fh, const GmMapRect& w, float cx, float cy) {
  const float midX = ((float)w.x0 + (float)w.x1) / 2, midY = ((float)w.y0 + (float)w.y1) / 2;
  // A blend of 0 centres on the middle of the world, 1 on the point asked for.
  const float x    = m * cx + (1 - m) * midX;
  const float y    = m * cy + (1 - m) * midY;
  // World units per pixel at blend 0. The frame's shape, not the world's, decides which axis is
  // fitted: a world 8192 high in a frame of 1000 by 500 gives 8192 / 500 = 16.384. At blend 1 the
  // scale is one unit per pixel.
  const float fit  = fw < fh ? ((float)w.x1 - (float)w.x0) / fw : ((float)w.y1 - (float)w.y0) / fh;
  // Both half sizes use the same blended scale, so the rectangle keeps the frame's proportions at
  // every blend.
  const float hw   = (fw * fit * (1 - m) + fw * m) / 2;
  const float hh   = (fh * m + fh * fit * (1 - m)) / 2;
  return {x - hw, y - hh, x + hw, y + hh};
}

GmMapPoint GmMapCameraClamp(float fw, float fh, const GmMapRect& w, float tx, float ty) {
  // Keeps half a frame between the centre and each edge, at one unit per pixel. For a world from 0
  // to 4096 and a frame of 1000, a target of 100 becomes 500 and 4000 becomes 3596. A frame as
  // large as the world or larger is centred, since the two limits would cross.
  auto axis = [](float frame, float lo, float hi, float v) {
    if (frame < hi - lo)
      return std::fmin(std::fmax(v, lo + frame / 2), hi - frame / 2);
    return (lo + hi) / 2;
  };
  return {axis(fw, (float)w.x0, (float)w.x1, tx), axis(fh, (float)w.y0, (float)w.y1, ty)};
}

// Smooth step: the curve is flat at both ends, so the zoom starts and stops gently. A quarter of
// the way gives 0.1875 - 0.03125 = 0.15625. Clamping first matters, as the cubic turns back beyond
// 0 and 1.
float GmMapZoomBlend(float p) {
  p = p < 0 ? 0 : p > 1 ? 1 : p;
  return 3 * p * p - 2 * p * p * p;
}

bool GmMapIsLargeWorld(const GmMapRect& w) {
  return w.x1 - w.x0 > GM_MAP_LARGE_WORLD || w.y1 - w.y0 > GM_MAP_LARGE_WORLD;
}

GmMapPoint GmMapWorldToPixel(const GmMapCameraRect& r, float fw, float fh, float x, float y) {
  // World y grows upwards and pixel y downwards, hence the 1 - term. The rectangle must have a
  // width and height other than zero.
  return {(x - r.x0) / (r.x1 - r.x0) * fw, (1 - (y - r.y0) / (r.y1 - r.y0)) * fh};
}

GmMapPoint GmMapPixelToWorld(const GmMapCameraRect& r, float fw, float fh, float px, float py) {
  return {r.x0 + px / fw * (r.x1 - r.x0), r.y0 + (1 - py / fh) * (r.y1 - r.y0)};
}

// Keeps no state: the caller passes the returned phase and tagPhase back in on the next frame,
// starting from 0 and 2. The phase itself is not capped, so it may end above 1.
GmMapZoomStep GmMapZoomInStep(float phase, int32_t tagPhase, float t) {
  GmMapZoomStep s{phase + t / GM_MAP_ZOOM_SECONDS, 0, tagPhase, 0};
  if (s.tagPhase == 2 && s.phase >= 0.4f) {
    s.tagPhase = 1;
    s.events |= GM_MAP_ZOOM_RESTYLE;
  }
  // Tested after the first change and not as an else, so one long frame can pass both thresholds.
  // A step from 0.3 to 0.85 goes from tag phase 2 to 0 and reports both events at once.
  if (s.tagPhase == 1 && s.phase >= 0.8f) {
    s.tagPhase = 0;
    s.events |= GM_MAP_ZOOM_RESTYLE | GM_MAP_ZOOM_FADE_TAGS;
  }
  if (s.phase >= 1) {
    s.events |= GM_MAP_ZOOM_DONE;
    s.blend = 1;
  } else {
    s.blend = GmMapZoomBlend(s.phase);
  }
  return s;
}

// Mirrors zooming in: the tag phase climbs from 0 to 2, and the thresholds 0.2 and 0.6 are 1 minus
// those of the other direction, so tags change at the same blend both ways.
GmMapZoomStep GmMapZoomOutStep(float phase, int32_t tagPhase, float t) {
  GmMapZoomStep s{phase + t / GM_MAP_ZOOM_SECONDS, 0, tagPhase, 0};
  if (s.tagPhase == 0 && s.phase >= 0.2f) {
    s.tagPhase = 1;
    s.events |= GM_MAP_ZOOM_RESTYLE;
  }
  if (s.tagPhase == 1 && s.phase >= 0.6f) {
    s.tagPhase = 2;
    s.events |= GM_MAP_ZOOM_RESTYLE | GM_MAP_ZOOM_FADE_TAGS;
  }
  if (s.phase >= 1) {
    s.events |= GM_MAP_ZOOM_DONE;
    // Set outright, so that the last frame lands exactly on the whole world however far the phase
    // overshot.
    s.blend = 0;
  } else {
    s.blend = GmMapZoomBlend(1 - s.phase);
  }
  return s;
}

bool GmMapTagsOverviewStyle(int32_t state, int32_t tagPhase) {
  return state == GM_MAP_STATE_OVERVIEW || (state == GM_MAP_STATE_ZOOM_IN && tagPhase == 2) ||
         (state == GM_MAP_STATE_ZOOM_OUT && (tagPhase == 1 || tagPhase == 2));
}

bool GmMapTagsEnabled(int32_t state) { return state == GM_MAP_STATE_DETAIL || state == GM_MAP_STATE_OVERVIEW; }

GmMapCameraRect GmMapTagArea(const GmMapCameraRect& r, float fw, float fh) {
  // Widens the view by 200 pixels left and right and 100 above and below, converted to world
  // units. With four units per pixel that is 800 and 400 units, so the margin stays constant on
  // screen.
  const float dx = 200 / fw * (r.x1 - r.x0), dy = 100 / fh * (r.y1 - r.y0);
  return {r.x0 - dx, r.y0 - dy, r.x1 + dx, r.y1 + dy};
}

// Every test must pass. A guild hall is wanted only if it is the world's own hall, whether or not
// hallsOnly is set, and at least one of the two shown flags must be present.
bool GmMapTagWanted(uint32_t mission, const GmMapTagWish& w, const GmMapTagWorld& world) {
  if (!w.presence || !w.inArea)
    return false;
  if ((w.flags & GM_MAP_ROW_PORTS) && !world.hasPorts)
    return false;
  if (world.hallsOnly && w.kind != GM_MAP_KIND_GUILD_HALL)
    return false;
  if (w.kind == GM_MAP_KIND_GUILD_HALL && mission != world.ownHall)
    return false;
  return (w.travelFlags & (GM_MAP_SHOWN1 | GM_MAP_SHOWN2)) != 0;
}

bool GmMapHallsOnly(uint32_t world, bool pvp, bool hasPorts) { return world == 3 && !pvp && !hasPorts; }

GmMapPoint GmMapPanelOrigin(float px, float py, float w, float h, float fw, float fh) {
  // Each axis is decided on its own: the panel goes towards the half with more room, and a point
  // exactly in the middle sends it left or up. The gap lies between the point and the nearest edge
  // of the panel; the result is not clamped to the frame.
  return {fw / 2 > px ? px + GM_MAP_PANEL_GAP : px - w - GM_MAP_PANEL_GAP,
          fh / 2 > py ? py + GM_MAP_PANEL_GAP : py - h - GM_MAP_PANEL_GAP};
}

// Works in world units, so y0 is the low edge and the result can be used like a camera rectangle.
// Its size is mapW by mapH on whichever side it lands.
GmMapCameraRect GmMapMissionMapRect(float px, float py, const GmMapRect& world, float mapW, float mapH) {
  const float ww = (float)world.x1 - (float)world.x0, wh = (float)world.y1 - (float)world.y0;
  const float x0 = ww / 2 > px ? px + GM_MAP_PANEL_GAP : px - mapW - GM_MAP_PANEL_GAP;
  const float y0 = wh / 2 > py ? py + GM_MAP_PANEL_GAP : py - mapH - GM_MAP_PANEL_GAP;
  return {x0, y0, x0 + mapW, y0 + mapH};
}
