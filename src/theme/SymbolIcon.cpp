/*
 * Turns a symbol name into a tinted picture, drawn from an SVG that is either one of the
 * application's own glyphs or a file of the Breeze icon theme. A fixed table gives the icon and an
 * optional badge for each known name, sourceOf fetches their SVG, and SymbolIcon::pixmap renders,
 * tints and caches the result. The QIcon engine, the label follower and direct painting all end in
 * SymbolIcon::pixmap and choose their colour when they draw, which lets them follow a change of
 * palette. A name without a usable SVG becomes a plain dot instead of an error. The table and the
 * list of Breeze folders are built once on first use, while the image cache keeps changing and is
 * guarded by a mutex.
 */
#include "theme/SymbolIcon.h"

#include <QGuiApplication>
#include <QPalette>

#include "theme/SymbolGlyphs.h"
#include "theme/ThemeColor.h"

#include <optional>

#include <QCache>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QEvent>
#include <QIconEngine>
#include <QLabel>
#include <QMutex>
#include <QPainter>
#include <QStandardPaths>
#include <QSvgRenderer>

#include <cmath>

namespace mirefell {

namespace {

// Decides where an icon comes from: sourceOf sends names with this prefix to SymbolGlyphs and
// looks the others up as Breeze files. The prefix is cut off before the lookup, so SymbolGlyphs is
// asked for "gear" and not "mirefell-gear".
constexpr QLatin1StringView ownPrefix("mirefell-");

// One row of the table after its value has been split. An empty badge means the icon stands alone;
// an empty icon is what a lookup of an unknown symbol yields, and callers test for that.
struct Entry {
    QString icon;
    QString badge;
};

// Symbol name -> icon. Breeze names are used where Breeze draws the meaning in one colour;
// "mirefell-" names are our own glyphs. A "+name" suffix adds that glyph as a badge.
const QHash<QString, Entry>& table()
{
    // Built on the first call and constant from then on, so the returned reference stays good and
    // lookups need no lock.
    static const QHash<QString, Entry> entries = [] {
        // The rows are plain string literals, read as Latin-1 below, so names here have to stay
        // within that character set. The grouping comments have no effect on lookup, because the
        // rows all go into one hash.
        const std::initializer_list<std::pair<const char*, const char*>> list = {
            // editor sheets, find bar, settings and welcome pages
            {"textformat.abc", "format-text-symbol"},
            // the AI assistant's toggles and chat components
            {"message", "mirefell-message"},
            {"message.fill", "mirefell-message-fill"},
            {"gear", "mirefell-gear"},
            {"text.insert", "insert-text"},
            // the refinement rows and sheet
            {"arrow.down.right.and.arrow.up.left", "view-restore"},
            {"arrow.up.left.and.arrow.down.right", "view-fullscreen"},
            {"person.text.rectangle", "mirefell-id-card"},
            {"text.badge.minus", "format-text-strikethrough"},
            {"person.crop.circle", "mirefell-person-circle"},
            {"building.2", "go-home"},
            {"arrow.down", "arrow-down"},
            // the document editor screen: formatting bar, toolbar, read-aloud bar, outline, continuity
            {"bold", "format-text-bold"},
            {"italic", "format-text-italic"},
            {"underline", "format-text-underline"},
            {"strikethrough", "format-text-strikethrough"},
            {"text.alignleft", "format-justify-left"},
            {"text.line.first.and.arrowtriangle.forward", "format-line-spacing-normal"},
            {"textformat.size", "format-font-size-more"},
            {"textformat.alt", "mirefell-textformat"},
            {"number", "mirefell-number"},
            {"doc.badge.plus", "document-new"},
            {"doc.badge.gearshape", "document-properties"},
            {"doc.badge.questionmark", "question"},
            {"arrow.uturn.backward", "edit-undo"},
            {"arrow.uturn.forward", "edit-redo"},
            {"stop.fill", "media-playback-stop"},
            {"chevron.down", "go-down"},
            {"checkmark.shield.fill", "mirefell-shield"},
            {"list.bullet.rectangle", "view-list-details"},
            {"divide", "draw-line"},
            {"arrow.right.to.line.compact", "go-last"},
            {"arrow.left.circle.fill", "mirefell-arrow-left-circle"},
            {"arrow.right.circle.fill", "mirefell-arrow-right-circle"},
            {"xmark", "mirefell-xmark"},
            {"exclamationmark.bubble", "edit-comment"},
            {"line.3.horizontal", "application-menu"},
            {"line.3.horizontal.decrease.circle", "mirefell-filter-circle-outline"},
            {"line.3.horizontal.decrease.circle.fill", "mirefell-filter-circle"},
            {"sidebar.left", "view-split-left-right"},
            {"viewfinder", "view-fullscreen"},
            {"chart.xyaxis.line", "labplot-xy-curve"},
            {"doc.questionmark", "question"},
            {"book.closed.fill", "mirefell-book-closed"},
            {"speaker.wave.2", "audio-volume-medium"},
            {"stop.circle", "process-stop"},
            {"stop.circle.fill", "process-stop"},
            {"heart.text.square.fill", "mirefell-heart-text-square"},
            {"square.and.pencil", "document-edit"},
            {"square.and.pencil.circle.fill", "document-edit"},
            {"chevron.up", "go-up"},
            {"chevron.left", "go-previous"},
            {"gearshape", "mirefell-gear"},
            {"gear", "mirefell-gear"},
            {"cpu", "computer"},
            {"sparkle", "mirefell-sparkles"},
            {"questionmark.bubble", "mirefell-question-circle-outline"},
            {"text.redaction", "format-justify-left"},
            {"arrow.down.circle", "download"},
            {"arrow.clockwise", "view-refresh"},
            {"app.badge", "package"},
            {"doc.richtext", "mirefell-doc-richtext"},
            {"info.circle", "mirefell-info-circle-outline"},
            {"text.word.spacing", "insert-text"},
            {"character", "draw-text"},
            {"character.cursor.ibeam", "edit-select-text"},
            {"paragraphsign", "mirefell-pilcrow"},
            {"clock", "clock"},
            {"waveform", "audio-volume-high"},
            {"doc.richtext.fill", "story-editor"},
            {"books.vertical.fill", "bookmarks"},
            {"books.vertical", "bookmarks"},
            {"square.and.arrow.up", "document-export"},
            {"text.bubble", "dialog-messages"},
            {"key", "dialog-password"},
            {"calendar.day.timeline.left", "view-calendar-timeline"},
            {"point.3.connected.trianglepath.dotted", "link"},
            {"brain", "games-hint"},
            // interface
            {"chevron.right", "go-next"},
            {"chevron.backward", "go-previous"},
            {"chevron.forward", "go-next"},
            {"chevron.up.chevron.down", "mirefell-chevron-updown"},
            {"chevron.up", "go-up"},
            {"folder", "document-open-folder"},
            // writing tasks
            {"quote.bubble", "mirefell-quote-bubble"},
            {"checkmark.shield", "mirefell-shield"},
            {"waveform.path", "view-media-visualization"},
            {"person.fill.questionmark", "mirefell-person-circle+mirefell-question-circle"},
            {"rectangle.3.group", "mirefell-three-panels"},
            {"text.append", "insert-text"},
            {"ellipsis.circle", "mirefell-ellipsis-circle"},
            {"ellipsis", "overflow-menu"},
            {"arrow.up.right.circle", "go-up"},
            {"plus.circle", "mirefell-plus-circle-outline"},
            {"plus", "list-add"},
            {"minus.circle", "mirefell-minus-circle-outline"},
            {"square.and.arrow.up", "document-export"},
            {"square.and.arrow.down", "document-import"},
            {"square.and.arrow.down.fill", "document-import"},
            {"textformat.abc", "mirefell-abc-underline"},
            {"trash", "edit-delete"},
            {"checkmark", "checkmark"},
            {"pin.fill", "mirefell-pin"},
            {"pin", "mirefell-pin"},
            {"pin.slash", "mirefell-pin+mirefell-circle-slash"},
            {"plus.circle.fill", "mirefell-plus-circle"},
            {"minus.circle.fill", "mirefell-minus-circle"},
            {"magnifyingglass", "edit-find"},
            // Breeze draws zoom-out, zoom-in and zoom-original as frames shrinking and growing.
            {"minus.magnifyingglass", "mirefell-magnifier-minus"},
            {"plus.magnifyingglass", "mirefell-magnifier-plus"},
            {"1.magnifyingglass", "mirefell-magnifier-one"},
            {"arrow.left.and.right.square", "zoom-fit-width"},
            {"command", "mirefell-command"},
            {"list.bullet", "format-list-unordered"},
            {"pencil", "document-edit"},
            {"link", "link"},
            {"paperclip", "mail-attachment"},
            {"lock.fill", "mirefell-lock"},
            {"tag.fill", "mirefell-tag"},
            {"flag.fill", "mirefell-flag"},
            {"rectangle", "mirefell-page-landscape"},
            {"rectangle.portrait", "mirefell-page-portrait"},
            {"rectangle.on.rectangle", "mirefell-two-rects"},
            {"rectangle.3.group.fill", "mirefell-three-panels"},
            {"square.on.square", "mirefell-two-squares"},
            {"square.grid.2x2.fill", "mirefell-grid"},
            {"square.grid.2x2", "mirefell-grid"},
            {"square.stack.3d.up", "mirefell-layers"},
            // appearance
            {"circle.lefthalf.filled", "mirefell-half-circle"},
            {"sun.max.fill", "mirefell-sun"},
            {"moon.fill", "mirefell-moon"},
            {"moon.stars", "mirefell-moon-stars"},
            {"moon.stars.fill", "mirefell-moon-stars"},
            // status
            {"checkmark.circle", "mirefell-check-circle-outline"},
            {"checkmark.circle.fill", "mirefell-check-circle"},
            {"checkmark.seal", "mirefell-seal-outline"},
            {"checkmark.seal.fill", "mirefell-seal"},
            {"exclamationmark.triangle", "mirefell-warning-outline"},
            {"exclamationmark.circle", "mirefell-exclamation-circle-outline"},
            {"text.badge.checkmark", "document-edit-verify"},
            {"exclamationmark.triangle.fill", "mirefell-warning"},
            {"exclamationmark.shield.fill", "mirefell-shield+mirefell-warning"},
            {"xmark.circle.fill", "mirefell-xmark-circle"},
            // home and library: cards, tips and the document menu
            {"pencil.line", "document-edit"},
            {"pencil.and.outline", "document-edit"},
            {"doc.on.doc", "edit-copy"},
            {"doc.on.doc.fill", "edit-copy"},
            {"keyboard", "input-keyboard"},
            {"arrow.up.right", "mirefell-arrow-up-right"},
            {"arrow.down.right", "mirefell-arrow-down-right"},
            {"macwindow", "window-new"},
            {"macwindow.badge.plus", "window-new"},
            // the series workspace: header, book rows and the add-book sheet
            {"slider.horizontal.3", "configure"},
            {"arrow.up.forward.app", "document-open"},
            {"arrow.up", "arrow-up"},
            {"arrow.down", "arrow-down"},
            {"folder.badge.plus", "folder-new"},
            {"globe.europe.africa", "mirefell-globe"},
            {"globe", "mirefell-globe"},
            {"lock.shield", "mirefell-shield"},
            {"curlybraces", "code-context"},
            {"xmark.circle", "mirefell-xmark-circle"},
            {"xmark.shield.fill", "mirefell-shield+mirefell-xmark-circle"},
            {"info.circle.fill", "mirefell-info-circle"},
            {"questionmark.circle", "mirefell-question-circle-outline"},
            {"questionmark.circle.fill", "mirefell-question-circle"},
            {"circle.fill", "mirefell-disc"},
            {"circle", "mirefell-circle-outline"},
            {"circle.slash", "mirefell-circle-slash"},
            {"archivebox", "mirefell-archive-outline"},
            {"archivebox.fill", "mirefell-archive"},
            {"lightbulb", "mirefell-lightbulb"},
            {"lightbulb.fill", "mirefell-lightbulb-fill"},
            {"sparkles", "mirefell-sparkles"},
            {"star.fill", "mirefell-star"},
            {"star", "mirefell-star-outline"},
            {"wand.and.stars", "mirefell-wand"},
            // people
            {"person.fill", "mirefell-person"},
            {"person.2", "mirefell-person-2-outline"},
            {"person.2.fill", "mirefell-person-2"},
            {"person.3.fill", "mirefell-person-3"},
            {"person.crop.rectangle", "mirefell-id-card"},
            {"person.crop.rectangle.stack", "mirefell-id-card"},
            {"person.crop.circle.badge.exclamationmark", "mirefell-person-circle+mirefell-warning"},
            {"person.crop.circle.badge.questionmark", "mirefell-person-circle+mirefell-question-circle"},
            {"person.2.badge.gearshape", "mirefell-person-2+mirefell-gear"},
            {"person.badge.shield.checkmark.fill", "mirefell-person+mirefell-shield"},
            {"person.badge.plus", "mirefell-person+mirefell-plus-circle"},
            {"figure.stand", "mirefell-figure"},
            {"figure.walk", "mirefell-walk"},
            {"figure.2.and.child.holdinghands", "mirefell-family"},
            {"brain.head.profile", "mirefell-head-profile"},
            {"hand.raised.fill", "mirefell-hand"},
            {"hands.sparkles.fill", "mirefell-hand+mirefell-sparkles"},
            // story-bible kinds
            {"mappin.circle.fill", "mirefell-mappin"},
            {"mappin.and.ellipse", "mark-location"},
            {"location", "mirefell-location-arrow"},
            {"location.slash", "mirefell-mappin+mirefell-circle-slash"},
            {"cube.fill", "mirefell-cube"},
            {"building.2.fill", "mirefell-buildings"},
            {"building.2.crop.circle.fill", "mirefell-city"},
            {"building.fill", "mirefell-building"},
            {"building.columns.fill", "mirefell-temple"},
            {"calendar", "mirefell-calendar"},
            {"calendar.circle.fill", "mirefell-calendar-circle"},
            {"calendar.badge.clock", "mirefell-calendar+mirefell-clock"},
            {"calendar.badge.plus", "mirefell-calendar+mirefell-plus-circle"},
            {"calendar.badge.exclamationmark", "mirefell-calendar+mirefell-warning"},
            {"clock.fill", "mirefell-clock"},
            {"clock.badge.exclamationmark", "mirefell-clock-outline+mirefell-warning"},
            {"clock.badge.xmark", "mirefell-clock-outline+mirefell-xmark-circle"},
            {"clock.arrow.circlepath", "mirefell-clock-history"},
            // the timeline: mode picker, era backdrop switch, flashback mark, era moments
            {"timeline.selection", "view-calendar-timeline"},
            {"rectangle.stack", "mirefell-layers"},
            {"rectangle.stack.fill", "mirefell-layers"},
            {"arrow.counterclockwise", "object-rotate-left"},
            {"sunrise.fill", "mirefell-sun"},
            {"sunset.fill", "mirefell-sun"},
            {"hare.fill", "mirefell-paw"},
            {"pawprint.fill", "mirefell-paw"},
            {"tree.fill", "mirefell-tree"},
            {"leaf.fill", "mirefell-leaf"},
            {"leaf.arrow.circlepath", "mirefell-leaf-cycle"},
            {"textformat", "mirefell-textformat"},
            {"textformat.abc.dottedunderline", "mirefell-abc-underline"},
            // story events
            {"flame.fill", "mirefell-flame"},
            {"heart.fill", "mirefell-heart"},
            {"bolt.fill", "mirefell-bolt"},
            {"bolt.horizontal.fill", "mirefell-bolt-horizontal"},
            {"bolt.trianglebadge.exclamationmark.fill", "mirefell-bolt+mirefell-warning"},
            {"book", "mirefell-book"},
            // documents and assets
            {"book.fill", "mirefell-book-fill"},
            {"book.closed", "mirefell-book-closed"},
            {"text.book.closed.fill", "mirefell-book-closed-text"},
            {"text.book.closed", "mirefell-book-closed-text"},
            {"doc.fill", "mirefell-doc"},
            {"doc.text", "mirefell-doc-text"},
            {"doc.text.fill", "mirefell-doc-text-fill"},
            {"note.text", "view-pim-notes"},
            {"bookmark", "bookmarks"},
            {"theatermasks", "view-media-artist"},
            {"doc.text.magnifyingglass", "mirefell-doc-magnifier"},
            {"film.fill", "mirefell-film"},
            {"photo", "mirefell-photo"},
            {"photo.on.rectangle.angled", "insert-image"},
            {"tray.full", "mail-folder-inbox"},
            {"icloud.and.arrow.up", "cloud-upload"},
            {"icloud.and.arrow.down", "cloud-download"},
            {"externaldrive.badge.exclamationmark", "drive-harddisk"},
            {"map", "mirefell-map-outline"},
            {"map.fill", "mirefell-map"},
            {"scroll.fill", "mirefell-scroll"},
            {"quote.bubble.fill", "mirefell-quote-bubble"},
            {"text.bubble.fill", "mirefell-text-bubble"},
            {"bubble.left.and.bubble.right", "mirefell-two-bubbles"},
            {"bubble.left.and.bubble.right.fill", "mirefell-two-bubbles-fill"},
            {"music.note", "mirefell-music-note"},
            // arrows
            {"arrow.right", "mirefell-arrow-right"},
            {"arrow.left", "mirefell-arrow-left"},
            {"arrow.left.arrow.right", "mirefell-arrow-left-right"},
            {"arrow.left.arrow.right.circle.fill", "mirefell-arrow-left-right-circle"},
            {"pencil.circle.fill", "mirefell-pencil-circle"},
            {"arrow.triangle.swap", "document-swap"},
            {"arrow.down.to.line", "mirefell-arrow-down-line"},
            {"arrow.turn.down.right", "mirefell-arrow-turn-down-right"},
            {"arrow.turn.up.left", "mirefell-arrow-turn-up-left"},
            {"arrow.triangle.2.circlepath", "mirefell-cycle"},
            {"arrow.triangle.branch", "mirefell-branch"},
            {"arrow.triangle.merge", "mirefell-merge"},
            // worldbuilding
            {"globe.fill", "mirefell-globe"},
            {"globe.americas.fill", "mirefell-globe"},
            {"globe.europe.africa.fill", "mirefell-globe"},
            {"house.fill", "mirefell-house"},
            {"house", "go-home"},
            {"house.lodge.fill", "mirefell-lodge"},
            {"mountain.2.fill", "mirefell-mountain"},
            {"water.waves", "mirefell-waves"},
            {"wind", "mirefell-wind"},
            {"drop.fill", "mirefell-drop"},
            {"crown.fill", "mirefell-crown"},
            {"shield.fill", "mirefell-shield"},
            {"shield.lefthalf.filled", "mirefell-shield-half"},
            {"eye", "mirefell-eye-outline"},
            {"eye.fill", "mirefell-eye"},
            {"eye.slash.fill", "mirefell-eye-slash"},
            {"bird.fill", "mirefell-bird"},
            {"fish.fill", "mirefell-fish"},
            {"lizard.fill", "mirefell-lizard"},
            {"ant.fill", "mirefell-ant"},
            {"hexagon.fill", "mirefell-hexagon"},
            {"circle.hexagongrid.fill", "mirefell-hexagon-grid"},
            {"infinity", "mirefell-infinity"},
            {"laurel.leading", "mirefell-laurel"},
            {"hammer.fill", "mirefell-hammer"},
            {"wrench.fill", "mirefell-wrench"},
            {"gearshape.fill", "mirefell-gear"},
            {"gearshape.2.fill", "mirefell-gears"},
            {"paintbrush.fill", "mirefell-paintbrush"},
            {"flask.fill", "mirefell-flask"},
            {"atom", "mirefell-atom"},
            {"cpu.fill", "mirefell-chip"},
            {"cross.fill", "mirefell-medical-cross"},
            {"car.fill", "mirefell-car"},
            {"train.side.front.car", "mirefell-train"},
            {"airplane", "mirefell-airplane"},
            {"desktopcomputer", "mirefell-desktop"},
            {"antenna.radiowaves.left.and.right", "mirefell-antenna"},
            {"graduationcap.fill", "mirefell-graduation"},
            {"briefcase.fill", "mirefell-briefcase"},
            {"bag.fill", "mirefell-bag"},
            // story-bible rows: copy and move between a book and the series bible
            {"arrow.up.doc", "document-export"},
            {"arrow.down.doc", "document-import"},
            {"arrow.up.right.square", "mirefell-open-external"},
            {"lock.doc", "document-encrypted"},
            {"plus.square.on.square", "document-duplicate"},
            {"printer", "document-print"},
            {"arrow.down.left.square", "go-down"},
            // read aloud, the continuity checker and the AI button and menu
            {"play.fill", "media-playback-start"},
            {"pause.fill", "media-playback-pause"},
            {"exclamationmark.octagon.fill", "mirefell-octagon-exclamation"},
            {"scope", "crosshairs"},
            {"person.3", "mirefell-person-3"},
            {"sparkle.magnifyingglass", "edit-find+mirefell-sparkles"},
            {"sparkles.rectangle.stack.fill", "mirefell-layers+mirefell-sparkles"},
            // AI chat turns that could not finish
            {"doc.slash", "mirefell-doc+mirefell-circle-slash"},
            {"arrow.triangle.2.circlepath.circle", "view-refresh"},
            {"arrow.clockwise.circle", "view-refresh"},
            {"exclamationmark.arrow.trianglehead.2.clockwise.rotate.90", "view-refresh+mirefell-warning"},
            // the formatting bar, manuscript formatting steps and export formats
            {"textformat.size.larger", "format-font-size-more"},
            {"quote.opening", "mirefell-quote-bubble"},
            {"text.quote", "draw-text"},
            {"text.aligncenter", "format-justify-center"},
            {"text.alignright", "format-justify-right"},
            {"text.justify", "format-justify-fill"},
            {"text.justify.left", "format-justify-left"},
            {"list.number", "format-list-ordered"},
            {"increase.indent", "format-indent-more"},
            {"decrease.indent", "format-indent-less"},
            {"doc.plaintext", "mirefell-doc-text"},
            // story-structure templates
            {"3.circle.fill", "mirefell-three-panels"},
            {"rectangle.on.rectangle.angled", "mirefell-two-rects"},
            {"tent.fill", "mirefell-lodge"},
        };
        QHash<QString, Entry> map;
        for (const auto& [symbol, value] : list) {
            const QString text = QString::fromLatin1(value);
            // The value is cut at its first plus sign. For "mirefell-pin+mirefell-circle-slash"
            // the sign is at index 12, so left(12) gives the icon "mirefell-pin" and mid(13) the
            // badge "mirefell-circle-slash". A row can carry one badge: a second plus sign would
            // end up inside the badge's name.
            const qsizetype plus = text.indexOf(QLatin1Char('+'));
            // Inserting a symbol that is already present replaces its value, so the last row of a
            // repeated symbol counts. "textformat.abc" is listed with "format-text-symbol" first
            // and "mirefell-abc-underline" later, and resolves to the latter.
            map.insert(QString::fromLatin1(symbol),
                       plus < 0 ? Entry{text, QString()} : Entry{text.left(plus), text.mid(plus + 1)});
        }
        return map;
    }();
    return entries;
}

// The Breeze folders whose icons are drawn in one colour (the larger sizes are full colour).
QStringList breezeRoots()
{
    // The search of the disk is done once per run. A Breeze folder that appears while the program
    // is running is not picked up until the next start.
    static const QStringList roots = [] {
        QStringList found;
        // Takes in each data location of the system that holds a Breeze folder, in the order of
        // preference that QStandardPaths reports. That order is kept, since breezeFile takes the
        // first match.
        QStringList bases = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons/breeze"),
                                                      QStandardPaths::LocateDirectory);
        // A last resort for when the usual system folder is not among the data locations. It often
        // is, which is why the loop below drops repeats.
        bases << QStringLiteral("/usr/share/icons/breeze");
        for (const QString& base : bases) {
            if (QDir(base).exists() && !found.contains(base))
                found << base;
        }
        return found;
    }();
    return roots;
}

// Finds the SVG file for a Breeze icon name, or returns an empty string when no folder has it. The
// size is the logical one, not device pixels, so a 16-unit icon on a screen with ratio 2 still
// uses the simpler 16 px drawing, rendered at 32 pixels.
QString breezeFile(const QString& name, double size)
{
    // The order settles which drawing is used when the same name exists in several contexts: an
    // icon in "actions" is preferred to one in "apps".
    static const char* const contexts[] = {"actions", "status", "places", "categories", "devices", "emblems", "apps"};
    // Small requests read the 16 px drawing, larger ones the 22 px one; both scale cleanly.
    const QStringList sizes = size <= 18 ? QStringList{QStringLiteral("16"), QStringLiteral("22")}
                                         : QStringList{QStringLiteral("22"), QStringLiteral("16")};
    // The nesting sets the priorities: root first, then size, then context. For size 14, all seven
    // contexts are tried at 16 before any at 22, so a drawing of the preferred size in "apps" is
    // chosen over one of the other size in "actions". A name that is nowhere costs 14 file checks
    // per root.
    for (const QString& root : breezeRoots()) {
        for (const QString& dir : sizes) {
            for (const char* context : contexts) {
                const QString path = QStringLiteral("%1/%2/%3/%4.svg").arg(root, QLatin1String(context), dir, name);
                if (QFile::exists(path))
                    return path;
            }
        }
    }
    return {};
}

// Fetches the SVG bytes for one icon name, without any badge. Empty bytes stand for every failure,
// be it an unknown glyph, a missing Breeze file or one that cannot be opened. The path may be
// null; otherwise it is written only after a Breeze file has been opened, and is left as it was
// for the application's own glyphs and on failure, so a caller should set it to a known value
// first.
QByteArray sourceOf(const QString& iconName, double size, QString* path)
{
    // Own glyphs ignore the size, because each has a single drawing for all sizes.
    if (iconName.startsWith(ownPrefix))
        return SymbolGlyphs::svg(QStringView(iconName).mid(ownPrefix.size()));
    const QString file = breezeFile(iconName, size);
    if (file.isEmpty())
        return {};
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    if (path)
        *path = file;
    return f.readAll();
}

// Renders an SVG document centred in a square of `side` device pixels, keeping its aspect.
void renderSvg(QPainter& painter, const QByteArray& source, const QRectF& square)
{
    // The whole document is parsed here on each call, which is a good part of the cost that the
    // image cache in SymbolIcon::pixmap saves.
    QSvgRenderer renderer(source);
    // Empty or malformed bytes leave the painter's target as it was, so a badge with no source
    // draws nothing over the icon.
    if (!renderer.isValid())
        return;
    // The proportions come from the view box, then from the document's default size, and finally
    // from a 1 × 1 square. The last step keeps the scaling below from working with an empty size.
    QSizeF natural = renderer.viewBoxF().size();
    if (natural.isEmpty())
        natural = QSizeF(renderer.defaultSize());
    if (natural.isEmpty())
        natural = QSizeF(1, 1);
    // Fits the longer side to the square and centres the other. A 24 × 12 view box in a square of
    // 48 becomes 48 × 24 and starts 12 pixels below the top edge.
    const QSizeF fitted = natural.scaled(square.size(), Qt::KeepAspectRatio);
    renderer.render(&painter, QRectF(square.center().x() - fitted.width() / 2,
                                     square.center().y() - fitted.height() / 2, fitted.width(), fitted.height()));
}

// Builds keys such as "pin@32#ff0000ff" for the symbol "pin", 32 device pixels wide, in opaque
// blue. The colour goes in with its alpha, so the paler tint of a disabled icon gets an entry of
// its own. Whatever else comes to affect the rendered pixels has to be added here, or a cached
// image would be returned for the wrong request.
QString cacheKey(QStringView symbol, int side, const QColor& tint)
{
    return symbol.toString() + QLatin1Char('@') + QString::number(side) + QLatin1Char('#')
        + QString::number(tint.rgba(), 16);
}

// Draws a symbol's pixmap at whatever size an item view asks for.
class SymbolIconEngine : public QIconEngine {
public:
    // For a fixed colour. An invalid QColor is allowed and makes paint take the palette's button
    // text colour instead.
    SymbolIconEngine(QString symbol, QColor tint)
        : m_symbol(std::move(symbol))
        , m_tint(tint)
    {
    }
    // For a theme colour, which is kept unresolved so that paint can ask for its value at each
    // draw.
    SymbolIconEngine(QString symbol, ThemeColor themeTint)
        : m_symbol(std::move(symbol))
        , m_themeTint(themeTint)
    {
    }
    // Picks the colour for the mode, then leaves the drawing to SymbolIcon::paint. The on/off
    // state is ignored, so a checked and an unchecked icon look the same.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor tint;
        // The selected mode matters only in this branch. An icon with a fixed tint, or with none,
        // keeps its normal colour on a selected row.
        if (m_themeTint) {
            // Resolved at each draw, so the icon follows a switch between light and dark; on a
            // selected row the symbol takes the row's highlighted-text colour, as its text does.
            tint = mode == QIcon::Selected ? QGuiApplication::palette().color(QPalette::HighlightedText)
                                           : m_themeTint->resolve();
        } else {
            // An icon without a tint of its own follows the text colour of the current
            // appearance, so it stays readable after a switch between light and dark.
            tint = m_tint.isValid() ? m_tint : QGuiApplication::palette().color(QPalette::ButtonText);
        }
        // Disabled icons keep their hue at 40 % of its opacity: an alpha of 1.0 becomes 0.4, and
        // one of 0.5 becomes 0.2. It comes after the choice of colour so that it applies to theme,
        // fixed and palette colours alike.
        if (mode == QIcon::Disabled)
            tint.setAlphaF(tint.alphaF() * 0.4f);
        // Qualified because the engine's own paint would otherwise hide the static function of the
        // same name.
        SymbolIcon::paint(*painter, QRectF(rect), m_symbol, tint);
    }
    // Serves callers that want a pixmap rather than a draw onto their own painter. The new pixmap
    // has a device pixel ratio of 1, so the size counts in device pixels here and the symbol is
    // rendered at just that many.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        // A new pixmap has undefined contents, and the symbol covers just part of it, so it must
        // be cleared before painting.
        pm.fill(Qt::transparent);
        QPainter painter(&pm);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pm;
    }
    // Gives QIcon an independent engine when it needs a copy. The constructor is chosen by the
    // kind of tint, since going through the QColor one would lose the theme colour and with it the
    // following of light and dark.
    QIconEngine* clone() const override
    {
        return m_themeTint ? new SymbolIconEngine(m_symbol, *m_themeTint) : new SymbolIconEngine(m_symbol, m_tint);
    }

private:
    // The name is stored rather than a picture, so table lookup and rendering wait until something
    // is drawn.
    QString m_symbol;
    // Used only while m_themeTint is empty. Invalid means that the palette decides.
    QColor m_tint;
    // When set, it takes precedence over m_tint.
    std::optional<ThemeColor> m_themeTint;
};

} // namespace

// Returns the main icon's name and drops the badge: "calendar.badge.clock" gives
// "mirefell-calendar". An unknown symbol gives an empty string, because value() falls back to an
// empty Entry.
QString SymbolIcon::iconName(QStringView symbol)
{
    return table().value(symbol.toString()).icon;
}

// Sorted because a QHash hands out its keys in no dependable order. A symbol listed twice in the
// table appears once here.
QStringList SymbolIcon::knownSymbols()
{
    QStringList symbols = table().keys();
    symbols.sort();
    return symbols;
}

// Gives the SVG of the main icon alone, untinted and without its badge. It is empty for an unknown
// symbol as well as for a known one whose icon cannot be read, and the path is filled in as
// sourceOf describes.
QByteArray SymbolIcon::iconSource(QStringView symbol, double size, QString* path)
{
    const QString name = iconName(symbol);
    if (name.isEmpty())
        return {};
    return sourceOf(name, size, path);
}

namespace {

// Keeps a label's symbol in the colours of the appearance in force.
class LabelSymbol : public QObject {
public:
    // The label becomes the QObject parent and deletes this object along with itself, so m_label
    // cannot dangle and nobody else should delete the follower. The event filter lets it watch the
    // label without a QLabel subclass.
    LabelSymbol(QLabel* label) : QObject(label), m_label(label) { label->installEventFilter(this); }

    // Replaces the symbol, size and tint together and redraws at once. Passing no tint also clears
    // an earlier one, which puts the label back on its own text colour.
    void show(const QString& symbol, int size, std::optional<ThemeColor> tint)
    {
        m_symbol = symbol;
        m_size = size;
        m_tint = tint;
        draw();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A label's pixmap is a finished picture and does not change with the palette, so it is
        // made anew when the palette or style changes. Setting a pixmap raises none of these three
        // events, so the redraw does not set itself off again.
        if (watched == m_label
            && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange
                || event->type() == QEvent::StyleChange))
            draw();
        // False passes the event on, so the label still does its own handling of the change.
        return false;
    }

private:
    void draw()
    {
        // The colour is worked out afresh at each draw instead of being stored, which is what
        // makes the redraw after a palette change have an effect. Without a tint, the label's own
        // palette is used, so a colour set on that one label is respected.
        const QColor colour = m_tint ? m_tint->resolve(m_label) : m_label->palette().color(QPalette::WindowText);
        // Passing the label's pixel ratio gives a sharp picture on a dense screen while its
        // logical size stays at m_size.
        m_label->setPixmap(SymbolIcon::pixmap(m_symbol, m_size, colour, m_label->devicePixelRatioF()));
    }

    // Also the parent of this object, and so never null or deleted before it.
    QLabel* m_label;
    QString m_symbol;
    int m_size = 0;
    // Empty means the label's window text colour.
    std::optional<ThemeColor> m_tint;
};

} // namespace

// Puts a symbol on a label and keeps its colour up to date from then on. It may be called again on
// the same label to change the symbol. The label must not be null, as its children are read
// straight away.
void SymbolIcon::showOnLabel(QLabel* label, QStringView symbol, int size, std::optional<ThemeColor> tint)
{
    // A label has at most one follower, which is looked for among its children and reused. With
    // two, each would set its own pixmap at the next palette change, and an old symbol could come
    // back over the new one.
    LabelSymbol* follower = nullptr;
    // LabelSymbol has no Q_OBJECT macro, so qobject_cast cannot recognise it and dynamic_cast is
    // used. The cast also sets the pointer back to null for each child that does not match, so it
    // is null after a search that finds nothing.
    for (QObject* child : label->children())
        if ((follower = dynamic_cast<LabelSymbol*>(child)))
            break;
    if (!follower)
        follower = new LabelSymbol(label);
    follower->show(symbol.toString(), size, tint);
}

// The invalid colour tells the engine to use the palette's button text colour at each draw.
QIcon SymbolIcon::icon(QStringView symbol)
{
    return icon(symbol, QColor());
}

// QIcon takes ownership of the engine. Nothing is looked up yet, so an unknown symbol still gives
// an icon that is not null, and shows as the fallback dot when drawn.
QIcon SymbolIcon::icon(QStringView symbol, const QColor& tint)
{
    return QIcon(new SymbolIconEngine(symbol.toString(), tint));
}

// The overload to use for an icon that should change with the theme and take the highlighted text
// colour on a selected row.
QIcon SymbolIcon::icon(QStringView symbol, ThemeColor tint)
{
    return QIcon(new SymbolIconEngine(symbol.toString(), tint));
}

QPixmap SymbolIcon::fallbackPixmap(double size, const QColor& tint, qreal devicePixelRatio)
{
    // Rounds up so that the picture is not smaller than asked for: 15 at a ratio of 1.25 is 18.75
    // and becomes 19. The lower limit of 1 avoids a null image, on which nothing can be painted.
    const int side = std::max(1, int(std::ceil(size * devicePixelRatio)));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    // The dot is 40 % of the side and centred. With a side of 24 it is 9.6 wide and starts at 7.2
    // from the left and the top.
    const double d = side * 0.4;
    painter.drawEllipse(QRectF((side - d) / 2, (side - d) / 2, d, d));
    // Painting has to be finished before the image is turned into a pixmap.
    painter.end();
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

// Renders a symbol, with its badge, in one colour. The order is cache, table, SVG, icon, badge,
// tint, and then back into the cache. The size is logical and the result carries the ratio, so
// size 16 at a ratio of 2 gives 32 pixels that are laid out as 16.
QPixmap SymbolIcon::pixmap(QStringView symbol, double size, const QColor& tint, qreal devicePixelRatio)
{
    const int side = std::max(1, int(std::ceil(size * devicePixelRatio)));
    // Images, not pixmaps, are kept: they may outlive the application object at exit.
    static QCache<QString, QImage> cache(400);
    // Guards the cache, which is shared by all callers. Lookups need it too, because QCache
    // reorders its entries whenever one is read.
    static QMutex cacheMutex;
    const QString key = cacheKey(symbol, side, tint);
    {
        // The pointer from object() belongs to the cache, and an insert from another thread could
        // delete the image behind it. The pixmap is therefore made before the lock is released.
        QMutexLocker lock(&cacheMutex);
        if (const QImage* cached = cache.object(key)) {
            QPixmap copy = QPixmap::fromImage(*cached);
            // The stored image does not record the ratio of this request, so it is set on each
            // pixmap that is handed out.
            copy.setDevicePixelRatio(devicePixelRatio);
            return copy;
        }
    }

    const Entry entry = table().value(symbol.toString());
    const QByteArray source = entry.icon.isEmpty() ? QByteArray() : sourceOf(entry.icon, size, nullptr);
    // Reached for an unknown symbol as well as for one whose icon has no readable SVG. The dot is
    // not cached, so the next request searches for the icon again.
    if (source.isEmpty())
        return fallbackPixmap(size, tint, devicePixelRatio);

    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents. The tint step below relies on untouched pixels having
    // an alpha of zero, so without this stray pixels would show up in colour.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderSvg(painter, source, QRectF(0, 0, side, side));
    // The badge comes after the icon, because clearing the ring has to remove parts of an icon
    // that is already there.
    if (!entry.badge.isEmpty()) {
        // The badge sits in the lower trailing corner, cut free of the icon by a clear ring.
        const QByteArray badge = sourceOf(entry.badge, size * 0.55, nullptr);
        // For a side of 40 the badge is 22 wide and fills the square from 18 to 40. The ring is 8
        // % of the side, here 3.2, so the cleared ellipse runs from 14.8 to 43.2 and is cut off by
        // the image's edge. For a side of 10 the 8 % would be 0.8, and the minimum of one pixel
        // applies.
        const double b = side * 0.55;
        const QRectF badgeRect(side - b, side - b, b, b);
        const double ring = std::max(1.0, side * 0.08);
        // Clear mode erases whatever the shape covers. The brush must be filled for the shape to
        // cover anything, but its colour does not matter.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(badgeRect.adjusted(-ring, -ring, ring, ring));
        // Back to normal drawing, as the badge would otherwise erase pixels instead of adding
        // them.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        renderSvg(painter, badge, badgeRect);
    }
    // Tint: keep the glyph's shape (its alpha), replace its colours.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // Filling the whole image is enough, because SourceIn multiplies the tint by the alpha already
    // there: empty pixels stay empty, and an edge pixel at 0.5 under a tint of alpha 0.4 ends at
    // 0.2. Coming after the badge, it gives icon and badge the same colour and drops the colours
    // of the SVG files.
    painter.fillRect(image.rect(), tint);
    painter.end();

    {
        // Locked separately from the lookup, so that no thread waits while another reads files and
        // renders. Two threads may then render the same symbol at once, and the second insert
        // simply replaces the first.
        QMutexLocker lock(&cacheMutex);
        // The cache owns the new image and deletes it when it is evicted. Each entry has the
        // default cost of 1, so the limit of 400 counts images and not their memory.
        cache.insert(key, new QImage(image));
    }
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

// Draws the symbol centred in the rectangle, as large as the shorter side allows. In a 40 × 16
// rectangle at the origin it is 16 wide and starts at x = 12.
void SymbolIcon::paint(QPainter& painter, const QRectF& rect, QStringView symbol, const QColor& tint)
{
    const double size = std::min(rect.width(), rect.height());
    // Nothing is drawn in an empty or inverted rectangle; pixmap would otherwise round the size up
    // to one pixel.
    if (size <= 0)
        return;
    // Rendering at the ratio of the target keeps the symbol sharp on dense screens. A painter that
    // is not active has no device, and 1.0 is used then.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pm = pixmap(symbol, size, tint, dpr);
    painter.drawPixmap(QPointF(rect.center().x() - size / 2, rect.center().y() - size / 2), pm);
}

} // namespace mirefell
