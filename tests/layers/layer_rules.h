#pragma once
// The layer table and the rules the layer test checks the tree against:
// which folder's code may include which, the order of the areas inside the
// cashier and each module, and the CMake targets' link lists. The drawing in
// the architecture notes is printed from the same table (layer_drawing).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tovix::layers {

// A layer: a folder and the layers its code may include (its own always).
// "modules/*" stands for every plug-in folder modules/<name> but
// modules/documents, which is a library of its own.
struct Layer {
    std::string folder;
    std::vector<std::string> may;
    std::string what; // its line in the drawing
    // Layers it loads at run time and never includes (the plug-ins a program
    // opens); drawn below it, not checked.
    std::vector<std::string> loads = {};
};

// The one file a layer may include outside its row.
struct PassingFile {
    std::string from;
    std::string file;
};

const std::vector<Layer> &layerTable();
const std::vector<PassingFile> &passingFiles();

// Tests, tools and benchmarks may include anything; product code never
// includes them.
bool isFreeFolder(const std::string &path);

// "platform/x/..." -> "platform/x"; "modules/<name>/..." -> "modules/<name>";
// "top/..." -> "top"; "" for a file at the root.
std::string layerOf(const std::string &path);

// Why the file `from` may not include the file `to` (paths from the source
// root), or "" when it may. Areas are not looked at.
std::string violation(const std::string &from, const std::string &to);

// The areas of a folder (the cashier, a module) from the bottom up: an area
// includes only itself and the areas before it; the folder's own files (its
// entry) may include every area, and no area includes them.
struct AreaOrder {
    std::string folder; // "cashier", "modules/base"
    std::vector<std::string> areas;
};
// The areas of a README: the rows of its first table headed "area" whose
// first cell is a folder ("`till/`"), in the table's order; none without such
// a table.
std::optional<std::vector<std::string>> areasOfReadme(const std::string &text);
// Why `from` may not include `to` by the order of areas, or "".
std::string areaViolation(const AreaOrder &order, const std::string &from, const std::string &to);

// The name a line includes ("x/y.h" of `#include "x/y.h"` or
// `#include <x/y.h>`), with whether it was written with angle brackets; none
// for another line.
struct IncludeLine {
    std::string name;
    bool angle = false;
};
std::optional<IncludeLine> includeOf(const std::string &line);

// A target of the tree's CMake files: where it is made and what it links.
struct Target {
    std::string name;
    std::string folder; // of the CMakeLists.txt that makes it
    bool free = false;  // a test's, tool's or benchmark's
    std::vector<std::string> libs;
};
// The commands of a CMake text: name and arguments (comments dropped).
struct CMakeCommand {
    std::string name;
    std::vector<std::string> args;
};
std::vector<CMakeCommand> cmakeCommands(const std::string &text);
// The targets made in the CMake files under root, with their link lists.
std::vector<Target> cmakeTargets(const std::filesystem::path &root);

// The drawing of the layers from the table, top down.
std::string drawing();

} // namespace tovix::layers
