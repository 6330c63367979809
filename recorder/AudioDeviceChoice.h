#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The devices a recording may be made from, as the capture tool lists them,
// and the user's choice among them, by name. An empty name is the system's
// default: the tool's first microphone, and "virtual-audio-capturer" for what
// the computer plays.
//
// A listing is split in two: the outputs' sound (the sound server names an
// output's monitor "Monitor of OUTPUT") and the microphones (every other
// device). A chosen device that a listing no longer names falls back to the
// default and is reported once by deviceGone(); a choice is only ever judged
// against a listing, never against none.
class AudioDeviceChoice : public QObject
{
    Q_OBJECT

public:
    explicit AudioDeviceChoice(QObject *parent = nullptr);

    // The devices of the last listing, in its order, without the default's own.
    const QStringList &microphones() const { return m_microphones; }
    const QStringList &outputs() const { return m_outputs; }

    // The chosen names; empty for the default.
    const QString &microphone() const { return m_microphone; }
    const QString &output() const { return m_output; }

    // Sets the choice without judging it (a remembered one, before any listing).
    void restore(const QString &microphone, const QString &output);

    // Whether a listed name is an output's sound rather than a microphone.
    static bool isOutput(const QString &name);

public slots:
    // A new listing: every device it names (see RecordAudioCore::parseAudioDevices).
    void setListing(const QStringList &devices);
    void chooseMicrophone(const QString &name);
    void chooseOutput(const QString &name);
    // A device was found missing elsewhere (a start): it falls back when chosen.
    void deviceMissing(const QString &missing);

signals:
    // The lists changed.
    void devicesChanged();
    // The choice changed, by the user or by a fall-back.
    void choiceChanged();
    // A chosen device is gone: the default is chosen instead.
    void deviceGone(const QString &name);

private:
    QStringList m_microphones;
    QStringList m_outputs;
    QString m_microphone;
    QString m_output;
};
