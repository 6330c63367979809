#include "ShadowFrame.h"

#include "QCustomShadowEffect.h"

#include <QWidget>

QColor ShadowFrame::colour(Tone tone)
{
    switch (tone) {
    case MainWindowTone:
        return QColor(0, 0, 0, 80);
    case CompanionTone:
        return QColor(209, 209, 209, 255);
    case DialogTone:
        return QColor(0, 0, 0, 52);
    }
    return QColor(0, 0, 0, 80);
}

QCustomShadowEffect *ShadowFrame::install(QWidget *window, Tone tone)
{
    auto *shadow = new QCustomShadowEffect;
    shadow->setBlurRadius(BlurRadius);
    shadow->setDistance(Distance);
    shadow->setColor(colour(tone));
    window->setGraphicsEffect(shadow);
    window->update();
    return shadow;
}
