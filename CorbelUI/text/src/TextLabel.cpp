/*
 * Lays out a label's text as wrapped lines and paints them. linesAt is the single measuring path:
 * it splits the text at newlines, breaks and shrinks too-wide words at a given width, wraps,
 * shrinks the font further to honour lineLimit, and elides what still does not fit. The size
 * hints, height-for-width, first baseline and paintEvent all come from it, and a lineLimit of 1
 * turns height-for-width off.
 */
#include "corbel/ui/TextLabel.hpp"

#include "corbel/ui/KitEnvironment.hpp"
#include "corbel/ui/WordWrapping.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace corbel {
namespace {

// Stands for no width limit (1,048,576 pixels) and is also the width the size hints lay out at.
constexpr int unlimitedWidth = 1 << 20;

// Where one wrapped line sits in its paragraph, as character offsets.
struct WrappedLine {
    qsizetype paragraph;
    qsizetype start;
    qsizetype length;
    qreal natural; // the line's width as the layout measures it
};

// Every line the text takes at `width`, paragraph by paragraph.
std::vector<WrappedLine> wrap(const QStringList& paragraphs, const QFont& font, int width) {
    std::vector<WrappedLine> lines;
    const QTextOption option = wordWrapOption();
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        QTextLayout layout(paragraphs[p], font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // Every line gets the same width; a word that cannot be broken can still make a line
            // wider, which linesAt detects through `natural`.
            line.setLineWidth(width);
            lines.push_back({p, line.textStart(), line.textLength(), line.naturalTextWidth()});
        }
        layout.endLayout();
    }
    return lines;
}

// The layout counts the spaces a line ends with as part of it; dropping them lets alignment and
// elision measure only visible text.
QString trimmedEnd(QStringView text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace()) {
        --end;
    }
    return text.first(end).toString();
}

} // namespace

TextLabel::TextLabel(Props props, QWidget* parent) : KitView(std::move(props), parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(this->props().lineLimit != 1);
    setSizePolicy(policy);
}

QFont TextLabel::baseFont() const {
    return roleFont(props().role, KitEnvironment::values(*this).textSizeFactor);
}

TextLabel::Lines TextLabel::linesAt(int width) const {
    // A zero or negative width, as before the widget has a size, lays out without a limit.
    if (width <= 0) {
        width = unlimitedWidth;
    }
    QStringList paragraphs = props().text.split(QLatin1Char('\n'));
    const QFont base = baseFont();
    QFont font = base;
    // Word breaking and fitting happen only at a real width; breaks are placed using the base
    // font, before fontFittingWords may choose a smaller size.
    if (width < unlimitedWidth) {
        for (QString& paragraph : paragraphs) {
            paragraph = withBreaksInWiderWords(paragraph, base, width);
        }
        font = fontFittingWords(paragraphs.join(QLatin1Char('\n')), font, width, wordFitFloor(props().role));
    }
    std::vector<WrappedLine> wrapped = wrap(paragraphs, font, width);
    const auto limit = static_cast<std::size_t>(props().lineLimit);

    // Shrinks one pixel at a time until the text fits lineLimit, never below the base size times
    // minimumScaleFactor and never below 1 pixel. Example: base 20 px with factor 0.8 gives a
    // floor of 16; if 16 px still needs too many lines the font stays at 16 and the overflow is
    // elided below.
    if (props().lineLimit > 0 && wrapped.size() > limit && props().minimumScaleFactor < 1) {
        const int smallest =
            std::max(1, static_cast<int>(std::ceil(base.pixelSize() * props().minimumScaleFactor)));
        for (int size = font.pixelSize() - 1; size >= smallest; --size) {
            font.setPixelSize(size);
            wrapped = wrap(paragraphs, font, width);
            if (wrapped.size() <= limit) {
                break;
            }
        }
    }

    Lines result;
    result.font = font;
    const QFontMetricsF metrics(font);
    result.lineSpacing = metrics.lineSpacing();
    result.ascent = metrics.ascent();
    const std::size_t shown = props().lineLimit > 0 ? std::min(wrapped.size(), limit) : wrapped.size();
    for (std::size_t i = 0; i < shown; ++i) {
        const WrappedLine& line = wrapped[i];
        const QString& paragraph = paragraphs[line.paragraph];
        if (i + 1 == shown && shown < wrapped.size()) {
            // The last line shown carries the rest of the text, elided.
            QString rest = paragraph.mid(line.start);
            // Later paragraphs are joined with spaces, so their newlines vanish inside the elided
            // last line.
            for (qsizetype p = line.paragraph + 1; p < paragraphs.size(); ++p) {
                rest += QLatin1Char(' ') + paragraphs[p];
            }
            result.texts.push_back(metrics.elidedText(rest, Qt::ElideRight, width));
        } else if (line.natural > width) {
            // A word too wide even at the smallest size: cut short on its line, never split.
            result.texts.push_back(metrics.elidedText(
                trimmedEnd(QStringView(paragraph).sliced(line.start, line.length)), Qt::ElideRight, width));
        } else {
            result.texts.push_back(trimmedEnd(QStringView(paragraph).sliced(line.start, line.length)));
        }
    }
    // Break marks are removed only after eliding, so they are never painted.
    for (QString& text : result.texts) {
        text.remove(QChar(wordBreakMark));
    }
    // The height covers only the lines shown, rounded up to whole pixels.
    result.height = static_cast<int>(std::ceil(static_cast<qreal>(result.texts.size()) * result.lineSpacing));
    return result;
}

QSize TextLabel::sizeHint() const {
    // Measured as the wrapping measures, so that the label given its preferred width keeps its lines.
    qreal widest = 0;
    for (const WrappedLine& line : wrap(props().text.split(QLatin1Char('\n')), baseFont(), unlimitedWidth)) {
        widest = std::max(widest, line.natural);
    }
    // The height comes from linesAt at no limit, so it counts newlines and the line limit but no
    // wrapping.
    return {static_cast<int>(std::ceil(widest)), linesAt(unlimitedWidth).height};
}

QSize TextLabel::minimumSizeHint() const {
    // Wrapping or eliding, the label can take any width; its height follows.
    return {0, linesAt(unlimitedWidth).height};
}

int TextLabel::widestWord() const {
    return static_cast<int>(std::ceil(widestWordWidth(props().text, baseFont())));
}

// Matches the size policy set in the constructor and in propsChanged.
bool TextLabel::hasHeightForWidth() const {
    return props().lineLimit != 1;
}

int TextLabel::heightForWidth(int width) const {
    return linesAt(width).height;
}

qreal TextLabel::firstBaseline(int width) const {
    return linesAt(width).ascent;
}

void TextLabel::paintEvent(QPaintEvent*) {
    // Lays out at the current width through the same computation heightForWidth uses.
    const Lines lines = linesAt(width());
    QPainter painter(this);
    painter.setFont(lines.font);
    painter.setPen(props().color.value_or(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText)));
    const QFontMetricsF metrics(lines.font);
    for (std::size_t i = 0; i < lines.texts.size(); ++i) {
        const QString& text = lines.texts[i];
        // Right and centre alignment place each line by its own free space; any other alignment
        // starts at x = 0.
        const qreal free = width() - metrics.horizontalAdvance(text);
        qreal x = 0;
        if (props().alignment & Qt::AlignRight) {
            x = free;
        } else if (props().alignment & Qt::AlignHCenter) {
            x = free / 2;
        }
        // Baselines lie one lineSpacing apart, the first at the ascent.
        painter.drawText(QPointF(x, static_cast<qreal>(i) * lines.lineSpacing + lines.ascent), text);
    }
}

void TextLabel::propsChanged() {
    QSizePolicy policy = sizePolicy();
    // lineLimit may have changed, so height-for-width is set again before the base class handles
    // the new props.
    policy.setHeightForWidth(props().lineLimit != 1);
    setSizePolicy(policy);
    KitView::propsChanged();
}

void TextLabel::environmentChanged(KitEnvironmentKey key) {
    // Only a text size change affects this label's layout; other environment keys are not passed
    // on.
    if (key == KitEnvironmentKey::textSizeFactor) {
        KitView::environmentChanged(key);
    }
}

} // namespace corbel
