// libFuzzer target: every text is either refused with std::invalid_argument
// or gives a formula that gives itself again. Anything else (another
// exception, a crash, a sanitizer report) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "element.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string result;
  try {
    result = find_empirical(text);
  } catch (const std::invalid_argument&) {
    return 0;
  }
  if (result.empty() || find_empirical(result) != result) std::abort();
  return 0;
}
