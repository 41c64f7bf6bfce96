#pragma once
// The states whose changes Qt 6.4's Linux accessibility bridge leaves untold: it sends a state
// change only for checked, active, enabled and focused, so a menu button's expanded and collapsed
// would reach no tool. Kit-internal; main thread only.

class QAccessibleEvent;

namespace corbel {

// After Qt has handled `event`: when it is a state change of a state the bridge drops, sends that
// change on the accessibility bus as the bridge sends the ones it knows. Nothing while Qt's bridge
// is not connected.
void relayDroppedStateChanges(QAccessibleEvent& event);

} // namespace corbel
