// The texts over agents' core against the values of
// testdata/gen_agenttext.py (worked out from the rules with numpy, not from
// this code), and the registry's lifecycle and allocation checks.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "ov/ui/game/agenttext/agenttext.h"

// Counts the program's allocations, so that a pass can be shown to make
// none: every heap block under the address sanitizer, else every object.
namespace {
std::atomic<uint64_t> g_allocs{0};
}
#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                        void (*)(const volatile void*));
namespace {
void CountAlloc(const volatile void*, size_t) { ++g_allocs; }
void NoFree(const volatile void*) {}
// Kept as a constant so that the hooks go in during static initialisation, before main. CountAlloc
// runs inside the allocator, so it only bumps an atomic and allocates nothing itself.
[[maybe_unused]] const int g_hooked = __sanitizer_install_malloc_and_free_hooks(CountAlloc, NoFree);
}  // namespace
#else
#include "base/rtl/mem.h"
// The library's operator new[] forwards here, so arrays count too. Both deletes are replaced
// because MemNew's blocks must go back through MemDelete.
void* operator new(size_t n) {
  ++g_allocs;
  return MemNew(n);
}
void operator delete(void* p) noexcept { MemDelete(p); }
void operator delete(void* p, size_t) noexcept { MemDelete(p); }
#endif

namespace {
#include "agenttext_cases.inc"

// Absolute up to 1, relative above: 0.25 allows 0.0001 either way, 800 allows 0.08.
void Near(float got, float want, const char* what) {
  EXPECT_NEAR(got, want, 1e-4f * std::fmax(1.0f, std::fabs(want))) << what;
}

// A text whose projection is given: its anchor, measured size and whether
// its agent is in view.
struct Text : AtAvoidNode {
  float ax = 0, ay = 0, w = 0, h = 0, viewWidth = 800;
  bool  inView = true;
  int   applied = 0;
  float appliedX = 0, appliedY = 0;
  // Each pass rebuilds the box from the anchor, so earlier pushes don't pile up. A hidden text
  // keeps its old box, which Update skips.
  void  AvoidUpdate() override {
    m_hidden = !inView;
    if (m_hidden)
      return;
    // A 20 by 10 text at (100, 50) spans 88.5 to 111.5 across and 43.5 to 56.5 down. The position
    // starts at the box's corner, and a push moves both alike.
    m_box = AtBoxAround(ax, ay, 0, 0, w + 3, h + 3, viewWidth);
    m_posX = m_box.x0;
    m_posY = m_box.y0;
  }
  void AvoidApply() override {
    ++applied;
    appliedX = m_posX;
    appliedY = m_posY;
  }
};

TEST(AtAvoid, BoxesAfterAvoidanceAreTheScripts) {
  for (const AvoidCase& c : kAvoidCases) {
    SCOPED_TRACE(c.name);
    AtAvoidRegistry   reg;
    std::vector<Text> texts(c.count);
    for (unsigned i = 0; i < c.count; ++i) {
      const AvoidText& t = c.texts[i];
      texts[i].ax = t.ax, texts[i].ay = t.ay, texts[i].w = t.w, texts[i].h = t.h;
      texts[i].inView = t.shown, texts[i].viewWidth = c.W;
      reg.Add(&texts[i], 100 + i);
    }
    EXPECT_EQ(reg.Update(), c.pushes);
    // A push moves a text only to greater y, starting exactly at the other's y1, so each text
    // ahead of it in the order pushes it at most once: 0 + 1 + 2 = 3 pushes for three texts.
    EXPECT_LE(c.pushes, c.count * (c.count - 1) / 2);
    for (unsigned i = 0; i < c.count; ++i) {
      const AvoidText& t = c.texts[i];
      if (!t.shown) {
        EXPECT_EQ(texts[i].applied, 0);
        continue;
      }
      ASSERT_EQ(texts[i].applied, 1) << i;
      Near(texts[i].m_box.x0, t.x0, "x0");
      Near(texts[i].m_box.y0, t.y0, "y0");
      Near(texts[i].m_box.x1, t.x1, "x1");
      Near(texts[i].m_box.y1, t.y1, "y1");
      Near(texts[i].appliedX, t.x0, "position x");
      Near(texts[i].appliedY, t.y0, "position y");
    }
    for (Text& t : texts)
      reg.Remove(&t);
    EXPECT_EQ(reg.Count(), 0u);
  }
}

// Both texts get the same box, so a, added first, leads and b moves down 13 units. With a hidden,
// b stands alone and nothing pushes it; a stayed registered, so showing it brings the push back.
TEST(AtAvoid, HiddenTextShowsAgainWithoutRecreation) {
  AtAvoidRegistry reg;
  Text            a, b;
  a.ax = b.ax = 100, a.ay = b.ay = 50, a.w = b.w = 20, a.h = b.h = 10;
  reg.Add(&a, 1);
  reg.Add(&b, 2);
  reg.Update();
  EXPECT_EQ(reg.SortedHead(), &a);
  a.inView = false;
  EXPECT_EQ(reg.Update(), 0u);
  EXPECT_EQ(reg.SortedHead(), &b);
  EXPECT_EQ(reg.SortedNext(&b), nullptr);
  a.inView = true;
  EXPECT_EQ(reg.Update(), 1u);
  EXPECT_EQ(reg.Find(1), &a);
  EXPECT_EQ(reg.Find(2), &b);
  EXPECT_EQ(reg.Find(3), nullptr);
  EXPECT_EQ(a.applied, 2);
  reg.Remove(&a);
  reg.Remove(&b);
}

TEST(AtAvoid, ManyTextsBoundedPushesNoAllocation) {
  for (unsigned n : {2u, 10u, 50u, 200u}) {
    AtAvoidRegistry   reg;
    std::vector<Text> texts(n);
    for (unsigned i = 0; i < n; ++i) {
      texts[i].ax = 400 + (float)((i * 37) % 50), texts[i].ay = 300 + (float)((i * 11) % 23);
      texts[i].w = 40, texts[i].h = 10;
      reg.Add(&texts[i], 1000 + i);
    }
    // Add has sized the scan array to twice the count, for gathering and for the merge sort, so
    // the pass needs no memory of its own.
    reg.Update();
    // The counter counts.
    const uint64_t probe = g_allocs.load();
    // Two blocks, the vector object and its buffer; a counter that never moved would pass the
    // check below unnoticed.
    delete new std::vector<int>(n);
    EXPECT_GE(g_allocs.load(), probe + 2);
    const uint64_t before = g_allocs.load();
    const uint32_t pushes = reg.Update();
    EXPECT_EQ(g_allocs.load(), before) << n;
    EXPECT_LE(pushes, n * (n - 1) / 2);
    // No two shown boxes overlap after the pass.
    for (unsigned i = 0; i < n; ++i) {
      // Touching edges must not count as overlap: a pushed box starts exactly at the other's y1,
      // and Update would otherwise push it by 0 forever.
      for (unsigned j = i + 1; j < n; ++j)
        EXPECT_FALSE(AtBoxesOverlap(texts[i].m_box, texts[j].m_box)) << i << " " << j;
    }
    for (Text& t : texts)
      reg.Remove(&t);
  }
}

// A frame table standing in for the frame system: frame id -> its object.
// Shutdown detaches each object from its frame before deleting it, so the
// frame's later destroy finds none (and the other order leaves shutdown
// nothing to do); run under ASan, either order touches no freed object.
struct FrameTable {
  std::map<uint32_t, Text*> objects;
  void Destroy(AtAvoidRegistry* reg, uint32_t frame) {
    Text* t = objects[frame];
    objects[frame] = nullptr;
    if (t) {
      reg->Remove(t);
      delete t;
    }
  }
};
FrameTable* g_frames;
// DeleteAll passes its callback no context, hence the global table; the key is the frame id the
// test registered the text under.
void Detach(AtAvoidNode* node) { g_frames->objects[node->m_key] = nullptr; }

TEST(AtAvoid, ShutdownDetachesBeforeDeleting) {
  for (bool framesFirst : {false, true}) {
    FrameTable      frames;
    AtAvoidRegistry reg;
    g_frames = &frames;
    for (uint32_t id = 1; id <= 5; ++id) {
      Text* t = new Text;
      frames.objects[id] = t;
      reg.Add(t, id);
    }
    // DeleteAll returns the number it deleted: none once the frames went first, otherwise all
    // five, after which each Destroy meets a null entry.
    if (framesFirst) {
      for (uint32_t id = 1; id <= 5; ++id)
        frames.Destroy(&reg, id);
      EXPECT_EQ(reg.DeleteAll(Detach), 0u);
    } else {
      EXPECT_EQ(reg.DeleteAll(Detach), 5u);
      for (uint32_t id = 1; id <= 5; ++id) {
        EXPECT_EQ(frames.objects[id], nullptr);
        frames.Destroy(&reg, id);
      }
    }
    EXPECT_EQ(reg.Count(), 0u);
    EXPECT_EQ(reg.Head(), nullptr);
  }
}

TEST(AtBase, ProjectionAnchorAndClip) {
  // 100 - (80 + 12) = 8; 100 - (60 + 12) = 28; with neither flag 100 + 2 = 102.
  EXPECT_FLOAT_EQ(AtAnchorZ(AT_FLAG_ABOVE_HEAD, 100, 80), 8);
  EXPECT_FLOAT_EQ(AtAnchorZ(AT_FLAG_THREE_QUARTERS, 100, 80), 28);
  EXPECT_FLOAT_EQ(AtAnchorZ(0, 100, 80), 102);
  float x = 9, y = 9;
  struct {
    float x, y, w;
    bool  in;
  } cases[] = {{1, 1, 2, true},   {-2, 2, 2, true}, {1, 1, -2, false}, {3, 0, 2, false},
               {0, -2.1f, 2, false}, {NAN, 0, 1, false}, {0, 0, NAN, false}};
  // The limits are inclusive: (-2, 2) over 2 lands on (-1, 1) and is in, -2.1 over 2 is out at
  // -1.05. A negative w is out although 1 / -2 lies in range.
  for (const auto& c : cases) {
    EXPECT_EQ(AtClipToView(c.x, c.y, c.w, &x, &y), c.in) << c.x << " " << c.y << " " << c.w;
  }
  ASSERT_TRUE(AtClipToView(1, -1, 4, &x, &y));
  EXPECT_FLOAT_EQ(x, 0.25f);
  EXPECT_FLOAT_EQ(y, -0.25f);
  // The clamp keeps the width.
  const MathRect r = AtBoxAround(795, 10, 0, 0, 20, 10, 800);
  // 785 to 805 passes the limit of 799 by 6, so both edges move 6 left, to 779 and 799.
  EXPECT_FLOAT_EQ(r.x1, 799);
  EXPECT_FLOAT_EQ(r.x1 - r.x0, 20);
  const MathRect l = AtBoxAround(3, 10, 0, 0, 20, 10, 800);
  EXPECT_FLOAT_EQ(l.x0, 1);
  EXPECT_FLOAT_EQ(l.x1 - l.x0, 20);
}

TEST(AtFloat, RisingPlacementAndSides) {
  for (const RisingCase& c : kRisingCases) {
    SCOPED_TRACE(c.name);
    AtRisingList              list;
    std::vector<AtRisingNode> nodes(c.count);
    bool                      side = false;
    for (unsigned i = 0; i < c.count; ++i) {
      const RisingStep& s = c.steps[i];
      AtRisingNode&     n = nodes[i];
      n.m_box = {s.x0, s.y0, s.x1, s.y1};
      n.m_posX = s.x0;
      AtRisingPlace(list, &n, c.gap, &side);
      EXPECT_EQ(side, s.left) << i;
      Near(n.m_box.x0, s.ex0, "x0");
      Near(n.m_box.x1, s.ex1, "x1");
      Near(n.m_box.y0, s.ey0, "y0");
      Near(n.m_offsetX, s.dx, "offset");
      Near(n.m_posX, s.ex0, "position");
      // Linked after its placement, so a node is placed against the earlier steps only, not
      // itself.
      list.LinkHead(&n);
    }
    list.UnlinkAll();
  }
}

TEST(AtFloat, SplinesSampledEverySixtieth) {
  for (const CurveSample& s : kCurveSamples) {
    const AtSpline& sp = AtGetSpline(s.spline);
    SCOPED_TRACE(testing::Message() << "spline " << s.spline << " t " << s.t);
    Near(AtCurveEval(sp.scale, s.t), s.scale, "scale");
    Near(AtCurveEval(sp.opacity, s.t), s.opacity, "opacity");
    Near(AtCurveEval(sp.height, s.t), s.height, "height");
  }
  for (unsigned i = 0; i < FLOATER_SPLINES; ++i)
    EXPECT_FLOAT_EQ(AtSplineDuration(i), kSplineDurations[i]);
  EXPECT_FLOAT_EQ(AtCurveEval(AtGetSpline(0).opacity, 0), 0.001f);
  EXPECT_FLOAT_EQ(AtCurveEval(AtGetSpline(0).scale, 0), 0.7574f);
  EXPECT_FLOAT_EQ(AtCurveEval(AtGetSpline(2).scale, 0), 0.4321f);
  const AtCurve none{nullptr, 0, true};
  EXPECT_EQ(AtCurveEval(none, 0.5f), 0.0f);
}

TEST(AtFloat, RiseAlphaRowsLiveTheirTime) {
  for (const RiseCase& c : kRiseCases)
    EXPECT_EQ(AtRiseAlpha(c.row, c.offsetY), c.alpha) << c.row << " " << c.offsetY;
  // Row 0 climbs 50 units at 40/s: 1.25 s; row 1 at 25/s: 2 s.
  for (unsigned row = 0; row < 2; ++row) {
    float y = -15, t = 0;
    // The next step is tested before it is taken, so t sums only steps whose alpha is not
    // negative. 75 steps of 1/60 make 1.25 s, 120 make 2 s; the tolerance is one step plus
    // rounding.
    while (AtRiseAlpha(row, y + kAtRiseRows[row].speed / 60) >= 0) {
      y += kAtRiseRows[row].speed / 60;
      t += 1.0f / 60;
    }
    EXPECT_NEAR(t, row ? 2.0f : 1.25f, 1.0f / 60 + 1e-4f);
  }
}

TEST(AtFloat, BaseScale) {
  for (const ScaleCase& c : kScaleCases)
    Near(AtModelBaseScale(c.uiScale, c.pref, c.known, c.distSq), c.scale, "base scale");
}

TEST(AtFloat, DigitQuads) {
  for (const DigitCase& c : kDigitCases) {
    SCOPED_TRACE(c.value);
    uint8_t        g[AT_DIGITS_MAX];
    const uint32_t n = AtDigitGlyphs(c.value, g);
    ASSERT_EQ(n, c.count);
    AtQuadVertex v[4 * AT_DIGITS_MAX];
    AtDigitQuads(g, n, v);
    for (uint32_t i = 0; i < n; ++i) {
      EXPECT_EQ(g[i], c.glyphs[i]);
      for (int k = 0; k < 4; ++k) {
        Near(v[4 * i + k].x, c.quads[i][k][0], "x");
        Near(v[4 * i + k].y, c.quads[i][k][1], "y");
        Near(v[4 * i + k].u, c.quads[i][k][2], "u");
        Near(v[4 * i + k].v, c.quads[i][k][3], "v");
      }
    }
  }
  uint16_t idx[12];
  AtDigitQuadIndices(2, idx);
  // Two triangles share the edge between vertices 1 and 2; the second quad is the first plus 4.
  const uint16_t want[12] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(idx[i], want[i]);
  // With a first argument of 0 the value decides: 5, 0 and -3 give materials 0, 3 and 4 (the last
  // with the flag set). At 2 the same -3 gives 1, so the first argument comes before the sign.
  EXPECT_EQ(AtDigitMaterial(0, 5, false), 0u);
  EXPECT_EQ(AtDigitMaterial(0, 0, false), 3u);
  EXPECT_EQ(AtDigitMaterial(0, -3, true), 4u);
  EXPECT_EQ(AtDigitMaterial(2, -3, true), 1u);
  EXPECT_EQ(AtDigitMaterial(7, 3, true), 2u);
}

TEST(AtName, DistanceFade) {
  for (const FadeCase& c : kFadeCases)
    Near(AtNameFadeOpacity(c.distSq), c.opacity, "fade");
}

TEST(AtName, PayloadRules) {
  // The two background bits and the clickable bit are worked out afresh, not taken from the
  // incoming flags: the third case clears two of them, the fourth drops one and sets the others.
  // Hidden and subclass pass through. AT_FLAG_BACKGROUND1 is expected at layers -2 and 0, not at
  // -3 and -7.
  struct {
    uint32_t flags, background, clickable;
    int32_t  layer;
    uint32_t want;
  } cases[] = {
      {0, 1, 1, -2, AT_FLAG_BACKGROUND | AT_FLAG_BACKGROUND1 | AT_FLAG_CLICKABLE},
      {0, 1, 0, -3, AT_FLAG_BACKGROUND},
      {AT_FLAG_HIDDEN | AT_FLAG_SUBCLASS | AT_FLAG_BACKGROUND1 | AT_FLAG_CLICKABLE, 0, 0, -7,
       AT_FLAG_HIDDEN | AT_FLAG_SUBCLASS},
      {AT_FLAG_BACKGROUND, 0, 1, 0, AT_FLAG_BACKGROUND1 | AT_FLAG_CLICKABLE},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AtNamePayloadFlags(c.flags, c.background, c.clickable, c.layer), c.want) << c.layer;
  EXPECT_FALSE(AtNameHasDescription(nullptr));
  EXPECT_FALSE(AtNameHasDescription(L""));  // the terminator first: absent
  EXPECT_TRUE(AtNameHasDescription(L"x"));
  EXPECT_FALSE(AtColourApplies(0x00FF0000));
  EXPECT_TRUE(AtColourApplies(0x01000000));
  // No name: an empty one, not a fault.
  EXPECT_STREQ(AtNameText(nullptr, 5), L"");
  EXPECT_STREQ(AtNameText(L"abc", 5), L"abc");
}

TEST(AtMonolog, FilterCases) {
  // Filtering drops a bracket's part from the semicolon on, but a first bracket with nothing
  // before or after its semicolon leaves the whole text as it was, later brackets included. A p
  // tag goes, but not behind a leading b tag; unclosed brackets and tags stay. Truncation keeps 31
  // characters whole and cuts 40 to 28 plus three dots, 31 again.
  struct {
    const wchar_t* in;
    bool           truncate;
    const wchar_t* out;
  } cases[] = {
      {L"a [b;c] d", false, L"a [b] d"},
      {L"[;x] and [b;c]", false, L"[;x] and [b;c]"},
      {L"[a;] and [b;c]", false, L"[a;] and [b;c]"},
      {L"[a;b] [c;d] [e", false, L"[a] [c] [e"},
      {L"<p>Hello<p>World", false, L"HelloWorld"},
      {L"<b><p>Hello", false, L"<b><p>Hello"},
      {L"<p>", false, L""},
      {L"<p", false, L"<p"},
      {L"0123456789012345678901234567890123456789", true, L"0123456789012345678901234567..."},
      {L"0123456789012345678901234567890", true, L"0123456789012345678901234567890"},
      {L"0123456789012345678901234567890123456789", false, L"0123456789012345678901234567890123456789"},
      {L"", true, L""},
  };
  for (const auto& c : cases) {
    std::wstring buf = c.in;
    // Both functions edit the buffer in place and return the new length, so truncation has to
    // start from the filtered length, not the buffer's size.
    size_t       n = AtFilterTags(buf.data(), buf.size());
    ASSERT_LE(n, buf.size());
    if (c.truncate)
      n = AtTruncate(buf.data(), n);
    EXPECT_EQ(buf.substr(0, n), std::wstring(c.out)) << std::string(c.in, c.in + wcslen(c.in));
  }
}

TEST(AtMonolog, BubbleGridThreeTails) {
  for (const BubbleCase& c : kBubbleCases) {
    AtQuadVertex v[AT_BUBBLE_VERTICES];
    AtBubbleGrid({c.x0, c.y0, c.x1, c.y1}, c.anchorX, c.positionX, c.boxWidth, v);
    for (uint32_t i = 0; i < AT_BUBBLE_VERTICES; ++i) {
      Near(v[i].x, c.v[i][0], "x");
      Near(v[i].y, c.v[i][1], "y");
      Near(v[i].u, c.v[i][2], "u");
      Near(v[i].v, c.v[i][3], "v");
    }
  }
  uint16_t idx[AT_BUBBLE_INDICES];
  AtBubbleIndices(idx);
  int uses[AT_BUBBLE_VERTICES] = {};
  for (uint16_t i : idx) {
    ASSERT_LT(i, AT_BUBBLE_VERTICES);
    ++uses[i];
  }
  EXPECT_EQ(uses[0], 1);   // a grid corner: one cell, one triangle
  // Two of the four cells have their diagonal through this vertex and add two triangles each, the
  // other two add one: 2 + 2 + 1 + 1.
  EXPECT_EQ(uses[5], 6);   // an inner vertex: four cells
}

}  // namespace
