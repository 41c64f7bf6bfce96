#include "platform/xdg/ExecLine.hpp"

namespace platform::xdg {

namespace {

// The most a program can be given: one argument of 32 pages with its terminating NUL
// (MAX_ARG_STRLEN), and all of them 2 MiB under the usual 8 MiB stack. Counted in UTF-16 units,
// which never outnumber the bytes they encode to.
constexpr qsizetype argumentLimit = 128 * 1024 - 1;
constexpr qsizetype commandLimit = 2 * 1024 * 1024;

} // namespace

std::optional<QStringList> splitExec(const QString& exec) {
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == u'\\' && i + 1 < exec.size()) {
                const QChar next = exec[i + 1];
                if (next == u'"' || next == u'`' || next == u'$' || next == u'\\') {
                    current.append(next);
                    ++i;
                    continue;
                }
            }
            if (c == u'"') {
                quoted = false;
            } else {
                current.append(c);
            }
            continue;
        }
        if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inArgument) {
                arguments.append(current);
                current.clear();
                inArgument = false;
            }
            continue;
        }
        inArgument = true;
        if (c == u'"') {
            quoted = true;
        } else {
            current.append(c);
        }
    }
    if (quoted) {
        return std::nullopt;
    }
    if (inArgument) {
        arguments.append(current);
    }
    if (arguments.isEmpty()) {
        return std::nullopt;
    }
    return arguments;
}

QStringList expandFieldCodes(const QStringList& arguments, const FieldValues& values) {
    QStringList expanded;
    qsizetype total = 0;
    auto add = [&](const QString& argument) {
        total += argument.size() + 1;
        expanded.append(argument);
        return total <= commandLimit;
    };
    for (const QString& argument : arguments) {
        if (argument == u"%i") {
            if (!values.icon.isEmpty() &&
                (values.icon.size() > argumentLimit || !add(QStringLiteral("--icon")) || !add(values.icon))) {
                return {};
            }
            continue;
        }
        QString result;
        bool hadCode = false;
        // Checked before each value goes in, so that a long Name repeated by %c never fills the memory.
        auto append = [&](const QString& value) {
            if (result.size() + value.size() > argumentLimit) {
                return false;
            }
            result.append(value);
            return true;
        };
        for (qsizetype i = 0; i < argument.size(); ++i) {
            if (argument[i] != u'%' || i + 1 == argument.size()) {
                result.append(argument[i]);
                continue;
            }
            const QChar code = argument[++i];
            hadCode = true;
            bool fits = true;
            switch (code.unicode()) {
            case u'%':
                result.append(u'%');
                break;
            case u'c':
                fits = append(values.name);
                break;
            case u'k':
                fits = append(values.location);
                break;
            default:
                // File and URL codes with no file to pass, the deprecated codes, and unknown ones.
                break;
            }
            if (!fits) {
                return {};
            }
        }
        if (hadCode && result.isEmpty()) {
            continue;
        }
        if (result.size() > argumentLimit || !add(result)) {
            return {};
        }
    }
    return expanded;
}

} // namespace platform::xdg
