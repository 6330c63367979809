// What growing the windows with the screen scale costs: the time to build and
// first show each window of the program at scales 1.0, 1.5 and 2.0 (forms
// grown, style sheet lengths rewritten, images grown once per process).
// Prints the medians. Run on a display (bench/run.sh).

#include "BenchSupport.h"
#include "Brevane.h"
#include "FloatWidget.h"
#include "Platform.h"
#include "RecordByTime.h"
#include "TaskScheduler.h"
#include "UiScale.h"
#include "VoiceList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

const int Repeats = 7;

double buildAndShow(const std::function<QWidget *()> &make)
{
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QWidget> window(make());
    window->show();
    QApplication::processEvents();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    window->hide();
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(quietDebug);
    QApplication app(argc, argv);
    QTemporaryDir appDir;
    Platform::setApplicationDirForTesting(appDir.path());
    TaskScheduler scheduler;

    const std::vector<std::pair<const char *, std::function<QWidget *()>>> windows = {
        {"main window", [] { return new Brevane; }},
        {"recordings list", [] { return new VoiceList; }},
        {"task dialog", [&scheduler] { return new RecordByTime(&scheduler); }},
        {"floating window", [] { return new FloatWidget; }},
    };
    std::printf("%-20s %12s %12s %12s\n", "median of 7, ms", "scale 1.0", "scale 1.5", "scale 2.0");
    for (const auto &window : windows) {
        std::printf("%-20s", window.first);
        for (float scale : {1.0f, 1.5f, 2.0f}) {
            uiScale = scale;
            std::vector<double> times;
            for (int i = 0; i < Repeats; ++i)
                times.push_back(buildAndShow(window.second));
            std::printf(" %12.1f", median(times));
        }
        std::printf("\n");
    }
    return 0;
}
