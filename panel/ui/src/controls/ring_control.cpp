// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <QComboBox>
#include <QLabel>
#include <QWheelEvent>

#include "controls/factory.h"
#include "controls/items_control.h"

namespace rxui {

namespace {

// Builds a drop-down list control around a combo box. ItemsControl drives the widget through the
// view methods, and the combo box's signals travel the other way: a new index is reported as a
// change, an activation as a commit. An indicator keeps its list but takes no operator input.
class RingBox : public QComboBox {
  public:
    using QComboBox::QComboBox;

  protected:
    void wheelEvent(QWheelEvent* event) override {
        // Scrolling past a panel must not change instrument settings on its way.
        if (!hasFocus()) {
            // An ignored wheel event goes on to the parent widget, so a scrolling area around the
            // panel still scrolls.
            event->ignore();
            return;
        }
        QComboBox::wheelEvent(event);
    }
};

class RingControl : public ItemsControl {
  public:
    RingControl(Panel& panel, const ControlSpec& spec, QWidget* parent)
        : ItemsControl(panel, spec) {
        box_ = new RingBox(parent);
        // StrongFocus takes in Tab and click but not the wheel, so turning the wheel cannot first
        // win the focus that wheelEvent asks for.
        box_->setFocusPolicy(Qt::StrongFocus);
        box_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box_->setMinimumContentsLength(spec.width > 0 ? spec.width : 10);
        setWidgets(spec.label.empty() ? nullptr : new QLabel(parent), box_);
        addDeclaredItems();
        // Connected after the declared items are in, because the first insertion into an empty
        // combo box moves the index from -1 to 0 and would be reported as a change.
        QObject::connect(box_, &QComboBox::currentIndexChanged, this,
                         [this] { operatorChanged(); });
        // Choosing an item, also the one already chosen, is the operator's commit.
        QObject::connect(box_, &QComboBox::activated, this, [this] { operatorCommitted(); });
    }

  protected:
    void viewInsert(int index, const QString& label) override { box_->insertItem(index, label); }
    void viewRemove(int index) override { box_->removeItem(index); }
    void viewSelect(int index) override { box_->setCurrentIndex(index); }
    int viewSelected() const override { return box_->currentIndex(); }

    void setIndicator(bool indicator) override {
        box_->setAttribute(Qt::WA_TransparentForMouseEvents, indicator);
        box_->setFocusPolicy(indicator ? Qt::NoFocus : Qt::StrongFocus);
    }

  private:
    RingBox* box_;
};

}  // namespace

Control* makeRingControl(Panel& panel, const ControlSpec& spec, QWidget* parent) {
    return new RingControl(panel, spec, parent);
}

}  // namespace rxui
