// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// For tests: while the hook is installed, MessagePopup and PromptPopup show no window and never
// block. They record their title and text, and PromptPopup takes its answer from a queue.

#include <string>
#include <vector>

namespace rxui {

struct RecordedPopup {
    enum class Kind { Message, Prompt };
    Kind kind;
    std::string title;
    std::string text;
    bool masked = false;  // a prompt whose entry would be masked
};

void installPopupHook();
void removePopupHook();

// The popups recorded since the last call, oldest first; the record is emptied.
std::vector<RecordedPopup> takePopups();

// The next prompt is confirmed with `answer`; with an empty queue a prompt is cancelled.
void queuePromptAnswer(const std::string& answer);
void queuePromptCancel();

}  // namespace rxui
