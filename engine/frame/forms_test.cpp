/*
 * Checks how form text becomes control positions, by comparing frame rectangles, bindings and log
 * lines with worked-out values. The usual path is to Load text into a profile, create a parent and
 * its children, apply a form by name, then run a layout pass. Rectangles are read only after that
 * pass, because applying a form binds controls and the pass places them. Loaded forms live in
 * shared state beyond the profile, so a test that reuses form names with other contents has to
 * shut the forms down in between.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "base/rtl/str.h"
#include "base/services/profile.h"
#include "engine/frame/frametest.h"

using namespace FrameTest;
using IFrame::Get;

namespace {

// One expected placement: the flag text, the parent's size, and the control's edges measured from
// the parent's x0 and y0 corner.
struct FormCase {
  const wchar_t* flags;
  int            pw, ph;
  float          x0, y0, x1, y1;
};
const FormCase kFormCases[] = {
#include "engine/frame/testdata/form_cases.inc"
};

class Forms : public Fixture {
 protected:
  // The text gets a leading byte order mark, and its length is passed in characters with the mark
  // counted. A failed ASSERT_TRUE leaves only this helper, so the calling test still runs on.
  void Load(const std::wstring& text) {
    std::wstring all = L"\xFEFF" + text;
    HProfile     p   = ProfileCreate();
    ASSERT_TRUE(ProfileAddText(p, (unsigned)all.size(), all.c_str()));
    FrameLoadFormsFromProfile(p);
    HandleClose(p);
  }
  // A parent of the given size at (100, 100) with a named child.
  FrameId Parent(int w, int h) {
    FrameId p = FrameCreate(0, 0, 0, ProcA, 0, nullptr);
    FrameSetRectOrigin(p, FramePoint{100, 100}, FramePoint{(float)w, (float)h});
    return p;
  }
  FrameId Child(FrameId parent, const wchar_t* name, int32_t code = 0) {
    return FrameCreate(parent, 0, code, ProcA, 0, name);
  }
  MathRect Rect(FrameId f) {
    MathRect r;
    FrameGetRect(&r, f);
    return r;
  }
  // The four checks don't stop at the first failure, so one bad placement reports every wrong
  // edge, each tagged with the case text.
  void ExpectRect(FrameId f, float x0, float y0, float x1, float y1, const std::string& what) {
    MathRect r = Rect(f);
    EXPECT_FLOAT_EQ(r.x0, x0) << what;
    EXPECT_FLOAT_EQ(r.y0, y0) << what;
    EXPECT_FLOAT_EQ(r.x1, x1) << what;
    EXPECT_FLOAT_EQ(r.y1, y1) << what;
  }
  void SetUp() override {
    Fixture::SetUp();
    // ScreenRelativeControlsSubtractTheParentOrigin relies on this height when it expects 1080 -
    // 60.
    FrameOnSizeEvent(1920, 1080);
  }
};

// Cuts each wide character to one char, which is enough for the plain letters used in failure
// messages.
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// Every flag set and parent size places the control as the script computes.
TEST_F(Forms, PlacementMatchesTheScript) {
  std::wstring text;
  // All cases go into one profile as sections F0, F1 and so on. They share the design size and
  // control values, so only the flags and the parent size vary.
  for (size_t i = 0; i < sizeof kFormCases / sizeof *kFormCases; ++i)
    text += L"[F" + std::to_wstring(i) + L"]\nDefSize = 400, 300\nctl = 20, 30, 100, 50, \"" + kFormCases[i].flags +
            L"\"\n";
  Load(text);
  for (size_t i = 0; i < sizeof kFormCases / sizeof *kFormCases; ++i) {
    const FormCase& c = kFormCases[i];
    FrameId         p = Parent(c.pw, c.ph);
    // The key is written 'ctl' and the section 'F0', while the frame is named 'Ctl' and the form
    // applied as 'f0', so each case also needs matching that ignores case.
    FrameId         k = Child(p, L"Ctl");
    FrameApplyForm(p, (L"f" + std::to_wstring(i)).c_str());
    FrameLayoutPass();
    MathRect pr = Rect(p);
    ExpectRect(k, pr.x0 + c.x0, pr.y0 + c.y0, pr.x0 + c.x1, pr.y0 + c.y1,
               "flags '" + Narrow(c.flags) + "' parent " + std::to_string(c.pw) + "x" + std::to_string(c.ph));
    FrameDestroy(p);
  }
}

TEST_F(Forms, AnchoredEdgesStretchOrKeepTheirMargin) {
  // The control 'centre' spans 150 to 250 across and 140 to 160 down in a 400 by 300 design. Its
  // midpoint (200, 150) is the design's own centre, so the expected offset is zero.
  Load(L"[Dlg]\nDefSize = 400, 300\nwide = 50, 10, 100, 20, LR\nright = 250, 10, 100, 20, R\n"
       L"centre = 150, 140, 100, 20\n");
  FrameId p = Parent(600, 300), wide = Child(p, L"wide"), right = Child(p, L"right"), centre = Child(p, L"centre");
  FrameId other = Child(p, L"unbound");
  FrameApplyForm(p, L"DLG");
  FrameLayoutPass();
  // In the design the margins are 50 on the left and 400 - 150 = 250 on the right. A 600 wide
  // parent leaves 600 - 50 - 250 = 300.
  EXPECT_FLOAT_EQ(Rect(wide).x1 - Rect(wide).x0, 300);
  EXPECT_FLOAT_EQ(Rect(right).x1 - Rect(right).x0, 100);
  EXPECT_FLOAT_EQ(Rect(p).x1 - Rect(right).x1, 400 - 350);  // the right margin stays
  // The centred control keeps its centre's offset from the parent's centre.
  EXPECT_FLOAT_EQ((Rect(centre).x0 + Rect(centre).x1) / 2 - (Rect(p).x0 + Rect(p).x1) / 2, 0);
  EXPECT_EQ(Get(other)->form.m_ctlSpec, -1);
  // Growing the parent keeps it centred on both axes.
  FrameSetRectOrigin(p, FramePoint{100, 100}, FramePoint{800, 500});
  FrameLayoutPass();
  EXPECT_FLOAT_EQ((Rect(centre).x0 + Rect(centre).x1) / 2, 100 + 400);
  EXPECT_FLOAT_EQ((Rect(centre).y0 + Rect(centre).y1) / 2, 100 + 250);
}

// Two names whose hashes collide, found by search (names differ other than by case).
std::pair<std::wstring, std::wstring> Collision() {
  // Maps each hash to the first name that gave it. emplace leaves an existing entry alone, so on a
  // repeat it->second is the earlier name, and the pair comes back in search order.
  std::unordered_map<uint32_t, std::wstring> seen;
  for (uint32_t n = 0;; ++n) {
    std::wstring name = L"F";
    // Writes n in base 26, lowest digit first: 0 gives 'F', 1 gives 'Fb' and 26 gives 'Fab'. The
    // last digit is never zero, so different numbers give different names.
    for (uint32_t v = n; v; v /= 26)
      name += (wchar_t)(L'a' + v % 26);
    auto [it, added] = seen.emplace(StrHash(name.c_str()), name);
    if (!added)
      return {it->second, name};
  }
}

TEST_F(Forms, CollidingNamesKeepTheFirstAndAreLogged) {
  auto [first, second] = Collision();
  // The capture has to exist before Load, since collisions are reported while loading.
  LogCapture log;
  Load(L"[" + first + L"]\nDefSize = 10, 10\na = 1, 2, 3, 4, LT\n[" + second + L"]\nDefSize = 10, 10\nb = 5, 6, 7, 8, LT\n" +
       L"[Keys]\nDefSize = 10, 10\n" + first + L" = 1, 1, 1, 1, LT\n" + second + L" = 2, 2, 2, 2, LT\n");
  EXPECT_EQ(log.Count((L"Form '" + second + L"' hashes to same value as an existing form.").c_str()), 1u);
  EXPECT_EQ(log.Count((L"Control key '" + second + L"' in form 'Keys' hashes to the same value").c_str()), 1u);
  FrameId p = Parent(10, 10), a = Child(p, L"a"), b = Child(p, L"b");
  FrameApplyForm(p, second.c_str());  // the same hash: the first form
  // Control 'a' belongs to the first form and 'b' to the rejected one, so only 'a' gets a control
  // index; -1 means unbound.
  EXPECT_GE(Get(a)->form.m_ctlSpec, 0);
  EXPECT_EQ(Get(b)->form.m_ctlSpec, -1);
  FrameId q = Parent(10, 10), k1 = Child(q, first.c_str());
  FrameApplyForm(q, L"Keys");
  FrameLayoutPass();
  EXPECT_FLOAT_EQ(Rect(k1).x0 - Rect(q).x0, 1);  // the first key's control entry
}

TEST_F(Forms, MissingDesignSizeWarnsPerAxis) {
  LogCapture log;
  // A lone L leaves the vertical axis unanchored, and that axis needs the design height. LR needs
  // the design width to work out the right margin, while LT and S need neither.
  Load(L"[NoSize]\nleft = 0, 0, 10, 10, L\ntopleft = 0, 0, 10, 10, LT\nscreen = 0, 0, 10, 10, S\nboth = 0, 0, 10, 10, LR\n");
  EXPECT_EQ(log.Count(L"Control 'left' in form 'NoSize' requires a non-zero 'DefSize' width value"), 0u);
  EXPECT_EQ(log.Count(L"Control 'left' in form 'NoSize' requires a non-zero 'DefSize' height value"), 1u);
  EXPECT_EQ(log.Count(L"'topleft'"), 0u);
  EXPECT_EQ(log.Count(L"'screen'"), 0u);
  EXPECT_EQ(log.Count(L"Control 'both' in form 'NoSize' requires a non-zero 'DefSize' width value"), 1u);
}

TEST_F(Forms, OutOfRangeValuesClampWithALogLine) {
  LogCapture log;
  Load(L"[Big]\nDefSize = 70000, 300\nctl = -40000, 5, 70000, 20, LT, 70000, 3\n");
  FrameId p = Parent(600, 300), c = Child(p, L"ctl");
  FrameApplyForm(p, L"Big");
  int32_t design[2], size[2], minSize[2];
  IFrame::FormDesignSize(Get(p), design);
  IFrame::FormControlSize(Get(c), 600, 300, size);
  IFrame::FormMinSize(Get(c), minSize);
  EXPECT_EQ(design[0], 65535);
  EXPECT_EQ(size[0], 65535);
  EXPECT_EQ(minSize[0], 65535);
  EXPECT_EQ(minSize[1], 3);
  int32_t pos[2];
  // With the parent's origin at zero and a left anchor, pos[0] is the stored x itself, so the
  // clamp from -40000 shows directly.
  ASSERT_TRUE(IFrame::FormControlPos(Get(c), 0, 0, 600, 300, 10, 10, pos));
  EXPECT_EQ(pos[0], -32768);
  // One value is out of range in DefSize and three in the control line: x, width and minimum
  // width.
  EXPECT_EQ(log.Count(L"in form 'Big' out of range"), 4u);
  EXPECT_EQ(log.Count(L"'DefSize' in form 'Big'"), 1u);
  EXPECT_EQ(log.Count(L"'ctl' in form 'Big'"), 3u);
}

TEST_F(Forms, UnknownFormsAndMissingFilesChangeNothing) {
  LogCapture log;
  FrameLoadForms(L"no such forms.ini");
  EXPECT_EQ(log.Count(L"Frame: Failed to load form file no such forms.ini"), 1u);
  FrameId p = Parent(100, 100), c = Child(p, L"ctl");
  FrameApplyForm(p, L"Nothing");
  EXPECT_FALSE(Get(p)->form.hasForm);
  EXPECT_EQ(Get(c)->form.m_ctlSpec, -1);
}

// Damaged form files: what is readable loads, and each fault is logged with
// the file and the line; a file that reads empty loads nothing and says so.
TEST_F(Forms, DamagedFilesAreLoggedWithTheFileAndTheLine) {
  struct Case {
    const char*    text;
    // What FrameLoadForms must return. A damaged file still counts as loaded if something in it
    // could be read.
    bool           loaded;
    const wchar_t* logged;  // null: nothing but loading
    const wchar_t* form;    // a form that must exist
  };
  const Case cases[] = {
      {"[A]\r\nDefSize = 100, 100\r\nc = 1, 2, 3, 4, LT, 0, 0\r\n", true, nullptr, L"A"},
      {"[A]\r\nDefSize = 100, 100\r\nc = 1, 2, 3, 4, LT, 0, 0\r\n[B]\r\nDefSize = 10", true,
       L"forms_test_damaged.ini is cut off inside line 5: 'DefSize = 10'", L"A"},
      {"[A]\nDefSize = 100, 100\nc = 1, 2\n", true,
       L"forms_test_damaged.ini, form 'A': control line 'c = 1, 2' has 2 of its 4 place values", L"A"},
      {"[A]\nDefSize = 100, 100\nc = 1, 2, 3\n[B]\nd = 5, 6, 7, 8\n", true,
       L"form 'A': control line 'c = 1, 2, 3' has 3 of its 4 place values", L"B"},
      {"", false, L"Failed to load form file", nullptr},
  };
  const char* path = "forms_test_damaged.ini";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Binary mode keeps the line endings exactly as the case spells them.
    FILE* f = fopen(path, "wb");
    ASSERT_TRUE(f);
    fwrite(c.text, 1, strlen(c.text), f);
    fclose(f);
    // The first definition of a name wins, so form 'A' from the case before would otherwise hide a
    // failed load here.
    IFrame::FormShutdown();
    LogCapture log;
    EXPECT_EQ(FrameLoadForms(L"forms_test_damaged.ini"), c.loaded);
    // Counts every frame message, so a fault that logs a second, different line fails too.
    size_t frameLines = log.Count(L"Frame: ");
    if (c.logged) {
      EXPECT_EQ(log.Count(c.logged), 1u);
      EXPECT_EQ(frameLines, 1u);
    } else {
      EXPECT_EQ(frameLines, 0u);
    }
    if (c.form)
      EXPECT_TRUE(FrameFormExists(c.form));
    // No case defines 'Z', which shows that the existence check can also answer no.
    EXPECT_FALSE(FrameFormExists(L"Z"));
  }
  remove(path);
  // A form that was not loaded is reported once when applied.
  LogCapture log;
  FrameId p = Parent(100, 100);
  FrameApplyForm(p, L"Missing");
  FrameApplyForm(p, L"Missing");
  EXPECT_EQ(log.Count(L"Frame: Form 'Missing' is not loaded"), 1u);
}

TEST_F(Forms, CodeDefinedFormsBindChildCodesAndAreDefinedOnce) {
  // The child has no name, so its code 7 is the only thing the definition can bind to.
  FrameId                p = Parent(600, 300), c = Child(p, nullptr, 7);
  const uint32_t         design[2] = {400, 300};
  const FrameFormControl ctl[]     = {{7, 10, 20, 100, 50, FRAME_FORM_LEFT | FRAME_FORM_TOP, 0, 0}};
  FrameDefineForm(p, L"ByCode", design, 1, ctl);
  FrameLayoutPass();
  EXPECT_FLOAT_EQ(Rect(c).x0 - Rect(p).x0, 10);
  // y grows upwards, so a distance from the top is taken between the two y1 edges.
  EXPECT_FLOAT_EQ(Rect(p).y1 - Rect(c).y1, 20);
  // A second definition of the name applies the first.
  const FrameFormControl moved[] = {{7, 90, 90, 10, 10, FRAME_FORM_LEFT | FRAME_FORM_TOP, 0, 0}};
  FrameId                q       = Parent(600, 300), d = Child(q, nullptr, 7);
  FrameDefineForm(q, L"bycode", design, 1, moved);
  FrameLayoutPass();
  // The first definition gives 10 and 100; the second would have given 90 and 10.
  EXPECT_FLOAT_EQ(Rect(d).x0 - Rect(q).x0, 10);
  EXPECT_FLOAT_EQ(Rect(d).x1 - Rect(d).x0, 100);
}

TEST_F(Forms, ScreenRelativeControlsSubtractTheParentOrigin) {
  // The parent's origin is (100, 100), so a control at x = 50 lies outside it, which a
  // parent-relative placement could not give.
  Load(L"[Scr]\nDefSize = 1920, 1080\nctl = 50, 60, 100, 40, LTS\n");
  FrameId p = Parent(600, 300), c = Child(p, L"ctl");
  FrameApplyForm(p, L"Scr");
  FrameLayoutPass();
  // The control sits at (50, 60) from the screen's top-left corner.
  EXPECT_FLOAT_EQ(Rect(c).x0, 50);
  EXPECT_FLOAT_EQ(Rect(c).y1, 1080 - 60);
}

}  // namespace
