/*
 * Turns starting the program at the user's login on or off, and reports whether it is on. On
 * Windows the state is a value under the user's Run key, written and read through QSettings in
 * native format. Elsewhere it is an XDG desktop entry file: its presence means enabled, and its
 * Exec line is built by execValue from command(). setEnabled returns false on failure and, when
 * given an error pointer, fills it with the reason.
 */
#include "Autostart.h"

#include "Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

namespace {

#ifdef Q_OS_WIN
const char kRunKey[] = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kRunValue[] = "Quellin";
#else
const char kEntryName[] = "org.quellin.Quellin.desktop";

// A desktop entry's Exec value: the program quoted, with the characters the
// quoting itself escapes (and "%", the field code sign) made literal.
QString execValue(const QString &program)
{
    // Any character outside letters, digits and "/._-+" forces quoting; "/usr/bin/quellin" comes
    // back unchanged.
    bool plain = true;
    for (const QChar c : program) {
        if (!(c.isLetterOrNumber() || QStringLiteral("/._-+").contains(c)))
            plain = false;
    }
    if (plain)
        return program;
    QString quoted;
    // Inside the quotes, '"', '`', '$' and '\' each get a backslash in front: "/opt/my app/q$1"
    // becomes /opt/my app/q\$1, and the later doubling turns it into "/opt/my app/q\\$1".
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // Percent signs are doubled after the first escaping pass, and the backslash doubling that
    // follows leaves "%%" untouched.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // The value itself is a string of the desktop entry: its backslashes are
    // escaped once more.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
#endif

} // namespace

QString Autostart::command()
{
    if (Platform::isInstalledProgram())
        return QStringLiteral("quellin");
    return QCoreApplication::applicationFilePath();
}

#ifdef Q_OS_WIN

QString Autostart::entryPath()
{
    return QLatin1String(kRunKey) + QLatin1Char('\\') + QLatin1String(kRunValue);
}

bool Autostart::isEnabled()
{
    const QSettings run(QLatin1String(kRunKey), QSettings::NativeFormat);
    return run.contains(QLatin1String(kRunValue));
}

bool Autostart::setEnabled(bool on, QString *error)
{
    QSettings run(QLatin1String(kRunKey), QSettings::NativeFormat);
    // The Windows value is this executable's own path, quoted and with native separators. It does
    // not use command().
    if (on)
        run.setValue(QLatin1String(kRunValue),
                     QLatin1Char('"') + QDir::toNativeSeparators(QCoreApplication::applicationFilePath()) +
                         QLatin1Char('"'));
    else
        run.remove(QLatin1String(kRunValue));
    // Syncing here writes the change at once, so status() reflects whether the registry write
    // failed.
    run.sync();
    if (run.status() == QSettings::NoError)
        return true;
    if (error)
        *error = QStringLiteral("the Run key cannot be written");
    return false;
}

#else

QString Autostart::entryPath()
{
    // An empty or relative XDG_CONFIG_HOME is to be ignored.
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart/") + QLatin1String(kEntryName);
}

bool Autostart::isEnabled()
{
    return QFileInfo::exists(entryPath());
}

bool Autostart::setEnabled(bool on, QString *error)
{
    const QString path = entryPath();
    if (!on) {
        // QFileInfo::exists follows links, so a dangling symlink reads as absent but is still
        // removed. Only when neither exists is there nothing to do.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return true;
        QFile file(path);
        if (file.remove())
            return true;
        if (error)
            *error = file.errorString();
        return false;
    }

    // The autostart directory may not exist yet on a fresh account.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("cannot create ") + QFileInfo(path).absolutePath();
        return false;
    }
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Quellin\n"
                                         "Comment=Runs the scheduled recordings\n"
                                         "Comment[zh_CN]=执行定时录音任务\n"
                                         "Exec=%1\n"
                                         "Icon=org.quellin.Quellin\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(execValue(command()));
    // QSaveFile writes a temporary file and replaces the entry only on commit, so a failed write
    // leaves any earlier entry as it was.
    QSaveFile file(path);
    const QByteArray data = entry.toUtf8();
    // A short write also counts as a failure.
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

#endif
