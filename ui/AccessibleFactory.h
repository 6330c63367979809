#pragma once

class QListWidget;

// What a screen reader is told about the widgets Qt does not describe well
// by itself. Installed once per process, before the first window is built;
// each call after the first does nothing.
//  - LevelMeter: a progress bar with the current loudness as its value;
//  - QComboBox (not editable): named by its accessible name or its label
//    (buddy), with the current text as its value, never named by it;
//  - the rows of a list made of widgets (exposeRowWidgets): list items
//    named by their texts, holding their buttons.
class AccessibleFactory
{
public:
    static void install();
    // The list's rows are widgets set on its items (setItemWidget): they
    // become the list's children, each a list item read as its texts.
    static void exposeRowWidgets(QListWidget *list);
};
