// tovix_xlsx_writer OUT.xlsx < cells: writes a workbook with libxlsxwriter, the
// independent writer the reader's tests and benchmarks check against. It runs
// as a program of its own because libxlsxwriter's zip library and QuaZip's
// export the same symbols and cannot share one process.
//
// Input, one command a line, fields separated by tabs:
//   option	constant_memory           (strings inline, before the first sheet)
//   sheet	NAME
//   format	ID	NUMBER-FORMAT
//   s	ROW	COL	TEXT              n	ROW	COL	NUMBER	[FORMAT-ID]
//   d	ROW	COL	YYYY-MM-DD HH:MM:SS	FORMAT-ID   (date 0000-00-00: a time alone)
//   f	ROW	COL	FORMULA	CACHED-NUMBER   b	ROW	COL	FORMAT-ID (blank)
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> fields(const std::string &line)
{
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string f;
    while (std::getline(in, f, '\t'))
        out.push_back(f);
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: tovix_xlsx_writer OUT.xlsx < cells\n";
        return 2;
    }
    lxw_workbook_options options = {};
    lxw_workbook *book = nullptr;
    lxw_worksheet *sheet = nullptr;
    std::map<std::string, lxw_format *> formats;
    auto open = [&] {
        if (!book)
            book = workbook_new_opt(argv[1], &options);
        return book != nullptr;
    };
    auto format = [&](const std::vector<std::string> &f, size_t i) -> lxw_format * {
        if (f.size() <= i || f[i].empty())
            return nullptr;
        const auto it = formats.find(f[i]);
        return it == formats.end() ? nullptr : it->second;
    };
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::vector<std::string> f = fields(line);
        if (f.empty())
            continue;
        const std::string &cmd = f[0];
        if (cmd == "option" && f.size() > 1 && f[1] == "constant_memory") {
            options.constant_memory = LXW_TRUE;
            continue;
        }
        if (!open())
            return 1;
        if (cmd == "sheet") {
            sheet = workbook_add_worksheet(book, f.size() > 1 && !f[1].empty() ? f[1].c_str() : nullptr);
        } else if (cmd == "format" && f.size() > 2) {
            lxw_format *fmt = workbook_add_format(book);
            format_set_num_format(fmt, f[2].c_str());
            formats[f[1]] = fmt;
        } else if (f.size() >= 3) {
            if (!sheet)
                sheet = workbook_add_worksheet(book, nullptr);
            const auto row = static_cast<lxw_row_t>(std::stoul(f[1]));
            const auto col = static_cast<lxw_col_t>(std::stoul(f[2]));
            if (cmd == "s" && f.size() > 3) {
                worksheet_write_string(sheet, row, col, f[3].c_str(), nullptr);
            } else if (cmd == "n" && f.size() > 3) {
                worksheet_write_number(sheet, row, col, std::strtod(f[3].c_str(), nullptr), format(f, 4));
            } else if (cmd == "d" && f.size() > 3) {
                lxw_datetime dt = {};
                std::sscanf(f[3].c_str(), "%d-%d-%d %d:%d:%lf", &dt.year, &dt.month, &dt.day, &dt.hour, &dt.min,
                            &dt.sec);
                worksheet_write_datetime(sheet, row, col, &dt, format(f, 4));
            } else if (cmd == "f" && f.size() > 4) {
                worksheet_write_formula_num(sheet, row, col, f[3].c_str(), nullptr,
                                            std::strtod(f[4].c_str(), nullptr));
            } else if (cmd == "b") {
                worksheet_write_blank(sheet, row, col, format(f, 3));
            }
        }
    }
    if (!open())
        return 1;
    if (!sheet)
        workbook_add_worksheet(book, nullptr);
    return workbook_close(book) == LXW_NO_ERROR ? 0 : 1;
}
