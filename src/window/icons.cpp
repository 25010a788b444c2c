/*
 * Builds command icons. The theme icon is used when the desktop theme has one. Otherwise the icon
 * is a rounded coloured tile with a white symbol, painted at 16, 24, 32 and 48 pixels into one
 * QIcon. The symbol is drawn as bold DejaVu Sans text when that font covers every code point of
 * it; otherwise PaintShape draws a printer, a target or, for any other symbol, a filled dot.
 * ApplyCommandIcons walks a table of action names, theme names, symbols and tile colours, and
 * gives each action found its icon.
 */
#include "window/icons.h"

#include <QAction>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>

namespace blanker {

namespace {

// Symbols the icon font may lack, drawn as shapes in white on the tile.
void PaintShape(QPainter &p, const QString &glyph, qreal size)
{
    // Shapes are laid out on a 16-unit grid scaled by u: at 48 pixels u is 3, so the printer body
    // starts at x=9 and is 30 pixels wide.
    const qreal u = size / 16.0;
    p.setPen(QPen(Qt::white, 1.2 * u));
    p.setBrush(Qt::NoBrush);
    if (glyph == QStringLiteral("⎙")) { // a printer: paper in, body, paper out
        p.drawRect(QRectF(5 * u, 3 * u, 6 * u, 3 * u));
        // The body is filled white; the brush is then cleared so the paper coming out is drawn as
        // an outline over it.
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(3 * u, 6 * u, 10 * u, 5 * u), u, u);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(5 * u, 10 * u, 6 * u, 3.5 * u));
    } else if (glyph == QStringLiteral("⌖")) { // a target: the sheet fitted to the printer
        p.drawEllipse(QPointF(8 * u, 8 * u), 3.5 * u, 3.5 * u);
        p.drawLine(QPointF(8 * u, 2.5 * u), QPointF(8 * u, 13.5 * u));
        p.drawLine(QPointF(2.5 * u, 8 * u), QPointF(13.5 * u, 8 * u));
    } else {
        // Any other symbol the font lacks becomes a filled dot, so the tile never shows a box for
        // a missing letter.
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(8 * u, 8 * u), 2.5 * u, 2.5 * u);
    }
}

} // namespace

bool GlyphInIconFont(const QString &glyph)
{
    // The same family is set when GlyphIcon draws text, so the check is made on the font that will
    // draw it.
    QFont font(QStringLiteral("DejaVu Sans"));
    const QFontMetrics fm(font);
    // toUcs4 checks whole code points, so a symbol outside the basic plane is not tested as two
    // surrogate halves; an empty glyph passes.
    for (char32_t c : glyph.toUcs4())
        if (!fm.inFontUcs4(c))
            return false;
    return true;
}

QIcon GlyphIcon(const QString &glyph, const QColor &tile)
{
    // Decided once for all four sizes, so every size shows the same kind of face.
    const bool text = GlyphInIconFont(glyph);
    QIcon icon;
    for (int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(tile);
        // m is one sixteenth of the size: at 32 pixels the tile is inset 2 pixels on each side, 28
        // pixels across, with 6-pixel corners.
        const qreal m = size / 16.0;
        p.drawRoundedRect(QRectF(m, m, size - 2 * m, size - 2 * m), 3 * m, 3 * m);
        QFont font(QStringLiteral("DejaVu Sans"));
        // The letter is 62% of the tile: at 32 pixels that is 19.84, truncated to 19.
        font.setPixelSize(int(size * 0.62));
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        if (text)
            p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, glyph);
        else
            PaintShape(p, glyph, size);
        // The painter is ended before the pixmap is copied into the icon, so the drawing is
        // complete.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon CommandIcon(const QString &themeName, const QString &glyph, const QColor &tile)
{
    // A theme icon wins whenever the theme knows the name; the symbol and the tile are then
    // unused.
    const QIcon themed = QIcon::fromTheme(themeName);
    return themed.isNull() ? GlyphIcon(glyph, tile) : themed;
}

void ApplyCommandIcons(const std::function<QAction *(const QString &)> &action)
{
    const QColor blue(0x2f, 0x6f, 0xb7), green(0x2e, 0x8b, 0x57), orange(0xc8, 0x6a, 0x1e), grey(0x6a, 0x70, 0x7c);
    const struct {
        const char *action;
        const char *theme;
        const char *glyph;
        QColor tile;
    } icons[] = {
        {"acSharedData", "x-office-address-book", "≡", blue},
        {"acSchoolName", "go-home", "⌂", blue},
        {"acOpenTemplate", "document-new", "+", green},
        {"acImportFromExcel", "document-open", "↓", green},
        {"acShowTitul", "go-first", "Т", blue},
        {"acShowBack", "go-last", "О", blue},
        {"acBlankAppearance", "view-preview", "◐", grey},
        {"acOpenBlank", "document-open", "↑", orange},
        {"acSaveBlankSettings", "document-save", "✓", orange},
        {"acSaveBlankAs", "document-save-as", "✎", orange},
        {"acRestoreDefaultBlank", "edit-clear", "↺", orange},
        {"acBlankStructure", "view-list-details", "☰", orange},
        {"acFonts", "preferences-desktop-font", "A", orange},
        {"acUndo", "edit-undo", "↶", orange},
        {"acRedo", "edit-redo", "↷", orange},
        {"acAdaptToPrinter", "document-properties", "⌖", grey},
        {"acPrint", "document-print", "⎙", blue},
        {"acSelectPrinter", "printer", "⎙", green},
        {"acPrintGroup", "document-print-preview", "∑", blue},
        {"acPrintGroupBoth", "document-print-preview", "∑", blue},
        {"acPrintSelected", "document-print", "⎙", blue},
        {"acCheckGroup", "tools-check-spelling", "✓", green},
        {"acSavePdf", "document-save-as", "P", orange},
        {"acSavePdfSelected", "document-save-as", "P", orange},
        {"acHelp", "help-contents", "?", blue},
        {"acCheckUpdate", "system-software-update", "↻", green},
        {"acShowAbout", "help-about", "i", grey},
        {"acUpdateSite", "network-server", "⌂", grey},
    };
    // An action the lookup returns null for is skipped, so the table may name actions that a given
    // window does not have.
    for (const auto &i : icons)
        if (QAction *a = action(QLatin1String(i.action)); a)
            a->setIcon(CommandIcon(QLatin1String(i.theme), QString::fromUtf8(i.glyph), i.tile));
}

} // namespace blanker
