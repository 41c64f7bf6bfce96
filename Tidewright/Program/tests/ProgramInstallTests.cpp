// The program as a user or a packager installs it: `cmake --install` under a prefix given at
// install time, and staged under DESTDIR; the theme icons it installs against the icon it draws;
// and what it and scripts/run answer without a display.

#include "corbel/ui/AppIcon.hpp"
#include "corbel/ui/QtWorkarounds.hpp"
#include "corbel/ui/testing/GoldenImages.hpp"
#include "platform/xdg/DesktopEntry.hpp"
#include "platform/xdg/DesktopEntryFile.hpp"
#include "platform/xdg/ExecLine.hpp"
#include "tidewright/presentation/TidewrightBrand.hpp"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tidewright {
namespace {

namespace fs = std::filesystem;
using namespace Qt::Literals::StringLiterals;

const QString iconName = u"app.corbelthane.tidewright"_s;
// The theme's usual sizes, each an "<n>x<n>/apps" folder of the hicolor theme.
constexpr int iconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

struct Finished {
    int exitCode = -1; // -1 when it did not end normally in time
    QByteArray out;
    QByteArray err;
};

Finished run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
             const QString& folder = {}) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    Finished finished;
    if (process.waitForFinished(240'000) && process.exitStatus() == QProcess::NormalExit) {
        finished.exitCode = process.exitCode();
    } else {
        process.kill();
        process.waitForFinished();
    }
    finished.out = process.readAllStandardOutput();
    finished.err = process.readAllStandardError();
    return finished;
}

fs::path path(const QString& text) {
    return fs::path(text.toStdString());
}

bool inside(const fs::path& file, const fs::path& folder) {
    const std::string f = file.lexically_normal().string();
    const std::string d = folder.lexically_normal().string() + "/";
    return f.starts_with(d);
}

// Every file and link under a folder (folders themselves left out), as absolute paths.
std::set<std::string> filesUnder(const fs::path& folder) {
    std::set<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.symlink_status().type() != fs::file_type::directory) {
            files.insert(entry.path().string());
        }
    }
    return files;
}

// Every path under a folder, folders included.
std::set<std::string> pathsUnder(const fs::path& folder) {
    std::set<std::string> paths;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        paths.insert(entry.path().string());
    }
    return paths;
}

// The build folder's install manifest, put back as it was when the test ends: a user's own install
// is removed through it.
class KeptManifest {
public:
    KeptManifest() : file_(QStringLiteral(TIDEWRIGHT_BUILD_FOLDER "/install_manifest.txt")) {
        QFile manifest(file_);
        if (manifest.open(QIODevice::ReadOnly)) {
            saved_ = manifest.readAll();
        }
    }
    ~KeptManifest() {
        if (!saved_) {
            QFile::remove(file_);
            return;
        }
        QFile manifest(file_);
        if (manifest.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            manifest.write(*saved_);
        }
    }
    KeptManifest(const KeptManifest&) = delete;
    KeptManifest& operator=(const KeptManifest&) = delete;

    // The manifest the last install wrote.
    std::set<std::string> lines() const {
        std::set<std::string> lines;
        QFile manifest(file_);
        if (manifest.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : manifest.readAll().split('\n')) {
                if (!line.isEmpty()) {
                    lines.insert(line.toStdString());
                }
            }
        }
        return lines;
    }

private:
    QString file_;
    std::optional<QByteArray> saved_;
};

// The paths cmake says it installed ("-- Installing: ...", "-- Up-to-date: ...").
std::vector<std::string> reportedPaths(const QByteArray& output) {
    std::vector<std::string> paths;
    for (const QByteArray& line : output.split('\n')) {
        for (const QByteArray& prefix : {QByteArray("-- Installing: "), QByteArray("-- Up-to-date: ")}) {
            if (line.startsWith(prefix)) {
                paths.push_back(line.mid(prefix.size()).toStdString());
            }
        }
    }
    return paths;
}

TEST(ProgramInstallTest, EverythingLandsInsideThePrefixAndTheManifestListsIt) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const fs::path tmp = path(folder.path());
    const KeptManifest manifest;
    // The old install wrote a link into the configured prefix whatever prefix it was given.
    const fs::path configuredCommand = fs::path(TIDEWRIGHT_CONFIGURED_PREFIX) / "bin" / "tidewright";
    const bool configuredCommandExisted = fs::exists(fs::symlink_status(configuredCommand));

    struct Case {
        const char* name;
        fs::path prefix;  // as the installed program sees it
        fs::path destdir; // the staging folder, or empty
        bool strip;
    };
    // A blank in the prefix: the desktop entry's Exec must quote it.
    const Case cases[] = {
        {"prefix given at install time, stripped as the README says", tmp / "a prefix", {}, true},
        {"staged under DESTDIR", "/usr", tmp / "stage", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path top = c.destdir.empty() ? c.prefix : c.destdir;
        const fs::path root = c.destdir.empty() ? c.prefix : fs::path(c.destdir.string() + c.prefix.string());
        const auto onDisk = [&](const fs::path& installed) {
            return fs::path(c.destdir.string() + installed.string());
        };

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"DESTDIR"_s);
        if (!c.destdir.empty()) {
            environment.insert(u"DESTDIR"_s, QString::fromStdString(c.destdir.string()));
        }
        QStringList arguments{u"--install"_s, QStringLiteral(TIDEWRIGHT_BUILD_FOLDER), u"--prefix"_s,
                              QString::fromStdString(c.prefix.string())};
        if (c.strip) {
            arguments.append(u"--strip"_s);
        }
        const Finished install = run(QStringLiteral(TIDEWRIGHT_CMAKE), arguments, environment);
        ASSERT_EQ(install.exitCode, 0) << install.out.toStdString() << install.err.toStdString();

        // Inside the prefix, and every file there in the manifest (which lists them without
        // DESTDIR), links included.
        const std::vector<std::string> reported = reportedPaths(install.out);
        EXPECT_FALSE(reported.empty()) << install.out.toStdString();
        for (const std::string& file : reported) {
            EXPECT_TRUE(inside(file, root)) << file;
        }
        std::set<std::string> installed;
        for (const std::string& file : filesUnder(top)) {
            EXPECT_TRUE(inside(file, root)) << file;
            installed.insert(file.substr(c.destdir.string().size()));
        }
        EXPECT_EQ(manifest.lines(), installed);
        EXPECT_EQ(fs::exists(fs::symlink_status(configuredCommand)), configuredCommandExisted);

        // The command on PATH: a relative link to the program, which has its string tables beside it.
        const fs::path command = c.prefix / "bin" / "tidewright";
        ASSERT_TRUE(fs::is_symlink(onDisk(command)));
        EXPECT_TRUE(fs::read_symlink(onDisk(command)).is_relative()) << fs::read_symlink(onDisk(command));
        const fs::path program = fs::weakly_canonical(onDisk(command));
        ASSERT_TRUE(fs::is_regular_file(program)) << program;
        EXPECT_TRUE(inside(program, fs::weakly_canonical(root))) << program;
        EXPECT_NE(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none);
        for (const char* table : {"Tidewright_en.qm", "Tidewright_de.qm"}) {
            EXPECT_TRUE(fs::is_regular_file(program.parent_path() / table)) << table;
        }
        if (c.strip) {
            EXPECT_LT(fs::file_size(program), fs::file_size(TIDEWRIGHT_PROGRAM)) << "not stripped";
        }

        // The menu entry starts that command, tries it, and names the icon and the window class.
        const fs::path entryFile = root / "share" / "applications" / "app.corbelthane.tidewright.desktop";
        const QString entryPath = QString::fromStdString(entryFile.string());
        const std::optional<platform::xdg::DesktopEntryFile> file =
            platform::xdg::DesktopEntryFile::read(entryPath);
        ASSERT_TRUE(file) << entryFile;
        const std::optional<platform::xdg::DesktopEntry> entry =
            platform::xdg::applicationEntry(*file, iconName, entryPath, {}, {});
        ASSERT_TRUE(entry);
        const std::optional<QStringList> exec = platform::xdg::splitExec(entry->exec);
        ASSERT_TRUE(exec) << entry->exec.toStdString();
        EXPECT_EQ(platform::xdg::expandFieldCodes(*exec, {}), QStringList{QString::fromStdString(command)});
        EXPECT_EQ(entry->tryExec.toStdString(), command.string());
        EXPECT_EQ(entry->startupWMClass, u"Tidewright"_s);
        EXPECT_EQ(entry->icon, iconName);
        const Finished validate = run(u"desktop-file-validate"_s, {entryPath}, environment);
        EXPECT_EQ(validate.exitCode, 0) << validate.out.toStdString() << validate.err.toStdString();

        // The icon at each usual size of the hicolor theme, and nothing else there.
        const fs::path hicolor = root / "share" / "icons" / "hicolor";
        std::set<std::string> expectedIcons;
        for (const int size : iconSizes) {
            const std::string folderName = std::to_string(size) + "x" + std::to_string(size);
            const fs::path icon = hicolor / folderName / "apps" / (iconName.toStdString() + ".png");
            expectedIcons.insert(icon.string());
            const QImage image(QString::fromStdString(icon.string()));
            EXPECT_EQ(image.size(), QSize(size, size)) << icon;
        }
        EXPECT_EQ(filesUnder(hicolor), expectedIcons);
    }
}

TEST(ProgramIconTest, TheThemeIconsAreTheIconTheProgramDraws) {
    // The program's windows tint its icon with the brand's light accent; no window icon is set, so
    // the kit draws its tile.
    ASSERT_TRUE(QGuiApplication::windowIcon().isNull());
    for (const int size : iconSizes) {
        SCOPED_TRACE(size);
        corbel::AppIcon icon({.size = static_cast<qreal>(size)});
        icon.setPalette(corbel::kitPalette(corbel::ColorScheme::light, false,
                                           tidewrightBrand().accent(corbel::ColorScheme::light)));
        const QImage image = corbel::testing::renderOffscreen(icon, QSize(size, size), 1);
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const corbel::testing::GoldenImages icons(QStringLiteral(TIDEWRIGHT_ICON_FOLDER "/") + folder,
                                                  QStringLiteral(TIDEWRIGHT_ICON_FAILURE_FOLDER "/") +
                                                      folder);
        EXPECT_TRUE(icons.matches(iconName, image));
    }
}

// The program started with no display, a home it may not write (unless it runs as root) and XDG
// folders below a plain file, where no one can create anything.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir().mkpath(home()));
        ASSERT_TRUE(QDir().mkpath(emptyPath()));
        QFile blocked(blockedPath());
        ASSERT_TRUE(blocked.open(QIODevice::WriteOnly));
        blocked.write("not a folder\n");
        blocked.close();
        ASSERT_TRUE(QFile::setPermissions(home(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    void TearDown() override {
        QFile::setPermissions(home(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString home() const { return folder.filePath(u"home"_s); }
    QString emptyPath() const { return folder.filePath(u"path"_s); }
    QString blockedPath() const { return folder.filePath(u"blocked"_s); }

    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& name :
             {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s, u"XAUTHORITY"_s}) {
            environment.remove(name);
        }
        environment.insert(u"HOME"_s, home());
        for (const QString& name : {u"XDG_CONFIG_HOME"_s, u"XDG_DATA_HOME"_s, u"XDG_CACHE_HOME"_s,
                                    u"XDG_STATE_HOME"_s, u"XDG_RUNTIME_DIR"_s, u"TIDEWRIGHT_SYNC_FOLDER"_s}) {
            environment.insert(name, blockedPath() + u'/' + name.toLower());
        }
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"disabled:"_s);
        return environment;
    }

    QTemporaryDir folder;
};

TEST_F(CommandLineTest, HelpAndVersionPrintAndEndWithoutTheDisplayOrAnyFile) {
    const QByteArray version = "Tidewright " TIDEWRIGHT_VERSION "\n";
    struct Case {
        QStringList arguments;
        bool help;
    };
    const Case cases[] = {
        {{u"--help"_s}, true},
        {{u"--version"_s}, false},
        // Snapshot mode's options start nothing before the help is printed.
        {{u"--snapshot-state"_s, u"ready"_s, u"--snapshot-dark"_s, u"--help"_s}, true},
        // After a session id: the id is a value, the word after it an option.
        {{u"-session"_s, u"10d4f8a7e3_1702456789_2"_s, u"--help"_s}, true},
    };
    const std::set<std::string> before = pathsUnder(path(folder.path()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Finished answer = run(QStringLiteral(TIDEWRIGHT_PROGRAM), c.arguments, environment(), home());
        EXPECT_EQ(answer.exitCode, 0) << answer.err.toStdString();
        EXPECT_EQ(answer.err, QByteArray());
        if (c.help) {
            EXPECT_TRUE(answer.out.startsWith("Usage: tidewright [--help | --version]\n"))
                << answer.out.data();
            EXPECT_TRUE(answer.out.contains("\n  --version ")) << answer.out.data();
        } else {
            EXPECT_EQ(answer.out, version);
        }
    }
    EXPECT_EQ(pathsUnder(path(folder.path())), before);
}

// Anything but our options is refused before the display is looked at: the usage on standard error
// and status 2. Snapshot mode's options and a session manager's -session pass, and then only the
// missing display stops the program. A word taken as a value is never read as an option.
TEST_F(CommandLineTest, AnArgumentNotOursPrintsTheUsageAndEndsWithStatusTwo) {
    const QByteArray usage = "Usage: tidewright [--help | --version]\n";
    const QByteArray noDisplay = "Tidewright needs an X11 display: DISPLAY is not set.\n";
    const QByteArray noId = "tidewright: option '-session' needs a session id\n" + usage;
    const QByteArray noState = "tidewright: option '--snapshot-state' needs a value\n" + usage;
    const QByteArray noLocale = "tidewright: option '--snapshot-locale' needs a value\n" + usage;
    struct Case {
        QStringList arguments;
        int exitCode;
        QByteArray errStart;
    };
    const Case cases[] = {
        {{u"--bogus"_s}, 2, "tidewright: unknown option '--bogus'\n" + usage},
        {{u"--verison"_s}, 2, "tidewright: unknown option '--verison'\n" + usage},
        // Qt's own options too: -platform would put the program on another platform than X11's.
        {{u"-platform"_s, u"wayland"_s}, 2, "tidewright: unknown option '-platform'\n" + usage},
        {{u"settings"_s}, 2, "tidewright: unexpected argument 'settings'\n" + usage},
        {{u"--snapshot-dark"_s, u"--bogus"_s}, 2, "tidewright: unknown option '--bogus'\n" + usage},
        // The value of --snapshot-state or --snapshot-locale is the argument after it; one more
        // argument is not ours, and one left out at the end leaves snapshot mode its default.
        {{u"--snapshot-state"_s, u"conflicts"_s, u"--snapshot-locale"_s, u"de"_s}, 1, noDisplay},
        {{u"--snapshot-dark"_s, u"--snapshot-state"_s}, 1, noDisplay},
        {{u"--snapshot-state"_s, u"conflicts"_s, u"ready"_s}, 2, "tidewright: unexpected argument 'ready'\n" + usage},
        // A value that looks like an option is refused: Qt would read it as one of its own.
        {{u"--snapshot-locale"_s, u"-platform"_s, u"--snapshot-dark"_s}, 2, noLocale},
        {{u"--snapshot-state"_s, u"--snapshot-dark"_s}, 2, noState},
        // A session manager's restart passes with its id and goes to Qt; nothing else does.
        {{u"-session"_s, u"10d4f8a7e3_1702456789_1"_s}, 1, noDisplay},
        {{u"-session"_s}, 2, noId},
        // An id that begins with '-' is none: Qt would take it for its option, and the help for ours.
        {{u"-session"_s, u"-x"_s}, 2, noId},
        {{u"-session"_s, u"--snapshot-x"_s}, 2, noId},
        {{u"-session"_s, u"-platform"_s, u"-session"_s, u"x"_s}, 2, noId},
        {{u"-session"_s, u"-title"_s, u"-session"_s, u"x"_s}, 2, noId},
        {{u"-session"_s, u"--help"_s}, 2, noId},
        {{u"-session"_s, u"10d4f8a7e3_1702456789_1"_s, u"--bogus"_s}, 2, "tidewright: unknown option '--bogus'\n" + usage},
        {{u"--session"_s, u"10d4f8a7e3_1702456789_1"_s}, 2, "tidewright: unknown option '--session'\n" + usage},
    };
    const std::set<std::string> before = pathsUnder(path(folder.path()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Finished answer = run(QStringLiteral(TIDEWRIGHT_PROGRAM), c.arguments, environment(), home());
        EXPECT_EQ(answer.exitCode, c.exitCode) << answer.err.toStdString();
        EXPECT_TRUE(answer.err.startsWith(c.errStart)) << answer.err.toStdString();
        EXPECT_EQ(answer.out, QByteArray());
    }
    EXPECT_EQ(pathsUnder(path(folder.path())), before);
}

TEST_F(CommandLineTest, RunScriptWithoutADisplayEndsBeforeBuildingWithTheProgramsLine) {
    const Finished program = run(QStringLiteral(TIDEWRIGHT_PROGRAM), {}, environment(), home());
    ASSERT_EQ(program.exitCode, 1);
    ASSERT_FALSE(program.err.isEmpty());
    // An empty PATH: had the script gone on to install packages or build, it could not have. A
    // Wayland setting runs the program on X11 all the same, so it needs the display too.
    for (const QString& platform : {QString(), u"wayland"_s, u"wayland;xcb"_s}) {
        SCOPED_TRACE(platform.toStdString());
        QProcessEnvironment noCommands = environment();
        noCommands.insert(u"PATH"_s, emptyPath());
        if (!platform.isEmpty()) {
            noCommands.insert(u"QT_QPA_PLATFORM"_s, platform);
        }
        const Finished script =
            run(u"/bin/bash"_s, {QStringLiteral(TIDEWRIGHT_SOURCE_FOLDER "/scripts/run")}, noCommands, home());
        EXPECT_EQ(script.exitCode, 1);
        EXPECT_EQ(script.err, program.err);
        EXPECT_EQ(script.out, QByteArray());
    }
}

} // namespace
} // namespace tidewright
