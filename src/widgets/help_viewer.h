// The help viewer: our own HTML help file in a window of its own, opened at a named anchor.
#pragma once

#include <memory>
#include <string>

class QTextBrowser;
class QWidget;

namespace zelvoran {

class HelpViewer {
 public:
  // The help window belongs to `owner` and comes up over it.
  HelpViewer(std::string helpFile, QWidget* owner);
  ~HelpViewer();

  // Loads and shows the file; false when it cannot be read.
  bool ShowContents();
  // Scrolls to the anchor; false when no help is loaded or the anchor is not in it.
  bool JumpTo(const std::string& anchor);

  QTextBrowser* window() const { return browser_.get(); }

 private:
  std::string helpFile_;
  QWidget* owner_;
  std::unique_ptr<QTextBrowser> browser_;
  bool loaded_ = false;
};

}  // namespace zelvoran
