#pragma once

#include <QList>
#include <QString>

// A text the user reads, kept together with its words as the sources write
// them: the user is shown shown(), in the language of the interface, and the
// log takes logged(), which is the same in every language. Made from a text
// marked for translation (QT_TR_NOOP in a class, or QT_TRANSLATE_NOOP) and
// the context it was marked in.
class Wording
{
public:
    Wording() = default;
    Wording(const char *context, const char *source);

    // A text that is the same in every language (a path, a tool's message).
    static Wording verbatim(const QString &text);
    // The parts one after another, separator between each two.
    static Wording join(const QList<Wording> &parts, const Wording &separator);

    // QString::arg on both texts; a Wording fills in its own text of each.
    Wording arg(const QString &a) const;
    Wording arg(qint64 a) const;
    Wording arg(const QString &a1, const QString &a2) const;
    Wording arg(const Wording &a1, const QString &a2) const;

    bool isEmpty() const { return m_shown.isEmpty(); }
    const QString &shown() const { return m_shown; }
    const QString &logged() const { return m_logged; }

private:
    QString m_shown;
    QString m_logged;
};
