#pragma once

#include <QString>

// Appends one line (the message as UTF-8 and LF) to "log.txt" in the
// application directory. Opened, written and closed for every line.
//
// The log is bounded: a line that finds "log.txt" at its size limit (1 MB)
// first moves it to "log.1.txt", replacing the one kept before, and starts a
// new "log.txt". While a recording is in progress and "log.1.txt" already
// holds its start, the new file may grow to a larger limit (8 MB, some hours
// of recording) before it is replaced, so that the recording's lines stay.
void writeLog(const QString &message);

// Tells the log whether a recording is in progress (see writeLog).
void setLogRecordingInProgress(bool inProgress);
// Replaces the two size limits of writeLog; tests make them small.
void setLogSizeLimits(qint64 limit, qint64 recordingLimit);

// The timestamp that the engine puts in front of its own state lines: the
// clock's local date-time as "yyyy-MM-dd hh:mm:ss " with its trailing blank.
QString logTimestamp();

// Replaces the content of "errOut.txt" in the working directory with the
// message in the local 8-bit encoding, without a line end; where the working
// directory cannot be written, "errOut.txt" beside the engine log.
void writeErrorText(const QString &message);
