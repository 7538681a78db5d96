#include "engine/core/engine.h"

#include <cmath>
#include <limits>

TEngine::TEngine() : Host(&quiet_) {}

int AutoPeriod(int width) {
  const long double v = static_cast<long double>(width) * 0.1375515818431911967L;
  return static_cast<int>(std::nearbyint(v));
}

int AutoBaseFor(int width) { return EvenBase(AutoPeriod(width)); }

int EvenBase(int base) {
  if (base <= 0 || base % 2 == 0) return base;
  // Up to the next even period; the largest int has none above it.
  return base < std::numeric_limits<int>::max() ? base + 1 : base - 1;
}
