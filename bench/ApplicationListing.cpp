// Lists the applications of this machine's XDG folders as the workspace sees them: the bundle
// identifier each gets, its name, and where its icon comes from, so a person can check them at a
// glance. Icons are looked up as the program looks them up: on the X display that DISPLAY names,
// and offscreen only when there is none. Then prints how long one scan of the folders takes
// (median of 20), the work a folder change costs off the main thread.
//
//   ApplicationListing [data folder...]   (default: $XDG_DATA_HOME and $XDG_DATA_DIRS, as the program
//                                          reads them)

#include <QGuiApplication>
#include <QIcon>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/workspace/ApplicationIcon.hpp"
#include "platform/workspace/BundleIdentifier.hpp"
#include "platform/workspace/LocalizedStandardCompare.hpp"
#include "platform/x11/XcbConnection.hpp"
#include "platform/xdg/DesktopEntry.hpp"
#include "platform/xdg/DesktopEntryIndex.hpp"
#include "tidewright/program/ProgramEnvironment.hpp"

namespace {

const char* sourceName(platform::IconChoice::Source source) {
    switch (source) {
    case platform::IconChoice::Source::file:
        return "file";
    case platform::IconChoice::Source::theme:
        return "theme";
    case platform::IconChoice::Source::generic:
        return "generic";
    }
    return "?";
}

bool displayReachable(const std::string& display) {
    try {
        platform::x11::XcbConnection::open(display, platform::x11::Clock::now() + std::chrono::seconds(5));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Why the current desktop hides the entry, as the keys that do it; nothing when it shows it.
QString desktopFlags(const platform::xdg::DesktopEntry& entry, const QString& currentDesktop) {
    if (platform::xdg::shownInDesktop(entry, currentDesktop)) {
        return {};
    }
    QString flags;
    if (entry.onlyShowIn) {
        flags += QStringLiteral(" OnlyShowIn=") + entry.onlyShowIn->join(u';');
    }
    if (!entry.notShowIn.isEmpty()) {
        flags += QStringLiteral(" NotShowIn=") + entry.notShowIn.join(u';');
    }
    return flags;
}

} // namespace

int main(int argc, char** argv) {
    // The folders, locale and search path as the program reads them from the environment.
    const tidewright::ProgramEnvironment environment = tidewright::ProgramEnvironment::read();
    // Qt's icon theme comes from its platform: the program's is the X display's, and offscreen
    // there is no desktop theme at all. Offscreen only when there is no display to use.
    const bool onDisplay = !environment.display.empty() && displayReachable(environment.display);
    if (!onDisplay) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else if (!environment.qtPlatform.empty() && !environment.qtPlatform.starts_with("xcb")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QGuiApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();

    platform::xdg::IndexSettings settings = environment.desktopEntries();
    if (!arguments.isEmpty()) {
        settings.dataFolders = arguments;
    }
    const platform::IconFolders iconFolders = platform::IconFolders::of(
        settings.dataFolders, QString::fromStdString(environment.xdgVariables.home));
    platform::useIconFolders(iconFolders);
    const auto snapshot = platform::xdg::DesktopEntrySnapshot::scan(settings);

    std::vector<const platform::xdg::DesktopEntry*> entries;
    for (const auto& entry : snapshot.entries()) {
        entries.push_back(&entry);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) {
        return platform::localizedStandardCompare(a->name, b->name) < 0;
    });

    std::printf("platform: %s%s\n", qPrintable(QGuiApplication::platformName()),
                onDisplay ? "" : " (no display)");
    std::printf("icon theme: %s (fallback %s)\n", qPrintable(QIcon::themeName()),
                qPrintable(QIcon::fallbackThemeName()));
    std::printf("theme folders: %s\n", qPrintable(iconFolders.themes.join(QLatin1Char(':'))));
    std::printf("pixmaps folders: %s\n", qPrintable(iconFolders.pixmaps.join(QLatin1Char(':'))));
    std::printf("desktop: %s\n\n", environment.currentDesktop.isEmpty()
                                       ? "(XDG_CURRENT_DESKTOP unset)"
                                       : qPrintable(environment.currentDesktop));
    std::printf("%-48s %-28s %-8s %s\n", "bundle identifier", "name", "icon", "from (flags)");
    for (const auto* entry : entries) {
        auto id = platform::bundleIdentifierForDesktopId(entry->id.toStdString());
        const auto icon = platform::applicationIconChoice(entry->icon, entry->id);
        QString flags;
        if (entry->noDisplay) {
            flags += QStringLiteral(" NoDisplay");
        }
        flags += desktopFlags(*entry, environment.currentDesktop);
        if (entry->tryExecMissing) {
            flags += QStringLiteral(" TryExec-missing");
        }
        std::printf("%-48s %-28s %-8s %s%s\n", id ? id->rawValue().c_str() : "(none)",
                    qPrintable(entry->name), sourceName(icon.source), qPrintable(icon.detail),
                    qPrintable(flags));
    }

    std::vector<double> milliseconds;
    for (int round = 0; round < 20; ++round) {
        const auto start = std::chrono::steady_clock::now();
        const auto again = platform::xdg::DesktopEntrySnapshot::scan(settings);
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (again.entries().size() != snapshot.entries().size()) {
            std::printf("the folders changed while measuring\n");
        }
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    std::printf("\n%zu entries in %lld folders; one scan: median %.2f ms, max %.2f ms (20 runs)\n",
                snapshot.entries().size(), static_cast<long long>(snapshot.folders().size()),
                milliseconds[milliseconds.size() / 2], milliseconds.back());
    return 0;
}
