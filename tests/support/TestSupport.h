#pragma once

// Helpers that tests of several folders share: the engine log, fixture
// folders, widget screenshots.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

class QWidget;

namespace TestSupport {

// Writes bytes to path, replacing what was there; a failure fails the test.
void writeBytes(const QString &path, const QByteArray &bytes);
// The whole content of the file at path; empty when it cannot be read.
QByteArray fileBytes(const QString &path);
// Every file and folder under root (hidden ones too) by its relative path,
// with its content ("<dir>" for a folder): compared before and after an
// action, it shows whatever else the action touched.
QMap<QString, QByteArray> snapshot(const QString &root);

// Answers the next folder dialog the program opens with folder, typed as a
// user would, or cancels it when folder is empty.
void answerFolderDialog(const QString &folder);

// The lines of "log.txt" in dir, without their line ends.
QStringList logLines(const QString &dir);
// The whole text of "log.txt" in dir.
QString logText(const QString &dir);

// A folder for screenshots in the build tree (tests/shots/<group>), created
// when missing; kept after the run so the pictures can be looked at.
QString shotsDir(const QString &group);

// Grabs a window as the screen shows it (including its translucent parts
// over whatever lies beneath) into dir/name.png. Returns the file path, or an
// empty string on failure.
QString saveScreenshot(QWidget *window, const QString &dir, const QString &name);

// The test environment's private root folder (QUELLIN_TEST_ROOT), or the
// system's temporary folder outside it.
QString testRoot();

// Forgets the choices the program keeps per user across starts (save folder,
// source, quality, floating window, the scheduled tasks): the next main
// window starts as at a first start.
void forgetRememberedChoices();

} // namespace TestSupport
