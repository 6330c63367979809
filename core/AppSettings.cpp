/*
 * Reads and writes each kept choice as one key of a QSettings store opened in the platform's
 * native format for the current user, with organization and application both named Quellin. Each
 * getter passes the default the header promises, and each setter stores its value under the same
 * key. sync() pushes the changes out and reports whether that worked.
 */
#include "AppSettings.h"

#include <QSettings>

namespace {
// Keys are grouped by the prefix before the slash, which QSettings keeps as sections. Renaming a
// key leaves any value stored under the old name unread.
const char kSaveFolder[] = "recording/saveFolder";
const char kSource[] = "recording/source";
const char kQuality[] = "recording/quality";
const char kMicrophone[] = "recording/microphone";
const char kOutput[] = "recording/output";
const char kFloating[] = "window/floating";
const char kSystemWideKeys[] = "keys/systemWide";
const char kLanguage[] = "window/language";
const char kAutostart[] = "session/autostart";
const char kKeepInTray[] = "window/keepInTray";
} // namespace

// The two names pick the store, which the object opens once and keeps for its whole life.
AppSettings::AppSettings()
    : m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                             QStringLiteral("Quellin"), QStringLiteral("Quellin")))
{
}

AppSettings::~AppSettings() = default;

QString AppSettings::saveFolder() const
{
    // No default is passed here, so a key that was never stored gives an invalid QVariant, and
    // toString() turns that into an empty string.
    return m_settings->value(QLatin1String(kSaveFolder)).toString();
}

void AppSettings::setSaveFolder(const QString &folder)
{
    m_settings->setValue(QLatin1String(kSaveFolder), folder);
}

int AppSettings::source() const
{
    // toInt() also gives 0 for a stored value that is not a number, so a damaged entry reads the
    // same as the default.
    return m_settings->value(QLatin1String(kSource), 0).toInt();
}

void AppSettings::setSource(int source)
{
    m_settings->setValue(QLatin1String(kSource), source);
}

QString AppSettings::microphone() const
{
    return m_settings->value(QLatin1String(kMicrophone)).toString();
}

void AppSettings::setMicrophone(const QString &name)
{
    m_settings->setValue(QLatin1String(kMicrophone), name);
}

QString AppSettings::output() const
{
    return m_settings->value(QLatin1String(kOutput)).toString();
}

void AppSettings::setOutput(const QString &name)
{
    m_settings->setValue(QLatin1String(kOutput), name);
}

int AppSettings::quality() const
{
    return m_settings->value(QLatin1String(kQuality), 0).toInt();
}

void AppSettings::setQuality(int quality)
{
    m_settings->setValue(QLatin1String(kQuality), quality);
}

bool AppSettings::floatingWindow() const
{
    return m_settings->value(QLatin1String(kFloating), false).toBool();
}

void AppSettings::setFloatingWindow(bool shown)
{
    m_settings->setValue(QLatin1String(kFloating), shown);
}

bool AppSettings::systemWideKeys() const
{
    return m_settings->value(QLatin1String(kSystemWideKeys), false).toBool();
}

void AppSettings::setSystemWideKeys(bool on)
{
    m_settings->setValue(QLatin1String(kSystemWideKeys), on);
}

QString AppSettings::language() const
{
    return m_settings->value(QLatin1String(kLanguage)).toString();
}

void AppSettings::setLanguage(const QString &language)
{
    m_settings->setValue(QLatin1String(kLanguage), language);
}

bool AppSettings::autostart() const
{
    return m_settings->value(QLatin1String(kAutostart), false).toBool();
}

void AppSettings::setAutostart(bool on)
{
    m_settings->setValue(QLatin1String(kAutostart), on);
}

bool AppSettings::keepInTray() const
{
    return m_settings->value(QLatin1String(kKeepInTray), false).toBool();
}

void AppSettings::setKeepInTray(bool on)
{
    m_settings->setValue(QLatin1String(kKeepInTray), on);
}

bool AppSettings::sync()
{
    // sync() writes the pending changes and reads back what other processes changed. status() then
    // reports any access or format error from that pass.
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}
