// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "container.h"

#include "control.h"

namespace rxui {

// Switches a stacked layout to the page that suits the current visibility of its controls; each
// control gets a pointer back to this container, so Control::setShown can call refresh.
Container::Container(QStackedLayout* layout, std::vector<std::vector<Control*>> pages, int notePage)
    : layout_(layout), pages_(std::move(pages)), notePage_(notePage) {
    for (auto& page : pages_) {
        for (Control* control : page) control->addContainer(this);
    }
}

void Container::refresh() {
    if (!layout_) return;
    for (std::size_t page = 0; page < pages_.size(); ++page) {
        for (const Control* control : pages_[page]) {
            if (control->shown()) {
                layout_->setCurrentIndex(static_cast<int>(page));
                return;
            }
        }
    }
    // Without a note page the last page stays current.
    if (notePage_ >= 0) layout_->setCurrentIndex(notePage_);
}

}  // namespace rxui
