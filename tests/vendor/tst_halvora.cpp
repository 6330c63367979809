// The vendor library as the program uses it: links by key (built-in pages and
// links.json beside the library), the about box, the update notice, the
// recommendation strip, and calls in any order.
// The update check asks a tiny HTTP server of the test's own.

#include "Halvora.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using OpenLinkFunction = void (*)(const QString &, const QString &);

// A solid-colour pixmap. Its centre colour tells which source the about box used: blue for the
// image file, red for the window icon.
QPixmap filled(const QColor &color, int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(color);
    return pixmap;
}

// Integer halving picks the centre pixel: a 64×32 image is sampled at (32,16).
QColor centreColour(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// What a modal about box showed before it was closed with its button.
struct AboutBoxSeen
{
    // shown is set only once a modal widget was found. closedByButton starts true and is cleared
    // only when the fallback close had to act.
    bool shown = false;
    bool closedByButton = true;
    QStringList texts;
    QPixmap image;
};

// Runs `show` (which is expected to block in a modal dialog) and lets
// `onShown` look at the dialog once it is up. Polls by count, not by clock.
void whileModal(const std::function<void()> &show, const std::function<void(QWidget *)> &onShown)
{
    // The timer is started before show() is called, so its timeouts are delivered from inside the
    // modal event loop that show() runs.
    QTimer poll;
    poll.setInterval(10);
    int tries = 0;
    // poll and tries are captured by reference. They live until whileModal returns, which happens
    // only after show() returns.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            // After 1000 timeouts with no modal widget the polling stops for good. onShown is then
            // never called, and the caller sees shown == false.
            if (++tries > 1000)
                poll.stop();
            return;
        }
        // Polling stops before onShown runs, so onShown is called once even if it spins the event
        // loop itself.
        poll.stop();
        onShown(modal);
    });
    poll.start();
    show();
}

// Collects the texts of the visible labels and a pixmap from the box, then clicks its button. The
// returned value is filled in only by the time helper.showAboutBox() has returned.
AboutBoxSeen showAboutBox(HalvoraHelper &helper)
{
    AboutBoxSeen seen;
    whileModal([&] { helper.showAboutBox(); },
               [&](QWidget *modal) {
                   seen.shown = true;
                   const auto labels = modal->findChildren<QLabel *>();
                   for (QLabel *label : labels) {
                       // Hidden labels are skipped, so texts the box does not show are not
                       // counted.
                       if (!label->isVisible())
                           continue;
                       if (!label->text().isEmpty())
                           seen.texts << label->text();
                       // This overload returns the pixmap by value, and a null pixmap means the
                       // label shows none.
                       const QPixmap pixmap = label->pixmap(Qt::ReturnByValue);
                       // When several labels carry a pixmap, the last one visited is kept.
                       if (!pixmap.isNull())
                           seen.image = pixmap;
                   }
                   // The first QPushButton found is taken as the box's closing button.
                   QPushButton *button = modal->findChild<QPushButton *>();
                   if (button)
                       QTest::mouseClick(button, Qt::LeftButton);
                   // A box the button did not close is closed here, so that the test fails instead of
                   // hanging.
                   QTimer::singleShot(0, modal, [modal, &seen] {
                       if (modal->isVisible()) {
                           seen.closedByButton = false;
                           modal->close();
                       }
                   });
               });
    return seen;
}

// Visible top-level QMessageBox windows. The update-check tests count them, and cleanup closes
// them.
QList<QMessageBox *> visibleMessageBoxes()
{
    QList<QMessageBox *> boxes;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
            boxes << box;
    }
    return boxes;
}
} // namespace

// Qt Test cases for the vendor library. initTestCase routes every URL scheme the library opens to
// recordUrl, so m_opened collects what would have been opened. It also loads a second copy of the
// library from a temporary program folder. cleanup resets the per-row state after each row.
class TestHalvora : public QObject
{
    Q_OBJECT

public slots:
    // Public slot so that QDesktopServices::setUrlHandler can invoke it by its name.
    void recordUrl(const QUrl &url) { m_opened << url; }

private slots:
    void initTestCase();
    void cleanup();

    void callsInAnyOrderAreHarmless();
    void builtInPages_data();
    void builtInPages();
    void pagesBesideCopiedLibrary_data();
    void pagesBesideCopiedLibrary();
    void aboutBox_data();
    void aboutBox();
    void aboutBoxSurvivesItsWindowClosing();
    void updateCheck_data();
    void updateCheck();
    void recommendationStrip_data();
    void recommendationStrip();

private:
    QList<QUrl> m_opened;
    // Inside the test environment's own folder, which is removed even after a crash.
    QTemporaryDir m_temp{qEnvironmentVariable("QUELLIN_TEST_ROOT", QDir::tempPath()) + "/halvora-XXXXXX"};
    // Temporary folder holding the copied library, with its html pages in a halvora subfolder
    // beside it.
    QString m_copyDir;
    // The same exported function, resolved in the copied library. It is compared with
    // halvoraOpenLink to show the copy is a separate instance.
    OpenLinkFunction m_copiedOpenLink = nullptr;
};

void TestHalvora::initTestCase()
{
    // Nothing may reach a real browser or mail program.
    for (const char *scheme : {"file", "http", "https", "mailto", "quellin-help"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "recordUrl");
    QVERIFY(m_temp.isValid());

    // A copy of the program folder's library and pages, loaded a second time
    // from its new place: it must find its pages there, not where it was built.
    Dl_info linked{};
    // dladdr on the linked function reports the library file holding it and the symbol's exact
    // name. The name must be present because dlsym on the copy looks it up by that name.
    QVERIFY(dladdr(reinterpret_cast<void *>(&halvoraOpenLink), &linked) != 0);
    QVERIFY(linked.dli_sname);
    const QString linkedFile = QFile::decodeName(linked.dli_fname);
    // Confirms that the library linked into the test is the one in the program folder, before that
    // file is copied.
    QCOMPARE(QFileInfo(linkedFile).canonicalPath(),
             QDir(QStringLiteral(QUELLIN_PROGRAM_DIR)).canonicalPath());

    m_copyDir = m_temp.filePath(QStringLiteral("copied program"));
    QVERIFY(QDir().mkpath(m_copyDir + "/halvora"));
    const QString copiedLibrary = m_copyDir + "/" + QFileInfo(linkedFile).fileName();
    QVERIFY(QFile::copy(linkedFile, copiedLibrary));
    const QDir pages(QStringLiteral(QUELLIN_PROGRAM_DIR "/halvora"));
    // Only the *.html pages are copied. links.json is written or removed per row in
    // pagesBesideCopiedLibrary.
    for (const QString &page : pages.entryList({"*.html"}, QDir::Files))
        QVERIFY(QFile::copy(pages.filePath(page), m_copyDir + "/halvora/" + page));

    // RTLD_NOW resolves all symbols at load time, and RTLD_LOCAL keeps the copy's symbols out of
    // the global lookup the linked library uses.
    void *handle = dlopen(QFile::encodeName(copiedLibrary).constData(), RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(handle, dlerror());
    m_copiedOpenLink = reinterpret_cast<OpenLinkFunction>(dlsym(handle, linked.dli_sname));
    QVERIFY(m_copiedOpenLink);
    // dlopen can hand back an already loaded library, so a different function address shows the
    // copy really is its own instance.
    QVERIFY(m_copiedOpenLink != &halvoraOpenLink);
}

// Runs after each row. It also flushes deferred deletes, so boxes that were closed and scheduled
// for deletion are gone before the next row counts boxes.
void TestHalvora::cleanup()
{
    m_opened.clear();
    QCoreApplication::setApplicationVersion(QString());
    for (QMessageBox *box : visibleMessageBoxes())
        box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Nothing is checked until the about box at the end. The calls must simply return, and the library
// must still work afterwards.
void TestHalvora::callsInAnyOrderAreHarmless()
{
    QWidget window;
    HalvoraHelper helper(&window);

    // Before init.
    halvoraRelease();
    halvoraStopHttp();
    halvoraStartHttp(3);
    halvoraSetAppTitle(QStringLiteral("early"));
    helper.showRecommendations(nullptr);

    // Twice of everything, and a release with the HTTP client still running.
    halvoraInit();
    halvoraInit();
    halvoraStartHttp(3);
    halvoraStartHttp(0);
    halvoraStopHttp();
    halvoraStopHttp();
    // A negative argument to halvoraStartHttp, after the client has already been stopped twice.
    halvoraStartHttp(-1);
    halvoraRelease();
    halvoraRelease();

    // After release, then the life the program gives it.
    halvoraSetAboutImage(QStringLiteral(":/Images/icon.png"));
    halvoraStopHttp();
    helper.checkForUpdates(false);
    halvoraInit();
    halvoraStartHttp(3);
    halvoraSetAppTitle(QStringLiteral("Quellin(Zelto联运版)"));
    // The about box must show the title set after the last init.
    const AboutBoxSeen seen = showAboutBox(helper);
    QVERIFY(seen.shown);
    QVERIFY(seen.texts.contains(QStringLiteral("Quellin(Zelto联运版)")));
    halvoraStopHttp();
    halvoraRelease();
    // The test ends with the library initialised again, which is the state the test functions
    // after it use.
    halvoraInit();
}

// Each row sets the default locale, opens a key, and names the page file expected and words that
// must appear in its raw HTML.
void TestHalvora::builtInPages_data()
{
    // The program's language reaches the library as the default locale.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("mustMention");

    const QString zh = QStringLiteral("zh_CN");
    const QString en = QStringLiteral("en_US");
    // The words are matched as substrings of the HTML source, so a phrase split by markup would
    // not match.
    QTest::newRow("tutorial") << zh << "tutorial"
                              << "tutorial.html"
                              << QStringList{"仅系统声音", "仅麦克风声音", "全部", "开始录制", "暂停",
                                             "结束录制", "F7", "F8", "F9", "ZeltoAudioRecord", "时_分_秒.mp3",
                                             "录音列表", "更改目录", "定时录制", "打开悬浮",
                                             // The program's own texts, as the user meets them.
                                             "全局快捷键（F7/F8/F9）", "没有检测到声音，请检查声音来源",
                                             "中断的录音", "录音所在的文件夹", "当前已是最新版本",
                                             "无法检查更新", "界面语言"};
    QTest::newRow("home") << zh << "home"
                          << "home.html" << QStringList{"Quellin"};
    QTest::newRow("customer service") << zh << "chatwithus"
                                      << "chatwithus.html" << QStringList{"客服", "log.txt"};
    // An unknown key and an empty key must open nothing at all.
    QTest::newRow("unknown key") << zh << "weather" << QString() << QStringList();
    QTest::newRow("empty key") << zh << "" << QString() << QStringList();
    // In English, the program's English texts; file names stay as they are.
    QTest::newRow("English tutorial") << en << "tutorial"
                                      << "tutorial.en.html"
                                      << QStringList{"System sound",
                                                     "Microphone",
                                                     "Both",
                                                     "Record (F7)",
                                                     "Pause (F8)",
                                                     "Resume (F7)",
                                                     "Stop (F9)",
                                                     "ZeltoAudioRecord",
                                                     "hh_mm_ss.mp3",
                                                     "Recordings",
                                                     "Change",
                                                     "Open folder",
                                                     "Scheduled",
                                                     "Floating:",
                                                     "System-wide keys (F7/F8/F9)",
                                                     "No sound detected; please check the source",
                                                     "Interrupted recordings",
                                                     "This is the latest version",
                                                     "Cannot check for updates",
                                                     "未完成的录音",
                                                     "Language"};
    QTest::newRow("English home") << en << "home"
                                  << "home.en.html" << QStringList{"Quellin"};
    QTest::newRow("English customer service") << en << "chatwithus"
                                              << "chatwithus.en.html" << QStringList{"support", "log.txt"};
}

void TestHalvora::builtInPages()
{
    QFETCH(QString, locale);
    QFETCH(QString, key);
    QFETCH(QString, page);
    QFETCH(QStringList, mustMention);

    const QLocale before;
    // The default locale is changed only around this call and restored right after it, so the rows
    // do not affect one another.
    QLocale::setDefault(QLocale(locale));
    // extra is empty but not null, and the check below still expects a URL with no query.
    halvoraOpenLink(key, QString(""));
    QLocale::setDefault(before);

    if (page.isEmpty()) {
        // value(0) returns an empty QUrl on an empty list, so the failure message can always be
        // built.
        QVERIFY2(m_opened.isEmpty(), qPrintable(m_opened.value(0).toString()));
        return;
    }
    QCOMPARE(m_opened.size(), 1);
    const QUrl url = m_opened.first();
    QVERIFY(url.isLocalFile());
    QVERIFY(!url.hasQuery());
    const QDir pages(QStringLiteral(QUELLIN_PROGRAM_DIR "/halvora"));
    // Resolved canonical paths are compared, so different spellings of the same file match.
    QCOMPARE(QFileInfo(url.toLocalFile()).canonicalFilePath(),
             QFileInfo(pages.filePath(page)).canonicalFilePath());

    QFile file(url.toLocalFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    for (const QString &word : mustMention)
        QVERIFY2(html.contains(word), qPrintable(page + " does not mention " + word));
    // The pages work without a network and link only to each other.
    QVERIFY(!html.contains(QLatin1String("http://")) && !html.contains(QLatin1String("https://")));
    // The capture stops at a quote or a '#'. "page.html#top" is checked as page.html, and "#top"
    // yields no match because at least one character is needed.
    const QRegularExpression href(QStringLiteral("href=\"([^\"#]+)"));
    for (auto match = href.globalMatch(html); match.hasNext();) {
        const QString target = match.next().captured(1);
        QVERIFY2(pages.exists(target), qPrintable(page + " links to missing " + target));
    }
}

void TestHalvora::pagesBesideCopiedLibrary_data()
{
    QTest::addColumn<QByteArray>("config"); // content of halvora/links.json; null: no file
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("opened"); // "@" stands for the copied folder; empty: nothing opened

    // Moves only the home key to a page under custom/. The other keys must keep their built-in
    // pages.
    const QByteArray homeMoved = R"({"home": "custom/home.html"})";
    QTest::newRow("built-in page of the copy") << QByteArray() << "tutorial"
                                               << ""
                                               << "@/halvora/tutorial.html";
    // A non-empty extra is appended as the URL query: "from=menu" gives
    // ...tutorial.html?from=menu.
    QTest::newRow("extra becomes the query") << QByteArray() << "tutorial"
                                             << "from=menu"
                                             << "@/halvora/tutorial.html?from=menu";
    QTest::newRow("relative override") << homeMoved << "home"
                                       << ""
                                       << "@/halvora/custom/home.html";
    QTest::newRow("other keys keep built-in pages") << homeMoved << "chatwithus"
                                                    << ""
                                                    << "@/halvora/chatwithus.html";
    // A value that is not a page path is opened as a URL, and its scheme handler records it.
    QTest::newRow("URL override") << QByteArray(R"({"chatwithus": "quellin-help:chat"})") << "chatwithus"
                                  << ""
                                  << "quellin-help:chat";
    QTest::newRow("added key") << QByteArray(R"({"faq": "custom/home.html"})") << "faq"
                               << ""
                               << "@/halvora/custom/home.html";
    // An empty value turns the key off instead of falling back to the built-in page.
    QTest::newRow("empty page disables the key") << QByteArray(R"({"home": ""})") << "home"
                                                 << ""
                                                 << "";
    // An override naming a file that does not exist opens nothing. It does not fall back to the
    // built-in page.
    QTest::newRow("page file missing") << QByteArray(R"({"home": "gone.html"})") << "home"
                                       << ""
                                       << "";
    // The JSON lacks its closing brace. The whole file is ignored and the built-in pages apply.
    QTest::newRow("broken file: built-in pages") << QByteArray(R"({"home": "custom/home.html")") << "home"
                                                 << ""
                                                 << "@/halvora/home.html";
    QTest::newRow("not an object: built-in pages") << QByteArray(R"(["custom/home.html"])") << "home"
                                                   << ""
                                                   << "@/halvora/home.html";
    // A non-string value is ignored for that key, and the built-in page is used.
    QTest::newRow("non-string page ignored") << QByteArray(R"({"home": 5})") << "home"
                                             << ""
                                             << "@/halvora/home.html";
}

void TestHalvora::pagesBesideCopiedLibrary()
{
    QFETCH(QByteArray, config);
    QFETCH(QString, key);
    QFETCH(QString, extra);
    QFETCH(QString, opened);

    // Every row recreates an empty custom/home.html, so the overrides that point there name an
    // existing file.
    const QString pageDir = m_copyDir + "/halvora";
    QVERIFY(QDir().mkpath(pageDir + "/custom"));
    QFile customHome(pageDir + "/custom/home.html");
    QVERIFY(customHome.open(QIODevice::WriteOnly));
    customHome.close();
    QFile configFile(pageDir + "/links.json");
    // A null config means no file, so a links.json left by an earlier row is removed.
    if (config.isNull()) {
        QVERIFY(!configFile.exists() || configFile.remove());
    } else {
        QVERIFY(configFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        configFile.write(config);
        configFile.close();
    }

    // The copy's own function is called, so it must find its pages beside its own file.
    m_copiedOpenLink(key, extra);

    if (opened.isEmpty()) {
        QVERIFY2(m_opened.isEmpty(), qPrintable(m_opened.value(0).toString()));
        return;
    }
    QCOMPARE(m_opened.size(), 1);
    // "@" becomes the copy folder's file URL, and the result is parsed with QUrl, so both sides
    // are compared as URLs.
    opened.replace(QLatin1String("@"), QUrl::fromLocalFile(m_copyDir).toString());
    QCOMPARE(m_opened.first(), QUrl(opened));

    // The library the program links is not affected by the copy's file.
    m_opened.clear();
    // The linked library reads only its own folder, so a home override written for the copy must
    // not reach it.
    halvoraOpenLink(QStringLiteral("home"), QString());
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(QFileInfo(m_opened.first().toLocalFile()).canonicalFilePath(),
             QFileInfo(QStringLiteral(QUELLIN_PROGRAM_DIR "/halvora/home.html")).canonicalFilePath());
}

void TestHalvora::aboutBox_data()
{
    QTest::addColumn<QString>("appVersion");
    QTest::addColumn<QString>("imagePath"); // "@" stands for a 200×100 blue image file
    QTest::addColumn<bool>("windowIcon");   // the window has a red icon
    QTest::addColumn<QString>("version");
    QTest::addColumn<QColor>("image"); // invalid: no image shown

    // The image path does not exist, so the red window icon is shown instead. The running version,
    // 3.1.4, must appear.
    QTest::newRow("missing image: window icon") << "3.1.4"
                                                << ":/images/none.png" << true << "3.1.4" << QColor(Qt::red);
    // With no application version the box shows 2.0.0.3. With no image and no window icon, no
    // pixmap is shown.
    QTest::newRow("no version, no image, no icon") << ""
                                                   << ":/Images/none.png" << false << "2.0.0.3" << QColor();
    // Resource paths are case-sensitive; the program hands over ":/Images/icon.png".
    const QColor iconCentre =
        centreColour(QPixmap(QStringLiteral(":/images/icon.png"))
                         .scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    QTest::newRow("resource path in other letter case")
        << "3.1.4"
        << ":/Images/icon.png" << true << "3.1.4" << iconCentre;
    // A 200×100 blue file scaled to fit 64×64 becomes 64×32, and its centre is still blue.
    QTest::newRow("image file, scaled") << ""
                                        << "@" << true << "2.0.0.3" << QColor(Qt::blue);
}

void TestHalvora::aboutBox()
{
    QFETCH(QString, appVersion);
    QFETCH(QString, imagePath);
    QFETCH(bool, windowIcon);
    QFETCH(QString, version);
    QFETCH(QColor, image);

    // "@" is replaced by a freshly written blue image file in the temporary folder.
    if (imagePath == QLatin1String("@")) {
        imagePath = m_temp.filePath(QStringLiteral("about.png"));
        QVERIFY(filled(Qt::blue, 200, 100).save(imagePath));
    }
    // cleanup resets the application version, so an empty version here means none was set.
    QCoreApplication::setApplicationVersion(appVersion);
    halvoraSetAppTitle(QStringLiteral("Quellin(Zelto联运版)"));
    halvoraSetAboutImage(imagePath);
    QWidget window;
    if (windowIcon)
        window.setWindowIcon(QIcon(filled(Qt::red, 32, 32)));
    HalvoraHelper helper(&window);

    // Shown twice: nothing is left over from the first box.
    for (int round = 0; round < 2; ++round) {
        const AboutBoxSeen seen = showAboutBox(helper);
        QVERIFY(seen.shown);
        QVERIFY(seen.closedByButton);
        QVERIFY2(seen.texts.contains(QStringLiteral("Quellin(Zelto联运版)")),
                 qPrintable(seen.texts.join('|')));
        // filter counts texts that contain the version as a substring. Exactly one must match.
        QVERIFY2(seen.texts.filter(version).size() == 1, qPrintable(seen.texts.join('|')));
        if (!image.isValid()) {
            QVERIFY(seen.image.isNull());
            continue;
        }
        QVERIFY(!seen.image.isNull());
        QCOMPARE(centreColour(seen.image), image);
        QVERIFY(seen.image.width() <= 64 && seen.image.height() <= 64);
    }
    // Both rounds closed their boxes, so no modal widget may remain.
    QVERIFY(!QApplication::activeModalWidget());
}

void TestHalvora::aboutBoxSurvivesItsWindowClosing()
{
    // The window is created on the heap because it is deleted from inside the box's modal loop.
    auto *window = new QWidget;
    QPointer<QWidget> windowGuard(window);
    auto *helper = new HalvoraHelper(window);
    bool shown = false;
    // helper is captured by value, since it is freed along with the window while the call is still
    // running.
    whileModal([helper] { helper->showAboutBox(); },
               [&](QWidget *) {
                   shown = true;
                   delete window; // takes the helper and the box with it
               });
    // whileModal returns only after showAboutBox has returned, so reaching here means the modal
    // loop ended after its window was deleted.
    QVERIFY(shown);
    QVERIFY(windowGuard.isNull());
    QVERIFY(!QApplication::activeModalWidget());
}

void TestHalvora::updateCheck_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<QString>("appVersion");
    // Texts the box must show; none: no box at all.
    QTest::addColumn<QStringList>("shown");

    const QStringList couldNot{QStringLiteral("无法检查更新")};
    // An empty address sets the variable to an empty string. Asked for interactively, the check
    // reports that it could not check.
    QTest::newRow("no address") << "" << QByteArray() << true << "" << couldNot;
    // The server listens only to obtain a free port and is closed before the check, so the
    // connection is refused.
    QTest::newRow("closed port") << "closed port" << QByteArray() << true << "" << couldNot;
    // The server accepts the connection but never replies, so only the library's own time limit
    // ends the check.
    QTest::newRow("no answer in time") << "silent server" << QByteArray() << true << "" << couldNot;
    QTest::newRow("answer without a version")
        << "server" << QByteArray("<html><body>Not here</body></html>") << true << "" << couldNot;
    // With no application version the running version is 2.0.0.3. Comparing part by part, 2=2,
    // 0=0, then 1>0, so 2.0.1 is newer.
    QTest::newRow("newer version") << "server" << QByteArray("2.0.1\n") << true << ""
                                   << QStringList{"发现新版本 2.0.1", "2.0.0.3"};
    // Parts compare as numbers, not as text (10 > 9). Only the first line counts, without its
    // \r\n.
    QTest::newRow("newer version by its fourth part")
        << "server" << QByteArray("2.0.0.10\r\nfixes\n") << true << "2.0.0.9"
        << QStringList{"发现新版本 2.0.0.10", "2.0.0.9"};
    QTest::newRow("same version") << "server" << QByteArray("2.0.0.3") << true << ""
                                  << QStringList{"当前已是最新版本", "2.0.0.3"};
    // The first part decides: 1 < 2, so the running 2.0 is the latest.
    QTest::newRow("older version") << "server" << QByteArray("1.9.9.9\n") << true << "2.0"
                                   << QStringList{"当前已是最新版本", "2.0"};
    // The address is a plain file path, not a URL, and the file's contents are read as the answer.
    QTest::newRow("address as a file path")
        << "file" << QByteArray("3.0\n") << true << "" << QStringList{"发现新版本 3.0"};
    // Outside an interactive check, only a newer version produces a box.
    QTest::newRow("in the background, nothing new: silent")
        << "server" << QByteArray("2.0.0.3") << false << "" << QStringList();
    QTest::newRow("in the background, no address: silent")
        << "" << QByteArray() << false << "" << QStringList();
    QTest::newRow("in the background, a newer version is told")
        << "server" << QByteArray("2.1") << false << "" << QStringList{"发现新版本 2.1"};

    // Versions past any machine integer compare by their digits.
    QTest::newRow("a part beyond 64 bits is newer")
        << "server" << QByteArray("99999999999999999999.0\n") << true << "2.0.0.3"
        << QStringList{"发现新版本 99999999999999999999.0"};
    // 18446744073709551616 is 2^64, one above the largest unsigned 64-bit value. The running
    // version is one higher still, so compared by digits it wins.
    QTest::newRow("parts beyond 64 bits, the running one bigger")
        << "server" << QByteArray("18446744073709551616.0\n") << true << "18446744073709551617.0"
        << QStringList{"当前已是最新版本"};
    // Leading zeros are dropped in each part, so this equals 2.0.0.3.
    QTest::newRow("leading zeros do not count")
        << "server" << QByteArray("0002.00.0.0003\n") << true << "2.0.0.3" << QStringList{"当前已是最新版本"};

    // Answers that never end: the first line is taken as soon as it is
    // there; one that never ends its first line is told for what it is.
    QTest::newRow("endless answer after its first line")
        << "endless server" << QByteArray("2.1\n") << true << "" << QStringList{"发现新版本 2.1"};
    // The endless server repeats "2" with no newline, so the first line never ends. The check must
    // stop and report the line as too long.
    QTest::newRow("endless first line")
        << "endless server" << QByteArray("2") << true << "" << QStringList{"无法检查更新", "太长"};
    // One MiB of '9' with no newline is the file-path form of an overlong first line.
    QTest::newRow("a file far longer than any version")
        << "file" << QByteArray(1 << 20, '9') << true << "" << QStringList{"无法检查更新", "太长"};
    // The stalling server sends "2." with no length and keeps the connection open, so the answer
    // never completes. The report must differ from the silent row's.
    QTest::newRow("an answer that stops halfway") << "stalling server" << QByteArray("2.") << true << ""
                                                  << QStringList{"无法检查更新", "没有收到完整的回答"};
    QTest::newRow("silence is told as silence")
        << "silent server" << QByteArray() << true << "" << QStringList{"无法检查更新", "5 秒内没有应答"};
    // A pipe nobody writes to: opening it waits for ever, the window does not.
    QTest::newRow("a pipe as the address")
        << "fifo" << QByteArray() << true << "" << QStringList{"无法检查更新", "5 秒内没有应答"};
}

void TestHalvora::updateCheck()
{
    QFETCH(QString, address);
    QFETCH(QByteArray, answer);
    QFETCH(bool, interactive);
    QFETCH(QString, appVersion);
    QFETCH(QStringList, shown);

    // A tiny HTTP server: answers every request with `answer`, or (silent)
    // takes the connection and never says a word.
    QTcpServer server;
    // Accepted sockets are kept open here. Sockets from nextPendingConnection are children of the
    // server, so they go with it.
    QList<QTcpSocket *> held;
    int requests = 0;
    qint64 sent = 0; // by the endless server
    // Listening on port 0 of localhost picks a free port, which is read back on the next line.
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const quint16 port = server.serverPort();
    connect(&server, &QTcpServer::newConnection, &server, [&] {
        // Drains every pending connection, and each one counts as a request.
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            ++requests;
            held << socket;
            // A silent connection gets no handlers, so it stays open and unanswered.
            if (address == QLatin1String("silent server"))
                continue;
            if (address == QLatin1String("endless server") || address == QLatin1String("stalling server")) {
                // Without a length: `answer`, then (endless) the same bytes
                // again and again as fast as they are taken, or (stalling)
                // nothing more while the connection stays open.
                const bool endless = address == QLatin1String("endless server");
                connect(socket, &QTcpSocket::readyRead, socket, [socket, answer, endless, &sent] {
                    // Answers only once a read chunk contains the blank line that ends the request
                    // headers.
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    // The answer has no Content-Length and says Connection: close, so its body
                    // ends only when the server closes, which these servers never do.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n");
                    socket->write(answer);
                    if (!endless)
                        return;
                    // The answer is repeated into a chunk of about 64 KiB: "2" gives 65536 copies,
                    // and "2.1\n" gives 16384 copies, exactly 64 KiB.
                    const QByteArray more = answer.repeated(64 * 1024 / answer.size());
                    connect(socket, &QTcpSocket::bytesWritten, socket, [socket, more, &sent](qint64 written) {
                        sent += written;
                        // Another chunk is queued whenever less than one remains unsent, so the
                        // server sends as fast as the client takes the data.
                        if (socket->bytesToWrite() < more.size())
                            socket->write(more);
                    });
                    socket->write(more);
                });
                continue;
            }
            connect(socket, &QTcpSocket::readyRead, socket, [socket, answer] {
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n");
                // The normal server states the exact body length and disconnects after writing it.
                socket->write("Content-Length: " + QByteArray::number(answer.size()) + "\r\n\r\n" + answer);
                socket->disconnectFromHost();
            });
        }
    });
    QString url;
    if (address == QLatin1String("closed port")) {
        // Closing after reading the port leaves a port nothing listens on.
        server.close();
        url = QStringLiteral("http://127.0.0.1:%1/latest.txt").arg(port);
    } else if (address == QLatin1String("fifo")) {
        url = m_temp.filePath(QStringLiteral("latest.fifo"));
        QFile::remove(url);
        // Any old pipe is removed first because mkfifo fails on an existing path. The pipe's mode
        // is 0600.
        QCOMPARE(::mkfifo(QFile::encodeName(url).constData(), 0600), 0);
    } else if (address == QLatin1String("file")) {
        QFile file(m_temp.filePath(QStringLiteral("latest version.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(answer);
        // The path is passed as it is, not as a file: URL. The QFile closes at the end of this
        // block, before the check reads it.
        url = file.fileName();
    } else if (!address.isEmpty()) {
        url = QStringLiteral("http://127.0.0.1:%1/quellin/latest.txt").arg(port);
    }
    // The library reads the update address from this variable, and each path below unsets it
    // before returning.
    qputenv("HALVORA_UPDATE_URL", url.toUtf8());

    QCoreApplication::setApplicationVersion(appVersion);
    QWidget window;
    HalvoraHelper helper(&window);
    helper.checkForUpdates(interactive);
    // The check runs in the background: the call returns before any answer,
    // and the window's events go on being handled meanwhile.
    QVERIFY(visibleMessageBoxes().isEmpty());
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, &ticker, [&ticks] { ++ticks; });
    // The ticker counts event-loop turns every 50 ms, so more than 20 ticks means the window kept
    // handling events for over a second during the check.
    ticker.start(50);

    // The time limit, and room for a loaded machine.
    const int limit = 5000 + 10000;
    if (shown.isEmpty()) {
        // Give the check time to end (the server saw it), then look.
        QVERIFY(QTest::qWaitFor([&] { return requests > 0 || address.isEmpty(); }, limit));
        QTest::qWait(300);
        QVERIFY(visibleMessageBoxes().isEmpty());
        qunsetenv("HALVORA_UPDATE_URL");
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(visibleMessageBoxes().size(), 1, limit);
    qunsetenv("HALVORA_UPDATE_URL");
    QMessageBox *box = visibleMessageBoxes().first();
    // The box belongs to the window the helper was given.
    QCOMPARE(box->parentWidget(), &window);
    for (const QString &text : shown)
        QVERIFY2(box->text().contains(text), qPrintable(box->text()));
    if (address == QLatin1String("silent server")) {
        // Exactly one request: the silent server is not asked again.
        QCOMPARE(requests, 1);
        QVERIFY2(ticks > 20, qPrintable(QString::number(ticks)));
    }
    if (address == QLatin1String("fifo")) {
        // The window's events went on being handled while the pipe held the
        // reader; a writer that comes late is not heard, and lets the reader go.
        QVERIFY2(ticks > 20, qPrintable(QString::number(ticks)));
        // A non-blocking write-only open of a FIFO succeeds only while some process has it open
        // for reading. Success shows the library's reader is still waiting on the pipe.
        const int writer = ::open(QFile::encodeName(url).constData(), O_WRONLY | O_NONBLOCK);
        QVERIFY(writer >= 0);
        QCOMPARE(::write(writer, "9.9\n", 4), qint64(4));
        ::close(writer);
        QTest::qWait(300);
        // The late "9.9" answer must not produce a second box.
        QCOMPARE(visibleMessageBoxes().size(), 1);
    }
    if (address == QLatin1String("endless server")) {
        // Taken is what the first line needed, not what the server could send.
        QTest::qWait(300);
        // Bounds what the endless server managed to send, showing the reader stopped once it had
        // the first line.
        QVERIFY2(sent < 64 * 1024 * 1024, qPrintable(QString::number(sent)));
    }

    // The box goes with its button.
    QPointer<QMessageBox> first = box;
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
}

void TestHalvora::recommendationStrip_data()
{
    QTest::addColumn<bool>("hostHasLayout");

    QTest::newRow("bare host") << false;
    QTest::newRow("host with a layout and a child") << true;
}

void TestHalvora::recommendationStrip()
{
    QFETCH(bool, hostHasLayout);

    QWidget window;
    auto *host = new QWidget(&window);
    QLabel *existing = nullptr;
    if (hostHasLayout) {
        auto *layout = new QVBoxLayout(host);
        existing = new QLabel(QStringLiteral("existing"), host);
        layout->addWidget(existing);
    }
    HalvoraHelper helper(&window);
    // The second call must not add a second strip.
    helper.showRecommendations(host);
    helper.showRecommendations(host);

    // Direct child labels of the host, minus the one the test added itself, are the library's
    // strips.
    QList<QLabel *> strips = host->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    strips.removeAll(existing);
    QCOMPARE(strips.size(), 1);
    QVERIFY(!strips.first()->text().isEmpty());
    QVERIFY(host->layout());
    QVERIFY(host->layout()->indexOf(strips.first()) >= 0);
    // A bare host ends up with a layout holding only the strip. A host with a layout keeps its own
    // label beside the strip.
    QCOMPARE(host->layout()->count(), hostHasLayout ? 2 : 1);
}

QTEST_MAIN(TestHalvora)
#include "tst_halvora.moc"
