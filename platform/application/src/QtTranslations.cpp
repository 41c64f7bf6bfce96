/*
 * Finds Qt's catalogue folder and loads the qtbase catalogue for a locale into a translator
 * installed on the application. The translator is returned only when both the load and the install
 * succeed; otherwise the result is null.
 */
#include "platform/application/QtTranslations.hpp"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>

namespace platform::application {

namespace {

Q_LOGGING_CATEGORY(applicationLog, "app.corbelthane.tidewright.application")

} // namespace

QString qtTranslationsFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

std::unique_ptr<QTranslator> installQtTranslations(const QLocale& locale, const QString& folder) {
    auto translator = std::make_unique<QTranslator>();
    // Tries each of the locale's languages in turn: qtbase_de_DE, then qtbase_de.
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder) &&
        QCoreApplication::installTranslator(translator.get())) {
        return translator;
    }
    // C and English locales need no catalogue, since Qt's texts are English already.
    if (locale.language() != QLocale::C && locale.language() != QLocale::English) {
        qCInfo(applicationLog, "Qt's own texts stay English: no catalogue for %s in %s",
               qPrintable(locale.name()), qPrintable(folder));
    }
    return nullptr;
}

} // namespace platform::application
