// The boot byte stream: divider at 1200 baud, answered by a break; records at the requested
// rate; the start command, answered by any byte.
#include "link/evm_loader.h"

#include <array>
#include <vector>

#include "link/coff.h"
#include "link/line_control.h"
#include "texts/number_text.h"

namespace zelvoran {
namespace {

constexpr std::array<const char*, 12> kLoadMessages = {
    "Load successful",
    "Can't find load file",
    "Error reading fileheader",
    "File is not a .CLD",
    "File is not an absolute object file",
    "More than 255 sections in the file",
    "Error reading runtime header",
    "Timeout from EVM during boot",
    "Error reading section header",
    "Error reading section data",
    "EVM did not acknowledge",
    "COM port in use or not present",
};

constexpr uint16_t kLinesAsserted = kDcbBinary;
constexpr uint16_t kLinesReleased = kDcbBinary | kDcbRtsDisable | kDcbDtrDisable;
constexpr uint16_t kBootBaud = 1200;
constexpr uint8_t kStartCommand = 4;
constexpr uint8_t kFinishCommand = 5;
constexpr uint32_t kMaxSections = 255;
constexpr uint32_t kMemSpaces = 4;  // P, X, Y and L: the byte sent is the number itself
constexpr uint32_t kLongSpace = 3;
constexpr uint32_t kRecordWords = 8;
constexpr uint32_t kMostWords = 65535;   // a section fills at most one 64K memory space
constexpr uint32_t kTransmitPath = 256;  // the most the port lets wait to go out
constexpr uint32_t kMsPerTick = 55;

// Long enough for a full transmit path to leave at `baud` (ten bits a byte), and a second
// more for a slow driver; a line that never drains still ends the wait.
uint16_t DrainTicks(uint16_t baud) {
  const uint32_t lineMs = kTransmitPath * 10 * 1000 / (baud > 0 ? baud : 1);
  return static_cast<uint16_t>(lineMs / kMsPerTick + 1000 / kMsPerTick + 1);
}

}  // namespace

std::string LoadResultText(int16_t code) {
  if (code < 0 || code >= static_cast<int16_t>(kLoadMessages.size())) return "";
  return kLoadMessages[static_cast<size_t>(code)];
}

std::string DownloadProgressText(int sent, int sections) {
  return "section " + std::to_string(sent) + " of " + std::to_string(sections) + " sent";
}

uint16_t ClockDivider(uint16_t baud) {
  return static_cast<uint16_t>(Round(625000.0L / baud) - 1);
}

void EvmLoader::StartTicks(uint16_t n) {
  tickDeadline_ = static_cast<uint16_t>(ticks_.Ticks() + n);
}

bool EvmLoader::TicksElapsed() {
  return static_cast<int16_t>(static_cast<uint16_t>(ticks_.Ticks()) - tickDeadline_) >= 0;
}

void EvmLoader::Wait(uint16_t n) {
  StartTicks(n);
  while (!TicksElapsed()) pump_.ProcessMessages();
}

template <class Answered>
bool EvmLoader::WaitFor(uint16_t n, Answered answered) {
  StartTicks(n);
  for (;;) {
    ComStat status;
    const uint16_t errors = ports_.GetCommError(s_.CommId, &status);
    pump_.ProcessMessages();
    if (answered(errors, status)) return true;
    if (TicksElapsed()) return false;
  }
}

void EvmLoader::ApplyLine(uint16_t flags, uint16_t baud) {
  s_.CommDcb.Flags = flags;
  s_.CommDcb.BaudRate = baud;
  ports_.SetCommState(s_.CommDcb);
}

void EvmLoader::ResetEvm() {
  ApplyLine(kLinesAsserted, static_cast<uint16_t>(s_.CommDcb.BaudRate));
  Wait(2);
  ApplyLine(kLinesReleased, kBootBaud);
  Wait(2);
}

// A full transmit queue is waited out; a port that is no longer open (a negative answer)
// takes nothing ever again, so the byte is given up as when the application terminates.
void EvmLoader::SendByte(uint8_t b) {
  for (;;) {
    const int written = ports_.WriteComm(s_.CommId, &b, 1);
    if (written >= 1 || written < 0 || pump_.Terminated()) return;
    pump_.ProcessMessages();
  }
}

void EvmLoader::SendWord16(uint32_t v) {
  SendByte(static_cast<uint8_t>(v >> 8));
  SendByte(static_cast<uint8_t>(v));
}

void EvmLoader::SendWord24(uint32_t v) {
  SendByte(static_cast<uint8_t>(v >> 16));
  SendByte(static_cast<uint8_t>(v >> 8));
  SendByte(static_cast<uint8_t>(v));
}

void EvmLoader::LoadEvm(const std::string& fileName, uint16_t baud, bool start) {
  loadResult_ = Load(fileName, baud, start);
}

int16_t EvmLoader::TakeLoadResult() {
  const int16_t code = loadResult_;
  loadResult_ = kLoadSuccessful;
  return code;
}

int16_t EvmLoader::Load(const std::string& fileName, uint16_t baud, bool start) {
  ResetEvm();
  LoadFile file(fileName);
  if (!file.open()) return kCantFindLoadFile;
  const auto header = file.ReadBlock(kFileHeaderSize);
  if (!header) return kErrorReadingFileHeader;
  if (FieldAt(header->data(), 0) != kCoffMagic) return kNotACld;
  if (FieldAt(header->data(), 20) != kOptionalHeaderSize) return kNotAbsolute;
  const auto sections = static_cast<int32_t>(FieldAt(header->data(), 4));
  if (sections > static_cast<int32_t>(kMaxSections)) return kTooManySections;
  // A negative count cannot be read as headers: the file is taken as broken there.
  if (sections < 0) return kErrorReadingSectionHeader;
  const auto optional = file.ReadBlock(kOptionalHeaderSize);
  if (!optional) return kErrorReadingRuntimeHeader;
  const uint32_t entry = FieldAt(optional->data(), 20);

  SendWord16(ClockDivider(baud));
  if (!WaitFor(2, [](uint16_t errors, const ComStat&) { return (errors & CE_BREAK) != 0; })) {
    return kBootTimeout;
  }
  ports_.FlushComm(s_.CommId, kReceiveQueue);
  SetBaudRate(s_, ports_, baud);

  std::vector<SectionHeader> headers;
  headers.reserve(static_cast<size_t>(sections));
  for (int32_t i = 0; i < sections; ++i) {
    const auto block = file.ReadBlock(kSectionHeaderSize);
    if (!block) return kErrorReadingSectionHeader;
    headers.push_back(ParseSectionHeader(block->data()));
  }
  int sent = 0;
  for (const SectionHeader& h : headers) {
    if (progress_) progress_(sent++, sections);
    if (h.size <= 0 || h.dataPosition <= 0) continue;
    if (h.space >= kMemSpaces) return kErrorReadingSectionHeader;
    if (!file.Seek(h.dataPosition)) return kErrorReadingSectionData;
    if (const int16_t code = SendSection(file, h); code != kLoadSuccessful) return code;
  }
  if (progress_) progress_(sent, sections);

  if (!start) {
    SendByte(kFinishCommand);
    return kLoadSuccessful;
  }
  SendByte(kStartCommand);
  SendWord16(entry);
  // The board's answer is timed from when the start command has left the computer, not
  // from when it was queued behind the last records.
  WaitFor(DrainTicks(baud), [](uint16_t, const ComStat& status) { return status.cbOutQue == 0; });
  if (!WaitFor(5, [](uint16_t, const ComStat& status) { return status.cbInQue > 0; })) {
    return kNoAcknowledge;
  }
  ports_.FlushComm(s_.CommId, kReceiveQueue);
  return kLoadSuccessful;
}

// Records of at most 8 words; a block section is one record of its words repeated.
int16_t EvmLoader::SendSection(LoadFile& file, const SectionHeader& h) {
  const bool block = (h.flags & kBlockSection) != 0;
  const auto size = static_cast<uint32_t>(h.size);  // above 0 here
  // A block section repeated 0 times would never end, nor one of more than a record.
  if (size > kMostWords ||
      (block && (h.repeat == 0 || h.repeat > kMostWords || size > kRecordWords))) {
    return kErrorReadingSectionData;
  }
  uint32_t repeat = h.repeat;
  for (uint32_t i = 0; i < size;) {
    const uint32_t n = std::min(size - i, kRecordWords);
    SendByte(static_cast<uint8_t>(h.space));
    SendWord16(h.space == kLongSpace ? h.address + i / 2 : h.address + i);
    SendWord16(block ? repeat : h.space == kLongSpace ? n / 2 : n);
    const auto data = file.ReadBlock(n * 4);
    if (!data) return kErrorReadingSectionData;
    const int times = block ? static_cast<int>(repeat) : 1;
    for (int t = 0; t < times; ++t) {
      if (block) --repeat;
      for (uint32_t w = 0; w < n; ++w) SendWord24(FieldAt(data->data(), w * 4));
      i += n;
    }
  }
  return kLoadSuccessful;
}

}  // namespace zelvoran
