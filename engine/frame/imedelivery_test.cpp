// Input-method blocks as the platform layer builds them reach the focused
// frame through the event system unchanged: the composition, candidate and
// reading messages carry the blocks' own bytes.
#include <cstring>
#include <vector>

#include "base/os/ime.h"
#include "engine/event/evtcontext.h"
#include "engine/frame/inputtest.h"

using namespace FrameTest;

namespace {

// One message as the hook saw it. The bytes are copied out during the call, so the comparison at
// the end does not depend on the record still being there.
struct Got {
  uint32_t msgId;
  std::vector<uint8_t> bytes;  // header words, then the data
};

// Feeds platform blocks through translation, queue and dispatch to a focused frame, whose hook
// flattens each input-method record back into bytes. The tests compare these with bytes copied
// from the block before it was delivered.
class ImeDelivery : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    got.clear();
    m_edit = FrameCreate(0, 0, 0, ProcB, 0, nullptr);
    g_hooks[1] = [this](const FrameMsgHdr* hdr, void* data, void*) {
      Got g = {hdr->msgId, {}};
      auto put = [&g](const void* p, size_t n) {
        g.bytes.insert(g.bytes.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
      };
      switch (hdr->msgId) {
        case FRAME_MSG_IME_CANDIDATES:
        case FRAME_MSG_IME_CANDIDATES_OPEN: {
          auto* r = static_cast<FrameImeCandidatesRecord*>(data);
          put(r->header, sizeof(r->header));
          // Word 7 of the header is the size of the data in bytes; for a reading it is word 3.
          put(r->data, r->header[7]);
          break;
        }
        case FRAME_MSG_IME_READING: {
          auto* r = static_cast<FrameImeReadingRecord*>(data);
          put(r->header, sizeof(r->header));
          put(r->data, r->header[3]);
          break;
        }
        case FRAME_MSG_IME_COMPOSITION: {
          auto* r = static_cast<FrameImeCompositionRecord*>(data);
          put(r->header, sizeof(r->header));
          for (uint32_t i = 0; i < r->length; ++i) {
            // The text is narrowed to 16-bit units before it is copied, so the bytes match the
            // block's whatever the width of the record's characters.
            const uint16_t unit = (uint16_t)r->text[i];
            put(&unit, 2);
          }
          break;
        }
        default:
          // An input-method message with no case above is recorded without bytes, so it upsets the
          // count the test expects. Messages outside the range, such as those sent on a focus
          // change, leave no trace.
          if (hdr->msgId >= FRAME_MSG_IME_CANDIDATES && hdr->msgId <= FRAME_MSG_IME_COMPOSITION)
            got.push_back(g);
          return 0;
      }
      got.push_back(g);
      return 0;
    };
    FrameSetFocus(m_edit);
    EvtQueueInit(&m_queue);
  }
  void TearDown() override {
    EvtQueueDestroy(&m_queue);
    InputFixture::TearDown();
  }
  // The record goes through the event system's translation and dispatch.
  void Deliver(uint32_t kind, void* block) {
    OsInputRecord r = {kind, 0, 0, 0, 0, block};
    EvtOsTranslate(&r, &m_queue);
    EvtQueueReader reader;
    EvtQueueTake(&m_queue, &reader);
    uint32_t id, bytes;
    bool source;
    // The queue is drained until it gives no more data, and the reader is ended after the last
    // message has been dispatched.
    while (const void* data = EvtQueueNext(&reader, &id, &bytes, &source))
      Dispatch(id, data, bytes);
    EvtQueueReaderEnd(&reader);
  }
  std::vector<Got> got;
  FrameId m_edit = 0;
  EvtQueue m_queue;
};

std::vector<uint8_t> Bytes(const void* p, size_t n) {
  return std::vector<uint8_t>(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
}

TEST_F(ImeDelivery, BlocksReachTheFocusedFrameWithTheirBytes) {
  // Candidates: the 8 header words and the strings.
  std::vector<std::u16string> strings = {u"\u5019 1", u"\u88dc2"};
  auto proc = [](void* data, uint32_t index, const uint16_t** chars) -> uint32_t {
    auto& s = (*static_cast<std::vector<std::u16string>*>(data))[index];
    *chars = reinterpret_cast<const uint16_t*>(s.data());
    return (uint32_t)s.size();
  };
  const ImeCandidateHeader header = {1, 2, 1, 0, 0, 9};
  void* candidates = ImeCandidateBlock(header, 0, 2, proc, &strings);
  uint32_t words[8];
  std::memcpy(words, candidates, sizeof(words));
  // The expected bytes are taken before Deliver, and the block is not touched afterwards. The 32
  // are the eight header words.
  const std::vector<uint8_t> candidateBytes = Bytes(candidates, 32 + words[7]);
  Deliver(OS_INPUT_IME_CANDIDATE_OPEN, candidates);
  // The second delivery gets a block of its own, built from the same input, so candidateBytes
  // holds for both messages.
  void* again = ImeCandidateBlock(header, 0, 2, proc, &strings);
  Deliver(OS_INPUT_IME_CANDIDATE_CHANGE, again);

  // Reading: 4 words and two characters with their NULs.
  const uint16_t bopo[] = {0x3105, 0x3106};
  void* reading = ImeReadingBlock(1, bopo, 2, -1);
  // Two characters, each with a NUL, make four units of two bytes: 8.
  const std::vector<uint8_t> readingBytes = Bytes(reading, 16 + 8);
  Deliver(OS_INPUT_IME_READING, reading);

  // Composition: the first five words and the text (the frame message does
  // not carry the counts).
  ImeComposition c;
  ImeCompInit(&c);
  const uint16_t kana[] = {0x304B, 0x306A};
  ImeCompUpdate(&c, kana, 2, 1, false, nullptr, 0, nullptr, 0);
  void* composition = ImeCompBlock(&c);
  std::vector<uint8_t> compositionBytes = Bytes(composition, 20);
  // The text starts after eight words, so the three words between byte 20 and byte 32 are left
  // out. Its 6 bytes are the two kana and one more unit.
  const std::vector<uint8_t> text = Bytes(static_cast<uint8_t*>(composition) + 32, 6);
  compositionBytes.insert(compositionBytes.end(), text.begin(), text.end());
  Deliver(OS_INPUT_IME_COMPOSITION, composition);
  ImeCompFree(&c);

  // An assert, since the checks below index got up to 3.
  ASSERT_EQ(4u, got.size());
  EXPECT_EQ((uint32_t)FRAME_MSG_IME_CANDIDATES_OPEN, got[0].msgId);
  EXPECT_EQ(candidateBytes, got[0].bytes);
  EXPECT_EQ((uint32_t)FRAME_MSG_IME_CANDIDATES, got[1].msgId);
  EXPECT_EQ(candidateBytes, got[1].bytes);
  EXPECT_EQ((uint32_t)FRAME_MSG_IME_READING, got[2].msgId);
  EXPECT_EQ(readingBytes, got[2].bytes);
  EXPECT_EQ((uint32_t)FRAME_MSG_IME_COMPOSITION, got[3].msgId);
  EXPECT_EQ(compositionBytes, got[3].bytes);
}

}  // namespace
