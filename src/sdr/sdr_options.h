// zelvoran-sdr's command line, for the program and the receiver's device "sdr":
//   zelvoran-sdr (--input FILE.sigmf-meta | --device ARGS | --device list) [--rate SPS]
//     [--gain DB] [--centre MHZ] [--retune SECONDS:MHZ]... [--pps-injected]
//     [--nmea DEV[,BAUD] | --gpsd HOST:PORT] [--record FILE]
//     [--dial KHZ (--capture FILE | --link PATH)] [--seconds N]
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "sdr/band_scenario.h"

namespace zelvoran::sdr {

struct SdrOptions {
  std::string input;   // a SigMF recording
  std::string device;  // SoapySDR arguments, or "list"
  double rate = 2.4e6;
  std::optional<double> gainDb;
  std::optional<double> centreHz;
  std::vector<Retune> retunes;  // live: seconds after the start, new centre
  bool ppsInjected = false;
  std::string nmea;
  int nmeaBaud = 4800;
  std::string gpsd;
  std::string record;
  std::optional<double> dialHz;
  std::string capture;
  std::string link;
  std::optional<double> seconds;
};

struct SdrHelp {
  std::string text;
};

// The options, the help text when asked for, or the one line that says what is wrong.
std::variant<SdrOptions, SdrHelp, std::string> ParseSdrArgs(int argc, const char* const* argv);

}  // namespace zelvoran::sdr
