// Application records 55, 56, 59, 62 and 201 of any content and size into
// the store window on the frame system's doubles, with cart operations as
// the pages make them between them: no assertion, one entry per product,
// every quantity within the product's limit.
// Input: account masks byte, then steps {op, code, size, bytes...}.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/rtl/propctx.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "engine/text/text.h"
#include "ov/ui/store/store.h"
#include "ov/ui/store/storecart.h"
#include "ov/ui/store/testing/store_doubles.h"

namespace {

int ParentProc(const FrameMsgHdr*, void*, void*) { return 0; }

void Check(const StoreCart* cart) {
  for (uint32_t i = 0; i < cart->count; ++i) {
    const ConstStoreProduct* p = cart->entries[i].product;
    if (cart->entries[i].quantity > p->limit && cart->entries[i].quantity > 1) {
      fprintf(stderr, "product %u: %u units, limit %u\n", p->id, cart->entries[i].quantity, p->limit);
      __builtin_trap();
    }
    for (uint32_t j = i + 1; j < cart->count; ++j)
      if (cart->entries[j].product == p) {
        fprintf(stderr, "product %u twice\n", p->id);
        __builtin_trap();
      }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static PropContext* prop = [] {
    PropContext* p = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(p);
    GrDouble::Reset();
    TextDouble::Reset();
    FrameInit(GrDouble::Device());
    FrameOnSizeEvent(1280, 1024);
    return p;
  }();
  // The context is current only during an input, so that none is left
  // current when the program ends.
  if (size < 1) {
    PropContextSet(nullptr);
    return 0;
  }
  PropContextSet(prop);
  StoreDoubles::Access() = data[0] & 0x3F;
  StoreDoubles::Extra()  = (uint64_t)(data[0] >> 6) << 32 | (data[0] & 0x80 ? 0x20000 : 0);
  FrameId parent = FrameCreate(0, 0, 0, ParentProc, 0, nullptr);
  FrameSetRectOrigin(parent, FramePoint{0, 0}, FramePoint{1280, 1024});
  StoreCreateRecord record = {1, data[0], data[0] & 1u};
  FrameId store = FrameCreate(parent, 0x40, 4, StoreProc, (uintptr_t)&record, L"Store");
  static const uint32_t kCodes[] = {55, 56, 59, 62, 201};
  size_t at = 1;
  while (at + 3 <= size && FrameIsValid(store)) {
    const uint8_t op = data[at], code = data[at + 1];
    uint32_t bytes = data[at + 2];
    at += 3;
    StoreCart* cart = nullptr;
    FrameBroadcastMessage(STORE_MSG_GET_CART, &cart, nullptr);
    if (!cart)
      break;
    if (getenv("STORE_FUZZ_TRACE"))
      fprintf(stderr, "op %u code %u bytes %u\n", op % 8, code, bytes);
    switch (op % 8) {
      case 0:
      case 1: {
        // A record: its size scaled to reach the catalog's, its bytes from
        // the input and zero past it.
        if (op & 0x80)
          bytes = bytes * 64;
        std::vector<uint8_t> rec(bytes);
        const size_t take = size - at < bytes ? size - at : bytes;
        if (take)
          memcpy(rec.data(), data + at, take);
        at += take;
        // Mostly successful results, so that pages are reached.
        if (bytes >= 4 && (op & 0x40))
          memset(rec.data(), 0, 4);
        if (bytes >= 16 && (op & 0x20))
          rec[4] &= 3, rec[8] &= 3, rec[12] &= 0x3F;
        FrameAppRecord r = {};
        r.code           = kCodes[code % 5];
        r.bytes          = bytes;
        r.data           = bytes ? rec.data() : nullptr;
        IFrame::Send(IFrame::Get(store), FRAME_MSG_APP, &r, nullptr);
        break;
      }
      case 2:
        if (code % 100 < STORE_PRODUCTS && StoreCartGetRefusal(cart, code % 100) == 0)
          StoreCartAdd(cart, code % 100);
        break;
      case 3:
        if (StoreCartIndexOf(cart, code % 100) != 0xFFFFFFFFu)
          StoreCartRemove(cart, code % 100);
        break;
      case 4:
        if (StoreCartIndexOf(cart, code % 100) != 0xFFFFFFFFu)
          StoreCartSetQuantity(cart, code % 100, bytes);
        break;
      case 5: StoreCartClear(cart); break;
      case 6: {
        uint32_t category = code % 3;
        FrameBroadcastMessage(STORE_MSG_SHOW_CATEGORY, &category, nullptr);
        break;
      }
      case 7: StoreCartApplyRegion(cart, code % 7); break;
    }
    if (FrameIsValid(store)) {
      FrameBroadcastMessage(STORE_MSG_GET_CART, &cart, nullptr);
      if (cart)
        Check(cart);
    }
  }
  FrameDestroy(parent);
  FrameLayoutPass();
  IFrame::ContentStep(0.02f);
  TextFreeScratch();
  PropContextSet(nullptr);
  return 0;
}
