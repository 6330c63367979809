#pragma once

// Each request to the engine run to its end through the engine's own
// signals, for tests that take a recording step by step.

#include "RecordAudioCore.h"

#include <QSignalSpy>
#include <QTest>

namespace EngineSteps {

// Waits for the capture to run; false when it failed or did not start.
inline bool untilRunning(RecordAudioCore &engine, const std::function<void()> &request, int waitMs = 30000)
{
    QSignalSpy running(&engine, &RecordAudioCore::captureRunning);
    QSignalSpy failed(&engine, &RecordAudioCore::captureFailed);
    request();
    return QTest::qWaitFor([&] { return !running.isEmpty() || !failed.isEmpty(); }, waitMs) &&
           !running.isEmpty();
}

inline bool start(RecordAudioCore &engine, const QString &folder, int source, int bitRate = 128)
{
    return untilRunning(engine, [&] { engine.startRecord(folder, bitRate, source); });
}

inline bool resume(RecordAudioCore &engine)
{
    return untilRunning(engine, [&] { engine.resumeRecord(); });
}

inline bool pause(RecordAudioCore &engine, int waitMs = 60000)
{
    QSignalSpy ended(&engine, &RecordAudioCore::captureEnded);
    engine.pauseRecord();
    return QTest::qWaitFor([&] { return !ended.isEmpty(); }, waitMs);
}

inline bool stop(RecordAudioCore &engine, const QString &outputPath, int waitMs = 90000)
{
    QSignalSpy finished(&engine, &RecordAudioCore::recordingFinished);
    engine.stopRecord(outputPath);
    return QTest::qWaitFor([&] { return !finished.isEmpty(); }, waitMs);
}

inline bool listDevices(RecordAudioCore &engine)
{
    QSignalSpy listed(&engine, &RecordAudioCore::devicesListed);
    engine.findAudioDevices();
    return QTest::qWaitFor([&] { return !listed.isEmpty(); }, 60000);
}

} // namespace EngineSteps
