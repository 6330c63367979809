#pragma once

class QLayout;
class QWidget;

// Grows a form built for 96 dots per inch with the font scale: every finite
// minimum, maximum and fixed size, every layout margin and spacing and every
// spacer of the tree under a widget is multiplied by the factor. Sizes that
// are "no limit" (0 minimum, QWIDGETSIZE_MAX maximum) stay so. Images are
// left to the style sheets.
//
// Call it once, right after the form is set up and before the window is
// shown; a second call would grow the tree again.
class FormScaler
{
public:
    static void scale(QWidget *root, float factor);
    // One length at the factor, rounded to whole pixels.
    static int scaled(int length, float factor);

private:
    static void scaleWidget(QWidget *widget, float factor);
    static void scaleLayout(QLayout *layout, float factor);
};
