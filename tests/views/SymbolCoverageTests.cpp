// Every symbol name that a record, an enumeration or a component hands to the icon table has a
// real icon: known to the table, drawn in one colour, scaled to the size asked for, and unlike
// the neutral dot drawn for unknown names.

#include "theme/AppearanceMode.h"
#include "theme/SymbolIcon.h"
#include "views/components/StatusBadge.h"

#include "models/ai/AIProposal.h"
#include "services/ai/prompts/WriterPrompts.h"
#include "services/proofreading/RefinementService.h"
#include "models/story/ContinuityIssue.h"
#include "models/story/EntityKinds.h"
#include "models/story/LinkableCategory.h"
#include "models/story/RelationshipType.h"
#include "models/story/StoryEventType.h"
#include "models/story/StoryMemoryCategory.h"
#include "models/workspace/WorkspaceAssetKind.h"
#include "models/worldbuilding/Culture.h"
#include "models/worldbuilding/Faction.h"
#include "models/worldbuilding/GeographicRegion.h"
#include "models/worldbuilding/HistoricalEra.h"
#include "models/worldbuilding/Language.h"
#include "models/worldbuilding/MagicSystem.h"
#include "models/worldbuilding/Religion.h"
#include "models/worldbuilding/Species.h"
#include "models/worldbuilding/Technology.h"
#include "models/worldbuilding/WorldLore.h"
#include "models/worldbuilding/WorldSetting.h"
#include "models/worldbuilding/WorldbuildingConnection.h"
#include "models/writing/Chapter.h"
#include "models/writing/Manuscript.h"
#include "models/writing/ManuscriptScene.h"
#include "models/writing/PageConfiguration.h"
#include "models/writing/SearchableItem.h"
#include "viewmodels/story/ScopeTransferController.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

struct Use {
    QString symbol;
    QString where; // the enumeration case or component that uses it
};

template <class E>
void addTable(QList<Use>& uses, const char* enumeration)
{
    for (E value : allCases<E>())
        uses.push_back({symbolName(value), QString::fromLatin1(enumeration) + QLatin1Char('.') + toRaw(value)});
}

template <class E, class F>
void addFunction(QList<Use>& uses, const char* enumeration, F symbolOf)
{
    for (E value : allCases<E>())
        uses.push_back({symbolOf(value), QString::fromLatin1(enumeration) + QLatin1Char('.') + toRaw(value)});
}

// Every symbol in use today, with where it is used.
QList<Use> symbolsInUse()
{
    QList<Use> uses;
    addTable<EntityType>(uses, "EntityType");
    addTable<RelationshipCategory>(uses, "RelationshipCategory");
    addTable<ContinuityIssueType>(uses, "ContinuityIssueType");
    addTable<IssueSeverity>(uses, "IssueSeverity");
    addTable<WorkspaceAssetKind>(uses, "WorkspaceAssetKind");
    addTable<ManuscriptStatus>(uses, "ManuscriptStatus");
    addTable<ManuscriptSceneType>(uses, "ManuscriptSceneType");
    addTable<SearchCategory>(uses, "SearchCategory");
    addTable<ChapterStatus>(uses, "ChapterStatus");
    addTable<PageOrientation>(uses, "PageOrientation");
    addTable<GovernmentType>(uses, "GovernmentType");
    addTable<SpeciesType>(uses, "SpeciesType");
    addTable<SpeciesOrigin>(uses, "SpeciesOrigin");
    addTable<ReligionType>(uses, "ReligionType");
    addTable<WorldGenre>(uses, "WorldGenre");
    addTable<MagicSourceType>(uses, "MagicSourceType");
    addTable<ConnectionType>(uses, "ConnectionType");
    addTable<WorldbuildingNodeType>(uses, "WorldbuildingNodeType");
    addTable<LanguageFamily>(uses, "LanguageFamily");
    addTable<TechnologyLevel>(uses, "TechnologyLevel");
    addTable<TechnologyCategory>(uses, "TechnologyCategory");
    addTable<FactionType>(uses, "FactionType");
    addTable<EraType>(uses, "EraType");
    addTable<LoreType>(uses, "LoreType");
    addTable<RegionType>(uses, "RegionType");
    addTable<ai::WritingTaskPrompt>(uses, "WritingTaskPrompt");
    addTable<LinkableCategory>(uses, "LinkableCategory");
    addFunction<StoryEventType>(uses, "StoryEventType", [](StoryEventType v) { return icon(v); });
    addFunction<StoryMemoryCategory>(uses, "StoryMemoryCategory", [](StoryMemoryCategory v) { return icon(v); });
    addFunction<AIProposalType>(uses, "AIProposalType", [](AIProposalType v) { return icon(v); });
    addFunction<WorldbuildingElementType>(uses, "WorldbuildingElementType",
                                          [](WorldbuildingElementType v) { return icon(v); });
    for (RefinementType type : RefinementTypes::allCases)
        uses.push_back({RefinementTypes::icon(type), QStringLiteral("RefinementType.") + RefinementTypes::rawValue(type)});
    for (AppearanceMode mode : allAppearanceModes)
        uses.push_back({iconName(mode), QStringLiteral("AppearanceMode.") + toRaw(mode)});
    for (StatusBadge::Style style : {StatusBadge::Style::success, StatusBadge::Style::warning, StatusBadge::Style::error,
                                     StatusBadge::Style::info, StatusBadge::Style::neutral})
        uses.push_back({StatusBadge::icon(style), QStringLiteral("StatusBadge.Style")});
    // Symbols the components and search items name themselves.
    for (const char* symbol : {"chevron.right", "chevron.up.chevron.down", "checkmark", "pin.fill", "plus.circle.fill",
                               "calendar", "location", "person.2", "book", "person.fill", "calendar.circle.fill",
                               "book.fill", "film.fill", "doc.fill", "doc.text.fill", "magnifyingglass",
                               "xmark.circle.fill", "house.fill", "clock.fill", "person.3.fill",
                               "calendar.day.timeline.left", "point.3.connected.trianglepath.dotted",
                               "globe.europe.africa.fill", "square.grid.2x2", "plus.circle", "plus",
                               "checkmark.circle.fill", "circle", "mappin.circle.fill", "star"})
        uses.push_back({QString::fromLatin1(symbol), QStringLiteral("components")});
    // The insights screen, the read-aloud settings, feature tips and the testimonial sheet.
    for (const char* symbol : {"doc.text", "checkmark.circle", "exclamationmark.bubble",
                               "line.3.horizontal.decrease.circle", "speaker.wave.2", "stop.circle",
                               "heart.text.square.fill", "square.and.pencil", "xmark"})
        uses.push_back({QString::fromLatin1(symbol), QStringLiteral("insights and settings")});
    // The story-bible rows' copy and move entries.
    using Transfer = ScopeTransferController;
    for (auto mode : {Transfer::Mode::copy, Transfer::Mode::move})
        for (auto kind : {Transfer::DestinationKind::seriesBible, Transfer::DestinationKind::currentBook,
                          Transfer::DestinationKind::bookPicker})
            uses.push_back({Transfer::actionIcon({mode, kind}), QStringLiteral("story-bible row menus")});
    // Symbols chosen in code paths the literal scan below cannot follow (a choice of two, a menu
    // table, a status, a template).
    for (const char* symbol : {"play.fill", "pause.fill", "exclamationmark.octagon.fill", "person.3",
                               "sparkle.magnifyingglass", "sparkles.rectangle.stack.fill", "doc.slash",
                               "arrow.triangle.2.circlepath.circle", "arrow.clockwise.circle",
                               "exclamationmark.arrow.trianglehead.2.clockwise.rotate.90", "textformat.size.larger", "strikethrough",
                               "quote.opening", "text.quote", "text.aligncenter", "text.alignright", "text.justify",
                               "text.justify.left", "list.number", "increase.indent", "decrease.indent",
                               "doc.plaintext", "3.circle.fill", "rectangle.on.rectangle.angled", "tent.fill",
                               "scope"})
        uses.push_back({QString::fromLatin1(symbol), QStringLiteral("screens")});
    return uses;
}

// The drawn shape: how many pixels are covered, and the box around them.
struct Coverage {
    int covered = 0;
    QRect box;
};

Coverage coverageOf(const QImage& image)
{
    Coverage result;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(argb.pixel(x, y)) > 96) {
                ++result.covered;
                result.box |= QRect(x, y, 1, 1);
            }
        }
    }
    return result;
}

} // namespace

// The table test: every case of every enumeration with a symbol, and the components' own
// symbols, name a symbol the table knows.
TEST(SymbolCoverage, EverySymbolInUseIsInTheTable)
{
    const QList<Use> uses = symbolsInUse();
    ASSERT_GT(uses.size(), 250);
    for (const Use& use : uses)
        EXPECT_TRUE(SymbolIcon::isKnown(use.symbol)) << use.where.toStdString() << " uses \"" << use.symbol.toStdString()
                                                     << "\", which has no icon";
}

// Each symbol draws a real icon at 16 and at 48 px: not the fallback dot, filling its square
// at either size (so a large request is not a small icon drawn in the middle), and not a solid
// blob (a tinted multi-colour icon loses its inner detail and fills its box).
TEST(SymbolCoverage, EverySymbolInUseRendersAScaledSingleColourIcon)
{
    QSet<QString> symbols;
    for (const Use& use : symbolsInUse())
        symbols.insert(use.symbol);
    for (const QString& symbol : symbols) {
        SCOPED_TRACE(symbol.toStdString());
        ASSERT_FALSE(SymbolIcon::iconSource(symbol, 16).isEmpty()) << "no icon source installed";
        for (int size : {16, 48}) {
            const QImage drawn = SymbolIcon::pixmap(symbol, size, Qt::black).toImage();
            const QImage fallback = SymbolIcon::fallbackPixmap(size, Qt::black).toImage();
            EXPECT_NE(drawn.convertToFormat(QImage::Format_ARGB32), fallback.convertToFormat(QImage::Format_ARGB32))
                << "draws the fallback at " << size;
            const Coverage coverage = coverageOf(drawn);
            ASSERT_GT(coverage.covered, 0) << "draws nothing at " << size;
            EXPECT_GE(std::max(coverage.box.width(), coverage.box.height()), size * 0.6)
                << "does not scale to " << size;
            const double fill = double(coverage.covered) / (coverage.box.width() * coverage.box.height());
            EXPECT_LT(fill, 0.95) << "draws a solid shape at " << size;
        }
    }
}

// A symbol named for a ring is not drawn as the triangle beside it: the two say different things.
TEST(SymbolCoverage, RingAndTriangleMarksDrawTheirOwnShapes)
{
    const auto drawn = [](const char* symbol) {
        return SymbolIcon::pixmap(QString::fromLatin1(symbol), 48, Qt::black).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const struct {
        const char* ring;
        const char* triangle;
    } pairs[] = {{"exclamationmark.circle", "exclamationmark.triangle"}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.ring);
        EXPECT_NE(SymbolIcon::iconName(QString::fromLatin1(p.ring)), SymbolIcon::iconName(QString::fromLatin1(p.triangle)));
        const QImage ring = drawn(p.ring);
        EXPECT_NE(ring, drawn(p.triangle));
        // A ring reaches the middle of its left and right edges, where a triangle's slopes leave
        // the square empty.
        const Coverage coverage = coverageOf(ring);
        const int middle = coverage.box.center().y();
        EXPECT_GT(qAlpha(ring.pixel(coverage.box.left() + 1, middle)), 0);
        EXPECT_GT(qAlpha(ring.pixel(coverage.box.right() - 1, middle)), 0);
    }
}

// Settings' gear is a gear: the icon theme's "configure" draws sliders, which is another symbol.
TEST(SymbolCoverage, GearSymbolsDrawAGearNotSliders)
{
    for (const char* gear : {"gearshape", "gear"}) {
        SCOPED_TRACE(gear);
        EXPECT_EQ(SymbolIcon::iconName(QString::fromLatin1(gear)), SymbolIcon::iconName(u"gearshape.fill"));
        EXPECT_NE(SymbolIcon::iconName(QString::fromLatin1(gear)), SymbolIcon::iconName(u"slider.horizontal.3"));
    }
}

// A symbol named for a circle draws its circle: the plain mark beside it says something else
// (a bare plus adds, a plus in a ring invites). The ring or disc reaches the middle of the
// drawing's left and right edges, where a bare plus, minus or chevron leaves the square empty.
TEST(SymbolCoverage, CircledSymbolsDrawTheirCircle)
{
    const struct {
        const char* circled;
        const char* bare;
    } pairs[] = {{"plus.circle", "plus"},
                 {"minus.circle", nullptr},
                 {"arrow.right.circle.fill", "chevron.right"},
                 {"arrow.left.circle.fill", "chevron.left"}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.circled);
        const QString circled = QString::fromLatin1(p.circled);
        if (p.bare) {
            EXPECT_NE(SymbolIcon::iconName(circled), SymbolIcon::iconName(QString::fromLatin1(p.bare)));
        }
        const QImage image = SymbolIcon::pixmap(circled, 48, Qt::black).toImage().convertToFormat(QImage::Format_ARGB32);
        const Coverage coverage = coverageOf(image);
        ASSERT_GT(coverage.covered, 0);
        EXPECT_GE(coverage.box.width(), 36);
        EXPECT_GE(coverage.box.height(), 36);
        const int middle = coverage.box.center().y();
        EXPECT_GT(qAlpha(image.pixel(coverage.box.left() + 1, middle)), 96);
        EXPECT_GT(qAlpha(image.pixel(coverage.box.right() - 1, middle)), 96);
        // A ring or a disc, not a square: its corners stay empty.
        EXPECT_EQ(qAlpha(image.pixel(coverage.box.left() + 1, coverage.box.top() + 1)), 0);
    }
    // The filled forms are discs with the arrow cut out: the centre is open, the ring solid.
    const QImage next =
        SymbolIcon::pixmap(u"arrow.right.circle.fill", 48, Qt::black).toImage().convertToFormat(QImage::Format_ARGB32);
    const Coverage disc = coverageOf(next);
    EXPECT_GT(qAlpha(next.pixel(disc.box.center().x(), disc.box.top() + 4)), 96);
    EXPECT_LT(qAlpha(next.pixel(disc.box.center().x() - 6, disc.box.center().y())), 96) << "the arrow's shaft is cut out";
}

// The zoom symbols are magnifiers, each with its own mark in the lens: a round lens leaves the
// drawing's top-left corner empty, where a frame (shrink, expand) fills it.
TEST(SymbolCoverage, ZoomSymbolsAreMagnifiersWithTheirOwnMarks)
{
    const auto drawn = [](const char* symbol) {
        return SymbolIcon::pixmap(QString::fromLatin1(symbol), 48, Qt::black).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const char* zooms[] = {"minus.magnifyingglass", "plus.magnifyingglass", "1.magnifyingglass"};
    std::vector<QImage> seen{drawn("magnifyingglass")};
    for (const char* symbol : zooms) {
        SCOPED_TRACE(symbol);
        const QImage image = drawn(symbol);
        const Coverage coverage = coverageOf(image);
        ASSERT_GT(coverage.covered, 0);
        EXPECT_EQ(qAlpha(image.pixel(coverage.box.left() + 1, coverage.box.top() + 1)), 0);
        for (const QImage& other : seen)
            EXPECT_NE(image, other);
        seen.push_back(image);
    }
}

// A link that opens elsewhere ("Learn about this method", "Open Structure") shows a box left by an
// arrow, not the caret that moves up: the box fills the drawing's bottom-left corner, which a
// caret or an upward arrow leaves empty.
TEST(SymbolCoverage, TheOpenElsewhereSymbolIsABoxLeftByAnArrow)
{
    const QString symbol = QStringLiteral("arrow.up.right.square");
    EXPECT_NE(SymbolIcon::iconName(symbol), SymbolIcon::iconName(u"chevron.up"));
    const QImage image = SymbolIcon::pixmap(symbol, 48, Qt::black).toImage().convertToFormat(QImage::Format_ARGB32);
    const Coverage coverage = coverageOf(image);
    ASSERT_GT(coverage.covered, 0);
    EXPECT_GT(qAlpha(image.pixel(coverage.box.left() + 2, coverage.box.bottom() - 2)), 0);
    EXPECT_GT(qAlpha(image.pixel(coverage.box.right() - 1, coverage.box.top() + 1)), 0); // the arrow's head
}

// Tinting keeps detail only for single-colour drawings: every source names one colour.
TEST(SymbolCoverage, EveryIconSourceIsSingleColour)
{
    static const QRegularExpression colourClass(QStringLiteral("class=\"(ColorScheme-\\w+)\""));
    static const QRegularExpression literalColour(QStringLiteral("(?:fill|stroke|stop-color)[:=]\"?\\s*(#[0-9a-fA-F]{3,6})"));
    for (const QString& symbol : SymbolIcon::knownSymbols()) {
        {
            QString path;
            const QString source = QString::fromUtf8(SymbolIcon::iconSource(symbol, 22, &path));
            QSet<QString> colours;
            for (auto it = colourClass.globalMatch(source); it.hasNext();)
                colours.insert(it.next().captured(1));
            for (auto it = literalColour.globalMatch(source); it.hasNext();)
                colours.insert(it.next().captured(1).toLower());
            EXPECT_LE(colours.size(), 1) << symbol.toStdString() << " (" << path.toStdString() << ") uses "
                                         << QStringList(colours.values()).join(u", ").toStdString();
        }
    }
}

// Unknown names draw the neutral dot rather than nothing.
TEST(SymbolCoverage, UnknownSymbolDrawsTheNeutralDot)
{
    EXPECT_FALSE(SymbolIcon::isKnown(u"no.such.symbol"));
    const QImage drawn = SymbolIcon::pixmap(u"no.such.symbol", 20, Qt::red).toImage();
    EXPECT_EQ(drawn.convertToFormat(QImage::Format_ARGB32),
              SymbolIcon::fallbackPixmap(20, Qt::red).toImage().convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(QColor(drawn.pixel(10, 10)).rgb(), QColor(Qt::red).rgb());
}

// Screens name symbols as literals too: every literal handed straight to the icon table in the
// application's sources is known to it.
TEST(SymbolCoverage, EverySymbolLiteralInTheSourcesIsInTheTable)
{
    const QDir sources(QStringLiteral(MIREFELL_FIXTURES_DIR "/../../src"));
    ASSERT_TRUE(sources.exists());
    // Handed to the table, to a symbol view, or as the symbol of an action's outcome banner.
    static const QRegularExpression literal(QStringLiteral(
        "(?:SymbolIcon::\\w+\\(|SymbolView\\(|setSymbol\\()\\s*(?:u|QStringLiteral\\()?\"([a-z0-9.]+)\"|"
        "QStringLiteral\\(\"([a-z0-9.]+)\"\\),\\s*AIActionOutcomeTone"));
    int found = 0;
    QDirIterator files(sources.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (const auto& match : literal.globalMatch(text)) {
            ++found;
            const QString symbol = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
            EXPECT_TRUE(SymbolIcon::isKnown(symbol))
                << sources.relativeFilePath(file.fileName()).toStdString() << " uses \""
                << symbol.toStdString() << "\", which has no icon";
        }
    }
    EXPECT_GT(found, 5);
}

// A diagonal arrow is drawn as an arrow, not as the chevron that points straight up or down:
// its head fills the corner it points to, which a chevron leaves empty, and its tail reaches the
// opposite one.
TEST(SymbolCoverage, DiagonalArrowsPointIntoTheirCorner)
{
    const struct {
        const char* symbol;
        bool up;
    } arrows[] = {{"arrow.up.right", true}, {"arrow.down.right", false}};
    constexpr int side = 48;
    for (const auto& a : arrows) {
        SCOPED_TRACE(a.symbol);
        const QImage drawn = SymbolIcon::pixmap(QString::fromLatin1(a.symbol), side, Qt::black).toImage();
        const auto inked = [&](QRect corner) {
            for (int y = corner.top(); y <= corner.bottom(); ++y)
                for (int x = corner.left(); x <= corner.right(); ++x)
                    if (qAlpha(drawn.pixel(x, y)) > 0)
                        return true;
            return false;
        };
        const int edge = side * 3 / 10;
        const QRect top(0, 0, edge, edge), bottom(0, side - edge, edge, edge);
        const QRect head = (a.up ? top : bottom).translated(side - edge, 0);
        const QRect tail = a.up ? bottom : top;
        EXPECT_TRUE(inked(head)) << "no head in the corner it points to";
        EXPECT_TRUE(inked(tail)) << "no tail in the opposite corner";
        EXPECT_FALSE(inked((a.up ? bottom : top).translated(side - edge, 0))) << "the corner beside the head is inked";
    }
}

// The paragraph mark is a pilcrow, not the quotation mark of "Block Quote" beside it in the
// same menu: a bowl hung from a bar across the top, two stems running down from it. The top
// row is one stroke across the drawing; the bottom row is two stems, with the bowl's side of
// the foot left empty.
TEST(SymbolCoverage, TheParagraphSignIsAPilcrow)
{
    const QString symbol = QStringLiteral("paragraphsign");
    for (const char* other : {"quote.opening", "text.quote"})
        EXPECT_NE(SymbolIcon::iconName(symbol), SymbolIcon::iconName(QString::fromLatin1(other))) << other;
    const QImage image = SymbolIcon::pixmap(symbol, 48, Qt::black).toImage().convertToFormat(QImage::Format_ARGB32);
    const Coverage coverage = coverageOf(image);
    ASSERT_GT(coverage.covered, 0);
    const auto runs = [&](int y) {
        int count = 0;
        bool inside = false;
        for (int x = coverage.box.left(); x <= coverage.box.right(); ++x) {
            const bool inked = qAlpha(image.pixel(x, y)) > 96;
            count += inked && !inside;
            inside = inked;
        }
        return count;
    };
    EXPECT_EQ(runs(coverage.box.top() + 1), 1);
    EXPECT_EQ(runs(coverage.box.bottom() - 1), 2);
    EXPECT_EQ(qAlpha(image.pixel(coverage.box.left() + 1, coverage.box.bottom() - 1)), 0);
    EXPECT_GT(coverage.box.height(), coverage.box.width());
}
