#pragma once
// Cases of uihost_run kept in files of their own: each answers the half-second
// ticks of its cases.

// 0: not this file's case (or not yet); 1: the case goes on; -1: it ends.
int UiHostLoadingStep(const char* name, unsigned tick);
