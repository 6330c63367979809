// Help menu and web links; the pages behind the keys belong to the vendor library.
#include "Brevane.h"

#include "UiScale.h"

#include <QAction>
#include <QFont>
#include <QFontMetrics>
#include <QMenu>

void Brevane::buildHelpMenu()
{
    helpMenu = new QMenu(this);
    // Its window is named like the button that opens it, not after the program.
    helpMenu->setWindowTitle(tr("帮助"));

    auto *tutorial = new QAction(tr("使用教程"), this);
    connect(tutorial, &QAction::triggered, tutorial,
            [] { halvoraOpenLink(QStringLiteral("tutorial"), QString()); });
    auto *home = new QAction(tr("产品官网"), this);
    connect(home, &QAction::triggered, home, [] { halvoraOpenLink(QStringLiteral("home"), QString()); });
    auto *about = new QAction(tr("关于我们"), this);
    connect(about, &QAction::triggered, about, [this] { halvora.showAboutBox(); });
    auto *update = new QAction(tr("检查更新"), this);
    connect(update, &QAction::triggered, update, [this] { halvora.checkForUpdates(true); });

    helpMenu->addAction(tutorial);
    helpMenu->addAction(home);
    helpMenu->addAction(about);
    helpMenu->addAction(update);

    // Checked and wired once the keys exist (createSystemWideKeys).
    systemWideKeysAction = new QAction(tr("全局快捷键（F7/F8/F9）"), this);
    systemWideKeysAction->setObjectName(QStringLiteral("actionSystemWideKeys"));
    systemWideKeysAction->setCheckable(true);
    systemWideKeysAction->setToolTip(tr("在其他程序中也可以用 F7/F8/F9 控制录音"));
    helpMenu->addAction(systemWideKeysAction);

    // Checked and wired with the tray icon (createTrayIcon).
    keepInTrayAction = new QAction(tr("关闭窗口后在托盘中继续运行"), this);
    keepInTrayAction->setObjectName(QStringLiteral("actionKeepInTray"));
    keepInTrayAction->setCheckable(true);
    helpMenu->addAction(keepInTrayAction);

    // The main style sheet gives menu items a fixed width meant for four
    // characters; this menu's longest entry decides its own, measured in the
    // items' font with room for the check mark.
    QFont itemFont;
    itemFont.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Micro Hei")});
    itemFont.setPixelSize(qRound(14 * uiScale));
    const QFontMetrics metrics(itemFont);
    int widest = 0;
    const QList<QAction *> entries = helpMenu->actions();
    for (const QAction *entry : entries)
        widest = qMax(widest, metrics.horizontalAdvance(entry->text()));
    helpMenu->setStyleSheet(
        QStringLiteral("QMenu::item { width: %1px; }").arg(qMax(130, widest + 2 * itemFont.pixelSize())));
}

void Brevane::slot_contactCustomer()
{
    halvoraOpenLink(QStringLiteral("chatwithus"), QString());
}
