// velmora lang build SOURCE -o FILE.xlg --name NAME --lgid N --appid N
// --appver N [--author TEXT] and velmora lang dump FILE [--appid N]
// [--appver N]: builds language files from plain text and shows what they
// hold.
#pragma once

#include "tools/commands.h"

namespace vx::tools {

void AddLangCommand(CLI::App& tool);

}  // namespace vx::tools
