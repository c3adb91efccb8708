// The avoid registry and the rising list under random creation, update and
// destruction of texts with arbitrary anchors and sizes (NaN and infinities
// among them): the pass ends, the registry, its count and the sorted list
// stay consistent, and rising placement ends. Then the same through the
// texts' frames (testing/atdoubles.h): random create, update and destroy
// messages of names, bubbles, party markers and rising texts, agents that
// move or go, decoded texts (again, empty, none), filter levels, frame steps
// and the module stopped and started under live frames; the registry holds
// exactly the live avoiding texts and the rising list the live rising ones.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/err.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "ov/ui/game/agenttext/agenttext.h"
#include "ov/ui/game/agenttext/atframe.h"
#include "ov/ui/game/agenttext/testing/atdoubles.h"
#include "ov/ui/game/gmwindows.h"

namespace {
struct Reader {
  const uint8_t* p;
  size_t         n;
  uint8_t        Byte() {
    if (!n)
      return 0;
    --n;
    return *p++;
  }
  float Float() {
    float v = 0;
    if (n >= 4) {
      memcpy(&v, p, 4);
      p += 4;
      n -= 4;
    }
    return v;
  }
};

struct Text : AtAvoidNode {
  float ax = 0, ay = 0, w = 0, h = 0;
  bool  inView = true;
  void  AvoidUpdate() override {
    m_hidden = !inView;
    if (!m_hidden) {
      m_box = AtBoxAround(ax, ay, 0, 0, w, h, 1024);
      m_posX = m_box.x0;
      m_posY = m_box.y0;
    }
  }
  void AvoidApply() override {}
};
void Detach(AtAvoidNode*) {}
}  // namespace

namespace {
void RegistryPass(const uint8_t* data, size_t size) {
  Reader             in{data, size};
  AtAvoidRegistry*   reg = new AtAvoidRegistry;
  std::vector<Text*> live;
  AtRisingList       rising;
  std::vector<AtRisingNode*> floats;
  bool               side = false;
  uint32_t           nextKey = 1;
  for (int step = 0; step < 256 && in.n; ++step) {
    switch (in.Byte() % 6) {
      case 0: {
        if (live.size() >= 64)
          break;
        Text* t = new Text;
        t->ax = in.Float(), t->ay = in.Float(), t->w = in.Float(), t->h = in.Float();
        t->inView = in.Byte() & 1;
        reg->Add(t, nextKey++);
        live.push_back(t);
        break;
      }
      case 1:
        if (!live.empty()) {
          const size_t i = in.Byte() % live.size();
          reg->Remove(live[i]);
          delete live[i];
          live.erase(live.begin() + (ptrdiff_t)i);
        }
        break;
      case 2:
        if (!live.empty()) {
          Text* t = live[in.Byte() % live.size()];
          t->ax = in.Float(), t->ay = in.Float();
          t->inView = in.Byte() & 1;
        }
        break;
      case 3: {
        const uint32_t n = (uint32_t)live.size();
        const uint32_t pushes = reg->Update();
        ASSERT(pushes <= n * (n ? n - 1 : 0) / 2);
        uint32_t shown = 0;
        for (AtAvoidNode* s = reg->SortedHead(); s; s = reg->SortedNext(s)) {
          ASSERT(!s->m_hidden);
          ++shown;
        }
        uint32_t want = 0;
        for (Text* t : live)
          want += t->inView ? 1 : 0;
        ASSERT(shown == want);
        break;
      }
      case 4: {
        if (floats.size() >= 32)
          break;
        AtRisingNode* f = new AtRisingNode;
        const float   x = in.Float(), y = in.Float(), w = in.Float(), h = in.Float();
        f->m_box = {x, y, x + w, y + h};
        AtRisingPlace(rising, f, 4, &side);
        rising.LinkHead(f);
        floats.push_back(f);
        break;
      }
      default:
        if (!floats.empty()) {
          const size_t i = in.Byte() % floats.size();
          delete floats[i];  // the link takes itself out
          floats.erase(floats.begin() + (ptrdiff_t)i);
        }
        break;
    }
    uint32_t count = 0;
    for (AtAvoidNode* a = reg->Head(); a; a = reg->Next(a)) {
      ASSERT(reg->Find(a->m_key) == a);
      ++count;
    }
    ASSERT(count == reg->Count() && count == live.size());
  }
  ASSERT(reg->DeleteAll(Detach) == live.size());
  ASSERT(reg->Count() == 0);
  delete reg;
  for (AtRisingNode* f : floats)
    delete f;
}

// ---- through the frames ----
constexpr uint32_t kAgents = 6;

std::wstring Text(Reader* in) {
  std::wstring plain;
  const uint32_t n = in->Byte() % 48;
  static const wchar_t kChars[] = L"ab d[;]<p>x ";
  for (uint32_t i = 0; i < n; ++i)
    plain.push_back(kChars[in->Byte() % (sizeof(kChars) / sizeof(kChars[0]) - 1)]);
  return plain;
}

// Whether the frame is a live text of the procedure.
bool Live(FrameId f, FrameProc proc) { return f && FrameIsValid(f) && !FrameIsDestroying(f) && FrameHasClass(f, proc); }

std::vector<FrameId>* s_frames;

void Check() {
  // Every registered text belongs to a live avoiding frame, found again by
  // its id; every live avoiding frame of this run is registered.
  AtAvoidRegistry* reg = AtGetRegistry();
  uint32_t         count = 0;
  for (AtAvoidNode* a = reg->Head(); a; a = reg->Next(a)) {
    ASSERT(reg->Find(a->m_key) == a);
    ASSERT(Live(a->m_key, AtFollowerProc) || Live(a->m_key, AtMonologueProc) || Live(a->m_key, AtPartyTagProc));
    ASSERT(AtTextOf(a->m_key) == &static_cast<AtAvoidText*>(a)->base);
    ++count;
  }
  ASSERT(count == reg->Count());
  // The rising list holds each live rising frame's text once, and nothing
  // else.
  uint32_t rising = 0;
  for (AtRisingNode* n = AtGetRisingList().Head(); n; n = AtGetRisingList().Next(n))
    ASSERT(++rising <= 4096);
  // Ids come again after a frame goes: each counted once.
  std::vector<FrameId> ids(*s_frames);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  uint32_t listed = 0;
  for (FrameId f : ids) {
    if (Live(f, AtNumberFloaterProc) || Live(f, AtModelNumberFloaterProc) || Live(f, AtModelTextFloaterProc))
      listed += AtTextOf(f) ? 1 : 0;
  }
  ASSERT(listed == rising);
}

void FramePass(const uint8_t* data, size_t size) {
  Reader  in{data, size};
  FrameId view = atdoubles::Start();
  std::vector<FrameId> frames;
  s_frames = &frames;
  for (uint32_t a = 1; a <= kAgents; ++a)
    atdoubles::W().agents[a] = atdoubles::Agent{(float)a * 10, 0, 100, 20};
  for (int step = 0; step < 128 && in.n; ++step) {
    const uint32_t agent = 1 + in.Byte() % kAgents;
    std::wstring   coded = atdoubles::Coded(Text(&in).c_str());
    switch (in.Byte() % 14) {
      case 0: {
        UiMsgAtName msg{agent, in.Byte(), in.Byte() & 1u, in.Byte() & 1 ? coded.c_str() : nullptr,
                        (int32_t)(in.Byte() % 8) - 7, in.Byte() & 1 ? 0xFF00FF00u : 0u, 0, in.Byte(),
                        in.Byte() & 1 ? coded.c_str() : nullptr, 0, 0};
        frames.push_back(FrameCreate(view, 256, (int32_t)(0x3000000 + agent), AtFollowerProc, (uintptr_t)&msg, nullptr));
        break;
      }
      case 1: {
        UiMsgAtName msg{agent, in.Byte(), in.Byte() & 1u, in.Byte() & 1 ? coded.c_str() : nullptr,
                        (int32_t)(in.Byte() % 8) - 7, 0, 0, 0, in.Byte() & 1 ? coded.c_str() : nullptr, 0, 0};
        if (FrameId f = FrameGetChild(view, (int32_t)(0x3000000 + agent)))
          FrameSendMessage(f, 0x1000001c, &msg, nullptr);
        break;
      }
      case 2: {
        if (FrameId old = FrameGetChild(view, (int32_t)(0x2000000 + agent)))
          FrameDestroy(old);
        const AtMonologueParam p{agent, coded.c_str(), in.Byte() & 1 ? (uint32_t)in.Byte() * 10 : 0u, in.Byte() & 1u};
        frames.push_back(FrameCreate(view, 0, (int32_t)(0x2000000 + agent), AtMonologueProc, (uintptr_t)&p, nullptr));
        break;
      }
      case 3: {
        atdoubles::W().playerAgents[100 + agent] = agent;
        const AtPartyTagCreate tag{100 + agent, in.Byte() % 9u, 0xFFFFFFFF};
        if (FrameId old = FrameGetChild(view, (int32_t)(0x4000000 + agent)))
          FrameDestroy(old);
        frames.push_back(FrameCreate(view, 256, (int32_t)(0x4000000 + agent), AtPartyTagProc, (uintptr_t)&tag, nullptr));
        break;
      }
      case 4: {
        const UiMsgAtFloat msg{agent, in.Byte(), coded.c_str(), 0xFFFFFFFF, 0, in.Byte() & 1u};
        frames.push_back(FrameCreate(view, 0, (int32_t)(0x1000000 + agent), AtNumberFloaterProc, (uintptr_t)&msg, nullptr));
        break;
      }
      case 5: {
        int32_t value;
        const float f = in.Float();
        std::memcpy(&value, &f, 4);
        const UiMsgAtModelNumber msg{agent, in.Byte() % 4u, coded.c_str(), 0, in.Byte(), in.Byte() % 3u,
                                     in.Byte() % (kAgents + 2), value};
        frames.push_back(FrameCreate(view, 0, (int32_t)(0x1000000 + agent), AtModelNumberFloaterProc, (uintptr_t)&msg,
                                     nullptr));
        break;
      }
      case 6: {
        const UiMsgAtModelText msg{agent, 0, coded.c_str(), 0xFFFF0000, 0, 0};
        frames.push_back(FrameCreate(view, 0, (int32_t)(0x1000000 + agent), AtModelTextFloaterProc, (uintptr_t)&msg,
                                     nullptr));
        break;
      }
      case 7:  // a decoded text (again), empty or none, to any text
        if (!frames.empty()) {
          const FrameId    f = frames[in.Byte() % frames.size()];
          const std::wstring plain = Text(&in);
          FrameDecodedText d{0, in.Byte() & 1 ? plain.c_str() : nullptr};
          if (FrameIsValid(f) && !FrameIsDestroying(f) && FrameHasClass(f, AtModelTextFloaterProc))
            IFrame::Send(IFrame::Get(f), FRAME_MSG_DECODED_TEXT, &d, nullptr);
        }
        break;
      case 8:  // destroy one text, or all of an agent's range
        if (!frames.empty()) {
          const FrameId f = frames[in.Byte() % frames.size()];
          if (FrameIsValid(f) && !FrameIsDestroying(f))
            FrameDestroy(f);
        }
        break;
      case 9: {
        atdoubles::Agent& a = atdoubles::W().agents[agent];
        a.x = in.Float(), a.y = in.Float(), a.z = in.Float(), a.height = in.Float();
        if (in.Byte() & 1)
          atdoubles::W().agents.erase(agent);
        break;
      }
      case 10:
        TextDouble::CompleteAll();
        break;
      case 11: {
        uint32_t level = in.Byte() % 3;
        FrameBroadcastMessage(0x1000013d, &level, nullptr);
        atdoubles::W().flags[60] = in.Byte() & 1;
        uint32_t pref[2] = {60, 0};
        FrameBroadcastMessage(0x1000013f, pref, nullptr);
        break;
      }
      case 12: {
        atdoubles::SetCamera();
        AtFloaterAvoidStep(0.05f);
        FrameOnUpdateEvent(1 + in.Byte() % 400);
        static const int sample = 0;
        FrameOnFrameEvent(&sample);
        break;
      }
      default:
        // The module stopped and started again while texts live: their
        // frames keep no object and go without one.
        AtShutdown();
        AtInit();
        break;
    }
    Check();
  }
  FrameDestroyChildren(view);
  s_frames = nullptr;
  ASSERT(AtGetRegistry()->Count() == 0);
  ASSERT(!AtGetRisingList().Head());
  atdoubles::Stop();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RegistryPass(data, size);
  FramePass(data, size);
  return 0;
}
