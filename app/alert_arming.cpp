#include "app/alert_arming.h"

#include "model/shared_state.h"
#include "platform/clock.h"

namespace tarvolis {

bool AlertArmingDue(bool armed, int32_t cycleNumber, int64_t cycle2Start, int64_t now) {
  return !armed && cycleNumber == 2 && cycle2Start != 0 && now - cycle2Start > 19999;
}

void ArmAlerts() {
  SharedState& s = Shared();
  const int64_t now = NowMs();
  if (!AlertArmingDue(s.AlertArmed.load(), s.CycleNumber.load(), s.Cycle2Start.load(), now))
    return;
  bool expected = false;
  if (!s.AlertArmed.compare_exchange_strong(expected, true)) return;
  SetBanner(u"ALERT EMAIL attivo: rete iniziale acquisita", false, now + 3500);
}

}  // namespace tarvolis
