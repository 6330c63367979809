// The program as a screen reader meets it: its windows read through AT-SPI
// on a session bus of the test's own, the way Orca reads them. Each window is
// opened as a person would (keys, and clicks on the places the screen reader
// gives for the controls), and then every control it shows must have a name:
// the main window while it records (with its level meter), the floating
// window, the recordings list with a row, the task dialog with a task, and
// the delete and close questions.
#include "ProgramUnderTest.h"
#include "TestSupport.h"
#include "XDisplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QtTest>

#include <functional>

namespace {

// One window or control as the screen reader reported it.
struct Seen
{
    bool isWindow = false;
    QString window;
    QString role;
    QString name;
    QString description;
    bool hasValue = false;
    double value = 0;
    double minimum = 0;
    double maximum = 0;
    QRect area;
    QString path;
    // The name of the nearest named control or window around it.
    QString parent;
};

using View = QVector<Seen>;

// The screen reader's view of the program's showing windows, read by the
// script beside this test; empty when it could not be read.
View readView(qint64 pid, const QString &busAddress)
{
    QProcess reader;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    reader.setProcessEnvironment(env);
    reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QCoreApplication::applicationDirPath() + QStringLiteral("/screen_reader_view.py"),
                  QString::number(pid)});
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0)
        return {};
    View view;
    const QJsonArray entries = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        Seen seen;
        seen.isWindow = entry.value(QStringLiteral("kind")).toString() == QLatin1String("window");
        seen.window = entry.value(QStringLiteral("window")).toString();
        seen.role = entry.value(QStringLiteral("role")).toString();
        seen.name = entry.value(QStringLiteral("name")).toString();
        seen.description = entry.value(QStringLiteral("description")).toString();
        seen.hasValue = entry.value(QStringLiteral("value")).isDouble();
        seen.value = entry.value(QStringLiteral("value")).toDouble();
        seen.minimum = entry.value(QStringLiteral("minimum")).toDouble();
        seen.maximum = entry.value(QStringLiteral("maximum")).toDouble();
        seen.area = QRect(entry.value(QStringLiteral("x")).toInt(), entry.value(QStringLiteral("y")).toInt(),
                          entry.value(QStringLiteral("width")).toInt(),
                          entry.value(QStringLiteral("height")).toInt());
        seen.path = entry.value(QStringLiteral("path")).toString();
        seen.parent = entry.value(QStringLiteral("parent")).toString();
        view.append(seen);
    }
    return view;
}

const Seen *find(const View &view, const QString &window, const QString &role, const QString &name)
{
    for (const Seen &seen : view) {
        if (seen.window == window && seen.role == role && seen.name == name)
            return &seen;
    }
    return nullptr;
}

bool hasWindow(const View &view, const QString &window)
{
    return std::any_of(view.begin(), view.end(),
                       [&](const Seen &seen) { return seen.isWindow && seen.window == window; });
}

// Every window and control of the view without a name, one per line.
QString unnamed(const View &view)
{
    QStringList lines;
    for (const Seen &seen : view) {
        if (seen.name.trimmed().isEmpty())
            lines << seen.path;
    }
    return lines.join(QLatin1Char('\n'));
}

QString dump(const View &view)
{
    QStringList lines;
    for (const Seen &seen : view)
        lines << seen.path + QStringLiteral(" [") + seen.description + QLatin1Char(']');
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class TestE2EScreenReader : public QObject
{
    Q_OBJECT

private:
    QProcess bus;
    QString busAddress;
    QScopedPointer<ProgramUnderTest> program{new ProgramUnderTest};
    // What the screen reader saw of each window once it was opened, by the
    // window's name.
    QMap<QString, View> seenWith;
    QString recordedFile;

    // Reads the view until it shows what is wanted, for up to 30 s.
    View waitForView(const std::function<bool(const View &)> &wanted)
    {
        View view;
        // A view that never shows it is returned as it was last read.
        (void)QTest::qWaitFor(
            [&] {
                view = readView(program->pid(), busAddress);
                return wanted(view);
            },
            30000);
        return view;
    }

    // Clicks the middle of a control the screen reader found.
    static void click(const Seen *control) { XDisplay::click(control->area.center()); }

    // Fails with every control of the view that has no name.
    static bool everyControlNamed(const View &view)
    {
        const QString missing = unnamed(view);
        if (missing.isEmpty())
            return true;
        qWarning().noquote() << "Without a name:\n" + missing;
        return false;
    }

private slots:
    void initTestCase()
    {
        QProcess probe;
        probe.start(QStringLiteral("/usr/bin/python3"), {"-c", "import pyatspi"});
        QVERIFY2(probe.waitForFinished(30000) && probe.exitCode() == 0,
                 "python3-pyatspi is missing: tools/setup-deps.sh installs it with at-spi2-core");
        // A session bus of the test's own: the accessibility bus and its
        // registry are started on it when the program first asks for them.
        const QString socket = TestSupport::testRoot() + QStringLiteral("/screen-reader-bus");
        bus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        bus.start(QStringLiteral("dbus-daemon"),
                  {"--session", "--nofork", "--nopidfile", "--address=unix:path=" + socket});
        QVERIFY(bus.waitForStarted());
        QTRY_VERIFY(QFileInfo::exists(socket));
        busAddress = QStringLiteral("unix:path=") + socket;

        TestSupport::forgetRememberedChoices();
        program->environment().insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        program->environment().insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
        program->environment().insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"),
                                      QStringLiteral("1"));
        QVERIFY(program->start());
    }

    void cleanupTestCase()
    {
        // The program goes first, then its bus and the accessibility bus started on it.
        program.reset();
        bus.terminate();
        bus.waitForFinished(5000);
    }

    void mainWindowWhileRecording()
    {
        const QString main = QStringLiteral("Quellin(Zelto联运版)");
        XDisplay::press(program->mainWindow(), QStringLiteral("F7"));
        // The meter shows the tone the computer plays as it is measured.
        const View view = waitForView([&](const View &v) {
            const Seen *meter = find(v, main, QStringLiteral("progress bar"), QStringLiteral("系统声音音量"));
            return meter && meter->hasValue && meter->value > meter->minimum;
        });
        const Seen *meter = find(view, main, QStringLiteral("progress bar"), QStringLiteral("系统声音音量"));
        seenWith.insert(main, view);
        QVERIFY2(meter, qPrintable(dump(view)));
        QCOMPARE(meter->minimum, -60.0);
        QCOMPARE(meter->maximum, 0.0);
        QVERIFY2(meter->value > -60 && meter->value <= 0, qPrintable(QString::number(meter->value)));
        QVERIFY(everyControlNamed(view));
    }

    void floatingWindow()
    {
        const QString main = QStringLiteral("Quellin(Zelto联运版)");
        const View before = readView(program->pid(), busAddress);
        const Seen *yes = find(before, main, QStringLiteral("radio button"), QStringLiteral("是"));
        QVERIFY2(yes, qPrintable(dump(before)));
        click(yes);
        const QString floating = QStringLiteral("录音悬浮框");
        const View view = waitForView([&](const View &v) { return hasWindow(v, floating); });
        seenWith.insert(floating, view);
        QVERIFY2(hasWindow(view, floating), qPrintable(dump(view)));
        QVERIFY(everyControlNamed(view));
    }

    void recordingsListWithARow()
    {
        XDisplay::press(program->mainWindow(), QStringLiteral("F9"));
        QTRY_COMPARE_WITH_TIMEOUT(program->catalogue().size(), 1, 30000);
        recordedFile = program->catalogue().first().toObject().value(QStringLiteral("fileName")).toString();
        const QString list = QStringLiteral("录音列表");
        const View view = waitForView([&](const View &v) {
            return std::any_of(v.begin(), v.end(), [&](const Seen &seen) {
                return seen.window == list && seen.role == QLatin1String("list item");
            });
        });
        seenWith.insert(list, view);
        QVERIFY2(hasWindow(view, list), qPrintable(dump(view)));
        QVERIFY(everyControlNamed(view));
    }

    void taskDialogWithATask()
    {
        const QString main = QStringLiteral("Quellin(Zelto联运版)");
        const QString dialog = QStringLiteral("定时录制");
        const View before = readView(program->pid(), busAddress);
        const Seen *open = find(before, main, QStringLiteral("push button"), dialog);
        QVERIFY2(open, qPrintable(dump(before)));
        click(open);
        const View empty = waitForView([&](const View &v) { return hasWindow(v, dialog); });
        const Seen *taskName = find(empty, dialog, QStringLiteral("text"), QStringLiteral("任务名称"));
        QVERIFY2(taskName, qPrintable(dump(empty)));

        // A task far ahead: it waits, whatever the day the test runs.
        click(taskName);
        XDisplay::key(QStringLiteral("ctrl+a"));
        XDisplay::type(QStringLiteral("a11y"));
        for (const char *typed : {"20990601", "100000", "20990601", "110000"}) {
            XDisplay::key(QStringLiteral("Tab"));
            XDisplay::type(QString::fromLatin1(typed));
        }
        const Seen *create = find(empty, dialog, QStringLiteral("push button"), QStringLiteral("创建"));
        QVERIFY2(create, qPrintable(dump(empty)));
        click(create);
        const View view = waitForView([&](const View &v) {
            return std::any_of(v.begin(), v.end(), [&](const Seen &seen) {
                return seen.window == dialog && seen.role == QLatin1String("list item") &&
                       seen.name.contains(QLatin1String("a11y"));
            });
        });
        QVERIFY2(std::any_of(view.begin(), view.end(),
                             [](const Seen &seen) { return seen.role == QLatin1String("list item"); }),
                 qPrintable(dump(view)));
        seenWith.insert(dialog, view);
        QVERIFY(everyControlNamed(view));
    }

    // A question is read as its heading (the window's name) and its message
    // (its description), and all its buttons have names. Opened by the
    // button a person presses, after closing the windows that would cover
    // it; Esc answers it, changing nothing.
    void promptsAreRead_data()
    {
        QTest::addColumn<QStringList>("closeFirst");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("message");
        QTest::newRow("delete question")
            << QStringList{QStringLiteral("定时录制")} << QStringLiteral("录音列表") << QStringLiteral("删除")
            << QStringLiteral("删除录音") << QStringLiteral("%file");
        // The task dialog covers the list, the list the main window's close
        // button. A task lies ahead (the one typed above): closing asks first.
        QTest::newRow("close question")
            << QStringList{QStringLiteral("录音列表")} << QStringLiteral("Quellin(Zelto联运版)")
            << QStringLiteral("关闭") << QStringLiteral("您是否要关闭软件？")
            << QStringLiteral("定时录音任务会保留，软件再次运行时继续执行；软件关闭期间不会录音。");
    }

    void promptsAreRead()
    {
        QFETCH(QStringList, closeFirst);
        QFETCH(QString, window);
        QFETCH(QString, button);
        QFETCH(QString, heading);
        QFETCH(QString, message);
        message.replace(QStringLiteral("%file"), recordedFile);
        const QString closeName = QStringLiteral("关闭");
        for (const QString &covering : qAsConst(closeFirst)) {
            const View view = readView(program->pid(), busAddress);
            const Seen *close = find(view, covering, QStringLiteral("push button"), closeName);
            QVERIFY2(close, qPrintable(dump(view)));
            click(close);
            QVERIFY(!hasWindow(
                waitForView([&](const View &v) { return !v.isEmpty() && !hasWindow(v, covering); }),
                covering));
        }
        const View before = readView(program->pid(), busAddress);
        const Seen *opener = find(before, window, QStringLiteral("push button"), button);
        QVERIFY2(opener, qPrintable(dump(before)));
        click(opener);
        const auto asks = [&](const View &v) {
            return std::any_of(v.begin(), v.end(), [&](const Seen &seen) {
                return seen.isWindow && seen.role == QLatin1String("dialog") && seen.window == heading &&
                       seen.description.contains(message);
            });
        };
        const View view = waitForView(asks);
        QVERIFY2(asks(view), qPrintable(dump(view)));
        QVERIFY(everyControlNamed(view));
        QVERIFY2(find(view, heading, QStringLiteral("push button"), closeName), qPrintable(dump(view)));

        XDisplay::key(QStringLiteral("Escape"));
        QVERIFY(!asks(waitForView([&](const View &v) { return !v.isEmpty() && !asks(v); })));
        QVERIFY(program->isRunning());
        QCOMPARE(program->catalogue().size(), 1);
    }

    // What the controls are called, as each window was seen above.
    void controlsCarryTheirNames_data()
    {
        QTest::addColumn<QString>("seenAt");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("name");
        const QString main = QStringLiteral("Quellin(Zelto联运版)");
        const QString button = QStringLiteral("push button");
        const QString combo = QStringLiteral("combo box");
        // Buttons that show only an image are named after what they do.
        QTest::newRow("main headset") << main << button << QStringLiteral("联系客服");
        QTest::newRow("main help") << main << button << QStringLiteral("帮助");
        QTest::newRow("main minimise") << main << button << QStringLiteral("最小化");
        QTest::newRow("main close") << main << button << QStringLiteral("关闭");
        // Combo boxes are named by their labels, not by their values.
        QTest::newRow("main format") << main << combo << QStringLiteral("格式选项");
        QTest::newRow("main source") << main << combo << QStringLiteral("声音来源");
        QTest::newRow("main quality") << main << combo << QStringLiteral("录音质量");
        QTest::newRow("main microphone") << main << combo << QStringLiteral("麦克风");
        QTest::newRow("main output") << main << combo << QStringLiteral("输出");
        const QString floating = QStringLiteral("录音悬浮框");
        QTest::newRow("floating pause") << floating << button << QStringLiteral("暂停录制");
        QTest::newRow("floating stop") << floating << button << QStringLiteral("结束录制");
        QTest::newRow("floating meter")
            << floating << QStringLiteral("progress bar") << QStringLiteral("系统声音音量");
        const QString list = QStringLiteral("录音列表");
        QTest::newRow("list close") << list << button << QStringLiteral("关闭");
        QTest::newRow("list itself") << list << QStringLiteral("list") << QStringLiteral("录音列表");
        QTest::newRow("row play") << list << button << QStringLiteral("播放");
        QTest::newRow("row folder") << list << button << QStringLiteral("打开所在文件夹");
        QTest::newRow("row delete") << list << button << QStringLiteral("删除");
        const QString dialog = QStringLiteral("定时录制");
        QTest::newRow("task close") << dialog << button << QStringLiteral("关闭");
        QTest::newRow("task name editor") << dialog << QStringLiteral("text") << QStringLiteral("任务名称");
        QTest::newRow("task start day")
            << dialog << QStringLiteral("spin button") << QStringLiteral("开始日期");
        QTest::newRow("task start time")
            << dialog << QStringLiteral("spin button") << QStringLiteral("开始时间");
        QTest::newRow("task stop day")
            << dialog << QStringLiteral("spin button") << QStringLiteral("停止日期");
        QTest::newRow("task stop time")
            << dialog << QStringLiteral("spin button") << QStringLiteral("停止时间");
        QTest::newRow("task list") << dialog << QStringLiteral("list") << QStringLiteral("任务列表");
        QTest::newRow("task row edit") << dialog << button << QStringLiteral("编辑");
        QTest::newRow("task row delete") << dialog << button << QStringLiteral("删除任务");
    }

    void controlsCarryTheirNames()
    {
        QFETCH(QString, seenAt);
        QFETCH(QString, role);
        QFETCH(QString, name);
        QVERIFY2(seenWith.contains(seenAt), "the window was not opened");
        const View view = seenWith.value(seenAt);
        QVERIFY2(find(view, seenAt, role, name), qPrintable(dump(view)));
    }

    // A row of a list is read as its texts, and its buttons belong to it.
    void rowsReadAsTheirTexts_data()
    {
        QTest::addColumn<QString>("seenAt");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("recording") << QStringLiteral("录音列表") << QStringList{QStringLiteral("%file")}
                                   << QStringList{QStringLiteral("播放"), QStringLiteral("打开所在文件夹"),
                                                  QStringLiteral("删除")};
        QTest::newRow("task") << QStringLiteral("定时录制")
                              << QStringList{QStringLiteral("a11y"), QStringLiteral("2099-6-1 10:00:00"),
                                             QStringLiteral("2099-6-1 11:00:00"), QStringLiteral("等待")}
                              << QStringList{QStringLiteral("编辑"), QStringLiteral("删除任务")};
    }

    void rowsReadAsTheirTexts()
    {
        QFETCH(QString, seenAt);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, buttons);
        texts.replaceInStrings(QStringLiteral("%file"), recordedFile);
        QVERIFY2(seenWith.contains(seenAt), "the window was not opened");
        const View view = seenWith.value(seenAt);
        const Seen *row = nullptr;
        for (const Seen &seen : view) {
            if (seen.window == seenAt && seen.role == QLatin1String("list item"))
                row = &seen;
        }
        QVERIFY2(row, qPrintable(dump(view)));
        for (const QString &text : qAsConst(texts))
            QVERIFY2(row->name.contains(text), qPrintable(row->name));
        for (const QString &button : qAsConst(buttons)) {
            const Seen *control = find(view, seenAt, QStringLiteral("push button"), button);
            QVERIFY2(control, qPrintable(dump(view)));
            QCOMPARE(control->parent, row->name);
        }
    }
};

QTEST_MAIN(TestE2EScreenReader)
#include "tst_e2escreenreader.moc"
