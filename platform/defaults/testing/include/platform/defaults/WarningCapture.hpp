#pragma once
// Collects the warnings that Qt's logging gets while it lives, for tests that check that a failure
// is reported in the log, and apart from them the info lines, for the news that it is over.

#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <string>
#include <vector>

namespace platform::testing {

class WarningCapture {
public:
    WarningCapture() {
        lines().clear();
        infoLines().clear();
        previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtWarningMsg || type == QtCriticalMsg) {
                lines().push_back(message.toStdString());
            } else if (type == QtInfoMsg) {
                infoLines().push_back(message.toStdString());
            }
        });
    }
    ~WarningCapture() { qInstallMessageHandler(previous_); }
    WarningCapture(const WarningCapture&) = delete;
    WarningCapture& operator=(const WarningCapture&) = delete;

    // The warnings that contain text.
    static std::vector<std::string> containing(const std::string& text) { return matching(lines(), text); }
    // The info lines that contain text.
    static std::vector<std::string> infoContaining(const std::string& text) {
        return matching(infoLines(), text);
    }

private:
    static std::vector<std::string> matching(const std::vector<std::string>& captured, const std::string& text) {
        std::vector<std::string> found;
        for (const std::string& line : captured) {
            if (line.find(text) != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }
    static std::vector<std::string>& lines() {
        static std::vector<std::string> captured;
        return captured;
    }
    static std::vector<std::string>& infoLines() {
        static std::vector<std::string> captured;
        return captured;
    }

    QtMessageHandler previous_;
};

} // namespace platform::testing
