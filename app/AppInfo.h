#pragma once

#include "Version.h"

#include <QtGlobal>

// Product name as shown by the main window and set by main(), translated in
// the main window's context; the version comes from the build (Version.h).
inline constexpr char kAppTitle[] = QT_TRANSLATE_NOOP("Brevane", "Quellin(Zelto联运版)");
