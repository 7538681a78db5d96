#pragma once
// The rule for a main window's bounds read back from a settings file, which may be damaged or
// hostile: a width and height of 1 to 100000 and a position at most 100000 from the origin,
// checked in 64 bits so that no later sum of them overflows an int. Larger values come from a
// damaged file, not from any screen; the window then takes its first-start bounds.
inline constexpr long long kMaxWindowExtent = 100000;

inline bool UsableWindowBounds(long long left, long long top, long long width, long long height) {
  auto within = [](long long value, long long low) {
    return value >= low && value <= kMaxWindowExtent;
  };
  return within(width, 1) && within(height, 1) && within(left < 0 ? -left : left, 0) &&
         within(top < 0 ? -top : top, 0);
}
