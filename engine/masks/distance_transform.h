#pragma once
// Exact Euclidean distance transform in time linear in the pixels: the distance along each column
// first (two sweeps down and up the rows), then along each row the lower envelope of the
// parabolas those distances give (Felzenszwalb and Huttenlocher).
#include <cstdint>
#include <functional>
#include <vector>

// For a width x height grid, row by row, where `inside` is non-zero on the pixels of a shape: the
// squared distance from each pixel centre to the nearest pixel centre outside the shape (0
// outside). Pixels beyond the grid count as outside, so a shape touching the border ends there.
// Empty for an empty grid. `eachRow`, when given, is called before each row of the second pass (a
// caller that stops the work throws from it).
std::vector<std::uint32_t> SquaredDistanceToOutside(const std::vector<std::uint8_t>& inside,
                                                    int width, int height,
                                                    const std::function<void()>& eachRow = {});
