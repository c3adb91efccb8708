// Slot sequences through composites and their rebuilds: each input is a
// list of item records (file, type, colour, flags) and of steps (equip,
// empty, dye, change an item, rebuild), on a plain composite and on one with
// a profession, so costumes take part. The graphics layer records; the item,
// character and mission clients are the test doubles.
#include <cstddef>
#include <cstdint>

#include "base/rtl/exe/file.h"
#include "engine/agent/agent.h"
#include "engine/gr/grint.h"
#include "engine/gr/testing/ddirec.h"
#include "ov/composite/composite.h"
#include "ov/composite/compositeassets.h"
#include "ov/composite/compositebase.h"
#include "ov/composite/compositetex.h"
#include "ov/composite/testing/compositedoubles.h"
#include "ov/const/const.h"

using namespace compositedouble;

namespace {

class ProfessionComposite : public CIComposite {
 public:
  explicit ProfessionComposite(uint32_t profession) : m_profession(profession) {}
  uint32_t GetProfession() override { return m_profession; }
  uint32_t m_profession;
};

bool Setup() {
  DdiRec::Reset();
  HGrDevice device = GrDeviceCreate(0, 0, nullptr);
  GrDeviceSetMode(device, GR_MODE_WINDOWED);
  GrDeviceValidate(device);
  HArchive archive = ArchiveFileOpen(L"composite_fuzz.dat", FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
  FileSetDefaultArchive(archive);
  // Two linkable files (placeholder models).
  for (uint32_t id : {0x7400u, 0x7402u}) {
    HFile         f       = FileOpenIdStream(nullptr, id, 0, FILE_OPEN_WRITE, nullptr);
    const uint8_t junk[4] = {1, 2, 3, 4};
    FileWriteAll(f, junk, sizeof(junk));
    FileClose(f);
  }
  return true;
}

struct Reader {
  const uint8_t* p;
  size_t         n;
  uint32_t       Byte() { return n ? (--n, *p++) : 0; }
  uint32_t       Word() { return Byte() | Byte() << 8 | Byte() << 16 | Byte() << 24; }
};

// File ids the items may name: none, the stored ones, a missing one and
// costume pieces.
uint32_t FileOf(uint32_t pick) {
  switch (pick % 6) {
    case 0: return 0;
    case 1: return 0x7400;
    case 2: return 0x7402;
    case 3: return 0x7404;
    case 4: return ConstCostumeGetBody(1 + pick / 6 % 3, 0, 0);
    default: return ConstCostumeGetHat(1 + pick / 6 % 3, 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_ready = Setup();
  (void)s_ready;
  if (size > 4096)
    return 0;
  Reset();
  Reader in{data, size};
  const uint32_t items = 1 + in.Byte() % 8;
  for (uint32_t i = 1; i <= items; ++i) {
    ItemCliData& d = g_items[i];
    d.modelFileId  = FileOf(in.Byte());
    d.type         = static_cast<uint8_t>(in.Byte() % 48);
    d.colorByte    = static_cast<uint8_t>(in.Byte());
    d.packedColor  = static_cast<uint16_t>(in.Word());
    d.flags        = in.Word();
  }
  g_costumeRefreshFix = in.Byte() & 1;
  HComposite plain    = CompositeCreate(0x7200, in.Byte() & 1 ? 0x7300 : 0, GrPoint3{0, 0, 0}, nullptr, nullptr);
  HComposite dressed  = HandleCreate(new ProfessionComposite(1 + in.Byte() % 10), "HComposite", HandleKey("comp"));
  for (uint32_t step = 0; step < 64 && in.n; ++step) {
    const uint32_t   op   = in.Byte();
    const uint32_t   slot = in.Byte() % ITEM_EQUIP_SLOTS;
    const uint32_t   item = in.Byte() % (items + 1);
    const HComposite h    = op & 0x80 ? dressed : plain;
    switch (op & 7) {
      case 0:
      case 1: CompositeSetSlotItem(h, slot, item, 0); break;
      case 2: CompositeSetSlotItem(h, slot, item, in.Word() & 0xFFFF); break;
      case 3: CompositeSetSlotItem(h, slot, 0, 0); break;
      case 4:
        if (item) {
          g_items[item].packedColor = static_cast<uint16_t>(in.Word());
          g_items[item].type        = static_cast<uint8_t>(in.Byte() % 48);
          g_items[item].modelFileId = FileOf(in.Byte());
        }
        CompositeItemChanged(item);
        break;
      case 5: (void)CompositeGetItemClassFlags(h, slot); HandleRelease(CompositeGetLinkModel(h, slot)); break;
      default: CompositeUpdate(0); break;
    }
  }
  // Appearance words of servers: any word, race, profession.
  ConstColorEntry colour;
  const uint32_t  word = in.Word(), race = in.Byte() % 5, sex = in.Byte() & 1, profession = in.Byte() % 16;
  (void)CompositeChooseFace(word, race, sex, profession);
  (void)CompositeChooseHairStyle(word, race, sex, profession);
  (void)CompositeChooseHairColour(word, race, sex, profession, &colour);
  (void)CompositeChooseSkinColour(word, race, sex, profession, &colour);
  CompositeUpdate(0);
  HandleClose(plain);
  HandleClose(dressed);
  ModelShutdown();
  return 0;
}
