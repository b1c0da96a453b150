// The enumerations and the condition set of install scripts. Members keep
// their ordinal values: the stored form names them, memory holds the ordinal
// in one byte.
#pragma once

#include <cstdint>

#include "core/enum_info.h"
#include "core/xset.h"

namespace vx {

// Registry root handle values as scripts store them.
inline constexpr uint32_t kHKeyClassesRoot = 0x80000000;
inline constexpr uint32_t kHKeyCurrentUser = 0x80000001;
inline constexpr uint32_t kHKeyLocalMachine = 0x80000002;
inline constexpr uint32_t kHKeyUsers = 0x80000003;

// Kind of an item; selects the list DistributeItems puts it in.
enum TXUISection : uint8_t {
  isNone,
  isText,
  isComponent,
  isSearch,
  isUpgrade,
  isFolder,
  isFile,
  isGroup,
  isIcon,
  isIni,
  isReg,
  isRegFile,
  isStart,
  isTemp
};
inline const TXEnumType& DescribeEnum(TXUISection) {
  static const TXEnumType type{
      "TXUISection",
      {"isNone", "isText", "isComponent", "isSearch", "isUpgrade", "isFolder", "isFile", "isGroup",
       "isIcon", "isIni", "isReg", "isRegFile", "isStart", "isTemp"}};
  return type;
}

// What a run does when an item fails.
enum TXUIErrorOptions : uint8_t { eoIgnore, eoShow, eoAbort };
inline const TXEnumType& DescribeEnum(TXUIErrorOptions) {
  static const TXEnumType type{"TXUIErrorOptions", {"eoIgnore", "eoShow", "eoAbort"}};
  return type;
}

// How a file item treats an existing target.
enum TXUIFileOptions : uint8_t {
  optfNone,
  optfFailIfExists,
  optfConfirmOverwrite,
  optfIfNewer,
  optfConfirmIfOlder,
  optfRename
};
inline const TXEnumType& DescribeEnum(TXUIFileOptions) {
  static const TXEnumType type{"TXUIFileOptions",
                               {"optfNone", "optfFailIfExists", "optfConfirmOverwrite",
                                "optfIfNewer", "optfConfirmIfOlder", "optfRename"}};
  return type;
}

// How an INI item treats an existing value.
enum TXUIXIniOptions : uint8_t { optxNone, optxFailIfExists };
inline const TXEnumType& DescribeEnum(TXUIXIniOptions) {
  static const TXEnumType type{"TXUIXIniOptions", {"optxNone", "optxFailIfExists"}};
  return type;
}

// How a registry item treats an existing key or value.
enum TXUIRegOptions : uint8_t { optrNone, optrFailIfExists };
inline const TXEnumType& DescribeEnum(TXUIRegOptions) {
  static const TXEnumType type{"TXUIRegOptions", {"optrNone", "optrFailIfExists"}};
  return type;
}

// The type of a registry value.
enum TXUIRegValues : uint8_t {
  optrBoolean,
  optrString,
  optrFloat,
  optrInteger,
  optrDate,
  optrTime,
  optrDateTime
};
inline const TXEnumType& DescribeEnum(TXUIRegValues) {
  static const TXEnumType type{"TXUIRegValues",
                               {"optrBoolean", "optrString", "optrFloat", "optrInteger", "optrDate",
                                "optrTime", "optrDateTime"}};
  return type;
}

// What a version search looks for.
enum TXUISearchOptions : uint8_t { optfOld, optfReinstall };
inline const TXEnumType& DescribeEnum(TXUISearchOptions) {
  static const TXEnumType type{"TXUISearchOptions", {"optfOld", "optfReinstall"}};
  return type;
}

// What a version search compares.
enum TXUISearchCheckOptions : uint8_t { optcVersion, optcBuild };
inline const TXEnumType& DescribeEnum(TXUISearchCheckOptions) {
  static const TXEnumType type{"TXUISearchCheckOptions", {"optcVersion", "optcBuild"}};
  return type;
}

// How a message item delivers its message.
enum TXUIMessageOptions : uint8_t { optmSend, optmSendTimeout, optmPost };
inline const TXEnumType& DescribeEnum(TXUIMessageOptions) {
  static const TXEnumType type{"TXUIMessageOptions", {"optmSend", "optmSendTimeout", "optmPost"}};
  return type;
}

// What a system-parameter change also does.
enum TXUISysParametersOptions : uint8_t { optsNone, optsUpdateIniFile, optsSendChange };
inline const TXEnumType& DescribeEnum(TXUISysParametersOptions) {
  static const TXEnumType type{"TXUISysParametersOptions",
                               {"optsNone", "optsUpdateIniFile", "optsSendChange"}};
  return type;
}

// What a profile item writes.
enum TXUISysProfileType : uint8_t {
  optProfileSection,
  optProfileString,
  optPrivateProfileSection,
  optPrivateProfileString
};
inline const TXEnumType& DescribeEnum(TXUISysProfileType) {
  static const TXEnumType type{"TXUISysProfileType",
                               {"optProfileSection", "optProfileString", "optPrivateProfileSection",
                                "optPrivateProfileString"}};
  return type;
}

// One run condition of an item.
enum TXUICondition : uint8_t {
  cdAlways,
  cdDemo,
  cdReinstall,
  cdNotReinstall,
  cdOld,
  cdNotOld,
  cdCardMode,
  cdNotCardMode,
  cdAllUsers,
  cdSingleUser
};
inline const TXEnumType& DescribeEnum(TXUICondition) {
  static const TXEnumType type{
      "TXUICondition",
      {"cdAlways", "cdDemo", "cdReinstall", "cdNotReinstall", "cdOld", "cdNotOld", "cdCardMode",
       "cdNotCardMode", "cdAllUsers", "cdSingleUser"}};
  return type;
}

// The run conditions of an item; the empty set never runs.
using TXUIConditions = XSet<TXUICondition, 16>;

}  // namespace vx
