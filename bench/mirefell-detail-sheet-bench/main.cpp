// The worldbuilding detail sheets on large records, offscreen: a religion with 100 deities, a
// culture whose every list holds 200 items and a magic system with 100 abilities, in a store
// file. Prints "name seconds" lines:
//   sheet-open           religion sheet from construction to its first paint (median)
//   edit-enter           "Edit" on the culture: buffers loaded, the editing tab shown (median)
//   tab-switch-p99       switching the culture's tabs while reading, painted
//   comma-keystroke-p99  a keystroke in a 200-item comma field with its live preview, painted
//   add-item             "Add Deity" with 100 deity cards shown, painted (median)
//   save                 the religion's "Save": commit and store save (median)

#include "models/ModelSchema.h"
#include "models/worldbuilding/Culture.h"
#include "models/worldbuilding/MagicSystem.h"
#include "models/worldbuilding/Religion.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "views/worldbuilding/detail/CultureDetailSheet.h"
#include "views/worldbuilding/detail/NestedItemCardEditor.h"
#include "views/worldbuilding/detail/ReligionDetailSheet.h"
#include "support/BenchFigures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace mirefell;

namespace {

void print(const char* name, double seconds)
{
    // Four decimals resolve a tenth of a millisecond.
    std::printf("%s %.4f\n", name, seconds);
    // Flushed line by line, so the figures already taken reach a pipe even when a later step ends
    // the run with status 1.
    std::fflush(stdout);
}

// Takes its own copy to sort, so the caller's vector keeps the order of measurement.
double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    // Rounds to the nearest rank over size - 1: the median of 15 values is index 7 (0.5 * 14 + 0.5
    // = 7.5, cut to 7), and p 0.99 of 200 values is index 197, the third largest. Empty input
    // gives 0 before size() - 1 could wrap around.
    return values.empty() ? 0 : values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// Lays out and paints the window now, as the first frame would.
void paintNow(QWidget* window)
{
    // Posted events, layout requests among them, are delivered first; repaint() then paints before
    // it returns, where update() would only queue the paint and leave it out of the timing.
    QCoreApplication::processEvents();
    window->repaint();
}

QStringList items(const QString& stem, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("%1 %2").arg(stem).arg(i);
    return list;
}

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    // Has to precede the QApplication, which picks its platform plugin while it is constructed. It
    // replaces any value from the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Declared ahead of the container, so on return the container is destroyed first and the
    // folder holding its file after it.
    QTemporaryDir dir;
    auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::file(dir.filePath("bench.sqlite")));
    if (!opened) {
        std::fprintf(stderr, "store: %s\n", qPrintable(opened.error().description()));
        return 1;
    }
    auto container = std::move(*opened);
    store::ModelContext& context = container->mainContext();
    context.setAutosaveInterval(0);

    auto* religion = context.create<Religion>(QStringLiteral("Sun Path"));
    std::vector<Deity> deities;
    for (int i = 0; i < bench::sized(100, 5); ++i) {
        Deity d;
        d.name = QStringLiteral("Deity %1").arg(i);
        d.domains = items(QStringLiteral("domain"), 4);
        d.titles = items(QStringLiteral("title"), 3);
        d.personality = QStringLiteral("Stern and patient.");
        deities.push_back(d);
    }
    religion->deities = deities;

    auto* culture = context.create<Culture>(QStringLiteral("Vell"));
    // "item 0" to "item 199", 1,490 characters before separators. No item contains a comma, so
    // each stays a single entry in a comma field.
    const QStringList big = items(QStringLiteral("item"), 200);
    culture->alternateNamesList = big;
    culture->currentLeadersList = big;
    culture->otherLanguagesList = big;
    culture->commonPhrasesList = big;
    culture->predominantRacesList = big;
    culture->foreignRelationsList = big;
    CulturalValues values{big, big, big, big, big, std::nullopt};
    culture->values = values;
    // These braces fill members by position, with single strings in between the lists: moving or
    // adding a member in the struct means changing the values here too.
    culture->traditions = CulturalTraditions{big, big, big, QStringLiteral("at twelve"), QStringLiteral("by lot"),
                                             QStringLiteral("fire"), big, big};
    culture->expression = CulturalExpression{big, big, big, big, big, big, big};
    culture->economy = EconomyDetails{QStringLiteral("barter"), QStringLiteral("shells"), big, big, big, big, big};
    culture->socialStructure = SocialStructure{big, QStringLiteral("low"), big, big, big};

    auto* magic = context.create<MagicSystem>(QStringLiteral("Weave"));
    std::vector<MagicAbility> abilities;
    for (int i = 0; i < bench::sized(100, 5); ++i) {
        MagicAbility a;
        a.name = QStringLiteral("Ability %1").arg(i);
        a.limitations = items(QStringLiteral("limit"), 3);
        abilities.push_back(a);
    }
    magic->abilities = abilities;
    // Stores the new records before any timing, so the saves measured at the end don't include
    // inserting them.
    if (!context.save())
        return 1;

    // An odd count, so the median is the middle run itself.
    const int runs = bench::sized(15, 1);

    std::vector<double> open;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        ReligionDetailSheet sheet(context, *religion);
        sheet.show();
        paintNow(&sheet);
        // Read before the sheet leaves scope, which keeps its destruction out of the figure.
        // One-time costs of the first run fall away in the median.
        open.push_back(seconds(t));
    }
    print("sheet-open", percentile(open, 0.5));

    std::vector<double> enter;
    for (int i = 0; i < runs; ++i) {
        // A new sheet each time, because toggleEdit() on one already editing would leave editing
        // instead of entering it.
        CultureDetailSheet sheet(context, *culture);
        sheet.show();
        paintNow(&sheet);
        QElapsedTimer t;
        t.start();
        sheet.toggleEdit();
        paintNow(&sheet);
        enter.push_back(seconds(t));
    }
    print("edit-enter", percentile(enter, 0.5));

    {
        CultureDetailSheet sheet(context, *culture);
        sheet.show();
        paintNow(&sheet);
        std::vector<double> switches;
        for (int i = 0; i < bench::sized(120, 6); ++i) {
            QElapsedTimer t;
            t.start();
            // Goes 1, 2, 3, 4, 5, 0 and round again, so successive passes never ask for the same
            // tab twice; 120 passes visit each tab 20 times.
            sheet.selectTab((i + 1) % 6);
            paintNow(&sheet);
            switches.push_back(seconds(t));
        }
        print("tab-switch-p99", percentile(switches, 0.99));

        sheet.toggleEdit();
        sheet.selectTab(1);
        paintNow(&sheet);
        // Searched on the current page, hence the tab selection first. The name must match the
        // field's object name, since findChild() returns null without a match.
        auto* field = sheet.currentPage()->findChild<QLineEdit*>(QStringLiteral("editCoreValues"));
        field->setFocus();
        // Puts the cursor at the end with nothing selected, so typing appends to the list and
        // replaces none of it.
        field->end(false);
        std::vector<double> keys;
        for (int i = 0; i < bench::sized(200, 10); ++i) {
            // Types "xxxx," over and over: the first four letters lengthen the last item, and each
            // comma then starts another, 40 commas in 200 keys.
            const bool comma = i % 5 == 4;
            const QString text = comma ? QStringLiteral(",") : QStringLiteral("x");
            QKeyEvent press(QEvent::KeyPress, comma ? Qt::Key_Comma : Qt::Key_X, Qt::NoModifier, text);
            QKeyEvent release(QEvent::KeyRelease, comma ? Qt::Key_Comma : Qt::Key_X, Qt::NoModifier, text);
            QElapsedTimer t;
            t.start();
            // sendEvent() returns once the field has handled the key, so the work done in its
            // handlers falls inside the timing.
            QApplication::sendEvent(field, &press);
            QApplication::sendEvent(field, &release);
            paintNow(&sheet);
            keys.push_back(seconds(t));
        }
        print("comma-keystroke-p99", percentile(keys, 0.99));
    }

    std::vector<double> adds;
    for (int i = 0; i < runs; ++i) {
        // Rebuilt for each run, so added cards don't pile up in one editor and slow the later
        // clicks.
        ReligionDetailSheet sheet(context, *religion);
        sheet.show();
        sheet.toggleEdit();
        sheet.selectTab(1);
        paintNow(&sheet);
        auto* cards = sheet.currentPage()->findChild<detailsheet::NestedItemCardEditor*>();
        QElapsedTimer t;
        t.start();
        cards->addButton()->click();
        paintNow(&sheet);
        adds.push_back(seconds(t));
    }
    print("add-item", percentile(adds, 0.5));

    std::vector<double> saves;
    {
        ReligionDetailSheet sheet(context, *religion);
        sheet.show();
        for (int i = 0; i < runs; ++i) {
            // Enters editing, untimed; the second toggleEdit() below is the one that saves.
            sheet.toggleEdit();
            // The text differs in every run ("Revision 0", "Revision 1"), so each save has a
            // change to write.
            sheet.buffers().setText(QStringLiteral("editDescription"), QStringLiteral("Revision %1").arg(i));
            QElapsedTimer t;
            t.start();
            sheet.toggleEdit();
            saves.push_back(seconds(t));
            // Still editing means the save did not go through. Carrying on would also swap the two
            // toggles, with the timed one entering editing instead of saving.
            if (sheet.isEditing())
                return 1;
        }
    }
    print("save", percentile(saves, 0.5));
    return 0;
}
