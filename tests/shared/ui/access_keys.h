#pragma once
// Shared by the tests that open every window in a language: access keys (Alt+letter) that a
// translation makes clash where the English texts do not ("D&rucken" beside "Abb&rechen").
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTextStream>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

// The letter after the single '&' of a text, lower case; a null character when it has none.
inline QChar AccessKey(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    if (text[i + 1] != QLatin1Char('&')) return text[i + 1].toLower();
    ++i;  // "&&" shows one ampersand
  }
  return QChar();
}

// Records the clashes a translation adds, over the windows shown to it while it lives.
class TAccessKeyClashes {
 public:
  // `languageFile`: "English=translation" lines, from which each shown text's English is found.
  explicit TAccessKeyClashes(const std::string& languageFile) {
    QFile file(QString::fromStdString(languageFile));
    if (!file.open(QIODevice::ReadOnly)) ADD_FAILURE() << "cannot read " << languageFile;
    QTextStream in(&file);
    while (!in.atEnd()) {
      const QString line = in.readLine();
      const qsizetype eq = line.indexOf(QLatin1Char('='));
      if (line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('[')) || eq <= 0) continue;
      const auto unescape = [](QString t) {
        return t.replace(QStringLiteral("$$"), QStringLiteral("\n")).replace(QStringLiteral("##"), QStringLiteral("="));
      };
      english_[unescape(line.mid(eq + 1))] = unescape(line.left(eq));
    }
    Current() = this;
  }
  ~TAccessKeyClashes() { Current() = nullptr; }
  TAccessKeyClashes(const TAccessKeyClashes&) = delete;
  TAccessKeyClashes& operator=(const TAccessKeyClashes&) = delete;

  // Checks the window as it is shown now: its visible controls, and its menus one by one.
  void Check(QWidget* window) {
    std::vector<QString> texts;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
      if (Shown(b, window)) texts.push_back(b->text());
    for (QLabel* l : window->findChildren<QLabel*>())
      if (Shown(l, window) && l->buddy()) texts.push_back(l->text());
    for (QGroupBox* g : window->findChildren<QGroupBox*>())
      if (Shown(g, window)) texts.push_back(g->title());
    for (QTabBar* bar : window->findChildren<QTabBar*>())
      if (Shown(bar, window))
        for (int i = 0; i < bar->count(); ++i) texts.push_back(bar->tabText(i));
    if (auto* main = qobject_cast<QMainWindow*>(window); main && main->menuBar()) {
      for (QAction* a : main->menuBar()->actions()) texts.push_back(a->text());
      for (QMenu* menu : main->menuBar()->findChildren<QMenu*>()) {
        std::vector<QString> entries;
        for (QAction* a : menu->actions())
          if (a->isVisible() && !a->isSeparator()) entries.push_back(a->text());
        Compare(window->objectName() + QLatin1Char('/') + menu->title(), entries);
      }
    }
    Compare(window->objectName(), texts);
  }

  // One line per added clash: the window, the key and the texts on it.
  std::string Lines() const { return lines_; }

  static TAccessKeyClashes*& Current() {
    static TAccessKeyClashes* current = nullptr;
    return current;
  }

 private:
  static bool Shown(const QWidget* w, const QWidget* window) {
    return w->window() == window && w->isVisibleTo(window);
  }
  QString EnglishOf(const QString& shown) const {
    const auto it = english_.find(shown);
    return it == english_.end() ? shown : it->second;
  }
  // A key that several texts share is added by the translation unless their English texts
  // share one key too.
  void Compare(const QString& where, const std::vector<QString>& texts) {
    std::map<QChar, std::vector<QString>> byKey;
    for (const QString& t : texts)
      if (const QChar k = AccessKey(t); !k.isNull()) byKey[k].push_back(t);
    for (const auto& [key, group] : byKey) {
      if (group.size() < 2) continue;
      const QChar first = AccessKey(EnglishOf(group.front()));
      bool added = first.isNull();
      for (const QString& t : group) added = added || AccessKey(EnglishOf(t)) != first;
      if (!added) continue;
      lines_ += where.toStdString() + ": Alt+" + QString(key).toStdString() + " on";
      for (const QString& t : group) lines_ += " \"" + t.toStdString() + "\"";
      lines_ += "\n";
    }
  }

  std::map<QString, QString> english_;
  std::string lines_;
};

// Checks `window` when a recorder lives.
inline void CheckAccessKeys(QWidget* window) {
  if (TAccessKeyClashes* clashes = TAccessKeyClashes::Current()) clashes->Check(window);
}
