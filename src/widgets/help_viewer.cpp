// A QTextBrowser that reads the help file as HTML.
#include "widgets/help_viewer.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QWidget>

namespace zelvoran {

HelpViewer::HelpViewer(std::string helpFile, QWidget* owner)
    : helpFile_(std::move(helpFile)), owner_(owner) {}

HelpViewer::~HelpViewer() = default;

bool HelpViewer::ShowContents() {
  QFile file(QString::fromStdString(helpFile_));
  if (!file.open(QIODevice::ReadOnly)) {
    loaded_ = false;
    return false;
  }
  if (!browser_) {
    browser_ = std::make_unique<QTextBrowser>();
    // A window of its own over the owner, kept above the windows that stay on top.
    browser_->setParent(owner_, Qt::Window | Qt::WindowStaysOnTopHint);
    browser_->setWindowTitle(QStringLiteral("Chirp Beacons Help"));
    browser_->resize(560, 480);
  }
  browser_->setHtml(QString::fromUtf8(file.readAll()));
  loaded_ = true;
  browser_->show();
  browser_->raise();
  browser_->activateWindow();
  return true;
}

bool HelpViewer::JumpTo(const std::string& anchor) {
  if (!loaded_) return false;
  const QString html = browser_->toHtml();
  const QString name = QString::fromStdString(anchor);
  const QRegularExpression named(
      QStringLiteral("(name|id)=\"%1\"").arg(QRegularExpression::escape(name)));
  if (!html.contains(named)) return false;
  browser_->scrollToAnchor(name);
  return true;
}

}  // namespace zelvoran
