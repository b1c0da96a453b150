// The persistent bases: the platform's TPersistent (assignment and custom
// binary properties), TXPersistent with its state byte, hooks and assign
// protocol, the counted TXManagedPersistent and the named TXNamedPersistent.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/object.h"

namespace vx {

class TStream;

// Receives the custom binary properties an object defines for storage (the
// XML object document writes and reads them as hexadecimal text).
class TXPropertyFiler {
 public:
  using StreamProc = std::function<void(TStream&)>;
  virtual ~TXPropertyFiler() = default;
  // `read` fills the object from the stored bytes; `write` stores the bytes;
  // `hasData` tells whether there is anything to write.
  virtual void DefineBinaryProperty(std::string_view name, const StreamProc& read,
                                    const StreamProc& write, bool hasData) = 0;
};

// Raised when an object cannot be assigned from another.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The platform persistent: objects that can copy themselves into each other
// and define custom stored properties.
class TPersistent : public TObject {
  VX_CLASS(TPersistent, TObject)
 public:
  TPersistent() = default;

  // Lets the source copy itself into this object; without a source, or when
  // the source cannot, raises EConvertError.
  virtual void Assign(const TPersistent* source);
  // Copies this object into `dest`. The platform cannot copy between
  // unrelated classes: "Cannot assign a TSource to a TDest".
  virtual void AssignTo(TPersistent& dest) const;
  virtual void DefineProperties(TXPropertyFiler& filer) { (void)filer; }

 protected:
  [[noreturn]] void AssignError(const TPersistent* source) const;
};

// Copies the published properties of the most derived class that both
// objects share (objects and string lists by Assign; streams and interfaces
// are left alone; properties marked NotCopied are skipped). Answers false,
// copying nothing, when that class publishes no properties: the objects are
// unrelated.
bool CopyPublishedProperties(const TObject& source, TObject& dest);

// The state byte and its assign bits, shared by TXPersistent and
// TXCollectionItem.
class XPersistentState {
 public:
  uint8_t State() const { return state_; }
  bool IsAssigning() const { return (state_ & kStateAssigning) != 0; }
  bool IsDataOnly() const { return (state_ & kStateDataOnly) != 0; }

 protected:
  // Marks an Assign in progress (bit 4, unless the data-only bit 8 is set) and
  // clears both bits when it ends, whatever happens.
  class AssignScope {
   public:
    explicit AssignScope(XPersistentState& s) : s_(s) {
      if (!s_.IsDataOnly()) s_.state_ |= kStateAssigning;
    }
    ~AssignScope() { s_.state_ &= static_cast<uint8_t>(~(kStateAssigning | kStateDataOnly)); }
    AssignScope(const AssignScope&) = delete;
    AssignScope& operator=(const AssignScope&) = delete;

   private:
    XPersistentState& s_;
  };

  void MarkDataOnly() { state_ |= kStateDataOnly; }
  void SetState(uint8_t state) { state_ = state; }

 private:
  uint8_t state_ = kStateConstructing;
};

class TXPersistent : public TPersistent, public XPersistentState, public XMonitor {
  VX_CLASS(TXPersistent, TPersistent)
 public:
  explicit TXPersistent(ConstructKey) {}

  // Sets the assign bit, runs AssignFrom, and when that does not handle the
  // source lets the source copy itself (which fails for unrelated classes).
  void Assign(const TPersistent* source) override;

  // Hooks, in the order the framework calls them.
  virtual void Initialize() {}  // creates owned sub-objects
  // Copies from the source; answers whether the source was handled. The
  // default copies the published properties the two classes share.
  virtual bool AssignFrom(const TPersistent* source);
  virtual bool AssignFromInterface(IXInterface* source) {
    (void)source;
    return false;
  }
  virtual void Reset() { Clear(); }
  virtual void Clear() {}  // resets the fields to their defaults
  virtual bool IsEmpty() const { return true; }

  void AfterConstruction() override;
  void ConstructionFailed() noexcept override { SetState(kStateDestroying); }
};

class TXManagedPersistent : public TXPersistent, public virtual IXInterface {
  VX_CLASS(TXManagedPersistent, TXPersistent)
 public:
  explicit TXManagedPersistent(ConstructKey key, TXRefMode mode = rmNone)
      : TXPersistent(key), refs_(mode) {}

  int32_t AddRef() override { return refs_.Increment(); }
  int32_t Release() override;
  TXRefMode RefMode() const { return refs_.Mode(); }
  int32_t RefCount() const { return refs_.Count(); }
  void Free();

  // Assign through an interface: AssignFromInterface, and when that does not
  // handle it, Assign from the implementing object if it is persistent.
  void AssignInterface(IXInterface* source);

  void AfterConstruction() override;

 private:
  XRefCount refs_;
};

// Gives and takes an object's name.
class IXNameable : public virtual IXInterface {
 public:
  virtual std::string GetName() const = 0;
  virtual void SetName(const std::string& name) = 0;
};

class TXNamedPersistent : public TXManagedPersistent, public virtual IXNameable {
  VX_CLASS(TXNamedPersistent, TXManagedPersistent)
 public:
  std::string GetName() const override { return name_; }
  void SetName(const std::string& name) override { name_ = name; }

  // Copies the name (unless the assignment is data-only) from a named
  // persistent or any IXNameable, then the shared published properties.
  // Always handled.
  bool AssignFrom(const TPersistent* source) override;

  // An Assign that copies everything but the name.
  void AssignData(const TPersistent* source);
  void AssignDataFromInterface(IXInterface* source);

 private:
  std::string name_;
};

// The name a source offers for name copying: a named persistent's or
// collection item's name, or any IXNameable's; false when it has none.
bool NameOfSource(const TPersistent* source, std::string& name);

}  // namespace vx
