#pragma once
#include <QKeySequence>
#include <QString>
#include <functional>
#include <vector>

class QMenuBar;
class QWidget;

// One entry of the main menu. Menus appear in the order their first entry is listed.
struct MenuEntry {
    const char* menu; // title of the menu the entry goes into
    const char* text; // nullptr: a separator line
    const char* objectName; // of the entry's QAction
    QKeySequence shortcut;
    std::function<void()> action;
};

// Gives `form` a menu bar built from `entries`, above the area the form was designed with:
// the designed controls move into a child "ClientArea" of that size, right below the
// menu bar, keeping every position and size, and the form grows by the menu bar's height.
QMenuBar* InstallMainMenu(QWidget* form, const std::vector<MenuEntry>& entries);

// The text of "Über...": program, version, the git commit built from, the Qt version.
QString AboutText();
