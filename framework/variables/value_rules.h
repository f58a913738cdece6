// Where a value comes from decides what happens to one out of range; each
// source has one rule, the same for every variable:
//
//  - The command line (`runner --set NAME=VALUE`): a text that is not a
//    value of the variable, or a value outside its range (an int beyond an
//    int, a level an upgrade track does not have), is refused before the run
//    starts; the runner names the reason and exits with status 2.
//    CommandLineValueProblem says why a text is refused.
//  - The save file: a value out of range is brought to the nearest value in
//    range, with one warning naming the variable, and a copy of the file is
//    kept aside (StoredGameData::Load, StorageSystem). A key or a member
//    given twice is refused as content refuses it: that variable keeps its
//    value, with a warning, and the copy is kept too.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "framework/variables/variable.h"

namespace MIRN::Systems::Core::ReactiveVariables {

// Why `text` cannot be written to `variable` from the command line, or
// nothing when it can (then WriteFromText writes it unchanged).
std::optional<std::string> CommandLineValueProblem(const Variable& variable, std::string_view text);

}  // namespace MIRN::Systems::Core::ReactiveVariables
