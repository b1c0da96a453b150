// The shell's open operation on Linux: an executable file is started
// directly with the parameters; documents, folders and links are handed to
// the desktop's opener (xdg-open). The answer says whether something was
// started, not whether the opened program succeeded.
#pragma once

#include <string>
#include <string_view>

namespace vx {

// The verbs of ShellExecuteByIndex: 0 "open", 1 "print", 2 "install",
// 3 "explore". Only "open" and "explore" have a counterpart here; the others
// start nothing.
std::string_view ShellVerb(int index);

// The file as handed to the shell: empty stays empty; a text that starts
// with a double quote is used as it is; anything else is enclosed in double
// quotes with embedded double quotes doubled.
std::string QuoteShellFile(std::string_view file);

bool ShellExecuteByIndex(int verbIndex, std::string_view file, std::string_view directory,
                         std::string_view parameters);
bool ShellExecuteVerb(std::string_view verb, std::string_view file, std::string_view directory,
                      std::string_view parameters);
// ShellExecuteByIndex(0, file, no directory, no parameters).
bool OpenDocument(std::string_view file);

// The program that opens documents, folders and links ("xdg-open", searched
// in PATH). Answers the previous one. Tests without a desktop put a stand-in
// here.
std::string SetDocumentOpener(std::string program);

}  // namespace vx
