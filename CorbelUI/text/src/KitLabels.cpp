/*
 * Gives each fixed kit label its English key and looks that key up in the default table for a
 * locale, through the process's string bundle or one passed in; the English wording is what shows
 * when the table has no entry.
 */
#include "corbel/ui/KitLabels.hpp"

#include <cstddef>

namespace corbel {

std::string_view key(KitLabel label) noexcept {
    // Listed in the enum's order and read by the label's value; each key is also what the string
    // tables are looked up by, so rewording one changes which entry it finds.
    constexpr std::array<std::string_view, allKitLabels.size()> keys{
        "Quit",
        "Getting Started",
        "Preferences",
        "Turn on",
        "Turn off",
        "Not now",
        "Download",
        "Open at Login",
        "Allowed",
        "Not allowed yet",
        "Optional",
        "Get Started",
        "Version %1 is here",
        "Download the new version and install it. Your settings stay.",
        "No data collected",
        "No internet, no data collected",
        "Couldn’t open a web browser. Copy this address into your browser:",
        "Download address",
    };
    return keys[static_cast<std::size_t>(label)];
}

QString kitLabel(KitLabel label, const QLocale& locale) {
    // StringBundle::main needs a QCoreApplication to find the executable.
    return kitLabel(label, locale, StringBundle::main());
}

QString kitLabel(KitLabel label, const QLocale& locale, const StringBundle& bundle) {
    const std::string_view text = key(label);
    return localizedString(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
        QString::fromUtf8(kitLabelTable.data(), static_cast<qsizetype>(kitLabelTable.size())), locale,
        bundle);
}

} // namespace corbel
