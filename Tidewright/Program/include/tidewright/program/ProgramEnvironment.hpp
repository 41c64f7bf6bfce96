#pragma once
// What the program reads of its environment, once, before Qt starts: the display, the XDG folders,
// the synced folder, the search path, the desktop and the message locale. The composition root
// hands each part what it needs of it; nothing below the root reads the environment.

#include <QString>
#include <QStringList>

#include <optional>
#include <string>

#include "platform/xdg/BaseDirectories.hpp"
#include "platform/xdg/DesktopEntryIndex.hpp"

namespace tidewright {

struct ProgramEnvironment {
    // DISPLAY; empty when unset (the X11 stand-ins then read it as the default display).
    std::string display;
    // QT_QPA_PLATFORM as the session sets it, empty when unset; main() puts the platform the
    // program runs on in its place.
    std::string qtPlatform;
    platform::xdg::BaseDirectoryVariables xdgVariables;
    platform::xdg::BaseDirectories xdg;
    // The synced folder the user names (TIDEWRIGHT_SYNC_FOLDER), if any.
    std::optional<std::string> syncFolder;
    // PATH, or the usual folders when it is unset or empty.
    QStringList searchPath;
    // XDG_CURRENT_DESKTOP.
    QString currentDesktop;
    // LC_ALL, else LC_MESSAGES, else LANG.
    QString messageLocale;

    // The process's environment. Needs no QCoreApplication.
    static ProgramEnvironment read();

    // How the desktop entries are read: the XDG data folders, the message locale, the search path.
    platform::xdg::IndexSettings desktopEntries() const;
    // The XDG configuration folders (XDG_CONFIG_DIRS, or its default), as the Qt side takes them.
    QStringList configFolders() const;
};

} // namespace tidewright
