/*
 * Builds each Wording as two strings kept side by side: the translated text for display and the
 * untranslated source for the log. Every operation does the same step to both strings, so they
 * stay parallel.
 */
#include "Wording.h"

#include <QCoreApplication>

Wording::Wording(const char *context, const char *source)
    : m_shown(QCoreApplication::translate(context, source)), m_logged(QString::fromUtf8(source))
{
}

Wording Wording::verbatim(const QString &text)
{
    Wording wording;
    wording.m_shown = text;
    wording.m_logged = text;
    return wording;
}

Wording Wording::join(const QList<Wording> &parts, const Wording &separator)
{
    Wording joined;
    // An empty list gives an empty Wording. With three parts, the separator goes in twice: once
    // after the first part and once after the second.
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            joined.m_shown += separator.m_shown;
            joined.m_logged += separator.m_logged;
        }
        joined.m_shown += parts.at(i).m_shown;
        joined.m_logged += parts.at(i).m_logged;
    }
    return joined;
}

Wording Wording::arg(const QString &a) const
{
    Wording filled;
    filled.m_shown = m_shown.arg(a);
    filled.m_logged = m_logged.arg(a);
    return filled;
}

Wording Wording::arg(qint64 a) const
{
    Wording filled;
    filled.m_shown = m_shown.arg(a);
    filled.m_logged = m_logged.arg(a);
    return filled;
}

Wording Wording::arg(const QString &a1, const QString &a2) const
{
    Wording filled;
    filled.m_shown = m_shown.arg(a1, a2);
    filled.m_logged = m_logged.arg(a1, a2);
    return filled;
}

Wording Wording::arg(const Wording &a1, const QString &a2) const
{
    Wording filled;
    // The Wording argument gives its shown text to m_shown and its logged text to m_logged, so its
    // translation never reaches the log.
    filled.m_shown = m_shown.arg(a1.m_shown, a2);
    filled.m_logged = m_logged.arg(a1.m_logged, a2);
    return filled;
}
