// Keyboard focus can be seen: every button, link and choice of the main
// window, the floating window and the message dialog looks different while
// it holds the focus, reached with the Tab key as a keyboard user does.
// Pictures of each focused control go to build/tests/shots/focus.
#include "FloatWidget.h"
#include "Platform.h"
#include "ProgramWindows.h"
#include "QToolTipWidget.h"
#include "TestSupport.h"
#include "UiScale.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The control as the window shows it, with a few pixels around it.
QImage look(QWidget *window, QWidget *control)
{
    const QRect area = QRect(control->mapTo(window, QPoint(0, 0)), control->size()).adjusted(-3, -3, 3, 3);
    return window->grab(area).toImage();
}

} // namespace

class TestFocusVisible : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_appDir.isValid());
        Platform::setApplicationDirForTesting(m_appDir.path());
    }
    void cleanup()
    {
        uiScale = 1.0f;
        for (QWidget *window : QApplication::topLevelWidgets())
            window->hide();
    }

    void focusShows_data();
    void focusShows();

private:
    QTemporaryDir m_appDir;
};

void TestFocusVisible::focusShows_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QStringList>("controls");
    QTest::addColumn<float>("scale");
    const QStringList main = {"btnCustomerIcon",
                              "btnCustomer",
                              "btnHelp",
                              "btnMin",
                              "btnClose",
                              "comboBoxSelect",
                              "comboboxVoiceFrom",
                              "comboBoxQuality",
                              "radioButtonYes|radioButtonNo",
                              "btnChangeDir",
                              "btnOpenDir",
                              "btnStart",
                              "btnEnd",
                              "btnVoiceList",
                              "btnRecordByTime"};
    const QStringList floating = {"btnStart", "btnEnd"};
    const QStringList message = {"btnClose", "btnOpera1", "btnOpera2"};
    for (float scale : {1.0f, 2.0f}) {
        const QString tag = QStringLiteral(" at ") + QString::number(double(scale), 'f', 1);
        QTest::newRow(qPrintable(QStringLiteral("main window") + tag)) << "main window" << main << scale;
        QTest::newRow(qPrintable(QStringLiteral("floating window") + tag))
            << "floating window" << floating << scale;
        QTest::newRow(qPrintable(QStringLiteral("message dialog") + tag))
            << "message dialog" << message << scale;
    }
}

void TestFocusVisible::focusShows()
{
    QFETCH(QString, which);
    QFETCH(QStringList, controls);
    QFETCH(float, scale);
    uiScale = scale;
    std::unique_ptr<QWidget> window = ProgramWindows::make(which);
    QVERIFY(window);
    window->move(20, 20);
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));

    // As the main or the floating window opens, the window itself holds the
    // focus: no button wears the line before the user moves the focus.
    if (which != QLatin1String("message dialog"))
        QCOMPARE(QApplication::focusWidget(), window.get());

    // Each control's look without the focus, taken while nothing has it.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    QTest::qWait(20);
    // "a|b" is a group of radio buttons: Tab stops at one of them, the
    // arrow keys move within.
    QMap<QString, QString> stopOf;
    QMap<QString, QImage> plain;
    for (const QString &stop : controls) {
        for (const QString &name : stop.split(QLatin1Char('|'))) {
            QWidget *control = window->findChild<QWidget *>(name);
            QVERIFY2(control, qPrintable(name));
            QVERIFY2(control->isVisible(), qPrintable(name));
            QVERIFY2(control->focusPolicy() & Qt::TabFocus,
                     qPrintable(name + QStringLiteral(" takes no Tab")));
            plain.insert(name, look(window.get(), control));
            stopOf.insert(name, stop);
        }
    }

    // Tab walks through the controls; each one it reaches looks different
    // from its plain self.
    QStringList reached;
    const QString dir = TestSupport::shotsDir(QStringLiteral("focus"));
    QString prefix = which + QLatin1Char('-') + QString::number(double(scale), 'f', 1) + QLatin1Char('-');
    prefix.replace(QLatin1Char(' '), QLatin1Char('-'));
    for (int press = 0; press < 3 * controls.size() && reached.size() < controls.size(); ++press) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(),
                        Qt::Key_Tab);
        QWidget *focused = QApplication::focusWidget();
        if (!focused || !stopOf.contains(focused->objectName()) ||
            reached.contains(stopOf.value(focused->objectName())))
            continue;
        reached << stopOf.value(focused->objectName());
        QTest::qWait(20);
        const QImage now = look(window.get(), focused);
        now.save(QDir(dir).filePath(prefix + focused->objectName() + QStringLiteral(".png")));
        QVERIFY2(now != plain.value(focused->objectName()),
                 qPrintable(focused->objectName() + QStringLiteral(" looks the same with the focus")));
    }
    reached.sort();
    controls.sort();
    QCOMPARE(reached, controls);
}

QTEST_MAIN(TestFocusVisible)
#include "tst_focusvisible.moc"
