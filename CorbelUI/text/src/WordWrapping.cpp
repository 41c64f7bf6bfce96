/*
 * Measures and adjusts text so its longest unbreakable run fits a width. Runs lie between Unicode
 * line break opportunities and are measured without trailing spaces; withBreaksInWiderWords adds
 * break marks inside runs that are too wide, and fontFittingWords lowers the pixel size until the
 * widest run fits, down to a floor from wordFitFloor.
 */
#include "corbel/ui/WordWrapping.hpp"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace corbel {

int wordFitFloor(CorbelFont role) {
    // The role's pixel size times wordFitMinimumScale, rounded up.
    return static_cast<int>(std::ceil(roleFont(role).pixelSize() * wordFitMinimumScale));
}

QTextOption wordWrapOption() {
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    return option;
}

qreal widestWordWidth(const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    qsizetype start = 0;
    // Each segment runs from the previous line break opportunity to the next.
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        // The spaces a line ends with take no room on it.
        qsizetype visibleEnd = end;
        while (visibleEnd > start && text[visibleEnd - 1].isSpace()) {
            --visibleEnd;
        }
        if (visibleEnd > start) {
            widest = std::max(widest, metrics.horizontalAdvance(text.sliced(start, visibleEnd - start)));
        }
        start = end;
    }
    return widest;
}

QString withBreaksInWiderWords(const QString& text, const QFont& font, qreal width) {
    // Text whose runs all fit, or a width of zero or less, comes back unchanged.
    if (width <= 0 || widestWordWidth(text, font) <= width) {
        return text;
    }
    const QFontMetricsF metrics(font);
    QString marked;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        const QString word = text.sliced(start, end - start);
        // Runs that fit are copied as they are; wider ones get wordBreakMark after each '.', '/'
        // or '_' followed by a non-space character. Example: "a/b.c" becomes "a/", mark, "b.",
        // mark, "c".
        if (metrics.horizontalAdvance(word.trimmed()) <= width) {
            marked += word;
        } else {
            for (qsizetype i = 0; i < word.size(); ++i) {
                marked += word[i];
                const bool separator = word[i] == u'.' || word[i] == u'/' || word[i] == u'_';
                if (separator && i + 1 < word.size() && !word[i + 1].isSpace()) {
                    marked += QChar(wordBreakMark);
                }
            }
        }
        start = end;
    }
    return marked;
}

QFont fontFittingWords(const QString& text, const QFont& font, qreal width, int minimumPixelSize) {
    const qreal widest = widestWordWidth(text, font);
    const int full = font.pixelSize();
    if (widest <= width || full <= minimumPixelSize || width <= 0) {
        return font;
    }
    // Unhinted text scales almost linearly: start at the proportional size and step from there to
    // the largest size at which the widest word really fits.
    QFont fitted = font;
    const auto fitsAt = [&](int size) {
        fitted.setPixelSize(size);
        return widestWordWidth(text, fitted) <= width;
    };
    // Example: full 20 px, widest run 250, width 200 gives a first guess of 16. It climbs while
    // the next size still fits below 20, then drops while it does not, stopping at the floor even
    // if the run does not fit there.
    int size = std::clamp(static_cast<int>(std::floor(full * width / widest)), minimumPixelSize, full - 1);
    while (size + 1 < full && fitsAt(size + 1)) {
        ++size;
    }
    while (size > minimumPixelSize && !fitsAt(size)) {
        --size;
    }
    // fitsAt leaves the font at the size it tried last, so the chosen size is set again.
    fitted.setPixelSize(size);
    return fitted;
}

} // namespace corbel
