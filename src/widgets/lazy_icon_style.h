// The application's style, with the one icon every menu bar asks for at its making read only
// when it is first drawn: reading it looks through every image plugin, milliseconds of the
// start, for a button that shows only when the menus do not fit their bar.
#pragma once

#include <QProxyStyle>

namespace zelvoran {

class LazyIconStyle : public QProxyStyle {
 public:
  // The desktop's style, or the one the command line or the environment names.
  LazyIconStyle() = default;
  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};

}  // namespace zelvoran
