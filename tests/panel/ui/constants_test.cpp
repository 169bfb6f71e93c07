// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "constants_header.h"
#include "resource_parser.h"

namespace {

using Constants = std::map<std::string, int>;

// Every line of a generated header is a comment, blank, the include guard, or a constant.
Constants readHeader(const std::string& text) {
    std::istringstream in(text);
    const std::regex constant(R"(^inline constexpr int ([A-Z][A-Z0-9_]*) = (\d+);$)");
    Constants constants;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::smatch m;
        if (std::regex_match(line, m, constant)) {
            EXPECT_TRUE(constants.emplace(m[1], std::stoi(m[2])).second)
                << "line " << number << " repeats " << m[1];
        } else {
            EXPECT_TRUE(line.empty() || line.rfind("// ", 0) == 0 || line == "#pragma once")
                << "line " << number << " is not a constant: " << line;
        }
    }
    return constants;
}

// The constants a resource file declares: panels, controls, menu bars, menus and items.
Constants declaredIn(const rxui::ResourceFile& file) {
    Constants constants;
    auto add = [&](const std::string& name, int id) {
        EXPECT_TRUE(constants.emplace(name, id).second)
            << file.name << " declares " << name << " twice";
    };
    for (const rxui::PanelSpec& panel : file.panels) {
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

// The generated header holds every constant of the file with its id, menus and menu items
// included, and nothing else; the program's headers are made this way by the build.
TEST(ConstantsHeaders, HoldEveryConstantOfTheResourceFile) {
    for (const std::string& path : {std::string(RXUI_PANEL_RESOURCES) + "/Rxpanel.uir",
                                    std::string(RXUI_PANEL_RESOURCES) + "/Initialize.uir",
                                    std::string(RXUI_TEST_FIXTURES) + "/controls.uir"}) {
        SCOPED_TRACE(path);
        const auto parsed = rxui::readResourceFile(path, "file.uir");
        ASSERT_TRUE(parsed.file) << parsed.error;
        const std::string text = rxui::constantsHeader(*parsed.file);
        EXPECT_NE(text.find("#pragma once"), std::string::npos);
        EXPECT_NE(text.find("file.uir"), std::string::npos) << "names its source";
        const Constants header = readHeader(text);
        const Constants resource = declaredIn(*parsed.file);
        EXPECT_FALSE(resource.empty());
        EXPECT_EQ(header, resource);
    }
}

// The ids the panel code relies on, from the tables it is written to.
TEST(ConstantsHeaders, ResourceFileKeepsTheLookUpTablesOfTheManufacturingAndTriggerControls) {
    const auto parsed =
        rxui::readResourceFile(std::string(RXUI_PANEL_RESOURCES) + "/Rxpanel.uir", "Rxpanel.uir");
    ASSERT_TRUE(parsed.file) << parsed.error;
    const Constants header = declaredIn(*parsed.file);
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
