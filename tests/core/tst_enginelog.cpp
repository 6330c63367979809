// The log writers and the one clock: what the engine log and the error file
// hold, and that a time set for the process reaches the log's timestamps.
#include "Clock.h"
#include "EngineLog.h"
#include "Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Returns the marker "<missing>" when the file cannot be opened, so a case that expects empty or
// absent output fails with a readable value instead of matching an empty byte array.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
} // namespace

class TestEngineLog : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Each case gets fresh folders: the application folder receives log.txt and log.1.txt, and
        // the working folder receives errOut.txt. A case therefore reads only the lines it wrote
        // itself.
        m_appDir.reset(new QTemporaryDir);
        m_workDir.reset(new QTemporaryDir);
        QVERIFY(m_appDir->isValid() && m_workDir->isValid());
        Platform::setApplicationDirForTesting(m_appDir->path());
        QVERIFY(QDir::setCurrent(m_workDir->path()));
    }

    void cleanup()
    {
        // The log limits, the recording flag, the clock source and the application folder are
        // process-wide. They are set back after every case so that the changes logStaysBounded
        // makes do not reach later cases.
        setLogSizeLimits(1000 * 1000, 8 * 1000 * 1000);
        setLogRecordingInProgress(false);
        Clock::setSource({});
        Platform::setApplicationDirForTesting(QString());
        QDir::setCurrent(QDir::tempPath());
    }

    void logLinesAreAppendedAsUtf8()
    {
        // Each call appends its text and one LF. The empty string becomes an empty line, and a
        // trailing CR is kept before the LF, so the third line ends in CR LF.
        writeLog(QStringLiteral("dir is exist"));
        writeLog(QString());
        writeLog(QStringLiteral("录音 done\r"));
        QCOMPARE(contents(m_appDir->path() + QStringLiteral("/log.txt")),
                 QByteArray("dir is exist\n\n") + QStringLiteral("录音 done\r\n").toUtf8());
    }

    void timestampsReadTheProcessClock()
    {
        // A fixed source makes logTimestamp render that moment as "yyyy-MM-dd hh:mm:ss " with a
        // trailing space, as the expected line shows.
        Clock::setSource([] { return QDateTime(QDate(2024, 3, 1), QTime(9, 5, 31)); });
        writeLog(logTimestamp() + QStringLiteral("stop record: success"));
        QCOMPARE(contents(m_appDir->path() + QStringLiteral("/log.txt")),
                 QByteArray("2024-03-01 09:05:31 stop record: success\n"));
        Clock::setSource({});
        // An empty source brings back the real time, checked to within one second of the system
        // clock.
        QVERIFY(qAbs(Clock::now().secsTo(QDateTime::currentDateTime())) <= 1);
    }

    void logStaysBounded_data()
    {
        // Limits of 1000 and 4000 bytes, lines of 100 bytes (99 and LF).
        QTest::addColumn<int>("linesBefore");    // written before the recording starts
        QTest::addColumn<int>("recordingLines"); // written while it is in progress
        QTest::addColumn<bool>("recordingKeptWhole");
        QTest::newRow("no recording") << 55 << 0 << true;
        QTest::newRow("recording crosses the limit once") << 5 << 30 << true;
        QTest::newRow("recording crosses it twice, within the larger limit") << 5 << 45 << true;
        QTest::newRow("recording past the larger limit") << 5 << 60 << false;
    }

    void logStaysBounded()
    {
        QFETCH(int, linesBefore);
        QFETCH(int, recordingLines);
        QFETCH(bool, recordingKeptWhole);
        setLogSizeLimits(1000, 4000);
        // Builds a line of exactly 99 characters, for example "before 0007 " padded with 'x'. The
        // LF that writeLog adds brings it to 100 bytes, matching the row arithmetic.
        const auto line = [](const char *kind, int n) {
            return QStringLiteral("%1 %2 ")
                .arg(QLatin1String(kind))
                .arg(n, 4, 10, QLatin1Char('0'))
                .leftJustified(99, 'x');
        };
        for (int n = 0; n < linesBefore; ++n)
            writeLog(line("before", n));
        if (recordingLines > 0) {
            setLogRecordingInProgress(true);
            for (int n = 0; n < recordingLines; ++n)
                writeLog(line("recording", n));
            setLogRecordingInProgress(false);
        }

        const QString current = m_appDir->path() + QStringLiteral("/log.txt");
        const QString kept = m_appDir->path() + QStringLiteral("/log.1.txt");
        // Neither the current file nor the kept one may exceed the larger limit, whatever the row.
        QVERIFY(QFileInfo(current).size() <= 4000);
        QVERIFY(QFileInfo(kept).size() <= 4000);
        // The kept file comes before the current one, so the concatenation reads oldest first.
        const QString both = QString::fromUtf8(contents(kept) + contents(current));
        // Whole lines, in order, the newest last.
        const QString last =
            recordingLines > 0 ? line("recording", recordingLines - 1) : line("before", linesBefore - 1);
        QVERIFY(both.endsWith(last + QLatin1Char('\n')));
        // Every line is still 99 characters, so no line was cut when a file was started or
        // dropped.
        for (const QString &l : both.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            QCOMPARE(l.size(), 99);
        bool whole = true;
        // The recording counts as kept whole only if each of its lines appears somewhere in the
        // two files.
        for (int n = 0; n < recordingLines; ++n)
            whole = whole && both.contains(line("recording", n));
        QCOMPARE(whole, recordingKeptWhole);

        // Once the recording has ended, the next line past the limit starts a
        // new file again.
        for (int n = 0; n < 12; ++n)
            writeLog(line("after", n));
        // Twelve lines come to 1200 bytes. A current file of at most 1100 bytes shows that a new
        // file was started past the 1000-byte limit once the recording flag was cleared.
        QVERIFY(QFileInfo(current).size() <= 1100);
    }

    void errorFileHoldsTheLastMessageOnly()
    {
        writeErrorText(QStringLiteral("can not record audio: end time must bigger current time"));
        writeErrorText(QStringLiteral("file not exist"));
        // The second message replaces the first; the relative path reads from the working folder.
        QCOMPARE(contents(QStringLiteral("errOut.txt")), QByteArray("file not exist"));
    }

    void errorFileGoesBesideTheLogWhenTheWorkingFolderCannotBeWritten()
    {
        // The working folder is gone from under the process: no file can be
        // made there.
        QTemporaryDir gone;
        QVERIFY(QDir::setCurrent(gone.path()));
        // Removing the folder after making it current leaves the process in a working folder where
        // no file can be created.
        QVERIFY(gone.remove());
        writeErrorText(QStringLiteral("file not exist"));
        QCOMPARE(contents(m_appDir->path() + QStringLiteral("/errOut.txt")), QByteArray("file not exist"));
    }

private:
    QScopedPointer<QTemporaryDir> m_appDir;
    QScopedPointer<QTemporaryDir> m_workDir;
};

QTEST_GUILESS_MAIN(TestEngineLog)
#include "tst_enginelog.moc"
