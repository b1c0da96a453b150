// velmora lang: builds language files from plain text and shows what they
// hold.
#pragma once

#include <span>
#include <string_view>

namespace vx::tools {

// velmora lang build SOURCE -o FILE.xlg --name NAME --lgid N --appid N --appver N [--author TEXT]
// velmora lang dump FILE [--appid N] [--appver N]
int LangCommand(std::span<const std::string_view> args);

}  // namespace vx::tools
