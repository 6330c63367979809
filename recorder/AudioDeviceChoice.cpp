/*
 * Holds the last listing, split into microphones and outputs, plus the chosen names. setListing
 * refreshes the lists and signals devicesChanged only on a real difference. It then passes any
 * chosen name missing from its half to deviceMissing, which clears that choice and signals
 * choiceChanged before deviceGone.
 */
#include "AudioDeviceChoice.h"

#include "RecordAudioCore.h"

AudioDeviceChoice::AudioDeviceChoice(QObject *parent) : QObject(parent) {}

void AudioDeviceChoice::restore(const QString &microphone, const QString &output)
{
    m_microphone = microphone;
    m_output = output;
}

bool AudioDeviceChoice::isOutput(const QString &name)
{
    return name.startsWith(QLatin1String("Monitor of "));
}

void AudioDeviceChoice::setListing(const QStringList &devices)
{
    QStringList microphones;
    QStringList outputs;
    for (const QString &name : devices) {
        if (name == QLatin1String(RecordAudioCore::SystemSoundDevice))
            continue; // the default output's sound, which "default" stands for
        (isOutput(name) ? outputs : microphones) << name;
    }
    // Lists are compared in order, so the same devices in a new order also count as a change.
    if (microphones != m_microphones || outputs != m_outputs) {
        m_microphones = microphones;
        m_outputs = outputs;
        emit devicesChanged();
    }
    if (!m_microphone.isEmpty() && !m_microphones.contains(m_microphone))
        deviceMissing(m_microphone);
    if (!m_output.isEmpty() && !m_outputs.contains(m_output))
        deviceMissing(m_output);
}

void AudioDeviceChoice::chooseMicrophone(const QString &name)
{
    if (name == m_microphone)
        return;
    m_microphone = name;
    emit choiceChanged();
}

void AudioDeviceChoice::chooseOutput(const QString &name)
{
    if (name == m_output)
        return;
    m_output = name;
    emit choiceChanged();
}

void AudioDeviceChoice::deviceMissing(const QString &missing)
{
    // An empty name is the default and never falls back.
    const bool microphoneGone = !missing.isEmpty() && missing == m_microphone;
    const bool outputGone = !missing.isEmpty() && missing == m_output;
    if (!microphoneGone && !outputGone)
        return;
    // Taken out of the members, which the name may be one of.
    QString gone;
    if (microphoneGone)
        gone.swap(m_microphone);
    // When both choices hold the same name, say "X", gone takes it from the microphone, the output
    // is just cleared, and deviceGone("X") comes only once.
    if (outputGone) {
        if (gone.isEmpty())
            gone.swap(m_output);
        else
            m_output.clear();
    }
    emit choiceChanged();
    emit deviceGone(gone);
}
