// The form scaler: a form and its style sheet grown for a larger screen
// scale, as the windows use them right after building their forms.
#include "FormScaler.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QtTest>

// Qt Test cases for FormScaler. Style sheet rewriting is checked as pure text in and text out. The
// widget cases build a small widget tree, call FormScaler::scale once, and compare each result
// with the built size multiplied by the factor and rounded with qRound.
class TestFormScaler : public QObject
{
    Q_OBJECT

private slots:
    void styleSheet_data();
    void styleSheet();
    void imagesDrawnAtTheirOwnSizeGrow_data();
    void imagesDrawnAtTheirOwnSizeGrow();
    void windowGrowsOnce_data();
    void windowGrowsOnce();
    void handPlacedChildKeepsItsPlace();
    void buttonIconGrows();
};

// Each row gives a sheet, a factor, a FontSizes value and the exact sheet expected. Halves round
// up, as qRound does for positive values: 19px at 1.5 is 28.5, so 29 is expected.
void TestFormScaler::styleSheet_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<float>("factor");
    QTest::addColumn<int>("fonts");
    QTest::addColumn<QString>("expected");
    // The enum values travel through an int column, and styleSheet() casts them back with
    // FormScaler::FontSizes.
    const int keep = FormScaler::KeepFontSizes;
    const int grow = FormScaler::ScaleFontSizes;
    QTest::newRow("margins and heights grow") << "QLabel#a { margin-left: 22px; height: 19px; }" << 1.5f
                                              << keep << "QLabel#a { margin-left: 33px; height: 29px; }";
    // Every px length in a multi-length value is scaled on its own: 8 and 10 at 2.0 become 16 and
    // 20.
    QTest::newRow("several lengths in one value") << "QMenu { padding: 8px 10px 8px 10px; }" << 2.0f << keep
                                                  << "QMenu { padding: 16px 20px 16px 20px; }";
    // The hex colour after the width is not a px length and stays as written.
    QTest::newRow("borders keep their colour") << "QComboBox { border: 1px solid #D8D8D8; }" << 2.0f << keep
                                               << "QComboBox { border: 2px solid #D8D8D8; }";
    // With KeepFontSizes only the font-size length is exempt: 21px stays, while the 7px margin
    // becomes 10.5, rounded to 11.
    QTest::newRow("font sizes the loader grew stay")
        << "QLabel { font-size: 21px; margin-left: 7px; }" << 1.5f << keep
        << "QLabel { font-size: 21px; margin-left: 11px; }";
    // With ScaleFontSizes, 49px × 1.5 = 73.5 becomes 74. The sheet has no selector or braces, so a
    // bare declaration list must be rewritten too.
    QTest::newRow("font sizes grow when asked") << "color:white;font-size: 49px;background:none;" << 1.5f
                                                << grow << "color:white;font-size: 74px;background:none;";
    // Digits in object names, url paths and the unitless border-image slice numbers are left alone
    // even at 2.0.
    QTest::newRow("selectors, pseudo-states and slices stay")
        << "QPushButton#btnMin:hover { border-image: url(:/images/mined.png) 0 4 0 4; }\n"
           "QComboBox::drop-down { border: none; }"
        << 2.0f << keep
        << "QPushButton#btnMin:hover { border-image: url(:/images/mined.png) 0 4 0 4; }\n"
           "QComboBox::drop-down { border: none; }";
    // At 1.0 even the background image url is unchanged, so no grown copy is made when there is
    // nothing to grow.
    QTest::newRow("scale 1.0 changes nothing")
        << "QLabel { margin-left: 22px; background-image: url(:/images/title.png); }" << 1.0f << keep
        << "QLabel { margin-left: 22px; background-image: url(:/images/title.png); }";
}

void TestFormScaler::styleSheet()
{
    QFETCH(QString, sheet);
    QFETCH(float, factor);
    QFETCH(int, fonts);
    QFETCH(QString, expected);
    QCOMPARE(FormScaler::scaleStyleSheet(sheet, factor, FormScaler::FontSizes(fonts)), expected);
}

// Each row names a property that draws its image at the image's own pixel size, so the rewrite is
// expected to point the url at a grown copy.
void TestFormScaler::imagesDrawnAtTheirOwnSizeGrow_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("image");
    QTest::addColumn<float>("factor");
    QTest::newRow("background-image, 2.0") << "background-image"
                                           << ":/images/floatPlay.png" << 2.0f;
    QTest::newRow("background shorthand, 1.5") << "background"
                                               << ":/images/voice.png" << 1.5f;
    QTest::newRow("image, 1.25") << "image"
                                 << ":/images/title.png" << 1.25f;
}

void TestFormScaler::imagesDrawnAtTheirOwnSizeGrow()
{
    QFETCH(QString, property);
    QFETCH(QString, image);
    QFETCH(float, factor);
    // The url is followed by fixed text and a margin, so one regular expression can capture both
    // the new image path and the scaled margin.
    const QString sheet =
        QStringLiteral("QLabel { %1: url(%2) center no-repeat; margin-left: 4px; }").arg(property, image);
    const QString grown = FormScaler::scaleStyleSheet(sheet, factor);
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("url\\(([^)]*)\\) center no-repeat; margin-left: (\\d+)px;"))
            .match(grown);
    QVERIFY2(match.hasMatch(), qPrintable(grown));
    // The margin check is, for example, 4 × 1.25 = 5 and 4 × 1.5 = 6.
    QCOMPARE(match.captured(2), QString::number(qRound(4 * factor)));
    const QImage original(image);
    // QImage loads straight from the captured path, so the rewritten url must name a loadable file
    // or resource. A null image here means nothing exists where the sheet points.
    const QImage copy(match.captured(1));
    QVERIFY2(!copy.isNull(), qPrintable(match.captured(1)));
    // Width and height are each multiplied and rounded on their own, so a 30×15 image at 1.5 is
    // expected as 45×23.
    QCOMPARE(copy.size(), QSize(qRound(original.width() * factor), qRound(original.height() * factor)));
    // The same image at the same scale is made once.
    QCOMPARE(FormScaler::scaleStyleSheet(sheet, factor), grown);
}

void TestFormScaler::windowGrowsOnce_data()
{
    QTest::addColumn<float>("factor");
    QTest::newRow("1.25") << 1.25f;
    QTest::newRow("2.0") << 2.0f;
}

// A window built at 858x600 with a minimum of 800x600, like the main window.
void TestFormScaler::windowGrowsOnce()
{
    QFETCH(float, factor);
    // A window with a minimum size, a layout with margins and spacing, and a child with its own
    // minimum. Every one of these must grow exactly once.
    QWidget window;
    window.setMinimumSize(800, 600);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    auto *frame = new QFrame;
    frame->setMinimumSize(700, 460);
    layout->addWidget(frame);
    // The window is resized after the layout is set up, so its size (858×600) is larger than its
    // minimum when scaling starts.
    window.resize(858, 600);

    FormScaler::scale(&window, factor);
    // Exact products catch any extra scaling: at 1.25, 858 → 1072.5 → 1073 and 600 → 750, and at
    // 2.0 the window must be exactly 1716×1200.
    QCOMPARE(window.size(), QSize(qRound(858 * factor), qRound(600 * factor)));
    QCOMPARE(window.minimumSize(), QSize(qRound(800 * factor), qRound(600 * factor)));
    QCOMPARE(frame->minimumSize(), QSize(qRound(700 * factor), qRound(460 * factor)));
    // At 1.25, margin 8 becomes 10 and spacing 6 becomes 7.5, which rounds to 8.
    QCOMPARE(layout->contentsMargins().left(), qRound(8 * factor));
    QCOMPARE(layout->spacing(), qRound(6 * factor));
}

// The message dialog's title bar places its close button by hand.
void TestFormScaler::handPlacedChildKeepsItsPlace()
{
    QWidget window;
    auto *bar = new QFrame(&window);
    // The bar and the button are placed with setGeometry and no layout, so scale itself has to
    // move and resize them.
    bar->setGeometry(0, 0, 332, 40);
    auto *close = new QPushButton(bar);
    close->setGeometry(287, 5, 30, 30);
    FormScaler::scale(&window, 2.0f);
    // 287,5,30,30 × 2 = 574,10,60,60. The bar becomes 664×80, so the button's right edge at 634
    // still lies inside it, which the next line checks.
    QCOMPARE(close->geometry(), QRect(574, 10, 60, 60));
    QVERIFY(bar->rect().contains(close->geometry()));
}

void TestFormScaler::buttonIconGrows()
{
    QWidget window;
    auto *button = new QPushButton(&window);
    button->setIcon(QIcon(QStringLiteral(":/images/labelIcon1.png")));
    // The icon size is set explicitly before scaling, so the expected 28×28 comes from 14 × 2.0.
    button->setIconSize(QSize(14, 14));
    FormScaler::scale(&window, 2.0f);
    QCOMPARE(button->iconSize(), QSize(28, 28));
    // The icon paints at the grown size, not at its image's own 14x14.
    QCOMPARE(button->icon().actualSize(QSize(28, 28)), QSize(28, 28));
}

QTEST_MAIN(TestFormScaler)
#include "tst_formscaler.moc"
