#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

class LevelMeter;

// A level meter as a screen reader sees it: a read-only progress bar named
// by its accessible name, whose value is the loudness shown, in LUFS from
// LevelMeter::Floor to LevelMeter::Ceiling.
class LevelMeterAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit LevelMeterAccessible(LevelMeter *meter);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType t) override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant &value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    LevelMeter *meter() const;
};
