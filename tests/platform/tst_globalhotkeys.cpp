// System-wide keys on the test display: real key presses through the X
// server (xdotool) while a window of another program has the keyboard, and
// keys another X client holds already.
#include "ForeignWindow.h"
#include "GlobalHotkeys.h"
#include "KeyHolder.h"
#include "XDisplay.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
const QList<int> kRecorderKeys{Qt::Key_F7, Qt::Key_F8, Qt::Key_F9};

// Waits for the outcome of a grab: {grabbed, refused}.
QPair<QList<int>, QList<int>> outcomeOf(QSignalSpy &finished)
{
    if (finished.isEmpty() && !finished.wait(10000))
        return {};
    const QList<QVariant> arguments = finished.takeFirst();
    return {arguments.at(0).value<QList<int>>(), arguments.at(1).value<QList<int>>()};
}

QList<int> keysOf(const QSignalSpy &activated)
{
    QList<int> keys;
    for (const QList<QVariant> &arguments : activated)
        keys << arguments.at(0).toInt();
    return keys;
}

// The lock keys toggle states; pressing them again turns the state back.
void toggleLocks(const QStringList &locks)
{
    for (const QString &lock : locks)
        XDisplay::key(lock);
}
} // namespace

class TestGlobalHotkeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keysActWhileAnotherProgramHasTheFocus_data();
    void keysActWhileAnotherProgramHasTheFocus();
    void aKeyHeldDownActsOnce();
    void keysHeldByAnotherClientAreRefused();
    void releaseGivesTheKeysBack_data();
    void releaseGivesTheKeysBack();
    void withoutADisplayNothingIsTaken();

private:
    std::unique_ptr<ForeignWindow> other;
};

void TestGlobalHotkeys::initTestCase()
{
    qRegisterMetaType<QList<int>>();
    other = std::make_unique<ForeignWindow>();
    QVERIFY(!other->window().isEmpty());
}

void TestGlobalHotkeys::keysActWhileAnotherProgramHasTheFocus_data()
{
    QTest::addColumn<QStringList>("locks");
    QTest::newRow("no lock") << QStringList();
    QTest::newRow("NumLock on") << QStringList{"Num_Lock"};
    QTest::newRow("CapsLock on") << QStringList{"Caps_Lock"};
    QTest::newRow("NumLock and CapsLock on") << QStringList{"Num_Lock", "Caps_Lock"};
}

void TestGlobalHotkeys::keysActWhileAnotherProgramHasTheFocus()
{
    QFETCH(QStringList, locks);

    GlobalHotkeys hotkeys;
    QSignalSpy finished(&hotkeys, &GlobalHotkeys::grabFinished);
    QSignalSpy activated(&hotkeys, &GlobalHotkeys::activated);
    hotkeys.grab(kRecorderKeys);
    QVERIFY(finished.isEmpty()); // never before grab() returns
    const auto outcome = outcomeOf(finished);
    QCOMPARE(outcome.first, kRecorderKeys);
    QCOMPARE(outcome.second, QList<int>());
    QCOMPARE(hotkeys.grabbedKeys(), kRecorderKeys);

    toggleLocks(locks);
    other->press(QStringLiteral("F8"));
    other->press(QStringLiteral("F9"));
    other->press(QStringLiteral("F7"));
    // A key the program does not ask for stays with the focused window.
    other->press(QStringLiteral("F6"));
    toggleLocks(locks);

    QTRY_COMPARE_WITH_TIMEOUT(keysOf(activated), (QList<int>{Qt::Key_F8, Qt::Key_F9, Qt::Key_F7}), 10000);
    // Nothing comes late.
    QTest::qWait(300);
    QCOMPARE(activated.size(), 3);
}

void TestGlobalHotkeys::aKeyHeldDownActsOnce()
{
    GlobalHotkeys hotkeys;
    QSignalSpy finished(&hotkeys, &GlobalHotkeys::grabFinished);
    QSignalSpy activated(&hotkeys, &GlobalHotkeys::activated);
    hotkeys.grab({Qt::Key_F7});
    QCOMPARE(outcomeOf(finished).first, QList<int>{Qt::Key_F7});

    // Held longer than the server's repeat delay, then pressed once more.
    XDisplay::xdotool({"windowfocus", "--sync", other->window()});
    XDisplay::xdotool({"keydown", "F7"});
    QTest::qWait(1500);
    XDisplay::xdotool({"keyup", "F7"});
    QTRY_COMPARE_WITH_TIMEOUT(activated.size(), 1, 10000);
    QTest::qWait(300);
    QCOMPARE(activated.size(), 1);
    other->press(QStringLiteral("F7"));
    QTRY_COMPARE_WITH_TIMEOUT(activated.size(), 2, 10000);
}

void TestGlobalHotkeys::keysHeldByAnotherClientAreRefused()
{
    KeyHolder holder({"F8"});
    QCOMPARE(holder.answers(), QStringList{"held F8"});

    GlobalHotkeys hotkeys;
    QSignalSpy finished(&hotkeys, &GlobalHotkeys::grabFinished);
    QSignalSpy activated(&hotkeys, &GlobalHotkeys::activated);
    hotkeys.grab(kRecorderKeys);
    const auto outcome = outcomeOf(finished);
    QCOMPARE(outcome.first, (QList<int>{Qt::Key_F7, Qt::Key_F9}));
    QCOMPARE(outcome.second, QList<int>{Qt::Key_F8});
    QCOMPARE(hotkeys.grabbedKeys(), (QList<int>{Qt::Key_F7, Qt::Key_F9}));

    // The keys that could be taken act; the other stays with its holder,
    // also with NumLock on (the part of it that could be grabbed is given back).
    other->press(QStringLiteral("F8"));
    toggleLocks({"Num_Lock"});
    other->press(QStringLiteral("F8"));
    toggleLocks({"Num_Lock"});
    other->press(QStringLiteral("F9"));
    QTRY_COMPARE_WITH_TIMEOUT(keysOf(activated), QList<int>{Qt::Key_F9}, 10000);
    QTest::qWait(300);
    QCOMPARE(keysOf(activated), QList<int>{Qt::Key_F9});
}

void TestGlobalHotkeys::releaseGivesTheKeysBack_data()
{
    QTest::addColumn<bool>("byDestruction");
    QTest::newRow("release()") << false;
    QTest::newRow("object destroyed") << true;
}

void TestGlobalHotkeys::releaseGivesTheKeysBack()
{
    QFETCH(bool, byDestruction);

    auto hotkeys = std::make_unique<GlobalHotkeys>();
    QSignalSpy finished(hotkeys.get(), &GlobalHotkeys::grabFinished);
    QSignalSpy activated(hotkeys.get(), &GlobalHotkeys::activated);
    hotkeys->grab(kRecorderKeys);
    QCOMPARE(outcomeOf(finished).first, kRecorderKeys);
    {
        KeyHolder meanwhile({"F7"});
        QCOMPARE(meanwhile.answers(), QStringList{"refused F7"});
    }

    if (byDestruction) {
        hotkeys.reset();
    } else {
        hotkeys->release();
        QCOMPARE(hotkeys->grabbedKeys(), QList<int>());
    }
    if (hotkeys) {
        other->press(QStringLiteral("F7"));
        QTest::qWait(300);
        QCOMPARE(activated.size(), 0);

        // A grab given back before its answer came says nothing.
        hotkeys->grab(kRecorderKeys);
        hotkeys->release();
        QTest::qWait(300);
        QCOMPARE(finished.size(), 0);
    }
    KeyHolder after({"F7", "F8", "F9"});
    QCOMPARE(after.answers(), (QStringList{"held F7", "held F8", "held F9"}));
}

void TestGlobalHotkeys::withoutADisplayNothingIsTaken()
{
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    GlobalHotkeys hotkeys;
    QSignalSpy finished(&hotkeys, &GlobalHotkeys::grabFinished);
    QSignalSpy unavailable(&hotkeys, &GlobalHotkeys::unavailable);
    hotkeys.grab(kRecorderKeys);
    qputenv("DISPLAY", display);
    QVERIFY(unavailable.isEmpty());
    QVERIFY(unavailable.wait(10000));
    QCOMPARE(finished.size(), 0);
    QCOMPARE(hotkeys.grabbedKeys(), QList<int>());
}

QTEST_GUILESS_MAIN(TestGlobalHotkeys)
#include "tst_globalhotkeys.moc"
