// Dressed player composites per second: a character of the generated
// catalogue (profession 1, race 0, sex 0) with six composite items, created
// and rebuilt (the parts painted into its skin, armour and emblem textures
// and the combination asked of the model layer), beside a plain loop
// copying the same texture rectangles texel by texel. Every part texture is
// written into the archive first at the size of its component's
// rectangles; the part geometry files are not, so the combination resolves
// missing parts and the ratio is mostly the painting's. Printed, never
// judged.
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/rtl/bench.h"
#include "base/rtl/exe/file.h"
#include "engine/agent/agent.h"
#include "engine/gr/grint.h"
#include "engine/gr/grtex2d.h"
#include "engine/gr/testing/ddirec.h"
#include "ov/char/chardata.h"
#include "ov/composite/composite.h"
#include "ov/composite/compositecomp.h"
#include "ov/composite/compositedata.h"
#include "ov/composite/compositeplayer.h"
#include "ov/composite/compositetex.h"
#include "ov/composite/testing/compositedoubles.h"
#include "ov/const/const.h"

namespace {

const uint32_t kProfession = 1, kSex = 0;
// One item of each type of profession 1 (types 14..19: components 6, 3, 4,
// 2, 5 and 1).
const uint32_t kItems[] = {1000, 1003, 1006, 1009, 1012, 1015};

struct Box {
  int32_t x0, y0, x1, y1;
};

Box ComponentBox(uint32_t blitId, uint32_t component, std::vector<ConstRect>* rects) {
  unsigned                     count = 0;
  const ConstCompositeTexture* t     = ConstCompositeGetTexture(kProfession, kSex, blitId, component, &count);
  const ConstDims*             dims  = ConstCompositeGetDims(blitId);
  Box                          b     = {(int32_t)dims->width, (int32_t)dims->height, 0, 0};
  for (unsigned i = 0; i < count; ++i) {
    const ConstRect r = t[i].rect ? *t[i].rect : ConstRect{0, 0, (int32_t)dims->width, (int32_t)dims->height};
    rects->push_back(r);
    b = {std::min(b.x0, r.left), std::min(b.y0, r.top), std::max(b.x1, r.right), std::max(b.y1, r.bottom)};
  }
  return b;
}

void StoreTga(uint32_t fileId, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0)
    w = h = 4;
  std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, (uint8_t)w, (uint8_t)(w >> 8), (uint8_t)h,
                              (uint8_t)(h >> 8), 32, 0x28};
  for (int32_t i = 0; i < w * h; ++i) {
    const uint8_t texel[4] = {(uint8_t)(i * 7), (uint8_t)(i >> 3), (uint8_t)(i * 13), (uint8_t)(i & 1 ? 255 : 96)};
    tga.insert(tga.end(), texel, texel + 4);
  }
  HFile f = FileOpenIdStream(nullptr, fileId, 0, FILE_OPEN_WRITE, nullptr);
  FileWriteAll(f, tga.data(), (uint32_t)tga.size());
  FileClose(f);
}

// Writes the part's four textures at the size of its component's boxes.
void StorePart(uint32_t compositeId, uint32_t component, std::vector<ConstRect>* armor, std::vector<ConstRect>* skin) {
  const CompositeRecord* rec = CompositeDataFindRecord(compositeId);
  if (!rec)
    return;
  const Box a = ComponentBox(COMPOSITE_BLIT_ARMOR, component, armor);
  const Box s = ComponentBox(COMPOSITE_BLIT_SKIN, component, skin);
  for (uint32_t slot = 1; slot <= 4; ++slot)
    if (const uint32_t id = rec->file[slot]) {
      const Box& b = slot <= 2 ? a : s;
      StoreTga(id, b.x1 - b.x0, b.y1 - b.y0);
    }
}

}  // namespace

int main() {
  DdiRec::Reset();
  HGrDevice device = GrDeviceCreate(0, 0, nullptr);
  GrDeviceSetMode(device, GR_MODE_WINDOWED);
  GrDeviceValidate(device);
  GrTextureSetModificationLimit(false);
  HArchive archive = ArchiveFileOpen(L"composite_bench.dat", FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
  FileSetDefaultArchive(archive);
  std::ifstream        in(std::string(OV_COMPOSITE_GEN_DIR) + "/catalogue.bin", std::ios::binary);
  std::vector<uint8_t> cat((std::istreambuf_iterator<char>(in)), {});
  if (!CompositeDataParse(cat.data(), (uint32_t)cat.size())) {
    printf("no catalogue\n");
    return 1;
  }
  const uint32_t appearance = CharDataAppearancePack(3, kProfession);
  // The base parts the appearance chooses and the items.
  HCompositePlayer probe = CompositeCreatePlayer(0, 0, appearance, GrPoint3{}, nullptr, nullptr);
  CICompositePlayer* p   = CompositeGet(probe)->GetPlayer();
  std::vector<ConstRect> armor, skin;
  for (uint32_t i = 0; i < COMPOSITE_COMPONENTS; ++i)
    if (p->m_componentBase[i].id)
      StorePart(p->m_componentBase[i].id, i, &armor, &skin);
  for (uint32_t id : kItems)
    StorePart(id, ConstCompositeGetComponent(CompositeGetType(id)), &armor, &skin);
  HandleClose(probe);
  CompositeTextureCacheClear();

  // Texture files load on the file layer's threads; rebuilds wait for them.
  auto settle = [] {
    for (int i = 0; i < 500 && GrTextureFilesWaiting(); ++i) {
      IGrTextureUpdateFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  };
  // Loads every texture once (the cache then serves them) and checks that
  // a rebuild completes.
  auto dressed = [&] {
    HCompositePlayer h = CompositeCreatePlayer(0, 0, appearance, GrPoint3{}, nullptr, nullptr);
    for (uint32_t id : kItems)
      CompositeSetItem(h, id, 0x0123, 0);
    CompositeSetTeamColor(h, 3);
    if (GrTextureFilesWaiting())
      settle();
    CompositeUpdate(0);
    IGrTextureUpdateFrame();  // the queued paint runs, as at a frame's end
    const bool done = CompositeListPendingCount() == 0;
    HandleClose(h);
    return done;
  };
  HCompositePlayer keep = CompositeCreatePlayer(0, 0, appearance, GrPoint3{}, nullptr, nullptr);  // keeps the cache
  if (!dressed()) {
    printf("the dressed composite did not finish its rebuild\n");
    return 1;
  }
  settle();
  const double composite = BenchTime([&] { dressed(); });

  // The floor: the same rectangles copied texel by texel (4 bytes) from a
  // part-sized source into textures of the blit sizes.
  std::vector<uint8_t> source(512 * 512 * 4, 0x5A), armorTex(512 * 512 * 4), skinTex(512 * 256 * 4);
  auto copy = [&](const std::vector<ConstRect>& rects, std::vector<uint8_t>* target, int32_t width) {
    for (const ConstRect& r : rects)
      for (int32_t y = r.top; y < r.bottom; ++y)
        memcpy(target->data() + ((size_t)y * width + r.left) * 4, source.data() + (size_t)(y - r.top) * 512 * 4,
               (size_t)(r.right - r.left) * 4);
  };
  const double floor = BenchTime([&] {
    copy(armor, &armorTex, 512);
    copy(skin, &skinTex, 512);
  });
  size_t texels = 0;
  for (const std::vector<ConstRect>* list : {&armor, &skin})
    for (const ConstRect& r : *list)
      texels += (size_t)(r.right - r.left) * (r.bottom - r.top);
  printf("a dressed player composite (%zu items, %zu rectangles, %zu texels painted)\n",
         sizeof(kItems) / sizeof(kItems[0]), armor.size() + skin.size(), texels);
  printf("  %-40s %10.2f per second\n", "created and rebuilt", 1.0 / composite);
  printf("  %-40s %10.0f per second\n", "rectangle copy floor", 1.0 / floor);
  printf("  ratio %.2fx (aim: within 4x)\n", composite / floor);
  HandleClose(keep);
  CompositeDataFree();
  ModelShutdown();
  FileSetDefaultArchive(nullptr);
  FileClose(archive);
  FileDeletePath(L"composite_bench.dat", nullptr);
  return 0;
}
