#pragma once
// Opening the data archive at start-up (with retries and the repair window),
// the disc copy, and the modal error window of fatal start-up errors.

#include <cstdint>

#include "base/rtl/exe/file.h"

// Counts one archive reference; with the flag and no archive yet opens
// "Ov.dat" beside the program. Nonzero on success.
int      DnArchiveOpen(bool open);
// Drops one reference; the last commits and closes the archive.
void     DnArchiveClose();
void     DnArchiveSetAutoCommit(bool on);
HArchive DnArchiveGetInterface();
// Copies the archive from the installation discs when the program was
// installed from them; nonzero to go on.
int      DnArchiveInstallFromDisc();
// Shows the error window until OK or close.
void     DnErrorShow(const char* message);

// The reference count and the open archive (Windows-free).
// Counts one reference; true when the caller is to open the archive (asked
// to, and none is open).
bool     DnArchiveAddRef(bool open);
// Makes the opened archive the file layer's.
void     DnArchiveSetOpened(HArchive archive);
// The open archive, or none.
HArchive DnArchiveGetOpened();

// True with administrator rights; else an elevated restart is arranged and
// false.
bool     DnRequireAdministrator();

// The repair bar's value (0..4096) for the archive's progress figures.
uint32_t DnRepairBarValue(uint32_t done, uint32_t total);
