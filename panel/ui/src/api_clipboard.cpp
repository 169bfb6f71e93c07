// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <QClipboard>
#include <QGuiApplication>

#include "errors.h"
#include "ui_state.h"
#include "userint.h"
#include "value.h"

// Moves UTF-8 text between C strings and the system clipboard through Qt, checking arguments first
// and then ensuring the application object that the clipboard needs.
int ClipboardPutText(const char* text) {
    if (text == nullptr) return rxui::fail(UIEBadArgument, "ClipboardPutText: null text");
    if (!rxui::ensureApplication()) return UIEBadArgument;
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
    return rxui::succeed();
}

int ClipboardGetText(char* buffer, std::size_t capacity) {
    // Zero capacity is refused too, since not even the terminator would fit.
    if (buffer == nullptr || capacity == 0)
        return rxui::fail(UIEBadArgument, "ClipboardGetText: null buffer");
    if (!rxui::ensureApplication()) return UIEBadArgument;
    return rxui::storeText(QGuiApplication::clipboard()->text().toStdString(), buffer, capacity);
}
