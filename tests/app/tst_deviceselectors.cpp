// The main window's microphone and output selectors against the test sound
// server: what they list, a device that comes and goes while the window is
// open, and a choice made with real key presses that the next window shows.
#include "AppSettings.h"
#include "AudioTestSupport.h"
#include "BrevaneProbe.h"
#include "Platform.h"
#include "Recorder.h"
#include "TestSupport.h"
#include "WindowManager.h"
#include "XDisplay.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// The window has the keyboard, as a person leaves it after clicking into it.
bool activate(QWidget *window)
{
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    const QString id = QString::number(window->winId());
    XDisplay::xdotool({"windowactivate", "--sync", id});
    window->activateWindow();
    return QTest::qWaitFor([window, id] { return window->isActiveWindow() && XDisplay::focused() == id; },
                           10000);
}
} // namespace

class TestDeviceSelectors : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_appDir;
    std::unique_ptr<WindowManager> m_openbox;

private slots:
    void initTestCase()
    {
        QVERIFY(m_appDir.isValid());
        Platform::setApplicationDirForTesting(m_appDir.path());
        m_openbox = std::make_unique<WindowManager>();
        QVERIFY(m_openbox->isRunning());
    }

    void init() { TestSupport::forgetRememberedChoices(); }

    void cleanupTestCase() { m_openbox.reset(); }

    void listsTheServersDevices()
    {
        Brevane w;
        w.show();
        auto *microphones = child<QComboBox>(w, "comboboxMicrophone");
        auto *outputs = child<QComboBox>(w, "comboboxOutput");
        // The default first, and chosen, before and after the first listing.
        QCOMPARE(microphones->itemText(0), QStringLiteral("系统默认"));
        QCOMPARE(outputs->itemText(0), QStringLiteral("系统默认"));
        QTRY_COMPARE_WITH_TIMEOUT(itemsOf(microphones), (QStringList{"系统默认", "Microphone (USB Audio)"}),
                                  30000);
        QCOMPARE(itemsOf(outputs), (QStringList{"系统默认", "Monitor of Speakers", "Monitor of MicFeed"}));
        QCOMPARE(microphones->currentIndex(), 0);
        QCOMPARE(outputs->currentIndex(), 0);
        // The source selector keeps its three choices.
        QCOMPARE(child<QComboBox>(w, "comboboxVoiceFrom")->count(), 3);

        // A microphone plugged in and pulled out while the window is open.
        const int module =
            EngineTest::addMicrophone(QStringLiteral("deskmic"), QStringLiteral("Desk Microphone"));
        QVERIFY(module >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(itemsOf(microphones).contains(QStringLiteral("Desk Microphone")),
                                 4 * Recorder::DeviceListingMs);
        QVERIFY(EngineTest::unloadModule(module));
        QTRY_VERIFY_WITH_TIMEOUT(!itemsOf(microphones).contains(QStringLiteral("Desk Microphone")),
                                 4 * Recorder::DeviceListingMs);
        QCOMPARE(itemsOf(microphones), (QStringList{"系统默认", "Microphone (USB Audio)"}));
    }

    void choiceByKeysIsRemembered_data()
    {
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("microphone") << "comboboxMicrophone" << QStringList{"Down"}
                                    << QStringLiteral("Microphone (USB Audio)");
        QTest::newRow("output") << "comboboxOutput" << QStringList{"Down", "Down"}
                                << QStringLiteral("Monitor of MicFeed");
        QTest::newRow("back to the default") << "comboboxOutput" << QStringList{"Down", "Up"} << QString();
    }

    void choiceByKeysIsRemembered()
    {
        QFETCH(QString, selector);
        QFETCH(QStringList, keys);
        QFETCH(QString, chosen);
        const QByteArray name = selector.toLatin1();
        {
            Brevane w;
            w.show();
            auto *box = child<QComboBox>(w, name.constData());
            QTRY_VERIFY_WITH_TIMEOUT(box->count() > 1, 30000);
            QVERIFY(activate(&w));
            box->setFocus();
            QTRY_VERIFY(box->hasFocus());
            for (const QString &key : keys)
                XDisplay::key(key);
            const QString shown = chosen.isEmpty() ? QStringLiteral("系统默认") : chosen;
            QTRY_COMPARE(box->currentText(), shown);
            // Kept by name.
            const AppSettings settings;
            QTRY_COMPARE(selector == "comboboxMicrophone" ? settings.microphone() : settings.output(),
                         chosen);
            QVERIFY(w.recorder()->quit());
        }
        // The next window shows it, at once and after its listing.
        Brevane w;
        QSignalSpy listed(engineOf(w), &RecordAudioCore::devicesListed);
        w.show();
        auto *box = child<QComboBox>(w, name.constData());
        QCOMPARE(box->currentText(), chosen.isEmpty() ? QStringLiteral("系统默认") : chosen);
        QVERIFY(listed.wait(30000));
        QCOMPARE(box->currentText(), chosen.isEmpty() ? QStringLiteral("系统默认") : chosen);
        QCOMPARE(box->currentData().toString(), chosen);
        QVERIFY(w.recorder()->quit());
    }
};

QTEST_MAIN(TestDeviceSelectors)
#include "tst_deviceselectors.moc"
