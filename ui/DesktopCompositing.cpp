/*
 * False only on X11 with no running compositing manager; otherwise true.
 */
#include "DesktopCompositing.h"

#ifdef QUELLIN_HAVE_X11EXTRAS
#include <QX11Info>
#endif

bool DesktopCompositing::isActive()
{
#ifdef QUELLIN_HAVE_X11EXTRAS
    if (QX11Info::isPlatformX11())
        return QX11Info::isCompositingManagerRunning();
#endif
    return true;
}
