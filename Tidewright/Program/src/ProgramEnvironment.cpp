/*
 * Reads the process environment once into a ProgramEnvironment: display, Qt platform, XDG base
 * directories, synced folder, search path, desktop name and message locale. It also turns the XDG
 * folders into Qt string lists for desktop-entry indexing and config lookup. Unset variables
 * become empty strings, except the synced folder, which stays an empty optional.
 */
#include "tidewright/program/ProgramEnvironment.hpp"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/cloud/CloudFolderLocation.hpp"

namespace tidewright {

namespace {

// Keeps unset (nullopt) apart from set but empty (an empty string).
std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// An unset or empty variable takes the fallback, and empty entries are dropped: "/usr/bin::/bin:"
// gives /usr/bin and /bin.
QStringList variableList(const char* name, const QString& fallback) {
    const std::optional<std::string> value = variable(name);
    const QString text = value && !value->empty() ? QString::fromStdString(*value) : fallback;
    return text.split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

QStringList folderNames(const std::vector<std::filesystem::path>& folders) {
    QStringList names;
    for (const std::filesystem::path& folder : folders) {
        names.append(QString::fromStdString(folder.string()));
    }
    return names;
}

} // namespace

ProgramEnvironment ProgramEnvironment::read() {
    ProgramEnvironment e;
    e.display = variable("DISPLAY").value_or(std::string());
    e.qtPlatform = variable("QT_QPA_PLATFORM").value_or(std::string());
    e.xdgVariables = platform::xdg::BaseDirectoryVariables::fromEnvironment();
    // Derived from the variables read just before, so this order must stay.
    e.xdg = platform::xdg::baseDirectories(e.xdgVariables);
    e.syncFolder = variable(std::string(platform::cloudFolderVariable).c_str());
    e.searchPath = variableList("PATH", QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
    e.currentDesktop = QString::fromStdString(variable("XDG_CURRENT_DESKTOP").value_or(std::string()));
    // LC_ALL wins over LC_MESSAGES, which wins over LANG. value_or skips only unset variables, so
    // an LC_ALL set to an empty string still wins and gives an empty locale.
    e.messageLocale = QString::fromStdString(
        variable("LC_ALL").value_or(variable("LC_MESSAGES").value_or(variable("LANG").value_or(""))));
    return e;
}

platform::xdg::IndexSettings ProgramEnvironment::desktopEntries() const {
    return platform::xdg::IndexSettings{folderNames(xdg.dataFolders()), messageLocale, searchPath};
}

QStringList ProgramEnvironment::configFolders() const {
    return folderNames(xdg.configDirs);
}

} // namespace tidewright
