// Help menu and web links; the pages behind the keys belong to the vendor library.
#include "Brevane.h"

#include "AppSettings.h"
#include "InterfaceLanguage.h"
#include "Recorder.h"
#include "UiScale.h"

#include <QAction>
#include <QActionGroup>
#include <QFont>
#include <QFontMetrics>
#include <QMenu>
#include <QProcessEnvironment>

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

    // Checked and wired by createAutostartOption.
    autostartAction = new QAction(tr("开机时启动"), this);
    autostartAction->setObjectName(QStringLiteral("actionAutostart"));
    autostartAction->setCheckable(true);
    autostartAction->setToolTip(tr("登录电脑后自动启动本软件，定时录音任务照常执行"));
    helpMenu->addAction(autostartAction);

    // Checked and wired with the tray icon (createTrayIcon).
    keepInTrayAction = new QAction(tr("关闭窗口后在托盘中继续运行"), this);
    keepInTrayAction->setObjectName(QStringLiteral("actionKeepInTray"));
    keepInTrayAction->setCheckable(true);
    helpMenu->addAction(keepInTrayAction);

    // The language of the texts is chosen at start: a new choice is kept and
    // used from the next start on. Each language is named in itself.
    languageMenu = helpMenu->addMenu(tr("界面语言"));
    languageMenu->setObjectName(QStringLiteral("menuLanguage"));
    auto *languages = new QActionGroup(languageMenu);
    const struct
    {
        QString text;
        const char *choice;
        const char *name;
    } choices[] = {{tr("跟随系统"), "", "actionLanguageSystem"},
                   {QString::fromUtf8("中文"), "zh", "actionLanguageChinese"},
                   {QStringLiteral("English"), "en", "actionLanguageEnglish"}};
    const QString kept = m_recorder->settings().language();
    for (const auto &entry : choices) {
        auto *action = languageMenu->addAction(entry.text);
        action->setObjectName(QLatin1String(entry.name));
        action->setCheckable(true);
        action->setActionGroup(languages);
        const QString choice = QLatin1String(entry.choice);
        action->setChecked(choice == kept ||
                           (choice.isEmpty() && kept != QLatin1String("zh") && kept != QLatin1String("en")));
        connect(action, &QAction::triggered, this, [this, choice] { chooseLanguage(choice); });
    }

    // The main style sheet gives menu items a fixed width meant for four
    // characters; this menu's longest entry decides its own, measured in the
    // items' font with room for the check mark.
    QFont itemFont;
    itemFont.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Micro Hei")});
    itemFont.setPixelSize(qRound(14 * uiScale));
    const QFontMetrics metrics(itemFont);
    int widest = 0;
    for (const QMenu *menu : {helpMenu, languageMenu}) {
        const QList<QAction *> entries = menu->actions();
        for (const QAction *entry : entries)
            widest = qMax(widest, metrics.horizontalAdvance(entry->text()));
    }
    const QString width =
        QStringLiteral("QMenu::item { width: %1px; }").arg(qMax(130, widest + 2 * itemFont.pixelSize()));
    helpMenu->setStyleSheet(width);
    languageMenu->setStyleSheet(width);
}

void Brevane::chooseLanguage(const QString &choice)
{
    if (choice == m_recorder->settings().language())
        return;
    m_recorder->rememberLanguage(choice);
    const InterfaceLanguage::Language next =
        InterfaceLanguage::chosen(choice, QProcessEnvironment::systemEnvironment());
    if (next == InterfaceLanguage::current())
        return;
    showNotice(tr("界面语言"), tr("程序下次启动时将使用 %1。")
                                   .arg(next == InterfaceLanguage::English ? QStringLiteral("English")
                                                                           : QString::fromUtf8("中文")));
}

void Brevane::slot_contactCustomer()
{
    halvoraOpenLink(QStringLiteral("chatwithus"), QString());
}
