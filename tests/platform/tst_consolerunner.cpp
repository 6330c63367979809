/*
 * Checks runConsoleCommand, which runs one command line and hands back everything the program
 * printed as bytes. The cases cover empty output (whatever the exit status), a long stream written
 * in uneven pieces that must arrive byte for byte, standard error interleaved with standard output
 * in the order written, arguments split by quotes with no shell in between, and three kinds of
 * command that cannot start, each answered with one fixed text.
 */
#include "ConsoleRunner.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestConsoleRunner : public QObject
{
    Q_OBJECT

private slots:
    void noOutputGivesEmptyText();
    void longOutputInOddWritesIsExact();
    void standardErrorIsMergedInOrder();
    void argumentsReachTheProgramUnchanged();
    void missingProgram_data();
    void missingProgram();
};

void TestConsoleRunner::noOutputGivesEmptyText()
{
    QCOMPARE(runConsoleCommand("true"), QByteArray());
    // The program fails with status 3 but prints nothing, so the result is still empty: the exit
    // status never shows up in the text.
    QCOMPARE(runConsoleCommand("sh -c \"exit 3\""), QByteArray());
}

void TestConsoleRunner::longOutputInOddWritesIsExact()
{
    // 200 kB of varied bytes, written in pieces of 1, 7, 1023, 1025, 4099 ...
    // bytes with pauses, so the reads see pieces of every size.
    QTemporaryDir dir(TestSupport::testRoot() + QStringLiteral("/runner-XXXXXX"));
    QVERIFY(dir.isValid());
    QByteArray expected;
    expected.reserve(200000);
    // The pattern keeps neighbouring bytes apart (i = 0, 1, 2 give 0, 131, 6), so a dropped,
    // doubled or reordered piece breaks the comparison; the loop stops once 200000 bytes are in.
    for (int i = 0; expected.size() < 200000; ++i)
        expected.append(char((i * 131 + i / 251) & 0xff));
    QFile data(dir.path() + QStringLiteral("/data.bin"));
    QVERIFY(data.open(QIODevice::WriteOnly));
    data.write(expected);
    data.close();

    const QString script = dir.path() + QStringLiteral("/writer.py");
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The writer cycles through the sizes list and writes with os.write on descriptor 1, so no
    // Python buffering merges pieces; every fifth write sleeps 2 ms so the reader sees partial
    // data.
    file.write("import os, sys, time\n"
               "data = open(sys.argv[1], 'rb').read()\n"
               "sizes = [1, 7, 1023, 1025, 4099, 3, 65537, 511]\n"
               "pos, n = 0, 0\n"
               "while pos < len(data):\n"
               "    k = sizes[n % len(sizes)]\n"
               "    os.write(1, data[pos:pos + k])\n"
               "    pos += k\n"
               "    n += 1\n"
               "    if n % 5 == 0:\n"
               "        time.sleep(0.002)\n");
    file.close();

    const QByteArray output =
        runConsoleCommand("python3 " + script.toUtf8() + " " + data.fileName().toUtf8());
    // The size is checked first, so a short or doubled read is reported as a count before the
    // byte-for-byte check.
    QCOMPARE(output.size(), expected.size());
    QVERIFY(output == expected);
}

void TestConsoleRunner::standardErrorIsMergedInOrder()
{
    // The sleeps let each line reach the reader before the next is written, so this order holds
    // only if both streams are read as one channel.
    QCOMPARE(runConsoleCommand("sh -c \"echo out1; sleep 0.05; echo err1 >&2; sleep 0.05; echo out2\""),
             QByteArray("out1\nerr1\nout2\n"));
    // A complaint about a missing file is part of the text.
    const QByteArray complaint = runConsoleCommand("rm /nonexistent-folder/nothing.mp3");
    QVERIFY2(complaint.contains("nothing.mp3"), complaint.constData());
}

void TestConsoleRunner::argumentsReachTheProgramUnchanged()
{
    // No shell in between: metacharacters are plain text, quotes group.
    QCOMPARE(runConsoleCommand("printf %s \"a b\" ; $(id) & `x` \xe5\xbd\x95"),
             QByteArray("a b;$(id)&`x`\xe5\xbd\x95"));
}

void TestConsoleRunner::missingProgram_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("no such program") << QByteArray("quellin-no-such-program --help");
    QTest::newRow("no such path") << QByteArray("/nonexistent/bin/tool");
    // An empty command line is treated like a program that cannot be started.
    QTest::newRow("empty line") << QByteArray();
}

void TestConsoleRunner::missingProgram()
{
    QFETCH(QByteArray, command);
    // Every row must give this fixed text rather than empty output or an exception.
    QCOMPARE(runConsoleCommand(command), QByteArray("Cannot create process"));
}

QTEST_GUILESS_MAIN(TestConsoleRunner)
#include "tst_consolerunner.moc"
