#pragma once

#include <QString>

class QLayout;
class QWidget;

// Grows a form built for 96 dots per inch with the font scale: every finite
// minimum, maximum and fixed size, every layout margin and spacing and every
// spacer of the tree under a widget is multiplied by the factor. Sizes that
// are "no limit" (0 minimum, QWIDGETSIZE_MAX maximum) stay so. Widgets placed
// by hand (no layout) move to the scaled place; button icons grow with their
// icon size. Other images are left to the style sheets.
//
// Call it once, right after the form is set up and before the window is
// shown; a second call would grow the tree again.
class FormScaler
{
public:
    static void scale(QWidget *root, float factor);
    // One length at the factor, rounded to whole pixels.
    static int scaled(int length, float factor);

    enum FontSizes {
        // Font sizes stay as written: sheets loaded through
        // loadScaledStyleSheet have theirs grown already.
        KeepFontSizes,
        // Font sizes grow like every other length.
        ScaleFontSizes,
    };
    // The style sheet with every length written in pixels (margins, paddings,
    // borders, radii, widths, heights) multiplied by the factor, so that it
    // fits a scaled form. Lengths in other units and image slices stay.
    // Images that are drawn at their own size (background, image) are
    // replaced by copies grown by the factor; border images stretch anyway.
    static QString scaleStyleSheet(const QString &sheet, float factor, FontSizes fonts = KeepFontSizes);

    // A copy of the image at path grown by the factor, as a file that style
    // sheets can name; the path itself when no copy can be made.
    static QString scaledImage(const QString &path, float factor);

private:
    static void scaleWidget(QWidget *widget, float factor);
    static void scaleLayout(QLayout *layout, float factor);
};
