/*
 * Copies the archives of a numbered series of discs, one after another, into a single destination
 * archive. For each number the description is read afresh at every attempt and checked against the
 * series, and only then is the disc's archive opened. A failed attempt leads to a prompt and
 * another attempt, until the caller's interface gives up. The bytes of finished discs are summed,
 * and both the fit check and the percentage build on that sum.
 */
#include "ov/download/dndisc.h"

#include <vector>

#include "base/os/clock.h"
#include "base/rtl/exe/filemgr.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/propctx.h"
#include "base/rtl/str.h"

void DnDiscRead(HProfile profile, DnDiscInfo* info) {
  // Bytes and Disc each hold two values, chosen by the last argument: 0 is this disc's, 1 the
  // series'.
  info->bytes = ProfileGetUnsigned(profile, L"CDROM", L"Bytes", 1, 0);
  info->seriesBytes = ProfileGetUnsigned(profile, L"CDROM", L"Bytes", 1, 1);
  info->disc = ProfileGetUnsigned(profile, L"CDROM", L"Disc", 1, 0);
  info->discs = ProfileGetUnsigned(profile, L"CDROM", L"Disc", 1, 1);
  info->chapter = ProfileGetUnsigned(profile, L"CDROM", L"Chapter", 0, 0);
}

bool DnDiscValid(const DnDiscInfo& d) {
  return d.seriesBytes && d.discs && d.discs <= DN_DISC_MAX && d.disc >= 1 && d.disc <= d.discs &&
         d.bytes <= d.seriesBytes;
}

bool DnDiscAccept(const DnDiscInfo& series, const DnDiscInfo& disc, uint32_t wanted, uint64_t bytesBefore) {
  // bytesBefore is compared with the series first, so the 64-bit sum after it cannot wrap. With
  // 600 of 1000 bytes done, a disc of 400 fits and one of 500 does not.
  return DnDiscValid(disc) && disc.seriesBytes == series.seriesBytes && disc.discs == series.discs &&
         disc.chapter == series.chapter && disc.disc == wanted && bytesBefore < disc.seriesBytes &&
         bytesBefore + disc.bytes <= disc.seriesBytes;
}

float DnDiscPercent(uint64_t copied, uint64_t total, const DnDiscInfo& disc, uint64_t bytesBefore) {
  if (!disc.seriesBytes)
    return 0.0f;
  float share = total ? (float)copied / (float)total : 1.0f;
  if (share > 1.0f)
    share = 1.0f;
  // Half of a 400-byte disc after 600 of 1000 bytes gives 0.5 * 0.4 + 0.6, so 80 percent.
  float percent = (share * (float)disc.bytes / (float)disc.seriesBytes + (float)bytesBefore / (float)disc.seriesBytes) *
                  100.0f;
  return percent < 0.0f ? 0.0f : percent > 100.0f ? 100.0f : percent;
}

namespace {

struct CopyProgress {
  IDnDiscUi* ui;
  const DnDiscInfo* disc;
  uint64_t bytesBefore;
  uint32_t last;
  bool shown;
};

bool OnCopy(void* context, uint64_t copied, uint64_t total) {
  CopyProgress* p = static_cast<CopyProgress*>(context);
  uint32_t now = ExeTimeGetMs();
  // The first report goes out at once, later ones at least 500 ms apart; the unsigned difference
  // stays right when the millisecond count wraps.
  if (p->shown && now - p->last < 500)
    return true;
  p->shown = true;
  p->last = now;
  p->ui->Progress(DnDiscPercent(copied, total, *p->disc, p->bytesBefore));
  return true;
}

// Joins a name to a folder with the separator the folder already uses.
void Join(wchar_t* dest, const wchar_t* folder, unsigned folderChars, const wchar_t* name) {
  wchar_t separator = L'\\';
  for (unsigned i = 0; i < folderChars; ++i)
    if (folder[i] == L'/')
      separator = L'/';
  StrPrintf(dest, MAX_PATH, L"%.*s%c%s", (int)folderChars, folder, separator, name);
}

unsigned TrimmedChars(const wchar_t* folder) {
  unsigned n = StrLen(folder);
  while (n > 1 && (folder[n - 1] == L'\\' || folder[n - 1] == L'/'))
    --n;
  return n;
}

// The disc's description, when it reads: it lies in the source folder's parent.
bool ReadInfo(const wchar_t* source, DnDiscInfo* info) {
  unsigned n = TrimmedChars(source);
  while (n && source[n - 1] != L'\\' && source[n - 1] != L'/')
    --n;
  wchar_t path[MAX_PATH];
  Join(path, source, n ? n - 1 : 0, L"CDROM.ini");
  HProfile profile = ProfileCreate();
  bool ok = ProfileAddFile(profile, path);
  if (ok)
    DnDiscRead(profile, info);
  HandleClose(profile);
  return ok;
}

}  // namespace

bool DnDiscCopy(const wchar_t* source, HArchive dest, IDnDiscUi* ui, uint32_t* chapter) {
  DnDiscInfo series = {};
  bool haveSeries = false;
  uint64_t bytesBefore = 0;
  for (uint32_t i = 1;; ++i) {
    DnDiscInfo disc = {};
    HArchive archive = nullptr;
    for (;;) {
      if (ReadInfo(source, &disc)) {
        if (!haveSeries && DnDiscValid(disc)) {
          // The first valid description fixes the series whatever its number: disc 2 offered first
          // sets it and is then refused as disc 1.
          series = disc;
          haveSeries = true;
        }
        if (haveSeries && DnDiscAccept(series, disc, i, bytesBefore)) {
          wchar_t name[MAX_PATH], path[MAX_PATH];
          if (i == 1)
            StrPrintf(name, MAX_PATH, L"%s.dat", ProgramGetShortName());
          else
            StrPrintf(name, MAX_PATH, L"%s%u.dat", ProgramGetShortName(), i);
          Join(path, source, TrimmedChars(source), name);
          archive = ArchiveFileOpen(path, FILE_OPEN_READ | FILE_OPEN_SHARED, nullptr, nullptr);
          if (archive)
            break;
          LogMsg(2, "Disc copy: the archive of disc %u does not open", i);
        } else {
          LogMsg(2, "Disc copy: the disc offered is not disc %u of the series", i);
        }
      }
      // Reached only after a failed attempt, so a disc already in place is copied without a
      // prompt. Giving up leaves chapter as the caller set it.
      if (!ui->Prompt(i))
        return false;
    }
    CExeFileArchive* from = static_cast<CExeFileArchive*>(FileGetManagerObject(archive));
    std::vector<ArchiveEnumRecord> records;
    ExeArchiveEnumerate(from, &records);
    if (!records.empty()) {
      CopyProgress progress = {ui, &disc, bytesBefore, 0, false};
      bool canceled = false;
      ExeArchiveCopyFiles(from, static_cast<CExeFileArchive*>(FileGetManagerObject(dest)), &records, OnCopy,
                          &progress, &canceled);
    }
    FileClose(archive);
    // series is set by now, since no archive is opened without it. OnCopy may have dropped the
    // last report, so 100 is sent here.
    if (i == series.discs) {
      ui->Progress(100.0f);
      *chapter = series.chapter;
      return true;
    }
    bytesBefore += disc.bytes;
  }
}
