// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <QSettings>

#include "api_support.h"
#include "userint.h"

namespace {

// The user's settings file of the program: $XDG_CONFIG_HOME/RX4160A/rxpanel.conf.
QSettings& settings() {
    // Opened on first use and shared by all four functions below, so texts and panel geometries
    // live in one set of keys, and using a key for both would overwrite the earlier value.
    static QSettings file(QSettings::IniFormat, QSettings::UserScope, "RX4160A", "rxpanel");
    return file;
}

QString keyOf(const char* key) { return QString::fromUtf8(key); }

}  // namespace

int SetSettingText(const char* key, const char* value) {
    if (key == nullptr || *key == '\0' || value == nullptr)
        return rxui::fail(UIEBadArgument, "SetSettingText: null or empty key, or null value");
    settings().setValue(keyOf(key), QString::fromUtf8(value));
    // Writes the change out now instead of leaving it to Qt's delayed write.
    settings().sync();
    return rxui::succeed();
}

int GetSettingText(const char* key, char* buffer, std::size_t capacity) {
    if (key == nullptr || *key == '\0' || buffer == nullptr || capacity == 0)
        return rxui::fail(UIEBadArgument, "GetSettingText: null or empty key, or no buffer");
    // A key that was never set reads as an empty text, so the caller cannot tell it from one that
    // was set to an empty text.
    return rxui::storeText(settings().value(keyOf(key)).toString().toStdString(), buffer, capacity);
}

int SavePanelGeometry(int panel, const char* key) {
    if (key == nullptr || *key == '\0')
        return rxui::fail(UIEBadArgument, "SavePanelGeometry: null or empty key");
    return rxui::withPanel(panel, "SavePanelGeometry", [&](rxui::Panel& p) {
        settings().setValue(keyOf(key), p.window()->saveGeometry());
        settings().sync();
        return UIENoError;
    });
}

// Returns 1 if the window took the kept geometry and 0 if it did not, so 0 is no error here.
int RestorePanelGeometry(int panel, const char* key) {
    if (key == nullptr || *key == '\0')
        return rxui::fail(UIEBadArgument, "RestorePanelGeometry: null or empty key");
    return rxui::withPanel(panel, "RestorePanelGeometry", [&](rxui::Panel& p) {
        // A missing key gives an empty array, which the test below catches before Qt is asked.
        const QByteArray geometry = settings().value(keyOf(key)).toByteArray();
        // Nothing kept, or something that is no geometry: the panel stays where it is.
        if (geometry.isEmpty() || !p.window()->restoreGeometry(geometry)) return 0;
        return 1;
    });
}
