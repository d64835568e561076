#include "dsp/synth_pps_options.h"

namespace zelvoran::dsp {
namespace {

const options::Range kShare{0, 1};
const options::Range kWidthMs{1, 900};
const options::Range kEdgeUs{0, 5000};
const options::Range kCouplingHz{0, 100};
const options::Range kBandHz{0, 192000};

std::optional<std::string> ReadShape(const std::string& text, PpsEdgeShape& into) {
  if (text == "sharp") {
    into = PpsEdgeShape::Sharp;
  } else if (text == "linear") {
    into = PpsEdgeShape::Linear;
  } else if (text == "rc") {
    into = PpsEdgeShape::Rc;
  } else if (text == "divider") {
    into = PpsEdgeShape::Divider;
  } else {
    return "must be sharp, linear, rc or divider, not \"" + text + "\"";
  }
  return std::nullopt;
}

}  // namespace

void AddPpsOptions(options::CommandLine& line, PpsPlan& pps, PpsOptionValues& values) {
  line.Decimal("--pps-height", pps.height, kShare, "the PPS pulse's height, full scale 1");
  line.Custom(
      "--pps-width-ms", "MS",
      [&pps](const std::string& v) {
        double ms = 0;
        if (auto problem = options::ReadDecimal(v, kWidthMs, ms)) return problem;
        pps.widthSeconds = ms / 1000;
        return std::optional<std::string>();
      },
      "the pulse's width (100 ms by default)");
  line.Custom(
      "--pps-edge", "sharp|linear|rc|divider",
      [&pps](const std::string& v) { return ReadShape(v, pps.shape); },
      "the edges' shape: sharp, a linear rise, an RC or a divider with a capacitor");
  line.Decimal("--pps-edge-us", values.edgeMicroseconds, kEdgeUs,
               "the linear rise's time or the time constant, microseconds");
  line.Decimal("--pps-divider-jump", pps.dividerJump, kShare,
               "the share of the step the divider's capacitor passes at once");
  line.Decimal("--pps-noise", pps.noiseRms, kShare, "white noise on the PPS channel, RMS");
  line.Decimal("--pps-hum", pps.humAmplitude, kShare, "50 Hz hum on the PPS channel, amplitude");
  line.Decimal("--pps-ac-hz", pps.acCouplingHz, kCouplingHz,
               "an AC-coupled input's corner (0: DC coupled)");
  line.Decimal("--pps-band-hz", pps.bandLimitHz, kBandHz,
               "the card's own low-pass (0: none), below half the rate");
  line.Flag("--pps-inverted", values.inverted, "the pulse goes negative");
}

std::optional<std::string> FinishPpsOptions(const PpsOptionValues& values, int rate, PpsPlan& pps) {
  pps.edgeSeconds = values.edgeMicroseconds * 1e-6;
  pps.inverted = values.inverted;
  if (pps.bandLimitHz >= rate / 2.0) return "--pps-band-hz must be below half the rate";
  if (pps.shape != PpsEdgeShape::Sharp && pps.edgeSeconds <= 0) {
    return "--pps-edge other than sharp needs --pps-edge-us above 0";
  }
  return std::nullopt;
}

}  // namespace zelvoran::dsp
