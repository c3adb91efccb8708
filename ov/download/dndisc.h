#pragma once
// Copying the data archive from installation discs. Each disc carries a
// description ("CDROM.ini" beside the source folder, section "CDROM"); its
// values come from the disc and are checked before they are used: a
// description out of range is a wrong disc. Windows-free: the prompts and
// the progress go through the caller's interface.

#include <cstdint>

#include "base/rtl/exe/file.h"
#include "base/services/profile.h"

enum : uint32_t { DN_DISC_MAX = 99 };

struct DnDiscInfo {
  uint32_t bytes;        // bytes on this disc
  uint32_t seriesBytes;  // bytes of the whole series
  uint32_t disc;         // number of this disc (from 1)
  uint32_t discs;        // discs in the series
  uint32_t chapter;
};

// The description's values (defaults 1, 1, 1, 1, 0).
void DnDiscRead(HProfile profile, DnDiscInfo* info);
// A description that can start a series: series bytes and disc count not 0,
// at most DN_DISC_MAX discs, this disc's number and bytes within the series.
bool DnDiscValid(const DnDiscInfo& info);
// The disc is the one wanted of the series: valid, the same series (bytes,
// count, chapter), the wanted number, and its bytes fit after the bytes of
// the discs before it.
bool DnDiscAccept(const DnDiscInfo& series, const DnDiscInfo& disc, uint32_t wanted, uint64_t bytesBefore);
// Copy progress in percent (0..100) of the whole series.
float DnDiscPercent(uint64_t copied, uint64_t total, const DnDiscInfo& disc, uint64_t bytesBefore);

class IDnDiscUi {
 public:
  // Asks for the disc; false when the player gave up (closed the prompt).
  virtual bool Prompt(uint32_t disc) = 0;
  virtual void Progress(float percent) = 0;

 protected:
  ~IDnDiscUi() = default;
};

// Copies every disc's archive of the series in the source folder into the
// destination. True with the series' chapter when all were copied; false
// when the player gave up.
bool DnDiscCopy(const wchar_t* source, HArchive dest, IDnDiscUi* ui, uint32_t* chapter);
