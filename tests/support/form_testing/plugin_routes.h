#pragma once
// The check every library's entry test makes of the plug-in table: the code
// of each row of the library's table is routed to the library and its entry.
// Header only: the test links the host's core (tovix_host_core), which reads
// the table.
#include "backoffice/plugin_table.h"
#include "platform/basekit/forms/module_entry.h"

#include <gtest/gtest.h>

#include <vector>

namespace tovix::testing {

inline void expectEachCodeRoutedTo(const QString &tableFile, const std::vector<tovix::basekit::ModuleRow> &rows,
                                   const QString &library, const QString &entry)
{
    QString error;
    const auto plugins = tovix::host::PluginTable::readFile(tableFile, &error);
    ASSERT_TRUE(plugins) << error.toStdString();
    ASSERT_FALSE(rows.empty());
    for (const tovix::basekit::ModuleRow &m : rows) {
        SCOPED_TRACE(m.code);
        const auto target = plugins->find(m.code);
        ASSERT_TRUE(target);
        EXPECT_EQ(target->library, library);
        EXPECT_EQ(target->entry, entry);
    }
}

} // namespace tovix::testing
