// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "dispatcher.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <deque>

#include "control.h"
#include "panel.h"
#include "ui_state.h"
#include "userint.h"

namespace rxui {

namespace {

// Carries operator actions to the callbacks and keeps commits for GetUserEvent. The raise
// functions run a callback inside a CallbackScope and may then queue a commit; takeUserEvent()
// pumps Qt's events until the queue yields one. The two depth counters in the shared state decide
// whether commits are collected and when leftovers are dropped. runLoop() and quitLoop() share the
// quit flag, which also ends a waiting takeUserEvent().
struct UserEvent {
    int panel;
    int control;
};

// Commits wait here for GetUserEvent only while a callback or GetUserEvent runs; a loop inside a
// callback takes them, and what it leaves is forgotten when the outermost callback returns.
constexpr std::size_t kMaxQueuedEvents = 256;

// One instance serves every function here without a lock, so they all belong on the GUI thread.
struct DispatchState {
    int callbackDepth = 0;
    int userEventDepth = 0;
    std::deque<UserEvent> queue;
    QPointer<QEventLoop> loop;
    bool quitRequested = false;
    int quitCode = 0;
    unsigned long operatorActions = 0;
};

DispatchState& state() {
    static DispatchState s;
    return s;
}

void forgetUntakenEvents() {
    // Both depths must be zero: a takeUserEvent() that ends inside a callback leaves the queue for
    // the next call in that callback's loop.
    if (state().callbackDepth == 0 && state().userEventDepth == 0) state().queue.clear();
}

class CallbackScope {
  public:
    CallbackScope() { ++state().callbackDepth; }
    ~CallbackScope() {
        --state().callbackDepth;
        forgetUntakenEvents();
    }
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;
};

bool collecting() { return state().callbackDepth > 0 || state().userEventDepth > 0; }

void queueCommit(int panel, int control) {
    auto& queue = state().queue;
    // When full, the oldest commit gives way to the newest.
    if (queue.size() == kMaxQueuedEvents) queue.pop_front();
    queue.push_back({panel, control});
}

}  // namespace

void raiseControlEvent(Control& control, int event) {
    Panel& panel = control.panel();
    if (panel.discarded()) return;
    // The callback may discard the panel: take what is needed afterwards first.
    const int handle = panel.handle();
    const int id = control.id();
    const CtrlCallbackPtr callback = control.callback();
    // Settled before CallbackScope raises the depth; afterwards collecting() would be true for
    // every commit that has a callback.
    const bool collect = event == EVENT_COMMIT && collecting();
    if (event == EVENT_COMMIT) ++state().operatorActions;
    int swallowed = 0;
    if (callback != nullptr) {
        CallbackScope scope;
        swallowed = callback(handle, id, event, nullptr, 0, 0);
    }
    // Uses the copied handle and id, since the control may be gone by now. A nonzero return from
    // the callback keeps the commit out of the queue.
    if (collect && swallowed == 0) queueCommit(handle, id);
}

void raisePanelEvent(Panel& panel, int event) {
    if (panel.discarded()) return;
    const int handle = panel.handle();
    if (event == EVENT_CLOSE) ++state().operatorActions;
    // Covers every close action, so insideDispatch() is also true while a panel is being hidden or
    // discarded.
    CallbackScope scope;
    switch (panel.closeAction()) {
        case CloseAction::Callback:
            // The callback receives whatever event was raised, whereas hiding and discarding react
            // to EVENT_CLOSE alone.
            if (panel.callback() != nullptr) panel.callback()(handle, event, nullptr, 0, 0);
            break;
        case CloseAction::Hide:
            if (event == EVENT_CLOSE && panel.window() != nullptr) panel.window()->hide();
            break;
        case CloseAction::Discard:
            if (event == EVENT_CLOSE) discardPanel(handle);
            break;
        case CloseAction::Ignore: break;
    }
}

void raiseMenuEvent(MenuBar& bar, int item) {
    if (bar.panel().discarded()) return;
    MenuBar::Entry* entry = bar.entry(item);
    if (entry == nullptr) return;
    const int barHandle = bar.handle();
    const int panelHandle = bar.panel().handle();
    // Copied out of the entry, which the callback might change or remove while it runs.
    const MenuCallbackPtr callback = entry->callback;
    const bool collect = collecting();
    ++state().operatorActions;
    if (callback != nullptr) {
        CallbackScope scope;
        callback(barHandle, item, nullptr, panelHandle);
    }
    // Queued with the bar's handle in place of a panel's, and whatever the callback did, as its
    // result is not looked at.
    if (collect) queueCommit(barHandle, item);
}

unsigned long operatorActionCount() { return state().operatorActions; }

bool insideDispatch() { return state().callbackDepth > 0 || state().userEventDepth > 0; }

void processPendingEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Panels discarded by callbacks are destroyed once nothing of theirs can be running.
    if (!insideDispatch()) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int takeUserEvent(bool wait, int* panel, int* control) {
    // Raised while events are pumped, so that collecting() holds and commits made outside any
    // callback reach the queue too.
    ++state().userEventDepth;
    int event = EVENT_NONE;
    int eventPanel = 0;
    int eventControl = 0;
    while (true) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!state().queue.empty()) {
            const UserEvent next = state().queue.front();
            state().queue.pop_front();
            event = EVENT_COMMIT;
            eventPanel = next.panel;
            eventControl = next.control;
            break;
        }
        // A quit request ends the wait with EVENT_NONE and zero handles. The flag stays set, so a
        // later runLoop() returns at once.
        if (!wait || state().quitRequested) break;
        // Sleeps until events arrive and handles them; the next round then looks at the queue.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // Lowered before forgetUntakenEvents(), which does nothing while this depth counts.
    --state().userEventDepth;
    forgetUntakenEvents();
    if (panel != nullptr) *panel = eventPanel;
    if (control != nullptr) *control = eventControl;
    return event;
}

int runLoop() {
    // A quit requested before the loop starts would otherwise be lost, and the loop would run on.
    if (state().quitRequested) {
        state().quitRequested = false;
        return state().quitCode;
    }
    QEventLoop loop;
    QPointer<QEventLoop> outer = state().loop;
    state().loop = &loop;
    const int code = loop.exec();
    // Loops can nest: quitLoop() reaches the innermost, and the outer one becomes current again
    // here.
    state().loop = outer;
    state().quitRequested = false;
    return code;
}

void quitLoop(int code) {
    state().quitRequested = true;
    state().quitCode = code;
    // With no loop running only the flag and code are kept, for the next runLoop() to return.
    if (state().loop) state().loop->exit(code);
}

bool takeQuitRequestFromLoop(int* code) {
    if (!state().quitRequested) return false;
    if (code != nullptr) *code = state().quitCode;
    state().quitRequested = false;
    return true;
}

}  // namespace rxui
