// The version history screen with operations the test controls, and the library editor saving
// through a real library in a temporary folder.

#include "models/ModelSchema.h"
#include "models/story/ContinuityIssue.h"
#include "models/writing/Manuscript.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/library/DocumentManager.h"
#include "views/editor/ContinuityCheckerView.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/DocumentEditorStoryChecks.h"
#include <QLabel>
#include "support/AppearanceShots.h"
#include "support/LibraryTestSupport.h"
#include "views/components/LoadingView.h"
#include "theme/ControlLook.h"
#include "theme/ThemeLabel.h"
#include "views/editor/FullRevisionPreview.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RevisionComparisonView.h"
#include "views/editor/RevisionDateText.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/editor/SaveStatusView.h"
#include "views/editor/VersionHistoryView.h"
#include "theme/AIChatTextSize.h"
#include <QTextDocument>
#include <QAbstractTextDocumentLayout>
#include <QTextLayout>
#include <QTextBlock>
#include "theme/DocumentTypography.h"
#include "theme/AppAccessibility.h"
#include "theme/Appearance.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDir>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QTest>

#include <qcoro/qcorotimer.h>

#include "theme/StyledButton.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace mirefell;
using mirefell::test::pumpUntil;

namespace {

using Entry = RevisionSnapshotStore::Entry;

struct FakeHistory {
    std::vector<Entry> entries{{QStringLiteral("B"), QDateTime::currentDateTimeUtc()},
                               {QStringLiteral("A"), QDateTime::currentDateTimeUtc().addSecs(-60)}};
    std::optional<QString> loadFailure;
    std::optional<QString> restoreFailure;
    std::optional<qint64> usage;
    int loads = 0;
    QStringList restored;

    VersionHistoryOperations operations()
    {
        VersionHistoryOperations ops;
        ops.load = [this]() -> QCoro::Task<Expected<std::vector<Entry>, QString>> {
            ++loads;
            if (loadFailure)
                co_return Unexpected(*loadFailure);
            co_return entries;
        };
        ops.loadUsage = [this]() -> QCoro::Task<Expected<qint64, QString>> {
            if (!usage)
                co_return Unexpected(QStringLiteral("no"));
            co_return *usage;
        };
        ops.restore = [this](QString id) -> QCoro::Task<Expected<std::optional<QString>, QString>> {
            if (restoreFailure)
                co_return Unexpected(*restoreFailure);
            restored << id;
            co_return std::optional<QString>();
        };
        ops.loadRevisionText = [](QString id) -> QCoro::Task<Expected<QString, QString>> {
            co_return id == QStringLiteral("B") ? QStringLiteral("one\ntwo") : QStringLiteral("one\nTWO");
        };
        ops.preview = [](QString) -> QCoro::Task<Expected<AttributedString, QString>> {
            co_return AttributedString(QStringLiteral("Old draft"));
        };
        return ops;
    }
};

// An operation that answers `value` after `delay` and counts its answers. A free function: its
// frame owns copies of what it uses, so it may outlive the view that asked.
template <typename T>
QCoro::Task<T> answerLater(std::chrono::milliseconds delay, T value, int* answered)
{
    QCoro::Task<> sleeping = QCoro::sleepFor(delay);
    co_await sleeping;
    ++*answered;
    co_return value;
}

// Operations that all answer late.
struct SlowHistory {
    std::chrono::milliseconds delay{40};
    int answered = 0;

    VersionHistoryOperations operations()
    {
        int* counter = &answered;
        const auto d = delay;
        VersionHistoryOperations ops;
        ops.load = [counter, d] {
            return answerLater(d, Expected<std::vector<Entry>, QString>(FakeHistory().entries), counter);
        };
        ops.loadUsage = [counter, d] { return answerLater(d, Expected<qint64, QString>(qint64(2048)), counter); };
        ops.restore = [counter, d](QString) {
            return answerLater(d, Expected<std::optional<QString>, QString>(std::optional<QString>()), counter);
        };
        ops.loadRevisionText = [counter, d](QString) {
            return answerLater(d, Expected<QString, QString>(QStringLiteral("one\nTWO")), counter);
        };
        ops.preview = [counter, d](QString) {
            return answerLater(d, Expected<AttributedString, QString>(AttributedString(QStringLiteral("Old"))), counter);
        };
        return ops;
    }
};

} // namespace

TEST(VersionHistoryView, LoadsListsComparesAndRestores)
{
    FakeHistory fake;
    VersionHistoryView view(QStringLiteral("one\ntwo"), fake.operations());
    view.resize(800, 500);
    view.show();
    ASSERT_TRUE(pumpUntil([&] { return !view.isLoading(); }));
    EXPECT_EQ(view.revisions().size(), 2u);
    EXPECT_EQ(view.selection(), QStringLiteral("B"));
    EXPECT_EQ(view.storageSummary(), QStringLiteral("Usage unavailable"));
    // The screen is the banner, the content and the footer: no title row or button of its own
    // above them (the host leads back to writing).
    for (const QAbstractButton* b : view.findChildren<QAbstractButton*>())
        EXPECT_NE(b->text(), QStringLiteral("Done"));
    for (const QLabel* l : view.findChildren<QLabel*>())
        EXPECT_NE(l->text(), QStringLiteral("Version History"));
    auto* comparison = qobject_cast<RevisionComparisonView*>(view.detail());
    ASSERT_NE(comparison, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return comparison->changes().has_value(); }));
    EXPECT_TRUE(comparison->changes()->empty());
    EXPECT_TRUE(comparison->bodyMessage().startsWith(QStringLiteral("The paragraph text is identical.")));

    view.select(QStringLiteral("A"));
    comparison = qobject_cast<RevisionComparisonView*>(view.detail());
    ASSERT_TRUE(pumpUntil([&] { return comparison->changes().has_value(); }));
    EXPECT_EQ(comparison->changes()->size(), 2u);

    view.setDisplayMode(VersionHistoryView::DisplayMode::fullDraft);
    auto* preview = qobject_cast<FullRevisionPreview*>(view.detail());
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return preview->content().has_value(); }));

    view.restoreVersion(QStringLiteral("A"));
    ASSERT_TRUE(pumpUntil([&] { return !view.isRestoring(); }));
    EXPECT_EQ(fake.restored, QStringList{QStringLiteral("A")});
    ASSERT_TRUE(view.status());
    EXPECT_EQ(view.status()->kind, VersionHistoryView::RestoreStatus::Kind::saved);
    fake.restoreFailure = QStringLiteral("The selected revision is unavailable.");
    view.restoreVersion(QStringLiteral("A"));
    ASSERT_TRUE(pumpUntil([&] { return !view.isRestoring(); }));
    EXPECT_EQ(view.status()->kind, VersionHistoryView::RestoreStatus::Kind::failed);
    EXPECT_EQ(view.status()->text, *fake.restoreFailure);
}

// The change rows already on screen follow a live switch between light and dark: their card and
// their text take the new appearance, not only rows built after it.
TEST(VersionHistoryView, TheChangeRowsFollowALiveSwitchOfAppearance)
{
    const QPalette before = QApplication::palette();
    QApplication::setPalette(Appearance::palette(ColorScheme::light));
    FakeHistory fake;
    VersionHistoryView view(QStringLiteral("one\ntwo"), fake.operations());
    view.resize(800, 500);
    view.show();
    ASSERT_TRUE(pumpUntil([&] { return !view.isLoading(); }));
    view.select(QStringLiteral("A"));
    auto* comparison = qobject_cast<RevisionComparisonView*>(view.detail());
    ASSERT_NE(comparison, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return comparison->changes().has_value() && !comparison->changes()->empty(); }));
    QWidget* row = comparison->findChild<QWidget*>(QStringLiteral("RevisionChangeRow"));
    ASSERT_NE(row, nullptr);
    QLabel* text = nullptr;
    for (QLabel* label : row->findChildren<QLabel*>())
        if (label->wordWrap())
            text = label;
    ASSERT_NE(text, nullptr);
    for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
        QApplication::setPalette(Appearance::palette(scheme));
        QApplication::processEvents();
        const QPalette palette = Appearance::palette(scheme);
        const QColor card = ControlLook::textQuaternary.withOpacity(0.35).resolve(palette);
        EXPECT_TRUE(row->styleSheet().contains(card.name(QColor::HexArgb), Qt::CaseInsensitive)) << int(scheme);
        EXPECT_EQ(text->palette().color(QPalette::WindowText), palette.color(QPalette::WindowText)) << int(scheme);
    }
    QApplication::setPalette(before);
}

namespace {

void clickRow(VersionHistoryView& view, int row)
{
    QListWidget* list = view.list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

} // namespace

// Below 600 points the detail covers the list: "All Versions" leads back, and a version that
// left the list reads "Version Unavailable"; at 600 points the two stand side by side.
TEST(VersionHistoryView, NarrowHistoryShowsOneVersionAtATimeWithAWayBack)
{
    FakeHistory fake;
    VersionHistoryView view(QStringLiteral("one\ntwo"), fake.operations());
    view.resize(599, 500);
    view.show();
    ASSERT_TRUE(pumpUntil([&] { return !view.isLoading(); }));
    ASSERT_FALSE(view.usesSplitLayout());
    EXPECT_TRUE(view.list()->isVisible());
    EXPECT_FALSE(view.backButton()->isVisible());
    EXPECT_EQ(view.detail(), nullptr);
    EXPECT_TRUE(view.footer()->isVisible());
    // A divider stands above the storage summary, and goes with it.
    ASSERT_TRUE(view.footerDivider()->isVisible());
    EXPECT_EQ(view.footerDivider()->geometry().bottom() + 1, view.footer()->geometry().top());
    // Every narrow row leads on to its version.
    for (int row = 0; row < view.list()->count(); ++row)
        EXPECT_EQ(view.list()->item(row)->data(Qt::UserRole).toString(), QStringLiteral("chevron.forward"));

    clickRow(view, 1);
    EXPECT_EQ(view.compactSelection(), QStringLiteral("A"));
    EXPECT_EQ(view.selection(), QStringLiteral("A"));
    EXPECT_FALSE(view.list()->isVisible());
    ASSERT_TRUE(view.backButton()->isVisible());
    EXPECT_EQ(view.backButton()->text(), QStringLiteral("All Versions"));
    EXPECT_NE(qobject_cast<RevisionComparisonView*>(view.detail()), nullptr);
    EXPECT_TRUE(view.restoreButton()->isVisible());
    EXPECT_FALSE(view.footer()->isVisible());
    EXPECT_FALSE(view.footerDivider()->isVisible());

    QTest::mouseClick(view.backButton(), Qt::LeftButton);
    EXPECT_FALSE(view.compactSelection());
    EXPECT_EQ(view.selection(), QStringLiteral("A"));
    EXPECT_TRUE(view.list()->isVisible());
    EXPECT_FALSE(view.backButton()->isVisible());
    EXPECT_TRUE(view.footer()->isVisible());

    // Wider, the list and the selection's detail stand side by side; only the selection is marked.
    view.resize(600, 500);
    ASSERT_TRUE(view.usesSplitLayout());
    EXPECT_EQ(view.list()->item(0)->data(Qt::UserRole).toString(), QString());
    EXPECT_EQ(view.list()->item(1)->data(Qt::UserRole).toString(), QStringLiteral("checkmark"));
    EXPECT_TRUE(view.list()->isVisible());
    EXPECT_FALSE(view.backButton()->isVisible());
    EXPECT_NE(view.detail(), nullptr);

    // Narrow again, with a version open that a later reload no longer lists.
    view.resize(599, 500);
    clickRow(view, 1);
    fake.entries = {FakeHistory().entries.front()}; // "A" is gone
    view.reload(false);
    ASSERT_TRUE(pumpUntil([&] { return view.revisions().size() == 1; }));
    EXPECT_EQ(view.compactSelection(), QStringLiteral("A"));
    EXPECT_EQ(view.selection(), QStringLiteral("B"));
    EXPECT_TRUE(view.backButton()->isVisible());
    EXPECT_TRUE(view.unavailableState()->isVisible());
    EXPECT_FALSE(view.restoreButton()->isVisible());
    EXPECT_EQ(view.detail(), nullptr);
}

namespace {

// The leftmost and rightmost columns of a row that differ from the row's own background.
std::pair<int, int> inkSpan(QListWidget* list, int row)
{
    const QImage image = list->viewport()->grab().toImage();
    const QRect rect = list->visualItemRect(list->item(row));
    const QColor background = image.pixelColor(rect.right() - 1, rect.top() + 1);
    int left = rect.right(), right = rect.left();
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                    + std::abs(c.blue() - background.blue()) > 60) {
                left = std::min(left, x - rect.left());
                right = std::max(right, x - rect.left());
            }
        }
    return {left, rect.width() - 1 - right};
}

} // namespace

// Each row's date starts at its leading edge; the selection's checkmark (wide) and every row's
// chevron (narrow) sit at its trailing edge. "Restore Version" is the prominent button.
TEST(VersionHistoryView, RowMarksSitAtTheTrailingEdge)
{
    FakeHistory fake;
    VersionHistoryView view(QStringLiteral("one\ntwo"), fake.operations());
    view.resize(800, 500);
    view.show();
    ASSERT_TRUE(pumpUntil([&] { return !view.isLoading(); }));
    ASSERT_EQ(view.selection(), QStringLiteral("B"));
    const auto [selectedLead, selectedTrail] = inkSpan(view.list(), 0);
    const auto [plainLead, plainTrail] = inkSpan(view.list(), 1);
    EXPECT_LT(selectedLead, 12);
    EXPECT_LT(plainLead, 12) << "no empty slot before an unmarked date";
    EXPECT_LT(selectedTrail, 16) << "the checkmark ends the selected row";
    EXPECT_GT(plainTrail, 40) << "an unmarked row ends with its text";
    EXPECT_NE(qobject_cast<StyledButton*>(view.restoreButton()), nullptr);
    EXPECT_TRUE(std::holds_alternative<PrimaryButtonStyle>(qobject_cast<StyledButton*>(view.restoreButton())->buttonStyle()));
    // A divider stands between the version shown and the button, right above it.
    auto* divider = view.findChild<QWidget*>(QStringLiteral("RestoreDivider"));
    ASSERT_TRUE(divider);
    EXPECT_TRUE(divider->isVisible());
    EXPECT_LT(divider->mapTo(&view, QPoint(0, 0)).y(), view.restoreButton()->mapTo(&view, QPoint(0, 0)).y());

    view.resize(599, 500);
    ASSERT_FALSE(view.usesSplitLayout());
    QApplication::processEvents();
    const auto [compactLead, compactTrail] = inkSpan(view.list(), 1);
    EXPECT_LT(compactLead, 12);
    EXPECT_LT(compactTrail, 16) << "the chevron ends every narrow row";
}

// A restore's outcome shows with its symbol and takes the focus, so a screen reader reads it.
TEST(VersionHistoryView, TheRestoreBannerShowsItsSymbolAndTakesFocus)
{
    FakeHistory fake;
    VersionHistoryView view(QStringLiteral("one\ntwo"), fake.operations());
    view.resize(800, 500);
    view.show();
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(pumpUntil([&] { return !view.isLoading(); }));
    EXPECT_FALSE(view.bannerLabel()->isVisible());

    const struct {
        std::optional<QString> failure;
        QString text, symbol;
    } outcomes[] = {
        {QStringLiteral("The selected revision is unavailable."), QStringLiteral("The selected revision is unavailable."),
         QStringLiteral("exclamationmark.triangle")},
        {std::nullopt, QStringLiteral("The restored draft is now current."), QStringLiteral("checkmark.circle")},
    };
    for (const auto& outcome : outcomes) {
        fake.restoreFailure = outcome.failure;
        view.list()->setFocus();
        AppAccessibility::clearAnnouncementLog();
        QTest::mouseClick(view.restoreButton(), Qt::LeftButton);
        ASSERT_TRUE(view.confirmation());
        QAbstractButton* restore = nullptr;
        for (QAbstractButton* b : view.confirmation()->buttons())
            if (b->text() == QStringLiteral("Restore"))
                restore = b;
        ASSERT_TRUE(restore);
        QTest::mouseClick(restore, Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] { return !view.isRestoring() && view.status(); }));
        EXPECT_EQ(view.bannerLabel()->text(), outcome.text);
        EXPECT_EQ(view.bannerSymbol(), outcome.symbol);
        EXPECT_TRUE(view.bannerLabel()->isVisible());
        EXPECT_TRUE(view.statusFocused());
        // The offscreen platform leaves the closed confirmation the active window; a window
        // manager hands the activation back to the view, as here.
        QApplication::setActiveWindow(&view);
        ASSERT_TRUE(pumpUntil([&] { return QApplication::focusWidget() == view.bannerLabel(); }, 3000));
        ASSERT_TRUE(pumpUntil([] { return !AppAccessibility::announcementLog().isEmpty(); }, 3000));
        EXPECT_EQ(AppAccessibility::announcementLog().back().message, outcome.text);
    }
}

// The mode picker: segmented at ordinary text sizes, a menu titled "Version View" at
// accessibility sizes (large desktop text, or an accessibility dynamic type size).
TEST(VersionHistoryView, TheModePickerIsAMenuAtAccessibilityTextSizes)
{
    FakeHistory fake;
    VersionHistoryView view(QStringLiteral("one\ntwo"), fake.operations());
    view.resize(800, 500);
    view.show();
    ASSERT_TRUE(pumpUntil([&] { return !view.isLoading(); }));
    EXPECT_TRUE(view.modeButtons()->isVisible());
    EXPECT_FALSE(view.modeMenu()->isVisible());

    QFont large = view.font();
    large.setPointSizeF(24);
    view.setFont(large);
    ASSERT_TRUE(view.modeMenu()->isVisible());
    EXPECT_FALSE(view.modeButtons()->isVisible());
    EXPECT_EQ(view.modeMenu()->accessibleName(), QStringLiteral("Version View"));
    view.modeMenu()->setFocus();
    QTest::keyClick(view.modeMenu(), Qt::Key_Down);
    EXPECT_EQ(view.displayMode(), VersionHistoryView::DisplayMode::fullDraft);
    EXPECT_NE(qobject_cast<FullRevisionPreview*>(view.detail()), nullptr);

    view.setFont(QFont());
    EXPECT_TRUE(view.modeButtons()->isVisible());
    view.setProperty("mirefell.dynamicTypeScale", accessibilityTypeScale);
    view.resize(801, 500); // a relayout reads the scale again
    EXPECT_TRUE(view.modeMenu()->isVisible());
}

TEST(VersionHistoryView, ErrorRetryEmptyAndUnsavedDraft)
{
    FakeHistory fake;
    fake.loadFailure = QStringLiteral("The selected revision is unavailable.");
    VersionHistoryView view(std::nullopt, fake.operations());
    ASSERT_TRUE(pumpUntil([&] { return !view.isLoading(); }));
    EXPECT_EQ(view.loadError(), fake.loadFailure);
    fake.loadFailure.reset();
    fake.entries.clear();
    view.reload(true);
    ASSERT_TRUE(pumpUntil([&] { return !view.isLoading(); }));
    EXPECT_FALSE(view.loadError());
    EXPECT_TRUE(view.revisions().empty());
    EXPECT_EQ(fake.loads, 2);

    RevisionComparisonView unsaved({QStringLiteral("A"), QDateTime::currentDateTimeUtc()}, std::nullopt,
                                   fake.operations().loadRevisionText);
    EXPECT_EQ(unsaved.bodyMessage(), QStringLiteral("Save the current draft to compare versions."));
}

// Closing the screen while its operations run: their answers arrive after it is gone and touch
// nothing (AddressSanitizer shows a freed view being touched).
TEST(VersionHistoryView, ClosingWhileOperationsRunTouchesNothing)
{
    SlowHistory slow;
    const auto answers = [&](int count) { return pumpUntil([&] { return slow.answered >= count; }); };

    // The list still loading.
    std::make_unique<VersionHistoryView>(QStringLiteral("one\ntwo"), slow.operations()).reset();
    ASSERT_TRUE(answers(1));

    // A restore and the selected version's comparison in flight.
    auto view = std::make_unique<VersionHistoryView>(QStringLiteral("one\ntwo"), slow.operations());
    ASSERT_TRUE(pumpUntil([&] { return !view->isLoading(); }));
    EXPECT_EQ(view->storageUsage(), 2048);
    ASSERT_TRUE(qobject_cast<RevisionComparisonView*>(view->detail()));
    view->restoreVersion(QStringLiteral("A"));
    EXPECT_TRUE(view->isRestoring());
    view.reset();
    ASSERT_TRUE(answers(5));

    // The full draft still opening, alone and inside the screen.
    auto preview = std::make_unique<FullRevisionPreview>(FakeHistory().entries.front(), slow.operations().preview);
    preview.reset();
    ASSERT_TRUE(answers(6));
    view = std::make_unique<VersionHistoryView>(QStringLiteral("one\ntwo"), slow.operations());
    ASSERT_TRUE(pumpUntil([&] { return !view->isLoading(); }));
    view->setDisplayMode(VersionHistoryView::DisplayMode::fullDraft);
    ASSERT_TRUE(qobject_cast<FullRevisionPreview*>(view->detail()));
    view.reset();
    ASSERT_TRUE(answers(10));
    // Nothing to wait for: the last answers' continuations get a moment to touch the freed screens,
    // which they must not.
    QTest::qWait(50);
}

// A load overtaken by a newer one never shows its older answer.
TEST(VersionHistoryView, OnlyTheNewestLoadIsShown)
{
    int answered = 0;
    int calls = 0;
    VersionHistoryOperations ops = FakeHistory().operations();
    ops.load = [&answered, &calls] {
        using Entries = Expected<std::vector<Entry>, QString>;
        if (++calls == 1)
            return answerLater(std::chrono::milliseconds(150), Entries(FakeHistory().entries), &answered);
        return answerLater(std::chrono::milliseconds(1), Entries(std::vector<Entry>{}), &answered);
    };
    VersionHistoryView view(QStringLiteral("one"), ops);
    view.reload(true);
    ASSERT_TRUE(pumpUntil([&] { return answered == 2; }));
    EXPECT_FALSE(view.isLoading());
    EXPECT_TRUE(view.revisions().empty());
    EXPECT_FALSE(view.selection());
}

TEST(FullRevisionPreview, NearNeutralColoursFollowTheAppearance)
{
    const QColor white(Qt::white), black(Qt::black);
    EXPECT_EQ(resolvePreviewColor(QColor::fromRgbF(0.2, 0.2, 0.23), black), black);
    EXPECT_EQ(resolvePreviewColor(QColor::fromRgbF(0.2, 0.2, 0.25), black), std::nullopt);
    EXPECT_EQ(resolvePreviewColor(QColor::fromRgbF(0.35, 0.35, 0.35), white), std::nullopt);
    EXPECT_EQ(resolvePreviewColor(QColor::fromRgbF(0.9, 0.9, 0.9), black), black);
    EXPECT_EQ(resolvePreviewColor(QColor(Qt::red), white), std::nullopt);
    const auto half = resolvePreviewColor(QColor::fromRgbF(0, 0, 0, 0.5), white);
    ASSERT_TRUE(half);
    EXPECT_NEAR(half->alphaF(), 0.5, 0.001);
}

class LibraryDocumentEditorTest : public mirefell::test::LibraryFolderTest {};

TEST_F(LibraryDocumentEditorTest, TypedTextIsSavedThroughTheLibrary)
{
    settings->setValue(QStringLiteral("autoSaveEnabled"), false);
    DocumentManager library(libraryOptions());
    library.createNewDocument(QStringLiteral("Draft"));
    LibraryDocumentEditor screen(library);
    screen.resize(800, 600);
    screen.show();
    screen.editor()->textView()->setFocus();
    QTest::keyClicks(screen.editor()->textView(), QStringLiteral("It was a dark night."));
    screen.save();
    ASSERT_TRUE(pumpUntil([&] { return !library.hasUnsavedChanges(); }));
    const auto saved = library.committedManuscript(library.currentDocument()->id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->content.string(), QStringLiteral("It was a dark night."));
}

// An imported document is written through the library before it reads "Imported"; the import
// flags clear with that save, and the status goes back only while it still reads "Imported".
TEST_F(LibraryDocumentEditorTest, AnImportedDocumentIsSavedThroughTheLibraryFirst)
{
    settings->setValue(QStringLiteral("autoSaveEnabled"), false);
    DocumentManager library(libraryOptions());
    library.createNewDocument(QStringLiteral("Imported"));
    library.editCurrentDocument([](WritingDocument& d) {
        d.content = AttributedString(QStringLiteral("From the word processor."));
        d.wasImportedFromDocX = true;
        d.needsInitialSave = true;
    });
    LibraryDocumentEditor screen(library);
    screen.resize(800, 600);
    screen.show();
    ASSERT_TRUE(pumpUntil([&] { return screen.saveStatusView()->status() == SaveStatus::imported; }));
    EXPECT_FALSE(library.currentDocument()->wasImportedFromDocX);
    EXPECT_FALSE(library.currentDocument()->needsInitialSave);
    const auto saved = library.committedManuscript(library.currentDocument()->id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->content.string(), QStringLiteral("From the word processor."));

    // Typing before the reset: the later status stays.
    screen.editor()->textView()->setFocus();
    QTest::keyClicks(screen.editor()->textView(), QStringLiteral("x"));
    EXPECT_EQ(screen.saveStatusView()->status(), SaveStatus::unsaved);
    // Nothing to wait for: "Imported" would go back 2 s after the import, and the check is that the
    // later status outlasts that.
    QTest::qWait(2300);
    EXPECT_EQ(screen.saveStatusView()->status(), SaveStatus::unsaved);
}

// With no document the library's screen shows no title, save state or history button; the
// continuity sheet reads the library's store, so a stored issue opens with its book's issues.
TEST_F(LibraryDocumentEditorTest, NoHeaderWithoutADocumentAndTheContinuitySheetReadsTheLibrarysStore)
{
    auto container = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory()).value();
    auto& context = container->mainContext();
    context.setAutosaveInterval(0);
    DocumentManager library(libraryOptions());
    library.configure(&context);
    LibraryDocumentEditor screen(library);
    screen.resize(900, 600);
    screen.show();
    EXPECT_FALSE(screen.documentHeader()->isVisible());
    EXPECT_TRUE(screen.screen()->findChild<QWidget*>(QStringLiteral("EditorEmptyState"))->isVisible());

    library.createNewDocument(QStringLiteral("Draft"));
    ASSERT_TRUE(pumpUntil([&] { return screen.documentHeader()->isVisible(); }));
    auto* book = context.insert(std::make_unique<Manuscript>());
    const auto issue = [&](const char* text, Manuscript* owner) {
        auto* i = context.insert(std::make_unique<ContinuityIssue>(ContinuityIssueType::attributeConflict));
        i->issueDescription = QString::fromLatin1(text);
        i->manuscript.setRecord(owner);
        return i->id();
    };
    const QString focused = issue("Eyes were green", book);
    issue("Hair was black", book);
    issue("Another book", context.insert(std::make_unique<Manuscript>()));
    CommandCenter::shared().post(CommandNames::showContinuityChecker, screen.screen()->editorScopeID(),
                                 QVariantMap{{QStringLiteral("focusedIssueID"), focused}});
    ContinuityCheckerView* sheet = screen.screen()->storyChecks()->continuitySheet();
    ASSERT_TRUE(sheet);
    QStringList shown;
    for (const auto& i : sheet->issues())
        shown << i.issueDescription;
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Eyes were green"), QStringLiteral("Hair was black")}));
    sheet->close();
}

// An old version of a long book: the comparison lists thousands of paragraphs, and the screen
// builds their rows a batch at a time as the author scrolls, never all at once.
TEST(VersionHistoryView, ALongListOfChangesIsBuiltAsTheAuthorScrolls)
{
    QStringList before, after;
    for (int i = 0; i < 5000; ++i) {
        before << QStringLiteral("Early paragraph %1.").arg(i);
        after << QStringLiteral("Rewritten paragraph %1.").arg(i);
    }
    FakeHistory fake;
    VersionHistoryOperations ops = fake.operations();
    const QString early = before.join(u'\n');
    ops.loadRevisionText = [early](QString) -> QCoro::Task<Expected<QString, QString>> { co_return early; };
    VersionHistoryView view(after.join(u'\n'), ops);
    view.resize(800, 500);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(pumpUntil([&] { return !view.isLoading(); }));
    auto* comparison = qobject_cast<RevisionComparisonView*>(view.detail());
    ASSERT_TRUE(comparison);
    ASSERT_TRUE(pumpUntil([&] { return comparison->changes().has_value(); }));
    ASSERT_EQ(comparison->changes()->size(), 10000u);
    const auto rows = [&] { return comparison->findChildren<QWidget*>(QStringLiteral("RevisionChangeRow")).size(); };
    // The first rows come in batches over a few turns until the view is filled: wait until they stop.
    qsizetype settled = -1;
    ASSERT_TRUE(pumpUntil([&] {
        const qsizetype now = rows();
        const bool same = now > 0 && now == settled;
        settled = now;
        return same;
    }));
    const qsizetype first = rows();
    EXPECT_GT(first, 0);
    EXPECT_LE(first, 4 * RevisionComparisonView::rowBatch);

    // Paging down through the list brings more rows, in list order.
    auto* scroll = comparison->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    for (int i = 0; i < 40 && rows() == first; ++i) {
        QTest::keyClick(scroll, Qt::Key_PageDown);
        test::runQueuedWork();
    }
    EXPECT_GT(rows(), first);
    EXPECT_LT(rows(), 10000);
}

// While the drafts are compared, a spinner stands with "Comparing drafts…"; the change rows then
// stand 16 points apart, as the heading stands from them.
TEST(VersionHistoryView, TheComparisonSpinsWhileComparingAndSpacesItsRows)
{
    SlowHistory slow;
    VersionHistoryView view(QStringLiteral("one\ntwo"), slow.operations());
    view.resize(800, 500);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(pumpUntil([&] { return !view.isLoading(); }));
    auto* comparison = qobject_cast<RevisionComparisonView*>(view.detail());
    ASSERT_TRUE(comparison);
    ASSERT_FALSE(comparison->changes().has_value());
    auto* comparing = comparison->findChild<LoadingView*>(QStringLiteral("RevisionComparing"));
    ASSERT_TRUE(comparing);
    ASSERT_TRUE(pumpUntil([&] { return comparing->isVisible(); }));
    EXPECT_TRUE(comparing->spinner()->isSpinning());
    ASSERT_TRUE(comparing->messageLabel());
    EXPECT_EQ(comparing->messageLabel()->text(), QStringLiteral("Comparing drafts…"));

    ASSERT_TRUE(pumpUntil([&] { return comparison->changes().has_value(); }));
    ASSERT_EQ(comparison->changes()->size(), 2u);
    EXPECT_FALSE(comparison->findChild<LoadingView*>(QStringLiteral("RevisionComparing")));
    QList<QWidget*> rows;
    ASSERT_TRUE(pumpUntil([&] {
        rows = comparison->findChildren<QWidget*>(QStringLiteral("RevisionChangeRow"));
        return rows.size() == 2 && rows[0]->isVisible() && rows[1]->isVisible();
    }));
    std::sort(rows.begin(), rows.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    EXPECT_EQ(rows[1]->y() - (rows[0]->y() + rows[0]->height()), 16);
}

// The full draft's text sits 16 points in from the sides and 12 from the top.
TEST(FullRevisionPreview, TheTextIsInsetSixteenAcrossAndTwelveDown)
{
    FullRevisionPreview preview(FakeHistory().entries.front(), [](QString) -> QCoro::Task<Expected<AttributedString, QString>> {
        co_return AttributedString(QStringLiteral("The ferry left at dawn."));
    });
    preview.resize(600, 400);
    preview.show();
    ASSERT_TRUE(pumpUntil([&] { return preview.content().has_value(); }));
    QTextDocument* shown = preview.textView()->document();
    shown->documentLayout()->documentSize();
    const QRectF first = shown->documentLayout()->blockBoundingRect(shown->firstBlock());
    EXPECT_DOUBLE_EQ(first.top(), 12.0);
    EXPECT_DOUBLE_EQ(first.left(), 16.0);
    EXPECT_DOUBLE_EQ(shown->documentLayout()->documentSize().height(), first.bottom() + 12.0);
}

namespace {

// One text line of a row as drawn: how many pixel rows its ink spans and how far its strongest
// pixel stands from the row's background.
struct LineInk {
    int height = 0;
    int contrast = 0;
};

int colourDistance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The text lines in the leading half of a row (the mark stands in the trailing half).
std::vector<LineInk> lineInks(const QImage& image, const QRect& rect, const QColor& background)
{
    std::vector<LineInk> lines;
    bool inLine = false;
    for (int y = rect.top() + 4; y <= rect.bottom() - 4; ++y) {
        int strongest = 0;
        for (int x = rect.left() + 4; x < rect.left() + rect.width() / 2; ++x)
            strongest = std::max(strongest, colourDistance(image.pixelColor(x, y), background));
        if (strongest > 60) {
            if (!inLine)
                lines.push_back({});
            inLine = true;
            ++lines.back().height;
            lines.back().contrast = std::max(lines.back().contrast, strongest);
        } else {
            inLine = false;
        }
    }
    return lines;
}

} // namespace

// A row reads as the date over a smaller time in the secondary colour, and no row is filled to
// show the selection, wide or narrow, light or dark: the checkmark alone tells it.
TEST(VersionHistoryView, RowsSetTheTimeSmallerAndSecondaryWithoutASelectionFill)
{
    const QPalette before = QApplication::palette();
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QApplication::setPalette(Appearance::palette(scheme));
        FakeHistory fake;
        VersionHistoryView view(QStringLiteral("one\ntwo"), fake.operations());
        for (const int width : {800, 599}) {
            SCOPED_TRACE(testing::Message() << (scheme == ColorScheme::light ? "light " : "dark ") << width);
            view.resize(width, 500);
            view.show();
            ASSERT_TRUE(pumpUntil([&] { return !view.isLoading(); }));
            ASSERT_EQ(view.usesSplitLayout(), width >= 600);
            view.list()->setFocus();
            QApplication::processEvents();
            ASSERT_EQ(view.list()->currentRow(), 0);
            const QImage image = view.list()->viewport()->grab().toImage();
            const QColor base = view.list()->palette().color(QPalette::Base);
            for (int row = 0; row < 2; ++row) {
                SCOPED_TRACE(row);
                const QRect rect = view.list()->visualItemRect(view.list()->item(row));
                const QColor background = image.pixelColor(rect.left() + 4, rect.center().y());
                EXPECT_LT(colourDistance(background, base), 12) << "no fill behind the row";
                const std::vector<LineInk> lines = lineInks(image, rect, background);
                ASSERT_EQ(lines.size(), 2u);
                EXPECT_GT(lines[0].height, lines[1].height) << "the time is set smaller than the date";
                EXPECT_GT(lines[0].contrast, lines[1].contrast + 60) << "the time is in the secondary colour";
            }
        }
    }
    QApplication::setPalette(before);
}

// The split layout's divider is drawn as the footer's divider is, light and dark; "Restore
// Version" stands at the detail's leading edge at its own width and wraps its text, never
// eliding it, when the column is narrower than the text.
TEST(VersionHistoryView, TheDividersMatchAndRestoreVersionKeepsToItsText)
{
    const QPalette before = QApplication::palette();
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::light ? "light" : "dark");
        QApplication::setPalette(Appearance::palette(scheme));
        FakeHistory fake;
        VersionHistoryView view(QStringLiteral("one\ntwo"), fake.operations());
        view.resize(1400, 600);
        view.show();
        ASSERT_TRUE(pumpUntil([&] { return !view.isLoading(); }));
        QApplication::processEvents();
        QFrame* split = nullptr;
        for (QFrame* frame : view.findChildren<QFrame*>())
            if (frame->frameShape() == QFrame::VLine && frame->isVisible())
                split = frame;
        ASSERT_NE(split, nullptr);
        ASSERT_TRUE(split->isVisible() && view.footerDivider()->isVisible());
        const QImage splitInk = split->grab().toImage();
        const QImage footerInk = view.footerDivider()->grab().toImage();
        EXPECT_EQ(splitInk.pixelColor(splitInk.width() / 2, splitInk.height() / 2),
                  footerInk.pixelColor(footerInk.width() / 2, footerInk.height() / 2));

        QPushButton* restore = view.restoreButton();
        ASSERT_TRUE(restore->isVisible());
        EXPECT_EQ(restore->width(), restore->sizeHint().width());
        EXPECT_EQ(restore->x(), 16);
        EXPECT_LT(restore->width(), restore->parentWidget()->width() / 2);
    }
    QApplication::setPalette(before);

    FakeHistory fake;
    VersionHistoryView view(QStringLiteral("one\ntwo"), fake.operations());
    QPushButton* restore = view.restoreButton();
    const int narrowest = restore->minimumSizeHint().width();
    EXPECT_LT(narrowest, restore->sizeHint().width());
    ASSERT_TRUE(restore->hasHeightForWidth());
    EXPECT_GT(restore->heightForWidth(narrowest), restore->heightForWidth(restore->sizeHint().width()))
        << "a narrow button takes a second line";
}

// The detail's headline is read as a heading by assistive technologies, in the comparison and
// in the full draft, and the full draft's text stands without a frame.
TEST(VersionHistoryView, DetailHeadlinesAreHeadingsAndTheFullDraftHasNoFrame)
{
    const Entry entry = FakeHistory().entries.front();
    RevisionComparisonView comparison(entry, QStringLiteral("one"), [](QString) -> QCoro::Task<Expected<QString, QString>> {
        co_return QStringLiteral("one");
    });
    FullRevisionPreview preview(entry, [](QString) -> QCoro::Task<Expected<AttributedString, QString>> {
        co_return AttributedString(QStringLiteral("The ferry left at dawn."));
    });
    const std::pair<QWidget*, QString> headings[] = {
        {&comparison, QStringLiteral("Selected Version → Current Saved Draft")},
        {&preview, QStringLiteral("Saved Draft")},
    };
    for (const auto& [view, text] : headings) {
        SCOPED_TRACE(text.toStdString());
        view->show();
        const QLabel* heading = nullptr;
        for (const QLabel* label : view->findChildren<QLabel*>())
            if (label->text() == text)
                heading = label;
        ASSERT_NE(heading, nullptr);
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(const_cast<QLabel*>(heading));
        ASSERT_NE(spoken, nullptr);
        EXPECT_EQ(spoken->role(), QAccessible::Heading);
        EXPECT_EQ(spoken->text(QAccessible::Name), text);
    }
    ASSERT_TRUE(pumpUntil([&] { return preview.content().has_value(); }));
    EXPECT_EQ(preview.textView()->frameWidth(), 0);
}

// The editor's own history, kept by a real library: in a narrow editor it opens one version at a
// time over the list, and "All Versions" goes back.
TEST_F(LibraryDocumentEditorTest, NarrowHistoryOfSavedVersionsOpensOneAtATime)
{
    settings->setValue(QStringLiteral("autoSaveEnabled"), false);
    settings->setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
    DocumentManager::Options options = libraryOptions();
    options.revisionSnapshotsDirectory = root.filePath(QStringLiteral("history"));
    DocumentManager library(std::move(options));
    library.createNewDocument(QStringLiteral("Draft"));
    LibraryDocumentEditor screen(library);
    screen.resize(500, 600);
    screen.show();
    screen.editor()->textView()->setFocus();
    for (const QString& words : {QStringLiteral("It was a dark night."), QStringLiteral(" Then it rained.")}) {
        QTest::keyClicks(screen.editor()->textView(), words);
        screen.save();
        ASSERT_TRUE(pumpUntil([&] { return !library.hasUnsavedChanges(); }));
    }
    screen.showHistory();
    VersionHistoryView* history = screen.historyView();
    ASSERT_TRUE(history);
    ASSERT_TRUE(pumpUntil([&] { return !history->isLoading() && !history->revisions().empty(); }));
    ASSERT_FALSE(history->usesSplitLayout());
    ASSERT_TRUE(history->list()->isVisible());
    clickRow(*history, 0);
    EXPECT_EQ(history->compactSelection(), history->revisions().front().id);
    EXPECT_FALSE(history->list()->isVisible());
    ASSERT_TRUE(history->backButton()->isVisible());
    EXPECT_NE(history->detail(), nullptr);
    QTest::mouseClick(history->backButton(), Qt::LeftButton);
    EXPECT_TRUE(history->list()->isVisible());
    EXPECT_FALSE(history->compactSelection());
}

// A revision whose file changed on disk after it was saved is listed as damaged, with Restore
// turned off and the reason beside it; asked for anyway, the library refuses and the draft stays.
TEST_F(LibraryDocumentEditorTest, ADamagedVersionIsMarkedAndCannotBeRestored)
{
    settings->setValue(QStringLiteral("autoSaveEnabled"), false);
    settings->setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
    DocumentManager::Options options = libraryOptions();
    const QString historyRoot = root.filePath(QStringLiteral("history"));
    options.revisionSnapshotsDirectory = historyRoot;
    DocumentManager library(std::move(options));
    library.createNewDocument(QStringLiteral("Draft"));
    LibraryDocumentEditor screen(library);
    screen.resize(900, 600);
    screen.show();
    screen.editor()->textView()->setFocus();
    for (const QString& words : {QStringLiteral("The lantern by the river."), QStringLiteral(" It went out.")}) {
        QTest::keyClicks(screen.editor()->textView(), words);
        screen.save();
        ASSERT_TRUE(pumpUntil([&] { return !library.hasUnsavedChanges(); }));
    }
    const QUuid id = library.currentDocument()->id;
    QDir folder(QDir(historyRoot).filePath(Uuid::canonical(id)));
    QStringList files;
    ASSERT_TRUE(pumpUntil([&] {
        files = folder.entryList({QStringLiteral("*.plist")}, QDir::Files, QDir::Name);
        return files.size() >= 2;
    }));
    // The older revision's text, changed in place: "lantern" becomes "lan.ern".
    const QString older = folder.filePath(files[files.size() - 2]);
    QByteArray bytes = test::readFile(older);
    const qsizetype at = bytes.indexOf("lantern");
    ASSERT_GE(at, 0);
    bytes[at + 3] = '.';
    ASSERT_TRUE(test::writeFile(older, bytes));

    screen.showHistory();
    VersionHistoryView* history = screen.historyView();
    ASSERT_TRUE(history);
    ASSERT_TRUE(pumpUntil([&] { return !history->isLoading() && history->revisions().size() >= 2; }));
    ASSERT_TRUE(history->usesSplitLayout());
    const int damagedRow = 1;
    ASSERT_TRUE(history->revisions()[damagedRow].damaged);
    EXPECT_FALSE(history->revisions()[0].damaged);
    EXPECT_TRUE(history->list()->item(damagedRow)->text().contains(QStringLiteral("Damaged")));
    EXPECT_FALSE(history->list()->item(0)->text().contains(QStringLiteral("Damaged")));

    clickRow(*history, damagedRow);
    EXPECT_FALSE(history->restoreButton()->isEnabled());
    EXPECT_TRUE(history->damagedNote()->isVisible());
    clickRow(*history, 0);
    EXPECT_TRUE(history->restoreButton()->isEnabled());
    EXPECT_FALSE(history->damagedNote()->isVisible());

    const QString damagedID = history->revisions()[damagedRow].id;
    auto refused = test::awaitResult(library.restoreActiveRevision(damagedID, id));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().description(), RevisionSnapshotStore::damagedRevision().message);
    EXPECT_EQ(library.currentDocument()->content.string(), QStringLiteral("The lantern by the river. It went out."));
}

// Screenshots of the narrow history in both appearances (run with --gtest_also_run_disabled_tests
// on a real display; MIREFELL_SHOT_DIR names the folder).
TEST_F(LibraryDocumentEditorTest, DISABLED_ShotsOfTheNarrowHistory)
{
    const QString folder = qEnvironmentVariable("MIREFELL_SHOT_DIR", QDir::tempPath() + QStringLiteral("/history-shots"));
    QDir().mkpath(folder);
    test::useStandardLook();
    settings->setValue(QStringLiteral("autoSaveEnabled"), false);
    settings->setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QApplication::setPalette(Appearance::palette(scheme));
        const QString name = scheme == ColorScheme::light ? QStringLiteral("light") : QStringLiteral("dark");
        DocumentManager::Options options = libraryOptions();
        options.revisionSnapshotsDirectory = root.filePath(QStringLiteral("history-") + name);
        DocumentManager library(std::move(options));
        library.createNewDocument(QStringLiteral("Draft ") + name);
        LibraryDocumentEditor screen(library);
        screen.resize(520, 640);
        screen.show();
        screen.editor()->textView()->setFocus();
        for (const QString& words : {QStringLiteral("It was a dark night. The rain came."), QStringLiteral("Then it stopped.")}) {
            QTest::keyClicks(screen.editor()->textView(), words);
            QTest::keyClick(screen.editor()->textView(), Qt::Key_Return);
            screen.save();
            ASSERT_TRUE(pumpUntil([&] { return !library.hasUnsavedChanges(); }));
        }
        screen.showHistory();
        VersionHistoryView* history = screen.historyView();
        ASSERT_TRUE(pumpUntil([&] { return !history->isLoading() && !history->revisions().empty(); }));
        QTest::qWait(300);
        screen.grab().save(folder + QStringLiteral("/history-list-") + name + QStringLiteral(".png"));
        clickRow(*history, 0);
        QTest::qWait(600);
        screen.grab().save(folder + QStringLiteral("/history-detail-") + name + QStringLiteral(".png"));
        history->restoreVersion(history->revisions().back().id);
        ASSERT_TRUE(pumpUntil([&] { return !history->isRestoring(); }));
        QTest::qWait(300);
        screen.grab().save(folder + QStringLiteral("/history-restored-") + name + QStringLiteral(".png"));
    }
}

namespace {

// Makes `locale` the default for the life of the value.
struct DefaultLocale {
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(previous); }
    QLocale previous;
};

} // namespace

// A revision's time in the user's locale: the month abbreviated, no weekday, the time to the
// second with the AM/PM marker only where the locale uses one, and never the time zone.
TEST(RevisionDateText, WritesTheMonthAbbreviatedAndTheTimeToTheSecond)
{
    const QDateTime when(QDate(2026, 12, 27), QTime(20, 48, 52), Qt::LocalTime);
    struct Case {
        QLocale locale;
        QString date, time, shortTime;
    };
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedKingdom), QStringLiteral("27 Dec 2026"), QStringLiteral("20:48:52"),
         QStringLiteral("20:48")},
        {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("Dec 27, 2026"),
         QStringLiteral("8:48:52 PM"), QStringLiteral("8:48 PM")},
        {QLocale(QLocale::German, QLocale::Germany), QStringLiteral("27. Dez. 2026"), QStringLiteral("20:48:52"),
         QStringLiteral("20:48")},
        // The C locale (LANG=C.UTF-8) counts seconds in its short time: the question leaves them out.
        {QLocale::c(), QStringLiteral("27 Dec 2026"), QStringLiteral("20:48:52"), QStringLiteral("20:48")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_EQ(revisiondates::dateText(when, c.locale), c.date);
        EXPECT_EQ(revisiondates::timeText(when, c.locale), c.time);
        EXPECT_EQ(revisiondates::dateTimeText(when, c.locale), c.date + QStringLiteral(", ") + c.time);
        EXPECT_EQ(revisiondates::dateShortTimeText(when, c.locale), c.date + QStringLiteral(", ") + c.shortTime);
    }
}

// The history of a saved draft names each version by its date and time in those words: the list
// row, the comparison and the full draft, and the restore question.
TEST_F(LibraryDocumentEditorTest, TheHistoryWritesEachVersionsDateWithTheMonthAbbreviated)
{
    const DefaultLocale british(QLocale(QLocale::English, QLocale::UnitedKingdom));
    settings->setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
    DocumentManager::Options options = libraryOptions();
    options.revisionSnapshotsDirectory = root.filePath(QStringLiteral("history"));
    DocumentManager library(std::move(options));
    library.createNewDocument(QStringLiteral("Draft"));
    LibraryDocumentEditor screen(library);
    screen.resize(900, 600);
    screen.show();
    screen.editor()->textView()->setFocus();
    QTest::keyClicks(screen.editor()->textView(), QStringLiteral("It was a dark night."));
    screen.save();
    ASSERT_TRUE(pumpUntil([&] { return !library.hasUnsavedChanges(); }));
    screen.showHistory();
    VersionHistoryView* history = screen.historyView();
    ASSERT_TRUE(history);
    ASSERT_TRUE(pumpUntil([&] { return !history->isLoading() && !history->revisions().empty(); }));
    const QDateTime when = history->revisions().front().modifiedAt;
    const QLocale locale;
    const QString date = locale.toString(when.toLocalTime().date(), QStringLiteral("d MMM yyyy"));
    const QString time = locale.toString(when.toLocalTime().time(), QStringLiteral("HH:mm:ss"));
    EXPECT_EQ(history->list()->item(0)->text(), date + QStringLiteral("\n") + time);

    auto* comparison = qobject_cast<RevisionComparisonView*>(history->detail());
    ASSERT_TRUE(comparison);
    auto* label = comparison->findChild<QLabel*>(QStringLiteral("revisionDate"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), date + QStringLiteral(", ") + time);

    history->setDisplayMode(VersionHistoryView::DisplayMode::fullDraft);
    auto* preview = qobject_cast<FullRevisionPreview*>(history->detail());
    ASSERT_TRUE(preview);
    label = preview->findChild<QLabel*>(QStringLiteral("revisionDate"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), date + QStringLiteral(", ") + time);

    QAbstractButton* restore = history->restoreButton();
    ASSERT_TRUE(restore);
    QTest::mouseClick(restore, Qt::LeftButton);
    QMessageBox* question = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (question = history->findChild<QMessageBox*>()) && question->isVisible(); }));
    EXPECT_EQ(question->text(), QStringLiteral("Restore this version?"));
    EXPECT_EQ(question->informativeText(), QStringLiteral("The version from %1 will become the current draft. The draft it "
                                               "replaces will be kept in Version History on this device.")
                                    .arg(date + QStringLiteral(", ") + time.left(5)));
    question->reject();
}

// The storage footer writes sizes in binary units, only as precise as the size needs.
TEST(VersionHistoryView, TheStorageFooterWritesSizesAsTheyAreRead)
{
    const DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct {
        qint64 bytes;
        const char* summary;
    } cases[] = {
        {0, "Zero KB of 32 MB"},         {1, "1 byte of 32 MB"},         {512, "512 bytes of 32 MB"},
        {2048, "2 KB of 32 MB"},         {1536, "2 KB of 32 MB"},        {1572864, "1.5 MB of 32 MB"},
        {33554432, "32 MB of 32 MB"},    {3221225472, "3 GB of 32 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        FakeHistory fake;
        fake.usage = c.bytes;
        VersionHistoryView view(QStringLiteral("one\ntwo"), fake.operations());
        ASSERT_TRUE(pumpUntil([&] { return !view.isLoading(); }));
        EXPECT_EQ(view.storageSummary(), QString::fromUtf8(c.summary));
    }
}

// A paragraph without a font of its own (typed in the editor's face) reads at the document's
// size in the full draft, as it does in the editors: its lines are as tall as those of a
// paragraph set in the document's body face.
TEST(FullRevisionPreview, UnformattedTextReadsAtTheDocumentsSize)
{
    AttributedString draft(QStringLiteral("Night words.\nBold too."));
    TextAttributes bold;
    bold.font = TextFont{};
    bold.font->family = DocumentTypography::body().family();
    bold.font->pointSize = DocumentTypography::body().pointSizeF();
    bold.font->bold = true;
    draft.setAttributes({13, 9}, bold);
    FullRevisionPreview preview(FakeHistory().entries.front(),
                                [draft](QString) -> QCoro::Task<Expected<AttributedString, QString>> { co_return draft; });
    preview.resize(600, 400);
    preview.show();
    ASSERT_TRUE(pumpUntil([&] { return preview.content().has_value(); }));
    QTextDocument* shown = preview.textView()->document();
    shown->documentLayout()->documentSize(); // lays the text out
    const QTextBlock plain = shown->firstBlock();
    const QTextBlock strong = plain.next();
    ASSERT_TRUE(plain.layout() && plain.layout()->lineCount() > 0);
    ASSERT_TRUE(strong.layout() && strong.layout()->lineCount() > 0);
    EXPECT_NEAR(plain.layout()->lineAt(0).height(), strong.layout()->lineAt(0).height(), 1.5);
}
