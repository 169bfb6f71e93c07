// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// A part of a panel that follows the visibility of its controls: a stack shows its first page
// that holds a visible control, a group with a note shows the note once all its controls are
// hidden. Either keeps the size of its largest page, so nothing around it moves.

#include <QPointer>
#include <QStackedLayout>
#include <vector>

namespace rxui {

class Control;

class Container {
  public:
    // `pages` lists the controls on each page of `layout`; `notePage` is the page of the note,
    // or -1 when there is none.
    Container(QStackedLayout* layout, std::vector<std::vector<Control*>> pages, int notePage);

    void refresh();

  private:
    QPointer<QStackedLayout> layout_;
    std::vector<std::vector<Control*>> pages_;
    int notePage_;
};

}  // namespace rxui
