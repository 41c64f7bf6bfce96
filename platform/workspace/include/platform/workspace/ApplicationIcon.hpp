#pragma once
// An application's icon from its desktop entry: the Icon key as a file path, else as a name in the
// icon theme or a pixmaps folder, else the entry's id as such a name, else the generic application
// icon. Never absent, and drawn at whatever size its place asks for.

#include <QIcon>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

struct IconChoice {
    enum class Source {
        file,    // detail: the file
        theme,   // detail: the theme icon's name
        generic, // detail: empty
    };
    Source source;
    QString detail;

    bool operator==(const IconChoice&) const = default;
};

// What a choice may consult: whether the icon theme holds a name, and the image file a name has in
// a pixmaps folder (empty when none).
struct IconSources {
    std::function<bool(const QString&)> themeHas;
    std::function<QString(const QString&)> pixmapFile;
};

// Where an application's icon comes from. The desktop id stands in for an Icon key found nowhere:
// entries often name a stock icon that a plain theme lacks while the package ships its own icon
// under the application's name.
IconChoice chooseIcon(const QString& iconKey, const QString& desktopId, const IconSources& sources);

// Where icons are looked for.
struct IconFolders {
    QStringList themes;  // folders holding icon themes, the first that has a file wins
    QStringList pixmaps; // folders of loose images named after their icon

    // From the XDG data folders in precedence order and the home folder: ~/.icons, then each data
    // folder's icons/; each data folder's pixmaps/, then /usr/share/pixmaps.
    static IconFolders of(const QStringList& dataFolders, const QString& home);

    bool operator==(const IconFolders&) const = default;
};

// Qt keeps one icon lookup per process and reads its folders only once, at the first theme icon,
// from the environment: this hands it these instead, with hicolor as the fallback theme where the
// platform names none, and keeps the pixmaps folders for chooseIcon, so that the pixmaps are
// told apart from the theme. Call it before the first icon is looked up.
// REQUIRES: a QGuiApplication exists; main thread.
void useIconFolders(const IconFolders& folders);

// The choice over Qt's icon theme and the folders in use. REQUIRES: a QGuiApplication exists; main
// thread.
IconChoice applicationIconChoice(const QString& iconKey, const QString& desktopId = {});

// The icon itself. It draws at exactly the size it is asked for, scaling a smaller or larger
// image, so that icons from different sources line up. REQUIRES: as above.
QIcon applicationIcon(const QString& iconKey, const QString& desktopId = {});
QIcon iconFor(const IconChoice& choice);

} // namespace platform
