// Copyright the RX4160A project contributors; licensed under the MIT licence.
// rxui_constants <resource file> <header>: writes the constants header of a panel resource file,
// as the build does for every resource file of a program. The header is rewritten only when its
// text changes, so that what includes it is not rebuilt for nothing.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "constants_header.h"
#include "resource_parser.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: rxui_constants <resource file> <header>\n");
        return 2;
    }
    const std::filesystem::path source = argv[1];
    const std::filesystem::path header = argv[2];
    const rxui::ParseResult parsed =
        rxui::readResourceFile(source.string(), source.filename().string());
    if (!parsed.file) {
        std::fprintf(stderr, "rxui_constants: %s\n", parsed.error.c_str());
        return 1;
    }
    const std::string text = rxui::constantsHeader(*parsed.file);

    std::ifstream existing(header, std::ios::binary);
    std::ostringstream old;
    old << existing.rdbuf();
    if (existing && old.str() == text) return 0;
    existing.close();

    std::error_code ignored;
    std::filesystem::create_directories(header.parent_path(), ignored);
    const std::filesystem::path partial = header.string() + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            std::fprintf(stderr, "rxui_constants: cannot write %s\n", partial.string().c_str());
            return 1;
        }
    }
    std::filesystem::rename(partial, header, ignored);
    if (ignored) {
        std::fprintf(stderr, "rxui_constants: cannot write %s: %s\n", header.string().c_str(),
                     ignored.message().c_str());
        return 1;
    }
    return 0;
}
