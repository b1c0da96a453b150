// Whether the run executes an item: its condition against the run's facts,
// its language and its component.
#pragma once

#include <string>

namespace vx {

class TXUICustomItem;

// Why the run skips the item under the current run context; empty when the
// item applies. The tests, in this order: an empty condition; a language
// other than the current one; a component not selected; cdAlways (applies);
// exactly [cdDemo]; the reinstall pair; the older-version pair; cdCardMode
// (never met); cdAllUsers (never met). Of a pair the positive member wins
// when both are present.
std::string ItemSkipReason(const TXUICustomItem& item);

// The run condition: true when ItemSkipReason finds nothing.
bool IsItemApplicable(const TXUICustomItem& item);

}  // namespace vx
