// The main window's share of recording: it sends the user's requests to the
// recorder and draws what the recording session reports.
#include "Brevane.h"

#include "AudioSource.h"
#include "FloatWidget.h"
#include "FormScaler.h"
#include "InterruptedRecordings.h"
#include "LevelMeter.h"
#include "NoticeQueue.h"
#include "Platform.h"
#include "QToolTipWidget.h"
#include "Recorder.h"
#include "RecordingSession.h"
#include "UiScale.h"
#include "VoiceList.h"
#include "ui_Brevane.h"

namespace {
// The idle look puts the picture behind an empty, large time; showIdleDisplay scales its font size
// with the window's scale before setting it on the label.
const char kIdleTimeStyle[] =
    "color:white;font-size: 49px;background: url(:/images/voice.png) center no-repeat;";
// While saving, the time label drops the picture and takes a smaller font so that the saving text
// fits.
const char kSavingTimeStyle[] = "color:white;font-size: 20px;background:none;";
} // namespace

// The quality choice becomes the figure that hasRoomFor checks: index 0 gives 128, 1 gives 256,
// and any other index, including -1 for an empty box, gives 320.
int Brevane::selectedBitRate() const
{
    switch (ui->comboBoxQuality->currentIndex()) {
    case 0:
        return 128;
    case 1:
        return 256;
    default:
        return 320;
    }
}

// One action for the start button, F7, F8 and the floating window's start. It pauses a running
// recording, resumes a paused one, and starts from Idle with the source box's current index.
void Brevane::slot_startRecordSound()
{
    switch (m_recorder->state()) {
    case Recording:
        m_recorder->pause();
        break;
    case Paused:
        m_recorder->resume();
        break;
    case Idle:
        startRecordingWithRoom(ui->comboboxVoiceFrom->currentIndex());
        break;
    }
}

// With room on the disk the start is immediate. Otherwise one prompt is made at the first shortage
// and reused, and the latest source is kept for its confirm button.
void Brevane::startRecordingWithRoom(int audioSource)
{
    if (m_recorder->hasRoomFor(selectedBitRate())) {
        m_recorder->start(audioSource);
        return;
    }
    spacePromptSource = audioSource;
    if (!spacePrompt) {
        spacePrompt = new QToolTipWidget(this);
        spacePrompt->setObjectName(QStringLiteral("spacePrompt"));
        spacePrompt->setTipText1(tr("磁盘空间不足"));
        spacePrompt->setBtnOpera1(tr("取消"), true);
        spacePrompt->setBtnOpera2(tr("仍然开始"), true);
        connect(spacePrompt, &QToolTipWidget::signal_opera2, this, [this] {
            // The confirmation can come after a recording has started some other way; starting
            // only from Idle keeps it from starting a second one.
            if (m_recorder->state() == Idle)
                m_recorder->start(spacePromptSource);
        });
    }
    // The folder itself is in the window's save field, under the prompt.
    spacePrompt->setTipText2(tr("保存位置所在的磁盘剩余空间不够录制十分钟，录音可能会因磁盘写满而中断。"),
                             Qt::AlignLeft);
    showPrompt(spacePrompt);
}

// The list comes up, without taking the keyboard, only when recordings were recovered; the notice
// is posted either way.
void Brevane::showRecovery()
{
    if (!m_recorder->recovery()->recovered().isEmpty())
        showCompanion(voiceList, WithoutActivating);
    showNotice(tr("中断的录音"), m_recorder->recovery()->message());
}

void Brevane::slot_EndRecordSound()
{
    m_recorder->stop();
}

// The floating window is told first so that both windows show the same state.
void Brevane::showRecordState(RecordState state)
{
    floatWidget->setPlay(state);
    switch (state) {
    case Recording:
        ui->labelTime->setStyleSheet(QStringLiteral("background:none"));
        ui->btnStart->setStyleSheet(QStringLiteral("border-image:url(:/images/pause.png)"));
        ui->btnStart->setText(tr("暂停录音(F8)"));
        break;
    case Paused:
        ui->btnStart->setStyleSheet(QStringLiteral("border-image:url(:/images/wantPlay.png)"));
        ui->btnStart->setText(tr("继续录音(F7)"));
        // Nothing is measured while paused: the bars start again empty.
        showLevels(m_recorder->session()->meteredSources());
        break;
    case Idle:
        showLevels({});
        showIdleDisplay();
        floatWidget->setStop();
        break;
    }
}

// A report that arrives after the stop would overwrite the empty idle time, so it is dropped.
void Brevane::showElapsed(qint64 ms)
{
    if (m_recorder->state() == Idle)
        return;
    const QString text = RecordingSession::elapsedText(ms);
    floatWidget->setTimeText(text);
    ui->labelTime->setText(text);
}

// Each meter is reset and each bar shown only for its source. For example, {SystemSound,
// Microphone} shows both bars with captions, {Microphone} shows one bar without a caption, and an
// empty list hides the whole frame.
void Brevane::showLevels(const QList<int> &sources)
{
    ui->levelSystem->reset();
    ui->levelMicrophone->reset();
    // Captions only when two bars need telling apart.
    const bool mixed = sources.size() > 1;
    ui->levelSystem->setVisible(sources.contains(SystemSound));
    ui->labelLevelSystem->setVisible(mixed);
    ui->levelMicrophone->setVisible(sources.contains(Microphone));
    ui->labelLevelMicrophone->setVisible(mixed);
    ui->frameLevel->setVisible(!sources.isEmpty());
    floatWidget->showLevels(sources);
    showSilence();
}

// Any source other than Microphone goes to the system bar. A hidden bar means the layout predates
// the first capture, so it is rebuilt from the session's metered sources.
void Brevane::showLevel(int source, double loudness)
{
    LevelMeter *meter = source == Microphone ? ui->levelMicrophone : ui->levelSystem;
    // The sources are known once the first capture runs.
    if (!meter->isVisibleTo(this))
        showLevels(m_recorder->session()->meteredSources());
    meter->setLevel(loudness);
    floatWidget->setLevel(source, loudness);
}

void Brevane::showSilence()
{
    const QString warning = m_recorder->session()->silenceWarning();
    ui->labelSilence->setText(warning);
    floatWidget->setSilenceWarning(warning);
}

// With saving false the buttons come back and nothing is redrawn; the Idle state that follows
// restores the display.
void Brevane::showSaving(bool saving)
{
    // Nothing but the saving goes on: the controls wait for its end.
    ui->btnStart->setEnabled(!saving);
    ui->btnEnd->setEnabled(!saving);
    if (!saving)
        return; // the end of the recording redraws everything
    ui->labelTime->setStyleSheet(
        FormScaler::scaleStyleSheet(QLatin1String(kSavingTimeStyle), uiScale, FormScaler::ScaleFontSizes));
    ui->labelTime->setText(tr("正在保存录音…"));
    floatWidget->setTimeText(tr("正在保存…"));
}

void Brevane::showIdleDisplay()
{
    ui->btnStart->setStyleSheet(QStringLiteral("border-image:url(:/images/noPlay.png)"));
    ui->labelTime->setStyleSheet(
        FormScaler::scaleStyleSheet(QLatin1String(kIdleTimeStyle), uiScale, FormScaler::ScaleFontSizes));
    ui->labelTime->setText(QString());
    ui->btnStart->setText(tr("开始录制(F7)"));
}

// For example, reason "R" with listProblem "X" gives "R\nX". With no outcome title, the list
// problem alone supplies the title. With no title at all, no notice is shown.
void Brevane::recordingFinished(int outcome, const QString &path, const QString &reason,
                                const QString &listProblem)
{
    floatWidget->setTimeText(QStringLiteral("00:00:00"));
    if (!path.isEmpty())
        showCompanion(voiceList, WithoutActivating);
    // The desktop's notification, when one is sent, carries the same title.
    QString title = Recorder::outcomeTitle(outcome);
    QString text = reason;
    // A list that could not be saved is said in the same notice.
    if (!listProblem.isEmpty()) {
        if (title.isEmpty())
            title = tr("录音列表无法保存");
        text = text.isEmpty() ? listProblem : text + QLatin1Char('\n') + listProblem;
    }
    if (!title.isEmpty())
        showNotice(title, text);
}

// Notices go through the queue, so those posted together are shown one after the other rather than
// over each other.
void Brevane::showNotice(const QString &title, const QString &text)
{
    notices->post(title, text);
}
