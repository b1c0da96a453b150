// Comparing objects by their published values: two objects are equal when
// they are of the same class and every published property holds the same
// value, nested objects and collections compared the same way, string lists
// line by line and memory streams byte by byte. The hash agrees with the
// comparison, so equal objects can be found without comparing each pair.
#pragma once

#include <cstddef>

#include "core/object.h"

namespace vx {

// True when both objects are of the same class and every published property
// has the same value in both. Interface properties compare by identity;
// a floating-point NaN equals nothing. A property that cannot be read makes
// the objects unequal.
bool SamePublishedValues(const TObject& a, const TObject& b);

// A hash of the class and the published values: objects that
// SamePublishedValues finds equal hash alike.
size_t PublishedValuesHash(const TObject& object);

}  // namespace vx
