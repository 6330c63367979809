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
    // A copy: the name may be one of the members cleared here.
    const QString name = missing;
    if (name.isEmpty() || (name != m_microphone && name != m_output))
        return;
    if (name == m_microphone)
        m_microphone.clear();
    if (name == m_output)
        m_output.clear();
    emit choiceChanged();
    emit deviceGone(name);
}
