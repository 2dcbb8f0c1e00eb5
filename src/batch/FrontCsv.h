#pragma once
#include <string>
#include <vector>

#include "grid/Workspace.h"

namespace fillfront::batch {

// The walk as CSV: the header "step,x,y,cp,max_x,max_y", then one row per
// front pixel, step counted from 1; cp is written as the analysis message
// writes it (15 significant digits, '.' as separator).  Every line ends
// with "\n".
std::string FrontCsvHeader();
std::string FrontCsvRow(std::size_t step, const FrontStep& s);

// Writes the CSV to path.  Throws EFileError naming the path and the
// system's reason when the file cannot be created or written; a partly
// written file is removed.
void SaveFrontCsv(const std::vector<FrontStep>& steps, const std::string& path);

}  // namespace fillfront::batch
