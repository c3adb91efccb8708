#pragma once
// Assertions. Every failed assertion is fatal: the handler writes the crash
// report and ends the process with exit code 1. It never returns.

#include <cstddef>

[[noreturn]] void ErrAssert(const char* expr, const char* file, unsigned line);

#define ASSERT(expr) \
  ((expr) ? (void)0 : ErrAssert(#expr, __FILE__, __LINE__))
#define ASSERTMSG(expr, text) \
  ((expr) ? (void)0 : ErrAssert(text, __FILE__, __LINE__))
#define FATAL(text) ErrAssert(text, __FILE__, __LINE__)
// Default branch of a switch over an enumeration.
#define ASSERT_NO_DEFAULT(var) \
  ErrAssert("No valid case for switch variable '" #var "'", __FILE__, __LINE__)

template <typename T, size_t N>
constexpr size_t arrsize(const T (&)[N]) { return N; }
#define marrsize(type, member) (sizeof(((type*)nullptr)->member) / sizeof(((type*)nullptr)->member[0]))
