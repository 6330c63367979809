#pragma once

#include <QString>

#include <memory>

class QSettings;

// The choices a user makes in the program that are kept across starts, per
// user: the save folder, the sound source and its devices, the quality, whether the floating
// window shows, whether F7/F8/F9 work while another program is in front, and
// the language of the program's texts, whether the program starts with the
// user's session, and whether a closed window leaves it running in the tray.
// Stored where the platform keeps a user's program settings (the registry on
// Windows, ~/.config/Quellin/Quellin.conf here), the same for the program and
// for anything else that opens them.
//
// A value never stored reads as its default; the getters do not check what
// the value means (a folder may be gone, an index out of range): the caller
// judges.
class AppSettings
{
public:
    AppSettings();
    ~AppSettings();
    AppSettings(const AppSettings &) = delete;
    AppSettings &operator=(const AppSettings &) = delete;

    // Empty when none was stored.
    QString saveFolder() const;
    void setSaveFolder(const QString &folder);

    // Index of the source selector (an AudioSource); 0 by default.
    int source() const;
    void setSource(int source);

    // The chosen microphone and output, by the names the device listing
    // gives them; empty (the system's default) when none was stored.
    QString microphone() const;
    void setMicrophone(const QString &name);
    QString output() const;
    void setOutput(const QString &name);

    // Index of the quality selector (0 = 128, 1 = 256, 2 = 320 kbit/s); 0 by default.
    int quality() const;
    void setQuality(int quality);

    // Whether the floating window is shown; off by default.
    bool floatingWindow() const;
    void setFloatingWindow(bool shown);

    // Whether F7/F8/F9 act while another program has the keyboard; off by default.
    bool systemWideKeys() const;
    void setSystemWideKeys(bool on);

    // The language of the program's texts: empty to follow the system (the
    // default), "zh" for Chinese, "en" for English.
    QString language() const;
    void setLanguage(const QString &language);
    // Whether the program starts when the user logs in; off by default.
    bool autostart() const;
    void setAutostart(bool on);
    // Whether closing the window leaves the program running in the tray; off
    // by default.
    bool keepInTray() const;
    void setKeepInTray(bool on);

    // Writes what was changed to the store now; returns false when it cannot
    // be written.
    bool sync();

private:
    std::unique_ptr<QSettings> m_settings;
};
