// The option pages of Advanced mode: components, destination folder,
// program group, and the summary before installing. Each fills its view from
// the script and the shared setup values when it is shown, keeps what the
// user changes, and writes the choices back into the shared values when it
// is left.
#pragma once

#include <string>
#include <vector>

#include "wizard/install_frame.h"

namespace vx {

// Applications (groups) and their components (children) as check boxes,
// filled once per setup cycle, so that Back shows the user's earlier ticks.
class TXInstallComponentsFrm : public TXCustomInstallFrame {
  VX_CLASS(TXInstallComponentsFrm, TXCustomInstallFrame)
 public:
  TXInstallComponentsFrm(TXInstallWizardEngine& engine, IXComponentsView& view);

  void ProcessInitPageDataNotification(AXNotification& n) override;
  void ProcessUpdatePageDataNotification(AXNotification& n) override;

  // The user ticks or clears application `group` (child -1) or one of its
  // components. A fixed check cannot be cleared; answers whether the check
  // now holds `checked`.
  bool SetChecked(int group, int child, bool checked);
  const std::vector<TXComponentGroup>& Groups() const { return groups_; }

 protected:
  void UpdateLanguage() override;

 private:
  void Fill();

  IXComponentsView& view_;
  std::vector<TXComponentGroup> groups_;
};

// The destination folder: an edit and a folder tree. The proposal is made
// once per setup cycle; picking a folder in the tree proposes the product's
// own sub-folder of it for a new installation.
class TXInstallFolderFrm : public TXCustomInstallFrame {
  VX_CLASS(TXInstallFolderFrm, TXCustomInstallFrame)
 public:
  TXInstallFolderFrm(TXInstallWizardEngine& engine, IXFolderView& view);

  void ProcessInitPageDataNotification(AXNotification& n) override;
  void ProcessUpdatePageDataNotification(AXNotification& n) override;

  // The user types a folder.
  void SetFolder(const std::string& folder);
  // The user picks a folder in the tree. Ignored while the page itself
  // selects the proposed folder there.
  void TreeFolderSelected(const std::string& path);
  const std::string& Folder() const { return folder_; }

 protected:
  void UpdateLanguage() override;
  // Selects the proposed folder in the tree, or its nearest existing parent.
  void Shown() override;

 private:
  void Fill();
  bool IsUpdate() const;

  IXFolderView& view_;
  std::string folder_;
  bool treeAttached_ = true;
};

// The program group (an edit and the groups that exist) and the desktop
// shortcut choice.
class TXInstallIconsFrm : public TXCustomInstallFrame {
  VX_CLASS(TXInstallIconsFrm, TXCustomInstallFrame)
 public:
  TXInstallIconsFrm(TXInstallWizardEngine& engine, IXIconsView& view);

  void ProcessInitPageDataNotification(AXNotification& n) override;
  void ProcessUpdatePageDataNotification(AXNotification& n) override;

  // The user types a group name.
  void SetGroupName(const std::string& name);
  // The user clicks an existing group: it becomes the group name.
  void ChooseExistingFolder(const std::string& name);
  void SetCreateShortcut(bool value);
  const std::string& GroupName() const { return groupName_; }
  bool CreateShortcut() const { return createShortcut_; }

 protected:
  void UpdateLanguage() override;

 private:
  void Fill();

  IXIconsView& view_;
  std::string groupName_;
  bool createShortcut_ = true;  // ticked until the user clears it
};

// The summary of the settings, rebuilt each time the page is shown; it
// writes nothing back.
class TXInstallStartFrm : public TXCustomInstallFrame {
  VX_CLASS(TXInstallStartFrm, TXCustomInstallFrame)
 public:
  TXInstallStartFrm(TXInstallWizardEngine& engine, IXStartView& view);

  void ProcessInitPageDataNotification(AXNotification& n) override;

 protected:
  void UpdateLanguage() override;

 private:
  IXStartView& view_;
};

}  // namespace vx
