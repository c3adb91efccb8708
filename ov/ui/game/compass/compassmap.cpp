// The compass's shared drawing helpers, its face and its map disc.
#include <cmath>
#include <cstring>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/img/img.h"
#include "engine/map/map.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/game/compass/compassint.h"

namespace {

// Turns picture files into textures, materials and models, and moves those models through their
// world and texture transforms. A failed load travels down as null: material, quad, placement and
// release all accept it, so a part without its pictures simply has no model. Layout places a model
// in the frame, while Update changes only texture transforms, so the face and the disc stand still
// as their pictures turn. The disc also feeds the centre to its map buffer and makes a new texture
// when the buffer reports a change.
enum : uint32_t {
  FACE_RING = 143016, FACE_DIRECTION = 143015, FACE_GLASS = 143017,
  DEFAULT_PICTURE = 9153,
  MAP_TEXTURE_FLAGS = 16,
};

const wchar_t* ChunkFile(uint32_t world, uint32_t x, uint32_t y) {
  return ConstWorldMapFindChunkFile(world, ConstWorldTile{x, y});
}

// The name may fill all three characters without a terminator, so the length is bounded by wcsnlen
// and the wstring supplies the final zero.
std::wstring FileName(uint32_t id) {
  wchar_t name[3];
  FileIdToName(id, name);
  return std::wstring(name, name + wcsnlen(name, 3));
}

}  // namespace

HGrTexture CompassLoadTexture(uint32_t fileId, uint32_t flags) {
  const std::wstring name = FileName(fileId);
  return GrTextureLoad(name.c_str(), flags);
}

HGrMaterial CompassMaterial(HGrTexture texture, unsigned op, uint32_t layerFlags, uint32_t materialFlags,
                            unsigned sortOrder, bool textureTransform) {
  if (!texture)
    return nullptr;
  // -1 leaves the layer without a texture transform; 0 ties it to the slot that
  // CompassTexTransform writes.
  const int32_t transform = textureTransform ? 0 : -1;
  return GrMaterialCreate(1, &texture, &op, &layerFlags, nullptr, &transform, materialFlags, sortOrder);
}

HGrModel CompassQuad(HGrMaterial material, bool centred, unsigned mapping) {
  if (!material)
    return nullptr;
  // A centred quad scales and turns about the point it is placed at; the other one grows from that
  // point as its corner.
  const MathRect r = centred ? MathRect{-0.5f, -0.5f, 0.5f, 0.5f} : MathRect{0, 0, 1, 1};
  HGrModel       m = GrBuildQuad(r, 0, mapping, material);
  if (m)
    GrModelSetSortKey(m, COMPASS_SORT_KEY);
  return m;
}

void CompassPlaceModel(HGrModel model, float x, float y, float scale, float angle) {
  if (!model)
    return;
  GrTransformPush(GR_TRANSFORM_WORLD);
  // Starting from identity keeps whatever the caller has on the world stack out of the model.
  GrTransformIdentity(GR_TRANSFORM_WORLD);
  GrTransformTranslate(GR_TRANSFORM_WORLD, GrPoint3{x, y, 0});
  // Scale comes after the translation so that it acts on the model alone: with x 10 and scale 200,
  // the model point (1, 0) lands at 210, not at 2,200.
  GrTransformScaleUniform(GR_TRANSFORM_WORLD, scale);
  if (angle != 0)
    GrTransformRotate(GR_TRANSFORM_WORLD, angle, GrPoint3{0, 0, -1});
  GrModelSetTransform(model, 0);
  GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

void CompassTexTransform(HGrModel model, unsigned slot, const float row0[4], const float row1[4], float scale) {
  if (!model)
    return;
  static const float kRow2[4] = {0, 0, 1, 0};
  GrTransformPush(GR_TRANSFORM_TEXTURE);
  GrTransformIdentity(GR_TRANSFORM_TEXTURE);
  GrTransformMultiply(GR_TRANSFORM_TEXTURE, row0, row1, kRow2);
  // The scale acts on the incoming coordinates before the rows do, so the offsets in the rows'
  // last column stay unscaled.
  GrTransformScaleUniform(GR_TRANSFORM_TEXTURE, scale);
  GrModelSetTextureTransform(model, slot);
  GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
}

void CompassRelease(void* handle) {
  if (handle)
    HandleRelease(static_cast<HandleRec*>(handle));
}

// The handle is cleared so that a second release does nothing; the pointer itself must not be
// null.
void CompassReleaseModel(HGrModel* model) {
  CompassRelease(*model);
  *model = nullptr;
}

float CompassMinSide(const MathRect& r) { return std::fmin(r.x1 - r.x0, r.y1 - r.y0); }

// ---- the face ----

CCompassFace::CCompassFace() {
  HGrTexture textures[3] = {CompassLoadTexture(FACE_RING, 0x10), CompassLoadTexture(FACE_DIRECTION, 0x10),
                            CompassLoadTexture(FACE_GLASS, 0x10)};
  const unsigned ops[3]        = {7, 7, 14};
  const uint32_t layerFlags[3] = {0x980, 0x980, 0x100980};
  // The direction layer turns (texture transform 0); ring and glass stay.
  const int32_t transforms[3] = {1, 0, 1};
  // All three layers are needed for the material; with one missing the face has no model, and
  // Layout and Update do nothing.
  if (textures[0] && textures[1] && textures[2]) {
    HGrMaterial material = GrMaterialCreate(3, textures, ops, layerFlags, nullptr, transforms, 0x3E0, 15);
    m_model = CompassQuad(material, false, 0);
    // The local material and texture handles are given up here and below; only the model stays
    // owned by the face.
    CompassRelease(material);
  }
  for (HGrTexture t : textures)
    CompassRelease(t);
}

CCompassFace::~CCompassFace() { CompassReleaseModel(&m_model); }

void CCompassFace::Layout(const MathRect& rect) {
  m_rect = rect;
  // Only the width sets the size, so the face is drawn square from the corner (x0, y0).
  CompassPlaceModel(m_model, rect.x0, rect.y0, rect.x1 - rect.x0, 0);
  // Ring and glass share slot 1, which is written only here, so Layout must run before the face is
  // drawn. An input of -1..1 becomes 0..1, with the second axis flipped.
  const float fixed0[4] = {1, 0, 0, 0.5f}, fixed1[4] = {0, -1, 0, 0.5f};
  CompassTexTransform(m_model, 1, fixed0, fixed1, 0.5f);
}

void CCompassFace::Update(const CompassView& v) {
  // For the direction (0, 1) these rows equal the fixed ones in Layout, so the direction layer
  // then lines up with the ring.
  const float row0[4] = {v.dy, v.dx, 0, 0.5f}, row1[4] = {v.dx, -v.dy, 0, 0.5f};
  CompassTexTransform(m_model, 0, row0, row1, 0.5f);
}

// ---- the map disc ----

CCompassMapPart::CCompassMapPart() {
  // The disc is plain black until Update has its first map texture.
  HGrMaterial black = GrMaterialCreateFromColor(0xFF000000);
  if (black) {
    m_disc = GrBuildDisc(GrPoint3{0, 0, 0}, kCompassRadius, 16, 0, black);
    if (m_disc)
      GrModelSetSortKey(m_disc, COMPASS_SORT_KEY);
    CompassRelease(black);
  }
  m_world = MissionCliGetWorld();
}

CCompassMapPart::~CCompassMapPart() {
  CompassReleaseModel(&m_disc);
  CompassRelease(m_texture);
}

void CCompassMapPart::Layout(const MathRect& rect) {
  m_rect = rect;
  // Centre and shorter side keep the disc round in an oblong rectangle: 300 by 200 at the origin
  // gives centre (150, 100) and scale 200.
  CompassPlaceModel(m_disc, (rect.x0 + rect.x1) / 2, (rect.y0 + rect.y1) / 2, CompassMinSide(rect), 0);
}

void CCompassMapPart::Update(const CompassView& v) {
  // Runs once, at the first update; the map rectangle and the mission read here stay in use for
  // the life of the part.
  if (!m_setup) {
    m_setup = true;
    CCompassMapBuffer::Source s;
    MapGetRect(&s.map);
    m_map   = s.map;
    s.world = m_world;
    const uint32_t mission = MissionCliGetMissionId();
    // An id beyond the mission table gives no row, and the source keeps its default place and no
    // minimap.
    const ConstMission* row = mission < MISSIONS ? ConstMissionGetClientData(mission) : nullptr;
    if (row) {
      // Words 19..22 place an outpost in the world picture, 23..26 a game map.
      const uint32_t* a = row->area[MissionCliGetMap() == MISSION_MAP_OUTPOST ? 0 : 1];
      s.place = CompassPlace{(int32_t)a[0], (int32_t)a[1], (int32_t)a[2], (int32_t)a[3]};
      if (row->imageFileId)
        s.minimap = FileName(row->imageFileId);
    }
    s.defaultPicture = FileName(DEFAULT_PICTURE);
    s.chunkFile      = ChunkFile;
    m_buffer.Setup(s);
  }
  // The buffer is asked first, so it follows the centre even without a disc. Its texture is
  // rebuilt only when its contents changed; the turn below is applied at every update.
  if (m_buffer.Update(v.cx, v.cy) && m_disc) {
    const GrDims dims{COMPASS_MAP_SIDE, COMPASS_MAP_SIDE};
    void*        image = GrImageAlloc(GR_FORMAT_DXT1, dims, 1, nullptr);
    // The image is reached through a table of level pointers, and the single level is entry 0.
    std::memcpy(static_cast<void**>(image)[0], m_buffer.Bits(), COMPASS_MAP_BYTES);
    HGrTexture texture = GrTextureCreate(image, GR_FORMAT_DXT1, dims, 1, MAP_TEXTURE_FLAGS);
    GrImageFree(image);
    if (texture) {
      HGrMaterial material = CompassMaterial(texture, 0, 0xE00, 0x3E0, 0, true);
      if (material) {
        GrModelSetMaterial(m_disc, 0, material);
        CompassRelease(material);
      }
      // The previous texture is let go only once its successor exists; if creation fails, the disc
      // keeps the old one.
      CompassRelease(m_texture);
      m_texture = texture;
    }
  }
  // The disc's texture shows +-4,500 units around the centre, turned.
  const float n = kCompassTexelUnits * (float)COMPASS_MAP_SIDE;
  // The offsets are not reduced to 0..1: a centre 1.25 n east of the map's edge gives 1.25, which
  // must read the same texel as 0.25, so the picture has to repeat every n units. The second row
  // counts from y1 because texture rows run down while world y runs up.
  const float row0[4] = {v.dy, v.dx, 0, (v.cx - m_map.x0) / n};
  const float row1[4] = {v.dx, -v.dy, 0, (m_map.y1 - v.cy) / n};
  CompassTexTransform(m_disc, 0, row0, row1, kCompassRange / n);
}
