// The language of the built program: the system's (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG, in that order: Chinese for a "zh" locale, English for
// any other) unless the user chose one in the help menu, which the next
// start uses. The program is started from outside with each environment;
// its main window's title tells the language it came up in, and so does the
// title of the task dialog it opens on a real click.
#include "AppInfo.h"
#include "AppSettings.h"
#include "Brevane.h"
#include "InterfaceLanguage.h"
#include "NoticeQueue.h"
#include "Platform.h"
#include "ProgramUnderTest.h"
#include "QToolTipWidget.h"
#include "ScreenLayout.h"
#include "XDisplay.h"

#include <QAction>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const char kEnglishTitle[] = "Quellin (Zelto edition)";

// "NAME=value" sets a variable, "NAME" alone removes it.
using Settings = QStringList;

} // namespace

class TestE2eLanguage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void followsTheSystemOrTheChoice_data();
    void followsTheSystemOrTheChoice();
    void menuChoiceTakesEffectAtTheNextStart_data();
    void menuChoiceTakesEffectAtTheNextStart();

private:
    QTemporaryDir m_scratch;
    ScreenLayout m_layout;
};

void TestE2eLanguage::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    m_layout = ScreenLayout::measure(m_scratch.path());
    QVERIFY(m_layout.isValid());
}

void TestE2eLanguage::cleanup()
{
    AppSettings settings;
    settings.setLanguage(QString());
    QVERIFY(settings.sync());
}

void TestE2eLanguage::followsTheSystemOrTheChoice_data()
{
    QTest::addColumn<Settings>("environment");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("title");
    const QString english = QLatin1String(kEnglishTitle);
    const QString chinese = QString::fromUtf8(kAppTitle);
    // The LANGUAGE the tests give the program and the fixture's LC_ALL are
    // taken away unless a row sets them.
    const Settings none = {QStringLiteral("LANGUAGE"), QStringLiteral("LC_ALL"),
                           QStringLiteral("LC_MESSAGES")};
    QTest::newRow("LANG English") << (none + Settings{"LANG=en_US.UTF-8"}) << QString() << english;
    QTest::newRow("LANG Chinese") << (none + Settings{"LANG=zh_CN.UTF-8"}) << QString() << chinese;
    QTest::newRow("LANG Taiwanese Chinese") << (none + Settings{"LANG=zh_TW.UTF-8"}) << QString() << chinese;
    QTest::newRow("LANG German") << (none + Settings{"LANG=de_DE.UTF-8"}) << QString() << english;
    QTest::newRow("no locale at all") << (none + Settings{"LANG"}) << QString() << english;
    QTest::newRow("LC_ALL over LANG")
        << (none + Settings{"LANG=en_US.UTF-8", "LC_ALL=zh_CN.UTF-8"}) << QString() << chinese;
    QTest::newRow("LC_MESSAGES over LANG")
        << (none + Settings{"LANG=zh_CN.UTF-8", "LC_MESSAGES=en_US.UTF-8"}) << QString() << english;
    QTest::newRow("LANGUAGE over all")
        << (none + Settings{"LANG=zh_CN.UTF-8", "LANGUAGE=en_US:zh_CN"}) << QString() << english;
    QTest::newRow("chosen Chinese under LANG English")
        << (none + Settings{"LANG=en_US.UTF-8"}) << QStringLiteral("zh") << chinese;
    QTest::newRow("chosen English under LANG Chinese")
        << (none + Settings{"LANG=zh_CN.UTF-8"}) << QStringLiteral("en") << english;
}

void TestE2eLanguage::followsTheSystemOrTheChoice()
{
    QFETCH(Settings, environment);
    QFETCH(QString, choice);
    QFETCH(QString, title);
    {
        AppSettings settings;
        settings.setLanguage(choice);
        QVERIFY(settings.sync());
    }
    ProgramUnderTest program;
    for (const QString &entry : qAsConst(environment)) {
        if (entry.contains(QLatin1Char('=')))
            program.environment().insert(entry.section(QLatin1Char('='), 0, 0),
                                         entry.section(QLatin1Char('='), 1));
        else
            program.environment().remove(entry);
    }
    QVERIFY(program.start());
    QVERIFY2(!program.waitForWindowNamed(title, 10000).isEmpty(), qPrintable(title));
    const QString dialog =
        title == QLatin1String(kEnglishTitle) ? QStringLiteral("Scheduled") : QString::fromUtf8("定时录制");
    XDisplay::click(XDisplay::geometry(program.mainWindow()).topLeft() + m_layout.btnRecordByTime);
    QVERIFY2(!program.waitForWindowNamed(dialog, 10000).isEmpty(), qPrintable(dialog));
    XDisplay::click(XDisplay::geometry(program.mainWindow()).topLeft() + m_layout.btnClose);
    QVERIFY(program.waitForExit());
}

void TestE2eLanguage::menuChoiceTakesEffectAtTheNextStart_data()
{
    QTest::addColumn<int>("running");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("title");
    QTest::newRow("English on a Chinese system")
        << int(InterfaceLanguage::Chinese) << QStringLiteral("actionLanguageEnglish")
        << QStringLiteral("zh_CN.UTF-8") << QString::fromLatin1(kEnglishTitle);
    QTest::newRow("Chinese on an English system")
        << int(InterfaceLanguage::English) << QStringLiteral("actionLanguageChinese")
        << QStringLiteral("en_US.UTF-8") << QString::fromUtf8(kAppTitle);
}

void TestE2eLanguage::menuChoiceTakesEffectAtTheNextStart()
{
    QFETCH(int, running);
    QFETCH(QString, action);
    QFETCH(QString, lang);
    QFETCH(QString, title);
    {
        // The user picks the language in the running program's help menu;
        // the window says it takes effect at the next start.
        // The window in the language the program runs in now.
        const QStringList programFolder = {QStringLiteral(QUELLIN_PROGRAM_DIR "/translations")};
        QVERIFY(InterfaceLanguage::apply(InterfaceLanguage::Language(running), programFolder));
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        Platform::setApplicationDirForTesting(scratch.path());
        std::unique_ptr<Brevane> window(new Brevane);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto *entry = window->findChild<QAction *>(action);
        QVERIFY(entry);
        QVERIFY(!entry->isChecked());
        entry->trigger();
        QVERIFY(entry->isChecked());
        auto *notices = window->findChild<NoticeQueue *>(QStringLiteral("notices"));
        QVERIFY(notices);
        QVERIFY(QTest::qWaitFor([&] { return notices->current() && notices->current()->isVisible(); }));
        QToolTipWidget *notice = notices->current();
        const QString said = notice->findChild<QLabel *>(QStringLiteral("labelTipText2"))->text();
        QVERIFY2(said.contains(entry->text()), qPrintable(said));
        window.reset();
        Platform::setApplicationDirForTesting(QString());
        QVERIFY(InterfaceLanguage::apply(InterfaceLanguage::Chinese, programFolder));
    }
    ProgramUnderTest program;
    program.environment().remove(QStringLiteral("LANGUAGE"));
    program.environment().remove(QStringLiteral("LC_ALL"));
    program.environment().insert(QStringLiteral("LANG"), lang);
    QVERIFY(program.start());
    QVERIFY2(!program.waitForWindowNamed(title, 10000).isEmpty(), qPrintable(title));
}

QTEST_MAIN(TestE2eLanguage)
#include "tst_e2elanguage.moc"
