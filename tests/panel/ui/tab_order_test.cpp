// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Tab walks a panel in the reading order of its layout: top to bottom, left to right within a
// row, through a group before leaving it; every control that takes the focus once, and round.
#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <map>
#include <set>

#include "ui_test_support.h"

namespace {

using namespace rxui_test;

// A place Tab stops at: a control (its field holds the focus widget) or a tab bar.
struct Stop {
    int control = 0;  // 0: a tab bar
    QWidget* box = nullptr;
};

Stop stopOf(int panel, QWidget* focused) {
    for (int id : rxui::controlIds(panel)) {
        QWidget* field = rxui::controlField(panel, id);
        if (field == focused || field->isAncestorOf(focused)) return {id, field};
    }
    if (auto* bar = qobject_cast<QTabBar*>(focused)) return {0, bar};
    return {-1, focused};
}

// As Qt decides it: a widget that hands its focus to another is passed over.
bool takesTab(QWidget* w, QWidget* window) {
    return (w->focusPolicy() & Qt::TabFocus) != 0 && w->focusProxy() == nullptr &&
           w->isVisibleTo(window) && w->isEnabled();
}

// The controls the operator can reach with Tab now.
std::set<int> reachableControls(int panel) {
    QWidget* window = rxui::panelWindow(panel);
    std::set<int> ids;
    for (int id : rxui::controlIds(panel)) {
        QWidget* field = rxui::controlField(panel, id);
        bool reachable = takesTab(field, window);
        for (QWidget* part : field->findChildren<QWidget*>())
            reachable = reachable || takesTab(part, window);
        if (reachable) ids.insert(id);
    }
    return ids;
}

// `a` comes before `b` when reading the screen: wholly above it, or beside it and to its left.
// They are compared as the two children of their nearest common ancestor that hold them, so a
// group is read through before whatever follows it.
bool readsBefore(QWidget* a, QWidget* b) {
    QWidget* common = a->parentWidget();
    while (common != nullptr && !common->isAncestorOf(b)) common = common->parentWidget();
    if (common == nullptr) return false;
    while (a->parentWidget() != common) a = a->parentWidget();
    while (b->parentWidget() != common) b = b->parentWidget();
    const QRect ra = a->geometry();
    const QRect rb = b->geometry();
    if (ra.bottom() < rb.top()) return true;
    if (rb.bottom() < ra.top()) return false;
    return ra.left() < rb.left();
}

// Shows the panel's window active, so that keys move the focus as they do for the operator.
QWidget* showActive(int panel) {
    QWidget* window = rxui::panelWindow(panel);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    return window;
}

// Presses Tab from the first reachable widget until the focus comes back to where it started;
// the stops in the order Tab took them.
std::vector<Stop> tabRound(int panel) {
    QWidget* window = showActive(panel);
    QWidget* start = nullptr;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (takesTab(w, window)) {
            start = w;
            break;
        }
    }
    if (start == nullptr) return {};
    start->setFocus(Qt::TabFocusReason);
    start = QApplication::focusWidget();
    std::vector<Stop> stops;
    for (QWidget* at = start; stops.size() < 1000;) {
        stops.push_back(stopOf(panel, at));
        QTest::keyClick(at, Qt::Key_Tab);
        at = QApplication::focusWidget();
        if (at == nullptr) {
            ADD_FAILURE() << "Tab left the focus nowhere";
            break;
        }
        if (at == start) return stops;
    }
    ADD_FAILURE() << "Tab never came back to where it started";
    return stops;
}

// The round turned to start at the stop that reads before all others, when there is one.
std::vector<Stop> fromReadingFirst(std::vector<Stop> stops) {
    for (std::size_t i = 0; i < stops.size(); ++i) {
        bool beforeAll = true;
        for (std::size_t j = 0; j < stops.size(); ++j)
            beforeAll = beforeAll && (i == j || readsBefore(stops[i].box, stops[j].box));
        if (!beforeAll) continue;
        std::rotate(stops.begin(), stops.begin() + static_cast<std::ptrdiff_t>(i), stops.end());
        break;
    }
    return stops;
}

// Every stop of the round reads before every later one.
void expectReadingOrder(const std::vector<Stop>& stops, const std::string& where) {
    for (std::size_t i = 0; i < stops.size(); ++i) {
        for (std::size_t j = i + 1; j < stops.size(); ++j) {
            EXPECT_TRUE(readsBefore(stops[i].box, stops[j].box))
                << where << ": stop " << i << " (control " << stops[i].control
                << ") is visited before stop " << j << " (control " << stops[j].control
                << ") but reads after it";
        }
    }
}

// One round of Tab over what the panel shows now: each reachable control once, in reading order.
void expectRound(int panel, const std::string& where) {
    const std::vector<Stop> stops = fromReadingFirst(tabRound(panel));
    std::map<int, int> visits;
    for (const Stop& stop : stops) {
        EXPECT_NE(stop.control, -1) << where << ": Tab stopped outside every control";
        if (stop.control > 0) ++visits[stop.control];
    }
    for (const auto& [id, count] : visits) EXPECT_EQ(count, 1) << where << ": control " << id;
    std::set<int> visited;
    for (const auto& [id, count] : visits) visited.insert(id);
    EXPECT_EQ(visited, reachableControls(panel)) << where;
    expectReadingOrder(stops, where);
}

class TabOrder : public UiTest {};

TEST_F(TabOrder, EveryPanelOfBothResourceFilesIsWalkedInReadingOrder) {
    for (const char* name : {"Rxpanel.uir", "Initialize.uir"}) {
        auto parsed = rxui::readResourceFile(resourcePath(name), name);
        ASSERT_TRUE(parsed.file) << parsed.error;
        bindAllCallbacks(*parsed.file);
        for (const rxui::PanelSpec& spec : parsed.file->panels) {
            const int panel = LoadPanel(0, resourcePath(name).c_str(), spec.id);
            ASSERT_GT(panel, 0) << spec.constant << ": " << GetUILErrorDetail();
            QWidget* window = rxui::panelWindow(panel);
            const auto tabs = window->findChildren<QTabWidget*>();
            if (tabs.empty()) expectRound(panel, spec.constant);
            // Tab reaches the page shown: each page in turn.
            for (QTabWidget* pages : tabs) {
                for (int page = 0; page < pages->count(); ++page) {
                    pages->setCurrentIndex(page);
                    expectRound(panel, spec.constant + " page " + std::to_string(page));
                }
            }
            DiscardPanel(panel);
        }
    }
}

// The fixture declares its grid cells out of turn: Tab follows the cells, not the file. An
// indicator takes no focus, and once the program makes it hot it takes the focus in its place.
TEST_F(TabOrder, FollowsTheLayoutNotTheFile) {
    enum { ORDER = 1, A = 2, B, C, D, E, F, LATER, LAMP };
    const int panel = LoadPanel(0, fixture("tab_order.uir").c_str(), ORDER);
    ASSERT_GT(panel, 0) << GetUILErrorDetail();
    const auto order = [&] {
        std::vector<int> ids;
        for (const Stop& stop : fromReadingFirst(tabRound(panel))) ids.push_back(stop.control);
        return ids;
    };
    EXPECT_EQ(order(), (std::vector<int>{A, B, C, D, E, F}));
    expectRound(panel, "fixture");

    SetCtrlAttribute(panel, LATER, ATTR_CTRL_MODE, VAL_HOT);
    EXPECT_EQ(order(), (std::vector<int>{A, B, C, D, LATER, E, F}));
    // A dimmed control is passed over and keeps its place.
    SetCtrlAttribute(panel, C, ATTR_DIMMED, 1);
    EXPECT_EQ(order(), (std::vector<int>{A, B, D, LATER, E, F}));
    SetCtrlAttribute(panel, C, ATTR_DIMMED, 0);
    EXPECT_EQ(order(), (std::vector<int>{A, B, C, D, LATER, E, F}));

    // The arrow keys choose between a switch's two choices; it stays one stop.
    rxui::controlInput(panel, F)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    int on = 0;
    GetCtrlVal(panel, F, &on);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(stopOf(panel, QApplication::focusWidget()).control, F);
    EXPECT_EQ(order(), (std::vector<int>{A, B, C, D, LATER, E, F}));
}

}  // namespace
