// Cluster models for ground cover: per model file its one geoset, one
// shared texture and two flags, without model instances. Files that are
// not simple enough (one geoset, one material, slot mode 0; a plain
// material only with the culling flag, its first slot with stage flag
// 0x40000 at most and stage operation 7) are refused, logged.
#include <string>
#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "engine/model/mdlint.h"

namespace {

constexpr uint32_t CLUSTER_STATE_ALLOWED = 0x80;  // GR_MATERIAL_DISABLE_CULLING
constexpr uint32_t CLUSTER_STAGE_ALLOWED = 0x40000;
constexpr uint32_t CLUSTER_STAGE_OP      = 7;

struct TextureEntry {
  std::wstring folder;  // the folder source; its first folderChars characters are the folder
  size_t       folderChars;
  std::wstring name;
};

bool IsSimple(const MdlGeometry* g) {
  if (g->geosets.size() != 1 || g->plain.size() + g->binary.size() != 1 || g->slotMode != 0)
    return false;
  if (g->plain.empty())
    return true;
  const MdlPlainMaterial& m = g->plain[0];
  if ((m.stateFlags & ~CLUSTER_STATE_ALLOWED) || !m.slotCount || g->slots.empty())
    return false;
  const MdlSlot& s = g->slots[0];
  return !(s.stageFlags & ~CLUSTER_STAGE_ALLOWED) && s.stageOp == CLUSTER_STAGE_OP;
}

}  // namespace

void GetClusterInfo(uint32_t count, const wchar_t* const* fileNames, HGrGeoset* geosets, uint32_t* textureCount,
                    uint32_t* textureIndices, HGrTexture* textures, uint32_t* clusterFlags) {
  ASSERTMSG(count, "fileNameCount");
  ASSERTMSG(fileNames, "fileNames");
  ASSERTMSG(geosets, "geosets");
  ASSERTMSG(textureIndices, "textureIndices");
  ASSERTMSG(textures, "textures");
  ASSERTMSG(clusterFlags, "clusterFlags");
  ASSERTMSG(textureCount, "textureCount");

  // Step 1: the geometry records, each referenced once here. A record
  // already in the table goes back as it was (kept for its own expiry);
  // one made here is deleted at once when this call lets it go, and one
  // without parts is let go now: every record is released exactly once.
  std::vector<MdlGeometry*> geoms(count, nullptr);
  std::vector<bool>         existed(count, false);
  for (uint32_t i = 0; i < count; ++i)
    existed[i] = fileNames[i] && ModelIsLoaded(MDL_KIND_GEOMETRY, fileNames[i]);
  for (uint32_t i = 0; i < count; ++i) {
    if (!fileNames[i])
      continue;
    MdlGeometry* g = nullptr;
    ModelLoad(fileNames[i], &g, nullptr);
    if (!g)
      continue;
    ModelRecordAddRef(g);
    if (!g->PartCount()) {
      ModelRecordRelease(g, !existed[i]);
      g = nullptr;
    }
    geoms[i] = g;
  }

  // Step 2.
  std::vector<TextureEntry> table;
  for (uint32_t i = 0; i < count; ++i) {
    geosets[i]        = nullptr;
    textureIndices[i] = 0;
    MdlGeometry* g    = geoms[i];
    if (!g)
      continue;
    std::wstring display = ModelDisplayName(g->name.c_str());
    if (!IsSimple(g) || g->textureNames.empty()) {
      LogMsg(2, "Model: GetClusterInfo failed on '%S' %s", display.c_str(), "(undefined)");
      continue;
    }
    if (!g->plain.empty() && !(g->plain[0].stateFlags & CLUSTER_STATE_ALLOWED))
      LogMsg(1, "ClusterModel '%S' doesn't use GR_MATERIAL_DISABLE_CULLING", display.c_str());
    ASSERTMSG(g->geosets.size() == 1, "m_geoCount == 1");
    if (!MdlCreateGeosets(g))
      continue;
    geosets[i] = HandleDuplicate(g->grGeosets[0][0]);

    const std::wstring& texName = g->textureNames[0];
    const wchar_t*      source  = PathIsRelative(texName.c_str()) ? g->name.c_str() : texName.c_str();
    size_t              chars   = (size_t)(PathFindFileName(source) - source);
    uint32_t            index   = (uint32_t)table.size();
    for (uint32_t t = 0; t < table.size(); ++t) {
      const TextureEntry& e = table[t];
      if (e.folderChars == chars && !StrCmpI(e.name.c_str(), texName.c_str()) &&
          (!chars || !StrCmpI(e.folder.c_str(), source, (unsigned)chars))) {
        index = t;
        break;
      }
    }
    if (index == table.size()) {
      table.push_back({source, chars, texName});
      HGrTexture tex = nullptr;
      if (chars) {
        wchar_t dir[260], full[260];
        PathGetDir(dir, source, 260);
        PathCombine(full, dir, texName.c_str(), 260);
        tex = GrTextureLoad(full, 2);
      } else {
        tex = GrTextureLoad(texName.c_str(), 2);
      }
      textures[index] = tex;
    }
    textureIndices[i] = index;
    uint32_t flags    = (g->geometryFlags & MODEL_GEOMETRY_FLAG_HEADER_1000) ? 1 : 0;
    if (g->geosets[0].grFormat & 0x300)
      flags |= 2;
    clusterFlags[i] = flags;
  }

  // Steps 3 and 4.
  *textureCount = (uint32_t)table.size();
  for (uint32_t t = (uint32_t)table.size(); t < count; ++t)
    textures[t] = nullptr;
  for (uint32_t i = 0; i < count; ++i)
    if (geoms[i])
      ModelRecordRelease(geoms[i], !existed[i]);
}
