// The sounders the board stand-in hears: each sweeps at its period from its chirp time,
// arrives after its propagation delay and is heard at its strength, perhaps only now and then.
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace zelvoran::board {

struct Sounder {
  int period = 300;      // seconds
  double chirp = 0;      // seconds into the period at which the sweep leaves 0 Hz
  double delay = 0;      // propagation delay, seconds
  double strength = 30;  // dB at the board's detector
  double heard = 1;      // fraction of the sweeps heard, 0..1
  std::string name{};    // what a listener calls it; the stream does not carry it
};

struct Scenario {
  double dialKHz = 7150;  // the listener's receiver dial frequency
  std::vector<Sounder> sounders;
};

// Six sounders on the default periods, one of them heard only about half the time.
Scenario DefaultScenario();

// Lines "dial KHZ" and "sounder PERIOD CHIRP DELAY STRENGTH [HEARD] [NAME]", the name being the
// rest of the line; "#" starts a comment.
// The scenario, or the line that says what is wrong.
std::variant<Scenario, std::string> ParseScenario(const std::string& text);
// The file must be a regular file of at most a megabyte: a FIFO or a device is refused before
// anything is read from it.
std::variant<Scenario, std::string> LoadScenario(const std::string& path);

}  // namespace zelvoran::board
