// The decimal separator of the computer's regional settings: every number the receiver
// shows or reads from the user goes through it.
#pragma once

namespace zelvoran {

// '.' until TakeRegionalSettings or SetDecimalSeparator says otherwise.
char DecimalSeparator();
void SetDecimalSeparator(char separator);

// Reads the separator from the process locale (LC_NUMERIC), as the user configured it.
void TakeRegionalSettings();

}  // namespace zelvoran
