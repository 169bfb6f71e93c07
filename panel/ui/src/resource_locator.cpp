// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "resource_locator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace rxui {

// The program names its installed data directory when it adds its resource files to the build;
// without one only the executable's own directory is searched.
std::vector<std::string> resourceDirectories() {
    const QString executable = QCoreApplication::applicationDirPath();
    std::vector<std::string> directories = {executable.toStdString()};
#if defined(RXUI_BIN_TO_DATA) && defined(RXUI_INSTALLED_DATA)
    directories.push_back(
        QDir::cleanPath(executable + QStringLiteral("/") + QStringLiteral(RXUI_BIN_TO_DATA))
            .toStdString());
    directories.push_back(QDir::cleanPath(QStringLiteral(RXUI_INSTALLED_DATA)).toStdString());
#endif
    return directories;
}

std::optional<std::string> locateResourceFile(const std::string& name, std::string& searched) {
    const QString file = QString::fromStdString(name);
    if (QFileInfo(file).isAbsolute()) {
        searched = name;
        if (QFileInfo(file).isFile()) return name;
        return std::nullopt;
    }
    searched.clear();
    for (const std::string& directory : resourceDirectories()) {
        const QString path = QDir(QString::fromStdString(directory)).filePath(file);
        if (!searched.empty()) searched += ", ";
        searched += path.toStdString();
        if (QFileInfo(path).isFile()) return path.toStdString();
    }
    return std::nullopt;
}

}  // namespace rxui
