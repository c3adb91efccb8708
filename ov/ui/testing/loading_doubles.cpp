/*
 * Feeds the loading screen from one State and logs its download, render and flush calls as text in
 * call order. Tests set the answers, run the screen, then compare the log or use Count.
 */
#include "ov/ui/testing/loading_doubles.h"

#include <cstring>

#include "engine/agent/agent.h"
#include "engine/map/map.h"
#include "ov/download/dnapi.h"
#include "ov/mission/missioncli.h"

namespace LoadingDoubles {

State& Get() {
  static State s;
  return s;
}
void   Reset() { Get() = State(); }
size_t Count(const char* call) {
  size_t n = 0;
  // Adds 1 for each exact match, so "track" doesn't count "track 3".
  for (const std::string& c : Get().calls)
    n += c == call;
  return n;
}

}  // namespace LoadingDoubles

using LoadingDoubles::Get;

void DownloadResetTracking() { Get().calls.push_back("reset"); }
void DownloadRequestManifest1() { Get().calls.push_back("manifest1"); }
void DownloadTrackBegin(uint32_t flags) { Get().calls.push_back("track " + std::to_string(flags)); }
void DownloadTrackEnd() { Get().calls.push_back("trackend"); }
void DownloadGetStatus(DnTrackStatus* status) { *status = Get().status; }

void MissionCliGetServerAddress(ExeAddr* addr) { *addr = Get().server; }

bool MapIsCreated() { return Get().mapCreated; }
void MapGetMissionStart(GrPoint3* position, GrPoint3* facing) {
  *position = {10, 20, -30};
  *facing   = {110, 20, -30};
}
void MapRenderToTarget(const GrPoint3&, const GrPoint3&, const GrPoint3&, HGrTexture) {
  // A render while no agent view is active gets a different text, so Count("render") finds only
  // those made between AvActivate and AvDeactivate.
  Get().calls.push_back(Get().agentViews > 0 ? "render" : "render without agent views");
}
void AvActivate() { ++Get().agentViews; }
void AvDeactivate() { --Get().agentViews; }

uint32_t GrDeviceGetMetric(HGrDevice, unsigned metric) {
  switch (metric) {
    case 10:
      return Get().width;
    case 11:
      return Get().height;
    case 19:
      return Get().caps;
    default:
      return 0;
  }
}
bool GrDeviceFlush(HGrDevice) {
  Get().calls.push_back("flush");
  return true;
}
bool GrDeviceValidateMaterial(HGrDevice, HGrMaterial material) { return material && !Get().refuseMaterials; }
// Fills the buffer with 0x40 at four bytes a pixel, so bits must hold width * height * 4 bytes:
// 128 for 8 by 4.
void GrDeviceReadFrame(HGrDevice, unsigned, const GrDims& dims, void* bits) {
  Get().readFrames.push_back(dims);
  memset(bits, 0x40, (size_t)dims.width * dims.height * 4);
}
void GrImageScale(void* destBits, const void*, unsigned, const GrDims& destDims, const void*, const void*, unsigned,
                  const GrDims&, float) {
  Get().scaledTo.push_back(destDims);
  // A fill other than GrDeviceReadFrame's 0x40 lets scaled pixels be told from read ones.
  memset(destBits, 0x80, (size_t)destDims.width * destDims.height * 4);
}
