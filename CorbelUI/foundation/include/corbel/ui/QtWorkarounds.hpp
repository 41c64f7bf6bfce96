#pragma once
// What the kit does where Qt 6.4 lacks an API, kept in one place so that it can go when Qt has them:
// - no colour-scheme API: the kit decides the scheme itself and carries it in the palette (a kit
//   palette per scheme), so a widget's scheme is read from its palette; nor does Qt derive its
//   palette from the scheme a Linux desktop states: the kit sets the application palette itself;
// - no accent role: the tint travels as the palette's Highlight;
// - no OpenType features, so no tabular digits: equal-width digits are drawn one by one at a fixed
//   advance, the widest digit's;
// - the Linux accessibility bridge leaves the checkable state out of the states it tells tools: the
//   kit answers the bridge's state query itself for views that are checkable;
// - the same bridge sends a state change only for checked, active, enabled and focused: the kit
//   sends expanded and collapsed itself.

#include "corbel/ui/ColorScheme.hpp"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPointF>
#include <QStringView>

#include <optional>

class QAccessibleEvent;
class QPainter;

namespace corbel {

// Dark when the palette's window colour is dark.
ColorScheme schemeOf(const QPalette& palette);

// The kit's palette for a scheme, built from the colour table, with `tint` as its Highlight.
QPalette kitPalette(ColorScheme scheme, bool increasedContrast, const QColor& tint);

class CorbelBrand;

// Makes the application palette, and the tool tips', follow the colour scheme the desktop states:
// the kit's palette of that scheme, tinted with the brand's accent for it, which Qt's own widgets
// (dialogs, menus) and every widget without roles of its own take; with none stated, the palettes
// from before the first stated scheme again (Qt's own where the application had set none), and
// nothing changes while none was ever stated. Each change has reached every widget, as a palette
// change, when the call returns.
// REQUIRES: a QApplication. Main thread.
void followDesktopScheme(std::optional<ColorScheme> stated, const CorbelBrand& brand);

// The tint a kit palette carries.
QColor tintOf(const QPalette& palette);

// The advance every digit takes in equal-width text: the font's widest digit.
qreal equalDigitAdvance(const QFont& font);
// The width of `text` drawn with equal-width digits; other characters keep their own advances.
qreal equalWidthTextWidth(const QFont& font, QStringView text);
// Draws `text` in the painter's font from `baselineOrigin`, each digit centred in the fixed advance.
void drawEqualWidthText(QPainter& painter, QPointF baselineOrigin, QStringView text);

// From now on, whenever Qt's Linux accessibility bridge is on, tools that ask a checkable view for
// its states hear checkable among them. Does nothing where Qt has no such bridge. Main thread;
// once per process.
void tellLinuxToolsWhatIsCheckable();

// After Qt has handled `event`: when it is a state change of a state the bridge drops, sends that
// change on the accessibility bus as the bridge sends the ones it knows. Nothing while Qt's bridge
// is not connected. Main thread.
void relayDroppedStateChanges(QAccessibleEvent& event);

} // namespace corbel
