#pragma once
#include <QKeySequence>
#include <QString>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// One entry of the main menu (texts in German, marked with QT_TRANSLATE_NOOP("TMainMenu", ...);
// shown in the installed language). Menus appear in the order their first entry is listed.
struct MenuEntry {
    const char* menu; // title of the menu the entry goes into; its object name is "Menu" + title
    const char* text; // nullptr: a separator line
    const char* objectName; // of the entry's QAction
    QKeySequence shortcut;
    std::function<void()> action;
};

// Gives `form` a menu bar built from `entries`, above the area the form was designed with:
// the designed controls move into a child "ClientArea" of that size, right below the
// menu bar, keeping every position and size, and the form grows by the menu bar's height.
QMenuBar* InstallMainMenu(QWidget* form, const std::vector<MenuEntry>& entries);

// A submenu and an entry added later, shown and retranslated like those of the table.
QMenu* AddSubmenu(QMenu* menu, const char* title, const char* objectName);
QAction* AddMenuEntry(QMenu* menu, const char* text, const char* objectName);
// Shows every title and entry of the menu bar anew in the installed language.
void RetranslateMainMenu(QMenuBar* bar);

// The text of "Über...": program, version, the git commit built from, the Qt version.
QString AboutText();
