// The props chunk's expanded form read into a set: header, props (tag 0),
// collision points (1), plane owners (2), portal points (3), ids (4),
// texture names (6, optional) and end (255). Every count is checked against
// its field in 64 bits, every placement for values the models and the
// partition accept; a chunk that fails is refused whole.
#include <cmath>
#include <cwctype>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/map/chunkreader.h"
#include "engine/map/props/propsint.h"

// Builds a prop set by moving one reader through the chunk from field to field, in fixed order.
// Field cuts out a reader for each field's content, and the Read functions fill the set from it.
// Props come first because ids and texture names refer to them by position, and the string pack is
// indexed before that because records name their models by string number. The first failure logs
// its reason and skips the remaining steps, and PropsCreateFromData then destroys the partly
// filled set.
void PropsStringPack::Index(const wchar_t* pack) {
  strings.clear();
  if (!pack)
    return;
  // Strings are numbered from 0 in pack order and an empty string ends the pack: a, b and the
  // closing zero give 0 for a and 1 for b.
  for (const wchar_t* s = pack; *s; s += wcslen(s) + 1)
    strings.push_back(s);
}

namespace {

bool Fail(const char* what) {
  LogMsg(2, "Props: the props chunk is refused: %s", what);
  return false;
}

// The next expanded field with the tag; r then covers its content and
// *next is the position after it.
bool Field(MapChunkReader* c, uint32_t tag, MapChunkReader* r) {
  uint32_t bytes;
  if (!MsChunkRead(MAP_STAGE_BLOAT, &c->at, c->end, tag, &bytes))
    return false;
  *r = MapChunkReader{c->at, c->at + bytes};
  // Skips the whole field, so content that the field's own reader leaves unread does not shift the
  // next one.
  c->at += bytes;
  return true;
}

bool Finite(const GrPoint3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool Point3(MapChunkReader* r, GrPoint3* p) { return r->F32(&p->x) && r->F32(&p->y) && r->F32(&p->z); }

// Adds the props in record order, so that a prop's position in the set is the index used by the
// ids and texture names.
bool ReadProps(MapChunkReader* c, Props* props, const PropsStringPack& pack) {
  MapChunkReader r;
  uint16_t       count;
  if (!Field(c, 0, &r) || !r.U16(&count))
    return Fail("no props field");
  props->props.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t name;
    GrPoint3 position, up, forward;
    float    scale, radius;
    uint8_t  flags = 0, n = 0;
    if (r.Left() < PROPS_BLOAT_RECORD)
      return Fail("a short prop record");
    // The length check above covers these 48 bytes (2 + 9 x 4 + 4 + 4 + 1 + 1), so the single
    // reads need no check.
    r.U16(&name), Point3(&r, &position), Point3(&r, &up), Point3(&r, &forward), r.F32(&scale), r.F32(&radius);
    r.U8(&flags), r.U8(&n);
    const wchar_t* file = pack.Get(name);
    if (!file)
      return Fail("a model name that names no string");
    // The models and the partition assert on these.
    if (!Finite(position) || !Finite(up) || !Finite(forward) || !std::isfinite(radius) || radius < 0)
      return Fail("a placement that is not finite");
    // The range is tested as a negation because NaN fails both comparisons and must be refused
    // too.
    if (!(scale > 0 && scale < PROPS_SCALE_MAX))
      return Fail("a scale of 0, 10,000 or more, or not finite");
    IProps::Prop* prop = PropsAddProp(props, i, file, position, forward, up, scale, radius, flags);
    if (n) {
      if (r.Left() < 8u * n)
        return Fail("a prop's outline points past the field");
      prop->pointCount = n;
      // The prop keeps a position in the shared point array, and each point is reached through
      // that array and the position.
      prop->firstPoint = PropsAllocPoints(props, n);
      for (uint32_t k = 0; k < n; ++k) {
        GrPoint2& p = props->points[prop->firstPoint + k];
        r.F32(&p.x), r.F32(&p.y);
      }
    }
  }
  return true;
}

// Reads a field made of a 32-bit count and records of fixed size: three collision points need 3 x
// 24 = 72 bytes after the count. The reader may ignore the results of its reads because the size
// is checked first.
template <class T, class Read>
bool ReadCounted(MapChunkReader* c, uint32_t tag, uint32_t recordBytes, bool keep, std::vector<T>* out, Read read) {
  MapChunkReader r;
  uint32_t       count;
  if (!Field(c, tag, &r) || !r.U32(&count))
    return Fail("no collision points, plane owners or portal points field");
  if ((uint64_t)count * recordBytes > r.Left())
    return Fail("collision points, plane owners or portal points past their field");
  // Stands after the checks, so a damaged field is refused even when its content is not wanted.
  if (!keep)
    return true;
  out->resize(count);
  for (T& v : *out)
    read(&r, &v);
  return true;
}

bool ReadIds(MapChunkReader* c, Props* props) {
  MapChunkReader r;
  uint16_t       count;
  if (!Field(c, 4, &r) || !r.U16(&count))
    return Fail("no ids field");
  if (!count)
    return true;
  if (r.Left() < 4u * count)
    return Fail("ids past their field");
  // Sized once, before the props take pointers to the entries below; resizing it later would leave
  // those pointers dangling.
  props->ids.resize(count);
  for (IProps::IdEntry& e : props->ids) {
    uint16_t id = 0, index = 0;
    r.U16(&id), r.U16(&index);
    e = {id, index};
    if (index >= props->props.size())
      return Fail("an id of no prop");
  }
  for (uint32_t k = 0; k < count; ++k) {
    const IProps::IdEntry& e = props->ids[k];
    props->idHash.emplace(e.id, k);  // a repeated id finds its first prop
    IProps::Prop* prop = props->props[e.index];
    // If two entries name the same prop, it keeps the later one, while both ids find it through
    // the hash.
    prop->id           = &e;
    if (!(prop->flags & PROP_NO_ID_FLAG))
      prop->flags |= PROP_HAS_ID;
  }
  return true;
}

bool ReadTextures(MapChunkReader* c, Props* props, const PropsStringPack& pack) {
  // Looks at the tag without moving the reader, so a chunk without this field goes on to the end
  // field.
  if (!c->Left() || *c->at != 6)
    return true;
  MapChunkReader r;
  uint8_t        zero;
  uint16_t       count;
  if (!Field(c, 6, &r) || !r.U8(&zero) || zero != 0 || !r.U16(&count))
    return Fail("a texture names field that does not start with 0");
  for (uint32_t k = 0; k < count; ++k) {
    uint16_t index, name;
    if (!r.U16(&index) || !r.U16(&name))
      return Fail("texture names past their field");
    if (index >= props->props.size())
      return Fail("a texture name of no prop");
    const wchar_t* s = pack.Get(name);
    // Unlike an unknown model name, an unknown texture name does not refuse the chunk.
    props->props[index]->texture = s ? s : L"";
  }
  return true;
}

}  // namespace

// Returns a set that the caller must destroy, or null if the chunk is refused. The data pointer
// must not be null. keepPoints decides only whether tags 1 to 3 are stored.
Props* PropsCreateFromData(const MathRect& mapRect, uint32_t dataLength, const void* data, const wchar_t* stringPack,
                           bool keepPoints) {
  ASSERTMSG(data, "data");
  Props*          props = PropsCreate(mapRect);
  PropsStringPack pack;
  pack.Index(stringPack);
  MapChunkReader c{(const uint8_t*)data, (const uint8_t*)data + dataLength};
  uint32_t       magic;
  uint8_t        version;
  MapChunkReader end;
  bool           ok = c.U32(&magic) && c.U8(&version) && magic == PROPS_MAGIC &&
            (version == PROPS_VERSION || version == PROPS_VERSION_ALT);
  if (!ok)
    Fail("not a props chunk of version 17 or 18");
  ok = ok && ReadProps(&c, props, pack);
  // 24 bytes are three floats, two 32-bit and two 16-bit numbers; the size passed here must match
  // what the lambda reads.
  ok = ok && ReadCounted(&c, 1, 24, keepPoints, &props->collision, [](MapChunkReader* r, PropCollisionPoint* p) {
         r->F32(&p->x), r->F32(&p->y), r->F32(&p->z), r->U32(&p->plane), r->U32(&p->flags), r->U16(&p->portal),
             r->U16(&p->otherPlane);
       });
  ok = ok && ReadCounted(&c, 2, 2, keepPoints, &props->planeOwners, [](MapChunkReader* r, uint16_t* v) { r->U16(v); });
  ok = ok && ReadCounted(&c, 3, 8, keepPoints, &props->portalPoints,
                         [](MapChunkReader* r, GrPoint2* p) { r->F32(&p->x), r->F32(&p->y); });
  ok = ok && ReadIds(&c, props) && ReadTextures(&c, props, pack);
  // Requires the end field, so a chunk cut off after its last content is refused; bytes after that
  // field are not looked at.
  if (ok && !Field(&c, 255, &end))
    ok = Fail("no end field");
  if (!ok) {
    PropsDestroy(props);
    return nullptr;
  }
  return props;
}
