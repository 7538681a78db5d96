/*
 * Builds the language menu from the language files found in a folder, keeps a localizer for the
 * checked language, and switches Qt's own texts along with it. TWindowTexts records each English
 * text with a setter, so Apply can translate a window's texts again. TLanguageMenu hides its menu
 * and starts in English; Build adds one checkable entry per file, with English first. Build and
 * each click rebuild the localizer, then call ApplyLanguage. Localize reports each translation it
 * makes to shown_, so Retranslate can map a text already on screen into the current language.
 */
#include "shared/ui/language_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QTranslator>
#include <QWidget>

namespace {

// The locale of a language file's display name, in English ("German") or in the language itself
// ("Deutsch"); C when no language has that name.
QLocale LocaleOfLanguage(const std::string& language) {
  const QString name = QString::fromStdString(language);
  // Every Qt language after C is tried in order, and the first whose native or English name
  // matches, ignoring case, wins.
  for (int l = QLocale::C + 1; l <= QLocale::LastLanguage; ++l) {
    const auto candidate = static_cast<QLocale::Language>(l);
    const QLocale locale(candidate);
    if (locale.language() != candidate) continue;  // Qt has no data for it
    if (name.compare(locale.nativeLanguageName(), Qt::CaseInsensitive) == 0 ||
        name.compare(QLocale::languageToString(candidate), Qt::CaseInsensitive) == 0)
      return locale;
  }
  return QLocale::c();
}

// Qt's own texts (names of keys such as "Strg", standard buttons) follow the chosen language:
// the application holds one translator of Qt's, loaded anew at each change; English has none.
void LoadQtTexts(const std::string& language) {
  QCoreApplication* app = QCoreApplication::instance();
  // Before the application object exists there is nothing to hold a translator, so nothing is
  // loaded.
  if (!app) return;
  auto* translator =
      app->findChild<QTranslator*>(QStringLiteral("QtTexts"), Qt::FindDirectChildrenOnly);
  // The previous translator is removed first, so repeated changes never stack translators.
  if (translator) {
    QCoreApplication::removeTranslator(translator);
    delete translator;
  }
  const QLocale locale = LocaleOfLanguage(language);
  // With no matching language, or with English, only the removal above happens and Qt's texts fall
  // back to English.
  if (locale.language() == QLocale::C || locale.language() == QLocale::English) return;
  translator = new QTranslator(app);
  translator->setObjectName(QStringLiteral("QtTexts"));
  // Qt tries locale-specific names under the translations path, for example "Deutsch" becomes a
  // German locale and then qtbase_de.
  if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translator);
  else
    delete translator;  // Qt's translations are not installed: its texts stay English
}

}  // namespace

void TWindowTexts::AddCaption(QAction* action, const char* english) {
  Add(english, [action](const QString& text) {
    const QString caption = action->text();
    // The shortcut after the tab is kept: if "Open\tCtrl+O" gets the text "Öffnen", it becomes
    // "Öffnen\tCtrl+O".
    const qsizetype tab = caption.indexOf(QLatin1Char('\t'));
    action->setText(tab < 0 ? text : text + caption.mid(tab));
  });
}

void TWindowTexts::AddTitle(QMenu* menu, const char* english) {
  Add(english, [menu](const QString& text) { menu->setTitle(text); });
}

void TWindowTexts::AddHint(QWidget* widget, const char* english) {
  Add(english, [widget](const QString& text) { widget->setToolTip(text); });
}

void TWindowTexts::Apply(const TLocalizer& localizer) const {
  for (const TText& text : texts_)
    text.Set(QString::fromStdString(localizer.Localize(text.English)));
}

std::vector<std::string> TWindowTexts::Keys() const {
  std::vector<std::string> keys;
  for (const TText& text : texts_) keys.emplace_back(text.English);
  return keys;
}

TLanguageMenu::TLanguageMenu(QMenu* menu, std::string folder, std::string suffix, QObject* parent)
    : QObject(parent), menu_(menu), folder_(std::move(folder)), suffix_(std::move(suffix)) {
  setObjectName(QStringLiteral("LanguageMenu"));
  // The menu stays hidden until Build finds at least one language file.
  menu_->menuAction()->setVisible(false);
  MakeLocalizer();  // English until Build, so texts made before it pass unchanged
}

void TLanguageMenu::Build(const std::string& stored) {
  // Build can run again, so the earlier entries are deleted before new ones are made.
  for (QAction* entry : entries_) delete entry;
  entries_.clear();
  std::vector<std::string> files;
  ListFiles(folder_ + "/*" + suffix_, files);
  menu_->menuAction()->setVisible(!files.empty());
  if (!files.empty()) {
    auto* group = new QActionGroup(menu_);
    // English always takes index 0 and needs no file; each file adds one entry after it.
    std::vector<std::string> captions{kEnglish};
    for (const std::string& file : files) captions.push_back(LanguageName(file, suffix_));
    for (std::size_t i = 0; i < captions.size(); ++i) {
      // No access key: a language name is shown as it is written.
      auto* entry = new QAction(QString::fromStdString(ReplaceAll(captions[i], "&", "&&")), group);
      entry->setObjectName(QStringLiteral("Language_%1").arg(i));
      entry->setData(QString::fromStdString(captions[i]));
      entry->setCheckable(true);
      connect(entry, &QAction::triggered, this, [this, entry] { LanguageMenuClick(entry); });
      menu_->addAction(entry);
      entries_.push_back(entry);
    }
    // English is checked first; since the group is exclusive, a later entry that matches the
    // stored language takes the check from it.
    entries_[0]->setChecked(true);
    for (QAction* entry : entries_)
      if (SameLanguage(entry->data().toString().toStdString(), stored)) entry->setChecked(true);
  }
  MakeLocalizer();
  if (ApplyLanguage) ApplyLanguage();
}

std::string TLanguageMenu::CheckedLanguage() const {
  for (QAction* entry : entries_)
    if (entry->isChecked()) return entry->data().toString().toStdString();
  return kEnglish;
}

void TLanguageMenu::LanguageMenuClick(QAction* entry) {
  for (QAction* other : entries_) other->setChecked(other == entry);
  MakeLocalizer();
  if (ApplyLanguage) ApplyLanguage();
}

std::string TLanguageMenu::Localize(const std::string& text) const {
  std::string translated = localizer_->Localize(text);
  shown_.Note(text, translated);
  return translated;
}

QString TLanguageMenu::L(const char* text) const { return QString::fromStdString(Localize(text)); }

QString TLanguageMenu::Retranslate(const QString& shown) const {
  return QString::fromStdString(shown_.Retranslate(
      shown.toStdString(), [this](const std::string& text) { return Localize(text); }));
}

void TLanguageMenu::MakeLocalizer() {
  // The localizer reads the checked language's file; when that file is missing, Qt's texts stay
  // English.
  localizer_ = std::make_unique<TLocalizer>(LanguageFile(folder_, CheckedLanguage(), suffix_));
  localizer_->SetSection(kLocaleSection);
  LoadQtTexts(localizer_->FileExisted() ? CheckedLanguage() : std::string(kEnglish));
}
