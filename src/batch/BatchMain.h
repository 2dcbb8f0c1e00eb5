#pragma once
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace fillfront::batch {

// The whole tool: reads the options in args (the program name left out),
// runs the script (the file named, or standardInput when none is named or
// it is "-") and returns the exit status.  --help prints the help to out.
// A bad option or a script that cannot be opened is reported on err with
// status 2.
int BatchMain(const std::vector<std::string>& args, std::istream& standardInput, std::ostream& out,
              std::ostream& err);

// The text --help prints.
std::string HelpText();

}  // namespace fillfront::batch
