// The pixel loops alone: blending a translucent row over a frame's and copying an opaque one,
// a whole 1080-pixel row at a time and in the short runs a picture's edges break into.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/image/PictureRuns.h"

namespace {

struct Rows {
  std::vector<uint32_t> src, dst;
  explicit Rows(int n) : src(std::size_t(n)), dst(std::size_t(n)) {
    std::mt19937 random(3);
    for (auto& p : src) {
      const uint32_t a = random() % 256;
      p = (a << 24) | ((random() % (a + 1)) << 16) | ((random() % (a + 1)) << 8) | (random() % (a + 1));
    }
    for (auto& p : dst) p = 0xff000000u | (random() & 0xffffff);
  }
};

// state.range(0): the run's length; the row is covered by runs of that length.
void BM_BlendOverRuns(benchmark::State& state) {
  const int run = int(state.range(0));
  Rows rows(1080);
  for (auto _ : state) {
    for (int x = 0; x + run <= 1080; x += run) eng::blendOver(rows.dst.data() + x, rows.src.data() + x, run);
    benchmark::DoNotOptimize(rows.dst.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (1080 / run) * run);
}
BENCHMARK(BM_BlendOverRuns)->Arg(1080)->Arg(24)->Arg(7);

void BM_CopyOpaqueRuns(benchmark::State& state) {
  const int run = int(state.range(0));
  Rows rows(1080);
  for (auto _ : state) {
    for (int x = 0; x + run <= 1080; x += run) eng::copyOpaque(rows.dst.data() + x, rows.src.data() + x, run);
    benchmark::DoNotOptimize(rows.dst.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (1080 / run) * run);
}
BENCHMARK(BM_CopyOpaqueRuns)->Arg(1080)->Arg(24);

}  // namespace
