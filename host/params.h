// The command-line parameter set. Pieces after the program path are
// name/value pairs: -name:value, /name=value or a bare name with an empty
// value. The first ":" or "=" separates name and value, so what a restart
// writes (-lg:9) reads back under the name lg. Names are compared after
// normalisation; values keep their case.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// Lower case, then without leading "-", then without leading "/":
// -LG, /lg and lg are one name.
std::string NormalizeParamName(std::string_view name);

class TNxParams {
 public:
  // From the process's arguments, which the system has already split.
  TNxParams();
  // From a command line in one text, the program path first.
  explicit TNxParams(std::string_view commandLine);
  // From arguments already split, the program path first.
  explicit TNxParams(std::span<const std::string> arguments);

  bool HasParam(std::string_view name) const;
  // The value; empty when absent.
  std::string GetParam(std::string_view name) const;
  void Clear();

  std::vector<std::string> Items;             // every piece, quotes removed; 0 is the program
  std::map<std::string, std::string> Values;  // normalised name -> value

 private:
  void AddPiece(std::string_view piece);
};

}  // namespace vx
