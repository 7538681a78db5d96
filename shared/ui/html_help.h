#pragma once
// html_help: the help of both programs. A topic is named by its help address
// ("<folder><file>::/<topic>", chm_file.h) and shown in the program's one help window: a
// QTextBrowser reading the compiled file, with its table of contents and Back / Forward / Home.
// Each program adds a ShowHelp that translates its help file's name and calls OpenHelp.
// A missing file or topic is reported inside the window, as a help viewer does. Beside the contents
// it has an index of keywords, sorted as the help's language sorts, and a search over all topics
// (help_index.h) whose words are marked on the page opened from its list. Esc closes the window;
// it opens on the screen, over the window it was called from.
#include <QPointer>
#include <QTextBrowser>
#include <QWidget>
#include <memory>
#include <string>

#include "shared/core/chm_file.h"
#include "shared/core/help_index.h"
#include "shared/core/localizer.h"

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The folder of the program file, with its trailing "/".
std::string ProgramFolder();

class THelpBrowser : public QTextBrowser {
  Q_OBJECT

 public:
  explicit THelpBrowser(QWidget* parent = nullptr);
  void SetFile(std::shared_ptr<const TChmFile> file) { file_ = std::move(file); }
  void SetLocalize(TLocalizeText localize) { localize_ = std::move(localize); }
  QVariant loadResource(int type, const QUrl& name) override;

 private:
  std::shared_ptr<const TChmFile> file_;
  TLocalizeText localize_;
};

class THelpWindow : public QWidget {
  Q_OBJECT

 public:
  explicit THelpWindow(QWidget* parent = nullptr);

  // Opens the address's file (when it is not open yet) and shows its topic, or the start page.
  void ShowAddress(const std::string& address);
  // The window's own texts in the program's language; set at each opening, as dialogs do.
  void SetLocalize(TLocalizeText localize);
  const std::string& Address() const { return address_; }
  // The page shown, as a path in the file ("how_to_use.htm").
  QString Page() const;
  THelpBrowser* Browser() const { return browser_; }
  // Stands over the modal dialog that is open (none: on its own), so that the dialog's modality
  // does not block it; follows each modal window as it opens and closes.
  void FollowModal();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OpenFile(const std::string& path);
  void FillContents();
  void FillIndex();
  void ContentsClicked(QTreeWidgetItem* item);
  void ListClicked(QListWidgetItem* item);
  void FilterIndex(const QString& text);
  void Search();
  void PageChanged();
  void MarkSearchWords();
  void FitContentsPane();

  QString L(const char* text) const;

  TLocalizeText localize_;
  std::string address_;
  std::string filePath_;
  std::shared_ptr<const TChmFile> file_;
  THelpIndex index_;
  THelpBrowser* browser_;
  QTabWidget* tabs_;
  QTreeWidget* contents_;
  QLineEdit* indexFilter_;
  QListWidget* indexList_;
  QLineEdit* search_;
  QListWidget* searchResults_;
  QPointer<QWidget> modal_;  // the dialog it stands over
  QStringList marked_;       // the search's words, marked on pages opened from its list
};

// `window` moved, and shrunk if need be, so that it lies wholly within `area`.
QRect KeptWithin(const QRect& window, const QRect& area);

// The program's help window, made on first use; null before.
THelpWindow* HelpWindow();
// Shows `topic` (none: the start page) of the help file `fileName` in `folder` (with its "/"), the
// window's own texts translated by `localize`.
void OpenHelp(const std::string& folder, const std::string& fileName, const std::string& topic = "",
              const TLocalizeText& localize = {});
