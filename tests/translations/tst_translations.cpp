// The English translation covers every text of the program: lupdate, run
// over the sources into a copy of the translation, finds nothing new and
// nothing unfinished; each translation keeps the placeholders of its source,
// is English, and is what the program folder's compiled translation gives.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// One message entry of a .ts file as readTs collects it; context is taken from the last name
// element read before it.
struct Message
{
    QString context;
    QString source;
    QString translation;
    QString type; // "unfinished", "vanished", "obsolete" or empty
};

// Every path below is built on this environment variable, so the test runner has to set it to the
// source tree's root.
QString sourceDir()
{
    return qEnvironmentVariable("QUELLIN_SOURCE_DIR");
}

QString committedTs()
{
    return sourceDir() + QStringLiteral("/translations/quellin_en.ts");
}

// Streams the XML and appends a message only when its translation element is reached, so a message
// without one is not listed. A message element resets the fields, so a source must precede its
// translation. A file that cannot be opened yields an empty list, which messageRows turns into a
// failure.
QList<Message> readTs(const QString &path)
{
    QList<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("message"))
            message = Message{context, {}, {}, {}};
        else if (xml.name() == QLatin1String("source"))
            message.source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation")) {
            // The type attribute is read before readElementText, because that call moves the
            // reader to the end element, where the start element's attributes are no longer
            // available.
            message.type = xml.attributes().value(QLatin1String("type")).toString();
            message.translation = xml.readElementText();
            messages << message;
        }
    }
    return messages;
}

// Sorting makes order irrelevant but keeps counts: "%2 of %1" and "%1 of %2" both give [%1, %2],
// while "%1 %1" and "%1" differ. The lexical sort puts %10 before %2, the same way for both sides.
QStringList placeholders(const QString &text)
{
    QStringList found;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("%\\d+")).globalMatch(text);
    while (it.hasNext())
        found << it.next().captured();
    found.sort();
    return found;
}

// Shared data function: one row per message of the committed file, tagged "context: source".
void messageRows()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("translation");
    const QList<Message> messages = readTs(committedTs());
    // An empty list means the committed file could not be read or holds no translations; its path
    // goes into the failure message.
    QVERIFY2(!messages.isEmpty(), qPrintable(committedTs()));
    for (const Message &m : messages)
        QTest::newRow(qPrintable(m.context + QStringLiteral(": ") + m.source))
            << m.context << m.source << m.translation;
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void nothingLeftUntranslated();
    void translationKeepsPlaceholders_data() { messageRows(); }
    void translationKeepsPlaceholders();
    void programFolderHasTheCompiledTranslation_data() { messageRows(); }
    void programFolderHasTheCompiledTranslation();
};

void TestTranslations::nothingLeftUntranslated()
{
    // The project's own script, over a copy: the committed file stays as it is.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("quellin_en.ts"));
    QVERIFY(QFile::copy(committedTs(), copy));
    QProcess lupdate;
    // Merged channels let the failure message below show both stdout and stderr of the script.
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral("bash"),
                  {sourceDir() + QStringLiteral("/tools/update-translations.sh"), copy});
    QVERIFY(lupdate.waitForFinished(60000));
    QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
             lupdate.readAll().constData());

    QStringList open;
    const QList<Message> messages = readTs(copy);
    for (const Message &m : messages) {
        // Any type (unfinished, vanished, obsolete) or an empty translation counts as open.
        if (!m.type.isEmpty() || m.translation.isEmpty())
            open << QStringLiteral("%1 [%2]: %3").arg(m.context, m.type, m.source);
    }
    QVERIFY2(open.isEmpty(),
             qPrintable(QStringLiteral("texts without a finished translation (run "
                                       "tools/update-translations.sh and translate them):\n  ") +
                        open.join(QStringLiteral("\n  "))));
    // Even with every entry finished, a different count means the sources and the committed file
    // no longer hold the same texts.
    QCOMPARE(messages.size(), readTs(committedTs()).size());
}

void TestTranslations::translationKeepsPlaceholders()
{
    QFETCH(QString, source);
    QFETCH(QString, translation);
    // Row checks: a non-empty translation, the same placeholders, the same number of line breaks,
    // and no Han characters.
    QVERIFY(!translation.isEmpty());
    QCOMPARE(placeholders(translation), placeholders(source));
    QCOMPARE(translation.count(QLatin1Char('\n')), source.count(QLatin1Char('\n')));
    for (const QChar c : translation)
        QVERIFY2(c.script() != QChar::Script_Han, qPrintable(translation));
}

void TestTranslations::programFolderHasTheCompiledTranslation()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, translation);
    // Static, so the compiled file is loaded once for all rows; QUELLIN_PROGRAM_DIR is a string
    // macro joined with "/translations" at compile time. Keeping the load result makes every row
    // fail if loading failed.
    static QTranslator compiled;
    static const bool loaded =
        compiled.load(QStringLiteral("quellin_en"), QStringLiteral(QUELLIN_PROGRAM_DIR "/translations"));
    QVERIFY(loaded);
    // QTranslator returns an empty string for an unknown context and source, so a message missing
    // from the compiled file fails against its non-empty translation.
    QCOMPARE(compiled.translate(context.toUtf8().constData(), source.toUtf8().constData()), translation);
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
