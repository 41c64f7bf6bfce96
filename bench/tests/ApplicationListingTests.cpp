// The listing tool run on a fixture folder: an entry that the current desktop hides carries the
// keys that hide it, as a NoDisplay entry carries its flag.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Fixture that writes four application entries into a fresh temporary folder for each test and
// runs the listing tool on it, so each test sees exactly these four entries.
class ApplicationListingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // QCoreApplication keeps references to argc and argv, so they are static and outlive the
        // application created for the whole suite.
        static int argc = 1;
        static char name[] = "ApplicationListingTests";
        static char* argv[] = {name, nullptr};
        application = new QCoreApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete application;
        application = nullptr;
    }

    // Each entry exercises one hiding rule: OnlyShowIn, NotShowIn, NoDisplay, and none for the
    // plain one.
    void SetUp() override {
        ASSERT_TRUE(data.isValid());
        ASSERT_TRUE(QDir().mkpath(data.filePath(QStringLiteral("applications"))));
        write("org.example.Hack.desktop", "Name=Abstract Hack\nOnlyShowIn=MATE;\n");
        write("org.example.Panel.desktop", "Name=Xfce Panel\nNotShowIn=MATE;GNOME;\n");
        write("org.example.Quiet.desktop", "Name=Quiet Helper\nNoDisplay=true\n");
        write("org.example.Plain.desktop", "Name=Plain Editor\n");
    }

    // Each file gets the group header, Type and Exec before the given keys, so it reads as a
    // complete application entry; a failed open ends only this helper, while the test goes on.
    void write(const char* name, const QByteArray& keys) {
        QFile file(data.filePath(QStringLiteral("applications/") + QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nExec=run\n" + keys);
    }

    // The listing's line for each name, as it prints them under XDG_CURRENT_DESKTOP (unset when
    // null), without a display.
    std::vector<QByteArray> listing(const char* currentDesktop) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With DISPLAY removed, the tool has to run without a display.
        environment.remove(QStringLiteral("DISPLAY"));
        // Removed first so that a null currentDesktop means unset rather than inherited from the
        // caller's environment.
        environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
        if (currentDesktop != nullptr) {
            environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QString::fromUtf8(currentDesktop));
        }
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TIDEWRIGHT_APPLICATION_LISTING), {data.path()});
        EXPECT_TRUE(process.waitForFinished(120'000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        const QByteArray out = process.readAllStandardOutput();
        std::vector<QByteArray> lines;
        // Lines come back in this fixed order, so the test can use indices 0 to 3; a missing name
        // still pushes an empty line, which keeps later indices in place.
        for (const char* name : {"Abstract Hack", "Xfce Panel", "Quiet Helper", "Plain Editor"}) {
            QByteArray found;
            for (const QByteArray& line : out.split('\n')) {
                // When several lines contain the name, the last one wins.
                if (line.contains(name)) {
                    found = line.trimmed();
                }
            }
            EXPECT_FALSE(found.isEmpty()) << name << " missing from:\n" << out.toStdString();
            lines.push_back(found);
        }
        return lines;
    }

    static inline QCoreApplication* application = nullptr;
    QTemporaryDir data;
};

TEST_F(ApplicationListingTest, MarksTheEntriesTheCurrentDesktopHides) {
    struct Case {
        const char* currentDesktop;
        bool hackHidden;  // OnlyShowIn=MATE;
        bool panelHidden; // NotShowIn=MATE;GNOME;
    };
    // With XDG_CURRENT_DESKTOP unset or XFCE, OnlyShowIn=MATE hides the Hack entry; under MATE it
    // is shown, and NotShowIn=MATE;GNOME hides the Panel entry instead.
    const std::vector<Case> cases = {
        {nullptr, true, false},
        {"MATE", false, true},
        {"XFCE", true, false},
    };
    for (const Case& c : cases) {
        const std::vector<QByteArray> lines = listing(c.currentDesktop);
        ASSERT_EQ(lines.size(), 4u);
        const char* desktop = c.currentDesktop ? c.currentDesktop : "(unset)";
        // The leading space means the key follows the name; the expected NotShowIn text ends
        // without the entry's trailing semicolon.
        EXPECT_EQ(lines[0].endsWith(" OnlyShowIn=MATE"), c.hackHidden) << desktop << ": " << lines[0].data();
        EXPECT_EQ(lines[1].endsWith(" NotShowIn=MATE;GNOME"), c.panelHidden)
            << desktop << ": " << lines[1].data();
        // NoDisplay keeps its own flag; nothing else hides the two others.
        EXPECT_TRUE(lines[2].endsWith(" NoDisplay")) << lines[2].data();
        EXPECT_FALSE(lines[2].contains("ShowIn")) << lines[2].data();
        EXPECT_FALSE(lines[3].contains("ShowIn")) << lines[3].data();
    }
}

} // namespace
