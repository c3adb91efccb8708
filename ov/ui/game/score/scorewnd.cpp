// The score chart window ("ScoreChart"): a drop list of the score types, the
// history graph with one line per side of the match over a time axis, and a
// horizontal scroll bar that follows the end while it is there. The samples
// are the character client's; the window keeps only drawing state.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/gr/gr.h"
#include "engine/text/text.h"
#include "ov/char/cli/charscore.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/score/score.h"

namespace {

// Child codes inside the chart window. They serve both to look a child up and to tell in OnNotify
// which child sent a notification.
enum : int32_t { CHART_GRAPH = 0, CHART_DROPLIST = 1, CHART_SCROLLBAR = 2 };
// The two messages numbered 70 go to different frames: the chart window takes its own and sends
// the same payload on to the graph. The notification number 6 is also one of the scroll bar's, so
// OnNotify has to look at the child code first.
enum : uint32_t {
  CHART_MSG_ENABLE = 70,
  GRAPH_MSG_ENABLE = 70, GRAPH_MSG_SET_TYPE = 71, GRAPH_MSG_SET_SCROLL = 72,
  GRAPH_NOTIFY_EXCESS = 6,
  UI_SCORES_RESET = 0x10000159, UI_SCORES_GROWN = 0x1000015A,
};
// Layer numbers, used as bit positions in the layer mask that BuildContent gets.
enum : uint32_t { kLayerBack = 4, kLayerLines = 5, kLayerText = 6 };
// The background is black with alpha 0xC0, 192 of 255 or about 75 percent.
constexpr uint32_t kBackColor = 0xC0000000, kLabelColor = 0xFFFFEAB8;

// The score type chosen last; it picks the type when the window opens again.
uint32_t s_lastScoreType = 2;

// Packs a number into the payload pointer of a message. The receiver casts it back and must not
// follow it.
void* Ptr(uintptr_t v) { return reinterpret_cast<void*>(v); }

// ---------------------------------------------------------------------------
// The graph.

struct Series {
  // The nonzero id from CharCliNextScoreTeam. It selects the samples and the colour, while
  // GRAPH_MSG_ENABLE names a series by its place in the vector.
  uint32_t   id;
  // When false, BuildLine works on an empty column and the line vanishes, but the series keeps its
  // place and its model.
  bool       enabled;
  // The line and the model are references held by the graph and given back in ReleaseSeries.
  // Either may be null if its creation failed.
  HGrDynaset line;
  HGrModel   model;
};

// State of one graph frame, from create to destroy. Messages change it and set redraw; the
// geometry is rebuilt from it at the next render.
struct Graph {
  FrameId               frame;
  float                 width = 512, height = 256;
  uint32_t              type;
  uint32_t              scroll = 0;
  // redraw asks the next render to refill the vertex data. firstLayout holds back the first excess
  // report until the real width is known.
  bool                  redraw = true, firstLayout = true;
  std::vector<Series>   series;
  // Scratch copy of one series' samples, kept here so that its storage is reused from line to
  // line.
  std::vector<uint32_t> values;
  ScoreLabelCache       labels;
  HGrFont               font = nullptr;
  // Label models by seconds, each built once and kept until the graph goes.
  std::map<uint32_t, HGrModel> labelModels;
  HGrDynaset            backSet = nullptr, dashSet = nullptr, tickSet = nullptr;
  HGrModel              backModel = nullptr, gridModel = nullptr;
};

// Usable only between create and destroy; outside that the stored pointer is zero and the callers
// do not test for it.
Graph* G(const FrameMsgHdr* hdr) { return reinterpret_cast<Graph*>(*hdr->param); }

void ReleaseSeries(Graph* g) {
  for (Series& s : g->series) {
    if (s.model)
      HandleRelease(s.model);
    if (s.line)
      HandleRelease(s.line);
  }
  g->series.clear();
}

// The first series' type 0 column stands for the length of the whole history. Without a series the
// count is 0.
uint32_t SampleCount(const Graph* g) {
  if (g->series.empty())
    return 0;
  CArray<uint32_t> column;
  CharCliGetScoreColumn(g->series[0].id, 0, &column);
  return column.Count();
}

// Reads the series' samples afresh and refills its dynaset in place, so the model built over it in
// LoadSeries need not change.
void BuildLine(Graph* g, Series& s) {
  if (!s.line)
    return;
  CArray<uint32_t> column;
  if (s.enabled)
    CharCliGetScoreColumn(s.id, g->type, &column);
  g->values.assign(column.Ptr(), column.Ptr() + column.Count());
  ScoreLine line;
  ScoreBuildLine(g->values.data(), (uint32_t)g->values.size(), g->scroll, g->width, g->height, &line);
  const uint32_t count = (uint32_t)line.xy.size() / 2;
  // Too few samples, too narrow a plot or a disabled series. Dropping the indices keeps the line
  // drawn before from staying on screen.
  if (!count || line.indices.empty()) {
    GrDynasetSetIndices(s.line, 0, nullptr);
    return;
  }
  float* v = static_cast<float*>(GrDynasetLockVertices(s.line, count));
  if (!v)
    return;
  // The view shows plot units from the scroll position on.
  const float shift = (float)g->scroll;
  // Five floats per vertex, position then texture coordinate, as the dynaset's format demands. At
  // scroll 100 a point at 104 goes to x = 4. The texture is a single colour, so its middle serves
  // for each vertex.
  for (uint32_t i = 0; i < count; ++i) {
    v[5 * i + 0] = line.xy[2 * i] - shift;
    v[5 * i + 1] = line.xy[2 * i + 1];
    v[5 * i + 2] = 0;
    v[5 * i + 3] = 0.5f;
    v[5 * i + 4] = 0.5f;
  }
  GrDynasetUnlockVertices(s.line, GrPoint3{0, 0, 0}, GrPoint3{g->width, g->height, 0});
  if (uint16_t* idx = GrDynasetLockIndices(s.line, (unsigned)line.indices.size()))
    std::copy(line.indices.begin(), line.indices.end(), idx);
  GrDynasetUnlock(s.line);
}

// Rebuilds the list of sides from the character client, on create and again on a score reset. The
// iteration ends at id 0. The old series go first, so their handles are not lost.
void LoadSeries(Graph* g) {
  ReleaseSeries(g);
  uint32_t index = 0;
  for (uint32_t id; (id = CharCliNextScoreTeam(&index)) != 0;) {
    Series s = {id, true, nullptr, nullptr};
    // Keeps the red, green and blue of the series colour and sets alpha to 0xC0, so 0xFFAA2200
    // becomes 0xC0AA2200.
    const uint32_t argb    = (ConstColorGetArgb(ScoreSeriesColorId(id)) & 0x00FFFFFFu) | 0xC0000000u;
    HGrTexture     texture = GrTextureCreateColor(argb);
    const unsigned op      = 7;
    const uint32_t flags   = 1562;
    HGrMaterial    material =
        texture ? GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, 992, 6) : nullptr;
    // The local references to the texture and, further down, the material are given up here; the
    // series keeps just the line and the model.
    if (texture)
      HandleRelease(texture);
    s.line = GrDynasetCreate(GR_FVF_POSITION | GR_FVF_TEXCOORDS(1), 0);
    if (s.line && material) {
      const HGrGeoset geoset = reinterpret_cast<HGrGeoset>(s.line);
      s.model                = GrModelCreateSimple(1, &geoset, &material, nullptr, nullptr);
      if (s.model) {
        GrModelSetSortKey(s.model, 6);
        // The model takes its transform from the world stack, so the identity is pushed for the
        // call and popped after it, which leaves the caller's transform as it was.
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        GrModelSetTransform(s.model, 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
      }
    }
    if (material)
      HandleRelease(material);
    // Added even when the model could not be made, so that positions in the vector still match the
    // order of the teams. BuildContent skips a null model.
    g->series.push_back(s);
  }
  g->redraw = true;
  FrameInvalidate(g->frame);
}

// Tells the chart window how far the samples run past the plot; OnNotify turns that into the
// scroll range. It uses the current width, so the width must be set before the call.
void ReportExcess(Graph* g, uint32_t samples) {
  FrameNotify(g->frame, GRAPH_NOTIFY_EXCESS, ScoreExcess(samples, g->width), nullptr);
}

// A model of one colour over a dynaset (vertex position and one texture
// coordinate), drawn in the sort order given.
void MakeColorModel(uint32_t argb, unsigned sort, HGrDynaset* set, HGrModel* model) {
  *set = nullptr;
  *model = nullptr;
  HGrTexture     texture  = GrTextureCreateColor(argb);
  const unsigned op       = 7;
  const uint32_t flags    = 1562;
  HGrMaterial    material = texture ? GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, 992, sort) : nullptr;
  if (texture)
    HandleRelease(texture);
  *set = GrDynasetCreate(GR_FVF_POSITION | GR_FVF_TEXCOORDS(1), 0);
  // If the material fails the dynaset is still handed out, with a null model. That is why destroy
  // tests and releases the two separately.
  if (*set && material) {
    const HGrGeoset geoset = reinterpret_cast<HGrGeoset>(*set);
    *model                 = GrModelCreateSimple(1, &geoset, &material, nullptr, nullptr);
    if (*model) {
      GrModelSetSortKey(*model, sort);
      GrTransformPush(GR_TRANSFORM_WORLD);
      GrTransformIdentity(GR_TRANSFORM_WORLD);
      GrModelSetTransform(*model, 0);
      GrTransformPop(GR_TRANSFORM_WORLD, 1);
    }
  }
  if (material)
    HandleRelease(material);
}

// The background quad, in frame units.
void FillBackground(HGrDynaset set, float W, float H) {
  if (!set)
    return;
  float* v = static_cast<float*>(GrDynasetLockVertices(set, 4));
  if (!v)
    return;
  // Corner order shared by the quads here: 0 and 1 have the lower y, 2 and 3 the higher. The
  // indices below make two triangles that share the edge from 1 to 2.
  const float c[4][2] = {{0, 0}, {W, 0}, {0, H}, {W, H}};
  for (uint32_t k = 0; k < 4; ++k) {
    float* p = v + 5 * k;
    p[0]     = c[k][0];
    p[1]     = c[k][1];
    p[2]     = 0;
    p[3]     = 0.5f;
    p[4]     = 0.5f;
  }
  GrDynasetUnlockVertices(set, GrPoint3{0, 0, 0}, GrPoint3{W, H, 0});
  const uint16_t q[6] = {0, 2, 1, 1, 2, 3};
  if (uint16_t* idx = GrDynasetLockIndices(set, 6))
    std::copy(q, q + 6, idx);
  GrDynasetUnlock(set);
}

// Vertices {x, y, u, v} moved left by dx (frame units) into a dynaset.
void FillGridSet(HGrDynaset set, const float (*rows)[4], uint32_t count, const uint16_t* indices,
                 uint32_t indexCount, float dx, float right, float H) {
  if (!set)
    return;
  float* v = static_cast<float*>(GrDynasetLockVertices(set, count));
  if (!v)
    return;
  for (uint32_t k = 0; k < count; ++k) {
    float* p = v + 5 * k;
    p[0]     = rows[k][0] - dx;
    p[1]     = rows[k][1];
    p[2]     = 0;
    p[3]     = rows[k][2];
    p[4]     = rows[k][3];
  }
  // The extent is moved by the same dx as the vertices, so it still encloses them.
  GrDynasetUnlockVertices(set, GrPoint3{-dx, 0, 0}, GrPoint3{right - dx, H, 0});
  if (uint16_t* idx = GrDynasetLockIndices(set, indexCount))
    std::copy(indices, indices + indexCount, idx);
  GrDynasetUnlock(set);
}

// The dashed grid lines and the time axis with a tick every 32 units, moved
// with the view in steps of 32 so that they stay in step with the labels.
void BuildGrid(Graph* g) {
  // The background depends on the plot's size alone, but is refilled here too so that one redraw
  // flag covers the lot.
  FillBackground(g->backSet, g->width, g->height);
  ScoreGrid grid;
  ScoreBuildGrid(g->width, g->height, &grid);
  // The part of the scroll within one step. With the shift at 96 for a scroll of 100, dx is 4 and
  // the ticks stand 4 units further left, just as the labels do.
  const float dx    = (float)(g->scroll - ScoreGridShift(g->scroll));
  const float right = grid.axis[1][0];
  // Three dashed lines of 4 vertices and 6 indices each make 12 and 18; the axis is a single quad.
  FillGridSet(g->dashSet, grid.dash, 12, grid.dashIndices, 18, dx, right, g->height);
  FillGridSet(g->tickSet, grid.axis, 4, grid.axisIndices, 6, dx, right, g->height);
}

// A texture of ARGB texels in one level (the texture copies them; its
// bits are a table of level pointers).
HGrTexture TexelTexture(const uint32_t* texels, uint32_t w, uint32_t h) {
  const void* const levels[1] = {texels};
  return GrTextureCreate(levels, GR_FORMAT_ARGB_8888, GrDims{w, h}, 1, GR_TEXTURE_NO_MIPS);
}

// The grid model: the dash lines and the axis strip, each with its texture.
void MakeGridModel(Graph* g) {
  uint32_t dash[SCORE_DASH_W * SCORE_DASH_H], tick[SCORE_TICK_W * SCORE_TICK_H];
  ScoreDashTexels(dash);
  ScoreTickTexels(tick);
  HGrTexture     textures[2] = {TexelTexture(dash, SCORE_DASH_W, SCORE_DASH_H),
                                TexelTexture(tick, SCORE_TICK_W, SCORE_TICK_H)};
  const uint32_t states[2]   = {0x40061A, 1562};
  const unsigned op          = 7;
  HGrMaterial    materials[2] = {nullptr, nullptr};
  // A texture that could not be made leaves its material null, and then no grid model is built.
  for (uint32_t i = 0; i < 2; ++i)
    if (textures[i]) {
      materials[i] = GrMaterialCreate(1, &textures[i], &op, &states[i], nullptr, nullptr, 992, 5);
      HandleRelease(textures[i]);
    }
  g->dashSet = GrDynasetCreate(GR_FVF_POSITION | GR_FVF_TEXCOORDS(1), 0);
  g->tickSet = GrDynasetCreate(GR_FVF_POSITION | GR_FVF_TEXCOORDS(1), 0);
  // The model needs both dynasets and both materials. If one is missing the graph goes without a
  // grid, and the dynasets that were made stay in g until destroy.
  if (g->dashSet && g->tickSet && materials[0] && materials[1]) {
    const HGrGeoset geosets[2] = {reinterpret_cast<HGrGeoset>(g->dashSet), reinterpret_cast<HGrGeoset>(g->tickSet)};
    g->gridModel               = GrModelCreateSimple(2, geosets, materials, nullptr, nullptr);
    if (g->gridModel) {
      GrModelSetSortKey(g->gridModel, 5);
      GrTransformPush(GR_TRANSFORM_WORLD);
      GrTransformIdentity(GR_TRANSFORM_WORLD);
      GrModelSetTransform(g->gridModel, 0);
      GrTransformPop(GR_TRANSFORM_WORLD, 1);
    }
  }
  for (HGrMaterial m : materials)
    if (m)
      HandleRelease(m);
}

// The 7 x 7 label font over the program's label font file.
HGrFont MakeLabelFont() {
  // A null font is no error for the graph: LabelModel then stores null models and the axis has no
  // labels.
  HGrFont font = GrFontCreate(0, GrPoint2{7, 7});
  if (!font)
    return nullptr;
  wchar_t name[3];
  FileIdToName(SCORE_LABEL_FONT_FILE, name);
  GrFontAddRange(font, SCORE_LABEL_FONT_FIRST, SCORE_LABEL_FONT_LAST, name);
  return font;
}

// The label of a value of seconds, built the first time it is placed.
HGrModel LabelModel(Graph* g, uint32_t seconds) {
  // The map owns the models and they are released on destroy. One model serves a given time at
  // whatever place it is needed, as BuildContent sets its transform anew.
  auto found = g->labelModels.find(seconds);
  if (found != g->labelModels.end())
    return found->second;
  const char* narrow = g->labels.Get(seconds);
  wchar_t     text[16];
  uint32_t    n = 0;
  // Widens the digits and colons one by one. At most 15 are taken, which leaves room for the
  // closing zero.
  for (; narrow[n] && n < 15; ++n)
    text[n] = (wchar_t)narrow[n];
  text[n] = 0;
  HGrModel model = nullptr;
  if (g->font && n)
    model = GrFontBuildTextModel(g->font, text, text + n, SCORE_LABEL_HEIGHT, GrPoint3{0, 0, 0},
                                 MathRect{0, 0, 16 * SCORE_LABEL_HEIGHT, SCORE_LABEL_HEIGHT}, &kLabelColor, 0);
  // A label the font cannot draw stays out (logged by the font), not rebuilt.
  g->labelModels.emplace(seconds, model);
  return model;
}

// Background, grid, the time labels and the lines.
void BuildContent(Graph* g, const FrameBuildRecord* b) {
  // Only the layers named in the mask are filled.
  if (b->layers & (1u << kLayerBack)) {
    for (HGrModel m : {g->backModel, g->gridModel})
      if (m)
        FrameSetLayerModels(g->frame, 1, &m, kLayerBack);
  }
  if (b->layers & (1u << kLayerLines)) {
    // A series without a model is left out, and with no model at all the layer is not set.
    std::vector<HGrModel> models;
    for (const Series& s : g->series)
      if (s.model)
        models.push_back(s.model);
    if (!models.empty())
      FrameSetLayerModels(g->frame, (uint32_t)models.size(), models.data(), kLayerLines);
  }
  if (b->layers & (1u << kLayerText)) {
    std::vector<uint32_t> offsets;
    ScoreLabelOffsets(g->scroll, g->width, &offsets);
    std::vector<HGrModel> placed;
    for (uint32_t offset : offsets) {
      HGrModel model = LabelModel(g, ScoreLabelSeconds(offset));
      if (!model)
        continue;
      // Each label at its offset; the view starts at the scroll position.
      GrTransformPush(GR_TRANSFORM_WORLD);
      // At scroll 100 the labels for offsets 96 and 128 are moved to -4 and 28. The first may
      // start left of the plot, where the viewport clips it.
      GrTransformIdentity(GR_TRANSFORM_WORLD);
      GrTransformTranslate(GR_TRANSFORM_WORLD, GrPoint3{(float)offset - (float)g->scroll, 0, 0});
      GrModelSetTransform(model, 0);
      GrTransformPop(GR_TRANSFORM_WORLD, 1);
      placed.push_back(model);
    }
    if (!placed.empty())
      FrameSetLayerModels(g->frame, (uint32_t)placed.size(), placed.data(), kLayerText);
  }
}

// Handlers that change what is shown set redraw, and the render message does the costly rebuilding
// once for however many changes came before it. Cases that return 1 end the message; those that
// break pass it on.
int ScoreHistoryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE: {
      // A viewport: the lines and labels past the plot are clipped.
      FrameBaseQuery* q = static_cast<FrameBaseQuery*>(data);
      if (q && q->styles)
        *q->styles |= FRAME_STYLE_VIEWPORT;
      break;
    }
    case FRAME_MSG_CREATE: {
      uint32_t type = (uint32_t) static_cast<const FrameCreateRecord*>(data)->createParam;
      // The type picks a score column later, so one out of range is replaced before it is stored.
      if (type >= CHAR_SCORES_TEAM) {
        LogMsg(2, "Score chart: score type %u refused; type 2 drawn", type);
        type = 2;
      }
      Graph* g     = new Graph;
      g->frame     = hdr->frameId;
      g->type      = type;
      *hdr->param  = reinterpret_cast<uintptr_t>(g);
      // Sort keys 4 for the background, 5 for the grid and 6 for the lines match the order of the
      // layers.
      MakeColorModel(kBackColor, 4, &g->backSet, &g->backModel);
      MakeGridModel(g);
      g->font = MakeLabelFont();
      FrameRegisterMessage(hdr->frameId, FRAME_MSG_RENDER);
      FrameRegisterMessage(hdr->frameId, UI_SCORES_RESET);
      FrameRegisterMessage(hdr->frameId, UI_SCORES_GROWN);
      // Loads the sides already in the match, so a window opened late shows the history up to now.
      LoadSeries(g);
      break;
    }
    case FRAME_MSG_DESTROY: {
      Graph* g = G(hdr);
      // The series and the models go before the dynasets they were built over, and the Graph
      // itself last, since it holds the handles.
      ReleaseSeries(g);
      for (HGrModel m : {g->backModel, g->gridModel})
        if (m)
          HandleRelease(m);
      for (HGrDynaset d : {g->backSet, g->dashSet, g->tickSet})
        if (d)
          HandleRelease(d);
      for (auto& label : g->labelModels)
        if (label.second)
          HandleRelease(label.second);
      if (g->font)
        HandleRelease(g->font);
      delete g;
      *hdr->param = 0;
      break;
    }
    case FRAME_MSG_ARRANGE: {
      Graph*                    g = G(hdr);
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      if (a->clientWidth != g->width || a->clientHeight != g->height) {
        g->width  = a->clientWidth;
        g->height = a->clientHeight;
        g->redraw = true;
        FrameInvalidate(hdr->frameId);
      }
      // Sent once, after the width above is stored, so that the bar gets a range for samples that
      // were there before the window opened.
      if (g->firstLayout) {
        g->firstLayout = false;
        ReportExcess(g, SampleCount(g));
      }
      return 1;
    }
    case FRAME_MSG_BUILD_CONTENT:
      if (data)
        BuildContent(G(hdr), static_cast<const FrameBuildRecord*>(data));
      break;
    case FRAME_MSG_RENDER: {
      Graph* g = G(hdr);
      // The flag is cleared before the work. The grid and the lines are rebuilt together because
      // both depend on the scroll position and the plot size.
      if (g->redraw) {
        g->redraw = false;
        BuildGrid(g);
        for (Series& s : g->series)
          BuildLine(g, s);
      }
      break;
    }
    case GRAPH_MSG_ENABLE: {
      Graph*          g = G(hdr);
      // Two words: the place of the series in the vector, and zero to hide its line or nonzero to
      // show it.
      const uint32_t* w = static_cast<const uint32_t*>(data);
      if (!w || w[0] >= g->series.size()) {
        LogMsg(2, "Score chart: series %u of %u refused", w ? w[0] : 0u, (uint32_t)g->series.size());
        return 1;
      }
      g->series[w[0]].enabled = w[1] != 0;
      g->redraw               = true;
      return 1;
    }
    case GRAPH_MSG_SET_TYPE: {
      Graph*         g    = G(hdr);
      const uint32_t type = (uint32_t) reinterpret_cast<uintptr_t>(data);
      // A refused type leaves the present one in place.
      if (type >= CHAR_SCORES_TEAM) {
        LogMsg(2, "Score chart: score type %u refused", type);
        return 1;
      }
      g->type   = type;
      g->redraw = true;
      FrameInvalidate(hdr->frameId);
      return 1;
    }
    case GRAPH_MSG_SET_SCROLL: {
      Graph*         g      = G(hdr);
      const uint32_t scroll = (uint32_t) reinterpret_cast<uintptr_t>(data);
      // The bar's positions are int32_t, so a larger number can only come from a negative one or a
      // wrong sender.
      if (scroll > 0x7FFFFFFFu) {
        LogMsg(2, "Score chart: scroll position %u refused", scroll);
        return 1;
      }
      // A sample is two units wide and the line starts at sample scroll / 2, so an odd position
      // would fall between two samples.
      g->scroll = ScoreScrollEven(scroll);
      g->redraw = true;
      FrameInvalidate(hdr->frameId);
      return 1;
    }
    case UI_SCORES_RESET:
      LoadSeries(G(hdr));
      return 1;
    case UI_SCORES_GROWN: {
      Graph* g  = G(hdr);
      g->redraw = true;
      // The payload points to the new number of samples; null counts as 0. The report may come
      // back as GRAPH_MSG_SET_SCROLL if the view follows the end.
      ReportExcess(g, data ? *static_cast<const uint32_t*>(data) : 0u);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// The chart window.

int32_t BarPosition(FrameId bar) {
  // Preset to 0, so a bar that does not answer counts as standing at the start.
  int32_t pos = 0;
  FrameSendMessage(bar, CTL_SCROLL_MSG_GET_POSITION, nullptr, &pos);
  return pos;
}
CtlScrollRange BarRange(FrameId bar) {
  CtlScrollRange r = {0, 0};
  FrameSendMessage(bar, CTL_SCROLL_MSG_GET_RANGE, nullptr, &r);
  return r;
}

// Links the three children, which do not know each other: a choice in the list goes to the graph,
// a move of the bar goes to the graph, and the graph's excess goes to the bar and, when the view
// follows, back to the graph.
void OnNotify(FrameId chart, const FrameNotifyRecord* n) {
  FrameId graph = FrameGetChild(chart, CHART_GRAPH);
  FrameId bar   = FrameGetChild(chart, CHART_SCROLLBAR);
  switch (n->childCode) {
    case CHART_DROPLIST: {
      if (n->notifyId != CTL_DROPLIST_NOTIFY_SELECTED || !n->childId)
        return;
      // The type comes from the row's data and not from its number, because the two differ: row 0
      // holds type 2 and row 1 type 0.
      const uint32_t type = CtlDropListGetItemData(n->childId, n->value);
      if (type >= CHAR_SCORES_TEAM) {
        LogMsg(2, "Score chart: drop list row %u holds type %u; ignored", n->value, type);
        return;
      }
      s_lastScoreType = type;
      if (graph)
        FrameSendMessage(graph, GRAPH_MSG_SET_TYPE, Ptr(type), nullptr);
      return;
    }
    case CHART_SCROLLBAR: {
      // 6 to 10 are the notifications ScoreBarMove knows.
      if (!bar || n->notifyId < 6 || n->notifyId > 10)
        return;
      // Negative values are raised to 0 before the casts, as they would otherwise turn into huge
      // unsigned numbers.
      const CtlScrollRange r   = BarRange(bar);
      const uint32_t       pos = ScoreBarMove((uint32_t)std::max(BarPosition(bar), 0), n->notifyId, n->value,
                                              (uint32_t)std::max(r.max, 0));
      // The position is set and then read back, so the graph gets the one the bar really took.
      // With a maximum of 320, a step from 320 asks for 352 and ScoreBarMove already holds it to
      // 321.
      FrameSendMessage(bar, CTL_SCROLL_MSG_SET_POSITION, Ptr(pos), nullptr);
      if (graph)
        FrameSendMessage(graph, GRAPH_MSG_SET_SCROLL, Ptr((uint32_t)std::max(BarPosition(bar), 0)), nullptr);
      return;
    }
    case CHART_GRAPH: {
      if (n->notifyId != GRAPH_NOTIFY_EXCESS || !bar)
        return;
      const CtlScrollRange r = BarRange(bar);
      // For 400 samples at width 512 the excess is 288 and the new maximum 320. A bar at 0 with
      // range 0 then follows to 352, where the view ends at 864, 64 units past the last sample.
      const ScoreFollow    f = ScoreChartExcess((uint32_t)std::max(r.max, 0), (uint32_t)std::max(BarPosition(bar), 0),
                                                n->value);
      if (!f.rangeChanged)
        return;
      // The excess can be as large as 0x7FFFFFFF, and 32 more would be negative as int32_t.
      const CtlScrollRange range = {0, (int32_t)std::min(f.newMax, 0x7FFFFFFFu)};
      // The range goes first because the bar clamps a position to the range it has.
      FrameSendMessage(bar, CTL_SCROLL_MSG_SET_RANGE, const_cast<CtlScrollRange*>(&range), nullptr);
      if (f.follow) {
        FrameSendMessage(bar, CTL_SCROLL_MSG_SET_POSITION, Ptr(f.graphPos), nullptr);
        if (graph)
          FrameSendMessage(graph, GRAPH_MSG_SET_SCROLL, Ptr(f.graphPos), nullptr);
      }
      return;
    }
    default:
      return;
  }
}

// The list takes its height off the top of m, the bar takes the bottom, and the graph gets what is
// left. With H = 300, a list of 20 and a bar of 16, the graph starts at 18 and is 258 high.
void Arrange(FrameId chart, float W, float H) {
  MathRect m = {0, 0, W, H};
  if (FrameId c = FrameGetChild(chart, CHART_DROPLIST)) {
    FrameMarginsParams p = {};
    p.inputMask          = FrameMarginsParams::INPUT_WIDTH;
    p.width              = std::fmin(220.0f, W);
    FrameMarginsPlace(c, TOP | LEFT | MARGINS_CONSUME_V, &m, &p);
  }
  m.y1 -= 4;
  // The bar along the bottom edge (y grows upward), the graph above it.
  float bar = 0;
  if (FrameId c = FrameGetChild(chart, CHART_SCROLLBAR)) {
    FramePoint size = {0, 0};
    FrameMeasure(&size, c, FramePoint{W, m.y1});
    // Held between 0 and the room left, so a very low window gives no negative sizes.
    bar = std::fmin(std::fmax(size.y, 0.0f), std::fmax(m.y1, 0.0f));
    FrameSetRectOrigin(c, FramePoint{0, 0}, FramePoint{W, bar});
  }
  m.y0 = bar + 2;
  if (FrameId c = FrameGetChild(chart, CHART_GRAPH))
    FrameSetRectOrigin(c, FramePoint{0, m.y0}, FramePoint{W, std::fmax(m.y1 - m.y0, 0.0f)});
}

}  // namespace

// The window has no state of its own; it finds its children by code, and the last type lives in
// s_lastScoreType.
int GmScoreChartProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const FrameId chart = hdr->frameId;
      if (FrameId list = FrameCreate(chart, 0, CHART_DROPLIST, UiCtlDropListProc, 0, L"ScoreDroplist")) {
        for (const ScoreTypeRow& row : kScoreTypes)
          CtlDropListAddItem(list, TextEncode(row.textId), row.type);
        // Looks for the row that holds the remembered type, since the selection is set by row. The
        // initial type 2 is row 0.
        for (uint32_t i = 0; i < CHAR_SCORES_TEAM; ++i)
          if (kScoreTypes[i].type == s_lastScoreType)
            CtlDropListSetSelection(list, i);
      }
      // The graph gets its type at creation, as it does not exist yet when the list's selection is
      // set.
      FrameCreate(chart, 0, CHART_GRAPH, ScoreHistoryProc, s_lastScoreType, L"History");
      if (FrameId bar = FrameCreate(chart, 0x2000, CHART_SCROLLBAR, UiCtlScrollProc, 0, L"Scrollbar")) {
        // An empty range until the graph's first report. Any excess above 0 then makes the view
        // follow, so the window opens at the end of the history.
        const CtlScrollRange range = {0, 0};
        FrameSendMessage(bar, CTL_SCROLL_MSG_SET_RANGE, const_cast<CtlScrollRange*>(&range), nullptr);
        FrameSendMessage(bar, CTL_SCROLL_MSG_SET_POSITION, Ptr(0), nullptr);
      }
      // Applied last, when the three children have been created.
      FrameApplyForm(chart, L"ScoreChart");
      break;
    }
    case CHART_MSG_ENABLE:
      if (FrameId graph = FrameGetChild(hdr->frameId, CHART_GRAPH))
        FrameSendMessage(graph, GRAPH_MSG_ENABLE, data, nullptr);
      return 1;
    case FRAME_MSG_CHILD_NOTIFY:
      if (data)
        OnNotify(hdr->frameId, static_cast<const FrameNotifyRecord*>(data));
      return 1;
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      Arrange(hdr->frameId, a->clientWidth, a->clientHeight);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
