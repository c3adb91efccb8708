// The icon caches against an OrderedDict model of each cache on a random
// trace (testdata/gen_uiicon_trace.py), refused server indices, the overlay
// users, and the composition of icon cells, on the frame system's graphics
// doubles with the item client, composites and skill icon files doubled
// (testing/icon_doubles.cpp).
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "ov/const/const.h"
#include "ov/ui/testing/icon_doubles.h"
#include "ov/ui/testing/uilogs.h"
#include "ov/ui/uiicon.h"
#include "ov/ui/uitest.h"

namespace {

#include "ov/ui/testdata/uiicon_trace.inc"

namespace D = IconDoubles;

size_t Logged(const char* part) { return UiLogs::Count(part); }

std::vector<uint32_t> s_iconChanged;
int ListenerProc(const FrameMsgHdr* hdr, void* data, void*) {
  // The id is copied, since the data points at the sender's own variable, which ends with the
  // call.
  if (hdr->msgId == UI_MSG_ITEM_ICON_CHANGED)
    s_iconChanged.push_back(*static_cast<const uint32_t*>(data));
  return 0;
}

std::vector<uint32_t> Keys(uint32_t cache) {
  // One place more than the largest capacity, 65 in all, so a cache holding too many entries shows
  // up in the count instead of being cut to fit.
  std::vector<uint32_t> keys(UI_ICON_SKILL_CAPACITY + 1);
  keys.resize(UiIconGetCache(cache)->Keys(keys.data(), (uint32_t)keys.size()));
  return keys;
}

std::wstring FileName(uint32_t fileId) {
  wchar_t name[3];
  FileIdToName(fileId, name);
  return name;
}

// Textures are told apart by serial; 0 stands for no texture.
unsigned Serial(HGrTexture texture) { return texture ? GrDouble::Texture(texture).serial : 0; }

class IconTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    D::Reset();
    s_iconChanged.clear();
    UiLogs::Start();
    // Counted before the test loads anything; TearDown expects the same number again, so a test
    // must close each reference it was given.
    m_textures = GrDouble::Live("texture");
    m_listener = FrameCreate(0, 0, 0, ListenerProc, 0, nullptr);
    FrameRegisterMessage(m_listener, UI_MSG_ITEM_ICON_CHANGED);
  }
  void TearDown() override {
    // One call ends one user, so a test may leave at most one open. With two left, the caches
    // would stay filled and the checks below fail.
    UiIconShutdown();
    for (uint32_t c = 0; c < UI_ICON_CACHES; ++c)
      EXPECT_EQ(0u, UiIconGetCache(c)->Count());
    EXPECT_EQ(m_textures, GrDouble::Live("texture"));  // every icon released
    FrameDestroy(m_listener);
    UiLogs::Stop();
    UiFixture::TearDown();
  }
  static void Close(HGrTexture texture) {
    // A failed ASSERT here leaves only this helper; the test itself goes on.
    ASSERT_TRUE(texture);
    HandleClose(texture);
  }
  unsigned m_textures = 0;
  FrameId  m_listener = 0;
};

TEST_F(IconTest, FourCachesFollowTheirLruModelOnARandomTrace) {
  // Indexed by the step's op, so it must follow the order of the TRACE_* values. Forget,
  // invalidate and shutdown steps watch the item cache.
  const uint32_t cacheOf[] = {UI_ICON_CACHE_ITEM, UI_ICON_CACHE_PVP,  UI_ICON_CACHE_UNLOCK, UI_ICON_CACHE_SKILL,
                              UI_ICON_CACHE_ITEM, UI_ICON_CACHE_ITEM, UI_ICON_CACHE_ITEM};
  size_t order = 0, broadcasts = 0;
  uint32_t itemMisses = 0, skillMisses = 0, firstItemEviction = 0, firstSkillEviction = 0;
  for (size_t i = 0; i < sizeof(kIconTrace) / sizeof(kIconTrace[0]); ++i) {
    const IconTraceStep& s = kIconTrace[i];
    SCOPED_TRACE("step " + std::to_string(i));
    const uint32_t        cache  = cacheOf[s.op];
    // Keys and load count are taken before the step, so that its effect can be told from the
    // difference.
    std::vector<uint32_t> before = Keys(cache);
    const size_t          loads  = D::Calls().size();
    switch (s.op) {
      case TRACE_ITEM: Close(UiIconGetItemTexture(s.a)); break;
      case TRACE_PVP: Close(UiIconGetPvpItemTexture(s.a, s.b)); break;
      case TRACE_UNLOCK: Close(UiIconGetUnlockTexture(s.a)); break;
      // This lookup lends the cache's own reference, so unlike the three above it is not closed.
      case TRACE_SKILL: EXPECT_TRUE(UiIconCacheGet(UiIconGetCache(UI_ICON_CACHE_SKILL), s.a)); break;
      case TRACE_FORGET: UiIconForgetItem(s.a); break;
      case TRACE_INVALIDATE:
        UiIconInvalidateItem(s.a);
        ++broadcasts;
        // Checked straight after the call: the listener must have run before UiIconInvalidateItem
        // returns.
        ASSERT_EQ(broadcasts, s_iconChanged.size());
        EXPECT_EQ(s.a, s_iconChanged.back());
        break;
      case TRACE_SHUTDOWN: UiIconShutdown(); break;
    }
    ASSERT_EQ(broadcasts, s_iconChanged.size());  // only invalidation broadcasts
    std::vector<uint32_t> after = Keys(cache);
    if (s.op <= TRACE_SKILL) {
      // A miss loads once; a hit loads nothing.
      ASSERT_EQ(s.hit ? loads : loads + 1, D::Calls().size());
      const uint32_t key = s.op == TRACE_PVP ? CUiIconCache::PairKey(s.a, s.b) : s.a;
      ASSERT_EQ(key, after.at(0));  // the key asked is the most recent
      if (!s.hit && s.op == TRACE_ITEM) {
        // Misses are counted up to the first eviction. It falls on capacity plus one only if no
        // entry was dropped from that cache earlier in the trace.
        ++itemMisses;
        if (s.evicted && !firstItemEviction)
          firstItemEviction = itemMisses;
      }
      if (!s.hit && s.op == TRACE_SKILL) {
        ++skillMisses;
        if (s.evicted && !firstSkillEviction)
          firstSkillEviction = skillMisses;
      }
    } else if (s.op != TRACE_SHUTDOWN) {
      ASSERT_EQ(loads, D::Calls().size());
      // For a forget or invalidate step, hit means that the key was cached before, and then it
      // must be listed exactly once.
      ASSERT_EQ(s.hit != 0, std::count(before.begin(), before.end(), s.a) == 1);
    }
    // The key dropped, if any.
    std::set<uint32_t> gone(before.begin(), before.end());
    // What remains is the keys listed before the step but not after it. A key added by the step
    // plays no part.
    for (uint32_t k : after)
      gone.erase(k);
    if (s.op == TRACE_SHUTDOWN) {
      for (uint32_t c = 0; c < UI_ICON_CACHES; ++c)
        ASSERT_EQ(0u, UiIconGetCache(c)->Count());
    } else if (s.op >= TRACE_FORGET) {
      // A drop takes its own key and no other; a key that was not cached takes nothing.
      ASSERT_EQ(s.hit ? std::set<uint32_t>{s.a} : std::set<uint32_t>{}, gone);
    } else {
      // An evicted value of 0 means that the step had room, which works because 0 is never a valid
      // key.
      ASSERT_EQ(s.evicted ? std::set<uint32_t>{s.evicted} : std::set<uint32_t>{}, gone);
    }
    ASSERT_EQ(s.count, UiIconGetCache(cache)->Count());
    ASSERT_EQ(s.count, after.size());
    // The full order of all four caches is compared at chosen steps only. The list must be sorted
    // by steps, a count of steps done, hence i + 1.
    for (; order < sizeof(kIconTraceOrders) / sizeof(kIconTraceOrders[0]) && kIconTraceOrders[order].steps == i + 1;
         ++order) {
      const IconTraceOrder& o = kIconTraceOrders[order];
      for (uint32_t c = 0; c < UI_ICON_CACHES; ++c)
        ASSERT_EQ(std::vector<uint32_t>(o.keys[c], o.keys[c] + o.count[c]), Keys(c)) << "cache " << c;
    }
  }
  // Every recorded order must have been reached; one out of sequence or past the end of the trace
  // would otherwise go unchecked.
  EXPECT_EQ(sizeof(kIconTraceOrders) / sizeof(kIconTraceOrders[0]), order);
  // The first eviction comes with the 55th item and the 65th skill.
  EXPECT_EQ(55u, firstItemEviction);
  // Capacities are 54 and 64, so the miss after a full cache is the first to evict.
  EXPECT_EQ(65u, firstSkillEviction);
}

TEST_F(IconTest, PvpColoursHoldEntriesOfTheirOwnAndTheRowsLoadTheIcons) {
  const ConstItemPvpItem& row = *ConstItemPvpGetItem(17);
  HGrTexture plain = UiIconGetPvpItemTexture(17, 0);
  // 0x154 is 340. Shifted keys keep the pairs apart: 17 with 0x154 gives 0x110154, 18 with 0 gives
  // 0x120000.
  HGrTexture dyed  = UiIconGetPvpItemTexture(17, 0x154);
  // 18 x 340 + 0 is 17 x 340 + 0x154: keys of index x 340 + colour collide.
  HGrTexture next = UiIconGetPvpItemTexture(18, 0);
  EXPECT_EQ(3u, UiIconGetCache(UI_ICON_CACHE_PVP)->Count());
  EXPECT_EQ(3u, (std::set<unsigned>{Serial(plain), Serial(dyed), Serial(next)}).size());
  char expect[96];
  std::snprintf(expect, sizeof(expect), "ui %u %x 154 %u", row.item, row.packed | 0x20000000u, row.small);
  ASSERT_EQ(3u, D::Calls().size());
  // The second call is the dyed one. Its colour must arrive unchanged, next to the flags with the
  // PvP bit added and the row's small value.
  EXPECT_EQ(expect, D::Calls()[1]);
  // 389 is the last unlock index; 390 is refused in the next test.
  const ConstItemPvpUnlock& unlock = *ConstItemPvpGetUnlock(389);
  Close(UiIconGetUnlockTexture(389));
  std::snprintf(expect, sizeof(expect), "ui %u %x 0 0", unlock.item, unlock.packed | 0x20000000u);
  EXPECT_EQ(expect, D::Calls().back());
  Close(UiIconGetItemTexture(0x12345));
  // 0x12345 is 74565. The expected call holds that number plus 7000, its low 16 bits (0x2345) and
  // its low byte (0x45, or 69).
  EXPECT_EQ("ui 81565 100 2345 69", D::Calls().back());
  // Held until here, so that the three serials belong to textures alive together.
  for (HGrTexture t : {plain, dyed, next})
    HandleClose(t);
}

TEST_F(IconTest, ServerIndicesBeyondTheTablesAndUnknownItemsGiveNoIconAndAreLogged) {
  // Item 77 is a plain non-zero id, so only the item client's answer can refuse it.
  D::UnknownItems().insert(77);
  struct {
    const char* what;
    // The lambdas capture nothing and so convert to plain function pointers.
    HGrTexture (*get)();
    const char* log;
  } cases[] = {
      {"PvP item 340", [] { return UiIconGetPvpItemTexture(340, 0); }, "PvP item 340"},
      {"PvP colour", [] { return UiIconGetPvpItemTexture(5, 0x10000); }, "colour 0x10000"},
      {"unlock 390", [] { return UiIconGetUnlockTexture(390); }, "unlock 390"},
      {"unknown item", [] { return UiIconGetItemTexture(77); }, "item 77"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.get());
    EXPECT_EQ(1u, Logged(c.log));
  }
  // The refusals come before any load, and the empty caches below show that they left no entry
  // either.
  EXPECT_TRUE(D::Calls().empty());
  for (uint32_t c = 0; c < UI_ICON_CACHES; ++c)
    EXPECT_EQ(0u, UiIconGetCache(c)->Count());
  // The skill cache alone refuses them too.
  EXPECT_FALSE(UiIconCacheGet(UiIconGetCache(UI_ICON_CACHE_SKILL), SKILLS + 5));
  // SKILLS is 3433, so SKILLS + 5 is 3438. The message comes from the skill cache's own LoadIcon,
  // as no getter stands before it.
  EXPECT_EQ(1u, Logged("skill 3438 is beyond the table"));
  EXPECT_TRUE(D::Calls().empty());
  // A composite without a picture is cached like any other icon.
  D::NullTextures() = true;
  EXPECT_FALSE(UiIconGetItemTexture(5));
  EXPECT_FALSE(UiIconGetItemTexture(5));
  // The second request finds the entry with its null texture, so the failed load is not repeated.
  EXPECT_EQ(1u, D::Calls().size());
}

TEST_F(IconTest, OverlappingWindowsShareTheOverlaysUntilTheLastShutdown) {
  HFrameImageList overlays = UiIconCreateSkillOverlays();  // the creation window
  ASSERT_TRUE(overlays);
  Close(UiIconGetItemTexture(9));
  EXPECT_EQ(overlays, UiIconCreateSkillOverlays());  // the game view, before the window ends
  // Users go from two to one, so the overlays and the cached item stay.
  UiIconShutdown();                                   // the window ends
  EXPECT_EQ(1u, UiIconGetCache(UI_ICON_CACHE_ITEM)->Count());
  FramePoint dims, pos;
  // Taking an image from the list shows that it still exists; the material is the test's to close.
  HandleClose(FrameImageListGetImage(overlays, UI_ICON_OVERLAY_ELITE, &dims, &pos));  // still alive
  UiIconShutdown();  // the game view ends
  EXPECT_EQ(0u, UiIconGetCache(UI_ICON_CACHE_ITEM)->Count());
  // The next window makes them again; the caches hold their full capacity.
  HFrameImageList again = UiIconCreateSkillOverlays();
  ASSERT_TRUE(again);
  // 55 items go through a cache of 54, so the last one evicts the first and the count stays at 54.
  for (uint32_t item = 1; item <= UI_ICON_ITEM_CAPACITY + 1; ++item)
    Close(UiIconGetItemTexture(item));
  EXPECT_EQ(UI_ICON_ITEM_CAPACITY, UiIconGetCache(UI_ICON_CACHE_ITEM)->Count());
  // TearDown then calls UiIconShutdown without users, which takes the releasing path once more.
  UiIconShutdown();
}

// The UI's end releases every cached icon while users are left (the static
// caches would otherwise release their textures after the graphics layer).
TEST_F(IconTest, TheUisEndReleasesEveryIconWhateverUsersAreLeft) {
  ASSERT_TRUE(UiIconCreateSkillOverlays());
  // With two users, a single UiIconShutdown would only count down and keep the icon.
  ASSERT_TRUE(UiIconCreateSkillOverlays());
  Close(UiIconGetItemTexture(9));
  ASSERT_EQ(1u, UiIconGetCache(UI_ICON_CACHE_ITEM)->Count());
  UiIconReleaseAll();
  EXPECT_EQ(0u, UiIconGetCache(UI_ICON_CACHE_ITEM)->Count());
  // Nothing is left to release twice: a later window starts afresh.
  ASSERT_TRUE(UiIconCreateSkillOverlays());
  // The count restarted at zero, so this one call matches the one window made above.
  UiIconShutdown();
}

// A blit into a cell: its source ("overlay", "icon", "special" or "other"),
// the source position and the layer.
struct CellBlit {
  std::string source;
  int         x, y, layer;
  // Needed to compare whole vectors of blits; the stream operator below lets a failure print them.
  bool        operator==(const CellBlit& o) const {
    return source == o.source && x == o.x && y == o.y && layer == o.layer;
  }
};
std::ostream& operator<<(std::ostream& os, const CellBlit& b) {
  return os << "{" << b.source << " " << b.x << "," << b.y << " L" << b.layer << "}";
}

TEST_F(IconTest, SkillAndFileCellsComposeIconOverlaysAndMarks) {
  uint32_t plain = 0, elite = 0, noIcon = 0;
  for (uint32_t s = 1; s < SKILLS && (!plain || !elite || !noIcon); ++s) {
    // Elite skills go to elite, the first other skill to plain and the next one to noIcon. Each
    // variable keeps its first find, and the loop ends once all three are set.
    uint32_t& found = (ConstSkillGet(s)->flags & SKILLFLAG_ELITE) ? elite : plain ? noIcon : plain;
    found           = found ? found : s;
  }
  ASSERT_TRUE(plain && elite && noIcon);
  // Marked before any cell is drawn, since a cached icon would hide the missing file.
  D::NoIconSkills().insert(noIcon);
  // This user stays until TearDown, so the overlay art keeps the serial read below for all cases.
  HFrameImageList overlays = UiIconCreateSkillOverlays();
  FramePoint      dims, pos;
  HGrMaterial     art       = FrameImageListGetImage(overlays, 0, &dims, &pos);
  const unsigned  artSerial = GrDouble::Texture(GrDouble::Material(art).textures[0]).serial;
  EXPECT_EQ(FileName(UI_ICON_OVERLAY_FILE), GrDouble::Texture(GrDouble::Material(art).textures[0]).file);
  HandleClose(art);

  // Four cells a row: image 3 starts at 168,0 and image 4 at 0,56. Overlays are expected in layer
  // 1.
  auto overlay = [](int image) { return CellBlit{"overlay", image % 4 * 56, image / 4 * 56, 1}; };
  // A skill icon is read from 4,4, the offset UiIconSetSkillImage passes. "other" covers textures
  // the test has no serial for: a loaded file or the composed copy of a dimmed cell.
  const CellBlit icon = {"icon", 4, 4, 0}, other = {"other", 0, 0, 0};
  struct Case {
    const char*           what;
    uint32_t              skill, flags, listFlags;
    const wchar_t*        file;
    std::vector<CellBlit> blits;  // layer 0's, then layer 1's
  } cases[] = {
      {"plain skill", plain, 0, 0, nullptr, {icon, overlay(0)}},
      {"elite skill", elite, 0, UI_ICON_LIST_DXT1, nullptr, {icon, overlay(0), overlay(2)}},
      {"no skill", 0, 0, 0, nullptr, {overlay(1)}},
      {"marks", 0, UI_ICON_CELL_MARK_A | UI_ICON_CELL_MARK_B, 0, nullptr, {overlay(1), overlay(4), overlay(3)}},
      {"special", plain, UI_ICON_CELL_SPECIAL, 0, nullptr, {{"special", 0, 0, 0}, overlay(0)}},
      {"beyond the table", SKILLS, 0, 0, nullptr, {overlay(0)}},
      {"no icon file", noIcon, 0, 0, nullptr, {overlay(0)}},
      {"dimmed", plain, UI_ICON_CELL_DIMMED, 0, nullptr, {icon, other, overlay(0)}},
      {"file", 0, 0, 0, L"cell.tga", {other, overlay(0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HFrameImageList list  = UiIconCreateImageList(c.listFlags);
    uint32_t        image = FrameImageListAllocImage(list);
    if (c.file)
      UiIconSetFileImage(list, image, c.file);
    else
      UiIconSetSkillImage(list, image, c.skill, c.flags);
    unsigned iconSerial = 0, specialSerial = 0;
    // Asked after the cell is composed, so it finds the entry the cell made. Ids beyond the table
    // are left out: the cache would log them a second time and break the count at the end.
    if (c.skill && c.skill < SKILLS)
      iconSerial = Serial(UiIconCacheGet(UiIconGetCache(UI_ICON_CACHE_SKILL), c.skill));
    if (c.flags & UI_ICON_CELL_SPECIAL) {
      // Relies on a second load of the same file giving the same serial as the texture the module
      // holds.
      HGrTexture special = GrTextureLoad(FileName(UI_ICON_SPECIAL_FILE).c_str(), 0);
      specialSerial      = Serial(special);
      HandleClose(special);
    }
    HGrMaterial                   material = FrameImageListGetImage(list, image, &dims, &pos);
    const GrDouble::MaterialInfo& info     = GrDouble::Material(material);
    std::vector<CellBlit>         seen;
    // The material holds the pages written (layer 0 in the list's format,
    // layer 1 in ARGB 8888), in layer order.
    for (CIGrTexture* texture : info.textures) {
      const GrDouble::TextureInfo& page  = GrDouble::Texture(texture);
      // The format is enough to tell the layer: layer 1 is ARGB 8888 in both kinds of list, layer
      // 0 in neither.
      const int                    layer = page.format == GR_FORMAT_ARGB_8888 ? 1 : 0;
      if (!layer) {
        EXPECT_EQ(c.listFlags ? GR_FORMAT_DXT1 : GR_FORMAT_DXTL, page.format);
      }
      for (const GrDouble::BlitInfo& b : page.blits) {
        const char* source = b.source == artSerial       ? "overlay"
                             : b.source == iconSerial    ? "icon"
                             : b.source == specialSerial ? "special"
                                                         : "other";
        seen.push_back({source, (int)b.sourceRect.x0, (int)b.sourceRect.y0, layer});
      }
    }
    // Blits are grouped by page, not by time. A dimmed cell draws icon, frame and composed copy in
    // that order, but is listed as icon, copy, frame.
    EXPECT_EQ(c.blits, seen);
    EXPECT_EQ(0x3E2u, info.materialFlags);
    HandleClose(material);
    HandleClose(list);
  }
  EXPECT_EQ(1u, Logged("skill 3433 is beyond the table"));
  // The cell and the test's own lookup both ask for this skill. One message shows that the second
  // request found the cached null.
  EXPECT_EQ(1u, Logged(("skill " + std::to_string(noIcon) + " has no icon").c_str()));
  EXPECT_EQ(1u, GrDouble::TextureLoads(L"cell.tga"));
}

}  // namespace
