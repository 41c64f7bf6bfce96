#pragma once
// Collects every message that Qt's logging gets while it lives, of any type and from any thread
// (Qt's HTTP engine writes from a thread of its own), for tests that check what the log says.

#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace corbel::testing {

struct QtMessage {
    QtMsgType type;
    std::string category;
    std::string text;

    bool operator==(const QtMessage&) const = default;
};

inline void PrintTo(const QtMessage& message, std::ostream* os) {
    static constexpr const char* names[] = {"debug", "warning", "critical", "fatal", "info"};
    const auto type = static_cast<std::size_t>(message.type);
    *os << (type < std::size(names) ? names[type] : "?") << " [" << message.category << "] " << message.text;
}

class QtMessageCapture {
public:
    QtMessageCapture() {
        const std::scoped_lock lock(mutex());
        captured().clear();
        previous_ = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
                const std::scoped_lock lock(mutex());
                captured().push_back(
                    QtMessage{type, context.category != nullptr ? context.category : "", text.toStdString()});
            });
    }
    ~QtMessageCapture() { qInstallMessageHandler(previous_); }
    QtMessageCapture(const QtMessageCapture&) = delete;
    QtMessageCapture& operator=(const QtMessageCapture&) = delete;

    // Safe for concurrent access.
    std::vector<QtMessage> messages() const {
        const std::scoped_lock lock(mutex());
        return captured();
    }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<QtMessage>& captured() {
        static std::vector<QtMessage> messages;
        return messages;
    }

    QtMessageHandler previous_;
};

} // namespace corbel::testing
