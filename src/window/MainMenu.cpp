/*
 * Builds a form's menu bar from a table and shows its texts in the installed language. Each
 * action, including the one behind a menu title, carries its German source text as a property.
 * RetranslateMainMenu later walks the actions and translates from that property, so the text
 * currently shown never serves as a source. Entries added through AddSubmenu and AddMenuEntry
 * carry the same property and take part as well.
 */
#include "MainMenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#ifndef KMM_VERSION
// Used when the build defines no version. The macro must be a quoted string, since it goes into
// QStringLiteral.
#define KMM_VERSION "unbekannt"
#endif
#ifndef KMM_GIT_COMMIT
#define KMM_GIT_COMMIT "unbekannt"
#endif

namespace {
// The German text an entry or menu was built with, kept so that it can be shown anew.
constexpr const char* kSourceText = "kmmSourceText";

// The context must match the one the texts were marked with. Without a translation Qt returns the
// German source.
QString Shown(const char* source)
{
    return QCoreApplication::translate("TMainMenu", source);
}
} // namespace

// Call this before the form is shown: Qt keeps widgets added to a visible parent hidden, and
// nothing here shows them.
QMenuBar* InstallMainMenu(QWidget* form, const std::vector<MenuEntry>& entries)
{
    // Taken first, because the form's size is changed at the end and the client area must keep the
    // designed one.
    const QSize area = form->size();
    auto* client = new QWidget(form);
    client->setObjectName(QStringLiteral("ClientArea"));
    // In creation order, so that the controls keep their stacking order.
    for (QObject* child : form->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // Dialogs and other top-level windows stay with the form, and the client area cannot
        // become its own parent.
        if (widget != nullptr && widget != client && !widget->isWindow())
            widget->setParent(client);
    }

    auto* bar = new QMenuBar(form);
    bar->setObjectName(QStringLiteral("MenuBar"));
    bar->setNativeMenuBar(false); // always inside the window, where the geometry below assumes it
    for (const MenuEntry& entry : entries) {
        const QString title = QString::fromUtf8(entry.menu);
        // Menus are looked up by their German title, so grouping does not depend on the language
        // shown. Entries of one menu need not be adjacent in the table.
        QMenu* menu = bar->findChild<QMenu*>(QStringLiteral("Menu") + title, Qt::FindDirectChildrenOnly);
        if (menu == nullptr) {
            menu = bar->addMenu(Shown(entry.menu));
            menu->setObjectName(QStringLiteral("Menu") + title);
            // A menu's title is the text of its menuAction, so the source text is kept there.
            menu->menuAction()->setProperty(kSourceText, QByteArray(entry.menu));
        }
        if (entry.text == nullptr) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(Shown(entry.text));
        action->setProperty(kSourceText, QByteArray(entry.text));
        action->setObjectName(QString::fromLatin1(entry.objectName));
        action->setShortcut(entry.shortcut);
        form->addAction(action); // the shortcut works while the menu is closed
        // With the form as context the connection ends when the form is destroyed. An entry with
        // text needs a callable action; a separator needs none.
        QObject::connect(action, &QAction::triggered, form, entry.action);
    }

    const int height = bar->sizeHint().height();
    // For a form of 800 x 600 and a bar 24 high, the client area starts at y = 24 with its full
    // 600, and the form becomes 800 x 624.
    bar->setGeometry(0, 0, area.width(), height);
    client->setGeometry(0, height, area.width(), area.height());
    form->setMinimumSize(0, 0);
    form->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    form->setFixedSize(area.width(), area.height() + height);
    return bar;
}

QMenu* AddSubmenu(QMenu* menu, const char* title, const char* objectName)
{
    QMenu* submenu = menu->addMenu(Shown(title));
    submenu->setObjectName(QString::fromLatin1(objectName));
    submenu->menuAction()->setProperty(kSourceText, QByteArray(title));
    return submenu;
}

// Neither a shortcut nor a handler is set here; the caller connects the returned action.
QAction* AddMenuEntry(QMenu* menu, const char* text, const char* objectName)
{
    QAction* action = menu->addAction(Shown(text));
    action->setObjectName(QString::fromLatin1(objectName));
    action->setProperty(kSourceText, QByteArray(text));
    return action;
}

void RetranslateMainMenu(QMenuBar* bar)
{
    // The search is recursive and so reaches submenus too. Separators have no source text and are
    // skipped. The new translator must be installed before this runs.
    for (QAction* action : bar->findChildren<QAction*>()) {
        const QByteArray source = action->property(kSourceText).toByteArray();
        if (!source.isEmpty())
            action->setText(Shown(source.constData()));
    }
}

QString AboutText()
{
    // The three values are filled in by one arg call, so a percent sign in a version string is not
    // taken for another placeholder.
    return QCoreApplication::translate(
        "TMainMenu", "KORVANTE Modbus-Master\n\nVersion: %1\nGit-Commit: %2\nQt-Version: %3")
        .arg(QStringLiteral(KMM_VERSION), QStringLiteral(KMM_GIT_COMMIT), QString::fromLatin1(qVersion()));
}
