/*
 * Runs a statement in a try block and compares the texts carried by the exception it raises with
 * the expected ones. A statement that returns normally is recorded as a failure, and so is each
 * text that differs; these failures are non-fatal, so the test goes on and one run can report
 * several mismatches. An exception of an unrelated type isn't caught here and passes on to the
 * enclosing test. Since the statement is pasted inside the block, a variable it declares is gone
 * afterwards, and a comma outside parentheses would split it into two macro arguments.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Common/Exception.h"

// Checks that `stmt` raises plx::Common::Exception with the given condition text and
// message. The line is never checked; the function only where a test fixes it with
// EXPECT_RAISES_IN.
#define EXPECT_RAISES(stmt, cond, message)                                                         \
    do {                                                                                           \
        try {                                                                                      \
            stmt;                                                                                  \
            ADD_FAILURE() << "expected plx::Common::Exception from " #stmt;                        \
        } catch (const ::plx::Common::Exception& plx_e_) {                                         \
            EXPECT_EQ(std::string(cond), plx_e_.GetCondExpr());                                    \
            EXPECT_EQ(std::string(message), plx_e_.GetMessage());                                  \
        }                                                                                          \
    } while (0)

// Adds the raising function to the comparison, as an exact match of the whole string: moving a
// check into a helper can fail a test here while its condition and message still agree. The
// expected texts are evaluated only in the handler, so not at all when nothing is raised.
#define EXPECT_RAISES_IN(stmt, cond, message, function)                                            \
    do {                                                                                           \
        try {                                                                                      \
            stmt;                                                                                  \
            ADD_FAILURE() << "expected plx::Common::Exception from " #stmt;                        \
        } catch (const ::plx::Common::Exception& plx_e_) {                                         \
            EXPECT_EQ(std::string(cond), plx_e_.GetCondExpr());                                    \
            EXPECT_EQ(std::string(message), plx_e_.GetMessage());                                  \
            EXPECT_EQ(std::string(function), plx_e_.GetFunction());                                \
        }                                                                                          \
    } while (0)

// Raises of any condition text: checks the message only.
#define EXPECT_RAISES_MSG(stmt, message)                                                           \
    do {                                                                                           \
        try {                                                                                      \
            stmt;                                                                                  \
            ADD_FAILURE() << "expected plx::Common::Exception from " #stmt;                        \
        } catch (const ::plx::Common::Exception& plx_e_) {                                         \
            EXPECT_EQ(std::string(message), plx_e_.GetMessage());                                  \
        }                                                                                          \
    } while (0)
