// IXDataStorable: objects whose bulk data can be kept out of their own XML
// and stored by a filer as a separate resource.
#pragma once

#include "core/ref.h"

namespace vx {

class IXDataStorable : public virtual IXInterface {
 public:
  // Whether the object writes its bulk data into its own XML.
  virtual void SetStoreData(bool value) = 0;
};

}  // namespace vx
