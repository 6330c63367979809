// Qt's own texts (standard buttons, the folder chooser, the calendar pop-up,
// the text fields' context menu) come out in Chinese once the program has
// loaded Qt's translation, and in English again when the program's language
// is English; the program's own texts then come from its English translation.
#include "InterfaceLanguage.h"
#include "TestSupport.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QtTest>

// Qt Test cases for InterfaceLanguage. initTestCase switches the whole process to Chinese once,
// and the button and text checks rely on that state. textsFollowTheLanguage switches to each row's
// language and then back to Chinese, so the slots that follow it still see Chinese.
class TestQtTranslation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void standardButtonsAreChinese_data();
    void standardButtonsAreChinese();
    void qtDialogTextsAreChinese_data();
    void qtDialogTextsAreChinese();
    void programFolderCarriesTheTranslation();
    void screenshotsOfQtsOwnWindows();
    void textsFollowTheLanguage_data();
    void textsFollowTheLanguage();
    void languageOfTheEnvironment_data();
    void languageOfTheEnvironment();
};

void TestQtTranslation::initTestCase()
{
    // If apply fails here, Qt Test skips every other test function, since all of them assume the
    // Chinese translation is installed.
    QVERIFY(InterfaceLanguage::apply(InterfaceLanguage::Chinese));
}

void TestQtTranslation::standardButtonsAreChinese_data()
{
    // The button is stored as an int. It is cast back both to the StandardButtons flags the box is
    // built with and to the single StandardButton it is looked up by.
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << QString::fromUtf8("取消");
    QTest::newRow("OK") << int(QDialogButtonBox::Ok) << QString::fromUtf8("确定");
    QTest::newRow("Open") << int(QDialogButtonBox::Open) << QString::fromUtf8("打开");
}

void TestQtTranslation::standardButtonsAreChinese()
{
    QFETCH(int, button);
    QFETCH(QString, text);
    // Braces are needed here: with parentheses this line would parse as a declaration of a
    // function taking a parameter named button.
    QDialogButtonBox box{QDialogButtonBox::StandardButtons(button)};
    QString shown = box.button(QDialogButtonBox::StandardButton(button))->text();
    // Mnemonic ampersands are dropped. startsWith is used because Chinese translations can append
    // a mnemonic: "复制(&C)" becomes "复制(C)", which only starts with the expected text.
    shown.remove(QLatin1Char('&'));
    QVERIFY2(shown.startsWith(text), qPrintable(shown));
}

void TestQtTranslation::qtDialogTextsAreChinese_data()
{
    QTest::addColumn<QByteArray>("context");
    QTest::addColumn<QByteArray>("source");
    QTest::newRow("line edit menu: Copy") << QByteArray("QLineEdit") << QByteArray("&Copy");
    QTest::newRow("line edit menu: Paste") << QByteArray("QLineEdit") << QByteArray("&Paste");
    QTest::newRow("folder chooser: Directory") << QByteArray("QFileDialog") << QByteArray("Directory:");
    QTest::newRow("folder chooser: Look in") << QByteArray("QFileDialog") << QByteArray("Look in:");
}

void TestQtTranslation::qtDialogTextsAreChinese()
{
    QFETCH(QByteArray, context);
    QFETCH(QByteArray, source);
    // The installed translators are queried directly with Qt's own context and source text, so no
    // dialog or widget has to be built.
    const QString text = QCoreApplication::translate(context.constData(), source.constData());
    // translate returns the source unchanged when no translator knows it, so equality with the
    // source means the text was not translated.
    QVERIFY2(text != QString::fromLatin1(source), qPrintable(text));
    bool hasHan = false;
    // At least one Han character must appear, so a translation into some other language still
    // fails.
    for (const QChar c : text)
        hasHan = hasHan || c.script() == QChar::Script_Han;
    QVERIFY2(hasHan, qPrintable(text));
}

void TestQtTranslation::programFolderCarriesTheTranslation()
{
    // A copy of the program folder finds the translation beside the program.
    QVERIFY(QFileInfo::exists(QStringLiteral(QUELLIN_PROGRAM_DIR "/translations/qtbase_zh_CN.qm")));
}

void TestQtTranslation::screenshotsOfQtsOwnWindows()
{
    // For a person to look at: the folder chooser, the calendar pop-up and
    // a text field's context menu, as the user meets them.
    const QString dir = TestSupport::shotsDir(QStringLiteral("translation"));

    // The chooser is built and exposed only for the screenshot. Nothing below checks its texts,
    // and a fixed 200 ms wait follows exposure before the shot is taken.
    QFileDialog chooser(nullptr, QString::fromUtf8("选择文件夹"), QDir::homePath());
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly);
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    QTest::qWait(200);
    // saveScreenshot returns the saved file's path, and an empty path means it was not saved.
    QVERIFY(!TestSupport::saveScreenshot(&chooser, dir, QStringLiteral("folder-chooser")).isEmpty());
    chooser.close();

    QCalendarWidget calendar;
    calendar.setSelectedDate(QDate(2024, 1, 5));
    // The calendar pop-up names months and days in the default locale.
    const QString month = calendar.locale().standaloneMonthName(1);
    // standaloneMonthName(1) is the first month in the calendar's locale. The Chinese name shows
    // that applying the language also set the default locale.
    QVERIFY2(month.contains(QString::fromUtf8("一月")), qPrintable(month));
    calendar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&calendar));
    QVERIFY(!TestSupport::saveScreenshot(&calendar, dir, QStringLiteral("calendar")).isEmpty());

    QLineEdit edit;
    edit.setText(QStringLiteral("text"));
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    // The caller owns the menu createStandardContextMenu returns, which is why it is deleted at
    // the end.
    QMenu *menu = edit.createStandardContextMenu();
    menu->popup(edit.mapToGlobal(QPoint(0, edit.height())));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    bool anyChinese = false;
    for (const QAction *action : menu->actions())
        anyChinese = anyChinese || action->text().contains(QString::fromUtf8("复制"));
    QVERIFY(anyChinese);
    QVERIFY(!TestSupport::saveScreenshot(menu, dir, QStringLiteral("line-edit-menu")).isEmpty());
    delete menu;
}

void TestQtTranslation::textsFollowTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QByteArray>("context");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QString>("text");
    const int zh = InterfaceLanguage::Chinese;
    const int en = InterfaceLanguage::English;
    // Here the comparison is exact, so the Chinese row keeps the mnemonic suffix, while the
    // English rows get Qt's source texts back unchanged.
    QTest::newRow("zh: Qt's Copy") << zh << QByteArray("QLineEdit") << QByteArray("&Copy")
                                   << QString::fromUtf8("复制(&C)");
    QTest::newRow("en: Qt's Copy") << en << QByteArray("QLineEdit") << QByteArray("&Copy")
                                   << QStringLiteral("&Copy");
    QTest::newRow("en: Qt's Look in")
        << en << QByteArray("QFileDialog") << QByteArray("Look in:") << QStringLiteral("Look in:");
    // The program's own texts use the Chinese wording as their source. In Chinese the source comes
    // back unchanged, and in English its translation from the program folder comes back.
    QTest::newRow("zh: the program's start button")
        << zh << QByteArray("BrevaneClass") << QByteArray("开始录制(F7)")
        << QString::fromUtf8("开始录制(F7)");
    QTest::newRow("en: the program's start button")
        << en << QByteArray("BrevaneClass") << QByteArray("开始录制(F7)") << QStringLiteral("Record (F7)");
    QTest::newRow("en: a tool's failure") << en << QByteArray("ToolCommand") << QByteArray("磁盘空间不足。")
                                          << QStringLiteral("Not enough disk space.");
}

void TestQtTranslation::textsFollowTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QByteArray, context);
    QFETCH(QByteArray, source);
    QFETCH(QString, text);
    // The program folder's translations folder is passed explicitly here, whereas initTestCase
    // relies on apply's default search.
    const QStringList programFolder = {QStringLiteral(QUELLIN_PROGRAM_DIR "/translations")};
    QVERIFY(InterfaceLanguage::apply(InterfaceLanguage::Language(language), programFolder));
    QCOMPARE(QCoreApplication::translate(context.constData(), source.constData()), text);
    // Month names follow too (the calendar pop-up).
    QCOMPARE(QLocale().standaloneMonthName(1),
             language == InterfaceLanguage::English ? QStringLiteral("January") : QString::fromUtf8("一月"));
    // The texts of one language are not kept beside those of the other.
    QVERIFY(InterfaceLanguage::apply(InterfaceLanguage::Chinese, programFolder));
}

// The rows show LANGUAGE before LANG and LC_ALL before LC_MESSAGES. A non-empty kept choice of
// "zh" or "en" overrides the environment, and an unknown choice falls back to it.
void TestQtTranslation::languageOfTheEnvironment_data()
{
    // "NAME=value" entries; the kept choice; the language expected.
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("language");
    const int zh = InterfaceLanguage::Chinese;
    const int en = InterfaceLanguage::English;
    // With no variable set at all, the result is English.
    QTest::newRow("nothing set") << QStringList() << QString() << en;
    QTest::newRow("C") << QStringList{"LANG=C"} << QString() << en;
    QTest::newRow("C.UTF-8") << QStringList{"LC_ALL=C.UTF-8"} << QString() << en;
    QTest::newRow("zh alone") << QStringList{"LANG=zh"} << QString() << zh;
    QTest::newRow("zh_CN with another charset") << QStringList{"LANG=zh_CN.GB18030"} << QString() << zh;
    QTest::newRow("zh_HK") << QStringList{"LANG=zh_HK.UTF-8"} << QString() << zh;
    // Only a language code of exactly "zh" counts, so "zha_CN" falls through to English.
    QTest::newRow("a language beginning with zh is not Chinese")
        << QStringList{"LANG=zha_CN"} << QString() << en;
    // An empty LANGUAGE is skipped, and the next variable, LANG, decides.
    QTest::newRow("empty LANGUAGE is not set")
        << QStringList{"LANGUAGE=", "LANG=zh_CN.UTF-8"} << QString() << zh;
    QTest::newRow("LANGUAGE's first entry")
        << QStringList{"LANGUAGE=zh_CN:en_US", "LANG=en_US.UTF-8"} << QString() << zh;
    // LC_ALL wins even though LC_MESSAGES names Chinese.
    QTest::newRow("LC_ALL before LC_MESSAGES")
        << QStringList{"LC_ALL=en_GB.UTF-8", "LC_MESSAGES=zh_CN.UTF-8"} << QString() << en;
    QTest::newRow("choice zh") << QStringList{"LANG=en_US.UTF-8"} << QStringLiteral("zh") << zh;
    QTest::newRow("choice en") << QStringList{"LANG=zh_CN.UTF-8"} << QStringLiteral("en") << en;
    QTest::newRow("an unknown choice follows the system")
        << QStringList{"LANG=zh_CN.UTF-8"} << QStringLiteral("fr") << zh;
}

void TestQtTranslation::languageOfTheEnvironment()
{
    QFETCH(QStringList, variables);
    QFETCH(QString, choice);
    QFETCH(int, language);
    // A default-constructed QProcessEnvironment is empty, not a copy of the process environment,
    // so chosen sees only the row's variables.
    QProcessEnvironment env;
    for (const QString &variable : qAsConst(variables))
        env.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    QCOMPARE(int(InterfaceLanguage::chosen(choice, env)), language);
}

QTEST_MAIN(TestQtTranslation)
#include "tst_qttranslation.moc"
