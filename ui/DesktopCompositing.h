#pragma once

// Whether the desktop blends see-through windows with what lies beneath
// them. On X11 that takes a compositing manager; without one, the
// transparent parts of a window show as black. Elsewhere (Windows, Wayland,
// macOS) the desktop always composites.
class DesktopCompositing
{
public:
    // Asked afresh each time: a compositing manager can start or end while
    // the program runs.
    static bool isActive();
};
