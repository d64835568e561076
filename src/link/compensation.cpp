// The compensation file reader. A number always uses ".", whatever the regional settings.
#include "link/compensation.h"

#include <cstdio>
#include <string>

#include "link/commands.h"
#include "timing/number_text.h"

namespace zelvoran {
namespace {

constexpr char kCtrlZ = 0x1A;
constexpr size_t kMostNumberChars = 64;

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text.substr(0, text.find(kCtrlZ))) {}

  // The next number, 0 at the end of the file, nothing for a token that is not a number.
  std::optional<long double> Number() {
    while (at_ < text_.size() && static_cast<unsigned char>(text_[at_]) <= ' ') ++at_;
    if (at_ == text_.size()) return 0.0L;
    const size_t start = at_;
    while (at_ < text_.size() && static_cast<unsigned char>(text_[at_]) > ' ' &&
           at_ - start < kMostNumberChars) {
      ++at_;
    }
    return FixedTextToReal(text_.substr(start, at_ - start));
  }

  // Past the end of the current line: a CR, with the LF after it if there is one.
  void SkipLine() {
    while (at_ < text_.size() && text_[at_] != '\r') ++at_;
    if (at_ < text_.size()) ++at_;
    if (at_ < text_.size() && text_[at_] == '\n') ++at_;
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

// False when the file does not open or does not read (a folder, say).
bool ReadWholeFile(const std::string& path, std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

}  // namespace

std::optional<Coefficients> ReadCompensation(std::string_view text) {
  Reader reader(text);
  Coefficients values{};
  for (long double& value : values) {
    const auto number = reader.Number();
    if (!number) return std::nullopt;
    value = *number;
    reader.SkipLine();
  }
  return values;
}

CompensationResult LoadCompensation(ReceiverState& s, SerialPorts& ports) {
  if (s.CompFileName.empty()) return CompensationResult::kNoFile;
  std::string text;
  if (!ReadWholeFile(s.CompFileName, text)) return CompensationResult::kOpenFailed;
  const auto values = ReadCompensation(text);
  if (!values) return CompensationResult::kBadNumber;
  if (!SendCoefficients(s, ports, *values)) return CompensationResult::kNoRoom;
  return CompensationResult::kSent;
}

}  // namespace zelvoran
