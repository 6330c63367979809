// What the level meter costs. The capture tool's CPU time per second of
// audio with and without its loudness analysis, for one source and for both
// mixed (ffmpeg run through ffmpeg.exe as the program runs it), and the main
// window's own CPU time per second while it records and shows the meter.
// Prints medians. Run inside the test environment (bench/run.sh).

#include "BenchSupport.h"
#include "Brevane.h"
#include "Platform.h"
#include "RecordAudioCore.h"
#include "RecordingSession.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

const int Repeats = 3;
const int Seconds = 8;

double cpuMs(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// The capture command as the engine composes it, with or without the
// analysis filters, recording for Seconds.
QStringList command(int source, bool metered, const QString &out)
{
    QStringList words =
        RecordAudioCore::composeCaptureArguments(source, QStringLiteral("\"Microphone (USB Audio)\""));
    words.removeFirst(); // the program
    // The PCM to the standard output ("-f s16le -ar 48000 -ac 2 -") becomes an MP3 file.
    words = words.mid(0, words.size() - 7) << QStringLiteral("-ab") << QStringLiteral("128k");
    if (!metered) {
        const int af = words.indexOf(QStringLiteral("-af"));
        if (af >= 0)
            words.erase(words.begin() + af, words.begin() + af + 2);
        const int graph = words.indexOf(QStringLiteral("-filter_complex"));
        if (graph >= 0)
            words[graph + 1] = QStringLiteral("amix=inputs=2:duration=first:dropout_transition=2");
    }
    return words << QStringLiteral("-t") << QString::number(Seconds) << out;
}

// CPU milliseconds of the tool per second of audio.
double toolCost(int source, bool metered, const QString &dir)
{
    std::vector<double> costs;
    for (int r = 0; r < Repeats; ++r) {
        const double before = cpuMs(RUSAGE_CHILDREN);
        QProcess tool;
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(QStringLiteral("ffmpeg.exe"), command(source, metered, dir + QStringLiteral("/m.mp3")));
        if (!tool.waitForFinished(Seconds * 1000 + 30000))
            return -1;
        costs.push_back((cpuMs(RUSAGE_CHILDREN) - before) / Seconds);
    }
    return median(costs);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler(quietDebug);
    QTemporaryDir home;
    Platform::setApplicationDirForTesting(home.path());

    std::printf("%-34s %12s %12s %8s\n", "capture tool, CPU ms per audio s", "without", "with meter",
                "ratio");
    for (int source : {SystemSound, SystemAndMicrophone}) {
        const double without = toolCost(source, false, home.path());
        const double with = toolCost(source, true, home.path());
        std::printf("%-34s %12.1f %12.1f %8.3f\n", source == SystemSound ? "one source" : "both mixed",
                    without, with, without > 0 ? with / without : 0);
    }

    // The window recording both sources, its meters fed ten times a second.
    Brevane window;
    window.show();
    const QString save = home.path() + QStringLiteral("/save");
    QDir().mkpath(save);
    window.recorder()->setSaveFolder(save);
    window.findChild<QComboBox *>(QStringLiteral("comboboxVoiceFrom"))->setCurrentIndex(SystemAndMicrophone);
    auto *session = window.findChild<RecordingSession *>(QStringLiteral("session"));
    SignalWait()
        .on(session->engine(), &RecordAudioCore::captureRunning)
        .run([&] { window.slot_startRecordSound(); }, 30000);
    const double before = cpuMs(RUSAGE_SELF);
    SignalWait().run([] {}, Seconds * 1000);
    const double windowCost = (cpuMs(RUSAGE_SELF) - before) / Seconds;
    SignalWait().on(session, &RecordingSession::finished).run([&] { window.slot_EndRecordSound(); }, 60000);
    std::printf("%-34s %12.1f\n", "window while recording, CPU ms/s", windowCost);
    return 0;
}
