// Gives the workbook model its formula parser, printer and tree equality.
#pragma once

namespace cellwright_formula {

// Installs the formula language into the workbook model (once per process;
// later calls do nothing). Call before formulas are created or read.
void install_model_syntax();

}  // namespace cellwright_formula
