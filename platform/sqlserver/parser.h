#pragma once
// Recursive-descent parser of SQL Server batches. Statements may follow one
// another with or without ';'; a keyword starts the next statement.
#include "platform/sqlserver/ast.h"
#include "platform/sqlserver/lexer.h"

#include <string>
#include <string_view>

namespace tovix::sql::detail {

struct ParseError {
    std::uint32_t pos = 0;
    std::string near;     // token text the error is reported at
    bool keyword = false; // the token is a keyword
    std::string message;  // set when the error is not a plain syntax error
};

// Parses a batch. Returns false and fills error on a syntax error.
bool parseBatch(std::string_view text, Batch &out, ParseError &error);

// The SQL Server wording of a syntax error.
std::string syntaxErrorText(const ParseError &error);

// True for words that cannot be an alias or start an expression name.
bool isReserved(std::string_view word);

} // namespace tovix::sql::detail
