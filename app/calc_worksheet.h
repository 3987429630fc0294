#pragma once
// The text `korvanex calc` prints by default: a worksheet a report can
// quote, with the inputs, each formula with its nominal values put in, and
// for each result its point value, range, uncertainty budget and Monte
// Carlo distribution, drawn in block characters.

#include <string>

#include "uncertainty/request/analysis.h"

namespace korvanex {

std::string calc_worksheet(const uncertainty::Analysis& analysis);

// The text `korvanex case` prints: the case's reference and notes, a table
// of its measurements (each value with its unit and metric equivalent, its
// source, the steps that use it) and correlations, its warnings, then the
// worksheet of each step, its budgets by measurement.
std::string case_worksheet(const uncertainty::Analysis& analysis);

// The calculations and their inputs, for `korvanex calc --list`.
std::string calculation_list();
// One calculation, for `korvanex calc CALCULATION --help`.
std::string calculation_help(const formulas::CommandCalculation& command);

}  // namespace korvanex
