// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "api_support.h"
#include "userint.h"

int SavePanelImage(int panel, const char* fileName) {
    if (fileName == nullptr) return rxui::fail(UIEBadArgument, "SavePanelImage: null file name");
    return rxui::withPanel(panel, "SavePanelImage", [&](rxui::Panel& p) {
        // Laid out and painted as it is now, also when it is not on a screen.
        QApplication::processEvents();
        const QImage image = p.window()->grab().toImage();
        if (image.isNull() || !image.save(QString::fromUtf8(fileName), "PNG"))
            return UIEFileNotFound;
        return UIENoError;
    });
}
