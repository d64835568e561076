// The computer clock's date and time as text, in the user's short date and long time format.
#pragma once

#include <string>

namespace zelvoran {

std::string ComputerClockText();

}  // namespace zelvoran
