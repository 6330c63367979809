// Child processes that are killed are let go at once: the caller's thread
// never waits for them to be reaped.
#include "ChildProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Whether the process still runs: a zombie has ended.
bool running(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close > 0 && close + 2 < text.size() && text.at(close + 2) != 'Z';
}
} // namespace

class TestChildProcess : public QObject
{
    Q_OBJECT

private slots:
    void killAndReleaseDoesNotWait_data();
    void killAndReleaseDoesNotWait();
    void destroyedWhileRunning();
};

void TestChildProcess::killAndReleaseDoesNotWait_data()
{
    QTest::addColumn<QStringList>("program");
    QTest::newRow("running") << QStringList{"sleep", "600"};
    QTest::newRow("ignoring the terminate request") << QStringList{"sh", "-c", "trap '' TERM INT; sleep 600"};
}

void TestChildProcess::killAndReleaseDoesNotWait()
{
    QFETCH(QStringList, program);
    QObject owner;
    QPointer<ChildProcess> process = new ChildProcess(&owner);
    QSignalSpy finished(process.data(), QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    process->start(program.first(), program.mid(1));
    QVERIFY(process->waitForStarted(10000));
    const qint64 pid = process->processId();

    ChildProcess::killAndRelease(process);
    // Nothing was waited for: the end has not been taken in yet, and the
    // object belongs to the application now, no longer to its owner.
    QVERIFY(process);
    QVERIFY(process->state() != QProcess::NotRunning);
    QCOMPARE(process->parent(), QCoreApplication::instance());
    QVERIFY(owner.children().isEmpty());

    // The event loop reaps it: the object goes, the process is gone, and
    // its former receivers heard nothing.
    QTRY_VERIFY_WITH_TIMEOUT(process.isNull(), 10000);
    QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)));
    QCOMPARE(finished.count(), 0);
}

void TestChildProcess::destroyedWhileRunning()
{
    qint64 pid = 0;
    {
        ChildProcess process;
        process.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        QVERIFY(process.waitForStarted(10000));
        pid = process.processId();
    }
    // Killed without a wait; the system takes its end in.
    QTRY_VERIFY_WITH_TIMEOUT(!running(pid), 10000);
}

QTEST_GUILESS_MAIN(TestChildProcess)
#include "tst_childprocess.moc"
