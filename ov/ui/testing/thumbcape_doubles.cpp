/*
 * Answers file requests, mission rows, cape textures and the own guild's tabard, and writes the
 * download and cape calls as text lines into one list in call order. Reset empties that list and
 * puts back the defaults that the setters change. Cape textures are created through
 * GrTextureCreateEmpty, and their serials in the list are read from the graphics double.
 */
#include "ov/ui/testing/thumbcape_doubles.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/agent/agent.h"
#include "engine/frame/testing/doubles.h"
#include "ov/const/const.h"
#include "ov/download/dnapi.h"
#include "ov/guild/guildcli.h"

namespace {
std::vector<std::string> s_calls;
std::map<uint32_t, uint32_t> s_files;
bool s_refuse;
const ConstTabard* s_own;
// The one row behind every ConstMissionGetClientData result: the next call overwrites it, so a
// caller can't hold two missions' rows at once.
ConstMission s_row;
}  // namespace

namespace ThumbCapeDoubles {
void Reset() {
  s_calls.clear();
  s_files.clear();
  s_refuse = false;
  s_own    = nullptr;
}
std::vector<std::string>& Calls() { return s_calls; }
void SetMissionFile(uint32_t missionId, uint32_t fileId) { s_files[missionId] = fileId; }
bool& RefuseCapeTexture() { return s_refuse; }
const ConstTabard*& OwnTabard() { return s_own; }
}  // namespace ThumbCapeDoubles

uint32_t DownloadRequestFiles(uint32_t count, const uint32_t* baseIds, uint32_t flags) {
  // With a count of 0 the first id is logged as 0 and baseIds isn't read.
  s_calls.push_back("files " + std::to_string(count) + " " + std::to_string(count ? baseIds[0] : 0) + " " +
                    std::to_string(flags));
  return 1;
}

const ConstMission* ConstMissionGetClientData(uint32_t mission) {
  EXPECT_LT(mission, (uint32_t)MISSIONS);
  s_row           = {};
  auto at         = s_files.find(mission);
  // Mission 5 gets file 1005 unless SetMissionFile chose another, which may also be 0.
  s_row.mapFileId = at != s_files.end() ? at->second : mission + 1000;
  return &s_row;
}

HGrTexture CompositeCreateTabardTexture(uint32_t resolution) {
  std::string call = "create " + std::to_string(resolution);
  HGrTexture  texture = nullptr;
  if (!s_refuse) {
    // Resolution 0 gives the larger texture, 256 by 128; any other value gives 128 by 64.
    const GrDims dims = resolution ? GrDims{128, 64} : GrDims{256, 128};
    texture = GrTextureCreateEmpty(GR_FORMAT_ARGB_8888, dims, 0, GR_TEXTURE_ENABLE_MODIFICATION | GR_TEXTURE_NO_MIPS);
  }
  call += texture ? " -> " + std::to_string(GrDouble::Texture(texture).serial) : " -> none";
  s_calls.push_back(call);
  return texture;
}

void CompositeDrawTabard(HGrTexture texture, uint32_t resolution, const uint32_t* design,
                                  uint32_t teamColorId) {
  s_calls.push_back("render " + std::to_string(GrDouble::Texture(texture).serial) + " " + std::to_string(resolution) +
                    " " + (design ? std::to_string(design[0]) : std::string("none")) + " " +
                    std::to_string(teamColorId));
}

const ConstTabard* GuildCliGetGuildTabard(uint32_t guildIndex) {
  EXPECT_EQ(0u, guildIndex);
  return s_own;
}
