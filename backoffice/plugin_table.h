#pragma once
// Which plug-in library and entry open a module code: a table the libraries
// register their codes in (modules/plugins.tsv, copied next to the program as
// plugins.tsv), so a new library needs no change of the host.
#include <QString>
#include <optional>
#include <vector>

namespace tovix::host {

struct PluginTarget {
    QString library; // the file is "lib" + library + ".so" next to the program
    QString entry;   // the exported entry function
};

class PluginTable {
public:
    // Rows "library entry code..." one a line, a code as N or a range N-M,
    // blanks between; '#' starts a comment. Names are letters, digits and '_'.
    // None, with the line and what is wrong in *error, when a row is bad.
    static std::optional<PluginTable> parse(const QString &text, QString *error = nullptr);
    // The table file; none, with the reason in *error, when it cannot be read
    // or a row is bad.
    static std::optional<PluginTable> readFile(const QString &path, QString *error = nullptr);

    void add(const PluginTarget &target, int first, int last);
    // The library and entry of a code: of the rows holding it the narrowest
    // range (a single code before a range), the first listed of equal ones;
    // none when no row holds it.
    std::optional<PluginTarget> find(int code) const;

private:
    struct Range {
        int first = 0, last = 0;
        PluginTarget target;
    };
    std::vector<Range> ranges_;
};

// The file of a library next to the program: "lib" + name + ".so".
QString libraryFileName(const QString &library);

} // namespace tovix::host
