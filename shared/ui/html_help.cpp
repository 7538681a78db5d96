/*
 * Shows compiled help files in one tool window. OpenHelp creates or reuses the single THelpWindow
 * held in a QPointer, places it, ties it to any modal dialog and loads the address. THelpWindow
 * opens the file as a shared TChmFile and fills the contents tree, the keyword index and the
 * search results from it. THelpBrowser reads each page through the private chm URL scheme, so
 * links, history and images resolve inside the file. Every page change updates the title and the
 * contents selection, and search words are marked once the page has loaded.
 */
#include "shared/ui/html_help.h"

#include <QApplication>
#include <QCollator>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStringDecoder>
#include <QStyle>
#include <QTabWidget>
#include <QTextBlock>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace {

const char kScheme[] = "chm";

// The QPointer turns null when the window, deleted on close, is destroyed; OpenHelp then makes a
// new one.
QPointer<THelpWindow>& Instance() {
  static QPointer<THelpWindow> window;
  return window;
}

// Pages are absolute paths on the chm scheme, so a page's relative links resolve against it within
// the same file.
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

// The language the help is written in, as its start page declares it (<html lang="de">);
// English when it says none.
QLocale HelpLanguage(const TChmFile& file) {
  // When the file names no default topic, index.htm is read, as ShowAddress also does.
  const std::optional<std::string> start =
      file.Read(file.DefaultTopic().empty() ? "index.htm" : file.DefaultTopic());
  // Only a double-quoted lang attribute on the html tag is recognised; any other form gives
  // English.
  static const QRegularExpression lang(QStringLiteral("<html[^>]*\\blang\\s*=\\s*\"([^\"]+)\""),
                                       QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match =
      start ? lang.match(QString::fromUtf8(start->data(), static_cast<qsizetype>(start->size())))
            : QRegularExpressionMatch();
  return match.hasMatch() ? QLocale(match.captured(1)) : QLocale(QLocale::English);
}

// Both parts go in as HTML; callers escape topic and file names with Escaped before inserting
// them.
QString MessagePage(const TLocalizeText& localize, const QString& message) {
  return QStringLiteral("<html><body><h2>%1</h2><p>%2</p></body></html>")
      .arg(Translated(localize, "Help"), message);
}

}  // namespace

// Ends with a slash, so a file name can be appended directly.
std::string ProgramFolder() { return QCoreApplication::applicationDirPath().toStdString() + "/"; }

THelpBrowser::THelpBrowser(QWidget* parent) : QTextBrowser(parent) {
  setObjectName(QStringLiteral("HelpBrowser"));
  setOpenExternalLinks(true);  // web and mail addresses go to the desktop's programs
}

QVariant THelpBrowser::loadResource(int type, const QUrl& name) {
  // Other schemes go to QTextBrowser's own loading.
  if (name.scheme() != QLatin1String(kScheme)) return QTextBrowser::loadResource(type, name);
  const std::string page = name.path().toStdString();
  // Without a file, every chm page counts as missing.
  const std::optional<std::string> data = file_ ? file_->Read(page) : std::nullopt;
  // Images and other resources get the raw bytes or nothing; only HTML pages get a message page in
  // place of a missing or bad one.
  if (type != QTextDocument::HtmlResource)
    return data ? QByteArray::fromStdString(*data) : QVariant();
  // The page name without its leading slash, HTML-escaped, for the messages below.
  const QString topic = Escaped(page.substr(page.starts_with("/") ? 1 : 0));
  if (!data)
    return MessagePage(localize_,
                       Translated(localize_, "The topic %1 is not in this help file.").arg(topic));
  // Our pages are UTF-8 text: bytes that are not say the file is damaged, rather than showing
  // a page of undecodable boxes.
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8.decode(QByteArrayView(data->data(), static_cast<qsizetype>(data->size())));
  // A NUL character also marks the page as damaged.
  if (utf8.hasError() || text.contains(QChar(0)))
    return MessagePage(
        localize_,
        Translated(localize_, "The help file is damaged: the topic %1 cannot be read.").arg(topic));
  return text;
}

THelpWindow::THelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("HelpWindow"));
  // The window is deleted on close, and the QPointer in Instance resets.
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_QuitOnClose, false);  // closing the main window ends the program
  resize(820, 600);
  browser_ = new THelpBrowser;
  contents_ = new QTreeWidget;
  contents_->setObjectName(QStringLiteral("HelpContents"));
  contents_->setHeaderHidden(true);
  // Titles are shown whole: the column takes the longest one and the pane scrolls sideways.
  contents_->header()->setStretchLastSection(false);
  contents_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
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
  // Builds one tab: a filter field above a list, both owned by the page's layout.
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
  // These English titles are replaced by SetLocalize, which OpenHelp calls each time.
  tabs_->addTab(contents_, QStringLiteral("Contents"));
  tabs_->addTab(page(indexFilter_, indexList_), QStringLiteral("Index"));
  tabs_->addTab(page(search_, searchResults_), QStringLiteral("Search"));
  auto* tools = new QToolBar;
  tools->setObjectName(QStringLiteral("HelpTools"));
  // Each action gets an object name, so SetLocalize can find it later and translate its text.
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
  // Disabled until the browser reports history in that direction.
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
    // Enter in the index field opens the first entry the filter left visible, and nothing when
    // every entry is hidden.
    for (int i = 0; i < indexList_->count(); ++i)
      if (!indexList_->item(i)->isHidden()) return ListClicked(indexList_->item(i));
  });
  // Enter opens the best match, Ctrl+F comes back to the field from anywhere in the window.
  connect(search_, &QLineEdit::returnPressed, this, [this] {
    // Run again so the results match the field before the first one is opened.
    Search();
    if (searchResults_->count() > 0) {
      searchResults_->setCurrentRow(0);
      ListClicked(searchResults_->item(0));
    }
  });
  auto* find = new QShortcut(QKeySequence::Find, this);
  connect(find, &QShortcut::activated, this, [this] {
    // Index 2 is the Search tab, the third added above.
    tabs_->setCurrentIndex(2);
    search_->setFocus();
    search_->selectAll();
  });
  // The results follow every keystroke.
  connect(search_, &QLineEdit::textChanged, this, &THelpWindow::Search);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
  // Both signals are followed, so the title and the selection also change on back, forward and
  // history changes.
  connect(browser_, &QTextBrowser::sourceChanged, this, &THelpWindow::PageChanged);
  connect(browser_, &QTextBrowser::historyChanged, this, &THelpWindow::PageChanged);
  auto* splitter = new QSplitter;
  splitter->setObjectName(QStringLiteral("HelpSplitter"));
  splitter->addWidget(tabs_);
  splitter->addWidget(browser_);
  // These are starting sizes; FitContentsPane may widen the left pane once the contents are
  // loaded.
  splitter->setSizes({230, 590});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tools);
  layout->addWidget(splitter);
}

void THelpWindow::ShowAddress(const std::string& address) {
  address_ = address;
  const THelpAddress parts = SplitHelpAddress(address);
  // The file is opened again when the path differs or the last attempt failed; otherwise the
  // loaded contents, index and history stay.
  if (parts.File != filePath_ || !file_ || !file_->IsOpen()) OpenFile(parts.File);
  // OpenFile always sets file_, so it is not null here.
  if (!file_->IsOpen()) {
    browser_->setHtml(
        MessagePage(localize_, L("The help file %1 cannot be opened.").arg(Escaped(parts.File))));
    setWindowTitle(L("Help"));
    return;
  }
  const std::string start = file_->DefaultTopic().empty() ? "index.htm" : file_->DefaultTopic();
  // With no topic in the address, the file's default topic is shown, else index.htm.
  browser_->setSource(PageUrl(parts.Topic.empty() ? start : parts.Topic));
}

QString THelpWindow::L(const char* text) const { return Translated(localize_, text); }

void THelpWindow::SetLocalize(TLocalizeText localize) {
  localize_ = std::move(localize);
  // The browser gets the same function for its message pages.
  browser_->SetLocalize(localize_);
  tabs_->setTabText(0, L("Contents"));
  tabs_->setTabText(1, L("Index"));
  tabs_->setTabText(2, L("Search"));
  indexFilter_->setPlaceholderText(L("Type a keyword"));
  search_->setPlaceholderText(L("Type words to find"));
  // The toolbar actions are found by the object names given in the constructor; a missing one is
  // skipped.
  for (const auto& [name, text] :
       {std::pair{"HelpBack", "Back"}, std::pair{"HelpForward", "Forward"},
        std::pair{"HelpHome", "Home"}})
    if (auto* action = findChild<QAction*>(QString::fromLatin1(name))) action->setText(L(text));
}

QString THelpWindow::Page() const {
  const QString path = browser_->source().path();
  // The leading slash of the chm path is dropped, so the result compares with the contents
  // entries' Local values.
  return path.startsWith(QLatin1Char('/')) ? path.mid(1) : path;
}

void THelpWindow::OpenFile(const std::string& path) {
  filePath_ = path;
  // A new file object each time; the browser is handed the same pointer.
  file_ = std::make_shared<const TChmFile>(path);
  browser_->SetFile(file_);
  // The history is cleared because its URLs name pages of the previous file.
  browser_->clearHistory();
  FillContents();
  // The index is rebuilt from the new file before FillIndex and Search read it.
  index_ = THelpIndex(*file_);
  FillIndex();
  Search();
}

void THelpWindow::FillContents() {
  contents_->clear();
  // contents.hhc is used when the file names no contents file.
  const std::string hhc = file_->ContentsFile().empty() ? "contents.hhc" : file_->ContentsFile();
  const std::optional<std::string> text = file_->Read(hhc);
  if (!text) return;
  std::vector<QTreeWidgetItem*> parents;
  for (const TContentsEntry& entry : ParseContents(*text)) {
    // parents holds the open branch, one item per level; an entry of depth d keeps the first d and
    // becomes a child of the last. Depths 0,1,1,0 give a root, two children of it, then a new
    // root, and a deeper jump nests only one level.
    parents.resize(std::min<std::size_t>(parents.size(), entry.Depth));
    auto* item =
        parents.empty() ? new QTreeWidgetItem(contents_) : new QTreeWidgetItem(parents.back());
    item->setText(0, QString::fromStdString(entry.Name));
    item->setData(0, Qt::UserRole, QString::fromStdString(entry.Local));
    item->setToolTip(0, item->text(0));
    parents.push_back(item);
  }
  contents_->expandAll();
  FitContentsPane();
}

// The pane beside the page grows to show the titles whole, up to two fifths of the window; what
// is longer still scrolls.
void THelpWindow::FitContentsPane() {
  auto* splitter = findChild<QSplitter*>(QStringLiteral("HelpSplitter"));
  // Both frame edges plus the vertical scroll bar's width, so the widest title is not hidden under
  // the bar.
  const int frame =
      2 * contents_->frameWidth() + contents_->verticalScrollBar()->sizeHint().width();
  contents_->resizeColumnToContents(0);
  const int wanted = contents_->header()->sectionSize(0) + frame + 8;
  const QList<int> sizes = splitter->sizes();
  const int total = sizes.value(0) + sizes.value(1);
  // Never narrower than now, and no wider than two fifths of both panes unless it already is. With
  // panes of 230 and 590, a wish of 300 is granted, while 400 is cut to 328.
  const int left = std::clamp(wanted, sizes.value(0), std::max(sizes.value(0), total * 2 / 5));
  // With a zero total nothing is set.
  if (total > 0 && left != sizes.value(0)) splitter->setSizes({left, total - left});
}

// The title and the contents follow the page, however it was reached.
void THelpWindow::PageChanged() {
  setWindowTitle(browser_->documentTitle());
  // The marks are cleared because their positions belong to the previous page; ListClicked sets
  // them again afterwards.
  marked_.clear();
  browser_->setExtraSelections({});
  const QString page = Page();
  for (QTreeWidgetItemIterator it(contents_); *it; ++it)
    if ((*it)->data(0, Qt::UserRole).toString().compare(page, Qt::CaseInsensitive) == 0) {
      contents_->setCurrentItem(*it);
      return;
    }
  contents_->setCurrentItem(nullptr);
}

// Sorted as people of the help's language sort: without regard to case, accented letters with
// their base letters.
void THelpWindow::FillIndex() {
  indexList_->clear();
  std::vector<std::pair<QString, QString>> entries;  // text, page
  for (const auto& [keyword, pages] : index_.Keywords())
    for (const std::string& page : pages) {
      // A keyword of several topics is listed once per topic, with the topic's title.
      QString text = QString::fromStdString(keyword);
      // Only a keyword with several pages gets a title suffix, and every topic on that page adds
      // its own title.
      if (pages.size() > 1)
        for (const THelpTopic& topic : index_.Topics())
          if (topic.Page == page) text += QStringLiteral(" - ") + QString::fromStdString(topic.Title);
      entries.emplace_back(text, QString::fromStdString(page));
    }
  // The sort follows the language the start page declares.
  QCollator collator(file_ ? HelpLanguage(*file_) : QLocale(QLocale::English));
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // Numeric mode puts "Step 2" before "Step 10".
  collator.setNumericMode(true);
  // A stable sort keeps texts that compare equal in the index's order.
  std::stable_sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) {
    return collator.compare(a.first, b.first) < 0;
  });
  for (const auto& [text, page] : entries) {
    auto* item = new QListWidgetItem(text, indexList_);
    item->setData(Qt::UserRole, page);
  }
  // The current filter is applied again to the new list.
  FilterIndex(indexFilter_->text());
}

void THelpWindow::FilterIndex(const QString& text) {
  for (int i = 0; i < indexList_->count(); ++i)
    indexList_->item(i)->setHidden(!indexList_->item(i)->text().startsWith(text, Qt::CaseInsensitive));
}

void THelpWindow::Search() {
  searchResults_->clear();
  // Results are listed in the order index_.Search returns them.
  for (const THelpTopic* topic : index_.Search(search_->text().toStdString())) {
    auto* item = new QListWidgetItem(QString::fromStdString(topic->Title), searchResults_);
    item->setData(Qt::UserRole, QString::fromStdString(topic->Page));
  }
}

void THelpWindow::ListClicked(QListWidgetItem* item) {
  const QString page = item ? item->data(Qt::UserRole).toString() : QString();
  if (page.isEmpty()) return;
  // Only items from the search list mark words; index entries do not.
  const bool found = item->listWidget() == searchResults_;
  browser_->setSource(PageUrl(page.toStdString()));
  // Set after the page changed, which clears the marks of the page before.
  if (found) {
    // The search field's words, split on whitespace, with empty pieces skipped.
    marked_ = search_->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    MarkSearchWords();
  }
}

// The search's words marked where a word of the page starts with them, as the search matched
// them; the page scrolls to the first.
void THelpWindow::MarkSearchWords() {
  QList<QTextEdit::ExtraSelection> marks;
  QTextDocument* page = browser_->document();
  for (const QString& word : marked_) {
    // A word boundary before the escaped word matches only at the start of words, so "form" marks
    // "format" but not "inform".
    const QRegularExpression start(
        QStringLiteral("\\b") + QRegularExpression::escape(word),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // Each search starts after the previous hit, until none is left.
    for (QTextCursor hit = page->find(start); !hit.isNull(); hit = page->find(start, hit)) {
      QTextEdit::ExtraSelection mark;
      mark.cursor = hit;
      mark.format.setBackground(QColor(255, 230, 90));
      mark.format.setForeground(Qt::black);
      marks.append(mark);
    }
  }
  browser_->setExtraSelections(marks);
  if (!marks.isEmpty()) {
    // Sorted by position only to find the topmost mark; the browser already holds them in word
    // order.
    std::sort(marks.begin(), marks.end(), [](const auto& a, const auto& b) {
      return a.cursor.selectionStart() < b.cursor.selectionStart();
    });
    // The cursor goes to the start of that block, so the whole line is shown; ensureCursorVisible
    // then scrolls to it.
    browser_->setTextCursor(QTextCursor(marks.front().cursor.block()));
    browser_->ensureCursorVisible();
  }
}

void THelpWindow::ContentsClicked(QTreeWidgetItem* item) {
  // Items without a Local page do nothing when clicked.
  const QString page = item->data(0, Qt::UserRole).toString();
  if (!page.isEmpty()) browser_->setSource(PageUrl(page.toStdString()));
}

// A window whose transient parent is the modal dialog is not blocked by it (the dialog's own
// windows are not); the window stays a window of its own, so it outlives the dialog.
void THelpWindow::FollowModal() {
  QWidget* modal = QApplication::activeModalWidget();
  // Nothing to do when the help itself is the modal widget, or when it already follows this modal.
  if (modal == this || modal == modal_) return;
  if (modal_) modal_->removeEventFilter(this);
  modal_ = modal;
  // When the followed dialog hides, the filter makes the window follow whatever modal remains, or
  // none.
  if (modal) modal->installEventFilter(this);
  winId();  // the window handle exists from here on
  windowHandle()->setTransientParent(modal ? modal->windowHandle() : nullptr);
}

bool THelpWindow::eventFilter(QObject* watched, QEvent* event) {
  // The followed modal hiding means the window must follow the next modal, or none.
  if (watched == modal_ && event->type() == QEvent::Hide) FollowModal();
  return QWidget::eventFilter(watched, event);
}

// A modal window that opens blocks the help window first; it follows that window at once.
bool THelpWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowBlocked) FollowModal();
  return QWidget::event(event);
}

THelpWindow* HelpWindow() { return Instance(); }

QRect KeptWithin(const QRect& window, const QRect& area) {
  // Shrunk to the area first, then moved inside it. A 900x700 window at (1800,50) in a 1920x1080
  // area keeps its size and moves to x = 1020.
  QRect kept(window.topLeft(), window.size().boundedTo(area.size()));
  kept.moveLeft(std::clamp(kept.left(), area.left(), area.right() - kept.width() + 1));
  kept.moveTop(std::clamp(kept.top(), area.top(), area.bottom() - kept.height() + 1));
  return kept;
}

namespace {

QMargins FrameMargins(const QWidget* window) {
  const QRect inner = window->geometry(), outer = window->frameGeometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

// A new help window stands over the window it was called from (the dialog, else the active
// window), wholly on that window's screen, its frame included: a window not yet shown has no
// frame yet, so the frame of the window under it stands in for its own.
void PlaceNewWindow(THelpWindow* help) {
  QWidget* over = QApplication::activeModalWidget();
  if (!over) over = QApplication::activeWindow();
  // With neither a modal nor an active window, the window is centred on the primary screen's
  // available area.
  QScreen* screen = over ? over->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QMargins frame = FrameMargins(help);
  if (frame.isNull() && over) frame = FrameMargins(over);
  // The outer size is the window's size plus its frame. It is centred, kept within the screen, and
  // the frame is then removed again for setGeometry.
  QRect outer(QPoint(), help->size().grownBy(frame));
  outer.moveCenter(over ? over->frameGeometry().center() : screen->availableGeometry().center());
  help->setGeometry(KeptWithin(outer, screen->availableGeometry()).marginsRemoved(frame));
}

}  // namespace

void OpenHelp(const std::string& folder, const std::string& fileName, const std::string& topic,
              const TLocalizeText& localize) {
  const bool made = !Instance();
  if (made) Instance() = new THelpWindow;
  // A visible window keeps its place; a new or hidden one is placed again.
  if (made || !Instance()->isVisible()) PlaceNewWindow(Instance());
  // It follows the modal before it is shown, so it opens without being blocked.
  Instance()->FollowModal();
  // Translated again on each call, since the language may have changed.
  Instance()->SetLocalize(localize);
  Instance()->ShowAddress(HelpAddress(folder, fileName, topic));
  Instance()->show();
  Instance()->raise();
  // Raising and activating brings a window that is already open to the front.
  Instance()->activateWindow();
}
