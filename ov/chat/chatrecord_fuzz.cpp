// Application records from the game-server client are untrusted: records of
// every code the chat reads, of any size and content, are refused or shown
// without a crash, an assertion or unbounded memory; held whispers and
// whisper partners stay within their limits. Byte 0 chooses the code (and
// whether whispers are held), byte 1 the preferences; the record follows.
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "base/rtl/err.h"
#include "base/rtl/propctx.h"
#include "ov/chat/chatcli.h"
#include "ov/chat/ctint.h"
#include "ov/chat/testing/chat_doubles.h"
#include "ov/comm/testing/comm_doubles.h"

namespace {
const uint8_t kCodes[] = {'&', ',', '-', '.', '/', '0', '1', '2', 0, 255};

struct Setup {
  Setup() {
    chat_doubles::S().party     = {L"Aria", L"Bram"};
    chat_doubles::S().friends   = {{L"Cato", 1, 1}, {L"Dana", 4, 1}};
    chat_doubles::S().noteName  = L"Eve";
    chat_doubles::S().userData  = (std::filesystem::temp_directory_path() / "ovchatrecord_fuzz").wstring();
    m_prop = PropContextCreate(0);
    PropContextSet(m_prop);
    ChatStart();
    ChatEditEnable();
    PropContextSet(nullptr);
  }
  ~Setup() {
    PropContextSet(m_prop);
    ChatStop();
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
  }
  PropContext* m_prop;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup s_setup;
  if (size < 2)
    return 0;
  PropContextSet(s_setup.m_prop);
  const uint32_t code = kCodes[data[0] % sizeof(kCodes)];
  chat_doubles::S().flags[CHAT_FLAG_WHISPER_FRIENDS_ONLY] = data[1] & 1;
  chat_doubles::S().filterLevel                           = (data[1] >> 1) & 3;
  if (data[0] & 0x80)
    ChatLogHoldWhispers();
  ChatLogOnRecord(code, (uint32_t)(size - 2), data + 2);
  if (data[0] & 0x40)
    ChatLogReleaseWhispers();
  const ChatLog* log = ChatLogGet();
  ASSERT(log && log->queued.Count() <= CHAT_WHISPER_QUEUE_MAX);
  ASSERT(log->partners.Count() <= CHAT_WHISPER_PARTNERS_MAX);
  comm_doubles::Reset();
  chat_doubles::S().sounds.clear();
  PropContextSet(nullptr);
  return 0;
}
