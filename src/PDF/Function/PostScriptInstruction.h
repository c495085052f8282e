#pragma once

#include <cstdint>

namespace plx::PDF::Funct {

// One compiled instruction of a PostScript calculator program, and one entry of its
// operand stack. Codes 0 to 41 are the operators in alphabetical order of their keywords.
// In the program, `value` is the number of e_push, for e_expression (an opening brace) the
// index of the last instruction of its procedure, for e_if the index just past its
// procedure and for e_ifelse the index of its second procedure's e_expression. On the
// stack, e_push marks a number and e_true/e_false a boolean, whose value is stale. A plain
// aggregate, so that a stack of them costs nothing to set up.
struct PostScriptInstruction {
    enum Code : uint8_t {
        e_abs,
        e_add,
        e_and,
        e_atan,
        e_bitshift,
        e_ceiling,
        e_copy,
        e_cos,
        e_cvi,
        e_cvr,
        e_div,
        e_dup,
        e_eq,
        e_exch,
        e_exp,
        e_false,
        e_floor,
        e_ge,
        e_gt,
        e_idiv,
        e_if,
        e_ifelse,
        e_index,
        e_le,
        e_ln,
        e_log,
        e_lt,
        e_mod,
        e_mul,
        e_ne,
        e_neg,
        e_not,
        e_or,
        e_pop,
        e_roll,
        e_round,
        e_sin,
        e_sqrt,
        e_sub,
        e_true,
        e_truncate,
        e_xor,
        e_expression, // an opening brace
        e_push,       // push the number in `value`
        e_null,       // no instruction; never stored
    };

    uint8_t instruct_id;
    double value;
};

} // namespace plx::PDF::Funct
