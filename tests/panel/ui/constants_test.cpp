// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "resource_parser.h"

namespace {

using Constants = std::map<std::string, int>;

// Every line of a constants header is a comment, blank, the include guard, or a constant.
Constants readHeader(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    const std::regex constant(R"(^inline constexpr int ([A-Z][A-Z0-9_]*) = (\d+);(\s*//.*)?$)");
    Constants constants;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::smatch m;
        if (std::regex_match(line, m, constant)) {
            EXPECT_TRUE(constants.emplace(m[1], std::stoi(m[2])).second)
                << path << ":" << number << " repeats " << m[1];
        } else {
            EXPECT_TRUE(line.empty() || line.rfind("//", 0) == 0 || line == "#pragma once")
                << path << ":" << number << " is not a constant: " << line;
        }
    }
    return constants;
}

// The constants a resource file declares: panels, controls, menu bars, menus and items.
Constants readResource(const std::string& path) {
    const auto parsed = rxui::readResourceFile(path, path);
    EXPECT_TRUE(parsed.file) << parsed.error;
    Constants constants;
    if (!parsed.file) return constants;
    auto add = [&](const std::string& name, int id) {
        EXPECT_TRUE(constants.emplace(name, id).second) << path << " declares " << name << " twice";
    };
    for (const rxui::PanelSpec& panel : parsed.file->panels) {
        add(panel.constant, panel.id);
        for (const rxui::ControlSpec& control : panel.controls) add(control.constant, control.id);
        if (!panel.menuBar) continue;
        add(panel.menuBar->constant, panel.menuBar->id);
        for (const rxui::MenuSpec& menu : panel.menuBar->menus) {
            add(menu.constant, menu.id);
            for (const rxui::MenuItemSpec& item : menu.items) {
                if (!item.separator) add(item.constant, item.id);
            }
        }
    }
    return constants;
}

TEST(ConstantsHeaders, AgreeWithTheirResourceFiles) {
    for (const char* name : {"Rxpanel", "Initialize"}) {
        SCOPED_TRACE(name);
        const Constants header = readHeader(std::string(RXUI_PANEL_INCLUDE) + "/" + name + ".h");
        const Constants resource =
            readResource(std::string(RXUI_PANEL_RESOURCES) + "/" + name + ".uir");
        EXPECT_FALSE(header.empty());
        for (const auto& [constant, id] : header) {
            auto it = resource.find(constant);
            if (it == resource.end()) {
                ADD_FAILURE() << constant << " of the header has no control in the resource file";
            } else {
                EXPECT_EQ(it->second, id) << constant;
            }
        }
        for (const auto& [constant, id] : resource) {
            EXPECT_TRUE(header.count(constant))
                << constant << " (" << id << ") of the resource file has no constant";
        }
    }
}

// The ids the panel code relies on, from the tables it is written to.
TEST(ConstantsHeaders, KeepTheLookUpTablesOfTheManufacturingAndTriggerControls) {
    const Constants header = readHeader(std::string(RXUI_PANEL_INCLUDE) + "/Rxpanel.h");
    const std::vector<std::pair<std::string, std::vector<int>>> tables = {
        {"CALLINPANEL_MFG10_", {62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 48, 47, 46}},
        {"CALLINPANEL_MFG11_", {45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 31, 30, 23, 22}},
        {"CALLINPANEL_MFG12_", {21, 20, 19, 17, 16, 15, 14, 13, 11, 10, 9, 7, 5, 4, 3, 2}},
        {"TRIGPANEL_TTLT", {11, 4, 10, 9, 8, 7, 6, 5}},
    };
    for (const auto& [prefix, ids] : tables) {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const std::string constant = prefix + std::to_string(i);
            ASSERT_TRUE(header.count(constant)) << constant;
            EXPECT_EQ(header.at(constant), ids[i]) << constant;
        }
    }
}

}  // namespace
