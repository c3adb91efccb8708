// The model readers on any bytes: the input is taken as a model file (a
// chunk container; the generator's files seed it) and as a bare geometry
// block, skeleton block and name list; a readable file is also built into
// an instance on the recording back end.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/exe/filemgr.h"
#include "base/services/riff.h"
#include "engine/gr/gr.h"
#include "engine/gr/testing/ddirec.h"
#include "engine/model/mdlint.h"

namespace {

HGrDevice Device() {
  static HGrDevice s_device = [] {
    DdiRec::Reset();
    HGrDevice d = GrDeviceCreate(0, 0, nullptr);
    GrDeviceSetMode(d, GR_MODE_WINDOWED);
    GrDeviceValidate(d);
    return d;
  }();
  return s_device;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Device();
  {
    MdlGeometry g;
    ModelGeometryRead(&g, data, data + size);
    MdlSkeleton s;
    ModelSkeletonRead(&s, data, data + size);
    MdlNames names;
    ModelReadNames(data, size, &names);
  }
  // A chunk container through the loader and the builder.
  static const char* kPath = "mdlread_fuzz.mdl";
  if (size < 5 || memcmp(data, "ffwt", 4))
    return 0;
  if (FILE* f = fopen(kPath, "wb")) {
    fwrite(data, 1, size, f);
    fclose(f);
    HModel m = ModelCreate(L"mdlread_fuzz.mdl", GrPoint3{0, 0, 0}, 0, nullptr);
    // A few updates: posing and the key-driven effects read the file's
    // tracks, curves and objects.
    CArray<HGrModel> queue;
    for (float seconds : {0.0f, 0.3f, 1.7f})
      ModelAnimate(m, seconds, &queue, 0);
    DdiRec::Clear();
    HandleClose(m);
    ModelShutdown();
  }
  return 0;
}
