// The machine's error numbers and their messages.
#include "console/error_numbers.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kivo {

namespace {

// Every error number that has a message, in ascending order (54 numbers:
// the gaps of 1 to 76 and everything above have none).
constexpr std::array<std::pair<int, const char*>, 54> kErrorTable{{
    {1, "NEXT without FOR"},
    {2, "Syntax error"},
    {3, "RETURN without GOSUB"},
    {4, "Out of DATA"},
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {8, "Label not defined"},
    {9, "Subscript out of range"},
    {10, "Duplicate definition"},
    {11, "Division by zero"},
    {12, "Illegal in direct mode"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {16, "String formula too complex"},
    {17, "Cannot continue"},
    {18, "Function not defined"},
    {19, "No RESUME"},
    {20, "RESUME without error"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {26, "FOR without NEXT"},
    {27, "Out of paper"},
    {29, "WHILE without WEND"},
    {30, "WEND without WHILE"},
    {33, "Duplicate label"},
    {35, "Subprogram not defined"},
    {37, "Argument-count mismatch"},
    {38, "Array not defined"},
    {40, "Variable required"},
    {50, "FIELD overflow"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {56, "FIELD statement active"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {59, "Bad record length"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {69, "Communication-buffer overflow"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {73, "Feature unavailable"},
    {74, "Rename across disks"},
    {75, "Path/File access error"},
    {76, "Path not found"},
}};

}  // namespace

// Maps each error number to its message and turns a raised error into an exception. kErrorTable
// pairs 54 numbers with their messages and is sorted by number, so ErrorText can find one by
// binary search. A number the table lacks gets "Unprintable error". RaiseError throws RaisedError
// carrying only the number, and the message can be looked up later with ErrorText.
std::string ErrorText(int number) {
  // Binary search, so the table must stay in ascending order; it finds the first entry whose
  // number is not below the sought one.
  auto entry = std::lower_bound(kErrorTable.begin(), kErrorTable.end(), number,
                                [](const auto& e, int n) { return e.first < n; });
  // A gap lands on a different entry (15 finds 16), and anything above 76 lands on end(); zero and
  // negatives find entry 1, which does not match.
  if (entry == kErrorTable.end() || entry->first != number) return "Unprintable error";
  return entry->second;
}

// Always throws and never returns, as the header's [[noreturn]] promises.
void RaiseError(int number) { throw RaisedError{number}; }

}  // namespace kivo
