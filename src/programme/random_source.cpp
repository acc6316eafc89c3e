#include "programme/random_source.h"

#include <chrono>

namespace Mod4000 {

double UniformRandom::Next() {
  // 53 random bits: every value is exact and below 1.
  return static_cast<double>(engine_() >> 11) * (1.0 / 9007199254740992.0);
}

namespace {

RandomSource*& Installed() {
  static RandomSource* installed = nullptr;
  return installed;
}

RandomSource& ClockStarted() {
  static UniformRandom source(
      static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()) ^
      std::random_device{}());
  return source;
}

}  // namespace

RandomSource& Random() {
  RandomSource* r = Installed();
  return r ? *r : ClockStarted();
}

RandomSource* SetRandom(RandomSource* r) {
  RandomSource* previous = Installed();
  Installed() = r;
  return previous;
}

int32_t RandomIndex(int32_t count) {
  if (count <= 1) return 0;
  const auto i = static_cast<int32_t>(Random().Next() * count);
  return i < count ? i : count - 1;
}

}  // namespace Mod4000
