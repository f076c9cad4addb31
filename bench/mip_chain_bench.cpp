// The smaller levels of a scene texture made on the CPU when the texture is first drawn
// (engine/render/mip_chain.h): the cost for one of the game's 256 x 256 fabric tiles, paid once per
// fabric when a level first shows it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/render/mip_chain.h"

namespace {

void BM_MipChainFabricTile(benchmark::State& rState) {
  constexpr int kSide = 256;
  std::vector<uint8_t> tile(static_cast<size_t>(kSide) * kSide * 4);
  for (size_t i = 0; i < tile.size(); ++i) tile[i] = static_cast<uint8_t>((i * 37u) ^ (i >> 9));
  size_t levels = 0;
  for (auto _ : rState) {
    const std::vector<eng::render::MipLevel> chain = eng::render::MakeMipChain(kSide, kSide, tile.data());
    levels = chain.size();
    benchmark::DoNotOptimize(chain.data());
  }
  rState.counters["levels"] = static_cast<double>(levels);
}
BENCHMARK(BM_MipChainFabricTile)->Unit(benchmark::kMicrosecond);

}  // namespace
