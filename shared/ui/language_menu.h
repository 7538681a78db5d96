#pragma once
// The Language menu of a main window and the window's translated texts, shared by both programs.
//
// A window registers each control whose text is on its fixed list (localizer.h) with the English
// text and how to set it (TWindowTexts), and gives TLanguageMenu its "&Language" menu, the folder
// of the language files and the suffix. Build() fills the menu (hidden when there are no language
// files) and makes the localizer; each entry's click makes a new localizer and runs the window's
// ApplyLanguage, so the window changes at once. Dialogs translate themselves when they open,
// through the same Localize.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shared/core/localizer.h"

class QAction;
class QMenu;
class QWidget;

class TWindowTexts {
 public:
  using TSetter = std::function<void(const QString&)>;
  // `english` must outlive the window (a literal).
  void Add(const char* english, TSetter set) { texts_.push_back({english, std::move(set)}); }
  void AddCaption(QAction* action, const char* english);  // keeps a shortcut after a tab
  void AddTitle(QMenu* menu, const char* english);
  void AddHint(QWidget* widget, const char* english);

  // Sets every registered control to its translation.
  void Apply(const TLocalizer& localizer) const;
  std::vector<std::string> Keys() const;

 private:
  struct TText {
    const char* English;
    TSetter Set;
  };
  std::vector<TText> texts_;
};

class TLanguageMenu : public QObject {
  Q_OBJECT

 public:
  // `menu` is the window's "&Language" menu; `folder` holds the language files.
  TLanguageMenu(QMenu* menu, std::string folder, std::string suffix, QObject* parent = nullptr);

  // Lists the language files, fills and shows the menu (the entry of `stored`, compared without
  // regard to case, checked; else "English"), makes the localizer and runs ApplyLanguage.
  void Build(const std::string& stored);
  // The caption of the checked entry; "English" when none is.
  std::string CheckedLanguage() const;
  // Checks `entry`, makes the localizer of its language and runs ApplyLanguage.
  void LanguageMenuClick(QAction* entry);

  const TLocalizer& Localizer() const { return *localizer_; }
  // Translates and notes the translation for Retranslate.
  std::string Localize(const std::string& text) const;
  QString L(const char* text) const;
  // A text on show that this menu translated before the language changed, in the new language
  // (TShownTexts::Retranslate).
  QString Retranslate(const QString& shown) const;

  // The window's routine that sets its texts from the localizer.
  std::function<void()> ApplyLanguage;

 private:
  void MakeLocalizer();

  QMenu* menu_;
  std::string folder_;
  std::string suffix_;
  std::vector<QAction*> entries_;
  std::unique_ptr<TLocalizer> localizer_;
  mutable TShownTexts shown_;
};
