#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

// Another X client holding function keys while it lives (x_key_holder, built
// beside the tests): what the program meets when a desktop shortcut or a
// second program has the key already.
class KeyHolder
{
public:
    // Starts the holder and waits for its answer per key.
    explicit KeyHolder(const QStringList &keys)
    {
        m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/x_key_holder"), keys);
        if (!m_process.waitForStarted())
            return;
        while (m_answers.size() < keys.size() && m_process.waitForReadyRead(10000)) {
            while (m_process.canReadLine())
                m_answers << QString::fromUtf8(m_process.readLine()).trimmed();
        }
    }
    ~KeyHolder()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    KeyHolder(const KeyHolder &) = delete;
    KeyHolder &operator=(const KeyHolder &) = delete;

    // "held F8" or "refused F8", one per key, in the order asked.
    QStringList answers() const { return m_answers; }

private:
    QProcess m_process;
    QStringList m_answers;
};
