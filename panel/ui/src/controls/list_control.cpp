// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <QLabel>
#include <QListWidget>

#include "controls/factory.h"
#include "controls/items_control.h"

namespace rxui {

namespace {

// A list box: the operator commits an item with a double-click or Enter.
class ListControl : public ItemsControl {
  public:
    // Puts a Qt list widget behind the shared item handling, which calls the four view hooks to
    // insert, remove, select and query rows. The constructor sizes the widget, adds the declared
    // items and then connects the signals: a changed row reports an operator change, an activated
    // item a commit.
    ListControl(Panel& panel, const ControlSpec& spec, QWidget* parent)
        : ItemsControl(panel, spec) {
        list_ = new QListWidget(parent);
        list_->setSelectionMode(QAbstractItemView::SingleSelection);
        list_->setUniformItemSizes(true);
        const int rows = spec.lines;
        const int row = list_->fontMetrics().height() + 4;
        // Five rows with a font height of 16 and a frame of 1 need 5 * 20 + 2 + 4 = 106 pixels.
        list_->setMinimumHeight(rows * row + 2 * list_->frameWidth() + 4);
        list_->setMinimumWidth(list_->fontMetrics().horizontalAdvance(QLatin1Char('M')) *
                               (spec.width > 0 ? spec.width : 24));
        setWidgets(spec.label.empty() ? nullptr : new QLabel(parent), list_);
        // The hooks use list_, so it must exist by now; connecting afterwards keeps this filling
        // from reaching the handlers below.
        addDeclaredItems();
        QObject::connect(list_, &QListWidget::currentRowChanged, this,
                         [this] { operatorChanged(); });
        QObject::connect(list_, &QListWidget::itemActivated, this, [this] { operatorCommitted(); });
    }

  protected:
    void viewInsert(int index, const QString& label) override { list_->insertItem(index, label); }
    // takeItem hands ownership to the caller, so the item has to be deleted here.
    void viewRemove(int index) override { delete list_->takeItem(index); }
    void viewSelect(int index) override { list_->setCurrentRow(index); }
    int viewSelected() const override { return list_->currentRow(); }

  private:
    QListWidget* list_;
};

}  // namespace

Control* makeListControl(Panel& panel, const ControlSpec& spec, QWidget* parent) {
    return new ListControl(panel, spec, parent);
}

}  // namespace rxui
