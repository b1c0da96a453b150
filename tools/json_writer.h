// A small streaming JSON writer for the tool's machine-readable output:
// compact, keys in the order written, strings escaped as RFC 8259 asks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx::tools {

class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  // The key of the next value inside an object.
  JsonWriter& Key(std::string_view key);
  JsonWriter& Value(std::string_view text);
  JsonWriter& Value(const char* text) { return Value(std::string_view(text)); }
  JsonWriter& Value(int64_t number);
  JsonWriter& Value(bool flag);

  const std::string& Text() const { return out_; }

 private:
  void Separate();
  void Quoted(std::string_view text);

  std::string out_;
  std::vector<bool> first_;  // per open container: no element written yet
  bool afterKey_ = false;
};

}  // namespace vx::tools
