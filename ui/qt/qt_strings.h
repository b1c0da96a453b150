// Text across the boundary to Qt: the system's strings are UTF-8.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace vx {

inline QString ToQt(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string FromQt(const QString& text) {
  return text.toStdString();
}

}  // namespace vx
