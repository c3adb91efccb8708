// Reply streams from a server: the dialogue must end without reading out of
// bounds or looping, whatever arrives in whatever pieces.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/os/mail.h"

namespace {

// The first byte of each step sets the receive size; a size of 0 closes.
class CFuzzPeer : public CMailLink {
 public:
  CFuzzPeer(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool Send(const void*, unsigned) override { return true; }
  int Receive(void* buffer, unsigned room) override {
    if (m_at >= m_size)
      return 0;
    unsigned want = m_data[m_at++];
    if (!want)
      return m_at & 1 ? 0 : -1;
    if (want > room)
      want = room;
    if (want > m_size - m_at)
      want = (unsigned)(m_size - m_at);
    if (!want)
      return 0;
    memcpy(buffer, m_data + m_at, want);
    m_at += want;
    return (int)want;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const MailService service = {"tarnwick.example", "noreply@tarnwick.example", "a@x.example;b@x.example"};
  MailRequest request;
  if (!MailFillRequest(&request, service, "Ov.exe", "h:6112", "Exception", "f.cpp", 1, ".\r\nnote", nullptr,
                       ".\r\nreport\n."))
    return 0;
  CFuzzPeer peer(data, size);
  MailDialogue(&peer, request, service);
  return 0;
}
