// ViewPrizePanel: the prize shown over the reward panel (table "PrizePanel"), opened by the reward
// panel's open-prize button as a single instance without closing anything. Its collect button (a
// click binding in the template) asks the open "GameCompletePanel" to show its multiplier part and
// closes this panel; with no reward panel open it only closes. The reward panel's module takes part
// through IMultiplePartUI, so this panel needs nothing else of it. No fields, no bindings.
#pragma once

#include "ui_framework/ov_abstract_module.h"

class OV_Controller;

// What the prize panel asks of the reward panel beneath it; the reward panel's module implements it.
class IMultiplePartUI {
 public:
  virtual ~IMultiplePartUI() = default;
  // Shows the multiplier bar and the bonus button and lets the bar swing.
  virtual void OpenMultiplePartUI() = 0;
};

class ViewPrizePanel final : public OV_AbstractModule {
 public:
  void OnClickCollectPrizeBtn();

  // The first module of the open "GameCompletePanel" of rController that implements
  // IMultiplePartUI, or nullptr.
  static IMultiplePartUI* FindMultiplePartUI(const OV_Controller& rController);
};
