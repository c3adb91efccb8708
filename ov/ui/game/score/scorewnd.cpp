// The score chart window ("ScoreChart"): a drop list of the score types, the
// history graph with one line per side of the match over a time axis, and a
// horizontal scroll bar that follows the end while it is there. The samples
// are the character client's; the window keeps only drawing state.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/rtl/array.h"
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

enum : int32_t { CHART_GRAPH = 0, CHART_DROPLIST = 1, CHART_SCROLLBAR = 2 };
enum : uint32_t {
  CHART_MSG_ENABLE = 70,
  GRAPH_MSG_ENABLE = 70, GRAPH_MSG_SET_TYPE = 71, GRAPH_MSG_SET_SCROLL = 72,
  GRAPH_NOTIFY_EXCESS = 6,
  UI_SCORES_RESET = 0x10000159, UI_SCORES_GROWN = 0x1000015A,
};
enum : uint32_t { kLayerBack = 4, kLayerLines = 5, kLayerText = 6 };
constexpr uint32_t kBackColor = 0xC0000000, kGridColor = 0xFF808080, kAxisColor = 0xFFFFFFFF;
constexpr float    kLabelWidth = 32;

// The score type chosen last; it picks the type when the window opens again.
uint32_t s_lastScoreType = 2;

void* Ptr(uintptr_t v) { return reinterpret_cast<void*>(v); }

// ---------------------------------------------------------------------------
// The graph.

struct Series {
  uint32_t   id;
  bool       enabled;
  HGrDynaset line;
  HGrModel   model;
};

struct Graph {
  FrameId               frame;
  float                 width = 512, height = 256;
  uint32_t              type;
  uint32_t              scroll = 0;
  bool                  redraw = true, firstLayout = true;
  std::vector<Series>   series;
  std::vector<uint32_t> values;
  ScoreLabelCache       labels;
  HGrDynaset            backSet = nullptr, gridSet = nullptr, axisSet = nullptr;
  HGrModel              backModel = nullptr, gridModel = nullptr, axisModel = nullptr;
};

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

uint32_t SampleCount(const Graph* g) {
  if (g->series.empty())
    return 0;
  CArray<uint32_t> column;
  CharCliGetScoreColumn(g->series[0].id, 0, &column);
  return column.Count();
}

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
  if (!count || line.indices.empty()) {
    GrDynasetSetIndices(s.line, 0, nullptr);
    return;
  }
  float* v = static_cast<float*>(GrDynasetLockVertices(s.line, count));
  if (!v)
    return;
  // The view shows plot units from the scroll position on.
  const float shift = (float)g->scroll;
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

void LoadSeries(Graph* g) {
  ReleaseSeries(g);
  uint32_t index = 0;
  for (uint32_t id; (id = CharCliNextScoreTeam(&index)) != 0;) {
    Series s = {id, true, nullptr, nullptr};
    const uint32_t argb    = (ConstColorGetArgb(ScoreSeriesColorId(id)) & 0x00FFFFFFu) | 0xC0000000u;
    HGrTexture     texture = GrTextureCreateColor(argb);
    const unsigned op      = 7;
    const uint32_t flags   = 1562;
    HGrMaterial    material =
        texture ? GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, 992, 6) : nullptr;
    if (texture)
      HandleRelease(texture);
    s.line = GrDynasetCreate(GR_FVF_POSITION | GR_FVF_TEXCOORDS(1), 0);
    if (s.line && material) {
      const HGrGeoset geoset = reinterpret_cast<HGrGeoset>(s.line);
      s.model                = GrModelCreateSimple(1, &geoset, &material, nullptr, nullptr);
      if (s.model) {
        GrModelSetSortKey(s.model, 6);
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        GrModelSetTransform(s.model, 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
      }
    }
    if (material)
      HandleRelease(material);
    g->series.push_back(s);
  }
  g->redraw = true;
  FrameInvalidate(g->frame);
}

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

// Rectangles as two triangles each; at most 16,384 of them.
void FillQuads(HGrDynaset set, const std::vector<MathRect>& rects, float W, float H) {
  if (!set)
    return;
  const uint32_t n = (uint32_t)std::min<size_t>(rects.size(), 16384);
  if (!n) {
    GrDynasetSetIndices(set, 0, nullptr);
    return;
  }
  float* v = static_cast<float*>(GrDynasetLockVertices(set, 4 * n));
  if (!v)
    return;
  for (uint32_t i = 0; i < n; ++i) {
    const MathRect& r         = rects[i];
    const float     c[4][2]   = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x0, r.y1}, {r.x1, r.y1}};
    for (uint32_t k = 0; k < 4; ++k) {
      float* p = v + 5 * (4 * i + k);
      p[0]     = c[k][0];
      p[1]     = c[k][1];
      p[2]     = 0;
      p[3]     = 0.5f;
      p[4]     = 0.5f;
    }
  }
  GrDynasetUnlockVertices(set, GrPoint3{0, 0, 0}, GrPoint3{W, H, 0});
  if (uint16_t* idx = GrDynasetLockIndices(set, 6 * n))
    for (uint32_t i = 0; i < n; ++i) {
      const uint16_t b    = (uint16_t)(4 * i);
      const uint16_t q[6] = {b, (uint16_t)(b + 2), (uint16_t)(b + 1), (uint16_t)(b + 1), (uint16_t)(b + 2),
                             (uint16_t)(b + 3)};
      std::copy(q, q + 6, idx + 6 * i);
    }
  GrDynasetUnlock(set);
}

// The grid's three dashed lines and the time axis with a tick every 32
// units, for the current size and scroll position.
void BuildGrid(Graph* g) {
  const float W = std::fmin(g->width, (float)SCORE_LINE_MAX_WIDTH), H = g->height;
  std::vector<MathRect> dashes, axis;
  for (float f : {0.25f, 0.5f, 0.75f}) {
    const float y = 12 + (H - 12) * f;
    for (float x = 0; x < W; x += 8)
      dashes.push_back(MathRect{x, y - 0.5f, std::fmin(x + 4, W), y + 0.5f});
  }
  axis.push_back(MathRect{0, 10.5f, W, 11.5f});
  for (float x = -(float)(g->scroll & 31u); x < W; x += 32)
    if (x >= 0)
      axis.push_back(MathRect{x, 7, x + 1, 15});
  FillQuads(g->backSet, std::vector<MathRect>{MathRect{0, 0, g->width, H}}, W, H);
  FillQuads(g->gridSet, dashes, W, H);
  FillQuads(g->axisSet, axis, W, H);
}

// Background, grid, time axis with its ticks and labels, and the lines.
void BuildContent(Graph* g, const FrameBuildRecord* b) {
  const float W = g->width;
  if (b->layers & (1u << kLayerBack)) {
    for (HGrModel m : {g->backModel, g->gridModel, g->axisModel})
      if (m)
        FrameSetLayerModels(g->frame, 1, &m, kLayerBack);
  }
  if (b->layers & (1u << kLayerLines)) {
    std::vector<HGrModel> models;
    for (const Series& s : g->series)
      if (s.model)
        models.push_back(s.model);
    if (!models.empty())
      FrameSetLayerModels(g->frame, (uint32_t)models.size(), models.data(), kLayerLines);
  }
  if (b->layers & (1u << kLayerText)) {
    std::vector<uint32_t> offsets;
    ScoreLabelOffsets(g->scroll, W, &offsets);
    for (uint32_t offset : offsets) {
      const float x = (float)offset - (float)g->scroll;
      if (x < 0 || x + kLabelWidth > W + kLabelWidth)
        continue;
      const char* narrow = g->labels.Get(ScoreLabelSeconds(offset));
      wchar_t     text[16];
      uint32_t    n = 0;
      for (; narrow[n] && n < 15; ++n)
        text[n] = (wchar_t)narrow[n];
      text[n] = 0;
      FrameAddText(g->frame, text, FRAME_TEXT_LENGTH_ZERO_TERMINATED, MathRect{x + 2, 0, x + 2 + kLabelWidth * 2, 10},
                   FRAME_TEXT_SINGLE_LINE | FRAME_TEXT_BOTTOM, FRAME_TEXT_STYLE_DEFAULT, 0, 0xFFC0C0C0, nullptr,
                   nullptr, kLayerText);
    }
  }
}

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
      if (type >= CHAR_SCORES_TEAM) {
        LogMsg(2, "Score chart: score type %u refused; type 2 drawn", type);
        type = 2;
      }
      Graph* g     = new Graph;
      g->frame     = hdr->frameId;
      g->type      = type;
      *hdr->param  = reinterpret_cast<uintptr_t>(g);
      MakeColorModel(kBackColor, 4, &g->backSet, &g->backModel);
      MakeColorModel(kGridColor, 5, &g->gridSet, &g->gridModel);
      MakeColorModel(kAxisColor, 5, &g->axisSet, &g->axisModel);
      FrameRegisterMessage(hdr->frameId, FRAME_MSG_RENDER);
      FrameRegisterMessage(hdr->frameId, UI_SCORES_RESET);
      FrameRegisterMessage(hdr->frameId, UI_SCORES_GROWN);
      LoadSeries(g);
      break;
    }
    case FRAME_MSG_DESTROY: {
      Graph* g = G(hdr);
      ReleaseSeries(g);
      for (HGrModel m : {g->backModel, g->gridModel, g->axisModel})
        if (m)
          HandleRelease(m);
      for (HGrDynaset d : {g->backSet, g->gridSet, g->axisSet})
        if (d)
          HandleRelease(d);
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
      if (scroll > 0x7FFFFFFFu) {
        LogMsg(2, "Score chart: scroll position %u refused", scroll);
        return 1;
      }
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
  int32_t pos = 0;
  FrameSendMessage(bar, CTL_SCROLL_MSG_GET_POSITION, nullptr, &pos);
  return pos;
}
CtlScrollRange BarRange(FrameId bar) {
  CtlScrollRange r = {0, 0};
  FrameSendMessage(bar, CTL_SCROLL_MSG_GET_RANGE, nullptr, &r);
  return r;
}

void OnNotify(FrameId chart, const FrameNotifyRecord* n) {
  FrameId graph = FrameGetChild(chart, CHART_GRAPH);
  FrameId bar   = FrameGetChild(chart, CHART_SCROLLBAR);
  switch (n->childCode) {
    case CHART_DROPLIST: {
      if (n->notifyId != CTL_DROPLIST_NOTIFY_SELECTED || !n->childId)
        return;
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
      if (!bar || n->notifyId < 6 || n->notifyId > 10)
        return;
      const CtlScrollRange r   = BarRange(bar);
      const uint32_t       pos = ScoreBarMove((uint32_t)std::max(BarPosition(bar), 0), n->notifyId, n->value,
                                              (uint32_t)std::max(r.max, 0));
      FrameSendMessage(bar, CTL_SCROLL_MSG_SET_POSITION, Ptr(pos), nullptr);
      if (graph)
        FrameSendMessage(graph, GRAPH_MSG_SET_SCROLL, Ptr((uint32_t)std::max(BarPosition(bar), 0)), nullptr);
      return;
    }
    case CHART_GRAPH: {
      if (n->notifyId != GRAPH_NOTIFY_EXCESS || !bar)
        return;
      const CtlScrollRange r = BarRange(bar);
      const ScoreFollow    f = ScoreChartExcess((uint32_t)std::max(r.max, 0), (uint32_t)std::max(BarPosition(bar), 0),
                                                n->value);
      if (!f.rangeChanged)
        return;
      const CtlScrollRange range = {0, (int32_t)std::min(f.newMax, 0x7FFFFFFFu)};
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
    bar = std::fmin(std::fmax(size.y, 0.0f), std::fmax(m.y1, 0.0f));
    FrameSetRectOrigin(c, FramePoint{0, 0}, FramePoint{W, bar});
  }
  m.y0 = bar + 2;
  if (FrameId c = FrameGetChild(chart, CHART_GRAPH))
    FrameSetRectOrigin(c, FramePoint{0, m.y0}, FramePoint{W, std::fmax(m.y1 - m.y0, 0.0f)});
}

}  // namespace

int GmScoreChartProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const FrameId chart = hdr->frameId;
      if (FrameId list = FrameCreate(chart, 0, CHART_DROPLIST, UiCtlDropListProc, 0, L"ScoreDroplist")) {
        for (const ScoreTypeRow& row : kScoreTypes)
          CtlDropListAddItem(list, TextEncode(row.textId), row.type);
        for (uint32_t i = 0; i < CHAR_SCORES_TEAM; ++i)
          if (kScoreTypes[i].type == s_lastScoreType)
            CtlDropListSetSelection(list, i);
      }
      FrameCreate(chart, 0, CHART_GRAPH, ScoreHistoryProc, s_lastScoreType, L"History");
      if (FrameId bar = FrameCreate(chart, 0x2000, CHART_SCROLLBAR, UiCtlScrollProc, 0, L"Scrollbar")) {
        const CtlScrollRange range = {0, 0};
        FrameSendMessage(bar, CTL_SCROLL_MSG_SET_RANGE, const_cast<CtlScrollRange*>(&range), nullptr);
        FrameSendMessage(bar, CTL_SCROLL_MSG_SET_POSITION, Ptr(0), nullptr);
      }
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
