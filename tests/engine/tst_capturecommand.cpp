// The capture command lines and the reading of the tool's device listing.

#include "Platform.h"
#include "RecordAudioCore.h"

#include <QTemporaryDir>
#include <QtTest>

class tst_CaptureCommand : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void composition_data();
    void composition();
    void listing_data();
    void listing();
    void listingOfTheInstalledTool();
    void outputByName_data();
    void outputByName();
    void allDevices_data();
    void allDevices();

private:
    QScopedPointer<QTemporaryDir> m_appDir;
};

void tst_CaptureCommand::init()
{
    m_appDir.reset(new QTemporaryDir);
    QVERIFY(m_appDir->isValid());
    Platform::setApplicationDirForTesting(m_appDir->path());
}

void tst_CaptureCommand::cleanup()
{
    Platform::setApplicationDirForTesting(QString());
}

void tst_CaptureCommand::composition_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("mic");
    QTest::addColumn<int>("bitRate");
    QTest::addColumn<QString>("command");       // the logged line
    QTest::addColumn<QStringList>("arguments"); // what the tool is started with, program first

    const QString mic = "\"Microphone (USB Audio)\"";
    // Each device is asked for a buffer of 10 ms: its sound comes in small
    // pieces, so that a stop or a pause does not wait long for its moment.
    const QStringList system{"-f", "dshow", "-audio_buffer_size", "10", "-i", "audio=virtual-audio-capturer"};
    const QStringList usb{"-f", "dshow", "-audio_buffer_size", "10", "-i", "audio=Microphone (USB Audio)"};
    // Each input is measured by its own filter; mixed, the two measured
    // streams go on into the mix.
    const QString meter = "ebur128=framelog=info";
    const QString mixed =
        "[0:a]" + meter + "[s];[1:a]" + meter + "[m];[s][m]amix=inputs=2:duration=first:dropout_transition=2";
    const QStringList amix{"-filter_complex", mixed};
    const QStringList measured{"-af", meter};
    // The capture writes raw PCM to its standard output.
    const QString pcm = " -f s16le -ar 48000 -ac 2 -";
    const QStringList pcmArguments{"-f", "s16le", "-ar", "48000", "-ac", "2", "-"};
    const QStringList start{"ffmpeg.exe", "-y"};
    QTest::newRow("system, 128")
        << 0 << mic << 128
        << "ffmpeg.exe -y -f dshow -audio_buffer_size 10 -i audio=\"virtual-audio-capturer\" -af " + meter +
               pcm
        << start + system + measured + pcmArguments;
    QTest::newRow("microphone, 256")
        << 1 << mic << 256
        << "ffmpeg.exe -y -f dshow -audio_buffer_size 10 -i audio=\"Microphone (USB Audio)\" -af " + meter +
               pcm
        << start + usb + measured + pcmArguments;
    QTest::newRow("both, 320") << 2 << mic << 320
                               << "ffmpeg.exe -y -f dshow -audio_buffer_size 10 -i "
                                  "audio=\"virtual-audio-capturer\" -f dshow -audio_buffer_size 10 -i "
                                  "audio=\"Microphone (USB Audio)\" -filter_complex " +
                                      mixed + pcm
                               << start + system + usb + amix + pcmArguments;
    QTest::newRow("both, no microphone")
        << 2 << QString() << 128
        << "ffmpeg.exe -y -f dshow -audio_buffer_size 10 -i audio=\"virtual-audio-capturer\" -af " + meter +
               pcm
        << start + system + measured + pcmArguments;
    QTest::newRow("microphone, none found")
        << 1 << QString() << 128 << "ffmpeg.exe -y" + pcm << start + pcmArguments;
    QTest::newRow("microphone, one-character name")
        << 1 << "\"" << 128 << "ffmpeg.exe -y" + pcm << start + pcmArguments;
    QTest::newRow("microphone, two-character name")
        << 1 << "\"\"" << 128
        << "ffmpeg.exe -y -f dshow -audio_buffer_size 10 -i audio=\"\" -af " + meter + pcm
        << start + QStringList{"-f", "dshow", "-audio_buffer_size", "10", "-i", "audio="} + measured +
               pcmArguments;
    QTest::newRow("unknown source") << 3 << mic << 128 << "ffmpeg.exe -y" + pcm << start + pcmArguments;

    // Whatever a device name holds reaches the tool as it was listed, in one
    // argument: quotes, a shell's operators, letters outside ASCII.
    for (const QString &name : {QStringLiteral("Mic \"Pro\" 麦克风"), QStringLiteral("A & B; C"),
                                QStringLiteral("$(touch /tmp/pwned)"), QStringLiteral("麦克风 (USB)"),
                                QStringLiteral("\"Quoted\""), QStringLiteral("back\\slash ' \\\"")}) {
        const QString listed = '"' + name + '"';
        QTest::addRow("microphone %s", qPrintable(name))
            << 1 << listed << 128
            << "ffmpeg.exe -y -f dshow -audio_buffer_size 10 -i audio=" + listed + " -af " + meter + pcm
            << start + QStringList{"-f", "dshow", "-audio_buffer_size", "10", "-i", "audio=" + name} +
                   measured + pcmArguments;
        QTest::addRow("both, microphone %s", qPrintable(name))
            << 2 << listed << 192
            << "ffmpeg.exe -y -f dshow -audio_buffer_size 10 -i audio=\"virtual-audio-capturer\" -f dshow "
               "-audio_buffer_size 10 -i audio=" +
                   listed + " -filter_complex " + mixed + pcm
            << start + system +
                   QStringList{"-f", "dshow", "-audio_buffer_size", "10", "-i", "audio=" + name} + amix +
                   pcmArguments;
    }
}

void tst_CaptureCommand::composition()
{
    QFETCH(int, source);
    QFETCH(QString, mic);
    QFETCH(int, bitRate);
    QFETCH(QString, command);
    QFETCH(QStringList, arguments);
    QCOMPARE(RecordAudioCore::composeCaptureCommand(source, mic), command);
    QCOMPARE(RecordAudioCore::composeCaptureArguments(source, mic), arguments);
    // The bit rate is the encoder's, which reads that PCM and writes the file.
    const QString kbps = QString::number(bitRate) + "k";
    QCOMPARE(RecordAudioCore::composeEncoderArguments(bitRate, "/save/.rec/0.mp3"),
             QStringList({"ffmpeg.exe", "-y", "-probesize", "32", "-analyzeduration", "0", "-f", "s16le",
                          "-ar", "48000", "-ac", "2", "-i", "-", "-ab", kbps, "-flush_packets", "1",
                          "/save/.rec/0.mp3"}));
    QCOMPARE(RecordAudioCore::composeEncoderCommand(bitRate, "/save/.rec/0.mp3"),
             "ffmpeg.exe -y -probesize 32 -analyzeduration 0 -f s16le -ar 48000 -ac 2 -i - -ab " + kbps +
                 " -flush_packets 1 \"/save/.rec/0.mp3\"");
}

void tst_CaptureCommand::listing_data()
{
    QTest::addColumn<QString>("listing");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("mic");

    const QString before = "\"Old Mic\"";
    const QString header = "[dshow @ 0000020a] DirectShow audio devices\n";
    const QString alt =
        "[dshow @ 0000020a]     Alternative name \"@device_cm_{33D9A762}\\wave_{5CE24FA3}\"\n";
    const QString mic = "[dshow @ 0000020a]  \"Microphone (USB Audio)\"\n";
    const QString system = "[dshow @ 0000020a]  \"virtual-audio-capturer\"\n";
    const QString video =
        "[dshow @ 0000020a] DirectShow video devices (some may be both video and audio devices)\n"
        "[dshow @ 0000020a]  \"HD Webcam\"\n" +
        alt;

    QTest::newRow("microphone first")
        << header + mic + alt + system + alt << 0 << "\"Microphone (USB Audio)\"";
    QTest::newRow("video devices before the audio ones")
        << video + header + mic + alt << 0 << "\"Microphone (USB Audio)\"";
    QTest::newRow("system device first") << header + system + alt + mic + alt << 0 << before;
    QTest::newRow("no alternative name") << header + mic << 0 << before;
    QTest::newRow("no header") << mic + alt << 0 << before;
    // The marks are matched case-sensitively.
    QTest::newRow("header in other letter case")
        << "[dshow @ 0000020a] DirectShow Audio Devices\n" + mic + alt << 0 << before;
    QTest::newRow("alternative name in other letter case")
        << header + mic + "[dshow @ 0000020a]     alternative name \"@device_cm_{33D9A762}\"\n"
        << 0 << before;
    QTest::newRow("header without a name") << header + "dummy: Immediate exit requested\n" << 0 << before;
    QTest::newRow("empty output") << QString() << -1 << before;

    // The whole line between its first and last quote is the name.
    for (const QString &name : {QStringLiteral("Mic \"Pro\" 麦克风"), QStringLiteral("A & B; C"),
                                QStringLiteral("$(touch /tmp/pwned)"), QStringLiteral("麦克风 (USB)"),
                                QStringLiteral("\"Quoted\""), QStringLiteral("\"")}) {
        const QString line = "[dshow @ 0000020a]  \"" + name + "\"\n";
        QTest::addRow("named %s", qPrintable(name))
            << header + line + alt + system + alt << 0 << '"' + name + '"';
        QTest::addRow("named %s, Windows line ends", qPrintable(name))
            << QString(header + line + alt + system + alt).replace("\n", "\r\n") << 0 << '"' + name + '"';
    }
    QTest::newRow("a name line with one quote only")
        << header + "[dshow @ 0000020a]  \"Mic\n" + alt << 0 << before;

    // The alternative name must start less than 128 characters after the
    // name's closing quote.
    const QString named = header + "  \"Mic\"";
    QTest::newRow("alternative name 127 after the quote")
        << named + QString(126, ' ') + "Alternative name" << 0 << "\"Mic\"";
    QTest::newRow("alternative name 128 after the quote")
        << named + QString(127, ' ') + "Alternative name" << 0 << before;
}

void tst_CaptureCommand::listing()
{
    QFETCH(QString, listing);
    QFETCH(int, result);
    QFETCH(QString, mic);

    QString found = "\"Old Mic\"";
    QCOMPARE(RecordAudioCore::pickMicrophone(listing, found), result);
    QCOMPARE(found, mic);
}

void tst_CaptureCommand::listingOfTheInstalledTool()
{
    RecordAudioCore engine(nullptr);
    QSignalSpy listed(&engine, &RecordAudioCore::devicesListed);
    engine.findAudioDevices();
    QVERIFY(listed.wait(30000));
    QCOMPARE(engine.micDeviceName(), QString("\"Microphone (USB Audio)\""));
}

void tst_CaptureCommand::outputByName_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("inputs"); // the words before the filters

    const QStringList usb{"-f", "dshow", "-audio_buffer_size", "10", "-i", "audio=Microphone (USB Audio)"};
    QTest::newRow("system sound, default output")
        << 0 << QString()
        << QStringList{"-f", "dshow", "-audio_buffer_size", "10", "-i", "audio=virtual-audio-capturer"};
    QTest::newRow("system sound, output by name")
        << 0 << "Monitor of Speakers"
        << QStringList{"-f", "dshow", "-audio_buffer_size", "10", "-i", "audio=Monitor of Speakers"};
    QTest::newRow("both, output by name")
        << 2 << "Monitor of Speakers"
        << QStringList{"-f", "dshow", "-audio_buffer_size", "10", "-i", "audio=Monitor of Speakers"} + usb;
    QTest::newRow("both, output with quotes, & and CJK")
        << 2 << "扬声器 \"Hi-Fi\" & Co"
        << QStringList{"-f", "dshow", "-audio_buffer_size", "10", "-i", "audio=扬声器 \"Hi-Fi\" & Co"} + usb;
    QTest::newRow("microphone: no output in the command") << 1 << "Monitor of Speakers" << usb;
}

void tst_CaptureCommand::outputByName()
{
    QFETCH(int, source);
    QFETCH(QString, output);
    QFETCH(QStringList, inputs);
    const QStringList words =
        RecordAudioCore::composeCaptureArguments(source, "\"Microphone (USB Audio)\"", output);
    QCOMPARE(words.mid(2, inputs.size()), inputs);
    QCOMPARE(words.mid(2 + inputs.size()).filter("audio=").size(), 0);
    // The log shows the name between quotes, as the listing does.
    if (source != 1 && !output.isEmpty()) {
        QVERIFY(RecordAudioCore::composeCaptureCommand(source, "\"Microphone (USB Audio)\"", output)
                    .contains("audio=\"" + output + "\""));
    }
}

void tst_CaptureCommand::allDevices_data()
{
    QTest::addColumn<QString>("listing");
    QTest::addColumn<QStringList>("devices");

    const QString header = "[dshow @ 0000020a] DirectShow audio devices\n";
    const auto device = [](const QString &name) {
        return "[dshow @ 0000020a]  \"" + name + "\"\n" +
               "[dshow @ 0000020a]     Alternative name \"@device_cm_{33D9A762}\\wave_{5CE24FA3}\"\n";
    };
    const QString video =
        "[dshow @ 0000020a] DirectShow video devices (some may be both video and audio devices)\n" +
        device("HD Webcam");
    const QString end = "dummy: Immediate exit requested\n";

    QTest::newRow("microphones, the system sound and outputs")
        << header + device("Built-in Microphone") + device("Microphone (USB Audio)") +
               device("virtual-audio-capturer") + device("Monitor of Speakers") + end
        << QStringList{"Built-in Microphone", "Microphone (USB Audio)", "virtual-audio-capturer",
                       "Monitor of Speakers"};
    QTest::newRow("video devices are no audio devices")
        << video + header + device("Mic") + end << QStringList{"Mic"};
    QTest::newRow("quotes, & and CJK kept whole")
        << header + device("Mic \"Pro\" 麦克风") + device("A & B; C") + device("\"Quoted\"") + end
        << QStringList{"Mic \"Pro\" 麦克风", "A & B; C", "\"Quoted\""};
    QTest::newRow("Windows line ends")
        << QString(header + device("麦克风 (USB)") + device("Line In") + end).replace("\n", "\r\n")
        << QStringList{"麦克风 (USB)", "Line In"};
    QTest::newRow("a name without its alternative name is left out")
        << header + "[dshow @ 0000020a]  \"Half\"\n" + device("Whole") << QStringList{"Whole"};
    QTest::newRow("a name line with one quote only")
        << header + "[dshow @ 0000020a]  \"Mic\n" + device("Next") << QStringList{"Next"};
    QTest::newRow("no audio devices")
        << header + "[dshow @ 0000020a]  Could not enumerate audio only devices (or none found).\n" + end
        << QStringList{};
    QTest::newRow("no header") << device("Mic") + end << QStringList{};
    QTest::newRow("empty output") << QString() << QStringList{};
}

void tst_CaptureCommand::allDevices()
{
    QFETCH(QString, listing);
    QFETCH(QStringList, devices);
    QCOMPARE(RecordAudioCore::parseAudioDevices(listing), devices);
}

QTEST_GUILESS_MAIN(tst_CaptureCommand)
#include "tst_capturecommand.moc"
