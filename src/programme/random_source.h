#pragma once
// The one uniform random source of every draw of heats and lanes (module Mod4000). The program
// starts it from the clock, so official draws differ from one program start to the next; tests
// install a source with a fixed start so that they replay the same draws.

#include <cstdint>
#include <random>

namespace Mod4000 {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A uniform number in [0, 1).
  virtual double Next() = 0;
};

// Mersenne twister from a given start value.
class UniformRandom : public RandomSource {
 public:
  explicit UniformRandom(uint64_t start) : engine_(start) {}
  double Next() override;

 private:
  std::mt19937_64 engine_;
};

// The installed source; started from the clock on first use unless one was installed.
RandomSource& Random();
// Installs r (not owned; nullptr goes back to the clock-started source). Returns the previous.
RandomSource* SetRandom(RandomSource* r);

// A whole number from 0 to count - 1, uniformly (count >= 1).
int32_t RandomIndex(int32_t count);

}  // namespace Mod4000
