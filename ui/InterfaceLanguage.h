#pragma once

#include <QString>
#include <QStringList>

class QProcessEnvironment;

// The language of the program's texts. The texts are written in Chinese in
// the sources; English comes from the program's translation
// "quellin_en.qm". Qt draws some texts itself (the folder chooser, the
// calendar pop-up of the date editors, the context menu of text fields,
// standard buttons): they are English in Qt's sources, Chinese through Qt's
// own translation "qtbase_zh_CN.qm", so they follow the program's language.
//
// The user's choice is kept as a word: empty to follow the system, "zh" for
// Chinese, "en" for English.
class InterfaceLanguage
{
public:
    enum Language { Chinese, English };

    // The language the environment asks for: the first of LANGUAGE (its first
    // entry), LC_ALL, LC_MESSAGES and LANG that is set and not empty; Chinese
    // for any "zh" locale, English for any other or none.
    static Language ofEnvironment(const QProcessEnvironment &env);

    // The language of a kept choice ("zh", "en", or anything else to follow env).
    static Language chosen(const QString &choice, const QProcessEnvironment &env);

    // Installs the texts of language on the application, in place of those
    // installed before, and makes its locale the default one (month and day
    // names, number formats). Windows made afterwards show that language.
    // Returns false when a translation it needs was not found in dirs (the
    // texts then stay as written in the sources).
    static bool apply(Language language, const QStringList &dirs = searchDirs());

    // The language last applied; Chinese before any.
    static Language current();

    // "translations" beside the program first (so that a copied program
    // folder brings its own), then Qt's translations folder.
    static QStringList searchDirs();
};
