/*
 * Fills the numbered places of an error format in one pass.
 */
#include "platform/errors.h"

std::string FillMessage(const std::string& format, const std::vector<std::string>& values) {
  std::string out;
  out.reserve(format.size());
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char next = i + 1 < format.size() ? format[i + 1] : '\0';
    const std::size_t place = static_cast<std::size_t>(next - '1');
    // With "%2 of %1" and {"a", "b"}, the result is "b of a"; "%3" with two values stays "%3".
    if (format[i] == '%' && next >= '1' && next <= '9' && place < values.size()) {
      out += values[place];
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}
