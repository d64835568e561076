// Fuzzes the compensation file reader: any text gives sixteen values or none.
#include <string_view>

#include "link/compensation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto values =
      zelvoran::ReadCompensation(std::string_view(reinterpret_cast<const char*>(data), size));
  if (values && values->size() != zelvoran::kCoefficients) __builtin_trap();
  return 0;
}
