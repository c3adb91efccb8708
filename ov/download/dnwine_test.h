#pragma once
// Shared by the download layer's Windows tests.

// The installer's texts and registry folder, set once per process.
void DnWineSetupInstall();
