#include "shared/ui/html_help.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QStringDecoder>
#include <QStyle>
#include <QShortcut>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <QWindow>

namespace {

const char kScheme[] = "chm";

QPointer<THelpWindow>& Instance() {
  static QPointer<THelpWindow> window;
  return window;
}

QUrl PageUrl(const std::string& page) {
  QUrl url;
  url.setScheme(QLatin1String(kScheme));
  url.setPath(QLatin1Char('/') + QString::fromStdString(page));
  return url;
}

QString Escaped(const std::string& text) { return QString::fromStdString(text).toHtmlEscaped(); }

QString Translated(const TLocalizeText& localize, const char* text) {
  return QString::fromStdString(localize ? localize(text) : std::string(text));
}

QString MessagePage(const TLocalizeText& localize, const QString& message) {
  return QStringLiteral("<html><body><h2>%1</h2><p>%2</p></body></html>")
      .arg(Translated(localize, "Help"), message);
}

}  // namespace

std::string ProgramFolder() { return QCoreApplication::applicationDirPath().toStdString() + "/"; }

THelpBrowser::THelpBrowser(QWidget* parent) : QTextBrowser(parent) {
  setObjectName(QStringLiteral("HelpBrowser"));
  setOpenExternalLinks(true);  // web and mail addresses go to the desktop's programs
}

QVariant THelpBrowser::loadResource(int type, const QUrl& name) {
  if (name.scheme() != QLatin1String(kScheme)) return QTextBrowser::loadResource(type, name);
  const std::string page = name.path().toStdString();
  const std::optional<std::string> data = file_ ? file_->Read(page) : std::nullopt;
  if (type != QTextDocument::HtmlResource)
    return data ? QByteArray::fromStdString(*data) : QVariant();
  const QString topic = Escaped(page.substr(page.starts_with("/") ? 1 : 0));
  if (!data)
    return MessagePage(localize_,
                       Translated(localize_, "The topic %1 is not in this help file.").arg(topic));
  // Our pages are UTF-8 text: bytes that are not say the file is damaged, rather than showing
  // a page of undecodable boxes.
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8.decode(QByteArrayView(data->data(), static_cast<qsizetype>(data->size())));
  if (utf8.hasError() || text.contains(QChar(0)))
    return MessagePage(
        localize_,
        Translated(localize_, "The help file is damaged: the topic %1 cannot be read.").arg(topic));
  return text;
}

THelpWindow::THelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("HelpWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_QuitOnClose, false);  // closing the main window ends the program
  resize(820, 600);
  browser_ = new THelpBrowser;
  contents_ = new QTreeWidget;
  contents_->setObjectName(QStringLiteral("HelpContents"));
  contents_->setHeaderHidden(true);
  indexFilter_ = new QLineEdit;
  indexFilter_->setObjectName(QStringLiteral("HelpIndexFilter"));
  indexFilter_->setClearButtonEnabled(true);
  indexList_ = new QListWidget;
  indexList_->setObjectName(QStringLiteral("HelpIndexList"));
  search_ = new QLineEdit;
  search_->setObjectName(QStringLiteral("HelpSearch"));
  search_->setClearButtonEnabled(true);
  searchResults_ = new QListWidget;
  searchResults_->setObjectName(QStringLiteral("HelpSearchResults"));
  const auto page = [](QLineEdit* edit, QListWidget* list) {
    auto* widget = new QWidget;
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(2, 2, 2, 2);
    column->addWidget(edit);
    column->addWidget(list);
    return widget;
  };
  tabs_ = new QTabWidget;
  tabs_->setObjectName(QStringLiteral("HelpTabs"));
  tabs_->addTab(contents_, QStringLiteral("Contents"));
  tabs_->addTab(page(indexFilter_, indexList_), QStringLiteral("Index"));
  tabs_->addTab(page(search_, searchResults_), QStringLiteral("Search"));
  auto* tools = new QToolBar;
  tools->setObjectName(QStringLiteral("HelpTools"));
  const auto add = [&](const char* name, const char* text, QStyle::StandardPixmap icon,
                       const QKeySequence& key) {
    QAction* action = tools->addAction(style()->standardIcon(icon), QString::fromLatin1(text));
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(key);
    return action;
  };
  QAction* back = add("HelpBack", "Back", QStyle::SP_ArrowBack, QKeySequence::Back);
  QAction* forward = add("HelpForward", "Forward", QStyle::SP_ArrowForward, QKeySequence::Forward);
  QAction* home = add("HelpHome", "Home", QStyle::SP_DirHomeIcon, {});
  back->setEnabled(false);
  forward->setEnabled(false);
  connect(back, &QAction::triggered, browser_, &QTextBrowser::backward);
  connect(forward, &QAction::triggered, browser_, &QTextBrowser::forward);
  connect(home, &QAction::triggered, browser_, &QTextBrowser::home);
  connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
  connect(contents_, &QTreeWidget::itemClicked, this, &THelpWindow::ContentsClicked);
  for (QListWidget* list : {indexList_, searchResults_}) {
    connect(list, &QListWidget::itemClicked, this, &THelpWindow::ListClicked);
    connect(list, &QListWidget::itemActivated, this, &THelpWindow::ListClicked);
  }
  connect(indexFilter_, &QLineEdit::textChanged, this, &THelpWindow::FilterIndex);
  connect(indexFilter_, &QLineEdit::returnPressed, this, [this] {
    for (int i = 0; i < indexList_->count(); ++i)
      if (!indexList_->item(i)->isHidden()) return ListClicked(indexList_->item(i));
  });
  // Enter opens the best match, Ctrl+F comes back to the field from anywhere in the window.
  connect(search_, &QLineEdit::returnPressed, this, [this] {
    Search();
    if (searchResults_->count() > 0) {
      searchResults_->setCurrentRow(0);
      ListClicked(searchResults_->item(0));
    }
  });
  auto* find = new QShortcut(QKeySequence::Find, this);
  connect(find, &QShortcut::activated, this, [this] {
    tabs_->setCurrentIndex(2);
    search_->setFocus();
    search_->selectAll();
  });
  connect(search_, &QLineEdit::textChanged, this, &THelpWindow::Search);
  connect(browser_, &QTextBrowser::sourceChanged, this, &THelpWindow::PageChanged);
  connect(browser_, &QTextBrowser::historyChanged, this, &THelpWindow::PageChanged);
  auto* splitter = new QSplitter;
  splitter->addWidget(tabs_);
  splitter->addWidget(browser_);
  splitter->setSizes({230, 590});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tools);
  layout->addWidget(splitter);
}

void THelpWindow::ShowAddress(const std::string& address) {
  address_ = address;
  const THelpAddress parts = SplitHelpAddress(address);
  if (parts.File != filePath_ || !file_ || !file_->IsOpen()) OpenFile(parts.File);
  if (!file_->IsOpen()) {
    browser_->setHtml(
        MessagePage(localize_, L("The help file %1 cannot be opened.").arg(Escaped(parts.File))));
    setWindowTitle(L("Help"));
    return;
  }
  const std::string start = file_->DefaultTopic().empty() ? "index.htm" : file_->DefaultTopic();
  browser_->setSource(PageUrl(parts.Topic.empty() ? start : parts.Topic));
}

QString THelpWindow::L(const char* text) const { return Translated(localize_, text); }

void THelpWindow::SetLocalize(TLocalizeText localize) {
  localize_ = std::move(localize);
  browser_->SetLocalize(localize_);
  tabs_->setTabText(0, L("Contents"));
  tabs_->setTabText(1, L("Index"));
  tabs_->setTabText(2, L("Search"));
  indexFilter_->setPlaceholderText(L("Type a keyword"));
  search_->setPlaceholderText(L("Type words to find"));
  for (const auto& [name, text] :
       {std::pair{"HelpBack", "Back"}, std::pair{"HelpForward", "Forward"},
        std::pair{"HelpHome", "Home"}})
    if (auto* action = findChild<QAction*>(QString::fromLatin1(name))) action->setText(L(text));
}

QString THelpWindow::Page() const {
  const QString path = browser_->source().path();
  return path.startsWith(QLatin1Char('/')) ? path.mid(1) : path;
}

void THelpWindow::OpenFile(const std::string& path) {
  filePath_ = path;
  file_ = std::make_shared<const TChmFile>(path);
  browser_->SetFile(file_);
  browser_->clearHistory();
  FillContents();
  index_ = THelpIndex(*file_);
  FillIndex();
  Search();
}

void THelpWindow::FillContents() {
  contents_->clear();
  const std::string hhc = file_->ContentsFile().empty() ? "contents.hhc" : file_->ContentsFile();
  const std::optional<std::string> text = file_->Read(hhc);
  if (!text) return;
  std::vector<QTreeWidgetItem*> parents;
  for (const TContentsEntry& entry : ParseContents(*text)) {
    parents.resize(std::min<std::size_t>(parents.size(), entry.Depth));
    auto* item =
        parents.empty() ? new QTreeWidgetItem(contents_) : new QTreeWidgetItem(parents.back());
    item->setText(0, QString::fromStdString(entry.Name));
    item->setData(0, Qt::UserRole, QString::fromStdString(entry.Local));
    parents.push_back(item);
  }
  contents_->expandAll();
}

// The title and the contents follow the page, however it was reached.
void THelpWindow::PageChanged() {
  setWindowTitle(browser_->documentTitle());
  const QString page = Page();
  for (QTreeWidgetItemIterator it(contents_); *it; ++it)
    if ((*it)->data(0, Qt::UserRole).toString().compare(page, Qt::CaseInsensitive) == 0) {
      contents_->setCurrentItem(*it);
      return;
    }
  contents_->setCurrentItem(nullptr);
}

void THelpWindow::FillIndex() {
  indexList_->clear();
  for (const auto& [keyword, pages] : index_.Keywords())
    for (const std::string& page : pages) {
      // A keyword of several topics is listed once per topic, with the topic's title.
      QString text = QString::fromStdString(keyword);
      if (pages.size() > 1)
        for (const THelpTopic& topic : index_.Topics())
          if (topic.Page == page) text += QStringLiteral(" - ") + QString::fromStdString(topic.Title);
      auto* item = new QListWidgetItem(text, indexList_);
      item->setData(Qt::UserRole, QString::fromStdString(page));
    }
  indexList_->sortItems();
  FilterIndex(indexFilter_->text());
}

void THelpWindow::FilterIndex(const QString& text) {
  for (int i = 0; i < indexList_->count(); ++i)
    indexList_->item(i)->setHidden(!indexList_->item(i)->text().startsWith(text, Qt::CaseInsensitive));
}

void THelpWindow::Search() {
  searchResults_->clear();
  for (const THelpTopic* topic : index_.Search(search_->text().toStdString())) {
    auto* item = new QListWidgetItem(QString::fromStdString(topic->Title), searchResults_);
    item->setData(Qt::UserRole, QString::fromStdString(topic->Page));
  }
}

void THelpWindow::ListClicked(QListWidgetItem* item) {
  const QString page = item ? item->data(Qt::UserRole).toString() : QString();
  if (!page.isEmpty()) browser_->setSource(PageUrl(page.toStdString()));
}

void THelpWindow::ContentsClicked(QTreeWidgetItem* item) {
  const QString page = item->data(0, Qt::UserRole).toString();
  if (!page.isEmpty()) browser_->setSource(PageUrl(page.toStdString()));
}

// A window whose transient parent is the modal dialog is not blocked by it (the dialog's own
// windows are not); the window stays a window of its own, so it outlives the dialog.
void THelpWindow::FollowModal() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == this || modal == modal_) return;
  if (modal_) modal_->removeEventFilter(this);
  modal_ = modal;
  if (modal) modal->installEventFilter(this);
  winId();  // the window handle exists from here on
  windowHandle()->setTransientParent(modal ? modal->windowHandle() : nullptr);
}

bool THelpWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == modal_ && event->type() == QEvent::Hide) FollowModal();
  return QWidget::eventFilter(watched, event);
}

// A modal window that opens blocks the help window first; it follows that window at once.
bool THelpWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowBlocked) FollowModal();
  return QWidget::event(event);
}

THelpWindow* HelpWindow() { return Instance(); }

void OpenHelp(const std::string& folder, const std::string& fileName, const std::string& topic,
              const TLocalizeText& localize) {
  if (!Instance()) Instance() = new THelpWindow;
  Instance()->FollowModal();
  Instance()->SetLocalize(localize);
  Instance()->ShowAddress(HelpAddress(folder, fileName, topic));
  Instance()->show();
  Instance()->raise();
  Instance()->activateWindow();
}
