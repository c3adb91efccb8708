// The registered vertex converters: the common conversions of model vertices
// into device buffers, processor skinning and tangent-frame packing.
#include "engine/gr/grfvf.h"
#include "engine/gr/grfvfrun.h"

namespace {

// Instantiates the shared conversion loop once for each listed format pair and transform flag,
// with all three as compile-time constants. The static objects below pass their triple to the base
// constructor at start-up, and a caller that finds one in the registry runs it through Convert.
// The objects hold no state of their own for a conversion, so everything it needs comes in as
// arguments.
template <uint32_t D, uint32_t S, uint32_t T>
class CConverter : public CGrFvfConverter {
 public:
  CConverter() : CGrFvfConverter(D, S, T) {}
  void Convert(uint8_t* dest, uint8_t* destTerm, const uint8_t* source, unsigned count,
               const GrMatrix* matrices) const override {
    // The loop returns the address after the last vertex written, so the assertion catches a
    // caller whose count or destination stride disagrees with D. A count of 0 returns dest itself.
    dest = FvfConvertRun(dest, Fixed<D>(), source, Fixed<S>(), Fixed<T>(), count, matrices);
    ASSERTMSG(dest == destTerm, "dest == destTerm");
  }
};

// In registration order.
CConverter<0x1, 0x5, 0>     s_c01;
CConverter<0x5, 0x1, 0>     s_c02;
CConverter<0x5, 0x7, 1>     s_c03;
CConverter<0x101, 0x105, 0> s_c04;
CConverter<0x105, 0x101, 0> s_c05;
// With the transform flag set and no group word in the source, every vertex uses matrices[0].
CConverter<0x105, 0x105, 1> s_c06;
CConverter<0x101, 0x103, 1> s_c07;
CConverter<0x105, 0x107, 1> s_c08;
CConverter<0x301, 0x305, 0> s_c09;
CConverter<0x305, 0x301, 0> s_c10;
CConverter<0x305, 0x305, 1> s_c11;
CConverter<0x305, 0x307, 1> s_c12;
CConverter<0x701, 0x705, 0> s_c13;
CConverter<0x705, 0x701, 0> s_c14;
CConverter<0x705, 0x705, 1> s_c15;
CConverter<0x705, 0x707, 1> s_c16;
CConverter<0xF01, 0xF05, 0> s_c17;
CConverter<0xF05, 0xF01, 0> s_c18;
CConverter<0xF05, 0xF05, 1> s_c19;
CConverter<0xF05, 0xF07, 1> s_c20;
CConverter<0x5, 0x105, 0>   s_c21;
CConverter<0x5, 0x305, 0>   s_c22;
CConverter<0x5, 0x705, 0>   s_c23;
CConverter<0x5, 0xF05, 0>   s_c24;
CConverter<0x5, 0x107, 1>   s_c25;
CConverter<0x5, 0x307, 1>   s_c26;
CConverter<0x5, 0x707, 1>   s_c27;
CConverter<0x5, 0xF07, 1>   s_c28;
CConverter<0x705, 0x105, 0> s_c29;
CConverter<0x705, 0x305, 0> s_c30;
CConverter<0x105, 0x305, 0> s_c31;
CConverter<0x705, 0x105, 1> s_c32;
CConverter<0x705, 0x305, 1> s_c33;
CConverter<0x105, 0x305, 1> s_c34;
CConverter<0x141, 0x135, 0> s_c35;
CConverter<0x341, 0x335, 0> s_c36;
CConverter<0x341, 0x337, 1> s_c37;
// Destinations that keep the group word, such as 0x343, are listed with transform 0, because the
// loop asserts that grouped output is not transformed.
CConverter<0x343, 0x337, 0> s_c38;
CConverter<0x741, 0x735, 0> s_c39;
CConverter<0x741, 0x737, 1> s_c40;
CConverter<0x743, 0x737, 0> s_c41;
CConverter<0xF41, 0xF37, 1> s_c42;
CConverter<0xF43, 0xF37, 0> s_c43;
CConverter<0xF41, 0xF35, 0> s_c44;

}  // namespace

void GrFvfConverterRegister() {}
