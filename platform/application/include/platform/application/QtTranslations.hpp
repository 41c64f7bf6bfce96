#pragma once
// Qt's own texts (a dialog's standard buttons, a text field's context menu) in the user's language:
// Qt's catalogue for a locale, installed on the application for as long as the returned translator
// lives. Debian ships the catalogues in qt6-translations-l10n.

#include <QLocale>
#include <QString>
#include <QTranslator>

#include <memory>

namespace platform::application {

// Qt's own folder of catalogues.
QString qtTranslationsFolder();

// Loads "qtbase" for the locale's languages from folder and installs it on the application; the
// translator removes itself when destroyed. Nothing when no catalogue suits the locale: Qt's texts
// then stay English, and the log says so unless the locale is English anyway.
// REQUIRES: a QCoreApplication exists; main thread.
std::unique_ptr<QTranslator> installQtTranslations(const QLocale& locale,
                                                   const QString& folder = qtTranslationsFolder());

} // namespace platform::application
