#pragma once
// PixelVectors: N premultiplied ARGB32 pixels at once, in the compilers' own vector types, so
// that one source of a pixel loop compiles to SSE2 or AVX2 on x86-64 and to NEON on arm64. The
// same pixels are seen as 4N bytes, 2N 16-bit halves or N 32-bit words; a cast between these
// only renames the bits. The loops take 8 pixels a step (one AVX2 register, a pair of SSE2 or
// NEON registers) and 4 for what is left. The helpers, and the loops' bodies, are always
// inlined, so a vector never crosses a call (the warnings about passing wide vectors are off
// for that reason).
#include <cstdint>

// On x86-64 a pixel loop is built twice from its one source: for the baseline processor (SSE2)
// and, inlined into a function marked VELMORA_AVX2_FORM, for one with AVX2, which the loop's
// entry takes when cpuHasAvx2(). NEON is part of every arm64 processor: there it is built once.
#if defined(__x86_64__) && defined(__GNUC__)
#define VELMORA_AVX2_FORMS 1
#define VELMORA_AVX2_FORM __attribute__((target("avx2")))
#endif
#define VELMORA_PIXEL_INLINE [[gnu::always_inline]] inline

namespace eng {

// The vector types of N pixels, for N = 4 and 8. (Spelt out for each N: GCC does not take a
// vector type whose size depends on a template argument as a vector everywhere.)
template <int N>
struct PixelVectorTypes;
template <>
struct PixelVectorTypes<4> {
  typedef uint8_t Bytes __attribute__((vector_size(16)));
  typedef uint16_t Halves __attribute__((vector_size(16)));
  typedef uint32_t Words __attribute__((vector_size(16)));
  typedef uint8_t Mask __attribute__((vector_size(4)));
};
template <>
struct PixelVectorTypes<8> {
  typedef uint8_t Bytes __attribute__((vector_size(32)));
  typedef uint16_t Halves __attribute__((vector_size(32)));
  typedef uint32_t Words __attribute__((vector_size(32)));
  typedef uint8_t Mask __attribute__((vector_size(8)));
};

template <int N>
struct PixelVectors : PixelVectorTypes<N> {
  using typename PixelVectorTypes<N>::Bytes;
  using typename PixelVectorTypes<N>::Halves;
  using typename PixelVectorTypes<N>::Words;
  using typename PixelVectorTypes<N>::Mask;  // N bytes, one a pixel
  // The same at any pixel's address (rows are 4-byte aligned, no more), and masks at any byte.
  typedef Words WordsAt __attribute__((aligned(4), may_alias));
  typedef Mask MaskAt __attribute__((aligned(1), may_alias));

  VELMORA_PIXEL_INLINE static Words load(const uint32_t* p) { return *reinterpret_cast<const WordsAt*>(p); }
  VELMORA_PIXEL_INLINE static void store(uint32_t* p, Words v) { *reinterpret_cast<WordsAt*>(p) = v; }
  VELMORA_PIXEL_INLINE static Mask loadMask(const uint8_t* p) { return *reinterpret_cast<const MaskAt*>(p); }
  // Each mask byte in the low byte of its pixel's word.
  VELMORA_PIXEL_INLINE static Words widen(Mask m) { return __builtin_convertvector(m, Words); }

  // Each 16-bit half t (at most 255 * 255) divided by 255, rounded as the compositor rounds:
  // t += 128; (t + (t >> 8)) >> 8, which is the high half of t * 257. Left in the half's low
  // byte.
  VELMORA_PIXEL_INLINE static Halves divideBy255(Halves t) {
    t += 0x80;
#if defined(__x86_64__) && !defined(__clang__)
    // x86 multiplies 16-bit lanes keeping the high halves (pmulhuw), one instruction for the
    // shift, add, shift below. GCC has no vector operator for it, but makes it of this loop
    // over the lanes, in the SSE2 and the AVX2 form alike. (Clang leaves the loop a loop.)
    Halves q;
    for (int i = 0; i < 2 * N; ++i) q[i] = uint16_t((uint32_t(t[i]) * 257u) >> 16);
    return q;
#else
    // NEON shifts right and adds in one instruction (usra): two for the lot.
    return (t + (t >> 8)) >> 8;
#endif
  }

  // a + b for each byte, held at 255: b is first cut to the room a leaves (~a).
  VELMORA_PIXEL_INLINE static Bytes addSaturated(Bytes a, Bytes b) { return addWithin(a, b, ~a); }
  VELMORA_PIXEL_INLINE static Bytes addWithin(Bytes a, Bytes b, Bytes room) { return a + (b < room ? b : room); }

  // Each pixel's bytes (B, G, R, A) times that pixel's factor (0..255 in each word's low half)
  // / 255, rounded: its B and R in the even halves, G and A in the odd ones, all at once.
  VELMORA_PIXEL_INLINE static Words scale(Words pixels, Words factor) {
    const Halves f = Halves(factor | (factor << 16));
    const Halves br = divideBy255((Halves(pixels) & 0xff) * f);
    const Halves ga = divideBy255((Halves(pixels) >> 8) * f);
    return Words(br | (ga << 8));
  }

  // Premultiplied source over destination: s + d * (255 - alpha of s) / 255, held at 255.
  // (~s holds both the room each byte of s leaves and, in its top byte, 255 - alpha.)
  VELMORA_PIXEL_INLINE static Words over(Words d, Words s) {
    const Words room = ~s;
    return Words(addWithin(Bytes(s), Bytes(scale(d, room >> 24)), Bytes(room)));
  }
};

}  // namespace eng
