/*
 * Exposes a LevelMeter as a read-only, unfocusable progress bar that also implements
 * QAccessibleValueInterface. Its value text is the level rounded to whole LUFS, while currentValue
 * gives the unrounded level; both are read from the meter at each call.
 */
#include "LevelMeterAccessible.h"

#include "LevelMeter.h"

LevelMeterAccessible::LevelMeterAccessible(LevelMeter *meter)
    : QAccessibleWidget(meter, QAccessible::ProgressBar)
{
}

LevelMeter *LevelMeterAccessible::meter() const
{
    return static_cast<LevelMeter *>(widget());
}

QString LevelMeterAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return QStringLiteral("%1 LUFS").arg(qRound(meter()->level()));
    return QAccessibleWidget::text(t);
}

QAccessible::State LevelMeterAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.focusable = false;
    return s;
}

void *LevelMeterAccessible::interface_cast(QAccessible::InterfaceType t)
{
    // Only the value interface is added here; every other interface type is answered by
    // QAccessibleWidget.
    if (t == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
}

QVariant LevelMeterAccessible::currentValue() const
{
    return meter()->level();
}

void LevelMeterAccessible::setCurrentValue(const QVariant &value)
{
    // The meter shows what is measured; nobody sets it from outside.
    Q_UNUSED(value)
}

QVariant LevelMeterAccessible::maximumValue() const
{
    return LevelMeter::Ceiling;
}

QVariant LevelMeterAccessible::minimumValue() const
{
    return LevelMeter::Floor;
}

QVariant LevelMeterAccessible::minimumStepSize() const
{
    // A step of 0 declares no fixed increment between values.
    return 0.0;
}
