// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// What a panel resource file declares: panels with their menu bar, their layout (rows, columns,
// groups, stacks) and their controls. The parser fills it; the panel builder turns one panel of
// it into widgets.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "value.h"

namespace rxui {

enum class ControlKind {
    Numeric,
    Ring,
    List,
    Switch,
    Toggle,
    Button,
    Led,
    TextBox,
    String,
    Text,
    Graph
};

enum class CommitOn { EnterOrLeave, Enter };

struct ItemSpec {
    std::string label;
    Value value;
};

struct ControlSpec {
    int line = 0;
    std::string constant;
    int id = 0;
    ControlKind kind = ControlKind::Numeric;
    std::string label;
    DataType type = DataType::None;
    std::vector<ItemSpec> items;
    std::optional<Value> defaultValue;
    std::string callback;
    std::string tip;  // the tooltip: what the control sets or shows
    bool indicator = false;
    bool dimmed = false;
    bool visible = true;
    std::optional<double> min;
    std::optional<double> max;
    double increment = 1.0;
    int format = 0;       // VAL_..._FORMAT; 0 picks the data type's usual one
    int precision = -1;   // -1 picks the format's usual one
    int maxLength = 255;  // strings
    int width = 0;        // characters; 0 picks the kind's usual width
    int lines = 0;        // text boxes and list boxes: visible lines
    int onColor = 0x00C000;
    int offColor = 0x305030;
    std::string onText;  // switches drawn as two choices
    std::string offText;
    std::int64_t offValue = 0;
    std::int64_t onValue = 1;
    CommitOn commitOn = CommitOn::EnterOrLeave;
    bool history = false;  // strings: Up and Down recall the committed texts
    bool display = false;  // numerics and texts: the large reading-display look
};

enum class NodeType { Row, Column, Group, Stack, Tabs, Note, Control };

struct LayoutNode {
    NodeType type = NodeType::Column;
    int line = 0;
    std::string title;  // groups: the frame's title (no title: no frame), or their tab's
    std::string note;   // groups, stacks: shown instead when every control inside is hidden
    std::string text;   // notes
    int columns = 1;    // groups: cells per row
    int row = -1;       // place in the enclosing group's grid (-1: the next free cell)
    int column = -1;
    int span = 1;      // cells taken in the enclosing group's row
    int stretch = 0;   // share of spare room in the enclosing row or column
    int control = -1;  // index into PanelSpec::controls
    std::vector<LayoutNode> children;
};

struct MenuItemSpec {
    int line = 0;
    bool separator = false;
    std::string constant;
    int id = 0;
    std::string label;
    std::string callback;
    std::string shortcut;
    bool dimmed = false;
    bool live = false;  // stays live while its panel is dimmed
};

struct MenuSpec {
    int line = 0;
    std::string constant;
    int id = 0;
    std::string label;
    bool dimmed = false;
    std::vector<MenuItemSpec> items;
};

struct MenuBarSpec {
    int line = 0;
    std::string constant;
    int id = 0;
    std::vector<MenuSpec> menus;
};

// What closing the window does: tell the panel callback, nothing, hide or discard the panel.
enum class CloseAction { Callback, Ignore, Hide, Discard };

struct PanelSpec {
    int line = 0;
    std::string constant;
    int id = 0;
    std::string title;
    std::string callback;
    CloseAction close = CloseAction::Ignore;
    bool sizable = true;
    bool closable = true;
    std::optional<MenuBarSpec> menuBar;
    LayoutNode root;
    std::vector<ControlSpec> controls;
};

struct ResourceFile {
    std::string name;
    std::vector<PanelSpec> panels;

    const PanelSpec* find(int resourceId) const;
};

}  // namespace rxui
