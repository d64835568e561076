// zelvoran-sdr's command line, for the program and the receiver's device "sdr":
//   zelvoran-sdr (--input FILE.sigmf-meta | --device ARGS | --device list) [--rate SPS]
//     [--gain DB] [--centre MHZ] [--retune SECONDS:MHZ]... [--pps-injected]
//     [--nmea DEV[,BAUD] | --gpsd HOST:PORT] [--record FILE]
//     [--dial KHZ (--capture FILE | --link PATH)] [--seconds N]
//     [--from MHZ --to MHZ] [--sounder PERIOD:CHIRP[:RATE]]... [--sounders FILE] [--out DIR]
//     [--max-delay MS]
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "options/command_line.h"
#include "sdr/band_scenario.h"
#include "sdr/known_sounder.h"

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
  std::optional<double> fromHz;        // live: the sweeps followed from here...
  std::optional<double> toHz;          // ...to here
  std::vector<KnownSounder> sounders;  // whose ionograms are made
  std::string soundersFile;            // a catalogue: more sounders, and their names
  std::string out;                     // where they are written
  double maxDelayS = 20e-3;
};

// The options, or how the program ends at once (the help, the version, or what is wrong).
options::Parsed<SdrOptions> ParseSdrArgs(const std::vector<std::string>& args);

}  // namespace zelvoran::sdr
