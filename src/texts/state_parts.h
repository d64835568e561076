// The receiver's state is composed of parts, each declared beside the component that writes
// it. A component that needs several parts accepts any state composed of them.
#pragma once

#include <concepts>

namespace zelvoran {

template <class State, class... Parts>
concept Composes = (std::derived_from<State, Parts> && ...);

}  // namespace zelvoran
