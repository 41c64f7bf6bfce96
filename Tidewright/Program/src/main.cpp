// The program's entry: what must come before Qt (the command line's answers, the display check and
// the claim on the display), then the composition root and the event loop.

#include "platform/application/QtTranslations.hpp"
#include "platform/concurrency/MainExecutor.hpp"
#include "platform/instance/DisplayInstance.hpp"
#include "tidewright/app/TidewrightStatusItem.hpp"
#include "tidewright/program/CompositionRoot.hpp"
#include "tidewright/program/ProgramEnvironment.hpp"

#include <QApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QSessionManager>
#include <QTranslator>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(shellLog, "app.corbelthane.tidewright.shell")

using namespace tidewright;

constexpr const char* usageLine = "Usage: tidewright [--help | --version]\n";

const char* const helpText =
    "\n"
    "Moves and resizes the frontmost window on Control+Alt with Left, Right, Up, D, Down\n"
    "or C, and opens the first windows of chosen applications maximized or centred.\n"
    "Without options it runs on the X11 display that DISPLAY names, its panel in the tray.\n"
    "\n"
    "  --help     print this help and end\n"
    "  --version  print the version and end\n"
    "\n"
    "Options that begin with --snapshot- draw one screen from sample data, for screenshots.\n";

// The command line, read once for every question asked of it: a word taken as an option's value is
// never read as an option too, here or by Qt, which scans the arguments for its own.
struct CommandLine {
    // What --help or --version prints, whichever comes first; nothing when neither is given.
    std::optional<std::string> answer;
    // What is wrong with it: the first argument that is none of ours, or a value that is missing or
    // looks like an option. Ours are --help, --version, snapshot mode's (any --snapshot-...,
    // --snapshot-state and --snapshot-locale with the argument after them as their value) and
    // -session with its id. Qt's other options count as wrong: -platform would undo the choice of
    // X11 below.
    std::optional<std::string> error;
    // -session <id>: a session manager restores the program. Qt takes the id from the arguments
    // and registers again under it.
    bool sessionRestart = false;
    // Any --snapshot-... option: snapshot mode draws its fixtures and claims nothing.
    bool snapshot = false;
};

CommandLine readCommandLine(int argc, char** argv) {
    CommandLine line;
    const auto fail = [&](std::string error) {
        if (!line.error) {
            line.error = std::move(error);
        }
    };
    // A value that begins with '-' is refused rather than taken: Qt would read it as an option
    // ("-session -platform x" puts Qt on a platform named "x"), and no id or value of ours has one.
    const auto takeValue = [&](int& i, const std::string& missing) {
        if (i + 1 < argc) {
            ++i;
            if (argv[i][0] == '-') {
                fail(missing);
            }
            return true;
        }
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "--version" || argument == "--help") {
            if (!line.answer) {
                line.answer = argument == "--version" ? std::string("Tidewright " TIDEWRIGHT_VERSION "\n")
                                                      : std::string(usageLine) + helpText;
            }
        } else if (argument == "--snapshot-state" || argument == "--snapshot-locale") {
            line.snapshot = true;
            // Snapshot mode draws its defaults for a value left out at the end.
            takeValue(i, "option '" + std::string(argument) + "' needs a value");
        } else if (argument == "-session") {
            line.sessionRestart = true;
            if (!takeValue(i, "option '-session' needs a session id")) {
                fail("option '-session' needs a session id");
            }
        } else if (argument.starts_with("--snapshot-")) {
            line.snapshot = true;
        } else {
            fail((argument.starts_with("-") ? "unknown option '" : "unexpected argument '") +
                 std::string(argument) + "'");
        }
    }
    return line;
}

// The Qt platform the program runs on: X11's, whatever QT_QPA_PLATFORM names. A Wayland session's
// "wayland" would abort Qt without its plugin, or put our windows in another world than the X11
// layer's. The platforms that need no display stay, for tests. The first entry keeps its options;
// the fallbacks after ';' go.
std::string qtPlatformToUse(std::string_view named) {
    const std::string_view first = named.substr(0, named.find(';'));
    const std::string_view name = first.substr(0, first.find(':'));
    if (name == "xcb" || name == "offscreen" || name == "minimal") {
        return std::string(first);
    }
    return "xcb";
}

// Why Qt's X platform cannot start here; nothing when it can, or when Qt is to use another platform.
std::optional<std::string> missingDisplay(const ProgramEnvironment& environment) {
    if (!environment.qtPlatform.starts_with("xcb")) {
        return std::nullopt;
    }
    if (environment.display.empty()) {
        return "DISPLAY is not set";
    }
    if (!CompositionRoot::displayReachable(environment)) {
        return "cannot open display '" + environment.display + "'";
    }
    return std::nullopt;
}

// Who is the display's one program: this process, or (no owner) another that was just asked for
// its panel. Nothing when there is no display to hold the selection on: the process then runs and
// fails as it would have.
std::optional<platform::DisplayInstance::Claim> claimDisplay(const std::string& display,
                                                             platform::DisplayInstance::WhenHeld whenHeld) {
    try {
        return platform::DisplayInstance::claim(display, "app.corbelthane.tidewright", whenHeld);
    } catch (const std::exception& failure) {
        qCWarning(shellLog, "not checked for another start on this display: %s", failure.what());
        return std::nullopt;
    }
}

} // namespace

int main(int argc, char** argv) {
    // Answered before anything touches the display, the selection or a file.
    const CommandLine commandLine = readCommandLine(argc, argv);
    if (commandLine.answer) {
        std::fputs(commandLine.answer->c_str(), stdout);
        return 0;
    }
    if (commandLine.error) {
        std::fprintf(stderr, "tidewright: %s\n%sRun 'tidewright --help' for what it takes.\n",
                     commandLine.error->c_str(), usageLine);
        return 2;
    }
    // Our debug lines (each grab and release) stay quiet unless QT_LOGGING_RULES asks for them.
    QLoggingCategory::setFilterRules(QStringLiteral("app.corbelthane.tidewright.*.debug=false"));
    // The one read of the environment; the composition root hands each part what it needs of it.
    ProgramEnvironment environment = ProgramEnvironment::read();
    const std::string namedPlatform = environment.qtPlatform;
    std::string platform = qtPlatformToUse(namedPlatform);
    environment.qtPlatform = platform;
    // Without a display Qt would abort with advice of its own; one line says what is missing.
    if (const std::optional<std::string> missing = missingDisplay(environment)) {
        std::fprintf(stderr, "Tidewright needs an X11 display: %s.\n", missing->c_str());
        return 1;
    }
    if (!namedPlatform.empty() && namedPlatform != environment.qtPlatform) {
        qCInfo(shellLog, "Tidewright runs on X11: QT_QPA_PLATFORM=%s is not used", namedPlatform.c_str());
    }
    // Before anything is read or written: a second start only hands over to the first. Snapshot
    // mode draws its fixtures and touches nothing, so it runs beside the program. A session
    // manager's restart beside a running program is nobody asking for the panel: it just ends.
    std::unique_ptr<platform::DisplayInstance> instance;
    if (!commandLine.snapshot) {
        const auto whenHeld = commandLine.sessionRestart ? platform::DisplayInstance::WhenHeld::leaveAlone
                                                         : platform::DisplayInstance::WhenHeld::askToShowPanel;
        if (std::optional<platform::DisplayInstance::Claim> claim = claimDisplay(environment.display, whenHeld)) {
            if (!claim->owner) {
                qCInfo(shellLog, "Tidewright already runs on this display: %s",
                       commandLine.sessionRestart ? "the session's restart leaves it alone"
                                                  : "it was asked to show its panel");
                return 0;
            }
            instance = std::move(claim->owner);
        }
    }
    TidewrightStatusItem::exposePanelToAssistiveTechnology();
    // The window class (WM_CLASS) that the desktop entry's StartupWMClass names, also when the
    // program is started through the `tidewright` link, whose name Qt would take instead.
    QCoreApplication::setApplicationName(QStringLiteral("Tidewright"));
    // Qt takes -platform over QT_QPA_PLATFORM, and the environment stays the session's for the
    // programs we start (the desktop's settings application, say). Qt keeps the arguments.
    std::string platformOption = "-platform";
    std::vector<char*> qtArguments(argv, argv + argc);
    qtArguments.insert(qtArguments.begin() + 1, {platformOption.data(), platform.data()});
    qtArguments.push_back(nullptr);
    int qtArgumentCount = argc + 2;
    QApplication application(qtArgumentCount, qtArguments.data());
    // Qt's own texts (a dialog's standard buttons, a text field's menu) in the user's language, as
    // our own are; removed again before the application goes.
    const std::unique_ptr<QTranslator> qtTexts = platform::application::installQtTranslations(QLocale());
    // The version the panel's caption shows.
    QApplication::setApplicationVersion(QStringLiteral(TIDEWRIGHT_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);
    // Open at login is how the program comes back at the next login, by its own switch. Restored
    // by the session too, it would start twice at login (the later start showing the panel) and
    // come back after the user turned open at login off. The session manager learns the hint at
    // each save, the first right after the program registers: the one moment Qt hands us it.
    QObject::connect(&application, &QGuiApplication::saveStateRequest, [](QSessionManager& manager) {
        manager.setRestartHint(QSessionManager::RestartNever);
        qCDebug(shellLog, "the session manager saves the session: not to be restarted; restart command: %s",
                qPrintable(manager.restartCommand().join(QLatin1Char(' '))));
    });
    platform::MainExecutor main;
    int status = 0;
    {
        CompositionRoot program(main, std::move(environment));
        std::unique_ptr<platform::DisplayInstance::Watch> requests;
        if (instance) {
            instance->onShowPanelRequested = [&program] { program.showPanel(); };
            // A program that takes the selection over is the display's one program from then on;
            // two writing the same defaults and synced folder is what the selection prevents.
            instance->onSelectionLost = [] { QCoreApplication::quit(); };
            requests = instance->watch(main);
        }
        status = QApplication::exec();
        requests.reset();
        program.drain();
    }
    return status;
}
