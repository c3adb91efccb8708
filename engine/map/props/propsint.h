#pragma once
// The props' set, its records and the chunk's layouts, shared by the set,
// the chunk's import and expansion and the collision pass.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/rtl/pool.h"
#include "engine/map/partition.h"
#include "engine/map/props.h"

constexpr uint32_t PROPS_MAGIC       = 0x39583392;
constexpr uint32_t PROPS_VERSION     = 17;
constexpr uint32_t PROPS_VERSION_ALT = 18;

// Record sizes on disk, written and read field by field.
constexpr uint32_t PROPS_STRIP_RECORD = 2 + 12 + 1 + 1 + 1 + 1 + 1 + 1;
constexpr uint32_t PROPS_BLOAT_RECORD = 2 + 12 + 12 + 12 + 4 + 4 + 1 + 1;
constexpr uint32_t PROPS_BLOAT_RADIUS = 42;  // offset of the cull radius
static_assert(PROPS_STRIP_RECORD == 20 && PROPS_BLOAT_RECORD == 48, "props chunk records");
static_assert(sizeof(ModelOutlineEntry) == 16, "model outline entry");

enum : uint32_t {
  PROP_NO_OUTLINE   = 0x01,
  PROP_ALWAYS       = 0x02,
  PROP_NO_ID_FLAG   = 0x04,
  PROP_MODEL_40     = 0x08,
  PROP_HAS_ID       = 0x10,
  PROP_CUBE_MAP     = 0x20,
  PROP_RENDER_TGT   = 0x40,
  PROP_DEBUG_80     = 0x80,
};
enum : uint32_t { PROP_DATA_BOUNDS = 0x1, PROP_DATA_NO_FADE = 0x2 };

// Largest placement scale the import accepts (exclusive).
constexpr float PROPS_SCALE_MAX = 10000.0f;

// The map's string pack with the offset of each string.
struct PropsStringPack {
  std::vector<const wchar_t*> strings;
  void                        Index(const wchar_t* pack);
  const wchar_t*              Get(uint32_t index) const { return index < strings.size() ? strings[index] : nullptr; }
};

namespace IProps {

struct PropModelData {
  std::wstring fileName;
  float        radius = 0, top = 0, bottom = 0;
  uint32_t     flags  = 0;
};

struct IdEntry {
  uint32_t id, index;
};

struct Prop;
// The prop's partition slot, which leads back to the prop.
struct Slot : IPartitionEntry {
  Prop* prop = nullptr;
};

struct Prop {
  uint16_t        color = 0;
  uint16_t        paint = 0;
  Slot            part;
  uint32_t        mainStamp = 0xFFFFFFFF, reflStamp = 0xFFFFFFFF;
  uint32_t        index = 0;
  GrPoint3        position{}, forward{}, up{};
  float           scale     = 1;
  PropModelData*  modelData = nullptr;
  HModel          model     = nullptr;
  uint32_t        animFrame = 0;
  uint32_t        renderStamp = 0;
  uint32_t        grIndex = 0, grCount = 0;
  uint32_t        action = 0, actionFlags = 0;
  uint32_t        flags = 0;
  float           opacity = 1.0f, hold = 1.5f;
  uint32_t        pointCount = 0, firstPoint = 0;
  const IdEntry*  id = nullptr;
  std::wstring    texture;  // empty: none
};

struct ColorEntry {
  uint32_t key;
  float    params[5];
};
struct PaintEntry {
  uint32_t           key;
  PropsPaintCallback callback;
};

}  // namespace IProps

struct Props {
  Props() : pool("IProps::Prop") {}
  std::vector<IProps::IdEntry>                                      ids;
  std::unordered_map<uint32_t, uint32_t>                            idHash;  // id -> entry
  std::unordered_map<std::wstring, IProps::PropModelData*>          modelData;  // lower-case name
  std::vector<IProps::ColorEntry>                                   colors;
  std::vector<IProps::PaintEntry>                                   paints;
  float                                                             distance = 0;
  GrPoint3                                                          eye{}, toTarget{}, unit{};
  std::vector<GrPoint2>                                             points;
  std::vector<IProps::IdEntry>                                      freeRuns;  // {start, count}
  float                                                             drawDistance = 0;
  bool                                                              fadeOff = false;
  uint32_t                                                          visMode = 6;
  std::vector<IProps::Prop*>                                        always;
  IPartition                                                        partition;
  uint32_t                                                          gatherRadius = 0;
  uint32_t                                                          visLevel = 3;
  uint32_t                                                          gatherStamp = 0;
  std::vector<IProps::Prop*>                                        props;
  TPool<IProps::Prop>                                               pool;
  CArray<HGrModel>                                                  grModels{64};
  std::vector<IProps::Prop*>                                        reflList, mainList;
  uint32_t                                                          renderFrame = 1;
  std::vector<PropCollisionPoint>                                   collision;
  std::vector<uint16_t>                                             planeOwners;
  std::vector<GrPoint2>                                             portalPoints;
  HGrTexture                                                        target3 = nullptr;
};

// The set's steps of the chunk's import.
IProps::Prop* PropsAddProp(Props* props, uint32_t index, const wchar_t* fileName, const GrPoint3& position,
                           const GrPoint3& forward, const GrPoint3& up, float scale, float radius, uint32_t flags);
// A run of n points of the set's point store (first fit, else appended).
uint32_t PropsAllocPoints(Props* props, uint32_t n);

// The collision pass of the expansion: fills every record's cull radius and
// gives the collision points, plane owners and portal ends (x, y, z each).
bool PropsCollisionPass(uint32_t propCount, uint8_t* records, uint32_t bytes, const wchar_t* stringPack,
                        CMsProgress* progress, std::vector<PropCollisionPoint>* points,
                        std::vector<uint16_t>* planeOwners, std::vector<GrPoint3>* portalEnds);
