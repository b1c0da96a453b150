// String lists: an ordered list of lines with the text form the object
// document stores (every line followed by CR LF).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/persistent.h"

namespace vx {

class TStrings : public TPersistent {
  VX_CLASS(TStrings, TPersistent)
 public:
  TStrings() = default;

  int Count() const { return static_cast<int>(lines_.size()); }
  const std::string& operator[](int index) const { return lines_.at(static_cast<size_t>(index)); }
  const std::vector<std::string>& Lines() const { return lines_; }
  void Add(std::string line) { lines_.push_back(std::move(line)); }
  void Insert(int index, std::string line);
  void Delete(int index);
  void Clear() { lines_.clear(); }
  // The first line equal to `s` ignoring case, or -1.
  int IndexOf(std::string_view s) const;

  // Every line followed by CR LF; empty for an empty list.
  std::string Text() const;
  // Replaces the lines by the text split at CR LF, LF or CR; a final line
  // break does not start another line.
  void SetText(std::string_view text);

  // From another string list: copies its lines.
  void Assign(const TPersistent* source) override;

 private:
  std::vector<std::string> lines_;
};

class TStringList : public TStrings {
  VX_CLASS(TStringList, TStrings)
 public:
  TStringList() = default;
};

}  // namespace vx
