/*
 * Chooses the interface language, from a kept choice or from the locale environment, and swaps the
 * application's translators to match. Chinese needs Qt's catalogue and English the program's,
 * because each side's texts are written in the other language. apply removes every translator it
 * installed before and installs at most one. The translators are owned by a list at file level, so
 * the next apply can remove them, and the language applied is remembered for current.
 */
#include "InterfaceLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QProcessEnvironment>
#include <QTranslator>

#include <memory>
#include <vector>

namespace {
const char kQtChinese[] = "qtbase_zh_CN";
const char kProgramEnglish[] = "quellin_en";

InterfaceLanguage::Language g_current = InterfaceLanguage::Chinese;
std::vector<std::unique_ptr<QTranslator>> g_installed;

// Tries each folder in order and installs the first catalogue that loads. The translator is kept
// in g_installed only when installing succeeds; otherwise it is deleted on return.
bool installFirstFound(const char *catalogue, const QStringList &dirs)
{
    auto translator = std::make_unique<QTranslator>();
    for (const QString &dir : dirs) {
        if (translator->load(QLatin1String(catalogue), dir)) {
            if (!QCoreApplication::installTranslator(translator.get()))
                return false;
            g_installed.push_back(std::move(translator));
            return true;
        }
    }
    return false;
}
} // namespace

QStringList InterfaceLanguage::searchDirs()
{
    return {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
            QLibraryInfo::location(QLibraryInfo::TranslationsPath)};
}

InterfaceLanguage::Language InterfaceLanguage::ofEnvironment(const QProcessEnvironment &env)
{
    // The first variable that is set decides, even when it names another language: LANGUAGE=de:zh
    // with LANG=zh_CN gives English.
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        // LANGUAGE lists languages by preference, separated by colons.
        const QString value = env.value(QLatin1String(name)).section(QLatin1Char(':'), 0, 0).trimmed();
        if (value.isEmpty())
            continue;
        const bool chinese = value == QLatin1String("zh") || value.startsWith(QLatin1String("zh_")) ||
                             value.startsWith(QLatin1String("zh.")) ||
                             value.startsWith(QLatin1String("zh@")) || value.startsWith(QLatin1String("zh-"));
        return chinese ? Chinese : English;
    }
    return English;
}

InterfaceLanguage::Language InterfaceLanguage::chosen(const QString &choice, const QProcessEnvironment &env)
{
    if (choice == QLatin1String("zh"))
        return Chinese;
    if (choice == QLatin1String("en"))
        return English;
    return ofEnvironment(env);
}

bool InterfaceLanguage::apply(Language language, const QStringList &dirs)
{
    // Each translator is removed from the application before the list deletes it, so Qt holds none
    // that is deleted.
    for (const auto &translator : g_installed)
        QCoreApplication::removeTranslator(translator.get());
    g_installed.clear();
    g_current = language;
    if (language == Chinese) {
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        // The program's own texts are Chinese as written.
        return installFirstFound(kQtChinese, dirs);
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Qt's own texts are English as written.
    return installFirstFound(kProgramEnglish, dirs);
}

InterfaceLanguage::Language InterfaceLanguage::current()
{
    return g_current;
}
