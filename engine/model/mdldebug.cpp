// Debug views of a model: a second graphics model drawn beside the model's
// own, showing its collision planes (1), collision layers and path
// geosets (2, 3 both), flat path geosets (4), the whole model with its
// vertex vectors (5) or vertex groups (6) in place of its positioned
// geosets, bound cylinders (7, 8), the header's marker cylinder (9) or
// its sound positions (10). The geosets made from the geometry and the
// collision file are kept with the geometry record.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/gr/grmodel.h"
#include "engine/model/mdldebug.h"
#include "engine/model/mdlint.h"
#include "engine/model/mdltex.h"

namespace {

// Turns an instance's view kind into one graphics model. MdlEffectModelRebuild drops the old view
// and calls MdlEffectModelBuild, which collects geosets, materials and colours in a Parts and lets
// Parts::Make create the model. Geosets from the collision file and the vertex data are made on
// first use, guarded by made flags, and stay in the geometry's debug record for later views;
// cylinders and boxes are built anew for each view. The finished view is stored in
// m_grEffectModel, which must be null before a build starts.
constexpr uint32_t VIEW_USER_TAG     = 0xD0000000;
constexpr float    PLANE_EXTENT      = 100000.0f;  // half the side of the square laid on a plane
// Distance in model units by which a corner may lie outside a clipping plane and still count as
// inside, so corners on the plane survive rounding.
constexpr float    PLANE_TOLERANCE   = 0.01f;
constexpr unsigned VIEW_SEGMENTS     = 30;
// Keeps view geosets within reach of 16-bit indices.
constexpr uint32_t MAX_VIEW_VERTICES = 65535;

// A model made of submodels, each geoset with a material and a colour; the
// materials are the view's own handles, released after creation.
struct Parts {
  // The first three lists run in parallel, one entry per submodel, and Make asserts equal lengths.
  // Geosets cached in the geometry record must stay out of own, or Make would release the cache's
  // handles.
  std::vector<HGrGeoset>   geosets;
  std::vector<HGrMaterial> materials;
  std::vector<uint32_t>    colours;
  std::vector<HGrGeoset>   own;  // geosets made for this model only
  void Add(HGrGeoset g, HGrMaterial m, uint32_t colour) {
    geosets.push_back(g);
    materials.push_back(m);
    colours.push_back(colour);
  }
  // Call once per Parts: it releases the materials and own geosets without clearing the lists. The
  // releases also run when no model comes back, so a failed creation leaks nothing.
  HGrModel Make() {
    ASSERTMSG(geosets.size() == materials.size(), "geosets.Count()==materials.Count()");
    ASSERTMSG(geosets.size() == colours.size(), "geosets.Count()==colors.Count()");
    HGrModel m = geosets.empty() ? nullptr
                                 : GrModelCreateSimple((unsigned)geosets.size(), geosets.data(), materials.data(),
                                                       nullptr, colours.data());
    for (HGrMaterial x : materials)
      HandleRelease(x);
    for (HGrGeoset g : own)
      HandleRelease(g);
    return m;
  }
};

// Signed distance scaled by the length of the plane's normal; callers divide by that length to get
// model units.
float Eval(const ModelCollisionPlane& p, const GrPoint3& v) { return p.a * v.x + p.b * v.y + p.c * v.z + p.d; }

// A geoset of positions from a triangle list; null when empty.
HGrGeoset Triangles(const std::vector<GrPoint3>& v, const std::vector<uint16_t>& ix) {
  // An empty list gives null, which callers take as nothing to draw.
  if (ix.empty())
    return nullptr;
  return GrGeosetCreate((unsigned)v.size(), GR_FVF_POSITION, v.data(), (unsigned)ix.size(), ix.data(), 0);
}

}  // namespace

// The first matching test wins, so bit 1 hides the others: flags 5 give green, 0x6000FF00. Exactly
// 12 has to be tested before bits 4 and 8, or it would come out yellow instead of 0x60CF6060.
// Flags 0 give opaque black; flags with none of the low four bits, such as 16, give translucent
// black.
uint32_t MdlDebugLayerColour(uint32_t f) {
  uint32_t a = f ? 96 : 255, r = 0, g = 0, b = 0;
  if (f & 1)
    g = 255;
  else if (f & 2)
    b = 255;
  else if (f == 12)
    r = 207, g = 96, b = 96;
  else if (f & 4)
    r = g = 255;
  else if (f & 8)
    g = b = 255;
  return a << 24 | r << 16 | g << 8 | b;
}

bool MdlDebugPlanePolygon(const ModelCollisionPlane* planes, uint32_t count, uint32_t index,
                          std::vector<GrPoint3>* out) {
  // Cleared first and filled only at the end, so each early return leaves it empty.
  out->clear();
  const ModelCollisionPlane& p = planes[index];
  float                      n2 = p.a * p.a + p.b * p.b + p.c * p.c;
  // The negated comparison also rejects a NaN length, which a plain <= test would let through.
  if (!(n2 > 1e-12f) || !std::isfinite(n2) || !std::isfinite(p.d))
    return false;
  float    inv = 1.0f / sqrtf(n2);
  GrPoint3 n{p.a * inv, p.b * inv, p.c * inv};
  float    dist = p.d * inv;
  // The point of the plane nearest the origin, where the square is centred. For the plane z - 50 =
  // 0, n is (0,0,1), dist is -50 and o is (0,0,50).
  GrPoint3 o{-n.x * dist, -n.y * dist, -n.z * dist};
  // Two tangents: the axis least along the normal crossed with it.
  GrPoint3 axis = fabsf(n.x) < fabsf(n.y) ? (fabsf(n.x) < fabsf(n.z) ? GrPoint3{1, 0, 0} : GrPoint3{0, 0, 1})
                                          : (fabsf(n.y) < fabsf(n.z) ? GrPoint3{0, 1, 0} : GrPoint3{0, 0, 1});
  GrPoint3 u{n.y * axis.z - n.z * axis.y, n.z * axis.x - n.x * axis.z, n.x * axis.y - n.y * axis.x};
  float    ul = sqrtf(u.x * u.x + u.y * u.y + u.z * u.z);
  u           = {u.x / ul, u.y / ul, u.z / ul};
  GrPoint3 w{n.y * u.z - n.z * u.y, n.z * u.x - n.x * u.z, n.x * u.y - n.y * u.x};
  const float e = PLANE_EXTENT;
  std::vector<GrPoint3> poly;
  for (float s : {-1.0f, 1.0f})
    for (float t : {-1.0f, 1.0f}) {
      // Flipping t on the second side gives the corners (-1,-1), (-1,1), (1,1), (1,-1), which
      // follow the outline. Without the flip the edges would cross and the clipping below would
      // work on a bow tie.
      float tt = s < 0 ? t : -t;  // round the square
      poly.push_back({o.x + e * (s * u.x + tt * w.x), o.y + e * (s * u.y + tt * w.y), o.z + e * (s * u.z + tt * w.z)});
    }
  std::vector<GrPoint3> next;
  // Clips the polygon by one plane at a time: each edge contributes its start if that is inside,
  // and the crossing point if its ends lie on different sides. A second copy of the same plane
  // cuts nothing, as all corners are within the tolerance.
  for (uint32_t j = 0; j < count && !poly.empty(); ++j) {
    if (j == index)
      continue;
    const ModelCollisionPlane& q  = planes[j];
    // This is the length of q's normal, not its square; dividing by it turns Eval's result into a
    // distance.
    float                      q2 = sqrtf(q.a * q.a + q.b * q.b + q.c * q.c);
    if (!(q2 > 1e-6f) || !std::isfinite(q2) || !std::isfinite(q.d))
      return false;
    next.clear();
    for (size_t k = 0; k < poly.size(); ++k) {
      const GrPoint3& a  = poly[k];
      const GrPoint3& b  = poly[(k + 1) % poly.size()];
      float           da = Eval(q, a) / q2, db = Eval(q, b) / q2;
      bool            ina = da <= PLANE_TOLERANCE, inb = db <= PLANE_TOLERANCE;
      if (ina)
        next.push_back(a);
      if (ina != inb && fabsf(da - db) > 0) {
        // The fraction of the way from a to b where the distance reaches zero: da = -1 and db = 3
        // give t = 0.25.
        float    t = da / (da - db);
        GrPoint3 r{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
        // The crossing lies on the clipping plane; nearly parallel planes
        // lose that in rounding: the polygon is dropped.
        float tdist = Eval(q, r) / q2;
        if (!(fabsf(tdist) < 1e-2f))
          return false;
        next.push_back(r);
      }
    }
    poly.swap(next);
  }
  if (poly.size() < 3)
    return true;  // clipped away: no polygon, nothing wrong
  *out = std::move(poly);
  return true;
}

namespace {

// Kind 1's geosets: the collision file's plane records, each a layer.
void MakePlaneGeosets(MdlGeometry* g) {
  MdlGeometry::Debug& d = g->debug;
  if (d.planesMade)
    return;
  // Set before the file is opened, so a missing or empty collision file is not tried again for
  // each view.
  d.planesMade = true;
  HFile file   = ModelOpenCollisionFile(g->name.c_str(), nullptr);
  if (!file)
    return;
  CArray<uint8_t>             flags;
  CArray<uint32_t>            counts;
  CArray<ModelCollisionPlane> planes;
  ModelReadCollisionPlanes(file, &flags, &counts, &planes);
  FileClose(file);
  // Planes of all records lie end to end; first is where the current record's planes begin.
  uint32_t              first = 0, dropped = 0;
  std::vector<GrPoint3> poly, verts;
  std::vector<uint16_t> ix;
  for (uint32_t r = 0; r < flags.Count(); ++r) {
    verts.clear();
    ix.clear();
    for (uint32_t i = 0; i < counts[r]; ++i) {
      if (!MdlDebugPlanePolygon(planes.Ptr() + first, counts[r], i, &poly)) {
        ++dropped;
        continue;
      }
      // A polygon that would overflow the 16-bit indices is skipped without being counted as
      // dropped; a smaller one after it may still fit.
      if (poly.size() < 3 || verts.size() + poly.size() > MAX_VIEW_VERTICES)
        continue;
      uint16_t base = (uint16_t)verts.size();
      verts.insert(verts.end(), poly.begin(), poly.end());
      // A fan from the first corner, which works because the clipped square is convex. Four
      // corners give 0 1 2 and 0 2 3, so a box layer of six faces has 24 vertices and 36 indices.
      for (size_t k = 1; k + 1 < poly.size(); ++k) {
        ix.push_back(base);
        ix.push_back((uint16_t)(base + k));
        ix.push_back((uint16_t)(base + k + 1));
      }
    }
    // Must advance even when the record yields no geoset, or the next record would read the wrong
    // planes.
    first += counts[r];
    if (HGrGeoset geo = Triangles(verts, ix)) {
      // Geoset and colour are pushed together, as AddPlaneParts pairs them by index.
      d.planes.push_back(geo);
      d.planeColours.push_back(MdlDebugLayerColour(flags[r]));
    }
  }
  if (dropped)
    LogMsg(1, "Model: %u collision planes of '%S' left out of the view (nearly parallel or not planes)", dropped,
           ModelDisplayName(g->name.c_str()).c_str());
}

// Kinds 2 to 4: the path geosets of the collision file's outline entries.
void MakePathGeosets(MdlGeometry* g) {
  MdlGeometry::Debug& d = g->debug;
  if (d.pathMade)
    return;
  d.pathMade = true;
  HFile file = ModelOpenCollisionFile(g->name.c_str(), nullptr);
  if (!file)
    return;
  CArray<ModelOutlineEntry> e;
  ModelReadCollisionInfo(file, nullptr, nullptr, &e, nullptr);
  FileClose(file);
  // Sets 0 and 1 are upright walls on the ground (plane 0) and on other planes, 2 and 3 the flat
  // ribbons for the same two, and 4 the squares at single points. The first two become path, the
  // rest flat.
  std::vector<GrPoint3> v[5];
  std::vector<uint16_t> ix[5];
  auto quad = [&](unsigned set, const GrPoint3 (&p)[4], const uint16_t (&t)[6]) {
    if (v[set].size() + 4 > MAX_VIEW_VERTICES)
      return;
    uint16_t base = (uint16_t)v[set].size();
    v[set].insert(v[set].end(), p, p + 4);
    for (uint16_t k : t)
      ix[set].push_back((uint16_t)(base + k));
  };
  bool     cut = false;
  uint32_t n   = e.Count();
  // Point records stand alone and take one step. In a run, each record pairs with the next: for A,
  // B, C with the end flag on C, the walk draws AB, then BC, then steps past C.
  for (uint32_t i = 0; i < n;) {
    const ModelOutlineEntry& c = e[i];
    if (c.flags & MODEL_FLAG_COLLISION_POINT) {
      GrPoint3 p[4] = {{c.x - 20, c.y - 20, c.z}, {c.x + 20, c.y - 20, c.z}, {c.x + 20, c.y + 20, c.z},
                       {c.x - 20, c.y + 20, c.z}};
      quad(4, p, {0, 1, 2, 0, 2, 3});
      ++i;
      continue;
    }
    // A segment to the next record; a run without its end flag stops here.
    if (i + 1 >= n || (c.flags & MODEL_FLAG_COLLISION_END)) {
      cut = true;
      break;
    }
    const ModelOutlineEntry& q = e[i + 1];
    GrPoint3 P{c.x, c.y, c.z}, Q{q.x, q.y, q.z};
    bool     ground = c.plane == 0;
    // Ground walls reach 100 below and above the line; the others hang 25 below it.
    float    h = ground ? 100.0f : 25.0f, up = ground ? 100.0f : 0.0f;
    GrPoint3 upright[4] = {{P.x, P.y, P.z - h}, {P.x, P.y, P.z + up}, {Q.x, Q.y, Q.z + up}, {Q.x, Q.y, Q.z - h}};
    quad(ground ? 0 : 1, upright, {0, 1, 2, 0, 2, 3});
    float dx = Q.x - P.x, dy = Q.y - P.y, len = sqrtf(dx * dx + dy * dy);
    // A segment with no horizontal length has no sideways direction, so it gets a wall but no
    // ribbon.
    if (len > 0 && std::isfinite(len)) {
      float    w = ground ? 10.0f : 5.0f;
      // The segment's direction turned by 90 degrees and scaled to half the ribbon's width: dx =
      // 30, dy = 0 on the ground gives (0, 10, 0), a ribbon 20 wide.
      GrPoint3 s{-dy / len * w, dx / len * w, 0};
      GrPoint3 ribbon[4] = {{P.x - s.x, P.y - s.y, P.z}, {P.x + s.x, P.y + s.y, P.z}, {Q.x - s.x, Q.y - s.y, Q.z},
                            {Q.x + s.x, Q.y + s.y, Q.z}};
      // The corners run P-, P+, Q-, Q+ rather than around the outline, hence other indices than
      // the wall's.
      quad(ground ? 2 : 3, ribbon, {0, 1, 2, 1, 2, 3});
    }
    // The end record closes its run and starts no segment, so it is skipped together with c.
    i += (q.flags & MODEL_FLAG_COLLISION_END) ? 2 : 1;
  }
  if (cut)
    LogMsg(1, "Model: a collision outline of '%S' runs on without its end", ModelDisplayName(g->name.c_str()).c_str());
  d.path[0] = Triangles(v[0], ix[0]);
  d.path[1] = Triangles(v[1], ix[1]);
  for (int k = 0; k < 3; ++k)
    d.flat[k] = Triangles(v[2 + k], ix[2 + k]);
}

// Kinds 5 and 6: per positioned geoset its vector lines and its group copy.
void MakeVertexGeosets(MdlGeometry* g) {
  MdlGeometry::Debug& d = g->debug;
  if (d.verticesMade)
    return;
  d.verticesMade = true;
  // Sized to match the geosets, so that VertexView can index them alike; a null entry makes it
  // fall back to the model's own geoset.
  d.lines.assign(g->geosets.size(), nullptr);
  d.groups.assign(g->geosets.size(), nullptr);
  for (size_t i = 0; i < g->geosets.size(); ++i) {
    const MdlGeoset& r   = g->geosets[i];
    uint32_t         fvf = r.grFormat;
    if (!(fvf & GR_FVF_POSITION) || !r.vertexCount)
      continue;
    unsigned       stride = GrFvfGetVertexSize(fvf);
    const uint8_t* src    = r.vertices.data();
    // Vectors: the normal (or straight up), the tangent, the bitangent.
    std::vector<unsigned> offsets;
    // The size of a vertex holding just the components below a flag is that component's offset.
    // ~0u marks a missing normal.
    offsets.push_back((fvf & GR_FVF_NORMAL) ? GrFvfGetVertexSize(fvf & (GR_FVF_NORMAL - 1)) : ~0u);
    if (fvf & GR_FVF_TANGENT)
      offsets.push_back(GrFvfGetVertexSize(fvf & (GR_FVF_TANGENT - 1)));
    if (fvf & GR_FVF_BITANGENT)
      offsets.push_back(GrFvfGetVertexSize(fvf & (GR_FVF_BITANGENT - 1)));
    uint64_t lineVerts = (uint64_t)r.vertexCount * offsets.size() * 2;
    // 65536 vertices still fit, as the highest index is then 65535. A larger geoset gets no lines.
    if (lineVerts <= MAX_VIEW_VERTICES + 1) {
      std::vector<uint8_t>  lv((size_t)lineVerts * stride);
      std::vector<uint16_t> li;
      uint32_t              a = 0;
      for (uint32_t v = 0; v < r.vertexCount; ++v)
        for (unsigned off : offsets) {
          uint8_t* p0 = lv.data() + (size_t)a * stride;
          // Both ends copy the whole vertex, so they keep the same group index; only the second
          // one's position is then moved, by 4 times the vector.
          memcpy(p0, src + (size_t)v * stride, stride);
          memcpy(p0 + stride, p0, stride);
          float pos[3], vec[3] = {0, 0, -1};
          memcpy(pos, p0, 12);
          if (off != ~0u)
            memcpy(vec, p0 + off, 12);
          for (int k = 0; k < 3; ++k)
            pos[k] += 4 * vec[k];
          memcpy(p0 + stride, pos, 12);
          // The third index repeats the second, which collapses the triangle to a line.
          li.insert(li.end(), {(uint16_t)a, (uint16_t)(a + 1), (uint16_t)(a + 1)});
          a += 2;
        }
      d.lines[i] = GrGeosetCreateGrouped((unsigned)lineVerts, fvf, lv.data(), (unsigned)li.size(), li.data(),
                                         (unsigned)r.groups.size(), r.groups.data(), (unsigned)r.boneIndices.size(),
                                         r.boneIndices.data(), 0);
    }
    // The group copy: position, group index and a colour by the group's
    // bone count (1 white, 2 red, 3 green, 4 blue).
    const uint32_t        out    = GR_FVF_POSITION | GR_FVF_GROUP | GR_FVF_DIFFUSE;
    const unsigned        ostr   = GrFvfGetVertexSize(out);
    const unsigned        gOff   = GrFvfGetVertexSize(fvf & (GR_FVF_GROUP - 1));
    std::vector<uint8_t>  cv((size_t)r.vertexCount * ostr);
    for (uint32_t v = 0; v < r.vertexCount; ++v) {
      uint8_t* p     = cv.data() + (size_t)v * ostr;
      uint32_t group = 0;
      memcpy(p, src + (size_t)v * stride, 12);
      // Without a group component the vertex counts as group 0.
      if (fvf & GR_FVF_GROUP)
        memcpy(&group, src + (size_t)v * stride + gOff, 4);
      uint32_t n      = group < r.groups.size() ? r.groups[group] : 0;
      // The shift moves the FF byte down by one channel per extra bone: n = 2 shifts by 8 and
      // gives 0xFFFF0000. n = 1 leaves only alpha, which turns white below. The mask keeps the
      // shift under 32, so n = 5 wraps to white, and n = 0, also used for a group out of range,
      // shifts by 24 and gives blue.
      uint32_t colour = 0xFF000000u | (0xFF000000u >> ((8 * n - 8) & 31));
      if (colour == 0xFF000000u)
        colour = 0xFFFFFFFFu;
      // Offsets 12 and 16 follow from the format in out: three position floats, then the group
      // index, then the colour.
      memcpy(p + 12, &group, 4);
      memcpy(p + 16, &colour, 4);
    }
    d.groups[i] = GrGeosetCreateGrouped(r.vertexCount, out, cv.data(), r.indexCount[0], r.indices[0].data(),
                                        (unsigned)r.groups.size(), r.groups.data(), (unsigned)r.boneIndices.size(),
                                        r.boneIndices.data(), 0);
  }
}

void AddPathParts(MdlGeometry* g, Parts* parts) {
  for (HGrGeoset c : g->collisionGeosets)
    parts->Add(c, MdlMtlView(MDL_MTL_TRANSLUCENT_BLUE), 0xFFFFFFFF);
  MakePathGeosets(g);
  if (g->debug.path[0])
    parts->Add(g->debug.path[0], MdlMtlView(MDL_MTL_TRANSLUCENT_RED), 0xFFFFFFFF);
  if (g->debug.path[1])
    parts->Add(g->debug.path[1], MdlMtlView(MDL_MTL_TRANSLUCENT_GREEN), 0xFFFFFFFF);
}

void AddPlaneParts(MdlGeometry* g, Parts* parts) {
  MakePlaneGeosets(g);
  for (size_t i = 0; i < g->debug.planes.size(); ++i)
    parts->Add(g->debug.planes[i], MdlMtlDebug(), g->debug.planeColours[i]);
}

void AddCylinder(Parts* parts, float radius, float z0, float z1, uint32_t colour, GrPoint2 centre = {0, 0}) {
  if (HGrGeoset c = GrBuildCylinderGeoset(centre, radius, z0, z1, VIEW_SEGMENTS)) {
    // Listed in own so that Make releases this handle once the model has been created.
    parts->own.push_back(c);
    parts->Add(c, MdlMtlDebug(), colour);
  }
}

// A component's material in the instance's opaque set (a handle of the
// caller's), or the fallback.
HGrMaterial InstanceMaterial(CModel* m, const std::vector<uint32_t>& mats, size_t component) {
  // Duplicated because Make releases each material it was given; passing the set's own handle
  // would take it away from the instance.
  if (m->opaqueSet && component < mats.size() && mats[component] < m->opaqueSet->materials.size())
    if (HGrMaterial mat = m->opaqueSet->materials[mats[component]])
      return HandleDuplicate(mat);
  return MdlMtlFallback();
}

// Kinds 5 and 6: the model's geosets, the positioned ones replaced, then
// its other components.
HGrModel VertexView(CModel* m, bool lines) {
  MdlGeometry* g = m->m_geom;
  MakeVertexGeosets(g);
  // The loop indexes both lists with i, so they must match; returning before any part is added
  // leaves no handles to release.
  if (g->grGeosets[0].size() != g->geosets.size())
    return nullptr;
  Parts                 parts;
  std::vector<uint32_t> mats = MdlComponentMaterials(g);
  for (size_t i = 0; i < g->geosets.size(); ++i) {
    HGrGeoset v = lines ? g->debug.lines[i] : g->debug.groups[i];
    if (v) {
      parts.Add(v, lines ? MdlMtlView(MDL_MTL_LINE) : MdlMtlFallback(), 0xFFFFFFFF);
      continue;
    }
    parts.Add(g->grGeosets[0][i], InstanceMaterial(m, mats, i), 0xFFFFFFFF);
  }
  // The instance's clouds, cloths, lightnings and streaks, in the
  // component order of its own model, as they draw there.
  std::vector<HandleRec*> effects(m->clouds.begin(), m->clouds.end());
  effects.insert(effects.end(), m->cloths.begin(), m->cloths.end());
  effects.insert(effects.end(), m->lightnings.begin(), m->lightnings.end());
  effects.insert(effects.end(), m->streaks.begin(), m->streaks.end());
  // Effects follow the geosets in component numbering, so k is offset by their count even where an
  // earlier effect is null.
  for (size_t k = 0; k < effects.size(); ++k)
    if (effects[k])
      parts.Add(effects[k], InstanceMaterial(m, mats, g->geosets.size() + k), 0xFFFFFFFF);
  return parts.Make();
}

}  // namespace

bool MdlEffectModelBuild(CModel* m, uint32_t kind) {
  ASSERTMSG(!m->m_grEffectModel, "!m_grEffectModel");
  MdlGeometry* g = m->m_geom;
  MdlSkeleton* s = m->m_skel;
  if (kind < 1 || kind > 10 || !g || !s)
    return false;
  Parts    parts;
  HGrModel view = nullptr;
  switch (kind) {
    case 1:
      AddPlaneParts(g, &parts);
      break;
    case 2:
      AddPathParts(g, &parts);
      break;
    case 3:
      AddPathParts(g, &parts);
      AddPlaneParts(g, &parts);
      break;
    case 4: {
      MakePathGeosets(g);
      const unsigned mats[3] = {MDL_MTL_RED, MDL_MTL_GREEN, MDL_MTL_WHITE};
      for (int k = 0; k < 3; ++k)
        if (g->debug.flat[k])
          parts.Add(g->debug.flat[k], MdlMtlView(mats[k]), 0xFFFFFFFF);
      break;
    }
    case 5:
    case 6:
      view = VertexView(m, kind == 5);
      // The flag is set only when a view exists, and marks it as one whose submodels match the
      // model's.
      if (view) {
        m->flags |= MDLI_EFFECT_VERTICES;
        // The view starts with the model's shown and hidden geosets (level of
        // detail, visibility tracks); both then switch together.
        if (m->m_grModel) {
          const CIGrModel* model = IGrModelGet(m->m_grModel);
          const unsigned   n     = std::min(model->m_submodelCount, IGrModelGet(view)->m_submodelCount);
          // Pairs submodels by index, which relies on VertexView adding them in the model's order.
          for (unsigned i = 0; i < n; ++i)
            GrModelSetSubmodelFlags(view, i, model->m_submodel[i].enabled);
        }
      }
      break;
    case 7:
    case 8: {
      const MdlCylinder& c = s->cylinders[kind - 7];
      // Negative or NaN heights become 0. The cylinder is laid towards negative z: top 120 and
      // bottom 20 span z from -120 to -20.
      float              t = std::fmax(0.0f, c.top), b = std::fmax(0.0f, c.bottom);
      AddCylinder(&parts, c.radius, -t, -b, 0x80808080);
      break;
    }
    case 9:
      if (g->headerWord28)
        AddCylinder(&parts, 100.0f, -5000.0f, 5000.0f, 0xA8FFFF00);
      break;
    case 10:
      for (const MdlSoundRecord& r : s->sounds) {
        float x = r.x, y = r.y, z = r.z;
        if (HGrGeoset box = GrBuildBox(GrPoint3{x - 5, y - 5, z - 5}, GrPoint3{x + 5, y + 5, z + 5})) {
          parts.own.push_back(box);
          parts.Add(box, MdlMtlDebug(), 0xA80000FF);
        }
        // A zero word stands for a radius of 1080.
        float range = r.word ? (float)r.word : 1080.0f;
        AddCylinder(&parts, range, z - 50, z + 50, 0x7F00FF00, GrPoint2{x, y});
      }
      break;
  }
  // Kinds 5 and 6 fill a Parts of their own inside VertexView, so the one here is empty for them.
  if (!view)
    view = parts.Make();
  else
    parts.Make();
  if (!view) {
    if (kind == 7 || kind == 8)
      LogMsg(2, "Model: no bound view for '%S'", ModelDisplayName(g->name.c_str()).c_str());
    return false;
  }
  m->m_grEffectModel = view;
  m->flags |= MDLI_DIRTY;
  uint32_t id = ExtractArchiveFileId(g->name.c_str());
  GrModelSetUserValue(view, id | VIEW_USER_TAG);
  return true;
}

// Kind 0 returns without touching an existing view. Otherwise the pointer must be nulled before
// the build, which asserts on it and may fail and leave it so. The vertex flag is cleared because
// only kinds 5 and 6 set it again.
void MdlEffectModelRebuild(CModel* m) {
  if (!m->effectKind)
    return;
  HandleRelease(m->m_grEffectModel);
  m->m_grEffectModel = nullptr;
  m->flags &= ~MDLI_EFFECT_VERTICES;
  MdlEffectModelBuild(m, m->effectKind);
}
