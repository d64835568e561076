// Holds the regional decimal separator, read once from the locale at start-up.
#include "platform/regional.h"

#include <clocale>

namespace zelvoran {
namespace {
char g_separator = '.';
}

char DecimalSeparator() {
  return g_separator;
}

void SetDecimalSeparator(char separator) {
  g_separator = separator;
}

void TakeRegionalSettings() {
  const std::lconv* conv = std::localeconv();
  if (conv != nullptr && conv->decimal_point != nullptr && conv->decimal_point[0] != '\0' &&
      conv->decimal_point[1] == '\0') {
    g_separator = conv->decimal_point[0];
  }
}

}  // namespace zelvoran
