// Changes to the port's line settings, always through the one DCB.
#include "link/line_control.h"

namespace zelvoran {

void SetBaudRate(LinkState& s, SerialPorts& ports, uint16_t baud) {
  s.CommDcb.BaudRate = baud;
  ports.SetCommState(s.CommDcb);
}

}  // namespace zelvoran
