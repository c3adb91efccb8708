// Slot sequences through composites and their rebuilds: each input is a
// list of item records (file or composite id, type, colour, flags) and of
// steps (equip, empty, dye, change an item, rebuild), on a plain composite,
// one with a profession (so costumes take part) and a player composite of
// any appearance word on the generated catalogue (composite items, colours,
// appearance, visibility, emblems, summaries, item pictures and models).
// The graphics layer records; the item, character and mission clients are
// the test doubles.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "engine/agent/agent.h"
#include "engine/gr/grint.h"
#include "engine/gr/testing/ddirec.h"
#include "ov/composite/composite.h"
#include "ov/composite/compositeassets.h"
#include "ov/composite/compositebase.h"
#include "ov/composite/compositedata.h"
#include "ov/composite/compositeplayer.h"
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
  std::ifstream        in(std::string(OV_COMPOSITE_GEN_DIR) + "/catalogue.bin", std::ios::binary);
  std::vector<uint8_t> cat((std::istreambuf_iterator<char>(in)), {});
  return CompositeDataParse(cat.data(), (uint32_t)cat.size());
}

struct Reader {
  const uint8_t* p;
  size_t         n;
  uint32_t       Byte() { return n ? (--n, *p++) : 0; }
  uint32_t       Word() { return Byte() | Byte() << 8 | Byte() << 16 | Byte() << 24; }
};

// File ids the items may name: none, the stored ones, a missing one and
// costume pieces.
// Composite ids: base parts, items of professions 1 and 2, the DEV,
// overlay and complete-model items, costume 2801, a face-hiding hat, past
// the catalogue.
const uint32_t kCompositeIds[] = {0, 10, 40, 1000, 1004, 1009, 1011, 1015, 1030, 1031, 1032, 1033, 1034, 1040, 1041,
                                  1042, 2784, 2801, 3699, 3700, 60000};

uint32_t FileOf(uint32_t pick) {
  if (pick & 0x80)
    return kCompositeIds[pick % (sizeof(kCompositeIds) / sizeof(kCompositeIds[0]))];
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
  const uint32_t   flags = in.Byte(), resolution = in.Byte() & 1;
  HCompositePlayer player = CompositeCreatePlayer(flags & 7, resolution, in.Word(), GrPoint3{0, 0, 0}, nullptr, nullptr);
  if (flags & 8)
    CompositeSetControlledPlayer(player);
  for (uint32_t step = 0; step < 64 && in.n; ++step) {
    const uint32_t   op   = in.Byte();
    const uint32_t   slot = in.Byte() % ITEM_EQUIP_SLOTS;
    const uint32_t   item = in.Byte() % (items + 1);
    const HComposite h    = op & 0x40 ? player : op & 0x80 ? dressed : plain;
    if ((op & 0x30) == 0x30) {
      // The player composite's own calls.
      switch (op & 0xF) {
        case 0: CompositeSetItem(op & 0x80 ? nullptr : player, FileOf(in.Byte()), in.Word() & 0xFFFF, in.Byte()); break;
        case 1: CompositeClearItems(player); break;
        case 2: (void)CompositeSetAppearance(player, in.Word(), nullptr); break;
        case 3: CompositeSetVisibility(player, in.Word(), in.Word(), in.Word(), in.Word()); break;
        case 4: CompositeSetTeamColor(player, in.Byte()); break;
        case 5: {
          uint32_t tabard[7];
          for (uint32_t& w : tabard)
            w = in.Byte() & 0x80 ? in.Word() : in.Byte();
          CompositeSetTabard(h, in.Byte() & 1 ? tabard : nullptr, in.Byte());
          break;
        }
        case 6: CompositeRemoveEmblem(player); break;
        case 7: {
          CompositeSummary summary;
          (void)CompositeGetSummary(op & 0x80 ? nullptr : h, &summary);
          break;
        }
        case 8: HandleRelease(CompositeCreateItemModel(item, GrPoint3{0, 0, 0})); break;
        case 9: HandleRelease(LoadUiTexture(FileOf(in.Byte()), in.Word(), in.Word() & 0xFFFF, in.Byte())); break;
        case 10: (void)CompositeGetGeometry(FileOf(in.Byte())); break;
        case 11: CompositeSetControlledPlayer(op & 0x80 ? nullptr : player); break;
        default: CompositeUpdate(0); break;
      }
      continue;
    }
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
  HandleClose(player);
  CompositeSetControlledPlayer(nullptr);
  ModelShutdown();
  return 0;
}
