// What the software board has to tell the listener (its sound card gone and back, say), from
// whichever of its threads notices it. The receiver shows it in its window; zelvoran-dsp
// writes it on standard error.
#pragma once

#include <functional>
#include <string>

namespace zelvoran::dsp {

// Called on the thread that noticed; must be safe from any thread. May be empty.
using NoticeSink = std::function<void(const std::string& text)>;

}  // namespace zelvoran::dsp
