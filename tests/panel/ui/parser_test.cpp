// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "resource_parser.h"
#include "ui_test_support.h"

namespace {

using rxui::parseResource;

struct BadFile {
    const char* name;
    std::string text;
    const char* error;  // expected in the message, after "t.uir:<line>: "
    // A line of 0 means that the message concerns the whole file and carries no line number.
    int line;
};

std::string panelWith(const std::string& body) { return "panel P id=1 {\n" + body + "\n}\n"; }

TEST(ResourceParser, ReadsPanelsMenusLayoutAndControls) {
    // In the raw string the backslashes reach the parser as written, so it is the parser that
    // turns \" into a quote in the title. It also has to skip the comment on the first line.
    const std::string text = R"(# a comment
panel MAIN id=3 title="Main \"meter\"" callback=quit close=callback sizable=0 {
  menubar BAR id=9 {
    menu BAR_FILE id=1 label="&File" {
      item BAR_OPEN id=2 label="Open" callback=open shortcut="Ctrl+O"
      separator
      item BAR_QUIT id=3 label="Quit" callback=open dimmed=1
    }
  }
  row {
    group "Measurement" cols=2 note="nothing" {
      ring MAIN_RANGE id=49 label="Range" type=double callback=setRange default=-1 {
        item "10V" 10.0
        item "Auto Range" -1
      }
      numeric MAIN_NPLC id=47 label="NPLC" type=double min=0.03 max=100 format=scientific precision=3 at=1,0
      note "hint" span=2
    }
    stack {
      switch MAIN_INPUT id=51 off_text="A" on_text="B" values=0,1 default=1
      led MAIN_LAMP id=4 on_color=0xFF0000
    }
  }
}
panel OTHER id=4 {
  text OTHER_UNITS id=2 default="V"
}
)";
    const auto result = parseResource(text, "t.uir");
    // The assertions on the file and on the sizes stop the test before anything is dereferenced or
    // indexed that is not there.
    ASSERT_TRUE(result.file) << result.error;
    ASSERT_EQ(result.file->panels.size(), 2u);
    const rxui::PanelSpec& main = result.file->panels[0];
    EXPECT_EQ(main.constant, "MAIN");
    EXPECT_EQ(main.id, 3);
    EXPECT_EQ(main.title, "Main \"meter\"");
    EXPECT_EQ(main.callback, "quit");
    EXPECT_FALSE(main.sizable);
    ASSERT_TRUE(main.menuBar);
    ASSERT_EQ(main.menuBar->menus.size(), 1u);
    // A separator counts as an item of its own, so Open, the separator and Quit are items 0, 1 and
    // 2.
    ASSERT_EQ(main.menuBar->menus[0].items.size(), 3u);
    EXPECT_TRUE(main.menuBar->menus[0].items[1].separator);
    EXPECT_TRUE(main.menuBar->menus[0].items[2].dimmed);
    EXPECT_EQ(main.menuBar->menus[0].items[0].shortcut, "Ctrl+O");

    // The controls form one flat list in file order, however deeply they are nested: ring,
    // numeric, switch, led. Notes, rows, groups and stacks are not in it.
    ASSERT_EQ(main.controls.size(), 4u);
    const rxui::ControlSpec& range = main.controls[0];
    EXPECT_EQ(range.kind, rxui::ControlKind::Ring);
    EXPECT_EQ(range.type, rxui::DataType::Double);
    ASSERT_EQ(range.items.size(), 2u);
    EXPECT_EQ(range.items[1].label, "Auto Range");
    // The file writes -1 without a decimal point; type=double makes it a real value, for the item
    // and for the default alike.
    EXPECT_EQ(range.items[1].value, rxui::Value{-1.0});
    EXPECT_EQ(*range.defaultValue, rxui::Value{-1.0});
    const rxui::ControlSpec& nplc = main.controls[1];
    EXPECT_EQ(*nplc.min, 0.03);
    EXPECT_EQ(nplc.format, VAL_SCIENTIFIC_FORMAT);
    EXPECT_EQ(nplc.precision, 3);
    EXPECT_EQ(main.controls[2].onText, "B");
    EXPECT_EQ(main.controls[3].onColor, 0xFF0000);

    // The same panel is also kept as a tree of layout nodes, which holds the nesting that the flat
    // list of controls leaves out.
    const rxui::LayoutNode& row = main.root.children.at(0);
    EXPECT_EQ(row.type, rxui::NodeType::Row);
    const rxui::LayoutNode& group = row.children.at(0);
    EXPECT_EQ(group.title, "Measurement");
    EXPECT_EQ(group.columns, 2);
    EXPECT_EQ(group.note, "nothing");
    // The first number of at=1,0 is the row. The group's children are the ring, the numeric and
    // the note, so the numeric is child 1.
    EXPECT_EQ(group.children.at(1).row, 1);
    // A note is a layout child though it is no control, hence index 2 here; its span covers both
    // columns of the group.
    EXPECT_EQ(group.children.at(2).span, 2);
    EXPECT_EQ(row.children.at(1).type, rxui::NodeType::Stack);
}

TEST(ResourceParser, RejectsBadFilesWithFileLineAndReason) {
    const std::vector<BadFile> cases = {
        {"empty file", "# nothing\n", "declares no panel", 0},
        {"something else than a panel", "control X id=1\n", "expected \"panel\"", 1},
        {"unknown control kind", panelWith("  knob P_A id=2"),
         "unknown statement or control kind \"knob\"", 2},
        {"control without id", panelWith("  led P_A label=\"x\""), "needs id=<number>", 2},
        {"id out of range", panelWith("  led P_A id=0"),
         "id=0 is not a whole number from 1 to 32767", 2},
        {"id used twice", panelWith("  led P_A id=2\n  led P_B id=2"), "control id 2 is used twice",
         3},
        {"constant used twice", panelWith("  led P_A id=2\n  led P_A id=3"),
         "constant P_A is used twice", 3},
        {"constant without the panel's prefix", panelWith("  led Q_A id=2"), "must begin with P_",
         2},
        {"constant in lower case", panelWith("  led P_a id=2"), "is not a constant name", 2},
        {"unterminated text", panelWith("  led P_A id=2 label=\"open"), "quoted text is not closed",
         2},
        {"unknown escape", panelWith("  led P_A id=2 label=\"a\\q\""), "unknown escape \\q", 2},
        {"block not closed", "panel P id=1 {\n  led P_A id=2\n", "is not closed with \"}\"", 1},
        {"stray closing brace", panelWith("  led P_A id=2\n}\n}"), "\"}\" without an open block",
         4},
        {"brace not alone", panelWith("  led P_A id=2\n} x"), "stands alone on its line", 3},
        {"attribute twice", panelWith("  led P_A id=2 id=3"), "attribute \"id\" is given twice", 2},
        {"unknown attribute", panelWith("  led P_A id=2 colour=1"), "has no attribute \"colour\"",
         2},
        {"attribute without value", panelWith("  led P_A id=2 label="), "has no value after \"=\"",
         2},
        {"name after the attributes", panelWith("  led id=2 P_A"), "names come first", 2},
        {"ring without type", panelWith("  ring P_A id=2"), "needs type=", 2},
        {"numeric holding text", panelWith("  numeric P_A id=2 type=text"),
         "holds a number, not text", 2},
        {"led holding a real", panelWith("  led P_A id=2 type=double"), "holds a whole number", 2},
        {"item value not a number",
         panelWith("  ring P_A id=2 type=int {\n    item \"x\" 1.5\n  }"),
         "not a whole number of type int", 3},
        {"item without value", panelWith("  ring P_A id=2 type=double {\n    item \"x\"\n  }"),
         "needs a value", 3},
        {"two items with one value",
         panelWith("  ring P_A id=2 type=int {\n    item \"x\" 1\n    item \"y\" 1\n  }"),
         "same value", 4},
        {"default not an item",
         panelWith("  ring P_A id=2 type=int default=3 {\n    item \"x\" 1\n  }"),
         "not the value of an item", 2},
        {"min above max", panelWith("  numeric P_A id=2 type=int min=5 max=1"), "min is above max",
         2},
        {"default outside the range", panelWith("  numeric P_A id=2 type=int max=1 default=5"),
         "outside min and max", 2},
        {"short default too large", panelWith("  numeric P_A id=2 type=short default=40000"),
         "not a whole number of type short", 2},
        {"unknown format", panelWith("  numeric P_A id=2 type=double format=roman"),
         "is not one of: decimal", 2},
        {"switch values equal", panelWith("  switch P_A id=2 values=1,1"), "must differ", 2},
        {"only one switch text", panelWith("  switch P_A id=2 on_text=\"B\""),
         "both off_text and on_text", 2},
        {"items on a numeric", panelWith("  numeric P_A id=2 type=int {\n  }"), "takes no block",
         2},
        {"group without block", panelWith("  group \"g\"\n  led P_A id=2"), "needs a block", 2},
        {"empty group", panelWith("  group \"g\" {\n  }\n  led P_A id=2"), "\"group\" is empty", 2},
        {"panel without controls", "panel P id=1 {\n}\n", "has no controls", 1},
        {"two menu bars",
         panelWith("  menubar B id=1 {\n    menu B_M id=1 label=\"m\" {\n    }\n  }\n  menubar C "
                   "id=2 {\n  }\n  led P_A id=2"),
         "one menu bar", 6},
        {"menu id twice",
         panelWith("  menubar B id=1 {\n    menu B_M id=1 label=\"m\" {\n      item B_I id=1 "
                   "label=\"i\"\n    }\n  }\n  led P_A id=2"),
         "menu id 1 is used twice", 4},
        {"callback not a name", panelWith("  button P_A id=2 callback=set-range"),
         "is not a function name", 2},
        {"two panels, one number",
         "panel P id=1 {\n  led P_A id=2\n}\npanel Q id=1 {\n  led Q_A id=2\n}\n",
         "resource number 1 is used twice", 4},
        {"close by callback without one", "panel P id=1 close=callback {\n  led P_A id=2\n}\n",
         "close=callback needs a callback", 1},
        {"line too long", panelWith("  led P_A id=2 label=\"" + std::string(5000, 'x') + "\""),
         "longer than 4096 bytes", 2},
        {"zero byte",
         panelWith(std::string("  led P_A id=2 label=\"a\0b\"",
                               sizeof("  led P_A id=2 label=\"a\0b\"") - 1)),
         "zero byte", 2},
    };
    for (const BadFile& bad : cases) {
        // The case's name is added to each failure message, as the checks below are the same for
        // every row.
        SCOPED_TRACE(bad.name);
        const auto result = parseResource(bad.text, "t.uir");
        // EXPECT instead of ASSERT lets the remaining rows run after one has failed.
        EXPECT_FALSE(result.file);
        const std::string where =
            bad.line > 0 ? "t.uir:" + std::to_string(bad.line) + ": " : "t.uir: ";
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the message begins with the file and line.
        EXPECT_EQ(result.error.rfind(where, 0), 0u) << result.error;
        EXPECT_NE(result.error.find(bad.error), std::string::npos) << result.error;
    }
}

TEST(ResourceParser, NestsNoDeeperThanItsBound) {
    std::string text = "panel P id=1 {\n";
    // One row more than the bound is opened, and the loop below closes the same number. The braces
    // therefore balance, and depth is the only thing wrong with the text.
    for (int i = 0; i < rxui::kMaxLayoutDepth + 1; ++i) text += "row {\n";
    text += "led P_A id=2\n";
    for (int i = 0; i < rxui::kMaxLayoutDepth + 1; ++i) text += "}\n";
    text += "}\n";
    const auto result = parseResource(text, "t.uir");
    EXPECT_FALSE(result.file);
    EXPECT_NE(result.error.find("nested too deeply"), std::string::npos) << result.error;
}

class LoadPanelErrors : public rxui_test::UiTest {
  protected:
    // Writes a resource file into the fixture's directory and returns its full path, ready for
    // LoadPanel. A file of the same name is overwritten.
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = dir_.path().toStdString() + "/" + name;
        // The stream is a temporary that is destroyed at the end of the statement, so the text is
        // flushed and the file closed before the path is used.
        std::ofstream(path) << text;
        return path;
    }
    // The directory and its files are removed with the fixture, so each test starts with an empty
    // one.
    QTemporaryDir dir_;
};

TEST_F(LoadPanelErrors, ReportsEachCauseAndLoadsNothing) {
    // This text must load without error, which the last check of the test confirms. It needs
    // testControl to be registered as a control callback.
    const std::string good = panelWith("  button P_A id=2 callback=testControl");
    struct Case {
        const char* name;
        std::string file;
        int resource;
        int code;
        const char* detail;
    };
    // The files are written while this table is built. Each row has one cause: good.uir, for
    // instance, is valid but holds only panel 1, so asking for 7 fails on the number alone. Wrong
    // callbacks are found in files that parse correctly, and testMenu is a known name of the wrong
    // kind, which gives the same code as an unknown name but another detail.
    const std::vector<Case> cases = {
        {"missing file", dir_.path().toStdString() + "/absent.uir", 1, UIEFileNotFound,
         "absent.uir: not found"},
        {"bad file", write("bad.uir", panelWith("  led P_A")), 1, UIEBadResourceFile,
         "bad.uir:2: \"led\" needs id=<number>"},
        {"no such panel", write("good.uir", good), 7, UIEResourceNotFound,
         "no panel has the resource number 7"},
        {"unknown callback", write("unknown.uir", panelWith("  button P_A id=2 callback=setRnage")),
         1, UIECallbackNotFound, "unknown.uir:2: unknown callback \"setRnage\" of P_A"},
        {"callback of another kind",
         write("kind.uir", panelWith("  button P_A id=2 callback=testMenu")), 1,
         UIECallbackNotFound,
         "kind.uir:2: callback \"testMenu\" of P_A is not registered as a control callback"},
        {"unknown panel callback",
         write("panelcb.uir", "panel P id=1 callback=quitNowhere {\n  led P_A id=2\n}\n"), 1,
         UIECallbackNotFound, "unknown callback \"quitNowhere\" of P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list of loaded panels is compared before and after, so a load that fails late, when
        // the file has already been parsed, must not leave a panel behind either.
        const auto before = rxui::loadedPanels();
        EXPECT_EQ(LoadPanel(0, c.file.c_str(), c.resource), c.code);
        EXPECT_NE(std::string(GetUILErrorDetail()).find(c.detail), std::string::npos)
            << GetUILErrorDetail();
        EXPECT_EQ(rxui::loadedPanels(), before);
    }
    EXPECT_EQ(LoadPanel(0, nullptr, 1), UIEBadArgument);
    // The file is valid, so the unknown parent handle is the only reason to refuse.
    EXPECT_EQ(LoadPanel(12345, write("child.uir", good).c_str(), 1), UIEBadParent);
    // The same text loads under a top-level parent, so the refusals above do not come from the
    // text itself.
    EXPECT_GT(LoadPanel(0, write("fine.uir", good).c_str(), 1), 0) << GetUILErrorDetail();
}

TEST_F(LoadPanelErrors, RegistryRefusesANameTakenByAnotherFunction) {
    // Registering a name again with the same function is no error. After this line the name is
    // certainly taken, which the duplicate check below relies on.
    EXPECT_EQ(RegisterCallback("testControl", rxui_test::testControl), UIENoError);
    // A lambda without captures converts to a plain function pointer, here one that differs from
    // testControl.
    const CtrlCallbackPtr other = [](int, int, int, void*, int, int) { return 0; };
    EXPECT_EQ(RegisterCallback("testControl", other), UIEDuplicateCallback);
    EXPECT_EQ(RegisterCallback("", other), UIEBadArgument);
    // The cast gives nullptr the type of a control callback. A null function is refused even
    // though the name is not empty.
    EXPECT_EQ(RegisterCallback("nullCallback", static_cast<CtrlCallbackPtr>(nullptr)),
              UIEBadArgument);
}

}  // namespace
