/*
 * Builds the tray icon's picture and menu and keeps both in step with a recording session. The
 * constructor connects the session's state, saving and elapsed-time signals to redraw. Redraw
 * rebuilds the tool tip, replaces the picture only when the state or the saving flag changed, and
 * enables the menu entries to match. The menu entries and a click on the icon only emit signals
 * for the owner to act on. While no tray is available, a timer retries every few seconds and stops
 * once the icon is shown.
 */
#include "TrayIcon.h"

#include "AppInfo.h"
#include "RecordingSession.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {
// How often a tray is looked for while there is none.
constexpr int kLookForTrayMs = 3000;

// The program's picture with a mark of the state in its lower right quarter:
// a red dot while recording, two bars while paused, an arrow into a tray
// while saving; none when idle.
QIcon stateIcon(RecordState state, bool saving)
{
    const QPixmap base(QStringLiteral(":/images/icon.png"));
    QIcon icon;
    // Each size gets its own pixmap, so the tray can use the one nearest its own size.
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap = base.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The mark fills the lower right 55% of the picture. At 32 px it is the square from 14.4
        // to 32 on both axes.
        const QRectF mark(size * 0.45, size * 0.45, size * 0.55, size * 0.55);
        // Saving is tested before the state, so the saving mark replaces the recording or paused
        // mark.
        if (saving) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0x34, 0x7a, 0xeb));
            painter.drawEllipse(mark);
            painter.setBrush(Qt::white);
            const QPointF c = mark.center();
            // r is a quarter of the mark's width, so the arrow spans half the mark.
            const qreal r = mark.width() / 4;
            const QVector<QPointF> arrow{
                {c.x() - r, c.y() - r / 2}, {c.x() + r, c.y() - r / 2}, {c.x(), c.y() + r}};
            painter.drawPolygon(QPolygonF(arrow));
        } else if (state == Recording) {
            // The white rim grows with the size but is at least 1 px: 2 px at 32.
            painter.setPen(QPen(Qt::white, qMax(1.0, size / 16.0)));
            painter.setBrush(QColor(0xe0, 0x20, 0x20));
            painter.drawEllipse(mark);
        } else if (state == Paused) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xf0, 0xa0, 0x00));
            painter.drawEllipse(mark);
            painter.setBrush(Qt::white);
            // The bars are w wide, from -2w to -w and from w to 2w around the centre. The gap
            // between them is 2w, so the pair stays centred.
            const qreal w = mark.width() / 7;
            const qreal h = mark.height() / 2;
            const QPointF c = mark.center();
            painter.drawRect(QRectF(c.x() - 2 * w, c.y() - h / 2, w, h));
            painter.drawRect(QRectF(c.x() + w, c.y() - h / 2, w, h));
        }
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
} // namespace

TrayIcon::TrayIcon(const RecordingSession *session, QObject *parent) : QObject(parent), m_session(session)
{
    m_menu = new QMenu;
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    m_start = m_menu->addAction(tr("开始录制"), this, &TrayIcon::startRequested);
    m_start->setObjectName(QStringLiteral("trayStart"));
    m_pauseResume = m_menu->addAction(tr("暂停录音"), this, &TrayIcon::pauseResumeRequested);
    m_pauseResume->setObjectName(QStringLiteral("trayPauseResume"));
    m_stop = m_menu->addAction(tr("停止录音"), this, &TrayIcon::stopRequested);
    m_stop->setObjectName(QStringLiteral("trayStop"));
    m_menu->addSeparator();
    QAction *show = m_menu->addAction(tr("显示窗口"), this, &TrayIcon::showWindowRequested);
    show->setObjectName(QStringLiteral("trayShowWindow"));
    QAction *quit = m_menu->addAction(tr("退出"), this, &TrayIcon::quitRequested);
    quit->setObjectName(QStringLiteral("trayQuit"));

    m_icon = new QSystemTrayIcon(this);
    m_icon->setObjectName(QStringLiteral("trayIcon"));
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a single or double click asks for the window; the context menu set above handles
        // the other click.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            emit showWindowRequested();
    });

    connect(session, &RecordingSession::stateChanged, this, &TrayIcon::redraw);
    connect(session, &RecordingSession::savingChanged, this, [this](bool saving) {
        m_saving = saving;
        redraw();
    });
    connect(session, &RecordingSession::elapsedChanged, this, [this](qint64 ms) {
        m_elapsedMs = ms;
        redraw();
    });
    // Drawn once now, so the picture, tip and entries match the session before any signal arrives.
    redraw();

    m_lookForTray = new QTimer(this);
    m_lookForTray->setInterval(kLookForTrayMs);
    connect(m_lookForTray, &QTimer::timeout, this, &TrayIcon::showIfTrayExists);
    showIfTrayExists();
}

TrayIcon::~TrayIcon()
{
    m_icon->hide();
    // The menu was created without a parent, so it is deleted here.
    delete m_menu;
}

bool TrayIcon::isShown() const
{
    return m_icon->isVisible();
}

void TrayIcon::showIfTrayExists()
{
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_lookForTray->stop();
        m_icon->show();
        return;
    }
    // Each failed look restarts the timer, so another look follows kLookForTrayMs later.
    m_lookForTray->start();
}

QString TrayIcon::stateText(RecordState state, bool saving)
{
    // Saving outranks the recording state.
    if (saving)
        return tr("正在保存");
    switch (state) {
    case Recording:
        return tr("正在录音");
    case Paused:
        return tr("已暂停");
    case Idle:
        break;
    }
    return tr("空闲");
}

void TrayIcon::redraw()
{
    const RecordState state = m_session->state();
    // An idle session clears the saving flag and the time, so neither is left over from the last
    // recording.
    if (state == Idle) {
        m_saving = false;
        m_elapsedMs = 0;
    }
    QString tip =
        QCoreApplication::translate("Brevane", kAppTitle) + QLatin1Char('\n') + stateText(state, m_saving);
    if (state != Idle)
        tip += QLatin1Char(' ') + RecordingSession::elapsedText(m_elapsedMs);
    if (tip != m_icon->toolTip())
        m_icon->setToolTip(tip);
    // State and saving make the key, so elapsed-time updates redraw only the tip and never rebuild
    // the pictures.
    const QString key = QStringLiteral("%1/%2").arg(int(state)).arg(m_saving);
    if (m_icon->property("drawn").toString() != key) {
        m_icon->setIcon(stateIcon(state, m_saving));
        m_icon->setProperty("drawn", key);
    }
    // Every recording entry stays disabled while the recording is being saved.
    m_start->setEnabled(state == Idle && !m_saving);
    m_pauseResume->setText(state == Paused ? tr("继续录音") : tr("暂停录音"));
    m_pauseResume->setEnabled(state != Idle && !m_saving);
    m_stop->setEnabled(state != Idle && !m_saving);
}
