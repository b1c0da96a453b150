/*
 * Decides whether the run executes an item by testing its condition set, its language and its
 * component against the shared run context. ItemSkipReason returns a readable reason for skipping,
 * and IsItemApplicable only checks that this reason is empty.
 */
#include "install/item_condition.h"

#include <fmt/core.h>

#include "install/items.h"
#include "install/run_context.h"

namespace vx {

namespace {

// The test of a pair of conditions against one fact of the run: the positive
// member requires the fact, the negative one its absence. Empty when met.
std::string PairReason(const TXUIConditions& condition, TXUICondition positive,
                       TXUICondition negative, bool fact) {
  if (condition.Contains(positive) && !fact)
    return fmt::format("{} is not a fact of this run", EnumName(positive));
  // The negative member counts only when the positive one is absent. For example, {cdReinstall,
  // cdNotReinstall} on a reinstall passes the first test and skips this one, so the pair is met.
  if (!condition.Contains(positive) && condition.Contains(negative) && fact)
    return fmt::format("{} does not hold: {} is a fact of this run", EnumName(negative),
                       EnumName(positive));
  return {};
}

}  // namespace

std::string ItemSkipReason(const TXUICustomItem& item) {
  const TXRunContext& run = RunContext();
  const TXUIConditions& condition = item.Condition;
  if (condition.Empty()) return "empty condition";
  // LgID 0 means any language. A negative CurrentLgID rejects every item whose LgID is nonzero.
  if (item.LgID != 0 &&
      (run.CurrentLgID < 0 || item.LgID != static_cast<uint32_t>(run.CurrentLgID)))
    return fmt::format("language {} is not the current language {}", item.LgID, run.CurrentLgID);
  if (!run.SelectedComponents.Contains(item.Component))
    return fmt::format("component {} is not selected", item.Component);
  if (condition.Contains(cdAlways)) return {};
  // Only the exact set {cdDemo} is skipped here. cdDemo mixed with other conditions falls through
  // to the pair tests.
  if (condition == TXUIConditions{cdDemo}) return "demo only";
  const TXUIConditions& state = run.InstallState;
  std::string reason =
      PairReason(condition, cdReinstall, cdNotReinstall, state.Contains(cdReinstall));
  // The older-version pair is tested only when the reinstall pair passed, so the first failing
  // reason is the one returned.
  if (reason.empty()) reason = PairReason(condition, cdOld, cdNotOld, state.Contains(cdOld));
  if (!reason.empty()) return reason;
  if (condition.Contains(cdCardMode)) return "cdCardMode is never met";
  if (condition.Contains(cdAllUsers)) return "cdAllUsers is never met";
  return {};
}

bool IsItemApplicable(const TXUICustomItem& item) {
  return ItemSkipReason(item).empty();
}

}  // namespace vx
