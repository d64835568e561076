// A QTextBrowser that reads the help file as HTML.
#include "widgets/help_viewer.h"

#include <QFile>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

namespace zelvoran {
namespace {

// Back as a browser goes back: Alt+Left, and Backspace since nothing is typed here.
class HelpBrowser : public QTextBrowser {
 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const bool altLeft = event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier;
    if (altLeft || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Back) {
      backward();
      return;
    }
    QTextBrowser::keyPressEvent(event);
  }
};

}  // namespace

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
    browser_ = std::make_unique<HelpBrowser>();
    // A window of its own over the owner, kept above the windows that stay on top.
    browser_->setParent(owner_, Qt::Window | Qt::WindowStaysOnTopHint);
    browser_->setWindowTitle(QStringLiteral("Chirp Beacons Help"));
    browser_->resize(560, 480);
  }
  // Shown as its source, so that the links followed are a history Back can return along.
  file.close();
  browser_->setSource(QUrl());
  browser_->clearHistory();
  browser_->setSource(QUrl::fromLocalFile(QString::fromStdString(helpFile_)),
                      QTextDocument::HtmlResource);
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
