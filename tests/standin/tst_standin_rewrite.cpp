/*
 * Tests, with Qt Test, the pieces that let DirectShow-style ffmpeg command lines run against a
 * PulseAudio sound server. ArgumentRewriter::rewrite is fed argument lists and a fake resolver
 * built on a fixed device table, and raiseFragments edits argument lists in place. AudioDeviceList
 * is built from hand-made SoundServerSnapshot values and checked through its DirectShow-like
 * listing text and its find lookups. SourceGuard is driven through scripted sequences of source
 * and stream events. Each slot ending in _data fills a table, and the slot of the same name runs
 * once per row, reading the columns with QFETCH.
 */
#include "ArgumentRewriter.h"
#include "AudioDeviceList.h"
#include "SourceGuard.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QtTest>

#include <map>

// Registers the Mode enum with the meta-type system so it can be a QTest column type and be read
// back with QFETCH.
Q_DECLARE_METATYPE(ArgumentRewriter::Mode)

namespace {

// Converts each QString to a UTF-8 std::string in the same order, because the rewriter and
// raiseFragments take std::vector<std::string>.
std::vector<std::string> toStd(const QStringList &list)
{
    std::vector<std::string> out;
    for (const QString &item : list)
        out.push_back(item.toStdString());
    return out;
}

// Converts back to a QStringList so QCOMPARE can print both lists when a row fails.
QStringList toQt(const std::vector<std::string> &list)
{
    QStringList out;
    for (const std::string &item : list)
        out << QString::fromStdString(item);
    return out;
}

// The sound server of the test environment, as the rewriter's resolver sees it.
const std::map<std::string, std::string> kFixtureDevices = {
    {"virtual-audio-capturer", "speakers.monitor"},
    {"Microphone (USB Audio)", "usbmic"},
    {"Mikrofon (Äußeres Gerät)", "alsa_input.usb-ext"},
    {"Mic \"Pro\" 麦克风", "q"},
    {"A & B; C", "amp"},
    {"$(touch /tmp/pwned)", "subst"},
};

// Builds a Source from its three fields. Any other fields of the struct keep their defaults.
SoundServerSnapshot::Source source(const char *name, const char *description, bool monitor)
{
    SoundServerSnapshot::Source s;
    s.name = name;
    s.description = description;
    s.isMonitor = monitor;
    return s;
}

// Device lines of a listing, as the pairs (name, next line).
QStringList deviceNames(const QString &listing)
{
    // Collects the quoted names in listing order, so rows can compare them with the expected
    // order.
    QStringList names;
    // Matches whole lines of the form [dshow @ hex], two blanks, then a quoted name.
    // Alternative-name lines carry more blanks and a word before their quote, so they never match.
    // The greedy capture runs to the last quote, so a name that contains quotes is captured whole.
    const QRegularExpression nameLine(QStringLiteral("^\\[dshow @ [0-9a-f]+\\]  \"(.*)\"$"));
    // The empty piece after a trailing newline matches nothing and is skipped.
    for (const QString &line : listing.split('\n')) {
        const QRegularExpressionMatch match = nameLine.match(line);
        if (match.hasMatch())
            names << match.captured(1);
    }
    return names;
}

} // namespace

// QTest runs every private slot, and runs each slot that has a _data partner once per row of that
// partner's table.
class TestStandinRewrite : public QObject
{
    Q_OBJECT

private slots:
    void rewrite_data();
    void rewrite();
    void engineCommands_data();
    void engineCommands();
    void pipeWireFragments_data();
    void pipeWireFragments();
    void deviceOrder_data();
    void deviceOrder();
    void listingLayout();
    void alternativeNames();
    void oddNames_data();
    void oddNames();
    void sourceGuard_data();
    void sourceGuard();
};

void TestStandinRewrite::rewrite_data()
{
    // The mode the rewriter must report: Capture, PassThrough, ListDevices or Failed.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<ArgumentRewriter::Mode>("mode");
    QTest::addColumn<QStringList>("expected");   // arguments for the real ffmpeg
    QTest::addColumn<QStringList>("errorLines"); // for Failed: what the tool prints
    QTest::addColumn<QStringList>("resolved");   // the device names the rewriter asked for

    using M = ArgumentRewriter::Mode;
    // The output path is the last argument in most rows. In Capture rows, "-flush_packets 1" is
    // expected to be inserted just before it.
    const QString out = QStringLiteral("/home/u/Documents/ZeltoAudioRecord/0.mp3");

    // A dshow input becomes a pulse input, and audio=NAME becomes the source that the resolver
    // returns for NAME. All other options keep their order.
    QTest::newRow("system sound, 128k")
        << QStringList{"-y", "-f", "dshow", "-i", "audio=virtual-audio-capturer", "-ab", "128k", out}
        << M::Capture << QStringList{"-y",  "-f",   "pulse",          "-i", "speakers.monitor",
                                     "-ab", "128k", "-flush_packets", "1",  out}
        << QStringList{} << QStringList{"virtual-audio-capturer"};
    // Same shape as the row above, with another device and bitrate, to show that the bitrate
    // passes through untouched.
    QTest::newRow("microphone, 256k")
        << QStringList{"-y", "-f", "dshow", "-i", "audio=Microphone (USB Audio)", "-ab", "256k", out}
        << M::Capture
        << QStringList{"-y", "-f", "pulse", "-i", "usbmic", "-ab", "256k", "-flush_packets", "1", out}
        << QStringList{} << QStringList{"Microphone (USB Audio)"};
    // Two dshow inputs are each rewritten in their own place, and both names are resolved in
    // argument order. The amix filter is passed on unchanged.
    QTest::newRow("mixed, 320k") << QStringList{"-y",
                                                "-f",
                                                "dshow",
                                                "-i",
                                                "audio=virtual-audio-capturer",
                                                "-f",
                                                "dshow",
                                                "-i",
                                                "audio=Microphone (USB Audio)",
                                                "-filter_complex",
                                                "amix=inputs=2:duration=first:dropout_transition=2",
                                                "-ab",
                                                "320k",
                                                out}
                                 << M::Capture
                                 << QStringList{"-y",
                                                "-f",
                                                "pulse",
                                                "-i",
                                                "speakers.monitor",
                                                "-f",
                                                "pulse",
                                                "-i",
                                                "usbmic",
                                                "-filter_complex",
                                                "amix=inputs=2:duration=first:dropout_transition=2",
                                                "-ab",
                                                "320k",
                                                "-flush_packets",
                                                "1",
                                                out}
                                 << QStringList{}
                                 << QStringList{"virtual-audio-capturer", "Microphone (USB Audio)"};
    // The name reaches the resolver as UTF-8 bytes exactly as written, so the fixture map key must
    // match byte for byte.
    QTest::newRow("non-ASCII device name")
        << QStringList{"-y", "-f", "dshow", "-i", "audio=Mikrofon (Äußeres Gerät)", "-ab", "128k", out}
        << M::Capture << QStringList{"-y",  "-f",   "pulse",          "-i", "alsa_input.usb-ext",
                                     "-ab", "128k", "-flush_packets", "1",  out}
        << QStringList{} << QStringList{"Mikrofon (Äußeres Gerät)"};
    // Names with quotes, shell operators or a command substitution must reach the resolver and the
    // output as one unchanged argument. The expected source is read from kFixtureDevices, so the
    // row and the table cannot drift apart.
    for (const char *name : {"Mic \"Pro\" 麦克风", "A & B; C", "$(touch /tmp/pwned)"}) {
        // addRow formats the device name into the row tag.
        QTest::addRow("device named %s", name)
            << QStringList{"-y", "-f", "dshow", "-i", QStringLiteral("audio=") + name, "-ab", "128k", out}
            << M::Capture << QStringList{"-y",
                                         "-f",
                                         "pulse",
                                         "-i",
                                         QString::fromStdString(kFixtureDevices.at(name)),
                                         "-ab",
                                         "128k",
                                         "-flush_packets",
                                         "1",
                                         out}
            << QStringList{} << QStringList{QString::fromUtf8(name)};
    }
    // A device's buffer (ms) becomes the pulse input's fragment of as many
    // ms (48 kHz, two 16-bit channels: 192 bytes a ms).
    QTest::newRow("device buffer") << QStringList{"-y",
                                                  "-f",
                                                  "dshow",
                                                  "-audio_buffer_size",
                                                  "10",
                                                  "-i",
                                                  "audio=virtual-audio-capturer",
                                                  "-ab",
                                                  "128k",
                                                  out}
                                   << M::Capture << QStringList{"-y",
                                                                "-f",
                                                                "pulse",
                                                                "-fragment_size",
                                                                "1920",
                                                                "-i",
                                                                "speakers.monitor",
                                                                "-ab",
                                                                "128k",
                                                                "-flush_packets",
                                                                "1",
                                                                out}
                                   << QStringList{} << QStringList{"virtual-audio-capturer"};
    // Each -audio_buffer_size belongs to the input that follows it: 10 ms gives 10 × 192 = 1920
    // bytes and 25 ms gives 4800 bytes, each on its own pulse input.
    QTest::newRow("device buffer of each mixed input")
        << QStringList{"-f", "dshow", "-audio_buffer_size", "10", "-i", "audio=virtual-audio-capturer",
                       "-f", "dshow", "-audio_buffer_size", "25", "-i", "audio=Microphone (USB Audio)",
                       out}
        << M::Capture << QStringList{"-f",
                                     "pulse",
                                     "-fragment_size",
                                     "1920",
                                     "-i",
                                     "speakers.monitor",
                                     "-f",
                                     "pulse",
                                     "-fragment_size",
                                     "4800",
                                     "-i",
                                     "usbmic",
                                     "-flush_packets",
                                     "1",
                                     out}
        << QStringList{} << QStringList{"virtual-audio-capturer", "Microphone (USB Audio)"};
    // What is no buffer length goes to the real tool as given, which refuses it.
    QTest::newRow("device buffer that is no number")
        << QStringList{"-f", "dshow", "-audio_buffer_size", "ten", "-i", "audio=virtual-audio-capturer", out}
        << M::Capture
        << QStringList{"-f", "pulse", "-audio_buffer_size", "ten", "-i", "speakers.monitor", "-flush_packets",
                       "1",  out}
        << QStringList{} << QStringList{"virtual-audio-capturer"};
    // Without any -i there is nothing to rewrite. The mode is PassThrough, the resolver is never
    // asked, and no -flush_packets is added.
    QTest::newRow("no input at all passes unchanged")
        << QStringList{"-y", "-ab", "128k", out} << M::PassThrough << QStringList{"-y", "-ab", "128k", out}
        << QStringList{} << QStringList{};
    // A concat input is not a DirectShow device, so the whole list passes through, including the
    // -y that follows the output.
    QTest::newRow("concat join passes unchanged")
        << QStringList{"-f", "concat", "-safe",
                       "0",  "-i",     "/app/merge.txt",
                       "-c", "copy",   "/rec/12_00_00.mp3",
                       "-y"}
        << M::PassThrough << QStringList{"-f", "concat", "-safe",
                                         "0",  "-i",     "/app/merge.txt",
                                         "-c", "copy",   "/rec/12_00_00.mp3",
                                         "-y"}
        << QStringList{} << QStringList{};
    // A device listing yields no arguments at all. The rewrite slot also checks that listInput is
    // the word after -i.
    QTest::newRow("device listing") << QStringList{"-list_devices", "true", "-f", "dshow", "-i", "dummy"}
                                    << M::ListDevices << QStringList{} << QStringList{} << QStringList{};
    // An unknown device fails the command with no arguments. The two error lines copy the
    // DirectShow tool: the name in brackets, then the input string followed by ": I/O error".
    QTest::newRow("unknown device")
        << QStringList{"-y", "-f", "dshow", "-i", "audio=Headset (BT)", "-ab", "128k", out} << M::Failed
        << QStringList{}
        << QStringList{"[dshow @ 0000020a1b2c3d40] Could not find audio only device with name [Headset (BT)] "
                       "among source devices of type audio.",
                       "audio=Headset (BT): I/O error"}
        << QStringList{"Headset (BT)"};
    // Both names are asked for, in order. One unknown device fails the whole command even though
    // the first input resolved.
    QTest::newRow("second of two inputs unknown")
        << QStringList{"-y",   "-f",    "dshow", "-i",         "audio=virtual-audio-capturer",
                       "-f",   "dshow", "-i",    "audio=Gone", "-ab",
                       "128k", out}
        << M::Failed << QStringList{}
        << QStringList{"[dshow @ 0000020a1b2c3d40] Could not find audio only device with name [Gone] among "
                       "source devices of type audio.",
                       "audio=Gone: I/O error"}
        << QStringList{"virtual-audio-capturer", "Gone"};
    // A dshow input without the audio= prefix is refused as malformed before any lookup, so the
    // resolver list stays empty.
    QTest::newRow("DirectShow input without audio=")
        << QStringList{"-y", "-f", "dshow", "-i", "dummy", out} << M::Failed << QStringList{}
        << QStringList{"[dshow @ 0000020a1b2c3d40] Malformed dshow input string.", "dummy: I/O error"}
        << QStringList{};
    // An empty name after audio= is treated like a missing prefix: it is malformed and nothing is
    // resolved.
    QTest::newRow("empty device name")
        << QStringList{"-y", "-f", "dshow", "-i", "audio=", out} << M::Failed << QStringList{}
        << QStringList{"[dshow @ 0000020a1b2c3d40] Malformed dshow input string.", "audio=: I/O error"}
        << QStringList{};
    // -f applies only to the -i that follows it, so the lavfi input keeps its audio= value and
    // only the dshow input is resolved.
    QTest::newRow("only the input after -f dshow is a device")
        << QStringList{"-f", "lavfi", "-i", "audio=sine", "-f", "dshow", "-i", "audio=virtual-audio-capturer",
                       out}
        << M::Capture << QStringList{"-f",
                                     "lavfi",
                                     "-i",
                                     "audio=sine",
                                     "-f",
                                     "pulse",
                                     "-i",
                                     "speakers.monitor",
                                     "-flush_packets",
                                     "1",
                                     out}
        << QStringList{} << QStringList{"virtual-audio-capturer"};
}

void TestStandinRewrite::rewrite()
{
    QFETCH(QStringList, arguments);
    QFETCH(ArgumentRewriter::Mode, mode);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, errorLines);
    QFETCH(QStringList, resolved);

    // Records every name the resolver receives, in call order, so each row can state exactly which
    // lookups happen.
    QStringList asked;
    // Returns nullopt for a name outside the fixture table, which is how the rewriter learns that
    // a device is unknown.
    const auto resolve = [&asked](const std::string &name) -> std::optional<std::string> {
        asked << QString::fromStdString(name);
        const auto it = kFixtureDevices.find(name);
        if (it == kFixtureDevices.end())
            return std::nullopt;
        return it->second;
    };
    const ArgumentRewriter::Result result = ArgumentRewriter::rewrite(toStd(arguments), resolve);
    QCOMPARE(result.mode, mode);
    QCOMPARE(toQt(result.arguments), expected);
    QCOMPARE(toQt(result.errorLines), errorLines);
    // Compares the recorded names with the row's expectation, including rows where the rewrite
    // fails.
    QCOMPARE(asked, resolved);
    // A capture names each DirectShow input with the source it maps onto.
    QStringList inputs;
    // Flattens each rewritten input to "device -> source" for a readable comparison.
    for (const auto &input : result.inputs)
        inputs << QString::fromStdString(input.device + " -> " + input.source);
    QStringList expectedInputs;
    // Only a capture reports inputs, one for each resolved name in order. In Failed rows the
    // expectation stays empty even though some names were resolved, so result.inputs must be empty
    // too.
    if (mode == ArgumentRewriter::Mode::Capture) {
        for (const QString &name : resolved)
            expectedInputs << name + " -> " + QString::fromStdString(kFixtureDevices.at(name.toStdString()));
    }
    QCOMPARE(inputs, expectedInputs);
    // For a listing, listInput holds the word given after -i, here dummy.
    if (mode == ArgumentRewriter::Mode::ListDevices)
        QCOMPARE(QString::fromStdString(result.listInput), QStringLiteral("dummy"));
}

// The command lines exactly as the engine starts them, split the way the
// engine's single-string process start splits them.
void TestStandinRewrite::engineCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("expected"); // the real ffmpeg's arguments; empty for a listing

    // p is the path quoted as the engine writes it. path is the single argument that splitting
    // leaves once the quotes are removed.
    const QString p = QStringLiteral("\"/home/u/Documents/ZeltoAudioRecord/0.mp3\"");
    const QString path = QStringLiteral("/home/u/Documents/ZeltoAudioRecord/0.mp3");
    const QString m = QStringLiteral("\"Microphone (USB Audio)\"");
    // audio="virtual-audio-capturer" splits into one word, audio=virtual-audio-capturer, because
    // the quotes inside the word are dropped.
    QTest::newRow("system sound") << "ffmpeg.exe -y -f dshow -i audio=\"virtual-audio-capturer\" -ab 128k " +
                                         p
                                  << QStringList{"-y",  "-f",   "pulse",          "-i", "speakers.monitor",
                                                 "-ab", "128k", "-flush_packets", "1",  path};
    QTest::newRow("microphone") << "ffmpeg.exe -y -f dshow -i audio=" + m + " -ab 256k " + p
                                << QStringList{"-y",  "-f",   "pulse",          "-i", "usbmic",
                                               "-ab", "256k", "-flush_packets", "1",  path};
    QTest::newRow("mixed")
        << "ffmpeg.exe -y -f dshow -i audio=\"virtual-audio-capturer\" -f dshow -i audio=" + m +
               " -filter_complex amix=inputs=2:duration=first:dropout_transition=2 -ab 320k " + p
        << QStringList{"-y",
                       "-f",
                       "pulse",
                       "-i",
                       "speakers.monitor",
                       "-f",
                       "pulse",
                       "-i",
                       "usbmic",
                       "-filter_complex",
                       "amix=inputs=2:duration=first:dropout_transition=2",
                       "-ab",
                       "320k",
                       "-flush_packets",
                       "1",
                       path};
    // The relay reads raw samples from standard output ("-"). The 10 ms buffer still becomes 1920
    // bytes, and -flush_packets is inserted before the final "-".
    QTest::newRow("raw sound for the relay")
        << "ffmpeg.exe -y -f dshow -audio_buffer_size 10 -i audio=\"virtual-audio-capturer\" -af "
           "ebur128=framelog=info -f s16le -ar 48000 -ac 2 -"
        << QStringList{"-y",
                       "-f",
                       "pulse",
                       "-fragment_size",
                       "1920",
                       "-i",
                       "speakers.monitor",
                       "-af",
                       "ebur128=framelog=info",
                       "-f",
                       "s16le",
                       "-ar",
                       "48000",
                       "-ac",
                       "2",
                       "-flush_packets",
                       "1",
                       "-"};
    // No input at all, so the split arguments pass through as they are.
    QTest::newRow("no input") << "ffmpeg.exe -y -ab 128k " + p << QStringList{"-y", "-ab", "128k", path};
    // The double blank must not produce an empty argument, which shows that splitting collapses
    // runs of blanks.
    QTest::newRow("join (two blanks before -c)")
        << "ffmpeg.exe -f concat -safe 0 -i \"/app/merge.txt\"  -c copy \"/rec/10_11_12.mp3\" -y"
        << QStringList{
               "-f", "concat", "-safe", "0", "-i", "/app/merge.txt", "-c", "copy", "/rec/10_11_12.mp3", "-y"};
    // An empty expectation marks the listing row for engineCommands.
    QTest::newRow("listing") << "ffmpeg.exe -list_devices true -f dshow -i dummy" << QStringList{};
}

void TestStandinRewrite::engineCommands()
{
    QFETCH(QString, command);
    QFETCH(QStringList, expected);

    // QProcess::splitCommand splits on blanks and keeps double-quoted text together as one
    // argument without its quotes.
    QStringList split = QProcess::splitCommand(command);
    // Removes and checks the program name, because the rewriter takes only the arguments.
    QCOMPARE(split.takeFirst(), QStringLiteral("ffmpeg.exe"));
    // The same fixture lookup as in rewrite, without recording what was asked.
    const auto resolve = [](const std::string &name) -> std::optional<std::string> {
        const auto it = kFixtureDevices.find(name);
        return it == kFixtureDevices.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    const ArgumentRewriter::Result result = ArgumentRewriter::rewrite(toStd(split), resolve);
    // Holds both ways: the rewrite is a listing exactly when the row expects no arguments.
    QCOMPARE(result.mode == ArgumentRewriter::Mode::ListDevices, expected.isEmpty());
    // Every command the engine starts must resolve, so none of these rows may fail.
    QVERIFY(result.mode != ArgumentRewriter::Mode::Failed);
    QCOMPARE(toQt(result.arguments), expected);
}

// On PipeWire a fragment below the graph's quantum would shrink the quantum
// for every stream: fragments are raised to it, larger ones stay.
void TestStandinRewrite::pipeWireFragments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected");

    // A pulse input with raw 16-bit output, shared by rows that only vary what comes before it.
    const QStringList tail{"-i", "speakers.monitor", "-f", "s16le", "-"};
    // The quantum is 1024 frames of two 16-bit channels, which is 4096 bytes. 1920 bytes is only
    // 480 frames, so it is raised to 4096.
    QTest::newRow("10 ms raised to 1024 frames")
        << QStringList{"-f", "pulse", "-fragment_size", "1920"} + tail
        << QStringList{"-f", "pulse", "-fragment_size", "4096"} + tail;
    // 9600 bytes is 2400 frames, already above the quantum, so it is kept.
    QTest::newRow("50 ms stays") << QStringList{"-f", "pulse", "-fragment_size", "9600"} + tail
                                 << QStringList{"-f", "pulse", "-fragment_size", "9600"} + tail;
    // Every -fragment_size occurrence is checked and raised on its own.
    QTest::newRow("each of two inputs")
        << QStringList{"-f", "pulse", "-fragment_size", "1920", "-i", "speakers.monitor",
                       "-f", "pulse", "-fragment_size", "1920", "-i", "usbmic",
                       "-"}
        << QStringList{"-f", "pulse", "-fragment_size", "4096", "-i", "speakers.monitor",
                       "-f", "pulse", "-fragment_size", "4096", "-i", "usbmic",
                       "-"};
    // Without -fragment_size nothing is inserted.
    QTest::newRow("no fragment asked for") << tail << tail;
    // A value that is not a number is left exactly as given.
    QTest::newRow("no number stays") << QStringList{"-fragment_size", "ten"} + tail
                                     << QStringList{"-fragment_size", "ten"} + tail;
}

void TestStandinRewrite::pipeWireFragments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    std::vector<std::string> words = toStd(arguments);
    // Edits the words in place. The quantum is given in frames.
    ArgumentRewriter::raiseFragments(words, 1024);
    QCOMPARE(toQt(words), expected);
}

void TestStandinRewrite::deviceOrder_data()
{
    // caseName selects which server snapshot deviceOrder builds. names is the expected order of
    // device names in the listing.
    QTest::addColumn<QString>("caseName");
    QTest::addColumn<QStringList>("names");

    // The default source comes first, then virtual-audio-capturer for the default sink's monitor,
    // then every monitor under its own description. Speakers appears twice this way, once under
    // each name.
    QTest::newRow("test environment") << "fixture"
                                      << QStringList{"Microphone (USB Audio)", "virtual-audio-capturer",
                                                     "Monitor of Speakers", "Monitor of MicFeed"};
    // The default input Webcam Mic comes first even though the server lists it after Line In. The
    // other non-monitor source follows, then the system sound, then the monitors.
    QTest::newRow("default input first, monitors after the system sound")
        << "default-later"
        << QStringList{"Webcam Mic", "Line In", "virtual-audio-capturer", "Monitor of Speakers"};
    // When the default source is a monitor, no microphone is promoted, and non-monitor sources
    // keep the server's order.
    QTest::newRow("a monitor as default input is still no microphone")
        << "monitor-default"
        << QStringList{"Line In", "Webcam Mic", "virtual-audio-capturer", "Monitor of Speakers"};
    // Without a default sink monitor there is no virtual-audio-capturer entry. The default source
    // named here is not among the sources, so nothing of it is listed.
    QTest::newRow("no output sink: no system sound") << "no-sink" << QStringList{"Line In"};
    // With only monitors, the system sound leads and the monitor follows under its own
    // description.
    QTest::newRow("only monitors: the system sound comes first")
        << "monitors-only" << QStringList{"virtual-audio-capturer", "Monitor of Speakers"};
    // A default-constructed list, which lists no audio devices.
    QTest::newRow("no sound server") << "none" << QStringList{};
}

void TestStandinRewrite::deviceOrder()
{
    QFETCH(QString, caseName);
    QFETCH(QStringList, names);

    SoundServerSnapshot server;
    if (caseName == "fixture") {
        server.sources = {source("speakers.monitor", "Monitor of Speakers", true),
                          source("micfeed.monitor", "Monitor of MicFeed", true),
                          source("usbmic", "Microphone (USB Audio)", false)};
        server.defaultSource = "usbmic";
        server.defaultSinkMonitor = "speakers.monitor";
    } else if (caseName == "monitors-only") {
        server.sources = {source("speakers.monitor", "Monitor of Speakers", true)};
        server.defaultSource = "speakers.monitor";
        server.defaultSinkMonitor = "speakers.monitor";
    } else if (caseName == "default-later" || caseName == "monitor-default" || caseName == "no-sink") {
        server.sources = {source("line", "Line In", false),
                          source("speakers.monitor", "Monitor of Speakers", true),
                          source("cam", "Webcam Mic", false)};
        // default-later makes the webcam the default input. The other two cases make the speakers'
        // monitor the default.
        server.defaultSource = caseName == "default-later" ? "cam" : "speakers.monitor";
        if (caseName == "no-sink") {
            // no-sink replaces the sources with Line In alone and never sets defaultSinkMonitor.
            server.sources = {source("line", "Line In", false)};
        } else {
            server.defaultSinkMonitor = "speakers.monitor";
        }
    }
    // The none case uses the default constructor, standing for no reachable sound server.
    const AudioDeviceList devices = caseName == "none" ? AudioDeviceList() : AudioDeviceList(server);
    // The listing's input name is dummy, and its device order is read back through deviceNames.
    QCOMPARE(deviceNames(QString::fromStdString(devices.listing("dummy"))), names);

    // Every listed name finds its device again, and so does its alternative name.
    for (const auto &device : devices.devices()) {
        // find must return a pointer to the element stored in devices(), because the address
        // itself is compared, not a copy.
        QCOMPARE(devices.find(device.name), &device);
        // The alternative name must lead to the same stored element.
        QCOMPARE(devices.find(device.alternativeName), &device);
    }
    // An output's sound is found by its own name too, and is the same source
    // as the system sound when that output is the default.
    if (names.contains("Monitor of Speakers"))
        QCOMPARE(devices.find("Monitor of Speakers")->source, std::string("speakers.monitor"));
    // virtual-audio-capturer maps onto the default sink's monitor source.
    if (names.contains("virtual-audio-capturer"))
        QCOMPARE(devices.find("virtual-audio-capturer")->source, std::string("speakers.monitor"));
}

void TestStandinRewrite::listingLayout()
{
    SoundServerSnapshot server;
    // Only a microphone is among the sources, yet defaultSinkMonitor is set, so the listing still
    // includes virtual-audio-capturer.
    server.sources = {source("usbmic", "Microphone (USB Audio)", false)};
    server.defaultSource = "usbmic";
    server.defaultSinkMonitor = "speakers.monitor";
    const QString text = QString::fromStdString(AudioDeviceList(server).listing("dummy"));
    const QStringList lines = text.split('\n');

    const QString p = QStringLiteral("[dshow @ 0000020a1b2c3d40] ");
    // The two video lines say that no video devices are found, as the DirectShow tool's listing
    // does.
    QCOMPARE(lines.value(0), p + "DirectShow video devices (some may be both video and audio devices)");
    QCOMPARE(lines.value(1), p + " Could not enumerate video only devices (or none found).");
    QCOMPARE(lines.value(2), p + "DirectShow audio devices");
    QCOMPARE(lines.value(3), p + " \"Microphone (USB Audio)\"");
    // QVERIFY2 prints the actual line when the prefix check fails.
    QVERIFY2(lines.value(4).startsWith(p + "    Alternative name \"@device_cm_"), qPrintable(lines.value(4)));
    QCOMPARE(lines.value(5), p + " \"virtual-audio-capturer\"");
    QVERIFY(lines.value(6).startsWith(p + "    Alternative name \""));
    // The listing ends with the listInput followed by ": Immediate exit requested", then a
    // newline, which leaves one empty last piece, nine in total.
    QCOMPARE(lines.value(7), QStringLiteral("dummy: Immediate exit requested"));
    QCOMPARE(lines.value(8), QString());
    QCOMPARE(lines.size(), 9);

    // The marks a reader of the listing relies on: the first quoted name after
    // the audio header, and "Alternative name" following closely after it.
    const int header = text.indexOf("DirectShow audio devices");
    // The first quote after the audio header opens the first device name, and the next quote
    // closes it.
    const int q1 = text.indexOf('"', header);
    const int q2 = text.indexOf('"', q1 + 1);
    const int alternative = text.indexOf("Alternative name", q2);
    QCOMPARE(text.mid(q1, q2 - q1 + 1), QStringLiteral("\"Microphone (USB Audio)\""));
    // The alternative name must start within 128 characters after the closing quote of the name.
    QVERIFY(alternative > 0 && alternative - q2 < 128);

    // Without devices the audio section says so, without any quote.
    const QString empty = QString::fromStdString(AudioDeviceList().listing("dummy"));
    QVERIFY(empty.contains("Could not enumerate audio only devices (or none found)."));
    QVERIFY(!empty.contains('"'));
}

void TestStandinRewrite::alternativeNames()
{
    // The form that every alternative name must have: a fixed braced prefix, \wave_, then a braced
    // group of uppercase hexadecimal digits in 8-4-4-4-12 groups.
    const QRegularExpression form(QStringLiteral("^@device_cm_\\{33D9A762-90C8-11D0-BD43-00A0C911CE86\\}"
                                                 "\\\\wave_\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-"
                                                 "[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    // Includes an empty source name, which must still produce a name of the same form.
    const QStringList sources{"usbmic", "usbmic2", "speakers.monitor",
                              "alsa_input.pci-0000_00_1f.3.analog-stereo", ""};
    QSet<QString> seen;
    for (const QString &s : sources) {
        const QString name = QString::fromStdString(AudioDeviceList::alternativeNameFor(s.toStdString()));
        QVERIFY2(form.match(name).hasMatch(), qPrintable(name));
        // A second call for the same source must give the same name.
        QCOMPARE(QString::fromStdString(AudioDeviceList::alternativeNameFor(s.toStdString())),
                 name); // stable
        seen.insert(name);
    }
    // The set has as many entries as there are sources, so no two sources share an alternative
    // name.
    QCOMPARE(seen.size(), sources.size()); // unique
}

void TestStandinRewrite::oddNames_data()
{
    // Descriptions that contain quotes, shell characters or non-ASCII letters, or that consist of
    // a single quote.
    QTest::addColumn<QString>("name");
    QTest::newRow("quotes") << QStringLiteral("Mic \"Pro\" 麦克风");
    QTest::newRow("shell operators") << QStringLiteral("A & B; C");
    QTest::newRow("command substitution") << QStringLiteral("$(touch /tmp/pwned)");
    QTest::newRow("letters outside ASCII") << QStringLiteral("麦克风 (USB)");
    QTest::newRow("only a quote") << QStringLiteral("\"");
}

// A description is listed as it is, between the line's first and last quote,
// and finds its source again.
void TestStandinRewrite::oddNames()
{
    QFETCH(QString, name);
    const std::string description = name.toStdString();
    SoundServerSnapshot server;
    // The odd source is the default, so it is listed first, ahead of the USB microphone.
    server.sources = {source("odd", description.c_str(), false),
                      source("usbmic", "Microphone (USB Audio)", false)};
    server.defaultSource = "odd";
    server.defaultSinkMonitor = "speakers.monitor";
    const AudioDeviceList devices(server);
    const QString listing = QString::fromStdString(devices.listing("dummy"));
    // Order: the default input, the other microphone, then the system sound from
    // defaultSinkMonitor.
    QCOMPARE(deviceNames(listing), QStringList({name, "Microphone (USB Audio)", "virtual-audio-capturer"}));
    // Piece 3 is the first device's name line, after the two video lines and the audio header.
    const QString line = listing.split('\n').value(3);
    // The text from the first to the last quote is the name, quoted and unescaped. For a name that
    // is a single quote, this gives three quotes.
    QCOMPARE(line.mid(line.indexOf('"'), line.lastIndexOf('"') - line.indexOf('"') + 1), '"' + name + '"');
    // find looks up the raw description, not a quoted or escaped form.
    QVERIFY(devices.find(description) != nullptr);
    QCOMPARE(devices.find(description)->source, std::string("odd"));
}

void TestStandinRewrite::sourceGuard_data()
{
    // Steps, one a string: "found SOURCE INDEX", "missing SOURCE",
    // "removed INDEX", "stream STREAM SOURCEINDEX" (SOURCEINDEX "none": on no
    // source, the server's invalid index).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("lost"); // the device reported lost; empty for none
    // The source index a moved stream was last sent back to; empty for none.
    QTest::addColumn<QString>("back");

    // usbmic is found at index 2, and stream 7 starts on that index.
    const QStringList mic{"found usbmic 2", "stream 7 2"};
    // In mixed rows, speakers.monitor is at index 0 with stream 6, and usbmic is at index 2 with
    // stream 7.
    const QStringList mixed{"found speakers.monitor 0", "found usbmic 2", "stream 6 0", "stream 7 2"};
    QTest::newRow("all in place") << mic << ""
                                  << "";
    QTest::newRow("mixed, all in place") << mixed << ""
                                         << "";
    // Removing an index that no watched source holds changes nothing.
    QTest::newRow("another source goes away") << mic + QStringList{"removed 5"} << ""
                                              << "";
    // Seeing a stream again on its own source sends nothing back.
    QTest::newRow("stream reported again, unchanged") << mic + QStringList{"stream 7 2"} << ""
                                                      << "";
    // The loss is reported under the watched device name, not under the source name.
    QTest::newRow("source goes away") << mic + QStringList{"removed 2"} << "Microphone (USB Audio)"
                                      << "";
    // Moved away (the default input changed, say): the stream goes back to
    // its own source, which is still there.
    QTest::newRow("stream moved, sent back") << mic + QStringList{"stream 7 0"} << ""
                                             << "2";
    // Once the stream is on index 2 again, nothing more is returned. back keeps the earlier 2.
    QTest::newRow("sent back, and back on its source") << mic + QStringList{"stream 7 0", "stream 7 2"} << ""
                                                       << "2";
    QTest::newRow("moved, then the source goes away")
        << mic + QStringList{"stream 7 0", "removed 2"} << "Microphone (USB Audio)"
        << "2";
    // Once the device is lost, a moved stream is no longer sent back.
    QTest::newRow("source goes away, then the stream is moved")
        << mic + QStringList{"removed 2", "stream 7 0"} << "Microphone (USB Audio)"
        << "";
    // A source reported missing is lost at once.
    QTest::newRow("source missing from the start")
        << QStringList{"missing usbmic"} << "Microphone (USB Audio)"
        << "";
    // A stream first seen on an index that no watched source has counts as a lost device, not a
    // move.
    QTest::newRow("stream on a source never named")
        << QStringList{"found usbmic 2", "stream 7 4"} << "Microphone (USB Audio)"
        << "";
    // A stream reported before its source's index is known causes neither a loss nor a send-back.
    QTest::newRow("stream seen before its source's index")
        << QStringList{"stream 7 2", "found usbmic 2"} << ""
        << "";
    // Index 0 belongs to the other watched source, yet the microphone's stream is still sent back
    // to 2.
    QTest::newRow("mixed, microphone's stream moved to the speakers' monitor, sent back")
        << mixed + QStringList{"stream 7 0"} << ""
        << "2";
    // Only the first loss is kept: the output's device, although the microphone goes away
    // afterwards too.
    QTest::newRow("mixed, output goes away first")
        << mixed + QStringList{"removed 0", "removed 2"} << "virtual-audio-capturer"
        << "";
    // PipeWire's PulseAudio server reports a new stream on no source until it
    // has linked it.
    QTest::newRow("stream on no source until linked")
        << QStringList{"found usbmic 2", "stream 7 none", "stream 7 2"} << ""
        << "";
    QTest::newRow("mixed, streams on no source until linked") << QStringList{"found speakers.monitor 0",
                                                                             "found usbmic 2",
                                                                             "stream 6 none",
                                                                             "stream 7 none",
                                                                             "stream 6 0",
                                                                             "stream 7 2"}
                                                              << ""
                                                              << "";
    // The first real source after "none" is judged like a first sighting, so the unknown index 4
    // means lost.
    QTest::newRow("stream on no source, then linked to a source never named")
        << QStringList{"found usbmic 2", "stream 7 none", "stream 7 4"} << "Microphone (USB Audio)"
        << "";
    // ...and shows a stream it moves on no source for a moment.
    QTest::newRow("stream between two sources") << mic + QStringList{"stream 7 none"} << ""
                                                << "";
    // Leaving "none" for another source counts as a move, so the stream is sent back to 2.
    QTest::newRow("stream between two sources, then on another one, sent back")
        << mic + QStringList{"stream 7 none", "stream 7 0"} << ""
        << "2";
    QTest::newRow("stream on none, back on its own source")
        << mic + QStringList{"stream 7 none", "stream 7 2"} << ""
        << "";
    // Removing the source counts as a loss even while its stream is on no source.
    QTest::newRow("stream on none as its source goes away")
        << mic + QStringList{"stream 7 none", "removed 2"} << "Microphone (USB Audio)"
        << "";
}

void TestStandinRewrite::sourceGuard()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, lost);
    QFETCH(QString, back);

    // Mixed rows are recognised by their speakers.monitor step and watch the system sound before
    // the microphone.
    const bool mixed = steps.contains("found speakers.monitor 0");
    std::vector<SourceGuard::Watched> watched;
    if (mixed)
        watched.push_back({"virtual-audio-capturer", "speakers.monitor"});
    watched.push_back({"Microphone (USB Audio)", "usbmic"});
    SourceGuard guard(watched);
    // Holds only the last index that streamOn returned, which is what the back column describes.
    QString sentBack;
    for (const QString &step : steps) {
        // Steps are split on blanks, so the source names used in these steps contain none.
        const QStringList w = step.split(' ');
        if (w[0] == "found")
            guard.sourceFound(w[1].toStdString(), w[2].toUInt());
        else if (w[0] == "missing")
            guard.sourceMissing(w[1].toStdString());
        else if (w[0] == "removed")
            guard.sourceRemoved(w[1].toUInt());
        else if (const auto to =
                     guard.streamOn(w[1].toUInt(), w[2] == "none" ? SourceGuard::kNoSource : w[2].toUInt()))
            sentBack = QString::number(*to);
    }
    // lostDevice is empty when no watched device is lost. That is compared as an empty string.
    QCOMPARE(guard.lostDevice() ? QString::fromStdString(*guard.lostDevice()) : QString(), lost);
    QCOMPARE(sentBack, back);
}

// Creates a QCoreApplication-based main, because no GUI is needed. The moc include that follows is
// required since the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestStandinRewrite)
#include "tst_standin_rewrite.moc"
