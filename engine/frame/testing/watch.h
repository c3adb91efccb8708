#pragma once
// Entry points of the graphics layer watched on their way to it: the
// linker's wrapping (-Wl,--wrap=<name>, set by the build where it defines
// OV_GR_WATCH) sends the program's calls to the watching entry, which calls
// the layer's own.

#define OV_GR_STR2(x) #x
#define OV_GR_STR(x) OV_GR_STR2(x)
#define OV_GR_WRAP(name) __asm__(OV_GR_STR(__USER_LABEL_PREFIX__) "__wrap_" name)
#define OV_GR_REAL(name) __asm__(OV_GR_STR(__USER_LABEL_PREFIX__) "__real_" name)

// The layer's entry and the watching one in its place.
#define OV_GR_PAIR(ret, real, watch, params, sym) \
  ret real params OV_GR_REAL(sym);                \
  ret watch params OV_GR_WRAP(sym);
