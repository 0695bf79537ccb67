// Speed of the Characters and Relationships screens on a large series: 10 books, 2,000 profiles
// and 5,000 relationships in one in-memory store, widgets on the offscreen platform. Prints one
// "name value" line per figure (seconds unless the name says otherwise):
//   characters-window          the Characters window built and shown (book and bible in scope)
//   characters-search-p99      one typed character of a search (filter and list update), p99
//   relationships-window       the Relationships window (list) built and shown
//   relationships-filter-p99   one typed character of a relationship search, p99
//   graph-frame-p99            one tick of a 500-node, 1,500-edge graph: layout step and paint, p99
//   graph-fps                  frames a second over 5 s of animation
//   graph-step-p99, graph-paint-p99   the two halves of a tick
//   family-tree-build          a tree of 1,000 characters and 2,000 family relationships
//   profile-batch-transfer     200 profiles moved into the series bible in one batch
// Never run by CTest. With --shots DIR it instead writes light and dark pictures of both windows
// (list and graph), a profile's page and the family tree, on a small story, into DIR.

#include "models/ModelSchema.h"
#include "models/story/EntityProfile.h"
#include "models/story/EntityRelationship.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/story/RelationshipGraphLayout.h"
#include "services/story/ScopeTransferService.h"
#include "viewmodels/story/FamilyTree.h"
#include "theme/Appearance.h"
#include "theme/ControlStyle.h"
#include "views/story/FamilyTreeView.h"
#include "views/story/ProfileDetailView.h"
#include "views/story/ProfilesView.h"
#include "views/story/RelationshipGraphView.h"
#include "views/story/RelationshipsView.h"
#include "support/BenchFigures.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QRandomGenerator>
#include <QKeyEvent>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace mirefell;

namespace {

// Flushes after every figure, so the ones already measured are not lost in a buffer when a later
// part ends the process early or the output goes to a pipe.
void print(const char* name, double value)
{
    std::printf("%s %.4f\n", name, value);
    std::fflush(stdout);
}

// Takes the list by value because it sorts it, then picks the nearest rank and never averages two
// values. For five values and p = 0.5 the index is 0.5 * 4 + 0.5 = 2.5, cut to 2, the median. For
// 40 values and p = 0.99 it is 39.11, cut to 39, the largest. An empty list gives 0.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

// A typed character, as the keyboard delivers it.
void typeInto(QWidget* field, QChar c)
{
    // The key code is 0 and the character travels as the event's text, which is what a line edit
    // inserts. sendEvent returns only when the field has handled the event, so work the field does
    // directly on a change is finished by then and falls inside the caller's timing.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(field, &release);
}

// Runs the event loop for a while (timers fire).
void pump(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // Runs for the whole time even when nothing is left to do, since timers may still fire. The
    // short sleep keeps the loop from using a full core while it waits.
    while (timer.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

// Reads the timer without restarting it, so one start can give several times, as the graph part
// does for its step and its whole tick.
double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

const char* const syllables[] = {"an", "bel", "cor", "dra", "el", "fen", "gar", "hal", "ir", "jas", "kel", "lor",
                                 "mar", "nor", "or", "pel", "quin", "ros", "sar", "tor", "ul", "val", "wen", "yr"};

// Joins three of the 24 syllables, each drawn independently, and capitalises the first letter:
// "an", "bel" and "cor" give "Anbelcor". That is at most 13,824 different names, so among 2,000
// profiles some names repeat.
QString nameFor(QRandomGenerator& random)
{
    QString name;
    for (int i = 0; i < 3; ++i)
        name += QString::fromLatin1(syllables[random.bounded(int(std::size(syllables)))]);
    name[0] = name[0].toUpper();
    return name;
}

// A small story: a book of a series with its own characters and the bible's, related.
int writeShots(const QString& folder)
{
    auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
    if (!opened)
        return 1;
    auto container = std::move(*opened);
    auto& context = container->mainContext();
    context.setAutosaveInterval(0);
    auto* series = context.create<WritingSeries>(QStringLiteral("The Mire Chronicles"));
    auto* book = context.create<Manuscript>(QStringLiteral("Book One: Fen Light"));
    // This id ties the small story together: the book, its own characters, its relationships and
    // the views below all use it. A different value in one place would leave that part out of the
    // pictures.
    book->documentId = std::optional<QString>(QStringLiteral("DOC-1"));
    book->series = series;
    book->seriesId = std::optional<QString>(series->id());
    // Adds one profile in one of two scopes. A bible profile has the series and no document id; a
    // book's own profile has the document id and no series. The colour may be a name or a hex
    // value, and a null one leaves the profile without a colour.
    const auto add = [&](const char* name, EntityType type, bool bible, const char* color) {
        auto* p = context.create<EntityProfile>(type, QString::fromUtf8(name),
                                                bible ? std::nullopt : std::optional<QString>(QStringLiteral("DOC-1")));
        if (bible)
            p->series = series;
        if (color)
            p->color = std::optional<QString>(QString::fromLatin1(color));
        return p;
    };
    auto* mira = add("Mira Vale", EntityType::character, true, "blue");
    mira->setAliases({QStringLiteral("The Lantern"), QStringLiteral("Mi")});
    mira->setRole(CharacterRole::protagonist);
    mira->sexGender = std::optional<QString>(QStringLiteral("Female"));
    CharacterPhysical physical;
    physical.age = QStringLiteral("34");
    physical.height = QStringLiteral("Tall");
    physical.eyeColor = QStringLiteral("Grey");
    // The details are filled in as a separate value and handed over whole; a later change to the
    // local value would not reach the profile by itself.
    mira->setPhysical(physical);
    CharacterPersonality personality;
    personality.traits = QStringList{QStringLiteral("Stubborn"), QStringLiteral("Loyal")};
    personality.fears = QStringList{QStringLiteral("Deep water")};
    mira->setPersonality(personality);
    mira->manualDescription = std::optional<QString>(QStringLiteral("A lamplighter who knows every path through the fen."));
    mira->isPinned = true;
    // Called after the fields are filled, so that the score counts them.
    mira->calculateCompleteness();
    auto* oren = add("Oren Vale", EntityType::character, true, "green");
    oren->setRole(CharacterRole::supporting);
    oren->calculateCompleteness();
    auto* tamsin = add("Tamsin Vale", EntityType::character, false, "#AF52DE");
    tamsin->calculateCompleteness();
    auto* harrow = add("Harrow", EntityType::character, false, nullptr);
    harrow->setRole(CharacterRole::antagonist);
    harrow->calculateCompleteness();
    auto* inn = add("The Drowned Inn", EntityType::location, false, nullptr);
    inn->calculateCompleteness();
    auto* guild = add("Lamplighters' Guild", EntityType::organization, true, nullptr);
    guild->calculateCompleteness();
    // The last argument is the document id. A relationship between two bible characters has none
    // and gets the series through the returned pointer instead, the same split as for the
    // profiles.
    context.create<EntityRelationship>(oren, mira, RelationshipType::parent, std::nullopt,
                                       std::optional<QString>(QStringLiteral("Taught her the fen paths")), false, 1.0,
                                       std::nullopt)->series = series;
    context.create<EntityRelationship>(oren, tamsin, RelationshipType::parent, std::nullopt, std::nullopt, false, 1.0,
                                       QStringLiteral("DOC-1"));
    context.create<EntityRelationship>(mira, tamsin, RelationshipType::sibling, std::nullopt, std::nullopt, true, 1.0,
                                       QStringLiteral("DOC-1"))->isVerified = true;
    context.create<EntityRelationship>(mira, harrow, RelationshipType::rival, std::nullopt, std::nullopt, true, 0.72,
                                       QStringLiteral("DOC-1"));
    context.create<EntityRelationship>(harrow, inn, RelationshipType::frequents, std::nullopt, std::nullopt, false, 1.0,
                                       QStringLiteral("DOC-1"));
    context.create<EntityRelationship>(mira, guild, RelationshipType::memberOf, std::nullopt, std::nullopt, false, 1.0,
                                       std::nullopt)->series = series;
    if (!context.save())
        return 1;

    // The style and the icon theme are set before the first widget exists, so every picture is
    // made with them.
    MirefellStyle::install();
    QIcon::setThemeName(QStringLiteral("breeze"));
    // Shows a widget at a fixed size, lets the event loop run for 300 ms so that layout and short
    // timers are done, and saves what it looks like. The name and scheme form the file name, such
    // as characters-light.png. The folder must already exist, because saving a picture does not
    // create one.
    const auto shoot = [&](QWidget* widget, QSize size, const QString& name, const char* scheme) {
        widget->resize(size);
        widget->show();
        pump(300);
        widget->grab().save(QDir(folder).filePath(name + u'-' + QString::fromLatin1(scheme) + QStringLiteral(".png")));
    };
    for (const auto& [scheme, label] : {std::pair{ColorScheme::light, "light"}, std::pair{ColorScheme::dark, "dark"}}) {
        // The palette changes before the views are built, and each scheme builds its own, so no
        // view has to switch colours while it is shown.
        QApplication::setPalette(Appearance::palette(scheme));
        {
            ProfilesView view(context, QStringLiteral("DOC-1"), series->id());
            shoot(&view, QSize(800, 600), QStringLiteral("characters"), label);
            ProfileDetailView detail(context, *mira);
            shoot(&detail, QSize(640, 720), QStringLiteral("character-detail"), label);
        }
        {
            RelationshipsView view(context, QStringLiteral("DOC-1"), series->id());
            shoot(&view, QSize(1000, 700), QStringLiteral("relationships-list"), label);
            view.setViewMode(RelationshipsView::ViewMode::graph);
            // The graph moves into place step by step on a timer, so it gets two seconds to come
            // to rest before the picture is taken.
            pump(2000);
            shoot(&view, QSize(1000, 700), QStringLiteral("relationships-graph"), label);
        }
        {
            // Oren is the parent in both parent relationships, so the tree opened on him has two
            // generations to show.
            FamilyTreeView tree(context, std::nullopt, oren->id());
            shoot(&tree, QSize(900, 680), QStringLiteral("family-tree"), label);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    // Has to come before QApplication, whose constructor loads the platform plugin; the bench then
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The flag counts only when a folder follows it. Index 0 is the program's own name, hence the
    // test for more than 0, and the second test keeps the read of the next argument inside the
    // list.
    if (const int at = app.arguments().indexOf(QStringLiteral("--shots")); at > 0 && at + 1 < app.arguments().size())
        return writeShots(app.arguments().at(at + 1));
    auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
    if (!opened) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.error().description()));
        return 1;
    }
    auto container = std::move(*opened);
    auto& context = container->mainContext();
    context.setAutosaveInterval(0);
    // One seeded generator serves all parts in turn, so adding or removing a draw anywhere changes
    // the names and links of everything after it.
    QRandomGenerator random(44);

    auto* series = context.create<WritingSeries>(QStringLiteral("Saga"));
    std::vector<Manuscript*> books;
    for (int i = 0; i < 10; ++i) {
        auto* book = context.create<Manuscript>(QStringLiteral("Book %1").arg(i + 1));
        // Ids start at 0 and titles at 1: DOC-1, the document the Characters window opens, belongs
        // to "Book 2".
        book->documentId = std::optional<QString>(QStringLiteral("DOC-%1").arg(i));
        book->series = series;
        book->seriesId = std::optional<QString>(series->id());
        book->seriesOrder = std::optional<qint64>(i + 1);
        books.push_back(book);
    }
    std::vector<EntityProfile*> profiles;
    for (int i = 0; i < bench::sized(2000, 100); ++i) {
        const EntityType type = i % 5 == 4 ? EntityType::location : EntityType::character;
        // A fifth in the bible, the rest spread over the books.
        const bool bible = i % 5 == 0;
        // A bible profile gets no document id, the others that of book i % 10. DOC-1 receives the
        // profiles with i % 10 == 1, which is 200 of 2,000. With the 400 bible profiles, the
        // Characters window has 600 in scope.
        auto* p = context.create<EntityProfile>(type, nameFor(random),
                                                bible ? std::nullopt : books[std::size_t(i % 10)]->documentId());
        if (bible)
            p->series = series;
        p->setAliases({nameFor(random)});
        p->calculateCompleteness();
        profiles.push_back(p);
    }
    const RelationshipType kinds[] = {RelationshipType::friend_, RelationshipType::rival, RelationshipType::parent,
                                      RelationshipType::mentor, RelationshipType::livesIn, RelationshipType::knows};
    for (int i = 0; i < bench::sized(5000, 250); ++i) {
        // The bound must equal the number of profiles made above, in a full and in a smoke run, or
        // the index could leave the list. Both ends are free draws, so a profile may be related to
        // itself.
        EntityProfile* a = profiles[std::size_t(random.bounded(bench::sized(2000, 100)))];
        EntityProfile* b = profiles[std::size_t(random.bounded(bench::sized(2000, 100)))];
        auto* r = context.create<EntityRelationship>(a, b, kinds[i % 6], std::nullopt, std::nullopt, i % 2 == 0,
                                                     i % 7 == 0 ? 0.8 : 1.0, books[std::size_t(i % 10)]->documentId());
        // Every fourth relationship, 1,250 of 5,000, moves from its book to the series. The
        // document id is cleared as the series is set, so a relationship belongs to one scope and
        // not to both.
        if (i % 4 == 0) {
            r->documentId = std::nullopt;
            r->series = series;
        }
    }
    // Saved before the first window is timed, so that writing these records is not part of any
    // figure.
    if (auto saved = context.save(); !saved) {
        std::fprintf(stderr, "%s\n", qPrintable(saved.error().description()));
        return 1;
    }

    // ---- Characters -----------------------------------------------------------------------------
    QElapsedTimer timer;
    timer.start();
    // The time covers construction, showing and one pass of the event loop, which handles the
    // first layout and paint. The window is made with new so that it can be deleted before the
    // next part.
    auto* characters = new ProfilesView(context, QStringLiteral("DOC-1"), series->id());
    characters->resize(800, 600);
    characters->show();
    QApplication::processEvents();
    print("characters-window", seconds(timer));
    {
        std::vector<double> times;
        // The text is made of three of the name syllables, so the first letters match many names
        // and each further one narrows the list.
        const QString typed = QStringLiteral("anbelcor");
        for (int round = 0; round < 5; ++round) {
            // Emptying the field brings the full list back. It happens before the timer restarts,
            // so the cost of that refill stays out of the figure.
            characters->searchField()->clear();
            QApplication::processEvents();
            for (QChar c : typed) {
                timer.restart();
                typeInto(characters->searchField(), c);
                // repaint() paints at once, where update() would only queue it, so the new list is
                // drawn before the time is read.
                characters->repaint();
                times.push_back(seconds(timer));
            }
        }
        // Five rounds of eight characters give 40 times, of which the 99th percentile picks the
        // largest: the figure is the slowest character typed.
        print("characters-search-p99", percentile(times, 0.99));
    }
    // Deleted here so that it cannot react to events or changes while the next parts are timed.
    delete characters;

    // ---- Relationships --------------------------------------------------------------------------
    timer.restart();
    // No document is given, only the series, where the Characters window was opened on one book.
    auto* relationships = new RelationshipsView(context, std::nullopt, series->id());
    relationships->resize(1000, 700);
    relationships->show();
    QApplication::processEvents();
    print("relationships-window", seconds(timer));
    {
        std::vector<double> times;
        const QString typed = QStringLiteral("rosval");
        for (int round = 0; round < 5; ++round) {
            relationships->searchField()->clear();
            QApplication::processEvents();
            for (QChar c : typed) {
                timer.restart();
                typeInto(relationships->searchField(), c);
                relationships->repaint();
                times.push_back(seconds(timer));
            }
        }
        // Five rounds of six characters give 30 times; here too the 99th percentile is the slowest
        // one.
        print("relationships-filter-p99", percentile(times, 0.99));
    }
    delete relationships;

    // ---- Graph: 500 nodes, 1,500 edges ----------------------------------------------------------
    {
        std::vector<story::GraphNode> nodes;
        std::vector<story::GraphEdge> edges;
        // Takes the first profiles of the series, so the node count must not exceed theirs: 500 of
        // 2,000, or 25 of 100 in the smaller setting.
        for (int i = 0; i < bench::sized(500, 25); ++i) {
            story::GraphNode node;
            node.id = profiles[std::size_t(i)]->id();
            node.name = profiles[std::size_t(i)]->name();
            node.type = profiles[std::size_t(i)]->type();
            nodes.push_back(node);
        }
        // Edges name their ends by node id and draw them only from the nodes just made, so none
        // leads to a card that is not there. As the ends are free draws, an edge may join a card
        // to itself.
        for (int i = 0; i < bench::sized(1500, 75); ++i)
            edges.push_back({QString::number(i), nodes[std::size_t(random.bounded(bench::sized(500, 25)))].id,
                             nodes[std::size_t(random.bounded(bench::sized(500, 25)))].id, kinds[i % 6], QStringLiteral("Friend"), i % 2 == 0});
        // Room for 500 cards (a window shows it zoomed out), as a graph of that size needs.
        const QSizeF size(4000, 3000);
        // The first arrangement and the first step are done before the clock runs, so the figures
        // describe a graph in motion and not its start.
        story::RelationshipGraphLayout::arrange(nodes, size, 1.0);
        story::RelationshipGraphLayout::step(nodes, edges, size, 1.0); // the first step settles the grid
        // The graph view paints what the screen hands it; here its painter draws into an image of
        // the window's size, as a frame would.
        RelationshipsViewState state(context, std::nullopt, std::nullopt);
        RelationshipGraphView graph(state);
        graph.resize(1000, 750);
        // Premultiplied ARGB is a format Qt's raster painter draws into quickly, so the figure is
        // not inflated by converting pixels.
        QImage frame(1000, 750, QImage::Format_ARGB32_Premultiplied);
        std::vector<double> times, steps, paints;
        QElapsedTimer run;
        run.start();
        int frames = 0;
        // Runs for a fixed time and not a fixed number of frames: a slow machine gives fewer
        // samples, but the part takes about equally long everywhere.
        while (run.elapsed() < bench::sized(5000, 250)) {
            timer.restart();
            story::RelationshipGraphLayout::step(nodes, edges, size, 1.0);
            // Read without restarting the timer, so the later reading covers the whole tick and
            // the painting is the difference. With 0.002 s here and 0.010 s at the end, painting
            // took 0.008 s.
            const double stepped = seconds(timer);
            {
                // The painter lives in its own block so that it is finished and destroyed before
                // the tick's time is read.
                QPainter painter(&frame);
                painter.setRenderHint(QPainter::Antialiasing);
                // A quarter of the 4,000 x 3,000 layout area is 1,000 x 750, exactly the image, so
                // all of the area fits into the frame.
                painter.scale(0.25, 0.25);
                // Handing the moved nodes to the view is done for every frame and counts as
                // painting, not as layout.
                graph.setGraph(nodes, edges);
                graph.paintGraph(painter);
            }
            times.push_back(seconds(timer));
            steps.push_back(stepped);
            paints.push_back(times.back() - stepped);
            ++frames;
        }
        print("graph-frame-p99", percentile(times, 0.99));
        print("graph-step-p99", percentile(steps, 0.99));
        print("graph-paint-p99", percentile(paints, 0.99));
        print("graph-fps", double(frames) / (double(run.elapsed()) / 1000.0));
    }

    // ---- Family tree ----------------------------------------------------------------------------
    {
        // These characters have a document id of their own, which keeps the profiles of the saga
        // out of the tree: the lookup below asks for this id alone.
        std::vector<EntityProfile*> family;
        for (int i = 0; i < bench::sized(1000, 50); ++i)
            family.push_back(context.create<EntityProfile>(EntityType::character, nameFor(random), QStringLiteral("FAMILY")));
        for (int i = 0; i < bench::sized(2000, 100); ++i) {
            EntityProfile* a = family[std::size_t(random.bounded(bench::sized(1000, 50)))];
            EntityProfile* b = family[std::size_t(random.bounded(bench::sized(1000, 50)))];
            // Every third link is a marriage, 667 of 2,000, and the rest are parent links. The
            // pairs are random, so a character can have many parents, or be its own ancestor
            // through a loop. The build has to finish on such data as well.
            context.create<EntityRelationship>(a, b, i % 3 == 0 ? RelationshipType::spouse : RelationshipType::parent);
        }
        std::vector<double> times;
        for (int round = 0; round < 5; ++round) {
            timer.restart();
            // Each round starts from an empty tree and looks the characters up again, so both the
            // lookup and the layout are in the time.
            FamilyTree tree;
            tree.build(FamilyTree::characters(context, QStringLiteral("FAMILY")), std::nullopt, QSizeF(800, 600),
                       FamilyTree::LayoutMode::hierarchical);
            times.push_back(seconds(timer));
        }
        // With five rounds this is the third fastest, the median.
        print("family-tree-build", percentile(times, 0.5));
    }

    // ---- Batch transfer -------------------------------------------------------------------------
    {
        std::vector<EntityProfile*> batch;
        // Only profiles with a document id can move into the bible, as the others are already
        // there. Four of every five qualify, so a batch of 200 is full at index 249. It is
        // collected before the timer restarts.
        for (EntityProfile* p : profiles)
            if (p->documentId() && batch.size() < size_t(bench::sized(200, 10)))
                batch.push_back(p);
        timer.restart();
        // Names repeat in this data, so a moved profile can meet one of the same name in the
        // bible. The conflict rule is therefore fixed in advance for the whole batch, and no
        // single profile needs a decision while it runs.
        const auto moved = story::ScopeTransferService(context).transferAll(
            batch, story::WorldbuildingScopeTransferMode::move, story::WorldbuildingScopeTransferDestination::seriesBible(*series),
            story::WorldbuildingScopeTransferConflictResolution::createDuplicate);
        print("profile-batch-transfer", seconds(timer));
        if (!moved) {
            std::fprintf(stderr, "%s\n", qPrintable(moved.error().description()));
            return 1;
        }
    }
    return 0;
}
