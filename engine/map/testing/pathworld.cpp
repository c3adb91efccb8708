// The walking tests' maps, loaded from the generator's folder and made the
// current map.
#include "engine/map/testing/pathworld.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/rtl/propctx.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"

namespace pathworld {

// Reads a whole map file into memory, loads it as a client map and keeps it in the map property
// slot, from which Close takes it back to destroy it.
bool Open(const char* name) {
  Close();
  std::ifstream        in(std::string(OV_PATHWORLD_DIR) + "/" + name + ".map", std::ios::binary);
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.empty())
    return false;
  MapData* map = MapDataLoad(MAP_TYPE_CLIENT, L"pathworld", (uint32_t)data.size(), data.data(), nullptr);
  if (!map)
    return false;
  PropSet(PROP_SLOT_MAP, map);
  return true;
}

void Close() {
  MapData* map = static_cast<MapData*>(PropGet(PROP_SLOT_MAP));
  // The slot is emptied before the map is destroyed, so it never holds a dangling pointer.
  PropSet(PROP_SLOT_MAP, nullptr);
  if (map)
    MapDataDestroy(map);
}

}  // namespace pathworld
