// The finest ground cover drawn in clusters: one texture atlas of every
// level-0 model's texture (packed by a power-of-two split tree), one cluster
// model record per level-0 name, and one instanced graphics model per 4 x 4
// block of level-0 cells.
#include <algorithm>
#include <cmath>
#include <cwctype>
#include <deque>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/map/zones/zoneset.h"

namespace IZones {

namespace {

constexpr uint32_t CLASS_COUNT = 17;  // 8 x 8 .. 2,048 x 2,048

// Each class has twice the area of the one below, the width doubling first: class 11 is 512 x 256,
// class 12 is 512 x 512.
uint32_t ClassWidth(uint32_t k) { return 8u << ((k + 1) >> 1); }
uint32_t ClassHeight(uint32_t k) { return 8u << (k >> 1); }

bool PowerOfTwo(uint32_t v) { return v && !(v & (v - 1)); }

uint32_t Log2(uint32_t v) {
  uint32_t l = 0;
  while (v >>= 1)
    ++l;
  return l;
}

std::wstring Lower(const std::wstring& s) {
  std::wstring out(s);
  for (wchar_t& c : out)
    c = (wchar_t)std::towlower((wint_t)c);
  return out;
}

// A white, opaque DXT3 texture of the size, for a model without cluster data.
HGrTexture WhiteTexture(uint32_t w, uint32_t h) {
  void*    image  = GrImageAlloc(GR_FORMAT_DXT3, GrDims{w, h}, 1, nullptr);
  uint8_t* p      = (uint8_t*)((void**)image)[0];
  // A DXT3 block is 16 bytes for 4 x 4 texels, so 8 x 8 takes 4 blocks.
  const uint32_t blocks = std::max(w / 4, 1u) * std::max(h / 4, 1u);
  for (uint32_t b = 0; b < blocks; ++b, p += 16) {
    memset(p, 0xFF, 12);  // alpha opaque, both colours white
    // Index 0 for all 16 texels selects the first colour.
    memset(p + 12, 0, 4);
  }
  HGrTexture t = GrTextureCreate(image, GR_FORMAT_DXT3, GrDims{w, h}, 1, GR_TEXTURE_BLIT_SOURCE | GR_TEXTURE_FORCE_MIP_LEVELS);
  GrImageFree(image);
  return t;
}

// The placeholder quad: position, normal, one texture coordinate set.
HGrGeoset PlaceholderQuad() {
  struct Vertex {
    float p[3], n[3], uv[2];
  };
  // The quad is 32 units wide and runs from z 0 to z -32. ClusterBuild negates the third component
  // of its rows, so an upright prop gets a quad that rises from its position.
  static const Vertex   v[4] = {{{-16, 0, 0}, {0, 0, -1}, {0, 1}},
                                {{-16, 0, -32}, {0, 0, -1}, {0, 0}},
                                {{16, 0, 0}, {0, 0, -1}, {1, 1}},
                                {{16, 0, -32}, {0, 0, -1}, {1, 0}}};
  static const uint16_t i[6] = {0, 1, 2, 2, 1, 3};
  return GrGeosetCreate(4, 0x105, v, 6, i, 0);
}

// `by` goes through uint32_t first. A negative value would otherwise be sign-extended over the
// half that holds `bx`, and blocks such as (0, -4) and (4, -4) would share a key.
uint64_t BlockKey(int32_t bx, int32_t by) { return (uint64_t)(uint32_t)bx << 32 | (uint32_t)by; }

}  // namespace

// Accepts squares and 2:1 widths from 8 to 512. Whatever else comes in gets class 0, the same as a
// real 8 x 8, so callers can't tell the two apart.
uint32_t TextureClass(uint32_t w, uint32_t h) {
  if (!PowerOfTwo(w) || !PowerOfTwo(h) || w < 8 || h < 8 || w > 512 || h > 512 || w < h || w > 2 * h)
    return 0;
  // 8 x 8 is 2^6 texels and becomes class 0; 512 x 256 is 2^17 and becomes class 11.
  return Log2(w * h) - 6;
}

// Counts the tree nodes needed per class from the bottom up, picks the smallest root that holds
// them, then hands out the leaves from the top down. Offsets keep the order of `sizes`. An empty
// list gives a 2,048 x 2,048 atlas without offsets.
AtlasPack PackAtlas(const std::vector<std::pair<uint32_t, uint32_t>>& sizes) {
  AtlasPack out;
  out.offsets.assign(sizes.size(), {0, 0});
  uint32_t count[CLASS_COUNT] = {};
  std::vector<uint32_t> cls(sizes.size());
  for (size_t i = 0; i < sizes.size(); ++i)
    ++count[cls[i] = TextureClass(sizes[i].first, sizes[i].second)];
  // Two nodes of one class fit in one of the next, and an odd one still needs a whole parent.
  // Seventeen of class 12 need 9, 5, 3 and then 2 nodes at class 16, one more than there is room
  // for.
  for (uint32_t k = 0; k + 1 < CLASS_COUNT; ++k)
    count[k + 1] += (count[k] + 1) / 2;
  if (count[CLASS_COUNT - 1] >= 2) {
    LogMsg(2, "Maximum groundcover texture budget exceeded");
    out.overBudget = true;
    out.width = out.height = 2048;
    return out;
  }
  uint32_t root = CLASS_COUNT - 1;
  // Step down while a single node of the class below holds everything. Two textures of class 12
  // give count 2 there and 1 at class 13, so the root stays at 13, 1,024 x 512.
  while (root > 0 && count[root - 1] == 1)
    --root;
  out.width  = ClassWidth(root);
  out.height = ClassHeight(root);
  std::vector<uint32_t> order(sizes.size());
  for (uint32_t i = 0; i < order.size(); ++i)
    order[i] = i;
  // Largest class first, then highest index. The index fits the low 16 bits because a budget that
  // passed holds at most 65,536 textures, the number of 8 x 8 tiles in 2,048 x 2,048.
  std::sort(order.begin(), order.end(),
            [&](uint32_t a, uint32_t b) { return (cls[a] << 16 | a) > (cls[b] << 16 | b); });
  // Top-down, a class at a time: larger leaves take the larger textures.
  struct Node {
    uint32_t k, x, y;
  };
  uint32_t          left[CLASS_COUNT];
  std::copy(count, count + CLASS_COUNT, left);
  std::deque<Node>  queue{{root, 0, 0}};
  size_t            next = 0;
  while (!queue.empty()) {
    const Node n = queue.front();
    queue.pop_front();
    uint32_t children = 0;
    // `left` holds the nodes of each class not yet placed. A node splits only while the class
    // below still needs some, and one that gets no child is a leaf for one texture.
    for (uint32_t c = 0; c < 2 && n.k > 0 && left[n.k - 1] > 0; ++c, ++children) {
      --left[n.k - 1];
      Node child{n.k - 1, n.x, n.y};
      if (c == 1) {
        // Odd classes are twice as wide as high and split across x, even ones are square and split
        // across y. The second child of class 13 starts at x + 512.
        if (n.k & 1)
          child.x += ClassWidth(n.k) / 2;
        else
          child.y += ClassHeight(n.k) / 2;
      }
      queue.push_back(child);
    }
    // The queue yields classes in descending order, the same order as the sorted textures, so each
    // leaf meets a texture of its own class. The bound matters for an empty list, where the root
    // itself is a leaf.
    if (!children && next < order.size())
      out.offsets[order[next++]] = {n.x, n.y};
  }
  return out;
}

// Reads the reference counts, so the zones must have taken their definitions before this runs. It
// overwrites the atlas, material and cluster models without releasing them; call ClustersRelease
// first if the map holds any.
void ClustersBuildAtlas(ZoneSet* set) {
  ZoneMap& m = set->map;
  // The level-0 names of the definitions in use, in id order, each once.
  std::vector<std::wstring> names;
  std::vector<std::wstring> keys;
  for (uint32_t id = 1; id < set->data.defs.Slots(); ++id) {
    const ZoneDef* d = set->data.defs.Find(id);
    if (!d || !d->refCount)
      continue;
    for (const ZoneLayer& y : d->layers) {
      if (y.level)
        continue;
      for (uint32_t i = 0; i < y.modelCount; ++i) {
        const std::wstring& n = d->names[y.firstModel + i];
        std::wstring        k = Lower(n);
        // Names are compared in lower case, but the first spelling met is the one kept for
        // loading.
        if (std::find(keys.begin(), keys.end(), k) == keys.end()) {
          keys.push_back(k);
          names.push_back(n);
        }
      }
    }
  }
  // Record 0 stays empty because index 0 means "no cluster"; the first name gets index 1.
  m.clusterModels.assign(names.size() + 1, ClusterModel{});
  m.clusterIndex.clear();
  for (uint32_t i = 0; i < names.size(); ++i)
    m.clusterIndex[keys[i]] = i + 1;
  if (names.empty())
    return;
  const uint32_t n = (uint32_t)names.size();
  std::vector<const wchar_t*> ptrs(n);
  std::vector<uint32_t>       w(n, 8), h(n, 8);
  for (uint32_t i = 0; i < n; ++i) {
    ptrs[i] = names[i].c_str();
    if (const ZoneModel* zm = set->data.FindModel(ptrs[i])) {
      w[i] = zm->width, h[i] = zm->height;
    } else {
      LogMsg(1, "Zones: level-0 model %ls is not in the model list; its texture counts as 8 x 8", ptrs[i]);
    }
  }
  std::vector<HGrGeoset>  geosets(n);
  std::vector<uint32_t>   texIndex(n), flags(n);
  // Room for up to n loaded textures and a placeholder for each of n names.
  std::vector<HGrTexture> textures(n + n);
  uint32_t                texCount = 0;
  GetClusterInfo(n, ptrs.data(), geosets.data(), &texCount, texIndex.data(), textures.data(), flags.data());
  ASSERT(texCount <= n);
  for (uint32_t i = 0; i < n; ++i) {
    if (geosets[i])
      continue;
    // No cluster data: the white quad, its own placeholder texture.
    geosets[i]            = PlaceholderQuad();
    textures[texCount]    = WhiteTexture(w[i], h[i]);
    // Placeholders are appended after the loaded textures, so indices already given out stay
    // valid.
    texIndex[i]           = texCount++;
  }
  std::vector<std::pair<uint32_t, uint32_t>> sizes(texCount, {8, 8});
  for (uint32_t i = 0; i < n; ++i) {
    ASSERTMSG(texIndex[i] < texCount, "texIndex[index] < texCount");
    // Names may share a texture; the last of them sets the size it is packed with.
    sizes[texIndex[i]] = {w[i], h[i]};
  }
  const AtlasPack pack = PackAtlas(sizes);
  m.atlasWidth = pack.width, m.atlasHeight = pack.height;
  m.atlas = GrTextureCreateEmpty(GR_FORMAT_DXT3, GrDims{pack.width, pack.height}, 1, GR_TEXTURE_FORCE_MIP_LEVELS);
  for (uint32_t t = 0; t < texCount; ++t) {
    if (!textures[t])
      continue;
    if (m.atlas)
      GrTextureBltAll(m.atlas, GrPoint2{(float)pack.offsets[t].first, (float)pack.offsets[t].second}, textures[t],
                      0);
    // The atlas has its copy by now, and the source goes even when no atlas could be made.
    HandleRelease(textures[t]);
  }
  for (uint32_t i = 0; i < n; ++i) {
    ClusterModel& r = m.clusterModels[i + 1];
    r.geoset        = geosets[i];
    const auto off  = pack.offsets[texIndex[i]];
    // Scale, zero and offset that map the model's own 0..1 coordinates into its tile. A texture
    // 512 wide at x 512 in an atlas of 1,024 gives u x 0.5 + 0.5.
    r.u[0] = (float)w[i] / (float)pack.width, r.u[1] = 0, r.u[2] = (float)off.first / (float)pack.width;
    r.v[0] = 0, r.v[1] = (float)h[i] / (float)pack.height, r.v[2] = (float)off.second / (float)pack.height;
    r.flags = flags[i];
  }
  // The plain material: the atlas in one layer (operation 7).
  const unsigned op = 7;
  if (m.atlas)
    m.clusterMaterial = GrMaterialCreate(1, &m.atlas, &op, nullptr, nullptr, nullptr, 0x10080, 10);
}

uint32_t ClusterIndexOf(const ZoneMap& map, const std::wstring& name) {
  const auto it = map.clusterIndex.find(Lower(name));
  return it == map.clusterIndex.end() ? 0 : it->second;
}

// Collects the props of the 4 x 4 cells from (bx, by) that have a cluster model, and returns false
// if there are none. The pointers lead into the cells' own storage, so use them before the cells
// change.
bool ClusterGather(const ZoneMap& map, int32_t bx, int32_t by, std::vector<const ZoneProp*>* props) {
  props->clear();
  ZoneLevel& lv = const_cast<ZoneLevel&>(map.levels[0]);
  for (int32_t y = by; y < by + 4; ++y) {
    for (int32_t x = bx; x < bx + 4; ++x) {
      const uint32_t* word = CellWord(&lv, x, y);
      if (!word || !CellCount(*word))
        continue;
      const ZoneProp* p = CellProps(&map, *word);
      // Index 0 has no cluster model. The upper bound also turns away every index once
      // ClustersRelease has emptied the table.
      for (uint32_t i = 0; i < CellCount(*word); ++i)
        if (p[i].cluster && p[i].cluster < map.clusterModels.size())
          props->push_back(&p[i]);
    }
  }
  return !props->empty();
}

void ClusterRelease(ZoneMap* map, int32_t bx, int32_t by) {
  auto it = map->clusters.find(BlockKey(bx, by));
  if (it == map->clusters.end())
    return;
  if (it->second.model)
    HandleRelease(it->second.model);
  map->clusters.erase(it);
  map->propsInvalid = true;
}

// Releases the old cluster first, so a rebuild doesn't leak its model and a block that lost its
// last prop ends up with no entry.
void ClusterBuild(ZoneMap* map, int32_t bx, int32_t by) {
  ClusterRelease(map, bx, by);
  std::vector<const ZoneProp*> props;
  if (!ClusterGather(*map, bx, by, &props) || !map->clusterMaterial)
    return;
  const size_t       n = props.size();
  std::vector<float> xw(4 * n), yw(4 * n), zw(4 * n), xt(3 * n), yt(3 * n);
  std::vector<HGrGeoset> geosets(n);
  float sumZ = 0;
  for (size_t i = 0; i < n; ++i) {
    const ZoneProp& p = *props[i];
    const float*    f = p.forward;
    const float*    u = p.up;
    // The side vector, forward x up.
    const float     s[3] = {f[1] * u[2] - f[2] * u[1], f[2] * u[0] - f[0] * u[2], f[0] * u[1] - f[1] * u[0]};
    // One row per world axis, with the position in the fourth column. Up (0, 0, 1) gives the z row
    // (0, 0, -1, position z).
    const float     rows[3][4] = {{-s[0], s[1], -s[2], p.position[0]},
                                  {-f[0], f[1], -f[2], p.position[1]},
                                  {-u[0], u[1], -u[2], p.position[2]}};
    std::copy(rows[0], rows[0] + 4, &xw[4 * i]);
    std::copy(rows[1], rows[1] + 4, &yw[4 * i]);
    std::copy(rows[2], rows[2] + 4, &zw[4 * i]);
    const ClusterModel& r = map->clusterModels[p.cluster];
    std::copy(r.u, r.u + 3, &xt[3 * i]);
    std::copy(r.v, r.v + 3, &yt[3 * i]);
    geosets[i] = r.geoset;
    sumZ += p.position[2];
  }
  ZoneCluster& c = map->clusters[BlockKey(bx, by)];
  // A cell is 96 units wide, so a block spans 384 and its centre lies 192 from its corner: bx -4
  // gives -192.
  c.centre[0]    = (float)bx * 96 + 192;
  c.centre[1]    = (float)by * 96 + 192;
  // n is above 0 here, as ClusterGather returned true.
  c.z            = sumZ / (float)n;
  c.model        = GrModelCreate((unsigned)n, geosets.data(), map->clusterMaterial,
                                 reinterpret_cast<const float(*)[4]>(xw.data()),
                                 reinterpret_cast<const float(*)[4]>(yw.data()),
                                 reinterpret_cast<const float(*)[4]>(zw.data()),
                                 reinterpret_cast<const float(*)[3]>(xt.data()),
                                 reinterpret_cast<const float(*)[3]>(yt.data()), 0);
  // The entry stays in the map even without a model, which is why both release functions test for
  // null.
  if (c.model)
    GrModelSetSortKey(c.model, 8);
  c.opacity         = 255;
  map->propsInvalid = true;
}

void ClustersForRect(ZoneMap* map, const int32_t rect[4], bool build) {
  // The blocks the rectangle touches (block corners are multiples of 4).
  auto down = [](int32_t v) { return v & ~3; };
  // The rectangle's upper edges are exclusive. {3, 3, 7, 7} touches blocks 0 and 4 on both axes,
  // four in all.
  for (int32_t by = down(rect[1]); by < rect[3]; by += 4)
    for (int32_t bx = down(rect[0]); bx < rect[2]; bx += 4)
      build ? ClusterBuild(map, bx, by) : ClusterRelease(map, bx, by);
}

// Releases the instanced models before the geosets, material and atlas they were made from. The
// handles are cleared, so a second call finds nothing to release.
void ClustersRelease(ZoneMap* map) {
  for (auto& [key, c] : map->clusters)
    if (c.model)
      HandleRelease(c.model);
  map->clusters.clear();
  for (ClusterModel& r : map->clusterModels)
    if (r.geoset)
      HandleRelease(r.geoset);
  map->clusterModels.clear();
  if (map->clusterMaterial)
    HandleRelease(map->clusterMaterial);
  if (map->atlas)
    HandleRelease(map->atlas);
  map->clusterMaterial = nullptr;
  map->atlas           = nullptr;
  map->propsInvalid    = true;
}

}  // namespace IZones
