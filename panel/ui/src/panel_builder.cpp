// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "panel_builder.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStackedLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "callback_registry.h"
#include "container.h"
#include "controls/factory.h"
#include "dispatcher.h"
#include "errors.h"
#include "panel.h"
#include "ui_state.h"

namespace rxui {

namespace {

// The gap in pixels between neighbouring widgets; a group's grid derives its own from it, 8 across
// and 5 down.
constexpr int kSpacing = 6;

std::string where(const ResourceFile& file, int line) {
    return file.name + ":" + std::to_string(line) + ": ";
}

// Every callback the panel names must be registered for its kind before anything is built.
template <typename Find>
int checkCallback(const ResourceFile& file, int line, const std::string& name,
                  const std::string& owner, CallbackKind kind, Find find) {
    // A missing name means the object has no callback, which is allowed.
    if (name.empty()) return UIENoError;
    bool otherKind = false;
    if (find(name, &otherKind) != nullptr) return UIENoError;
    return fail(UIECallbackNotFound,
                where(file, line) + (otherKind ? "callback \"" + name + "\" of " + owner +
                                                     " is not registered as a " +
                                                     callbackKindName(kind) + " callback"
                                               : "unknown callback \"" + name + "\" of " + owner));
}

// Checks the panel, then its controls, then its menu items, and reports the first failure. Each
// loop tests the error of the previous check before making the next one, so a failure of the last
// control is caught by the first menu item, or by the final return if there is none.
int checkCallbacks(const ResourceFile& file, const PanelSpec& spec) {
    int error =
        checkCallback(file, spec.line, spec.callback, spec.constant, CallbackKind::Panel,
                      [](const std::string& n, bool* o) { return findPanelCallback(n, o); });
    for (const ControlSpec& control : spec.controls) {
        if (error != UIENoError) return error;
        error = checkCallback(
            file, control.line, control.callback, control.constant, CallbackKind::Control,
            [](const std::string& n, bool* o) { return findControlCallback(n, o); });
    }
    if (spec.menuBar) {
        for (const MenuSpec& menu : spec.menuBar->menus) {
            for (const MenuItemSpec& item : menu.items) {
                if (error != UIENoError) return error;
                error = checkCallback(
                    file, item.line, item.callback, item.constant, CallbackKind::Menu,
                    [](const std::string& n, bool* o) { return findMenuCallback(n, o); });
            }
        }
    }
    return error;
}

// Walks the layout tree and creates a widget for each node, noting on the way the controls built
// and the widgets that take focus. Call build() for the root first and finish() once afterwards,
// when both lists are complete. It keeps references to the panel and its spec, so it must not
// outlive them.
class Builder {
  public:
    Builder(Panel& panel, const PanelSpec& spec) : panel_(panel), spec_(spec) {}

    QWidget* build(const LayoutNode& node, QWidget* parent) {
        switch (node.type) {
            case NodeType::Row:
            case NodeType::Column: return box(node, parent);
            case NodeType::Group: return group(node, parent);
            case NodeType::Stack: return stack(node, parent);
            case NodeType::Tabs: return tabs(node, parent);
            case NodeType::Note: return note(node, parent);
            case NodeType::Control: return single(node, parent);
        }
        // Reached only if the type is none of the enumerators above; leaving out a default lets
        // the compiler warn about a node type added later.
        return nullptr;
    }

    // The focus follows the reading order of the layout. The chain is set while every input still
    // has its own focus policy: an indicator the program makes hot later takes the focus in its
    // place.
    void finish() {
        // Links neighbours pairwise: stops A, B, C give the calls (A, B) and (B, C). Starting at 1
        // makes an empty list or a single stop do nothing.
        for (std::size_t i = 1; i < focusOrder_.size(); ++i)
            QWidget::setTabOrder(focusOrder_[i - 1], focusOrder_[i]);
        for (Control* control : built_) control->applySpec();
    }

  private:
    // node.control is an index into the spec's controls, not an id. The control is entered in the
    // panel's table under its id here, which is what controlsUnder() later looks up.
    Control* control(const LayoutNode& node, QWidget* parent) {
        const ControlSpec& spec = spec_.controls[node.control];
        Control* c = makeControl(panel_, spec, parent);
        c->setCallback(findControlCallback(spec.callback));
        panel_.controls()[spec.id] = c;
        built_.push_back(c);
        addFocusStops(*c);
        return c;
    }

    // The control's field, or the choices a field holds when it takes no focus itself.
    void addFocusStops(const Control& c) {
        QWidget* field = c.field();
        if (field->focusPolicy() != Qt::NoFocus) {
            focusOrder_.push_back(field);
            return;
        }
        addFocusParts(field);
    }

    // Looks at direct children only, so the inner widgets of a compound part don't become stops of
    // their own.
    void addFocusParts(QWidget* holder) {
        for (QWidget* part : holder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (part->focusPolicy() != Qt::NoFocus) focusOrder_.push_back(part);
        }
    }

    // Collects the controls of a subtree in layout order. The subtree has to be built already: the
    // lookup goes through the panel's table, which gives null for a control not yet made.
    void controlsUnder(const LayoutNode& node, std::vector<Control*>& out) const {
        if (node.type == NodeType::Control) {
            out.push_back(panel_.control(spec_.controls[node.control].id));
            return;
        }
        for (const LayoutNode& child : node.children) controlsUnder(child, out);
    }

    QWidget* box(const LayoutNode& node, QWidget* parent) {
        auto* widget = new QWidget(parent);
        QBoxLayout* layout = node.type == NodeType::Row
                                 ? static_cast<QBoxLayout*>(new QHBoxLayout(widget))
                                 : static_cast<QBoxLayout*>(new QVBoxLayout(widget));
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(kSpacing);
        bool stretched = false;
        for (const LayoutNode& child : node.children) {
            layout->addWidget(build(child, widget), child.stretch);
            stretched = stretched || child.stretch > 0;
        }
        // If no child claims the spare length, an empty stretch at the end takes it, so the
        // children stay together at the top or left instead of being spread apart.
        if (!stretched) layout->addStretch(1);
        return widget;
    }

    // A control on its own in a row or column: its caption beside its field.
    QWidget* single(const LayoutNode& node, QWidget* parent) {
        auto* widget = new QWidget(parent);
        auto* layout = new QHBoxLayout(widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(kSpacing);
        Control* c = control(node, widget);
        if (c->caption() != nullptr) layout->addWidget(c->caption());
        layout->addWidget(c->field(), 1);
        return widget;
    }

    QWidget* note(const LayoutNode& node, QWidget* parent) {
        auto* label = new QLabel(QString::fromStdString(node.text), parent);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        return label;
    }

    // Wraps `content` in a two-page stack whose second page is the note, shown by the container
    // once every control of the first page is hidden.
    QWidget* withNote(const LayoutNode& node, QWidget* content, QWidget* parent) {
        auto* holder = new QWidget(parent);
        auto* pages = new QStackedLayout(holder);
        content->setParent(holder);
        pages->addWidget(content);
        auto* label = new QLabel(QString::fromStdString(node.note), holder);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setProperty("rxuiNote", true);
        pages->addWidget(label);
        // These lists are filled from the panel's table, so the content must have been built
        // before this call, as group() does. The single list belongs to page 0 and the final
        // argument, 1, is the index of the note's page.
        std::vector<Control*> controls;
        controlsUnder(node, controls);
        panel_.adoptContainer(
            std::make_unique<Container>(pages, std::vector<std::vector<Control*>>{controls}, 1));
        return holder;
    }

    // Lays the children out in a grid where each cell of the layout is two grid columns, the
    // caption in 2 * c and the field in 2 * c + 1, so that captions and fields line up down the
    // group. A child with a row of its own is put there; the others flow into free cells.
    QWidget* group(const LayoutNode& node, QWidget* parent) {
        QWidget* frame = node.title.empty()
                             ? new QWidget(parent)
                             : new QGroupBox(QString::fromStdString(node.title), parent);
        auto* outer = new QVBoxLayout(frame);
        if (node.title.empty()) outer->setContentsMargins(0, 0, 0, 0);
        auto* grid = new QWidget(frame);
        auto* cells = new QGridLayout(grid);
        cells->setContentsMargins(0, 0, 0, 0);
        cells->setHorizontalSpacing(kSpacing + 2);
        cells->setVerticalSpacing(kSpacing - 1);
        std::set<std::pair<int, int>> taken;
        // The focus stops of each cell, put in reading order once all are placed.
        struct CellStops {
            int row;
            int column;
            std::vector<QWidget*> stops;
        };
        std::vector<CellStops> cellStops;
        const std::size_t groupStart = focusOrder_.size();
        int row = 0;
        int column = 0;
        int lastRow = 0;
        bool stretched = false;
        for (const LayoutNode& child : node.children) {
            int r = child.row;
            int c = child.column;
            // A negative row marks a child that flows. A child with an explicit cell leaves the
            // flow's row and column where they were.
            if (r < 0) {
                // The next free cell, row by row.
                while (true) {
                    // With 3 columns, a child of span 2 at column 2 would reach 4, so it moves to
                    // column 0 of the next row. The test for column > 0 matters when a span is
                    // wider than the group: such a child is accepted at the start of a free row,
                    // where wrapping again would never end.
                    if (column + child.span > node.columns && column > 0) {
                        ++row;
                        column = 0;
                    }
                    bool free = true;
                    for (int s = 0; s < child.span; ++s)
                        free = free && taken.count({row, column + s}) == 0;
                    if (free) break;
                    ++column;
                }
                r = row;
                c = column;
                column += child.span;
            }
            // Explicit cells are recorded too, so children that flow in later step around them.
            for (int s = 0; s < child.span; ++s) taken.insert({r, c + s});
            lastRow = std::max(lastRow, r);
            const std::size_t childStart = focusOrder_.size();
            place(child, cells, grid, r, c);
            // Everything appended to the focus order since childStart belongs to this child; a
            // nested group contributes several stops, which stay together and in their own order.
            cellStops.push_back({r, c, {focusOrder_.begin() + childStart, focusOrder_.end()}});
            // A stretching child's row takes the group's spare height; otherwise a row below
            // the last one does.
            if (child.stretch > 0) {
                // Several children may stretch in the same row; the largest factor wins, whatever
                // order they come in.
                cells->setRowStretch(r, std::max(cells->rowStretch(r), child.stretch));
                stretched = true;
            }
        }
        if (!stretched) cells->setRowStretch(lastRow + 1, 1);
        // Children may be listed out of reading order: one placed at row 1 and listed before one
        // at row 0 has its stops moved behind. The stable sort keeps listing order for equal
        // cells.
        std::stable_sort(cellStops.begin(), cellStops.end(),
                         [](const CellStops& a, const CellStops& b) {
                             return std::tie(a.row, a.column) < std::tie(b.row, b.column);
                         });
        // Cuts the list back to what stood there before this group, then appends the same stops in
        // cell order. Stops of earlier siblings and outer groups are not touched.
        focusOrder_.resize(groupStart);
        for (const CellStops& cell : cellStops)
            focusOrder_.insert(focusOrder_.end(), cell.stops.begin(), cell.stops.end());
        // The cells keep their natural widths and the spare room goes to the right; what a child
        // spanning a cell needs beyond them widens the field columns, not the captions.
        for (int c = 0; c < node.columns; ++c) cells->setColumnStretch(2 * c + 1, 1);
        // For 2 columns, the stretch lies on grid columns 1 and 3, the fields, and on 4, the one
        // past the last cell.
        cells->setColumnStretch(2 * node.columns, 1);
        outer->addWidget(node.note.empty() ? grid : withNote(node, grid, frame));
        return frame;
    }

    // Turns a cell into grid columns. For c = 1 and span 2, firstColumn is 2 and columns is 4: a
    // caption goes in grid column 2 and its field covers 3 to 5. Without a caption, or for a
    // nested node, the whole range 2 to 5 is used.
    void place(const LayoutNode& child, QGridLayout* cells, QWidget* grid, int r, int c) {
        const int firstColumn = 2 * c;
        const int columns = 2 * child.span;
        if (child.type != NodeType::Control) {
            cells->addWidget(build(child, grid), r, firstColumn, 1, columns);
            return;
        }
        Control* control = this->control(child, grid);
        // Rings, texts and lists take the width of their column; numbers, buttons, lamps and
        // switches keep their own.
        const ControlKind kind = control->kind();
        const bool fills = kind == ControlKind::Ring || kind == ControlKind::String ||
                           kind == ControlKind::TextBox || kind == ControlKind::List ||
                           kind == ControlKind::Text || kind == ControlKind::Graph;
        // In a grid layout an empty alignment lets the widget fill its cell, while any alignment
        // flag holds it to its size hint.
        const Qt::Alignment alignment = fills ? Qt::Alignment() : Qt::AlignLeft | Qt::AlignVCenter;
        if (control->caption() != nullptr) {
            cells->addWidget(control->caption(), r, firstColumn, Qt::AlignLeft | Qt::AlignVCenter);
            cells->addWidget(control->field(), r, firstColumn + 1, 1, columns - 1, alignment);
        } else {
            cells->addWidget(control->field(), r, firstColumn, 1, columns, alignment);
        }
    }

    // Makes each child a page. The list at index i in controls describes page i, so pages and
    // lists must be added in step, and a child must be built before its controls are collected.
    QWidget* stack(const LayoutNode& node, QWidget* parent) {
        auto* holder = new QWidget(parent);
        auto* pages = new QStackedLayout(holder);
        std::vector<std::vector<Control*>> controls;
        for (const LayoutNode& child : node.children) {
            pages->addWidget(build(child, holder));
            controls.emplace_back();
            controlsUnder(child, controls.back());
        }
        // Stays -1 without a note. Otherwise the note is added after the children, so with 3 of
        // them its index is 3, and it has no list in controls.
        int notePage = -1;
        if (!node.note.empty()) {
            auto* label = new QLabel(QString::fromStdString(node.note), holder);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignCenter);
            label->setWordWrap(true);
            label->setProperty("rxuiNote", true);
            notePage = pages->addWidget(label);
        }
        panel_.adoptContainer(std::make_unique<Container>(pages, std::move(controls), notePage));
        return holder;
    }

    // Each group a page, its title on the page's tab instead of a frame.
    QWidget* tabs(const LayoutNode& node, QWidget* parent) {
        auto* pages = new QTabWidget(parent);
        // The tab bar takes the focus in the tab widget's place, which would otherwise stay at
        // its own place in the chain and hand the focus over from there. Setting the policy
        // sets the bar's too, which keeps its own.
        QTabBar* bar = pages->tabBar();
        const Qt::FocusPolicy barPolicy = bar->focusPolicy();
        pages->setFocusPolicy(Qt::NoFocus);
        bar->setFocusPolicy(barPolicy);
        focusOrder_.push_back(bar);
        addFocusParts(bar);  // its scroll buttons
        for (const LayoutNode& child : node.children) {
            // Builds from a copy with the title removed, since group() draws a framed box for any
            // node that has one; the tab's text still comes from the original child.
            LayoutNode page = child;
            page.title.clear();
            QWidget* content = build(page, pages);
            // An untitled group sets its layout margins to zero, so the page needs this margin to
            // keep its content off the edge of the tab pane.
            content->setContentsMargins(kSpacing, kSpacing, kSpacing, kSpacing);
            pages->addTab(content, QString::fromStdString(child.title));
        }
        return pages;
    }

    Panel& panel_;
    const PanelSpec& spec_;
    std::vector<Control*> built_;
    std::vector<QWidget*> focusOrder_;  // what Tab visits, in the layout's reading order
};

// Creates the menus and records each menu and item by id in the MenuBar, which later events and
// dimming work from. Callback names were checked before the build, so a named callback is expected
// to be found here.
void buildMenuBar(Panel& panel, const MenuBarSpec& spec, QVBoxLayout* layout, PanelWindow* window) {
    auto* widget = new QMenuBar(window);
    auto bar = std::make_unique<MenuBar>(newHandle(), panel, widget);
    MenuBar* raw = bar.get();
    for (const MenuSpec& menuSpec : spec.menus) {
        QMenu* menu = widget->addMenu(QString::fromStdString(menuSpec.label));
        menu->menuAction()->setEnabled(!menuSpec.dimmed);
        // The values follow the order of Entry's fields: action, callback, menu, parentMenu,
        // dimmed, live. A menu has no callback and no parent; reordering the struct would silently
        // change what is stored.
        raw->entries()[menuSpec.id] = {menu->menuAction(), nullptr, true, 0,
                                       menuSpec.dimmed,    false};
        for (const MenuItemSpec& item : menuSpec.items) {
            // Separators get no entry, so they have no id to look up and play no part in dimming.
            if (item.separator) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromStdString(item.label));
            if (!item.shortcut.empty())
                action->setShortcut(QKeySequence(QString::fromStdString(item.shortcut)));
            action->setEnabled(!item.dimmed);
            // The parent menu's id stored here is what lets applyDimming() keep a menu enabled for
            // the sake of its live items.
            raw->entries()[item.id] = {action,      findMenuCallback(item.callback),
                                       false,       menuSpec.id,
                                       item.dimmed, item.live};
            // The id is copied because the handler runs long after this loop, when the spec's item
            // may no longer exist. The panel is the connection's context object, so Qt drops the
            // connection when the panel is destroyed.
            const int id = item.id;
            QObject::connect(action, &QAction::triggered, &panel,
                             [raw, id] { raiseMenuEvent(*raw, id); });
        }
    }
    layout->setMenuBar(widget);
    addMenuBar(raw);
    // Ownership passes to the panel, but the MenuBar itself doesn't move, so the raw pointer held
    // by the handlers and given to addMenuBar() still points to it.
    panel.setMenuBar(std::move(bar));
}

}  // namespace

// Checks the callbacks and finds the parent before it allocates anything, so those failures leave
// nothing to undo. Then it creates the panel and window, the menu bar, the body's controls and
// finally the window flags, and only then enters the panel in the table.
int buildPanel(const ResourceFile& file, const PanelSpec& spec, int parent) {
    if (const int error = checkCallbacks(file, spec); error != UIENoError) return error;
    Panel* parentPanel = nullptr;
    if (parent != 0) {
        parentPanel = findPanel(parent);
        if (parentPanel == nullptr)
            return fail(UIEBadParent, "parent panel " + std::to_string(parent) + " is not loaded");
    }

    const int handle = newHandle();
    auto* panel = new Panel(handle, parent, spec, file.name);
    panel->setCallback(findPanelCallback(spec.callback));
    // A child panel's window is a Qt child of its parent's window, so Qt deletes it together with
    // that window; a panel without a parent gets a window of its own.
    auto* window =
        new PanelWindow(*panel, parentPanel != nullptr ? parentPanel->window() : nullptr);
    window->setWindowTitle(QString::fromStdString(spec.title));
    window->setObjectName(QString::fromStdString(spec.constant));

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* body = new QWidget(window);
    body->setObjectName("rxuiBody");
    body->setAttribute(Qt::WA_StyledBackground, true);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(6, 6, 6, 8);
    // The panel has to know its window before setBehaviour() runs, which otherwise only stores the
    // settings and leaves the window flags alone.
    panel->setWindow(window, body);
    if (spec.menuBar) buildMenuBar(*panel, *spec.menuBar, layout, window);

    Builder builder(*panel, spec);
    bodyLayout->addWidget(builder.build(spec.root, body));
    layout->addWidget(body);
    // Runs after the whole tree is built, as the tab chain needs all its widgets in place and the
    // specs are applied only once the chain is set.
    builder.finish();
    Panel::Behaviour behaviour;
    behaviour.sizable = spec.sizable;
    // Only a panel without a parent can be minimized or maximized; the maximize button also
    // requires the panel to be sizable.
    behaviour.canMinimize = parentPanel == nullptr;
    behaviour.canMaximize = parentPanel == nullptr;
    behaviour.closeVisible = spec.closable;
    panel->setBehaviour(behaviour);

    addPanel(panel);
    if (parentPanel != nullptr) parentPanel->children().push_back(handle);
    // The size is taken last, when the menu bar, the controls and their applied specs all count
    // towards the layout's size hint. The window is not shown here.
    window->adjustSize();
    succeed();
    return handle;
}

}  // namespace rxui
