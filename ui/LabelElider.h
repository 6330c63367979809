#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLabel;

// Keeps a label's text readable when it outgrows the label: the text is cut
// at its end with "…", and the whole text becomes the tool tip. The label
// keeps its share of the layout instead of pushing its neighbours aside.
class LabelElider : public QObject
{
    Q_OBJECT

public:
    // Makes label show text elided to its width from now on; the elider is a
    // child of the label. When the text does not fit, the first of the
    // shorter forms that fits is shown whole instead, and the last one is
    // elided when none fits; the tool tip then holds the whole text, and the
    // label's accessible name always does.
    static void apply(QLabel *label, const QString &text, const QStringList &shorter = QStringList());

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    LabelElider(QLabel *label, const QString &text, const QStringList &shorter);
    void update();

    QLabel *m_label;
    QString m_text;
    QStringList m_shorter;
};
