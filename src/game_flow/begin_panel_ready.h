// IBeginPanelReady: what the shop's home stage asks of the begin panel once the client stands at the
// counter and shows its wish: reveal the start panel with the day caption. The begin panel's module
// implements it; the home stage finds it among the modules of the open "BeginPanel" view, so this
// folder never names a panel class.
#pragma once

class IBeginPanelReady {
 public:
  virtual void Ready() = 0;

 protected:
  ~IBeginPanelReady() = default;
};
