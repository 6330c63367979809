#pragma once

#include <QString>

// Starting the program when the user logs in. On X11 desktops an XDG
// autostart entry, "org.quellin.Quellin.desktop" in $XDG_CONFIG_HOME/autostart
// (~/.config/autostart without it); on Windows a value of the user's Run key.
// Only this user's session is touched.
class Autostart
{
public:
    // Where the entry lives: the file, or on Windows the key and value name.
    static QString entryPath();
    // The command the entry starts: the launcher on the PATH for an installed
    // program, else this program's own path.
    static QString command();

    static bool isEnabled();
    // Writes the entry (again, with the current command) or removes it.
    // Returns false and says why in error when that cannot be done.
    static bool setEnabled(bool on, QString *error = nullptr);
};
