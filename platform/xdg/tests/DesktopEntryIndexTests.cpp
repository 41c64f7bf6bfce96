// The index over fixture XDG folders, and its live rescan through inotify on a temporary folder.

#include "platform/xdg/DesktopEntryIndex.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <sys/stat.h>

#include "platform/concurrency/MainExecutor.hpp"
#include "platform/concurrency/ThreadPool.hpp"

namespace platform::xdg {
namespace {

using namespace std::chrono_literals;

// Each test gets a fresh temporary root holding a home and a system data folder. One
// QCoreApplication serves the whole suite, so the watcher test has an application object for its
// event loop and timers.
class DesktopEntryIndexTest : public ::testing::Test {
protected:
    // argc and argv are static because QCoreApplication keeps references to them, so they must
    // outlive the application created here.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "PlatformXdgTests";
        static char* argv[] = {name, nullptr};
        application = new QCoreApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete application;
        application = nullptr;
    }

    // Every helper builds its paths under root, so a temporary folder that could not be made stops
    // the test before any file is written.
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    QString home() const { return root.filePath(QStringLiteral("home")); }
    QString system() const { return root.filePath(QStringLiteral("system")); }
    // Home is listed before system, and that order is what lets the home copy of an id win in the
    // first test.
    IndexSettings settings(const char* locale = "C.UTF-8") const {
        return IndexSettings{{home(), system()}, QString::fromUtf8(locale), {}};
    }

    // Creates any missing applications/ subfolders first. Truncate rewrites an existing file in
    // place, keeping its inode, which the watcher test relies on. A failed ASSERT here returns
    // only from this helper.
    void write(const QString& dataFolder, const QString& relative, const QByteArray& text) {
        const QString path = dataFolder + QStringLiteral("/applications/") + relative;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // Builds the smallest Application entry; more is appended after Exec, so extra keys such as
    // Hidden or a localized Name land in the same group.
    static QByteArray app(const char* name, const char* more = "") {
        return QByteArray("[Desktop Entry]\nType=Application\nName=") + name + "\nExec=run\n" + more;
    }

    // Keeps the order of entries(), so the expected lists below depend on the order the snapshot
    // gives.
    static QStringList ids(const DesktopEntrySnapshot& snapshot) {
        QStringList list;
        for (const DesktopEntry& entry : snapshot.entries()) {
            list.append(entry.id);
        }
        return list;
    }

    static inline QCoreApplication* application = nullptr;
    QTemporaryDir root;
};

// The home Editor shadows the system one, and the hidden home Removed masks its system copy.
// vendor/tool.desktop gets the id vendor-tool, and NoDisplay keeps quiet listed but flagged. The
// Link, the unparsable file and the .txt file give no entry.
TEST_F(DesktopEntryIndexTest, EarlierFoldersWinAndHiddenEntriesMaskLaterOnes) {
    write(system(), QStringLiteral("org.example.Editor.desktop"), app("System Editor"));
    write(home(), QStringLiteral("org.example.Editor.desktop"), app("My Editor"));
    write(system(), QStringLiteral("org.example.Removed.desktop"), app("Removed"));
    write(home(), QStringLiteral("org.example.Removed.desktop"), app("Removed", "Hidden=true\n"));
    write(system(), QStringLiteral("vendor/tool.desktop"), app("Tool"));
    write(system(), QStringLiteral("quiet.desktop"), app("Quiet", "NoDisplay=true\n"));
    write(system(), QStringLiteral("link.desktop"), "[Desktop Entry]\nType=Link\nName=Link\nURL=x\n");
    write(system(), QStringLiteral("broken.desktop"), "not a desktop entry\n");
    write(system(), QStringLiteral("notes.txt"), app("Not an entry"));

    const auto snapshot = DesktopEntrySnapshot::scan(settings());
    EXPECT_EQ(ids(snapshot), (QStringList{QStringLiteral("org.example.Editor"), QStringLiteral("quiet"),
                                          QStringLiteral("vendor-tool")}));
    ASSERT_NE(snapshot.find(QStringLiteral("org.example.Editor")), nullptr);
    EXPECT_EQ(snapshot.find(QStringLiteral("org.example.Editor"))->name, QStringLiteral("My Editor"));
    EXPECT_EQ(snapshot.find(QStringLiteral("org.example.Editor"))->path,
              home() + QStringLiteral("/applications/org.example.Editor.desktop"));
    EXPECT_TRUE(snapshot.find(QStringLiteral("quiet"))->noDisplay);
    // For a file that is the winning entry for its id, findByPath gives the same pointer as find.
    EXPECT_EQ(snapshot.findByPath(system() + QStringLiteral("/applications/vendor/tool.desktop")),
              snapshot.find(QStringLiteral("vendor-tool")));
    // The overridden system file is not the entry its id stands for.
    EXPECT_EQ(snapshot.findByPath(system() + QStringLiteral("/applications/org.example.Editor.desktop")),
              nullptr);
}

// de_DE falls back to the language-only key Name[de], fr_FR matches Name[fr_FR] exactly, and fr_CA
// matches neither key, so the plain Name is kept.
TEST_F(DesktopEntryIndexTest, NamesFollowTheMessageLocale) {
    write(system(), QStringLiteral("files.desktop"),
          app("Files", "Name[de]=Dateien\nName[fr_FR]=Fichiers\n"));
    EXPECT_EQ(DesktopEntrySnapshot::scan(settings("de_DE.UTF-8")).entries().at(0).name,
              QStringLiteral("Dateien"));
    EXPECT_EQ(DesktopEntrySnapshot::scan(settings("fr_FR.UTF-8")).entries().at(0).name,
              QStringLiteral("Fichiers"));
    EXPECT_EQ(DesktopEntrySnapshot::scan(settings("fr_CA.UTF-8")).entries().at(0).name,
              QStringLiteral("Files"));
}

TEST_F(DesktopEntryIndexTest, PicksUpFolderChangesThroughTheWatcher) {
    write(system(), QStringLiteral("first.desktop"), app("First"));
    // The index must notice the applications/ subfolder once it is made later.
    ASSERT_TRUE(QDir().mkpath(home())); // a data folder without applications/ yet
    MainExecutor main;
    ThreadPool background(1, "index-test");
    DesktopEntryIndex index(settings(), main, background);
    // The snapshot is already filled when the constructor returns, before any event loop has run.
    EXPECT_EQ(ids(*index.snapshot()), QStringList{QStringLiteral("first")});

    QEventLoop loop;
    // Each change wakes the loop so until can test the new snapshot.
    index.onChange = [&] {
        loop.quit();
    };
    // Runs the loop until the snapshot satisfies done; each turn waits for a rescan that a notice
    // of the file system started, and the timer only bounds a failure.
    auto until = [&](const std::function<bool(const DesktopEntrySnapshot&)>& done) {
        // A fresh one-shot timer for each call, so every wait gets its own ten seconds.
        QTimer safety;
        safety.setSingleShot(true);
        bool timedOut = false;
        QObject::connect(&safety, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        safety.start(10s);
        // Loops because one notice may start a rescan that does not yet hold the wanted state.
        while (!done(*index.snapshot()) && !timedOut) {
            loop.exec();
        }
        // Returns the final check rather than timedOut, so a state reached just as the timer fires
        // still counts.
        return done(*index.snapshot());
    };

    write(system(), QStringLiteral("second.desktop"), app("Second"));
    EXPECT_TRUE(until([](const auto& s) { return s.find(QStringLiteral("second")) != nullptr; }));

    // An entry rewritten in place, the same file with new contents, as package tools and editors
    // may leave it: nothing is added to or removed from its folder.
    const QString firstPath = system() + QStringLiteral("/applications/first.desktop");
    const auto inode = [](const QString& path) {
        struct stat status {};
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
    };
    const auto before = inode(firstPath);
    write(system(), QStringLiteral("first.desktop"), app("First Renamed", "StartupWMClass=Renamed\n"));
    // The same inode shows the file was rewritten rather than replaced, so only a change to its
    // contents can start the rescan.
    ASSERT_EQ(inode(firstPath), before);
    EXPECT_TRUE(until([](const auto& s) {
        const DesktopEntry* entry = s.find(QStringLiteral("first"));
        return entry != nullptr && entry->name == QStringLiteral("First Renamed") &&
               entry->startupWMClass == QStringLiteral("Renamed");
    }));

    // An applications/ folder made later is found through its data folder, and then watched.
    write(home(), QStringLiteral("mine.desktop"), app("Mine"));
    EXPECT_TRUE(until([](const auto& s) { return s.find(QStringLiteral("mine")) != nullptr; }));
    // A hidden copy in the earlier home folder masks the system second.desktop, so its id drops
    // out.
    write(home(), QStringLiteral("second.desktop"), app("Second", "Hidden=true\n"));
    EXPECT_TRUE(until([](const auto& s) { return s.find(QStringLiteral("second")) == nullptr; }));

    ASSERT_TRUE(QFile::remove(system() + QStringLiteral("/applications/first.desktop")));
    EXPECT_TRUE(until([](const auto& s) { return s.find(QStringLiteral("first")) == nullptr; }));
    // first is removed and second is hidden, which leaves only the home entry.
    EXPECT_EQ(ids(*index.snapshot()), QStringList{QStringLiteral("mine")});
}

} // namespace
} // namespace platform::xdg
