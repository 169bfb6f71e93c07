// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Reads a panel resource file. The format, one statement per line:
//
//   # comment
//   panel PANEL id=2 title="RX4160A" callback=quitMain close=callback sizable=1 {
//     menubar MENUBAR id=10 {
//       menu MENUBAR_INSTRUMENT id=1 label="&Instrument" {
//         item MENUBAR_INIT_FIRST id=2 label="Open first found" callback=InstrumentInitialize
//         live=1 separator
//       }
//     }
//     row {
//       group "Measurement" cols=1 note="shown when every control inside is hidden" {
//         ring PANEL_RANGE id=49 label="Range" type=double callback=setRange {
//           item "10V" 10.0
//         }
//         numeric PANEL_NPLC id=47 label="NPLC" type=double min=0.03 max=100 callback=setNPLC
//       }
//     }
//   }
//
// A panel's body is a column of layout nodes: `row {}` and `column {}` boxes, `group ["title"]
// cols=N {}` grids (a title draws a frame), `stack {}` (shows the first child with a visible
// control), `tabs {}` (titled groups as the pages of a tab widget), `note "text"` and controls.
// Inside a group every child takes the next cell, or the cell `at=row,column`, over `span` cells.
// Tab visits the controls in the layout's reading order, whatever order the file declares them in:
// boxes in turn, a group's cells row by row, everything in a group before what follows it.
// Control kinds: numeric, ring, list, switch, toggle, button, led, textbox, string, text, graph. A
// menu item marked live=1 stays live while its panel is dimmed. Errors name the file and line.

#include <optional>
#include <string>
#include <string_view>

#include "resource_model.h"

namespace rxui {

struct ParseResult {
    std::optional<ResourceFile> file;
    std::string error;  // "<file>:<line>: <what is wrong>" when file is empty
};

// Bounds on what a resource file may hold; anything larger is an error, not a slow start.
inline constexpr std::size_t kMaxResourceFileBytes = 1 << 20;
inline constexpr std::size_t kMaxResourceLineBytes = 4096;
inline constexpr int kMaxLayoutDepth = 32;

ParseResult parseResource(std::string_view text, const std::string& fileName);
// Reads and parses the file at `path`; messages name it `displayName`.
ParseResult readResourceFile(const std::string& path, const std::string& displayName);

}  // namespace rxui
