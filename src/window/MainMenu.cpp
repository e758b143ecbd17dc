#include "MainMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#ifndef KMM_VERSION
#define KMM_VERSION "unbekannt"
#endif
#ifndef KMM_GIT_COMMIT
#define KMM_GIT_COMMIT "unbekannt"
#endif

QMenuBar* InstallMainMenu(QWidget* form, const std::vector<MenuEntry>& entries)
{
    const QSize area = form->size();
    auto* client = new QWidget(form);
    client->setObjectName(QStringLiteral("ClientArea"));
    // In creation order, so that the controls keep their stacking order.
    for (QObject* child : form->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget != nullptr && widget != client && !widget->isWindow())
            widget->setParent(client);
    }

    auto* bar = new QMenuBar(form);
    bar->setObjectName(QStringLiteral("MenuBar"));
    bar->setNativeMenuBar(false); // always inside the window, where the geometry below assumes it
    for (const MenuEntry& entry : entries) {
        const QString title = QString::fromUtf8(entry.menu);
        QMenu* menu = bar->findChild<QMenu*>(QStringLiteral("Menu") + title, Qt::FindDirectChildrenOnly);
        if (menu == nullptr) {
            menu = bar->addMenu(title);
            menu->setObjectName(QStringLiteral("Menu") + title);
        }
        if (entry.text == nullptr) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromUtf8(entry.text));
        action->setObjectName(QString::fromLatin1(entry.objectName));
        action->setShortcut(entry.shortcut);
        form->addAction(action); // the shortcut works while the menu is closed
        QObject::connect(action, &QAction::triggered, form, entry.action);
    }

    const int height = bar->sizeHint().height();
    bar->setGeometry(0, 0, area.width(), height);
    client->setGeometry(0, height, area.width(), area.height());
    form->setMinimumSize(0, 0);
    form->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    form->setFixedSize(area.width(), area.height() + height);
    return bar;
}

QString AboutText()
{
    return QStringLiteral("KORVANTE Modbus-Master\n\nVersion: %1\nGit-Commit: %2\nQt-Version: %3")
        .arg(QStringLiteral(KMM_VERSION), QStringLiteral(KMM_GIT_COMMIT), QString::fromLatin1(qVersion()));
}
